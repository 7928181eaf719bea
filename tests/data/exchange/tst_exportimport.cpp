// The database export and import against real databases: how values are
// written and read, file references that would leave the set's folder,
// privilege lines that are not what the export writes, a round trip of a
// populated database into another one, a consistent snapshot while others
// write, values that pass exactly, generators past the loaded numbers, an
// export that fails half-way, broken or cut sets, memo and picture files
// changed in place and an import ended before its commit that change nothing
// (and whose forced writes the next login switches on again), sets of older
// versions (without marks, or without the marks of their files), users and
// privileges through the Firebird server, and the window.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/DataRegistration.h"
#include "data/connection/DB_Catalogue.h"
#include "data/exchange/Global_IBExportImport.h"
#include "data/exchange/IBExportFileSet.h"
#include "data/exchange/IBExportImportWork.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/IBSecurityService.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

using namespace KcData;
using namespace ExportFileSet;

namespace {

const QStringList NoExportTables = {"T_SY00001", "T_SY10000", "T_AD00050", "T_AD00060",
                                    "T_FI00050", "T_MA00050", "T_MA00051", "T_PJ00060"};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every row of every exported table as text, sorted, for comparing two
// databases. A text, memo or blob that is NULL counts as empty: the set has
// one form for both.
QStringList Content(IBTransaction* tr)
{
    QStringList all;
    for (const QString& table : UserTables(tr)) {
        if (NoExportTables.contains(table))
            continue;
        const QList<TColumn> columns = TableColumns(tr, table);
        IBSQL q(tr);
        q.SetSQL("select * from " + table);
        q.ExecQuery();
        QStringList rows;
        while (q.Next()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = q.Value(i);
                const IBFieldType t = columns[i].Type;
                const bool emptyIsNull = t == IBFieldType::String || t == IBFieldType::FixedChar
                    || t == IBFieldType::Memo || t == IBFieldType::Blob;
                if (v.isNull())
                    values << (emptyIsNull ? QString() : QString("<null>"));
                else if (v.metaType().id() == QMetaType::QByteArray)
                    values << QString::fromLatin1(v.toByteArray().toHex());
                else if (v.metaType().id() == QMetaType::QDateTime)
                    values << v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
                else
                    values << v.toString();
            }
            rows << table + "|" + values.join("|");
        }
        rows.sort();
        all << rows;
    }
    return all;
}

int Count(IBTransaction* tr, const QString& sql)
{
    return IBSQL::SelectValue(tr, sql).toInt();
}

// The indexes of the tables that are switched off, and whether the import's
// mark for them stands.
QStringList InactiveIndexes(IBTransaction* tr)
{
    QStringList names;
    for (const QVariantList& row :
         IBSQL::SelectRows(tr, "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$INDEX_INACTIVE = 1 "
                               "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        names << row.value(0).toString();
    if (Count(tr, "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'KC_IMPORT_INDEXES'") > 0)
        names << "mark";
    return names;
}

// Two tenants with addresses, notes, pictures and contacts: umlauts, memos
// holding tabs and line breaks, binary pictures, dates, time stamps with and
// without a time, NULLs, and a contact made by another user (its CREUSR is
// kept by a trigger).
void Populate(const KcTest::TestDatabase& db)
{
    IBTransaction* tr = db.Transaction();
    Exec(tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zweite Firma Äöüß')");
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, SYSDAT, KONDAT, NOTICE, PICTUR, BEWERT) values "
             "(1, 1, 'Jürgen', '2024-03-05 14:07:09.123', '1931-12-24', :N, :P, 3)",
         {{"N", QString("{\\rtf1 Zeile 1\tmit Tab\r\nZeile 2 \\'e4 <<File>>Memo\\x}")},
          {"P", QByteArray::fromHex("00010203fffe0d0a09ff00")}});
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, SYSDAT) values (1, 2, 'O''Neill', '2024-03-05 00:00')");
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NOTICE) values (2, 1, 'Zoë', '')");
    Exec(tr, "insert into T_AD00003 (MANDAT, ADRNUM, MEMNUM, MEMBEZ, MEMDAT, MEMTXT) values "
             "(1, 1, 1, 'Notiz €', '2020-02-29', 'Text der Notiz')");
    Exec(tr, "insert into T_AD00002 (MANDAT, ADRNUM, PICNUM, PICBEZ, PICTUR) values (2, 1, 1, 'Bild', :P)",
         {{"P", QByteArray(70000, '\x5a')}});
    // An appointment without a special kind: the set writes its NULL kind as
    // an empty value, which the kind's check rule refuses as a text.
    Exec(tr, "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, ACCUSR, TERUSR, SYSDAT, TERSTR, TEREND, CAPTIO, PRIVAT, "
             "TERTYP, REFTYP, REFNUM, STATUS, OPTINS, SPZTER) values (1, 1, 'SYSDBA', 'SYSDBA', 'SYSDBA', "
             "current_timestamp, '2027-03-28 02:30', '2027-03-28 08:30', 'Umstellung', 'F', 0, 'ALL', -1, 0, 0, null)");
    // A contact of another user: the database keeps its CREUSR.
    Exec(tr, "grant all on T_KT00001 to ERNA");
    auto erna = db.Connect("ERNA");
    IBTransaction ernaTr;
    ernaTr.SetDefaultDatabase(erna.get());
    Exec(&ernaTr, "insert into T_KT00001 (MANDAT, KONNUM, KONDAT, REFTYP, REFNUM, ADRNUM) values "
                  "(2, 7, '2023-01-02', 'ALL', 0, 1)");
    ernaTr.Commit();
}

QString Export(const KcTest::TestDatabase& db, const QString& folder, const TExportImportReport& report = {})
{
    const QString file = folder + "/kelmar_cm.txt";
    TExportOptions options;
    options.DatabaseVersion = "1.6.0";
    options.NoExport = NoExportTables;
    ExportDatabase(db.Database(), file, options, report);
    return file;
}

TImportResult Import(const KcTest::TestDatabase& db, const QString& file, bool ignoreError = false)
{
    TImportOptions options;
    options.NoDeleteTables = {"T_SY00001", "T_SY10000"};
    options.IgnoreError = ignoreError;
    const TImportResult r = ImportDatabase(db.Database(), file, options);
    db.Transaction()->CommitRetaining();
    return r;
}

// Imports the set into a database with a tenant of its own, which must
// refuse it with a message that begins with its file and line and holds
// the text given, and leave the database as it was; the check without a
// load says the same. error: the message.
void RefusedUnchanged(const QString& file, const QString& message, QString& error)
{
    KcTest::TestDatabase b;
    Exec(b.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Bleibt')");
    const QStringList before = Content(b.Transaction());
    const TImportResult r = Import(b, file);
    error = r.Error;
    QVERIFY(!r.Loaded);
    QVERIFY2(r.Error.startsWith("Datei kelmar_cm.txt, Zeile ") && r.Error.contains(message), qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), before);
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_ST00001 where MANDAT = 9"), 1);
    QCOMPARE(InactiveIndexes(b.Transaction()), QStringList());
    QCOMPARE(CheckSet(file).Error, r.Error);
}

QList<QByteArray> Lines(const QString& file)
{
    QList<QByteArray> lines = ReadAll(file).split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// The set as a version without marks wrote it: the lines of the marks gone.
QByteArray WithoutMarks(const QByteArray& set)
{
    QList<QByteArray> kept;
    for (const QByteArray& line : set.split('\n'))
        if (!line.startsWith("***** Rows:") && !line.startsWith("***** File:") && !line.startsWith("***** Memo:")
            && !line.startsWith("***** Blob:") && !line.startsWith("***** User:") && !line.startsWith("***** End:"))
            kept << line;
    return kept.join('\n');
}

// The set as the versions with marks but without file marks wrote it: the
// file marks gone, the end mark over the bytes before it as they are then.
QByteArray WithoutFileMarks(const QByteArray& set)
{
    QList<QByteArray> kept;
    for (const QByteArray& line : set.split('\n'))
        if (!line.startsWith("***** File:"))
            kept << line;
    QByteArray older = kept.join('\n');
    const qsizetype end = older.lastIndexOf("***** End: ");
    const QByteArray blocks = older.mid(end).split(' ').value(2);
    older.truncate(end);
    return older + "***** End: " + blocks + ' ' + MarkHash(QCryptographicHash::hash(older, QCryptographicHash::Md5))
           + "\r\n";
}

} // namespace

