#pragma once
// Incoming calls fed from a local socket: a PBX link, a softphone hook or a
// test connects to the server by its name and writes one command per line
// (UTF-8, "\n" ending). The server answers each line with "OK" or
// "ERR <reason>". See platform/telephony/README.md.
//
//   RING <number>[<TAB><name>]   a call comes in from the number
//   IDLE                         the line is idle again
//
// A number keeps only the characters 0-9 + * # and blanks, at most 64 of
// them; lines longer than 1024 bytes are refused. Only the user who runs
// the program may connect.
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TLocalCallServer : public QObject {
    Q_OBJECT
public:
    explicit TLocalCallServer(QObject* parent = nullptr);
    ~TLocalCallServer() override;

    // Starts listening under the name (a stale socket of the name is
    // removed first); false when that failed.
    bool Listen(const QString& name);
    void Stop();
    bool IsListening() const;
    QString FullServerName() const;

    // The command of one line: the caller's number and name of RING, or the
    // idle state; false with the reason for anything else.
    struct TCommand {
        enum class TKind { Ring, Idle } Kind = TKind::Idle;
        QString Number;
        QString Name;
    };
    static bool ParseLine(const QByteArray& line, TCommand& command, QString& reason);

signals:
    // Delivered after the socket's own handling has finished.
    void Ring(const QString& number, const QString& name);
    void Idle();

private:
    void Accept();
    void ReadLines(QLocalSocket* socket);
    QLocalServer* m_server = nullptr;
};

// The server name the program listens under: "kelmar_cm-telephony-" and
// the user's login name.
QString DefaultCallServerName();
