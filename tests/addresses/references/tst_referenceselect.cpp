// The reference chooser and its pickers against a real database: the
// offered kind, the chains through the pickers (a cancelled picker keeps
// the chooser open), "Ohne Bezug", the name search of the contact picker
// and OK without a row.
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/references/RF_ReferenceContact.h"
#include "addresses/references/RF_ReferenceInvoice.h"
#include "addresses/references/RF_ReferenceProject.h"
#include "addresses/references/RF_ReferenceProjectItem.h"
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabBar>
#include <QtTest>
#include <span>

namespace {

// Tenant 1: the addresses 10 Hans Meier, 11 "Baumeister AG", 12 O'Neil,
// 13 Anna Schulz with the contacts 1 to 4 in this order; tenant 2 has a
// Meier with a contact of its own.
const char* const Rows[] = {
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 10, -1, 'Hans', 'Meier')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 11, -1, 'Baumeister AG')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 12, -1, 'O''Neil')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, 13, -1, 'Anna', 'Schulz')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (2, 10, -1, 'Meier')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 1, 'ALL', 0, 10, '2024-03-01')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 2, 'ALL', 0, 11, '2024-03-02')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 3, 'ALL', 0, 12, '2024-03-03')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 4, 'ALL', 0, 13, '2024-03-04')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (2, 1, 'ALL', 0, 10, '2024-03-01')",
};

// The projects 5 "Umbau" of Hans Meier and 6 "Neubau" without an address;
// project 5 has the operation 100 with the activities 101 and 102.
const char* const ProjectRows[] = {
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, ADRNUM) values (1, 5, 'Umbau', 'T', 10)",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 6, 'Neubau', 'T')",
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (2, 5, 'Fremd', 'T')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 100, 5, 100, 'Planung', -1, 1)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 101, 5, 101, 'Entwurf', 100, 2)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR) values (1, 102, 5, 102, 'Statik', 100, 3)",
};

// The offer 1 and the invoices 2 and 3 of today (the date item's range
// starts on the current year); tenant 2 has an invoice of its own.
const char* const InvoiceRows[] = {
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, ZUONUM, FAKDAT, ADRNUM) "
    "values (1, 1, 'ANG', 'VER', 'ANG_OFF', 'A-1', CURRENT_DATE, 10)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, ZUONUM, FAKDAT, ADRNUM) "
    "values (1, 2, 'REC', 'VER', 'REC_OFF', 'R-2024-1', CURRENT_DATE, 11)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, ZUONUM, FAKDAT) "
    "values (1, 3, 'REC', 'EIN', 'REC_BEZ', 'R-2024-2', CURRENT_DATE)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, ZUONUM, FAKDAT) "
    "values (2, 4, 'REC', 'VER', 'REC_OFF', 'R-9', CURRENT_DATE)",
};

// The numbers of the rows a picker lists, ascending.
QList<int> Listed(TDataSet* iData, const char* iKey)
{
    QList<int> numbers;
    // A closed list gives the same result as an empty one, so a test that must tell them apart
    // checks Active itself.
    if (!iData->Active())
        return numbers;
    // The walk leaves the cursor at the end. A caller that needs a certain row has to read it
    // before this call or use Locate afterwards.
    for (iData->First(); !iData->Eof(); iData->Next())
        numbers << iData->FieldByName(QLatin1String(iKey))->AsInteger();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

// The dialogs run modally, so the code that works them is handed to OnNextModal before the call
// that opens them, one level deeper for each picker. SelectReference takes kind and number as the
// offer and changes them only when it returns true. LastDialogResult is shared by the chooser and
// its pickers: 0 after a confirmed choice, 1 otherwise.
class TestReferenceSelect : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offeredKindSelectsRadio_data();
    void offeredKindSelectsRadio();
    void invoiceNeedsItsModule();
    void noneGivesAllAndMinusOne();
    void cancelledPickerKeepsChooserOpen();
    void contactSearch_data();
    void contactSearch();
    void okWithoutRowSaysNothingChosen();
    void projectThenActivity_data();
    void projectThenActivity();
    void projectSearch_data();
    void projectSearch();
    void invoiceTabsByKind_data();
    void invoiceTabsByKind();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestReferenceSelect::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The three arrays differ in length and so in type; as spans they fit into one list. The
    // addresses come first, since the rows after them refer to their numbers.
    for (const auto& rows : {std::span<const char* const>(Rows), std::span<const char* const>(ProjectRows),
                             std::span<const char* const>(InvoiceRows)})
        for (const char* row : rows)
            KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    m_host = std::make_unique<KcTest::ListWindowHost>();
    // Set anew for each test, because invoiceNeedsItsModule switches one of them off and the
    // invoice tests need it again.
    UserMODPRJ = true;
    UserMODFAK = true;
}

