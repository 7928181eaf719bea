// The groupware store's contract, the same table of cases over the fake, the
// local vCard/iCalendar folder and a CardDAV/CalDAV server (Radicale, started
// by the test command: KC_DAV_* variables); the file forms read back by a
// second reader; the server's failures as messages for the user; names from
// the other side kept inside their folder or collection.
#include "support/TestMain.h"

#include "sync/support/DavPeer.h"
#include "sync/support/ExchangeFixture.h"

#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFakeStore.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/pim/PimFormat.h"
#include "platform/registry/SecretStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Pim;

namespace {

using KcTest::DavSettings;
using KcTest::HaveDav;

// One backend: Reopen gives a connected store that reads what earlier ones
// wrote (a new object for the folder and the server, the same for the fake).
struct TBackend {
    // Root of the folder store, or the parent of the server store's cache. Declared before Store,
    // so it is destroyed after it and the directory outlives the store that uses it.
    QTemporaryDir Dir;
    // "fake" and "folder" are matched by name; Reopen takes whatever else stands here for the
    // server.
    QString Name;
    // Empty until the first Reopen. For the folder and the server each Reopen replaces the object,
    // so a reference from an earlier call must not be used after the next one.
    std::unique_ptr<IPimStore> Store;

    // Connects the store and opens one folder before returning it. Items held by value survive a
    // reopen, which is how the cases compare what was saved with what a later store reads.
    IPimStore& Reopen(TPimFolder folder)
    {
        if (Name != QLatin1String("fake")) {
            // The assignment below builds the new store before it destroys the old one;
            // disconnecting here ends the old session before the new one starts.
            if (Store)
                Store->Disconnect();
            if (Name == QLatin1String("folder"))
                Store = std::make_unique<TPimFolderStore>(Dir.path());
            else
                Store = std::make_unique<TPimDavStore>(DavSettings(Dir.filePath(QStringLiteral("cache"))));
        } else if (!Store) {
            // Made once and kept, so that items saved before a Reopen are still there after it.
            Store = std::make_unique<TPimFakeStore>();
        }
        Store->Connect();
        Store->OpenFolder(folder);
        return *Store;
    }
};

// Returns a backend ready for Reopen, behind a pointer because its temporary directory cannot be
// copied. For the fake and the folder no store exists yet, so Reopen has to come before the first
// use of Store.
std::unique_ptr<TBackend> MakeBackend(const QString& name)
{
    auto b = std::make_unique<TBackend>();
    b->Name = name;
    if (name == QLatin1String("dav")) {
        // An empty server for each case.
        for (TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks}) {
            IPimStore& s = b->Reopen(f);
            // Deletes from the last index down, because a deletion shortens the list: of three
            // items 3, 2 and 1 are taken. Counting up, index 3 would be out of range once the
            // first one is gone.
            for (int i = s.Count(f); i >= 1; --i)
                s.Delete(s.Item(f, i));
        }
    }
    return b;
}

// Sets the values for the item's own kind, so one call serves all three folders. The umlauts show
// whether the encoding holds on the way through the store.
void Fill(TPimItem& item, const QString& text)
{
    switch (item.Kind()) {
    case TPimItemKind::Contact:
        item.Contact().LastName = text;
        item.Contact().FirstName = QStringLiteral("Jürgen");
        item.Contact().Email1Address = QStringLiteral("j@example.org");
        item.Contact().BusinessAddressCity = QStringLiteral("Köln");
        break;
    case TPimItemKind::Appointment:
        item.Appointment().Subject = text;
        // A local time without a zone of its own; the store has to give back the same local time.
        item.Appointment().Start = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        item.Appointment().End = QDateTime(QDate(2026, 3, 2), QTime(10, 30));
        // The semicolon and the umlaut have to survive the escaping and encoding of the iCalendar
        // text.
        item.Appointment().Location = QStringLiteral("Büro; 2. Stock");
        break;
    case TPimItemKind::Task:
        item.Task().Subject = text;
        item.Task().DueDate = QDate(2026, 4, 1);
        item.Task().PercentComplete = 50;
        item.Task().Importance = 2;
        break;
    }
}

// The counterpart of Fill: gives back the value that was set from its text argument, whatever the
// kind. The task is handled after the switch so that the function ends in a return on every path.
QString Text(const TPimItem& item)
{
    switch (item.Kind()) {
    case TPimItemKind::Contact:
        return item.Contact().LastName;
    case TPimItemKind::Appointment:
        return item.Appointment().Subject;
    case TPimItemKind::Task:
        break;
    }
    return item.Task().Subject;
}

// Goes through Add, Fill and Save as a caller of the store would. Save takes the item by reference
// and leaves its id and time in it, so the returned copy can be compared with what is read later.
TPimItem AddSaved(IPimStore& s, TPimFolder f, const QString& text, int sensitivity = SensitivityNormal)
{
    TPimItem item = s.Add(f, FolderItemKind(f));
    Fill(item, text);
    item.Sensitivity = sensitivity;
    s.Save(item);
    return item;
}

} // namespace

// Qt Test runs the private slots as test cases. Where a slot has a partner with the suffix _data,
// that one runs first and builds a table, and the slot is then called once per row.
class TestPimStore : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void contract_data();
    void contract();
    void oneFolderFailsTheOthersGoOn();
    void passwordFromTheSecretStore();
    void recurringEventRoundTrip();
    void vCardReadBySecondReader();
    void writtenBackKeepsWhatTheValuesLack_data();
    void writtenBackKeepsWhatTheValuesLack();
    void emailsByType_data();
    void emailsByType();
    void unreadableItemStaysInTheList();
    void folderTellsWhenItWrote();
    void serverFailureMessage_data();
    void serverFailureMessage();
    void hrefsStayInTheirCollection_data();
    void hrefsStayInTheirCollection();
    void folderNamesStayInTheirFolder_data();
    void folderNamesStayInTheirFolder();
    void anotherClientsChanges();
    void newItemsAreNamedByTheirUid_data();
    void newItemsAreNamedByTheirUid();
    void onlyWhatChangedIsRead();
    void serverSilence_data();
    void serverSilence();
};

// Three checks in three folders and four checks on contacts make 13 rows per backend, 39 for three
// backends; the two rows at the end bring the table to 41.
void TestPimStore::contract_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("check");
    // The folder travels through the table as an int; contract() casts it back to the enum.
    QTest::addColumn<int>("folder");
    const std::pair<const char*, TPimFolder> folders[] = {
        {"contacts", TPimFolder::Contacts}, {"calendar", TPimFolder::Calendar}, {"tasks", TPimFolder::Tasks}};
    for (const char* backend : {"fake", "folder", "dav"}) {
        for (const auto& [fname, f] : folders) {
            for (const char* check : {"add", "save changes time", "sensitivity"})
                QTest::addRow("%s %s %s", backend, check, fname) << backend << check << int(f);
        }
        // These run on contacts alone. The wrong kind check depends on that: it asks the folder
        // for a task and then treats the saved item as a contact.
        for (const char* check : {"delete", "indexed from 1", "stable ids", "wrong kind"})
            QTest::addRow("%s %s", backend, check) << backend << check << int(TPimFolder::Contacts);
    }
    // The fake counts its own times.
    for (const char* backend : {"folder", "dav"})
        QTest::addRow("%s save over a time ahead", backend) << backend << "save over a time ahead"
                                                            << int(TPimFolder::Contacts);
}

