// Which change stays when the address, the appointment and the to-do change
// here and in the user's other programs (khard, khal, todoman; see
// OtherPrograms.h), on their folder, or on the server of the test command
// (Radicale) where vdirsyncer carries the folder later still. A change made
// here loses only to a change known to be later; where the order cannot be
// known, both versions stay and the run's text names them.
#include "support/TestMain.h"

#include "sync/support/OtherPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace Pim;
using namespace KcTest::Order;
using KcTest::ExchangeDb;
using KcTest::ExecCommitted;
using KcTest::ListAnswers;

class TestChangeOrder : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void otherProgramsAgainstAChangeHere_data();
    void otherProgramsAgainstAChangeHere();
    void copyBehindTheServerLosesNothing_data();
    void copyBehindTheServerLosesNothing();
    void sameSecond_data();
    void sameSecond();
    void pairReadInAnotherZone_data();
    void pairReadInAnotherZone();
    void secondStoreDoublesNothing_data();
    void secondStoreDoublesNothing();
};

void TestChangeOrder::otherProgramsAgainstAChangeHere_data()
{
    QTest::addColumn<QString>("store");  // "folder": the program on the folder; "server": on the server
    QTest::addColumn<qint64>("edit");    // seconds ago: the other programs' change
    QTest::addColumn<qint64>("here");    // seconds ago: the change here
    QTest::addColumn<qint64>("carried"); // seconds ago: vdirsyncer carried the change to the server
    QTest::addColumn<QStringList>("kept"); // card, appointment, to-do: "here", "there" or "both"
    // On the folder the file's time is when the change was made: a change
    // here after it is the later one. Before it, only todoman's stamp agrees
    // with the file and orders the two; khard's REV lies an hour ahead
    // (east of UTC) or hours behind (west of it), khal's stays as it was:
    // neither tells when, and both versions stay.
    QTest::newRow("folder: change here, then edit there")
        << "folder" << 3 * Hour << 3 * Hour + 1800 << qint64(0) << QStringList{"both", "both", "there"};
    QTest::newRow("folder: edit there, then change here")
        << "folder" << 3 * Hour << 2 * Hour + 1800 << qint64(0) << QStringList{"here", "here", "here"};
    // Through vdirsyncer the server's time is when the change arrived: the
    // latest it can have been made. A change here before that arrival
    // cannot be ordered with it, whenever the change there was made.
    QTest::newRow("server: change here, edit there, carried there")
        << "server" << 3 * Hour << 3 * Hour + 1800 << Hour << QStringList{"both", "both", "both"};
    QTest::newRow("server: edit there, change here, carried there")
        << "server" << 3 * Hour << 2 * Hour + 1800 << Hour << QStringList{"both", "both", "both"};
    QTest::newRow("server: edit there, carried there, change here")
        << "server" << 3 * Hour << qint64(1800) << Hour << QStringList{"here", "here", "here"};
}

