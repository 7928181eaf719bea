#include "organizer/todo/TD_ToDoLists.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "platform/ib/FieldValues.h"
#include "organizer/calendar/CL_Date.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/SqlText.h"

#include <QLocale>

namespace {

const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

} // namespace

// --- the to-do list ----------------------------------------------------------------------

QString ToDoListSql(int iMANDAT, const QString& iUser, const QString& iCurrentUser, bool iForwarded,
                    const QString& iFilterSql)
{
    // Used as a finished SQL literal, both as the procedure's argument and in the conditions
    // below.
    const QString user = IBQuotedStr(iUser);
    // The tenant fills %1 at both places and the user fills %2. For tenant 1 the text ends in
    // "where A.MANDAT = 1", and the conditions are added behind it. The columns named here must
    // cover those the calculated fields read, such as ISERLE, ERLDAT, VORWAR and REFTYP.
    QString sql = QStringLiteral(
                      "select A.MANDAT, A.AUFNUM, A.AUFTXT, A.AUFDAT, A.CREUSR, A.SYSUSR, A.ACCEPT, A.AUFTHE, "
                      "A.AUTTXT, A.ISERLE, A.ERLDAT, A.ERLPZT, A.VORWAR, A.PRIORI, A.PRIVAT, A.BEWERT, A.COLORS, "
                      "A.REFTYP, A.REFNUM, A.KON_KAMTXT, A.KON_ADRNUM, A.KON_PARNUM, A.KON_HASPAR, A.KON_ANRTXT, "
                      "A.KON_FIRNAM, A.KON_VORNAM, A.KON_NACNAM, A.KON_NAMTIT, A.KON_HAUADR, "
                      "A.KON_ADA_01, A.KON_ADB_01, A.KON_PLZ_01, A.KON_ORT_01, A.KON_REG_01, A.KON_LND_01, "
                      "A.KON_LNT_01, A.KON_PRI_01, A.KON_ADA_02, A.KON_ADB_02, A.KON_PLZ_02, A.KON_ORT_02, "
                      "A.KON_REG_02, A.KON_LND_02, A.KON_LNT_02, A.KON_PRI_02, "
                      "A.PRJ_PRJTXT, A.PRJ_VORTXT, A.PRJ_TAETXT, A.PRJ_ERLDAT, "
                      "A.FAK_FAKTYP, A.FAK_FAKART, A.FAK_FAKSTA, A.FAK_ZUONUM, A.FAK_EINNET "
                      "from P_TD00001A(%1, %2) A where A.MANDAT = %1")
                      .arg(iMANDAT)
                      .arg(user);
    const bool own = iUser == iCurrentUser;
    // The wider condition also shows to-dos the user created for others. It applies only to one's
    // own list; for another user's list the forwarded flag has no effect.
    if (iForwarded && own)
        sql += QStringLiteral(" and ((A.SYSUSR = %1) or (A.CREUSR = %1))").arg(user);
    else
        sql += QStringLiteral(" and A.SYSUSR = %1").arg(user);
    // Added only after the arg calls, so a percent sign in a filter value is not taken for a
    // placeholder. Just a blank is put in front, so the text has to bring its own "and".
    if (!iFilterSql.trimmed().isEmpty())
        sql += QLatin1Char(' ') + iFilterSql.trimmed();
    // In another user's list only rows with PRIVAT 'F' remain; a null there does not match either,
    // so such a row stays hidden.
    if (!own)
        sql += QStringLiteral(" and A.PRIVAT = 'F'");
    return sql;
}

QString ToDoListUser(const QString& iStored, const QString& iCurrentUser, const QList<TDateUserRight>& iRights)
{
    // For example, with "ANNA" stored and "BEN" logged in, a rights row with DESUSR "ANNA" and
    // RIGHTO "Read" gives "ANNA". Without such a row, or with another RIGHTO, the result is "BEN".
    const QString stored = iStored.trimmed();
    if (stored.isEmpty() || stored == iCurrentUser)
        return iCurrentUser;
    for (const TDateUserRight& row : iRights)
        if (row.DESUSR == stored && (row.RIGHTO == QLatin1String("Read") || row.RIGHTO == QLatin1String("ReadWrite")))
            return stored;
    return iCurrentUser;
}