// One function for the whole table: the check column picks the branch, so its strings must match
// the ones in contract_data() exactly. A row starts with a new backend, which for the server means
// that its three folders have been emptied.
void TestPimStore::contract()
{
    QFETCH(QString, backend);
    QFETCH(QString, check);
    QFETCH(int, folder);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    const TPimFolder f = TPimFolder(folder);
    auto b = MakeBackend(backend);
    // Valid until the next Reopen; after that the branches go on with the reference the new call
    // returned.
    IPimStore& s = b->Reopen(f);

    if (check == QLatin1String("add")) {
        // Comma, quotation marks and line break are put in on purpose: comma and line break have a
        // meaning of their own in vCard and iCalendar text and come back whole only if they are
        // escaped and unescaped alike.
        const TPimItem added = AddSaved(s, f, QStringLiteral("Müller, \"Neu\"\nzweite Zeile"));
        QVERIFY(!added.EntryID.isEmpty());
        QCOMPARE(s.Count(f), 1);
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Count(f), 1);
        const TPimItem read = again.Item(f, 1);
        QCOMPARE(read.Kind(), FolderItemKind(f));
        // The id and the time that Save left in the item must be the ones a new store reads. A
        // time kept finer in memory than in the stored form would fail here.
        QCOMPARE(read.EntryID, added.EntryID);
        QCOMPARE(read.LastModificationTime, added.LastModificationTime);
        // A reader may give line breaks as CRLF. The read side alone is evened out, since the
        // added text was set with a plain line feed.
        QCOMPARE(Text(read).replace(QLatin1String("\r\n"), QLatin1String("\n")), Text(added));
        switch (f) {
        case TPimFolder::Contacts:
            QCOMPARE(read.Contact().BusinessAddressCity, added.Contact().BusinessAddressCity);
            QCOMPARE(read.Contact().Email1Address, added.Contact().Email1Address);
            break;
        case TPimFolder::Calendar:
            QCOMPARE(read.Appointment().Start, added.Appointment().Start);
            QCOMPARE(read.Appointment().End, added.Appointment().End);
            QCOMPARE(read.Appointment().Location, added.Appointment().Location);
            break;
        case TPimFolder::Tasks:
            QCOMPARE(read.Task().DueDate, added.Task().DueDate);
            // 50 and, below, 2 are the values Fill sets for a task.
            QCOMPARE(read.Task().PercentComplete, 50);
            QCOMPARE(read.Task().Importance, 2);
            break;
        }
    } else if (check == QLatin1String("save changes time")) {
        TPimItem item = AddSaved(s, f, QStringLiteral("eins"));
        const QDateTime first = item.LastModificationTime;
        QVERIFY(first.isValid());
        Fill(item, QStringLiteral("zwei"));
        s.Save(item); // within the same second as the first save
        // Strictly later, although both saves fall in the same second. With stamps in whole
        // seconds, a first save at 12:00:05 needs at least 12:00:06 for the second, or a
        // comparison by time would miss the change.
        QVERIFY(item.LastModificationTime > first);
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Item(f, 1).LastModificationTime, item.LastModificationTime);
        QCOMPARE(Text(again.Item(f, 1)), QStringLiteral("zwei"));
    } else if (check == QLatin1String("save over a time ahead")) {
        // Read with another program's time a year ahead: the save bears the
        // moment it happens, not that time carried on.
        TPimItem item = AddSaved(s, f, QStringLiteral("eins"));
        // Set on the item in hand alone; what lies in the store still has the time of the first
        // save. Whole seconds in UTC, like the times it is compared with.
        item.LastModificationTime = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC).addDays(365);
        Fill(item, QStringLiteral("zwei"));
        // Cut to the whole second. At 12:00:05.400 a save stamped 12:00:05 would otherwise look
        // earlier than the moment before it.
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        s.Save(item);
        // The extra second leaves room for a stamp moved on by one second, as a save right after
        // another needs it. A stamp that carried on from the time ahead would be a year too late
        // and fail.
        QVERIFY2(item.LastModificationTime >= before
                     && item.LastModificationTime <= QDateTime::currentDateTimeUtc().addSecs(1),
                 qPrintable(item.LastModificationTime.toString(Qt::ISODate)));
        QCOMPARE(b->Reopen(f).Item(f, 1).LastModificationTime, item.LastModificationTime);
    } else if (check == QLatin1String("sensitivity")) {
        // The text tells which sensitivity the item must have, so the loop below works in whatever
        // order the store lists the two.
        AddSaved(s, f, QStringLiteral("a privat"), SensitivityPrivate);
        AddSaved(s, f, QStringLiteral("b normal"));
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Count(f), 2);
        for (int i = 1; i <= 2; ++i) {
            const TPimItem item = again.Item(f, i);
            QCOMPARE(item.Sensitivity, Text(item).endsWith(QLatin1String("privat")) ? SensitivityPrivate
                                                                                   : SensitivityNormal);
        }
    } else if (check == QLatin1String("delete")) {
        for (const char* name : {"a", "b", "c"})
            AddSaved(s, f, QLatin1String(name));
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Count(f), 3);
        // Backwards, so that the indexes still to come stay valid. Count has to follow at once,
        // without a reopen: 2, 1, 0 after the three deletions.
        for (int i = again.Count(f); i >= 1; --i) {
            again.Delete(again.Item(f, i));
            QCOMPARE(again.Count(f), i - 1);
        }
        // A new store must find nothing either, so the deletions reached the files or the server
        // and not just the list in memory.
        QCOMPARE(b->Reopen(f).Count(f), 0);
    } else if (check == QLatin1String("indexed from 1")) {
        AddSaved(s, f, QStringLiteral("a"));
        AddSaved(s, f, QStringLiteral("b"));
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Count(f), 2);
        // Both ends just outside the range: with two items 1 and 2 are valid, so 0 and 3 must
        // throw.
        QVERIFY_THROWS_EXCEPTION(EPimError, again.Item(f, 0));
        QVERIFY_THROWS_EXCEPTION(EPimError, again.Item(f, 3));
        QStringList names{Text(again.Item(f, 1)), Text(again.Item(f, 2))};
        // Sorted before comparing, because the order of the items is no part of the contract.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    } else if (check == QLatin1String("stable ids")) {
        TPimItem item = AddSaved(s, f, QStringLiteral("a"));
        const QString id = item.EntryID;
        // Changes the text by which a name might be formed; the id must not follow it.
        Fill(item, QStringLiteral("b"));
        s.Save(item);
        QCOMPARE(item.EntryID, id);
        IPimStore& again = b->Reopen(f);
        QCOMPARE(again.Item(f, 1).EntryID, id);
        TPimItem read = again.Item(f, 1);
        // A save by another store object, of an item that was read and not added there, must also
        // write over the same entry and not create a second name for it.
        again.Save(read);
        QCOMPARE(b->Reopen(f).Item(f, 1).EntryID, id);
    } else if (check == QLatin1String("wrong kind")) {
        // The folder refuses the kind on Add, before there is an item to save.
        QVERIFY_THROWS_EXCEPTION(EPimWrongKind, s.Add(f, TPimItemKind::Task));
        const TPimItem contact = AddSaved(s, f, QStringLiteral("a"));
        // Asking an item for the values of another kind throws instead of giving empty ones, so a
        // mix-up cannot pass for an item without data.
        QVERIFY_THROWS_EXCEPTION(EPimWrongKind, contact.Appointment());
        QVERIFY_THROWS_EXCEPTION(EPimWrongKind, contact.Task());
        // A task lying in the calendar folder is read as what it is.
        if (backend == QLatin1String("dav"))
            return; // the server's calendar refuses tasks
        TPimItem task(TPimFolder::Tasks, TPimItemKind::Task);
        Fill(task, QStringLiteral("Aufgabe"));
        if (backend == QLatin1String("fake")) {
            // Put lays the task straight into the calendar, since Add refuses a kind that is not
            // the folder's.
            static_cast<TPimFakeStore&>(s).Put(TPimFolder::Calendar, TPimItem(TPimFolder::Calendar, TPimItemKind::Task));
        } else {
            // Written past the store, as another program would do it. The file object ends with
            // this block, which closes and flushes the file before Reopen reads the folder.
            QFile file(static_cast<TPimFolderStore&>(s).FolderPath(TPimFolder::Calendar) + QLatin1String("/t.ics"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ItemToText(task, QStringLiteral("t1")));
        }
        IPimStore& again = b->Reopen(TPimFolder::Calendar);
        // The item of the other kind is counted like the rest; it is neither left out nor turned
        // into an appointment.
        QCOMPARE(again.Count(TPimFolder::Calendar), 1);
        QVERIFY_THROWS_EXCEPTION(EPimWrongKind, again.Item(TPimFolder::Calendar, 1).Appointment());
    }
}

