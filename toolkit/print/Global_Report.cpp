/*
 * Keeps named reports of a window: the columns, bands and options of its grid views and tree
 * lists, its filter and the page layout. A report is a set of rows in six tables sharing MANDAT,
 * FORNAM and REPORT, with VIWNAM added for the rows of one view. The free functions do the
 * database work on the main transaction, and saving, deleting and renaming each run as one unit of
 * work. The dialog calls them with what Init received. Page values travel through the shared
 * CurrentPrintLayout, so the dialog must copy its page fields there before a save, and a load
 * changes the next print.
 */
#include "toolkit/print/Global_Report.h"
#include "platform/forms/Guard.h"

#include "core/util/Global_Input.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/ib/SqlText.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterDatabase.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_ReportEdit.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/ib/MemTable.h"
#include "platform/grid/TreeList.h"

#include <QCheckBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TGlobal_Report_Form* Global_Report_Form = nullptr;

namespace {

// The six report tables as the accounts read and write them (the views that
// keep a private report's rows to its creator): the globals set at start-up,
// else their fixed names.
QString RpTable(int n)
{
    // n counts from 1 and the list from 0, so table 3 takes entry 2 of ReportTableNames, or
    // V_RP00003 when the list is too short to have that entry.
    const QString fixed = QStringLiteral("V_RP0000%1").arg(n);
    return IBIdentifier(ReportTableNames.value(n - 1, fixed));
}

// The order in which a report's rows are removed and renamed.
const int RemoveOrder[] = {1, 5, 6, 3, 4, 2};

// Trims both names and ignores case, so a name padded with blanks by the database still matches:
// "ABC  " and "abc" are the same user.
bool SameUser(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

IBTransaction* MainTransaction()
{
    // Started again on demand at each call, so the functions below can ask for the transaction at
    // any time without caring whether an earlier commit ended it.
    IBTransaction* tr = MainConnector.Transaction;
    tr->EnsureStarted();
    return tr;
}

// The stored form of every flag here. IsOn reads it back, and because it tests against 'F' alone,
// a null or empty column comes back as on.
QString YesNo(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }
// Every stored text other than 'F' counts as on.
bool IsOn(const QVariant& value) { return value.toString().trimmed() != QLatin1String("F"); }

// The key of a report's rows as parameters (and condition).
QVariantMap ReportKey(const QString& fornam, const QString& report)
{
    // The three names must stay the same as the parameters in KeyCondition, and they double as
    // column names when InsertRow writes a row.
    return {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("FORNAM"), fornam},
            {QStringLiteral("REPORT"), report}};
}
// Matches the whole report, whatever the view. SelectRows adds VIWNAM itself when one view is
// wanted, while deleting and renaming use the condition as it stands and so reach the rows of all
// views.
const QString KeyCondition = QStringLiteral(" where MANDAT = :MANDAT and FORNAM = :FORNAM and REPORT = :REPORT");

// Takes the table number 1 to 6, not a name.
bool ReadOnly(int table) { return Global_DBFunctions_Form->IBCheckReadOnly(RpTable(table)); }

// Inserts one row; column names come from the program, values are parameters.
void InsertRow(int table, const QVariantMap& key, const QVariantMap& values)
{
    // Key and values are merged into one map, and where both hold the same name the entry from
    // values wins.
    QVariantMap all = key;
    all.insert(values);
    // The map keeps its keys sorted, and the parameter list is built from this same list, so
    // columns and parameters line up by position. A key of MANDAT with the value PRIVAT gives
    // "(MANDAT, PRIVAT) values (:MANDAT, :PRIVAT)".
    const QStringList columns = all.keys();
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    // Nothing is committed here; the caller's unit of work does that once all rows of the report
    // are in.
    IBSQL::Exec(MainTransaction(),
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(RpTable(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                all);
}

// A select over the rows of one report (and view), opened.
void SelectRows(IBSQL& q, int table, const QString& columns, const QVariantMap& key, const QString& order = {})
{
    // The columns come back in the order given, and the callers read them by position with
    // Value(0), Value(1) and so on. A change to a column list therefore has to be matched in the
    // code that reads the row.
    QString sql = QStringLiteral("select %1 from %2").arg(columns, RpTable(table)) + KeyCondition;
    if (key.contains(QStringLiteral("VIWNAM")))
        sql += QStringLiteral(" and VIWNAM = :VIWNAM");
    q.SetSQL(sql + order);
    // Every entry of the key is bound, so the key may hold nothing beyond the three report columns
    // and VIWNAM; another name would have no parameter in the statement.
    for (auto it = key.begin(); it != key.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
}

// "Bericht "%s" wurde von "%s" angelegt." when another user made the report.
bool CheckCreator(const QString& fornam, const QString& report)
{
    // The tests run from left to right and the last one needs info, which FindReport has filled by
    // then. SYSDBA may change any report, and a name not in use yet passes too, which is what lets
    // a new report be saved.
    TReportInfo info;
    if (LoggedInAsSYSDBA() || !FindReport(fornam, report, &info) || SameUser(info.SYSUSR, MainConnector.User))
        return true;
    ShowMessage(TranslateFormat(QStringLiteral("Bericht \"%s\" wurde von \"%s\" angelegt."), {report, info.SYSUSR}));
    return false;
}

void RemoveRows(const QVariantMap& key)
{
    // Runs inside the caller's unit of work, so the deletes in the six tables count together or
    // not at all. A report without rows in a table is no error; the delete then just finds
    // nothing.
    for (int t : RemoveOrder)
        IBSQL::Exec(MainTransaction(), QStringLiteral("delete from %1").arg(RpTable(t)) + KeyCondition, key);
}

// --- views ---------------------------------------------------------------------

TCustomGridView* GridViewOfObject(QObject* o) { return o ? dynamic_cast<TCustomGridView*>(o) : nullptr; }

// The position of each column inside its band (banded views).
QHash<const TGridColumn*, int> PositionsInBands(const TGridColumnsHost* host)
{
    // Counts separately for each band in the order of the columns, hidden ones included. Columns
    // in the bands 0, 1, 0 get the positions 0, 0, 1. The map's default of 0 starts each new band.
    QHash<int, int> next;
    QHash<const TGridColumn*, int> out;
    for (const TGridColumn* c : host->Columns())
        out.insert(c, next[c->BandIndex]++);
    return out;
}

// One T_RP00004 row per band; HIDDEN only for banded grid views.
void SaveBands(const QList<TGridBand>& bands, const TGridColumnsHost* host, const QVariantMap& key, bool withHidden)
{
    for (int b = 0; b < bands.size(); ++b) {
        // A band without a width of its own is stored with the sum of its visible columns: width 0
        // with columns of 80 and 120 and a hidden one of 50 gives 200.
        int width = bands[b].Width;
        if (width <= 0)
            for (const TGridColumn* c : host->Columns())
                if (c->BandIndex == b && c->Visible)
                    width += c->Width;
        QVariantMap row{{QStringLiteral("BANINX"), b}, {QStringLiteral("BANWID"), width},
                        {QStringLiteral("VISIBL"), YesNo(bands[b].Visible)}};
        // Tree lists leave HIDDEN out of the insert, and LoadBands is told the same for them, so
        // the flag of their bands is neither stored nor changed.
        if (withHidden)
            row.insert(QStringLiteral("HIDDEN"), YesNo(bands[b].Hidden));
        InsertRow(4, key, row);
    }
}

// The stored bands onto the view's bands; band indexes beyond them are skipped.
void LoadBands(QList<TGridBand>& bands, const QVariantMap& key, bool withHidden)
{
    // The query is read to its end before the caller goes on to the columns. Bands without a
    // stored row keep what they have.
    IBSQL q(MainTransaction());
    SelectRows(q, 4, QStringLiteral("BANINX, VISIBL, HIDDEN, BANWID"), key);
    while (q.Next()) {
        // The report may have been saved when the view had more bands, so the index is checked
        // before it is used. With three bands, a stored 3 is skipped.
        const int b = q.Value(0).toInt();
        if (b < 0 || b >= bands.size())
            continue;
        bands[b].Visible = IsOn(q.Value(1));
        if (withHidden)
            bands[b].Hidden = IsOn(q.Value(2));
        // A null width leaves the band's present width alone instead of turning it into 0.
        if (!q.Value(3).isNull())
            bands[b].Width = q.Value(3).toInt();
    }
}

void SaveGridView(TCustomGridView* view, const QVariantMap& reportKey, bool tablesWritable, bool columnsWritable)
{
    // A chart view writes rows into table 3 alone and so needs just that one writable. Any other
    // view also writes bands and options and is skipped as a whole unless tables 3, 4 and 5 are
    // all writable, so that no half-stored view arises.
    const bool chart = view->ViewKind() == TGridViewKind::Chart;
    if (chart ? !columnsWritable : !tablesWritable)
        return;
    QVariantMap key = reportKey;
    key.insert(QStringLiteral("VIWNAM"), view->ViewName());
    // The cast relies on ViewKind; banded stays null for all other kinds and serves as the switch
    // for the band parts below.
    auto* banded = view->ViewKind() == TGridViewKind::BandedTable ? static_cast<TGridBandedTableView*>(view) : nullptr;
    if (banded)
        SaveBands(banded->Bands, view, key, true);
    const auto positions = PositionsInBands(view);
    for (const TGridColumn* c : view->Columns()) {
        // Loading finds the columns of a grid view by their field name, so a column without one
        // could not be found again.
        if (c->FieldName.isEmpty())
            continue;
        QVariantMap row{{QStringLiteral("FILNAM"), c->FieldName}, {QStringLiteral("VISIBL"), YesNo(c->Visible)},
                        {QStringLiteral("FLDINX"), c->Index()}};
        if (chart) {
            // A chart has no widths, groups or sorting to keep. The -1 in SORORD lies outside the
            // 0 to 2 that ApplyColumnRows accepts, so loading leaves the sort order of a chart's
            // columns untouched.
            row.insert({{QStringLiteral("FLDWID"), -1}, {QStringLiteral("GROINX"), -1}, {QStringLiteral("SORORD"), -1}});
        } else {
            row.insert({{QStringLiteral("FLDWID"), c->Width}, {QStringLiteral("GROINX"), c->GroupIndex},
                        {QStringLiteral("SORORD"), int(c->SortOrder)}});
            if (banded)
                row.insert({{QStringLiteral("BANINX"), c->BandIndex}, {QStringLiteral("COLINX"), positions.value(c)},
                            {QStringLiteral("LINCOU"), c->LineCount}, {QStringLiteral("ROWINX"), c->BandRowIndex}});
        }
        InsertRow(3, key, row);
    }
    // Charts get no option row, and LoadGridView does not ask for one either.
    if (!chart)
        InsertRow(5, key, {{QStringLiteral("AUTWID"), YesNo(view->Options().ColumnAutoWidth)},
                           {QStringLiteral("AUTHIG"), YesNo(view->Options().CellAutoHeight)},
                           {QStringLiteral("GRPBOX"), YesNo(view->Options().GroupByBox)}});
}

void SaveTreeList(TTreeList* tree, const QVariantMap& reportKey, bool tablesWritable)
{
    // The flag stands for the tables 3, 4 and 5 together, as all three are written below.
    if (!tablesWritable)
        return;
    QVariantMap key = reportKey;
    key.insert(QStringLiteral("VIWNAM"), tree->objectName());
    SaveBands(tree->Bands, tree, key, false);
    const auto positions = PositionsInBands(tree);
    // Columns are stored under their component name, not the field name as in grid views, and
    // LoadTreeList looks them up the same way. Renaming a column in the program therefore detaches
    // it from its stored settings. Group index, line count and band row are left out of the
    // insert.
    for (const TGridColumn* c : tree->Columns())
        InsertRow(3, key, {{QStringLiteral("FILNAM"), c->Name()}, {QStringLiteral("VISIBL"), YesNo(c->Visible)},
                           {QStringLiteral("FLDINX"), c->Index()}, {QStringLiteral("FLDWID"), c->Width},
                           {QStringLiteral("SORORD"), int(c->SortOrder)}, {QStringLiteral("BANINX"), c->BandIndex},
                           {QStringLiteral("COLINX"), positions.value(c)}});
    // A tree list has no group box, so the flag is written as off and LoadTreeList passes over it.
    InsertRow(5, key, {{QStringLiteral("AUTWID"), YesNo(tree->ColumnAutoWidth())},
                       {QStringLiteral("AUTHIG"), YesNo(tree->CellAutoHeight())},
                       {QStringLiteral("GRPBOX"), YesNo(false)}});
}

// The column rows of a view in ascending FLDINX, each given to apply with
// the column it names (skipped when the view has none); sorted columns get
// their sort positions in that order.
void ApplyColumnRows(TGridColumnsHost* host, const QVariantMap& key, bool byFieldName,
                     const std::function<void(TGridColumn*, IBSQL&)>& apply)
{
    // Applies what all views share, visibility, position and sorting, and leaves the rest to
    // apply, which reads the current row of the same query and must not move it on. Columns of the
    // view without a stored row keep their settings.
    IBSQL q(MainTransaction());
    SelectRows(q, 3, QStringLiteral("FILNAM, VISIBL, FLDINX, FLDWID, GROINX, SORORD, BANINX, COLINX, LINCOU, ROWINX"), key,
               QStringLiteral(" order by FLDINX"));
    int sortIndex = 0;
    while (q.Next()) {
        const QString name = q.Value(0).toString();
        TGridColumn* c = byFieldName ? host->ColumnByFieldName(name) : host->ColumnByName(name);
        if (!c)
            continue;
        c->Visible = IsOn(q.Value(1));
        // Ascending order matters here: each column goes behind those already placed and later
        // moves do not push it away. From A, B, C with B stored at 0, C at 1 and A at 2, the steps
        // give B A C, then B C A, which already is the result.
        if (!q.Value(2).isNull())
            host->MoveColumn(c, q.Value(2).toInt());
        apply(c, q);
        const QVariant sort = q.Value(5);
        // Null and values outside 0 to 2 leave the sorting as it is. Checking before the cast also
        // keeps a number that is no sort order out of the enum.
        if (!sort.isNull() && sort.toInt() >= 0 && sort.toInt() <= 2) {
            c->SortOrder = TGridSortOrder(sort.toInt());
            // A sorted, an unsorted and another sorted column get the sort positions 0, -1 and 1.
            // The counter moves on for sorted columns alone, so the positions have no gaps.
            c->SortIndex = c->SortOrder == TGridSortOrder::None ? -1 : sortIndex++;
        }
    }
    host->NotifyColumnsChanged();
}

// The three options of T_RP00005; every one on without a row.
std::array<bool, 3> ReadOptions(const QVariantMap& key)
{
    IBSQL q(MainTransaction());
    SelectRows(q, 5, QStringLiteral("AUTWID, AUTHIG, GRPBOX"), key);
    // A view saved without an option row, or never saved in this report, so ends up with all three
    // options on rather than with its present ones.
    if (!q.Next())
        return {true, true, true};
    return {IsOn(q.Value(0)), IsOn(q.Value(1)), IsOn(q.Value(2))};
}

void LoadGridView(TCustomGridView* view, const QVariantMap& reportKey)
{
    // The view name has to be the one SaveGridView used; under another name no rows are found, and
    // columns and bands stay as they are.
    QVariantMap key = reportKey;
    key.insert(QStringLiteral("VIWNAM"), view->ViewName());
    const bool chart = view->ViewKind() == TGridViewKind::Chart;
    auto* banded = view->ViewKind() == TGridViewKind::BandedTable ? static_cast<TGridBandedTableView*>(view) : nullptr;
    // The changes to bands and columns are bracketed so that the view takes them up together at
    // EndUpdate and not one by one.
    view->BeginUpdate();
    if (banded)
        LoadBands(banded->Bands, key, true);
    // The positions are those of the column list in ApplyColumnRows: 3 width, 4 group index, 6
    // band index, 8 line count, 9 row in the band. A null in any of them keeps the column's
    // present value.
    ApplyColumnRows(view, key, true, [&](TGridColumn* c, IBSQL& q) {
        // For a chart, visibility and position have already been applied by then; the -1 stored as
        // width and group index must not reach the column.
        if (chart)
            return;
        if (!q.Value(3).isNull())
            c->Width = q.Value(3).toInt();
        if (!q.Value(4).isNull())
            c->GroupIndex = q.Value(4).toInt();
        if (!banded)
            return;
        if (!q.Value(6).isNull())
            c->BandIndex = q.Value(6).toInt();
        if (!q.Value(8).isNull())
            c->LineCount = q.Value(8).toInt();
        if (!q.Value(9).isNull())
            c->BandRowIndex = q.Value(9).toInt();
    });
    view->EndUpdate();
    // Comes after the columns have their new band indexes, so the view works out its bands from
    // the final state.
    if (banded)
        banded->BandsChanged();
    if (!chart) {
        const auto options = ReadOptions(key);
        view->SetColumnAutoWidth(options[0]);
        view->SetCellAutoHeight(options[1]);
        view->SetGroupByBox(options[2]);
    }
}

void LoadTreeList(TTreeList* tree, const QVariantMap& reportKey)
{
    QVariantMap key = reportKey;
    key.insert(QStringLiteral("VIWNAM"), tree->objectName());
    // Same course as LoadGridView, but HIDDEN is left alone and the columns are found by component
    // name.
    tree->BeginUpdate();
    LoadBands(tree->Bands, key, false);
    ApplyColumnRows(tree, key, false, [](TGridColumn* c, IBSQL& q) {
        if (!q.Value(3).isNull())
            c->Width = q.Value(3).toInt();
        if (!q.Value(6).isNull())
            c->BandIndex = q.Value(6).toInt();
    });
    tree->EndUpdate();
    tree->BandsChanged();
    const auto options = ReadOptions(key);
    tree->SetColumnAutoWidth(options[0]);
    tree->SetCellAutoHeight(options[1]);
}

// --- page layout ---------------------------------------------------------------

qint32* LayoutMargins(TPrintLayout& l, int i)
{
    // One fixed order of the six margins, 0 top, 1 left, 2 bottom, 3 right, 4 header, 5 footer, so
    // that saving, loading and the dialog can run over them in a loop. The index is not checked
    // and must be 0 to 5. The pointer leads into the layout passed in, so writing through it
    // changes that layout.
    qint32* m[] = {&l.MarginsTop, &l.MarginsLeft, &l.MarginsBottom, &l.MarginsRight, &l.MarginsHeader, &l.MarginsFooter};
    return m[i];
}
// Must keep the order of LayoutMargins. The names serve as columns of table 2 and as object names
// of the dialog's margin fields.
const char* const MarginColumns[] = {"MARTOP", "MARLFT", "MARBOT", "MARRIG", "MARHEA", "MARFOT"};

} // namespace

// --- the logic -------------------------------------------------------------------

QList<TReportInfo> ListReports(const QString& iFORNAM)
{
    // SYSDBA sees every report of the form name; other users see their own and those not private.
    // The statement is built in two variants, and the parameter SYSUSR is set under the same
    // condition that put it into the text.
    IBSQL q(MainTransaction());
    QString sql = QStringLiteral("select REPORT, SYSUSR, PRIVAT from %1 where MANDAT = :MANDAT and FORNAM = :FORNAM")
                      .arg(RpTable(1));
    if (!LoggedInAsSYSDBA())
        sql += QStringLiteral(" and (SYSUSR = :SYSUSR or PRIVAT = 'F')");
    q.SetSQL(sql + QStringLiteral(" order by REPORT"));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("FORNAM"), iFORNAM);
    if (!LoggedInAsSYSDBA())
        q.SetParam(QStringLiteral("SYSUSR"), MainConnector.User);
    q.ExecQuery();
    QList<TReportInfo> out;
    while (q.Next())
        out << TReportInfo{q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toString().trimmed() == QLatin1String("T")};
    return out;
}

bool FindReport(const QString& iFORNAM, const QString& iREPORT, TReportInfo* oInfo)
{
    // Also another user's private report, which the user does not see: the
    // database tells its creator and flag alone.
    IBSQL q(MainTransaction());
    // The procedure's parameters carry the same names as the report key, so the key can be bound
    // in a loop. oInfo may be null when the caller just wants to know whether the report exists,
    // and it stays untouched when nothing is found.
    q.SetSQL(QStringLiteral("select SYSUSR, PRIVAT from P_RP00001B(:MANDAT, :FORNAM, :REPORT)"));
    const QVariantMap key = ReportKey(iFORNAM, iREPORT);
    for (auto it = key.begin(); it != key.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    if (!q.Next())
        return false;
    if (oInfo)
        *oInfo = TReportInfo{iREPORT, q.Value(0).toString(), q.Value(1).toString().trimmed() == QLatin1String("T")};
    return true;
}

// Shows the message about the creator itself when it refuses, so a caller simply stops on false.
bool MayChangeReport(const QString& iFORNAM, const QString& iREPORT) { return CheckCreator(iFORNAM, iREPORT); }

bool SaveReport(const QString& iFORNAM, const QString& iREPORT, bool iPrivate, const QList<QObject*>& iViews,
                TFilter* iFilter)
{
    // Both checks come before anything is written or changed in the shared layout. Without table 1
    // there is no report at all, so a read-only table 1 ends the save, while the tables 2 to 6 are
    // judged one by one below and merely lose their part.
    if (!CheckCreator(iFORNAM, iREPORT) || Global_DBFunctions_Form->IBCheckReadOnly(RpTable(1), true))
        return false;
    // Indexed by table number; the entries 0 and 1 are not used.
    bool writable[7] = {};
    for (int t = 2; t <= 6; ++t)
        writable[t] = !ReadOnly(t);
    const bool allWritable = writable[2] && writable[3] && writable[4] && writable[5] && writable[6];
    const QVariantMap key = ReportKey(iFORNAM, iREPORT);

    IBUnitOfWork work(MainTransaction());
    // Overwriting means removing the old rows and inserting anew. RemoveRows goes through all six
    // tables, so it runs just when the tables 2 to 6 can all be written; table 1 was checked
    // above.
    if (allWritable)
        RemoveRows(key);
    InsertRow(1, key, {{QStringLiteral("SYSUSR"), MainConnector.User}, {QStringLiteral("PRIVAT"), YesNo(iPrivate)}});
    if (writable[2]) {
        // The report's name becomes the page header of the following prints, in the same way as
        // after LoadReport.
        CurrentPrintLayout.Header = iREPORT;
        // Orientation is stored as L for landscape and P for portrait, the scale mode as F for fit
        // to the page and A for normal size. The margins go in unconverted, in thousandths of a
        // millimetre.
        QVariantMap page{{QStringLiteral("ORIENT"), CurrentPrintLayout.Orientation == 1 ? "L" : "P"},
                         {QStringLiteral("SCAMOD"), CurrentPrintLayout.ScaleMode == 1 ? "F" : "A"}};
        for (int i = 0; i < 6; ++i)
            page.insert(QLatin1String(MarginColumns[i]), *LayoutMargins(CurrentPrintLayout, i));
        InsertRow(2, key, page);
    }
    const bool viewTables = writable[3] && writable[4] && writable[5];
    for (QObject* o : iViews) {
        // An object that is neither a tree list nor a grid view is passed over without a message.
        if (auto* tree = qobject_cast<TTreeList*>(o))
            SaveTreeList(tree, key, viewTables);
        else if (TCustomGridView* view = GridViewOfObject(o))
            SaveGridView(view, key, viewTables, writable[3]);
    }
    if (iFilter && writable[6])
        for (TFilterItem* item : iFilter->FilterItems)
            Global_FilterDatabase_Form->InsertFilterRow(iFORNAM, iREPORT, item);
    // Reached after every insert has gone through; an exception on the way leaves the function
    // before the commit.
    work.Commit();
    return true;
}

void LoadReport(const QString& iFORNAM, const QString& iREPORT, const QList<QObject*>& iViews, TFilter* iFilter)
{
    const QVariantMap key = ReportKey(iFORNAM, iREPORT);
    // Set before the query, so the header follows the report even when it has no page row; the
    // other page values then stay as they are.
    CurrentPrintLayout.Header = iREPORT;
    {
        IBSQL q(MainTransaction());
        // The two letters come first, then the margins in the order of LayoutMargins, so margin i
        // is column 2 + i: the left margin, i = 1, is Value(3).
        SelectRows(q, 2, QStringLiteral("ORIENT, SCAMOD, MARTOP, MARLFT, MARBOT, MARRIG, MARHEA, MARFOT"), key);
        if (q.Next()) {
            const QString orient = q.Value(0).toString().trimmed();
            const QString scale = q.Value(1).toString().trimmed();
            // Text other than the known letters, also an empty or null one, keeps the present
            // orientation; the scale mode is treated alike.
            if (orient == QLatin1String("L") || orient == QLatin1String("P"))
                CurrentPrintLayout.Orientation = orient == QLatin1String("L") ? 1 : 0;
            if (scale == QLatin1String("A") || scale == QLatin1String("F"))
                CurrentPrintLayout.ScaleMode = scale == QLatin1String("F") ? 1 : 0;
            for (int i = 0; i < 6; ++i)
                if (!q.Value(2 + i).isNull())
                    *LayoutMargins(CurrentPrintLayout, i) = q.Value(2 + i).toInt();
        }
    }
    for (QObject* o : iViews) {
        if (auto* tree = qobject_cast<TTreeList*>(o))
            LoadTreeList(tree, key);
        else if (TCustomGridView* view = GridViewOfObject(o))
            LoadGridView(view, key);
    }
    if (iFilter) {
        // Each filter item gets its stored values first; the open filter form, if there is one, is
        // refreshed once at the end and so shows the complete filter.
        for (TFilterItem* item : iFilter->FilterItems)
            Global_FilterDatabase_Form->LoadFilterFromDatabase(iFORNAM, iREPORT, item);
        if (Global_Filter_Form)
            Global_Filter_Form->UpdateFilter(iFilter);
    }
}

bool DeleteReport(const QString& iFORNAM, const QString& iREPORT)
{
    QStringList tables;
    for (int t = 1; t <= 6; ++t)
        tables << RpTable(t);
    // All six tables must be writable, since a delete in just some of them would leave rows
    // without their report. The creator is asked for after that, so its message does not appear
    // when the tables already rule the delete out.
    if (Global_DBFunctions_Form->IBCheckReadOnly(tables) || !CheckCreator(iFORNAM, iREPORT))
        return false;
    IBUnitOfWork work(MainTransaction());
    RemoveRows(ReportKey(iFORNAM, iREPORT));
    work.Commit();
    return true;
}

bool RenameReport(const QString& iFORNAM, const QString& iREPORT, const QString& iNewREPORT, bool iPrivate)
{
    if (iNewREPORT.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Text darf nicht leer sein.")));
        return false;
    }
    // With the name unchanged the lookup would find the report itself and refuse, so it is
    // skipped; this is how the private flag alone is changed.
    if (iNewREPORT != iREPORT) {
        TReportInfo other;
        if (FindReport(iFORNAM, iNewREPORT, &other)) {
            // Another user's report names its creator; the user's own (or any
            // for SYSDBA) would meet the unique keys half way.
            if (!LoggedInAsSYSDBA() && !SameUser(other.SYSUSR, MainConnector.User))
                ShowMessage(TranslateFormat(QStringLiteral("Bericht bereits von \"%s\" angelegt."), {other.SYSUSR}));
            else
                ShowMessage(TranslateFormat(QStringLiteral("Bericht \"%s\" existiert bereits."), {iNewREPORT}));
            return false;
        }
    }
    // REPORT stays the old name, used in the condition, and NEWREPORT is the one written. Renaming
    // "A" to "B" updates the rows with REPORT = "A" in each table within one unit of work, so the
    // tables cannot end up under different names.
    QVariantMap params = ReportKey(iFORNAM, iREPORT);
    params.insert(QStringLiteral("NEWREPORT"), iNewREPORT);
    IBUnitOfWork work(MainTransaction());
    for (int t : RemoveOrder) {
        // A fresh copy for each table, because PRIVAT is a parameter of the statement for table 1
        // alone and must not be carried over to the next ones.
        QVariantMap p = params;
        QString set = QStringLiteral("update %1 set REPORT = :NEWREPORT").arg(RpTable(t));
        if (t == 1) {
            set += QStringLiteral(", PRIVAT = :PRIVAT");
            p.insert(QStringLiteral("PRIVAT"), YesNo(iPrivate));
        }
        IBSQL::Exec(MainTransaction(), set + KeyCondition, p);
    }
    work.Commit();
    return true;
}

// --- the dialog --------------------------------------------------------------------

TGlobal_Report_Form::TGlobal_Report_Form(QWidget* parent) : TDialogForm(parent)
{
    // The name is also the key under which the grid layout is restored below and stored in done,
    // so changing it loses the users' saved layouts.
    setObjectName(QStringLiteral("Global_Report_Form"));
    setWindowTitle(QStringLiteral("Bericht"));
    auto* layout = new QVBoxLayout(this);

    // The list lives in memory and OpenReportList fills it. It has to be open before the grid is
    // attached and rows are appended.
    dxReports = new TMemTable(this);
    dxReports->setObjectName(QStringLiteral("dxReports"));
    dxReports->AddField(QStringLiteral("REPORT"), TFieldType::ftString, 80)->DisplayLabel = QStringLiteral("Bericht");
    dxReports->AddField(QStringLiteral("PRIVAT"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Privat");
    dxReports->AddField(QStringLiteral("SYSUSR"), TFieldType::ftString, 35)->DisplayLabel =
        QStringLiteral("Angelegt von");
    dxReports->Open();
    dxReportsSource = new TDataSource(dxReports, this);
    ReportList = new TGridTableView(this);
    ReportList->setObjectName(QStringLiteral("ReportList"));
    ReportList->BeginUpdate();
    ReportList->CreateColumn(QStringLiteral("ReportListREPORT"), QStringLiteral("REPORT"))->Width = 220;
    TGridColumn* privat = ReportList->CreateColumn(QStringLiteral("ReportListPRIVAT"), QStringLiteral("PRIVAT"));
    privat->Kind = TGridColumnKind::CheckBox;
    privat->Width = 50;
    // Hidden at first, but the creator is still needed in the row for the rename dialog and the
    // search.
    ReportList->CreateColumn(QStringLiteral("ReportListSYSUSR"), QStringLiteral("SYSUSR"))->Visible = false;
    ReportList->EndUpdate();
    ReportList->SetDataSource(dxReportsSource);
    TGridViewOptions options = ReportList->Options();
    options.Editing = false;
    ReportList->SetOptions(options);
    // Lets the user delete several reports in one go; opening and renaming use the focused row.
    ReportList->SetMultiSelect(true);
    layout->addWidget(ReportList, 1);

    auto* nameRow = new QFormLayout();
    LabelName = new QLabel(QStringLiteral("Speichern unter"), this);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    // As long as the REPORT field of the list, so a name typed here fits into it.
    EditName->setMaxLength(80);
    InstallCheckSQLKey(EditName);
    nameRow->addRow(LabelName, EditName);
    CheckPrivate = new QCheckBox(QStringLiteral("Privater Bericht"), this);
    nameRow->addRow(QString(), CheckPrivate);
    layout->addLayout(nameRow);

    PageControl = new QTabWidget(this);
    auto* pageTabs = new QTabWidget();
    auto* marginsPage = new QWidget();
    auto* marginsForm = new QFormLayout(marginsPage);
    const char* const captions[] = {"Oben", "Links", "Unten", "Rechts", "Kopfzeile", "Fußzeile"};
    for (int i = 0; i < 6; ++i) {
        Margins[i] = new QDoubleSpinBox(marginsPage);
        Margins[i]->setObjectName(QLatin1String(MarginColumns[i]));
        // The fields show millimetres with two decimals, so one step of the last digit is 10
        // thousandths in the layout.
        Margins[i]->setRange(0, 999.99);
        Margins[i]->setDecimals(2);
        Margins[i]->setSuffix(QStringLiteral(" mm"));
        // Read as UTF-8 because of the ß in the last caption.
        marginsForm->addRow(QString::fromUtf8(captions[i]), Margins[i]);
    }
    pageTabs->addTab(marginsPage, QStringLiteral("Ränder"));
    // Each pair of buttons gets a page of its own as parent. Radio buttons exclude each other
    // within one parent, so the orientation and the scaling can be chosen independently.
    auto radioPage = [&](const QString& caption, QRadioButton*& first, const QString& firstCaption,
                         QRadioButton*& second, const QString& secondCaption) {
        auto* page = new QWidget();
        auto* box = new QVBoxLayout(page);
        first = new QRadioButton(firstCaption, page);
        second = new QRadioButton(secondCaption, page);
        box->addWidget(first);
        box->addWidget(second);
        box->addStretch();
        pageTabs->addTab(page, caption);
    };
    radioPage(QStringLiteral("Seitenformat"), RadioPortrait, QStringLiteral("Hochformat"), RadioLandscape,
              QStringLiteral("Querformat"));
    radioPage(QStringLiteral("Skalierung"), RadioNormal, QStringLiteral("Normal"), RadioFit,
              QStringLiteral("An Seitengrösse anpassen"));
    PageControl->addTab(pageTabs, QStringLiteral("Seite einrichten"));
    layout->addWidget(PageControl);

    auto* buttons = new QHBoxLayout();
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);

    PopupExtras = new QMenu(this);
    // Key_unknown stands for an entry without a shortcut. The keys given here must agree with
    // those in keyPressEvent, which handles them as well.
    const auto extra = [this](const QString& caption, void (TGlobal_Report_Form::*handler)(), Qt::Key key) {
        QAction* action = PopupExtras->addAction(caption);
        if (key != Qt::Key_unknown)
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, Guarded(this, handler));
    };
    extra(QStringLiteral("Ansicht anpassen"), &TGlobal_Report_Form::EditFieldsClick, Qt::Key_unknown);
    extra(QStringLiteral("Datensatz zeigen"), &TGlobal_Report_Form::ShowRecordClick, Qt::Key_F9);
    extra(QStringLiteral("Suchen"), &TGlobal_Report_Form::FindClick, Qt::Key_F10);
    PopupExtras->addSeparator();
    extra(QStringLiteral("Bericht ändern"), &TGlobal_Report_Form::ChangeReportClick, Qt::Key_F6);
    extra(QStringLiteral("Bericht löschen"), &TGlobal_Report_Form::DeleteReportClick, Qt::Key_F7);
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, Guarded(this, &TGlobal_Report_Form::ButtonOKClick));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::close);
    // A double click opens a report but never saves over one; in the save dialog it does nothing
    // beyond moving the focus.
    connect(ReportList, &QAbstractItemView::doubleClicked, this, Guarded([this] {
        if (iReportAction == TReportAction::rpLoad)
            ButtonOKClick();
    }));
    // While saving, moving through the list offers the focused report's name for overwriting.
    // OpenReportList takes this handler off while it fills the list.
    dxReports->AfterScroll = [this](TDataSet*) {
        if (iReportAction == TReportAction::rpSave && !FocusedReport().isEmpty())
            EditName->setText(FocusedReport());
    };

    // The list shows a few reports with both columns whole, also where the
    // name row and the page set-up are hidden (opening a report).
    setMinimumSize(360, 280);
    // Comes after the minimum size, so a stored size cannot make the window smaller than that.
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    RestoreGridViewLayout(ReportList, objectName());
    TranslateForm(this);
    SetColumnCaptions(ReportList);
}

TGlobal_Report_Form::~TGlobal_Report_Form()
{
    // Compared first, so a form that is not the registered one leaves the global pointer alone.
    if (Global_Report_Form == this)
        Global_Report_Form = nullptr;
}

void TGlobal_Report_Form::Init(TReportAction action, const QString& fornam, TFilter* filter,
                               const QList<QObject*>& views, bool doFilter)
{
    // The action and the form name must be set before OpenReportList, which lists by form name.
    iReportAction = action;
    iActiveFORNAM = fornam;
    iActiveFilter = filter;
    iDoFilter = doFilter;
    iActiveViews.clear();
    // Kept as guarded pointers, so a view destroyed while the dialog is open turns null and
    // LiveViews drops it.
    for (QObject* v : views)
        iActiveViews << v;
    const bool save = action == TReportAction::rpSave;
    setWindowTitle(TranslateText(save ? QStringLiteral("Bericht speichern") : QStringLiteral("Bericht öffnen")));
    ButtonOK->setText(TranslateText(save ? QStringLiteral("Speichern") : QStringLiteral("Öffnen")));
    // Name, private flag and page set-up make sense for saving alone. Opening hides them and
    // leaves the list and the buttons.
    for (QWidget* w : {static_cast<QWidget*>(LabelName), static_cast<QWidget*>(EditName),
                       static_cast<QWidget*>(CheckPrivate), static_cast<QWidget*>(PageControl)})
        w->setVisible(save);
    OpenReportList();
    if (save) {
        // Fills the page fields from the shared layout, so a save without any change there stores
        // the layout the window prints with now.
        LayoutToPage();
        EditName->setFocus();
    }
}

void TGlobal_Report_Form::InitSave(const QString& iFORNAM, TFilter* iFilter, const QList<QObject*>& iViews)
{
    Init(TReportAction::rpSave, iFORNAM, iFilter, iViews, true);
}
// Without a filter iDoFilter is off, and the filter rows are left out of the save; the InitLoad
// without a filter does the same for loading.
void TGlobal_Report_Form::InitSave(const QString& iFORNAM, const QList<QObject*>& iViews)
{
    Init(TReportAction::rpSave, iFORNAM, nullptr, iViews, false);
}
void TGlobal_Report_Form::InitLoad(const QString& iFORNAM, TFilter* iFilter, const QList<QObject*>& iViews)
{
    Init(TReportAction::rpLoad, iFORNAM, iFilter, iViews, true);
}
void TGlobal_Report_Form::InitLoad(const QString& iFORNAM, const QList<QObject*>& iViews)
{
    Init(TReportAction::rpLoad, iFORNAM, nullptr, iViews, false);
}

void ShowReportDialog(QWidget* iParent, bool iLoad, const QString& iFORNAM, TFilter* iFilter,
                      const QList<QObject*>& iViews)
{
    // The callback prepares the form for either purpose.
    RunDialog(Global_Report_Form, iParent, [&](TGlobal_Report_Form& form) {
        if (iLoad)
            form.InitLoad(iFORNAM, iFilter, iViews);
        else
            form.InitSave(iFORNAM, iFilter, iViews);
    });
}

void ShowReportDialog(QWidget* iParent, bool iLoad, const QString& iFORNAM, const QList<QObject*>& iViews)
{
    // Calls the Init variants without a filter, which is not the same as passing a null filter to
    // the other overload: here iDoFilter is off as well.
    RunDialog(Global_Report_Form, iParent, [&](TGlobal_Report_Form& form) {
        if (iLoad)
            form.InitLoad(iFORNAM, iViews);
        else
            form.InitSave(iFORNAM, iViews);
    });
}

void TGlobal_Report_Form::OpenReportList()
{
    // Appending, First and Locate all move the current row, and the handler would overwrite the
    // name field with each row passed. It is taken off here and put back at the end.
    const TDataSet::Event scrolled = dxReports->AfterScroll;
    dxReports->AfterScroll = nullptr;
    dxReports->DisableControls();
    dxReports->EmptyTable();
    for (const TReportInfo& r : ListReports(iActiveFORNAM)) {
        dxReports->Append();
        dxReports->FieldByName(QStringLiteral("REPORT"))->SetAsString(r.REPORT);
        dxReports->FieldByName(QStringLiteral("PRIVAT"))->SetAsString(YesNo(r.PRIVAT));
        dxReports->FieldByName(QStringLiteral("SYSUSR"))->SetAsString(r.SYSUSR);
        dxReports->Post();
    }
    // The fallback when no last report is stored or it no longer exists; otherwise Locate moves on
    // from here.
    dxReports->First();
    dxReports->EnableControls();
    QString last;
    {
        auto reg = OpenRegistry();
        // Kept per form name, so each window comes back to its own last report; done writes it.
        // The name field is set by hand below because the scroll handler is off.
        last = ReadRegString(*reg, QStringLiteral("Reports\\") + iActiveFORNAM, QStringLiteral("LastReport"));
    }
    if (LocateReport(last))
        EditName->setText(last);
    dxReports->AfterScroll = scrolled;
}

bool TGlobal_Report_Form::LocateReport(const QString& name)
{
    // False for an empty name or an empty list, with the current row unmoved. On success the
    // current row is the report.
    return !name.isEmpty() && !dxReports->IsEmpty() && dxReports->Locate(QStringLiteral("REPORT"), name);
}

QString TGlobal_Report_Form::ReportValue(int row, const char* field) const
{
    // Reads a row by its number without moving the current row, so loops over the list neither
    // scroll it nor change the name field.
    return dxReports->RowValue(row, dxReports->FieldByName(QLatin1String(field))->Index()).toString();
}

QString TGlobal_Report_Form::FocusedReport() const
{
    const int row = dxReports->CurrentRow();
    // An empty text means that no report is focused; the callers test for that.
    return row < 0 ? QString() : ReportValue(row, "REPORT");
}

void TGlobal_Report_Form::LayoutToPage()
{
    (CurrentPrintLayout.Orientation == 1 ? RadioLandscape : RadioPortrait)->setChecked(true);
    (CurrentPrintLayout.ScaleMode == 1 ? RadioFit : RadioNormal)->setChecked(true);
    // Thousandths of a millimetre become millimetres: 6350 shows as 6.35 mm.
    for (int i = 0; i < 6; ++i)
        Margins[i]->setValue(*LayoutMargins(CurrentPrintLayout, i) / 1000.0);
}

void TGlobal_Report_Form::PageToLayout()
{
    CurrentPrintLayout.Orientation = RadioLandscape->isChecked() ? 1 : 0;
    CurrentPrintLayout.ScaleMode = RadioFit->isChecked() ? 1 : 0;
    // Rounded rather than cut off, as 6.35 has no exact binary form and the product could land
    // just under 6350. The fields hold two decimals, so a margin of 6352 shows as 6.35 and returns
    // as 6350.
    for (int i = 0; i < 6; ++i)
        *LayoutMargins(CurrentPrintLayout, i) = qint32(std::lround(Margins[i]->value() * 1000));
}

QList<QObject*> LiveViews(const QList<QPointer<QObject>>& views)
{
    // Views destroyed since Init are left out, so SaveReport and LoadReport receive no null
    // pointers from here.
    QList<QObject*> out;
    for (const auto& v : views)
        if (v)
            out << v.data();
    return out;
}

bool TGlobal_Report_Form::SaveReportClick()
{
    iActiveREPORT = EditName->text();
    if (iActiveREPORT.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Bezeichnung darf nicht leer sein.")));
        return false;
    }
    // Looks through the reports the user can see. Another user's private report is not among them,
    // and for that SaveReport has its own check of the creator.
    bool listed = false;
    for (int row = 0; row < dxReports->RecordCount() && !listed; ++row)
        listed = ReportValue(row, "REPORT") == iActiveREPORT;
    if (listed
        && !AskYesNo(TranslateFormat(QStringLiteral("Bericht \"%s\" existiert bereits."), {iActiveREPORT})
                         + QLatin1Char('\n') + TranslateText(QStringLiteral("Soll er überschrieben werden?")),
                     TranslateText(QStringLiteral("Frage"))))
        return false;
    // Must come before SaveReport, which stores the shared layout and not the fields. It also
    // comes after the question, so answering no leaves the layout as it was.
    PageToLayout();
    return SaveReport(iActiveFORNAM, iActiveREPORT, CheckPrivate->isChecked(), LiveViews(iActiveViews),
                      iDoFilter ? iActiveFilter : nullptr);
}

bool TGlobal_Report_Form::LoadReportClick()
{
    iActiveREPORT = FocusedReport();
    if (iActiveREPORT.isEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Bericht ausgewählt.")));
        return false;
    }
    // The report is taken from the focused row, not from the name field, which is hidden here.
    LoadReport(iActiveFORNAM, iActiveREPORT, LiveViews(iActiveViews), iDoFilter ? iActiveFilter : nullptr);
    return true;
}

void TGlobal_Report_Form::ButtonOKClick()
{
    // On false the user has had the chance to read the message, and the dialog stays open for
    // another try.
    const bool done = iReportAction == TReportAction::rpLoad ? LoadReportClick() : SaveReportClick();
    if (done) {
        if (iReportAction == TReportAction::rpSave) {
            // The list is read anew with the saved report in it. OpenReportList focuses the
            // previous last report, so the saved one is located afterwards; done then stores it as
            // the last report.
            OpenReportList();
            LocateReport(iActiveREPORT);
        }
        ModalOK();
    }
}

void TGlobal_Report_Form::ChangeReportClick()
{
    const int row = dxReports->CurrentRow();
    if (row < 0) {
        ShowMessage(TranslateText(QStringLiteral("Kein Bericht ausgewählt.")));
        return;
    }
    const QString report = ReportValue(row, "REPORT");
    // Asked before the rename dialog opens, so the user does not type a new name for a report
    // someone else made.
    if (!MayChangeReport(iActiveFORNAM, report))
        return;
    RunDialog(Global_ReportEdit_Form, this, [&](TGlobal_ReportEdit_Form& form) {
        form.LoadReportName(iActiveFORNAM, report, ReportValue(row, "SYSUSR"),
                            IsOn(ReportValue(row, "PRIVAT")) ? QStringLiteral("T") : QStringLiteral("F"));
    });
    // The list is reloaded after an OK alone. The row number used above stays valid because
    // nothing refills the list before this point.
    if (LastDialogResult == DialogResult::OK)
        OpenReportList();
}

void TGlobal_Report_Form::DeleteReportClick()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(RpTable(1), true) || dxReports->CurrentRow() < 0)
        return;
    if (!AskYesNo(TranslateText(QStringLiteral("Wirklich löschen?")), TranslateText(QStringLiteral("Bestätigung"))))
        return;
    QStringList names;
    // Names are collected before the first delete, since row numbers lose their meaning once the
    // list is filled again.
    for (int row : ReportList->SelectedDataSetRows())
        names << ReportValue(row, "REPORT");
    // With nothing selected the focused report is meant.
    if (names.isEmpty())
        names << FocusedReport();
    // Each report is checked and committed by itself, so one made by another user is refused with
    // its message while the rest are still deleted. The list is refilled once, at the end.
    for (const QString& name : names)
        DeleteReport(iActiveFORNAM, name);
    OpenReportList();
}

