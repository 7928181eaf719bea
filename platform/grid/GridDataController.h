#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>

class IBBackgroundCount;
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
    // Sets grid mode as given; a decision still waiting for its count is
    // dropped.
    void SetGridMode(bool on, int bufferCount = 0);
    // Grid mode when the dataset holds more rows than maxRecords (0: never),
    // decided at once: a database dataset counts its rows in the database,
    // fetching none.
    void SetGridModeByRecordLimit(int maxRecords);
    // The same without holding up the first screen. Where the rows are known
    // (all fetched) or the dataset cannot be counted beside, it is decided
    // at once. Otherwise the view goes into grid mode at once and shows the
    // rows fetched in the dataset's order, and a count of at most
    // maxRecords + 1 rows on a worker thread (IBBackgroundCount.h) decides
    // once it comes: a dataset of at most maxRecords rows leaves grid mode
    // (its rows sorted and grouped as the columns say, all of them fetched).
    // A record being edited is left in peace: the decision waits until it
    // is posted or cancelled. A count that fails is taken here instead.
    void RequestGridModeByRecordLimit(int maxRecords);
    // Whether grid mode waits for its count.
    bool GridModePending() const { return m_pendingLimit >= 0; }
    // Decides a waiting grid mode now, counting on the dataset's own
    // connection (for what cannot wait: sorting by a click, Ctrl+End, a
    // print). Nothing when none waits.
    void SettleGridMode();
    // The rows of the dataset as the count of the last decision gave them
    // (the rows posted and deleted since included) while it is open as it
    // was then and had no more than the limit; -1 otherwise.
    int DecidedRecordCount() const;

    // The columns' fields, order, sorting or grouping changed.
    void ColumnsChanged();

signals:
    // Grid mode is about to go on or off, or its buffer count to change:
    // the rows of the view are arranged anew after it.
    void GridModeAboutToChange();
    // Grid mode went on or off, its buffer count changed, or a waiting
    // decision was taken.
    void GridModeChanged();

private:
    IBBackgroundCount* Counter();
    // Drops an earlier decision and waits for one on the open dataset with
    // the limit; null (and nothing waits) when none is open.
    TDataSet* BeginDecision(int maxRecords);
    void CountCame();
    // Takes the decision for a dataset of that many rows (atLimit: at least
    // that many) unless a record is being edited.
    void Decide(int count, bool atLimit);
    void ApplyGridMode(bool on, int bufferCount);
    void StopWaiting();
    // Stops waiting, the count too, and forgets the last decision's count.
    void DropDecision();

    TGridColumnsHost* m_columns;
    TDataSetModel* m_data;
    TGridGroupModel* m_view;
    QStringList m_fields;
    bool m_gridMode = false;
    int m_bufferCount = 0;
    // A decision waiting for its count: the limit (-1 when none waits), the
    // dataset counted and the connections that follow it meanwhile.
    int m_pendingLimit = -1;
    QPointer<TDataSet> m_pendingDataSet;
    QMetaObject::Connection m_pendingWatch[2];
    IBBackgroundCount* m_counter = nullptr;
    int m_decidedLimit = -1; // the limit of the last decision taken by a count
};
