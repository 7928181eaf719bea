// The datasets against a real database: fetching on demand, writing by key,
// re-reading posted rows, errors that keep the user's values, calculated
// fields, formats, the memory table, queries and procedures.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBStatus.h"
#include "platform/ib/MemTable.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

Q_DECLARE_METATYPE(TFieldType)

namespace {

// A value that notes the thread it is freed on (as a picture must be freed
// on the window's thread).
QList<QThread*> g_probesFreedOn;
struct TThreadProbe {
    TThreadProbe() = default;
    TThreadProbe(const TThreadProbe&) = default;
    TThreadProbe& operator=(const TThreadProbe&) = default;
    ~TThreadProbe()
    {
        if (Noted)
            g_probesFreedOn << QThread::currentThread();
    }
    bool Noted = false;
};

// A table whose trigger draws the key and keeps an upper-case copy of the
// name; STATUS has a default.
void CreateTriggerTable(IBTransaction* tr)
{
    IBSQL::Exec(tr, "create sequence G_TRG");
    IBSQL::Exec(tr, "create table T_TRG (ID integer not null primary key, NAME varchar(40), NAMEUP varchar(40), "
                    "AMOUNT numeric(15,2), STATUS varchar(10) default 'neu', NOTE blob sub_type text)");
    IBSQL::Exec(tr, "create trigger T_TRG_BIU for T_TRG before insert or update as begin "
                    "if (new.ID is null) then new.ID = next value for G_TRG; "
                    "new.NAMEUP = upper(new.NAME); end");
    tr->CommitRetaining();
    IBSQL::Exec(tr, "insert into T_TRG (NAME, AMOUNT) values ('erste', 1)");
    IBSQL::Exec(tr, "insert into T_TRG (NAME, AMOUNT) values ('zweite', 2)");
    tr->CommitRetaining();
}

QString Text(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toString(); }

// A private copy of the database and a table dataset on one of its tables;
// with rows the table is first made with that many numbered rows.
struct TableDb : KcTest::TestDatabase {
    explicit TableDb(const QString& table, int rows = 0)
    {
        if (rows > 0)
            KcTest::CreateNumberedTable(Transaction(), rows, table);
        t.Database = Database();
        t.TableName = table;
    }
    IBTable t;
};

} // namespace

Q_DECLARE_METATYPE(TThreadProbe)

class TestDataSet : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void rowsAreFetchedOnDemand();
    void rowsPostedBeforeTheCursorReachesThemComeOnce();
    void postWritesChangedColumnsByKeyAndRereadsTheRow();
    void insertTakesNewRecordDefaultsAndDatabaseValues();
    void deleteAndCancel();
    void refreshKeepsTheCurrentRecord();
    void failedPostKeepsTheTypedValues_data();
    void failedPostKeepsTheTypedValues();
    void postAsksBeforeOverwritingAnotherWorkplacesChange_data();
    void postAsksBeforeOverwritingAnotherWorkplacesChange();
    void readOnlyDatasetRefusesChanges_data();
    void readOnlyDatasetRefusesChanges();
    void calculatedFieldsFollowFetchAndPost();
    void rowsLetGoOfAreFreedWhereTheirValuesAllow();
    void locateAndLookup_data();
    void locateAndLookup();
    void eventsComeInTheClassicOrder();
    void disabledControlsGiveOneReset();
    void fieldsDescribeTheColumns();
    void displayText_data();
    void displayText();
    void setAsStringReadsGermanInput_data();
    void setAsStringReadsGermanInput();
    void tableSelectAndNames_data();
    void tableSelectAndNames();
    void tableColumnsAndJoin();
    void queryWritesOnlyItsUpdateTable();
    void storedProcedureOutputs();
    void memoryTableKeepsItsRows();
    void gridModeHoldsAWindowOfRows();
    void sourceRowsFollowTheOrder_data();
    void sourceRowsFollowTheOrder();
    void gridModeReadsNextToKnownRows_data();
    void gridModeReadsNextToKnownRows();
    void gridModeAsksNothingPastItsKnownEnd_data();
    void gridModeAsksNothingPastItsKnownEnd();
    void cancelledStatementLeavesTheDatasetUsable();
    void requestsDuringLongWorkWaitForItsStatement();
    void requestsOfEventsOutliveAStoppedWork();
    void stopBeforeTheStatementStartsStopsIt();
};

void TestDataSet::rowsAreFetchedOnDemand()
{
    TableDb db("T_BIG", 3000);
    IBTable& t = db.t;
    t.FetchBlock = 100;
    t.Open();
    QCOMPARE(t.RecordCount(), 100);
    QVERIFY(!t.AllFetched());
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 1);

    // Every saved change commits retaining; the cursor goes on.
    db.Transaction()->CommitRetaining();
    t.SetRecNo(150);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 150);
    QCOMPARE(t.RecordCount(), 200);

    QVERIFY(t.Locate("NAME", "Zeile 777"));
    QCOMPARE(t.RecNo(), 777);
    QCOMPARE(t.RecordCount(), 800);

    t.Last();
    QVERIFY(t.AllFetched());
    QVERIFY(t.Eof());
    QCOMPARE(t.RecordCount(), 3000);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 3000);
    t.Next();
    QVERIFY(t.Eof());
    QCOMPARE(t.RecNo(), 3000);

    int seen = 0;
    t.First();
    QVERIFY(t.Bof());
    while (!t.Eof()) {
        ++seen;
        t.Next();
    }
    QCOMPARE(seen, 3000);
}

void TestDataSet::rowsPostedBeforeTheCursorReachesThemComeOnce()
{
    // An open cursor meets rows that the same transaction writes later; the
    // dataset holds them already and must not show them twice.
    TableDb db("T_BIG", 500);
    IBTable& t = db.t;
    t.FetchBlock = 20;
    t.Open();
    t.Append();
    t.FieldByName("ID")->SetValue(400000);
    t.FieldByName("NAME")->SetValue("neu");
    t.Post();
    t.First();
    t.Edit();
    t.FieldByName("ID")->SetValue(300000); // a new place in the order
    t.Post();
    t.Last();
    QCOMPARE(t.RecordCount(), 501);
    for (int key : {300000, 400000}) {
        int count = 0;
        for (int r = 0; r < t.RecordCount(); ++r)
            count += t.RowValue(r, t.FieldByName("ID")->Index()).toInt() == key;
        QCOMPARE(count, 1);
    }
}

void TestDataSet::postWritesChangedColumnsByKeyAndRereadsTheRow()
{
    TableDb db("T_TRG");
    IBTransaction* tr = db.Transaction();
    CreateTriggerTable(tr);
    IBTable& t = db.t;
    t.Open();
    QCOMPARE(t.KeyFields, QStringList{"ID"});
    QCOMPARE(t.FieldByName("AMOUNT")->AsFloat(), 1.0);

    // Another workplace changes AMOUNT of the same row meanwhile.
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    IBSQL::Exec(&tr2, "update T_TRG set AMOUNT = 99 where ID = 1");
    tr2.Commit();

    t.Edit();
    t.FieldByName("NAME")->SetAsString("geändert");
    QCOMPARE(t.FieldByName("NAME")->OldValue().toString(), QString("erste"));
    QVERIFY(t.Modified());
    t.Post();
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    // The trigger's value shows at once; AMOUNT was not written back.
    QCOMPARE(t.FieldByName("NAMEUP")->AsString(), QString("GEÄNDERT"));
    QCOMPARE(t.FieldByName("AMOUNT")->AsFloat(), 99.0);
    QCOMPARE(Text(tr, "select NAME from T_TRG where ID = 1"), QString("geändert"));
    QCOMPARE(IBSQL::SelectValue(tr, "select AMOUNT from T_TRG where ID = 1").toDouble(), 99.0);
    QCOMPARE(Text(tr, "select NAME from T_TRG where ID = 2"), QString("zweite"));

    // Moving on posts a pending edit; memo values are written too.
    t.Edit();
    t.FieldByName("NOTE")->SetValue("Zeile 1\nZeile 2");
    t.Next();
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    QCOMPARE(Text(tr, "select NOTE from T_TRG where ID = 1"), QString("Zeile 1\nZeile 2"));
}

