// The rights editor against a real database: SYSDBA's own rights and
// tenants stay on; a user without a stored right on another user shows
// "Ohne"/"Lesen" and a choice stores the right for the open tenant only;
// "Alles aktivieren" and "Alles deaktivieren"; the flags edited here are
// what the user's program loads; only SYSDBA changes anything; a refused
// write is reported in German and the window goes on; closing after SYSDBA's
// rights resets the navigation bar layouts on request; the links reach the
// view tools; the user page lists the server's accounts.
#include "data/support/DataTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/Start.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "data/tenant/DB_MANDAT.h"
#include "data/users/AccountRights.h"
#include "data/users/SY_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>

using namespace KcData;

namespace {

// The order counts: FlagsOn returns flags in the order of AllFlags, which ends with this list, and
// the expected lists of the tests append Modules at their end.
const QStringList Modules = {"MODTIM", "MODATR", "MODKAM", "MODINT", "MODPRJ", "MODART",
                             "MODFIN", "MODFAK", "MODARC", "MODANA", "MODUSR", "MODSTS"};
// The column list for both writing and reading the users table. InsertUserRow and FlagsOn match
// values to columns by position in this list, so a new flag column added here is covered by both.
const QStringList AllFlags =
    QStringList{"ISACTI", "INFREC", "INFSEN", "ACCEPT", "RIGEXP", "RIGVER", "RIGEMA"} + Modules;

// Several rounds, because handling one event can post another that only a later round picks up.
void Flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A users-table row with the listed flags 'T' and every other 'F'.
void InsertUserRow(IBTransaction* tr, const QString& user, const QStringList& on)
{
    // Values are built in the order of AllFlags so that they line up with the column list of the
    // insert. A name in "on" that is not in AllFlags is dropped silently: a mistyped flag simply
    // stays 'F'.
    QStringList values;
    for (const QString& column : AllFlags)
        values << (on.contains(column) ? "'T'" : "'F'");
    Exec(tr, "insert into T_UR00001 (SYSUSR, " + AllFlags.join(", ") + ") values (:U, " + values.join(", ") + ")",
         {{"U", user}});
}

// The test database with the data modules as the logged-in user has them,
// tenant 1 open, and the main window with its save-on-change hook. A user
// other than SYSDBA works through his own connection with every privilege
// on the rights tables, so that only the program's rule stops him.
class RightsDb {
public:
    // For SYSDBA the data modules share the connection that also sets the database up. For another
    // user a second connection and transaction are opened first, and the modules, the login and
    // the window are then built on those.
    explicit RightsDb(const QString& user = "SYSDBA") : User(user)
    {
        IBTransaction* admin = Admin();
        // Only tenant 2 is added. Tenant 1, "Mandant 1", which the tests expect on the tenant
        // page, has to be in the test database already.
        Exec(admin, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Filiale')");
        IBDatabase* database = m_db.Database();
        IBTransaction* transaction = admin;
        if (user != "SYSDBA") {
            // The grants go through SYSDBA's transaction before the user connects. Table and user
            // names are put into the text because a grant statement takes no parameters.
            for (const char* table : {"T_UR00001", "T_UR00002", "T_UR00005", "T_ST00001"})
                Exec(admin, QString("grant all on %1 to %2").arg(table, user));
            m_userDb = m_db.Connect(user);
            m_userTr = std::make_unique<IBTransaction>();
            m_userTr->SetDefaultDatabase(m_userDb.get());
            m_userTr->StartTransaction();
            database = m_userDb.get();
            transaction = m_userTr.get();
        }
        m_modules = std::make_unique<DataModules>(database, transaction, user);
        SetCurrentTenant(1, "Mandant 1");
        KcTest::InstallService<KcTest::TestLogin>(transaction, user);
        m_start = std::make_unique<TStart_Form>();
        Start_Form = m_start.get();
        m_start->InstallMessageHook();
    }
    ~RightsDb()
    {
        // Torn down in the reverse order of the constructor: the window goes before the data
        // modules, and the transaction before the connection it points to. Start_Form is cleared
        // because it would otherwise point at the deleted window.
        m_start.reset();
        Start_Form = nullptr;
        m_modules.reset();
        m_userTr.reset();
        m_userDb.reset();
    }
    // SYSDBA's transaction for setting the database up.
    IBTransaction* Admin() const { return m_db.Transaction(); }
    // Rows of a select as "a:b:c" texts, read through a connection of their
    // own (what is committed).
    QStringList Committed(const QString& sql) const
    {
        // A fresh connection sees only committed data, so a right that the program wrote but did
        // not commit is missing here and the comparison fails.
        auto other = m_db.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(other.get());
        IBSQL q(&tr);
        q.SetSQL(sql);
        q.ExecQuery();
        QStringList rows;
        while (q.Next()) {
            QStringList values;
            // Trimming removes the padding of fixed-length text columns. A row with 1, 'BERT' and
            // 'Read' becomes "1:BERT:Read".
            for (const QVariant& v : q.Row())
                values << v.toString().trimmed();
            rows << values.join(':');
        }
        q.Close();
        tr.Commit();
        return rows;
    }
    // The flags of an account that are 'T', in the order of AllFlags.
    QStringList FlagsOn(const QString& account) const
    {
        // An account without a row gives no text at all, which ends in an empty list, the same
        // result as a row with every flag 'F'.
        const QStringList row =
            Committed("select " + AllFlags.join(", ") + " from T_UR00001 where SYSUSR = '" + account + "'");
        QStringList on;
        const QStringList values = row.value(0).split(':');
        // The second bound covers the missing row, where the split yields a single empty text
        // instead of one value per flag.
        for (int i = 0; i < AllFlags.size() && i < values.size(); ++i)
            if (values[i] == "T")
                on << AllFlags[i];
        return on;
    }
    std::unique_ptr<IBDatabase> Connect(const QString& user) const { return m_db.Connect(user); }
    QString User;

private:
    // Declared first and so destroyed last, after the user's connection and the modules that work
    // on this database.
    KcTest::TestDatabase m_db;
    std::unique_ptr<IBDatabase> m_userDb;
    std::unique_ptr<IBTransaction> m_userTr;
    std::unique_ptr<DataModules> m_modules;
    std::unique_ptr<TStart_Form> m_start;
};

// The shown texts of a page, one "key:column:column" line per row in the
// view's order.
QStringList Shown(TGridTableView* view, const QStringList& fields)
{
    // Reads the display texts of the view model, not the stored values: a stored 'ReadWrite'
    // appears as "Lesen und schreiben". The column is looked up by field name, so its place in the
    // grid does not matter.
    QStringList rows;
    for (int r = 0; r < view->ViewModel()->rowCount(); ++r) {
        QStringList cells;
        for (const QString& field : fields)
            cells << view->ViewModel()->index(r, view->ColumnByFieldName(field)->Index()).data().toString();
        rows << cells.join(':');
    }
    return rows;
}

// Chooses a value in a cell of a shown window as the user does: the row
// whose key column shows the key, the cell's picture combo box, Enter.
void Choose(TGridTableView* view, const QString& keyField, const QString& key, const QString& field,
            const QString& value)
{
    // The first row whose key matches is taken; -1 means that none was found.
    int row = -1;
    const int keyColumn = view->ColumnByFieldName(keyField)->Index();
    for (int r = 0; r < view->ViewModel()->rowCount() && row < 0; ++r)
        if (view->ViewModel()->index(r, keyColumn).data().toString() == key)
            row = r;
    // A failed check in a helper only leaves the helper. The test is marked as failed, but the
    // calling function runs on.
    QVERIFY(row >= 0);
    // The key press goes to the current cell and the editor is then found as the application's
    // focused widget. The window therefore has to be shown and active, which is why callers wait
    // for it first.
    view->setFocus();
    view->setCurrentIndex(view->ViewModel()->index(row, view->ColumnByFieldName(field)->Index()));
    QTest::keyClick(view, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(combo);
    // Looks the entry up by its stored value, such as "ReadWrite", not by the German text shown in
    // the list.
    combo->setCurrentIndex(combo->findData(value));
    QTest::keyClick(combo, Qt::Key_Return);
    Flush();
}

// Records what the window asks of the view tools.
struct RecordingViewTools : ViewToolsStandIn {
    // The object's name is recorded instead of its pointer, so that the expected calls can stand
    // as plain text in the data table of the test.
    void PrintGridStandardPage(QObject* grid, const QString& header) override
    {
        Calls << "PrintGridStandardPage " + grid->objectName() + " " + header;
    }
    void ExportGrid(QObject* grid, const QString& fileName) override
    {
        Calls << "ExportGrid " + grid->objectName() + " " + fileName;
    }
    void EditGridViewFields(TCustomGridView* view) override { Calls << "EditGridViewFields " + view->ViewName(); }
    void ShowGridViewRecord(TCustomGridView* view) override { Calls << "ShowGridViewRecord " + view->ViewName(); }
    void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) override
    {
        Calls << "FindInDataSet " + dataSet->objectName() + " " + fields.join(',') + " " + defaultField;
    }
    // One text per call in the order of the calls. Comparing the whole list also catches a call
    // too many.
    QStringList Calls;
};

} // namespace

// Every test but the last builds its own RightsDb, so nothing stored by one carries over to the
// next; the last one needs a real server. Qt Test runs a test once for each row that the slot of
// the same name with "_data" adds.
class TestRightsEditor : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void sysdbaKeepsHisGeneralRightsAndEveryTenant();
    void missingRightShowsNoneAndReadAndIsStoredForTheOpenTenant();
    void allOrNoRights_data();
    void allOrNoRights();
    void editedFlagsAreWhatTheUserLoads();
    void onlySysdbaChangesRights();
    void refusedWriteIsReportedAndTheWindowGoesOn_data();
    void refusedWriteIsReportedAndTheWindowGoesOn();
    void closingAfterSysdbaResetsTheNavigationBar_data();
    void closingAfterSysdbaResetsTheNavigationBar();
    void linksReachTheViewTools_data();
    void linksReachTheViewTools();
    void userPageListsTheServersAccounts();
};

