#include "platform/ib/DataSetModel.h"
#include "platform/ib/DataSet.h"
#include "platform/state/Translate.h"

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSource(TDataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source)
        connect(source, &TDataSource::dataSetChanged, this, &TDataSetModel::Attach);
    Attach();
}

TDataSet* TDataSetModel::DataSet() const { return m_dataSet; }

void TDataSetModel::SetColumns(const QStringList& fieldNames)
{
    m_columnNames = fieldNames;
    Attach();
}

TField* TDataSetModel::FieldAt(int column) const { return m_columns.value(column, nullptr); }

int TDataSetModel::ColumnOf(const QString& fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Takes the dataset, its fields and its rows afresh (a model reset).
void TDataSetModel::Attach()
{
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    for (TField* f : std::as_const(m_columns))
        disconnect(f, nullptr, this, nullptr);
    m_columns.clear();
    m_pendingRow = -1;
    m_pendingShift = 0;
    m_dataSet = m_source ? m_source->DataSet() : nullptr;
    TDataSet* ds = m_dataSet;
    if (ds) {
        connect(ds, &TDataSet::dataReset, this, &TDataSetModel::Attach);
        connect(ds, &QObject::destroyed, this, &TDataSetModel::Attach);
        connect(ds, &TDataSet::rowsFetched, this, [this](int first, int last) {
            if (first != m_rows) {
                Attach();
                return;
            }
            beginInsertRows({}, first, last);
            m_rows = last + 1;
            endInsertRows();
        });
        connect(ds, &TDataSet::rowsPrepended, this, [this](int count) {
            m_pendingRow = 0;
            m_pendingShift = count;
            beginInsertRows({}, 0, count - 1);
            m_pendingRow = -1;
            m_pendingShift = 0;
            m_rows += count;
            endInsertRows();
        });
        connect(ds, &TDataSet::rowsLetGo, this, [this](int first) {
            if (first >= m_rows)
                return;
            beginRemoveRows({}, first, m_rows - 1);
            m_rows = first;
            endRemoveRows();
        });
        connect(ds, &TDataSet::rowInserted, this, [this](int row) {
            m_pendingRow = row;
            m_pendingShift = 1;
            beginInsertRows({}, row, row);
            m_pendingRow = -1;
            m_pendingShift = 0;
            ++m_rows;
            endInsertRows();
        });
        connect(ds, &TDataSet::rowRemoved, this, [this](int row) {
            m_pendingRow = row;
            m_pendingShift = -1;
            beginRemoveRows({}, row, row);
            m_pendingRow = -1;
            m_pendingShift = 0;
            --m_rows;
            endRemoveRows();
        });
        connect(ds, &TDataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < m_rows && !m_columns.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        });
        if (m_columnNames.isEmpty()) {
            for (TField* f : ds->Fields())
                if (f->Visible)
                    m_columns << f;
        } else {
            for (const QString& n : std::as_const(m_columnNames))
                if (TField* f = ds->FindField(n))
                    m_columns << f;
        }
        // Fields go when a query is opened with other columns.
        for (TField* f : std::as_const(m_columns))
            connect(f, &QObject::destroyed, this, &TDataSetModel::Attach);
    }
    m_rows = ds && ds->Active() ? ds->RecordCount() : 0;
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TField* f = index.isValid() ? FieldAt(index.column()) : nullptr;
    if (!f || !m_dataSet || index.row() >= m_rows)
        return {};
    // Rows the dataset has inserted or removed already while the views are
    // told about it.
    int row = index.row();
    if (m_pendingShift != 0 && row >= m_pendingRow) {
        if (m_pendingShift < 0 && row == m_pendingRow)
            return {};
        row += m_pendingShift;
    }
    const QVariant value = m_dataSet->RowValue(row, f->Index());
    switch (role) {
    case Qt::DisplayRole:
        return f->DisplayTextOf(value);
    case Qt::EditRole:
    case ValueRole:
        return value;
    case Qt::TextAlignmentRole:
        if (IsNumericFieldType(f->DataType))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if ((role != Qt::EditRole && role != ValueRole) || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TDataSet* ds = m_dataSet;
    TField* f = FieldAt(index.column());
    if (ds->CurrentRow() != index.row())
        ds->SetCurrentRow(index.row());
    const bool began = ds->State() == TDataSetState::dsBrowse;
    if (began) {
        if (value == f->Value())
            return true; // unchanged: no edit
        ds->Edit();
    }
    try {
        f->SetValue(value);
    } catch (...) {
        // A value the field refuses leaves the record as it was: an edit
        // begun for it alone is given up, so that nothing is stored for it
        // later (when the window closes, or the row is left).
        if (began && ds->State() == TDataSetState::dsEdit && !ds->Modified())
            ds->Cancel();
        throw;
    }
    return true;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Vertical)
            return section >= 0 && section < m_rows ? QVariant(section + 1) : QVariant();
        if (TField* f = FieldAt(section))
            return f->DisplayName();
        return {};
    }
    // Screen readers never read the name of a field the program keeps to
    // itself (not shown, no label) as a column's caption.
    if (role == Qt::AccessibleTextRole && orientation == Qt::Horizontal)
        if (const TField* f = FieldAt(section); f && !f->Visible && f->DisplayLabel.isEmpty())
            return PlatformTr(QStringLiteral("Ausgeblendete Spalte"));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    TField* f = index.isValid() ? FieldAt(index.column()) : nullptr;
    if (!f)
        return QAbstractTableModel::flags(index);
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_dataSet && m_dataSet->CanModify() && !f->ReadOnly && f->FieldKind == TFieldKind::fkData)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    // Not while the dataset fetches (the fetch of long work lets the views
    // ask meanwhile): its rows come with the end of that fetch. Nor while
    // its controls are disabled (a refresh, a search of long work): the
    // views take its rows afresh when they are enabled.
    return !parent.isValid() && m_dataSet && m_dataSet->Active() && !m_dataSet->AllFetched()
           && !m_dataSet->Fetching() && !m_dataSet->ControlsDisabled();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        m_dataSet->FetchMore(0);
}
