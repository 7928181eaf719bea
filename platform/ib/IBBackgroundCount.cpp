#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBStatus.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <firebird/Interface.h>
#include <algorithm>
#include <mutex>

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

// What the worker needs, copied: it must not touch the dataset.
struct CountSource {
    TIBConnectionCopy Connection;
    QString Select;
    QList<TParam> SelectParams;
    int AtMost = -1;
};

// On the worker thread: the committed rows of the select; -1 when cancelled.
int CountOnOwnConnection(IBCountJob& job, const CountSource& source)
{
    IBDatabase db;
    source.Connection.Open(db);
    {
        std::lock_guard<std::mutex> hold(job.lock);
        if (job.cancelled)
            return -1;
        job.attachment = db.Attachment();
    }
    // The connection closes (after the transaction) only once Cancel can no
    // longer reach it.
    struct Leave {
        IBCountJob& job;
        ~Leave()
        {
            std::lock_guard<std::mutex> hold(job.lock);
            job.attachment = nullptr;
        }
    } leave{job};
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.Params = {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                 QStringLiteral("nowait")};
    const int n = IBCountRows(&tr, source.Select, source.SelectParams, source.AtMost);
    tr.Commit();
    return n;
}

} // namespace

IBBackgroundCount::IBBackgroundCount(QObject* parent) : QObject(parent) {}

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
    ++m_run;
    QObject::disconnect(m_commitWatch);
    if (m_job)
        m_job->Cancel();
    m_job.reset();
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
    IBDatabase* db = ds->Database ? ds->Database : tr ? tr->DefaultDatabase() : nullptr;
    if (!db || !tr) {
        emit Counted(-1);
        return;
    }
    // Rows committed meanwhile were among the uncommitted ones: the other
    // connection may have counted them or not.
    m_commitWatch = connect(tr, &IBTransaction::AfterCommit, this, [this] {
        if (m_dataSet && m_job)
            Start(m_dataSet);
    });
    const CountSource source{TIBConnectionCopy::Of(*db), ds->CountSelectSQL(), ds->OpenSelectParams(), m_limit};
    auto job = std::make_shared<IBCountJob>();
    m_job = job;
    const int run = m_run;
    QPointer<IBBackgroundCount> self(this);
    // The global pool: the application waits for it as it ends, by which
    // time every count was cancelled with the views that asked for it.
    QThreadPool::globalInstance()->start([job, source, self, run] {
        int n = -1;
        try {
            n = CountOnOwnConnection(*job, source);
        } catch (...) {
            // No second connection, a cancelled statement, an error: no count.
        }
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, run, n] {
                    if (self)
                        self->Finish(run, n);
                },
                Qt::QueuedConnection);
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
    m_atLimit = m_limit >= 0 && committed >= m_limit;
    m_answer = committed + ds->UncommittedRows();
    m_postedAtAnswer = ds->PostedRows();
    emit Counted(Count(ds));
}
