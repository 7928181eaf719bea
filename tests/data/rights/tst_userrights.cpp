// The logged-in user's rights and the visibility conditions: the flags for
// a user with and without a row and for SYSDBA, the exact texts of the
// conditions, what a list query with them returns for another user of the
// server, the write right on another user's data, and the access of the code
// tables by the insert privilege.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "data/tenant/DB_MANDAT.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBQuery.h"

#include <map>

using namespace KcData;

namespace {

// Ties each column of the user's row to the global flag loaded from it. The map is ordered by key,
// so every walk over it is alphabetical, and the expected lists rely on that.
const std::map<QString, bool*>& Flags()
{
    // Built once and kept. It holds addresses, not values, so each look at it finds the flags as
    // they are now.
    static const std::map<QString, bool*> flags = {
        {"INFSEN", &UserINFSEN}, {"ACCEPT", &UserACCEPT}, {"RIGEXP", &UserRIGEXP}, {"RIGVER", &UserRIGVER},
        {"RIGEMA", &UserRIGEMA}, {"MODTIM", &UserMODTIM}, {"MODATR", &UserMODATR}, {"MODKAM", &UserMODKAM},
        {"MODINT", &UserMODINT}, {"MODPRJ", &UserMODPRJ}, {"MODART", &UserMODART}, {"MODFIN", &UserMODFIN},
        {"MODFAK", &UserMODFAK}, {"MODARC", &UserMODARC}, {"MODANA", &UserMODANA}, {"MODUSR", &UserMODUSR},
        {"MODSTS", &UserMODSTS}};
    return flags;
}

// Turns the flags that are on into a list of column names in alphabetical order, so that one
// comparison checks the set and the unset flags together.
QStringList FlagsOn()
{
    QStringList on;
    for (const auto& [column, flag] : Flags())
        if (*flag)
            on << column;
    return on;
}

// Lets a data row name the condition it means. The addresses lead to the current texts, so a
// lookup after SetVisibilityFilters finds the new ones.
const std::map<QString, QString*>& Conditions()
{
    static const std::map<QString, QString*> conditions = {
        {"PrivateFilter", &PrivateFilter},
        {"PrivateFilterA", &PrivateFilterA},
        {"ReadableUsersFilter", &ReadableUsersFilter},
        {"ReadableUsersFilterA", &ReadableUsersFilterA},
        {"ReadableParticipantsFilter", &ReadableParticipantsFilter},
        {"ParticipantPrivateFilter", &ParticipantPrivateFilter},
        {"ParticipantPrivateFilterA", &ParticipantPrivateFilterA},
        {"ParticipantPrivateFilterB", &ParticipantPrivateFilterB}};
    return conditions;
}

// The numbers of the rows a select returns, in its order.
QList<int> Numbers(IBTransaction* tr, const QString& sql)
{
    IBSQL q(tr);
    q.SetSQL(sql);
    q.ExecQuery();
    QList<int> out;
    while (q.Next())
        out << q.Value(0).toInt();
    return out;
}

// The flag columns set to 'T' in a user's row; every other flag is 'F'.
void InsertUserRow(IBTransaction* tr, const QString& user, const QStringList& on)
{
    // The two lists grow in step, one value for each column. Only the user name is passed as a
    // parameter; the flags are written into the statement as 'T' or 'F'.
    QStringList columns{"SYSUSR"}, values{":U"};
    for (const auto& [column, flag] : Flags()) {
        columns << column;
        values << (on.contains(column) ? "'T'" : "'F'");
    }
    Exec(tr, "insert into T_UR00001 (" + columns.join(", ") + ") values (" + values.join(", ") + ")", {{"U", user}});
}

} // namespace

// The tests with only a local database cover the texts, SYSDBA and the picker. Those about another
// user need a server with a real login, because the conditions compare with the SQL value user.
// They are skipped where no server is available.
class TestUserRights : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void conditionTexts_data();
    void conditionTexts();
    void sysdbaRights_data();
    void sysdbaRights();
    void sysdbaRowIsCommittedAtOnce();
    void userRights_data();
    void userRights();
    void listQueriesShowOnlyWhatTheUserMaySee();
    void writeRightOnAnotherUser_data();
    void writeRightOnAnotherUser();
    void codeTablesFollowTheInsertPrivilege();
    void userPicker_data();
    void userPicker();
};

