// Serial mails through the send run: the placeholders, one copy per
// recipient through the local SMTP sink (fetched back over POP3), the
// recipients without exactly one address, and a run cut off half-way that
// the next run finishes without a second copy to anybody.
#include "support/DbFixture.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/run/MailSerial.h"
#include "mail/store/EM_AddressLookup.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/support/TappedSocket.h"
#include "mail/transport/MailSocket.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {

// The network connection, cut when the client begins its mail number
// iCutAt (the connection is gone, as when the program is ended).
class CuttingSocket : public KcTest::TappedSocket {
public:
    // The counter belongs to the test and is held by reference, so it runs on over all connections
    // of a run; it must outlive every socket made with it.
    CuttingSocket(int iCutAt, int& ioMails) : m_cutAt(iCutAt), m_mails(ioMails) {}

protected:
    void Sending(const QByteArray& d) override
    {
        // The count goes up only for a chunk that starts with the command, because && skips the
        // increment otherwise. With iCutAt 3 the first two mails pass and the third is cut before
        // its envelope is complete.
        if (d.startsWith("MAIL FROM:") && ++m_mails == m_cutAt) {
            // The inner connection is closed before the error goes up, so whoever catches it can't
            // go on talking to the server.
            Inner().Close();
            throw Mail::MailError(QStringLiteral("Verbindung getrennt"));
        }
    }

private:
    int m_cutAt;
    int& m_mails;
};

// The address equals the default of LocalServers(). A test that uses another sender has to change
// both, as everyCopyItsOwnMessageId does.
const char* const Sender = "Anna <kctest@localhost>";

} // namespace

// The sending tests share one path: LocalServers() sets up the account and empties the mailbox,
// WriteSerialMail() puts the mail into the outbox, one MailRun::ReceiveAndSendMails() call sends
// the copies and fetches them back, and Received() turns the inbox into comparable lines. The
// placeholder test needs only the address rows from init() and no server.
class TestMailSerial : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void placeholders_data();
    void placeholders();
    void oneCopyPerRecipient();
    void recipientsWithoutOneAddress();
    void cutRunIsFinishedByTheNextRun();
    void everyCopyItsOwnMessageId();

private:
    // The account of the local servers (iAddress: its address and the
    // sender of the serial mails), the mailbox emptied.
    bool LocalServers(const QString& iAddress = QStringLiteral("kctest@localhost"));
    // iHeaders goes in front of the fixed headers, so each of its lines must end with CRLF; a
    // missing one would merge it with the Subject line.
    QString WriteSerialMail(const QString& iHeaders, const QString& iBody, const QString& iSender = QString::fromLatin1(Sender));
    // The inbox mails as "To | Cc | body".
    QStringList Received() const;

    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcTest::LocalMailStore> m_store;
    std::unique_ptr<KcTest::BoxAnswerer> m_boxes;
};

// The test account uses TLS for both POP3 and SMTP, so the test authority has to be known before
// the first connection.
void TestMailSerial::initTestCase() { KcTest::TrustTestMailAuthority(); }