// A folder that cannot be read is reported for itself; the others are read.
void TestPimStore::oneFolderFailsTheOthersGoOn()
{
    if (!HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    QTemporaryDir dir;
    TPimDavSettings settings = DavSettings(dir.path());
    // Resolving replaces what follows the last slash of the base: /kc/ becomes /kc/missing/, while
    // /kc would become /missing/. The calendar and task addresses stay as the peer gave them.
    settings.ContactsUrl = QUrl(qEnvironmentVariable("KC_DAV_URL")).resolved(QUrl(QStringLiteral("missing/")));
    TPimDavStore store(settings);
    // Connect must not fail over the missing address book; the error belongs to OpenFolder for
    // that folder, or the calendar below could not be used.
    store.Connect();
    try {
        store.OpenFolder(TPimFolder::Contacts);
        QFAIL("a missing address book was read");
    } catch (const EPimError& e) {
        QVERIFY2(e.Message().contains(QLatin1String("mit dem Fehler 404")), qPrintable(e.Message()));
    }
    store.OpenFolder(TPimFolder::Calendar);
    TPimItem item = store.Add(TPimFolder::Calendar, TPimItemKind::Appointment);
    Fill(item, QStringLiteral("geht weiter"));
    store.Save(item);
    // Opened again so that the event is listed from the server and not from what Save left in
    // memory.
    store.OpenFolder(TPimFolder::Calendar);
    // At least one and not exactly one: this case does not empty the server first, so events from
    // elsewhere may lie in the calendar.
    QVERIFY(store.Count(TPimFolder::Calendar) >= 1);
    // Takes the event away again, by the id Save put into the item.
    store.Delete(item);
}

// The password is read from the desktop's secret store; without one the
// store says so before it asks the server.
void TestPimStore::passwordFromTheSecretStore()
{
    if (!HaveDav() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no CardDAV/CalDAV peer or secret store (run through the test command)");
    QTemporaryDir dir;
    TPimDavSettings settings = DavSettings(dir.path());
    // With no password in the settings, the store has to look it up under SecretKey.
    settings.Password.clear();
    // The process id keeps the entry apart from that of another test run on the same desktop.
    settings.SecretKey = PimDavSecretKey(QStringLiteral("test%1").arg(QCoreApplication::applicationPid()));
    // Clears what an earlier process with the same id may have left. The result is not checked, as
    // there is usually nothing to remove.
    SecretStore::Remove(settings.SecretKey);
    try {
        TPimDavStore(settings).Connect();
        QFAIL("connected without a password");
    } catch (const EPimError& e) {
        QCOMPARE(e.Message(), QStringLiteral("Für den Groupware-Server ist kein Passwort gespeichert."));
    }
    // The second half: the same settings, still without a password of their own, must now work
    // through the stored entry.
    QVERIFY(SecretStore::Write(settings.SecretKey, qEnvironmentVariable("KC_DAV_PASSWORD")));
    TPimDavStore store(settings);
    store.Connect();
    store.OpenFolder(TPimFolder::Tasks); // answered, so the login was taken
    QVERIFY(SecretStore::Remove(settings.SecretKey));
}

// Works on the text form alone, without a store or server: the appointment is written with
// ItemToText, single lines are checked, and ItemFromText must give an equal appointment back.
void TestPimStore::recurringEventRoundTrip()
{
    TPimItem item(TPimFolder::Calendar, TPimItemKind::Appointment);
    // In UTC and whole seconds, which the stored time stamp can hold, so that the comparison below
    // can be exact.
    item.LastModificationTime = QDateTime(QDate(2026, 1, 5), QTime(8, 0, 1), Qt::UTC);
    item.Sensitivity = SensitivityPrivate;
    TPimAppointment& a = item.Appointment();
    a.Subject = QStringLiteral("Jour fixe");
    a.Body = QStringLiteral("Tagesordnung:\nPunkt 1, Punkt 2; Ende");
    a.Location = QStringLiteral("Raum 3");
    // Local times without a zone; the text is expected to name them as Europe/Berlin.
    a.Start = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    a.End = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
    a.BusyStatus = 1;
    a.ReminderSet = true;
    a.ReminderMinutesBeforeStart = 15;
    // Ten Mondays from 5 January 2026: the 5th, 12th, 19th, 26th and so on. The two exceptions
    // below take the third and the fourth of them.
    a.RecurrenceRule = QStringLiteral("FREQ=WEEKLY;COUNT=10;BYDAY=MO");
    // A cancelled occurrence needs nothing but its original start; it is written as an EXDATE of
    // the series.
    TPimException deleted;
    deleted.OriginalDate = QDateTime(QDate(2026, 1, 19), QTime(9, 0));
    deleted.Deleted = true;
    // OriginalDate names the occurrence as the rule gives it, Monday the 26th at 9:00, and becomes
    // the RECURRENCE-ID. Start and End are where it went, Tuesday the 27th from 14:00 to 15:30.
    // Mixing the two would leave the old occurrence in place beside the moved one.
    TPimException moved;
    moved.OriginalDate = QDateTime(QDate(2026, 1, 26), QTime(9, 0));
    moved.Start = QDateTime(QDate(2026, 1, 27), QTime(14, 0));
    moved.End = QDateTime(QDate(2026, 1, 27), QTime(15, 30));
    moved.Subject = QStringLiteral("Jour fixe (verschoben)");
    moved.Location = QStringLiteral("Raum 5");
    // The comparison below is one of lists, so the reader has to return the exceptions in this
    // order too.
    a.Exceptions = {deleted, moved};

    const QByteArray text = ItemToText(item, QStringLiteral("uid-1"));
    // The times with their zone, which the calendar describes.
    QVERIFY(text.contains("RECURRENCE-ID;TZID=Europe/Berlin:20260126T090000"));
    QVERIFY(text.contains("EXDATE;TZID=Europe/Berlin:20260119T090000"));
    QVERIFY(text.contains("DTSTART;TZID=Europe/Berlin:20260105T090000"));
    QVERIFY(text.contains("BEGIN:VTIMEZONE"));
    QString uid;
    const TPimItem read = ItemFromText(TPimFolder::Calendar, text, &uid);
    QCOMPARE(uid, QStringLiteral("uid-1"));
    QCOMPARE(read.Sensitivity, SensitivityPrivate);
    QCOMPARE(read.LastModificationTime, item.LastModificationTime);
    QCOMPARE(read.Appointment().Body, a.Body);
    // Compared before the whole appointment, so that a difference in the exceptions or the body is
    // reported as such.
    QCOMPARE(read.Appointment().Exceptions, a.Exceptions);
    QCOMPARE(read.Appointment(), a);
    // Not stored as a value of its own here: the type has to follow from FREQ=WEEKLY in the rule.
    QCOMPARE(read.Appointment().RecurrenceType(), olRecursWeekly);
}

// A contact written as a vCard is read by python3-vobject with the same values.
// An item read from the store, changed and saved: the properties its values
// stand for change, everything else stays as it was.
void TestPimStore::writtenBackKeepsWhatTheValuesLack_data()
{
    // The kind picks the folder and the values that writtenBackKeepsWhatTheValuesLack() changes,
    // so the lines expected in a row belong to the changes made there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("kept");    // lines found in the written text
    QTest::addColumn<QStringList>("dropped"); // lines not found
    // Another program's event: organizer, attendees, sequence number and an unknown property, none
    // of which the test changes. Its alarm sends mail at a fixed time, so it is not the reminder
    // of 15 minutes that the test sets and must stay beside it.
    const QByteArray event =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\nBEGIN:VEVENT\r\nUID:ev-1\r\n"
        "DTSTAMP:20260101T000000Z\r\nLAST-MODIFIED:20260101T000000Z\r\nDTSTART;TZID=Europe/Berlin:20260302T090000\r\n"
        "DTEND;TZID=Europe/Berlin:20260302T100000\r\nSUMMARY:Planung\r\nORGANIZER;CN=Chefin:mailto:chefin@example.org\r\n"
        "ATTENDEE;CN=Anna;PARTSTAT=ACCEPTED:mailto:anna@example.org\r\n"
        "ATTENDEE;CN=Bernd;PARTSTAT=NEEDS-ACTION:mailto:bernd@example.org\r\nX-ANDERES:bleibt\r\nSEQUENCE:3\r\n"
        "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER;VALUE=DATE-TIME:20260301T080000Z\r\nSUMMARY:Vorab\r\n"
        "DESCRIPTION:Vorab\r\nATTENDEE:mailto:anna@example.org\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The list of kept lines also holds the two new ones, the subject and the trigger of 15
    // minutes. The dropped line is given with its line end, because "SUMMARY:Planung" alone is
    // also the start of "SUMMARY:Planung neu".
    QTest::newRow("event") << "event" << event
                           << QStringList{"ORGANIZER;CN=Chefin:mailto:chefin@example.org",
                                          "ATTENDEE;CN=Anna;PARTSTAT=ACCEPTED:mailto:anna@example.org",
                                          "ATTENDEE;CN=Bernd;PARTSTAT=NEEDS-ACTION:mailto:bernd@example.org",
                                          "X-ANDERES:bleibt", "SEQUENCE:3", "TRIGGER;VALUE=DATE-TIME:20260301T080000Z",
                                          "SUMMARY:Planung neu", "TRIGGER:-PT15M"}
                           << QStringList{"SUMMARY:Planung\r\n"};
    // More than the contact's values can hold: a pager, a second home address for mail, a post box
    // and an extra address line, a second level of department. The test changes the street and the
    // home telephone number.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c-1\r\nFN:Dr. Anna Maria Schulz\r\n"
                            "N:Schulz;Anna;Maria;Dr.;jun.\r\nORG:Werk GmbH;Einkauf;Gruppe Nord\r\nNICKNAME:Anni\r\n"
                            "X-ABC:bleibt\r\nTEL;TYPE=WORK,VOICE,PREF:+49 221 1\r\nTEL;TYPE=PAGER:+49 221 9\r\n"
                            "TEL;TYPE=HOME:+49 221 2\r\nEMAIL;TYPE=INTERNET,WORK,PREF:anna@werk.example\r\n"
                            "EMAIL;TYPE=HOME:anna@privat.example\r\nEMAIL;TYPE=HOME:anna2@privat.example\r\n"
                            "ADR;TYPE=WORK:Postfach 12;c/o Empfang;Hauptstr. 1;Köln;;50667;Deutschland\r\n"
                            "REV:2026-01-01T00:00:00Z\r\nEND:VCARD\r\n";
    // The changed address and number are looked for without the start of their lines, so the row
    // does not fix which parameters they are written with. The post box and the extra line must
    // survive in the same ADR whose street changes.
    QTest::newRow("card") << "card" << card
                          << QStringList{"NICKNAME:Anni", "X-ABC:bleibt", "TEL;TYPE=WORK,VOICE,PREF:+49 221 1",
                                         "TEL;TYPE=PAGER:+49 221 9", "EMAIL;TYPE=INTERNET,WORK,PREF:anna@werk.example",
                                         "EMAIL;TYPE=HOME:anna2@privat.example", "N:Schulz;Anna;Maria;Dr.;jun.",
                                         "ORG:Werk GmbH;Einkauf;Gruppe Nord", "Postfach 12;c/o Empfang;Hauptstr. 2;Köln",
                                         "+49 221 3"}
                          << QStringList{"+49 221 2", "Hauptstr. 1;"};
    // A finished task that the test opens again. DUE has a time of day, while the task's value is
    // a date alone; as the date does not change, 17:00 has to stay.
    const QByteArray task = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Anderes Programm//DE\r\nBEGIN:VTODO\r\n"
                            "UID:t-1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Angebot\r\nDUE;TZID=Europe/Berlin:20260420T170000\r\n"
                            "STATUS:COMPLETED\r\nCOMPLETED:20260101T000000Z\r\nPERCENT-COMPLETE:100\r\n"
                            "ORGANIZER:mailto:chefin@example.org\r\nCATEGORIES:Vertrieb\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    // Two entries are needed to see that the completion is gone: "COMPLETED:" finds the property
    // with its date, but not "STATUS:COMPLETED", where the line ends without a colon.
    QTest::newRow("task") << "task" << task
                          << QStringList{"DUE;TZID=Europe/Berlin:20260420T170000", "ORGANIZER:mailto:chefin@example.org",
                                         "CATEGORIES:Vertrieb", "STATUS:NEEDS-ACTION"}
                          << QStringList{"COMPLETED:", "STATUS:COMPLETED"};
}

void TestPimStore::writtenBackKeepsWhatTheValuesLack()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, dropped);
    const TPimFolder folder = kind == QLatin1String("card")    ? TPimFolder::Contacts
                              : kind == QLatin1String("event") ? TPimFolder::Calendar
                                                               : TPimFolder::Tasks;
    QString uid;
    // Read as a store would read it; the UID comes back through the pointer and is handed to
    // ItemToText again, so the item keeps its identity.
    TPimItem item = ItemFromText(folder, source, &uid);
    // The text the item came from goes along with it. The attendees, the pager and the like have
    // no place among the values, so they can be written again only from here.
    item.Source = source;
    if (kind == QLatin1String("event")) {
        item.Appointment().Subject = QStringLiteral("Planung neu");
        item.Appointment().ReminderSet = true;
        item.Appointment().ReminderMinutesBeforeStart = 15;
    } else if (kind == QLatin1String("card")) {
        // The first of the two home addresses is the private one. The second finds no field and
        // yet has to be in the written text.
        QCOMPARE(item.Contact().Email3Address, QStringLiteral("anna@privat.example"));
        item.Contact().BusinessAddressStreet = QStringLiteral("Hauptstr. 2");
        item.Contact().HomeTelephoneNumber = QStringLiteral("+49 221 3");
    } else {
        // The three values say the same thing in different ways and are set together, so that the
        // item does not contradict itself.
        item.Task().Complete = false;
        item.Task().Status = 0;
        item.Task().PercentComplete = 0;
    }
    const QByteArray written = ItemToText(item, uid);
    // The written text unfolded, as its readers see it.
    const QString text = QString::fromUtf8(QByteArray(written).replace("\r\n ", ""));
    for (const QString& line : kept)
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
    for (const QString& line : dropped)
        QVERIFY2(!text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
    // It reads back with the values it was written with.
    const TPimItem back = ItemFromText(folder, written);
    if (kind == QLatin1String("event")) {
        QCOMPARE(back.Appointment().Subject, QStringLiteral("Planung neu"));
        QCOMPARE(back.Appointment().ReminderMinutesBeforeStart, 15);
        // The mail alarm of the source and the new reminder; one would mean that the reminder
        // replaced the alarm.
        QCOMPARE(text.count(QStringLiteral("BEGIN:VALARM")), 2);
    } else if (kind == QLatin1String("card")) {
        QCOMPARE(back.Contact().BusinessAddressStreet, QStringLiteral("Hauptstr. 2"));
        QCOMPARE(back.Contact().Email1Address, QStringLiteral("anna@werk.example"));
        // Searched with the line break in front, because "FN:" also ends in "N:". A second N line
        // would mean that the name was added instead of replaced.
        QCOMPARE(text.count(QStringLiteral("\nN:")), 1);
    } else {
        // The day alone is left of 20 April, 17:00.
        QCOMPARE(back.Task().DueDate, QDate(2026, 4, 20));
        QVERIFY(!back.Task().Complete);
    }
}

// E-mail addresses by their type, both ways: work ones are the business
// addresses, a home one the private one; those without a type fill what
// is free, in their order.
void TestPimStore::emailsByType_data()
{
    QTest::addColumn<QByteArray>("emails");
    QTest::addColumn<QStringList>("addresses"); // Email1, Email2, Email3
    // A single address does not move up to Email1 when its type says home; the two business fields
    // stay empty.
    QTest::newRow("home only") << QByteArray("EMAIL;TYPE=HOME:h@x.example\r\n") << QStringList{"", "", "h@x.example"};
    // The type counts before the place: the work address is second in the card and still becomes
    // Email1.
    QTest::newRow("home first, then work")
        << QByteArray("EMAIL;TYPE=INTERNET,HOME:h@x.example\r\nEMAIL;TYPE=INTERNET,WORK:w@x.example\r\n")
        << QStringList{"w@x.example", "", "h@x.example"};
    // Typed addresses take their fields first: h goes to Email3 and w to Email1. Then u1 gets
    // Email2, the last one free, and u2 finds no field and is not among the values.
    QTest::newRow("untyped fill what is free")
        << QByteArray("EMAIL;TYPE=HOME:h@x.example\r\nEMAIL:u1@x.example\r\nEMAIL;TYPE=WORK:w@x.example\r\n"
                      "EMAIL:u2@x.example\r\n")
        << QStringList{"w@x.example", "u1@x.example", "h@x.example"};
    // Without types the third address lands in the private field, and from there it is written
    // with the type HOME.
    QTest::newRow("untyped by place") << QByteArray("EMAIL:a@x.example\r\nEMAIL:b@x.example\r\nEMAIL:c@x.example\r\n")
                                      << QStringList{"a@x.example", "b@x.example", "c@x.example"};
}

void TestPimStore::emailsByType()
{
    QFETCH(QByteArray, emails);
    QFETCH(QStringList, addresses);
    // The smallest card around the lines of the row; it has no UID, which the reader has to
    // accept.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Test\r\nN:Test;;;;\r\n" + emails + "END:VCARD\r\n";
    const TPimItem item = ItemFromText(TPimFolder::Contacts, card);
    const TPimContact& c = item.Contact();
    QCOMPARE((QStringList{c.Email1Address, c.Email2Address, c.Email3Address}), addresses);
    // Written, the business addresses carry WORK, the private one HOME, and
    // they come back where they were.
    TPimItem fresh(TPimFolder::Contacts, TPimItemKind::Contact);
    // A fresh item without a source text, so the types in the written card come from the fields
    // alone and not from the lines that were read.
    fresh.Contact() = c;
    const QByteArray written = ItemToText(fresh, QStringLiteral("u"));
    if (!c.Email3Address.isEmpty())
        QVERIFY2(written.contains("EMAIL;TYPE=INTERNET,HOME:" + c.Email3Address.toUtf8()), written.constData());
    if (!c.Email1Address.isEmpty())
        QVERIFY2(written.contains("EMAIL;TYPE=INTERNET,WORK:" + c.Email1Address.toUtf8()), written.constData());
    // Copied into a value, since the item it belongs to is gone at the end of the statement.
    const TPimContact back = ItemFromText(TPimFolder::Contacts, written).Contact();
    QCOMPARE((QStringList{back.Email1Address, back.Email2Address, back.Email3Address}), addresses);
}

// The folder tells when it wrote an item (the file's time, whole seconds);
// an item without a time stamp of its own keeps none (the file's time is
// when it was written here, perhaps long after the change); a save bears
// the moment of the write in both.
void TestPimStore::folderTellsWhenItWrote()
{
    QTemporaryDir dir;
    // Made by hand, because the card has to lie there before the store is connected.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("contacts"))));
    QFile file(dir.filePath(QStringLiteral("contacts/ohne.vcf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ohne\r\nN:Ohne;Zeit;;;\r\nFN:Zeit Ohne\r\nEND:VCARD\r\n");
    // Written out before the time is set; data still in the buffer would be written on close and
    // move the file's time to now.
    QVERIFY(file.flush());
    // The 600 ms show that the fraction is cut off: the store must give 9:30:15, where rounding
    // would give 9:30:16.
    const QDateTime written(QDate(2026, 3, 1), QTime(9, 30, 15, 600), Qt::UTC);
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    TPimFolderStore store(dir.path());
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    TPimItem item = store.Item(TPimFolder::Contacts, 1);
    // The card has no REV, and the store must not fill the gap with the file's time.
    QVERIFY(!item.LastModificationTime.isValid());
    QCOMPARE(item.StoredTime, QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC));
    // Cut to the whole second like the stored time, which could otherwise appear to lie before the
    // save.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    item.Contact().LastName = QStringLiteral("Mit");
    store.Save(item);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QVERIFY2(item.StoredTime >= before && item.StoredTime <= after, qPrintable(item.StoredTime.toString(Qt::ISODate)));
    // Opened again, so that the time comes from the file on disk and not from what Save left in
    // the item.
    store.OpenFolder(TPimFolder::Contacts);
    const TPimItem read = store.Item(TPimFolder::Contacts, 1);
    QCOMPARE(read.StoredTime, item.StoredTime);
    QCOMPARE(read.LastModificationTime, item.LastModificationTime);
    // The stamp in the card is taken before the file is written, so a save across the turn of a
    // second may leave them one second apart.
    QVERIFY(qAbs(read.LastModificationTime.secsTo(read.StoredTime)) <= 1);
}

// A file of the folder that no longer reads stays in the list by its name,
// unreadable; a save into it is refused and leaves the file as it is.
void TestPimStore::unreadableItemStaysInTheList()
{
    QTemporaryDir dir;
    TPimFolderStore store(dir.path());
    // Connect has to come first: it must have made the contacts directory in which the file is
    // opened next.
    store.Connect();
    // The card breaks off before END:VCARD, as after a write that was interrupted.
    const QByteArray broken = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kaputt\r\nN:Kaputt;;;;\r\n";
    QFile file(dir.filePath(QStringLiteral("contacts/kaputt.vcf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    store.OpenFolder(TPimFolder::Contacts);
    QCOMPARE(store.Count(TPimFolder::Contacts), 1);
    TPimItem item = store.Item(TPimFolder::Contacts, 1);
    // The item is still counted and handed out; the flag tells the caller that its values mean
    // nothing, and the file name stands in for the name.
    QVERIFY(item.Unreadable);
    QCOMPARE(item.Name(), QStringLiteral("kaputt.vcf"));
    QVERIFY(!item.Tag.isEmpty());
    // The values of an unreadable item are empty, so a save would replace what can still be
    // rescued from the file.
    QVERIFY_THROWS_EXCEPTION(EPimError, store.Save(item));
    // The same file object is opened again, this time for reading; the content must be the same
    // byte for byte.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), broken);
}

// Writes a contact, has Python's vobject module read the file and compares value by value. A
// mistake that our writer and reader share would cancel itself out in a round trip; a reader by
// others shows it.
void TestPimStore::vCardReadBySecondReader()
{
    TPimItem item(TPimFolder::Contacts, TPimItemKind::Contact);
    item.Sensitivity = SensitivityPrivate;
    TPimContact& c = item.Contact();
    c.Title = QStringLiteral("Frau");
    c.FirstName = QStringLiteral("Änne");
    // The parts of N are separated by semicolons, so one that is not escaped would push half of
    // the surname into the first name.
    c.LastName = QStringLiteral("Groß-Weiß; GmbH, Co");
    c.CompanyName = QStringLiteral("Straßenbau Süd");
    c.Department = QStringLiteral("Einkauf");
    c.JobTitle = QStringLiteral("Leiterin");
    c.BusinessAddressStreet = QStringLiteral("Hauptstraße 1");
    c.BusinessAddressPostalCode = QStringLiteral("50667");
    c.BusinessAddressCity = QStringLiteral("Köln");
    c.BusinessTelephoneNumber = QStringLiteral("+49 221 1234");
    c.MobileTelephoneNumber = QStringLiteral("+49 170 5555");
    c.Email1Address = QStringLiteral("aenne@example.org");
    c.BusinessHomePage = QStringLiteral("https://example.org/");
    // Longer than the 75 bytes after which a line is folded, so both readers have to join it
    // again. The second line adds an escaped line break and an umlaut.
    c.Body = QString(80, QLatin1Char('x')) + QStringLiteral("\nzweite Zeile mit Ümlaut");
    c.Birthday = QDate(1970, 5, 17);
    // One string with semicolons on our side, a list of two entries in the card, as the check
    // below expects.
    c.Categories = QStringLiteral("Kunde; VIP");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("c.vcf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ItemToText(item, QStringLiteral("uid-2")));
    // Closed, and so flushed, before the other process opens it.
    file.close();
    // Prints one JSON object with the values. Telephone numbers are keyed by their types in lower
    // case and sorted, so WORK,VOICE and VOICE,WORK both become "voice,work" and the order in the
    // card does not matter.
    const char* script = R"(
import json, sys, vobject
card = vobject.readOne(open(sys.argv[1], encoding='utf-8').read())
tel = {','.join(sorted(t.lower() for t in x.params.get('TYPE', []))): x.value for x in card.contents.get('tel', [])}
print(json.dumps({'uid': card.uid.value, 'family': card.n.value.family, 'given': card.n.value.given,
  'prefix': card.n.value.prefix, 'org': card.org.value, 'title': card.title.value,
  'street': card.adr.value.street, 'city': card.adr.value.city, 'code': card.adr.value.code,
  'work': tel.get('voice,work'), 'cell': tel.get('cell'), 'email': card.email.value,
  'url': card.url.value, 'note': card.note.value, 'bday': card.bday.value,
  'categories': card.categories.value, 'class': card.contents['class'][0].value}))
)";
    QProcess py;
    // With -c, the argument after the script arrives in it as sys.argv[1].
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file.fileName()});
    QVERIFY(py.waitForFinished(30000));
    // A script that fails, for want of the module or over the card, ends with a code other than 0;
    // its error output becomes the test's message.
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    QCOMPARE(o[QLatin1String("uid")].toString(), QStringLiteral("uid-2"));
    QCOMPARE(o[QLatin1String("family")].toString(), c.LastName);
    QCOMPARE(o[QLatin1String("given")].toString(), c.FirstName);
    QCOMPARE(o[QLatin1String("prefix")].toString(), c.Title);
    // ORG is a structured value: the company first, the department as its second part.
    QCOMPARE(o[QLatin1String("org")].toVariant().toStringList(), (QStringList{c.CompanyName, c.Department}));
    QCOMPARE(o[QLatin1String("title")].toString(), c.JobTitle);
    QCOMPARE(o[QLatin1String("street")].toString(), c.BusinessAddressStreet);
    QCOMPARE(o[QLatin1String("city")].toString(), c.BusinessAddressCity);
    QCOMPARE(o[QLatin1String("code")].toString(), c.BusinessAddressPostalCode);
    QCOMPARE(o[QLatin1String("work")].toString(), c.BusinessTelephoneNumber);
    QCOMPARE(o[QLatin1String("cell")].toString(), c.MobileTelephoneNumber);
    QCOMPARE(o[QLatin1String("email")].toString(), c.Email1Address);
    QCOMPARE(o[QLatin1String("url")].toString(), c.BusinessHomePage);
    QCOMPARE(o[QLatin1String("note")].toString(), c.Body);
    QCOMPARE(o[QLatin1String("bday")].toString(), QStringLiteral("1970-05-17"));
    QCOMPARE(o[QLatin1String("categories")].toVariant().toStringList(), (QStringList{QStringLiteral("Kunde"), QStringLiteral("VIP")}));
    QCOMPARE(o[QLatin1String("class")].toString(), QStringLiteral("PRIVATE"));
    // And our own reader gives the item back.
    QFile again(file.fileName());
    QVERIFY(again.open(QIODevice::ReadOnly));
    TPimItem read = ItemFromText(TPimFolder::Contacts, again.readAll());
    // Our reader may give the line break of the note as CRLF; evened out, the whole contact can be
    // compared at once.
    read.Contact().Body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(read.Contact(), c);
    QCOMPARE(read.Sensitivity, SensitivityPrivate);
}

// In the messages %1 stands for the server, which the test fills in once it knows the port.
void TestPimStore::serverFailureMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << "401" << "Der Server %1 hat die Anmeldung abgelehnt. Bitte Benutzername und Passwort prüfen.";
    QTest::newRow("garbage") << "garbage" << "Der Server %1 hat keine gültige CardDAV- oder CalDAV-Antwort gegeben.";
    QTest::newRow("server error") << "500" << "Der Server %1 hat die Anfrage mit dem Fehler 500 beantwortet.";
    QTest::newRow("untrusted certificate") << "untrusted" << "Die sichere Verbindung zum Server %1 ist fehlgeschlagen: sein Zertifikat ist nicht gültig.";
    QTest::newRow("not encrypted") << "http" << "Die Verbindung zum Server %1 ist nicht verschlüsselt; bitte eine Adresse mit https angeben.";
}

void TestPimStore::serverFailureMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // A server on loopback that answers every request with one fixed answer.
    QTcpServer fake;
    // HTML under status 207: the status alone looks like a DAV answer, so the store has to look
    // into the body to see that it is none. The length of 21 is the exact number of bytes of that
    // body.
    QByteArray answer = kind == QLatin1String("500")
                            ? QByteArrayLiteral("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n")
                            : QByteArrayLiteral("HTTP/1.1 207 Multi-Status\r\nContent-Type: text/xml\r\nContent-Length: 21\r\n\r\n<html>kein DAV</html>");
    // The server runs in the test's own thread, so it can answer only while the store, waiting for
    // its reply, lets events be handled.
    QObject::connect(&fake, &QTcpServer::newConnection, &fake, [&fake, answer] {
        QTcpSocket* socket = fake.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
            // The request is read and dropped without being parsed; whatever arrives first brings
            // the fixed answer, and the connection is closed after it.
            socket->readAll();
            socket->write(answer);
            socket->disconnectFromHost();
        });
    });
    // No port is given, so the system picks a free one; the address below must be formed after
    // this call.
    QVERIFY(fake.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    TPimDavSettings settings;
    settings.User = QStringLiteral("kc");
    settings.Password = QStringLiteral("pw");
    settings.TimeoutMs = 10000;
    if (kind == QLatin1String("garbage") || kind == QLatin1String("500")) {
        // Plain http to this machine itself is accepted, or these rows would end with the message
        // about encryption instead of their own.
        settings.ContactsUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/kc/contacts/").arg(fake.serverPort()));
    } else if (kind == QLatin1String("http")) {
        // The same scheme with a host name is refused for want of encryption.
        settings.ContactsUrl = QUrl(QStringLiteral("http://groupware.example.org/kc/contacts/"));
    } else {
        if (!HaveDav())
            QSKIP("no CardDAV/CalDAV peer (run through the test command)");
        // Replaces all the settings made above with those of the real peer; each of the two rows
        // then spoils one of them, the password or the certificate file.
        settings = DavSettings(dir.path());
        if (kind == QLatin1String("401"))
            settings.Password = QStringLiteral("falsch");
        else
            settings.CaFile.clear();
    }
    const QString server = settings.ContactsUrl.port() < 0
                               ? settings.ContactsUrl.host()
                               : settings.ContactsUrl.host() + QLatin1Char(':') + QString::number(settings.ContactsUrl.port());
    TPimDavStore store(settings);
    try {
        // Connect stands inside the try as well, since an error may show itself there or at the
        // first request.
        store.Connect();
        store.OpenFolder(TPimFolder::Contacts);
        QFAIL("no error");
    } catch (const EPimError& e) {
        QCOMPARE(e.Message(), message.arg(server));
    }
}

