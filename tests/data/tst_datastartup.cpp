// The start-up with the data-access subsystem linked: after the single-user
// login the import rules, the database version and the catalogue of database
// objects are made and the tenant dialog opens in start mode; its OK opens the tenant, shows
// it in the status bar and lets the start-up go on with the user's rights;
// its Cancel with no tenant open ends the program. The registration installs
// the subsystem's user editor.
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"

#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/app/Global_Variables.h"
#include "core/util/Globals.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/services/CatalogueService.h"
#include "core/services/RightsService.h"
#include "core/services/UserEditorService.h"
#include "core/services/MailAccountDialogService.h"
#include "core/services/RightsEditorService.h"
#include "core/services/Services.h"
#include "data/connection/DB_Catalogue.h"
#include "data/tenant/DB_MANDAT.h"
#include "db/DBVersion.h"
#include "data/DataRegistration.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBQuery.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>

using namespace KcData;

class TestDataStartup : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tenantDialogFollowsTheLogin_data();
    void tenantDialogFollowsTheLogin();
    void connectorsAreBoundToTheModulesComponents();

private:
    TStart_Form* m_form = nullptr;
};

void TestDataStartup::init()
{
    TestBase::init();
    RegisterDataSubsystem();
    QFile::remove(RegistryFileName());
    // The single-user database in the user's data folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/kelmar_cm/Data";
    QDir().mkpath(data);
    QFile::remove(data + "/kelmar_cm.FB");
    QVERIFY(QFile::copy(KcTest::TemplateDatabase(), data + "/kelmar_cm.FB"));
    QFile::setPermissions(data + "/kelmar_cm.FB", QFile::ReadOwner | QFile::WriteOwner);
    m_form = new TStart_Form;
    Start_Form = m_form;
}

void TestDataStartup::cleanup()
{
    delete m_form;
    m_form = nullptr;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestDataStartup::tenantDialogFollowsTheLogin_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("tenant opened") << true;
    QTest::newRow("dialog cancelled") << false;
}

void TestDataStartup::tenantDialogFollowsTheLogin()
{
    QFETCH(bool, ok);
    bool startMode = false, connected = false;
    QStringList stepsBefore;
    qsizetype rules = 0, catalogue = 0;
    QString version;
    ModalDriver<TDB_MANDAT_Form> answer([&](TDB_MANDAT_Form* dialog) {
        startMode = dialog->StartMode();
        connected = MainConnector.Database && MainConnector.Database->Connected();
        stepsBefore = StartupLog;
        rules = ImportRules.size();
        version = MainConnector.DatabaseVersion;
        catalogue = MainConnector.Infos.size();
        (ok ? dialog->BitBtnOK : dialog->BitBtnCancel)->click();
    });
    m_form->FormCreate(m_form);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QCOMPARE(answer.Count, 1);
    QVERIFY(startMode);
    QVERIFY(connected);
    QVERIFY(stepsBefore.contains("LoadLogin"));
    QCOMPARE(stepsBefore.last(), QString("TenantDialog"));
    // The lists and the version are there before the tenant is chosen.
    QCOMPARE(rules, 95);
    QCOMPARE(version, QString(KC_DATABASE_VERSION));
    QCOMPARE(catalogue, 258 + 15);
    // The rules are made once per run.
    Services::Catalogue().CreateImportRules();
    QCOMPARE(ImportRules.size(), 95);
    QCOMPARE(QuitRequested, !ok);
    QCOMPARE(StartupLog.contains("LoadUserRights"), ok);
    QCOMPARE(StartupLog.contains("PostStartupEnd"), ok);
    if (ok) {
        QCOMPARE(CurrentMANDAT, 1);
        QCOMPARE(MANDATFilter, QString("MANDAT = 1"));
        QCOMPARE(m_form->StatusPanelText(0), QString(" Mandant: Mandant 1"));
        // SYSDBA's rights were read after the tenant was opened.
        QVERIFY(UserRIGEXP);
        QVERIFY(!m_form->ViewCampaign->isVisible());
        QVERIFY(DB_Events_Form->IBEvents_->Registered());
        QCOMPARE(Services::Rights().UserMODARC(), UserMODARC);
    } else {
        QVERIFY(MANDATFilter.isEmpty());
        QVERIFY(m_form->StatusPanelText(0).isEmpty());
    }
}

// The data modules as the program's own registration makes them: the main
// connection record and the user and mail-account tables refer to their
// components, and nothing outlives the modules.
void TestDataStartup::connectorsAreBoundToTheModulesComponents()
{
    CreateServiceModules();
    QVERIFY(DB_Interbase_Form);
    QVERIFY(DB_Events_Form);
    InitVariablesFor(QCoreApplication::applicationDirPath());

    QCOMPARE(MainConnector.Database, DB_Interbase_Form->IBDatabase_);
    QCOMPARE(MainConnector.Transaction, DB_Interbase_Form->IBTransaction_);
    QVERIFY(MainConnector.Security);
    QCOMPARE(MainConnector.Security, DB_Interbase_Form->findChild<QObject*>("IBSecurityService"));
    QCOMPARE(MainConnector.Events, QList<IBEvents*>{DB_Events_Form->IBEvents_});
    QCOMPARE(MainConnector.RegistrySection, QString("Database\\Interbase"));
    QCOMPARE(MainConnector.CharacterSet, QString("UTF8"));
    QCOMPARE(UserTable.data(), static_cast<TDataSet*>(DB_Interbase_Form->T_UR00001));
    QCOMPARE(MailAccountTable.data(), static_cast<TDataSet*>(DB_Interbase_Form->T_UR00004));
    QCOMPARE(ServerConnector.RegistrySection, QString("Database\\Server"));
    // The rights list builds the visibility conditions through the rights unit.
    QVERIFY(DB_Interbase_Form->BuildVisibilityFilters);
    // The user editor, the rights windows and the mail account dialog are
    // the data subsystem's own: its registration installs them.
    QVERIFY_THROWS_NO_EXCEPTION(Services::UserEditor());
    QVERIFY_THROWS_NO_EXCEPTION(Services::RightsEditor());
    QVERIFY_THROWS_NO_EXCEPTION(Services::MailAccountDialog());

    // The references do not outlive the modules.
    FreeServiceModules();
    QVERIFY(!UserTable);
    QVERIFY(!MailAccountTable);
}

KC_TEST_MAIN(TestDataStartup)
#include "tst_datastartup.moc"