void TestUserRights::conditionTexts_data()
{
    QTest::addColumn<QStringList>("rights"); // "user:right" rows of the rights list
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("text");
    // Four cases in one list: a right to read and write, none, read only with a quote in the name,
    // and an empty right. Only ANNA and O'NEIL count as readable.
    const QStringList rights{"ANNA:ReadWrite", "BERT:None", "O'NEIL:Read", "SYSDBA:"};
    // The texts are compared to the letter. The two spaces before a column stand where the other
    // variants have the alias and its dot.
    QTest::newRow("private") << rights << "PrivateFilter"
                             << " and  (('SYSDBA' = user) or (  SYSUSR = user) or  (  PRIVAT = 'F')) ";
    QTest::newRow("private A") << rights << "PrivateFilterA"
                               << " and  (('SYSDBA' = user) or (A.SYSUSR = user) or  (A.PRIVAT = 'F')) ";
    // Another user's row needs both: it is not private, and its owner is in the list. One's own
    // rows pass without being in it. The quote in O'NEIL is doubled to keep the SQL literal whole.
    QTest::newRow("readable users")
        << rights << "ReadableUsersFilter"
        << " and  (('SYSDBA' = user) or (  SYSUSR = user) or ((  PRIVAT = 'F') and (  SYSUSR in ('ANNA','O''NEIL')))) ";
    QTest::newRow("readable users A")
        << rights << "ReadableUsersFilterA"
        << " and  (('SYSDBA' = user) or (A.SYSUSR = user) or ((A.PRIVAT = 'F') and (A.SYSUSR in ('ANNA','O''NEIL')))) ";
    // SYSUSR can hold several names here, each in angle brackets. The brackets keep a short name
    // from matching inside a longer one: '<ANNA>' is not found in '<JOHANNA>'.
    QTest::newRow("readable participants")
        << rights << "ReadableParticipantsFilter"
        << " and  (('SYSDBA' = user) or (SYSUSR containing '<ANNA>') or (SYSUSR containing '<O''NEIL>'))";
    // Two parts joined by "and": the row is not private or the user takes part in it, and at least
    // one participant is readable.
    QTest::newRow("participant private")
        << rights << "ParticipantPrivateFilter"
        << " and ((('SYSDBA' = user) or (  SYSUSR containing '<' || user || '>') or (  PRIVAT = 'F')) and "
           "((SYSUSR containing '<ANNA>') or (SYSUSR containing '<O''NEIL>')))";
    QTest::newRow("participant private A")
        << rights << "ParticipantPrivateFilterA"
        << " and ((('SYSDBA' = user) or (A.SYSUSR containing '<' || user || '>') or (A.PRIVAT = 'F')) and "
           "((A.SYSUSR containing '<ANNA>') or (A.SYSUSR containing '<O''NEIL>')))";
    QTest::newRow("participant private B")
        << rights << "ParticipantPrivateFilterB"
        << " and ((('SYSDBA' = user) or (B.SYSUSR containing '<' || user || '>') or (B.PRIVAT = 'F')) and "
           "((B.SYSUSR containing '<ANNA>') or (B.SYSUSR containing '<O''NEIL>')))";
    // Nobody readable: the lists match nobody, and the texts stay valid SQL.
    const QStringList none{"BERT:None"};
    // A comparison with NULL is never true, so this branch matches nobody, while an empty pair of
    // brackets would be a syntax error. The user's own rows still pass.
    QTest::newRow("no readable user: users")
        << none << "ReadableUsersFilter"
        << " and  (('SYSDBA' = user) or (  SYSUSR = user) or ((  PRIVAT = 'F') and (  SYSUSR in (NULL)))) ";
    // With no names, no participant alternatives are added, and only the branch for SYSDBA is
    // left.
    QTest::newRow("no readable user: participants") << none << "ReadableParticipantsFilter"
                                                    << " and  (('SYSDBA' = user))";
    // The second part becomes a condition that is always false. As it is joined by "and", the
    // whole text then lets no row through, not even for SYSDBA.
    QTest::newRow("no readable user: participant private")
        << none << "ParticipantPrivateFilterB"
        << " and ((('SYSDBA' = user) or (B.SYSUSR containing '<' || user || '>') or (B.PRIVAT = 'F')) and (1 = 0))";
}

