// The address list as a user works with it, against a real database: the
// links by rights and settings, who sees private addresses, the persons of a
// company, the attribute column and its key rows, the search options kept
// per user, mail and web links, the campaign selection and the row look.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "support/UrlCatcher.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressList.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/AddressesRegistration.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/Start.h"
#include "core/services/Services.h"
#include "core/util/Tenant.h"
#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/GridBandedTableView.h"
#include "toolkit/print/Global_Report.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

// Qt Test runs init before each test slot, or before each row of its _data slot, and cleanup
// afterwards, so every case gets a new database, a new start form and an empty settings store. A
// case usually writes its rows first, opens the list through the start form's navigation, drives
// its links, menus or keys, and then compares grid, dataset, tables or settings with what was
// expected. The rows go in before the list opens because with auto-update on it loads while
// opening. The rights, settings, connector and window pointers are globals shared with the
// application code, so a case sets them before the list opens or before the action that needs
// them. Message boxes and opened links are caught by helper objects, and dialogs are driven by a
// timer queued before the action that opens them.
class TestAddressListActions : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void linksFollowRightsAndAutoUpdate_data();
    void linksFollowRightsAndAutoUpdate();
    void privateAddressesOfOthersAreNeverListed_data();
    void privateAddressesOfOthersAreNeverListed();
    void newPersonOnlyForTopLevelAddresses();
    void attributeColumnAndKeyRows();
    void searchOptionsAndLayoutsAreKeptPerUser();
    void deleteAllRemovesOnlyTheListedAddresses();
    void deleteQuestionNamesTheAddress();
    void mailAndWebTakeTheChosenColumn();
    void campaignSelectionInTheTableViewOnly();
    void rowLookAndDerivedValues();
    void listReadsTheColumnsItShows();
    void findShowsTheFoundAddress();
    void derivedValuesAsWithEveryColumn_data();
    void derivedValuesAsWithEveryColumn();
    void reportDialogEndsCleanlyOnCancel_data();
    void reportDialogEndsCleanlyOnCancel();

private:
    TAD_AddressList_Form* Open();
    void CloseList();
    bool Locate(TAD_AddressList_Form* list, int adrnum);
    int Count(const QString& sql);
    void Exec(const QString& sql, const QVariantMap& params = {});

    // Declared before the start form on purpose: members are destroyed in reverse order, so the
    // form and any list still in it go before the database they read from.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TStart_Form> m_start;
};

// Builds the surroundings in the order they depend on each other: the registry root before the
// store is opened and cleared, the database before anything that reads from it, and the start form
// before a list can be opened in it.
void TestAddressListActions::init()
{
    TestBase::init();
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    CreateFilterItems();
    // Every case starts from no stored settings and layouts.
    OpenRegistry()->clear();
    m_db = std::make_unique<KcTest::AddressDb>();
    SetVisibilityFilters({});
    // A global that linksFollowRightsAndAutoUpdate changes, so it is set again for each case.
    // Otherwise the case without the export right would affect the ones that run after it.
    UserRIGEXP = true;
    m_start = std::make_unique<TStart_Form>();
    Start_Form = m_start.get();
    m_start->resize(1000, 700);
    RegisterAddressesSubsystem();
}

// Takes things down in the reverse order of init. The list has to close while the start form still
// exists, because CloseList asks that form for its child, and the database goes last because an
// open list still holds a table on it.
void TestAddressListActions::cleanup()
{
    CloseList();
    RegisterWorkingWindow(QStringLiteral("AD_AddressList"), nullptr);
    m_start.reset();
    Start_Form = nullptr;
    m_db.reset();
}

// Goes the way a user goes, through the navigation item, and then asks the start form for the
// child it now shows. The cast gives null when there is no child or one of another type, so
// callers check the result before they use it.
TAD_AddressList_Form* TestAddressListActions::Open()
{
    m_start->OpenNavBarItem(QStringLiteral("AD_AddressList"));
    return qobject_cast<TAD_AddressList_Form*>(m_start->GetChildForm());
}

// Does nothing when no list is open, so a case may call it itself and cleanup can call it again.
// The wait runs the event loop until the start form has let go of the child. List pointers taken
// earlier must not be used after this call; searchOptionsAndLayoutsAreKeptPerUser therefore
// fetches a new one from Open.
void TestAddressListActions::CloseList()
{
    if (TForm* form = m_start->GetChildForm()) {
        form->close();
        QTRY_VERIFY(!m_start->GetChildForm());
    }
}

// Moves the list's dataset to the address and returns false when it is not among the loaded rows.
// The menu and link handlers work on the current record, so the cases call this first and verify
// the result; otherwise an action would run on whatever row happened to be current.
bool TestAddressListActions::Locate(TAD_AddressList_Form* list, int adrnum)
{
    return list->T_AD00001->Locate(QStringLiteral("ADRNUM"), adrnum);
}

// Reads through the test's own transaction, past the list and its filters, so it shows what is
// really in the tables. A value that is no number comes back as 0.
int TestAddressListActions::Count(const QString& sql)
{
    return IBSQL::SelectValue(m_db->Transaction(), sql).toInt();
}

// CommitRetaining commits everything pending on this transaction, including rows inserted earlier
// without Exec, and keeps the transaction open for the next statement. Other connections can only
// see the test's rows after such a commit.
void TestAddressListActions::Exec(const QString& sql, const QVariantMap& params)
{
    IBSQL::Exec(m_db->Transaction(), sql, params);
    m_db->Transaction()->CommitRetaining();
}

