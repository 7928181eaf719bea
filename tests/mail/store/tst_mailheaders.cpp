// Header values and message files: RFC 2047 decoding, the sender text, lone
// dot lines, received messages stored byte for byte, attachment file names.
#include "support/TestMain.h"

#include "mail/store/MailFiles.h"
#include "mail/store/MailMessage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Feeds raw header values, whole messages and attachment names to the mail store's free functions
// and compares the results exactly. A slot ending in _data fills a table, and Qt Test runs the
// slot of the same name without the ending once for each row. The tests share no state; only the
// lone dot test needs a file, which it writes into a temporary folder of its own. The helper below
// turns \n into \r\n so that messages can be written compactly; its input must not hold \r\n
// already, or the line end would become \r\r\n.
QByteArray Crlf(const char* text)
{
    QByteArray b(text);
    b.replace("\n", "\r\n");
    return b;
}
}

class TestMailHeaders : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void decodeHeader_data()
    {
        // A bare string literal streamed into a row is stored as a QString, so these columns have
        // to be QString as well.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        // An underscore stands for a blank only inside a Q word; here it must survive.
        QTest::newRow("plain text stays") << "Re: [Ticket_4711] Angebot" << "Re: [Ticket_4711] Angebot";
        QTest::newRow("plain with =? not a word") << "Preis =? 5 EUR" << "Preis =? 5 EUR";
        QTest::newRow("Q latin1") << "=?ISO-8859-1?Q?Gr=FC=DFe?=" << "Grüße";
        QTest::newRow("B utf-8") << "=?UTF-8?B?w6TDtsO8?=" << "äöü";
        QTest::newRow("Q underscore is blank") << "=?utf-8?q?Guten_Tag?=" << "Guten Tag";
        QTest::newRow("plain word then Q word") << "Hallo =?ISO-8859-1?Q?=E4?=" << "Hallo ä";
        QTest::newRow("plain underscore before word") << "Re_1: =?UTF-8?Q?=C3=A4?=" << "Re_1: ä";
        QTest::newRow("adjacent words joined") << "=?UTF-8?Q?Gr=C3=BC?= =?UTF-8?Q?=C3=9Fe?=" << "Grüße";
        // Blanks that merely separate two encoded words are dropped however many they are, a fold
        // included.
        QTest::newRow("two blanks between words") << "=?UTF-8?Q?a?=  =?UTF-8?Q?b?=" << "ab";
        QTest::newRow("folded between words") << "=?UTF-8?Q?a?=\r\n =?UTF-8?Q?b?=" << "ab";
        // The two bytes of ä, C3 and A4, lie in different words. The bytes have to be joined
        // before the charset is applied; decoded word by word, neither half is valid UTF-8.
        QTest::newRow("split character Q") << "=?UTF-8?Q?=C3?= =?UTF-8?Q?=A4?=" << "ä";
        // Each piece carries its own padding, so it is the decoded bytes that get joined, not the
        // base64 text: ww== gives C3, pA== gives A4.
        QTest::newRow("split character B") << "=?UTF-8?B?ww==?= =?UTF-8?B?pA==?=" << "ä";
        // Joining bytes stops where the charset changes: FC is ü in ISO-8859-1 only, C3 A4 is ä in
        // UTF-8 only.
        QTest::newRow("mixed charsets") << "=?ISO-8859-1?Q?M=FCller?= =?UTF-8?B?w6Q=?= und Co" << "Müllerä und Co";
        QTest::newRow("text between words stays") << "=?UTF-8?Q?=C3=A4?= - =?UTF-8?Q?=C3=B6?=" << "ä - ö";
        QTest::newRow("quoted name") << "\"=?UTF-8?Q?M=C3=BCller?=\" <m@x.de>" << "\"Müller\" <m@x.de>";
        QTest::newRow("blank inside Q word") << "=?ISO-8859-1?Q?Gr=FC=DFe aus K=F6ln?=" << "Grüße aus Köln";
        QTest::newRow("word glued to text") << "Re:=?UTF-8?Q?=C3=A4?=x" << "Re:äx";
        QTest::newRow("lower-case b") << "=?utf-8?b?w6Q=?=" << "ä";
        QTest::newRow("base64 without padding") << "=?UTF-8?B?w6Q?=" << "ä";
        QTest::newRow("language suffix") << "=?UTF-8*de?Q?=C3=A4?=" << "ä";
        // 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so the two
        // must not be treated as one.
        QTest::newRow("windows-1252") << "=?windows-1252?Q?=80?=" << "€";
        QTest::newRow("unknown charset") << "=?x-unknown?Q?abc?=" << "abc";
        QTest::newRow("unclosed word stays") << "=?UTF-8?Q?abc" << "=?UTF-8?Q?abc";
        // zz is not a pair of hex digits, so the = stays as a plain character.
        QTest::newRow("stray = in Q") << "=?UTF-8?Q?a=zz?=" << "a=zz";
    }
    void decodeHeader()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(DecodeMailHeader(raw), expected);
    }

    void senderText_data()
    {
        // Byte array columns need their values wrapped in QByteArray, as a bare literal would
        // arrive as a QString.
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("expected");
        // From is decoded and cut to its first address.
        QTest::newRow("from") << QByteArray("From: =?UTF-8?Q?J=C3=BCrgen?= <j@x.de>, b@x.de\r\nSender: s@x.de\r\n")
                              << "Jürgen <j@x.de>";
        QTest::newRow("sender when from has no @")
            << QByteArray("From: Undisclosed\r\nSender: \"Post\" <post@x.de>\r\nReply-To: r@x.de\r\n")
            << "\"Post\" <post@x.de>";
        // Reply-To is handed back as it stands, neither decoded nor cut to one address.
        QTest::newRow("reply-to last")
            << QByteArray("From: Nobody\r\nReply-To: =?UTF-8?Q?a?= <a@x.de>, b@x.de\r\n")
            << "=?UTF-8?Q?a?= <a@x.de>, b@x.de";
    }
    void senderText()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QString, expected);
        TMailMessage m;
        // The headers of a row must end in \r\n, because Subject is appended directly to them.
        m.LoadFromBytes(headers + "Subject: x\r\n\r\nText\r\n");
        QCOMPARE(GetMailFrom(m), expected);
    }

    void loneDots_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = Crlf("From: a@x.de\nContent-Type: multipart/mixed; boundary=\"B\"\n\n--B\n");
        const QByteArray text = Crlf("Content-Type: text/plain\n\nEins\n.\nZwei\n");
        const QByteArray textFixed = Crlf("Content-Type: text/plain\n\nEins\n. \nZwei\n");
        const QByteArray att = Crlf("--B\nContent-Type: application/octet-stream\n\nA\n.\nB\n");
        const QByteArray tail = Crlf("--B--\n\n");
        QTest::newRow("text part") << head + text + tail << head + textFixed + tail;
        // Both columns are equal, which also demands that the function reports no change: an
        // attachment's bytes must not be touched.
        QTest::newRow("attachment part left") << head + att + tail << head + att + tail;
        QTest::newRow("both") << head + text + att + tail << head + textFixed + att + tail;
        QTest::newRow("first line") << Crlf(".\nContent-Type: text/plain\n\nA\nB\nC\n")
                                    << Crlf(".\nContent-Type: text/plain\n\nA\nB\nC\n");
        QTest::newRow("last two lines") << Crlf("Content-Type: text/plain\n\nA\n.\n.\n")
                                        << Crlf("Content-Type: text/plain\n\nA\n.\n.\n");
        // A dot with exactly two lines after it is the last one to get its blank; the row above
        // shows that the final two lines stay.
        QTest::newRow("third from last") << Crlf("Content-Type: text/plain\n\n.\nA\nB\n")
                                         << Crlf("Content-Type: text/plain\n\n. \nA\nB\n");
        // E4 and FC are not valid UTF-8 here, so a detour through decoded text would damage them.
        // The lines end in \n alone and have to stay that way.
        QTest::newRow("8-bit bytes kept") << QByteArray("Content-Type: text/plain\n\n\xE4\n.\n\xFC\nx\n")
                                          << QByteArray("Content-Type: text/plain\n\n\xE4\n. \n\xFC\nx\n");
    }
    void loneDots()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("m.eml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(message);
        // Closing flushes the bytes to disk before the function opens the same path; the object is
        // opened again below for reading.
        f.close();
        // The return value tells whether the file was changed, so it must agree with the
        // difference between the columns.
        QCOMPARE(ProtectLoneDots(path), message != expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expected);
        QVERIFY(!ProtectLoneDots(dir.filePath(QStringLiteral("missing.eml"))));
    }

    void removeHeaderKeepsEveryOtherByte()
    {
        // The field to remove runs over three lines, one continued with a blank and one with a
        // tab, and is asked for in another case. "Bcc:" inside the subject and in the body must
        // survive.
        const QByteArray message("From: a@x.de\r\nBcc: one@x.de,\r\n two@x.de,\r\n\tthree@x.de\r\n"
                                 "kelmar-SerialMail: yes\r\nSubject: Bcc: no\r\n\r\n"
                                 "Bcc: body line\r\n\xE4\xF6\xFC 8-bit\r\n");
        QByteArray out = RemoveRawHeaderField(message, "bcc");
        out = RemoveRawHeaderField(out, SerialMailHeaderName().toLatin1());
        QCOMPARE(out, QByteArray("From: a@x.de\r\nSubject: Bcc: no\r\n\r\nBcc: body line\r\n\xE4\xF6\xFC 8-bit\r\n"));
    }

    void attachmentNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Angebot 2026.pdf" << "Angebot 2026.pdf";
        // The folders go first, then the leading dot of .bashrc.
        QTest::newRow("parent folders") << "../../.bashrc" << "bashrc";
        QTest::newRow("windows parent") << "..\\..\\Autostart\\run.bat" << "run.bat";
        QTest::newRow("absolute unix") << "/etc/passwd" << "passwd";
        QTest::newRow("absolute windows") << "C:\\Windows\\system32\\x.dll" << "x.dll";
        QTest::newRow("dots only") << ".." << "Anlage";
        QTest::newRow("empty") << "" << "Anlage";
        QTest::newRow("trailing slash") << "folder/" << "Anlage";
        // The part before the extension decides, in any case, and must match as a whole: CONTRACT
        // stays.
        QTest::newRow("reserved device") << "CON.txt" << "_CON.txt";
        QTest::newRow("reserved com") << "com1" << "_com1";
        QTest::newRow("not reserved") << "CONTRACT.txt" << "CONTRACT.txt";
        QTest::newRow("reserved characters") << "a<b>c:d*e?f|g\"h.txt" << "abcdefgh.txt";
        QTest::newRow("control characters") << QString("a\tb\nc.txt") << "abc.txt";
        // Dots and blanks alternate at the end, so both have to be stripped until neither is left.
        QTest::newRow("trailing dots and blanks") << "bericht.pdf. . " << "bericht.pdf";
    }
    void attachmentNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SafeAttachmentFileName(name), expected);
    }

    // The extension is compared without regard to case, and a name without one counts as
    // executable too.
    void executableAttachments()
    {
        for (const char* n : {"setup.exe", "run.SH", "x.desktop", "macro.docm", "noextension"})
            QVERIFY2(IsExecutableAttachment(QString::fromLatin1(n)), n);
        for (const char* n : {"bild.jpg", "angebot.pdf", "liste.xlsx", "text.txt"})
            QVERIFY2(!IsExecutableAttachment(QString::fromLatin1(n)), n);
    }

    void contentTypeStripped()
    {
        TMailMessage single;
        // Only the charset parameter survives, and without its quotes.
        single.LoadFromBytes(Crlf("Content-Type: text/plain; charset=\"ISO-8859-1\"; format=flowed\n\nx\n"));
        StripContentTypeParameters(single);
        QCOMPARE(single.ContentType(), QStringLiteral("text/plain; charset=ISO-8859-1"));
        QCOMPARE(single.CharSet(), QStringLiteral("ISO-8859-1"));

        TMailMessage multi;
        multi.LoadFromBytes(Crlf("Content-Type: multipart/mixed; boundary=\"OLD\"\n\n--OLD\n"
                                 "Content-Type: text/plain\n\nHallo\n--OLD\n"
                                 "Content-Type: application/pdf; name=a.pdf\nContent-Transfer-Encoding: base64\n\n"
                                 "JVBERi0=\n--OLD--\n"));
        StripContentTypeParameters(multi);
        QVERIFY(multi.ContentType().startsWith(QStringLiteral("multipart/mixed; boundary=")));
        QVERIFY(!multi.ContentType().contains(QStringLiteral("OLD")));
        TMailMessage again;
        // Reading the written bytes back shows that the delimiter lines carry the new boundary
        // too; otherwise the two parts would not be found. JVBERi0= decodes to %PDF-, so the
        // transfer encoding was kept.
        again.LoadFromBytes(multi.ToBytes());
        QCOMPARE(again.PartCount(), 2);
        QCOMPARE(again.PartText(0).trimmed(), QStringLiteral("Hallo"));
        QCOMPARE(again.PartData(1), QByteArray("%PDF-"));
    }
};

KC_TEST_MAIN(TestMailHeaders)
#include "tst_mailheaders.moc"
