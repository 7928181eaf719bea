// The stored file of a document against a real database: the bytes of the
// stream, a binary file taken in and written out again, the size and name
// rules of the columns, the folding of link folders, the columns a change
// of kind empties, the stored file going with its document, and an import
// that fails midway changing nothing.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "archive/documents/DK_DocumentRecord.h"
#include "archive/documents/DK_DocumentStore.h"
#include "core/app/TempFolder.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace DocumentStore;

// Qt Test runs each private slot as a test, feeds it the rows of its _data slot if it has one, and
// calls init() before and cleanup() after every row, so even the pure name and size checks start
// with a fresh database and folder. The stored-file tests go from NewDocument() through
// OpenDocument() to a TDocumentRecord on that table, then check the database with separate selects
// and not through the record.
class TestDocumentStore : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void kiloBytes_data();
    void kiloBytes();
    void fileExtension_data();
    void fileExtension();
    void cutFileName_data();
    void cutFileName();
    void linkFolders_data();
    void linkFolders();
    void webPages_data();
    void webPages();
    void emptyFileGivesTheEightByteStream();
    void binaryFileComesBackUnchanged();
    void secondImportReplacesTheStream();
    void longNameIsCutKeepingItsExtension();
    void failedImportKeepsTheOldFile();
    void kindSwitchEmptiesTheOtherKinds();
    void storedFileGoesWithItsDocument();

private:
    int NewDocument(const QString& kind = QStringLiteral("FIL"));
    // The returned table belongs to m_table and lives only until the next OpenDocument() or
    // cleanup(). A TDocumentRecord built on it must not be used after that.
    IBTable* OpenDocument(int doknum);
    QString WriteFile(const QString& name, const QByteArray& bytes);
    // Gives the raw column as stored, not the unpacked file, so tests can compare the stream
    // itself.
    QByteArray StoredStream(int doknum) const;
    // Each list entry is one row, with its columns joined by "|", which is the form the expected
    // strings are written in.
    QStringList Committed(const QString& sql) const { return KcTest::CommittedRows(*m_db, sql); }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IBTable> m_table;
};

void TestDocumentStore::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // TempFolder is a program-wide setting, so it has to point into this test's own directory
    // before CreateTempFolder() is called.
    m_dir = std::make_unique<QTemporaryDir>();
    TempFolder = m_dir->filePath("Temp");
    CreateTempFolder();
}

void TestDocumentStore::cleanup()
{
    // The table holds pointers to the database and transaction of m_db and so has to go before it.
    // The private temporary folder is likewise removed while m_dir, which contains it, still
    // exists.
    m_table.reset();
    RemovePrivateTempFolder();
    m_db.reset();
    m_dir.reset();
}

int TestDocumentStore::NewDocument(const QString& kind)
{
    const int doknum = NewDocumentNumber(m_db->Transaction(), 1);
    // The row starts with the title 'Neues Dokument' and no file, link or web columns, so whatever
    // a test finds there later was put there by the test or the import.
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, REFTYP, REFNUM) "
                          "values (1, :D, :T, 'Neues Dokument', 'ALL', -1)",
                          {{"D", doknum}, {"T", kind}});
    return doknum;
}

IBTable* TestDocumentStore::OpenDocument(int doknum)
{
    // Assigning the new table destroys the one from the previous call, and pointers to that one
    // are invalid from here on.
    m_table = std::make_unique<IBTable>();
    m_table->Database = m_db->Database();
    m_table->Transaction = m_db->Transaction();
    m_table->TableName = "T_DK00001";
    // The filter leaves just the one document, so First() stands on it and the record works on the
    // right row.
    m_table->Filter = QString("MANDAT = 1 and DOKNUM = %1").arg(doknum);
    m_table->Filtered = true;
    m_table->Open();
    m_table->First();
    return m_table.get();
}

QString TestDocumentStore::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // A failed open or short write gives a null path, which callers hand straight to ImportFile().
    // On success the file is closed when the function returns, so buffered bytes are on disk
    // before the import reads them.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray TestDocumentStore::StoredStream(int doknum) const
{
    return IBSQL::SelectValue(m_db->Transaction(), "select DOKFIL from T_DK00002 where MANDAT = 1 and DOKNUM = :D",
                              {{"D", doknum}})
        .toByteArray();
}

