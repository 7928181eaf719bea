#pragma once
#include <QObject>
#include <QStringList>

class TDataSet;
class TDataSetModel;
class TDataSource;
class TGridColumnsHost;
class TGridGroupModel;

// The data side of a view: its data source, the dataset model and the
// arranging model on top of it, the key fields and grid mode.
class TGridDataController : public QObject {
    Q_OBJECT
public:
    TGridDataController(TGridColumnsHost* columns, QObject* parent);
    ~TGridDataController() override;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    TDataSet* DataSet() const;
    TDataSetModel* DataModel() const { return m_data; }
    TGridGroupModel* ViewModel() const { return m_view; }

    bool GridMode() const { return m_gridMode; }
    int GridModeBufferCount() const { return m_bufferCount; }
    void SetGridMode(bool on, int bufferCount = 0);
    // Grid mode when the dataset holds more rows than maxRecords (0: never);
    // a database dataset counts them in the database, fetching none.
    void SetGridModeByRecordLimit(int maxRecords);

    // The columns' fields, order, sorting or grouping changed.
    void ColumnsChanged();

signals:
    // Grid mode went on or off, or its buffer count changed.
    void GridModeChanged();

private:
    TGridColumnsHost* m_columns;
    TDataSetModel* m_data;
    TGridGroupModel* m_view;
    QStringList m_fields;
    bool m_gridMode = false;
    int m_bufferCount = 0;
};
