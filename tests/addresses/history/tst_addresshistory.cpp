// The history windows of an address against a real database: the history as
// the address list opens it (captions and counts, module flags, a failing
// tab), the company switch shared with the contacts of an address, the focus
// kept per tab, the refusals of "Löschen", the overall list built from the
// tabs.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/address/AD_AddressList.h"
#include "addresses/history/AD_AddressContact.h"
#include "addresses/history/AD_AddressHistory.h"
#include "addresses/history/AD_AddressHistoryList.h"
#include "core/services/DateEditorService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/registry/Registry.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include "core/services/ArchiveService.h"

#include <QtTest>

namespace {

// Company 10 "Kelm AG" with person 11; contacts 1, 2 of 10 and 3 of 11; the
// project 5 and the offer 6 of 10.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 10, -1, 'Kelm AG')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 11, 10, 'Abel')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 1, 'ALL', 0, 10, '2024-03-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 2, 'ALL', 0, 10, '2024-04-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 3, 'ALL', 0, 11, '2024-05-01')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, ADRNUM) values (1, 5, 'Umbau', 'T', 10)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, ZUONUM, ADRNUM) "
    "values (1, 6, 'ANG', 'VER', 'ANG_OFF', '2024-02-01', 'A-6', 10)",
};

// Reads the whole dataset and leaves its cursor at the end, so a test that checks the focused row
// must not call it before that check. A dataset that is not open gives an empty list.
QList<int> Keys(TDataSet* ds, const char* key)
{
    QList<int> keys;
    if (!ds->Active())
        return keys;
    for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->FieldByName(QLatin1String(key))->AsInteger();
    // Sorted, so the checks do not depend on the order in which a tab shows its rows.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The appointment editor: counts its calls and answers as told.
struct ConfirmingDateEditor : DateEditorService {
    // Keeps the request for inspection and opens no window. The answer goes out twice, as the
    // return value and in LastDialogResult, and both must agree.
    int EditDate(QWidget*, const TDateEditRequest& iRequest) override
    {
        ++Calls;
        Last = iRequest;
        LastDialogResult = Result;
        return Result;
    }
    int Calls = 0;
    // 0 counts as confirmed, after which the history reloads its tabs; the focus test sets 1 for a
    // cancelled dialog.
    int Result = 0;
    TDateEditRequest Last;
};

// The archive: records the new-document requests.
struct RecordingArchive : ArchiveStandIn {
    // Only the reference is recorded, as type and number: address 10 gives "ADR:10".
    void NewDocument(QWidget*, const QString& iREFTYP, int iREFNUM, const QString&, int) override
    {
        Requests << iREFTYP + QLatin1Char(':') + QString::number(iREFNUM);
    }
    // The prefix tells this request from a plain document. Answering Cancelled tells the caller
    // that no calculation was made.
    int NewCalculation(QWidget*, const QString& iREFTYP, int iREFNUM) override
    {
        Requests << QStringLiteral("KAL ") + iREFTYP + QLatin1Char(':') + QString::number(iREFNUM);
        return DialogResult::Cancelled;
    }
    // Works like NewCalculation, with a prefix of its own.
    int NewText(QWidget*, const QString& iREFTYP, int iREFNUM) override
    {
        Requests << QStringLiteral("TEX ") + iREFTYP + QLatin1Char(':') + QString::number(iREFNUM);
        return DialogResult::Cancelled;
    }
    // Filled in the order of the calls, which the test compares as well.
    QStringList Requests;
};

} // namespace

// Every test starts from a fresh database with the rows above, all modules on and the company
// switch off; a test changes only what it is about. The forms are mostly created on the stack, so
// they are gone before cleanup closes the database.
class TestAddressHistory : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensFromTheAddressList();
    void tabsFollowTheModuleFlags_data();
    void tabsFollowTheModuleFlags();
    void firstRecordsTabInFront_data();
    void firstRecordsTabInFront();
    void companySwitchIsSharedWithTheContacts();
    void failingTabLeavesTheOthers();
    void focusIsKeptPerTab();
    void newDocumentForTheAddress();
    void mailsOfTheScope();
    void deleteRefusals_data();
    void deleteRefusals();
    void overallListTakesTheShownTabs();
    void invoiceAmountsInTheirFormat();

