// The database storage over a table of its own: the field map and custom
// fields read and written, the dataset's handlers running on every post (they
// number the rows and give an exception its series' values), exception and
// deleted-occurrence rows, several resources in one column, refresh keeping
// the events, and one change signal per update.
#include "support/DbFixture.h"
#include "support/TestMain.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerDBStorage.h"

namespace {
QDateTime At(const char* text) { return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm")); }

// The appointment columns of the calendar, on a small table with a sequence.
struct StorageDb : KcTest::TestDatabase {
    // The order matters: source points to table and storage works through source. Members are
    // destroyed in reverse, so the storage goes first, and the connection of the base class last.
    IBTable table;
    TDataSource source{&table};
    TSchedulerDBStorage storage;
    QStringList handlers;
    StorageDb()
    {
        IBSQL::Exec(Transaction(), "create sequence G_SCH");
        IBSQL::Exec(Transaction(),
                    "create table T_SCH (ID integer not null primary key, CAPTIO varchar(100), TERSTR timestamp, "
                    "TEREND timestamp, TERTYP integer, COLORS integer, LOCATI varchar(100), NOTICE blob sub_type text, "
                    "OPTINS integer, TERPAR integer, RECINX integer, RECINF blob sub_type text, REMDAT timestamp, "
                    "REMMIN integer, REMRES blob sub_type text, TERUSR blob sub_type text, STATUS integer, "
                    "ACTSTR integer, ACTFIN integer, SYSUSR varchar(200), PRIVAT char(1))");
        // Firebird lets the new table be used only after the statements creating it are committed.
        Transaction()->CommitRetaining();
        table.Database = Database();
        table.TableName = QStringLiteral("T_SCH");
        // As the calendar's data module: a number for a new row; an exception
        // takes its series' participants and private flag.
        table.BeforePost = [this](TDataSet* ds) {
            // Noted on each post, so the tests can count how often the dataset was written.
            handlers << QStringLiteral("BeforePost");
            // Only a new row comes without a number. An edited one skips the whole block and keeps
            // its ID, SYSUSR and PRIVAT.
            if (ds->FieldByName("ID")->IsNull()) {
                ds->FieldByName("ID")->SetValue(
                    IBSQL::SelectValue(Transaction(), "select next value for G_SCH from RDB$DATABASE"));
                // TERPAR holds the ID of the pattern, so this is an exception or a deleted
                // occurrence. Whatever the storage put into SYSUSR and PRIVAT is overwritten with
                // the values of the pattern's row.
                if (!ds->FieldByName("TERPAR")->IsNull()) {
                    IBQuery q;
                    q.Database = Database();
                    q.SetSQL("select SYSUSR, PRIVAT from T_SCH where ID = :ID");
                    q.ParamByName("ID")->SetValue(ds->FieldByName("TERPAR")->Value());
                    q.Open();
                    ds->FieldByName("SYSUSR")->SetValue(q.FieldByName("SYSUSR")->Value());
                    ds->FieldByName("PRIVAT")->SetValue(q.FieldByName("PRIVAT")->Value());
                }
            }
        };
        // Each post is committed at once; the retaining form keeps the transaction going, so the
        // table can stay open.
        table.AfterPost = [this](TDataSet*) { Transaction()->CommitRetaining(); };
        table.AfterDelete = [this](TDataSet*) { Transaction()->CommitRetaining(); };
        // Filled by position, so the column names must keep the order in which the map lists its
        // fields.
        storage.FieldMap = {"ID",     "CAPTIO", "TERSTR", "TEREND", "TERTYP", "COLORS", "LOCATI",
                            "NOTICE", "OPTINS", "TERPAR", "RECINX", "RECINF", "REMDAT", "REMMIN",
                            "REMRES", "TERUSR", "STATUS", "ACTSTR", "ACTFIN"};
        // Columns outside the map; events carry them under their own names through CustomField()
        // and SetCustomField().
        storage.CustomFields = {QStringLiteral("SYSUSR"), QStringLiteral("PRIVAT")};
        storage.SetDataSource(&source);
        // Opening comes last: the storage loads its events when the table opens and needs the map
        // and the source by then.
        table.Open();
    }
    // One row as text: caption, type, pattern, occurrence index, resources, SYSUSR, PRIVAT,
    // options and colour. In SQL a null makes the whole concatenation null, so each column that
    // may be null is wrapped in coalesce and shows as an empty part.
    QString Row(int id)
    {
        return IBSQL::SelectValue(Transaction(),
                                  QStringLiteral("select coalesce(CAPTIO, '') || '|' || coalesce(TERTYP, '') || '|' || "
                                                 "coalesce(TERPAR, '') || '|' || coalesce(RECINX, '') || '|' || "
                                                 "coalesce(cast(TERUSR as varchar(100)), '') || '|' || coalesce(SYSUSR, '') "
                                                 "|| '|' || coalesce(PRIVAT, '') || '|' || coalesce(OPTINS, '') || '|' || "
                                                 "coalesce(COLORS, '') from T_SCH where ID = %1")
                                      .arg(id))
            .toString();
    }
    // Counts in the database itself, to set against EventCount(), which tells what the storage
    // holds.
    int Rows() { return IBSQL::SelectValue(Transaction(), "select count(*) from T_SCH").toInt(); }
};
} // namespace

// Every test that writes has its own StorageDb with a new sequence, so IDs start at 1 and can be
// written out in the expected rows.
class TestSchedulerDBStorage : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void eventsRoundTripThroughTheTable();
    void occurrencesBecomeRowsOfTheirSeries();
    void refreshKeepsTheEventsAndUpdatesSignalOnce();
    void failedWriteLeavesNothingHalfDone();
    void resourceColumnText_data();
    void resourceColumnText();
};

