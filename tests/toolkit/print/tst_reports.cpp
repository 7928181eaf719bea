// Saved reports against a real database: a report saved and loaded per
// tenant and window (columns, grouping, sorting, page layout, filter values),
// private and shared reports of two users (also two accounts of the
// server), a save that fails half way, a rename onto a name in use, and
// hostile names and filter values that stay data.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "data/support/DataTestSupport.h"

#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "data/connection/DB_Catalogue.h"
#include "data/users/Global_UserDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterDatabase.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"
#include "toolkit/print/Global_ReportEdit.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Every report lookup below goes by this window name. Count binds it as FORNAM, so rows saved
// under a different name would not be counted.
const QString Window = "AD_AddressList_Form";

// The fixture's base is constructed before Modules, which needs its Database() and Transaction().
// The constructor body then picks tenant 1, so a test starts there unless it calls SetTenant
// itself.
struct ReportsDb : KcTest::TestDatabase {
    KcData::DataModules Modules{Database(), Transaction()};
    ReportsDb() { SetTenant(1); }
    // Sets the tenant number and the SQL condition made from it together, because code may read
    // either one: 2 gives "MANDAT = 2". It is static so that the server test can use it without
    // opening this fixture's database.
    static void SetTenant(int mandat)
    {
        CurrentMANDAT = mandat;
        MANDATFilter = QString("MANDAT = %1").arg(mandat);
    }
    // Counts over all tenants, as the query has no MANDAT condition. The table name is pasted in
    // because SQL cannot bind an identifier; the report name is bound, so it may hold quotes.
    // Without tr the count runs in the fixture's own transaction and sees its uncommitted rows
    // too.
    int Count(const QString& table, const QString& report, IBTransaction* tr = nullptr)
    {
        return IBSQL::SelectValue(tr ? tr : Transaction(),
                                  "select count(*) from " + table + " where FORNAM = :F and REPORT = :R",
                                  {{"F", Window}, {"R", report}})
            .toInt();
    }
    // Rows per report table of a report, T_RP00001 .. T_RP00006.
    QList<int> Rows(const QString& report, IBTransaction* tr = nullptr)
    {
        // Position 0 stands for T_RP00001 and position 5 for T_RP00006, so an expected list reads
        // table by table.
        QList<int> out;
        for (int t = 1; t <= 6; ++t)
            out << Count(QString("T_RP0000%1").arg(t), report, tr);
        return out;
    }
    // The same as another workplace sees them: committed rows only.
    QList<int> CommittedRows(const QString& report)
    {
        // A second connection is needed because the fixture's transaction sees its own uncommitted
        // work. The transaction is declared after the connection, so it is destroyed first.
        auto other = Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(other.get());
        return Rows(report, &tr);
    }
};

// A table view with three bound columns as a list window has it.
std::unique_ptr<TGridTableView> MakeView()
{
    // Each call gives the same object names, fields and starting order ADRNUM, NAME, ORT. A test
    // can therefore save from one view and load into a fresh one that carries none of the changes.
    auto view = std::make_unique<TGridTableView>();
    view->setObjectName("Grid1View");
    view->CreateColumn("Grid1ViewADRNUM", "ADRNUM");
    view->CreateColumn("Grid1ViewNAME", "NAME");
    view->CreateColumn("Grid1ViewORT", "ORT");
    return view;
}

// Turns the column order into a list that can be compared at once: moving ORT to the front of a
// new view gives ORT, ADRNUM, NAME.
QStringList FieldOrder(const TGridColumnsHost& host)
{
    QStringList out;
    for (const TGridColumn* c : host.Columns())
        out << c->FieldName;
    return out;
}

} // namespace

// The filter items are members, and the print layout, tenant and user are globals, so values
// outlive a single test. Each test sets what it depends on before it saves or loads.
class TestReports : public KcTest::TestBase {
    Q_OBJECT
    TNumberFilter number;
    TTableFilter codes;
    // Holds the addresses of number and codes, so the tests read the result of a load straight
    // from those two members. They must live as long as the panel is used.
    TFilter panel;