class TestExportImport : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // The program builds the import rules at start-up.
    void init()
    {
        TestBase::init();
        CreateImportRules();
    }
    void encodeValue_data();
    void encodeValue();
    void rowTexts_data();
    void rowTexts();
    void readControls();
    void referencedFile_data();
    void referencedFile();
    void privilegeStatement_data();
    void privilegeStatement();
    void roundTrip();
    void snapshotWhileOthersWrite();
    void exactValues();
    void rowLinesAsEncoded();
    void generatorsPastLoadedNumbers();
    void failedExportLeavesNoSet();
    void killedExportsFolderGoes();
    void memoFolders();
    void brokenSetChangesNothing_data();
    void brokenSetChangesNothing();
    void longBlockEndsAtItsRow_data();
    void longBlockEndsAtItsRow();
    void damagedSetRefused_data();
    void damagedSetRefused();
    void changedFileRefused_data();
    void changedFileRefused();
    void fileMarksAndEarlierSets();
    void noSetRefused_data();
    void noSetRefused();
    void importEndedBeforeCommit();
    void switchedOffUntilTheImportEnds();
    void onlyTheAdministratorImports();
    void olderVersionConverted();
    void usersThroughTheServer();
    void window();
};

void TestExportImport::encodeValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("written");
    QTest::newRow("text controls and prefix") << QVariant("a\tb\r\nc<<File>>d") << int(IBFieldType::String) << 0
                                              << "a b  cFiled";
    QTest::newRow("text NULL") << QVariant() << int(IBFieldType::String) << 0 << "";
    QTest::newRow("integer") << QVariant(-42) << int(IBFieldType::Integer) << 0 << "-42";
    QTest::newRow("decimal") << QVariant(1.5) << int(IBFieldType::Numeric) << -2 << "1.5";
    QTest::newRow("decimal whole") << QVariant(2.0) << int(IBFieldType::Numeric) << -2 << "2";
    QTest::newRow("decimal negative") << QVariant(-1234567.25) << int(IBFieldType::Numeric) << -4 << "-1234567.25";
    QTest::newRow("date") << QVariant(QDate(1931, 12, 24)) << int(IBFieldType::Date) << 0 << "24.12.1931";
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << int(IBFieldType::TimeStamp)
                              << 0 << "05.03.2024";
    QTest::newRow("time stamp") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)))
                                << int(IBFieldType::TimeStamp) << 0 << "05.03.2024 14:07:09.123";
    QTest::newRow("boolean") << QVariant(true) << int(IBFieldType::Boolean) << 0 << "1";
    QTest::newRow("decimal beyond a double")
        << QVariant::fromValue(IBScaled{1234567890123456789LL, 4}) << int(IBFieldType::Numeric) << -4
        << "123456789012345.6789";
    QTest::newRow("decimal smallest") << QVariant::fromValue(IBScaled{-9223372036854775807LL - 1, 2})
                                      << int(IBFieldType::Numeric) << -2 << "-92233720368547758.08";
    QTest::newRow("time ten-thousandths") << QVariant::fromValue(IBClock{QDate(), 297301234})
                                          << int(IBFieldType::Time) << 0 << "08:15:30.1234";
    QTest::newRow("time stamp milliseconds") << QVariant::fromValue(IBClock{QDate(2024, 3, 5), 508291230})
                                             << int(IBFieldType::TimeStamp) << 0 << "05.03.2024 14:07:09.123";
}

void TestExportImport::encodeValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, written);
    TColumn c;
    c.Type = IBFieldType(type);
    c.Scale = scale;
    c.Size = 100;
    QCOMPARE(EncodeValue(value, c), written);
    // What is written reads back as the same value (texts in their changed form).
    if (!written.isEmpty()) {
        const TConverted back = ConvertValue(written, c, QDir::tempPath());
        QVERIFY2(back.Error.isEmpty(), qPrintable(back.Error));
        QCOMPARE(EncodeValue(back.Value.metaType().id() == QMetaType::QString && c.Type == IBFieldType::Numeric
                                 ? QVariant(back.Value.toString().toDouble())
                                 : back.Value,
                             c),
                 written);
    }
}

// The rows of a table as the export writes them, straight from the bytes
// the database gives: a text as EncodeValue writes it, a memo as its bytes
// in a file.
void TestExportImport::rowTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("controls and prefix") << QString("a\tb\r\nc<<File>>d");
    QTest::newRow("prefix in prefix") << QString("<<<<File>>File>>");
    QTest::newRow("umlauts") << QString("Jürgen € ß");
    QTest::newRow("blanks") << QString("  zwei  ");
    QTest::newRow("empty") << QString();
}

void TestExportImport::rowTexts()
{
    QFETCH(QString, text);
    KcTest::TestDatabase db;
    Exec(db.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, PRIVAT, NOTICE) values (1, 1, :T, 'T', :N)",
         {{"T", text}, {"N", text + "\r\n{\\rtf1 \t}"}});
    db.Transaction()->CommitRetaining();
    QTemporaryDir dir;
    const QString file = Export(db, dir.path());
    const QList<QByteArray> lines = Lines(file);
    const qsizetype block = lines.indexOf("***** Table: T_AD00001");
    QVERIFY(block >= 0);
    const QList<QByteArray> names = lines[block + 1].split('\t');
    const QList<QByteArray> row = lines[block + 2].split('\t');
    QCOMPARE(row.size(), names.size());
    TColumn string;
    string.Type = IBFieldType::String;
    QCOMPARE(QString::fromUtf8(row[names.indexOf("VORNAM")]), EncodeValue(text, string));
    QCOMPARE(row[names.indexOf("PRIVAT")], QByteArray("T"));
    QCOMPARE(row[names.indexOf("NOTICE")], QByteArray("<<File>>Memo\\1\\Memo1.rtf"));
    QCOMPARE(ReadAll(dir.filePath("Memo/1/Memo1.rtf")), (text + "\r\n{\\rtf1 \t}").toUtf8());
}

void TestExportImport::readControls()
{
    QCOMPARE(ControlValue("xx ***** TABLE:  T_AD00001 ", "***** Table:"), std::optional<QString>("T_AD00001"));
    QVERIFY(!ControlValue("T_AD00001", "***** Table:"));
    QCOMPARE(VersionNumber("1.6.2"), 162);
    QCOMPARE(VersionNumber("eins"), 0);
    QCOMPARE(VersionNumber(""), 0);
    // Only "UTF8" exactly decodes UTF-8; anything else is the Windows code page.
    const QByteArray bytes = QString("Grüße €").toUtf8();
    QCOMPARE(DecodeRow(bytes, "UTF8"), QString("Grüße €"));
    QCOMPARE(DecodeRow(bytes, "utf8"), QString("GrÃ¼ÃŸe â‚¬"));
    QCOMPARE(DecodeRow(QByteArray("\x80\xe4"), "NONE"), QString("€ä"));
    // Empty values: NULL for numbers and dates, empty for texts and blobs; a
    // number or date that cannot be read is refused.
    TColumn number{"N", IBFieldType::Integer, 0, 0, false};
    QVERIFY(ConvertValue("", number, QDir::tempPath()).Value.isNull());
    QVERIFY(!ConvertValue("12a", number, QDir::tempPath()).Error.isEmpty());
    number.NotNull = true;
    QVERIFY(!ConvertValue("", number, QDir::tempPath()).Error.isEmpty());
    const TColumn text{"T", IBFieldType::String, 3, 0, false};
    QCOMPARE(ConvertValue("", text, QDir::tempPath()).Value, QVariant(QString("")));
    QVERIFY(!ConvertValue("vier", text, QDir::tempPath()).Error.isEmpty());
    const TColumn date{"D", IBFieldType::Date, 0, 0, false};
    QVERIFY(!ConvertValue("31.02.2020", date, QDir::tempPath()).Error.isEmpty());
}

void TestExportImport::referencedFile_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("inside");
    QTest::newRow("memo") << "<<File>>Memo\\Memo1.rtf" << true;
    QTest::newRow("memo in a numbered folder") << "<<File>>Memo\\1\\Memo1.rtf" << true;
    QTest::newRow("prefix twice") << "<<File>>Memo\\<<File>>Memo1.rtf" << true;
    QTest::newRow("parent") << "<<File>>..\\geheim.txt" << false;
    QTest::newRow("parent inside path") << "<<File>>Memo\\..\\..\\geheim.txt" << false;
    QTest::newRow("absolute") << "<<File>>/etc/passwd" << false;
    QTest::newRow("drive") << "<<File>>C:\\Windows\\win.ini" << false;
    QTest::newRow("link out of the folder") << "<<File>>Memo\\link.rtf" << false;
    QTest::newRow("folder itself") << "<<File>>Memo\\.." << false;
    QTest::newRow("folder that is a link") << "<<File>>Linked\\geheim.txt" << false;
}

void TestExportImport::referencedFile()
{
    QFETCH(QString, value);
    QFETCH(bool, inside);
    QTemporaryDir outside;
    WriteAll(outside.filePath("geheim.txt"), "geheim");
    QTemporaryDir dir;
    const QString set = dir.filePath("set");
    QVERIFY(QDir().mkpath(set + "/Memo"));
    WriteAll(set + "/Memo/Memo1.rtf", "{\\rtf1 x}");
    QVERIFY(QDir().mkpath(set + "/Memo/1"));
    WriteAll(set + "/Memo/1/Memo1.rtf", "{\\rtf1 x}");
    QVERIFY(QFile::link(outside.filePath("geheim.txt"), set + "/Memo/link.rtf"));
    QVERIFY(QFile::link(outside.path(), set + "/Linked"));
    QCOMPARE(bool(ReferencedFile(set, value)), inside);
    // Refused when read as a column value too.
    const TColumn memo{"M", IBFieldType::Memo, 0, 0, false};
    const TConverted v = ConvertValue(value, memo, set);
    QCOMPARE(v.Error.isEmpty(), inside);
    if (inside)
        QCOMPARE(v.Value.toByteArray(), QByteArray("{\\rtf1 x}"));
}

