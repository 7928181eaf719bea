// The settings store: the defaults of an empty store, the round trip of every
// kind of value, the lists, the main window and navigation panel, the command
// line of multi-user mode, the layout colours, the navigation bar's layout,
// the check of a changed version, and the whole run from start to quit.
#include "support/TestMain.h"

#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/OtherApplications.h"
#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/services/LoginService.h"
#include "core/services/Services.h"
#include "core/app/TempFolder.h"
#include "core/util/Tenant.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Reads and sets one global by a short name.
struct Accessor {
    // Both closures refer to the global itself and hold no copy, so Get sees whatever the code
    // under test stored last.
    std::function<QVariant()> Get;
    std::function<void(const QVariant&)> Set;
};

// Binds to the argument's address, so it must be given an object that outlives the table: a
// global, or an element of a global array.
template <class T> Accessor Of(T& global)
{
    // value<T>() converts where it can, so a row may hold a plain int or text. A variant that
    // cannot be converted would set T's default value without an error.
    return {[&global] { return QVariant::fromValue(global); }, [&global](const QVariant& v) { global = v.value<T>(); }};
}

// The data tables hold short names instead of pointers, so a row can print and look up its global
// by text. Array elements are counted from 0 here: "Attachment100" is index 99, "Other1Caption" is
// index 0.
const QHash<QString, Accessor>& Globals()
{
    // Built at the first call and kept for the whole run. Nothing is read at that moment; values
    // are fetched when Get is called.
    static const QHash<QString, Accessor> globals = {
        {"StartWith", Of(SettingStartWith)},
        {"StartWithMail", Of(SettingStartWithMail)},
        {"KeyF1", Of(SettingKeyF1)},
        {"KeyF4", Of(SettingKeyF4)},
        {"KeyShiftF4", Of(SettingKeyShiftF4)},
        {"MANDAT", Of(CurrentMANDAT)},
        {"ServerFolder", Of(SettingServerFolder)},
        {"AddressFon2", Of(SettingAddressFon2)},
        {"AddressFon4", Of(SettingAddressFon4)},
        {"AddressClipDeleteEmpty", Of(SettingAddressClipDeleteEmpty)},
        {"MailUseInternal", Of(SettingMailUseInternal)},
        {"MailInterval", Of(SettingMailInterval)},
        {"MailWordWrap", Of(SettingMailWordWrap)},
        {"MailAttachmentSize", Of(SettingMailAttachmentSize)},
        {"MailDefaultFormat", Of(SettingMailDefaultFormat)},
        {"MailHTMLFont", Of(SettingMailHTMLFont)},
        {"TAPIDeviceID", Of(SettingTAPIDeviceID)},
        {"TAPIInternalCount", Of(SettingTAPIInternalCount)},
        {"ReminderActive", Of(SettingReminderActive)},
        {"ReminderMinutes", Of(SettingReminderMinutes)},
        {"ReminderInterval", Of(SettingReminderInterval)},
        {"DateUPDOPE", Of(SettingDateUPDOPE)},
        {"ToDoALLDAY", Of(SettingToDoALLDAY)},
        {"ToDoISHIDD", Of(SettingToDoISHIDD)},
        {"AutoUpdateAD_AddressList", Of(SettingAutoUpdateAD_AddressList)},
        {"AutoUpdateFI_CostTree", Of(SettingAutoUpdateFI_CostTree)},
        {"AutoUpdateSelection", Of(SettingAutoUpdateSelection)},
        {"NameFIRNAMPrefix", Of(NameLayouts[1].Prefix)},
        {"NameFIRNAMPosition", Of(NameLayouts[1].Position)},
        {"NameVORNAMVisible", Of(NameLayouts[2].Visible)},
        {"NameNACNAMSuffix", Of(NameLayouts[3].Suffix)},
        {"NameNAMTITName", Of(NameLayouts[4].Name)},
        {"Attachment100", Of(MailStandardAttachments[99])},
        {"Template1", Of(OfficeTemplates[0])},
        {"Template100", Of(OfficeTemplates[99])},
        {"Other1Caption", Of(OtherApplications[0].Caption)},
        {"Other50Command", Of(OtherApplications[49].Command)},
        {"MailAddressHistory", Of(MailAddressHistory)},
        {"LocationHistory", Of(LocationHistory)},
        {"ConnectionProtocol", Of(MainConnector.Protocol)},
        {"ConnectionUser", Of(MainConnector.User)},
        {"ConnectionMaxRecords", Of(MainConnector.MaxRecords)},
    };
    return globals;
}

QVariant Current(const QString& name)
{
    // A mistyped name in a data row stops here in a debug build. Without the assertion value()
    // would give an empty Accessor, and calling its Get throws std::bad_function_call.
    Q_ASSERT(Globals().contains(name));
    return Globals().value(name).Get();
}

// A value no default has, of the global's own type.
QVariant Junk(const QVariant& like)
{
    // The result depends on the value passed in: true becomes false, 600 becomes 1577, a list
    // becomes the one entry "junk", and text falls through to the default branch.
    switch (like.typeId()) {
    case QMetaType::Bool: return !like.toBool();
    // An offset instead of a fixed number makes the result differ from the input whatever that is:
    // -1 gives 976, 0 gives 977.
    case QMetaType::Int: return like.toInt() + 977;
    case QMetaType::QStringList: return QStringList{"junk"};
    default: return QStringLiteral("junk");
    }
}

// Booleans are flipped, so they end up off their default only when they held it before. A test
// that scrambles should load again afterwards, which puts the defaults back for the next data row.
void ScrambleGlobals()
{
    for (const Accessor& a : Globals())
        a.Set(Junk(a.Get()));
}

// Writes raw lines into the store's file.
void WriteStoreText(const QByteArray& text)
{
    // init() removes the file but not its folder, and on a fresh machine the folder does not exist
    // yet; opening the file would then fail.
    QDir().mkpath(QFileInfo(RegistryFileName()).absolutePath());
    QFile f(RegistryFileName());
    // QVERIFY leaves only this helper when it fails. The calling test runs on with the failure
    // recorded.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    // The bytes have to reach the file before its time is set. Left in the buffer, they would be
    // written at closing and move the modification time again.
    f.flush();
    // A new time stamp for every write, so that the store never takes the
    // file for the one it read before.
    static int writes = 0;
    // The counter lasts across tests, so the first write is dated one second ahead, the second
    // two, and so on. Two writes within the same second still get different times.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(++writes), QFileDevice::FileModificationTime));
}

