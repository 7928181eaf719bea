/*
 * A typed date or time is gathered as plain text and reaches the editor only as one finished
 * value. The application-wide filter at the end gives a date or time edit its TDateTyping on
 * focus; that object swallows the typing keys, keeps the text in m_text and mirrors it into the
 * line edit. Losing the focus, or a key that is no part of typing, leads to Finish, which parses
 * the text, checks the range, sets the value and has the text redrawn from it. The helpers for
 * empty dates share one rule: an edit's lowest date stands for no date.
 */
#include "platform/forms/DateTyping.h"
#include "platform/forms/TextCut.h"
#include "platform/state/LibraryTexts.h"

#include "platform/ib/FieldValues.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {

const char* const WatchedProperty = "kcDateTyping";

// The next (or previous) field the Tab key goes to from a widget, as the
// window's own tab order has it; null when there is none.
QWidget* NextTabStop(QWidget* from, bool forward)
{
    // The focus chain is a ring, so coming back to the start means that no other field takes the
    // Tab key.
    QWidget* window = from->window();
    for (QWidget* w = from;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        // The chain also holds the editor's own inner widgets and those that pass their focus on
        // to another; stopping there would leave the user in the same field.
        if (w->window() != window || from->isAncestorOf(w) || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(window) && w->isEnabled())
            return w;
    }
}

} // namespace

TDateTyping::TDateTyping(QDateTimeEdit* editor, TFault fault, QObject* parent)
    : QObject(parent), m_editor(editor), m_fault(fault)
{
    // The mark sits on the editor itself, so Watches can answer without knowing the filter object,
    // and a second filter is not put on the same editor.
    editor->setProperty(WatchedProperty, true);
    editor->installEventFilter(this);
    if (QCalendarWidget* calendar = editor->calendarPopup() ? editor->calendarWidget() : nullptr)
        calendar->installEventFilter(this);
}

bool TDateTyping::Watches(const QDateTimeEdit* editor) { return editor && editor->property(WatchedProperty).toBool(); }

void TDateTyping::FinishTyping(QDateTimeEdit* editor)
{
    if (!Watches(editor))
        return;
    // Only a TDateTyping whose parent is the editor is found, which is how
    // InstallEditingConventions creates them.
    for (QObject* child : editor->children())
        if (auto* typing = dynamic_cast<TDateTyping*>(child))
            typing->Finish();
}

bool TDateTyping::eventFilter(QObject* watched, QEvent* event)
{
    // The parent may be another object than the editor, so this filter can outlive it; the guarded
    // pointer is null then.
    if (!m_editor)
        return false;
    if (watched != m_editor) {
        // An edit at its lowest date counts as empty, and its picker would open at that far-off
        // month. Only the page turns; the selected date stays, so opening the picker changes no
        // value.
        if (event->type() == QEvent::Show && m_editor->dateTime() == m_editor->minimumDateTime()) {
            const QDate today = QDate::currentDate();
            m_editor->calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        Finish();
        return false;
    }
    if (event->type() != QEvent::KeyPress || m_editor->isReadOnly())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A modifier pressed on its own (Shift for the colon of a time) is part
    // of the typing, not its end.
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    // Ctrl and Alt combinations are left out, so a shortcut ends the typing and still reaches the
    // editor with the finished value.
    const bool typed = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                       && (text[0].isDigit() || QStringLiteral(".,-/: ").contains(text[0]));
    if (typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        // The first key decides what the text starts from: a digit or separator starts empty,
        // Backspace takes over the shown text. With "24.12.2024" shown, Backspace leaves
        // "24.12.202", while "1" leaves just "1".
        if (!m_typing)
            m_text = key->key() == Qt::Key_Backspace ? m_editor->text().trimmed() : QString();
        m_typing = true;
        if (typed)
            m_text += text;
        else if (key->key() == Qt::Key_Backspace)
            m_text.chop(1);
        ShowTyped();
        return true;
    }
    // The value must be set before the key goes on, so that whatever handles Enter or an arrow key
    // sees the new date and not the old one.
    Finish();
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // On to the next field, not to the next part of the date.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        if (QWidget* next = NextTabStop(m_editor, forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // The key is swallowed even when there is no next field, since the editor would otherwise
        // move to its next section.
        return true;
    }
    return false;
}

void TDateTyping::ShowTyped()
{
    // The editor would read the text as it comes and put a date of its own
    // in place of one that does not exist (31.02. as 29.02.).
    if (auto* line = m_editor->findChild<QLineEdit*>()) {
        // With the line edit's signals blocked, the editor does not learn of the text and its
        // value stays the old one until Finish sets it.
        const QSignalBlocker quiet(line);
        line->setText(m_text);
    }
}

