// Budget planning against a real database, opened as the program opens it:
// the year's element, budgets passed down by share, a deleted element
// taking its descendants, inserting a code twice, the share check of
// "Budgetverteilung" (exact decimals), the level checks of inserting from
// the master data, the "Prozentanteil OK" flag, the campaigns' costs
// against the budget, the node pictures and the tree's print page.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/layout/Global_Layout.h"
#include "data/connection/DB_Interbase.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/budget/MA_BudgetData.h"
#include "marketing/budget/MA_BudgetTree.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/print/Global_Print.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QtTest>

namespace {

// Amounts are written as text, so an expected value such as 33.33 does not pass through a double
// on its way into Money.
Money M(const char* iText) { return Money::FromText(QString::fromLatin1(iText)).value(); }

} // namespace

// Each test row runs between its own init() and cleanup(), so it starts with a new AddressDb
// holding only the master data from init(). The tests add elements through YearElement() and
// InsertBudgetElement(), change shares and amounts with Exec(), and look at the outcome either
// through the dialogs and the tree or with Rows().
class TestBudget : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sharesAddUp_data();
    void sharesAddUp();
    void shareFlag_data();
    void shareFlag();
    void budgetsFollowTheSharesAndDeletesCascade();
    void distributionRefusesToCloseUnlessItAddsUp_data();
    void distributionRefusesToCloseUnlessItAddsUp();
    void typedSharesKeepTheirDecimals_data();
    void typedSharesKeepTheirDecimals();
    void masterDataInsertChecksTheLevel_data();
    void masterDataInsertChecksTheLevel();
    void treeComparesCampaignCostsWithTheBudget();
    void dialogsShowTheStoredBudget();
    void channelsShowASheetTheLevelsAboveAFolder();
    void treePrintsOnAPortraitPageOfItsOwn();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    // A row comes back as one text with its columns joined by "|", for example "3|2026|1|1|Print".
    QStringList Rows(const QString& iSql) { return KcTest::CommittedRows(*m_db, iSql); }
    // Has the stored procedure make the element of 2026 and returns its number. The commit comes
    // before Rows(), which reads committed data. A second call finds the element made by the
    // first, and a missing one would give 0, because toInt() of an empty text is 0.
    int YearElement()
    {
        IBSQL::Exec(m_db->Transaction(), QStringLiteral("execute procedure P_MA00020A(1, '2026')"));
        m_db->Transaction()->CommitRetaining();
        return Rows("select BUDNUM from T_MA00020 where MANDAT = 1 and BUDLEV = 1").value(0).toInt();
    }
    // Opens the window through the host and loads the tree for 2026. Values is set in code, so
    // LoadBudgetTree() is called by hand to apply it. The result can be null, which is why the
    // callers check it before use.
    TMA_BudgetTree_Form* OpenTree()
    {
        auto* tree = m_host->Open<TMA_BudgetTree_Form>(QStringLiteral("MA_BudgetTree"));
        // The year as the user chooses it in the filter strip.
        if (tree && FilterGSJAHR_2) {
            FilterGSJAHR_2->Values = {QStringLiteral("2026")};
            tree->LoadBudgetTree();
        }
        return tree;
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

// Code 1 exists in each of the master tables, so a test can build a path down all five levels
// using code 1 throughout. A second area, "Dienst", gives the year two possible children for the
// tests of shares and of double inserts.
void TestBudget::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    Exec("insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')");
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')");
    Exec("insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Dienst')");
    Exec("insert into T_ST00012 (MANDAT, WERART, WEATXT) values (1, 1, 'Print')");
    Exec("insert into T_ST00013 (MANDAT, PERIOD, PERTXT) values (1, 1, 'Q1')");
    Exec("insert into T_ST00014 (MANDAT, WERWEG, WEWTXT) values (1, 1, 'Zeitung')");
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterMarketingSubsystem,
                                                         QStringList{QStringLiteral("MA_BudgetTree")});
    // The code tables as the main data module holds them.
    DB_Interbase_Form = new TDB_Interbase_Form();
    // The connection has to be in place before OpenTables() reads the code tables through it.
    DB_Interbase_Form->SetConnection(m_db->Database(), m_db->Transaction());
    DB_Interbase_Form->OpenTables();
}

