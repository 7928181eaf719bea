#pragma once
// Modal windows in tests: a step that runs inside the modal window that
// opens next, while the code that opened it waits in its loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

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

} // namespace KcTest
