// The hour-rate window over the users table of a real database: it is the
// data subsystem's working window "UR_MasterData", lists every account with
// its rates, opens the hour-rate dialog on the current row (in edit state,
// never without a row or the right to write), never deletes, and reaches
// the user editor for a new account only for SYSDBA.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/services/HourRateService.h"
#include "data/DataRegistration.h"
#include "data/users/UR_MasterData.h"
#include "platform/forms/Forms.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

#include <QKeyEvent>

using namespace KcData;

namespace {

// The dialog: what the row was when it opened.
struct TestHourRates : HourRateService {
    // Only notes the call and returns, so the key press that leads here comes straight back and
    // the state found afterwards is the window's own doing. The name is read from the shared
    // table's current row, so the log shows where the cursor stood.
    void ShowHourRateDialog() override
    {
        IBTable* users = DB_Interbase_Form->T_UR00001;
        Opened << users->FieldByName("SYSUSR")->AsString();
        States << users->State();
    }
    QStringList Opened;
    // Runs parallel to Opened, one entry per call; dsEdit here means the window had put the row in
    // edit state before calling.
    QList<TDataSetState> States;
};

// The user editor: a new account "NEU" stored and OK.
struct TestUserEditor : UserEditorService {
    explicit TestUserEditor(IBTransaction* tr) : Transaction(tr) {}
    // Stores the row by SQL, past the table component the window lists from. The name goes back
    // through MainConnector.EditUser and the outcome through LastDialogResult, so both are set
    // before the return.
    void ShowUserEdit(const QString& user) override
    {
        Asked << user;
        Exec(Transaction, "insert into T_UR00001 (SYSUSR) values ('NEU')");
        MainConnector.EditUser = "NEU";
        LastDialogResult = DialogResult::OK;
    }
    // Borrowed from the TestDatabase. It is the same transaction the data modules use, so the
    // uncommitted row can be seen by the window's table.
    IBTransaction* Transaction;
    QStringList Asked;
};

// The texts of the grid's rows in a column, top to bottom.
QStringList Column(TGridTableView* view, const QString& caption)
{
    QAbstractItemModel* model = view->model();
    // Stays -1 when no header has the caption. The row loop then never runs and the empty list
    // fails the comparison.
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            column = c;
    QStringList texts;
    // Takes the display text and not the field's value, so formatting counts: 1234.5 is read as
    // "1.234,50".
    for (int r = 0; column >= 0 && r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// Calls the form's key handler directly, so the window needs neither focus nor to be shown.
void PressKey(TForm& form, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    form.FormKeyDown(&event);
}

} // namespace

class TestHourRatesWindow : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredByTheDataSubsystem();
    void listsEveryAccountWithItsRates();
    void editOpensTheDialogOnTheCurrentRow_data();
    void editOpensTheDialogOnTheCurrentRow();
    void viewToolsWorkOnTheGrid_data();
    void viewToolsWorkOnTheGrid();
    void deleteOnlyTellsWhereUsersAreDeleted();
    void newReachesTheUserEditorForSysdbaOnly_data();
    void newReachesTheUserEditorForSysdbaOnly();

private:
    // Declared before m_modules, which works on this database, so that it is also destroyed after
    // it.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<DataModules> m_modules;
};

void TestHourRatesWindow::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    // Clears the accounts the new database comes with, so the counts below start from exactly two
    // rows.
    Exec(tr, "delete from T_UR00001");
    // BERT goes in before ANNA, so a list that reads ANNA, BERT is sorted and not just in the
    // order of insertion.
    Exec(tr, "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM, STSINT, STSEXT) values ('BERT', 'Bert', 'Berg', 80, 120)");
    // The null external rate must show as an empty cell and not as "0,00".
    Exec(tr, "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM, STSINT, STSEXT) "
             "values ('ANNA', 'Anna', 'Acker', 1234.5, null)");
    m_modules = std::make_unique<DataModules>(m_db->Database(), tr);
}

void TestHourRatesWindow::cleanup()
{
    // The modules hold the database and transaction of m_db, so they have to go first.
    m_modules.reset();
    m_db.reset();
}

void TestHourRatesWindow::registeredByTheDataSubsystem()
{
    RegisterDataSubsystem();
    std::unique_ptr<TForm> form(CreateWorkingWindow("UR_MasterData"));
    auto* window = qobject_cast<TUR_MasterData_Form*>(form.get());
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("UR_MasterData_Form"));
    QCOMPARE(window->Caption(), QString("Stundensätze"));
    QVERIFY(window->Maximized());
    // The registration outlasts this function, so the entry is set back to null for the functions
    // that follow.
    RegisterWorkingWindow("UR_MasterData", nullptr);
}

void TestHourRatesWindow::listsEveryAccountWithItsRates()
{
    TUR_MasterData_Form window;
    QCOMPARE(Column(window.Grid1View, "Benutzer"), QStringList({"ANNA", "BERT"}));
    QCOMPARE(Column(window.Grid1View, "Nachname"), QStringList({"Acker", "Berg"}));
    QCOMPARE(Column(window.Grid1View, "Stundensatz intern"), QStringList({"1.234,50", "80,00"}));
    QCOMPARE(Column(window.Grid1View, "Stundensatz extern"), QStringList({"", "120,00"}));
    // Opening the window only reads; it must not leave the shared table in edit or insert state.
    QCOMPARE(DB_Interbase_Form->T_UR00001->State(), TDataSetState::dsBrowse);
}

void TestHourRatesWindow::editOpensTheDialogOnTheCurrentRow_data()
{
    QTest::addColumn<QString>("table"); // "rows", "empty", "read-only"
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("a row") << "rows" << QStringList{"BERT"} << QStringList{};
    QTest::newRow("an empty list") << "empty" << QStringList{} << QStringList{};
    QTest::newRow("no right to write") << "read-only" << QStringList{} << QStringList{"Sie haben keine Berechtigung."};
}

