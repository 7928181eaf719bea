/*
 * Saves and restores control layouts by running one description of a control's values in either
 * direction. A public Restore or Store routine builds the control's key and opens a
 * TLayoutExchange with its direction fixed; the exchange functions then name sections and values
 * once for both ways. Grid views, tree lists and plain item views pass their columns through
 * WriteColumns and ReadColumns, while the other controls go through ExchangeLayout, which works on
 * a record taken from the control. On restore the control's current values mostly serve as
 * defaults, so its design settings must be in place before. Storing ends with Finish after the
 * last write.
 */
#include "platform/grid/Global_ViewLayout.h"

#include "platform/registry/Registry.h"
#include "platform/ib/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/grid/ItemViewColumns.h"
#include "platform/grid/TreeList.h"

#include <QSettings>
#include <algorithm>
#include <memory>

namespace {

// Shared by writing and parsing, so that a stored "08:30:00" reads back as the same time;
// milliseconds are dropped.
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// One block of reads or writes below a control's key. The same description
// of a control's values serves both ways: storing writes each value,
// restoring reads it with the value passed in as the default.
class TLayoutExchange {
public:
    TLayoutExchange(const QString& key, bool storing) : m_reg(OpenRegistry()), m_key(key), m_storing(storing) {}

    bool Storing() const { return m_storing; }
    QSettings& Reg() { return *m_reg; }
    const QString& Key() const { return m_key; }
    // For the key "Grids\Main\Orders" and the sub-section "View" this gives
    // "Grids\Main\Orders\View". The raw registry calls need this full form; Int, Bool and Time
    // take the bare sub-section and build it themselves.
    QString Section(const QString& sub) const { return m_key + QLatin1Char('\\') + sub; }