void TestDataSet::insertTakesNewRecordDefaultsAndDatabaseValues()
{
    TableDb db("T_TRG");
    IBTransaction* tr = db.Transaction();
    CreateTriggerTable(tr);
    IBTable& t = db.t;
    t.OnNewRecord = [](TDataSet* ds) { ds->FieldByName("AMOUNT")->SetValue(12.5); };
    t.Open();
    t.Last();
    t.Append();
    QCOMPARE(t.State(), TDataSetState::dsInsert);
    QCOMPARE(t.RecordCount(), 3);
    QCOMPARE(t.RecNo(), 3);
    QCOMPARE(t.FieldByName("AMOUNT")->AsFloat(), 12.5);
    QVERIFY(t.FieldByName("NAME")->IsNull());
    QVERIFY(!t.Modified()); // defaults are no change of the user's
    t.FieldByName("NAME")->SetValue("dritte");
    t.Post();
    // Key from the generator, trigger copy and column default are shown.
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 3);
    QCOMPARE(t.FieldByName("NAMEUP")->AsString(), QString("DRITTE"));
    QCOMPARE(t.FieldByName("STATUS")->AsString(), QString("neu"));
    QCOMPARE(IBSQL::SelectValue(tr, "select AMOUNT from T_TRG where ID = 3").toDouble(), 12.5);

    // Insert puts the new row before the current one.
    t.First();
    t.Insert();
    QCOMPARE(t.RecNo(), 1);
    QCOMPARE(t.RecordCount(), 4);
    t.FieldByName("NAME")->SetValue("vorne");
    t.Post();
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 4);
    t.Next();
    QCOMPARE(t.FieldByName("NAME")->AsString(), QString("erste"));

    // An untouched insert goes away when the cursor moves.
    t.Append();
    t.First();
    QCOMPARE(t.RecordCount(), 4);
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from T_TRG").toInt(), 4);
}

void TestDataSet::deleteAndCancel()
{
    TableDb db("T_NUM", 5);
    IBTransaction* tr = db.Transaction();
    IBTable& t = db.t;
    t.Open();

    t.SetRecNo(2);
    t.Edit();
    t.FieldByName("NAME")->SetValue("weg");
    t.Cancel();
    QCOMPARE(t.FieldByName("NAME")->AsString(), QString("Zeile 2"));
    QCOMPARE(Text(tr, "select NAME from T_NUM where ID = 2"), QString("Zeile 2"));

    t.Insert();
    t.FieldByName("ID")->SetValue(99);
    t.Cancel();
    QCOMPARE(t.RecordCount(), 5);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 2);

    t.Delete();
    QCOMPARE(t.RecordCount(), 4);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 3);
    QVERIFY(IBSQL::SelectValue(tr, "select NAME from T_NUM where ID = 2").isNull());
    t.Last();
    t.Delete();
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 4);
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from T_NUM").toInt(), 3);
}

void TestDataSet::refreshKeepsTheCurrentRecord()
{
    TableDb db("T_NUM", 10);
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "update T_NUM set ID = -ID");
    IBSQL::Exec(tr, "update T_NUM set ID = -ID * 10"); // 10, 20, ... 100
    tr->CommitRetaining();
    IBTable& t = db.t;
    t.Open();
    QVERIFY(t.Locate("ID", 50));
    QCOMPARE(t.RecNo(), 5);

    // Rows before it appear and its name changes elsewhere.
    IBSQL::Exec(tr, "insert into T_NUM values (1, 'a')");
    IBSQL::Exec(tr, "insert into T_NUM values (2, 'b')");
    IBSQL::Exec(tr, "update T_NUM set NAME = 'neu' where ID = 50");
    int refreshed = 0;
    t.AfterRefresh = [&](TDataSet*) { ++refreshed; };
    t.Refresh();
    QCOMPARE(refreshed, 1);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 50);
    QCOMPARE(t.RecNo(), 7);
    QCOMPARE(t.FieldByName("NAME")->AsString(), QString("neu"));

    // When the record is gone, the position stays.
    IBSQL::Exec(tr, "delete from T_NUM where ID = 50");
    t.Refresh();
    QCOMPARE(t.RecNo(), 7);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 60);
}

void TestDataSet::failedPostKeepsTheTypedValues_data()
{
    QTest::addColumn<bool>("lockConflict");
    QTest::newRow("unique key violated") << false;
    QTest::newRow("row locked by another workplace") << true;
}

void TestDataSet::failedPostKeepsTheTypedValues()
{
    QFETCH(bool, lockConflict);
    TableDb db("T_ST00001");
    IBTable& t = db.t;
    t.Open();
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    if (lockConflict) {
        IBSQL::Exec(&tr2, "update T_ST00001 set MDTEXT = 'dort' where MANDAT = 1");
        t.Edit();
    } else {
        t.Append();
        t.FieldByName("MANDAT")->SetValue(1);
    }
    const TDataSetState state = t.State();
    t.FieldByName("MDTEXT")->SetValue("getippt");
    try {
        t.Post();
        QFAIL("the post did not fail");
    } catch (const EIBError& e) {
        QVERIFY(lockConflict ? e.IsLockConflict() : e.IsUniqueViolation());
    }
    QCOMPARE(t.State(), state);
    QCOMPARE(t.FieldByName("MDTEXT")->AsString(), QString("getippt"));
    QVERIFY(t.Modified());

    // The next post tries again.
    if (lockConflict)
        tr2.Rollback();
    else
        t.FieldByName("MANDAT")->SetValue(2);
    t.Post();
    QCOMPARE(t.State(), TDataSetState::dsBrowse);
    QCOMPARE(Text(db.Transaction(), QString("select MDTEXT from T_ST00001 where MANDAT = %1").arg(lockConflict ? 1 : 2)),
             QString("getippt"));
}

void TestDataSet::postAsksBeforeOverwritingAnotherWorkplacesChange_data()
{
    QTest::addColumn<QString>("theirs");    // what the other workplace commits meanwhile
    QTest::addColumn<QVariantMap>("mine");  // what this dataset changes
    QTest::addColumn<bool>("keepMine");     // the answer to each question
    QTest::addColumn<QStringList>("asked"); // field: theirs -> mine
    QTest::addColumn<QStringList>("stored"); // NAME, AMOUNT, STATUS afterwards
    QTest::newRow("other fields merge without a question")
        << "AMOUNT = 5" << QVariantMap{{"NAME", "hier"}} << true << QStringList{}
        << QStringList{"hier", "5", "neu"};
    QTest::newRow("same field, this value kept")
        << "NAME = 'dort'" << QVariantMap{{"NAME", "hier"}} << true << QStringList{"NAME: dort -> hier"}
        << QStringList{"hier", "1", "neu"};
    QTest::newRow("same field, the other value kept")
        << "NAME = 'dort', AMOUNT = 7" << QVariantMap{{"NAME", "hier"}, {"STATUS", "alt"}} << false
        << QStringList{"NAME: dort -> hier"} << QStringList{"dort", "7", "alt"};
    QTest::newRow("every change left to the other workplace")
        << "NAME = 'dort', STATUS = 'fertig'" << QVariantMap{{"NAME", "hier"}, {"STATUS", "alt"}} << false
        << QStringList{"NAME: dort -> hier", "STATUS: fertig -> alt"} << QStringList{"dort", "1", "fertig"};
    QTest::newRow("both wrote the same value") << "NAME = 'hier'" << QVariantMap{{"NAME", "hier"}} << false
                                               << QStringList{} << QStringList{"hier", "1", "neu"};
    QTest::newRow("emptied elsewhere") << "NAME = null" << QVariantMap{{"NAME", "hier"}} << true
                                       << QStringList{"NAME:  -> hier"} << QStringList{"hier", "1", "neu"};
}

