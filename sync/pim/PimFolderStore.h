#pragma once
// The groupware store in a local folder (vdir layout): the subfolders
// "contacts", "calendar" and "tasks", one file per item (a .vcf per contact,
// a .ics per appointment or task). The EntryID is the file's name; a new item
// gets "<UID>.vcf" or "<UID>.ics" (a random name where that is taken). A
// name that would leave its folder (a
// path, "..", a link) is refused: no file outside the folders is ever read,
// written or removed. Needs no server; the folders are made on Connect.

#include "sync/pim/PimListStore.h"

namespace Pim {

class TPimFolderStore : public TPimListStore {
public:
    explicit TPimFolderStore(const QString& iRoot);

    void Connect() override;
    void Disconnect() override { ClearFolders(); }
    QString Identity() const override;

    // The folder of a default folder ("<root>/contacts", ...).
    QString FolderPath(TPimFolder iFolder) const;

protected:
    QList<TPimItem> ReadFolder(TPimFolder iFolder) override;
    void WriteItem(TPimItem& ioItem) override;
    void RemoveItem(const TPimItem& iItem) override;

private:
    // The path of an item's file; EPimError when the name would leave the folder.
    QString ItemPath(TPimFolder iFolder, const QString& iName) const;
    QString m_Root;
};

// A name that is one plain file name inside its folder (no separator, not
// "." or "..", no leading dot, no control character).
bool IsPlainItemName(const QString& iName);

// The text for a folder that cannot be read or written.
QString PimFolderErrorText(const QString& iPath);

} // namespace Pim
