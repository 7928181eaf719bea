// The interface carries the signals and the maker of the program's control.
#include "platform/browser/HTMLBrowser.h"
#include "platform/shell/Modules.h"
#include "platform/state/Translate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <stdexcept>

QT_BEGIN_NAMESPACE
// Qt's own (exported, without a public header), as Qt WebEngine sets it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {
THTMLBrowserMaker g_maker = nullptr;
QOpenGLContext* g_shareContext = nullptr;

void DeleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

// The maker of the module, loaded once; null when it cannot be loaded.
THTMLBrowserMaker ModuleMaker()
{
    static const auto maker = reinterpret_cast<THTMLBrowserMaker>(
        ModuleFunction(QStringLiteral("libkc_webview.so"), KC_WEBVIEW_MAKER));
    return maker;
}
} // namespace

void PrepareHTMLBrowserContext()
{
    if (g_shareContext || QOpenGLContext::globalShareContext() || QCoreApplication::instance())
        return;
    // The application object makes no context of its own when one is there.
    g_shareContext = new QOpenGLContext;
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(DeleteShareContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void MakeHTMLBrowserContext()
{
    if (!g_shareContext || g_shareContext->isValid() || !QGuiApplication::instance())
        return;
    static bool tried = false;
    if (tried)
        return;
    tried = true;
    g_shareContext->setScreen(QGuiApplication::primaryScreen());
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    g_shareContext->create();
}

void SetHTMLBrowserMaker(THTMLBrowserMaker maker) { g_maker = maker; }

THTMLBrowser* CreateHTMLBrowser(QWidget* parent)
{
    if (g_maker)
        return g_maker(parent);
    const THTMLBrowserMaker maker = ModuleMaker();
    return maker ? maker(parent) : nullptr;
}

THTMLBrowser* RequireHTMLBrowser(QWidget* parent)
{
    if (THTMLBrowser* browser = CreateHTMLBrowser(parent))
        return browser;
    throw std::runtime_error(
        PlatformTr(QStringLiteral("Die HTML-Ansicht kann nicht geladen werden (die Datei libkc_webview.so fehlt "
                                  "oder ist beschädigt). Bitte installieren Sie das Programm neu."))
            .toStdString());
}