// A post that would overwrite a value another workplace committed after the
// record was read asks which value stays; changes of other fields merge.
void TestDataSet::postAsksBeforeOverwritingAnotherWorkplacesChange()
{
    QFETCH(QString, theirs);
    QFETCH(QVariantMap, mine);
    QFETCH(bool, keepMine);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, stored);
    TableDb db("T_TRG");
    CreateTriggerTable(db.Transaction());
    IBTable& t = db.t;
    t.Open();
    QVERIFY(t.Locate("NAME", "erste"));
    const int id = t.FieldByName("ID")->AsInteger();
    QStringList questions;
    t.OnPostConflict = [&](const TPostConflict& c) {
        questions << QStringLiteral("%1: %2 -> %3").arg(c.Field->FieldName, c.Field->DisplayTextOf(c.Theirs),
                                                        c.Field->DisplayTextOf(c.Mine));
        return keepMine;
    };
    t.Edit();

    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    IBSQL::Exec(&tr2, QString("update T_TRG set %1 where ID = %2").arg(theirs).arg(id));
    tr2.Commit();

    for (auto it = mine.begin(); it != mine.end(); ++it)
        t.FieldByName(it.key())->SetValue(it.value());
    t.Post();
    db.Transaction()->CommitRetaining();
    QCOMPARE(questions, asked);
    const QStringList shown{t.FieldByName("NAME")->AsString(), QString::number(t.FieldByName("AMOUNT")->AsInteger()),
                            t.FieldByName("STATUS")->AsString()};
    QCOMPARE(shown, stored);
    const QString where = QString(" from T_TRG where ID = %1").arg(id);
    QCOMPARE(Text(db.Transaction(), "select NAME" + where), stored[0]);
    QCOMPARE(Text(db.Transaction(), "select cast(AMOUNT as integer)" + where), stored[1]);
    QCOMPARE(Text(db.Transaction(), "select STATUS" + where), stored[2]);
}

void TestDataSet::readOnlyDatasetRefusesChanges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only flag") << "flag";
    QTest::newRow("query without update table") << "query";
    QTest::newRow("table without key") << "nokey";
}

void TestDataSet::readOnlyDatasetRefusesChanges()
{
    QFETCH(QString, kind);
    KcTest::TestDatabase db;
    std::unique_ptr<IBCustomDataSet> ds;
    if (kind == "query") {
        auto q = std::make_unique<IBQuery>();
        q->SetSQL("select * from T_ST00001");
        ds = std::move(q);
    } else {
        auto t = std::make_unique<IBTable>();
        t->TableName = kind == "nokey" ? "T_SY10000" : "T_ST00001";
        t->ReadOnly = kind == "flag";
        ds = std::move(t);
    }
    ds->Database = db.Database();
    ds->Open();
    QVERIFY(!ds->CanModify());
    const std::vector<std::function<void()>> changes = {[&] { ds->Edit(); }, [&] { ds->Insert(); },
                                                        [&] { ds->Append(); }, [&] { ds->Delete(); }};
    for (const auto& change : changes) {
        try {
            change();
            QFAIL("a change was allowed");
        } catch (const EIBError& e) {
            QCOMPARE(e.Message(), QString("Der Datensatz kann nicht geändert werden."));
        }
        QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    }
    QCOMPARE(ds->RecordCount(), 1);
}

void TestDataSet::calculatedFieldsFollowFetchAndPost()
{
    TableDb db("T_NUM", 30);
    IBTable& t = db.t;
    t.FetchBlock = 10;
    TField* calc = t.AddCalculatedField("LABEL", TFieldType::ftString, 40);
    int calls = 0;
    t.OnCalcFields = [&](TDataSet* ds) {
        ++calls;
        ds->FieldByName("LABEL")->SetValue(ds->FieldByName("NAME")->AsString().toUpper() + "/"
                                           + ds->FieldByName("ID")->AsString());
    };
    t.Open();
    QCOMPARE(calls, 10);
    QCOMPARE(calc->FieldKind, TFieldKind::fkCalculated);
    QCOMPARE(calc->Index(), t.FieldCount() - 1);
    QCOMPARE(t.RowValue(9, calc->Index()).toString(), QString("ZEILE 10/10"));
    t.SetRecNo(15);
    QCOMPARE(calls, 20);
    QCOMPARE(calc->AsString(), QString("ZEILE 15/15"));

    // After a post the row is calculated again; outside edit state a data
    // field cannot be set.
    t.Edit();
    t.FieldByName("NAME")->SetValue("x");
    t.Post();
    QCOMPARE(calc->AsString(), QString("X/15"));
    QVERIFY_THROWS_EXCEPTION(EIBError, t.FieldByName("ID")->SetValue(5));
}

void TestDataSet::rowsLetGoOfAreFreedWhereTheirValuesAllow()
{
    // Many rows of plain values may be freed beside; a row holding anything
    // else (a picture, say) is freed on the window's thread, at once.
    TableDb db("T_NUM", 300);
    IBTable& t = db.t;
    t.AddCalculatedField("PROBE", TFieldType::ftUnknown, 0);
    t.OnCalcFields = [](TDataSet* ds) {
        TThreadProbe probe;
        probe.Noted = ds->RecNo() == 250;
        ds->FieldByName("PROBE")->SetValue(QVariant::fromValue(probe));
    };
    t.Open();
    t.Last();
    QCOMPARE(t.RecordCount(), 300);
    const QString name = t.FieldByName("NAME")->AsString();
    g_probesFreedOn.clear();
    t.Close();
    QCOMPARE(g_probesFreedOn, QList<QThread*>{QThread::currentThread()});

    // Plain rows let go of leave the values taken from them, and the
    // dataset opened again, as they were.
    t.OnCalcFields = nullptr;
    t.Open();
    t.Last();
    const QString last = t.FieldByName("NAME")->AsString();
    t.Close();
    t.Open();
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(name, QString("Zeile 300"));
    QCOMPARE(last, QString("Zeile 300"));
    QCOMPARE(t.FieldByName("NAME")->AsString(), QString("Zeile 1"));
}

void TestDataSet::locateAndLookup_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expected"); // MANDAT, 0 = not found
    QTest::newRow("exact") << "MDTEXT" << QVariant("Zweigstelle Süd") << 0 << 3;
    QTest::newRow("wrong case") << "MDTEXT" << QVariant("zweigstelle süd") << 0 << 0;
    QTest::newRow("case-insensitive") << "MDTEXT" << QVariant("zweigstelle süd") << int(loCaseInsensitive) << 3;
    QTest::newRow("partial") << "MDTEXT" << QVariant("Zweig") << int(loPartialKey) << 2;
    QTest::newRow("partial, any case") << "mdtext" << QVariant("ZWEIGSTELLE S")
                                       << int(loPartialKey | loCaseInsensitive) << 3;
    QTest::newRow("number as text") << "MANDAT" << QVariant("3") << 0 << 3;
    QTest::newRow("two fields") << "MANDAT;MDTEXT" << QVariant(QVariantList{2, "Zweigstelle Nord"}) << 0 << 2;
    QTest::newRow("two fields, no match") << "MANDAT;MDTEXT" << QVariant(QVariantList{3, "Zweigstelle Nord"})
                                          << 0 << 0;
    QTest::newRow("null") << "MDTEXT" << QVariant() << 0 << 4;
}

void TestDataSet::locateAndLookup()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, expected);
    TableDb db("T_ST00001");
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "insert into T_ST00001 values (2, 'Zweigstelle Nord')");
    IBSQL::Exec(tr, "insert into T_ST00001 values (3, :T)", {{"T", QString("Zweigstelle Süd")}});
    IBSQL::Exec(tr, "insert into T_ST00001 values (4, null)");
    IBTable& t = db.t;
    t.FetchBlock = 1;
    t.Open();
    QCOMPARE(t.Locate(fields, values, options), expected != 0);
    QCOMPARE(t.FieldByName("MANDAT")->AsInteger(), expected ? expected : 1);
    if (options == 0) {
        t.First();
        QCOMPARE(t.Lookup(fields, values, "MANDAT").toInt(), expected);
        QCOMPARE(t.RecNo(), 1);
    }
}

