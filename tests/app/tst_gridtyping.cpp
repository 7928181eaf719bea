// Typing into the editable grids of the program's windows as a user types,
// with Tab, Enter and keys in quick succession, and what the database holds
// afterwards: a cell reached by Tab or Enter takes what is typed in place of
// its value; after a stored value the cursor stands on the next cell that
// takes input; a value that is no number stays in its cell, told once, and
// nothing of it is stored, also when the window closes; Enter in a note
// goes on to the next cell.
#include "app/support/ProgramWindows.h"
#include "support/MessageBoxes.h"
#include "support/QuitWhileModal.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "marketing/budget/MA_BudgetTree.h"
#include "marketing/campaigns/MA_CampaignWEIKST.h"
#include "marketing/web/IN_InternetEditView.h"
#include "organizer/time/TI_TimeEdit.h"
#include "platform/forms/DateTyping.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBModifyQuery.h"
#include "projects/booking/PJ_EditZEISTD.h"
#include "projects/products/PJ_ProjectProductList.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Tenant 1: campaign 7 with the further cost line 1 (3 and 2 per address
// and absolute); project 1 (of the editors' rows) with the product line of
// product 1 (plan 3, actual 2); the budget year 2026 (element 900) with the
// areas 901 and 902 (shares 60 and 40); web page 1 with 3 and 2 calls on
// 9 December 2026 between 5 and 7 o'clock (domain 1); project 7 with the
// activity 71 of operation 70, SYSDBA a member, booked on 10 March 2026
// with 3 hours and 2 running costs (and on 9 March with 4 hours); SYSDBA's
// attendance of 12 March 2026 with 3 hours deducted and 2 of holiday, and
// of 16 March from 8 to 17 o'clock with 1 hour deducted.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 1, -1, 'Hans', 'Meier')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')",
    "insert into T_MA00002 (MANDAT, KAMNUM, WEINUM, WEITXT, PLN_WEIADR, PLN_WEIABS) values (1, 7, 1, 'Druck', 3, 2)",
    "insert into T_AR00001 (MANDAT, ARTNUM, ARTTXT, VERNET) values (1, 1, 'Drucker', 100)",
    "insert into T_PJ00040 (MANDAT, PRJNUM, ARTNUM, PLN_MENGEN, IST_MENGEN) values (1, 1, 1, 3, 2)",
    "insert into T_ST00010 (MANDAT, GSJAHR) values (1, '2026')",
    "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 1, 'Handel')",
    "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 2, 'Dienst')",
    "insert into T_MA00020 (MANDAT, BUDNUM, BUDPAR, BUDLEV, GSJAHR, BUDTXT, MEDGES) "
    "values (1, 900, -1, 1, '2026', '2026', 1000)",
    "insert into T_MA00020 (MANDAT, BUDNUM, BUDPAR, BUDLEV, GSJAHR, GESBER, BUDTXT, PZTANT) "
    "values (1, 901, 900, 2, '2026', 1, 'Handel', 60)",
    "insert into T_MA00020 (MANDAT, BUDNUM, BUDPAR, BUDLEV, GSJAHR, GESBER, BUDTXT, PZTANT) "
    "values (1, 902, 900, 2, '2026', 2, 'Dienst', 40)",
    "insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTWEB) values (1, 1, 'Start', 'https://example.org')",
    "execute procedure P_IN00010A(1, 1, 1, '2026-12-09', null, null, null, null, null, 3, 2, null, null, null, null, "
    "null, null, null, null, null, null, null, null, null, null, null, null, null)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umzug', 'T')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 70, 7, 1, 'Planung', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 71, 7, 2, 'Entwurf', 70, 2)",
    "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'SYSDBA')",
    "execute procedure P_PJ00030A(1, 7, 71, 'SYSDBA', '2026-03-10', 3, 2, null)",
    "execute procedure P_TI00001A(1, 'SYSDBA', '2026-03-12', null, null, 3, 2, null, null, null, null)",
    // SYSDBA's day from 8 to 17 o'clock on 16 March 2026, one hour
    // deducted; activity 71 booked with 4 hours on 9 March.
    "execute procedure P_TI00001A(1, 'SYSDBA', '2026-03-16', '08:00', '17:00', 1, null, null, null, null, null)",
    "execute procedure P_PJ00030A(1, 7, 71, 'SYSDBA', '2026-03-09', 4, 0, null)",
};