private:
    // Turns on or off whether a company's view includes its persons.
    void SetCompanySwitch(bool on);

    std::unique_ptr<KcTest::AddressDb> m_db;
    // Declared after the database, so that it is also destroyed before it; its windows work on
    // that database.
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestAddressHistory::init()
{
    // This slot hides the one of the base class, so the base has to be called by hand, and first.
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The order of the rows matters: the company comes before its person, and both before the
    // contacts, the project and the offer that refer to them.
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    m_host = std::make_unique<KcTest::ListWindowHost>();
    // The flags are global. Tests that need a module off clear its flag after this point and
    // before they create the form.
    UserMODARC = UserMODFAK = UserMODPRJ = true;
    // The filter is global too and would otherwise keep the setting of the test before.
    SetCompanySwitch(false);
}

void TestAddressHistory::cleanup()
{
    // Global flags outlive the test object, so they are put back by hand.
    UserMODARC = UserMODFAK = UserMODPRJ = false;
    // The windows go before the database they read from.
    m_host.reset();
    m_db.reset();
}

void TestAddressHistory::SetCompanySwitch(bool on)
{
    // YesValue and NoValue come from the filter itself, so the test does not depend on how it
    // stores them. The second call passes the new value on to the filter registry; windows already
    // open are reloaded by the tests themselves.
    FilterfiSHWFIR_1->Value = on ? FilterfiSHWFIR_1->YesValue : FilterfiSHWFIR_1->NoValue;
    Global_FilterRegistry_Form->SetYesNoFilterProperties(FilterfiSHWFIR_1);
}

void TestAddressHistory::opensFromTheAddressList()
{
    auto* list = m_host->Open<TAD_AddressList_Form>(QStringLiteral("AD_AddressList"));
    QVERIFY(list);
    list->LoadAddressList();
    // The menu entries act on the focused row, so the company has to be focused before they are
    // used.
    QVERIFY(list->T_AD00001->Locate(QStringLiteral("ADRNUM"), 10));
    QString caption;
    QStringList tabs;
    // Must be set up before the click, which returns only when the modal window has closed. The
    // checks inside leave just this function when they fail, so the results are carried out in
    // variables and compared afterwards.
    KcTest::OnNextModal([&](QWidget* window) {
        auto* history = qobject_cast<TAD_AddressHistory_Form*>(window);
        QVERIFY(history);
        // While the window is open, the global pointer refers to it; after closing it must be null
        // again, which is checked below.
        QCOMPARE(AD_AddressHistory_Form, history);
        caption = history->windowTitle();
        for (int i = 0; i < history->Grid1->LevelCount(); ++i)
            if (history->Grid1->LevelVisible(i))
                tabs << history->Grid1->LevelCaption(i);
    });
    // Blocks until the function above has looked at the window and the window is closed.
    list->ExtrasClick(QStringLiteral("MenuHistory"));
    QCOMPARE(caption, QStringLiteral("Historie: Kelm AG"));
    // Empty tabs are hidden; the counts stand in the captions.
    QCOMPARE(tabs, (QStringList{"Kontakte (2x)", "Ange. und Rechn. (1x)", "Projekte (1x)"}));
    // A pointer left behind would refer to a window that no longer exists.
    QVERIFY(!AD_AddressHistory_Form);

    QList<int> contacts;
    KcTest::OnNextModal([&](QWidget* window) {
        auto* form = qobject_cast<TAD_AddressContact_Form*>(window);
        QVERIFY(form);
        contacts = Keys(form->T_KT00001, "KONNUM");
    });
    list->ExtrasClick(QStringLiteral("MenuContacts"));
    // Contact 3 belongs to person 11 and is missing because the company switch is off.
    QCOMPARE(contacts, (QList<int>{1, 2}));
}