void TestDocumentStore::kiloBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("kb");
    // Qt Test insists that a value has exactly the type of its column, hence the qint64 around
    // each literal.
    QTest::newRow("empty") << qint64(0) << 0;
    // Sizes are rounded down: 1023 / 1024 gives 0, and 1500 / 1024 gives 1.
    QTest::newRow("1023 bytes") << qint64(1023) << 0;
    QTest::newRow("1024 bytes") << qint64(1024) << 1;
    QTest::newRow("1500 bytes") << qint64(1500) << 1;
    QTest::newRow("2048 bytes") << qint64(2048) << 2;
    QTest::newRow("50 MB") << qint64(50) * 1024 * 1024 << 51200;
}

void TestDocumentStore::kiloBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(int, kb);
    QCOMPARE(KiloBytes(bytes), kb);
}

void TestDocumentStore::fileExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("plain") << "Brief.pdf" << ".PDF";
    // Only the part after the last dot counts.
    QTest::newRow("several dots") << "Angebot.v2.final.docx" << ".DOCX";
    QTest::newRow("mail") << "Antwort.eml" << ".EML";
    // The limit of 10 includes the dot: ".abcdefghijklm" has 14 characters, and the dot with nine
    // letters remains.
    QTest::newRow("cut to 10") << "Daten.abcdefghijklm" << ".ABCDEFGHI";
    QTest::newRow("none") << "LIESMICH" << "";
    // A dot in a folder name must not be taken for the start of an extension.
    QTest::newRow("dot of the folder") << "/tmp/ordner.neu/LIESMICH" << "";
}

void TestDocumentStore::fileExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(FileExtension(name), extension);
}

void TestDocumentStore::cutFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("cut");
    QTest::newRow("fits") << "Brief.pdf" << 50 << "Brief.pdf";
    // The 64 characters are brought to 50 by shortening the stem only: 46 letters plus the four of
    // ".pdf".
    QTest::newRow("stem shortened") << QString(60, 'a') + ".pdf" << 50 << QString(46, 'a') + ".pdf";
    QTest::newRow("no extension") << QString(60, 'b') << 50 << QString(50, 'b');
    // An extension of 61 characters cannot be kept within 50, so the name is simply cut at the
    // end: "a." plus 48 letters.
    QTest::newRow("extension too long") << "a." + QString(60, 'c') << 50 << "a." + QString(48, 'c');
}

void TestDocumentStore::cutFileName()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QString, cut);
    QCOMPARE(CutFileName(name, length), cut);
}

void TestDocumentStore::linkFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("folded");
    QTest::newRow("below the program") << "/opt/kc/Vorlagen" << "/srv/daten" << "/opt/kc" << "<<Start>>/Vorlagen";
    QTest::newRow("below the server") << "/srv/daten/Kunden" << "/srv/daten" << "/opt/kc" << "<<Server>>/Kunden";
    // The match ignores case and a slash at the end of the server folder, while the rest of the
    // path keeps its spelling.
    QTest::newRow("any case") << "/SRV/Daten/Kunden" << "/srv/daten/" << "/opt/kc" << "<<Server>>/Kunden";
    // Both folders match here. Trying the program folder first would give "<<Start>>/server/Akten"
    // instead.
    QTest::newRow("server inside the program: server first")
        << "/opt/kc/server/Akten" << "/opt/kc/server" << "/opt/kc" << "<<Server>>/Akten";
    // A server setting of blanks counts as none and must not match anything.
    QTest::newRow("no server setting") << "/opt/kc/Akten" << " " << "/opt/kc" << "<<Start>>/Akten";
    QTest::newRow("elsewhere") << "/home/anna" << "/srv/daten" << "/opt/kc" << "/home/anna";
    // "/srv/daten" is a text prefix of "/srv/daten2/x" but not a parent folder, so the path stays
    // as it is.
    QTest::newRow("only at a folder boundary") << "/srv/daten2/x" << "/srv/daten" << "/opt/kc" << "/srv/daten2/x";
}

void TestDocumentStore::linkFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, server);
    QFETCH(QString, program);
    QFETCH(QString, folded);
    // The way back is compared in lower case because folding loses the spelling of the replaced
    // part: "/SRV/Daten/Kunden" opens as "/srv/daten/Kunden". Rows with a blank server skip it.
    QCOMPARE(FoldLinkFolder(folder, server, program), folded);
    // Opening gives the folder back.
    if (!server.trimmed().isEmpty())
        QCOMPARE(LinkPath(folded, "a.txt", server, program).toLower(), (folder + "/a.txt").toLower());
}

void TestDocumentStore::webPages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("https") << "https://example.org/a?b=1" << "https://example.org/a?b=1";
    QTest::newRow("bare host") << "www.example.org" << "http://www.example.org";
    QTest::newRow("mailto") << "mailto:info@example.org" << "mailto:info@example.org";
    // For this and the next two schemes the URL must come back invalid, which the test turns into
    // an empty string.
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("other scheme") << "smb://server/share/x.exe" << "";
}

