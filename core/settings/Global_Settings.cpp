/*
 * Holds the program's user settings as plain globals and moves them between memory and the
 * registry. Most values are rows of a table that pairs a registry section and name with a pointer
 * to its global, so one loop reads them all and another writes them all; lists, name layouts and
 * colours have their own steps. Loading fills the globals, saving writes them back, and hooks in
 * SettingsLinks let other parts join in at fixed points. CheckVersionChange compares the stored
 * program version with the running one, so it has to run before SaveSettings stores the current
 * version. The start values can be put back in memory without touching the registry.
 */
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/CoreGlobals.h"
#include "platform/shell/Shell.h"

#include "core/util/Global_Functions.h"
#include "core/util/LayoutColors.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTreeWidget>

#include <variant>

// --- the globals with their defaults ------------------------------------------

QString SettingStartWith = QStringLiteral("AC_ActualList");
// The initial values here hold until LoadSettings runs. The default used for a value the registry
// lacks stands a second time in the tables below, so a changed default has to be changed in both
// places.
bool SettingStartWithMail = false;
QString SettingKeyF1 = QStringLiteral("Open");
QString SettingKeyF2 = QStringLiteral("AddressList");
QString SettingKeyF3 = QStringLiteral("DateList");
QString SettingKeyF4 = QStringLiteral("MailList");
QString SettingKeyShiftF1 = QStringLiteral("ActualList");
QString SettingKeyShiftF2 = QStringLiteral("ToDoList");
QString SettingKeyShiftF3 = QStringLiteral("MemoList");
QString SettingKeyShiftF4 = QStringLiteral("<None>");

QString SettingServerFolder;

// Style and UseOwnColor are in neither value table: LoadLayoutColors reads them and
// WriteUserSettings writes them, so LoadSettings alone leaves both as they are.
int SettingLayoutStyle = 1;
bool SettingLayoutUseOwnColor = false;

int SettingAddressType = 1;
int SettingAddressFon1 = 1;
int SettingAddressFon2 = 4;
int SettingAddressFon3 = 3;
int SettingAddressFon4 = 6;
int SettingAddressMail1 = 1;
QString SettingAddressClipFormat;
bool SettingAddressClipDeleteEmpty = true;

bool SettingMailUseInternal = true;
bool SettingMailAlarmActive = true;
int SettingMailInterval = 600;
QString SettingMailSoundFile;
bool SettingMailDeleteAfterLoad = true;
bool SettingMailIgnoreConfirm = false;
bool SettingMailAskDocument = false;
int SettingMailWordWrap = 80;
QString SettingMailAttachmentSize = QStringLiteral("20");
QString SettingMailDefaultFormat = QStringLiteral("Text");
QString SettingMailHTMLFont = QStringLiteral("Courier New, Courier, mono");
QString SettingMailHTMLSize = QStringLiteral("2");
QStringList MailAddressHistory;
// Slot 0 is stored as "File_1" and slot 99 as "File_100"; the array's size decides how many
// registry values are read and written.
std::array<QString, 100> MailStandardAttachments;

bool SettingTAPIActive = false;
bool SettingTAPIAutoAnswer = false;
bool SettingTAPILineNumber = false;
QString SettingTAPISoundFile;
// -1 is also the DeviceID a TTAPILine starts with, so it stands for no device chosen yet.
int SettingTAPIDeviceID = -1;
int SettingTAPIInternalCount = 0;

bool SettingReminderActive = true;
int SettingReminderMinutes = 15;
int SettingReminderInterval = 120;
QString SettingReminderSoundFile;

bool SettingDatePRIVAT = false;
bool SettingDateALLDAY = false;
bool SettingDateREMACT = false;
// False only until the options are loaded: the default for a missing stored value depends on
// ConnectionMode, see the "UPDOPE" row in OptionValues.
bool SettingDateUPDOPE = false;
QStringList LocationHistory;

bool SettingToDoPRIVAT = false;
bool SettingToDoISHIDD = false;
bool SettingToDoALLDAY = true;
bool SettingToDoREMACT = false;

std::array<QString, 100> OfficeTemplates;

