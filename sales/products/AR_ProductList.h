#pragma once
// The product list "Artikel": the working window of the catalogue. It lists
// the tenant's products, narrowed by the three product groups, the VAT rate
// and the rating, and makes, changes and deletes them through the product
// editor; a register window of the list window base.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <QStringList>

class IBTable;
class QAction;
class QMenu;
class TDataSource;
class TGridBandedTableView;

class TAR_ProductList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TAR_ProductList_Form(QWidget* parent = nullptr);
    ~TAR_ProductList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_AR00001 = nullptr;
    TDataSource* DataSourceProduct = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupInfo = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupNewDocument = nullptr;

    // Reads the list with the filter values as they are.
    void LoadProductList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadProductList(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override;
    QStringList ListKeyColumns() const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildColumns();
    bool HasCurrent() const;
    int FocusedNumber() const;
    // The editor on iARTNUM (-1: a new product), modal; its result (0: the
    // product exists).
    int OpenEditor(int iARTNUM);
    void NewProduct();
    void EditProduct();
};
