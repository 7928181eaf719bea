#include "data/connection/DB_Unconfirmed.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBRule.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

void MarkUnconfirmed(IBTransaction* iTransaction, const QString& iTable, const QString& iKeyColumn, int iMANDAT,
                     int iNumber)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_SY00020 (TABNAM, KEYCOL, MANDAT, RECNUM) values (:T, :K, :M, :N)"),
                {{QStringLiteral("T"), IBIdentifier(iTable)},
                 {QStringLiteral("K"), IBIdentifier(iKeyColumn)},
                 {QStringLiteral("M"), iMANDAT},
                 {QStringLiteral("N"), iNumber}});
}

void ForgetUnconfirmed(IBTransaction* iTransaction, const QString& iTable, int iMANDAT, int iNumber, bool iCommit)
{
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_SY00020 where TABNAM = :T and MANDAT = :M and RECNUM = :N"),
                {{QStringLiteral("T"), iTable.toUpper()}, {QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), iNumber}});
    if (iCommit)
        iTransaction->CommitRetaining();
}

namespace {

// Whether the table has the column: the mark names both, and only a column
// of the table is put into the statement.
bool HasColumn(IBTransaction* tr, const QString& table, const QString& column)
{
    return IBSQL::SelectValue(tr,
                              QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                                             "and RDB$FIELD_NAME = :C"),
                              {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}})
               .toInt()
        > 0;
}

// A new contact that appointments or to-dos made from it refer to stays, as
// its editor keeps it.
bool Referred(IBTransaction* tr, const QString& table, int mandat, int number)
{
    if (table != QLatin1String("T_KT00001"))
        return false;
    return IBSQL::SelectValue(tr,
                              QStringLiteral("select count(*) from RDB$DATABASE where exists (select 1 from T_CL00001 "
                                             "where MANDAT = :M and REFTYP = 'KON' and REFNUM = :N) or exists (select "
                                             "1 from T_TD00001 where MANDAT = :M and REFTYP = 'KON' and REFNUM = :N)"),
                              {{QStringLiteral("M"), mandat}, {QStringLiteral("N"), number}})
               .toInt()
        > 0;
}

} // namespace

int RemoveUnconfirmedRecords(IBTransaction* iTransaction)
{
    // The marks of the user's sessions that ended; the database shows a
    // user his own sessions.
    // A transaction of its own: the sessions as they are now (the monitoring
    // tables hold still for the life of a transaction).
    IBOwnTransaction look(iTransaction->DefaultDatabase());
    const QList<QVariantList> marks = IBSQL::SelectRows(
        &look, QStringLiteral("select trim(TABNAM), trim(KEYCOL), MANDAT, RECNUM from T_SY00020 A "
                                     "where A.SYSUSR = current_user and (A.ATTACH is null or not exists "
                                     "(select 1 from MON$ATTACHMENTS M where M.MON$ATTACHMENT_ID = A.ATTACH)) "
                                     "order by A.SYSDAT desc"));
    look.Commit();
    int removed = 0;
    for (const QVariantList& mark : marks) {
        const QString table = mark.value(0).toString();
        const QString key = mark.value(1).toString();
        const int mandat = mark.value(2).toInt();
        const int number = mark.value(3).toInt();
        try {
            if (!HasColumn(iTransaction, table, key) || !HasColumn(iTransaction, table, QStringLiteral("MANDAT"))) {
                ForgetUnconfirmed(iTransaction, table, mandat, number);
                continue;
            }
            if (!Referred(iTransaction, table, mandat, number)) {
                try {
                    IBSQL::Exec(iTransaction,
                                QStringLiteral("delete from ") + IBIdentifier(table)
                                    + QStringLiteral(" where MANDAT = :M and ") + IBIdentifier(key)
                                    + QStringLiteral(" = :N"),
                                {{QStringLiteral("M"), mandat}, {QStringLiteral("N"), number}});
                    ++removed;
                } catch (const EIBError& e) {
                    // An address stays with what the user confirmed from it
                    // (the refused statement changed nothing).
                    if (!KeptForConfirmedRecords(e))
                        throw;
                }
            }
            ForgetUnconfirmed(iTransaction, table, mandat, number);
        } catch (const EIBError&) {
            // Left for the next start (a lock of another session, a right
            // taken away meanwhile).
            iTransaction->RollbackRetaining();
        }
    }
    return removed;
}

bool KeptForConfirmedRecords(const EIBError& iError)
{
    return IBRule::Name(iError) == QLatin1String("E_AD00001");
}
