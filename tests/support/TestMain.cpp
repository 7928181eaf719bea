#include "support/TestMain.h"

#include "platform/browser/HTMLBrowser.h"
#include "platform/forms/Forms.h"
#include "platform/forms/FieldNames.h"
#include "platform/grid/ItemViewAccessibility.h"
#include "platform/state/GlobalsReset.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace KcTest {

namespace {
QTemporaryDir* g_home = nullptr;

// The tests of this program by name (filled while the program loads).
std::map<std::string, TestRun>& Tests()
{
    static std::map<std::string, TestRun> tests;
    return tests;
}
}

bool RegisterTest(const char* name, TestRun run)
{
    if (!Tests().emplace(name, run).second) {
        std::fprintf(stderr, "Two tests named %s in one program\n", name);
        std::abort();
    }
    return true;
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

void TestBase::init()
{
    kc::platform::ResetAllGlobals();
    // A dialog run with exec() that would delete itself is a fault of the
    // program wherever a test meets it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QLatin1String(SelfDeletingExecWarning))));
    // So is a lock file taken away under the program that holds it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not remove our own lock file")));
    // And a view told to store or close an editor it no longer has (a
    // value stored late, or into a cell the user has left).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("called with an editor that does not belong to this view")));
    // And a chart drawn over values that are no numbers (Qt Charts' scale
    // of an axis from 0 to 0).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Ignored NaN, Inf, or -Inf value")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Attempting to set invalid range for value axis")));
}

} // namespace KcTest

// The program of the tests of one folder: runs the test its first argument
// names (or its only test), offscreen, with a fixed style, in a private home.
int main(int argc, char** argv)
{
    const auto& tests = KcTest::Tests();
    auto test = tests.end();
    if (argc > 1)
        test = tests.find(argv[1]);
    if (test != tests.end()) {
        // The test's name is no argument of the test itself.
        for (int i = 1; i < argc; ++i)
            argv[i] = argv[i + 1];
        --argc;
    } else if (tests.size() == 1 && (argc == 1 || argv[1][0] == '-')) {
        test = tests.begin();
    } else {
        std::fprintf(stderr, "Usage: %s TEST [QtTest options]\nTests:\n", argv[0]);
        for (const auto& t : tests)
            std::fprintf(stderr, "  %s\n", t.first.c_str());
        return 2;
    }
    KcTest::IsolateUserFolders();
    // As in the program: the OpenGL context that the web engine shares with
    // the windows is asked for, and made with the first HTML view.
    PrepareHTMLBrowserContext();
    QApplication app(argc, argv);
    UseDecimalPointInCLibrary();
    // As in the program: screen readers read the views as they are shown,
    // and each field by the label beside it.
    InstallItemViewAccessibility();
    InstallFieldNaming();
    // The name the test's own program had (core_app_tst_startup).
    QCoreApplication::setApplicationName(QString::fromStdString(test->first).replace(QLatin1Char('/'), QLatin1Char('_')));
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    return test->second(argc, argv);
}
