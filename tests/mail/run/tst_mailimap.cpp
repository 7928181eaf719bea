// The IMAP mailboxes over a real database, a real mail store and the local
// Dovecot of the test command: the folder rows (numbers, parents, the
// hierarchy delimiter the server names, a list that changes on the server),
// making, renaming and deleting mailboxes with umlauts, the message list,
// copy and move in every direction, the sent copy, a connection that drops
// in the middle of an operation, the passwords typed while the window is
// open, and a password that the server refuses (asked again, forgotten where
// the prompt saved it, named on a run's error page).
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "data/connection/Global_IBSettings.h"
#include "mail/MailRegistration.h"
#include "mail/run/EM_MailLog.h"
#include "mail/run/EM_MailPass.h"
#include "mail/run/MailRun.h"
#include "mail/run/MailRunLog.h"
#include "mail/run/UN_MailIMAP.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/support/TappedSocket.h"
#include "mail/transport/ImapClient.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "mail/window/EM_MailList.h"
#include "mail/window/EM_MoveType.h"
#include "platform/ib/MemTable.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSslConfiguration>
#include <QTabWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using TKnownMailboxes = QList<QPair<QString, int>>;

namespace {

constexpr int Account = 3;
const QString Root = QStringLiteral("kcImapRun");

Mail::ImapMailbox Box(const QString& name, const QString& delimiter)
{
    Mail::ImapMailbox b;
    b.Name = name;
    b.Delimiter = delimiter;
    return b;
}

QByteArray Message(const QByteArray& iSubject)
{
    return "From: Anna <anna@example.org>\r\nTo: bert@example.org\r\nSubject: " + iSubject
           + "\r\nDate: Mon, 7 Dec 2026 10:00:00 +0100\r\nMessage-ID: <" + iSubject.toHex()
           + "@kc.test>\r\n\r\nText von " + iSubject + "\r\n";
}

// The network connection that ends itself once the client has sent the
// n-th command containing the text, or (iOnRead) has read the n-th line
// containing it: a connection lost in the middle of a move.
class DroppingSocket : public KcTest::TappedSocket {
public:
    DroppingSocket(QByteArray iCommand, int iCount, bool iOnRead = false)
        : m_command(std::move(iCommand)), m_left(iCount), m_onRead(iOnRead)
    {
    }

protected:
    void Received(const QByteArray& line) override
    {
        if (m_onRead && line.contains(m_command) && --m_left == 0)
            Inner().Close();
    }
    void Sent(const QByteArray& d) override
    {
        if (!m_onRead && d.contains(m_command) && --m_left == 0)
            Inner().Close();
    }

private:
    QByteArray m_command;
    int m_left;
    bool m_onRead;
};

// Files this process writes may not grow beyond iBytes while it lives: a
// disk that fills up in the middle of a message.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t iBytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = iBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previous);
    }
    rlimit old{};
    sighandler_t previous;
};

// One answer to the password prompt: the password, with or without
// "Passwort speichern"; none: "Abbrechen".
struct PromptAnswer {
    std::optional<QString> Password;
    bool Save = false;
};

bool HasSecretStore() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

} // namespace

class TestMailImap : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void folderRows_data();
    void folderRows();
    void mailFrom();
    void folderTreeFromTheServer();
    void listChangedOnTheServer();
    void mailboxesWithUmlauts();
    void messageListAndFlags();
    void messageGoneSaysSo_data();
    void messageGoneSaysSo();
    void localToImap_data();
    void localToImap();
    void imapToLocal_data();
    void imapToLocal();
    void imapToImap_data();
    void imapToImap();
    void sentCopy_data();
    void sentCopy();
    void droppedConnectionLosesAndDoublesNothing_data();
    void droppedConnectionLosesAndDoublesNothing();
    void failedMessagesOfABatchStayOnTheServer_data();
    void failedMessagesOfABatchStayOnTheServer();
    void passwordAskedOncePerWindowSession();
    void runAsksOncePerSession();
    void certificateRefusalEndsTheOperation();
    void sessionPasswordBeforeTheSecretStore();
    void throughTheMailWindow();
    void previewDropsAPurgedMessage();
    void listFirstThenPreview();
    void imapAccountsWithoutAccountSaySo();
    void operationWhileAnotherWaits();
    void refusedPasswordIsAskedAgain_data();
    void refusedPasswordIsAskedAgain();
    void runNamesTheRefusedLogin_data();
    void runNamesTheRefusedLogin();
    void droppedConnectionIsToldOnce_data();
    void droppedConnectionIsToldOnce();

private:
    bool Servers() const { return !qEnvironmentVariableIsEmpty("KC_MAIL_HOST"); }
    // Why a test of the mail servers and the secret store cannot run here;
    // nothing when it can.
    const char* NoServersOrSecretStore() const;
    // iKeepsPassword: the account keeps its password (SAVPAS "T"), else the
    // prompt asks for it.
    void InsertAccount(const QString& tls = QStringLiteral("Explicit"), bool iKeepsPassword = false);
    std::unique_ptr<Mail::ImapClient> Connect();
    void Append(const QString& mailbox, const QList<QByteArray>& subjects, const QStringList& flags = {});
    QStringList Subjects(const QString& mailbox, QList<quint32>* oUids = nullptr);
    QString WriteLocalMail(const QByteArray& subject, int folder);
    QStringList IndexFiles(int folder) const;
    // The folder row of a mailbox: IDENTI, PARENT, FOLCAP, FOLUNR; empty when missing.
    QVariantList FolderRow(const QString& path) const;
    void RemoveTestMailboxes();
    // The program's own password prompt, answered as a user does: one answer
    // per prompt ("Abbrechen" when none is left); m_storedAtPrompt keeps what
    // the secret store held for the account when each prompt came.
    void AnswerPrompts(const QList<PromptAnswer>& answers);

    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KcTest::BoxAnswerer> m_boxes;
    std::unique_ptr<Mail::MailSocket> m_socket;
    int m_prompts = 0;
    int m_answered = 0;
    QList<std::optional<QString>> m_storedAtPrompt;
};

void TestMailImap::initTestCase()
{
    if (Servers()) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(qEnvironmentVariable("KC_MAIL_CA"));
        QSslConfiguration::setDefaultConfiguration(conf);
    }
}

void TestMailImap::init()
{
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
    KcTest::InstallService<KcTest::TestLogin>(m_db->Transaction(), QStringLiteral("SYSDBA"));
    MailFolder = m_dir->filePath(QStringLiteral("Mail"));
    CreateMailFolders(MailFolder);
    m_boxes = std::make_unique<KcTest::BoxAnswerer>();
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->LoadMailDatabase();
    m_boxes->Texts.clear(); // the new store's notice
    UN_MailIMAP_Form = new TUN_MailIMAP_Form();
    m_prompts = 0;
    MailRun::SetPasswordSource([this](const TMailAccount&) {
        ++m_prompts;
        return std::optional<QString>(qEnvironmentVariable("KC_MAIL_PASSWORD"));
    });
}

void TestMailImap::cleanup()
{
    if (Servers() && m_db)
        RemoveTestMailboxes();
    // The secret store outlives the test's database: nothing of it stays.
    if (HasSecretStore())
        RemoveMailAccountPassword("SYSDBA", Account);
    delete UN_MailIMAP_Form;
    delete UN_MailLocal_Form;
    UN_MailLocal_Form = nullptr;
    m_boxes.reset();
    m_db.reset();
    m_dir.reset();
}

