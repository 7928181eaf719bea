// The web engine is not part of the start: the subsystems register and the
// windows come up without its library and without the OpenGL context it
// shares with the windows, which come in with the first HTML view (as the
// engine asks, without its warning); that view then shows its document.
#include "support/LoadedLibraries.h"
#include "support/TestMain.h"

#include "data/DataRegistration.h"
#include "mail/MailRegistration.h"
#include "platform/browser/HTMLBrowser.h"
#include "toolkit/ToolkitRegistration.h"

#include <QOpenGLContext>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {
bool EngineLoaded() { return KcTest::LibraryLoaded("libQt6WebEngineCore"); }
} // namespace

class TestWebViewLoad : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void theEngineComesWithTheFirstHTMLView()
    {
        RegisterDataSubsystem();
        RegisterToolkitSubsystem();
        RegisterMailSubsystem();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!EngineLoaded());
        // The shared context is asked for, not made.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(!QOpenGLContext::globalShareContext()->isValid());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("initialized from a plugin|must be set before")));
        std::unique_ptr<THTMLBrowser> view(CreateHTMLBrowser(&window));
        QVERIFY(view);
        QVERIFY(EngineLoaded());
        view->NavigateBlank();
        view->WriteDocument(QStringLiteral("<p>Grüße</p>"));
        QCOMPARE(view->BodyInnerHTML(), QStringLiteral("<p>Grüße</p>"));
    }
};

KC_TEST_MAIN(TestWebViewLoad)
#include "tst_webviewload.moc"
