// The contact list as the main window opens it by its key, against a real
// database: the contacts of the tenant with their addresses, narrowed by
// the filter panel's values; the words and counts it shows; the automatic
// update; deleting contacts leaves their addresses; opening a contact.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QAbstractItemModelTester>
#include <QTimer>
#include <QtTest>

namespace {

// Tenant 1: the addresses 10 "Abel" and 11 "Bode", the result 2 "Absage"
// and the topic 1 "Preis"; the contacts 1 (general,
// topic 1, result 1, way 1, 4 stars, 2 appointments), 2 (campaign 12,
// topic 2, no result), 3 (project 5, topic 1, result 2, way 2, of 2020);
// tenant 2 has a contact of its own.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 10, -1, 'Abel')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 11, -1, 'Bode')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (2, 10, -1, 'Fremd')",
    "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 12, 'Messe', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 5, 'Umbau', 'T')",
    "insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 2, 'Absage', 2)",
    "insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 1, 'Preis')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGTHE, ERGEBN, ERGWEG, BEWERT) "
    "values (1, 1, 'ALL', 0, 10, '2024-03-01', 1, 1, 1, 4)",
    "update T_KT00001 set ANZTER = 2 where MANDAT = 1 and KONNUM = 1",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGTHE) "
    "values (1, 2, 'KAM', 12, 11, '2024-05-01', 2)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGTHE, ERGEBN, ERGWEG) "
    "values (1, 3, 'PRJ', 5, 10, '2020-01-02', 1, 2, 2)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (2, 1, 'ALL', 0, 10, '2024-03-01')",
};

} // namespace

// Each test opens the list through the host window by its key, sets filters where the panel would,
// and compares the contact numbers shown or the committed rows. Open widens the date filter first,
// as the fixture's dates are fixed. Shown moves the list's cursor, so tests that depend on the
// current row locate it afterwards or do without Shown.
class TestContactList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void rowsShowReferenceWordsAndCounts();
    void listWaitsWithoutAutomaticUpdate();
    void deleteRemovesContactsOnly();
    void editOpensTheContact();

private:
    TKT_ContactList_Form* Open();
    void SetCreated(const QDate& from, const QDate& to);
    // The KONNUM of the rows shown, in ascending order.
    QList<int> Shown(TKT_ContactList_Form* list);

    std::unique_ptr<KcTest::AddressDb> m_db;
    // Owns the windows opened in a test, which use the database above.
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestContactList::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    // Made after the database, so that a list opened in it finds its tables and rows.
    m_host = std::make_unique<KcTest::ListWindowHost>();
}

void TestContactList::cleanup()
{
    // The windows go first: their queries still hold on to the database that the next line closes.
    m_host.reset();
    m_db.reset();
}

// Gives back the list with the wide date range in force. It is loaded when automatic update is on
// and left closed otherwise, which listWaitsWithoutAutomaticUpdate relies on. Callers check the
// pointer.
TKT_ContactList_Form* TestContactList::Open()
{
    auto* list = m_host->Open<TKT_ContactList_Form>(QStringLiteral("KT_ContactList"));
    // "Erstellt am" starts on the current year; the rows here are older.
    SetCreated(QDate(2000, 1, 1), QDate(2099, 12, 31));
    // With automatic update the list may have loaded under the narrower starting range, so it is
    // loaded again with the new one.
    if (list && SettingAutoUpdateAD_ContactList)
        list->LoadContactList();
    return list;
}

void TestContactList::SetCreated(const QDate& from, const QDate& to)
{
    // The filter item is shared by the whole program, so the range is set there and also saved,
    // the way a choice in the date dialog is.
    FilterKONDAT_2->ValueStart = from;
    FilterKONDAT_2->ValueEnd = to;
    Global_FilterRegistry_Form->SaveDateArrayFilterToRegistry(FilterKONDAT_2);
}

// Leaves the query at its end. A closed list gives an empty result, so tests that must tell closed
// from empty ask Active as well.
QList<int> TestContactList::Shown(TKT_ContactList_Form* list)
{
    QList<int> shown;
    IBQuery* q = list->Q_KT00001;
    if (!q->Active())
        return shown;
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("MANDAT"))->AsInteger() != 1)
            return {-1};
        shown << q->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    }
    // The order of the rows in the list is not under test, so the numbers are sorted for the
    // comparison.
    std::sort(shown.begin(), shown.end());
    return shown;
}

void TestContactList::filtersNarrowTheList_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("no filter") << "" << QStringList{} << QList<int>{1, 2, 3};
    QTest::newRow("topic") << "ERGTHE_1" << QStringList{"1"} << QList<int>{1, 3};
    QTest::newRow("result") << "KONEBN_1" << QStringList{"2"} << QList<int>{3};
    // The entry <null> stands for contacts without a result. Contact 2 is the one inserted without
    // ERGEBN.
    QTest::newRow("no result") << "KONEBN_1" << QStringList{"<null>"} << QList<int>{2};
    // Several values widen the choice: way 1 brings contact 1 and way 2 brings contact 3, while
    // contact 2 has no way and drops out.
    QTest::newRow("way") << "ERGWEG_1" << QStringList{"1", "2"} << QList<int>{1, 3};
    QTest::newRow("reference") << "REFTYP_1" << QStringList{"KAM"} << QList<int>{2};
    QTest::newRow("rating") << "BEWERT_1" << QStringList{"4"} << QList<int>{1};
    // Contacts 1 and 2 date from March and May 2024; contact 3, of January 2020, lies outside the
    // range.
    QTest::newRow("created") << "KONDAT_2" << QStringList{"2024-01-01", "2024-12-31"} << QList<int>{1, 2};
}

