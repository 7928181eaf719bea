// The IMAP dialogue byte for byte against a scripted peer: the login in each
// TLS mode and what is never sent (a password over a connection whose
// STARTTLS was taken away), the replies with literals, mailbox names in
// modified UTF-7.
#include "support/TestMain.h"

#include "mail/support/FakeMailPeer.h"
#include "mail/transport/ImapClient.h"

#include <QBuffer>

#include <algorithm>
#include <memory>
#include <vector>

using KcTest::FakeMailPeer;
using Mail::TlsMode;

// Checks the IMAP client by letting it talk to a peer that follows a written script, and checks
// the helpers for mailbox names and UID sets directly. The open() rows cover greeting, encryption
// and login. The later dialogues start with a PREAUTH greeting, which skips the login, so that
// their own first command has the tag A0001. Tags count up with each command, so one command more
// or less in the client shifts the tags in the rest of a script. Results come back as return
// values, through callbacks or in a device, and are compared after the peer has confirmed the
// dialogue.
class TestImapDialogues : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void open_data();
    void open();
    void mailboxNames_data();
    void mailboxNames();
    void listNamesTheDelimiter();
    void envelopesAndMessagesWithLiterals();
    void batchFetchGoesOnPastARefusedMessage();
    void appendSendsTheCountedBytes();
    void uidSet();
};

namespace {
// A device that takes no bytes (a disk that is full).
class RefusingDevice : public QIODevice {
protected:
    // Overridden because it is pure virtual in QIODevice; the test only opens the device for
    // writing.
    qint64 readData(char*, qint64) override { return -1; }
    // Opening still succeeds, as QIODevice::open is not overridden. The failure shows only at the
    // first write, as with a full disk.
    qint64 writeData(const char*, qint64) override { return -1; }
};

// "fake" is the server name quoted in the expected error texts, and the user and password are
// those in the LOGIN lines and in the token below.
Mail::ImapAccount Imap(TlsMode tls)
{
    Mail::ImapAccount a;
    a.Host = QStringLiteral("fake");
    a.Tls = tls;
    a.User = QStringLiteral("anna");
    a.Password = QStringLiteral("Geheim42");
    return a;
}
// The length is given because the text contains zero bytes, at the first of which it would
// otherwise end: 1 + 4 for "anna" + 1 + 8 for "Geheim42" makes 14.
const QString plainToken = QString::fromLatin1(QByteArray("\0anna\0Geheim42", 14).toBase64());
// Fits only a script where the login is the third command, because of the tag. The capabilities in
// the reply spare the client a further CAPABILITY.
const QString loggedIn = "S: A0003 OK [CAPABILITY IMAP4rev1 MOVE UIDPLUS] Logged in\n";
} // namespace

