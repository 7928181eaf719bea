// The tenant dialog and the tenant editor against a real database: SYSDBA
// creates, renames, opens and deletes tenants; the checks of the editor; the
// two questions before a deletion; what Cancel does with and without an open
// tenant; and the tenants another user sees.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "core/services/SchedulerService.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace KcData;

namespace {

// Each test makes a database of its own, binds the data modules to it and only then builds the
// tenant dialog, which takes its preselection from CurrentMANDAT as it is made. The dialog's click
// handlers are called directly or reached by simulated keys, and a modal window blocks its caller,
// so a ModalDriver or BoxAnswerer must exist before the call that opens one. Outcomes are read
// from the dialog, from the cursor of T_ST00001, by SQL, and from the globals CurrentMANDAT,
// MANDATFilter, LastDialogResult and QuitRequested.
int Count(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

// Takes the name from the current row whichever column the cursor is in. The column number comes
// from the unsorted view, and the tests use the same number on Grid1Sort, because sorting moves
// rows and not columns. Without a current row the result is an empty string.
QString GridText(const TDB_MANDAT_Form& form)
{
    return form.Grid1->currentIndex().siblingAtColumn(form.Grid1MANDATView->ColumnOf("MDTEXT")).data().toString();
}

// Replaces an edit's text as typed by the user, who then leaves the edit.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Needed for an empty text: keyClicks then types nothing, and the selection alone would leave
    // the old value in the edit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    // QLineEdit sends this signal itself on Return or when it loses the focus. Neither happens
    // here, so leaving the edit has to be announced by hand.
    emit edit->editingFinished();
}

} // namespace

// Qt Test runs the slots in the order declared. A slot ending in _data is no test: it fills the
// table whose rows its namesake then runs through, once for each row. The class has no fields, so
// what one test could pass to the next lies in the program's globals; DataModules resets those of
// the tenant.
class TestTenants : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void sysdbaCreatesRenamesOpensAndDeletesTenants();
    void editorRefusesEmptyOrTakenValues_data();
    void editorRefusesEmptyOrTakenValues();
    void deletionNeedsTwoYes_data();
    void deletionNeedsTwoYes();
    void dialogPreselectsTheLastTenant_data();
    void dialogPreselectsTheLastTenant();
    void importOfferedOnlyWithoutTenants();
    void cancelEndsTheProgramOnlyWithoutOpenTenant_data();
    void cancelEndsTheProgramOnlyWithoutOpenTenant();
    void failedOpeningKeepsThePreviousTenant_data();
    void failedOpeningKeepsThePreviousTenant();
    void otherUsersSeeTheirTenantsOnly_data();
    void otherUsersSeeTheirTenantsOnly();
};

