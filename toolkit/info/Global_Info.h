#pragma once
// The notes and pictures of one main record ("Notizen/Bilder"): a modal
// window over the two side tables of the record's kind (notes: MEMNUM,
// MEMBEZ, MEMDAT, MEMTXT as rich text; pictures: PICNUM, PICBEZ, PICDAT,
// PICTUR as JPEG), each filtered by the tenant and the record's number. The
// caller makes it into Global_Info_Form, calls LoadInfo and shows it; it
// frees itself when closed.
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
// picture, stored as JPEG). A table the user may not insert into opens
// read-only, its buttons hidden. F8 closes; pending changes are posted then.
#include <QDialog>
#include <QString>
#include <functional>

class IBTable;
class QAction;
class QLabel;
class QTableView;
class QTabWidget;
class QToolBar;
class TDataSetModel;
class TDataSource;
class TDBRichEdit;

class TGlobal_Info_Form : public QDialog {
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
    QTableView* GridMemo = nullptr;
    QTableView* GridPict = nullptr;
    TDataSetModel* GridMemoView = nullptr;
    TDataSetModel* GridPictView = nullptr;
    TDBRichEdit* EditMemo = nullptr;
    QLabel* EditPict = nullptr;
    QToolBar* BarMemo = nullptr;
    QToolBar* BarPict = nullptr;
    QAction* MemoAdd = nullptr;
    QAction* MemoDelete = nullptr;
    QAction* PictAdd = nullptr;
    QAction* PictDelete = nullptr;
    QAction* PictLoad = nullptr;

    void MemoAddClick();
    void MemoDeleteClick();
    void PictAddClick();
    void PictDeleteClick();
    // Loads a picture file, chosen by ChoosePictureFile, into the current
    // picture.
    void PictLoadClick();
    // The file dialog of "Laden": the chosen file, empty when cancelled.
    std::function<QString(QWidget* iParent)> ChoosePictureFile;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void OpenTable(IBTable* iTable, const QString& iTableName);
    void AddRecord(IBTable* iTable, const QString& iNumberField, const QString& iNameField,
                   const QString& iDateField, const QString& iCaption, QTableView* iGrid);
    void UpdateMemoEnabled();
    void PostPending();

    QString iActiveKeyField;
    int iActiveKeyValue = 0;
    bool m_closed = false;
};

// The instance made by the caller; null otherwise.
extern TGlobal_Info_Form* Global_Info_Form;

// The caller's protocol in one: made into Global_Info_Form, loaded and shown
// modally (nothing is shown when LoadInfo refuses).
void ShowInfoWindow(QWidget* iParent, const QString& iMemoTable, const QString& iPictTable, const QString& iKeyField,
                    int iKeyValue);