void TestMailSerial::init()
{
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    // The login name must match SYSUSR in the account row that LocalServers() inserts.
    KcTest::InstallService<KcTest::TestLogin>(m_db->Transaction(), QStringLiteral("SYSDBA"));
    // The connector gets plain pointers into m_db, which cleanup() has to take back before m_db
    // goes.
    MainConnector.Database = m_db->Database();
    MainConnector.Transaction = m_db->Transaction();
    CurrentMANDAT = 1;
    IBTransaction* tr = m_db->Transaction();
    // The rows spread the addresses over EMA_01 to EMA_04, so a lookup that leaves out one column
    // fails a test. Only number 11 has a salutation and a title. Numbers 21 and 22 share one
    // address in different case and in different columns, which makes it ambiguous.
    for (const char* sql :
         {"insert into T_ST00100 (MANDAT, ANREDE, ANRTXT, ANF_01, ANF_02, ANF_03, ANF_04) values "
          "(1, 1, 'Herr', 'Sehr geehrter Herr', 'Lieber', 'Hallo', 'Servus')",
          "insert into T_AD00001 (MANDAT, ADRNUM, ANREDE, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, EMA_01) values "
          "(1, 11, 1, 'Herr', 'Kelmar GmbH', 'Hans', 'Müller', 'Dr.', 'hans@example.org')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_02) values (1, 12, 'Berta', 'Bauer', 'berta@example.org')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_03) values (1, 13, 'Carl', 'Christ', 'carl@example.org')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_04) values (1, 14, 'Dora', 'Dorn', 'dora@example.org')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_01) values (1, 21, 'Eva', 'Eins', 'team@example.org')",
          "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, EMA_02) values (1, 22, 'Emil', 'Zwei', 'Team@Example.org')"})
        IBSQL::Exec(tr, QString::fromUtf8(sql), {});
    // Commits the rows but keeps the transaction open, so that the code under test can go on with
    // the same one.
    tr->CommitRetaining();
    m_boxes = std::make_unique<KcTest::BoxAnswerer>();
    m_store = std::make_unique<KcTest::LocalMailStore>();
    UN_MailLocal_Form->LoadMailDatabase();
}

// Goes down in the order of dependence: the mail store first, then the connector's pointers, and
// the database last. Destroying m_db earlier would leave the connector pointing at freed objects.
void TestMailSerial::cleanup()
{
    m_store.reset();
    MainConnector.Transaction = nullptr;
    MainConnector.Database = nullptr;
    m_boxes.reset();
    m_db.reset();
}

// Gives false without KC_MAIL_HOST, before anything is changed, and also when emptying the mailbox
// leaves error lines. The callers skip their test in both cases.
bool TestMailSerial::LocalServers(const QString& iAddress)
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        return false;
    // Fetched mails leave the server, so a second run in the same test doesn't load the first
    // run's copies again.
    SettingMailDeleteAfterLoad = true;
    IBSQL q(m_db->Transaction());
    // The account saves no password but needs one, so the run has to ask the password source set
    // below. The host parameter :H occurs twice, for POP3 and SMTP, and is set once.
    q.SetSQL("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, SENTYP, "
             "POPSER, POPPOR, POPTLS, SMTSER, SMTPOR, SMTTLS) values (1, 'SYSDBA', 'T', 'Konto 1', :A, "
             ":U, 'F', 'T', 'POP3', :H, :PP, 'Implicit', :H, :SP, 'Require')");
    q.SetParam("A", iAddress);
    q.SetParam("U", qEnvironmentVariable("KC_MAIL_USER"));
    q.SetParam("H", qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam("PP", qEnvironmentVariableIntValue("KC_MAIL_POP3S_PORT"));
    q.SetParam("SP", qEnvironmentVariableIntValue("KC_MAIL_SMTP_PORT"));
    q.ExecQuery();
    m_db->Transaction()->CommitRetaining();
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    // The password is captured by value because MailRun keeps the function after this method has
    // returned.
    MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
    MailRun::DeleteFromServer(); // the mailbox starts empty
    return MailErrorLines.isEmpty();
}

// Builds the message by hand, so that the header lines are exactly those the test gives. The
// kelmar-SerialMail header makes it a serial mail, and the body must be UTF-8 to match the
// declared charset. The file name is fixed, so a test can have one such mail.
QString TestMailSerial::WriteSerialMail(const QString& iHeaders, const QString& iBody, const QString& iSender)
{
    const QByteArray bytes = (QStringLiteral("From: ") + iSender + QStringLiteral("\r\n") + iHeaders
                              + QStringLiteral("Subject: Rundschreiben\r\nkelmar-SerialMail: YES\r\nMIME-Version: 1.0\r\n"
                                               "Content-Type: text/plain; charset=utf-8\r\n"
                                               "Content-Transfer-Encoding: 8bit\r\n\r\n")
                              + iBody)
                                 .toUtf8();
    return KcTest::WriteIndexedMail(QStringLiteral("serial.eml"), bytes, MailFolderNo::Outbox, iSender);
}

