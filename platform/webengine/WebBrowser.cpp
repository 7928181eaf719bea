/*
 * Wraps the asynchronous Qt WebEngine page in calls that return only when the page has answered.
 * RunScript, NavigateBlank, WaitWhileBusy and PrintOn start or watch something and then sit in
 * WaitFor, which runs a nested event loop and throws on timeout. NavigateBlank has to come first:
 * until it sets m_hasDocument, the methods that read, write or edit the document do nothing and
 * return empty or false. Content then enters through WriteDocument as script, not as a navigation,
 * because the page refuses any address but about:blank, while the guard filters what the document
 * itself requests.
 */
#include "platform/webengine/WebBrowser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <stdexcept>
#include <utility>

namespace kc::platform {

// Refuses every request but data: addresses and the ones allowed.
class TRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("data") || url.toString() == QLatin1String("about:blank"))
            return;
        QMutexLocker lock(&m_mutex);
        // The whole address has to match, so allowing one picture opens nothing else on its host.
        if (!m_allowed.contains(url))
            info.block(true);
    }
    void Allow(const QUrl& url)
    {
        QMutexLocker lock(&m_mutex);
        // Addresses are only added; an allowed one stays so as long as the guard lives.
        m_allowed.insert(url);
    }

private:
    QMutex m_mutex;
    QSet<QUrl> m_allowed;
};

namespace {

// Follows no link and no other navigation than to the empty document; a
// clicked link is reported to the browser.
class TBrowserPage : public QWebEnginePage {
public:
    TBrowserPage(TWebBrowser* browser) : QWebEnginePage(browser), m_browser(browser) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.toString() == QLatin1String("about:blank"))
            return true;
        // Only clicks in the main frame are reported; the navigation is refused either way.
        if (type == NavigationTypeLinkClicked && isMainFrame)
            emit m_browser->LinkClicked(url);
        return false;
    }
    // Swallows console messages, which the base class would write to the log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    TWebBrowser* m_browser;
};

// The clipboard's commands of the editor. The engine refuses them to a
// script ("paste" always, "copy" and "cut" without a gesture of the user
// right before), so they run as the page's own actions, as the keys run them.
bool ClipboardAction(const QString& iCommand, QWebEnginePage::WebAction& oAction)
{
    static const std::pair<const char*, QWebEnginePage::WebAction> Actions[] = {
        {"Cut", QWebEnginePage::Cut}, {"Copy", QWebEnginePage::Copy}, {"Paste", QWebEnginePage::Paste}};
    for (const auto& [name, action] : Actions)
        if (iCommand.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            // oAction is written only on a match.
            oAction = action;
            return true;
        }
    return false;
}

QString TimeoutText(const char* what)
{
    return QStringLiteral("Der Browser antwortet nicht (%1).").arg(QLatin1String(what));
}

} // namespace
} // namespace kc::platform

using kc::platform::TRequestGuard;

TWebBrowser::TWebBrowser(QWidget* parent) : THTMLBrowser(parent), m_guard(std::make_unique<TRequestGuard>())
{
    // Before the engine starts: it takes the context it draws in as it finds it.
    MakeHTMLBrowserContext();
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("WebEngineView"));
    m_page = new kc::platform::TBrowserPage(this);
    QWebEngineSettings* settings = m_page->settings();
    // This stops scripts in the page's main world; RunScript uses ApplicationWorld and still runs.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->setUrlRequestInterceptor(m_guard.get());
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_busy = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_busy = false;
        // Failed loads count too, so a waiter on m_loads is released whatever the outcome.
        ++m_loads;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
}

TWebBrowser::~TWebBrowser()
{
    // The page goes before the guard it uses.
    delete m_view;
    // The page's parent is the browser, not the view, so deleting the view leaves it alive. Left
    // to the base destructor it would go only after m_guard, a member, was gone.
    delete m_page;
}

void TWebBrowser::WaitFor(const std::function<bool()>& done, const char* what)
{
    if (done())
        return;
    // Events handled in the loop may delete this browser. self notices that, and it is tested
    // before done() because done may read members.
    QPointer<TWebBrowser> self(this);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!self || done())
            loop.quit();
    });
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    // User input is held back so that no click or key reaches the program in the middle of a call.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        throw std::runtime_error("Der Browser wurde geschlossen.");
    // The loop also ends on the timer, so the condition decides again whether this was a success.
    if (!done())
        throw std::runtime_error(kc::platform::TimeoutText(what).toStdString());
}

QVariant TWebBrowser::RunScript(const QString& iScript)
{
    struct Answer {
        bool Done = false;
        QVariant Value;
    };
    // Shared, because the callback may still come after WaitFor has thrown; an answer on the stack
    // would be gone by then.
    auto answer = std::make_shared<Answer>();
    m_page->runJavaScript(iScript, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
        answer->Value = v;
        answer->Done = true;
    });
    WaitFor([answer] { return answer->Done; }, "Skript");
    return answer->Value;
}

