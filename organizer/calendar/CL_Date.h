#pragma once
// The appointment record without a window: the participant tokens, the
// conditions that load a user's appointments, the access rules on other
// users' calendars, the defaults of every post, the editor's save rules,
// the due-time text of the reminders and the participant colours.
//
// Participants. An internal participant is the token "<" + database user
// name + ">"; SYSUSR holds the tokens joined by ";" (no ";" after the last),
// ACCUSR those of the participants who accepted. A test is always a
// substring test of the whole token, so ANN is never found in <ANNA>.
//
// Privacy. The appointments loaded for the calendar pass the rights
// condition over the readable users and the privacy condition: a private
// appointment reaches the program only for its participants and its
// creator. A private appointment of another user thus never appears; the
// creator who is no participant still sees it, with "Privat" in place of
// its subject.
#include "data/rights/CreatorRights.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class IBTransaction;
class TDataSet;

// The kinds of reference of an appointment.
namespace DateReference {
inline const QString None = QStringLiteral("ALL");
inline const QString Contact = QStringLiteral("KON");
inline const QString Project = QStringLiteral("PRJ");
inline const QString Invoice = QStringLiteral("FAK");
} // namespace DateReference

// The special kinds of appointment (SPZTER); null for an ordinary one.
namespace DateSpecial {
inline const QString Holiday = QStringLiteral("FEI");
inline const QString Birthday = QStringLiteral("GEB");
inline const QString ToDo = QStringLiteral("AUF");
} // namespace DateSpecial

// The option bits of OPTINS that the program uses.
namespace DateOption {
constexpr int AllDay = 1;
constexpr int Reminder = 4;
} // namespace DateOption

// The event type of a series' pattern.
constexpr int DatePatternType = 1;
// The label colours: white (stored as null by the editor) and a birthday.
constexpr int DateColorWhite = 16777215;
constexpr int DateColorBirthday = 6750207;

// --- participants

// "<ANNA>".
QString ParticipantToken(const QString& iUser);
// Whether the user's whole token is among the tokens.
bool HasParticipant(const QString& iTokens, const QString& iUser);
// The tokens of the users, joined by ";".
QString JoinParticipants(const QStringList& iUsers);
// The user names of the tokens, in their order.
QStringList ParticipantUsers(const QString& iTokens);
// The acceptances after the user accepts: his token behind the others, or
// alone; unchanged when he has accepted already.
QString AddAcceptance(const QString& iACCUSR, const QString& iUser);

// --- the conditions of the calendar

// "(SYSUSR containing '<ANNA>') or (SYSUSR containing '<BERT>')": one
// condition per user, names quoted.
QString SchedulerUserCondition(const QStringList& iUsers);
// The private appointments only for their participants and their creator:
// " and ((PRIVAT = 'F') or (SYSUSR containing '<' || user || '>') or
// (CREUSR = user))".
QString DatePrivacyCondition();
// The filter of the calendar's table: the tenant's condition, the rights
// condition over the readable users (CalendarRightsFilter), " and (" + the
// user condition + ")" and the privacy condition.
QString SchedulerFilter(const QString& iMANDATFilter, const QString& iCalendarRightsFilter,
                        const QStringList& iUsers);

// --- access rules on other users' calendars


// What the logged-in user may do with one appointment.
struct TDateAccess {
    bool Hidden = false;   // private of others: "Privat", no notes
    bool Change = false;   // open for change, save
    bool Modify = false;   // delete, move, resize, put into a collection
    bool Accept = false;   // "Termin akzeptieren" enabled
};

// The facts of an appointment the rules read.
struct TDateFacts {
    QString CREUSR;
    QString SYSUSR;
    QString ACCUSR;
    bool PRIVAT = false;
};

// Whether a user's calendar is read-only: unless the row of the user has
// RIGHTO "ReadWrite".
bool CalendarReadOnly(const QList<TDateUserRight>& iRights, const QString& iUser);
// MayChangeCreatedBy (data/rights/CreatorRights.h): whether the user may
// change an appointment of the creator.
// The rules together for the user (iAccept: his acceptance flag).
TDateAccess DateAccess(const QList<TDateUserRight>& iRights, const QString& iUser, bool iAccept,
                       const TDateFacts& iFacts);
// The subject as shown: "Privat" (translated) for a hidden one.
QString DateDisplayCaption(const TDateAccess& iAccess, const QString& iCAPTIO);

// --- numbering and post defaults