void TestContactList::filtersNarrowTheList()
{
    QFETCH(QString, item);
    QFETCH(QStringList, values);
    QFETCH(QList<int>, shown);
    TKT_ContactList_Form* list = Open();
    QVERIFY(list);
    // Chosen as the value dialogs store them.
    if (item == QLatin1String("KONDAT_2")) {
        SetCreated(QDate::fromString(values[0], Qt::ISODate), QDate::fromString(values[1], Qt::ISODate));
    } else if (!item.isEmpty()) {
        // Were no item to bear the name, no filter would be set and all three contacts would show.
        // Each filter row expects fewer, so that case fails in the comparison.
        for (TFilterItem* i : TKT_ContactList_Form::PanelItems())
            if (i->Name == item) {
                auto* table = FilterAs<TTableFilter>(i);
                QVERIFY(table);
                table->Values = values;
                Global_FilterRegistry_Form->SaveTableFilterToRegistry(table);
            }
    }
    list->LoadContactList();
    // Watches the grid's model from here on and reports a breach of Qt's model rules as a test
    // failure, also while Shown walks through the rows.
    QAbstractItemModelTester tester(list->Grid1View->model());
    QCOMPARE(Shown(list), shown);
}

void TestContactList::rowsShowReferenceWordsAndCounts()
{
    TKT_ContactList_Form* list = Open();
    QVERIFY(list);
    IBQuery* q = list->Q_KT00001;
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << QStringList{q->FieldByName("KONNUM")->AsString(), q->FieldByName("CALC_REFTYP")->AsString(),
                            q->FieldByName("REFTXT")->AsString(), q->FieldByName("CALC_Name")->AsString(),
                            q->FieldByName("CALC_ANZTER")->AsString(), q->FieldByName("CALC_ANZAUF")->AsString()}
                    .join('|');
    rows.sort();
    // An appointment count of 2 is shown as "2x" and a count of 0 as empty text. The general
    // contact has no reference text, so its third part is empty too.
    QCOMPARE(rows, QStringList({"1|Allgemein||Abel|2x|", "2|Marketing|Messe|Bode||", "3|Projekt|Umbau|Abel||"}));
    // The coded columns show the code tables' texts.
    QCOMPARE(list->Grid1View->ColumnByFieldName("ERGEBN")->DisplayTextOf(2), QStringLiteral("Absage"));
    // A null code has a text of its own, the same one the contact editor offers for no result.
    QCOMPARE(list->Grid1View->ColumnByFieldName("ERGEBN")->DisplayTextOf(QVariant()), QStringLiteral("Keine Antwort"));
    QCOMPARE(list->Grid1View->ColumnByFieldName("ERGTHE")->DisplayTextOf(1), QStringLiteral("Preis"));
}

void TestContactList::listWaitsWithoutAutomaticUpdate()
{
    // Switched off before Open, since both the list and the helper go by this setting.
    SettingAutoUpdateAD_ContactList = false;
    TKT_ContactList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(!list->Q_KT00001->Active());
    // Handed straight to the form's key handler, so the test needs no active window.
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    list->FormKeyDown(&f12);
    QCOMPARE(Shown(list), QList<int>({1, 2, 3}));
    // A posted filter value empties it again.
    list->ReloadOrCloseList();
    QVERIFY(!list->Q_KT00001->Active());
    // The link in the function panel is the second way to load, and must show the same rows as
    // F12.
    list->AdvFunctionPanelAnchorClick(QStringLiteral("Update"));
    QCOMPARE(Shown(list), QList<int>({1, 2, 3}));
}

void TestContactList::deleteRemovesContactsOnly()
{
    TKT_ContactList_Form* list = Open();
    QVERIFY(list);
    // Deleting acts on the current row, so the list is put on contact 3 first.
    QVERIFY(list->Q_KT00001->Locate("KONNUM", 3));
    {
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        list->AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
        QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    }
    QCOMPARE(Shown(list), QList<int>({1, 2}));
    // Checked in the database as well, since a row missing from the list could just be filtered
    // out.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select KONNUM from T_KT00001 where MANDAT = 1 order by 1"),
             QStringList({"1", "2"}));
    // Contact 3 belonged to address 10; both addresses of the tenant must still be there.
    QCOMPARE(KcTest::CommittedRows(*m_db, "select count(*) from T_AD00001 where MANDAT = 1"), QStringList{"2"});
}

void TestContactList::editOpensTheContact()
{
    TKT_ContactList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->Q_KT00001->Locate("KONNUM", 2));
    KcData::ModalDriver<TKT_ContactEdit_Form> driver([](TKT_ContactEdit_Form* editor) {
        QCOMPARE(editor->iFormState, TKT_ContactEdit_Form::fsEdit);
        QCOMPARE(editor->T_KT00001->FieldByName("KONNUM")->AsInteger(), 2);
        // Set on the field directly, without the rating box; OK has to post it like any other
        // pending change.
        editor->T_KT00001->FieldByName("BEWERT")->SetValue(5);
        editor->BitBtnOK->click();
    });
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    list->FormKeyDown(&f6);
    // The editor is modal, so it has been closed by the time the key handler returns and the count
    // is final.
    QCOMPARE(driver.Count, 1);
    // The list shows the change on the same contact.
    QCOMPARE(list->Q_KT00001->FieldByName("KONNUM")->AsInteger(), 2);
    QCOMPARE(list->Q_KT00001->FieldByName("BEWERT")->AsInteger(), 5);
}

KC_TEST_MAIN(TestContactList)
#include "tst_contactlist.moc"
