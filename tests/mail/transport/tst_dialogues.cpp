// The SMTP and POP3 dialogues byte for byte against a scripted peer: what
// the client sends, in which order, and what it never sends (a password
// over a connection whose STARTTLS was taken away).
#include "support/TestMain.h"

#include "mail/support/FakeMailPeer.h"
#include "mail/transport/Pop3Client.h"
#include "mail/transport/Pop3Receive.h"
#include "mail/transport/SmtpClient.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTemporaryDir>

using KcTest::FakeMailPeer;
using Mail::TlsMode;

// Runs the mail clients against a peer that plays a written script, where S: lines are the
// server's, C: lines are what the client has to send and TLS marks the handshake. A test builds
// the peer, hands it to an SmtpClient or Pop3Client, opens the session with an account from Smtp()
// or Pop3(), and catches MailError to look at its text and type. Only then does it ask the peer
// whether the dialogue differed from the script and what was written. The peer is declared before
// the client that refers to it, so it outlives the client.
class TestDialogues : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests and pairs them by name: a slot ending in _data fills
    // the rows for the slot without that ending, which then runs once per row. Renaming one of a
    // pair without the other separates the test from its rows.
    void smtpOpen_data();
    void smtpOpen();
    void smtpSendDoublesLeadingDots_data();
    void smtpSendDoublesLeadingDots();
    void smtpRefusedMailKeepsTheSession();
    void pop3Open_data();
    void pop3Open();
    void pop3RetrieveUndoesDots();
    void pop3NothingDeletedThatIsNotStored();
    void bytesBeforeTheHandshakeEndTheSession_data();
    void bytesBeforeTheHandshakeEndTheSession();
    void tlsModeFromText_data();
    void tlsModeFromText();
};

namespace {
// The host and HELO name given here come back in the scripts and expected texts: "fake" in "der
// Server fake antwortet", "client.test" in "C: EHLO client.test". A change here has to be made
// there too.
Mail::SmtpAccount Smtp(TlsMode tls, bool login)
{
    Mail::SmtpAccount a;
    a.Host = QStringLiteral("fake");
    a.Tls = tls;
    // With login false the user and password below are still set, so a client that ignored the
    // flag would have something to send and would leave the script.
    a.Login = login;
    a.User = QStringLiteral("anna");
    a.Password = QStringLiteral("Geheim42");
    a.HeloName = QStringLiteral("client.test");
    return a;
}
// The same user and password as for SMTP. The POP3 scripts contain them in plain form, as "USER
// anna" and "PASS Geheim42".
Mail::Pop3Account Pop3(TlsMode tls)
{
    Mail::Pop3Account a;
    a.Host = QStringLiteral("fake");
    a.Tls = tls;
    a.User = QStringLiteral("anna");
    a.Password = QStringLiteral("Geheim42");
    return a;
}
// AUTH PLAIN of anna / Geheim42
const QString plainToken = QString::fromLatin1(QByteArray("\0anna\0Geheim42", 14).toBase64());
}

