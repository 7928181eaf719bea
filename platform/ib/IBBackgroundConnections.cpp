/*
 * Moves each background connection between three states: idle in m_idle, taken in m_inUse, or
 * counted as being opened or closed. Take reuses a matching idle connection or opens one on the
 * worker, and Give puts it back or closes it. m_lock guards the lists and counters, while
 * attaching and detaching in Take, Give and CloseIdle run outside it. Close first marks the set
 * closed, then cancels, then waits until m_inUse is empty and both counters are zero. g_sets,
 * under its own lock, finds the set for a connection.
 */
#include "platform/ib/IBBackgroundConnections.h"
#include "platform/ib/IBConnectionCopy.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBStatus.h"

#include <QMetaObject>
#include <QTimer>
#include <firebird/Interface.h>
#include <algorithm>
#include <atomic>
#include <map>

namespace {

std::atomic<int> g_readings{0};
std::atomic<int> g_opened{0};
std::atomic<int> g_reused{0};
std::atomic<int> g_open{0};
std::atomic<int> g_opening{0};
std::atomic<int> g_idleTime{60000};

// The set of each connection of the program that has one.
std::mutex g_setsLock;
// Keyed by address alone, so an entry has to go when its connection closes; otherwise a later
// object at the same address would get the old set.
std::map<IBDatabase*, std::shared_ptr<TIBBackgroundConnections>> g_sets;

bool SameConnection(const IBDatabase& db, const TIBConnectionCopy& connection)
{
    return db.DatabaseName == connection.DatabaseName && db.Params == connection.Params
           && db.SQLDialect == connection.SQLDialect;
}

// Expects a connection counted by Open, since g_open drops by one here; null returns before the
// count.
void CloseConnection(std::unique_ptr<IBDatabase> db)
{
    if (!db)
        return;
    try {
        db->Close();
    } catch (...) {
        // Lost already: the handle went all the same.
    }
    db.reset();
    --g_open;
}

} // namespace

TIBBackgroundConnections::TIBBackgroundConnections(IBDatabase* owner) : m_owner(owner) {}

TIBBackgroundConnections::~TIBBackgroundConnections()
{
    for (std::unique_ptr<IBDatabase>& db : m_idle)
        CloseConnection(std::move(db));
}

std::unique_ptr<IBDatabase> TIBBackgroundConnections::Open(const TIBConnectionCopy& connection)
{
    auto db = std::make_unique<IBDatabase>();
    connection.Open(*db);
    // Bound to no thread: the next reading may run on another worker, and
    // the owner's thread closes it.
    db->moveToThread(nullptr);
    // Counted only once the connection is made: when opening throws, neither total has moved.
    ++g_opened;
    ++g_open;
    return db;
}

std::unique_ptr<IBDatabase> TIBBackgroundConnections::Take(const TIBConnectionCopy& connection, bool fresh,
                                                           bool* reused)
{
    *reused = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_closed)
            return nullptr;
        if (!fresh) {
            // Search and removal share one hold of the lock, so two workers cannot take the same
            // connection.
            const auto it = std::find_if(m_idle.begin(), m_idle.end(), [&](const std::unique_ptr<IBDatabase>& db) {
                return SameConnection(*db, connection);
            });
            if (it != m_idle.end()) {
                std::unique_ptr<IBDatabase> db = std::move(*it);
                m_idle.erase(it);
                m_inUse.push_back(db->Attachment());
                *reused = true;
                ++g_reused;
                return db;
            }
        }
        // Close waits for a connection being made as for one in use: made
        // after the set closed, it would hold the database meanwhile.
        ++m_opening;
        ++g_opening;
    }
    std::unique_ptr<IBDatabase> db;
    try {
        // Runs without m_lock, so other workers can take and give back while this attach lasts.
        db = Open(connection);
    } catch (...) {
        std::lock_guard<std::mutex> hold(m_lock);
        --m_opening;
        --g_opening;
        m_returned.notify_all();
        throw;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Leaving m_opening and entering m_inUse or m_closing happen under one lock; a gap between
        // them would let Close return too early.
        --m_opening;
        --g_opening;
        if (!m_closed) {
            m_inUse.push_back(db->Attachment());
            return db;
        }
        ++m_closing;
    }
    // Closed while it opened.
    CloseCounted(std::move(db));
    return nullptr;
}

void TIBBackgroundConnections::Give(std::unique_ptr<IBDatabase> db, bool keep)
{
    if (!db)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Taken out of m_inUse before the connection can be closed, so Close never cancels on an
        // attachment already gone.
        std::erase(m_inUse, db->Attachment());
        if (keep && !m_closed && int(m_idle.size()) < MaxIdle && db->Connected()) {
            m_idle.push_back(std::move(db));
            ArmIdleTimer();
            m_returned.notify_all();
            return;
        }
        ++m_closing;
    }
    CloseCounted(std::move(db));
}