void TestPimStore::hrefsStayInTheirCollection_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("url"); // empty: refused
    // The collection that the test resolves against; in the accepted rows the result must be this
    // address and one name.
    const QString in = QStringLiteral("https://dav.example.org/u/contacts/");
    QTest::newRow("absolute path") << "/u/contacts/a.vcf" << in + "a.vcf";
    QTest::newRow("relative") << "b%20c.vcf" << in + "b%20c.vcf";
    QTest::newRow("full url, same server") << "https://dav.example.org/u/contacts/d.vcf" << in + "d.vcf";
    QTest::newRow("other host") << "https://evil.example.com/u/contacts/a.vcf" << "";
    // Without a scheme the address takes that of the collection, but brings a host of its own.
    QTest::newRow("scheme-relative other host") << "//evil.example.com/u/contacts/a.vcf" << "";
    QTest::newRow("other port") << "https://dav.example.org:8443/u/contacts/a.vcf" << "";
    QTest::newRow("plain http") << "http://dav.example.org/u/contacts/a.vcf" << "";
    QTest::newRow("user info") << "https://x@dav.example.org/u/contacts/a.vcf" << "";
    QTest::newRow("up and out") << "../calendar/a.ics" << "";
    // %2e%2e is ".." once decoded, so the check has to see the path as the server will read it.
    // The next row does the same with a slash: x%2Fy.vcf would be y.vcf in a subfolder x.
    QTest::newRow("up encoded") << "/u/contacts/%2e%2e/calendar/a.ics" << "";
    QTest::newRow("slash encoded") << "/u/contacts/x%2Fy.vcf" << "";
    // Deeper in the collection is refused too: an item is one name directly below it. The
    // collection itself has no such name.
    QTest::newRow("subcollection") << "/u/contacts/sub/a.vcf" << "";
    QTest::newRow("the collection") << "/u/contacts/" << "";
    QTest::newRow("query") << "/u/contacts/a.vcf?x=1" << "";
    // Begins with "/u/contacts" like the real path; a comparison of beginnings has to include the
    // closing slash to tell them apart.
    QTest::newRow("other collection") << "/u/contactsX/a.vcf" << "";
}

