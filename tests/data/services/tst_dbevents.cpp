// Code tables refresh when another workstation changes them: the database
// posts "table:tenant", the events module listens for the open tenant's
// names and refreshes the matching table of the main data module on the
// user-interface thread.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/app/Global_Bar.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBQuery.h"

#include <QAbstractItemModelTester>
#include <QProgressBar>
#include <QThread>

using namespace KcData;

namespace {

// Counts the refreshes of every code table and notes the thread they ran on.
struct RefreshSpy {
    RefreshSpy()
    {
        // Each handler is replaced when the spy is created, so refreshes before that are not
        // counted. The handlers capture this, so the spy must stay at its address for as long as
        // refreshes can run.
        for (const QString& name : TDB_Interbase_Form::CodeTableNames())
            DB_Interbase_Form->CodeTable(name)->AfterRefresh = [this, name](TDataSet*) {
                Refreshed << name;
                // The flag latches: one refresh on a wrong thread leaves it false, however many
                // correct ones follow.
                OnUiThread = OnUiThread && QThread::currentThread() == qApp->thread();
            };
    }
    QStringList Refreshed;
    bool OnUiThread = true;
};

// Opens a tenant's code tables and registers its events.
void OpenTenant(int mandat)
{
    // The tenant is set first because the tables and the event names are taken for it: with 3, the
    // registered names end in ":3".
    SetCurrentTenant(mandat, QString());
    DB_Interbase_Form->OpenTables();
    DB_Events_Form->LoadEvents();
}

void InsertStatus(IBDatabase* db, int mandat, int code)
{
    // Firebird delivers posted events when the posting transaction commits, so the row gets a
    // transaction of its own and the Commit is what lets the listeners hear of it.
    IBTransaction tr;
    tr.SetDefaultDatabase(db);
    IBSQL::Exec(&tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (:M, :C, 'Neu')",
                {{"M", mandat}, {"C", code}});
    tr.Commit();
}

} // namespace

class TestDBEvents : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rowOfAnotherWorkstationRefreshesTheTable_data();
    void rowOfAnotherWorkstationRefreshesTheTable();
    void onlyTheOpenTenantsEventsArrive();
    void eventNamesMatchExactly_data();
    void eventNamesMatchExactly();
};

void TestDBEvents::rowOfAnotherWorkstationRefreshesTheTable_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestDBEvents::rowOfAnotherWorkstationRefreshesTheTable()
{
    QFETCH(bool, server);
    std::unique_ptr<KcTest::TestDatabase> file;
    std::unique_ptr<KcTest::ServerDatabase> remote;
    std::unique_ptr<IBDatabase> db, other;
    // Both data rows run the same steps over two connections, db for the modules and other as the
    // second workstation. Only the kind of database differs.
    if (server) {
        if (!KcTest::ServerDatabase::Available())
            QSKIP("no Firebird server (run through the test command)");
        remote = std::make_unique<KcTest::ServerDatabase>();
        db = remote->Connect();
        other = remote->Connect();
    } else {
        file = std::make_unique<KcTest::TestDatabase>();
        db = file->Connect();
        other = file->Connect();
    }
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    // The rows inserted here are not committed by the test. The modules see them because they are
    // given the same transaction.
    tr.StartTransaction();
    Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (3, 'Drei')");
    Exec(&tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (3, 1, 'Alt')");
    DataModules modules(db.get(), &tr);
    {
        TProgressBarScope bar(51, true);
        OpenTenant(3);
        QCOMPARE(Global_Bar_Form->ProgressBar->value(), 38); // the tables and the events
    }
    QCOMPARE(DB_Events_Form->IBEvents_->Events.size(), 34);
    for (const QString& name : DB_Events_Form->IBEvents_->Events)
        QVERIFY2(name.endsWith(":3"), qPrintable(name));

    IBTable* status = DB_Interbase_Form->T_ST00105;
    TDataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetDataSource(DB_Interbase_Form->DataSourceOf("T_ST00105"));
    QCOMPARE(model.rowCount(), 1);
    RefreshSpy spy;
    QTest::qWait(200); // the first answer of the server only sets the counts

    InsertStatus(other.get(), 3, 2);
    // The event comes in through the event loop, so the test has to wait for it. The whole list is
    // compared, so a refresh of some other table before it does not match.
    QTRY_COMPARE(spy.Refreshed, QStringList{"T_ST00105"});
    QVERIFY(spy.OnUiThread);
    QCOMPARE(status->RecordCount(), 2);
    QCOMPARE(model.rowCount(), 2);
    // The current row stays.
    QCOMPARE(status->FieldByName("STATUS")->AsInteger(), 1);
}

void TestDBEvents::onlyTheOpenTenantsEventsArrive()
{
    KcTest::TestDatabase file;
    auto db = file.Connect();
    auto other = file.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (3, 'Drei')");
    Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (4, 'Vier')");
    DataModules modules(db.get(), &tr);
    OpenTenant(3);
    RefreshSpy spy;
    QTest::qWait(200);
    InsertStatus(other.get(), 4, 1);
    // A QTRY check would pass at once on the still empty list. The fixed wait gives a wrongly
    // registered event the time to arrive.
    QTest::qWait(500);
    QVERIFY(spy.Refreshed.isEmpty());

    // After the change of tenant only the new tenant's names are registered.
    OpenTenant(4);
    for (const QString& name : DB_Events_Form->IBEvents_->Events)
        QVERIFY2(name.endsWith(":4"), qPrintable(name));
    // The one row is status 1 of tenant 4, which the other connection committed before the change
    // of tenant.
    QCOMPARE(DB_Interbase_Form->T_ST00105->RecordCount(), 1);
    QTest::qWait(200);
    InsertStatus(other.get(), 3, 1);
    // Statuses 1 and 2 of tenant 4 give the count of 2 below; the tenant 3 row inserted just
    // before is not in it. The spy is still the first one, so the single entry also shows that
    // opening the tables again counted no refresh.
    InsertStatus(other.get(), 4, 2);
    QTRY_COMPARE(spy.Refreshed, QStringList{"T_ST00105"});
    QCOMPARE(DB_Interbase_Form->T_ST00105->RecordCount(), 2);
}

void TestDBEvents::eventNamesMatchExactly_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("refreshed");
    QTest::newRow("code table of the tenant") << "T_ST00105:3" << QStringList{"T_ST00105"};
    QTest::newRow("last code table") << "T_ST00802:3" << QStringList{"T_ST00802"};
    QTest::newRow("another tenant") << "T_ST00105:4" << QStringList();
    QTest::newRow("letter case") << "t_st00105:3" << QStringList();
    QTest::newRow("no code table") << "T_AD00001:3" << QStringList();
}

void TestDBEvents::eventNamesMatchExactly()
{
    QFETCH(QString, event);
    QFETCH(QStringList, refreshed);
    KcTest::TestDatabase db;
    Exec(db.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (3, 'Drei')");
    DataModules modules(db.Database(), db.Transaction());
    SetCurrentTenant(3, "Drei");
    DB_Interbase_Form->OpenTables();
    RefreshSpy spy;
    // The handler is called directly, without LoadEvents or a posted event, so the refresh has run
    // when the call returns and no waiting is needed.
    DB_Events_Form->EventAlert(event, 1);
    QCOMPARE(spy.Refreshed, refreshed);
}

KC_TEST_MAIN(TestDBEvents)
#include "tst_dbevents.moc"
