// The send and receive run over a real database, a real mail store and
// either a scripted peer (a connection that drops in the middle of a
// message), a POP3 server on loopback that refuses one message, or the local
// servers of the test command (Dovecot and the SMTP sink): outbox to the
// sink, the sink's delivery back over POP3 with TLS, byte for byte; a
// message Dovecot no longer gives; the deleting run; the run's guard and
// log.
#include "support/DbFixture.h"
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/Start.h"
#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "data/connection/Global_IBSettings.h"
#include "mail/run/MailRun.h"
#include "mail/MailRegistration.h"
#include "mail/run/EM_MailLog.h"
#include "mail/run/EM_MailPass.h"
#include "mail/run/MailRunLog.h"
#include "platform/forms/Forms.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailRules.h"
#include "mail/store/UN_MailLocal.h"
#include "mail/support/FakeMailPeer.h"
#include "mail/support/FakePop3Server.h"
#include "mail/support/LoopbackPop3Server.h"
#include "mail/support/TappedSocket.h"
#include "mail/window/EM_MailList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTabWidget>
#include <QSslConfiguration>
#include <QTemporaryDir>

using KcTest::FakeMailPeer;

class TestMailRun : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runWithoutAccountsWritesStartImapAndEnd();
    void secondRunReturnsAtOnce();
    void droppedConnectionFetchesAgainWithoutDoubles();
    void serverWithoutUidl_data();
    void serverWithoutUidl();
    void refusedMessageHoldsBackNothing_data();
    void refusedMessageHoldsBackNothing();
    void heldBackMailOnDovecot_data();
    void heldBackMailOnDovecot();
    void sendAndReceiveThroughLocalServers();
    void largeMessageInBoundedMemory();
    void outboxErrorsAreLoggedAndTheMailsStay();
    void statusWindowStaysOnErrors();
    void sendReceiveWithoutAccountSaysSo();
    void passwordPrompt_data();
    void passwordPrompt();
    void passwordAskedOncePerSession_data();
    void passwordAskedOncePerSession();
    void refusedPasswordIsAskedAgain_data();
    void refusedPasswordIsAskedAgain();
    void mailTimer_data();
    void mailTimer();
    void rulesFileSentAndReceivedMail();
    void runOutlivesTheWindowThatStartedIt();

private:
    void InsertAccount(int number, const QString& address, const QString& popTls, int popPort, const QString& smtpTls,
                       int smtpPort, const QString& host, const QString& user = QStringLiteral("anna"));
    QString WriteOutboxMail(const QByteArray& bytes, const QString& from);
    int IndexRows(int folder) const;
    // The account of the local servers (deleting after loading), its
    // password given, and its mailbox emptied by the deleting run.
    void UseLocalServers();
    QStringList IndexFiles(int folder) const;

    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KcTest::BoxAnswerer> m_boxes;
};

void TestMailRun::initTestCase()
{
    KcTest::TrustTestMailAuthority();
}

void TestMailRun::init()
{
    KcTest::TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    m_dir = std::make_unique<QTemporaryDir>();
    KcTest::InstallService<KcTest::TestLogin>(m_db->Transaction(), QStringLiteral("SYSDBA"));
    MailFolder = m_dir->filePath(QStringLiteral("Mail"));
    CreateMailFolders(MailFolder);
    m_boxes = std::make_unique<KcTest::BoxAnswerer>();
    UN_MailLocal_Form = new TUN_MailLocal_Form();
    UN_MailLocal_Form->LoadMailDatabase(); // no index yet: made empty
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>(); });
}

void TestMailRun::cleanup()
{
    delete UN_MailLocal_Form;
    UN_MailLocal_Form = nullptr;
    m_boxes.reset();
    m_db.reset();
    m_dir.reset();
}

void TestMailRun::InsertAccount(int number, const QString& address, const QString& popTls, int popPort,
                                const QString& smtpTls, int smtpPort, const QString& host, const QString& user)
{
    IBSQL q(m_db->Transaction());
    q.SetSQL("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, USRNAM, SAVPAS, NEDPAS, SENTYP, "
             "POPSER, POPPOR, POPTLS, SMTSER, SMTPOR, SMTTLS) values (:N, 'SYSDBA', 'T', :C, :A, :U, 'F', 'T', 'POP3', "
             ":H, :PP, :PT, :H2, :SP, :ST)");
    q.SetParam("N", number);
    q.SetParam("C", QStringLiteral("Konto %1").arg(number));
    q.SetParam("A", address);
    q.SetParam("U", user);
    q.SetParam("H", host);
    q.SetParam("PP", popPort);
    q.SetParam("PT", popTls);
    q.SetParam("H2", host);
    q.SetParam("SP", smtpPort);
    q.SetParam("ST", smtpTls);
    q.ExecQuery();
    m_db->Transaction()->CommitRetaining();
}

QString TestMailRun::WriteOutboxMail(const QByteArray& bytes, const QString& from)
{
    return KcTest::WriteIndexedMail(QStringLiteral("out%1.eml").arg(IndexRows(MailFolderNo::Outbox) + 1), bytes,
                                    MailFolderNo::Outbox, from);
}

QStringList TestMailRun::IndexFiles(int folder) const { return KcTest::IndexFiles(folder); }

void TestMailRun::UseLocalServers()
{
    SettingMailDeleteAfterLoad = true;
    InsertAccount(1, "kctest@localhost", "Implicit", qEnvironmentVariableIntValue("KC_MAIL_POP3S_PORT"), "Require",
                  qEnvironmentVariableIntValue("KC_MAIL_SMTP_PORT"), qEnvironmentVariable("KC_MAIL_HOST"),
                  qEnvironmentVariable("KC_MAIL_USER"));
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    MailRun::SetPasswordSource([password](const TMailAccount&) { return std::optional<QString>(password); });
    MailRun::DeleteFromServer();
}

int TestMailRun::IndexRows(int folder) const { return int(IndexFiles(folder).size()); }

