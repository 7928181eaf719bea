// The web engine is not part of the start: the subsystems register and the
// windows come up without its library, which comes in with the first HTML
// view; that view then shows its document.
#include "support/TestMain.h"

#include "data/DataRegistration.h"
#include "mail/MailRegistration.h"
#include "platform/browser/HTMLBrowser.h"
#include "toolkit/ToolkitRegistration.h"

#include <QFile>
#include <QtTest>
#include <memory>

namespace {

bool EngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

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
