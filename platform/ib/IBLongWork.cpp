#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBStatus.h"
#include "platform/state/GlobalsReset.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How often a stop is asked again while the stopped call has not ended.
constexpr int StopAgainMs = 100;

// The long work open per database; touched on the user-interface thread only.
QHash<const IBDatabase*, IBLongWork*>& OpenWork()
{
    static QHash<const IBDatabase*, IBLongWork*> work;
    return work;
}

IBLongWork::TWindowMaker& WindowMaker()
{
    static IBLongWork::TWindowMaker make;
    return make;
}

IBDatabase* DatabaseOf(TDataSet* dataSet)
{
    auto* ds = qobject_cast<IBCustomDataSet*>(dataSet);
    IBTransaction* tr = ds ? ds->ActiveTransaction() : nullptr;
    if (ds && ds->Database)
        return ds->Database;
    return tr ? tr->DefaultDatabase() : nullptr;
}

} // namespace

// One thread per work that runs its calls one after the other: a call that
// ends within a moment (most fetches of rows) costs no event loop and no new
// thread.
struct IBLongWork::TWorker {
    std::mutex Lock;
    std::condition_variable Changed;
    std::function<void()> Call;
    bool Busy = false;   // a call was handed over and has not ended
    bool Ended = false;  // the call handed over last has ended
    bool Quit = false;
    bool Waiting = false; // the user-interface thread waits in its event loop
    std::exception_ptr Failure;
    std::thread Thread;

    TWorker()
    {
        Thread = std::thread([this] {
            std::unique_lock<std::mutex> hold(Lock);
            for (;;) {
                Changed.wait(hold, [this] { return Quit || (Busy && !Ended); });
                if (Quit)
                    return;
                std::function<void()> call = std::move(Call);
                hold.unlock();
                std::exception_ptr failure;
                try {
                    call();
                } catch (...) {
                    failure = std::current_exception();
                }
                hold.lock();
                Failure = failure;
                Ended = true;
                Changed.notify_all();
                // Wakes the event loop that waits for the end.
                if (Waiting)
                    if (QCoreApplication* app = QCoreApplication::instance())
                        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
            }
        });
    }

    ~TWorker()
    {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Quit = true;
        }
        Changed.notify_all();
        Thread.join();
    }
};

IBLongWork::IBLongWork(IBDatabase* database, TShow show) : m_database(database), m_show(show)
{
    m_clock.start();
    // Work opened inside other work on the same database leaves it to that.
    if (!database || OpenWork().contains(database))
        return;
    OpenWork().insert(database, this);
    m_open = true;
}

IBLongWork::IBLongWork(TDataSet* dataSet, TShow show) : IBLongWork(DatabaseOf(dataSet), show) {}

IBLongWork::~IBLongWork()
{
    if (m_open && OpenWork().value(m_database) == this)
        OpenWork().remove(m_database);
    m_worker.reset();
    m_window.reset();
    // A stop that reached the engine as the work's last call was ending
    // stays with the attachment and would stop the next statement, which is
    // no longer the work's (the list read again after a stopped search): it
    // goes with the work.
    if (m_cancelled && m_open)
        ClearPendingCancel();
}

void IBLongWork::Cancel()
{
    m_cancelled = true;
    SignalCancel();
}

void IBLongWork::SignalCancel() const
{
    if (!m_database || !m_database->Attachment())
        return;
    // The client library allows this call beside a statement running on
    // another thread; with nothing running it does nothing.
    IBStatus st;
    m_database->Attachment()->cancelOperation(&st, fb_cancel_raise);
}

void IBLongWork::ClearPendingCancel() const
{
    if (!m_database || !m_database->Attachment())
        return;
    // Switching stops off drops one that waits; switching them on again
    // leaves the attachment as it was.
    IBStatus st;
    m_database->Attachment()->cancelOperation(&st, fb_cancel_disable);
    m_database->Attachment()->cancelOperation(&st, fb_cancel_enable);
}

void IBLongWork::SetWindow(const TWindowMaker& make) { WindowMaker() = make; }

void IBLongWork::ShowWindowNow()
{
    if (m_window || m_show != ShownWhenLong || m_cancelled || !WindowMaker())
        return;
    m_window = WindowMaker()([this] { Cancel(); });
}