void TestSchedulerDBStorage::eventsRoundTripThroughTheTable()
{
    StorageDb db;
    auto e = db.storage.CreateEvent();
    e->Caption = QStringLiteral("Besprechung");
    e->Start = At("2026-03-02 10:00");
    e->Finish = At("2026-03-02 11:30");
    e->Location = QStringLiteral("Raum 3");
    e->Message = QStringLiteral("Tagesordnung: Ä, Ö, Ü");
    e->LabelColor = 6750207;
    e->Options = eoReminder;
    e->ReminderMinutesBeforeStart = 30;
    e->ReminderDate = At("2026-03-02 09:30");
    e->State = 2;
    e->SetResourceIDs({QStringLiteral("ANNA"), QStringLiteral("BERT")});
    e->SetCustomField(QStringLiteral("SYSUSR"), QStringLiteral("<ANNA>;<BERT>"));
    e->SetCustomField(QStringLiteral("PRIVAT"), QStringLiteral("F"));
    db.storage.PostEvent(e);
    QCOMPARE(db.handlers, QStringList({"BeforePost"}));
    // The number was drawn in BeforePost, after the storage had filled the row, so it must be read
    // back into the event.
    QCOMPARE(e->ID.toInt(), 1);
    // Type 0 is a single event, and the two empty parts after it are pattern and occurrence index.
    // The 4 is eoReminder.
    QCOMPARE(db.Row(1), QStringLiteral("Besprechung|0|||<ANNA>;<BERT>|<ANNA>;<BERT>|F|4|6750207"));
    // The event came in through PostEvent and the table reported the new row too; it must still be
    // held once.
    QCOMPARE(db.storage.EventCount(), 1);

    // A second storage over its own table reads the same event.
    IBTable other;
    other.Database = db.Database();
    other.TableName = QStringLiteral("T_SCH");
    TDataSource otherSource(&other);
    TSchedulerDBStorage reader;
    reader.FieldMap = db.storage.FieldMap;
    reader.CustomFields = db.storage.CustomFields;
    reader.SetDataSource(&otherSource);
    // The events are loaded here, with map and source already set.
    other.Open();
    QCOMPARE(reader.EventCount(), 1);
    const TSchedulerEventPtr r = reader.Event(0);
    QCOMPARE(r->Caption, e->Caption);
    QCOMPARE(r->Start, e->Start);
    QCOMPARE(r->Finish, e->Finish);
    QCOMPARE(r->Location, e->Location);
    QCOMPARE(r->Message, e->Message);
    QCOMPARE(r->LabelColor.toInt(), 6750207);
    QCOMPARE(r->Options, int(eoReminder));
    QCOMPARE(r->ReminderDate, e->ReminderDate);
    QCOMPARE(r->ReminderMinutesBeforeStart, 30);
    QCOMPARE(r->State.toInt(), 2);
    QCOMPARE(r->ResourceIDs(), QStringList({"ANNA", "BERT"}));
    // Asked for in small letters: the names of custom fields are found whatever their case.
    QCOMPARE(r->CustomField(QStringLiteral("sysusr")).toString(), QStringLiteral("<ANNA>;<BERT>"));
    // ActualStart is the start's day as a Julian day number, a plain integer without a time, which
    // is why ACTSTR is an integer column.
    QCOMPARE(r->ActualStart.toLongLong(), QDate(2026, 3, 2).toJulianDay());

    // A change goes through Edit/Post of the located row; a delete removes it.
    e->Caption = QStringLiteral("Besprechung (verschoben)");
    // An empty QVariant is written as null, so the last part of the row text below is empty.
    e->LabelColor = QVariant();
    // With one resource left the column changes from the bracketed list to the bare ID. SYSUSR
    // still names both, since the storage doesn't derive custom fields from the resources.
    e->UnshareWithResource(QStringLiteral("BERT"));
    db.storage.PostEvent(e);
    // The handler ran a second time but found an ID, so the row kept number 1.
    QCOMPARE(db.handlers.size(), 2);
    QCOMPARE(db.Row(1), QStringLiteral("Besprechung (verschoben)|0|||ANNA|<ANNA>;<BERT>|F|4|"));
    db.storage.DeleteEvent(e);
    QCOMPARE(db.Rows(), 0);
    QCOMPARE(db.storage.EventCount(), 0);
}

