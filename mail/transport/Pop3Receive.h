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
// A server without UIDL: a message is known by its Message-ID together with
// the digest of its header block (the digest alone without a Message-ID),
// read with TOP before any message is fetched: two different messages that
// carry one Message-ID are two messages. A server without TOP as well hands
// every message to the store, which recognises a message it holds already
// by its file name (made from the account and the message's header block).
//
// Nothing is deleted on the server that is not stored: a message is marked
// for deletion only once the store has taken it (file written, index row
// saved), or when an earlier run stored that very message.
#include <QSet>
#include <QString>
#include <functional>

class QByteArray;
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

struct TPop3ReceiveResult {
    int OnServer = 0; // STAT
    int Fetched = 0;  // handed to the store
    int Known = 0;    // fetched by an earlier run
};

// The store's side of a fetch: iKey names the message on the server (its
// id, empty when the server gives none); iRetrieve streams the message's
// bytes into the device it is given (and throws when the connection
// breaks). The store has taken the message when it returns.
using TPop3Save = std::function<void(const QString& iKey, const std::function<void(QIODevice&)>& iRetrieve)>;

// The name by which a message is known on a server without UIDL: its
// Message-ID with the digest of its header block, or the digest alone when
// it has none.
QString Pop3HeaderKey(const QByteArray& iHeader);

// Fetches every message that iSeen does not list, in the server's order,
// hands it to iSave and then lists it; with iDeleteAfterLoad every message
// stored now or by an earlier run is marked for deletion (the server
// deletes at QUIT), a message only after iSave returned. iStop is asked
// between messages. iOnCount gets the number of messages on the server and
// of those to fetch (not stored before) before the first is fetched. An
// error of iSave or of the connection ends the fetch and throws (the
// message is not marked); the client is not closed here.
TPop3ReceiveResult ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad,
                                      const TPop3Save& iSave,
                                      const std::function<bool()>& iStop = {},
                                      const std::function<void(int iOnServer, int iToFetch)>& iOnCount = {});

} // namespace Mail