    void Int(const QString& sub, const QString& name, int& value)
    {
        if (m_storing)
            WriteRegInteger(*m_reg, Section(sub), name, value);
        else
            value = ReadRegInteger(*m_reg, Section(sub), name, value);
    }
    void Bool(const QString& sub, const QString& name, bool& value)
    {
        if (m_storing)
            WriteRegBool(*m_reg, Section(sub), name, value);
        else
            value = ReadRegBool(*m_reg, Section(sub), name, value);
    }
    void Time(const QString& sub, const QString& name, QTime& value)
    {
        if (m_storing) {
            // An invalid time is written as empty text, which the parse on restoring rejects, so
            // the control then keeps its own time.
            WriteRegString(*m_reg, Section(sub), name, value.toString(TimeFormat));
            return;
        }
        // Unlike Int and Bool, no default goes into the read: text that is no time of day, such as
        // "25:00:00", leaves value as the caller passed it.
        const QTime t = QTime::fromString(ReadRegString(*m_reg, Section(sub), name), TimeFormat);
        if (t.isValid())
            value = t;
    }
    // A block of writes goes to the file at its end; reads need nothing.
    void Finish()
    {
        if (m_storing)
            CloseRegistry(*m_reg);
    }

private:
    std::unique_ptr<QSettings> m_reg;
    QString m_key;
    bool m_storing;
};

const QString OptionsView = QStringLiteral("OptionsView");

void WriteColumns(TLayoutExchange& x, const TGridColumnsHost* host, bool grouping)
{
    // The column's name is its section, so names must be unique within the host; two columns of
    // one name would write over each other. Hidden columns are written too, which keeps the stored
    // order complete.
    for (const TGridColumn* c : host->Columns()) {
        const QString section = x.Section(QStringLiteral("Columns\\") + c->Name());
        QSettings& reg = x.Reg();
        WriteRegString(reg, section, QStringLiteral("FieldName"), c->FieldName);
        WriteRegInteger(reg, section, QStringLiteral("Index"), c->Index());
        WriteRegInteger(reg, section, QStringLiteral("Width"), c->Width);
        WriteRegBool(reg, section, QStringLiteral("Visible"), c->Visible);
        // The enum's number is what is stored, and ReadColumns accepts 0 to 2, so the enumerators
        // must keep their values.
        WriteRegInteger(reg, section, QStringLiteral("SortOrder"), int(c->SortOrder));
        WriteRegInteger(reg, section, QStringLiteral("SortIndex"), c->SortIndex);
        if (grouping) {
            WriteRegInteger(reg, section, QStringLiteral("GroupIndex"), c->GroupIndex);
            WriteRegInteger(reg, section, QStringLiteral("BandIndex"), c->BandIndex);
        }
    }
}

// Columns the store names and the control lacks are made when create is
// set and the store knows their field; columns the store does not name stay.
void ReadColumns(TLayoutExchange& x, TGridColumnsHost* host, bool grouping, bool create)
{
    QSettings& reg = x.Reg();
    // childGroups lists what lies below the current group, so the group is entered for this call
    // and left at once: while it is open, QSettings puts its prefix before each key, and the reads
    // below pass full sections.
    reg.beginGroup(RegistryGroup(x.Section(QStringLiteral("Columns"))));
    const QStringList names = reg.childGroups();
    reg.endGroup();
    // Nothing stored yet: leaving before BeginUpdate keeps the control's columns and their order
    // untouched.
    if (names.isEmpty())
        return;
    const TDataSet* ds = host->ColumnDataSet();
    struct Place {
        TGridColumn* Column;
        int Index;
    };
    // Target positions are gathered first and the moves made after the loop, since a move would
    // shift the Index() of other columns, which is the default for a missing stored Index.
    QList<Place> places;
    host->BeginUpdate();
    for (const QString& name : names) {
        const QString section = x.Section(QStringLiteral("Columns\\") + name);
        TGridColumn* c = host->ColumnByName(name);
        if (!c) {
            const QString field = ReadRegString(reg, section, QStringLiteral("FieldName"));
            // A field can be checked only against an open dataset; with none, or a closed one, the
            // column is made on the strength of its stored FieldName. A skipped name gets no entry
            // in places and so takes no part in the ordering.
            if (!create || field.isEmpty() || (ds && ds->Active() && !ds->FindField(field)))
                continue;
            c = host->CreateColumn(name, field);
        }
        c->Width = ReadRegInteger(reg, section, QStringLiteral("Width"), c->Width);
        c->Visible = ReadRegBool(reg, section, QStringLiteral("Visible"), c->Visible);
        const int order = ReadRegInteger(reg, section, QStringLiteral("SortOrder"), int(c->SortOrder));
        // A number outside 0 to 2, say 3, becomes None rather than an enum value that does not
        // exist.
        c->SortOrder = order >= 0 && order <= 2 ? TGridSortOrder(order) : TGridSortOrder::None;
        c->SortIndex = ReadRegInteger(reg, section, QStringLiteral("SortIndex"), c->SortIndex);
        if (grouping) {
            c->GroupIndex = ReadRegInteger(reg, section, QStringLiteral("GroupIndex"), c->GroupIndex);
            c->BandIndex = ReadRegInteger(reg, section, QStringLiteral("BandIndex"), c->BandIndex);
        }
        places.append({c, ReadRegInteger(reg, section, QStringLiteral("Index"), c->Index())});
        c->Changed();
    }
    // The names come in the store's order, not the columns'. Moving from the lowest target up
    // settles the front places before the later ones: with A at 2, B at 0 and C at 1, the moves
    // are B to 0, C to 1, A to 2. Equal indexes keep the order of the names.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.Index < b.Index; });
    for (const Place& p : places)
        host->MoveColumn(p.Column, p.Index);
    host->EndUpdate();
}

// The view's own values in its sub-section "View".
void ExchangeViewValues(TLayoutExchange& x, TCustomGridView* view)
{
    // Bound by value: on restoring, Int changes just this copy, so the result has to be handed
    // back through SetViewLayoutValue. When storing, the copy is written and the view is left
    // alone.
    for (auto [name, value] : view->ViewLayoutValues()) {
        x.Int(QStringLiteral("View"), name, value);
        if (!x.Storing())
            view->SetViewLayoutValue(name, value);
    }
}

// Guards the table options in both directions, so that a restore looks for them in just those
// kinds of view that store them.
bool IsTableView(const TCustomGridView* view)
{
    return view->ViewKind() == TGridViewKind::Table || view->ViewKind() == TGridViewKind::BandedTable;
}

// Restore or store of a control that shows the storage a layout record:
// the record is read from the control, exchanged and, on restore, set.
template <class Control, class Layout>
void ExchangeLayout(const char* store, Control* control, const QString& section, bool storing,
                    Layout (Control::*get)() const, void (Control::*set)(const Layout&),
                    void (*exchange)(TLayoutExchange&, Layout&))
{
    TLayoutExchange x(ViewLayoutKey(QLatin1String(store), section, control->LayoutComponentName()), storing);
    // Read even when restoring: a name missing from the store keeps the value found here, and a
    // field the exchange skips goes back to the control unchanged. With no stored "Zoom", a chart
    // at 120 stays at 120.
    Layout layout = (control->*get)();
    exchange(x, layout);
    if (storing)
        x.Finish();
    else
        (control->*set)(layout);
}

} // namespace

