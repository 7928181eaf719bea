#pragma once
// A date or time edit takes a typed value as a whole, in the German forms
// ("1.2.1970", "01.02.70", with a time after a blank; times as "9:30",
// "09.30" or "0930"), instead of section by section: the first typed
// character starts a new text, Backspace shortens it, Delete empties the
// field; the text is read when the editor is left, on Enter, Tab, any other
// key, or when Finish is called. Tab and Shift+Tab go on to the next or
// previous field, not from section to section. Its picker opens at the shown
// date, and at today for an empty field.
//
// A text that is no date or time (or lies outside the editor's range) is
// refused with a notice: the editor shows its value again and nothing is
// stored, or it becomes today's date. An empty text is the editor's lowest
// date (the empty date) where the editor shows that as empty, today's date
// where wrong texts become today, and the value shown before otherwise.
//
// InstallEditingConventions makes these the rules of every date and time
// edit of the program, shows years with four digits, selects the text of a
// line edit that gets the focus from the keyboard or the program (a preset
// text is overwritten by typing, not added to), and tells the user when a
// text pasted into a line edit is cut to its length and drops the control
// characters of what comes in (TextCut.h).
#include <QObject>
#include <QPointer>
#include <QString>

class QDate;
class QDateEdit;
class QDateTimeEdit;
class QVariant;

class TDateTyping : public QObject {
public:
    // What a text that is no date does.
    enum class TFault { Warn, Today };

    // Watches the editor; owned by the parent.
    TDateTyping(QDateTimeEdit* editor, TFault fault, QObject* parent);

    // Takes the text typed so far, if any.
    void Finish();

    // Whether the editor already takes typed dates.
    static bool Watches(const QDateTimeEdit* editor);
    // Takes the text typed so far into a watched editor, if any (before its
    // value is read by another filter of its keys, a grid's cell).
    static void FinishTyping(QDateTimeEdit* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor's text from its value again.
    void ShowAgain();
    // The typed text shown in the editor, without the editor reading it.
    void ShowTyped();

    QPointer<QDateTimeEdit> m_editor;
    TFault m_fault;
    bool m_typing = false;
    QString m_text;
};

// The rules above for every window of the application (called once at
// start-up).
void InstallEditingConventions();

// The regional short date format with four-digit years, as the date fields
// show dates.
QString FourDigitYearFormat(QString iFormat);
// A date in that format (a field that shows a date as text).
QString DateFieldText(const QDate& iDate);

// A date edit that can be empty: its lowest date (30.12.1899) shows as
// nothing ("dd.MM.yyyy" otherwise).
void AllowEmptyDate(QDateEdit* iEdit);
// Shows a date in such an edit; a null or invalid one as empty.
void ShowDateValue(QDateEdit* iEdit, const QVariant& iDate);
// The date of such an edit, null when it is empty.
QVariant DateEditValue(const QDateEdit* iEdit);