void TestSchedulerDBStorage::occurrencesBecomeRowsOfTheirSeries()
{
    StorageDb db;
    TRecurrenceInfo weekly;
    weekly.Start = At("2026-03-02 09:00");
    // No range is given and the default has no end, which is why ActualFinish is null after
    // posting.
    weekly.Kind = TRecurrenceKind::rkWeekly;
    weekly.WeekDays = wdMonday;
    auto pattern = db.storage.CreateEvent();
    pattern->Caption = QStringLiteral("Jour fixe");
    pattern->Start = weekly.Start;
    pattern->Finish = At("2026-03-02 10:00");
    pattern->EventType = TEventType::etPattern;
    pattern->RecurrenceInfo = EncodeRecurrenceInfo(weekly);
    pattern->ResourceID = QStringLiteral("ANNA");
    pattern->SetCustomField(QStringLiteral("SYSUSR"), QStringLiteral("<ANNA>"));
    pattern->SetCustomField(QStringLiteral("PRIVAT"), QStringLiteral("T"));
    db.storage.PostEvent(pattern);
    QVERIFY(pattern->ActualFinish.isNull()); // no end

    // The third occurrence moved: a new row, numbered and filled by the handler.
    auto third = db.storage.GetEvents(At("2026-03-16 00:00"), At("2026-03-17 00:00")).front();
    third->Start = At("2026-03-17 14:00");
    third->Finish = At("2026-03-17 15:00");
    // A wrong value on purpose: if it survived, the handler would have run too early or not at
    // all.
    third->SetCustomField(QStringLiteral("SYSUSR"), QStringLiteral("<FALSCH>"));
    db.storage.PostEvent(third);
    QCOMPARE(third->ID.toInt(), 2);
    // Type 3 is a changed occurrence, 1 the pattern's ID. The index is 2 because 2, 9 and 16 March
    // count from 0.
    QCOMPARE(db.Row(2), QStringLiteral("Jour fixe|3|1|2|ANNA|<ANNA>|T|0|"));
    // What the handler changed must come back into the event, not only reach the table.
    QCOMPARE(third->CustomField(QStringLiteral("SYSUSR")).toString(), QStringLiteral("<ANNA>"));
    // The fourth deleted: a row of its own.
    db.storage.DeleteEvent(db.storage.GetEvents(At("2026-03-23 00:00"), At("2026-03-24 00:00")).front());
    // Type 4 marks a deleted occurrence; 23 March has index 3. The row is what keeps the rule from
    // producing that date again.
    QCOMPARE(db.Row(3), QStringLiteral("Jour fixe|4|1|3|ANNA|<ANNA>|T|0|"));

    // Read again from the table: the same series.
    db.storage.Refresh();
    QStringList seen;
    for (const auto& e : db.storage.GetEvents(At("2026-03-01 00:00"), At("2026-04-01 00:00")))
        seen << e->Start.toString(QStringLiteral("dd.MM. HH:mm"));
    // The moved occurrence stands in for 16 March, the 23rd is missing, and the 30th comes
    // straight from the rule.
    QCOMPARE(seen, QStringList({"02.03. 09:00", "09.03. 09:00", "17.03. 14:00", "30.03. 09:00"}));
    // Deleting the pattern takes the rows of its exception and its deleted occurrence along, so
    // three rows become none.
    db.storage.DeleteEvent(db.storage.FindEvent(1));
    QCOMPARE(db.Rows(), 0);
}

