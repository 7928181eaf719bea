// The globals of the platform and the application core go back to their
// start values: each library's reset puts back its own units' globals and no
// other library's, and the test base runs every reset before each test
// function.
#include "support/TestMain.h"

#include "core/CoreGlobals.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/ServiceModules.h"
#include "core/util/Tenant.h"
#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/layout/Global_Address.h"
#include "platform/forms/Forms.h"

namespace {

// A handful of globals from different units, as one value to compare.
struct TSample {
    // Sample fills the fields by position, so their order here and there must agree. Two swapped
    // strings would still compile.
    QString StartWith;
    int MailInterval;
    QString NameLayout;
    int Tenant;
    QString TenantFilter;
    QString User;
    int MaxRecords;
    bool Loaded;
    int TableSize;
    QString None;
    TColor Dark;
    QString Root;
    QString LastAddress;
    // The generated comparison covers each field, so a field added later is compared without
    // further code.
    bool operator==(const TSample&) const = default;
};

TSample Sample()
{
    return {SettingStartWith, SettingMailInterval, NameLayouts[0].Prefix, CurrentMANDAT,
            MANDATFilter, MainConnector.User, MainConnector.MaxRecords, LanguageLoaded,
            int(LanguageTable.size()), TextNone, ColorDark, RegistryRoot, LastAddressValues[3]};
}

// Each value has to differ from its start value. The test afterwards only sees that the sample as
// a whole has changed, so a value equal to the start would prove nothing about its reset.
void ChangeSample()
{
    SettingStartWith = QStringLiteral("AD_AddressList");
    SettingMailInterval = 5;
    NameLayouts[0].Prefix = QStringLiteral("Dr. ");
    CurrentMANDAT = 7;
    MANDATFilter = QStringLiteral("MANDAT = 7");
    MainConnector.User = QStringLiteral("MEIER");
    MainConnector.MaxRecords = 12;
    SetLanguageTable({{QStringLiteral("Drucken"), QStringLiteral("Print")}});
    TextNone = QStringLiteral("<None>");
    ColorDark = 0x123456;
    RegistryRoot = QStringLiteral("Software\\other");
    LastAddressValues[3] = QStringLiteral("Meier");
}

} // namespace

// Qt Test runs the slots in the order of their declaration. The last two depend on it: one leaves
// changed globals behind, the next expects them restored.
class TestGlobalsReset : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void startValuesAreTheDefinitions();
    void coreResetPutsBackTheCoreGlobals();
    void coreResetLeavesThePlatformAlone();
    void serviceModulesAreFreed();
    void aTestChangesGlobals();
    void theNextTestFindsThemAtTheirStart();
};

void TestGlobalsReset::startValuesAreTheDefinitions()
{
    QCOMPARE(SettingStartWith, QStringLiteral("AC_ActualList"));
    QCOMPARE(SettingMailInterval, 600);
    QCOMPARE(CurrentMANDAT, -1);
    QVERIFY(MANDATFilter.isEmpty());
    QCOMPARE(MainConnector.User, QStringLiteral("SYSDBA"));
    QCOMPARE(MainConnector.MaxRecords, 10000);
    QVERIFY(!LanguageLoaded);
    QVERIFY(LanguageTable.isEmpty());
    QCOMPARE(TextNone, QStringLiteral("<Ohne>"));
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
}

// Compares with a sample taken at the beginning rather than with literals, so it holds for
// whatever the start values are.
void TestGlobalsReset::coreResetPutsBackTheCoreGlobals()
{
    const TSample start = Sample();
    ChangeSample();
    QVERIFY(!(Sample() == start));
    kc::core::ResetCoreGlobals();
    QVERIFY(Sample() == start);
}

// CurrentMANDAT is the counter-check: going from 3 back to -1 proves that the core reset ran,
// while LastDialogResult keeps its OK. Only the platform's own reset brings that one back.
void TestGlobalsReset::coreResetLeavesThePlatformAlone()
{
    const int start = LastDialogResult;
    LastDialogResult = DialogResult::OK;
    CurrentMANDAT = 3;
    kc::core::ResetCoreGlobals();
    QCOMPARE(CurrentMANDAT, -1);
    QCOMPARE(LastDialogResult, DialogResult::OK);
    kc::platform::ResetPlatformGlobals();
    QCOMPARE(LastDialogResult, start);
}

// Looks at the module in three ways: the QPointer shows that the object was really deleted, the
// global pointer that it does not dangle, and the lookup by name that the list of modules is
// cleared.
void TestGlobalsReset::serviceModulesAreFreed()
{
    CreateServiceModules();
    QPointer<QObject> layout = ServiceModule(QStringLiteral("Global_Layout_Form"));
    QVERIFY(layout);
    QVERIFY(Global_Layout_Form);
    kc::core::ResetServiceModulesGlobals();
    QVERIFY(!layout);
    QVERIFY(!Global_Layout_Form);
    QVERIFY(!ServiceModule(QStringLiteral("Global_Layout_Form")));
}

// Leaves everything changed on purpose and must stay directly before
// theNextTestFindsThemAtTheirStart. The service modules are created too, as they are objects to be
// freed and not just values.
void TestGlobalsReset::aTestChangesGlobals()
{
    ChangeSample();
    LastDialogResult = DialogResult::OK;
    CreateServiceModules();
    QVERIFY(ServiceModule(QStringLiteral("Global_Layout_Form")));
}

// Calls no reset itself: what it finds was restored by the test base between the two functions. It
// compares with literals because no sample from before the change is at hand.
void TestGlobalsReset::theNextTestFindsThemAtTheirStart()
{
    QCOMPARE(SettingStartWith, QStringLiteral("AC_ActualList"));
    QCOMPARE(CurrentMANDAT, -1);
    QCOMPARE(MainConnector.User, QStringLiteral("SYSDBA"));
    QVERIFY(LanguageTable.isEmpty());
    QCOMPARE(ColorDark, TColor(0x962D00));
    QVERIFY(RegistryRoot.isEmpty());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    QVERIFY(!ServiceModule(QStringLiteral("Global_Layout_Form")));
}

KC_TEST_MAIN(TestGlobalsReset)
#include "tst_globalsreset.moc"
