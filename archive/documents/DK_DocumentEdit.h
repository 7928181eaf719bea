#pragma once
// The document editor: one document of T_DK00001 of the kinds "FIL" (a
// file stored compressed), "LNK" (a link to a file), "WEB" (a web address)
// and "INF" (a rich-text note), with its title, date, priority, rating,
// keywords, confidential flag and reference. Every other window creates,
// edits, imports, exports and opens documents through it. A record editor
// (Global_RecordEdit.h): a new document is committed as soon as the editor
// opens it. Closing empties the columns of the other kinds (and deletes the
// stored file of a document that is no longer a file).
//
// Opening a file, a link or a web address hands it to the desktop: a file
// type that can run code is opened only after a question, and web
// addresses only for http, https and mailto. Files extracted for opening
// go to the program's private temporary folder, removed at quit.
#include "toolkit/edit/Global_RecordEdit.h"

#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QUrl;
class TDBRichEdit;
class TDocumentRecord;

class TDK_DocumentEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TDK_DocumentEdit_Form(QWidget* parent = nullptr);
    ~TDK_DocumentEdit_Form() override;

    // Opens document iDOKNUM; when the tenant has none (callers pass -1)
    // creates one of kind iDOKTYP with the references and the title iDOKTXT
    // ("Neues Dokument" when blank) and, when iAPPPAT names a file, takes
    // it in at once (a stored file for "FIL", a link for "LNK"). False when
    // nothing was opened: a new document while the table is read-only.
    bool LoadDOKNUM(int iDOKNUM);
    bool LoadDOKNUM(const QString& iDOKTYP, int iDOKNUM, const QString& iREFTYP, int iREFNUM);
    bool LoadDOKNUM(const QString& iDOKTYP, int iDOKNUM, const QString& iREFTYP, int iREFNUM,
                    const QString& iRTY_02, int iRNU_02, const QString& iAPPPAT, const QString& iDOKTXT);

    QLineEdit* EditDOKTXT = nullptr;
    QDateEdit* EditDOKDAT = nullptr;
    QToolButton* ButtonToday = nullptr;
    QComboBox* EditPRIORI = nullptr;
    QComboBox* EditDOKTYP = nullptr;
    QComboBox* EditBEWERT = nullptr;
    QCheckBox* EditVERTRA = nullptr;
    QLineEdit* EditKEY[4] = {};
    QLabel* LabelReference = nullptr;
    QLineEdit* EditReference = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabFile = nullptr;
    QWidget* TabLink = nullptr;
    QWidget* TabWeb = nullptr;
    QWidget* TabInfo = nullptr;
    QLineEdit* EditFILNAM = nullptr;
    QLineEdit* EditFILSIZ = nullptr;
    QLineEdit* EditKOMSIZ = nullptr;
    QPushButton* ButtonFileImport = nullptr;
    QPushButton* ButtonFileExport = nullptr;
    QPushButton* ButtonFileOpen = nullptr;
    QPushButton* ButtonMailShow = nullptr;
    QLineEdit* EditLNKNAM = nullptr;
    QLineEdit* EditLNKDIR = nullptr;
    QPushButton* ButtonLinkImport = nullptr;
    QPushButton* ButtonLinkOpen = nullptr;
    QLineEdit* EditWEBNAM = nullptr;
    QPushButton* ButtonWebOpen = nullptr;
    QToolBar* BarInfo = nullptr;
    TDBRichEdit* EditINFTXT = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupExtrasFolder = nullptr;

    // The file dialogs and the desktop, replaceable for tests: the file
    // chosen (empty: cancelled), and whether the desktop opened the address.
    std::function<QString(QWidget* iParent, const QString& iFilter)> ChooseOpenFile;
    std::function<QString(QWidget* iParent, const QString& iFilter, const QString& iName)> ChooseSaveFile;
    std::function<bool(const QUrl& iUrl)> OpenUrl;

    // The shared filter of the open and save dialogs.
    static QString DialogFilter();

    // The buttons.
    void FileImportClick();
    void FileExportClick();
    void FileOpenClick();
    void MailShowClick();
    void LinkImportClick();
    void LinkOpenClick();
    void WebOpenClick();

    // The path composed by the last link "Öffnen" or chosen by "Export".
    QString LastFile() const { return iFile; }

protected:
    void HandOverEditors() override;
    void FinishRecord() override;

private:
    void ShowKindTab();
    void ShowReference();
    // Asks before a file type that can run code is handed to the desktop.
    bool MayOpenFile(const QString& iPath, const QString& iName);
    std::unique_ptr<TDocumentRecord> m_record;
    QString iFile;
};
