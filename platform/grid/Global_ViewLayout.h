#pragma once
// View layout storage: the user's arrangement of grid views, tree lists,
// organisation charts, charts, schedulers and Gantt views kept in the
// settings store across runs. A window restores each such control when it
// is created (after its size) and stores it when it closes (after its size).
//
// Key of a control: store name + "\" + section (the owning window's name) +
// "\" + the control's component name, below RegistryRoot; the program's own
// values lie in sub-sections of that key ("OptionsView", "Layout", ...).
// Grid views and tree lists also keep their columns there: one sub-section
// "Columns\" + column name each, with FieldName, Index, Width, Visible,
// SortOrder (0 none, 1 ascending, 2 descending), SortIndex and, for grid
// views, GroupIndex and BandIndex; grid views add "View" with the view's
// own values (table views: GroupByBox; card views: CardWidth; chart views:
// DiagramKind).
// Values that are missing read as the control's current ones (with the
// fixed defaults named below), so a control never stored keeps its design.
//
// The routines keep no state; each opens the store for its block of reads
// or writes and closes it at once. They catch no errors.
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>

class QAbstractItemView;
class TCustomGridView;
class TTreeList;

// The stores below RegistryRoot.
namespace LayoutStore {
inline constexpr const char* Grids = "Grids";
inline constexpr const char* TreeList = "TreeList";
inline constexpr const char* OrgCharts = "OrgCharts";
inline constexpr const char* Charts = "Charts";
inline constexpr const char* Scheduler = "Scheduler";
inline constexpr const char* SchedulerGantt = "SchedulerGantt";
} // namespace LayoutStore

// The section of a control's key: store + "\" + section + "\" + component.
QString ViewLayoutKey(const QString& iStore, const QString& iSection, const QString& iComponent);

// A grid view of any kind (table, banded table, card, chart): its columns
// (created when the store names a bound column the view lacks, never
// deleted) and "OptionsView" "ColumnAutoWidth" and "CellAutoHeight" (table
// views); then the captions from the fields, and a bound open dataset goes
// to its first record.
void RestoreGridViewLayout(TCustomGridView* iView, const QString& iSection);
void StoreGridViewLayout(TCustomGridView* iView, const QString& iSection);

// A plain table or tree view (ItemViewColumns.h), below the grid views'
// store: its columns' widths, visibility and order, by their sections.
void RestoreItemViewLayout(QAbstractItemView* iView, const QString& iSection);
void StoreItemViewLayout(QAbstractItemView* iView, const QString& iSection);

// A tree list: its columns, then "OptionsView" "ColumnAutoWidth",
// "CellAutoHeight", "FullExpand" (the tag), "ShowGrid" and "ShowLines".
void RestoreTreeListLayout(TTreeList* iTreeList, const QString& iSection);
void StoreTreeListLayout(TTreeList* iTreeList, const QString& iSection);

// --- the other controls, through what they show the storage

struct TOrgChartLayout {
    int FullExpand = 0; // the tag: 1 expands every node on opening
    int IndentX = 16;
    int IndentY = 16;
    int NodeWidth = 64;
    int NodeHeight = 40;
    int LineWidth = 1;
    int TopEdge = 0; // the scroll position: written, never read
    int LeftEdge = 0;
    bool Rotated = false;
    bool Zoom = false;
    int FontSize = 8;
    bool FontBold = false;
    bool Rect3D = true;
    bool Animate = true;
    bool Buttons = true;
    bool CenterH = false;
    bool CenterV = false;
};

class TOrgChartLayoutControl {
public:
    virtual ~TOrgChartLayoutControl() = default;
    virtual QString LayoutComponentName() const = 0;
    virtual TOrgChartLayout OrgChartLayout() const = 0;
    virtual void SetOrgChartLayout(const TOrgChartLayout& layout) = 0;
};

// "Layout": FullExpand, IndentX, IndentY, NodeHeight, NodeWidth, LineWidth,
// Rotated, Zoom; "Font": FontSize, FontBold; "Options": Rect3D, Animate,
// Buttons; "EditMode": CenterH, CenterV. Rect3D, Animate and Buttons default
// to on, CenterH, CenterV and FontBold to off, whatever the chart shows.
void RestoreOrgChartLayout(TOrgChartLayoutControl* iOrgChart, const QString& iSection);
void StoreOrgChartLayout(TOrgChartLayoutControl* iOrgChart, const QString& iSection);

