/*
 * Keeps each folder's items in a hash of lists, with one ID counter and one clock shared by all
 * folders, so a run repeats exactly. Put stores items directly, while WriteItem and RemoveItem
 * find them by EntryID and throw when it is absent.
 */
#include "sync/pim/PimFakeStore.h"

namespace Pim {

void TPimFakeStore::Connect()
{
    if (!m_ConnectError.isEmpty())
        throw EPimError(m_ConnectError.toStdString());
}

void TPimFakeStore::SetFolderError(TPimFolder iFolder, const QString& iMessage)
{
    m_FolderErrors.insert(int(iFolder), iMessage);
}

QString TPimFakeStore::Put(TPimFolder iFolder, TPimItem iItem)
{
    // The number is padded to six digits, so 12 gives "fake-000012".
    iItem.EntryID = QStringLiteral("fake-%1").arg(m_NextID++, 6, 10, QLatin1Char('0'));
    m_Clock = m_Clock.addSecs(1);
    iItem.LastModificationTime = m_Clock;
    iItem.StoredTime = m_Clock;
    m_Stored[int(iFolder)].append(iItem);
    return iItem.EntryID;
}

QList<TPimItem> TPimFakeStore::ReadFolder(TPimFolder iFolder)
{
    const QString error = m_FolderErrors.value(int(iFolder));
    if (!error.isEmpty())
        throw EPimError(error.toStdString());
    // A folder without an entry yields an empty list, and value() adds none to the hash.
    return m_Stored.value(int(iFolder));
}

QDateTime TPimFakeStore::SaveTime(const QDateTime&)
{
    // Advanced before it is returned, so a first save gets 00:00:01; the previous time is ignored.
    m_Clock = m_Clock.addSecs(1);
    return m_Clock;
}

void TPimFakeStore::WriteItem(TPimItem& ioItem)
{
    // Written at the moment of the save's time (its clock).
    ioItem.StoredTime = ioItem.LastModificationTime;
    QList<TPimItem>& stored = m_Stored[int(ioItem.Folder())];
    // An empty EntryID marks a new item; the caller gets the ID through ioItem.
    if (ioItem.EntryID.isEmpty()) {
        ioItem.EntryID = QStringLiteral("fake-%1").arg(m_NextID++, 6, 10, QLatin1Char('0'));
        stored.append(ioItem);
        return;
    }
    for (TPimItem& item : stored)
        if (item.EntryID == ioItem.EntryID) {
            item = ioItem;
            return;
        }
    throw EPimError(PimItemMissingText().toStdString());
}

void TPimFakeStore::RemoveItem(const TPimItem& iItem)
{
    QList<TPimItem>& stored = m_Stored[int(iItem.Folder())];
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (stored.at(i).EntryID == iItem.EntryID) {
            stored.removeAt(i);
            return;
        }
    throw EPimError(PimItemMissingText().toStdString());
}

} // namespace Pim
