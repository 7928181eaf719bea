/*
 * Counts contacts per month and shows the counts as bars and as a grid. The constructor sets up
 * the query, the month caption, the grid and the filters once; after that UpdateReport runs the
 * select for the current tenant and builds the bars from its rows. Grid and chart read the same
 * dataset and share the caption CALC_KONMON, while the hidden KONMON serves as row key and sort
 * column.
 */
#include "marketing/analyses/AN_ContactMonth.h"

#include "core/util/Tenant.h"
#include "marketing/analyses/AN_MonthQueries.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QColor>

TAN_ContactMonth_Form::TAN_ContactMonth_Form(QWidget* parent)
    : TAN_AnalysisForm(QStringLiteral("AN_ContactMonth"), "Kontakt pro Monat", parent)
{
    BuildAnalysisLayout("Verlauf");
    T_KT00001 = AddQuery(QStringLiteral("T_KT00001"));
    T_KT00001->AddCalculatedField(QStringLiteral("CALC_KONMON"), TFieldType::ftString, 10)->DisplayLabel =
        QStringLiteral("Monat");
    T_KT00001->OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("CALC_KONMON"))
            ->SetValue(MonthCaption(ds->FieldByName(QStringLiteral("KONMON"))->Value()));
    };
    // Runs at each opening, so the labels and the number format are set again after every
    // OpenAnalysisQuery.
    T_KT00001->AfterOpen = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("KONMON"))->DisplayLabel = QStringLiteral("KONMON (invisible)");
        TField* count = ds->FieldByName(QStringLiteral("KONCNT"));
        count->DisplayLabel = QStringLiteral("Anzahl");
        count->DisplayFormat = QStringLiteral("#,###,##0");
    };
    AddGridView(T_KT00001, QStringLiteral("KONMON"));
    // Sorting is switched off and the order fixed on the hidden KONMON below. CALC_KONMON is a
    // string and would sort as text, not by month.
    TGridViewOptions options = Grid1View->Options();
    options.Sorting = false;
    Grid1View->SetOptions(options);
    Grid1View->BeginUpdate();
    Grid1View->SetSortOrder(AddColumn(QStringLiteral("KONMON"), false), TGridSortOrder::Ascending);
    AddColumn(QStringLiteral("CALC_KONMON"));
    AddColumn(QStringLiteral("KONCNT"))->Caption = QStringLiteral("Anzahl");
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("CALC_KONMON"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")},
        {QStringLiteral("KONCNT"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")}};
    Grid1View->EndUpdate();
    Grid1View->SummariesChanged();
    FinishAnalysisWindow(AnalysisLinks(true, true),
                         {FilterSYSDAT_1, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterBEWERT_1, FilterATRKON_1});
}

void TAN_ContactMonth_Form::UpdateReport()
{
    OpenAnalysisQuery(T_KT00001, ContactMonthSQL(CurrentMANDAT));
    QStringList months;
    QList<double> counts;
    // Labels and counts are filled in one pass, so index i means the same month in both lists
    // FillBars gets.
    for (const TChartPoint& p : ReadChartPoints(T_KT00001, QStringLiteral("CALC_KONMON"), QStringLiteral("KONCNT"))) {
        months << p.Label;
        counts << p.Value;
    }
    FillBars(Chart1, months, {{QString(), counts, QColor(0, 215, 0)}}, false);
    Chart1->SetTitle(MonthChartTitle("Kontakte: %s"));
}
