#pragma once
// The common shape of the two state analyses: a tab bar choosing the
// measure or grouping above two pages, "Absolut" with horizontal bars and
// "Prozent" with a pie, both filled point by point with labels and colours
// chosen in code (no grid). The chosen tab is kept as "ActiveTab".
#include "marketing/analyses/AN_Analysis.h"
#include "marketing/analyses/AN_StateData.h"

class QTabBar;

class TAN_StateForm : public TAN_AnalysisForm {
    Q_OBJECT
public:
    ~TAN_StateForm() override;

    QTabBar* TabControl = nullptr;
    QWidget* TabValue = nullptr;
    QWidget* TabPercent = nullptr;
    TCampaignChart* Chart2 = nullptr;

    // The bars and slices as they stand (for tests and checks).
    const QList<TStatePoint>& ShownPoints() const { return m_points; }

protected:
    TAN_StateForm(const QString& iKey, const char* iCaption, const QList<const char*>& iTabs, QWidget* parent);
    // The bars and slices, and the two titles.
    void ShowPoints(const QList<TStatePoint>& iPoints, const QStringList& iTitles);
    // A change of the tab by the user (not while the setting is restored).
    virtual void TabChanged() = 0;
    void CloseReport() override;
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    void FillShownChart();
    QList<TStatePoint> m_points;
    bool m_barsFilled = false;
    bool m_pieFilled = false;
    bool m_restoring = false;
};