void TestAddressHistory::tabsFollowTheModuleFlags_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("invoices");
    QTest::addColumn<bool>("projects");
    QTest::addColumn<QList<int>>("shown");
    // The numbers are the grid's levels, which match the values of HistoryTab.
    QTest::newRow("all modules") << true << true << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The archive accounts for tabs 4, 5, 6 and 9, so the stored tab 9 is among those that
    // disappear.
    QTest::newRow("no archive") << false << true << true << QList<int>{0, 1, 2, 3, 7, 8};
    // Offers and projects account for tabs 7 and 8; the stored tab 9 stays available here.
    QTest::newRow("no offers, no projects") << true << false << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 9};
}

void TestAddressHistory::tabsFollowTheModuleFlags()
{
    QFETCH(bool, archive);
    QFETCH(bool, invoices);
    QFETCH(bool, projects);
    QFETCH(QList<int>, shown);
    // Set before the form is created, so that it finds the flags as the case wants them.
    UserMODARC = archive;
    UserMODFAK = invoices;
    UserMODPRJ = projects;
    // The stored tab is a collection's; without the archive the contacts open.
    {
        const auto reg = OpenRegistry();
        // With the empty tabs shown, only the module flags decide which tabs are visible;
        // otherwise most would be hidden for lack of records.
        WriteRegBool(*reg, QStringLiteral("Forms\\AD_AddressHistory_Form"), QStringLiteral("EmptyTabs"), true);
        WriteRegInteger(*reg, QStringLiteral("Forms\\AD_AddressHistory_Form"), QStringLiteral("ActiveTab"), 9);
    }
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    history->LoadADRNUM(10);
    QList<int> visible;
    for (int i = 0; i < HistoryTabCount; ++i)
        if (history->Grid1->LevelVisible(i))
            visible << i;
    QCOMPARE(visible, shown);
    // The stored tab is used only while it is shown: 9 is Folder with the archive, and without it
    // the history falls back to the contacts.
    QCOMPARE(history->ActiveTab(), archive ? HistoryTab::Folder : HistoryTab::Contact);
    // The caption is set even when the tab is hidden, as in the case without the archive.
    QCOMPARE(history->Grid1->LevelCaption(4), QStringLiteral("Dokumente (0x)"));
}

void TestAddressHistory::firstRecordsTabInFront_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("tab");
    // Address 12 does not exist yet; the test inserts it before these rows.
    QTest::newRow("projects only")
        << QStringList{"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, ADRNUM) values (1, 7, 'Neubau', 'T', 12)"}
        << int(HistoryTab::Project);
    // A to-do reaches an address through a second table: the first row is the task, the second
    // links it to address 12.
    QTest::newRow("to-dos only")
        << QStringList{"insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ACCEPT, SYSDAT, ISHIDD, ISERLE, ERLDAT, "
                       "VORWAR, PRIVAT, ALLDAY, REMACT, REMMIN, REFTYP, REFNUM, BEWERT) values (1, 1, 'Aufgabe', "
                       "'SYSDBA', 'T', current_timestamp, 'F', 'F', current_timestamp, 0, 'F', 'F', 'F', 0, 'ALL', "
                       "-1, 0)",
                       "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (1, 1, 12, 'SYSDBA')"}
        << int(HistoryTab::ToDo);
}