void TestUserRights::conditionTexts()
{
    QFETCH(QStringList, rights);
    QFETCH(QString, condition);
    QFETCH(QString, text);
    QList<TUserRight> rows;
    // The name is the text before the first colon and the right is the rest, so "SYSDBA:" gives an
    // empty right.
    for (const QString& r : rights)
        rows << TUserRight{r.section(':', 0, 0), r.section(':', 1)};
    // Writes the global conditions anew from the list, so each data row starts from its own rights
    // and not from those of the row before.
    SetVisibilityFilters(rows);
    QCOMPARE(*Conditions().at(condition), text);

    // Every text is accepted by the database behind a condition.
    KcTest::TestDatabase db;
    // The table has just the columns that the conditions and the tenant check name. It can stay
    // empty, since only the acceptance of the SQL matters.
    Exec(db.Transaction(), "create table T_TEST (MANDAT integer, SYSUSR varchar(400), PRIVAT char(1))");
    // The last letter of the condition's name tells which alias its columns carry. Without one,
    // the table is used without an alias.
    const QString alias = condition.endsWith("FilterA") ? "A" : condition.endsWith("FilterB") ? "B" : "";
    // Each text begins with "and", so it can only follow another condition. The count itself is
    // not looked at.
    IBSQL::SelectValue(db.Transaction(), "select count(*) from T_TEST " + alias + " where MANDAT = 1" + text);
}

void TestUserRights::sysdbaRights_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QStringList>("rowFlags");
    QTest::addColumn<QStringList>("expected");
    // With no row to read, the three general rights are still on and all other flags are off.
    QTest::newRow("no row") << false << QStringList() << QStringList{"RIGEMA", "RIGEXP", "RIGVER"};
    // The three general rights are 'F' in this row and are expected all the same, next to the two
    // flags that the row does set.
    QTest::newRow("row without export")
        << true << QStringList{"MODPRJ", "INFSEN"} << QStringList{"INFSEN", "MODPRJ", "RIGEMA", "RIGEXP", "RIGVER"};
}

// SYSDBA always holds the general rights; his row exists once a tenant is
// opened, and the module flags come from it.
void TestUserRights::sysdbaRights()
{
    QFETCH(bool, withRow);
    QFETCH(QStringList, rowFlags);
    QFETCH(QStringList, expected);
    KcTest::TestDatabase db;
    if (withRow)
        InsertUserRow(db.Transaction(), "SYSDBA", rowFlags);
    DataModules modules(db.Database(), db.Transaction());
    // The tenant has to be set before the OK click that opens it.
    CurrentMANDAT = 1;
    TDB_MANDAT_Form form;
    form.BitBtnOKClick();
    // The count is 1 in both cases: a missing row is made, and an existing one is not doubled.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select count(*) from T_UR00001 where SYSUSR = 'SYSDBA'").toInt(), 1);
    // Must come after the tenant is opened, so that the row is there to be read.
    LoadUserRights();
    QCOMPARE(FlagsOn(), expected);
    // An empty condition restricts nothing, which fits the right RIGVER that SYSDBA holds.
    QVERIFY(ConfidentialFilter.isEmpty());
    QVERIFY(ConfidentialFilterA.isEmpty());
    // The visibility conditions were built when the tenant opened.
    QVERIFY(!ReadableUsersFilter.isEmpty());
}