// Each column drives different links: the export right decides Print and Export, the user name
// decides DeleteAll, and auto-update decides Update. The second and third rows each take away
// something the first one has, so a link that follows the wrong condition shows up.
void TestAddressListActions::linksFollowRightsAndAutoUpdate_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("rigexp");
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("SYSDBA, export right, auto-update") << "SYSDBA" << true << true;
    QTest::newRow("other user without export right") << "HANS" << false << true;
    QTest::newRow("auto-update off") << "SYSDBA" << true << false;
}

void TestAddressListActions::linksFollowRightsAndAutoUpdate()
{
    QFETCH(QString, user);
    QFETCH(bool, rigexp);
    QFETCH(bool, autoUpdate);
    MainConnector.User = user;
    UserRIGEXP = rigexp;
    SettingAutoUpdateAD_AddressList = autoUpdate;
    // At least one address must exist before the list opens, or the check after F12 that the table
    // is not empty could not hold.
    InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzlinks")});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    const QString html = list->AdvFunctionPanel->Html();
    // Looks for the whole href attribute with its closing quote, so an anchor counts only under
    // its exact name and neither a caption nor a longer anchor name can match.
    auto has = [&html](const char* anchor) { return html.contains(QStringLiteral("href=\"%1\"").arg(anchor)); };
    QCOMPARE(has("Print"), rigexp);
    QCOMPARE(has("Export"), rigexp);
    QCOMPARE(has("DeleteAll"), user == QLatin1String("SYSDBA"));
    // The Update link is the inverse of the setting: it is offered only when the list does not
    // load by itself.
    QCOMPARE(has("Update"), !autoUpdate);
    QVERIFY(has("VCard") && has("Find") && has("Extras") && has("Exit"));

    // Without auto-update the list opens empty and F12 loads it.
    QCOMPARE(list->T_AD00001->Active(), autoUpdate);
    if (!autoUpdate) {
        list->Grid1TableView->setFocus();
        // The key event is handed straight to the form's key handler, so this checks the handling
        // of F12 itself and does not depend on window activation or on the focus being delivered.
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        list->FormKeyDown(&f12);
        QVERIFY(list->T_AD00001->Active());
        QVERIFY(!list->T_AD00001->IsEmpty());
    }
}

void TestAddressListActions::privateAddressesOfOthersAreNeverListed_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("SYSDBA sees all") << "SYSDBA";
    QTest::newRow("HANS sees his own and the public ones") << "HANS";
}

void TestAddressListActions::privateAddressesOfOthersAreNeverListed()
{
    QFETCH(QString, user);
    IBTransaction* tr = m_db->Transaction();
    // Three addresses cover the rule: a public one of OTHER, a private one of HANS and a private
    // one of OTHER. Only the last may be missing, and only for HANS. The names share a beginning
    // so that one search matches them all.
    const int open = InsertNewAddressRow(tr, 1, -1, QStringLiteral("OTHER"), {QStringLiteral("Zzprivat offen")});
    const int mine = InsertNewAddressRow(tr, 1, -1, QStringLiteral("HANS"), {QStringLiteral("Zzprivat meins")});
    const int theirs = InsertNewAddressRow(tr, 1, -1, QStringLiteral("OTHER"), {QStringLiteral("Zzprivat fremd")});
    Exec(QStringLiteral("update T_AD00001 set PRIVAT = 'T' where MANDAT = 1 and ADRNUM in (:A, :B)"),
         {{"A", mine}, {"B", theirs}});
    // HANS connects as a database user of his own and needs the select right on the table. Exec
    // commits the grant together with the rows above, and his transaction starts only afterwards,
    // so it can see both.
    Exec(QStringLiteral("grant select on T_AD00001 to user HANS"));

    // The embedded engine takes the user name as given.
    std::unique_ptr<IBDatabase> db;
    // Declared after the connection so that it is destroyed first; a transaction must not outlive
    // the database it runs on.
    std::unique_ptr<IBTransaction> hansTr;
    if (user != QLatin1String("SYSDBA")) {
        db = m_db->Connect(user);
        hansTr = std::make_unique<IBTransaction>();
        hansTr->SetDefaultDatabase(db.get());
        hansTr->StartTransaction();
        MainConnector.Database = db.get();
        MainConnector.Transaction = hansTr.get();
        MainConnector.User = user;
    }
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // Whatever the search: the name search finds all three by name.
    list->EditNameFilter->setText(QStringLiteral("zzprivat"));
    list->LoadAddressList();
    // Walks the whole dataset instead of asking for a count, so a failure names the address that
    // is missing or too many. As a set it also makes the sort order of the list irrelevant.
    QSet<int> shown;
    for (list->T_AD00001->First(); !list->T_AD00001->Eof(); list->T_AD00001->Next())
        shown << list->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    const QSet<int> expected = user == QLatin1String("SYSDBA") ? QSet<int>{open, mine, theirs} : QSet<int>{open, mine};
    QCOMPARE(shown, expected);
    // Closed here and not left to cleanup, because the HANS connection and its transaction are
    // locals that end with this method, while an open list would still be reading through them.
    CloseList();
}

