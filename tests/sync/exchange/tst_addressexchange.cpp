// The address exchange with the groupware store: a sync row's life, newest
// wins with the echo guard, the code look-up, the mapping both ways, the
// categories, a new address and its pair committed together, and the same
// runs against a local vCard folder (read back by python3-vobject) and a
// CardDAV server (Radicale, started by the test command).
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "sync/support/DavPeer.h"
#include "sync/support/ExchangeFixture.h"
#include "core/util/Global_Functions.h"
#include "platform/ib/IBError.h"
#include "platform/ib/MemTable.h"
#include "sync/exchange/EX_AddressMapping.h"
#include "sync/exchange/EX_DeleteSync.h"
#include "sync/exchange/EX_GroupwareRun.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFakeStore.h"
#include "sync/pim/PimFolderStore.h"
#include "toolkit/edit/Global_SelectRange.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <stdexcept>

using namespace Exchange;
using namespace Pim;
using KcTest::ExecCommitted;

namespace {

using KcTest::ExchangeDb;
using Answers = KcTest::ListAnswers;

// An address as last changed at sysdat (its moment in SYSUTC).
int AddAddress(IBTransaction* tr, const QString& lastName, const QDateTime& sysdat, const QVariantMap& more = {})
{
    const int number = IBSQL::SelectValue(tr, QStringLiteral("select ADRNUM from P_AD00001N(1)")).toInt();
    QVariantMap v{{QStringLiteral("MANDAT"), 1}, {QStringLiteral("ADRNUM"), number},
                  {QStringLiteral("NACNAM"), lastName}, {QStringLiteral("VORNAM"), QStringLiteral("Eva")},
                  {QStringLiteral("SYSDAT"), sysdat}, {QStringLiteral("SYSUTC"), sysdat.toUTC()},
                  {QStringLiteral("PRIVAT"), QStringLiteral("F")},
                  {QStringLiteral("SYSUSR"), QStringLiteral("SYSDBA")}, {QStringLiteral("PARNUM"), -1}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    QStringList names;
    for (const QString& k : v.keys())
        names << QLatin1Char(':') + k;
    ExecCommitted(tr, QStringLiteral("insert into T_AD00001 (%1) values (%2)").arg(v.keys().join(u','), names.join(u',')), v);
    return number;
}

QVariant AddressValue(IBTransaction* tr, int adrnum, const QString& column)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select %1 from T_AD00001 where MANDAT = 1 and ADRNUM = :A").arg(column),
                              {{QStringLiteral("A"), adrnum}});
}

int Count(IBTransaction* tr, const QString& table)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// The sync rows as "local|partner|SYNEDI|SYNNEW".
QStringList SyncRows(IBTransaction* tr)
{
    QStringList rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             tr, QStringLiteral("select ADRNUM, coalesce(SYNNUM, ''), SYNEDI, SYNNEW from T_EX00001 order by ADRNUM, SYNNUM")))
        rows << QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    return rows;
}

TPimItem AddContact(IPimStore& store, const QString& lastName)
{
    TPimItem item = store.Add(TPimFolder::Contacts, TPimItemKind::Contact);
    item.Contact().LastName = lastName;
    item.Contact().FirstName = QStringLiteral("Karl");
    store.Save(item);
    return item;
}

// The contact of the store by its last name (the store opened again).
TPimItem ContactNamed(IPimStore& store, const QString& lastName)
{
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    for (int i = 1; i <= store.Count(TPimFolder::Contacts); ++i) {
        const TPimItem item = store.Item(TPimFolder::Contacts, i);
        if (item.Kind() == TPimItemKind::Contact && item.Contact().LastName == lastName)
            return item;
    }
    return {};
}

QString Run(IPimStore& store, int direction = 0, bool noPrivate = false, const QString& attribute = {})
{
    return EX_OutlookAddress_Form->ExchangeAddress(store, direction, noPrivate, attribute);
}

const QDateTime Old(QDate(2025, 6, 1), QTime(8, 0));

// A card as another program writes it: a nickname and a property of its
// own the mapping does not know, a private e-mail address by its type.
QByteArray RoadsCard(const QString& lastName)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:roads-1\r\nFN:Karin %1\r\nN:%1;Karin;;;\r\n"
                          "NICKNAME:Kari\r\nX-ANDERES:bleibt\r\nEMAIL;TYPE=HOME:karin@privat.example\r\n"
                          "REV:2026-01-01T00:00:00Z\r\nEND:VCARD\r\n")
        .arg(lastName)
        .toUtf8();
}

// Empty folders of the backend (the address book unless named).
std::unique_ptr<IPimStore> EmptyContacts(const QString& backend, const QString& dir,
                                         const QList<TPimFolder>& folders = {TPimFolder::Contacts})
{
    auto store = KcTest::OpenStore(backend, dir);
    store->Connect();
    for (const TPimFolder folder : folders) {
        store->OpenFolder(folder);
        for (int i = store->Count(folder); i >= 1; --i)
            store->Delete(store->Item(folder, i));
    }
    store->Disconnect();
    return KcTest::OpenStore(backend, dir);
}

// The number of items in a folder of a store.
int ItemCount(IPimStore& store, TPimFolder folder)
{
    store.Connect();
    store.OpenFolder(folder);
    const int count = store.Count(folder);
    store.Disconnect();
    return count;
}

// Addresses, appointments and to-dos exchanged both ways with the store;
// the three count texts.
QString RunAllKinds(IPimStore& store)
{
    QString text = Run(store);
    text += EX_OutlookDate_Form->ExchangeDate(store, 0, false, QDate());
    text += EX_OutlookToDo_Form->ExchangeToDo(store, 0, false);
    return text;
}

using KcTest::DavSettings;
using KcTest::HaveDav;

// The item of a folder of the store by its UID (the store opened again).
TPimItem ItemWithUid(IPimStore& store, TPimFolder folder, const QString& uid)
{
    store.Connect();
    store.OpenFolder(folder);
    for (int i = 1; i <= store.Count(folder); ++i) {
        const TPimItem item = store.Item(folder, i);
        if (item.Uid == uid)
            return item;
    }
    return {};
}

// The folders of a store with their names in a vdir.
const QList<std::pair<TPimFolder, QString>> StoreFolders{{TPimFolder::Contacts, QStringLiteral("contacts")},
                                                         {TPimFolder::Calendar, QStringLiteral("calendar")},
                                                         {TPimFolder::Tasks, QStringLiteral("tasks")}};

// A card, an appointment and a to-do as another program writes them, with
// the time of their last change (stamp, UTC), under names that are not
// their UIDs: a phone number, a subject, a text.
struct ForeignItems {
    QString CardName = QStringLiteral("uwe.vcf"), DateName = QStringLiteral("termin-17.ics"),
            TaskName = QStringLiteral("aufgabe-17.ics");
    QString CardUid = QStringLiteral("uhr-karte"), DateUid = QStringLiteral("uhr-termin"),
            TaskUid = QStringLiteral("uhr-aufgabe");

    QByteArray Card(const QString& phone, const QDateTime& stamp) const
    {
        return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:Uwe Uhr\r\nN:Uhr;Uwe;;;\r\n"
                              "TEL;TYPE=WORK,VOICE:%2\r\nREV:%3\r\nEND:VCARD\r\n")
            .arg(CardUid, phone, stamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")))
            .toUtf8();
    }
    QByteArray Date(const QString& subject, const QDateTime& stamp) const
    {
        const QString at = stamp.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
        return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                              "LAST-MODIFIED:%2\r\nDTSTAMP:%2\r\nDTSTART:20270302T090000Z\r\nDTEND:20270302T100000Z\r\n"
                              "SUMMARY:%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            .arg(DateUid, at, subject)
            .toUtf8();
    }
    QByteArray Task(const QString& text, const QDateTime& stamp) const
    {
        const QString at = stamp.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
        return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VTODO\r\nUID:%1\r\n"
                              "LAST-MODIFIED:%2\r\nDTSTAMP:%2\r\nDUE;VALUE=DATE:20270420\r\nSUMMARY:%3\r\n"
                              "END:VTODO\r\nEND:VCALENDAR\r\n")
            .arg(TaskUid, at, text)
            .toUtf8();
    }
    // The three put into the store; false when one was refused.
    bool Put(const QString& backend, const QString& dir, const QString& value, const QDateTime& stamp) const
    {
        return KcTest::PutRaw(backend, dir, QStringLiteral("contacts"), CardName, Card(value, stamp))
               && KcTest::PutRaw(backend, dir, QStringLiteral("calendar"), DateName, Date(value, stamp))
               && KcTest::PutRaw(backend, dir, QStringLiteral("tasks"), TaskName, Task(value, stamp));
    }
    // The three put into the store with their time stamps iAhead seconds
    // after the moment the store wrote them (the files dated then); false
    // when one was refused.
    bool PutAhead(const QString& backend, const QString& dir, const QString& value, qint64 iAhead) const
    {
        const QDateTime written = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        if (!Put(backend, dir, value, written.addSecs(iAhead)))
            return false;
        for (const auto& [folder, name] : {std::pair{QStringLiteral("contacts"), CardName},
                                           std::pair{QStringLiteral("calendar"), DateName},
                                           std::pair{QStringLiteral("tasks"), TaskName}}) {
            QFile file(QDir(KcTest::StoreFiles(backend, dir, folder)).filePath(name));
            if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(written, QFileDevice::FileModificationTime))
                return false;
        }
        return true;
    }
    // The three values in the store: phone, subject, text.
    QString Values(IPimStore& store) const
    {
        return QStringLiteral("%1 / %2 / %3")
            .arg(ItemWithUid(store, TPimFolder::Contacts, CardUid).Contact().BusinessTelephoneNumber,
                 ItemWithUid(store, TPimFolder::Calendar, DateUid).Appointment().Subject,
                 ItemWithUid(store, TPimFolder::Tasks, TaskUid).Task().Subject);
    }
};

// The values of the one address, appointment and to-do: phone, subject,
// text.
QString LocalValues(IBTransaction* tr)
{
    return QStringLiteral("%1 / %2 / %3")
        .arg(IBSQL::SelectValue(tr, QStringLiteral("select TEL_01 from T_AD00001")).toString(),
             IBSQL::SelectValue(tr, QStringLiteral("select CAPTIO from T_CL00001")).toString(),
             IBSQL::SelectValue(tr, QStringLiteral("select AUFTXT from T_TD00001")).toString());
}

// Every address, appointment and to-do changed here as the windows change
// them (the database stamps the moment).
void ChangeAllHere(IBTransaction* tr, const QString& value)
{
    const QVariantMap v{{QStringLiteral("V"), value}};
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set TEL_01 = :V"), v);
    ExecCommitted(tr, QStringLiteral("update T_CL00001 set CAPTIO = :V"), v);
    ExecCommitted(tr, QStringLiteral("update T_TD00001 set AUFTXT = :V"), v);
}

