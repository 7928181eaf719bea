#pragma once
// "Grafik": the operations of one project as bars of a Gantt chart from
// their start to their due day, with their lights and the links to their
// predecessors, and below it the activities of the selected operation.
// The tool bar moves the selected operation's due date by a day or a week
// (what depends on it follows through the project module's shift), sets
// the scale and zooms. From the window the operation and activity editors
// and the project's items open. A modal window.
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QLabel;
class QToolBar;
class TGanttView;
class TGridTableView;
class TtrFunctionPanel;

// The scale buttons "Woche", "Monat", "Quartal", "Jahr", "Verkleinern" and
// "Vergrössern" of a Gantt view's tool bar, and the period text at its end.
QLabel* AddGanttScaleButtons(QToolBar* iBar, TGanttView* iView);
// The operation selected in the view opened in the operation editor, unless
// the user may not change operations (he is told); false when nothing
// opened.
bool EditGanttOperation(QWidget* iParent, TGanttView* iView);
// The anchors a Gantt window shares: "Print" (the chart, then iTaskPad
// when given), "Export" (a picture named after iName) and "EditFields"
// (the Gantt options); false for any other.
bool RunGanttAnchor(QWidget* iParent, TGanttView* iView, const QString& iAnchor, const QString& iName,
                    QObject* iTaskPad);

class TPJ_ProjectGraph_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectGraph_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectGraph_Form() override;

    // The operations of project iPRJNUM; a text not empty makes the caption
    // "Projekt: %s".
    void LoadPRJNUM(int iPRJNUM, const QString& iCaption);
    // The operations read again, the links rebuilt, the period text filled.
    void LoadOperations();
    // Moves the selected operation's due date by iOffset days (nothing
    // without a selection, rights or due date).
    void MoveSelected(int iOffset);
    void AnchorClick(const QString& iAnchor);

    TGanttView* Scheduler = nullptr;
    QToolBar* BarCalendar = nullptr;
    QToolBar* BarScale = nullptr;
    QLabel* SchedulerInfo = nullptr;
    IBTable* T_PJ00003B = nullptr;
    TGridTableView* Grid1View = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void LoadActivities();
    void EditOperation();
    void EditActivity();

    int iActivePRJNUM = -1;
    QString iActiveCaption;
    bool m_closed = false;
};

// The window shown modally (the caller's protocol in one).
void ShowProjectGraph(QWidget* iParent, int iPRJNUM, const QString& iCaption);