// A second SYSDBA workplace opens a tenant while the first one, which made
// SYSDBA's row, has not committed anything else.
void TestUserRights::sysdbaRowIsCommittedAtOnce()
{
    KcTest::TestDatabase db;
    const QString count = "select count(*) from T_UR00001 where SYSUSR = 'SYSDBA'";
    // The row must be missing at the start, or the test would prove nothing about who made it.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), count).toInt(), 0);
    {
        // The inner block ends the first set of modules before the second is made, while the first
        // connection and its transaction stay open.
        DataModules first(db.Database(), db.Transaction());
        EnsureSysdbaRow();
    }
    // A second connection sees only what others have committed. The test commits nothing itself up
    // to here, so a row seen there was committed by EnsureSysdbaRow.
    auto other = db.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    {
        DataModules second(other.get(), &otherTr);
        EnsureSysdbaRow();
    }
    // Exactly one: the second call found the row of the first and did not add another.
    QCOMPARE(IBSQL::SelectValue(&otherTr, count).toInt(), 1);
    otherTr.Commit();
}

void TestUserRights::userRights_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QStringList>("rowFlags");
    QTest::addColumn<bool>("confidential"); // the confidentiality conditions restrict
    // A user without a row has no flag at all, and so falls under the confidentiality conditions.
    QTest::newRow("no row") << false << QStringList() << true;
    QTest::newRow("row with modules") << true << QStringList{"ACCEPT", "MODARC", "MODKAM", "RIGEXP"} << true;
    // RIGVER alone lifts the confidentiality conditions, whatever the other flags say.
    QTest::newRow("row with confidential right") << true << QStringList{"RIGVER"} << false;
    QStringList all;
    for (const auto& [column, flag] : Flags())
        all << column;
    QTest::newRow("row with everything") << true << all << false;
}

void TestUserRights::userRights()
{
    QFETCH(bool, withRow);
    QFETCH(QStringList, rowFlags);
    QFETCH(bool, confidential);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser user(server, "R");
    // The user reads his rights through his own login, so he needs the select right on this table.
    user.Grant("select", {"T_UR00001"});
    if (withRow) {
        // The rows are written and committed over a separate connection before the user connects,
        // so they are there when his rights are loaded.
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        InsertUserRow(&tr, user.Name, rowFlags);
        // Another user's row is not read.
        InsertUserRow(&tr, "OTHER", {"RIGVER", "MODTIM"});
        tr.Commit();
    }
    UserConnection connection(server, user);
    DataModules modules(connection.Database.get(), connection.Transaction.get(), user.Name);
    LoadUserRights();
    // FlagsOn gives alphabetical order, so the expected names are sorted to match, in whatever
    // order a data row lists them.
    QStringList expected = rowFlags;
    expected.sort();
    QCOMPARE(FlagsOn(), expected);
    // With the restriction, a row passes if it is not confidential or if the user created it. With
    // the right, the text is empty and not a condition that is always true.
    QCOMPARE(ConfidentialFilter, confidential ? QString("and ((VERTRA = 'F') or (CREUSR = user))") : QString());
    QCOMPARE(ConfidentialFilterA, confidential ? QString("and ((A.VERTRA = 'F') or (A.CREUSR = user))") : QString());
}