void TestPimStore::hrefsStayInTheirCollection()
{
    QFETCH(QString, href);
    QFETCH(QString, url);
    const QUrl got = DavItemUrl(QUrl(QStringLiteral("https://dav.example.org/u/contacts/")), href);
    // A refused href gives an empty address, which matches the empty string of the table. Fully
    // encoded, %20 stays as it was sent.
    QCOMPARE(got.toString(QUrl::FullyEncoded), url);
}

void TestPimStore::folderNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("entryID");
    QTest::newRow("up and out") << "../outside.vcf";
    QTest::newRow("other folder") << "../calendar/x.ics";
    QTest::newRow("absolute") << "/tmp/outside.vcf";
    QTest::newRow("hidden") << ".outside.vcf";
    // The name itself is harmless; the test makes it a symbolic link that leads out of the folder.
    QTest::newRow("link") << "link.vcf";
}

void TestPimStore::folderNamesStayInTheirFolder()
{
    QFETCH(QString, entryID);
    QTemporaryDir dir;
    // The store lies one level down in the temporary directory, so that even a path that climbs
    // out of the contacts folder stays among the test's files.
    TPimFolderStore store(dir.filePath(QStringLiteral("store")));
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    // A file beside the store, reached by the link.
    QFile outside(dir.filePath(QStringLiteral("store/outside.vcf")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("unverändert");
    outside.close();
    QVERIFY(QFile::link(outside.fileName(), store.FolderPath(TPimFolder::Contacts) + QLatin1String("/link.vcf")));
    TPimItem item = store.Add(TPimFolder::Contacts, TPimItemKind::Contact);
    Fill(item, QStringLiteral("x"));
    // An id as it might come from the other side, put in place of the one the store would give.
    item.EntryID = entryID;
    QVERIFY_THROWS_EXCEPTION(EPimError, store.Save(item));
    QVERIFY_THROWS_EXCEPTION(EPimError, store.Delete(item));
    // Still there and unchanged after both calls, so neither the path upwards nor the link was
    // written through or deleted.
    QVERIFY(outside.open(QIODevice::ReadOnly));
    QCOMPARE(outside.readAll(), QByteArray("unverändert"));
    // The link is no item of the folder either.
    store.OpenFolder(TPimFolder::Contacts);
    QCOMPARE(store.Count(TPimFolder::Contacts), 0);
}

namespace {

// A CardDAV server on loopback whose answers the test scripts: each request
// (method and body) is noted, the answer comes from Answer (empty: 500),
// after Delay[method] ms (-1: never), in eight pieces TrickleMs apart when
// TrickleMs is set.
class TScriptedDav : public QTcpServer {
public:
    // Noted when a request is complete, before its delay; requests that get no answer are counted
    // too.
    QStringList Requests; // "METHOD body"
    // Must be set before the first request arrives; calling an empty std::function throws.
    std::function<QByteArray(const QByteArray& method, const QByteArray& body)> Answer;
    QHash<QByteArray, int> Delay;
    int TrickleMs = 0;

    TScriptedDav()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            // One buffer per connection, freed when the socket goes. A request may arrive in
            // several parts, and readyRead gives no sign of where it ends.
            auto* buffer = new QByteArray;
            connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                // The blank line ends the head; until it is there, the part received so far stays
                // in the buffer for the next call.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                // Stays 0 for a request without a body, which is then complete with its head. The
                // name of the header is 15 characters long with its colon; trimming also removes
                // the carriage return that splitting at the line feed leaves.
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // Head, the four bytes of the blank line and the body must all be there, or the
                // body would be noted cut short.
                if (buffer->size() < end + 4 + length)
                    return;
                const QByteArray method = head.left(head.indexOf(' '));
                const QByteArray body = buffer->mid(end + 4, length);
                // What follows belongs to the next request on the same connection and stays in the
                // buffer.
                buffer->remove(0, end + 4 + length);
                Requests << QString::fromUtf8(method + ' ' + body);
                const QByteArray content = Answer(method, body);
                const QByteArray status = content.isEmpty() ? "500 Internal Server Error" : "207 Multi-Status";
                const QByteArray answer = "HTTP/1.1 " + status + "\r\nContent-Type: application/xml\r\nContent-Length: "
                    + QByteArray::number(content.size()) + "\r\n\r\n" + content;
                const int delay = Delay.value(method, 0);
                // The connection stays open without a word. Closing it would be an error the
                // client notices at once, not silence.
                if (delay < 0)
                    return;
                // The head goes with the first piece.
                const int pieces = TrickleMs > 0 ? 8 : 1;
                const qsizetype headSize = answer.size() - content.size();
                // One more than the division gives, so that the pieces cover the whole content:
                // 1000 bytes make pieces of 126, eight of which reach 1008, and the last one is
                // cut to 118. For a short content the last pieces are empty.
                const qsizetype size = content.size() / pieces + 1;
                // The socket is the context of the timers, so pieces still due are dropped when
                // the client has gone. At 250 ms apart the eighth piece goes out 1750 ms after the
                // first.
                for (int i = 0; i < pieces; ++i)
                    QTimer::singleShot(delay + i * TrickleMs, socket,
                                       [socket, piece = answer.mid(i == 0 ? 0 : headSize + i * size, i == 0 ? headSize + size : size)] {
                                           socket->write(piece);
                                       });
            });
        });
    }
};

