// The start-up sequence of the main window: the service modules, the order
// of the steps, the two places where it stops, the end of the start-up
// through message 11224, and the splash window.
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/FM_StartScreen.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Messages.h"
#include "platform/ib/IBError.h"

#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Notes a call of a service in the start-up trace.
void Record(const char* name) { StartupLog << QStringLiteral("hook:") + QLatin1String(name); }

// Counts the messages of one number that the application delivers.
class MessageCounter : public QObject {
public:
    // The filter sits on the application object, so it sees events for every receiver in the GUI
    // thread and not just those for the main window. The application must exist before a counter
    // is made. Qt drops the filter when the counter is destroyed, so a counter on the stack needs
    // no clean-up.
    explicit MessageCounter(int message) : m_message(message) { qApp->installEventFilter(this); }
    // Returning false lets the event go on to its receiver. Returning true would swallow the
    // message, and the start-up would never see its own end.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A message travels as a Qt event whose type is the message number, so the two can be
        // compared as plain integers.
        if (int(e->type()) == m_message)
            ++Count;
        return false;
    }
    int Count = 0;

private:
    int m_message;
};

// Every service the start-up calls, recording its name in the start-up
// trace; the fields set what a test needs beyond that.
struct RecordingLogin : LoginStandIn {
    // A cancelled login only raises the global flag. It does not go through QuitApplication, and
    // so no settings are written on this path, unlike the quit in the tenant dialog below.
    void LoadLogin() override
    {
        Record("LoadLogin");
        if (QuitAtLogin)
            QuitRequested = true;
    }
    void SaveMainConnectionSettings() override { Record("SaveMainConnectionSettings"); }
    QString UserName() override { return User; }
    bool QuitAtLogin = false;
    QString User;
};
struct RecordingTenant : TenantStandIn {
    // The quit goes through the main window, so Start_Form must be set before the start-up runs;
    // init() sees to that.
    void ShowTenantDialogStart() override
    {
        Record("ShowTenantDialogStart");
        if (QuitInDialog)
            Start_Form->QuitApplication(false);
    }
    bool QuitInDialog = false;
};
struct RecordingRights : RightsStandIn {
    void LoadUserRights() override { Record("LoadUserRights"); }
    bool UserMODKAM() override { return MODKAM; }
    bool UserMODARC() override { return MODARC; }
    bool MODKAM = false;
    bool MODARC = false;
};
struct RecordingCatalogue : CatalogueService {
    void CreateImportRules() override { Record("CreateImportRules"); }
    void LoadDatabaseCatalogue() override { Record("LoadDatabaseCatalogue"); }
};
struct RecordingStyle : CoreStyle {
    void StyleServiceModules() override { Record("StyleServiceModules"); }
};
struct RecordingNavigation : CoreNavigation {
    void AssignNavBarPopup(QWidget*) override { Record("AssignNavBarPopup"); }
    void HideNavBarItemsByRights() override { Record("HideNavBarItemsByRights"); }
    void LoadNavigation() override { Record("LoadNavigation"); }
};
struct RecordingFilters : FilterStandIn {
    void TranslatePopupMenus() override { Record("TranslatePopupMenus"); }
};
struct RecordingArchive : ArchiveStandIn {
    void InitFormula() override { Record("InitFormula"); }
    // A null tool window is a legal answer here: the start-up has to run to its end without a
    // folder window.
    QWidget* CreateFolderTool() override
    {
        Record("CreateFolderTool");
        return nullptr;
    }
};
struct RecordingMail : MailStandIn {
    void InitMailIcon() override { Record("InitMailIcon"); }
    void LoadMailParams() override { Record("LoadMailParams"); }
    void LoadMailDatabase() override { Record("LoadMailDatabase"); }
    void InitMailAlarm() override { Record("InitMailAlarm"); }
    void ReceiveAndSendMailsForm() override { Record("ReceiveAndSendMailsForm"); }
};
struct RecordingTelephony : TelephonyStandIn {
    void CreateTAPI() override { Record("CreateTAPI"); }
    void InitTAPI() override { Record("InitTAPI"); }
};
struct RecordingScheduler : SchedulerStandIn {
    // Starting the timer of the main window makes the end of the start-up run CheckReminder.
    // Without StartTimer that step does not appear in the trace.
    void InitReminder() override
    {
        Record("InitReminder");
        if (StartTimer)
            Start_Form->TimerReminder->start();
    }
    void CheckReminder() override { Record("CheckReminder"); }
    bool StartTimer = false;
};
struct RecordingCampaigns : CampaignStandIn {
    // Tool stays null unless a test sets it. The recorder does not own the widget; the test that
    // makes it also deletes it.
    QWidget* CreateCampaignTool() override
    {
        Record("CreateCampaignTool");
        return Tool;
    }
    QWidget* Tool = nullptr;
};

