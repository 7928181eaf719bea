// The exchange with the server database: newest wins at full precision in
// both directions, series exceptions replacing the destination's, codes by
// their texts with and without adding them, a run ended between the commits
// of a block of records, a failure inside one record, a connection lost in
// the middle of a run, and the orphans of deleted local records.
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "db/DBSchema.h"
#include "db/DBVersion.h"

#include "addresses/support/AddressTestSupport.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/ib/IBExact.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/ib/MemTable.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/exchange/EX_ServerDate.h"
#include "sync/exchange/EX_ServerToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/support/ExchangeFixture.h"
#include "sync/support/ServerPeer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <stdexcept>

using namespace Exchange;
using KcTest::ExecCommitted;

namespace {

bool HaveServer() { return KcTest::ServerDatabase::Available(); }

// The local database (tenant 1, SYSDBA) and the server's tenant 2, logged in.
struct Both : KcTest::TestDatabase {
    KcTest::ServerPeer Server;
    Both()
    {
        KcTest::BindMainConnection(Database(), Transaction(), QStringLiteral("SYSDBA"));
        CurrentMANDATText = QStringLiteral("Mandant 1");
        UN_Exchange_Form = new TUN_Exchange_Form;
        EX_ServerAddress_Form = new TEX_ServerAddress_Form;
        EX_ServerDate_Form = new TEX_ServerDate_Form;
        EX_ServerToDo_Form = new TEX_ServerToDo_Form;
        TUN_Exchange_Form::Chooser = [this](const TChoice& c) {
            Hints << c.Hint;
            const int select = c.List->FieldByName(c.SelectField)->Index();
            for (int r = 0; r < c.List->RecordCount(); ++r) {
                c.List->SetRecNo(r + 1);
                c.List->Edit();
                c.List->Fields().at(select)->SetValue(QStringLiteral("T"));
                c.List->Post();
            }
            return true;
        };
        if (!Server.Login())
            qFatal("cannot log in to the test server");
    }
    ~Both()
    {
        TEX_ServerExchange::FaultPoint = nullptr;
        TUN_Exchange_Form::Chooser = nullptr;
        delete EX_ServerToDo_Form;
        delete EX_ServerDate_Form;
        delete EX_ServerAddress_Form;
        delete UN_Exchange_Form;
        KcTest::UnbindMainConnection();
    }
    QStringList Hints;

    QVariant Local(const QString& sql, const QVariantMap& params = {})
    {
        return IBSQL::SelectValue(Transaction(), sql, params);
    }
    QString Addresses(int direction = 0, bool doInsert = true)
    {
        return EX_ServerAddress_Form->ExchangeAddress(direction, doInsert);
    }
};

// An address on either side; the stamp as written.
void AddLocalAddress(IBTransaction* tr, int number, const QString& name, const QString& stamp, const QVariantMap& more = {})
{
    QVariantMap v{{QStringLiteral("ADRNUM"), number}, {QStringLiteral("NACNAM"), name}, {QStringLiteral("SYSDAT"), stamp}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        v.insert(it.key(), it.value());
    QStringList names;
    for (const QString& k : v.keys())
        names << QLatin1Char(':') + k;
    ExecCommitted(tr, QStringLiteral("insert into T_AD00001 (MANDAT, PARNUM, PRIVAT, SYSUSR, %1) values (1, -1, 'F', 'SYSDBA', %2)")
                          .arg(v.keys().join(u','), names.join(u',')),
                  v);
}

QString Text(const QVariant& v) { return v.isNull() ? QStringLiteral("null") : v.toString(); }

} // namespace

class TestServerExchange : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void newestWins_data();
    void newestWins();
    void seriesExceptionsReplaceTheDestinations();
    void copiedExceptionsKeepTheirMoment_data();
    void copiedExceptionsKeepTheirMoment();
    void missingCodeText_data();
    void missingCodeText();
    void personOfACompany();
    void runEndedBetweenTheCommitsDuplicatesNothing_data();
    void runEndedBetweenTheCommitsDuplicatesNothing();
    void failureInsideOneRecordChangesNothing();
    void failureInABlockFromTheServerKeepsTheBlocksBefore();
    void lostConnectionSaysSoAndLosesNothing();
    void deletedLocalRecordsOfferTheirPartners();
    void todosBothWays();
    void twoWorkplacesMeetOnTheServer();
    void personsFollowTheirCompanyBetweenWorkplaces();
    void nextRunWritesOnlyTheChanges();
    void stampsInUtc();
    void storedStampsBecomeMoments();
    void ordinaryUserKeepsTheRules();
    void takenFromTheServerReachesTheGroupware_data();
    void takenFromTheServerReachesTheGroupware();
    void aWriteIntoTheGroupwareIsNoChange();
};

void TestServerExchange::init()
{
    TestBase::init();
    if (!HaveServer())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
}

// A pair made by a first run; then one side or both changed; the next run by
// its direction. Stamps differ down to the database's ten-thousandth of a
// second.
void TestServerExchange::newestWins_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("localStamp");  // empty: unchanged
    QTest::addColumn<QString>("serverStamp"); // empty: unchanged
    QTest::addColumn<QString>("localName");
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("counts"); // DBModify/SVModify
    const QString l = QStringLiteral("2026-03-01 10:00:00.0002");
    const QString s = QStringLiteral("2026-03-01 10:00:00.0001");
    QTest::newRow("both ways, local newer") << 0 << l << s << "L" << "L" << "0/1";
    QTest::newRow("both ways, server newer") << 0 << s << l << "S" << "S" << "1/0";
    QTest::newRow("both ways, equal") << 0 << l << l << "L" << "S" << "0/0";
    QTest::newRow("from the server, local newer") << 1 << l << s << "L" << "S" << "0/0";
    QTest::newRow("from the server, server newer") << 1 << s << l << "S" << "S" << "1/0";
}

