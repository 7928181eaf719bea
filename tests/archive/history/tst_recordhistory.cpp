// The history of a record against a real database: which tabs a kind of
// record and the user's modules show, the date filter on each tab's own
// date, the appointments and to-dos of a project found through its items,
// the counts in the captions, the focus kept per tab, the editors of the
// calculations and texts it opens, and the project editor's way to it
// through the archive service. The calculation and text registers open by
// their keys and list their records.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "archive/ArchiveRegistration.h"
#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/calculations/KA_CalculationList.h"
#include "archive/history/DK_History.h"
#include "archive/history/DK_HistoryQuery.h"
#include "archive/texts/TX_TextList.h"
#include "core/services/ArchiveService.h"
#include "core/services/InvoiceService.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QtTest>

namespace {

// Project 5 (address 10) with the items 51 and 52; project 6 with item 61.
// Appointments: 1 on item 51 (2024), 2 on the project's own number, 3 on
// item 61. To-dos: 1 on item 52 due 2024, 2 on item 52 due 2025.
// Calculations: 1 of project 5 (2024), 2 of project 5 (2025), 3 of
// campaign 5. Text 1 of project 5. Contact 1 of project 5.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 10, -1, 'Kelm AG')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ADRNUM) values (1, 5, 'Umbau', 10)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 6, 'Anbau')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 51, 5, 1, 'Planung', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 52, 5, 2, 'Bau', -1, 2)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 61, 6, 1, 'Dach', -1, 1)",
    "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERSTR, TEREND, SYSDAT, PRIVAT, TERTYP, REFTYP, REFNUM) "
    "values (1, 1, '<SYSDBA>', '2024-05-01 10:00', '2024-05-01 11:00', current_timestamp, 'F', 0, 'PRJ', 51)",
    "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERSTR, TEREND, SYSDAT, PRIVAT, TERTYP, REFTYP, REFNUM) "
    "values (1, 2, '<SYSDBA>', '2024-05-02 10:00', '2024-05-02 11:00', current_timestamp, 'F', 0, 'PRJ', 5)",
    "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERSTR, TEREND, SYSDAT, PRIVAT, TERTYP, REFTYP, REFNUM) "
    "values (1, 3, '<SYSDBA>', '2024-05-03 10:00', '2024-05-03 11:00', current_timestamp, 'F', 0, 'PRJ', 61)",
    "insert into T_TD00001 (MANDAT, AUFNUM, SYSDAT, ERLDAT, REFTYP, REFNUM) "
    "values (1, 1, current_timestamp, '2024-01-10', 'PRJ', 52)",
    "insert into T_TD00001 (MANDAT, AUFNUM, SYSDAT, ERLDAT, REFTYP, REFNUM) "
    "values (1, 2, current_timestamp, '2025-03-01', 'PRJ', 52)",
    "insert into T_KA00001 (MANDAT, KALNUM, KALTXT, KALDAT, REFTYP, REFNUM) values (1, 1, 'Kosten', '2024-02-01', 'PRJ', 5)",
    "insert into T_KA00001 (MANDAT, KALNUM, KALTXT, KALDAT, REFTYP, REFNUM) values (1, 2, 'Nachtrag', '2025-02-01', 'PRJ', 5)",
    "insert into T_KA00001 (MANDAT, KALNUM, KALTXT, KALDAT, REFTYP, REFNUM) values (1, 3, 'Werbung', '2024-02-01', 'KAM', 5)",
    "insert into T_TX00001 (MANDAT, TEXNUM, TEXTXT, TEXDAT, REFTYP, REFNUM) values (1, 1, 'Brief', '2024-03-01', 'PRJ', 5)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 1, 'PRJ', 5, 10, '2024-03-01')",
};

// The keys come back sorted, so the order of the query does not matter. A data set that is not
// open gives an empty list, the same as one without rows; where an empty list is expected,
// TabError has to be checked first.
QList<int> Keys(TDataSet* ds, const char* key)
{
    QList<int> keys;
    if (!ds->Active())
        return keys;
    // This moves the data set's own cursor and leaves it at the end. A test about the focused row
    // must not call Keys between setting the focus and checking it.
    for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->FieldByName(QLatin1String(key))->AsInteger();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString ShownTabs(TDK_History_Form& form)
{
    // The grid's levels carry the same numbers as the tabs, so one index serves both. The result
    // lists the kinds in tab order, for example "KON,DOK,KAL,TEX", and is empty when no tab is
    // shown.
    QStringList shown;
    for (int i = 0; i < RecordHistoryTabCount; ++i)
        if (form.Grid1->LevelVisible(i))
            shown << QLatin1String(RecordHistoryTabInfo(RecordHistoryTab(i)).FolderKind);
    return shown.join(QLatin1Char(','));
}

} // namespace

