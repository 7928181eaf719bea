#pragma once
// The web browser control on Qt WebEngine (see platform/browser/HTMLBrowser.h
// for what it promises). The page's own scripts are off; the program's calls
// run in a world of their own, apart from anything the document holds.
// Requests for anything but the document itself and data: addresses are
// refused, except the addresses the user inserted (AllowAddress).
#include "platform/browser/HTMLBrowser.h"

#include <QVariant>
#include <functional>
#include <memory>

class QPrinter;
class QWebEngineView;
class QWebEnginePage;

namespace kc::platform {
class TRequestGuard;
}

class TWebBrowser : public THTMLBrowser {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    void Stop() override;
    void WaitWhileBusy() override;
    bool Busy() const override;
    void NavigateBlank() override;
    bool HasDocument() const override;
    bool DesignMode() override;
    void SetDesignMode(bool iOn) override;
    void WriteDocument(const QString& iHTML) override;
    QString BodyInnerHTML() override;
    QString RootInnerHTML() override;
    bool ExecCommand(const QString& iCommand, bool iShowUI, const QString& iValue) override;
    bool ExecCommand(const QString& iCommand, bool iShowUI, int iValue) override;
    QVariant RunScript(const QString& iScript) override;
    void AllowAddress(const QUrl& iUrl) override;
    bool PrintOn(QPrinter* iPrinter) override;

    QWebEngineView* View() const { return m_view; }

    // A text as a script literal (a JSON string).
    static QString ScriptString(const QString& iText);

private:
    // Cut, Copy and Paste as the page's own actions (true), as the keys
    // run them; false for every other command.
    bool ClipboardCommand(const QString& iCommand);
    // Waits until done() holds or the time is up; throws when it is up or
    // the browser went away meanwhile.
    void WaitFor(const std::function<bool()>& done, const char* what);

    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_page = nullptr;
    std::unique_ptr<kc::platform::TRequestGuard> m_guard;
    bool m_busy = false;
    bool m_hasDocument = false;
    int m_loads = 0;
};
