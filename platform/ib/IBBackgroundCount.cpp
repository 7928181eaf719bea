#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBBackgroundConnections.h"
#include "platform/ib/IBBackgroundJobs.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBStatus.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <firebird/Interface.h>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the user-interface thread and the worker share: the connection the
// count runs on, while it runs, so that it can be cancelled.
struct IBCountJob {
    std::mutex lock;
    bool cancelled = false;
    Firebird::IAttachment* attachment = nullptr;

    void Cancel()
    {
        std::lock_guard<std::mutex> hold(lock);
        cancelled = true;
        // The client library allows this beside a statement running on
        // another thread; the connection stays until the worker has left it.
        if (attachment) {
            IBStatus st;
            attachment->cancelOperation(&st, fb_cancel_raise);
        }
    }
};

namespace {

// The connection of a dataset, copied for a worker, and the set of
// connections its readings beside take.
struct BesideConnection {
    TIBConnectionCopy Copy;
    std::shared_ptr<TIBBackgroundConnections> Set;
};

// What the worker needs, copied: it must not touch the dataset.
struct CountSource {
    BesideConnection Connection;
    QString Select;
    QList<TParam> SelectParams;
    int AtMost = -1;
};

// On the worker thread: fn over a read-only read-committed transaction of
// its own (what was committed before it began is seen) on a connection of
// the set, which Cancel can reach while fn runs; false when cancelled before
// it started or when the set closed (the program's connection closed). The
// connection goes back to the set after fn ended well and uncancelled. A
// connection kept idle that fails (the server may have dropped it
// meanwhile) gives way to a new one, once.
template <class Fn>
bool RunBeside(IBCountJob& job, const BesideConnection& connection, Fn fn)
{
    for (bool fresh = false;; fresh = true) {
        bool reused = false;
        std::unique_ptr<IBDatabase> db = connection.Set->Take(connection.Copy, fresh, &reused);
        if (!db)
            return false;
        const auto giveBack = [&](bool keep) { connection.Set->Give(std::move(db), keep); };
        {
            std::lock_guard<std::mutex> hold(job.lock);
            if (job.cancelled) {
                giveBack(true); // untouched by the cancel
                return false;
            }
            job.attachment = db->Attachment();
        }
        std::exception_ptr error;
        try {
            IBTransaction tr;
            tr.SetDefaultDatabase(db.get());
            tr.Params = {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                         QStringLiteral("nowait")};
            fn(&tr);
            tr.Commit();
        } catch (...) {
            error = std::current_exception();
        }
        // The connection is kept or closed only once Cancel can no longer
        // reach it.
        bool cancelled = false;
        {
            std::lock_guard<std::mutex> hold(job.lock);
            job.attachment = nullptr;
            cancelled = job.cancelled;
        }
        giveBack(!error && !cancelled);
        if (!error)
            return true;
        if (!reused || cancelled)
            std::rethrow_exception(error);
    }
}

// On the worker thread: the committed rows of the select (at most
// source.AtMost); -1 when cancelled.
int CountBeside(IBCountJob& job, const CountSource& source)
{
    int n = -1;
    RunBeside(job, source.Connection, [&](IBTransaction* tr) {
        n = IBCountRows(tr, source.Select, source.SelectParams, source.AtMost);
    });
    return n;
}

// The connection of a dataset, copied for a worker, with the set its
// readings take; nothing without one (or while it is not connected).
std::optional<BesideConnection> ConnectionOf(IBCustomDataSet* ds)
{
    IBTransaction* tr = ds->ActiveTransaction();
    IBDatabase* db = ds->Database ? ds->Database : tr ? tr->DefaultDatabase() : nullptr;
    std::shared_ptr<TIBBackgroundConnections> set = tr ? IBBackgroundConnectionsOf(db) : nullptr;
    if (!set)
        return std::nullopt;
    return BesideConnection{TIBConnectionCopy::Of(*db), std::move(set)};
}

// From a worker: fn with the object on the user-interface thread, unless the
// object went meanwhile.
template <class T, class Fn>
void OnUserInterfaceThread(const QPointer<T>& object, Fn fn)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [object, fn] {
                if (object)
                    fn(object.data());
            },
            Qt::QueuedConnection);
}

