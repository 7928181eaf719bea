// The version conversion of the database import: table lines, column lines
// and rows of files of older versions under small rule lists and the
// program's own, the state the rules keep, and the checks after the import
// against a real database: the calendar's participants, the multi-select
// attributes, and the checks of tables this database does not hold.
#include "data/support/DataTestSupport.h"
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/util/IBConnector.h"
#include "data/connection/DB_Catalogue.h"
#include "data/exchange/IBImportRules.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

using KcData::Exec;
using KcData::TableExists;

namespace {

// The rules a test sets up in ImportRules, the list before it given back at
// the end.
struct RuleList {
    RuleList() : m_saved(ImportRules) { ImportRules.clear(); }
    ~RuleList() { ImportRules = m_saved; }
    void Add(int version, const QString& table, const QString& field, const QString& rule,
             const QString& value01 = {}, const QString& value02 = {}, const QString& value03 = {},
             const QString& value04 = {}, const QString& value05 = {}, const QString& info = {})
    {
        AddImportRule(version, table, field, rule, value01, value02, value03, value04, value05, info);
    }
    RuleList(const RuleList&) = delete;
    RuleList& operator=(const RuleList&) = delete;

private:
    QList<TIBImportRule> m_saved;
};

// One rule of each kind, each on a table of its own, and a renamed table
// whose new name has column rules; a rename ahead of a recoding rule that
// sees the new name.
void AddSmallRules(RuleList& rules)
{
    rules.Add(147, "T_OLD", "", "RenameTable", "T_NEW");
    rules.Add(147, "T_NEW", "A", "Rename", "B");
    rules.Add(147, "T_NEW", "B", "Replace", "B", "1", "one", "2", "two");
    rules.Add(162, "T_GONE", "", "TableNoImport", "", "", "", "", "", "cmProject1");
    rules.Add(145, "T_DEL", "C", "Delete");
    rules.Add(145, "T_SWAP", "ALMERL", "RenameAndReplace", "REMACT", "F", "T", "T", "F");
    rules.Add(156, "T_DUP", "OLD", "Delete");
    rules.Add(156, "T_DUP", "SYSUSR", "Duplicate", "ACCUSR");
}

QString Line(const QStringList& values) { return values.join('\t'); }

QString Notice(const QString& text) { return "Hinweis:\r\n" + text; }
const QString CalendarNotice = Notice("Aufgrund von neuen Funktionen wird jetzt der Kalender überprüft.");
const QString AttributeNotice = Notice("Aufgrund von neuen Funktionen werden jetzt die Attribute überprüft.");

QStringList Rows(IBTransaction* tr, const QString& sql)
{
    QStringList rows;
    IBSQL q(tr);
    q.SetSQL(sql);
    q.ExecQuery();
    while (q.Next()) {
        QStringList values;
        for (const QVariant& v : q.Row())
            values << (v.isNull() ? QString("null") : v.toString());
        rows << values.join('|');
    }
    return rows;
}

} // namespace

class TestImportRules : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void convertsABlock_data();
    void convertsABlock();
    void resetClearsTheImportState();
    void multiSelectBits_data();
    void multiSelectBits();
    void checksConvertTheImportedRows();
    void checkOfAMissingTableIsSkipped_data();
    void checkOfAMissingTableIsSkipped();
};