void TestExportImport::privilegeStatement_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("statement"); // empty: refused
    QTest::newRow("revoke all") << "revoke all on T_AD00001 from ERNA ;" << "revoke all on T_AD00001 from ERNA";
    QTest::newRow("revoke execute") << "revoke execute on procedure P_AD00001N from ERNA ;"
                                    << "revoke execute on procedure P_AD00001N from ERNA";
    QTest::newRow("grant select") << "grant select on T_AD00001 to ERNA ;" << "grant select on T_AD00001 to ERNA";
    QTest::newRow("grant references") << "grant references on T_AD00001 to ERNA ;"
                                      << "grant references on T_AD00001 to ERNA";
    QTest::newRow("grant execute") << "grant execute on procedure P_AD00001N to ERNA ;"
                                   << "grant execute on procedure P_AD00001N to ERNA";
    QTest::newRow("drop") << "drop table T_AD00001 ;" << "";
    QTest::newRow("second statement") << "grant select on T_AD00001 to ERNA ; drop table T_AD00001 ;" << "";
    QTest::newRow("grant option") << "grant select on T_AD00001 to ERNA with grant option ;" << "";
    QTest::newRow("role") << "grant RDB$ADMIN to ERNA ;" << "";
    QTest::newRow("to SYSDBA") << "revoke all on T_AD00001 from SYSDBA ;" << "";
    QTest::newRow("system table") << "grant update on RDB$RELATIONS to ERNA ;" << "";
    QTest::newRow("quoted name") << "grant select on \"T_AD00001\" to ERNA ;" << "";
    QTest::newRow("without end") << "grant select on T_AD00001 to ERNA" << "";
}

void TestExportImport::privilegeStatement()
{
    QFETCH(QString, line);
    QFETCH(QString, statement);
    QCOMPARE(PrivilegeStatement(line).value_or(QString()), statement);
}

void TestExportImport::roundTrip()
{
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    int records = 0;
    TExportImportReport report;
    report.Record = [&records](int) { ++records; };
    const QString file = Export(a, dir.path(), report);
    QVERIFY(records > 0);

    // The main file: header, one block per table, memo and blob files.
    const QList<QByteArray> lines = Lines(file);
    QCOMPARE(lines.value(0), QByteArray("***** Version: 1.6.0"));
    QCOMPARE(lines.value(1), QByteArray("***** Coding: UTF8"));
    QVERIFY(lines.contains("***** Table: T_AD00001"));
    QVERIFY(!lines.contains("***** Table: T_SY10000"));
    const int at = int(lines.indexOf("***** Table: T_ST00001"));
    QCOMPARE(lines.value(at + 1), QByteArray("MANDAT\tMDTEXT"));
    QCOMPARE(lines.value(at + 2), QByteArray("1\tMandant 1"));
    QCOMPARE(lines.value(at + 3), QString("2\tZweite Firma Äöüß").toUtf8());
    QCOMPARE(lines.value(at + 4), QByteArray());
    QVERIFY(QFile::exists(dir.filePath("Memo/1/Memo1.rtf")));
    QVERIFY(QFile::exists(dir.filePath("Blob/1/Blob1.blo")));
    QVERIFY(QDir(dir.filePath("User")).exists());

    // Into another database that holds other data: afterwards it holds the
    // same rows, the triggers are on again, and the contact kept its user.
    KcTest::TestDatabase b;
    Exec(b.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Weg')");
    Exec(b.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM) values (9, 1, 'Weg')");
    const QStringList triggers = UserTriggers(b.Transaction(), true);
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(r.Version, 160);
    QCOMPARE(Content(b.Transaction()), Content(a.Transaction()));
    QCOMPARE(UserTriggers(b.Transaction(), true), triggers);
    QCOMPARE(IBSQL::SelectValue(b.Transaction(), "select CREUSR from T_KT00001 where KONNUM = 7").toString(),
             QString("ERNA"));
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_CL00001 where TERNUM = 1 and SPZTER is null"), 1);
    QCOMPARE(IBSQL::SelectValue(b.Transaction(), "select NOTICE from T_AD00001 where MANDAT = 1 and ADRNUM = 1")
                 .toString(),
             QString("{\\rtf1 Zeile 1\tmit Tab\r\nZeile 2 \\'e4 <<File>>Memo\\x}"));

    // Without deleting first, the same rows again collide; ignoring the
    // errors skips them.
    TImportOptions again;
    again.PreDelete = false;
    const TImportResult twice = ImportDatabase(b.Database(), file, again);
    QVERIFY(!twice.Loaded);
    QVERIFY2(twice.Error.contains("T_AD00001") && twice.Error.contains("Datensatz 1"), qPrintable(twice.Error));
    // In German, with what to do, not the server's words.
    QVERIFY2(twice.Error.contains("Ein Datensatz mit demselben Schlüssel ist schon vorhanden")
                 && twice.Error.contains("Importfehler ignorieren") && !twice.Error.contains("violation"),
             qPrintable(twice.Error));
    again.IgnoreError = true;
    QVERIFY(ImportDatabase(b.Database(), file, again).Loaded);
    b.Transaction()->CommitRetaining();
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_AD00001"), 3);
}

void TestExportImport::snapshotWhileOthersWrite()
{
    KcTest::TestDatabase a;
    const QStringList before = Content(a.Transaction());
    // Another workplace adds a tenant while the export reads the first table.
    auto other = a.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    bool written = false;
    TExportImportReport report;
    report.Table = [&](const QString&) {
        if (!written) {
            written = true;
            Exec(&otherTr, "insert into T_ST00001 (MANDAT, MDTEXT) values (5, 'Neu')");
            otherTr.Commit();
        }
    };
    QTemporaryDir dir;
    const QString file = Export(a, dir.path(), report);
    QVERIFY(written);
    QVERIFY(!ReadAll(file).contains("\r\n5\tNeu\r\n"));
    KcTest::TestDatabase b;
    QVERIFY(Import(b, file).Loaded);
    QCOMPARE(Content(b.Transaction()), before);
}

void TestExportImport::brokenSetChangesNothing_data()
{
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<QString>("message"); // a part of the message
    QTest::newRow("date") << QByteArray("\t24.12.1931\t") << QByteArray("\t31.13.1931\t")
                          << "T_AD00001, Datensatz 1: KONDAT";
    QTest::newRow("values missing") << QByteArray("2\tZweite Firma") << QByteArray("2 Zweite Firma")
                                    << "T_ST00001, Datensatz 2";
    QTest::newRow("reference outside") << QByteArray("<<File>>Memo\\1\\Memo1.rtf")
                                       << QByteArray("<<File>>Memo\\..\\..\\passwd") << "T_AD00001, Datensatz 1";
    QTest::newRow("unknown column") << QByteArray("MANDAT\tMDTEXT") << QByteArray("MANDAT\tMDTEXT; drop")
                                    << "T_ST00001";
    QTest::newRow("key twice") << QByteArray("1\tMandant 1\r\n") << QByteArray("1\tMandant 1\r\n1\tMandant 1\r\n")
                               << "T_ST00001, Datensatz 2: Ein Datensatz mit demselben Schlüssel ist schon vorhanden";
    QTest::newRow("text too long") << QByteArray("\tNotiz €\t") << QByteArray(QString("\t%1\t").arg(QString(51, 'x')).toUtf8())
                                   << "T_AD00003, Datensatz 1: MEMBEZ";
}

void TestExportImport::brokenSetChangesNothing()
{
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(QString, message);
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    // A set of an older version, without marks: its rows are checked as
    // they are loaded.
    QByteArray set = WithoutMarks(ReadAll(file));
    QVERIFY2(set.contains(find), find.constData());
    set.replace(find, replace);
    WriteAll(file, set);

    KcTest::TestDatabase b;
    Exec(b.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Bleibt')");
    const QStringList before = Content(b.Transaction());
    const QStringList triggers = UserTriggers(b.Transaction(), true);
    const TImportResult r = Import(b, file);
    QVERIFY(!r.Loaded);
    QVERIFY2(r.Error.contains(message) && r.Error.startsWith("Datei kelmar_cm.txt, Zeile "), qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), before);
    QCOMPARE(UserTriggers(b.Transaction(), true), triggers);
    // The plain indexes the load went without are built again.
    QCOMPARE(InactiveIndexes(b.Transaction()), QStringList());
}

void TestExportImport::longBlockEndsAtItsRow_data()
{
    // A block of 3000 rows, many batches of the thread that reads ahead,
    // with one row that cannot be stored: a value far down, or a key that
    // the store refuses while the reading is far ahead of it.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("ignore");
    QTest::newRow("value far down") << 2500 << false << false;
    QTest::newRow("key near the top") << 3 << true << false;
    QTest::newRow("key skipped") << 3 << true << true;
}

void TestExportImport::longBlockEndsAtItsRow()
{
    QFETCH(int, row);
    QFETCH(bool, key);
    QFETCH(bool, ignore);
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    QByteArray set = WithoutMarks(ReadAll(file));
    const QByteArray first = "1\tMandant 1\r\n";
    const qsizetype at = set.indexOf(first);
    QVERIFY(at > 0);
    const int line = int(set.left(at).count('\n')) + 1; // the block's first row
    QByteArray rows = first;
    for (int i = 2; i <= 3000; ++i) {
        const QByteArray number = i == row ? QByteArray(key ? "100" : "x") : QByteArray::number(98 + i);
        rows += number + "\tMandant " + QByteArray::number(i) + "\r\n";
    }
    set.replace(at, first.size(), rows);
    WriteAll(file, set);

    KcTest::TestDatabase b;
    const QStringList before = Content(b.Transaction());
    const TImportResult r = Import(b, file, ignore);
    if (ignore) {
        QVERIFY2(r.Loaded, qPrintable(r.Error));
        // 2999 of the block's rows and the second tenant after them.
        QCOMPARE(Count(b.Transaction(), "select count(*) from T_ST00001"), 3000);
        return;
    }
    QVERIFY(!r.Loaded);
    const QString where = QString("Datei kelmar_cm.txt, Zeile %1").arg(line + row - 1);
    const QString what = QString("T_ST00001, Datensatz %1: ").arg(row)
                         + (key ? "Ein Datensatz mit demselben Schlüssel" : "MANDAT: Keine gültige ganze Zahl: x");
    QVERIFY2(r.Error.startsWith(where) && r.Error.contains(what), qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), before);
    QCOMPARE(InactiveIndexes(b.Transaction()), QStringList());
}

