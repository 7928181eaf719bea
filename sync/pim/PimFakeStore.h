#pragma once
// A store in memory for the tests: deterministic entry IDs ("fake-000001",
// ...) and modification times (from 2026-01-01 00:00:00 UTC, one second
// more with every save), which are also the times it tells of its writes, a
// folder that can be made to fail, items of any kind put into any folder.

#include "sync/pim/PimListStore.h"

#include <QSet>

namespace Pim {

class TPimFakeStore : public TPimListStore {
public:
    void Connect() override;
    void Disconnect() override {}
    QString Identity() const override { return QStringLiteral("fake"); }

    // Connect fails with iMessage (empty: connects).
    void SetConnectError(const QString& iMessage) { m_ConnectError = iMessage; }
    // OpenFolder of iFolder fails with iMessage (empty: opens).
    void SetFolderError(TPimFolder iFolder, const QString& iMessage);
    // Puts an item, of whatever kind, into iFolder's stored items (seen by
    // the next OpenFolder); returns its EntryID.
    QString Put(TPimFolder iFolder, TPimItem iItem);

protected:
    QList<TPimItem> ReadFolder(TPimFolder iFolder) override;
    void WriteItem(TPimItem& ioItem) override;
    void RemoveItem(const TPimItem& iItem) override;
    QDateTime SaveTime(const QDateTime& iPrevious) override;

private:
    QHash<int, QList<TPimItem>> m_Stored;
    QHash<int, QString> m_FolderErrors;
    QString m_ConnectError;
    int m_NextID = 1;
    QDateTime m_Clock = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
};

} // namespace Pim