void TestImapDialogues::open_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error"); // part of the error text; empty: none
    QTest::addColumn<bool>("refused");  // a refused login: asking for the password again helps

    // The greeting already lists the capabilities, so STARTTLS is the first command. After the
    // handshake the old list is void and is asked for anew. SASL-IR in the new list allows the
    // token on the same line as AUTHENTICATE.
    QTest::newRow("explicit: STARTTLS, capabilities anew, AUTHENTICATE PLAIN")
        << int(TlsMode::Explicit)
        << "S: * OK [CAPABILITY IMAP4rev1 STARTTLS LOGINDISABLED] ready\nC: A0001 STARTTLS\nS: A0001 OK go\nTLS\n"
           "C: A0002 CAPABILITY\nS: * CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN\nS: A0002 OK\n"
           "C: A0003 AUTHENTICATE PLAIN " + plainToken + "\n" + loggedIn
        << QString() << false;
    // The counterpart to the row above, with nothing volunteered by the server. The bare greeting
    // costs a CAPABILITY before STARTTLS, without SASL-IR the token has to wait for the "+", and
    // the bare OK after the login costs another CAPABILITY. That makes five commands instead of
    // three.
    QTest::newRow("require: PLAIN without initial response waits for the go-ahead")
        << int(TlsMode::Require)
        << "S: * OK ready\nC: A0001 CAPABILITY\nS: * CAPABILITY IMAP4rev1 STARTTLS\nS: A0001 OK\n"
           "C: A0002 STARTTLS\nS: A0002 OK go\nTLS\n"
           "C: A0003 CAPABILITY\nS: * CAPABILITY IMAP4rev1 AUTH=PLAIN\nS: A0003 OK\n"
           "C: A0004 AUTHENTICATE PLAIN\nS: +\nC: " + plainToken + "\nS: A0004 OK done\n"
           "C: A0005 CAPABILITY\nS: * CAPABILITY IMAP4rev1\nS: A0005 OK\n"
        << QString() << false;
    // AUTH=PLAIN is not offered, so the client falls back to LOGIN, with user and password as
    // quoted strings. The connection is encrypted from the start, hence no STARTTLS.
    QTest::newRow("implicit: TLS from the start, LOGIN quoted")
        << int(TlsMode::Implicit)
        << "S: * OK [CAPABILITY IMAP4rev1] ready\nC: A0001 LOGIN \"anna\" \"Geheim42\"\n"
           "S: A0001 OK [CAPABILITY IMAP4rev1 IDLE] in\n"
        << QString() << false;
    // A peer in the middle strips STARTTLS from the capabilities.
    QTest::newRow("explicit, STARTTLS stripped: no password sent")
        << int(TlsMode::Explicit) << "S: * OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\n"
        << "bietet keine verschlüsselte Verbindung (STARTTLS)" << false;
    // PLAIN is offered before the encryption, which would tempt a client to log in at once. The
    // refused STARTTLS has to end the session; the text quotes the reply without its tag.
    QTest::newRow("require, STARTTLS refused: no password sent")
        << int(TlsMode::Require)
        << "S: * OK [CAPABILITY IMAP4rev1 STARTTLS AUTH=PLAIN] ready\nC: A0001 STARTTLS\nS: A0001 BAD not now\n"
        << "Verschlüsselung (STARTTLS): der Server fake antwortet \"BAD not now\"" << false;
    // IMAP allows STARTTLS only before the login. A session that is greeted as logged in can
    // therefore no longer be encrypted, and the client must give up although STARTTLS is listed.
    QTest::newRow("explicit, already logged in on a plain line: refused")
        << int(TlsMode::Explicit) << "S: * PREAUTH [CAPABILITY IMAP4rev1 STARTTLS] welcome\n"
        << "bietet keine verschlüsselte Verbindung (STARTTLS)" << false;
    // The chosen mode allows the login without TLS. The reply code AUTHENTICATIONFAILED marks the
    // credentials as wrong, so this row expects a MailLoginRefused.
    QTest::newRow("no TLS chosen: login in clear")
        << int(TlsMode::None)
        << "S: * OK ready\nC: A0001 CAPABILITY\nS: * CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR\nS: A0001 OK\n"
           "C: A0002 AUTHENTICATE PLAIN " + plainToken + "\nS: A0002 NO [AUTHENTICATIONFAILED] Authentication failed.\n"
        << "Anmeldung: der Server fake antwortet \"NO [AUTHENTICATIONFAILED] Authentication failed.\"" << true;
    // BYE instead of OK or PREAUTH: the server closes at once, and no command may be sent. It is
    // an error of connecting, not a refused login.
    QTest::newRow("greeting BYE")
        << int(TlsMode::None) << "S: * BYE too many connections\n"
        << "Verbindungsaufbau: der Server fake antwortet \"BYE too many connections\"" << false;
    // The same NO as for a wrong password, but with UNAVAILABLE. Only the code tells the client
    // that asking for the password again would not help.
    QTest::newRow("login not possible now: no word on the password")
        << int(TlsMode::Implicit)
        << "S: * OK [CAPABILITY IMAP4rev1] ready\nC: A0001 LOGIN \"anna\" \"Geheim42\"\n"
           "S: A0001 NO [UNAVAILABLE] Temporary authentication failure.\n"
        << "Anmeldung: der Server fake antwortet \"NO [UNAVAILABLE] Temporary authentication failure.\"" << false;
}

void TestImapDialogues::open()
{
    QFETCH(int, tls);
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(bool, refused);
    FakeMailPeer peer(script);
    Mail::ImapClient client(peer);
    QString got;
    bool loginRefused = false;
    try {
        client.Open(Imap(TlsMode(tls)));
    } catch (const Mail::MailError& e) {
        got = e.Text();
        // Null for any other kind of MailError, so the flag follows the type of the exception and
        // not its text.
        loginRefused = dynamic_cast<const Mail::MailLoginRefused*>(&e) != nullptr;
    }
    QCOMPARE(loginRefused, refused);
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY2(peer.Finished(), "the client stopped before the end of the dialogue");
    if (error.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(error), qPrintable(got));
    // Picks the rows whose script has no login: no AUTHENTICATE under the tags 2 to 4 and no LOGIN
    // with quoted arguments. A new row that sends AUTHENTICATE under another tag has to be added
    // to this condition, or the checks below will fail for it.
    if (!script.contains("C: A0003 AUTH") && !script.contains("C: A0004 AUTH") && !script.contains("C: A0002 AUTH")
        && !script.contains("LOGIN \"")) {
        QVERIFY(!peer.Written().contains("LOGIN") && !peer.Written().contains("AUTHENTICATE"));
        // The token is looked for as well, since base64 hides the password from a search for its
        // plain form.
        QVERIFY(!peer.Written().contains(plainToken.toLatin1()));
    }
    QVERIFY(!got.contains("Geheim42"));
    // LOGIN sends the password as it is; with AUTHENTICATE, or without a login, the plain form
    // must not appear.
    if (!script.contains("LOGIN \""))
        QVERIFY(!peer.Written().contains("Geheim42"));
}

