#pragma once
// A table model over a dataset for grids: one row per fetched record, one
// column per visible field; more rows are fetched as the view scrolls
// (canFetchMore/fetchMore). Editing a cell puts the dataset into edit state,
// sets the field and leaves the post to the save-on-change hook; a value the
// field refuses leaves the record as it was (browsing, when the edit began
// for it).
#include <QAbstractTableModel>
#include <QPointer>

class TDataSet;
class TDataSource;
class TField;

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return m_source; }
    TDataSet* DataSet() const;

    // The fields shown, in order; all visible fields when never set.
    void SetColumns(const QStringList& fieldNames);
    TField* FieldAt(int column) const;
    int ColumnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Role that gives the raw value (DisplayRole gives the display text).
    static constexpr int ValueRole = Qt::UserRole + 1;

private:
    void Attach();
    QPointer<TDataSource> m_source;
    QPointer<TDataSet> m_dataSet;
    QStringList m_columnNames;
    QList<TField*> m_columns;
    int m_rows = 0;
    // While rows are announced that the dataset has already inserted (shift
    // > 0) or removed (-1) at m_pendingRow, the model still shows the old rows.
    int m_pendingRow = -1;
    int m_pendingShift = 0;
};