void TestServerExchange::newestWins()
{
    QFETCH(int, direction);
    QFETCH(QString, localStamp);
    QFETCH(QString, serverStamp);
    QFETCH(QString, localName);
    QFETCH(QString, serverName);
    QFETCH(QString, counts);
    Both db;
    AddLocalAddress(db.Transaction(), 1, QStringLiteral("Anfang"), QStringLiteral("2026-01-01 08:00:00"));
    QVERIFY(db.Addresses(0).contains(QStringLiteral("1 im Server übernommen")));
    const int partner = db.Server.Value(QStringLiteral("select ADRNUM from T_AD00001 where MANDAT = 2")).toInt();
    // A new server address carries the local SYSDAT exactly.
    QCOMPARE(db.Server.Value(QStringLiteral("select SYSDAT from T_AD00001 where MANDAT = 2")).toDateTime(),
             QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    // The moments of the changes as the exchange compares them (SYSUTC);
    // a write that sets it keeps it.
    ExecCommitted(db.Transaction(), QStringLiteral("update T_AD00001 set NACNAM = 'L', SYSUTC = :S where ADRNUM = 1"),
                  {{QStringLiteral("S"), localStamp}});
    db.Server.Exec(QStringLiteral("update T_AD00001 set NACNAM = 'S', SYSUTC = :S where ADRNUM = :A"),
                   {{QStringLiteral("S"), serverStamp}, {QStringLiteral("A"), partner}});
    EX_ServerAddress_Form->ExchangeAddress(direction, true);
    QCOMPARE(QStringLiteral("%1/%2").arg(EX_ServerAddress_Form->iCountDBModify).arg(EX_ServerAddress_Form->iCountSVModify),
             counts);
    QCOMPARE(db.Local(QStringLiteral("select NACNAM from T_AD00001 where ADRNUM = 1")).toString(), localName);
    QCOMPARE(db.Server.Value(QStringLiteral("select NACNAM from T_AD00001 where ADRNUM = :A"), {{QStringLiteral("A"), partner}})
                 .toString(),
             serverName);
    if (localName == serverName) {
        // Both stamped alike, to the ten-thousandth: the next run changes nothing.
        const QString stamp =
            db.Local(QStringLiteral("select cast(SYSUTC as varchar(30)) || cast(SYSDAT as varchar(30)) from T_AD00001 "
                                    "where ADRNUM = 1"))
                .toString();
        QCOMPARE(db.Server.Value(QStringLiteral("select cast(SYSUTC as varchar(30)) || cast(SYSDAT as varchar(30)) "
                                                "from T_AD00001 where ADRNUM = :A"),
                                 {{QStringLiteral("A"), partner}})
                     .toString(),
                 stamp);
        db.Addresses(0);
        QCOMPARE(EX_ServerAddress_Form->iCountDBModify + EX_ServerAddress_Form->iCountSVModify, 0);
    }
}

// A series master with three exceptions from the server replaces whatever
// exceptions the local master had; a later copy keeps the keys of the
// occurrences that stay.
void TestServerExchange::seriesExceptionsReplaceTheDestinations()
{
    Both db;
    const auto addServer = [&db](int number, int type, const QVariant& parent, int occurrence, const QString& caption) {
        db.Server.Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, CAPTIO, TERTYP, "
                                      "TERPAR, RECINX, PRIVAT, REFTYP, REFNUM) values (2, :N, '<SYSDBA>', "
                                      "'2026-02-01 09:00:00', '2026-02-02 09:00:00', '2026-02-02 10:00:00', :C, :T, :P, :R, "
                                      "'F', 'ALL', -1)"),
                       {{QStringLiteral("N"), number}, {QStringLiteral("C"), caption}, {QStringLiteral("T"), type},
                        {QStringLiteral("P"), parent}, {QStringLiteral("R"), occurrence}});
    };
    addServer(100, 1, QVariant(), 0, QStringLiteral("Serie"));
    addServer(101, 2, 100, 1, QStringLiteral("Eins"));
    addServer(102, 2, 100, 2, QStringLiteral("Zwei"));
    addServer(103, 3, 100, 3, QStringLiteral("Drei"));
    const QString text = EX_ServerDate_Form->ExchangeDate(1);
    QVERIFY2(text.contains(QStringLiteral("1 in kelmar_cm übernommen")), qPrintable(text));
    const int master = db.Local(QStringLiteral("select TERNUM from T_CL00001 where TERPAR is null")).toInt();
    const auto exceptions = [&db, master] {
        QStringList list;
        for (const QVariantList& r : IBSQL::SelectRows(db.Transaction(),
                                                       QStringLiteral("select RECINX, CAPTIO, TERNUM from T_CL00001 "
                                                                      "where TERPAR = :P order by RECINX"),
                                                       {{QStringLiteral("P"), master}}))
            list << QStringLiteral("%1 %2 #%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return list;
    };
    const QStringList first = exceptions();
    QCOMPARE(first.size(), 3);
    QVERIFY(first.at(0).startsWith(QStringLiteral("1 Eins")));
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_CL00001")).toInt(), 4);

    // The server's series changes: occurrence 3 goes, 4 comes, 1 changes.
    db.Server.Exec(QStringLiteral("delete from T_CL00001 where TERNUM = 103"));
    addServer(104, 2, 100, 4, QStringLiteral("Vier"));
    db.Server.Exec(QStringLiteral("update T_CL00001 set CAPTIO = 'Eins neu' where TERNUM = 101"));
    // (The changes of its occurrences already made the series newer; a
    // minute later still, whatever the clock did meanwhile.)
    db.Server.Exec(QStringLiteral("update T_CL00001 set SYSDAT = dateadd(1 minute to current_timestamp) where TERNUM = 100"));
    EX_ServerDate_Form->ExchangeDate(1);
    const QStringList second = exceptions();
    QCOMPARE(second.size(), 3);
    QVERIFY2(second.at(0).startsWith(QStringLiteral("1 Eins neu")), qPrintable(second.join(u'|')));
    QVERIFY(second.at(2).startsWith(QStringLiteral("4 Vier")));
    // The occurrences that stayed kept their keys.
    QCOMPARE(second.at(0).section(u'#', 1), first.at(0).section(u'#', 1));
    QCOMPARE(second.at(1), first.at(1));
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_CL00001")).toInt(), 4);
}

void TestServerExchange::copiedExceptionsKeepTheirMoment_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<bool>("fromServer");
    for (const char* zone : {"Europe/Berlin", "America/New_York"})
        for (const bool fromServer : {false, true})
            QTest::addRow("here %s, %s", zone, fromServer ? "from the server" : "to the server")
                << QByteArray(zone) << fromServer;
}