// An address without contacts: the history opens on its first tab with
// records, with the tabs shown.
void TestAddressHistory::firstRecordsTabInFront()
{
    QFETCH(QStringList, rows);
    QFETCH(int, tab);
    // Comes before the rows of the case, which refer to this address.
    KcTest::ExecCommitted(m_db->Transaction(),
                          QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 12, -1, 'Ohm')"));
    for (const QString& row : rows)
        KcTest::ExecCommitted(m_db->Transaction(), row);
    TAD_AddressHistory_Form history;
    history.LoadADRNUM(12);
    QList<int> visible;
    for (int i = 0; i < HistoryTabCount; ++i)
        if (history.Grid1->LevelVisible(i))
            visible << i;
    // A single visible tab shows that the contacts, though first in order, are hidden when they
    // have no records.
    QCOMPARE(visible, QList<int>{tab});
    QCOMPARE(int(history.ActiveTab()), tab);
    // The form's own idea of the active tab and the level the grid shows must agree, or commands
    // would act on a tab the user does not see.
    QCOMPARE(history.Grid1->ActiveLevel(), tab);
}

void TestAddressHistory::companySwitchIsSharedWithTheContacts()
{
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    TAD_AddressContact_Form contactForm;
    TAD_AddressContact_Form* contacts = &contactForm;
    history->LoadADRNUM(10);
    contacts->LoadADRNUM(10);
    // Both windows start with the company's own contacts, so the change below can only come from
    // the switch.
    QCOMPARE(Keys(history->TabDataSet(HistoryTab::Contact), "KONNUM"), (QList<int>{1, 2}));
    QCOMPARE(Keys(contacts->T_KT00001, "KONNUM"), (QList<int>{1, 2}));
    // Set once for both windows; neither is told separately.
    SetCompanySwitch(true);
    // Each window has its own call to reload: UpdateReport for the history, LoadContactList for
    // the contacts.
    history->UpdateReport();
    contacts->LoadContactList();
    // Contact 3 of person 11 joins the two of the company.
    QCOMPARE(Keys(history->TabDataSet(HistoryTab::Contact), "KONNUM"), (QList<int>{1, 2, 3}));
    QCOMPARE(Keys(contacts->T_KT00001, "KONNUM"), (QList<int>{1, 2, 3}));
    // Each row names its own address; the person is flagged.
    TDataSet* ds = history->TabDataSet(HistoryTab::Contact);
    // The contact of the person, whose name must be shown instead of the company's.
    QVERIFY(ds->Locate(QStringLiteral("KONNUM"), 3));
    QCOMPARE(ds->FieldByName(QStringLiteral("CALC_Name"))->AsString(), QStringLiteral("Abel"));
    QCOMPARE(ds->FieldByName(QStringLiteral("CALC_PARNUM"))->AsString(), QStringLiteral("T"));
    // The caption is counted again on reload, from two to three.
    QCOMPARE(history->Grid1->LevelCaption(0), QStringLiteral("Kontakte (3x)"));
}

void TestAddressHistory::failingTabLeavesTheOthers()
{
    // The collections' table is gone.
    for (const char* sql : {"drop procedure P_FL00003B", "drop procedure P_FL00003C", "drop trigger TR_FL00001BIU1",
                            "drop trigger TR_FL00001_ST00700", "drop trigger TR_FL00001_ST00011",
                            "drop trigger TR_FL00001_AD00001", "drop trigger TR_FL00001AD", "drop trigger TR_AD00001BD",
                            "drop table T_FL00003", "drop procedure P_FL00001N",
                            "drop table T_FL00001"})
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromLatin1(sql));
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    history->LoadADRNUM(10);
    // The error is kept with its tab instead of ending the whole load.
    QVERIFY(!history->TabError(HistoryTab::Folder).isEmpty());
    // A tab that failed has no records either, but it must not be hidden like an empty one, or the
    // error would go unnoticed.
    QVERIFY(history->Grid1->LevelVisible(int(HistoryTab::Folder)));
    QCOMPARE(Keys(history->TabDataSet(HistoryTab::Contact), "KONNUM"), (QList<int>{1, 2}));
    QCOMPARE(Keys(history->TabDataSet(HistoryTab::Project), "PRJNUM"), (QList<int>{5}));
    // An error belongs to one tab only and must not show up on another.
    QVERIFY(history->TabError(HistoryTab::Project).isEmpty());
}

