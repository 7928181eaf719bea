/*
 * Turns appointments, to-dos, unread mails, project operations and project activities into uniform
 * TAgendaRow records for the agenda. Each source has its own function, which fills the same
 * fields: REFTYP and REFNUM identify the origin, REFCAP is the numbered group heading, and the INF
 * texts describe day, time or sender. The SQL sources take an upper date limit, normally from
 * AgendaLimit, and no lower one, so overdue entries stay in the list. The day texts are relative
 * to the iToday passed in, not to the clock.
 */
#include "organizer/agenda/AC_Actual.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/services/MailService.h"
#include "organizer/calendar/CL_Date.h"
#include "platform/ib/IBSQL.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QLocale>

namespace {

QString ShortDate(const QDate& iDate) { return QLocale().toString(iDate, QLocale::ShortFormat); }
QString ShortDateTime(const QDateTime& iValue)
{
    return ShortDate(iValue.date()) + QLatin1Char(' ') + iValue.time().toString(QStringLiteral("HH:mm"));
}
QString LongTime(const QTime& iTime) { return iTime.toString(QStringLiteral("HH:mm:ss")); }

// A date or date and time as the agenda shows a due date: without time at midnight.
QString DateText(const QDateTime& iValue)
{
    return iValue.time() == QTime(0, 0) ? ShortDate(iValue.date()) : ShortDateTime(iValue);
}

QString DueText(const QDateTime& iValue)
{
    return TranslateText(QString::fromUtf8("Fällig am")) + QStringLiteral(": ") + DateText(iValue);
}

// The project lines of an operation or activity: its text, "- " the
// operation (activities), "- " the project and "- " the address.
QString ProjectItemText(const QVariantList& iRow, int iTexts, int iAddress)
{
    // iTexts is the number of leading text columns and iAddress the index of ADRNUM, which the
    // five name columns follow. An activity passes 3 and 7: columns 0 to 2 become its text, "- "
    // operation and "- " project, and columns 8 to 12 the address name.
    QStringList lines{iRow.value(0).toString()};
    for (int i = 1; i < iTexts; ++i)
        lines << QStringLiteral("- ") + iRow.value(i).toString();
    // A project without an address has null or -1 here and gets no address line.
    const QVariant adrnum = iRow.value(iAddress);
    if (!adrnum.isNull() && adrnum.toInt() != -1)
        lines << QStringLiteral("- ")
                     + CalcAddressName(iRow.value(iAddress + 1).toString(), iRow.value(iAddress + 2).toString(),
                                       iRow.value(iAddress + 3).toString(), iRow.value(iAddress + 4).toString(),
                                       iRow.value(iAddress + 5).toString());
    return lines.join(QLatin1Char('\n'));
}

// The end of the select list plus the joins shared by OperationRows and ActivityRows. It must come
// last among the columns, because ProjectItemText counts from ADRNUM, and before any further join
// or the where clause. The left join keeps projects without an address.
const QString AddressColumns = QStringLiteral(
    "P.ADRNUM, D.ANRTXT, D.FIRNAM, D.VORNAM, D.NACNAM, D.NAMTIT "
    "from T_PJ00003 A "
    "join T_PJ00001 P on P.MANDAT = A.MANDAT and P.PRJNUM = A.PRJNUM "
    "left join T_AD00001 D on D.MANDAT = P.MANDAT and D.ADRNUM = P.ADRNUM ");

} // namespace

// The position in this list is the group's number, and AgendaGroupText picks its heading by the
// same index, so both lists must keep the same order and length.
const QStringList& AgendaKinds()
{
    static const QStringList kinds = {"TER", "AUF", "EMA", "PRJ_VOR", "PRJ_TAE"};
    return kinds;
}

// Mail is the one kind with two images: unread ("T") gives the closed envelope's type, anything
// else the open one's. Other kinds use REFTYP itself.
QString AgendaImageType(const TAgendaRow& iRow)
{
    if (iRow.REFTYP != QLatin1String("EMA"))
        return iRow.REFTYP;
    return iRow.EMAUNR == QLatin1String("T") ? QStringLiteral("EMA_CLOSE") : QStringLiteral("EMA_OPEN");
}

