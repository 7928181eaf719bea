// The start-up set-up of the globals: folders, names and registry roots, the
// layout colours by operating system, the debug switch file, the connection
// records without data modules, the fixed lists, the
// kinds of collection records, and the stop after the language choice.
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/app/Global_Variables.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/ServiceModules.h"
#include "core/services/FilterService.h"
#include "core/services/LanguageService.h"
#include "core/services/Services.h"
#include "core/services/StyleService.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBQuery.h"

#include <QDir>
#include <QPalette>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// Joins the four fields of each record with "|", so that the whole catalogue, its order included,
// can be compared as one list of strings.
QStringList FolderInfoRows()
{
    QStringList rows;
    for (const TFolderInfo& f : FolderInfos)
        rows << f.REFTYP + "|" + f.REFFLD + "|" + f.TEXT_1 + "|" + f.TEXT_2;
    return rows;
}

} // namespace

class TestVariables : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void foldersNamesAndRoots();
    void listsAndCatalogues();
    void withoutTheDataModulesNothingIsBound();
    void layoutColors_data();
    void layoutColors();
    void debugSwitches_data();
    void debugSwitches();
    void stepsAroundTheLanguageChoice_data();
    void stepsAroundTheLanguageChoice();

private:
    // One folder serves every test in the class, so whatever a test writes into it stays until
    // init() removes it.
    QTemporaryDir m_program;
};

void TestVariables::init()
{
    // This init() hides the one of the base class, and Qt Test calls only the slot it finds by
    // name, so the base set-up has to be called by hand.
    TestBase::init();
    // A switch file left by an earlier row of debugSwitches() would turn DebugMode on in the next
    // test. Removing a file that does not exist merely returns false.
    QFile::remove(m_program.filePath("Debugger.txt"));
    QFile::remove(RegistryFileName());
    // foldersNamesAndRoots() expects this very text in ProgramVersion.
    QCoreApplication::setApplicationVersion("1.2.0.1");
}

void TestVariables::cleanup()
{
    // The registrations outlast a single test, so each known name is set back to nullptr before
    // the next one runs.
    for (const QString& name : ServiceModuleClassNames())
        RegisterServiceModule(name, nullptr);
}

void TestVariables::foldersNamesAndRoots()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Guards the recursive removal below: if the documents folder were not inside the test home,
    // the test stops here instead of deleting from the real folder of the user.
    QVERIFY(documents.startsWith(KcTest::TestHome()));
    // Starting without the folder makes the later isDir() check prove that InitVariablesFor()
    // created it.
    QDir(documents + "/kelmar_cm").removeRecursively();

    InitVariablesFor(m_program.path());

    QCOMPARE(ProductName, QString("kelmar_cm"));
    QCOMPARE(ProgramFolder, QDir::cleanPath(m_program.path()));
    QCOMPARE(DocumentsFolder, documents);
    QCOMPARE(DataFolder, documents + "/kelmar_cm/Data");
    QCOMPARE(TempFolder, documents + "/kelmar_cm/Temp");
    QCOMPARE(ProgramVersion, QString("1.2.0.1"));
    QCOMPARE(RegistryRoot, QString("Software\\kelmar_cm"));
    QCOMPARE(RegistryFilterRoot, QString("Software\\kelmar_cm\\Filter"));
    // The group name loses the leading "Software\kelmar_cm\" and has its backslashes turned into
    // slashes, so "Software\kelmar_cm\Filter\Date\TERDAT" ends as "Filter/Date/TERDAT".
    QCOMPARE(RegistryGroup(RegistryFilterRoot + "\\Date\\TERDAT"), QString("Filter/Date/TERDAT"));
    // The own folder and its scratch folder are made; the data folder is not.
    QVERIFY(QFileInfo(TempFolder).isDir());
    QVERIFY(!QFileInfo::exists(DataFolder));
    QVERIFY(SaveNavBarLayout);
    QCOMPARE(NavBarNewGroupImage, -1);
    // No debug switch file: every switch stays off.
    QVERIFY(!DebugMode);
    // Nothing is written to the settings at start-up.
    QVERIFY(!QFile::exists(RegistryFileName()));
}

