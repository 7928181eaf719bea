// The address import from delimited text files: the reader (quotes,
// encodings, line breaks), a run over a small fixture file as the user
// maps it, the parameter file, and the runs that must change nothing.
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "data/connection/DB_Catalogue.h"
#include "data/support/DataTestSupport.h"
#include "data/users/UserPrivileges.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "sync/SyncRegistration.h"
#include "core/app/WorkingWindows.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/import/EX_ImportAddress.h"
#include "sync/import/EX_ImportAddressWork.h"
#include "sync/import/EX_TextFile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QFile>
#include <QTemporaryDir>

using namespace Exchange;

namespace {

// The file is closed when the function returns, so a reader finds it complete; the bytes are
// written without any conversion of line ends or encoding.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The records of a text, fields joined by "|", records by "#".
QString Records(const QByteArray& bytes, char separator, TTextEncoding encoding = TTextEncoding::Automatic)
{
    // The buffer stands in for a file and is declared before the reader, so it outlives the reader
    // that holds a pointer to it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TTextFileReader reader(&buffer, separator, encoding);
    QStringList records;
    QStringList fields;
    try {
        // Next returns false at the end of the text and throws on a malformed one. Records read
        // before the error stay in the list, so an expected value such as "a#ERROR ..." also fixes
        // how far the reader got.
        while (reader.Next(fields))
            records << fields.join(QLatin1Char('|'));
    } catch (const ETextFileError& e) {
        records << QStringLiteral("ERROR ") + e.Message();
    }
    return records.join(QLatin1Char('#'));
}

// Gives the position of an address field in the Columns of the settings.
int Field(const char* name) { return ImportFieldIndex(QLatin1String(name)); }

// Reads through the given transaction, so it also sees changes that are not yet committed there. A
// null result counts as 0.
int Count(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

// A test database with a directory for the import files and the log of its runs. Run works for
// MANDAT 1 as SYSDBA; Log is never cleared, so a second run on the same object would append to it.
struct ImportDb : KcTest::AddressDb {
    QTemporaryDir Dir;
    QStringList Log;
    TImportAddressResult Run(const TImportAddressSettings& s, const std::function<bool(int, int)>& progress = {})
    {
        TImportAddressRun run(Transaction(), 1, QStringLiteral("SYSDBA"));
        // A log entry becomes "line text", or "line E text" for an error, for example "2 OK" and
        // "7 E Felder: 6 statt 5". The lambda captures this, which is fine because the run object
        // ends with the call.
        run.OnLog = [this](int line, const QString& text, bool error) {
            Log << QString::number(line) + (error ? QStringLiteral(" E ") : QStringLiteral(" ")) + text;
        };
        run.OnProgress = progress;
        return run.Run(s);
    }
};

} // namespace

// Each function ending in _data supplies the rows for the test of the same name without that
// ending; Qt Test runs the test once per row on a fresh set of fetched values.
class TestImportAddress : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void reader_data();
    void reader();
    void fixtureFile();
    void fieldCountNamed_data();
    void fieldCountNamed();
    void lineWithoutTrailingFieldsIsNoError();
    void parameterFileRoundTrip();
    void nothingImported_data();
    void nothingImported();
    void dialogFromTheWindow();
    void userWithWriteRightsImports();
};