// Every value of the addresses, appointments and to-dos (phone, subject,
// text), each kind's sorted.
QString AllLocalValues(IBTransaction* tr)
{
    QStringList values;
    for (const QString& sql : {QStringLiteral("select TEL_01 from T_AD00001 order by 1"),
                               QStringLiteral("select CAPTIO from T_CL00001 order by 1"),
                               QStringLiteral("select AUFTXT from T_TD00001 order by 1")})
        for (const QVariantList& row : IBSQL::SelectRows(tr, sql))
            values << row.value(0).toString();
    return values.join(QStringLiteral(", "));
}

// The same of every item of the store's three folders.
QString AllStoreValues(IPimStore& store)
{
    QStringList values;
    for (const QStringList& folder :
         KcTest::StoreFolderValues(store, [](const TPimItem& item) { return item.Task().Subject; }))
        values << folder;
    return values.join(QStringLiteral(", "));
}

// The items of the store copied into the backend's folders under their
// UIDs, their texts as they are (as vdirsyncer copies a store); false when
// one was refused.
bool CopyUnderUids(IPimStore& store, const QString& backend, const QString& dir)
{
    store.Connect();
    bool copied = true;
    for (const auto& [folder, name] : StoreFolders) {
        store.OpenFolder(folder);
        for (int i = 1; i <= store.Count(folder); ++i) {
            const TPimItem item = store.Item(folder, i);
            const QString suffix = folder == TPimFolder::Contacts ? QStringLiteral(".vcf") : QStringLiteral(".ics");
            copied = copied && KcTest::PutRaw(backend, dir, name, item.Uid + suffix, item.Source);
        }
    }
    store.Disconnect();
    return copied;
}

// "addresses appointments to-dos / contacts events tasks".
QString RecordAndItemCounts(IBTransaction* tr, IPimStore& store)
{
    return QStringLiteral("%1 %2 %3 / %4 %5 %6")
        .arg(Count(tr, QStringLiteral("T_AD00001")))
        .arg(Count(tr, QStringLiteral("T_CL00001")))
        .arg(Count(tr, QStringLiteral("T_TD00001")))
        .arg(ItemCount(store, TPimFolder::Contacts))
        .arg(ItemCount(store, TPimFolder::Calendar))
        .arg(ItemCount(store, TPimFolder::Tasks));
}

// Whether a run's count text names nothing done: no line starting with a
// count other than 0.
bool NothingDone(const QString& text)
{
    return !text.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* in "), QRegularExpression::MultilineOption));
}

// The server's collections and a folder beside them, emptied; the other
// program's card, appointment and to-do on the server (Ready: put there).
struct ServerAndFolder {
    const QList<TPimFolder> All{TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks};
    QTemporaryDir Source, Target;
    const ForeignItems Foreign;
    bool Ready = false;
    ServerAndFolder()
    {
        EmptyContacts(QStringLiteral("dav"), Source.path(), All);
        EmptyContacts(QStringLiteral("folder"), Target.path(), All);
        Ready = Foreign.Put(QStringLiteral("dav"), Source.path(), QStringLiteral("0221 1111"),
                            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    }
    std::unique_ptr<IPimStore> Server() const { return KcTest::OpenStore(QStringLiteral("dav"), Source.path()); }
};

// The card "Roth" of another program alone in the address book of the
// backend, taken in by a first run (Ready).
struct RoadsTakenIn : ExchangeDb {
    QTemporaryDir Dir;
    Answers Lists;
    bool Ready = false;
    explicit RoadsTakenIn(const QString& backend)
    {
        EmptyContacts(backend, Dir.path());
        if (!KcTest::PutRaw(backend, Dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"),
                            RoadsCard(QStringLiteral("Roth"))))
            return;
        Run(*KcTest::OpenStore(backend, Dir.path()));
        Ready = EX_OutlookAddress_Form->iCountDBAdd == 1;
    }
};

// The address "Lokal" paired with its new contact by a first run.
struct Paired : ExchangeDb {
    Answers Lists;
    TPimFakeStore Store;
    int Address = AddAddress(Transaction(), QStringLiteral("Lokal"), Old);
    Paired() { Run(Store); }
};

} // namespace

class TestAddressExchange : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void syncRowLife_data();
    void syncRowLife();
    void newestWins_data();
    void newestWins();
    void findKey_data();
    void findKey();
    void contactToAddress();
    void addressToContact();
    void categories_data();
    void categories();
    void newAddressAndPairTogether();
    void storesBothWays_data();
    void storesBothWays();
    void contactWithoutTime();
    void changeTime_data();
    void changeTime();
    void anOccurrenceChangesItsSeries_data();
    void anOccurrenceChangesItsSeries();
    void cardChangedHereKeepsWhatItLacks_data();
    void cardChangedHereKeepsWhatItLacks();
    void editWithoutNewStamp_data();
    void editWithoutNewStamp();
    void brokenPairedCard_data();
    void brokenPairedCard();
    void storeSwitchOffersNothing();
    void movedStoreDoublesNothing_data();
    void movedStoreDoublesNothing();
    void exportEndedMidwayDoublesNothing_data();
    void exportEndedMidwayDoublesNothing();
    void quietEditAgainstAChangeHere_data();
    void quietEditAgainstAChangeHere();
    void stampAheadLosesNoChange_data();
    void stampAheadLosesNoChange();
    void copiedStoreDoublesNothing_data();
    void copiedStoreDoublesNothing();
    void untoldChangesKeepBoth_data();
    void untoldChangesKeepBoth();
    void copyBeforePairsKnowUidsDoublesNothing();
    void deletedPartnerComesNotBack_data();
    void deletedPartnerComesNotBack();
};

// After a first run that pairs the address "Lokal" with a new contact, the
// next run by what happened in between.
void TestAddressExchange::syncRowLife_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QStringList>("rows");
    // A pair seen unchanged is handled in memory only: its row keeps the
    // preparation's 'F'. A pair whose record and partner are gone stays as
    // the pair of a deleted record (it knows the UID its run gave the
    // contact), so that the contact, should it come back, is not taken in.
    QTest::newRow("new local record") << "new" << "T" << 0 << 2 << 2 << QStringList{"A|fake-000001|F|F", "B|fake-000002|F|F"};
    QTest::newRow("paired, unchanged") << "none" << "T" << 0 << 1 << 1 << QStringList{"A|fake-000001|F|F"};
    QTest::newRow("partner gone, kept") << "partner" << "F" << 1 << 1 << 0 << QStringList{"A|fake-000001|F|F"};
    QTest::newRow("partner gone, deleted") << "partner" << "T" << 1 << 0 << 0 << QStringList{"-1|fake-000001|F|F"};
    QTest::newRow("local gone, contact deleted") << "local" << "T" << 1 << 0 << 0 << QStringList{"-1|fake-000001|F|F"};
    QTest::newRow("local gone, contact kept") << "local" << "F" << 1 << 0 << 1 << QStringList{"-1|fake-000001|F|F"};
    QTest::newRow("both gone") << "both" << "T" << 0 << 0 << 0 << QStringList{"-1|fake-000001|F|F"};
}

void TestAddressExchange::syncRowLife()
{
    QFETCH(QString, change);
    QFETCH(QString, decision);
    QFETCH(int, lists);
    QFETCH(int, addresses);
    QFETCH(int, contacts);
    QFETCH(QStringList, rows);
    Paired db;
    IBTransaction* tr = db.Transaction();
    Answers& answers = db.Lists;
    TPimFakeStore& store = db.Store;
    const int a = db.Address;
    QCOMPARE(SyncRows(tr), QStringList{QStringLiteral("%1|fake-000001|F|F").arg(a)});
    QCOMPARE(ContactNamed(store, QStringLiteral("Lokal")).EntryID, QStringLiteral("fake-000001"));

    int b = -1;
    if (change == QLatin1String("new"))
        b = AddAddress(tr, QStringLiteral("Neu"), Old);
    if (change == QLatin1String("partner") || change == QLatin1String("both"))
        store.Delete(ContactNamed(store, QStringLiteral("Lokal")));
    if (change == QLatin1String("local") || change == QLatin1String("both"))
        ExecCommitted(tr, QStringLiteral("delete from T_AD00001 where ADRNUM = :A"), {{QStringLiteral("A"), a}});
    answers.Decision = decision;
    Run(store);
    QCOMPARE(answers.Hints.size(), lists);
    if (lists > 0)
        QCOMPARE(answers.Names.size(), 1);
    QCOMPARE(Count(tr, QStringLiteral("T_AD00001")), addresses);
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    QCOMPARE(store.Count(TPimFolder::Contacts), contacts);
    QStringList expected;
    for (QString r : rows)
        expected << r.replace(QLatin1String("A|"), QString::number(a) + u'|').replace(QLatin1String("B|"), QString::number(b) + u'|');
    QCOMPARE(SyncRows(tr), expected);

    // A kept record whose partner is gone is offered again by the next run.
    if (change == QLatin1String("partner") && decision == QLatin1String("F")) {
        Run(store);
        QCOMPARE(answers.Hints.size(), 2);
    }
}

// The pair of the address "Lokal" and its contact after a first run; then
// one side changes and a run in the direction given decides.
void TestAddressExchange::newestWins_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("addressName");
    QTest::addColumn<QString>("contactName");
    QTest::addColumn<QString>("counts"); // DB modified, groupware modified
    QTest::newRow("local newer") << "local" << 0 << "Lokal neu" << "Lokal neu" << "0 1";
    QTest::newRow("contact newer") << "contact" << 0 << "Kontakt neu" << "Kontakt neu" << "1 0";
    QTest::newRow("own save comes not back") << "none" << 0 << "Lokal" << "Lokal" << "0 0";
    // A change here in the second of the contact's save is a change all
    // the same.
    QTest::newRow("local, in the second of the contact's save") << "equal" << 0 << "Lokal gleich" << "Lokal gleich" << "0 1";
    QTest::newRow("local newer, only from groupware") << "local" << 1 << "Lokal neu" << "Lokal" << "0 0";
    QTest::newRow("contact newer, only to groupware") << "contact" << 2 << "Lokal" << "Kontakt neu" << "0 0";
}

