#pragma once
// The product catalogue's editor, which the collections open on a product.
#include <memory>

class QWidget;

class ProductService {
public:
    virtual ~ProductService() = default;
    // The product editor on product iARTNUM, modal; 0 when the product
    // exists afterwards and was confirmed.
    virtual int EditProduct(QWidget* iParent, int iARTNUM) = 0;
};

namespace Services {
ProductService& Products();
std::unique_ptr<ProductService> Install(std::unique_ptr<ProductService> service);
}