void TestAddressListActions::newPersonOnlyForTopLevelAddresses()
{
    IBTransaction* tr = m_db->Transaction();
    // The third argument is the number of the parent address: -1 makes a top-level address, and
    // the company's number makes the next row one of its persons.
    const int company = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzfirma")});
    const int person = InsertNewAddressRow(tr, 1, company, QStringLiteral("SYSDBA"), {QStringLiteral("Zzperson")});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    QAction* newPerson = list->PopupExtras->findChild<QAction*>(QStringLiteral("MenuNewPerson"));
    QAction* persons = list->PopupExtras->findChild<QAction*>(QStringLiteral("MenuPersons"));
    QVERIFY(newPerson && persons);

    QVERIFY(Locate(list, company));
    // The popup handler sets the enabled state from the current record, so it has to run again
    // after every Locate; without it the actions would keep the state of the address looked at
    // before.
    list->PopupExtrasPopup();
    QVERIFY(newPerson->isEnabled() && persons->isEnabled());
    QVERIFY(Locate(list, person));
    list->PopupExtrasPopup();
    QVERIFY(!newPerson->isEnabled() && !persons->isEnabled());

    // Even when reached another way, a person of a company gets no person.
    const int before = Count(QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1"));
    KcTest::BoxAnswerer boxes;
    // Calls the handler directly, past the disabled menu entry, while the person is still the
    // current record. The handler has to refuse by itself, with one message and no new row.
    list->ExtrasClick(QStringLiteral("MenuNewPerson"));
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Bei Mitarbeitern nicht möglich.")});
    QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1")), before);
}

void TestAddressListActions::attributeColumnAndKeyRows()
{
    IBTransaction* tr = m_db->Transaction();
    const int a = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzattribut a")});
    const int b = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzattribut b")});
    const QString def = QStringLiteral("insert into T_AT00002 (MANDAT, REFTYP, IDENTI, PARENT, FLDNAM, FLDTYP, FLDTXT) "
                                       "values (1, 'ADR', :I, :P, :N, :T, :X)");
    // The columns are IDENTI, PARENT, FLDNAM, FLDTYP and FLDTXT. Rows 3 and 4 are the choices of
    // the selection field in row 2, tied to it by PARENT = 2 and the same field name.
    const QVariantList defs[] = {{1, -1, "DC_001", "Decimal", "Umsatz"},
                                 {2, -1, "SE_001", "SelSingle", "Größe"},
                                 {3, 2, "SE_001", "Item", "klein"},
                                 {4, 2, "SE_001", "Item", "groß"},
                                 {5, -1, "TX_001", "Text", "Kürzel"}};
    for (const QVariantList& d : defs)
        Exec(def, {{"I", d[0]}, {"P", d[1]}, {"N", d[2]}, {"T", d[3]}, {"X", d[4]}});
    // SE_001 holds the number of the chosen item, not its text: '4' is the IDENTI of "groß" above,
    // and that text is what the column must show. Address b gets no attribute row, which gives the
    // empty case.
    Exec(QStringLiteral("insert into T_AT00001 (MANDAT, ADRNUM, DC_001, SE_001, TX_001) values (1, :A, 1234.5, '4', 'x')"),
         {{"A", a}});
    // A key row of another user stays whatever this list does.
    Exec(QStringLiteral("insert into T_AT00050 (MANDAT, SYSUSR, FORNAM, REFTYP, REFNUM) "
                        "values (1, 'OTHER', 'AD_AddressList', 'ADR', :A)"),
         {{"A", a}});
    const QString mine = QStringLiteral("select count(*) from T_AT00050 where SYSUSR = 'SYSDBA'");
    const QString others = QStringLiteral("select count(*) from T_AT00050 where SYSUSR = 'OTHER'");

    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzattribut"));
    list->LoadAddressList();
    // Nothing chosen: the column is empty and the key rows are not touched.
    QVERIFY(Locate(list, a));
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("LOOK_ATTRIB"))->AsString(), QString());
    QCOMPARE(Count(mine), 0);
    QCOMPARE(Count(others), 1);

    // Choosing fields alone changes nothing in the list; the load that follows applies them. The
    // expected text below names the fields in the order given here.
    FilterfiATRADR_2->Values = {QStringLiteral("DC_001"), QStringLiteral("SE_001"), QStringLiteral("TX_001")};
    list->LoadAddressList();
    // The number is written with the decimal sign of the current locale, so the expected text is
    // put together with the same sign and the case passes under German as well as English
    // settings.
    const QString sep = QString(QLocale().decimalPoint());
    QVERIFY(Locate(list, a));
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("LOOK_ATTRIB"))->AsString(),
             QStringLiteral("Umsatz: 1234") + sep + QStringLiteral("5; Größe: groß; Kürzel: x"));
    QVERIFY(Locate(list, b));
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("LOOK_ATTRIB"))->AsString(), QString());
    // One key row for each listed address, so b counts too although it has no attributes. The load
    // has to write both rows, and the second load must end with 2 again and not 4.
    QCOMPARE(Count(mine), 2);
    // Loading again replaces the user's rows.
    list->LoadAddressList();
    QCOMPARE(Count(mine), 2);

    CloseList();
    // Closing the list removes the key rows of the current user only; the row written for OTHER
    // has to survive the loads as well as the closing.
    QCOMPARE(Count(mine), 0);
    QCOMPARE(Count(others), 1);
}

