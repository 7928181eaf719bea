#pragma once
// The signals by which the desktop ends a program (SIGTERM at logout or
// shutdown, SIGINT, SIGHUP) turned into a call on the user-interface thread,
// so that the program ends by its normal path. The handler only writes the
// signal's number into a pipe; a socket notifier reads it in the message
// loop. The database client sets handlers of its own for SIGTERM and SIGINT
// when it attaches (the remote one then drops the connections and the
// program runs on): the database layer takes the signals back after each
// attach (Reclaim).
#include <QObject>
#include <functional>

class QSocketNotifier;

class TQuitSignals : public QObject {
    Q_OBJECT
public:
    // Takes SIGTERM, SIGINT and SIGHUP; onQuit runs once, at the first of them.
    explicit TQuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    // Gives the three signals back to the handlers that were there before.
    ~TQuitSignals() override;
    // Sets our handler again for the three signals while an instance is
    // installed (after another library took them); nothing otherwise.
    static void Reclaim();

private:
    void Received();
    std::function<void()> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
    bool m_done = false;
};
