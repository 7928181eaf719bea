#pragma once
// A button field: a line edit that shows a value chosen through the button
// at its right ("..."), not typed there. The edit and its button are one
// field: disabling the fields of a window (FieldEnabling.h) disables both.
class QLineEdit;
class QObject;
class QString;
class QToolButton;
class QWidget;

struct TButtonField {
    QWidget* Box = nullptr;       // holds the two; goes into the form's row
    QLineEdit* Edit = nullptr;    // named iName, read-only
    QToolButton* Button = nullptr; // named iName + "Button", showing "..."
};

TButtonField MakeButtonField(QWidget* iParent, const QString& iName);
// Whether the widget is the box of a button field.
bool IsButtonField(const QObject* iWidget);