class TestRecordHistory : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabsByKindAndModule_data();
    void tabsByKindAndModule();
    void dateFilterTakesEachTabsDate_data();
    void dateFilterTakesEachTabsDate();
    void projectItemsBringTheirAppointmentsAndToDos();
    void newCalculationIsFocusedAfterwardsAndCounted();
    void invoicesOfTheProjectGoThroughTheInvoiceService();
    void invoiceAmountsInTheirFormat();
    void projectEditorOpensTheHistory_data();
    void projectEditorOpensTheHistory();
    void registersListTheirRecords_data();
    void registersListTheirRecords();

private:
    void SetDate(const QString& iOperator, const QDate& iDate);
    // Declared before the host so that it is destroyed after it, the same order that cleanup
    // keeps.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestRecordHistory::init()
{
    TestBase::init();
    // A new database for each test function and each data row. The tests rely on it: the next free
    // calculation number is 4 only as long as no earlier test has added one.
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    m_host = std::make_unique<KcTest::WorkingWindowHost>(
        RegisterArchiveSubsystem, QStringList{QStringLiteral("KA_CalculationList"), QStringLiteral("TX_TextList")});
    // The flags are global. Both modules are switched on for the tests that do not care;
    // tabsByKindAndModule sets its own values afterwards, before it makes the form.
    UserMODARC = UserMODFAK = true;
    // The administrator sees his appointments and to-dos.
    SetVisibilityFilters({{QStringLiteral("SYSDBA"), QStringLiteral("ReadWrite")}});
    // Clears the date filter. It is global and also saved to the registry, so the limit set by one
    // test would otherwise hide records from the next.
    SetDate(QString(), QDate());
}

void TestRecordHistory::cleanup()
{
    // The flags go back to off for whatever runs later. The host goes before the database, because
    // the windows it holds have data sets that read from it.
    UserMODARC = UserMODFAK = false;
    m_host.reset();
    m_db.reset();
}

void TestRecordHistory::SetDate(const QString& iOperator, const QDate& iDate)
{
    // An empty operator becomes "=" and an invalid date becomes 30 December 1899, day zero of
    // Delphi's date type, which the filter takes as no date: after init the tests see records of
    // 2024 and 2025 alike.
    FilterHISDAT_1->Operator = iOperator.isEmpty() ? QStringLiteral("=") : iOperator;
    FilterHISDAT_1->ValueDate = iDate.isValid() ? iDate : QDate(1899, 12, 30);
    Global_FilterRegistry_Form->SetDateFilterProperties(FilterHISDAT_1);
    Global_FilterRegistry_Form->SaveDateFilterToRegistry(FilterHISDAT_1);
}

void TestRecordHistory::tabsByKindAndModule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("invoices");
    QTest::addColumn<QString>("shown");
    // Read together, the project rows show what each module governs: without the archive DOK, KAL
    // and TEX go, without invoices FAK goes, and KON, TER and AUF depend on neither.
    QTest::newRow("project, all modules") << "PRJ" << true << true << "KON,TER,AUF,DOK,KAL,TEX,FAK";
    QTest::newRow("project without invoices") << "PRJ" << true << false << "KON,TER,AUF,DOK,KAL,TEX";
    QTest::newRow("project without archive") << "PRJ" << false << true << "KON,TER,AUF,FAK";
    // Both modules are on here and FAK is still absent: the kind of record limits the tabs as
    // well, and of the kinds listed only a project has its offers and invoices shown.
    QTest::newRow("campaign") << "KAM" << true << true << "KON,DOK,KAL,TEX";
    QTest::newRow("web page") << "INT" << true << true << "DOK,KAL,TEX";
    QTest::newRow("product") << "ART" << true << true << "DOK,KAL,TEX";
    // A product has only tabs of the archive module, so without it none is left and the joined
    // text is empty.
    QTest::newRow("product without archive") << "ART" << false << true << "";
    QTest::newRow("offer or invoice") << "FAK" << true << true << "DOK,KAL,TEX";
}

