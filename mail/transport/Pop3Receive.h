#pragma once
// Fetching the new messages of one POP3 mailbox without losing or doubling
// any: the unique ids (UIDL) of the messages already handed to the store
// are kept in a file per account. A message counts as fetched only once
// the store has taken it; a connection that breaks in the middle of a
// message leaves it unfetched, and the next run fetches it again. A
// message fetched before (its deletion was not committed because the
// connection broke before QUIT, or the account keeps mail on the server)
// is not fetched a second time.
#include <QSet>
#include <QString>
#include <functional>

class QByteArray;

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

// Fetches every message that iSeen does not list, in the server's order,
// hands its bytes to iSave and then lists it; with iDeleteAfterLoad every
// fetched or known message is marked for deletion (the server deletes at
// QUIT). iStop is asked between messages. iOnStat gets the number of
// messages on the server before the first is fetched. Errors of the
// connection throw Mail::MailError; the client is not closed here.
TPop3ReceiveResult ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad,
                                      const std::function<void(const QByteArray&)>& iSave,
                                      const std::function<bool()>& iStop = {},
                                      const std::function<void(int)>& iOnStat = {});

} // namespace Mail
