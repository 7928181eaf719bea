/*
 * Builds the statements for web pages and their hits, runs the small ones and decides which
 * addresses may open. The selects for a span of days and for one day share one column list, so a
 * refreshed row has the same columns as a loaded one. The hour names INT_00 to INT_23 are formed
 * alike for columns, placeholders and bound values; changing one place alone breaks the binding.
 */
#include "marketing/web/IN_InternetData.h"
#include "core/language/Translation.h"
#include "platform/shell/Shell.h"

#include "platform/ib/IBSQL.h"

namespace {

// The calendar is the left side of the outer join, so a day without stored hits still gives a row,
// with null counts. The conditions on B must stay in the "on" part; in a "where" they would drop
// those days. The three keys come from the parameters because B's own would be null there.
QString PageHitsColumns()
{
    QString sql = QStringLiteral("select\n"
                                 "  cast(:MANDAT as integer) as MANDAT ,\n"
                                 "  cast(:INTNUM as integer) as INTNUM ,\n"
                                 "  cast(:INTDOM as integer) as INTDOM ,\n"
                                 "  A.SYSDAT ,\n");
    for (int h = 0; h < 24; ++h)
        sql += QStringLiteral("  B.INT_%1 ,\n").arg(h, 2, 10, QLatin1Char('0'));
    sql += QStringLiteral("  B.INTGES  \n"
                          "from  T_SY00001 A left outer join T_IN00010 B\n"
                          "on    B.MANDAT = :MANDAT\n"
                          "and   B.INTNUM = :INTNUM\n"
                          "and   B.INTDOM = :INTDOM\n"
                          "and   B.INTDAT = A.SYSDAT\n");
    return sql;
}

QString HourParams()
{
    QString params;
    for (int h = 0; h < 24; ++h)
        params += QStringLiteral(",:INT_%1").arg(h, 2, 10, QLatin1Char('0'));
    return params;
}

} // namespace

int NextWebPageNumber(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select INTNUM from P_IN00001N(:M)"),
                              {{QStringLiteral("M"), iMANDAT}})
        .toInt();
}

void DeleteWebPage(IBTransaction* iTransaction, int iMANDAT, int iINTNUM)
{
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_IN00001 A\nwhere A.MANDAT = :M\nand   A.INTNUM = :N"),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), iINTNUM}});
}

QUrl WebPageOpenUrl(const QString& iINTWEB, QString* oProblem)
{
    const QString text = iINTWEB.trimmed();
    // Gives the reason only to a caller that passed a pointer; the empty QUrl is the sign of
    // refusal.
    const auto refuse = [oProblem](const QString& iProblem) {
        if (oProblem)
            *oProblem = iProblem;
        return QUrl();
    };
    if (text.isEmpty())
        return refuse(TranslateText(QStringLiteral("Keine Webseite eingetragen.")));
    // Tolerant: spaces and the like in the path and query are encoded as a
    // browser does.
    QUrl url(text, QUrl::TolerantMode);
    const bool withScheme = !url.scheme().isEmpty();
    if (!withScheme)
        url = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || (!withScheme && text.startsWith(QLatin1Char('/'))))
        return refuse(TranslateText(QStringLiteral("Nur Adressen mit http oder https werden geöffnet.")));
    if (!url.isValid() || url.host().isEmpty())
        return refuse(TranslateFormatValue(
            QStringLiteral("\"%s\" ist keine gültige Webadresse: der Name des Servers fehlt oder enthält Zeichen wie "
                           "Leerzeichen, die in ihm nicht stehen dürfen."),
            text));
    if (!IsWebHostName(url.host()))
        return refuse(TranslateFormatValue(
            QStringLiteral("\"%s\" ist keine gültige Webadresse: der Name des Servers ist länger als 253 Zeichen."),
            text));
    return url;
}

QString PageHitsSQL()
{
    return PageHitsColumns() + QStringLiteral("where A.SYSDAT between :FIRST and :LAST\norder by\n  A.SYSDAT");
}

QString PageHitsRefreshSQL() { return PageHitsColumns() + QStringLiteral("where A.SYSDAT = :SYSDAT"); }

QString PageHitsModifySQL()
{
    return QStringLiteral("execute procedure P_IN00010A(:MANDAT,:INTNUM,:INTDOM,:SYSDAT") + HourParams()
           + QStringLiteral(")");
}

// The first day counts, hence the minus 1: 14 days from the 1st end on the 14th. Zero or less
// gives one day, 400 gives 365.
QDate PageHitsLastDay(const QDate& iFirst, int iDays) { return iFirst.addDays(qBound(1, iDays, 365) - 1); }

// Qt numbers the days from Monday as 1 to Sunday as 7.
bool IsPageHitsWeekend(const QDate& iDay) { return iDay.isValid() && iDay.dayOfWeek() >= 6; }

// Days with a total of zero or null do not count. Domains with the same latest day are ordered by
// number, so the result is stable.
QList<int> PageHitsDomains(IBTransaction* iTransaction, int iMANDAT, int iINTNUM)
{
    QList<int> domains;
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select B.INTDOM, max(B.INTDAT) from T_IN00010 B\n"
                       "where B.MANDAT = :M\nand   B.INTNUM = :N\nand   B.INTGES > 0\n"
                       "group by B.INTDOM\norder by 2 desc, 1"),
        {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), iINTNUM}});
    for (const QVariantList& row : rows)
        domains << row.value(0).toInt();
    return domains;
}

void StorePageHits(IBTransaction* iTransaction, int iMANDAT, int iINTNUM, int iINTDOM, const QDate& iDay,
                   const QVariantList& iHours)
{
    QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("INTNUM"), iINTNUM},
                          {QStringLiteral("INTDOM"), iINTDOM},
                          {QStringLiteral("SYSDAT"), iDay}};
    // Position h in the list is hour h; value() gives an invalid QVariant past the end, so a short
    // list leaves the later hours empty.
    for (int h = 0; h < 24; ++h)
        params.insert(QStringLiteral("INT_%1").arg(h, 2, 10, QLatin1Char('0')), iHours.value(h));
    IBSQL::Exec(iTransaction, PageHitsModifySQL(), params);
}