void TestExportImport::damagedSetRefused_data()
{
    // How the set is damaged: the main file cut after a share of its bytes
    // (or a text replaced in it), or a memo file cut or removed.
    QTest::addColumn<double>("cut");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<QString>("memo"); // "cut", "gone" or empty
    QTest::addColumn<QString>("message");
    QTest::newRow("cut in the middle") << 0.5 << QByteArray() << QByteArray() << "" << "unvollständig";
    QTest::newRow("cut inside a row mark") << -2.0 << QByteArray() << QByteArray() << ""
                                           << "endet mitten im Block der Tabelle";
    QTest::newRow("cut before the end mark") << -1.0 << QByteArray() << QByteArray() << ""
                                             << "Die Endmarke fehlt: die Exportdatei ist unvollständig.";
    QTest::newRow("table line damaged") << 0.0 << QByteArray("***** Table: T_ST00001")
                                        << QByteArray("***** Tabel: T_ST00001") << ""
                                        << "Die Endmarke gehört zu keinem Tabellenblock davor.";
    QTest::newRow("row changed") << 0.0 << QByteArray("\t24.12.1931\t") << QByteArray("\t24.12.1932\t") << ""
                                 << "Der Block der Tabelle T_AD00001 ist unvollständig oder beschädigt.";
    QTest::newRow("row gone") << 0.0 << QString("2\tZweite Firma Äöüß\r\n").toUtf8() << QByteArray() << ""
                              << "Der Block der Tabelle T_ST00001 ist unvollständig oder beschädigt.";
    QTest::newRow("memo file cut") << 0.0 << QByteArray() << QByteArray() << "cut"
                                   << "Die Dateien im Ordner \"Memo\" sind unvollständig oder beschädigt.";
    QTest::newRow("memo file gone") << 0.0 << QByteArray() << QByteArray() << "gone" << "Die Datei fehlt: ";
}

void TestExportImport::damagedSetRefused()
{
    QFETCH(double, cut);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(QString, memo);
    QFETCH(QString, message);
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    QByteArray set = ReadAll(file);
    if (cut > 0)
        set.truncate(qsizetype(set.size() * cut));
    else if (cut == -2.0)
        set.truncate(set.indexOf("***** Rows:") + 15);
    else if (cut < 0)
        set.truncate(set.lastIndexOf("***** End:"));
    if (!find.isEmpty()) {
        QVERIFY2(set.contains(find), find.constData());
        set.replace(find, replace);
    }
    WriteAll(file, set);
    if (memo == "cut")
        WriteAll(dir.filePath("Memo/1/Memo1.rtf"), ReadAll(dir.filePath("Memo/1/Memo1.rtf")).chopped(3));
    else if (memo == "gone")
        QVERIFY(QFile::remove(dir.filePath("Memo/1/Memo1.rtf")));

    KcTest::TestDatabase b;
    Exec(b.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Bleibt')");
    const QStringList before = Content(b.Transaction());
    const TImportResult r = Import(b, file);
    QVERIFY(!r.Loaded);
    QVERIFY2(r.Error.startsWith("Datei kelmar_cm.txt, Zeile ") && r.Error.contains(message), qPrintable(r.Error));
    // The first look before any question already tells a set with marks
    // from one of an older version; a cut one it refuses at once.
    const TSetCheck outline = OutlineSet(file);
    QVERIFY(outline.Marked || !outline.Error.isEmpty());
    if (cut != 0)
        QCOMPARE(outline.Error, r.Error);
    // A missing file is named by where it was looked for.
    if (memo == "gone")
        QVERIFY2(r.Error.endsWith(QDir::toNativeSeparators(dir.filePath("Memo/1/Memo1.rtf"))), qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), before);
}

void TestExportImport::changedFileRefused_data()
{
    // A memo or picture file changed in place with its size kept, which the
    // totals of "Memo" and "Blob" do not see, or the file marks themselves
    // damaged.
    QTest::addColumn<QString>("file");       // changed in place (one byte), or empty
    QTest::addColumn<QByteArray>("mark");    // the start of a file mark in the main file, or empty
    QTest::addColumn<QByteArray>("replace"); // what it becomes; empty: its line goes
    QTest::addColumn<QString>("message");
    QTest::newRow("memo changed") << "Memo/1/Memo1.rtf" << QByteArray() << QByteArray()
                                  << "Die Dateien im Ordner \"Memo\" sind unvollständig oder beschädigt. Die Datei "
                                     "wurde nach dem Export verändert: ";
    QTest::newRow("picture changed") << "Blob/1/Blob2.blo" << QByteArray() << QByteArray()
                                     << "Die Dateien im Ordner \"Blob\" sind unvollständig oder beschädigt. Die Datei "
                                        "wurde nach dem Export verändert: ";
    QTest::newRow("a block's last file mark gone")
        << "" << QByteArray("***** File: Blob\\1\\Blob1.blo ") << QByteArray()
        << "Dem Block der Tabelle T_AD00001 fehlen die Marken seiner Dateien.";
    QTest::newRow("a block's only file mark gone")
        << "" << QByteArray("***** File: Blob\\1\\Blob2.blo ") << QByteArray()
        << "Dem Block der Tabelle T_AD00002 fehlen die Marken seiner Dateien.";
    QTest::newRow("file mark of another file")
        << "" << QByteArray("***** File: Memo\\1\\Memo1.rtf ") << QByteArray("***** File: Memo\\1\\Memo9.rtf ")
        << "Die Dateimarke gehört zu keinem Dateiverweis des Blocks davor.";
}

void TestExportImport::changedFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, replace);
    QFETCH(QString, message);
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString main = Export(a, dir.path());
    if (!file.isEmpty()) {
        QByteArray bytes = ReadAll(dir.filePath(file));
        QVERIFY(bytes.size() > 2);
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        WriteAll(dir.filePath(file), bytes);
    }
    if (!mark.isEmpty()) {
        QByteArray set = ReadAll(main);
        const qsizetype at = set.indexOf(mark);
        QVERIFY2(at > 0, mark.constData());
        if (replace.isEmpty())
            set.remove(at, set.indexOf('\n', at) + 1 - at);
        else
            set.replace(at, mark.size(), replace);
        WriteAll(main, set);
    }

    QString error;
    RefusedUnchanged(main, message, error);
    if (QTest::currentTestFailed())
        return;
    // The changed file is named by its path, on the line of the row that
    // refers to it.
    if (!file.isEmpty()) {
        QVERIFY2(error.endsWith(message + QDir::toNativeSeparators(dir.filePath(file))), qPrintable(error));
        const QByteArray reference = "<<File>>" + QString(file).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8();
        const QList<QByteArray> lines = Lines(main);
        const qsizetype row = std::find_if(lines.begin(), lines.end(),
                                           [&](const QByteArray& l) { return l.contains(reference); })
                              - lines.begin();
        QVERIFY2(error.startsWith(QString("Datei kelmar_cm.txt, Zeile %1: ").arg(row + 1)), qPrintable(error));
    }
}