void TestRightsEditor::sysdbaKeepsHisGeneralRightsAndEveryTenant()
{
    RightsDb db;
    // ISACTI, RIGEXP, RIGVER and RIGEMA are 'F' here on purpose: the later check of the stored
    // flags then shows that opening the window sets them for SYSDBA.
    InsertUserRow(db.Admin(), "SYSDBA", {"INFSEN", "MODTIM"});
    // A stored right that contradicts the one SYSDBA is shown with. The page must ignore it and
    // the row must stay as it is.
    Exec(db.Admin(), "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (2, 'SYSDBA', 'None')");
    TSY_UserRights_Form form("SYSDBA", "", "", "", nullptr);
    QCOMPARE(form.windowTitle(), QString("Zugriffsrechte: SYSDBA"));
    // The footnote names the database rights as the window "Datenbankrechte"
    // describes them, not by their tables.
    QVERIFY2(form.LabelHint->text().contains("\"Benutzer\" und \"E-Mail\" (die E-Mail Konten)")
                 && !form.LabelHint->text().contains("T_UR"),
             qPrintable(form.LabelHint->text()));

    // Ticked, stored and not to be changed; the other flags as stored.
    for (const QString& column : AllFlags) {
        // The four flags that SYSDBA cannot lose. They are ticked and locked, while the others
        // show the stored value and can be changed.
        const bool fixed = QStringList{"ISACTI", "RIGEXP", "RIGVER", "RIGEMA"}.contains(column);
        QCOMPARE(form.CheckBox(column)->isChecked(), fixed || column == "INFSEN" || column == "MODTIM");
        QCOMPARE(form.CheckBox(column)->isEnabled(), !fixed);
    }
    // Nothing has been clicked yet, so the four fixed flags were written and committed by opening
    // the window alone. INFSEN and MODTIM are kept from the inserted row.
    QCOMPARE(db.FlagsOn("SYSDBA"), QStringList({"ISACTI", "INFSEN", "RIGEXP", "RIGVER", "RIGEMA", "MODTIM"}));
    // Every tenant, whatever is stored, and not to be changed.
    QCOMPARE(Shown(form.GridMandatView, {"MDTEXT", "RIGHTO"}),
             QStringList({"Filiale:Lesen und schreiben", "Mandant 1:Lesen und schreiben"}));
    // Only the tenant page is locked for SYSDBA's account; the rights on other users stay
    // editable.
    QVERIFY(!form.GridMandatView->Options().Editing);
    QVERIFY(form.GridDateView->Options().Editing);
    // The embedded server lists no accounts.
    QCOMPARE(form.GridDateView->ViewModel()->rowCount(), 0);

    // Of the stored flags only MODTIM goes off. INFSEN is not among the flags this link switches,
    // and the four fixed ones are kept on.
    form.AdvFunctionPanelAnchorClick("NoRights");
    QCOMPARE(db.FlagsOn("SYSDBA"), QStringList({"ISACTI", "INFSEN", "RIGEXP", "RIGVER", "RIGEMA"}));
    QCOMPARE(Shown(form.GridMandatView, {"MDTEXT", "RIGHTO"}),
             QStringList({"Filiale:Lesen und schreiben", "Mandant 1:Lesen und schreiben"}));
    // The contradicting row is neither corrected nor removed, and no row for tenant 1 has
    // appeared.
    QCOMPARE(db.Committed("select MANDAT, RIGHTO from T_UR00005 where SYSUSR = 'SYSDBA'"), QStringList{"2:None"});
    // The store itself refuses SYSDBA's tenants, even though SYSDBA is logged in, so the rule does
    // not hang on the locked page alone.
    QVERIFY_THROWS_EXCEPTION(EIBError, form.Rights()->StoreTenantRight());
}

