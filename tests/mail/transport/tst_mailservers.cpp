// The protocol clients against the local servers of the test command
// (Dovecot, the SMTP sink): TLS in each mode, and certificates that the
// client must refuse, with the German reason and before any login.
#include "support/TestMain.h"

#include "mail/transport/Pop3Client.h"
#include "mail/transport/SmtpClient.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

using Mail::TlsMode;

// Runs the POP3 and SMTP clients against servers whose address, ports, login and authority come
// from KC_MAIL_* environment variables, and the SMTP client once more against a fake server inside
// the test. initTestCase puts the test authority into the default TLS configuration, so the login
// tests can expect trust, while refusedCertificate takes the authority away again for the rows
// that need it. Failures of the clients arrive as Mail::MailError, whose text is what the tests
// compare.
class TestMailServers : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void pop3Login_data();
    void pop3Login();
    void smtpLogin_data();
    void smtpLogin();
    void refusedCertificate_data();
    void refusedCertificate();
    void repliesInFrontOfTheHandshake();

private:
    // The default configuration from before the test authority was added; refusedCertificate
    // installs it for as long as it takes to make one socket.
    QSslConfiguration m_plain;
};

namespace {
// An unset or non-numeric variable gives 0 without any error, so a row with port 0 points at the
// environment and not at the client.
int Port(const char* name) { return qEnvironmentVariableIntValue(name); }
}

void TestMailServers::initTestCase()
{
    // Skipping here skips the whole class, including repliesInFrontOfTheHandshake, which brings
    // its own server.
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    m_plain = QSslConfiguration::defaultConfiguration();
    QSslConfiguration conf = m_plain;
    // Goes into a copy, so m_plain stays without the authority. The new default reaches only
    // sockets made after it is set.
    conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
    QSslConfiguration::setDefaultConfiguration(conf);
}

void TestMailServers::pop3Login_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<int>("port");
    // Explicit and Require share the plain port because both start unencrypted and upgrade by
    // STLS; implicit TLS needs its own port, where the handshake comes first.
    QTest::newRow("explicit (STLS)") << int(TlsMode::Explicit) << Port("KC_MAIL_POP3_PORT");
    QTest::newRow("require (STLS)") << int(TlsMode::Require) << Port("KC_MAIL_POP3_PORT");
    QTest::newRow("implicit") << int(TlsMode::Implicit) << Port("KC_MAIL_POP3S_PORT");
}

void TestMailServers::pop3Login()
{
    QFETCH(int, tls);
    QFETCH(int, port);
    auto socket = Mail::MakeNetworkSocket();
    Mail::Pop3Client client(*socket);
    // Filled by position: host, port, mode, user, password. A field added in the middle of
    // Pop3Account would shift the values here and in refusedCertificate.
    Mail::Pop3Account a{qEnvironmentVariable("KC_MAIL_HOST"), quint16(port), TlsMode(tls),
                        qEnvironmentVariable("KC_MAIL_USER"), qEnvironmentVariable("KC_MAIL_PASSWORD")};
    try {
        client.Open(a);
        // A login that succeeded in plain text would pass everything else, so the encryption is
        // checked on its own.
        QVERIFY(socket->IsEncrypted());
        // The mailbox may hold any number of mails; a count that is not negative shows that
        // commands work after the login.
        QVERIFY(client.Stat() >= 0);
        client.Quit();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
}

void TestMailServers::smtpLogin_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<int>("port");
    QTest::newRow("explicit (STARTTLS)") << int(TlsMode::Explicit) << Port("KC_MAIL_SMTP_PORT");
    QTest::newRow("implicit") << int(TlsMode::Implicit) << Port("KC_MAIL_SMTPS_PORT");
}

