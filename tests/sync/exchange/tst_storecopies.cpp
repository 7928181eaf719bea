// Copies of the store and deletions there against a change made here, with
// the user's other programs (khard, khal, todoman and vdirsyncer; see
// OtherPrograms.h) and the server of the test command (Radicale): a copy
// of the folder edited before its first run, the server's items rewritten
// by vdirsyncer in another layout (and the server database's exchange
// after it), a partner deleted there while the record changed here, a
// second store beside the first. A change made here loses only to a change
// known to be later; an item holding what the record holds is no change;
// vdirsyncer between two stores meets one content of what nobody changed.
#include "support/TestMain.h"

#include "sync/exchange/EX_GroupwareRun.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/support/OtherPrograms.h"
#include "sync/support/ServerPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using namespace Pim;
using namespace KcTest::Order;
using KcTest::ExchangeDb;
using KcTest::ExecCommitted;
using KcTest::ListAnswers;

namespace {

// A copy of the other programs' folder (its three subfolders), each file
// keeping the time it was written.
bool CopyFolder(const QString& iFrom, const QString& iTo)
{
    for (const QString& f : VdirFolders) {
        QDir().mkpath(QDir(iTo).filePath(f));
        for (const QFileInfo& info : QDir(QDir(iFrom).filePath(f)).entryInfoList(QDir::Files)) {
            const QString target = QDir(iTo).filePath(f + u'/' + info.fileName());
            QFile out(target);
            if (!QFile::copy(info.filePath(), target) || !out.open(QIODevice::ReadWrite)
                || !out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime))
                return false;
        }
    }
    return true;
}

// The server's stores of another groupware store of the user, as the
// settings would name them: iStore when its pairs bear the system name.
Exchange::TOtherStoreOpener OpenerOf(const std::function<std::unique_ptr<IPimStore>()>& iStore)
{
    return [iStore](const QString& iSYNTYP) -> std::unique_ptr<IPimStore> {
        std::unique_ptr<IPimStore> store = iStore();
        return Exchange::SyncTypeOfStore(store->Identity()) == iSYNTYP ? std::move(store) : nullptr;
    };
}

// The card, the appointment and the to-do made by the other programs four
// hours ago and taken in from their folder.
bool MadeThereAndTakenIn(OtherPrograms& ioOthers, IPimStore& ioFolder)
{
    return ioOthers.All(First, Ago(4 * Hour), true)
           && RunAllKinds(ioFolder).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3;
}

// The count of a count text's line ("1 in Groupware übernommen") over the
// three kinds.
int Lines(const QString& iText, const QString& iLine) { return int(iText.count(iLine)); }

} // namespace

class TestStoreCopies : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void copyEditedBeforeItsFirstRun_data();
    void copyEditedBeforeItsFirstRun();
    void rewrittenByVdirsyncer_data();
    void rewrittenByVdirsyncer();
    void deletedThereChangedHere_data();
    void deletedThereChangedHere();
    void secondStoreGetsTheItemAsItStands_data();
    void secondStoreGetsTheItemAsItStands();
    void serverDatabaseAfterARewrittenCopy_data();
    void serverDatabaseAfterARewrittenCopy();
};

// No other store of the user is reached unless a case names it.
void TestStoreCopies::init()
{
    TestBase::init();
    Exchange::GroupwareOtherStore = [](const QString&) { return std::unique_ptr<IPimStore>(); };
}


void TestStoreCopies::copyEditedBeforeItsFirstRun_data()
{
    QTest::addColumn<QString>("order"); // "here, there": changed here, then edited in the copy
    QTest::addColumn<QStringList>("kept"); // card, appointment, to-do: "here", "there" or "both"
    // Edited in the copy after the change here: todoman's stamp agrees with
    // its file and orders the edit after the change here; khard's REV (an
    // hour ahead, or hours behind) and khal's unchanged stamp tell only that
    // the edit was written then or before: both versions stay.
    QTest::newRow("changed here, then edited in the copy") << "here, there" << QStringList{"both", "both", "there"};
    // The change here after the copy's file was written is the later one.
    QTest::newRow("edited in the copy, then changed here") << "there, here" << QStringList{"here", "here", "here"};
    // Nothing changed here: the edit in the copy comes in.
    QTest::newRow("edited in the copy only") << "there" << QStringList{"there", "there", "there"};
}

