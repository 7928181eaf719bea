#pragma once
// The register "Kampagnen": the working window of the campaigns of the open
// tenant, opened from the navigation bar. A banded table with the plan and
// actual figures, their deviations as bars and traffic lights, or a bar
// chart; eight filters and the confidentiality condition; the campaign
// editor, the campaign addresses and the result statistics open from here.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>
#include <QStringList>

class IBTable;
class QMenu;
class QPoint;
class TDataSource;
class TGridBandedTableView;
class TGridChartView;

class TMA_CampaignList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TMA_CampaignList_Form(QWidget* parent = nullptr);
    ~TMA_CampaignList_Form() override;

    TGridBandedTableView* Grid1TableView = nullptr;
    TGridChartView* Grid1ChartView = nullptr;
    IBTable* T_MA00001 = nullptr;
    TDataSource* DataSourceCampaign = nullptr;
    QMenu* PopupExtras = nullptr;

    // Reads the list with the filter values as they are.
    void LoadCampaignRegister();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadCampaignRegister(); }
    bool AutoUpdate() const override;
    QStringList ListReadColumns() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildTableView();
    void BuildChartView();
    void BuildExtras();
    bool HasCurrent() const;
    int CurrentKAMNUM() const;
    QString CurrentKAMTXT() const;
    void NewCampaign();
    void EditCampaign();
};
