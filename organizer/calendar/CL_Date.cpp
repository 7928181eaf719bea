/*
 * Holds the rules for appointments: who takes part, who may see, change or accept one, which
 * defaults a row gets, how its times are settled and how participants and reminders are shown.
 * Participants and acceptances are kept as one text of tokens such as "<ANN>;<BOB>", and the
 * access rules, the SQL conditions and the participant list all build on that form. Functions
 * given a transaction read or write through it and leave the commit to the caller. The others work
 * on their arguments, except that SetDateVisibilityFilters passes the rights on to shared filters.
 */
#include "organizer/calendar/CL_Date.h"

#include "core/language/Translation.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/LocalTime.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <algorithm>

namespace {

// The one right that permits changes; CalendarReadOnly treats any other text as read-only.
const QString ReadWrite = QStringLiteral("ReadWrite");
const QChar Separator = QLatin1Char(';');

const TDateUserRight* RightOf(const QList<TDateUserRight>& iRights, const QString& iUser)
{
    return DateRightOf(iRights, iUser);
}

// Null and empty text both count as empty, whereas a text of blanks counts as filled.
bool IsEmptyValue(TDataSet* iRow, const char* iColumn)
{
    TField* field = iRow->FieldByName(QLatin1String(iColumn));
    return field->IsNull() || field->AsString().isEmpty();
}

} // namespace

// --- participants -------------------------------------------------------------

QString ParticipantToken(const QString& iUser) { return QLatin1Char('<') + iUser + QLatin1Char('>'); }

bool HasParticipant(const QString& iTokens, const QString& iUser)
{
    // The brackets make the match exact: searching for "<AN>" does not hit "<ANN>". An empty user
    // is refused, so nobody takes part without a name.
    return !iUser.isEmpty() && iTokens.contains(ParticipantToken(iUser));
}

QString JoinParticipants(const QStringList& iUsers)
{
    QStringList tokens;
    for (const QString& user : iUsers)
        tokens << ParticipantToken(user);
    return tokens.join(Separator);
}

