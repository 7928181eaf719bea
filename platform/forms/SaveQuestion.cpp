/*
 * Decides what becomes of a record when its editor is left, by asking the user or, during a quit,
 * by whether the input changed. A watch object, child of the editor, records the input values at
 * the first show; UserChangedInput compares the current values with them. WatchUserInput must
 * therefore run before the editor is shown, and without a watch the input counts as unchanged.
 * AskSaveRecord uses that result twice: as its answer when the modal windows are ending already,
 * and as the answer its box names for a quit that comes later.
 */
#include "platform/forms/SaveQuestion.h"
#include "platform/forms/ModalEnd.h"
#include "platform/state/Translate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace {

const char* const UserModifiedProperty = "UserModified";

// Whether w lies inside a widget (below iEditor) that keeps its own account.
bool InsideOwnAccount(const QWidget* w, const QWidget* iEditor)
{
    // The walk starts at the parent, so a widget with the property is not itself excluded, just
    // what lies inside it. The property counts by being there, even when it is false.
    for (const QWidget* p = w->parentWidget(); p && p != iEditor; p = p->parentWidget())
        if (p->property(UserModifiedProperty).isValid())
            return true;
    return false;
}

// The value the user may change in w; invalid for a widget that holds none.
QVariant InputValue(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly() ? QVariant() : QVariant(e->text());
    if (const auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly() ? QVariant() : QVariant(e->toPlainText());
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly() ? QVariant() : QVariant(e->toPlainText());
    if (const auto* e = qobject_cast<const QAbstractSpinBox*>(w))
        return e->isReadOnly() ? QVariant() : QVariant(e->text());
    // Index and text together, as in "2:Berlin": a text typed without picking an entry counts as a
    // change, and so does a switch between two entries of the same text.
    if (const auto* e = qobject_cast<const QComboBox*>(w))
        return QVariant(QString::number(e->currentIndex()) + QLatin1Char(':') + e->currentText());
    if (const auto* e = qobject_cast<const QAbstractButton*>(w))
        return e->isCheckable() ? QVariant(e->isChecked()) : QVariant();
    return QVariant();
}

using TInputValues = std::vector<std::pair<QPointer<const QWidget>, QVariant>>;

TInputValues InputValues(const QWidget* iEditor)
{
    TInputValues values;
    for (const QWidget* w : iEditor->findChildren<const QWidget*>()) {
        // A line edit inside a spin or combo box is read through its box.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget())
            || InsideOwnAccount(w, iEditor))
            continue;
        if (QVariant v = InputValue(w); v.isValid())
            values.emplace_back(w, std::move(v));
    }
    return values;
}

// The values of an editor's input when it was first shown.
class TInputWatch : public QObject {
public:
    explicit TInputWatch(QWidget* iEditor) : QObject(iEditor), m_editor(iEditor)
    {
        setObjectName(QStringLiteral("UserInputWatch"));
        iEditor->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Just the first show takes the values; hiding the editor and showing it again must not
        // turn the user's changes into the new starting point.
        if (watched == m_editor && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            m_values = InputValues(m_editor);
        }
        return false;
    }
    void Note() { m_noted = true; }
    bool Changed() const
    {
        if (m_noted)
            return true;
        // Without a first show there are no values to compare with; a noted change has been
        // answered above.
        if (!m_shown)
            return false;
        for (const QWidget* w : m_editor->findChildren<const QWidget*>())
            if (w->property(UserModifiedProperty).toBool())
                return true;
        // A widget deleted since the first show leaves a null pointer and is passed over.
        for (const auto& [w, value] : m_values)
            if (w && InputValue(w) != value)
                return true;
        return false;
    }

private:
    QWidget* m_editor;
    TInputValues m_values;
    bool m_shown = false;
    bool m_noted = false;
};

TInputWatch* WatchOf(const QWidget* iEditor)
{
    // The class has no Q_OBJECT, so the type alone would match any child object; the name picks
    // the watch. The search stays with direct children so that the watch of an editor nested in
    // this one is not taken for its own.
    return iEditor ? iEditor->findChild<TInputWatch*>(QStringLiteral("UserInputWatch"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

void WatchUserInput(QWidget* iEditor)
{
    if (iEditor && !WatchOf(iEditor))
        new TInputWatch(iEditor);
}

bool UserChangedInput(const QWidget* iEditor)
{
    const TInputWatch* watch = WatchOf(iEditor);
    return watch && watch->Changed();
}

void NoteUserChange(QWidget* iEditor)
{
    if (TInputWatch* watch = WatchOf(iEditor))
        watch->Note();
}

TSaveAnswer AskSaveRecord(QWidget* iEditor, const QString& iQuestion)
{
    // A quit: nobody answers; what was typed is kept.
    if (ModalWindowsEnding())
        return UserChangedInput(iEditor) ? TSaveAnswer::Save : TSaveAnswer::Discard;
    QMessageBox box(QMessageBox::Question, PlatformTr(QStringLiteral("Frage")), iQuestion,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, iEditor);
    // A quit while the question is open answers it by the same rule (the
    // input cannot change while it is open).
    box.setProperty(QuitAnswerProperty,
                    int(UserChangedInput(iEditor) ? QMessageBox::Yes : QMessageBox::No));
    // Cancel, Escape and closing the box all end in the default branch and keep the editor open.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TSaveAnswer::Save;
    case QMessageBox::No:
        return TSaveAnswer::Discard;
    default:
        return TSaveAnswer::Stay;
    }
}