bool SettingAutoUpdateAD_AddressList = true;
bool SettingAutoUpdateAD_ContactList = true;
bool SettingAutoUpdateTD_ToDoList = true;
bool SettingAutoUpdateMA_CampaignList = true;
bool SettingAutoUpdateMA_CampaignTree = true;
bool SettingAutoUpdateIN_InternetList = true;
bool SettingAutoUpdatePJ_ProjectList = true;
bool SettingAutoUpdatePJ_ProjectUser = true;
bool SettingAutoUpdatePJ_UserUtilization = true;
bool SettingAutoUpdatePJ_ProjectOpen = true;
bool SettingAutoUpdateAR_ProductList = true;
bool SettingAutoUpdateFI_SeasonList = true;
bool SettingAutoUpdateFI_TurnoverList = true;
bool SettingAutoUpdateFI_PayList = true;
bool SettingAutoUpdateFI_CostTree = true;
bool SettingAutoUpdateFK_InvoiceList = true;
bool SettingAutoUpdateDK_DocumentList = true;
bool SettingAutoUpdateKA_CalculationList = true;
bool SettingAutoUpdateTX_TextList = true;
bool SettingAutoUpdateFL_FolderList = true;
bool SettingAutoUpdateAN_Analyses = true;
bool SettingAutoUpdateSelection = true;