void TestExportImport::fileMarksAndEarlierSets()
{
    KcTest::TestDatabase a;
    Populate(a);
    const QStringList content = Content(a.Transaction());
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    // One file mark per memo and blob file, in the order of the references,
    // between the empty line that ends its block and the block's mark.
    const QList<QByteArray> lines = Lines(file);
    int marks = 0;
    for (qsizetype t = 0; t < lines.size(); ++t) {
        if (!lines[t].startsWith("***** Table: "))
            continue;
        qsizetype at = lines.indexOf(QByteArray(), t);
        QList<QByteArray> references;
        for (qsizetype i = t + 2; i < at; ++i)
            for (const QByteArray& value : lines[i].split('\t'))
                if (value.startsWith("<<File>>"))
                    references << value.mid(8);
        QList<QByteArray> marked;
        for (++at; lines.value(at).startsWith("***** File: "); ++at) {
            const QList<QByteArray> parts = lines[at].mid(12).split(' ');
            QCOMPARE(parts.size(), 3);
            const QByteArray bytes = ReadAll(dir.filePath(QString::fromUtf8(parts[0]).replace('\\', '/')));
            QCOMPARE(parts[1], QByteArray::number(bytes.size()));
            QCOMPARE(parts[2], MarkHash(QCryptographicHash::hash(bytes, QCryptographicHash::Md5)));
            marked << parts[0];
        }
        QCOMPARE(marked, references);
        QVERIFY(lines.value(at).startsWith("***** Rows: " + lines[t].mid(13) + ' '));
        marks += int(marked.size());
    }
    int files = 0;
    for (const QString kind : {"Memo", "Blob"})
        for (QDirIterator it(dir.filePath(kind), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++files;
    QVERIFY(marks >= 3);
    QCOMPARE(marks, files);

    // A set of the versions with marks but without file marks is read as
    // it was: checked by its blocks, its totals and its end mark, and loaded.
    WriteAll(file, WithoutFileMarks(ReadAll(file)));
    QVERIFY(!ReadAll(file).contains("***** File:"));
    QVERIFY(OutlineSet(file).Marked);
    QCOMPARE(CheckSet(file).Error, QString());
    KcTest::TestDatabase b;
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), content);
}

void TestExportImport::noSetRefused_data()
{
    // Files that are no export set, or a set without marks that was cut off
    // between two blocks or inside one; each would empty the database.
    QTest::addColumn<QByteArray>("main"); // the main file; "cut:" + a table: the set cut behind its block
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "Zeile 1: Die Datei ist keine Exportdatei der Datenbank";
    QTest::newRow("header lines only") << QByteArray("***** Version: 1.6.0\r\n***** Coding: UTF8\r\n")
                                       << "Zeile 2: Die Datei ist keine Exportdatei der Datenbank";
    QTest::newRow("header cut in a line") << QByteArray("***** Version: 1.6.0\r\n***** Cod")
                                          << "Die Datei ist keine Exportdatei der Datenbank";
    QTest::newRow("cut behind the tenants") << QByteArray("cut:T_ST00001")
                                            << "In der Exportdatei fehlen Tabellen, die jede Version schreibt: "
                                               "T_TD00001, T_UR00001. Sie ist unvollständig.";
    QTest::newRow("cut behind the addresses") << QByteArray("cut:T_AD00001")
                                              << "fehlen Tabellen, die jede Version schreibt: T_CL00001, T_ST00001, "
                                                 "T_TD00001, T_UR00001.";
    QTest::newRow("no table name") << QByteArray("nameless")
                                   << "Die Exportdatei endet mitten in einem Block ohne Tabellennamen: sie ist "
                                      "unvollständig.";
}

void TestExportImport::noSetRefused()
{
    QFETCH(QByteArray, main);
    QFETCH(QString, message);
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    if (main.startsWith("cut:")) {
        // The set of an older version, cut right behind a block.
        QByteArray set = WithoutMarks(ReadAll(file));
        const qsizetype at = set.indexOf("***** Table: " + main.mid(4) + "\r\n");
        QVERIFY(at >= 0);
        main = set.left(set.indexOf("\r\n\r\n", at) + 4);
    } else if (main == "nameless") {
        main = WithoutMarks(ReadAll(file)) + "***** Table: \r\nMANDAT\r\n1";
    }
    WriteAll(file, main);
    QString error;
    RefusedUnchanged(file, message, error);
}

