/*
 * Gives the program-wide variables their start values in one ordered pass: folders and names
 * first, then colours, debug switches and translation, then the connectors, table lists and
 * catalogues. Later steps read what earlier ones stored: the switches file is sought in
 * ProgramFolder, and captions are translated as they are assigned. Components are found by name in
 * the service modules, so these must exist before the pass. A quit requested by the time the
 * language has loaded ends it halfway. FolderInfos is defined here, and its start value can be
 * restored through a registered reset.
 */
#include "core/app/Global_Variables.h"
#include "core/CoreGlobals.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/util/FileHelpers.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/services/FilterService.h"
#include "core/services/LanguageService.h"
#include "platform/shell/Shell.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTreeWidget>

QList<TFolderInfo> FolderInfos;

namespace {

// The start values of the three layout colours.
constexpr TColor StartColorDark = 0xC56A31;
// The bytes run blue, green, red: 0xE69B6F has blue 0xE6, green 0x9B and red 0x6F.
constexpr TColor StartColorMed = 0xE69B6F;
constexpr TColor StartColorLight = 0xF8E4D8;

// A named component of a service module, or null while the module or the
// component is not there.
template <class T> T* ModuleComponent(const char* module, const char* name)
{
    QObject* m = ServiceModule(QString::fromLatin1(module));
    // findChild searches the whole tree below the module and matches class and object name
    // together, so a component of that name but another class also gives null.
    return m ? m->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Points both connection records at their components. A missing module or component leaves a null
// pointer without any error, so a misspelt name shows up only where the pointer is used.
void BindConnectors()
{
    MainConnector.Database = ModuleComponent<IBDatabase>("DB_Interbase_Form", "IBDatabase");
    MainConnector.Transaction = ModuleComponent<IBTransaction>("DB_Interbase_Form", "IBTransaction");
    MainConnector.Security = ModuleComponent<QObject>("DB_Interbase_Form", "IBSecurityService");
    MainConnector.RegistrySection = QStringLiteral("Database\\Interbase");
    // Text columns count characters: the connection speaks UTF8.
    MainConnector.CharacterSet = QStringLiteral("UTF8");
    ServerConnector.Database = ModuleComponent<IBDatabase>("DB_InterbaseServer_Form", "IBDatabaseServer");
    ServerConnector.Transaction = ModuleComponent<IBTransaction>("DB_InterbaseServer_Form", "IBTransactionServer");
    ServerConnector.RegistrySection = QStringLiteral("Database\\Server");
    // Emptied first, so that a second pass does not list the same events component twice.
    MainConnector.Events.clear();
    if (IBEvents* events = ModuleComponent<IBEvents>("DB_Events_Form", "IBEvents"))
        MainConnector.Events << events;
}

} // namespace

void InitVariables() { InitVariablesFor(QCoreApplication::applicationDirPath()); }

void InitFolders(const QString& iProgramFolder)
{
    // Set before the folders, because the name is a part of the data and temporary paths.
    ProductName = QStringLiteral("kelmar_cm");
    // Resolves detours in the path, so that file names can simply be appended: "C:/App/bin/../"
    // becomes "C:/App".
    ProgramFolder = QDir::cleanPath(iProgramFolder);
    DocumentsFolder = GetSpecialFolderPath(CSIDL_PERSONAL);
    const QString own = DocumentsFolder + QLatin1Char('/') + ProductName;
    DataFolder = own + QStringLiteral("/Data");
    TempFolder = own + QStringLiteral("/Temp");
}

void InitVariablesFor(const QString& iProgramFolder)
{
    InitFolders(iProgramFolder);
    ProgramVersion = QCoreApplication::applicationVersion();
    RegistryRoot = QStringLiteral("Software\\") + ProductName;
    RegistryFilterRoot = RegistryRoot + QStringLiteral("\\Filter");

    // Start_Form may be null here; NavBarControl is then null as well.
    NavBarControl = Start_Form ? Start_Form->dxNavBar : nullptr;
    SaveNavBarLayout = true;
    // Must come before LoadLayoutColors: it assigns all three colours anew and copies them to the
    // defaults, so running it later would discard any colours set until then.
    InitLayoutColors(OperatingSystemName());
    // The bar's items carry no list of small pictures to choose from.
    NavBarNewGroupImage = -1;

    MakePrivateFolder(TempFolder);

    LoadDebugSwitches();
    LoadLayoutColors();
    InstallTranslation();
    Services::Language().LoadLanguage();
    // The rest is then skipped: connectors, table lists and FolderInfos keep the values they had
    // before the call. Nothing is returned, so a caller has to look at QuitRequested itself.
    if (QuitRequested)
        return;

    BindConnectors();
    NoDeleteTables = {QStringLiteral("T_SY00001"), QStringLiteral("T_SY10000")};
    ImportTriggers = {QStringLiteral("TR_PJ00020AD")};
    MainConnector.NoExport = {QStringLiteral("T_SY00001"), QStringLiteral("T_SY10000"), QStringLiteral("T_AD00050"),
                              QStringLiteral("T_AD00060"), QStringLiteral("T_FI00050"), QStringLiteral("T_MA00050"),
                              QStringLiteral("T_MA00051"), QStringLiteral("T_PJ00060")};

    TAPIAvailable = false;
    MailRunInfoLines.clear();
    MailRunErrorLines.clear();
    MailRunActive = false;
    MailRunReceiving = false;
    MailRunSending = false;
    MailAddressHistory.clear();
    LocationHistory.clear();

    UserTable = ModuleComponent<TDataSet>("DB_Interbase_Form", "T_UR00001");
    MailAccountTable = ModuleComponent<TDataSet>("DB_Interbase_Form", "T_UR00004");
    // The variable holds the translated text, not the key, which is why the translation has to be
    // installed earlier.
    RightsCaption = TranslateText(QStringLiteral("Zugriffsrechte"));
    RightsFormClass = QStringLiteral("TSY_UserRights_Form");
    RightsForm = nullptr;

    // The views through which every account reads and writes the reports.
    ReportTableNames = {QStringLiteral("V_RP00001"), QStringLiteral("V_RP00002"), QStringLiteral("V_RP00003"),
                        QStringLiteral("V_RP00004"), QStringLiteral("V_RP00005"), QStringLiteral("V_RP00006")};
    FreeOpenMailEditors();
    Services::Filters().CreateFilterItems();
    CreateFolderInfos();
}

void InitLayoutColors(const QString& iOperatingSystemName)
{
    ColorDark = StartColorDark;
    ColorMed = StartColorMed;
    ColorLight = StartColorLight;
    static const QStringList fixedBlues = {QStringLiteral("Windows 7"), QStringLiteral("Windows Vista"),
                                           QStringLiteral("Unknown")};
    // The comparison is exact and minds letter case: "Windows 7" keeps the fixed blues, while
    // "Windows 10" or "windows 7" takes the palette's colours.
    if (!fixedBlues.contains(iOperatingSystemName)) {
        const QPalette palette = QGuiApplication::palette();
        const TColor highlight = ColorFromQColor(palette.color(QPalette::Active, QPalette::Highlight));
        ColorDark = highlight;
        ColorMed = TGlobal_Layout_Form::ColorBrighter(highlight, 32);
        // The text colour of an inactive selection: the platform's nearest
        // kin of the inactive caption text.
        ColorLight = ColorFromQColor(palette.color(QPalette::Inactive, QPalette::HighlightedText));
    }
    // The defaults hold the result of the choice above, so outside the listed systems they are
    // palette colours, not the constants.
    DefaultColorDark = ColorDark;
    DefaultColorMed = ColorMed;
    DefaultColorLight = ColorLight;
}

void LoadDebugSwitches()
{
    const QString fileName = ProgramFolder + QStringLiteral("/Debugger.txt");
    if (!QFile::exists(fileName))
        return;
    // Set before the file is read, so DebugMode stays on even if reading throws. This function
    // turns switches on but never off: a second call after the file was removed leaves them as
    // they were.
    DebugMode = true;
    const QStringList lines = ReadTextFileLines(fileName);
    for (const QString& line : lines) {
        // A line such as "  languagealertnotfound " counts; a line with any other text is passed
        // over.
        const QString name = line.trimmed();
        if (name.compare(QLatin1String("LanguageAlertNotFound"), Qt::CaseInsensitive) == 0)
            LanguageAlertNotFound = true;
        else if (name.compare(QLatin1String("LanguageAlertWrongChar"), Qt::CaseInsensitive) == 0)
            LanguageAlertWrongChar = true;
    }
}

void FreeOpenMailEditors()
{
    if (Start_Form)
        Start_Form->OpenMailEditors.clear();
}

void AddFolderInfo(const QString& iREFTYP, const QString& iREFFLD, const QString& iTEXT_1, const QString& iTEXT_2)
{
    FolderInfos.append({iREFTYP, iREFFLD, iTEXT_1, iTEXT_2});
}

void CreateFolderInfos()
{
    static const char* const kinds[][4] = {
        {"ADR", "ADRNUM", "Adresse", "Adresse(n)"},
        {"TER", "TERNUM", "Termin", "Termin(e)"},
        {"AUF", "AUFNUM", "Aufgabe", "Aufgabe(n)"},
        {"KON", "KONNUM", "Kontakt", "Kontakt(e)"},
        {"PRJ", "PRJNUM", "Projekt", "Projekt(e)"},
        {"KAM", "KAMNUM", "Kampagne", "Kampagne(n)"},
        {"INT", "INTNUM", "Internet Seite", "Internet Seite(n)"},
        {"ART", "ARTNUM", "Artikel", "Artikel"},
        {"FAK", "FAKNUM", "Angebot/Rechnung", "Angebot(e)/Rechnung(en)"},
        {"DOK", "DOKNUM", "Dokument", "Dokument(e)"},
        {"KAL", "KALNUM", "Kalkulation", "Kalkulation(en)"},
        {"TEX", "TEXNUM", "Text", "Text(e)"},
    };
    // Without this a second call would append the twelve kinds again and give 24 entries.
    FolderInfos.clear();
    for (const auto& k : kinds)
        AddFolderInfo(QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), TranslateText(QString::fromUtf8(k[2])),
                      TranslateText(QString::fromUtf8(k[3])));
}

// --- start values ------------------------------------------------------------

namespace {
// Built during static initialisation. FolderInfos is defined higher up in this same file and is
// therefore constructed before it is handed over here; moving its definition below would break
// that order.
const kc::platform::TStartValues VariablesStartValues(
    FolderInfos);
}

void kc::core::ResetVariablesGlobals() { VariablesStartValues.Restore(); }

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation,
// without a call from the start-up code.
const bool VariablesResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetVariablesGlobals);
}
