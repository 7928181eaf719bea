/*
 * Wraps the database side of project templates: each function gets its transaction and tenant from
 * the caller and keeps no state. Saving and loading are single stored procedure calls that commit
 * at once, so no separate commit is needed. ReadVariantDueDate and VariantOffset share
 * VariantNullDate as the mark for a missing date.
 */
#include "projects/templates/PJ_Variants.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

namespace kc::projects {

// A marker, not a due date: a template really due on this day would be treated as having none.
QDate VariantNullDate() { return QDate(1901, 1, 1); }

std::optional<TVariantName> FindVariant(IBTransaction* iTr, int iMANDAT, const QString& iName)
{
    // Should several stored names differ only in case, the order makes the lowest number win.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTr,
        QStringLiteral("select PRJVAR, PRVTXT from T_PJ00010 where MANDAT = :MANDAT and upper(PRVTXT) = upper(:NAME) "
                       "order by PRJVAR"),
        {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("NAME"), iName}});
    if (rows.isEmpty())
        return std::nullopt;
    return TVariantName{rows.first().value(0).toInt(), rows.first().value(1).toString()};
}

int NextVariantNumber(IBTransaction* iTr, int iMANDAT)
{
    return IBSQL::SelectValue(iTr, QStringLiteral("select PRJVAR from P_PJ00010N(:MANDAT)"),
                              {{QStringLiteral("MANDAT"), iMANDAT}})
        .toInt();
}

// Trimming comes first, so leading blanks do not use up any of the 50 characters.
QString VariantNameOf(const QString& iTyped) { return iTyped.trimmed().left(50); }

void SaveVariant(IBTransaction* iTr, int iMANDAT, int iPRJNUM, int iPRJVAR, const QString& iName)
{
    IBSQL::Exec(iTr, QStringLiteral("execute procedure P_PJ00011A(:MANDAT, :PRJNUM, :PRJVAR, :PRVTXT)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("PRJNUM"), iPRJNUM},
                 {QStringLiteral("PRJVAR"), iPRJVAR},
                 {QStringLiteral("PRVTXT"), iName}});
    // Makes the template permanent together with anything else pending on this transaction, which
    // stays usable.
    iTr->CommitRetaining();
}

QStringList VariantLoadTables()
{
    return {QStringLiteral("T_PJ00003"), QStringLiteral("T_PJ00020"), QStringLiteral("T_PJ00040")};
}

void LoadVariant(IBTransaction* iTr, int iMANDAT, int iPRJNUM, int iPRJVAR, int iOffset)
{
    IBSQL::Exec(iTr, QStringLiteral("execute procedure P_PJ00011B(:MANDAT, :PRJNUM, :PRJVAR, :OFFSET)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("PRJNUM"), iPRJNUM},
                 {QStringLiteral("PRJVAR"), iPRJVAR},
                 {QStringLiteral("OFFSET"), iOffset}});
    iTr->CommitRetaining();
}

QDate ReadVariantDueDate(IBTransaction* iTr, int iMANDAT, int iPRJVAR)
{
    // Only rows with REFPAR -1 count. An aggregate without grouping returns one row even when
    // nothing matches; its null becomes an invalid date, which the return below turns into the
    // marker.
    const QDate day = IBSQL::SelectValue(iTr,
                                         QStringLiteral("select\n"
                                                        "  max(A.ERLDAT)\n"
                                                        "from  T_PJ00011 A\n"
                                                        "where A.MANDAT = :MANDAT\n"
                                                        "and   A.PRJVAR = :PRJVAR\n"
                                                        "and   A.REFPAR = -1"),
                                         {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("PRJVAR"), iPRJVAR}})
                          .toDate();
    return day.isValid() ? day : VariantNullDate();
}

int VariantOffset(const QDate& iVARDAT, const QDate& iProjectDate)
{
    // A missing date on either side means no shift; counting from the marker would move dates by
    // decades.
    if (!iVARDAT.isValid() || iVARDAT == VariantNullDate() || !iProjectDate.isValid())
        return 0;
    return int(iVARDAT.daysTo(iProjectDate));
}

} // namespace kc::projects