void TestImapDialogues::mailboxNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("plain") << "INBOX.Sent" << QByteArray("INBOX.Sent");
    // Characters outside ASCII go as UTF-16 in base64 without padding, between "&" and "-". For ü,
    // U+00FC, the bits 000000 001111 1100(00) give A, P, w.
    QTest::newRow("umlaut") << "Entwürfe" << QByteArray("Entw&APw-rfe");
    // Each run of such characters is enclosed separately, and the delimiter "/" between the levels
    // stays readable on the wire.
    QTest::newRow("nested umlauts") << "Anhänge/Ärger" << QByteArray("Anh&AOQ-nge/&AMQ-rger");
    // "&" opens an encoded run, so the character itself has to be written as "&-".
    QTest::newRow("ampersand") << "Tom & Jerry" << QByteArray("Tom &- Jerry");
    // The alphabet has "," for the value 63, where ordinary base64 has "/". 台 is U+53F0, with the
    // bits 010100 111111 0000..., which gives "U," at the start.
    QTest::newRow("RFC 3501 example") << QString::fromUtf8("~peter/mail/台北/日本語")
                                      << QByteArray("~peter/mail/&U,BTFw-/&ZeVnLIqe-");
}

void TestImapDialogues::mailboxNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, wire);
    QCOMPARE(Mail::EncodeMailboxName(name), wire);
    QCOMPARE(Mail::DecodeMailboxName(wire), name);
}

