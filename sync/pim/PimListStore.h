#pragma once
// The part the stores share: each opened folder's items in a list, read
// whole by OpenFolder; Save and Delete keep the list as the store's own
// write and removal leave it.

#include "sync/pim/PimStore.h"

#include <QHash>

namespace Pim {

class TPimListStore : public IPimStore {
public:
    int Count(TPimFolder iFolder) const override;
    TPimItem Item(TPimFolder iFolder, int iIndex) override;
    void OpenFolder(TPimFolder iFolder) override;
    void Save(TPimItem& ioItem) override;
    void Delete(const TPimItem& iItem) override;

protected:
    // The folder's items in their order; EPimError for the folder only.
    virtual QList<TPimItem> ReadFolder(TPimFolder iFolder) = 0;
    // Writes the item: a new one gets its EntryID; ioItem's
    // LastModificationTime is set before the call (NextModificationTime).
    virtual void WriteItem(TPimItem& ioItem) = 0;
    virtual void RemoveItem(const TPimItem& iItem) = 0;
    // The time a save gives the item; the fake counts its own.
    virtual QDateTime SaveTime(const QDateTime& iPrevious) { return NextModificationTime(iPrevious); }
    void ClearFolders() { m_Lists.clear(); }

private:
    QHash<int, QList<TPimItem>> m_Lists;
};

} // namespace Pim
