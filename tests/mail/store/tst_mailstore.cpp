// The local mail store: the index file's folder and mail lines, saving with
// the backup, rebuilding from the message files, folder numbers, deleting,
// storing a received message and the read flag.
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/services/MailService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "data/users/UserEditStore.h"
#include "mail/MailRegistration.h"
#include "mail/store/MailFiles.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/MailRules.h"
#include "mail/store/MailMessage.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/MemTable.h"

#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

using KcTest::ReadFile;
using KcTest::WriteFile;
// Runs the local mail store on real files in a temporary mail folder and checks both its tables in
// memory and the bytes on disk. A typical test writes message files and an index, loads, acts, and
// looks up single fields through the two value helpers. What lasts on disk is the index file, its
// backup, a journal of rows changed since the last save, and the message files; several tests
// build a second store to see what survives. The globals for the mail folder and the store must
// point at the current ones before anything is loaded. Further tests work on parsed messages:
// attachments, their names and their encodings.
const auto WriteIndex = KcTest::WriteMailIndex;

// The quoted comma in To must not split the recipient, and priority 1 shows up in the index as 0.
// extraHeaders must end in \r\n, since Content-Type follows directly.
QByteArray Mail(const char* subject, const char* extraHeaders = "")
{
    return QByteArray("From: =?UTF-8?Q?J=C3=BCrgen?= <j@x.de>\r\nTo: a@x.de, \"B, C\" <b@x.de>\r\nSubject: ") + subject
           + "\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\nX-Priority: 1\r\n" + extraHeaders
           + "Content-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n";
}

// Takes the local files handed to the desktop while it lives.
class FileCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so open has to stay a slot with this spelling and a QUrl
    // parameter. While it is set, no desktop program is started for a local file.
    FileCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Without this Qt would go on calling an object that is gone.
    ~FileCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList Files;
public slots:
    void open(const QUrl& url) { Files << url.toLocalFile(); }
};

} // namespace

class TestMailStore : public KcTest::TestBase {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the folder so that it is destroyed before it; the store still removes files
    // of its own when it goes.
    std::unique_ptr<TUN_MailLocal_Form> m_store;

