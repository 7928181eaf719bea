/*
 * Turns telephone numbers into the forms that dialling and caller look-up need, and finds the
 * address for a caller. Dialling uses DialDigits and DialHistoryAfter. For an incoming call the
 * steps build on each other: CallerLookupNumber reduces the number, CallerLookupPattern frames it
 * with semicolons, and FindCallerAddress searches TAPNUM for that pattern. Apart from the database
 * query the functions work on their arguments alone and keep no state.
 */
#include "organizer/telephony/TAPI.h"

#include "core/layout/Global_Address.h"
#include "platform/ib/IBSQL.h"

namespace kc::organizer {

QString DigitsOnly(const QString& iText)
{
    QString digits;
    for (QChar c : iText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString DialDigits(const QString& iNumber, const QString& iCountryCode, const QString& iGetLine, bool iUseGetLine)
{
    QString number = iNumber.trimmed();
    const QString country = iCountryCode.trimmed();
    // The order of the steps counts: the country code is compared while its "+" is still there.
    // With "+49" and outside-line code "0", "+49 30 123" becomes "0 30 123", then "00 30 123" and
    // finally "0030123"; "+43 1 55" becomes "0043 1 55" and ends as "00043155".
    if (!country.isEmpty() && number.startsWith(country))
        number = QStringLiteral("0") + number.mid(country.size());
    number.replace(QLatin1Char('+'), QStringLiteral("00"));
    if (iUseGetLine)
        number = iGetLine + number;
    return DigitsOnly(number);
}

QStringList DialHistoryAfter(const QStringList& iHistory, const QString& iNumber)
{
    QStringList history = iHistory;
    // Only the newest entry is compared, so a number dialled earlier can appear again further
    // down.
    if (history.isEmpty() || history.first() != iNumber)
        history.prepend(iNumber);
    while (history.size() > DialHistoryLength)
        history.removeLast();
    return history;
}

QString CallerLookupNumber(const QString& iTELNUM, bool iLineNumber)
{
    QString n = DigitsOnly(iTELNUM);
    qsizetype zeros = 0;
    while (zeros < n.size() && n.at(zeros) == QLatin1Char('0'))
        ++zeros;
    n.remove(0, zeros);
    // With iLineNumber "030 12345" gives "3012345" and then "301234"; without it the last digit
    // stays.
    if (iLineNumber && !n.isEmpty())
        n.chop(1);
    return n;
}

QString CallerLookupPattern(const QString& iTELNUM, const QString& iLookupNumber, int iInternalCount)
{
    // The length is that of the number as delivered, spaces and signs inside it included, not of
    // its digits. With iInternalCount 3, "123" gives ";123;", while "03012345" gives "3012345;".
    if (iInternalCount > 0 && iTELNUM.trimmed().size() <= iInternalCount)
        return QStringLiteral(";") + iLookupNumber + QStringLiteral(";");
    return iLookupNumber + QStringLiteral(";");
}

TCallerAddress FindCallerAddress(IBTransaction* iTransaction, int iMANDAT, const QString& iPattern,
                                 const QString& iPrivateFilterA)
{
    TCallerAddress found;
    const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("PATTERN"), iPattern}};
    const auto rows = IBSQL::SelectRows(iTransaction,
                                        QStringLiteral("select\n"
                                                       "  count(*)      as ADRCNT ,\n"
                                                       "  min(A.ADRNUM) as ADRNUM  \n"
                                                       "from T_AD00001 A\n"
                                                       "where A.MANDAT = :MANDAT\n"
                                                       "and A.TAPNUM containing :PATTERN")
                                            + iPrivateFilterA,
                                        params);
    // The count query yields a row even without a match, so the count decides; the default result
    // keeps ADRNUM at -1.
    if (rows.isEmpty() || rows.first().value(0).toInt() <= 0)
        return found;
    found.Count = rows.first().value(0).toInt();
    found.ADRNUM = rows.first().value(1).toInt();
    const auto names = IBSQL::SelectRows(iTransaction,
                                         QStringLiteral("select ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT from T_AD00001 "
                                                        "where MANDAT = :MANDAT and ADRNUM = :ADRNUM"),
                                         {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("ADRNUM"), found.ADRNUM}});
    if (!names.isEmpty()) {
        const QVariantList& r = names.first();
        found.Name = CalcAddressName(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                     r.value(3).toString(), r.value(4).toString())
                         .trimmed();
    }
    return found;
}

} // namespace kc::organizer
