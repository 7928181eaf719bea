#pragma once
// The hub of the planning assistants "Assistenten": a working window with
// one button per assistant, grouped into "Aktualisieren", "Bearbeiten" and
// "Anlegen". "Rechnen" opens "Planung rechnen" for all three plans with the
// plan state and fiscal year last chosen in the plan lists' filters (when
// exactly one of each is stored).
#include "platform/forms/Forms.h"

class QLabel;
class QPushButton;
class QTabWidget;
class TFI_AssistantBase_Form;

class TFI_Assistant_Form : public TForm {
    Q_OBJECT
public:
    explicit TFI_Assistant_Form(QWidget* parent = nullptr);
    ~TFI_Assistant_Form() override;

    QLabel* LabelHeader = nullptr;
    QTabWidget* PageControl = nullptr;
    QPushButton* ButtonCalc = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonClear = nullptr;
    QPushButton* ButtonCopyTree = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonMix = nullptr;
    QPushButton* ButtonInvoice = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    // "Rechnen": the presets from the stored filter values.
    void CalcClick();

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    // Shows an assistant modally and frees it.
    void RunAssistant(TFI_AssistantBase_Form* iAssistant);
};
