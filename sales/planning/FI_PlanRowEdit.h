#pragma once
// What the row editors of the three plans share (turnover, personnel costs,
// costs): one row of the plan with its head, the plan method and the
// parameters of each method on a tab of its own (only the current method's
// tab shown), the months typed on "Werte" with their totals shown beside
// them, and the bar chart of the months on "Grafik". Every change is stored
// at once, a typed amount exactly; "Methode rechnen [F12]" computes the row
// by its method (the database's row procedure) and shows "Werte".
#include "sales/planning/FI_MonthChart.h"
#include "sales/planning/FI_PlanModel.h"
#include "toolkit/edit/Global_RecordEdit.h"

#include <QHash>
#include <QList>
#include <optional>

class IBTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QWidget;

namespace Planning {

// The method tabs of the plan in their order ("TabFix", "TabSeason",
// "TabPeriod", "TabTurnover", "TabPay"; the personnel-cost plan has the
// first and the third).
QStringList MethodTabNames(TPlan iPlan);
// The tab that method iMethod of the plan shows: the name of its own tab,
// empty for "Eingabe" (only "Werte"), none for a code the plan does not
// know (the tabs stay as they are).
std::optional<QString> MethodTabName(TPlan iPlan, int iMethod);
// The filter of the season profiles a row may choose: the active ones and
// the one it uses (iSAINUM, -1 for none).
QString SeasonChoiceFilter(int iSAINUM);

} // namespace Planning

class TFI_PlanRowEdit_Form : public TRecordEdit_Form {
    Q_OBJECT
public:
    ~TFI_PlanRowEdit_Form() override;

    // "Methode rechnen [F12]".
    void CalcClick();
    // The edit of a typed or shown column ("MON_02", "FIXMON", "KUM_12").
    QLineEdit* ColumnEdit(const QString& iColumn) const { return m_edits.value(iColumn); }
    QWidget* MethodTab(const QString& iName) const;

    QCheckBox* CheckMETFIX = nullptr;
    QComboBox* EditMETHOD = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabData = nullptr;
    QWidget* TabChart = nullptr;
    QList<QLabel*> LabelMonth; // the fiscal months' long names
    QComboBox* EditSAINUM = nullptr;  // plans with a season method
    QComboBox* EditVOR_ZUSTAN = nullptr;
    QComboBox* EditVOR_GSJAHR = nullptr;
    QPushButton* ButtonCalc = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupChart = nullptr;
    IBTable* T_FI00001 = nullptr; // the profiles on offer
    IBTable* T_FI00002 = nullptr; // the prior-period setting of the row's state and year
    TMonthChart Chart;

protected:
    // A column of "Werte": its prefix ("MON"), heading and whether typed.
    struct TMonthColumn {
        const char* Prefix;
        const char* Heading;
        bool Typed;
    };
    struct TLayout {
        Planning::TPlan Plan;
        const char* Caption;     // "Umsatzplanung"
        const char* ChartTitle;  // "Umsatz pro Monat"
        const char* SeasonTotal; // "Umsatz kumuliert"
        bool DataFirst;          // "Werte" before the method tabs
        // The shown-only head fields: edit name and label, two per line
        // (a label starting with '*' takes the whole line).
        QList<std::pair<const char*, const char*>> Head;
        QList<TMonthColumn> Months;
    };
    TFI_PlanRowEdit_Form(const TLayout& iLayout, QWidget* parent);

    // After OpenRecord: the prior-period setting, the profiles on offer, the
    // months' names, the values, the tabs.
    void ShowLoadedRow();
    // The head's texts (the edits named in the layout).
    virtual void ShowHead() = 0;
    QLineEdit* HeadEdit(const char* iName) const;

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
    // A method tab with an empty form of its parameters.
    QWidget* BuildMethodTab(const char* iName, const char* iCaption);
    QLineEdit* AddEdit(const QString& iColumn, bool iTyped, QWidget* iParent);
    TLayout m_layout;
    QHash<QString, QLineEdit*> m_edits;
    QStringList m_typed; // the typed columns in tab order
    QHash<QString, QWidget*> m_methodTabs;
    bool m_loading = false;
};
