#include "core/layout/FieldEnabling.h"

#include "core/layout/ButtonField.h"
#include "core/layout/ColorField.h"
#include "core/layout/OwnedObjects.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>

namespace Layout {

namespace {

// A radio group: a group box holding radio buttons.
bool IsRadioGroup(const QObject* o)
{
    const auto* box = qobject_cast<const QGroupBox*>(o);
    return box && !box->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

// The kinds of edit controls: texts, numbers, dates and times, check boxes,
// radio buttons and groups, combo boxes, lists, memos and rich texts, colour
// fields, and button fields (a value chosen through the field's button).
bool IsEditControl(const QObject* o)
{
    if (qobject_cast<const QTextBrowser*>(o))
        return false; // a view of links and texts, not an editor
    return IsButtonField(o) || qobject_cast<const TColorField*>(o)
        || qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QCheckBox*>(o) || qobject_cast<const QRadioButton*>(o) || IsRadioGroup(o)
        || qobject_cast<const QComboBox*>(o) || qobject_cast<const QListWidget*>(o)
        || qobject_cast<const QTextEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o);
}

void SetActionsEnabled(const QList<QAction*>& actions, bool on, bool subMenus)
{
    for (QAction* action : actions) {
        action->setEnabled(on);
        if (subMenus && action->menu())
            SetActionsEnabled(action->menu()->actions(), on, subMenus);
    }
}

} // namespace

void SetFieldsEnabled(QWidget* iWinControl, const QList<const QObject*>& iExcept, bool iOn)
{
    if (!iWinControl)
        return;
    for (QObject* child : iWinControl->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && IsEditControl(w) && !iExcept.contains(w))
            w->setEnabled(iOn);
}

void SetAllFieldsEnabled(QWidget* iForm, const QList<const QObject*>& iExcept, bool iOn)
{
    if (!iForm)
        return;
    SetFieldsEnabled(iForm, iExcept, iOn);
    ForEachOwned(iForm, [&](QObject* o) {
        if (auto* w = qobject_cast<QWidget*>(o); w && !IsEditControl(w))
            SetFieldsEnabled(w, iExcept, iOn);
    });
}

void SetBarEnabled(QWidget* iBar, bool iOn)
{
    if (iBar)
        SetActionsEnabled(iBar->actions(), iOn, iOn);
}

void SetBarManagerEnabled(QWidget* iBar, bool iOn)
{
    if (!iBar)
        return;
    for (QToolBar* bar : iBar->findChildren<QToolBar*>())
        SetActionsEnabled(bar->actions(), iOn, true);
    for (QMenuBar* bar : iBar->findChildren<QMenuBar*>())
        SetActionsEnabled(bar->actions(), iOn, true);
}

} // namespace Layout
