// The privileges of a server account on the tables, views and procedures of
// the database: a table row and a procedure row carried out as REVOKE and
// GRANT, a tick in the window's grid, the presets as the server records them
// and as a user logged in through the server meets them, the account SYSDBA
// and a logged-in user other than SYSDBA (who change nothing), the objects
// listed with the catalogue's marks, the side panel's links, and what the
// delivered database grants its own triggers and procedures.
#include "data/support/DataTestSupport.h"
#include "platform/grid/support/GridTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/services/ViewToolsService.h"
#include "data/connection/DB_Catalogue.h"
#include "data/users/Global_UserDatabase.h"
#include "data/users/UserPrivileges.h"
#include "core/layout/trControls.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBError.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/SqlText.h"

#include <QHash>
#include <QSet>
#include <QTabWidget>

#include <utility>

using namespace KcData;
using kc::data::TUserPrivileges;

namespace {

// The codes held in RDB$USER_PRIVILEGES, in the order "SDIURX".
QString Codes(IBTransaction* tr, const QString& user, const QString& object)
{
    IBSQL q(tr);
    q.SetSQL("select RDB$PRIVILEGE from RDB$USER_PRIVILEGES where RDB$USER = :U and RDB$RELATION_NAME = :O");
    q.SetParam("U", user);
    q.SetParam("O", object);
    QString held;
    for (q.ExecQuery(); q.Next();)
        held += q.Value(0).toString().trimmed();
    QString codes;
    for (const QChar c : QStringLiteral("SDIURX"))
        if (held.contains(c))
            codes += c;
    return codes;
}

// Grants the codes ("SDIUR" on a table, "X" on a procedure) as SYSDBA.
void GrantCodes(IBTransaction* tr, const QString& user, const QString& object, const QString& codes)
{
    static const QHash<QChar, QString> words{{'S', "select"}, {'D', "delete"}, {'I', "insert"},
                                             {'U', "update"}, {'R', "references"}};
    for (const QChar c : codes)
        Exec(tr, c == 'X' ? "grant execute on procedure " + IBQuotedIdentifier(object) + " to user " + user
                          : "grant " + words.value(c) + " on " + IBQuotedIdentifier(object) + " to user " + user);
}

// Whether the server refuses the statement.
bool Refused(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    try {
        IBSQL::Exec(tr, sql, params);
        return false;
    } catch (const EIBError&) {
        return true;
    }
}

int Count(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    return IBSQL::SelectValue(tr, sql, params).toInt();
}

QStringList Names(IBTransaction* tr, const QString& sql)
{
    QStringList out;
    IBSQL q(tr);
    q.SetSQL(sql);
    for (q.ExecQuery(); q.Next();)
        out << q.Value(0).toString().trimmed();
    return out;
}

// The tables and views of the delivered database that the catalogue lists
// (with ToAccounts only those an account holds privileges on; the report
// tables are read through their views).
QStringList ProgramTables(IBTransaction* tr, bool iToAccounts = false)
{
    QStringList tables;
    for (const QString& t : Names(tr, "select RDB$RELATION_NAME from RDB$RELATIONS "
                                      "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"))
        if (const kc::data::TCatalogueMarks marks = kc::data::CatalogueMarks(t);
            marks.OtherApp == "F" && (!iToAccounts || marks.NeedRead != "F"))
            tables << t;
    return tables;
}

// The main connection as SYSDBA through the server, with the data modules
// and the catalogue.
struct ServerFixture {
    ServerFixture() : Database(Server.Connect())
    {
        Transaction.SetDefaultDatabase(Database.get());
        Modules = std::make_unique<DataModules>(Database.get(), &Transaction);
        LoadDatabaseCatalogue();
    }
    IBTransaction* Tr() { return &Transaction; }
    KcTest::ServerDatabase Server;
    std::unique_ptr<IBDatabase> Database;
    IBTransaction Transaction;
    std::unique_ptr<DataModules> Modules;
};

// The same on a private database file (no privilege changes reach a user).
struct FileFixture {
    FileFixture() : Modules(Db.Database(), Db.Transaction()) { LoadDatabaseCatalogue(); }
    KcTest::TestDatabase Db;
    DataModules Modules;
};

// Records what the window asks of the view tools.
struct RecordingViewTools : ViewToolsStandIn {
    QStringList Calls;
    void PrintDialogGridUnderHeader(QObject* grid, const QString& text) override
    {
        Calls << "Print " + grid->objectName() + " " + text;
    }
    void ExportGrid(QObject* grid, const QString& fileName) override
    {
        Calls << "Export " + grid->objectName() + " " + fileName;
    }
    void EditGridViewFields(TCustomGridView* view) override { Calls << "EditFields " + view->ViewName(); }
    void ShowGridViewRecord(TCustomGridView* view) override { Calls << "ShowRecord " + view->ViewName(); }
    void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) override
    {
        Calls << "Find " + dataSet->objectName() + " " + fields.join(",") + " " + defaultField;
    }
};

// A procedure that the read-only preset grants and that writes with its
// own rights (or through a procedure that does): the call an account makes
// in plain SQL (":U" the account), the query (as SYSDBA, ":U" the account)
// whose value the call changes, and what each preset gets.
struct TWritingProcedure {
    const char* Row;
    const char* Call;
    const char* Check;
    bool ReaderRefused;
    bool ReaderChanges;
    bool WriterChanges;
};

// Refused for the read-only preset: what it writes is the caller's data,
// and the search pieces of every noted address (minutes after an import).
// Kept for it: what a reader's window needs to show (the days of the
// period shown, the work tables of the trees); the cost tree's top node of
// a new year only for who may insert nodes.
const TWritingProcedure WritingProcedures[] = {
    {"P_TI00001A attendance",
     "execute procedure P_TI00001A(1, :U, date '2030-05-04', time '08:00', time '16:00', 0.5, 0, 0, 0, 0, 'Büro')",
     "select count(*) from T_TI00001 where SYSUSR = :U", true, false, true},
    {"P_PJ00030A booking", "execute procedure P_PJ00030A(1, 7, 71, :U, date '2030-05-04', 8, 12.5, 'Entwurf')",
     "select count(*) from T_PJ00030 where SYSUSR = :U", true, false, true},
    {"P_PJ00020A actual hours of a member", "execute procedure P_PJ00020A(1, 7, 'BERT')",
     "select IST_ZEISTD from T_PJ00020 where MANDAT = 1 and PRJNUM = 7 and SYSUSR = 'BERT'", true, false, true},
    {"P_PJ00020B plan hours of a member", "execute procedure P_PJ00020B(1, 7, 'BERT')",
     "select PLN_ZEISTD from T_PJ00020 where MANDAT = 1 and PRJNUM = 7 and SYSUSR = 'BERT'", true, false, true},
    {"P_PJ00001A sums of a project", "execute procedure P_PJ00001A(1, 7, -1)",
     "select PLN_ZEISTD from T_PJ00001 where MANDAT = 1 and PRJNUM = 7", true, false, true},
    {"P_PJ00001A sums of an operation", "execute procedure P_PJ00001A(1, 7, 70)",
     "select PLN_ZEISTD from T_PJ00003 where MANDAT = 1 and PITNUM = 70", true, false, true},
    {"P_PJ00060A shift of the following operations", "execute procedure P_PJ00060A(1, 7, 70, 2)",
     "select ERLDAT from T_PJ00003 where MANDAT = 1 and PITNUM = 80", true, false, true},
    {"P_EX00001A address pairs", "execute procedure P_EX00001A(1, 'Outlook')",
     "select list(SYNEDI || ADRNUM) from T_EX00001 where SYSUSR = :U", true, false, true},
    {"P_EX00010A appointment pairs", "execute procedure P_EX00010A(1, 'Outlook')",
     "select list(SYNEDI || TERNUM) from T_EX00010 where SYSUSR = :U", true, false, true},
    {"P_EX00020A to-do pairs", "execute procedure P_EX00020A(1, 'Outlook')",
     "select list(SYNEDI || AUFNUM) from T_EX00020 where SYSUSR = :U", true, false, true},
    {"P_AD00090C search pieces", "execute procedure P_AD00090C(1)",
     "select count(*) from T_AD00091 where MANDAT = 1", true, false, true},
    {"P_SY00001A days of a later year", "execute procedure P_SY00001A(2045, 2045)",
     "select count(*) from T_SY00001 where SYSYEA = 2045", false, true, false},
    {"P_FI00050B cost tree of a new year", "execute procedure P_FI00050B(1, 1, '2031')",
     "select count(*) from T_FI00040 where MANDAT = 1 and GSJAHR = '2031'", false, false, true},
    {"P_FI00050A cost tree work table", "execute procedure P_FI00050A(1)", "select 0 from RDB$DATABASE", false,
     false, false},
    {"P_MA00050A campaign tree work table", "execute procedure P_MA00050A(1)", "select 0 from RDB$DATABASE", false,
     false, false},
    {"P_MA00051A budget work table", "execute procedure P_MA00051A(1, '2031')", "select 0 from RDB$DATABASE", false,
     false, false},
    {"P_MA00051B budget work table emptied", "execute procedure P_MA00051B(1)", "select 0 from RDB$DATABASE", false,
     false, false},
};

