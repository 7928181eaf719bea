// The project tables of the delivered database: the item lookup, the
// numbering, making and moving items, and what the database keeps by itself
// (creator, texts beside codes, addresses and projects, sums, done state,
// start date and periods, the rows that go with a deleted project or
// operation, the bookings of a deleted item), the bounds of bookings and
// plans, and two users booking at once.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QtTest>
#include <chrono>
#include <thread>

class TestProjects : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void itemLookup_data();
    void itemLookup();
    void numbering_data();
    void numbering();
    void makeItemsFromStandards();
    void moveItems_data();
    void moveItems();
    void sumsAndDoneState();
    void mayBeSetDone_data();
    void mayBeSetDone();
    void startDateAndPeriods_data();
    void startDateAndPeriods();
    void keptTexts();
    void projectTextReachesContactsItemsAndInvoices();
    void deletingCascades();
    void deletingItemsTakesTheirBookings();
    void bookingBounds_data();
    void bookingBounds();
    void appointmentCounts_data();
    void appointmentCounts();
    void twoUsersBookAtOnce_data();
    void twoUsersBookAtOnce();
    void twoWorkplacesBookOneUsersDay_data();
    void twoWorkplacesBookOneUsersDay();
    void dayHeldElsewhereOnTheServer_data();
    void dayHeldElsewhereOnTheServer();
    void membersReachTheProject();
    void shiftOperation_data();
    void shiftOperation();
    void duration_data();
    void duration();
    void setDoneAndSuccessProbability();
};

namespace {

void Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    IBSQL::Exec(tr, sql, params);
}

QVariant Value(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    return IBSQL::SelectValue(tr, sql, params);
}

// Project 1 "Umbau" of tenant 1 with the operations 1 "Planung" (due
// 18.12.2026) and 2 "Bau", the activities 3 "Konzept" and 4 "Review" under
// operation 1 and 5 "Abnahme" under operation 2; project 2 "Andere" of
// tenant 2 with the operation 6.
void AddProject(IBTransaction* tr)
{
    for (const char* sql : {
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 1, 'Umbau', 'T')",
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (2, 2, 'Andere', 'T')",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
             "values (1, 1, 1, 10, 'Planung', -1, 1, date '2026-12-18')",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
             "values (1, 2, 1, 11, 'Bau', -1, 2)",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, ERLDAT) "
             "values (1, 3, 1, 20, 'Konzept', 1, 3, date '2026-12-01')",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
             "values (1, 4, 1, 21, 'Review', 1, 4)",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
             "values (1, 5, 1, 22, 'Abnahme', 2, 5)",
             "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
             "values (2, 6, 2, 10, 'Fremd', -1, 1)",
         })
        Exec(tr, sql);
}

// Every roll-up against the rows it is made of: the rows that differ, by
// rule ("activity 3"); empty when all agree. Bookings belong to activities;
// an activity's actual values are its bookings', an operation's its
// activities', a project's its operations'; a member's actual hours are his
// bookings' on the project and their values his rates'; the project's values
// at the rates are its members', effort and revenue the sums of their parts.
QStringList RollupsOffTheirRows(IBTransaction* tr)
{
    const QList<std::pair<QString, QString>> rules = {
        {"booking without an activity of its project",
         "select B.PITNUM from T_PJ00030 B where not exists (select 1 from T_PJ00003 I where I.MANDAT = B.MANDAT "
         "and I.PITNUM = B.PITNUM and I.REFPAR <> -1 and I.PRJNUM = B.PRJNUM)"},
        {"activity",
         "select I.PITNUM from T_PJ00003 I where I.REFPAR <> -1 and ("
         "I.IST_ZEISTD <> (select coalesce(sum(B.ZEISTD), 0) from T_PJ00030 B where B.MANDAT = I.MANDAT "
         "and B.PITNUM = I.PITNUM) or "
         "I.IST_LFDKOS <> (select coalesce(sum(B.LFDKOS), 0) from T_PJ00030 B where B.MANDAT = I.MANDAT "
         "and B.PITNUM = I.PITNUM))"},
        {"operation",
         "select O.PITNUM from T_PJ00003 O where O.REFPAR = -1 and ("
         "O.IST_ZEISTD <> (select coalesce(sum(A.IST_ZEISTD), 0) from T_PJ00003 A where A.MANDAT = O.MANDAT "
         "and A.REFPAR = O.PITNUM) or "
         "O.IST_LFDKOS <> (select coalesce(sum(A.IST_LFDKOS), 0) from T_PJ00003 A where A.MANDAT = O.MANDAT "
         "and A.REFPAR = O.PITNUM))"},
        {"project",
         "select P.PRJNUM from T_PJ00001 P where "
         "P.IST_ZEISTD <> (select coalesce(sum(O.IST_ZEISTD), 0) from T_PJ00003 O where O.MANDAT = P.MANDAT "
         "and O.PRJNUM = P.PRJNUM and O.REFPAR = -1) or "
         "P.IST_LFDKOS <> (select coalesce(sum(O.IST_LFDKOS), 0) from T_PJ00003 O where O.MANDAT = P.MANDAT "
         "and O.PRJNUM = P.PRJNUM and O.REFPAR = -1)"},
        {"member",
         "select M.SYSUSR from T_PJ00020 M where M.IST_ZEISTD <> (select coalesce(sum(B.ZEISTD), 0) from T_PJ00030 B "
         "where B.MANDAT = M.MANDAT and B.PRJNUM = M.PRJNUM and B.SYSUSR = M.SYSUSR) "
         "or M.IST_STSINT <> M.IST_ZEISTD * M.STSINT or M.IST_STSEXT <> M.IST_ZEISTD * M.STSEXT"},
        {"project at the members' rates",
         "select P.PRJNUM from T_PJ00001 P where "
         "P.IST_STSINT <> (select coalesce(sum(M.IST_STSINT), 0) from T_PJ00020 M where M.MANDAT = P.MANDAT "
         "and M.PRJNUM = P.PRJNUM) or "
         "P.IST_STSEXT <> (select coalesce(sum(M.IST_STSEXT), 0) from T_PJ00020 M where M.MANDAT = P.MANDAT "
         "and M.PRJNUM = P.PRJNUM) or "
         "P.IST_GESINT <> P.IST_LFDKOS + P.IST_STSINT + P.IST_EINNET or "
         "P.IST_GESEXT <> P.IST_VERNET + P.IST_LFDKOS + P.IST_STSEXT"},
    };
    QStringList off;
    for (const auto& [rule, sql] : rules)
        for (const QVariantList& row : IBSQL::SelectRows(tr, sql))
            off << rule + " " + row.value(0).toString();
    return off;
}

QString Refusal(IBTransaction* tr, const QString& sql)
{
    try {
        Exec(tr, sql);
    } catch (const EIBError& e) {
        return e.UserMessage();
    }
    return {};
}

} // namespace

void TestProjects::itemLookup_data()
{
    QTest::addColumn<int>("tenant");
    QTest::addColumn<int>("item");
    QTest::addColumn<QVariantList>("row"); // PRJNUM, PRJTXT, VORTXT, TAETXT, ERLDAT; empty = no row
    const QDate due(2026, 12, 18);
    QTest::newRow("activity under an operation: the operation's text and due date")
        << 1 << 3 << QVariantList{1, "Umbau", "Planung", "Konzept", due};
    QTest::newRow("operation at the top level: no activity")
        << 1 << 1 << QVariantList{1, "Umbau", "Planung", QVariant(), due};
    QTest::newRow("operation without a due date") << 1 << 2 << QVariantList{1, "Umbau", "Bau", QVariant(), QVariant()};
    QTest::newRow("unknown item") << 1 << 99 << QVariantList{};
    QTest::newRow("item of another tenant") << 1 << 6 << QVariantList{};
}