// Puts a two-digit number before the heading, so that sorting by text keeps the order of
// AgendaKinds: "AUF" has index 1 and becomes "02 Offene Aufgaben" before translation. An unknown
// kind gives an empty text.
QString AgendaGroupText(const QString& iKind)
{
    static const char* const texts[] = {"Termine", "Offene Aufgaben", "Lokale, ungelesene E-Mails",
                                        "Offene Projekte/Vorgänge aus Mitarbeiterzuordnung",
                                        "Offene Projekte/Tätigkeiten"};
    const int i = AgendaKinds().indexOf(iKind);
    if (i < 0)
        return {};
    return QStringLiteral("%1 ").arg(i + 1, 2, 10, QLatin1Char('0')) + TranslateText(QString::fromUtf8(texts[i]));
}

// Undoes the numbering for display. Text up to the first colon is cut first, then the two digits
// and the blank: "Gruppe: 01 Termine" becomes "01 Termine" and then "Termine". A heading must
// therefore contain no colon of its own.
QString AgendaGroupDisplayText(const QString& iText)
{
    QString text = iText;
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        text = text.mid(colon + 1).trimmed();
    return text.mid(3);
}

// Keeps the span between 1 and 365 days, so 0 still shows today and 1000 shows one year.
int AgendaDays(int iDays) { return qBound(1, iDays, 365); }

QDateTime AgendaLimit(const QDate& iToday, int iDays) { return QDateTime(iToday.addDays(AgendaDays(iDays)), QTime(0, 0)); }

QString AgendaDayText(const QDate& iDay, const QDate& iToday)
{
    // Positive for days ahead, negative for days past: 5 gives "In 5 Tagen", -3 gives "Vor 3
    // Tagen", where qAbs drops the sign because the wording already carries the direction.
    const qint64 n = iToday.daysTo(iDay);
    QString text;
    switch (n) {
    case 0: text = TranslateText(QStringLiteral("Heute")); break;
    case 1: text = TranslateText(QStringLiteral("Morgen")); break;
    case 2: text = TranslateText(QString::fromUtf8("Übermorgen")); break;
    case -1: text = TranslateText(QStringLiteral("Gestern")); break;
    case -2: text = TranslateText(QStringLiteral("Vorgestern")); break;
    default:
        text = TranslateFormatValue(n > 0 ? QStringLiteral("In %s Tagen") : QStringLiteral("Vor %s Tagen"),
                                    QString::number(qAbs(n)));
    }
    return text + QStringLiteral(" (") + QLocale().dayName(iDay.dayOfWeek(), QLocale::ShortFormat)
           + QLatin1Char(')');
}

QString AgendaTimeRange(const QDateTime& iStart, const QDateTime& iFinish, bool iAllDay)
{
    if (iAllDay) {
        // An all-day event finishes at midnight after its last day, so one day is taken off: 3 May
        // to 5 May 00:00 shows as 3 to 4 May, and 3 May to 4 May 00:00 as 3 May alone.
        const QDate last = iFinish.date().addDays(-1);
        if (last > iStart.date())
            return ShortDate(iStart.date()) + QStringLiteral(" - ") + ShortDate(last);
        return ShortDate(iStart.date());
    }
    // Across days both ends carry their date, with minutes only; within one day the date stands
    // once and the times include seconds.
    if (iFinish.date() != iStart.date())
        return ShortDateTime(iStart) + QStringLiteral(" - ") + ShortDateTime(iFinish);
    return ShortDate(iStart.date()) + QLatin1Char(' ') + LongTime(iStart.time()) + QStringLiteral(" - ")
           + LongTime(iFinish.time());
}