void TestSchedulerDBStorage::refreshKeepsTheEventsAndUpdatesSignalOnce()
{
    StorageDb db;
    QSignalSpy changed(&db.storage, &TSchedulerStorage::changed);
    // Holds the signal back until the matching EndUpdate(), which sends one for all three posts.
    db.storage.BeginUpdate();
    for (int i = 0; i < 3; ++i) {
        auto e = db.storage.CreateEvent();
        e->Caption = QStringLiteral("Termin %1").arg(i);
        e->Start = At("2026-03-02 08:00").addSecs(3600 * i);
        e->Finish = e->Start.addSecs(1800);
        db.storage.PostEvent(e);
    }
    QCOMPARE(changed.count(), 0);
    db.storage.EndUpdate();
    QCOMPARE(changed.count(), 1);
    // Kept to show later that a refresh updates this very object, so pointers held elsewhere stay
    // good.
    const TSchedulerEventPtr first = db.storage.FindEvent(1);
    // Written past the table, so no handler runs and the ID has to be given. The storage learns of
    // it only through Refresh(). The 1 in OPTINS is what makes AllDay() true below.
    IBSQL::Exec(db.Transaction(), "insert into T_SCH (ID, CAPTIO, TERSTR, TEREND, TERTYP, OPTINS) values "
                                  "(10, 'von anderswo', '2026-03-03 08:00', '2026-03-03 09:00', 0, 1)");
    IBSQL::Exec(db.Transaction(), "update T_SCH set CAPTIO = 'geändert' where ID = 1");
    db.Transaction()->CommitRetaining();
    // Puts the table on a row other than the first, so that it shows if Refresh(), which reads all
    // rows, fails to return to it.
    db.table.Locate(QStringLiteral("ID"), 2);
    // Drops the signal of EndUpdate() and whatever the Locate caused, so that the refresh alone is
    // counted.
    changed.clear();
    db.storage.Refresh();
    QCOMPARE(changed.count(), 1);
    // The three posted events and the one inserted by SQL.
    QCOMPARE(db.storage.EventCount(), 4);
    QCOMPARE(db.storage.FindEvent(1), first); // the same object, read again
    QCOMPARE(first->Caption, QStringLiteral("geändert"));
    QVERIFY(db.storage.FindEvent(10)->AllDay());
    QCOMPARE(db.table.FieldByName("ID")->AsInteger(), 2); // the table kept its row

    // Rows that other code posts or deletes through the table are taken over at once.
    changed.clear();
    // Verified, because Edit() would otherwise change whatever row the table happens to stand on.
    QVERIFY(db.table.Locate(QStringLiteral("ID"), 1));
    db.table.Edit();
    db.table.FieldByName("CAPTIO")->SetValue(QStringLiteral("akzeptiert"));
    db.table.Post();
    QCOMPARE(first->Caption, QStringLiteral("akzeptiert"));
    // One post through the table gives one signal, without a BeginUpdate() around it.
    QCOMPARE(changed.count(), 1);
    QVERIFY(db.table.Locate(QStringLiteral("ID"), 10));
    db.table.Delete();
    QVERIFY(!db.storage.FindEvent(10));
    QCOMPARE(db.storage.EventCount(), 3);
    QCOMPARE(db.storage.FindEvent(1), first);
}