// The card, the appointment and the to-do made by the other programs four
// hours ago are taken in; then they change there and here in the row's
// order, and a run decides. Nothing is lost: the later change stays where
// it is known, both versions otherwise (named in the text); the records
// taken in bear the moment of the store's write (or a stamp agreeing with
// it), never a stamp ahead of it; and the next run finds nothing to do.
void TestChangeOrder::otherProgramsAgainstAChangeHere()
{
    QFETCH(QString, store);
    QFETCH(qint64, edit);
    QFETCH(qint64, here);
    QFETCH(qint64, carried);
    QFETCH(QStringList, kept);
    const bool server = store == QLatin1String("server");
    if (server && !KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    QTemporaryDir cache;
    if (server)
        EmptyServer(cache);
    OtherPrograms others;
    const auto open = [&]() -> std::unique_ptr<IPimStore> {
        if (server)
            return ServerStore(cache);
        return std::make_unique<TPimFolderStore>(others.Folder());
    };
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;

    const QDateTime made = Ago(4 * Hour);
    QVERIFY(others.All(First, made, true));
    if (server)
        QVERIFY(others.Carry(made.addSecs(60)));
    const QDateTime runStart = Ago(0);
    const QString first = RunAllKinds(*open());
    const QDateTime runEnd = QDateTime::currentDateTimeUtc();
    QVERIFY2(first.count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, qPrintable(first));
    // The records bear the moment the store wrote the items (a stamp that
    // agrees with it is no earlier), or, where the server does not tell it,
    // the run's: never khard's REV an hour ahead or hours behind.
    const QList<QDateTime> moments = Moments(tr);
    for (int k = 0; k < 3; ++k) {
        const QString files = server ? ServerFiles(VdirFolders.at(k)) : others.Folder(VdirFolders.at(k));
        const QDateTime write = WrittenAt(files);
        QVERIFY2(moments.at(k) == write || (server && moments.at(k) >= runStart && moments.at(k) <= runEnd),
                 qPrintable(moments.at(k).toString(Qt::ISODate) + u' ' + write.toString(Qt::ISODate)));
    }

    QVERIFY(others.All(There, Ago(edit), false));
    ChangeHere(tr, Here, Ago(here), Ago(here), Ago(here));
    if (server)
        QVERIFY(others.Carry(Ago(carried)));
    const QString text = RunAllKinds(*open());
    QVERIFY2(LocalValues(tr) == Expected(kept), qPrintable(LocalValues(tr) + u'\n' + text));
    QVERIFY2(StoreValues(*open()) == Expected(kept), qPrintable(StoreValues(*open()) + u'\n' + text));
    const QStringList titles{QStringLiteral("„Uhr, Uwe“"), QStringLiteral("„Treffen dort“ am 02.03.2027"),
                             QStringLiteral("„Aufgabe“, fällig am 22.04.2027")};
    for (int k = 0; k < 3; ++k)
        QVERIFY2(text.contains(QStringLiteral("beide Fassungen behalten: ") + titles.at(k)) == (kept.at(k) == QLatin1String("both")),
                 qPrintable(text));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(*open());
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::copyBehindTheServerLosesNothing_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("copy not brought up to date") << "nothing";
    QTest::newRow("copy changed later by the other programs") << "there";
    QTest::newRow("changed here after the switch") << "here";
}

// The card, the appointment and the to-do of the other programs, made less
// than an hour ago (khard's REV, an hour ahead in Berlin, lies after the
// later exchanges), reach the server through vdirsyncer and are taken in;
// they change here and the change goes to the server; then the store is
// switched to the other programs' folder, a copy of the server that
// vdirsyncer has not brought up to date. Its files were written before the
// pairs' last exchange: older versions, no change. They never overwrite
// the newer records here, the run says that it held them back, and the
// next server run sends nothing old back. An edit in the copy after that
// exchange comes in, whatever its stamp, and a change here goes to it.
void TestChangeOrder::copyBehindTheServerLosesNothing()
{
    QFETCH(QString, then);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    const QDateTime made = Ago(40 * 60);
    QVERIFY(peers.Others.All(First, made, true));
    QVERIFY(peers.Others.Carry(made.addSecs(60)));
    QVERIFY2(RunAllKinds(*ServerStore(peers.Cache)).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3,
             "taken in");
    ChangeHere(tr, Here);
    const QString out = RunAllKinds(*ServerStore(peers.Cache));
    QVERIFY2(out.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(out));
    const QList<QDateTime> moments = Moments(tr);
    TPimFolderStore copy(peers.Others.Folder());
    QCOMPARE(StoreValues(copy), Expected({"there", "there", "there"}, Here, First));

    if (then == QLatin1String("nothing")) {
        const QString text = RunAllKinds(copy);
        QVERIFY2(NothingDone(text), qPrintable(text));
        QVERIFY2(text.count(QStringLiteral("Zurückgehalten, weil vor dem letzten Abgleich geschrieben")) == 3
                     && text.contains(QStringLiteral("„Uhr, Uwe“")) && text.contains(QStringLiteral("„Treffen“ am 02.03.2027"))
                     && text.contains(QStringLiteral("„Aufgabe“, fällig am 20.04.2027")),
                 qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
        QCOMPARE(Moments(tr), moments);
        const QString server = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(NothingDone(server), qPrintable(server));
        // vdirsyncer brings the copy up to date: no change either.
        QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
        QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}));
        for (const QString& again : {RunAllKinds(copy), RunAllKinds(*ServerStore(peers.Cache))})
            QVERIFY2(NothingDone(again) && !again.contains(QStringLiteral("Zurückgehalten")), qPrintable(again));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
        QCOMPARE(Moments(tr), moments);
    } else if (then == QLatin1String("there")) {
        // Edited in the copy after the server run (times count to the
        // second): written after the pairs' last exchange, each edit is a
        // change, khal's with its stamp unchanged and khard's with its REV
        // an hour ahead or hours behind alike. Nothing changed here since:
        // they come in and go on to the server.
        QTest::qWait(1100);
        QVERIFY(peers.Others.All(There, QDateTime::currentDateTimeUtc(), false));
        const QString text = RunAllKinds(copy);
        QVERIFY2(text.count(QStringLiteral("1 in kelmar_cm aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"there", "there", "there"}));
        QCOMPARE(StoreValues(copy), Expected({"there", "there", "there"}));
        const QString back = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(back.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(back));
        QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected({"there", "there", "there"}));
    } else {
        ChangeHere(tr, Later);
        const QString text = RunAllKinds(copy);
        QVERIFY2(text.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}, Later));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}, Later));
        const QString back = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(back.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(back));
        QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected({"here", "here", "here"}, Later));
    }
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(copy);
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::sameSecond_data()
{
    QTest::addColumn<bool>("both");
    QTest::newRow("changed there and here in one second") << true;
    QTest::newRow("changed here in the second of the last write there") << false;
}