// The statement with the account for ":U" where it names it.
QVariantMap AccountParam(const QString& sql, const QString& account)
{
    return sql.contains(":U") ? QVariantMap{{"U", account}} : QVariantMap();
}

// The value of the check query as SYSDBA sees it committed.
QString CheckedValue(IBTransaction* tr, const QString& sql, const QString& account)
{
    tr->Commit();
    tr->StartTransaction();
    return IBSQL::SelectValue(tr, sql, AccountParam(sql, account)).toString();
}

// Runs the call as the account and commits it; the message of a refusal.
QString CallAs(const KcTest::ServerDatabase& server, const ServerUser& user, const QString& sql)
{
    UserConnection c(server, user);
    IBTransaction* tr = c.Transaction.get();
    try {
        IBSQL::Exec(tr, sql, AccountParam(sql, user.Name));
        tr->Commit();
    } catch (const EIBError& e) {
        tr->Rollback();
        return e.UserMessage();
    }
    return {};
}

// The view row of the dataset's current record.
QModelIndex CurrentCell(TGridTableView* view, const QString& field)
{
    TGridGroupModel* model = view->ViewModel();
    const int row = model->RowOfDataSetRow(view->ColumnDataSet()->CurrentRow());
    return model->index(row, view->ColumnByFieldName(field)->Index());
}

} // namespace

class TestUserPrivileges : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rowsAreCarriedOutAsGrantsAndRevokes_data();
    void rowsAreCarriedOutAsGrantsAndRevokes();
    void tickInTheGridIsCarriedOut();
    void presetsGiveWhatTheCatalogueAsks_data();
    void presetsGiveWhatTheCatalogueAsks();
    void readOnlyUserReadsAndCannotInsert();
    void readWriteUserCreatesAndEditsAddresses();
    void onlyWritersBookTime_data();
    void onlyWritersBookTime();
    void writingProceduresAskTheCallersRight_data();
    void writingProceduresAskTheCallersRight();
    void everyWritingProcedureOfTheReadPresetIsDecided();
    void readerAddsTheDaysOfAShownPeriodOnly_data();
    void readerAddsTheDaysOfAShownPeriodOnly();
    void olderReadPresetWritesNoSearchPieces();
    void privateReportStaysWithItsOwner_data();
    void privateReportStaysWithItsOwner();
    void privateReportIsReadByItsOwnerAlone_data();
    void privateReportIsReadByItsOwnerAlone();
    void reportCreatorIsWhoInsertsIt_data();
    void reportCreatorIsWhoInsertsIt();
    void onlySysdbaChangesOthersPrivileges_data();
    void onlySysdbaChangesOthersPrivileges();
    void listShowsTheObjectsWithTheCatalogueMarks();
    void proceduresTheProgramCallsAreCatalogued();
    void sideLinksAndKeys_data();
    void sideLinksAndKeys();
    void databaseModulesHoldWhatTheyUse();
};

void TestUserPrivileges::rowsAreCarriedOutAsGrantsAndRevokes_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("before");   // codes held first
    QTest::addColumn<QString>("field");    // the column changed
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // codes held afterwards
    QTest::addColumn<QString>("all");      // the row's "Alles" (tables)
    QTest::newRow("Alles ticked grants all") << "T_AD00001" << "" << "All" << "T" << "SDIUR" << "T";
    QTest::newRow("one of five unticked keeps four") << "T_AD00001" << "SDIUR" << "Delete" << "F" << "SIUR" << "F";
    QTest::newRow("the fifth ticked is all") << "T_AD00001" << "SIUR" << "Delete" << "T" << "SDIUR" << "T";
    QTest::newRow("Alles unticked revokes all") << "T_AD00001" << "SDIUR" << "All" << "F" << "" << "F";
    QTest::newRow("other application, delimited name") << "Kunden \"alt\"" << "" << "Select" << "T" << "S" << "F";
    QTest::newRow("execute granted") << "P_AD00001N" << "" << "Execute" << "T" << "X" << "";
    QTest::newRow("execute revoked") << "P_AD00001N" << "X" << "Execute" << "F" << "" << "";
}

void TestUserPrivileges::rowsAreCarriedOutAsGrantsAndRevokes()
{
    QFETCH(QString, object);
    QFETCH(QString, before);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(QString, all);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "P");
    Exec(f.Tr(), "create table \"Kunden \"\"alt\"\"\" (A integer)");
    GrantCodes(f.Tr(), user.Name, object, before);

    TUserPrivileges privileges;
    privileges.Transaction = f.Tr();
    privileges.Load(user.Name);
    const bool procedure = field == "Execute";
    TMemTable* rows = procedure ? privileges.dxMemPROCED : privileges.dxMemTABLES;
    QVERIFY(rows->Locate(procedure ? "ProcedureName" : "TableName", object));
    rows->Edit();
    rows->FieldByName(field)->SetAsString(value);
    privileges.Item = field;
    rows->Post();

    QCOMPARE(Codes(f.Tr(), user.Name, object), expected);
    QVERIFY(privileges.Item.isEmpty());
    if (!procedure) {
        QCOMPARE(rows->FieldByName("All")->AsString(), all);
        for (const char* name : {"Select", "Delete", "Insert", "Update", "References"})
            QCOMPARE(rows->FieldByName(name)->AsString(), expected.contains(name[0]) ? QString("T") : QString("F"));
    }
    // A row posted without a changed column changes nothing.
    rows->Edit();
    rows->FieldByName(field)->SetAsString(value == "T" ? "F" : "T");
    rows->Post();
    QCOMPARE(Codes(f.Tr(), user.Name, object), expected);
}