void TestAddressExchange::newestWins()
{
    QFETCH(QString, change);
    QFETCH(int, direction);
    QFETCH(QString, addressName);
    QFETCH(QString, contactName);
    QFETCH(QString, counts);
    Paired db;
    IBTransaction* tr = db.Transaction();
    TPimFakeStore& store = db.Store;
    const int a = db.Address;
    const TPimItem exported = ContactNamed(store, QStringLiteral("Lokal"));
    const QDateTime partner = exported.LastModificationTime.toLocalTime();
    QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select SYNDAT from T_EX00001")).toDateTime(), partner);

    // The local change a second after the contact's save (the store saves
    // again later still: its clock goes on), at that moment.
    const auto changeAt = [&](const QString& name, const QDateTime& at) {
        ExecCommitted(tr, QStringLiteral("update T_AD00001 set NACNAM = :N, SYSDAT = :D, SYSUTC = :U where ADRNUM = :A"),
                      {{QStringLiteral("N"), name}, {QStringLiteral("D"), at}, {QStringLiteral("U"), at.toUTC()},
                       {QStringLiteral("A"), a}});
    };
    if (change == QLatin1String("local"))
        changeAt(QStringLiteral("Lokal neu"), partner.addSecs(1));
    if (change == QLatin1String("equal"))
        changeAt(QStringLiteral("Lokal gleich"), partner.addMSecs(400));
    if (change == QLatin1String("contact")) {
        TPimItem item = exported;
        item.Contact().LastName = QStringLiteral("Kontakt neu");
        store.Save(item);
    }
    Run(store, direction);
    QCOMPARE(AddressValue(tr, a, QStringLiteral("NACNAM")).toString(), addressName);
    QVERIFY(ContactNamed(store, contactName).EntryID == exported.EntryID);
    QCOMPARE(QStringLiteral("%1 %2").arg(EX_OutlookAddress_Form->iCountDBModify).arg(EX_OutlookAddress_Form->iCountOLModify),
             counts);
    if (change == QLatin1String("contact") && direction == 0)
        QCOMPARE(AddressValue(tr, a, QStringLiteral("SYSDAT")).toDateTime(),
                 ContactNamed(store, contactName).LastModificationTime.toLocalTime());
    // Whatever won, the next run finds nothing to do: no echo.
    Run(store, direction);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify + EX_OutlookAddress_Form->iCountOLModify, 0);
}

void TestAddressExchange::findKey_data()
{
    QTest::addColumn<QStringList>("existing"); // "code=text"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rows");
    QTest::newRow("text twice: the lowest code") << QStringList{"7=Einkauf", "3=Einkauf", "5=Verkauf"} << "Einkauf" << false << 3 << 3;
    QTest::newRow("empty table: code 1") << QStringList{} << "Einkauf" << true << 1 << 1;
    QTest::newRow("next code after the highest") << QStringList{"4=Verkauf"} << "Einkauf" << true << 5 << 2;
    QTest::newRow("not found, no insert") << QStringList{"4=Verkauf"} << "Einkauf" << false << -1 << 1;
    QTest::newRow("empty text") << QStringList{"4=Verkauf"} << "" << true << -1 << 1;
    QTest::newRow("apostrophe found") << QStringList{"2=O'Brien & Co"} << "O'Brien & Co" << false << 2 << 1;
    QTest::newRow("apostrophe inserted") << QStringList{} << "x' or '1'='1" << true << 1 << 1;
}

void TestAddressExchange::findKey()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, text);
    QFETCH(bool, insert);
    QFETCH(int, code);
    QFETCH(int, rows);
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ExecCommitted(tr, QStringLiteral("delete from T_ST00108"));
    for (const QString& e : existing)
        ExecCommitted(tr, QStringLiteral("insert into T_ST00108 (MANDAT, ABTEIL, ABTTXT) values (1, :C, :T)"),
                      {{QStringLiteral("C"), e.section(u'=', 0, 0).toInt()}, {QStringLiteral("T"), e.section(u'=', 1)}});
    QCOMPARE(UN_Exchange_Form->FindKey(text, QStringLiteral("ABTEIL"), QStringLiteral("ABTTXT"), QStringLiteral("T_ST00108"),
                                       1, tr, insert),
             code);
    QCOMPARE(Count(tr, QStringLiteral("T_ST00108")), rows);
    if (code > 0)
        QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select ABTTXT from T_ST00108 where ABTEIL = :C"),
                                    {{QStringLiteral("C"), code}}).toString(),
                 text);
    // With an option field an empty option is written as null.
    if (insert && code == 1) {
        ExecCommitted(tr, QStringLiteral("delete from T_ST00101"));
        QCOMPARE(UN_Exchange_Form->FindKey(text, QString(), QStringLiteral("KATEGO"), QStringLiteral("KATTXT"),
                                           QStringLiteral("KATCOL"), QStringLiteral("T_ST00101"), 1, tr, true),
                 1);
        QVERIFY(IBSQL::SelectValue(tr, QStringLiteral("select KATCOL from T_ST00101")).isNull());
    }
}

// A contact taken into a new address and into an existing one.
void TestAddressExchange::contactToAddress()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    ExecCommitted(tr, QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 77, 'Frau')"));
    ExecCommitted(tr, QStringLiteral("insert into T_ST00109 (MANDAT, POSITI, POSTXT) values (1, 78, 'Leiterin')"));
    TPimFakeStore store;
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    TPimItem item = store.Add(TPimFolder::Contacts, TPimItemKind::Contact);
    TPimContact& c = item.Contact();
    c.Title = QStringLiteral("Frau");
    c.JobTitle = QStringLiteral("Leiterin");
    c.Department = QStringLiteral("Unbekannt");
    c.FirstName = QString(60, u'V');
    c.LastName = QStringLiteral("Groß");
    c.CompanyName = QStringLiteral("Firma");
    c.BusinessTelephoneNumber = QString(40, u'1');
    c.Birthday = QDate(4501, 1, 1); // the groupware's "no date"
    c.Body = QStringLiteral("Zeile 1\nZeile 2");
    item.Sensitivity = SensitivityPrivate;
    store.Save(item);
    Run(store, 1);
    const int a = IBSQL::SelectValue(tr, QStringLiteral("select ADRNUM from T_AD00001")).toInt();
    QCOMPARE(AddressValue(tr, a, QStringLiteral("VORNAM")).toString(), QString(50, u'V'));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("TEL_01")).toString(), QString(30, u'1'));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("ANREDE")).toInt(), 77);
    QCOMPARE(AddressValue(tr, a, QStringLiteral("POSITI")).toInt(), 78);
    QVERIFY(AddressValue(tr, a, QStringLiteral("ABTEIL")).isNull());
    QVERIFY(AddressValue(tr, a, QStringLiteral("GEBTAG")).isNull());
    QCOMPARE(AddressValue(tr, a, QStringLiteral("PRIVAT")).toString(), QStringLiteral("T"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("INSYNC")).toString(), QStringLiteral("T"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("TLY_02")).toInt(), 4); // the defaults of a new address
    QCOMPARE(AddressValue(tr, a, QStringLiteral("NOTICE")).toString(), c.Body);

    // The contact changes: a person below a company keeps the company, and
    // the columns the contact has no field for are kept.
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set PARNUM = 999, FIRNAM = 'Mutter', ADB_01 = 'Hof', TEL_05 = '5', "
                                     "EMA_04 = 'x@example.org', SYSDAT = :D, SYSUTC = :U where ADRNUM = :A"),
                  {{QStringLiteral("D"), Old}, {QStringLiteral("U"), Old.toUTC()}, {QStringLiteral("A"), a}});
    item = ContactNamed(store, QStringLiteral("Groß"));
    item.Contact().CompanyName = QStringLiteral("Andere Firma");
    item.Contact().Birthday = QDate(1970, 5, 17);
    item.Sensitivity = SensitivityNormal;
    store.Save(item);
    Run(store, 1);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify, 1);
    QCOMPARE(AddressValue(tr, a, QStringLiteral("FIRNAM")).toString(), QStringLiteral("Mutter"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("ADB_01")).toString(), QStringLiteral("Hof"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("TEL_05")).toString(), QStringLiteral("5"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("EMA_04")).toString(), QStringLiteral("x@example.org"));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("GEBTAG")).toDate(), QDate(1970, 5, 17));
    QCOMPARE(AddressValue(tr, a, QStringLiteral("PRIVAT")).toString(), QStringLiteral("F"));
}

// An address written into a new contact.
void TestAddressExchange::addressToContact()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    ExecCommitted(tr, QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 77, 'Herr')"));
    ExecCommitted(tr, QStringLiteral("insert into T_ST00101 (MANDAT, KATEGO, KATTXT) values (1, 5, 'Kunde')"));
    AddAddress(tr, QStringLiteral("Weiß"), Old,
               {{QStringLiteral("ANREDE"), 77}, {QStringLiteral("KATEGO"), 5}, {QStringLiteral("PRIVAT"), QStringLiteral("T")},
                {QStringLiteral("FIRNAM"), QStringLiteral("Bau GmbH")}, {QStringLiteral("EMA_02"), QStringLiteral("w@example.org")},
                {QStringLiteral("GEBTAG"), QDate(1980, 2, 29)}});
    const int b = AddAddress(tr, QStringLiteral("Ohne"), Old);
    TPimFakeStore store;
    Run(store, 2);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLAdd, 2);
    const TPimItem item = ContactNamed(store, QStringLiteral("Weiß"));
    QCOMPARE(item.Contact().Title, QStringLiteral("Herr"));
    QCOMPARE(item.Contact().CompanyName, QStringLiteral("Bau GmbH"));
    QCOMPARE(item.Contact().Email2Address, QStringLiteral("w@example.org"));
    QCOMPARE(item.Contact().Categories, QStringLiteral("Kunde"));
    QCOMPARE(item.Contact().Birthday, QDate(1980, 2, 29));
    QCOMPARE(item.Sensitivity, SensitivityPrivate);
    QVERIFY(!ContactNamed(store, QStringLiteral("Ohne")).Contact().Birthday.isValid());
    // Not private ones only.
    ExchangeDb db2;
    Answers answers2;
    AddAddress(db2.Transaction(), QStringLiteral("Privat"), Old, {{QStringLiteral("PRIVAT"), QStringLiteral("T")}});
    TPimFakeStore store2;
    Run(store2, 2, true);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLAdd, 0);
    Q_UNUSED(b);
}

void TestAddressExchange::categories_data()
{
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QString>("attribute");
    QTest::newRow("only the second known") << "Lieferant; VIP" << QVariant(2) << "010";
    QTest::newRow("none known") << "X;Y" << QVariant() << "000";
    QTest::newRow("empty items dropped") << " ; ;Kunde;" << QVariant(1) << "100";
    QTest::newRow("whole text, any case") << "großkunde" << QVariant() << "001";
    QTest::newRow("both") << "Kunde; Großkunde" << QVariant(1) << "101";
}

