/*
 * Registers two factories, each building a new window when called, and installs a service object
 * whose EditProduct passes straight to EditProductRecord and returns its result, so callers of the
 * service need no header of the editor.
 */
#include "sales/products/AR_Registration.h"

#include "core/app/WorkingWindows.h"
#include "core/services/ProductService.h"
#include "sales/products/AR_MasterData.h"
#include "sales/products/AR_ProductEdit.h"
#include "sales/products/AR_ProductList.h"

namespace {

class ProductWindows : public ProductService {
public:
    int EditProduct(QWidget* iParent, int iARTNUM) override { return EditProductRecord(iParent, iARTNUM); }
};

} // namespace

void RegisterProductCatalogue()
{
    RegisterWorkingWindow(QStringLiteral("AR_ProductList"), [] { return new TAR_ProductList_Form; });
    RegisterWorkingWindow(QStringLiteral("AR_MasterData"), [] { return new TAR_MasterData_Form; });
    Services::Install(std::make_unique<ProductWindows>());
}