void TestProjects::itemLookup()
{
    QFETCH(int, tenant);
    QFETCH(int, item);
    QFETCH(QVariantList, row);
    KcTest::TestDatabase db;
    AddProject(db.Transaction());
    const auto rows = IBSQL::SelectRows(db.Transaction(),
                                        "select A.PRJNUM, A.PRJTXT, A.VORTXT, A.TAETXT, A.ERLDAT "
                                        "from P_PJ00003G(:M, :P) A",
                                        {{"M", tenant}, {"P", item}});
    if (row.isEmpty()) {
        QCOMPARE(rows.size(), 0);
        return;
    }
    QCOMPARE(rows.size(), 1);
    for (int i = 0; i < row.size(); ++i) {
        QCOMPARE(rows[0][i].isNull(), row[i].isNull());
        if (!row[i].isNull())
            QCOMPARE(rows[0][i].toString(), row[i].toString());
    }
}

void TestProjects::numbering_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("insert"); // a row of tenant 1 with the number :N
    QTest::newRow("projects") << "P_PJ00001N"
                              << "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, :N, 'x')";
    QTest::newRow("project items") << "P_PJ00003N"
                                   << "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) "
                                      "values (1, :N, 1, 1, -1, 1)";
    QTest::newRow("offers and invoices") << "P_FK00010N"
                                         << "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT) "
                                            "values (1, :N, 'REC', 'VER', current_date)";
}

// A new number lies above the tenant's highest, never repeats, and a tenant
// without rows starts low without reaching back below the others' numbers.
void TestProjects::numbering()
{
    QFETCH(QString, procedure);
    QFETCH(QString, insert);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    const QString next = QString("select * from %1(:M)").arg(procedure);
    const int first = Value(tr, next, {{"M", 1}}).toInt();
    QVERIFY(first >= 1);
    Exec(tr, insert, {{"N", 41}});
    const int afterRow = Value(tr, next, {{"M", 1}}).toInt();
    QCOMPARE(afterRow, 42);
    QCOMPARE(Value(tr, next, {{"M", 1}}).toInt(), 43);
    // Another tenant shares the sequence: its numbers stay unique as well.
    QCOMPARE(Value(tr, next, {{"M", 2}}).toInt(), 44);
}

void TestProjects::makeItemsFromStandards()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const char* sql : {
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')",
             "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, ERFWAH, DAUTAG, VORWAR, VORERL, TAEVER, ONLWOR, COLORS) "
             "values (1, 10, 'Planung', 25, 5, 3, 'T', 'T', 'T', 255)",
             "insert into T_ST00301 (MANDAT, VORGAN, VORTXT, TAEVER) values (1, 11, 'Bau', 'F')",
             "insert into T_ST00302 (MANDAT, TAETIG, TAETXT, ZEISTD, LFDKOS) values (1, 20, 'Konzept', 8, 100)",
         })
        Exec(tr, sql);
    const auto make = [&](int code, int parent) {
        return Value(tr, "select A.PITNUM from P_PJ00003A(1, 1, :C, :P) A", {{"C", code}, {"P", parent}}).toInt();
    };
    const int planning = make(10, -1);
    QVERIFY(planning > 0);
    QCOMPARE(make(10, -1), -1); // the project holds that operation
    const int building = make(11, -1);
    QVERIFY(building > planning);
    const int draft = make(20, planning);
    QVERIFY(draft > building);
    QCOMPARE(make(20, planning), -1);     // the operation holds that activity
    QVERIFY(make(20, building) > draft); // another operation may hold it too
    QCOMPARE(make(20, draft), -1);       // an activity is no parent
    QCOMPARE(make(99, -1), -1);            // no such standard operation
    QCOMPARE(make(99, planning), -1);      // no such standard activity

    const auto op = IBSQL::SelectRows(tr,
                                      "select REFNUM, REFTXT, ERFWAH, DAUTAG, VORWAR, VORERL, TAEVER, ONLWOR, COLORS, "
                                      "ISERLE, PRJTXT, CREUSR, ANZTER, ANZAUF from T_PJ00003 where PITNUM = :P",
                                      {{"P", planning}});
    QCOMPARE(op.size(), 1);
    QCOMPARE(op[0], (QVariantList{10, "Planung", 25.0, 5, 3, "T", "T", "T", 255, "F", "Umbau", "SYSDBA", 0, 0}));
    const auto act = IBSQL::SelectRows(tr,
                                       "select REFNUM, REFTXT, REFPAR, PLN_ZEISTD, PLN_LFDKOS, ISERLE from T_PJ00003 "
                                       "where PITNUM = :P",
                                       {{"P", draft}});
    QCOMPARE(act[0], (QVariantList{20, "Konzept", planning, 8.0, 100.0, "F"}));
    // Each item comes last among its siblings.
    const auto order = IBSQL::SelectRows(tr, "select PITNUM from T_PJ00003 where REFPAR = -1 order by REFSOR");
    QCOMPARE(order, (QList<QVariantList>{{planning}, {building}}));
}

void TestProjects::moveItems_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QList<int>>("operations"); // in order afterwards
    QTest::addColumn<QList<int>>("activities"); // of operation 1, in order afterwards
    QTest::newRow("second operation up") << 2 << -1 << QList<int>{2, 1} << QList<int>{3, 4};
    QTest::newRow("first operation down") << 1 << 1 << QList<int>{2, 1} << QList<int>{3, 4};
    QTest::newRow("first operation up stays first") << 1 << -1 << QList<int>{1, 2} << QList<int>{3, 4};
    QTest::newRow("last operation down stays last") << 2 << 1 << QList<int>{1, 2} << QList<int>{3, 4};
    QTest::newRow("activity up among its siblings") << 4 << -1 << QList<int>{1, 2} << QList<int>{4, 3};
    QTest::newRow("last activity down stays last") << 4 << 1 << QList<int>{1, 2} << QList<int>{3, 4};
}

void TestProjects::moveItems()
{
    QFETCH(int, item);
    QFETCH(int, direction);
    QFETCH(QList<int>, operations);
    QFETCH(QList<int>, activities);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "execute procedure P_PJ00003B(1, :P, :D)", {{"P", item}, {"D", direction}});
    const auto ordered = [&](int parent) {
        QList<int> out;
        for (const QVariantList& r :
             IBSQL::SelectRows(tr, "select PITNUM from T_PJ00003 where MANDAT = 1 and REFPAR = :P order by REFSOR",
                               {{"P", parent}}))
            out << r[0].toInt();
        return out;
    };
    QCOMPARE(ordered(-1), operations);
    QCOMPARE(ordered(1), activities);
}