void TestVariables::listsAndCatalogues()
{
    // The globals are filled with leftovers first. Without them the checks for empty lists and
    // false flags would also pass if InitVariablesFor() never reset anything.
    MailAddressHistory = {"old@example.org"};
    LocationHistory = {"Altbau"};
    TAPIAvailable = true;
    MailRunInfoLines = {"x"};
    MailRunActive = true;
    InitVariablesFor(m_program.path());

    QCOMPARE(NoDeleteTables, QStringList({"T_SY00001", "T_SY10000"}));
    QCOMPARE(ImportTriggers, QStringList({"TR_PJ00020AD"}));
    // The list starts with the two tables of NoDeleteTables and goes on with six more; order
    // counts in the comparison.
    QCOMPARE(MainConnector.NoExport, QStringList({"T_SY00001", "T_SY10000", "T_AD00050", "T_AD00060", "T_FI00050",
                                                  "T_MA00050", "T_MA00051", "T_PJ00060"}));
    QCOMPARE(ReportTableNames,
             QStringList({"V_RP00001", "V_RP00002", "V_RP00003", "V_RP00004", "V_RP00005", "V_RP00006"}));
    QCOMPARE(RightsCaption, QString("Zugriffsrechte"));
    QCOMPARE(RightsFormClass, QString("TSY_UserRights_Form"));
    QVERIFY(!RightsForm);
    QVERIFY(!TAPIAvailable);
    QVERIFY(MailRunInfoLines.isEmpty());
    QVERIFY(!MailRunActive);
    QVERIFY(MailAddressHistory.isEmpty());
    QVERIFY(LocationHistory.isEmpty());

    // Each row reads REFTYP, REFFLD, TEXT_1, TEXT_2, where the last two are the caption for one
    // record and the caption for several. The rows stand in catalogue order.
    const QStringList kinds = {
        "ADR|ADRNUM|Adresse|Adresse(n)",
        "TER|TERNUM|Termin|Termin(e)",
        "AUF|AUFNUM|Aufgabe|Aufgabe(n)",
        "KON|KONNUM|Kontakt|Kontakt(e)",
        "PRJ|PRJNUM|Projekt|Projekt(e)",
        "KAM|KAMNUM|Kampagne|Kampagne(n)",
        "INT|INTNUM|Internet Seite|Internet Seite(n)",
        "ART|ARTNUM|Artikel|Artikel",
        "FAK|FAKNUM|Angebot/Rechnung|Angebot(e)/Rechnung(en)",
        "DOK|DOKNUM|Dokument|Dokument(e)",
        "KAL|KALNUM|Kalkulation|Kalkulation(en)",
        "TEX|TEXNUM|Text|Text(e)",
    };
    QCOMPARE(FolderInfoRows(), kinds);

    // The captions pass through the translation table; a second run starts
    // the catalogue afresh.
    SetLanguageTable({{"Termin", "Appointment"}, {"Termin(e)", "Appointment(s)"}});
    CreateFolderInfos();
    // InitVariablesFor() has already filled the catalogue, so appending instead of replacing would
    // give 24 here.
    QCOMPARE(FolderInfos.size(), 12);
    // Index 1 is the TER row. Only its two captions are translated; the type and the field name
    // stay as they are, since they are keys and not texts.
    QCOMPARE(FolderInfoRows().at(1), QString("TER|TERNUM|Appointment|Appointment(s)"));
}

void TestVariables::withoutTheDataModulesNothingIsBound()
{
    CreateServiceModules(); // stand-ins only
    // A single null entry is planted, so that the isEmpty() check below shows the list being
    // cleared and not just never filled.
    MainConnector.Events = {nullptr};
    InitVariablesFor(m_program.path());
    QVERIFY(!MainConnector.Database);
    QVERIFY(!MainConnector.Transaction);
    QVERIFY(MainConnector.Events.isEmpty());
    QVERIFY(!ServerConnector.Database);
    QVERIFY(!UserTable);
    // The registry section is set even when no database is bound. stepsAroundTheLanguageChoice()
    // relies on this to tell whether the connection records were reached.
    QCOMPARE(MainConnector.RegistrySection, QString("Database\\Interbase"));
}

void TestVariables::layoutColors_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("fixedBlues");
    QTest::newRow("Windows XP") << "Windows XP" << false;
    QTest::newRow("Linux") << "Linux" << false;
    QTest::newRow("Windows 7") << "Windows 7" << true;
    QTest::newRow("Windows Vista") << "Windows Vista" << true;
    // A system name that is not recognised gets the fixed blues, just as Windows 7 and Vista do;
    // XP and Linux take their colours from the palette.
    QTest::newRow("Unknown") << "Unknown" << true;
}

void TestVariables::layoutColors()
{
    QFETCH(QString, system);
    QFETCH(bool, fixedBlues);
    QPalette palette = QGuiApplication::palette();
    // The two palette entries get clearly different values, so each layout colour can be traced to
    // its source. Blue is 240 so that adding 32 gives 272 and has to be capped at 255, while red
    // and green go from 10 and 20 to 42 and 52.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 20, 240));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(200, 201, 202));
    QGuiApplication::setPalette(palette);

    InitLayoutColors(system);
    if (fixedBlues) {
        QCOMPARE(ColorToQColor(ColorDark), QColor(49, 106, 197));
        QCOMPARE(ColorToQColor(ColorMed), QColor(111, 155, 230));
        QCOMPARE(ColorToQColor(ColorLight), QColor(216, 228, 248));
    } else {
        QCOMPARE(ColorToQColor(ColorDark), QColor(10, 20, 240));
        QCOMPARE(ColorToQColor(ColorMed), QColor(42, 52, 255)); // brighter by 32, capped at 255
        QCOMPARE(ColorToQColor(ColorLight), QColor(200, 201, 202));
    }
    // The defaults have to follow the chosen colours in both branches.
    QCOMPARE(DefaultColorDark, ColorDark);
    QCOMPARE(DefaultColorMed, ColorMed);
    QCOMPARE(DefaultColorLight, ColorLight);
    // The palette belongs to the whole application, so an empty one takes the two test colours out
    // again.
    QGuiApplication::setPalette(QPalette());
}