void TestImportAddress::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("separator");
    // The number is cast to TTextEncoding in reader(): 0 lets the reader detect the encoding, 1
    // demands UTF-8, 2 takes Windows-1252. A change in the order of that enum would change what
    // these rows test.
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("records");
    QTest::newRow("empty fields count") << QByteArray("Meier,,Berlin\n") << ',' << 0 << "Meier||Berlin";
    // The last record counts even without a line end, and the CR of a CRLF does not become part of
    // the field.
    QTest::newRow("no line end at the end, CRLF") << QByteArray("a;b\r\nc;d") << ';' << 0 << "a|b#c|d";
    // Inside quotes the separator is text, a doubled quote stands for one, and a CRLF arrives as a
    // single line feed.
    QTest::newRow("quoted separator, doubled quote, line break")
        << QByteArray("\"Müller; Söhne\";\"Er sagte \"\"ja\"\"\";\"Zeile 1\r\nZeile 2\"\r\nx;y;z\r\n") << ';' << 0
        << "Müller; Söhne|Er sagte \"ja\"|Zeile 1\nZeile 2#x|y|z";
    // A quote opens a quoted field only as its first character, so inches and the like pass
    // through unchanged.
    QTest::newRow("a quote inside a field is a character") << QByteArray("5\" Rohr\tO'Brien\n") << '\t' << 0
                                                           << "5\" Rohr|O'Brien";
    // The byte-order mark is not part of the first field. The literal is split after \x9F because
    // the compiler would otherwise read the following e as another hex digit.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F""e\n") << '\t' << 0 << "Grüße";
    // The byte FC followed by a letter is not valid UTF-8, so detection falls to Windows-1252,
    // where 80 is the euro sign and 84 and 93 are the German quotation marks.
    QTest::newRow("Windows-1252 detected") << QByteArray("M\xFCller\t\x80 5\t\x84Zitat\x93\n") << '\t' << 0
                                           << "Müller|€ 5|„Zitat“";
    // An encoding chosen by the user wins over detection: the two bytes C3 BC, one ü in UTF-8,
    // become the two characters Ã and ¼.
    QTest::newRow("Windows-1252 chosen for UTF-8 bytes") << QByteArray("Gr\xC3\xBC\n") << '\t' << 2 << "GrÃ¼";
    QTest::newRow("a quote never closed") << QByteArray("a\n\"b;c\nd\n") << ';' << 0
                                          << "a#ERROR Zeile 2: Ein Anführungszeichen wird nicht geschlossen.";
    // The line of the invalid byte is named, and the valid record before it is still delivered.
    QTest::newRow("no UTF-8 though chosen") << QByteArray("ok\nM\xFCller\n") << '\t' << 1
                                            << "ok#ERROR Zeile 2: Die Datei ist nicht im Zeichensatz UTF-8 geschrieben.";
    // The explicit length 6 keeps the zero byte and the byte after it in the array.
    QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x01", 6) << '\t' << 0 << "ERROR Zeile 1: Die Datei ist keine Textdatei.";
}

void TestImportAddress::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(int, encoding);
    QFETCH(QString, records);
    QCOMPARE(Records(bytes, separator, TTextEncoding(encoding)), records);
}