void TestSchedulerDBStorage::failedWriteLeavesNothingHalfDone()
{
    StorageDb db;
    auto e = db.storage.CreateEvent();
    // 150 characters for a varchar(100): the write fails in the database, after the storage has
    // begun its work.
    e->Caption = QString(150, QLatin1Char('x')); // longer than the column
    e->Start = At("2026-03-02 10:00");
    e->Finish = At("2026-03-02 11:00");
    bool failed = false;
    try {
        db.storage.PostEvent(e);
    } catch (const std::exception&) {
        // The error has to reach the caller; the flag lets the checks run after the try block.
        failed = true;
    }
    QVERIFY(failed);
    // An update left open would hold back the change signals of all later writes.
    QVERIFY(!db.storage.IsUpdating());
    // The begun insert must be cancelled. Left in insert state, the table would still carry the
    // refused row.
    QCOMPARE(db.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(db.storage.EventCount(), 0);
    QCOMPARE(db.Rows(), 0);
    // The next write goes through as usual.
    e->Caption = QStringLiteral("kurz");
    // The same object again: after the failure it must still count as new and be inserted, not
    // looked up as an existing row.
    db.storage.PostEvent(e);
    QCOMPARE(db.storage.EventCount(), 1);
    QCOMPARE(db.Rows(), 1);
}

void TestSchedulerDBStorage::resourceColumnText_data()
{
    // A QVariant, because an event's resources may be one ID, a list or nothing.
    QTest::addColumn<QVariant>("resources");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("single");
    QTest::newRow("one") << QVariant(QStringLiteral("ANNA")) << "ANNA" << true;
    // A list of one is written like the bare ID, so the text doesn't tell which of the two it was.
    QTest::newRow("array of one") << QVariant(QStringList{"ANNA"}) << "ANNA" << true;
    // One ID is the beginning of the other, so a plain search for ANN would also hit ANNA; the
    // brackets keep them apart.
    QTest::newRow("several") << QVariant(QStringList{"ANN", "ANNA"}) << "<ANN>;<ANNA>" << false;
    QTest::newRow("none") << QVariant() << "" << false;
}

void TestSchedulerDBStorage::resourceColumnText()
{
    QFETCH(QVariant, resources);
    QFETCH(QString, text);
    QFETCH(bool, single);
    QCOMPARE(EncodeResourceID(resources), text);
    TSchedulerEvent e;
    e.ResourceID = DecodeResourceID(text);
    // Compared as text, since a list of one may come back as a bare ID and still be right.
    QCOMPARE(EncodeResourceID(e.ResourceID), text);
    QVariant one;
    // True for exactly one resource, whether bare or in a list; one is looked at only then.
    QCOMPARE(SingleResourceID(resources, one), single);
    if (single)
        QCOMPARE(one.toString(), QStringLiteral("ANNA"));
    // ANN is not ANNA.
    QCOMPARE(e.IsSharedWithResource(QStringLiteral("ANN")), text.contains(QLatin1String("<ANN>")));
}

KC_TEST_MAIN(TestSchedulerDBStorage)
#include "tst_schedulerdbstorage.moc"
