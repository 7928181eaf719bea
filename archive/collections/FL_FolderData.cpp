/*
 * Holds the rules of collections apart from the windows: how an element of each kind is worded and
 * dated, how elements are added and removed, and how the list filters are put together.
 * ElementText and ElementDate read the columns through a callback and choose by the code in
 * REFTYP. AddItemsToFolder runs the single adds in one unit of work and returns counts, or an
 * error, from which AddedMessage and FailedMessage make the text for the user. The filter
 * functions only join fragments, so their callers must pass fragments that fit together.
 */
#include "archive/collections/FL_FolderData.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "core/util/Global_Functions.h"
#include "platform/forms/DateTyping.h"
#include "platform/grid/GridRecords.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBUnitOfWork.h"

#include <QLocale>


namespace {

// Null becomes an empty string, so the texts below can be joined without further checks.
QString Str(const QVariant& iValue) { return iValue.isNull() ? QString() : iValue.toString(); }

QString ShortDate(const QVariant& iValue)
{
    return iValue.isNull() ? QString() : DateFieldText(iValue.toDateTime().date());
}

struct TKindCaptions {
    QString One;
    QString Many;
};

TKindCaptions CaptionsOf(const QString& iREFTYP)
{
    TFolderInfo info;
    if (FindFolderInfo(iREFTYP, info))
        return {info.TEXT_1, info.TEXT_2};
    // A kind that is not in FolderInfos still gets a general word, so a message can be built for
    // it.
    return {QStringLiteral("Element"), QStringLiteral("Element(e)")};
}

} // namespace

bool FindFolderInfo(const QString& iValue, TFolderInfo& oInfo)
{
    // Either the kind code or the key field name finds an entry, and the first match wins. oInfo
    // is left untouched when there is none.
    for (const TFolderInfo& info : FolderInfos)
        if (info.REFTYP == iValue || info.REFFLD == iValue) {
            oInfo = info;
            return true;
        }
    return false;
}

int FolderInfoImage(const QString& iREFTYP)
{
    // The result is the position in FolderInfos, so reordering that list changes the number of a
    // kind; -1 means unknown.
    for (int i = 0; i < FolderInfos.size(); ++i)
        if (FolderInfos.at(i).REFTYP == iREFTYP)
            return i;
    return -1;
}