void TestMailRun::runWithoutAccountsWritesStartImapAndEnd()
{
    // What a receive broken off by the end of the program left goes with the
    // start of the next run, of any kind; a receive going on keeps its part.
    // The look for it reads the folder of the arriving messages alone, not
    // the stored mails, however many there are.
    const QDir incoming(TUN_MailLocal_Form::IncomingFolder());
    const auto leftOver = [&] {
        QFile part(incoming.filePath("{ABGEBROCHEN}.eml.part"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("From: a@b\r\n");
    };
    for (int n = 0; n < 500; ++n)
        KcTest::WriteFile(QDir(MailFolder).filePath(QString("gespeichert%1.eml").arg(n)), "From: a@b\r\n\r\nText\r\n");
    TMailReceiveBatch going;
    going.NewPart().write("From: c@d\r\n");
    leftOver();
    qint64 read = TUN_MailLocal_Form::IncomingEntriesRead();
    MailRun::DeleteFromServer();
    QCOMPARE(incoming.entryList({"*.eml.part"}, QDir::Files).size(), 1);
    QCOMPARE(TUN_MailLocal_Form::IncomingEntriesRead() - read, 2); // the two part files
    leftOver();
    read = TUN_MailLocal_Form::IncomingEntriesRead();
    MailRun::ReceiveAndSendMails();
    QCOMPARE(incoming.entryList({"*.eml.part"}, QDir::Files).size(), 1);
    QVERIFY(!QFile::exists(incoming.filePath("{ABGEBROCHEN}.eml.part")));
    QCOMPARE(TUN_MailLocal_Form::IncomingEntriesRead() - read, 2);
    QCOMPARE(QDir(MailFolder).entryList({"*.eml"}, QDir::Files).size(), 500);
    QCOMPARE(MailLogLines.size(), 5);
    QVERIFY(MailLogLines.at(0).startsWith("*** Start: "));
    QCOMPARE(MailLogLines.at(2), QString("Ungelesene IMAP Mails"));
    QVERIFY(MailLogLines.at(4).startsWith("*** Ende: "));
    QVERIFY(MailErrorLines.isEmpty());
    QVERIFY(!MailRunActive);
    // The run's information file, UTF-8 with its mark; no error file.
    QFile info(MailRun::InfoFileName());
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().startsWith("\xEF\xBB\xBF*** Start: "));
    QVERIFY(!QFile::exists(MailRun::ErrorFileName()));
}

void TestMailRun::secondRunReturnsAtOnce()
{
    MailRunActive = true;
    MailRun::ReceiveAndSendMails();
    MailRun::DeleteFromServer();
    QVERIFY(MailLogLines.isEmpty());
    QVERIFY(MailRunActive); // the running one keeps its guard
}

void TestMailRun::droppedConnectionFetchesAgainWithoutDoubles()
{
    SettingMailDeleteAfterLoad = true;
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    const QString login = "S: +OK ready\nC: USER anna\nS: +OK\nC: PASS pw\nS: +OK\n";
    const QString list = "C: STAT\nS: +OK 2 200\nC: UIDL\nS: +OK\nS: 1 uid-a\nS: 2 uid-b\nS: .\n";
    const QString first = "S: From: bert@example.org\nS: Subject: Eins\nS: \nS: erste\nS: .\n";
    // The second message breaks off after its first lines; DELE 1 was not
    // committed (no QUIT), so the server still holds both.
    FakeMailPeer run1(login + list + "C: RETR 1\nS: +OK\n" + first + "C: DELE 1\nS: +OK\n"
                      + "C: RETR 2\nS: +OK\nS: From: carl@example.org\nS: Subject: Zwei\nDROP\n");
    FakeMailPeer run2(login + list + "C: DELE 1\nS: +OK\nC: RETR 2\nS: +OK\n"
                      + "S: From: carl@example.org\nS: Subject: Zwei\nS: \nS: zweite\nS: .\nC: DELE 2\nS: +OK\n"
                      + "C: QUIT\nS: +OK bye\n");
    FakeMailPeer* peer = &run1;
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(*peer); });
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });
    std::unique_ptr<TStart_Form> main(new TStart_Form);
    Start_Form = main.get();
    MailRun::InitMailIcon();
    QVERIFY(!Start_Form->TrayIcon->isVisible());

    MailRun::ReceiveAndSendMails();
    QVERIFY(Start_Form->TrayIcon->isVisible()); // mail was fetched
    QVERIFY2(run1.Mismatch().isEmpty(), qPrintable(run1.Mismatch()));
    QVERIFY(run1.Finished());
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 1);
    QCOMPARE(MailErrorLines.size(), 1);
    QVERIFY2(MailErrorLines.at(0).startsWith("Fehler beim Posteingang: "), qPrintable(MailErrorLines.at(0)));
    QVERIFY(MailLogLines.contains("- Posteingang, 1 E-Mail(s) abrufen")); // what was stored
    QVERIFY(!MailRunActive);
    QVERIFY(QFile::exists(MailRun::ErrorFileName()));

    peer = &run2;
    MailRun::ReceiveAndSendMails();
    QVERIFY2(run2.Mismatch().isEmpty(), qPrintable(run2.Mismatch()));
    QVERIFY(run2.Finished());
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 2);
    // The index file holds the same two mails.
    UN_MailLocal_Form->LoadMailDatabase();
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 2);
    QStringList subjects;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (index->First(); !index->Eof(); index->Next())
        subjects << index->FieldByName("EMASUB")->AsString();
    subjects.sort();
    QCOMPARE(subjects, QStringList({"Eins", "Zwei"}));
}

namespace {
// A message of the server without UIDL: its header block and its text.
QByteArray Pop3Message(const QByteArray& head, const QByteArray& text)
{
    return head + "\r\n" + text + "\r\n";
}
const QByteArray SentAgainHead = "From: bert@example.org\r\nMessage-ID: <angebot@example.org>\r\n"
                                 "Date: Mon, 7 Dec 2026 10:00:00 +0100\r\nSubject: Angebot\r\n";
const QByteArray FirstText = "Der Preis ist 100 Euro.";
const QByteArray CorrectedText = "Der Preis ist 110 Euro.";
} // namespace

