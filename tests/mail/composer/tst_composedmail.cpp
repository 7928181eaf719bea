// Composed mails written into a real mail store over a real database: the
// text part first and the attachments kept, headers encoded by the MIME
// library, overwriting in place, the serial-mail header and the recipient
// history, the checks and questions of sending, and a composed mail sent
// through the local SMTP sink and fetched back.
#include "support/DbFixture.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "core/settings/InputHistory.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "mail/composer/EM_ComposedMail.h"
#include "mail/composer/EM_MailEdit.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/store/EM_AddressLookup.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QtTest>

// Writes composed mails into a mail store on disk and reads them back, comparing the file, its row
// in the index and the message boxes shown. Before each test, init builds a new database and store
// and points the global connector, tenant, sender name and history at them; cleanup takes them
// down in reverse. StoreComposedMail writes a mail directly, while SendComposedMail first checks
// and asks and then puts it into the outbox. The tests with a real transfer call UseLocalServers
// first and are skipped when the environment names no mail host. Row and FolderRows move the
// cursor of the one shared index table, so a test must locate its row again after them.
class TestComposedMail : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void forwardPutsTheTextFirstAndKeepsAttachments();
    void overwriteKeepsTheFileAndItsRow();
    void serialMailAndHistory_data();
    void serialMailAndHistory();
    void recipientWithUmlautStaysOneEntry_data();
    void recipientWithUmlautStaysOneEntry();
    void sendRefusesAndAsks_data();
    void sendRefusesAndAsks();
    void sendingAnEditedDraft_data();
    void sendingAnEditedDraft();
    void answeredAndForwardedFlags_data();
    void answeredAndForwardedFlags();
    void addressOfASenderWithApostrophe();
    void sentThroughTheLocalServers();
    void noHeaderWithoutAddresses_data();
    void noHeaderWithoutAddresses();
    void withoutAccountTheOutboxIsNamed();

private:
    void InsertAccount(int number, const QString& address, bool isDefault, int popPort = 0, int smtpPort = 0);
    // The only account is the one of the local servers (deleting after
    // loading), its password given, and its mailbox emptied.
    void UseLocalServers();
    QString WriteInboxMail(const QByteArray& bytes);
    TMailIndexRow Row(const QString& name);
    int FolderRows(int folder);

    // Declared before the store, so the store is destroyed first even without cleanup.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<KcTest::LocalMailStore> m_store;
};

namespace {

// A text part and a PDF part in base64, with an encoded sender name. The forward test expects the
// text to be replaced and the PDF bytes to come back unchanged.
const QByteArray MailWithAttachment =
    "From: =?UTF-8?Q?J=C3=BCrgen?= <juergen@example.org>\r\nTo: ich@kelmar.de\r\nSubject: Bericht\r\n"
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnbei.\r\n"
    "--b1\r\nContent-Type: application/pdf; name=\"a.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"a.pdf\"\r\n\r\nJVBERi0xLjQKJcOkw7w=\r\n--b1--\r\n";

// EMANUM 1 is the account that init and UseLocalServers insert. Fields not set here keep their
// defaults, and tests change them on the returned copy.
TComposedMail ComposedOf(const QString& to, const QString& subject, const QString& body)
{
    TComposedMail mail;
    mail.EMANUM = 1;
    mail.To = to;
    mail.Subject = subject;
    mail.Body = body;
    return mail;
}

// Mail text uses CRLF line ends and may end with an extra line break. Both are levelled so the
// text compares with a plain literal.
QString Normalized(QString text) { return text.replace("\r\n", "\n").trimmed(); }

// The address headers of a message's header block by name, in their order
// ("Cc" for a header "Cc:" with nothing behind it: "Cc=").
QStringList AddressHeaders(const QByteArray& bytes)
{
    QStringList names;
    // MultilineOption lets ^ match at the start of each line. The second group stops at the line
    // end, so an empty header cannot take its text from the following line.
    static const QRegularExpression header(QStringLiteral("^(To|Cc|Bcc|Reply-To):([^\r\n]*)"),
                                           QRegularExpression::MultilineOption
                                               | QRegularExpression::CaseInsensitiveOption);
    // The search stays within the header block, so a body line beginning with "To:" is not
    // counted. The + 2 keeps the line end of the last header; without a blank line indexOf gives
    // -1 and a single character remains, which matches nothing.
    const QString head = QString::fromUtf8(bytes.left(bytes.indexOf("\r\n\r\n") + 2));
    for (auto it = header.globalMatch(head); it.hasNext();) {
        const auto m = it.next();
        // The name is taken as the message spells it, so the comparison in the tests is exact
        // although the search ignores case.
        names << m.captured(1) + (m.captured(2).trimmed().isEmpty() ? QStringLiteral("=") : QString());
    }
    return names;
}

} // namespace

