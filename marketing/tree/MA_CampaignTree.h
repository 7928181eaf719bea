#pragma once
// The campaign tree "Kampagnen Struktur": the filtered campaigns of the
// tenant arranged by business year, business area, advertising kind, period
// and advertising channel, with plan and actual figures and their
// deviations on every level. An embedded working window; the tree is a
// read-only view of the connection's work table, rebuilt after every
// change made through the campaign editor.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QMenu;
class TDataSource;
class TTreeList;
struct TCampaignPresets;

class TMA_CampaignTree_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TMA_CampaignTree_Form(QWidget* parent = nullptr);
    ~TMA_CampaignTree_Form() override;

    TTreeList* TreeList = nullptr;
    IBTable* T_MA00050 = nullptr;
    TDataSource* DataSourceTree = nullptr;
    QMenu* PopupAddress = nullptr;
    // The campaign to focus after the next load (-1: none).
    int iKAMNUM = -1;

    // Refills the work table with the filter values as they are.
    void LoadCampaignTree();
    // With the automatic update the tree is loaded, else emptied.
    void UpdateCampaignTree() { ReloadOrCloseList(); }
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    // The focused row's level (0 without a row) and its value of iField.
    int FocusedLevel() const;
    QVariant FocusedValue(const char* iField) const;
    // The presets "Neu" gives the campaign editor.
    TCampaignPresets NewPresets() const;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override { return nullptr; }
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadCampaignTree(); }
    bool AutoUpdate() const override;
    void CloseList() override;

private:
    void BuildTree();
    void NewCampaign();
    void EditCampaign();
    void DeleteCampaign();
    void ShowAddresses();
    void LocateCampaign(int iKAMNUM);
};