// A window with an editable grid as the program opens it, and two cells of
// it: the first that takes input (First of the record Key) and the one Tab
// goes on to (Second of NextKey). The query gives both cells' stored values
// as whole numbers (Before, before anything is typed); Enter goes on as Tab
// where EnterMovesOn, else it stays. A value refused in the first cell of
// the record RefusedKey leaves Unchanged as it was (the query Stored, or no
// row of a day without calls).
struct TGridRoad {
    const char* Name;
    // The window, shown (owned by the program or by owner).
    std::function<QWidget*(KcTest::ProgramWindows&, std::unique_ptr<QWidget>& owner)> Open;
    std::function<QAbstractItemView*(QWidget*)> Grid;
    const char* KeyField;
    QVariant Key;
    const char* First;
    QVariant NextKey;
    const char* Second;
    bool EnterMovesOn;
    const char* Stored;
    const char* Before;
    QVariant RefusedKey;
    const char* Unchanged;
    const char* UnchangedValue;
};

// A dialog of the window made, loaded and shown, the test owning it.
template <class Form, class Load> auto Dialog(Load load)
{
    return [load](KcTest::ProgramWindows&, std::unique_ptr<QWidget>& owner) -> QWidget* {
        auto form = std::make_unique<Form>();
        load(*form);
        form->show();
        Form* shown = form.get();
        owner = std::move(form);
        return shown;
    };
}

// The grid of a window, by its member.
template <class Form, class View> auto GridOf(View* Form::*grid)
{
    return [grid](QWidget* w) -> QAbstractItemView* { return static_cast<Form*>(w)->*grid; };
}

// "Zeiterfassung" opened by its key on the month of the day, the day focused.
TTI_TimeEdit_Form* OpenTimeRecording(KcTest::ProgramWindows& program, const QDate& day)
{
    auto* form = program.Host().Open<TTI_TimeEdit_Form>(QStringLiteral("TI_TimeEdit"));
    if (!form)
        return nullptr;
    form->iDate = day;
    form->LoadMonthProjectSums();
    form->LoadMonth();
    form->T_TI00001->Locate(QStringLiteral("SYSDAT"), day);
    return form;
}

const QList<TGridRoad>& GridRoads()
{
    static const QList<TGridRoad> roads{
        {"Weitere Kosten",
         Dialog<TMA_CampaignWEIKST_Form>(
             [](auto& f) { f.LoadGrid(7, QStringLiteral("Messe"), QStringLiteral("PLN_WEIADR")); }),
         GridOf(&TMA_CampaignWEIKST_Form::Grid1View), "WEINUM", 1,
         "PLN_WEIADR", 1, "PLN_WEIABS", false,
         "select cast(PLN_WEIADR as integer), cast(PLN_WEIABS as integer) from T_MA00002 "
         "where MANDAT = 1 and KAMNUM = 7 and WEINUM = 1",
         "3|2", 1, nullptr, nullptr},
        {"Artikel eines Projekts",
         Dialog<TPJ_ProjectProductList_Form>([](auto& f) { f.LoadPRJNUM(1, QStringLiteral("Umbau")); }),
         GridOf(&TPJ_ProjectProductList_Form::Grid1View), "ARTNUM", 1,
         "PLN_MENGEN", 1, "IST_MENGEN", false,
         "select cast(PLN_MENGEN as integer), cast(IST_MENGEN as integer) from T_PJ00040 "
         "where MANDAT = 1 and PRJNUM = 1 and ARTNUM = 1",
         "3|2", 1, nullptr, nullptr},
        {"Budgetverteilung",
         Dialog<TMA_BudgetEdit_Form>([](auto& f) { f.LoadBUDNUM(901); }),
         GridOf(&TMA_BudgetEdit_Form::Grid1View), "BUDNUM", 901, "PZTANT", 902,
         "PZTANT", false,
         "select (select cast(PZTANT as integer) from T_MA00020 where MANDAT = 1 and BUDNUM = 901), "
         "(select cast(PZTANT as integer) from T_MA00020 where MANDAT = 1 and BUDNUM = 902) from RDB$DATABASE",
         "60|40", 901, nullptr, nullptr},
        {"Seiten Aufrufe",
         Dialog<TIN_InternetEditView_Form>([](auto& f) {
             FilterINTDOM_1->Values = {QStringLiteral("1")};
             FilterTIMSTR_1->ValueDate = QDate(2026, 12, 7);
             FilterTIMDAY_1->ValueNumber = 14;
             f.LoadINTNUM(1, QStringLiteral("Start"));
         }),
         GridOf(&TIN_InternetEditView_Form::Grid1TableView), "SYSDAT",
         QDate(2026, 12, 9), "INT_05", QDate(2026, 12, 9), "INT_06", true,
         "select INT_05, INT_06 from T_IN00010 where MANDAT = 1 and INTNUM = 1 and INTDOM = 1 "
         "and INTDAT = '2026-12-09'",
         "3|2", QDate(2026, 12, 10), "select count(*) from T_IN00010 where MANDAT = 1 and INTDAT = '2026-12-10'", "0"},
        {"Zeit- und Kostenerfassung",
         Dialog<TPJ_EditZEISTD_Form>([](auto& f) {
             FilterTIMSTR_1->ValueDate = QDate(2026, 3, 10);
             FilterTIMDAY_1->ValueNumber = 3;
             f.LoadPITNUM(71, 7);
         }),
         GridOf(&TPJ_EditZEISTD_Form::Grid1View), "SYSDAT", QDate(2026, 3, 10),
         "ZEISTD", QDate(2026, 3, 10), "LFDKOS", true,
         "select cast(ZEISTD as integer), cast(LFDKOS as integer) from T_PJ00030 "
         "where MANDAT = 1 and PITNUM = 71 and SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-10'",
         "3|2", QDate(2026, 3, 11), "select count(*) from T_PJ00030 where MANDAT = 1 and SYSDAT = '2026-03-11'", "0"},
        {"Zeiterfassung",
         [](KcTest::ProgramWindows& program, std::unique_ptr<QWidget>&) -> QWidget* {
             return OpenTimeRecording(program, QDate(2026, 3, 12));
         },
         GridOf(&TTI_TimeEdit_Form::Grid1View), "SYSDAT", QDate(2026, 3, 12),
         "ABZSTD", QDate(2026, 3, 12), "URLSTD", true,
         "select cast(ABZSTD as integer), cast(URLSTD as integer) from T_TI00001 "
         "where MANDAT = 1 and SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-12'",
         "3|2", QDate(2026, 3, 13), "select count(*) from T_TI00001 where MANDAT = 1 and SYSDAT = '2026-03-13'", "0"},
        {"Projektstunden der Zeiterfassung",
         [](KcTest::ProgramWindows& program, std::unique_ptr<QWidget>&) -> QWidget* {
             TTI_TimeEdit_Form* form = OpenTimeRecording(program, QDate(2026, 3, 10));
             if (form) {
                 form->ChooseProject(7);
                 form->LoadProjectTree(false);
             }
             return form;
         },
         GridOf(&TTI_TimeEdit_Form::TreeList), "PITNUM", 71, "ZEISTD", 71,
         "LFDKOS", false,
         "select cast(ZEISTD as integer), cast(LFDKOS as integer) from T_PJ00030 "
         "where MANDAT = 1 and PITNUM = 71 and SYSUSR = 'SYSDBA' and SYSDAT = '2026-03-10'",
         "3|2", 71, nullptr, nullptr},
    };
    return roads;
}