// A free appointment number of the tenant (P_CL00001N).
int NextDateNumber(IBTransaction* iTransaction, int iMANDAT);
// The defaults of every post of an appointment row, in the record that is
// being posted: a number when there is none (with the pattern's
// participants, kind, private flag, reminder minutes and reference for an
// exception of a series), the tenant, the time stamp, the status and, on
// insert or when empty, the user as the one who accepted.
void ApplyDatePostDefaults(TDataSet* iRow, bool iInserting, IBTransaction* iTransaction, int iMANDAT,
                           const QString& iUser);

// --- series

// The changed and deleted occurrences of the series iTERNUM after its rule
// changed from iOldRECINF to iNewRECINF (empty: a single appointment again):
// those that the new rule has at the same time take its index there, the
// others are deleted. On the transaction given, not committed.
void FitSeriesExceptions(IBTransaction* iTransaction, int iMANDAT, int iTERNUM, const QString& iOldRECINF,
                         const QString& iNewRECINF);

// --- the editor's rules

// Start and end as the editor stores them: an all-day appointment runs from
// 00:00 of its first day to 00:00 after its last (an end time other than
// 00:00 moves the end a day on; an end on its start gets one day); an end
// before the start is swapped. A start in the hour that the clock skips
// lies after the gap (02:30 becomes 03:30), and an end that would then lie
// before it keeps the length typed.
struct TDateRange {
    QDateTime Start;
    QDateTime Finish;
};
TDateRange DateSaveRange(const QDate& iStartDate, const QTime& iStartTime, const QDate& iEndDate,
                         const QTime& iEndTime, bool iAllDay);
// Start and end of a new appointment: the times given when the start has a
// time of day, else its day from 08:00 to 08:30.
TDateRange NewDateRange(const QDateTime& iStart, const QDateTime& iFinish);

// The editor's values; those that the participants learn of reset the
// acceptances when changed.
enum class TDateEditValue {
    StartDate, StartTime, EndDate, EndTime, Notes, Participants, Status, Location, Subject, Rating, AllDay, Series,
    Colour, Private, Reminder, ExternalParticipants
};
bool ResetsAcceptance(TDateEditValue iValue);
// ACCUSR after a save: the saving user alone when a change the participants
// learn of was made, else as it was.
QString AcceptanceAfterSave(bool iChanged, const QString& iACCUSR, const QString& iUser);
// OPTINS as the editor stores it (other bits cleared).
int DateOptions(bool iAllDay, bool iReminder);

// One item of the editor's participant list.
struct TDateParticipant {
    QString User;
    QString Text;
    bool Checked = false;
    bool Enabled = false;
};
// The list: the rows of the rights list in their order (ticked when a
// participant, enabled with RIGHTO "ReadWrite"), then every further
// participant among the users as "<name>", ticked and disabled. With
// iNotes (several users, an existing appointment) the creator is marked
// "Ersteller", the accepting ones "akzeptiert". iUsers: every user with
// his display name.
QList<TDateParticipant> DateParticipantList(const QList<TDateUserRight>& iRights,
                                            const QList<std::pair<QString, QString>>& iUsers,
                                            const TDateFacts& iFacts, bool iNotes);

// --- the reminders

namespace kc::organizer {
// The due-time text of a reminder: "Now" within the start's minute, else
// count and unit, with "überfällig" behind for a start in the past. The
// calendar installs it as the reminder window's routine.
QString ReminderDueTimeText(const QDateTime& iStart, const QDateTime& iNow);
} // namespace kc::organizer

// --- participant colours

// The eleven participant colours and white for several participants, as
// colour numbers (red in the lowest byte).
const std::array<int, 12>& ParticipantPalette();
// The colour of the participant at position n among the visible users:
// his palette colour below 10, else white.
int ParticipantColor(int iPosition);
// The image index of an event of one user at position n (iOffset + n below
// 10, else iOffset + 11), or of several users (-1: iOffset + 11).
int ParticipantImage(int iOffset, int iPosition);

// --- resources

// An ID list with one element gives the element, a single value itself;
// true when the result is a text (several IDs give false).
bool GetResourceID(const QVariant& iSource, QVariant& iDest);

// --- the rights list and the users

// The rights conditions of data/rights (CalendarRightsFilter and the others)
// rebuilt from the rows, as an opening of the rights list does.
void SetDateVisibilityFilters(const QList<TDateUserRight>& iRights);
// Every user of the database with his display name, by user.
QList<std::pair<QString, QString>> ReadDateUsers(IBTransaction* iTransaction);
