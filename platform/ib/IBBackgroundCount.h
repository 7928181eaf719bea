#pragma once
// Counts the rows of a database dataset's open select without holding up
// the user-interface thread: on a worker thread (Qt's global thread pool),
// over a connection of its own to the same database (a second attachment
// with the dataset's connection parameters; the embedded engine takes
// several in one process), in a read-only read-committed transaction.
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
#include <memory>

class TDataSet;
class IBCustomDataSet;
struct IBCountJob;

class IBBackgroundCount : public QObject {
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
    bool Running() const { return bool(m_job); }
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

    std::shared_ptr<IBCountJob> m_job; // the count running
    int m_run = 0;              // numbers the counts started; an older one's answer is dropped
    QPointer<IBCustomDataSet> m_dataSet;
    int m_sourceGeneration = -1;
    int m_limit = -1;
    bool m_atLimit = false;
    int m_answer = -1;          // the rows counted, with the uncommitted ones of then
    int m_postedAtAnswer = 0;   // the dataset's posted rows then
    QMetaObject::Connection m_commitWatch;
};
