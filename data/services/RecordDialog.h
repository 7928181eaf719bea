#pragma once
// The base of the small record dialogs (the code-table dialogs, the tenant
// editor, the mail account dialog): a modal dialog whose data-aware editors
// show and change the current row of one data set, which is in insert or
// edit state while the dialog is open.
//
// OK hands the value still being typed to its field, runs the dialog's
// checks, posts the row and commits retaining; a row the database refuses is
// reported and the dialog stays open with what was typed. Every other way
// out ("Abbrechen", Escape, the close box) cancels the row's changes, so
// that a new row disappears. Enter and F8 press OK, Escape "Abbrechen"
// (nothing while "Abbrechen" is not offered). At a quit nobody presses OK:
// a dialog the user typed into goes the way of OK (SaveQuestion.h).
#include "platform/forms/Forms.h"

class QHBoxLayout;
class QPushButton;
class TDataSet;
class TDataSource;

class TRecordDialog : public TDialogForm {
    Q_OBJECT
public:
    ~TRecordDialog() override;

    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // The data set whose current row the dialog edits.
    TDataSet* RecordSet() const { return m_record; }

    void FormKeyDown(QKeyEvent* event);
    // Hands over the typed value, checks, posts and commits; closes with
    // LastDialogResult 0 when the row is stored.
    void BitBtnOKClick();
    void BitBtnCancelClick();

protected:
    // Made with the two buttons (not yet laid out: ButtonRow).
    explicit TRecordDialog(QWidget* parent);

    // The data source of the row the dialog edits.
    void SetRecord(TDataSource* source);
    // Binds an editor to a field of the row: the value reaches the row when
    // the editor is left, the row is posted by OK only.
    void BindEditor(QWidget* editor, const QString& field);
    // The two buttons at the right of a row.
    QHBoxLayout* ButtonRow();
    // Fixed size from the layout, at least the width given.
    void FixSize(int minimumWidth);

    // The dialog's checks before the row is posted; false (after its
    // message) keeps the dialog open with nothing stored.
    virtual bool CheckInput() { return true; }
    // Posts and commits retaining; false (after the message) keeps the
    // dialog open.
    virtual bool PostRow();

    void keyPressEvent(QKeyEvent* event) override;
    // A row still being edited or inserted is cancelled.
    void done(int result) override;

private:
    TDataSource* m_source = nullptr;
    TDataSet* m_record = nullptr;
};
