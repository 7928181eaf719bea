/*
 * Ties the text key of each analysis window to a small function that creates it. Registration
 * hands over only these functions, so a window comes into being when its function is called, and
 * each call makes a new one. The keys are plain strings that the compiler cannot check against
 * their users, so a renamed key must be changed everywhere it is used.
 */
#include "marketing/analyses/AN_Registration.h"

#include "core/app/WorkingWindows.h"
#include "marketing/analyses/AN_AddressABC.h"
#include "marketing/analyses/AN_AddressMasterData.h"
#include "marketing/analyses/AN_ContactMasterData.h"
#include "marketing/analyses/AN_ContactMonth.h"
#include "marketing/analyses/AN_ContactState.h"
#include "marketing/analyses/AN_Internet.h"
#include "marketing/analyses/AN_InvoiceMasterData.h"
#include "marketing/analyses/AN_InvoiceMonth.h"
#include "marketing/analyses/AN_ProjectState.h"

#include <QString>

void RegisterAnalysisWindows()
{
    RegisterWorkingWindow(QStringLiteral("AN_AddressMasterData"), [] { return new TAN_AddressMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ContactMasterData"), [] { return new TAN_ContactMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_InvoiceMasterData"), [] { return new TAN_InvoiceMasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ContactMonth"), [] { return new TAN_ContactMonth_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_InvoiceMonth"), [] { return new TAN_InvoiceMonth_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_AddressABC"), [] { return new TAN_AddressABC_Form; });
    // The same key is passed by the window's constructor to its base class; keep the two equal.
    RegisterWorkingWindow(QStringLiteral("AN_ProjectState"), [] { return new TAN_ProjectState_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ContactState"), [] { return new TAN_ContactState_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_Internet"), [] { return new TAN_Internet_Form; });
}