// Takes things down in reverse order of use: first the windows, then the data module with its open
// tables, and the database last. The global pointer is cleared so that it does not point to a
// deleted module between two tests.
void TestBudget::cleanup()
{
    m_host.reset();
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
    m_db.reset();
}

void TestBudget::sharesAddUp_data()
{
    QTest::addColumn<QList<Money>>("shares");
    QTest::addColumn<bool>("addsUp");
    QTest::newRow("50 + 50") << QList<Money>{M("50"), M("50")} << true;
    QTest::newRow("50 + 40") << QList<Money>{M("50"), M("40")} << false;
    QTest::newRow("all 0") << QList<Money>{M("0"), M("0"), M("0")} << true;
    // 33.33 + 33.33 + 33.34 is exactly 100.00, while the next row reaches 99.99 and fails. There
    // is no tolerance, so three equal thirds do not pass.
    QTest::newRow("thirds to the cent") << QList<Money>{M("33.33"), M("33.33"), M("33.34")} << true;
    QTest::newRow("thirds short by a cent") << QList<Money>{M("33.33"), M("33.33"), M("33.33")} << false;
}

void TestBudget::sharesAddUp()
{
    QFETCH(QList<Money>, shares);
    QFETCH(bool, addsUp);
    QCOMPARE(BudgetSharesAddUp(shares), addsUp);
}

// The value is the sum of the children's shares as a query returns it. Null stands for an element
// without children and counts as in order, just like a sum of 0; 100.01 is as wrong as 90.
void TestBudget::shareFlag_data()
{
    QTest::addColumn<QVariant>("sum");
    QTest::addColumn<QString>("flag");
    QTest::newRow("no children") << QVariant() << "T";
    QTest::newRow("100") << QVariant(QStringLiteral("100.00")) << "T";
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << "T";
    QTest::newRow("90") << QVariant(QStringLiteral("90.00")) << "F";
    QTest::newRow("100.01") << QVariant(QStringLiteral("100.01")) << "F";
}

void TestBudget::shareFlag()
{
    QFETCH(QVariant, sum);
    QFETCH(QString, flag);
    QCOMPARE(BudgetShareFlag(sum), flag);
}

void TestBudget::budgetsFollowTheSharesAndDeletesCascade()
{
    const int year = YearElement();
    // The year's element is made once.
    YearElement();
    QCOMPARE(Rows("select count(*) from T_MA00020 where BUDLEV = 1"), QStringList{"1"});
    IBTransaction* tr = m_db->Transaction();
    // The arguments after the transaction are the client, the parent's number and the code from
    // the master table that belongs to the level below the parent. Code 1 below the year is
    // therefore the area "Handel", and code 1 below that area is the kind "Print".
    const int trade = InsertBudgetElement(tr, 1, year, 1);
    const int service = InsertBudgetElement(tr, 1, year, 2);
    QVERIFY(trade > 0 && service > 0);
    // The same code twice below one parent: refused, the others go in.
    const TBudgetInserted again = InsertBudgetElements(tr, 1, year, {1});
    QVERIFY(again.ItemExists);
    // Nothing was inserted, so there is no last number and the field holds -1.
    QCOMPARE(again.LastBUDNUM, -1);
    const int print = InsertBudgetElement(tr, 1, trade, 1);
    // The new element takes the year and the area from its parent and its text from the master
    // table, so a row at level 3 carries the whole path above it.
    QCOMPARE(Rows(QStringLiteral("select BUDLEV, GSJAHR, GESBER, WERART, BUDTXT from T_MA00020 where BUDNUM = %1").arg(print)),
             QStringList{"3|2026|1|1|Print"});
    // The shares are set while there is no budget yet. The single update of the year's MEDGES
    // afterwards then has to run down two levels: 60 % of 1000 is 600, and 50 % of 600 is 300. In
    // the rows compared, MEDVER is what the parent has to give and MEDGES what the element gets
    // from it.
    Exec(QStringLiteral("update T_MA00020 set PZTANT = 60 where BUDNUM = %1").arg(trade));
    Exec(QStringLiteral("update T_MA00020 set PZTANT = 50 where BUDNUM = %1").arg(print));
    Exec(QStringLiteral("update T_MA00020 set MEDGES = 1000 where BUDNUM = %1").arg(year));
    // The year's budget reaches the area by its share, and the kind below.
    QCOMPARE(Rows(QStringLiteral("select cast(MEDVER as integer), cast(MEDGES as integer) from T_MA00020 "
                                 "where BUDNUM in (%1, %2) order by BUDLEV")
                      .arg(trade)
                      .arg(print)),
             (QStringList{"1000|600", "600|300"}));
    // Deleting the area takes the kind below it.
    Exec(QStringLiteral("delete from T_MA00020 where BUDNUM = %1").arg(trade));
    // The level condition leaves out the year, so the list holds just the other area; the kind
    // below the deleted one must be gone with it.
    QCOMPARE(Rows("select BUDNUM from T_MA00020 where BUDLEV > 1"), QStringList{QString::number(service)});
}