// An activity's done hours are its hours when it is done; an operation sums
// its activities and is done when all of them are; the project sums its
// operations, effort and revenue their parts.
void TestProjects::sumsAndDoneState()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 8, IST_ZEISTD = 10, PLN_LFDKOS = 100, IST_LFDKOS = 40 "
             "where PITNUM = 3");
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 2, IST_ZEISTD = 1, ISERLE = 'T' where PITNUM = 4");
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 5 where PITNUM = 5");
    Exec(tr, "update T_PJ00001 set PLN_STSINT = 7, PLN_STSEXT = 9, PLN_EINNET = 11, PLN_VERNET = 13 where PRJNUM = 1");
    // Written sums of an operation or project are replaced by the database's.
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 1000 where PITNUM = 1");
    Exec(tr, "update T_PJ00001 set PLN_ZEISTD = 1000, PLN_GESINT = 1 where PRJNUM = 1");
    const QString item = "select ISERLE, PLN_ZEISTD, IST_ZEISTD, PLN_ZEIERL, IST_ZEIERL, PLN_LFDKOS, IST_LFDKOS "
                         "from T_PJ00003 where MANDAT = 1 and PITNUM = :P";
    QCOMPARE(IBSQL::SelectRows(tr, item, {{"P", 4}})[0], (QVariantList{"T", 2.0, 1.0, 2.0, 1.0, 0.0, 0.0}));
    QCOMPARE(IBSQL::SelectRows(tr, item, {{"P", 1}})[0], (QVariantList{"F", 10.0, 11.0, 2.0, 1.0, 100.0, 40.0}));
    const QString project = "select PLN_ZEISTD, IST_ZEISTD, PLN_ZEIERL, PLN_LFDKOS, PLN_GESINT, PLN_GESEXT "
                            "from T_PJ00001 where MANDAT = 1 and PRJNUM = 1";
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{15.0, 11.0, 2.0, 100.0, 118.0, 122.0}));

    // All activities done: the operation is done; one reopened: open again.
    Exec(tr, "update T_PJ00003 set ISERLE = 'T' where PITNUM = 3");
    QCOMPARE(Value(tr, "select ISERLE || PLN_ZEIERL from T_PJ00003 where PITNUM = 1").toString(), QString("T10.00"));
    QCOMPARE(Value(tr, "select PLN_ZEIERL from T_PJ00001 where PRJNUM = 1").toDouble(), 10.0);
    Exec(tr, "update T_PJ00003 set ISERLE = 'F' where PITNUM = 4");
    QCOMPARE(Value(tr, "select ISERLE from T_PJ00003 where PITNUM = 1").toString(), QString("F"));
    // An operation without activities is open; it cannot be set done itself.
    Exec(tr, "update T_PJ00003 set ISERLE = 'T' where PITNUM = 2");
    Exec(tr, "delete from T_PJ00003 where PITNUM = 5");
    QCOMPARE(Value(tr, "select ISERLE || PLN_ZEISTD from T_PJ00003 where PITNUM = 2").toString(), QString("F0.00"));
    QCOMPARE(Value(tr, "select PLN_ZEISTD from T_PJ00001 where PRJNUM = 1").toDouble(), 10.0);
    // An activity moved to another operation leaves the first one's sums.
    Exec(tr, "update T_PJ00003 set REFPAR = 2 where PITNUM = 3");
    QCOMPARE(Value(tr, "select PLN_ZEISTD from T_PJ00003 where PITNUM = 1").toDouble(), 2.0);
    QCOMPARE(Value(tr, "select PLN_ZEISTD from T_PJ00003 where PITNUM = 2").toDouble(), 8.0);
    QCOMPARE(Value(tr, "select PLN_ZEISTD from T_PJ00001 where PRJNUM = 1").toDouble(), 10.0);
}

void TestProjects::mayBeSetDone_data()
{
    QTest::addColumn<QString>("mustBeDone"); // VORERL of operation 2
    QTest::addColumn<int>("predecessor");    // VORPIT of operation 2
    QTest::addColumn<bool>("predecessorDone");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("doEdit");
    QTest::newRow("predecessor open and must be done") << "T" << 1 << false << 5 << "F";
    QTest::newRow("predecessor done") << "T" << 1 << true << 5 << "T";
    QTest::newRow("predecessor open, need not be done") << "F" << 1 << false << 5 << "T";
    QTest::newRow("no predecessor") << "T" << -1 << false << 5 << "T";
    QTest::newRow("activity of the predecessor itself") << "T" << 1 << false << 3 << "T";
    QTest::newRow("operation") << "T" << 1 << false << 2 << "T";
}

void TestProjects::mayBeSetDone()
{
    QFETCH(QString, mustBeDone);
    QFETCH(int, predecessor);
    QFETCH(bool, predecessorDone);
    QFETCH(int, item);
    QFETCH(QString, doEdit);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "update T_PJ00003 set VORERL = :E, VORPIT = :V where PITNUM = 2", {{"E", mustBeDone}, {"V", predecessor}});
    if (predecessorDone)
        Exec(tr, "update T_PJ00003 set ISERLE = 'T' where REFPAR = 1");
    QCOMPARE(Value(tr, "select A.DOEDIT from P_PJ00003E(1, :P) A", {{"P", item}}).toString(), doEdit);
}

void TestProjects::startDateAndPeriods_data()
{
    QTest::addColumn<QDate>("due");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("workingDaysOnly");
    QTest::addColumn<QString>("week"); // WOR_MO ... WOR_SO
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QVariantList>("periods"); // ERLWEK, ERLMON, ERLQUA, ERLYEA
    const QVariantList dec2026{202651, 202612, 20264, 2026};
    // 18.12.2026 is a Friday.
    QTest::newRow("calendar days") << QDate(2026, 12, 18) << 5 << "F" << "TTTTTFF" << QDate(2026, 12, 14) << dec2026;
    QTest::newRow("one day starts on the due day")
        << QDate(2026, 12, 18) << 1 << "F" << "TTTTTFF" << QDate(2026, 12, 18) << dec2026;
    QTest::newRow("working days skip the weekend")
        << QDate(2026, 12, 18) << 7 << "T" << "TTTTTFF" << QDate(2026, 12, 10) << dec2026;
    QTest::newRow("the project's working week")
        << QDate(2026, 12, 18) << 3 << "T" << "TFTFTFF" << QDate(2026, 12, 14) << dec2026;
    QTest::newRow("no working day at all counts calendar days")
        << QDate(2026, 12, 18) << 3 << "T" << "FFFFFFF" << QDate(2026, 12, 16) << dec2026;
    QTest::newRow("no duration") << QDate(2026, 12, 18) << -1 << "F" << "TTTTTFF" << QDate() << dec2026;
    QTest::newRow("week of the next year") << QDate(2024, 12, 30) << 1 << "F" << "TTTTTFF" << QDate(2024, 12, 30)
                                           << QVariantList{202501, 202412, 20244, 2024};
    QTest::newRow("week of the last year") << QDate(2027, 1, 1) << 1 << "F" << "TTTTTFF" << QDate(2027, 1, 1)
                                           << QVariantList{202653, 202701, 20271, 2027};
    QTest::newRow("no due date") << QDate() << 5 << "F" << "TTTTTFF" << QDate()
                                 << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
}

void TestProjects::startDateAndPeriods()
{
    QFETCH(QDate, due);
    QFETCH(int, days);
    QFETCH(QString, workingDaysOnly);
    QFETCH(QString, week);
    QFETCH(QDate, start);
    QFETCH(QVariantList, periods);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    QVariantMap w;
    const QStringList days7{"MO", "DI", "MI", "DO", "FR", "SA", "SO"};
    for (int i = 0; i < 7; ++i)
        w.insert(days7[i], week.mid(i, 1));
    Exec(tr, "update T_PJ00001 set WOR_MO = :MO, WOR_DI = :DI, WOR_MI = :MI, WOR_DO = :DO, WOR_FR = :FR, "
             "WOR_SA = :SA, WOR_SO = :SO where PRJNUM = 1",
         w);
    Exec(tr, "update T_PJ00003 set ERLDAT = :E, DAUTAG = :D, ONLWOR = :W where PITNUM = 1",
         {{"E", due.isValid() ? QVariant(due) : QVariant()},
          {"D", days < 0 ? QVariant() : QVariant(days)},
          {"W", workingDaysOnly}});
    const auto row =
        IBSQL::SelectRows(tr, "select STRDAT, ERLWEK, ERLMON, ERLQUA, ERLYEA from T_PJ00003 where PITNUM = 1")[0];
    QCOMPARE(row[0].toDate(), start);
    QCOMPARE(row.mid(1), periods);
    // Activities have no start date of their own.
    Exec(tr, "update T_PJ00003 set DAUTAG = 3 where PITNUM = 3");
    QVERIFY(Value(tr, "select STRDAT from T_PJ00003 where PITNUM = 3").isNull());
}