void TestMailServers::smtpLogin()
{
    QFETCH(int, tls);
    QFETCH(int, port);
    auto socket = Mail::MakeNetworkSocket();
    Mail::SmtpClient client(*socket);
    Mail::SmtpAccount a;
    a.Host = qEnvironmentVariable("KC_MAIL_HOST");
    a.Port = quint16(port);
    a.Tls = TlsMode(tls);
    a.User = qEnvironmentVariable("KC_MAIL_USER");
    a.Password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    try {
        client.Open(a);
        QVERIFY(socket->IsEncrypted());
        client.Quit();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
}

void TestMailServers::refusedCertificate_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("reason");
    const QString untrusted = "Das Zertifikat stammt von keiner vertrauenswürdigen Stelle";
    const QString mismatch = "Der Name des Servers passt nicht zum Zertifikat";
    QTest::newRow("authority not trusted, implicit") << "localhost" << false << int(TlsMode::Implicit) << untrusted;
    QTest::newRow("authority not trusted, STLS") << "localhost" << false << int(TlsMode::Explicit) << untrusted;
    QTest::newRow("other host name, implicit") << "127.0.0.1" << true << int(TlsMode::Implicit) << mismatch;
    QTest::newRow("other host name, STLS") << "127.0.0.1" << true << int(TlsMode::Require) << mismatch;
}

void TestMailServers::refusedCertificate()
{
    QFETCH(QString, host);
    QFETCH(bool, trustAuthority);
    QFETCH(int, tls);
    QFETCH(QString, reason);
    const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    if (!trustAuthority)
        QSslConfiguration::setDefaultConfiguration(m_plain);
    auto socket = Mail::MakeNetworkSocket();
    // Restored as soon as the socket exists. A failing check leaves the function at once, and a
    // later restore would then be missed and spoil the rows that follow.
    QSslConfiguration::setDefaultConfiguration(trusted);
    Mail::Pop3Client client(*socket);
    const int port = TlsMode(tls) == TlsMode::Implicit ? Port("KC_MAIL_POP3S_PORT") : Port("KC_MAIL_POP3_PORT");
    Mail::Pop3Account a{host, quint16(port), TlsMode(tls), qEnvironmentVariable("KC_MAIL_USER"),
                        qEnvironmentVariable("KC_MAIL_PASSWORD")};
    // Stays empty when Open succeeds, so an accepted certificate fails at the first check below.
    QString error;
    try {
        client.Open(a);
    } catch (const Mail::MailError& e) {
        error = e.Text();
    }
    QVERIFY2(error.contains("Das Zertifikat des Servers wurde abgelehnt"), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!socket->IsConnected());
    QVERIFY(!error.contains(qEnvironmentVariable("KC_MAIL_PASSWORD")));
}

void TestMailServers::repliesInFrontOfTheHandshake()
{
    // A peer in the middle: its go-ahead for STARTTLS carries a reply of its
    // own in the same packet.
    QTcpServer server;
    // No port is given, so the system picks a free one; serverPort() hands it to the account
    // below.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write("220 fake ESMTP\r\n");
        QObject::connect(peer, &QTcpSocket::readyRead, [&received, peer] {
            // Commands may arrive in pieces, so they are collected and matched by their end. The
            // EHLO line matches only because HeloName below is client.test.
            received += peer->readAll();
            if (received.endsWith("EHLO client.test\r\n"))
                peer->write("250-fake\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n");
            else if (received.endsWith("STARTTLS\r\n"))
                peer->write("220 go ahead\r\n250-fake\r\n250 AUTH PLAIN\r\n");
        });
    });
    auto socket = Mail::MakeNetworkSocket();
    socket->SetReadTimeout(60000); // a hang guard only
    Mail::SmtpClient client(*socket);
    Mail::SmtpAccount a;
    a.Host = QStringLiteral("localhost");
    a.Port = server.serverPort();
    a.Tls = TlsMode::Require;
    a.User = QStringLiteral("anna");
    a.Password = QStringLiteral("Geheim42");
    a.HeloName = QStringLiteral("client.test");
    QString error;
    try {
        client.Open(a);
    } catch (const Mail::MailError& e) {
        error = e.Text();
    }
    QVERIFY2(error.contains("vor der Verschlüsselung unerwartete Daten"), qPrintable(error));
    QVERIFY(!socket->IsConnected());
    // STARTTLS is the last thing the peer got: neither a handshake nor a login followed the forged
    // reply.
    QVERIFY(received.endsWith("STARTTLS\r\n"));
}

KC_TEST_MAIN(TestMailServers)
#include "tst_mailservers.moc"
