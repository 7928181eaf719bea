/*
 * Fills the table of calls that the core makes into its subsystems, so that the core can run
 * before any subsystem has assigned its own. The constructor gives each member a callable value;
 * some do real work at once, such as those for the connection settings, the layout colours and the
 * navigation bar. Callers go through Hooks(), which hands out the one shared table by reference,
 * so an assignment made there reaches later calls. ResetHooks() copies a fresh table over it and
 * so drops every assignment.
 */
#include "core/app/StartupHooks.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_Navigation.h"
#include "core/navigation/Global_NavigationData.h"
#include "core/settings/Global_Settings.h"
#include "core/app/Globals.h"
#include "core/app/IBConnector.h"
#include "core/language/Translation.h"
#include "platform/forms/Forms.h"

#include <QSettings>
#include <QTreeWidget>

namespace {
StartupHooks g_hooks;

// Calling an empty std::function throws std::bad_function_call, so members without work get this
// instead of staying unset.
void Nothing() {}

}

StartupHooks::StartupHooks()
{
    LoadConnectionSettings = ReadConnectionValues;
    SaveConnectionSettings = [](TIBConnector& c) { WriteConnectionValues(c); };
    LoadLogin = Nothing;
    // Looks the member up in the shared table at call time, so a SaveConnectionSettings assigned
    // later is used here too.
    SaveMainConnectionSettings = [] { Hooks().SaveConnectionSettings(MainConnector); };
    CreateImportRules = Nothing;
    LoadDatabaseCatalogue = Nothing;
    ShowTenantDialogStart = Nothing;
    ShowTenantDialog = ShowNotAvailable;
    LoadUserRights = Nothing;
    // Null is a regular answer here, so callers must test it before use.
    MainTransaction = [] { return static_cast<IBTransaction*>(nullptr); };
    UserName = [] { return QString(); };
    UserMODKAM = [] { return false; };
    UserMODARC = [] { return false; };
    UserFlag = [](const QString&) { return true; };
    ShowUserEdit = [](const QString&) { ShowNotAvailable(); };

    // The core serves these two itself.
    LoadLanguage = [] { ::LoadLanguage(true); };
    CreateFilterItems = Nothing;
    SetMyColor = [] { TGlobal_Layout_Form::SetMyColor(); };

    // The navigation bar and the "Öffnen" dialog are the core's own.
    AssignNavBarPopup = [](QWidget* navBar) {
        navBar->setContextMenuPolicy(Qt::CustomContextMenu);
        // navBar is also the context object, so the connection ends with the widget; the form is
        // tested at each request because it may not exist at that moment.
        QObject::connect(navBar, &QWidget::customContextMenuRequested, navBar, Guarded([navBar](const QPoint& pos) {
            if (Global_NavBar_Form)
                Global_NavBar_Form->ShowPopup(navBar, pos);
        }));
    };
    EditViewFields = [](QAbstractItemView*) { ShowNotAvailable(); };
    PrintDialogTree = [](QAbstractItemView*, const QString&) { ShowNotAvailable(); };
    HideNavBarItemsByRights = TGlobal_NavBar_Form::HideNavBarItemsByRights;
    MayOpenWindow = [](const QString& key) { return !NavBarHiddenByRights(key); };
    LoadNavigation = [] {
        if (Global_NavigationData_Form)
            Global_NavigationData_Form->LoadNavigation(NavBarControl);
    };
    // The leading :: is needed: inside the constructor the bare name means the member itself.
    ShowNavigationDialog = ::ShowNavigationDialog;
    NavBarCommand = [](const QString& command) {
        if (Global_NavBar_Form)
            Global_NavBar_Form->Command(command);
    };
    TranslatePopupMenus = Nothing;
    StyleServiceModules = Nothing;
    InitFormula = Nothing;

    InitMailIcon = Nothing;
    LoadMailParams = Nothing;
    LoadMailDatabase = Nothing;
    ReceiveAndSendMails = Nothing;
    ReceiveAndSendMailsForm = Nothing;
    InitMailAlarm = Nothing;
    MailComposers = [] { return QList<TForm*>(); };
    MailOutboxHasMails = [] { return false; };
    ShowNewMail = [](const QString& to, const QString&, const QString&, const QString&, const QString&, bool) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Der E-Mail-Editor ist noch nicht verfügbar (An: %s)."), to));
    };

    CreateTAPI = Nothing;
    InitTAPI = Nothing;
    ShowDialDialog = [](const QString&) { ShowNotAvailable(); };
    InitReminder = Nothing;
    CheckReminder = Nothing;

    CreateCampaignTool = [] { return static_cast<QWidget*>(nullptr); };
    CreateFolderTool = [] { return static_cast<QWidget*>(nullptr); };

    ShowHelpWindow = [](const QString&) { ShowNotAvailable(); };
}

StartupHooks& Hooks() { return g_hooks; }

void ResetHooks() { g_hooks = StartupHooks(); }
