#pragma once
// The recurrence of a series and its text form.
//
// RecurrenceInfo of a pattern is iCalendar text (RFC 5545), two lines:
//   DTSTART:20260105T090000
//   RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE
// DTSTART is the pattern's start in local time without a time zone (floating
// time), so that every occurrence starts at the same local time of day across
// daylight-saving changes. The rule forms written:
//   daily            FREQ=DAILY;INTERVAL=n            (every n days)
//   every work day   FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR
//   weekly           FREQ=WEEKLY;INTERVAL=n;BYDAY=... (week days)
//   monthly, day d   FREQ=MONTHLY;INTERVAL=n;BYMONTHDAY=d
//   monthly, nth wd  FREQ=MONTHLY;INTERVAL=n;BYDAY=MO;BYSETPOS=k (k 1..4, -1 last)
//   yearly, day d    FREQ=YEARLY;INTERVAL=n;BYMONTH=m;BYMONTHDAY=d
//   yearly, nth wd   FREQ=YEARLY;INTERVAL=n;BYMONTH=m;BYDAY=MO;BYSETPOS=k
// The end: COUNT=n (after n occurrences), UNTIL=yyyymmddThhmmss (the last
// day, floating), or neither (no end: a count of -1).
//
// Changed occurrences and deleted occurrences are rows of their own (see the
// event types in SchedulerEvent.h), not part of the text. An occurrence's
// index is its position in the series from 0, counted over the rule alone.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

enum class TRecurrenceKind { rkDaily, rkWeekly, rkMonthly, rkYearly };
enum class TRecurrenceRange { rrNoEnd, rrCount, rrUntil };

// Week day bits (TRecurrenceInfo::WeekDays).
enum TWeekDayBit { wdMonday = 1, wdTuesday = 2, wdWednesday = 4, wdThursday = 8, wdFriday = 16,
                   wdSaturday = 32, wdSunday = 64, wdWorkDays = 31, wdEveryDay = 127 };

struct TRecurrenceInfo {
    QDateTime Start;          // DTSTART: the pattern's start
    TRecurrenceKind Kind = TRecurrenceKind::rkWeekly;
    int Periodicity = 1;      // INTERVAL
    int WeekDays = 0;         // weekly: the days; monthly/yearly by week day: the one day
    int DayNumber = 0;        // monthly/yearly: day of the month (0 = by week day)
    int WeekOfMonth = 0;      // monthly/yearly by week day: 1..4, -1 last
    int Month = 0;            // yearly: 1..12
    TRecurrenceRange Range = TRecurrenceRange::rrNoEnd;
    int Count = -1;           // rrCount: number of occurrences; -1 without end
    QDate Until;              // rrUntil: the last day

    bool operator==(const TRecurrenceInfo&) const = default;
};

// The iCalendar text of a recurrence.
QString EncodeRecurrenceInfo(const TRecurrenceInfo& iInfo);
// Reads the text; false (iInfo unchanged) when it is no rule of ours.
bool DecodeRecurrenceInfo(const QString& iText, TRecurrenceInfo& iInfo);

// A yearly rule without end on the start's day and month (birthdays).
TRecurrenceInfo YearlyRecurrence(const QDateTime& iStart);
// A proposal for a new series of an event starting at iStart: weekly on the
// start's week day, no end.
TRecurrenceInfo DefaultRecurrence(const QDateTime& iStart);

struct TOccurrenceTime {
    int Index;       // position in the series, from 0
    QDateTime Start; // local time
};

// The occurrences of a rule whose start lies before iTo and whose end
// (start + iDurationSecs, wall-clock) lies after iFrom, in order. iMaxIndex
// >= 0 stops after that index. Uses the text form of the rule.
std::vector<TOccurrenceTime> ExpandRecurrence(const QString& iRecurrenceInfo, qint64 iDurationSecs,
                                              const QDateTime& iFrom, const QDateTime& iTo);
// The same from the series' start up to (not including) iToWallSecs, as
// (index, start) pairs with the starts as wall-clock seconds (the local time
// as written, counted like a UTC time): for caches that make the local times
// of the few occurrences shown only.
std::vector<std::pair<int, qint64>> ExpandRecurrenceWallSecs(const QString& iRecurrenceInfo, qint64 iToWallSecs);
// Walks a series' occurrences in order, one at a time (for caches that read
// on only as far as they are asked).
class TRecurrenceWalker {
public:
    explicit TRecurrenceWalker(const QString& iRecurrenceInfo);
    ~TRecurrenceWalker();
    // The next occurrence: its index and its start as wall-clock seconds;
    // false after the last one (or for a text that holds no rule).
    bool Next(int& iIndex, qint64& iWallSecs);

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};

// The start of occurrence iIndex; invalid when the series has no such occurrence.
QDateTime OccurrenceStart(const QString& iRecurrenceInfo, int iIndex);
// The start of the last occurrence; invalid for a series without end.
QDateTime LastOccurrenceStart(const QString& iRecurrenceInfo);

// The changed and deleted occurrences of a series whose rule changes from
// iOldRule to iNewRule: for each index of iIndexes (old rule) the index of
// the new rule's occurrence that starts at the same time, or -1 when the new
// rule has none then (the row no longer belongs to the series). An empty or
// unreadable new rule (no series any more) gives -1 for all.
std::vector<int> RemapOccurrenceIndexes(const QString& iOldRule, const QString& iNewRule,
                                        const std::vector<int>& iIndexes);

// Why a rule cannot be saved (a date that no year has, "31. April"; a rule
// without any occurrence), through the translation hook; empty when it can.
QString RecurrenceRefusal(const TRecurrenceInfo& iInfo);
// What the user should know of a rule that can be saved: where a day of the
// month lies in months that lack it; empty otherwise.
QString RecurrenceNote(const TRecurrenceInfo& iInfo);

// A short German description ("Jede Woche am Montag", "Jährlich am 3. Mai")
// through the translation hook.
QString RecurrenceDescription(const TRecurrenceInfo& iInfo);