// The raw text, not the values as QSettings decodes them, so that tests can check spelling and
// quoting. A missing file reads as empty text, just like an empty one.
QString StoreText()
{
    QFile f(RegistryFileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of one section of the store's file as written.
QStringList SectionLines(const QString& section)
{
    // The section is named without brackets. A section that is missing gives an empty list, so a
    // contains() check on it fails instead of crashing.
    QStringList lines;
    bool inside = false;
    for (const QString& line : StoreText().split(QLatin1Char('\n'))) {
        // Any line that opens with a bracket is a header and decides anew whether the following
        // lines count. With "Mail", the header [MailAttachment] switches collecting off because
        // the whole line is compared.
        if (line.startsWith(QLatin1Char('[')))
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

// Answers every message box that opens while it lives and keeps its texts.
class MessageAnswer : public QObject {
public:
    // Must be created before the call that may open a box: a modal box blocks its caller in a
    // nested event loop, and the timer is what still runs there.
    explicit MessageAnswer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        // With this object as context, the connection ends when it is destroyed, so the captured
        // members are not used after that.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Yields null when no modal widget is open or when it is something other than a
            // message box; such windows are left alone.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The texts are taken before the click, because the click closes the box.
            Titles << box->windowTitle();
            Texts << box->text();
            // A box without the wanted button is closed with result 0. Otherwise it would stay
            // open and the test would hang.
            if (QAbstractButton* b = box->button(m_answer))
                b->click();
            else
                box->done(0);
        });
        // An interval of 0 fires on each pass of the event loop. The timer repeats, so several
        // boxes in a row are answered too.
        m_timer.start(0);
    }
    QStringList Titles;
    QStringList Texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// A navigation bar of three groups with two items each, as designed.
void DesignBar(QTreeWidget& bar)
{
    // Deletes the items of the earlier design, so pointers to them must not be used after a call.
    bar.clear();
    for (const char* group : {"Adressen", "Termine", "Extras"}) {
        auto* g = new QTreeWidgetItem(&bar, {QString::fromLatin1(group)});
        for (int i = 1; i <= 2; ++i) {
            // The visible text and the key are built separately: group "Adressen", item 1 gives
            // the text "Adressen 1" and the key "NavBarItemAdressen_1" in the user role.
            auto* item = new QTreeWidgetItem(g, {QStringLiteral("%1 %2").arg(group).arg(i)});
            item->setData(0, Qt::UserRole, QStringLiteral("NavBarItem%1_%2").arg(group).arg(i));
        }
    }
}

// The bar as text: group(children...), hidden items marked with "-".
QString BarText(const QTreeWidget& bar)
{
    // A design bar starts as "Adressen(Adressen 1,Adressen 2) Termine(...) Extras(...)". Order,
    // nesting and hidden flags show up in the text; expansion and the current item do not and need
    // checks of their own.
    QStringList groups;
    for (int i = 0; i < bar.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* g = bar.topLevelItem(i);
        QStringList items;
        for (int c = 0; c < g->childCount(); ++c)
            items << (g->child(c)->isHidden() ? "-" : "") + g->child(c)->text(0);
        groups << (g->isHidden() ? "-" : "") + g->text(0) + "(" + items.join(",") + ")";
    }
    return groups.join(" ");
}

} // namespace

// The tests share the program's globals and one store file. Qt Test runs the slots in the order of
// their declaration, and the globals outlast each of them, so a test sets the state it depends on
// before it loads.
class TestSettings : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around every data row too, not just once per test
    // function.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row and fetches the columns by name.
    void defaultsFromAnEmptyStore_data();
    void defaultsFromAnEmptyStore();
    void emptyStoreGivesTheMainWindowItsFrame();
    void roundTripKeepsValuesAndKinds_data();
    void roundTripKeepsValuesAndKinds();
    void booleansReadAsNumbers_data();
    void booleansReadAsNumbers();
    void mainWindowAndNavigationPanel_data();
    void mainWindowAndNavigationPanel();
    void historiesAreSplitAtTabsWithoutQuotes();
    void updopeDefaultFollowsTheMode_data();
    void updopeDefaultFollowsTheMode();
    void tapiIsOffWithoutTheControl_data();
    void tapiIsOffWithoutTheControl();
    void commandLine_data();
    void commandLine();
    void passwordNeverReachesTheFile();
    void layoutColors_data();
    void layoutColors();
    void registryGroups_data();
    void registryGroups();
    void navBarLayoutRoundTrip();
    void checkVersionChange_data();
    void checkVersionChange();
    void unwritableStoreFailsTheSave();
    void filesOfTheProgramArePrivate_data();
    void filesOfTheProgramArePrivate();
    void programKeepsItsSettingsFromQuitToStart();
};

// Runs after the base class has prepared its part, so the values set here win. Each row starts
// without a store file.
void TestSettings::init()
{
    TestBase::init();
    // The filter root is derived from this one and must be set after it. The group tests also
    // expect exactly this root to be stripped.
    RegistryRoot = QStringLiteral("Software\\kelmar_cm");
    RegistryFilterRoot = RegistryRoot + QStringLiteral("\\Filter");
    ProgramVersion = QStringLiteral("1.2.0.1");
    MainConnector.RegistrySection = QStringLiteral("Database\\Interbase");
    QFile::remove(RegistryFileName());
}