void TestAddressExchange::categories()
{
    QFETCH(QString, categories);
    QFETCH(QVariant, code);
    QFETCH(QString, attribute);
    TCodeTexts table;
    table.Codes = {{QStringLiteral("Kunde"), 1}, {QStringLiteral("VIP"), 2}};
    QCOMPARE(CategoryCode(categories, table), code);
    const QList<TAttributeOption> options{{1, QStringLiteral("Kunde")}, {2, QStringLiteral("VIP")}, {3, QStringLiteral("Großkunde")}};
    QCOMPARE(CategoriesToAttribute(categories, options), attribute);
    QCOMPARE(CategoriesToAttribute(AttributeToCategories(attribute, options), options), attribute);
}

// A failure between a new address and its pair: the address does not stay,
// the addresses before it stay with their pairs, the error says why.
void TestAddressExchange::newAddressAndPairTogether()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    IBSQL::Exec(tr, QStringLiteral("create exception E_TEST_SYNC 'Testfehler beim Paar'"));
    tr->CommitRetaining();
    IBSQL::Exec(tr, QStringLiteral("create trigger TR_TEST_SYNC for T_EX00001 before insert as begin "
                                   "if (new.SYNNUM = 'fake-000002') then exception E_TEST_SYNC; end"));
    tr->CommitRetaining();
    TPimFakeStore store;
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    for (const char* name : {"Erster", "Zweiter", "Dritter"})
        AddContact(store, QString::fromUtf8(name));
    QString message;
    try {
        Run(store, 1);
    } catch (const EIBError& e) {
        message = e.UserMessage();
    }
    QVERIFY2(message.contains(QStringLiteral("Testfehler beim Paar")), qPrintable(message));
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select NACNAM from T_AD00001 order by ADRNUM")),
             QStringList{QStringLiteral("Erster")});
    QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select SYNNUM from T_EX00001")), QStringList{QStringLiteral("fake-000001")});
}

// Both ways with a real store: addresses out, a contact in; then one change
// on each side, and both arrive; then nothing to do.
void TestAddressExchange::storesBothWays_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("vCard folder") << "folder";
    QTest::newRow("CardDAV server") << "dav";
}

void TestAddressExchange::storesBothWays()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    QTemporaryDir dir;
    const auto open = [&]() -> std::unique_ptr<IPimStore> {
        if (backend == QLatin1String("folder"))
            return std::make_unique<TPimFolderStore>(dir.path());
        return std::make_unique<TPimDavStore>(DavSettings(dir.filePath(QStringLiteral("cache"))));
    };
    {
        // An empty address book.
        auto s = open();
        s->Connect();
        s->OpenFolder(TPimFolder::Contacts);
        for (int i = s->Count(TPimFolder::Contacts); i >= 1; --i)
            s->Delete(s->Item(TPimFolder::Contacts, i));
        AddContact(*s, QStringLiteral("Vom Server"));
        s->Disconnect();
    }
    const int a = AddAddress(tr, QStringLiteral("Müller"), Old, {{QStringLiteral("ORT_01"), QStringLiteral("Köln")},
                                                               {QStringLiteral("EMA_01"), QStringLiteral("m@example.org")}});
    auto store = open();
    Run(*store);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLAdd, 1);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBAdd, 1);
    const int b = IBSQL::SelectValue(tr, QStringLiteral("select ADRNUM from T_AD00001 where NACNAM = 'Vom Server'")).toInt();
    QVERIFY(b > 0);

    // One change on each side, a second after the first run's saves; the
    // local one as the windows make it, without a time of its own: the
    // database stamps it.
    QTest::qWait(1100);
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn' where ADRNUM = :A"), {{QStringLiteral("A"), a}});
    {
        auto s = open();
        TPimItem item = ContactNamed(*s, QStringLiteral("Vom Server"));
        item.Contact().Email1Address = QStringLiteral("neu@example.org");
        s->Save(item);
        s->Disconnect();
    }
    store = open();
    Run(*store);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLModify, 1);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify, 1);
    QCOMPARE(AddressValue(tr, b, QStringLiteral("EMA_01")).toString(), QStringLiteral("neu@example.org"));
    store = open();
    QCOMPARE(ContactNamed(*store, QStringLiteral("Müller")).Contact().BusinessAddressCity, QStringLiteral("Bonn"));
    store->Disconnect();

    // Nothing changed: nothing to do.
    store = open();
    Run(*store);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBAdd + EX_OutlookAddress_Form->iCountDBModify + EX_OutlookAddress_Form->iCountOLAdd
                 + EX_OutlookAddress_Form->iCountOLModify + EX_OutlookAddress_Form->iCountOLDelete,
             0);

    if (backend == QLatin1String("folder")) {
        // Another program reads the folder's cards with the values written.
        const char* script = R"(
import json, os, sys, vobject
out = {}
d = os.path.join(sys.argv[1], 'contacts')
for name in os.listdir(d):
    card = vobject.readOne(open(os.path.join(d, name), encoding='utf-8').read())
    adr = card.contents.get('adr', [None])[0]
    out[card.n.value.family] = {'city': adr.value.city if adr else '', 'email': card.email.value if 'email' in card.contents else ''}
print(json.dumps(out))
)";
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), dir.path()});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        QCOMPARE(o.value(QStringLiteral("Müller")).toObject().value(QStringLiteral("city")).toString(), QStringLiteral("Bonn"));
        QCOMPARE(o.value(QStringLiteral("Müller")).toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("m@example.org"));
        QCOMPARE(o.value(QStringLiteral("Vom Server")).toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("neu@example.org"));
    }
}

// A card that another program wrote without a modification time comes in
// once and is then left alone, until the address changes here.
void TestAddressExchange::contactWithoutTime()
{
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("contacts"))));
    QFile card(dir.filePath(QStringLiteral("contacts/ohne.vcf")));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ohne\r\nN:Ohne;Zeit;;;\r\nFN:Zeit Ohne\r\nEND:VCARD\r\n");
    card.close();
    TPimFolderStore store(dir.path());
    Run(store);
    QCOMPARE(EX_OutlookAddress_Form->iCountDBAdd, 1);
    for (int run = 0; run < 2; ++run) {
        Run(store);
        QCOMPARE(EX_OutlookAddress_Form->iCountOLModify + EX_OutlookAddress_Form->iCountDBModify, 0);
    }
    QTest::qWait(1100);
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn', SYSDAT = :D"),
                  {{QStringLiteral("D"), QDateTime::currentDateTime()}});
    Run(store);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLModify, 1);
    Run(store);
    QCOMPARE(EX_OutlookAddress_Form->iCountOLModify + EX_OutlookAddress_Form->iCountDBModify, 0);
}

// The time of the last change of an address, an appointment and a to-do,
// which every exchange compares: stamped by the database on a change that
// brings no time of its own; kept when the change sets it, and for the writes
// of an exchange.
void TestAddressExchange::changeTime_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("how");
    for (const auto& [table, change] : {std::pair{"T_AD00001", "ORT_01 = 'Bonn'"}, std::pair{"T_CL00001", "LOCATI = 'Raum 7'"},
                                        std::pair{"T_TD00001", "AUFTXT = 'Neu'"}})
        for (const char* how : {"plain", "own time", "exchange"})
            QTest::addRow("%s, %s", table, how) << table << change << how;
}

void TestAddressExchange::changeTime()
{
    QFETCH(QString, table);
    QFETCH(QString, change);
    QFETCH(QString, how);
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    AddAddress(tr, QStringLiteral("Zeit"), Old);
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, SYSDAT, OPTINS) values (1, 1, 'Treffen', '2026-03-02 09:00:00', "
                                     "'2026-03-02 10:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', :D, 0)"),
                  {{QStringLiteral("D"), Old}});
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT) "
                                     "values (1, 1, 'Aufgabe', 'SYSDBA', :D)"),
                  {{QStringLiteral("D"), Old}});
    const QDateTime own(QDate(2026, 3, 1), QTime(12, 0));
    {
        std::optional<TSyncWriteScope> exchange;
        if (how == QLatin1String("exchange"))
            exchange.emplace(tr);
        if (how == QLatin1String("own time"))
            ExecCommitted(tr, QStringLiteral("update %1 set %2, SYSDAT = :D").arg(table, change), {{QStringLiteral("D"), own}});
        else
            ExecCommitted(tr, QStringLiteral("update %1 set %2").arg(table, change));
    }
    const QDateTime stamp = IBSQL::SelectValue(tr, QStringLiteral("select SYSDAT from %1").arg(table)).toDateTime();
    if (how == QLatin1String("plain"))
        QVERIFY2(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(stamp.toString(Qt::ISODate)));
    else
        QCOMPARE(stamp, how == QLatin1String("own time") ? own : Old);
    // Once the exchange is over, this connection's changes are stamped again.
    ExecCommitted(tr, QStringLiteral("update %1 set %2").arg(table, change));
    QVERIFY(IBSQL::SelectValue(tr, QStringLiteral("select SYSDAT from %1").arg(table)).toDateTime() > own);
}

// A moved, changed or deleted occurrence is a change of its series: the
// series' own row takes the time, except for an exchange's writes.
void TestAddressExchange::anOccurrenceChangesItsSeries_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("exchange");
    for (const char* change : {"moved", "changed", "deleted"}) {
        QTest::addRow("%s", change) << change << false;
        QTest::addRow("%s by an exchange", change) << change << true;
    }
}