// Takes the events from the scheduler's storage in memory rather than by a query, for the given
// user and span. Holidays are left out, being calendar entries rather than appointments.
QList<TAgendaRow> AppointmentRows(const TSchedulerStorage& iStorage, const QString& iUser, const QDateTime& iFrom,
                                  const QDateTime& iLimit, const QDate& iToday)
{
    QList<TAgendaRow> rows;
    for (const TSchedulerEventPtr& event : iStorage.GetEvents(iFrom, iLimit, iUser)) {
        if (event->CustomField(QStringLiteral("SPZTER")).toString() == DateSpecial::Holiday)
            continue;
        TAgendaRow row;
        row.REFTYP = QStringLiteral("TER");
        row.REFNUM = event->RowID().toString();
        row.REFDAT = event->Start;
        row.REFCAP = AgendaGroupText(row.REFTYP);
        row.CAPTIO = event->Caption;
        // A location of blanks only would otherwise leave empty brackets behind the caption.
        if (!event->Location.trimmed().isEmpty())
            row.CAPTIO += QStringLiteral(" (") + event->Location + QLatin1Char(')');
        row.NOTICE = event->Message;
        row.INF_01 = AgendaDayText(event->Start.date(), iToday);
        row.INF_02 = AgendaTimeRange(event->Start, event->Finish, event->AllDay());
        row.BEWERT = event->CustomField(QStringLiteral("BEWERT")).toInt();
        // Acceptance is per user: the event lists its accepting participants in ACCUSR, and "T"
        // means iUser is among them.
        row.ACCEPT = HasParticipant(event->CustomField(QStringLiteral("ACCUSR")).toString(), iUser)
                         ? QStringLiteral("T")
                         : QStringLiteral("F");
        rows << row;
    }
    return rows;
}

// The values are read by position, so the select list and the r.value indexes must change
// together. A to-do without a due date never appears, because a comparison with null is not true
// in SQL.
QList<TAgendaRow> ToDoRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit, const QString& iUser,
                           const QDate& iToday)
{
    QList<TAgendaRow> rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             iTransaction,
             QStringLiteral("select AUFNUM, ERLDAT, AUFTXT, NOTTXT, BEWERT, ACCEPT from T_TD00001 "
                            "where MANDAT = :MANDAT and SYSUSR = :SYSUSR and ERLDAT <= :ERLDAT and ISERLE = 'F' "
                            "order by ERLDAT, AUFNUM"),
             {{"MANDAT", iMANDAT}, {"SYSUSR", iUser}, {"ERLDAT", iLimit}})) {
        TAgendaRow row;
        row.REFTYP = QStringLiteral("AUF");
        row.REFNUM = r.value(0).toString();
        row.REFDAT = r.value(1).toDateTime();
        row.REFCAP = AgendaGroupText(row.REFTYP);
        row.CAPTIO = r.value(2).toString();
        row.NOTICE = r.value(3).toString();
        row.INF_01 = AgendaDayText(row.REFDAT.date(), iToday);
        row.INF_02 = DueText(row.REFDAT);
        row.BEWERT = r.value(4).toInt();
        row.ACCEPT = r.value(5).toString();
        rows << row;
    }
    return rows;
}

QList<TAgendaRow> MailRows(const QList<TMailIndexEntry>& iMails, const QDate& iToday)
{
    QList<TAgendaRow> rows;
    for (const TMailIndexEntry& mail : iMails) {
        // Mails that are already read are skipped. There is no date limit here, so an old unread
        // mail still appears.
        if (mail.EMAUNR != QLatin1String("T"))
            continue;
        TAgendaRow row;
        row.REFTYP = QStringLiteral("EMA");
        // The reference is the mail's position in the index, not a database number; EMAFIL and
        // EMAFOL go along to identify the mail itself.
        row.REFNUM = QString::number(mail.Position);
        row.REFDAT = mail.EMADAT;
        row.REFCAP = AgendaGroupText(row.REFTYP);
        row.EMAFIL = mail.EMAFIL;
        row.EMAFOL = mail.EMAFOL;
        row.EMAUNR = mail.EMAUNR;
        row.CAPTIO = mail.EMASUB;
        row.INF_01 = AgendaDayText(mail.EMADAT.date(), iToday);
        row.INF_02 = TranslateText(QStringLiteral("Von")) + QStringLiteral(": ") + mail.EMAFRO;
        row.BEWERT = mail.EMABEW;
        rows << row;
    }
    return rows;
}

