#pragma once
// Ending the modal windows that are open, for a quit that must not free a
// window under its running dialog (a dialog made on the stack with a parent
// would be freed twice).
#include <functional>

// Whether a modal window is open, or the message loop of one still runs.
bool ModalWindowsOpen();
// Ends the open modal windows, the top one first, as a user would: a dialog
// is cancelled (Escape; what its focused editor holds handed over first, as
// a click on one of its buttons would), then closed, and at last left
// without its consent;
// a question asked meanwhile, or open already, is answered "Nein" (else
// with its escape button), or as it names (QuitAnswerProperty). iThen runs once none is open and their message loops have
// returned (at once when none is open). While one run goes on, a further
// call does nothing.
void EndModalWindows(std::function<void()> iThen);
// Whether a run of EndModalWindows is under way (no user answers now).
bool ModalWindowsEnding();
// A question (QMessageBox) that a quit must answer otherwise than "Nein"
// names its answer in this property, as a QMessageBox::StandardButton.
extern const char* const QuitAnswerProperty;
