// Saved passwords go to the desktop's secret store (the test command runs the
// tests inside a session with an unlocked keyring) and never into a file of
// the user's settings.
#include "support/TestMain.h"

#include "platform/registry/SecretStore.h"

#include <QDirIterator>

class TestSecretStore : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void roundTrip();
};

void TestSecretStore::roundTrip()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    const QString key = QStringLiteral("test/%1").arg(QCoreApplication::applicationPid());
    const QString secret = QString::fromUtf8("geheim'ÄÖÜ\"; drop");
    QString error;
    QVERIFY2(SecretStore::Write(key, secret, &error), qPrintable(error));
    QCOMPARE(SecretStore::Read(key).value_or(QString()), secret);
    QVERIFY(SecretStore::Remove(key, &error));
    QVERIFY(!SecretStore::Read(key).has_value());
    QVERIFY(SecretStore::Remove(key)); // nothing left: still fine

    // Nothing of it landed in a file below the private home.
    QDirIterator it(KcTest::TestHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            QVERIFY2(!f.readAll().contains("geheim"), qPrintable(f.fileName()));
    }
}

KC_TEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