void TestRecordHistory::tabsByKindAndModule()
{
    QFETCH(QString, kind);
    QFETCH(bool, archive);
    QFETCH(bool, invoices);
    QFETCH(QString, shown);
    UserMODARC = archive;
    UserMODFAK = invoices;
    TDK_History_Form form;
    // Number 5 is used for each kind. Text 1 belongs to project 5, so a count of 0 for campaign 5
    // or product 5 shows that the reference type is compared and not just the number.
    form.LoadREFNUM("Umbau", kind, 5);
    QCOMPARE(ShownTabs(form), shown);
    if (kind == "PRJ")
        QCOMPARE(form.windowTitle(), QString("Historie Projekt: Umbau"));
    // The count is checked only with the archive module on, as the text tab is not shown without
    // it.
    if (archive)
        QCOMPARE(form.Grid1->LevelCaption(int(RecordHistoryTab::Text)),
                 kind == "PRJ" ? QString("Texte (1x)") : QString("Texte (0x)"));
}

void TestRecordHistory::dateFilterTakesEachTabsDate_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("shown");
    // The limit is 1 January 2025. Contact 1, text 1 and the appointments lie in 2024 and drop
    // out; to-do 2 (1 March 2025) and calculation 2 (1 February 2025) remain. There are no
    // documents or invoices in the rows, so those two lines check just the statement and that it
    // runs.
    QTest::newRow("contacts on KONDAT") << int(RecordHistoryTab::Contact) << "A.KONDAT" << "KONNUM" << QList<int>{};
    QTest::newRow("appointments on their start") << int(RecordHistoryTab::Date) << "A.TERSTR" << "TERNUM" << QList<int>{};
    QTest::newRow("to-dos on their due date") << int(RecordHistoryTab::ToDo) << "A.ERLDAT" << "AUFNUM" << QList<int>{2};
    QTest::newRow("documents on DOKDAT") << int(RecordHistoryTab::Document) << "A.DOKDAT" << "DOKNUM" << QList<int>{};
    QTest::newRow("calculations on KALDAT") << int(RecordHistoryTab::Calculation) << "A.KALDAT" << "KALNUM" << QList<int>{2};
    QTest::newRow("texts on TEXDAT") << int(RecordHistoryTab::Text) << "A.TEXDAT" << "TEXNUM" << QList<int>{};
    QTest::newRow("offers and invoices on FAKDAT") << int(RecordHistoryTab::Invoice) << "A.FAKDAT" << "FAKNUM" << QList<int>{};
}

// From 2025 on.
void TestRecordHistory::dateFilterTakesEachTabsDate()
{
    QFETCH(int, tab);
    QFETCH(QString, column);
    QFETCH(QString, key);
    QFETCH(QList<int>, shown);
    TDK_History_Form form;
    // The form already exists when the date is set, so it is the later LoadREFNUM that has to take
    // the filter into account.
    SetDate(">=", QDate(2025, 1, 1));
    // The filter is written for a general column, A.HISDAT. RecordHistorySelect has to put the
    // tab's own column in its place, for instance A.KALDAT for calculations, and the checks below
    // make sure that none of the general name is left.
    QVERIFY(FilterHISDAT_1->QueryA.contains("A.HISDAT"));
    TRecordHistoryConditions c;
    c.QueryA = FilterHISDAT_1->QueryA;
    const QString select = RecordHistorySelect(RecordHistoryTab(tab), 1, "PRJ", 5, c);
    QVERIFY2(select.contains(column + " >="), qPrintable(select));
    QVERIFY(!select.contains("HISDAT"));
    form.LoadREFNUM("PRJ", 5);
    // Comes before the comparison of the keys: five of the seven rows expect an empty list, which
    // a failed query would give as well.
    QVERIFY2(form.TabError(RecordHistoryTab(tab)).isEmpty(), qPrintable(form.TabError(RecordHistoryTab(tab))));
    QCOMPARE(Keys(form.TabDataSet(RecordHistoryTab(tab)), qPrintable(key)), shown);
}

