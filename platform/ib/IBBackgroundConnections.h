#pragma once
// The connections that the readings beside the user-interface thread run on
// (IBBackgroundCount, IBBackgroundRow), kept open between readings: opening a
// connection (the attach, the session's clock difference told, the detach)
// took longer than many of the readings themselves. One set per connection
// of the program (IBBackgroundConnectionsOf), for as long as that
// connection stays open.
//
// A connection taken serves one reading at a time, each in a transaction of
// its own; it comes back idle only after a reading that ended well and was
// not cancelled (a cancel raised on an idle connection would stop its next
// statement). At most MaxIdle wait; they close when nothing has read for
// IdleTime, before the number of attached users is asked for (the info
// window, a setting of the database that wants the connection alone), and
// with the set. Closing the set (the program's connection closes or the
// database is dropped) closes the idle ones, cancels the readings that run
// and waits until their connections, and those being made, are closed too:
// nothing of the program holds the database afterwards.
#include <QtGlobal>

class QTimer;
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class IBDatabase;
struct TIBConnectionCopy;

namespace Firebird {
class IAttachment;
}

class TIBBackgroundConnections : public std::enable_shared_from_this<TIBBackgroundConnections> {
public:
    static constexpr int MaxIdle = 2;

    explicit TIBBackgroundConnections(IBDatabase* owner);
    ~TIBBackgroundConnections();
    TIBBackgroundConnections(const TIBBackgroundConnections&) = delete;
    TIBBackgroundConnections& operator=(const TIBBackgroundConnections&) = delete;

    // On a worker: a connection with the copied parameters, an idle one of
    // the same parameters unless fresh; null once the set is closed (a
    // connection opened meanwhile is closed again). *reused tells which.
    // Throws when a new connection cannot be made.
    std::unique_ptr<IBDatabase> Take(const TIBConnectionCopy& connection, bool fresh, bool* reused);
    // On a worker: a connection taken comes back; kept idle when keep (the
    // reading ended well and was not cancelled), the set is open and fewer
    // than MaxIdle wait, else closed here.
    void Give(std::unique_ptr<IBDatabase> db, bool keep);

    // On the owner's thread: closes the idle connections.
    void CloseIdle();
    // On the owner's thread: closes the idle connections, cancels the
    // readings running on the others and waits until they are closed;
    // nothing is taken afterwards.
    void Close();

    // How long an idle connection waits for the next reading, in ms.
    static int IdleTime();
    static void SetIdleTime(int ms);

private:
    // A new connection with the copied parameters, counted.
    static std::unique_ptr<IBDatabase> Open(const TIBConnectionCopy& connection);
    // Closes a connection counted in m_closing, then counts it out.
    void CloseCounted(std::unique_ptr<IBDatabase> db);
    // Under m_lock: the owner closes the idle connections after IdleTime.
    void ArmIdleTimer();
    // On the owner's thread.
    void StartIdleTimer();

    std::mutex m_lock;
    std::condition_variable m_returned;
    IBDatabase* m_owner;
    bool m_closed = false;
    std::vector<std::unique_ptr<IBDatabase>> m_idle;
    // Taken and not back: Close cancels their statements.
    std::vector<Firebird::IAttachment*> m_inUse;
    // Being made, and back and being closed: Close waits for them.
    int m_opening = 0;
    int m_closing = 0;
    // The owner's child, on the owner's thread.
    QTimer* m_idleTimer = nullptr;
};

// The set of the program's connection db (made at its first reading
// beside); null while db is not connected. On db's thread.
std::shared_ptr<TIBBackgroundConnections> IBBackgroundConnectionsOf(IBDatabase* db);
// Closes the idle connections of db's set (IBDatabase::AttachedUsers).
void IBCloseIdleBackgroundConnections(IBDatabase* db);
// Closes db's set (TIBBackgroundConnections::Close): db closes or its
// database is dropped.
void IBCloseBackgroundConnections(IBDatabase* db);

// What the readings beside have done since the start of the program, for
// the tests: readings started, connections opened for them, readings that
// took an idle one, the connections open now (idle or reading) and those
// being made now.
struct TIBBackgroundStats {
    int Readings = 0;
    int Opened = 0;
    int Reused = 0;
    int Open = 0;
    int Opening = 0;
};
TIBBackgroundStats IBBackgroundStats();
// A reading beside is started (on the user-interface thread).
void IBNoteBackgroundReading();

// At the end of the program: the idle connections of every set close.
void IBCloseIdleBackgroundConnections();