// A file as a spreadsheet program writes it (semicolons, quotes, a header,
// Windows-1252), mapped as a user maps it.
void TestImportAddress::fixtureFile()
{
    ImportDb db;
    IBTransaction* tr = db.Transaction();
    // These two codes let the import turn the texts "Aktiv" and "Kunde" from the file into the
    // numbers 7 and 3.
    KcTest::ExecCommitted(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 7, 'Aktiv')");
    KcTest::ExecCommitted(tr, "insert into T_ST00101 (MANDAT, KATEGO, KATTXT) values (1, 3, 'Kunde')");
    // Taken after the insert above, so it is at least 7. The code made for the unknown text "Neu"
    // is expected one above it.
    const int statusBefore = Count(tr, "select coalesce(max(STATUS), 0) from T_ST00105 where MANDAT = 1");
    // Longer than the 100 characters that are expected to be stored, to show that the value is cut
    // and the address kept.
    const QByteArray longName(150, 'F');
    QByteArray file = "Nachname;Firma;Ort;Geburtstag;Status;Notiz;Kategorie;Kundennummer\r\n"
                      "Meier;;Berlin;01.02.1970;Aktiv;;;K1\r\n"              // empty fields count
                      "O'Brien;\"Kunz; Partner\";K\xF6ln;31.02.1980;Neu;\"Zeile 1\r\nZeile 2\";Kunde\r\n"
                      "Short\r\n"                                            // columns beyond the line end
                      "Lang;" + longName + "\r\n"
                      "Doppelt;;;;;;;K1\r\n";                              // refused by the database: skipped
    TImportAddressSettings s;
    s.File = WriteFile(db.Dir, "adressen.csv", file);
    s.Separator = ';';
    // With Log false the log also holds an OK line for each record that went through.
    // fieldCountNamed keeps the default and gets only notices and errors.
    s.Log = false;
    // Lets the run create a code for a status text that has none; here that is "Neu".
    s.AddRef = true;
    // Columns of the file are counted from 1; a field left at 0 is not mapped.
    s.Columns[Field("NACNAM")] = 1;
    s.Columns[Field("FIRNAM")] = 2;
    s.Columns[Field("ORT_01")] = 3;
    s.Columns[Field("GEBTAG")] = 4;
    s.Columns[Field("STATUS")] = 5;
    s.Columns[Field("NOTICE")] = 6;
    s.Columns[Field("KATEGO")] = 7;
    s.Columns[Field("KUNNUM")] = 8;
    // The default is used where the file gives no value, whether the field is empty as for Meier
    // or missing as for Short and Lang. O'Brien brings "Kunde" and so gets 3 instead of 9.
    s.Defaults[QStringLiteral("KATEGO")] = QStringLiteral("9");
    const TImportAddressResult r = db.Run(s);
    QVERIFY2(r.Done, qPrintable(r.Message));
    // Records are counted, not lines of text: the header and five addresses make 6, although
    // O'Brien's quoted line break spreads the file over seven lines.
    QCOMPARE(r.Lines, 6);
    // The impossible date in O'Brien's record and the repeated customer number K1. The first costs
    // only the one field, the second the whole address.
    QCOMPARE(r.Errors, 2);
    QCOMPARE(ImportAddressResultText(r), QStringLiteral("6 Zeile(n) eingelesen, davon 1 Kopfzeile (nicht importiert)\n2 Zeile(n) mit Fehlern"));
    QCOMPARE(db.Log.size(), 9);
    QCOMPARE(db.Log.mid(0, 8), (QStringList{"1 OK (übersprungen)", "2 OK", "3 Hinweis: Felder: 7 statt 8",
                                            "3 E Datum \"31.02.1980\" kann nicht in \"Geburtstag\" gespeichert werden (ungültiges Format).",
                                            "5 Hinweis: Felder: 1 statt 8", "5 OK", "6 Hinweis: Felder: 2 statt 8", "6 OK"}));
    // Only the beginning is compared, because the reason after the colon is not fixed by this
    // test; the full entry is printed if the check fails.
    QVERIFY2(db.Log[8].startsWith(QStringLiteral("7 E Die Adresse kann nicht gespeichert werden: ")), qPrintable(db.Log[8]));
    // The condition on CREUSR narrows the result to the addresses expected from the run, and the
    // order by ADRNUM gives them in the order of the file.
    const QStringList rows = KcTest::CommittedRows(
        db, "select NACNAM, FIRNAM, ORT_01, GEBTAG, STATUS, KATEGO, NOTICE, TLY_02, PRIVAT from T_AD00001 "
            "where MANDAT = 1 and CREUSR is not null order by ADRNUM");
    // Five records after the header, less the refused one: its failure does not undo the addresses
    // stored before it.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringLiteral("Meier|null|Berlin|1970-02-01|7|9|null|4|F"));
    // The date could not be read, so GEBTAG is null while the rest of the record is stored.
    QCOMPARE(rows[1], QStringLiteral("O'Brien|Kunz; Partner|Köln|null|%1|3|Zeile 1\nZeile 2|4|F").arg(statusBefore + 1));
    QCOMPARE(rows[2], QStringLiteral("Short|null|null|null|null|9|null|4|F"));
    QCOMPARE(rows[3], QStringLiteral("Lang|%1|null|null|null|9|null|4|F").arg(QString(100, QLatin1Char('F'))));
    // Exactly one row: the new code is there under the expected number.
    QCOMPARE(Count(tr, QStringLiteral("select count(*) from T_ST00105 where MANDAT = 1 and STATXT = 'Neu' and STATUS = %1")
                           .arg(statusBefore + 1)),
             1);
    // The search finds the new addresses: the trigger noted them for the index.
    QCOMPARE(Count(tr, "select count(distinct N.ADRNUM) from T_AD00091 N join T_AD00001 A "
                       "on A.MANDAT = N.MANDAT and A.ADRNUM = N.ADRNUM where A.NACNAM in ('Meier', 'O''Brien', 'Short', 'Lang')"),
             4);
}