// The name is also the UID, so cards with different names are different items.
QByteArray Card(const QString& name)
{
    TPimItem item(TPimFolder::Contacts, TPimItemKind::Contact);
    item.Contact().LastName = name;
    return ItemToText(item, name);
}

// One entry of a listing: address and ETag. With data it is the answer to a fetch, and the card is
// escaped, because it stands as text inside the XML.
QByteArray Member(const QByteArray& href, const QByteArray& etag, const QByteArray& data = {})
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:getetag>" + etag + "</d:getetag>"
        + (data.isEmpty() ? QByteArray() : "<c:address-data>" + QString::fromUtf8(data).toHtmlEscaped().toUtf8() + "</c:address-data>")
        + "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// Declares the prefixes d and c that Member() uses; its entries are not valid XML without this
// frame.
QByteArray Multistatus(const QByteArray& inner)
{
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">" + inner
        + "</d:multistatus>";
}

} // namespace

// Against the server: what another client adds, changes and deletes reaches
// a store that reads from its cache and sync token.
void TestPimStore::anotherClientsChanges()
{
    if (!HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    const TPimFolder f = TPimFolder::Contacts;
    auto mine = MakeBackend(QStringLiteral("dav")); // empties the server
    // A second backend has a temporary directory and so a cache of its own; what it writes can
    // reach the first one only through the server.
    auto other = MakeBackend(QStringLiteral("dav"));
    // Reads through a new store over the same cache directory, so what it knows of the last read
    // comes from disk. An entry is "last name/first name", sorted because the order is not fixed.
    const auto names = [&]() {
        IPimStore& s = mine->Reopen(f);
        QStringList out;
        for (int i = 1; i <= s.Count(f); ++i)
            out << Text(s.Item(f, i)) + QLatin1Char('/') + s.Item(f, i).Contact().FirstName;
        out.sort();
        return out;
    };
    // The empty state is read first, so that the later reads have an earlier one to build on.
    QCOMPARE(names(), QStringList());
    IPimStore& o = other->Reopen(f);
    AddSaved(o, f, QStringLiteral("a"));
    AddSaved(o, f, QStringLiteral("b"));
    QCOMPARE(names(), (QStringList{QStringLiteral("a/Jürgen"), QStringLiteral("b/Jürgen")}));
    IPimStore& o2 = other->Reopen(f);
    // Downwards, since b may be deleted on the way. One item is changed and the other removed, so
    // the next read has to bring both kinds of news.
    for (int i = o2.Count(f); i >= 1; --i) {
        TPimItem item = o2.Item(f, i);
        if (Text(item) == QLatin1String("a")) {
            item.Contact().FirstName = QStringLiteral("Anna");
            o2.Save(item);
        } else {
            o2.Delete(item);
        }
    }
    QCOMPARE(names(), QStringList{QStringLiteral("a/Anna")});
    // Once more with nothing changed in between: the same list must come out of the cache.
    QCOMPARE(names(), QStringList{QStringLiteral("a/Anna")});
}

void TestPimStore::newItemsAreNamedByTheirUid_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("folder") << "folder";
    QTest::newRow("dav") << "dav";
}