void TestDocumentStore::webPages()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    const QUrl got = WebPageUrl(text);
    QCOMPARE(got.isValid() ? got.toString() : QString(), url);
}

void TestDocumentStore::emptyFileGivesTheEightByteStream()
{
    const int doknum = NewDocument();
    TDocumentRecord record(OpenDocument(doknum));
    QVERIFY(record.ImportFile(WriteFile("leer.txt", QByteArray())));
    QCOMPARE(StoredStream(doknum).toHex(' '), QByteArray("78 da 03 00 00 00 00 01"));
    // KOMSIZ is the stream's size in whole kilobytes, so its eight bytes count as 0. The title has
    // changed from 'Neues Dokument' to the file name.
    QCOMPARE(Committed(QString("select DOKTXT, FILNAM, FILEXT, FILSIZ, KOMSIZ from T_DK00001 where DOKNUM = %1").arg(doknum)),
             QStringList{"leer.txt|leer.txt|.TXT|0|0"});
    // The work file is gone.
    QVERIFY(!QFile::exists(TDocumentRecord::WorkFileName()));
}

void TestDocumentStore::binaryFileComesBackUnchanged()
{
    // The 17 extra bytes leave a remainder: 307217 / 1024 must be stored as 300. The loop below
    // sets every byte, so none stays uninitialized.
    QByteArray bytes(300 * 1024 + 17, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(42);
    // Every seventh byte is random over the full range and the others count from 0 to 250, so zero
    // bytes and bytes above 127 both occur. Code treating the data as text would damage them.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 7 == 0 ? generator.bounded(256) : i % 251);
    const int doknum = NewDocument();
    TDocumentRecord record(OpenDocument(doknum));
    QVERIFY(record.ImportFile(WriteFile("daten.bin", bytes)));
    const QByteArray stream = StoredStream(doknum);
    QCOMPARE(stream.left(2).toHex(), QByteArray("78da"));
    // The packed size is taken from the stream actually stored, as the test cannot know beforehand
    // how far the bytes shrink.
    QCOMPARE(Committed(QString("select FILSIZ, KOMSIZ from T_DK00001 where DOKNUM = %1").arg(doknum)),
             QStringList{QString("300|%1").arg(stream.size() / 1024)});
    const QString target = m_dir->filePath("zurueck.bin");
    QCOMPARE(record.ExtractStoredFile(target), target);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), bytes);
    // Without a path: a new file of the private temporary folder.
    const QString temp = record.ExtractStoredFile(QString(), ".bin");
    QVERIFY2(temp.startsWith(PrivateTempFolder() + "/{"), qPrintable(temp));
    // Masking leaves just the read bits of group and others, and both must be off.
    QCOMPARE(QFileInfo(PrivateTempFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

void TestDocumentStore::secondImportReplacesTheStream()
{
    const int doknum = NewDocument();
    TDocumentRecord record(OpenDocument(doknum));
    QVERIFY(record.ImportFile(WriteFile("eins.txt", "eins")));
    // The same record imports again without being reopened, so it has to cope with a stream row
    // that already exists.
    QVERIFY(record.ImportFile(WriteFile("zwei.txt", "zwei zwei")));
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"1"});
    QCOMPARE(Committed(QString("select DOKTXT from T_DK00001 where DOKNUM = %1").arg(doknum)), QStringList{"zwei.txt"});
    const QString target = m_dir->filePath("back.txt");
    QCOMPARE(record.ExtractStoredFile(target), target);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), QByteArray("zwei zwei"));
}

void TestDocumentStore::longNameIsCutKeepingItsExtension()
{
    // The name has 124 characters. DOKTXT keeps 50 of them (46 + 4) and FILNAM 100 (96 + 4), so
    // each column is cut from the full name by its own limit.
    const QString name = QString(120, QChar(0x00E4)) + ".pdf"; // "ä" counts one character
    const int doknum = NewDocument();
    TDocumentRecord record(OpenDocument(doknum));
    QVERIFY(record.ImportFile(WriteFile(name, "%PDF")));
    QCOMPARE(Committed(QString("select DOKTXT, FILNAM, FILEXT from T_DK00001 where DOKNUM = %1").arg(doknum)),
             QStringList{QString(46, QChar(0x00E4)) + ".pdf|" + QString(96, QChar(0x00E4)) + ".pdf|.PDF"});
}