const char* TestMailImap::NoServersOrSecretStore() const
{
    if (!Servers())
        return "the local mail servers run only under the test command (scripts/test.sh)";
    if (!HasSecretStore())
        return "no desktop session with a secret store (run through the test command)";
    return nullptr;
}

void TestMailImap::InsertAccount(const QString& tls, bool iKeepsPassword)
{
    IBSQL q(m_db->Transaction());
    q.SetSQL("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, SENTYP, "
             "IMASER, IMAPOR, IMATLS, IMASEN, IMAPAT) values (:N, 'SYSDBA', 'T', 'Büro', 'anna@example.org', :U, :S, "
             "'T', 'IMAP', :H, :P, :T, 'Local', '')");
    q.SetParam("N", Account);
    q.SetParam("S", iKeepsPassword ? "T" : "F");
    q.SetParam("U", qEnvironmentVariable("KC_MAIL_USER"));
    q.SetParam("H", qEnvironmentVariable("KC_MAIL_HOST"));
    q.SetParam("P", tls == "Implicit" ? qEnvironmentVariableIntValue("KC_MAIL_IMAPS_PORT")
                                      : qEnvironmentVariableIntValue("KC_MAIL_IMAP_PORT"));
    q.SetParam("T", tls);
    q.ExecQuery();
    m_db->Transaction()->CommitRetaining();
}

std::unique_ptr<Mail::ImapClient> TestMailImap::Connect()
{
    m_socket = Mail::MakeNetworkSocket();
    auto client = std::make_unique<Mail::ImapClient>(*m_socket);
    Mail::ImapAccount a;
    a.Host = qEnvironmentVariable("KC_MAIL_HOST");
    a.Port = quint16(qEnvironmentVariableIntValue("KC_MAIL_IMAP_PORT"));
    a.Tls = Mail::TlsMode::Require;
    a.User = qEnvironmentVariable("KC_MAIL_USER");
    a.Password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    client->Open(a);
    return client;
}

void TestMailImap::RemoveTestMailboxes()
{
    try {
        auto client = Connect();
        QList<Mail::ImapMailbox> boxes = client->List();
        std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.Name.size() > b.Name.size(); });
        for (const Mail::ImapMailbox& box : boxes)
            if (box.Name.contains(Root))
                client->Delete(box.Name);
        client->Logout();
    } catch (const Mail::MailError&) {
    }
}

void TestMailImap::Append(const QString& mailbox, const QList<QByteArray>& subjects, const QStringList& flags)
{
    auto client = Connect();
    client->Create(mailbox);
    for (const QByteArray& s : subjects) {
        QByteArray bytes = Message(s);
        QBuffer data(&bytes);
        data.open(QIODevice::ReadOnly);
        QVERIFY(client->Append(mailbox, flags, data, bytes.size()));
    }
    client->Logout();
}

void TestMailImap::AnswerPrompts(const QList<PromptAnswer>& answers)
{
    m_answered = 0;
    m_storedAtPrompt.clear();
    MailRun::SetPasswordSource([this, answers](const TMailAccount& account) {
        ++m_prompts;
        m_storedAtPrompt << ReadMailAccountPassword("SYSDBA", Account);
        const PromptAnswer answer = answers.value(m_answered++);
        KcTest::OnNextModal([answer](QWidget* w) {
            auto* form = qobject_cast<TEM_MailPass_Form*>(w);
            QVERIFY(form);
            QCOMPARE(form->EditCAPTIO->text(), QString("Büro"));
            if (!answer.Password) {
                QTest::keyClick(form, Qt::Key_Escape);
                return;
            }
            QTest::keyClicks(form->EditPASWRD, *answer.Password);
            form->CheckSave->setChecked(answer.Save);
            QTest::keyClick(form->EditPASWRD, Qt::Key_Return);
        });
        return MailRun::AskMailPassword(account);
    });
}

QStringList TestMailImap::Subjects(const QString& mailbox, QList<quint32>* oUids)
{
    QStringList subjects;
    auto client = Connect();
    if (client->Select(mailbox) && client->Exists() > 0)
        client->FetchEnvelopes("1:*", [&](const Mail::ImapEnvelope& e) {
            subjects << e.Subject + (e.HasFlag("\\Deleted") ? QStringLiteral(" (gelöscht)") : QString());
            if (oUids)
                *oUids << e.Uid;
        });
    client->Logout();
    return subjects;
}

QString TestMailImap::WriteLocalMail(const QByteArray& subject, int folder)
{
    const QString name = QStringLiteral("%1.eml").arg(QString::fromLatin1(subject));
    QFile f(TUN_MailLocal_Form::MailFilePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(Message(subject));
    f.close();
    TMailIndexRow row;
    row.EMAFIL = name;
    row.EMAFOL = folder;
    row.EMASUB = QString::fromLatin1(subject);
    UN_MailLocal_Form->AppendMailIndexRow(row);
    UN_MailLocal_Form->SaveMailDatabase();
    return name;
}

QStringList TestMailImap::IndexFiles(int folder) const
{
    QStringList files;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (index->First(); !index->Eof(); index->Next())
        if (index->FieldByName("EMAFOL")->AsInteger() == folder)
            files << index->FieldByName("EMAFIL")->AsString();
    return files;
}

QVariantList TestMailImap::FolderRow(const QString& path) const
{
    TMemTable* folders = UN_MailLocal_Form->dxMemFolder;
    for (folders->First(); !folders->Eof(); folders->Next())
        if (folders->FieldByName("FOLPAT")->AsString() == path)
            return {folders->FieldByName("IDENTI")->AsInteger(), folders->FieldByName("PARENT")->AsInteger(),
                    folders->FieldByName("FOLCAP")->AsString(), folders->FieldByName("FOLUNR")->AsInteger()};
    return {};
}

// --- the plain rules -------------------------------------------------------------------

void TestMailImap::folderRows_data()
{
    QTest::addColumn<QList<Mail::ImapMailbox>>("boxes");
    QTest::addColumn<TKnownMailboxes>("known");
    QTest::addColumn<QStringList>("rows"); // "number parent caption level"

    QTest::newRow("INBOX and two levels joined by dots")
        << QList<Mail::ImapMailbox>{Box("INBOX", "."), Box("INBOX.a", "."), Box("INBOX.a.b", ".")}
        << TKnownMailboxes{}
        << QStringList{"30001 30000 INBOX 1", "30002 30001 a 2", "30003 30002 b 3"};
    QTest::newRow("the server's delimiter: slash, dots inside a name")
        << QList<Mail::ImapMailbox>{Box("Anhänge", "/"), Box("Anhänge/Ärger", "/"), Box("Hr. Müller", "/")}
        << TKnownMailboxes{}
        << QStringList{"30001 30000 Anhänge 1", "30002 30001 Ärger 2", "30003 30000 Hr. Müller 1"};
    QTest::newRow("parent not listed: below the account")
        << QList<Mail::ImapMailbox>{Box("INBOX", "."), Box("Alt.Kunden", ".")} << TKnownMailboxes{}
        << QStringList{"30001 30000 INBOX 1", "30002 30000 Kunden 2"};
    QTest::newRow("a list changed on the server: numbers stay with the names")
        << QList<Mail::ImapMailbox>{Box("INBOX", "."), Box("Neu", "."), Box("Ziel", ".")}
        << TKnownMailboxes{{"INBOX", 30001}, {"Alt", 30002}, {"Ziel", 30003}}
        << QStringList{"30001 30000 INBOX 1", "30004 30000 Neu 1", "30003 30000 Ziel 1"};
}

void TestMailImap::folderRows()
{
    QFETCH(QList<Mail::ImapMailbox>, boxes);
    QFETCH(TKnownMailboxes, known);
    QFETCH(QStringList, rows);
    QStringList got;
    for (const TIMAPFolder& f : ImapFolderRows(30000, boxes, known))
        got << QStringLiteral("%1 %2 %3 %4").arg(f.Identi).arg(f.Parent).arg(f.Caption).arg(f.Level);
    QCOMPARE(got, rows);
}

void TestMailImap::mailFrom()
{
    QCOMPARE(ImapMailFrom({"=?UTF-8?Q?J=C3=BCrgen?= <j@x.de>"}, {}, {}), QString("Jürgen <j@x.de>"));
    QCOMPARE(ImapMailFrom({}, {"s@x.de"}, {"r@x.de"}), QString("s@x.de"));
    QCOMPARE(ImapMailFrom({}, {}, {"r@x.de", "q@x.de"}), QString("r@x.de, q@x.de"));
}

// --- against Dovecot ---------------------------------------------------------------------

void TestMailImap::folderTreeFromTheServer()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount();
    Append(Root + ".Anhänge", {});
    Append(Root + ".Anhänge.Ärger", {"eins", "zwei"});
    UN_MailIMAP_Form->LoadDatabase();
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    const int base = Account * 10000;
    QVERIFY(UN_MailLocal_Form->dxMemFolder->Locate("IDENTI", base));
    QCOMPARE(UN_MailLocal_Form->dxMemFolder->FieldByName("FOLCAP")->AsString(), QString("Büro <anna@example.org>"));
    QCOMPARE(FolderRow("INBOX").value(2).toString(), QString("Eingang (INBOX)"));
    const QVariantList root = FolderRow(Root);
    const QVariantList parent = FolderRow(Root + ".Anhänge");
    const QVariantList child = FolderRow(Root + ".Anhänge.Ärger");
    QVERIFY(!root.isEmpty() && !parent.isEmpty() && !child.isEmpty());
    QCOMPARE(root.at(1).toInt(), base);
    QCOMPARE(parent.at(1), root.at(0));
    QCOMPARE(child.at(1), parent.at(0));
    QCOMPARE(child.at(2).toString(), QString("Ärger"));
    QCOMPARE(child.at(3).toInt(), 2); // unseen
    // Kept with the index: a restart shows the rows without a connection
    // (their unread counts come with the next run).
    delete UN_MailLocal_Form;
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->LoadMailDatabase();
    QCOMPARE(FolderRow(Root + ".Anhänge.Ärger").mid(0, 3), child.mid(0, 3));
    UN_MailIMAP_Form->UpdateUnread();
    QCOMPARE(FolderRow(Root + ".Anhänge.Ärger"), child);
}