void TestAddressExchange::anOccurrenceChangesItsSeries()
{
    QFETCH(QString, change);
    QFETCH(bool, exchange);
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    const QString insert = QStringLiteral(
        "insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, TERTYP, TERPAR, RECINX, "
        "REFTYP, SYSDAT, OPTINS) values (1, :N, 'Wochentreffen', :S, :E, '<SYSDBA>', 'SYSDBA', 'F', :T, :P, :I, 'ALL', :D, 0)");
    const QDateTime start(QDate(2026, 3, 3), QTime(9, 0));
    ExecCommitted(tr, insert, {{"N", 1}, {"S", start}, {"E", start.addSecs(3600)}, {"T", 1}, {"P", QVariant()},
                               {"I", QVariant()}, {"D", Old}});
    if (change != QLatin1String("moved")) {
        // The occurrence made the series newer; back to its old time.
        ExecCommitted(tr, insert, {{"N", 2}, {"S", start.addDays(8)}, {"E", start.addDays(8).addSecs(3600)}, {"T", 3},
                                   {"P", 1}, {"I", 1}, {"D", Old}});
        ExecCommitted(tr, QStringLiteral("update T_CL00001 set SYSDAT = :D where TERNUM = 1"), {{"D", Old}});
    }
    QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select SYSDAT from T_CL00001 where TERNUM = 1")).toDateTime(), Old);
    {
        std::optional<TSyncWriteScope> scope;
        if (exchange)
            scope.emplace(tr);
        if (change == QLatin1String("moved"))
            ExecCommitted(tr, insert, {{"N", 2}, {"S", start.addDays(8)}, {"E", start.addDays(8).addSecs(3600)}, {"T", 3},
                                       {"P", 1}, {"I", 1}, {"D", QDateTime::currentDateTime()}});
        else if (change == QLatin1String("changed"))
            ExecCommitted(tr, QStringLiteral("update T_CL00001 set LOCATI = 'Raum 7' where TERNUM = 2"));
        else
            ExecCommitted(tr, QStringLiteral("delete from T_CL00001 where TERNUM = 2"));
    }
    const QDateTime series = IBSQL::SelectValue(tr, QStringLiteral("select SYSDAT from T_CL00001 where TERNUM = 1")).toDateTime();
    if (exchange)
        QCOMPARE(series, Old);
    else
        QVERIFY2(qAbs(series.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(series.toString(Qt::ISODate)));
}

void TestAddressExchange::cardChangedHereKeepsWhatItLacks_data()
{
    KcTest::AddStoreBackends();
}

// A card of another program comes in (its private e-mail address as the
// private one), changes here and goes back: what the program does not know
// of it stays.
void TestAddressExchange::cardChangedHereKeepsWhatItLacks()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    RoadsTakenIn db(backend);
    QVERIFY(db.Ready);
    IBTransaction* tr = db.Transaction();
    const QTemporaryDir& dir = db.Dir;
    const int a = IBSQL::SelectValue(tr, QStringLiteral("select ADRNUM from T_AD00001 where NACNAM = 'Roth'")).toInt();
    QCOMPARE(AddressValue(tr, a, QStringLiteral("EMA_03")).toString(), QStringLiteral("karin@privat.example"));
    QVERIFY(AddressValue(tr, a, QStringLiteral("EMA_02")).toString().isEmpty());
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn' where ADRNUM = :A"), {{QStringLiteral("A"), a}});
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountOLModify, 1);
    const char* script = R"(
import json, os, sys, vobject
card = vobject.readOne(open(os.path.join(sys.argv[1], 'roads-1.vcf'), encoding='utf-8').read())
print(json.dumps({'nickname': card.nickname.value, 'other': card.contents['x-anderes'][0].value,
  'city': card.adr.value.city,
  'emails': sorted('%s %s' % (','.join(sorted(t.lower() for t in e.params.get('TYPE', []))), e.value)
                   for e in card.contents.get('email', []))}))
)";
    const QJsonObject o =
        QJsonDocument::fromJson(KcTest::RunReader(script, KcTest::StoreFiles(backend, dir.path(), QStringLiteral("contacts"))))
            .object();
    QCOMPARE(o.value(QStringLiteral("nickname")).toString(), QStringLiteral("Kari"));
    QCOMPARE(o.value(QStringLiteral("other")).toString(), QStringLiteral("bleibt"));
    QCOMPARE(o.value(QStringLiteral("city")).toString(), QStringLiteral("Bonn"));
    QCOMPARE(o.value(QStringLiteral("emails")).toArray(), QJsonArray{QStringLiteral("home karin@privat.example")});
}

void TestAddressExchange::editWithoutNewStamp_data()
{
    KcTest::AddStoreBackends();
}

// A card changed by another program that leaves its REV as it was (a hand
// edit, a simple client) arrives all the same, once.
void TestAddressExchange::editWithoutNewStamp()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    RoadsTakenIn db(backend);
    QVERIFY(db.Ready);
    IBTransaction* tr = db.Transaction();
    const QTemporaryDir& dir = db.Dir;
    // A second store (a folder) holds the card as well.
    QTemporaryDir second;
    Run(*KcTest::OpenStore(QStringLiteral("folder"), second.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountOLAdd, 1);
    // Times count to the second: the edit comes a second after that run.
    QTest::qWait(1100);
    QVERIFY(KcTest::PutRaw(backend, dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"),
                           RoadsCard(QStringLiteral("Roth-Berger"))));
    const QString text = Run(*KcTest::OpenStore(backend, dir.path()));
    QVERIFY2(text.contains(QStringLiteral("1 in kelmar_cm aktualisiert")), qPrintable(text));
    QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select NACNAM from T_AD00001")).toString(), QStringLiteral("Roth-Berger"));
    // The change goes on to the second store; the first gets the card back
    // once with the moment it arrived, then nothing changes.
    const QString toSecond = Run(*KcTest::OpenStore(QStringLiteral("folder"), second.path()));
    QVERIFY2(toSecond.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(toSecond));
    QVERIFY(ContactNamed(*KcTest::OpenStore(QStringLiteral("folder"), second.path()), QStringLiteral("Roth-Berger")).Kind()
            == TPimItemKind::Contact);
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify, 0);
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify + EX_OutlookAddress_Form->iCountOLModify, 0);
    // A change here afterwards (a second later) goes out over the name that
    // came in.
    QTest::qWait(1100);
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn'"));
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountOLModify, 1);
    const TPimItem out = ContactNamed(*KcTest::OpenStore(backend, dir.path()), QStringLiteral("Roth-Berger"));
    QCOMPARE(out.Contact().BusinessAddressCity, QStringLiteral("Bonn"));
}

void TestAddressExchange::brokenPairedCard_data()
{
    KcTest::AddStoreBackends();
}