    // Changes the member and the registry together, so that a save or load starts with both in
    // agreement. Setting ValueNumber alone would leave the older number in the registry.
    void SetNumber(int value)
    {
        number.ValueNumber = value;
        Global_FilterRegistry_Form->SaveNumberFilterToRegistry(&number);
    }
    // ValuesCount has to follow Values, so both are set here. An empty list gives count 0, which
    // the tests use to clear the filter before a load.
    void SetCodes(const QStringList& values)
    {
        codes.Values = values;
        codes.ValuesCount = int(values.size());
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(&codes);
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first test. SetNumber and SetCodes go through
        // Global_FilterRegistry_Form, so it must exist before either is called.
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(this);
        Global_FilterDatabase_Form = new TGlobal_FilterDatabase_Form(this);
        number.Name = "UMSATZ_1";
        number.NumberField = "UMSATZ";
        number.Operator = ">=";
        // Text codes of the tenants' names: hostile values must stay literals.
        codes.Name = "MDTEXT_1";
        codes.NumberField = "MDTEXT";
        codes.NumIsInteger = false;
        codes.IsMulti = true;
        panel.FilterItems = {&number, &codes};
    }
    // QtTest calls this before each test function and again for each data row. RegistryFilterRoot
    // is built from RegistryRoot, so the order of the two assignments matters.
    void init()
    {
        TestBase::init();
        RegistryRoot = "Software\\kelmar_cm";
        RegistryFilterRoot = RegistryRoot + "\\Filter";
    }

    void saveAndLoadPerTenantAndWindow()
    {
        ReportsDb db;
        auto view = MakeView();
        TGridColumn* ort = view->ColumnByFieldName("ORT");
        // From here on every setting is moved away from what MakeView gives, so that a load which
        // skips one of them shows up in the comparison with a fresh view.
        view->MoveColumn(ort, 0);
        ort->Visible = false;
        view->ColumnByFieldName("NAME")->Width = 230;
        view->SetGroupIndex(view->ColumnByFieldName("NAME"), 0);
        view->SetSortOrder(view->ColumnByFieldName("ADRNUM"), TGridSortOrder::Descending);
        view->SetColumnAutoWidth(false);
        CurrentPrintLayout.Orientation = 1;
        CurrentPrintLayout.ScaleMode = 1;
        CurrentPrintLayout.MarginsTop = 14000;
        CurrentPrintLayout.MarginsFooter = 6350;
        SetNumber(42);
        SetCodes({"Mandant 1"});
        QVERIFY(SaveReport(Window, "Umsatz groß", false, {view.get()}, &panel));
        // Saving also writes the report's name into the global layout, as its header.
        QCOMPARE(CurrentPrintLayout.Header, QString("Umsatz groß"));
        // Three rows in T_RP00003 match the view's three columns, the hidden one included.
        // T_RP00004 stays empty because a plain table view has no bands, and T_RP00006 has one row
        // for each of the panel's two filters.
        QCOMPARE(db.Rows("Umsatz groß"), (QList<int>{1, 1, 3, 0, 1, 2}));

        // Everything changed, then the report opened again.
        auto fresh = MakeView();
        // Without this reset the margins and modes set before the save would still be in the
        // global, and the layout checks below would pass even if the load did nothing.
        CurrentPrintLayout = TPrintLayout();
        // 7 and the empty list differ from the saved 42 and "Mandant 1", so the old values can
        // come back only through the load.
        SetNumber(7);
        SetCodes({});
        LoadReport(Window, "Umsatz groß", {fresh.get()}, &panel);
        QCOMPARE(FieldOrder(*fresh), (QStringList{"ORT", "ADRNUM", "NAME"}));
        QVERIFY(!fresh->ColumnByFieldName("ORT")->Visible);
        QCOMPARE(fresh->ColumnByFieldName("NAME")->Width, 230);
        QCOMPARE(fresh->ColumnByFieldName("NAME")->GroupIndex, 0);
        QCOMPARE(fresh->ColumnByFieldName("ADRNUM")->SortOrder, TGridSortOrder::Descending);
        QVERIFY(!fresh->Options().ColumnAutoWidth);
        // QCOMPARE wants the same type on both sides, hence the cast to the field's quint8.
        QCOMPARE(CurrentPrintLayout.Orientation, quint8(1));
        QCOMPARE(CurrentPrintLayout.ScaleMode, quint8(1));
        QCOMPARE(CurrentPrintLayout.MarginsTop, 14000);
        QCOMPARE(CurrentPrintLayout.MarginsFooter, 6350);
        QCOMPARE(number.ValueNumber, 42);
        QCOMPARE(codes.Values, QStringList{"Mandant 1"});

        // Another tenant and another window know nothing of it.
        QCOMPARE(ListReports("AD_ContactList_Form").size(), 0);
        ReportsDb::SetTenant(2);
        QCOMPARE(ListReports(Window).size(), 0);
        // The load above left 42 in the filter. With 7 set first, a load that wrongly found tenant
        // 1's report would show as 42.
        SetNumber(7);
        auto other = MakeView();
        // Loading a name that this tenant does not have must change nothing: the filter keeps 7
        // and the columns keep their starting order.
        LoadReport(Window, "Umsatz groß", {other.get()}, &panel);
        QCOMPARE(number.ValueNumber, 7);
        QCOMPARE(FieldOrder(*other), (QStringList{"ADRNUM", "NAME", "ORT"}));
    }

