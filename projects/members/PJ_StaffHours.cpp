/*
 * Gathers planned and booked hours into one row per key and project, the key being a user or, when
 * a period code is set, a period of one user. GatherStaffHours reads the plan from T_PJ00003, then
 * the bookings from T_PJ00030, and merges both in memory, so a row appears if either side has one
 * and the other side's hours stay 0. If asked, it then adds the rates from T_PJ00020. StaffSelect
 * builds the first two selects with a fixed column order, because the results are read by
 * position.
 */
#include "projects/members/PJ_StaffHours.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBSQL.h"

#include <QMap>

#include <algorithm>
#include <QRegularExpression>
#include <QStringList>

namespace kc::projects {

// The code becomes part of a column name in GatherStaffHours ("MON" gives A.ERLMON and A.SYSMON),
// so only these four exact, upper-case texts are accepted.
bool IsStaffPeriodCode(const QString& iCode)
{
    return iCode == QLatin1String("WEK") || iCode == QLatin1String("MON") || iCode == QLatin1String("QUA")
        || iCode == QLatin1String("YEA");
}

// The length alone decides, so a four-digit year passes unchanged. The result is also the merge
// key, which is why plan and bookings must both go through it.
QString StaffPeriodKey(const QVariant& iValue)
{
    QString key = iValue.toString();
    if (key.size() == 6)
        key.insert(4, QLatin1Char('-'));
    return key;
}

QString StaffPeriodCaption(const QString& iCode)
{
    if (iCode == QLatin1String("WEK"))
        return TranslateText(QStringLiteral("Woche"));
    if (iCode == QLatin1String("QUA"))
        return TranslateText(QStringLiteral("Quartal"));
    if (iCode == QLatin1String("YEA"))
        return TranslateText(QStringLiteral("Jahr"));
    // "MON" ends here, and so does an unknown code.
    return TranslateText(QStringLiteral("Monat"));
}

bool StaffSeesEverything(const QString& iLoginUser, bool iMODSTS)
{
    return iLoginUser == QLatin1String("SYSDBA") || iMODSTS;
}

namespace {

// The selects group by tenant, key and project, so the project's columns need an aggregate; they
// repeat within a group and max just picks the value. GatherStaffHours finds these 13 columns by
// counting from the end, so adding or removing one means changing that number and the offsets.
const char* const StaffProjectColumns = "  max(B.PRJTXT) as PRJTXT ,\n"
                                        "  max(B.PRJGRP) as PRJGRP ,\n"
                                        "  max(B.PJGTXT) as PJGTXT ,\n"
                                        "  max(B.SYSUSR) as VERANT ,\n"
                                        "  max(B.GSJAHR) as GSJAHR ,\n"
                                        "  max(B.GESBER) as GESBER ,\n"
                                        "  max(B.GESTXT) as GESTXT ,\n"
                                        "  max(B.ADRNUM) as ADRNUM ,\n"
                                        "  max(B.ANRTXT) as ANRTXT ,\n"
                                        "  max(B.FIRNAM) as FIRNAM ,\n"
                                        "  max(B.VORNAM) as VORNAM ,\n"
                                        "  max(B.NACNAM) as NACNAM ,\n"
                                        "  max(B.NAMTIT) as NAMTIT  \n";

// The select of one step: iTable the activities or the bookings, iKey the
// key column, iSums the summed columns, iConditions after the join.
QString StaffSelect(const char* iTable, const QString& iKey, const QString& iSums, const QString& iConditions)
{
    // The result holds tenant, key and project at 0 to 2, the sums from 3 on and the project
    // columns last. iSums must end with a comma and iConditions with a line break, since the next
    // part follows directly.
    return QStringLiteral("select\n  A.MANDAT ,\n  ") + iKey + QStringLiteral(" as KEYCOL ,\n  B.PRJNUM ,\n") + iSums
        + QLatin1String(StaffProjectColumns) + QStringLiteral("from  ") + QLatin1String(iTable)
        + QStringLiteral(" A, T_PJ00001 B\nwhere A.MANDAT = :MANDAT\nand   B.MANDAT = A.MANDAT\nand   B.PRJNUM = A.PRJNUM\n")
        + iConditions + QStringLiteral("group by\n  A.MANDAT, ") + iKey + QStringLiteral(", B.PRJNUM\norder by\n  A.MANDAT, ")
        + iKey + QStringLiteral(", B.PRJNUM");
}

} // namespace

QList<TStaffRow> GatherStaffHours(IBTransaction* iTr, int iMANDAT, const TStaffQuery& iQuery,
                                  const std::function<void()>& iStep)
{
    const bool perPeriod = !iQuery.PeriodCode.isEmpty();
    // An unknown code yields an empty list before a select runs, and iStep is not called either.
    if (perPeriod && !IsStaffPeriodCode(iQuery.PeriodCode))
        return {};
    // Both selects share these parameters, so each optional condition is added together with its
    // value and goes into both texts.
    QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT}};
    QString userCondition;
    if (perPeriod) {
        userCondition = QStringLiteral("and   A.SYSUSR = :SYSUSR\n");
        params.insert(QStringLiteral("SYSUSR"), iQuery.User);
    }
    QString ownCondition;
    // The limit to own projects applies only to the rows per user; with a period code OwnUser is
    // ignored.
    if (!perPeriod && !iQuery.OwnUser.isEmpty()) {
        ownCondition = QStringLiteral("and   B.SYSUSR = :OWNUSR\n");
        params.insert(QStringLiteral("OWNUSR"), iQuery.OwnUser);
    }
    // Activities are dated by ERLDAT, bookings by SYSDAT. A condition "and A.SYSDAT >= X"
    // therefore becomes "and A.ERLDAT >= X" for the plan, in whatever case the column is written.
    QString planDate = iQuery.DateCondition;
    planDate.replace(QRegularExpression(QStringLiteral("A\\.SYSDAT"), QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("A.ERLDAT"));

    QList<TStaffRow> rows;
    QMap<QPair<QString, int>, int> index;
    QList<int> projects;
    // Finds the row of a key and project or appends it, filling the project columns from the
    // select that meets it first. The index keeps positions, as the list may move its rows while
    // growing; for the same reason the returned reference is good only until the next call.
    const auto rowOf = [&](const QVariantList& r) -> TStaffRow& {
        const QString key = perPeriod ? StaffPeriodKey(r.value(1)) : r.value(1).toString();
        const int prjnum = r.value(2).toInt();
        const auto found = index.constFind({key, prjnum});
        if (found != index.constEnd())
            return rows[*found];
        TStaffRow row;
        row.Key = key;
        row.PRJNUM = prjnum;
        // The plan returns 18 columns, so the project's start at 5; the bookings return 17 and
        // start at 4.
        const int c = r.size() - 13;
        row.PRJTXT = r.value(c).toString();
        row.PRJGRP = r.value(c + 1);
        row.PJGTXT = r.value(c + 2).toString();
        row.VERANT = r.value(c + 3).toString();
        row.GSJAHR = r.value(c + 4).toString();
        row.GESBER = r.value(c + 5);
        row.GESTXT = r.value(c + 6).toString();
        // A missing address becomes -1, because toInt would turn null into 0.
        row.ADRNUM = r.value(c + 7).isNull() ? -1 : r.value(c + 7).toInt();
        row.ANRTXT = r.value(c + 8).toString();
        row.FIRNAM = r.value(c + 9).toString();
        row.VORNAM = r.value(c + 10).toString();
        row.NACNAM = r.value(c + 11).toString();
        row.NAMTIT = r.value(c + 12).toString();
        index.insert({key, prjnum}, rows.size());
        rows << row;
        if (!projects.contains(prjnum))
            projects << prjnum;
        return rows.last();
    };

    const QString planKey = perPeriod ? QStringLiteral("A.ERL") + iQuery.PeriodCode : QStringLiteral("A.SYSUSR");
    // Activities whose REFPAR is -1 and those without a user are left out, and in SQL "<>" drops
    // nulls as well. The bookings have neither condition.
    const QString plan = StaffSelect("T_PJ00003", planKey,
                                     QStringLiteral("  sum(A.PLN_ZEISTD) as PLN_ZEISTD ,\n"
                                                    "  sum(A.PLN_ZEIERL) as PLN_ZEIERL ,\n"),
                                     QStringLiteral("and   A.REFPAR <> -1\n") + userCondition
                                         + QStringLiteral("and   A.SYSUSR <> ''\n") + planDate + QLatin1Char('\n')
                                         + ownCondition + iQuery.ProjectConditions + QLatin1Char('\n'));
    for (const QVariantList& r : IBSQL::SelectRows(iTr, plan, params)) {
        TStaffRow& row = rowOf(r);
        row.PLN_ZEISTD = r.value(3).toDouble();
        row.PLN_ZEIERL = r.value(4).toDouble();
    }
    if (iStep)
        iStep();

    const QString actualKey = perPeriod ? QStringLiteral("A.SYS") + iQuery.PeriodCode : QStringLiteral("A.SYSUSR");
    const QString actual =
        StaffSelect("T_PJ00030", actualKey, QStringLiteral("  sum(A.ZEISTD) as IST_ZEISTD ,\n"),
                    userCondition + ownCondition + iQuery.DateCondition + QLatin1Char('\n') + iQuery.ProjectConditions
                        + QLatin1Char('\n'));
    for (const QVariantList& r : IBSQL::SelectRows(iTr, actual, params)) {
        TStaffRow& row = rowOf(r);
        row.IST_ZEISTD = r.value(3).toDouble();
    }
    if (iStep)
        iStep();

    // Without projects the "in ()" list would be empty, which is not valid SQL.
    if (iQuery.Rates && !projects.isEmpty()) {
        QStringList numbers;
        for (int p : projects)
            numbers << QString::number(p);
        QVariantMap rateParams = {{QStringLiteral("MANDAT"), iMANDAT}};
        QString sql = QStringLiteral("select PRJNUM, SYSUSR, STSINT, STSEXT from T_PJ00020 where MANDAT = :MANDAT "
                                     "and PRJNUM in (")
            + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
        if (perPeriod) {
            sql += QStringLiteral(" and SYSUSR = :SYSUSR");
            rateParams.insert(QStringLiteral("SYSUSR"), iQuery.User);
        }
        QMap<QPair<int, QString>, QPair<double, double>> rates;
        for (const QVariantList& r : IBSQL::SelectRows(iTr, sql, rateParams))
            rates.insert({r.value(0).toInt(), r.value(1).toString()}, {r.value(2).toDouble(), r.value(3).toDouble()});
        for (TStaffRow& row : rows) {
            // In period mode the key is a period, so the user comes from the query. Someone who
            // booked without being a member finds no entry and keeps rates of 0.
            const auto found = rates.constFind({row.PRJNUM, perPeriod ? iQuery.User : row.Key});
            if (found != rates.constEnd()) {
                row.STSINT = found->first;
                row.STSEXT = found->second;
            }
        }
    }
    // Called even if no rates were read, so a progress display still counts three steps.
    if (iStep)
        iStep();
    // Rows known only from bookings were appended after the plan rows, so the order has to be made
    // here. It comes last because it invalidates the positions in the index.
    std::sort(rows.begin(), rows.end(), [](const TStaffRow& a, const TStaffRow& b) {
        return a.Key != b.Key ? a.Key < b.Key : a.PRJNUM < b.PRJNUM;
    });
    return rows;
}

} // namespace kc::projects
