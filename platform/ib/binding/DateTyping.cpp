/*
 * Collects the keys typed into a date edit as one text and reads it as a date in a single step.
 * The event filter swallows typing keys and puts the collected text into the inner line edit;
 * leaving the editor or pressing another key calls Finish, which parses the text and sets the
 * value. m_typing marks a pending text, and without one Finish does nothing, so callers may call
 * it at any time.
 */
#include "platform/ib/binding/DateTyping.h"
#include "platform/state/LibraryTexts.h"

#include "platform/ib/FieldValues.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

TDateTyping::TDateTyping(QDateTimeEdit* editor, TFault fault, QObject* parent)
    : QObject(parent), m_editor(editor), m_fault(fault)
{
    editor->installEventFilter(this);
    // The calendar popup must be switched on before this object is made, otherwise its calendar is
    // not watched.
    if (QCalendarWidget* calendar = editor->calendarPopup() ? editor->calendarWidget() : nullptr)
        calendar->installEventFilter(this);
}

bool TDateTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_editor)
        return false;
    if (watched != m_editor) {
        // Only the page is turned and no day selected, so the edit keeps its empty date until the
        // user picks one.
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
    const QString text = key->text();
    const bool typed = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                       && (text[0].isDigit() || QStringLiteral(".,-/: ").contains(text[0]));
    if (typed || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        // The first key decides the start: with 01.02.1970 shown, Backspace gives 01.02.197, while
        // the digit 5 gives just 5.
        if (!m_typing)
            m_text = key->key() == Qt::Key_Backspace ? m_editor->text().trimmed() : QString();
        m_typing = true;
        if (typed)
            m_text += text;
        else if (key->key() == Qt::Key_Backspace)
            m_text.chop(1);
        if (auto* line = m_editor->findChild<QLineEdit*>())
            line->setText(m_text);
        return true;
    }
    // The text is taken before the edit sees the key, so an arrow key steps from the new date.
    Finish();
    return false;
}

void TDateTyping::Finish()
{
    if (!m_typing || !m_editor)
        return;
    // Cleared first, because the warning box below takes the focus and can bring Finish in again
    // through FocusOut.
    m_typing = false;
    const QString text = m_text.trimmed();
    const QDateTime value = ParseGermanDateTime(text);
    const bool fits = value.isValid() && value >= m_editor->minimumDateTime() && value <= m_editor->maximumDateTime();
    if (fits) {
        m_editor->setDateTime(value);
    } else if (m_fault == TFault::Today) {
        // setDate keeps the editor's time of day.
        m_editor->setDate(QDate::currentDate());
    } else if (text.isEmpty()) {
        m_editor->setDateTime(m_editor->minimumDateTime());
    } else {
        ShowAgain();
        QMessageBox::warning(m_editor->window(), LibraryText("TDateTyping", "Information"),
                             LibraryText("TDateTyping", "'%1' is not a valid date.").arg(text));
        return;
    }
    ShowAgain();
}

void TDateTyping::ShowAgain()
{
    // A one-second step away and back makes the value's text replace the typed one even when the
    // value stays the same. At the highest date the step goes down, as a higher value would be out
    // of range. Listeners hear nothing of it.
    const QDateTime kept = m_editor->dateTime();
    const QSignalBlocker quiet(m_editor);
    m_editor->setDateTime(kept == m_editor->maximumDateTime() ? kept.addSecs(-1) : kept.addSecs(1));
    m_editor->setDateTime(kept);
}
