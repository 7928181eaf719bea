#pragma once
// The user's settings: one global per stored value, named "Setting" + section
// + value name, read once at start-up (LoadSettings) and written once at quit
// (SaveSettings), in the settings store (platform/registry/Registry.h).
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QSettings;
class QTreeWidget;

// --- "Forms\Start_Form"
extern QString SettingStartWith;     // "StartWith": key of the first working window
extern bool SettingStartWithMail;    // "StartWithMail": mail run at start
extern QString SettingKeyF1;         // "KeyF1" .. "KeyShiftF4": the function keys
extern QString SettingKeyF2;
extern QString SettingKeyF3;
extern QString SettingKeyF4;
extern QString SettingKeyShiftF1;
extern QString SettingKeyShiftF2;
extern QString SettingKeyShiftF3;
extern QString SettingKeyShiftF4;

// --- "Server"
extern QString SettingServerFolder;  // "Folder": replaces "<<Server>>" in file links

// --- "Layout"
extern int SettingLayoutStyle;        // "Style": 0 plain, 1 Office 2003 look, 2..29 skins
extern bool SettingLayoutUseOwnColor; // "UseOwnColor"

// How a person's name is composed: one entry per name part, in section
// "Layout\Address\" + Name.
struct TNameLayout {
    QString Name; // "ANREDE", "FIRNAM", "VORNAM", "NACNAM", "NAMTIT"
    int Position = 0;
    QString Prefix;
    QString Suffix;
    bool Visible = false;
    bool operator==(const TNameLayout&) const = default;
};
extern std::array<TNameLayout, 5> NameLayouts;
// The five name layouts of a new user: last name, a comma, first name.
std::array<TNameLayout, 5> StandardNameLayouts();

// --- "Address"
extern int SettingAddressType;
extern int SettingAddressFon1;
extern int SettingAddressFon2;
extern int SettingAddressFon3;
extern int SettingAddressFon4;
extern int SettingAddressMail1;
extern QString SettingAddressClipFormat;
extern bool SettingAddressClipDeleteEmpty;

// --- "Mail"
extern bool SettingMailUseInternal;     // own composer instead of a mailto link
extern bool SettingMailAlarmActive;     // mail timer on
extern int SettingMailInterval;         // mail timer interval in seconds
extern QString SettingMailSoundFile;
extern bool SettingMailDeleteAfterLoad; // also gates the mail timer
extern bool SettingMailIgnoreConfirm;
extern bool SettingMailAskDocument;
extern int SettingMailWordWrap;         // 0 = off
extern QString SettingMailAttachmentSize;
extern QString SettingMailDefaultFormat;
extern QString SettingMailHTMLFont;
extern QString SettingMailHTMLSize;
// "Mail" "LastAddress": the recently typed mail addresses, stored joined by
// tabs. Looked up without regard to letter case (Qt::CaseInsensitive).
extern QStringList MailAddressHistory;
// "MailAttachment" "File_1" .. "File_100".
extern std::array<QString, 100> MailStandardAttachments;

// --- "TAPI"
extern bool SettingTAPIActive;       // forced off while TAPIAvailable is false
extern bool SettingTAPIAutoAnswer;
extern bool SettingTAPILineNumber;
extern QString SettingTAPISoundFile;
extern int SettingTAPIDeviceID;      // -1 = none chosen
extern int SettingTAPIInternalCount;

// --- "Reminder"
extern bool SettingReminderActive;
extern int SettingReminderMinutes;
extern int SettingReminderInterval;  // reminder timer interval in seconds
extern QString SettingReminderSoundFile;

// --- "Date"
extern bool SettingDatePRIVAT;
extern bool SettingDateALLDAY;
extern bool SettingDateREMACT;
extern bool SettingDateUPDOPE;       // default on in multi-user mode only
// "Date" "LastLocation": recently used appointment locations, stored joined
// by tabs; looked up without regard to letter case.
extern QStringList LocationHistory;

// --- "ToDo"
extern bool SettingToDoPRIVAT;
extern bool SettingToDoISHIDD;
extern bool SettingToDoALLDAY;
extern bool SettingToDoREMACT;

