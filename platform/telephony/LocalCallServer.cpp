/*
 * Turns text lines from a local socket into Ring and Idle signals. Listen opens the server,
 * newConnection leads to Accept, and Accept hooks each socket to ReadLines, which cuts the bytes
 * into lines, has ParseLine judge them, writes the answer and queues the signal. m_server is null
 * while nothing is served, and Stop, Accept and the two queries test it for that.
 */
#include "platform/telephony/LocalCallServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

namespace {
constexpr int MaxLine = 1024;
constexpr int MaxNumber = 64;

bool NumberCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('#')
           || c == QLatin1Char(' ');
}
} // namespace

TLocalCallServer::TLocalCallServer(QObject* parent) : QObject(parent) {}

TLocalCallServer::~TLocalCallServer() { Stop(); }

bool TLocalCallServer::Listen(const QString& name)
{
    // A second call replaces the first server, so a failed Listen leaves the object not listening
    // at all, even when it was before.
    Stop();
    m_server = new QLocalServer(this);
    // The access option takes effect only when it is set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TLocalCallServer::Accept);
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void TLocalCallServer::Stop()
{
    if (!m_server)
        return;
    // Sockets from nextPendingConnection are children of the server, so deleting it ends the open
    // connections as well.
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

bool TLocalCallServer::IsListening() const { return m_server && m_server->isListening(); }

QString TLocalCallServer::FullServerName() const { return m_server ? m_server->fullServerName() : QString(); }

bool TLocalCallServer::ParseLine(const QByteArray& line, TCommand& command, QString& reason)
{
    QString text = QString::fromUtf8(line);
    // Both endings go, so a line ending in "\r\n" matches as well as one ending in "\n".
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text == QLatin1String("IDLE")) {
        command = {TCommand::TKind::Idle, {}, {}};
        return true;
    }
    if (!text.startsWith(QLatin1String("RING")) || (text.size() > 4 && text.at(4) != QLatin1Char(' '))) {
        reason = QStringLiteral("unknown command");
        return false;
    }
    // From "RING 12", a tab and "Ann", mid(5) keeps what follows the blank, so the number is "12"
    // and the name "Ann". A bare "RING" is accepted too and leaves both empty.
    const QString rest = text.mid(5);
    const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
    const QString number = (tab < 0 ? rest : rest.left(tab)).trimmed();
    QString name = tab < 0 ? QString() : rest.mid(tab + 1).trimmed();
    if (number.size() > MaxNumber) {
        reason = QStringLiteral("number too long");
        return false;
    }
    for (QChar c : number)
        if (!NumberCharacter(c)) {
            reason = QStringLiteral("bad character in number");
            return false;
        }
    // Control characters are dropped from a name, not refused as in a number, and the cut at 128
    // units is silent.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    command = {TCommand::TKind::Ring, number, name.left(MaxNumber * 2)};
    return true;
}

void TLocalCallServer::Accept()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadLines(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected raise no further signal, so they are read
        // here at once.
        ReadLines(socket);
    }
}

void TLocalCallServer::ReadLines(QLocalSocket* socket)
{
    // A partial line stays in the socket until its end arrives; more than 1024 waiting bytes
    // without an end can no longer become a valid line.
    while (socket->canReadLine() || socket->bytesAvailable() > MaxLine) {
        const QByteArray line = socket->readLine(MaxLine + 1);
        if (!line.endsWith('\n')) {
            // Longer than a line may be: refused, and the rest of it passed over.
            socket->write("ERR line too long\n");
            while (socket->bytesAvailable() > 0 && !socket->readLine(MaxLine + 1).endsWith('\n')) {
            }
            continue;
        }
        TCommand command;
        QString reason;
        if (!ParseLine(line, command, reason)) {
            socket->write("ERR " + reason.toUtf8() + '\n');
            continue;
        }
        socket->write("OK\n");
        // The receivers may open modal windows: they run once this handler
        // has returned.
        if (command.Kind == TCommand::TKind::Ring)
            QMetaObject::invokeMethod(
                this, [this, command] { emit Ring(command.Number, command.Name); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, [this] { emit Idle(); }, Qt::QueuedConnection);
    }
    socket->flush();
}

QString DefaultCallServerName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    user.removeIf([](QChar c) { return !c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'); });
    return QStringLiteral("kelmar_cm-telephony-") + user;
}