QStringList ParticipantUsers(const QString& iTokens)
{
    QStringList users;
    for (const QString& token : iTokens.split(Separator, Qt::SkipEmptyParts)) {
        // Blanks around a token are tolerated and pieces without brackets are dropped: "<ANN>;
        // <BOB>;x" yields ANN and BOB.
        const QString t = token.trimmed();
        if (t.size() >= 2 && t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>')))
            users << t.mid(1, t.size() - 2);
    }
    return users;
}

QString AddAcceptance(const QString& iACCUSR, const QString& iUser)
{
    // Adding is repeatable: "<ANN>" plus BOB gives "<ANN>;<BOB>", and a second call returns that
    // text unchanged.
    if (HasParticipant(iACCUSR, iUser))
        return iACCUSR;
    return iACCUSR.isEmpty() ? ParticipantToken(iUser) : iACCUSR + Separator + ParticipantToken(iUser);
}

// --- the conditions of the calendar ------------------------------------------

QString SchedulerUserCondition(const QStringList& iUsers)
{
    // Two users give two bracketed tests joined by "or". Quoting keeps an apostrophe in a name
    // from ending the SQL text. An empty list gives an empty text, which SchedulerFilter catches
    // beforehand.
    QStringList conditions;
    for (const QString& user : iUsers)
        conditions << QStringLiteral("(SYSUSR containing ") + IBQuotedStr(ParticipantToken(user))
                + QLatin1Char(')');
    return conditions.join(QStringLiteral(" or "));
}

QString DatePrivacyCondition()
{
    // Here user is the database's own variable for the logged-in user, so no parameter is needed.
    // The text starts with "and" and therefore has to follow another condition.
    return QStringLiteral(" and ((PRIVAT = 'F') or (SYSUSR containing '<' || user || '>') or (CREUSR = user))");
}

QString SchedulerFilter(const QString& iMANDATFilter, const QString& iCalendarRightsFilter,
                        const QStringList& iUsers)
{
    // Without a user nothing is to be loaded (an empty condition would be
    // refused by the database).
    const QString users = iUsers.isEmpty() ? QStringLiteral("1 = 0") : SchedulerUserCondition(iUsers);
    // The brackets around the users are needed because "and" binds more tightly than "or"; without
    // them tenant, rights and privacy would each limit only part of the users. Nothing is put
    // between the first two filters, so the rights filter has to bring its own "and".
    return iMANDATFilter + iCalendarRightsFilter + QStringLiteral(" and (") + users + QLatin1Char(')')
        + DatePrivacyCondition();
}

// --- access rules --------------------------------------------------------------

bool CalendarReadOnly(const QList<TDateUserRight>& iRights, const QString& iUser)
{
    const TDateUserRight* row = RightOf(iRights, iUser);
    // A user without a row in the list counts as read-only, too.
    return !row || row->RIGHTO != ReadWrite;
}

TDateAccess DateAccess(const QList<TDateUserRight>& iRights, const QString& iUser, bool iAccept,
                       const TDateFacts& iFacts)
{
    TDateAccess access;
    const bool participant = HasParticipant(iFacts.SYSUSR, iUser);
    // An empty CREUSR is tested first, so an empty user name does not pass for the creator.
    const bool creator = !iFacts.CREUSR.isEmpty() && iFacts.CREUSR == iUser;
    // Only taking part lifts privacy, so even the creator sees a private appointment as hidden
    // when not a participant.
    access.Hidden = iFacts.PRIVAT && !participant;
    const bool mayChange = MayChangeCreatedBy(iRights, iUser, iFacts.CREUSR);
    // Suppose ANN creates a private appointment for BOB alone and has the right to change it. For
    // her Hidden is true, so Change is granted through creator while Modify is not. BOB takes
    // part, so for him both follow mayChange.
    access.Change = mayChange && (!access.Hidden || creator);
    access.Modify = mayChange && !access.Hidden;
    // Accepting is offered to a participant other than the creator, and only until the user's
    // token stands in ACCUSR.
    access.Accept = iAccept && !creator && participant && !HasParticipant(iFacts.ACCUSR, iUser);
    return access;
}

QString DateDisplayCaption(const TDateAccess& iAccess, const QString& iCAPTIO)
{
    return iAccess.Hidden ? TranslateText(QStringLiteral("Privat")) : iCAPTIO;
}

// --- numbering and post defaults -----------------------------------------------

int NextDateNumber(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select TERNUM from P_CL00001N(:M)"),
                              QVariantMap{{QStringLiteral("M"), iMANDAT}})
        .toInt();
}

// Fills what is still empty in the row. Values already set survive, with two exceptions: a newly
// numbered exception of a series takes six columns from its pattern, and an insert always starts
// with iUser alone as accepted.
void ApplyDatePostDefaults(TDataSet* iRow, bool iInserting, IBTransaction* iTransaction, int iMANDAT,
                           const QString& iUser)
{
    const auto field = [iRow](const char* column) { return iRow->FieldByName(QLatin1String(column)); };
    // 1.
    if (IsEmptyValue(iRow, "TERNUM")) {
        field("TERNUM")->SetValue(NextDateNumber(iTransaction, iMANDAT));
        // TERPAR holds the number of the series' pattern. The copying is tied to the fresh number,
        // so saving an exception again does not overwrite its own later changes with the pattern's
        // values.
        if (!field("TERPAR")->IsNull()) {
            // An exception of a series takes the pattern's values.
            static const char* const Copied[] = {"SYSUSR", "SPZTER", "PRIVAT", "REMMIN", "REFTYP", "REFNUM"};
            IBSQL q(iTransaction);
            q.SetSQL(QStringLiteral("select           \n  A.SYSUSR, A.SPZTER, A.PRIVAT, A.REMMIN, A.REFTYP, A.REFNUM\n"
                                    "from  T_CL00001 A\nwhere A.MANDAT = :M\nand   A.TERNUM = :P"));
            q.SetParam(QStringLiteral("M"), iMANDAT);
            q.SetParam(QStringLiteral("P"), field("TERPAR")->Value());
            q.ExecQuery();
            if (q.Next()) {
                // Values are taken by position, so the select list and Copied must keep the same
                // six columns in the same order. If the pattern is not found, the row keeps what
                // it has.
                for (int i = 0; i < 6; ++i)
                    field(Copied[i])->SetValue(q.Value(i));
            }
            q.Close();
        }
    }
    // 2. - 4.
    if (IsEmptyValue(iRow, "MANDAT"))
        field("MANDAT")->SetValue(iMANDAT);
    if (field("SYSDAT")->IsNull())
        field("SYSDAT")->SetValue(QDateTime::currentDateTime());
    if (field("STATUS")->IsNull())
        field("STATUS")->SetValue(0);
    // 5.
    if (iInserting || IsEmptyValue(iRow, "ACCUSR"))
        field("ACCUSR")->SetValue(ParticipantToken(iUser));
}