namespace {

// These strings are built during static initialisation, as are the QString globals above, so
// loading and saving must not be called from the static initialiser of another source file, where
// the order is not fixed.
const QString SectionStart = QStringLiteral("Forms\\Start_Form");
const QString SectionLayout = QStringLiteral("Layout");
const QString SectionMail = QStringLiteral("Mail");
const QString SectionDate = QStringLiteral("Date");
const QString SectionLastLogin = QStringLiteral("LastLogin");

// One stored value that feeds one global.
struct TSettingValue {
    // Section and Name together are the key under which a user's value is found again; renaming
    // either one makes the program fall back to Default for existing users.
    QString Section;
    QString Name;
    // The pointer's type picks the registry format: bool, integer or string. The row does not own
    // the global; it must point to an object that outlives the table, which the globals of this
    // file do.
    std::variant<bool*, int*, QString*> Global;
    // Used for reading only, when nothing is stored. Its type should match the global's, because
    // ReadValue converts it with toBool, toInt or toString.
    QVariant Default;
};

// Joins several lambdas into one object whose call operator is overloaded, so std::visit picks the
// lambda by the pointer type held. There is no deduction guide, so this relies on C++20 deducing
// the template arguments of an aggregate.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};

// Overwrites the global in every case, with the stored value or the row's default, so a repeated
// load leaves no value from before. A new type in the variant needs a lambda here and in
// WriteValue, or the code no longer compiles.
void ReadValue(QSettings& reg, const TSettingValue& v)
{
    std::visit(Overloaded{
                   [&](bool* g) { *g = ReadRegBool(reg, v.Section, v.Name, v.Default.toBool()); },
                   [&](int* g) { *g = ReadRegInteger(reg, v.Section, v.Name, v.Default.toInt()); },
                   [&](QString* g) { *g = ReadRegString(reg, v.Section, v.Name, v.Default.toString()); },
               },
               v.Global);
}

// Writes the global's current value even if it equals the default. After the first save the stored
// value therefore wins, and a default changed later reaches only users who have nothing stored.
void WriteValue(QSettings& reg, const TSettingValue& v)
{
    std::visit(Overloaded{
                   [&](bool* g) { WriteRegBool(reg, v.Section, v.Name, *g); },
                   [&](int* g) { WriteRegInteger(reg, v.Section, v.Name, *g); },
                   [&](QString* g) { WriteRegString(reg, v.Section, v.Name, *g); },
               },
               v.Global);
}

// "Forms\Start_Form": the start window and the function keys.
std::vector<TSettingValue> SettingsStartValues()
{
    // The rows hold pointers, not values, so the same table serves reading and writing and may be
    // built anew for each call.
    const QString s = SectionStart;
    return {
        {s, QStringLiteral("StartWith"), &SettingStartWith, QStringLiteral("AC_ActualList")},
        {s, QStringLiteral("StartWithMail"), &SettingStartWithMail, false},
        {s, QStringLiteral("KeyF1"), &SettingKeyF1, QStringLiteral("Open")},
        {s, QStringLiteral("KeyF2"), &SettingKeyF2, QStringLiteral("AddressList")},
        {s, QStringLiteral("KeyF3"), &SettingKeyF3, QStringLiteral("DateList")},
        {s, QStringLiteral("KeyF4"), &SettingKeyF4, QStringLiteral("MailList")},
        {s, QStringLiteral("KeyShiftF1"), &SettingKeyShiftF1, QStringLiteral("ActualList")},
        {s, QStringLiteral("KeyShiftF2"), &SettingKeyShiftF2, QStringLiteral("ToDoList")},
        {s, QStringLiteral("KeyShiftF3"), &SettingKeyShiftF3, QStringLiteral("MemoList")},
        {s, QStringLiteral("KeyShiftF4"), &SettingKeyShiftF4, QStringLiteral("<None>")},
    };
}

// Every other plain value: "Server", "Address", "Mail", "TAPI", "Reminder",
// "Date", "ToDo" and "Forms\AutoUpdate".
std::vector<TSettingValue> OptionValues()
{
    const QString address = QStringLiteral("Address");
    const QString mail = SectionMail;
    const QString tapi = QStringLiteral("TAPI");
    const QString reminder = QStringLiteral("Reminder");
    const QString date = SectionDate;
    const QString todo = QStringLiteral("ToDo");
    // Built at each call rather than once, because the default of "UPDOPE" looks at ConnectionMode
    // at that moment. LoadSettingsWith must therefore run the LoadConnection hook before it asks
    // for this table. With ConnectionMode "MultiUser" and nothing stored, SettingDateUPDOPE
    // becomes true; in any other mode it becomes false.
    std::vector<TSettingValue> values = {
        {QStringLiteral("Server"), QStringLiteral("Folder"), &SettingServerFolder, QString()},

        {address, QStringLiteral("Type"), &SettingAddressType, 1},
        {address, QStringLiteral("Fon1"), &SettingAddressFon1, 1},
        {address, QStringLiteral("Fon2"), &SettingAddressFon2, 4},
        {address, QStringLiteral("Fon3"), &SettingAddressFon3, 3},
        {address, QStringLiteral("Fon4"), &SettingAddressFon4, 6},
        {address, QStringLiteral("Mail1"), &SettingAddressMail1, 1},
        {address, QStringLiteral("ClipFormat"), &SettingAddressClipFormat, QString()},
        {address, QStringLiteral("ClipDeleteEmpty"), &SettingAddressClipDeleteEmpty, true},

        {mail, QStringLiteral("UseInternal"), &SettingMailUseInternal, true},
        {mail, QStringLiteral("AlarmActive"), &SettingMailAlarmActive, true},
        {mail, QStringLiteral("Interval"), &SettingMailInterval, 600},
        {mail, QStringLiteral("SoundFile"), &SettingMailSoundFile, QString()},
        {mail, QStringLiteral("DeleteAfterLoad"), &SettingMailDeleteAfterLoad, true},
        {mail, QStringLiteral("IgnoreConfirm"), &SettingMailIgnoreConfirm, false},
        {mail, QStringLiteral("AskDocument"), &SettingMailAskDocument, false},
        {mail, QStringLiteral("WordWrap"), &SettingMailWordWrap, 80},
        {mail, QStringLiteral("AttachmentSize"), &SettingMailAttachmentSize, QStringLiteral("20")},
        {mail, QStringLiteral("DefaultFormat"), &SettingMailDefaultFormat, QStringLiteral("Text")},
        {mail, QStringLiteral("HTMLFont"), &SettingMailHTMLFont, QStringLiteral("Courier New, Courier, mono")},
        {mail, QStringLiteral("HTMLSize"), &SettingMailHTMLSize, QStringLiteral("2")},

        {tapi, QStringLiteral("Active"), &SettingTAPIActive, false},
        {tapi, QStringLiteral("AutoAnswer"), &SettingTAPIAutoAnswer, false},
        {tapi, QStringLiteral("LineNumber"), &SettingTAPILineNumber, false},
        {tapi, QStringLiteral("SoundFile"), &SettingTAPISoundFile, QString()},
        {tapi, QStringLiteral("DeviceID"), &SettingTAPIDeviceID, -1},
        {tapi, QStringLiteral("InternalCount"), &SettingTAPIInternalCount, 0},

        {reminder, QStringLiteral("Active"), &SettingReminderActive, true},
        {reminder, QStringLiteral("Minutes"), &SettingReminderMinutes, 15},
        {reminder, QStringLiteral("Interval"), &SettingReminderInterval, 120},
        {reminder, QStringLiteral("SoundFile"), &SettingReminderSoundFile, QString()},

        {date, QStringLiteral("PRIVAT"), &SettingDatePRIVAT, false},
        {date, QStringLiteral("ALLDAY"), &SettingDateALLDAY, false},
        {date, QStringLiteral("REMACT"), &SettingDateREMACT, false},
        {date, QStringLiteral("UPDOPE"), &SettingDateUPDOPE, ConnectionMode == QLatin1String("MultiUser")},

        {todo, QStringLiteral("PRIVAT"), &SettingToDoPRIVAT, false},
        {todo, QStringLiteral("ISHIDD"), &SettingToDoISHIDD, false},
        {todo, QStringLiteral("ALLDAY"), &SettingToDoALLDAY, true},
        {todo, QStringLiteral("REMACT"), &SettingToDoREMACT, false},
    };
    // The rows here differ only in name and global, so they are kept as pairs and get section and
    // default in the loop: "FI_PayList" becomes the value "FI_PayList" in "Forms\AutoUpdate" with
    // default true.
    const std::pair<const char*, bool*> autoUpdate[] = {
        {"AD_AddressList", &SettingAutoUpdateAD_AddressList},
        {"AD_ContactList", &SettingAutoUpdateAD_ContactList},
        {"TD_ToDoList", &SettingAutoUpdateTD_ToDoList},
        {"MA_CampaignList", &SettingAutoUpdateMA_CampaignList},
        {"MA_CampaignTree", &SettingAutoUpdateMA_CampaignTree},
        {"IN_InternetList", &SettingAutoUpdateIN_InternetList},
        {"PJ_ProjectList", &SettingAutoUpdatePJ_ProjectList},
        {"PJ_ProjectUser", &SettingAutoUpdatePJ_ProjectUser},
        {"PJ_UserUtilization", &SettingAutoUpdatePJ_UserUtilization},
        {"PJ_ProjectOpen", &SettingAutoUpdatePJ_ProjectOpen},
        {"AR_ProductList", &SettingAutoUpdateAR_ProductList},
        {"FI_SeasonList", &SettingAutoUpdateFI_SeasonList},
        {"FI_TurnoverList", &SettingAutoUpdateFI_TurnoverList},
        {"FI_PayList", &SettingAutoUpdateFI_PayList},
        {"FI_CostTree", &SettingAutoUpdateFI_CostTree},
        {"FK_InvoiceList", &SettingAutoUpdateFK_InvoiceList},
        {"DK_DocumentList", &SettingAutoUpdateDK_DocumentList},
        {"KA_CalculationList", &SettingAutoUpdateKA_CalculationList},
        {"TX_TextList", &SettingAutoUpdateTX_TextList},
        {"FL_FolderList", &SettingAutoUpdateFL_FolderList},
        {"AN_Analyses", &SettingAutoUpdateAN_Analyses},
        {"Selection", &SettingAutoUpdateSelection},
    };
    // fromLatin1 is enough because the names are plain ASCII; keep new ones so.
    for (const auto& [name, global] : autoUpdate)
        values.push_back({QStringLiteral("Forms\\AutoUpdate"), QString::fromLatin1(name), global, true});
    return values;
}

} // namespace

