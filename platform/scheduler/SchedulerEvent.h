#pragma once
// One appointment of the scheduler: the values the storage keeps for it (the
// storage properties that a database storage maps to columns) and the custom
// fields read by name.
//
// Event types (the stored value of EventType):
//   0 single appointment        (etNone)
//   1 pattern of a series       (etPattern: RecurrenceInfo holds the rule)
//   2 occurrence of a series    (etOccurrence: computed, never stored)
//   3 changed occurrence        (etException: a row of its own, ParentID =
//                                the pattern's ID, RecurrenceIndex = the index)
//   4 deleted occurrence        (etDeletedOccurrence: a row of its own like an
//                                exception; never shown)
// Occurrence index: the position of an occurrence in its series, from 0.
//
// Options bits: 1 all-day, 4 reminder on; other bits are not used.
//
// ResourceID: one resource ID (a QString), or a QStringList of several.
// Stored in one text column: one ID as the plain ID ("ANNA"), several as
// "<" + ID + ">" joined by ";" ("<ANNA>;<BERT>"); see EncodeResourceID.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

enum class TEventType { etNone = 0, etPattern = 1, etOccurrence = 2, etException = 3, etDeletedOccurrence = 4 };

enum TEventOption { eoAllDay = 1, eoReminder = 4 };

class TSchedulerEvent;
using TSchedulerEventPtr = std::shared_ptr<TSchedulerEvent>;

class TSchedulerEvent {
public:
    // The stored values. ID is null for an event not yet posted.
    QVariant ID;
    QString Caption;
    QDateTime Start;
    QDateTime Finish;
    TEventType EventType = TEventType::etNone;
    QVariant LabelColor;  // an int (Windows colour value, low byte red) or null
    QString Location;
    QString Message;
    int Options = 0;
    QVariant ParentID;    // exceptions, deleted and computed occurrences: the pattern's ID
    int RecurrenceIndex = -1;
    QString RecurrenceInfo; // the pattern's rule, see Recurrence.h
    QDateTime ReminderDate;
    int ReminderMinutesBeforeStart = 15;
    QString ReminderResourcesData; // reminder state per resource, see SchedulerReminders.h
    QVariant ResourceID;  // QString, QStringList or null
    QVariant State;       // the state column as stored
    QVariant ActualStart; // day numbers (QDate::toJulianDay) the event covers, see UpdateActualDates
    QVariant ActualFinish;
    // Custom fields, by upper-case column name.
    QVariantMap CustomFields;

    QVariant CustomField(const QString& iName) const;
    void SetCustomField(const QString& iName, const QVariant& iValue);

    bool AllDay() const { return (Options & eoAllDay) != 0; }
    void SetAllDay(bool on) { Options = on ? (Options | eoAllDay) : (Options & ~eoAllDay); }
    bool ReminderOn() const { return (Options & eoReminder) != 0; }
    void SetReminderOn(bool on) { Options = on ? (Options | eoReminder) : (Options & ~eoReminder); }
    bool IsPattern() const { return EventType == TEventType::etPattern; }
    bool IsOccurrence() const { return EventType == TEventType::etOccurrence; }
    bool IsException() const { return EventType == TEventType::etException; }
    bool IsDeletedOccurrence() const { return EventType == TEventType::etDeletedOccurrence; }
    // Any event that belongs to a series (pattern, occurrence, exception).
    bool IsRecurring() const { return EventType != TEventType::etNone; }
    // The key of the row behind the event: the pattern's ID for a computed
    // occurrence, the event's own ID otherwise.
    QVariant RowID() const { return IsOccurrence() ? ParentID : ID; }

    // --- resources
    QStringList ResourceIDs() const;
    bool IsShared() const { return ResourceIDs().size() > 1; }
    bool IsSharedWithResource(const QVariant& iResourceID) const;
    void SetResourceIDs(const QStringList& iIDs); // one ID as a QString, several as a list, none as null
    void ShareWithResource(const QVariant& iResourceID);
    void UnshareWithResource(const QVariant& iResourceID);

    // Sets ActualStart and ActualFinish from Start and Finish (a pattern: from
    // its first occurrence to its last, ActualFinish null without an end).
    void UpdateActualDates();

    // The duration in seconds, wall-clock (the local times as written).
    qint64 DurationSecs() const;
};

// A value of ResourceID: an array of one element gives that element, any
// other value itself; true when the result is a single text ID (several IDs
// give false).
bool SingleResourceID(const QVariant& iSource, QVariant& iDest);

// The column text of a ResourceID value and back (see the file comment).
QString EncodeResourceID(const QVariant& iResourceID);
QVariant DecodeResourceID(const QString& iText);

// Wall-clock arithmetic on local times: seconds between two local times as
// written (a daylight-saving change in between does not count), and a local
// time moved by such seconds.
qint64 WallSecsTo(const QDateTime& iFrom, const QDateTime& iTo);
QDateTime WallAddSecs(const QDateTime& iFrom, qint64 iSecs);
