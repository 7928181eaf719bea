/*
 * Collects key values from the records of a grid view and carries them through a drag to another
 * view. The rows come from the view's selection, and only when that is empty from the dataset's
 * current record. For a drag, GridDragRecordsOf gathers the rows, GridRecordsMimeData writes them
 * as bytes, and GridRecordsDropEvent has ReadGridRecords decode them again before asking iAccepts.
 * Nothing is kept between calls, so writer and reader agree only through the format name and the
 * order of the streamed values.
 */
#include "platform/grid/GridRecords.h"

#include "platform/grid/GridCardView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/forms/Guard.h"
#include "platform/ib/DataSet.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>

namespace {

// The dataset rows of the view's selection (group rows skipped); empty when
// nothing is selected.
QList<int> SelectedRowsOfView(TCustomGridView* iView)
{
    QList<int> rows;
    if (auto* table = dynamic_cast<TGridTableView*>(iView)) {
        rows = table->SelectedDataSetRows();
    } else if (auto* card = dynamic_cast<TGridCardView*>(iView)) {
        if (card->selectionModel())
            for (const QModelIndex& index : card->selectionModel()->selectedIndexes()) {
                const int row = index.data(GridRole::DataSetRow).toInt();
                // Several selected indexes can lie in one record, so a row is taken only at its
                // first appearance.
                if (row >= 0 && !rows.contains(row))
                    rows << row;
            }
    }
    return rows;
}

// The dataset of the view when it has a current record.
TDataSet* CurrentDataSet(TCustomGridView* iView)
{
    TDataSet* ds = iView ? iView->ColumnDataSet() : nullptr;
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

} // namespace

QList<QVariant> GridKeyValues(TCustomGridView* iView, const QString& iField)
{
    QList<QVariant> values;
    TDataSet* ds = CurrentDataSet(iView);
    const TField* field = ds ? ds->FindField(iField) : nullptr;
    if (!field)
        return values;
    const QList<int> rows = SelectedRowsOfView(iView);
    if (rows.isEmpty()) {
        values << field->Value();
        return values;
    }
    for (int row : rows)
        values << ds->RowValue(row, field->Index());
    return values;
}

QString KeyFieldsWithoutTenant(const QString& iKeyFieldNames)
{
    QString key = iKeyFieldNames;
    // The semicolon is part of the search: "mandat;ADRNUM" loses seven characters and gives
    // "ADRNUM", while "MANDAT" alone comes back unchanged.
    const int at = key.indexOf(QLatin1String("MANDAT;"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        key.remove(at, 7);
    return key;
}

QList<QVariant> TGridDragRecords::Values(const QString& iField) const
{
    QList<QVariant> values;
    int column = -1;
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields.at(i).compare(iField, Qt::CaseInsensitive) == 0)
            column = i;
    if (column < 0)
        return values;
    // A decoded row shorter than Fields gives an invalid QVariant here, so the result still has
    // one entry per record.
    for (const QVariantList& row : Rows)
        values << row.value(column);
    return values;
}

QString GridRecordsMimeType() { return QStringLiteral("application/x-kelmar-grid-records"); }

TGridDragRecords GridDragRecordsOf(TCustomGridView* iView)
{
    TGridDragRecords records;
    if (!iView)
        return records;
    records.KeyFieldNames = iView->Site()->property("KeyFieldNames").toString();
    // "MANDAT; ADRNUM;" gives the fields "MANDAT" and "ADRNUM"; KeyFieldNames itself keeps the
    // text as set.
    for (const QString& field : records.KeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        records.Fields << field.trimmed();
    TDataSet* ds = CurrentDataSet(iView);
    if (!ds || records.Fields.isEmpty())
        return records;
    QList<const TField*> fields;
    // Every key field is looked up before a row is read: one unknown name leaves Rows empty, so no
    // record travels with part of its key.
    for (const QString& name : records.Fields) {
        const TField* field = ds->FindField(name);
        if (!field)
            return records;
        fields << field;
    }
    QList<int> rows = SelectedRowsOfView(iView);
    if (rows.isEmpty())
        rows << ds->CurrentRow();
    for (int row : rows) {
        QVariantList values;
        for (const TField* field : fields)
            values << ds->RowValue(row, field->Index());
        records.Rows << values;
    }
    return records;
}

QMimeData* GridRecordsMimeData(const TGridDragRecords& iRecords)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // ReadGridRecords must read in this same order; the row count goes first because the rows
    // follow one by one.
    out << iRecords.KeyFieldNames << iRecords.Fields << qint32(iRecords.Rows.size());
    for (const QVariantList& row : iRecords.Rows)
        out << row;
    // The caller owns the returned object until it hands it on, for instance to a QDrag.
    auto* data = new QMimeData;
    data->setData(GridRecordsMimeType(), bytes);
    return data;
}

bool ReadGridRecords(const QMimeData* iData, TGridDragRecords& oRecords)
{
    if (!iData || !iData->hasFormat(GridRecordsMimeType()))
        return false;
    QDataStream in(iData->data(GridRecordsMimeType()));
    TGridDragRecords records;
    qint32 count = 0;
    in >> records.KeyFieldNames >> records.Fields >> count;
    // With a count of 3 but bytes for two rows, the third read sets the stream's status, the loop
    // ends and the check below rejects the whole payload.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QVariantList row;
        in >> row;
        records.Rows << row;
    }
    if (in.status() != QDataStream::Ok)
        return false;
    // Assigned only after a complete read, so a failure leaves the caller's records as they were.
    oRecords = records;
    return true;
}

bool GridRecordsDropEvent(QAbstractItemView* iView, QEvent* iEvent,
                          const std::function<bool(const TGridDragRecords&)>& iAccepts,
                          const std::function<void(const TGridDragRecords&, int iDataSetRow)>& iDrop)
{
    if (iEvent->type() == QEvent::DragEnter || iEvent->type() == QEvent::DragMove) {
        // Qt derives the enter and move events from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(iEvent);
        TGridDragRecords records;
        // The payload is decoded anew on each move, so iAccepts runs often and should be quick.
        if (drag->source() != iView && ReadGridRecords(drag->mimeData(), records) && iAccepts(records))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (iEvent->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(iEvent);
    TGridDragRecords records;
    const QModelIndex index = iView->indexAt(drop->position().toPoint());
    const int row = index.isValid() && !index.data(GridRole::GroupRow).toBool() ? index.data(GridRole::DataSetRow).toInt()
                                                                                 : -1;
    if (row >= 0 && ReadGridRecords(drop->mimeData(), records) && iAccepts(records)) {
        // Accepted before iDrop runs, so the drop stays accepted even if the handler throws.
        drop->acceptProposedAction();
        RunGuarded([&] { iDrop(records, row); });
    } else {
        drop->ignore();
    }
    return true;
}
