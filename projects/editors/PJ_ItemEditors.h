#pragma once
// The editors of a project's items (rows of T_PJ00003): the items tree, the
// open items and the project editor open them through these two calls.
class QString;
class QWidget;

// Shows the operation editor modally on the operation iPITNUM; returns the
// dialog result.
int EditProjectOperation(QWidget* iParent, int iPITNUM, const QString& iREFTXT);

// Shows the activity editor modally on the activity iPITNUM; iAllowDates
// enables its appointment and to-do buttons. Returns the dialog result.
int EditProjectActivity(QWidget* iParent, int iPITNUM, bool iAllowDates, const QString& iREFTXT);
