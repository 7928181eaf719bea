// The reset tools: the sync rows of the chosen kinds and systems of the
// logged-in user alone go, in one commit (a failure midway deletes
// nothing); the dialog's refusals, its question and its "Fertig"; the
// groupware folders emptied (a store failure midway stops, what was deleted
// stays); after both tools a run exports everything again and imports
// nothing.
#include "support/TestMain.h"

#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "support/MessageBoxes.h"
#include "sync/exchange/EX_DeleteSync.h"
#include "sync/exchange/EX_ResetOutlook.h"
#include "sync/pim/PimFakeStore.h"
#include "sync/support/ExchangeFixture.h"

#include <QCheckBox>
#include <QDir>

using namespace Exchange;
using namespace Pim;
using KcTest::ExchangeDb;
using KcTest::ExecCommitted;

namespace {

// Parallel to LocalKeys by index: SyncTables[t] holds its local key in the column LocalKeys[t], so
// a table added to one needs its column at the same place in the other.
const char* const SyncTables[] = {"T_EX00001", "T_EX00010", "T_EX00020"};
const char* const LocalKeys[] = {"ADRNUM", "TERNUM", "AUFNUM"};

// One row per table for SYSDBA with both systems, for EVA, and for SYSDBA
// in tenant 2.
void AddSyncRows(IBTransaction* tr)
{
    // Four rows in each of three tables make the 12 rows the tests count from. The local key 1 and
    // the SYNNUM 'x' are the same in all of them: rows of one table differ only in tenant, user
    // and system, the three columns the deletion has to tell apart.
    for (int t = 0; t < 3; ++t)
        for (const auto& [tenant, user, system] : {std::tuple{1, "SYSDBA", "Outlook"}, std::tuple{1, "SYSDBA", "Server"},
                                                   std::tuple{1, "EVA", "Outlook"}, std::tuple{2, "SYSDBA", "Outlook"}})
            ExecCommitted(tr,
                          QStringLiteral("insert into %1 (MANDAT, SYSUSR, SYNTYP, %2, SYNNUM) values (:M, :U, :S, 1, 'x')")
                              .arg(QLatin1String(SyncTables[t]), QLatin1String(LocalKeys[t])),
                          {{QStringLiteral("M"), tenant}, {QStringLiteral("U"), QString::fromLatin1(user)},
                           {QStringLiteral("S"), QString::fromLatin1(system)}});
}

// "table:tenant:user:system" of every sync row.
QStringList SyncRows(IBTransaction* tr)
{
    // The order is fixed, by table as in SyncTables and then by tenant, user and system, so that
    // two lists can be compared as they stand.
    QStringList rows;
    for (const char* table : SyncTables)
        for (const QVariantList& r : IBSQL::SelectRows(
                 tr, QStringLiteral("select MANDAT, SYSUSR, SYNTYP from %1 order by 1, 2, 3").arg(QLatin1String(table))))
            rows << QStringLiteral("%1:%2:%3:%4").arg(QLatin1String(table), r[0].toString(), r[1].toString(), r[2].toString());
    return rows;
}

// Works on its own copy and keeps the order of what remains. An entry of gone that matches no row
// drops nothing here; scope() still notices it, as its count of the remaining rows is
// before.size() - gone.size().
QStringList Without(QStringList rows, const QStringList& gone)
{
    for (const QString& g : gone)
        rows.removeAll(g);
    return rows;
}

// A store whose deletion fails at the given one.
class TFailingStore : public TPimFakeStore {
public:
    // Counted from 1: with 2 the first deletion goes through and the second throws. A number above
    // the deletions to come lets all of them pass.
    int FailAt = 2;
    // Counts attempts, the failing one included, and runs on over several calls; a test that uses
    // the store again has to set it back to 0.
    int Deleted = 0;

protected:
    void RemoveItem(const TPimItem& iItem) override
    {
        // Thrown before the base class is reached, so the item whose deletion fails stays in the
        // store. The comparison is for equality: just the one attempt fails, later ones would
        // succeed.
        if (++Deleted == FailAt)
            throw EPimError("Testfehler beim Löschen");
        TPimFakeStore::RemoveItem(iItem);
    }
};

// With a count of 0 the folder is opened and nothing is added.
void Fill(IPimStore& store, TPimFolder folder, TPimItemKind kind, int count)
{
    store.OpenFolder(folder);
    for (int i = 0; i < count; ++i) {
        TPimItem item = store.Add(folder, kind);
        store.Save(item);
    }
}

} // namespace

// Each test sets up its own ExchangeDb and rows, so none depends on what another deleted. scope()
// runs once for each row of scope_data().
class TestSyncReset : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void scope_data();
    void scope();
    void failureDeletesNothing();
    void dialog();
    void emptyFolders();
    void bothToolsThenRun();
};