void TestImportRules::convertsABlock_data()
{
    QTest::addColumn<bool>("programRules"); // the program's list, else the small one
    QTest::addColumn<QString>("fileTable");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("headerOut");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("rowsOut");

    const QString swapHeader = Line({"A", "ALMERL", "C"});
    const QStringList swapRows{Line({"1", "F", "3"}), Line({"1", "T", "3"}), Line({"1", "x", "3"}),
                               Line({"1", "", "3"})};
    QTest::newRow("current version unchanged")
        << false << "T_SWAP" << 200 << "T_SWAP" << swapHeader << swapHeader << swapRows << swapRows;
    QTest::newRow("one above the rule's version unchanged")
        << false << "T_SWAP" << 146 << "T_SWAP" << swapHeader << swapHeader << swapRows << swapRows;
    const QStringList swapped{Line({"1", "T", "3"}), Line({"1", "F", "3"}), Line({"1", "F", "3"}),
                              Line({"1", "F", "3"})};
    QTest::newRow("F and T swapped, any other value to Value02, at the rule's version")
        << false << "T_SWAP" << 145 << "T_SWAP" << swapHeader << Line({"A", "REMACT", "C"}) << swapRows << swapped;
    QTest::newRow("no version line gets every rule")
        << false << "T_SWAP" << 0 << "T_SWAP" << swapHeader << Line({"A", "REMACT", "C"}) << swapRows << swapped;

    QTest::newRow("delete the last column")
        << false << "T_DEL" << 0 << "T_DEL" << Line({"A", "B", "C"}) << Line({"A", "B"})
        << QStringList{Line({"1", "2", "3"})} << QStringList{Line({"1", "2"})};
    QTest::newRow("delete a column in the middle")
        << false << "T_DEL" << 0 << "T_DEL" << Line({"A", "C", "D"}) << Line({"A", "D"})
        << QStringList{Line({"1", "2", "3"})} << QStringList{Line({"1", "3"})};
    QTest::newRow("empty entries count") << false << "T_DEL" << 0 << "T_DEL" << Line({"A", "", "C"}) << Line({"A", ""})
                                         << QStringList{Line({"", "", "3"})} << QStringList{Line({"", ""})};

    QTest::newRow("duplicate lines up header and rows, a column deleted before it")
        << false << "T_DUP" << 150 << "T_DUP" << Line({"OLD", "SYSUSR", "X"}) << Line({"SYSUSR", "X", "ACCUSR"})
        << QStringList{Line({"o", "<ANNA>", "x"}), Line({"o", "", "y"})}
        << QStringList{Line({"<ANNA>", "x", "<ANNA>"}), Line({"", "y", ""})};

    QTest::newRow("renamed table takes the column rules of its new name")
        << false << "T_OLD" << 0 << "T_NEW" << Line({"A", "Z"}) << Line({"B", "Z"})
        << QStringList{Line({"1", "z"}), Line({"2", "z"}), Line({"3", "z"})}
        << QStringList{Line({"one", "z"}), Line({"two", "z"}), Line({"3", "z"})};
    QTest::newRow("renamed table, current version")
        << false << "T_OLD" << 148 << "T_OLD" << Line({"A", "Z"}) << Line({"A", "Z"})
        << QStringList{Line({"1", "z"})} << QStringList{Line({"1", "z"})};
    QTest::newRow("table not imported") << false << "T_GONE" << 0 << "" << "" << "" << QStringList{} << QStringList{};
    QTest::newRow("table without rules") << false << "T_OTHER" << 0 << "T_OTHER" << Line({"C", "ALMERL"})
                                         << Line({"C", "ALMERL"}) << QStringList{Line({"1", "F"})}
                                         << QStringList{Line({"1", "F"})};

    // The program's list on the appointments: SERNUM dropped, ALLDAY recoded
    // into OPTINS, the participants duplicated into ACCUSR.
    const QString appointments = Line({"MANDAT", "TERNUM", "SERNUM", "ALLDAY", "ALMZEI", "SYSUSR"});
    const QStringList appointment{Line({"1", "7", "5", "T", "01.02.2003 10:00", "<ANNA>"})};
    QTest::newRow("program's rules, appointments of version 0")
        << true << "T_CL00001" << 0 << "T_CL00001" << appointments
        << Line({"MANDAT", "TERNUM", "OPTINS", "REMDAT", "SYSUSR", "ACCUSR"}) << appointment
        << QStringList{Line({"1", "7", "1", "01.02.2003 10:00", "<ANNA>", "<ANNA>"})};
    QTest::newRow("program's rules, appointments of version 150")
        << true << "T_CL00001" << 150 << "T_CL00001" << appointments << appointments + "\tACCUSR" << appointment
        << QStringList{appointment[0] + "\t<ANNA>"};
    QTest::newRow("program's rules, attribute definitions")
        << true << "T_AT00002" << 154 << "T_AT00002" << Line({"MANDAT", "FLDNAM", "FLDTYP"})
        << Line({"MANDAT", "FLDNAM", "FLDTYP"})
        << QStringList{Line({"1", "IN_003", "SelMulti"}), Line({"1", "DC_001", "Decimal"})}
        << QStringList{Line({"1", "SE_003", "SelMulti"}), Line({"1", "DC_001", "Decimal"})};
}

