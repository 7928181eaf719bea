// A desktop whose keyring is locked (or that has none yet) asks for the
// keyring's password in a window of its own, and the user may answer long
// after the call began. The call waits for the answer, whatever it is, and
// tells the user meanwhile what it waits for; a late answer never meets a
// call that has already given up. "Abbrechen" there leaves the secret
// unstored because the keyring was not unlocked. A secret service that
// does not start makes the call wait too, but nothing asks for a password
// then, and no notice says so.
//
// The keyring is the desktop's own (gnome-keyring with its prompter on a
// virtual screen, support/DesktopKeyring.h), answered as the user does.
#include "support/DesktopKeyring.h"
#include "support/TestMain.h"

#include "platform/registry/SecretStore.h"

#include <QWidget>

namespace {

QWidget* VisibleNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("SecretStoreWaitNotice") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestSecretPrompt : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lateAnswerIsWaitedFor_data();
    void lateAnswerIsWaitedFor();
    // Last: it stops the keyring.
    void noNoticeWhileTheServiceDoesNotStart();

private:
    KcTest::DesktopKeyring m_keyring;
};

void TestSecretPrompt::initTestCase()
{
    // The session of this process alone, before the secret store first
    // looks for one.
    QString why;
    QVERIFY2(m_keyring.Start(&why), qPrintable(why));
}

void TestSecretPrompt::init()
{
    TestBase::init();
    // The notice comes soon here; the program waits the same way, only
    // longer before it says so.
    SecretStore::NoticeAfterMs = 300;
}

void TestSecretPrompt::lateAnswerIsWaitedFor_data()
{
    QTest::addColumn<bool>("newKeyring");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("locked, password given") << false << false;
    QTest::newRow("locked, Abbrechen") << false << true;
    QTest::newRow("no keyring yet, password given") << true << false;
    QTest::newRow("no keyring yet, Abbrechen") << true << true;
}

void TestSecretPrompt::lateAnswerIsWaitedFor()
{
    QFETCH(bool, newKeyring);
    QFETCH(bool, cancelled);
    const QString key = QStringLiteral("test/prompt/%1").arg(QTest::currentDataTag());
    QVERIFY(newKeyring ? m_keyring.Forget() : m_keyring.Lock());
    // The user answers in the keyring's window only once the program has
    // said that it waits.
    bool noticeSeen = false, answered = false;
    QTimer user;
    user.setInterval(100);
    connect(&user, &QTimer::timeout, this, [&] {
        if (answered || !VisibleNotice() || !m_keyring.PromptShown())
            return;
        noticeSeen = true;
        QVERIFY(VisibleNotice()->isModal());
        answered = cancelled ? m_keyring.Cancel() : m_keyring.Answer(KcTest::DesktopKeyring::Password());
    });
    user.start();
    QString error;
    SecretStore::TFailure failure = SecretStore::TFailure::Unreachable;
    const bool written = SecretStore::Write(key, QStringLiteral("geheim"), &error, &failure);
    user.stop();

    QVERIFY(noticeSeen);
    QVERIFY(answered);
    QVERIFY(!VisibleNotice());
    QCOMPARE(written, !cancelled);
    QCOMPARE(error.isEmpty(), !cancelled);
    // "Abbrechen": the keyring is there, or would be, but not unlocked.
    QCOMPARE(failure, cancelled ? SecretStore::TFailure::Locked : SecretStore::TFailure::None);
    QCOMPARE(m_keyring.Stored(key), cancelled ? 0 : 1);
}

// The secret service is started by the bus and never comes up: the call
// waits for the bus's start time-out, with no notice that a keyring asks
// for its password, and fails as a store out of reach.
void TestSecretPrompt::noNoticeWhileTheServiceDoesNotStart()
{
    m_keyring.StopService();
    SecretStore::NoticeAfterMs = 100;
    bool noticeSeen = false;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&] { noticeSeen = noticeSeen || VisibleNotice(); });
    watch.start();
    QString error;
    SecretStore::TFailure failure = SecretStore::TFailure::None;
    const bool written = SecretStore::Write(QStringLiteral("test/nostart"), QStringLiteral("geheim"), &error, &failure);
    watch.stop();
    QVERIFY(!written);
    // It waited for the bus to give up starting the service, well past the
    // moment a notice would come.
    QVERIFY2(error.contains(QLatin1String("timed out")) || error.contains(QLatin1String("Timeout")), qPrintable(error));
    QVERIFY(!noticeSeen);
    QCOMPARE(failure, SecretStore::TFailure::Unreachable);
}

KC_TEST_MAIN(TestSecretPrompt)
#include "tst_secretprompt.moc"