const TGridRoad* Road(const QString& name)
{
    for (const TGridRoad& r : GridRoads())
        if (name == QString::fromUtf8(r.Name))
            return &r;
    return nullptr;
}

// The view's cell of the field in the record whose key field holds key.
QModelIndex CellOf(QAbstractItemView* view, const char* keyField, const QVariant& key, const char* field)
{
    auto* host = dynamic_cast<TGridColumnsHost*>(view);
    TDataSet* ds = host ? host->ColumnDataSet() : nullptr;
    const TGridColumn* column = host ? host->ColumnByFieldName(QLatin1String(field)) : nullptr;
    if (!ds || !column)
        return {};
    const int keyIndex = ds->FieldByName(QLatin1String(keyField))->Index();
    for (int row = 0; row < ds->RecordCount(); ++row) {
        if (ds->RowValue(row, keyIndex).toString() != key.toString())
            continue;
        if (auto* grid = qobject_cast<TGridTableView*>(view))
            return grid->ViewModel()->index(grid->ViewModel()->RowOfDataSetRow(row), column->Index());
        if (auto* tree = qobject_cast<TTreeList*>(view))
            return tree->TreeModel()->IndexOfDataSetRow(row, column->Index());
    }
    return {};
}

// Each key to what has the focus, as the desktop delivers it; a user who
// pauses lets the program store and read again what it was told.
void Press(int key, bool pause)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    if (pause)
        QTest::qWait(50);
}

void Type(const QString& text, bool pause)
{
    for (const QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    if (pause)
        QTest::qWait(50);
}

// The text of the editor open on the cell; null when none is.
std::optional<QString> EditorText(const QAbstractItemView* view, const QModelIndex& cell)
{
    QWidget* editor = view->indexWidget(cell);
    if (!editor)
        return std::nullopt;
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    return line ? line->text() : QString();
}

} // namespace

class TestGridTyping : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedValuesReplaceAndGoOn_data();
    void typedValuesReplaceAndGoOn();
    void refusedValueStoresNothing_data();
    void refusedValueStoresNothing();
    void enterInANoteGoesOn_data();
    void enterInANoteGoesOn();
    void cellsPassedStoreNothing_data();
    void cellsPassedStoreNothing();
    void quitKeepsWhatTheOpenCellHolds_data();
    void quitKeepsWhatTheOpenCellHolds();
    void typedTimesGoOnInTheGrid_data();
    void typedTimesGoOnInTheGrid();
    void projectHoursStayOnTheirDay_data();
    void projectHoursStayOnTheirDay();
    void noteReachedByTabIsReplaced_data();
    void noteReachedByTabIsReplaced();
    void refusedRecordIsToldOnce_data();
    void refusedRecordIsToldOnce();

