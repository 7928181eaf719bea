#pragma once
// The notes and pictures of one main record ("Notizen/Bilder"): a modal
// window over the two side tables of the record's kind (notes: MEMNUM,
// MEMBEZ, MEMDAT, MEMTXT as rich text; pictures: PICNUM, PICBEZ, PICDAT,
// PICTUR as JPEG), each filtered by the tenant and the record's number.
// Callers open it through ShowInfoWindow, which runs it on the stack.
//
// The window belongs to the application core but needs the data services
// (opening with the user's access, numbers, deleting from a list) and the
// rich-text toolbar, so it lives with the toolkit, the lowest library that
// has them; the subsystems with notes and pictures call it directly.
//
// Notes: "Neue Notiz" (F5 on the notes page) inserts "Notiz Nr. n" dated
// today, n the record's next number; "Notiz löschen" (F7) asks and deletes;
// the editor with its formatting toolbar edits the current note and is
// enabled only while there is one. Pictures the same with "Neues Bild"
// ("Bild Nr. n"), "Bild löschen", "Laden" (a file into the current
// picture, stored as JPEG), "Speichern unter", the clipboard ("Ausschneiden",
// "Kopieren", "Einfügen") and "Löschen" (asks); "Bild an Fenstergrösse
// anpassen" switches the stretching. "Drucken" prints the current note or
// picture through the print preview, "Ansicht anpassen" opens the column
// chooser on the page's list. A table the user may not insert into opens
// read-only, its buttons hidden. F8 closes; pending changes are posted then.
//
// A changed picture posts its editor's save-on-change message (11031), a
// changed cell of a list the grid view's (11024), to the window; the two
// lists keep one width while either splitter moves. The window keeps below
// "Forms\Global_Info_Form" its size, "PictStretch", "PictWidth",
// "MemoWidth" and "ActivePage", and the lists' grid layouts under its name.
#include "platform/forms/DialogBase.h"

#include <QDialog>
#include <QString>
#include <functional>

class IBTable;
class QAction;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSource;
class TDBRichEdit;
class TGridTableView;

class TGlobal_Info_Form : public TDialogBase {
    Q_OBJECT
public:
    explicit TGlobal_Info_Form(QWidget* parent = nullptr);
    ~TGlobal_Info_Form() override;

    // Loads the notes and pictures of the record: the tables, their key
    // column and the record's number. False, after the message, when the
    // database has no such tables (a kind of record whose notes and
    // pictures are not kept yet).
    bool LoadInfo(const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField, int iKeyValue);

    QTabWidget* PageControl = nullptr;
    QWidget* TabMemo = nullptr;
    QWidget* TabPict = nullptr;
    IBTable* T_Memo = nullptr;
    IBTable* T_Pict = nullptr;
    TDataSource* DataSourceMemo = nullptr;
    TDataSource* DataSourcePict = nullptr;
    TGridTableView* GridMemoView = nullptr;
    TGridTableView* GridPictView = nullptr;
    QSplitter* SplitterMemo = nullptr;
    QSplitter* SplitterPict = nullptr;
    TDBRichEdit* EditMemo = nullptr;
    QLabel* EditPict = nullptr;
    QToolBar* BarMemo = nullptr;
    QToolBar* BarPict = nullptr;
    QAction* MemoAdd = nullptr;
    QAction* MemoDelete = nullptr;
    QToolButton* MemoSystem = nullptr;
    QAction* MemoPrint = nullptr;
    QAction* MemoEditFields = nullptr;
    QAction* PictAdd = nullptr;
    QAction* PictDelete = nullptr;
    QToolButton* PictSystem = nullptr;
    QAction* PictPrint = nullptr;
    QAction* PictEditFields = nullptr;
    QAction* PictLoad = nullptr;
    QAction* PictSave = nullptr;
    QAction* PictStretch = nullptr;
    QToolButton* PictEdit = nullptr;
    QAction* PictCut = nullptr;
    QAction* PictCopy = nullptr;
    QAction* PictPaste = nullptr;
    QAction* PictClear = nullptr;

    void MemoAddClick();
    void MemoDeleteClick();
    void PictAddClick();
    void PictDeleteClick();
    // Loads a picture file, chosen by ChoosePictureFile, into the current
    // picture.
    void PictLoadClick();
    // The file dialog of "Laden": the chosen file, empty when cancelled.
    std::function<QString(QWidget* iParent)> ChoosePictureFile;
    // Writes the current picture into a file chosen by ChooseSaveFile (JPEG
    // unless the name asks for another format).
    void PictSaveClick();
    // The file dialog of "Speichern unter": the chosen file, empty when
    // cancelled.
    std::function<QString(QWidget* iParent)> ChooseSaveFile;
    void PictCutClick();
    void PictCopyClick();
    void PictPasteClick();
    // Asks, then empties the current picture.
    void PictClearClick();
    void PictStretchClick();
    // Print the current picture or note with the print dialog.
    void PictPrintClick();
    void MemoPrintClick();
    // The column chooser on the page's list.
    void EditFieldsClick(TGridTableView* iView);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void OpenTable(IBTable* iTable, const QString& iTableName);
    void AddRecord(IBTable* iTable, const QString& iNumberField, const QString& iNameField,
                   const QString& iDateField, const QString& iCaption, TGridTableView* iGrid);
    void UpdateMemoEnabled();
    void PostPending();
    // The current picture as stored, empty without one.
    QByteArray CurrentPicture() const;
    // Stores a picture (JPEG) or nothing into the current record through
    // the picture editor (which posts its save-on-change message), posted
    // and committed at once.
    void StorePicture(const QByteArray& iJpeg);
    void ReadSettings();
    void WriteSettings();
    // Hides, posts pending changes and stores the layout; once.
    void Closing();

    QString iActiveKeyField;
    int iActiveKeyValue = 0;
    bool m_closed = false;
    // The widths of the lists as set or last moved (a page never shown has
    // not laid its splitter out).
    int m_memoWidth = 200;
    int m_pictWidth = 200;
};

// The instance while one runs; null otherwise.
extern TGlobal_Info_Form* Global_Info_Form;

// "Notizen/Bilder" of the record: made on the stack into Global_Info_Form,
// loaded and run modally (nothing is shown when LoadInfo refuses).
void ShowInfoWindow(QWidget* iParent, const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                    int iKeyValue);
