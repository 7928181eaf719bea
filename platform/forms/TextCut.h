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

void WatchTextCut(QLineEdit* iEdit);