// The creator, the texts of group and business area and the name parts of
// the address are the database's, and follow changes of their sources.
void TestProjects::keptTexts()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    for (const char* sql : {
             "insert into T_ST00300 (MANDAT, PRJGRP, PJGTXT) values (1, 3, 'Intern')",
             "insert into T_ST00011 (MANDAT, GESBER, GESTXT) values (1, 4, 'Beratung')",
             "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Frau')",
             "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, ANREDE, VORNAM, NACNAM, FIRNAM, NAMTIT) "
             "values (1, 10, -1, 1, 'Anna', 'Abel', 'Abel & Co', 'Dr.')",
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, PRJGRP, GESBER, ADRNUM, CREUSR, PJGTXT, FIRNAM) "
             "values (1, 1, 'Umbau', 3, 4, 10, 'ANNA', 'x', 'y')",
             "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 2, 'Leer')",
         })
        Exec(tr, sql);
    const QString row = "select CREUSR, PJGTXT, GESTXT, ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT, ADRNUM, BEWERT "
                        "from T_PJ00001 where PRJNUM = :P";
    QCOMPARE(IBSQL::SelectRows(tr, row, {{"P", 1}})[0],
             (QVariantList{"SYSDBA", "Intern", "Beratung", "Frau", "Abel & Co", "Anna", "Abel", "Dr.", 10, 0}));
    // Without codes and address: no texts, address -1.
    QCOMPARE(IBSQL::SelectRows(tr, row, {{"P", 2}})[0],
             (QVariantList{"SYSDBA", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                           QVariant(), -1, 0}));

    Exec(tr, "update T_ST00300 set PJGTXT = 'Extern' where PRJGRP = 3");
    Exec(tr, "update T_ST00011 set GESTXT = 'Service' where GESBER = 4");
    Exec(tr, "update T_AD00001 set FIRNAM = 'Abel AG', NACNAM = 'Abel-Berg' where ADRNUM = 10");
    Exec(tr, "update T_PJ00001 set CREUSR = 'BERND' where PRJNUM = 1");
    QCOMPARE(IBSQL::SelectRows(tr, row, {{"P", 1}})[0],
             (QVariantList{"SYSDBA", "Extern", "Service", "Frau", "Abel AG", "Anna", "Abel-Berg", "Dr.", 10, 0}));
    // No address and no group any more: the copies go.
    Exec(tr, "update T_PJ00001 set ADRNUM = -1, PRJGRP = null where PRJNUM = 1");
    QCOMPARE(IBSQL::SelectRows(tr, "select PJGTXT, FIRNAM, NACNAM from T_PJ00001 where PRJNUM = 1")[0],
             (QVariantList{QVariant(), QVariant(), QVariant()}));
}

void TestProjects::projectTextReachesContactsItemsAndInvoices()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
             "values (1, 1, 'PRJ', 1, 10, current_date)");
    Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, PRJNUM) "
             "values (1, 1, 'REC', 'VER', current_date, 1)");
    const QString texts = "select (select REFTXT from T_KT00001 where KONNUM = 1), "
                          "(select max(PRJTXT) || count(*) from T_PJ00003 where PRJNUM = 1), "
                          "(select PRJTXT from T_FK00010 where FAKNUM = 1) from RDB$DATABASE";
    QCOMPARE(IBSQL::SelectRows(tr, texts)[0], (QVariantList{"Umbau", "Umbau5", "Umbau"}));
    Exec(tr, "update T_PJ00001 set PRJTXT = 'Neubau' where PRJNUM = 1");
    QCOMPARE(IBSQL::SelectRows(tr, texts)[0], (QVariantList{"Neubau", "Neubau5", "Neubau"}));
    // The other tenant's items are untouched.
    QCOMPARE(Value(tr, "select PRJTXT from T_PJ00003 where PITNUM = 6").toString(), QString("Andere"));
}

void TestProjects::deletingCascades()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "update T_PJ00003 set VORPIT = 1 where PITNUM = 2");
    Exec(tr, "update T_PJ00003 set PLN_ZEISTD = 4 where PITNUM in (3, 5)");
    // An operation goes with its activities; its successor has no predecessor.
    Exec(tr, "delete from T_PJ00003 where PITNUM = 1");
    QCOMPARE(IBSQL::SelectRows(tr, "select PITNUM, VORPIT from T_PJ00003 where MANDAT = 1 order by PITNUM"),
             (QList<QVariantList>{{2, -1}, {5, -1}}));
    QCOMPARE(Value(tr, "select PLN_ZEISTD from T_PJ00001 where PRJNUM = 1").toDouble(), 4.0);

    // A project goes with its items, pictures and notes; its invoices stay
    // without a project; the other tenant's rows stay.
    Exec(tr, "insert into T_PJ00050 (MANDAT, PRJNUM, PICNUM) values (1, 1, 1)");
    Exec(tr, "insert into T_PJ00051 (MANDAT, PRJNUM, MEMNUM) values (1, 1, 1)");
    Exec(tr, "insert into T_PJ00051 (MANDAT, PRJNUM, MEMNUM) values (2, 1, 1)");
    Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, PRJNUM) "
             "values (1, 1, 'REC', 'VER', current_date, 1)");
    Exec(tr, "delete from T_PJ00001 where MANDAT = 1 and PRJNUM = 1");
    const QString counts = "select (select count(*) from T_PJ00003 where MANDAT = 1), "
                           "(select count(*) from T_PJ00003 where MANDAT = 2), "
                           "(select count(*) from T_PJ00050), (select count(*) from T_PJ00051), "
                           "(select PRJNUM from T_FK00010 where FAKNUM = 1), "
                           "(select coalesce(PRJTXT, '-') from T_FK00010 where FAKNUM = 1) from RDB$DATABASE";
    QCOMPARE(IBSQL::SelectRows(tr, counts)[0], (QVariantList{0, 1, 0, 1, -1, "-"}));
}