// Space on the "Alles" cell: the main window's hook posts the row, which
// grants everything at once.
void TestUserPrivileges::tickInTheGridIsCarriedOut()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "G");
    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(user.Name);
    QCOMPARE(form.windowTitle(), "Datenbankrechte " + user.Name);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    KcTest::SaveOnChangeHook hook;
    QVERIFY(form.dxMemTABLES->Locate("TableName", "T_AD00001"));
    TGridTableView* view = form.GridTABLESView;
    view->setFocus();
    view->setCurrentIndex(CurrentCell(view, "All"));
    QTest::keyClick(view, Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    QCOMPARE(hook.Messages.size(), 1);
    QCOMPARE(Codes(f.Tr(), user.Name, "T_AD00001"), QString("SDIUR"));
    QCOMPARE(form.dxMemTABLES->FieldByName("Insert")->AsString(), QString("T"));
    QCOMPARE(form.dxMemTABLES->State(), TDataSetState::dsBrowse);
}

void TestUserPrivileges::presetsGiveWhatTheCatalogueAsks_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QStringList>("expected"); // per object of Objects() the codes held afterwards
    // T_AD00001 T_RP00001 V_RP00001 T_ST00100 T_SY10000 T_UR00001 T_UR00004 KC_FREMD KC_UNUSED
    // P_AD00090C P_AD00001N P_UR00004N P_UR00002A P_RP00001B
    QTest::newRow("Nur lesen") << "Read"
                               << QStringList{"S", "", "SDIUR", "S", "S", "S", "S", "SI", "", "", "", "", "X", "X"};
    QTest::newRow("Lesen und schreiben")
        << "Write" << QStringList{"SDIUR", "", "SDIUR", "S", "S", "S", "S", "SI", "", "X", "X", "", "X", "X"};
    QTest::newRow("Administrator") << "Admin"
                                   << QStringList{"SDIUR", "", "SDIUR", "SDIUR", "SDIUR", "SDIUR", "SDIUR", "SDIUR",
                                                  "", "X", "X", "X", "X", "X"};
}

// Besides the delivered objects: KC_FREMD of another application, which
// keeps what it holds, and KC_UNUSED, which the catalogue marks as held by
// no account (as the report tables, which the accounts reach through their
// views): not even the administrator preset gives it. T_UR00004 is marked as
// written by every account here and still stays select-only.
void TestUserPrivileges::presetsGiveWhatTheCatalogueAsks()
{
    QFETCH(QString, anchor);
    QFETCH(QStringList, expected);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "S");
    Exec(f.Tr(), "create table KC_FREMD (A integer)");
    Exec(f.Tr(), "create table KC_UNUSED (A integer)");
    MainConnector.Infos.append({"F", "KC_UNUSED", "Test", "Test", "F", "F", "-"});
    for (TIBInfos& i : MainConnector.Infos)
        if (i.Name == "T_UR00004")
            i.NeedWrite = "T";
    GrantCodes(f.Tr(), user.Name, "KC_FREMD", "SI");
    GrantCodes(f.Tr(), user.Name, "KC_UNUSED", "SDIUR");
    GrantCodes(f.Tr(), user.Name, "P_AD00001N", "X");
    GrantCodes(f.Tr(), user.Name, "T_RP00001", "S");

    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(user.Name);
    QVERIFY(form.dxMemTABLES->Locate("TableName", "T_ST00100"));
    const int current = form.dxMemTABLES->CurrentRow();
    emit form.AdvFunctionPanel->AnchorClick(anchor);

    const QStringList objects{"T_AD00001",  "T_RP00001",  "V_RP00001",  "T_ST00100",  "T_SY10000",
                              "T_UR00001",  "T_UR00004",  "KC_FREMD",   "KC_UNUSED",  "P_AD00090C",
                              "P_AD00001N", "P_UR00004N", "P_UR00002A", "P_RP00001B"};
    QStringList held;
    for (const QString& o : objects)
        held << Codes(f.Tr(), user.Name, o);
    QCOMPARE(held, expected);
    // The rows show what is held, and the table is back on its row.
    QCOMPARE(form.dxMemTABLES->CurrentRow(), current);
    QCOMPARE(form.dxMemTABLES->FieldByName("TableName")->AsString(), QString("T_ST00100"));
    QVERIFY(form.dxMemPROCED->Locate("ProcedureName", "P_AD00001N"));
    QCOMPARE(form.dxMemPROCED->FieldByName("Execute")->AsString(), expected[10] == "X" ? QString("T") : QString("F"));
    QVERIFY(form.dxMemTABLES->Locate("TableName", "T_UR00004"));
    QCOMPARE(form.dxMemTABLES->FieldByName("All")->AsString(), anchor == "Admin" ? QString("T") : QString("F"));
}

// "Nur lesen": the user reads every table of the program and inserts into
// none of those he only reads.
void TestUserPrivileges::readOnlyUserReadsAndCannotInsert()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "L");
    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(user.Name);
    form.AdvFunctionPanelAnchorClick("Read");
    const QStringList tables = ProgramTables(f.Tr(), true);
    QVERIFY(tables.contains("T_AD00090"));
    QVERIFY(tables.contains("V_RP00006"));

    UserConnection c(f.Server, user);
    IBTransaction* tr = c.Transaction.get();
    for (const QString& t : tables)
        QVERIFY2(!Refused(tr, "select count(*) from " + t), qPrintable(t));
    // The report tables themselves are read through their views only.
    QVERIFY(Refused(tr, "select count(*) from T_RP00006"));
    QVERIFY(Refused(tr, "select ADRNUM from P_AD00001N(1)"));
    QVERIFY(Refused(tr, "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 999, 'Kellermann')"));
    QVERIFY(Refused(tr, "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 99, 'Frau')"));
    // The search pieces of changed addresses are written by who may change
    // them, not by him.
    QVERIFY(Refused(tr, "execute procedure P_AD00090C(1)"));
}

// "Lesen und schreiben": the user creates an address as the address editor
// does (the number from its procedure), the triggers keep its codes and
// search pieces, he edits it, and he draws numbers from the numbering
// procedures; the users table stays read-only for him.
void TestUserPrivileges::readWriteUserCreatesAndEditsAddresses()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "W");
    Exec(f.Tr(), "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Frau')");
    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(user.Name);
    form.AdvFunctionPanelAnchorClick("Write");

    UserConnection c(f.Server, user);
    IBTransaction* tr = c.Transaction.get();
    for (const QString& t : ProgramTables(f.Tr(), true))
        QVERIFY2(!Refused(tr, "select count(*) from " + t), qPrintable(t));
    const int adrnum = IBSQL::SelectValue(tr, "select ADRNUM from P_AD00001N(:M)", {{"M", 1}}).toInt();
    QVERIFY(adrnum > 0);
    Exec(tr,
         "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, SYSDAT, PRIVAT, BEWERT, ANREDE, NACNAM, ORT_01) "
         "values (1, :A, -1, :U, current_timestamp, 'F', 0, 1, 'Kellermann', 'Bremen')",
         {{"A", adrnum}, {"U", user.Name}});
    Exec(tr, "update T_AD00001 set VORNAM = 'Anna' where MANDAT = 1 and ADRNUM = :A", {{"A", adrnum}});
    QCOMPARE(IBSQL::SelectValue(tr, "select ANRTXT from T_AD00001 where MANDAT = 1 and ADRNUM = :A", {{"A", adrnum}})
                 .toString(),
             QString("Frau"));
    QVERIFY(Count(tr, "select count(*) from T_AD00091 where MANDAT = 1 and ADRNUM = :A", {{"A", adrnum}}) > 0);
    Exec(tr, "execute procedure P_AD00090C(1)");
    QCOMPARE(Count(tr, "select count(*) from T_AD00091 where MANDAT = 1 and ADRNUM = :A", {{"A", adrnum}}), 0);
    for (const char* piece : {"KEL", "ANN", "BRE"})
        QVERIFY2(Count(tr, "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = :A and TRIGRM = :P",
                       {{"A", adrnum}, {"P", piece}})
                     == 1,
                 piece);

    // Every numbering procedure of the program, but not the mail accounts'
    // (T_UR00004 is read-only for him).
    IBSQL procedures(f.Tr());
    procedures.SetSQL("select P.RDB$PROCEDURE_NAME, (select count(*) from RDB$PROCEDURE_PARAMETERS A "
                      "where A.RDB$PROCEDURE_NAME = P.RDB$PROCEDURE_NAME and A.RDB$PARAMETER_TYPE = 0) "
                      "from RDB$PROCEDURES P where coalesce(P.RDB$SYSTEM_FLAG, 0) = 0 "
                      "and trim(P.RDB$PROCEDURE_NAME) like '%N' order by 1");
    QStringList numbering;
    for (procedures.ExecQuery(); procedures.Next();) {
        const QString name = procedures.Value(0).toString().trimmed();
        const QString call = "select * from " + name + "(" +
                             QStringList(procedures.Value(1).toInt(), "null").join(", ") + ")";
        QVERIFY2(Refused(tr, call) == name.startsWith("P_UR"), qPrintable(name));
        numbering << name;
    }
    QVERIFY(numbering.contains("P_AT00002N"));
    QVERIFY(Refused(tr, "insert into T_UR00001 (SYSUSR) values ('KC_NEU')"));
    QVERIFY(Refused(tr, "update T_UR00001 set EMAADR = 'x' where SYSUSR = :U", {{"U", user.Name}}));
    QCOMPARE(Codes(f.Tr(), user.Name, "T_UR00001"), QString("S"));
}