    // Bands of banded views and tree lists come back whole: width, hidden
    // and visible state, and each column's band, row and line count.
    void bandsOfBandedViewsAndTreeLists()
    {
        ReportsDb db;
        // Builders are used because the test needs each control twice with the same names: one to
        // change and save, one untouched to load into.
        auto makeBanded = [] {
            auto view = std::make_unique<TGridBandedTableView>();
            view->setObjectName("Grid1BandedView");
            view->Bands = {TGridBand{"Name"}, TGridBand{"Ort"}};
            view->CreateColumn("Grid1BandedViewNAME", "NAME");
            view->CreateColumn("Grid1BandedViewORT", "ORT");
            return view;
        };
        auto makeTree = [] {
            auto tree = std::make_unique<TTreeList>();
            tree->setObjectName("TreeList1");
            tree->Bands = {TGridBand{"Name"}, TGridBand{"Ort"}};
            tree->CreateColumn("TreeList1NAME", "NAME");
            tree->CreateColumn("TreeList1ORT", "ORT");
            return tree;
        };
        auto banded = makeBanded();
        // Visible and Hidden are separate flags, so both are changed on the same band and checked
        // one by one after the load.
        banded->Bands[1].Visible = false;
        banded->Bands[1].Hidden = true;
        banded->Bands[0].Width = 333;
        TGridColumn* ort = banded->ColumnByFieldName("ORT");
        ort->BandIndex = 1;
        ort->LineCount = 2;
        ort->BandRowIndex = 1;
        auto tree = makeTree();
        tree->Bands[0].Width = 280;
        tree->Bands[1].Visible = false;
        tree->ColumnByName("TreeList1ORT")->BandIndex = 1;
        QVERIFY(SaveReport(Window, "Bänder", false, {banded.get(), tree.get()}, nullptr));
        // Two controls with two bands each give four rows, so bands left at their defaults are
        // stored as well.
        QCOMPARE(db.Count("T_RP00004", "Bänder"), 4);

        auto freshBanded = makeBanded();
        auto freshTree = makeTree();
        LoadReport(Window, "Bänder", {freshBanded.get(), freshTree.get()}, nullptr);
        QCOMPARE(freshBanded->Bands[0].Width, 333);
        // Band 0 had only its width changed. Its flags must return as they were and not pick up
        // those of band 1.
        QVERIFY(freshBanded->Bands[0].Visible && !freshBanded->Bands[0].Hidden);
        QVERIFY(!freshBanded->Bands[1].Visible && freshBanded->Bands[1].Hidden);
        const TGridColumn* loaded = freshBanded->ColumnByFieldName("ORT");
        QCOMPARE(loaded->BandIndex, 1);
        QCOMPARE(loaded->LineCount, 2);
        QCOMPARE(loaded->BandRowIndex, 1);
        QCOMPARE(freshTree->Bands[0].Width, 280);
        QVERIFY(freshTree->Bands[0].Visible);
        QVERIFY(!freshTree->Bands[1].Visible);
        QCOMPARE(freshTree->ColumnByName("TreeList1ORT")->BandIndex, 1);
        // The column that was never moved must stay in band 0, which shows that band numbers are
        // kept per column.
        QCOMPARE(freshTree->ColumnByName("TreeList1NAME")->BandIndex, 0);
    }

