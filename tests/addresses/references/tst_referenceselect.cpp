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
#include "addresses/references/RF_ReferenceSelect.h"
#include "core/settings/Global_Settings.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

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

// The numbers of the rows a picker lists, ascending.
QList<int> Listed(TDataSet* iData, const char* iKey)
{
    QList<int> numbers;
    if (!iData->Active())
        return numbers;
    for (iData->First(); !iData->Eof(); iData->Next())
        numbers << iData->FieldByName(QLatin1String(iKey))->AsInteger();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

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

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestReferenceSelect::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        KcTest::ExecCommitted(m_db->Transaction(), QString::fromUtf8(row));
    m_host = std::make_unique<KcTest::ListWindowHost>();
    UserMODPRJ = true;
    UserMODFAK = true;
}

void TestReferenceSelect::cleanup()
{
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
    QTest::newRow("other kind") << "KAM" << "";
}

void TestReferenceSelect::offeredKindSelectsRadio()
{
    QFETCH(QString, kind);
    QFETCH(QString, checked);
    SelectedRefType = kind;
    SelectedRefNumber = 17;
    KcTest::SelfClosing<TRF_ReferenceSelect_Form> chooser;
    QCOMPARE(LastDialogResult, 1);
    QStringList on;
    for (QRadioButton* r : {chooser->RadioContact, chooser->RadioProject, chooser->RadioInvoice, chooser->RadioNone})
        if (r->isChecked())
            on << r->objectName();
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
    UserMODFAK = false;
    SelectedRefType = QStringLiteral("FAK");
    SelectedRefNumber = 5;
    KcTest::SelfClosing<TRF_ReferenceSelect_Form> chooser;
    QVERIFY(!chooser->RadioInvoice->isEnabled());
    QVERIFY(chooser->RadioProject->isEnabled());
    // Preselected without the module, OK does nothing.
    QVERIFY(chooser->RadioInvoice->isChecked());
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
    QVERIFY(!SelectReference(nullptr, kind, number));
    QCOMPARE(kind, QStringLiteral("ALL"));
    QCOMPARE(number, -1);
}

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
        chooser->ButtonOK->click();
        stayedOpen = chooser->isVisible() && LastDialogResult == 1;
        // Again, now choosing contact 3.
        KcTest::OnNextModal([](QWidget* p) {
            auto* picker = qobject_cast<TRF_ReferenceContact_Form*>(p);
            QVERIFY(picker);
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
    QTest::newRow("part in any case") << "mei" << QList<int>{1, 2};
    QTest::newRow("last name") << "MEIER" << QList<int>{1};
    QTest::newRow("two words as one piece") << "Hans Meier" << QList<int>{};
    QTest::newRow("apostrophe") << "o'ne" << QList<int>{3};
    QTest::newRow("apostrophe alone") << "'" << QList<int>{3};
}

void TestReferenceSelect::contactSearch()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, listed);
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
    QCOMPARE(Listed(picker->Q_KT00001, "KONNUM"), QList<int>({1, 2, 3, 4}));
}

void TestReferenceSelect::okWithoutRowSaysNothingChosen()
{
    KcTest::SelfClosing<TRF_ReferenceContact_Form> picker;
    QVERIFY(picker->Q_KT00001->Active());
    picker->show();
    picker->EditNameFilter->setText(QStringLiteral("niemand"));
    picker->LoadList();
    KcTest::BoxAnswerer boxes;
    picker->ButtonOK->click();
    QCOMPARE(boxes.Texts, QStringList({"Nichts ausgewählt."}));
    QVERIFY(picker->isVisible());
    QCOMPARE(LastDialogResult, 1);
}

KC_TEST_MAIN(TestReferenceSelect)
#include "tst_referenceselect.moc"