void TestUserPrivileges::onlyWritersBookTime_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("bookings"); // "all": every privilege on the bookings besides the preset
    QTest::addColumn<QString>("refusal");  // empty: booked
    QTest::newRow("Nur lesen") << "Read" << "" << "Sie haben keine Berechtigung.";
    QTest::newRow("Lesen und schreiben") << "Write" << "" << "";
    QTest::newRow("Nur lesen, die Buchungen schreiben") << "Read" << "all" << "";
}

// The booking procedure is granted to every account, as the catalogue asks;
// a user with the read-only preset still books no time through it, in SQL
// typed by hand as in the program: the database refuses, nothing is stored
// and the activity's hours stay. With write privileges he books, and so
// does a reader given the bookings alone: the bookings' triggers renew the
// activity, the operation, the project and the member for him.
void TestUserPrivileges::onlyWritersBookTime()
{
    QFETCH(QString, preset);
    QFETCH(QString, bookings);
    QFETCH(QString, refusal);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "B");
    for (const char* sql : {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')",
                            "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 70, 7, 1, 'Planung', -1, 1)",
                            "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 71, 7, 2, 'Entwurf', 70, 2)"})
        Exec(f.Tr(), sql);
    Exec(f.Tr(), "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, :U)", {{"U", user.Name}});
    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(user.Name);
    form.AdvFunctionPanelAnchorClick(preset);
    if (bookings == "all") {
        GrantCodes(f.Tr(), user.Name, "T_PJ00030", "SDIUR");
        f.Tr()->CommitRetaining();
    }
    QCOMPARE(Codes(f.Tr(), user.Name, "P_PJ00030A"), QString("X"));

    QCOMPARE(CallAs(f.Server, user, "execute procedure P_PJ00030A(1, 7, 71, :U, date '2030-05-04', 8, 12.5, 'Entwurf')"),
             refusal);
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    QCOMPARE(Count(f.Tr(), "select count(*) from T_PJ00030 where PITNUM = 71"), refusal.isEmpty() ? 1 : 0);
    const double hours = refusal.isEmpty() ? 8.0 : 0.0;
    QCOMPARE(IBSQL::SelectValue(f.Tr(), "select IST_ZEISTD from T_PJ00003 where PITNUM = 71").toDouble(), hours);
    QCOMPARE(IBSQL::SelectValue(f.Tr(), "select IST_ZEISTD from T_PJ00001 where PRJNUM = 7").toDouble(), hours);
    QCOMPARE(IBSQL::SelectValue(f.Tr(), "select IST_ZEISTD from T_PJ00020 where SYSUSR = :U", {{"U", user.Name}})
                 .toDouble(),
             hours);
}

void TestUserPrivileges::writingProceduresAskTheCallersRight_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("readerRefused");
    QTest::addColumn<bool>("readerChanges");
    QTest::addColumn<bool>("writerChanges");
    for (const TWritingProcedure& p : WritingProcedures)
        QTest::newRow(p.Row) << QString::fromUtf8(p.Call) << QString::fromUtf8(p.Check) << p.ReaderRefused
                             << p.ReaderChanges << p.WriterChanges;
}

// Every procedure that the read-only preset grants and that writes with
// its own rights, called in plain SQL: by an account with the read-only
// preset, the database refuses what is the caller's data to write, and
// nothing changes; what a reader's windows need still works for him. An
// account with the read-and-write preset writes through each of them.
// Project 7 has the operations 70 and 80 (80 follows 70), the activity 71
// of BERT with his 5 booked hours; the stored sums of the project (50), the
// operation and the member (99) are stale, as an import may leave them.
void TestUserPrivileges::writingProceduresAskTheCallersRight()
{
    QFETCH(QString, call);
    QFETCH(QString, check);
    QFETCH(bool, readerRefused);
    QFETCH(bool, readerChanges);
    QFETCH(bool, writerChanges);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser reader(f.Server, "R");
    ServerUser writer(f.Server, "W");
    for (const auto& [user, preset] : {std::pair{&reader, "Read"}, std::pair{&writer, "Write"}}) {
        TGlobal_UserDatabase_Form form;
        form.LoadUserPermisson(user->Name);
        form.AdvFunctionPanelAnchorClick(preset);
    }
    IBTransaction* tr = f.Tr();
    for (const char* sql :
         {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 7, 'Umbau', 'T')",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
          "values (1, 70, 7, 1, 'Planung', -1, 1, date '2030-06-03')",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, SYSUSR, PLN_ZEISTD) "
          "values (1, 71, 7, 2, 'Entwurf', 70, 2, 'BERT', 10)",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT, VORPIT) "
          "values (1, 80, 7, 3, 'Bau', -1, 3, date '2030-06-10', 70)",
          "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 7, 'BERT')",
          "execute procedure P_PJ00030A(1, 7, 71, 'BERT', date '2030-05-02', 5, 0, null)",
          "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, SYSDAT, PRIVAT, BEWERT, NACNAM) "
          "values (1, 900, -1, 'SYSDBA', current_timestamp, 'F', 0, 'Kellermann')"})
        Exec(tr, sql);
    // A pair of each kind for each account, its record gone meanwhile.
    for (const ServerUser* user : {&reader, &writer})
        for (const char* kind : {"T_EX00001 (MANDAT, SYSUSR, SYNTYP, ADRNUM", "T_EX00010 (MANDAT, SYSUSR, SYNTYP, TERNUM",
                                 "T_EX00020 (MANDAT, SYSUSR, SYNTYP, AUFNUM"})
            Exec(tr, QString("insert into %1, SYNNUM, SYNEDI) values (1, :U, 'Outlook', 5, 'x', 'T')").arg(kind),
                 {{"U", user->Name}});
    tr->Commit();
    tr->StartTransaction();
    IBSQL::SelectValue(tr, "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from RDB$DATABASE");
    Exec(tr, "update T_PJ00001 set PLN_ZEISTD = 50 where PRJNUM = 7");
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 99 where PITNUM = 70");
    Exec(tr, "update T_PJ00020 set PLN_ZEISTD = 99, IST_ZEISTD = 99 where PRJNUM = 7");
    tr->Commit();
    tr->StartTransaction();

    const QString before = CheckedValue(tr, check, reader.Name);
    QCOMPARE(CallAs(f.Server, reader, call), readerRefused ? QString("Sie haben keine Berechtigung.") : QString());
    QCOMPARE(CheckedValue(tr, check, reader.Name) != before, readerChanges);

    const QString beforeWriter = CheckedValue(tr, check, writer.Name);
    QCOMPARE(CallAs(f.Server, writer, call), QString());
    QCOMPARE(CheckedValue(tr, check, writer.Name) != beforeWriter, writerChanges);
}