void TestBudget::distributionRefusesToCloseUnlessItAddsUp_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("closes");
    QTest::newRow("50 + 50") << "50" << "50" << true;
    QTest::newRow("50 + 40") << "50" << "40" << false;
    QTest::newRow("all 0") << "0" << "0" << true;
}

// The dialog is opened for one element but edits all children of its parent: loading the first
// area shows "2026" as the parent and two records. Whether accept() let it close is read from
// isVisible(), so the form has to be shown first.
void TestBudget::distributionRefusesToCloseUnlessItAddsUp()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, closes);
    const int year = YearElement();
    const int a = InsertBudgetElement(m_db->Transaction(), 1, year, 1);
    const int b = InsertBudgetElement(m_db->Transaction(), 1, year, 2);
    Exec(QStringLiteral("update T_MA00020 set PZTANT = %1 where BUDNUM = %2").arg(first).arg(a));
    Exec(QStringLiteral("update T_MA00020 set PZTANT = %1 where BUDNUM = %2").arg(second).arg(b));
    TMA_BudgetEdit_Form form;
    form.LoadBUDNUM(a);
    QCOMPARE(form.ValueStruct->text(), QString("2026"));
    QCOMPARE(form.T_MA00020->RecordCount(), 2);
    form.show();
    // Has to exist before accept(), since a message box waits for an answer and would otherwise
    // stop the test. It also collects the texts compared below.
    KcTest::BoxAnswerer boxes;
    form.accept();
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(boxes.Texts, closes ? QStringList{} : QStringList{"Prozentanteile gehen nicht zu 100% oder zu 0% auf."});
    // A refused dialog is still open here, and hide() takes it off the screen without running the
    // share check again.
    form.hide();
}

void TestBudget::typedSharesKeepTheirDecimals_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("typed"); // empty: the cell only entered and left
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("decimal comma") << "0" << "12,5" << "12.5" << "";
    QTest::newRow("decimal point") << "0" << "12.5" << "12.5" << "";
    // No text is typed in this row, only Return is pressed. The editor's displayed text must then
    // lead back to the same 33.33.
    QTest::newRow("33,33 entered and left") << "33.33" << "" << "33.33" << "";
    // 150 lies outside 0 to 100: the message quotes the typed text, and the 40 held before stays
    // in the table.
    QTest::newRow("above 100") << "40" << "150" << "40"
                               << QString::fromUtf8("'150' ist kein gültiger Wert für das Feld 'Prozentanteil': der "
                                                    "Wert muss zwischen 0 und 100 liegen.");
}