// Every job started and not yet ended, for CancelAllBackgroundJobs.
std::mutex g_jobsLock;
std::vector<std::weak_ptr<IBCountJob>> g_jobs;

std::shared_ptr<IBCountJob> NewJob()
{
    auto job = std::make_shared<IBCountJob>();
    std::lock_guard<std::mutex> hold(g_jobsLock);
    std::erase_if(g_jobs, [](const std::weak_ptr<IBCountJob>& j) { return j.expired(); });
    g_jobs.push_back(job);
    return job;
}

} // namespace

void CancelAllBackgroundJobs()
{
    std::vector<std::weak_ptr<IBCountJob>> jobs;
    {
        std::lock_guard<std::mutex> hold(g_jobsLock);
        jobs.swap(g_jobs);
    }
    for (const std::weak_ptr<IBCountJob>& j : jobs)
        if (const std::shared_ptr<IBCountJob> job = j.lock())
            job->Cancel();
    // Those cancelled are not kept.
    IBCloseIdleBackgroundConnections();
}

void IBBackgroundWork::StopJob()
{
    ++m_run;
    QObject::disconnect(m_commitWatch);
    if (m_job)
        m_job->Cancel();
    m_job.reset();
}

IBBackgroundCount::IBBackgroundCount(QObject* parent) : IBBackgroundWork(parent) {}

IBBackgroundCount::~IBBackgroundCount() { Cancel(); }

bool IBBackgroundCount::Request(TDataSet* dataSet)
{
    auto* ds = qobject_cast<IBCustomDataSet*>(dataSet);
    if (!ds || !ds->Active() || ds->OpenSelectSQL().isEmpty())
        return false;
    if (ds != m_dataSet || ds->SourceGeneration() != m_sourceGeneration)
        Start(ds);
    return true;
}

int IBBackgroundCount::Count(const TDataSet* dataSet) const
{
    const IBCustomDataSet* ds = m_dataSet;
    if (!ds || ds != dataSet || m_answer < 0 || !ds->Active() || ds->SourceGeneration() != m_sourceGeneration)
        return -1;
    return std::max(m_answer + ds->PostedRows() - m_postedAtAnswer, ds->RecordCount());
}

void IBBackgroundCount::Cancel()
{
    StopJob();
    m_sourceGeneration = -1;
    m_answer = -1;
    m_atLimit = false;
}

void IBBackgroundCount::Start(IBCustomDataSet* ds)
{
    Cancel();
    m_dataSet = ds;
    m_sourceGeneration = ds->SourceGeneration();
    m_answer = -1;
    IBTransaction* tr = ds->ActiveTransaction();
    const std::optional<BesideConnection> connection = ConnectionOf(ds);
    if (!connection) {
        emit Counted(-1);
        return;
    }
    // Rows committed meanwhile were among the uncommitted ones: the other
    // connection may have counted them or not.
    m_commitWatch = connect(tr, &IBTransaction::AfterCommit, this, [this] {
        if (m_dataSet && m_job)
            Start(m_dataSet);
    });
    m_runLimit = m_limit;
    IBNoteBackgroundReading();
    const CountSource source{*connection, ds->CountSelectSQL(), ds->OpenSelectParams(), m_runLimit};
    auto job = NewJob();
    m_job = job;
    const int run = m_run;
    QPointer<IBBackgroundCount> self(this);
    // The global pool: the application waits for it as it ends, by which
    // time every count was cancelled (the quit cancels those of the windows
    // it only hid).
    QThreadPool::globalInstance()->start([job, source, self, run] {
        int n = -1;
        try {
            n = CountBeside(*job, source);
        } catch (...) {
            // No second connection, a cancelled statement, an error: no count.
        }
        OnUserInterfaceThread(self, [run, n](IBBackgroundCount* count) { count->Finish(run, n); });
    });
}

