// The mail archive: filling folder "Archiv" up to a date and returning its
// mails, packing it into an archive file and loading that back (200 mails
// and an empty message file), a crafted archive that is refused, and each
// step with a failure in the middle: nothing changes and the error says why.
#include "support/MailStoreFiles.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/app/CompressFiles.h"
#include "core/util/Globals.h"
#include "mail/store/MailArchive.h"
#include "mail/store/MailIndexFile.h"
#include "mail/store/UN_MailLocal.h"
#include "platform/ib/MemTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Exercises filling, returning, packing and loading the archive on a real local mail store, and
// compares the index rows, message files and unread counts afterwards. The helpers read the global
// UN_MailLocal_Form, the same store that the fixture creates anew for each test and that the
// MailArchive calls work on. A test adds mails, runs one or more steps and compares the result
// with literal rows or with a TStoreState taken before. Archiving is a round trip: a mail moves to
// folder 7 with its origin noted, may leave for the archive file and come back, and finally
// returns to that origin.
int Unread(int folder)
{
    return UN_MailLocal_Form->dxMemFolder->Lookup(QStringLiteral("IDENTI"), folder, QStringLiteral("FOLUNR")).toInt();
}

// Every index row as "file folder origin unread date", sorted.
QStringList IndexState()
{
    QStringList rows;
    TMemTable* index = UN_MailLocal_Form->dxMemFile;
    for (int r = 0; r < index->RecordCount(); ++r) {
        // Reading goes through the table's current row and leaves it on the last one. A test that
        // wants to edit a certain row must therefore position the table after calling this.
        index->SetCurrentRow(r);
        const TMailIndexRow row = UN_MailLocal_Form->CurrentMailIndexRow();
        rows << QString("%1 %2 %3 %4 %5 %6")
                    .arg(row.EMAFIL)
                    .arg(row.EMAFOL)
                    .arg(row.EMAARC)
                    .arg(row.EMAUNR, row.EMASUB, row.EMADAT.toString(Qt::ISODate));
    }
    rows.sort();
    return rows;
}

// Sorted by name, so that two listings of the same files compare equal.
QStringList MailFiles() { return QDir(MailFolder).entryList({"*.eml"}, QDir::Files, QDir::Name); }

// The state a failed step must leave: index rows, index file, message files, unread counts.
struct TStoreState {
    QStringList Rows;
    QByteArray IndexFile;
    QStringList Files;
    QList<int> Unread;
    // The leading :: is needed because the member Unread hides the function of that name inside
    // the struct. The four folders are the ones the tests use: 2, 4, 7 for the archive, and the
    // added 101.
    static TStoreState Now()
    {
        return {IndexState(), KcTest::ReadFile(TUN_MailLocal_Form::IndexFileName()), MailFiles(),
                {::Unread(2), ::Unread(4), ::Unread(7), ::Unread(101)}};
    }
    bool operator==(const TStoreState&) const = default;
};

// The archive format stores its count and lengths as 8 bytes, lowest byte first; the conversion
// gives the same bytes on every machine.
QByteArray Int64(qint64 v)
{
    const qint64 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 8);
}

} // namespace

class TestMailArchive : public KcTest::TestBase {
    Q_OBJECT
    std::unique_ptr<KcTest::LocalMailStore> m_mail;
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_archive;