// The recorders a test changes.
struct Recorders {
    // These pointers own nothing. They are the addresses of the objects that InstallService
    // returns by reference.
    RecordingLogin* Login;
    RecordingTenant* Tenant;
    RecordingRights* Rights;
    RecordingScheduler* Scheduler;
    RecordingCampaigns* Campaigns;
};

// The seven recorders without settings are installed first and their references dropped. The other
// five are returned by position, so their order in the braces must match the order of the fields
// in Recorders.
Recorders RecordAllServices()
{
    using KcTest::InstallService;
    InstallService<RecordingCatalogue>();
    InstallService<RecordingStyle>();
    InstallService<RecordingNavigation>();
    InstallService<RecordingFilters>();
    InstallService<RecordingArchive>();
    InstallService<RecordingMail>();
    InstallService<RecordingTelephony>();
    return {&InstallService<RecordingLogin>(), &InstallService<RecordingTenant>(), &InstallService<RecordingRights>(),
            &InstallService<RecordingScheduler>(), &InstallService<RecordingCampaigns>()};
}

// The trace without the names of the created service modules.
QStringList Steps()
{
    // Entries starting with "hook:" stay in the result, so a comparison checks both the step and
    // the service call it led to. Tests that care about the module names read StartupLog directly.
    QStringList steps;
    for (const QString& s : StartupLog)
        if (!ServiceModuleClassNames().contains(s))
            steps << s;
    return steps;
}

// The sequence up to the login, shared by every path.
const QStringList StepsToLogin = {
    "Cursor", "StartScreen", "CreateServiceModules", "InitVariables",
    "TranslatePopupMenus", "hook:TranslatePopupMenus", "DebugButtons", "InitFormula", "hook:InitFormula",
    "InstallMessageHook", "TranslateForm", "CreateTAPI", "hook:CreateTAPI", "NavBarPopup", "hook:AssignNavBarPopup",
    "LoadSettings", "FreeStartScreen", "UpdateOtherApplicationMenu", "HeaderColor", "SetFormStyle",
    "hook:StyleServiceModules", "LoadLogin", "hook:LoadLogin"};
// A step writes its own name before it calls the service, so the "hook:" entry follows it. The
// recorders for UserName and the two module flags return values without writing anything, which is
// why TimeUser and ToolButtons stand alone.
const QStringList StepsLoginToTenant = {
    "SaveMainConnectionSettings", "hook:SaveMainConnectionSettings", "CreateImportRules", "hook:CreateImportRules",
    "LoadDatabaseCatalogue", "hook:LoadDatabaseCatalogue", "TimeUser", "TenantDialog", "hook:ShowTenantDialogStart"};
// PostStartupEnd is the last entry common to the full runs. What follows comes from the posted
// message and depends on StartWith and the reminder timer, so each test adds that tail itself.
const QStringList StepsAfterTenant = {
    "LoadUserRights", "hook:LoadUserRights", "CheckVersionChange", "ToolButtons",
    "HideNavBarItemsByRights", "hook:HideNavBarItemsByRights", "LoadNavigation", "hook:LoadNavigation",
    "ProcessMessages", "InitMailIcon", "hook:InitMailIcon", "LoadMailParams", "hook:LoadMailParams",
    "LoadMailDatabase", "hook:LoadMailDatabase", "CreateTempFolder", "ClearTempFolder", "InitTAPI", "hook:InitTAPI",
    "InitReminder", "hook:InitReminder", "InitMailAlarm", "hook:InitMailAlarm", "SetStandardHeader", "Caption",
    "PostStartupEnd"};
}

