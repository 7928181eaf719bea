#pragma once
// The question of an editor whose new record would be thrown away with
// what the user typed in it: "… speichern?" (title "Frage", Ja / Nein /
// Abbrechen). Every editor that keeps a new record in the database while it
// is open asks it before the record goes.
//
// While the modal windows end for a quit (ModalEnd.h) nobody is there to
// answer: the question is not shown, and the answer keeps what the user
// typed. The record is kept when the user changed the editor's input since
// the editor was first shown, and thrown away when he did not (a blank new
// record is not left behind).
class QString;
class QWidget;

// Keep the record, throw it away, or stay in the editor.
enum class TSaveAnswer { Save, Discard, Stay };

// iQuestion comes translated ("Adresse speichern?").
TSaveAnswer AskSaveRecord(QWidget* iEditor, const QString& iQuestion);

// Notes the values of iEditor's input widgets when it is first shown, for
// UserChangedInput (every dialog form does this for itself).
void WatchUserInput(QWidget* iEditor);
// Whether the user changed iEditor's input since it was first shown: a line,
// text, spin, date, combo box or check box (not read-only) that holds
// another value, or a widget that keeps its own account of the user's
// changes through a boolean property "UserModified" (what it holds is not
// looked at widget by widget) and reports one, or a change noted by
// NoteUserChange. False for an editor that was never shown.
bool UserChangedInput(const QWidget* iEditor);
// A change of iEditor's data that its own widgets do not show: a dialog
// opened from it stored into it (or for it) by its OK, as the user pressed
// it or a quit did. From now on UserChangedInput(iEditor) is true. Nothing
// for a widget that does not watch its input.
void NoteUserChange(QWidget* iEditor);