void TestDialogues::smtpOpen_data()
{
    // The mode travels as int, since a column needs a type known to Qt's meta-type system; the
    // test turns it back into TlsMode. The column types must match those in QFETCH exactly.
    QTest::addColumn<int>("tls");
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error"); // part of the error text; empty: none
    QTest::addColumn<bool>("refused");  // a refused login: asking for the password again helps

    // AUTH is offered here already before the encryption, so a client that logged in too early
    // would have the chance to, and would be caught by the script. "250-" marks a reply line that
    // is followed by another, "250 " the last one.
    const QString ehloTls = "S: 220 fake ESMTP\nC: EHLO client.test\nS: 250-fake\nS: 250-STARTTLS\nS: 250 AUTH LOGIN PLAIN\n";
    // What the server offered before the handshake no longer counts after it, hence the second
    // EHLO. PLAIN is taken although LOGIN stands first in the offer.
    QTest::newRow("explicit: STARTTLS, EHLO again, AUTH PLAIN")
        << int(TlsMode::Explicit) << true
        << ehloTls + "C: STARTTLS\nS: 220 go ahead\nTLS\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH LOGIN PLAIN\n"
                     "C: AUTH PLAIN " + plainToken + "\nS: 235 ok\n"
        << QString() << false;
    // The first EHLO reply offers PLAIN, the one after the handshake only LOGIN. Choosing LOGIN
    // therefore shows that the second list is the one used. User and password go out as two
    // answers, each after a 334 of its own.
    QTest::newRow("require: AUTH LOGIN when PLAIN is not offered")
        << int(TlsMode::Require) << true
        << ehloTls + "C: STARTTLS\nS: 220 go ahead\nTLS\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH LOGIN\n"
                     "C: AUTH LOGIN\nS: 334 VXNlcm5hbWU6\nC: YW5uYQ==\nS: 334 UGFzc3dvcmQ6\nC: R2VoZWltNDI=\nS: 235 ok\n"
        << QString() << false;
    // The script has no TLS line and its EHLO reply no STARTTLS: in this mode encryption belongs
    // to the connecting itself, and one EHLO is enough.
    QTest::newRow("implicit: TLS from the start, no STARTTLS")
        << int(TlsMode::Implicit) << true
        << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH PLAIN\nC: AUTH PLAIN " + plainToken + "\nS: 235 ok\n"
        << QString() << false;
    // The server offers AUTH PLAIN, yet the script ends after the EHLO reply. An offer alone must
    // not lead to a login.
    QTest::newRow("no login wanted: none sent")
        << int(TlsMode::None) << false << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH PLAIN\n" << QString() << false;
    // A peer in the middle strips STARTTLS from the reply: nothing more is sent.
    QTest::newRow("explicit, STARTTLS stripped: no password sent")
        << int(TlsMode::Explicit) << true << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH PLAIN LOGIN\n"
        << "bietet keine verschlüsselte Verbindung (STARTTLS)" << false;
    // The server offers STARTTLS and then refuses it with 454. The session has to end in an error
    // that quotes the reply, not go on in clear.
    QTest::newRow("require, STARTTLS refused: no password sent")
        << int(TlsMode::Require) << true << ehloTls + "C: STARTTLS\nS: 454 TLS not available\n"
        << "Verschlüsselung (STARTTLS): der Server fake antwortet \"454 TLS not available\"" << false;
    // 535 is a lasting refusal of the login, so the error must be a MailLoginRefused. Compare the
    // next row, where the command is the same and only the reply differs.
    QTest::newRow("login refused: the server's text")
        << int(TlsMode::None) << true
        << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH PLAIN\nC: AUTH PLAIN " + plainToken + "\nS: 535 5.7.8 bad credentials\n"
        << "Anmeldung: der Server fake antwortet \"535 5.7.8 bad credentials\"" << true;
    // 454 is a temporary failure. The text still quotes the server, but the type must not be
    // MailLoginRefused, or the user would be asked for a password that may be right.
    QTest::newRow("login not possible now: no word on the password")
        << int(TlsMode::None) << true
        << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 AUTH PLAIN\nC: AUTH PLAIN " + plainToken + "\nS: 454 4.7.0 try later\n"
        << "Anmeldung: der Server fake antwortet \"454 4.7.0 try later\"" << false;
    // Only CRAM-MD5 is offered. The script ends there, so the client must give up without trying
    // PLAIN or LOGIN unasked.
    QTest::newRow("no known login method")
        << int(TlsMode::None) << true << "S: 220 fake\nC: EHLO client.test\nS: 250 AUTH CRAM-MD5\n"
        << "kein bekanntes Anmeldeverfahren" << false;
}

