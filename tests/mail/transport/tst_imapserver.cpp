// The IMAP client against the local Dovecot of the test command: the login
// in each TLS mode, mailboxes with umlauts in a nested hierarchy (made and
// removed by the test), messages appended, listed, fetched byte for byte,
// flagged, copied, moved and expunged.
#include "support/TestMain.h"

#include "mail/transport/ImapClient.h"

#include <QBuffer>
#include <QSslConfiguration>

using Mail::TlsMode;

// Qt Test runs the private slots in order: initTestCase once, then each test, with cleanup after
// every test function or data row. The tests share no connection: each makes its own socket and a
// client built on it, with the socket declared first so that it outlives the client.
class TestImapServer : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void login_data();
    void login();
    void mailboxesWithUmlauts();
    void messagesCopiedMovedAndExpunged();
    void cleanup();

private:
    Mail::ImapAccount Account(TlsMode iTls = TlsMode::Explicit) const;
    void RemoveTestMailboxes();
};

namespace {
// Gives 0 when the variable is unset or not a number.
int Port(const char* name) { return qEnvironmentVariableIntValue(name); }
// Every mailbox of this test begins with this name.
const QString Root = QStringLiteral("kcImapTest");

QByteArray Message(const QByteArray& iSubject)
{
    // Lines that look like the server's replies: only the counted bytes
    // tell them from the dialogue.
    return "From: Anna <anna@example.org>\r\nTo: bert@example.org\r\nSubject: " + iSubject
           + "\r\nMessage-ID: <" + iSubject.toHex() + "@kc.test>\r\n\r\nZeile eins\r\n* 1 EXISTS\r\nA0009 OK fertig\r\n)\r\n";
}
} // namespace

Mail::ImapAccount TestImapServer::Account(TlsMode iTls) const
{
    Mail::ImapAccount a;
    a.Host = qEnvironmentVariable("KC_MAIL_HOST");
    // Explicit and Require both begin in plain text and switch with STARTTLS, so they share the
    // IMAP port; only Implicit, encrypted from the first byte, needs the other one.
    a.Port = quint16(iTls == TlsMode::Implicit ? Port("KC_MAIL_IMAPS_PORT") : Port("KC_MAIL_IMAP_PORT"));
    a.Tls = iTls;
    a.User = qEnvironmentVariable("KC_MAIL_USER");
    a.Password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    return a;
}

void TestImapServer::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class, so none of them has to check for
    // the server itself.
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // Added to the default configuration, which sockets take over when they are created; this must
    // therefore happen before the first connection.
    conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
    QSslConfiguration::setDefaultConfiguration(conf);
}

// Logs in on a connection of its own, since the session of a failed test may have ended anywhere.
void TestImapServer::RemoveTestMailboxes()
{
    auto socket = Mail::MakeNetworkSocket();
    Mail::ImapClient client(*socket);
    client.Open(Account());
    QList<Mail::ImapMailbox> boxes = client.List();
    // Children first.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.Name.size() > b.Name.size(); });
    // A child's name holds its parent's name plus the delimiter, so sorting by length puts it
    // first: "kcImapTestAnhänge" has 17 characters, its child "Größer" 24 with a delimiter of one
    // character. Results of Delete are not checked.
    for (const Mail::ImapMailbox& box : boxes)
        if (box.Name.contains(Root))
            client.Delete(box.Name);
    client.Logout();
}