void TestReferenceSelect::cleanup()
{
    // The window host goes before the database, the reverse of the order in init.
    m_host.reset();
    m_db.reset();
}

void TestReferenceSelect::offeredKindSelectsRadio_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("checked");
    QTest::newRow("contact") << "KON" << "RadioContact";
    QTest::newRow("project") << "PRJ" << "RadioProject";
    QTest::newRow("invoice") << "FAK" << "RadioInvoice";
    QTest::newRow("none") << "ALL" << "RadioNone";
    // A kind without a radio button of its own leaves all four unchecked instead of falling back
    // to one of them.
    QTest::newRow("other kind") << "KAM" << "";
}

void TestReferenceSelect::offeredKindSelectsRadio()
{
    QFETCH(QString, kind);
    QFETCH(QString, checked);
    // The chooser takes the offered reference from these globals while it is built, so they have
    // to be set before it.
    SelectedRefType = kind;
    SelectedRefNumber = 17;
    KcTest::SelfClosing<TRF_ReferenceSelect_Form> chooser;
    QCOMPARE(LastDialogResult, 1);
    QStringList on;
    for (QRadioButton* r : {chooser->RadioContact, chooser->RadioProject, chooser->RadioInvoice, chooser->RadioNone})
        if (r->isChecked())
            on << r->objectName();
    // The names are joined, so that two checked buttons would give "RadioContact,RadioNone" and
    // fail rather than pass on the first.
    QCOMPARE(on.join(','), checked);
    if (checked.isEmpty()) {
        // Nothing happens until a kind is chosen.
        chooser->show();
        chooser->ButtonOK->click();
        QVERIFY(chooser->isVisible());
        QCOMPARE(LastDialogResult, 1);
        QCOMPARE(SelectedRefType, kind);
    }
}

void TestReferenceSelect::invoiceNeedsItsModule()
{
    // Overrides the value from init and must come before the chooser, which enables its buttons by
    // it.
    UserMODFAK = false;
    SelectedRefType = QStringLiteral("FAK");
    SelectedRefNumber = 5;
    KcTest::SelfClosing<TRF_ReferenceSelect_Form> chooser;
    QVERIFY(!chooser->RadioInvoice->isEnabled());
    QVERIFY(chooser->RadioProject->isEnabled());
    // Preselected without the module, OK does nothing.
    QVERIFY(chooser->RadioInvoice->isChecked());
    // A dialog that was never shown is not visible either, so without this the check after the
    // click would say nothing about OK.
    chooser->show();
    chooser->ButtonOK->click();
    QVERIFY(chooser->isVisible());
    QCOMPARE(LastDialogResult, 1);
    QCOMPARE(SelectedRefNumber, 5);
}

void TestReferenceSelect::noneGivesAllAndMinusOne()
{
    QString kind = QStringLiteral("KON");
    int number = 17;
    // A failed QVERIFY in a handler leaves only the handler. The dialog then closes without a
    // choice, and the check on SelectReference below fails as well.
    KcTest::OnNextModal([](QWidget* w) {
        auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
        QVERIFY(chooser);
        QVERIFY(chooser->RadioContact->isChecked());
        chooser->RadioNone->setChecked(true);
        chooser->ButtonOK->click();
    });
    QVERIFY(SelectReference(nullptr, kind, number));
    QCOMPARE(kind, QStringLiteral("ALL"));
    QCOMPARE(number, -1);
    QCOMPARE(LastDialogResult, 0);

    // Cancelled, the reference stays.
    KcTest::OnNextModal([](QWidget* w) { QVERIFY(qobject_cast<TRF_ReferenceSelect_Form*>(w)); });
    // The handler presses nothing, so the chooser ends without OK and the result is false. Kind
    // and number still hold ALL and -1 from the first call.
    QVERIFY(!SelectReference(nullptr, kind, number));
    QCOMPARE(kind, QStringLiteral("ALL"));
    QCOMPARE(number, -1);
}

