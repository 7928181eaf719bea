#pragma once
// "Status": how the contacts of one campaign spread over their results,
// result types, result channels or topics, as horizontal bars and as a pie.
// Modal and resizable.
#include "platform/forms/Forms.h"

#include <QList>

class QTabBar;
class QTabWidget;
class QPushButton;
class QMenu;
class TCampaignChart;
struct TCampaignResultPoint;

class TMA_CampaignState_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TMA_CampaignState_Form(QWidget* parent = nullptr);
    ~TMA_CampaignState_Form() override;

    // The campaign; a caption not empty is added to the window's (": ").
    void LoadKAMNUM(int iKAMNUM, const QString& iCaption);
    // The charts built again for the grouping tab.
    void BuildResultStatistics();
    // The points of the last building, largest group first.
    const QList<TCampaignResultPoint>& Points() const { return m_points; }

    QTabBar* TabControl = nullptr;
    QTabWidget* PageControl = nullptr;
    TCampaignChart* Chart1 = nullptr;
    TCampaignChart* Chart2 = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QMenu* PopupChart = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    int iActiveKAMNUM = -1;
    QString iKEYFLD;
    QList<TCampaignResultPoint> m_points;
    bool m_closed = false;
};
