#pragma once
// Local times as the database's time stamps hold them: a day and a time of
// day as written, without a time zone.
class QDate;
class QDateTime;
class QTime;

// The local time of a day and a time of day as written. A time that the
// clock skips when summer time begins moves on by the gap (02:30 becomes
// 03:30 on that day), one that the clock shows twice when it ends is the
// first of the two; invalid only for an invalid date or time.
QDateTime LocalDateTime(const QDate& date, const QTime& time);
