#pragma once
// The season profiles "Saisonverteilung": the working window that lists the
// tenant's profiles with the percentage of each month, narrowed by the
// filter item "Saison aktiv", with the bar chart of the focused profile
// below the grid; it makes, changes and deletes profiles through the
// season editor. A list window of the list window base.
#include "platform/forms/Forms.h"
#include "sales/planning/FI_MonthChart.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QMenu;
class QSplitter;
class TDataSource;
class TGridBandedTableView;

class TFI_SeasonList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TFI_SeasonList_Form(QWidget* parent = nullptr);
    ~TFI_SeasonList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_FI00001 = nullptr;
    TDataSource* DataSourceSeason = nullptr;
    QSplitter* SplitterChart = nullptr;
    QMenu* PopupChart = nullptr;
    TMonthChart Chart;

    // Reads the list with the filter values as they are.
    void LoadSeasonList();
    // The chart of the focused profile (empty for an empty list).
    void RebuildChart();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadSeasonList(); }
    void CloseList() override;
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override;
    QStringList ListKeyColumns() const override;
    void ListTableOpened(TDataSet* iDataSet) override;
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    void BuildColumns();
    bool HasCurrent() const;
    // The editor on iSAINUM (-1: a new profile), modal; its result.
    int OpenEditor(int iSAINUM);
};
