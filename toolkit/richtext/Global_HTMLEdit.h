#pragma once
// The HTML editor: one HTML text in two views, the page "Ansicht" (the web
// browser in design mode, edited like a document with the browser's editing
// commands) and the page "HTML" (the source with syntax colouring, tags
// inserted from menus). The page shown holds the valid text; changing the
// page carries it over. A modal dialog: the caller creates it into
// Global_HTMLEdit_Form, calls LoadWebBrowser, shows it and, when
// LastDialogResult is 0, reads EnteredHTML (Latin-1 letters as named
// references, markup kept).
#include "platform/forms/Forms.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class THTMLBrowser;

// The text confirmed in the HTML editor.
extern QString EnteredHTML;

class TGlobal_HTMLEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_HTMLEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_HTMLEdit_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabBrowser = nullptr;
    QWidget* TabHTML = nullptr;
    THTMLBrowser* WebBrowser = nullptr;
    QPlainTextEdit* MemoHTML = nullptr;
    QToolBar* ToolBarBrowser = nullptr;
    QToolBar* ToolBarHTML = nullptr;
    QComboBox* BrowserFont = nullptr;
    QComboBox* BrowserSize = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // The document always opens editable, whatever iDoEdit says; the font
    // and size lists show iFont and iSize when they (trimmed) are items.
    void LoadWebBrowser(const QString& iString, bool iDoEdit);
    void LoadWebBrowser(const QString& iString, bool iDoEdit, const QString& iFont, const QString& iSize);

    // The item of a toolbar or menu by its caption ("Fett", "<H1>", …) on the
    // page "Ansicht" or "HTML".
    QAction* BrowserAction(const QString& iCaption) const;
    QAction* SourceAction(const QString& iCaption) const;

    // The standard page of "Standard Dokument".
    static QString StandardDocument();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildBrowserPage();
    void BuildSourcePage();
    void PageControlChange(int iIndex);
    // The browser's document into the memo, its selection kept.
    void BrowserToMemo();
    void MemoToBrowser();
    void BitBtnOKClick();
    // One editing command of the document with the value 0.
    void BrowserCommand(const QString& iCommand, bool iShowUI);
    void BrowserColorClick();
    void BrowserInsertClick(const QString& iCommand);
    void BrowserPrintClick();
    // A chosen item of the font or size list runs its command.
    void BrowserListChange(QComboBox* iList, int iIndex, const QString& iCommand);
    void SourceInsert(const QString& iText);
    void SourceWrap(const QString& iOpen, const QString& iClose);

    QList<QAction*> m_browserActions;
    QList<QAction*> m_sourceActions;
    int m_page = 0;
};

extern TGlobal_HTMLEdit_Form* Global_HTMLEdit_Form;