namespace Collections {

QString LongTimeText(const QTime& iTime) { return iTime.toString(QStringLiteral("HH:mm:ss")); }

QString DateTimeText(const QDateTime& iValue)
{
    if (!iValue.isValid())
        return QString();
    const QString date = DateFieldText(iValue.date());
    // Midnight counts as "no time given" and only the date is shown. A value at 09:30 gets "
    // 09:30:00" after the date.
    return iValue.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + LongTimeText(iValue.time());
}

QString AppointmentDateText(const QDateTime& iStart, const QDateTime& iEnd, bool iAllDay)
{
    const bool sameDay = iStart.date() == iEnd.date();
    // Over several dates the end date is taken as exclusive: from the 3rd to the 6th reads as the
    // 3rd to the 5th.
    if (iAllDay)
        return sameDay ? DateFieldText(iStart.date())
                       : DateFieldText(iStart.date()) + QStringLiteral(" - ") + DateFieldText(iEnd.date().addDays(-1));
    // On one day the date is not repeated: 09:00 to 10:30 gives the date, "09:00:00 - 10:30:00".
    // Otherwise both ends carry their dates.
    return sameDay ? DateTimeText(iStart) + QStringLiteral(" - ") + LongTimeText(iEnd.time())
                   : DateTimeText(iStart) + QStringLiteral(" - ") + DateTimeText(iEnd);
}

QString ElementText(const TElementValue& iValue)
{
    const QString kind = Str(iValue("REFTYP"));
    // An address has no title column of its own, so its name is composed from its parts.
    if (kind == QLatin1String("ADR"))
        return CalcAddressName(Str(iValue("ANRTXT")), Str(iValue("FIRNAM")), Str(iValue("VORNAM")),
                               Str(iValue("NACNAM")), Str(iValue("NAMTIT")));
    if (kind == QLatin1String("TER"))
        return Str(iValue("CAPTIO"));
    if (kind == QLatin1String("AUF"))
        return Str(iValue("AUFTXT"));
    if (kind == QLatin1String("KON")) {
        QString text = Str(iValue("ERTTXT"));
        const QVariant result = iValue("ERGTXT");
        // The comma is set only between two texts: "Anruf" and "erreicht" give "Anruf, erreicht",
        // while an empty ERTTXT leaves just "erreicht".
        if (!result.isNull())
            text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + result.toString();
        return text;
    }
    if (kind == QLatin1String("PRJ"))
        return Str(iValue("PRJTXT"));
    if (kind == QLatin1String("KAM"))
        return Str(iValue("KAMTXT"));
    if (kind == QLatin1String("INT")) {
        const QString server = Str(iValue("INSTXT"));
        // The server text follows only when there is one, so no comma is left at the end.
        return server.isEmpty() ? Str(iValue("INTTXT")) : Str(iValue("INTTXT")) + QStringLiteral(", ") + server;
    }
    if (kind == QLatin1String("ART"))
        return Str(iValue("ARTTXT")) + QStringLiteral(", ") + Str(iValue("ARTZUO"));
    if (kind == QLatin1String("FAK")) {
        // Built from up to three parts: type "REC", art "VER" and number "1001" give TextInvoice,
        // TextSale and 1001, separated by commas. An empty number adds nothing.
        QString text;
        const QString type = Str(iValue("FAKTYP"));
        if (type == QLatin1String("REC"))
            text = TextInvoice;
        else if (type == QLatin1String("ANG"))
            text = TextOffer;
        const QString art = Str(iValue("FAKART"));
        if (art == QLatin1String("VER"))
            text += QStringLiteral(", ") + TextSale;
        else if (art == QLatin1String("EIN"))
            text += QStringLiteral(", ") + TextPurchase;
        const QString number = Str(iValue("FAKZUO"));
        if (!number.isEmpty())
            text += QStringLiteral(", ") + number;
        return text;
    }
    if (kind == QLatin1String("DOK"))
        return Str(iValue("DOKTXT"));
    if (kind == QLatin1String("KAL"))
        return Str(iValue("KALTXT"));
    if (kind == QLatin1String("TEX"))
        return Str(iValue("TEXTXT"));
    // An unknown kind or a null REFTYP gives an empty text, not an error.
    return QString();
}

QString ElementDate(const TElementValue& iValue)
{
    const QString kind = Str(iValue("REFTYP"));
    if (kind == QLatin1String("TER")) {
        const QVariant start = iValue("TERSTR");
        const QVariant end = iValue("TEREND");
        // Both ends are needed for a range, so one missing end leaves the date empty.
        if (start.isNull() || end.isNull())
            return QString();
        // Bit 0 of OPTINS marks an all-day appointment; a null value converts to 0 and is treated
        // as timed.
        return AppointmentDateText(start.toDateTime(), end.toDateTime(), IsBitSet(iValue("OPTINS").toInt(), 0));
    }
    if (kind == QLatin1String("AUF")) {
        const QVariant due = iValue("ERLDAT");
        if (due.isNull())
            return QString();
        // Here the flag is a text column, and any value other than "T" shows the time as well.
        return Str(iValue("ALLDAY")) == QLatin1String("T") ? ShortDate(due) : DateTimeText(due.toDateTime());
    }
    if (kind == QLatin1String("KON"))
        return ShortDate(iValue("KONDAT"));
    if (kind == QLatin1String("KAM")) {
        // Only when both dates are missing is the result empty; with one of them the dash stays
        // and shows which side is open.
        if (iValue("KAMSTR").isNull() && iValue("KAMEND").isNull())
            return QString();
        return ShortDate(iValue("KAMSTR")) + QStringLiteral(" - ") + ShortDate(iValue("KAMEND"));
    }
    if (kind == QLatin1String("FAK"))
        return ShortDate(iValue("FAKDAT"));
    if (kind == QLatin1String("DOK"))
        return ShortDate(iValue("DOKDAT"));
    if (kind == QLatin1String("KAL"))
        return ShortDate(iValue("KALDAT"));
    if (kind == QLatin1String("TEX"))
        return ShortDate(iValue("TEXDAT"));
    // Kinds without a branch above, such as "ADR" or "PRJ", have no date.
    return QString();
}

int AddItemToFolder(IBTransaction* iTransaction, int iMANDAT, int iFOLNUM, const QString& iREFTYP, int iREFNUM)
{
    // The procedure does the insert and is read like a table; its ADDCNT is the number added. A
    // null result converts to 0, which callers take as nothing added.
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select A.ADDCNT from P_FL00003B(:MANDAT, :FOLNUM, :REFTYP, :REFNUM) A"),
                              {{QStringLiteral("MANDAT"), iMANDAT},
                               {QStringLiteral("FOLNUM"), iFOLNUM},
                               {QStringLiteral("REFTYP"), iREFTYP},
                               {QStringLiteral("REFNUM"), iREFNUM}})
        .toInt();
}

