/*
 * Hands the program one factory per planning window under its key. No form is built in this
 * function itself: a lambda makes its form with new only when it is called.
 */
#include "sales/planning/FI_Registration.h"

#include "core/app/WorkingWindows.h"
#include "sales/planning/FI_Assistant.h"
#include "sales/planning/FI_CostTree.h"
#include "sales/planning/FI_MasterData.h"
#include "sales/planning/FI_PayList.h"
#include "sales/planning/FI_Result.h"
#include "sales/planning/FI_SeasonList.h"
#include "sales/planning/FI_TurnoverList.h"

void RegisterPlanning()
{
    // The lambdas capture nothing, so they can be kept and called after this function has
    // returned. The created form has no parent yet.
    RegisterWorkingWindow(QStringLiteral("FI_MasterData"), [] { return new TFI_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_SeasonList"), [] { return new TFI_SeasonList_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_TurnoverList"), [] { return new TFI_TurnoverList_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_PayList"), [] { return new TFI_PayList_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_Result"), [] { return new TFI_Result_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_CostTree"), [] { return new TFI_CostTree_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_Assistant"), [] { return new TFI_Assistant_Form; });
}
