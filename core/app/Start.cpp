/*
 * Carries the main window from start-up to quit. RunMainWindow creates it, FormCreate runs the
 * traced start-up steps up to the login and the mail set-up, and a posted message lets StartupEnd
 * finish once the message loop runs. After that, menus, navigation bar and tray icon lead to
 * OpenChildForm, which keeps one working window in PanelData. An application-wide event filter
 * stores changed records and reloads data on posted messages. QuitApplication ends it all; the
 * global QuitRequested is shared by these stages and stops whichever one is running.
 */
#include "core/app/Start.h"
#include "core/app/Global_Bar.h"

#include "core/app/FM_FunctionKey.h"
#include "core/app/FM_Info1.h"
#include "core/app/FM_Test.h"
#include "core/app/FM_Update.h"
#include "core/app/MakerPages.h"
#include "core/app/FM_StartScreen.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/layout/Icons.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/IBConnector.h"
#include "core/app/Global_Variables.h"
#include "core/language/Global_Language.h"
#include "core/util/Globals.h"
#include "core/app/OtherApplications.h"
#include "core/app/ServiceModules.h"
#include "core/services/ArchiveService.h"
#include "core/services/CampaignService.h"
#include "core/services/CatalogueService.h"
#include "core/services/FilterService.h"
#include "core/services/HelpService.h"
#include "core/services/LoginService.h"
#include "core/services/MailService.h"
#include "core/services/NavigationService.h"
#include "core/services/RightsService.h"
#include "core/services/SchedulerService.h"
#include "core/services/StyleService.h"
#include "core/services/TelephonyService.h"
#include "core/services/TenantService.h"
#include "core/services/UserEditorService.h"
#include "core/app/TempFolder.h"
#include "core/language/Translation.h"
#include "core/app/WorkingWindows.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/forms/ModalEnd.h"
#include "platform/ib/IBBackgroundJobs.h"
#include "platform/shell/QuitSignals.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/grid/GridSupport.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <concepts>
#include <functional>
#include <utility>

namespace {
// Mouse messages of the tray icon beyond the two the callback acts on.
constexpr int LeftButtonDoubleClick = 515;
constexpr int MiddleButtonDown = 519;

const QString NavBarItemPrefix = QStringLiteral("NavBarItem");

// While a modal window is open, or the message loop of one still runs, the
// mouse and the keys cannot reach the main window, but the accessibility
// interface (a screen reader presses a tool button by its action) and the
// tray icon still can. Closing the working window then would free the dialog
// that runs under it a second time. So every action of the main window is
// refused as a click on the blocked window is: the modal window comes to the
// front and nothing else happens.
bool RefusedWhileModal()
{
    if (!ModalWindowsOpen())
        return false;
    // The message loop of a modal window can outlast the window, so there may be nothing to raise;
    // the action is refused with a beep all the same.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    QApplication::beep();
    return true;
}

// The one guard of the main window's actions, as the callable for connect():
// refused while a modal window is open (above), an exception shown in the
// standard error message.
template <class F> auto MainAction(F f)
{
    // The constraint hands on f's own parameter list, so that handlers without parameters and one
    // that takes a tree item both fit their signals. The lambda is mutable because f is stored by
    // value and may change its state when called.
    return Guarded([f = std::move(f)]<class... A>(A&&... args) mutable
                       requires std::invocable<F&, A...>
                   {
                       // Tested when the action is triggered, not when it is connected, so one
                       // connection serves the whole life of the window.
                       if (!RefusedWhileModal())
                           std::invoke(f, std::forward<A>(args)...);
                   });
}

template <class T> auto MainAction(T* object, void (T::*method)())
{
    return MainAction([object, method] { (object->*method)(); });
}

// One step of the start-up: noted in the trace, then run.
void Step(const char* name, const std::function<void()>& action = {})
{
    // Noted before the action runs, so after a failure the last entry of StartupLog names the step
    // that failed. Some steps are noted without an action and their code follows the call.
    StartupLog << QString::fromLatin1(name);
    if (action)
        action();
}

// Hands every event of the application to the main window's hook.
class TMessageHook : public QObject {
public:
    // The form is also the parent: the hook is deleted with it, and Qt then drops the filter, so
    // m_form does not outlive the window it points to.
    explicit TMessageHook(TStart_Form* form) : QObject(form), m_form(form) {}
    // Sees the events of every object in the application, so the work behind it has to leave early
    // for ordinary events. Exceptions are caught here because they must not travel through Qt's
    // event delivery.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Storing a change can fail (a lock conflict): reported here, the
        // event goes on.
        RunGuarded([this, event] { m_form->ApplicationMessage(event); });
        return false;
    }

private:
    TStart_Form* m_form;
};
}

// Builds widgets, timers and tray icon only; whatever needs services, settings or a login waits
// for FormCreate. The panels are built before the status bar, whose first panel takes its width
// from PanelNavBar.
TStart_Form::TStart_Form(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Start_Form"));
    setWindowTitle(QStringLiteral("kelmar_cm"));
    setMinimumSize(400, 300);
    setContextMenuPolicy(Qt::NoContextMenu); // the bars are not customisable
    BuildMenus();
    BuildPanels();
    BuildStatusBar();
    InstallKeyPreview(this);

    TimerReminder = new QTimer(this);
    TimerReminder->setObjectName(QStringLiteral("TimerReminder"));
    TimerMail = new QTimer(this);
    TimerMail->setObjectName(QStringLiteral("TimerMail"));
    // Ten seconds each. The timers are not started here; StartupEnd asks whether the reminder
    // timer is active before it makes a first check.
    for (QTimer* t : {TimerReminder, TimerMail})
        t->setInterval(10000);
    connect(TimerReminder, &QTimer::timeout, this, Guarded(this, &TStart_Form::TimerReminderTimer));
    connect(TimerMail, &QTimer::timeout, this, Guarded(this, &TStart_Form::TimerMailTimer));

    // The mail engine prepares the icon and adds it when new mail arrived.
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    // Translates the reason of the click into a mouse message number. A reason not listed stays 0,
    // which TrayIconCallback ignores, as it does the double and the middle click.
    connect(TrayIcon, &QSystemTrayIcon::activated, this, Guarded([this](QSystemTrayIcon::ActivationReason reason) {
        int mouse = 0;
        switch (reason) {
        case QSystemTrayIcon::Trigger: mouse = Msg::LeftButtonDown; break;
        case QSystemTrayIcon::Context: mouse = Msg::RightButtonDown; break;
        case QSystemTrayIcon::DoubleClick: mouse = LeftButtonDoubleClick; break;
        case QSystemTrayIcon::MiddleClick: mouse = MiddleButtonDown; break;
        default: break;
        }
        // Posted instead of called, so that event() handles it in a later pass of the message loop
        // and checks for modal windows at that moment.
        PostMessage(this, Msg::TrayIcon, qintptr(1), qintptr(mouse));
    }));
}