    void privateReportsByUser_data()
    {
        // The third column says whether the reader finds the report in the list. Whether he may
        // delete it is worked out in the test, as the two differ for a public report.
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("listed");
        QTest::newRow("private, creator") << true << "ANNA" << true;
        QTest::newRow("private, other user") << true << "BERND" << false;
        QTest::newRow("private, SYSDBA") << true << "SYSDBA" << true;
        QTest::newRow("public, other user") << false << "BERND" << true;
    }
    void privateReportsByUser()
    {
        QFETCH(bool, isPrivate);
        QFETCH(QString, reader);
        QFETCH(bool, listed);
        ReportsDb db;
        // The user is switched only in MainConnector, on the same database connection. Separate
        // logins are covered by the server test.
        MainConnector.User = "ANNA";
        QVERIFY(SaveReport(Window, "Annas Liste", isPrivate, {}, nullptr));
        MainConnector.User = reader;
        const auto reports = ListReports(Window);
        QCOMPARE(reports.size(), listed ? 1 : 0);
        if (listed) {
            // The creator stays ANNA whoever reads the list, so SYSDBA sees whose report it is.
            QCOMPARE(reports.first().SYSUSR, QString("ANNA"));
            QCOMPARE(reports.first().PRIVAT, isPrivate);
        }
        // Only the creator and SYSDBA may overwrite or delete it.
        KcTest::BoxAnswerer boxes;
        // This is not the same as listed: in the last data row BERND sees the public report but
        // may not delete it.
        const bool mayChange = reader != "BERND";
        QCOMPARE(DeleteReport(Window, "Annas Liste"), mayChange);
        // A refused deletion must leave the row in place, not just return false.
        QCOMPARE(db.Count("T_RP00001", "Annas Liste"), mayChange ? 0 : 1);
        if (!mayChange)
            QCOMPARE(boxes.Texts, QStringList{"Bericht \"Annas Liste\" wurde von \"ANNA\" angelegt."});
    }

