/*
 * Reads a member's hours month by month for one year and adds users to a project, with two small
 * helpers for the member windows. ReadMemberMonths first builds twelve empty months and then lays
 * the booked and the planned sums over them, so a month without rows is still in the result.
 * AddMembers writes and commits user by user and hands back those who were already members.
 */
#include "projects/members/PJ_Members.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

namespace kc::projects {

QList<TMemberMonth> ReadMemberMonths(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QString& iSYSUSR, int iYear)
{
    QList<TMemberMonth> months;
    for (int m = 1; m <= 12; ++m) {
        TMemberMonth month;
        month.SYSDAT = QDate(iYear, m, 1);
        // The month key is year times 100 plus month, so March 2024 is 202403.
        month.SYSMON = iYear * 100 + m;
        months << month;
    }
    const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT},
                                {QStringLiteral("PRJNUM"), iPRJNUM},
                                {QStringLiteral("SYSUSR"), iSYSUSR},
                                {QStringLiteral("YEAR"), iYear}};
    // Turns a month key back into an entry of the list: 202403 gives year 2024 and index 2.
    // Another year, or a month outside 1 to 12 such as 202413, gives null and the row is skipped.
    // The pointer leads into the list, so no entry may be added while it is in use.
    const auto monthOf = [&months](const QVariant& iKey) -> TMemberMonth* {
        const int index = iKey.toInt() % 100 - 1;
        if (iKey.toInt() / 100 != months.first().SYSDAT.year() || index < 0 || index >= 12)
            return nullptr;
        return &months[index];
    };
    const QList<QVariantList> booked = IBSQL::SelectRows(iTr,
                                                         QStringLiteral("select\n"
                                                                        "  A.SYSMON                    ,\n"
                                                                        "  sum(A.ZEISTD) as IST_ZEISTD  \n"
                                                                        "from  T_PJ00030 A\n"
                                                                        "where A.MANDAT = :MANDAT\n"
                                                                        "and   A.PRJNUM = :PRJNUM\n"
                                                                        "and   A.SYSUSR = :SYSUSR\n"
                                                                        "and   A.SYSYEA = :YEAR\n"
                                                                        "group by\n"
                                                                        "  A.SYSMON"),
                                                         params);
    for (const QVariantList& row : booked)
        if (TMemberMonth* month = monthOf(row.value(0)))
            month->IST_ZEISTD = row.value(1).toDouble();
    // A plan row without a user is compared as '', so asking for that user collects the hours
    // planned for nobody. The condition on REFPAR drops rows with -1 and, by the rules of SQL,
    // also those where it is null.
    const QList<QVariantList> planned =
        IBSQL::SelectRows(iTr,
                          QStringLiteral("select\n"
                                         "  A.ERLMON                        ,\n"
                                         "  sum(A.PLN_ZEISTD) as PLN_ZEISTD ,\n"
                                         "  sum(A.PLN_ZEIERL) as PLN_ZEIERL  \n"
                                         "from  T_PJ00003 A\n"
                                         "where A.MANDAT = :MANDAT\n"
                                         "and   A.PRJNUM = :PRJNUM\n"
                                         "and   coalesce(A.SYSUSR, '') = :SYSUSR\n"
                                         "and   A.ERLYEA = :YEAR\n"
                                         "and   A.REFPAR <> -1\n"
                                         "group by\n"
                                         "  A.ERLMON"),
                          params);
    for (const QVariantList& row : planned) {
        // Only the planned values are set here, so booked hours already entered for the month
        // stay.
        if (TMemberMonth* month = monthOf(row.value(0))) {
            month->PLN_ZEISTD = row.value(1).toDouble();
            month->PLN_ZEIERL = row.value(2).toDouble();
        }
    }
    return months;
}

QStringList AddMembers(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QStringList& iUsers)
{
    QStringList present;
    for (const QString& user : iUsers) {
        // Case is ignored, so "Meier" is found when "MEIER" is already a member. A user named
        // twice in iUsers is inserted the first time and reported as present the second.
        const bool exists = IBSQL::SelectValue(iTr,
                                               QStringLiteral("select count(*) from T_PJ00020 where MANDAT = :MANDAT "
                                                              "and PRJNUM = :PRJNUM and upper(SYSUSR) = upper(:SYSUSR)"),
                                               {{QStringLiteral("MANDAT"), iMANDAT},
                                                {QStringLiteral("PRJNUM"), iPRJNUM},
                                                {QStringLiteral("SYSUSR"), user}})
                                .toInt()
            > 0;
        if (exists) {
            present << user;
            // Someone already present does not stop the run: with A, B and C where B is a member,
            // A and C are added and B is returned.
            continue;
        }
        IBSQL::Exec(iTr,
                    QStringLiteral("insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (:MANDAT, :PRJNUM, :SYSUSR)"),
                    {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("PRJNUM"), iPRJNUM}, {QStringLiteral("SYSUSR"), user}});
        // Commits after each user and keeps the transaction open for the next. If a later insert
        // fails, the members added before it remain.
        iTr->CommitRetaining();
    }
    return present;
}

bool MemberDeletionIsEmpty(int iSelectedCount, const QString& iFocusedUser)
{
    // With several rows selected the focus does not matter. With one or none the focused user
    // decides: 1 and no user is empty, 1 and "MEIER" is not, and 2 and no user is not either.
    return iSelectedCount <= 1 && iFocusedUser.isEmpty();
}

QString MemberListCaption(const QString& iProject)
{
    // Without a project text the plain word is used, so the caption never ends in a bare colon.
    return iProject.isEmpty() ? TranslateText(QStringLiteral("Mitarbeiter"))
                              : TranslateFormatValue(QStringLiteral("Mitarbeiter: %s"), iProject);
}

} // namespace kc::projects