void TestAddressHistory::focusIsKeptPerTab()
{
    auto& editor = KcTest::InstallService<ConfirmingDateEditor>();
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    history->LoadADRNUM(10);
    TDataSet* contacts = history->TabDataSet(HistoryTab::Contact);
    // The second contact on purpose: a reload that lost the focus would end on another row and be
    // noticed.
    QVERIFY(contacts->Locate(QStringLiteral("KONNUM"), 2));
    // A confirmed dialog on another tab (shown with the empty tabs): every
    // tab returns to its row.
    history->AdvFunctionPanelAnchorClick(QStringLiteral("EmptyTabs"));
    // The address has no appointments, so this tab can be chosen only after the empty tabs are
    // shown.
    history->SetActiveTab(HistoryTab::Date);
    QCOMPARE(history->ActiveTab(), HistoryTab::Date);
    history->NewRecord();
    QCOMPARE(editor.Calls, 1);
    // The editor gets the address as a list with one entry.
    QCOMPARE(editor.Last.ADRNUM, QList<int>{10});
    QCOMPARE(contacts->FieldByName(QStringLiteral("KONNUM"))->AsInteger(), 2);
    // A row that is gone leaves the first row focused.
    KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("delete from T_KT00001 where KONNUM = 2"));
    // Reloads again, this time without the row that had the focus.
    history->NewRecord();
    QCOMPARE(contacts->RecNo(), 1);
    // The count falls from two to one, which proves that the reload took place.
    QCOMPARE(history->Grid1->LevelCaption(0), QStringLiteral("Kontakte (1x)"));
    // A cancelled dialog rebuilds nothing.
    editor.Result = 1;
    // Now no contact is left in the database, so a reload would be visible in the caption.
    KcTest::ExecCommitted(m_db->Transaction(), QStringLiteral("delete from T_KT00001 where KONNUM = 1"));
    history->NewRecord();
    // Still one, although the table is empty: after a cancelled dialog the old rows stay until the
    // next reload.
    QCOMPARE(history->Grid1->LevelCaption(0), QStringLiteral("Kontakte (1x)"));
}

// "Neu" on the documents tab opens the new-document chooser for the address.
void TestAddressHistory::newDocumentForTheAddress()
{
    // Installed before the form is used, so that no real chooser opens and blocks the test.
    auto& archive = KcTest::InstallService<RecordingArchive>();
    TAD_AddressHistory_Form history;
    history.LoadADRNUM(10);
    history.AdvFunctionPanelAnchorClick(QStringLiteral("EmptyTabs"));
    // The address has no documents, so the tab is reachable only because the empty tabs were
    // switched on just before.
    history.SetActiveTab(HistoryTab::Document);
    QCOMPARE(history.ActiveTab(), HistoryTab::Document);
    history.NewRecord();
    // Calculations and texts of the address come from the archive too.
    for (HistoryTab tab : {HistoryTab::Calculation, HistoryTab::Text}) {
        // "Neu" depends on the active tab, so each tab has to be brought to the front before its
        // request.
        history.SetActiveTab(tab);
        history.NewRecord();
    }
    // One request per tab in the order of the calls, and all for the address itself, not for a row
    // of the tab.
    QCOMPARE(archive.Requests, (QStringList{"ADR:10", "KAL ADR:10", "TEX ADR:10"}));
}

