#pragma once
// Modal windows in tests: a step that runs inside the modal window that
// opens next, while the code that opened it waits in its loop.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace KcTest {

// Runs the step with the modal window that opens next (inside the dialog
// that opens it), then closes that window.
inline void OnNextModal(const std::function<void(QWidget*)>& step)
{
    QWidget* current = QApplication::activeModalWidget();
    QTimer::singleShot(0, [current, step] {
        QWidget* next = QApplication::activeModalWidget();
        if (!next || next == current) {
            OnNextModal(step);
            return;
        }
        step(next);
        next->close();
    });
}

// Calls iThen with the top modal window once it is one other than iBelow
// (the window an action of iBelow opened; with none, any modal window).
inline void WhenModalAbove(QWidget* iBelow, const std::function<void(QWidget*)>& iThen)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == iBelow) {
        QTimer::singleShot(10, [iBelow, iThen] { WhenModalAbove(iBelow, iThen); });
        return;
    }
    iThen(modal);
}

// Calls iThen once iWindow is the top modal window again.
inline void WhenModalOnTop(QWidget* iWindow, const std::function<void()>& iThen)
{
    if (QApplication::activeModalWidget() != iWindow) {
        QTimer::singleShot(10, [iWindow, iThen] { WhenModalOnTop(iWindow, iThen); });
        return;
    }
    iThen();
}

// A window made on the heap for a test and closed when the test's block
// ends; it may also close earlier. A window that frees itself when it closes
// goes then; one that does not (a dialog run with exec() elsewhere) is
// deleted.
template <class Form>
class SelfClosing {
public:
    template <class... Args>
    explicit SelfClosing(Args&&... args) : m_form(new Form(std::forward<Args>(args)...))
    {
    }
    ~SelfClosing()
    {
        if (m_form)
            m_form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_form.data();
    }
    SelfClosing(const SelfClosing&) = delete;
    SelfClosing& operator=(const SelfClosing&) = delete;
    Form* operator->() const { return m_form; }
    Form* get() const { return m_form; }

private:
    QPointer<Form> m_form;
};

} // namespace KcTest