    // Writes the message file and appends its index row in memory; the index file on disk is not
    // touched. Null bytes mean the standard text, while QByteArray("") is empty but not null and
    // gives a file of length 0.
    void AddMail(const QString& file, int folder, const QDateTime& date, bool unread, const QByteArray& bytes = {})
    {
        KcTest::WriteFile(TUN_MailLocal_Form::MailFilePath(file),
                          bytes.isNull() ? "Subject: " + file.toUtf8() + "\r\n\r\nText\r\n" : bytes);
        TMailIndexRow row;
        row.EMAFIL = file;
        row.EMAFOL = folder;
        row.EMAUNR = unread ? "T" : "F";
        row.EMASUB = "Betreff " + file;
        row.EMADAT = date;
        m_mail->Store->AppendMailIndexRow(row);
    }
    // The index file cannot be written: its folder is a file now.
    void BreakIndexFolder()
    {
        const QString folder = MailFolder + "/Database";
        QVERIFY(QDir(folder).removeRecursively());
        KcTest::WriteFile(folder, "kein Ordner");
    }
    // The folder comes back empty, without its index file. After this only the rows, message files
    // and counts can be compared with an earlier state, not the index file.
    void RepairIndexFolder()
    {
        QFile::remove(MailFolder + "/Database");
        QDir().mkdir(MailFolder + "/Database");
    }

private slots:
    void init()
    {
        TestBase::init();
        m_temp = std::make_unique<QTemporaryDir>();
        TempFolder = m_temp->filePath("Temp");
        QDir().mkdir(TempFolder);
        // The archive lies beside the Temp folder, not in it, so a leftover next to the archive
        // can be told from one in Temp.
        m_archive = m_temp->filePath("Archiv.emails");
        m_mail = std::make_unique<KcTest::LocalMailStore>();
        m_mail->Store->SaveMailDatabase();
        m_mail->Store->LoadMailDatabase();
        // Folder 101 isn't part of the saved index, so every LoadMailDatabase() in a test has to
        // be followed by this call again.
        m_mail->Store->InsertFolder(0, 101, MailFolderNo::Inbox, "Kunden", 7);
    }
    void cleanup()
    {
        m_mail.reset();
        m_temp.reset();
    }

    void fillUpToTheDayAndReturn()
    {
        const QDate day(2025, 12, 31);
        // The limit is midnight at the start of the day, and that moment is included: 00:00:00
        // moves while 00:00:01 stays.
        AddMail("vortag.eml", 2, QDateTime(day.addDays(-1), QTime(23, 59)), true);
        AddMail("mitternacht.eml", 101, QDateTime(day, QTime(0, 0)), true);
        AddMail("tagsueber.eml", 2, QDateTime(day, QTime(0, 0, 1)), true); // after 0:00: stays
        AddMail("gesendet.eml", 4, QDateTime(day.addYears(-3), QTime(8, 0)), false);
        AddMail("schon.eml", 7, QDateTime(day.addYears(-3), QTime(8, 0)), false);
        // AddMail() appends, so the last row is schon.eml. It gets origin 4, as if an earlier fill
        // had moved it out of that folder.
        UN_MailLocal_Form->dxMemFile->Last();
        UN_MailLocal_Form->dxMemFile->Edit();
        UN_MailLocal_Form->dxMemFile->FieldByName("EMAARC")->SetValue(4);
        UN_MailLocal_Form->dxMemFile->Post();
        QCOMPARE(Unread(2), 2);

        // Moved are vortag, mitternacht and gesendet; schon.eml lies in the archive already and
        // isn't counted.
        QCOMPARE(MailArchive::Fill(*UN_MailLocal_Form, day), 3);
        // The third value is the origin: the folder the mail came from, or -1 for a mail that
        // isn't archived.
        QCOMPARE(IndexState(), QStringList({"gesendet.eml 7 4 F Betreff gesendet.eml 2022-12-31T08:00:00",
                                            "mitternacht.eml 7 101 T Betreff mitternacht.eml 2025-12-31T00:00:00",
                                            "schon.eml 7 4 F Betreff schon.eml 2022-12-31T08:00:00",
                                            "tagsueber.eml 2 -1 T Betreff tagsueber.eml 2025-12-31T00:00:01",
                                            "vortag.eml 7 2 T Betreff vortag.eml 2025-12-30T23:59:00"}));
        // The unread counts move with the mails: folder 2 goes from 2 to 1, folder 101 from 1 to
        // 0, and the archive gets both.
        QCOMPARE(Unread(2), 1);
        QCOMPARE(Unread(101), 0);
        QCOMPARE(Unread(7), 2);
        // The index file holds it.
        UN_MailLocal_Form->LoadMailDatabase();
        UN_MailLocal_Form->InsertFolder(0, 101, MailFolderNo::Inbox, "Kunden", 7);
        QCOMPARE(IndexState().filter(" 7 ").size(), 4);
        // A second time moves nothing.
        QCOMPARE(MailArchive::Fill(*UN_MailLocal_Form, day), 0);

        // Returns every archived mail, so schon.eml from the earlier fill goes back to folder 4 as
        // well.
        QCOMPARE(MailArchive::Return(*UN_MailLocal_Form), 4);
        QCOMPARE(IndexState(), QStringList({"gesendet.eml 4 -1 F Betreff gesendet.eml 2022-12-31T08:00:00",
                                            "mitternacht.eml 101 -1 T Betreff mitternacht.eml 2025-12-31T00:00:00",
                                            "schon.eml 4 -1 F Betreff schon.eml 2022-12-31T08:00:00",
                                            "tagsueber.eml 2 -1 T Betreff tagsueber.eml 2025-12-31T00:00:01",
                                            "vortag.eml 2 -1 T Betreff vortag.eml 2025-12-30T23:59:00"}));
        QCOMPARE(Unread(2), 2);
        QCOMPARE(Unread(101), 1);
        QCOMPARE(Unread(7), 0);
    }