// Contact 1 is offered and 3 is chosen, so a result that merely repeats the offer cannot pass. The
// two handlers for the picker are set one after the other, each just before the click that opens
// it.
void TestReferenceSelect::cancelledPickerKeepsChooserOpen()
{
    QString kind = QStringLiteral("KON");
    int number = 1;
    bool pickerSeen = false;
    bool stayedOpen = false;
    KcTest::OnNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
        QVERIFY(chooser);
        // The contact picker, closed without a choice.
        KcTest::OnNextModal([&](QWidget* p) { pickerSeen = qobject_cast<TRF_ReferenceContact_Form*>(p); });
        // Returns only when the picker is closed again, so the next line already sees what the
        // cancelled picker left behind.
        chooser->ButtonOK->click();
        // Noted here and checked at the end, outside the handler, because a failed check at this
        // point would skip the second round.
        stayedOpen = chooser->isVisible() && LastDialogResult == 1;
        // Again, now choosing contact 3.
        KcTest::OnNextModal([](QWidget* p) {
            auto* picker = qobject_cast<TRF_ReferenceContact_Form*>(p);
            QVERIFY(picker);
            // OK takes the row the cursor is on, so moving the cursor is the choice.
            QVERIFY(picker->Q_KT00001->Locate(QStringLiteral("KONNUM"), 3));
            picker->ButtonOK->click();
        });
        chooser->ButtonOK->click();
    });
    QVERIFY(SelectReference(nullptr, kind, number));
    QVERIFY(pickerSeen);
    QVERIFY(stayedOpen);
    QCOMPARE(kind, QStringLiteral("KON"));
    QCOMPARE(number, 3);
}

void TestReferenceSelect::contactSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("empty") << "" << QList<int>{1, 2, 3, 4};
    // "mei" is in Meier and in Baumeister, whatever the case.
    QTest::newRow("part in any case") << "mei" << QList<int>{1, 2};
    // Baumeister contains "meister" but not "meier", so contact 2 drops out.
    QTest::newRow("last name") << "MEIER" << QList<int>{1};
    // The first and the last name are separate fields and neither holds the whole text, so nothing
    // is found. The words are not searched one by one.
    QTest::newRow("two words as one piece") << "Hans Meier" << QList<int>{};
    QTest::newRow("apostrophe") << "o'ne" << QList<int>{3};
    // O'Neil is the only name with an apostrophe. The character is searched as text and does not
    // end the search string.
    QTest::newRow("apostrophe alone") << "'" << QList<int>{3};
}

void TestReferenceSelect::contactSearch()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, listed);
    // Has to be off before the picker is built, since the picker loads its list while it is being
    // built.
    SettingAutoUpdateSelection = false;
    KcTest::SelfClosing<TRF_ReferenceContact_Form> picker;
    // Without the setting the list waits for the first search.
    QVERIFY(!picker->Q_KT00001->Active());
    picker->EditNameFilter->setText(text);
    QTest::keyClick(picker->EditNameFilter, Qt::Key_Return);
    QCOMPARE(Listed(picker->Q_KT00001, "KONNUM"), listed);
    // Delete empties the search and lists everything again.
    QTest::keyClick(picker->EditNameFilter, Qt::Key_Delete);
    QVERIFY(picker->EditNameFilter->text().isEmpty());
    // Tenant 2 also has a contact with the number 1; if it were listed, 1 would appear twice here.
    QCOMPARE(Listed(picker->Q_KT00001, "KONNUM"), QList<int>({1, 2, 3, 4}));
}

void TestReferenceSelect::okWithoutRowSaysNothingChosen()
{
    KcTest::SelfClosing<TRF_ReferenceContact_Form> picker;
    // Here the list is loaded from the start, so that the search below empties an open list. The
    // case of a list not yet loaded is a different one.
    QVERIFY(picker->Q_KT00001->Active());
    picker->show();
    picker->EditNameFilter->setText(QStringLiteral("niemand"));
    // Called directly in place of a key press; no name contains the text, so the list is open but
    // has no row for OK to take.
    picker->LoadList();
    KcTest::BoxAnswerer boxes;
    picker->ButtonOK->click();
    QCOMPARE(boxes.Texts, QStringList({"Nichts ausgewählt."}));
    // The message does not end the picker: the user can change the search and go on.
    QVERIFY(picker->isVisible());
    QCOMPARE(LastDialogResult, 1);
}