// The procedures that the read-only preset grants and that write a table
// (not a connection's work table) with their own rights or through a
// procedure they may execute: each is decided above.
void TestUserPrivileges::everyWritingProcedureOfTheReadPresetIsDecided()
{
    FileFixture f;
    QHash<QString, QStringList> executes;
    QSet<QString> writers;
    IBSQL q(f.Db.Transaction());
    q.SetSQL("select P.RDB$USER, P.RDB$RELATION_NAME, P.RDB$PRIVILEGE, P.RDB$OBJECT_TYPE from RDB$USER_PRIVILEGES P "
             "left join RDB$RELATIONS R on R.RDB$RELATION_NAME = P.RDB$RELATION_NAME "
             "where P.RDB$USER_TYPE = 5 and ((P.RDB$OBJECT_TYPE = 5 and P.RDB$PRIVILEGE = 'X') "
             "or (P.RDB$OBJECT_TYPE = 0 and P.RDB$PRIVILEGE in ('I', 'U', 'D') "
             "and coalesce(R.RDB$RELATION_TYPE, 0) not in (4, 5)))");
    for (q.ExecQuery(); q.Next();) {
        const QString procedure = q.Value(0).toString().trimmed();
        if (q.Value(3).toInt() == 5)
            executes[procedure] << q.Value(1).toString().trimmed();
        else
            writers.insert(procedure);
    }
    // Those that execute a writing procedure write as well.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = executes.cbegin(); it != executes.cend(); ++it)
            if (!writers.contains(it.key()))
                for (const QString& called : it.value())
                    if (writers.contains(called)) {
                        writers.insert(it.key());
                        grew = true;
                        break;
                    }
    }
    QSet<QString> decided;
    for (const TWritingProcedure& p : WritingProcedures)
        decided.insert(QString::fromUtf8(p.Row).section(' ', 0, 0));
    QStringList undecided;
    for (const QString& procedure : writers)
        if (kc::data::CatalogueMarks(procedure).NeedExecute == "T" && !decided.contains(procedure))
            undecided << procedure;
    undecided.sort();
    QVERIFY2(undecided.isEmpty(), qPrintable(undecided.join(", ")));
    QVERIFY(writers.contains("P_TI00001A"));
    QVERIFY(writers.contains("P_AD00090C"));
}

void TestUserPrivileges::readerAddsTheDaysOfAShownPeriodOnly_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("added"); // days of T_SY00001 afterwards, -1: refused
    const int year = QDate::currentDate().year();
    QTest::newRow("the year shown") << 2045 << 2045 << 365;
    QTest::newRow("a period across the turn of the year") << 2049 << 2050 << 730;
    QTest::newRow("a century at once") << 2041 << 2141 << -1;
    QTest::newRow("before 1900") << 1899 << 1899 << -1;
    QTest::newRow("more than 100 years ahead") << year + 101 << year + 101 << -1;
    QTest::newRow("100 years ahead") << year + 100 << year + 100 << QDate(year + 100, 1, 1).daysInYear();
}

// The days of the calendar that an account with "Nur lesen" adds by plain
// SQL: those of a period a window shows (at most two years), not any
// years from 1 to 9999.
void TestUserPrivileges::readerAddsTheDaysOfAShownPeriodOnly()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, added);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser reader(f.Server, "R");
    {
        TGlobal_UserDatabase_Form form;
        form.LoadUserPermisson(reader.Name);
        form.AdvFunctionPanelAnchorClick("Read");
    }
    const int before = Count(f.Tr(), "select count(*) from T_SY00001");
    const QString message = CallAs(f.Server, reader, QString("execute procedure P_SY00001A(%1, %2)").arg(from).arg(to));
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    const int after = Count(f.Tr(), "select count(*) from T_SY00001");
    if (added < 0) {
        QCOMPARE(message, QString("Der Kalender nimmt höchstens zwei Jahre auf einmal auf, vom Jahr 1900 bis 100 Jahre "
                                  "nach dem laufenden."));
        QCOMPARE(after, before);
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(after - before, added);
    }
}

// A reader who still holds the search pieces' procedure from an older
// "Nur lesen" writes no pieces: the database refuses him.
void TestUserPrivileges::olderReadPresetWritesNoSearchPieces()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser reader(f.Server, "R");
    {
        TGlobal_UserDatabase_Form form;
        form.LoadUserPermisson(reader.Name);
        form.AdvFunctionPanelAnchorClick("Read");
    }
    Exec(f.Tr(), QString("grant execute on procedure P_AD00090C to %1").arg(reader.Name));
    Exec(f.Tr(), "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, SYSDAT, PRIVAT, BEWERT, NACNAM) "
                 "values (1, 900, -1, 'SYSDBA', current_timestamp, 'F', 0, 'Kellermann')");
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    const int noted = Count(f.Tr(), "select count(*) from T_AD00091 where MANDAT = 1");
    QVERIFY(noted > 0);
    QCOMPARE(CallAs(f.Server, reader, "execute procedure P_AD00090C(null)"), QString("Sie haben keine Berechtigung."));
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    QCOMPARE(Count(f.Tr(), "select count(*) from T_AD00091 where MANDAT = 1"), noted);
}

namespace {

const QString ReportKey = " where MANDAT = 1 and FORNAM = 'AD_AddressList_Form' and REPORT = :R";

// The owner's two reports of the address list, "Privat" (private) and
// "Offen" (public), each with a row in every part, as the report window of
// the owner writes them (through the views).
void MakeOwnersReports(const KcTest::ServerDatabase& server, const ServerUser& owner)
{
    UserConnection c(server, owner);
    IBTransaction* tr = c.Transaction.get();
    for (const auto& [name, privat] : {std::pair{"Privat", "T"}, std::pair{"Offen", "F"}}) {
        Exec(tr, "insert into V_RP00001 (MANDAT, FORNAM, REPORT, SYSUSR, PRIVAT) "
                 "values (1, 'AD_AddressList_Form', :R, :U, :P)",
             {{"R", name}, {"U", owner.Name}, {"P", privat}});
        const QVariantMap p{{"R", name}};
        Exec(tr, "insert into V_RP00002 (MANDAT, FORNAM, REPORT, ORIENT) "
                 "values (1, 'AD_AddressList_Form', :R, 'P')", p);
        Exec(tr, "insert into V_RP00003 (MANDAT, FORNAM, REPORT, VIWNAM, FILNAM, VISIBL) "
                 "values (1, 'AD_AddressList_Form', :R, 'GridView', 'NACNAM', 'T')", p);
        Exec(tr, "insert into V_RP00004 (MANDAT, FORNAM, REPORT, VIWNAM, BANINX, VISIBL) "
                 "values (1, 'AD_AddressList_Form', :R, 'GridView', 0, 'T')", p);
        Exec(tr, "insert into V_RP00005 (MANDAT, FORNAM, REPORT, VIWNAM, AUTWID) "
                 "values (1, 'AD_AddressList_Form', :R, 'GridView', 'T')", p);
        Exec(tr, "insert into V_RP00006 (MANDAT, FORNAM, REPORT, FILNAM, FILVAL, FILCNT) "
                 "values (1, 'AD_AddressList_Form', :R, 'FilterORT_1', 'Bremen', 1)", p);
    }
    tr->Commit();
}

// The server as SYSDBA with two accounts of the preset "Lesen und
// schreiben", the owner of the two reports (MakeOwnersReports) and another.
struct OwnersReports {
    OwnersReports()
    {
        for (const ServerUser* user : {&Owner, &Other}) {
            TGlobal_UserDatabase_Form form;
            form.LoadUserPermisson(user->Name);
            form.AdvFunctionPanelAnchorClick("Write");
        }
        MakeOwnersReports(Fixture.Server, Owner);
    }
    // The account of the name ("owner" or "other"); none for "SYSDBA".
    const ServerUser* Account(const QString& who) const
    {
        return who == "owner" ? &Owner : who == "other" ? &Other : nullptr;
    }
    // Runs the statement as the account of the name (SYSDBA on the fixture's
    // connection) and commits it; the message of a refusal.
    QString Run(const QString& who, const QString& sql, const QVariantMap& params)
    {
        const ServerUser* account = Account(who);
        if (!account) {
            Exec(Fixture.Tr(), sql, params);
            Fixture.Tr()->Commit();
            Fixture.Tr()->StartTransaction();
            return QString();
        }
        UserConnection c(Fixture.Server, *account);
        try {
            Exec(c.Transaction.get(), sql, params);
            c.Transaction->Commit();
        } catch (const EIBError& e) {
            c.Transaction->Rollback();
            return e.UserMessage();
        }
        return QString();
    }
    ServerFixture Fixture;
    ServerUser Owner{Fixture.Server, "O"};
    ServerUser Other{Fixture.Server, "A"};
};

} // namespace