// The parts are joined as given, so controls of one window need distinct component names within a
// store; otherwise they share a key and overwrite each other's values.
QString ViewLayoutKey(const QString& iStore, const QString& iSection, const QString& iComponent)
{
    return iStore + QLatin1Char('\\') + iSection + QLatin1Char('\\') + iComponent;
}

// ---------------------------------------------------------------- grid views

void RestoreGridViewLayout(TCustomGridView* iView, const QString& iSection)
{
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::Grids), iSection, iView->ViewName()), false);
    ReadColumns(x, iView, true, true);
    const QString view = x.Section(QStringLiteral("View"));
    ExchangeViewValues(x, iView);
    if (IsTableView(iView)) {
        // The whole record is taken, changed and set back, so options that are not stored here
        // keep their values.
        TGridViewOptions options = iView->Options();
        options.GroupByBox = ReadRegBool(x.Reg(), view, QStringLiteral("GroupByBox"), options.GroupByBox);
        x.Bool(OptionsView, QStringLiteral("ColumnAutoWidth"), options.ColumnAutoWidth);
        x.Bool(OptionsView, QStringLiteral("CellAutoHeight"), options.CellAutoHeight);
        iView->SetOptions(options);
    }
    // Runs after ReadColumns, so that columns it has just made are covered as well.
    SetColumnCaptions(iView);
    TDataSet* ds = iView->ColumnDataSet();
    // Card and chart views leave the dataset where it stands, and a closed dataset is not moved.
    if (IsTableView(iView) && ds && ds->Active())
        ds->First();
}

void StoreGridViewLayout(TCustomGridView* iView, const QString& iSection)
{
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::Grids), iSection, iView->ViewName()), true);
    WriteColumns(x, iView, true);
    // "GroupByBox" lies under "View", the other two options under "OptionsView";
    // RestoreGridViewLayout reads them from the same places, so both routines must change
    // together.
    const QString view = x.Section(QStringLiteral("View"));
    ExchangeViewValues(x, iView);
    if (IsTableView(iView)) {
        TGridViewOptions options = iView->Options();
        WriteRegBool(x.Reg(), view, QStringLiteral("GroupByBox"), options.GroupByBox);
        x.Bool(OptionsView, QStringLiteral("ColumnAutoWidth"), options.ColumnAutoWidth);
        x.Bool(OptionsView, QStringLiteral("CellAutoHeight"), options.CellAutoHeight);
    }
    x.Finish();
}

// ---------------------------------------------------------- plain item views

void RestoreItemViewLayout(QAbstractItemView* iView, const QString& iSection)
{
    // A short-lived adapter that lets a plain Qt view use the same column code as the grid views.
    // With create off, a stored column the view lacks is skipped. The key uses the object name, so
    // the view needs one that no other view in the section, grid views included, shares.
    TItemViewColumns host(iView, nullptr);
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::Grids), iSection, iView->objectName()), false);
    ReadColumns(x, &host, false, false);
}

void StoreItemViewLayout(QAbstractItemView* iView, const QString& iSection)
{
    TItemViewColumns host(iView, nullptr);
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::Grids), iSection, iView->objectName()), true);
    WriteColumns(x, &host, false);
    x.Finish();
}