// One tenant's whole life in a single pass, each step building on the one before: number 2 is
// created, renamed to "Filiale", opened, and at last deleted from a second dialog while it is
// open.
void TestTenants::sysdbaCreatesRenamesOpensAndDeletesTenants()
{
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    // Declared after the database and before the dialog. Destruction runs backwards, so the dialog
    // goes while the modules still stand, and the modules go while the connection does.
    DataModules modules(db.Database(), tr);

    TDB_MANDAT_Form form;
    // The testers stay attached for the whole test and check the signals and indexes of both
    // models at every insert, rename and delete, not just at the start.
    QAbstractItemModelTester tester(form.Grid1MANDATView, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sortTester(form.Grid1Sort, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // isVisibleTo tells whether a button would show if the dialog did. The test does not show the
    // dialog, so isVisible would be false for a button that is offered, too.
    for (QPushButton* b : {form.ButtonNew, form.ButtonEdit, form.ButtonDelete})
        QVERIFY(b->isVisibleTo(&form));
    QVERIFY(!form.ButtonImport->isVisibleTo(&form));
    QVERIFY(form.Grid1->isColumnHidden(form.Grid1MANDATView->ColumnOf("MANDAT")));
    QCOMPARE(GridText(form), QString("Mandant 1"));

    // A new tenant: the next number is proposed, the name typed.
    QString proposed;
    {
        // Must live before ButtonNewClick, which returns only when the editor has closed; the
        // driver's timer fires inside the editor's own event loop.
        ModalDriver<TST_MANDAT_Form> create([&proposed](TST_MANDAT_Form* f) {
            proposed = f->EditMANDAT->text();
            QTest::keyClicks(f->EditMDTEXT, "Zweite Firma");
            f->BitBtnOK->click();
        });
        form.ButtonNewClick();
        QCOMPARE(create.Count, 1);
    }
    QCOMPARE(proposed, QString("2"));
    QCOMPARE(LastDialogResult, DialogResult::OK);
    IBTable* tenants = DB_Interbase_Form->T_ST00001;
    QCOMPARE(tenants->FieldByName("MANDAT")->AsInteger(), 2);
    QCOMPARE(GridText(form), QString("Zweite Firma"));
    // Read through the program's own transaction, so this proves the row is stored but not that it
    // is committed. The second connection further down looks at committed data.
    QCOMPARE(Count(tr, "select count(*) from T_ST00001 where MDTEXT = 'Zweite Firma'"), 1);
    QCOMPARE(CurrentMANDAT, -1); // nothing is open until OK
    QVERIFY(MANDATFilter.isEmpty());

    // Renaming: the number cannot change.
    bool numberEnabled = true;
    {
        ModalDriver<TST_MANDAT_Form> rename([&numberEnabled](TST_MANDAT_Form* f) {
            // Read while the editor is open and checked after it has closed: a failing QVERIFY in
            // here would leave only the lambda, not the test.
            numberEnabled = f->EditMANDAT->isEnabled();
            Retype(f->EditMDTEXT, "Filiale");
            f->BitBtnOK->click();
        });
        form.ButtonEditClick();
        QCOMPARE(rename.Count, 1);
    }
    QVERIFY(!numberEnabled);
    QCOMPARE(IBSQL::SelectValue(tr, "select MDTEXT from T_ST00001 where MANDAT = 2").toString(), QString("Filiale"));

    // Opening it: tenant, condition, code tables, events and code lists.
    Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (2, 1, 'Aktiv')");
    // The counterpart with the same status in tenant 1. Were the table not limited to MANDAT = 2,
    // the record count of 1 below would be exceeded. The row also has to survive the deletion of
    // tenant 2.
    Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 1, 'Anderer Mandant')");
    // Opens the tenant on which the table stands, which is still number 2 after the renaming.
    form.BitBtnOKClick();
    QVERIFY(form.Closed());
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(CurrentMANDAT, 2);
    QCOMPARE(CurrentMANDATText, QString("Filiale"));
    QCOMPARE(MANDATFilter, QString("MANDAT = 2"));
    QCOMPARE(DB_Interbase_Form->T_ST00105->RecordCount(), 1);
    QCOMPARE(DB_Interbase_Form->T_ST00105->FieldByName("STATXT")->AsString(), QString("Aktiv"));
    QVERIFY(DB_Events_Form->IBEvents_->Registered());
    QCOMPARE(DB_Events_Form->IBEvents_->Events.size(), 34);
    // The event names end in the tenant's number, so an event registered for another tenant would
    // show here: tenant 1 gives "T_ST00010:1".
    QCOMPARE(DB_Events_Form->IBEvents_->Events.first(), QString("T_ST00010:2"));
    QVERIFY(DB_InterbaseLocal_Form->T_YESNO->Active());
    // SYSDBA has his row in the users table now.
    QCOMPARE(Count(tr, "select count(*) from T_UR00001 where SYSUSR = 'SYSDBA'"), 1);

    // Deleting the open tenant in the change of tenant.
    TDB_MANDAT_Form change;
    QCOMPARE(GridText(change), QString("Filiale"));
    {
        // With no answers given, the answerer presses Yes each time, so both questions are agreed
        // to.
        BoxAnswerer answers;
        change.ButtonDeleteClick();
        QCOMPARE(answers.Texts, QStringList({"Mandant \"Filiale\" wirklich löschen?",
                                             "Sind Sie wirklich sicher?\r\nAlle Daten für diesen Mandanten gehen verloren."}));
    }
    // Deleting the open tenant leaves 0 here, not the -1 that stands before a first opening. The
    // empty condition goes with it.
    QCOMPARE(CurrentMANDAT, 0);
    QVERIFY(MANDATFilter.isEmpty());
    QCOMPARE(GridText(change), QString("Mandant 1"));
    // Committed, with the tenant's rows in the other tables.
    auto other = db.Connect();
    // A connection of its own sees only what the program has committed.
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    QCOMPARE(Count(&otherTr, "select count(*) from T_ST00001"), 1);
    QCOMPARE(Count(&otherTr, "select count(*) from T_ST00105 where MANDAT = 2"), 0);
    QCOMPARE(Count(&otherTr, "select count(*) from T_ST00105 where MANDAT = 1"), 1);
    otherTr.Commit();

    // Without an open tenant Cancel ends the program.
    change.BitBtnCancelClick();
    QVERIFY(QuitRequested);
}

void TestTenants::editorRefusesEmptyOrTakenValues_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // In the name cases 2 is a free number, and in the number cases "Neu" is a free name, so each
    // row has exactly one fault and one possible message.
    QTest::newRow("empty name") << "2" << "" << "Mandant darf nicht leer sein.";
    // Three spaces count as an empty name.
    QTest::newRow("blank name") << "2" << "   " << "Mandant darf nicht leer sein.";
    QTest::newRow("name taken") << "2" << "Mandant 1" << "Mandant bereits vorhanden.";
    QTest::newRow("number taken") << "1" << "Neu" << "Nummer bereits vorhanden.";
    QTest::newRow("empty number") << "" << "Neu" << "Nummer darf nicht leer sein.";
}