    // Two accounts of the server with the preset "Lesen und schreiben", as
    // the report window serves them: the creator saves a private and a
    // public report (with a filter value) and sees both; the other account
    // lists and opens the public one only, and is refused, with the
    // creator's name, the deletion of the public one, the name of the
    // private one for a report of his, and that name for a rename.
    void reportsOfTwoAccountsOnTheServer()
    {
        // QSKIP returns from the test, so nothing below runs without a server.
        if (!KcTest::ServerDatabase::Available())
            QSKIP("no Firebird server (run through the test command)");
        KcTest::ServerDatabase server;
        const std::unique_ptr<IBDatabase> admin = server.Connect();
        IBTransaction adminTr;
        adminTr.SetDefaultDatabase(admin.get());
        KcData::DataModules modules(admin.get(), &adminTr);
        LoadDatabaseCatalogue();
        KcData::ServerUser owner(server, "O");
        KcData::ServerUser other(server, "A");
        // Each account gets the preset through a form of its own, so no state of the first user's
        // form reaches the second.
        for (const KcData::ServerUser* user : {&owner, &other}) {
            TGlobal_UserDatabase_Form form;
            form.LoadUserPermisson(user->Name);
            form.AdvFunctionPanelAnchorClick("Write");
        }
        ReportsDb::SetTenant(1);
        // Runs the step as the account, logged in through the server.
        const auto as = [&server](const KcData::ServerUser& user, const std::function<void()>& step) {
            KcData::UserConnection c(server, user);
            MainConnector.Database = c.Database.get();
            MainConnector.Transaction = c.Transaction.get();
            MainConnector.User = user.Name;
            step();
            // Commits what the step left open before its connection goes away, as the next account
            // reads over a connection of its own.
            c.Transaction->Commit();
        };
        auto view = MakeView();
        as(owner, [&] {
            SetNumber(42);
            view->ColumnByFieldName("ORT")->Visible = false;
            QVERIFY(SaveReport(Window, "Privat", true, {view.get()}, &panel));
            QVERIFY(SaveReport(Window, "Offen", false, {view.get()}, &panel));
            QCOMPARE(ListReports(Window).size(), 2);
        });
        as(other, [&] {
            const QList<TReportInfo> listed = ListReports(Window);
            QCOMPARE(listed.size(), 1);
            QCOMPARE(listed.first().REPORT, QString("Offen"));
            // Differs from the owner's 42, so the check after the load proves that the value came
            // from the report and not from the registry.
            SetNumber(7);
            auto fresh = MakeView();
            LoadReport(Window, "Offen", {fresh.get()}, &panel);
            QCOMPARE(number.ValueNumber, 42);
            QVERIFY(!fresh->ColumnByFieldName("ORT")->Visible);
            KcTest::BoxAnswerer boxes;
            QVERIFY(!DeleteReport(Window, "Offen"));
            // The name is refused although this account cannot see the private report in its list:
            // a name in use blocks others even when its report is hidden from them.
            QVERIFY(!SaveReport(Window, "Privat", false, {fresh.get()}, &panel));
            QVERIFY(SaveReport(Window, "Meins", false, {fresh.get()}, &panel));
            QVERIFY(!RenameReport(Window, "Meins", "Privat", false));
            const QString made = QString("Bericht \"%1\" wurde von \"%2\" angelegt.");
            // Three refusals give three texts in the order of the calls: deletion, save, rename.
            // The successful save of "Meins" in between must add none.
            QCOMPARE(boxes.Texts, (QStringList{made.arg("Offen", owner.Name), made.arg("Privat", owner.Name),
                                               QString("Bericht bereits von \"%1\" angelegt.").arg(owner.Name)}));
        });
        as(owner, [&] {
            // The owner's two reports plus the public "Meins" of the other account make three;
            // deleting "Privat" leaves two.
            QCOMPARE(ListReports(Window).size(), 3);
            QVERIFY(DeleteReport(Window, "Privat"));
            QCOMPARE(ListReports(Window).size(), 2);
        });
        // The last step's connection is gone by now, so MainConnector is pointed back to objects
        // that are still alive.
        MainConnector.Database = admin.get();
        MainConnector.Transaction = &adminTr;
        MainConnector.User = "SYSDBA";
        // Deleting the private report must take its filter rows along. The count runs as admin,
        // outside both accounts.
        QCOMPARE(IBSQL::SelectValue(&adminTr, "select count(*) from T_RP00006 where FORNAM = :F and REPORT = 'Privat'",
                                    {{"F", Window}})
                     .toInt(),
                 0);
    }

    void failedSaveLeavesOldReportWhole()
    {
        ReportsDb db;
        auto view = MakeView();
        SetNumber(42);
        QVERIFY(SaveReport(Window, "Stammliste", false, {view.get()}, &panel));
        const QList<int> before = db.Rows("Stammliste");

        // The last row written, the filter of an item whose name does not
        // fit FILNAM, fails after every other table was rewritten.
        TNumberFilter tooLong;
        tooLong.Name = QString(100, 'X');
        TFilter broken;
        // The valid item comes first, so the save gets past one filter before the long name fails.
        broken.FilterItems = {&number, &tooLong};
        // The failing save differs from the stored report in three ways: NAME hidden, 99 instead
        // of 42, and private instead of public. Each is checked below, since equal row counts
        // alone would not show a changed value.
        view->ColumnByFieldName("NAME")->Visible = false;
        SetNumber(99);
        QVERIFY_THROWS_EXCEPTION(EIBError, SaveReport(Window, "Stammliste", true, {view.get()}, &broken));

        // Read in the same transaction that failed, so half-written rows would be visible here.
        // The committed state is compared separately further down.
        QCOMPARE(db.Rows("Stammliste"), before);
        TReportInfo info;
        QVERIFY(FindReport(Window, "Stammliste", &info));
        QVERIFY(!info.PRIVAT);
        auto fresh = MakeView();
        LoadReport(Window, "Stammliste", {fresh.get()}, &panel);
        QVERIFY(fresh->ColumnByFieldName("NAME")->Visible);
        QCOMPARE(number.ValueNumber, 42);
        QCOMPARE(db.CommittedRows("Stammliste"), before);
        // The transaction goes on: the next save works and is committed.
        QVERIFY(SaveReport(Window, "Stammliste", true, {view.get()}, &panel));
        QCOMPARE(db.CommittedRows("Stammliste"), db.Rows("Stammliste"));
        // One row in T_RP00001 shows that saving under an existing name replaces the report and
        // does not add a second.
        QCOMPARE(db.CommittedRows("Stammliste").first(), 1);
    }