void TWebBrowser::Stop() { m_page->triggerAction(QWebEnginePage::Stop); }

bool TWebBrowser::Busy() const { return m_busy; }

void TWebBrowser::WaitWhileBusy()
{
    WaitFor([this] { return !m_busy; }, "Laden");
}

void TWebBrowser::NavigateBlank()
{
    // The count is taken before setUrl: with 3 loads so far the wait ends at 4. m_busy would not
    // do, as it may still be false right after setUrl.
    const int loads = m_loads;
    m_page->setUrl(QUrl(QStringLiteral("about:blank")));
    WaitFor([this, loads] { return m_loads > loads; }, "about:blank");
    m_hasDocument = true;
}

bool TWebBrowser::HasDocument() const { return m_hasDocument; }

bool TWebBrowser::DesignMode()
{
    if (!m_hasDocument)
        return false;
    return RunScript(QStringLiteral("document.designMode")).toString().compare(QLatin1String("on"), Qt::CaseInsensitive)
           == 0;
}

void TWebBrowser::SetDesignMode(bool iOn)
{
    if (m_hasDocument)
        RunScript(QStringLiteral("document.designMode = '%1'").arg(iOn ? "on" : "off"));
}

void TWebBrowser::WriteDocument(const QString& iHTML)
{
    if (!m_hasDocument)
        return;
    // ScriptString makes the HTML one literal, so quotes and line breaks in it cannot end the
    // script's string.
    RunScript(QStringLiteral("document.open(); document.write(%1); document.close(); true").arg(ScriptString(iHTML)));
}

QString TWebBrowser::BodyInnerHTML()
{
    if (!m_hasDocument)
        return {};
    return RunScript(QStringLiteral("document.body ? document.body.innerHTML : ''")).toString();
}

QString TWebBrowser::RootInnerHTML()
{
    if (!m_hasDocument)
        return {};
    return RunScript(QStringLiteral("document.documentElement ? document.documentElement.innerHTML : ''")).toString();
}

bool TWebBrowser::ClipboardCommand(const QString& iCommand)
{
    QWebEnginePage::WebAction action{};
    if (!kc::platform::ClipboardAction(iCommand, action))
        return false;
    // The command goes where the keys go: to the document with the focus.
    m_view->setFocus(Qt::OtherFocusReason);
    m_page->triggerAction(action);
    // The document has done it when it answers the next script.
    RunScript(QStringLiteral("true"));
    // True says that the command was one of the three, not that the document changed.
    return true;
}

bool TWebBrowser::ExecCommand(const QString& iCommand, bool iShowUI, const QString& iValue)
{
    if (!m_hasDocument)
        return false;
    // For these commands iShowUI and iValue have no effect.
    if (ClipboardCommand(iCommand))
        return true;
    // One arg call with three texts replaces in a single pass, so a "%2" inside the value stays as
    // it is.
    return RunScript(QStringLiteral("document.execCommand(%1, %2, %3)")
                         .arg(ScriptString(iCommand), iShowUI ? QStringLiteral("true") : QStringLiteral("false"),
                              ScriptString(iValue)))
        .toBool();
}

bool TWebBrowser::ExecCommand(const QString& iCommand, bool iShowUI, int iValue)
{
    if (!m_hasDocument)
        return false;
    if (ClipboardCommand(iCommand))
        return true;
    // The second arg call fills the lowest marker left, %3, with a bare number.
    return RunScript(QStringLiteral("document.execCommand(%1, %2, %3)")
                         .arg(ScriptString(iCommand), iShowUI ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(iValue))
        .toBool();
}

void TWebBrowser::AllowAddress(const QUrl& iUrl) { m_guard->Allow(iUrl); }

bool TWebBrowser::PrintOn(QPrinter* iPrinter)
{
    struct Answer {
        bool Done = false;
        bool Ok = false;
    };
    auto answer = std::make_shared<Answer>();
    // The connection is dropped on both ways out, else each print would leave another one behind.
    auto connection = connect(m_view, &QWebEngineView::printFinished, this, [answer](bool ok) {
        answer->Ok = ok;
        answer->Done = true;
    });
    m_view->print(iPrinter);
    try {
        WaitFor([answer] { return answer->Done; }, "Drucken");
    } catch (...) {
        disconnect(connection);
        throw;
    }
    disconnect(connection);
    return answer->Ok;
}

QString TWebBrowser::ScriptString(const QString& iText)
{
    // The text ab gives 6 bytes, of which mid(1, 4) keeps the word with its quotes. The array is
    // needed because QJsonDocument is built from an array or object, not from a bare string.
    const QByteArray json = QJsonDocument(QJsonArray{iText}).toJson(QJsonDocument::Compact);
    // [ "…" ] less the brackets
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}
