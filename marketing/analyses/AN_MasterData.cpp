/*
 * Runs a grouped query for the field chosen in the radio group and shows its rows as a pie and a
 * grid. Derived windows hand in the choices, the statement function and the aggregates;
 * UpdateReport then picks the choice, opens the query and draws. m_choice links the steps:
 * CalcFields looks up the captions with it, so it must be the choice the statement was grouped by.
 */
#include "marketing/analyses/AN_MasterData.h"

#include "core/util/Tenant.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

#include <QSignalBlocker>

// iChoices is kept by reference and m_choice points into it, so the list must outlive the window
// and hold at least one entry; iAggregates needs a first entry as well.
TAN_MasterDataForm::TAN_MasterDataForm(const QString& iKey, const char* iCaption, TAN_MasterDataKind iKind,
                                       const QList<TAN_GroupChoice>& iChoices, TSelect iSelect,
                                       const QString& iQueryName, const QList<TAggregate>& iAggregates,
                                       const QString& iRadioName, const QString& iRadioSetting, QWidget* parent)
    : TAN_AnalysisForm(iKey, iCaption, parent), m_kind(iKind), m_choices(iChoices), m_choice(&iChoices.first()),
      m_select(iSelect), m_firstAggregate(QString::fromUtf8(iAggregates.first().Field))
{
    BuildAnalysisLayout("Verteilung");
    Query = AddQuery(iQueryName);
    Query->AddCalculatedField(QStringLiteral("KEYTXT"), TFieldType::ftString, 50);
    Query->AddCalculatedField(QStringLiteral("CALC_KEYTXT"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    Query->OnCalcFields = [this](TDataSet* ds) { CalcFields(ds); };
    // The list is copied into the lambda because the query opens after the constructor's arguments
    // are gone. The copy still shares the character pointers, so the texts themselves must stay
    // alive.
    Query->AfterOpen = [iAggregates](TDataSet* ds) {
        for (const TAggregate& a : iAggregates) {
            TField* f = ds->FieldByName(QString::fromUtf8(a.Field));
            f->DisplayLabel = QString::fromUtf8(a.Label);
            f->DisplayFormat = QString::fromUtf8(a.Format);
        }
    };

    AddGridView(Query, QStringLiteral("KEYVAL"));
    Grid1View->BeginUpdate();
    // The group's key is the grid's own; the user reads its caption.
    AddColumn(QStringLiteral("KEYVAL"), false)->Caption = QStringLiteral("KEYVAL (invisible)");
    AddColumn(QStringLiteral("CALC_KEYTXT"));
    Grid1View->FooterSummaryItems = {
        {QStringLiteral("CALC_KEYTXT"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")}};
    for (const TAggregate& a : iAggregates) {
        TGridColumn* column = AddColumn(QString::fromUtf8(a.Field), a.Visible);
        column->Caption = QString::fromUtf8(a.Label);
        Grid1View->FooterSummaryItems.append(
            TGridSummaryItem{QString::fromUtf8(a.Field), TGridSummaryKind::Sum, QString::fromUtf8(a.FooterFormat)});
    }
    // Largest first.
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(m_firstAggregate), TGridSortOrder::Descending);
    Grid1View->EndUpdate();
    Grid1View->SummariesChanged();

    QList<TAN_RadioGroup::TItem> items;
    for (const TAN_GroupChoice& choice : iChoices)
        items.append(TAN_RadioGroup::TItem{choice.Caption, choice.Value});
    RadioGroup = AddRadioGroup(iRadioName, iRadioSetting, items, 5, true);
    AddBelowPages(RadioGroup, 1);
}

QString TAN_MasterDataForm::PieField() const { return m_firstAggregate; }

// For a KEYVAL of 3 the choice's lookup gives a text, which goes to KEYTXT; CALC_KEYTXT gets that
// text or the substitute that GroupCaption has for this kind of window.
void TAN_MasterDataForm::CalcFields(TDataSet* iDataSet)
{
    const QVariant value = iDataSet->FieldByName(QStringLiteral("KEYVAL"))->Value();
    const QString text = GroupLookupText(*m_choice, value);
    iDataSet->FieldByName(QStringLiteral("KEYTXT"))->SetValue(text);
    iDataSet->FieldByName(QStringLiteral("CALC_KEYTXT"))->SetValue(GroupCaption(m_kind, value, text));
}

void TAN_MasterDataForm::FillChart()
{
    FillPie(Chart1, ReadChartPoints(Query, QStringLiteral("CALC_KEYTXT"), PieField()));
}

void TAN_MasterDataForm::UpdateReport()
{
    if (RadioGroup->ItemIndex() < 0) {
        // Chosen here, not as a change of the user's: no second run.
        const QSignalBlocker quiet(RadioGroup);
        RadioGroup->SetItemIndex(0);
    }
    const QString value = RadioGroup->Value();
    // Set before the query opens, since CalcFields needs it for the new rows. An unknown value
    // gives the first choice here, and the statement functions fall back the same way.
    m_choice = &FindGroupChoice(m_choices, value);
    OpenAnalysisQuery(Query, m_select(value, CurrentMANDAT));
    FillChart();
    Chart1->SetTitle(RadioGroup->ItemCaption());
}