// Must run before the first TLS connection, because a socket takes over the default configuration
// when it is made. The certificate named by KC_MAIL_CA is added to the existing ones and does not
// replace them.
void TestComposedMail::initTestCase()
{
    if (!qEnvironmentVariableIsEmpty("KC_MAIL_CA")) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
        QSslConfiguration::setDefaultConfiguration(conf);
    }
}

// Qt Test calls this before each test function and each of its data rows, so no mail, account or
// history entry carries over.
void TestComposedMail::init()
{
    // This method hides the one of the base class, which therefore has to be called by name.
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    // The login is the user under which InsertAccount enters the accounts. The database must exist
    // first, as its transaction is handed over.
    KcTest::InstallService<KcTest::TestLogin>(m_db->Transaction(), QStringLiteral("SYSDBA"));
    MainConnector.Database = m_db->Database();
    MainConnector.Transaction = m_db->Transaction();
    MainConnector.User = QStringLiteral("SYSDBA");
    // The address test puts a second address into tenant 2 and relies on tenant 1 being the
    // current one.
    CurrentMANDAT = 1;
    // The store has to be in place before the index is loaded from it.
    m_store = std::make_unique<KcTest::LocalMailStore>();
    {
        // The block ends this answerer before the test creates its own, so the message of the new
        // store does not appear among the texts a test compares.
        KcTest::BoxAnswerer boxes; // a store without index says so and makes one
        UN_MailLocal_Form->LoadMailDatabase();
    }
    MailSenderName = QStringLiteral("Ich Müller");
    MailAddressHistory.clear();
    // The ports stay 0: this account serves composing and storing, not a transfer.
    InsertAccount(1, QStringLiteral("ich@kelmar.de"), true);
}

// The reverse of init: the store goes while the database still exists, and the global pointers are
// cleared before the database they point to is destroyed.
void TestComposedMail::cleanup()
{
    m_store.reset();
    MainConnector.Transaction = nullptr;
    MainConnector.Database = nullptr;
    m_db.reset();
    MailAddressHistory.clear();
}