void TestSettings::cleanup()
{
    // Also reached when a test stops at a failed check, so a window cannot leak into the next one.
    // Tests without a window leave the pointer null, and deleting null does nothing.
    delete Start_Form;
    Start_Form = nullptr;
    // Override cursors form a stack and one restore takes off only the top entry, hence the loop.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestSettings::defaultsFromAnEmptyStore_data()
{
    QTest::addColumn<QString>("name");
    // One column serves booleans, numbers, texts and lists. The variant has to carry the same kind
    // as the global, or the comparison in the test does not hold.
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("start window") << "StartWith" << QVariant("AC_ActualList");
    QTest::newRow("mail at start") << "StartWithMail" << QVariant(false);
    QTest::newRow("F1") << "KeyF1" << QVariant("Open");
    QTest::newRow("F4") << "KeyF4" << QVariant("MailList");
    QTest::newRow("Shift+F4") << "KeyShiftF4" << QVariant("<None>");
    QTest::newRow("tenant") << "MANDAT" << QVariant(-1);
    // A variant holding empty text, not an empty variant: the global is a text and QVariant()
    // would not equal it.
    QTest::newRow("server folder") << "ServerFolder" << QVariant(QString());
    QTest::newRow("Fon2") << "AddressFon2" << QVariant(4);
    QTest::newRow("Fon4") << "AddressFon4" << QVariant(6);
    QTest::newRow("clip delete empty") << "AddressClipDeleteEmpty" << QVariant(true);
    QTest::newRow("mail internal") << "MailUseInternal" << QVariant(true);
    QTest::newRow("mail interval") << "MailInterval" << QVariant(600);
    QTest::newRow("word wrap") << "MailWordWrap" << QVariant(80);
    // The size is kept as text, so the expected value is "20" and not the number 20.
    QTest::newRow("attachment size") << "MailAttachmentSize" << QVariant("20");
    QTest::newRow("mail format") << "MailDefaultFormat" << QVariant("Text");
    QTest::newRow("html font") << "MailHTMLFont" << QVariant("Courier New, Courier, mono");
    QTest::newRow("TAPI device") << "TAPIDeviceID" << QVariant(-1);
    QTest::newRow("TAPI internal") << "TAPIInternalCount" << QVariant(0);
    QTest::newRow("reminder on") << "ReminderActive" << QVariant(true);
    QTest::newRow("reminder minutes") << "ReminderMinutes" << QVariant(15);
    QTest::newRow("reminder interval") << "ReminderInterval" << QVariant(120);
    // This default depends on the connection mode; updopeDefaultFollowsTheMode covers both modes.
    QTest::newRow("UPDOPE single-user") << "DateUPDOPE" << QVariant(false);
    QTest::newRow("to-do all day") << "ToDoALLDAY" << QVariant(true);
    QTest::newRow("to-do hidden") << "ToDoISHIDD" << QVariant(false);
    QTest::newRow("auto update first") << "AutoUpdateAD_AddressList" << QVariant(true);
    QTest::newRow("auto update last") << "AutoUpdateSelection" << QVariant(true);
    QTest::newRow("company prefix") << "NameFIRNAMPrefix" << QVariant("- ");
    QTest::newRow("company position") << "NameFIRNAMPosition" << QVariant(4);
    QTest::newRow("first name visible") << "NameVORNAMVisible" << QVariant(true);
    QTest::newRow("last name suffix") << "NameNACNAMSuffix" << QVariant(",");
    QTest::newRow("title name") << "NameNAMTITName" << QVariant("NAMTIT");
    QTest::newRow("attachment 100") << "Attachment100" << QVariant(QString());
    QTest::newRow("template 1") << "Template1" << QVariant(QString());
    QTest::newRow("other program 50") << "Other50Command" << QVariant(QString());
    QTest::newRow("address history") << "MailAddressHistory" << QVariant(QStringList());
    QTest::newRow("location history") << "LocationHistory" << QVariant(QStringList());
    QTest::newRow("protocol") << "ConnectionProtocol" << QVariant("Local");
    QTest::newRow("user") << "ConnectionUser" << QVariant("SYSDBA");
    QTest::newRow("grid threshold") << "ConnectionMaxRecords" << QVariant(10000);
}

void TestSettings::defaultsFromAnEmptyStore()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    // Without this a loader that skipped a setting would pass unnoticed, because the global might
    // hold its default already.
    ScrambleGlobals();
    // Proves the starting point: if the scrambled value happened to equal the default, the
    // comparison after loading would show nothing.
    QVERIFY(Current(name) != expected);
    // The empty list stands for a start without command line parameters.
    LoadSettingsWith({});
    QCOMPARE(Current(name), expected);
    // Reading writes nothing.
    QVERIFY(!QFile::exists(RegistryFileName()));
}

void TestSettings::emptyStoreGivesTheMainWindowItsFrame()
{
    Start_Form = new TStart_Form;
    // Hidden beforehand so that the check further down can tell "left as it was" from "switched on
    // by the loader".
    Start_Form->PanelNavBar->hide();
    LoadSettingsWith({});
    // The work area leaves out the desktop's own bars, so the expected frame has to be computed
    // from the screen the test runs on.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(Start_Form->windowState().testFlag(Qt::WindowMaximized));
    // Restoring the window gives the frame 100, 100 and the work area less 200.
    Start_Form->setWindowState(Qt::WindowNoState);
    // On a work area of 1920 by 1080 this is a frame of 1720 by 880 at 100, 100.
    QCOMPARE(Start_Form->geometry(), QRect(100, 100, area.width() - 200, area.height() - 200));
    // The navigation panel and the tool bar keep their design.
    QCOMPARE(Start_Form->PanelNavBar->width(), 130);
    // isHidden() reports the widget's own flag. isVisible() would be false for everything here
    // because the window has not been shown.
    QVERIFY(Start_Form->PanelNavBar->isHidden());
    QVERIFY(!Start_Form->BarFunctions->isHidden());
}