void IBBackgroundCount::Finish(int run, int committed)
{
    if (run != m_run)
        return; // started anew or cancelled since
    QObject::disconnect(m_commitWatch);
    m_job.reset();
    IBCustomDataSet* ds = m_dataSet;
    if (committed < 0) {
        emit Counted(-1);
        return;
    }
    if (!ds || !ds->Active() || ds->SourceGeneration() != m_sourceGeneration)
        return; // counted what is no longer open: the next Request starts anew
    m_atLimit = m_runLimit >= 0 && committed >= m_runLimit;
    m_answer = committed + ds->UncommittedRows();
    m_postedAtAnswer = ds->PostedRows();
    // The dataset knows where its source ends (a grid's Ctrl+End reads the
    // last rows without counting them again).
    if (!m_atLimit)
        ds->NoteSourceRecordCount(Count(ds));
    emit Counted(Count(ds));
}

// ------------------------------------------------------------ IBBackgroundRow

IBBackgroundRow::IBBackgroundRow(QObject* parent) : IBBackgroundWork(parent) {}

IBBackgroundRow::~IBBackgroundRow() { Cancel(); }

bool IBBackgroundRow::IsFor(const TDataSet* dataSet, const QString& sql) const
{
    const IBCustomDataSet* ds = m_dataSet;
    return ds && ds == dataSet && ds->Active() && ds->SourceGeneration() == m_sourceGeneration && sql == m_sql;
}

bool IBBackgroundRow::Request(TDataSet* dataSet, const QString& sql)
{
    auto* ds = qobject_cast<IBCustomDataSet*>(dataSet);
    if (!ds || !ds->Active())
        return false;
    if (!IsFor(ds, sql))
        Start(ds, sql);
    return true;
}

QVariantList IBBackgroundRow::Row(const TDataSet* dataSet, const QString& sql) const
{
    return IsFor(dataSet, sql) && m_came ? m_row : QVariantList();
}

bool IBBackgroundRow::Failed(const TDataSet* dataSet, const QString& sql) const
{
    return IsFor(dataSet, sql) && m_failed;
}

void IBBackgroundRow::Cancel()
{
    StopJob();
    m_sourceGeneration = -1;
    m_came = m_failed = false;
    m_row.clear();
}

void IBBackgroundRow::Start(IBCustomDataSet* ds, const QString& sql)
{
    Cancel();
    m_dataSet = ds;
    m_sourceGeneration = ds->SourceGeneration();
    m_sql = sql;
    const std::optional<BesideConnection> connection = ConnectionOf(ds);
    if (!connection) {
        m_failed = true;
        emit Done();
        return;
    }
    // What was committed meanwhile may or may not be in the row read.
    m_commitWatch = connect(ds->ActiveTransaction(), &IBTransaction::AfterCommit, this, [this] {
        if (m_dataSet && m_job)
            Start(m_dataSet, m_sql);
    });
    IBNoteBackgroundReading();
    auto job = NewJob();
    m_job = job;
    const int run = m_run;
    QPointer<IBBackgroundRow> self(this);
    const BesideConnection copy = *connection;
    QThreadPool::globalInstance()->start([job, copy, sql, self, run] {
        bool ok = false;
        QVariantList row;
        try {
            ok = RunBeside(*job, copy, [&](IBTransaction* tr) {
                const QList<QVariantList> rows = IBSQL::SelectRows(tr, sql, {}, true);
                if (!rows.isEmpty())
                    row = rows.first();
            });
        } catch (...) {
            // No second connection, a cancelled statement, an error: no row.
        }
        OnUserInterfaceThread(self, [run, ok, row](IBBackgroundRow* read) { read->Finish(run, ok, row); });
    });
}

void IBBackgroundRow::Finish(int run, bool ok, const QVariantList& row)
{
    if (run != m_run)
        return; // started anew or cancelled since
    QObject::disconnect(m_commitWatch);
    m_job.reset();
    m_came = ok;
    m_failed = !ok;
    m_row = row;
    emit Done();
}