// A share typed into "Budgetverteilung" as a user types it keeps its
// decimals, a share only entered and left keeps what it holds, and a share
// above 100 is refused in German with nothing stored.
void TestBudget::typedSharesKeepTheirDecimals()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    const int year = YearElement();
    const int a = InsertBudgetElement(m_db->Transaction(), 1, year, 1);
    Exec(QStringLiteral("update T_MA00020 set PZTANT = %1 where BUDNUM = %2").arg(held).arg(a));
    // accept() is not called in this test, so a lone share of 12.5, which does not add up to 100,
    // brings no message of its own. Any text collected stems from the cell.
    TMA_BudgetEdit_Form form;
    form.LoadBUDNUM(a);
    form.show();
    // Key events go to the focused widget, so the window has to be on screen before the cell is
    // opened.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    KcTest::BoxAnswerer boxes;
    // The column is looked up by its field name, so the test does not depend on the order of the
    // grid's columns.
    const QModelIndex cell =
        form.Grid1View->model()->index(0, form.Grid1View->ColumnByFieldName(QStringLiteral("PZTANT"))->Index());
    form.Grid1View->setFocus();
    form.Grid1View->setCurrentIndex(cell);
    form.Grid1View->edit(cell);
    // edit() has put the focus into the cell's editor, which is therefore the widget that receives
    // the keys. An empty text sends none.
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cell's value is taken once the key is done.
    QTest::qWait(200);
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    // Read from the table and not from the grid, to show what was really stored.
    QCOMPARE(Rows(QStringLiteral("select PZTANT from T_MA00020 where BUDNUM = %1").arg(a)), QStringList{stored});
    form.hide();
}

void TestBudget::dialogsShowTheStoredBudget()
{
    const int year = YearElement();
    const int a = InsertBudgetElement(m_db->Transaction(), 1, year, 1);
    // The amount is stored before the share, so the area's share is applied to a budget that
    // already exists.
    Exec(QStringLiteral("update T_MA00020 set MEDGES = 50000 where BUDNUM = %1").arg(year));
    Exec(QStringLiteral("update T_MA00020 set PZTANT = 100 where BUDNUM = %1").arg(a));
    TMA_BudgetEditGSJAHR_Form yearForm;
    yearForm.LoadBUDNUM(year);
    // The expected text is built with the user's locale, as the thousands separator and the
    // decimal sign differ between machines. This dialog shows two decimals, the distribution below
    // none.
    QCOMPARE(yearForm.EditMEDGES->text(), QLocale().toString(50000.0, 'f', 2));
    // Closing without a change keeps the amount.
    yearForm.accept();
    QCOMPARE(Rows(QStringLiteral("select cast(MEDGES as integer) from T_MA00020 where BUDNUM = %1").arg(year)),
             QStringList{"50000"});
    TMA_BudgetEdit_Form distribution;
    distribution.LoadBUDNUM(a);
    QCOMPARE(distribution.ValueMEDVER->text(), QLocale().toString(50000.0, 'f', 0));
}

// The tabs are 0 areas, 1 kinds, 2 periods and 3 channels; the levels run from 1, the year,
// through area, kind and period to 5, the channel. An element fits only directly below the level
// above its own, so a channel dropped on a kind is refused because the period between them is
// missing.
void TestBudget::masterDataInsertChecksTheLevel_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("focusedLevel");
    QTest::addColumn<QString>("message");
    QTest::newRow("period onto an area") << 2 << 2 << "Perioden können hier nicht eingefügt werden.";
    QTest::newRow("area onto an area") << 0 << 2 << "Geschäftsbereiche können hier nicht eingefügt werden.";
    QTest::newRow("kind onto a year") << 1 << 1 << "Werbearten können hier nicht eingefügt werden.";
    QTest::newRow("channel onto a kind") << 3 << 3 << "Werbewege können hier nicht eingefügt werden.";
    // The level is right here and both areas are chosen. Area 1 is below the year already and
    // brings the message; area 2 still goes in.
    QTest::newRow("areas onto a year, one there") << 0 << 1 << "Ein oder mehrere Elemente bereits vorhanden.";
}

