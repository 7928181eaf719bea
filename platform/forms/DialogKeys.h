#pragma once
// The keys of a small dialog: Enter and F8 press its OK button, Escape its
// Cancel button, wherever the focus is inside the dialog, except in a list
// open over it (a combo box's), which keeps its own keys.
class QAbstractButton;
class QWidget;

// Watches the dialog and every widget it holds now; the buttons keep no
// automatic default (the keys are the dialog's own).
void InstallDialogKeys(QWidget* iDialog, QAbstractButton* iOK, QAbstractButton* iCancel);
// The same with a button for each key (Enter, F8, Escape); a null button
// leaves its key to the widget.
void InstallDialogKeys(QWidget* iDialog, QAbstractButton* iEnter, QAbstractButton* iF8, QAbstractButton* iEscape);