void TestDialogues::smtpOpen()
{
    QFETCH(int, tls);
    QFETCH(bool, login);
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(bool, refused);
    FakeMailPeer peer(script);
    Mail::SmtpClient client(peer);
    // Stays empty when Open succeeds; the comparison with the expected error below relies on that.
    QString got;
    bool loginRefused = false;
    try {
        client.Open(Smtp(TlsMode(tls), login));
    } catch (const Mail::MailError& e) {
        got = e.Text();
        // The cast of a pointer yields null for another type, where a cast of the reference would
        // throw. Catching by reference keeps the real type of the exception, so the check can see
        // it.
        loginRefused = dynamic_cast<const Mail::MailLoginRefused*>(&e) != nullptr;
    }
    QCOMPARE(loginRefused, refused);
    // A departure from the script is reported before the error text is compared, since a wrong
    // text is often just its consequence.
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY2(peer.Finished(), "the client stopped before the end of the dialogue");
    // An empty expectation means that no error at all may have come; otherwise the expected part
    // has to occur somewhere in the text.
    if (error.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(error), qPrintable(got));
    // The password leaves the client only as the login's own token.
    if (!error.isEmpty() && !script.contains("C: AUTH"))
        QVERIFY(!peer.Written().contains("AUTH") && !peer.Written().contains(QByteArray("Geheim42").toBase64()));
    // Holds for the rows that log in as well: PLAIN and LOGIN both carry the password in base64,
    // so its plain form must not turn up in what was written.
    QVERIFY(!peer.Written().contains("Geheim42"));
}

void TestDialogues::smtpSendDoublesLeadingDots_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("dataLines"); // the lines after DATA, before "."

    // A lone "." would end the message for the server, so a line starting with a dot gets one
    // more: "." becomes "..", "..zwei" becomes "...zwei", while the dot inside "mitten . drin"
    // stays single. The last line has no line end in the message; the client has to add one, or
    // the closing "." would be joined to "..ende".
    QTest::newRow("dots at line starts, CR LF")
        << QByteArray("Subject: Punkte\r\n\r\n.\r\n..zwei\r\nmitten . drin\r\n.ende")
        << "C: Subject: Punkte\nC: \nC: ..\nC: ...zwei\nC: mitten . drin\nC: ..ende\n";
    // This message does end with a line feed, so no empty line may appear between ".." and the
    // closing ".". The umlauts in the body go out as the bytes they are, without any recoding.
    QTest::newRow("bare line feeds become CR LF, umlauts as stored")
        << QByteArray("Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n\nÄrger über Öl\n.\n")
        << "C: Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\nC: \nC: Ärger über Öl\nC: ..\n";
}

void TestDialogues::smtpSendDoublesLeadingDots()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, dataLines);
    // The expected lines are set between the 354 and the closing dot, which is sent by the client
    // itself and is not doubled.
    FakeMailPeer peer("S: 220 fake\nC: EHLO client.test\nS: 250 fake\n"
                      "C: MAIL FROM:<anna@example.org>\nS: 250 ok\n"
                      "C: RCPT TO:<bert@example.org>\nS: 250 ok\nC: RCPT TO:<carl@example.org>\nS: 250 ok\n"
                      "C: DATA\nS: 354 go\n" + dataLines + "C: .\nS: 250 queued\nC: QUIT\nS: 221 bye\n");
    Mail::SmtpClient client(peer);
    // The buffer works directly on the fetched byte array and does not copy it, so the array has
    // to outlive the buffer.
    QBuffer buffer(&message);
    buffer.open(QIODevice::ReadOnly);
    try {
        client.Open(Smtp(TlsMode::None, false));
        client.Send("Anna <anna@example.org>", {"Bert Beispiel <bert@example.org>", " carl@example.org"}, buffer);
        client.Quit();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
}

