#pragma once
// The edit boxes that the document windows share.
class QComboBox;
class QLineEdit;
class QWidget;

// "Sehr wichtig" 2 .. "Unwichtig" -2 with the shared priority images
// (image = position); the item data is the value.
void FillDocumentPriorityBox(QComboBox* iBox);
// One item per shared star image, without description; values 0, 1, ...
void FillDocumentRatingBox(QComboBox* iBox);
// A line edit named for its column ("EditDOKTXT"), read-only when asked.
QLineEdit* NewDocumentLineEdit(QWidget* iParent, const char* iName, bool iReadOnly = false);