void TestSyncReset::scope_data()
{
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("date");
    QTest::addColumn<bool>("todo");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("groupware");
    // The rows expected to go, spelled as SyncRows() gives them; an empty refusal means that the
    // deletion is run.
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QString>("refusal");
    // Both systems are chosen here, so the refusal can come only from the missing kind; the next
    // row turns this round.
    QTest::newRow("nothing") << false << false << false << true << true << QStringList{} << "Kein Objekt ausgewählt.";
    QTest::newRow("no system") << true << true << true << false << false << QStringList{} << "Kein System ausgewählt.";
    QTest::newRow("groupware addresses and to-dos")
        << true << false << true << false << true
        << QStringList{"T_EX00001:1:SYSDBA:Outlook", "T_EX00020:1:SYSDBA:Outlook"} << "";
    QTest::newRow("server appointments") << false << true << false << true << false
                                         << QStringList{"T_EX00010:1:SYSDBA:Server"} << "";
    // Six of the 12 rows go. EVA's row and the one of tenant 2 stay in each table although their
    // system is chosen too.
    QTest::newRow("everything") << true << true << true << true << true
                                << QStringList{"T_EX00001:1:SYSDBA:Outlook", "T_EX00001:1:SYSDBA:Server",
                                               "T_EX00010:1:SYSDBA:Outlook", "T_EX00010:1:SYSDBA:Server",
                                               "T_EX00020:1:SYSDBA:Outlook", "T_EX00020:1:SYSDBA:Server"}
                                << "";
}

void TestSyncReset::scope()
{
    QFETCH(bool, address);
    QFETCH(bool, date);
    QFETCH(bool, todo);
    QFETCH(bool, server);
    QFETCH(bool, groupware);
    QFETCH(QStringList, gone);
    QFETCH(QString, refusal);
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    AddSyncRows(tr);
    const QStringList before = SyncRows(tr);
    TSyncReset choice;
    choice.Address = address, choice.Date = date, choice.ToDo = todo, choice.Server = server, choice.Groupware = groupware;
    QCOMPARE(SyncResetRefusal(choice), refusal);
    if (refusal.isEmpty())
        DeleteSyncRows(tr, SyncResetTables(choice), choice, 1, QStringLiteral("SYSDBA"));
    // Counted through the database and not through tr: a transaction sees its own uncommitted
    // deletions, so SyncRows(tr) alone would not show that they were committed. For "everything"
    // the three counts add up to 12 - 6 = 6.
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select count(*) from T_EX00001")).value(0).toInt()
                 + KcTest::CommittedRows(db, QStringLiteral("select count(*) from T_EX00010")).value(0).toInt()
                 + KcTest::CommittedRows(db, QStringLiteral("select count(*) from T_EX00020")).value(0).toInt(),
             int(before.size() - gone.size()));
    QCOMPARE(SyncRows(tr), Without(before, gone));
}

// The to-do rows refuse their deletion: the address rows deleted before
// them come back, and the error says why.
void TestSyncReset::failureDeletesNothing()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    AddSyncRows(tr);
    const QStringList before = SyncRows(tr);
    // Firebird puts DDL into effect at the commit: the exception is committed before the trigger
    // that names it, and the trigger before the deletion that is to meet it.
    IBSQL::Exec(tr, QStringLiteral("create exception E_TEST_RESET 'Testfehler beim Zurücksetzen'"));
    tr->CommitRetaining();
    IBSQL::Exec(tr, QStringLiteral("create trigger TR_TEST_RESET for T_EX00020 before delete as begin "
                                   "exception E_TEST_RESET; end"));
    tr->CommitRetaining();
    TSyncReset choice;
    choice.Address = choice.Date = choice.ToDo = choice.Groupware = true;
    QString message;
    // If nothing is thrown, message stays empty and the check after the block fails.
    try {
        DeleteSyncRows(tr, SyncResetTables(choice), choice, 1, QStringLiteral("SYSDBA"));
    } catch (const EIBError& e) {
        message = e.UserMessage();
    }
    QVERIFY2(message.contains(QStringLiteral("Testfehler beim Zurücksetzen")), qPrintable(message));
    // The test rolls nothing back itself: that the rows are there again in tr is the work of
    // DeleteSyncRows alone. Had the address deletion been committed by itself, the count below
    // would be 3 and not 4.
    QCOMPARE(SyncRows(tr), before);
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select count(*) from T_EX00001")), QStringList{QStringLiteral("4")});
}