// ---------------------------------------------------------------- tree lists

namespace {

void ExchangeTreeOptions(TLayoutExchange& x, TTreeList* tree)
{
    bool autoWidth = tree->ColumnAutoWidth();
    bool autoHeight = tree->CellAutoHeight();
    x.Bool(OptionsView, QStringLiteral("ColumnAutoWidth"), autoWidth);
    x.Bool(OptionsView, QStringLiteral("CellAutoHeight"), autoHeight);
    // Tag is passed itself, not through a local, so restoring changes the tree here, before the
    // setters below run.
    x.Int(OptionsView, QStringLiteral("FullExpand"), tree->Tag);
    bool grid = tree->ShowGrid();
    bool lines = tree->ShowLines();
    x.Bool(OptionsView, QStringLiteral("ShowGrid"), grid);
    x.Bool(OptionsView, QStringLiteral("ShowLines"), lines);
    if (!x.Storing()) {
        tree->SetColumnAutoWidth(autoWidth);
        tree->SetCellAutoHeight(autoHeight);
        tree->SetShowGrid(grid);
        tree->SetShowLines(lines);
    }
}

} // namespace

void RestoreTreeListLayout(TTreeList* iTreeList, const QString& iSection)
{
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::TreeList), iSection, iTreeList->objectName()), false);
    ReadColumns(x, iTreeList, false, false);
    ExchangeTreeOptions(x, iTreeList);
    SetColumnCaptions(iTreeList);
}

void StoreTreeListLayout(TTreeList* iTreeList, const QString& iSection)
{
    TLayoutExchange x(ViewLayoutKey(QLatin1String(LayoutStore::TreeList), iSection, iTreeList->objectName()), true);
    WriteColumns(x, iTreeList, false);
    ExchangeTreeOptions(x, iTreeList);
    x.Finish();
}

// --------------------------------------------------------- organisation charts

namespace {

void ExchangeOrgChart(TLayoutExchange& x, TOrgChartLayout& l)
{
    const QString layout = QStringLiteral("Layout");
    // Replaces what the chart reported before the reads take it as their default: a chart with
    // Animate off and nothing stored comes back with it on.
    if (!x.Storing()) {
        // Fixed defaults, whatever the chart shows.
        l.Rect3D = l.Animate = l.Buttons = true;
        l.CenterH = l.CenterV = l.FontBold = false;
    }
    x.Int(layout, QStringLiteral("FullExpand"), l.FullExpand);
    x.Int(layout, QStringLiteral("IndentX"), l.IndentX);
    x.Int(layout, QStringLiteral("IndentY"), l.IndentY);
    x.Int(layout, QStringLiteral("NodeWidth"), l.NodeWidth);
    x.Int(layout, QStringLiteral("NodeHeight"), l.NodeHeight);
    x.Int(layout, QStringLiteral("LineWidth"), l.LineWidth);
    // The scroll position is not read back; on restore SetOrgChartLayout receives the position the
    // chart reported when the restore began.
    if (x.Storing()) {
        x.Int(layout, QStringLiteral("TopEdge"), l.TopEdge);
        x.Int(layout, QStringLiteral("LeftEdge"), l.LeftEdge);
    }
    x.Int(QStringLiteral("Font"), QStringLiteral("FontSize"), l.FontSize);
    // Rotated and Zoom are not among the fixed defaults above, so without a stored value the
    // chart's own setting stands.
    x.Bool(layout, QStringLiteral("Rotated"), l.Rotated);
    x.Bool(layout, QStringLiteral("Zoom"), l.Zoom);
    x.Bool(QStringLiteral("Options"), QStringLiteral("Rect3D"), l.Rect3D);
    x.Bool(QStringLiteral("Options"), QStringLiteral("Animate"), l.Animate);
    x.Bool(QStringLiteral("Options"), QStringLiteral("Buttons"), l.Buttons);
    x.Bool(QStringLiteral("EditMode"), QStringLiteral("CenterH"), l.CenterH);
    x.Bool(QStringLiteral("EditMode"), QStringLiteral("CenterV"), l.CenterV);
    x.Bool(QStringLiteral("Font"), QStringLiteral("FontBold"), l.FontBold);
}

} // namespace