void TestRightsEditor::missingRightShowsNoneAndReadAndIsStoredForTheOpenTenant()
{
    RightsDb db;
    InsertUserRow(db.Admin(), "ANNA", {});
    Exec(db.Admin(), "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'CARL', "
                     "'Read', 'ReadWrite')");
    // BERT's right in the other tenant does not count here.
    Exec(db.Admin(), "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (2, 'ANNA', 'BERT', "
                     "'ReadWrite', 'ReadWrite')");
    // The blanks around the first name are there to show that the title trims it to "Anna Berg".
    TSY_UserRights_Form form("ANNA", " Anna ", "Berg", "", nullptr);
    QCOMPARE(form.windowTitle(), QString("Zugriffsrechte: ANNA (Anna Berg)"));
    // The names are handed in because the embedded server lists none. ANNA, the edited account, is
    // left out of the page, and the rest appears sorted: CARL, ANNA, BERT becomes BERT, CARL.
    form.Rights()->LoadDateRights({"CARL", "ANNA", "BERT"});
    QCOMPARE(Shown(form.GridDateView, {"DESUSR", "RIGHTO", "RIGHFR"}),
             QStringList({"BERT:Ohne:Lesen", "CARL:Lesen:Lesen und schreiben"}));

    // Needed before Choose, which works with focus and key presses.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Choose(form.GridDateView, "DESUSR", "BERT", "RIGHTO", "Read");
    // Choosing only RIGHTO creates the row for tenant 1, and RIGHFR is stored with the 'Read' it
    // was shown with. BERT's row in tenant 2 stays at 'ReadWrite' for both.
    QCOMPARE(db.Committed("select MANDAT, DESUSR, RIGHTO, RIGHFR from T_UR00002 where SYSUSR = 'ANNA' "
                          "order by MANDAT, DESUSR"),
             QStringList({"1:BERT:Read:Read", "1:CARL:Read:ReadWrite", "2:BERT:ReadWrite:ReadWrite"}));
    QCOMPARE(Shown(form.GridDateView, {"DESUSR", "RIGHTO", "RIGHFR"}),
             QStringList({"BERT:Lesen:Lesen", "CARL:Lesen:Lesen und schreiben"}));

    // A check box stores its flag at once, and so does a tenant.
    form.CheckBox("MODPRJ")->click();
    Flush();
    QCOMPARE(db.FlagsOn("ANNA"), QStringList{"MODPRJ"});
    // ANNA has no tenant rows yet. The choice creates the one for "Filiale", tenant 2, and none
    // for tenant 1, which was not touched.
    Choose(form.GridMandatView, "MDTEXT", "Filiale", "RIGHTO", "ReadWrite");
    QCOMPARE(db.Committed("select MANDAT, RIGHTO from T_UR00005 where SYSUSR = 'ANNA'"), QStringList{"2:ReadWrite"});
}

