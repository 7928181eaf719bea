/*
 * Keeps a list of items per folder in memory, in front of ReadFolder, WriteItem and RemoveItem.
 * Save and Delete call storage first and change the list afterwards, so an exception from storage
 * leaves the list as it was.
 */
#include "sync/pim/PimListStore.h"

namespace Pim {

int TPimListStore::Count(TPimFolder iFolder) const { return int(m_Lists.value(int(iFolder)).size()); }

TPimItem TPimListStore::Item(TPimFolder iFolder, int iIndex)
{
    const QList<TPimItem>& list = m_Lists[int(iFolder)];
    // Indexes are 1-based: with three items, 3 reads at(2), while 0 and 4 throw.
    if (iIndex < 1 || iIndex > list.size())
        throw EPimError(PimItemMissingText().toStdString());
    return list.at(iIndex - 1);
}

void TPimListStore::OpenFolder(TPimFolder iFolder)
{
    // Dropped first, so a throwing ReadFolder leaves the folder empty, not stale.
    m_Lists.remove(int(iFolder));
    m_Lists.insert(int(iFolder), ReadFolder(iFolder));
}

void TPimListStore::Save(TPimItem& ioItem)
{
    const bool isNew = ioItem.EntryID.isEmpty();
    // Works on a copy: if WriteItem throws, the caller's item is unchanged.
    TPimItem written = ioItem;
    written.LastModificationTime = SaveTime(ioItem.LastModificationTime);
    WriteItem(written);
    // Written as its text stands: its time is the one the text holds.
    if (written.SourceAsItStands)
        written.LastModificationTime = ioItem.LastModificationTime;
    written.SourceAsItStands = false;
    ioItem = written;
    QList<TPimItem>& list = m_Lists[int(ioItem.Folder())];
    if (!isNew) {
        for (TPimItem& item : list)
            if (item.EntryID == ioItem.EntryID) {
                item = ioItem;
                return;
            }
    }
    // Also reached by an item with an EntryID the list lacks.
    list.append(ioItem);
}

void TPimListStore::Delete(const TPimItem& iItem)
{
    if (iItem.EntryID.isEmpty())
        throw EPimError(PimItemMissingText().toStdString());
    RemoveItem(iItem);
    QList<TPimItem>& list = m_Lists[int(iItem.Folder())];
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).EntryID == iItem.EntryID) {
            // Later items move down one index.
            list.removeAt(i);
            break;
        }
}

} // namespace Pim