// A function rather than a constant, so that each load can start from a fresh copy. Position is
// independent of the array order: sorted by it, the parts run ANREDE (0), NACNAM (1), VORNAM (2),
// NAMTIT (3), FIRNAM (4). Only VORNAM and NACNAM are visible by default.
std::array<TNameLayout, 5> StandardNameLayouts()
{
    return {{
        {QStringLiteral("ANREDE"), 0, QString(), QString(), false},
        {QStringLiteral("FIRNAM"), 4, QStringLiteral("- "), QString(), false},
        {QStringLiteral("VORNAM"), 2, QString(), QString(), true},
        {QStringLiteral("NACNAM"), 1, QString(), QStringLiteral(","), true},
        {QStringLiteral("NAMTIT"), 3, QString(), QString(), false},
    }};
}

std::array<TNameLayout, 5> NameLayouts = StandardNameLayouts();

namespace {

// The layout's Name is part of the registry path, for example "Layout\Address\FIRNAM", so each
// part keeps its own stored values whatever its place in the array.
QString NameLayoutSection(const TNameLayout& layout) { return QStringLiteral("Layout\\Address\\") + layout.Name; }

// "File_1" .. "File_100" of a section.
void ReadFileList(QSettings& reg, const QString& section, std::array<QString, 100>& files)
{
    // Names count from 1 and the array from 0, hence n - 1: "File_1" goes to files[0]. All slots
    // are assigned, so entries from an earlier load do not survive.
    for (int n = 1; n <= int(files.size()); ++n)
        files[n - 1] = ReadRegString(reg, section, QStringLiteral("File_%1").arg(n));
}

void WriteFileList(QSettings& reg, const QString& section, const std::array<QString, 100>& files)
{
    // Empty slots are written too; otherwise an entry the user has cleared would come back from
    // the registry at the next load.
    for (int n = 1; n <= int(files.size()); ++n)
        WriteRegString(reg, section, QStringLiteral("File_%1").arg(n), files[n - 1]);
}

// Takes its text by value because remove changes the string in place; the caller's string stays as
// it was. It drops every double quote, not only a surrounding pair.
QString WithoutQuotes(QString text) { return text.remove(QLatin1Char('"')); }

} // namespace