void TestHourRatesWindow::editOpensTheDialogOnTheCurrentRow()
{
    QFETCH(QString, table);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, messages);
    // Runs before the window is made, so the window opens on an empty list.
    if (table == "empty")
        Exec(m_db->Transaction(), "delete from T_UR00001");
    auto& dialog = KcTest::InstallService<TestHourRates>();
    TUR_MasterData_Form window;
    IBTable* users = DB_Interbase_Form->T_UR00001;
    // BERT is the second row, so a dialog opened on the first row instead of the current one would
    // log ANNA. In the empty case there is nothing to find.
    users->Locate("SYSUSR", "BERT");
    // Set after the window is made, so the refusal has to come from a look at the table when F6 is
    // pressed.
    users->ReadOnly = table == "read-only";

    KcTest::BoxAnswerer boxes;
    PressKey(window, Qt::Key_F6);
    QCOMPARE(dialog.Opened, opened);
    QCOMPARE(boxes.Texts, messages);
    // Without an opening States is empty and first() would have nothing to return.
    if (!opened.isEmpty())
        QCOMPARE(dialog.States.first(), TDataSetState::dsEdit);
    // The row is not left in edit state, whatever the dialog did.
    QCOMPARE(users->State(), TDataSetState::dsBrowse);

    // A double click on a row is "Ändern" as well.
    if (table == "rows") {
        const QModelIndex cell = window.Grid1View->model()->index(0, 0);
        // Emitted by hand, without a mouse. Only the number of openings is compared, one from F6
        // and one from here, not which account the second was for.
        emit window.Grid1View->doubleClicked(cell);
        QCOMPARE(dialog.Opened.size(), 2);
    }
}

void TestHourRatesWindow::viewToolsWorkOnTheGrid_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("key"); // 0: only the link
    QTest::addColumn<QString>("call");
    QTest::newRow("Drucken") << "Print" << 0 << "Print Grid1 Stundensätze";
    QTest::newRow("Exportieren") << "Export" << 0 << "Export Grid1 Stundensätze";
    QTest::newRow("Anpassen") << "EditFields" << 0 << "EditFields Grid1View";
    QTest::newRow("Datensatz zeigen") << "ShowRecord" << int(Qt::Key_F9) << "ShowRecord Grid1View";
    QTest::newRow("Suchen") << "Find" << int(Qt::Key_F10) << "Find T_UR00001 SYSUSR,FIRNAM,MIDNAM,LASNAM SYSUSR";
}

void TestHourRatesWindow::viewToolsWorkOnTheGrid()
{
    QFETCH(QString, anchor);
    QFETCH(int, key);
    QFETCH(QString, call);
    // Installed before the window is made, because the layout call is expected as soon as the
    // constructor is done.
    auto& tools = KcTest::InstallService<KcTest::TestViewTools>();
    TUR_MasterData_Form window;
    // Portrait, the page header left as it is.
    QCOMPARE(tools.Calls, QStringList{"Layout 0"});
    // Drops the constructor's layout call, so only the calls of the link and the key are left to
    // compare.
    tools.Calls.clear();
    window.AdvFunctionPanelAnchorClick(anchor);
    if (key)
        PressKey(window, Qt::Key(key));
    // The list holds the same call once per way: "Find" has a key, so its text is expected twice,
    // while "Print" has none and is expected once.
    QCOMPARE(tools.Calls, QStringList(key ? 2 : 1, call));
}

// The link, Delete and F7 have to end in the same notice, hence three equal texts.
void TestHourRatesWindow::deleteOnlyTellsWhereUsersAreDeleted()
{
    TUR_MasterData_Form window;
    KcTest::BoxAnswerer boxes;
    window.AdvFunctionPanelAnchorClick("Delete");
    PressKey(window, Qt::Key_Delete);
    PressKey(window, Qt::Key_F7);
    const QString notice = "Benutzer können nur über \"System/Benutzer\" gelöscht werden.";
    QCOMPARE(boxes.Texts, QStringList({notice, notice, notice}));
    // Counted in the database and again in the table component, so a row missing on either side
    // would show.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(), "select count(*) from T_UR00001").toInt(), 2);
    QCOMPARE(DB_Interbase_Form->T_UR00001->RecordCount(), 2);
}

void TestHourRatesWindow::newReachesTheUserEditorForSysdbaOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("asked");
    QTest::newRow("SYSDBA") << "SYSDBA" << true;
    QTest::newRow("another user") << "ANNA" << false;
}

void TestHourRatesWindow::newReachesTheUserEditorForSysdbaOnly()
{
    QFETCH(QString, user);
    QFETCH(bool, asked);
    // The user comes from the shared connection record, so it is set before the window is made and
    // F5 is pressed.
    MainConnector.User = user;
    auto& editor = KcTest::InstallService<TestUserEditor>(m_db->Transaction());
    TUR_MasterData_Form window;
    PressKey(window, Qt::Key_F5);
    // A list with one empty string means one call without a user name, which asks for a new
    // account; an empty list means no call at all.
    QCOMPARE(editor.Asked, asked ? QStringList{QString()} : QStringList{});
    IBTable* users = DB_Interbase_Form->T_UR00001;
    // After OK the new account is listed and current.
    QCOMPARE(users->RecordCount(), asked ? 3 : 2);
    if (asked)
        QCOMPARE(users->FieldByName("SYSUSR")->AsString(), QString("NEU"));
}

KC_TEST_MAIN(TestHourRatesWindow)
#include "tst_hourrates.moc"