void TestImportAddress::fieldCountNamed_data()
{
    // Goes into NoHeader, which works against its name: true skips the first line as a header,
    // false imports it as an address.
    QTest::addColumn<bool>("noHeader");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("message");
    // The header line is counted among the lines read, and said to be no
    // address.
    QTest::newRow("header skipped") << true << QStringList()
                                    << "6 Zeile(n) eingelesen, davon 1 Kopfzeile (nicht importiert)\n1 Zeile(n) mit Fehlern";
    // The header text becomes an address of its own and is expected in front of the others; the
    // number of lines read stays 6.
    QTest::newRow("first line imported") << false << QStringList{"Nachname|Vorname|Telefon|E-Mail|Notiz"}
                                         << "6 Zeile(n) eingelesen\n1 Zeile(n) mit Fehlern";
}

// A record with fewer fields than the first line (one missing in the
// middle, or trailing ones left out) is named in a notice, one with a field
// too many as an error, each with its line in the file (the first line
// counted, a line break inside quotes too), and imported as it stands;
// records with as many fields as the first line, empty ones and quoted
// separators included, are not named. Notices are logged also while only
// errors are, and do not count as errors.
void TestImportAddress::fieldCountNamed()
{
    QFETCH(bool, noHeader);
    QFETCH(QStringList, stored);
    QFETCH(QString, message);
    ImportDb db;
    TImportAddressSettings s;
    s.File = WriteFile(db.Dir, "adressen.csv",
                       "Nachname;Vorname;Telefon;E-Mail;Notiz\r\n"
                       "Meier;Hans;030 1234;meier@example.de;Stammkunde\r\n"
                       "Schulz;030 5678;schulz@example.de;Neu\r\n"                    // the first name missing
                       "\r\n"
                       "\"Krause; Sohn\";Eva;040 1;k@example.de;\"Erste Zeile\r\nzweite\"\r\n"
                       "Lange;Otto;040 2;lange@example.de;Messe;2019\r\n"           // one field too many
                       "Wolf;;;;\r\n");
    s.Separator = ';';
    s.NoHeader = noHeader;
    s.Columns[Field("NACNAM")] = 1;
    s.Columns[Field("VORNAM")] = 2;
    s.Columns[Field("TEL_01")] = 3;
    s.Columns[Field("EMA_01")] = 4;
    s.Columns[Field("NOTICE")] = 5;
    const TImportAddressResult r = db.Run(s);
    QVERIFY2(r.Done, qPrintable(r.Message));
    QCOMPARE(r.Lines, 6);
    // Only Lange with one field too many; the short record of Schulz gives a notice.
    QCOMPARE(r.Errors, 1);
    QCOMPARE(ImportAddressResultText(r), message);
    // The same in both rows of the data, since the line numbers and the expected 5 fields come
    // from the first line whether it is imported or not.
    QCOMPARE(db.Log, (QStringList{"3 Hinweis: Felder: 4 statt 5", "7 E Felder: 6 statt 5"}));
    // Appended to the header row, if the data gave one. Nothing is shifted back into place:
    // Schulz's telephone number lands in VORNAM and his NOTICE stays null. Lange's sixth field is
    // dropped.
    stored << "Meier|Hans|030 1234|meier@example.de|Stammkunde"
           << "Schulz|030 5678|schulz@example.de|Neu|null"
           << "Krause; Sohn|Eva|040 1|k@example.de|Erste Zeile\nzweite"
           << "Lange|Otto|040 2|lange@example.de|Messe"
           << "Wolf|null|null|null|null";
    QCOMPARE(KcTest::CommittedRows(db, "select NACNAM, VORNAM, TEL_01, EMA_01, NOTICE from T_AD00001 "
                                       "where MANDAT = 1 and CREUSR is not null order by ADRNUM"),
             stored);
}