// Deleting an activity or an operation takes the time and cost bookings of
// its activities along, and every roll-up follows (the activity's, the
// operation's and project's hours and costs, the members' hours and their
// values at the rates, the project's values at the rates, effort and
// revenue). A booking before the lock date keeps its item: the deletion is
// refused and nothing changes.
void TestProjects::deletingItemsTakesTheirBookings()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    for (const char* sql : {"insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT, STSEXT) values (1, 1, 'ANNA', 50, 80)",
                            "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT, STSEXT) values (1, 1, 'BERT', 40, 70)",
                            "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, STSINT, STSEXT) values (1, 1, 'CARL', 30, 60)"})
        Exec(tr, sql);
    const QString book = "execute procedure P_PJ00030A(1, 1, :I, :U, :D, :H, :K, '')";
    // Activity 3 ("Konzept") with six bookings of three users.
    for (const char* user : {"ANNA", "BERT", "CARL"}) {
        Exec(tr, book, {{"I", 3}, {"U", user}, {"D", QDate(2026, 12, 1)}, {"H", 2}, {"K", 10}});
        Exec(tr, book, {{"I", 3}, {"U", user}, {"D", QDate(2026, 12, 2)}, {"H", 1.5}, {"K", 0}});
    }
    Exec(tr, book, {{"I", 5}, {"U", "BERT"}, {"D", QDate(2026, 12, 1)}, {"H", 3}, {"K", 5}});
    Exec(tr, book, {{"I", 4}, {"U", "ANNA"}, {"D", QDate(2026, 12, 3)}, {"H", 1}, {"K", 0}});
    const QString project = "select IST_ZEISTD, IST_LFDKOS, IST_STSINT, IST_GESEXT from T_PJ00001 where PRJNUM = 1";
    const QString members = "select sum(IST_ZEISTD) from T_PJ00020 where MANDAT = 1 and PRJNUM = 1";
    QCOMPARE(RollupsOffTheirRows(tr), QStringList());
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{14.5, 35.0, 590.0, 1060.0}));

    Exec(tr, "delete from T_PJ00003 where MANDAT = 1 and PITNUM = 3");
    QCOMPARE(Value(tr, "select count(*) from T_PJ00030 where PITNUM = 3").toInt(), 0);
    QCOMPARE(RollupsOffTheirRows(tr), QStringList());
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{4.0, 5.0, 170.0, 295.0}));
    QCOMPARE(Value(tr, members).toDouble(), 4.0);

    // An operation: the bookings of its activities go with them.
    Exec(tr, "delete from T_PJ00003 where MANDAT = 1 and PITNUM = 2");
    QCOMPARE(Value(tr, "select count(*) from T_PJ00030 where PITNUM = 5").toInt(), 0);
    QCOMPARE(RollupsOffTheirRows(tr), QStringList());
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{1.0, 0.0, 50.0, 80.0}));
    QCOMPARE(Value(tr, members).toDouble(), 1.0);

    // A booking before the lock date: the item stays with its booking.
    Exec(tr, "insert into T_TI00010 (MANDAT, SYSDAT) values (1, date '2026-12-05')");
    for (const char* sql : {"delete from T_PJ00003 where MANDAT = 1 and PITNUM = 4",
                            "delete from T_PJ00003 where MANDAT = 1 and PITNUM = 1",
                            "delete from T_PJ00001 where MANDAT = 1 and PRJNUM = 1"})
        QCOMPARE(Refusal(tr, sql), QString("Fixierung aktiv. Vor dem: 05.12.2026"));
    QCOMPARE(Value(tr, "select count(*) from T_PJ00003 where MANDAT = 1").toInt(), 2);
    QCOMPARE(Value(tr, "select count(*) from T_PJ00030").toInt(), 1);
    QCOMPARE(RollupsOffTheirRows(tr), QStringList());

    // With the lock date before it, the project goes with its items and
    // their bookings.
    Exec(tr, "update T_TI00010 set SYSDAT = date '2026-12-03' where MANDAT = 1");
    Exec(tr, "delete from T_PJ00001 where MANDAT = 1 and PRJNUM = 1");
    QCOMPARE(Value(tr, "select count(*) from T_PJ00030").toInt(), 0);
}

void TestProjects::bookingBounds_data()
{
    QTest::addColumn<QStringList>("statements"); // run in order; only the last may be refused
    QTest::addColumn<QString>("refusal");        // empty: accepted
    const auto book = [](int item, const char* user, double hours, double costs = 0) {
        return QString("execute procedure P_PJ00030A(1, 1, %1, '%2', date '2026-12-01', %3, %4, 'x')")
            .arg(item)
            .arg(QLatin1String(user))
            .arg(hours)
            .arg(costs);
    };
    const QString hours = "Die Dauer muss zwischen 0 und 24 Stunden liegen.";
    QTest::newRow("negative hours") << QStringList{book(3, "ANNA", -5)} << hours;
    QTest::newRow("30 hours") << QStringList{book(3, "ANNA", 30)} << hours;
    QTest::newRow("24 hours") << QStringList{book(3, "ANNA", 24)} << QString();
    QTest::newRow("0 hours with a note") << QStringList{book(3, "ANNA", 0)} << QString();
    QTest::newRow("written directly")
        << QStringList{"insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) "
                       "values (1, 1, 3, 'ANNA', date '2026-12-01', 24.5)"}
        << hours;
    QTest::newRow("negative costs") << QStringList{book(3, "ANNA", 1, -100)}
                                    << QString("Die Lfd. Kosten dürfen nicht negativ sein.");
    QTest::newRow("a day above 24 over two activities")
        << QStringList{book(3, "ANNA", 16), book(4, "ANNA", 10)}
        << QString("Ein Tag hat höchstens 24 Stunden über alle Tätigkeiten; mit dieser Dauer wären es 26,00 Stunden.");
    QTest::newRow("a day of 24 over two activities") << QStringList{book(3, "ANNA", 16), book(4, "ANNA", 8)} << QString();
    QTest::newRow("a changed booking counts once") << QStringList{book(3, "ANNA", 16), book(3, "ANNA", 20)} << QString();
    QTest::newRow("another user's day and another tenant's")
        << QStringList{book(3, "ANNA", 16), book(4, "BERT", 16),
                       "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (2, 7, 2, 1, 6, 2)",
                       "execute procedure P_PJ00030A(2, 2, 7, 'ANNA', date '2026-12-01', 16, 0, null)"}
        << QString();
    QTest::newRow("negative plan hours") << QStringList{"update T_PJ00003 set PLN_ZEISTD = -10 where PITNUM = 3"}
                                         << QString("Der Plan für 'Stunden' darf nicht negativ sein.");
    QTest::newRow("negative plan costs") << QStringList{"update T_PJ00003 set PLN_LFDKOS = -1 where PITNUM = 3"}
                                         << QString("Der Plan für 'Lfd. Kosten' darf nicht negativ sein.");
    QTest::newRow("a new activity with negative plan hours")
        << QStringList{"insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, PLN_ZEISTD) "
                       "values (1, 7, 1, 30, 1, 7, -1)"}
        << QString("Der Plan für 'Stunden' darf nicht negativ sein.");
    QTest::newRow("on an operation") << QStringList{book(1, "ANNA", 2)}
                                     << QString("Zeit und Kosten werden nur auf Tätigkeiten gebucht.");
    // Written directly, a booking finds the same rules as through the
    // procedure: an activity of its project takes it, nothing else.
    const auto insert = [](const char* project, int item) {
        return QString("insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) "
                       "values (1, %1, %2, 'ANNA', date '2026-12-01', 2)")
            .arg(QLatin1String(project))
            .arg(item);
    };
    QTest::newRow("written directly on an operation")
        << QStringList{insert("1", 1)} << QString("Zeit und Kosten werden nur auf Tätigkeiten gebucht.");
    QTest::newRow("written directly on an unknown item")
        << QStringList{insert("1", 99)} << QString("Unbekanntes Projektelement.");
    QTest::newRow("written directly under another project")
        << QStringList{insert("2", 3)} << QString("Unbekanntes Projektelement.");
    QTest::newRow("written directly on another tenant's item")
        << QStringList{insert("null", 6)} << QString("Unbekanntes Projektelement.");
    QTest::newRow("written directly without a project") << QStringList{insert("null", 3)} << QString();
    QTest::newRow("moved onto an operation")
        << QStringList{book(3, "ANNA", 2), "update T_PJ00030 set PITNUM = 2 where PITNUM = 3"}
        << QString("Zeit und Kosten werden nur auf Tätigkeiten gebucht.");
    QTest::newRow("moved to another project")
        << QStringList{book(3, "ANNA", 2), "update T_PJ00030 set PRJNUM = 2 where PITNUM = 3"}
        << QString("Unbekanntes Projektelement.");
    QTest::newRow("moved to another activity of the project")
        << QStringList{book(3, "ANNA", 2), "update T_PJ00030 set PITNUM = 5 where PITNUM = 3"} << QString();
    // Values stored before these rules (brought here by an import) stay
    // until they are changed.
    QTest::newRow("older values stay")
        << QStringList{"execute block as begin rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); end",
                       "update T_PJ00003 set PLN_ZEISTD = -10 where PITNUM = 3",
                       "insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) "
                       "values (1, 1, 4, 'ANNA', date '2026-12-01', 30)",
                       "execute block as begin rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', null); end",
                       "update T_PJ00030 set ZEIINF = 'geändert' where PITNUM = 4", book(3, "ANNA", 0, 5)}
        << QString();
}