void TestMailRun::serverWithoutUidl_data()
{
    QTest::addColumn<QByteArrayList>("first");     // on the server at the first run
    QTest::addColumn<QByteArrayList>("added");     // arriving before the second run
    QTest::addColumn<bool>("deleteAfterLoad");
    QTest::addColumn<bool>("removedLocally");      // the user deletes the stored mails in between
    QTest::addColumn<QByteArrayList>("stored");    // the texts in the store after the second run
    QTest::addColumn<QString>("secondLog");
    const QByteArray first = Pop3Message(SentAgainHead, FirstText);
    const QByteArray corrected = Pop3Message(SentAgainHead, CorrectedText);
    const QByteArray other1 = Pop3Message("From: carl@example.org\r\nSubject: Eins\r\n", "eins");
    const QByteArray other2 = Pop3Message("From: dora@example.org\r\nSubject: Zwei\r\n", "zwei");
    // One Message-ID, two header blocks: two messages.
    const QByteArray sameId = Pop3Message("From: carl@example.org\r\nMessage-ID: <angebot@example.org>\r\n"
                                          "Subject: Anderes\r\n",
                                          FirstText);
    QTest::newRow("one header block, two texts, one run")
        << QByteArrayList{other1, other2, first, corrected} << QByteArrayList{} << true << false
        << QByteArrayList{"eins", "zwei", FirstText, CorrectedText} << QString();
    QTest::newRow("one header block, two texts, the second a run later")
        << QByteArrayList{first} << QByteArrayList{corrected} << true << false
        << QByteArrayList{FirstText, CorrectedText} << "- Posteingang, 1 E-Mail(s) abrufen";
    QTest::newRow("kept on the server, the second a run later")
        << QByteArrayList{first} << QByteArrayList{corrected} << false << false
        << QByteArrayList{FirstText, CorrectedText} << "- Posteingang, 1 E-Mail(s) abrufen";
    QTest::newRow("kept on the server, nothing new")
        << QByteArrayList{first, corrected} << QByteArrayList{} << false << false
        << QByteArrayList{FirstText, CorrectedText} << "- Posteingang, keine neuen E-Mails (2 bereits abgerufen)";
    QTest::newRow("one Message-ID, two header blocks")
        << QByteArrayList{first, sameId} << QByteArrayList{} << true << false << QByteArrayList{FirstText, FirstText}
        << QString();
    QTest::newRow("the same message twice: stored once")
        << QByteArrayList{first, first} << QByteArrayList{} << true << false << QByteArrayList{FirstText} << QString();
    QTest::newRow("deleted by the user: not fetched into the store again")
        << QByteArrayList{first} << QByteArrayList{corrected} << false << true << QByteArrayList{CorrectedText}
        << "- Posteingang, 1 E-Mail(s) abrufen";
}

// A server without UIDL: every message is stored before the server is told
// to delete it, and a message is known only by its whole bytes, also when
// its header block is the same byte for byte as another's.
void TestMailRun::serverWithoutUidl()
{
    QFETCH(QByteArrayList, first);
    QFETCH(QByteArrayList, added);
    QFETCH(bool, deleteAfterLoad);
    QFETCH(bool, removedLocally);
    QFETCH(QByteArrayList, stored);
    QFETCH(QString, secondLog);
    SettingMailDeleteAfterLoad = deleteAfterLoad;
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    KcTest::FakePop3Server server;
    server.Messages = first;
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(server); });
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });
    const auto storedTexts = [] {
        QByteArrayList texts;
        for (const QString& file : QDir(MailFolder).entryList({"*.eml"}, QDir::Files)) {
            const QByteArray bytes = KcTest::ReadFile(QDir(MailFolder).filePath(file));
            texts << bytes.mid(bytes.indexOf("\r\n\r\n") + 4).trimmed();
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const auto distinct = [](QByteArrayList messages) {
        std::sort(messages.begin(), messages.end());
        messages.erase(std::unique(messages.begin(), messages.end()), messages.end());
        return messages;
    };
    std::sort(stored.begin(), stored.end());

    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    // Every message of the server is in the store; the log counts what was stored.
    QCOMPARE(IndexRows(MailFolderNo::Inbox), int(distinct(first).size()));
    QVERIFY2(MailLogLines.contains(QString("- Posteingang, %1 E-Mail(s) abrufen").arg(distinct(first).size())),
             qPrintable(MailLogLines.join('\n')));
    // A message is marked for deletion only once it was fetched and stored.
    for (int n = 1; n <= first.size(); ++n) {
        const qsizetype retrieved = server.Commands.indexOf(QString("RETR %1").arg(n));
        QVERIFY2(retrieved >= 0, qPrintable(server.Commands.join(", ")));
        if (deleteAfterLoad)
            QCOMPARE(server.Commands.indexOf(QString("DELE %1").arg(n)), retrieved + 1);
    }
    QCOMPARE(server.Messages.size(), deleteAfterLoad ? 0 : first.size());

    if (removedLocally) {
        for (const QString& file : QDir(MailFolder).entryList({"*.eml"}, QDir::Files))
            QVERIFY(QFile::remove(QDir(MailFolder).filePath(file)));
        UN_MailLocal_Form->LoadMailDatabase();
    }
    server.Messages += added;
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(storedTexts(), stored);
    QCOMPARE(IndexRows(MailFolderNo::Inbox), int(stored.size()));
    QCOMPARE(QDir(MailFolder).entryList({"*.eml*"}, QDir::Files).size(), stored.size());
    if (!secondLog.isEmpty())
        QVERIFY2(MailLogLines.contains(secondLog), qPrintable(MailLogLines.join('\n')));
    QCOMPARE(server.Messages.size(), deleteAfterLoad ? 0 : first.size() + added.size());
}

void TestMailRun::refusedMessageHoldsBackNothing_data()
{
    QTest::addColumn<int>("refused");        // its place among three messages
    QTest::addColumn<bool>("deletedMeanwhile"); // by another client, else refused at every run
    QTest::addColumn<bool>("uidl");
    QTest::addColumn<bool>("headers");       // the server gives its header block (TOP)
    const char* places[] = {"first", "middle", "last"};
    for (int place = 0; place < 3; ++place) {
        QTest::addRow("refused at every run, %s", places[place]) << place << false << true << true;
        QTest::addRow("deleted by another client, %s", places[place]) << place << true << true << false;
    }
    QTest::newRow("refused at every run, middle, without UIDL") << 1 << false << false << true;
    QTest::newRow("refused at every run, middle, no header block either") << 1 << false << true << false;
}

// A message the server will not give (deleted meanwhile by another client,
// or one it refuses at every run) stays on the server; the messages before
// and after it are fetched and deleted on the server, and it is fetched once
// the server gives it. The user is told on the page "Fehler" of the status
// window, which stays open, and in the error file: the mail by its sender
// and subject where the server gives its header block, else by its number;
// one the server says is deleted as such.
void TestMailRun::refusedMessageHoldsBackNothing()
{
    QFETCH(int, refused);
    QFETCH(bool, deletedMeanwhile);
    QFETCH(bool, uidl);
    QFETCH(bool, headers);
    SettingMailDeleteAfterLoad = true;
    KcTest::LoopbackPop3Server server;
    server.OffersUidl = uidl;
    QList<KcTest::LoopbackPop3Server::Message> messages;
    const QStringList subjects = {"Eins", "Zwei", "Drei"};
    for (int n = 0; n < 3; ++n)
        messages.append({"uid-" + QByteArray::number(n),
                         "From: Bert =?UTF-8?Q?M=C3=BCller?= <bert@example.org>\r\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= "
                             + subjects[n].toUtf8() + "\r\n\r\nText\r\n",
                         n == refused && !deletedMeanwhile ? QByteArray("-ERR [SYS/PERM] Message is broken.") : QByteArray(),
                         n == refused && deletedMeanwhile, headers ? QByteArray() : QByteArray("-ERR [SYS/PERM] No.")});
    server.SetMessages(messages);
    InsertAccount(1, "anna@example.org", "No", server.Port(), "No", 25, "127.0.0.1");
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });
    const auto storedSubjects = [] {
        QStringList stored;
        TMemTable* index = UN_MailLocal_Form->dxMemFile;
        for (index->First(); !index->Eof(); index->Next())
            stored << index->FieldByName("EMASUB")->AsString().remove("Grüße ");
        stored.sort();
        return stored;
    };
    QStringList others = subjects;
    others.removeAt(refused);
    others.sort();
    const auto told = [&](int number) {
        const QString heading = deletedMeanwhile ? "E-Mail vom Server als gelöscht gemeldet (Posteingang)"
                                                 : "E-Mail bleibt auf dem Server (Posteingang)";
        QStringList lines{heading, QString(heading.size(), '-'), "Konto: Konto 1"};
        if (headers)
            lines << "Von: Bert Müller <bert@example.org>" << "Betreff: Grüße " + subjects[refused];
        else
            lines << QString("Nachricht: Nr. %1 auf dem Server").arg(number);
        return lines << QString("Text: RETR: der Server 127.0.0.1 antwortet \"%1\"")
                            .arg(deletedMeanwhile ? "-ERR Message was deleted by another session."
                                                  : "-ERR [SYS/PERM] Message is broken.")
                     << QString();
    };

    // "Senden/Empfangen": the status window stays open on the page "Fehler".
    MailRun::ReceiveAndSendMailsForm();
    QCOMPARE(MailErrorLines, told(refused + 1));
    QVERIFY(MailLogWindowOpen && EM_MailLog_Form);
    TEM_MailLog_Form* form = EM_MailLog_Form;
    QCOMPARE(form->PageControl->currentWidget(), form->TabError);
    QCOMPARE(form->MemoError->toPlainText(), told(refused + 1).join('\n'));
    // The server's reply, longer than the window is wide, is read whole
    // without scrolling sideways.
    QCoreApplication::processEvents();
    QCOMPARE(form->MemoError->horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(form, Qt::Key_F8); // "Ausblenden"
    QVERIFY(!MailLogWindowOpen);
    QFile errors(MailRun::ErrorFileName());
    QVERIFY(errors.open(QIODevice::ReadOnly));
    QCOMPARE(errors.readAll(), "\xEF\xBB\xBF" + told(refused + 1).join("\r\n").toUtf8() + "\r\n");
    QCOMPARE(storedSubjects(), others);
    QVERIFY2(MailLogLines.contains("- Posteingang, 2 E-Mail(s) abrufen"), qPrintable(MailLogLines.join('\n')));
    QVERIFY2(!MailLogLines.join('\n').contains("Nachricht"), qPrintable(MailLogLines.join('\n')));
    // The session ended with QUIT: what was fetched is gone from the server,
    // the refused message is still there. A deleted one is not asked for its
    // header block.
    QCOMPARE(server.Commands().last(), QString("QUIT"));
    QCOMPARE(server.Commands().count(QString("DELE %1").arg(refused + 1)), 0);
    QCOMPARE(server.Commands().count(QString("TOP %1 0").arg(refused + 1)), deletedMeanwhile ? 0 : 1);
    QCOMPARE(server.Messages().size(), deletedMeanwhile ? 0 : 1);
    if (deletedMeanwhile)
        return;
    QCOMPARE(server.Messages().first().Uid, "uid-" + QByteArray::number(refused));

    // Refused again: now the only message, and still nothing lost.
    MailRun::ReceiveAndSendMails();
    QCOMPARE(MailErrorLines, told(1));
    QCOMPARE(storedSubjects(), others);
    QCOMPARE(server.Messages().size(), 1);

    // Once the server gives it, it is fetched like any other.
    server.GiveAll();
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(storedSubjects(), (QStringList{"Drei", "Eins", "Zwei"}));
    QVERIFY(MailLogLines.contains("- Posteingang, 1 E-Mail(s) abrufen"));
    QVERIFY(server.Messages().isEmpty());
}

