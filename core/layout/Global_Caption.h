#pragma once
// The caption dialog: asks for one line of text (the name of a new
// spreadsheet table, the subject of a new document). The caller creates it
// into Global_Caption_Form, calls LoadCaption, shows it modally, tests
// LastDialogResult (0 = confirmed) and reads EnteredCaption (untrimmed).
#include "platform/forms/Forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The text confirmed in the caption dialog; emptied when the dialog is made.
extern QString EnteredCaption;

class TGlobal_Caption_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_Caption_Form(QWidget* parent = nullptr);
    ~TGlobal_Caption_Form() override;

    QLabel* LabelCaption = nullptr;
    QLineEdit* EditCaption = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // Preset text; an empty entry is refused.
    void LoadCaption(const QString& iCaption);
    // Window caption and preset text; an empty entry is refused.
    void LoadCaption(const QString& iFormCaption, const QString& iCaption);
    // Window and label captions (each only when not empty), preset text, and
    // whether OK refuses an entry of blanks.
    void LoadCaption(const QString& iFormCaption, const QString& iLabelCaption, const QString& iCaption,
                     bool iCheckEmpty);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enter and F8 press OK, Escape presses Cancel, wherever the focus is.
    bool HandleKey(QKeyEvent* event);
    void BitBtnOKClick();
    bool m_checkEmpty = true;
};

extern TGlobal_Caption_Form* Global_Caption_Form;
