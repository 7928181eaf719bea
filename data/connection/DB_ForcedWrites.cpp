#include "data/connection/DB_ForcedWrites.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A transaction of its own on the connection, started at once.
struct TForcedWritesTransaction : IBTransaction {
    explicit TForcedWritesTransaction(IBDatabase* db, const QStringList& params = DefaultParams())
    {
        SetDefaultDatabase(db);
        Params = params;
        StartTransaction();
    }
};

// --- forced writes -----------------------------------------------------------
//
// The import loads with the database's forced writes off, as gbak's restore
// does: the pages go to the disk when the system sees fit instead of each at
// once. A mark in the database, the sequence below, says that an import
// switched them off. The import switches them on again and removes the mark
// at its end; should the import end before (the process killed), the next
// login does (RestoreForcedWritesAfterImport), and so does the next import.
// Forced writes that the administrator switched off stay off.
const QString ForcedWritesMark = QStringLiteral("KC_IMPORT_FORCED_WRITES");

bool HasForcedWritesMark(IBDatabase* db)
{
    TForcedWritesTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                            QStringLiteral("nowait")});
    return IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
                              {{QStringLiteral("N"), ForcedWritesMark}})
               .toInt()
           > 0;
}

void SetForcedWritesMark(IBDatabase* db, bool present)
{
    TForcedWritesTransaction tr(db);
    IBSQL::Exec(&tr, (present ? QStringLiteral("create sequence ") : QStringLiteral("drop sequence ")) + ForcedWritesMark);
    tr.Commit();
}

// Forced writes are a setting of the database that an attachment of the
// owner or the administrator changes as it attaches.
void SwitchForcedWrites(IBDatabase* db, bool on)
{
    db->ChangeSetting(QStringLiteral("force_write"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The pages written while forced writes were off, on the disk: for a
// database file of this machine (the engine does not write them through
// when forced writes come on again).
void SyncDatabaseFile(const QString& name)
{
    if (!QFileInfo(name).isFile())
        return;
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

TForcedWritesOff::TForcedWritesOff(IBDatabase* db) : m_db(db)
{
    try {
        const bool marked = HasForcedWritesMark(db);
        if (!marked && !db->ForcedWrites())
            return;
        if (!marked)
            SetForcedWritesMark(db, true);
        m_switched = true;
        SwitchForcedWrites(db, false);
    } catch (const EIBError&) {
        // loaded with forced writes
    }
}

TForcedWritesOff::~TForcedWritesOff()
{
    if (m_switched)
        RestoreForcedWritesAfterImport(m_db);
}

void RestoreForcedWritesAfterImport(IBDatabase* db)
{
    try {
        if (!HasForcedWritesMark(db))
            return;
        SwitchForcedWrites(db, true);
        SyncDatabaseFile(db->DatabaseName);
        SetForcedWritesMark(db, false);
    } catch (const EIBError&) {
        // not the administrator, or the database refused: the mark stays
        // for the next login
    }
}
