#pragma once
// The IMAP4rev1 dialogue of the IMAP mailboxes: greeting, CAPABILITY,
// STARTTLS, login (AUTHENTICATE PLAIN or LOGIN), LIST, STATUS, SELECT,
// UID FETCH (envelopes and flags, whole messages), UID STORE, UID COPY,
// UID MOVE, UID EXPUNGE, EXPUNGE, APPEND, CREATE, RENAME, DELETE, LOGOUT.
//
// "Explicit" and "Require" both need STARTTLS: a server that does not offer
// it ends the session before the user name and password are sent; "No" is
// the only mode that logs in over a plain connection. "Implicit" speaks TLS
// from the first byte. Mailbox names are given and returned as text; on the
// wire they are modified UTF-7 (RFC 3501). A command the server refuses
// (NO) gives false where the caller can go on; protocol errors and a lost
// connection throw Mail::MailError with the German reason and the server's
// text; the password never appears in one.
#include "mail/transport/MailSocket.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

namespace Mail {

struct ImapAccount {
    QString Host;
    quint16 Port = 143;
    TlsMode Tls = TlsMode::None;
    QString User;
    QString Password;
    int ConnectTimeoutMs = 10000;
};

// One mailbox of a LIST reply.
struct ImapMailbox {
    QString Name;         // decoded
    QString Delimiter;    // the hierarchy delimiter the server names; empty: flat
    QStringList Attributes; // e.g. "\\Noselect", "\\HasChildren"
    bool Selectable() const;
};

struct ImapStatus {
    int Messages = 0;
    int Unseen = 0;
    quint32 UidNext = 0;
    quint32 UidValidity = 0;
};

// The envelope of one message as the server gives it (header values still
// encoded as in the message).
struct ImapEnvelope {
    quint32 Uid = 0;
    QStringList Flags;
    QString Date;
    QString Subject;
    // Each entry "Name <mailbox@host>" or "mailbox@host".
    QStringList From, Sender, ReplyTo, To, Cc, Bcc;
    QString MessageId;
    qint64 Size = 0; // RFC822.SIZE
    bool HasFlag(const QString& iFlag) const { return Flags.contains(iFlag, Qt::CaseInsensitive); }
};

// A set of UIDs in the command's form ("3,5:9"); empty for an empty list.
QByteArray ImapUidSet(QList<quint32> iUids);
// Modified UTF-7 of a mailbox name and back (RFC 3501, 5.1.3).
QByteArray EncodeMailboxName(const QString& iName);
QString DecodeMailboxName(const QByteArray& iName);

class ImapClient {
public:
    explicit ImapClient(MailSocket& iSocket);
    ~ImapClient();

    // Connects, greets, secures and logs in.
    void Open(const ImapAccount& iAccount);
    bool HasCapability(const QString& iName) const;

    // LIST "" "*": every mailbox in the server's order.
    QList<ImapMailbox> List();
    // STATUS (MESSAGES UNSEEN UIDNEXT UIDVALIDITY); nothing when refused.
    std::optional<ImapStatus> Status(const QString& iMailbox);
    // SELECT; false when refused. The mailbox's UIDVALIDITY and size.
    bool Select(const QString& iMailbox);
    quint32 UidValidity() const { return m_uidValidity; }
    int Exists() const { return m_exists; }

    // UID FETCH of the set with UID, FLAGS, size and ENVELOPE: one call per
    // message, in the server's order, as the replies arrive.
    void FetchEnvelopes(const QByteArray& iUidSet, const std::function<void(const ImapEnvelope&)>& iEach);
    // UID FETCH uid BODY.PEEK[]: the message's bytes as the server holds
    // them, into iOut as they arrive; false when the mailbox has no message
    // of that UID. A device that refuses bytes gives a MailError once the
    // reply is read (the session goes on).
    bool FetchMessage(quint32 iUid, QIODevice& iOut);
    // UID FETCH set BODY.PEEK[] in one command for many messages: the bytes
    // of each message go, as they arrive, into the device iPart gives when
    // they start (one device per message, nullptr: dropped); once its reply
    // is complete, iDone gets its UID, the device and whether every byte
    // went into it. A device that refuses bytes gets no more of them, the
    // rest of its message is read and dropped and the next messages still
    // arrive. UIDs the mailbox no longer holds give no call.
    void FetchMessages(const QByteArray& iUidSet, const std::function<QIODevice*()>& iPart,
                       const std::function<void(quint32 iUid, QIODevice* iDevice, bool iComplete)>& iDone);
    // UID STORE set +FLAGS.SILENT / -FLAGS.SILENT; false when refused.
    bool AddFlags(const QByteArray& iUidSet, const QStringList& iFlags);
    bool RemoveFlags(const QByteArray& iUidSet, const QStringList& iFlags);
    // UID COPY / UID MOVE (only where the server offers MOVE); false when
    // refused.
    bool Copy(const QByteArray& iUidSet, const QString& iTarget);
    bool Move(const QByteArray& iUidSet, const QString& iTarget);
    // UID EXPUNGE of the set where the server offers UIDPLUS (false without
    // it or when refused); EXPUNGE of every flagged message.
    bool UidExpunge(const QByteArray& iUidSet);
    bool Expunge();
    // APPEND with the flags and the message's iSize bytes read from iData;
    // false when refused.
    bool Append(const QString& iMailbox, const QStringList& iFlags, QIODevice& iData, qint64 iSize);
    bool Create(const QString& iMailbox);
    bool Delete(const QString& iMailbox);
    bool Rename(const QString& iOld, const QString& iNew);
    // LOGOUT, then the connection is closed; errors are of no interest now.
    void Logout();
    // Closes without LOGOUT.
    void Abort();
    bool IsConnected() const;

    // The server's text of the last refused command.
    QString LastReply() const { return m_lastReply; }

    struct Value;
    struct Response;

private:
    enum class Result { Ok, No };
    // Sends the command; every untagged reply goes to iUntagged; the end
    // with OK or NO (BAD and a lost connection throw).
    Result Command(const QByteArray& iCommand, const QString& iWhat,
                   const std::function<void(const Response&)>& iUntagged = {},
                   const std::function<QIODevice*(const Response&)>& iLiteralSink = {});
    // The same for a command that must succeed.
    void Require(const QByteArray& iCommand, const QString& iWhat,
                 const std::function<void(const Response&)>& iUntagged = {});
    // Reads one reply (with its literals); iLiteralSink chooses where a
    // long literal goes instead of memory.
    Response ReadResponse(const std::function<QIODevice*(const Response&)>& iLiteralSink);
    void ReadCapabilities(const QByteArray& iText);
    void Login();
    // Waits for the server's go-ahead ("+") for a literal or a login step.
    void WaitContinuation(const QByteArray& iTag, const QString& iWhat);
    QByteArray NextTag();
    [[noreturn]] void Fail(const QString& iText);

    MailSocket& m_socket;
    ImapAccount m_account;
    QStringList m_capabilities;
    int m_tag = 0;
    quint32 m_uidValidity = 0;
    int m_exists = 0;
    QString m_lastReply;
};

} // namespace Mail