// A series with a moved and a deleted occurrence, stamped by its database
// as a window leaves it (its wall-clock time in SYSDAT, the moment in
// SYSUTC), is copied to the other database: every row arrives with the
// moment it has, in UTC, whatever zone either machine runs in.
void TestServerExchange::copiedExceptionsKeepTheirMoment()
{
    QFETCH(QByteArray, zone);
    QFETCH(bool, fromServer);
    const KcTest::ZoneScope inZone(zone);
    Both db;
    const QString insert = QStringLiteral(
        "insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERUSR, SYSDAT, TERSTR, TEREND, CAPTIO, TERTYP, TERPAR, RECINX, "
        "PRIVAT, REFTYP, REFNUM) values (:M, :N, '<SYSDBA>', 'SYSDBA', current_timestamp, '2026-02-02 09:00:00', "
        "'2026-02-02 10:00:00', :C, :T, :P, :R, 'F', 'ALL', -1)");
    const auto add = [&](int number, int type, const QVariant& parent, int occurrence, const QString& caption) {
        QVariantMap v{{QStringLiteral("M"), fromServer ? 2 : 1}, {QStringLiteral("N"), number},
                      {QStringLiteral("C"), caption}, {QStringLiteral("T"), type}, {QStringLiteral("P"), parent},
                      {QStringLiteral("R"), occurrence}};
        if (fromServer)
            db.Server.Exec(insert, v);
        else
            ExecCommitted(db.Transaction(), insert, v);
    };
    add(100, 1, QVariant(), 0, QStringLiteral("Serie"));
    add(101, 2, 100, 1, QStringLiteral("Verschoben"));
    add(102, 3, 100, 2, QStringLiteral("Ausgefallen"));
    const QString text = EX_ServerDate_Form->ExchangeDate(fromServer ? 1 : 0);
    QVERIFY2(text.contains(fromServer ? QStringLiteral("1 in kelmar_cm übernommen") : QStringLiteral("1 im Server übernommen")),
             qPrintable(text));
    // Each row's occurrence (the series' own: -1) with its moment.
    const QString moments = QStringLiteral("select coalesce(RECINX, -1) || ' ' || cast(SYSUTC as varchar(24)) "
                                           "from T_CL00001 where MANDAT = :M order by TERPAR nulls first, RECINX");
    const auto local = [&] {
        QStringList list;
        for (const QVariantList& r : IBSQL::SelectRows(db.Transaction(), moments, {{QStringLiteral("M"), 1}}))
            list << r[0].toString();
        return list;
    };
    QStringList server;
    for (const QVariantList& r : db.Server.Rows(moments, {{QStringLiteral("M"), 2}}))
        server << r[0].toString();
    QCOMPARE(local().size(), 3);
    QCOMPARE(local(), server);
}

// A server address whose salutation the local tenant lacks.
void TestServerExchange::missingCodeText_data()
{
    QTest::addColumn<bool>("doInsert");
    QTest::addColumn<QString>("salutation"); // local ANRTXT afterwards
    QTest::addColumn<int>("codes");
    QTest::newRow("added") << true << "Exzellenz" << 2;
    QTest::newRow("left out") << false << "null" << 1;
}

void TestServerExchange::missingCodeText()
{
    QFETCH(bool, doInsert);
    QFETCH(QString, salutation);
    QFETCH(int, codes);
    Both db;
    ExecCommitted(db.Transaction(), QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 7, 'Herr')"));
    db.Server.Exec(QStringLiteral("insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (2, 1, 'Exzellenz')"));
    db.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE, SYSUSR, SYSDAT, PRIVAT) "
                                  "values (2, 5, -1, 'Graf', 1, 'SYSDBA', '2026-01-01 08:00:00', 'F')"));
    db.Addresses(1, doInsert);
    QCOMPARE(Text(db.Local(QStringLiteral("select ANRTXT from T_AD00001 where NACNAM = 'Graf'"))), salutation);
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_ST00100 where MANDAT = 1")).toInt(), codes);
    if (doInsert) // the next code of the tenant
        QCOMPARE(db.Local(QStringLiteral("select ANREDE from T_AD00001 where NACNAM = 'Graf'")).toInt(), 8);
}

// A person of a company on the server arrives under the local partner of its
// company (listed before the company or after it); an update into a local
// person keeps its company's name.
void TestServerExchange::personOfACompany()
{
    Both db;
    db.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM, SYSUSR, SYSDAT, PRIVAT) "
                                  "values (2, 1, 2, 'Werk GmbH', 'Roth', 'SYSDBA', '2026-01-01 08:00:00', 'F')"));
    db.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM, NACNAM, SYSUSR, SYSDAT, PRIVAT) "
                                  "values (2, 2, -1, 'Werk GmbH', null, 'SYSDBA', '2026-01-01 08:00:00', 'F')"));
    ExecCommitted(db.Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, PRIVAT, SYSUSR) "
                                                   "values (1, 1, -1, 'Schon da', 'T', 'SYSDBA')"));
    db.Addresses(1);
    const int company = db.Local(QStringLiteral("select ADRNUM from T_AD00001 where NACNAM is null")).toInt();
    QVERIFY(company != 1 && company != 2);
    QCOMPARE(db.Local(QStringLiteral("select PARNUM || HASPAR from T_AD00001 where NACNAM = 'Roth'")).toString(),
             QString::number(company) + QStringLiteral("T"));
    QCOMPARE(db.Local(QStringLiteral("select FIRNAM from T_AD00001 where NACNAM = 'Roth'")).toString(), QStringLiteral("Werk GmbH"));
    ExecCommitted(db.Transaction(), QStringLiteral("update T_AD00001 set FIRNAM = 'Hier AG' where NACNAM = 'Roth'"));
    // The server's change comes later than the local one.
    db.Server.Exec(QStringLiteral("update T_AD00001 set FIRNAM = 'Anders', VORNAM = 'Uta', "
                                  "SYSDAT = dateadd(1 minute to current_timestamp) where ADRNUM = 1"));
    db.Addresses(1);
    QCOMPARE(db.Local(QStringLiteral("select FIRNAM from T_AD00001 where NACNAM = 'Roth'")).toString(), QStringLiteral("Hier AG"));
    QCOMPARE(db.Local(QStringLiteral("select VORNAM || PARNUM from T_AD00001 where NACNAM = 'Roth'")).toString(),
             QStringLiteral("Uta") + QString::number(company));
}

// New local addresses go out, in blocks; the run ends at a point between
// the writes of a block; the next run leaves exactly one server record per
// address, paired.
void TestServerExchange::runEndedBetweenTheCommitsDuplicatesNothing_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("serverAfterBreak");
    QTest::newRow("pair marked, server record not written") << "pending" << 1 << 500 << 0;
    QTest::newRow("server committed, pair not completed") << "server" << 1 << 500 << 1;
    QTest::newRow("block of pairs marked") << "pending" << 5 << 2 << 0;
    QTest::newRow("midway through a block's server records") << "written" << 5 << 2 << 0;
    QTest::newRow("first block on the server, its pairs not completed") << "server" << 5 << 2 << 2;
}