void TestAddressListActions::searchOptionsAndLayoutsAreKeptPerUser()
{
    const int a = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzoption")});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // Separators are written as "-", so the comparison covers the grouping and order of the menu
    // as well as its captions.
    QStringList captions;
    for (QAction* action : list->PopupFilter->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(captions, (QStringList{"Stellenbezeichnung in Suche einbeziehen", "Standardnotiz in Suche einbeziehen",
                                    "Telefonnr. in Suche einbeziehen (ohne Leer- und Sonderzeichen)", "-",
                                    "Orte in Suche einbeziehen", "Postleitzahlen in Suche einbeziehen", "-",
                                    "Adress Nr. in Suche einbeziehen"}));
    for (QAction* action : list->PopupFilter->actions())
        QVERIFY(action->isSeparator() || !action->isChecked());
    // Triggering toggles the action as a click would, which has to reach both the check mark and
    // SearchOptions. Two options from different groups are switched on and the rest stay off, so a
    // mix-up between options would be noticed.
    list->PopupFilter->findChild<QAction*>(QStringLiteral("PopupSTELLE"))->trigger();
    list->PopupFilter->findChild<QAction*>(QStringLiteral("PopupADRNUM"))->trigger();
    QVERIFY(list->SearchOptions.STELLE && list->SearchOptions.ADRNUM && !list->SearchOptions.NOTICE);
    // The address number finds the address through the option.
    list->EditNameFilter->setText(QString::number(a));
    list->ButtonSearch->trigger();
    QCOMPARE(list->T_AD00001->RecordCount(), 1);
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), a);
    // The layouts: a column hidden, a card row shown, the card level active.
    QVERIFY(list->Grid1TableView->ColumnByFieldName(QStringLiteral("FIRNAM"))->Visible);
    QVERIFY(!list->Grid1CardView->ColumnByFieldName(QStringLiteral("EMA_01"))->Visible);
    list->Grid1TableView->ColumnByFieldName(QStringLiteral("FIRNAM"))->Visible = false;
    // Visible is a plain value here, so the view has to be told about the change; the same goes
    // for the card view below.
    list->Grid1TableView->NotifyColumnsChanged();
    list->Grid1CardView->ColumnByFieldName(QStringLiteral("EMA_01"))->Visible = true;
    list->Grid1CardView->NotifyColumnsChanged();
    list->Grid1->SetActiveLevel(1);
    CloseList();

    {
        // Each option is read with the opposite of the expected value as its default. For NOTICE
        // the default is true, so reading false proves that the switched-off state was stored too
        // and is not just a missing entry. The block lets go of the store before the list opens
        // again.
        const auto reg = OpenRegistry();
        const QString section = QStringLiteral("Forms\\AD_AddressList_Form");
        QVERIFY(ReadRegBool(*reg, section, QStringLiteral("FilterSTELLE"), false));
        QVERIFY(ReadRegBool(*reg, section, QStringLiteral("FilterADRNUM"), false));
        QVERIFY(!ReadRegBool(*reg, section, QStringLiteral("FilterNOTICE"), true));
    }
    list = Open();
    QVERIFY(list);
    QVERIFY(list->SearchOptions.STELLE && list->SearchOptions.ADRNUM);
    QVERIFY(!list->SearchOptions.NOTICE && !list->SearchOptions.TAPNUM && !list->SearchOptions.ORTTXT
            && !list->SearchOptions.PLZNUM);
    QVERIFY(list->PopupFilter->findChild<QAction*>(QStringLiteral("PopupSTELLE"))->isChecked());
    QVERIFY(!list->PopupFilter->findChild<QAction*>(QStringLiteral("PopupNOTICE"))->isChecked());
    // Some search text is set before the filter is built, so that the condition on the restored
    // field can show up. This proves that the option takes part in the search and does not merely
    // show as checked.
    list->EditNameFilter->setText(QStringLiteral("x"));
    QVERIFY(list->BuildAddressFilter().contains(QStringLiteral("STELLE containing")));
    QCOMPARE(list->Grid1->ActiveLevel(), 1);
    QVERIFY(!list->Grid1TableView->ColumnByFieldName(QStringLiteral("FIRNAM"))->Visible);
    QVERIFY(list->Grid1TableView->ColumnByFieldName(QStringLiteral("CALC_NameLayout"))->Visible);
    QVERIFY(list->Grid1CardView->ColumnByFieldName(QStringLiteral("EMA_01"))->Visible);
}

void TestAddressListActions::deleteAllRemovesOnlyTheListedAddresses()
{
    IBTransaction* tr = m_db->Transaction();
    // "Zzbleibt" is kept out by the search and the row of client 2 below by its client number,
    // although its name matches. Both must outlive the deletion, which is why one address
    // beginning with "Zzweg" is still expected at the end.
    for (const char* name : {"Zzweg eins", "Zzweg zwei", "Zzbleibt"})
        InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QString::fromLatin1(name)});
    InsertNewAddressRow(tr, 2, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzweg anderer Mandant")});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzweg"));
    list->ButtonSearch->trigger();
    QCOMPARE(list->T_AD00001->RecordCount(), 2);
    QCOMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 2"));
    // The left band stays at the left edge.
    const QTableView* fixed = list->Grid1TableView->FixedView();
    QVERIFY(fixed);
    QVERIFY(!fixed->isColumnHidden(list->Grid1TableView->ColumnByFieldName(QStringLiteral("CALC_NameLayout"))->Index()));
    QVERIFY(fixed->isColumnHidden(list->Grid1TableView->ColumnByFieldName(QStringLiteral("CALC_Address1Horz"))->Index()));
    // Answers the question that would otherwise block the case. Exactly one box is expected, so
    // the deletion asks once for the whole list and not once for each address.
    KcTest::BoxAnswerer boxes;
    list->AdvFunctionPanelAnchorClick(QStringLiteral("DeleteAll"));
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where NACNAM starting with 'Zzweg'")), 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where NACNAM = 'Zzbleibt'")), 1);
    QVERIFY(list->T_AD00001->IsEmpty());
    QCOMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 0"));
}

