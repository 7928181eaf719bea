/*
 * Builds the chart of a plan row's months and feeds it from the row. MakeMonthChart creates the
 * memory table and the chart bound to it, and returns both in a TMonthChart that the other
 * functions take. FillMonthChart turns the twelve column pairs of one wide plan row into one table
 * row per month. It can be called again whenever the plan row changes, without building the chart
 * anew.
 */
#include "sales/planning/FI_MonthChart.h"

#include "core/language/Translation.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/print/Global_Export.h"

#include <utility>

TMonthChart MakeMonthChart(QWidget* iParent, const QString& iTitle, const QColor& iColor)
{
    TMonthChart chart;
    chart.dxMemGraph = new TMemTable(iParent);
    chart.dxMemGraph->setObjectName(QStringLiteral("dxMemGraph"));
    chart.dxMemGraph->AddField(QStringLiteral("MONTH"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Monat");
    // The amounts exactly, as the plan holds them (four decimals).
    for (const auto& [field, label] : {std::pair{"VALKUM", "kumuliert"}, {"VALMON", "pro Monat"}}) {
        TField* f = chart.dxMemGraph->AddField(QLatin1String(field), TFieldType::ftBCD, 4);
        f->DisplayLabel = QString::fromUtf8(label);
        f->DisplayFormat = QStringLiteral("#,##0.##");
    }
    chart.dxMemGraph->Open();
    chart.Chart1 = new TGridChartView(iParent);
    chart.Chart1->setObjectName(QStringLiteral("Chart1"));
    chart.Chart1->SetDiagram(TChartDiagram::Column);
    chart.Chart1->ValuesOutside = true;
    chart.Chart1->BarColor = iColor;
    chart.Chart1->SetDataSource(new TDataSource(chart.dxMemGraph, chart.Chart1));
    chart.Chart1->BeginUpdate();
    TGridColumn* month = chart.Chart1->CreateColumn(QStringLiteral("Chart1MONTH"), QStringLiteral("MONTH"));
    // MONTH supplies the groups along the axis. VALKUM is loaded into the table too, but gets no
    // chart column here.
    month->ChartDataGroup = true;
    TGridColumn* value = chart.Chart1->CreateColumn(QStringLiteral("Series1"), QStringLiteral("VALMON"));
    value->Caption = TranslateText(QStringLiteral("pro Monat"));
    chart.Chart1->EndUpdate();
    // The layout is read, changed in two fields and set back, so the other chart options keep
    // their values.
    TChartLayout layout = chart.Chart1->ChartLayout();
    layout.Legend = false;
    layout.Title = {TranslateText(iTitle)};
    chart.Chart1->SetChartLayout(layout);
    return chart;
}

void FillMonthChart(const TMonthChart& iChart, const TDataSet* iRow)
{
    std::vector<QVariantList> rows;
    // Without a current row the list stays empty and is still loaded below, so the chart does not
    // keep the months of the row shown before.
    if (iRow && iRow->Active() && !iRow->IsEmpty())
        for (int m = 1; m <= 12; ++m) {
            // Two digits with a leading zero: month 3 gives "_03" and reads KUM_03 and MON_03.
            const QString nn = QStringLiteral("_%1").arg(m, 2, 10, QLatin1Char('0'));
            rows.push_back({m, iRow->FieldByName(QStringLiteral("KUM") + nn)->Value(),
                            iRow->FieldByName(QStringLiteral("MON") + nn)->Value()});
        }
    iChart.dxMemGraph->LoadRows(std::move(rows));
    iChart.Chart1->Refresh();
}

void ExportMonthChart(const TMonthChart& iChart, const QString& iFileName)
{
    if (Global_Export_Form)
        Global_Export_Form->ExportChart(iChart.Chart1, iFileName);
}

void EditMonthChart(const TMonthChart& iChart, QWidget* iParent)
{
    ShowEditChartDialog(iChart.Chart1, iParent);
}
