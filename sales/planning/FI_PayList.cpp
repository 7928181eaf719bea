/*
 * Fits the general plan list to the personnel-cost plan. The constructor passes the names and
 * labels, and the overrides supply the head columns, the filters and the two dialogs. The name
 * search is shared with the add dialog through Planning::SetPayNameFilter, so both find users by
 * the same rule.
 */
#include "sales/planning/FI_PayList.h"

#include "core/settings/Global_Settings.h"
#include "platform/grid/GridColumn.h"
#include "sales/planning/FI_PayAdd.h"
#include "sales/planning/FI_PayEdit.h"
#include "sales/planning/FI_PayPlan.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

TFI_PayList_Form::TFI_PayList_Form(QWidget* parent)
    : TFI_PlanList({.Plan = Planning::TPlan::Pay,
                    .FormName = "FI_PayList_Form",
                    .Caption = "Personalplanung",
                    .SearchLabel = "Mitarbeiter suchen",
                    .SearchLength = 31,
                    .CalcType = "User",
                    .Labels = {{"PAYNUM", "Nummer"},
                               {"ZUSTXT", "Zustand"},
                               {"GSJAHR", "Geschäftsjahr"},
                               {"SYSUSR", "Mitarbeiter"},
                               {"METFIX", "Fixiert"}}},
                   parent)
{
    // The base class's table under its own name; SetNameFilter puts the filter on it.
    T_FI00020 = PlanRows;
    // Called here because virtual calls reach the overrides of this class from its own
    // constructor, but not from that of the base.
    BuildPlanList();
}

TFI_PayList_Form::~TFI_PayList_Form() = default;

QString TFI_PayList_Form::AddHeadColumns(const TAddColumn& iAdd)
{
    iAdd(QStringLiteral("ZUSTXT"), 0, true);
    iAdd(QStringLiteral("GSJAHR"), 0, true)->Width = 100;
    TGridColumn* user = iAdd(QStringLiteral("SYSUSR"), 0, true);
    user->SortOrder = TGridSortOrder::Ascending;
    user->SortIndex = 0;
    user->Width = 150;
    // The same column that carries the ascending sort above.
    return QStringLiteral("SYSUSR");
}

QList<TFilterItem*> TFI_PayList_Form::PlanFilterItems() const
{
    return Planning::StateYearFilterItems();
}

void TFI_PayList_Form::SetNameFilter(const QString& iBase, const QString& iText)
{
    Planning::SetPayNameFilter(T_FI00020, iBase, iText);
}

bool TFI_PayList_Form::AutoUpdate() const { return SettingAutoUpdateFI_PayList; }

void TFI_PayList_Form::AddRows(int iZUSTAN, const QString& iGSJAHR)
{
    TFI_PayAdd_Form dialog(this);
    dialog.LoadPay(iZUSTAN, iGSJAHR);
    dialog.exec();
}

void TFI_PayList_Form::EditRow(int iNumber)
{
    TFI_PayEdit_Form editor(this);
    // When the row no longer exists, for example because it was deleted meanwhile, the editor is
    // not opened.
    if (editor.LoadPAYNUM(iNumber))
        editor.exec();
}
