/*
 * A zero-interval timer looks for the active modal widget in whichever event loop is running,
 * including the nested loop of an open box, then records the box, shows it to OnBox and clicks a
 * button.
 */
#include "support/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>

namespace KcTest {

BoxAnswerer::BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Titles << box->windowTitle();
        Texts << box->text();
        Details << box->informativeText();
        Icons << box->icon();
        if (OnBox)
            OnBox(box);
        QAbstractButton* button = box->button(QMessageBox::Ok);
        // Only a box with a Yes button uses up an answer.
        if (box->button(QMessageBox::Yes))
            button = box->button(m_answers.isEmpty() ? QMessageBox::Yes : m_answers.takeFirst());
        // An answer the box has no button for falls back to its first button.
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->done(QMessageBox::Ok);
    });
    m_timer.start(0);
}

} // namespace KcTest
