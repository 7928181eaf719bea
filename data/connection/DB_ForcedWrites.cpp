#include "data/connection/DB_ForcedWrites.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

// --- forced writes -----------------------------------------------------------
//
// The import loads with the database's forced writes off, as gbak's restore
// does: the pages go to the disk when the system sees fit instead of each at
// once. A mark in the database, the sequence below, says that an import
// switched them off. The import switches them on again and removes the mark
// at its end; should the import end before (the process killed), the next
// login does (RestoreForcedWritesAfterImport), and so does the next import.
// Forced writes that the administrator switched off stay off. They change
// only where the connection is alone with the database (see
// IBDatabase::ChangeSetting); otherwise they stay as they are, and so does
// the mark.
const QString ForcedWritesMark = QStringLiteral("KC_IMPORT_FORCED_WRITES");

bool HasForcedWritesMark(IBDatabase* db)
{
    IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                            QStringLiteral("nowait")});
    return IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
                              {{QStringLiteral("N"), ForcedWritesMark}})
               .toInt()
           > 0;
}

void SetForcedWritesMark(IBDatabase* db, bool present)
{
    IBOwnTransaction tr(db);
    IBSQL::Exec(&tr, (present ? QStringLiteral("create sequence ") : QStringLiteral("drop sequence ")) + ForcedWritesMark);
    tr.Commit();
}

// Forced writes are a setting of the database that an attachment of the
// owner or the administrator changes as it attaches, alone with the
// database: false where another attachment stands (the setting stays).
bool SwitchForcedWrites(IBDatabase* db, bool on)
{
    return db->ChangeSetting(QStringLiteral("force_write"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The pages written while forced writes were off, on the disk: for a
// database file of this machine (the engine does not write them through
// when forced writes come on again).
// Long work open on the database serves its window meanwhile.
void SyncDatabaseFile(IBDatabase* db)
{
    const QString name = db->DatabaseName;
    if (!QFileInfo(name).isFile())
        return;
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    IBLongWork::Run(db, [fd] { ::fsync(fd); });
    ::close(fd);
}

} // namespace

bool ForcedWritesLeftOff(IBDatabase* db)
{
    try {
        return HasForcedWritesMark(db);
    } catch (const EIBError&) {
        return false;
    }
}

TForcedWritesOff::TForcedWritesOff(IBDatabase* db) : m_db(db)
{
    try {
        const bool marked = HasForcedWritesMark(db);
        if (!marked && !db->ForcedWrites())
            return;
        if (!marked)
            SetForcedWritesMark(db, true);
        m_switched = true;
        if (!SwitchForcedWrites(db, false) && !marked) {
            // another attachment stands: loaded with forced writes
            m_switched = false;
            SetForcedWritesMark(db, false);
        }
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
        if (!HasForcedWritesMark(db) || !SwitchForcedWrites(db, true))
            return;
        SyncDatabaseFile(db);
        SetForcedWritesMark(db, false);
    } catch (const EIBError&) {
        // not the administrator, or the database refused: the mark stays
        // for the next login (as where another attachment stands)
    }
}

// --- plain indexes -------------------------------------------------------
//
// An import that empties the tables loads them (those of narrow rows) with
// their plain indexes off and builds these afterwards, each from a pass over
// its table, as gbak's restore does: kept up row by row, such indexes cost
// the load more than building them after it. Unique indexes and those of
// keys stay on, so that a duplicate row is refused with its file and line.
// The transactions do not wait: where another workplace uses a table, the
// indexes stay as they are. The sequence below is the mark; its description
// names the indexes switched off, one per line, so that an index the
// administrator switched off himself stays off.
namespace {

const QString IndexesMark = QStringLiteral("KC_IMPORT_INDEXES");

// The indexes the mark names; nothing without a mark.
std::optional<QStringList> MarkedIndexes(IBTransaction* tr)
{
    const QList<QVariantList> rows = IBSQL::SelectRows(
        tr, QStringLiteral("select RDB$DESCRIPTION from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
        {{QStringLiteral("N"), IndexesMark}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString IndexStateSQL(const QString& index, bool active)
{
    return QStringLiteral("alter index ") + IBQuotedIdentifier(index)
           + (active ? QStringLiteral(" active") : QStringLiteral(" inactive"));
}

// Switches the indexes of the mark on again (the commit builds them) and
// removes the mark, as one transaction. An index gone since stays gone.
bool BuildMarkedIndexes(IBDatabase* db)
{
    try {
        IBOwnTransaction tr(db);
        const std::optional<QStringList> marked = MarkedIndexes(&tr);
        if (!marked)
            return true;
        for (const QString& index : *marked)
            if (IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = :I"),
                                   {{QStringLiteral("I"), index}})
                    .toInt()
                > 0)
                IBSQL::Exec(&tr, IndexStateSQL(index, true));
        IBSQL::Exec(&tr, QStringLiteral("drop sequence ") + IndexesMark);
        tr.Commit();
        return true;
    } catch (const EIBError&) {
        // not the administrator, or the database refused: the mark stays
        // for the next login
        return false;
    }
}

} // namespace

TPlainIndexesOff::TPlainIndexesOff(IBDatabase* db, const QStringList& tables, const QStringList& rewritten) : m_db(db)
{
    try {
        IBOwnTransaction tr(db);
        const std::optional<QStringList> marked = MarkedIndexes(&tr);
        QStringList names = marked.value_or(QStringList());
        // The active indexes, each with whether it is plain.
        const QList<QVariantList> rows = IBSQL::SelectRows(
            &tr, QStringLiteral("select trim(i.RDB$INDEX_NAME), trim(i.RDB$RELATION_NAME), "
                                "iif(coalesce(i.RDB$UNIQUE_FLAG, 0) = 0 and i.RDB$FOREIGN_KEY is null "
                                "and not exists (select 1 from RDB$RELATION_CONSTRAINTS c "
                                "where c.RDB$INDEX_NAME = i.RDB$INDEX_NAME), 1, 0) from RDB$INDICES i "
                                "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0"));
        QStringList off;
        for (const QVariantList& row : rows)
            if ((row.value(2).toInt() == 1 && tables.contains(row.value(1).toString(), Qt::CaseInsensitive))
                || rewritten.contains(row.value(0).toString(), Qt::CaseInsensitive))
                off << row.value(0).toString();
        m_switched = marked.has_value();
        if (off.isEmpty())
            return;
        if (!marked)
            IBSQL::Exec(&tr, QStringLiteral("create sequence ") + IndexesMark);
        names << off;
        IBSQL::Exec(&tr, QStringLiteral("comment on sequence ") + IndexesMark + QStringLiteral(" is ")
                             + IBQuotedStr(names.join(QLatin1Char('\n'))));
        for (const QString& index : std::as_const(off))
            IBSQL::Exec(&tr, IndexStateSQL(index, false));
        tr.Commit();
        m_switched = true;
    } catch (const EIBError&) {
        // loaded with the indexes (or those of an earlier import's mark)
    }
}

TPlainIndexesOff::~TPlainIndexesOff()
{
    if (m_switched)
        Build();
}

bool TPlainIndexesOff::Build()
{
    m_switched = false;
    return BuildMarkedIndexes(m_db);
}

void RestorePlainIndexesAfterImport(IBDatabase* db)
{
    BuildMarkedIndexes(db);
}

QStringList IndexesLeftOff(IBDatabase* db)
{
    try {
        IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                QStringLiteral("rec_version"), QStringLiteral("nowait")});
        return MarkedIndexes(&tr).value_or(QStringList());
    } catch (const EIBError&) {
        return {};
    }
}