void TestRightsEditor::allOrNoRights_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("flags");   // the account's flags 'T' afterwards
    QTest::addColumn<QStringList>("tenants"); // its rows of T_UR00005
    QTest::addColumn<QStringList>("users");   // its rows of T_UR00002
    // Before: INFREC and two modules on; a right on BERT in both tenants.
    QTest::newRow("user, Alles aktivieren")
        << "ANNA" << true << QStringList{"INFREC", "ACCEPT", "RIGEXP", "RIGVER", "RIGEMA"} + Modules
        << QStringList{"1:ReadWrite", "2:ReadWrite"}
        << QStringList{"1:BERT:ReadWrite:ReadWrite", "1:SYSDBA:ReadWrite:ReadWrite", "2:BERT:Read:Read"};
    // Switching off stores 'None' for each tenant instead of deleting rows, and RIGHFR goes back
    // to 'Read', not to 'None'. INFREC survives because neither link touches it.
    QTest::newRow("user, Alles deaktivieren")
        << "ANNA" << false << QStringList{"INFREC"} << QStringList{"1:None", "2:None"}
        << QStringList{"1:BERT:None:Read", "1:SYSDBA:None:Read", "2:BERT:Read:Read"};
    // No tenant rows are expected, since SYSDBA's tenant access is not stored. ANNA had no row
    // before, so hers is created, while BERT's existing one in tenant 1 is changed.
    QTest::newRow("SYSDBA, Alles aktivieren")
        << "SYSDBA" << true << QStringList{"ISACTI", "INFREC", "ACCEPT", "RIGEXP", "RIGVER", "RIGEMA"} + Modules
        << QStringList() << QStringList{"1:ANNA:ReadWrite:ReadWrite", "1:BERT:ReadWrite:ReadWrite", "2:BERT:Read:Read"};
    // ACCEPT and the modules end up off, but the four fixed flags of SYSDBA are on even though the
    // row started without them.
    QTest::newRow("SYSDBA, Alles deaktivieren")
        << "SYSDBA" << false << QStringList{"ISACTI", "INFREC", "RIGEXP", "RIGVER", "RIGEMA"} << QStringList()
        << QStringList{"1:ANNA:None:Read", "1:BERT:None:Read", "2:BERT:Read:Read"};
}