void TestBudget::masterDataInsertChecksTheLevel()
{
    QFETCH(int, tab);
    QFETCH(int, focusedLevel);
    QFETCH(QString, message);
    const int year = YearElement();
    const int area = InsertBudgetElement(m_db->Transaction(), 1, year, 1);
    const int kind = InsertBudgetElement(m_db->Transaction(), 1, area, 1);
    auto* tree = OpenTree();
    QVERIFY(tree);
    // The year, its area and that area's kind: one possible focus for each level the rows name.
    QCOMPARE(tree->T_MA00051->RecordCount(), 3);
    tree->LocateElement(focusedLevel == 1 ? year : focusedLevel == 2 ? area : kind);
    QCOMPARE(tree->FocusedBUDLEV(), focusedLevel);
    TGridTableView* view = tree->MasterViews.at(tab);
    // On a closed table selectAll() would choose nothing, and the insert would have nothing to
    // refuse.
    QVERIFY(view->DataSource()->DataSet()->Active());
    // Counted in the stored table before and after, so a refused insert that still left a row
    // behind would be noticed.
    const int before = Rows("select count(*) from T_MA00020").value(0).toInt();
    // Every row of the tab chosen (areas: one of the two is below the year).
    view->selectAll();
    KcTest::BoxAnswerer boxes;
    tree->InsertFromMasterData(view);
    const int after = Rows("select count(*) from T_MA00020").value(0).toInt();
    QCOMPARE(boxes.Texts, QStringList{message});
    if (tab == 0 && focusedLevel == 1) {
        // The other one went in, and the tree shows it focused.
        QCOMPARE(after, before + 1);
        // The tree has to be loaded again by the insert itself; the test does not call
        // LoadBudgetTree() a second time.
        QCOMPARE(tree->T_MA00051->RecordCount(), 4);
        QCOMPARE(tree->FocusedValue("BUDTXT").toString(), QString("Dienst"));
    } else {
        QCOMPARE(after, before);
    }
}

void TestBudget::treeComparesCampaignCostsWithTheBudget()
{
    const int year = YearElement();
    const int area = InsertBudgetElement(m_db->Transaction(), 1, year, 1);
    // Campaign 7 belongs to the area that has an element in the tree. Campaign 8 belongs to area
    // 2, which has none, yet it counts for the year: 500 + 50 gives the 550 checked below.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, GSJAHR, GESBER, PLN_KREABS, IST_KREABS) "
         "values (1, 7, 'Messe', '2026', 1, 500, 200)");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, GSJAHR, GESBER, PLN_KREABS) values (1, 8, 'Andere', '2026', 2, 50)");
    Exec(QStringLiteral("update T_MA00020 set PZTANT = 90 where BUDNUM = %1").arg(area));
    auto* tree = OpenTree();
    QVERIFY(tree);
    tree->LocateElement(area);
    // Reads from the row the tree is focused on, so LocateElement() has to come before each group
    // of checks.
    const auto value = [tree](const char* f) { return tree->T_MA00051->FieldByName(QLatin1String(f))->Value(); };
    // No budget, planned costs 500: the deviation is 500, its bar 0.
    QCOMPARE(value("PLN_MEDGES").toDouble(), 500.0);
    // Planned costs less budget, 500 - 0. ABW_ISTPLN is built the same way from actual less
    // planned costs: 200 - 500 = -300.
    QCOMPARE(value("ABW_PLNBUD").toDouble(), 500.0);
    QCOMPARE(value("ABW_PLNBUD_BarGraphNeg").toDouble(), 0.0);
    QCOMPARE(value("ABW_ISTPLN").toDouble(), -300.0);
    // The area has no children, so its flag is "T" although its own share is only 90. That 90
    // counts in the flag of its parent, the year.
    QCOMPARE(value("CALC_PZTGES").toString(), QString("T"));
    // The year: both campaigns, and its children's 90 % do not add up.
    tree->LocateElement(year);
    QCOMPARE(value("PLN_MEDGES").toDouble(), 550.0);
    QCOMPARE(value("CALC_PZTGES").toString(), QString("F"));
    // Closing leaves no work row.
    tree->close();
    // The host lets go of the window only after events have been processed, so this waits instead
    // of checking once. The count of work rows makes sense only after that.
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select count(*) from T_MA00051")).toInt(), 0);
}

