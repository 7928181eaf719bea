#pragma once
// The time overview "Mitarbeiter Zeiten": every user the logged-in user may
// see (all for SYSDBA) with the sums of his attendance and absence hours and
// of his project hours and costs in the tenant over the period of the filter
// panel, as a table ("Werte") and as a bar chart ("Grafik").
#include "platform/forms/Forms.h"

class IBQuery;
class QMenu;
class TDataSource;
class TGrid;
class TGridChartView;
class TGridTableView;
class TtrFunctionPanel;
struct TFilter;

class TTI_TimeList_Form : public TForm {
    Q_OBJECT
public:
    explicit TTI_TimeList_Form(QWidget* parent = nullptr);
    ~TTI_TimeList_Form() override;

    QWidget* PanelFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    TGridChartView* Grid1Chart = nullptr;
    IBQuery* T_UR00001 = nullptr;
    TDataSource* T_UR00001_Data = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;

    void LoadTimeList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

    TFilter* iFilter = nullptr;

private:
    bool m_closed = false;
};