void TGlobal_Report_Form::EditFieldsClick()
{
    ShowFieldsDialog(ReportList, this);
}

void TGlobal_Report_Form::ShowRecordClick()
{
    ShowRecordDialog(ReportList, this);
}

void TGlobal_Report_Form::FindClick()
{
    ShowFindDialog(dxReports, {QStringLiteral("REPORT"), QStringLiteral("SYSUSR")}, QStringLiteral("REPORT"), this);
}

void TGlobal_Report_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the report from anywhere in the load dialog, but saves just from the name
        // field. In both cases the key ends here and is not passed on to the base class, so it
        // cannot press a button by default.
        if (iReportAction == TReportAction::rpLoad || EditName->hasFocus())
            ButtonOKClick();
        return;
    case Qt::Key_Escape:
    case Qt::Key_F8: close(); return;
    case Qt::Key_F6: ChangeReportClick(); return;
    case Qt::Key_F7: DeleteReportClick(); return;
    case Qt::Key_F9: ShowRecordClick(); return;
    case Qt::Key_F10: FindClick(); return;
    case Qt::Key_Delete:
        // Delete removes reports only while the list has the focus; elsewhere it goes to the base
        // class like any other key.
        if (ReportList->hasFocus()) {
            DeleteReportClick();
            return;
        }
        break;
    default: break;
    }
    TDialogForm::keyPressEvent(event);
}

void TGlobal_Report_Form::done(int result)
{
    // A dialog opened from here (the rename dialog) may have left its own
    // result behind: only a completed OK of this dialog reports OK.
    if (result != QDialog::Accepted)
        LastDialogResult = DialogResult::Cancelled;
    // Sizes, the grid layout and the last report are stored once, even if done runs again. This
    // happens on cancel too, so the next dialog for this form name starts at the report focused
    // last. An empty list keeps the stored name.
    if (!m_closed) {
        m_closed = true;
        TGlobal_Layout_Form::WriteFormSize(this, false);
        StoreGridViewLayout(ReportList, objectName());
        if (const QString focused = FocusedReport(); !focused.isEmpty()) {
            auto reg = OpenRegistry();
            WriteRegString(*reg, QStringLiteral("Reports\\") + iActiveFORNAM, QStringLiteral("LastReport"), focused);
            CloseRegistry(*reg);
        }
    }
    // Comes last, so everything is read from the widgets before the base class finishes the
    // dialog.
    TDialogForm::done(result);
}
