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