// The delete question names the address by the texts its row shows; the
// "Mitarbeiter" column, drawn as a check box, names nothing.
void TestAddressListActions::deleteQuestionNamesTheAddress()
{
    const int a = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzfrage")});
    Exec(QStringLiteral("update T_AD00001 set FIRNAM = 'Zzfirma' where MANDAT = 1 and ADRNUM = :A"), {{"A", a}});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(Locate(list, a));
    QTableView* view = list->Grid1TableView;
    // RecNo counts from 1 and the model's rows from 0, hence the minus one. This holds as long as
    // the view shows the records in dataset order, without grouping or a sort of its own.
    view->setCurrentIndex(view->model()->index(list->T_AD00001->RecNo() - 1, 1));
    // The box is answered with No, so the case can read the question in full and then check that
    // the address is still there.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    list->AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Wirklich löschen?")});
    QCOMPARE(boxes.Details.size(), 1);
    QVERIFY2(boxes.Details[0].startsWith(QStringLiteral("Zzfrage, Zzfirma")), qPrintable(boxes.Details[0]));
    // The details are split into their parts so that only a part consisting of "F" alone counts; a
    // capital F inside a longer text does no harm.
    QVERIFY2(!boxes.Details[0].split(QStringLiteral(", ")).contains(QStringLiteral("F")), qPrintable(boxes.Details[0]));
    QCOMPARE(Count(QStringLiteral("select count(*) from T_AD00001 where NACNAM = 'Zzfrage'")), 1);
}

void TestAddressListActions::mailAndWebTakeTheChosenColumn()
{
    const int a = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzweb")});
    // WLY_01 and ELY_01 hold the number of the preferred column: 2 picks WEB_02 and 3 picks
    // EMA_03. The first columns are filled as well, so code that simply took the first entry would
    // open the wrong address.
    Exec(QStringLiteral("update T_AD00001 set WEB_01 = 'www.eins.de', WEB_02 = 'https://zwei.de', WLY_01 = 2, "
                        "EMA_01 = 'a@x.de', EMA_03 = 'c@x.de', ELY_01 = 3 where MANDAT = 1 and ADRNUM = :A"),
         {{"A", a}});
    const int empty = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzleer")});
    // With the internal mail off, a new mail goes out as a mailto link, which the catcher below
    // can record.
    SettingMailUseInternal = false;
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    KcTest::UrlCatcher urls;
    KcTest::BoxAnswerer boxes;

    QVERIFY(Locate(list, a));
    list->ExtrasClick(QStringLiteral("MenuWebSite"));
    list->ExtrasClick(QStringLiteral("MenuNewMail"));
    QCOMPARE(urls.Urls, (QList<QUrl>{QUrl(QStringLiteral("https://zwei.de")), QUrl(QStringLiteral("mailto:c@x.de"))}));

    QVERIFY(Locate(list, empty));
    list->ExtrasClick(QStringLiteral("MenuWebSite"));
    list->ExtrasClick(QStringLiteral("MenuNewMail"));
    // Still the two links of the first address: without an entry nothing may be opened, and a
    // message appears instead.
    QCOMPARE(urls.Urls.size(), 2);
    QCOMPARE(boxes.Texts, (QStringList{QStringLiteral("Keine Webseite eingetragen."),
                                       QStringLiteral("Keine E-Mail Adresse eingetragen.")}));
}

