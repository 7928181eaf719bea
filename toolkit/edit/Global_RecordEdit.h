#pragma once
// The base of the record editors of the archive and of sales: a modal editor
// of one record of a table keyed by tenant and number.
// - A new record is inserted, numbered and committed as soon as the editor
//   opens it; "Abbrechen" exists for a new record only and asks "…
//   speichern?" (Yes keeps, No deletes the record, Cancel stays). Every
//   other way of leaving keeps the record. An editor that keeps a new record
//   only through "OK" (DiscardNewUnlessOK) deletes it without a question
//   when it is left any other way ("Abbrechen", Esc, the close box). At a
//   quit nobody answers: a new record the user typed into stays, an
//   untouched one goes (SaveQuestion.h), also where only OK keeps it.
// - The caption: the new-record text, or the edit text followed by
//   " - Angelegt von %s" with the creator (CREUSR) when the table has one.
// - Closing posts a pending change (a refused post keeps the editor open
//   with what was typed), lets the editor finish the record, and sets the
//   editor's own result: 0 when the record exists, 1 when it was discarded.
//   LastDialogResult receives the same value for the callers that read it.
// - Esc presses "Abbrechen" while it is shown, F8 presses "OK".
// - Once a value was refused (a change the database did not take, a typed
//   text the editor refused, or a check of the editor on closing), the
//   editor is never a trap: Esc leaves it without storing anything more,
//   the record as it is stored; the close box stores what it can and
//   leaves, a value still refused neither stored nor told again. "OK" (F8)
//   tells the refusal again and keeps the editor with what was typed.
// - Enter in a field of one line goes on to the next input as Tab does
//   (EditorTyping.h); a typed text the editor refuses is told once.
#include "platform/forms/Forms.h"

#include <QString>
#include <QVariant>
#include <functional>

class IBTable;
class QPushButton;
class TDataSource;
class TRefusalWatch;
enum class TEditorLeaving;

struct TRecordEditTexts {
    QString NewCaption;   // "Neues Dokument"
    QString EditCaption;  // "Dokument ändern"
    QString SaveQuestion; // "Dokument speichern?"
};

class TRecordEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    // The table (by name) and its number column; the texts come untranslated.
    TRecordEdit_Form(const QString& iTableName, const QString& iKeyField, const TRecordEditTexts& iTexts,
                     QWidget* parent = nullptr);
    ~TRecordEdit_Form() override;

    // The record's table, filtered to the record (named as the table).
    IBTable* RecordTable = nullptr;
    TDataSource* RecordSource = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    int ActiveNumber() const { return m_number; }
    bool IsNewRecord() const { return m_new; }
    // 0 when the record exists after the editor closed, 1 when it was
    // discarded or none was made; 1 until the editor closed.
    int Result() const { return m_result; }

    // "OK": closes. "Abbrechen": the question of the new record.
    void OKClick();
    void CancelClick();

protected:
    // Opens record iNumber of the tenant. When the tenant has none: unless
    // the table is read-only for the user, draws a number (iNewNumber),
    // appends a row with MANDAT and the number, lets iInitNew fill it,
    // posts, commits retaining and opens the new record. Sets the caption.
    // False when nothing was opened (a new record on a read-only table).
    bool OpenRecord(int iNumber, const std::function<int()>& iNewNumber,
                    const std::function<void(IBTable*)>& iInitNew);
    // Whether the record's row is in the database.
    bool RecordExists() const;
    // Puts the row into edit mode when it is not (and the table is writable).
    void EditRecord();

    // A new record stays only when "OK" (or F8) closes the editor.
    bool DiscardNewUnlessOK = false;

    // The value of a column of the record; Null without a row.
    QVariant RecordValue(const char* iColumn) const;
    // Unless the table is read-only: the editors handed over, the column
    // set and the row posted (committed retaining unless iCommit is false)
    // and read again, so that the values the database keeps come back;
    // then RecordPosted, and the row in edit mode again.
    void PostRecordValue(const char* iColumn, const QVariant& iValue, bool iCommit = true);
    // Posts and commits a change still pending (the editors handed over)
    // before another window opens on the record; false when the post was
    // refused.
    bool PostPendingChange();

    // Editors whose values reach the row only when asked (rich text).
    virtual void HandOverEditors() {}
    // A value was posted by PostRecordValue: the editor shows the row.
    virtual void RecordPosted() {}
    // Before an editor that keeps its record closes: false keeps it open
    // (after telling the user why).
    virtual bool CanCloseRecord() { return true; }
    // After the pending change was posted, while the record exists.
    virtual void FinishRecord() {}

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool CloseRecord(TEditorLeaving iHow);
    // The field being typed, and every field that holds a text the editor
    // refused, hand their texts over as they do when they are left.
    void HandOverTypedFields();
    void DiscardNewRecord();
    QString m_keyField;
    TRecordEditTexts m_texts;
    int m_number = -1;
    bool m_new = false;
    bool m_discarded = false;
    bool m_closed = false;
    bool m_confirmed = false;
    TRefusalWatch* m_refusals = nullptr;
    bool m_leaving = false;
    int m_result = DialogResult::Cancelled;
};