void TestExportImport::importEndedBeforeCommit()
{
    const QString harness = QCoreApplication::applicationDirPath() + "/kc_import_harness";
    QVERIFY2(QFile::exists(harness), qPrintable(harness));
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    // Another database with data of its own, which an import in another
    // process begins to replace and is killed in the middle of.
    const QString target = dir.filePath("ziel.FB");
    QVERIFY(QFile::copy(KcTest::TemplateDatabase(), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const auto connect = [&target] {
        auto db = std::make_unique<IBDatabase>();
        db->DatabaseName = target;
        db->Params.insert("user_name", "SYSDBA");
        db->Params.insert("lc_ctype", "UTF8");
        db->Open();
        return db;
    };
    QStringList before;
    {
        auto db = connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Bleibt')");
        tr.CommitRetaining();
        before = Content(&tr);
        tr.Commit();
    }
    QProcess child;
    child.start(harness, {target, file, "3"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The database is as it was, and its triggers work for everybody.
    auto db = connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    QCOMPARE(Content(&tr), before);
    QCOMPARE(UserTriggers(&tr, false), QStringList());
    Exec(&tr, "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM) values (9, 1, 'Neu')");
    QCOMPARE(IBSQL::SelectValue(&tr, "select CREUSR from T_AD00001 where MANDAT = 9").toString(), QString("SYSDBA"));
    QCOMPARE(Count(&tr, "select count(*) from T_AD00091 where MANDAT = 9"), 1);
    tr.Commit();
}

void TestExportImport::switchedOffUntilTheImportEnds()
{
    // The import loads with forced writes and the plain indexes of the
    // tables it empties off, and a mark in the database for each; killed
    // before its end it leaves them. The next login switches forced writes
    // and the indexes on again and takes the marks away; an import that
    // ends does so itself.
    const QString harness = QCoreApplication::applicationDirPath() + "/kc_import_harness";
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    const QString target = dir.filePath("ziel.FB");
    // The built template itself: the fixtures' copies run without forced writes.
    QVERIFY(QFile::copy(qEnvironmentVariable("KC_TEMPLATE_DB"), target));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // Whether forced writes are on, whether their mark stands, and the
    // indexes switched off (with "mark" where their mark stands).
    const auto state = [&target] {
        IBDatabase db;
        db.DatabaseName = target;
        db.Params.insert("user_name", "SYSDBA");
        db.Open();
        IBTransaction tr;
        tr.SetDefaultDatabase(&db);
        const int marks =
            Count(&tr, "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'KC_IMPORT_FORCED_WRITES'");
        const QStringList indexes = InactiveIndexes(&tr);
        tr.Commit();
        const bool on = db.ForcedWrites();
        db.Close();
        return QString("%1, mark %2, indexes off: %3").arg(on ? "on" : "off").arg(marks).arg(indexes.join(' '));
    };
    QCOMPARE(state(), QString("on, mark 0, indexes off: "));
    QProcess child;
    child.start(harness, {target, file, "3"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QString killed = state();
    // Plain indexes only, not the keys' nor a unique one; and not those of
    // the addresses, whose rows are wider than a page.
    QVERIFY2(killed.startsWith("off, mark 1, indexes off: ") && killed.contains(" I_KT00001B ")
                 && killed.contains(" I_KT00001C ") && killed.endsWith(" mark") && !killed.contains("I_KT00001A")
                 && !killed.contains("I_AD00001"),
             qPrintable(killed));

    // The login, as the program makes it.
    const TIBConnector saved = MainConnector;
    const QString savedMode = ConnectionMode;
    IBDatabase db;
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    MainConnector.Database = &db;
    MainConnector.Transaction = &tr;
    MainConnector.Security = nullptr;
    MainConnector.Protocol = "Local";
    MainConnector.DatabaseName = target;
    MainConnector.User = "SYSDBA";
    ConnectionMode = "MultiUser";
    QString error;
    const bool connected = ConnectDatabase("", &error);
    MainConnector = saved;
    ConnectionMode = savedMode;
    QVERIFY2(connected, qPrintable(error));
    QCOMPARE(state(), QString("on, mark 0, indexes off: "));

    // An import to its end leaves them on; an index the administrator
    // switched off himself stays off.
    Exec(&tr, "alter index I_KT00001D inactive");
    tr.Commit();
    tr.StartTransaction();
    TImportOptions options;
    options.NoDeleteTables = {"T_SY00001", "T_SY10000"};
    // Forced writes change only on the connection alone with the database:
    // off while this import loads, on while one beside another attachment
    // loads.
    QSet<QString> loading;
    TExportImportReport report;
    report.Record = [&](int) { loading << (db.ForcedWrites() ? "on" : "off"); };
    const TImportResult result = ImportDatabase(&db, file, options, report);
    QVERIFY2(result.Loaded, qPrintable(result.Error));
    QCOMPARE(loading, QSet<QString>({"off"}));
    QVERIFY(tr.InTransaction());
    tr.Commit();
    {
        IBDatabase other;
        other.DatabaseName = target;
        other.Params.insert("user_name", "SYSDBA");
        other.Open();
        loading.clear();
        const TImportResult beside = ImportDatabase(&db, file, options, report);
        QVERIFY2(beside.Loaded, qPrintable(beside.Error));
        QCOMPARE(loading, QSet<QString>({"on"}));
        other.Close();
    }
    db.Close();
    QCOMPARE(state(), QString("on, mark 0, indexes off: I_KT00001D"));
    // The indexes built hold the rows loaded.
    IBDatabase loaded;
    loaded.DatabaseName = target;
    loaded.Params.insert("user_name", "SYSDBA");
    loaded.Open();
    IBTransaction read;
    read.SetDefaultDatabase(&loaded);
    QCOMPARE(Count(&read, "select count(*) from T_KT00001 where MANDAT = 1 and ADRNUM = 1"),
             Count(a.Transaction(), "select count(*) from T_KT00001 where MANDAT = 1 and ADRNUM = 1"));
    read.Commit();
    loaded.Close();
}

void TestExportImport::onlyTheAdministratorImports()
{
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    const QStringList before = Content(a.Transaction());
    auto erna = a.Connect("ERNA");
    TImportOptions options;
    const TImportResult r = ImportDatabase(erna.get(), file, options);
    QVERIFY(!r.Loaded);
    QCOMPARE(r.Error, QString("Nur der Administrator (SYSDBA) darf eine Datenbank importieren."));
    a.Transaction()->CommitRetaining();
    QCOMPARE(Content(a.Transaction()), before);
}

void TestExportImport::exactValues()
{
    // Numbers beyond what a double holds exactly, and times to the
    // ten-thousandth of a second, come back as they were.
    KcTest::TestDatabase a;
    Exec(a.Transaction(), "insert into T_ST00302 (MANDAT, TAETIG, TAETXT, ZEISTD, LFDKOS) values "
                          "(1, 1, 'Genau', 9876543210123456.78, 123456789012345.6789)");
    Exec(a.Transaction(), "insert into T_ST00302 (MANDAT, TAETIG, ZEISTD, LFDKOS) values "
                          "(1, 2, -0.01, -922337203685.4775)");
    Exec(a.Transaction(), "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, TAGSTR, TAGEND) values "
                          "(1, 'ERNA', '2024-03-05', '08:15:30.1234', '17:00:00.0001')");
    Exec(a.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, SYSDAT) values (1, 1, '2024-03-05 14:07:09.1234')");
    const QString sql = "select cast(ZEISTD as varchar(30)) || ' ' || cast(LFDKOS as varchar(30)) from T_ST00302 "
                        "where TAETIG = 1 union all "
                        "select cast(ZEISTD as varchar(30)) || ' ' || cast(LFDKOS as varchar(30)) from T_ST00302 "
                        "where TAETIG = 2 union all "
                        "select cast(TAGSTR as varchar(30)) || ' ' || cast(TAGEND as varchar(30)) from T_TI00001 "
                        "union all select cast(SYSDAT as varchar(30)) from T_AD00001";
    const QList<QVariantList> written = IBSQL::SelectRows(a.Transaction(), sql);
    QCOMPARE(written.value(0).value(0).toString(), QString("9876543210123456.78 123456789012345.6789"));
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    KcTest::TestDatabase b;
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(IBSQL::SelectRows(b.Transaction(), sql), written);
}

void TestExportImport::rowLinesAsEncoded()
{
    // The export writes whole numbers, dates, times and time stamps straight
    // from the fetched row; every row line is the one that encoding each
    // value on its own (EncodeValue) gives: negative numbers, years of fewer
    // than four digits, midnight, milliseconds, ten-thousandths, NULLs.
    KcTest::TestDatabase a;
    Populate(a);
    IBTransaction* tr = a.Transaction();
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, BEWERT, KONDAT, SYSDAT) values "
             "(1, 3, -2147483647, '0999-01-02', '2024-03-05 14:07:09.1234')");
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, BEWERT, KONDAT, SYSDAT) values "
             "(1, 4, 0, '9999-12-31', '0050-07-08 23:59:59.9990')");
    Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, BEWERT, KONDAT, SYSDAT) values "
             "(2, 2, null, '2000-02-29', '2024-03-05 00:00:00.0001')");
    Exec(tr, "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, TAGSTR, TAGEND) values "
             "(1, 'ERNA', '2024-03-05', '00:00:00', '17:00:00.0001')");
    Exec(tr, "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, TAGSTR, TAGEND) values "
             "(1, 'OTTO', '2024-03-06', '08:15:30.120', null)");
    tr->CommitRetaining();
    QTemporaryDir dir;
    const QList<QByteArray> lines = Lines(Export(a, dir.path()));
    for (const QString table : {"T_AD00001", "T_TI00001", "T_KT00001", "T_CL00001", "T_AD00003"}) {
        const QList<TColumn> columns = TableColumns(tr, table);
        IBSQL q(tr);
        q.SetExactValues(true);
        q.SetSQL(TWriter::SelectSQL(tr, table, columns));
        q.ExecQuery();
        int at = int(lines.indexOf(("***** Table: " + table).toUtf8())) + 2;
        int rows = 0;
        while (q.Next()) {
            const QList<QByteArray> written = lines.value(at++).split('\t');
            QCOMPARE(written.size(), columns.size());
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].Type == IBFieldType::Memo || columns[i].Type == IBFieldType::Blob)
                    continue;
                QCOMPARE(QString::fromUtf8(written[i]), EncodeValue(q.Value(i), columns[i]));
            }
            ++rows;
        }
        QCOMPARE(lines.value(at), QByteArray());
        QVERIFY2(rows > 0, qPrintable(table));
    }
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) {
        return line.startsWith("1\tERNA\t05.03.2024\t00:00:00\t17:00:00.0001\t");
    }));
}

void TestExportImport::generatorsPastLoadedNumbers()
{
    // Numbers drawn from generators by a trigger (organisation chart boxes,
    // collection elements): after the load into a new database the next
    // ones follow the loaded ones.
    KcTest::TestDatabase a;
    for (int i = 0; i < 3; ++i)
        Exec(a.Transaction(), "insert into T_AD00010 (MANDAT, PARNUM) values (1, 1)");
    Exec(a.Transaction(), "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT) values (1, 1, 'Mappe')");
    for (int i = 0; i < 2; ++i)
        Exec(a.Transaction(), "insert into T_FL00003 (MANDAT, FOLNUM, REFTYP, REFNUM) values (1, 1, 'ADR', :N)",
             {{"N", i}});
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    KcTest::TestDatabase b;
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    Exec(b.Transaction(), "insert into T_AD00010 (MANDAT, PARNUM) values (1, 1)");
    Exec(b.Transaction(), "insert into T_FL00003 (MANDAT, FOLNUM, REFTYP, REFNUM) values (1, 1, 'ADR', 7)");
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_AD00010"), 4);
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_FL00003"), 3);
}

void TestExportImport::failedExportLeavesNoSet()
{
    // A set stands in the folder; the next export there fails half-way (as
    // on a full disk): the set is still the old one, whole, and nothing of
    // the failed one is left.
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    const QByteArray set = ReadAll(file);
    const QStringList memos = QDir(dir.filePath("Memo")).entryList(QDir::Files);
    Exec(a.Transaction(), "update T_AD00003 set MEMTXT = 'Neu'");
    Exec(a.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (3, 'Dritte')");
    a.Transaction()->CommitRetaining();
    TExportImportReport report;
    report.Table = [](const QString& table) {
        if (table == "T_KT00001")
            throw std::runtime_error("Auf dem Datenträger ist kein Platz mehr.");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Export(a, dir.path(), report));
    QCOMPARE(ReadAll(file), set);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"Blob", "Memo", "User", "kelmar_cm.txt"}));
    QCOMPARE(QDir(dir.filePath("Memo")).entryList(QDir::Files), memos);
    QVERIFY(CheckSet(file).Marked);
    QVERIFY(CheckSet(file).Error.isEmpty());
}