TStart_Form::~TStart_Form()
{
    // The global is cleared only if it still means this window. Code that runs late, such as the
    // quit signal and QuitProgramLater, tests it before use.
    if (Start_Form == this)
        Start_Form = nullptr;
}

void TStart_Form::BuildMenus()
{
    // Makes one menu entry. A null handler leaves the action unconnected, and the code further
    // down has to connect it. The object name is more than a label: the two helpers below send it
    // as the command.
    const auto make = [this](QMenu* menu, const char* name, const QString& caption,
                             void (TStart_Form::*handler)(), const char* icon = nullptr) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (icon)
            action->setIcon(ProgramIcon(QLatin1String(icon)));
        if (handler)
            connect(action, &QAction::triggered, this, MainAction(this, handler));
        menu->addAction(action);
        return action;
    };
    // This helper and the next pass the action's object name to the service when clicked, so
    // renaming such an action changes the command the service receives.
    const auto helpWindow = [this](QAction* action) {
        connect(action, &QAction::triggered, this,
                MainAction([action] { Services::Help().ShowHelpWindow(action->objectName()); }));
    };
    const auto navBarCommand = [this](QAction* action) {
        connect(action, &QAction::triggered, this,
                MainAction([action] { Services::Navigation().NavBarCommand(action->objectName()); }));
    };
    // The path is copied into the lambda, since the click comes long after BuildMenus has
    // returned.
    const auto webPage = [this](QAction* action, const QString& path) {
        connect(action, &QAction::triggered, this, MainAction([path] { OpenMakerPage(path); }));
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("BarStart"));

    MenuFile = bar->addMenu(QStringLiteral("&Datei"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    FileOpen = make(MenuFile, "FileOpen", QStringLiteral("Ö&ffnen"), &TStart_Form::FileOpenClick, "document-open");
    FileClose = make(MenuFile, "FileClose", QStringLiteral("&Schliessen"), &TStart_Form::FileCloseClick,
                     "document-close");
    FileClose->setShortcut(QKeySequence(Qt::Key_F8));
    MenuFile->addSeparator();
    FileQuit = make(MenuFile, "FileQuit", QStringLiteral("&Beenden"), &TStart_Form::FileQuitClick,
                    "application-exit");

    MenuView = bar->addMenu(QStringLiteral("&Ansicht"));
    MenuView->setObjectName(QStringLiteral("MenuView"));
    ViewCampaign = make(MenuView, "ViewCampaign", QStringLiteral("&Kampagnen"), &TStart_Form::ViewCampaignClick,
                        "mail-send");
    ViewFolder = make(MenuView, "ViewFolder", QStringLiteral("&Sammelmappen"), &TStart_Form::ViewFolderClick,
                      "folder");
    ViewBar = make(MenuView, "ViewBar", QStringLiteral("S&ymbolleiste"), &TStart_Form::ViewBarClick,
                   "view-list-details");
    ViewNavBar = make(MenuView, "ViewNavBar", QStringLiteral("&Auswahlleiste"), &TStart_Form::ViewNavBarClick,
                      "view-list-tree");
    MenuNavBarEdit = MenuView->addMenu(QStringLiteral("Auswahlleiste &bearbeiten"));
    MenuNavBarEdit->setObjectName(QStringLiteral("MenuNavBarEdit"));
    ViewNavBarLarge = make(MenuNavBarEdit, "ViewNavBarLarge", QStringLiteral("&Grosse Symbole"), nullptr);
    ViewNavBarSmall = make(MenuNavBarEdit, "ViewNavBarSmall", QStringLiteral("&Kleine Symbole"), nullptr);
    ViewNavBarAdd = make(MenuNavBarEdit, "ViewNavBarAdd", QStringLiteral("&Neue Gruppe"), nullptr);
    ViewNavBarEdit = make(MenuNavBarEdit, "ViewNavBarEdit", QStringLiteral("Gruppe &ändern"), nullptr);
    ViewNavBarDelete = make(MenuNavBarEdit, "ViewNavBarDelete", QStringLiteral("Gruppe &löschen"), nullptr);
    ViewNavBarReset = make(MenuNavBarEdit, "ViewNavBarReset", QStringLiteral("&Zurücksetzen"), nullptr);
    for (QAction* a : {ViewNavBarLarge, ViewNavBarSmall, ViewNavBarAdd, ViewNavBarEdit, ViewNavBarDelete, ViewNavBarReset})
        navBarCommand(a);

    MenuExtras = bar->addMenu(QStringLiteral("E&xtras"));
    MenuExtras->setObjectName(QStringLiteral("MenuExtras"));
    ExtrasChangeMANDAT = make(MenuExtras, "ExtrasChangeMANDAT", QStringLiteral("&Mandant wechseln"),
                              &TStart_Form::ExtrasChangeMANDATClick, "system-users");
    ExtrasSetup = make(MenuExtras, "ExtrasSetup", QStringLiteral("&Einstellungen"), &TStart_Form::ExtrasSetupClick,
                       "configure");
    ExtrasDialTAPI = make(MenuExtras, "ExtrasDialTAPI", QStringLiteral("&TAPI Telefon"),
                          &TStart_Form::ExtrasDialTAPIClick, "phone");
    ExtrasDialTAPI->setVisible(false); // shown when telephony opens a line

    MenuOtherApplication = bar->addMenu(QStringLiteral("A&nwendungen"));
    MenuOtherApplication->setObjectName(QStringLiteral("MenuOtherApplication"));
    // The entries are rebuilt each time the menu opens, so changed settings show up without
    // further notice. The menu's own visibility is separate: UpdateOtherApplicationMenu sets it.
    connect(MenuOtherApplication, &QMenu::aboutToShow, this,
            Guarded(this, &TStart_Form::MenuOtherApplicationListGetData));
    MenuOtherApplication->menuAction()->setVisible(false);

    MenuWindow = bar->addMenu(QStringLiteral("&Fenster"));
    MenuWindow->setObjectName(QStringLiteral("MenuWindow"));
    connect(MenuWindow, &QMenu::aboutToShow, this, Guarded(this, &TStart_Form::MenuWindowListGetData));

    MenuHelp = bar->addMenu(QStringLiteral("&Hilfe"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    HelpFunctionKey = make(MenuHelp, "HelpFunctionKey", QStringLiteral("&Funktionstasten"), nullptr,
                           "help-contents");
    HelpDocumentation = make(MenuHelp, "HelpDocumentation", QStringLiteral("&Dokumentation (Internet)"), nullptr,
                             "help-about");
    HelpKelmar = make(MenuHelp, "HelpKelmar", QString::fromLatin1(MakerWebAddress), nullptr);
    HelpNewsletter = make(MenuHelp, "HelpNewsletter", QStringLiteral("kelmar &Newsletter"), nullptr);
    MenuHelp->addSeparator();
    HelpUpdate = make(MenuHelp, "HelpUpdate", QStringLiteral("Nach neueren &Versionen suchen"), nullptr);
    HelpInfos = make(MenuHelp, "HelpInfos", QStringLiteral("&Infos"), nullptr);
    HelpTest = make(MenuHelp, "HelpTest", QStringLiteral("&Test"), nullptr);
    HelpLanguageInfo = make(MenuHelp, "HelpLanguageInfo", QStringLiteral("Übersetzungsf&ehler"), nullptr);
    HelpLanguageDouble = make(MenuHelp, "HelpLanguageDouble", QStringLiteral("Doppelte Ü&bersetzungen"), nullptr);
    HelpLanguageFile = make(MenuHelp, "HelpLanguageFile", QStringLiteral("Übersetzungsdateien ver&gleichen"), nullptr);
    connect(HelpFunctionKey, &QAction::triggered, this, MainAction([] { ShowFunctionKeyForm(); }));
    connect(HelpUpdate, &QAction::triggered, this, MainAction([] { ShowUpdateForm(); }));
    connect(HelpInfos, &QAction::triggered, this, MainAction([] { ShowInfo1Form(); }));
    connect(HelpTest, &QAction::triggered, this, MainAction([] { ShowTestForm(); }));
    for (QAction* a : {HelpLanguageInfo, HelpLanguageDouble, HelpLanguageFile})
        helpWindow(a);
    webPage(HelpDocumentation, QLatin1String(MakerDocumentationPath));
    webPage(HelpKelmar, QString());
    webPage(HelpNewsletter, QLatin1String(MakerNewsletterPath));
    for (QAction* a : {HelpTest, HelpLanguageInfo, HelpLanguageDouble, HelpLanguageFile})
        a->setVisible(false); // shown in debug mode

    BarFunctions = new QToolBar(QStringLiteral("Funktionen"), this);
    BarFunctions->setObjectName(QStringLiteral("BarFunctions"));
    BarFunctions->setMovable(false);
    BarFunctions->setFloatable(false);
    // The tool bar takes the same QAction objects as the menus, so hiding one, as the user rights
    // do with the campaigns and the folders, removes it from both places at once.
    BarFunctions->addAction(FileQuit);
    BarFunctions->addSeparator();
    BarFunctions->addActions({FileOpen, FileClose});
    BarFunctions->addSeparator();
    BarFunctions->addActions({ViewCampaign, ViewFolder, ViewBar, ViewNavBar});
    BarFunctions->addSeparator();
    BarFunctions->addActions({ExtrasChangeMANDAT, ExtrasSetup});
    BarFunctions->addSeparator();
    BarFunctions->addAction(ExtrasDialTAPI);
    BarFunctions->addSeparator();
    BarFunctions->addActions({HelpFunctionKey, HelpDocumentation});
    addToolBar(Qt::TopToolBarArea, BarFunctions);
}

void TStart_Form::BuildPanels()
{
    SplitterLeft = new QSplitter(Qt::Horizontal, this);
    SplitterLeft->setObjectName(QStringLiteral("SplitterLeft"));
    SplitterLeft->setChildrenCollapsible(false);

    PanelNavBar = new QWidget(SplitterLeft);
    PanelNavBar->setObjectName(QStringLiteral("PanelNavBar"));
    // Lets eventFilter see the panel's resizing, by which the first status panel follows the width
    // of the navigation bar.
    PanelNavBar->installEventFilter(this);
    auto* navLayout = new QVBoxLayout(PanelNavBar);
    navLayout->setContentsMargins(0, 0, 0, 0);
    dxNavBar = CreateNavBar(PanelNavBar);
    // An item without a key opens nothing; for the others the stored name goes to
    // dxNavBarLinkClick, which strips the prefix.
    connect(dxNavBar, &QTreeWidget::itemClicked, this, MainAction([this](QTreeWidgetItem* item) {
        if (!NavBarItemKey(item).isEmpty())
            dxNavBarLinkClick(item->data(0, NavBarRole::Name).toString());
    }));
    navLayout->addWidget(dxNavBar);

    PanelMain = new QWidget(SplitterLeft);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto* mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    LabelHeader = new QLabel(PanelMain);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    LabelHeader->setFixedHeight(21);
    LabelHeader->setAlignment(Qt::AlignCenter);
    // Without this the background colour that ApplyLayoutStyle puts into the palette would not be
    // painted.
    LabelHeader->setAutoFillBackground(true);
    QFont bold = LabelHeader->font();
    bold.setBold(true);
    LabelHeader->setFont(bold);
    QPalette headerPalette = LabelHeader->palette();
    headerPalette.setColor(QPalette::WindowText, Qt::white);
    LabelHeader->setPalette(headerPalette);
    mainLayout->addWidget(LabelHeader);
    PanelData = new QWidget(PanelMain);
    PanelData->setObjectName(QStringLiteral("PanelData"));
    PanelData->setAutoFillBackground(true);
    QPalette dataPalette = PanelData->palette();
    dataPalette.setColor(QPalette::Window, Qt::white);
    PanelData->setPalette(dataPalette);
    auto* dataLayout = new QVBoxLayout(PanelData); // holds a maximized working window
    dataLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(PanelData, 1);

    // When the window grows, the extra width goes to the main panel and the navigation bar keeps
    // its own.
    SplitterLeft->setStretchFactor(0, 0);
    SplitterLeft->setStretchFactor(1, 1);
    SplitterLeft->setSizes({130, 1000});
    // The splitter has not laid out its children yet; setting the size here makes width() return
    // 130 already, which the status bar and the default of the stored width build on.
    PanelNavBar->resize(130, PanelNavBar->height());
    setCentralWidget(SplitterLeft);
}

void TStart_Form::BuildStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(24);
    auto* panel0 = new QLabel(StatusBar);
    panel0->setAlignment(Qt::AlignCenter);
    // Panel 0 is the fixed one whose width follows the navigation bar; the second panel merely
    // takes the remaining space until UpdateStatusBar replaces it.
    AddStatusPanel(panel0, 119, true);
    AddStatusPanel(new QLabel(StatusBar), 10, false);
}

// The order of the calls decides the index by which a panel is addressed later: 0 is the first
// panel, the mail editors follow from 1, and the stretching panel comes last.
QWidget* TStart_Form::AddStatusPanel(QWidget* panel, int width, bool fixed)
{
    if (fixed) {
        panel->setFixedWidth(width);
        StatusBar->addWidget(panel, 0);
    } else {
        panel->setMinimumWidth(width);
        StatusBar->addWidget(panel, 1);
    }
    m_statusPanels.append(panel);
    return panel;
}

int TStart_Form::StatusPanelWidth(int index) const
{
    // A fixed width sets the minimum width as well, so this one value serves both kinds of panel.
    // An index outside the list gives 0.
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels[index]->minimumWidth() : 0;
}

namespace {
// Texts of the panels are shown as they are: neither markup of a label nor
// an "&" of a button (a mail's subject, a tenant's name) is read.
void PutPanelText(QWidget* panel, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(panel)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto* button = qobject_cast<QToolButton*>(panel)) {
        // A button reads a single "&" as the mark of a shortcut key, so "A & B" is stored as "A &&
        // B"; PanelText turns it back.
        button->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
}

QString PanelText(const QWidget* panel)
{
    if (auto* label = qobject_cast<const QLabel*>(panel))
        return label->text();
    if (auto* button = qobject_cast<const QToolButton*>(panel))
        return button->text().replace(QLatin1String("&&"), QLatin1String("&"));
    return QString();
}
} // namespace

QString TStart_Form::StatusPanelText(int index) const
{
    if (index < 0 || index >= m_statusPanels.size())
        return QString();
    return PanelText(m_statusPanels[index]);
}

void TStart_Form::SetStatusPanelText(int index, const QString& text)
{
    if (index < 0 || index >= m_statusPanels.size())
        return;
    PutPanelText(m_statusPanels[index], text);
    // Panel 0 alone grows with its text; the others keep the width they were given.
    if (index == 0)
        FitFirstStatusPanel();
}

void TStart_Form::FitFirstStatusPanel()
{
    // The navigation panel can be resized before the status bar exists, and then there is nothing
    // to fit.
    if (m_statusPanels.isEmpty())
        return;
    QWidget* panel = m_statusPanels[0];
    // The larger of two widths wins. With a navigation bar of 130 the base is 128: a text of 90
    // pixels needs 106 and leaves 128, a text of 150 needs 166 and widens the panel to that.
    const int base = PanelNavBar ? qMax(0, PanelNavBar->width() - 2) : 119;
    const int text = panel->fontMetrics().horizontalAdvance(StatusPanelText(0)) + 16;
    panel->setFixedWidth(qMax(base, text));
}

int TStart_Form::ComposerPanelWidth(int statusBarWidth, int panel0Width, int count)
{
    if (count <= 0)
        return 0;
    // Shares the space right of panel 0 evenly, between 100 and 250 pixels each. For a bar of 1000
    // and a first panel of 128: two editors would get 436 and are cut to 250, four get 218, ten
    // would get 87 and are raised to 100.
    return qMin(qMax((statusBarWidth - panel0Width) / count, 100), 250);
}

// ---------------------------------------------------------------- start-up

void InstallQuitSignals(QWidget* iOwner)
{
    new TQuitSignals(
        [] {
            RunGuarded([] {
                // A signal before the window exists is ignored, and so is one that comes while a
                // quit is already under way.
                if (!Start_Form || QuitRequested)
                    return;
                if (Start_Form->isVisible()) {
                    Start_Form->QuitApplication(true);
                    return;
                }
                // The window is not shown yet, so the start-up is still running, perhaps inside
                // the login or tenant dialog. Ending the dialogs lets FormCreate go on, and its
                // next test of the flag leaves the start-up.
                QuitRequested = true;
                EndModalWindows({});
            });
        },
        iOwner);
}

// Runs the program from the creation of the main window to its release and returns the exit code:
// 1 when a start-up step failed, 0 when the user gave up during the login or tenant dialog,
// otherwise the result of the message loop.
int RunMainWindow()
{
    // Database work that takes long shows the progress window with
    // "Abbrechen".
    InstallLongWorkWindow();
    Start_Form = new TStart_Form;
    bool started = false;
    // A failing step ends the start-up with the standard error message.
    RunGuarded([&started] {
        Start_Form->FormCreate(Start_Form);
        started = true;
    });
    int result = started ? 0 : 1;
    if (!started) {
        // The flag keeps the message loop below from being entered after a failed start.
        QuitRequested = true;
        delete FM_StartScreen_Form;
        FM_StartScreen_Form = nullptr;
        // Override cursors form a stack, and the failed step may have left several on it, so they
        // are taken off until none is left.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    if (!QuitRequested) {
        Start_Form->show();
        result = TApplication::exec();
    }
    // The window goes before the modules: its timers, its event filter and its working window end
    // with it and cannot call into modules that are already freed.
    delete Start_Form;
    FreeServiceModules();
    // The windows that the quit only hid are not deleted: their background
    // counts would hold the end of the program until they finished (the
    // commits of the quit and of the modules' end start them anew).
    CancelAllBackgroundJobs();
    return result;
}

// The order of the steps matters: modules come before the settings, the settings before the style,
// the login before whatever depends on the user's name or rights. An exception in a step leaves
// the method and ends the start in RunMainWindow. The two tests of QuitRequested follow the
// dialogs in which the user can give up.
void TStart_Form::FormCreate(QObject* sender)
{
    Step("Cursor");
    // The wait cursor stays beyond this method; StartupEnd restores it, or RunMainWindow after a
    // failed start.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Step("StartScreen");
    FM_StartScreen_Form = new TFM_StartScreen_Form;
    FM_StartScreen_Form->show();
    // The message loop does not run yet, so the start screen would stay empty without being
    // painted at once.
    FM_StartScreen_Form->repaint();
    Step("CreateServiceModules", CreateServiceModules);
    Step("InitVariables", InitVariables);
    Step("TranslatePopupMenus", [] { Services::Filters().TranslatePopupMenus(); });
    Step("DebugButtons");
    if (DebugMode)
        for (QAction* a : {HelpTest, HelpLanguageInfo, HelpLanguageDouble, HelpLanguageFile})
            a->setVisible(true);
    Step("InitFormula", [] { Services::Archive().InitFormula(); });
    Step("InstallMessageHook");
    // Placed before the settings, the login and the mail steps, so that messages posted by them
    // are handled when they are delivered.
    InstallMessageHook();
    Step("TranslateForm");
    TranslateForm(this);
    TranslateNavBar(dxNavBar);
    Step("CreateTAPI", [] { Services::Telephony().CreateTAPI(); });
    Step("NavBarPopup");
    Services::Navigation().AssignNavBarPopup(dxNavBar);
    Step("LoadSettings", LoadSettings);
    Step("FreeStartScreen");
    delete FM_StartScreen_Form;
    FM_StartScreen_Form = nullptr;
    // Has to follow LoadSettings, which reads the other applications through the link set up at
    // the end of this source file.
    Step("UpdateOtherApplicationMenu", UpdateOtherApplicationMenu);
    Step("HeaderColor");
    Step("SetFormStyle");
    ApplyLayoutStyle();

    // Installed just before the login, so that a request to quit also reaches the program while
    // the login or tenant dialog is open.
    InstallQuitSignals(this);
    Step("LoadLogin", [] { Services::Login().LoadLogin(); });
    if (QuitRequested)
        return;
    // Reached after the login without a quit, so an abandoned login does not overwrite the stored
    // connection.
    Step("SaveMainConnectionSettings", [] { Services::Login().SaveMainConnectionSettings(); });
    Step("CreateImportRules", [] { Services::Catalogue().CreateImportRules(); });
    Step("LoadDatabaseCatalogue", [] { Services::Catalogue().LoadDatabaseCatalogue(); });
    Step("TimeUser");
    TimeUser = Services::Login().UserName().toUpper();
    Step("TenantDialog", [] { Services::Tenant().ShowTenantDialogStart(); });
    if (QuitRequested)
        return;

    Step("LoadUserRights", [] { Services::Rights().LoadUserRights(); });
    Step("CheckVersionChange", CheckVersionChange);
    Step("ToolButtons");
    // The rights were loaded three steps earlier; before that the two actions show regardless of
    // the user.
    ViewCampaign->setVisible(Services::Rights().UserMODKAM());
    ViewFolder->setVisible(Services::Rights().UserMODARC());
    Step("HideNavBarItemsByRights", [] { Services::Navigation().HideNavBarItemsByRights(); });
    Step("LoadNavigation", [] { Services::Navigation().LoadNavigation(); });
    Step("ProcessMessages");
    QCoreApplication::processEvents();
    Step("InitMailIcon", [] { Services::Mail().InitMailIcon(); });
    Step("LoadMailParams", [] { Services::Mail().LoadMailParams(); });
    Step("LoadMailDatabase", [] { Services::Mail().LoadMailDatabase(); });
    Step("CreateTempFolder", CreateTempFolder);
    Step("ClearTempFolder", ClearTempFolder);
    Step("InitTAPI", [] { Services::Telephony().InitTAPI(); });
    Step("InitReminder", [] { Services::Scheduler().InitReminder(); });
    Step("InitMailAlarm", [] { Services::Mail().InitMailAlarm(); });
    Step("SetStandardHeader", [this] { SetStandardHeader(); });
    Step("Caption");
    if (ConnectionMode == QLatin1String("MultiUser") && IsSYSDBA(Services::Login().UserName()))
        setWindowTitle(windowTitle() + QStringLiteral(" (SYSDBA)"));
    Step("PostStartupEnd");
    // Posted, not called: the message waits until RunMainWindow has shown the window and entered
    // the message loop, so StartupEnd works on a visible window.
    PostMessage(this, Msg::StartupEnd, sender, 0);
}

void TStart_Form::StartupEnd()
{
    // A quit may have been requested between posting the message and its delivery; then no further
    // windows are made.
    if (QuitRequested)
        return;
    Step("CreateCampaignTool");
    MA_CampaignTool_Form = Services::Campaigns().CreateCampaignTool();
    Step("CreateFolderTool");
    FL_FolderTool_Form = Services::Archive().CreateFolderTool();
    Step("FileClose");
    // Starts from an empty panel with the standard header before the stored start window is
    // opened.
    FileCloseClick();
    if (SettingStartWithMail) {
        Step("ReceiveAndSendMailsForm");
        Services::Mail().ReceiveAndSendMailsForm();
    }
    Step("OpenStartWith");
    OpenNavBarItem(SettingStartWith);
    Step("RestoreCursor");
    QApplication::restoreOverrideCursor();
    // Makes the first check at once instead of after the first ten seconds of the timer.
    if (TimerReminder->isActive()) {
        Step("CheckReminder");
        TimerReminderTimer();
    }
}

// Puts the current colours and styles on the main window, the tool windows, the service modules
// and the open mail editors. When FormCreate calls it, the two tool windows do not exist yet and
// are skipped. The header's background is set after the general style, so that the style does not
// cover it.
void TStart_Form::ApplyLayoutStyle()
{
    TGlobal_Layout_Form::SetFormStyle(this, {PanelData, LabelHeader});
    for (QWidget* tool : {MA_CampaignTool_Form.data(), FL_FolderTool_Form.data()})
        if (tool)
            TGlobal_Layout_Form::SetFormStyle(tool);
    Services::Style().StyleServiceModules();
    QPalette headerPalette = LabelHeader->palette();
    headerPalette.setColor(QPalette::Window, ColorToQColor(ColorMedDark));
    LabelHeader->setPalette(headerPalette);
    if (Global_Layout_Form)
        Global_Layout_Form->StyleGridViewDetail.Color = 0xCCFFFF; // light yellow
    for (TForm* composer : Services::Mail().MailComposers())
        TGlobal_Layout_Form::SetFormStyle(composer);
}

void TStart_Form::InstallMessageHook()
{
    // A repeated call makes no second hook. Installing the same filter again moves it to the
    // front, so it is asked first.
    if (!m_messageHook)
        m_messageHook = new TMessageHook(this);
    qApp->installEventFilter(m_messageHook);
}

void TStart_Form::ApplicationMessage(QEvent* event)
{
    // Every event of the application passes here, so the number is compared before the costlier
    // cast. The messages handled below have to lie between SaveOnChangeFirst and ReloadMail, or
    // this test would drop them.
    const int message = int(event->type());
    if (message < Msg::SaveOnChangeFirst || message > Msg::ReloadMail)
        return;
    auto* m = dynamic_cast<TMessageEvent*>(event);
    // The number alone does not prove the type; an event of another class with a number in the
    // range is left alone.
    if (!m)
        return;
    if (message >= Msg::SaveOnChangeFirst && message <= Msg::SaveOnChangeLast) {
        // The sender of the message is a control; the binding leads from it to its data set. If
        // there is none, or it is not being edited, nothing is stored or committed.
        TDataSet* dataSet = TDBBinding::DataSetOf(m->WParamObject.data());
        if (dataSet && dataSet->Editing()) {
            try {
                dataSet->Post();
            } catch (const EIBError& e) {
                // Values a grid's record refused are told once: the record
                // gives them up and the cell typed into keeps what was typed.
                GiveUpRefusedRecord(qobject_cast<QAbstractItemView*>(m->WParamObject.data()), e, true);
                // Thrown on so that the hook reports the error, and so that the commit below is
                // skipped for a record that was not stored.
                throw;
            }
            // Commits the change yet keeps the transaction open, so that the data sets opened in
            // it can go on being used.
            if (IBTransaction* tr = Services::Login().MainTransaction())
                tr->CommitRetaining();
        }
    }
    if (message == Msg::RefreshDataSet) {
        if (auto* dataSet = qobject_cast<TDataSet*>(m->WParamObject.data())) {
            dataSet->DisableControls();
            dataSet->Refresh();
            dataSet->EnableControls();
        }
    }
    if (message == Msg::StartupEnd)
        StartupEnd();
    if (message == Msg::ReloadMail) {
        // The same order as in FormCreate: parameters first, then the mail database.
        Services::Mail().LoadMailParams();
        Services::Mail().LoadMailDatabase();
    }
}

bool TStart_Form::event(QEvent* event)
{
    if (int(event->type()) == Msg::TrayIcon) {
        // The message counts as handled even when a modal window refuses it, so a refused click is
        // not repeated once the dialog closes.
        if (auto* m = dynamic_cast<TMessageEvent*>(event); m && !RefusedWhileModal())
            TrayIconCallback(int(m->LParam));
        return true;
    }
    return QMainWindow::event(event);
}

bool TStart_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on PanelNavBar in BuildPanels. The event is passed on, so the panel
    // still gets its resize.
    if (watched == PanelNavBar && event->type() == QEvent::Resize)
        PanelNavBarResize();
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------- working window

void TStart_Form::OpenNavBarItem(const QString& iItemName)
{
    // The same rights that hide a navigation item keep its window closed,
    // whichever way it is asked for (function key, stored start window).
    if (!Services::Navigation().MayOpenWindow(iItemName))
        return;
    // One item with two meanings: SYSDBA gets the working window with the users, anybody else just
    // the editor for their own record.
    if (iItemName == QLatin1String("Global_User")) {
        const QString user = Services::Login().UserName();
        if (IsSYSDBA(user))
            OpenChildForm(iItemName, QStringLiteral("Global_User_Form"));
        else
            Services::UserEditor().ShowUserEdit(user);
        return;
    }
    // A name without an entry in the table of working windows is ignored, so an outdated stored
    // start window does no more than leave the panel empty.
    if (const TWorkingWindow* entry = FindWorkingWindow(iItemName))
        OpenChildForm(entry->Key, entry->FormName());
}

void TStart_Form::OpenChildForm(const QString& key, const QString& formName)
{
    TForm* current = GetChildForm();
    // Asking for the window that is already open keeps it with its contents instead of closing and
    // rebuilding it.
    if (current && current->objectName() == formName)
        return;
    CloseChildForm();
    try {
        TForm* form = CreateWorkingWindow(key);
        if (!form)
            return;
        // The header names the working window, also one that keeps its own
        // size in the middle of the panel (the settings, the export).
        if (!form->Caption().isEmpty())
            LabelHeader->setText(form->Caption());
        else
            SetStandardHeader();
        EmbedChildForm(form);
    } catch (const EIBError& e) {
        // A window that fails to open leaves the panel as it is and says why.
        ShowMessage(TranslateFormatValue(QStringLiteral("Das Fenster konnte nicht geöffnet werden:\n%s"),
                                         e.UserMessage()));
    } catch (const std::exception& e) {
        ShowMessage(TranslateFormatValue(QStringLiteral("Das Fenster konnte nicht geöffnet werden:\n%s"),
                                         QString::fromLocal8Bit(e.what())));
    }
}

// Closes the working window and waits until it has left PanelData, because a form may be deleted
// later than its close(). The wait ends after two seconds; a form that refuses to close is then
// still there.
void TStart_Form::CloseChildForm()
{
    TForm* form = GetChildForm();
    if (!form)
        return;
    form->close();
    QElapsedTimer clock;
    clock.start();
    while (GetChildForm() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not carry out deletions deferred at this loop level, so they are sent
        // explicitly; otherwise the loop would wait its full time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (GetChildForm())
            QThread::msleep(5);
    }
}

void TStart_Form::EmbedChildForm(TForm* form)
{
    form->setParent(PanelData);
    if (form->Maximized()) {
        PanelData->layout()->addWidget(form);
    } else {
        // Centres a form that keeps its size. In a panel of 1000 by 700 a form of 600 by 400 lands
        // at 200, 150; a form 1200 wide starts at 0 and is cut to 1000.
        const int left = qMax(0, (PanelData->width() - form->width()) / 2);
        const int top = qMax(0, (PanelData->height() - form->height()) / 2);
        form->setGeometry(left, top, qMin(form->width(), PanelData->width()), qMin(form->height(), PanelData->height()));
    }
    // Changing the parent hides a widget, so it has to be shown afterwards.
    form->show();
}

// The children of PanelData are the only record of the open working window. There is no member to
// keep in step, and a deleted form disappears from here by itself.
TForm* TStart_Form::GetChildForm() const
{
    for (QObject* child : PanelData->children())
        if (auto* form = qobject_cast<TForm*>(child))
            return form;
    return nullptr;
}

void TStart_Form::SetStandardHeader() { LabelHeader->setText(ProductName); }

void TStart_Form::dxNavBarLinkClick(const QString& itemName)
{
    QString key = itemName;
    const int at = key.indexOf(NavBarItemPrefix);
    // "NavBarItemFM_Setup" becomes "FM_Setup"; a name without the prefix is used as it is.
    if (at >= 0)
        key.remove(at, NavBarItemPrefix.size());
    OpenNavBarItem(key);
}

void TStart_Form::FileOpenClick()
{
    const QString key = Services::Navigation().ShowNavigationDialog();
    // The result is a global that the next dialog overwrites, so it is read straight after the
    // call.
    if (LastDialogResult == DialogResult::OK)
        OpenNavBarItem(key);
}

void TStart_Form::FileCloseClick()
{
    CloseChildForm();
    SetStandardHeader();
}

void TStart_Form::FileQuitClick()
{
    // Both checks answer true when the quit has to stop, and the question about the outbox is
    // asked only if no mail editor is open.
    if (!CheckOpenMails() && !CheckUnsendMails())
        QuitApplication(true);
}

namespace {
void FlipVisible(QWidget* w)
{
    // The two tool windows are made in StartupEnd and are null before that.
    if (w)
        w->setVisible(!w->isVisible());
}
}

void TStart_Form::ViewCampaignClick() { FlipVisible(MA_CampaignTool_Form); }

void TStart_Form::ViewFolderClick() { FlipVisible(FL_FolderTool_Form); }

void TStart_Form::ViewBarClick() { FlipVisible(BarFunctions); }

void TStart_Form::ViewNavBarClick() { FlipVisible(PanelNavBar); }

void TStart_Form::ExtrasChangeMANDATClick()
{
    // The tenant change is refused while mail editors are open. The working window is then asked
    // to close, without the wait that CloseChildForm adds.
    if (!Services::Mail().MailComposers().isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Vor dem Mandantenwechsel müssen die offenen Fenster geschlossen werden.")));
        return;
    }
    if (TForm* form = GetChildForm())
        form->close();
    Services::Tenant().ShowTenantDialog();
}

void TStart_Form::ExtrasDialTAPIClick()
{
    if (!SettingTAPIActive)
        ShowMessage(TranslateText(QStringLiteral("TAPI nicht aktiv.")));
    else if (SettingTAPIDeviceID == -1)
        ShowMessage(TranslateText(QStringLiteral("Kein TAPI Gerät ausgewählt.")));
    else
        Services::Telephony().ShowDialDialog(QString());
}

void TStart_Form::ExtrasSetupClick() { OpenNavBarItem(QStringLiteral("FM_Setup")); }

void TStart_Form::MenuOtherApplicationListGetData()
{
    // clear() deletes the actions the menu made at its last opening, and their connections go with
    // them.
    MenuOtherApplication->clear();
    for (const TOtherApplicationItem& item : OtherApplicationMenuItems()) {
        QAction* action = MenuOtherApplication->addAction(item.Text);
        action->setData(item.Number);
        const int number = item.Number;
        connect(action, &QAction::triggered, this, MainAction([number] { StartOtherApplication(number); }));
    }
}

void TStart_Form::MenuWindowListGetData()
{
    MenuWindow->clear();
    QList<QWidget*> windows{this};
    for (TForm* composer : Services::Mail().MailComposers())
        windows.append(composer);
    for (QWidget* w : windows) {
        QAction* action = MenuWindow->addAction(w->windowTitle());
        // A mail editor may be closed between the opening of the menu and the click; the pointer
        // is then null and the click has no effect.
        QPointer<QWidget> target(w);
        connect(action, &QAction::triggered, this, MainAction([this, target] {
            if (target)
                MenuWindowListClick(target);
        }));
    }
}

void TStart_Form::MenuWindowListClick(QWidget* window)
{
    // The main window's own entry brings it into view by minimising the mail editors in front of
    // it.
    if (window == this) {
        for (TForm* composer : Services::Mail().MailComposers())
            composer->showMinimized();
        return;
    }
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// -------------------------------------------------------------- status bar

void TStart_Form::UpdateStatusBar()
{
    // Panel 0 stays with its text; the others are rebuilt from the open mail editors, so their
    // indexes match OpenMailEditors again.
    while (m_statusPanels.size() > 1) {
        QWidget* panel = m_statusPanels.takeLast();
        StatusBar->removeWidget(panel);
        delete panel;
    }
    OpenMailEditors.clear();
    // An editor with the Tag -1 gets no panel and is left out of the list.
    for (TForm* composer : Services::Mail().MailComposers())
        if (composer && composer->Tag != -1)
            OpenMailEditors.append(composer);
    if (!OpenMailEditors.isEmpty()) {
        const int width = ComposerPanelWidth(StatusBar->width(), StatusPanelWidth(0), int(OpenMailEditors.size()));
        const QIcon icon = ProgramIcon(QStringLiteral("mail-message"));
        for (const QPointer<TForm>& composer : OpenMailEditors) {
            auto* panel = new QToolButton(StatusBar);
            panel->setAutoRaise(true);
            panel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            panel->setIcon(icon);
            PutPanelText(panel, composer->Caption());
            // Read before the panel is appended, so it is the index the panel will get: 1 for the
            // first editor, whose position in OpenMailEditors is 0.
            const int index = int(m_statusPanels.size());
            connect(panel, &QToolButton::clicked, this, MainAction([this, index] { StatusBarPanelClick(index); }));
            AddStatusPanel(panel, width, true);
        }
    }
    AddStatusPanel(new QLabel(StatusBar), 10, false);
}

void TStart_Form::UpdateStatusBar(TForm* iForm)
{
    // The overload for one editor renews its caption without rebuilding the bar. Position 0 in the
    // list is panel 1; a form that is not in the list changes nothing.
    const int i = int(OpenMailEditors.indexOf(QPointer<TForm>(iForm)));
    if (i >= 0)
        SetStatusPanelText(i + 1, iForm->Caption());
}

void TStart_Form::StatusBarPanelClick(int index)
{
    const int i = index - 1;
    // The editor may have been deleted since the panel was made, which leaves a null pointer in
    // the list.
    if (i < 0 || i >= OpenMailEditors.size() || !OpenMailEditors[i])
        return;
    TForm* composer = OpenMailEditors[i];
    if (composer->isMinimized())
        composer->showNormal();
    composer->show();
    composer->raise();
    composer->activateWindow();
}

void TStart_Form::PanelNavBarResize() { FitFirstStatusPanel(); }

// ------------------------------------------------------------------ timers

void TStart_Form::TimerReminderTimer() { Services::Scheduler().CheckReminder(); }

void TStart_Form::TimerMailTimer()
{
    if (SettingMailDeleteAfterLoad)
        Services::Mail().ReceiveAndSendMails();
}

void TStart_Form::TrayIconCallback(int mouseMessage)
{
    if (mouseMessage != Msg::LeftButtonDown && mouseMessage != Msg::RightButtonDown)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // The system may refuse to give the window the focus; then the mail list is not opened over
    // the current working window.
    if (isActiveWindow())
        OpenChildForm(QStringLiteral("EM_MailList"), QStringLiteral("EM_MailList_Form"));
    TrayIcon->hide();
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- quitting

bool TStart_Form::CheckOpenMails()
{
    if (Services::Mail().MailComposers().isEmpty())
        return false;
    ShowMessage(TranslateText(QStringLiteral("Vor dem Beenden müssen die offenen Fenster geschlossen werden.")));
    return true;
}

bool TStart_Form::CheckUnsendMails()
{
    if (!Services::Mail().MailOutboxHasMails())
        return false;
    // Negated, since true means that the quit stops: "yes, quit anyway" returns false and "no"
    // returns true.
    return !AskYesNo(TranslateText(QStringLiteral("Der E-Mail Ausgangsordner ist nicht leer. Trotzdem beenden?")),
                     TranslateText(QStringLiteral("Frage")));
}

// Ends the program in two stages. With modal windows open it asks them to end and returns; their
// end calls it again, with m_modalsEnded set so that it does not wait a second time. The second
// stage commits, closes the working window, stores the settings, releases the other windows and
// finally closes this one.
void TStart_Form::QuitApplication(bool iDoFormClose)
{
    // No window is released under a running dialog: the modal windows end
    // first, each by its own rules, and the quit follows.
    if (!m_modalsEnded && ModalWindowsOpen()) {
        QuitRequested = true;
        // Stopped before the dialogs end, so that no reminder or mail run opens something new in
        // the meantime.
        TimerReminder->stop();
        TimerMail->stop();
        EndModalWindows([this, iDoFormClose] {
            m_modalsEnded = true;
            QuitApplication(iDoFormClose);
        });
        return;
    }
    // Every step runs, whatever failed before it: the program ends in any
    // case. An error is reported and the next step follows.
    const auto step = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            TApplication::ShowException(e);
        } catch (...) {
        }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QuitRequested = true;
    TimerReminder->stop();
    TimerMail->stop();
    // Stores what the main transaction still holds, provided there is a connected database; a quit
    // without a connection passes over it.
    step([] {
        if (IBTransaction* tr = Services::Login().MainTransaction())
            if (tr->DefaultDatabase() && tr->DefaultDatabase()->Connected())
                tr->CommitRetaining();
    });
    if (iDoFormClose)
        step([this] { FileCloseClick(); });
    step(ClearTempFolder);
    // Runs while the main window still stands, because SaveMainWindow reads its size and the state
    // of its panels.
    step(SaveSettings);
    step([] { Services::Login().SaveMainConnectionSettings(); });
    step(FreeOpenMailEditors);
    TrayIcon->hide();
    QApplication::restoreOverrideCursor();

    // Release every other window without asking it, then the main window.
    m_quitting = true;
    // The list is a copy, walked from its end. Forms are released by deleteLater, which leaves the
    // remaining pointers of the copy valid until the loop is done.
    const auto windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        if (w == this || !w->isVisible())
            continue;
        step([w] {
            w->hide();
            if (auto* form = qobject_cast<TForm*>(w); form && form->FreeOnClose)
                form->deleteLater();
        });
    }
    // Leads through closeEvent to FormCloseQuery, which now lets the window close because
    // m_quitting is set.
    step([this] { close(); });
    // Ends the message loop; before it runs, QuitRequested keeps the program
    // from entering it.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TStart_Form::FormCloseQuery(bool& canClose)
{
    // When the user closes the window, QuitApplication does the whole work and sets m_quitting. If
    // modal windows are open it returns early with the flag still false, so this close is refused
    // and the one made later by the quit succeeds.
    if (!m_quitting && !CheckOpenMails() && !CheckUnsendMails())
        QuitApplication(true);
    canClose = m_quitting;
}

void TStart_Form::FormClose() {}

void TStart_Form::FormKeyDown(QKeyEvent* event) { MainFormKeyDown(this, event); }

void TStart_Form::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Compares the old with the new state, so that a change such as maximising, which does not
    // touch the minimised state, leaves the other windows alone.
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() == wasMinimized)
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || !w->isWindow())
            continue;
        // The other windows follow the main window: minimised with it and restored with it. On the
        // way back those that are not minimised keep their state.
        if (isMinimized())
            w->showMinimized();
        else if (w->isMinimized())
            w->showNormal();
    }
}