// --- reading and writing ------------------------------------------------------------

void LoadSettings() { LoadSettingsWith(QCoreApplication::arguments().mid(1)); }

// The order matters: the connection comes before the command line, which may override it, and
// before the options, one of whose defaults depends on the connection mode. Taking the parameters
// as an argument lets a caller load without the real command line.
void LoadSettingsWith(const QStringList& iParameters)
{
    auto reg = OpenRegistry();
    if (SettingsLinks().LoadMainWindow)
        SettingsLinks().LoadMainWindow(*reg);
    for (const TSettingValue& v : SettingsStartValues())
        ReadValue(*reg, v);

    // The hooks are optional; an unset one is skipped and the step simply does not happen.
    if (SettingsLinks().LoadConnection)
        SettingsLinks().LoadConnection();
    // -1 when no tenant has been stored yet.
    CurrentMANDAT = ReadRegInteger(*reg, QStringLiteral("Database"), QStringLiteral("MANDAT"), -1);
    // In single-user mode the connection parameters on the command line are ignored. Otherwise
    // they are applied after the hook above, so that they have the last word over whatever it set.
    if (ConnectionMode != QLatin1String("SingleUser"))
        ApplyCommandLine(iParameters);

    // Back to the standard first, because each layout's present values serve as the defaults
    // below. Without this, a second load would use the values of the first one for anything not
    // stored.
    NameLayouts = StandardNameLayouts();
    for (TNameLayout& layout : NameLayouts) {
        const QString s = NameLayoutSection(layout);
        layout.Position = ReadRegInteger(*reg, s, QStringLiteral("Position"), layout.Position);
        layout.Prefix = ReadRegString(*reg, s, QStringLiteral("Prefix"), layout.Prefix);
        layout.Suffix = ReadRegString(*reg, s, QStringLiteral("Suffix"), layout.Suffix);
        layout.Visible = ReadRegBool(*reg, s, QStringLiteral("Visible"), layout.Visible);
    }

    for (const TSettingValue& v : OptionValues())
        ReadValue(*reg, v);
    // The list is one tab-separated string in the registry. Quotes are stripped on reading as well
    // as on writing, so a stored value that still contains them is cleaned up on the way in.
    SplitTabString(WithoutQuotes(ReadRegString(*reg, SectionMail, QStringLiteral("LastAddress"))), MailAddressHistory);
    ReadFileList(*reg, QStringLiteral("MailAttachment"), MailStandardAttachments);
    // Must follow the option loop, which has just set SettingTAPIActive from the registry. As the
    // global itself is changed, the next save stores false as well.
    if (!TAPIAvailable)
        SettingTAPIActive = false;
    SplitTabString(ReadRegString(*reg, SectionDate, QStringLiteral("LastLocation")), LocationHistory);
    ReadFileList(*reg, QStringLiteral("OfficeTemplate"), OfficeTemplates);
}

