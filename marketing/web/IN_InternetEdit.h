#pragma once
// The web page editor "Internet Seite": the page's text, the address that
// opens it (only http and https addresses open), its group and server, the
// active flag and the rating on "Seite", the rich-text note on "Notiz". A
// new page is inserted, numbered and committed as soon as the editor opens
// (the record editor base); every change is posted and committed at once,
// the note with every post. "Aufrufe" opens the page's hits.
#include "toolkit/edit/Global_RecordEdit.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class TDBRichEdit;

class TIN_InternetEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TIN_InternetEdit_Form(QWidget* parent = nullptr);
    ~TIN_InternetEdit_Form() override;

    // Page iINTNUM of the tenant; a number the tenant does not have (-1)
    // makes a new page. False when nothing opened (a new page without the
    // insert privilege).
    bool LoadINTNUM(int iINTNUM);
    // "Öffnen" of the address: the desktop opens an http or https address;
    // otherwise the user is told why nothing opens.
    void OpenWebAddress();

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditINTTXT = nullptr;
    QLineEdit* EditINTWEB = nullptr;
    QPushButton* BitBtnOpenWeb = nullptr;
    QComboBox* EditINTGRP = nullptr;
    QComboBox* EditINTSER = nullptr;
    QCheckBox* CheckISACTI = nullptr;
    QComboBox* EditBEWERT = nullptr;
    TDBRichEdit* EditNOTICE = nullptr;
    QToolBar* BarNotice = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QPushButton* ButtonView = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;
    QAction* PopupAddToFolder = nullptr;

    // Opens the address with the desktop (tests put their own in).
    std::function<bool(const QUrl&)> OpenUrl;

protected:
    void HandOverEditors() override;
    bool CanCloseRecord() override;
    void RecordPosted() override { ShowValues(); }

private:
    void BuildWindow();
    // Whether the texts (only iOnly, when given) fit their columns; tells
    // the user which does not.
    bool TextsFit(QLineEdit* iOnly);
    void ShowValues();
    void RunSubWindow(const std::function<void()>& iOpen);
    bool m_loading = false;
};
