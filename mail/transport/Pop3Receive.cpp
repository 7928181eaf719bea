#include "mail/transport/Pop3Receive.h"

#include "mail/transport/Pop3Client.h"

#include "core/language/Global_Language.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QString Pop3HeaderKey(const QByteArray& iHeader)
{
    // The Message-ID field, unfolded, and the digest of the whole block: a
    // blank cannot stand in a UIDL id, so the two kinds of names never meet
    // in one list.
    bool inId = false;
    QByteArray id;
    for (const QByteArray& line : iHeader.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (inId && (l.startsWith(' ') || l.startsWith('\t'))) {
            id += l.trimmed();
            continue;
        }
        if (inId || l.isEmpty())
            break;
        if (l.toLower().startsWith("message-id:")) {
            inId = true;
            id = l.mid(11).trimmed();
        }
    }
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(iHeader, QCryptographicHash::Sha1).toHex());
    if (!id.isEmpty())
        return QStringLiteral("Message-ID ") + QString::fromUtf8(id) + QLatin1Char(' ') + digest;
    return QStringLiteral("Header ") + digest;
}

TPop3ReceiveResult ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad,
                                      const TPop3Save& iSave, const std::function<bool()>& iStop,
                                      const std::function<void(int, int)>& iOnCount)
{
    TPop3ReceiveResult result;
    result.OnServer = iClient.Stat();
    if (result.OnServer <= 0) {
        if (iOnCount)
            iOnCount(result.OnServer, 0);
        return result;
    }
    QList<Pop3Entry> entries = iClient.Uidl();
    const bool byUid = !entries.isEmpty();
    if (byUid) {
        QSet<QString> onServer;
        for (const Pop3Entry& e : entries)
            onServer.insert(e.Uid);
        iSeen.KeepOnly(onServer);
    } else {
        // Without UIDL every message's name is read first (its header
        // block), so that the run knows what is new before it fetches.
        bool allKeys = true;
        QSet<QString> keys;
        for (int n = 1; n <= result.OnServer; ++n) {
            if (iStop && iStop())
                return result;
            QString key;
            if (const std::optional<QByteArray> header = iClient.Top(n))
                key = Pop3HeaderKey(*header);
            else
                allKeys = false;
            entries.append({n, key, 0});
            keys.insert(key);
        }
        // The list forgets what the server no longer holds once every
        // name was read.
        if (allKeys)
            iSeen.KeepOnly(keys);
    }
    int toFetch = 0;
    for (const Pop3Entry& e : entries)
        if (e.Uid.isEmpty() || !iSeen.Contains(e.Uid))
            ++toFetch;
    if (iOnCount)
        iOnCount(result.OnServer, toFetch);
    for (const Pop3Entry& e : entries) {
        if (iStop && iStop())
            break;
        const QString& key = e.Uid;
        if (!key.isEmpty() && iSeen.Contains(key)) {
            // That very message was stored by an earlier run.
            ++result.Known;
        } else {
            // Stored (file and index row) when iSave returns; an error ends
            // the fetch before the message is marked.
            iSave(key, [&](QIODevice& out) { iClient.Retrieve(e.Number, out); });
            if (!key.isEmpty())
                iSeen.Add(key);
            ++result.Fetched;
        }
        if (iDeleteAfterLoad)
            iClient.Delete(e.Number);
    }
    return result;
}

} // namespace Mail
