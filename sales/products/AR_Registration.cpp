#include "sales/products/AR_Registration.h"

#include "core/app/WorkingWindows.h"
#include "sales/products/AR_MasterData.h"
#include "sales/products/AR_ProductList.h"

void RegisterProductCatalogue()
{
    RegisterWorkingWindow(QStringLiteral("AR_ProductList"), [] { return new TAR_ProductList_Form; });
    RegisterWorkingWindow(QStringLiteral("AR_MasterData"), [] { return new TAR_MasterData_Form; });
}
