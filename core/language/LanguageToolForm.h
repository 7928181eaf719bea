#pragma once
// The shape that the three translation maintenance windows share: resizable
// (system menu and maximise button), 448 x 344 at first and at least 400 x
// 300, centred on the screen; read-only memos in "Courier New" at 13 pixels
// with both scroll bars; the buttons at the bottom right, "Schliessen" last.
// The style is applied at creation, the size restored from and stored to
// "Forms\" + the window's name. Esc or F8 anywhere in the window clicks
// "Schliessen"; closing stores the size and frees the window.
//
// These windows serve whoever writes a translation file: they do not pass
// through the translation walk, and their texts and notices stay German in
// every language.
#include "platform/forms/DialogBase.h"

#include <QDialog>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class TLanguageToolForm : public TDialogBase {
    Q_OBJECT
public:
    QPushButton* BitBtnCancel;

    void done(int result) override;

protected:
    TLanguageToolForm(const QString& iName, const QString& iCaption, QWidget* parent);

    // A read-only memo of the window's shape.
    QPlainTextEdit* MakeMemo(const QString& iName, QWidget* iParent);
    // A button of the row at the bottom right, before "Schliessen".
    QPushButton* AddButton(const QString& iName, const QString& iCaption);
    // The layout above the buttons.
    QVBoxLayout* Body() const { return m_body; }
    // Style and size, after the subclass made its controls.
    void FinishCreation();
    // The memo's whole text selected and copied to the clipboard; "Fertig".
    void CopyMemo(QPlainTextEdit* iMemo);
    // The window closes: before its size is stored.
    virtual void FormClose() {}

    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_body;
    QBoxLayout* m_buttons;
};

// A tool window of one memo with "Kopieren" as its first button.
class TLanguageMemoForm : public TLanguageToolForm {
    Q_OBJECT
public:
    QPlainTextEdit* Memo;
    QPushButton* ButtonCopy;

    void ButtonCopyClick();

protected:
    TLanguageMemoForm(const QString& iName, const QString& iCaption, QWidget* parent);
};