void TestRightsEditor::allOrNoRights()
{
    QFETCH(QString, account);
    QFETCH(bool, on);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, tenants);
    QFETCH(QStringList, users);
    RightsDb db;
    // Some modules are on and others off at the start, so both directions have something to change
    // and something to leave.
    InsertUserRow(db.Admin(), account, {"INFREC", "MODKAM", "MODARC"});
    // The same right in both tenants: afterwards the row of tenant 1 has changed, while
    // "2:BERT:Read:Read" shows that the tenant not open was left alone.
    for (int mandat : {1, 2})
        Exec(db.Admin(), "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (:M, :U, 'BERT', "
                         "'Read', 'Read')",
             {{"M", mandat}, {"U", account}});

    // Works on the rights object without a window, so the three parts have to be loaded by hand
    // before they can be switched.
    TAccountRights rights(account);
    rights.LoadFlags();
    // The edited account is dropped from these names, which leaves two rows: BERT and SYSDBA for
    // ANNA, ANNA and BERT for SYSDBA.
    rights.LoadDateRights({"ANNA", "BERT", "SYSDBA"});
    rights.LoadTenantRights();
    // Both pages are put on their second row, so that a jump back to the first one while all rows
    // are rewritten would show.
    rights.dxMemDate->SetRecNo(2);
    rights.dxMemMandat->SetRecNo(2);
    rights.SetAllRights(on);

    QCOMPARE(db.FlagsOn(account), flags);
    QCOMPARE(db.Committed("select MANDAT, RIGHTO from T_UR00005 where SYSUSR = '" + account + "' order by MANDAT"),
             tenants);
    QCOMPARE(db.Committed("select MANDAT, DESUSR, RIGHTO, RIGHFR from T_UR00002 where SYSUSR = '" + account
                          + "' order by MANDAT, DESUSR"),
             users);
    // Both pages stay on their rows.
    QCOMPARE(rights.dxMemDate->RecNo(), 2);
    QCOMPARE(rights.dxMemMandat->RecNo(), 2);
}