void TestServerExchange::runEndedBetweenTheCommitsDuplicatesNothing()
{
    QFETCH(QString, point);
    QFETCH(int, addresses);
    QFETCH(int, blockSize);
    QFETCH(int, serverAfterBreak);
    Both db;
    for (int i = 1; i <= addresses; ++i)
        AddLocalAddress(db.Transaction(), i, QStringLiteral("Einmal %1").arg(i), QStringLiteral("2026-01-01 08:00:00"));
    TEX_ServerExchange::BlockSize = blockSize;
    TEX_ServerExchange::FaultPoint = [point](const char* at) {
        if (point == QLatin1String(at))
            throw std::runtime_error("ended");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.Addresses(0));
    TEX_ServerExchange::FaultPoint = nullptr;
    const QString count = QStringLiteral("select count(*) from T_AD00001 where MANDAT = 2");
    QCOMPARE(db.Server.Value(count).toInt(), serverAfterBreak);
    db.Addresses(0);
    QCOMPARE(db.Server.Value(count).toInt(), addresses);
    db.Addresses(0);
    QCOMPARE(db.Server.Value(count).toInt(), addresses);
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_AD00001")).toInt(), addresses);
    // Each address paired with the server record of its name, completed.
    const QList<QVariantList> pairs = IBSQL::SelectRows(
        db.Transaction(), QStringLiteral("select A.NACNAM, E.SYNNUM, E.SYNPEN from T_EX00001 E join T_AD00001 A "
                                         "on A.MANDAT = E.MANDAT and A.ADRNUM = E.ADRNUM order by A.NACNAM"));
    QCOMPARE(pairs.size(), addresses);
    for (const QVariantList& pair : pairs) {
        QCOMPARE(db.Server.Value(QStringLiteral("select NACNAM from T_AD00001 where MANDAT = 2 and ADRNUM = %1")
                                     .arg(pair[1].toString().toInt()))
                     .toString(),
                 pair[0].toString());
        QCOMPARE(pair[2].toString(), QStringLiteral("F"));
    }
}

// A server series arriving as a new local record fails after its master and
// exceptions were written: neither they nor a pair stay, and the error goes
// on with its message.
void TestServerExchange::failureInsideOneRecordChangesNothing()
{
    Both db;
    db.Server.Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, CAPTIO, TERTYP, "
                                  "PRIVAT, REFTYP, REFNUM) values (2, 1, '<SYSDBA>', '2026-02-01 09:00:00', "
                                  "'2026-02-02 09:00:00', '2026-02-02 10:00:00', 'Serie', 1, 'F', 'ALL', -1)"));
    db.Server.Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, CAPTIO, TERTYP, "
                                  "TERPAR, RECINX, PRIVAT, REFTYP, REFNUM) values (2, 2, '<SYSDBA>', '2026-02-01 09:00:00', "
                                  "'2026-02-03 09:00:00', '2026-02-03 10:00:00', 'Eins', 2, 1, 1, 'F', 'ALL', -1)"));
    TEX_ServerExchange::FaultPoint = [](const char* at) {
        if (QLatin1String(at) == QLatin1String("copied"))
            throw std::runtime_error("Die Festplatte ist voll.");
    };
    try {
        EX_ServerDate_Form->ExchangeDate(0);
        QFAIL("the run went on");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Die Festplatte ist voll."));
    }
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_CL00001")).toInt(), 0);
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_EX00010 where SYNNUM is not null")).toInt(), 0);
    QCOMPARE(db.Server.Value(QStringLiteral("select count(*) from T_CL00001")).toInt(), 2);
}

// Server addresses arriving in blocks of two; the third fails: the first
// block stays with its pairs, the failed one leaves nothing, and the next
// run brings each address once.
void TestServerExchange::failureInABlockFromTheServerKeepsTheBlocksBefore()
{
    Both db;
    for (int i = 1; i <= 3; ++i)
        db.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, SYSUSR, SYSDAT, PRIVAT) "
                                      "values (2, %1, -1, 'Server %1', 'SYSDBA', '2026-01-01 08:00:00', 'F')")
                           .arg(i));
    TEX_ServerExchange::BlockSize = 2;
    int copies = 0;
    TEX_ServerExchange::FaultPoint = [&copies](const char* at) {
        if (QLatin1String(at) == QLatin1String("copied") && ++copies == 3)
            throw std::runtime_error("ended");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.Addresses(1));
    TEX_ServerExchange::FaultPoint = nullptr;
    const QString pairs = QStringLiteral("select count(*) from T_EX00001 E join T_AD00001 A on A.MANDAT = E.MANDAT "
                                         "and A.ADRNUM = E.ADRNUM where E.SYNNUM is not null");
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_AD00001")).toInt(), 2);
    QCOMPARE(db.Local(pairs).toInt(), 2);
    db.Addresses(1);
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_AD00001")).toInt(), 3);
    QCOMPARE(db.Local(pairs).toInt(), 3);
}

// The server goes away while a local address is going out: the user reads
// why; nothing is lost and, logged in again, the next run completes it once.
void TestServerExchange::lostConnectionSaysSoAndLosesNothing()
{
    Both db;
    AddLocalAddress(db.Transaction(), 1, QStringLiteral("Weg"), QStringLiteral("2026-01-01 08:00:00"));
    TEX_ServerExchange::FaultPoint = [&db](const char* at) {
        if (QLatin1String(at) == QLatin1String("pending"))
            db.Server.DropOtherConnections();
    };
    KcTest::BoxAnswerer boxes;
    QCOMPARE(db.Addresses(0), QString());
    TEX_ServerExchange::FaultPoint = nullptr;
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().contains(QStringLiteral("Die Verbindung zum Server wurde unterbrochen")),
             qPrintable(boxes.Texts.first()));
    QVERIFY(!db.Server.Module.IBDatabaseServer->Connected());
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_AD00001")).toInt(), 1);
    QVERIFY(db.Server.Login());
    db.Addresses(0);
    QCOMPARE(db.Server.Value(QStringLiteral("select count(*) from T_AD00001 where MANDAT = 2")).toInt(), 1);
    QCOMPARE(db.Server.Value(QStringLiteral("select NACNAM from T_AD00001 where MANDAT = 2")).toString(), QStringLiteral("Weg"));
}

// A paired local address deleted: the next run in both directions lists its
// server partner; confirmed, the partner and the pair go.
void TestServerExchange::deletedLocalRecordsOfferTheirPartners()
{
    Both db;
    AddLocalAddress(db.Transaction(), 1, QStringLiteral("Alt"), QStringLiteral("2026-01-01 08:00:00"));
    db.Addresses(0);
    ExecCommitted(db.Transaction(), QStringLiteral("delete from T_AD00001 where ADRNUM = 1"));
    db.Addresses(1);
    QVERIFY(db.Hints.isEmpty()); // only from the server: not offered
    const QString text = db.Addresses(0);
    QCOMPARE(db.Hints.size(), 1);
    QCOMPARE(db.Hints.first(), QStringLiteral("Es gibt Adressen auf dem Server, die nicht in kelmar_cm vorhanden sind."));
    QVERIFY2(text.contains(QStringLiteral("1 im Server gelöscht")), qPrintable(text));
    QCOMPARE(db.Server.Value(QStringLiteral("select count(*) from T_AD00001 where MANDAT = 2")).toInt(), 0);
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_EX00001")).toInt(), 0);
}