namespace {
// The network connection that runs a step just before the client asks for a
// message (RETR), with the message's number: another client deletes it, or
// the server can no longer read it.
class BeforeRetrSocket : public KcTest::TappedSocket {
public:
    explicit BeforeRetrSocket(std::function<void(int)> iBefore) : m_before(std::move(iBefore)) {}

protected:
    void Sending(const QByteArray& d) override
    {
        if (d.startsWith("RETR "))
            m_before(d.mid(5).trimmed().toInt());
    }

private:
    std::function<void(int)> m_before;
};

// The file of a message in the local servers' mailbox, by a word of its name.
QString MaildirFile(const QString& iWord)
{
    const QString maildir = qEnvironmentVariable("KC_MAIL_MAILDIR");
    for (const char* sub : {"/new", "/cur"})
        for (const QFileInfo& f : QDir(maildir + sub).entryInfoList(QDir::Files))
            if (f.fileName().contains(iWord))
                return f.filePath();
    return {};
}
} // namespace

void TestMailRun::heldBackMailOnDovecot_data()
{
    QTest::addColumn<bool>("deleted"); // by another client, else unreadable for the server
    QTest::newRow("deleted by another client") << true;
    QTest::newRow("unreadable for the server") << false;
}

// Against Dovecot: the second of three messages is deleted by another client
// after the session began (its file goes from the mailbox), or the server
// can no longer read its file. Dovecot answers both with "expunged": the
// user is told so, by the message's number, on the page "Fehler"; the other
// two are fetched and deleted on the server. An unreadable message stays
// there, is told again at the next run, and is fetched once it can be read.
void TestMailRun::heldBackMailOnDovecot()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    QFETCH(bool, deleted);
    UseLocalServers();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    for (int n = 1; n <= 3; ++n) {
        QFile f(qEnvironmentVariable("KC_MAIL_MAILDIR") + QString("/new/170000000%1.kcheld%1.localhost").arg(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("From: Carl <carl@example.org>\nTo: kctest@localhost\nSubject: Dovecot %1\n\nText\n").arg(n).toUtf8());
        f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther);
    }
    const QFileDevice::Permissions readable = QFileInfo(MaildirFile("kcheld2")).permissions();
    MailRun::SetSocketFactory([&] {
        return std::make_unique<BeforeRetrSocket>([&](int number) {
            if (number != 2)
                return;
            const QString file = MaildirFile("kcheld2");
            QVERIFY(!file.isEmpty());
            if (deleted)
                QVERIFY(QFile::remove(file));
            else
                QVERIFY(QFile::setPermissions(file, {}));
        });
    });
    const auto told = [](int number) {
        const QString heading = "E-Mail vom Server als gelöscht gemeldet (Posteingang)";
        return QStringList({heading, QString(heading.size(), '-'), "Konto: Konto 1",
                            QString("Nachricht: Nr. %1 auf dem Server").arg(number),
                            QString("Text: RETR: der Server localhost antwortet \"-ERR Message %1 expunged.\"").arg(number),
                            QString()});
    };
    const auto stored = [this] {
        QStringList subjects;
        for (const QString& name : IndexFiles(MailFolderNo::Inbox))
            subjects << UN_MailLocal_Form->dxMemFile->Lookup("EMAFIL", name, "EMASUB").toString();
        subjects.sort();
        return subjects;
    };
    MailRun::ReceiveAndSendMailsForm();
    QCOMPARE(MailErrorLines, told(2));
    QVERIFY(MailLogWindowOpen && EM_MailLog_Form);
    QCOMPARE(EM_MailLog_Form->PageControl->currentWidget(), EM_MailLog_Form->TabError);
    EM_MailLog_Form->close();
    QCOMPARE(stored(), QStringList({"Dovecot 1", "Dovecot 3"}));

    // The next run: a deleted message is gone; one the server cannot read
    // is told again until it can.
    MailRun::SetSocketFactory({});
    MailRun::ReceiveAndSendMails();
    QCOMPARE(MailErrorLines, deleted ? QStringList() : told(1));
    QCOMPARE(MaildirFile("kcheld").isEmpty(), deleted);
    if (deleted)
        return;
    QVERIFY(QFile::setPermissions(MaildirFile("kcheld2"), readable));
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(stored(), QStringList({"Dovecot 1", "Dovecot 2", "Dovecot 3"}));
    QVERIFY(MaildirFile("kcheld").isEmpty());
}