// The program exchanges with a folder that is a copy of the other programs'
// folder (its files keeping their times); the other programs' folder is then
// the store ("Abgleichen mit" switched): its items are the partners of the
// pairs with the first folder, and an edit there made after the pairs' last
// exchange, before the first run with it, is a change, whatever its stamp.
void TestStoreCopies::copyEditedBeforeItsFirstRun()
{
    QFETCH(QString, order);
    QFETCH(QStringList, kept);
    OtherPrograms others;
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    QVERIFY(others.All(First, Ago(4 * Hour), true));
    QTemporaryDir first;
    QVERIFY(CopyFolder(others.Folder(), first.path()));
    TPimFolderStore firstStore(first.path());
    QVERIFY2(RunAllKinds(firstStore).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    const QStringList steps = order.split(QStringLiteral(", "));
    for (const QString& step : steps) {
        QTest::qWait(1100);
        if (step == QLatin1String("here"))
            ChangeHere(tr, Here);
        else
            QVERIFY(others.All(There, QDateTime::currentDateTimeUtc(), false));
    }
    TPimFolderStore copy(others.Folder());
    const QString text = RunAllKinds(copy);
    if (steps.contains(QStringLiteral("here"))) {
        QVERIFY2(LocalValues(tr) == Expected(kept), qPrintable(LocalValues(tr) + u'\n' + text));
        QVERIFY2(StoreValues(copy) == Expected(kept), qPrintable(StoreValues(copy) + u'\n' + text));
    } else {
        QVERIFY2(LocalValues(tr) == Expected(kept), qPrintable(LocalValues(tr) + u'\n' + text));
    }
    QVERIFY2(text.count(QStringLiteral("beide Fassungen behalten")) == kept.count(QStringLiteral("both")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Zurückgehalten")), qPrintable(text));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(copy);
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestStoreCopies::rewrittenByVdirsyncer_data()
{
    QTest::addColumn<bool>("edited"); // edited by the other programs before vdirsyncer ran
    QTest::newRow("rewritten in another layout") << false;
    QTest::newRow("edited there, then rewritten") << true;
}

// The card, the appointment and the to-do the other programs made in their
// folder are taken in from it; then they go to the server as the program
// writes them (the folder not to be reached then), and vdirsyncer, meeting
// the two layouts, lets the folder's win: the server's items are rewritten
// in the other programs' layout. Holding what the records hold, they are
// no change: nothing is taken in, the records keep their moments, and the
// next run finds nothing either. Edited there before, they come in.
void TestStoreCopies::rewrittenByVdirsyncer()
{
    QFETCH(bool, edited);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    TPimFolderStore folder(peers.Others.Folder());
    QVERIFY(MadeThereAndTakenIn(peers.Others, folder));
    const QString sent = RunAllKinds(*ServerStore(peers.Cache));
    QVERIFY2(Lines(sent, QStringLiteral("1 in Groupware übernommen")) == 3, qPrintable(sent));
    const QList<QDateTime> moments = Moments(tr);
    if (edited)
        QVERIFY(peers.Others.All(There, QDateTime::currentDateTimeUtc(), false));
    QTest::qWait(1100);
    QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
    const QString text = RunAllKinds(*ServerStore(peers.Cache));
    if (edited) {
        QVERIFY2(Lines(text, QStringLiteral("1 in kelmar_cm aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"there", "there", "there"}, First));
    } else {
        QVERIFY2(NothingDone(text), qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}, First));
        QCOMPARE(Moments(tr), moments);
    }
    for (const QString& again : {RunAllKinds(*ServerStore(peers.Cache)), RunAllKinds(folder)})
        QVERIFY2(NothingDone(again), qPrintable(again));
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
}

void TestStoreCopies::deletedThereChangedHere_data()
{
    QTest::addColumn<bool>("changedHere");
    QTest::newRow("deleted there, then changed here") << true;
    QTest::newRow("deleted there, unchanged here") << false;
}

// The card, the appointment and the to-do come through vdirsyncer and are
// taken in; the other programs remove them and vdirsyncer carries the
// removal to the server. A record changed here since its last exchange is
// offered with "Beibehalten" preset and the list says that it changed
// here; kept, it goes to the server again. One not changed here is offered
// with "Löschen" preset and goes.
void TestStoreCopies::deletedThereChangedHere()
{
    QFETCH(bool, changedHere);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    const QDateTime made = Ago(4 * Hour);
    QVERIFY(peers.Others.All(First, made, true));
    QVERIFY(peers.Others.Carry(made.addSecs(60)));
    QVERIFY2(RunAllKinds(*ServerStore(peers.Cache)).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    QVERIFY(peers.Others.RemoveAll(Ago(Hour)));
    QVERIFY(peers.Others.Carry(Ago(Hour - 60)));
    if (changedHere)
        ChangeHere(tr, Here);
    peers.Answers.Decision.clear(); // the presets taken
    const QString text = RunAllKinds(*ServerStore(peers.Cache));
    QCOMPARE(peers.Answers.Presets, QStringList(3, changedHere ? QStringLiteral("F") : QStringLiteral("T")));
    QCOMPARE(peers.Answers.Hints.size(), 3);
    for (const QString& hint : std::as_const(peers.Answers.Hints))
        QVERIFY2(hint.contains(QStringLiteral("seit dem letzten Abgleich geändert wurden, sind mit „Beibehalten“ vorbelegt"))
                     == changedHere,
                 qPrintable(hint));
    // Each row says when it changed here: the addresses and to-dos in a
    // column of their own, the appointments after start and end.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    for (const QString& second : std::as_const(peers.Answers.Seconds))
        QVERIFY2(second.contains(today) == changedHere, qPrintable(second));
    QCOMPARE(peers.Answers.Seconds.size(), changedHere ? 3 : 1);
    QVERIFY2(peers.Answers.Seconds.at(changedHere ? 1 : 0).contains(QStringLiteral("hier geändert am ")) == changedHere,
             qPrintable(peers.Answers.Seconds.join(u'\n')));
    if (changedHere) {
        QVERIFY2(Lines(text, QStringLiteral("1 in Groupware übernommen")) == 3 && !text.contains(QStringLiteral("1 in kelmar_cm gelöscht")),
                 qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
        QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected({"here", "here", "here"}));
        // The pairs of the deleted partners went: the new items bear their
        // names again.
        for (const auto& [table, key] : {std::pair{"T_EX00001", "ADRNUM"}, {"T_EX00010", "TERNUM"}, {"T_EX00020", "AUFNUM"}})
            QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select count(*) from %1 where %2 = -1")
                                                .arg(QLatin1String(table), QLatin1String(key)))
                         .toInt(),
                     0);
        peers.Answers.Hints.clear();
        const QString again = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(NothingDone(again), qPrintable(again));
        QVERIFY(peers.Answers.Hints.isEmpty());
        // vdirsyncer carries them to the other programs' folder, which then
        // becomes the store: its items are the records' partners, nothing
        // doubles.
        QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
        TPimFolderStore folder(peers.Others.Folder());
        const QString switched = RunAllKinds(folder);
        QVERIFY2(NothingDone(switched), qPrintable(switched));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
    } else {
        QVERIFY2(Lines(text, QStringLiteral("1 in kelmar_cm gelöscht")) == 3, qPrintable(text));
        QCOMPARE(LocalValues(tr), QStringLiteral(" /  / "));
    }
}

void TestStoreCopies::secondStoreGetsTheItemAsItStands_data()
{
    QTest::addColumn<bool>("changedHere"); // the records changed here after they were taken in
    QTest::newRow("unchanged since taken in") << false;
    QTest::newRow("changed here since") << true;
}

// The card, the appointment and the to-do the other programs made (each in
// its layout) are taken in from their folder; then the server becomes the
// store ("Abgleichen mit" switched). A record unchanged since goes there as
// the folder's item stands: vdirsyncer between the folder and the server
// finds one content of each and no conflict, and no run finds anything to
// do. A record changed here since goes there with its values.
void TestStoreCopies::secondStoreGetsTheItemAsItStands()
{
    QFETCH(bool, changedHere);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    // todoman's "high" (4), which the program's own items write as 3.
    peers.Others.TaskPriority = QStringLiteral("high");
    TPimFolderStore folder(peers.Others.Folder());
    QVERIFY(MadeThereAndTakenIn(peers.Others, folder));
    const QString folderPath = peers.Others.Folder();
    Exchange::GroupwareOtherStore = OpenerOf([folderPath] { return std::make_unique<TPimFolderStore>(folderPath); });
    if (changedHere)
        ChangeHere(tr, Here);
    const QString sent = RunAllKinds(*ServerStore(peers.Cache));
    QVERIFY2(Lines(sent, QStringLiteral("1 in Groupware übernommen")) == 3, qPrintable(sent));
    QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected({"here", "here", "here"}, changedHere ? Here : First));
    if (changedHere)
        return;
    // vdirsyncer resolving no conflict meets one content on both sides.
    QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc(), true));
    for (const QString& again : {RunAllKinds(folder), RunAllKinds(*ServerStore(peers.Cache))})
        QVERIFY2(NothingDone(again), qPrintable(again));
    QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}, First));
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
}

