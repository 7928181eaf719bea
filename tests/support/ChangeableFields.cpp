/*
 * Collects what can still be changed in a window by walking its child widgets. Hidden, disabled
 * and foreign-window widgets drop out first, then the parts of larger controls, so that an
 * editable combo box counts once and not again for its inner line edit. Tool bars contribute their
 * usable actions; other widgets are judged by type and read-only state.
 */
#include "support/ChangeableFields.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace KcTest {

namespace {

// Inside a grid, a spin box or a combo box: a part of that control.
bool IsInnerPart(const QWidget* w, const QWidget* window)
{
    // Starts at the parent, so a combo box or spin box is not taken for a part of itself.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

bool IsChangeable(const QWidget* w)
{
    if (const auto* le = qobject_cast<const QLineEdit*>(w))
        return !le->isReadOnly();
    if (const auto* sb = qobject_cast<const QAbstractSpinBox*>(w))
        return !sb->isReadOnly();
    // QTextBrowser derives from QTextEdit, so it must be ruled out before the next cast matches
    // it.
    if (qobject_cast<const QTextBrowser*>(w))
        return false;
    if (const auto* te = qobject_cast<const QTextEdit*>(w))
        return !te->isReadOnly();
    if (const auto* pe = qobject_cast<const QPlainTextEdit*>(w))
        return !pe->isReadOnly();
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w) || qobject_cast<const QListWidget*>(w))
        return true;
    if (w->inherits("TColorField"))
        return true;
    // The button of a button field chooses its value.
    return qobject_cast<const QToolButton*>(w) && w->parentWidget()
        && w->parentWidget()->property("kcButtonField").toBool();
}

} // namespace

QStringList ChangeableFields(QWidget* iWindow)
{
    QStringList out;
    for (QWidget* w : iWindow->findChildren<QWidget*>()) {
        // isHidden() drops a field that is hidden itself but keeps one whose container is hidden,
        // such as on a tab page behind another.
        if (w->window() != iWindow || w->isHidden() || !w->isEnabledTo(iWindow) || IsInnerPart(w, iWindow))
            continue;
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isEnabled() && a->isVisible() && !a->isSeparator())
                    out << bar->windowTitle() + QStringLiteral(": ") + a->text();
            continue;
        }
        if (IsChangeable(w))
            out << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return out;
}

} // namespace KcTest
