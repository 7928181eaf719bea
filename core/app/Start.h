#pragma once
// The program's main window: menus and tool bar, the navigation bar, the
// header and the data panel that hosts the one working window, the status
// bar with the open mail composers, the two timers and the tray icon. Its
// creation handler runs the start-up; its message hook stores every change
// of a data-aware editor at once.
#include <QMainWindow>
#include <QList>
#include <QPointer>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QTreeWidget;
class TForm;

// The program's run after the set-up of the application object: creates the
// main window into Start_Form, runs the start-up (a failing step is reported
// in the standard error message and ends the program), the message loop with
// the desktop's quit signals taken, then frees the main window and the
// service modules (which detaches the databases). Returns the exit code.
int RunMainWindow();

// The desktop's signals to end the program (SIGTERM at logout or shutdown,
// SIGINT, SIGHUP), taken for the run and given back with iOwner. Installed
// before the login; the database layer takes them back from the engine
// after each attach. While the program starts, a signal ends the start-up as
// a cancelled login or tenant choice does; once the main window shows, it
// ends the program as "Beenden" does, open modal windows first.
void InstallQuitSignals(QWidget* iOwner);

class TStart_Form : public QMainWindow {
    Q_OBJECT
public:
    explicit TStart_Form(QWidget* parent = nullptr);
    ~TStart_Form() override;

    // --- components
    QMenu* MenuFile = nullptr;
    QMenu* MenuView = nullptr;
    QMenu* MenuNavBarEdit = nullptr;
    QMenu* MenuExtras = nullptr;
    QMenu* MenuOtherApplication = nullptr; // "Anwendungen"
    QMenu* MenuWindow = nullptr;
    QMenu* MenuHelp = nullptr;
    QToolBar* BarFunctions = nullptr;      // "Funktionen"

    QAction* FileOpen = nullptr;
    QAction* FileClose = nullptr;
    QAction* FileQuit = nullptr;
    QAction* ViewCampaign = nullptr;
    QAction* ViewFolder = nullptr;
    QAction* ViewBar = nullptr;
    QAction* ViewNavBar = nullptr;
    QAction* ViewNavBarLarge = nullptr;
    QAction* ViewNavBarSmall = nullptr;
    QAction* ViewNavBarAdd = nullptr;
    QAction* ViewNavBarEdit = nullptr;
    QAction* ViewNavBarDelete = nullptr;
    QAction* ViewNavBarReset = nullptr;
    QAction* ExtrasChangeMANDAT = nullptr;
    QAction* ExtrasSetup = nullptr;
    QAction* ExtrasDialTAPI = nullptr;
    QAction* HelpFunctionKey = nullptr;
    QAction* HelpDocumentation = nullptr;
    QAction* HelpKelmar = nullptr;
    QAction* HelpNewsletter = nullptr;
    QAction* HelpUpdate = nullptr;
    QAction* HelpInfos = nullptr;
    QAction* HelpTest = nullptr;
    QAction* HelpLanguageInfo = nullptr;
    QAction* HelpLanguageDouble = nullptr;
    QAction* HelpLanguageFile = nullptr;

    QWidget* PanelNavBar = nullptr;
    QTreeWidget* dxNavBar = nullptr;
    QSplitter* SplitterLeft = nullptr;
    QWidget* PanelMain = nullptr;
    QLabel* LabelHeader = nullptr;
    QWidget* PanelData = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* TimerReminder = nullptr;
    QTimer* TimerMail = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;

    // The tool windows made at the end of the start-up.
    QPointer<QWidget> MA_CampaignTool_Form;
    QPointer<QWidget> FL_FolderTool_Form;
    // The open mail composers as the status bar lists them.
    QList<QPointer<TForm>> OpenMailEditors;

    // --- start-up and messages
    // The start-up sequence; ends by posting 11224 with sender as parameter.
    void FormCreate(QObject* sender);
    // Installs ApplicationMessage as the hook of every posted message.
    void InstallMessageHook();
    // Sees every event of the application; never consumes one.
    void ApplicationMessage(QEvent* event);

    // --- style
    // The style and the layout colours for the main window (its working
    // window's panel and its header left out; the header takes ColorMedDark),
    // the two tool windows, the service modules' print and scheduler
    // controllers, the light yellow of detail rows and every open mail
    // composer. Run by the start-up and after a change of style or colours.
    void ApplyLayoutStyle();

    // --- working window
    void OpenNavBarItem(const QString& iItemName);
    TForm* GetChildForm() const;
    void SetStandardHeader();

    // --- status bar
    void UpdateStatusBar();
    void UpdateStatusBar(TForm* iForm);
    int StatusPanelCount() const { return int(m_statusPanels.size()); }
    int StatusPanelWidth(int index) const;
    QString StatusPanelText(int index) const;
    void SetStatusPanelText(int index, const QString& text);
    // Width of each composer panel: the room right of panel 0 shared out, at
    // least 100 and at most 250.
    static int ComposerPanelWidth(int statusBarWidth, int panel0Width, int count);

    // --- quitting
    bool CheckOpenMails();
    bool CheckUnsendMails();
    void QuitApplication(bool iDoFormClose);
    void FormCloseQuery(bool& canClose);
    void FormClose();

    // --- keys
    // Sees every key pressed in the main window before its controls;
    // accepts the event when the key is stopped (the function keys).
    void FormKeyDown(QKeyEvent* event);

    // --- handlers
    void dxNavBarLinkClick(const QString& itemName);
    void FileOpenClick();
    void FileCloseClick();
    void FileQuitClick();
    void ViewCampaignClick();
    void ViewFolderClick();
    void ViewBarClick();
    void ViewNavBarClick();
    void ExtrasChangeMANDATClick();
    void ExtrasDialTAPIClick();
    void ExtrasSetupClick();
    void MenuOtherApplicationListGetData();
    void MenuWindowListGetData();
    void MenuWindowListClick(QWidget* window);
    void StatusBarPanelClick(int index);
    void PanelNavBarResize();
    void TimerReminderTimer();
    void TimerMailTimer();
    // Message 11324: the tray icon was clicked (mouseMessage 513 left, 516 right).
    void TrayIconCallback(int mouseMessage);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Minimizing or restoring the main window does the same to every window
    // of the application.
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void BuildPanels();
    void BuildStatusBar();
    void StartupEnd();
    void OpenChildForm(const QString& key, const QString& formName);
    void CloseChildForm();
    void EmbedChildForm(TForm* form);
    QWidget* AddStatusPanel(QWidget* panel, int width, bool fixed);
    // Panel 0 as wide as the navigation bar, wider when its text needs it.
    void FitFirstStatusPanel();

    QObject* m_messageHook = nullptr;
    QList<QWidget*> m_statusPanels;
    bool m_quitting = false;
    bool m_modalsEnded = false;
};

// Ends the program as through its own quit, once the window that asks has
// returned to the event loop (a window must not be released inside its own
// handler); the start-up stops at its next test of the request.
void QuitProgramLater();