void TestMailRun::sendAndReceiveThroughLocalServers()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    const QString host = qEnvironmentVariable("KC_MAIL_HOST");
    const QString password = qEnvironmentVariable("KC_MAIL_PASSWORD");
    const QString address = "kctest@localhost";
    SettingMailDeleteAfterLoad = true;
    // Sending with STARTTLS (required) and a login, receiving over TLS from
    // the first byte; an account of another address keeps its mail.
    InsertAccount(1, address, "Implicit", qEnvironmentVariableIntValue("KC_MAIL_POP3S_PORT"), "Require",
                  qEnvironmentVariableIntValue("KC_MAIL_SMTP_PORT"), host, qEnvironmentVariable("KC_MAIL_USER"));
    MailRun::SetPasswordSource([&](const TMailAccount&) { return std::optional<QString>(password); });

    // The mailbox starts empty: the deleting run clears it.
    MailRun::DeleteFromServer();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QVERIFY(MailLogLines.contains("- Anmelden"));

    const QByteArray plain = "From: Anna <kctest@localhost>\r\nTo: Bert <bert@example.org>\r\n"
                             "Bcc: geheim@example.org\r\nSubject: Eins\r\nMIME-Version: 1.0\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                             "Erste Zeile\r\n.Punkt am Anfang\r\n";
    const QByteArray umlauts = "From: Anna <kctest@localhost>\r\nTo: =?UTF-8?Q?J=C3=BCrgen?= <juergen@example.org>\r\n"
                               "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                               "Sch=C3=B6ne Gr=C3=BC=C3=9Fe\r\n";
    QByteArray attachment = "From: Anna <kctest@localhost>\r\nTo: carl@example.org\r\nSubject: Anlage\r\n"
                            "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                            "--b1\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                            "Anbei die Übersicht.\r\n--b1\r\nContent-Type: application/octet-stream; name=\"Übersicht.bin\"\r\n"
                            "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"Übersicht.bin\"\r\n\r\n";
    QByteArray blob;
    for (int i = 0; i < 200000; ++i)
        blob += char(i * 7 % 256);
    const QByteArray b64 = blob.toBase64();
    for (int i = 0; i < b64.size(); i += 76)
        attachment += b64.mid(i, 76) + "\r\n";
    attachment += "--b1--\r\n";
    WriteOutboxMail(plain, "Anna <kctest@localhost>");
    WriteOutboxMail(umlauts, "Anna <kctest@localhost>");
    WriteOutboxMail(attachment, "Anna <kctest@localhost>");
    // Its sender contains the account's address but is another one.
    WriteOutboxMail("From: xkctest@localhost.org\r\nTo: bert@example.org\r\nSubject: Fremd\r\n\r\nx\r\n",
                    "xkctest@localhost.org");

    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QVERIFY(MailLogLines.contains("- Postausgang"));
    QVERIFY(MailLogLines.contains("- Posteingang, 3 E-Mail(s) abrufen"));
    QCOMPARE(IndexRows(MailFolderNo::Outbox), 1); // the other address's mail stays
    const QStringList sent = IndexFiles(MailFolderNo::Sent);
    const QStringList received = IndexFiles(MailFolderNo::Inbox);
    QCOMPARE(sent.size(), 3);
    QCOMPARE(received.size(), 3);

    // Each sent file (as the run wrote it before sending), less its blind
    // copies, came back byte for byte.
    QSet<QByteArray> sentBytes;
    for (const QString& name : sent) {
        QFile f(TUN_MailLocal_Form::MailFilePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        QVERIFY(!bytes.isEmpty());
        const int bcc = bytes.indexOf("\r\nBcc: ");
        if (bcc >= 0)
            bytes.remove(bcc + 2, bytes.indexOf("\r\n", bcc + 2) - bcc);
        sentBytes.insert(bytes);
    }
    for (const QString& name : received) {
        QFile f(TUN_MailLocal_Form::MailFilePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(sentBytes.contains(bytes), qPrintable(QString::fromUtf8(bytes.left(400))));
        QVERIFY(!bytes.contains("geheim@example.org"));
    }
    // Everything was fetched and deleted: a second run finds nothing.
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 3);
}

namespace {
qint64 StatusKB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
QByteArray FileDigest(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}
} // namespace