void TestDataSet::eventsComeInTheClassicOrder()
{
    TableDb db("T_NUM", 3);
    IBTable& t = db.t;
    QStringList log;
    auto note = [&log](const QString& name) { return [&log, name](TDataSet*) { log << name; }; };
    t.BeforeOpen = note("BeforeOpen");
    t.AfterOpen = note("AfterOpen");
    t.BeforeClose = note("BeforeClose");
    t.AfterClose = note("AfterClose");
    t.BeforeEdit = note("BeforeEdit");
    t.AfterEdit = note("AfterEdit");
    t.BeforeInsert = note("BeforeInsert");
    t.AfterInsert = note("AfterInsert");
    t.OnNewRecord = [&log](TDataSet* ds) {
        log << "OnNewRecord";
        ds->FieldByName("ID")->SetValue(10);
    };
    t.BeforePost = note("BeforePost");
    t.AfterPost = note("AfterPost");
    t.BeforeCancel = note("BeforeCancel");
    t.AfterCancel = note("AfterCancel");
    t.BeforeDelete = note("BeforeDelete");
    t.AfterDelete = note("AfterDelete");
    t.BeforeScroll = note("BeforeScroll");
    t.AfterScroll = note("AfterScroll");
    t.AfterRefresh = note("AfterRefresh");

    auto step = [&](const std::function<void()>& action) {
        log.clear();
        action();
        return log.join(' ');
    };
    QCOMPARE(step([&] { t.Open(); }), QString("BeforeOpen AfterOpen AfterScroll"));
    QCOMPARE(step([&] { t.Next(); }), QString("BeforeScroll AfterScroll"));
    QCOMPARE(step([&] { t.Edit(); }), QString("BeforeEdit AfterEdit"));
    t.FieldByName("NAME")->SetValue("x");
    QCOMPARE(step([&] { t.Next(); }), QString("BeforePost AfterPost BeforeScroll AfterScroll"));
    QCOMPARE(step([&] { t.Insert(); }), QString("BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"));
    QCOMPARE(step([&] { t.Cancel(); }), QString("BeforeCancel BeforeScroll AfterCancel AfterScroll"));
    QCOMPARE(step([&] { t.Delete(); }), QString("BeforeDelete BeforeScroll AfterDelete AfterScroll"));
    QCOMPARE(step([&] { t.Refresh(); }), QString("AfterRefresh"));
    QCOMPARE(step([&] { t.Next(); }), QString()); // at the end: nothing moves
    QVERIFY(t.Eof());
    QCOMPARE(step([&] { t.Close(); }), QString("BeforeClose AfterClose"));
}

void TestDataSet::disabledControlsGiveOneReset()
{
    TableDb db("T_NUM", 5);
    IBTable& t = db.t;
    QSignalSpy resets(&t, &TDataSet::dataReset);
    QSignalSpy moves(&t, &TDataSet::currentChanged);
    QSignalSpy changes(&t, &TDataSet::rowChanged);
    t.Open();
    QCOMPARE(resets.count(), 1);

    t.DisableControls();
    t.DisableControls();
    t.Next();
    t.Edit();
    t.FieldByName("NAME")->SetValue("x");
    t.Post();
    t.Refresh();
    t.EnableControls();
    QVERIFY(t.ControlsDisabled());
    QCOMPARE(resets.count(), 1);
    t.EnableControls();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(changes.count(), 0);

    // Nothing happened: no reset.
    t.DisableControls();
    t.EnableControls();
    QCOMPARE(resets.count(), 2);
    t.Next();
    QCOMPARE(moves.count(), 1);
}

void TestDataSet::fieldsDescribeTheColumns()
{
    TableDb db("T_TYPES");
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table T_TYPES (ID bigint not null primary key, C char(5) not null, V varchar(30), "
                    "N numeric(15,2), D date, TS timestamp, X blob, F double precision, S smallint, B boolean)");
    tr->CommitRetaining();
    IBSQL::Exec(tr, "insert into T_TYPES values (1, 'ab', 'Straße', 12.5, '2026-12-01', null, null, 0.5, 3, true)");
    IBTable& t = db.t;
    t.Open();
    const QList<std::tuple<QString, TFieldType, int, bool>> expected = {
        {"ID", TFieldType::ftLargeint, 0, true},   {"C", TFieldType::ftFixedChar, 5, true},
        {"V", TFieldType::ftString, 30, false},    {"N", TFieldType::ftBCD, 2, false},
        {"D", TFieldType::ftDate, 0, false},       {"TS", TFieldType::ftDateTime, 0, false},
        {"X", TFieldType::ftBlob, 0, false},       {"F", TFieldType::ftFloat, 0, false},
        {"S", TFieldType::ftSmallint, 0, false},   {"B", TFieldType::ftBoolean, 0, false}};
    QCOMPARE(t.FieldCount(), int(expected.size()));
    for (const auto& [name, type, size, required] : expected) {
        TField* f = t.FieldByName(name);
        QCOMPARE(f->DataType, type);
        QCOMPARE(f->Size, size);
        QCOMPARE(f->Required, required);
        QCOMPARE(f->Origin, "T_TYPES." + name);
    }
    QCOMPARE(t.FieldByName("C")->AsString(), QString("ab"));
    QCOMPARE(t.FieldByName("D")->AsDate(), QDate(2026, 12, 1));
    QCOMPARE(t.FieldByName("D")->DisplayText(), QString("01.12.2026"));
    QCOMPARE(t.FieldByName("N")->DisplayText(), QString("12,5"));
    QVERIFY(t.FieldByName("B")->AsBoolean());
    QCOMPARE(t.FieldByName("v")->AsString(), QString("Straße"));
    QVERIFY(!t.FindField("NOPE"));
    QVERIFY_THROWS_EXCEPTION(EIBError, t.FieldByName("NOPE"));

    // A binary value goes in and comes back.
    t.Edit();
    t.FieldByName("X")->SetValue(QByteArray("\x00\x01\xff", 3));
    t.FieldByName("TS")->SetAsString("01.12.2026 13:45");
    t.Post();
    QCOMPARE(IBSQL::SelectValue(tr, "select X from T_TYPES").toByteArray(), QByteArray("\x00\x01\xff", 3));
    QCOMPARE(t.FieldByName("TS")->AsDateTime(), QDateTime(QDate(2026, 12, 1), QTime(13, 45)));
}