// A new item is named after its UID, as other programs name copies of it
// (vdirsyncer); where another program's item bears that name, the new one
// gets another name and leaves that item as it was.
void TestPimStore::newItemsAreNamedByTheirUid()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    const TPimFolder f = TPimFolder::Contacts;
    auto b = MakeBackend(backend);
    IPimStore& s = b->Reopen(f);
    TPimItem first = s.Add(f, FolderItemKind(f));
    // Set before the save, which is when the item gets its name: karte-7 becomes karte-7.vcf.
    first.Uid = QStringLiteral("karte-7");
    Fill(first, QStringLiteral("erste"));
    s.Save(first);
    QCOMPARE(first.Name(), QStringLiteral("karte-7.vcf"));
    // Put there past the store. Its UID is not the one its file name suggests, so the new item
    // collides with it by name alone.
    QVERIFY(KcTest::PutRaw(backend, b->Dir.path(), QStringLiteral("contacts"), QStringLiteral("karte-8.vcf"),
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anders\r\nN:Anders;Anna;;;\r\nFN:Anna Anders\r\n"
                           "END:VCARD\r\n"));
    // The folder is read anew after the other card was put there. From here on b->Store is the
    // store to use; the reference s belonged to the one before.
    TPimItem second = b->Reopen(f).Add(f, FolderItemKind(f));
    second.Uid = QStringLiteral("karte-8");
    Fill(second, QStringLiteral("zweite"));
    b->Store->Save(second);
    QVERIFY(second.Name() != QLatin1String("karte-8.vcf"));
    IPimStore& again = b->Reopen(f);
    QStringList texts;
    for (int i = 1; i <= again.Count(f); ++i)
        texts << again.Item(f, i).Name() + QLatin1Char('=') + Text(again.Item(f, i));
    texts.sort();
    QVERIFY2(texts.contains(QStringLiteral("karte-7.vcf=erste")), qPrintable(texts.join(u' ')));
    QVERIFY2(texts.contains(QStringLiteral("karte-8.vcf=Anders")), qPrintable(texts.join(u' ')));
    QVERIFY2(texts.contains(second.Name() + QStringLiteral("=zweite")), qPrintable(texts.join(u' ')));
    // Three entries for three cards: nothing was overwritten, and nothing was stored twice.
    QCOMPARE(texts.size(), 3);
}

namespace {

// Two cards on a scripted server with sync tokens: Berta changes by Change();
// a report from the current token lists nothing, from an older one the
// changed card, from an empty one both cards.
struct TTwoCards {
    // Its Answer function holds a pointer to this struct, so an object of it must stay where it
    // was made.
    TScriptedDav Dav;
    // Outlives the stores that Read() makes; what one read hands on to the next lies here.
    QTemporaryDir Cache;
    TPimDavSettings Settings;
    QByteArray BEtag = "\"b1\"", BName = "Berta";
    QByteArray Token = "tok-1";     // the current one
    // Starts with the value of Token, which therefore has to be declared before it.
    QList<QByteArray> Known{Token}; // the ones the server still knows
    bool Report = true;             // whether it has the sync-collection report
    // Makes the fetch of cards fail with a 500, while listings still work.
    bool FailFetch = false;

    TTwoCards()
    {
        const QByteArray base = "/kc/contacts/";
        // Tells the requests apart by method and body; what is neither OPTIONS, PROPFIND nor a
        // sync report is taken for a fetch of cards. An empty return value becomes a 500.
        Dav.Answer = [this, base](const QByteArray& method, const QByteArray& body) -> QByteArray {
            const QByteArray a = Member(base + "a.vcf", "\"a1\""), b = Member(base + "b.vcf", BEtag);
            // The content does not matter, but it must not be empty, or the answer would be a 500.
            if (method == "OPTIONS")
                return "ok";
            if (method == "PROPFIND")
                return Multistatus("<d:response><d:href>" + base + "</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>"
                                   "</d:resourcetype><d:sync-token>" + Token + "</d:sync-token></d:prop><d:status>HTTP/1.1 200 OK"
                                   "</d:status></d:propstat></d:response>" + a + b);
            if (body.contains("sync-collection")) {
                // The text between the opening tag, 14 characters long, and the next "<": "tok-1",
                // or empty on a first read.
                const QByteArray from = body.mid(body.indexOf("<d:sync-token>") + 14).split('<').first();
                // A token the server does not know is refused, but an empty one is not, as it asks
                // for everything.
                if (!Report || (!from.isEmpty() && !Known.contains(from)))
                    return {};
                // After Change(), a report from tok-1 lists b.vcf alone, one from tok-2 nothing.
                const QByteArray members = from.isEmpty() ? a + b : from == Token ? QByteArray() : b;
                return Multistatus(members + "<d:sync-token>" + Token + "</d:sync-token>");
            }
            if (FailFetch)
                return {};
            QByteArray members;
            // Returns the cards whose names the request mentions, so a store that asks for one
            // card does not get the other by chance.
            if (body.contains("a.vcf"))
                members += Member(base + "a.vcf", "\"a1\"", Card(QStringLiteral("Anton")));
            if (body.contains("b.vcf"))
                members += Member(base + "b.vcf", BEtag, Card(QString::fromUtf8(BName)));
            return Multistatus(members);
        };
        // Has to listen before the address is formed, since serverPort() is 0 until then.
        Dav.listen(QHostAddress::LocalHost);
        Settings.ContactsUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/kc/contacts/").arg(Dav.serverPort()));
        Settings.User = QStringLiteral("kc");
        Settings.Password = QStringLiteral("pw");
        Settings.CacheDir = Cache.path();
        Settings.TimeoutMs = 10000;
    }