    // A folder that does not exist also reads as 0 here, so an expected 0 does not prove that the
    // folder is there.
    int FolderValue(int identi, const char* field)
    {
        return m_store->dxMemFolder->Lookup(QStringLiteral("IDENTI"), identi, QString::fromLatin1(field)).toInt();
    }
    // Gives an invalid QVariant when no row has this file name, which the tests use to check that
    // a row is gone.
    QVariant MailValue(const QString& file, const char* field)
    {
        return m_store->dxMemFile->Lookup(QStringLiteral("EMAFIL"), file, QString::fromLatin1(field));
    }

private slots:
    // The mail folder is set before its subfolders are made and before the store exists. The mail
    // service works on the store behind the global pointer, so that must be this one.
    void init()
    {
        TestBase::init();
        m_dir = std::make_unique<QTemporaryDir>();
        MailFolder = m_dir->path();
        CreateMailFolders(MailFolder);
        m_store = std::make_unique<TUN_MailLocal_Form>();
        UN_MailLocal_Form = m_store.get();
    }
    // The store goes first, while its folder still exists.
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    void mailParams_data()
    {
        // The rows are filled before init() runs, when there is no temporary folder yet. DOCS and
        // PROG therefore stand for paths that the test puts in later.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("names"); // first, middle, last
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("expectedFolder");
        const QString docs = "DOCS";
        // Blanks inside a name are dropped, and one blank joins first and last name.
        QTest::newRow("names without blanks") << "HANS" << QStringList{"Hans Peter", "", "von Berg"} << "" << "HansPeter vonBerg"
                                              << "DOCS/kelmar_cm/EMail";
        // The joining blank stays even if there is no last name.
        QTest::newRow("first name only") << "HANS" << QStringList{"Hans", "", ""} << "" << "Hans " << "DOCS/kelmar_cm/EMail";
        QTest::newRow("no names") << "HANS" << QStringList{"", "", ""} << "" << "" << "DOCS/kelmar_cm/EMail";
        // The administrator's standard names give no sender, compared trimmed and without case,
        // but only for that user. In the next row another user keeps them, and the middle name is
        // left out.
        QTest::newRow("administrator's row") << "sysdba" << QStringList{" sql", "Server", "ADMINISTRATOR "} << "" << ""
                                             << "DOCS/kelmar_cm/EMail";
        QTest::newRow("same names, other user") << "HANS" << QStringList{"SQL", "SERVER", "ADMINISTRATOR"} << ""
                                                << "SQL ADMINISTRATOR" << "DOCS/kelmar_cm/EMail";
        QTest::newRow("personal placeholder") << "HANS" << QStringList{} << "<<personal>>/Post" << "" << "DOCS/Post";
        QTest::newRow("start placeholder") << "HANS" << QStringList{} << "<<Start>>/Post" << "" << "PROG/Post";
        // A folder that does not exist is replaced by the default below the documents folder.
        QTest::newRow("missing folder") << "HANS" << QStringList{} << "<<Start>>/Fehlt" << "" << "DOCS/kelmar_cm/EMail";
    }
    void mailParams()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, names);
        QFETCH(QString, folder);
        QFETCH(QString, sender);
        QFETCH(QString, expectedFolder);
        DocumentsFolder = m_dir->filePath("docs");
        ProgramFolder = m_dir->filePath("prog");
        // Post exists below both roots, so the placeholder rows find their folder; Fehlt is
        // deliberately not created.
        QDir().mkpath(DocumentsFolder + "/Post");
        QDir().mkpath(ProgramFolder + "/Post");
        kc::data::TUserRow row;
        // An empty list leaves the names of the row as they are by default.
        if (names.size() == 3) {
            row.FirstName = names[0];
            row.MiddleName = names[1];
            row.LastName = names[2];
        }
        row.EMADIR = folder;
        row.EMASTX = "Gruss";
        const TMailParams p = CalcMailParams(user, row);
        QCOMPARE(p.SenderName, sender);
        expectedFolder.replace("DOCS", DocumentsFolder).replace("PROG", ProgramFolder);
        QCOMPARE(p.Folder, expectedFolder);
        QCOMPARE(p.SignatureText, QStringLiteral("Gruss"));
        CreateMailFolders(p.Folder);
        if (p.Folder.startsWith(DocumentsFolder + "/kelmar_cm/"))
            QVERIFY(!QFileInfo::exists(p.Folder)); // one level each: the parent is made at start-up
        else
            QVERIFY(QFileInfo::exists(p.Folder + "/Database") && QFileInfo::exists(p.Folder + "/Log")
                    && QFileInfo::exists(p.Folder + "/Text"));
    }

    void dateTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("German") << "de_DE";
        QTest::newRow("American") << "en_US";
        QTest::newRow("C") << "C";
    }
    void dateTexts()
    {
        QFETCH(QString, locale);
        // Remembers the default locale. The values are all worked out before it is restored and
        // compared only afterwards, because a failing QCOMPARE leaves the function at once and
        // would pass the changed locale on to later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // Day and month are both below 13, so swapping them would still give a valid but different
        // date and be noticed.
        const QDateTime withTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        const QDateTime midnight(QDate(1999, 12, 31), QTime(0, 0));
        const QDateTime readTime = MailIndexDateValue(MailIndexDateText(withTime));
        const QDateTime readMidnight = MailIndexDateValue(MailIndexDateText(midnight));
        const QString midnightText = MailIndexDateText(midnight);
        const bool garbage = MailIndexDateValue("31.31.99 ab").isValid();
        QLocale::setDefault(before);
        QCOMPARE(readTime, withTime);
        QCOMPARE(readMidnight, midnight);
        QVERIFY(midnightText.contains("1999"));
        QVERIFY(!garbage);
    }

    // Part 0 is the text, part 1 a script and part 2 a PDF. Each block has its own box answerer,
    // so the boxes are counted per block.
    void openAttachment()
    {
        TMailMessage message;
        message.LoadFromBytes(
            "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nText\r\n"
            "--B\r\nContent-Type: application/x-sh\r\nContent-Disposition: attachment; filename=run.sh\r\n\r\necho\r\n"
            "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=a.pdf\r\n\r\nPDF\r\n"
            "--B--\r\n");
        FileCatcher opened;
        // The folder does not exist, so nothing can be written; the user gets one message that
        // names it.
        TempFolder = m_dir->filePath("missing-temp");
        {
            KcTest::BoxAnswerer boxes;
            m_store->OpenAttachment(message, nullptr, 2, "a.pdf");
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY(boxes.Texts.first().contains("missing-temp"));
        }
        TempFolder = m_dir->filePath("temp");
        QDir().mkpath(TempFolder);
        {
            // A script is asked about before anything happens: after No, no file is opened and
            // none is left in the temporary folder.
            KcTest::BoxAnswerer boxes({QMessageBox::No});
            m_store->OpenAttachment(message, nullptr, 1, "../run.sh");
            QCOMPARE(boxes.Texts.size(), 1);
            QVERIFY(opened.Files.isEmpty());
            QVERIFY(QDir(TempFolder).isEmpty());
        }
        {
            KcTest::BoxAnswerer boxes({QMessageBox::Yes});
            // Of the name ../run.sh only the extension reaches the disk. The file gets a generated
            // name in braces, so the path in front has no effect.
            m_store->OpenAttachment(message, nullptr, 1, "../run.sh");
            QCOMPARE(opened.Files.size(), 1);
            QVERIFY(opened.Files.last().startsWith(TUN_MailLocal_Form::AttachmentTempFolder() + "/{"));
            QVERIFY(opened.Files.last().endsWith("}.sh"));
            // The line break before the next delimiter belongs to the delimiter, so the part is
            // echo without \r\n.
            QCOMPARE(ReadFile(opened.Files.last()), QByteArray("echo"));
            // Private to the user: the file 0600 in a folder 0700.
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            const QFileDevice::Permissions file = QFileInfo(opened.Files.last()).permissions();
            const QFileDevice::Permissions folder =
                QFileInfo(TUN_MailLocal_Form::AttachmentTempFolder()).permissions();
            // The file must not be executable even for its owner, while the folder needs that bit,
            // since without it the owner could not enter it.
            QVERIFY(!(file & others) && !(file & QFileDevice::ExeOwner));
            QVERIFY((file & QFileDevice::ReadOwner) && (file & QFileDevice::WriteOwner));
            QVERIFY(!(folder & others) && (folder & QFileDevice::ExeOwner));
        }
        {
            KcTest::BoxAnswerer boxes;
            m_store->OpenAttachment(message, nullptr, 2, "a.pdf");
            m_store->OpenAttachment(message, nullptr, 7, "b.pdf"); // no such part
            m_store->OpenAttachment(message, nullptr, 2, "");      // no name
            // A PDF is opened without a question. A part number beyond the end and an empty name
            // do nothing and say nothing, so just one more file is opened.
            QVERIFY(boxes.Texts.isEmpty());
            QCOMPARE(opened.Files.size(), 2);
            QCOMPARE(ReadFile(opened.Files.last()), QByteArray("PDF"));
        }
        // pictures go to the viewer, attached mails to a composer, when they are there
        int pictures = 0;
        QString composed;
        // Adding the part count instead of 1 shows two things at once: 3 means one call, made with
        // the whole message.
        ShowAttachmentPictures = [&](const TMailMessage& m, QObject*) { pictures += m.PartCount(); };
        OpenMailFileInComposer = [&](const QString& file) { composed = file; };
        // The name decides where an attachment goes, not its content: part 2 is the PDF both
        // times, yet it goes to the viewer as .JPG and to the composer as .eml.
        m_store->OpenAttachment(message, nullptr, 2, "Foto.JPG");
        m_store->OpenAttachment(message, nullptr, 2, "weiter.eml");
        QCOMPARE(pictures, 3);
        QVERIFY(composed.startsWith(TUN_MailLocal_Form::AttachmentTempFolder() + "/{") && composed.endsWith("}.eml"));
        QCOMPARE(ReadFile(composed), QByteArray("PDF"));
        // Still two: neither the picture nor the attached mail was handed to the desktop as well.
        QCOMPARE(opened.Files.size(), 2);
        // The store takes its opened attachments with it.
        m_store.reset();
        QVERIFY(!QFileInfo::exists(composed));
        QVERIFY(!QFileInfo::exists(TUN_MailLocal_Form::AttachmentTempFolder()));
    }

    void registeredService()
    {
        RegisterMailSubsystem();
        // Without a mail folder the check refuses and returns false.
        MailFolder.clear();
        QVERIFY(!Services::Mail().ValidateMails("T"));
        MailFolder = m_dir->path();
        WriteFile(MailFolder + "/a.eml", Mail("x"));
        QVERIFY(!Services::Mail().MailOutboxHasMails());
        // The argument becomes the unread flag of mails that had no row before.
        QVERIFY(Services::Mail().ValidateMails("F"));
        QCOMPARE(MailValue("a.eml", "EMAUNR").toString(), QStringLiteral("F"));
        QVERIFY(QFile::exists(TUN_MailLocal_Form::IndexFileName()));
        // Folder 3 is the outbox: one row in it is enough for the service to report waiting mails.
        WriteIndex({}, {"a.eml\t3\tF"});
        Services::Mail().LoadMailDatabase();
        QVERIFY(Services::Mail().MailOutboxHasMails());
    }

    // The unread mails as others read them through the service: every unread
    // row whatever its folder, with its position in the index.
    void unreadMailsThroughTheService()
    {
        RegisterMailSubsystem();
        for (const char* file : {"a.eml", "b.eml", "c.eml"})
            WriteFile(MailFolder + "/" + file, Mail(file));
        // The read mail in the middle shows that Position counts index rows, not unread ones: 0
        // and 2, not 0 and 1.
        WriteIndex({}, {"a.eml\t2\tT", "b.eml\t2\tF", "c.eml\t6\tT"});
        Services::Mail().LoadMailDatabase();
        const QList<TMailIndexEntry> mails = Services::Mail().UnreadMails();
        QCOMPARE(mails.size(), 2);
        QCOMPARE(mails[0].EMAFIL, QStringLiteral("a.eml"));
        QCOMPARE(mails[0].Position, 0);
        QCOMPARE(mails[1].EMAFIL, QStringLiteral("c.eml"));
        QCOMPARE(mails[1].EMAFOL, 6);
        QCOMPARE(mails[1].Position, 2);
    }

    void folderLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("identi");
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("account");
        // The fields are number, parent, caption, account and mailbox path. This line has account
        // 0 and an empty path.
        QTest::newRow("user folder") << "101\t2\tKunden\t0\t" << true << 101 << 2 << 7 << 0;
        // A user folder without a parent is hung below folder 1.
        QTest::newRow("top-level user folder goes below Lokal") << "105\t-1\tAlt" << true << 105 << 1 << 0 << 0;
        // A number in this range needs an account or a path. With neither the line is dropped,
        // while the IMAP rows below load.
        QTest::newRow("node without account or path") << "20001\t-1\tKonto\t0" << false << 20001 << 0 << 0 << 0;
        QTest::newRow("IMAP account node") << "20000\t-1\tKonto <k@x.de>\t2" << true << 20000 << -1 << 0 << 2;
        QTest::newRow("IMAP mailbox") << "20001\t20000\tSent\t2\tINBOX.Sent" << true << 20001 << 20000 << 7 << 2;
        // An account that is not a number reads as 0, but the path alone is enough to keep the
        // line.
        QTest::newRow("path without account") << "30001\t-1\tX\tabc\tpath" << true << 30001 << -1 << 0 << 0;
        // Fewer than three fields, or a number or parent that does not read, drops the line.
        QTest::newRow("two fields") << "102\t1" << false << 102 << 0 << 0 << 0;
        QTest::newRow("non-numeric number") << "abc\t1\tX" << false << 0 << 0 << 0 << 0;
        QTest::newRow("non-numeric parent") << "103\tx\tX" << false << 103 << 0 << 0 << 0;
    }
    void folderLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, loaded);
        QFETCH(int, identi);
        QFETCH(int, parent);
        QFETCH(int, icon);
        QFETCH(int, account);
        WriteIndex({line}, {});
        m_store->LoadMailDatabase();
        // Seven system folders are there after every load, even with no folder line in the file; a
        // good line adds the eighth.
        QCOMPARE(m_store->dxMemFolder->RecordCount(), loaded ? 8 : 7);
        // Loading leaves the inbox as the current row, whether or not the line was taken.
        QCOMPARE(m_store->dxMemFolder->FieldByName(QStringLiteral("IDENTI"))->AsInteger(), 2); // current row
        if (!loaded)
            return;
        QCOMPARE(FolderValue(identi, "PARENT"), parent);
        QCOMPARE(FolderValue(identi, "FOLICN"), icon);
        QCOMPARE(FolderValue(identi, "EMANUM"), account);
    }

    void mailLines()
    {
        for (const char* f : {"a.eml", "b.eml", "c.eml"})
            WriteFile(MailFolder + "/" + f, Mail("x"));
        // Read before loading, as the row of c.eml has to fall back to exactly this time.
        const QDateTime cTime = QFileInfo(MailFolder + "/c.eml").lastModified();
        const QDateTime when(QDate(2026, 11, 30), QTime(14, 5, 9));
        // a.eml has all 17 fields, b.eml only three, and c.eml a date that cannot be read.
        // missing.eml has a row but no file, so three rows are loaded.
        WriteIndex({}, {"a.eml\t4\tT\tBetreff\tVon\tAn\tCC\tBCC\t" + MailIndexDateText(when) + "\t3\t1\t255\t1\t5\tT\tF\t7",
                        "b.eml\tX\tT", "c.eml\t5\tF\tS\tV\tA\tC\tB\t31.31.99 xx:yy", "missing.eml\t2\tT"});
        m_store->LoadMailDatabase();
        QCOMPARE(m_store->dxMemFile->RecordCount(), 3);
        QCOMPARE(MailValue("a.eml", "EMAFOL").toInt(), 4);
        QCOMPARE(MailValue("a.eml", "EMASUB").toString(), QStringLiteral("Betreff"));
        QCOMPARE(MailValue("a.eml", "EMADAT").toDateTime(), when);
        QCOMPARE(MailValue("a.eml", "EMACOL").toInt(), 255);
        QCOMPARE(MailValue("a.eml", "EMAARC").toInt(), 7);
        // three fields: the defaults from the fourth on; a folder that is no number keeps 2
        QCOMPARE(MailValue("b.eml", "EMAFOL").toInt(), 2);
        QCOMPARE(MailValue("b.eml", "EMADAT").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(MailValue("b.eml", "EMAPRI").toInt(), 2);
        QCOMPARE(MailValue("b.eml", "EMAARC").toInt(), -1);
        QCOMPARE(MailValue("b.eml", "EMAANT").toString(), QStringLiteral("F"));
        // a date that does not read keeps the file's time
        QCOMPARE(MailValue("c.eml", "EMADAT").toDateTime(), cTime);
        // Counts the unread mails per folder: a.eml in 4, b.eml in 2. c.eml in 5 is read and adds
        // nothing.
        QCOMPARE(FolderValue(4, "FOLUNR"), 1);
        QCOMPARE(FolderValue(2, "FOLUNR"), 1);
        QCOMPARE(FolderValue(5, "FOLUNR"), 0);
        // The count is added to the displayed caption in brackets.
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 4, "CAPTIO").toString(), QStringLiteral("Gesendet (1)"));
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 4, "FOLSOR").toString(), QStringLiteral("System_4"));
    }

    void savedFileFormat()
    {
        WriteFile(MailFolder + "/a.eml", Mail("x"));
        // The second line has B where the account belongs. It reads as 0, and the 0 after it is
        // taken as the path, so the line is saved as 102, 101, A, 0, 0.
        WriteIndex({"101\t1\tKunden\t0\t", "102\t101\tA\tB\t0\t"}, {});
        m_store->LoadMailDatabase();
        TMailIndexRow row;
        row.EMAFIL = "a.eml";
        row.EMAFOL = 101;
        row.EMAUNR = "T";
        // Tab, carriage return and line feed each become one blank, hence the two blanks after
        // "here". Left in, they would break the line into wrong fields or lines.
        row.EMASUB = "Tab\there\r\nand break";
        row.EMADAT = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        m_store->AppendMailIndexRow(row);
        m_store->SaveMailDatabase();
        // Compares the whole file byte for byte: byte order mark, section lines, \r\n and the
        // values written for fields the row left unset, such as 2 for the eleventh-hour
        // priority-like columns kept at their defaults.
        const QByteArray bytes = ReadFile(TUN_MailLocal_Form::IndexFileName());
        const QByteArray expected = "\xEF\xBB\xBF***** Folder *****\r\n101\t1\tKunden\t0\t\r\n102\t101\tA\t0\t0\r\n"
                                    "***** File *****\r\na.eml\t101\tT\tTab here  and break\t\t\t\t\t"
                                    + MailIndexDateText(row.EMADAT).toUtf8()
                                    + "\t0\t0\t0\t2\t0\tF\tF\t-1\r\n***** End *****\r\n";
        QCOMPARE(bytes, expected);
        QVERIFY(!MailIndexDateText(row.EMADAT).contains(QLatin1Char(':'))); // midnight: no time
        // read back: the same row
        m_store->LoadMailDatabase();
        QCOMPARE(MailValue("a.eml", "EMASUB").toString(), QStringLiteral("Tab here  and break"));
        QCOMPARE(MailValue("a.eml", "EMADAT").toDateTime(), row.EMADAT);
        QCOMPARE(FolderValue(101, "FOLUNR"), 1);
    }

    void backupHoldsTheStateBeforeTheLastSave()
    {
        WriteIndex({"101\t1\tErster\t0\t"}, {});
        m_store->LoadMailDatabase();
        // This save defines the state the backup must hold later; the second save has to move it
        // there before it writes the new index.
        m_store->SaveMailDatabase();
        const QByteArray first = ReadFile(TUN_MailLocal_Form::IndexFileName());
        m_store->InsertFolder(0, 102, 1, "Zweiter", 7);
        m_store->SaveMailDatabase();
        QCOMPARE(ReadFile(TUN_MailLocal_Form::IndexBackupFileName()), first);
        QVERIFY(ReadFile(TUN_MailLocal_Form::IndexFileName()).contains("Zweiter"));
        // Index and backup only, so the save has also cleared away whatever it wrote in between.
        QVERIFY(QDir(MailFolder + "/Database").entryList(QDir::Files).size() == 2); // no temporary left
    }

    // With message files but no index, loading tells the user once, builds the rows from the files
    // and writes the index.
    void freshUserGetsAnIndexOfUnreadInboxMails()
    {
        WriteFile(MailFolder + "/n1.eml", Mail("=?UTF-8?Q?Gr=C3=BC=C3=9Fe?="));
        WriteFile(MailFolder + "/n2.eml", Mail("Zwei"));
        KcTest::BoxAnswerer boxes;
        m_store->LoadMailDatabase();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts.first().startsWith(QStringLiteral("Es wurde keine E-Mail Datenbank gefunden.")));
        QCOMPARE(m_store->dxMemFile->RecordCount(), 2);
        QCOMPARE(MailValue("n1.eml", "EMAUNR").toString(), QStringLiteral("T"));
        QCOMPARE(MailValue("n1.eml", "EMAFOL").toInt(), 2);
        QCOMPARE(MailValue("n1.eml", "EMASUB").toString(), QStringLiteral("Grüße"));
        QCOMPARE(MailValue("n1.eml", "EMAFRO").toString(), QStringLiteral("Jürgen <j@x.de>"));
        QCOMPARE(MailValue("n1.eml", "EMAREC").toString(), QStringLiteral("a@x.de, \"B, C\" <b@x.de>"));
        QCOMPARE(MailValue("n1.eml", "EMAPRI").toInt(), 0);
        // The Date header is in UTC and the index holds local time, so the expected value is
        // converted and the test does not depend on the time zone.
        QCOMPARE(MailValue("n1.eml", "EMADAT").toDateTime(),
                 QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC).toLocalTime());
        QCOMPARE(FolderValue(2, "FOLUNR"), 2);
        QVERIFY(QFile::exists(TUN_MailLocal_Form::IndexFileName()));
        // The second load finds the index just written. The same box answerer is still counting,
        // so a second message would show as 2.
        m_store->LoadMailDatabase();
        QCOMPARE(boxes.Texts.size(), 1);
    }

    void validateMails_data()
    {
        QTest::addColumn<QString>("unread");
        QTest::newRow("new mails unread") << "T";
        QTest::newRow("new mails read") << "F";
    }
    void validateMails()
    {
        QFETCH(QString, unread);
        WriteFile(MailFolder + "/old.eml", Mail("Neu gelesen"));
        // The extra header makes the only part an attachment, which the count in EMAATT checks.
        WriteFile(MailFolder + "/new.eml", Mail("Neu", "Content-Disposition: attachment; filename=x.txt\r\n"));
        // Two lines have to follow the dot, since a lone dot among the last two lines is left as
        // it is.
        WriteFile(MailFolder + "/dot.eml", Mail("Punkt").replace("Hallo\r\n", "Hallo\r\n.\r\nmehr\r\nText\r\n"));
        // old.eml has a row with an outdated subject, gone.eml a row without a file, and the other
        // two files have no row.
        WriteIndex({"101\t1\tKunden\t0\t"},
                   {"old.eml\t101\tT\tAlt\tV\tA\t\t\t01.01.2020\t0\t0\t255\t2\t3\tT\tF\t-1", "gone.eml\t2\tT\tWeg"});
        m_store->LoadMailDatabase();
        QFile::remove(MailFolder + "/old.eml.unused");
        m_store->ValidateMails(unread);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 3);
        QVERIFY(!MailValue("gone.eml", "EMAFIL").isValid());
        // an existing row keeps its folder, flags and marks; its values come from the file
        QCOMPARE(MailValue("old.eml", "EMAFOL").toInt(), 101);
        QCOMPARE(MailValue("old.eml", "EMAUNR").toString(), QStringLiteral("T"));
        QCOMPARE(MailValue("old.eml", "EMACOL").toInt(), 255);
        QCOMPARE(MailValue("old.eml", "EMABEW").toInt(), 3);
        QCOMPARE(MailValue("old.eml", "EMASUB").toString(), QStringLiteral("Neu gelesen"));
        QCOMPARE(MailValue("new.eml", "EMAFOL").toInt(), 2);
        QCOMPARE(MailValue("new.eml", "EMAUNR").toString(), unread);
        QCOMPARE(MailValue("new.eml", "EMAATT").toInt(), 1);
        // Counts new.eml and dot.eml, both filed in the inbox; old.eml is unread too but lies in
        // 101.
        QCOMPARE(FolderValue(2, "FOLUNR"), unread == "T" ? 2 : 0);
        QVERIFY(ReadFile(MailFolder + "/dot.eml").contains("Hallo\r\n. \r\nmehr"));
        // No save is called here: checking the mails has to write the index itself.
        const QByteArray index = ReadFile(TUN_MailLocal_Form::IndexFileName());
        QVERIFY(index.contains("new.eml\t2\t" + unread.toUtf8() + "\tNeu\t"));
        QVERIFY(!index.contains("gone.eml"));
    }

    void validateRestoresTheBackupFirst()
    {
        WriteFile(MailFolder + "/old.eml", Mail("Alt"));
        WriteFile(MailFolder + "/new.eml", Mail("Neu"));
        WriteIndex({"101\t1\tKunden\t0\t"}, {"old.eml\t101\tF\tAlt"});
        // Now there is only a backup, as if the index had been lost.
        QVERIFY(QFile::rename(TUN_MailLocal_Form::IndexFileName(), TUN_MailLocal_Form::IndexBackupFileName()));
        KcTest::BoxAnswerer boxes;
        m_store->ValidateMails("T");
        QVERIFY(boxes.Texts.isEmpty());
        // Folder 101 is not noted in any message file, so it can only have come from the backup.
        // new.eml, unknown to the backup, is added after that.
        QCOMPARE(MailValue("old.eml", "EMAFOL").toInt(), 101);
        QCOMPARE(FolderValue(101, "PARENT"), 1);
        QCOMPARE(MailValue("new.eml", "EMAUNR").toString(), QStringLiteral("T"));
        QVERIFY(QFile::exists(TUN_MailLocal_Form::IndexFileName()));
    }

    void folderNumbers()
    {
        WriteIndex({}, {});
        m_store->LoadMailDatabase();
        // User folders are numbered from 101.
        QCOMPARE(m_store->GetNextUserIDENTI(), 101);
        WriteIndex({"101\t1\tA\t0\t", "140\t101\tB\t0\t", "20000\t-1\tK\t2\t", "20001\t20000\tinbox\t2\tINBOX",
                    "20002\t20001\tD\t2\tINBOX.D"},
                   {});
        m_store->LoadMailDatabase();
        // One above the highest user folder, 140. The IMAP numbers from 20000 on must not count,
        // or the result would be 20003.
        QCOMPARE(m_store->GetNextUserIDENTI(), 141);
        // Climbs to the topmost folder below a root: 140 gives 101, 101 gives itself, and 20002
        // gives 20001, which lies below the account node. A root or an unknown number gives -1.
        QCOMPARE(m_store->GetParentFolder(140), 101);
        QCOMPARE(m_store->GetParentFolder(101), 101);
        QCOMPARE(m_store->GetParentFolder(2), 2);
        QCOMPARE(m_store->GetParentFolder(20002), 20001);
        QCOMPARE(m_store->GetParentFolder(1), -1);
        QCOMPARE(m_store->GetParentFolder(999), -1);
        // A folder with another folder below it is not empty, even without a mail.
        QVERIFY(!m_store->CheckFolderEmpty(101));
        QVERIFY(m_store->CheckFolderEmpty(140));
        // an IMAP mailbox "INBOX" is the inbox, a local folder of that name keeps it
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 20001, "FOLCAP").toString(), QStringLiteral("Eingang (INBOX)"));
        m_store->InsertFolder(0, 150, 1, "inbox", 7);
        QCOMPARE(m_store->dxMemFolder->Lookup("IDENTI", 150, "FOLCAP").toString(), QStringLiteral("inbox"));
        QStringList list;
        TUN_MailLocal_Form::AddFolderToList(list, 2);
        // -1 is no folder and is not added; a number already in the list is not added again.
        TUN_MailLocal_Form::AddFolderToList(list, -1);
        TUN_MailLocal_Form::AddFolderToList(list, 2);
        QCOMPARE(list, QStringList{"2"});
    }

    void deleteMail()
    {
        WriteFile(MailFolder + "/in.eml", Mail("x"));
        WriteFile(MailFolder + "/del.eml", Mail("x"));
        WriteIndex({}, {"in.eml\t2\tF", "del.eml\t6\tF", "gone.eml\t2\tF"});
        m_store->LoadMailDatabase();
        // The first deletion only moves the row to folder 6 and keeps the file.
        QVERIFY(m_store->DeleteMail("in.eml"));
        QCOMPARE(MailValue("in.eml", "EMAFOL").toInt(), 6);
        QVERIFY(QFile::exists(MailFolder + "/in.eml"));
        // A mail that already lies in folder 6 is deleted for good, row and file.
        QVERIFY(m_store->DeleteMail("del.eml"));
        QVERIFY(!MailValue("del.eml", "EMAFIL").isValid());
        QVERIFY(!QFile::exists(MailFolder + "/del.eml"));
        QVERIFY(!m_store->DeleteMail("unknown.eml"));
        // a row whose file went after loading: nothing changes
        QFile::remove(MailFolder + "/in.eml");
        // The file is missing, so the call fails; the row must stay instead of vanishing quietly.
        QVERIFY(!m_store->DeleteMail("in.eml"));
        QCOMPARE(MailValue("in.eml", "EMAFOL").toInt(), 6);
    }

    void receivedMailIsStoredAsItCame()
    {
        // The rules see the decoded subject.
        WriteFile(MailRulesFileName(), "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F" "e\t=\t101\t-1\tBetreff\r\n");
        WriteIndex({"101\t1\tKunden\t0\t"}, {});
        m_store->LoadMailDatabase();
        // Bundles everything that may be changed or damaged on the way: a folded Bcc, the serial
        // mail field, an encoded subject, 8-bit Latin-1 text, a lone dot and a blank line at the
        // end. The literal is split before the e, which would otherwise be read as part of the hex
        // escape.
        const QByteArray raw = "From: =?UTF-8?Q?J=C3=BCrgen?= <j@x.de>\r\nTo: a@x.de\r\nBcc: b1@x.de, b2@x.de,\r\n"
                               " b3@x.de\r\nkelmar-SerialMail: yes\r\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
                               "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: 8bit\r\n"
                               "\r\nGr\xFC\xDF" "e\r\n.\r\nEnde\r\n\r\n";
        int folder = 0;
        const QString name = m_store->SaveMailToFile(raw, true, true, true, &folder);
        QCOMPARE(folder, 101);
        // The file is named by an upper-case GUID in braces, not by anything from the message.
        QVERIFY(QRegularExpression("^\\{[0-9A-F-]{36}\\}\\.eml$").match(name).hasMatch());
        // The expected file is the raw message with exactly three changes: Bcc with its
        // continuation line removed, the serial mail field removed, and a blank after the lone
        // dot.
        QByteArray expected = raw;
        expected.replace("Bcc: b1@x.de, b2@x.de,\r\n b3@x.de\r\n", "");
        expected.replace("kelmar-SerialMail: yes\r\n", "");
        expected.replace("\r\n.\r\n", "\r\n. \r\n");
        QCOMPARE(ReadFile(MailFolder + "/" + name), expected);
        QCOMPARE(MailValue(name, "EMAFOL").toInt(), 101);
        QCOMPARE(MailValue(name, "EMAUNR").toString(), QStringLiteral("T"));
        QCOMPARE(MailValue(name, "EMABCC").toString(), QString());
        QCOMPARE(MailValue(name, "EMASUB").toString(), QStringLiteral("Grüße"));
        QCOMPARE(FolderValue(101, "FOLUNR"), 1);
        // The row outlives the store.
        TUN_MailLocal_Form reloaded;
        // The pointer follows the second store while that one loads and is set back afterwards.
        // The first store is still alive, so the row can only have come from disk.
        UN_MailLocal_Form = &reloaded;
        reloaded.LoadMailDatabase();
        UN_MailLocal_Form = m_store.get();
        QCOMPARE(reloaded.dxMemFile->Lookup("EMAFIL", name, "EMAFOL").toInt(), 101);
        QCOMPARE(reloaded.dxMemFile->Lookup("EMAFIL", name, "EMASUB").toString(), QStringLiteral("Grüße"));
    }

    void receivingLeavesTheIndexFileAlone()
    {
        // Storing a mail writes its row to the journal, not the whole index.
        WriteFile(MailFolder + "/old.eml", Mail("Alt"));
        WriteIndex({}, {"old.eml\t2\tF\tAlt"});
        m_store->LoadMailDatabase();
        const QString index = TUN_MailLocal_Form::IndexFileName();
        const QString journal = TUN_MailLocal_Form::IndexJournalFileName();
        // Identifies the present state of the index file; if storing a mail rewrote it, the stamp
        // would differ.
        const QString stamp = MailIndexFileStamp(index);
        const QString first = m_store->SaveMailToFile(Mail("Eins"), true, true, true);
        const QString second = m_store->SaveMailToFile(Mail("Zwei"), true, true, true);
        QCOMPARE(MailIndexFileStamp(index), stamp);
        // Replaces the store without saving, so whatever is found afterwards was read from the
        // index and the journal.
        const auto reload = [&] {
            m_store = std::make_unique<TUN_MailLocal_Form>();
            UN_MailLocal_Form = m_store.get();
            m_store->LoadMailDatabase();
        };
        reload();
        QCOMPARE(MailValue(first, "EMASUB").toString(), QStringLiteral("Eins"));
        QCOMPARE(MailValue(second, "EMASUB").toString(), QStringLiteral("Zwei"));
        QCOMPARE(FolderValue(2, "FOLUNR"), 2);
        // A change of a journalled row: the later line wins.
        QVERIFY(m_store->dxMemFile->Locate("EMAFIL", first));
        m_store->dxMemFile->Edit();
        m_store->dxMemFile->FieldByName("EMAFOL")->SetValue(4);
        m_store->dxMemFile->Post();
        // Writes a second line for the same mail to the journal; the first one with folder 2 is
        // still in front of it.
        m_store->JournalCurrentMailIndexRow();
        reload();
        QCOMPARE(MailValue(first, "EMAFOL").toInt(), 4);
        QCOMPARE(FolderValue(2, "FOLUNR"), 1);
        // A line cut off by a crash is dropped; the lines before it stay.
        const QByteArray lines = ReadFile(journal);
        // Two bytes less make the last line incomplete, the one with folder 4. The mail falls back
        // to folder 2 from its earlier line.
        WriteFile(journal, lines.chopped(2));
        reload();
        QCOMPARE(MailValue(first, "EMAFOL").toInt(), 2);
        QCOMPARE(MailValue(second, "EMASUB").toString(), QStringLiteral("Zwei"));
        // Saving takes the journal in; a journal of the index file before
        // that save is void.
        m_store->SaveMailDatabase();
        QVERIFY(!QFile::exists(journal));
        // The old journal still holds the line with folder 4. Had it been applied to the newly
        // saved index, the mail would be in 4 and not in 2.
        WriteFile(journal, lines);
        reload();
        QCOMPARE(MailValue(first, "EMAFOL").toInt(), 2);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 3);
    }

    // The callback writes half a message and then fails. The exception must reach the caller with
    // its text, and neither a file, a journal nor a row may remain.
    void brokenReceiveLeavesNothing()
    {
        WriteIndex({}, {});
        m_store->LoadMailDatabase();
        // The listing is compared as a whole, so a leftover partial file under whatever name would
        // be noticed.
        const QStringList before = QDir(MailFolder).entryList(QDir::Files);
        QString error;
        try {
            m_store->ReceiveMailToFile("POP3 1 uid-a", [](QIODevice& out) {
                out.write("From: j@x.de\r\nSubject: Halb\r\n\r\nerste Zeile\r\n");
                throw std::runtime_error("Der Server hat die Verbindung beendet.");
            });
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, QStringLiteral("Der Server hat die Verbindung beendet."));
        QCOMPARE(QDir(MailFolder).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(TUN_MailLocal_Form::IndexJournalFileName()));
        QCOMPARE(m_store->dxMemFile->RecordCount(), 0);
    }

    void messageStoredBeforeIsRecognised()
    {
        // A run that was killed after it stored a mail but before it noted
        // the mail as fetched: the next run fetches it again.
        WriteIndex({}, {});
        m_store->LoadMailDatabase();
        // Same id and same bytes at each call, as when a server hands out a mail a second time.
        const auto receive = [&] {
            return m_store->ReceiveMailToFile("POP3 1 uid-a", [](QIODevice& out) { out.write(Mail("Eins")); }).EMAFIL;
        };
        const QString name = receive();
        // The second fetch returns the existing file name and adds no row.
        QCOMPARE(receive(), name);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 1);
        // Killed before the row was written: the file is there, the row not.
        QFile::remove(TUN_MailLocal_Form::IndexJournalFileName());
        m_store = std::make_unique<TUN_MailLocal_Form>();
        UN_MailLocal_Form = m_store.get();
        m_store->LoadMailDatabase();
        QCOMPARE(m_store->dxMemFile->RecordCount(), 0);
        // There is no row to compare with now, so the stored mail has to be recognised by its
        // file.
        QCOMPARE(receive(), name);
        m_store->ValidateMails("T");
        QCOMPARE(m_store->dxMemFile->RecordCount(), 1);
        QCOMPARE(MailValue(name, "EMASUB").toString(), QStringLiteral("Eins"));
        // The pattern also catches names with something after .eml, so a partial or second copy
        // would show.
        QCOMPARE(QDir(MailFolder).entryList({"*.eml*"}, QDir::Files), QStringList{name});
        // Another message under the same id on the server is another mail.
        const QString other = m_store->ReceiveMailToFile("POP3 1 uid-a", [](QIODevice& out) { out.write(Mail("Zwei")); }).EMAFIL;
        // The id alone does not make two mails the same; the content counts as well.
        QVERIFY(other != name);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 2);
        // So is one whose header block is the same and whose text is not.
        const TStoredMail corrected = m_store->ReceiveMailToFile("POP3 1 uid-a", [](QIODevice& out) {
            // Only the body differs, so comparing header blocks would wrongly take this for the
            // first mail.
            out.write(Mail("Eins").replace("Hallo", "Hallo, korrigiert"));
        });
        QVERIFY(corrected.New);
        QVERIFY(corrected.EMAFIL != name);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 3);
        // Three mails share the id by now, and the first is still found among them, not just the
        // latest one.
        const TStoredMail again = m_store->ReceiveMailToFile("POP3 1 uid-a", [](QIODevice& out) { out.write(Mail("Eins")); });
        QVERIFY(!again.New);
        QCOMPARE(again.EMAFIL, name);
        QCOMPARE(m_store->dxMemFile->RecordCount(), 3);
    }

    void readFlagAndReceipt()
    {
        WriteFile(MailFolder + "/r.eml", Mail("Bitte", "Disposition-Notification-To: j@x.de\r\n"));
        WriteIndex({}, {"r.eml\t2\tT\tBitte"});
        m_store->LoadMailDatabase();
        TMailMessage message;
        message.LoadFromFile(MailFolder + "/r.eml");
        // The message asks for a receipt, so marking it read asks the user, who answers No here.
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        m_store->SetMailRead("r.eml", message);
        QCOMPARE(MailValue("r.eml", "EMAUNR").toString(), QStringLiteral("F"));
        QCOMPARE(FolderValue(2, "FOLUNR"), 0);
        QCOMPARE(boxes.Texts.size(), 1);
        // Marking a mail as read reaches the index file without a separate save.
        QVERIFY(ReadFile(TUN_MailLocal_Form::IndexFileName()).contains("r.eml\t2\tF\t"));
        // The mail is already read: the unread count must not fall below 0, and the user must not
        // be asked a second time.
        m_store->SetMailRead("r.eml", message);
        QCOMPARE(FolderValue(2, "FOLUNR"), 0);
        QCOMPARE(boxes.Texts.size(), 1);
        const QString receipt = TUN_MailLocal_Form::ReturnReceiptText(message);
        QVERIFY(receipt.startsWith(QStringLiteral("Empfangsbestätigung\r\n-------------------\r\nMit dieser")));
        QVERIFY(receipt.contains(QStringLiteral("\r\nBetreff: Bitte\r\nVon: Jürgen <j@x.de>\r\nAn: a@x.de, \"B, C\" <b@x.de>\r\n")));
    }

    void saveAllAttachments()
    {
        TMailMessage message;
        message.LoadFromBytes(
            "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nText\r\n"
            "--B\r\nContent-Type: text/plain; name=a.txt\r\nContent-Disposition: attachment; filename=a.txt\r\n\r\nA\r\n"
            "--B\r\nContent-Type: text/plain; name=b.txt\r\nContent-Disposition: attachment; filename=b.txt\r\n\r\nB\r\n"
            "--B\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"../c.txt\"\r\n\r\nC\r\n"
            "--B--\r\n");
        // The text part is not counted as an attachment.
        QCOMPARE(TUN_MailLocal_Form::CountAttachments(message), 3);
        TMemTable list;
        list.AddField("ATTIND", TFieldType::ftInteger);
        list.AddField("ATTNAM", TFieldType::ftString, 300);
        list.Open();
        // Two rows are to be passed over, the one with a blank name and the one with part 9, which
        // does not exist. That leaves three files.
        const QList<QPair<int, QString>> rows = {{1, "a.txt"}, {2, " "}, {2, "b.txt"}, {3, "../c.txt"}, {9, "x.txt"}};
        for (const auto& r : rows) {
            list.Append();
            list.FieldByName("ATTIND")->SetValue(r.first);
            list.FieldByName("ATTNAM")->SetValue(r.second);
            list.Post();
        }
        // The current row is set on purpose, to check below that saving walks through the list and
        // comes back to it.
        list.SetCurrentRow(1);
        QTemporaryDir target;
        QDir(target.path()).mkdir("sub");
        // Saving into a subfolder gives ../c.txt a place to escape to that the test can look at;
        // it has to end up in sub as c.txt.
        const QString folder = target.path() + "/sub";
        QCOMPARE(m_store->SaveAllAttachmentsTo(message, &list, folder), 3);
        QCOMPARE(ReadFile(folder + "/a.txt"), QByteArray("A"));
        QCOMPARE(ReadFile(folder + "/c.txt"), QByteArray("C"));
        QVERIFY(!QFile::exists(target.path() + "/c.txt"));
        QCOMPARE(list.CurrentRow(), 1);
        // three conflicts: Yes, then Cancel on the second: the third stays
        WriteFile(folder + "/a.txt", "old");
        WriteFile(folder + "/b.txt", "old");
        WriteFile(folder + "/c.txt", "old");
        KcTest::BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Cancel});
        // Yes replaces a.txt, Cancel at b.txt ends the whole run. So one file is saved, two
        // questions are asked, and c.txt is never reached.
        QCOMPARE(m_store->SaveAllAttachmentsTo(message, &list, folder), 1);
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(ReadFile(folder + "/a.txt"), QByteArray("A"));
        QCOMPARE(ReadFile(folder + "/b.txt"), QByteArray("old"));
        QCOMPARE(ReadFile(folder + "/c.txt"), QByteArray("old"));
    }

    // Mailers that put blanks in front of the first header field: the
    // message still has its header and its text, in the index and shown.
    void blankBeforeTheFirstField_data()
    {
        QTest::addColumn<QByteArray>("head");
        // By the rules of a mail header a line that begins with a blank or tab continues the field
        // before it, but here there is none.
        QTest::newRow("field with a blank") << QByteArray(" From: Anna <a@x.de>\r\n");
        QTest::newRow("field with a tab") << QByteArray("\tFrom: Anna <a@x.de>\r\n");
        QTest::newRow("line of blanks") << QByteArray("   \r\nFrom: Anna <a@x.de>\r\n");
        // This line has no colon and belongs to no field, so it must be passed over without taking
        // the fields after it along.
        QTest::newRow("stray continuation") << QByteArray(" received somewhere\r\nFrom: Anna <a@x.de>\r\n");
    }
    void blankBeforeTheFirstField()
    {
        QFETCH(QByteArray, head);
        const QString file = MailFolder + "/b.eml";
        WriteFile(file, head + "Subject: Angebot\r\nDate: Tue, 01 Dec 2026 10:30:00 +0000\r\n"
                               "Content-Type: text/plain; charset=utf-8\r\n\r\nHallo\r\n");
        TMailMessage message;
        message.LoadFromFile(file);
        // The index row is built from the parsed message and its file, so a header read wrongly
        // would show here and not only in the message view.
        const TMailIndexRow row = TUN_MailLocal_Form::IndexRowOfMessage(message, file);
        QCOMPARE(row.EMASUB, QStringLiteral("Angebot"));
        QCOMPARE(row.EMAFRO, QStringLiteral("Anna <a@x.de>"));
        QCOMPARE(row.EMADAT, QDateTime(QDate(2026, 12, 1), QTime(10, 30), Qt::UTC).toLocalTime());
        // The text has to be seen as a part; a message whose header is taken for body would not
        // give just Hallo.
        QCOMPARE(message.PartCount(), 1);
        QCOMPARE(message.PartText(0).trimmed(), QStringLiteral("Hallo"));
    }

    // Base64 parts come whole, with or without their padding.
    void base64Attachments_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("padded") << QByteArray("QUJDRA==") << QByteArray("ABCD");
        // The last group is only RA: 12 bits, 8 of them used, giving D. Decoding only full groups
        // of four would lose it.
        QTest::newRow("one byte beyond, no padding") << QByteArray("QUJDRA") << QByteArray("ABCD");
        QTest::newRow("two bytes beyond, no padding") << QByteArray("QUJDREU") << QByteArray("ABCDE");
        // The padding after the first piece must not end the decoding: QUI= gives AB, Qw== gives
        // C.
        QTest::newRow("two pieces") << QByteArray("QUI=\r\nQw==") << QByteArray("ABC");
        // Groups of four run across the line breaks, so the line ends have to be removed before
        // the groups are formed: QUJD is ABC, REU is DE.
        QTest::newRow("lines") << QByteArray("QU\r\nJD\r\nREU") << QByteArray("ABCDE");
    }
    void base64Attachments()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, bytes);
        TMailMessage message;
        message.LoadFromBytes("Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\n"
                              "Text\r\n--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: "
                              "attachment; filename=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                              + encoded + "\r\n--B--\r\n");
        QTemporaryDir target;
        QVERIFY(TUN_MailLocal_Form::SaveAttachment(message, 1, target.filePath("a.bin")));
        QCOMPARE(ReadFile(target.filePath("a.bin")), bytes);
    }

    // A NUL byte in a header is dropped, the rest of the name stays; the
    // bytes of a binary body keep theirs.
    void nulInAnAttachmentName()
    {
        // An array and not a pointer, because its size has to include the bytes after a NUL.
        static const char raw[] =
            "Subject: Pr\0eise\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n"
            "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
            "Content-Disposition: attachment; filename=\"roh.bin\"\r\n\r\nA\0B\r\n"
            "--B\r\nContent-Type: application/pdf; name=\"Preis\0liste.pdf\"\r\n"
            "Content-Disposition: attachment; filename=\"Preis\0liste.pdf\"\r\n\r\nPDF\r\n--B--\r\n";
        TMailMessage message;
        // The length is given explicitly, less the closing NUL; without it the data would end at
        // the first NUL, inside the subject.
        message.LoadFromBytes(QByteArray(raw, sizeof raw - 1));
        QCOMPARE(message.Subject(), QStringLiteral("Preise"));
        QCOMPARE(message.PartCount(), 2);
        // The body must keep its NUL, so the expected value needs its length as well.
        QCOMPARE(message.PartData(0), QByteArray("A\0B", 3));
        QCOMPARE(message.PartFileName(1), QStringLiteral("Preisliste.pdf"));
    }

    // An encoded NUL in an RFC 2231 name is dropped as a raw one is: the rest
    // of the name and its extension stay (also read from a file, where the
    // parser reads the file in place).
    void encodedNulInAnAttachmentName_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("name");
        // Cut at the NUL, the name would be just rechnung and its extension would be lost.
        QTest::newRow("disposition") << QByteArray("Content-Type: text/plain\r\nContent-Disposition: attachment; "
                                                   "filename*=utf-8''rechnung%00.exe.txt\r\n")
                                     << "rechnung.exe.txt";
        // The NULs stand at the end of one piece and the start of the next, so both have to go
        // when the pieces are joined. %C3%BC is ü in UTF-8.
        QTest::newRow("continued, with umlauts") << QByteArray("Content-Type: application/pdf\r\nContent-Disposition: "
                                                               "attachment;\r\n filename*0*=utf-8''R%C3%BCck%00;\r\n"
                                                               " filename*1*=%00gabe.pdf\r\n")
                                                 << "Rückgabe.pdf";
        // The disposition has no file name, so the name of the content type is used, with its own
        // charset: E4 is ä in ISO-8859-1.
        QTest::newRow("type's name") << QByteArray("Content-Type: application/octet-stream; "
                                                   "name*=iso-8859-1''Pr%E4%00sentation.ppt\r\n"
                                                   "Content-Disposition: attachment\r\n")
                                     << "Präsentation.ppt";
        // Without the star after the parameter name the value is not percent-encoded, so %00 is
        // plain text and stays.
        QTest::newRow("plain value keeps its text") << QByteArray("Content-Type: text/plain\r\nContent-Disposition: "
                                                                  "attachment; filename=\"a%00b.txt\"\r\n")
                                                    << "a%00b.txt";
    }
    void encodedNulInAnAttachmentName()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QString, name);
        // The headers end in \r\n, and the \r\n before Inhalt supplies the blank line that ends
        // them.
        const QByteArray bytes = "From: a@b\r\nContent-Type: multipart/mixed; boundary=\"B\"\r\n\r\n--B\r\n"
                                 "Content-Type: text/plain\r\n\r\nText\r\n--B\r\n"
                                 + headers + "\r\nInhalt\r\n--B--\r\n";
        TMailMessage message;
        message.LoadFromBytes(bytes);
        QCOMPARE(message.PartFileName(1), name);
        QTemporaryDir dir;
        QFile file(dir.filePath("m.eml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TMailMessage stored;
        // The same bytes once more from a file, as reading takes a different way there.
        stored.LoadFromFile(file.fileName());
        QCOMPARE(stored.PartFileName(1), name);
    }

    // "Alles speichern": a name longer than the file system takes is cut,
    // keeps its extension and stays in the folder; every attachment of a
    // mail of many parts is saved.
    void saveAllAttachmentsOfLongNamesAndManyParts()
    {
        const int parts = 300;
        QByteArray bytes = "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nText\r\n";
        // 300 times ä is 600 bytes in UTF-8, well beyond a limit of 255 bytes, and the path in
        // front would lead out of the folder.
        const QString longName = "../" + QString(300, QChar(0x00E4)) + ".pdf";
        for (int i = 1; i <= parts; ++i)
            bytes += "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=a"
                     + QByteArray::number(i) + ".pdf\r\n\r\n" + QByteArray::number(i) + "\r\n";
        bytes += "--B--\r\n";
        TMailMessage message;
        message.LoadFromBytes(bytes);
        TMemTable list;
        list.AddField("ATTIND", TFieldType::ftInteger);
        // Wide enough to hold the long name, so that the cutting under test is done by the saving
        // and not by the table.
        list.AddField("ATTNAM", TFieldType::ftString, 1000);
        list.Open();
        for (int i = 1; i <= parts; ++i) {
            list.Append();
            list.FieldByName("ATTIND")->SetValue(i);
            list.FieldByName("ATTNAM")->SetValue(i == 1 ? longName : QStringLiteral("a%1.pdf").arg(i));
            list.Post();
        }
        QTemporaryDir target;
        QDir(target.path()).mkdir("sub");
        const QDir folder(target.path() + "/sub");
        QCOMPARE(m_store->SaveAllAttachmentsTo(message, &list, folder.path()), parts);
        // Counting the files as well as the return value shows that no attachment overwrote
        // another.
        QCOMPARE(folder.entryList(QDir::Files).size(), parts);
        // The parent folder holds no file, so ../ was not followed.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 0);
        QCOMPARE(ReadFile(folder.filePath(QStringLiteral("a%1.pdf").arg(parts))), QByteArray::number(parts));
        const QStringList cut = folder.entryList({QString(QChar(0x00E4)) + "*"}, QDir::Files);
        QCOMPARE(cut.size(), 1);
        QVERIFY(cut.first().endsWith(".pdf"));
        // The limit counts bytes of the encoded name, not characters, so the length is taken after
        // encoding.
        QVERIFY(QFile::encodeName(cut.first()).size() <= 255);
        // The content 1 proves that the shortened name belongs to the first attachment.
        QCOMPARE(ReadFile(folder.filePath(cut.first())), QByteArray("1"));
    }

    // Taking the attachments off a mail (an answer) grows with the number of
    // parts, not with its square: the parts the walks over the message look
    // at stay a few times the number of parts.
    void removingAttachmentsIsLinear_data()
    {
        QTest::addColumn<int>("parts");
        // Two sizes, eight times apart: the same factor of 3 has to hold for both, which quadratic
        // work could not meet.
        QTest::newRow("2 000 attachments") << 2000;
        QTest::newRow("16 000 attachments") << 16000;
    }
    void removingAttachmentsIsLinear()
    {
        QFETCH(int, parts);
        QByteArray bytes = "Content-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: text/plain\r\n\r\nText\r\n";
        for (int i = 0; i < parts; ++i)
            bytes += "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=a.pdf\r\n\r\nA\r\n";
        bytes += "--B--\r\n";
        TMailMessage message;
        message.LoadFromBytes(bytes);
        QCOMPARE(message.PartCount(), parts + 1);
        // The counter belongs to the class and keeps running, so only the difference tells what
        // this one call did. Counting parts instead of time makes the result independent of the
        // machine.
        const qint64 before = TMailMessage::PartsWalked();
        message.RemoveAttachments();
        const qint64 walked = TMailMessage::PartsWalked() - before;
        QCOMPARE(message.PartCount(), 1);
        // parts + 2 is the attachments, the text part and the multipart around them. For 2 000
        // attachments the limit is 6 006, where a walk per attachment would look at millions.
        QVERIFY2(walked <= 3 * qint64(parts + 2), qPrintable(QStringLiteral("%1 parts looked at").arg(walked)));
    }
};

KC_TEST_MAIN(TestMailStore)
#include "tst_mailstore.moc"