private:
    // The road's window, shown and active, its grid focused.
    QAbstractItemView* Open(const TGridRoad& road);
    // Closes the window as the user does (F8).
    void Close();
    QString Stored(const char* sql) const
    {
        return KcTest::CommittedRows(m_program->Db(), QString::fromUtf8(sql)).value(0);
    }
    std::unique_ptr<KcTest::ProgramWindows> m_program;
    std::unique_ptr<QWidget> m_owned;
    QPointer<QWidget> m_window;
};

void TestGridTyping::init()
{
    TestBase::init();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InstallEditingConventions(); // as the program's application does
    m_program = std::make_unique<KcTest::ProgramWindows>(Rows);
    TimeUser = QStringLiteral("SYSDBA");
    m_program->Host().Start()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_program->Host().Start()));
}

void TestGridTyping::cleanup()
{
    m_owned.reset();
    m_program.reset();
}

QAbstractItemView* TestGridTyping::Open(const TGridRoad& road)
{
    m_window = road.Open(*m_program, m_owned);
    if (!m_window)
        return nullptr;
    QWidget* top = m_window->window();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top))
        return nullptr;
    QAbstractItemView* grid = road.Grid(m_window);
    grid->setFocus();
    return grid;
}

void TestGridTyping::Close()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QTRY_VERIFY(!m_window || !m_window->isVisible());
}

void TestGridTyping::typedValuesReplaceAndGoOn_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pause");
    for (const TGridRoad& r : GridRoads())
        for (const bool pause : {true, false}) {
            const char* how = pause ? "with pauses" : "quickly";
            QTest::addRow("%s, Tab, %s", r.Name, how) << QString::fromUtf8(r.Name) << int(Qt::Key_Tab) << pause;
            QTest::addRow("%s, Enter, %s", r.Name, how) << QString::fromUtf8(r.Name) << int(Qt::Key_Return) << pause;
        }
}

// A digit typed on a cell reached by Tab or Enter takes the place of its
// value ("5" on 2 stored 25 where the stored record was read again while
// the cell's editor was open), and the cursor stands on the next cell that
// takes input (no cell, or a read-only one, where the window read its rows
// again), also with keys typed without a pause.
void TestGridTyping::typedValuesReplaceAndGoOn()
{
    QFETCH(QString, road);
    QFETCH(int, key);
    QFETCH(bool, pause);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    QCOMPARE(Stored(r->Stored), QString::fromUtf8(r->Before));
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QModelIndex first = CellOf(grid, r->KeyField, r->Key, r->First);
    const QModelIndex second = CellOf(grid, r->KeyField, r->NextKey, r->Second);
    QVERIFY(first.isValid() && second.isValid());
    grid->setCurrentIndex(first);
    Type(QStringLiteral("4"), pause);
    Press(key, pause);
    const bool movesOn = key == Qt::Key_Tab || r->EnterMovesOn;
    const QModelIndex next = CellOf(grid, r->KeyField, movesOn ? r->NextKey : r->Key, movesOn ? r->Second : r->First);
    if (pause)
        QCOMPARE(grid->currentIndex(), next);
    // (Typed at once, the key stores the cell left and goes on.)
    Type(QStringLiteral("5"), pause);
    QCOMPARE(grid->currentIndex(), next);
    QCOMPARE(EditorText(grid, next), std::optional<QString>("5"));
    Press(Qt::Key_Tab, pause);
    const QString stored =
        movesOn ? QStringLiteral("4|5") : QStringLiteral("5|") + QString::fromUtf8(r->Before).section(QLatin1Char('|'), 1);
    QTRY_COMPARE(Stored(r->Stored), stored);
    QCOMPARE(boxes.Texts, QStringList());
}

void TestGridTyping::refusedValueStoresNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    for (const TGridRoad& r : GridRoads())
        QTest::addRow("%s, 7x", r.Name) << QString::fromUtf8(r.Name) << "7x" << "";
    QTest::newRow("Seiten Aufrufe, -2") << "Seiten Aufrufe" << "-2"
                                        << "'-2' ist kein gültiger Wert für das Feld '05 - 06 Uhr': der Wert darf "
                                           "nicht kleiner als 0 sein.";
}

