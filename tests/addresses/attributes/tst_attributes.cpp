// The attribute definitions as the program wires them: opening a tenant in
// the tenant dialog reopens that tenant's top-level address fields; the test
// window's button sets the first date attribute of the address the values
// table is on.
#include "data/support/DataTestSupport.h"
#include "support/ModalWindows.h"
#include "support/TestMain.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/app/FM_Test.h"
#include "core/services/Services.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "support/MessageBoxes.h"

#include <QDate>
#include <QPushButton>

using namespace KcData;

// Each test opens its own database, then builds the data modules on that connection, registers the
// subsystem and points the global DB_InterbaseAttribute_Form at a local form. The program code
// under test finds the attribute tables through that global, so a further test must set it before
// it opens or clicks anything.
class TestAttributes : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void openingATenantOpensItsAddressFields();
    void testWindowSetsTheAddressDateToToday_data();
    void testWindowSetsTheAddressDateToToday();
};

void TestAttributes::openingATenantOpensItsAddressFields()
{
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    RegisterAddressesSubsystem();
    TDB_InterbaseAttribute_Form attributes;
    DB_InterbaseAttribute_Form = &attributes;
    TDB_MANDAT_Form form;
    QVERIFY(DB_Interbase_Form->T_ST00001->Locate("MANDAT", 1));
    // The handler is called directly, without showing the dialog. It opens the tenant located just
    // before, which is where the 1 in the expected filter comes from.
    form.BitBtnOKClick();
    QVERIFY(attributes.T_AT00002ADR->Active());
    QCOMPARE(attributes.T_AT00002ADR->Filter, QString("MANDAT = 1 and REFTYP = 'ADR' and PARENT = -1"));
}

void TestAttributes::testWindowSetsTheAddressDateToToday_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("on a row") << true;
    QTest::newRow("table closed") << false;
}

void TestAttributes::testWindowSetsTheAddressDateToToday()
{
    QFETCH(bool, open);
    KcTest::TestDatabase db;
    DataModules modules(db.Database(), db.Transaction());
    RegisterAddressesSubsystem();
    TDB_InterbaseAttribute_Form attributes;
    DB_InterbaseAttribute_Form = &attributes;
    // The old date lets the final check tell an untouched row from one set to today.
    IBSQL::Exec(db.Transaction(), "insert into T_AT00001 (MANDAT, ADRNUM, DA_001) values (1, 7, '2001-02-03')");
    // The row is committed so that other connections can see it, while the transaction stays
    // usable for the table.
    db.Transaction()->CommitRetaining();
    attributes.T_AT00001->Database = db.Database();
    attributes.T_AT00001->Transaction = db.Transaction();
    // Left closed, the table has a connection but no current row. The click must then change
    // nothing and show no message.
    if (open)
        attributes.T_AT00001->Open();

    KcTest::BoxAnswerer boxes;
    KcTest::SelfClosing<TFM_Test_Form> form;
    QCOMPARE(form->size(), QSize(783, 526));
    form->Button1->click();
    QVERIFY(boxes.Texts.isEmpty());
    // Read through a connection of its own: stored, not only posted.
    std::unique_ptr<IBDatabase> other = db.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(other.get());
    const QDate stored =
        IBSQL::SelectValue(&tr, "select DA_001 from T_AT00001 where MANDAT = 1 and ADRNUM = 7").toDate();
    tr.Commit();
    QCOMPARE(stored, open ? QDate::currentDate() : QDate(2001, 2, 3));
}

KC_TEST_MAIN(TestAttributes)
#include "tst_attributes.moc"
