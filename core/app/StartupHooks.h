#pragma once
// Calls from the application core into the subsystems above it. The start-up,
// the main window and the message hook call through these members; each
// subsystem assigns the ones it serves when it is linked (its registration
// function). Until then every member is a stand-in that changes nothing or
// says in the window that the function is not there yet.
#include <QList>
#include <QString>
#include <functional>

class IBTransaction;
class QAbstractItemView;
class QWidget;
class TForm;
struct TIBConnector;

struct StartupHooks {
    StartupHooks();

    // --- connection, login, tenant, rights (data access)
    // The stored values of a connection record in its section
    // (RegistrySection): Protocol, Server, Database, User, SavePass and
    // MaxRecords. The stand-ins read and write exactly these, never a password.
    std::function<void(TIBConnector& connector)> LoadConnectionSettings;
    std::function<void(TIBConnector& connector)> SaveConnectionSettings;
    std::function<void()> LoadLogin;                  // connects or sets QuitRequested
    // The stand-in saves MainConnector through SaveConnectionSettings.
    std::function<void()> SaveMainConnectionSettings;
    std::function<void()> CreateImportRules;
    std::function<void()> LoadDatabaseCatalogue;
    std::function<void()> ShowTenantDialogStart;      // modal, start mode; cancel quits
    std::function<void()> ShowTenantDialog;           // modal, tenant change
    std::function<void()> LoadUserRights;
    std::function<IBTransaction*()> MainTransaction;  // the main connection's transaction
    std::function<QString()> UserName;                // MainConnector.User
    std::function<bool()> UserMODKAM;
    std::function<bool()> UserMODARC;
    // Whether the logged-in user holds a flag of his rights row by its column
    // name without "USR" ("MODPRJ", "MODKAM", "RIGEXP", ...). The stand-in
    // holds every flag.
    std::function<bool(const QString& flag)> UserFlag;
    std::function<void(const QString& user)> ShowUserEdit; // the user's own entry, modal

    // --- start-up set-up of the globals
    // Loads the translation table, allowing the language choice; may set
    // QuitRequested. The core serves it: LoadLanguage(true) of Global_LanguageList.
    std::function<void()> LoadLanguage;
    // The catalogue of the global filter items.
    std::function<void()> CreateFilterItems;
    // The window-style service's colour rule: derives the layout colours from
    // SettingLayoutStyle unless own colours are on. The core serves it:
    // TGlobal_Layout_Form::SetMyColor.
    std::function<void()> SetMyColor;

    // --- navigation bar, "Öffnen" dialog, shared components
    std::function<void(QWidget* navBar)> AssignNavBarPopup;
    std::function<void()> HideNavBarItemsByRights;
    // Whether the user may open the working window of a key (the rights and
    // module flags that hide its navigation item).
    std::function<bool(const QString& key)> MayOpenWindow;
    std::function<void()> LoadNavigation;
    // The "Öffnen" dialog: sets LastDialogResult and returns the chosen key.
    std::function<QString()> ShowNavigationDialog;
    // "ViewNavBarLarge", "ViewNavBarSmall", "ViewNavBarAdd", "ViewNavBarEdit",
    // "ViewNavBarDelete", "ViewNavBarReset".
    std::function<void(const QString& command)> NavBarCommand;
    std::function<void()> TranslatePopupMenus;
    // The column chooser on a dialog's plain table or tree view, modal.
    std::function<void(QAbstractItemView* view)> EditViewFields;
    // Prints a dialog's tree (portrait, the caption as page header) with
    // the print dialog.
    std::function<void(QAbstractItemView* tree, const QString& caption)> PrintDialogTree;
    // The style of the print engine controller and the scheduler storages.
    std::function<void()> StyleServiceModules;
    std::function<void()> InitFormula;

    // --- mail
    std::function<void()> InitMailIcon;
    std::function<void()> LoadMailParams;
    std::function<void()> LoadMailDatabase;
    std::function<void()> ReceiveAndSendMails;
    std::function<void()> ReceiveAndSendMailsForm;
    std::function<void()> InitMailAlarm;
    // The open mail composers, in the application's order.
    std::function<QList<TForm*>()> MailComposers;
    // Whether the outbox holds a mail.
    std::function<bool()> MailOutboxHasMails;
    // A new mail in the composer with the recipient lists (entries separated
    // by ","), subject and plain text; modal or not. The stand-in says that
    // the composer is not there yet.
    std::function<void(const QString& to, const QString& cc, const QString& bcc, const QString& subject,
                       const QString& text, bool modal)>
        ShowNewMail;

    // --- telephony and reminders
    std::function<void()> CreateTAPI;
    std::function<void()> InitTAPI;
    std::function<void(const QString& number)> ShowDialDialog;
    std::function<void()> InitReminder;
    std::function<void()> CheckReminder;

    // --- tool windows (made at the end of the start-up)
    std::function<QWidget*()> CreateCampaignTool;
    std::function<QWidget*()> CreateFolderTool;

    // --- help menu windows by the button's name ("HelpFunctionKey",
    // "HelpUpdate", "HelpInfos", "HelpTest", "HelpLanguageInfo", ...)
    std::function<void(const QString& name)> ShowHelpWindow;
};

StartupHooks& Hooks();
// Puts every member back to its stand-in.
void ResetHooks();