void TestExportImport::killedExportsFolderGoes()
{
    // An export in another process is killed half-way: its hidden folder
    // stays behind. The next export into that folder, under another name,
    // removes it; the folder of an export still running there stays, and a
    // second export of the same file is refused while the first runs.
    const QString harness = QCoreApplication::applicationDirPath() + "/kc_import_harness";
    QVERIFY2(QFile::exists(harness), qPrintable(harness));
    KcTest::TestDatabase a;
    Populate(a);
    QTemporaryDir dir;
    const QString source = dir.filePath("quelle.FB");
    QVERIFY(QFile::copy(KcTest::TemplateDatabase(), source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    const QString folder = dir.filePath("Sicherung");
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    child.start(harness, {source, folder + "/kelmar_cm.txt", "3", "export"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const auto entries = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    QCOMPARE(entries(), QStringList({".kelmar_cm.txt.unvollständig"}));

    {
        TWriter running(folder + "/laufend.txt");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TWriter(folder + "/laufend.txt"));
        const QString file = folder + "/zweite.txt";
        TExportOptions options;
        options.NoExport = NoExportTables;
        ExportDatabase(a.Database(), file, options);
        QCOMPARE(entries(), QStringList({".laufend.txt.unvollständig", "Blob", "Memo", "User", "zweite.txt"}));
        QVERIFY(CheckSet(file).Error.isEmpty());
    }
    QCOMPARE(entries(), QStringList({"Blob", "Memo", "User", "zweite.txt"}));
}

void TestExportImport::memoFolders()
{
    // More memos than one folder takes go on in the next; a set as earlier
    // versions wrote it, every file directly in "Memo" and "Blob", imports
    // the same.
    KcTest::TestDatabase a;
    Populate(a);
    Exec(a.Transaction(), QString("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                  "insert into T_AD00003 (MANDAT, ADRNUM, MEMNUM, MEMBEZ, MEMTXT) "
                                  "values (1, 1, 100 + :i, 'Notiz', 'Text ' || :i); i = i + 1; end end")
                              .arg(FilesPerFolder));
    a.Transaction()->CommitRetaining();
    const QStringList content = Content(a.Transaction());
    QTemporaryDir dir;
    const QString file = Export(a, dir.path());
    QVERIFY(QFile::exists(dir.filePath(QString("Memo/1/Memo%1.rtf").arg(FilesPerFolder))));
    QVERIFY(QFile::exists(dir.filePath(QString("Memo/2/Memo%1.rtf").arg(FilesPerFolder + 1))));
    QVERIFY(ReadAll(file).contains(QString("<<File>>Memo\\2\\Memo%1.rtf").arg(FilesPerFolder + 1).toUtf8()));
    KcTest::TestDatabase b;
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(Content(b.Transaction()), content);

    QByteArray set = WithoutMarks(ReadAll(file));
    for (const QString kind : {"Memo", "Blob"}) {
        QDir folder(dir.filePath(kind));
        for (const QString& sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& name : QDir(folder.filePath(sub)).entryList(QDir::Files))
                QVERIFY(folder.rename(sub + "/" + name, name));
            QVERIFY(folder.rmdir(sub));
            set.replace(("<<File>>" + kind + "\\" + sub + "\\").toUtf8(), ("<<File>>" + kind + "\\").toUtf8());
        }
    }
    WriteAll(file, set);
    KcTest::TestDatabase c;
    const TImportResult flat = Import(c, file);
    QVERIFY2(flat.Loaded, qPrintable(flat.Error));
    QCOMPARE(Content(c.Transaction()), content);
}

void TestExportImport::olderVersionConverted()
{
    // A set of version 1.4.5 without coding line: T_AD00001 still had
    // INOUTL, which that version's rules drop; rows in the Windows code page.
    QTemporaryDir dir;
    const QString file = dir.filePath("alt.txt");
    QByteArray set = "***** Version: 1.4.5\r\n"
                     "***** Table: T_AD00001\r\n"
                     "MANDAT\tADRNUM\tINOUTL\tVORNAM\r\n"
                     "1\t5\tOUTLOOK\tM\xfcller\r\n"
                     "\r\n"
                     "***** Table: T_CL00001\r\nMANDAT\tTERNUM\r\n\r\n"
                     "***** Table: T_GIBTESNICHT\r\n"
                     "A\tB\r\n"
                     "1\t2\r\n"
                     "\r\n"
                     "***** Table: T_ST00001\r\nMANDAT\tMDTEXT\r\n\r\n"
                     "***** Table: T_TD00001\r\nMANDAT\tAUFNUM\r\n\r\n"
                     "***** Table: T_UR00001\r\nSYSUSR\r\n\r\n";
    WriteAll(file, set);
    KcTest::TestDatabase b;
    const TImportResult r = Import(b, file);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(r.Version, 145);
    IBSQL q(b.Transaction());
    q.SetSQL("select VORNAM, INOUTL from T_AD00001 where MANDAT = 1 and ADRNUM = 5");
    q.ExecQuery();
    QVERIFY(q.Next());
    QCOMPARE(q.Value(0).toString(), QString("Müller"));
    QVERIFY(q.Value(1).isNull());
    q.Close();
    // The set's tenants' block is empty: no tenant is left.
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_ST00001"), 0);
    // The set is older than the search pieces of the addresses: they are
    // written from the addresses loaded.
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 5 "
                                    "and TRIGRM = 'MUL'"),
             1);
    QCOMPARE(Count(b.Transaction(), "select count(*) from T_AD00090 where MANDAT = -1"), 1);

    // A set whose pieces are not marked complete (pieces of an older form):
    // they are written anew, not taken as they came.
    set.replace("***** Table: T_GIBTESNICHT\r\n", "***** Table: T_AD00090\r\n"
                                                  "MANDAT\tTRIGRM\tADRNUM\r\n"
                                                  "1\tXYZ\t5\r\n"
                                                  "\r\n"
                                                  "***** Table: T_GIBTESNICHT\r\n");
    WriteAll(file, set);
    KcTest::TestDatabase c;
    const TImportResult r2 = Import(c, file);
    QVERIFY2(r2.Loaded, qPrintable(r2.Error));
    QCOMPARE(Count(c.Transaction(), "select count(*) from T_AD00090 where TRIGRM = 'XYZ'"), 0);
    QCOMPARE(Count(c.Transaction(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 5 "
                                    "and TRIGRM = 'MUL'"),
             1);
    QCOMPARE(Count(c.Transaction(), "select count(*) from T_AD00090 where MANDAT = -1"), 1);

    // Pieces marked complete, but without the texts they were made of (a
    // set of the version before those): written anew as well.
    set.replace("1\tXYZ\t5\r\n", "1\tXYZ\t5\r\n-1\t \t-1\r\n");
    WriteAll(file, set);
    KcTest::TestDatabase d;
    const TImportResult r3 = Import(d, file);
    QVERIFY2(r3.Loaded, qPrintable(r3.Error));
    QCOMPARE(Count(d.Transaction(), "select count(*) from T_AD00090 where TRIGRM = 'XYZ'"), 0);
    QCOMPARE(Count(d.Transaction(), "select count(*) from T_AD00092 where MANDAT = 1 and ADRNUM = 5"), 1);
    QCOMPARE(Count(d.Transaction(), "select count(*) from T_AD00090 where MANDAT = -1"), 1);
}

void TestExportImport::usersThroughTheServer()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser user(server, "EXP");
    user.Grant("select, update", {"T_AD00001"});
    user.GrantExecute({"P_AD00001N"});
    auto db = server.Connect();
    IBSecurityService security;
    security.Database = db.get();
    security.ServerName = KcTest::ServerDatabase::Host();
    security.Protocol = "TCP/IP";

    QTemporaryDir dir;
    TExportOptions options;
    options.NoExport = NoExportTables;
    options.DatabaseVersion = "1.6.0"; // a set without a version is converted from the oldest
    options.Users = true;
    options.Security = &security;
    QCOMPARE(ExportDatabase(db.get(), dir.filePath("kelmar_cm.txt"), options), QString());
    const QList<QByteArray> names = Lines(dir.filePath("User/UserNames.txt"));
    QCOMPARE(names.value(0), QByteArray("UserName\tFirstName\tMiddleName\tLastName"));
    QVERIFY(names.contains(user.Name.toLatin1() + "\t\t\t"));
    for (const QByteArray& l : names)
        QVERIFY(!l.startsWith("SYSDBA"));
    const QList<QByteArray> privileges = Lines(dir.filePath("User/UserPrivileges.txt"));
    const QByteArray u = user.Name.toLatin1();
    QVERIFY(privileges.contains("revoke all on T_AD00001 from " + u + " ;"));
    QVERIFY(privileges.contains("revoke execute on procedure P_AD00001N from " + u + " ;"));
    QVERIFY(privileges.contains("grant select on T_AD00001 to " + u + " ;"));
    QVERIFY(privileges.contains("grant update on T_AD00001 to " + u + " ;"));
    QVERIFY(privileges.contains("grant execute on procedure P_AD00001N to " + u + " ;"));
    for (const QByteArray& l : privileges)
        QVERIFY2(!l.contains("SYSDBA"), l.constData());
    QVERIFY(privileges.indexOf("revoke all on T_AD00001 from " + u + " ;")
            < privileges.indexOf("grant select on T_AD00001 to " + u + " ;"));

    // The account goes and a hostile line joins the privileges; the import
    // creates the account again with the password of the setting, grants
    // what the export wrote and refuses the rest.
    {
        IBTransaction admin;
        admin.SetDefaultDatabase(db.get());
        IBSQL::Exec(&admin, "revoke all on T_AD00001 from " + user.Name);
        IBSQL::Exec(&admin, "drop user " + user.Name);
        admin.Commit();
    }
    // Other test programs share the server: only this test's account stays
    // in the set, so that the import never makes theirs again.
    WriteAll(dir.filePath("User/UserNames.txt"), names.value(0) + "\r\n" + user.Name.toLatin1() + "\t\t\t\r\n");
    QFile extra(dir.filePath("User/UserPrivileges.txt"));
    QVERIFY(extra.open(QIODevice::Append));
    extra.write("grant all on T_AD00001 to PUBLIC ;\r\ndrop table T_KT00001 ;\r\n");
    extra.close();
    TImportOptions import;
    import.NoDeleteTables = {"T_SY00001", "T_SY10000"};
    import.Security = &security;
    import.NewUserPassword = "Einmal-Passwort1";
    // The set's marks tell that its user files were changed after the
    // export: refused as it is.
    const TImportResult refused = ImportDatabase(db.get(), dir.filePath("kelmar_cm.txt"), import);
    QVERIFY(!refused.Loaded);
    QVERIFY2(refused.Error.contains("UserNames.txt"), qPrintable(refused.Error));
    // As a set without marks (an older program's) it is read line by line.
    WriteAll(dir.filePath("kelmar_cm.txt"), WithoutMarks(ReadAll(dir.filePath("kelmar_cm.txt"))));
    const TImportResult r = ImportDatabase(db.get(), dir.filePath("kelmar_cm.txt"), import);
    QVERIFY2(r.Loaded, qPrintable(r.Error));
    QCOMPARE(r.NewUsers, QStringList{user.Name});
    QCOMPARE(r.RefusedLines, QStringList({"grant all on T_AD00001 to PUBLIC ;", "drop table T_KT00001 ;"}));
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    QCOMPARE(Count(&tr, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_KT00001'"), 1);
    QCOMPARE(Count(&tr, "select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'PUBLIC' "
                        "and RDB$RELATION_NAME = 'T_AD00001'"),
             0);
    tr.Commit();
    auto again = server.Connect(user.Name, "Einmal-Passwort1");
    IBTransaction userTr;
    userTr.SetDefaultDatabase(again.get());
    QVERIFY(IBSQL::SelectValue(&userTr, "select count(*) from T_AD00001").isValid());
    userTr.Commit();
    // A second import finds the account and leaves it alone.
    QVERIFY(ImportDatabase(db.get(), dir.filePath("kelmar_cm.txt"), import).NewUsers.isEmpty());
}

void TestExportImport::window()
{
    KcTest::TestDatabase a;
    Populate(a);
    DataModules modules(a.Database(), a.Transaction());
    // The single-user login: the user administration has no server to ask.
    MainConnector.Security = DB_Interbase_Form->IBSecurityService_;
    MainConnector.DatabaseVersion = "1.6.0";
    MainConnector.NoExport = NoExportTables;
    NoDeleteTables = QStringList{"T_SY00001", "T_SY10000"};
    RegisterDataSubsystem();
    std::unique_ptr<TForm> form(CreateWorkingWindow("Global_IBExportImport"));
    auto* w = qobject_cast<TGlobal_IBExportImport_Form*>(form.get());
    QVERIFY(w);
    w->show();
    QCOMPARE(w->LabelHeader->text(), QString("Datenbank Export/Import"));
    QVERIFY(!w->CheckExportUsers->isChecked()); // no server: no users
    QVERIFY(w->CheckPreDelete->isChecked());
    QVERIFY(w->CheckNoRestart->isHidden() && w->ButtonStartTrigger->isHidden() && w->CheckStopTrigger->isHidden());
    // The main window hands its keys to the embedded window.
    const auto press = [w](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        w->FormKeyDown(&event);
    };
    press(Qt::Key_Pause);
    press(Qt::Key_Pause, Qt::ShiftModifier | Qt::ControlModifier);
    QVERIFY(w->ButtonStartTrigger->isHidden());
    press(Qt::Key_Pause, Qt::ShiftModifier);
    QVERIFY(!w->CheckNoRestart->isHidden() && !w->ButtonStartTrigger->isHidden() && !w->CheckStopTrigger->isHidden());

    QTemporaryDir dir;
    w->PresetFile = dir.filePath("kelmar_cm.txt");
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonExport->click();
        QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    }
    QVERIFY(QFile::exists(w->PresetFile));
    // Users asked for anyway: the data is there, the notice says what is not.
    w->CheckExportUsers->setChecked(true);
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonExport->click();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].startsWith("Die Daten wurden exportiert, die Benutzer nicht."), qPrintable(boxes.Texts[0]));
    }
    QVERIFY(QFile::exists(w->PresetFile));

    // The tenant dialog's import: the program goes on, the events are
    // registered again.
    const QStringList content = Content(a.Transaction());
    Exec(a.Transaction(), "delete from T_AD00003");
    DB_Events_Form->IBEvents_->Database = a.Database();
    DB_Events_Form->IBEvents_->Events = QStringList{"T_ST00100:1"};
    DB_Events_Form->IBEvents_->RegisterEvents();
    MainConnector.Events = {DB_Events_Form->IBEvents_};
    {
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts, QStringList{"Sind Sie wirklich sicher?"});
    }
    QCOMPARE(Count(a.Transaction(), "select count(*) from T_AD00003"), 0);
    w->CheckNoRestart->setChecked(true);
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts, QStringList{"Sind Sie wirklich sicher?"});
    }
    QVERIFY(!QuitRequested);
    QVERIFY(DB_Events_Form->IBEvents_->Registered());
    a.Transaction()->CommitRetaining();
    QCOMPARE(Content(a.Transaction()), content);

    // A set without marks: the import says that it cannot be checked and
    // asks before anything is deleted; No leaves everything as it is.
    const QByteArray marked = ReadAll(w->PresetFile);
    QByteArray set = WithoutMarks(marked);
    WriteAll(w->PresetFile, set);
    Exec(a.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (9, 'Bleibt')");
    const QStringList kept = Content(a.Transaction());
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::No});
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts.size(), 2);
        QVERIFY2(boxes.Texts[1].startsWith("Die Exportdatei trägt keine Prüfmarken")
                     && boxes.Texts[1].contains("Vor dem Import werden alle Daten der Datenbank gelöscht.")
                     && boxes.Texts[1].endsWith("Trotzdem importieren?"),
                 qPrintable(boxes.Texts[1]));
    }
    a.Transaction()->CommitRetaining();
    QCOMPARE(Content(a.Transaction()), kept);

    // A set with marks cut off is refused before any question, as cut, not
    // taken for a set of an older version.
    WriteAll(w->PresetFile, marked.left(marked.size() / 2));
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].contains("unvollständig")
                     && boxes.Texts[0].contains("Die Datenbank ist unverändert."),
                 qPrintable(boxes.Texts[0]));
    }
    a.Transaction()->CommitRetaining();
    QCOMPARE(Content(a.Transaction()), kept);

    // A broken set: the message names the row and says that nothing changed.
    set.replace("\t24.12.1931\t", "\tgestern\t");
    WriteAll(w->PresetFile, set);
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts.size(), 3);
        QVERIFY2(boxes.Texts[2].contains("T_AD00001, Datensatz 1: KONDAT")
                     && boxes.Texts[2].contains("Die Datenbank ist unverändert."),
                 qPrintable(boxes.Texts[2]));
    }
    QVERIFY(DB_Events_Form->IBEvents_->Registered());

    // A file that is no set (here only the header lines) is refused before
    // any question.
    WriteAll(w->PresetFile, "***** Version: 1.6.0\r\n***** Coding: UTF8\r\n");
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonImport->click();
        QCOMPARE(boxes.Texts.size(), 1);
        QVERIFY2(boxes.Texts[0].contains("Die Datei ist keine Exportdatei der Datenbank")
                     && boxes.Texts[0].contains("Die Datenbank ist unverändert."),
                 qPrintable(boxes.Texts[0]));
    }
    a.Transaction()->CommitRetaining();
    QCOMPARE(Content(a.Transaction()), kept);

    // The trigger tool switches inactive triggers on again.
    Exec(a.Transaction(), "alter trigger TR_KT00001BIU inactive");
    {
        KcTest::BoxAnswerer boxes;
        w->ButtonStartTrigger->click();
        QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    }
    QVERIFY(UserTriggers(a.Transaction(), false).isEmpty());

    MainConnector.Security = nullptr;
    // Esc closes the window.
    QPointer<TGlobal_IBExportImport_Form> closing = w;
    form.release();
    press(Qt::Key_Escape);
    QTRY_VERIFY(!closing);
}

KC_TEST_MAIN(TestExportImport)
#include "tst_exportimport.moc"
