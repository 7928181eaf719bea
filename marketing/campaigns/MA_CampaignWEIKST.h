#pragma once
// "Weitere Kosten": the further cost lines of one campaign (T_MA00002),
// entered directly in the grid: a text and a plan and an actual cost per
// address and in absolute terms each. Their sums are the campaign's
// "Weitere Kosten" (the database keeps them). Modal.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QLabel;
class TDataSource;
class TGridTableView;

class TMA_CampaignWEIKST_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TMA_CampaignWEIKST_Form(QWidget* parent = nullptr);
    ~TMA_CampaignWEIKST_Form() override;

    // The lines of campaign iKAMNUM; the column of iFieldName (PLN_WEIADR,
    // PLN_WEIABS, IST_WEIADR or IST_WEIABS) takes the focus.
    void LoadGrid(int iKAMNUM, const QString& iKAMTXT, const QString& iFieldName);
    // "Neu": a line numbered by the database, named "Weitere Kosten" and its
    // number, posted and committed.
    void AddLine();

    QLabel* LabelKAMTXT = nullptr;
    IBTable* T_MA00002 = nullptr;
    TDataSource* DataSourceCost = nullptr;
    TGridTableView* Grid1View = nullptr;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override;
    QString PrintTitle() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void PostPending();
    int iActiveKAMNUM = -1;
};