// Enters an account of the test user. Names and addresses go in as parameters, so no quoting is
// needed.
void TestComposedMail::InsertAccount(int number, const QString& address, bool isDefault, int popPort, int smtpPort)
{
    IBSQL q(m_db->Transaction());
    q.SetSQL("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, ISDEFA, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, SENTYP, "
             "POPSER, POPPOR, POPTLS, SMTSER, SMTPOR, SMTTLS) values (:N, 'SYSDBA', 'T', :D, :C, :A, :U, 'F', 'T', "
             "'POP3', :H, :PP, 'Implicit', :H2, :SP, 'Require')");
    q.SetParam("N", number);
    q.SetParam("D", isDefault ? "T" : "F");
    q.SetParam("C", QStringLiteral("Konto %1").arg(number));
    q.SetParam("A", address);
    // Empty when the local servers are not running. Tests that would need them are skipped in that
    // case.
    q.SetParam("U", qEnvironmentVariable("KC_MAIL_USER"));
    q.SetParam("H", qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam("PP", popPort);
    q.SetParam("H2", qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam("SP", smtpPort);
    q.ExecQuery();
    // The account is committed while the shared transaction stays open for the code under test.
    m_db->Transaction()->CommitRetaining();
}

void TestComposedMail::UseLocalServers()
{
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    // Removes the account from init, whose number 1 is used again in the next statement.
    // ComposedOf refers to that number.
    IBSQL::Exec(m_db->Transaction(), "delete from T_UR00004", {});
    InsertAccount(1, "kctest@localhost", true, qEnvironmentVariableIntValue("KC_MAIL_POP3S_PORT"),
                  qEnvironmentVariableIntValue("KC_MAIL_SMTP_PORT"));
    SettingMailDeleteAfterLoad = true;
    // The password is captured by value because the source is called later, after this function
    // has returned. No password is written to the account row.
    MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
    // Needs the account and the password source set above. A mail left by an earlier test would
    // break the expectation of exactly one mail in the inbox.
    MailRun::DeleteFromServer(); // the mailbox starts empty
}

// Puts a mail into the inbox as if it had been received: the raw bytes go to a file, then the
// parsed message gets its row in the index. The returned file name finds the row again.
QString TestComposedMail::WriteInboxMail(const QByteArray& bytes)
{
    const QString name = NewMailFileName();
    KcTest::WriteFile(TUN_MailLocal_Form::MailFilePath(name), bytes);
    TMailMessage message;
    message.LoadFromBytes(bytes);
    UN_MailLocal_Form->SaveMailToDatabase(message, TUN_MailLocal_Form::MailFilePath(name), name, MailFolderNo::Inbox,
                                          "F", 0, 0, "F", "F", -1);
    return name;
}

// Locate moves the cursor and the row is read at its new place. For an unknown name the caller
// gets a row with default values.
TMailIndexRow TestComposedMail::Row(const QString& name)
{
    if (!UN_MailLocal_Form->dxMemFile->Locate(QStringLiteral("EMAFIL"), name))
        return {};
    return UN_MailLocal_Form->CurrentMailIndexRow();
}

// Counts by walking the whole index, which leaves the cursor behind the last row.
int TestComposedMail::FolderRows(int folder)
{
    int rows = 0;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (index->First(); !index->Eof(); index->Next())
        rows += index->FieldByName(QStringLiteral("EMAFOL"))->AsInteger() == folder ? 1 : 0;
    return rows;
}

// The received mail is loaded with its attachment, and the new text, addresses and subject are put
// on it before it is stored in the outbox.
void TestComposedMail::forwardPutsTheTextFirstAndKeepsAttachments()
{
    const QString source = WriteInboxMail(MailWithAttachment);
    TMailMessage message;
    message.LoadFromFile(TUN_MailLocal_Form::MailFilePath(source));
    // The comma inside the quotes belongs to the name, so this is two recipients and not three.
    TComposedMail mail = ComposedOf("\"Bäcker, Anna\" <anna@example.org>, bert@example.org", "WG: Grüße aus Köln",
                              "Schöne Grüße\nzweite Zeile");
    mail.CC = "Jürgen Weiß <jw@example.org>";
    mail.Priority = 1;
    mail.ReturnReceipt = true;
    // An empty path asks for a new file, so the received mail keeps its own.
    const QString name = StoreComposedMail(message, mail, QString(), MailFolderNo::Outbox, false);
    QVERIFY(name.endsWith(".eml"));

    const QByteArray bytes = KcTest::ReadFile(TUN_MailLocal_Form::MailFilePath(name));
    const QByteArray head = bytes.left(bytes.indexOf("\r\n\r\n"));
    // The cast matters where char is signed: the first byte of an unencoded "ü" is 195 in UTF-8
    // and would read as -61, which is below 128 and would pass.
    for (char c : head)
        QVERIFY2(uchar(c) < 128, head.constData()); // every header encoded by the library
    TMailMessage back;
    back.LoadFromBytes(bytes);
    // Two parts and not three: the new text takes the place of "Anbei." and is not added to it.
    QCOMPARE(back.PartCount(), 2);
    QCOMPARE(back.PartMimeType(0), QStringLiteral("text/plain"));
    QVERIFY(back.PartContentTypeHeader(0).toLower().contains("charset=utf-8"));
    QCOMPARE(Normalized(back.PartText(0)), QStringLiteral("Schöne Grüße\nzweite Zeile"));
    QCOMPARE(back.PartFileName(1), QStringLiteral("a.pdf"));
    // Compares the decoded bytes, so the base64 line breaks the library chooses do not matter.
    QCOMPARE(back.PartData(1), QByteArray::fromBase64("JVBERi0xLjQKJcOkw7w="));
    QCOMPARE(DecodeMailHeader(back.Subject()), QStringLiteral("WG: Grüße aus Köln"));
    QCOMPARE(GetMailFrom(back), QStringLiteral("Ich Müller <ich@kelmar.de>"));
    QCOMPARE(back.AddressList("To").size(), 2);
    // The name and the address are checked apart, which leaves open whether the library puts
    // quotes around the name.
    const QString first = DecodeMailHeader(back.AddressList("To").first());
    QVERIFY2(first.contains("Bäcker, Anna") && first.endsWith("<anna@example.org>"), qPrintable(first));
    QCOMPARE(DecodeMailHeader(back.AddressListText("Cc")), QStringLiteral("Jürgen Weiß <jw@example.org>"));
    // The reply address is that of the account without the sender's name, unlike From and the
    // receipt recipient.
    QCOMPARE(back.AddressListText("Reply-To"), QStringLiteral("ich@kelmar.de"));
    QCOMPARE(back.Priority(), 1);
    QCOMPARE(DecodeMailHeader(back.ReceiptRecipient()), QStringLiteral("Ich Müller <ich@kelmar.de>"));

    // The index row has to agree with the file, since it was written from the same composed mail.
    const TMailIndexRow row = Row(name);
    QCOMPARE(row.EMAFOL, MailFolderNo::Outbox);
    QCOMPARE(row.EMAUNR, QStringLiteral("F"));
    QCOMPARE(row.EMASUB, QStringLiteral("WG: Grüße aus Köln"));
    // One attachment; the text part is not counted.
    QCOMPARE(row.EMAATT, 1);
    QCOMPARE(row.EMAPRI, 1);
    // The index is on disk already.
    QVERIFY(QString::fromUtf8(KcTest::ReadFile(TUN_MailLocal_Form::IndexFileName())).contains(name));
}

// Stores a mail, opens it from disk and stores the changed version under the same path. The name
// stays, and neither a second file nor a second row may appear.
void TestComposedMail::overwriteKeepsTheFileAndItsRow()
{
    TMailMessage message;
    const QString name = StoreComposedMail(message, ComposedOf("a@example.org", "Erst", "eins"), QString(),
                                           MailFolderNo::Outbox, false);
    const QString path = TUN_MailLocal_Form::MailFilePath(name);
    TMailMessage opened;
    opened.LoadFromFile(path);
    TComposedMail changed = ComposedOf("a@example.org, b@example.org", "Zweit", "zwei");
    changed.Priority = 4;
    // With the path of an existing file and -1 as the folder, the row stays in the outbox where it
    // was.
    const QString again = StoreComposedMail(opened, changed, path, -1, true);
    QCOMPARE(again, name);
    QCOMPARE(FolderRows(MailFolderNo::Outbox), 1);
    // Counts the files themselves, because a leftover copy on disk would not show in the index.
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}).size(), 1);
    const TMailIndexRow row = Row(name);
    QCOMPARE(row.EMAFOL, MailFolderNo::Outbox);
    // Subject, recipients and priority in the row must follow the new content, not just the file.
    QCOMPARE(row.EMASUB, QStringLiteral("Zweit"));
    QCOMPARE(row.EMAREC, QStringLiteral("a@example.org, b@example.org"));
    QCOMPARE(row.EMAPRI, 4);
    TMailMessage back;
    back.LoadFromFile(path);
    QCOMPARE(Normalized(back.PartText(0)), QStringLiteral("zwei"));
}