void TestImportRules::convertsABlock()
{
    QFETCH(bool, programRules);
    QFETCH(QString, fileTable);
    QFETCH(int, version);
    QFETCH(QString, target);
    QFETCH(QString, header);
    QFETCH(QString, headerOut);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, rowsOut);
    RuleList rules;
    if (programRules)
        CreateImportRules();
    else
        AddSmallRules(rules);
    ResetImportRules();

    QCOMPARE(ApplyTableRules(fileTable, version), target);
    if (target.isEmpty())
        return;
    // Each block twice, as a file holding the table twice: the rules keep no
    // state from one block to the next that changes the result.
    for (int block = 0; block < 2; ++block) {
        QCOMPARE(ApplyImportRules(target, header, true, version), headerOut);
        QStringList converted;
        for (const QString& row : rows)
            converted << ApplyImportRules(target, row, false, version);
        QCOMPARE(converted, rowsOut);
    }
}

void TestImportRules::resetClearsTheImportState()
{
    RuleList rules;
    AddSmallRules(rules);
    ResetImportRules();
    for (const TIBImportRule& r : ImportRules)
        QVERIFY(!r.Active && r.Index == -1 && !r.Done);

    // The table line marks every rule of the file's table that it walks, up
    // to the rule that ends the walk; the column line then marks only the
    // rules that fire, with their position.
    QCOMPARE(ApplyTableRules("T_SWAP", 0), QString("T_SWAP"));
    QVERIFY(ImportRules[5].Active && ImportRules[5].Done && ImportRules[5].Index == -1);
    QCOMPARE(ApplyTableRules("T_GONE", 0), QString());
    QVERIFY(ImportRules[3].Done);
    ApplyImportRules("T_DEL", Line({"A", "B", "C"}), true, 0);
    QVERIFY(!ImportRules[5].Active && ImportRules[5].Done);
    QVERIFY(ImportRules[4].Active && ImportRules[4].Done && ImportRules[4].Index == 2);

    ResetImportRules();
    for (const TIBImportRule& r : ImportRules)
        QVERIFY(!r.Active && r.Index == -1 && !r.Done);
    // Nothing fired: no check runs, none touches the database.
    KcTest::BoxAnswerer answers;
    RunImportChecks(nullptr);
    QCoreApplication::processEvents();
    QVERIFY(answers.Texts.isEmpty());
}

void TestImportRules::multiSelectBits_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("bits");
    QTest::newRow("5") << qint64(5) << "1010" + QString(27, '0');
    QTest::newRow("0") << qint64(0) << QString(31, '0');
    QTest::newRow("bit 30 is the last") << (qint64(1) << 30) << QString(30, '0') + "1";
    QTest::newRow("bits above 30 are left out") << ((qint64(1) << 31) | 2) << "01" + QString(29, '0');
}

void TestImportRules::multiSelectBits()
{
    QFETCH(qint64, value);
    QFETCH(QString, bits);
    QCOMPARE(MultiSelectBits(value), bits);
}