// What SYSDBA sets for a user here is what the user's program loads after
// his login.
void TestRightsEditor::editedFlagsAreWhatTheUserLoads()
{
    RightsDb db;
    InsertUserRow(db.Admin(), "ANNA", {});
    // The flags are read further down through ANNA's own connection, which needs this privilege.
    Exec(db.Admin(), "grant select on T_UR00001 to ANNA");
    {
        TSY_UserRights_Form form("ANNA", "", "", "", nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Everything, then the marketing module off and the information
        // mails on through their check boxes.
        form.AdvFunctionPanelAnchorClick("AllRights");
        // A click toggles. MODKAM is on after "AllRights" and goes off; INFSEN is not switched by
        // that link, is still 'F', and goes on.
        form.CheckBox("MODKAM")->click();
        form.CheckBox("INFSEN")->click();
        Flush();
        form.close();
    }
    DataModules::Reset();
    auto anna = db.Connect("ANNA");
    IBTransaction tr;
    tr.SetDefaultDatabase(anna.get());
    tr.StartTransaction();
    // Connection and user name are both changed to ANNA's before the rights are loaded, so that
    // they are read as in her own session.
    DB_Interbase_Form->SetConnection(anna.get(), &tr);
    MainConnector.User = "ANNA";
    LoadUserRights();
    // Pairs each column with the global that the program keeps for it. The values are copied at
    // this point, so the table must be built after LoadUserRights.
    const QHash<QString, bool> loaded = {
        {"INFSEN", UserINFSEN}, {"ACCEPT", UserACCEPT}, {"RIGEXP", UserRIGEXP}, {"RIGVER", UserRIGVER},
        {"RIGEMA", UserRIGEMA}, {"MODTIM", UserMODTIM}, {"MODATR", UserMODATR}, {"MODKAM", UserMODKAM},
        {"MODINT", UserMODINT}, {"MODPRJ", UserMODPRJ}, {"MODART", UserMODART}, {"MODFIN", UserMODFIN},
        {"MODFAK", UserMODFAK}, {"MODARC", UserMODARC}, {"MODANA", UserMODANA}, {"MODUSR", UserMODUSR},
        {"MODSTS", UserMODSTS}};
    // "Aktiv" and the received information mails are not read by the program.
    for (auto it = loaded.begin(); it != loaded.end(); ++it)
        QVERIFY2(it.value() == (it.key() != "MODKAM"), qPrintable(it.key()));
    QVERIFY(ConfidentialFilter.isEmpty());
    // The data modules must let go of ANNA's connection and transaction here, as both are locals
    // that end with this function.
    DB_Interbase_Form->SetConnection(nullptr, nullptr);
    tr.Commit();
}

// Any user other than SYSDBA only sees the rights, even with every
// privilege on the tables.
void TestRightsEditor::onlySysdbaChangesRights()
{
    // ANNA is granted all privileges on the tables, so a refusal below cannot come from the
    // database.
    RightsDb db("ANNA");
    InsertUserRow(db.Admin(), "ANNA", {"MODTIM"});
    TSY_UserRights_Form form("ANNA", "", "", "", nullptr);
    form.Rights()->LoadDateRights({"ANNA", "BERT"});
    for (const QString& column : AllFlags)
        QVERIFY2(!form.CheckBox(column)->isEnabled(), qPrintable(column));
    QVERIFY(!form.GridDateView->Options().Editing);
    QVERIFY(!form.GridMandatView->Options().Editing);
    // The data sets refuse changes as well, not just the check boxes and grids above them.
    QVERIFY(!form.Rights()->T_UR00001->CanModify());
    QVERIFY(!form.Rights()->dxMemDate->CanModify());
    QVERIFY(!form.Rights()->dxMemMandat->CanModify());
    QCOMPARE(Shown(form.GridDateView, {"DESUSR", "RIGHTO"}), QStringList{"BERT:Ohne"});

    {
        BoxAnswerer boxes;
        // Sent through the panel's signal, the way a click on the link arrives, instead of calling
        // the handler directly.
        emit form.AdvFunctionPanel->AnchorClick("AllRights");
        QCOMPARE(boxes.Texts, QStringList{"Zugriffsrechte kann nur SYSDBA ändern."});
    }
    // The store functions refuse on their own when they are called past the window.
    QVERIFY_THROWS_EXCEPTION(EIBError, form.Rights()->StoreDateRight());
    QVERIFY_THROWS_EXCEPTION(EIBError, form.Rights()->StoreTenantRight());
    QCOMPARE(db.FlagsOn("ANNA"), QStringList{"MODTIM"});
    // Counts the rows of every account. The setup inserted none, so a single stored right would
    // show.
    QCOMPARE(db.Committed("select count(*) from T_UR00002"), QStringList{"0"});
    QCOMPARE(db.Committed("select count(*) from T_UR00005"), QStringList{"0"});
}

void TestRightsEditor::refusedWriteIsReportedAndTheWindowGoesOn_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("lockSql"); // another workplace holds the stored row
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");  // the page after the refusal
    QTest::addColumn<QString>("stored"); // the row stored at last
    // Setting a column to itself changes no value, but as long as the update is uncommitted it
    // keeps other transactions from writing the row.
    QTest::newRow("right on a user") << 0
                                     << "update T_UR00002 set RIGHFR = RIGHFR where SYSUSR = 'ANNA'"
                                     << "BERT" << "ReadWrite" << "BERT:Lesen" << "1:BERT:ReadWrite";
    // The choice lowers the access from 'ReadWrite' to 'None'; after the refusal the page has to
    // show "Lesen und schreiben" again.
    QTest::newRow("tenant access") << 1 << "update T_UR00005 set RIGHTO = RIGHTO where SYSUSR = 'ANNA'"
                                   << "Mandant 1" << "None" << "Mandant 1:Lesen und schreiben" << "1:None";
}