void TestComposedMail::serialMailAndHistory_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("ordinary mail") << false;
    QTest::newRow("serial mail") << true;
}

// Stores the same mail as an ordinary and as a serial one. The serial mail carries its own header
// and leaves the recipient history alone.
void TestComposedMail::serialMailAndHistory()
{
    QFETCH(bool, serial);
    TMailMessage message;
    TComposedMail mail = ComposedOf("\"Meier, Eva\" <eva@example.org>", "Info", "x");
    mail.BCC = "geheim@example.org";
    mail.SerialMail = serial;
    const QString name = StoreComposedMail(message, mail, QString(), MailFolderNo::Outbox, false);
    TMailMessage back;
    back.LoadFromFile(TUN_MailLocal_Form::MailFilePath(name));
    // A header that is absent reads as empty text, which is what the ordinary mail must give.
    QCOMPARE(back.RawHeader(SerialMailHeaderName()), serial ? QStringLiteral("yes") : QString());
    // A recipient with a name gives two entries, the name with the address and the address alone,
    // while the bare Bcc address gives one. The quotes around "Meier, Eva" are dropped.
    const QStringList expected =
        serial ? QStringList() : QStringList{"geheim@example.org", "Meier, Eva <eva@example.org>", "eva@example.org"};
    QCOMPARE(MailAddressHistory, expected);
}

