#pragma once
// The groupware store the exchange of addresses, appointments and to-dos
// works on: three default folders (contacts, calendar, tasks), each a list of
// items indexed from 1.
//
// Use, in this order:
//   1. Connect() (a failure throws EPimError with the message for the user);
//   2. OpenFolder(folder) for each folder to exchange: reads the folder's
//      item list. A failure throws EPimError for this folder only; the other
//      folders stay usable (a calendar that cannot be read does not stop the
//      contacts);
//   3. Count(folder), Item(folder, i) with i from 1 to Count. Reading goes
//      from 1 to Count, deleting from Count down to 1 (Delete takes the item
//      out of the list, so the lower indexes stay as they were);
//   4. per item: EntryID (the partner key, stable over saves and runs),
//      LastModificationTime (changes on every save), Sensitivity, the kind's
//      values (Contact(), Appointment(), Task(): an item of another kind
//      throws EPimWrongKind, which the caller counts as an access error);
//      Save(item) and Delete(item);
//   5. Add(folder, kind) gives a new item of the folder's kind (another kind
//      throws EPimWrongKind), which the caller fills and saves: Save gives it
//      its EntryID and appends it to the folder's list;
//   6. Disconnect().
// Every error throws EPimError (or EPimWrongKind) with a translated German
// text. The backends: TPimFakeStore (tests), TPimFolderStore (a local vCard
// and iCalendar folder, the default without a server), TPimDavStore
// (CardDAV/CalDAV server).

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace Pim {

// The default folders, numbered as Outlook numbers them.
enum class TPimFolder { Calendar = 9, Contacts = 10, Tasks = 13 };
// The item kinds, numbered as Outlook's Items.Add takes them.
enum class TPimItemKind { Appointment = 1, Contact = 2, Task = 3 };

// Sensitivity values.
constexpr int SensitivityNormal = 0;
constexpr int SensitivityPrivate = 2;

// The item kind a folder holds.
TPimItemKind FolderItemKind(TPimFolder iFolder);

class EPimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The text for the user (translated German).
    QString Message() const { return QString::fromUtf8(what()); }
};
// An item used as a kind it is not (a task read as a contact), or an item
// added to a folder of another kind.
class EPimWrongKind : public EPimError {
public:
    using EPimError::EPimError;
};

struct TPimContact {
    QString Title; // salutation ("Herr")
    QString FirstName, LastName, CompanyName, Department, JobTitle;
    QString BusinessAddressStreet, BusinessAddressPostalCode, BusinessAddressCity, BusinessAddressState,
        BusinessAddressCountry;
    QString HomeAddressStreet, HomeAddressPostalCode, HomeAddressCity, HomeAddressState, HomeAddressCountry;
    QString BusinessTelephoneNumber, Business2TelephoneNumber, BusinessFaxNumber, MobileTelephoneNumber,
        HomeTelephoneNumber, Home2TelephoneNumber, HomeFaxNumber, CarTelephoneNumber;
    QString Email1Address, Email2Address, Email3Address;
    QString BusinessHomePage, PersonalHomePage;
    QString Spouse, Hobby;
    QString Body;
    QDate Birthday;     // null: none
    QString Categories; // "A; B"
    bool operator==(const TPimContact&) const = default;
};

// A changed or deleted occurrence of a series.
struct TPimException {
    QDateTime OriginalDate; // the start the occurrence has by the rule
    bool Deleted = false;
    QDateTime Start, End; // a changed occurrence: its times and texts
    QString Subject, Body, Location;
    bool operator==(const TPimException&) const = default;
};

// Outlook's recurrence types.
enum TPimRecurrenceType { olRecursDaily = 0, olRecursWeekly = 1, olRecursMonthly = 2, olRecursMonthNth = 3,
                          olRecursYearly = 5, olRecursYearNth = 6 };

struct TPimAppointment {
    QString Subject, Body, Location;
    // Wall-clock times of the exchange's time zone (PimTimeZone); all-day
    // events from midnight to midnight.
    QDateTime Start, End;
    bool AllDayEvent = false;
    int BusyStatus = 2; // 0 free, 1 tentative, 2 busy, 3 out of office
    bool ReminderSet = false;
    int ReminderMinutesBeforeStart = 0;
    // The series: the iCalendar rule (the value of RRULE, as the scheduler's
    // series text writes it), empty for a single appointment; its changed
    // and deleted occurrences.
    QString RecurrenceRule;
    QList<TPimException> Exceptions;

    bool IsRecurring() const { return !RecurrenceRule.isEmpty(); }
    // The pattern as Outlook gives it: type, and the time of day of the
    // occurrences' start and end (as the series' first occurrence).
    TPimRecurrenceType RecurrenceType() const;
    QDateTime PatternStartTime() const { return Start; }
    QDateTime PatternEndTime() const { return End; }
    bool operator==(const TPimAppointment&) const = default;
};

