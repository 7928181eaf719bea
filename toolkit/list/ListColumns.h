#pragma once
// The columns of a list window's banded table: a fixed band at the left and
// a second band, each column with its field, caption and whether it is
// shown at first (the user's layout decides afterwards); and which columns
// of its table a list reads: only those its views show, group or sort by,
// so that a list of many wide rows opens as fast as a narrow one.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class IBTable;
class QObject;
class TCustomGridView;
class TDataSet;
class TGridBandedTableView;
class TGridColumn;

struct TListColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};

// A read-only column of the view, named the view's name + field, in band
// iBand and shown at first or not.
TGridColumn* AddBandedColumn(TGridBandedTableView* iView, const QString& iField, int iBand, bool iShown);
// The view's two bands, the fixed one with iFixed and the second with
// iOther: read-only columns named the view's name + field.
void AddBandedColumns(TGridBandedTableView* iView, std::span<const TListColumn> iFixed,
                      std::span<const TListColumn> iOther);

// The columns of the table that a view over it needs read: the field of
// every column shown, grouped or sorted by; in place of a field the columns
// iCalcSources gives for its name (a calculated field is made from them),
// and nothing for a calculated field it gives none for. Each column once,
// in upper case, in the view's order. With iHiddenToo the hidden columns'
// fields as well (what the record viewer lists).
QStringList ViewReadColumns(const TCustomGridView* iView,
                            const std::function<QStringList(const QString& iCalcField)>& iCalcSources = {},
                            bool iHiddenToo = false);
// Adds the columns of iAdd not in ioColumns yet (compared without case).
void AddReadColumns(QStringList& ioColumns, const QStringList& iAdd);
// Makes the open table read also the columns iColumns (every column for an
// empty list): when some are not read yet, reopens it on the same row (the
// first view's focus follows), then iOpened (e.g. the fields' labels) and
// the views take their captions. A column read stays read. False when
// nothing had to be read. A reopening the user stopped (its progress
// window's "Abbrechen") leaves the table on the row it was on (on its first
// row where that is not found without counting) and ends with the stop's
// error.
bool ReadViewColumns(IBTable* iTable, const QStringList& iColumns, const QList<TCustomGridView*>& iViews,
                     const std::function<void(TDataSet*)>& iOpened = {});
// Runs iRead (inside the guard) once the view's columns changed, after the
// event loop's turn: the column chooser and the layouts change them in
// steps, and the view must not reopen its dataset under the one changing it.
void WhenViewColumnsChange(TCustomGridView* iView, QObject* iContext, const std::function<void()>& iRead);
