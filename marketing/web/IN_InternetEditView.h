#pragma once
// "Aufrufe": the calls of one web page per day and hour, for one web domain
// and a window of days chosen in the filter strip ("Internet Domain",
// "Startdatum", "Anzahl Tage"). One row per day of the day calendar with 24
// hour cells and the day's total; weekends highlighted; a second tab charts
// the daily totals. A changed row is stored at once through P_IN00010A;
// without the insert privilege on the hits the counts are read-only.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBModifyQuery;
class TGridBandedTableView;
class TGridChartView;

class TIN_InternetEditView_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TIN_InternetEditView_Form(QWidget* parent = nullptr);
    ~TIN_InternetEditView_Form() override;

    // The page shown; with a text the caption becomes "Aufrufe: %s". While
    // no domain is chosen, or the chosen one has no calls of this page and
    // another has, the window chooses the domain of the page's latest calls
    // (or "<Ohne>") and keeps it as the chosen one.
    void LoadINTNUM(int iINTNUM, const QString& iINTTXT);
    // Reads the days of the window (nothing while no domain is chosen).
    void LoadPageHits();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    TGridBandedTableView* Grid1TableView = nullptr;
    TGridChartView* Grid1ChartView = nullptr;
    IBModifyQuery* T_IN00010 = nullptr;
    int iActiveINTNUM = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadPageHits(); }
    void CloseList() override {}

private:
    void ChooseStartDomain();
};

// The window shown modally for the page.
void ShowPageHits(QWidget* iParent, int iINTNUM, const QString& iINTTXT);