// The tests run the real main window against the recording services and compare the trace it
// leaves. Whatever a test wants different, through m_services or a global setting, it must set
// before Run(), because the start-up reads it on the way.
class TestStartup : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void serviceModulesAreCreatedInOrderBeforeTheGlobals();
    void stepsRunInOrderAndTheStartupEnds();
    void startupStopsWhenQuitIsRequested_data();
    void startupStopsWhenQuitIsRequested();
    void startupEndAfterQuitRequestDoesNothing();
    void aFailingStepShowsTheErrorAndEndsTheProgram();
    void aSlotThatThrowsShowsTheErrorAndTheProgramGoesOn();
    void mailReloadMessageReloadsSettingsThenStore();
    void unknownStartWithOpensNothingButEndsTheStartup();
    void toolButtonsFollowTheModuleFlags_data();
    void toolButtonsFollowTheModuleFlags();
    void sysdbaCaptionInMultiUserMode_data();
    void sysdbaCaptionInMultiUserMode();
    void splashWindow_data();
    void splashWindow();

private:
    // Returns the same object as m_form, with the start-up finished or stopped.
    TStart_Form* Run();
    // Owned by the test. A test that deletes the window itself must set this to null, or cleanup()
    // would delete it a second time.
    TStart_Form* m_form = nullptr;
    Recorders m_services{};
};

// The recorders are in place before the window is made, and the trace is cleared so that each test
// starts with an empty one.
void TestStartup::init()
{
    TestBase::init();
    m_services = RecordAllServices();
    StartupLog.clear();
    // Without the stored settings the run falls back to defaults, such as the first working
    // window. It also lets a test tell from the mere existence of the file whether the start-up
    // wrote settings.
    QFile::remove(RegistryFileName());
    m_form = new TStart_Form;
    // The window is made directly and not by the program's own run, so the global is set by hand;
    // the recorders for the tenant dialog and the reminder use it.
    Start_Form = m_form;
}

