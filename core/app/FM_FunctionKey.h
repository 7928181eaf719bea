#pragma once
// The function keys of the main window and their overview.
//
// F1 to F4, alone and with Shift, open the window the settings assign
// (SettingKeyF1 .. SettingKeyShiftF4) or the "Öffnen" dialog. The main
// window sees every key pressed in it before its controls do; a key it does
// not act on goes to the working window's own key handler, which implements
// the per-window keys (new, edit, delete, show record, find, close, refresh).
#include "platform/forms/Forms.h"

#include <QList>
#include <QString>

class QKeyEvent;
class QLabel;
class QPushButton;
class TStart_Form;
class TtrLine;

// One value of a function-key setting: the navigation item it opens (empty
// for "Open", the "Öffnen" dialog, and for "<None>") and its caption in the
// overview.
struct TFunctionKeyAction {
    QString Value;
    QString NavBarItem;
    QString Caption;
};
// The values in the order of the settings dialog; compared case-sensitively.
const QList<TFunctionKeyAction>& FunctionKeyActions();
// The translated overview caption of a setting value; "Ohne" for "<None>"
// and for a value that is not in the table.
QString FunctionKeyCaption(const QString& iValue);

// The main window's key handler. Accepts the event when the key is stopped
// (it then reaches neither the working window nor the focused control):
// Shift+Pause on a window in the normal state resizes it to 1000 x 700;
// F1..F4 (with Shift: the Shift settings) run their action unless Alt or Ctrl
// is held, and stop the key even when the value does nothing. Every other
// key goes to the working window's FormKeyDown, and is stopped when that
// accepts it; without a working window F8 closes the main window (through
// its quit checks).
void MainFormKeyDown(TStart_Form* iForm, QKeyEvent* iEvent);
// Lets the main window see the keys pressed in it before its controls: its
// FormKeyDown receives each key press once. The function keys and Pause are
// kept from the menu shortcuts, so that they reach the key handler.
void InstallKeyPreview(TStart_Form* iForm);

// The overview of the function keys ("Funktionstasten").
class TFM_FunctionKey_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFM_FunctionKey_Form(QWidget* parent = nullptr);
    ~TFM_FunctionKey_Form() override;

    QLabel* CaptionF1 = nullptr;
    QLabel* CaptionF2 = nullptr;
    QLabel* CaptionF3 = nullptr;
    QLabel* CaptionF4 = nullptr;
    QLabel* CaptionShiftF1 = nullptr;
    QLabel* CaptionShiftF2 = nullptr;
    QLabel* CaptionShiftF3 = nullptr;
    QLabel* CaptionShiftF4 = nullptr;
    QLabel* LabelHint = nullptr;
    TtrLine* LineFunctionKey = nullptr;
    TtrLine* LineShiftKey = nullptr;
    TtrLine* LineButton = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* ButtonPrint = nullptr;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    void ButtonPrintClick();
    void BitBtnOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TFM_FunctionKey_Form* FM_FunctionKey_Form;
// Runs the overview modally on the stack, into FM_FunctionKey_Form.
void ShowFunctionKeyForm();