void TestSettings::roundTripKeepsValuesAndKinds_data()
{
    // Most rows pick a value that differs from the default, such as 300 against 600, so a value
    // that was not stored cannot come back by chance.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("section"); // of the file
    QTest::addColumn<QString>("line");    // as the file shows it
    // In an ini file the first level of the key is the section and the deeper levels stay in the
    // line, joined by backslashes: Forms, then Start_Form\StartWithMail.
    QTest::newRow("boolean on") << "StartWithMail" << QVariant(true) << "Forms" << "Start_Form\\StartWithMail=1";
    QTest::newRow("boolean off") << "MailUseInternal" << QVariant(false) << "Mail" << "UseInternal=0";
    QTest::newRow("nested boolean") << "AutoUpdateFI_CostTree" << QVariant(false) << "Forms"
                                    << "AutoUpdate\\FI_CostTree=0";
    QTest::newRow("integer") << "MailInterval" << QVariant(300) << "Mail" << "Interval=300";
    QTest::newRow("negative integer") << "MANDAT" << QVariant(-7) << "Database" << "MANDAT=-7";
    QTest::newRow("text") << "ServerFolder" << QVariant("/srv/kelmar") << "Server" << "Folder=/srv/kelmar";
    // QSettings puts text with commas in quotes; unquoted it would be read back as a list of two
    // entries.
    QTest::newRow("text with commas") << "MailHTMLFont" << QVariant("Arial, Helvetica") << "Mail"
                                      << "HTMLFont=\"Arial, Helvetica\"";
    // The file keeps no types, so 35 looks like a number there. The comparison after loading
    // checks that it comes back as text.
    QTest::newRow("text of digits") << "MailAttachmentSize" << QVariant("35") << "Mail" << "AttachmentSize=35";
    QTest::newRow("function key") << "KeyF4" << QVariant("ProjectList") << "Forms" << "Start_Form\\KeyF4=ProjectList";
    QTest::newRow("name layout") << "NameFIRNAMPosition" << QVariant(0) << "Layout" << "Address\\FIRNAM\\Position=0";
    QTest::newRow("name layout flag") << "NameVORNAMVisible" << QVariant(false) << "Layout"
                                      << "Address\\VORNAM\\Visible=0";
    QTest::newRow("attachment 100") << "Attachment100" << QVariant("/tmp/agb.pdf") << "MailAttachment"
                                    << "File_100=/tmp/agb.pdf";
    QTest::newRow("template 100") << "Template100" << QVariant("/tmp/brief.dotx") << "OfficeTemplate"
                                  << "File_100=/tmp/brief.dotx";
    QTest::newRow("other program") << "Other1Caption" << QVariant("Rechner") << "OtherApplication"
                                   << "Caption_1=Rechner";
    QTest::newRow("reminder") << "ReminderActive" << QVariant(false) << "Reminder" << "Active=0";
}

void TestSettings::roundTripKeepsValuesAndKinds()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, section);
    QFETCH(QString, line);
    // Saving writes all settings at once, so the others are brought to their defaults first.
    LoadSettingsWith({});
    Globals().value(name).Set(value);
    SaveSettings();
    // Prints the whole section when the line is missing, which shows whether the key or the value
    // is wrong.
    QVERIFY2(SectionLines(section).contains(line), qPrintable(SectionLines(section).join("\n")));
    // The second load has to bring the value back from the file. In the row "boolean on" the junk
    // value is false, which is also the default, so only the stored 1 can give true.
    Globals().value(name).Set(Junk(value));
    LoadSettingsWith({});
    QCOMPARE(Current(name), value);
}

void TestSettings::booleansReadAsNumbers_data()
{
    // The bytes as they stand after the equals sign, including forms the program does not write
    // itself.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    // Any number other than 0 counts as on.
    QTest::newRow("other number") << QByteArray("2") << true;
    QTest::newRow("blanks") << QByteArray(" 0 ") << false;
    QTest::newRow("not a number") << QByteArray("ja") << true; // the default
}

void TestSettings::booleansReadAsNumbers()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, expected);
    // The same text goes to two settings, so the rule is checked on more than one reader call.
    WriteStoreText("[Mail]\nAlarmActive=" + stored + "\nUseInternal=" + stored + "\n");
    // Preset to the opposite, so the load has to assign it for the row to pass.
    SettingMailAlarmActive = !expected;
    LoadSettingsWith({});
    QCOMPARE(SettingMailAlarmActive, expected);
    QCOMPARE(SettingMailUseInternal, expected);
}

void TestSettings::mainWindowAndNavigationPanel_data()
{
    QTest::addColumn<QByteArray>("stored");
    // Rows that are not about the frame pass QRect(), which is invalid and switches off the
    // geometry checks in the test.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("navWidth");
    QTest::addColumn<bool>("navVisible");
    QTest::addColumn<bool>("barsVisible");
    // No navigation width is stored here, so the 130 of the design is expected.
    QTest::newRow("normal window")
        << QByteArray("[Forms]\nStart_Form\\Maximized=0\nStart_Form\\Top=30\nStart_Form\\Left=40\n"
                      "Start_Form\\Height=500\nStart_Form\\Width=700\n")
        << QRect(40, 30, 700, 500) << 130 << true << true;
    // A stored width below 50 is lifted to 50: 20 becomes 50, while 240 in the next row is taken
    // as it is.
    QTest::newRow("narrow navigation raised to 50")
        << QByteArray("[Forms]\nStart_Form\\Maximized=0\nStart_Form\\NavBar\\Width=20\n") << QRect() << 50 << true
        << true;
    QTest::newRow("wide navigation")
        << QByteArray("[Forms]\nStart_Form\\Maximized=0\nStart_Form\\NavBar\\Width=240\n") << QRect() << 240 << true
        << true;
    QTest::newRow("panels hidden")
        << QByteArray("[Forms]\nStart_Form\\Maximized=0\nStart_Form\\NavBar\\Width=210\n"
                      "Start_Form\\NavBar\\Visible=0\nStart_Form\\NavBar\\Bars=0\n")
        << QRect() << 210 << false << false;
}

void TestSettings::mainWindowAndNavigationPanel()
{
    QFETCH(QByteArray, stored);
    QFETCH(QRect, geometry);
    QFETCH(int, navWidth);
    QFETCH(bool, navVisible);
    QFETCH(bool, barsVisible);
    WriteStoreText(stored);
    // The window must exist before loading, since the loader puts frame, panel width and
    // visibility straight into its widgets.
    Start_Form = new TStart_Form;
    LoadSettingsWith({});
    QVERIFY(!Start_Form->windowState().testFlag(Qt::WindowMaximized));
    if (geometry.isValid())
        QCOMPARE(Start_Form->geometry(), geometry);
    QCOMPARE(Start_Form->PanelNavBar->width(), navWidth);
    QCOMPARE(!Start_Form->PanelNavBar->isHidden(), navVisible);
    QCOMPARE(!Start_Form->BarFunctions->isHidden(), barsVisible);

    // What was read is what the quit writes back.
    SaveSettings();
    // Opened after the save and read through QSettings directly, so an error shared by the
    // program's own reader and writer would not cancel out. Keys use slashes here where the file
    // shows backslashes.
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    // For the narrow row this is 50: the raised width replaces the 20 that was stored.
    QCOMPARE(reg.value("Forms/Start_Form/NavBar/Width").toInt(), navWidth);
    // Compared as text, because toBool() would accept "true" as well and the file is meant to hold
    // 1 or 0.
    QCOMPARE(reg.value("Forms/Start_Form/NavBar/Visible").toString(), QString(navVisible ? "1" : "0"));
    QCOMPARE(reg.value("Forms/Start_Form/Maximized").toString(), QString("0"));
    if (geometry.isValid())
        QCOMPARE(QRect(reg.value("Forms/Start_Form/Left").toInt(), reg.value("Forms/Start_Form/Top").toInt(),
                       reg.value("Forms/Start_Form/Width").toInt(), reg.value("Forms/Start_Form/Height").toInt()),
                 geometry);

    // Shown, the splitter gives the panel the stored width (as far as the
    // panel's own minimum allows).
    if (navVisible && navWidth >= Start_Form->PanelNavBar->minimumSizeHint().width()) {
        // A splitter shares out its widths only when it is laid out on screen, so the widget's own
        // width checked above is not enough. A width below the panel's minimum is skipped because
        // the splitter would widen it.
        Start_Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Start_Form));
        // value(0) gives 0 for an empty list instead of reading past its end. The panel is the
        // splitter's first widget.
        QCOMPARE(Start_Form->SplitterLeft->sizes().value(0), navWidth);
    }
}