// Each parameter has the form name=value, with the name in any case: "SERVER=host1" sets Server to
// "host1". Parameters that match no prefix are ignored, a later one overrides an earlier one of
// the same name, and "pass=" with nothing after it sets an empty value.
void ApplyCommandLine(const QStringList& iParameters)
{
    // Pairs each prefix with a pointer to the TIBConnector member it fills, so a further parameter
    // needs only a further row. No prefix is the start of another, so a parameter matches at most
    // one.
    static const std::pair<QLatin1String, QString TIBConnector::*> prefixes[] = {
        {QLatin1String("user="), &TIBConnector::User},
        {QLatin1String("pass="), &TIBConnector::Pass},
        {QLatin1String("protocol="), &TIBConnector::Protocol},
        {QLatin1String("server="), &TIBConnector::Server},
        {QLatin1String("database="), &TIBConnector::DatabaseName},
    };
    for (const QString& parameter : iParameters)
        for (const auto& [prefix, field] : prefixes)
            if (parameter.startsWith(prefix, Qt::CaseInsensitive))
                MainConnector.*field = parameter.mid(prefix.size());
}

// Besides the user settings this stores the tenant and the data of the last login. The version
// written here is what CheckVersionChange compares at the next start.
void SaveSettings()
{
    auto reg = OpenRegistry();
    if (SettingsLinks().SaveMainWindow)
        SettingsLinks().SaveMainWindow(*reg);
    WriteUserSettings(*reg);
    WriteRegInteger(*reg, QStringLiteral("Database"), QStringLiteral("MANDAT"), CurrentMANDAT);
    WriteRegString(*reg, SectionLastLogin, QStringLiteral("Version"), ProgramVersion);
    WriteRegString(*reg, SectionLastLogin, QStringLiteral("Type"), ConnectionMode);
    // This is the user name in the connector now, which may have come from the command line.
    WriteRegString(*reg, SectionLastLogin, QStringLiteral("User"), MainConnector.User);
    // All three are needed: the wish to save the layout, an existing bar, and a hook that can
    // write it. Otherwise the stored bar layout stays untouched.
    if (SaveNavBarLayout && NavBarControl && SettingsLinks().WriteNavBar)
        SettingsLinks().WriteNavBar(*reg, NavBarControl);
    // Closed explicitly once everything, including what the hooks wrote, is in.
    CloseRegistry(*reg);
}

// Counterpart to LoadSettingsWith and LoadLayoutColors for the user's own values. A setting with
// its own reading step there needs its writing step here, or a change to it is lost at the end of
// the program.
void WriteUserSettings(QSettings& reg)
{
    for (const TSettingValue& v : SettingsStartValues())
        WriteValue(reg, v);
    WriteRegInteger(reg, SectionLayout, QStringLiteral("Style"), SettingLayoutStyle);
    WriteRegBool(reg, SectionLayout, QStringLiteral("UseOwnColor"), SettingLayoutUseOwnColor);
    // The colours are written even when they are derived from the style, but LoadLayoutColors
    // reads them back only when own colours are on.
    WriteRegColor(reg, SectionLayout, QStringLiteral("ColorDark"), ColorDark);
    WriteRegColor(reg, SectionLayout, QStringLiteral("ColorMed"), ColorMed);
    WriteRegColor(reg, SectionLayout, QStringLiteral("ColorLight"), ColorLight);
    for (const TNameLayout& layout : NameLayouts) {
        const QString s = NameLayoutSection(layout);
        WriteRegInteger(reg, s, QStringLiteral("Position"), layout.Position);
        WriteRegString(reg, s, QStringLiteral("Prefix"), layout.Prefix);
        WriteRegString(reg, s, QStringLiteral("Suffix"), layout.Suffix);
        WriteRegBool(reg, s, QStringLiteral("Visible"), layout.Visible);
    }
    for (const TSettingValue& v : OptionValues())
        WriteValue(reg, v);
    // Stripping the quotes affects the stored text only; MailAddressHistory itself keeps its
    // entries unchanged until the next load.
    WriteRegString(reg, SectionMail, QStringLiteral("LastAddress"), WithoutQuotes(JoinTabString(MailAddressHistory)));
    WriteFileList(reg, QStringLiteral("MailAttachment"), MailStandardAttachments);
    WriteRegString(reg, SectionDate, QStringLiteral("LastLocation"), JoinTabString(LocationHistory));
    WriteFileList(reg, QStringLiteral("OfficeTemplate"), OfficeTemplates);
}

