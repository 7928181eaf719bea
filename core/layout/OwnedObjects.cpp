/*
 * Walks an object tree depth first, handing each object to the action before its children, and
 * stops at windows and at editors' inner parts.
 */
#include "core/layout/OwnedObjects.h"

#include "platform/forms/Forms.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Layout {

namespace {

// Widgets whose children are their own inner parts.
bool HasInnerParts(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QAbstractItemView*>(o) || qobject_cast<const QTextEdit*>(o)
        || qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QLineEdit*>(o);
}

} // namespace

bool IsOwnWindow(const QObject* o) { return qobject_cast<const TForm*>(o) || qobject_cast<const QDialog*>(o); }

void ForEachOwned(QObject* root, const std::function<void(QObject*)>& action)
{
    // A copy, so children that the action adds or removes do not disturb the loop. The action must
    // not delete objects, as the copy still points to them.
    const QObjectList children = root->children();
    for (QObject* child : children) {
        if (IsOwnWindow(child))
            continue;
        action(child);
        if (!HasInnerParts(child))
            ForEachOwned(child, action);
    }
}

} // namespace Layout