// A booking's hours lie between 0 and 24, a user's day over all activities
// within 24, its costs and the plan of an activity are not negative, and
// only activities take bookings: the database refuses anything else with a
// German text that names the field, and nothing changes.
void TestProjects::bookingBounds()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, refusal);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    const QString last = statements.takeLast();
    for (const QString& sql : statements)
        Exec(tr, sql);
    const QString bookings = "select list(PITNUM || '/' || SYSUSR || '/' || ZEISTD) from T_PJ00030";
    const QString before = Value(tr, bookings).toString();
    QCOMPARE(Refusal(tr, last), refusal);
    if (!refusal.isEmpty())
        QCOMPARE(Value(tr, bookings).toString(), before);
    Exec(tr, "execute block as begin rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', null); end");
    if (QString(QTest::currentDataTag()) != "older values stay")
        QCOMPARE(RollupsOffTheirRows(tr), QStringList());
}

void TestProjects::appointmentCounts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("count"); // of record 3
    QTest::newRow("project item") << "PRJ" << "select ANZTER from T_PJ00003 where MANDAT = 1 and PITNUM = 3";
    QTest::newRow("offer or invoice") << "FAK" << "select ANZTER from T_FK00010 where MANDAT = 1 and FAKNUM = 3";
}

// The count follows the appointments that refer to the record: added,
// pointed elsewhere, deleted.
void TestProjects::appointmentCounts()
{
    QFETCH(QString, kind);
    QFETCH(QString, count);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT) values (1, 3, 'REC', 'VER', current_date)");
    const QString appointment = "insert into T_CL00001 (MANDAT, TERNUM, SYSDAT, TERSTR, TEREND, PRIVAT, TERTYP, "
                                "REFTYP, REFNUM) values (1, :N, current_timestamp, current_timestamp, "
                                "current_timestamp, 'F', 0, :T, :R)";
    for (int n = 1; n <= 3; ++n)
        Exec(tr, appointment, {{"N", n}, {"T", kind}, {"R", 3}});
    Exec(tr, appointment, {{"N", 4}, {"T", kind}, {"R", 4}});
    Exec(tr, appointment, {{"N", 5}, {"T", "ALL"}, {"R", 3}});
    // A changed occurrence of appointment 2 is no appointment of its own.
    Exec(tr, "insert into T_CL00001 (MANDAT, TERNUM, SYSDAT, TERSTR, TEREND, PRIVAT, TERTYP, TERPAR, RECINX, REFTYP, "
             "REFNUM) values (1, 6, current_timestamp, current_timestamp, current_timestamp, 'F', 3, 2, 1, :T, 3)",
         {{"T", kind}});
    QCOMPARE(Value(tr, count).toInt(), 3);
    Exec(tr, "update T_CL00001 set REFNUM = 4 where TERNUM = 1");
    Exec(tr, "update T_CL00001 set REFTYP = :T where TERNUM = 5", {{"T", kind}});
    QCOMPARE(Value(tr, count).toInt(), 3);
    Exec(tr, "delete from T_CL00001 where TERNUM in (2, 3)");
    QCOMPARE(Value(tr, count).toInt(), 1);
}

// Two users change one project at once, each in the program's own kind of
// transaction (read committed, no wait): the first books hours on an
// activity of operation 1, the second books, inserts, moves or deletes an
// activity while the first one's booking is still being written (its
// renewal waits for it) or after it. Both changes count in the operation's
// and the project's sums.
void TestProjects::twoUsersBookAtOnce_data()
{
    QTest::addColumn<bool>("overlapping");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QVariantList>("sums"); // project PLN_ZEISTD, IST_ZEISTD, operation 2 PLN_ZEISTD
    const QString book = "execute procedure P_PJ00030A(1, 1, 5, 'BERT', date '2026-12-01', 4, 1.25, '')";
    QTest::newRow("books, at once") << true << book << QVariantList{3.0, 6.5, 0.0};
    QTest::newRow("books, after the first") << false << book << QVariantList{3.0, 6.5, 0.0};
    QTest::newRow("inserts an activity, at once")
        << true
        << "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, PLN_ZEISTD) "
           "values (1, 7, 1, 23, 'Neu', 2, 6, 8)"
        << QVariantList{11.0, 2.5, 8.0};
    QTest::newRow("moves an activity, at once")
        << true << "update T_PJ00003 set REFPAR = 2 where PITNUM = 4" << QVariantList{3.0, 2.5, 3.0};
    QTest::newRow("deletes an activity, at once")
        << true << "delete from T_PJ00003 where PITNUM = 4" << QVariantList{0.0, 2.5, 0.0};
    // Both bookings on one activity count, without a repeat: the second one's
    // renewal of the activity waits for the first.
    const QString same = "execute procedure P_PJ00030A(1, 1, 3, 'BERT', date '2026-12-01', 4, 1.25, '')";
    QTest::newRow("books on the same activity, at once") << true << same << QVariantList{3.0, 6.5, 0.0};
    QTest::newRow("books on the same activity, after the first") << false << same << QVariantList{3.0, 6.5, 0.0};
}