// A field mapped to column 7 on a line with only five fields leaves that
// address column empty without an error; the log names the shorter line.
void TestImportAddress::lineWithoutTrailingFieldsIsNoError()
{
    ImportDb db;
    TImportAddressSettings s;
    // Separator and NoHeader are not set here, so this also covers their defaults: fields split at
    // tabs, and the first line skipped as a header.
    s.File = WriteFile(db.Dir, "adressen.txt",
                       "Nachname\tVorname\tTelefon\tE-Mail\tFirma\tNotiz\tOrt\n"
                       "Meier\tHans\t030 1234\tmeier@example.de\tMeier GmbH\tStammkunde\tBerlin\n"
                       "Schulz\tEva\t030 5678\tschulz@example.de\tSchulz KG\n");
    s.Columns[Field("NACNAM")] = 1;
    s.Columns[Field("FIRNAM")] = 5;
    s.Columns[Field("ORT_01")] = 7;
    const TImportAddressResult r = db.Run(s);
    QVERIFY2(r.Done, qPrintable(r.Message));
    QCOMPARE(r.Errors, 0);
    QCOMPARE(ImportAddressResultText(r), QStringLiteral("3 Zeile(n) eingelesen, davon 1 Kopfzeile (nicht importiert)\n0 Zeile(n) mit Fehlern"));
    QCOMPARE(db.Log, QStringList{"3 Hinweis: Felder: 5 statt 7"});
    QCOMPARE(KcTest::CommittedRows(db, "select NACNAM, FIRNAM, ORT_01 from T_AD00001 "
                                       "where MANDAT = 1 and CREUSR is not null order by ADRNUM"),
             (QStringList{"Meier|Meier GmbH|Berlin", "Schulz|Schulz KG|null"}));
}

void TestImportAddress::parameterFileRoundTrip()
{
    QTemporaryDir dir;
    TImportAddressSettings s;
    // Umlauts in the name show that the path survives being written to the parameter file and read
    // back.
    s.File = WriteFile(dir, "Adressen äö.txt", "x\n");
    // The separator is kept as a character code, 59 being the semicolon, and is written to the
    // file as that number.
    s.Separator = 59;
    s.NoHeader = false;
    s.AddRef = true;
    s.Columns[Field("ANREDE")] = 4;
    s.Columns[Field("PRUEFU")] = 200;
    s.Defaults[QStringLiteral("STATUS")] = QStringLiteral("2");
    s.Defaults[QStringLiteral("STADAT")] = QStringLiteral("01.03.2026");
    const QString par = dir.filePath(QStringLiteral("import.par"));
    s.WriteParameterFile(par);
    QFile f(par);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the CR at the end of each line, so the comparisons below
    // also fix CRLF as the line end.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines[0], QByteArray("***** Parameter *****\r"));
    QCOMPARE(lines[2], QByteArray("Separator\t59\r"));
    QCOMPARE(lines[8], QByteArray("ANREDE\t4\r"));
    // The parts add up to 75. A new address field or default changes this sum and the layout of
    // the file.
    QCOMPARE(lines.size(), 1 + 6 + 1 + 53 + 1 + 11 + 1 + 1); // and the empty rest after the last line end
    TImportAddressSettings back;
    back.Defaults[QStringLiteral("GEBIET")] = QStringLiteral("5"); // an empty value in the file clears it
    back.ReadParameterFile(par);
    QCOMPARE(back.File, s.File);
    QCOMPARE(back.Separator, 59);
    QVERIFY(!back.NoHeader);
    QVERIFY(back.AddRef);
    QCOMPARE(back.Columns, s.Columns);
    // Holds only if reading removed the GEBIET set above, as s has no such default.
    QCOMPARE(back.Defaults, s.Defaults);
    QCOMPARE(back.ParamText(), s.ParamText());
    // ParamText joins name=value pairs with tabs and lists unmapped fields too, with 0; there is
    // no tab after the last pair.
    QVERIFY(s.ParamText().startsWith(QStringLiteral("ANREDE=4\tFIRNAM=0")));
    QVERIFY(!s.ParamText().endsWith(QLatin1Char('\t')));
}