void TestBudget::channelsShowASheetTheLevelsAboveAFolder()
{
    TGlobal_Layout_Form layout;
    int parent = YearElement();
    // Each new element becomes the parent of the next, which gives one element per level and five
    // rows in all.
    for (int level = 2; level <= 5; ++level)
        parent = InsertBudgetElement(m_db->Transaction(), 1, parent, 1);
    auto* tree = OpenTree();
    QVERIFY(tree);
    QCOMPARE(tree->T_MA00051->RecordCount(), 5);
    for (int level = 1; level <= 5; ++level) {
        // With a single element on each level, BUDLEV is enough to find the row. The row's index
        // in the tree model is then asked for its picture.
        QVERIFY(tree->T_MA00051->Locate(QStringLiteral("BUDLEV"), level));
        const QModelIndex node = tree->TreeList->TreeModel()->IndexOfDataSetRow(tree->T_MA00051->CurrentRow(),
                                                                                tree->TreeList->TreeModel()->TreeColumn());
        const QVariant picture = node.data(Qt::DecorationRole);
        // The type is checked first, because value<QPixmap>() on another type would quietly give
        // an empty pixmap.
        QCOMPARE(picture.typeId(), QMetaType::QPixmap);
        // Picture 1 is expected on level 5 and picture 0 on levels 1 to 4. Both are compared as
        // images, pixel by pixel, since QPixmap has no comparison of its own.
        QCOMPARE(picture.value<QPixmap>().toImage(), layout.ImageListTree.at(level == 5 ? 1 : 0).toImage());
    }
    tree->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
}

void TestBudget::treePrintsOnAPortraitPageOfItsOwn()
{
    // The assignment sets the global form that the tree prints through, and the unique_ptr deletes
    // the form when the test ends.
    std::unique_ptr<TGlobal_Print_Form> print(Global_Print_Form = new TGlobal_Print_Form());
    YearElement();
    auto* tree = OpenTree();
    QVERIFY(tree);
    // The window's shared layout is landscape; a page changed before does
    // not reach the tree's print either.
    QCOMPARE(int(CurrentPrintLayout.Orientation), 1);
    // A margin the tree's own page does not use. If the print took over the shared layout, 20000
    // would turn up below in place of 25000.
    CurrentPrintLayout.MarginsLeft = 20000;
    // Starts as landscape, so the check for portrait also fails when no preview appeared at all.
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    // Registered before the click, because the preview is modal and the click returns only once it
    // is closed.
    KcTest::OnNextModal([&orientation](QWidget* w) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w))
            orientation = preview->printer()->pageLayout().orientation();
    });
    tree->AdvFunctionPanelAnchorClick(QStringLiteral("Print"));
    QCOMPARE(orientation, QPageLayout::Portrait);
    const TReportLink* link = print->cpDBTreeList;
    QCOMPARE(link->Component(), static_cast<QObject*>(tree->TreeList));
    QCOMPARE(link->PrinterPage.LeftTitle, QStringList{"Budgetplanung"});
    QCOMPARE(QList<int>({link->PrinterPage.ScaleMode, link->PrinterPage.MarginsTop, link->PrinterPage.MarginsLeft,
                         link->PrinterPage.MarginsBottom, link->PrinterPage.MarginsRight,
                         link->PrinterPage.MarginsHeader, link->PrinterPage.MarginsFooter}),
             QList<int>({0, 14000, 25000, 12700, 12700, 6350, 6350}));
    // The page printed goes back into the shared layout.
    QCOMPARE(int(CurrentPrintLayout.Orientation), 0);
    QCOMPARE(CurrentPrintLayout.MarginsLeft, 25000);
    tree->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
}

KC_TEST_MAIN(TestBudget)
#include "tst_budget.moc"
