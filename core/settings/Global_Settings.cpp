#include "core/settings/Global_Settings.h"
#include "platform/shell/Shell.h"

#include "core/util/Global_Functions.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/app/Globals.h"
#include "core/app/IBConnector.h"
#include "core/app/OtherApplications.h"
#include "core/app/Start.h"
#include "core/app/services/LoginService.h"
#include "core/app/services/StyleService.h"
#include "core/app/Tenant.h"
#include "core/language/Translation.h"

#include <QColor>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QFileInfo>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeWidget>

#include <optional>
#include <stdexcept>
#include <variant>

// --- the globals with their defaults ------------------------------------------

QString SettingStartWith = QStringLiteral("AC_ActualList");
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
std::array<QString, 100> MailStandardAttachments;

bool SettingTAPIActive = false;
bool SettingTAPIAutoAnswer = false;
bool SettingTAPILineNumber = false;
QString SettingTAPISoundFile;
int SettingTAPIDeviceID = -1;
int SettingTAPIInternalCount = 0;

bool SettingReminderActive = true;
int SettingReminderMinutes = 15;
int SettingReminderInterval = 120;
QString SettingReminderSoundFile;

bool SettingDatePRIVAT = false;
bool SettingDateALLDAY = false;
bool SettingDateREMACT = false;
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

const QString SectionStart = QStringLiteral("Forms\\Start_Form");
const QString SectionNavBar = QStringLiteral("Forms\\Start_Form\\NavBar");
const QString SectionLayout = QStringLiteral("Layout");
const QString SectionMail = QStringLiteral("Mail");
const QString SectionDate = QStringLiteral("Date");
const QString SectionLastLogin = QStringLiteral("LastLogin");
const QString SectionOther = QStringLiteral("OtherApplication");
const QString SectionNavBarLayout = QStringLiteral("NavBars\\Start_Form\\dxNavBar");

// One stored value that feeds one global.
struct TSettingValue {
    QString Section;
    QString Name;
    std::variant<bool*, int*, QString*> Global;
    QVariant Default;
};

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};

void ReadValue(QSettings& reg, const TSettingValue& v)
{
    std::visit(Overloaded{
                   [&](bool* g) { *g = ReadRegBool(reg, v.Section, v.Name, v.Default.toBool()); },
                   [&](int* g) { *g = ReadRegInteger(reg, v.Section, v.Name, v.Default.toInt()); },
                   [&](QString* g) { *g = ReadRegString(reg, v.Section, v.Name, v.Default.toString()); },
               },
               v.Global);
}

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
std::vector<TSettingValue> StartValues()
{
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
    for (const auto& [name, global] : autoUpdate)
        values.push_back({QStringLiteral("Forms\\AutoUpdate"), QString::fromLatin1(name), global, true});
    return values;
}

// The name layouts as they are before the user changes them.
std::array<TNameLayout, 5> DefaultNameLayouts()
{
    return {{
        {QStringLiteral("ANREDE"), 0, QString(), QString(), false},
        {QStringLiteral("FIRNAM"), 4, QStringLiteral("- "), QString(), false},
        {QStringLiteral("VORNAM"), 2, QString(), QString(), true},
        {QStringLiteral("NACNAM"), 1, QString(), QStringLiteral(","), true},
        {QStringLiteral("NAMTIT"), 3, QString(), QString(), false},
    }};
}

} // namespace

std::array<TNameLayout, 5> NameLayouts = DefaultNameLayouts();