void TestStartup::cleanup()
{
    delete m_form;
    m_form = nullptr;
    // Override cursors form a stack. A start-up that stops early never reaches RestoreCursor, so
    // the loop pops until the stack is empty; a cursor left over would fail the cursor checks of
    // the tests that follow.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// Runs the start-up and lets the posted end of the start-up through.
TStart_Form* TestStartup::Run()
{
    // FormCreate does its steps directly and only posts the message for the end, so that message
    // is still in the queue when the call returns.
    m_form->FormCreate(m_form);
    // The first pass delivers the posted message; the second picks up what its handling may have
    // posted in turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return m_form;
}

void TestStartup::serviceModulesAreCreatedInOrderBeforeTheGlobals()
{
    // Each registered maker notes its name here, so the list shows the real order of creation and
    // not the order of registration.
    QStringList created;
    for (const QString& name : ServiceModuleClassNames())
        RegisterServiceModule(name, [&created, name] {
            // A plain QObject is enough. The maker gives it no name, so the instance name checked
            // further down must come from the code that creates the modules.
            created << name;
            return new QObject;
        });
    Run();
    // The makers hold a reference to the local list, so they must be gone before this method ends.
    // It happens ahead of the comparisons because a failing QCOMPARE returns at once and would
    // skip it.
    for (const QString& name : ServiceModuleClassNames())
        RegisterServiceModule(name, nullptr);

    QCOMPARE(created.size(), 37);
    // A set drops duplicates, so the same size of 37 proves that no module is made twice.
    QCOMPARE(QSet<QString>(created.begin(), created.end()).size(), 37);
    QCOMPARE(created, ServiceModuleClassNames());
    QCOMPARE(created.first(), QString("TGlobal_Attribute_Form"));
    QCOMPARE(created.at(14), QString("TDB_Interbase_Form"));
    QCOMPARE(created.at(20), QString("TDB_Events_Form"));
    QCOMPARE(created.last(), QString("TUN_TAPI_Form"));
    // These two checks enclose the creation: the first module comes after the step
    // CreateServiceModules, the last one before InitVariables. They need the raw trace, since
    // Steps() leaves the module names out.
    QVERIFY(StartupLog.indexOf("TUN_TAPI_Form") < StartupLog.indexOf("InitVariables"));
    QVERIFY(StartupLog.indexOf("CreateServiceModules") < StartupLog.indexOf("TGlobal_Attribute_Form"));
    // Each module is reachable by its instance name.
    QVERIFY(ServiceModule("Global_Layout_Form"));
    // The instance name is the class name without its leading T: TUN_TAPI_Form is found as
    // UN_TAPI_Form, and the class name itself finds nothing.
    QCOMPARE(ServiceModule("UN_TAPI_Form")->objectName(), QString("UN_TAPI_Form"));
    QVERIFY(!ServiceModule("TUN_TAPI_Form"));
}

void TestStartup::stepsRunInOrderAndTheStartupEnds()
{
    // The counter has to exist before Run(), because the message is delivered inside it.
    MessageCounter startupEnd(Msg::StartupEnd);
    Run();
    // The two tool windows, the first working window and the cursor belong to the posted message,
    // so they come after PostStartupEnd.
    const QStringList expected = StepsToLogin + StepsLoginToTenant + StepsAfterTenant
        + QStringList{"CreateCampaignTool", "hook:CreateCampaignTool", "CreateFolderTool", "hook:CreateFolderTool",
                      "FileClose", "OpenStartWith", "RestoreCursor"};
    QCOMPARE(Steps(), expected);
    QCOMPARE(startupEnd.Count, 1);
    // The first working window is the default of StartWith.
    QVERIFY(m_form->GetChildForm());
    QCOMPARE(m_form->GetChildForm()->objectName(), QString("AC_ActualList_Form"));
    QCOMPARE(m_form->LabelHeader->text(), QString("Aktuell"));
    QVERIFY(!QApplication::overrideCursor());
    // The user name is empty here, so the title is the bare program name without an addition in
    // brackets.
    QCOMPARE(m_form->windowTitle(), QString("kelmar_cm"));
}

void TestStartup::startupStopsWhenQuitIsRequested_data()
{
    QTest::addColumn<bool>("atLogin");
    QTest::newRow("login cancelled") << true;
    QTest::newRow("tenant dialog cancelled") << false;
}

void TestStartup::startupStopsWhenQuitIsRequested()
{
    QFETCH(bool, atLogin);
    // One stop lies right after the login, the other right after the tenant dialog. Each is set
    // off by its own recorder, so just one of them acts per row.
    if (atLogin)
        m_services.Login->QuitAtLogin = true;
    else
        m_services.Tenant->QuitInDialog = true;
    MessageCounter startupEnd(Msg::StartupEnd);
    Run();
    // Quitting from the tenant dialog saves the connection settings once more.
    QCOMPARE(Steps(), atLogin ? StepsToLogin
                              : StepsToLogin + StepsLoginToTenant + QStringList{"hook:SaveMainConnectionSettings"});
    // Both stops come before PostStartupEnd, so the message is never posted and no working window
    // opens.
    QCOMPARE(startupEnd.Count, 0);
    QVERIFY(!m_form->GetChildForm());
    // The tenant's cancel quits through QuitApplication, which writes the
    // settings; a cancelled login ends without them.
    QCOMPARE(QFile::exists(RegistryFileName()), !atLogin);
}

void TestStartup::aFailingStepShowsTheErrorAndEndsTheProgram()
{
    // The program's own run creates its main window.
    delete m_form;
    // Null keeps cleanup() from deleting the window again. The recorders installed by init() stay
    // in use for the new window.
    m_form = nullptr;
    // The settings folder cannot be made: a file stands in its place.
    const QString folder = QFileInfo(RegistryFileName()).path();
    // The folder goes with all its contents, then its parent is made again, and finally an empty
    // file takes the folder's own path. The parent is needed because a file cannot be created in a
    // missing directory.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The login itself still succeeds through the inherited LoadLogin. The error arises in the
    // first step after it, when this override writes to settings that have no folder to go to.
    struct WritingLogin : RecordingLogin {
        void SaveMainConnectionSettings() override
        {
            auto reg = OpenRegistry();
            WriteRegString(*reg, "Database\\Interbase", "User", "SYSDBA");
            CloseRegistry(*reg);
        }
    };
    // Takes the place of the login recorder from init(), so m_services.Login must not be used from
    // here on.
    KcTest::InstallService<WritingLogin>();
    KcTest::BoxAnswerer boxes;
    const int result = RunMainWindow();
    // The blocking file is removed before the checks, since a failing check would return early and
    // leave it in the way of later tests.
    QFile::remove(folder);

    QCOMPARE(result, 1);
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().startsWith("Die Einstellungen konnten nicht in"), qPrintable(boxes.Texts.first()));
    // The rest of the start-up is skipped, and nothing is left behind.
    QVERIFY(!StartupLog.contains("CreateImportRules"));
    // The globals must be null and not merely unused: the window, the splash window and the
    // modules were all made before the failing step.
    QVERIFY(!Start_Form);
    QVERIFY(!FM_StartScreen_Form);
    QVERIFY(!ServiceModule("Global_Layout_Form"));
    QVERIFY(!QApplication::overrideCursor());
}