// The number offered with a contact says nothing about projects, so the activity list opens on its
// first row, 100, and not on a row for 3. An offered activity of the project is found again: 102
// opens on 102.
void TestReferenceSelect::projectThenActivity_data()
{
    QTest::addColumn<QString>("offeredKind");
    QTest::addColumn<int>("offeredNumber");
    QTest::addColumn<int>("focused");
    QTest::newRow("offered a contact") << "KON" << 3 << 100;
    QTest::newRow("offered an activity") << "PRJ" << 102 << 102;
}

// Three dialogs deep: chooser, project picker, activity picker. Each handler works its own dialog
// and prepares the next. The activity picker is opened twice, first cancelled and then confirmed,
// and the confirmed choice closes all three in turn.
void TestReferenceSelect::projectThenActivity()
{
    QFETCH(QString, offeredKind);
    QFETCH(int, offeredNumber);
    QFETCH(int, focused);
    QString kind = offeredKind;
    int number = offeredNumber;
    QStringList messages;
    int focusedOnOpen = -1;
    bool projectStayed = false;
    KcTest::OnNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
        QVERIFY(chooser);
        chooser->RadioProject->setChecked(true);
        KcTest::OnNextModal([&](QWidget* p) {
            auto* projects = qobject_cast<TRF_ReferenceProject_Form*>(p);
            QVERIFY(projects);
            // Tenant 2 has a project 5 too, which would show up here as a second 5.
            QCOMPARE(Listed(projects->T_PJ00001, "PRJNUM"), QList<int>({5, 6}));
            // Needed after Listed, which has left the cursor at the end, on another project.
            QVERIFY(projects->T_PJ00001->Locate(QStringLiteral("PRJNUM"), 5));
            // The activity picker cancelled: the project picker stays.
            KcTest::OnNextModal([](QWidget* a) { QVERIFY(qobject_cast<TRF_ReferenceProjectItem_Form*>(a)); });
            projects->ButtonOK->click();
            // After the cancelled activity picker the project picker must be open and unconfirmed,
            // so that another project could be chosen.
            projectStayed = projects->isVisible() && LastDialogResult == 1;
            KcTest::OnNextModal([&](QWidget* a) {
                auto* items = qobject_cast<TRF_ReferenceProjectItem_Form*>(a);
                QVERIFY(items);
                // Read before Listed moves the cursor; afterwards the row the picker opened on
                // would be lost.
                focusedOnOpen = items->T_PJ00003->FieldByName(QStringLiteral("PITNUM"))->AsInteger();
                QCOMPARE(Listed(items->T_PJ00003, "PITNUM"), QList<int>({100, 101, 102}));
                // An operation is no activity.
                QVERIFY(items->T_PJ00003->Locate(QStringLiteral("PITNUM"), 100));
                {
                    // Covers only the OK on the operation. The texts are copied out before the
                    // block ends, since the answerer goes with it.
                    KcTest::BoxAnswerer boxes;
                    items->ButtonOK->click();
                    messages = boxes.Texts;
                }
                QVERIFY(items->isVisible());
                // Activity 101 has the operation 100 as its REFPAR, while 100 itself has -1. This
                // time OK accepts the row.
                QVERIFY(items->T_PJ00003->Locate(QStringLiteral("PITNUM"), 101));
                items->ButtonOK->click();
            });
            projects->ButtonOK->click();
        });
        chooser->ButtonOK->click();
    });
    QVERIFY(SelectReference(nullptr, kind, number));
    QVERIFY(projectStayed);
    QCOMPARE(focusedOnOpen, focused);
    // Exactly one message, from the operation; the cancelled picker before it gave none.
    QCOMPARE(messages, QStringList({"Keine Tätigkeit ausgewählt."}));
    QCOMPARE(kind, QStringLiteral("PRJ"));
    QCOMPARE(number, 101);
}

// "meier" finds project 5 through its address 10, though the project text is only "Umbau"; "NEU"
// finds "Neubau" in any case. O'Neil has no project, so the apostrophe gives an empty list, and
// this shows that the query still runs with it.
void TestReferenceSelect::projectSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("listed");
    QTest::newRow("address name") << "meier" << QList<int>{5};
    QTest::newRow("project text") << "NEU" << QList<int>{6};
    QTest::newRow("apostrophe") << "'" << QList<int>{};
}