    // A new ETag, a new name and a new token together, as one change on the server. The old token
    // stays known, so a store that holds it can still ask for the difference.
    void Change()
    {
        BEtag = "\"b2\"";
        BName = "Bertha";
        Token = "tok-2";
        Known << Token;
    }

    // The names a new store reads, or "error: " and the message.
    QStringList Read()
    {
        // Cleared first, so that Asked() tells about this read alone.
        Dav.Requests.clear();
        TPimDavStore store(Settings);
        store.Connect();
        QStringList names;
        try {
            store.OpenFolder(TPimFolder::Contacts);
        } catch (const EPimError& e) {
            store.Disconnect();
            // One entry for a failed read, where a successful one gives two; the tests can tell
            // them apart by the size.
            return {QStringLiteral("error: ") + e.Message()};
        }
        for (int i = 1; i <= store.Count(TPimFolder::Contacts); ++i)
            names << store.Item(TPimFolder::Contacts, i).Contact().LastName;
        store.Disconnect();
        return names;
    }

    // The methods and sync tokens of the last read's requests.
    QStringList Asked() const
    {
        // Shortens a request to what the tests compare: "sync tok-1", or "sync " with an empty
        // token, for a report, "REPORT get" for a fetch of cards, and the bare method for the
        // rest.
        QStringList out;
        for (const QString& r : Dav.Requests)
            out << (r.contains(QLatin1String("sync-collection"))
                        ? QStringLiteral("sync ") + r.section(QLatin1String("<d:sync-token>"), 1).section(QLatin1Char('<'), 0, 0)
                        : r.section(QLatin1Char(' '), 0, 0) + (r.contains(QLatin1String("multiget")) ? QStringLiteral(" get") : QString()));
        return out;
    }
};

} // namespace

// The server's sync token: the first read lists the members by the report
// with an empty token, a second one asks only for what changed since; a read
// that fails while fetching the changed cards keeps the old token, so the
// next read asks for the same changes again. A token the server forgot, or a
// server without the report, gets the whole listing, and cards whose ETag is
// unchanged come from the cache.
void TestPimStore::onlyWhatChangedIsRead()
{
    TTwoCards dav;
    const QStringList both{QStringLiteral("Anton"), QStringLiteral("Berta")};
    // Nothing is cached yet, so the listing with an empty token is followed by a fetch of both
    // cards.
    QCOMPARE(dav.Read(), both);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync "), QStringLiteral("REPORT get")}));

    // Berta changes; the fetch of the changed card fails.
    dav.Change();
    dav.FailFetch = true;
    // A single entry is the error message. Had the store kept tok-2 now, the change to Berta would
    // be lost to the reads that follow.
    QCOMPARE(dav.Read().size(), 1);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync tok-1"), QStringLiteral("REPORT get")}));

    // The next read asks again from the old token and gets the change.
    dav.FailFetch = false;
    const QStringList changed{QStringLiteral("Anton"), QStringLiteral("Bertha")};
    QCOMPARE(dav.Read(), changed);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync tok-1"), QStringLiteral("REPORT get")}));

    // Nothing changed: one request, no card fetched.
    QCOMPARE(dav.Read(), changed);
    QCOMPARE(dav.Asked(), QStringList{QStringLiteral("sync tok-2")});

    // The server forgot the token: the whole listing, nothing fetched.
    dav.Known.clear();
    QCOMPARE(dav.Read(), changed);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync tok-2"), QStringLiteral("sync ")}));

    // A server without the report: its PROPFIND, from then on too.
    dav.Report = false;
    // The store still tries its token and then the empty one; both are refused, and the PROPFIND
    // brings the listing.
    QCOMPARE(dav.Read(), changed);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync tok-2"), QStringLiteral("sync "), QStringLiteral("PROPFIND")}));
    // Without the cache there is no token to try, so the first of the three earlier requests falls
    // away, but both cards have to be fetched again.
    QDir(dav.Cache.path()).removeRecursively();
    QCOMPARE(dav.Read(), changed);
    QCOMPARE(dav.Asked(), (QStringList{QStringLiteral("sync "), QStringLiteral("PROPFIND"), QStringLiteral("REPORT get")}));
}

void TestPimStore::serverSilence_data()
{
    QTest::addColumn<int>("reportDelay");  // ms before the server answers the listing; -1: never
    QTest::addColumn<int>("optionsDelay"); // the same for the question whether it is there
    QTest::addColumn<int>("trickleMs");    // the answer in pieces this far apart
    QTest::addColumn<int>("answerWaitMs");
    QTest::addColumn<bool>("read");
    // Three seconds are beyond the timeout of one second that the test sets; the answered OPTIONS
    // requests have to keep the read going.
    QTest::newRow("slow answer, server there") << 3000 << 0 << 0 << 60000 << true;
    // The last piece arrives after 1750 ms, beyond the timeout, but the pauses of 250 ms lie well
    // below it. OPTIONS would get no answer, so the read must do without it.
    QTest::newRow("answer trickles in") << 0 << -1 << 250 << 60000 << true;
    // Silent, it is given up on at once, long before its answer would no
    // longer be waited for (beyond the hang guard below).
    QTest::newRow("server silent") << -1 << -1 << 0 << 10 * 60000 << false;
    // Long enough at a timeout of one second for the store to ask at least twice whether the
    // server is there before it gives up.
    QTest::newRow("server there, answer never comes") << -1 << 0 << 0 << 4500 << false;
}

// A server that works long on an answer is waited for while it is there
// (answering a small question beside it) or while its answer arrives, also
// beyond the timeout; one that stays silent ends the read with a message
// after the timeout, and the cache and its token stay as they were.
void TestPimStore::serverSilence()
{
    QFETCH(int, reportDelay);
    QFETCH(int, optionsDelay);
    QFETCH(int, trickleMs);
    QFETCH(int, answerWaitMs);
    QFETCH(bool, read);
    TTwoCards dav;
    const QStringList both{QStringLiteral("Anton"), QStringLiteral("Berta")};
    // Read at full speed first, so that the cache and the token tok-1 exist before the server
    // turns slow.
    QCOMPARE(dav.Read(), both);
    dav.Settings.TimeoutMs = 1000;
    dav.Settings.AnswerWaitMs = answerWaitMs;
    // The delay for REPORT applies to the listing here: both cards are cached and unchanged, so
    // the read under test has nothing to fetch.
    dav.Dav.Delay = {{"REPORT", reportDelay}, {"OPTIONS", optionsDelay}};
    dav.Dav.TrickleMs = trickleMs;
    QElapsedTimer t;
    t.start();
    const QStringList got = dav.Read();
    // A hang guard only: waiting for an answer that never comes, or for a
    // silent server as long as for one that answers, takes far longer.
    QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
    const qsizetype probes = dav.Asked().count(QStringLiteral("OPTIONS"));
    if (read) {
        QCOMPARE(got, both);
        // The server is asked whether it is there exactly when nothing of the answer arrives; an
        // answer that trickles in is sign enough.
        QCOMPARE(probes > 0, trickleMs == 0);
        return;
    }
    QCOMPARE(got, QStringList{QStringLiteral("error: Der Server 127.0.0.1:%1 hat nicht rechtzeitig geantwortet; die "
                                             "Verbindung wurde beendet.").arg(dav.Dav.serverPort())});
    // A silent server is given up on when it leaves its first probe
    // unanswered; one that answers them is asked again until its answer has
    // been waited for long enough.
    if (optionsDelay < 0)
        QCOMPARE(probes, 1);
    else
        QVERIFY2(probes >= 2, qPrintable(QString::number(probes)));
    // The server answers again. One report from tok-1 and both names show that the read that was
    // given up touched neither the token nor the cards.
    dav.Dav.Delay.clear();
    QCOMPARE(dav.Read(), both);
    QCOMPARE(dav.Asked(), QStringList{QStringLiteral("sync tok-1")});
}

// Supplies the main function. The moc file is included after it because the class with Q_OBJECT is
// declared in this source file and not in a header.
KC_TEST_MAIN(TestPimStore)
#include "tst_pimstore.moc"