void TestTenants::editorRefusesEmptyOrTakenValues()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, message);
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    TDB_MANDAT_Form form;

    QStringList messages;
    bool stayedOpen = false;
    // The action runs inside the open editor. It carries its findings out in variables, because a
    // failed check in the lambda would not end the test.
    ModalDriver<TST_MANDAT_Form> fill([&](TST_MANDAT_Form* f) {
        // The editor opens with a proposed number, so it is replaced and not added to. In the row
        // "empty number" the Backspace removes the proposal and nothing is typed after it.
        Retype(f->EditMANDAT, number);
        QTest::keyClicks(f->EditMDTEXT, name);
        {
            // The click on OK returns only when the message box is closed, so the box needs an
            // answerer made before the click. Its texts are copied out before it is destroyed.
            BoxAnswerer answers;
            f->BitBtnOK->click();
            messages = answers.Texts;
        }
        stayedOpen = f->isVisible();
        // Ends the editor after the refusal; otherwise ButtonNewClick would never return.
        f->BitBtnCancel->click();
    });
    form.ButtonNewClick();
    QCOMPARE(fill.Count, 1);
    QCOMPARE(messages, QStringList{message});
    QVERIFY(stayedOpen);
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // Nothing stored; the dialog is back on the tenant it showed.
    IBTable* tenants = DB_Interbase_Form->T_ST00001;
    // Browse state shows that the record begun for the new tenant was given up and is not left
    // pending in the table.
    QCOMPARE(tenants->State(), TDataSetState::dsBrowse);
    QCOMPARE(tenants->RecordCount(), 1);
    QCOMPARE(tenants->FieldByName("MANDAT")->AsInteger(), 1);
    QCOMPARE(Count(db.Transaction(), "select count(*) from T_ST00001"), 1);
}