// A paired card that no longer reads (its end cut off) is named in the
// run's text and its address is not offered for deletion; repaired, the
// pair goes on as before. A server that cannot list the address book at
// all says so, and the address stays.
void TestAddressExchange::brokenPairedCard()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    RoadsTakenIn db(backend);
    QVERIFY(db.Ready);
    IBTransaction* tr = db.Transaction();
    const QTemporaryDir& dir = db.Dir;
    const Answers& answers = db.Lists;
    QFile stored(QDir(KcTest::StoreFiles(backend, dir.path(), QStringLiteral("contacts"))).filePath(QStringLiteral("roads-1.vcf")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray good = stored.readAll();
    stored.close();
    QByteArray broken = good;
    broken.truncate(broken.indexOf("END:VCARD"));
    // The server shared by the tests gets its card back whatever happens.
    const auto repair = qScopeGuard([&] {
        KcTest::OverwriteStored(backend, dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"), good);
    });
    QVERIFY(KcTest::OverwriteStored(backend, dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"), broken));
    const QString text = Run(*KcTest::OpenStore(backend, dir.path()));
    if (backend == QLatin1String("folder"))
        QVERIFY2(text.contains(QStringLiteral("Nicht lesbar und unverändert gelassen: roads-1.vcf")), qPrintable(text));
    else
        QVERIFY2(text.contains(QStringLiteral("Adressen:\nNicht abgeglichen: ")), qPrintable(text));
    QVERIFY(answers.Hints.isEmpty());
    QCOMPARE(Count(tr, QStringLiteral("T_AD00001")), 1);
    QCOMPARE(Count(tr, QStringLiteral("T_EX00001")), 1);

    QVERIFY(KcTest::OverwriteStored(backend, dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"), good));
    const QString again = Run(*KcTest::OpenStore(backend, dir.path()));
    QVERIFY2(!again.contains(QStringLiteral("Nicht")), qPrintable(again));
    QVERIFY(answers.Hints.isEmpty());
    QCOMPARE(EX_OutlookAddress_Form->iCountDBAdd + EX_OutlookAddress_Form->iCountOLAdd, 0);
}

// The pairs are kept per store: switching from the local folder to the
// server (or a second folder) and back offers nothing for deletion,
// exports to the new store once and duplicates nothing. Pairs made before
// they were kept per store belong to the first store that runs.
void TestAddressExchange::storeSwitchOffersNothing()
{
    QTemporaryDir first, second;
    const QString other = HaveDav() ? QStringLiteral("dav") : QStringLiteral("folder");
    EmptyContacts(other, second.path(), {TPimFolder::Contacts, TPimFolder::Tasks});
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    AddAddress(tr, QStringLiteral("Wechsel"), Old);
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT) "
                                     "values (1, 1, 'Wechselaufgabe', 'SYSDBA', '2025-06-01 08:00:00', '2026-04-20')"));
    const auto runBoth = [&](const QString& backend, const QString& dir) {
        auto store = KcTest::OpenStore(backend, dir);
        Run(*store);
        TRunCounts counts;
        counts.DBAdd = EX_OutlookAddress_Form->iCountDBAdd;
        counts.DBDelete = EX_OutlookAddress_Form->iCountDBDelete;
        counts.OLAdd = EX_OutlookAddress_Form->iCountOLAdd;
        EX_OutlookToDo_Form->ExchangeToDo(*KcTest::OpenStore(backend, dir), 0, false);
        counts.DBAdd += EX_OutlookToDo_Form->Counts.DBAdd;
        counts.DBDelete += EX_OutlookToDo_Form->Counts.DBDelete;
        counts.OLAdd += EX_OutlookToDo_Form->Counts.OLAdd;
        return QStringLiteral("%1 %2 %3").arg(counts.DBAdd).arg(counts.DBDelete).arg(counts.OLAdd);
    };
    QCOMPARE(runBoth(QStringLiteral("folder"), first.path()), QStringLiteral("0 0 2"));
    // As an older version left them.
    ExecCommitted(tr, QStringLiteral("update T_EX00001 set SYNTYP = 'Outlook'"));
    ExecCommitted(tr, QStringLiteral("update T_EX00020 set SYNTYP = 'Outlook'"));
    QCOMPARE(runBoth(QStringLiteral("folder"), first.path()), QStringLiteral("0 0 0"));
    QCOMPARE(runBoth(other, second.path()), QStringLiteral("0 0 2"));
    QCOMPARE(runBoth(QStringLiteral("folder"), first.path()), QStringLiteral("0 0 0"));
    QCOMPARE(runBoth(other, second.path()), QStringLiteral("0 0 0"));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    QCOMPARE(Count(tr, QStringLiteral("T_AD00001")), 1);
    QCOMPARE(Count(tr, QStringLiteral("T_TD00001")), 1);
    // The reset tool deletes the pairs of every store.
    DeleteSyncRows(tr, {QStringLiteral("T_EX00001"), QStringLiteral("T_EX00020")}, {true, false, true, false, true},
                   1, QStringLiteral("SYSDBA"));
    QCOMPARE(Count(tr, QStringLiteral("T_EX00001")) + Count(tr, QStringLiteral("T_EX00020")), 0);
}

void TestAddressExchange::movedStoreDoublesNothing_data()
{
    KcTest::AddStoreBackends();
}

// The store the pairs were made with is entered anew: the folder moved to
// another path, the server reached under another address. Its items are
// the partners they were (recognised by their names): the next run adds
// nothing on either side, offers nothing for deletion, and the pairs go on.
void TestAddressExchange::movedStoreDoublesNothing()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    QTemporaryDir dir, moved;
    const QString first = backend == QLatin1String("folder") ? dir.filePath(QStringLiteral("Groupware")) : dir.path();
    EmptyContacts(backend, first, {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks});
    // What other programs put there: two cards, a single appointment and a
    // weekly series with a moved and a deleted occurrence, a to-do.
    const QByteArray stamp = "LAST-MODIFIED:20260101T000000Z\r\nDTSTAMP:20260101T000000Z\r\n";
    for (const char* name : {"Anders", "Berg"})
        QVERIFY(KcTest::PutRaw(backend, first, QStringLiteral("contacts"), QStringLiteral("%1.vcf").arg(QLatin1String(name)),
                               QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nFN:Eva %1\r\nN:%1;Eva;;;\r\n"
                                              "REV:2026-01-01T00:00:00Z\r\nEND:VCARD\r\n")
                                   .arg(QLatin1String(name))
                                   .toUtf8()));
    QVERIFY(KcTest::PutRaw(backend, first, QStringLiteral("calendar"), QStringLiteral("einmal.ics"),
                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VEVENT\r\nUID:einmal\r\n" + stamp
                               + "DTSTART:20260302T090000Z\r\nDTEND:20260302T100000Z\r\nSUMMARY:Einmal\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    QVERIFY(KcTest::PutRaw(backend, first, QStringLiteral("calendar"), QStringLiteral("serie.ics"),
                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VEVENT\r\nUID:serie\r\n" + stamp
                               + "DTSTART:20260105T080000Z\r\nDTEND:20260105T090000Z\r\nRRULE:FREQ=WEEKLY;COUNT=6\r\n"
                                 "EXDATE:20260119T080000Z\r\nSUMMARY:Serie\r\nEND:VEVENT\r\n"
                                 "BEGIN:VEVENT\r\nUID:serie\r\n" + stamp
                               + "RECURRENCE-ID:20260112T080000Z\r\nDTSTART:20260113T130000Z\r\nDTEND:20260113T140000Z\r\n"
                                 "SUMMARY:Serie verschoben\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    QVERIFY(KcTest::PutRaw(backend, first, QStringLiteral("tasks"), QStringLiteral("aufgabe.ics"),
                           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\nBEGIN:VTODO\r\nUID:aufgabe\r\n" + stamp
                               + "DUE;VALUE=DATE:20260420\r\nSUMMARY:Fremde Aufgabe\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    AddAddress(tr, QStringLiteral("Lokal"), Old);
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, SYSDAT, OPTINS, STATUS) values (1, 1, 'Hier', '2026-03-03 10:00:00', "
                                     "'2026-03-03 11:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', '2025-06-01 08:00:00', 0, 2)"));
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT) "
                                     "values (1, 1, 'Eigene Aufgabe', 'SYSDBA', '2025-06-01 08:00:00', '2026-04-20')"));
    const QString text = RunAllKinds(*KcTest::OpenStore(backend, first));
    QCOMPARE(text.count(QStringLiteral("1 in Groupware übernommen")), 3);
    const auto counts = [&](IPimStore& store) { return RecordAndItemCounts(tr, store); };
    // The series: its own row, the moved and the deleted occurrence.
    QCOMPARE(counts(*KcTest::OpenStore(backend, first)), QStringLiteral("3 5 2 / 3 3 2"));

    std::unique_ptr<IPimStore> again;
    if (backend == QLatin1String("folder")) {
        const QString path = moved.filePath(QStringLiteral("Neu/Groupware"));
        QVERIFY(QDir().mkpath(moved.filePath(QStringLiteral("Neu"))));
        QVERIFY(QDir().rename(first, path));
        again = std::make_unique<TPimFolderStore>(path);
    } else {
        // The same server under its address instead of its name.
        TPimDavSettings s = DavSettings(moved.filePath(QStringLiteral("cache")));
        for (QUrl* url : {&s.ContactsUrl, &s.CalendarUrl, &s.TasksUrl})
            url->setHost(QStringLiteral("127.0.0.1"));
        again = std::make_unique<TPimDavStore>(s);
    }
    QVERIFY(SyncTypeOfStore(again->Identity()) != SyncTypeOfStore(KcTest::OpenStore(backend, first)->Identity()));
    const QString after = RunAllKinds(*again);
    // Nothing added, changed or deleted on either side.
    QCOMPARE(after.count(QStringLiteral("0 in kelmar_cm übernommen")), 3);
    QVERIFY2(!after.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* in "), QRegularExpression::MultilineOption)),
             qPrintable(after));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    QCOMPARE(counts(*again), QStringLiteral("3 5 2 / 3 3 2"));
    // The pairs go on: a change here arrives there.
    QTest::qWait(1100);
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn' where NACNAM = 'Anders'"));
    const QString change = RunAllKinds(*again);
    QVERIFY2(change.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(change));
    QCOMPARE(ContactNamed(*again, QStringLiteral("Anders")).Contact().BusinessAddressCity, QStringLiteral("Bonn"));
    QCOMPARE(counts(*again), QStringLiteral("3 5 2 / 3 3 2"));
}

void TestAddressExchange::exportEndedMidwayDoublesNothing_data()
{
    KcTest::AddStoreBackends();
}

// A run ends (the program killed) after the 25th of 50 new cards was
// written and before its pair was: the next run finds that card by its UID
// as the partner of its address, sends the other 25 and takes nothing in.
void TestAddressExchange::exportEndedMidwayDoublesNothing()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyContacts(backend, dir.path());
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    for (int i = 1; i <= 50; ++i)
        AddAddress(tr, QStringLiteral("Karte %1").arg(i, 2, 10, QLatin1Char('0')), Old);
    int saved = 0;
    GroupwareFaultPoint = [&saved](const char* at) {
        if (qstrcmp(at, "saved") == 0 && ++saved == 25)
            throw std::runtime_error("killed");
    };
    const auto noFault = qScopeGuard([] { GroupwareFaultPoint = nullptr; });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Run(*KcTest::OpenStore(backend, dir.path())));
    GroupwareFaultPoint = nullptr;
    // What the ended program had not committed is gone with it.
    tr->RollbackRetaining();
    QCOMPARE(ItemCount(*KcTest::OpenStore(backend, dir.path()), TPimFolder::Contacts), 25);

    const QString text = Run(*KcTest::OpenStore(backend, dir.path()));
    QVERIFY2(text.contains(QStringLiteral("0 in kelmar_cm übernommen")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("25 in Groupware übernommen")), qPrintable(text));
    QCOMPARE(Count(tr, QStringLiteral("T_AD00001")), 50);
    QCOMPARE(ItemCount(*KcTest::OpenStore(backend, dir.path()), TPimFolder::Contacts), 50);
    QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select count(distinct SYNNUM) from T_EX00001 "
                                                   "where SYNNEW = 'F' and SYNPEN = 'F'"))
                 .toInt(),
             50);
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountDBAdd + EX_OutlookAddress_Form->iCountOLAdd + EX_OutlookAddress_Form->iCountDBModify
                 + EX_OutlookAddress_Form->iCountOLModify,
             0);
    QVERIFY(answers.Hints.isEmpty());
}

void TestAddressExchange::quietEditAgainstAChangeHere_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<bool>("hereWins");
    // The time the folder or the server wrote the card (DAV:getlastmodified)
    // is only the latest the edit can have been made (another program may
    // have carried it there later): a change here after it is the later
    // one; one before it cannot be ordered with the edit, and both stay.
    QTest::newRow("folder: edit before the change here") << "folder" << true << true;
    QTest::newRow("folder: edit after the change here") << "folder" << false << false;
    QTest::newRow("server: edit before the change here") << "dav" << true << true;
    QTest::newRow("server: edit after the change here") << "dav" << false << false;
}

// A card edited by another program that leaves its REV as it was, and the
// address changed here since the last run: a change here after the store's
// write of the card stays; before it, both versions stay.
void TestAddressExchange::quietEditAgainstAChangeHere()
{
    QFETCH(QString, backend);
    QFETCH(bool, editFirst);
    QFETCH(bool, hereWins);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    RoadsTakenIn db(backend);
    QVERIFY(db.Ready);
    IBTransaction* tr = db.Transaction();
    const QTemporaryDir& dir = db.Dir;
    // Times count to the second: each change a second after the one before.
    const auto edit = [&] {
        QTest::qWait(1100);
        QVERIFY(KcTest::PutRaw(backend, dir.path(), QStringLiteral("contacts"), QStringLiteral("roads-1.vcf"),
                               RoadsCard(QStringLiteral("Roth-Berger"))));
    };
    const auto changeHere = [&] {
        QTest::qWait(1100);
        ExecCommitted(tr, QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn'"));
    };
    if (editFirst) {
        edit();
        changeHere();
    } else {
        changeHere();
        edit();
    }
    const QString text = Run(*KcTest::OpenStore(backend, dir.path()));
    const TPimItem card = ContactNamed(*KcTest::OpenStore(backend, dir.path()), QStringLiteral("Roth"));
    QVERIFY2(card.Kind() == TPimItemKind::Contact && !card.EntryID.isEmpty(), qPrintable(text));
    QCOMPARE(card.Contact().BusinessAddressCity, QStringLiteral("Bonn"));
    if (hereWins) {
        QVERIFY2(text.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(text));
        QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select list(NACNAM || ' ' || ORT_01) from T_AD00001")).toString(),
                 QStringLiteral("Roth Bonn"));
    } else {
        QVERIFY2(text.contains(QStringLiteral("In beiden Systemen geändert, beide Fassungen behalten: „Roth-Berger, Karin“")),
                 qPrintable(text));
        QCOMPARE(KcTest::CommittedRows(db, QStringLiteral("select NACNAM || ' ' || coalesce(nullif(ORT_01, ''), '-') from T_AD00001 "
                                                          "order by 1")),
                 (QStringList{QStringLiteral("Roth Bonn"), QStringLiteral("Roth-Berger -")}));
        const TPimItem other = ContactNamed(*KcTest::OpenStore(backend, dir.path()), QStringLiteral("Roth-Berger"));
        QVERIFY2(other.Kind() == TPimItemKind::Contact && !other.EntryID.isEmpty(), qPrintable(text));
    }
    // Then both sides agree: nothing to do.
    Run(*KcTest::OpenStore(backend, dir.path()));
    Run(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(EX_OutlookAddress_Form->iCountDBModify + EX_OutlookAddress_Form->iCountOLModify, 0);
}

void TestAddressExchange::stampAheadLosesNoChange_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<qint64>("ahead"); // seconds
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kept"); // "here", "there" or "both"
    // A few seconds ahead: the stamp lies before the run but after the
    // store's own write of the item.
    const std::pair<const char*, qint64> aheads[] = {
        {"a few seconds", 3}, {"an hour", 3600}, {"a year", qint64(365) * 86400}};
    // The folder and the server tell when they wrote an item (the file's
    // time, DAV:getlastmodified): the change there was made then or before.
    // A change here after that write is the later one; a change here before
    // it cannot be ordered with it, and both stay.
    for (const char* backend : {"folder", "dav"})
        for (const auto& [label, ahead] : aheads)
            for (const auto& [change, kept] : {std::pair{"there", "there"}, std::pair{"here", "here"},
                                               std::pair{"both, here later", "here"},
                                               std::pair{"both, there later", "both"}})
                QTest::addRow("%s, %s ahead, %s", backend, label, change) << backend << ahead << change << kept;
}