// To-dos both ways, their topic by its text; the count text of both directions.
void TestServerExchange::todosBothWays()
{
    Both db;
    ExecCommitted(db.Transaction(), QStringLiteral("insert into T_ST00400 (MANDAT, AUFTHE, AUTTXT) values (1, 3, 'Rückruf')"));
    ExecCommitted(db.Transaction(), QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, AUFTHE, "
                                                   "PRIVAT, ISHIDD, ISERLE, ALLDAY, REMACT, REFTYP, REFNUM) values (1, 1, "
                                                   "'Anrufen', 'SYSDBA', '2026-01-01 08:00:00', 3, 'F', 'F', 'F', 'T', "
                                                   "'F', 'ALL', -1)"));
    db.Server.Exec(QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, PRIVAT, ISHIDD, ISERLE, "
                                  "ALLDAY, REMACT, REFTYP, REFNUM) values (2, 9, 'Vom Server', 'SYSDBA', "
                                  "'2026-01-01 08:00:00', 'F', 'F', 'F', 'T', 'F', 'ALL', -1)"));
    const QString text = EX_ServerToDo_Form->ExchangeToDo(0, true);
    QCOMPARE(text, QStringLiteral("Aufgaben:\r\n1 in kelmar_cm übernommen\r\n0 in kelmar_cm aktualisiert\r\n"
                                  "0 in kelmar_cm gelöscht\r\n1 im Server übernommen\r\n0 im Server aktualisiert\r\n"
                                  "0 im Server gelöscht\r\n"));
    QCOMPARE(db.Server.Value(QStringLiteral("select AUTTXT from T_TD00001 where AUFTXT = 'Anrufen'")).toString(),
             QStringLiteral("Rückruf"));
    QCOMPARE(db.Local(QStringLiteral("select count(*) from T_TD00001")).toInt(), 2);
}

// Two workplaces, each with a database of its own, exchange through the
// server's tenant: what one sends the other receives, and a change made at
// the second comes back to the first.
void TestServerExchange::twoWorkplacesMeetOnTheServer()
{
    Both first;
    AddLocalAddress(first.Transaction(), 1, QStringLiteral("Meier"), QStringLiteral("2026-01-01 08:00:00"));
    ExecCommitted(first.Transaction(), QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, "
                                                      "CAPTIO, TERTYP, PRIVAT, REFTYP, REFNUM) values (1, 1, '<SYSDBA>', "
                                                      "'2026-01-01 08:00:00', '2026-03-02 09:00:00', "
                                                      "'2026-03-02 10:00:00', 'Besprechung', 0, 'F', 'ALL', -1)"));
    first.Addresses(0);
    EX_ServerDate_Form->ExchangeDate(0);
    const auto useWorkplace = [](KcTest::TestDatabase& db) {
        MainConnector.Database = db.Database();
        MainConnector.Transaction = db.Transaction();
    };
    KcTest::TestDatabase second;
    useWorkplace(second);
    // The second workplace's calendar is open while the run writes.
    TUN_Scheduler_Form calendar;
    UN_Scheduler_Form = &calendar;
    const struct Forget {
        ~Forget() { UN_Scheduler_Form = nullptr; }
    } forget;
    calendar.OpenScheduler();
    QCOMPARE(calendar.SchedulerDBStorage->EventCount(), 0);
    QVERIFY(first.Addresses(0).contains(QStringLiteral("1 in kelmar_cm übernommen")));
    QVERIFY(EX_ServerDate_Form->ExchangeDate(0).contains(QStringLiteral("1 in kelmar_cm übernommen")));
    QCOMPARE(calendar.SchedulerDBStorage->EventCount(), 1);
    QCOMPARE(IBSQL::SelectValue(second.Transaction(), QStringLiteral("select CAPTIO from T_CL00001")).toString(),
             QStringLiteral("Besprechung"));
    ExecCommitted(second.Transaction(), QStringLiteral("update T_AD00001 set VORNAM = 'Jana', SYSDAT = '2026-02-01 08:00:00'"));
    first.Addresses(0);
    useWorkplace(first);
    QVERIFY(first.Addresses(0).contains(QStringLiteral("1 in kelmar_cm aktualisiert")));
    QCOMPARE(first.Local(QStringLiteral("select VORNAM from T_AD00001 where ADRNUM = 1")).toString(), QStringLiteral("Jana"));
}

// A person and its company entered at one workplace reach the other one
// linked, under the numbers each database gives them; a person taken out of
// its company stands alone on the other side too.
void TestServerExchange::personsFollowTheirCompanyBetweenWorkplaces()
{
    Both first;
    AddLocalAddress(first.Transaction(), 7, QStringLiteral("Roth"), QStringLiteral("2026-01-01 08:00:00"),
                    {{QStringLiteral("FIRNAM"), QStringLiteral("Werk GmbH")}});
    AddLocalAddress(first.Transaction(), 8, QString(), QStringLiteral("2026-01-01 08:00:00"),
                    {{QStringLiteral("FIRNAM"), QStringLiteral("Werk GmbH")}});
    ExecCommitted(first.Transaction(), QStringLiteral("update T_AD00001 set NACNAM = null where ADRNUM = 8"));
    ExecCommitted(first.Transaction(), QStringLiteral("update T_AD00001 set PARNUM = 8 where ADRNUM = 7"));
    first.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT) "
                                     "values (2, 1, -1, 'Fremd', 'T', 'NIEMAND', '2026-01-01 08:00:00')"));
    QVERIFY(first.Addresses(0).contains(QStringLiteral("2 im Server übernommen")));
    const auto serverCompany = [&first](const char* name) {
        return first.Server.Value(QStringLiteral("select PARNUM from T_AD00001 where MANDAT = 2 and NACNAM = '%1'")
                                      .arg(QLatin1String(name)))
            .toInt();
    };
    const int company =
        first.Server.Value(QStringLiteral("select ADRNUM from T_AD00001 where MANDAT = 2 and NACNAM is null")).toInt();
    QVERIFY(company != 8);
    QCOMPARE(serverCompany("Roth"), company);

    KcTest::TestDatabase second;
    MainConnector.Database = second.Database();
    MainConnector.Transaction = second.Transaction();
    QVERIFY(first.Addresses(0).contains(QStringLiteral("2 in kelmar_cm übernommen")));
    QCOMPARE(IBSQL::SelectValue(second.Transaction(), QStringLiteral("select P.NACNAM || '/' || P.HASPAR || '/' || C.FIRNAM "
                                                                     "from T_AD00001 P join T_AD00001 C on C.MANDAT = P.MANDAT "
                                                                     "and C.ADRNUM = P.PARNUM"))
                 .toString(),
             QStringLiteral("Roth/T/Werk GmbH"));

    ExecCommitted(second.Transaction(),
                  QStringLiteral("update T_AD00001 set PARNUM = -1 where NACNAM = 'Roth'"));
    first.Addresses(0);
    QCOMPARE(serverCompany("Roth"), -1);
    MainConnector.Database = first.Database();
    MainConnector.Transaction = first.Transaction();
    first.Addresses(0);
    QCOMPARE(first.Local(QStringLiteral("select PARNUM from T_AD00001 where ADRNUM = 7")).toInt(), -1);
}

