#pragma once
// The editing commands of the HTML editing surfaces (the HTML editor's page
// "Ansicht", the user editor's HTML signature): a browser in design mode
// edited through the document's commands, with the lists and the dialogs
// that their tool bars share.
#include <QString>
#include <QStringList>

class QComboBox;
class QToolBar;
class QWidget;
class THTMLBrowser;

// The items of the font list "Zeichensatz" and the one shown first.
const QStringList& HTMLFontNames();
QString HTMLDefaultFontName();
// The items of the size list "Grösse" ("1" to "7") and the one shown first.
const QStringList& HTMLFontSizes();
QString HTMLDefaultFontSize();
// The editable list "Zeichensatz" or "Grösse" of a tool bar, named and
// filled, showing the first choice, added to the bar.
QComboBox* AddHTMLFontList(QToolBar* iBar, const QString& iName);
QComboBox* AddHTMLSizeList(QToolBar* iBar, const QString& iName);

// Runs a command without a value ("Bold", "JustifyLeft" ...); throws a
// std::runtime_error with a German message when the document refuses it.
void HTMLCommand(THTMLBrowser* iBrowser, const QString& iCommand, bool iShowUI);
// "InsertImage" or "CreateLink" with an address the user enters in a dialog
// of its own (the browser has none), for a picture also a file chosen there;
// an inserted image may then load from its address. Nothing happens when the
// user cancels or enters nothing.
void HTMLInsertAddress(THTMLBrowser* iBrowser, QWidget* iParent, const QString& iCommand);
// "ForeColor" with "#" and the six hexadecimal digits of the colour chosen in
// the colour dialog of the input service (a dialog of its own below iParent
// when that service is not there); nothing when the dialog is cancelled.
void HTMLForeColor(THTMLBrowser* iBrowser, QWidget* iParent);
// A chosen item of the font or size list runs its command with the item's
// text, only while the list's window is visible; the list then shows the
// item with a blank on both sides, so that the change this raises does
// nothing.
void HTMLListChange(THTMLBrowser* iBrowser, QComboBox* iList, int iIndex, const QString& iCommand);