void TestStartup::aSlotThatThrowsShowsTheErrorAndTheProgramGoesOn()
{
    Run();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    int asked = 0;
    // The same error object is given to the service and later asked for the expected text, so the
    // test does not repeat the wording.
    const EIBError conflict(QStringLiteral("lock conflict on no wait transaction"), -901, IBCodes::LockConflict,
                            {IBCodes::LockConflict});
    struct FailingNavigation : RecordingNavigation {
        FailingNavigation(int& asked, EIBError conflict) : Asked(asked), Conflict(std::move(conflict)) {}
        QString ShowNavigationDialog() override
        {
            ++Asked;
            // Throwing a member copies it, so the service keeps its own error unchanged.
            throw Conflict;
        }
        // Refers to the counter on the stack of the test, so the service must not be called once
        // the test has returned.
        int& Asked;
        EIBError Conflict;
    };
    KcTest::InstallService<FailingNavigation>(asked, conflict);
    KcTest::BoxAnswerer boxes;
    // Clicked as a user does: through Qt's signal delivery.
    QWidget* button = m_form->BarFunctions->widgetForAction(m_form->FileOpen);
    // widgetForAction gives null when the action has no button on the bar; the click needs a real
    // widget.
    QVERIFY(button);
    // The next line is reached only if the exception from the slot was caught on its way out of
    // the event delivery.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(boxes.Texts.size(), 1);
    QCOMPARE(boxes.Texts.first(), conflict.UserMessage());
    QVERIFY(m_form->isVisible());
    QVERIFY(!QuitRequested);
}

void TestStartup::startupEndAfterQuitRequestDoesNothing()
{
    // FormCreate is called without Run(), so the posted end is still waiting when the quit flag is
    // raised.
    m_form->FormCreate(m_form);
    QuitRequested = true;
    const QStringList before = StartupLog;
    QCoreApplication::processEvents();
    // The pass above handled the message from the start-up itself; this sends a second one by
    // hand. Neither may add to the trace or open a window.
    PostMessage(m_form, Msg::StartupEnd, qintptr(0));
    QCoreApplication::processEvents();
    QCOMPARE(StartupLog, before);
    QVERIFY(!m_form->GetChildForm());
}

void TestStartup::mailReloadMessageReloadsSettingsThenStore()
{
    Run();
    // Only the reaction to the message should remain in the trace, not the mail steps of the
    // start-up.
    StartupLog.clear();
    // The message goes to a widget other than the main window, so its handling must not depend on
    // the receiver.
    QWidget userList;
    PostMessage(&userList, Msg::ReloadMail, qintptr(0));
    QCoreApplication::processEvents();
    // The order matters: the parameters are loaded first, then the mail store. There are no step
    // names, because the message calls the services outside the start-up sequence.
    QCOMPARE(StartupLog, QStringList({"hook:LoadMailParams", "hook:LoadMailDatabase"}));
}

void TestStartup::unknownStartWithOpensNothingButEndsTheStartup()
{
    // Setting the variable alone would not do. The start-up runs LoadSettings, so the name must be
    // saved for the run to read it back.
    SettingStartWith = QStringLiteral("XX_NoSuchWindow");
    SaveSettings();
    m_services.Scheduler->StartTimer = true;
    Run();
    // An unknown name is kept as it is and not replaced by the default, so the setting survives.
    QCOMPARE(SettingStartWith, QString("XX_NoSuchWindow"));
    QVERIFY(!m_form->GetChildForm());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_form->LabelHeader->text(), QString("kelmar_cm"));
    // Only the tail from OpenStartWith on is compared. With the timer running, CheckReminder comes
    // last, after the cursor is restored.
    QCOMPARE(Steps().mid(Steps().indexOf("OpenStartWith")),
             QStringList({"OpenStartWith", "RestoreCursor", "CheckReminder", "hook:CheckReminder"}));
}