void TestAddressListActions::campaignSelectionInTheTableViewOnly()
{
    IBTransaction* tr = m_db->Transaction();
    QList<int> numbers;
    for (int i = 0; i < 3; ++i)
        numbers << InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzkampagne %1").arg(i)});
    const QString contact = QStringLiteral("insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                                           "values (:M, :K, :R, :N, :A, current_date)");
    // Only addresses 0 and 2 belong to campaign 5 of client 1. Address 1 has a contact in campaign
    // 6 and another in campaign 5 of client 2, so a selection that ignored the campaign number or
    // the client would pick it up.
    Exec(contact, {{"M", 1}, {"K", 1}, {"R", "KAM"}, {"N", 5}, {"A", numbers[0]}});
    Exec(contact, {{"M", 1}, {"K", 2}, {"R", "KAM"}, {"N", 5}, {"A", numbers[2]}});
    Exec(contact, {{"M", 1}, {"K", 3}, {"R", "KAM"}, {"N", 6}, {"A", numbers[1]}});
    Exec(contact, {{"M", 2}, {"K", 4}, {"R", "KAM"}, {"N", 5}, {"A", numbers[1]}});

    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzkampagne"));
    list->LoadAddressList();
    // Starts with everything selected, so the button has to replace the selection; if it only
    // added rows, address 1 would stay in it.
    list->Grid1TableView->selectAll();
    SelectedKAMNUM = 5;
    list->ButtonSelectKAMNUM->click();
    QSet<int> selected;
    const TField* adrnum = list->T_AD00001->FieldByName(QStringLiteral("ADRNUM"));
    // The selection is given as dataset rows, and RowValue reads them by row, so the current
    // record need not be moved for each one.
    for (int row : list->Grid1TableView->SelectedDataSetRows())
        selected << list->T_AD00001->RowValue(row, adrnum->Index()).toInt();
    QCOMPARE(selected, (QSet<int>{numbers[0], numbers[2]}));

    list->Grid1->SetActiveLevel(1);
    KcTest::BoxAnswerer boxes;
    list->ButtonSelectKAMNUM->click();
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Bei Karten nicht möglich.")});
}

void TestAddressListActions::rowLookAndDerivedValues()
{
    // No value, 0 and 0xFFFFFF all mean that the category sets no text colour, which shows as an
    // invalid QColor. The 255 below is red because red sits in the lowest byte of the number; read
    // as an ordinary RGB value it would be blue.
    QVERIFY(!AddressTextColor(QVariant()).isValid());
    QVERIFY(!AddressTextColor(0).isValid());
    QVERIFY(!AddressTextColor(0xFFFFFF).isValid());
    QCOMPARE(AddressTextColor(255), QColor(Qt::red));

    IBTransaction* tr = m_db->Transaction();
    Exec(QStringLiteral("insert into T_ST00101 (MANDAT, KATEGO, KATTXT, KATCOL) values (1, 3, 'A-Kunde', 255)"));
    const int company = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzlook")});
    Exec(QStringLiteral("update T_AD00001 set KATEGO = 3, FIRNAM = 'Zzlook GmbH', ADA_01 = 'Weg 1', "
                        "PLZ_01 = '12345', ORT_01 = 'Ort', GEBTAG = '2000-03-05', NOTICE = :N "
                        "where MANDAT = 1 and ADRNUM = :A"),
         {{"A", company}, {"N", QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b Wichtig:} M\\'fcller\\par}")}});
    // Inserted only after the company has its category, because the new person takes the category
    // over at that moment. In the other order its row would have no red text below.
    const int person = InsertNewAddressRow(tr, 1, company, QStringLiteral("SYSDBA"), {QStringLiteral("Zzlookperson")});

    // The style service that the start-up makes gives the detail style (it
    // stays for the windows still open).
    if (!Global_Layout_Form)
        Global_Layout_Form = new TGlobal_Layout_Form(this);
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // The derived values below show in columns the user shows.
    for (const char* field : {"CALC_GEBTAG", "NOTICE"}) {
        TGridColumn* column = list->Grid1TableView->ColumnByFieldName(QLatin1String(field));
        column->Visible = true;
        column->Changed();
    }
    list->EditNameFilter->setText(QStringLiteral("zzlook"));
    list->LoadAddressList();
    // Watches the model from here on and reports broken model rules, such as wrong indexes or
    // signals, as failures of this case.
    QAbstractItemModelTester tester(list->Grid1TableView->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(Locate(list, company));
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("CALC_Address1Horz"))->AsString(),
             QStringLiteral("Weg 1, 12345 Ort"));
    // The birthday is derived as month/day without the year, 2000-03-05 becoming "03/05", so that
    // sorting by this text follows the calendar and not the year of birth.
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("CALC_GEBTAG"))->AsString(), QStringLiteral("03/05"));

    // The rows as the table view shows them.
    QAbstractItemModel* model = list->Grid1TableView->model();
    const int nameColumn = list->Grid1TableView->ColumnByFieldName(QStringLiteral("CALC_NameLayout"))->Index();
    const TField* adrnum = list->T_AD00001->FieldByName(QStringLiteral("ADRNUM"));
    const int notice = list->Grid1TableView->ColumnByFieldName(QStringLiteral("NOTICE"))->Index();
    const TCellStyle& detail = Global_Layout_Form->StyleGridViewDetail;
    // Makes sure the detail style has a background at all. Without one, the background comparisons
    // below would say nothing about detail rows.
    QVERIFY(detail.Color != clNone);
    bool sawCompany = false, sawPerson = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, nameColumn);
        // A row of the view need not be the same row of the dataset, so the model is asked for the
        // dataset row first and the address number is read from there.
        const int number = list->T_AD00001->RowValue(index.data(GridRole::DataSetRow).toInt(), adrnum->Index()).toInt();
        if (number == company) {
            sawCompany = true;
            // The same colour is expected as from AddressTextColor(255) above: the category's
            // KATCOL reaches the row through its KATEGO = 3.
            QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
            // The rich-text note shows as its plain text.
            QCOMPARE(model->index(row, notice).data().toString(), QString::fromUtf8("Wichtig: Müller"));
        } else if (number == person) {
            // The person took the company's category; its row is a detail row:
            // the detail style's background and weight, the category's text colour.
            sawPerson = true;
            QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
            QCOMPARE(index.data(Qt::BackgroundRole).value<QColor>(), ColorToQColor(detail.Color));
            QCOMPARE(index.data(Qt::FontRole).isValid() && index.data(Qt::FontRole).value<QFont>().bold(), detail.Bold);
        }
        if (number == company)
            QVERIFY(index.data(Qt::BackgroundRole).value<QColor>() != ColorToQColor(detail.Color));
    }
    // The checks in the loop only run for rows that are found, so a missing row would otherwise
    // pass without a word.
    QVERIFY(sawCompany && sawPerson);
    // The rating shows its stars alone; its description is read out.
    const int bewert = list->Grid1TableView->ColumnByFieldName(QStringLiteral("BEWERT"))->Index();
    QCOMPARE(model->index(0, bewert).data().toString(), QString());
    QCOMPARE(model->index(0, bewert).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Bewertung 0"));
}

namespace {
// Brings names to upper case and into one order, so that two lists compare equal whatever their
// order or case. Duplicates stay in, so a column read twice would still be noticed.
QStringList Sorted(QStringList names)
{
    for (QString& n : names)
        n = n.toUpper();
    names.sort();
    return names;
}

// Takes only the fields that come from the query and leaves out calculated ones such as the CALC_
// fields, so the result can be compared with the columns asked for.
QStringList DataFieldNames(const TDataSet* ds)
{
    QStringList names;
    for (const TField* f : ds->Fields())
        if (f->FieldKind == TFieldKind::fkData)
            names << f->FieldName;
    return Sorted(names);
}
} // namespace