struct TChartLayout {
    bool View3D = false;
    int Chart3DPercent = 15;
    int Zoom = 100;
    int HorizOffset = 0;
    int VertOffset = 0;
    bool Orthogonal = true;
    int Rotation = 360;
    int Elevation = 345;
    int Perspective = 15;
    bool View3DWalls = true;
    int BackColor = 0xFFFFFF; // colour words, blue in the high byte
    int LeftColor = 0xFFFFFF;
    int BottomColor = 0xFFFFFF;
    bool GradientVisible = false;
    int GradientStartColor = 0xFFFFFF;
    int GradientEndColor = 0xFFFFFF;
    // 0 top to bottom, 1 bottom to top, 2 left to right, 3 right to left,
    // 4 from the centre, 5 from top left, 6 from bottom left.
    int GradientDirection = 0;
    QStringList Title; // one entry per line
    bool Legend = true;
};

class TChartLayoutControl {
public:
    virtual ~TChartLayoutControl() = default;
    virtual QString LayoutComponentName() const = 0;
    virtual TChartLayout ChartLayout() const = 0;
    virtual void SetChartLayout(const TChartLayout& layout) = 0;
};

// "3DOptions", "Walls", "Gradient" (the direction as "Rotation") and
// "Layout" "Title" and "Legend". "Title" is written only for a title of at
// least one line.
void RestoreChartLayout(TChartLayoutControl* iChart, const QString& iSection);
void StoreChartLayout(TChartLayoutControl* iChart, const QString& iSection);

struct TSchedulerLayout {
    QTime WorkStart = QTime(8, 0);
    QTime WorkEnd = QTime(17, 0);
    int ViewPosition = 0; // month navigator: 0 left, 1 right, 2 bottom, 3 top
    int ViewMode = 0;     // the tag: 0 days, 1 working week, 2 week, 3 month, 4 year, 5 time grid
    int GroupingKind = 0; // 0 side by side, 1 together, 2 by date
    int TimeScale = 30;   // minutes per row of the day view
    bool AlwaysShowEventTime = false;
    bool ShowTimeAsClock = false;
    int ColCount = 1;
    int RowCount = 1;
    bool Compress = true;                                                     // Saturday and Sunday share one cell
    std::array<bool, 7> WorkDays{true, true, true, true, true, false, false}; // Monday .. Sunday
};

class TSchedulerLayoutControl {
public:
    virtual ~TSchedulerLayoutControl() = default;
    virtual QString LayoutComponentName() const = 0;
    virtual TSchedulerLayout SchedulerLayout() const = 0;
    virtual void SetSchedulerLayout(const TSchedulerLayout& layout) = 0;
};

// "OptionsView" WorkStart, WorkEnd (times), ViewPosition, ViewMode (the
// tag); "ViewDay" GroupingKind, TimeScale, AlwaysShowEventTime; "ViewWeek"
// ShowTimeAsClock; "DateNavigator" ColCount, RowCount; "Weekend" Compress;
// "WorksDays" Monday .. Saturday, Sunday.
void RestoreSchedulerLayout(TSchedulerLayoutControl* iScheduler, const QString& iSection);
void StoreSchedulerLayout(TSchedulerLayoutControl* iScheduler, const QString& iSection);

struct TGanttLayout {
    int ViewPosition = 0;
    int ViewMode = 0; // the tag: 0 week, 1 month, 2 quarter, 3 year
    int MinorUnitWidth = 40;
    int ColCount = 1;
    int RowCount = 1;
};

class TGanttLayoutControl {
public:
    virtual ~TGanttLayoutControl() = default;
    virtual QString LayoutComponentName() const = 0;
    virtual TGanttLayout GanttLayout() const = 0;
    virtual void SetGanttLayout(const TGanttLayout& layout) = 0;
};

// "OptionsView" ViewPosition, ViewMode; "ViewGantt" MinorUnitWidth;
// "DateNavigator" ColCount, RowCount.
void RestoreGanttLayout(TGanttLayoutControl* iGantt, const QString& iSection);
void StoreGanttLayout(TGanttLayoutControl* iGantt, const QString& iSection);