// A value the cell refuses is told once and stays in the cell, open, as
// typed (it was dropped and the cursor went on); nothing of it is stored,
// also when the window is closed with it (F8): a day of calls was stored
// with every hour empty and the total 0.
void TestGridTyping::refusedValueStoresNothing()
{
    QFETCH(QString, road);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    const char* unchanged = r->Unchanged ? r->Unchanged : r->Stored;
    const QString before = QString::fromUtf8(r->Unchanged ? r->UnchangedValue : r->Before);
    QCOMPARE(Stored(unchanged), before);
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QModelIndex cell = CellOf(grid, r->KeyField, r->RefusedKey, r->First);
    QVERIFY(cell.isValid());
    grid->setCurrentIndex(cell);
    Type(typed, false);
    Press(Qt::Key_Tab, true);
    QTRY_COMPARE(boxes.Texts.size(), 1);
    if (message.isEmpty())
        QVERIFY2(boxes.Texts.first().startsWith(QStringLiteral("'7x' ist kein gültiger Wert für das Feld '")),
                 qPrintable(boxes.Texts.first()));
    else
        QCOMPARE(boxes.Texts.first(), message);
    QCOMPARE(grid->currentIndex(), cell);
    QCOMPARE(EditorText(grid, cell), std::optional<QString>(typed));
    // Back in the window after the message, the user closes it.
    m_window->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
    Close();
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(Stored(unchanged), before);
}

void TestGridTyping::enterInANoteGoesOn_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("next");  // the field Enter goes on to, on the next day
    QTest::addColumn<QString>("stored");
    QTest::newRow("Zeit- und Kostenerfassung") << "Zeit- und Kostenerfassung" << "ZEIINF" << "ZEISTD"
                                               << "select ZEIINF from T_PJ00030 where MANDAT = 1 and PITNUM = 71 "
                                                  "and SYSDAT = '2026-03-10'";
}

// Enter in an open "Kurzinfo" stores it and goes on to the next day's
// first cell that takes input, as in every other cell (it started a new
// line in the note); Ctrl+Enter starts one.
void TestGridTyping::enterInANoteGoesOn()
{
    QFETCH(QString, road);
    QFETCH(QString, note);
    QFETCH(QString, next);
    QFETCH(QString, stored);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QByteArray noteField = note.toLatin1();
    const QModelIndex cell = CellOf(grid, r->KeyField, r->Key, noteField.constData());
    QVERIFY(cell.isValid());
    grid->setCurrentIndex(cell);
    Type(QStringLiteral("Bad"), false);
    QVERIFY(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    Type(QStringLiteral("Honnef"), false);
    Press(Qt::Key_Return, true);
    const QByteArray nextField = next.toLatin1();
    QCOMPARE(grid->currentIndex(),
             CellOf(grid, r->KeyField, r->Key.toDate().addDays(1), nextField.constData()));
    QTRY_COMPARE(KcTest::CommittedRows(m_program->Db(), stored), QStringList{"Bad\nHonnef"});
    QCOMPARE(boxes.Texts, QStringList());
    Close();
}

void TestGridTyping::cellsPassedStoreNothing_data()
{
    QTest::addColumn<QString>("road");
    for (const TGridRoad& r : GridRoads())
        QTest::addRow("%s", r.Name) << QString::fromUtf8(r.Name);
}

// Cells whose editors were only opened and left (by Tab, then by a click on
// another record, then by closing the window) store nothing: a day passed
// was stored with every hour empty.
void TestGridTyping::cellsPassedStoreNothing()
{
    QFETCH(QString, road);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    const char* unchanged = r->Unchanged ? r->Unchanged : r->Stored;
    const QString before = QString::fromUtf8(r->Unchanged ? r->UnchangedValue : r->Before);
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QModelIndex cell = CellOf(grid, r->KeyField, r->RefusedKey, r->First);
    QVERIFY(cell.isValid());
    // (F2 belongs to the main window's function keys.)
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QVERIFY(grid->indexWidget(cell));
    Press(Qt::Key_Tab, true);
    Press(Qt::Key_Tab, true);
    const QModelIndex other = CellOf(grid, r->KeyField, r->RefusedKey == r->Key ? r->NextKey : r->Key, r->First);
    grid->setCurrentIndex(other);
    grid->edit(other);
    QTest::qWait(50);
    Close();
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(Stored(unchanged), before);
    QCOMPARE(Stored(r->Stored), QString::fromUtf8(r->Before));
}

void TestGridTyping::quitKeepsWhatTheOpenCellHolds_data()
{
    QTest::addColumn<QString>("road");
    for (const TGridRoad& r : GridRoads())
        QTest::addRow("%s", r.Name) << QString::fromUtf8(r.Name);
}

// A quit signal, as the desktop sends it at log-out, while a cell's editor
// holds what the user typed: the window keeps it, as closing it does (its
// dialog run modally, as its window opens it; a working window as it is).
void TestGridTyping::quitKeepsWhatTheOpenCellHolds()
{
    QFETCH(QString, road);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    const QString before = QString::fromUtf8(r->Before);
    const QString after = QStringLiteral("4|") + before.section(QLatin1Char('|'), 1);
    // A working window under the dialogs, as in the program.
    QVERIFY(m_program->Host().Open<TForm>(QStringLiteral("AD_AddressList")));
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    auto typeIntoTheCell = [&] {
        QWidget* top = m_window->window();
        top->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(top));
        grid->setFocus();
        const QModelIndex cell = CellOf(grid, r->KeyField, r->Key, r->First);
        QVERIFY(cell.isValid());
        grid->setCurrentIndex(cell);
        Type(QStringLiteral("4"), true);
        QCOMPARE(EditorText(grid, cell), std::optional<QString>("4"));
    };
    KcTest::QuitWhileModal quit(m_program->Host().Start());
    auto* dialog = qobject_cast<QDialog*>(m_window.data());
    if (dialog) {
        dialog->hide();
        const int result =
            quit.Run([dialog](QWidget*) { dialog->exec(); }, [&](QWidget*) { typeIntoTheCell(); }, SIGTERM);
        QCOMPARE(result, 0);
    } else {
        typeIntoTheCell();
        ::raise(SIGTERM);
    }
    QTRY_VERIFY(QuitRequested);
    QTRY_COMPARE(Stored(r->Stored), after);
}