void TestImapServer::cleanup()
{
    if (!qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        RemoveTestMailboxes();
}

void TestImapServer::login_data()
{
    // The mode travels as int, which needs no metatype declaration for the enum; login() casts it
    // back.
    QTest::addColumn<int>("tls");
    QTest::newRow("explicit (STARTTLS)") << int(TlsMode::Explicit);
    QTest::newRow("require (STARTTLS)") << int(TlsMode::Require);
    QTest::newRow("implicit") << int(TlsMode::Implicit);
}

void TestImapServer::login()
{
    QFETCH(int, tls);
    auto socket = Mail::MakeNetworkSocket();
    Mail::ImapClient client(*socket);
    try {
        client.Open(Account(TlsMode(tls)));
        QVERIFY(socket->IsEncrypted());
        QVERIFY(client.Select("INBOX"));
        client.Logout();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    // Reached only after a clean Logout, because QFAIL returns from the function. Logging out must
    // also have closed the connection.
    QVERIFY(!socket->IsConnected());
}

void TestImapServer::mailboxesWithUmlauts()
{
    auto socket = Mail::MakeNetworkSocket();
    Mail::ImapClient client(*socket);
    try {
        client.Open(Account());
        const QList<Mail::ImapMailbox> before = client.List();
        QVERIFY(!before.isEmpty());
        // The server chooses the hierarchy delimiter, so it is read from the listing; with "/" the
        // child becomes "kcImapTestAnhänge/Ärger".
        const QString d = before.first().Delimiter;
        QVERIFY(!d.isEmpty());
        const QString parent = Root + QStringLiteral("Anhänge");
        const QString child = parent + d + QStringLiteral("Ärger");
        const QString drafts = Root + QStringLiteral("Entwürfe");
        QVERIFY(client.Create(parent));
        QVERIFY(client.Create(child));
        QVERIFY(client.Create(drafts));
        QVERIFY(!client.Create(drafts)); // exists: refused, the session goes on
        QStringList names;
        for (const Mail::ImapMailbox& box : client.List())
            names << box.Name;
        QVERIFY2(names.contains(parent) && names.contains(child) && names.contains(drafts), qPrintable(names.join(", ")));
        const QString renamed = parent + d + QStringLiteral("Größer");
        QVERIFY(client.Rename(child, renamed));
        QVERIFY(client.Status(renamed).has_value());
        // After the rename the old name must be gone: Status gives an empty optional for it.
        QVERIFY(!client.Status(child).has_value());
        QVERIFY(client.Delete(renamed));
        QVERIFY(client.Delete(drafts));
        names.clear();
        for (const Mail::ImapMailbox& box : client.List())
            names << box.Name;
        // Deleting the child must leave its parent, which cleanup() removes later.
        QVERIFY(!names.contains(renamed) && !names.contains(drafts) && names.contains(parent));
        client.Logout();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
}

void TestImapServer::messagesCopiedMovedAndExpunged()
{
    auto socket = Mail::MakeNetworkSocket();
    Mail::ImapClient client(*socket);
    const QString source = Root + QStringLiteral("Quelle");
    const QString target = Root + QStringLiteral("Ziel");
    try {
        client.Open(Account());
        QVERIFY(client.Create(source));
        QVERIFY(client.Create(target));
        for (const char* subject : {"eins", "zwei", "drei"}) {
            QByteArray bytes = Message(subject);
            // The buffer reads from bytes without copying, so bytes must stay alive and unchanged
            // until Append returns.
            QBuffer data(&bytes);
            data.open(QIODevice::ReadOnly);
            QVERIFY(client.Append(source, {"\\Seen"}, data, bytes.size()));
        }
        QCOMPARE(client.Status(source)->Messages, 3);
        QVERIFY(client.Select(source));
        QList<Mail::ImapEnvelope> list;
        // "1:*" covers the whole selected mailbox in ascending order, so indexes 0, 1 and 2 are
        // "eins", "zwei" and "drei".
        client.FetchEnvelopes("1:*", [&](const Mail::ImapEnvelope& e) { list << e; });
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1).Subject, QString("zwei"));
        QCOMPARE(list.at(1).From, QStringList{"Anna <anna@example.org>"});
        QVERIFY(list.at(1).HasFlag("\\Seen"));

        QByteArray fetched;
        QBuffer out(&fetched);
        out.open(QIODevice::WriteOnly);
        // Messages are addressed by UID from here on: sequence numbers shift when one leaves the
        // mailbox, UIDs do not.
        QVERIFY(client.FetchMessage(list.at(1).Uid, out));
        QCOMPARE(fetched, Message("zwei"));

        // Copy keeps the source, move takes it away.
        QVERIFY(client.Copy(Mail::ImapUidSet({list.at(0).Uid}), target));
        QVERIFY(client.HasCapability("MOVE"));
        QVERIFY(client.Move(Mail::ImapUidSet({list.at(1).Uid}), target));
        // One copied plus one moved; the source now holds "eins" and "drei".
        QCOMPARE(client.Status(target)->Messages, 2);
        // Flag and expunge only one message: the other flagged one stays.
        QVERIFY(client.RemoveFlags(Mail::ImapUidSet({list.at(2).Uid}), {"\\Seen"}));
        // The list still dates from before the move, but its UIDs remain valid. Both remaining
        // messages get the flag, so a plain EXPUNGE in place of UidExpunge would remove both and
        // fail the check for one survivor.
        QVERIFY(client.AddFlags(Mail::ImapUidSet({list.at(0).Uid, list.at(2).Uid}), {"\\Deleted"}));
        QVERIFY(client.UidExpunge(Mail::ImapUidSet({list.at(2).Uid})));
        // The callback only appends, so the old three entries must go first.
        list.clear();
        client.FetchEnvelopes("1:*", [&](const Mail::ImapEnvelope& e) { list << e; });
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).Subject, QString("eins"));
        QVERIFY(list.at(0).HasFlag("\\Deleted"));
        // Without a UID set every message flagged \Deleted goes, here "eins", the last one.
        QVERIFY(client.Expunge());
        QCOMPARE(client.Status(source)->Messages, 0);
        client.Logout();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
}

KC_TEST_MAIN(TestImapServer)
#include "tst_imapserver.moc"