    void returnKeepsMailsWhoseFolderIsGone()
    {
        // Both mails are archived but can't go back: weg.eml gets origin 150, a folder that
        // doesn't exist, and ohne.eml keeps -1, no origin at all. They must stay visible in the
        // archive instead of landing in no folder.
        AddMail("weg.eml", 7, QDateTime(QDate(2020, 1, 1), QTime()), false);
        AddMail("ohne.eml", 7, QDateTime(QDate(2020, 1, 1), QTime()), false);
        UN_MailLocal_Form->dxMemFile->Locate("EMAFIL", "weg.eml");
        UN_MailLocal_Form->dxMemFile->Edit();
        UN_MailLocal_Form->dxMemFile->FieldByName("EMAARC")->SetValue(150);
        UN_MailLocal_Form->dxMemFile->Post();
        QCOMPARE(MailArchive::Return(*UN_MailLocal_Form), 0);
        QCOMPARE(IndexState().filter(" 7 ").size(), 2);
    }

    void packAndLoadTwoHundredMails()
    {
        const QDateTime date(QDate(2023, 5, 17), QTime(9, 30, 15));
        // Odd numbers go to folder 2 and even ones to 101, 100 each. Every third mail from 0 to
        // 198 is unread, which makes 67.
        for (int i = 0; i < 200; ++i)
            AddMail(QString("m%1.eml").arg(i, 3, 10, QChar('0')), i % 2 ? 2 : 101, date.addSecs(i), i % 3 == 0);
        AddMail("leer.eml", 2, date, false, QByteArray(""));
        AddMail("neu.eml", 2, QDateTime::currentDateTime(), true);
        // A row whose message file is missing; it can't be packed and so must survive the packing.
        AddMail("ohnedatei.eml", 7, date, false);
        QFile::remove(TUN_MailLocal_Form::MailFilePath("ohnedatei.eml"));
        // The 200 mails and leer.eml move. neu.eml is too recent, and ohnedatei.eml is in the
        // archive folder already.
        QCOMPARE(MailArchive::Fill(*UN_MailLocal_Form, QDate(2024, 1, 1)), 201);
        const QStringList archived = IndexState().filter(QRegularExpression("^(m|leer)"));
        QCOMPARE(archived.size(), 201);
        // Read before packing, because the packing removes the file from the store.
        const QByteArray someMail = KcTest::ReadFile(TUN_MailLocal_Form::MailFilePath("m007.eml"));

        KcTest::WriteFile(m_archive, "altes Archiv");
        QCOMPARE(MailArchive::SaveToFile(*UN_MailLocal_Form, m_archive, 3), 201);
        // The mails left the store; the one without a file stays in the archive folder.
        QCOMPARE(MailFiles(), QStringList({"neu.eml"}));
        // Left are neu.eml and ohnedatei.eml.
        QCOMPARE(IndexState().size(), 2);
        QCOMPARE(Unread(7), 0);
        QVERIFY(!QFile::exists(TempFolder + "/Files.txt"));
        QVERIFY(KcTest::ReadFile(TUN_MailLocal_Form::IndexFileName()).contains("ohnedatei.eml"));
        QVERIFY(!KcTest::ReadFile(TUN_MailLocal_Form::IndexFileName()).contains("m007.eml"));

        // The archive's last file is the index lines, dates in ISO 8601.
        QDir().mkdir(m_temp->filePath("auspacken"));
        // The 201 mails and the index list.
        QCOMPARE(ReadArchiveFile(m_archive, m_temp->filePath("auspacken"), nullptr), 202);
        const QByteArray list = KcTest::ReadFile(m_temp->filePath("auspacken/Files.txt"));
        QVERIFY(list.startsWith("\xEF\xBB\xBF" "m000.eml\t7\t"));
        QVERIFY(list.contains("\t2023-05-17T09:30:15\t"));
        // Every line ends with CRLF, the last one too, and the list has no line for itself.
        QCOMPARE(list.count("\r\n"), 201);
        QCOMPARE(KcTest::ReadFile(m_temp->filePath("auspacken/leer.eml")), QByteArray());

        // Loading is refused while the archive folder holds a mail; then it
        // brings back every mail with its values.
        QVERIFY(MailArchive::HasMails(*UN_MailLocal_Form));
        // Removing the last row of the archive folder is what allows the loading; no file has to
        // go, since this mail has none.
        UN_MailLocal_Form->dxMemFile->Locate("EMAFIL", "ohnedatei.eml");
        UN_MailLocal_Form->dxMemFile->Delete();
        QCOMPARE(MailArchive::LoadFromFile(*UN_MailLocal_Form, m_archive), 201);
        // The rows equal those taken before packing, so folder, origin, unread mark, subject and
        // date all survived the round trip.
        QCOMPARE(IndexState().filter(QRegularExpression("^(m|leer)")), archived);
        QCOMPARE(KcTest::ReadFile(TUN_MailLocal_Form::MailFilePath("m007.eml")), someMail);
        QVERIFY(QFileInfo(TUN_MailLocal_Form::MailFilePath("leer.eml")).isFile());
        QCOMPARE(Unread(7), 67);
        QVERIFY(!QFile::exists(MailArchive::UnpackFolder()));
        // The index file holds them; returning puts them back where they were.
        UN_MailLocal_Form->LoadMailDatabase();
        UN_MailLocal_Form->InsertFolder(0, 101, MailFolderNo::Inbox, "Kunden", 7);
        QCOMPARE(IndexState().filter(QRegularExpression("^(m|leer)")), archived);
        QCOMPARE(MailArchive::Return(*UN_MailLocal_Form), 201);
        // These are the 100 even-numbered mails, back in folder 101 with their origin cleared.
        QCOMPARE(IndexState().filter(" 101 -1 ").size(), 100);

        // Loaded a second time (folder "Archiv" emptied): every mail is there already.
        QCOMPARE(MailArchive::LoadFromFile(*UN_MailLocal_Form, m_archive), 0);
    }

