/*
 * Builds the two bands of a list's grid and keeps the table's SelectColumns in step with what the
 * views need. ViewReadColumns turns a view's columns into table column names, and ReadViewColumns
 * merges such names into an open table and reopens it only when the merge adds one.
 * WhenViewColumnsChange supplies the trigger, folding a burst of column changes into one later
 * call. AddReadColumns does the merging for both, so names compare without case throughout.
 */
#include "toolkit/list/ListColumns.h"

#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/ViewRows.h"

#include <QAbstractItemView>
#include <QMetaObject>
#include <memory>
#include <optional>

TGridColumn* AddBandedColumn(TGridBandedTableView* iView, const QString& iField, int iBand, bool iShown)
{
    TGridColumn* c = iView->CreateColumn(iView->objectName() + iField, iField);
    c->BandIndex = iBand;
    c->Visible = iShown;
    c->Editing = false;
    return c;
}

void AddBandedColumns(TGridBandedTableView* iView, std::span<const TListColumn> iFixed,
                      std::span<const TListColumn> iOther)
{
    // The bands must match the loop below, which counts iFixed as band 0 and iOther as band 1.
    iView->Bands = {TGridBand{}, TGridBand{}};
    iView->Bands[0].Fixed = true;
    iView->BeginUpdate();
    int band = 0;
    for (const auto& columns : {iFixed, iOther}) {
        for (const TListColumn& column : columns) {
            AddBandedColumn(iView, QLatin1String(column.Field), band, column.Shown)->Caption =
                QString::fromUtf8(column.Caption);
        }
        ++band;
    }
    iView->EndUpdate();
}

void AddReadColumns(QStringList& ioColumns, const QStringList& iAdd)
{
    // The check runs against the growing list, so a name repeated within iAdd is also added once;
    // names already there keep their place and spelling.
    for (const QString& c : iAdd)
        if (!ioColumns.contains(c, Qt::CaseInsensitive))
            ioColumns << c;
}

QStringList ViewReadColumns(const TCustomGridView* iView,
                            const std::function<QStringList(const QString& iCalcField)>& iCalcSources, bool iHiddenToo)
{
    QStringList columns;
    const TDataSet* ds = iView->ColumnDataSet();
    for (const TGridColumn* c : iView->Columns()) {
        // A hidden column still counts while it is grouped (GroupIndex 0 or more) or sorted by.
        if (c->FieldName.isEmpty()
            || (!iHiddenToo && !c->Visible && c->GroupIndex < 0 && c->SortOrder == TGridSortOrder::None))
            continue;
        // Data fields exist only while the dataset reads their column;
        // calculated ones always.
        const TField* f = ds ? ds->FindField(c->FieldName) : nullptr;
        const QStringList sources = iCalcSources ? iCalcSources(c->FieldName) : QStringList();
        // Sources win over the field itself. A field the dataset does not know is taken for a data
        // column not read yet; a calculated one without sources matches neither branch.
        if (!sources.isEmpty())
            AddReadColumns(columns, sources);
        else if (!f || f->FieldKind == TFieldKind::fkData)
            AddReadColumns(columns, {c->FieldName.toUpper()});
    }
    return columns;
}

bool ReadViewColumns(IBTable* iTable, const QStringList& iColumns, const QList<TCustomGridView*>& iViews,
                     const std::function<void(TDataSet*)>& iOpened)
{
    // An empty list of columns reads every column.
    if (!iTable->Active() || iTable->SelectColumns.isEmpty() || !Global_DBFunctions_Form)
        return false;
    // Stays empty when iColumns is empty, which makes the reopened table read everything.
    QStringList columns;
    if (!iColumns.isEmpty()) {
        columns = iTable->SelectColumns;
        AddReadColumns(columns, iColumns);
        // Merging only appends, so an equal size means nothing is missing: with ID and NAME read,
        // asking for "name" leaves two and ends here.
        if (columns.size() == iTable->SelectColumns.size())
            return false;
    }
    auto* view = iViews.isEmpty() ? nullptr : qobject_cast<QAbstractItemView*>(iViews.first()->Site());
    if (view)
        FollowViewFocus(view, iTable);
    iTable->SelectColumns = columns;
    std::optional<EIBError> stopped;
    try {
        Global_DBFunctions_Form->DBRefreshDataSet(iTable);
    } catch (const EIBError& e) {
        // The row gone meanwhile leaves the table on its first one; a
        // refresh the user stopped leaves it on its row as far as it can be
        // found again, and the caller hears of the stop once the views show
        // the columns read.
        if (!iTable->Active())
            throw;
        if (IBIsCancelled(e))
            stopped = e;
    }
    if (iOpened)
        iOpened(iTable);
    for (TCustomGridView* v : iViews)
        SetColumnCaptions(v);
    if (view)
        FocusViewOnCurrent(view, iTable);
    // Kept until now so that iOpened, the captions and the focus are done before the caller sees
    // the error.
    if (stopped)
        throw *stopped;
    return true;
}

void WhenViewColumnsChange(TCustomGridView* iView, QObject* iContext, const std::function<void()>& iRead)
{
    // Shared by the handler and the queued call, so both see one flag: three changes in one turn
    // run iRead once.
    auto queued = std::make_shared<bool>(false);
    iView->OnColumnsChanged = [iContext, iRead, queued] {
        if (*queued)
            return;
        *queued = true;
        // Qt drops the queued call if iContext is destroyed first.
        QMetaObject::invokeMethod(
            iContext,
            [iRead, queued] {
                *queued = false;
                // The flag is lowered beforehand, so a column change made by iRead itself queues
                // another run.
                RunGuarded(iRead);
            },
            Qt::QueuedConnection);
    };
}
