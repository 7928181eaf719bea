#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBStatus.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <firebird/Interface.h>
#include <mutex>
#include <optional>

namespace {

struct TBackgroundRun {
    TIBConnectionCopy Connection;
    QString SQL;
    QVariantMap SQLParams;
};

// What the callers and the workers share.
struct TBackgroundState {
    std::mutex Lock;
    QHash<QString, std::optional<TBackgroundRun>> Next; // a key present: its worker runs
    QHash<QString, Firebird::IAttachment*> Attachments;  // of the statements running
    bool Ending = false;
};

TBackgroundState& State()
{
    static TBackgroundState state;
    return state;
}

// At the end of the program (before the thread pool is waited for).
void CancelAll()
{
    TBackgroundState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    state.Ending = true;
    for (auto it = state.Next.begin(); it != state.Next.end(); ++it)
        it.value().reset();
    for (Firebird::IAttachment* attachment : std::as_const(state.Attachments)) {
        IBStatus st;
        attachment->cancelOperation(&st, fb_cancel_raise);
    }
}

void RunOnOwnConnection(const QString& key, const TBackgroundRun& run)
{
    TBackgroundState& state = State();
    IBDatabase db;
    run.Connection.Open(db);
    {
        std::lock_guard<std::mutex> hold(state.Lock);
        if (state.Ending)
            return;
        state.Attachments.insert(key, db.Attachment());
    }
    struct Leave {
        const QString& key;
        ~Leave()
        {
            std::lock_guard<std::mutex> hold(State().Lock);
            State().Attachments.remove(key);
        }
    } leave{key};
    IBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.Params = {QStringLiteral("write"), QStringLiteral("concurrency"), QStringLiteral("nowait")};
    tr.StartTransaction();
    try {
        IBSQL::Exec(&tr, run.SQL, run.SQLParams);
        tr.Commit();
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

void Work(const QString& key)
{
    TBackgroundState& state = State();
    for (;;) {
        TBackgroundRun run;
        {
            std::lock_guard<std::mutex> hold(state.Lock);
            auto it = state.Next.find(key);
            if (it == state.Next.end() || !it.value()) {
                state.Next.remove(key);
                return;
            }
            run = *it.value();
            it.value().reset();
        }
        try {
            RunOnOwnConnection(key, run);
        } catch (...) {
            // Dropped: the work is done by a later run or elsewhere.
        }
    }
}

} // namespace

void IBExecInBackground(const IBDatabase* iDatabase, const QString& iKey, const QString& iSQL,
                        const QVariantMap& iParams)
{
    if (!iDatabase || !QCoreApplication::instance())
        return;
    static const bool registered = [] {
        qAddPostRoutine(CancelAll);
        return true;
    }();
    Q_UNUSED(registered);
    TBackgroundState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.Lock);
        if (state.Ending)
            return;
        const bool running = state.Next.contains(iKey);
        state.Next[iKey] = TBackgroundRun{TIBConnectionCopy::Of(*iDatabase), iSQL, iParams};
        if (running)
            return;
    }
    QThreadPool::globalInstance()->start([key = iKey] { Work(key); });
}

bool IBBackgroundBusy(const QString& iKey)
{
    std::lock_guard<std::mutex> hold(State().Lock);
    return State().Next.contains(iKey);
}