void TestDataSet::displayText_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    using T = TFieldType;
    QTest::newRow("float plain") << T::ftFloat << "" << QVariant(1234.5) << "1234,5";
    QTest::newRow("float grouped") << T::ftFloat << "#,##0.00" << QVariant(1234567.891) << "1.234.567,89";
    QTest::newRow("small grouped") << T::ftBCD << "#,##0.00" << QVariant(5.0) << "5,00";
    QTest::newRow("negative") << T::ftBCD << "#,##0.00" << QVariant(-1234.5) << "-1.234,50";
    QTest::newRow("rounds to zero") << T::ftFloat << "0.00" << QVariant(-0.004) << "0,00";
    QTest::newRow("optional decimals") << T::ftFloat << "0.0#" << QVariant(2.5) << "2,5";
    QTest::newRow("optional decimals rounded") << T::ftFloat << "0.0#" << QVariant(2.567) << "2,57";
    QTest::newRow("literal suffix") << T::ftBCD << "#,##0.00 €" << QVariant(1500.0) << "1.500,00 €";
    QTest::newRow("quoted literal") << T::ftFloat << "0 'Std.'" << QVariant(7.0) << "7 Std.";
    QTest::newRow("negative section") << T::ftFloat << "#,##0.00;(#,##0.00);-" << QVariant(-12.5) << "(12,50)";
    QTest::newRow("zero section") << T::ftFloat << "#,##0.00;(#,##0.00);-" << QVariant(0.0) << "-";
    QTest::newRow("integer plain") << T::ftInteger << "" << QVariant(1234567) << "1234567";
    QTest::newRow("integer grouped") << T::ftInteger << "#,##0" << QVariant(1234567) << "1.234.567";
    QTest::newRow("integer padded") << T::ftInteger << "000" << QVariant(7) << "007";
    QTest::newRow("hash only, zero") << T::ftInteger << "#,###" << QVariant(0) << "";
    QTest::newRow("date default") << T::ftDate << "" << QVariant(QDate(2026, 3, 1)) << "01.03.2026";
    QTest::newRow("date format") << T::ftDate << "dd.MM.yy" << QVariant(QDate(2026, 3, 1)) << "01.03.26";
    QTest::newRow("date month name") << T::ftDate << "d. MMMM yyyy" << QVariant(QDate(2026, 3, 1)) << "1. März 2026";
    QTest::newRow("timestamp") << T::ftDateTime << "" << QVariant(QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9)))
                               << "01.03.2026 13:05:09";
    QTest::newRow("timestamp at midnight") << T::ftDateTime << "" << QVariant(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))
                                           << "01.03.2026";
    QTest::newRow("timestamp format") << T::ftDateTime << "dd.MM.yyyy HH:mm"
                                      << QVariant(QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9))) << "01.03.2026 13:05";
    QTest::newRow("boolean words") << T::ftBoolean << "Ja;Nein" << QVariant(false) << "Nein";
    QTest::newRow("null") << T::ftFloat << "#,##0.00" << QVariant() << "";
    QTest::newRow("text") << T::ftString << "" << QVariant("Müller & Söhne") << "Müller & Söhne";
}

void TestDataSet::displayText()
{
    QFETCH(TFieldType, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    TMemTable m;
    TField* f = m.AddField("F", type, 40);
    f->DisplayFormat = format;
    m.Open();
    m.Append();
    f->SetValue(value);
    QCOMPARE(f->DisplayText(), expected);
    QCOMPARE(f->DisplayTextOf(value), expected);
}

void TestDataSet::setAsStringReadsGermanInput_data()
{
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // invalid: refused
    using T = TFieldType;
    QTest::newRow("German decimal") << T::ftFloat << "1.234,5" << QVariant(1234.5);
    // A fixed-point field holds its value exactly, at its decimals (10 here).
    QTest::newRow("decimal point") << T::ftBCD << "1234.56" << QVariant::fromValue(IBScaled{12345600000000, 10});
    QTest::newRow("comma") << T::ftFloat << "1,5" << QVariant(1.5);
    QTest::newRow("integer grouped") << T::ftInteger << "1.234" << QVariant(1234);
    QTest::newRow("integer refused") << T::ftInteger << "zwölf" << QVariant();
    QTest::newRow("date") << T::ftDate << "1.2.2026" << QVariant(QDate(2026, 2, 1));
    QTest::newRow("short year") << T::ftDate << "01.02.26" << QVariant(QDate(2026, 2, 1));
    QTest::newRow("date refused") << T::ftDate << "31.02.2026" << QVariant();
    QTest::newRow("timestamp") << T::ftDateTime << "01.02.2026 08:30"
                               << QVariant(QDateTime(QDate(2026, 2, 1), QTime(8, 30)));
    QTest::newRow("boolean") << T::ftBoolean << "Ja" << QVariant(true);
    QTest::newRow("fixed char trimmed") << T::ftFixedChar << "ab  " << QVariant("ab");
}

void TestDataSet::setAsStringReadsGermanInput()
{
    QFETCH(TFieldType, type);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    TMemTable m;
    TField* f = m.AddField("F", type, 10);
    m.Open();
    m.Append();
    if (!expected.isValid()) {
        QVERIFY_THROWS_EXCEPTION(EIBError, f->SetAsString(text));
        QVERIFY(f->IsNull());
        return;
    }
    f->SetAsString(text);
    QCOMPARE(f->Value(), expected);
    // Empty input clears the field.
    f->SetAsString("");
    QVERIFY(f->IsNull());
}

void TestDataSet::tableSelectAndNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("indexName");
    QTest::addColumn<QString>("indexFields");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("by key") << "T_ST00001" << "" << "" << "" << "select T_ST00001.* from T_ST00001 order by MANDAT";
    QTest::newRow("filtered") << "T_ST00001" << "MDTEXT = 'a''b'" << "" << ""
                              << "select T_ST00001.* from T_ST00001 where (MDTEXT = 'a''b') order by MANDAT";
    QTest::newRow("index") << "t_st00001" << "" << "I_ST00001A" << "" << "select T_ST00001.* from T_ST00001 order by MANDAT";
    QTest::newRow("field names") << "T_ST00001" << "" << "" << "MDTEXT;MANDAT"
                                 << "select T_ST00001.* from T_ST00001 order by MDTEXT, MANDAT";
    QTest::newRow("qualified field") << "T_ST00001" << "" << "" << "T_ST00001.MANDAT"
                                     << "select T_ST00001.* from T_ST00001 order by T_ST00001.MANDAT";
    QTest::newRow("no key") << "T_SY10000" << "" << "" << "" << "select T_SY10000.* from T_SY10000";
    QTest::newRow("table with SQL") << "T_ST00001; delete from T_ST00001" << "" << "" << "" << "";
    QTest::newRow("quoted table") << "\"T_ST00001\"" << "" << "" << "" << "";
    QTest::newRow("descending field") << "T_ST00001" << "" << "" << "MDTEXT desc;MANDAT"
                                      << "select T_ST00001.* from T_ST00001 order by MDTEXT desc, MANDAT";
    QTest::newRow("field with SQL") << "T_ST00001" << "" << "" << "MDTEXT collate UNICODE" << "";
    QTest::newRow("qualified field with SQL") << "T_ST00001" << "" << "" << "T_ST00001.MDTEXT desc nulls first" << "";
    QTest::newRow("field of no source") << "T_ST00001" << "" << "" << ".MANDAT" << "";
    QTest::newRow("index with SQL") << "T_ST00001" << "" << "I_ST00001A'" << "" << "";
}

void TestDataSet::tableSelectAndNames()
{
    QFETCH(QString, table);
    QFETCH(QString, filter);
    QFETCH(QString, indexName);
    QFETCH(QString, indexFields);
    QFETCH(QString, expected);
    TableDb db(table);
    IBTable& t = db.t;
    t.Filter = filter;
    t.Filtered = true;
    t.IndexName = indexName;
    t.IndexFieldNames = indexFields;
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EIBError, t.Open());
        QVERIFY(!t.Active());
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select count(*) from T_ST00001").toInt(), 1);
        return;
    }
    QCOMPARE(t.SelectSQL(), expected);
    t.Open();
    QCOMPARE(t.RecordCount(), filter.isEmpty() ? 1 : 0);
    t.Filtered = false;
    QVERIFY(!t.SelectSQL().contains("where"));
}

// A table reads only the columns asked for, still writes by its key, and a
// join narrows the rows without adding columns.
void TestDataSet::tableColumnsAndJoin()
{
    TableDb db("T_KC_COLUMNS", 3);
    IBTable& t = db.t;
    t.SelectColumns = QStringList{"ID"};
    t.Open();
    QCOMPARE(t.FieldCount(), 1);
    QCOMPARE(t.RecordCount(), 3);
    QVERIFY(t.CanModify());
    t.Close();
    t.SelectColumns = QStringList{"NAME", "ID"};
    t.Join = "join (select 2 as KC_NR from RDB$DATABASE) KC_J on KC_J.KC_NR = T_KC_COLUMNS.ID";
    t.Filter = "NAME is not null";
    t.Filtered = true;
    t.Open();
    QCOMPARE(t.FieldCount(), 2);
    QCOMPARE(t.Fields()[0]->FieldName, QString("NAME"));
    QCOMPARE(t.RecordCount(), 1);
    // Its rows are counted without their order.
    QVERIFY(t.OpenSelectSQL().endsWith(" order by ID"));
    QCOMPARE(t.CountSelectSQL() + " order by ID", t.OpenSelectSQL());
    QCOMPARE(t.SourceRecordCount(5), 1);
    t.Edit();
    t.FieldByName("NAME")->SetAsString("zwei");
    t.Post();
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select NAME from T_KC_COLUMNS where ID = 2").toString(),
             QString("zwei"));
}