// Not the appointment whose reference number is the project's own number,
// nor those of another project's items.
void TestRecordHistory::projectItemsBringTheirAppointmentsAndToDos()
{
    TDK_History_Form form;
    form.LoadREFNUM("Umbau", "PRJ", 5, 10);
    QVERIFY2(form.TabError(RecordHistoryTab::Date).isEmpty(), qPrintable(form.TabError(RecordHistoryTab::Date)));
    // With the type PRJ an appointment's reference number is an item number. Project 5 has the
    // items 51 and 52, so appointment 1 on item 51 is found, while number 2 refers to 5, which is
    // no item, and number 3 to item 61 of project 6.
    QCOMPARE(Keys(form.TabDataSet(RecordHistoryTab::Date), "TERNUM"), QList<int>{1});
    QCOMPARE(Keys(form.TabDataSet(RecordHistoryTab::ToDo), "AUFNUM"), (QList<int>{1, 2}));
    // Calculations refer to the project itself, not to its items. Number 3 also has the reference
    // number 5 but belongs to a campaign, so it must not appear.
    QCOMPARE(Keys(form.TabDataSet(RecordHistoryTab::Calculation), "KALNUM"), (QList<int>{1, 2}));
    QCOMPARE(Keys(form.TabDataSet(RecordHistoryTab::Contact), "KONNUM"), QList<int>{1});
    // The text comes from item 51 and not from the project, which would read "Umbau". Keys has run
    // through the data set before; with a single row the field still reads that row.
    QCOMPARE(form.TabDataSet(RecordHistoryTab::Date)->FieldByName("REFTXT")->AsString(), QString("Planung"));
    QCOMPARE(form.Grid1->LevelCaption(int(RecordHistoryTab::Date)), QString("Termine (1x)"));
    // Checks the model's structure at once and again at each change it signals, for as long as the
    // tester lives.
    QAbstractItemModelTester tester(form.TabView(RecordHistoryTab::Date)->model());
    // Appointments and to-dos are made in their own windows.
    KcTest::BoxAnswerer boxes;
    // NewRecord ends in a message box on this tab. The answerer has to exist before the call, as
    // nobody is there to close a modal box and the test would wait forever.
    form.SetActiveTab(RecordHistoryTab::ToDo);
    form.NewRecord();
    QCOMPARE(boxes.Texts, QStringList{"Hier nicht möglich."});
}

// A new calculation of the project: committed with the project as its
// reference, counted, and the row focused before stays focused.
void TestRecordHistory::newCalculationIsFocusedAfterwardsAndCounted()
{
    TDK_History_Form form;
    form.LoadREFNUM("Umbau", "PRJ", 5, 10);
    form.SetActiveTab(RecordHistoryTab::Calculation);
    IBQuery* calculations = form.TabDataSet(RecordHistoryTab::Calculation);
    // Puts the focus on calculation 2, the row that must still be focused when the editor has
    // closed and the list has been loaded again.
    QVERIFY(calculations->Locate("KALNUM", 2));
    // NewRecord does not return until its modal editor is closed, so the click on OK is queued
    // beforehand and runs in the editor's own event loop. The cast makes sure that no other modal
    // window gets the click.
    QTimer::singleShot(0, [] {
        if (auto* editor = qobject_cast<TKA_CalculationEdit_Form*>(QApplication::activeModalWidget()))
            editor->BitBtnOK->click();
    });
    form.NewRecord();
    // The new row is read from the committed data, not through the form. Its number 4 follows the
    // three calculations of the rows, although only two of those belong to the project.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select KALNUM, REFTYP, REFNUM from T_KA00001 where KALNUM > 3"),
             QStringList{"4|PRJ|5"});
    // The project's calculations 1 and 2 and the new number 4 make three; the campaign's number 3
    // is not counted.
    QCOMPARE(form.Grid1->LevelCaption(int(RecordHistoryTab::Calculation)), QString("Kalkulationen (3x)"));
    QCOMPARE(calculations->FieldByName("KALNUM")->AsInteger(), 2);
}

// The offers and invoices tab makes and opens its records through the
// invoice service: a new one is an invoice of the project and its address.
void TestRecordHistory::invoicesOfTheProjectGoThroughTheInvoiceService()
{
    // Stands in for the invoice service and writes down the calls that matter here. Both answer
    // Cancelled, so no invoice is made and the history has none to show.
    struct Recording : InvoiceService {
        QStringList Calls;
        void ShowAddressInvoices(QWidget*, const QString&, int) override {}
        void ShowProjectInvoices(QWidget*, const QString&, int, int) override {}
        void ShowAddressTurnover(QWidget*, const QString&, int) override {}
        int EditInvoice(QWidget*, int iFAKNUM, bool) override
        {
            Calls << QString("edit %1").arg(iFAKNUM);
            return DialogResult::Cancelled;
        }
        int NewInvoice(QWidget*, int iADRNUM, int iPRJNUM, const QString& iFAKTYP) override
        {
            Calls << QString("new %1 %2 %3").arg(iADRNUM).arg(iPRJNUM).arg(iFAKTYP);
            return DialogResult::Cancelled;
        }
    };
    auto owned = std::make_unique<Recording>();
    // The service is handed over to Services, so this plain pointer is the only way left to read
    // the calls. It may be used only while the recorder is installed.
    Recording* recording = owned.get();
    auto previous = Services::Install(std::move(owned));
    TDK_History_Form form;
    form.LoadREFNUM("Umbau", "PRJ", 5, 10);
    form.SetActiveTab(RecordHistoryTab::Invoice);
    form.NewRecord();
    // Address 10 and project 5 are those given to LoadREFNUM, and REC is the type for an invoice.
    // One entry also means that the call was made once.
    QCOMPARE(recording->Calls, QStringList{"new 10 5 REC"});
    // Puts the previous service back, so that later tests do not talk to the recorder. Installing
    // it ends the recorder's time in use, hence after the comparison.
    Services::Install(std::move(previous));
}

