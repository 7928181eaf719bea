#include "platform/forms/ModalEnd.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

bool ModalWindowsOpen()
{
    return QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1;
}

const char* const QuitAnswerProperty = "QuitAnswer";

namespace {

// The answer to a question while the modal windows end: the one it names,
// else "Nein", else the escape button, else "Abbrechen" or the only button
// there is.
QAbstractButton* QuitAnswer(QMessageBox* iBox)
{
    if (const QVariant named = iBox->property(QuitAnswerProperty); named.isValid())
        if (QAbstractButton* button = iBox->button(QMessageBox::StandardButton(named.toInt())))
            return button;
    for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::NoToAll})
        if (QAbstractButton* button = iBox->button(b))
            return button;
    if (QAbstractButton* button = iBox->escapeButton())
        return button;
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Close, QMessageBox::Ok})
        if (QAbstractButton* button = iBox->button(b))
            return button;
    const QList<QAbstractButton*> buttons = iBox->buttons();
    return buttons.isEmpty() ? nullptr : buttons.last();
}

// What the window's focused editor holds goes where a click on one of its
// buttons would put it (an open cell's editor stores its text in the cell,
// a field bound to a record writes its value there), so that a window ended
// at a quit keeps what was typed last, as closing it by hand does. A value
// the editor refuses is told and stays in it.
void HandOverFocusedInput(QWidget* iWindow)
{
    QWidget* focused = iWindow->focusWidget();
    if (!focused)
        return;
    if (focused->hasFocus()) {
        focused->clearFocus();
        return;
    }
    // The focus of a window that is not active: its editor learns that it
    // lost it as it does when the window is left.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focused, &out);
}

// One run of EndModalWindows: a step per turn of the message loop, each
// scheduling the next before it acts (its action may open a message loop of
// its own, in which the next step answers).
class TModalEnd : public QObject {
public:
    explicit TModalEnd(std::function<void()> iThen) : QObject(qApp), m_then(std::move(iThen)) { Running() = true; }
    static bool& Running()
    {
        static bool running = false;
        return running;
    }
    void Step()
    {
        // A window that will not go does not keep the program from ending.
        constexpr int MaxSteps = 1000;
        QWidget* modal = QApplication::activeModalWidget();
        if ((!modal && QThread::currentThread()->loopLevel() <= 1) || ++m_steps > MaxSteps) {
            const std::function<void()> then = std::move(m_then);
            deleteLater();
            Running() = false;
            if (then)
                then();
            return;
        }
        // A window whose own ending still runs (it asks, in a loop of the
        // question's) is left to it.
        const bool busy = std::find(m_acting.begin(), m_acting.end(), modal) != m_acting.end();
        QTimer::singleShot(modal && !busy ? 0 : 10, this, [this] { Step(); });
        if (!modal || busy)
            return; // a message loop still returning, or an ending that runs
        const int attempt = Attempt(modal);
        m_acting.push_back(modal);
        Act(modal, attempt);
        m_acting.pop_back();
    }

private:
    // The window asked to go, more firmly at each attempt.
    static void Act(QWidget* modal, int attempt)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* answer = QuitAnswer(box); answer && attempt == 0)
                answer->click();
            else
                box->done(QMessageBox::Cancel);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            if (attempt == 0) {
                // What its focused editor holds goes in first (a message
                // about it is answered meanwhile, in the message's loop).
                const QPointer<QDialog> alive = dialog;
                HandOverFocusedInput(dialog);
                if (alive && alive->isVisible())
                    dialog->reject();
            } else if (attempt == 1)
                dialog->close();
            else
                dialog->QDialog::done(QDialog::Rejected);
        } else if (attempt == 0) {
            modal->close();
        } else {
            modal->hide();
        }
    }
    // How often the window was asked to go before (windows gone are forgotten).
    int Attempt(QWidget* iWindow)
    {
        m_attempts.erase(std::remove_if(m_attempts.begin(), m_attempts.end(), [](const auto& a) { return !a.first; }),
                         m_attempts.end());
        for (auto& [window, count] : m_attempts)
            if (window == iWindow)
                return count++;
        m_attempts.emplace_back(iWindow, 1);
        return 0;
    }
    std::function<void()> m_then;
    std::vector<std::pair<QPointer<QWidget>, int>> m_attempts;
    std::vector<QWidget*> m_acting;
    int m_steps = 0;
};

} // namespace

bool ModalWindowsEnding() { return TModalEnd::Running(); }

void EndModalWindows(std::function<void()> iThen)
{
    if (TModalEnd::Running())
        return;
    if (!ModalWindowsOpen()) {
        if (iThen)
            iThen();
        return;
    }
    (new TModalEnd(std::move(iThen)))->Step();
}