void TestDialogues::smtpRefusedMailKeepsTheSession()
{
    // After the 550 the server still holds the sender of the first mail. The RSET clears it, so
    // that the second MAIL FROM starts a new mail and is not rejected as a nested one.
    FakeMailPeer peer("S: 220 fake\nC: EHLO client.test\nS: 250 fake\n"
                      "C: MAIL FROM:<anna@example.org>\nS: 250 ok\nC: RCPT TO:<niemand@example.org>\n"
                      "S: 550 5.1.1 no such user\nC: RSET\nS: 250 ok\n"
                      "C: MAIL FROM:<anna@example.org>\nS: 250 ok\nC: RCPT TO:<bert@example.org>\nS: 250 ok\n"
                      "C: DATA\nS: 354 go\nC: Subject: zwei\nC: \nC: x\nC: .\nS: 250 queued\nC: QUIT\nS: 221 bye\n");
    Mail::SmtpClient client(peer);
    QByteArray first("Subject: eins\r\n\r\nx\r\n"), second("Subject: zwei\r\n\r\nx\r\n");
    QBuffer b1(&first), b2(&second);
    b1.open(QIODevice::ReadOnly);
    b2.open(QIODevice::ReadOnly);
    QString error;
    try {
        client.Open(Smtp(TlsMode::None, false));
        // The inner block takes the refusal that is expected; anything thrown by Open, the second
        // Send or Quit reaches the outer one and fails the test.
        try {
            client.Send("anna@example.org", {"niemand@example.org"}, b1);
        } catch (const Mail::MailError& e) {
            error = e.Text();
        }
        // A refused recipient concerns one mail only. If the client closed the connection here,
        // the rest of a queue would need a new login.
        QVERIFY(peer.IsConnected());
        client.Send("anna@example.org", {"bert@example.org"}, b2);
        client.Quit();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    // Also fails when the first Send threw nothing, since the text is then still empty. It has to
    // name the recipient, because a mail may have several.
    QCOMPARE(error, QString("Empfänger niemand@example.org: der Server fake antwortet \"550 5.1.1 no such user\""));
}

void TestDialogues::pop3Open_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("refused"); // a refused login: asking for the password again helps

    // No STARTTLS-like offer is read first: the client simply sends STLS and goes by the reply.
    // USER and PASS may come only after the TLS line.
    QTest::newRow("explicit: STLS, then user and password")
        << int(TlsMode::Explicit)
        << "S: +OK ready\nC: STLS\nS: +OK begin TLS\nTLS\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: +OK logged in\n"
        << QString() << false;
    QTest::newRow("implicit: TLS from the start")
        << int(TlsMode::Implicit) << "S: +OK ready\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: +OK\n" << QString() << false;
    // An -ERR to STLS ends the session. Going on with USER would send the password in clear
    // although encryption was asked for.
    QTest::newRow("explicit, STLS refused: no user, no password")
        << int(TlsMode::Explicit) << "S: +OK ready\nC: STLS\nS: -ERR unknown command\n"
        << "bietet keine verschlüsselte Verbindung (STLS)" << false;
    // POP3 answers each failure with -ERR, so the status alone does not tell a wrong password from
    // other trouble. In this row and the next the code in brackets makes the difference: [AUTH]
    // counts as a refused login, [IN-USE] does not.
    QTest::newRow("wrong password: the server's text")
        << int(TlsMode::None) << "S: +OK ready\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: -ERR [AUTH] Authentication failed.\n"
        << "Anmeldung: der Server fake antwortet \"-ERR [AUTH] Authentication failed.\"" << true;
    QTest::newRow("mailbox in use: no word on the password")
        << int(TlsMode::None) << "S: +OK ready\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: -ERR [IN-USE] Mailbox locked\n"
        << "Anmeldung: der Server fake antwortet \"-ERR [IN-USE] Mailbox locked\"" << false;
}

void TestDialogues::pop3Open()
{
    QFETCH(int, tls);
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(bool, refused);
    FakeMailPeer peer(script);
    Mail::Pop3Client client(peer);
    QString got;
    bool loginRefused = false;
    try {
        client.Open(Pop3(TlsMode(tls)));
    } catch (const Mail::MailError& e) {
        got = e.Text();
        loginRefused = dynamic_cast<const Mail::MailLoginRefused*>(&e) != nullptr;
    }
    QCOMPARE(loginRefused, refused);
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    if (error.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got));
    } else {
        QVERIFY2(got.contains(error), qPrintable(got));
        // PASS carries the password in plain form, so in POP3 it may occur in what was written,
        // but the error text, which a user may see or pass on, must not repeat it.
        QVERIFY(!got.contains("Geheim42"));
    }
    // For the scripts that end before the login, not even the user name may have left the client.
    if (!script.contains("C: PASS"))
        QVERIFY(!peer.Written().contains("Geheim42") && !peer.Written().contains("USER"));
}

