// The attribute definitions as the program wires them: opening a tenant in
// the tenant dialog reopens that tenant's top-level address fields.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/attributes/DB_InterbaseAttribute.h"
#include "core/services/Services.h"
#include "data/tenant/DB_MANDAT.h"
#include "platform/ib/IBQuery.h"

using namespace KcData;

class TestAttributes : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void openingATenantOpensItsAddressFields();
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
    form.BitBtnOKClick();
    QVERIFY(attributes.T_AT00002ADR->Active());
    QCOMPARE(attributes.T_AT00002ADR->Filter, QString("MANDAT = 1 and REFTYP = 'ADR' and PARENT = -1"));
}

KC_TEST_MAIN(TestAttributes)
#include "tst_attributes.moc"