// The address gets an entry of its own besides the one given here.
void TestComposedMail::recipientWithUmlautStaysOneEntry_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("entry");
    QTest::newRow("umlaut in the name") << "Müller Hans <mueller@example.org>" << "Müller Hans <mueller@example.org>";
    QTest::newRow("quoted name with comma")
        << "\"Müller, Hans\" <mueller@example.org>" << "Müller, Hans <mueller@example.org>";
    // Encoded, this name no longer fits on one header line, so the header has to be folded.
    QTest::newRow("long name") << "Hans-Jürgen Müller-Lüdenscheidt von der Lüneburger Heide <mueller@example.org>"
                               << "Hans-Jürgen Müller-Lüdenscheidt von der Lüneburger Heide <mueller@example.org>";
}

// A name the MIME library encodes is read back from the stored header with
// the folding's tab before the address. The history holds the recipient as
// one entry of one line: after a restart (the list stored joined by tabs)
// completion offers it whole, not its name and its address apart.
void TestComposedMail::recipientWithUmlautStaysOneEntry()
{
    QFETCH(QString, to);
    QFETCH(QString, entry);
    TMailMessage message;
    StoreComposedMail(message, ComposedOf(to, "Angebot", "x"), QString(), MailFolderNo::Outbox, false);
    const QStringList expected{entry, "mueller@example.org"};
    QCOMPARE(MailAddressHistory, expected);
    // Saving, clearing and loading stands for a restart. Without the clear the check below would
    // see the old list and prove nothing.
    SaveSettings();
    MailAddressHistory.clear();
    LoadSettings();
    QCOMPARE(MailAddressHistory, expected);
    // Two letters such as "Mü" must already find the entry with name and address.
    QCOMPARE(FindHistoryEntry(MailAddressHistory, entry.left(2)), entry);
}

// The answer is what the test clicks, text the one message expected, and stored whether the mail
// reaches the outbox.
void TestComposedMail::sendRefusesAndAsks_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    // The answer Yes changes nothing here: a wrong address is refused and not asked about.
    QTest::newRow("name without address") << "Meier" << "x" << int(QMessageBox::Yes)
                                          << "Leere oder fehlerhafte E-Mail Adresse." << false;
    QTest::newRow("empty subject, No") << "a@example.org" << "" << int(QMessageBox::No)
                                       << "Betreff ist leer, trotzdem senden?" << false;
    QTest::newRow("empty subject, Yes") << "a@example.org" << "" << int(QMessageBox::Yes)
                                        << "Betreff ist leer, trotzdem senden?" << true;
}