void TestGridTyping::typedTimesGoOnInTheGrid_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pause");
    for (const QDate& day : {QDate(2026, 3, 16), QDate(2026, 3, 17)})
        for (const int key : {int(Qt::Key_Tab), int(Qt::Key_Return)})
            for (const bool pause : {true, false})
                QTest::addRow("%s, %s, %s", day.day() == 16 ? "a day holding times" : "a day without times",
                              key == Qt::Key_Tab ? "Tab" : "Enter", pause ? "with pauses" : "quickly")
                    << day << key << pause;
}

// "Start" and "Ende" of the attendance take a time typed over the one they
// hold, and Tab or Enter goes on to the next cell, the focus staying in the
// grid, so that the next keys land there: Tab in a time sent the focus to
// the day calendar beside the grid ("0715", Tab, "1600", Tab, "4", Tab
// stored 07:15 only).
void TestGridTyping::typedTimesGoOnInTheGrid()
{
    QFETCH(QDate, day);
    QFETCH(int, key);
    QFETCH(bool, pause);
    const QString stored = QStringLiteral(
                               "select substring(cast(TAGSTR as varchar(13)) from 1 for 5), "
                               "substring(cast(TAGEND as varchar(13)) from 1 for 5), cast(ABZSTD as integer) "
                               "from T_TI00001 where MANDAT = 1 and SYSUSR = 'SYSDBA' and SYSDAT = '%1'")
                               .arg(day.toString(Qt::ISODate));
    const QString before = day.day() == 16 ? QStringLiteral("08:00|17:00|1") : QString();
    QCOMPARE(KcTest::CommittedRows(m_program->Db(), stored).value(0), before);
    m_window = OpenTimeRecording(*m_program, day);
    QVERIFY2(m_window, "the window did not open");
    auto* form = static_cast<TTI_TimeEdit_Form*>(m_window.data());
    form->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form->window()));
    QAbstractItemView* grid = form->Grid1View;
    grid->setFocus();
    KcTest::BoxAnswerer boxes;
    grid->setCurrentIndex(CellOf(grid, "SYSDAT", day, "TAGSTR"));
    const auto inGrid = [grid] {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == grid || grid->isAncestorOf(focused));
    };
    Type(QStringLiteral("0715"), pause);
    Press(key, pause);
    if (pause) {
        QVERIFY(inGrid());
        QCOMPARE(grid->currentIndex(), CellOf(grid, "SYSDAT", day, "TAGEND"));
    }
    Type(QStringLiteral("1600"), pause);
    Press(key, pause);
    if (pause)
        QCOMPARE(grid->currentIndex(), CellOf(grid, "SYSDAT", day, "ABZSTD"));
    Type(QStringLiteral("4"), pause);
    Press(key, pause);
    QTRY_COMPARE(KcTest::CommittedRows(m_program->Db(), stored).value(0), QStringLiteral("07:15|16:00|4"));
    QVERIFY(inGrid());
    QCOMPARE(grid->currentIndex(), CellOf(grid, "SYSDAT", day, "URLSTD"));
    QCOMPARE(boxes.Texts, QStringList());
}

void TestGridTyping::projectHoursStayOnTheirDay_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QDate>("other");
    QTest::newRow("a click on another day") << "click" << QDate(2026, 3, 11);
    QTest::newRow("Folgetag") << "ButtonNextDay" << QDate(2026, 3, 11);
    QTest::newRow("Vortag") << "ButtonPriorDay" << QDate(2026, 3, 9);
}

