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
    // The Message-ID field, unfolded; a blank cannot stand in a UIDL id, so
    // the two kinds of names never meet in one list.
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
    if (!id.isEmpty())
        return QStringLiteral("Message-ID ") + QString::fromUtf8(id);
    return QStringLiteral("Header ")
           + QString::fromLatin1(QCryptographicHash::hash(iHeader, QCryptographicHash::Sha1).toHex());
}

TPop3ReceiveResult ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad,
                                      const TPop3Save& iSave, const std::function<bool()>& iStop,
                                      const std::function<void(int)>& iOnStat)
{
    TPop3ReceiveResult result;
    result.OnServer = iClient.Stat();
    if (iOnStat)
        iOnStat(result.OnServer);
    if (result.OnServer <= 0)
        return result;
    QList<Pop3Entry> entries = iClient.Uidl();
    const bool byUid = !entries.isEmpty();
    if (byUid) {
        QSet<QString> onServer;
        for (const Pop3Entry& e : entries)
            onServer.insert(e.Uid);
        iSeen.KeepOnly(onServer);
    } else {
        for (int n = 1; n <= result.OnServer; ++n)
            entries.append({n, QString(), 0});
    }
    // Without UIDL the names are known only message by message: the list
    // forgets what the server no longer holds once every name was read.
    QSet<QString> keys;
    bool allKeys = !byUid;
    for (const Pop3Entry& e : entries) {
        if (iStop && iStop()) {
            allKeys = false;
            break;
        }
        QString key = e.Uid;
        if (!byUid) {
            if (const std::optional<QByteArray> header = iClient.Top(e.Number))
                key = Pop3HeaderKey(*header);
            else
                allKeys = false;
            keys.insert(key);
        }
        if (!key.isEmpty() && iSeen.Contains(key)) {
            ++result.Known;
        } else {
            iSave(key, [&](QIODevice& out) { iClient.Retrieve(e.Number, out); });
            if (!key.isEmpty())
                iSeen.Add(key);
            ++result.Fetched;
        }
        if (iDeleteAfterLoad)
            iClient.Delete(e.Number);
    }
    if (allKeys)
        iSeen.KeepOnly(keys);
    return result;
}

} // namespace Mail