// User A reads B's calendar, not C's; D let him change what D put in, but he
// may not read D's calendar.
void TestUserRights::listQueriesShowOnlyWhatTheUserMaySee()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser a(server, "A");
    // Only A is a login on the server. The other three are just names in rows, as nobody connects
    // as them.
    const QString A = a.Name, B = "KCB", C = "KCC", D = "KCD";
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        // CREUSR and SYSUSR both take the parameter :U below, so in this table the creator and the
        // owner are always the same user.
        Exec(&tr, "create table T_TESTLIST (MANDAT integer, NUMMER integer, CREUSR varchar(31), VERTRA char(1), "
                  "SYSUSR varchar(31), PRIVAT char(1))");
        // SYSUSR is wider here because it holds a list of participants in angle brackets instead
        // of a single name.
        Exec(&tr, "create table T_TESTDATES (MANDAT integer, NUMMER integer, SYSUSR varchar(400), PRIVAT char(1))");
        const QString list = "insert into T_TESTLIST values (:M, :N, :U, :V, :U, :P)";
        Exec(&tr, list, {{"M", 1}, {"N", 1}, {"U", A}, {"V", "T"}, {"P", "F"}}); // own confidential
        Exec(&tr, list, {{"M", 1}, {"N", 2}, {"U", B}, {"V", "T"}, {"P", "F"}}); // B's confidential
        Exec(&tr, list, {{"M", 1}, {"N", 3}, {"U", B}, {"V", "F"}, {"P", "T"}}); // B's private
        Exec(&tr, list, {{"M", 1}, {"N", 4}, {"U", B}, {"V", "F"}, {"P", "F"}});
        Exec(&tr, list, {{"M", 2}, {"N", 5}, {"U", B}, {"V", "F"}, {"P", "F"}}); // other tenant
        Exec(&tr, list, {{"M", 1}, {"N", 6}, {"U", C}, {"V", "F"}, {"P", "F"}}); // C's
        const QString dates = "insert into T_TESTDATES values (1, :N, :U, :P)";
        Exec(&tr, dates, {{"N", 1}, {"U", "<" + A + ">"}, {"P", "F"}});
        Exec(&tr, dates, {{"N", 2}, {"U", "<" + B + ">"}, {"P", "F"}});
        Exec(&tr, dates, {{"N", 3}, {"U", "<" + B + ">"}, {"P", "T"}});
        Exec(&tr, dates, {{"N", 4}, {"U", "<" + C + ">"}, {"P", "F"}});
        // Private, but with A among the participants, so A must still see it.
        Exec(&tr, dates, {{"N", 5}, {"U", "<" + B + "><" + A + ">"}, {"P", "T"}});
        for (const QString& u : {A, B, C, D})
            InsertUserRow(&tr, u, {});
        // All three have 'ReadWrite' here, but C gets no row in T_UR00002 below and appears in
        // neither list of A.
        for (const QString& u : {B, C, D})
            Exec(&tr, "insert into T_UR00005 values (1, :U, 'ReadWrite')", {{"U", u}});
        Exec(&tr, "insert into T_UR00002 values (1, :A, :B, 'Read', 'Read')", {{"A", A}, {"B", B}});
        // The fourth value decides whether A may read: 'Read' for B, 'None' for D. The 'ReadWrite'
        // in D's last column gets him into the rights list only.
        Exec(&tr, "insert into T_UR00002 values (1, :A, :D, 'None', 'ReadWrite')", {{"A", A}, {"D", D}});
        tr.Commit();
    }
    // No rights are given on T_UR00002 or T_UR00005, so A reaches them only through the procedure
    // granted next.
    a.Grant("select", {"T_UR00001", "T_TESTLIST", "T_TESTDATES"});
    a.GrantExecute({"P_UR00002A"});
    UserConnection connection(server, a);
    IBTransaction* tr = connection.Transaction.get();
    DataModules modules(connection.Database.get(), tr, A);
    SetCurrentTenant(1, "Mandant 1");
    LoadUserRights();
    // Both queries take the tenant as a parameter, and it must be set before they are opened.
    for (IBQuery* q : {DB_Interbase_Form->P_UR00002A, DB_Interbase_Form->P_UR00002Ar}) {
        q->ParamByName("MANDAT")->SetAsInteger(CurrentMANDAT);
        q->Open();
    }
    // D is in the rights list for his "ReadWrite", but readable only are A and B.
    QStringList listed, readable;
    // Pairs each query with the list it fills and walks it from the first record, so the order of
    // the query is kept for the comparison.
    for (auto [q, names] : {std::pair{DB_Interbase_Form->P_UR00002A, &listed},
                            std::pair{DB_Interbase_Form->P_UR00002Ar, &readable}})
        for (q->First(); !q->Eof(); q->Next())
            *names << q->FieldByName("DESUSR")->AsString();
    QCOMPARE(listed, QStringList({A, B, D}));
    QCOMPARE(readable, QStringList({A, B}));
    QVERIFY(ReadableUsersFilter.contains("'" + A + "','" + B + "'"));

    const QString select = "select NUMMER from T_TESTLIST where " + MANDATFilter + " ";
    // Row 1 is confidential but A's own, so it stays. Row 2 is confidential and row 3 private,
    // both B's, so they drop out. Row 6 stays, since neither condition asks whether C is readable.
    // Row 5 belongs to the other tenant.
    QCOMPARE(Numbers(tr, select + ConfidentialFilter + PrivateFilter + " order by NUMMER"), QList<int>({1, 4, 6}));
    // Without the confidentiality condition row 2 comes back, as B is readable and the row is not
    // private. Row 6 goes, because C is not readable.
    QCOMPARE(Numbers(tr, select + ReadableUsersFilter + " order by NUMMER"), QList<int>({1, 2, 4}));
    // Both restrictions together leave A's own row 1 and B's open row 4. The tenant is written out
    // here because the columns carry the alias.
    QCOMPARE(Numbers(tr, "select A.NUMMER from T_TESTLIST A where A.MANDAT = 1 " + ConfidentialFilterA
                             + ReadableUsersFilterA + " order by 1"),
             QList<int>({1, 4}));
    const QString dates = "select NUMMER from T_TESTDATES where " + MANDATFilter;
    // This condition does not look at PRIVAT, so B's private row 3 is listed too. Only row 4 is
    // missing, with C as its sole participant.
    QCOMPARE(Numbers(tr, dates + ReadableParticipantsFilter + " order by NUMMER"), QList<int>({1, 2, 3, 5}));
    // Now row 3 drops out, being private and without A. Row 5 is private as well, but A takes part
    // in it.
    QCOMPARE(Numbers(tr, dates + ParticipantPrivateFilter + " order by NUMMER"), QList<int>({1, 2, 5}));
    QCOMPARE(Numbers(tr, "select B.NUMMER from T_TESTDATES B where B.MANDAT = 1" + ParticipantPrivateFilterB
                             + " order by 1"),
             QList<int>({1, 2, 5}));
}