// Kept apart from LoadSettings, so a caller has to run both to have all settings in memory.
void LoadLayoutColors()
{
    {
        auto reg = OpenRegistry();
        SettingLayoutStyle = ReadRegInteger(*reg, SectionLayout, QStringLiteral("Style"), 1);
        SettingLayoutUseOwnColor = ReadRegBool(*reg, SectionLayout, QStringLiteral("UseOwnColor"), false);
        // Without own colours the stored ones are not read, and setting the colours is left to the
        // SetMyColor hook below. A colour that is not stored keeps its present value.
        if (SettingLayoutUseOwnColor) {
            ColorDark = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorDark"), ColorDark);
            ColorMed = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorMed"), ColorMed);
            ColorLight = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorLight"), ColorLight);
            // There is no stored value for ColorMedDark; with own colours it follows ColorMed.
            ColorMedDark = ColorMed;
        }
    }
    // Runs after the block, when the style and the own-colour flag are loaded and the registry
    // object is gone.
    if (SettingsLinks().SetMyColor)
        SettingsLinks().SetMyColor();
}

// Ends in one of four ways: nothing when the program is already quitting, the bar restored when
// the version is unchanged, nothing on a first run, and otherwise the question whether to reset
// the local display settings.
void CheckVersionChange()
{
    if (QuitRequested)
        return;
    QString version;
    QString type;
    {
        auto reg = OpenRegistry();
        version = ReadRegString(*reg, SectionLastLogin, QStringLiteral("Version"));
        type = ReadRegString(*reg, SectionLastLogin, QStringLiteral("Type"));
    }
    // Opens the registry itself, so it can be called from both places below after their own
    // registry object has gone out of scope. A failure here must not stop the start-up, hence the
    // catch of everything.
    const auto restoreNavBar = [] {
        try {
            if (NavBarControl && SettingsLinks().ReadNavBar) {
                auto reg = OpenRegistry();
                SettingsLinks().ReadNavBar(*reg, NavBarControl);
            }
        } catch (...) {
            // The bar keeps the layout it has.
        }
    };
    // The question is about a new program: a change between single-user
    // and server mode alone (the type) runs the same program on the same
    // settings and asks nothing.
    if (version == ProgramVersion) {
        restoreNavBar();
        return;
    }
    // Both must be empty: a stored type without a version still leads to the question. Nothing is
    // recorded here; SaveSettings stores version and type later.
    if (version.isEmpty() && type.isEmpty())
        return; // the user's first run
    const QString crlf = QStringLiteral("\r\n");
    const QString question = TranslateText(QStringLiteral("Eine neue Version wird verwendet.")) + crlf
        + TranslateText(QStringLiteral("Sollen die lokalen Einstellungen zurückgesetzt werden?")) + crlf + crlf
        + TranslateText(QStringLiteral("Hinweis")) + QLatin1Char(':') + crlf
        + TranslateText(QStringLiteral("Dies hat keinen Einfluss auf Daten, sondern nur auf die lokale Darstellung."));
    const bool reset = AskYesNo(question, TranslateText(QStringLiteral("Frage")));
    {
        // The question is answered for this version: a run that does not end
        // normally must not bring it back at every start.
        auto reg = OpenRegistry();
        WriteRegString(*reg, SectionLastLogin, QStringLiteral("Version"), ProgramVersion);
        WriteRegString(*reg, SectionLastLogin, QStringLiteral("Type"), ConnectionMode);
        // Only these three sections go; the values of the option tables and the name layouts stay
        // as they are.
        if (reset) // the navigation bar keeps its design layout
            for (const char* section : {"Filter", "Grids", "TreeList"})
                EraseRegSection(*reg, QString::fromLatin1(section));
        CloseRegistry(*reg);
    }
    // After a reset the stored bar layout is not applied in this run, though it is not erased here
    // either.
    if (!reset)
        restoreNavBar();
}