// --- series ----------------------------------------------------------------------

void FitSeriesExceptions(IBTransaction* iTransaction, int iMANDAT, int iTERNUM, const QString& iOldRECINF,
                         const QString& iNewRECINF)
{
    // With an unchanged recurrence the indexes still fit, and no query is needed.
    if (iOldRECINF == iNewRECINF)
        return;
    const QVariantMap key{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("P"), iTERNUM}};
    // Parallel lists: numbers[k], indexes[k] and, further down, fitted[k] belong to the same
    // exception. All rows are read before the first one is changed.
    std::vector<int> numbers, indexes;
    for (const QVariantList& row :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select TERNUM, RECINX from T_CL00001 where MANDAT = :M and TERPAR = :P"), key)) {
        numbers.push_back(row.value(0).toInt());
        // A missing RECINX is carried as -1, which no real occurrence uses.
        indexes.push_back(row.value(1).isNull() ? -1 : row.value(1).toInt());
    }
    const std::vector<int> fitted = RemapOccurrenceIndexes(iOldRECINF, iNewRECINF, indexes);
    // A negative result means the occurrence no longer exists, and the exception is deleted;
    // otherwise only a changed index is written. If indexes 2 and 5 come back as 3 and -1, the
    // first row is updated and the second removed.
    for (size_t k = 0; k < numbers.size(); ++k) {
        // Tenant and TERPAR stay in the condition beside the number, so only rows of this series
        // can be hit.
        QVariantMap params = key;
        params.insert(QStringLiteral("T"), numbers[k]);
        if (fitted[k] < 0) {
            IBSQL::Exec(iTransaction,
                        QStringLiteral("delete from T_CL00001 where MANDAT = :M and TERPAR = :P and TERNUM = :T"), params);
        } else if (fitted[k] != indexes[k]) {
            params.insert(QStringLiteral("I"), fitted[k]);
            IBSQL::Exec(iTransaction,
                        QStringLiteral("update T_CL00001 set RECINX = :I where MANDAT = :M and TERPAR = :P and TERNUM = :T"),
                        params);
        }
    }
}

// --- the editor's rules ----------------------------------------------------------

TDateRange DateSaveRange(const QDate& iStartDate, const QTime& iStartTime, const QDate& iEndDate,
                         const QTime& iEndTime, bool iAllDay)
{
    QDate endDate = iEndDate;
    QTime startTime = iStartTime;
    QTime endTime = iEndTime;
    if (iAllDay) {
        // An all-day end with a time still includes that day, so it moves to the next midnight: 5
        // May 17:00 becomes 6 May 00:00, while 5 May 00:00 stays. An invalid end time counts as
        // midnight.
        if (endTime.isValid() && QTime(endTime.hour(), endTime.minute()) != QTime(0, 0))
            endDate = endDate.addDays(1);
        startTime = QTime(0, 0);
        endTime = QTime(0, 0);
    }
    // Compared as typed, then made local times.
    QDateTime start(iStartDate, QTime(startTime.hour(), startTime.minute()), Qt::UTC);
    // UTC has no clock changes, so order and distance here are exactly those typed. Seconds are
    // cut off: 10:15:42 becomes 10:15.
    QDateTime finish(endDate, QTime(endTime.hour(), endTime.minute()), Qt::UTC);
    // Start and end entered the wrong way round are exchanged, not refused.
    if (finish < start)
        std::swap(start, finish);
    TDateRange range{LocalDateTime(start.date(), start.time()), LocalDateTime(finish.date(), finish.time())};
    // Around a clock change two times typed in the right order can come out reversed as local
    // times. The finish is then rebuilt from the start plus the typed length.
    if (range.Finish < range.Start)
        range.Finish = WallAddSecs(range.Start, start.secsTo(finish));
    // An all-day appointment lasts at least its day.
    if (iAllDay && range.Finish == range.Start)
        range.Finish = range.Start.addDays(1);
    return range;
}