void TestAddressHistory::mailsOfTheScope()
{
    // Only the person gets a mail address, so whether a mail is found depends on the company
    // switch.
    KcTest::ExecCommitted(m_db->Transaction(),
                          QStringLiteral("update T_AD00001 set EMA_01 = 'abel@kelm.de' where ADRNUM = 11"));
    auto& mail = KcTest::InstallService<KcTest::TestMail>();
    for (const auto& [file, from] : {std::pair{"1.eml", "Abel <ABEL@kelm.de>"}, std::pair{"2.eml", "x@y.de"}}) {
        TMailIndexEntry entry;
        entry.EMAFIL = QLatin1String(file);
        entry.EMAFRO = QLatin1String(from);
        entry.EMADAT = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
        // This flag and the folder below decide the font that is checked at the end.
        entry.EMAUNR = QStringLiteral("T");
        entry.EMAFOL = 6;
        mail.Index << entry;
    }
    TAD_AddressHistory_Form history;
    history.LoadADRNUM(10);
    // The unread flag shows as a check box, as the other tabs' flags do.
    QCOMPARE(history.TabView(HistoryTab::Mail)->ColumnByFieldName(QStringLiteral("EMAUNR"))->Kind,
             TGridColumnKind::CheckBox);
    // The company has no mail address: nothing until its persons count.
    QCOMPARE(history.Grid1->LevelCaption(int(HistoryTab::Mail)), QStringLiteral("E-Mails (0x)"));
    SetCompanySwitch(true);
    // The mails are matched against the addresses again; the index itself has not changed.
    history.UpdateReport();
    QCOMPARE(history.Grid1->LevelCaption(int(HistoryTab::Mail)), QStringLiteral("E-Mails (1x)"));
    // One of the two mails is found, and this shows that it is the right one.
    QCOMPARE(history.dxMemMail->FieldByName(QStringLiteral("EMAFIL"))->AsString(), QStringLiteral("1.eml"));
    // Unread in the deleted folder: bold and struck out.
    TGridTableView* view = history.TabView(HistoryTab::Mail);
    // Asks for the style as the grid would when painting row 0, so nothing has to be drawn. Both
    // marks must be set together, neither replacing the other.
    const QFont font =
        ContentStyleData(view, 0, view->ColumnByFieldName(QStringLiteral("EMASUB")), Qt::FontRole).value<QFont>();
    QVERIFY(font.bold());
    QVERIFY(font.strikeOut());
}

void TestAddressHistory::deleteRefusals_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("message");
    // Run as SYSDBA, so the refusal cannot come from missing rights: mails are refused for every
    // user.
    QTest::newRow("mails") << int(HistoryTab::Mail) << "SYSDBA"
                           << QString::fromUtf8("E-Mails können hier nicht gelöscht werden.");
    // Here the user decides, and the message names the one who may delete. The collections follow
    // the same rule.
    QTest::newRow("documents as a user") << int(HistoryTab::Document) << "ANNA"
                                         << QString::fromUtf8("Löschen nur als \"SYSDBA\" möglich.");
    QTest::newRow("collections as a user") << int(HistoryTab::Folder) << "ANNA"
                                           << QString::fromUtf8("Löschen nur als \"SYSDBA\" möglich.");
}

void TestAddressHistory::deleteRefusals()
{
    QFETCH(int, tab);
    QFETCH(QString, user);
    QFETCH(QString, message);
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    history->LoadADRNUM(10);
    // The tab has no records and would be hidden, and a hidden tab could not be made active.
    history->Grid1->SetLevelVisible(tab, true);
    history->SetActiveTab(HistoryTab(tab));
    // Changed only after loading, so that the data is read as usual and just the deletion sees the
    // other user.
    MainConnector.User = user;
    // Must exist before the key is pressed, since a message box would otherwise wait for an answer
    // that never comes.
    KcTest::BoxAnswerer boxes;
    // The Delete key runs "Löschen" from the grid.
    history->TabView(HistoryTab(tab))->setFocus();
    QTest::keyClick(history->TabView(HistoryTab(tab)), Qt::Key_Delete);
    // Put back before the comparison, because a failing QCOMPARE leaves the test at once and the
    // next tests would run as the wrong user.
    MainConnector.User = QStringLiteral("SYSDBA");
    // Exactly one box: the refusal comes straight away, with no question before or after it.
    QCOMPARE(boxes.Texts, QStringList{message});
}