void RestoreOrgChartLayout(TOrgChartLayoutControl* iOrgChart, const QString& iSection)
{
    ExchangeLayout(LayoutStore::OrgCharts, iOrgChart, iSection, false, &TOrgChartLayoutControl::OrgChartLayout,
                   &TOrgChartLayoutControl::SetOrgChartLayout, ExchangeOrgChart);
}

void StoreOrgChartLayout(TOrgChartLayoutControl* iOrgChart, const QString& iSection)
{
    ExchangeLayout(LayoutStore::OrgCharts, iOrgChart, iSection, true, &TOrgChartLayoutControl::OrgChartLayout,
                   &TOrgChartLayoutControl::SetOrgChartLayout, ExchangeOrgChart);
}

// -------------------------------------------------------------------- charts

namespace {

void ExchangeChart(TLayoutExchange& x, TChartLayout& l)
{
    const QString options = QStringLiteral("3DOptions");
    x.Bool(options, QStringLiteral("View3D"), l.View3D);
    x.Int(options, QStringLiteral("Chart3DPercent"), l.Chart3DPercent);
    x.Int(options, QStringLiteral("Zoom"), l.Zoom);
    x.Int(options, QStringLiteral("HorizOffset"), l.HorizOffset);
    x.Int(options, QStringLiteral("VertOffset"), l.VertOffset);
    x.Bool(options, QStringLiteral("Orthogonal"), l.Orthogonal);
    x.Int(options, QStringLiteral("Rotation"), l.Rotation);
    x.Int(options, QStringLiteral("Elevation"), l.Elevation);
    x.Int(options, QStringLiteral("Perspective"), l.Perspective);
    const QString walls = QStringLiteral("Walls");
    x.Bool(walls, QStringLiteral("View3DWalls"), l.View3DWalls);
    x.Int(walls, QStringLiteral("BackColor"), l.BackColor);
    x.Int(walls, QStringLiteral("LeftColor"), l.LeftColor);
    x.Int(walls, QStringLiteral("BottomColor"), l.BottomColor);
    const QString gradient = QStringLiteral("Gradient");
    x.Bool(gradient, QStringLiteral("Visible"), l.GradientVisible);
    x.Int(gradient, QStringLiteral("StartColor"), l.GradientStartColor);
    x.Int(gradient, QStringLiteral("EndColor"), l.GradientEndColor);
    // The direction shares the name "Rotation" with the view angle above; the two do not collide
    // because their sections differ.
    x.Int(gradient, QStringLiteral("Rotation"), l.GradientDirection);
    const QString layout = x.Section(QStringLiteral("Layout"));
    const QString title = QStringLiteral("Title");
    if (x.Storing()) {
        if (!l.Title.isEmpty())
            WriteRegString(x.Reg(), layout, title, l.Title.join(QLatin1Char('\n')));
    } else if (RegValueExists(x.Reg(), layout, title)) {
        // The existence test comes first because splitting an empty string gives one empty line,
        // not none: a chart without a title would otherwise end up with a title of one line. Two
        // stored lines joined by a line feed come back as two entries.
        l.Title = ReadRegString(x.Reg(), layout, title, l.Title.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
    }
    x.Bool(QStringLiteral("Layout"), QStringLiteral("Legend"), l.Legend);
}

} // namespace

void RestoreChartLayout(TChartLayoutControl* iChart, const QString& iSection)
{
    ExchangeLayout(LayoutStore::Charts, iChart, iSection, false, &TChartLayoutControl::ChartLayout,
                   &TChartLayoutControl::SetChartLayout, ExchangeChart);
}

void StoreChartLayout(TChartLayoutControl* iChart, const QString& iSection)
{
    ExchangeLayout(LayoutStore::Charts, iChart, iSection, true, &TChartLayoutControl::ChartLayout,
                   &TChartLayoutControl::SetChartLayout, ExchangeChart);
}

// ---------------------------------------------------------------- schedulers

namespace {

// Value names in the store, in the order of WorkDays, where index 0 is Monday. They are keys, not
// display texts: translating them would leave the values already stored unread.
const char* const WeekDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

void ExchangeScheduler(TLayoutExchange& x, TSchedulerLayout& l)
{
    x.Time(OptionsView, QStringLiteral("WorkStart"), l.WorkStart);
    x.Time(OptionsView, QStringLiteral("WorkEnd"), l.WorkEnd);
    x.Int(OptionsView, QStringLiteral("ViewPosition"), l.ViewPosition);
    x.Int(OptionsView, QStringLiteral("ViewMode"), l.ViewMode);
    x.Int(QStringLiteral("ViewDay"), QStringLiteral("TimeScale"), l.TimeScale);
    x.Bool(QStringLiteral("ViewDay"), QStringLiteral("AlwaysShowEventTime"), l.AlwaysShowEventTime);
    x.Int(QStringLiteral("DateNavigator"), QStringLiteral("ColCount"), l.ColCount);
    x.Int(QStringLiteral("DateNavigator"), QStringLiteral("RowCount"), l.RowCount);
    x.Bool(QStringLiteral("ViewWeek"), QStringLiteral("ShowTimeAsClock"), l.ShowTimeAsClock);
    x.Int(QStringLiteral("ViewDay"), QStringLiteral("GroupingKind"), l.GroupingKind);
    x.Bool(QStringLiteral("Weekend"), QStringLiteral("Compress"), l.Compress);
    // Step d = 5 exchanges "Saturday" with WorkDays[5]. "WorksDays" is the spelling used in the
    // store and has to stay as it is for stored values to be found.
    for (int d = 0; d < 7; ++d)
        x.Bool(QStringLiteral("WorksDays"), QLatin1String(WeekDays[d]), l.WorkDays[size_t(d)]);
}

// Several sections and names are the same as the scheduler's; they stay apart because the Gantt
// routines pass a store of their own, SchedulerGantt.
void ExchangeGantt(TLayoutExchange& x, TGanttLayout& l)
{
    x.Int(OptionsView, QStringLiteral("ViewPosition"), l.ViewPosition);
    x.Int(OptionsView, QStringLiteral("ViewMode"), l.ViewMode);
    x.Int(QStringLiteral("ViewGantt"), QStringLiteral("MinorUnitWidth"), l.MinorUnitWidth);
    x.Int(QStringLiteral("DateNavigator"), QStringLiteral("ColCount"), l.ColCount);
    x.Int(QStringLiteral("DateNavigator"), QStringLiteral("RowCount"), l.RowCount);
}

} // namespace

void RestoreSchedulerLayout(TSchedulerLayoutControl* iScheduler, const QString& iSection)
{
    ExchangeLayout(LayoutStore::Scheduler, iScheduler, iSection, false, &TSchedulerLayoutControl::SchedulerLayout,
                   &TSchedulerLayoutControl::SetSchedulerLayout, ExchangeScheduler);
}

void StoreSchedulerLayout(TSchedulerLayoutControl* iScheduler, const QString& iSection)
{
    ExchangeLayout(LayoutStore::Scheduler, iScheduler, iSection, true, &TSchedulerLayoutControl::SchedulerLayout,
                   &TSchedulerLayoutControl::SetSchedulerLayout, ExchangeScheduler);
}

void RestoreGanttLayout(TGanttLayoutControl* iGantt, const QString& iSection)
{
    ExchangeLayout(LayoutStore::SchedulerGantt, iGantt, iSection, false, &TGanttLayoutControl::GanttLayout,
                   &TGanttLayoutControl::SetGanttLayout, ExchangeGantt);
}

void StoreGanttLayout(TGanttLayoutControl* iGantt, const QString& iSection)
{
    ExchangeLayout(LayoutStore::SchedulerGantt, iGantt, iSection, true, &TGanttLayoutControl::GanttLayout,
                   &TGanttLayoutControl::SetGanttLayout, ExchangeGantt);
}