// Moments count to the second, and a change here in the second of a change
// there is a change all the same: where both changed in one second, which
// came later cannot be told and both versions stay; where only the record
// changed, in the second the program last wrote the item, it goes out.
void TestChangeOrder::sameSecond()
{
    QFETCH(bool, both);
    OtherPrograms others;
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    TPimFolderStore folder(others.Folder());
    QVERIFY(others.All(First, Ago(4 * Hour), true));
    QVERIFY2(RunAllKinds(folder).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    if (both) {
        // todoman's stamp (the second of its write); the card and the
        // appointment changed with the same stamp by a program that stamps
        // correctly.
        QVERIFY(others.Task(There.Task, Ago(Hour), false));
        const TPimItem task = [&] {
            folder.Connect();
            folder.OpenFolder(TPimFolder::Tasks);
            return folder.Item(TPimFolder::Tasks, 1);
        }();
        const QDateTime stamp = task.LastModificationTime;
        QVERIFY(stamp.isValid());
        QVERIFY(WriteStamped(others.Folder(), There, stamp));
        const QDateTime at = stamp.addMSecs(400);
        ChangeHere(tr, Here, at, at, at);
    } else {
        // The records changed here in the second the last run wrote them.
        ChangeHere(tr, Here);
        QVERIFY(RunAllKinds(folder).count(QStringLiteral("1 in Groupware aktualisiert")) == 3);
        QList<QDateTime> at;
        folder.Connect();
        for (const TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks}) {
            folder.OpenFolder(f);
            at << folder.Item(f, 1).LastModificationTime.addMSecs(400);
        }
        folder.Disconnect();
        ChangeHere(tr, Later, at.at(0), at.at(1), at.at(2));
    }
    const QString text = RunAllKinds(folder);
    if (both) {
        QVERIFY2(text.count(QStringLiteral("beide Fassungen behalten")) == 3, qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"both", "both", "both"}));
        QCOMPARE(StoreValues(folder), Expected({"both", "both", "both"}));
    } else {
        QVERIFY2(text.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(StoreValues(folder), Expected({"here", "here", "here"}, Later));
    }
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(folder);
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::pairReadInAnotherZone_data()
{
    QTest::addColumn<QByteArray>("written"); // the zone of the runs that wrote the pairs
    QTest::addColumn<QByteArray>("read");    // the zone of the run that reads them
    QTest::addColumn<bool>("edited");        // the copy edited there before that run
    QTest::addColumn<bool>("before");        // the pairs written before they kept the moment
    const QByteArray berlin("Europe/Berlin"), newYork("America/New_York");
    for (const bool edited : {false, true}) {
        const char* copy = edited ? "copy edited" : "copy unchanged";
        QTest::addRow("Berlin, then New York: %s", copy) << berlin << newYork << edited << false;
        QTest::addRow("New York, then Berlin: %s", copy) << newYork << berlin << edited << false;
        QTest::addRow("pairs written before, one zone: %s", copy) << berlin << berlin << edited << true;
    }
}

// The pairs keep their partner's time as a moment: a laptop that exchanged
// in one zone and runs in another (or one database used in both) decides
// as in one zone. The pairs of a copy of the folder that is behind know no
// content tag of it and hold the time of the newer version: the copy
// unchanged is no change (it never overwrites the newer records here),
// and an edit in it with a stamp later than that version comes in; back in
// the first zone nothing is left to do. Pairs written before the moment was
// kept go on by their wall-clock time in one zone and keep the moment from
// their next write.
void TestChangeOrder::pairReadInAnotherZone()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, read);
    QFETCH(bool, edited);
    QFETCH(bool, before);
    std::optional<KcTest::ZoneScope> zone;
    zone.emplace(written, false);
    OtherPrograms others;
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    // The three items stamped two hours ago, as a program that stamps
    // correctly leaves them; taken in from the folder.
    QVERIFY(others.All(First, Ago(4 * Hour), true));
    QVERIFY(WriteStamped(others.Folder(), First, Ago(2 * Hour)));
    TPimFolderStore folder(others.Folder());
    QVERIFY2(RunAllKinds(folder).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    // A copy of the folder as it is now; the records change here and go to
    // the folder, so the copy is behind.
    QTemporaryDir copyDir;
    for (const QString& f : VdirFolders) {
        QDir().mkpath(copyDir.filePath(f));
        for (const QFileInfo& info : QDir(others.Folder(f)).entryInfoList(QDir::Files)) {
            const QString target = copyDir.filePath(f + u'/' + info.fileName());
            QFile out(target);
            QVERIFY(QFile::copy(info.filePath(), target) && out.open(QIODevice::ReadWrite)
                    && out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime));
        }
    }
    ChangeHere(tr, Here, Ago(60), Ago(60), Ago(60));
    QVERIFY(RunAllKinds(folder).count(QStringLiteral("1 in Groupware aktualisiert")) == 3);
    TPimFolderStore copy(copyDir.path());
    const QString switched = RunAllKinds(copy);
    QVERIFY2(NothingDone(switched), qPrintable(switched));
    const char* const pairTables[] = {"T_EX00001", "T_EX00010", "T_EX00020"};
    if (before)
        for (const char* table : pairTables)
            ExecCommitted(tr, QStringLiteral("update %1 set SYNUTC = null").arg(QLatin1String(table)));

    zone.reset();
    zone.emplace(read, false);
    if (edited) {
        QTest::qWait(1100);
        QVERIFY(WriteStamped(copyDir.path(), There, Ago(0)));
    }
    const QString text = RunAllKinds(copy);
    QCOMPARE(LocalValues(tr), Expected({edited ? "there" : "here", edited ? "there" : "here", edited ? "there" : "here"}));
    QVERIFY2(text.count(QStringLiteral("1 in kelmar_cm aktualisiert")) == (edited ? 3 : 0), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("behalten")), qPrintable(text));
    if (before)
        for (const char* table : pairTables)
            QCOMPARE(IBSQL::SelectValue(tr,
                                        QStringLiteral("select count(*) from %1 where SYNTYP = :T and SYNDAT is not null "
                                                       "and SYNUTC is null")
                                            .arg(QLatin1String(table)),
                                        {{QStringLiteral("T"), Exchange::SyncTypeOfStore(copy.Identity())}})
                         .toInt(),
                     0);

    zone.reset();
    zone.emplace(written, false);
    const QString back = RunAllKinds(copy);
    QVERIFY2(NothingDone(back), qPrintable(back));
    QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}, edited ? There : First));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
}

