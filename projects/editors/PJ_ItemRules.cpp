/*
 * Works out the state of project items from their column values and from two queries. The day
 * count of ItemRemainingDays, empty when there is nothing to count, is the input of the two light
 * functions, in which "-" outranks "*" and "*" outranks "+". For a deletion the bookings are read
 * first by ReadItemBookings and then judged by ItemDeleteQuestion, which builds the question or
 * shows the refusal itself.
 */
#include "projects/editors/PJ_ItemRules.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>
#include <QStringList>

std::optional<int> ItemRemainingDays(const QVariant& iERLDAT, const QString& iISERLE, const QDate& iToday)
{
    const QDate due = iERLDAT.toDate();
    if (iERLDAT.isNull() || !due.isValid() || iISERLE != QLatin1String("F"))
        return std::nullopt;
    // Due on the 10th with today the 7th gives 3; due yesterday gives -1.
    return int(iToday.daysTo(due));
}

QString ItemTrafficLight(std::optional<int> iRemaining, const QVariant& iVORWAR)
{
    QString light = QStringLiteral("+");
    if (iRemaining) {
        // With 5 warning days, 5 remaining days stay "+" and 4 give "*". The test for 0 comes
        // second so that it overrides this one. A null VORWAR converts to 0, and then the result
        // is "+" or "-".
        if (*iRemaining < iVORWAR.toInt())
            light = QStringLiteral("*");
        if (*iRemaining <= 0)
            light = QStringLiteral("-");
    }
    return light;
}

QString OperationGaugeSign(std::optional<int> iRemaining, const QVariant& iVORWAR, const QString& iISERLE)
{
    // Unlike in ItemTrafficLight, null warning days give "+" here even for an overdue operation.
    if (!iRemaining || iVORWAR.isNull() || !iVORWAR.isValid() || iISERLE == QLatin1String("T"))
        return QStringLiteral("+");
    return ItemTrafficLight(iRemaining, iVORWAR);
}

std::optional<int> OperationShiftOffset(const QDate& iOld, const QDate& iNew)
{
    if (!iOld.isValid() || !iNew.isValid())
        return std::nullopt;
    return int(iOld.daysTo(iNew));
}

QString ItemCountCaption(const char* iCaption, int iCount)
{
    QString caption = TranslateText(QString::fromUtf8(iCaption));
    if (iCount > 0)
        caption += QStringLiteral(" (") + QString::number(iCount) + QLatin1Char(')');
    return caption;
}

bool ActivityMayBeDone(IBTransaction* iTransaction, int iMANDAT, int iPITNUM)
{
    // Just the answer "F" forbids it; an empty answer counts as permission.
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select A.DOEDIT from P_PJ00003E(:M, :P) A"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iPITNUM}})
               .toString()
           != QLatin1String("F");
}

TItemBookings ReadItemBookings(IBTransaction* iTransaction, int iMANDAT, const QList<int>& iPITNUMs)
{
    TItemBookings bookings;
    if (iPITNUMs.isEmpty())
        return bookings;
    QStringList numbers;
    for (int number : iPITNUMs)
        numbers << QString::number(number);
    const QString list = numbers.join(QLatin1Char(','));
    // Both %1 take the same list, which is built from ints and so needs no quoting. The aggregates
    // give a count of 0 and a null date when nothing is booked.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select count(*), min(B.SYSDAT) from T_PJ00030 B where B.MANDAT = :M and (B.PITNUM in (%1) "
                       "or B.PITNUM in (select A.PITNUM from T_PJ00003 A where A.MANDAT = :M and A.REFPAR in (%1)))")
            .arg(list),
        {{QStringLiteral("M"), iMANDAT}});
    if (!rows.isEmpty()) {
        bookings.Count = rows.first().value(0).toInt();
        bookings.First = rows.first().value(1).toDate();
    }
    return bookings;
}

QString ItemDeleteQuestion(const TItemBookings& iBookings, int iItems, const QDate& iFixDate)
{
    const bool several = iItems > 1;
    // The comparison is strict: a booking on the lock date itself does not keep the items.
    if (iBookings.Count > 0 && iBookings.First.isValid() && iBookings.First < iFixDate) {
        ShowMessage(TranslateFormatValue(
            several ? QStringLiteral("Auf die Elemente wurden vor der Fixierung (%s) Zeit und Kosten gebucht; sie "
                                     "können nicht gelöscht werden.")
                    : QStringLiteral("Auf das Element wurden vor der Fixierung (%s) Zeit und Kosten gebucht; es kann "
                                     "nicht gelöscht werden."),
            QLocale().toString(iFixDate, QLocale::ShortFormat)));
        // The null string tells the caller that there is nothing to ask, as the user has already
        // seen the reason.
        return {};
    }
    const QString really = TranslateText(QStringLiteral("Wirklich löschen?"));
    if (iBookings.Count <= 0)
        return really;
    QString text;
    if (iBookings.Count == 1)
        text = TranslateText(several ? QStringLiteral("Mit den Elementen wird auch ihre Zeit- und Kostenbuchung gelöscht.")
                                     : QStringLiteral("Mit dem Element wird auch seine Zeit- und Kostenbuchung gelöscht."));
    else
        text = TranslateFormatValue(
            several ? QStringLiteral("Mit den Elementen werden auch ihre %s Zeit- und Kostenbuchungen gelöscht.")
                    : QStringLiteral("Mit dem Element werden auch seine %s Zeit- und Kostenbuchungen gelöscht."),
            QString::number(iBookings.Count));
    return text + QStringLiteral("\r\n\r\n") + really;
}