void TestUserRights::writeRightOnAnotherUser_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("read and write") << "KCB" << true;
    QTest::newRow("read only") << "KCC" << false;
    QTest::newRow("no row") << "KCX" << false;
    // The right for KCD is stored under tenant 2, while the test works in tenant 1, so it must not
    // count.
    QTest::newRow("other tenant's right") << "KCD" << false;
    // The login's name is known only at run time, so an empty text stands for it and is replaced
    // in the test. He may write his own data without any row.
    QTest::newRow("himself") << "" << true;
}

void TestUserRights::writeRightOnAnotherUser()
{
    QFETCH(QString, other);
    QFETCH(bool, allowed);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser a(server, "W");
    if (other.isEmpty())
        other = a.Name;
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        // Only the fourth value varies, and it alone decides the right to write. The last one is
        // 'Read' in all three rows.
        const QString right = "insert into T_UR00002 values (:M, :A, :O, :R, 'Read')";
        Exec(&tr, right, {{"M", 1}, {"A", a.Name}, {"O", "KCB"}, {"R", "ReadWrite"}});
        Exec(&tr, right, {{"M", 1}, {"A", a.Name}, {"O", "KCC"}, {"R", "Read"}});
        Exec(&tr, right, {{"M", 2}, {"A", a.Name}, {"O", "KCD"}, {"R", "ReadWrite"}});
        tr.Commit();
    }
    // The check needs only this procedure: the user gets no select right on T_UR00002 itself.
    a.GrantExecute({"P_UR00002B"});
    UserConnection connection(server, a);
    DataModules modules(connection.Database.get(), connection.Transaction.get(), a.Name);
    SetCurrentTenant(1, "Mandant 1");
    BoxAnswerer box;
    QCOMPARE(HasUserWriteRight(other, false), allowed);
    // Gives a message that was put off to the event loop the chance to appear, so that the empty
    // list below means something.
    QCoreApplication::processEvents();
    QVERIFY(box.Texts.isEmpty()); // never a message without the flag
    // The same answer as before, but this call also tells the user when it refuses.
    QCOMPARE(CheckUserWriteRight(other), allowed);
    QCOMPARE(box.Texts,
             allowed ? QStringList() : QStringList{"Sie haben keine Schreibrechte für diesen Benutzer."});
}