void TestMailRun::largeMessageInBoundedMemory()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    UseLocalServers();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));

    // 30 MB in the outbox, written in blocks: a text part with a lone dot
    // and an attachment.
    const qint64 lines = 400000;
    {
        QFile f(TUN_MailLocal_Form::MailFilePath("big.eml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("From: Anna <kctest@localhost>\r\nTo: Bert <bert@example.org>\r\nSubject: Gross\r\n"
                "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nAnfang\r\n.\r\nEnde\r\n"
                "--b1\r\nContent-Type: application/octet-stream; name=\"gross.bin\"\r\n"
                "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"gross.bin\"\r\n\r\n");
        QByteArray block;
        for (qint64 i = 0; i < lines; ++i) {
            block += QByteArray::number(i).rightJustified(12, 'A') + QByteArray(64, 'Q') + "\r\n";
            if (block.size() > (1 << 20) || i + 1 == lines) {
                QVERIFY(f.write(block) == block.size());
                block.clear();
            }
        }
        f.write("--b1--\r\n");
    }
    // Beside it, straight into the mailbox: a message with a line of 3 MB.
    QByteArray digestOfLong;
    {
        const QByteArray longMail = "From: Carl <carl@example.org>\r\nTo: kctest@localhost\r\nSubject: Lang\r\n\r\n"
                                    + QByteArray(3 * 1024 * 1024, 'y') + "\r\nEnde\r\n";
        digestOfLong = QCryptographicHash::hash(longMail, QCryptographicHash::Sha1);
        QFile f(qEnvironmentVariable("KC_MAIL_MAILDIR") + "/new/1700000000.kclong.localhost");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(longMail).replace("\r\n", "\n"));
        f.setPermissions(f.permissions() | QFileDevice::ReadOther | QFileDevice::WriteOther);
    }
    TMailIndexRow row;
    row.EMAFIL = "big.eml";
    row.EMAFOL = MailFolderNo::Outbox;
    row.EMAFRO = "Anna <kctest@localhost>";
    UN_MailLocal_Form->AppendMailIndexRow(row);

    // The peak of the run alone: the high-water mark starts again here.
    QFile clear("/proc/self/clear_refs");
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        QSKIP("the peak memory of the process cannot be reset here");
    clear.close();
    const qint64 before = StatusKB("VmRSS:");
    MailRun::ReceiveAndSendMails();
    const qint64 peak = StatusKB("VmHWM:") - before;
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexFiles(MailFolderNo::Sent), QStringList{"big.eml"});
    const QStringList received = IndexFiles(MailFolderNo::Inbox);
    QCOMPARE(received.size(), 2);
    // Each as it was sent, but for the protected lone dot.
    const QString sent = TUN_MailLocal_Form::MailFilePath("big.eml");
    QVERIFY(ProtectLoneDots(sent));
    QSet<QByteArray> digests;
    for (const QString& name : received)
        digests << FileDigest(TUN_MailLocal_Form::MailFilePath(name));
    QCOMPARE(digests, QSet<QByteArray>({FileDigest(sent), digestOfLong}));
    QCOMPARE(MailErrorLines, QStringList());
    QMap<QString, int> attachments; // of the received mails by subject
    for (const QString& name : received)
        attachments.insert(UN_MailLocal_Form->dxMemFile->Lookup("EMAFIL", name, "EMASUB").toString(),
                           UN_MailLocal_Form->dxMemFile->Lookup("EMAFIL", name, "EMAATT").toInt());
    QCOMPARE(attachments, (QMap<QString, int>{{"Gross", 1}, {"Lang", 0}}));
    QVERIFY2(peak < 24 * 1024, qPrintable(QString("peak %1 KB above the start").arg(peak)));
}

void TestMailRun::outboxErrorsAreLoggedAndTheMailsStay()
{
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    {
        // Only IMAP: the run sends and receives nothing over POP3.
        IBSQL q(m_db->Transaction());
        q.SetSQL("update T_UR00004 set SENTYP = 'IMAP'");
        q.ExecQuery();
    }
    WriteOutboxMail("From: Anna <anna@example.org>\r\nSubject: Niemand\r\n\r\nx\r\n", "Anna <anna@example.org>");
    WriteOutboxMail("From: Anna <anna@example.org>\r\nTo: Bert ohne Adresse\r\nSubject: Nur Name\r\n\r\nx\r\n",
                    "anna@example.org");
    const QString token = QString::fromLatin1(QByteArray("\0anna\0pw", 8).toBase64());
    FakeMailPeer refused("S: 220 fake\nC~ EHLO \nS: 250-fake\nS: 250 AUTH PLAIN\nC: AUTH PLAIN " + token
                         + "\nS: 535 5.7.8 Authentication failed\n");
    FakeMailPeer accepted("S: 220 fake\nC~ EHLO \nS: 250-fake\nS: 250 AUTH PLAIN\nC: AUTH PLAIN " + token
                          + "\nS: 235 ok\nC: QUIT\nS: 221 bye\n");
    FakeMailPeer* peer = &refused;
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(*peer); });
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });

    MailRun::ReceiveAndSendMails();
    QVERIFY2(refused.Mismatch().isEmpty(), qPrintable(refused.Mismatch()));
    QCOMPARE(MailErrorLines, QStringList({"Fehler bei der Anmeldung (Postausgang)", QString(38, '-'), "Konto: Konto 1",
                                          "Text: Anmeldung: der Server fake antwortet \"535 5.7.8 Authentication failed\"",
                                          QString()}));
    QVERIFY(MailLogLines.contains("- Postausgang"));
    QCOMPARE(IndexRows(MailFolderNo::Outbox), 2);

    peer = &accepted;
    MailRun::ReceiveAndSendMails();
    QVERIFY2(accepted.Mismatch().isEmpty(), qPrintable(accepted.Mismatch()));
    QVERIFY(accepted.Finished());
    QCOMPARE(MailErrorLines, QStringList({"Fehler beim Postausgang: Keine Zieladresse",
                                          "Fehler beim Postausgang: Keine Zieladresse"}));
    QCOMPARE(IndexRows(MailFolderNo::Outbox), 2);
    QVERIFY(!MailRunActive);
}

void TestMailRun::statusWindowStaysOnErrors()
{
    // A run without errors closes the window it opened.
    IBSQL::Exec(m_db->Transaction(), "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, SENTYP) values "
                                     "(9, 'SYSDBA', 'T', 'Server', 'server@example.org', 'IMAP')");
    MailRun::ReceiveAndSendMailsForm();
    QVERIFY(MailLogLines.join("\n").contains("Server <server@example.org>"));
    QVERIFY(!MailLogWindowOpen);
    QVERIFY(!EM_MailLog_Form);

    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    FakeMailPeer refused("S: -ERR go away\n");
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(refused); });
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });
    MailRun::ReceiveAndSendMailsForm();
    QVERIFY(MailLogWindowOpen);
    QVERIFY(EM_MailLog_Form);
    TEM_MailLog_Form* form = EM_MailLog_Form;
    QCOMPARE(form->PageControl->currentWidget(), form->TabError);
    QVERIFY(form->MemoError->toPlainText().startsWith("Fehler bei der Anmeldung (Posteingang)"));
    QVERIFY(form->MemoInfo->toPlainText().contains("Konto 1 <anna@example.org>"));
    form->ButtonStop->click();
    QVERIFY(MailRunStop);
    QTest::keyClick(form, Qt::Key_F8); // "Ausblenden"
    QVERIFY(!MailLogWindowOpen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!EM_MailLog_Form);
}

