#pragma once
// A text field never takes more than its column holds (its maximum length);
// a text pasted or dropped into it that is longer is cut to that length,
// and the user is told so once the text is in. Typing at the limit stays
// silent, as a field that is full simply takes no more keys.
//
// The editing conventions of the program (DateTyping.h) watch every line
// edit this way.
class QLineEdit;

void WatchTextCut(QLineEdit* iEdit);
