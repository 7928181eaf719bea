/*
 * Reads one row set for invoices and one for offers, and brings them together by month key in the
 * grid and by position in the chart. UpdateReport opens the invoices, indexes their rows in
 * m_invoiceRows and only then opens the offers, whose calculated fields fetch the invoice sums
 * through that index. FillChart draws from the rows already held, so the radio group can call it
 * alone. With the two openings swapped, the LOOK_ fields would be filled from the previous run or
 * not at all.
 */
#include "marketing/analyses/AN_InvoiceMonth.h"

#include "core/language/Global_Language.h"
#include "core/util/Tenant.h"
#include "marketing/analyses/AN_MonthQueries.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QColor>

namespace {

// The sums of a month as its footer writes them, with their cents: in the
// grid and on the bars.
const QString AmountFormat = QStringLiteral("#,###,##0.00");

// What both queries share: the caption field CALC_FAKMON, and the labels and formats of the two
// sums. The lambda keeps the label pointers and reads them after each opening, so the texts must
// outlive the query; the callers pass literals.
void PrepareMonthQuery(IBQuery* iQuery, const char* iNetLabel, const char* iGrossLabel)
{
    iQuery->AddCalculatedField(QStringLiteral("CALC_FAKMON"), TFieldType::ftString, 10)->DisplayLabel =
        QStringLiteral("Monat");
    iQuery->AfterOpen = [iNetLabel, iGrossLabel](TDataSet* ds) {
        for (const auto& [field, label] : {std::pair{"FAKNET", iNetLabel}, {"FAKBRT", iGrossLabel}}) {
            TField* f = ds->FieldByName(QLatin1String(field));
            f->DisplayLabel = QString::fromUtf8(label);
            f->DisplayFormat = AmountFormat;
        }
    };
}

} // namespace

TAN_InvoiceMonth_Form::TAN_InvoiceMonth_Form(QWidget* parent)
    : TAN_AnalysisForm(QStringLiteral("AN_InvoiceMonth"), "Angebote und Rechnungen pro Monat", parent)
{
    BuildAnalysisLayout("Verlauf");
    T_FK00010ANG = AddQuery(QStringLiteral("T_FK00010ANG"));
    T_FK00010REC = AddQuery(QStringLiteral("T_FK00010REC"));
    PrepareMonthQuery(T_FK00010REC, "Rechnungen Netto", "Rechnungen Brutto");
    PrepareMonthQuery(T_FK00010ANG, "Angebote Netto", "Angebote Brutto");
    // The invoices need the caption too, although the grid is bound to the offers: FillChart reads
    // both queries by CALC_FAKMON.
    T_FK00010REC->OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("CALC_FAKMON"))
            ->SetValue(MonthCaption(ds->FieldByName(QStringLiteral("FAKMON"))->Value()));
    };
    for (const auto& [field, label] :
         {std::pair{"LOOK_FAKNET", "Rechnungen Netto"}, {"LOOK_FAKBRT", "Rechnungen Brutto"}}) {
        TField* f = T_FK00010ANG->AddCalculatedField(QLatin1String(field), TFieldType::ftFloat);
        f->DisplayLabel = QString::fromUtf8(label);
        f->DisplayFormat = AmountFormat;
    }
    // The invoices of the month beside the offers (the invoices are read
    // first).
    T_FK00010ANG->OnCalcFields = [this](TDataSet* ds) {
        const QVariant month = ds->FieldByName(QStringLiteral("FAKMON"))->Value();
        ds->FieldByName(QStringLiteral("CALC_FAKMON"))->SetValue(MonthCaption(month));
        // (The invoices' row of each month is found through the index made
        // when they were read: a search per offer row took as long as the
        // statements.)
        const int row = T_FK00010REC->Active() ? m_invoiceRows.value(month.toString(), -1) : -1;
        // FAKNET goes to LOOK_FAKNET and FAKBRT to LOOK_FAKBRT. Without an invoice row an invalid
        // QVariant is written, which means no value rather than a sum of 0.
        for (const char* field : {"FAKNET", "FAKBRT"}) {
            const QVariant value =
                row >= 0 ? T_FK00010REC->RowValue(row, T_FK00010REC->FieldByName(QLatin1String(field))->Index())
                         : QVariant();
            ds->FieldByName(QStringLiteral("LOOK_") + QLatin1String(field))->SetValue(value);
        }
    };

    AddGridView(T_FK00010ANG, QStringLiteral("FAKMON"));
    TGridViewOptions options = Grid1View->Options();
    options.Sorting = false;
    Grid1View->SetOptions(options);
    Grid1View->BeginUpdate();
    // The month as the database keys it orders the rows; the user reads its caption.
    TGridColumn* month = AddColumn(QStringLiteral("FAKMON"), false);
    month->Caption = QStringLiteral("FAKMON (invisible)");
    Grid1View->SetSortOrder(month, TGridSortOrder::Ascending);
    AddColumn(QStringLiteral("CALC_FAKMON"));
    for (const auto& [field, label, shown] :
         {std::tuple{"FAKNET", "Angebote Netto", true}, {"FAKBRT", "Angebote Brutto", false},
          {"LOOK_FAKNET", "Rechnungen Netto", true}, {"LOOK_FAKBRT", "Rechnungen Brutto", false}})
        AddColumn(QLatin1String(field), shown)->Caption = QString::fromUtf8(label);
    // Only the offers' own fields are totalled; the LOOK_ columns of the invoices get no footer
    // sum.
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("CALC_FAKMON"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")},
        {QStringLiteral("FAKNET"), TGridSummaryKind::Sum, AmountFormat},
        {QStringLiteral("FAKBRT"), TGridSummaryKind::Sum, AmountFormat}};
    Grid1View->EndUpdate();
    Grid1View->SummariesChanged();

    RadioGroup = AddRadioGroup(QStringLiteral("RadioGroup"), QStringLiteral("RadioIndex"),
                               {{"Netto Betrag", "RECNET"}, {"Brutto Betrag", "RECBRT"}}, 2, false,
                               [this] { FillChart(); });
    AddBelowPages(RadioGroup);
    FinishAnalysisWindow(AnalysisLinks(true, true), {FilterSYSDAT_1, FilterFAKART_1, FilterFAKSTA_1, FilterBEWERT_1});
}