TDateRange NewDateRange(const QDateTime& iStart, const QDateTime& iFinish)
{
    // A start at midnight is taken as a day without a chosen time: 5 May 00:00 gives 5 May 8:00 to
    // 8:30, and iFinish is ignored. A start at 9:15 is returned with its finish as it is.
    if (iStart.time().hour() != 0 || iStart.time().minute() != 0)
        return {iStart, iFinish};
    return {QDateTime(iStart.date(), QTime(8, 0)), QDateTime(iStart.date(), QTime(8, 30))};
}

bool ResetsAcceptance(TDateEditValue iValue)
{
    // Only the values named here leave acceptances alone. A newly added edit value falls under
    // default and resets them until it is listed.
    switch (iValue) {
    case TDateEditValue::Colour:
    case TDateEditValue::Private:
    case TDateEditValue::Reminder:
    case TDateEditValue::ExternalParticipants:
        return false;
    default:
        return true;
    }
}

QString AcceptanceAfterSave(bool iChanged, const QString& iACCUSR, const QString& iUser)
{
    // After a change only the saving user counts as accepted, so the other participants have to
    // accept again.
    return iChanged ? ParticipantToken(iUser) : iACCUSR;
}

int DateOptions(bool iAllDay, bool iReminder)
{
    // Adding works like combining flags as long as the two options share no bit.
    return (iAllDay ? DateOption::AllDay : 0) + (iReminder ? DateOption::Reminder : 0);
}