void TIBBackgroundConnections::CloseCounted(std::unique_ptr<IBDatabase> db)
{
    CloseConnection(std::move(db));
    std::lock_guard<std::mutex> hold(m_lock);
    --m_closing;
    m_returned.notify_all();
}

// Give calls this on a worker with m_lock held. The call is queued because the timer belongs to
// the owner's thread, and because StartIdleTimer takes m_lock itself.
void TIBBackgroundConnections::ArmIdleTimer()
{
    // The owner lives as long as the set is open (it closes the set as it
    // closes); an event for an owner gone is dropped.
    QMetaObject::invokeMethod(
        m_owner,
        [weak = weak_from_this()] {
            if (const std::shared_ptr<TIBBackgroundConnections> set = weak.lock())
                set->StartIdleTimer();
        },
        Qt::QueuedConnection);
}

void TIBBackgroundConnections::StartIdleTimer()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Close may have run while the event was queued; a timer made now would outlast its
        // cleanup.
        if (m_closed)
            return;
    }
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(m_owner);
        m_idleTimer->setSingleShot(true);
        QObject::connect(m_idleTimer, &QTimer::timeout, m_owner,
                         [owner = m_owner] { IBCloseIdleBackgroundConnections(owner); });
    }
    // Starting again restarts a running timer: with 60000 ms, returns at 0 s and 50 s lead to
    // closing at 110 s.
    m_idleTimer->start(IdleTime());
}

void TIBBackgroundConnections::CloseIdle()
{
    // Swapped out under the lock and closed after it, so workers need not wait for the detaches.
    std::vector<std::unique_ptr<IBDatabase>> idle;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        idle.swap(m_idle);
    }
    for (std::unique_ptr<IBDatabase>& db : idle)
        CloseConnection(std::move(db));
}

void TIBBackgroundConnections::Close()
{
    delete m_idleTimer;
    m_idleTimer = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
        // Their readings end at once and give the connections back.
        for (Firebird::IAttachment* attachment : m_inUse) {
            IBStatus st;
            attachment->cancelOperation(&st, fb_cancel_raise);
        }
    }
    // Outside the block above because CloseIdle locks m_lock itself. With m_closed set, Give adds
    // nothing more to m_idle.
    CloseIdle();
    std::unique_lock<std::mutex> hold(m_lock);
    // Blocks the owner's thread, so a worker must be able to give its connection back without
    // waiting for that thread.
    m_returned.wait(hold, [this] { return m_inUse.empty() && m_opening == 0 && m_closing == 0; });
}

int TIBBackgroundConnections::IdleTime() { return g_idleTime; }

void TIBBackgroundConnections::SetIdleTime(int ms) { g_idleTime = ms; }

std::shared_ptr<TIBBackgroundConnections> IBBackgroundConnectionsOf(IBDatabase* db)
{
    if (!db || !db->Connected())
        return nullptr;
    std::lock_guard<std::mutex> hold(g_setsLock);
    std::shared_ptr<TIBBackgroundConnections>& set = g_sets[db];
    if (!set)
        set = std::make_shared<TIBBackgroundConnections>(db);
    return set;
}

namespace {
std::shared_ptr<TIBBackgroundConnections> SetOf(IBDatabase* db, bool remove)
{
    std::lock_guard<std::mutex> hold(g_setsLock);
    const auto it = g_sets.find(db);
    if (it == g_sets.end())
        return nullptr;
    // The shared pointer keeps the set alive after its entry is erased, so the caller can close it
    // without holding g_setsLock.
    std::shared_ptr<TIBBackgroundConnections> set = it->second;
    if (remove)
        g_sets.erase(it);
    return set;
}
} // namespace

void IBCloseIdleBackgroundConnections(IBDatabase* db)
{
    if (const std::shared_ptr<TIBBackgroundConnections> set = SetOf(db, false))
        set->CloseIdle();
}

void IBCloseBackgroundConnections(IBDatabase* db)
{
    if (const std::shared_ptr<TIBBackgroundConnections> set = SetOf(db, true))
        set->Close();
}

TIBBackgroundStats IBBackgroundStats() { return {g_readings, g_opened, g_reused, g_open, g_opening}; }

void IBNoteBackgroundReading() { ++g_readings; }

void IBCloseIdleBackgroundConnections()
{
    std::vector<std::shared_ptr<TIBBackgroundConnections>> sets;
    {
        std::lock_guard<std::mutex> hold(g_setsLock);
        for (const auto& [db, set] : g_sets)
            sets.push_back(set);
    }
    // Closed from the copied list, with g_setsLock free again; the sets stay open and can still
    // serve readings.
    for (const std::shared_ptr<TIBBackgroundConnections>& set : sets)
        set->CloseIdle();
}