// "Senden/Empfangen" without an account says so and where to set one up;
// the timer's run only writes its log.
void TestMailRun::sendReceiveWithoutAccountSaysSo()
{
    IBSQL::Exec(m_db->Transaction(), "insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, ADDRES, SENTYP) values "
                                     "(9, 'SYSDBA', 'F', 'Alt', 'alt@example.org', 'POP3')");
    const qsizetype before = m_boxes->Texts.size();
    MailRun::ReceiveAndSendMailsForm();
    QCOMPARE(m_boxes->Texts.size(), before + 1);
    QVERIFY(m_boxes->Texts.last().startsWith("Es ist kein E-Mail Konto eingerichtet."));
    QVERIFY(m_boxes->Texts.last().contains("\"System/Benutzer\""));
    QVERIFY(!MailLogWindowOpen);
    MailRun::ReceiveAndSendMails();
    QCOMPARE(m_boxes->Texts.size(), before + 1);
}

void TestMailRun::passwordPrompt_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("save");
    QTest::newRow("OK") << true << false;
    QTest::newRow("Abbrechen") << false << false;
    QTest::newRow("OK, saved in the secret store") << true << true;
}

void TestMailRun::passwordPrompt()
{
    QFETCH(bool, ok);
    QFETCH(bool, save);
    if (save && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    TMailAccount account;
    account.CAPTIO = "Büro";
    account.SYSUSR = "SYSDBA";
    account.EMANUM = 4711;
    QString caption;
    KcTest::OnNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TEM_MailPass_Form*>(w);
        QVERIFY(form);
        caption = form->EditCAPTIO->text();
        QCOMPARE(form->EditPASWRD->echoMode(), QLineEdit::Password);
        QVERIFY(!form->EditCAPTIO->isEnabled());
        QTest::keyClicks(form->EditPASWRD, "Geheim 42");
        form->CheckSave->setChecked(save);
        if (ok)
            QTest::keyClick(form->EditPASWRD, Qt::Key_Return);
        else
            QTest::keyClick(form->EditPASWRD, Qt::Key_Escape);
    });
    const std::optional<QString> typed = MailRun::AskMailPassword(account);
    QCOMPARE(caption, QString("Büro"));
    QCOMPARE(typed.has_value(), ok);
    if (ok)
        QCOMPARE(*typed, QString("Geheim 42"));
    if (save) {
        // The next run takes it without asking.
        IBSQL q(m_db->Transaction());
        q.SetSQL("insert into T_UR00004 (EMANUM, SYSUSR, ISACTI, CAPTIO, SAVPAS) values (4711, 'SYSDBA', 'T', 'Büro', 'F')");
        q.ExecQuery();
        const auto accounts = MailRun::LoadMailAccounts(m_db->Transaction(), "SYSDBA");
        QCOMPARE(accounts.size(), size_t(1));
        QCOMPARE(accounts.front().PASWRD, QString("Geheim 42"));
        QVERIFY(RemoveMailAccountPassword("SYSDBA", 4711));
    }
}

void TestMailRun::passwordAskedOncePerSession_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed") << true;
    QTest::newRow("Abbrechen") << false;
}

void TestMailRun::passwordAskedOncePerSession()
{
    QFETCH(bool, typed);
    // An account without a saved password and nothing to send: the timer's
    // runs ask for its password once.
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    IBSQL q(m_db->Transaction());
    q.SetSQL("update T_UR00004 set SENTYP = 'IMAP'");
    q.ExecQuery();
    int asked = 0;
    MailRun::SetPasswordSource([&](const TMailAccount&) {
        ++asked;
        return typed ? std::optional<QString>("pw") : std::optional<QString>();
    });
    for (int run = 0; run < 3; ++run) {
        MailRun::ReceiveAndSendMails();
        // A skipped account says so in every run's log, below its own line.
        const qsizetype account = MailLogLines.indexOf("Konto 1 <anna@example.org>");
        QVERIFY(account > 0);
        QCOMPARE(MailLogLines.value(account + 1) == "- Übersprungen: die Abfrage des Passworts wurde abgebrochen; bis "
                                                    "zum nächsten Start des Programms wird nicht mehr gefragt",
                 !typed);
    }
    QCOMPARE(asked, 1);
}

void TestMailRun::refusedPasswordIsAskedAgain_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("typed") << false;
    QTest::newRow("typed with \"Passwort speichern\"") << true;
}

// A password typed at the run's prompt that the server refuses is asked for
// again at the next run (also when the prompt saved it); the right one
// holds for the session.
void TestMailRun::refusedPasswordIsAskedAgain()
{
    QFETCH(bool, save);
    if (save && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    // The secret store outlives the test's database: nothing of it stays.
    const auto removeSaved = qScopeGuard([] { RemoveMailAccountPassword("SYSDBA", 1); });
    SettingMailDeleteAfterLoad = true;
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    KcTest::FakePop3Server server;
    server.Password = "richtig";
    server.Messages << Pop3Message("From: bert@example.org\r\nSubject: Hallo\r\n", "Text");
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(server); });
    const QStringList answers{"falsch", "richtig"};
    int asked = 0;
    MailRun::SetPasswordSource([&](const TMailAccount& account) {
        const QString typed = answers.value(asked);
        const bool saved = save && asked == 0;
        ++asked;
        KcTest::OnNextModal([typed, saved](QWidget* w) {
            auto* form = qobject_cast<TEM_MailPass_Form*>(w);
            QVERIFY(form);
            QTest::keyClicks(form->EditPASWRD, typed);
            form->CheckSave->setChecked(saved);
            QTest::keyClick(form->EditPASWRD, Qt::Key_Return);
        });
        return MailRun::AskMailPassword(account);
    });

    MailRun::ReceiveAndSendMails();
    QCOMPARE(asked, 1);
    QCOMPARE(server.RefusedLogins, 1);
    QVERIFY2(MailErrorLines.value(0) == "Fehler bei der Anmeldung (Posteingang)", qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 0);
    QVERIFY(!ReadMailAccountPassword("SYSDBA", 1)); // the refused one is not kept

    MailRun::ReceiveAndSendMails(); // asks again
    QCOMPARE(asked, 2);
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 1);
    MailRun::ReceiveAndSendMails(); // the answer holds for the session
    QCOMPARE(asked, 2);
    QCOMPARE(server.RefusedLogins, 1);
}