void TestProjects::twoUsersBookAtOnce()
{
    QFETCH(bool, overlapping);
    QFETCH(QString, second);
    QFETCH(QVariantList, sums);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto first = server.Connect();
    auto other = server.Connect();
    IBTransaction a, b;
    a.SetDefaultDatabase(first.get());
    b.SetDefaultDatabase(other.get());
    a.StartTransaction();
    AddProject(&a);
    Exec(&a, "update T_PJ00003 set PLN_ZEISTD = 3 where PITNUM = 4");
    a.Commit();
    a.StartTransaction();
    b.StartTransaction();
    Exec(&a, "execute procedure P_PJ00030A(1, 1, 3, 'ANNA', date '2026-12-01', 2.5, 10, '')");
    if (overlapping) {
        // The second change runs beside the first one's open transaction.
        QString failure;
        std::thread worker([&] {
            try {
                Exec(&b, second);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        QTest::qWait(300);
        a.Commit();
        worker.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        a.Commit();
        Exec(&b, second);
    }
    b.Commit();
    a.StartTransaction();
    QCOMPARE(IBSQL::SelectRows(&a, "select P.PLN_ZEISTD, P.IST_ZEISTD, O.PLN_ZEISTD from T_PJ00001 P "
                                   "join T_PJ00003 O on O.MANDAT = P.MANDAT and O.PITNUM = 2 "
                                   "where P.MANDAT = 1 and P.PRJNUM = 1")[0],
             sums);
    QCOMPARE(Value(&a, "select sum(IST_ZEISTD) from T_PJ00003 where MANDAT = 1 and PRJNUM = 1 and REFPAR = -1")
                 .toDouble(),
             sums[1].toDouble());
    QCOMPARE(RollupsOffTheirRows(&a), QStringList());
    a.Commit();
}

void TestProjects::twoWorkplacesBookOneUsersDay_data()
{
    QTest::addColumn<QString>("second");   // the booking of the second workplace
    QTest::addColumn<bool>("firstCommits"); // else the first one is rolled back
    QTest::addColumn<QString>("refusal");  // of the second booking; empty: accepted
    QTest::addColumn<double>("day");       // ANNA's hours of the day afterwards
    const QString full = "Ein Tag hat höchstens 24 Stunden über alle Tätigkeiten; mit dieser Dauer wären es "
                         "28,00 Stunden.";
    const QString sameProject = "execute procedure P_PJ00030A(1, 1, 4, 'ANNA', date '2026-12-01', 14, 0, '')";
    const QString otherProject = "execute procedure P_PJ00030A(1, 3, 32, 'ANNA', date '2026-12-01', 14, 0, '')";
    QTest::newRow("same project") << sameProject << true << full << 14.0;
    QTest::newRow("another project") << otherProject << true << full << 14.0;
    QTest::newRow("the first one rolled back") << otherProject << false << QString() << 14.0;
    QTest::newRow("written directly")
        << "insert into T_PJ00030 (MANDAT, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 32, 'ANNA', "
           "date '2026-12-01', 14)"
        << true << full << 14.0;
}

// Two workplaces book 14 hours each for ANNA on one day, in the program's
// own kind of transaction: the second while the first one's booking is
// still being written. The second waits for the first to end and then
// counts its hours: the day stays within 24 hours, refused in German; when
// the first one is rolled back the second goes through.
void TestProjects::twoWorkplacesBookOneUsersDay()
{
    QFETCH(QString, second);
    QFETCH(bool, firstCommits);
    QFETCH(QString, refusal);
    QFETCH(double, day);
    KcTest::TestDatabase db;
    AddProject(db.Transaction());
    for (const char* sql : {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 3, 'Neubau', 'T')",
                            "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 31, 3, 10, 'Rohbau', -1, 1)",
                            "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) "
                            "values (1, 32, 3, 11, 'Keller', 31, 2)"})
        Exec(db.Transaction(), sql);
    db.Transaction()->Commit();
    auto first = db.Connect();
    auto other = db.Connect();
    IBTransaction a, b;
    a.SetDefaultDatabase(first.get());
    b.SetDefaultDatabase(other.get());
    a.StartTransaction();
    b.StartTransaction();
    Exec(&a, "execute procedure P_PJ00030A(1, 1, 3, 'ANNA', date '2026-12-01', 14, 0, '')");
    QString message;
    std::thread worker([&] {
        try {
            Exec(&b, second);
        } catch (const EIBError& e) {
            message = e.UserMessage();
        }
    });
    QTest::qWait(500);
    if (firstCommits)
        a.Commit();
    else
        a.Rollback();
    worker.join();
    QCOMPARE(message, refusal);
    b.Commit();
    db.Transaction()->StartTransaction();
    QCOMPARE(Value(db.Transaction(), "select sum(ZEISTD) from T_PJ00030 where MANDAT = 1 and SYSUSR = 'ANNA' "
                                     "and SYSDAT = date '2026-12-01'")
                 .toDouble(),
             day);
    QCOMPARE(RollupsOffTheirRows(db.Transaction()), QStringList());
}

// The members' values at their rates are the project's, and so are effort
// and revenue made of them; a member leaving takes his share along.
void TestProjects::dayHeldElsewhereOnTheServer_data()
{
    QTest::addColumn<double>("before");   // ANNA's hours of the day booked and committed first
    QTest::addColumn<bool>("snapshot");   // the second workplace books in a snapshot begun first
    QTest::addColumn<QString>("firstEnds"); // "held": after the second's booking; "first": before it;
                                           // "during": half a second into it
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("day"); // ANNA's hours of the day afterwards
    QTest::addColumn<QDate>("secondDay"); // the day the second workplace books
    const QString inUse = EIBError(QString(), 0, IBCodes::LockConflict).UserMessage();
    const QDate sameDay(2026, 12, 1);
    QTest::newRow("held longer than the wait, a new day") << 0.0 << false << "held" << inUse << 14.0 << sameDay;
    QTest::newRow("held longer than the wait, a day booked before")
        << 2.0 << false << "held" << inUse << 16.0 << sameDay;
    QTest::newRow("a snapshot begun before, a new day") << 0.0 << true << "first" << inUse << 14.0 << sameDay;
    QTest::newRow("a snapshot begun before, a day booked before")
        << 2.0 << true << "first" << inUse << 16.0 << sameDay;
    QTest::newRow("a snapshot begun before, another day of the member")
        << 2.0 << true << "first" << inUse << 16.0 << QDate(2026, 12, 2);
    QTest::newRow("ended within the wait")
        << 0.0 << false << "during"
        << QString("Ein Tag hat höchstens 24 Stunden über alle Tätigkeiten; mit dieser Dauer wären es 28,00 Stunden.")
        << 14.0 << sameDay;
}

// Two workplaces on the server book ANNA's day, each on an activity of its
// own: the second waits for the first up to five seconds and then gives a
// German sentence: the day over 24 hours once the first has ended, the
// record in use at another workplace while it is held longer or when the
// second books in a snapshot that cannot see it; nothing of the second is
// stored.
void TestProjects::dayHeldElsewhereOnTheServer()
{
    QFETCH(double, before);
    QFETCH(bool, snapshot);
    QFETCH(QString, firstEnds);
    QFETCH(QString, refusal);
    QFETCH(double, day);
    QFETCH(QDate, secondDay);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    const auto admin = server.Connect();
    IBTransaction setup;
    setup.SetDefaultDatabase(admin.get());
    setup.StartTransaction();
    AddProject(&setup);
    if (before > 0)
        Exec(&setup, "execute procedure P_PJ00030A(1, 1, 5, 'ANNA', date '2026-12-01', :H, 0, '')", {{"H", before}});
    setup.Commit();

    const auto first = server.Connect();
    const auto second = server.Connect();
    IBTransaction a, b;
    a.SetDefaultDatabase(first.get());
    b.SetDefaultDatabase(second.get());
    if (snapshot)
        b.Params = QStringList{"write", "concurrency", "nowait"};
    b.StartTransaction();
    a.StartTransaction();
    Exec(&a, "execute procedure P_PJ00030A(1, 1, 3, 'ANNA', date '2026-12-01', 14, 0, '')");
    if (firstEnds == "first")
        a.Commit();
    std::thread ending;
    if (firstEnds == "during")
        ending = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            a.Commit();
        });
    // What the program shows, and what a plain SQL client reads: the
    // German sentence, never the engine's conflict.
    QString message;
    QString engine;
    try {
        Exec(&b, "execute procedure P_PJ00030A(1, 1, 4, 'ANNA', :D, 14, 0, '')", {{"D", secondDay}});
    } catch (const EIBError& e) {
        message = e.UserMessage();
        engine = e.Message();
    }
    if (ending.joinable())
        ending.join();
    if (firstEnds == "held")
        a.Commit();
    QCOMPARE(message, refusal);
    QVERIFY2(engine.contains(refusal), qPrintable(engine));
    b.Commit();

    setup.StartTransaction();
    QCOMPARE(Value(&setup, "select sum(ZEISTD) from T_PJ00030 where MANDAT = 1 and SYSUSR = 'ANNA' "
                           "and SYSDAT = date '2026-12-01'")
                 .toDouble(),
             day);
    QCOMPARE(Value(&setup, "select count(*) from T_PJ00030 where PITNUM = 4").toInt(), 0);
    QCOMPARE(RollupsOffTheirRows(&setup), QStringList());
}