// Each database stamps a change with its moment in UTC, whatever zone its
// machine runs in (here the local engine in the suite's zone, the server in
// its own); a write that sets the moment itself keeps it, and an exchange's
// write takes it from the time it gives the record.
void TestServerExchange::stampsInUtc()
{
    Both db;
    QCOMPARE(db.Local(QStringLiteral("select rdb$get_context('USER_SESSION', 'KC_UTCOFS') from rdb$database")).toInt(),
             QDateTime::currentDateTime().offsetFromUtc() / 60);
    ExecCommitted(db.Transaction(), QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, PRIVAT, SYSUSR, "
                                                   "SYSDAT) values (1, 1, -1, 'Hier', 'F', 'SYSDBA', '2020-01-01 08:00:00')"));
    db.Server.Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT) "
                                  "values (2, 1, -1, 'Dort', 'F', 'SYSDBA', '2020-01-01 08:00:00')"));
    const QVariantMap now{{QStringLiteral("NOW"),
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    const QString away = QStringLiteral("select abs(datediff(second from SYSUTC to cast(:NOW as timestamp))) from T_AD00001 "
                                        "where ADRNUM = 1");
    QVERIFY(db.Local(away, now).toInt() <= 120);
    QVERIFY(db.Server.Value(away, now).toInt() <= 120);
    ExecCommitted(db.Transaction(), QStringLiteral("update T_AD00001 set SYSUTC = '2021-02-03 04:05:06' where ADRNUM = 1"));
    QCOMPARE(db.Local(QStringLiteral("select cast(SYSUTC as varchar(24)) from T_AD00001")).toString(),
             QStringLiteral("2021-02-03 04:05:06.0000"));
    {
        const TSyncWriteScope sync(db.Transaction());
        ExecCommitted(db.Transaction(), QStringLiteral("update T_AD00001 set SYSDAT = '2022-06-01 12:00:00' where ADRNUM = 1"));
    }
    QCOMPARE(db.Local(QStringLiteral("select datediff(minute from SYSUTC to SYSDAT) from T_AD00001")).toInt(),
             QDateTime::currentDateTime().offsetFromUtc() / 60);
}

// The upgrade turns the stamps kept so far (wall-clock times of the
// database's machine) into moments by the database's offset from UTC, on
// either side; SYSDAT stays.
void TestServerExchange::storedStampsBecomeMoments()
{
    KcTest::TestDatabase local;
    KcTest::ServerPeer server;
    const QString insert = QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT) "
                                          "values (1, 1, -1, 'Alt', 'F', 'SYSDBA', '2026-01-10 12:00:00')");
    // As an older version left it (an import's write keeps SYSDAT).
    const QString older = QStringLiteral("execute block as declare r integer; begin "
                                         "r = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); "
                                         "update T_AD00001 set SYSUTC = null; end");
    const QString version = QStringLiteral("update T_SY10000 set VERSIO = '1.55.0'");
    for (const QString& sql : {insert, older, version})
        IBSQL::Exec(local.Transaction(), sql);
    local.Transaction()->Commit();
    for (const QString& sql : {QString(insert).replace(QStringLiteral("values (1,"), QStringLiteral("values (2,")), older,
                               version})
        server.Exec(sql);
    server.AdminTr.Commit();
    ApplySchema(local.Database(), DeliveredSchemaScripts(), QStringLiteral("1.55.0"), QStringLiteral(KC_DATABASE_VERSION));
    ApplySchema(server.Admin.get(), DeliveredSchemaScripts(), QStringLiteral("1.55.0"), QStringLiteral(KC_DATABASE_VERSION));
    local.Transaction()->StartTransaction();
    server.AdminTr.StartTransaction();
    const QString shift = QStringLiteral("select datediff(minute from SYSUTC to SYSDAT) || ' ' || cast(SYSDAT as varchar(24)) "
                                         "from T_AD00001");
    const QString offset = QStringLiteral("select rdb$get_context('USER_SESSION', 'KC_UTCOFS') from rdb$database");
    QCOMPARE(IBSQL::SelectValue(local.Transaction(), shift).toString(),
             QStringLiteral("%1 2026-01-10 12:00:00.0000").arg(QDateTime::currentDateTime().offsetFromUtc() / 60));
    QCOMPARE(server.Value(shift).toString(),
             QStringLiteral("%1 2026-01-10 12:00:00.0000").arg(server.Value(offset).toInt()));
}

void TestServerExchange::takenFromTheServerReachesTheGroupware_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("serverZone");
    QTest::newRow("here Berlin, changed in New York") << QByteArrayLiteral("Europe/Berlin")
                                                      << QByteArrayLiteral("America/New_York");
    QTest::newRow("here New York, changed in Berlin") << QByteArrayLiteral("America/New_York")
                                                      << QByteArrayLiteral("Europe/Berlin");
}

// An address changed on the server by a workplace in another zone (its
// wall-clock time in SYSDAT, the moment in SYSUTC) is taken over here and
// goes on to the groupware folder; a later edit in the folder then comes
// back and is not overwritten by the change from the server. The groupware
// exchange compares the moments, not the other zone's wall-clock time.
void TestServerExchange::takenFromTheServerReachesTheGroupware()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, serverZone);
    const KcTest::ZoneScope inZone(zone);
    Both db;
    TEX_OutlookAddress_Form groupware;
    QTemporaryDir dir;
    const auto toGroupware = [&] {
        Pim::TPimFolderStore store(dir.path());
        return groupware.ExchangeAddress(store, 0, false, QString());
    };
    AddLocalAddress(db.Transaction(), 1, QStringLiteral("Alt"), QStringLiteral("2026-01-05 08:00:00"));
    db.Addresses(0);
    QCOMPARE(db.Server.Value(QStringLiteral("select NACNAM from T_AD00001 where MANDAT = 2")).toString(), QStringLiteral("Alt"));
    QVERIFY2(toGroupware().contains(QStringLiteral("1 in Groupware übernommen")), "first groupware run");

    // Changed on the server a second later, stamped by a machine in the other zone.
    QTest::qWait(1100);
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const QDateTime wall = moment.toTimeZone(QTimeZone(serverZone));
    db.Server.Exec(QStringLiteral("update T_AD00001 set NACNAM = 'Neu', SYSDAT = :WALL, SYSUTC = :UTC where MANDAT = 2"),
                   {{QStringLiteral("WALL"), QDateTime(wall.date(), wall.time(), Qt::UTC)}, {QStringLiteral("UTC"), moment}});
    QVERIFY(db.Addresses(0).contains(QStringLiteral("1 in kelmar_cm aktualisiert")));
    QCOMPARE(db.Local(QStringLiteral("select NACNAM from T_AD00001")).toString(), QStringLiteral("Neu"));
    const QString out = toGroupware();
    QVERIFY2(out.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(out));
    {
        Pim::TPimFolderStore store(dir.path());
        store.Connect();
        store.OpenFolder(Pim::TPimFolder::Contacts);
        QCOMPARE(store.Count(Pim::TPimFolder::Contacts), 1);
        Pim::TPimItem card = store.Item(Pim::TPimFolder::Contacts, 1);
        QCOMPARE(card.Contact().LastName, QStringLiteral("Neu"));
        // Edited in the folder a second later.
        QTest::qWait(1100);
        card.Contact().LastName = QStringLiteral("Neuer");
        store.Save(card);
    }
    const QString in = toGroupware();
    QVERIFY2(in.contains(QStringLiteral("1 in kelmar_cm aktualisiert")), qPrintable(in));
    QCOMPARE(db.Local(QStringLiteral("select NACNAM from T_AD00001")).toString(), QStringLiteral("Neuer"));
}