// The dialog: its refusal, its question naming the user, "Fertig".
void TestSyncReset::dialog()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    AddSyncRows(tr);
    TEX_DeleteSync_Form form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Löschen"));
    TEX_ResetOutlook_Form reset;
    {
        // "Nichts ausgewählt." before anything is asked.
        KcTest::BoxAnswerer boxes;
        reset.ButtonDeleteClick();
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Nichts ausgewählt.")});
    }
    form.show();
    reset.show();
    QTest::qWait(30);
    // The pictures go to the temporary folder under fixed names, replacing those of the last run;
    // no check rests on them.
    form.grab().save(QDir::temp().filePath(QStringLiteral("kc_deletesync.png")));
    reset.grab().save(QDir::temp().filePath(QStringLiteral("kc_resetgroupware.png")));
    {
        KcTest::BoxAnswerer boxes;
        form.ButtonDeleteClick();
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Kein Objekt ausgewählt.")});
    }
    // Ticks all three kinds and, with false, the groupware system alone; the last deletion below
    // runs with this choice.
    form.SelectSystem(false);
    QVERIFY(form.CheckAddress->isChecked() && form.CheckDate->isChecked() && form.CheckTask->isChecked());
    QVERIFY(form.CheckOutlook->isChecked() && !form.CheckServer->isChecked());
    {
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        form.ButtonDeleteClick();
        QCOMPARE(boxes.Titles.value(0), QStringLiteral("Bestätigung"));
        QVERIFY2(boxes.Texts.value(0).contains(QStringLiteral("Alle Synchronisations-Informationen für \"SYSDBA\" werden gelöscht.")),
                 qPrintable(boxes.Texts.value(0)));
        // One box only: after "No" there is no "Fertig", and all 12 rows are still there.
        QCOMPARE(boxes.Texts.size(), 1);
        QCOMPARE(SyncRows(tr).size(), 12);
    }
    KcTest::BoxAnswerer boxes({QMessageBox::Yes});
    form.ButtonDeleteClick();
    // Index 0 is the question, index 1 the closing message.
    QCOMPARE(boxes.Texts.value(1), QStringLiteral("Fertig"));
    // 12 - 3: one row per table went. Had tenant 2 or EVA been touched as well, fewer would
    // remain.
    QCOMPARE(SyncRows(tr).size(), 9);
}

// The chosen folders are emptied, the others stay; a failure midway stops
// with what was deleted gone.
void TestSyncReset::emptyFolders()
{
    ExchangeDb db;
    TFailingStore store;
    // Out of reach of the five deletions that follow, so the first part runs without a failure.
    store.FailAt = 100;
    store.Connect();
    Fill(store, TPimFolder::Contacts, TPimItemKind::Contact, 2);
    Fill(store, TPimFolder::Calendar, TPimItemKind::Appointment, 3);
    Fill(store, TPimFolder::Tasks, TPimItemKind::Task, 2);
    // The result is the number of items deleted over all folders given, 3 + 2.
    QCOMPARE(EmptyGroupwareFolders(store, {TPimFolder::Calendar, TPimFolder::Tasks}), 5);
    for (const auto& [folder, count] : {std::pair{TPimFolder::Contacts, 2}, std::pair{TPimFolder::Calendar, 0},
                                        std::pair{TPimFolder::Tasks, 0}}) {
        store.OpenFolder(folder);
        QCOMPARE(store.Count(folder), count);
    }
    Fill(store, TPimFolder::Tasks, TPimItemKind::Task, 3);
    // The counter stands at 5 from the first part; without this the next attempt would be the
    // sixth and FailAt = 2 would never be met.
    store.Deleted = 0;
    store.FailAt = 2;
    QString message;
    try {
        EmptyGroupwareFolders(store, {TPimFolder::Tasks, TPimFolder::Contacts});
    } catch (const EPimError& e) {
        message = e.Message();
    }
    QCOMPARE(message, QStringLiteral("Testfehler beim Löschen"));
    store.OpenFolder(TPimFolder::Tasks);
    // Of three to-dos the first is gone, the second failed and the third was not tried. The
    // contacts, named after the to-dos in the call, were not reached.
    QCOMPARE(store.Count(TPimFolder::Tasks), 2);
    store.OpenFolder(TPimFolder::Contacts);
    QCOMPARE(store.Count(TPimFolder::Contacts), 2);
}

// After both tools, a two-way run exports every local record again and
// imports nothing.
void TestSyncReset::bothToolsThenRun()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    KcTest::ListAnswers answers;
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT) "
                                     "values (1, 1, 'Eins', 'SYSDBA', '2025-06-01 08:00:00', '2026-04-20')"));
    TPimFakeStore store;
    store.Connect();
    Fill(store, TPimFolder::Tasks, TPimItemKind::Task, 0);
    // This run makes the starting state: the to-do as an item in the store and a sync row that
    // pairs the two.
    EX_OutlookToDo_Form->ExchangeToDo(store, 0, false);
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 1);
    store.Connect();
    EmptyGroupwareFolders(store, {TPimFolder::Tasks});
    TSyncReset choice;
    choice.ToDo = choice.Groupware = true;
    // Both steps are needed before the next run: with the sync row left, the missing item would
    // count as deleted there; with the item left, it would stand in the folder without a pair.
    DeleteSyncRows(tr, SyncResetTables(choice), choice, 1, QStringLiteral("SYSDBA"));
    EX_OutlookToDo_Form->ExchangeToDo(store, 0, false);
    // Again 1 and not 2: the counts are those of the last run alone.
    QCOMPARE(EX_OutlookToDo_Form->Counts.OLAdd, 1);
    QCOMPARE(EX_OutlookToDo_Form->Counts.DBAdd + EX_OutlookToDo_Form->Counts.DBDelete, 0);
    QVERIFY(answers.Hints.isEmpty());
}

KC_TEST_MAIN(TestSyncReset)
#include "tst_syncreset.moc"
