/*
 * Turns Enter, F8 and Escape into clicks on a dialog's buttons. One filter object, owned by the
 * dialog, is installed on the dialog and its present descendants, so it sees a key press before
 * the focused widget does. The overload with two buttons passes its OK button for both Enter and
 * F8.
 */
#include "platform/forms/DialogKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

class TDialogKeys : public QObject {
public:
    TDialogKeys(QWidget* dialog, QAbstractButton* enter, QAbstractButton* f8, QAbstractButton* escape)
        : QObject(dialog), m_enter(enter), m_f8(f8), m_escape(escape)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // A list open over the dialog (a combo box's) keeps its own keys:
        // Escape closes it, Enter takes its item.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window()->windowType() == Qt::Popup)
            return QObject::eventFilter(watched, event);
        QAbstractButton* button = nullptr;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: button = m_enter; break;
        case Qt::Key_F8: button = m_f8; break;
        case Qt::Key_Escape: button = m_escape; break;
        default: break;
        }
        if (!button)
            return QObject::eventFilter(watched, event);
        // True keeps the key from the widget and from a QDialog's own handling, which would reject
        // on Escape. A disabled button ignores the click, yet the key is still used up.
        button->click();
        return true;
    }

private:
    // Each pointer becomes null when its button is destroyed, and the key then goes to the widget.
    QPointer<QAbstractButton> m_enter;
    QPointer<QAbstractButton> m_f8;
    QPointer<QAbstractButton> m_escape;
};

} // namespace

void InstallDialogKeys(QWidget* iDialog, QAbstractButton* iOK, QAbstractButton* iCancel)
{
    InstallDialogKeys(iDialog, iOK, iOK, iCancel);
}

void InstallDialogKeys(QWidget* iDialog, QAbstractButton* iEnter, QAbstractButton* iF8, QAbstractButton* iEscape)
{
    auto* keys = new TDialogKeys(iDialog, iEnter, iF8, iEscape);
    iDialog->installEventFilter(keys);
    for (QWidget* w : iDialog->findChildren<QWidget*>())
        w->installEventFilter(keys);
    for (QAbstractButton* b : {iEnter, iF8, iEscape})
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
}