void TestDataSet::queryWritesOnlyItsUpdateTable()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBQuery q;
    q.Database = db.Database();
    q.SetSQL("insert into T_ST00001 (MANDAT, MDTEXT) values (:NR, :TEXT)");
    q.ParamByName("nr")->SetAsInteger(2);
    q.ParamByName("TEXT")->SetAsString("O'Neill");
    q.ExecSQL();
    QCOMPARE(q.RowsAffected(), 1);
    QVERIFY_THROWS_EXCEPTION(EIBError, q.ParamByName("NOPE"));
    QVERIFY_THROWS_EXCEPTION(EIBError, q.Open()); // not a select

    q.SetSQL("select m.MANDAT, m.MDTEXT, upper(m.MDTEXT) as GROSS from T_ST00001 m where m.MANDAT >= :NR "
             "order by m.MANDAT");
    q.ParamByName("NR")->SetAsInteger(2);
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QVERIFY(!q.CanModify());
    QCOMPARE(q.FieldByName("MDTEXT")->AsString(), QString("O'Neill"));
    QCOMPARE(q.FieldByName("GROSS")->AsString(), QString("O'NEILL"));
    TField* kept = q.FieldByName("MDTEXT");

    q.Close();
    q.UpdateTable = "T_ST00001";
    q.Open();
    QCOMPARE(q.FieldByName("MDTEXT"), kept); // same columns: same fields
    QVERIFY(q.CanModify());
    QCOMPARE(q.KeyFields, QStringList{"MANDAT"});
    q.Edit();
    q.FieldByName("MDTEXT")->SetValue("Nord");
    q.FieldByName("GROSS")->SetValue("egal");
    q.Post();
    QCOMPARE(Text(tr, "select MDTEXT from T_ST00001 where MANDAT = 2"), QString("Nord"));
    q.Append();
    q.FieldByName("MANDAT")->SetValue(3);
    q.FieldByName("MDTEXT")->SetValue("Süd");
    q.Post();
    QCOMPARE(Text(tr, "select MDTEXT from T_ST00001 where MANDAT = 3"), QString("Süd"));
    q.Delete();
    QCOMPARE(IBSQL::SelectValue(tr, "select count(*) from T_ST00001").toInt(), 2);
}

void TestDataSet::storedProcedureOutputs()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create procedure P_SUMME (A integer, B integer) returns (S integer, T varchar(20)) as "
                    "begin S = A + B; T = 'Summe ' || S; end");
    tr->CommitRetaining();
    IBStoredProc p;
    p.Database = db.Database();
    p.StoredProcName = "P_SUMME";
    p.ParamByName("A")->SetAsInteger(2);
    p.ParamByName("b")->SetAsInteger(40);
    p.ExecProc();
    QCOMPARE(p.ParamByName("S")->AsInteger(), 42);
    QCOMPARE(p.ParamByName("T")->AsString(), QString("Summe 42"));
    QVERIFY_THROWS_EXCEPTION(EIBError, p.ParamByName("X"));
    p.StoredProcName = "P_FEHLT";
    QVERIFY_THROWS_EXCEPTION(EIBError, p.ExecProc());
    p.StoredProcName = "P_SUMME(1,2)";
    QVERIFY_THROWS_EXCEPTION(EIBError, p.ExecProc());
}

void TestDataSet::memoryTableKeepsItsRows()
{
    TMemTable m;
    m.AddField("NR", TFieldType::ftInteger);
    m.AddField("TEXT", TFieldType::ftString, 20);
    m.KeyFields = QStringList{"NR"};
    m.Open();
    QVERIFY(m.IsEmpty());
    for (int i = 1; i <= 5; ++i) {
        m.Append();
        m.FieldByName("NR")->SetValue(i);
        m.FieldByName("TEXT")->SetValue(QString("Text %1").arg(i));
        m.Post();
    }
    QCOMPARE(m.RecordCount(), 5);
    QVERIFY(m.Locate("TEXT", "text 3", loCaseInsensitive));
    m.Edit();
    m.FieldByName("TEXT")->SetValue("drei");
    m.Post();
    m.Refresh();
    QCOMPARE(m.FieldByName("NR")->AsInteger(), 3);
    QCOMPARE(m.FieldByName("TEXT")->AsString(), QString("drei"));

    m.Close();
    m.Open();
    QCOMPARE(m.RecordCount(), 5);
    QCOMPARE(m.Lookup("NR", 3, "TEXT").toString(), QString("drei"));
    m.Delete();
    QCOMPARE(m.RecordCount(), 4);

    m.EmptyTable();
    QVERIFY(m.Active());
    QVERIFY(m.IsEmpty());
    m.Close();
    m.Open();
    QVERIFY(m.IsEmpty());
}

void TestDataSet::gridModeHoldsAWindowOfRows()
{
    TableDb db("T_LARGE", 10000);
    IBTable& t = db.t;
    t.FetchBlock = 100;
    t.Open();
    t.SetWindowSize(500);

    // The last row comes without the rows before it.
    t.Last();
    QVERIFY(t.Eof());
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 10000);
    QCOMPARE(t.RecNo(), 10000);
    QVERIFY(t.RecordCount() <= 500);
    t.Next();
    QVERIFY(t.Eof());
    QCOMPARE(t.RecNo(), 10000);

    // Rows before the window come in front; the current record stays.
    const int start = t.WindowStart();
    QCOMPARE(t.FetchEarlier(100), 100);
    QCOMPARE(t.WindowStart(), start - 100);
    QCOMPARE(t.RowValue(0, 0).toInt(), start - 99);
    QCOMPARE(t.RowValue(100, 0).toInt(), start + 1);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 10000);
    QCOMPARE(t.RecNo(), 10000);

    // Moving above the window reads the rows around the target.
    t.MoveBy(-600);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 9400);
    QCOMPARE(t.RecNo(), 9400);
    QVERIFY(t.RecordCount() <= 500);

    // Refresh keeps the focused record in its window.
    t.SetRecNo(9990);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 9990);
    t.Refresh();
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 9990);

    // The database names the position of a row; the window moves there.
    const int position = t.SourceRowOf("NAME containing :X", {{"X", "zeile 7777"}}, 0);
    QCOMPARE(position, 7776);
    QCOMPARE(t.SourceRowOf("NAME containing :X", {{"X", "zeile 7777"}}, 7777), -1);
    QVERIFY(t.GoToSourceRow(position));
    QCOMPARE(t.FieldByName("NAME")->AsString(), QString("Zeile 7777"));
    QVERIFY(t.RecordCount() <= 500);

    // Locate still finds a row at the head, First reads the head again.
    QVERIFY(t.Locate("ID", 5));
    QCOMPARE(t.RecNo(), 5);
    t.Last();
    t.First();
    QVERIFY(t.Bof());
    QCOMPARE(t.WindowStart(), 0);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 1);

    // Without grid mode Last fetches every row, as before.
    t.SetWindowSize(0);
    t.Last();
    QCOMPARE(t.RecordCount(), 10000);
}

void TestDataSet::sourceRowsFollowTheOrder_data()
{
    QTest::addColumn<QString>("order"); // IndexFieldNames
    QTest::newRow("the key") << "NR";
    QTest::newRow("a column down, then the key") << "GRP desc;NR";
    QTest::newRow("the key down") << "NR desc";
    QTest::newRow("a column without the key") << "NAME";
}

