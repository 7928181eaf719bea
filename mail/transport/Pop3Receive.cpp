#include "mail/transport/Pop3Receive.h"

#include "mail/transport/Pop3Client.h"

#include "core/language/Global_Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>

namespace Mail {

TPop3SeenList::TPop3SeenList(const QString& iFileName) : m_fileName(iFileName)
{
    QFile f(iFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray all = f.readAll();
    if (all.startsWith("\xEF\xBB\xBF"))
        all.remove(0, 3);
    for (const QByteArray& line : all.split('\n')) {
        const QString uid = QString::fromUtf8(line).trimmed();
        if (!uid.isEmpty())
            m_uids.insert(uid);
    }
}

void TPop3SeenList::Add(const QString& iUid)
{
    if (m_uids.contains(iUid))
        return;
    m_uids.insert(iUid);
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QFile f(m_fileName);
    const bool fresh = !f.exists() || f.size() == 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw MailError(TranslateFormat(QStringLiteral("Die Liste der abgerufenen Nachrichten (%s) kann nicht "
                                                       "geschrieben werden: %s"),
                                        {m_fileName, f.errorString()}));
    if (fresh)
        f.write("\xEF\xBB\xBF");
    f.write(iUid.toUtf8() + "\r\n");
    f.flush();
}

void TPop3SeenList::KeepOnly(const QSet<QString>& iOnServer)
{
    const QSet<QString> before = m_uids;
    m_uids.intersect(iOnServer);
    if (m_uids.size() != before.size())
        Write();
}

void TPop3SeenList::Write() const
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("\xEF\xBB\xBF");
    for (const QString& uid : m_uids)
        f.write(uid.toUtf8() + "\r\n");
    f.commit();
}

namespace {
// The name of a message of a server without UIDL in the list: a blank
// cannot stand in a UIDL id, so the two kinds of names never meet.
QString DigestName(const QString& iDigest) { return QStringLiteral("Message ") + iDigest; }

// Keeps the first bytes written to it, up to a limit, and takes the rest
// without keeping it: a server that answers TOP with more than the header
// block costs no memory.
class TFirstBytes : public QIODevice {
public:
    explicit TFirstBytes(qsizetype iLimit) : m_limit(iLimit) { open(QIODevice::WriteOnly); }
    const QByteArray& Bytes() const { return m_bytes; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* iData, qint64 iSize) override
    {
        const qint64 room = std::max<qint64>(0, m_limit - m_bytes.size());
        m_bytes.append(iData, qsizetype(std::min(room, iSize)));
        return iSize;
    }

private:
    qsizetype m_limit;
    QByteArray m_bytes;
};

constexpr qsizetype kHeaderLimit = 64 * 1024;
} // namespace

void ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad, const TPop3Save& iSave,
                        TPop3ReceiveResult& oResult, const std::function<bool()>& iStop)
{
    oResult = {};
    oResult.OnServer = iClient.Stat();
    if (oResult.OnServer <= 0)
        return;
    QList<Pop3Entry> entries = iClient.Uidl();
    const bool byUid = !entries.isEmpty();
    if (byUid) {
        QSet<QString> onServer;
        for (const Pop3Entry& e : entries)
            onServer.insert(e.Uid);
        iSeen.KeepOnly(onServer);
    } else {
        // Nothing short of the whole message tells two messages apart: a
        // header block can be the same byte for byte.
        for (int n = 1; n <= oResult.OnServer; ++n)
            entries.append({n, QString(), 0});
    }
    const auto storedBefore = [&](const QString& iDigest) { return !byUid && iSeen.Contains(DigestName(iDigest)); };
    QSet<QString> digests; // of every message on the server, without UIDL
    bool everyMessage = true;
    for (const Pop3Entry& e : entries) {
        if (iStop && iStop()) {
            everyMessage = false;
            break;
        }
        if (byUid && iSeen.Contains(e.Uid)) {
            // That very message was stored by an earlier fetch.
            ++oResult.Known;
        } else {
            // Stored (file and index row) when iSave returns; an error ends
            // the fetch before the message is marked. A message the server
            // refuses (deleted meanwhile by another client, or one it cannot
            // give) stays there; the others are fetched.
            QString refused;
            bool deleted = false;
            const auto retrieve = [&](QIODevice& out) {
                try {
                    iClient.Retrieve(e.Number, out);
                } catch (const MailMessageRefused& r) {
                    refused = r.Text();
                    deleted = r.Deleted();
                    throw;
                }
            };
            TPop3Saved saved;
            try {
                saved = iSave(e.Uid, retrieve, storedBefore);
            } catch (...) {
                if (refused.isEmpty())
                    throw;
                everyMessage = false; // its digest is not known now
                oResult.Skipped.append({e.Number, refused, deleted, {}});
                // Who sent it and what about, so that the user knows which
                // mail waits; a deleted one has nothing more to give.
                if (!deleted) {
                    TFirstBytes header(kHeaderLimit);
                    if (iClient.Headers(e.Number, header))
                        oResult.Skipped.last().Header = header.Bytes();
                }
                continue;
            }
            const QString name = byUid ? e.Uid : DigestName(saved.Digest);
            iSeen.Add(name);
            if (!byUid)
                digests.insert(name);
            ++(saved.New ? oResult.Fetched : oResult.Known);
        }
        if (iDeleteAfterLoad)
            iClient.Delete(e.Number);
    }
    // The list forgets what the server no longer holds once every message
    // was read.
    if (!byUid && everyMessage)
        iSeen.KeepOnly(digests);
}

} // namespace Mail