void TestStartup::toolButtonsFollowTheModuleFlags_data()
{
    QTest::addColumn<bool>("kam");
    QTest::addColumn<bool>("arc");
    QTest::newRow("none") << false << false;
    QTest::newRow("campaigns") << true << false;
    QTest::newRow("archive") << false << true;
}

void TestStartup::toolButtonsFollowTheModuleFlags()
{
    QFETCH(bool, kam);
    QFETCH(bool, arc);
    m_services.Rights->MODKAM = kam;
    m_services.Rights->MODARC = arc;
    // Made without a parent, so the test owns it and deletes it at the end.
    auto* campaignTool = new QWidget;
    m_services.Campaigns->Tool = campaignTool;
    Run();
    // isVisible() of an action tells its own state, so the main window need not be shown for this.
    QCOMPARE(m_form->ViewCampaign->isVisible(), kam);
    QCOMPARE(m_form->ViewFolder->isVisible(), arc);
    // The tool windows are made whatever the flags say.
    QCOMPARE(m_form->MA_CampaignTool_Form.data(), campaignTool);
    // trigger() works on a hidden action too, so the switching is checked in all three rows: the
    // first call shows the tool window, the second hides it.
    m_form->ViewCampaign->trigger();
    QVERIFY(campaignTool->isVisible());
    m_form->ViewCampaign->trigger();
    QVERIFY(!campaignTool->isVisible());
    delete campaignTool;
}

void TestStartup::sysdbaCaptionInMultiUserMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("caption");
    // The user is added to the title only when both conditions hold. The other two rows each break
    // one of them.
    QTest::newRow("multi SYSDBA") << "MultiUser" << "SYSDBA" << "kelmar_cm (SYSDBA)";
    QTest::newRow("multi other") << "MultiUser" << "MAIER" << "kelmar_cm";
    QTest::newRow("single SYSDBA") << "SingleUser" << "SYSDBA" << "kelmar_cm";
}

void TestStartup::sysdbaCaptionInMultiUserMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, user);
    QFETCH(QString, caption);
    // The mode and the user must be set before Run(), since the title is made during the start-up.
    ConnectionMode = mode;
    m_services.Login->User = user;
    Run();
    QCOMPARE(m_form->windowTitle(), caption);
    QCOMPARE(TimeUser, user.toUpper());
}

void TestStartup::splashWindow_data()
{
    QTest::addColumn<QString>("picture"); // "", "good", "broken"
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("labels");
    QTest::newRow("built-in") << "" << QSize(296, 96) << true;
    // The window takes the size of the picture, so the test picture of 400 x 150 must differ from
    // the built-in 296 x 96.
    QTest::newRow("picture") << "good" << QSize(400, 150) << false;
    // A file that cannot be read keeps the built-in size, yet the labels stay hidden: its presence
    // decides about the labels, its content about the size.
    QTest::newRow("unreadable picture") << "broken" << QSize(296, 96) << false;
}

void TestStartup::splashWindow()
{
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    QFETCH(bool, labels);
    QTemporaryDir dir;
    // The splash window is given only the folder and looks for this file name itself. In the
    // built-in row the folder stays empty.
    const QString file = dir.filePath("StartScreen.jpg");
    if (picture == "good") {
        QImage image(400, 150, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(file, "JPG"));
    } else if (picture == "broken") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
    }
    QCoreApplication::setApplicationVersion("1.2.0.1");
    TFM_StartScreen_Form splash(dir.path());
    QCOMPARE(splash.size(), size);
    // The splash window is never shown here, so isVisible() would be false for any label.
    // isVisibleTo() tells whether the label would appear along with its window.
    QCOMPARE(splash.Label1->isVisibleTo(&splash), labels);
    QCOMPARE(splash.Label2->isVisibleTo(&splash), labels);
    if (labels) {
        QCOMPARE(splash.Label1->text(), QString("kelmar_cm"));
        QCOMPARE(splash.Label2->text(), QString("1.2.0"));
    }
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
KC_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