void TestVariables::debugSwitches_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<bool>("wrongChar");
    QTest::newRow("no file") << false << QByteArray() << false << false;
    QTest::newRow("empty file") << true << QByteArray() << false << false;
    // Blanks and tabs around the word are dropped and case is ignored.
    QTest::newRow("second switch in capitals with blanks")
        << true << QByteArray("   LANGUAGEALERTWRONGCHAR \t") << false << true;
    QTest::newRow("both, CRLF") << true << QByteArray("LanguageAlertNotFound\r\nlanguagealertwrongchar\r\n") << true
                                << true;
    // A switch counts only if it is the whole line: the first line has a word too many, the second
    // is cut short and the third has "# " in front.
    QTest::newRow("other lines ignored")
        << true << QByteArray("LanguageAlertNotFound x\nLanguageAlert\n# LanguageAlertWrongChar") << false << false;
    // The mark must be taken off before comparing, otherwise it would stick to the first word and
    // the switch would be missed.
    QTest::newRow("UTF-8 with BOM") << true << QByteArray("\xEF\xBB\xBFLanguageAlertNotFound\n") << true << false;
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray wide = utf16.encode(QStringLiteral("LanguageAlertWrongChar\r\n"));
    QTest::newRow("UTF-16 with BOM") << true << wide << false << true;
}

void TestVariables::debugSwitches()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, notFound);
    QFETCH(bool, wrongChar);
    // The file object ends with this block, which closes it and writes its content out before
    // InitVariablesFor() reads it.
    if (present) {
        QFile f(m_program.filePath("Debugger.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    InitVariablesFor(m_program.path());
    // DebugMode depends only on the file being there; even an empty file turns it on.
    QCOMPARE(DebugMode, present);
    QCOMPARE(LanguageAlertNotFound, notFound);
    QCOMPARE(LanguageAlertWrongChar, wrongChar);
}

void TestVariables::stepsAroundTheLanguageChoice_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("language chosen") << false;
    QTest::newRow("language choice ends the program") << true;
}

void TestVariables::stepsAroundTheLanguageChoice()
{
    QFETCH(bool, quit);
    // All three services below write into this one list by reference, so it shows their order
    // relative to each other.
    QStringList steps;
    // Each step notes its name; the language choice may end the program.
    struct NotingStyle : CoreStyle {
        explicit NotingStyle(QStringList& steps) : Steps(steps) {}
        void SetMyColor() override { Steps << "SetMyColor"; }
        QStringList& Steps;
    };
    struct NotingLanguage : LanguageService {
        NotingLanguage(QStringList& steps, bool quit) : Steps(steps), Quit(quit) {}
        void LoadLanguage() override
        {
            Steps << "LoadLanguage";
            // This flag is how the language choice asks for the end of the program;
            // InitVariablesFor() has to look at it right after LoadLanguage() returns.
            QuitRequested = Quit;
        }
        QStringList& Steps;
        bool Quit;
    };
    struct NotingFilters : FilterStandIn {
        explicit NotingFilters(QStringList& steps) : Steps(steps) {}
        void CreateFilterItems() override { Steps << "CreateFilterItems"; }
        QStringList& Steps;
    };
    Services::Install(std::make_unique<NotingStyle>(steps));
    Services::Install(std::make_unique<NotingLanguage>(steps, quit));
    Services::Install(std::make_unique<NotingFilters>(steps));
    InitVariablesFor(m_program.path());
    // With quit set, the missing "CreateFilterItems" shows that the set-up stopped directly after
    // the language choice.
    QCOMPARE(steps, quit ? QStringList({"SetMyColor", "LoadLanguage"})
                         : QStringList({"SetMyColor", "LoadLanguage", "CreateFilterItems"}));
    // The folders and roots come before the stop, the records and lists after.
    QCOMPARE(RegistryFilterRoot, QString("Software\\kelmar_cm\\Filter"));
    QCOMPARE(MainConnector.RegistrySection.isEmpty(), quit);
    QCOMPARE(FolderInfos.isEmpty(), quit);
}

KC_TEST_MAIN(TestVariables)
#include "tst_variables.moc"
