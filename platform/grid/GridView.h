#pragma once
// The grid of the list windows: a grid control with levels, each showing one
// view over a dataset (through TDataSetModel): a table view, a banded table
// view (columns under band captions), a card view (one card per record) or
// a chart view (GridChartView.h).
//
// Table views sort by the header (Shift adds a column, Ctrl removes it),
// group by columns (group rows with expand signs, the group-by box above
// the header), edit in place and move and size columns; the arrangement
// lives in the columns (GridColumn.h) and is what the layout storage keeps.
// Every value the user changes in a cell goes into the dataset, and the view
// posts the save-on-change message 11024 with itself to its window; the main
// window's hook posts the record and commits.
//
// Grid mode: a view over a large dataset shows the rows in dataset order and
// fetches them as the user scrolls; sorting and grouping wait until grid mode
// ends. SetGridModeByRecordLimit switches it on when the dataset holds more
// rows than the limit the caller passes (the connection's MaxRecords)
// without fetching them.
//
// The views keep their focused row on the dataset's current record and the
// other way round.
//
// The units: this one holds what every view shares; the data side of a view
// is GridDataController.h, the views GridTableView.h, GridBandedTableView.h,
// GridCardView.h and GridChartView.h, the grid control with its levels
// Grid.h.
#include "platform/grid/GridColumn.h"

#include <QWidget>

class TDataSet;
class TDataSource;
class TGridDataController;

enum class TGridViewKind { Table, BandedTable, Card, Chart };

// The view options the program stores and the dialogs switch.
struct TGridViewOptions {
    bool ColumnAutoWidth = false; // columns fill the width
    bool CellAutoHeight = false;  // rows grow to their text
    bool GroupByBox = false;      // the group-by box above the header
    bool Grouping = true;         // the user may group columns
    bool Sorting = true;          // the user may sort by the header
    bool Editing = true;          // cells can be edited in place
    bool MultiSelect = false;     // several rows can be selected
    bool Indicator = false;       // the row indicator left of the rows
    bool Header = true;           // the column header
    bool GoToNextCellOnEnter = false; // Enter moves on to the next cell (and edits it while editing,
                                      // unless its editor pops up)
};

// What every grid view offers, whatever its widget.
class TCustomGridView : public TGridColumnsHost {
public:
    virtual TGridViewKind ViewKind() const = 0;
    // The view's widget; its object name is the view's component name.
    virtual QWidget* Site() = 0;
    QString ViewName() { return Site()->objectName(); }
    // The widget a grid shows for the view's level: Site(), or a frame
    // around it holding what belongs to the view (a table view's footer).
    virtual QWidget* LevelWidget() { return Site(); }

    TGridDataController* DataController() const { return m_controller; }
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    TDataSet* ColumnDataSet() const override;

    const TGridViewOptions& Options() const { return m_options; }
    void SetOptions(const TGridViewOptions& options);
    void SetColumnAutoWidth(bool on);
    void SetCellAutoHeight(bool on);
    void SetGroupByBox(bool on);
    void SetEditing(bool on);
    void SetMultiSelect(bool on);

    // Grid mode of the data controller, holding a window of bufferCount rows
    // (the caller's record limit, e.g. the connection's MaxRecords).
    bool GridMode() const;
    void SetGridMode(bool on, int bufferCount);
    // The widgets' properties "GridMode" (switched on, the buffer count
    // stays as set) and "GridModeBufferCount" (a count above 0 switches grid
    // mode on, 0 off).
    void SetGridMode(bool on);
    int GridModeBufferCount() const;
    void SetGridModeBufferCount(int count);

    // Sets every column to the width of its content.
    virtual void ApplyBestFit() {}
    // The dataset row of the focused record; -1 when nothing is focused or a
    // group row is.
    virtual int FocusedDataSetRow() const = 0;
    // Whether a row is focused that stands for no record.
    virtual bool FocusedIsGroupRow() const { return false; }

    // The view's own stored values besides its columns (layout storage):
    // whole numbers by name with the values the view holds; on restoring,
    // the storage gives each back, as read or as it was.
    virtual QList<QPair<QString, int>> ViewLayoutValues() const { return {}; }
    virtual void SetViewLayoutValue(const QString&, int) {}

protected:
    // The options changed.
    virtual void OptionsChanged() {}
    TGridDataController* m_controller = nullptr; // made by the view
    TGridViewOptions m_options;
};