namespace {
// The program's events are served (the window of the work painted, its
// "Abbrechen" clicked) until the worker's call has ended.
template <class TWorkerT> void ServeUntilEnded(TWorkerT& worker)
{
    QEventLoop loop;
    for (;;) {
        {
            std::lock_guard<std::mutex> check(worker.Lock);
            if (worker.Ended)
                return;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
}
} // namespace

void IBLongWork::Run(const IBDatabase* database, const std::function<void()>& call)
{
    // Statements on a worker thread (a count on a connection of its own)
    // run as they are; long work is the user-interface thread's.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool uiThread = !app || QThread::currentThread() == app->thread();
    IBLongWork* work = database && uiThread ? OpenWork().value(database) : nullptr;
    if (work && work->m_cancelled) {
        // A request of an event handled while the work's last call ends (a
        // view asking for rows) is no part of the stopped work: it waits for
        // that call and runs, as such a request does (below). A call of the
        // work itself ends as stopped.
        bool ofAnEvent = false;
        if (work->m_worker) {
            std::lock_guard<std::mutex> check(work->m_worker->Lock);
            ofAnEvent = work->m_worker->Busy;
        }
        if (!ofAnEvent)
            throw EIBError(QStringLiteral("operation was cancelled"), -901, IBCodes::Cancelled, {IBCodes::Cancelled});
    }
    // Without a window to show, work shown when long cannot be stopped: its
    // calls run at once.
    if (!work || (work->m_show == ShownWhenLong && !WindowMaker())) {
        call();
        return;
    }
    if (!work->m_worker)
        work->m_worker = std::make_unique<TWorker>();
    TWorker& worker = *work->m_worker;
    {
        std::unique_lock<std::mutex> hold(worker.Lock);
        // A call from an event handled while another call waits (a timer, a
        // count that came, a view that asks for rows) waits until the
        // statement of the work has ended: the attachment serves one request
        // at a time. Meanwhile the window of the work stays painted and its
        // "Abbrechen" can be clicked; then the call runs here.
        if (worker.Busy) {
            hold.unlock();
            ServeUntilEnded(worker);
            call();
            return;
        }
        worker.Call = call;
        worker.Busy = true;
        worker.Ended = false;
        worker.Failure = nullptr;
    }
    worker.Changed.notify_all();
    std::unique_lock<std::mutex> hold(worker.Lock);
    const auto ended = [&worker] { return worker.Ended; };
    if (work->m_show == ShownWhenLong && !work->m_window) {
        // Until the work has run for ShowAfterMs nothing else of the program
        // runs (no event is handled): the thread only waits for the call.
        const qint64 left = std::max<qint64>(0, ShowAfterMs - work->m_clock.elapsed());
        if (!worker.Changed.wait_for(hold, std::chrono::milliseconds(left), ended)) {
            hold.unlock();
            work->ShowWindowNow();
            hold.lock();
        }
    } else {
        // Most calls end within a moment: no event loop for them.
        worker.Changed.wait_for(hold, std::chrono::milliseconds(2), ended);
    }
    if (!worker.Ended && work->m_show == ShownWhenLong && !work->m_window) {
        // No window came up: nothing is handled until the call ends.
        worker.Changed.wait(hold, ended);
    } else if (!worker.Ended) {
        // The window of the work is painted and its "Abbrechen" clicked
        // while the call runs.
        worker.Waiting = true;
        hold.unlock();
        // A stop that came before the worker's statement reached the engine
        // found nothing to stop: it is asked again until the call ends.
        QTimer again;
        again.setInterval(StopAgainMs);
        QObject::connect(&again, &QTimer::timeout, [work, &worker] {
            if (!work->m_cancelled)
                return;
            {
                std::lock_guard<std::mutex> check(worker.Lock);
                if (worker.Ended)
                    return;
            }
            work->SignalCancel();
        });
        again.start();
        ServeUntilEnded(worker);
        again.stop();
        hold.lock();
        worker.Waiting = false;
    }
    worker.Busy = false;
    const std::exception_ptr failure = worker.Failure;
    worker.Failure = nullptr;
    hold.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

bool IBIsCancelled(const EIBError& error) { return error.HasCode(IBCodes::Cancelled); }

namespace {
const kc::platform::TStartValues LongWorkStartValues(IBLongWork::ShowAfterMs);
const bool LongWorkResetAdded = kc::platform::AddGlobalsReset("platform", [] {
    LongWorkStartValues.Restore();
    WindowMaker() = {};
});
} // namespace