// A card, an appointment and a to-do whose stamps lie ahead of the store's
// write (a local time written as UTC, a clock running ahead) come in; then
// the other program changes them with a correct stamp, or they change here,
// or both change, the one there with its stamp ahead: the later change
// arrives on both sides, or both stay where they cannot be ordered; what
// the program writes into an item carries the moment of the write, not the
// stamp ahead; and the next run finds nothing to do.
void TestAddressExchange::stampAheadLosesNoChange()
{
    QFETCH(QString, backend);
    QFETCH(qint64, ahead);
    QFETCH(QString, change);
    QFETCH(QString, kept);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyContacts(backend, dir.path(), {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks});
    const ForeignItems foreign;
    QVERIFY(foreign.PutAhead(backend, dir.path(), QStringLiteral("0221 1111"), ahead));
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    const QString first = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(first.count(QStringLiteral("1 in kelmar_cm übernommen")), 3);
    QCOMPARE(LocalValues(tr), QStringLiteral("0221 1111 / 0221 1111 / 0221 1111"));

    // Times count to the second: each change a second after the one before.
    const auto there = [&](const QString& value, qint64 secs) {
        QTest::qWait(1100);
        QVERIFY(foreign.PutAhead(backend, dir.path(), value, secs));
    };
    const auto here = [&](const QString& value) {
        QTest::qWait(1100);
        ChangeAllHere(tr, value);
    };
    if (change == QLatin1String("there")) {
        there(QStringLiteral("0221 2222"), 0);
    } else if (change == QLatin1String("here")) {
        here(QStringLiteral("0221 3333"));
    } else if (change == QLatin1String("both, here later")) {
        there(QStringLiteral("0221 2222"), ahead);
        here(QStringLiteral("0221 3333"));
    } else {
        here(QStringLiteral("0221 3333"));
        there(QStringLiteral("0221 2222"), ahead);
    }
    // A stamp a few seconds ahead has passed when the run comes.
    if (ahead < 60)
        QTest::qWait(int(ahead) * 1000 + 1100);
    const QDateTime runStart = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const QString text = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
    const QDateTime runEnd = QDateTime::currentDateTimeUtc();
    if (kept == QLatin1String("both")) {
        // The item takes the value here; the other program's value stays
        // as an item beside it, and both are here. The text names them.
        const QString both = QStringLiteral("0221 2222, 0221 3333, 0221 2222, 0221 3333, 0221 2222, 0221 3333");
        QVERIFY2(AllLocalValues(tr) == both, qPrintable(AllLocalValues(tr) + u'\n' + text));
        QCOMPARE(AllStoreValues(*KcTest::OpenStore(backend, dir.path())), both);
        QVERIFY2(text.count(QStringLiteral("In beiden Systemen geändert, beide Fassungen behalten: ")) == 3, qPrintable(text));
        for (const QString& title : {QStringLiteral("behalten: „Uhr, Uwe“"), QStringLiteral("behalten: „0221 2222“ am 02.03.2027"),
                                     QStringLiteral("behalten: „0221 2222“, fällig am 20.04.2027")})
            QVERIFY2(text.contains(title), qPrintable(text));
    } else {
        const QString expected = kept == QLatin1String("here") ? QStringLiteral("0221 3333") : QStringLiteral("0221 2222");
        const QString all = expected + QStringLiteral(" / ") + expected + QStringLiteral(" / ") + expected;
        QVERIFY2(LocalValues(tr) == all, qPrintable(LocalValues(tr) + u'\n' + text));
        auto store = KcTest::OpenStore(backend, dir.path());
        QVERIFY2(foreign.Values(*store) == all, qPrintable(foreign.Values(*store) + u'\n' + text));
        store->Disconnect();
    }
    // What the program wrote into the other program's items bears the
    // moment of the write.
    if (kept != QLatin1String("there")) {
        auto store = KcTest::OpenStore(backend, dir.path());
        for (const auto& [folder, uid] : {std::pair{TPimFolder::Contacts, foreign.CardUid},
                                          std::pair{TPimFolder::Calendar, foreign.DateUid},
                                          std::pair{TPimFolder::Tasks, foreign.TaskUid}}) {
            const QDateTime written = ItemWithUid(*store, folder, uid).LastModificationTime;
            QVERIFY2(written >= runStart && written <= runEnd.addSecs(1),
                     qPrintable(uid + u' ' + written.toString(Qt::ISODate)));
        }
        store->Disconnect();
    }
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString now = AllLocalValues(tr);
    for (int run = 0; run < 2; ++run) {
        const QString again = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
        QVERIFY2(NothingDone(again), qPrintable(again));
    }
    QCOMPARE(AllLocalValues(tr), now);
}

void TestAddressExchange::copiedStoreDoublesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("server copied to a folder") << "dav" << "folder";
    QTest::newRow("folder copied to the server") << "folder" << "dav";
}

// The store the pairs were made with is copied by another program that
// names the copies by their UIDs (vdirsyncer, from the server to a folder or
// back), and the copy is entered as the store: its items are the partners
// they were (recognised by their names or their UIDs). The next run adds
// nothing on either side, offers nothing for deletion, and the pairs go on.
void TestAddressExchange::copiedStoreDoublesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    if (!HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    QTemporaryDir source, target;
    const QList<TPimFolder> all{TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks};
    EmptyContacts(from, source.path(), all);
    EmptyContacts(to, target.path(), all);
    // Another program's items, their names not their UIDs.
    const ForeignItems foreign;
    QVERIFY(foreign.Put(from, source.path(), QStringLiteral("0221 1111"), QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)));
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    AddAddress(tr, QStringLiteral("Lokal"), Old);
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, SYSDAT, OPTINS, STATUS) values (1, 1, 'Hier', '2027-03-03 10:00:00', "
                                     "'2027-03-03 11:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', '2025-06-01 08:00:00', 0, 2)"));
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT) "
                                     "values (1, 1, 'Eigene Aufgabe', 'SYSDBA', '2025-06-01 08:00:00', '2027-04-20')"));
    const QString text = RunAllKinds(*KcTest::OpenStore(from, source.path()));
    QCOMPARE(text.count(QStringLiteral("1 in Groupware übernommen")), 3);
    QCOMPARE(text.count(QStringLiteral("1 in kelmar_cm übernommen")), 3);

    // The copy: every item under its UID, its text as it is.
    {
        auto store = KcTest::OpenStore(from, source.path());
        store->Connect();
        for (const auto& [folder, name] : StoreFolders) {
            store->OpenFolder(folder);
            for (int i = 1; i <= store->Count(folder); ++i) {
                const TPimItem item = store->Item(folder, i);
                const QString suffix = folder == TPimFolder::Contacts ? QStringLiteral(".vcf") : QStringLiteral(".ics");
                // The program names what it writes as the copy does.
                if (!item.Uid.startsWith(QLatin1String("uhr-")))
                    QCOMPARE(item.Name(), item.Uid + suffix);
                QVERIFY(KcTest::PutRaw(to, target.path(), name, item.Uid + suffix, item.Source));
            }
        }
        store->Disconnect();
    }
    const auto counts = [&](IPimStore& store) { return RecordAndItemCounts(tr, store); };
    auto copy = KcTest::OpenStore(to, target.path());
    QCOMPARE(counts(*copy), QStringLiteral("2 2 2 / 2 2 2"));
    const QString after = RunAllKinds(*copy);
    QVERIFY2(NothingDone(after), qPrintable(after));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    QCOMPARE(counts(*copy), QStringLiteral("2 2 2 / 2 2 2"));
    // The pairs go on: a change here (of every record) arrives there.
    QTest::qWait(1100);
    ChangeAllHere(tr, QStringLiteral("0221 3333"));
    const QString change = RunAllKinds(*copy);
    QVERIFY2(change.count(QStringLiteral("2 in Groupware aktualisiert")) == 3, qPrintable(change));
    QCOMPARE(foreign.Values(*copy), QStringLiteral("0221 3333 / 0221 3333 / 0221 3333"));
    QCOMPARE(counts(*copy), QStringLiteral("2 2 2 / 2 2 2"));
}

void TestAddressExchange::untoldChangesKeepBoth_data()
{
    KcTest::AddStoreBackends();
}