// The list reads the columns its views show, group or sort by and those its
// actions read; a column shown later is read from then on, on the same
// address; the editor reads the whole address itself.
// "Suchen" (F10) leaves the list on the address found: the grid focuses and
// shows it, and F6 then opens that address.
void TestAddressListActions::findShowsTheFoundAddress()
{
    IBTransaction* tr = m_db->Transaction();
    // Sixty addresses make the list longer than its window is likely to show, so reaching number
    // 47 needs scrolling. The numbers are padded to two digits, which keeps each name distinct and
    // equally long.
    int wanted = 0;
    for (int i = 1; i <= 60; ++i) {
        const int adrnum =
            InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzsuche %1").arg(i, 2, 10, QLatin1Char('0'))});
        if (i == 47)
            wanted = adrnum;
    }
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    m_start->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_start.get()));
    IBTable* table = list->T_AD00001;
    table->First();
    // Queued before the key is sent, so that it also runs when the dialog holds keyClick in an
    // event loop of its own. It waits for the dialog, searches once and closes it with Cancel; the
    // record found must stay current all the same.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(Global_Find_Form && Global_Find_Form->isVisible());
        Global_Find_Form->EditFind->setText(QStringLiteral("Zzsuche 47"));
        Global_Find_Form->ButtonFind->click();
        Global_Find_Form->ButtonCancel->click();
    });
    QTest::keyClick(list->Grid1TableView, Qt::Key_F10);
    QTRY_VERIFY(!Global_Find_Form);
    QCoreApplication::processEvents();
    QCOMPARE(table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), wanted);
    const QModelIndex current = list->Grid1TableView->currentIndex();
    QVERIFY(current.isValid());
    // The dataset and the grid each have a current row, and they have to agree: the view row is
    // translated into its dataset row before the two are compared.
    QCOMPARE(list->Grid1TableView->ViewModel()->DataSetRow(current.row()), table->CurrentRow());
    // Being current is not enough, the row must also be scrolled into view. Both rectangles are in
    // viewport coordinates, and a partly visible cell is accepted.
    QVERIFY(list->Grid1TableView->viewport()->rect().intersects(list->Grid1TableView->visualRect(current)));
}

void TestAddressListActions::listReadsTheColumnsItShows()
{
    IBTransaction* tr = m_db->Transaction();
    InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzspalte eins")});
    const int second = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzspalte zwei")});
    // Three columns the list does not read at first, each with its own part: TEL_06 is shown
    // later, STATXT is grouped by, and KUNNUM stays unread in the list and turns up only in the
    // editor.
    Exec(QStringLiteral("update T_AD00001 set TEL_06 = '0301', KUNNUM = 'K-2', STATXT = 'aktiv' "
                        "where MANDAT = 1 and ADRNUM = :A"),
         {{"A", second}});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    IBTable* table = list->T_AD00001;
    const QStringList expected = {"MANDAT", "ADRNUM", "PARNUM", "HASPAR", "KATCOL", "ANRTXT", "FIRNAM",
                                  "VORNAM", "NACNAM", "NAMTIT", "ADA_01", "ADB_01", "PLZ_01", "ORT_01",
                                  "REG_01", "LNT_01", "TEL_01", "TEL_04", "BEWERT"};
    // Checks both the columns asked for and, in the next line, the fields that came back, since
    // either could be right without the other.
    QCOMPARE(Sorted(table->SelectColumns), Sorted(expected));
    QCOMPARE(DataFieldNames(table), Sorted(expected));
    QVERIFY(!table->SelectSQL().contains(QLatin1String("T_AD00001.*")));

    // Shown in the table view: read, the focused address stays.
    QVERIFY(Locate(list, second));
    TGridColumn* tel06 = list->Grid1TableView->ColumnByFieldName(QStringLiteral("TEL_06"));
    tel06->Visible = true;
    tel06->Changed();
    // The wait runs the event loop because the reading may come after the change and not within
    // it. The current address is compared afterwards, since reading again replaces the loaded
    // rows.
    QTRY_VERIFY(table->FindField(QStringLiteral("TEL_06")));
    QCOMPARE(table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), second);
    QCOMPARE(list->Grid1TableView->currentIndex().siblingAtColumn(tel06->Index()).data().toString(),
             QStringLiteral("0301"));
    QVERIFY(table->CanModify() || table->ReadOnly);

    // Grouped by a hidden column; the card view with its own columns.
    list->Grid1TableView->SetGroupIndex(list->Grid1TableView->ColumnByFieldName(QStringLiteral("STATXT")), 0);
    QTRY_VERIFY(table->FindField(QStringLiteral("STATXT")));
    list->Grid1->SetActiveLevel(1);
    for (const char* field : {"NOTICE", "PICTUR", "CREUSR"})
        QVERIFY2(table->FindField(QLatin1String(field)), field);
    // Reading further columns must not turn into reading all of them: KUNNUM is shown nowhere and
    // so is still missing after the column, the grouping and the card view were added.
    QVERIFY(!table->FindField(QStringLiteral("KUNNUM")));

    // The editor on the focused address has every column.
    QVERIFY(Locate(list, second));
    QString kunnum;
    // Queued first, because the Edit link returns only when the editor has closed. The timer then
    // finds the editor as the active modal window, reads the field and presses OK. If no editor
    // comes up, kunnum stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&kunnum] {
        if (auto* editor = qobject_cast<TAD_AddressEdit_Form*>(QApplication::activeModalWidget())) {
            kunnum = editor->T_AD00001->FieldByName(QStringLiteral("KUNNUM"))->AsString();
            editor->ButtonOK->click();
        }
    });
    list->AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    QCOMPARE(kunnum, QStringLiteral("K-2"));
}