// Builds the list in three passes: the users in the rights list, then participants known as users
// but outside that list, then names found only in SYSUSR. Names already used are kept in listed,
// so each user appears once, from the earliest pass that knows them.
QList<TDateParticipant> DateParticipantList(const QList<TDateUserRight>& iRights,
                                            const QList<std::pair<QString, QString>>& iUsers,
                                            const TDateFacts& iFacts, bool iNotes)
{
    QList<TDateParticipant> list;
    const auto noted = [&](const QString& user, const QString& text) {
        if (!iNotes)
            return text;
        // With both notes a name reads "Ann (Ersteller, akzeptiert)"; without any, no empty
        // brackets are added.
        QStringList notes;
        if (user == iFacts.CREUSR)
            notes << TranslateText(QStringLiteral("Ersteller"));
        if (HasParticipant(iFacts.ACCUSR, user))
            notes << TranslateText(QStringLiteral("akzeptiert"));
        return notes.isEmpty() ? text : text + QStringLiteral(" (") + notes.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    QStringList listed;
    for (const TDateUserRight& row : iRights) {
        if (listed.contains(row.DESUSR))
            continue;
        listed << row.DESUSR;
        // This pass also lists users who do not take part, so that they can be offered. The last
        // value is true only with the right to change; the two later passes set it to false.
        list << TDateParticipant{row.DESUSR, noted(row.DESUSR, row.Name.isEmpty() ? row.DESUSR : row.Name),
                                 HasParticipant(iFacts.SYSUSR, row.DESUSR), row.RIGHTO == ReadWrite};
    }
    // Participants outside the user's rights stay participants.
    for (const auto& [user, name] : iUsers) {
        // Unlike the pass above, this one skips users who do not take part. The angle brackets
        // around the name mark those outside the rights list.
        if (listed.contains(user) || !HasParticipant(iFacts.SYSUSR, user))
            continue;
        listed << user;
        list << TDateParticipant{user, noted(user, QLatin1Char('<') + (name.isEmpty() ? user : name) + QLatin1Char('>')),
                                 true, false};
    }
    // A participant whose user no longer exists is kept as well.
    for (const QString& user : ParticipantUsers(iFacts.SYSUSR)) {
        // If SYSUSR is "<ANN>;<BOB>" and BOB is in neither list, he still appears here as "<BOB>"
        // and is not lost on the next save of the list.
        if (listed.contains(user))
            continue;
        listed << user;
        list << TDateParticipant{user, noted(user, QLatin1Char('<') + user + QLatin1Char('>')), true, false};
    }
    return list;
}

// --- the reminders -----------------------------------------------------------------

QString kc::organizer::ReminderDueTimeText(const QDateTime& iStart, const QDateTime& iNow)
{
    // Both times are cut to whole minutes before comparing, so 10:00:05 and 10:00:50 count as the
    // same moment.
    const auto minuteOf = [](const QDateTime& t) { return t.toSecsSinceEpoch() / 60; };
    const qint64 start = minuteOf(iStart);
    const qint64 now = minuteOf(iNow);
    if (start == now)
        return TranslateText(QStringLiteral("Now"));
    const qint64 distance = start > now ? start - now : now - start;
    qint64 count = distance;
    QString unit = QStringLiteral("Minute(n)");
    // The largest unit that fits is used and rounded down; 10080 minutes are a week and 1440 a
    // day. A start 90 minutes ago gives "1 Stunde(n) überfällig", one 30 minutes ahead "30
    // Minute(n)".
    if (distance >= 10080) {
        count = distance / 10080;
        unit = QStringLiteral("Woche(n)");
    } else if (distance >= 1440) {
        count = distance / 1440;
        unit = QStringLiteral("Tag(e)");
    } else if (distance >= 60) {
        count = distance / 60;
        unit = QStringLiteral("Stunde(n)");
    }
    const QString text = QString::number(count) + QLatin1Char(' ') + TranslateText(unit);
    return start > now ? text : text + QLatin1Char(' ') + TranslateText(QStringLiteral("überfällig"));
}

// --- participant colours --------------------------------------------------------------

const std::array<int, 12>& ParticipantPalette()
{
    static const std::array<int, 12> palette = {0xF5BFA0, 0x97D4B3, 0xBF9E8B, 0xA186BE, 0xA7B189, 0x7FB4F7,
                                                0x8E8CDD, 0x849689, 0xC8C700, 0xCF94A8, 0xCCCCCC, 0xFFFFFF};
    return palette;
}

int ParticipantColor(int iPosition)
{
    // Positions 0 to 9 have a colour of their own. Everything else, negative values and position
    // 10 included, gets the last entry, index 11.
    return iPosition >= 0 && iPosition < 10 ? ParticipantPalette()[iPosition] : ParticipantPalette()[11];
}

int ParticipantImage(int iOffset, int iPosition)
{
    // Follows the same split as ParticipantColor, so picture and colour stay in step: with offset
    // 20, position 3 gives 23 and position 10 gives 31.
    return iOffset + (iPosition >= 0 && iPosition < 10 ? iPosition : 11);
}

// --- resources ---------------------------------------------------------------------------

bool GetResourceID(const QVariant& iSource, QVariant& iDest) { return SingleResourceID(iSource, iDest); }

// --- the rights list and the users -------------------------------------------------------

void SetDateVisibilityFilters(const QList<TDateUserRight>& iRights)
{
    QList<TUserRight> readable;
    // No row is left out here; the right travels with its user, and SetVisibilityFilters receives
    // the complete list.
    for (const TDateUserRight& row : iRights)
        readable << TUserRight{row.DESUSR, row.RIGHTO};
    SetVisibilityFilters(readable);
}

QList<std::pair<QString, QString>> ReadDateUsers(IBTransaction* iTransaction)
{
    IBSQL q(iTransaction);
    // The fixed order also decides the order of the second pass in DateParticipantList.
    q.SetSQL(QStringLiteral("select SYSUSR, FIRNAM, LASNAM from T_UR00001 order by SYSUSR"));
    q.ExecQuery();
    QList<std::pair<QString, QString>> users;
    // The user is trimmed because padding blanks would end up inside the token and then match no
    // participant.
    while (q.Next())
        users.append({q.Value(0).toString().trimmed(), UserDisplayName(q.Value(0), q.Value(1), q.Value(2))});
    q.Close();
    return users;
}
