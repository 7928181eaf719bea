// The campaign tree against a real database, opened as the program opens
// it: the structure rows and totals the database builds above the
// campaigns, the calculated fields, the presets of "Neu" by level, "Löschen"
// on a structure row, the node pictures, and the work rows: none left after
// closing, none seen by another connection.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/tree/MA_CampaignTree.h"
#include "marketing/tree/MA_CampaignTreeData.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"

#include <QtTest>

// Checks the campaign tree in two ways: some tests fill the work table T_MA00050 directly with
// FillCampaignTree and select its rows, others open the tree window through the host and drive its
// dataset, focus and panel clicks. QtTest runs init() and cleanup() around every test function and
// every data row, so each starts with the same two areas and three campaigns. Exec and Rows deal
// in committed data, while WorkRows reads through the test's own transaction, the one the tree is
// filled in. A check on work rows must therefore use WorkRows; Rows finds none of them.
class TestCampaignTree : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void structureRowsCarryTheTotals();
    void emptyAndMissingKeysAreApart();
    void calculatedFields_data();
    void calculatedFields();
    void presetsByLevel_data();
    void presetsByLevel();
    void deleteOnAStructureRowDeletesNothing();
    void structureRowsShowAFolderCampaignsASheet();
    void workRowsArePrivateAndGoWithTheWindow();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    QStringList Rows(const QString& iSql) { return KcTest::CommittedRows(*m_db, iSql); }
    // The own connection's rows of a select on the work table.
    QStringList WorkRows(const QString& iSql)
    {
        // Each row becomes one string with its values joined by "|". A NULL is written as "null",
        // so that it stays apart from an empty text, which leaves nothing between the bars.
        QStringList rows;
        for (const QVariantList& row : IBSQL::SelectRows(m_db->Transaction(), iSql)) {
            QStringList values;
            for (const QVariant& v : row)
                values << (v.isNull() ? QStringLiteral("null") : v.toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    TMA_CampaignTree_Form* OpenTree()
    {
        return m_host->Open<TMA_CampaignTree_Form>(QStringLiteral("MA_CampaignTree"));
    }
    // Members are destroyed in reverse order of declaration, so the host also goes before the
    // database when cleanup() has not run. Keep this order.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestCampaignTree::init()
{
    // This init() hides the one of the base class, which therefore has to be called by name.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')");
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Dienst')");
    // Area 1 holds Messe and Post, area 2 holds Radio. Kind, period and channel are left out, so
    // the campaigns of one area share a single branch down to the channel level. The expected sums
    // below all come from these figures.
    const char* const campaigns[] = {
        "(1, 7, 'Messe', 'T', 'F', '2026', 1, 100, 150, 10, 5, 'POSCNT')",
        "(1, 8, 'Post', 'T', 'F', '2026', 1, 200, 100, 20, 30, 'POSCNT')",
        "(1, 9, 'Radio', 'T', 'F', '2026', 2, 0, 150, 0, 0, 'POSCNT')",
    };
    for (const char* c : campaigns)
        Exec(QStringLiteral("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA, GSJAHR, GESBER, PLN_KREABS, "
                            "IST_KREABS, PLN_POSCNT, IST_POSCNT, PLN_CALTYP) values ")
             + QLatin1String(c));
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterMarketingSubsystem,
                                                         QStringList{QStringLiteral("MA_CampaignTree")});
}

void TestCampaignTree::cleanup()
{
    // The reverse of init(): the window works on the database connection, so it has to be gone
    // before the database is.
    m_host.reset();
    m_db.reset();
}

void TestCampaignTree::structureRowsCarryTheTotals()
{
    FillCampaignTree(m_db->Transaction(), 1, QString());
    // One row per year, area, kind, period and channel above the
    // campaigns, each with the sums below it; the campaigns hang below
    // their channel.
    QCOMPARE(WorkRows("select TRELEV, STRUCT, cast(PLN_MEDGES as integer), cast(IST_MEDGES as integer), "
                      "cast(PLN_POSCNT as integer), cast(IST_POSCNT as integer), KAMNUM from T_MA00050 "
                      "where TRELEV <= 2 order by TRELEV, STRUCT"),
             (QStringList{"1|2026|300|400|30|35|null", "2|Dienst|0|150|0|0|null", "2|Handel|300|250|30|35|null"}));
    // Two areas with one kind, one period and one channel row each: 2 x 3 = 6.
    QCOMPARE(WorkRows("select count(*) from T_MA00050 where TRELEV between 3 and 5").value(0), QString("6"));
    QCOMPARE(WorkRows("select C.KAMNUM from T_MA00050 C join T_MA00050 P on P.IDENTI = C.PARENT "
                      "where C.TRELEV = 6 and P.TRELEV = 5 order by C.KAMNUM"),
             (QStringList{"7", "8", "9"}));
    // The parent "-1" marks a root. All campaigns lie in 2026, so the year row is the only one.
    QCOMPARE(WorkRows("select count(*) from T_MA00050 where PARENT = '-1'"), QStringList{"1"});
    // A filter fragment narrows the campaigns, and so the totals.
    FillCampaignTree(m_db->Transaction(), 1, QStringLiteral(" and GESBER = 2"));
    // Only Radio with its 150 is left. The single result row also shows that a second fill
    // replaces the rows of the first instead of adding to them.
    QCOMPARE(WorkRows("select cast(IST_MEDGES as integer) from T_MA00050 where TRELEV = 1"), QStringList{"150"});
}

// A campaign without a year beside one with an empty year, and a code -1
// beside none: each gets its own branch, the tree loads.
void TestCampaignTree::emptyAndMissingKeysAreApart()
{
    Exec("delete from T_MA00001");
    // The actual costs are 1, 2, 4 and 8, so a sum tells which campaigns are in it: 12 under 2026
    // can only be C and D.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, GSJAHR, GESBER, IST_KREABS) values (1, 1, 'A', 'T', '', 1, 1)");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, GSJAHR, GESBER, IST_KREABS) values (1, 2, 'B', 'T', null, 1, 2)");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, GSJAHR, GESBER, IST_KREABS) values (1, 3, 'C', 'T', '2026', -1, 4)");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, GSJAHR, GESBER, IST_KREABS) values (1, 4, 'D', 'T', '2026', null, 8)");
    FillCampaignTree(m_db->Transaction(), 1, QString());
    // A missing year is read as "null" and a missing area as 0, which keeps them apart from the
    // empty year and from the code -1. Year rows have no area and so show 0 as well.
    QCOMPARE(WorkRows("select TRELEV, coalesce(GSJAHR, 'null'), coalesce(GESBER, 0), cast(IST_MEDGES as integer) "
                      "from T_MA00050 where TRELEV <= 2 order by TRELEV, IST_MEDGES"),
             (QStringList{"1||0|1", "1|null|0|2", "1|2026|0|12", "2||1|1", "2|null|1|2", "2|2026|-1|4", "2|2026|0|8"}));
    // The join gives 4 only if every campaign finds exactly one parent. A lost parent would lower
    // the count, an identifier used twice would raise it.
    QCOMPARE(WorkRows("select count(*) from T_MA00050 C join T_MA00050 P on P.IDENTI = C.PARENT where C.TRELEV = 6"),
             QStringList{"4"});
}

void TestCampaignTree::calculatedFields_data()
{
    QTest::addColumn<int>("kamnum");
    QTest::addColumn<QStringList>("expected"); // ABW_MEDGES, light, bar, PLN_MEDCPI, ABW_POSCNT_BarGraph, CPI light
    // With a plan of 0 there is nothing to divide by: the bar and the planned cost per item stay
    // 0, and the CPI light shows "*" instead of a verdict.
    QTest::newRow("plan 0, actual 150") << 9 << QStringList{"150", "-", "0", "0", "0", "*"};
    // Costs 150 against 100 give 50, which is 50 percent of the plan; 100 / 10 items plan 10 each.
    // Items fall from 10 to 5, so -50 percent, and the actual 150 / 5 = 30 each is dearer than
    // planned.
    QTest::newRow("above plan") << 7 << QStringList{"50", "-", "50", "10", "-50", "-"};
    // Costs 100 against 200 give -100, or -50 percent. Items rise from 20 to 30, so +50 percent,
    // and 100 / 30 is about 3.3 each against the planned 200 / 20 = 10.
    QTest::newRow("below plan") << 8 << QStringList{"-100", "+", "-50", "10", "50", "+"};
}

void TestCampaignTree::calculatedFields()
{
    QFETCH(int, kamnum);
    QFETCH(QStringList, expected);
    auto* tree = OpenTree();
    QVERIFY(tree);
    QVERIFY(tree->T_MA00050->Locate(QStringLiteral("KAMNUM"), kamnum));
    const auto text = [tree](const char* f) { return tree->T_MA00050->FieldByName(QLatin1String(f))->Value().toString(); };
    QCOMPARE((QStringList{text("ABW_MEDGES"), text("ABW_MEDGES_CircleGraph"), text("ABW_MEDGES_BarGraphNeg"),
                          text("PLN_MEDCPI"), text("ABW_POSCNT_BarGraph"), text("ABW_MEDCPI_CircleGraph")}),
             expected);
}

void TestCampaignTree::presetsByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("no row") << 0 << QString() << QList<int>{-1, -1, -1, -1};
    QTest::newRow("year") << 1 << "2026" << QList<int>{-1, -1, -1, -1};
    QTest::newRow("advertising kind") << 3 << "2026" << QList<int>{1, 4, -1, -1};
    // The channel is the last structure level, so a campaign row below it presets the same four
    // codes.
    QTest::newRow("channel") << 5 << "2026" << QList<int>{1, 4, 6, 8};
    QTest::newRow("campaign") << 6 << "2026" << QList<int>{1, 4, 6, 8};
}

void TestCampaignTree::presetsByLevel()
{
    QFETCH(int, level);
    QFETCH(QString, year);
    QFETCH(QList<int>, codes);
    // The row offers a value for every field whatever the level, so a -1 or an empty year in the
    // result comes from the level alone.
    const QVariantMap row = {{"GSJAHR", "2026"}, {"GESBER", 1}, {"WERART", 4}, {"PERIOD", 6}, {"WERWEG", 8}};
    const TCampaignPresets p = CampaignTreePresets(level, [&](const char* f) { return row.value(QLatin1String(f)); });
    QCOMPARE(p.GSJAHR, year);
    QCOMPARE((QList<int>{p.GESBER, p.WERART, p.PERIOD, p.WERWEG}), codes);
}

void TestCampaignTree::deleteOnAStructureRowDeletesNothing()
{
    auto* tree = OpenTree();
    QVERIFY(tree);
    // The year row is focused.
    QVERIFY(tree->T_MA00050->Locate(QStringLiteral("TRELEV"), 1));
    // Locate moves the dataset; the focus of the tree is set to the same row here, because the
    // click acts on the focused node.
    tree->TreeList->setCurrentIndex(tree->TreeList->TreeModel()->IndexOfDataSetRow(tree->T_MA00050->CurrentRow()));
    QCOMPARE(tree->FocusedLevel(), 1);
    // One answerer serves both clicks. Its list is empty after the first and holds a single
    // question after the second, so the structure row is passed over without asking.
    KcTest::BoxAnswerer boxes;
    tree->AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
    QVERIFY(boxes.Texts.isEmpty());
    QCOMPARE(Rows("select count(*) from T_MA00001"), QStringList{"3"});
    // On a campaign it asks, and deletes the one campaign.
    tree->iKAMNUM = 8;
    // Loading again with iKAMNUM set puts the focus on that campaign, which the next check
    // confirms before anything is deleted.
    tree->LoadCampaignTree();
    QCOMPARE(tree->FocusedValue("KAMNUM").toInt(), 8);
    tree->AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(Rows("select KAMNUM from T_MA00001 order by KAMNUM"), (QStringList{"7", "9"}));
}

void TestCampaignTree::structureRowsShowAFolderCampaignsASheet()
{
    // Created before the tree opens, so that the node pictures are there to be shown and compared.
    TGlobal_Layout_Form layout;
    auto* tree = OpenTree();
    QVERIFY(tree);
    const QList<QPixmap>& pictures = layout.ImageListTree;
    QCOMPARE(pictures.size(), 2);
    // If both pictures were alike, the comparison in the loop could not tell a folder from a
    // sheet.
    QVERIFY(pictures.at(0).toImage() != pictures.at(1).toImage());
    for (int level = 1; level <= 6; ++level) {
        QVERIFY(tree->T_MA00050->Locate(QStringLiteral("TRELEV"), level));
        const QModelIndex node = tree->TreeList->TreeModel()->IndexOfDataSetRow(tree->T_MA00050->CurrentRow(),
                                                                                tree->TreeList->TreeModel()->TreeColumn());
        const QVariant picture = node.data(Qt::DecorationRole);
        // The type is checked first, since value() on a variant of another type would only give a
        // null pixmap. Images are compared because QPixmap has no comparison of its own.
        QCOMPARE(picture.typeId(), QMetaType::QPixmap);
        QCOMPARE(picture.value<QPixmap>().toImage(), pictures.at(level == 6 ? 1 : 0).toImage());
        // The figures carry no picture.
        QVERIFY(!node.siblingAtColumn(node.column() + 2).data(Qt::DecorationRole).isValid());
    }
    // The layout is local to this test, while the host would keep the window until cleanup().
    // Closing here and waiting, with events running, lets the window go first.
    tree->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
}

void TestCampaignTree::workRowsArePrivateAndGoWithTheWindow()
{
    auto* tree = OpenTree();
    QVERIFY(tree);
    // More than the three campaigns means that structure rows are there too. Without this check
    // the zero below would prove nothing.
    QVERIFY(WorkRows("select count(*) from T_MA00050").value(0).toInt() > 3);
    // Another connection sees none of them.
    QCOMPARE(Rows("select count(*) from T_MA00050"), QStringList{"0"});
    tree->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
    // Read on the connection that saw the rows before, so a zero means they are deleted and not
    // merely out of sight.
    QCOMPARE(WorkRows("select count(*) from T_MA00050"), QStringList{"0"});
}

KC_TEST_MAIN(TestCampaignTree)
#include "tst_campaigntree.moc"
