#pragma once
// The contact editor as the address windows open it, declared here for
// them and defined with the editor (addresses/contacts).
class QWidget;

// A new general contact of the address in the contact editor, shown
// modally; without the insert privilege on the contacts the message "Sie
// haben keine Berechtigung." and nothing else. Returns LastDialogResult (0
// after OK).
int ShowNewAddressContact(QWidget* iParent, int iADRNUM);
