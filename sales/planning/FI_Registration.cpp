#include "sales/planning/FI_Registration.h"

#include "core/app/WorkingWindows.h"
#include "sales/planning/FI_Assistant.h"
#include "sales/planning/FI_MasterData.h"
#include "sales/planning/FI_SeasonList.h"
#include "sales/planning/FI_TurnoverList.h"

void RegisterPlanning()
{
    RegisterWorkingWindow(QStringLiteral("FI_MasterData"), [] { return new TFI_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_SeasonList"), [] { return new TFI_SeasonList_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_TurnoverList"), [] { return new TFI_TurnoverList_Form; });
    RegisterWorkingWindow(QStringLiteral("FI_Assistant"), [] { return new TFI_Assistant_Form; });
}