void TestMailImap::listChangedOnTheServer()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount();
    Append(Root + ".B", {});
    Append(Root + ".D", {});
    UN_MailIMAP_Form->LoadDatabase(Account);
    const QVariantList target = FolderRow(Root + ".D");
    QVERIFY(!target.isEmpty());
    // Meanwhile another program changes the list: a mailbox before the
    // target goes, another one comes.
    {
        auto client = Connect();
        QVERIFY(client->Delete(Root + ".B"));
        QVERIFY(client->Create(Root + ".A"));
        client->Logout();
    }
    // The mail goes to the mailbox of the row by its name.
    const QString file = WriteLocalMail("verschoben", MailFolderNo::Inbox);
    QCOMPARE(UN_MailIMAP_Form->Move_Local_IMAP(0, Account, {{file, MailFolderNo::Inbox}}, Root + ".D"), 1);
    QCOMPARE(Subjects(Root + ".D"), QStringList{"verschoben"});
    QVERIFY(Subjects(Root + ".A").isEmpty());
    // Rebuilt: the target keeps its number, the new mailbox gets a new one.
    UN_MailIMAP_Form->LoadDatabase(Account);
    QCOMPARE(FolderRow(Root + ".D").value(0), target.at(0));
    QVERIFY(FolderRow(Root + ".B").isEmpty());
    QVERIFY(FolderRow(Root + ".A").value(0).toInt() > target.at(0).toInt());
}

void TestMailImap::mailboxesWithUmlauts()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount();
    Append(Root, {});
    QVERIFY(UN_MailIMAP_Form->CreateMailBox(Account, Root, "Entwürfe"));
    QVERIFY(UN_MailIMAP_Form->CreateMailBox(Account, Root + ".Entwürfe", "Anhänge"));
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    const QVariantList drafts = FolderRow(Root + ".Entwürfe");
    QCOMPARE(drafts.value(2).toString(), QString("Entwürfe"));
    QCOMPARE(FolderRow(Root + ".Entwürfe.Anhänge").value(1), drafts.value(0));
    QVERIFY(UN_MailIMAP_Form->EditMailBox(Account, Root + ".Entwürfe.Anhänge", Root + ".Entwürfe.Ärger"));
    QVERIFY(FolderRow(Root + ".Entwürfe.Anhänge").isEmpty());
    QCOMPARE(FolderRow(Root + ".Entwürfe.Ärger").value(2).toString(), QString("Ärger"));
    QVERIFY(UN_MailIMAP_Form->DeleteMailBox(Account, Root + ".Entwürfe.Ärger"));
    QVERIFY(FolderRow(Root + ".Entwürfe.Ärger").isEmpty());
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    // Refused by the server: told, the rows stay.
    QVERIFY(!UN_MailIMAP_Form->DeleteMailBox(Account, Root + ".gibtesnicht"));
    QCOMPARE(m_boxes->Texts, QStringList{"Fehler beim Löschen des IMAP Ordners."});
    QVERIFY(!FolderRow(Root + ".Entwürfe").isEmpty());
}

void TestMailImap::messageListAndFlags()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount();
    const QString box = Root + ".Liste";
    Append(box, {"=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=", "zwei"}, {"\\Seen"});
    TMemTable list;
    for (const char* f : {"EMANUM", "EMAFOL", "EMASIZ", "EMAPRI"})
        list.AddField(f, TFieldType::ftInteger);
    for (const char* f : {"EMAFIL", "EMASUB", "EMAFRO", "EMAREC", "EMAPAT", "EMAUNR", "EMADEL"})
        list.AddField(f, TFieldType::ftString, 300);
    list.AddField("EMADAT", TFieldType::ftDateTime);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    QCOMPARE(list.RecordCount(), 2);
    list.First();
    QCOMPARE(list.FieldByName("EMASUB")->AsString(), QString("Grüße"));
    QCOMPARE(list.FieldByName("EMAFRO")->AsString(), QString("Anna <anna@example.org>"));
    QCOMPARE(list.FieldByName("EMAREC")->AsString(), QString("bert@example.org"));
    QCOMPARE(list.FieldByName("EMAPAT")->AsString(), box);
    QCOMPARE(list.FieldByName("EMAFOL")->AsInteger(), -1);
    QCOMPARE(list.FieldByName("EMAUNR")->AsString(), QString("F"));
    QCOMPARE(list.FieldByName("EMADEL")->AsString(), QString("F"));
    QCOMPARE(list.FieldByName("EMADAT")->AsDateTime(), QDateTime::fromString("2026-12-07T09:00:00Z", Qt::ISODate).toLocalTime());
    const QString first = list.FieldByName("EMAFIL")->AsString();
    list.Next();
    const QString second = list.FieldByName("EMAFIL")->AsString();

    UN_MailIMAP_Form->UnreadMails(Account, box, {{first, -1}});
    UN_MailIMAP_Form->DeleteMails(Account, box, {{first, -1}, {second, -1}});
    UN_MailIMAP_Form->UndeleteMails(Account, box, {{second, -1}});
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    list.First();
    QCOMPARE(list.FieldByName("EMAUNR")->AsString(), QString("T"));
    QCOMPARE(list.FieldByName("EMADEL")->AsString(), QString("T"));
    list.Next();
    QCOMPARE(list.FieldByName("EMADEL")->AsString(), QString("F"));

    // Loading sets \Seen; saving writes the bytes as the server holds them.
    TMailMessage message;
    QVERIFY(UN_MailIMAP_Form->LoadMail(Account, box, first, message));
    const QString saved = m_dir->filePath("saved.eml");
    QVERIFY(UN_MailIMAP_Form->SaveMailToFile(Account, box, second, saved));
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Message("zwei"));
    UN_MailIMAP_Form->ExpungeMailBox(Account, box);
    QCOMPARE(Subjects(box), QStringList{"zwei"});
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

