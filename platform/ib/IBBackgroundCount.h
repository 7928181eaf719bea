#pragma once
// Counts the rows of a database dataset's open select without holding up
// the user-interface thread: on a worker thread (Qt's global thread pool),
// over a connection of its own to the same database (a second attachment
// with the dataset's connection parameters; the embedded engine takes
// several in one process), kept for the next reading while the dataset's
// connection stays open (IBBackgroundConnections.h), in a read-only
// read-committed transaction of its own.
//
// The count belongs to the dataset as it is open now (see
// TDataSet::SourceGeneration): once it is reopened, refreshed or closed,
// Count knows nothing until a new count ended. The rows the dataset posts
// and deletes afterwards count at once, and so do those its transaction has
// not committed (the other connection does not see them); a commit while
// counting starts the count again.
//
// Starting anew, Cancel and destroying the object stop a count that runs:
// its statement is cancelled on its connection, so that nothing keeps the
// program from ending. A count that cannot be made (no second connection,
// an error) gives Counted(-1) and nothing else: no message.
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <memory>

class TDataSet;
class IBCustomDataSet;
struct IBCountJob;

// What a count and a row read beside have in common: the job running on its
// worker (null when none), the number of the last start (an older job's
// answer is dropped) and the watch on the dataset's commits.
class IBBackgroundWork : public QObject {
    Q_OBJECT
public:
    explicit IBBackgroundWork(QObject* parent = nullptr) : QObject(parent) {}
    bool Running() const { return bool(m_job); }

protected:
    // Stops the job that runs and drops its answer when it comes.
    void StopJob();

    std::shared_ptr<IBCountJob> m_job;
    int m_run = 0;
    QMetaObject::Connection m_commitWatch;
};

class IBBackgroundCount : public IBBackgroundWork {
    Q_OBJECT
public:
    explicit IBBackgroundCount(QObject* parent = nullptr);
    ~IBBackgroundCount() override;

    // Starts counting the dataset unless a count of it as it is open now
    // runs, ended or failed; a count of anything else stops. False (nothing
    // starts) for a closed dataset and for datasets without a select.
    bool Request(TDataSet* dataSet);
    // The rows of the dataset's source, at least the rows it holds; -1 while
    // not counted for the dataset as it is open now.
    int Count(const TDataSet* dataSet) const;
    // Counts no more than atMost committed rows (the database stops there):
    // enough to tell whether a result exceeds a limit. -1, the default,
    // counts every row. Taken by the next count started.
    void SetLimit(int atMost) { m_limit = atMost; }
    // Whether the last count stopped at the limit: Count is then the least
    // the source holds, not its size.
    bool AtLimit() const { return m_atLimit; }
    // Stops a count that runs and forgets what was counted: the next
    // Request counts anew.
    void Cancel();

signals:
    // A count ended: the rows (as Count gives them), -1 when it failed.
    void Counted(int count);

private:
    void Start(IBCustomDataSet* dataSet);
    void Finish(int run, int committed);

    QPointer<IBCustomDataSet> m_dataSet;
    int m_sourceGeneration = -1;
    int m_limit = -1;
    int m_runLimit = -1; // the limit of the count started last
    bool m_atLimit = false;
    int m_answer = -1;          // the rows counted, with the uncommitted ones of then
    int m_postedAtAnswer = 0;   // the dataset's posted rows then
};

// One row of a select over what a dataset lists (the sums of a list's
// footer), taken the same way beside the user-interface thread: on a worker
// thread, over a connection of its own, in a read-only read-committed
// transaction, its scaled numbers exact (IBScaled). The row belongs to the
// dataset as it is open now and to the
// statement asked for; a commit of the dataset's transaction while it is
// being read starts it again. Nothing is shown when it fails: Failed tells
// the caller to read it itself.
class IBBackgroundRow : public IBBackgroundWork {
    Q_OBJECT
public:
    explicit IBBackgroundRow(QObject* parent = nullptr);
    ~IBBackgroundRow() override;

    // Starts reading the statement's first row on the dataset's database
    // unless it runs, came or failed for the dataset as it is open now; a
    // reading of anything else stops. False (nothing starts) for a closed
    // dataset and for datasets that are not the database's.
    bool Request(TDataSet* dataSet, const QString& sql);
    // The row's values; empty while it is not read for the dataset as it is
    // open now and the statement (and when the select has no row).
    QVariantList Row(const TDataSet* dataSet, const QString& sql) const;
    // Whether the reading of the statement for the dataset as it is open now failed.
    bool Failed(const TDataSet* dataSet, const QString& sql) const;
    // Stops a reading that runs and forgets the row.
    void Cancel();

signals:
    // A reading ended (with its row, or failed).
    void Done();

private:
    void Start(IBCustomDataSet* dataSet, const QString& sql);
    void Finish(int run, bool ok, const QVariantList& row);
    bool IsFor(const TDataSet* dataSet, const QString& sql) const;

    QPointer<IBCustomDataSet> m_dataSet;
    int m_sourceGeneration = -1;
    QString m_sql;
    bool m_came = false;
    bool m_failed = false;
    QVariantList m_row;
};
