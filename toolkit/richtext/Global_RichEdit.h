#pragma once
// The editing and formatting commands of every rich-text editor: one
// service (Global_RichEdit_Form, made once at start-up, never shown), whose
// methods each take the editor they work on. A plain editor (QTextEdit) and a
// data-bound one (TDBRichEdit) have each their own family of the same names;
// on a data-bound editor whose dataset may not be changed every command but
// copying stops silently.
//
// The current text attributes of an editor are those of the selection when
// text is selected (bold, italic, underline only when the whole selection
// has them), else the attributes that new typing receives. Formatting
// commands change the selection, or without one the text typed next.
//
// The toolbar of a rich-text memo (CreateRichEditToolBar) calls these
// commands on its editor.
#include <QList>
#include <QObject>
#include <QTextCharFormat>
#include <functional>

class QColor;
class QFont;
class QTextEdit;
class QAction;
class QToolBar;
class QToolButton;
class QWidget;
class TDBRichEdit;

// The alignments of SetAlign.
enum TRichEditAlign { reaLeft = 0, reaRight = 1, reaCenter = 2 };

class TGlobal_RichEdit_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_RichEdit_Form(QObject* parent = nullptr);
    ~TGlobal_RichEdit_Form() override;

    void DoUndo(QTextEdit* iRichEdit);
    void DoRedo(QTextEdit* iRichEdit);
    void DoCut(QTextEdit* iRichEdit);
    void DoCopy(QTextEdit* iRichEdit);
    void DoPaste(QTextEdit* iRichEdit);
    void DoClear(QTextEdit* iRichEdit);
    QTextCharFormat RichEditCurrentText(QTextEdit* iRichEdit) const;
    void SetFont(QTextEdit* iRichEdit);
    void SetColor(QTextEdit* iRichEdit);
    void SetBold(QTextEdit* iRichEdit);
    void SetItalic(QTextEdit* iRichEdit);
    void SetUnderline(QTextEdit* iRichEdit);
    void SetAlign(QTextEdit* iRichEdit, int iAlign);
    void SetNumbers(QTextEdit* iRichEdit);
    // The content as RTF, and loaded from RTF (or plain text).
    QString RichEditToString(QTextEdit* iRichEdit) const;
    void RichEditFromString(QTextEdit* iRichEdit, const QString& iString);

    void DoUndo(TDBRichEdit* iRichEdit);
    void DoRedo(TDBRichEdit* iRichEdit);
    void DoCut(TDBRichEdit* iRichEdit);
    void DoCopy(TDBRichEdit* iRichEdit);
    void DoPaste(TDBRichEdit* iRichEdit);
    void DoClear(TDBRichEdit* iRichEdit);
    QTextCharFormat RichEditCurrentText(TDBRichEdit* iRichEdit) const;
    void SetFont(TDBRichEdit* iRichEdit);
    void SetColor(TDBRichEdit* iRichEdit);
    void SetBold(TDBRichEdit* iRichEdit);
    void SetItalic(TDBRichEdit* iRichEdit);
    void SetUnderline(TDBRichEdit* iRichEdit);
    void SetAlign(TDBRichEdit* iRichEdit, int iAlign);
    void SetNumbers(TDBRichEdit* iRichEdit);

    // The dialogs of SetFont and SetColor: preset with the value, true and
    // the value taken over when the user confirmed. By default the font
    // dialog and the shared colour picker (Global_Input_Form).
    std::function<bool(QFont& ioFont, QWidget* iParent)> FontChooser;
    std::function<bool(QColor& ioColor, QWidget* iParent)> ColorChooser;

    // Whether a data-bound editor may be changed: it is not read-only and its
    // dataset (when bound) can be modified.
    static bool CanChange(const TDBRichEdit* iRichEdit);

private:
    void Merge(QTextEdit* iRichEdit, const QTextCharFormat& iFormat);
};

// The instance made at start-up; null before and after.
extern TGlobal_RichEdit_Form* Global_RichEdit_Form;

// The toolbar of a rich-text memo: the menus "Bearbeiten" (MemoEdit: undo,
// cut, copy, paste, clear) and "Format" (MemoFormat), then the formatting
// buttons MemoFont "Schriftart", MemoColor "Farbe", MemoBold "Fett",
// MemoUnderline "Unterstrichen", MemoItalic "Kursiv", MemoLeft
// "Linksbündig", MemoCenter "Zentriert", MemoRight "Rechtsbündig",
// MemoNumbers "Aufzählung" (the alignment actions carry 0, 2 and 1 as data).
// Each action calls the command of Global_RichEdit_Form with the editor
// (through the data-bound family when the editor is a TDBRichEdit). The
// texts are translated.
QToolBar* CreateRichEditToolBar(QTextEdit* iRichEdit, QWidget* iParent);

// A button of a toolbar that opens a menu of the actions, the groups parted
// by separators; the caption is translated. The caller places it.
QToolButton* CreateMenuButton(QToolBar* iBar, const char* iName, const char* iCaption,
                             const QList<QList<QAction*>>& iGroups);
