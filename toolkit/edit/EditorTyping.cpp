/*
 * Makes Enter move on like Tab and keeps track of refused texts, both by means of dynamic
 * properties on the widgets, so the editors need no members for it. One event filter on the
 * application serves all windows and acts only in those marked by InstallEnterGoesOn. A refused
 * text is stored at its field and compared with the current one, so changing the text ends the
 * refusal without further calls.
 */
#include "toolkit/edit/EditorTyping.h"

#include "core/language/Translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char* const EnterGoesOnProperty = "kcEnterGoesOn";
const char* const RefusedTextProperty = "kcRefusedText";
const char* const TellingProperty = "kcTellingRefusal";
const char* const NoMoreRefusalsProperty = "kcNoMoreRefusals";

bool IsEnter(const QKeyEvent* key)
{
    // Enter on the number pad carries KeypadModifier, which is masked out; Shift+Enter or
    // Ctrl+Enter does not count.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A field of one line of an editor that lets Enter go on (one only shown
// too, and a check box: Enter goes on from every field, as Tab does).
bool GoesOnByEnter(const QWidget* w)
{
    if (!w || !w->window()->property(EnterGoesOnProperty).toBool())
        return false;
    // A cell editor is a descendant of its item view, so the walk up the parents leaves its Enter
    // to the grid.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isCheckable(); // a check or radio box, not a push button
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w);
}

// Sees an Enter first at the field and, when the field left it to its
// window, at the window again: there it goes on unless a message or a
// question came up meanwhile (a refusal of what the field stored).
class TEnterGoesOn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) {
            ++m_dialogsShown;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnter(key))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // First sight of the key: the field is only remembered and still gets the event, so that
        // it can store its value.
        if (widget == QApplication::focusWidget()) {
            m_field = GoesOnByEnter(widget) ? widget : nullptr;
            m_shownBefore = m_dialogsShown;
            return false;
        }
        // Qt passes a key the field ignored up through its parents. Only the window counts here,
        // and only while the focus is still in the remembered field.
        if (!m_field || !widget->isWindow() || m_field != QApplication::focusWidget() || m_field->window() != widget)
            return false;
        QPointer<QWidget> field = m_field;
        m_field = nullptr;
        // A count of 4 before and 5 now means a dialog came up meanwhile. The key is swallowed, so
        // the focus stays and no default button is pressed.
        if (m_dialogsShown != m_shownBefore)
            return true;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &tab);
        return true;
    }

private:
    QPointer<QWidget> m_field;
    quint64 m_dialogsShown = 0;
    quint64 m_shownBefore = 0;
};

} // namespace

void InstallEnterGoesOn(QWidget* iEditor)
{
    // The QPointer becomes null when the application deletes the filter, so a later application
    // object gets a new one.
    static QPointer<TEnterGoesOn> filter;
    if (!filter && qApp) {
        filter = new TEnterGoesOn(qApp);
        qApp->installEventFilter(filter);
    }
    iEditor->window()->setProperty(EnterGoesOnProperty, true);
}

void TellRefusedText(QLineEdit* iEdit, const QString& iMessage)
{
    if (!iEdit)
        return;
    const QString text = iEdit->text();
    QWidget* editor = iEdit->window();
    if (iEdit->property(TellingProperty).toBool() || editor->property(NoMoreRefusalsProperty).toBool())
        return;
    // Recorded before the message opens, so the field already counts as refused while the box is
    // up.
    iEdit->setProperty(RefusedTextProperty, text);
    QPointer<QLineEdit> edit = iEdit;
    edit->setProperty(TellingProperty, true);
    ShowMessage(iMessage);
    // The message box runs its own event loop, in which the field may have been deleted.
    if (!edit)
        return;
    edit->setProperty(TellingProperty, false);
    edit->setFocus();
}

bool HoldsRefusedText(const QLineEdit* iEdit)
{
    const QVariant refused = iEdit->property(RefusedTextProperty);
    // After "12x" was refused, "12" no longer matches, but typing "12x" again does.
    return refused.isValid() && refused.toString() == iEdit->text();
}

bool EditorHoldsRefusedText(const QWidget* iEditor)
{
    const QList<QLineEdit*> edits = iEditor->findChildren<QLineEdit*>();
    return std::any_of(edits.cbegin(), edits.cend(), [](const QLineEdit* e) { return HoldsRefusedText(e); });
}

void TellNoMoreRefusals(QWidget* iEditor) { iEditor->window()->setProperty(NoMoreRefusalsProperty, true); }

void DropFocusQuietly(QWidget* iEditor)
{
    if (QWidget* focused = iEditor->window()->focusWidget()) {
        // A line edit reports editingFinished on losing the focus; blocking its signals keeps that
        // from reaching the editor.
        const QSignalBlocker quiet(focused);
        focused->clearFocus();
    }
}