void TestMailRun::mailTimer_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("seconds");
    QTest::newRow("on, 2 minutes") << true << 120;
    QTest::newRow("off") << false << 600;
}

void TestMailRun::mailTimer()
{
    QFETCH(bool, active);
    QFETCH(int, seconds);
    std::unique_ptr<TStart_Form> main(new TStart_Form);
    Start_Form = main.get();
    Start_Form->TimerMail->start(5);
    SettingMailAlarmActive = active;
    SettingMailInterval = seconds;
    RegisterMailSubsystem();
    Services::Mail().InitMailAlarm(); // through the program's own mail service
    QCOMPARE(Start_Form->TimerMail->isActive(), active);
    QCOMPARE(Start_Form->TimerMail->interval(), seconds * 1000);
}

void TestMailRun::rulesFileSentAndReceivedMail()
{
    if (qEnvironmentVariableIsEmpty("KC_MAIL_HOST"))
        QSKIP("the local mail servers run only under the test command (scripts/test.sh)");
    UseLocalServers();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));

    // Sent to Bert: his folder; received from ourselves: the folder of our
    // own address (the first rule for received mail names a folder that is
    // gone and is passed over).
    UN_MailLocal_Form->InsertFolder(0, 101, MailFolderNo::Inbox, "Eigene", 7);
    UN_MailLocal_Form->InsertFolder(0, 102, MailFolderNo::Sent, "Bert", 7);
    {
        QFile rules(MailRulesFileName());
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("\xEF\xBB\xBF@localhost\t%\t150\t-1\tAdresse\r\n"
                    "KCTEST@localhost\t=\t101\t-1\tAdresse\r\n"
                    "bert@example.org\t=\t-1\t102\tAdresse\r\n");
    }
    WriteOutboxMail("From: Anna <kctest@localhost>\r\nTo: Bert <bert@example.org>\r\nCc: kctest@localhost\r\n"
                    "Subject: Regeln\r\n\r\nText\r\n",
                    "Anna <kctest@localhost>");
    MailRun::ReceiveAndSendMails();
    QVERIFY2(MailErrorLines.isEmpty(), qPrintable(MailErrorLines.join('\n')));
    QCOMPARE(IndexRows(102), 1);
    QCOMPARE(IndexRows(101), 1);
    QCOMPARE(IndexRows(MailFolderNo::Sent), 0);
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 0);
}

namespace {
// The connection of a run that waits for the server: meanwhile the user's
// input is handled (iWhileWaiting, once, at the first wait).
class WaitingSocket : public KcTest::PeerSocket {
public:
    WaitingSocket(Mail::MailSocket& iPeer, std::function<void()> iWhileWaiting)
        : PeerSocket(iPeer), m_whileWaiting(std::move(iWhileWaiting))
    {
    }
    QByteArray ReadLine() override
    {
        if (const auto handle = std::exchange(m_whileWaiting, {}))
            handle();
        return PeerSocket::ReadLine();
    }

private:
    std::function<void()> m_whileWaiting;
};
} // namespace

// "Senden/Empfangen" of the mail window (and of every window, through the
// mail service) starts the run once the window's handler has returned: the
// user may switch to another working window while the run waits for the
// server, which closes and frees the mail window, and nothing of it may be
// on the stack when the run ends (it was: the program ended with a crash).
void TestMailRun::runOutlivesTheWindowThatStartedIt()
{
    RegisterMailSubsystem();
    SettingMailDeleteAfterLoad = true;
    InsertAccount(1, "anna@example.org", "No", 110, "No", 25, "fake");
    FakeMailPeer peer("S: +OK ready\nC: USER anna\nS: +OK\nC: PASS pw\nS: +OK\nC: STAT\nS: +OK 1 100\n"
                      "C: UIDL\nS: +OK\nS: 1 uid-a\nS: .\nC: RETR 1\nS: +OK\nS: From: bert@example.org\n"
                      "S: Subject: Eins\nS: \nS: Text\nS: .\nC: DELE 1\nS: +OK\nC: QUIT\nS: +OK bye\n");
    MailRun::SetPasswordSource([](const TMailAccount&) { return std::optional<QString>("pw"); });
    std::unique_ptr<TStart_Form> main(new TStart_Form);
    Start_Form = main.get();
    QPointer<TEM_MailList_Form> window = new TEM_MailList_Form(main->PanelData);
    window->show();
    MailRun::SetSocketFactory([&] {
        return std::make_unique<WaitingSocket>(peer, [&] {
            // The user opens another working window: the mail window closes
            // and goes, as the main window lets it go.
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
    });
    window->AdvFunctionPanelAnchorClick("SendReceive");
    QVERIFY(!MailRunActive);
    QVERIFY(MailLogLines.isEmpty()); // not begun inside the window's handler
    QTRY_VERIFY_WITH_TIMEOUT(MailLogLines.size() > 1 && !MailRunActive, 60000);
    QVERIFY(!window);
    QVERIFY2(peer.Mismatch().isEmpty(), qPrintable(peer.Mismatch()));
    QVERIFY(peer.Finished());
    QCOMPARE(IndexRows(MailFolderNo::Inbox), 1);
    // The mail service's entry (the agenda's link, the start) starts it the same way.
    QVERIFY(MailLogLines.contains("- Posteingang, 1 E-Mail(s) abrufen"));
    FakeMailPeer empty("S: +OK ready\nC: USER anna\nS: +OK\nC: PASS pw\nS: +OK\nC: STAT\nS: +OK 0 0\n"
                       "C: QUIT\nS: +OK bye\n");
    MailRun::SetSocketFactory([&] { return std::make_unique<KcTest::PeerSocket>(empty); });
    Services::Mail().ReceiveAndSendMailsForm();
    QVERIFY(MailLogLines.contains("- Posteingang, 1 E-Mail(s) abrufen")); // the last run's log still
    QTRY_VERIFY_WITH_TIMEOUT(!MailLogLines.contains("- Posteingang, 1 E-Mail(s) abrufen") && !MailRunActive, 60000);
    QVERIFY(empty.Finished());
    if (EM_MailLog_Form)
        EM_MailLog_Form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Start_Form = nullptr;
}

KC_TEST_MAIN(TestMailRun)
#include "tst_mailrun.moc"