void TestDialogues::pop3RetrieveUndoesDots()
{
    // The numbers fit together: LIST gives 120 and 200 octets, STAT their sum of 320. The body of
    // message 2 has two lines starting with dots, which the server has doubled.
    FakeMailPeer peer("S: +OK\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: +OK\n"
                      "C: STAT\nS: +OK 2 320\n"
                      "C: UIDL\nS: +OK\nS: 1 abc\nS: 2 def\nS: .\n"
                      "C: LIST\nS: +OK\nS: 1 120\nS: 2 200\nS: .\n"
                      "C: RETR 2\nS: +OK 200 octets\nS: Subject: x\nS: \nS: ..\nS: ...zwei\nS: Ende\nS: .\n"
                      "C: DELE 2\nS: +OK\nC: QUIT\nS: +OK bye\n");
    Mail::Pop3Client client(peer);
    QByteArray got;
    QBuffer out(&got);
    out.open(QIODevice::WriteOnly);
    try {
        client.Open(Pop3(TlsMode::None));
        qint64 size = 0;
        QCOMPARE(client.Stat(&size), 2);
        QCOMPARE(size, 320);
        const auto uidl = client.Uidl();
        QCOMPARE(uidl.size(), 2);
        // The list counts from 0, the server's messages from 1: index 1 holds message number 2.
        // RETR and DELE take the server's number, not the index.
        QCOMPARE(uidl.at(1).Number, 2);
        QCOMPARE(uidl.at(1).Uid, QString("def"));
        QCOMPARE(client.List().at(1).Size, 200);
        client.Retrieve(2, out);
        // DELE only marks the message; the server removes it when the session ends with QUIT.
        // Without the Quit below nothing would be deleted.
        client.Delete(2);
        client.Quit();
    } catch (const Mail::MailError& e) {
        QFAIL(qPrintable(e.Text()));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    // One leading dot is taken off: ".." becomes "." and "...zwei" becomes "..zwei". The final
    // lone "." ends the reply and is not stored, and each line, the last one too, ends in CR LF.
    QCOMPARE(got, QByteArray("Subject: x\r\n\r\n.\r\n..zwei\r\nEnde\r\n"));
}

// A server without UIDL, two messages whose header blocks are the same byte
// for byte: the second is a message of its own (fetched, not taken for the
// first), and a message is marked for deletion only once the store has
// taken it.
void TestDialogues::pop3NothingDeletedThatIsNotStored()
{
    const QString head = "S: From: bert@example.org\nS: Message-ID: <doppelt@example.org>\nS: Subject: Eins\nS: \n";
    // The refused UIDL leaves the client without identifiers, so both messages are fetched whole.
    // The script ends after the second one, with no DELE 2, since the store fails there.
    FakeMailPeer peer("S: +OK\nC: USER anna\nS: +OK\nC: PASS Geheim42\nS: +OK\nC: STAT\nS: +OK 2 400\n"
                      "C: UIDL\nS: -ERR unknown command\n"
                      "C: RETR 1\nS: +OK\n" + head + "S: eins\nS: .\nC: DELE 1\nS: +OK\n"
                      "C: RETR 2\nS: +OK\n" + head + "S: zwei\nS: .\n");
    QTemporaryDir dir;
    // Declared after the directory and so destroyed before it, while the folder of its file still
    // exists.
    Mail::TPop3SeenList seen(dir.filePath("seen.txt"));
    Mail::Pop3Client client(peer);
    QStringList digests;
    Mail::TPop3ReceiveResult result;
    try {
        client.Open(Pop3(TlsMode::None));
        Mail::ReceiveNewMessages(
            client, seen, true,
            [&](const QString& key, const std::function<void(QIODevice&)>& retrieve,
                const std::function<bool(const QString&)>& storedBefore) {
                QByteArray bytes;
                QBuffer out(&bytes);
                out.open(QIODevice::WriteOnly);
                retrieve(out);
                // The digest covers the whole message, not just the header block. The heads are
                // equal, but "eins" and "zwei" in the bodies give two different digests, so the
                // second message is not taken for the first.
                const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
                // Not stored by an earlier fetch.
                if (!key.isEmpty() || storedBefore(digest))
                    throw std::runtime_error("unexpected");
                // The store takes the first and fails on the second.
                if (bytes.contains("zwei"))
                    throw std::runtime_error("Die Datei kann nicht geschrieben werden.");
                // Reached for the first message only. The digest handed back is what the seen list
                // is later expected to hold, after the word "Message".
                digests << digest;
                return Mail::TPop3Saved{digest, true};
            },
            result);
        // Reached only if the failure was swallowed. The exception of the store has to pass
        // through ReceiveNewMessages unchanged, which the catch below checks by its text.
        QFAIL("the store's failure ends the fetch");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Die Datei kann nicht geschrieben werden."));
    }
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    // The result is filled by reference while the fetch runs, so the counts are there even though
    // the call ended in an exception: two messages on the server, one fetched.
    QCOMPARE(result.OnServer, 2);
    QCOMPARE(result.Fetched, 1);
    QCOMPARE(digests.size(), 1);
    // The first message is remembered in spite of the later failure, the second is not, so a later
    // fetch will take it up again.
    QVERIFY(seen.Contains("Message " + digests.at(0)));
    QCOMPARE(seen.Count(), 1);
    QVERIFY(!peer.Written().contains("DELE 2"));
}

void TestDialogues::bytesBeforeTheHandshakeEndTheSession_data()
{
    QTest::addColumn<bool>("smtp");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArray>("lastCommand");
    // A peer in the middle appends a reply of its own to the go-ahead; after
    // the handshake the client would read it as the server's answer.
    QTest::newRow("SMTP: forged EHLO reply behind the 220")
        << true
        << "S: 220 fake\nC: EHLO client.test\nS: 250-fake\nS: 250 STARTTLS\nC: STARTTLS\nS: 220 go ahead\n"
           "S: 250-fake\nS: 250 AUTH PLAIN\nTLS\nC: EHLO client.test\nS: 250 AUTH LOGIN\n"
        << QByteArray("STARTTLS\r\n");
    // The two forged +OK would serve as the replies to USER and PASS if they were still waiting to
    // be read after the handshake.
    QTest::newRow("POP3: forged login replies behind the +OK")
        << false << "S: +OK ready\nC: STLS\nS: +OK begin TLS\nS: +OK\nS: +OK logged in\nTLS\nC: USER anna\nS: +OK\n"
        << QByteArray("STLS\r\n");
}

void TestDialogues::bytesBeforeTheHandshakeEndTheSession()
{
    QFETCH(bool, smtp);
    QFETCH(QString, script);
    QFETCH(QByteArray, lastCommand);
    FakeMailPeer peer(script);
    QString got;
    try {
        if (smtp) {
            Mail::SmtpClient client(peer);
            // Require with login wanted, so a client that read on past the forged lines would go
            // as far as sending credentials.
            client.Open(Smtp(TlsMode::Require, true));
        } else {
            Mail::Pop3Client client(peer);
            client.Open(Pop3(TlsMode::Explicit));
        }
    } catch (const Mail::MailError& e) {
        got = e.Text();
    }
    // Finished() is not asked here: the script goes on after the forged lines, and the client has
    // to stop before that part.
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY2(got.contains("vor der Verschlüsselung unerwartete Daten"), qPrintable(got));
    QVERIFY(!peer.IsConnected());
    QVERIFY(!peer.IsEncrypted());
    // The command for the handshake must be the last thing written, so not even a QUIT may follow
    // once the unexpected bytes are found.
    QVERIFY2(peer.Written().endsWith(lastCommand), peer.Written().constData());
}

void TestDialogues::tlsModeFromText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::newRow("No") << "No" << int(TlsMode::None);
    QTest::newRow("empty") << "" << int(TlsMode::None);
    QTest::newRow("Explicit") << "Explicit" << int(TlsMode::Explicit);
    QTest::newRow("Implicit") << "Implicit" << int(TlsMode::Implicit);
    QTest::newRow("Require") << "Require" << int(TlsMode::Require);
    // A value that is not known gives the strictest mode. A typing error in the settings then
    // leads to a failed connection at worst, not to a password sent in clear.
    QTest::newRow("unknown: never plain") << "TLS/SSL" << int(TlsMode::Require);
}

void TestDialogues::tlsModeFromText()
{
    QFETCH(QString, value);
    QFETCH(int, mode);
    QCOMPARE(int(Mail::TlsModeFromText(value)), mode);
}

KC_TEST_MAIN(TestDialogues)
#include "tst_dialogues.moc"