void TStart_Form::closeEvent(QCloseEvent* event)
{
    RunCloseProtocol(
        event, [this](bool& canClose) { FormCloseQuery(canClose); }, [this] { FormClose(); });
}

// --- the main window's own stored values

namespace {

const QString SectionStart = QStringLiteral("Forms\\Start_Form");
const QString SectionNavBar = QStringLiteral("Forms\\Start_Form\\NavBar");

QRect WorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a fixed area stands in, so that the sizes computed from it stay positive.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The navigation panel's width: the splitter's share and the panel itself.
void SetNavBarWidth(TStart_Form* form, int width)
{
    if (form->SplitterLeft) {
        const QList<int> sizes = form->SplitterLeft->sizes();
        // Keeps the sum of both parts: with 130 and 1000 a new width of 200 leaves 930. If the sum
        // is not larger than the width, as before the first layout, the main part gets 1000.
        const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
        form->SplitterLeft->setSizes({width, total > width ? total - width : 1000});
    }
    // The panel itself is resized too, so that width() gives the new value before the splitter has
    // laid out its parts.
    form->PanelNavBar->resize(width, form->PanelNavBar->height());
}

void LoadMainWindow(QSettings& reg, TStart_Form* form)
{
    const QRect area = WorkArea();
    if (ReadRegBool(reg, SectionStart, QStringLiteral("Maximized"), true)) {
        // The normal place and size are set before maximising, so the window has something to
        // return to: on an area of 1920 by 1080 it is 1720 by 880 at 100, 100.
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
    // Uses isHidden, not isVisible: the main window is not shown yet while the settings load, and
    // isVisible would be false for its children too.
    form->PanelNavBar->setVisible(ReadRegBool(reg, SectionNavBar, QStringLiteral("Visible"), !form->PanelNavBar->isHidden()));
    form->BarFunctions->setVisible(ReadRegBool(reg, SectionNavBar, QStringLiteral("Bars"), !form->BarFunctions->isHidden()));
    // A stored width below 50 is raised to 50, so that the bar can still be seen and dragged.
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

// LoadSettings and SaveSettings leave to this unit what belongs to the main
// window, and to the start-up's hooks the connection record and the colour
// rule; the navigation bar reads and writes its own layout.
const bool SettingsLinked = [] {
    // Filled during static initialisation, so the links are in place before FormCreate calls
    // LoadSettings. The lambdas look up Start_Form when they are called, since it does not exist
    // yet here.
    TSettingsLinks& links = SettingsLinks();
    links.LoadMainWindow = [](QSettings& reg) {
        if (Start_Form)
            LoadMainWindow(reg, Start_Form);
        // Read and written regardless of the main window, since the entries live in a global
        // array.
        ReadOtherApplications(reg);
    };
    links.SaveMainWindow = [](QSettings& reg) {
        if (Start_Form)
            SaveMainWindow(reg, Start_Form);
        WriteOtherApplications(reg);
    };
    // The service is asked for at the time of the call, so a login service registered in the
    // meantime is the one used.
    links.LoadConnection = [] { Services::Login().LoadConnectionSettings(MainConnector); };
    links.SetMyColor = [] { Services::Style().SetMyColor(); };
    links.WriteNavBar = WriteNavBarLayout;
    links.ReadNavBar = ReadNavBarLayout;
    return true;
}();

} // namespace

void QuitProgramLater()
{
    // Set at once, while the quit itself is queued until control is back in the message loop. The
    // caller can thus finish its work before windows are released. Without a main window the flag
    // alone is set.
    QuitRequested = true;
    if (Start_Form)
        QMetaObject::invokeMethod(
            Start_Form,
            [] {
                if (Start_Form)
                    Start_Form->QuitApplication(true);
            },
            Qt::QueuedConnection);
}