void TestTenants::deletionNeedsTwoYes_data()
{
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    // A No to the first question ends the matter, so the second is not asked: one box, not two.
    QTest::newRow("no") << QList<QMessageBox::StandardButton>{QMessageBox::No} << 1 << false;
    QTest::newRow("yes, then no") << QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No} << 2 << false;
    QTest::newRow("yes, yes") << QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Yes} << 2 << true;
}

// Deleting a tenant that is not the open one leaves the open one alone.
void TestTenants::deletionNeedsTwoYes()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    Exec(tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zwei')");
    DataModules modules(db.Database(), tr);
    SetCurrentTenant(1, "Mandant 1");
    // Only the dialog's constructor is meant to see this value; tenant 1 remains the open one.
    CurrentMANDAT = 2; // preselects tenant 2 in the dialog
    TDB_MANDAT_Form form;
    // Put back before the deletion, so that tenant 2 is deleted as a tenant that is not open.
    CurrentMANDAT = 1;
    QCOMPARE(GridText(form), QString("Zwei"));
    {
        BoxAnswerer box(answers);
        form.ButtonDeleteClick();
        QCOMPARE(box.Texts.size(), questions);
    }
    QCOMPARE(Count(tr, "select count(*) from T_ST00001 where MANDAT = 2"), deleted ? 0 : 1);
    // Deleting the open tenant would have set this to 0 and emptied the condition.
    QCOMPARE(CurrentMANDAT, 1);
    QCOMPARE(MANDATFilter, QString("MANDAT = 1"));
}

void TestTenants::dialogPreselectsTheLastTenant_data()
{
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stored tenant") << 3 << "Drei";
    QTest::newRow("first tenant") << 1 << "Mandant 1";
    // Otherwise the first tenant by number.
    QTest::newRow("tenant gone") << 9 << "Mandant 1";
    // The value that DataModules leaves when no tenant was chosen.
    QTest::newRow("no setting") << -1 << "Mandant 1";
}

void TestTenants::dialogPreselectsTheLastTenant()
{
    QFETCH(int, preselected);
    QFETCH(QString, shown);
    KcTest::TestDatabase db;
    Exec(db.Transaction(), "insert into T_ST00001 (MANDAT, MDTEXT) values (3, 'Drei')");
    DataModules modules(db.Database(), db.Transaction());
    // The place matters: the constructor of DataModules sets CurrentMANDAT to -1, and the dialog
    // reads it when it is made.
    CurrentMANDAT = preselected;
    TDB_MANDAT_Form form;
    // The table's cursor and the grid's current row are checked apart, as the grid goes through
    // the sorted model. With 9 preselected both must stand on "Mandant 1", although "Drei" is the
    // grid's first row.
    QCOMPARE(DB_Interbase_Form->T_ST00001->FieldByName("MDTEXT")->AsString(), shown);
    QCOMPARE(GridText(form), shown);
    // The grid lists the tenants by name.
    QCOMPARE(form.Grid1Sort->index(0, form.Grid1MANDATView->ColumnOf("MDTEXT")).data().toString(), QString("Drei"));
}

void TestTenants::importOfferedOnlyWithoutTenants()
{
    KcTest::TestDatabase db;
    // Deleted before the dialog is made, which then finds an empty list.
    Exec(db.Transaction(), "delete from T_ST00001");
    DataModules modules(db.Database(), db.Transaction());
    TDB_MANDAT_Form form;
    for (QPushButton* b : {form.ButtonNew, form.ButtonEdit, form.ButtonDelete, form.ButtonImport})
        QVERIFY(b->isVisibleTo(&form));
    {
        BoxAnswerer box;
        form.BitBtnOKClick();
        QCOMPARE(box.Texts, QStringList{"Kein Mandant ausgewählt."});
    }
    // OK without a tenant only gives the message; the dialog stays for another choice.
    QVERIFY(!form.Closed());
    QCOMPARE(CurrentMANDAT, -1);
}

void TestTenants::cancelEndsTheProgramOnlyWithoutOpenTenant_data()
{
    QTest::addColumn<bool>("tenantOpen");
    QTest::newRow("tenant open") << true;
    QTest::newRow("no tenant open") << false;
}

