#include "core/app/Global_Bar.h"

#include "core/layout/Global_Layout.h"
#include "core/language/Translation.h"
#include "platform/ib/IBLongWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TGlobal_Bar_Form* Global_Bar_Form = nullptr;

void KeepResponsive(QWidget* window, bool force)
{
    // Often enough for the window to follow and for timers and the window
    // system to be served; rarely enough that long loops stay fast.
    // A repaint for every call cost a loop of a million rows (the import)
    // most of its time.
    constexpr qint64 intervalMs = 40;
    static QElapsedTimer last;
    if (!force && last.isValid() && last.elapsed() < intervalMs)
        return;
    if (window && window->isVisible())
        window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    last.restart();
}

// ------------------------------------------------------------ TStatusToolForm

TStatusToolForm::TStatusToolForm(const QString& objectName, int clientWidth, int clientHeight)
    : TForm(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(objectName);
    setFixedSize(clientWidth, clientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TStatusToolForm::FormCreate()
{
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

void TStatusToolForm::changeEvent(QEvent* event)
{
    // Stays in front of the window that is working: when another window of
    // the program takes the activation while it is shown, it comes to the
    // front again. Another program's window that the user activates stays
    // in front of it (no window of the program is active then).
    // A window opened over it (a message of the work) stays in front.
    if (event->type() == QEvent::ActivationChange) {
        const QWidget* active = QApplication::activeWindow();
        bool over = false;
        for (const QWidget* w = active ? active->parentWidget() : nullptr; w && !over; w = w->parentWidget())
            over = w == this;
        if (isActiveWindow())
            m_wasActive = true;
        else if (m_wasActive && isVisible() && active && !over)
            raise();
    }
    TForm::changeEvent(event);
}

// ----------------------------------------------------------- TGlobal_Bar_Form

TGlobal_Bar_Form::TGlobal_Bar_Form() : TStatusToolForm(QStringLiteral("Global_Bar_Form"), 272, 56)
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetCaption(QStringLiteral("Status"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 16, 241, 17);
    ProgressBar->setTextVisible(false);
    FormCreate();
}

TGlobal_Bar_Form::~TGlobal_Bar_Form()
{
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
    if (Global_Bar_Form == this)
        Global_Bar_Form = nullptr;
}

void TGlobal_Bar_Form::InitBar(int iMax, bool iHideForm, const QString& iCaption)
{
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    SetCaption(QLatin1Char(' ') + iCaption);
    ProgressBar->setRange(0, iMax);
    ProgressBar->setValue(0);
    if (!iHideForm)
        show();
    RepaintBar();
}

void TGlobal_Bar_Form::InitBar(int iMax, bool iHideForm)
{
    InitBar(iMax, iHideForm, TranslateText(QStringLiteral("Status")));
}

void TGlobal_Bar_Form::NextStep()
{
    // The bar repaints itself at once when its drawn length grows (by a
    // pixel or more); the steps between paint nothing, so that a loop of
    // many small steps does not spend its time painting the window.
    ProgressBar->setValue(ProgressBar->value() + 1);
}

void TGlobal_Bar_Form::RepaintBar()
{
    // Paints at once and nothing else: the event loop does not run here, so
    // that no timer, posted message or database event of the program comes
    // in between the steps of the caller's work (opening a tenant, say).
    if (isVisible())
        repaint();
}

void TGlobal_Bar_Form::DeleteBar() { Release(); }

void TGlobal_Bar_Form::ShowCancel(const std::function<void()>& onCancel)
{
    if (!ButtonCancel) {
        ButtonCancel = new QPushButton(TranslateText(QStringLiteral("Abbrechen")), this);
        ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
        ButtonCancel->setGeometry(92, 48, 89, 25);
        setFixedSize(272, 88);
    }
    ButtonCancel->disconnect(this);
    connect(ButtonCancel, &QPushButton::clicked, this, [this, onCancel] {
        ButtonCancel->setEnabled(false);
        onCancel();
    });
    ButtonCancel->setEnabled(true);
    const bool shown = isVisible();
    if (shown)
        hide();
    setWindowModality(Qt::ApplicationModal);
    ButtonCancel->show();
    if (shown)
        show();
}

void TGlobal_Bar_Form::FormClose()
{
    hide();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    if (Global_Bar_Form == this)
        Global_Bar_Form = nullptr;
}

// ------------------------------------------------------- the long work's window

namespace {

// The progress window while one work is shown: made for it (a bar moving
// without steps) or the one already open, which gets "Abbrechen" and keeps
// it, disabled, when the work ends.
class TLongWorkWindow {
public:
    explicit TLongWorkWindow(const std::function<void()>& onCancel)
    {
        m_own = !Global_Bar_Form;
        if (m_own) {
            Global_Bar_Form = new TGlobal_Bar_Form();
            Global_Bar_Form->InitBar(0, true);
        }
        m_bar = Global_Bar_Form;
        m_wasShown = m_bar->isVisible();
        m_bar->ShowCancel(onCancel);
        m_bar->show();
        m_bar->raise();
    }
    ~TLongWorkWindow()
    {
        if (!m_bar)
            return;
        if (m_own) {
            m_bar->DeleteBar();
            return;
        }
        if (m_bar->ButtonCancel)
            m_bar->ButtonCancel->setEnabled(false);
        if (!m_wasShown)
            m_bar->hide();
    }
    TLongWorkWindow(const TLongWorkWindow&) = delete;
    TLongWorkWindow& operator=(const TLongWorkWindow&) = delete;

private:
    QPointer<TGlobal_Bar_Form> m_bar;
    bool m_own = false;
    bool m_wasShown = false;
};

} // namespace

void InstallLongWorkWindow()
{
    IBLongWork::SetWindow(
        [](const std::function<void()>& onCancel) { return std::make_shared<TLongWorkWindow>(onCancel); });
}

// ---------------------------------------------------------- TProgressBarScope

TProgressBarScope::TProgressBarScope(int iMax, bool iHideForm, const QString& iCaption)
{
    if (Global_Bar_Form)
        Global_Bar_Form->DeleteBar();
    Global_Bar_Form = new TGlobal_Bar_Form();
    if (iCaption.isEmpty())
        Global_Bar_Form->InitBar(iMax, iHideForm);
    else
        Global_Bar_Form->InitBar(iMax, iHideForm, iCaption);
}

TProgressBarScope::~TProgressBarScope()
{
    if (Global_Bar_Form)
        Global_Bar_Form->DeleteBar();
}

void TProgressBarScope::NextStep()
{
    if (Global_Bar_Form)
        Global_Bar_Form->NextStep();
}
