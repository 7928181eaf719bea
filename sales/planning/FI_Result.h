#pragma once
// The planning result "Ergebnis": the turnover plan, the personnel costs and
// the other costs of one plan state and fiscal year set against each other
// month by month and cumulatively, the result that remains and two ratios
// (FI_ResultData.h), with a line chart of the four amounts and a bar chart
// of the focused row. An embedded working window that only reads.
#include "platform/forms/Forms.h"
#include "sales/planning/FI_MonthChart.h"
#include "sales/planning/FI_ResultData.h"
#include "toolkit/list/ListWindowBase.h"

class QLabel;
class QTabWidget;
class TGridBandedTableView;
class TGridChartView;
class TMemTable;

class TFI_Result_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TFI_Result_Form(QWidget* parent = nullptr);
    ~TFI_Result_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    TMemTable* dxMemGrid = nullptr;
    TMemTable* dxMemChart1 = nullptr; // MONTH and the four amounts per month
    TGridChartView* Chart1 = nullptr;
    TMonthChart Chart2;               // the focused row
    QTabWidget* PageControl = nullptr;
    QWidget* TabLine = nullptr;
    QWidget* TabBar = nullptr;
    QLabel* LabelHint = nullptr;
    Planning::TPlanResult Figures;

    // Reads the figures of the one state and year chosen (zeros otherwise).
    void LoadFigures();
    // The bar chart of the focused row.
    void ShowSelection();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadFigures(); }
    void CloseList() override {}
    QStringList FindFields() const override { return {QStringLiteral("RESTXT")}; }
};
