#pragma once
// The text window: a rich-text editor without a border that other windows
// (the archive's text and calculation editors) create into
// Global_TextEdit_Form, place in one of their panels and show without
// modality; they load and save EditRichEdit's text themselves. A menu and the
// toolbar "Text" carry the commands of the rich-text service; "Drucken"
// prints the text; SetReadOnly leaves only copying and printing.
#include "platform/forms/Forms.h"

class QAction;
class QMenu;
class QMenuBar;
class QTextEdit;
class QToolBar;

class TGlobal_TextEdit_Form : public TForm {
    Q_OBJECT
public:
    explicit TGlobal_TextEdit_Form(QWidget* parent = nullptr);
    ~TGlobal_TextEdit_Form() override;

    QMenuBar* MainMenu = nullptr;
    QMenu* MenuSystem = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuFormat = nullptr;
    QToolBar* ToolBarText = nullptr;
    QTextEdit* EditRichEdit = nullptr;

    QAction* MenuPrint = nullptr;
    QAction* MenuUndo = nullptr;
    QAction* MenuCut = nullptr;
    QAction* MenuCopy = nullptr;
    QAction* MenuPaste = nullptr;
    QAction* MenuClear = nullptr;

    // Read-only: the editor refuses changes, the editing items but "Kopieren"
    // are hidden, the menu "Format" too, and the toolbar is removed.
    void SetReadOnly();
    bool ReadOnly() const { return iReadOnly; }

    // "Drucken": the rich-text report link with the editor, the first text
    // of the page header emptied, printed with the print dialog.
    void PrintClick();

private:
    bool iReadOnly = false;
};

extern TGlobal_TextEdit_Form* Global_TextEdit_Form;