struct TPimTask {
    QString Subject, Body;
    QDate DueDate; // null: none
    int PercentComplete = 0;
    bool Complete = false;
    int Status = 0;     // 0 not started, 1 in progress, 2 complete
    int Importance = 1; // 0 low, 1 normal, 2 high
    // The iCalendar priority (1 highest .. 9 lowest, 0 undefined): finer
    // than the importance and written in its place when set, so that five
    // levels go out and come back unchanged.
    int Priority = 0;
    bool ReminderSet = false;
    QDateTime ReminderTime; // a wall-clock time of the exchange's time zone
    bool operator==(const TPimTask&) const = default;
};

class TPimItem {
public:
    TPimItem() = default;
    TPimItem(TPimFolder iFolder, TPimItemKind iKind) : m_Folder(iFolder), m_Kind(iKind) {}

    TPimFolder Folder() const { return m_Folder; }
    TPimItemKind Kind() const { return m_Kind; }
    QString EntryID;               // empty until saved
    QDateTime LastModificationTime; // whole seconds, UTC
    int Sensitivity = SensitivityNormal;
    QString Uid; // the UID in the item's vCard or iCalendar text (kept by the stores)
    // The item's text as the store read or last wrote it (empty for a new
    // item): a save keeps it and replaces only the properties the values
    // above stand for, so that what the program does not know (attendees,
    // the organizer, further alarms, other programs' properties) stays.
    QByteArray Source;
    // The item is written as its Source stands, byte for byte (a copy of
    // an item of another store that holds the values above): another
    // program carrying one store to the other meets one content. A save
    // clears it.
    bool SourceAsItStands = false;
    // What identifies the content the store holds (the server's ETag, a
    // hash of the file); empty when unknown. A content that changes without
    // a new modification time changes it.
    QString Tag;
    // When the store last wrote the content, where it tells (a file's
    // modification time, UTC); invalid otherwise. It dates a change that
    // left the modification time above as it was.
    QDateTime StoredTime;
    // The store holds something under this EntryID that is no readable item
    // (a card without its end, a broken calendar): its values are empty, it
    // is neither changed nor deleted; Name() says which it is.
    bool Unreadable = false;
    // The item's name for the user: the file name, the last part of the
    // server's path.
    QString Name() const;

    // The kind's values; EPimWrongKind for an item of another kind.
    TPimContact& Contact();
    const TPimContact& Contact() const;
    TPimAppointment& Appointment();
    const TPimAppointment& Appointment() const;
    TPimTask& Task();
    const TPimTask& Task() const;

private:
    void CheckKind(TPimItemKind iKind) const;
    TPimFolder m_Folder = TPimFolder::Contacts;
    TPimItemKind m_Kind = TPimItemKind::Contact;
    TPimContact m_Contact;
    TPimAppointment m_Appointment;
    TPimTask m_Task;
};

class IPimStore {
public:
    virtual ~IPimStore() = default;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void OpenFolder(TPimFolder iFolder) = 0;
    // The folder's item count; 0 for a folder not opened.
    virtual int Count(TPimFolder iFolder) const = 0;
    // The item at iIndex (1 .. Count); EPimError outside.
    virtual TPimItem Item(TPimFolder iFolder, int iIndex) = 0;
    // Writes the item (a new one gets its EntryID and joins the list); sets
    // its LastModificationTime to the moment of the write
    // (NextModificationTime: later than the one it had unless that lay
    // ahead of the clock).
    virtual void Save(TPimItem& ioItem) = 0;
    // Removes the item from the store and the folder's list.
    virtual void Delete(const TPimItem& iItem) = 0;

    // A new, unsaved item of the folder; EPimWrongKind when the folder holds
    // another kind.
    TPimItem Add(TPimFolder iFolder, TPimItemKind iKind) const;
    // Which store this is (its folder, its server and user): the pairs of
    // one store are not those of another.
    virtual QString Identity() const = 0;
    // When the store last wrote the item's content as read (its
    // StoredTime; a server that did not give it with the listing is asked
    // for it); invalid when the store does not tell, or the item changed
    // since it was read.
    virtual QDateTime StoredMoment(const TPimItem& iItem) { return iItem.StoredTime; }
};

// The time zone the wall-clock times of appointments and tasks belong to
// (an IANA name, "Europe/Berlin" unless the settings name another): written
// as TZID with its VTIMEZONE, and times of other zones read into it.
QByteArray PimTimeZone();
void SetPimTimeZone(const QByteArray& iZone);

// The modification time of a save: the moment of the write in whole
// seconds (UTC); a second after iPrevious where that is this second or the
// next (writes within one second), never a time taken over from a clock
// running ahead.
QDateTime NextModificationTime(const QDateTime& iPrevious);

// The name of an item by its EntryID (the file name, the last part of the
// server's path, decoded).
QString ItemName(const QString& iEntryID);

// The tag of a content read or written (a hash of its bytes).
QString ContentTag(const QByteArray& iText);

// The translated texts of the stores' failures.
QString PimItemMissingText();
QString PimWrongKindText();

} // namespace Pim
