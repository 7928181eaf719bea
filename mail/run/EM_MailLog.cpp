/*
 * Builds the status window of the mail run and registers it through EM_MailLog_Form and
 * MailLogWindowOpen, by which other code finds it. The constructor fills both pages with the lines
 * logged so far, and ShowLogLines replaces them later. The stop button just sets the shared flag
 * MailRunStop, which the run polls, so the window and the run do not hold on to each other.
 * Closing the window withdraws the registration.
 */
#include "mail/run/EM_MailLog.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "mail/run/MailRunLog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

TEM_MailLog_Form* EM_MailLog_Form = nullptr;

namespace {
// The memo gets a layout that is installed on the page itself, so a page can take one memo.
QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // A vertical scroll bar only: a long line (a server's reply) wraps, so
    // that all of it is read without scrolling sideways.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    memo->setFont(font);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    return memo;
}

// Replaces the whole text, so a selection or scroll position is lost with each update. An empty
// list gives an empty document, which ReceiveAndSendMailsForm takes as "no errors" on MemoError.
void ShowLines(QPlainTextEdit* memo, const QStringList& lines)
{
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->moveCursor(QTextCursor::End);
    memo->ensureCursorVisible();
}
}

TEM_MailLog_Form::TEM_MailLog_Form(QWidget* parent) : TForm(parent, Qt::Window)
{
    setObjectName(QStringLiteral("EM_MailLog_Form"));
    setWindowTitle(QStringLiteral("E-Mail Status"));
    resize(560, 340);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabInfo = new QWidget;
    TabInfo->setObjectName(QStringLiteral("TabInfo"));
    TabError = new QWidget;
    TabError->setObjectName(QStringLiteral("TabError"));
    PageControl->addTab(TabInfo, QStringLiteral("Info"));
    PageControl->addTab(TabError, QStringLiteral("Fehler"));
    MemoInfo = MakeMemo(TabInfo, QStringLiteral("MemoInfo"));
    MemoError = MakeMemo(TabError, QStringLiteral("MemoError"));

    ButtonStop = new QPushButton(QStringLiteral("Stoppen"), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonHide = new QPushButton(QStringLiteral("Ausblenden"), this);
    ButtonHide->setObjectName(QStringLiteral("ButtonHide"));
    connect(ButtonStop, &QPushButton::clicked, this, [] { MailRunStop = true; });
    connect(ButtonHide, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonStop);
    buttons->addWidget(ButtonHide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    TranslateForm(this);
    TGlobal_Layout_Form::SetFormStyle(this);

    EM_MailLog_Form = this;
    MailLogWindowOpen = true;
    ShowLogLines(MailLogLines, MailErrorLines);
    PageControl->setCurrentWidget(TabInfo);
}

TEM_MailLog_Form::~TEM_MailLog_Form()
{
    // After FormClose, or when a newer window has registered itself, the pointer is no longer this
    // one and both globals stay as they are.
    if (EM_MailLog_Form == this) {
        EM_MailLog_Form = nullptr;
        MailLogWindowOpen = false;
    }
}

// Withdraws at closing time, without waiting for the destructor, so that code testing
// MailLogWindowOpen sees the window as gone at once.
void TEM_MailLog_Form::FormClose()
{
    TForm::FormClose();
    if (EM_MailLog_Form == this) {
        EM_MailLog_Form = nullptr;
        MailLogWindowOpen = false;
    }
}

void TEM_MailLog_Form::ShowLogLines(const QStringList& iInfo, const QStringList& iError)
{
    ShowLines(MemoInfo, iInfo);
    ShowLines(MemoError, iError);
}

void TEM_MailLog_Form::ShowErrorPage() { PageControl->setCurrentWidget(TabError); }

void TEM_MailLog_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8)
        ButtonHide->click();
}

void TEM_MailLog_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 ends here and is not passed on to TForm.
    if (event->key() == Qt::Key_F8) {
        ButtonHide->click();
        return;
    }
    TForm::keyPressEvent(event);
}

// raise() changes the stacking order but does not activate the window, so the user can go on
// typing in the other one.
void TEM_MailLog_Form::changeEvent(QEvent* event)
{
    TForm::changeEvent(event);
    // Losing the focus while shown: back to the front, so that the run's
    // state stays in view.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        raise();
}
