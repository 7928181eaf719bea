#include "mail/transport/Pop3Receive.h"

#include "mail/transport/Pop3Client.h"

#include "core/language/Global_Language.h"

#include <QBuffer>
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

TPop3ReceiveResult ReceiveNewMessages(Pop3Client& iClient, TPop3SeenList& iSeen, bool iDeleteAfterLoad,
                                      const std::function<void(const QByteArray&)>& iSave,
                                      const std::function<bool()>& iStop, const std::function<void(int)>& iOnStat)
{
    TPop3ReceiveResult result;
    result.OnServer = iClient.Stat();
    if (iOnStat)
        iOnStat(result.OnServer);
    if (result.OnServer <= 0)
        return result;
    const QList<Pop3Entry> entries = iClient.Uidl();
    QSet<QString> onServer;
    for (const Pop3Entry& e : entries)
        onServer.insert(e.Uid);
    iSeen.KeepOnly(onServer);
    for (const Pop3Entry& e : entries) {
        if (iStop && iStop())
            break;
        if (iSeen.Contains(e.Uid)) {
            ++result.Known;
        } else {
            QByteArray bytes;
            {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                iClient.Retrieve(e.Number, buffer);
            }
            iSave(bytes);
            iSeen.Add(e.Uid);
            ++result.Fetched;
        }
        if (iDeleteAfterLoad)
            iClient.Delete(e.Number);
    }
    return result;
}

} // namespace Mail