// A code table opens read-only unless the user may insert into it.
void TestUserRights::codeTablesFollowTheInsertPrivilege()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser a(server, "P");
    // He may read every code table, so a table that opens read-only does so for want of the insert
    // right and not of access.
    a.Grant("select", TDB_Interbase_Form::CodeTableNames() + QStringList{"T_UR00001"});
    a.Grant("insert, update, delete", {"T_ST00105"});
    a.GrantExecute({"P_UR00002A"});
    UserConnection connection(server, a);
    DataModules modules(connection.Database.get(), connection.Transaction.get(), a.Name);
    SetCurrentTenant(1, "Mandant 1");
    DB_Interbase_Form->OpenTables();
    // Exactly one table may be writable. Walking the full list of names also covers tables that
    // are added to it later.
    for (const QString& name : TDB_Interbase_Form::CodeTableNames())
        QCOMPARE(DB_Interbase_Form->CodeTable(name)->ReadOnly, name != "T_ST00105");
    {
        BoxAnswerer box;
        // The flag true asks for the message, which must be the only box. T_ST00104 is one of the
        // tables without the insert right.
        QVERIFY(!Global_DBFunctions_Form->IBCheckWrite(DB_Interbase_Form->T_ST00104, true));
        QCOMPARE(box.Texts, QStringList{"Sie haben keine Berechtigung."});
    }
    // The writable one takes a row through the module.
    IBTable* status = DB_Interbase_Form->T_ST00105;
    status->Append();
    status->FieldByName("MANDAT")->SetValue(1);
    status->FieldByName("STATUS")->SetValue(1);
    status->FieldByName("STATXT")->SetValue("Neu");
    status->Post();
    // The retaining commit keeps the transaction active, so the table can still be used for the
    // count that follows.
    connection.Transaction->CommitRetaining();
    QCOMPARE(status->RecordCount(), 1);
}

void TestUserRights::userPicker_data()
{
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("ok") << int(DialogResult::OK) << true;
    // Choosing "no selection" counts as a choice, since the user confirmed it. Only cancelling
    // gives false.
    QTest::newRow("no selection") << int(DialogResult::NoSelection) << true;
    QTest::newRow("cancelled") << int(DialogResult::Cancelled) << false;
}

// The picker lists every user, whatever the table showed before, and leaves
// the table read-only.
void TestUserRights::userPicker()
{
    QFETCH(int, dialogResult);
    QFETCH(bool, chosen);
    KcTest::TestDatabase db;
    InsertUserRow(db.Transaction(), "ANNA", {});
    InsertUserRow(db.Transaction(), "BERT", {});
    DataModules modules(db.Database(), db.Transaction());
    IBTable* users = DB_Interbase_Form->T_UR00001;
    // Leaves the table open and filtered to ANNA, as an earlier use might. If the picker kept this
    // filter, BERT would be missing from its list.
    users->Filter = "SYSUSR = 'ANNA'";
    users->Filtered = true;
    users->Open();
    QStringList shown;
    const TSelectDialog kept = ShowSelectDialog;
    ShowSelectDialog = [&](TDataSource* source, const QString& number, const QString& extra, const QString& preselected,
                           bool noSelection, bool multiSelect) {
        TDataSet* ds = source->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            shown << ds->FieldByName(number)->AsString() + "/" + ds->FieldByName(extra)->AsString();
        // Also records the arguments passed on to the dialog. The two switches become "1" for true
        // and "0" for false.
        shown << preselected << QString::number(noSelection) << QString::number(multiSelect);
        // The dialog returns nothing itself. The picker learns the outcome from this global.
        LastDialogResult = dialogResult;
    };
    const bool result = SelectUser("BERT", true, false);
    // Restored before the first check, because a failing QCOMPARE leaves the function at once.
    ShowSelectDialog = kept;
    QCOMPARE(result, chosen);
    // Both users are listed in spite of the filter, each with the same name in the number and the
    // extra column. The preselected name and the two switches follow unchanged.
    QCOMPARE(shown, QStringList({"ANNA/ANNA", "BERT/BERT", "BERT", "1", "0"}));
    QVERIFY(users->ReadOnly);
    // The old filter is not brought back after the dialog: the table is left unfiltered.
    QVERIFY(!users->Filtered);
    QVERIFY(!users->CanModify());
}

KC_TEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
