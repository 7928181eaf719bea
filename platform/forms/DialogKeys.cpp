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
    TDialogKeys(QWidget* dialog, QAbstractButton* ok, QAbstractButton* cancel) : QObject(dialog), m_ok(ok), m_cancel(cancel)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F8:
            if (m_ok)
                m_ok->click();
            return true;
        case Qt::Key_Escape:
            if (m_cancel)
                m_cancel->click();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<QAbstractButton> m_ok;
    QPointer<QAbstractButton> m_cancel;
};

} // namespace

void InstallDialogKeys(QWidget* iDialog, QAbstractButton* iOK, QAbstractButton* iCancel)
{
    auto* keys = new TDialogKeys(iDialog, iOK, iCancel);
    iDialog->installEventFilter(keys);
    for (QWidget* w : iDialog->findChildren<QWidget*>())
        w->installEventFilter(keys);
    for (QAbstractButton* b : {iOK, iCancel})
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
}
