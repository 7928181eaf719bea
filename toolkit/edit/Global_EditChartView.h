#pragma once
// The chart view dialog "Ansicht anpassen": lists the series (tab "Reihen")
// and the data groups (tab "Gruppen") of a grid chart view and lets the
// user show or hide each one and change their order. It works on the
// caller's view directly: a changed row posts the save-on-change message
// 11024; once the row is posted its item shows or hides. Items whose text
// holds "(invisible)" are not listed and keep their place in the view.
//
// The series list shows the highest index on top, the group list the
// lowest; "Nach oben" and "Nach unten" move the focused line as the user
// sees it, past its listed neighbour. The lists cannot be re-sorted. The
// tab shown last comes back ("Forms\" + the dialog's name, "ActiveTab").
//
// Calling protocol: ShowChartViewDialog with the window's active view when
// it is a chart view; Global_EditChartView_Form points at the dialog while
// it runs.
#include "toolkit/edit/GridListDialog.h"

#include <QList>
#include <QPointer>

class QTabWidget;
class TGridChartView;
class TGridColumn;

class TGlobal_EditChartView_Form : public TGridListDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditChartView_Form(QWidget* parent = nullptr);
    ~TGlobal_EditChartView_Form() override;

    void LoadChartView(TGridChartView* iChartView);

    QTabWidget* PageControl;
    QWidget* TabSeries;
    QWidget* TabGroups;
    // The group list (Grid1View and dxMemData hold the series).
    TGridTableView* Grid2View;
    TMemTable* dxMemData2;
    TDataSource* dxMemDataSource2;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;

    void done(int result) override;

protected:
    TGridTableView* ShownGrid() const override;
    TMemTable* ShownTable() const override;

private:
    bool SeriesShown() const;
    // The rows of the series or the groups, each item's Number its place
    // in the list of items.
    void Refill(TMemTable* table, QList<QPointer<TGridColumn>>& items, const QList<TGridColumn*>& viewItems);
    void RowPosted(TMemTable* table, const QList<QPointer<TGridColumn>>& items);
    void AttachAfterPost(TMemTable* table, bool on);
    // Moves the focused line of the list shown one line up (-1) or down (+1)
    // as the user sees it.
    void MoveFocused(int step);

    TGridChartView* iActiveChartView = nullptr;
    QList<QPointer<TGridColumn>> m_series;
    QList<QPointer<TGridColumn>> m_groups;
};

extern TGlobal_EditChartView_Form* Global_EditChartView_Form;

// The chart view dialog over the chart view, run modally over iParent (made
// on the stack, into Global_EditChartView_Form).
void ShowChartViewDialog(TGridChartView* iChartView, QWidget* iParent);
