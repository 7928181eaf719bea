#pragma once
// Long database work that the user can stop. While an IBLongWork is open on
// a database, the statements of that database run on a worker thread and
// the calling (user-interface) thread waits in its event loop, so that the
// window of the work stays painted and its "Abbrechen" button can be
// clicked; the results, and the signals of the datasets, stay on the
// calling thread. Cancel stops the running statement: it ends with an
// EIBError for which IBIsCancelled is true, and the connection and its
// datasets remain usable. Work opened inside other work on the same
// database leaves everything to that one.
//
// Work that may or may not take long (a search, a refresh of a large list)
// opens itself ShownWhenLong: nothing is shown while it is quick; once it
// has run for ShowAfterMs, the program's window of long work (the progress
// window with "Abbrechen", installed by the application through SetWindow)
// comes up until the work ends. Until then the thread only waits for each
// statement: no event of the program is handled, so that nothing starts
// beside the work; from then on the window is modal. Without a window
// installed such work runs its statements at once (it cannot be stopped).
#include <QElapsedTimer>
#include <functional>
#include <memory>

class EIBError;
class IBDatabase;
class TDataSet;

class IBLongWork {
public:
    // Who shows the work: the caller (it shows its window with "Abbrechen"
    // itself, before the work) or the program's window of long work, once
    // the work runs longer than a moment.
    enum TShow { ShownByCaller, ShownWhenLong };

    explicit IBLongWork(IBDatabase* database, TShow show = ShownByCaller);
    // The database of a database dataset (none for others: nothing is opened).
    explicit IBLongWork(TDataSet* dataSet, TShow show = ShownWhenLong);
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

    // The program's window of long work: made with the action of its
    // "Abbrechen" when work shown when long has run for ShowAfterMs; the
    // window goes when the object made is destroyed. Installed once by the
    // application; without it such work runs unseen.
    using TWindowMaker = std::function<std::shared_ptr<void>(const std::function<void()>& onCancel)>;
    static void SetWindow(const TWindowMaker& make);
    static inline int ShowAfterMs = 1000;

private:
    struct TWorker;
    void ShowWindowNow();
    // Asks the engine to stop what runs on the attachment now.
    void SignalCancel() const;
    // Drops a stop the engine still holds for the attachment.
    void ClearPendingCancel() const;

    IBDatabase* m_database = nullptr;
    TShow m_show = ShownByCaller;
    bool m_open = false;
    bool m_cancelled = false;
    QElapsedTimer m_clock;
    std::shared_ptr<void> m_window;
    std::unique_ptr<TWorker> m_worker;
};

// Whether the error ends a statement that was cancelled.
bool IBIsCancelled(const EIBError& error);