// The links are created at the first call, so another source file can set its hooks even from a
// static initialiser without depending on the order of initialisation. The caller gets the one
// shared object and may change it.
TSettingsLinks& SettingsLinks()
{
    static TSettingsLinks links;
    return links;
}

// --- start values ------------------------------------------------------------

namespace {
// Has to stand below all the globals it lists: within one source file, initialisation runs from
// top to bottom, so here they already hold their defaults and nothing is loaded yet. A new setting
// must be added to this list too, or ResetSettingsGlobals leaves it out.
const kc::platform::TStartValues SettingsAtStart(
    SettingStartWith, SettingStartWithMail, SettingKeyF1, SettingKeyF2, SettingKeyF3, SettingKeyF4,
    SettingKeyShiftF1, SettingKeyShiftF2, SettingKeyShiftF3, SettingKeyShiftF4, SettingServerFolder,
    SettingLayoutStyle, SettingLayoutUseOwnColor, NameLayouts, SettingAddressType, SettingAddressFon1,
    SettingAddressFon2, SettingAddressFon3, SettingAddressFon4, SettingAddressMail1, SettingAddressClipFormat,
    SettingAddressClipDeleteEmpty, SettingMailUseInternal, SettingMailAlarmActive, SettingMailInterval,
    SettingMailSoundFile, SettingMailDeleteAfterLoad, SettingMailIgnoreConfirm, SettingMailAskDocument,
    SettingMailWordWrap, SettingMailAttachmentSize, SettingMailDefaultFormat, SettingMailHTMLFont,
    SettingMailHTMLSize, MailAddressHistory, MailStandardAttachments, SettingTAPIActive, SettingTAPIAutoAnswer,
    SettingTAPILineNumber, SettingTAPISoundFile, SettingTAPIDeviceID, SettingTAPIInternalCount,
    SettingReminderActive, SettingReminderMinutes, SettingReminderInterval, SettingReminderSoundFile,
    SettingDatePRIVAT, SettingDateALLDAY, SettingDateREMACT, SettingDateUPDOPE, LocationHistory, SettingToDoPRIVAT,
    SettingToDoISHIDD, SettingToDoALLDAY, SettingToDoREMACT, OfficeTemplates, SettingAutoUpdateAD_AddressList,
    SettingAutoUpdateAD_ContactList, SettingAutoUpdateTD_ToDoList, SettingAutoUpdateMA_CampaignList,
    SettingAutoUpdateMA_CampaignTree, SettingAutoUpdateIN_InternetList, SettingAutoUpdatePJ_ProjectList,
    SettingAutoUpdatePJ_ProjectUser, SettingAutoUpdatePJ_UserUtilization, SettingAutoUpdatePJ_ProjectOpen,
    SettingAutoUpdateAR_ProductList, SettingAutoUpdateFI_SeasonList, SettingAutoUpdateFI_TurnoverList,
    SettingAutoUpdateFI_PayList, SettingAutoUpdateFI_CostTree, SettingAutoUpdateFK_InvoiceList,
    SettingAutoUpdateDK_DocumentList, SettingAutoUpdateKA_CalculationList, SettingAutoUpdateTX_TextList,
    SettingAutoUpdateFL_FolderList, SettingAutoUpdateAN_Analyses, SettingAutoUpdateSelection);
}

// Works in memory only; the registry keeps what it has. CurrentMANDAT and the layout colours are
// not in the list above, so they are not put back here.
void kc::core::ResetSettingsGlobals() { SettingsAtStart.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset under the name "core" at
// program start. It stands after SettingsAtStart, so the start values are ready before the reset
// is registered.
const bool SettingsResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetSettingsGlobals);
}