void TestSettings::historiesAreSplitAtTabsWithoutQuotes()
{
    // The file itself contains the escapes \t, \" and \xfc, which QSettings decodes to a tab, a
    // quote and ü. The address list ends in a tab, so a third, empty entry follows.
    WriteStoreText("[Mail]\nLastAddress=\"anna@example.org\\t\\\"Maier\\\" <m@example.org>\\t\"\n"
                   "[Date]\nLastLocation=\"Raum 1\\t\\tB\\xfcro\"\n");
    LoadSettingsWith({});
    QCOMPARE(MailAddressHistory, QStringList({"anna@example.org", "Maier <m@example.org>", ""}));
    // Two tabs in a row give an empty entry in the middle; empty parts are kept, not skipped.
    QCOMPARE(LocationHistory, QStringList({"Raum 1", "", QString::fromUtf8("Büro")}));

    // Quotes put in while the program runs are dropped on saving as well, so "Berta" is written
    // bare.
    MailAddressHistory = QStringList{"\"Berta\" <b@example.org>", "c@example.org"};
    SaveSettings();
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    QCOMPARE(reg.value("Mail/LastAddress").toString(), QString("Berta <b@example.org>\tc@example.org"));
    // This list was not changed since loading, so its text must come out exactly as it went in,
    // the empty entry included.
    QCOMPARE(reg.value("Date/LastLocation").toString(), QString::fromUtf8("Raum 1\t\tBüro"));
}

void TestSettings::updopeDefaultFollowsTheMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("multi-user, missing") << "MultiUser" << QByteArray() << true;
    QTest::newRow("single-user, missing") << "SingleUser" << QByteArray() << false;
    QTest::newRow("multi-user, stored off") << "MultiUser" << QByteArray("[Date]\nUPDOPE=0\n") << false;
}

void TestSettings::updopeDefaultFollowsTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, stored);
    QFETCH(bool, expected);
    // Without stored bytes no file is written at all, and the loader has to fall back on the
    // default.
    if (!stored.isEmpty())
        WriteStoreText(stored);
    // Has to be set before loading, because the mode decides which default applies. A stored value
    // goes before the mode, as the third row shows.
    ConnectionMode = mode;
    SettingDateUPDOPE = !expected;
    LoadSettingsWith({});
    QCOMPARE(SettingDateUPDOPE, expected);
}

void TestSettings::tapiIsOffWithoutTheControl_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("control missing") << false;
    QTest::newRow("control there") << true;
}

void TestSettings::tapiIsOffWithoutTheControl()
{
    QFETCH(bool, available);
    // The store asks for telephony in both rows, so a result of off can only come from the missing
    // control.
    WriteStoreText("[TAPI]\nActive=1\n");
    TAPIAvailable = available;
    LoadSettingsWith({});
    QCOMPARE(SettingTAPIActive, available);
    // Saving writes the effective value: without the control the stored 1 is overwritten by 0.
    SaveSettings();
    QVERIFY(SectionLines("TAPI").contains(available ? "Active=1" : "Active=0"));
}

void TestSettings::commandLine_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("expected"); // User, Pass, Protocol, Server, DatabaseName
    // What the store alone gives. Rows whose parameters are ignored expect exactly this list; the
    // password is empty because the file holds none.
    const QStringList stored = {"MAIER", "", "TCP/IP", "dbhost", "/data/kelmar_cm.FB"};
    // The name is matched without regard to case, while the value keeps its own: Schulz stays
    // Schulz.
    QTest::newRow("prefix in capitals") << "MultiUser" << QStringList{"USER=Schulz"}
                                        << QStringList{"Schulz", "", "TCP/IP", "dbhost", "/data/kelmar_cm.FB"};
    QTest::newRow("every parameter, rest as typed")
        << "MultiUser"
        << QStringList{"Protocol=Local", "sErVeR=Other", "DATABASE=/srv/Kelmar.FB", "pass=Geheim"}
        << QStringList{"MAIER", "Geheim", "Local", "Other", "/srv/Kelmar.FB"};
    // Removing each occurrence of the prefix would turn "pass=xpass=y" into "xy"; expected is
    // "xpass=y". In the same way "user=USER=x" leaves "USER=x".
    QTest::newRow("only the leading prefix goes")
        << "MultiUser" << QStringList{"pass=xpass=y", "user=USER=x"}
        << QStringList{"USER=x", "xpass=y", "TCP/IP", "dbhost", "/data/kelmar_cm.FB"};
    QTest::newRow("later parameters win") << "MultiUser" << QStringList{"user=a", "user=b"}
                                          << QStringList{"b", "", "TCP/IP", "dbhost", "/data/kelmar_cm.FB"};
    // None of these begins with a name followed by an equals sign, so the stored values stay.
    QTest::newRow("prefix not at the start") << "MultiUser" << QStringList{"-user=a", "xserver=b", "user"} << stored;
    // An empty value still counts as given and replaces the stored dbhost.
    QTest::newRow("empty value") << "MultiUser" << QStringList{"server="}
                                 << QStringList{"MAIER", "", "TCP/IP", "", "/data/kelmar_cm.FB"};
    QTest::newRow("single-user mode ignores it") << "SingleUser" << QStringList{"user=Schulz", "pass=x"} << stored;
}