void TestProjects::membersReachTheProject()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, PLN_STSINT, IST_STSINT, PLN_STSEXT, IST_STSEXT) "
             "values (1, 1, 'ANNA', 100.5, 40, 200, 80.0001)");
    Exec(tr, "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, PLN_STSINT, IST_STSINT, PLN_STSEXT, IST_STSEXT) "
             "values (1, 1, 'BERT', 0.5, 2, 1, 3)");
    const QString project = "select PLN_STSINT, IST_STSINT, PLN_STSEXT, IST_STSEXT, PLN_GESINT, IST_GESEXT "
                            "from T_PJ00001 where MANDAT = 1 and PRJNUM = 1";
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{101.0, 42.0, 201.0, 83.0001, 101.0, 83.0001}));
    Exec(tr, "delete from T_PJ00020 where SYSUSR = 'ANNA'");
    QCOMPARE(IBSQL::SelectRows(tr, project)[0], (QVariantList{0.5, 2.0, 1.0, 3.0, 0.5, 3.0}));
}

void TestProjects::shiftOperation_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("moveActivities"); // TAEVER of operation 1
    QTest::addColumn<QString>("workingDays");    // ONLWOR of operations 1 and 2
    QTest::addColumn<QVariantList>("due");       // ERLDAT of items 1 to 5 afterwards
    // 18.12.2026 is a Friday; operation 2 follows operation 1 (due 21.12.,
    // a Monday), its activity 5 is due 22.12.; activity 3 01.12. (Tuesday).
    const QDate op1(2026, 12, 18), op2(2026, 12, 21), a3(2026, 12, 1), a5(2026, 12, 22);
    QTest::newRow("offset 0 moves nothing") << 0 << "T" << "F" << QVariantList{op1, op2, a3, QVariant(), a5};
    QTest::newRow("calendar days, activities along")
        << 3 << "T" << "F" << QVariantList{op1, op2.addDays(3), a3.addDays(3), QVariant(), a5};
    QTest::newRow("activities stay") << 3 << "F" << "F" << QVariantList{op1, op2.addDays(3), a3, QVariant(), a5};
    QTest::newRow("earlier") << -2 << "T" << "F" << QVariantList{op1, op2.addDays(-2), a3.addDays(-2), QVariant(), a5};
    QTest::newRow("working days pass the weekend")
        << 4 << "T" << "T" << QVariantList{op1, QDate(2026, 12, 25), QDate(2026, 12, 7), QVariant(), a5};
    QTest::newRow("working days back over the weekend")
        << -1 << "F" << "T" << QVariantList{op1, QDate(2026, 12, 18), a3, QVariant(), a5};
}

// What depends on an operation moves with it: its activities when it takes
// them along, the operations that follow it (with theirs on their terms);
// the operation's own due date is the caller's.
void TestProjects::shiftOperation()
{
    QFETCH(int, offset);
    QFETCH(QString, moveActivities);
    QFETCH(QString, workingDays);
    QFETCH(QVariantList, due);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "update T_PJ00003 set TAEVER = :T, ONLWOR = :W where PITNUM = 1",
         {{"T", moveActivities}, {"W", workingDays}});
    Exec(tr, "update T_PJ00003 set VORPIT = 1, ONLWOR = :W, ERLDAT = date '2026-12-21' where PITNUM = 2",
         {{"W", workingDays}});
    Exec(tr, "update T_PJ00003 set ERLDAT = date '2026-12-22' where PITNUM = 5");
    Exec(tr, "execute procedure P_PJ00060A(1, 1, 1, :O)", {{"O", offset}});
    QVariantList dates;
    for (const QVariantList& r : IBSQL::SelectRows(tr, "select ERLDAT from T_PJ00003 where MANDAT = 1 and PRJNUM = 1 "
                                                       "order by PITNUM"))
        dates << r[0];
    QCOMPARE(dates, due);
    QCOMPARE(Value(tr, "select count(*) from T_PJ00060").toInt(), 0);
}

void TestProjects::duration_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("due");
    QTest::addColumn<QString>("workingDays");
    QTest::addColumn<int>("days");
    QTest::newRow("calendar days, both counted") << QDate(2026, 12, 14) << QDate(2026, 12, 18) << "F" << 5;
    QTest::newRow("working days skip the weekend") << QDate(2026, 12, 10) << QDate(2026, 12, 18) << "T" << 7;
    QTest::newRow("start after the due date") << QDate(2026, 12, 19) << QDate(2026, 12, 18) << "F" << 0;
    QTest::newRow("no start") << QDate() << QDate(2026, 12, 18) << "F" << 0;
}

// The duration is the start date's counterpart: both agree.
void TestProjects::duration()
{
    QFETCH(QDate, start);
    QFETCH(QDate, due);
    QFETCH(QString, workingDays);
    QFETCH(int, days);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    QCOMPARE(Value(tr, "select DAUTAG from P_PJ00003I(1, 1, :S, :E, :W)",
                   {{"S", start.isValid() ? QVariant(start) : QVariant()}, {"E", due}, {"W", workingDays}})
                 .toInt(),
             days);
    if (days > 0)
        QCOMPARE(Value(tr, "select STRDAT from P_PJ00003H(1, 1, :E, :D, :W)",
                       {{"E", due}, {"D", days}, {"W", workingDays}})
                     .toDate(),
                 start);
}

// Setting activities done through the procedure: the operation is done with
// its last one, and the project's success probability is the highest of its
// done operations; an operation cannot be set done itself.
void TestProjects::setDoneAndSuccessProbability()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    AddProject(tr);
    Exec(tr, "update T_PJ00003 set ERFWAH = 40 where PITNUM = 1");
    Exec(tr, "update T_PJ00003 set ERFWAH = 90 where PITNUM = 2");
    Exec(tr, "update T_PJ00001 set PLN_VERNET = 1000 where PRJNUM = 1");
    Exec(tr, "execute procedure P_PJ00003C(1, 2, 'T')");
    Exec(tr, "execute procedure P_PJ00003C(1, 3, 'T')");
    QCOMPARE(Value(tr, "select ISERLE from T_PJ00003 where PITNUM = 1").toString(), QString("F"));
    QCOMPARE(Value(tr, "select ERFWAH from T_PJ00001 where PRJNUM = 1").toDouble(), 0.0);
    Exec(tr, "execute procedure P_PJ00003C(1, 4, 'T')");
    QCOMPARE(Value(tr, "select ISERLE from T_PJ00003 where PITNUM = 1").toString(), QString("T"));
    QCOMPARE(IBSQL::SelectRows(tr, "select ERFWAH, UMSHOC from T_PJ00001 where PRJNUM = 1")[0],
             (QVariantList{40.0, 400.0}));
    QCOMPARE(Value(tr, "select ERFWAH from P_PJ00003D(1, 1)").toDouble(), 40.0);
    Exec(tr, "execute procedure P_PJ00003C(1, 4, 'F')");
    QCOMPARE(Value(tr, "select ERFWAH from T_PJ00001 where PRJNUM = 1").toDouble(), 0.0);
}

KC_TEST_MAIN(TestProjects)
#include "tst_projects.moc"
