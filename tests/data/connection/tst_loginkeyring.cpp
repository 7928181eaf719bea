// The login's saved password when the desktop's keyring does not take it:
// "Abbrechen" in the keyring's window (it asked for its password) leaves the
// password unstored because the keyring was not unlocked; a keyring that
// does not start at all is out of reach. The message says which.
//
// The keyring is the desktop's own (gnome-keyring with its prompter on a
// virtual screen, support/DesktopKeyring.h), answered as the user does.
#include "support/DesktopKeyring.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_IBSettings.h"
#include "platform/registry/SecretStore.h"

class TestLoginKeyring : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void notStoredSaysWhy_data();
    void notStoredSaysWhy();

private:
    KcTest::DesktopKeyring m_keyring;
};

void TestLoginKeyring::initTestCase()
{
    QString why;
    QVERIFY2(m_keyring.Start(&why), qPrintable(why));
}

void TestLoginKeyring::init()
{
    TestBase::init();
    SecretStore::NoticeAfterMs = 100;
}

void TestLoginKeyring::notStoredSaysWhy_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("message");
    QTest::newRow("Abbrechen") << true
                               << "Das Passwort wurde nicht gespeichert, weil der Schlüsselbund des Systems nicht "
                                  "entsperrt wurde. Bitte geben Sie es bei der nächsten Anmeldung wieder ein.";
    // Last: the keyring stays stopped.
    QTest::newRow("keyring does not start")
        << false
        << "Das Passwort konnte nicht gespeichert werden, weil kein Schlüsselbund des Systems erreichbar ist. Bitte "
           "geben Sie es bei der nächsten Anmeldung wieder ein.";
}

void TestLoginKeyring::notStoredSaysWhy()
{
    QFETCH(bool, started);
    QFETCH(QString, message);
    if (started)
        QVERIFY(m_keyring.Lock());
    else
        m_keyring.StopService();
    // The login of several users keeps the password typed (a single-user
    // start stores no login).
    ConnectionMode = "MultiUser";
    MainConnector.User = "MAIER";
    MainConnector.Server = "server";
    MainConnector.DatabaseName = "/data/kelmar_cm.FB";
    MainConnector.Protocol = "TCP/IP";
    MainConnector.Pass = "geheim";
    MainConnector.SavePass = true;
    bool cancelled = false;
    QTimer user;
    user.setInterval(100);
    connect(&user, &QTimer::timeout, this, [&] {
        if (!cancelled && m_keyring.PromptShown())
            cancelled = m_keyring.Cancel();
    });
    user.start();
    KcTest::BoxAnswerer boxes;
    SaveMainConnectionSettings();
    user.stop();
    QCOMPARE(cancelled, started);
    QCOMPARE(boxes.Texts, QStringList{message});
}

KC_TEST_MAIN(TestLoginKeyring)
#include "tst_loginkeyring.moc"