void RemoveElements(IBTransaction* iTransaction, int iMANDAT, const QList<int>& iFITNUM)
{
    // The commit comes after the last delete, so an exception in between leaves the function
    // without it.
    IBUnitOfWork work(iTransaction);
    for (int fitnum : iFITNUM)
        IBSQL::Exec(iTransaction,
                    QStringLiteral("delete from T_FL00003 A\nwhere A.MANDAT = :MAND_2\nand  A.FITNUM = :FITNUM"),
                    {{QStringLiteral("MAND_2"), iMANDAT}, {QStringLiteral("FITNUM"), fitnum}});
    work.Commit();
}

TFolderAddResult AddItemsToFolder(IBTransaction* iTransaction, int iMANDAT, int iFOLNUM, const QString& iREFTYP,
                                  const QList<int>& iNumbers, const std::function<void()>& iStep)
{
    TFolderAddResult result;
    try {
        // Declared inside the try block, so the unit of work has already ended when a handler
        // runs.
        IBUnitOfWork work(iTransaction);
        for (int number : iNumbers) {
            // Added grows only by what the procedure reports, Tries by one for each number that
            // went through; the difference is what was already there.
            result.Added += AddItemToFolder(iTransaction, iMANDAT, iFOLNUM, iREFTYP, number);
            ++result.Tries;
            if (iStep)
                iStep();
        }
        work.Commit();
    } catch (const EIBError& e) {
        result.Failed = true;
        result.Error = e.UserMessage();
    } catch (const std::exception& e) {
        result.Failed = true;
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

QString AddedMessage(const QString& iREFTYP, int iTries, int iAdded)
{
    const TKindCaptions captions = CaptionsOf(iREFTYP);
    // One record that was already there is named in the singular. One that was added falls through
    // to the empty text.
    if (iTries == 1 && iAdded == 0)
        return TranslateFormat(QStringLiteral("%s bereits vorhanden."), {captions.One});
    // With 5 tries and 3 added, the first line reports 3 inserted and the second 2 already there.
    if (iTries > 1 && iAdded < iTries)
        return TranslateFormat(QStringLiteral("%s %s eingefügt."), {iAdded, captions.Many}) + QStringLiteral("\r\n")
               + TranslateFormat(QStringLiteral("%s %s bereits vorhanden."), {iTries - iAdded, captions.Many});
    return QString();
}

QString FailedMessage(const QString& iREFTYP, const TFolderAddResult& iResult)
{
    const TKindCaptions captions = CaptionsOf(iREFTYP);
    // Added still holds the count reached before the failure, although none of those records stay;
    // the reason follows on its own line.
    return TranslateFormat(QStringLiteral("Es wurde nichts eingefügt: nach %s %s brach das Einfügen ab."),
                           {iResult.Added, captions.Many})
           + QStringLiteral("\r\n") + iResult.Error;
}

bool AddShowsProgress(int iCount) { return iCount >= 10; }

bool DropFolderInfo(const QString& iKeyFieldNames, TFolderInfo& oInfo)
{
    const QString key = KeyFieldsWithoutTenant(iKeyFieldNames);
    // Unlike FindFolderInfo this compares the key field only, after the tenant has been taken out
    // of the key. A key that still has several fields finds an entry only if REFFLD is written the
    // same way.
    for (const TFolderInfo& info : FolderInfos)
        if (info.REFFLD == key) {
            oInfo = info;
            return true;
        }
    return false;
}

QString ToolFilter(const QString& iMANDATFilter, const QString& iConfidentialFilter)
{
    // The condition starts with "and", so the tenant filter must not be empty; the confidential
    // filter has to bring its own "and".
    return iMANDATFilter + QStringLiteral(" and ISACTI = 'T' ") + iConfidentialFilter;
}

QString AddressFilter(const QString& iMANDATFilter, int iADRNUM)
{
    return iMANDATFilter + QStringLiteral(" and ADRNUM = ") + QString::number(iADRNUM);
}

QString ListFilter(const QString& iBase, const QStringList& iQueries, const QString& iConfidentialFilter)
{
    // The queries are joined without a separator, so each must begin with its own space and
    // operator.
    return iBase + iQueries.join(QString()) + QLatin1Char(' ') + iConfidentialFilter;
}

} // namespace Collections