void TestMailImap::messageGoneSaysSo_data()
{
    QTest::addColumn<bool>("load");
    QTest::newRow("loaded") << true;
    QTest::newRow("saved to a file") << false;
}

// A message another program deleted after the list was read: loading or
// saving it says that it is no longer in the folder, as moving it does.
void TestMailImap::messageGoneSaysSo()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(bool, load);
    InsertAccount();
    const QString box = Root + ".Weg";
    Append(box, {"weg"});
    QList<quint32> uids;
    QCOMPARE(Subjects(box, &uids), QStringList{"weg"});
    {
        auto other = Connect();
        QVERIFY(other->Select(box));
        QVERIFY(other->AddFlags(QByteArray::number(uids.first()), {"\\Deleted"}));
        QVERIFY(other->Expunge());
        other->Logout();
    }
    const QString uid = QString::number(uids.first());
    const QString saved = m_dir->filePath("saved.eml");
    TMailMessage message;
    QVERIFY(!(load ? UN_MailIMAP_Form->LoadMail(Account, box, uid, message)
                   : UN_MailIMAP_Form->SaveMailToFile(Account, box, uid, saved)));
    QCOMPARE(m_boxes->Texts,
             QStringList{QString("Fehler beim %1 der E-Mail.\r\n\r\nKonto: Büro\r\nText: Die E-Mail Nr. \"%2\" ist nicht "
                                 "mehr im Ordner.")
                             .arg(load ? "Laden" : "Speichern", uid)});
    QVERIFY(!QFile::exists(saved));
}

void TestMailImap::localToImap_data()
{
    QTest::addColumn<int>("moveType");
    QTest::newRow("Kopieren: both local mails stay") << 1;
    QTest::newRow("Verschieben: the local mails go") << 0;
}

void TestMailImap::localToImap()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(int, moveType);
    InsertAccount();
    const QString box = Root + ".Ziel";
    Append(box, {});
    const QString a = WriteLocalMail("eins", MailFolderNo::Inbox);
    const QString b = WriteLocalMail("zwei", MailFolderNo::Inbox);
    QCOMPARE(UN_MailIMAP_Form->Move_Local_IMAP(moveType, Account, {{a, 2}, {b, 2}}, box), 2);
    QCOMPARE(Subjects(box), (QStringList{"eins", "zwei"}));
    const QStringList left = moveType == 1 ? QStringList{a, b} : QStringList{};
    QCOMPARE(IndexFiles(MailFolderNo::Inbox), left);
    QCOMPARE(QFileInfo::exists(TUN_MailLocal_Form::MailFilePath(a)), moveType == 1);
    // The index file says the same.
    const TMailIndexContent content = ReadMailIndexFile(TUN_MailLocal_Form::IndexFileName());
    QCOMPARE(int(content.Mails.size()), int(left.size()));
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

void TestMailImap::imapToLocal_data()
{
    QTest::addColumn<int>("moveType");
    QTest::newRow("Kopieren") << 1;
    QTest::newRow("Verschieben") << 0;
}

void TestMailImap::imapToLocal()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(int, moveType);
    InsertAccount();
    const QString box = Root + ".Quelle";
    Append(box, {"eins", "zwei", "drei"});
    QList<quint32> uids;
    Subjects(box, &uids);
    const int folder = UN_MailLocal_Form->GetNextUserIDENTI();
    UN_MailLocal_Form->InsertFolder(0, folder, 1, "Kunden", 7);
    QCOMPARE(UN_MailIMAP_Form->Move_IMAP_Local(moveType, folder,
                                               {{QString::number(uids.at(0)), -1}, {QString::number(uids.at(2)), -1}},
                                               box, Account),
             2);
    const QStringList files = IndexFiles(folder);
    QCOMPARE(files.size(), 2);
    QStringList subjects;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (const QString& f : files) {
        QVERIFY(index->Locate("EMAFIL", f));
        subjects << index->FieldByName("EMASUB")->AsString();
        QCOMPARE(index->FieldByName("EMAUNR")->AsString(), QString("F")); // stored as read
        QFile file(TUN_MailLocal_Form::MailFilePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Message(subjects.last().toLatin1()));
    }
    subjects.sort();
    QCOMPARE(subjects, (QStringList{"drei", "eins"}));
    // Moved: flagged and expunged on the server, only these.
    QCOMPARE(Subjects(box), moveType == 1 ? (QStringList{"eins", "zwei", "drei"}) : QStringList{"zwei"});
    // The index survives a restart.
    delete UN_MailLocal_Form;
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->LoadMailDatabase();
    QCOMPARE(IndexFiles(folder).size(), 2);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

void TestMailImap::imapToImap_data()
{
    QTest::addColumn<int>("moveType");
    QTest::newRow("Kopieren") << 1;
    QTest::newRow("Verschieben") << 0;
}

void TestMailImap::imapToImap()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(int, moveType);
    InsertAccount();
    const QString source = Root + ".Quelle";
    const QString target = Root + ".Ziel";
    Append(source, {"eins", "zwei"});
    Append(target, {});
    QList<quint32> uids;
    Subjects(source, &uids);
    QVERIFY(UN_MailIMAP_Form->Move_IMAP_IMAP(moveType, Account, target, source, {{QString::number(uids.at(1)), -1}}));
    QCOMPARE(Subjects(target), QStringList{"zwei"});
    QCOMPARE(Subjects(source), moveType == 1 ? (QStringList{"eins", "zwei"}) : QStringList{"eins"});
}

void TestMailImap::sentCopy_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("Copy: the local mail stays") << "Copy";
    QTest::newRow("Move: the local mail goes") << "Move";
}

void TestMailImap::sentCopy()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(QString, mode);
    InsertAccount();
    const QString sent = Root + ".Gesendet";
    Append(sent, {});
    const QString file = WriteLocalMail("gesendet", MailFolderNo::Sent);
    QVERIFY(UN_MailIMAP_Form->LoadMailInfo(Account, true));
    QVERIFY(UN_MailIMAP_Form->Move_Sent_IMAP(Account, file, mode, sent));
    QCOMPARE(Subjects(sent), QStringList{"gesendet"});
    QCOMPARE(IndexFiles(MailFolderNo::Sent).size(), mode == "Copy" ? 1 : 0);
    QCOMPARE(QFileInfo::exists(TUN_MailLocal_Form::MailFilePath(file)), mode == "Copy");
    // A mailbox that does not exist: told, the local mail stays.
    const QString other = WriteLocalMail("zweite", MailFolderNo::Sent);
    QVERIFY(!UN_MailIMAP_Form->Move_Sent_IMAP(Account, other, "Move", Root + ".fehlt"));
    QCOMPARE(m_boxes->Texts, QStringList{QString("Fehler beim Speichern der E-Mail in Ordner \"%1.fehlt\".").arg(Root)});
    QVERIFY(QFileInfo::exists(TUN_MailLocal_Form::MailFilePath(other)));
}