    void renameOntoNameInUseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // Each row names a target that must be refused and the one message expected for it.
        // BERND's report is private, so its name is taken even though ANNA does not see it.
        QTest::newRow("own report") << "Zweite" << "Bericht \"Zweite\" existiert bereits.";
        QTest::newRow("other user's report") << "Berndliste" << "Bericht bereits von \"BERND\" angelegt.";
        QTest::newRow("empty name") << "" << "Text darf nicht leer sein.";
    }
    void renameOntoNameInUseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        ReportsDb db;
        auto view = MakeView();
        MainConnector.User = "BERND";
        QVERIFY(SaveReport(Window, "Berndliste", true, {view.get()}, nullptr));
        MainConnector.User = "ANNA";
        SetNumber(42);
        QVERIFY(SaveReport(Window, "Erste", false, {view.get()}, &panel));
        QVERIFY(SaveReport(Window, "Zweite", false, {}, nullptr));
        // Both reports are counted beforehand, as a rename that went wrong could change either the
        // source or the target.
        const QList<int> first = db.Rows("Erste"), second = db.Rows("Zweite");

        KcTest::BoxAnswerer boxes;
        QVERIFY(!RenameReport(Window, "Erste", target, true));
        QCOMPARE(boxes.Texts, QStringList{message});
        QCOMPARE(db.Rows("Erste"), first);
        QCOMPARE(db.Rows("Zweite"), second);

        // A free name takes every row of the report along, filters included.
        QVERIFY(RenameReport(Window, "Erste", "Dritte", true));
        // The same count in every table means that columns, layout and filters moved together; the
        // zeros below show that nothing stayed behind under the old name.
        QCOMPARE(db.Rows("Dritte"), first);
        QCOMPARE(db.Rows("Erste"), (QList<int>{0, 0, 0, 0, 0, 0}));
        TReportInfo info;
        QVERIFY(FindReport(Window, "Dritte", &info));
        // "Erste" was saved as public, so the flag passed to the rename is what made it private.
        QVERIFY(info.PRIVAT);
    }

    void hostileNamesAndValuesStayData()
    {
        ReportsDb db;
        // Pasted into a statement, the quote would end the literal and the rest would run as a
        // deletion on the report table.
        const QString name = "O'Neill'; delete from T_RP00001 --";
        // Shaped to close a quoted, bracketed list: inside one, an unescaped value would turn the
        // condition into one that is true for every row.
        const QString value = "x') or 1=1 or ('";
        MainConnector.User = "BERND";
        SetCodes({value});
        QVERIFY(SaveReport(Window, name, false, {}, &panel));
        QVERIFY(SaveReport(Window, "Harmlos", false, {}, nullptr));

        MainConnector.User = "ANNA";
        // Clears the value so that it can return only from the stored report, where it must have
        // survived letter by letter.
        SetCodes({});
        LoadReport(Window, name, {}, &panel);
        QCOMPARE(codes.Values, QStringList{value});
        // The fragment the list appends selects no tenant: the value is a literal.
        const int rows = IBSQL::SelectValue(db.Transaction(),
                                            "select count(*) from T_ST00001 where MANDAT = 1" + codes.Query)
                             .toInt();
        QCOMPARE(rows, 0);
        // Both reports are still there, so the deletion inside the name was never run.
        QCOMPARE(ListReports(Window).size(), 2);
        QVERIFY(FindReport(Window, name));
    }

    // "Bericht ändern" ended with OK, then the report dialog with
    // "Abbrechen": the caller learns that nothing was opened.
    void renameThenCancelEndsCancelled()
    {
        ReportsDb db;
        QVERIFY(SaveReport(Window, "Erste", false, {}, nullptr));
        // QPointer becomes null if the dialog is destroyed on its own, and deleting null does
        // nothing, so the delete after exec holds in either case.
        QPointer<TGlobal_Report_Form> dialog = Global_Report_Form = new TGlobal_Report_Form();
        dialog->InitLoad(Window, {});
        // The timers are queued before the calls that block. The outer one fires in the loop of
        // dialog->exec(); the inner one is queued before ChangeReportClick and fires in the loop
        // of the edit dialog, when Global_ReportEdit_Form is there to be filled in.
        QTimer::singleShot(0, dialog, [dialog] {
            QTimer::singleShot(0, [] {
                Global_ReportEdit_Form->EditNewName->setText("Zweite");
                Global_ReportEdit_Form->ButtonOK->click();
            });
            dialog->ChangeReportClick();
            // Both dialogs report through the same global. It holds OK from the rename here, so
            // the later Cancelled shows that the outer dialog sets its own result.
            QCOMPARE(LastDialogResult, DialogResult::OK);
            QCOMPARE(dialog->FocusedReport(), QString("Zweite"));
            dialog->ButtonCancel->click();
        });
        dialog->exec();
        delete dialog.data();
        QCOMPARE(LastDialogResult, DialogResult::Cancelled);
        QVERIFY(FindReport(Window, "Zweite"));
    }

    // The list's own tools: column chooser, record viewer (F9) and find
    // dialog (F10), each on the report list.
    void listToolsOpenOnTheList_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        // Key 0 marks an entry without a shortcut, which is opened through the menu only.
        QTest::newRow("Ansicht anpassen") << "Ansicht anpassen" << 0 << "Global_EditFields_Form";
        QTest::newRow("Datensatz zeigen") << "Datensatz zeigen" << int(Qt::Key_F9) << "Global_EditRecord_Form";
        QTest::newRow("Suchen") << "Suchen" << int(Qt::Key_F10) << "Global_Find_Form";
    }
    void listToolsOpenOnTheList()
    {
        QFETCH(QString, entry);
        QFETCH(int, key);
        QFETCH(QString, opened);
        ReportsDb db;
        QVERIFY(SaveReport(Window, "Erste", false, {}, nullptr));
        auto* dialog = Global_Report_Form = new TGlobal_Report_Form();
        dialog->InitLoad(Window, {});
        QStringList seen;
        // Must be called before the action that opens a window, because that action blocks until
        // the window closes. The timer then fires in the modal loop, notes the window's name and
        // closes it. If no modal window is up, nothing is noted and the final comparison fails.
        auto catchOne = [&seen] {
            QTimer::singleShot(0, [&seen] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    seen << w->objectName();
                    w->close();
                }
            });
        };
        QAction* action = nullptr;
        // Looks the entry up by its visible text, so a renamed menu entry leaves action null and
        // ends the test at the check below.
        for (QAction* a : dialog->PopupExtras->actions())
            if (a->text() == entry)
                action = a;
        QVERIFY(action);
        dialog->show();
        catchOne();
        action->trigger();
        if (key) {
            catchOne();
            QTest::keyClick(dialog, Qt::Key(key));
        }
        // Builds a list of equal names: two for an entry with a key, opened once by menu and once
        // by key, otherwise one.
        QCOMPARE(seen, QStringList(key ? 2 : 1, opened));
        dialog->close();
        delete dialog;
    }
};

KC_TEST_MAIN(TestReports)
#include "tst_reports.moc"