void TestImportRules::checksConvertTheImportedRows()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    MainConnector.User = "ANNA";

    // Appointments with the participants of older versions (the other
    // required columns of the delivered table filled alike).
    for (const QString& row : {"1, 1, null, null", "1, 2, '', null", "1, 3, 'BERT', null",
                               "1, 4, '<BERT><CARL>', 'BERT'", "2, 5, '<DORA', null"})
        Exec(tr, "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERUSR, SYSDAT, TERSTR, TEREND, PRIVAT, TERTYP, "
                 "REFTYP) values (" + row + ", current_timestamp, current_timestamp, current_timestamp, 'F', 0, 'ALL')");

    // Definitions: multi-select fields of addresses in tenant 1 (SE_001),
    // tenant 2 (SE_002) and of contacts in tenant 1 (SE_003); a single
    // choice, an item of a field, a name that is no column, and a name in
    // small letters, which are not converted but the last.
    for (const QString& row :
         {"1, 'ADR', 1, -1, 'SE_001', 'SelMulti'", "1, 'ADR', 2, -1, 'SE_002', 'SelSingle'",
          "1, 'ADR', 3, 1, 'SE_004', 'SelMulti'", "1, 'ADR', 4, -1, 'X'';--', 'SelMulti'",
          "1, 'ADR', 5, -1, 'se_005', 'SelMulti'", "2, 'ADR', 1, -1, 'SE_002', 'SelMulti'",
          "1, 'KON', 1, -1, 'SE_003', 'SelMulti'"})
        Exec(tr, "insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP) values (" + row + ")");
    for (const QString& row : {"1, 10, '5', '3', '1', '12'", "1, 11, '', null, null, 'abc'",
                               "2, 12, '5', '6', null, null"})
        Exec(tr, "insert into T_AT00001 (MANDAT, ADRNUM, SE_001, SE_002, SE_004, SE_005) values (" + row + ")");
    for (const QString& row : {"1, 20, null, '1073741824'", "1, 21, '5', null"})
        Exec(tr, "insert into T_AT00020 (MANDAT, KONNUM, SE_001, SE_003) values (" + row + ")");

    // A file of version 0 holding the appointments and the address
    // attributes twice: each check runs once, in the order of the rules.
    RuleList rules;
    CreateImportRules();
    ResetImportRules();
    for (int block = 0; block < 2; ++block)
        for (const QString& table : {"T_AT00001", "T_CL00001"})
            QCOMPARE(ApplyTableRules(table, 0), table);
    KcTest::BoxAnswerer answers;
    RunImportChecks(tr);
    QCOMPARE(answers.Texts, QStringList({CalendarNotice, AttributeNotice}));

    QCOMPARE(Rows(tr, "select TERNUM, SYSUSR, TERUSR from T_CL00001 order by TERNUM"),
             QStringList({"1|<ANNA>|ANNA", "2|<ANNA>|ANNA", "3|<BERT>|BERT", "4|<BERT><CARL>|BERT",
                          "5|<<DORA>|<DORA"}));
    const QString five = MultiSelectBits(5);
    QCOMPARE(Rows(tr, "select ADRNUM, SE_001, SE_002, SE_004, SE_005 from T_AT00001 order by ADRNUM"),
             QStringList({"10|" + five + "|3|1|" + MultiSelectBits(12), "11||null|null|abc",
                          "12|5|" + MultiSelectBits(6) + "|null|null"}));
    QCOMPARE(Rows(tr, "select KONNUM, SE_001, SE_003 from T_AT00020 order by KONNUM"),
             QStringList({"20|null|" + QString(30, '0') + "1", "21|5|null"}));
}

void TestImportRules::checkOfAMissingTableIsSkipped_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("calendar") << "T_CL00001";
    QTest::newRow("projects") << "T_PJ00020";
}

void TestImportRules::checkOfAMissingTableIsSkipped()
{
    QFETCH(QString, table);
    KcTest::TestDatabase db;
    if (TableExists(db.Transaction(), table))
        QSKIP("the delivered database holds the table");
    RuleList rules;
    CreateImportRules();
    ResetImportRules();
    // T_PJ00021 is not imported; its rule carries the project check.
    ApplyTableRules(table == "T_CL00001" ? table : QString("T_PJ00021"), 0);
    KcTest::BoxAnswerer answers;
    RunImportChecks(db.Transaction());
    QCoreApplication::processEvents();
    QVERIFY(answers.Texts.isEmpty());
}

KC_TEST_MAIN(TestImportRules)
#include "tst_importrules.moc"