void TestMailImap::droppedConnectionLosesAndDoublesNothing_data()
{
    QTest::addColumn<bool>("toLocal");
    QTest::newRow("IMAP to local, dropped at the third message") << true;
    QTest::newRow("local to IMAP, dropped at the third message") << false;
}

void TestMailImap::droppedConnectionLosesAndDoublesNothing()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(bool, toLocal);
    InsertAccount();
    const QString box = Root + ".Abbruch";
    const QList<QByteArray> names{"m1", "m2", "m3", "m4", "m5"};
    TMailListArray mails;
    const int folder = UN_MailLocal_Form->GetNextUserIDENTI();
    UN_MailLocal_Form->InsertFolder(0, folder, 1, "Kunden", 7);
    if (toLocal) {
        Append(box, names);
        QList<quint32> uids;
        Subjects(box, &uids);
        for (quint32 uid : uids)
            mails.push_back({QString::number(uid), -1});
    } else {
        Append(box, {});
        for (const QByteArray& n : names)
            mails.push_back({WriteLocalMail(n, folder), folder});
    }
    // To local all messages come in one fetch: the connection ends while
    // the third one arrives.
    const QByteArray command = toLocal ? "BODY[]" : "APPEND";
    MailRun::SetSocketFactory([command, toLocal] { return std::make_unique<DroppingSocket>(command, 3, toLocal); });
    const auto move = [&] {
        return toLocal ? UN_MailIMAP_Form->Move_IMAP_Local(0, folder, mails, box, Account)
                       : UN_MailIMAP_Form->Move_Local_IMAP(0, Account, mails, box);
    };
    QCOMPARE(move(), 2);
    QCOMPARE(m_boxes->Texts.size(), 1); // the lost connection is told once
    QStringList local = IndexFiles(folder), remote = Subjects(box);
    QCOMPARE(int(local.size() + remote.size()), toLocal ? 7 : 5); // to local: nothing flagged yet
    QVERIFY(!QDir(TUN_MailLocal_Form::IncomingFolder()).entryList({"*.part"}).size());

    // Again, with a connection that holds: every mail once, on one side.
    MailRun::SetSocketFactory({});
    move();
    local = IndexFiles(folder);
    remote = Subjects(box);
    if (toLocal) {
        QCOMPARE(local.size(), 5);
        QVERIFY2(remote.isEmpty(), qPrintable(remote.join(", ")));
    } else {
        QVERIFY(local.isEmpty());
        remote.sort();
        QCOMPARE(remote, (QStringList{"m1", "m2", "m3", "m4", "m5"}));
    }
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}, QDir::Files).size(), toLocal ? 5 : 0);
}

void TestMailImap::failedMessagesOfABatchStayOnTheServer_data()
{
    QTest::addColumn<bool>("journalFails");
    QTest::addColumn<QStringList>("left"); // on the server after the first move
    QTest::addColumn<QString>("told");     // part of the message
    QTest::newRow("the third message does not fit on the disk")
        << false << QStringList{"m3"} << "Die Nachricht konnte nicht gespeichert werden";
    QTest::newRow("the index journal cannot be written")
        << true << QStringList{"m1", "m2", "m3", "m4", "m5"} << "Files_Journal.txt";
}

void TestMailImap::failedMessagesOfABatchStayOnTheServer()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(bool, journalFails);
    QFETCH(QStringList, left);
    QFETCH(QString, told);
    InsertAccount();
    const QString box = Root + ".Teilweise";
    Append(box, {"m1", "m2"});
    {
        // The third message is larger than the files the store may write.
        auto client = Connect();
        QByteArray bytes = Message("m3") + QByteArray(300 * 1024, 'x') + "\r\n";
        QBuffer data(&bytes);
        data.open(QIODevice::ReadOnly);
        QVERIFY(client->Append(box, {}, data, bytes.size()));
        client->Logout();
    }
    Append(box, {"m4", "m5"});
    const int folder = UN_MailLocal_Form->GetNextUserIDENTI();
    UN_MailLocal_Form->InsertFolder(0, folder, 1, "Kunden", 7);
    const auto move = [&] {
        QList<quint32> uids;
        Subjects(box, &uids);
        TMailListArray mails;
        for (quint32 uid : uids)
            mails.push_back({QString::number(uid), -1});
        return UN_MailIMAP_Form->Move_IMAP_Local(0, folder, mails, box, Account);
    };
    const auto localSubjects = [&] {
        QStringList subjects;
        for (const QString& f : IndexFiles(folder)) {
            TMailMessage m;
            m.LoadFromFile(TUN_MailLocal_Form::MailFilePath(f));
            subjects << m.Subject();
        }
        subjects.sort();
        return subjects;
    };
    {
        std::optional<FileSizeLimit> limit;
        if (journalFails)
            QVERIFY(QDir().mkpath(TUN_MailLocal_Form::IndexJournalFileName()));
        else
            limit.emplace(200 * 1024);
        QCOMPARE(move(), 5 - int(left.size()));
        if (journalFails)
            QVERIFY(QDir().rmdir(TUN_MailLocal_Form::IndexJournalFileName()));
    }
    QCOMPARE(m_boxes->Texts.size(), 1);
    QVERIFY2(m_boxes->Texts.first().contains(told), qPrintable(m_boxes->Texts.first()));
    // What was stored is flagged and expunged, the rest stays.
    QCOMPARE(Subjects(box), left);
    QStringList expected{"m1", "m2", "m3", "m4", "m5"};
    for (const QString& s : left)
        expected.removeOne(s);
    QCOMPARE(localSubjects(), expected);
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}, QDir::Files).size(), expected.size());
    QVERIFY(QDir(TUN_MailLocal_Form::IncomingFolder()).entryList({"*.part"}).isEmpty());

    // The next move takes the rest, each message once; so does a restart.
    m_boxes->Texts.clear();
    QCOMPARE(move(), int(left.size()));
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    QVERIFY(Subjects(box).isEmpty());
    QCOMPARE(localSubjects(), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
    delete UN_MailLocal_Form;
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->LoadMailDatabase();
    QCOMPARE(localSubjects(), (QStringList{"m1", "m2", "m3", "m4", "m5"}));
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}, QDir::Files).size(), 5);
}

void TestMailImap::passwordAskedOncePerWindowSession()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount("Implicit");
    Append(Root + ".P", {"eins"});
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".P", &list);
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".P", &list);
    QCOMPARE(m_prompts, 1);
    QCOMPARE(list.RecordCount(), 1);
    MailPasswords.clear(); // the mail window closed and opened again
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".P", &list);
    QCOMPARE(m_prompts, 2);
    // "Passwort speichern" where no password could be stored: asked, not tried empty.
    MailPasswords.clear();
    {
        IBSQL q(m_db->Transaction());
        q.SetSQL("update T_UR00004 set SAVPAS = 'T', PASWRD = null where EMANUM = :N");
        q.SetParam("N", Account);
        q.ExecQuery();
        m_db->Transaction()->CommitRetaining();
    }
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".P", &list);
    QCOMPARE(m_prompts, 3);
    QCOMPARE(list.RecordCount(), 1);
    QVERIFY(m_boxes->Texts.isEmpty());
    // A wrong password: told, asked again until cancelled.
    MailPasswords.clear();
    int wrong = 0;
    MailRun::SetPasswordSource([&wrong](const TMailAccount&) {
        return ++wrong <= 2 ? std::optional<QString>("falsch") : std::nullopt;
    });
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".P", &list);
    QCOMPARE(wrong, 3);
    QCOMPARE(m_boxes->Texts.size(), 2);
    QVERIFY(m_boxes->Texts.at(0).startsWith("Fehler bei der IMAP Anmeldung\r\n\r\nKonto: Büro\r\nText: "));
    QVERIFY(MailPasswords.isEmpty());
}

