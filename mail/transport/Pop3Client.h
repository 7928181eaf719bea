#pragma once
// The POP3 dialogue of the receive run: greeting, STLS, USER/PASS, STAT,
// UIDL, LIST, RETR, DELE, QUIT.
//
// "Explicit" and "Require" both need STLS: a server that refuses it ends
// the session before the user name and password are sent. "Implicit"
// speaks TLS from the first byte. Failures throw Mail::MailError with the
// German reason and the server's reply; the password never appears in one.
#include "mail/transport/MailSocket.h"

#include <QList>
#include <QStringList>

class QIODevice;

namespace Mail {

struct Pop3Account {
    QString Host;
    quint16 Port = 110;
    TlsMode Tls = TlsMode::None;
    QString User;
    QString Password;
    int ConnectTimeoutMs = 10000;
};

struct Pop3Entry {
    int Number = 0;
    QString Uid; // UIDL
    qint64 Size = 0; // LIST
};

class Pop3Client {
public:
    explicit Pop3Client(MailSocket& iSocket) : m_socket(iSocket) {}

    // Connects, greets, secures and logs in.
    void Open(const Pop3Account& iAccount);
    // STAT: the number of messages (and their total size).
    int Stat(qint64* oSize = nullptr);
    // UIDL: number and unique id of every message, in the server's order;
    // empty when the server does not offer UIDL (the session goes on).
    QList<Pop3Entry> Uidl();
    // LIST: number and size of every message.
    QList<Pop3Entry> List();
    // RETR: the message's bytes, dots at line starts undone, CR LF line
    // ends, into iOut as they arrive. A refusal ("-ERR") throws
    // MailMessageRefused before anything is written; the session goes on.
    void Retrieve(int iNumber, QIODevice& iOut);
    // TOP n 0: the message's header block into iOut as for Retrieve; false
    // when the server refuses (the session goes on).
    bool Headers(int iNumber, QIODevice& iOut);
    // DELE: marks the message; the server deletes it at QUIT.
    void Delete(int iNumber);
    // QUIT (the server now deletes what was marked), then closes.
    void Quit();
    // Closes without QUIT: nothing marked is deleted.
    void Abort();

private:
    // iLogin: a refusal is a refused login (MailLoginRefused) unless the
    // server names another cause.
    QByteArray Command(const QByteArray& iLine, const QString& iWhat, bool iLogin = false);
    // A command the server may refuse: false on "-ERR" (the session goes on);
    // oReply: the server's line.
    bool Optional(const QByteArray& iLine, QByteArray* oReply = nullptr);
    // The lines of a multi-line reply, dots at line starts undone, each with
    // CR LF, into iOut as they arrive.
    void ReadData(QIODevice& iOut);
    QList<QByteArray> ReadMultiLine();
    [[noreturn]] void Fail(const QString& iText);
    // "RETR: der Server ... antwortet "...""
    QString ReplyText(const QString& iWhat, const QByteArray& iReply) const;

    MailSocket& m_socket;
    Pop3Account m_account;
};

} // namespace Mail