// The database names the positions of the rows meeting a condition, one
// after the other, in the dataset's order, also beyond the rows held; a
// text found nowhere costs one pass over the rows as they lie, not a walk
// through the order's index.
void TestDataSet::sourceRowsFollowTheOrder()
{
    QFETCH(QString, order);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table T_ORDER (NR integer not null primary key, GRP integer not null, "
                    "NAME varchar(20) not null)");
    IBSQL::Exec(tr, "create index T_ORDER_GRP on T_ORDER (GRP)");
    tr->CommitRetaining();
    const int rows = 300;
    IBSQL::Exec(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into T_ORDER values (:i, mod(:i, 3), 'Zeile ' || :i); i = i + 1; end end")
                        .arg(rows));
    tr->CommitRetaining();
    IBTable t;
    t.Database = db.Database();
    t.TableName = "T_ORDER";
    t.IndexFieldNames = order;
    t.FetchBlock = 20;
    t.Open();
    t.SetWindowSize(40);

    // The numbers in the order the dataset shows them.
    QList<int> shown;
    for (int i = 1; i <= rows; ++i)
        shown << i;
    const auto name = [](int nr) { return QStringLiteral("Zeile %1").arg(nr); };
    std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        if (order == "GRP desc;NR")
            return std::pair(-(a % 3), a) < std::pair(-(b % 3), b);
        if (order == "NR desc")
            return a > b;
        if (order == "NAME")
            return name(a) < name(b);
        return a < b;
    });
    QList<int> expected, found;
    for (int i = 0; i < rows; ++i)
        if (name(shown[i]).contains("17"))
            expected << i;
    for (int from = 0;;) {
        const int position = t.SourceRowOf("NAME containing :X", {{"X", "17"}}, from);
        QVERIFY(position >= -1);
        if (position < 0)
            break;
        found << position;
        QVERIFY(t.GoToSourceRow(position));
        QCOMPARE(t.FieldByName("NR")->AsInteger(), shown[position]);
        from = position + 1;
    }
    QCOMPARE(found, expected);

    const qint64 before = KcTest::IndexedReads(db.Database(), "T_ORDER");
    QCOMPARE(t.SourceRowOf("NAME containing :X", {{"X", "nirgends"}}, 0), -1);
    QCOMPARE(KcTest::IndexedReads(db.Database(), "T_ORDER") - before, 0);
}

void TestDataSet::gridModeReadsNextToKnownRows_data()
{
    QTest::addColumn<bool>("backwardIndex"); // an index reads the order from its end
    QTest::newRow("index both ways") << true;
    QTest::newRow("index one way") << false;
}

// In grid mode a large source is read next to rows whose place is known
// (held, found, or its end once counted) by the values of its order, not by
// counting off the rows before them; a row found again after the source was
// opened anew comes without the rows before it.
void TestDataSet::gridModeReadsNextToKnownRows()
{
    QFETCH(bool, backwardIndex);
    const int rows = 3000;
    const int window = 200;
    TableDb db("T_LARGE", rows);
    if (backwardIndex) {
        IBSQL::Exec(db.Transaction(), "create descending index T_LARGE_DOWN on T_LARGE (ID)");
        db.Transaction()->CommitRetaining();
    }
    IBTable& t = db.t;
    t.FetchBlock = 50;
    t.Open();
    t.SetWindowSize(window);
    const auto reads = [&] { return KcTest::IndexedReads(db.Database(), "T_LARGE"); };

    // The count beside came: the end needs no count and, read backward, no
    // walk through the rows before it.
    t.NoteSourceRecordCount(rows);
    qint64 before = reads();
    t.Last();
    QCOMPARE(t.FieldByName("ID")->AsInteger(), rows);
    QCOMPARE(t.RecNo(), rows);
    QVERIFY(t.RecordCount() <= window);
    QCOMPARE(t.RowValue(0, 0).toInt(), t.WindowStart() + 1);
    if (backwardIndex)
        QVERIFY2(reads() - before <= window + 2, qPrintable(QString::number(reads() - before)));

    // Rows in front of the window, and after a window far down.
    const int start = t.WindowStart();
    before = reads();
    QCOMPARE(t.FetchEarlier(100), 100);
    QCOMPARE(t.RowValue(0, 0).toInt(), start - 99);
    QCOMPARE(t.WindowStart(), start - 100);
    if (backwardIndex)
        QVERIFY2(reads() - before <= 102, qPrintable(QString::number(reads() - before)));
    QVERIFY(t.GoToSourceRow(1500));
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 1501);
    const int held = t.RecordCount();
    const int last = t.RowValue(held - 1, 0).toInt();
    before = reads();
    QVERIFY(t.FetchMore(50) > 0);
    QCOMPARE(t.RowValue(held, 0).toInt(), last + 1);
    QVERIFY2(reads() - before <= 52, qPrintable(QString::number(reads() - before)));

    // Opened anew (as a refresh reopens) on the last row: found again, the
    // rows before it not fetched.
    QVERIFY(t.Locate("ID", rows));
    t.Close();
    t.Open();
    qint64 fetched = t.FetchedRows();
    QVERIFY(t.Locate("ID", rows));
    QCOMPARE(t.FieldByName("ID")->AsInteger(), rows);
    QCOMPARE(t.RecNo(), rows);
    QVERIFY2(t.FetchedRows() - fetched <= window, qPrintable(QString::number(t.FetchedRows() - fetched)));
    for (int row = 0; row < t.RecordCount(); ++row)
        QCOMPARE(t.RowValue(row, 0).toInt(), t.WindowStart() + row + 1);
    // The same in the middle; the window goes on both ways.
    t.Close();
    t.Open();
    fetched = t.FetchedRows();
    QVERIFY(t.Locate("ID", 2222));
    QCOMPARE(t.RecNo(), 2222);
    QVERIFY2(t.FetchedRows() - fetched <= window, qPrintable(QString::number(t.FetchedRows() - fetched)));
    QCOMPARE(t.RowValue(0, 0).toInt(), t.WindowStart() + 1);
    t.MoveBy(window);
    QCOMPARE(t.FieldByName("ID")->AsInteger(), 2222 + window);

    // A row deleted meanwhile: not found, nothing fetched beyond a window.
    IBSQL::Exec(db.Transaction(), "delete from T_LARGE where ID = 2999");
    db.Transaction()->CommitRetaining();
    t.Close();
    t.Open();
    fetched = t.FetchedRows();
    QVERIFY(!t.Locate("ID", 2999));
    QVERIFY(t.Locate("ID", rows));
    QCOMPARE(t.RecNo(), rows - 1);
    QVERIFY2(t.FetchedRows() - fetched <= window, qPrintable(QString::number(t.FetchedRows() - fetched)));
}

void TestDataSet::gridModeAsksNothingPastItsKnownEnd_data() { gridModeReadsNextToKnownRows_data(); }

