#include "marketing/analyses/AN_Registration.h"

#include "core/app/WorkingWindows.h"
#include "marketing/analyses/AN_AddressMasterData.h"
#include "marketing/analyses/AN_ContactMasterData.h"
#include "marketing/analyses/AN_ContactMonth.h"
#include "marketing/analyses/AN_InvoiceMasterData.h"
#include "marketing/analyses/AN_InvoiceMonth.h"

#include <QString>

void RegisterAnalysisWindows()
{
    RegisterWorkingWindow(QStringLiteral("AN_AddressMasterData"), [] { return new TAN_AddressMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ContactMasterData"), [] { return new TAN_ContactMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_InvoiceMasterData"), [] { return new TAN_InvoiceMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ContactMonth"), [] { return new TAN_ContactMonth_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_InvoiceMonth"), [] { return new TAN_InvoiceMonth_Form; });
}