// Each row is the set part of an update statement, put into the SQL as it stands. The cases mix
// filled and missing parts: the person has a second address without a postal code, and the private
// one has only a second address, so gaps in the texts are compared too.
void TestAddressListActions::derivedValuesAsWithEveryColumn_data()
{
    QTest::addColumn<QString>("set");
    QTest::newRow("company") << "FIRNAM = 'Zzcalc AG', ADA_01 = 'Weg 1', PLZ_01 = '12345', ORT_01 = 'Ort', "
                                "LNT_01 = 'Schweiz', GEBTAG = '1990-12-24'";
    QTest::newRow("person") << "FIRNAM = 'Zzcalc AG', ANRTXT = 'Frau', VORNAM = 'Eva', NACNAM = 'Zzcalc', "
                               "NAMTIT = 'Dr.', ADA_01 = 'Weg 1', ADB_01 = 'Haus B', PLZ_01 = '12345', "
                               "ORT_01 = 'Ort', REG_01 = 'Nord', ADA_02 = 'Gasse 2', ORT_02 = 'Dorf'";
    QTest::newRow("private") << "PRIVAT = 'T', ANRTXT = 'Herr', VORNAM = 'Max', NACNAM = 'Zzcalc', "
                                "ADA_02 = 'Gasse 2', PLZ_02 = '54321', ORT_02 = 'Dorf', LNT_02 = 'Österreich'";
}

// The derived values of the list read with its columns are those of the
// address read with every column.
void TestAddressListActions::derivedValuesAsWithEveryColumn()
{
    QFETCH(QString, set);
    const int a = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzcalc")});
    Exec(QStringLiteral("update T_AD00001 set ") + set + QStringLiteral(" where MANDAT = 1 and ADRNUM = :A"),
         {{"A", a}});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    for (const char* field : {"CALC_Address2Horz", "CALC_GEBTAG"}) {
        TGridColumn* column = list->Grid1TableView->ColumnByFieldName(QLatin1String(field));
        column->Visible = true;
        column->Changed();
    }
    list->LoadAddressList();
    // An empty column list would mean that the list reads everything, and the comparison would
    // then set two equal reads against each other.
    QVERIFY(!list->T_AD00001->SelectColumns.isEmpty());
    QVERIFY(Locate(list, a));

    // The counterpart has no SelectColumns and so reads every column of the same address. The
    // calculated fields are added before it opens, and it runs on the test's own transaction. As a
    // local it is gone before cleanup takes the database away.
    IBTable whole;
    whole.Database = m_db->Database();
    whole.Transaction = m_db->Transaction();
    whole.TableName = QStringLiteral("T_AD00001");
    whole.Filter = QStringLiteral("MANDAT = 1 and ADRNUM = ") + QString::number(a);
    whole.Filtered = true;
    AddAddressCalcFields(&whole);
    whole.Open();
    QCOMPARE(whole.RecordCount(), 1);
    // Two empty texts would compare equal, so at least the name must have a value for the
    // comparison below to mean something.
    QVERIFY(!whole.FieldByName(QStringLiteral("CALC_NameLayout"))->AsString().isEmpty());
    for (const char* field : {"CALC_Name", "CALC_NameLayout", "CALC_Address1Horz", "CALC_Address1Vert",
                              "CALC_Address2Horz", "CALC_Address2Vert", "CALC_GEBTAG"}) {
        const QString name = QLatin1String(field);
        QCOMPARE(list->T_AD00001->FieldByName(name)->AsString(), whole.FieldByName(name)->AsString());
    }
}

void TestAddressListActions::reportDialogEndsCleanlyOnCancel_data()
{
    QTest::addColumn<QString>("menu");
    QTest::newRow("open") << QStringLiteral("MenuReportOpen");
    QTest::newRow("save") << QStringLiteral("MenuReportSave");
}

// The report dialog of the list frees itself when it closes: "Abbrechen"
// leaves the list working and the result cancelled.
void TestAddressListActions::reportDialogEndsCleanlyOnCancel()
{
    QFETCH(QString, menu);
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // findChild sees only actions owned by the menu itself. An action may also be in the menu
    // while belonging to another object, so the menu's entries are searched by object name when
    // the first way finds nothing.
    auto* action = list->PopupReport->findChild<QAction*>(menu);
    if (!action)
        for (QAction* a : list->PopupReport->actions())
            if (a->objectName() == menu)
                action = a;
    QVERIFY(action);
    QPointer<TGlobal_Report_Form> shown;
    bool seen = false;
    // Queued before the trigger, which returns only after the dialog has closed. It notes that the
    // dialog was visible and then cancels it; the two locals it writes to stay alive throughout
    // because the method waits in trigger.
    QTimer::singleShot(0, this, [&shown, &seen] {
        shown = Global_Report_Form;
        seen = shown && shown->isVisible();
        if (shown)
            shown->ButtonCancel->click();
    });
    action->trigger();
    QVERIFY(seen);
    // The QPointer turns null when the dialog is deleted, but it is also null if no dialog ever
    // came up. The check of seen before it rules that out.
    QVERIFY(shown.isNull());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // Carries out deletions that are still queued, so that the check of the global pointer and of
    // the list in the next lines sees the state after all clean-up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Global_Report_Form);
    QCOMPARE(m_start->GetChildForm(), list);
}

// Supplies the program's main for this test class. The include after it brings in the meta-object
// code that moc generates, which a Q_OBJECT class declared in a .cpp needs and which has to come
// after the class.
KC_TEST_MAIN(TestAddressListActions)
#include "tst_addresslistactions.moc"
