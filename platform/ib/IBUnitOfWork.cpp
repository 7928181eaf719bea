/*
 * Nests units of work on a transaction through numbered savepoints. A static table shared by the
 * units counts the open ones per transaction. Units have to end in reverse order of their start,
 * since the count names the savepoints.
 */
#include "platform/ib/IBUnitOfWork.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QHash>
#include <exception>

namespace {

// Units open per transaction; the depth names each one's savepoint.
QHash<const IBTransaction*, int>& OpenUnits()
{
    static QHash<const IBTransaction*, int> units;
    return units;
}

} // namespace

IBUnitOfWork::IBUnitOfWork(IBTransaction* transaction) : m_tr(transaction)
{
    m_tr->EnsureStarted();
    const int depth = OpenUnits().value(m_tr) + 1;
    m_savepoint = QStringLiteral("KC_WORK_%1").arg(depth);
    IBSQL::Exec(m_tr, QStringLiteral("savepoint ") + m_savepoint);
    // Counted only once the savepoint stands: if Exec throws, no destructor runs to take the count
    // back.
    OpenUnits()[m_tr] = depth;
}

IBUnitOfWork::~IBUnitOfWork()
{
    if (!m_open)
        return;
    try {
        IBSQL::Exec(m_tr, QStringLiteral("rollback to savepoint ") + m_savepoint);
        IBSQL::Exec(m_tr, QStringLiteral("release savepoint %1 only").arg(m_savepoint));
    } catch (const std::exception&) {
        // The error that brought us here is the one the user sees.
    }
    Leave();
}

void IBUnitOfWork::Commit()
{
    if (!m_open)
        return;
    IBSQL::Exec(m_tr, QStringLiteral("release savepoint %1 only").arg(m_savepoint));
    // Read before Leave lowers the count; 1 means no outer unit is open.
    const bool outermost = OpenUnits().value(m_tr) == 1;
    Leave();
    if (outermost)
        m_tr->CommitRetaining();
}

void IBUnitOfWork::Leave()
{
    m_open = false;
    if (--OpenUnits()[m_tr] <= 0)
        OpenUnits().remove(m_tr);
}