void TestTenants::cancelEndsTheProgramOnlyWithoutOpenTenant()
{
    QFETCH(bool, tenantOpen);
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    if (tenantOpen)
        SetCurrentTenant(1, "Mandant 1");
    TDB_MANDAT_Form form;
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.Closed());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // With tenant 1 open, Escape just closes the dialog and the condition stays. Without one, the
    // program is asked to quit and the condition is still empty.
    QCOMPARE(QuitRequested, !tenantOpen);
    QCOMPARE(MANDATFilter.isEmpty(), !tenantOpen);
}

void TestTenants::failedOpeningKeepsThePreviousTenant_data()
{
    QTest::addColumn<bool>("startMode");
    QTest::newRow("change of tenant") << false;
    QTest::newRow("start-up") << true;
}

// A tenant that fails to open half way: in a change of tenant the previous
// one is open again in every part; at start-up the choice ends as cancelled.
void TestTenants::failedOpeningKeepsThePreviousTenant()
{
    QFETCH(bool, startMode);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    Exec(tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zwei')");
    Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 1, 'Eins')");
    Exec(tr, "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (2, 1, 'Zwei')");
    DataModules modules(db.Database(), tr);
    // The scheduler of the second tenant cannot be read.
    struct FailingScheduler : SchedulerStandIn {
        // Fails for tenant 2 only, so that going back to tenant 1 can open the scheduler again.
        void OpenScheduler() override
        {
            if (CurrentMANDAT == 2)
                throw std::runtime_error("Terminplaner nicht lesbar");
        }
    };
    // A destructor, because a failed check leaves the test early. The failing scheduler must not
    // stay installed for the tests that follow.
    struct SchedulerReset {
        ~SchedulerReset() { Services::Install(std::unique_ptr<SchedulerService>()); }
    } schedulerReset;
    // In a change of tenant, tenant 1 is first opened in full through a dialog of its own, so that
    // there is a state to return to. At start-up nothing is open beforehand.
    if (!startMode) {
        CurrentMANDAT = 1;
        TDB_MANDAT_Form first;
        first.BitBtnOKClick();
        QCOMPARE(MANDATFilter, QString("MANDAT = 1"));
    }
    Services::Install(std::make_unique<FailingScheduler>());
    TDB_MANDAT_Form form;
    if (startMode)
        form.SetStartMode();
    // OK opens the tenant on which the table stands, so moving the cursor is enough to choose
    // tenant 2.
    QVERIFY(DB_Interbase_Form->T_ST00001->Locate("MANDAT", 2));
    {
        BoxAnswerer box;
        form.BitBtnOKClick();
        QCOMPARE(box.Texts, QStringList{"Der Mandant konnte nicht geöffnet werden:\nTerminplaner nicht lesbar"});
    }
    IBTable* codes = DB_Interbase_Form->T_ST00105;
    IBEvents* events = DB_Events_Form->IBEvents_;
    if (startMode) {
        QVERIFY(form.Closed());
        QVERIFY(QuitRequested);
        QCOMPARE(CurrentMANDAT, -1);
        QVERIFY(MANDATFilter.isEmpty());
        // The parts opened before the scheduler failed have to be closed again, the code tables as
        // well as the events.
        QVERIFY(!codes->Active());
        QVERIFY(!events->Registered());
        return;
    }
    QVERIFY(!form.Closed()); // the user can choose again
    QVERIFY(!QuitRequested);
    QCOMPARE(CurrentMANDAT, 1);
    QCOMPARE(CurrentMANDATText, QString("Mandant 1"));
    QCOMPARE(MANDATFilter, QString("MANDAT = 1"));
    // Each part keeps the tenant in its own way: the table's filter, the procedure's parameter,
    // the names of the events. They are checked one by one, as any of them could have stayed on
    // tenant 2.
    QCOMPARE(codes->Filter, QString("MANDAT = 1"));
    QCOMPARE(codes->RecordCount(), 1);
    // Both tenants have one row with status 1, so the count alone would not tell them apart; the
    // text does.
    QCOMPARE(codes->FieldByName("STATXT")->AsString(), QString("Eins"));
    QCOMPARE(DB_Interbase_Form->P_UR00002A->ParamByName("MANDAT")->AsInteger(), 1);
    QVERIFY(events->Registered());
    QCOMPARE(events->Events.first(), QString("T_ST00010:1"));
}

