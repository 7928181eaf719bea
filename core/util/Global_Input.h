#pragma once
// Input checks shared by the windows: the key filter that keeps double quote
// characters out of the edits whose text ends up in SQL (filter and search
// texts, code-table keys and names), the cleaner for such texts, and the
// word wrap of plain-text mails. The module also holds the shared colour
// picker that colour fields open.
//
// The key filter is a convenience for the user only: every value reaches SQL
// as a parameter or through the data layer's quoting, so pasted or dropped
// text is safe as well.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QColor;
class QColorDialog;
class QWidget;

class TGlobal_Input_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Input_Form(QObject* parent = nullptr);
    ~TGlobal_Input_Form() override;

    // The shared colour picker (made when first used).
    QColorDialog* ColorDialog();
    // Opens the picker preset with the colour; true, and the colour taken
    // over, when the user chose one.
    bool ExecuteColorDialog(QColor& ioColor);

    // A double quote becomes the null character, which the edit then
    // ignores; every other character, the apostrophe included, passes.
    static void CheckSQLKey(QChar& iKey);
    // The text without control characters (codes below 32), double quotes
    // and apostrophes.
    static QString CheckSQLString(const QString& iString);
    // The lines wrapped at iWordWarp characters, each chunk followed by a
    // line break ("\r\n"). A width of 10 or less leaves the lines as they
    // are. A chunk ends after the last blank or hyphen within the width (a
    // hyphen inside a link does not count); a line without either stays
    // whole. With iMail, the chunks of a line quoted with "> " keep that
    // prefix.
    static QString CheckWordWarp(const QStringList& iSource, int iWordWarp, bool iMail);

private:
    QPointer<QColorDialog> m_colorDialog;
};

// The instance made at start-up; null before and after.
extern TGlobal_Input_Form* Global_Input_Form;

// Opens the shared colour picker preset with the colour (without the
// instance a picker of its own over iParent); true, and the colour taken
// over, when the user chose one.
bool ChooseColor(QColor& ioColor, QWidget* iParent);

// Passes every character typed into the edit through the key check: one
// that the check turns into the null character is dropped, one it changes
// is typed as changed.
void InstallKeyCheck(QWidget* iEdit, void (*iCheckKey)(QChar&));
// Makes the edit drop typed double quotes (CheckSQLKey on every key it
// receives).
void InstallCheckSQLKey(QWidget* iEdit);
