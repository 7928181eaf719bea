#pragma once
// The product lines of one project ("Artikel"): plan and actual quantities
// and net sales amounts with their deviations; the quantities and the net
// sales price are typed in the grid, each change stored at once. Products
// are added through the picker (PJ_ProductAdd.h), a line is opened in the
// line editor (PJ_ProjectProductEdit.h).
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class TCustomGridView;
class TDataSet;
class TGridBandedTableView;

class TPJ_ProjectProductList_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_ProjectProductList_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectProductList_Form() override;

    void LoadPRJNUM(int iPRJNUM, const QString& iCaption);
    void LoadList();
    void InsertProducts();
    void EditProduct();
    void DeleteProducts();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_PJ00040 = nullptr;
    int iActivePRJNUM = -1;
    QString iActiveCaption;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadList(); }
    QStringList FindFields() const override
    {
        return {QStringLiteral("ZUONUM"), QStringLiteral("ARTTXT"), QStringLiteral("ARTNUM")};
    }
    QString FindDefault() const override { return QStringLiteral("ARTTXT"); }

private:
    bool HasRows() const;
};

// The window shown modally for the project; the caller refreshes afterwards.
void ShowProjectProducts(QWidget* iParent, int iPRJNUM, const QString& iCaption);