// The send and receive run and its unread counts share one answer per session:
// a typed password is not asked again by the next run, nor a cancelled one.
void TestMailImap::runAsksOncePerSession()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount();
    Append(Root + ".R", {"eins"});
    UN_MailIMAP_Form->LoadDatabase();
    for (const bool cancel : {false, true}) {
        MailPasswords.clear(); // the mail window is closed
        MailRun::ForgetSessionPasswords();
        int asked = 0;
        MailRun::SetPasswordSource([&asked, cancel](const TMailAccount&) {
            ++asked;
            return cancel ? std::nullopt : std::optional<QString>(qEnvironmentVariable("KC_MAIL_PASSWORD"));
        });
        MailRun::ReceiveAndSendMails();
        MailRun::ReceiveAndSendMails();
        QCOMPARE(asked, 1);
    }
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

// A certificate the account cannot accept (it names another host) is told
// once: the operation ends, the password is not asked for again.
void TestMailImap::certificateRefusalEndsTheOperation()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount("Implicit");
    IBSQL::Exec(m_db->Transaction(), "update T_UR00004 set IMASER = '127.0.0.1' where EMANUM = :N", {{"N", Account}});
    m_db->Transaction()->CommitRetaining();
    int asked = 0;
    MailRun::SetPasswordSource([&asked](const TMailAccount&) {
        return ++asked <= 3 ? std::optional<QString>(qEnvironmentVariable("KC_MAIL_PASSWORD")) : std::nullopt;
    });
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, "INBOX", &list);
    QCOMPARE(asked, 1);
    QCOMPARE(m_boxes->Texts.size(), 1);
    QVERIFY2(m_boxes->Texts.at(0).startsWith("Fehler bei der IMAP Anmeldung\r\n\r\nKonto: Büro\r\nText: "),
             qPrintable(m_boxes->Texts.at(0)));
    QVERIFY(MailPasswords.isEmpty());
}

// The saved password is read from the secret store once per window session:
// the operations after the first log in with the password of the session.
void TestMailImap::sessionPasswordBeforeTheSecretStore()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount("Implicit");
    IBSQL::Exec(m_db->Transaction(), "update T_UR00004 set SAVPAS = 'T' where EMANUM = :N", {{"N", Account}});
    m_db->Transaction()->CommitRetaining();
    if (!StoreMailAccountPassword("SYSDBA", Account, qEnvironmentVariable("KC_MAIL_PASSWORD")))
        QSKIP("no secret store reachable");
    Append(Root + ".S", {"eins"});
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".S", &list);
    QCOMPARE(list.RecordCount(), 1);
    // Changed in the store meanwhile: this window session still uses the
    // password it read.
    QVERIFY(StoreMailAccountPassword("SYSDBA", Account, "falsch"));
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".S", &list);
    QCOMPARE(list.RecordCount(), 1);
    QCOMPARE(m_prompts, 0);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    // A new window session reads the store again.
    MailPasswords.clear();
    UN_MailIMAP_Form->LoadMailList(Account, Root + ".S", &list);
    QCOMPARE(m_boxes->Texts.size(), 1);
    RemoveMailAccountPassword("SYSDBA", Account);
}

void TestMailImap::throughTheMailWindow()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    RegisterMailSubsystem(); // the program's own move question
    InsertAccount();
    const QString box = Root + ".Fenster";
    Append(box, {});
    const QString file = WriteLocalMail("hin und her", MailFolderNo::Inbox);
    KcTest::SelfClosing<TEM_MailList_Form> window;
    window->resize(1000, 700);
    window->show();
    // "IMAP Konten laden": the account's mailboxes join the tree.
    window->LoadImapAccounts();
    const int mailbox = FolderRow(box).value(0).toInt();
    QVERIFY(mailbox > Account * 10000);
    const auto answerMove = [] {
        KcTest::OnNextModal([](QWidget* w) {
            auto* d = qobject_cast<TEM_MoveType_Form*>(w);
            QVERIFY(d);
            d->RadioMove->setChecked(true);
            QTest::keyClick(d, Qt::Key_F8);
        });
    };

    // From the inbox into the mailbox.
    QVERIFY(window->LocateFolder(MailFolderNo::Inbox));
    window->LoadMailFolder(true, true);
    QVERIFY(window->dxMemMail->Locate("EMAFIL", file));
    answerMove();
    window->DropMailsOnFolder(mailbox);
    QCOMPARE(Subjects(box), QStringList{"hin und her"});
    QVERIFY(IndexFiles(MailFolderNo::Inbox).isEmpty());

    // The mailbox in the grid, and back into the inbox.
    QVERIFY(window->LocateFolder(mailbox));
    window->LoadMailFolder(true, true);
    QCOMPARE(window->dxMemMail->RecordCount(), 1);
    QCOMPARE(window->dxMemMail->FieldByName("EMASUB")->AsString(), QString("hin und her"));
    QCOMPARE(window->dxMemMail->FieldByName("EMAPAT")->AsString(), box);
    answerMove();
    window->DropMailsOnFolder(MailFolderNo::Inbox);
    QVERIFY(Subjects(box).isEmpty());
    QCOMPARE(IndexFiles(MailFolderNo::Inbox).size(), 1);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

// A message purged on the server leaves the preview with the list.
void TestMailImap::previewDropsAPurgedMessage()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    RegisterMailSubsystem();
    InsertAccount();
    const QString box = Root + ".Vorschau";
    Append(box, {"weg damit", "bleibt"});
    KcTest::SelfClosing<TEM_MailList_Form> window;
    window->resize(1000, 700);
    window->show();
    window->LoadImapAccounts();
    QVERIFY(window->LocateFolder(FolderRow(box).value(0).toInt()));
    window->LoadMailFolder(true, true);
    QCOMPARE(window->dxMemMail->RecordCount(), 2);
    QVERIFY(window->dxMemMail->Locate("EMASUB", "weg damit"));
    window->ShowMail();
    QCOMPARE(window->MessageSubject->text(), QString("weg damit"));
    window->DeleteSelectedMails(false);
    QCOMPARE(window->MessageSubject->text(), QString("weg damit")); // flagged, still listed
    window->ExpungeImapFolder();
    QCOMPARE(window->dxMemMail->RecordCount(), 1);
    QVERIFY2(window->MessageSubject->text().isEmpty(), qPrintable(window->MessageSubject->text()));
    QVERIFY2(m_boxes->Texts == QStringList({"Wirklich löschen?", "Wirklich aufräumen?"})
                 || m_boxes->Texts == QStringList({"Wirklich aufräumen?"}),
             qPrintable(m_boxes->Texts.join("\n")));
}