void TestRightsEditor::refusedWriteIsReportedAndTheWindowGoesOn()
{
    QFETCH(int, page);
    QFETCH(QString, lockSql);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    RightsDb db;
    InsertUserRow(db.Admin(), "ANNA", {});
    Exec(db.Admin(), "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, 'ANNA', 'BERT', "
                     "'Read', 'Read')");
    Exec(db.Admin(), "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (1, 'ANNA', 'ReadWrite')");
    TSY_UserRights_Form form("ANNA", "", "", "", nullptr);
    form.Rights()->LoadDateRights({"BERT"});
    // The page has to be the active one, otherwise its view is not on screen to take the focus and
    // the keys.
    form.Grid->SetActiveLevel(page);
    TGridTableView* view = page == 0 ? form.GridDateView : form.GridMandatView;
    const QString keyField = page == 0 ? "DESUSR" : "MDTEXT";
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto other = db.Connect("SYSDBA");
    IBTransaction lock;
    lock.SetDefaultDatabase(other.get());
    // The transaction stays open after the update, so the row is held until the rollback below.
    IBSQL::Exec(&lock, lockSql);
    {
        // Lives only for the refused choice, so the single text it collects belongs to that
        // choice.
        BoxAnswerer boxes;
        Choose(view, keyField, key, "RIGHTO", value);
        QCOMPARE(boxes.Texts.size(), 1);
        // Only the beginning is compared; whatever the message adds after these two lines is left
        // open.
        QVERIFY2(boxes.Texts[0].startsWith("Die Zugriffsrechte konnten nicht gespeichert werden:\n"
                                           "Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet."),
                 qPrintable(boxes.Texts[0]));
    }
    // The page has gone back to the stored right, for example "BERT:Lesen", and does not keep the
    // choice that could not be saved.
    QVERIFY(Shown(view, {keyField, "RIGHTO"}).contains(shown));
    lock.Rollback();
    // The message box took the activation away, and Choose finds the cell's combo box only in the
    // active window.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The other workplace is done: the same choice is stored now.
    Choose(view, keyField, key, "RIGHTO", value);
    const QString sql = page == 0 ? "select MANDAT, DESUSR, RIGHTO from T_UR00002 where SYSUSR = 'ANNA'"
                                  : "select MANDAT, RIGHTO from T_UR00005 where SYSUSR = 'ANNA'";
    QCOMPARE(db.Committed(sql), QStringList{stored});
}

void TestRightsEditor::closingAfterSysdbaResetsTheNavigationBar_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("reset");
    const QString question = "Nach Änderungen für den SYSDBA muss ggf. die Auswahlleiste zurückgesetzt werden.\r\n"
                             "Soll diese zurückgesetzt werden?";
    QTest::newRow("SYSDBA, yes")
        << "SYSDBA" << QMessageBox::Yes
        << QStringList{question, "Hinweis:\r\nDie Änderungen werden erst beim nächsten Start der Anwendung wirksam."}
        << true;
    QTest::newRow("SYSDBA, no") << "SYSDBA" << QMessageBox::No << QStringList{question} << false;
    // An answer is supplied, but the empty list of texts shows that no question is asked for an
    // account other than SYSDBA.
    QTest::newRow("another account") << "ANNA" << QMessageBox::Yes << QStringList() << false;
}