void TestDocumentStore::failedImportKeepsTheOldFile()
{
    const int doknum = NewDocument();
    TDocumentRecord record(OpenDocument(doknum));
    QVERIFY(record.ImportFile(WriteFile("alt.txt", "alter Inhalt")));
    const QByteArray before = StoredStream(doknum);
    // The row's post fails after the stream was written.
    IBSQL::Exec(m_db->Transaction(), "create exception E_KCTEST 'Dokument gesperrt'");
    // The trigger refuses only the name 'neu.txt', so the import of "alt.txt" above is untouched
    // and just the second one fails.
    IBSQL::Exec(m_db->Transaction(),
                "create trigger TR_KCTEST for T_DK00001 before update as begin "
                "if (new.FILNAM = 'neu.txt') then exception E_KCTEST; end");
    // The trigger has to be committed to take effect for the import, and a new transaction is then
    // needed for the work that follows.
    m_db->Transaction()->Commit();
    m_db->Transaction()->StartTransaction();
    // This replaces the table under the first record, so the rest of the test uses a new record on
    // the new table.
    OpenDocument(doknum);
    TDocumentRecord again(m_table.get());
    // It must exist before the import, since the failure is reported in a message box that would
    // otherwise wait for a user.
    KcTest::BoxAnswerer boxes;
    QVERIFY(!again.ImportFile(WriteFile("neu.txt", "neuer Inhalt")));
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().startsWith("Beim Laden ist ein Fehler aufgetreten.")
                 && boxes.Texts.first().contains("Dokument gesperrt"),
             qPrintable(boxes.Texts.first()));
    // The stream was already replaced when the post failed, so finding the old bytes shows that
    // both steps were undone together.
    QCOMPARE(StoredStream(doknum), before);
    QCOMPARE(Committed(QString("select DOKTXT, FILNAM from T_DK00001 where DOKNUM = %1").arg(doknum)),
             QStringList{"alt.txt|alt.txt"});
    // The row in the window still shows the old file.
    QCOMPARE(m_table->FieldByName("FILNAM")->AsString(), QString("alt.txt"));
}

void TestDocumentStore::kindSwitchEmptiesTheOtherKinds()
{
    const int doknum = NewDocument();
    IBTable* table = OpenDocument(doknum);
    TDocumentRecord record(table);
    QVERIFY(record.ImportFile(WriteFile("brief.txt", "Hallo")));
    table->Edit();
    // NewDocument() leaves the link and note columns null, so they are filled here; otherwise
    // their being empty afterwards would prove nothing.
    table->FieldByName("LNKNAM")->SetValue("alt.txt");
    table->FieldByName("INFTXT")->SetValue("{\\rtf1 Notiz}");
    table->FieldByName("DOKTYP")->SetValue("WEB");
    table->FieldByName("WEBNAM")->SetValue("https://example.org");
    table->Post();
    // Called after the post, when DOKTYP is already WEB: the columns of the other kinds go, and
    // WEBNAM stays.
    record.ClearOtherKinds();
    // The coalesce values tell null from merely empty: a size of 0 or an empty text would show as
    // such and fail the comparison.
    QCOMPARE(Committed(QString("select DOKTYP, WEBNAM, coalesce(FILNAM, '-'), coalesce(FILEXT, '-'), "
                               "coalesce(FILSIZ, -1), coalesce(KOMSIZ, -1), coalesce(LNKNAM, '-'), "
                               "coalesce(INFTXT, '-') from T_DK00001 where DOKNUM = %1")
                           .arg(doknum)),
             QStringList{"WEB|https://example.org|-|-|-1|-1|-|-"});
    QCOMPARE(Committed(QString("select count(*) from T_DK00002 where DOKNUM = %1").arg(doknum)), QStringList{"0"});
}

void TestDocumentStore::storedFileGoesWithItsDocument()
{
    const int doknum = NewDocument();
    const int other = NewDocument();
    // Each record ends with its pass of the loop, before the next OpenDocument() destroys the
    // table it works on.
    for (int d : {doknum, other}) {
        TDocumentRecord record(OpenDocument(d));
        QVERIFY(record.ImportFile(WriteFile("x.txt", "x")));
    }
    m_table.reset();
    // The delete is plain SQL and bypasses TDocumentRecord, so the stored file has to go through
    // the database's own rules. The second document shows that only the matching row goes.
    KcTest::ExecCommitted(m_db->Transaction(), "delete from T_DK00001 where MANDAT = 1 and DOKNUM = :D", {{"D", doknum}});
    QCOMPARE(Committed("select DOKNUM from T_DK00002 order by DOKNUM"), QStringList{QString::number(other)});
}

// A Q_OBJECT class declared in a .cpp file needs its generated .moc included after the class, or
// its slots cannot be found and linking fails.
KC_TEST_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