QString ToDoListHeader(const QString& iUser, const QString& iCurrentUser)
{
    if (iUser == iCurrentUser)
        return TranslateText(QStringLiteral("Aufgaben"));
    return TranslateFormat(QStringLiteral("Aufgaben von %s"), {iUser});
}

QString ToDoListAccept(bool iAcceptRight, const QString& iISERLE, const QString& iACCEPT)
{
    // Without the right, or for a to-do that is not open, the answer is 'T', so the row shows as
    // accepted and is not marked red. Only an open to-do with the right present shows its stored
    // flag.
    if (!iAcceptRight || iISERLE != F)
        return T;
    return iACCEPT;
}

QString ToDoRefTypText(const QString& iREFTYP)
{
    if (iREFTYP == QLatin1String("KON"))
        return TranslateText(QStringLiteral("Kontakt"));
    if (iREFTYP == QLatin1String("PRJ"))
        return TranslateText(QStringLiteral("Projekt"));
    if (iREFTYP == QLatin1String("FAK"))
        return TranslateText(QStringLiteral("Faktura"));
    return TranslateText(QStringLiteral("Allgemein"));
}

QString ToDoRefInfo(const QString& iREFTYP, const QVariantMap& iRow)
{
    // A column missing from the map reads as an empty string, so a narrower select gives shorter
    // texts and no error.
    const auto value = [&iRow](const QString& iField) { return iRow.value(iField).toString(); };
    const QString lineBreak = QStringLiteral("\r\n");
    const auto block = [&lineBreak](const QString& iCaption, const QString& iText) {
        return iCaption + QStringLiteral(": ") + lineBreak + iText;
    };
    QStringList blocks;
    if (iREFTYP == QLatin1String("KON")) {
        blocks << CalcAddressName(value("KON_ANRTXT"), value("KON_FIRNAM"), value("KON_VORNAM"), value("KON_NACNAM"),
                                  value("KON_NAMTIT"));
        const QString campaign = value("KON_KAMTXT");
        // The text "--" is treated like an empty campaign and gets no block.
        if (!campaign.isEmpty() && campaign != QLatin1String("--"))
            blocks << block(TextMarketingCampaign, campaign);
        for (int n : {1, 2}) {
            const auto part = [&value, n](const char* iPrefix) {
                // Builds the column name from part and address number: "PLZ" with 2 becomes
                // KON_PLZ_02.
                return value(QStringLiteral("KON_%1_0%2").arg(QLatin1String(iPrefix)).arg(n));
            };
            const QString address = CalcAddressText(part("ADA"), part("ADB"), part("PLZ"), part("ORT"), part("REG"),
                                                    part("LNT"), 1);
            // A contact without a second address gets no caption with nothing below it.
            if (address.isEmpty())
                continue;
            // The caption depends on both the number and the private flag: address 2 with PRI 'T'
            // takes TextAddress2Private, and any value other than 'T' counts as business.
            const bool priv = part("PRI") == QLatin1String("T");
            const QString& caption = n == 1 ? (priv ? TextAddress1Private : TextAddress1Business)
                                            : (priv ? TextAddress2Private : TextAddress2Business);
            blocks << block(caption, address);
        }
    } else if (iREFTYP == QLatin1String("PRJ")) {
        // Unlike the addresses, these blocks are added even when their values are empty, so a
        // project always has three.
        blocks << value("PRJ_PRJTXT") << block(TextOperation, value("PRJ_VORTXT"))
               << block(TextActivity, value("PRJ_TAETXT"));
    } else if (iREFTYP == QLatin1String("FAK")) {
        const QString type = value("FAK_FAKTYP");
        const QString kind = value("FAK_FAKART");
        // Only the listed codes have a text. An unknown type or kind becomes empty, and the slash
        // between the two remains.
        const QString typeText = type == QLatin1String("ANG") ? TextOffer
            : type == QLatin1String("REC")                    ? TextInvoice
                                                              : QString();
        const QString kindText = kind == QLatin1String("EIN") ? TextPurchase
            : kind == QLatin1String("VER")                    ? TextSale
                                                              : QString();
        blocks << typeText + QLatin1Char('/') + kindText << block(TextNumber, value("FAK_ZUONUM"))
               << block(TextAmount, FormatFloat(iRow.value(QStringLiteral("FAK_EINNET")).toDouble(), QStringLiteral("#,##0.00")));
    }
    // Two line breaks between the blocks leave one blank line; inside a block a single break
    // separates caption and text.
    return blocks.join(lineBreak + lineBreak);
}