void TestUserPrivileges::privateReportStaysWithItsOwner_data()
{
    QTest::addColumn<QString>("who"); // "owner", "other" or "SYSDBA"
    QTest::addColumn<QString>("report"); // "Privat" (private) or "Offen" (public), both the owner's
    QTest::addColumn<QString>("sql");
    // Empty: done; "creator": refused, naming the report's creator;
    // "unseen": a private report's rows are not there for the statement,
    // which changes nothing and says nothing; else the refusal.
    QTest::addColumn<QString>("refusal");
    const QString creator = "creator";
    const QString unseen = "unseen";
    const QString noRight = "Sie haben keine Berechtigung.";
    for (const char* table : {"V_RP00001", "V_RP00002", "V_RP00003", "V_RP00004", "V_RP00005", "V_RP00006"}) {
        const QString del = QString("delete from %1").arg(table) + ReportKey;
        QTest::newRow(qPrintable(QString("other deletes from %1").arg(table))) << "other" << "Privat" << del << unseen;
        QTest::newRow(qPrintable(QString("other deletes from %1 of a public one").arg(table)))
            << "other" << "Offen" << del << creator;
        QTest::newRow(qPrintable(QString("owner deletes from %1").arg(table))) << "owner" << "Privat" << del << "";
    }
    QTest::newRow("SYSDBA deletes it") << "SYSDBA" << "Privat" << "delete from T_RP00001" + ReportKey << "";
    QTest::newRow("other makes it public") << "other" << "Privat" << "update V_RP00001 set PRIVAT = 'F'" + ReportKey
                                           << unseen;
    QTest::newRow("other makes a public one private")
        << "other" << "Offen" << "update V_RP00001 set PRIVAT = 'T'" + ReportKey << creator;
    QTest::newRow("other renames it") << "other" << "Privat" << "update V_RP00003 set REPORT = 'Meins'" + ReportKey
                                      << unseen;
    QTest::newRow("other renames a column of a public one")
        << "other" << "Offen" << "update V_RP00003 set FILNAM = 'ORT_01'" + ReportKey << creator;
    for (const char* report : {"Privat", "Offen"})
        QTest::newRow(qPrintable(QString("other adds a column to %1").arg(report)))
            << "other" << report
            << "insert into V_RP00003 (MANDAT, FORNAM, REPORT, VIWNAM, FILNAM, VISIBL) "
               "values (1, 'AD_AddressList_Form', :R, 'GridView', 'ORT_01', 'T')"
            << creator;
    QTest::newRow("owner changes his public one")
        << "owner" << "Offen" << "update V_RP00001 set PRIVAT = 'T'" + ReportKey << "";
    // The tables themselves are the administrator's.
    QTest::newRow("other deletes from the table") << "other" << "Offen" << "delete from T_RP00006" + ReportKey
                                                  << noRight;
    QTest::newRow("owner deletes from the table") << "owner" << "Offen" << "delete from T_RP00001" + ReportKey
                                                  << noRight;
}

// A report belongs to its creator also for plain SQL on the server: another
// user neither removes nor changes any of its rows, a public one's as little
// as a private one's (as the report window refuses it); the creator and
// SYSDBA do.
void TestUserPrivileges::privateReportStaysWithItsOwner()
{
    QFETCH(QString, who);
    QFETCH(QString, report);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    OwnersReports reports;
    ServerFixture& f = reports.Fixture;
    const ServerUser& owner = reports.Owner;
    const QString rows = "select (select count(*) from T_RP00001 where REPORT = :R) || (select count(*) from T_RP00002 "
                         "where REPORT = :R) || (select count(*) from T_RP00003 where REPORT = :R) || (select count(*) "
                         "from T_RP00004 where REPORT = :R) || (select count(*) from T_RP00005 where REPORT = :R) || "
                         "(select count(*) from T_RP00006 where REPORT = :R) || (select list(PRIVAT) from T_RP00001 "
                         "where REPORT = :R) || (select list(FILNAM) from T_RP00003 where REPORT = :R) "
                         "from RDB$DATABASE";
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    const QString before = IBSQL::SelectValue(f.Tr(), rows, {{"R", report}}).toString();
    QCOMPARE(before, QString("111111") + (report == "Privat" ? "T" : "F") + "NACNAM");

    const QString message = reports.Run(who, sql, {{"R", report}});
    if (f.Tr()->InTransaction())
        f.Tr()->Commit();
    f.Tr()->StartTransaction();
    const QString after = IBSQL::SelectValue(f.Tr(), rows, {{"R", report}}).toString();
    if (refusal.isEmpty()) {
        QCOMPARE(message, QString());
        QVERIFY(after != before);
        return;
    }
    if (refusal == "creator")
        QCOMPARE(message, QString("Bericht \"%1\" wurde von \"%2\" angelegt.").arg(report, owner.Name));
    else
        QCOMPARE(message, refusal == "unseen" ? QString() : refusal);
    QCOMPARE(after, before);
}

void TestUserPrivileges::privateReportIsReadByItsOwnerAlone_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("seen"); // the rows of the report the account reads in each of the six views
    QTest::newRow("owner, private") << "owner" << "Privat" << "111111";
    QTest::newRow("other, private") << "other" << "Privat" << "000000";
    QTest::newRow("other, public") << "other" << "Offen" << "111111";
    QTest::newRow("SYSDBA, private") << "SYSDBA" << "Privat" << "111111";
}

