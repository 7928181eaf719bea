#pragma once
// The items' file forms: a contact as a vCard (through the program's vCard
// reader and writer), an appointment as an iCalendar VEVENT (its series rule,
// deleted occurrences as EXDATE, changed ones as VEVENTs with RECURRENCE-ID),
// a task as a VTODO. Times are wall-clock times of the exchange's zone
// (PimTimeZone), written with its TZID and VTIMEZONE (all-day values as
// dates), so that 09:00 stays 09:00 in summer and in winter; times of other
// zones and UTC are read into it. The modification time is REV or
// LAST-MODIFIED in UTC.

#include "sync/pim/PimStore.h"

#include <QByteArray>

namespace Pim {

// The item's text; Uid is the UID written (kept over saves). An item read
// from the store (Source) keeps its text: only the properties the item's
// values stand for are replaced, everything else (attendees, the
// organizer, alarms other than the reminder, other programs' properties,
// the parts of a name, an address or an organisation the values lack)
// stays as it was. An item marked SourceAsItStands is its Source.
QByteArray ItemToText(const TPimItem& iItem, const QString& iUid);

// The item a text holds, put into iFolder (whatever the kind: a VTODO read
// from the calendar folder is a task item there); oUid receives its UID.
// The modification time is REV / LAST-MODIFIED (else DTSTAMP), invalid when
// the text has none. EPimError for a text that is neither a card nor a
// calendar with an event or a task.
TPimItem ItemFromText(TPimFolder iFolder, const QByteArray& iText, QString* oUid = nullptr);

// The file extension of the item's kind ("vcf" or "ics").
QString ItemFileSuffix(TPimItemKind iKind);

// The text for a server or file answer that is no card or calendar.
QString PimUnreadableText();
// The text for a save into an item that could not be read.
QString PimUnreadableItemText(const QString& iName);

} // namespace Pim