void TestComposedMail::sendRefusesAndAsks()
{
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    TMailMessage message;
    // An empty name means that nothing was stored.
    const QString name = SendComposedMail(message, ComposedOf(to, subject, "Text"), {});
    QCOMPARE(!name.isEmpty(), stored);
    // Compares the whole list, so a second message box would also fail the test.
    QCOMPARE(boxes.Texts, QStringList{text});
    QCOMPARE(FolderRows(MailFolderNo::Outbox), stored ? 1 : 0);
}

// No leaves the draft where it is. Yes does not erase it but moves it to the folder of deleted
// mails.
void TestComposedMail::sendingAnEditedDraft_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("draftFolder");
    QTest::newRow("keep the draft") << int(QMessageBox::No) << MailFolderNo::Drafts;
    QTest::newRow("delete the draft") << int(QMessageBox::Yes) << MailFolderNo::Deleted;
}

void TestComposedMail::sendingAnEditedDraft()
{
    QFETCH(int, answer);
    QFETCH(int, draftFolder);
    TMailMessage draft;
    // The draft is stored without any question; the answerer below is there for the sending.
    const QString draftName = StoreComposedMail(draft, ComposedOf("a@example.org", "Entwurf", "x"), QString(),
                                                MailFolderNo::Drafts, false);
    const QString path = TUN_MailLocal_Form::MailFilePath(draftName);
    TMailMessage opened;
    opened.LoadFromFile(path);
    KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    // The mode and the path tell SendComposedMail which stored draft this mail came from. Without
    // them it could not ask about that draft.
    const QString sent =
        SendComposedMail(opened, ComposedOf("a@example.org", "Entwurf", "fertig"), {TMailType::mtEditDraft, "Local", path});
    QVERIFY(!sent.isEmpty());
    QCOMPARE(boxes.Texts, QStringList{"Aus \"Entwürfe\" löschen?"});
    // The sent mail gets a row of its own in the outbox, beside that of the draft.
    QCOMPARE(Row(sent).EMAFOL, MailFolderNo::Outbox);
    QCOMPARE(Row(draftName).EMAFOL, draftFolder);
}

// Both kinds of answer set the first flag, forwarding sets the second, and a copy leaves the two
// as they were.
void TestComposedMail::answeredAndForwardedFlags_data()
{
    QTest::addColumn<TMailType>("mode");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("forwarded");
    QTest::newRow("answer") << TMailType::mtAnswer << "T" << "F";
    QTest::newRow("answer all") << TMailType::mtAnswerAll << "T" << "F";
    QTest::newRow("forward") << TMailType::mtRelay << "F" << "T";
    QTest::newRow("copy") << TMailType::mtCopy << "F" << "F";
}

void TestComposedMail::answeredAndForwardedFlags()
{
    QFETCH(TMailType, mode);
    QFETCH(QString, answered);
    QFETCH(QString, forwarded);
    const QString source = WriteInboxMail(MailWithAttachment);
    const QString path = TUN_MailLocal_Form::MailFilePath(source);
    TMailMessage message;
    message.LoadFromFile(path);
    // The path points to the received mail, whose row gets the flag. The send must succeed first,
    // or the flags would say nothing.
    QVERIFY(!SendComposedMail(message, ComposedOf("juergen@example.org", "AW: Bericht", "ok"), {mode, "Local", path})
                 .isEmpty());
    QCOMPARE(Row(source).EMAANT, answered);
    QCOMPARE(Row(source).EMAWEI, forwarded);
}