QList<int> AcceptToDos(IBTransaction* iTransaction, int iMANDAT, const QList<TToDoRow>& iRows, const QString& iUser)
{
    QList<int> accepted;
    for (const TToDoRow& row : iRows) {
        // Only the user a to-do is assigned to can accept it. With iUser "BEN", to-do 7 of BEN
        // with 'F' is accepted, 8 of ANNA is skipped, and 9 of BEN with 'T' is skipped, so the
        // result is {7}.
        if (row.SYSUSR != iUser || row.ACCEPT == T)
            continue;
        IBSQL::Exec(iTransaction,
                    QStringLiteral("update T_TD00001 set ACCEPT = 'T' where MANDAT = :MANDAT and AUFNUM = :AUFNUM"),
                    {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("AUFNUM"), row.AUFNUM}});
        // Commits each to-do by itself, so those already accepted stay so if a later one fails.
        // The retaining form keeps the transaction open for the next row and for the caller.
        iTransaction->CommitRetaining();
        accepted << row.AUFNUM;
    }
    return accepted;
}

// --- the to-dos of a day -----------------------------------------------------------------

TToDoDayRange ToDoDayRange(const QDate& iStart, const QDate& iEnd)
{
    // Accepts the two days in either order: start 10 and end 5 give 5 to 10. An invalid end makes
    // the range the single start day.
    const QDate first = iEnd.isValid() && iEnd < iStart ? iEnd : iStart;
    const QDate last = iEnd.isValid() && iEnd < iStart ? iStart : (iEnd.isValid() ? iEnd : iStart);
    // The range runs from the first second of the first day to 23:59:59 of the last.
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

QString ToDoDayLabel(const TToDoDayRange& iRange)
{
    const QLocale locale;
    const QString first = locale.toString(iRange.Start.date(), QLocale::ShortFormat);
    // Only the dates are compared, because start and end of a single day still differ in their
    // times.
    if (iRange.Start.date() == iRange.End.date())
        return TranslateFormat(QStringLiteral("Aufgaben die am %s fällig sind."), {first});
    return TranslateFormat(QStringLiteral("Aufgaben die vom %s bis %s fällig sind."),
                           {first, locale.toString(iRange.End.date(), QLocale::ShortFormat)});
}

QString ToDoDayFilter(const QString& iMANDATFilter, const QString& iPrivacyCondition, const QString& iUser,
                      const TToDoDayRange& iRange)
{
    // The upper bound is midnight after the last day and is excluded. For 5 to 5 March this means
    // from 5 March 00:00 to before 6 March 00:00, so a due time in the fraction after 23:59:59 is
    // still found.
    const QDateTime after(iRange.End.date().addDays(1), QTime(0, 0));
    // The tenant filter opens the condition and the privacy condition follows directly, so the
    // latter must bring its own leading blank and "and" when it is not empty.
    return iMANDATFilter + iPrivacyCondition + QStringLiteral(" and  SYSUSR = ") + IBQuotedStr(iUser) +
           QStringLiteral(" and  ISERLE = 'F'") + QStringLiteral(" and (ERLDAT >= ") +
           IBTimestampLiteral(iRange.Start) + QStringLiteral(" and ERLDAT < ") + IBTimestampLiteral(after) +
           QStringLiteral(")");
}
