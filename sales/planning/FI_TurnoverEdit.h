#pragma once
// The row editor of the turnover plan "Umsatzplanung": one row of T_FI00010
// with its twelve months (typed for the method "Eingabe"), its running
// totals, the plan method and the parameters of each method on their own
// tab (a fixed monthly value, a season profile with the year's amount, the
// prior period with a surcharge or discount), and the bar chart of the
// months. Every change is stored at once; "Methode rechnen [F12]" computes
// the months by the method.
#include "sales/planning/FI_MonthChart.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QList>

class IBTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QWidget;

// The filter of the profiles a row may choose: the active ones and the one
// it uses (iSAINUM, -1 for none).
QString TurnoverSeasonFilter(int iSAINUM);

class TFI_TurnoverEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    explicit TFI_TurnoverEdit_Form(QWidget* parent = nullptr);
    ~TFI_TurnoverEdit_Form() override;

    // Row iTURNUM of the tenant; false when it does not exist.
    bool LoadTURNUM(int iTURNUM);
    // "Methode rechnen [F12]".
    void CalcClick();

    QLineEdit* EditTURNUM = nullptr;
    QCheckBox* CheckMETFIX = nullptr;
    QLineEdit* EditZUSTXT = nullptr;
    QLineEdit* EditGSJAHR = nullptr;
    QLineEdit* EditGESTXT = nullptr;
    QLineEdit* EditCALC_NameLayout = nullptr;
    QComboBox* EditMETHOD = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabData = nullptr;
    QWidget* TabFix = nullptr;
    QWidget* TabSeason = nullptr;
    QWidget* TabPeriod = nullptr;
    QWidget* TabChart = nullptr;
    QList<QLabel*> LabelMonth;  // "Monat 01" .. "Monat 12"
    QList<QLineEdit*> EditKUM;  // shown only
    QList<QLineEdit*> EditMON;
    QLineEdit* EditFIXMON = nullptr;
    QComboBox* EditSAINUM = nullptr;
    QLineEdit* EditSAIKUM = nullptr;
    QComboBox* EditVOR_ZUSTAN = nullptr;
    QComboBox* EditVOR_GSJAHR = nullptr;
    QLineEdit* EditVORPZT = nullptr;
    QPushButton* ButtonCalc = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupChart = nullptr;
    IBTable* T_FI00001 = nullptr; // the profiles on offer
    IBTable* T_FI00002 = nullptr; // the prior-period setting of the row's state and year
    TMonthChart Chart;

protected:
    void RecordPosted() override { ShowValues(); }
    bool CanCloseRecord() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowValues();
    // The method's tab shown (and made current), the others hidden.
    void SetMethodTabs(bool iActivate);
    // A typed amount or percentage: refused with a message (the text stays)
    // unless it is a number; else stored exactly. False when refused.
    bool PostAmount(QLineEdit* iEdit, const QString& iColumn);
    bool PostTypedAmounts();
    void PostPriorPeriod(const char* iColumn, const QVariant& iValue);
    QList<std::pair<QLineEdit*, QString>> AmountEdits() const;
    bool m_loading = false;
};