    void craftedArchiveIsRefused()
    {
        AddMail("bleibt.eml", 2, QDateTime(QDate(2020, 1, 1), QTime()), false);
        const TStoreState before = TStoreState::Now();
        // A first good record, then one that climbs out of the folder.
        QByteArray archive = Int64(2);
        for (const QByteArray& name : {QByteArray("gut.eml"), QByteArray("../../boese.eml")}) {
            QFile f(TUN_MailLocal_Form::MailFilePath("bleibt.eml"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QVERIFY(ZlibCompressStream(f, out, 6));
            archive += Int64(name.size()) + name + Int64(f.size()) + out.data();
        }
        KcTest::WriteFile(m_archive, archive);
        try {
            MailArchive::LoadFromFile(*UN_MailLocal_Form, m_archive);
            QFAIL("the archive was taken");
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(text.startsWith("Fehler beim Dekomprimieren der Datei \"" + m_archive + "\"."), qPrintable(text));
            // The message names the offending entry as well as the archive.
            QVERIFY2(text.contains("../../boese.eml"), qPrintable(text));
        }
        // The first record was good, yet it isn't in the store either: an archive is taken as a
        // whole or not at all.
        QVERIFY(TStoreState::Now() == before);
        QVERIFY(!QFile::exists(MailArchive::UnpackFolder()));
        // Checked in the Temp folder and in its parent, where a name with leading ".." could end
        // up.
        QVERIFY(!QFile::exists(m_temp->filePath("boese.eml")));
        QVERIFY(!QFile::exists(TempFolder + "/boese.eml"));
    }

    // Each step with a failure in the middle (the index file cannot be
    // written once the rows have changed, the archive is packed, the mails
    // are copied): nothing changes, and the error says why.
    void failureInTheMiddleChangesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("fill") << "fill";
        QTest::newRow("return") << "return";
        QTest::newRow("save") << "save";
        QTest::newRow("load") << "load";
    }
    void failureInTheMiddleChangesNothing()
    {
        QFETCH(QString, step);
        const QDateTime old(QDate(2020, 1, 1), QTime(10, 0));
        // Three mails in folder 101 and one in folder 2, all unread and before the 2021 limit, so
        // each step has four mails to move and counts in two folders to restore.
        for (const char* name : {"a.eml", "b.eml", "c.eml"})
            AddMail(name, 101, old, true);
        AddMail("d.eml", 2, old, true);
        // Filling has to start with mails outside the archive; the other steps need them inside.
        if (step != "fill")
            QCOMPARE(MailArchive::Fill(*UN_MailLocal_Form, QDate(2021, 1, 1)), 4);
        // Loading needs a real archive and an empty archive folder, which the packing provides;
        // e.eml gives the store something that must stay. The other steps get a dummy file, so
        // that packing has an old archive to leave alone.
        if (step == "load") {
            QCOMPARE(MailArchive::SaveToFile(*UN_MailLocal_Form, m_archive, 2), 4);
            AddMail("e.eml", 2, old, true);
        } else {
            KcTest::WriteFile(m_archive, "altes Archiv");
        }
        // Taken after the set-up but before the index folder breaks, because it reads the index
        // file.
        const TStoreState before = TStoreState::Now();
        const QByteArray oldArchive = KcTest::ReadFile(m_archive);

        BreakIndexFolder();
        try {
            if (step == "fill")
                MailArchive::Fill(*UN_MailLocal_Form, QDate(2021, 1, 1));
            else if (step == "return")
                MailArchive::Return(*UN_MailLocal_Form);
            else if (step == "save")
                MailArchive::SaveToFile(*UN_MailLocal_Form, m_archive, 2);
            else
                MailArchive::LoadFromFile(*UN_MailLocal_Form, m_archive);
            QFAIL("the step went through");
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            // All four steps fail at the same point and must pass on the reason, with the index
            // file's name in it.
            QVERIFY2(text.contains("Files.txt\" kann nicht geschrieben werden."), qPrintable(text));
        }
        RepairIndexFolder();
        // Compared piece by piece, since the index file itself is gone after the repair.
        QCOMPARE(IndexState(), before.Rows);
        QCOMPARE(MailFiles(), before.Files);
        QCOMPARE(QList<int>({Unread(2), Unread(4), Unread(7), Unread(101)}), before.Unread);
        // For "save" this means the old archive is still there byte for byte, although the new one
        // was already packed.
        QCOMPARE(KcTest::ReadFile(m_archive), oldArchive);
        QVERIFY(!QFile::exists(TempFolder + "/Files.txt"));
        QVERIFY(!QFile::exists(MailArchive::UnpackFolder()));
        // Hidden files are listed too, so a half-finished archive under another name beside the
        // real one would show up.
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Archiv.emails"}));
    }
};

KC_TEST_MAIN(TestMailArchive)
#include "tst_mailarchive.moc"