void TestAddressHistory::overallListTakesTheShownTabs()
{
    // Cleared before the form is created; offer 6 is still in the database and must be left out
    // because of the flag alone.
    UserMODFAK = false;
    TAD_AddressHistory_Form historyForm;
    TAD_AddressHistory_Form* history = &historyForm;
    history->LoadADRNUM(10);
    TDataSet* contacts = history->TabDataSet(HistoryTab::Contact);
    // A row other than the first, so that a focus moved by building the list would be noticed.
    QVERIFY(contacts->Locate(QStringLiteral("KONNUM"), 2));
    TAD_AddressHistoryList_Form list;
    // Reads the rows from the open history, not from the address, so the list holds what the tabs
    // hold.
    list.LoadHistory(QStringLiteral("Kelm AG"), history);
    QCOMPARE(list.windowTitle(), QString::fromUtf8("Gesamtübersicht: Kelm AG"));
    QStringList rows;
    for (list.dxMemHistory->First(); !list.dxMemHistory->Eof(); list.dxMemHistory->Next())
        rows << list.dxMemHistory->FieldByName(QStringLiteral("REFTYP"))->AsString() + QLatin1Char(' ')
                + list.dxMemHistory->FieldByName(QStringLiteral("REFNUM"))->AsString();
    // The order of the list is not the subject here, so the rows are sorted before the comparison.
    rows.sort();
    // No offers without their module; the history keeps its focus.
    QCOMPARE(rows, (QStringList{"KON 1", "KON 2", "PRJ 5"}));
    // Collecting the rows runs through the tabs' datasets, and each must be returned to its row
    // afterwards.
    QCOMPARE(contacts->FieldByName(QStringLiteral("KONNUM"))->AsInteger(), 2);
}

// The net and gross amounts of the offers and invoices read "#,###,##0.00"
// ("1.500,50" and "0,00", not "1500,5" and "0"), in the tab and in the
// overall list.
void TestAddressHistory::invoiceAmountsInTheirFormat()
{
    // Changed before loading. The value has one decimal place and more than three digits before
    // it, so both the padding and the thousands separator show.
    KcTest::ExecCommitted(m_db->Transaction(), "update T_FK00010 set EINNET = 1500.5 where MANDAT = 1 and FAKNUM = 6");
    TAD_AddressHistory_Form history;
    history.LoadADRNUM(10);
    TGridTableView* view = history.TabView(HistoryTab::Invoice);
    // Makes sure that row 0 exists before the function below reads from it.
    QCOMPARE(view->ViewModel()->rowCount(), 1);
    // Takes the text from the view's model, as the user sees it, and finds the column by its field
    // name, so the order of the columns does not matter.
    const auto shown = [view](const char* iField) {
        return view->ViewModel()->index(0, view->ColumnByFieldName(QLatin1String(iField))->Index()).data().toString();
    };
    QCOMPARE(shown("FAKNET"), QString("1.500,50"));
    // No gross amount was set, and a zero must be formatted too, not shown as a bare "0".
    QCOMPARE(shown("FAKBRT"), QString("0,00"));

    TAD_AddressHistoryList_Form list;
    list.LoadHistory(QStringLiteral("Kelm AG"), &history);
    // Offers appear under REFTYP "FAK" with their number as text, so the second key is passed as a
    // string.
    QVERIFY(list.dxMemHistory->Locate(QStringLiteral("REFTYP;REFNUM"), QVariantList{QStringLiteral("FAK"), QStringLiteral("6")}));
    // DisplayText gives the formatted text, so this checks that the format was carried over to the
    // overall list and not just the number.
    QCOMPARE(list.dxMemHistory->FieldByName(QStringLiteral("REFVAL"))->DisplayText(), QString("1.500,50"));
}

// The class is declared in a .cpp file, so the generated .moc has to be included here for its
// slots to be found.
KC_TEST_MAIN(TestAddressHistory)
#include "tst_addresshistory.moc"
