/*
 * Runs single statements on pool threads, with at most one worker per key. A request fills the
 * key's slot in Next and starts a worker unless one has the key or a hold is alive; the worker
 * takes the slot, runs it on its own connection and looks again until nothing waits. One mutex
 * guards the shared state, but attaching and executing happen outside it. Holds and the program's
 * end reach running statements through the registered attachments.
 */
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBStatus.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <firebird/Interface.h>
#include <condition_variable>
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
    // An empty value means the statement runs, a filled one that it waits. With A running,
    // requests B and then C leave only C to run next.
    QHash<QString, std::optional<TBackgroundRun>> Next; // a key present: a run goes on or waits
    QSet<QString> Workers;                               // the keys whose worker runs
    QHash<QString, Firebird::IAttachment*> Attachments;  // of the statements running
    int Held = 0;                                        // IBBackgroundHold objects alive
    std::condition_variable WorkersDone;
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

// False when the run was held off (IBBackgroundHold) before it began.
bool RunOnOwnConnection(const QString& key, const TBackgroundRun& run)
{
    TBackgroundState& state = State();
    IBDatabase db;
    run.Connection.Open(db);
    {
        // Checked and registered under one lock: a hold or the program's end either stops the run
        // here or finds its attachment to cancel.
        std::lock_guard<std::mutex> hold(state.Lock);
        if (state.Ending)
            return true;
        if (state.Held > 0)
            return false;
        state.Attachments.insert(key, db.Attachment());
    }
    // Declared after db, so it is destroyed first: the attachment leaves the list before its
    // connection closes, and a cancel under the lock never meets a closed one.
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
    return true;
}

void Work(const QString& key)
{
    TBackgroundState& state = State();
    for (;;) {
        TBackgroundRun run;
        {
            std::lock_guard<std::mutex> hold(state.Lock);
            auto it = state.Next.find(key);
            // The worker signs off under the same lock as this check, so a later request sees no
            // worker and starts one. During a hold the waiting statement stays in Next.
            if (state.Held > 0 || it == state.Next.end() || !it.value()) {
                if (it != state.Next.end() && !it.value())
                    state.Next.remove(key);
                state.Workers.remove(key);
                state.WorkersDone.notify_all();
                return;
            }
            run = *it.value();
            // The key stays, so IBBackgroundBusy remains true while the statement runs.
            it.value().reset();
        }
        bool heldOff = false;
        bool failed = false;
        try {
            heldOff = !RunOnOwnConnection(key, run);
        } catch (...) {
            // Dropped: the work is done by a later run or elsewhere; a run
            // that a hold cancelled runs again after it.
            failed = true;
        }
        std::lock_guard<std::mutex> hold(state.Lock);
        // Put back only if no newer request fills the slot: if a hold cancels A after B was asked
        // for, B runs.
        if (!state.Ending && (heldOff || (failed && state.Held > 0)) && !state.Next.value(key))
            state.Next[key] = run;
    }
}

// Under the lock.
void StartWorker(const QString& key)
{
    State().Workers.insert(key);
    QThreadPool::globalInstance()->start([key] { Work(key); });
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
        state.Next[iKey] = TBackgroundRun{TIBConnectionCopy::Of(*iDatabase), iSQL, iParams};
        if (!state.Workers.contains(iKey) && state.Held == 0)
            StartWorker(iKey);
    }
}

bool IBBackgroundBusy(const QString& iKey)
{
    std::lock_guard<std::mutex> hold(State().Lock);
    return State().Next.contains(iKey);
}

IBBackgroundHold::IBBackgroundHold()
{
    TBackgroundState& state = State();
    std::unique_lock<std::mutex> hold(state.Lock);
    ++state.Held;
    for (Firebird::IAttachment* attachment : std::as_const(state.Attachments)) {
        IBStatus st;
        attachment->cancelOperation(&st, fb_cancel_raise);
    }
    // Waiting releases the lock, which the workers need to sign off. Workers still attaching count
    // too, so a caller must take IBAttachGate exclusively only after this, or both would wait
    // forever.
    state.WorkersDone.wait(hold, [&state] { return state.Workers.isEmpty(); });
}

IBBackgroundHold::~IBBackgroundHold()
{
    TBackgroundState& state = State();
    std::lock_guard<std::mutex> hold(state.Lock);
    // Holds may overlap: with two alive, the first to go leaves Held at 1 and starts nothing.
    if (--state.Held > 0 || state.Ending)
        return;
    for (auto it = state.Next.cbegin(); it != state.Next.cend(); ++it)
        if (it.value() && !state.Workers.contains(it.key()))
            StartWorker(it.key());
}