void TDateTyping::Finish()
{
    if (!m_typing || !m_editor)
        return;
    // Cleared before anything else: the warning below takes the focus away, and the FocusOut leads
    // back into Finish, which then returns at once instead of reading the same text twice.
    m_typing = false;
    const QString text = m_text.trimmed();
    QDateTime value;
    if (m_editor->displayedSections() & QDateTimeEdit::DateSections_Mask) {
        value = ParseGermanDateTime(text);
    } else {
        // A time-only editor keeps its date, so "0930" changes the time alone. An empty text gives
        // no value here and is handled with the other empty texts below.
        bool ok = false;
        const QVariant time = FieldValueOf(TFieldType::ftTime, text, &ok);
        if (ok && !time.isNull())
            value = QDateTime(m_editor->date(), time.toTime());
    }
    // The typed date and time as they stand, in the editor's own time base:
    // date-only and time-only editors count in UTC, and a local value would
    // be moved by the zone's offset (24.12. 00:00 in Berlin is 23.12. in UTC).
    if (value.isValid())
        value = QDateTime(value.date(), value.time(), m_editor->timeSpec());
    // Both ends of the range are allowed. An invalid value fails here too, so unreadable and
    // out-of-range texts take the same path.
    const bool fits = value.isValid() && value >= m_editor->minimumDateTime() && value <= m_editor->maximumDateTime();
    if (fits) {
        m_editor->setDateTime(value);
    } else if (m_fault == TFault::Today) {
        m_editor->setDate(QDate::currentDate());
    } else if (text.isEmpty()) {
        // Without a special text the editor cannot show an empty date, so the value stays and
        // ShowAgain brings its text back.
        if (!m_editor->specialValueText().isEmpty())
            m_editor->setDateTime(m_editor->minimumDateTime());
    } else {
        // The old value is back in the editor before the message opens, so the refused text is not
        // left standing behind it.
        ShowAgain();
        QMessageBox::warning(m_editor->window(), LibraryText("TDateTyping", "Information"),
                             LibraryText("TDateTyping", "'%1' is not a valid date.").arg(text));
        return;
    }
    ShowAgain();
}

void TDateTyping::ShowAgain()
{
    // The line edit was written behind the editor's back, and setting an unchanged value need not
    // rewrite its text. A detour by one second makes it a real change; at the maximum it goes
    // down, because a later value would be out of range. Blocked signals keep the detour from
    // listeners.
    const QDateTime kept = m_editor->dateTime();
    const QSignalBlocker quiet(m_editor);
    m_editor->setDateTime(kept == m_editor->maximumDateTime() ? kept.addSecs(-1) : kept.addSecs(1));
    m_editor->setDateTime(kept);
}

// The conventions of the editors -----------------------------------------------

namespace {

// Installed on the application, this filter sees the events of every widget, so windows need no
// set-up of their own. It only adds behaviour and lets the events pass.
class TEditingConventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* de = qobject_cast<QDateTimeEdit*>(watched))
                FourDigitYears(de);
            else if (auto* le = qobject_cast<QLineEdit*>(watched))
                WatchTextCut(le);
        } else if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (auto* de = qobject_cast<QDateTimeEdit*>(watched)) {
                // An editor that already has a TDateTyping, perhaps one with TFault::Today, keeps
                // it. The new one is in place before the first key arrives, as the focus comes
                // first.
                if (!TDateTyping::Watches(de) && (de->displayedSections() & (QDateTimeEdit::DateSections_Mask
                                                                              | QDateTimeEdit::TimeSections_Mask)))
                    new TDateTyping(de, TDateTyping::TFault::Warn, de);
            } else if (auto* le = qobject_cast<QLineEdit*>(watched)) {
                SelectPreset(le, reason);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void FourDigitYears(QDateTimeEdit* de)
    {
        const QString format = FourDigitYearFormat(de->displayFormat());
        if (format != de->displayFormat())
            de->setDisplayFormat(format);
    }

    // A text the field holds when it gets the focus is selected, so that
    // typing replaces it; a click places the cursor, and coming back to the
    // window keeps the cursor where it was.
    static void SelectPreset(QLineEdit* le, Qt::FocusReason reason)
    {
        const char* const seen = "kcFocusSeen";
        const bool before = le->property(seen).toBool();
        // Noted on every focus, a click included: only a field that never had the focus is
        // selected when its window becomes active.
        le->setProperty(seen, true);
        const bool select = reason == Qt::OtherFocusReason || reason == Qt::TabFocusReason
                            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
                            || (reason == Qt::ActiveWindowFocusReason && !before);
        if (select && !le->text().isEmpty())
            le->selectAll();
    }
};

} // namespace

void InstallEditingConventions()
{
    static TEditingConventions* conventions = nullptr;
    // Further calls do nothing. A call before the application object exists leaves the pointer
    // null, so a later one can still install the filter.
    if (!conventions && qApp) {
        conventions = new TEditingConventions(qApp);
        qApp->installEventFilter(conventions);
    }
}

QString FourDigitYearFormat(QString iFormat)
{
    // "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already has "yyyy" must be left alone, or
    // each of its two pairs would be doubled.
    if (iFormat.contains(QLatin1String("yy")) && !iFormat.contains(QLatin1String("yyyy")))
        iFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return iFormat;
}

QString DateFieldText(const QDate& iDate)
{
    return iDate.isValid() ? QLocale().toString(iDate, FourDigitYearFormat(QLocale().dateFormat(QLocale::ShortFormat)))
                           : QString();
}

void AllowEmptyDate(QDateEdit* iEdit)
{
    iEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    iEdit->setMinimumDate(QDate(1899, 12, 30));
    // A blank rather than an empty string, because Qt takes an empty special text as none and
    // would show the lowest date itself.
    iEdit->setSpecialValueText(QStringLiteral(" "));
}

void ShowDateValue(QDateEdit* iEdit, const QVariant& iDate)
{
    const QDate date = iDate.toDate();
    iEdit->setDate(iDate.isNull() || !date.isValid() ? iEdit->minimumDate() : date);
}

QVariant DateEditValue(const QDateEdit* iEdit)
{
    // The counterpart of ShowDateValue: the lowest date is read back as null, so an empty field
    // survives being shown and read.
    return iEdit->date() == iEdit->minimumDate() ? QVariant() : QVariant(iEdit->date());
}
