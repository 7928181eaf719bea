#pragma once
// The seven planning assistants: "Planung rechnen", "Planung löschen",
// "Planung zurücksetzen", "Werte kopieren", "Werte anlegen/mischen",
// "Kostenbaum kopieren" and "Rechnungen in Planung kopieren". Each collects
// its parameters, runs its checks in order (the first that fails says why
// and nothing runs), asks, runs its procedures for the chosen plans as one
// unit of work (FI_PlanAssistants.h) and reports. An assistant stays open
// after a run; "Schliessen", Esc and F8 close it.
#include "platform/forms/Forms.h"
#include "sales/planning/FI_PlanAssistants.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class TFI_AssistantBase_Form : public TDialogForm {
    Q_OBJECT
public:
    ~TFI_AssistantBase_Form() override;

    Planning::TAssistant Kind() const { return m_kind; }
    // The parameters as chosen now.
    virtual Planning::TAssistantInput Input() const;
    // The run button: checks, question, the run and its report. True when
    // the procedures ran.
    bool RunClick();

    QCheckBox* CheckTurnover = nullptr;
    QCheckBox* CheckUser = nullptr;
    QCheckBox* CheckCost = nullptr;
    QPushButton* ButtonRun = nullptr; // "Rechnen", "Löschen", ...
    QPushButton* BitBtnCancel = nullptr; // "Schliessen"

protected:
    // iRunCaption: the run button ("Rechnen"); iPlans: with the plan boxes,
    // all ticked with iTicked.
    TFI_AssistantBase_Form(Planning::TAssistant iKind, const char* iRunCaption, bool iPlans, bool iTicked,
                           QWidget* parent);
    // The parameter rows go here (label, editor).
    QGridLayout* Parameters = nullptr;
    QVBoxLayout* Body = nullptr;
    void AddParameter(const char* iLabel, QWidget* iEditor, int iRow, int iColumn = 0);
    // Translates, styles and sizes the window; the subclass calls it last.
    void FinishAssistant();
    void keyPressEvent(QKeyEvent* event) override;

private:
    Planning::TAssistant m_kind;
};

// "Planung rechnen".
class TFI_AssistantCalc_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantCalc_Form(QWidget* parent = nullptr);
    // Presets the state (unless -1) and year (unless empty) and ticks the
    // plans iType names ("Turnover", "User", "Cost", joined by "/").
    void LoadCalc(int iZUSTAN, const QString& iGSJAHR, const QString& iType);
    Planning::TAssistantInput Input() const override;
    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;
};

// "Planung löschen" and "Planung zurücksetzen": a state and a year.
class TFI_AssistantStateYear_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    Planning::TAssistantInput Input() const override;
    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;

protected:
    TFI_AssistantStateYear_Form(Planning::TAssistant iKind, const char* iRunCaption, QWidget* parent);
};

class TFI_AssistantDelete_Form : public TFI_AssistantStateYear_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantDelete_Form(QWidget* parent = nullptr);
};

class TFI_AssistantClear_Form : public TFI_AssistantStateYear_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantClear_Form(QWidget* parent = nullptr);
};

// "Werte kopieren": base and target, each a state and a year.
class TFI_AssistantCopy_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantCopy_Form(QWidget* parent = nullptr);
    Planning::TAssistantInput Input() const override;
    QComboBox* EditBAS_ZUSTAN = nullptr;
    QComboBox* EditBAS_GSJAHR = nullptr;
    QComboBox* EditZIE_ZUSTAN = nullptr;
    QComboBox* EditZIE_GSJAHR = nullptr;
};

// "Werte anlegen/mischen": months 1..m from "Zustand 1", the others from
// "Zustand 2", into "Zustand Ziel"; m chosen with the month buttons and
// shown by two boxes under them.
class TFI_AssistantMix_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantMix_Form(QWidget* parent = nullptr);
    ~TFI_AssistantMix_Form() override;
    Planning::TAssistantInput Input() const override;
    int Month() const { return m_month; }
    // Button n: the split after month n.
    void SetMonth(int iMonth);
    // The two boxes of the split in the coordinates of the buttons' row,
    // and their texts.
    QRect SplitBoxA() const;
    QRect SplitBoxB() const;
    QString SplitTextA() const;
    QString SplitTextB() const;

    QComboBox* EditZUST_A = nullptr;
    QComboBox* EditZUST_B = nullptr;
    QComboBox* EditZUST_C = nullptr;
    QComboBox* EditGSJAHR = nullptr;
    QList<QPushButton*> MonthButtons; // Button01 .. Button12
    QWidget* PanelMonth = nullptr;

protected:
    void done(int r) override;

private:
    void SetMonthCaptions();
    int m_month = 6;
};

// "Kostenbaum kopieren": the cost tree of one year into another.
class TFI_AssistantCopyTree_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantCopyTree_Form(QWidget* parent = nullptr);
    Planning::TAssistantInput Input() const override;
    QComboBox* EditBAS_GSJAHR = nullptr;
    QComboBox* EditZIE_GSJAHR = nullptr;
};

// "Rechnungen in Planung kopieren": the sales invoices of twelve fiscal
// months from the start date condensed into the turnover plan.
class TFI_AssistantInvoice_Form : public TFI_AssistantBase_Form {
    Q_OBJECT
public:
    explicit TFI_AssistantInvoice_Form(QWidget* parent = nullptr);
    Planning::TAssistantInput Input() const override;
    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;
    QDateEdit* EditSTRDAT = nullptr;

protected:
    void done(int r) override;
};