void TestImapDialogues::listNamesTheDelimiter()
{
    // The names come in three forms: as a bare word, quoted, and as a literal whose 21 bytes stand
    // on the line after the count. In the last entry NIL stands for a mailbox without a hierarchy.
    FakeMailPeer peer("S: * PREAUTH [CAPABILITY IMAP4rev1] hi\n"
                      "C: A0001 LIST \"\" \"*\"\n"
                      "S: * LIST (\\HasChildren) \"/\" INBOX\n"
                      "S: * LIST (\\Noselect \\HasChildren) \"/\" \"Anh&AOQ-nge\"\n"
                      "S: * LIST (\\HasNoChildren) \"/\" {21}\nS: Anh&AOQ-nge/&AMQ-rger\n"
                      "S: * LIST () NIL flach\n"
                      "S: A0001 OK done\n");
    Mail::ImapClient client(peer);
    QList<Mail::ImapMailbox> boxes;
    try {
        client.Open(Imap(TlsMode::None));
        boxes = client.List();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QCOMPARE(boxes.size(), 4);
    QCOMPARE(boxes.at(1).Name, QString("Anhänge"));
    // \Noselect marks a name that exists only as a parent in the tree. It is listed all the same,
    // but must not be offered for opening.
    QVERIFY(!boxes.at(1).Selectable());
    QCOMPARE(boxes.at(2).Name, QString("Anhänge/Ärger"));
    QCOMPARE(boxes.at(2).Delimiter, QString("/"));
    QVERIFY(boxes.at(2).Selectable());
    // NIL becomes an empty delimiter, not the text "NIL".
    QCOMPARE(boxes.at(3).Delimiter, QString());
}

void TestImapDialogues::envelopesAndMessagesWithLiterals()
{
    // A subject as a literal, a name with escapes, a group in the To list,
    // a flag change of another message in between; then a message as a
    // literal that goes on after its counted bytes.
    FakeMailPeer peer("S: * PREAUTH hi\n"
                      "C: A0001 SELECT \"INBOX\"\n"
                      "S: * 2 EXISTS\nS: * OK [UIDVALIDITY 77] ok\nS: A0001 OK [READ-WRITE] selected\n"
                      "C: A0002 UID FETCH 1:* (UID FLAGS RFC822.SIZE ENVELOPE)\n"
                      "S: * 1 FETCH (UID 4 RFC822.SIZE 2048 FLAGS (\\Seen) ENVELOPE (\"Mon, 7 Dec 2026 10:00:00 +0100\" {9}\n"
                      "S: Grüße)x ((\"Anna \\\"A.\\\" \\\\ B\" NIL \"anna\" \"example.org\")) NIL NIL "
                      "((NIL NIL \"team\" NIL)(NIL NIL \"bert\" \"example.org\")(NIL NIL NIL NIL)) NIL NIL NIL \"<m1@x>\"))\n"
                      "S: * 2 FETCH (FLAGS (\\Deleted))\n"
                      "S: * 2 FETCH (UID 9 FLAGS (\\Deleted \\Flagged) ENVELOPE (NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL))\n"
                      "S: A0002 OK fetched\n"
                      "C: A0003 UID FETCH 9 (UID BODY.PEEK[])\n"
                      "S: * 2 FETCH (UID 9 BODY[] {15}\nS: Subject: a\nS: b\nS:  FLAGS (\\Seen))\n"
                      "S: A0003 OK\n"
                      "C: A0004 UID FETCH 10 (UID BODY.PEEK[])\nS: A0004 OK nothing\n");
    Mail::ImapClient client(peer);
    QList<Mail::ImapEnvelope> envelopes;
    QByteArray message;
    QBuffer out(&message);
    out.open(QIODevice::WriteOnly);
    // Both start with the opposite of what is expected, so a value that was never set fails the
    // checks.
    bool found = false, missing = true;
    try {
        client.Open(Imap(TlsMode::None));
        QVERIFY(client.Select("INBOX"));
        QCOMPARE(client.UidValidity(), 77u);
        QCOMPARE(client.Exists(), 2);
        // Called twice for three FETCH lines: the flag change of message 2 has neither UID nor
        // envelope and must not arrive as an entry of its own.
        client.FetchEnvelopes("1:*", [&](const Mail::ImapEnvelope& e) { envelopes << e; });
        found = client.FetchMessage(9, out);
        // The server answers OK without any message, which gives false and no exception. The same
        // device is passed again, so the comparison of the bytes at the end also shows that
        // nothing was added to it.
        missing = client.FetchMessage(10, out);
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QCOMPARE(envelopes.size(), 2);
    QCOMPARE(envelopes.at(0).Uid, 4u);
    QCOMPARE(envelopes.at(0).Size, 2048);
    // {9}: the literal is "Grüße)x" in UTF-8, the ")x" inside it.
    QCOMPARE(envelopes.at(0).Subject, QString("Grüße)x"));
    // Quoted strings with escaped quotes and backslashes.
    QCOMPARE(envelopes.at(0).From, QStringList{"Anna \"A.\" \\ B <anna@example.org>"});
    // A group is sent as an entry with a name but no host, and closed by one of four NILs. Neither
    // is an address, so only bert remains of the three entries.
    QCOMPARE(envelopes.at(0).To, QStringList{"bert@example.org"});
    QCOMPARE(envelopes.at(0).MessageId, QString("<m1@x>"));
    QVERIFY(envelopes.at(0).HasFlag("\\Seen"));
    QCOMPARE(envelopes.at(1).Uid, 9u);
    // Asked in lower case on purpose, as the server sent \Deleted: flag names are compared without
    // regard to case.
    QVERIFY(envelopes.at(1).HasFlag("\\deleted"));
    QVERIFY(envelopes.at(1).Subject.isEmpty());
    QVERIFY(found);
    QVERIFY(!missing);
    // Exactly the 15 counted bytes, 10 + 2 for the first line and 1 + 2 for the second. The FLAGS
    // that follow on the same line belong to the reply, not to the message.
    QCOMPARE(message, QByteArray("Subject: a\r\nb\r\n"));
}

void TestImapDialogues::batchFetchGoesOnPastARefusedMessage()
{
    // Three messages in one reply stream: the UID of the second comes after
    // its bytes, its device refuses them; the third (a quoted string) still
    // arrives, and so does the next command's reply.
    FakeMailPeer peer("S: * PREAUTH hi\n"
                      "C: A0001 UID FETCH 4,9,12 (UID BODY.PEEK[])\n"
                      "S: * 1 FETCH (UID 4 BODY[] {15}\nS: Subject: a\nS: b\nS: )\n"
                      "S: * 2 FETCH (BODY[] {15}\nS: Subject: c\nS: d\nS:  UID 9)\n"
                      "S: * 2 FETCH (FLAGS (\\Seen))\n"
                      "S: * 3 FETCH (UID 12 BODY[] \"Subject: e\")\n"
                      "S: A0001 OK fetched\n"
                      "C: A0002 UID FETCH 12 (UID BODY.PEEK[])\n"
                      "S: * 3 FETCH (UID 12 BODY[] {10}\nS: Subject: e)\n"
                      "S: A0002 OK\n");
    Mail::ImapClient client(peer);
    QByteArray bytes[3];
    // Owns the devices for the whole fetch. When the vector grows only the pointers move, so the
    // raw pointers handed to the client stay valid.
    std::vector<std::unique_ptr<QIODevice>> devices;
    QStringList done;
    QByteArray last;
    QBuffer lastDevice(&last);
    lastDevice.open(QIODevice::WriteOnly);
    try {
        client.Open(Imap(TlsMode::None));
        client.FetchMessages(
            "4,9,12",
            [&]() -> QIODevice* {
                // The second message's device cannot be written.
                if (devices.size() == 1)
                    devices.push_back(std::make_unique<RefusingDevice>());
                else
                    devices.push_back(std::make_unique<QBuffer>(&bytes[devices.size()]));
                // The client gets the device already open. The size before the insertion serves as
                // index, so the first message goes to bytes[0] and the third to bytes[2].
                devices.back()->open(QIODevice::WriteOnly);
                return devices.back().get();
            },
            [&](quint32 uid, QIODevice* device, bool complete) {
                const auto it = std::find_if(devices.begin(), devices.end(),
                                             [device](const auto& d) { return d.get() == device; });
                // Notes UID, position of the device and success, so "9 1 0" reads: UID 9, second
                // device, not complete.
                done << QStringLiteral("%1 %2 %3").arg(uid).arg(it - devices.begin()).arg(complete);
            });
        // A further command on the same connection. If the refused bytes had been left unread,
        // they would be taken for its reply.
        QVERIFY(client.FetchMessage(12, lastDevice));
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    // The flag change between the messages asks for no device, otherwise UID 12 would have a
    // higher position than 2. The failure of UID 9 stops neither the stream nor the message after
    // it.
    QCOMPARE(done, (QStringList{"4 0 1", "9 1 0", "12 2 1"}));
    QCOMPARE(bytes[0], QByteArray("Subject: a\r\nb\r\n"));
    QCOMPARE(bytes[2], QByteArray("Subject: e"));
    QCOMPARE(last, QByteArray("Subject: e"));
}

void TestImapDialogues::appendSendsTheCountedBytes()
{
    QByteArray mail("Subject: x\r\n\r\nText\r\n");
    // The count is 12 for the subject line, 2 for the empty line and 6 for "Text", so 20. The last
    // empty C: line is not part of the mail: it is the line end that closes the command after the
    // literal.
    FakeMailPeer peer("S: * PREAUTH hi\n"
                      "C: A0001 APPEND \"Entw&APw-rfe\" (\\Seen) {20}\nS: + go\n"
                      "C: Subject: x\nC: \nC: Text\nC: \nS: A0001 OK [APPENDUID 3 7] done\n"
                      "C: A0002 APPEND \"Gel&APY-scht\" () {20}\nS: A0002 NO [TRYCREATE] no such mailbox\n");
    Mail::ImapClient client(peer);
    QBuffer data(&mail);
    data.open(QIODevice::ReadOnly);
    try {
        client.Open(Imap(TlsMode::None));
        QVERIFY(client.Append("Entwürfe", {"\\Seen"}, data, mail.size()));
        // The first Append has read the buffer to its end; without going back, the second would
        // have nothing to send if the server agreed.
        data.seek(0);
        // The server answers NO in place of the "+", so not one byte of the mail may follow. The
        // refusal is a return value and not an exception.
        QVERIFY(!client.Append("Gelöscht", {}, data, mail.size()));
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    // The text is kept without tag and status. TRYCREATE tells the caller that creating the
    // mailbox first may help.
    QCOMPARE(client.LastReply(), QString("[TRYCREATE] no such mailbox"));
}

void TestImapDialogues::uidSet()
{
    // Sorted and without the second 4 the list is 3, 4, 5, 7, 9. Neighbours are joined into a
    // range, the rest stay single.
    QCOMPARE(Mail::ImapUidSet({9, 3, 4, 5, 7, 4}), QByteArray("3:5,7,9"));
    // An empty text is not a valid set in an IMAP command, so a caller has to leave the command
    // out when there are no UIDs.
    QCOMPARE(Mail::ImapUidSet({}), QByteArray());
}

KC_TEST_MAIN(TestImapDialogues)
#include "tst_imapdialogues.moc"