void TestSettings::commandLine()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, expected);
    WriteStoreText("[Database]\nInterbase\\Protocol=TCP/IP\nInterbase\\Server=dbhost\n"
                   "Interbase\\Database=/data/kelmar_cm.FB\nInterbase\\User=MAIER\n");
    // Set before loading, since the loader looks at the parameters in multi-user mode only.
    ConnectionMode = mode;
    LoadSettingsWith(parameters);
    // The order must match the column comment in the data table, as the lists are compared by
    // position.
    QCOMPARE(QStringList({MainConnector.User, MainConnector.Pass, MainConnector.Protocol, MainConnector.Server,
                          MainConnector.DatabaseName}),
             expected);
}

void TestSettings::passwordNeverReachesTheFile()
{
    ConnectionMode = QStringLiteral("MultiUser");
    LoadSettingsWith({"user=Schulz", "PASS=Geheim4711"});
    QCOMPARE(MainConnector.Pass, QString("Geheim4711"));
    // Set to the least favourable case: even with this flag on, the flag itself is stored but not
    // the password.
    MainConnector.SavePass = true;
    SaveSettings();
    // A second route that writes connection data, so both have run before the file is searched.
    Services::Login().SaveMainConnectionSettings();
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    QCOMPARE(reg.value("Database/Interbase/User").toString(), QString("Schulz"));
    QCOMPARE(reg.value("Database/Interbase/SavePass").toString(), QString("1"));
    QCOMPARE(reg.value("LastLogin/User").toString(), QString("Schulz"));
    // Searches the raw text, which would find the password under whatever key it was written. The
    // next check also rules out a key that is present but empty.
    QVERIFY(!StoreText().contains("Geheim4711"));
    QVERIFY(!reg.contains("Database/Interbase/Pass"));
    // Loading again reads no password.
    MainConnector.Pass.clear();
    LoadSettingsWith({});
    QVERIFY(MainConnector.Pass.isEmpty());
}

void TestSettings::layoutColors_data()
{
    QTest::addColumn<bool>("own");
    QTest::newRow("own colours") << true;
    QTest::newRow("style colours") << false;
}

void TestSettings::layoutColors()
{
    QFETCH(bool, own);
    // Known style colours, so that the row "style colours" has something definite to expect.
    DefaultColorDark = ColorFromQColor(QColor(49, 106, 197));
    DefaultColorMed = ColorFromQColor(QColor(111, 155, 230));
    DefaultColorLight = ColorFromQColor(QColor(216, 228, 248));
    // $00BBGGRR: blue in the high byte.
    WriteStoreText(QByteArray("[Layout]\nStyle=0\nUseOwnColor=") + (own ? "1" : "0")
                   + "\nColorDark=3351057\nColorMed=65280\nColorLight=16711680\n");
    // Black is none of the expected colours, so a colour the loader leaves out is noticed.
    ColorDark = ColorMed = ColorMedDark = ColorLight = clBlack;
    LoadLayoutColors();
    QCOMPARE(SettingLayoutStyle, 0);
    QCOMPARE(SettingLayoutUseOwnColor, own);
    QCOMPARE(ColorDark, own ? ColorFromQColor(QColor(0x11, 0x22, 0x33)) : DefaultColorDark);
    QCOMPARE(ColorMed, own ? ColorFromQColor(QColor(0, 255, 0)) : DefaultColorMed);
    QCOMPARE(ColorLight, own ? ColorFromQColor(QColor(0, 0, 255)) : DefaultColorLight);
    // This one has no key of its own in the stored text; it follows the medium colour in both
    // rows.
    QCOMPARE(ColorMedDark, ColorMed);

    // The colours are always written, as colour words.
    SettingLayoutStyle = 5;
    // Red 1, green 2, blue 3 becomes 0x030201, written in decimal as 197121.
    ColorDark = ColorFromQColor(QColor(1, 2, 3));
    SaveSettings();
    QVERIFY(SectionLines("Layout").contains("Style=5"));
    // Holds for both rows, so the colours reach the file even while the style colours are in use.
    QVERIFY(SectionLines("Layout").contains(QStringLiteral("ColorDark=%1").arg(0x030201)));
    QVERIFY(SectionLines("Layout").contains(own ? "UseOwnColor=1" : "UseOwnColor=0"));
}

void TestSettings::registryGroups_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("group");
    QTest::newRow("section") << "Forms\\Start_Form\\NavBar" << "Forms/Start_Form/NavBar";
    // A path that starts with the full root loses it, so both spellings lead to the same group.
    QTest::newRow("below the root") << "Software\\kelmar_cm\\Filter\\Table\\ADRTYP" << "Filter/Table/ADRTYP";
    // The root itself becomes the empty group, which is the top level of the store.
    QTest::newRow("the root") << "Software\\kelmar_cm" << "";
    QTest::newRow("trailing backslash") << "Grids\\" << "Grids";
}

void TestSettings::registryGroups()
{
    QFETCH(QString, section);
    QFETCH(QString, group);
    QCOMPARE(RegistryGroup(section), group);
}