void TestImportAddress::nothingImported_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("stopAt"); // 0: never
    QTest::addColumn<bool>("failure");
    QTest::addColumn<QString>("message");
    // Four different unknown status texts, so that a run stopped midway would have new codes to
    // leave behind as well as addresses.
    const QByteArray good = "A;Neu1\nB;Neu2\nC;Neu3\nD;Neu4\n";
    // Two good records come before the broken one, so the run has something to take back.
    QTest::newRow("malformed file") << QByteArray("A;Neu1\nB;Neu2\n\"C;Neu3\n") << 0 << false
                                    << "Zeile 3: Ein Anführungszeichen wird nicht geschlossen.\nEs wurde nichts importiert.";
    QTest::newRow("database failure midway") << good << 3 << true
                                             << "Der Import ist fehlgeschlagen: Verbindung verloren\nEs wurde nichts importiert.";
    QTest::newRow("cancelled midway") << good << 3 << false << "Der Import wurde abgebrochen.\nEs wurde nichts importiert.";
    // With empty bytes the test writes no file and leaves the file name in the settings empty.
    QTest::newRow("no file") << QByteArray() << 0 << false << "Keine Datei eingetragen.";
}

// A run that does not go through leaves addresses and codes as they were.
void TestImportAddress::nothingImported()
{
    QFETCH(QByteArray, file);
    QFETCH(int, stopAt);
    QFETCH(bool, failure);
    QFETCH(QString, message);
    ImportDb db;
    IBTransaction* tr = db.Transaction();
    // Both counts are taken before the run, because the test compares against whatever the
    // database already holds.
    const int addresses = Count(tr, "select count(*) from T_AD00001");
    const int codes = Count(tr, "select count(*) from T_ST00105");
    TImportAddressSettings s;
    if (!file.isEmpty())
        s.File = WriteFile(db.Dir, "a.csv", file);
    s.Separator = ';';
    s.NoHeader = false;
    s.AddRef = true;
    s.Columns[Field("NACNAM")] = 1;
    s.Columns[Field("STATUS")] = 2;
    // The progress callback is the way into the middle of a run: throwing EIBError plays a
    // database failure at record 3, returning false there cancels. With stopAt 0 it lets each
    // record pass.
    const TImportAddressResult r = db.Run(s, [&](int record, int) {
        if (record == stopAt && failure)
            throw EIBError(QStringLiteral("Verbindung verloren"));
        return record != stopAt;
    });
    QVERIFY(!r.Done);
    QCOMPARE(ImportAddressResultText(r), message);
    // Counted in the transaction the run used, so rows written but not taken back would show up
    // here; the last check looks for committed ones.
    QCOMPARE(Count(tr, "select count(*) from T_AD00001"), addresses);
    QCOMPARE(Count(tr, "select count(*) from T_ST00105"), codes);
    QCOMPARE(KcTest::CommittedRows(db, "select count(*) from T_AD00001"), QStringList{QString::number(addresses)});
}

