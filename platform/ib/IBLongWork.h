#pragma once
// Long database work that the user can stop. While an IBLongWork is open on
// a database, the statements of that database run on a worker thread and
// the calling (user-interface) thread waits in its event loop, so that the
// window of the work stays painted and its "Abbrechen" button can be
// clicked; the results, and the signals of the datasets, stay on the
// calling thread. Cancel stops the running statement: it ends with an
// EIBError for which IBIsCancelled is true, and the connection and its
// datasets remain usable.
#include <functional>

class EIBError;
class IBDatabase;

class IBLongWork {
public:
    explicit IBLongWork(IBDatabase* database);
    ~IBLongWork();
    IBLongWork(const IBLongWork&) = delete;
    IBLongWork& operator=(const IBLongWork&) = delete;

    // Stops the statement running now and every one after it in this work.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }

    // Runs one call of the client library for a statement of the database:
    // on a worker thread while long work is open on it, else at once (always
    // at once when called off the user-interface thread).
    static void Run(const IBDatabase* database, const std::function<void()>& call);

private:
    IBDatabase* m_database;
    bool m_cancelled = false;
};

// Whether the error ends a statement that was cancelled.
bool IBIsCancelled(const EIBError& error);