// A click on a mailbox shows its list before the server is asked for the
// first mail of the preview; the listing's connection serves that preview
// (no second login), a mail clicked before it came stays in the preview,
// and a new window session logs in anew.
void TestMailImap::listFirstThenPreview()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    RegisterMailSubsystem();
    InsertAccount();
    const QString box = Root + ".Liste";
    Append(box, {"erste", "zweite"});
    int connections = 0;
    MailRun::SetSocketFactory([&connections] {
        ++connections;
        return Mail::MakeNetworkSocket();
    });
    KcTest::SelfClosing<TEM_MailList_Form> window;
    window->resize(1000, 700);
    window->show();
    window->LoadImapAccounts();
    const int mailbox = FolderRow(box).value(0).toInt();
    QVERIFY(window->LocateFolder(MailFolderNo::Inbox));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PreviewPending(), 60000);

    // The click: the list, the preview still empty.
    connections = 0;
    QVERIFY(window->LocateFolder(mailbox));
    QCOMPARE(window->dxMemMail->RecordCount(), 2);
    QVERIFY(window->PreviewPending());
    QVERIFY(window->MessageSubject->text().isEmpty());
    QCOMPARE(connections, 1);
    const QString first = window->MailValue("EMASUB").toString();
    QTRY_COMPARE_WITH_TIMEOUT(window->MessageSubject->text(), first, 60000);
    QCOMPARE(connections, 1);
    QCOMPARE(window->MailValue("EMAUNR").toString(), QString("F"));
    QCOMPARE(m_prompts, 1);

    // Another mail clicked before the first one's preview came.
    QVERIFY(window->LocateFolder(MailFolderNo::Inbox));
    QVERIFY(window->LocateFolder(mailbox));
    QVERIFY(window->PreviewPending());
    const QString other = first == "erste" ? "zweite" : "erste";
    QVERIFY(window->dxMemMail->Locate("EMASUB", other));
    QCOMPARE(window->MessageSubject->text(), other);
    QVERIFY(!window->PreviewPending());
    QTest::qWait(100);
    QCOMPARE(window->MessageSubject->text(), other);

    // The window closed and opened again: the password is asked anew, also
    // for a message of the mailbox listed last.
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    MailPasswords.clear();
    TMailMessage message;
    QVERIFY(UN_MailIMAP_Form->LoadMail(Account, box, list.FieldByName("EMAFIL")->AsString(), message));
    QCOMPARE(m_prompts, 2);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

// "IMAP Konten laden" without an active IMAP account says so and where one
// is set up (a POP3 account does not count).
void TestMailImap::imapAccountsWithoutAccountSaySo()
{
    IBSQL::Exec(m_db->Transaction(),
                "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, SENTYP) values "
                "(1, 'SYSDBA', 'T', 'Post', 'anna@example.org', 'POP3')");
    IBSQL::Exec(m_db->Transaction(),
                "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, SENTYP) values "
                "(2, 'SYSDBA', 'F', 'Alt', 'alt@example.org', 'IMAP')");
    m_db->Transaction()->CommitRetaining();
    KcTest::SelfClosing<TEM_MailList_Form> window;
    window->show();
    window->LoadImapAccounts();
    QCOMPARE(m_boxes->Texts, QStringList({"Es ist kein aktives IMAP Konto eingerichtet.\r\nE-Mail Konten werden im "
                                          "Arbeitsblatt \"System/Benutzer\" mit der Funktion \"Ändern\" auf der Seite "
                                          "\"E-Mail Konten\" eingerichtet."}));
    QCOMPARE(m_prompts, 0);
}

namespace {
// The network connection; while the client waits for the first message of a
// FETCH reply, iWhileWaiting runs once (what the user or the mail timer
// starts while the program waits for the server).
class WaitingSocket : public KcTest::TappedSocket {
public:
    explicit WaitingSocket(std::function<void()>& ioWhileWaiting) : m_whileWaiting(ioWhileWaiting) {}

protected:
    void Received(const QByteArray& line) override
    {
        if (line.startsWith("* ") && line.contains(" FETCH ") && m_whileWaiting)
            std::exchange(m_whileWaiting, {})();
    }

private:
    std::function<void()>& m_whileWaiting;
};
} // namespace

