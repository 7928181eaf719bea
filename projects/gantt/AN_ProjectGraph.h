#pragma once
// "Projekt Gesamtübersicht": every project of the tenant that passes the
// filter strip as a row of one Gantt chart, its top-level operations as
// bars from their start to their due day with their lights and the links to
// their predecessors. The tool bar sets the scale and zooms; an operation
// opens in the operation editor. A working window.
#include "platform/forms/Forms.h"

class QLabel;
class QToolBar;
class TGanttView;
class TtrFunctionPanel;
struct TFilter;

class TAN_ProjectGraph_Form : public TForm {
    Q_OBJECT
public:
    explicit TAN_ProjectGraph_Form(QWidget* parent = nullptr);
    ~TAN_ProjectGraph_Form() override;

    // The projects and their operations read again with the filter values,
    // the links rebuilt, the period text filled.
    void UpdateReport();
    void AnchorClick(const QString& iAnchor);
    // The filter strip's conditions for alias A, in their order.
    QString FilterFragments() const;

    QWidget* PanelFilter = nullptr;
    QToolBar* BarCalendar = nullptr;
    QLabel* SchedulerInfo = nullptr;
    TGanttView* Scheduler = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void EditOperation();

    TFilter* iFilter = nullptr;
    bool m_closed = false;
};
