#pragma once
// A text field never takes more than its column holds (its maximum length);
// a text pasted or dropped into it that is longer is cut to that length,
// and the user is told so once the text is in. Typing at the limit stays
// silent, as a field that is full simply takes no more keys.
//
// Nor does it take control characters (a TAB, a bell, an escape, U+0001 in a
// pasted text, NUL as well): they are dropped as they come in, typed,
// pasted or dropped, and the rest of the text stays.
//
// The editing conventions of the program (DateTyping.h) watch every line
// edit this way.
class QLineEdit;
class QPlainTextEdit;

void WatchTextCut(QLineEdit* iEdit);

// The edit takes at most iCharacters characters, counted as the database
// counts those of a column (a character outside the BMP, an emoji, is one,
// though it is two QChar: a maximum length of the edit counts it twice).
// What goes beyond is cut where it came in, whole characters; the cursor
// stays behind what was kept of it. Typed beyond the limit, a key is not
// taken; a longer text pasted or dropped is cut and told, as above.
// iCharacters 0 adds no limit. A line edit with a check of its own (a
// validator) gets its maximum length instead.
void LimitCharacters(QLineEdit* iEdit, int iCharacters);
// The same for a note; it tells of a cut text itself (the editing
// conventions watch line edits only).
void LimitCharacters(QPlainTextEdit* iEdit, int iCharacters);