// An address changed here, and a second later on the server (a colleague's
// change); the change here goes to the groupware folder afterwards. The
// write into the folder is no change of the address: the server's later
// change still wins the server exchange and then reaches the folder; after
// that, neither exchange finds anything to do.
void TestServerExchange::aWriteIntoTheGroupwareIsNoChange()
{
    Both db;
    TEX_OutlookAddress_Form groupware;
    QTemporaryDir dir;
    const auto toGroupware = [&] {
        Pim::TPimFolderStore store(dir.path());
        return groupware.ExchangeAddress(store, 0, false, QString());
    };
    AddLocalAddress(db.Transaction(), 1, QStringLiteral("Alt"), QStringLiteral("2026-01-05 08:00:00"));
    db.Addresses(0);
    QVERIFY2(toGroupware().contains(QStringLiteral("1 in Groupware übernommen")), "first groupware run");

    QTest::qWait(1100);
    ExecCommitted(db.Transaction(), QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn' where ADRNUM = 1"));
    const QDateTime changed = db.Local(QStringLiteral("select SYSUTC from T_AD00001 where ADRNUM = 1")).toDateTime();
    const QDateTime later = QDateTime(changed.date(), changed.time(), Qt::UTC).addSecs(1);
    db.Server.Exec(QStringLiteral("update T_AD00001 set NACNAM = 'Neu', SYSUTC = :UTC where MANDAT = 2"),
                   {{QStringLiteral("UTC"), later}});
    // The groupware run comes after both changes.
    QTest::qWait(2100);
    const QString out = toGroupware();
    QVERIFY2(out.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(out));
    const QString server = db.Addresses(0);
    QVERIFY2(server.contains(QStringLiteral("1 in kelmar_cm aktualisiert"))
                 && server.contains(QStringLiteral("0 im Server aktualisiert")),
             qPrintable(server));
    QCOMPARE(db.Local(QStringLiteral("select NACNAM from T_AD00001")).toString(), QStringLiteral("Neu"));
    QCOMPARE(db.Server.Value(QStringLiteral("select NACNAM from T_AD00001 where MANDAT = 2")).toString(), QStringLiteral("Neu"));
    const QString back = toGroupware();
    QVERIFY2(back.contains(QStringLiteral("1 in Groupware aktualisiert")), qPrintable(back));
    for (int run = 0; run < 2; ++run) {
        const QString again = db.Addresses(0) + toGroupware();
        QVERIFY2(!again.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* i[nm] "), QRegularExpression::MultilineOption)),
                 qPrintable(again));
    }
    Pim::TPimFolderStore store(dir.path());
    store.Connect();
    store.OpenFolder(Pim::TPimFolder::Contacts);
    QCOMPARE(store.Count(Pim::TPimFolder::Contacts), 1);
    QCOMPARE(store.Item(Pim::TPimFolder::Contacts, 1).Contact().LastName, QStringLiteral("Neu"));
}

KC_TEST_MAIN(TestServerExchange)
// After a full exchange of addresses, appointments and to-dos, a run with
// one change of each kind writes the changed records alone: no pair is
// written again, neither by the preparation nor by the run.
void TestServerExchange::nextRunWritesOnlyTheChanges()
{
    Both db;
    IBTransaction* tr = db.Transaction();
    for (int i = 1; i <= 3; ++i) {
        const QVariantMap n{{QStringLiteral("N"), i}};
        AddLocalAddress(tr, i, QStringLiteral("Adresse %1").arg(i), QStringLiteral("2026-01-01 08:00:00"));
        ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, CAPTIO, "
                                         "TERTYP, PRIVAT, STATUS, REFTYP, REFNUM) values (1, :N, '<SYSDBA>', "
                                         "'2026-01-01 08:00:00', '2026-01-05 09:00:00', '2026-01-05 10:00:00', 'Termin', 0, "
                                         "'F', 0, 'ALL', -1)"),
                      n);
        ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, PRIVAT, ISHIDD, "
                                         "ISERLE, ALLDAY, REMACT, REFTYP, REFNUM) values (1, :N, 'Aufgabe', 'SYSDBA', "
                                         "'2026-01-01 08:00:00', 'F', 'F', 'F', 'T', 'F', 'ALL', -1)"),
                      n);
    }
    const auto exchange = [] {
        EX_ServerAddress_Form->ExchangeAddress(0, true);
        EX_ServerDate_Form->ExchangeDate(0);
        EX_ServerToDo_Form->ExchangeToDo(0, true);
        return EX_ServerAddress_Form->iCountSVAdd + EX_ServerDate_Form->iCountSVAdd + EX_ServerToDo_Form->iCountSVAdd
            + 100 * (EX_ServerAddress_Form->iCountSVModify + EX_ServerDate_Form->iCountSVModify
                     + EX_ServerToDo_Form->iCountSVModify);
    };
    QCOMPARE(exchange(), 9);

    // Every write of a pair from now on is counted.
    ExecCommitted(tr, QStringLiteral("create sequence KC_PAIR_WRITES"));
    for (const char* table : {"T_EX00001", "T_EX00010", "T_EX00020"})
        ExecCommitted(tr, QStringLiteral("create trigger KC_%1_WRITES for %1 after insert or update or delete as "
                                         "declare N bigint; begin N = gen_id(KC_PAIR_WRITES, 1); end")
                              .arg(QLatin1String(table)));
    const QString stamp = QStringLiteral("2026-02-01 08:00:00");
    ExecCommitted(tr, QStringLiteral("update T_AD00001 set NACNAM = 'Neu', SYSDAT = :S where ADRNUM = 2"),
                  {{QStringLiteral("S"), stamp}});
    ExecCommitted(tr, QStringLiteral("update T_CL00001 set CAPTIO = 'Neu', SYSDAT = :S where TERNUM = 2"),
                  {{QStringLiteral("S"), stamp}});
    ExecCommitted(tr, QStringLiteral("update T_TD00001 set AUFTXT = 'Neu', SYSDAT = :S where AUFNUM = 2"),
                  {{QStringLiteral("S"), stamp}});
    QCOMPARE(exchange(), 300);
    QCOMPARE(db.Local(QStringLiteral("select gen_id(KC_PAIR_WRITES, 0) from RDB$DATABASE")).toInt(), 0);
    QCOMPARE(db.Server.Value(QStringLiteral("select count(*) from T_CL00001 where MANDAT = 2 and CAPTIO = 'Neu'")).toInt(), 1);
    QCOMPARE(exchange(), 0);
    QCOMPARE(db.Local(QStringLiteral("select gen_id(KC_PAIR_WRITES, 0) from RDB$DATABASE")).toInt(), 0);
}

