#pragma once
// Fetching the new messages of one POP3 mailbox without losing or doubling
// any: the unique ids (UIDL) of the messages already handed to the store
// are kept in a file per account. A message counts as fetched only once
// the store has taken it; a connection that breaks in the middle of a
// message leaves it unfetched, and the next run fetches it again. A
// message fetched before (its deletion was not committed because the
// connection broke before QUIT, or the account keeps mail on the server)
// is not fetched a second time.
//
// A server without UIDL: a message is known only by the digest of the whole
// message as it came, body included, so every message is fetched. Two
// messages whose header blocks are the same byte for byte (a message sent
// again, corrected) are two messages; the same message found again (the
// deletion of an earlier run was not committed, or the account keeps mail
// on the server) is not stored a second time.
//
// Nothing is deleted on the server that is not stored: a message is marked
// for deletion only once the store holds that very message (file written,
// index row saved), now or by an earlier run.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QIODevice;

namespace Mail {

class Pop3Client;

// The ids of the messages of one mailbox that were saved, in a text file
// (UTF-8 with byte order mark, one id a line).
class TPop3SeenList {
public:
    explicit TPop3SeenList(const QString& iFileName);
    bool Contains(const QString& iUid) const { return m_uids.contains(iUid); }
    // Adds the id and writes it to the file at once.
    void Add(const QString& iUid);
    // Forgets the ids that the server no longer holds and rewrites the file.
    void KeepOnly(const QSet<QString>& iOnServer);
    int Count() const { return int(m_uids.size()); }

private:
    void Write() const;
    QString m_fileName;
    QSet<QString> m_uids;
};

// A message the server refused to give (RETR "-ERR"): it stays on the
// server, or the server says it is deleted; the fetch goes on with the next
// one.
struct TPop3Skipped {
    int Number = 0;       // in this session
    QString Reason;       // with the server's reply
    bool Deleted = false; // the reply says the message is deleted
    // Its header block as far as the server gives it (TOP n 0; the first
    // 64 KB), empty when it gives none; not asked of a deleted message.
    QByteArray Header;
};

struct TPop3ReceiveResult {
    int OnServer = 0; // STAT
    int Fetched = 0;  // stored by this fetch
    int Known = 0;    // that very message was stored by an earlier fetch
    QList<TPop3Skipped> Skipped;
};

// What the store did with one message.
struct TPop3Saved {
    QString Digest;   // of the whole message as it came (hex)
    bool New = false; // stored now; false: that very message was stored before
};

// The store's side of a fetch: iKey names the message on the server (its
// UIDL id, empty when the server gives none); iRetrieve streams the
// message's bytes into the device it is given (and throws when the
// connection breaks); iStoredBefore tells by the digest of the whole
// message whether an earlier fetch stored it (the user may have deleted it
// since: it is not stored again). The store has taken the message when it
// returns.
using TPop3Save = std::function<TPop3Saved(const QString& iKey, const std::function<void(QIODevice&)>& iRetrieve,
                                           const std::function<bool(const QString& iDigest)>& iStoredBefore)>;

// Fetches every message that iSeen does not list, in the server's order,
// hands it to iSave and then lists it; with iDeleteAfterLoad every message
// the store holds (now or from an earlier fetch) is marked for deletion
// (the server deletes at QUIT), a message only after iSave returned. A
// message the server refuses is skipped (oResult.Skipped, with its header
// block where the server gives it), neither listed nor marked, so that it
// holds back none of the others.
// iStop is asked between messages. oResult counts as it goes, so that it
// says what was stored also when an error of iSave or of the connection
// ends the fetch and throws (the message is not marked); the client is not
// closed here.
void ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad, const TPop3Save& iSave,
                        TPop3ReceiveResult& oResult, const std::function<bool()>& iStop = {});

} // namespace Mail