// The send and receive run refreshes the IMAP unread counts while the mail
// window lists a mailbox and waits for the server (or the other way round):
// the operation that starts in the meantime has a connection of its own and
// leaves the waiting one's alone, which lists every message ("Anzahl: 0"
// and worse before, the waiting connection taken away).
void TestMailImap::operationWhileAnotherWaits()
{
    if (!Servers())
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    InsertAccount("Implicit");
    const QString box = Root + ".Warten";
    Append(box, {"eins", "zwei", "drei"});
    UN_MailIMAP_Form->LoadDatabase();
    QString accountAfter;
    std::function<void()> whileWaiting = [&accountAfter] {
        // The run's current account stays the run's.
        CurrentMailAccount.CAPTIO = QStringLiteral("Konto des Laufs");
        UN_MailIMAP_Form->UpdateUnread();
        accountAfter = CurrentMailAccount.CAPTIO;
    };
    MailRun::SetSocketFactory([&] { return std::make_unique<WaitingSocket>(whileWaiting); });
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.AddField("EMASUB", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    QVERIFY(!whileWaiting); // it ran while the listing waited
    QCOMPARE(list.RecordCount(), 3);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    // The unread counts came, and the account of whatever waits is its own again.
    QCOMPARE(FolderRow(box).value(3).toInt(), 3);
    QCOMPARE(accountAfter, QString("Konto des Laufs"));
}

void TestMailImap::refusedPasswordIsAskedAgain_data()
{
    QTest::addColumn<bool>("savedBefore");    // "falsch" in the secret store
    QTest::addColumn<bool>("accountKeepsIt"); // saved with the account, else at a prompt
    QTest::addColumn<bool>("usedBefore");     // and used in this window session
    QTest::newRow("typed with \"Passwort speichern\", then \"Abbrechen\"") << false << false << false;
    QTest::newRow("saved at the prompt of an earlier session") << true << false << false;
    QTest::newRow("kept with the account and used in this window session") << true << true << true;
}

// A password that the server refuses is told once and not kept where
// "Passwort speichern" put it: the prompt asks again (at once, and at the
// next operation after "Abbrechen"), and the right password then holds. A
// password the account keeps stays (it is the account's setting); the one
// typed holds for the window session.
void TestMailImap::refusedPasswordIsAskedAgain()
{
    if (const char* why = NoServersOrSecretStore())
        QSKIP(why);
    QFETCH(bool, savedBefore);
    QFETCH(bool, accountKeepsIt);
    QFETCH(bool, usedBefore);
    InsertAccount("Implicit", accountKeepsIt);
    const QString box = Root + ".Passwort";
    Append(box, {"eins"});
    const QString right = qEnvironmentVariable("KC_MAIL_PASSWORD");
    const QString wrong = "falsch";
    if (savedBefore)
        QVERIFY(StoreMailAccountPassword("SYSDBA", Account, wrong));
    if (usedBefore)
        MailPasswords.append({Account, wrong});
    AnswerPrompts(savedBefore ? QList<PromptAnswer>{{right, !accountKeepsIt}}
                              : QList<PromptAnswer>{{wrong, true}, {std::nullopt}, {right, true}});
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    QCOMPARE(m_boxes->Texts.size(), 1);
    QVERIFY2(m_boxes->Texts.at(0).startsWith("Fehler bei der IMAP Anmeldung\r\n\r\nKonto: Büro\r\nText: ")
                 && m_boxes->Texts.at(0).contains("AUTHENTICATIONFAILED"),
             qPrintable(m_boxes->Texts.at(0)));
    // Asked again; a refused password the prompt saved is already gone.
    QCOMPARE(m_prompts, savedBefore ? 1 : 2);
    const std::optional<QString> kept = accountKeepsIt ? std::optional<QString>(wrong) : std::nullopt;
    QCOMPARE(m_storedAtPrompt.last(), kept);
    if (!savedBefore) {
        // "Abbrechen": nothing listed, nothing kept; the next operation asks.
        QCOMPARE(list.RecordCount(), 0);
        QVERIFY(!ReadMailAccountPassword("SYSDBA", Account));
        UN_MailIMAP_Form->LoadMailList(Account, box, &list);
        QCOMPARE(m_prompts, 3);
        QCOMPARE(m_boxes->Texts.size(), 1);
    }
    QCOMPARE(list.RecordCount(), 1);
    QCOMPARE(ReadMailAccountPassword("SYSDBA", Account), accountKeepsIt ? kept : std::optional<QString>(right));
    // The right one holds in this window session and, saved, in the next one.
    const int asked = m_prompts;
    UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    if (!accountKeepsIt) {
        MailPasswords.clear();
        UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    }
    QCOMPARE(list.RecordCount(), 1);
    QCOMPARE(m_prompts, asked);
    QCOMPARE(m_boxes->Texts.size(), 1);
}

void TestMailImap::runNamesTheRefusedLogin_data()
{
    QTest::addColumn<bool>("accountKeepsIt"); // saved with the account, else at a prompt
    QTest::newRow("saved at the prompt of an earlier session") << false;
    QTest::newRow("kept with the account") << true;
}

// Within a send and receive run, a refused IMAP login is named on the run's
// error page, not in a message box, and the prompt asks for the password: a
// refused one that the prompt saved is forgotten before, one the account
// keeps stays (it is the account's setting) and the answer holds for the
// session.
void TestMailImap::runNamesTheRefusedLogin()
{
    if (const char* why = NoServersOrSecretStore())
        QSKIP(why);
    QFETCH(bool, accountKeepsIt);
    InsertAccount("Explicit", accountKeepsIt);
    const QString box = Root + ".Lauf";
    Append(box, {"eins"});
    UN_MailIMAP_Form->LoadDatabase();
    QCOMPARE(FolderRow(box).value(3).toInt(), 1);
    Append(box, {"zwei"});
    MailPasswords.clear(); // the mail window was closed
    QVERIFY(StoreMailAccountPassword("SYSDBA", Account, "falsch"));
    const QString right = qEnvironmentVariable("KC_MAIL_PASSWORD");
    m_prompts = 0;
    AnswerPrompts({{right, !accountKeepsIt}});
    const QString refusal = "Fehler bei der IMAP Anmeldung\n-----------------------------\nKonto: Büro\nText: ";

    MailRun::ReceiveAndSendMailsForm();
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    QVERIFY(MailLogWindowOpen && EM_MailLog_Form);
    TEM_MailLog_Form* form = EM_MailLog_Form;
    QCOMPARE(form->PageControl->currentWidget(), form->TabError);
    const QString errors = form->MemoError->toPlainText();
    QVERIFY2(errors.startsWith(refusal) && errors.contains("AUTHENTICATIONFAILED"), qPrintable(errors));
    QCOMPARE(MailErrorLines.size(), 5); // that one failure
    QCOMPARE(m_prompts, 1);
    const std::optional<QString> kept = accountKeepsIt ? std::optional<QString>("falsch") : std::nullopt;
    QCOMPARE(m_storedAtPrompt.value(0), kept);
    QCOMPARE(FolderRow(box).value(3).toInt(), 2);
    QCOMPARE(ReadMailAccountPassword("SYSDBA", Account), accountKeepsIt ? kept : std::optional<QString>(right));
    QTest::keyClick(form, Qt::Key_F8); // "Ausblenden"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next run asks nothing: the saved answer logs in; the password the
    // account keeps is refused again and named, the session's answer follows.
    MailPasswords.clear();
    Append(box, {"drei"});
    MailRun::ReceiveAndSendMails();
    QCOMPARE(m_prompts, 1);
    QVERIFY2(accountKeepsIt ? MailErrorLines.join("\n").startsWith(refusal) && MailErrorLines.size() == 5
                            : MailErrorLines.isEmpty(),
             qPrintable(MailErrorLines.join("\n")));
    QCOMPARE(FolderRow(box).value(3).toInt(), 3);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
}

void TestMailImap::droppedConnectionIsToldOnce_data()
{
    QTest::addColumn<bool>("inRun");
    QTest::newRow("the mail window lists a mailbox") << false;
    QTest::newRow("the run counts the unread mails") << true;
}

// A connection lost in the middle of an operation is told once: by the mail
// window in a message box, by the run on its error page only. It is no
// refused password: the saved one stays, nothing is asked, and the next
// operation goes through.
void TestMailImap::droppedConnectionIsToldOnce()
{
    if (const char* why = NoServersOrSecretStore())
        QSKIP(why);
    QFETCH(bool, inRun);
    InsertAccount();
    const QString box = Root + ".Abbruch";
    Append(box, {"eins", "zwei"});
    const QString right = qEnvironmentVariable("KC_MAIL_PASSWORD");
    QVERIFY(StoreMailAccountPassword("SYSDBA", Account, right));
    UN_MailIMAP_Form->LoadDatabase();
    MailPasswords.clear();
    MailErrorLines.clear();
    // The first connection ends once it has sent the operation's first
    // STATUS (the unread counts) or FETCH (the list).
    int connections = 0;
    MailRun::SetSocketFactory([&]() -> std::unique_ptr<Mail::MailSocket> {
        if (++connections == 1)
            return std::make_unique<DroppingSocket>(inRun ? "STATUS" : "FETCH", 1);
        return Mail::MakeNetworkSocket();
    });
    TMemTable list;
    list.AddField("EMAFIL", TFieldType::ftString, 300);
    list.Open();
    const auto operation = [&] {
        if (inRun)
            MailRun::ReceiveAndSendMails();
        else
            UN_MailIMAP_Form->LoadMailList(Account, box, &list);
    };
    operation();
    QCOMPARE(connections, 1);
    if (inRun) {
        QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
        QVERIFY2(MailErrorLines.size() == 5 && MailErrorLines.first() == "Fehler bei Abruf der IMAP Ordner",
                 qPrintable(MailErrorLines.join("\n")));
    } else {
        QCOMPARE(m_boxes->Texts.size(), 1);
        QVERIFY2(m_boxes->Texts.first().startsWith("Fehler beim Laden der E-Mail.\r\n\r\nKonto: Büro\r\nText: "),
                 qPrintable(m_boxes->Texts.first()));
        QVERIFY(MailErrorLines.isEmpty());
    }
    QCOMPARE(ReadMailAccountPassword("SYSDBA", Account), std::optional<QString>(right));
    QCOMPARE(m_prompts, 0);

    m_boxes->Texts.clear();
    operation();
    QCOMPARE(connections, 2);
    QVERIFY2(m_boxes->Texts.isEmpty(), qPrintable(m_boxes->Texts.join("\n")));
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join("\n")));
    if (inRun)
        QCOMPARE(FolderRow(box).value(3).toInt(), 2);
    else
        QCOMPARE(list.RecordCount(), 2);
    QCOMPARE(m_prompts, 0);
}

KC_TEST_MAIN(TestMailImap)
#include "tst_mailimap.moc"