// An ordinary user on the server: what the database's rules keep him from
// changing or deleting there (appointments and a to-do the administrator
// created, in which he only takes part) stays as it is on both sides and is
// named in the run's text with the rule's sentence; the run goes on with the
// other records. (The local database is the administrator's, who takes part
// in the appointments too.)
void TestServerExchange::ordinaryUserKeepsTheRules()
{
    Both db;
    KcTest::FramedUser user(db.Server);
    user.Grant(QStringLiteral("select, insert, update, delete"),
               {QStringLiteral("T_CL00001"), QStringLiteral("T_TD00001"), QStringLiteral("T_AD00001")});
    user.Grant(QStringLiteral("select"), {QStringLiteral("T_UR00001"), QStringLiteral("T_UR00002"), QStringLiteral("T_ST00400")});
    user.GrantExecute({QStringLiteral("P_CL00001N"), QStringLiteral("P_TD00001N"), QStringLiteral("P_AD00001N"),
                       QStringLiteral("P_UR00002A"), QStringLiteral("P_UR00002B")});
    db.Server.Exec(QStringLiteral("insert into T_UR00005 (MANDAT, SYSUSR, RIGHTO) values (2, :U, 'ReadWrite')"),
                   {{QStringLiteral("U"), user.Name}});
    const QVariantMap participants{{QStringLiteral("U"), QStringLiteral("<%1><SYSDBA>").arg(user.Name)}};
    for (int n : {1, 2, 3})
        db.Server.Exec(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, SYSDAT, TERSTR, TEREND, CAPTIO, TERTYP, "
                                      "PRIVAT, STATUS, REFTYP, REFNUM) values (2, %1, :U, '2026-01-01 08:00:00', "
                                      "'2026-03-0%1 09:00:00', '2026-03-0%1 10:00:00', 'Sitzung %1', 0, 'F', 0, 'ALL', -1)")
                           .arg(n),
                       participants);
    db.Server.Exec(QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, PRIVAT, ISHIDD, ISERLE, "
                                  "ALLDAY, REMACT, REFTYP, REFNUM) values (2, 1, 'Bericht', :U, '2026-01-01 08:00:00', "
                                  "'F', 'F', 'F', 'T', 'F', 'ALL', -1)"),
                   {{QStringLiteral("U"), user.Name}});
    db.Server.Module.DisconnectServer();
    QVERIFY(db.Server.Login(user.Name, QStringLiteral("geheim")));
    QVERIFY(EX_ServerDate_Form->ExchangeDate(0).contains(QStringLiteral("3 in kelmar_cm übernommen")));
    QVERIFY(EX_ServerToDo_Form->ExchangeToDo(0, true).contains(QStringLiteral("1 in kelmar_cm übernommen")));

    // Changed here: the first appointment; deleted here: the second one and
    // the to-do; changed on the server: the third appointment.
    ExecCommitted(db.Transaction(), QStringLiteral("update T_CL00001 set CAPTIO = 'Hier geändert' where CAPTIO = 'Sitzung 1'"));
    ExecCommitted(db.Transaction(), QStringLiteral("delete from T_CL00001 where CAPTIO = 'Sitzung 2'"));
    ExecCommitted(db.Transaction(), QStringLiteral("delete from T_TD00001"));
    db.Server.Exec(QStringLiteral("update T_CL00001 set CAPTIO = 'Dort geändert' where TERNUM = 3"));
    const QString rule = QStringLiteral("Dieser Termin wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben.");
    const QString dates = EX_ServerDate_Form->ExchangeDate(0);
    QVERIFY2(dates.contains(QStringLiteral("1 in kelmar_cm aktualisiert")), qPrintable(dates));
    QVERIFY2(dates.contains(QStringLiteral("0 im Server aktualisiert\r\n0 im Server gelöscht")), qPrintable(dates));
    QVERIFY2(dates.endsWith(QStringLiteral("Nicht abgeglichen, weil Ihnen das Recht dazu fehlt:\r\n„Hier geändert“ im Server: ")
                            + rule + QStringLiteral("\r\n„Sitzung 2“ im Server: ") + rule + QStringLiteral("\r\n")),
             qPrintable(dates));
    const QString todos = EX_ServerToDo_Form->ExchangeToDo(0, true);
    QVERIFY2(todos.endsWith(QStringLiteral("„Bericht“ im Server: Diese Aufgabe wurde von einem Benutzer angelegt, für den Sie "
                                           "keine Schreibrechte haben.\r\n")),
             qPrintable(todos));
    // The server as it was but for nothing, the local change kept, the third
    // appointment arrived; the refused deletions are offered again.
    QCOMPARE(db.Server.Value(QStringLiteral("select list(CAPTIO, '|') from (select CAPTIO from T_CL00001 where MANDAT = 2 "
                                            "order by TERNUM)"))
                 .toString(),
             QStringLiteral("Sitzung 1|Sitzung 2|Dort geändert"));
    QCOMPARE(db.Server.Value(QStringLiteral("select count(*) from T_TD00001 where MANDAT = 2")).toInt(), 1);
    QCOMPARE(db.Local(QStringLiteral("select list(CAPTIO, '|') from (select CAPTIO from T_CL00001 order by CAPTIO)")).toString(),
             QStringLiteral("Dort geändert|Hier geändert"));
    db.Hints.clear();
    EX_ServerDate_Form->ExchangeDate(0);
    EX_ServerToDo_Form->ExchangeToDo(0, true);
    QCOMPARE(db.Hints.size(), 2);
}

#include "tst_serverexchange.moc"