// A private report's rows, its filter values among them, are read by its
// creator and SYSDBA alone, by plain SQL on the server as in the report
// window: the accounts read the reports through the views, and the tables
// themselves not at all. The window's question who made a report of a name
// is answered for every report (and nothing more of it).
void TestUserPrivileges::privateReportIsReadByItsOwnerAlone()
{
    QFETCH(QString, who);
    QFETCH(QString, report);
    QFETCH(QString, seen);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    OwnersReports reports;
    ServerFixture& f = reports.Fixture;
    const ServerUser& owner = reports.Owner;
    const ServerUser& other = reports.Other;

    const auto read = [&](IBTransaction* tr) {
        QString counts;
        for (int t = 1; t <= 6; ++t)
            counts += QString::number(Count(tr, QString("select count(*) from V_RP0000%1").arg(t) + ReportKey,
                                            {{"R", report}}));
        return counts;
    };
    const QString filterValue = "select FILVAL from V_RP00006" + ReportKey;
    const QString creator = "select SYSUSR || PRIVAT from P_RP00001B(1, 'AD_AddressList_Form', :R)";
    if (who == "SYSDBA") {
        QCOMPARE(read(f.Tr()), seen);
        return;
    }
    UserConnection c(f.Server, who == "owner" ? owner : other);
    IBTransaction* tr = c.Transaction.get();
    QCOMPARE(read(tr), seen);
    QCOMPARE(IBSQL::SelectValue(tr, filterValue, {{"R", report}}).toString(),
             seen == "000000" ? QString() : QString("Bremen"));
    QCOMPARE(IBSQL::SelectValue(tr, creator, {{"R", report}}).toString(),
             owner.Name + (report == "Privat" ? "T" : "F"));
    for (int t = 1; t <= 6; ++t) {
        QString message;
        try {
            IBSQL::SelectValue(tr, QString("select count(*) from T_RP0000%1").arg(t));
        } catch (const EIBError& e) {
            message = e.UserMessage();
        }
        QCOMPARE(message, QString("Sie haben keine Berechtigung."));
    }
}

void TestUserPrivileges::reportCreatorIsWhoInsertsIt_data()
{
    QTest::addColumn<QString>("who");    // "owner", "other" or "SYSDBA"
    QTest::addColumn<QString>("report"); // a new one ("Neu"), or one of the owner's (MakeOwnersReports)
    QTest::addColumn<QString>("sql");    // :R the report, :O the owner, :A the other account
    QTest::addColumn<QString>("creator"); // "owner", "other" or "SYSDBA": SYSUSR afterwards
    QTest::addColumn<QString>("privat");
    const QString insert = "insert into %1 (MANDAT, FORNAM, REPORT, SYSUSR, PRIVAT) "
                           "values (1, 'AD_AddressList_Form', :R, %2, '%3')";
    QTest::newRow("other plants a public one on SYSDBA")
        << "other" << "Neu" << insert.arg("V_RP00001", "'SYSDBA'", "F") << "other" << "F";
    QTest::newRow("other plants a private one on the owner")
        << "other" << "Neu" << insert.arg("V_RP00001", ":O", "T") << "other" << "T";
    QTest::newRow("other names no creator") << "other" << "Neu" << insert.arg("V_RP00001", "null", "F") << "other"
                                            << "F";
    QTest::newRow("owner hands his public one over as private")
        << "owner" << "Offen" << "update V_RP00001 set SYSUSR = :A, PRIVAT = 'T'" + ReportKey << "owner" << "T";
    QTest::newRow("owner hands his private one to SYSDBA")
        << "owner" << "Privat" << "update V_RP00001 set SYSUSR = 'SYSDBA'" + ReportKey << "owner" << "T";
    QTest::newRow("owner clears the creator") << "owner" << "Offen" << "update V_RP00001 set SYSUSR = null" + ReportKey
                                              << "owner" << "F";
    QTest::newRow("SYSDBA makes one for the owner")
        << "SYSDBA" << "Neu" << insert.arg("T_RP00001", ":O", "T") << "owner" << "T";
    QTest::newRow("SYSDBA hands the owner's report to the other")
        << "SYSDBA" << "Offen" << "update T_RP00001 set SYSUSR = :A" + ReportKey << "other" << "F";
}

// The creator of a report is the account that inserts it, whatever the
// statement names, and stays so: nobody plants a report on another account
// (which he then could not remove) or hands his own over. SYSDBA sets it as
// he likes. Whoever the database names as creator removes the report.
void TestUserPrivileges::reportCreatorIsWhoInsertsIt()
{
    QFETCH(QString, who);
    QFETCH(QString, report);
    QFETCH(QString, sql);
    QFETCH(QString, creator);
    QFETCH(QString, privat);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    OwnersReports reports;
    ServerFixture& f = reports.Fixture;
    const ServerUser& owner = reports.Owner;
    const ServerUser& other = reports.Other;
    QVariantMap params{{"R", report}};
    if (sql.contains(":O"))
        params.insert("O", owner.Name);
    if (sql.contains(":A"))
        params.insert("A", other.Name);
    QCOMPARE(reports.Run(who, sql, params), QString());
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    const QString expected = creator == "SYSDBA" ? QString("SYSDBA") : reports.Account(creator)->Name;
    QCOMPARE(IBSQL::SelectValue(f.Tr(), "select SYSUSR || '/' || PRIVAT from T_RP00001" + ReportKey, {{"R", report}})
                 .toString(),
             expected + "/" + privat);
    if (creator == "SYSDBA")
        return;
    // The creator removes it, with all its rows.
    const QVariantMap key{{"R", report}};
    for (int t = 1; t <= 6; ++t)
        QCOMPARE(reports.Run(creator, QString("delete from V_RP0000%1").arg(t) + ReportKey, key), QString());
    f.Tr()->Commit();
    f.Tr()->StartTransaction();
    QCOMPARE(Count(f.Tr(), "select count(*) from T_RP00001" + ReportKey, key), 0);
}

void TestUserPrivileges::onlySysdbaChangesOthersPrivileges_data()
{
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<bool>("sysdbaShown"); // the account shown is SYSDBA, else a user
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("SYSDBA changes a user") << "SYSDBA" << false << true << QStringList();
    QTest::newRow("SYSDBA's own privileges stay") << "SYSDBA" << true << false << QStringList();
    QTest::newRow("another user changes nothing")
        << "MEIER" << false << false << QStringList{"Nur der Administrator (SYSDBA) kann Datenbankrechte ändern."};
}

void TestUserPrivileges::onlySysdbaChangesOthersPrivileges()
{
    QFETCH(QString, loggedIn);
    QFETCH(bool, sysdbaShown);
    QFETCH(bool, changes);
    QFETCH(QStringList, messages);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ServerFixture f;
    ServerUser user(f.Server, "O");
    const QString account = sysdbaShown ? QString("SYSDBA") : user.Name;
    const QString count = "select count(*) from RDB$USER_PRIVILEGES where RDB$USER = :U";
    const int before = Count(f.Tr(), count, {{"U", account}});
    MainConnector.User = loggedIn;

    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson(account);
    QCOMPARE(form.GridTABLESView->Options().Editing, changes);
    QCOMPARE(form.GridPROCEDView->Options().Editing, changes);
    {
        BoxAnswerer boxes;
        emit form.AdvFunctionPanel->AnchorClick("Write");
        QCOMPARE(boxes.Texts, messages);
    }
    QCOMPARE(Count(f.Tr(), count, {{"U", account}}) != before, changes);
    if (!changes) {
        // The rows cannot be carried out either.
        QVERIFY(form.dxMemTABLES->Locate("TableName", "T_AD00001"));
        form.dxMemTABLES->Edit();
        form.dxMemTABLES->FieldByName("All")->SetAsString("T");
        form.Privileges()->Item = "All";
        if (sysdbaShown)
            form.dxMemTABLES->Post();
        else
            QVERIFY_THROWS_EXCEPTION(EIBError, form.dxMemTABLES->Post());
        QCOMPARE(Count(f.Tr(), count, {{"U", account}}), before);
    }
}

