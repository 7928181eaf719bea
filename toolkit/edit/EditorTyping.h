#pragma once
// What the record editors do with the keys typed into their fields:
// - Enter in a field of one line (a line, number, date, choice or check
//   box) lets the field store its value as it does when it is left, then
//   goes on to the next input as Tab does; that input's value is selected, so that
//   typing replaces it. A field whose value was refused at that Enter (a
//   message or a question came up) keeps the focus with what was typed. Enter in a text of several lines starts
//   a new line, in a grid it is the grid's own, on a button the button's.
// - A typed text that an editor refuses is told with the refusal's message
//   once: while the message box is open the field loses the focus and
//   reports its editing as finished again, which tells nothing more; the
//   field keeps what was typed and gets the focus back. Once the editor is
//   being left after a refusal, a refused text is not told again.
class QLineEdit;
class QString;
class QWidget;

// Enter goes on in iEditor's fields, as above (the editor's window).
void InstallEnterGoesOn(QWidget* iEditor);

// Tells iMessage about iEdit's text, which the editor did not store, and
// gives iEdit the focus back (see above for when nothing is told).
void TellRefusedText(QLineEdit* iEdit, const QString& iMessage);
// Whether iEdit holds the text that was last refused in it.
bool HoldsRefusedText(const QLineEdit* iEdit);
// Whether a field of iEditor holds a refused text.
bool EditorHoldsRefusedText(const QWidget* iEditor);
// iEditor is being left after a refusal: what its fields still hold that
// it refuses is dropped without a word from now on.
void TellNoMoreRefusals(QWidget* iEditor);
// The field of iEditor that has the focus loses it without reporting its
// editing as finished: what it holds is not stored as the window goes.
void DropFocusQuietly(QWidget* iEditor);