void TestStoreCopies::serverDatabaseAfterARewrittenCopy_data()
{
    QTest::addColumn<bool>("edited"); // the card edited by khard after the colleague's change
    QTest::newRow("rewritten after a colleague's change on the server") << false;
    QTest::newRow("edited there after the colleague's change") << true;
}

// The card comes in from the other programs' folder and goes to the
// server database (tenant 2 of the server of the test command) and to the
// groupware server. A colleague changes the card's phone on the server
// database ("T-ZENTRALE"); seconds later vdirsyncer rewrites the groupware
// server's card in the folder's layout. The rewritten card is no change
// here, the address keeps its moment, and the server exchange brings the
// colleague's change here, kept. Edited by khard after the colleague's
// change, the card's change is the later one and reaches the server
// database.
void TestStoreCopies::serverDatabaseAfterARewrittenCopy()
{
    QFETCH(bool, edited);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    if (!KcTest::ServerDatabase::Available())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
    ServerCase peers;
    KcTest::ServerPeer server;
    QVERIFY(server.Login());
    CurrentMANDATText = QStringLiteral("Mandant 1");
    // The server exchange of the addresses, as the program makes it.
    struct ServerAddresses {
        TEX_ServerAddress_Form Form;
        ServerAddresses() { EX_ServerAddress_Form = &Form; }
        ~ServerAddresses() { EX_ServerAddress_Form = nullptr; }
    } addresses;
    TEX_ServerAddress_Form& serverAddress = addresses.Form;
    IBTransaction* tr = peers.Db.Transaction();
    QVERIFY(peers.Others.Card(First.Card, Ago(4 * Hour), true));
    TPimFolderStore folder(peers.Others.Folder());
    const auto groupware = [&](IPimStore& store) { return EX_OutlookAddress_Form->ExchangeAddress(store, 0, false, QString()); };
    QVERIFY(groupware(folder).contains(QStringLiteral("1 in kelmar_cm übernommen")));
    QVERIFY(serverAddress.ExchangeAddress(0, true).contains(QStringLiteral("1 im Server übernommen")));
    QVERIFY(groupware(*ServerStore(peers.Cache)).contains(QStringLiteral("1 in Groupware übernommen")));
    const QString phone = QStringLiteral("select TEL_01 from T_AD00001 where MANDAT = 2");
    server.Exec(QStringLiteral("update T_AD00001 set TEL_01 = 'T-ZENTRALE', SYSUTC = :U where MANDAT = 2"),
                {{QStringLiteral("U"), QDateTime::currentDateTimeUtc()}});
    QTest::qWait(1100);
    if (edited)
        QVERIFY(peers.Others.Card(There.Card, QDateTime::currentDateTimeUtc(), false));
    QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
    const QString text = groupware(*ServerStore(peers.Cache));
    QVERIFY2(text.contains(QStringLiteral("%1 in kelmar_cm aktualisiert").arg(edited ? 1 : 0)), qPrintable(text));
    const QString both = serverAddress.ExchangeAddress(0, true);
    const QString kept = edited ? There.Card : QStringLiteral("T-ZENTRALE");
    QCOMPARE(server.Value(phone).toString(), kept);
    QCOMPARE(IBSQL::SelectValue(tr, QStringLiteral("select TEL_01 from T_AD00001")).toString(), kept);
    QVERIFY2(both.contains(edited ? QStringLiteral("1 im Server aktualisiert") : QStringLiteral("1 in kelmar_cm aktualisiert")),
             qPrintable(both));
}

KC_TEST_MAIN(TestStoreCopies)
#include "tst_storecopies.moc"