// Every relation and procedure of the program with its catalogue marks, one
// of another application marked so; never the database's own (RDB$, TMP$,
// the monitoring and security tables).
void TestUserPrivileges::listShowsTheObjectsWithTheCatalogueMarks()
{
    FileFixture f;
    IBTransaction* tr = f.Db.Transaction();
    for (const char* table : {"TMP$KC", "KC_RDB$X", "KC_FREMD"})
        Exec(tr, QString("create table %1 (A integer)").arg(table));
    TUserPrivileges privileges;
    privileges.Transaction = tr;
    privileges.Load("KC_NIEMAND");

    QStringList tables, procedures;
    TMemTable* rows = privileges.dxMemTABLES;
    for (rows->First(); !rows->Eof(); rows->Next())
        tables << rows->FieldByName("TableName")->AsString();
    for (privileges.dxMemPROCED->First(); !privileges.dxMemPROCED->Eof(); privileges.dxMemPROCED->Next())
        procedures << privileges.dxMemPROCED->FieldByName("ProcedureName")->AsString();
    QStringList sorted = tables;
    sorted.sort();
    QCOMPARE(tables, sorted);
    QStringList expected = ProgramTables(tr) << "KC_FREMD";
    expected.sort();
    QCOMPARE(tables, expected);
    for (const QString& t : tables)
        QVERIFY2(!t.contains("RDB$") && !t.contains("TMP$") && !t.startsWith("MON$") && !t.startsWith("SEC$"),
                 qPrintable(t));
    QVERIFY(procedures.contains("P_AD00090C"));

    const auto marks = [rows](const QString& name) {
        rows->Locate("TableName", name);
        QStringList m;
        for (const char* field : {"OtherApp", "Module", "Info", "NeedRead", "NeedWrite", "All", "Select"})
            m << rows->FieldByName(field)->AsString();
        return m;
    };
    QCOMPARE(marks("T_AD00001"), QStringList({"F", "Adressen", "Adressen", "T", "F", "F", "F"}));
    QCOMPARE(marks("T_RP00001"), QStringList({"F", "Berichte", "Info", "F", "F", "F", "F"}));
    QCOMPARE(marks("V_RP00001"), QStringList({"F", "Berichte", "Info", "T", "T", "F", "F"}));
    QCOMPARE(marks("KC_FREMD"), QStringList({"T", "", "", "T", "F", "F", "F"}));
    QVERIFY(privileges.dxMemPROCED->Locate("ProcedureName", "P_AD00090C"));
    QCOMPARE(privileges.dxMemPROCED->FieldByName("NeedExecute")->AsString(), QString("F"));
    QCOMPARE(privileges.dxMemPROCED->FieldByName("Execute")->AsString(), QString("F"));
}

// A procedure that none of the database's own triggers, procedures and
// functions may call is one the program calls itself: the catalogue lists
// it, so that the presets give it to the users who need it.
void TestUserPrivileges::proceduresTheProgramCallsAreCatalogued()
{
    FileFixture f;
    const QStringList called =
        Names(f.Db.Transaction(), "select P.RDB$PROCEDURE_NAME from RDB$PROCEDURES P "
                                  "where coalesce(P.RDB$SYSTEM_FLAG, 0) = 0 and P.RDB$PACKAGE_NAME is null "
                                  "and not exists (select 1 from RDB$USER_PRIVILEGES G "
                                  "where G.RDB$RELATION_NAME = P.RDB$PROCEDURE_NAME and G.RDB$PRIVILEGE = 'X' "
                                  "and G.RDB$USER_TYPE in (2, 5, 15)) order by 1");
    QVERIFY(called.contains("P_EX00001A"));
    for (const QString& procedure : called)
        QVERIFY2(kc::data::CatalogueMarks(procedure).OtherApp == "F", qPrintable(procedure));
}

void TestUserPrivileges::sideLinksAndKeys_data()
{
    QTest::addColumn<QString>("action"); // an anchor, or a key "F5" .. "F10"
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("call"); // %1: the account
    QTest::newRow("print") << "Print" << 0 << "Print GridTABLES %1";
    QTest::newRow("export") << "Export" << 1 << "Export GridPROCED Datenbankrechte %1";
    QTest::newRow("columns") << "EditFields" << 0 << "EditFields GridTABLESView";
    QTest::newRow("record viewer F9") << "F9" << 1 << "ShowRecord GridPROCEDView";
    QTest::newRow("find F10") << "F10" << 0 << "Find dxMemTABLES TableName TableName";
    QTest::newRow("find procedures") << "Find" << 1 << "Find dxMemPROCED ProcedureName ProcedureName";
    QTest::newRow("new F5 is not this window's") << "F5" << 0 << "";
}

void TestUserPrivileges::sideLinksAndKeys()
{
    QFETCH(QString, action);
    QFETCH(int, page);
    QFETCH(QString, call);
    FileFixture f;
    auto& tools = KcTest::InstallService<RecordingViewTools>();
    TGlobal_UserDatabase_Form form;
    form.LoadUserPermisson("KC_NIEMAND");
    QCOMPARE(form.PageControl->currentWidget(), form.TabSheetTABLES);
    form.PageControl->setCurrentIndex(page);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TGridTableView* view = page == 0 ? form.GridTABLESView : form.GridPROCEDView;
    view->setFocus();
    if (action.startsWith('F') && action.size() <= 3)
        QTest::keyClick(view, Qt::Key(Qt::Key_F1 + action.mid(1).toInt() - 1));
    else
        emit form.AdvFunctionPanel->AnchorClick(action);
    QCOMPARE(tools.Calls, call.isEmpty() ? QStringList() : QStringList{QString(call).replace("%1", "KC_NIEMAND")});
    QVERIFY(form.isVisible());
    QTest::keyClick(view, Qt::Key_F8);
    QVERIFY(!form.isVisible());
}

// The triggers and procedures of the delivered database hold the
// privileges on the tables, generators and procedures they use, so that an
// account needs only those the presets give.
void TestUserPrivileges::databaseModulesHoldWhatTheyUse()
{
    KcTest::TestDatabase db;
    IBSQL q(db.Transaction());
    q.SetSQL("select distinct D.RDB$DEPENDENT_NAME, D.RDB$DEPENDED_ON_NAME from RDB$DEPENDENCIES D "
             "where D.RDB$DEPENDENT_TYPE in (2, 5) and D.RDB$DEPENDED_ON_TYPE in (0, 5, 14) "
             "and D.RDB$DEPENDED_ON_NAME not starting 'RDB$' and D.RDB$DEPENDED_ON_NAME not starting 'MON$' "
             "and D.RDB$DEPENDED_ON_NAME not starting 'SEC$' "
             "and not exists (select 1 from RDB$TRIGGERS T where T.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME "
             "and T.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME) "
             "and not exists (select 1 from RDB$USER_PRIVILEGES P where P.RDB$USER = D.RDB$DEPENDENT_NAME "
             "and P.RDB$USER_TYPE = D.RDB$DEPENDENT_TYPE and P.RDB$RELATION_NAME = D.RDB$DEPENDED_ON_NAME)");
    QStringList missing;
    for (q.ExecQuery(); q.Next();)
        missing << q.Value(0).toString().trimmed() + " -> " + q.Value(1).toString().trimmed();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    // The one generator is drawn from by the numbering procedure, which holds it.
    QCOMPARE(Count(db.Transaction(), "select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'P_AD00001N' "
                                     "and RDB$RELATION_NAME = 'G_AD00001' and RDB$PRIVILEGE = 'G'"),
             1);
}

KC_TEST_MAIN(TestUserPrivileges)
#include "tst_userprivileges.moc"