// A tenant's rows in grid mode, gone through to the last and back to the
// first round after round: once the end is counted, the rows after the last
// one are not asked for again (the database would walk the tenant's whole
// index to find none), and the rows held stay about a window. The end moves
// with the rows posted here; rows another workplace added come at the end
// read from its end, and with a refresh.
void TestDataSet::gridModeAsksNothingPastItsKnownEnd()
{
    QFETCH(bool, backwardIndex);
    const int rows = 3000;
    const int window = 200;
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    IBSQL::Exec(tr, "create table T_TENANT (MANDAT integer not null, ID integer not null, NAME varchar(20), "
                    "primary key (MANDAT, ID))");
    if (backwardIndex)
        IBSQL::Exec(tr, "create descending index T_TENANT_DOWN on T_TENANT (MANDAT, ID)");
    tr->CommitRetaining();
    IBSQL::Exec(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                   "insert into T_TENANT values (1, :i, 'Zeile ' || :i); "
                                   "insert into T_TENANT values (2, :i, 'Fremd ' || :i); i = i + 1; end end")
                        .arg(rows));
    tr->CommitRetaining();
    IBTable t;
    t.Database = db.Database();
    t.TableName = "T_TENANT";
    t.Filter = "MANDAT = 1";
    t.Filtered = true;
    t.IndexFieldNames = "MANDAT;ID";
    t.FetchBlock = 50;
    t.Open();
    t.SetWindowSize(window);
    const auto reads = [&] { return KcTest::IndexedReads(db.Database(), "T_TENANT"); };
    const auto last = [&](int id, int recNo) {
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), id);
        QCOMPARE(t.RecNo(), recNo);
        QVERIFY(t.AllFetched());
        QCOMPARE(t.RowValue(0, 1).toInt(), t.WindowStart() + 1);
        QVERIFY2(t.RecordCount() <= window, qPrintable(QString::number(t.RecordCount())));
    };
    const auto first = [&] {
        t.First();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 1);
        QVERIFY2(t.RecordCount() <= window + window / 4, qPrintable(QString::number(t.RecordCount())));
    };

    // The first round counts the rows.
    last(rows, rows);
    first();
    // Each later round reads the last window, and no more.
    for (int round = 0; round < 5; ++round) {
        const qint64 before = reads();
        const qint64 fetched = t.FetchedRows();
        last(rows, rows);
        QVERIFY2(t.FetchedRows() - fetched <= window, qPrintable(QString::number(t.FetchedRows() - fetched)));
        QVERIFY2(reads() - before <= window + 2, qPrintable(QString::number(reads() - before)));
        first();
    }
    // Scrolled down to the end a block at a time: the last block asks
    // nothing after it.
    QVERIFY(t.GoToSourceRow(rows - 120));
    while (!t.AllFetched()) {
        const qint64 before = reads();
        t.FetchMore(0);
        QVERIFY2(reads() - before <= 52, qPrintable(QString::number(reads() - before)));
    }
    QCOMPARE(t.RowValue(t.RecordCount() - 1, 1).toInt(), rows);

    // A row posted here at the end: the end moves with it.
    first();
    t.Append();
    t.FieldByName("MANDAT")->SetValue(1);
    t.FieldByName("ID")->SetValue(rows + 1);
    t.FieldByName("NAME")->SetValue("Neu");
    t.Post();
    tr->CommitRetaining();
    first();
    last(rows + 1, rows + 1);

    // A row another workplace added at the end: read from the end, it is
    // the last (with an index that reads backward); a refresh counts again.
    auto other = db.Connect();
    {
        IBTransaction otherTr;
        otherTr.SetDefaultDatabase(other.get());
        otherTr.StartTransaction();
        IBSQL::Exec(&otherTr, QStringLiteral("insert into T_TENANT values (1, %1, 'Anderswo')").arg(rows + 2));
        otherTr.Commit();
    }
    first();
    if (backwardIndex) {
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), rows + 2);
        first();
    }
    t.Refresh();
    first();
    last(rows + 2, rows + 2);
}

void TestDataSet::cancelledStatementLeavesTheDatasetUsable()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    // Runs for minutes unless stopped.
    q.SetSQL("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    QElapsedTimer clock;
    clock.start();
    QString message;
    bool painted = false;
    {
        IBLongWork work(db.Database());
        // The event loop runs while the statement does: the timer stands for
        // the click on "Abbrechen".
        QTimer::singleShot(300, [&] {
            painted = true;
            work.Cancel();
        });
        try {
            q.Open();
        } catch (const EIBError& e) {
            QVERIFY(IBIsCancelled(e));
            message = e.UserMessage();
        }
        QVERIFY(work.Cancelled());
    }
    QVERIFY(painted);
    QCOMPARE(message, QString("Der Vorgang wurde abgebrochen."));
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));

    // The connection and the dataset go on.
    q.Close();
    q.SetSQL("select count(*) from RDB$TYPES");
    q.Open();
    QVERIFY(q.Fields()[0]->AsInteger() > 0);
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select 1 from RDB$DATABASE").toInt(), 1);
}

// While the fetch of long work runs on its thread, the event loop runs: a
// view that asks for rows and a count that a timer starts come meanwhile, on
// the same connection. The view gets nothing until the fetch has ended, the
// count waits for it; neither meets the engine's "request synchronization
// error", and the list ends empty.
void TestDataSet::requestsDuringLongWorkWaitForItsStatement()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    // Reads for a while and finds nothing.
    q.SetSQL("select a.RDB$TYPE from RDB$TYPES a, RDB$CHARACTER_SETS b, RDB$CHARACTER_SETS c "
             "where a.RDB$TYPE + b.RDB$CHARACTER_SET_ID + c.RDB$CHARACTER_SET_ID < 0");
    TDataSource source(&q);
    TDataSetModel model;
    model.SetDataSource(&source);
    int asked = 0;
    bool viewCouldFetch = false;
    int count = -1;
    QString failure;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Open: the statement runs and its first rows are fetched (the
        // event loop runs only while a statement does).
        if (asked > 0 || !q.Active())
            return;
        ++asked;
        try {
            viewCouldFetch = model.canFetchMore({});
            model.fetchMore({});
            count = IBSQL::SelectValue(db.Transaction(), "select count(*) from RDB$DATABASE").toInt();
        } catch (const EIBError& e) {
            failure = e.Message();
        }
    });
    {
        IBLongWork work(db.Database());
        poll.start();
        try {
            q.Open();
        } catch (const EIBError& e) {
            failure += e.Message();
        }
        poll.stop();
    }
    QCOMPARE(asked, 1);
    QCOMPARE(failure, QString());
    QVERIFY(!viewCouldFetch);
    QCOMPARE(count, 1);
    QVERIFY(q.Active());
    QVERIFY(q.AllFetched());
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(model.rowCount(), 0);
}

// "Abbrechen" stops the statement of the work; a request of an event handled
// while that statement ends (a view asking for rows) is no part of the work:
// it waits for the statement and runs.
void TestDataSet::requestsOfEventsOutliveAStoppedWork()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    // Runs for minutes unless stopped.
    q.SetSQL("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    IBLongWork* running = nullptr;
    int count = -1;
    QString failure;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The event loop runs only while the statement does.
        if (!running || count >= 0 || !failure.isEmpty())
            return;
        running->Cancel();
        try {
            count = IBSQL::SelectValue(db.Transaction(), "select count(*) from RDB$DATABASE").toInt();
        } catch (const EIBError& e) {
            failure = e.Message();
        }
    });
    bool stopped = false;
    QElapsedTimer clock;
    clock.start();
    {
        IBLongWork work(db.Database());
        running = &work;
        poll.start();
        try {
            q.Open();
        } catch (const EIBError& e) {
            stopped = IBIsCancelled(e);
        }
        poll.stop();
        running = nullptr;
    }
    QVERIFY(stopped);
    QCOMPARE(failure, QString());
    QCOMPARE(count, 1);
    QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
}

// "Abbrechen" clicked while the worker has not yet handed its statement to
// the engine (a busy machine): the engine finds nothing to stop then, and
// the statement that follows must still be stopped.
void TestDataSet::stopBeforeTheStatementStartsStopsIt()
{
    KcTest::TestDatabase db;
    IBQuery q;
    q.Database = db.Database();
    // Runs for minutes unless stopped.
    q.SetSQL("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d");
    // Hang guard: a statement nobody stopped is stopped after a minute, and
    // the test fails.
    std::atomic<bool> done = false;
    std::atomic<bool> guardStopped = false;
    std::thread guard([&] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            guardStopped = true;
            IBStatus st;
            db.Database()->Attachment()->cancelOperation(&st, fb_cancel_raise);
        }
    });
    bool stopped = false;
    {
        IBLongWork work(db.Database());
        QTimer::singleShot(0, [&work] { work.Cancel(); });
        try {
            IBLongWork::Run(db.Database(), [&q] {
                // The stop comes while the worker has not reached the engine.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                q.Open();
            });
        } catch (const EIBError& e) {
            stopped = IBIsCancelled(e);
        }
    }
    done = true;
    guard.join();
    QVERIFY(stopped);
    QVERIFY2(!guardStopped, "the stop that came before the statement was lost");
}

KC_TEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