void TestSettings::navBarLayoutRoundTrip()
{
    QTreeWidget bar;
    DesignBar(bar);
    const QString design = BarText(bar);
    // The user's changes: groups reordered, an item moved and hidden, a new
    // group of his own, one group expanded and active.
    QTreeWidgetItem* extras = bar.takeTopLevelItem(2);
    bar.insertTopLevelItem(0, extras);
    QTreeWidgetItem* moved = bar.topLevelItem(1)->takeChild(0); // "Adressen 1"
    extras->addChild(moved);
    // Hiding an item has no effect while it is outside a tree, so this must come after addChild().
    moved->setHidden(true);
    auto* own = new QTreeWidgetItem(&bar, {"Meine Gruppe"});
    bar.topLevelItem(2)->setExpanded(true);
    // The current item is the second child of Termine, but the layout keeps the active group only;
    // after reading, the group itself is expected to be current.
    bar.setCurrentItem(bar.topLevelItem(2)->child(1));
    const QString changed = BarText(bar);
    QCOMPARE(changed, QString("Extras(Extras 1,Extras 2,-Adressen 1) Adressen(Adressen 2) "
                              "Termine(Termine 1,Termine 2) Meine Gruppe()"));
    {
        // The braces end the store's life here, so the layout is in the file before the next block
        // opens it.
        auto reg = OpenRegistry();
        WriteNavBarLayout(*reg, &bar);
    }

    // From here on the item pointers taken above are dangling, because the bar has been cleared.
    DesignBar(bar);
    QCOMPARE(BarText(bar), design);
    QTreeWidgetItem* designItem = bar.topLevelItem(0)->child(0); // "Adressen 1", kept as object
    {
        auto reg = OpenRegistry();
        QVERIFY(ReadNavBarLayout(*reg, &bar));
    }
    QCOMPARE(BarText(bar), changed);
    // Compares addresses: reading moves the existing item to its stored place instead of building
    // a new one, so its key and other data stay with it.
    QCOMPARE(bar.topLevelItem(0)->child(2), designItem);
    QCOMPARE(designItem->data(0, Qt::UserRole).toString(), QString("NavBarItemAdressen_1"));
    QVERIFY(bar.topLevelItem(2)->isExpanded());
    QVERIFY(!bar.topLevelItem(1)->isExpanded());
    QCOMPARE(bar.currentItem(), bar.topLevelItem(2));
    Q_UNUSED(own);

    // An item the stored layout does not name goes; nothing stored keeps the bar.
    DesignBar(bar);
    // "Neu" is unknown to the stored layout, and the text after reading must equal the changed bar
    // without it.
    new QTreeWidgetItem(bar.topLevelItem(0), {"Neu"});
    {
        auto reg = OpenRegistry();
        QVERIFY(ReadNavBarLayout(*reg, &bar));
    }
    QCOMPARE(BarText(bar), changed);
    QFile::remove(RegistryFileName());
    DesignBar(bar);
    {
        auto reg = OpenRegistry();
        // The return value tells whether a layout was stored. On false the bar must not have been
        // touched.
        QVERIFY(!ReadNavBarLayout(*reg, &bar));
    }
    QCOMPARE(BarText(bar), design);
}

void TestSettings::checkVersionChange_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("quit");
    // The button the test would press. Rows that expect no question carry an answer as well; where
    // it is Yes, a wrongly asked question would also show as erased settings.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("erased");
    QTest::addColumn<bool>("barRestored");
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("same version and mode") << "1.2.0.1" << "SingleUser" << false << no << false << false << true;
    // No stored version means there is nothing to compare with: no question, nothing erased, and
    // the bar keeps its design although a layout is stored.
    QTest::newRow("first run") << "" << "" << false << no << false << false << false;
    QTest::newRow("new version, reset") << "1.1.9.0" << "SingleUser" << false << yes << true << true << false;
    QTest::newRow("new version, keep") << "1.1.9.0" << "SingleUser" << false << no << true << false << true;
    // Switching between single-user and server mode is no new version.
    QTest::newRow("other mode, same version") << "1.2.0.1" << "MultiUser" << false << yes << false << false << true;
    QTest::newRow("new version and other mode") << "1.1.9.0" << "MultiUser" << false << yes << true << true << false;
    // With a quit under way the check does nothing, not even restore the bar.
    QTest::newRow("quitting") << "1.1.9.0" << "SingleUser" << true << yes << false << false << false;
}

void TestSettings::checkVersionChange()
{
    QFETCH(QString, version);
    QFETCH(QString, type);
    QFETCH(bool, quit);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, erased);
    QFETCH(bool, barRestored);

    QTreeWidget bar;
    DesignBar(bar);
    const QString design = BarText(bar);
    // One hidden group is enough to tell the stored layout from the design.
    bar.topLevelItem(1)->setHidden(true);
    const QString stored = BarText(bar);
    // CheckVersionChange() takes no arguments; the bar is handed to it through this global.
    NavBarControl = &bar;
    {
        auto reg = OpenRegistry();
        WriteNavBarLayout(*reg, &bar);
        WriteRegString(*reg, "LastLogin", "Version", version);
        WriteRegString(*reg, "LastLogin", "Type", type);
        // These three entries stand for the display settings a reset removes: filters, grids and
        // tree lists.
        WriteRegString(*reg, RegistryFilterRoot + "\\Table\\ADRTYP", "Values", "1");
        WriteRegString(*reg, "Grids\\AD_AddressList_Form\\TableView", "Columns", "3");
        WriteRegString(*reg, "TreeList\\PJ_ProjectTree_Form", "Expanded", "1");
        // A real setting, not a matter of display. It has to survive a reset, so it is expected in
        // every row.
        WriteRegInteger(*reg, "Mail", "Interval", 90);
    }
    // Back to the design, so that only a restored layout can make Termine hidden again.
    DesignBar(bar);
    QuitRequested = quit;

    // Has to be in place before the check, which blocks while its question is open.
    MessageAnswer answers{QMessageBox::StandardButton(answer)};
    CheckVersionChange();

    QCOMPARE(!answers.Texts.isEmpty(), asked);
    if (asked) {
        QCOMPARE(answers.Texts.size(), 1);
        QCOMPARE(answers.Titles.first(), QString("Frage"));
        QCOMPARE(answers.Texts.first(),
                 QString::fromUtf8("Eine neue Version wird verwendet.\r\nSollen die lokalen Einstellungen "
                                   "zurückgesetzt werden?\r\n\r\nHinweis:\r\nDies hat keinen Einfluss auf Daten, "
                                   "sondern nur auf die lokale Darstellung."));
    }
    // Opened only after the check, so it reads the file as the check left it.
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    QCOMPARE(reg.contains("Filter/Table/ADRTYP/Values"), !erased);
    QCOMPARE(reg.contains("Grids/AD_AddressList_Form/TableView/Columns"), !erased);
    QCOMPARE(reg.contains("TreeList/PJ_ProjectTree_Form/Expanded"), !erased);
    QCOMPARE(reg.value("Mail/Interval").toInt(), 90);
    QCOMPARE(BarText(bar), barRestored ? stored : design);

    // The run ends without saving the settings (a crash): the next start
    // does not ask again.
    if (asked) {
        MessageAnswer again{QMessageBox::No};
        // Passes only if the check itself records the running version once the question has been
        // answered, without waiting for SaveSettings().
        CheckVersionChange();
        QVERIFY(again.Texts.isEmpty());
    }
}

void TestSettings::unwritableStoreFailsTheSave()
{
    // A folder where the file should be: the store cannot be written.
    QVERIFY(QDir().mkpath(RegistryFileName()));
    // The failure has to reach the caller as an exception; a silent return would let lost settings
    // go unnoticed.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSettings());
    // init() could not clear this away, since QFile::remove() does not delete a folder. With it
    // gone, the same call must succeed, so a failed save leaves nothing behind that blocks the
    // next.
    QVERIFY(QDir(RegistryFileName()).removeRecursively());
    SaveSettings();
    QVERIFY(QFileInfo(RegistryFileName()).isFile());
}