// A card, an appointment and a to-do changed on both sides since the last
// run, where neither change tells when it was made: the other program's
// stamps and the store's own time of the write lie ahead of the run, and so
// does the moment of the change here (a clock running ahead). Neither value
// is lost: the item takes the value here, a new item beside it keeps the
// other program's value, and both come in here; the next run finds nothing
// to do.
void TestAddressExchange::untoldChangesKeepBoth()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("dav") && !HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    QTemporaryDir dir;
    EmptyContacts(backend, dir.path(), {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks});
    const ForeignItems foreign;
    QVERIFY(foreign.Put(backend, dir.path(), QStringLiteral("0221 1111"), QDateTime::currentDateTimeUtc()));
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    const QString first = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
    QCOMPARE(first.count(QStringLiteral("1 in kelmar_cm übernommen")), 3);

    QTest::qWait(1100);
    const QDateTime ahead = QDateTime::currentDateTimeUtc().addDays(365);
    QVERIFY(foreign.Put(backend, dir.path(), QStringLiteral("0221 2222"), ahead));
    for (const auto& [folder, name] : {std::pair{QStringLiteral("contacts"), foreign.CardName},
                                       std::pair{QStringLiteral("calendar"), foreign.DateName},
                                       std::pair{QStringLiteral("tasks"), foreign.TaskName}}) {
        QFile file(QDir(KcTest::StoreFiles(backend, dir.path(), folder)).filePath(name));
        QVERIFY2(file.open(QIODevice::ReadWrite) && file.setFileTime(ahead, QFileDevice::FileModificationTime),
                 qPrintable(file.fileName()));
    }
    const QVariantMap v{{QStringLiteral("V"), QStringLiteral("0221 3333")}, {QStringLiteral("U"), ahead.addSecs(60)}};
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set TEL_01 = :V, SYSUTC = :U"), v);
    ExecCommitted(tr, QStringLiteral("update T_CL00001 set CAPTIO = :V, SYSUTC = :U"), v);
    ExecCommitted(tr, QStringLiteral("update T_TD00001 set AUFTXT = :V, SYSUTC = :U"), v);

    const QString text = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
    QVERIFY2(text.count(QStringLiteral("In beiden Systemen geändert, beide Fassungen behalten")) == 3, qPrintable(text));
    const auto here = [&] { return AllLocalValues(tr); };
    const auto there = [&] { return AllStoreValues(*KcTest::OpenStore(backend, dir.path())); };
    const QString both = QStringLiteral("0221 2222, 0221 3333, 0221 2222, 0221 3333, 0221 2222, 0221 3333");
    QCOMPARE(here(), both);
    QCOMPARE(there(), both);
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(*KcTest::OpenStore(backend, dir.path()));
    QVERIFY2(NothingDone(again), qPrintable(again));
    QCOMPARE(here(), both);
    QCOMPARE(there(), both);
}

// Pairs with the server made by a version that did not keep the partners'
// UIDs, and the first run after the upgrade with a copy of the server in a
// folder (vdirsyncer: named by the UIDs, which are not the names on the
// server): its items may be copies of the pairs' partners, a deleted
// address's card among them. The run asks before taking them in (declined:
// nothing is doubled, nothing deleted here comes back, and nothing paired
// with the server is sent to the copy). A run with the server teaches the
// pairs their UIDs: then the copy's items are the partners, nothing is asked.
void TestAddressExchange::copyBeforePairsKnowUidsDoublesNothing()
{
    if (!HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    const ServerAndFolder stores;
    QVERIFY(stores.Ready);
    const QTemporaryDir& source = stores.Source;
    const QTemporaryDir& target = stores.Target;
    const ForeignItems& foreign = stores.Foreign;
    QVERIFY(KcTest::PutRaw(QStringLiteral("dav"), source.path(), QStringLiteral("contacts"), QStringLiteral("weg.vcf"),
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:weg-karte\r\nFN:Wilma Weg\r\nN:Weg;Wilma;;;\r\n"
                           "REV:2026-01-01T00:00:00Z\r\nEND:VCARD\r\n"));
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    const auto server = [&] { return stores.Server(); };
    const QString first = RunAllKinds(*server());
    QVERIFY2(first.contains(QStringLiteral("2 in kelmar_cm übernommen")), qPrintable(first));
    // An address deleted here, its card kept on the server.
    ExecCommitted(tr, QStringLiteral("delete from T_AD00001 where NACNAM = 'Weg'"));
    answers.Decision = QStringLiteral("F");
    Run(*server());
    QCOMPARE(answers.Names, QStringList{QStringLiteral("Weg, Wilma")});
    // The pairs as the older version left them.
    for (const char* table : {"T_EX00001", "T_EX00010", "T_EX00020"})
        ExecCommitted(tr, QStringLiteral("update %1 set SYNUID = null").arg(QLatin1String(table)));

    // The copy: every item under its UID, its text as it is.
    QVERIFY(CopyUnderUids(*server(), QStringLiteral("folder"), target.path()));
    const auto counts = [&](IPimStore& store) { return RecordAndItemCounts(tr, store); };
    auto copy = KcTest::OpenStore(QStringLiteral("folder"), target.path());
    QCOMPARE(counts(*copy), QStringLiteral("1 1 1 / 2 1 1"));
    answers.Hints.clear();
    answers.Names.clear();
    // The question as the program shows it, confirmed as it stands: every
    // row says "Nicht übernehmen", and so does "Auswahl für alle".
    const TChooser answering = TUN_Exchange_Form::Chooser;
    QStringList forAll, rows;
    TUN_Exchange_Form::Chooser = [&](const TChoice& c) {
        answers.Hints << c.Hint;
        const int text = c.List->FieldByName(c.TextField1)->Index();
        const int select = c.List->FieldByName(c.SelectField)->Index();
        for (int r = 0; r < c.List->RecordCount(); ++r) {
            answers.Names << c.List->RowValue(r, text).toString();
            rows << c.List->RowValue(r, select).toString();
        }
        QTimer::singleShot(0, [&forAll] {
            TGlobal_SelectRange_Form* dialog = Global_SelectRange_Form;
            forAll << dialog->EditAll->currentText() + u'=' + dialog->EditAll->currentData().toString();
            dialog->BitBtnOK->click();
        });
        return ChooseInDialog(c);
    };
    const QString declined = RunAllKinds(*copy);
    TUN_Exchange_Form::Chooser = answering;
    QVERIFY2(NothingDone(declined), qPrintable(declined));
    QCOMPARE(answers.Hints.filter(QStringLiteral("Kopien")).size(), 3);
    // Said so that an office user understands it.
    for (const QString& hint : std::as_const(answers.Hints))
        for (const char* word : {"Paar", "UID", "Speicher"})
            QVERIFY2(!hint.contains(QLatin1String(word)), qPrintable(hint));
    QCOMPARE(answers.Names.size(), 4); // the two cards, the appointment, the to-do
    QCOMPARE(rows, QStringList(4, QStringLiteral("F")));
    QCOMPARE(forAll, QStringList(3, QStringLiteral("Nicht übernehmen=F")));
    QCOMPARE(counts(*copy), QStringLiteral("1 1 1 / 2 1 1"));
    // The result says what was held back and why.
    QVERIFY2(declined.contains(QStringLiteral("Adressen:")) && declined.count(QStringLiteral("Zurückgehalten: ")) == 3,
             qPrintable(declined));
    QVERIFY2(declined.contains(QStringLiteral("Zurückgehalten: 2 aus der Groupware nicht übernommen, 1 nicht in die "
                                              "Groupware übertragen. Die Groupware enthält vielleicht Kopien")),
             qPrintable(declined));
    QCOMPARE(declined.count(QStringLiteral("Zurückgehalten: 1 aus der Groupware nicht übernommen, 1 nicht in die "
                                           "Groupware übertragen.")),
             2);

    // A run with the server; then the copy's items are the partners.
    Run(*server());
    EX_OutlookDate_Form->ExchangeDate(*server(), 0, false, QDate());
    EX_OutlookToDo_Form->ExchangeToDo(*server(), 0, false);
    answers.Hints.clear();
    const QString after = RunAllKinds(*copy);
    QVERIFY2(NothingDone(after), qPrintable(after));
    QVERIFY2(answers.Hints.filter(QStringLiteral("Kopien")).isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    QCOMPARE(counts(*copy), QStringLiteral("1 1 1 / 2 1 1"));
    // The pairs go on: a change here arrives in the copy.
    QTest::qWait(1100);
    ChangeAllHere(tr, QStringLiteral("0221 3333"));
    const QString change = RunAllKinds(*copy);
    QVERIFY2(change.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(change));
    QCOMPARE(foreign.Values(*copy), QStringLiteral("0221 3333 / 0221 3333 / 0221 3333"));
}

void TestAddressExchange::deletedPartnerComesNotBack_data()
{
    QTest::addColumn<QString>("deleted"); // "here", "there" or "both"
    QTest::newRow("deleted here, the run deletes the partner") << "here";
    QTest::newRow("deleted on the server, the review deletes the record") << "there";
    QTest::newRow("deleted on both sides") << "both";
}

// A card, an appointment and a to-do paired with the server, and a copy of
// the server in a folder made by another program (vdirsyncer: named by the
// UIDs) before it heard of their deletion. The records and their partners
// on the server go (deleted here and by the run on the server, on the
// server and by the review here, or on both sides); then a run with the
// copy takes none of them in again but offers them for deletion, and after
// that neither store has anything to do.
void TestAddressExchange::deletedPartnerComesNotBack()
{
    QFETCH(QString, deleted);
    if (!HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    const ServerAndFolder stores;
    QVERIFY(stores.Ready);
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    Answers answers;
    const auto server = [&] { return stores.Server(); };
    QCOMPARE(RunAllKinds(*server()).count(QStringLiteral("1 in kelmar_cm übernommen")), 3);
    QVERIFY(CopyUnderUids(*server(), QStringLiteral("folder"), stores.Target.path()));

    if (deleted != QLatin1String("there"))
        for (const char* table : {"T_AD00001", "T_CL00001", "T_TD00001"})
            ExecCommitted(tr, QStringLiteral("delete from %1").arg(QLatin1String(table)));
    if (deleted != QLatin1String("here"))
        EmptyContacts(QStringLiteral("dav"), stores.Source.path(), stores.All);
    const QString gone = RunAllKinds(*server());
    QVERIFY2(answers.Hints.size() == (deleted == QLatin1String("both") ? 0 : 3), qPrintable(gone));
    QCOMPARE(RecordAndItemCounts(tr, *server()), QStringLiteral("0 0 0 / 0 0 0"));

    answers.Hints.clear();
    answers.Names.clear();
    auto copy = KcTest::OpenStore(QStringLiteral("folder"), stores.Target.path());
    const QString text = RunAllKinds(*copy);
    QVERIFY2(text.count(QStringLiteral("0 in kelmar_cm übernommen")) == 3, qPrintable(text));
    QCOMPARE(answers.Hints,
             (QStringList{QStringLiteral("Es gibt Adressen in der Groupware, die nicht in kelmar_cm vorhanden sind."),
                          QStringLiteral("Es gibt Termine in der Groupware, die nicht in kelmar_cm vorhanden sind."),
                          QStringLiteral("Es gibt Aufgaben in der Groupware, die nicht in kelmar_cm vorhanden sind.")}));
    QCOMPARE(answers.Names, (QStringList{QStringLiteral("Uhr, Uwe"), QStringLiteral("0221 1111"), QStringLiteral("0221 1111")}));
    QVERIFY2(text.count(QStringLiteral("1 in Groupware gelöscht")) == 3, qPrintable(text));
    QCOMPARE(RecordAndItemCounts(tr, *copy), QStringLiteral("0 0 0 / 0 0 0"));

    answers.Hints.clear();
    for (const QString& again : {RunAllKinds(*server()), RunAllKinds(*copy)})
        QVERIFY2(NothingDone(again), qPrintable(again));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
}

KC_TEST_MAIN(TestAddressExchange)
#include "tst_addressexchange.moc"