QStringList TestMailSerial::Received() const
{
    QStringList mails;
    for (const QString& name : KcTest::IndexFiles(MailFolderNo::Inbox)) {
        TMailMessage m;
        m.LoadFromFile(TUN_MailLocal_Form::MailFilePath(name));
        QString body;
        // Text parts are joined without a separator and their line ends become \n, which is why
        // the expected bodies contain a bare \n.
        for (int i = 0; i < m.PartCount(); ++i)
            if (m.IsTextPart(i))
                body += m.PartText(i).trimmed().replace("\r\n", "\n");
        // A copy that still carries the SerialSentHeaderName() header gets " | mark" at its end.
        // No expected list contains that, so the header reaching a recipient fails the comparison.
        mails << DecodeMailHeader(m.AddressListText("To")) + " | " + m.AddressListText("Cc") + " | " + body
                     + (m.RawHeader(MailRun::SerialSentHeaderName()).isEmpty() ? "" : " | mark");
    }
    // The order of arrival doesn't matter. Sorting goes by character code: a quotation mark comes
    // before capitals, and capitals before small letters, so "Hans" stands before "berta".
    mails.sort();
    return mails;
}

void TestMailSerial::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The four Anredeformel names take ANF_01 to ANF_04. Name 1 is title, first and last name,
    // Name 2 leaves out the title, and Name 3 is title and last name.
    QTest::newRow("every name") << "<<Anrede>>|<<Anredeformel 1>>|<<Anredeformel 2>>|<<Anredeformel 3>>|"
                                   "<<Anredeformel 4>>|<<Firma>>|<<Vorname>>|<<Nachname>>|<<Titel>>|"
                                   "<<Name 1>>|<<Name 2>>|<<Name 3>>"
                                << "Herr|Sehr geehrter Herr|Lieber|Hallo|Servus|Kelmar GmbH|Hans|Müller|Dr.|"
                                   "Dr. Hans Müller|Hans Müller|Dr. Müller";
    QTest::newRow("case ignored") << "<<vorname>> <<NACHNAME>> <<name 3>>" << "Hans Müller Dr. Müller";
    // HTML text holds the brackets as entities, so this form is replaced too, again without regard
    // to case.
    QTest::newRow("entity form") << "<p>&lt;&lt;Vorname&gt;&gt; &lt;&lt;anrede&gt;&gt;</p>" << "<p>Hans Herr</p>";
    // The first name is unknown and the second lacks a closing bracket; both stay exactly as typed
    // rather than becoming empty.
    QTest::newRow("unknown names stay") << "<<Ort>> <<Vorname>" << "<<Ort>> <<Vorname>";
    // Berta has no title, and the brackets show that no blank is left in its place.
    QTest::newRow("without title") << "[<<Name 1>>] [<<Name 3>>]" << "[Berta Bauer] [Bauer]";
}

void TestMailSerial::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The row's name selects the address, so renaming "without title" would silently switch it to
    // Hans. Hans is looked up in capitals although the row stores small letters, so the lookup
    // must ignore case.
    const TAddressByMail address = GetADRNUMfromEMAADR(QString::fromUtf8(QTest::currentDataTag()) == "without title"
                                                           ? "Berta <berta@example.org>"
                                                           : "Hans <HANS@example.org>");
    QCOMPARE(address.ADRCNT, 1);
    QCOMPARE(MailRun::ReplaceSerialPlaceholders(text, address), expected);
    // In a message: the text part gets the values, written as UTF-8.
    TMailMessage m;
    // The source declares ISO 8859-1 while the values contain "ü". Writing the message out and
    // reading it back shows that the bytes and the declared charset still agree afterwards.
    m.LoadFromBytes("From: a@b\r\nContent-Type: text/plain; charset=iso-8859-1\r\n\r\n" + text.toLatin1());
    MailRun::ExpandSerialMail(m, address);
    TMailMessage back;
    back.LoadFromBytes(m.ToBytes());
    QCOMPARE(back.PartText(0).trimmed(), expected);
}