// Operations are the entries at the top level of a project, with REFPAR -1. They appear for users
// assigned to the project in T_PJ00020; "exists" rather than a join keeps an operation to one row
// even if the user is assigned more than once.
QList<TAgendaRow> OperationRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit,
                                const QString& iUser, const QDate& iToday)
{
    const QString sql = QStringLiteral("select A.REFTXT, A.PRJTXT, A.PITNUM, A.REFINF, A.STRDAT, A.ERLDAT, ")
                        + AddressColumns
                        + QStringLiteral("where A.MANDAT = :MANDAT and A.REFPAR = -1 and A.ISERLE = 'F' "
                                         "and A.ERLDAT <= :ERLDAT and exists (select 1 from T_PJ00020 M "
                                         "where M.MANDAT = A.MANDAT and M.PRJNUM = A.PRJNUM and M.SYSUSR = :SYSUSR) "
                                         "order by A.STRDAT");
    QList<TAgendaRow> rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             iTransaction, sql, {{"MANDAT", iMANDAT}, {"ERLDAT", iLimit.date()}, {"SYSUSR", iUser}})) {
        TAgendaRow row;
        row.REFTYP = QStringLiteral("PRJ_VOR");
        row.REFNUM = r.value(2).toString();
        const QDate start = r.value(4).toDate(), due = r.value(5).toDate();
        // The limit tests the due date ERLDAT, but date, day text and order follow the start. An
        // operation from 1 to 9 June seen on 3 June reads "Vor 2 Tagen" with the range from the
        // 1st to the 9th.
        row.REFDAT = QDateTime(start, QTime(0, 0));
        row.REFCAP = AgendaGroupText(row.REFTYP);
        row.CAPTIO = ProjectItemText(r, 2, 6);
        row.NOTICE = r.value(3).toString();
        row.INF_01 = AgendaDayText(start, iToday);
        row.INF_02 = start != due ? ShortDate(start) + QStringLiteral(" - ") + ShortDate(due) : ShortDate(start);
        rows << row;
    }
    return rows;
}

// Activities are the entries below an operation, and B supplies the text of that parent through
// REFPAR. Here the user must be entered on the activity itself; an assignment to the project is
// not enough. As the join to B is an inner one, an activity whose parent is not found gives no
// row.
QList<TAgendaRow> ActivityRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit,
                               const QString& iUser, const QDate& iToday)
{
    const QString sql =
        QStringLiteral("select A.REFTXT, B.REFTXT as VORTXT, A.PRJTXT, A.PITNUM, A.REFINF, A.ERLDAT, A.PLN_ZEISTD, ")
        + AddressColumns
        + QStringLiteral("join T_PJ00003 B on B.MANDAT = A.MANDAT and B.PITNUM = A.REFPAR "
                         "where A.MANDAT = :MANDAT and A.REFPAR <> -1 and A.SYSUSR = :SYSUSR and A.ISERLE = 'F' "
                         "and A.ERLDAT <= :ERLDAT order by A.ERLDAT");
    QList<TAgendaRow> rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             iTransaction, sql, {{"MANDAT", iMANDAT}, {"ERLDAT", iLimit.date()}, {"SYSUSR", iUser}})) {
        TAgendaRow row;
        row.REFTYP = QStringLiteral("PRJ_TAE");
        row.REFNUM = r.value(3).toString();
        // Built from the date alone at midnight, so DueText shows the day without a time.
        const QDateTime due(r.value(5).toDate(), QTime(0, 0));
        row.REFDAT = due;
        row.REFCAP = AgendaGroupText(row.REFTYP);
        row.CAPTIO = ProjectItemText(r, 3, 7);
        row.NOTICE = r.value(4).toString();
        row.INF_01 = AgendaDayText(due.date(), iToday);
        row.INF_02 = DueText(due);
        // The planned hours always show two decimals in the user's number format, so 1.5 reads
        // "1,50" in a German locale.
        row.INF_03 = TranslateFormatValue(QStringLiteral("Dauer: %s Std."),
                                          QLocale().toString(r.value(6).toDouble(), 'f', 2));
        rows << row;
    }
    return rows;
}