void TestChangeOrder::secondStoreDoublesNothing_data()
{
    QTest::addColumn<bool>("folderFirst");
    QTest::newRow("the folder first, then the server") << true;
    QTest::newRow("the server first, then the folder") << false;
}

// The address, the appointment and the to-do made here go to one store and
// then to the other (the user switched "Abgleichen mit"); vdirsyncer then
// carries the folder to the server and back. The second store got each
// record with the UID of its partner in the first: both hold one item of
// each, and the runs with either find nothing new, here or there.
void TestChangeOrder::secondStoreDoublesNothing()
{
    QFETCH(bool, folderFirst);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    ExecCommitted(tr, QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, TEL_01, SYSUSR, PRIVAT, PARNUM, "
                                     "SYSDAT) select 1, ADRNUM, 'Uwe', 'Uhr', :V, 'SYSDBA', 'F', -1, current_timestamp "
                                     "from P_AD00001N(1)"),
                  {{QStringLiteral("V"), First.Card}});
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, OPTINS, SYSDAT) values (1, 1, :V, '2027-03-02 09:00:00', "
                                     "'2027-03-02 10:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', 0, current_timestamp)"),
                  {{QStringLiteral("V"), First.Date}});
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ERLDAT, SYSDAT) "
                                     "values (1, 1, 'Aufgabe', 'SYSDBA', :V, current_timestamp)"),
                  {{QStringLiteral("V"), First.Task}});
    TPimFolderStore folder(peers.Others.Folder());
    const std::unique_ptr<IPimStore> server = ServerStore(peers.Cache);
    IPimStore& one = folderFirst ? static_cast<IPimStore&>(folder) : *server;
    IPimStore& two = folderFirst ? *server : static_cast<IPimStore&>(folder);
    for (IPimStore* store : {&one, &two}) {
        const QString sent = RunAllKinds(*store);
        QVERIFY2(sent.count(QStringLiteral("1 in Groupware übernommen")) == 3, qPrintable(sent));
    }
    QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
    const QString each = Expected({"here", "here", "here"}, First);
    QCOMPARE(StoreValues(folder), each);
    QCOMPARE(StoreValues(*server), each);
    for (IPimStore* store : {&one, &two, &one}) {
        const QString again = RunAllKinds(*store);
        QVERIFY2(NothingDone(again), qPrintable(again));
    }
    QCOMPARE(LocalValues(tr), each);
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
}

KC_TEST_MAIN(TestChangeOrder)
#include "tst_changeorder.moc"