void TestMailSerial::oneCopyPerRecipient()
{
    if (!LocalServers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    // The comma inside the quoted name must not split Carl into two recipients.
    WriteSerialMail("To: Hans <hans@example.org>, berta@example.org, \"Christ, Carl\" <carl@example.org>\r\n"
                    "Cc: Dora <dora@example.org>\r\n",
                    "<<Anredeformel 1>> <<Name 2>>,\r\nGrüße\r\n");
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    // Numbers run through To first and then Cc, so Dora in Cc is number 4.
    for (const char* line : {"  Serien E-Mail Nr. 1: Hans <hans@example.org>", "  Serien E-Mail Nr. 2: berta@example.org",
                             "  Serien E-Mail Nr. 3: \"Christ, Carl\" <carl@example.org>",
                             "  Serien E-Mail Nr. 4: Dora <dora@example.org>"})
        QVERIFY2(MailLogLines.contains(QString::fromUtf8(line)), line);
    // Each copy names just its own recipient in To and has an empty Cc, even for Dora, so nobody
    // sees the others. Hans gets his stored salutation, the rest have none and start with the
    // first name.
    QCOMPARE(Received(), QStringList({"\"Christ, Carl\" <carl@example.org> |  | Carl Christ,\nGrüße",
                                      "Dora <dora@example.org> |  | Dora Dorn,\nGrüße",
                                      "Hans <hans@example.org> |  | Sehr geehrter Herr Hans Müller,\nGrüße",
                                      "berta@example.org |  | Berta Bauer,\nGrüße"}));
    // The serial mail itself is filed as sent, with all its recipients.
    QCOMPARE(KcTest::IndexFiles(MailFolderNo::Outbox), QStringList());
    QCOMPARE(KcTest::IndexFiles(MailFolderNo::Sent), QStringList({"serial.eml"}));
    TMailMessage sent;
    sent.LoadFromFile(TUN_MailLocal_Form::MailFilePath("serial.eml"));
    QCOMPARE(sent.AddressList("To").size(), 3);
    QCOMPARE(sent.AddressList("Cc").size(), 1);
    QVERIFY(sent.RawHeader(MailRun::SerialSentHeaderName()).isEmpty());
}

void TestMailSerial::recipientsWithoutOneAddress()
{
    if (!LocalServers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    // No row has the first address and two rows have the second; only the Bcc recipient can be
    // served.
    WriteSerialMail("To: fremd@example.org, Team <team@example.org>\r\nBcc: hans@example.org\r\n",
                    "Hallo <<Vorname>>\r\n");
    MailRun::ReceiveAndSendMails();
    // The numbers count every recipient, including those that get no copy, and the second line
    // lists the rows that match.
    QCOMPARE(MailErrorLines, QStringList({"Serien E-Mail Nr. 1: \"fremd@example.org\" nicht gefunden",
                                          "Serien E-Mail Nr. 2: \"Team <team@example.org>\" nicht eindeutig (Nr. 21, 22)"}));
    QCOMPARE(Received(), QStringList({"hans@example.org |  | Hallo Hans"}));
    // Recipients that can't be resolved don't hold the mail back: it is filed as sent, unlike
    // after a lost connection.
    QCOMPARE(KcTest::IndexFiles(MailFolderNo::Sent), QStringList({"serial.eml"}));
}

void TestMailSerial::cutRunIsFinishedByTheNextRun()
{
    if (!LocalServers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    WriteSerialMail("To: hans@example.org, berta@example.org, carl@example.org\r\nCc: dora@example.org\r\n",
                    "Hallo <<Vorname>>\r\n");
    int mails = 0;
    // Each connection gets a new socket but all share the one counter. With 3, Hans and Berta get
    // their copies and the connection breaks at Carl.
    MailRun::SetSocketFactory([&] { return std::make_unique<CuttingSocket>(3, mails); });
    MailRun::ReceiveAndSendMails();
    // The recipients still open come first, then the cause of the break.
    QCOMPARE(MailErrorLines.size(), 2);
    QCOMPARE(MailErrorLines.at(0), QString("Die Serien E-Mail bleibt im Postausgang; noch nicht gesendet an: "
                                           "carl@example.org, dora@example.org"));
    QVERIFY2(MailErrorLines.at(1).startsWith("Fehler beim Postausgang: "), qPrintable(MailErrorLines.at(1)));
    // Both finished copies are fetched in the same call, so the failed sending doesn't stop the
    // receiving.
    QCOMPARE(Received(), QStringList({"berta@example.org |  | Hallo Berta", "hans@example.org |  | Hallo Hans"}));
    QCOMPARE(KcTest::IndexFiles(MailFolderNo::Outbox), QStringList({"serial.eml"}));

    // The next run sends the other two only, then files the mail.
    MailRun::SetSocketFactory({});
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    // Carl keeps number 3 from the full list; the next run doesn't start counting at the first
    // open recipient.
    QVERIFY(!MailLogLines.contains("  Serien E-Mail Nr. 1: hans@example.org"));
    QVERIFY(MailLogLines.contains("  Serien E-Mail Nr. 3: carl@example.org"));
    // Hans and Berta still appear once each, which shows that neither got a second copy.
    QCOMPARE(Received(), QStringList({"berta@example.org |  | Hallo Berta", "carl@example.org |  | Hallo Carl",
                                      "dora@example.org |  | Hallo Dora", "hans@example.org |  | Hallo Hans"}));
    QCOMPARE(KcTest::IndexFiles(MailFolderNo::Sent), QStringList({"serial.eml"}));
}

// Each copy is a message of its own: its own Message-ID of the sender's
// domain, not the serial mail's, so that a receiver that drops doubles by
// their id keeps every copy; both come back over POP3 into the store.
void TestMailSerial::everyCopyItsOwnMessageId()
{
    const QString sender = QStringLiteral("Anna <anna@kelmar.example>");
    // The account's address has to change together with the sender, so that the run sends this
    // mail through the account.
    if (!LocalServers(QStringLiteral("anna@kelmar.example")))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    WriteSerialMail("To: hans@example.org, berta@example.org\r\nMessage-ID: <serie@kelmar.example>\r\n",
                    "Hallo <<Vorname>>\r\n", sender);
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(Received(), QStringList({"berta@example.org |  | Hallo Berta", "hans@example.org |  | Hallo Hans"}));
    QSet<QString> ids;
    for (const QString& name : KcTest::IndexFiles(MailFolderNo::Inbox)) {
        TMailMessage m;
        m.LoadFromFile(TUN_MailLocal_Form::MailFilePath(name));
        // MessageId() gives the id without its angle brackets, so it can be compared with the
        // plain text.
        const QString id = m.MessageId();
        QVERIFY2(id.endsWith("@kelmar.example"), qPrintable(id));
        QVERIFY(id != "serie@kelmar.example");
        ids.insert(id);
    }
    // The set drops equal ids, so two entries for two mails mean that no id was used twice.
    QCOMPARE(ids.size(), 2);
    // The serial mail itself keeps its id.
    TMailMessage sent;
    sent.LoadFromFile(TUN_MailLocal_Form::MailFilePath("serial.eml"));
    QCOMPARE(sent.MessageId(), QString("serie@kelmar.example"));
}

KC_TEST_MAIN(TestMailSerial)
#include "tst_mailserial.moc"