void TestSettings::programKeepsItsSettingsFromQuitToStart()
{
    QCoreApplication::setApplicationVersion("1.2.0.1");
    // Lives through both runs. A question would be answered with No instead of blocking the test,
    // and the last checks still report it.
    MessageAnswer answers(QMessageBox::No);
    const auto start = [] {
        // The quit of the first run leaves this flag set, and with it set the second start would
        // count as quitting.
        QuitRequested = false;
        Start_Form = new TStart_Form;
        Start_Form->FormCreate(Start_Form);
        Start_Form->show(); // as the program's main does
        // Two passes, so that work the first one merely schedules also gets its turn before the
        // checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return Start_Form;
    };

    // First run: everything from the defaults; the user changes a few things.
    TStart_Form* form = start();
    QCOMPARE(SettingMailInterval, 600);
    QCOMPARE(SettingStartWith, QString("AC_ActualList"));
    QVERIFY(!form->PanelNavBar->isHidden());
    SettingMailInterval = 300;
    SettingToDoALLDAY = false;
    // Index 2 is the third program. Its caption and command are filled in and the last field stays
    // empty.
    OtherApplications[2] = {"Rechner", "gnome-calculator", ""};
    // Goes through the menu action, as a user would, so the link from action to panel is tested
    // along with the saving.
    form->ViewNavBar->trigger();
    QVERIFY(form->PanelNavBar->isHidden());
    form->dxNavBar->topLevelItem(3)->setHidden(true);
    // Kept as a copy, because the form and its items are deleted between the runs and the second
    // run compares against it.
    const QString hiddenItem = form->dxNavBar->topLevelItem(3)->text(0);
    form->QuitApplication(true);
    QVERIFY(QuitRequested);

    // The quit wrote the store with its sections and values.
    QVERIFY(QFile::exists(RegistryFileName()));
    QSettings reg(RegistryFileName(), QSettings::IniFormat);
    const QStringList sections = reg.childGroups();
    // Passing the name as the message shows which section is missing.
    for (const char* s : {"Forms", "Database", "Server", "Layout", "Address", "Mail", "MailAttachment", "TAPI",
                          "Reminder", "Date", "ToDo", "OtherApplication", "OfficeTemplate", "LastLogin", "NavBars"})
        QVERIFY2(sections.contains(s), s);
    QCOMPARE(reg.value("Mail/Interval").toInt(), 300);
    QCOMPARE(reg.value("ToDo/ALLDAY").toString(), QString("0"));
    QCOMPARE(reg.value("Forms/Start_Form/NavBar/Visible").toString(), QString("0"));
    QCOMPARE(reg.value("LastLogin/Version").toString(), QString("1.2.0.1"));
    QCOMPARE(reg.value("LastLogin/Type").toString(), QString("SingleUser"));
    QCOMPARE(reg.value("Database/Interbase/User").toString(), QString("SYSDBA"));
    // The window goes first, then the service modules, so the second run builds both anew as a new
    // process would.
    delete Start_Form;
    FreeServiceModules();

    // Second run: the changed values come back.
    SettingMailInterval = 1;
    SettingToDoALLDAY = true;
    OtherApplications[2] = {};
    form = start();
    QCOMPARE(SettingMailInterval, 300);
    QCOMPARE(SettingToDoALLDAY, false);
    QCOMPARE(OtherApplications[2].Command, QString("gnome-calculator"));
    // The menu of other programs is expected to show as soon as one entry has been loaded.
    QVERIFY(form->MenuOtherApplication->menuAction()->isVisible());
    QVERIFY(form->PanelNavBar->isHidden());
    QCOMPARE(form->dxNavBar->topLevelItem(3)->text(0), hiddenItem);
    QVERIFY(form->dxNavBar->topLevelItem(3)->isHidden());
    QVERIFY(answers.Texts.isEmpty());
    // Cleared for the tests that follow, since this array is not reset by cleanup().
    OtherApplications[2] = {};
}

namespace {
// The permissions that group and others hold.
QFile::Permissions Shared(const QString& path)
{
    // The owner's bits are masked out, so an empty result means that nobody but the owner has any
    // access.
    return QFileInfo(path).permissions()
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
           | QFile::ExeOther);
}
}

void TestSettings::filesOfTheProgramArePrivate_data()
{
    QTest::addColumn<bool>("closed");
    // The file can be written at two moments: in CloseRegistry(), or when the store object is
    // destroyed at the end of its scope. Both must give the same permissions.
    QTest::newRow("closed after writing") << true;
    QTest::newRow("written when the store goes") << false;
}

void TestSettings::filesOfTheProgramArePrivate()
{
    QFETCH(bool, closed);
    const QString folder = QFileInfo(RegistryFileName()).path();
    // With the folder gone as well, the program has to create folder and file itself, so the
    // permissions checked are those it sets and not ones left by an earlier test.
    QDir(folder).removeRecursively();
    {
        auto reg = OpenRegistry();
        WriteRegString(*reg, "Database\\Interbase", "User", "SYSDBA");
        if (closed)
            CloseRegistry(*reg);
    }
    QVERIFY(QFile::exists(RegistryFileName()));
    QCOMPARE(Shared(RegistryFileName()), QFile::Permissions());
    QCOMPARE(Shared(folder), QFile::Permissions());
    // A second write replaces the file and keeps it private.
    SaveSettings();
    QCOMPARE(Shared(RegistryFileName()), QFile::Permissions());

    // The scratch folder and the program's folder above it.
    const QTemporaryDir documents;
    // Neither kelmar_cm nor Temp exists yet, so a single call creates both levels, and both are
    // checked. The temporary folder around them is deleted when the test ends.
    TempFolder = documents.filePath("kelmar_cm/Temp");
    CreateTempFolder();
    QVERIFY(QFileInfo(TempFolder).isDir());
    QCOMPARE(Shared(TempFolder), QFile::Permissions());
    QCOMPARE(Shared(documents.filePath("kelmar_cm")), QFile::Permissions());
}

// A class with Q_OBJECT defined in a source file needs its moc file included after it, hence the
// include that follows.
KC_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
