/*
 * Fits the general plan list to the turnover plan. The constructor gives the base class its
 * labels, adds the calculated address name to the rows and then builds the list; the overrides
 * supply the columns, filter items and name search. Adding and editing each run in a modal dialog
 * created for that one call, and the search condition comes from FI_TurnoverPlan.
 */
#include "sales/planning/FI_TurnoverList.h"

#include "core/layout/Global_Address.h"
#include "core/settings/Global_Settings.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_TurnoverAdd.h"
#include "sales/planning/FI_TurnoverEdit.h"
#include "sales/planning/FI_TurnoverPlan.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

TFI_TurnoverList_Form::TFI_TurnoverList_Form(QWidget* parent)
    : TFI_PlanList({.Plan = Planning::TPlan::Turnover,
                    .FormName = "FI_TurnoverList_Form",
                    .Caption = "Umsatzplanung",
                    .SearchLabel = "Name/Firma suchen",
                    .SearchLength = 100,
                    .CalcType = "Turnover",
                    .Labels = {{"TURNUM", "Nummer"},
                               {"ZUSTXT", "Zustand"},
                               {"GSJAHR", "Geschäftsjahr"},
                               {"GESTXT", "Geschäftsbereich"},
                               {"METFIX", "Fixiert"},
                               {"CALC_NAMELAYOUT", "Adresse"}}},
                   parent)
{
    // T_FI00010 is another name for the base class's PlanRows. The calculated field and its
    // handler are set before BuildPlanList because the list has a column on that field.
    T_FI00010 = PlanRows;
    T_FI00010->AddCalculatedField(QStringLiteral("CALC_NameLayout"), TFieldType::ftString, 120)->DisplayLabel =
        QStringLiteral("Adresse");
    T_FI00010->OnCalcFields = [](TDataSet* ds) {
        // A column the dataset lacks counts as empty text, so the name is still put together from
        // the others.
        const auto value = [ds](const char* column) {
            const TField* f = ds->FindField(QLatin1String(column));
            return f ? f->AsString() : QString();
        };
        ds->FieldByName(QStringLiteral("CALC_NameLayout"))
            ->SetValue(CalcAddressName(value("ANRTXT"), value("FIRNAM"), value("VORNAM"), value("NACNAM"),
                                       value("NAMTIT")));
    };
    BuildPlanList();
}

TFI_TurnoverList_Form::~TFI_TurnoverList_Form() = default;

QString TFI_TurnoverList_Form::AddHeadColumns(const TAddColumn& iAdd)
{
    iAdd(QStringLiteral("ZUSTXT"), 0, true);
    iAdd(QStringLiteral("GSJAHR"), 0, true)->Width = 100;
    TGridColumn* area = iAdd(QStringLiteral("GESTXT"), 0, true);
    // The list starts out sorted by business area, with index 0 making it the first sort key.
    area->SortOrder = TGridSortOrder::Ascending;
    area->SortIndex = 0;
    iAdd(QStringLiteral("CALC_NameLayout"), 0, true)->Width = 200;
    return QStringLiteral("CALC_NameLayout");
}

QList<TFilterItem*> TFI_TurnoverList_Form::PlanFilterItems() const
{
    QList<TFilterItem*> items = {FilterZUSTAN_1, FilterGSJAHR_2, FilterGESBER_2};
    // Null items are dropped here, so the result holds only usable pointers.
    items.removeAll(nullptr);
    return items;
}

void TFI_TurnoverList_Form::SetNameFilter(const QString& iBase, const QString& iText)
{
    Planning::SetTurnoverNameFilter(T_FI00010, iBase, iText);
}

bool TFI_TurnoverList_Form::AutoUpdate() const { return SettingAutoUpdateFI_TurnoverList; }

QStringList TFI_TurnoverList_Form::ListCalcSources(const QString& iCalcField) const
{
    // These are the five columns that OnCalcFields reads, so the two lists must change together.
    // Case is ignored because the name is also written as CALC_NAMELAYOUT in the labels.
    if (iCalcField.compare(QLatin1String("CALC_NameLayout"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("ANRTXT"), QStringLiteral("FIRNAM"), QStringLiteral("VORNAM"), QStringLiteral("NACNAM"),
                QStringLiteral("NAMTIT")};
    return {};
}

void TFI_TurnoverList_Form::AddRows(int iZUSTAN, const QString& iGSJAHR)
{
    TFI_TurnoverAdd_Form dialog(this);
    dialog.LoadTurnover(iZUSTAN, iGSJAHR, Planning::SingleFilterCode(FilterGESBER_2));
    dialog.exec();
}

void TFI_TurnoverList_Form::EditRow(int iNumber)
{
    TFI_TurnoverEdit_Form editor(this);
    // The editor opens only if the row still exists; otherwise nothing is shown here.
    if (editor.LoadTURNUM(iNumber))
        editor.exec();
}
