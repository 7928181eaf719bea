// The interface carries the signals and the maker of the program's control.
#include "platform/browser/HTMLBrowser.h"
#include "platform/state/Translate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <stdexcept>

namespace {
THTMLBrowserMaker g_maker = nullptr;

// The maker of the module, loaded once; null when it cannot be loaded.
THTMLBrowserMaker ModuleMaker()
{
    static THTMLBrowserMaker maker = [] {
        const QString name = QStringLiteral("libkc_webview.so");
        QStringList folders;
        if (QCoreApplication::instance())
            folders << QCoreApplication::applicationDirPath() + QStringLiteral("/lib")
                    << QCoreApplication::applicationDirPath();
        folders << QStringLiteral(KC_WEBVIEW_DIR);
        for (const QString& folder : folders) {
            const QString file = folder + QLatin1Char('/') + name;
            if (!QFileInfo::exists(file))
                continue;
            QLibrary library(file);
            if (auto found = reinterpret_cast<THTMLBrowserMaker>(library.resolve(KC_WEBVIEW_MAKER)))
                return found;
            qWarning("%s: %s", qPrintable(file), qPrintable(library.errorString()));
        }
        return THTMLBrowserMaker(nullptr);
    }();
    return maker;
}
} // namespace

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