void TestComposedMail::addressOfASenderWithApostrophe()
{
    IBSQL::Exec(m_db->Transaction(),
                "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, EMA_03) values (1, 31, 'O''Brien', ' O''Brien@Example.org ')",
                {});
    // The same address in tenant 2. It must not be offered, as the current tenant is 1.
    IBSQL::Exec(m_db->Transaction(),
                "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, EMA_01) values (2, 32, 'Fremd', 'o''brien@example.org')",
                {});
    // The quotes have to be taken as part of the address sought. No address looks like this, so
    // the count is 0.
    QCOMPARE(GetADRNUMfromEMAADR("x' or '1'='1").ADRCNT, 0);
    // The editor opens on the address found after the question, or empty
    // with name and address for an unknown sender.
    QList<QVariantList> opened;
    // The hook takes the place of the editor and records what it would open. It refers to a local
    // list and is therefore cleared below before the list goes away.
    OpenAddressFromMail = [&](int number, const QString& name, const QString& address) {
        opened << QVariantList{number, name, address};
    };
    // A single answer, because just the known sender leads to a question.
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    CreateAddressFromMail("Pat O'Brien", "o'brien@example.org");
    CreateAddressFromMail("Neu Mensch", "neu@example.org");
    OpenAddressFromMail = nullptr;
    QCOMPARE(boxes.Texts, QStringList{"E-Mail Adresse schon vorhanden. Adresskarte zeigen?"});
    // Address 31 is opened by number with empty texts. For the unknown sender the number is -1 and
    // the name and address are passed on for a new card.
    QCOMPARE(opened, (QList<QVariantList>{{31, QString(), QString()}, {-1, "Neu Mensch", "neu@example.org"}}));
}

// Sends an HTML mail with an attachment to the test account itself and compares what comes back
// with what was composed.
void TestComposedMail::sentThroughTheLocalServers()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    UseLocalServers();
    // Emptying the mailbox already used the server, so a wrong login or port shows here and not as
    // a missing mail later.
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));

    QTemporaryDir dir;
    const QString file = dir.filePath("Übersicht Köln.bin");
    QByteArray blob;
    // 13 and 256 share no factor, so all 256 byte values occur: 0, 13 and so on up to 247, then
    // 260 wraps to 4. Zero bytes and line ends are among them and must survive the transfer.
    for (int i = 0; i < 50000; ++i)
        blob += char(i * 13 % 256);
    KcTest::WriteFile(file, blob);
    TMailMessage message;
    // The attachment is added before the mail is composed, so the text has to be put in front of
    // it.
    QVERIFY(message.AddAttachmentFile(file) >= 0);
    TComposedMail mail = ComposedOf("Jürgen Weiß <kctest@localhost>", "Grüße aus Köln – ½ Preis", QString());
    mail.Html = true;
    mail.Body = "<p>Schöne <b>Grüße</b> &amp; bis bald</p>";
    KcTest::BoxAnswerer boxes;
    const QString name = SendComposedMail(message, mail, {});
    QVERIFY(!name.isEmpty());

    // One call has to do both, send the mail and fetch it back: the outbox is empty afterwards and
    // the inbox holds one mail.
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(FolderRows(MailFolderNo::Outbox), 0);
    QCOMPARE(FolderRows(MailFolderNo::Inbox), 1);
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    // FolderRows has left the cursor behind the last row, so the mail must be located before its
    // file name is read.
    QVERIFY(index->Locate(QStringLiteral("EMAFOL"), MailFolderNo::Inbox));
    TMailMessage back;
    back.LoadFromFile(TUN_MailLocal_Form::MailFilePath(index->FieldByName("EMAFIL")->AsString()));
    QCOMPARE(DecodeMailHeader(back.Subject()), mail.Subject);
    QCOMPARE(DecodeMailHeader(back.AddressListText("To")), QStringLiteral("Jürgen Weiß <kctest@localhost>"));
    QCOMPARE(back.PartCount(), 2);
    QCOMPARE(back.PartMimeType(0), QStringLiteral("text/html"));
    // The umlauts come back as HTML entities, while the entity already in the text, &amp;, is not
    // encoded a second time.
    QCOMPARE(Normalized(back.PartText(0)), QStringLiteral("<p>Sch&ouml;ne <b>Gr&uuml;&szlig;e</b> &amp; bis bald</p>"));
    QCOMPARE(back.PartFileName(1), QStringLiteral("Übersicht Köln.bin"));
    QCOMPARE(back.PartData(1), blob);
    // The mail keeps the id it was sent with.
    QVERIFY(back.MessageId().endsWith(QStringLiteral("@localhost")));
    // The message object received its id when it was sent, so it can be compared with the mail
    // fetched back.
    QCOMPARE(back.MessageId(), message.MessageId());
}