// Project 6 is in the list only for the search "NEU", so the check of the address column at the
// end takes effect in that data row and is passed over in the others.
void TestReferenceSelect::projectSearch()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, listed);
    KcTest::SelfClosing<TRF_ReferenceProject_Form> picker;
    QVERIFY(picker->T_PJ00001->ReadOnly);
    picker->EditNameFilter->setText(text);
    picker->ButtonSearch->trigger();
    QCOMPARE(Listed(picker->T_PJ00001, "PRJNUM"), listed);
    // The address column: the name, or "<Ohne>" without an address.
    if (picker->T_PJ00001->Locate(QStringLiteral("PRJNUM"), 6))
        QCOMPARE(picker->T_PJ00001->FieldByName(QStringLiteral("CALC_Name"))->AsString(), QStringLiteral("<Ohne>"));
}

void TestReferenceSelect::invoiceTabsByKind_data()
{
    QTest::addColumn<int>("storedTab");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<QList<int>>("otherTab");
    QTest::newRow("offers") << 0 << QList<int>{1} << QList<int>{2, 3};
    QTest::newRow("invoices") << 1 << QList<int>{2, 3} << QList<int>{1};
    // There are only the tabs 0 and 1. A stored 7 opens the first one, so the lists are those of
    // the row "offers".
    QTest::newRow("outside the tabs") << 7 << QList<int>{1} << QList<int>{2, 3};
}

void TestReferenceSelect::invoiceTabsByKind()
{
    QFETCH(int, storedTab);
    QFETCH(QList<int>, listed);
    QFETCH(QList<int>, otherTab);
    // Written before the chooser runs, because the picker takes its first tab from the registry
    // when it opens.
    WriteRegInteger(*OpenRegistry(), QStringLiteral("Forms\\RF_ReferenceInvoice_Form"), QStringLiteral("ActiveTab"),
                    storedTab);
    QString kind = QStringLiteral("ALL");
    int number = -1;
    KcTest::OnNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TRF_ReferenceSelect_Form*>(w);
        QVERIFY(chooser);
        chooser->RadioInvoice->setChecked(true);
        KcTest::OnNextModal([&](QWidget* p) {
            auto* invoices = qobject_cast<TRF_ReferenceInvoice_Form*>(p);
            QVERIFY(invoices);
            // Invoice 3 has no address and must be listed all the same; invoice 4 belongs to
            // tenant 2 and must not.
            QCOMPARE(Listed(invoices->T_FK00010, "FAKNUM"), listed);
            // Another tab lists the other kind at once.
            invoices->TabControl->setCurrentIndex(1 - invoices->TabControl->currentIndex());
            // One minus the index swaps 0 and 1. For the stored 7 the picker stands on 0, so this
            // goes to 1 and lists 2 and 3.
            QCOMPARE(Listed(invoices->T_FK00010, "FAKNUM"), otherTab);
            invoices->EditNameFilter->setText(QStringLiteral("r-2024-2"));
            invoices->ButtonSearch->trigger();
            // For the stored tab 1 the search has run on the offers, and this switch must carry
            // the text over to the invoices. In the other two data rows tab 1 is already the
            // current one and nothing changes.
            invoices->TabControl->setCurrentIndex(1);
            // The search is for part of ZUONUM in any case: "r-2024-2" fits R-2024-2 of invoice 3
            // but not R-2024-1 of invoice 2. With a single row left, OK takes it although Listed
            // has run to the end.
            QCOMPARE(Listed(invoices->T_FK00010, "FAKNUM"), QList<int>({3}));
            invoices->ButtonOK->click();
        });
        chooser->ButtonOK->click();
    });
    QVERIFY(SelectReference(nullptr, kind, number));
    // The reference kind is FAK for offers and invoices alike; the REC in the row's FAKTYP only
    // decides on the tab.
    QCOMPARE(kind, QStringLiteral("FAK"));
    QCOMPARE(number, 3);
    // The tab is kept.
    QCOMPARE(ReadRegInteger(*OpenRegistry(), QStringLiteral("Forms\\RF_ReferenceInvoice_Form"),
                            QStringLiteral("ActiveTab"), -1),
             1);
}

KC_TEST_MAIN(TestReferenceSelect)
#include "tst_referenceselect.moc"