void TestTenants::otherUsersSeeTheirTenantsOnly_data()
{
    QTest::addColumn<QStringList>("rights"); // "tenant:right"
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("no tenant right") << QStringList() << QStringList();
    // A row in T_UR00005 is not enough: with the right "None" the tenant stays hidden.
    QTest::newRow("right 'None' only") << QStringList{"1:None"} << QStringList();
    QTest::newRow("one tenant") << QStringList{"1:None", "2:ReadWrite"} << QStringList{"Zwei"};
    QTest::newRow("both tenants") << QStringList{"1:ReadWrite", "2:ReadWrite"} << QStringList{"Mandant 1", "Zwei"};
}

// A user other than SYSDBA sees the tenants that T_UR00005 opens to him and
// none of the buttons that change the list; without any he can only cancel.
void TestTenants::otherUsersSeeTheirTenantsOnly()
{
    QFETCH(QStringList, rights);
    QFETCH(QStringList, visible);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    // Declared before the user's connection, so that the connection is closed by the time the
    // destructor drops the user.
    ServerUser user(server, "T");
    user.Grant("select", {"T_ST00001", "T_UR00005"});
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zwei')");
        // "2:ReadWrite" is split at the colon into tenant 2 and right "ReadWrite". The rows are
        // committed before the user's connection starts its transaction.
        for (const QString& r : rights)
            Exec(&tr, "insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (:M, :U, :R)",
                 {{"M", r.section(':', 0, 0).toInt()}, {"U", user.Name}, {"R", r.section(':', 1)}});
        tr.Commit();
    }
    UserConnection connection(server, user);
    // The name has to be given: without it the modules would take the user for SYSDBA, who sees
    // every tenant. They only borrow the connection, which therefore is declared first.
    DataModules modules(connection.Database.get(), connection.Transaction.get(), user.Name);

    TDB_MANDAT_Form form;
    QAbstractItemModelTester tester(form.Grid1Sort, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The import button stays hidden even when the user sees no tenant, where SYSDBA would be
    // offered it.
    for (QPushButton* b : {form.ButtonNew, form.ButtonEdit, form.ButtonDelete, form.ButtonImport})
        QVERIFY(!b->isVisibleTo(&form));
    QStringList shown;
    const int nameColumn = form.Grid1MANDATView->ColumnOf("MDTEXT");
    for (int r = 0; r < form.Grid1Sort->rowCount(); ++r)
        shown << form.Grid1Sort->index(r, nameColumn).data().toString();
    // Read through the sorted model, so the order counts as well as the names.
    QCOMPARE(shown, visible);
    // The list cannot be changed: SYSDBA's keys do nothing.
    QTest::keyClick(&form, Qt::Key_F5);
    // Neither an insertion nor an edit was begun by the key.
    QCOMPARE(DB_Interbase_Form->T_ST00001->State(), TDataSetState::dsBrowse);

    if (visible.isEmpty()) {
        BoxAnswerer box;
        form.BitBtnOKClick();
        QCOMPARE(box.Texts, QStringList{"Kein Mandant ausgewählt."});
        QVERIFY(!form.Closed());
        form.BitBtnCancelClick();
        QVERIFY(QuitRequested);
    }
}

// The moc file included below must stay in this source file: the class with Q_OBJECT is declared
// here and not in a header, so its generated code can be compiled only where the declaration is
// visible.
KC_TEST_MAIN(TestTenants)
#include "tst_tenants.moc"