namespace {

QString NameLayoutSection(const TNameLayout& layout) { return QStringLiteral("Layout\\Address\\") + layout.Name; }

// "File_1" .. "File_100" of a section.
void ReadFileList(QSettings& reg, const QString& section, std::array<QString, 100>& files)
{
    for (int n = 1; n <= int(files.size()); ++n)
        files[n - 1] = ReadRegString(reg, section, QStringLiteral("File_%1").arg(n));
}

void WriteFileList(QSettings& reg, const QString& section, const std::array<QString, 100>& files)
{
    for (int n = 1; n <= int(files.size()); ++n)
        WriteRegString(reg, section, QStringLiteral("File_%1").arg(n), files[n - 1]);
}

QString WithoutQuotes(QString text) { return text.remove(QLatin1Char('"')); }

QRect WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The navigation panel's width: the splitter's share and the panel itself.
void SetNavBarWidth(TStart_Form* form, int width)
{
    if (form->SplitterLeft) {
        const QList<int> sizes = form->SplitterLeft->sizes();
        const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
        form->SplitterLeft->setSizes({width, total > width ? total - width : 1000});
    }
    form->PanelNavBar->resize(width, form->PanelNavBar->height());
}

void LoadMainWindow(QSettings& reg, TStart_Form* form)
{
    const QRect area = WorkArea();
    if (ReadRegBool(reg, SectionStart, QStringLiteral("Maximized"), true)) {
        form->setWindowState(Qt::WindowNoState);
        form->move(100, 100);
        form->resize(area.width() - 200, area.height() - 200);
        form->setWindowState(Qt::WindowMaximized);
    } else {
        // Position and size as WriteFormSize stores them.
        form->setWindowState(Qt::WindowNoState);
        form->move(ReadRegInteger(reg, SectionStart, QStringLiteral("Left"), 100),
                   ReadRegInteger(reg, SectionStart, QStringLiteral("Top"), 100));
        form->resize(ReadRegInteger(reg, SectionStart, QStringLiteral("Width"), area.width() - 200),
                     ReadRegInteger(reg, SectionStart, QStringLiteral("Height"), area.height() - 200));
    }
    const int width = ReadRegInteger(reg, SectionNavBar, QStringLiteral("Width"), form->PanelNavBar->width());
    form->PanelNavBar->setVisible(ReadRegBool(reg, SectionNavBar, QStringLiteral("Visible"), !form->PanelNavBar->isHidden()));
    form->BarFunctions->setVisible(ReadRegBool(reg, SectionNavBar, QStringLiteral("Bars"), !form->BarFunctions->isHidden()));
    SetNavBarWidth(form, qMax(width, 50));
}

// The main window's size and state as every window stores them when it
// closes, and the navigation panel.
void SaveMainWindow(QSettings& reg, TStart_Form* form)
{
    TGlobal_Layout_Form::WriteFormSize(form, SectionStart, true);
    WriteRegInteger(reg, SectionNavBar, QStringLiteral("Width"), form->PanelNavBar->width());
    WriteRegBool(reg, SectionNavBar, QStringLiteral("Visible"), !form->PanelNavBar->isHidden());
    WriteRegBool(reg, SectionNavBar, QStringLiteral("Bars"), !form->BarFunctions->isHidden());
}

// --- navigation bar layout

// An item's identity: its key data, else its caption.
QString NavItemKey(const QTreeWidgetItem* item)
{
    const QString key = item->data(0, Qt::UserRole).toString();
    return key.isEmpty() ? item->text(0) : key;
}

void WriteNavItems(QSettings& reg, const QString& group, const QList<QTreeWidgetItem*>& items)
{
    reg.setValue(group + QStringLiteral("/Count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const QTreeWidgetItem* item = items[i];
        const QString g = group + QStringLiteral("/Item_%1").arg(i + 1);
        reg.setValue(g + QStringLiteral("/Key"), NavItemKey(item));
        reg.setValue(g + QStringLiteral("/Caption"), item->text(0));
        reg.setValue(g + QStringLiteral("/Visible"), item->isHidden() ? QStringLiteral("0") : QStringLiteral("1"));
        reg.setValue(g + QStringLiteral("/Expanded"), item->isExpanded() ? QStringLiteral("1") : QStringLiteral("0"));
        // A group's own values: made by the user, small pictures, its picture.
        reg.setValue(g + QStringLiteral("/Tag"), item->data(0, NavBarRole::Tag).toInt());
        reg.setValue(g + QStringLiteral("/SmallImages"),
                     item->data(0, NavBarRole::SmallImages).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        reg.setValue(g + QStringLiteral("/Image"), item->data(0, NavBarRole::Image).isValid()
                                                      ? item->data(0, NavBarRole::Image).toInt()
                                                      : -1);
        QList<QTreeWidgetItem*> children;
        for (int c = 0; c < item->childCount(); ++c)
            children << item->child(c);
        WriteNavItems(reg, g, children);
    }
}

// Takes every item out of its parent into the pool, by key.
void TakeNavItems(QList<QTreeWidgetItem*> items, QHash<QString, QList<QTreeWidgetItem*>>& pool)
{
    for (QTreeWidgetItem* item : items) {
        TakeNavItems(item->takeChildren(), pool);
        pool[NavItemKey(item)].append(item);
    }
}

struct TNavItemState {
    QTreeWidgetItem* Item;
    bool Visible;
    bool Expanded;
};

QList<QTreeWidgetItem*> ReadNavItems(QSettings& reg, const QString& group,
                                     QHash<QString, QList<QTreeWidgetItem*>>& pool, QList<TNavItemState>& states)
{
    QList<QTreeWidgetItem*> items;
    const int count = reg.value(group + QStringLiteral("/Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString g = group + QStringLiteral("/Item_%1").arg(i);
        const QString key = reg.value(g + QStringLiteral("/Key")).toString();
        const QString caption = reg.value(g + QStringLiteral("/Caption"), key).toString();
        QTreeWidgetItem* item = nullptr;
        const auto found = pool.find(key);
        if (found != pool.end() && !found->isEmpty()) {
            item = found->takeFirst();
        } else {
            item = new QTreeWidgetItem;
            if (key != caption)
                item->setData(0, NavBarRole::Name, key);
            SetNavBarImage(item, reg.value(g + QStringLiteral("/Image"), -1).toInt());
        }
        item->setText(0, caption);
        item->setToolTip(0, caption);
        item->setData(0, NavBarRole::Tag, reg.value(g + QStringLiteral("/Tag"), 0).toInt());
        item->setData(0, NavBarRole::SmallImages, reg.value(g + QStringLiteral("/SmallImages"), 0).toInt() != 0);
        item->addChildren(ReadNavItems(reg, g, pool, states));
        states.append({item, reg.value(g + QStringLiteral("/Visible"), 1).toInt() != 0,
                       reg.value(g + QStringLiteral("/Expanded"), 0).toInt() != 0});
        items << item;
    }
    return items;
}

// The index of the top-level item that holds the current item, or -1.
int ActiveNavGroup(QTreeWidget* bar)
{
    QTreeWidgetItem* item = bar->currentItem();
    while (item && item->parent())
        item = item->parent();
    return item ? bar->indexOfTopLevelItem(item) : -1;
}

} // namespace

// --- the store ------------------------------------------------------------------

QString RegistryFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + ProductName
        + QLatin1Char('/') + ProductName + QStringLiteral(".ini");
}

namespace {
// The store is the user's alone: its folder is made private, and the file
// after each write (a write replaces the file).
class TRegistry : public QSettings {
public:
    TRegistry() : QSettings(RegistryFileName(), QSettings::IniFormat) {}
    ~TRegistry() override
    {
        sync();
        MakePrivateFile(fileName());
    }
};
}

std::unique_ptr<QSettings> OpenRegistry()
{
    MakePrivateFolder(QFileInfo(RegistryFileName()).path());
    return std::make_unique<TRegistry>();
}

void CloseRegistry(QSettings& reg)
{
    reg.sync();
    if (reg.status() == QSettings::NoError)
        MakePrivateFile(reg.fileName());
    if (reg.status() == QSettings::AccessError)
        throw std::runtime_error(
            TranslateFormat(QStringLiteral("Die Einstellungen konnten nicht in %s geschrieben werden."), {reg.fileName()})
                .toStdString());
}

QString RegistryGroup(const QString& section)
{
    QString group = section;
    const QString root = RegistryRoot.isEmpty() ? QStringLiteral("Software\\") + ProductName : RegistryRoot;
    if (group.compare(root, Qt::CaseInsensitive) == 0)
        group.clear();
    else if (group.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive))
        group.remove(0, root.size() + 1);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

namespace {
QString Key(const QString& section, const QString& name)
{
    const QString group = RegistryGroup(section);
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// A value as the registry number it holds, or nothing.
std::optional<int> ReadNumber(QSettings& reg, const QString& section, const QString& name)
{
    bool ok = false;
    const int v = reg.value(Key(section, name)).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
}

bool ReadRegBool(QSettings& reg, const QString& section, const QString& name, bool def)
{
    const auto v = ReadNumber(reg, section, name);
    return v ? *v != 0 : def;
}

int ReadRegInteger(QSettings& reg, const QString& section, const QString& name, int def)
{
    return ReadNumber(reg, section, name).value_or(def);
}

QString ReadRegString(QSettings& reg, const QString& section, const QString& name, const QString& def)
{
    const QVariant v = reg.value(Key(section, name));
    if (!v.isValid())
        return def;
    // A hand-edited value with unquoted commas reads as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

std::uint32_t ReadRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t def)
{
    const auto v = ReadNumber(reg, section, name);
    return v ? TColor(*v) : def;
}

void WriteRegBool(QSettings& reg, const QString& section, const QString& name, bool value)
{
    reg.setValue(Key(section, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteRegInteger(QSettings& reg, const QString& section, const QString& name, int value)
{
    reg.setValue(Key(section, name), value);
}

void WriteRegString(QSettings& reg, const QString& section, const QString& name, const QString& value)
{
    reg.setValue(Key(section, name), value);
}

void WriteRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t value)
{
    WriteRegInteger(reg, section, name, int(value));
}

bool RegValueExists(QSettings& reg, const QString& section, const QString& name)
{
    return reg.contains(Key(section, name));
}

void EraseRegSection(QSettings& reg, const QString& section)
{
    const QString group = RegistryGroup(section);
    if (!group.isEmpty())
        reg.remove(group);
}

// --- reading and writing ------------------------------------------------------------

void LoadSettings() { LoadSettingsWith(QCoreApplication::arguments().mid(1)); }

void LoadSettingsWith(const QStringList& iParameters)
{
    auto reg = OpenRegistry();
    if (Start_Form)
        LoadMainWindow(*reg, Start_Form);
    for (const TSettingValue& v : StartValues())
        ReadValue(*reg, v);

    Services::Login().LoadConnectionSettings(MainConnector);
    CurrentMANDAT = ReadRegInteger(*reg, QStringLiteral("Database"), QStringLiteral("MANDAT"), -1);
    if (ConnectionMode != QLatin1String("SingleUser"))
        ApplyCommandLine(iParameters);

    NameLayouts = DefaultNameLayouts();
    for (TNameLayout& layout : NameLayouts) {
        const QString s = NameLayoutSection(layout);
        layout.Position = ReadRegInteger(*reg, s, QStringLiteral("Position"), layout.Position);
        layout.Prefix = ReadRegString(*reg, s, QStringLiteral("Prefix"), layout.Prefix);
        layout.Suffix = ReadRegString(*reg, s, QStringLiteral("Suffix"), layout.Suffix);
        layout.Visible = ReadRegBool(*reg, s, QStringLiteral("Visible"), layout.Visible);
    }

    for (const TSettingValue& v : OptionValues())
        ReadValue(*reg, v);
    SplitTabString(WithoutQuotes(ReadRegString(*reg, SectionMail, QStringLiteral("LastAddress"))), MailAddressHistory);
    ReadFileList(*reg, QStringLiteral("MailAttachment"), MailStandardAttachments);
    if (!TAPIAvailable)
        SettingTAPIActive = false;
    SplitTabString(ReadRegString(*reg, SectionDate, QStringLiteral("LastLocation")), LocationHistory);

    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        TOtherApplication& app = OtherApplications[n - 1];
        app.Caption = ReadRegString(*reg, SectionOther, QStringLiteral("Caption_%1").arg(n));
        app.Command = ReadRegString(*reg, SectionOther, QStringLiteral("Command_%1").arg(n));
        app.Parameter = ReadRegString(*reg, SectionOther, QStringLiteral("Parameter_%1").arg(n));
    }
    ReadFileList(*reg, QStringLiteral("OfficeTemplate"), OfficeTemplates);
}

void ApplyCommandLine(const QStringList& iParameters)
{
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

void SaveSettings()
{
    auto reg = OpenRegistry();
    if (Start_Form)
        SaveMainWindow(*reg, Start_Form);
    for (const TSettingValue& v : StartValues())
        WriteValue(*reg, v);
    WriteRegInteger(*reg, QStringLiteral("Database"), QStringLiteral("MANDAT"), CurrentMANDAT);

    WriteRegInteger(*reg, SectionLayout, QStringLiteral("Style"), SettingLayoutStyle);
    WriteRegBool(*reg, SectionLayout, QStringLiteral("UseOwnColor"), SettingLayoutUseOwnColor);
    WriteRegColor(*reg, SectionLayout, QStringLiteral("ColorDark"), ColorDark);
    WriteRegColor(*reg, SectionLayout, QStringLiteral("ColorMed"), ColorMed);
    WriteRegColor(*reg, SectionLayout, QStringLiteral("ColorLight"), ColorLight);
    for (const TNameLayout& layout : NameLayouts) {
        const QString s = NameLayoutSection(layout);
        WriteRegInteger(*reg, s, QStringLiteral("Position"), layout.Position);
        WriteRegString(*reg, s, QStringLiteral("Prefix"), layout.Prefix);
        WriteRegString(*reg, s, QStringLiteral("Suffix"), layout.Suffix);
        WriteRegBool(*reg, s, QStringLiteral("Visible"), layout.Visible);
    }

    for (const TSettingValue& v : OptionValues())
        WriteValue(*reg, v);
    WriteRegString(*reg, SectionMail, QStringLiteral("LastAddress"), WithoutQuotes(JoinTabString(MailAddressHistory)));
    WriteFileList(*reg, QStringLiteral("MailAttachment"), MailStandardAttachments);
    WriteRegString(*reg, SectionDate, QStringLiteral("LastLocation"), JoinTabString(LocationHistory));
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        const TOtherApplication& app = OtherApplications[n - 1];
        WriteRegString(*reg, SectionOther, QStringLiteral("Caption_%1").arg(n), app.Caption);
        WriteRegString(*reg, SectionOther, QStringLiteral("Command_%1").arg(n), app.Command);
        WriteRegString(*reg, SectionOther, QStringLiteral("Parameter_%1").arg(n), app.Parameter);
    }
    WriteFileList(*reg, QStringLiteral("OfficeTemplate"), OfficeTemplates);

    WriteRegString(*reg, SectionLastLogin, QStringLiteral("Version"), ProgramVersion);
    WriteRegString(*reg, SectionLastLogin, QStringLiteral("Type"), ConnectionMode);
    WriteRegString(*reg, SectionLastLogin, QStringLiteral("User"), MainConnector.User);
    if (SaveNavBarLayout && NavBarControl)
        WriteNavBarLayout(*reg, NavBarControl);
    CloseRegistry(*reg);
}

void LoadLayoutColors()
{
    {
        auto reg = OpenRegistry();
        SettingLayoutStyle = ReadRegInteger(*reg, SectionLayout, QStringLiteral("Style"), 1);
        SettingLayoutUseOwnColor = ReadRegBool(*reg, SectionLayout, QStringLiteral("UseOwnColor"), false);
        if (SettingLayoutUseOwnColor) {
            ColorDark = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorDark"), ColorDark);
            ColorMed = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorMed"), ColorMed);
            ColorLight = ReadRegColor(*reg, SectionLayout, QStringLiteral("ColorLight"), ColorLight);
            ColorMedDark = ColorMed;
        }
    }
    Services::Style().SetMyColor();
}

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
    const auto restoreNavBar = [] {
        try {
            if (NavBarControl) {
                auto reg = OpenRegistry();
                ReadNavBarLayout(*reg, NavBarControl);
            }
        } catch (...) {
            // The bar keeps the layout it has.
        }
    };
    if (version == ProgramVersion && type == ConnectionMode) {
        restoreNavBar();
        return;
    }
    if (version.isEmpty() && type.isEmpty())
        return; // the user's first run
    const QString crlf = QStringLiteral("\r\n");
    const QString question = TranslateText(QStringLiteral("Eine neue Version wird verwendet.")) + crlf
        + TranslateText(QStringLiteral("Sollen die lokalen Einstellungen zurückgesetzt werden?")) + crlf + crlf
        + TranslateText(QStringLiteral("Hinweis")) + QLatin1Char(':') + crlf
        + TranslateText(QStringLiteral("Dies hat keinen Einfluss auf Daten, sondern nur auf die lokale Darstellung."));
    if (AskYesNo(question, TranslateText(QStringLiteral("Frage")))) {
        // The navigation bar keeps its design layout.
        auto reg = OpenRegistry();
        for (const char* section : {"Filter", "Grids", "TreeList"})
            EraseRegSection(*reg, QString::fromLatin1(section));
        CloseRegistry(*reg);
    } else {
        restoreNavBar();
    }
}

void WriteNavBarLayout(QSettings& reg, QTreeWidget* bar)
{
    const QString group = RegistryGroup(SectionNavBarLayout);
    reg.remove(group);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < bar->topLevelItemCount(); ++i)
        items << bar->topLevelItem(i);
    WriteNavItems(reg, group, items);
    WriteRegInteger(reg, SectionNavBarLayout, QStringLiteral("ActiveGroup"), ActiveNavGroup(bar));
}

bool ReadNavBarLayout(QSettings& reg, QTreeWidget* bar)
{
    const QString group = RegistryGroup(SectionNavBarLayout);
    if (!reg.contains(group + QStringLiteral("/Count")))
        return false;
    const int activeGroup = ReadRegInteger(reg, SectionNavBarLayout, QStringLiteral("ActiveGroup"), ActiveNavGroup(bar));
    QList<QTreeWidgetItem*> topLevel;
    while (bar->topLevelItemCount() > 0)
        topLevel << bar->takeTopLevelItem(0);
    QHash<QString, QList<QTreeWidgetItem*>> pool;
    TakeNavItems(topLevel, pool);
    QList<TNavItemState> states;
    bar->addTopLevelItems(ReadNavItems(reg, group, pool, states));
    for (const TNavItemState& s : states) {
        s.Item->setHidden(!s.Visible);
        s.Item->setExpanded(s.Expanded);
    }
    for (const QList<QTreeWidgetItem*>& left : std::as_const(pool))
        qDeleteAll(left);
    if (activeGroup >= 0 && activeGroup < bar->topLevelItemCount())
        bar->setCurrentItem(bar->topLevelItem(activeGroup));
    return true;
}