// The lists are compared in order, so they also fix the sequence in which the headers are written.
void TestComposedMail::noHeaderWithoutAddresses_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QString>("bcc");
    QTest::addColumn<QStringList>("outbox");   // the address headers of the outbox file
    QTest::addColumn<QStringList>("received"); // of the mail fetched back
    QTest::newRow("only To") << "Bert <bert@example.org>" << "" << "" << QStringList{"Reply-To", "To"}
                             << QStringList{"Reply-To", "To"};
    // Blanks alone count as no address, so no Bcc header may appear.
    QTest::newRow("To and Cc, blanks in Bcc") << "bert@example.org" << "carl@example.org" << "  "
                                              << QStringList{"Reply-To", "To", "Cc"}
                                              << QStringList{"Reply-To", "To", "Cc"};
    // The outbox file keeps Bcc, the one place where this mail names its recipient. The mail that
    // arrives must not show it.
    QTest::newRow("only Bcc") << "" << "" << "geheim@example.org" << QStringList{"Reply-To", "Bcc"}
                              << QStringList{"Reply-To"};
}

// A header without addresses is left out of the composed mail, in the
// outbox file and in what the SMTP sink delivers.
void TestComposedMail::noHeaderWithoutAddresses()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QString, bcc);
    QFETCH(QStringList, outbox);
    QFETCH(QStringList, received);
    UseLocalServers();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));

    TComposedMail mail = ComposedOf(to, "Kopien", "Text");
    mail.CC = cc;
    mail.BCC = bcc;
    TMailMessage message;
    const QString name = SendComposedMail(message, mail, {});
    QVERIFY(!name.isEmpty());
    // Read before the transfer, while the mail is still in the outbox.
    QCOMPARE(AddressHeaders(KcTest::ReadFile(TUN_MailLocal_Form::MailFilePath(name))), outbox);

    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    // With the mailbox emptied at the start, the one mail in the inbox is the one just sent.
    QCOMPARE(FolderRows(MailFolderNo::Inbox), 1);
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    QVERIFY(index->Locate(QStringLiteral("EMAFOL"), MailFolderNo::Inbox));
    const QByteArray back = KcTest::ReadFile(TUN_MailLocal_Form::MailFilePath(index->FieldByName("EMAFIL")->AsString()));
    QCOMPARE(AddressHeaders(back), received);
}

// A mail sent without an account is stored in "Ausgang", and the user is
// told that it waits there and where accounts are set up.
void TestComposedMail::withoutAccountTheOutboxIsNamed()
{
    TMailMessage message;
    {
        // The block ends the first answerer, so the texts recorded by the second belong to the
        // mail without an account.
        KcTest::BoxAnswerer boxes;
        QVERIFY(!SendComposedMail(message, ComposedOf("a@example.org", "Mit Konto", "Text"), {}).isEmpty());
        QVERIFY(boxes.Texts.isEmpty());
    }
    // Switches off every account in the table; the accounts stay there but are no longer active.
    IBSQL::Exec(m_db->Transaction(), "update T_UR00004 set ISACTI = 'F'");
    KcTest::BoxAnswerer boxes;
    QVERIFY(!SendComposedMail(message, ComposedOf("a@example.org", "Ohne Konto", "Text"), {}).isEmpty());
    // Both mails are in the outbox: the missing account delays the sending and does not lose the
    // mail.
    QCOMPARE(FolderRows(MailFolderNo::Outbox), 2);
    QCOMPARE(boxes.Texts.size(), 1);
    // Two fragments are checked instead of the full text, one for where the mail is and one for
    // the reason.
    QVERIFY(boxes.Texts.first().startsWith("Die E-Mail liegt im Ausgang"));
    QVERIFY(boxes.Texts.first().contains("Es ist kein E-Mail Konto eingerichtet."));
}

// As with any class with Q_OBJECT in a source file, the moc output is included at the end, behind
// the class definition.
KC_TEST_MAIN(TestComposedMail)
#include "tst_composedmail.moc"