void TAN_InvoiceMonth_Form::FillChart()
{
    const QString value = RadioGroup->ItemIndex() == 1 ? QStringLiteral("FAKBRT") : QStringLiteral("FAKNET");
    QStringList months;
    TChartBars offers{TranslateText(QStringLiteral("Angebote")), {}, QColor(), {}, AmountFormat};
    TChartBars invoices{TranslateText(QStringLiteral("Rechnungen")), {}, QColor(128, 255, 0), {}, AmountFormat};
    for (const TChartPoint& p : ReadChartPoints(T_FK00010ANG, QStringLiteral("CALC_FAKMON"), value)) {
        months << p.Label;
        offers.Values << p.Value;
        offers.Exact << p.Exact;
    }
    // The month labels come from the offers alone, and only values are taken here: the third
    // invoice value belongs to the third offer month. This relies on both statements giving the
    // same months in the same order.
    for (const TChartPoint& p : ReadChartPoints(T_FK00010REC, QStringLiteral("CALC_FAKMON"), value)) {
        invoices.Values << p.Value;
        invoices.Exact << p.Exact;
    }
    FillBars(Chart1, months, {offers, invoices}, true);
}

void TAN_InvoiceMonth_Form::UpdateReport()
{
    // The flag false selects the invoices, true (below) the offers.
    OpenAnalysisQuery(T_FK00010REC, InvoiceMonthSQL(false, CurrentMANDAT));
    // Row numbers of the previous run would point at the wrong rows of the new result.
    m_invoiceRows.clear();
    const int month = T_FK00010REC->FieldByName(QStringLiteral("FAKMON"))->Index();
    // If a month's key stands in row 4, the index maps its text to 4, and the offers' row with the
    // same text then reads invoice row 4. Of a key that occurred twice the later row would be
    // kept.
    for (int row = 0; row < T_FK00010REC->RecordCount(); ++row)
        m_invoiceRows.insert(T_FK00010REC->RowValue(row, month).toString(), row);
    OpenAnalysisQuery(T_FK00010ANG, InvoiceMonthSQL(true, CurrentMANDAT));
    FillChart();
    Chart1->SetTitle(MonthChartTitle("Angebote und Rechnungen: %s"));
}