// The user opens the dialog from the synchronisation window, names a CSV
// file of a spreadsheet program, maps two columns and imports; the mapping
// is there again the next time.
void TestImportAddress::dialogFromTheWindow()
{
    ImportDb db;
    // UTF-8 without a byte-order mark, with a separator-free comma inside quotes. The second
    // record has a date as its town.
    const QString path = WriteFile(db.Dir, "export.csv",
                                   "Name;Stadt\r\n\"M\xC3\xBCller, Hans\";\"D\xC3\xBCsseldorf\"\r\nSchmidt;31.02.1980\r\n");
    RegisterSyncSubsystem();
    std::unique_ptr<TEX_Exchange_Form> window(qobject_cast<TEX_Exchange_Form*>(CreateWorkingWindow(QStringLiteral("EX_Exchange"))));
    QVERIFY(window->ButtonImportTextFile->isEnabled());
    KcTest::BoxAnswerer boxes;
    QString columnText;
    // Set up before the click on ButtonImportTextFile, since the dialog is worked and closed while
    // that click is still running.
    KcTest::OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TEX_ImportAddress_Form*>(w);
        QVERIFY(dialog);
        dialog->EditFile->setText(path);
        dialog->EditSeparator->setCurrentIndex(dialog->EditSeparator->findData(59));
        // Makes the OK lines appear in the memo, which is compared further down.
        dialog->CheckLog->setChecked(false);
        // Each combo box in the grid carries the field's name as its object name; its index 1
        // means the first column of the file.
        auto* name = dialog->Grid1->findChild<QComboBox*>(QStringLiteral("NACNAM"));
        name->setCurrentIndex(1);
        dialog->Grid1->findChild<QComboBox*>(QStringLiteral("ORT_01"))->setCurrentIndex(2);
        // Read after the file and the separator are set, because the entry shows the heading of
        // the second column. It is kept in a variable outside the lambda to be checked once the
        // dialog is closed.
        columnText = name->itemText(2);
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("kc_importaddress.png")));
        dialog->ButtonImport->click();
        QCOMPARE(dialog->MemoLog->toPlainText(), QStringLiteral("Zeile: 1 OK (übersprungen)\nZeile: 2 OK\nZeile: 3 OK"));
        dialog->BitBtnCancel->click();
    });
    window->ButtonImportTextFile->click();
    QCOMPARE(columnText, QStringLiteral("Spalte 002 > Stadt"));
    QCOMPARE(boxes.Texts, QStringList{"3 Zeile(n) eingelesen, davon 1 Kopfzeile (nicht importiert)\n0 Zeile(n) mit Fehlern"});
    // The text 31.02.1980 is stored without an error: a value is checked as a date because of the
    // field it is mapped to, not because of its look.
    QCOMPARE(KcTest::CommittedRows(db, "select NACNAM, ORT_01 from T_AD00001 where MANDAT = 1 and CREUSR is not null order by ADRNUM"),
             (QStringList{"Müller, Hans|Düsseldorf", "Schmidt|31.02.1980"}));
    // A new dialog object finds the mapping and the path, so they are kept outside the dialog that
    // was closed.
    TEX_ImportAddress_Form again;
    QCOMPARE(again.Grid1->findChild<QComboBox*>(QStringLiteral("ORT_01"))->currentIndex(), 2);
    QCOMPARE(again.EditFile->text(), path);
}

KC_TEST_MAIN(TestImportAddress)
// A user whom the administrator gave "Lesen und schreiben" imports a file
// through the server: the numbers of the whole file are reserved under his
// own rights.
void TestImportAddress::userWithWriteRightsImports()
{
    // Skipping comes first, before anything that needs the server is created.
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    // Declared after the server and before the objects that use the connection, so that they are
    // destroyed in the reverse order.
    const std::unique_ptr<IBDatabase> admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    KcData::DataModules modules(admin.get(), &tr);
    LoadDatabaseCatalogue();
    KcData::ServerUser user(server, QStringLiteral("I"));
    kc::data::TUserPrivileges privileges;
    privileges.Transaction = &tr;
    // Load names the user whose rights the preset then changes, so it has to come before
    // ApplyPreset.
    privileges.Load(user.Name);
    privileges.ApplyPreset(kc::data::TPrivilegePreset::Write);

    QTemporaryDir dir;
    TImportAddressSettings s;
    // There is no header, so with NoHeader false all three lines become addresses.
    s.File = WriteFile(dir, "a.csv", "Meier\r\nSchulz\r\nKrause\r\n");
    s.NoHeader = false;
    s.Columns[Field("NACNAM")] = 1;
    // A second connection under the user's own login. The run gets its transaction and not the
    // administrator's, or the rights given above would not be tested.
    KcData::UserConnection c(server, user);
    TImportAddressRun run(c.Transaction.get(), 1, user.Name);
    const TImportAddressResult r = run.Run(s);
    QVERIFY2(r.Done, qPrintable(r.Message));
    QCOMPARE(r.Errors, 0);
    tr.CommitRetaining();
    // The administrator counts the rows by SYSUSR, which shows that the addresses are stored under
    // the name of the importing user.
    QCOMPARE(IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1 and SYSUSR = :U"),
                                {{QStringLiteral("U"), user.Name}})
                 .toInt(),
             3);
}

#include "tst_importaddress.moc"