// Hours typed into the project tree for a day, its editor still open, are
// stored on that day when another day is shown (a click on it in the month
// grid, "Folgetag", "Vortag"), and the tree shows the other day's hours:
// the click dropped the hours, "Folgetag" and "Vortag" stored them on the
// day shown next (over the 4 hours of 9 March).
void TestGridTyping::projectHoursStayOnTheirDay()
{
    QFETCH(QString, how);
    QFETCH(QDate, other);
    const auto hours = [this](const QDate& day) {
        return KcTest::CommittedRows(m_program->Db(),
                                     QStringLiteral("select cast(ZEISTD as integer) from T_PJ00030 where MANDAT = 1 "
                                                    "and PITNUM = 71 and SYSUSR = 'SYSDBA' and SYSDAT = '%1'")
                                         .arg(day.toString(Qt::ISODate)));
    };
    const QString otherBefore = other.day() == 9 ? QStringLiteral("4") : QString();
    QCOMPARE(hours(other).value(0), otherBefore);
    const TGridRoad* road = Road(QStringLiteral("Projektstunden der Zeiterfassung"));
    QVERIFY(road);
    QAbstractItemView* tree = Open(*road);
    QVERIFY2(tree, "the window did not open");
    auto* form = static_cast<TTI_TimeEdit_Form*>(m_window.data());
    KcTest::BoxAnswerer boxes;
    tree->setCurrentIndex(CellOf(tree, "PITNUM", 71, "ZEISTD"));
    Type(QStringLiteral("6"), true);
    QCOMPARE(EditorText(tree, CellOf(tree, "PITNUM", 71, "ZEISTD")), std::optional<QString>("6"));
    if (how == QLatin1String("click")) {
        const QModelIndex day = CellOf(form->Grid1View, "SYSDAT", other, "SYSDAT");
        QTest::mouseClick(form->Grid1View->viewport(), Qt::LeftButton, {}, form->Grid1View->visualRect(day).center());
    } else {
        auto* button = form->findChild<QAbstractButton*>(how);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::qWait(100);
    QCOMPARE(form->iProjectDate, other);
    QCOMPARE(hours(QDate(2026, 3, 10)), QStringList{"6"});
    QCOMPARE(hours(other).value(0), otherBefore);
    // The tree shows the other day, the hours typed for the first nowhere.
    const QModelIndex cell = CellOf(tree, "PITNUM", 71, "ZEISTD");
    QCOMPARE(cell.data(Qt::EditRole).isNull(), otherBefore.isEmpty());
    QVERIFY(EditorText(tree, cell) != std::optional<QString>("6"));
    // The next hours typed for the other day go there.
    tree->setFocus();
    tree->setCurrentIndex(cell);
    Type(QStringLiteral("2"), true);
    Press(Qt::Key_Tab, true);
    QTRY_COMPARE(hours(other), QStringList{"2"});
    QCOMPARE(hours(QDate(2026, 3, 10)), QStringList{"6"});
    QCOMPARE(boxes.Texts, QStringList());
}

void TestGridTyping::noteReachedByTabIsReplaced_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("field");  // the cell before the note
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("preset"); // gives the note "1"
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("pause");
    const QString booking = QStringLiteral("T_PJ00030 set ZEIINF = '1' where MANDAT = 1 and PITNUM = 71 and "
                                           "SYSDAT = '2026-03-10'");
    const QString attendance = QStringLiteral("T_TI00001 set NOTICE = '1' where MANDAT = 1 and SYSDAT = '2026-03-12'");
    for (const bool pause : {true, false}) {
        const char* how = pause ? "with pauses" : "quickly";
        QTest::addRow("Zeit- und Kostenerfassung, %s", how)
            << "Zeit- und Kostenerfassung" << "LFDKOS" << "ZEIINF" << booking
            << "select cast(LFDKOS as integer), ZEIINF from T_PJ00030 where MANDAT = 1 and PITNUM = 71 "
               "and SYSDAT = '2026-03-10'"
            << pause;
        QTest::addRow("Zeiterfassung, %s", how)
            << "Zeiterfassung" << "SONSTD" << "NOTICE" << attendance
            << "select cast(SONSTD as integer), NOTICE from T_TI00001 where MANDAT = 1 and SYSDAT = '2026-03-12'"
            << pause;
        QTest::addRow("Projektstunden der Zeiterfassung, %s", how)
            << "Projektstunden der Zeiterfassung" << "LFDKOS" << "ZEIINF" << booking
            << "select cast(LFDKOS as integer), ZEIINF from T_PJ00030 where MANDAT = 1 and PITNUM = 71 "
               "and SYSDAT = '2026-03-10'"
            << pause;
    }
}

