#include "support/TestMain.h"

#include "platform/state/GlobalsReset.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

namespace KcTest {

namespace {
QTemporaryDir* g_home = nullptr;
}

void IsolateUserFolders()
{
    if (g_home)
        return;
    g_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kc-test-home-XXXXXX"));
    if (!g_home->isValid())
        std::abort();
    const QString home = g_home->path();
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documents")).toLocal8Bit());
    QDir(home).mkpath(QStringLiteral("Documents"));
    QStandardPaths::setTestModeEnabled(true);
    std::atexit([] {
        delete g_home;
        g_home = nullptr;
    });
}

QString TestHome() { return g_home ? g_home->path() : QString(); }

void TestBase::init() { kc::platform::ResetAllGlobals(); }

} // namespace KcTest