// --- "OfficeTemplate" "File_1" .. "File_100": document template paths.
extern std::array<QString, 100> OfficeTemplates;

// --- "Forms\AutoUpdate": the window reloads by itself after a filter change.
extern bool SettingAutoUpdateAD_AddressList;
extern bool SettingAutoUpdateAD_ContactList;
extern bool SettingAutoUpdateTD_ToDoList;
extern bool SettingAutoUpdateMA_CampaignList;
extern bool SettingAutoUpdateMA_CampaignTree;
extern bool SettingAutoUpdateIN_InternetList;
extern bool SettingAutoUpdatePJ_ProjectList;
extern bool SettingAutoUpdatePJ_ProjectUser;
extern bool SettingAutoUpdatePJ_UserUtilization;
extern bool SettingAutoUpdatePJ_ProjectOpen;
extern bool SettingAutoUpdateAR_ProductList;
extern bool SettingAutoUpdateFI_SeasonList;
extern bool SettingAutoUpdateFI_TurnoverList;
extern bool SettingAutoUpdateFI_PayList;
extern bool SettingAutoUpdateFI_CostTree;
extern bool SettingAutoUpdateFK_InvoiceList;
extern bool SettingAutoUpdateDK_DocumentList;
extern bool SettingAutoUpdateKA_CalculationList;
extern bool SettingAutoUpdateTX_TextList;
extern bool SettingAutoUpdateFL_FolderList;
extern bool SettingAutoUpdateAN_Analyses;
extern bool SettingAutoUpdateSelection;

// --- reading and writing ----------------------------------------------------

// Every setting, the main window's size and bars, the main connection record,
// the tenant to preselect and, outside single-user mode, the program's
// command line.
void LoadSettings();
// LoadSettings with the given program parameters in place of the command line.
void LoadSettingsWith(const QStringList& iParameters);
// Every setting, the main window's size and state, the last login's version,
// connection mode and user, and the navigation bar's layout while
// SaveNavBarLayout is on.
void SaveSettings();
// The values of the settings globals that SaveSettings writes besides the
// main window, the tenant, the last login and the navigation bar: the start
// window, the keys, the style and colours, the name layouts, every option,
// the two histories and the two file lists. The settings dialog writes them
// when it is confirmed.
void WriteUserSettings(QSettings& reg);
// "Layout" "Style" and "UseOwnColor", the own colours when they are on, then
// the style's colour rule (Services::Style().SetMyColor, through SettingsLinks).
void LoadLayoutColors();
// The command line of multi-user mode: "user=", "pass=", "protocol=",
// "server=" and "database=" (the prefix in any letter case) set MainConnector's
// User, Pass, Protocol, Server and DatabaseName; the value is the parameter
// without its leading prefix. Later parameters win.
void ApplyCommandLine(const QStringList& iParameters);
// Compares the last login's version with the running one: restores the
// navigation bar's layout when it matches (whichever connection mode the
// last login had); otherwise, unless this is the user's first run, offers to
// reset the stored filters and list layouts.
void CheckVersionChange();

// What reading and writing the settings leave to the units above them; the
// main window's unit fills them in, and each is skipped while it is empty.
struct TSettingsLinks {
    // The main window's position, size and state, the navigation panel's
    // width, visibility and bars, and the menu of other programs
    // ("OtherApplication"): read first by LoadSettingsWith (while the main
    // window exists) and written first by SaveSettings.
    std::function<void(QSettings&)> LoadMainWindow;
    std::function<void(QSettings&)> SaveMainWindow;
    // The main connection record's stored values, read by LoadSettingsWith
    // before the command line applies.
    std::function<void()> LoadConnection;
    // The style's colour rule, applied by LoadLayoutColors.
    std::function<void()> SetMyColor;
    // The navigation bar's layout: written by SaveSettings while
    // SaveNavBarLayout is on, restored by CheckVersionChange.
    std::function<void(QSettings&, QTreeWidget*)> WriteNavBar;
    std::function<bool(QSettings&, QTreeWidget*)> ReadNavBar;
};
TSettingsLinks& SettingsLinks();