void TestRightsEditor::closingAfterSysdbaResetsTheNavigationBar()
{
    QFETCH(QString, account);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, texts);
    QFETCH(bool, reset);
    // Set before the first OpenRegistry so that the stored layout and the later check use the same
    // root.
    RegistryRoot = "Software\\kelmar_cm";
    const QString navBar = "NavBars\\Start_Form\\dxNavBar";
    {
        // A layout is stored first, since otherwise its absence at the end would prove nothing.
        // The block ends this access before the window is opened.
        auto reg = OpenRegistry();
        WriteRegString(*reg, navBar, "Layout", "gespeichert");
        CloseRegistry(*reg);
    }
    RightsDb db;
    BoxAnswerer boxes({answer});
    // Has to exist before ShowUserRights, which does not return until the modal window is closed;
    // the driver closes it from inside through the "Exit" link.
    ModalDriver<TSY_UserRights_Form> close(
        [](TSY_UserRights_Form* form) { form->AdvFunctionPanelAnchorClick("Exit"); });
    ShowUserRights(account, "", "", "");
    QCOMPARE(close.Count, 1);
    // Both global pointers must be empty after closing, or later code would reach a window that is
    // gone.
    QVERIFY(!SY_UserRights_Form);
    QVERIFY(!RightsForm);
    QCOMPARE(boxes.Texts, texts);
    // A reset has two parts that go together: SaveNavBarLayout is switched off and the stored
    // "Layout" value is removed. Without a reset both stay.
    QCOMPARE(SaveNavBarLayout, !reset);
    auto reg = OpenRegistry();
    QCOMPARE(RegValueExists(*reg, navBar, "Layout"), !reset);
}

void TestRightsEditor::linksReachTheViewTools_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("call");
    QTest::newRow("print") << "Print" << 0 << "PrintGridStandardPage Grid ANNA";
    QTest::newRow("export") << "Export" << 1 << "ExportGrid Grid kelmar_cm";
    QTest::newRow("columns") << "EditFields" << 1 << "EditGridViewFields GridMandatView";
    QTest::newRow("record") << "ShowRecord" << 0 << "ShowGridViewRecord GridDateView";
    // The same link searches a different data set depending on the active page: users by DESUSR on
    // page 0, tenants by MDTEXT on page 1.
    QTest::newRow("find a user") << "Find" << 0 << "FindInDataSet dxMemDate DESUSR DESUSR";
    QTest::newRow("find a tenant") << "Find" << 1 << "FindInDataSet dxMemMandat MDTEXT MDTEXT";
}

void TestRightsEditor::linksReachTheViewTools()
{
    QFETCH(QString, anchor);
    QFETCH(int, page);
    QFETCH(QString, call);
    RightsDb db;
    InsertUserRow(db.Admin(), "ANNA", {});
    // The reference is kept to read the recorded calls after the click.
    auto& tools = KcTest::InstallService<RecordingViewTools>();
    TSY_UserRights_Form form("ANNA", "", "", "", nullptr);
    form.Grid->SetActiveLevel(page);
    form.AdvFunctionPanelAnchorClick(anchor);
    QCOMPARE(tools.Calls, QStringList{call});
}

void TestRightsEditor::userPageListsTheServersAccounts()
{
    // The embedded server lists no accounts, so without a real one the test is skipped instead of
    // failed.
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    // The accounts are referred to by their Name from here on, not by the short text passed in.
    ServerUser anna(server, "RA");
    ServerUser bert(server, "RB");
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    Exec(&tr, "insert into T_UR00002 (MANDAT, SYSUSR, DESUSR, RIGHTO, RIGHFR) values (1, :A, :B, 'ReadWrite', "
              "'Read')",
         {{"A", anna.Name}, {"B", bert.Name}});
    DataModules modules(admin.get(), &tr);
    SetCurrentTenant(1, "Mandant 1");
    IBSecurityService service;
    service.Database = admin.get();
    service.ServerName = KcTest::ServerDatabase::Host();
    // Points at a local object, so it has to be cleared again before the function ends.
    MainConnector.Security = &service;

    // LoadDateRights is not called here: opening the window fetches the accounts from the server
    // by itself.
    TSY_UserRights_Form form(anna.Name, "", "", "", nullptr);
    const QStringList shown = Shown(form.GridDateView, {"DESUSR", "RIGHTO", "RIGHFR"});
    // Single lines are looked for instead of comparing the whole page, because the server may hold
    // further accounts.
    QVERIFY(shown.contains(bert.Name + ":Lesen und schreiben:Lesen"));
    QVERIFY(shown.contains("SYSDBA:Ohne:Lesen"));
    QVERIFY(!shown.join('\n').contains(anna.Name));
    // The service was needed only for the listing and must be detached again afterwards.
    QVERIFY(!service.Active());

    // In embedded mode the page stays empty.
    MainConnector.Embedded = true;
    // The security service is still set, so the empty page comes from the embedded mode and not
    // from a missing service.
    form.Rights()->LoadDateRights(ServerAccountNames());
    QCOMPARE(form.GridDateView->ViewModel()->rowCount(), 0);
    MainConnector.Security = nullptr;
}

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included here, after the class.
KC_TEST_MAIN(TestRightsEditor)
#include "tst_rightseditor.moc"