// "Kurzinfo" reached by Tab takes what is typed in place of the note it
// holds, as every other text cell ("1" and "neu" typed was stored "1neu").
void TestGridTyping::noteReachedByTabIsReplaced()
{
    QFETCH(QString, road);
    QFETCH(QString, field);
    QFETCH(QString, note);
    QFETCH(QString, preset);
    QFETCH(QString, stored);
    QFETCH(bool, pause);
    KcTest::ExecCommitted(m_program->Db().Transaction(), QStringLiteral("update ") + preset);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QByteArray before = field.toLatin1();
    const QByteArray noteField = note.toLatin1();
    grid->setCurrentIndex(CellOf(grid, r->KeyField, r->Key, before.constData()));
    Type(QStringLiteral("5"), pause);
    Press(Qt::Key_Tab, pause);
    if (pause)
        QCOMPARE(grid->currentIndex(), CellOf(grid, r->KeyField, r->Key, noteField.constData()));
    Type(QStringLiteral("neu"), pause);
    Press(Qt::Key_Tab, true);
    QTRY_COMPARE(KcTest::CommittedRows(m_program->Db(), stored), QStringList{"5|neu"});
    QCOMPARE(boxes.Texts, QStringList());
}

void TestGridTyping::refusedRecordIsToldOnce_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("leave");
    const struct {
        const char* Road;
        const char* Field;
        const char* Typed;
        const char* Message;
    } refusals[] = {
        {"Zeit- und Kostenerfassung", "LFDKOS", "-5", "Die Lfd. Kosten dürfen nicht negativ sein."},
        {"Zeiterfassung", "ABZSTD", "25", "\"Abzug\" muss zwischen 0 und 24 Stunden liegen."},
        {"Projektstunden der Zeiterfassung", "ZEISTD", "25", "Die Dauer muss zwischen 0 und 24 Stunden liegen."},
    };
    for (const auto& r : refusals)
        for (const char* leave : {"another day", "F8", "the close box"})
            QTest::addRow("%s, %s, %s", r.Road, r.Typed, leave)
                << r.Road << r.Field << r.Typed << QString::fromUtf8(r.Message) << leave;
}

// A value the record's check refuses is told once: the cell keeps what was
// typed, the grid shows what is stored, and another day chosen, F8 or the
// close box leave it without storing it and without telling it again (each
// told it again, F8 and the close box kept the window, and the attendance
// grid showed 25,00 hours where 3 were stored).
void TestGridTyping::refusedRecordIsToldOnce()
{
    QFETCH(QString, road);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, leave);
    const TGridRoad* r = Road(road);
    QVERIFY(r);
    QCOMPARE(Stored(r->Stored), QString::fromUtf8(r->Before));
    QAbstractItemView* grid = Open(*r);
    QVERIFY2(grid, "the window did not open");
    KcTest::BoxAnswerer boxes;
    const QByteArray fieldName = field.toLatin1();
    const QModelIndex cell = CellOf(grid, r->KeyField, r->Key, fieldName.constData());
    QVERIFY(cell.isValid());
    const QString shown = cell.data().toString();
    grid->setCurrentIndex(cell);
    Type(typed, true);
    Press(Qt::Key_Tab, true);
    QTRY_COMPARE(boxes.Texts, QStringList{message});
    // The cell keeps what was typed; the record, what is stored.
    QCOMPARE(grid->currentIndex(), cell);
    QCOMPARE(EditorText(grid, cell), std::optional<QString>(typed));
    QCOMPARE(cell.data().toString(), shown);
    TDataSet* ds = dynamic_cast<TGridColumnsHost*>(grid)->ColumnDataSet();
    QVERIFY(!ds->Editing());
    m_window->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->window()));
    // Tab leaves it where it is, telling nothing.
    Press(Qt::Key_Tab, true);
    QCOMPARE(grid->currentIndex(), cell);
    if (leave == QLatin1String("another day")) {
        // The day after in the window's grid of days.
        auto* form = qobject_cast<TTI_TimeEdit_Form*>(m_window.data());
        QAbstractItemView* days = form && grid == form->TreeList ? static_cast<QAbstractItemView*>(form->Grid1View) : grid;
        const QModelIndex today = days == grid ? cell : days->currentIndex();
        const QModelIndex next = days->model()->index(today.row() + 1, 0);
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(next).center());
        QTest::qWait(100);
        QCOMPARE(days->currentIndex().row(), next.row());
        QVERIFY(m_window->isVisible());
        QCOMPARE(QApplication::focusWidget(), days);
        Close();
    } else if (leave == QLatin1String("F8")) {
        Close();
    } else {
        m_window->close();
        QTRY_VERIFY(!m_window || !m_window->isVisible());
    }
    QTest::qWait(100);
    QCOMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(Stored(r->Stored), QString::fromUtf8(r->Before));
}

KC_TEST_MAIN(TestGridTyping)
#include "tst_gridtyping.moc"