// The net and gross amounts of a project's offers and invoices read
// "#,###,##0.00" ("1.500,50" and "0,00", not "1500,5" and "0").
void TestRecordHistory::invoiceAmountsInTheirFormat()
{
    // The common rows hold no invoice, so this test adds its own, and does so before the form
    // loads. Only the net amount is given; the gross amount therefore has to show as "0,00".
    KcTest::ExecCommitted(m_db->Transaction(),
                          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ADRNUM, PRJNUM, EINNET) "
                          "values (1, 7, 'REC', 'VER', 'REC_OFF', '2024-06-01', 10, 5, 1500.5)");
    TDK_History_Form form;
    form.LoadREFNUM("Umbau", "PRJ", 5, 10);
    form.SetActiveTab(RecordHistoryTab::Invoice);
    TGridTableView* view = form.TabView(RecordHistoryTab::Invoice);
    // There must be a row before the cells of row 0 are read, or an empty text would hide the real
    // cause of a failure.
    QCOMPARE(view->ViewModel()->rowCount(), 1);
    // Reads the text as the grid shows it, not the value of the field, since the format is what is
    // tested. The column is found by its field name and does not depend on the order of the
    // columns.
    const auto shown = [view](const char* iField) {
        return view->ViewModel()->index(0, view->ColumnByFieldName(QLatin1String(iField))->Index()).data().toString();
    };
    QCOMPARE(shown("FAKNET"), QString("1.500,50"));
    QCOMPARE(shown("FAKBRT"), QString("0,00"));
}

// The project editor's "Historie" and the other windows reach the history
// through the archive service the program registers.
void TestRecordHistory::projectEditorOpensTheHistory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tabs");
    // The title names the kind for a project and a product; for an offer or invoice it has no such
    // word, just "Historie: " and the text.
    QTest::newRow("project") << "PRJ" << "Umbau" << "Historie Projekt: Umbau" << "KON,TER,AUF,DOK,KAL,TEX,FAK";
    QTest::newRow("product") << "ART" << "Kabel" << "Historie Artikel: Kabel" << "DOK,KAL,TEX";
    QTest::newRow("offer or invoice") << "FAK" << "A-17" << "Historie: A-17" << "DOK,KAL,TEX";
}

void TestRecordHistory::projectEditorOpensTheHistory()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, tabs);
    // Filled while the window is open, because the form is not at hand once ShowHistory has
    // returned. If no history window appears both stay empty and the comparisons fail.
    QString caption;
    QString shown;
    // Queued before the call for the same reason as with the editor above: ShowHistory runs a
    // modal window. Closing it here lets the call return, so the references to the local variables
    // remain valid.
    QTimer::singleShot(0, [&] {
        if (auto* history = qobject_cast<TDK_History_Form*>(QApplication::activeModalWidget())) {
            caption = history->windowTitle();
            shown = ShownTabs(*history);
            history->close();
        }
    });
    Services::Archive().ShowHistory(nullptr, text, kind, 5, 10);
    QCOMPARE(caption, title);
    QCOMPARE(shown, tabs);
}

void TestRecordHistory::registersListTheirRecords_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("shown");
    // A register lists records whatever they refer to, so the campaign's calculation 3 is there
    // too. The search for "nach" finds "Nachtrag", which shows that case does not matter.
    QTest::newRow("calculations") << "KA_CalculationList" << "" << QList<int>{1, 2, 3};
    QTest::newRow("calculations searched") << "KA_CalculationList" << "nach" << QList<int>{2};
    QTest::newRow("texts") << "TX_TextList" << "" << QList<int>{1};
}

void TestRecordHistory::registersListTheirRecords()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(QList<int>, shown);
    // Both registers are opened by key and used through the list class they share, so one function
    // tests the two of them.
    auto* list = m_host->Open<TArchiveList_Form>(key);
    QVERIFY(list);
    list->EditSearch->setText(search);
    // Called after the search text is set, so that the list is read with it and the result does
    // not depend on when the edit field itself would start a search.
    list->LoadList();
    QAbstractItemModelTester tester(list->Grid1View->model());
    QCOMPARE(Keys(list->ListTable, key == "TX_TextList" ? "TEXNUM" : "KALNUM"), shown);
}

KC_TEST_MAIN(TestRecordHistory)
#include "tst_recordhistory.moc"
