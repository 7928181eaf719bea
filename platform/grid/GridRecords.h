#pragma once
// The records of a grid view as other windows receive them: the key values
// of the selected rows (group rows skipped), else of the focused record, and
// the drag payload that every table view of the program carries when its
// rows are dragged out of it: the view's key field names ("MANDAT;ADRNUM")
// and, per dragged record, the values of those fields.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMimeData;
class TCustomGridView;

// The values of the field in the view's selected rows (group rows skipped,
// in the order of the selection, duplicates kept), else the field's value
// at the dataset's current record; none when the dataset has no current
// record or lacks the field.
QList<QVariant> GridKeyValues(TCustomGridView* iView, const QString& iField);

// Key field names without a leading "MANDAT;" (any case): "MANDAT;ADRNUM"
// gives "ADRNUM".
QString KeyFieldsWithoutTenant(const QString& iKeyFieldNames);

struct TGridDragRecords {
    QString KeyFieldNames;    // as the view names them, e.g. "MANDAT;ADRNUM"
    QStringList Fields;       // the key fields, split at ";"
    QList<QVariantList> Rows; // per record the values of Fields
    // The values of one key field over the records; none when not a key.
    QList<QVariant> Values(const QString& iField) const;
};

// The payload's format on the drag.
QString GridRecordsMimeType();
// The view's records as the payload; empty Rows when the view has no key
// or no current record.
TGridDragRecords GridDragRecordsOf(TCustomGridView* iView);
QMimeData* GridRecordsMimeData(const TGridDragRecords& iRecords);
// False when the data holds no grid records.
bool ReadGridRecords(const QMimeData* iData, TGridDragRecords& oRecords);

// A table view's viewport as the target of grid records dragged from
// another view (a tool window's list): a drag is accepted when iAccepts
// takes its records; a drop on a data row (not a group row) calls iDrop
// with the records and that row's dataset row, inside the guard. True when
// the event was a drag or drop event of the viewport (handled here).
class QAbstractItemView;
class QEvent;
bool GridRecordsDropEvent(QAbstractItemView* iView, QEvent* iEvent,
                          const std::function<bool(const TGridDragRecords&)>& iAccepts,
                          const std::function<void(const TGridDragRecords&, int iDataSetRow)>& iDrop);
