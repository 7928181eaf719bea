// Upgrading an installed database to the program's schema after the login:
// an older file comes up with its data, a failure midway leaves it as it was,
// and on the server only the administrator upgrades.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/SmallFileSystem.h"
#include "support/TestMain.h"
#include "data/support/UpgradeStarts.h"

#include "core/app/Global_Status.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_ForcedWrites.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/DB_StatusWindow.h"
#include "data/connection/DB_Unconfirmed.h"
#include "data/connection/DB_Upgrade.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "db/DBBuild.h"
#include "db/DBSchema.h"
#include "db/DBVersion.h"
#include "platform/ib/IBBackgroundExec.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QEvent>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>

using namespace KcUpgradeTest;

namespace {

// A trigger body as an older program delivered it.
const char* StaleTrigger = "create or alter trigger TR_TI00001BIU for T_TI00001 active before insert or update "
                           "position 0 as begin end";

// The delivered scripts with one put in before the script named.
QList<TSchemaScript> WithScript(const QString& before, const TSchemaScript& extra)
{
    QList<TSchemaScript> out;
    for (const TSchemaScript& s : DeliveredSchemaScripts()) {
        if (s.Name == before)
            out << extra;
        out << s;
    }
    return out;
}

} // namespace

class TestUpgrade : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scriptsAreBuiltIn();
    void versionsCompareByNumber_data();
    void versionsCompareByNumber();
    void olderFileComesUpWithItsData();
    void currentFileIsLeftAlone();
    void searchPiecesGetTheirTexts();
    void searchPiecesStayWhereTheirFormStays_data();
    void searchPiecesStayWhereTheirFormStays();
    void backgroundWriterWaitsForTheUpgrade();
    void upgradeWritesWithoutForcedWrites();
    void upgradeShowsItsStepsAndStaysServed();
    void loginFinishesWhatAnEndedUpgradeLeftInView();
    void storedFilesGoWithTheirDocuments();
    void bodiesGoWithTheirRecords_data();
    void bodiesGoWithTheirRecords();
    void projectsGetTheirMembersValuesAndShift();
    void contactsGetTheirMonth();
    void everyObjectNameHasOneDefinition();
    void campaignMembersGetTheirIndex();
    void bookingsOfDeletedItemsGo();
    void strayBookingsFindTheirActivity();
    void writingProceduresAskTheCallersRight();
    void negativePageHitsBecomeZero_data();
    void negativePageHitsBecomeZero();
    void reportPrivilegesMoveToTheViews();
    void reportCreatorAndAddressNotesComeWithTheUpgrade();
    void syncPairsGainTheirPartnersMoment();
    void addressLinksAndTheGuardOfNewAddressesComeWithTheUpgrade();
    void failedUpgradeSaysWhatToDo_data();
    void failedUpgradeSaysWhatToDo();
    void failureMidwayChangesNothing_data();
    void failureMidwayChangesNothing();
    void backupThatCannotBeMadeSaysWhatToDo();
    void fullDiskPutsTheCopyBack();
    void attemptAfterAnInterruptedOneKeepsTheFirstCopy();
    void attemptOnAFullDiskKeepsTheFirstCopy();
    void fullDiskEndsTheStartWithItsMessage_data();
    void fullDiskEndsTheStartWithItsMessage();
    void statusWindowStaysInFrontOfTheProgramOnly();
    void serverUpgradeOnlyByTheAdministrator();
    void serverUpgradeKeepsForcedWrites();
    void upgradeRunningElsewhereSaysSoInGerman_data();
    void upgradeRunningElsewhereSaysSoInGerman();

private:
    void Attach(const QString& connect, const QString& user, const QString& password = QString());
    void AttachAtVersion117(KcTest::TestDatabase& copy);
    void UpgradeFrom(KcTest::TestDatabase& copy, const QString& version);
    void InterruptedAt160(const QString& file);
    IBTransaction* Tr() const { return MainConnector.Transaction; }
    std::unique_ptr<TDB_Interbase_Form> m_module;
};

void TestUpgrade::initTestCase() { m_module = std::make_unique<TDB_Interbase_Form>(); }

void TestUpgrade::init()
{
    TestBase::init();
    MainConnector.Database = m_module->IBDatabase_;
    MainConnector.Transaction = m_module->IBTransaction_;
    ConnectionMode = QStringLiteral("SingleUser");
}

void TestUpgrade::cleanup() { MainConnector.Database->Close(); }

void TestUpgrade::Attach(const QString& connect, const QString& user, const QString& password)
{
    IBDatabase* db = MainConnector.Database;
    db->Close();
    db->DatabaseName = connect;
    db->Params.clear();
    db->Params.insert("user_name", user);
    if (!password.isEmpty())
        db->Params.insert("password", password);
    db->Params.insert("lc_ctype", "UTF8");
    db->Open();
    MainConnector.User = user;
    Tr()->StartTransaction();
}


// The copy, its rows committed, made a database of version 1.17.0 and
// attached as the main database.
void TestUpgrade::AttachAtVersion117(KcTest::TestDatabase& copy)
{
    MakeVersion117(copy.Transaction());
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
}

// The copy, its rows committed, made a database of the version, attached as
// the main database and upgraded without a message.
void TestUpgrade::UpgradeFrom(KcTest::TestDatabase& copy, const QString& version)
{
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '" + version + "'");
    tr->Commit();
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
}

void TestUpgrade::scriptsAreBuiltIn()
{
    const QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    QVERIFY(!scripts.isEmpty());
    QCOMPARE(scripts.first().Name, QString("000_system.sql"));
    QVERIFY(scripts.first().Text.contains("T_SY10000"));
}

void TestUpgrade::versionsCompareByNumber_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("minor by number") << "1.9.0" << "1.15.0" << -1;
    QTest::newRow("equal") << "1.15.0" << "1.15.0" << 0;
    QTest::newRow("missing part is zero") << "1.15" << "1.15.0" << 0;
    QTest::newRow("none is oldest") << "" << "0.0.1" << -1;
}

void TestUpgrade::versionsCompareByNumber()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int r = CompareSchemaVersions(a, b);
    QCOMPARE((r > 0) - (r < 0), sign);
    QCOMPARE((CompareSchemaVersions(b, a) > 0) - (CompareSchemaVersions(b, a) < 0), -sign);
}

void TestUpgrade::olderFileComesUpWithItsData()
{
    // A database of an older program: without the organisation chart's
    // script and the later ones, a trigger with an old body, data of its own.
    QTemporaryDir dir;
    const QString file = dir.filePath("kelmar_cm.FB");
    {
        QList<TSchemaScript> old;
        for (const TSchemaScript& s : DeliveredSchemaScripts())
            if (s.Name < QLatin1String("130"))
                old << s;
        IBDatabase db;
        db.DatabaseName = file;
        db.Params.insert("user_name", "SYSDBA");
        db.Params.insert("lc_ctype", "UTF8");
        db.CreateDatabase();
        ApplySchema(&db, old, QString(), "1.14.0");
        IBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        IBSQL::Exec(&tr, StaleTrigger);
        tr.Commit();
        tr.StartTransaction();
        IBSQL::Exec(&tr, "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 7, 'Alte Firma')");
        IBSQL::Exec(&tr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zweiter')");
        tr.Commit();
        db.Close();
    }
    Attach(file, "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_SY10000"), QString("1"));
    // The new table is there and works; the old trigger has its body again.
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00010"), QString("0"));
    IBSQL::Exec(Tr(), "insert into T_TI00001 (MANDAT, SYSUSR, SYSDAT, TAGSTR, TAGEND) "
                      "values (1, 'SYSDBA', date '2030-01-02', time '08:00', time '12:00')");
    QCOMPARE(Scalar(Tr(), "select cast(GESSTD as integer) from T_TI00001"), QString("4"));
    // The product catalogue came with it: a product keeps the rate of a VAT
    // code of the code table the older file had.
    IBSQL::Exec(Tr(), "insert into T_ST00550 (MANDAT, MWSTEU, MWSSAT) values (1, 1, 19)");
    IBSQL::Exec(Tr(), "insert into T_AR00001 (MANDAT, ARTNUM, VERNET, MWSTEU) "
                      "select 1, ARTNUM, 100, 1 from P_AR00001N(1)");
    QCOMPARE(Scalar(Tr(), "select cast(VERBRT as integer) from T_AR00001"), QString("119"));
    // The data stayed, once.
    QCOMPARE(Scalar(Tr(), "select FIRNAM from T_AD00001 where ADRNUM = 7"), QString("Alte Firma"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_ST00001"), QString("2"));
    // The search pieces are written anew and marked complete, so that the
    // name search goes on using them after the address trigger was re-created.
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QVERIFY(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 7").toInt() > 0);
    // The file as it was is kept beside it.
    QVERIFY(QFile::exists(UpgradeBackupName(file, "1.14.0")));
}

void TestUpgrade::currentFileIsLeftAlone()
{
    KcTest::TestDatabase copy;
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, nullptr), TDatabaseUpgrade::UpToDate);
    QVERIFY(!QFile::exists(UpgradeBackupName(copy.FileName(), Current)));
}

// A database whose search pieces were complete without the texts they were
// made of and with their second index (version 1.17.0): the pieces are
// written anew with their texts (the index may stay).
void TestUpgrade::searchPiecesGetTheirTexts()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 7, 'Quappe')");
    IBSQL::Exec(tr, "execute procedure P_AD00090B(null)");
    IBSQL::Exec(tr, "delete from T_AD00092");
    AttachAtVersion117(copy);
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00092 where MANDAT = 1 and ADRNUM = 7"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    // A change of the address replaces its pieces by those of its new text.
    IBSQL::Exec(Tr(), "update T_AD00001 set NACNAM = 'Zwirbel' where MANDAT = 1 and ADRNUM = 7");
    IBSQL::Exec(Tr(), "execute procedure P_AD00090C(1)");
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 7 and TRIGRM = 'QUA'"),
             QString("0"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 7 and TRIGRM = 'ZWI'"),
             QString("1"));
}

void TestUpgrade::searchPiecesStayWhereTheirFormStays_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("anew");
    QTest::newRow("same form") << QString() << false;
    QTest::newRow("other maker") << "P_AD00090P" << true;
    QTest::newRow("incomplete") << "mark" << true;
}

// An upgrade renews the address trigger (which takes the pieces' mark away)
// but writes the search pieces anew only where they are incomplete or made
// another way: otherwise every piece and text stays the row it was (the
// same record keys, none written), and they stay marked complete.
void TestUpgrade::searchPiecesStayWhereTheirFormStays()
{
    QFETCH(QString, change);
    QFETCH(bool, anew);
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "execute block as declare i integer = 1; begin while (i <= 300) do begin "
                    "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, ORT_01) values (1, :i, 'Quappe ' || :i, "
                    "'Köln'); i = i + 1; end end");
    IBSQL::Exec(tr, "execute procedure P_AD00090B(null)");
    if (change == "mark")
        IBSQL::Exec(tr, "delete from T_AD00090 where MANDAT = -1");
    tr->Commit();
    tr->StartTransaction();
    if (change.startsWith("P_")) {
        // The body an older program made the pieces with.
        for (const TSchemaScript& script : DeliveredSchemaScripts())
            for (const QString& statement : SplitSqlScript(script.Text))
                if (statement.contains("CREATE PROCEDURE " + change + " ")) {
                    QString older = statement;
                    older.replace("CREATE PROCEDURE", "CREATE OR ALTER PROCEDURE");
                    older.replace(QRegularExpression("\\bBEGIN\\b"), "BEGIN\n  -- older\n");
                    IBSQL::Exec(tr, older);
                }
        tr->Commit();
        tr->StartTransaction();
    }
    const auto keys = [](IBTransaction* t) {
        QStringList out;
        for (const char* table : {"T_AD00090", "T_AD00092"})
            for (const QVariantList& row : IBSQL::SelectRows(
                     t, QString("select rdb$db_key from %1 where MANDAT >= 0 order by MANDAT, ADRNUM").arg(table)))
                out << QString::fromLatin1(row.value(0).toByteArray().toHex());
        return out;
    };
    const QStringList before = keys(tr);
    QVERIFY(before.size() > 300);
    UpgradeFrom(copy, "1.60.0");
    if (QTest::currentTestFailed())
        return;
    const QStringList after = keys(Tr());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after == before, !anew);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and TRIGRM = 'QUA'"), QString("300"));
    // A change after the upgrade is noted and written as before.
    IBSQL::Exec(Tr(), "update T_AD00001 set NACNAM = 'Zwirbel' where MANDAT = 1 and ADRNUM = 7");
    IBSQL::Exec(Tr(), "execute procedure P_AD00090C(1)");
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and TRIGRM = 'ZWI'"), QString("1"));
}

// The search pieces of many changed addresses being written in the
// background (on a connection of its own) when the upgrade starts: the
// upgrade waits for that writer and holds it off while it runs, and the
// pieces are complete afterwards.
void TestUpgrade::backgroundWriterWaitsForTheUpgrade()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "execute block as declare i integer = 1; begin while (i <= 4000) do begin "
                    "insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, FIRNAM) values (1, :i, 'Hans', "
                    "'Quappenfaenger ' || :i, 'Zwirbel und Söhne GmbH'); i = i + 1; end end");
    AttachAtVersion117(copy);
    const QString key = QStringLiteral("upgrade test writer");
    IBExecInBackground(MainConnector.Database, key, QStringLiteral("execute procedure P_AD00090C(null)"));
    QString message;
    const TDatabaseUpgrade result = UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message);
    QVERIFY2(result == TDatabaseUpgrade::Upgraded && message.isEmpty(), qPrintable(message));
    QTRY_VERIFY_WITH_TIMEOUT(!IBBackgroundBusy(key), 120000);
    Tr()->Commit();
    Tr()->StartTransaction();
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and TRIGRM = 'QUA'"), QString("4000"));
}

// The upgrade writes (its data, the search pieces anew) with the database's
// forced writes off, as the import does, and switches them on again at its
// end. Single-user, the index of the search pieces is off while they are
// written and built afterwards: on again, unique, without a mark.
void TestUpgrade::upgradeWritesWithoutForcedWrites()
{
    KcTest::TestDatabase copy;
    IBSQL::Exec(copy.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 7, 'Quappe')");
    {
        // An installed database writes with forced writes.
        IBDatabase on;
        on.DatabaseName = copy.Database()->DatabaseName;
        on.Params = copy.Database()->Params;
        on.Params.insert(QStringLiteral("force_write"), QStringLiteral("1"));
        on.Open();
        on.Close();
    }
    AttachAtVersion117(copy);
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    scripts << TSchemaScript{"999_probe.sql", "CREATE TABLE T_ZZ00002 (FW INTEGER, IX INTEGER);\n"
                                              "INSERT INTO T_ZZ00002 (FW, IX) SELECT MON$FORCED_WRITES, "
                                              "(SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES "
                                              "WHERE RDB$INDEX_NAME = 'I_AD00090A') FROM MON$DATABASE;"};
    QString message;
    const TDatabaseUpgrade result = UpgradeDatabase(MainConnector, scripts, Current, &message);
    QVERIFY2(result == TDatabaseUpgrade::Upgraded && message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select FW || ', ' || IX from T_ZZ00002"), QString("0, 1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME in "
                          "('KC_IMPORT_FORCED_WRITES', 'KC_IMPORT_INDEXES')"),
             QString("0"));
    QCOMPARE(Scalar(Tr(), "select coalesce(RDB$INDEX_INACTIVE, 0) || ', ' || RDB$UNIQUE_FLAG from RDB$INDICES "
                          "where RDB$INDEX_NAME = 'I_AD00090A'"),
             QString("0, 1"));
    // The pieces are those of the address, and the index keeps them unique.
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1 and ADRNUM = 7 and TRIGRM = 'QUA'"),
             QString("1"));
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(Tr(), "insert into T_AD00090 (MANDAT, TRIGRM, ADRNUM) "
                                                         "values (1, 'QUA', 7)"));
}


// The upgrade's window says which step runs and how far it is (the copy in
// megabytes, the definitions by script, the data by statement, the search
// pieces and their index, forced writes switched on again), and the
// program's events are served while a long statement or the commit that
// builds the index runs, and while the disk takes the whole copy or the
// file at the end: a timer keeps firing, so the window stays painted.
void TestUpgrade::upgradeShowsItsStepsAndStaysServed()
{
    KcTest::TestDatabase copy;
    FillForTheWindow(copy);
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "delete from T_AD00090 where MANDAT = -1");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.60.0'");
    tr->Commit();
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    std::optional<TStatusSeen> seen(std::in_place);
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    seen->Timer.stop();
    QVERIFY(!Global_Status_Form);
    QVERIFY2(seen->Showed("^Kopie\\|\\d+ von \\d+ MB$"), seen->Text());
    // Served while the whole copy goes to the disk (its last megabyte read).
    QVERIFY2(seen->Count("^Kopie\\|(\\d+) von \\1 MB$") >= 3, seen->Text());
    QVERIFY2(seen->Showed("^Definitionen\\|\\d+ von \\d+$"), seen->Text());
    QVERIFY2(seen->Showed("^Daten\\|(\\d+ von \\d+)?$"), seen->Text());
    // Served again and again while the pieces of every address are written
    // in one statement, and while their index is built at its commit.
    QVERIFY2(seen->Count("^Suchbegriffe\\|$") >= 3, seen->Text());
    QVERIFY2(seen->Count("^Suchindex\\|$") >= 3, seen->Text());
    QVERIFY2(seen->Count("^Festschreiben\\|$") >= 3, seen->Text());
    QCOMPARE(seen->Steps().mid(seen->Steps().size() - 3), QStringList({"Suchbegriffe", "Suchindex", "Festschreiben"}));
    QCOMPARE(seen->Captions, QSet<QString>{" Datenbank aktualisieren"});
    QVERIFY(seen->Modal);
    QVERIFY2(seen->Cut.isEmpty(), seen->Cut.values().join(", ").toUtf8());
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
}

// An upgrade (or import) ended by kill -9 while it writes leaves the index
// of the search pieces and forced writes off, each with its mark. The next
// login builds the index first and then switches forced writes on, in the
// status window, which says what is done and stays served meanwhile. The
// rows stay as they are, and the index keeps the pieces unique again.
void TestUpgrade::loginFinishesWhatAnEndedUpgradeLeftInView()
{
    KcTest::TestDatabase copy;
    FillForTheWindow(copy);
    IBTransaction* tr = copy.Transaction();
    // Pieces enough that building their index takes a while on any machine
    // (another tenant's, written as they are).
    IBSQL::Exec(tr, "execute block as declare i integer = 1; begin while (i <= 400000) do begin "
                    "insert into T_AD00090 (MANDAT, TRIGRM, ADRNUM) values (2, 'abc', :i); i = i + 1; end end");
    const QString pieces = Scalar(tr, "select count(*) from T_AD00090");
    tr->Commit();
    {
        // As the upgrade switches them off; the process ends before it
        // switches them on again.
        TForcedWritesOff forcedWritesOff(copy.Database());
        TPlainIndexesOff piecesIndexOff(copy.Database(), {}, {SearchPiecesIndex()});
        QVERIFY(forcedWritesOff.Switched() && piecesIndexOff.Switched());
        forcedWritesOff.Dismiss();
        piecesIndexOff.Dismiss();
    }
    QVERIFY(!copy.Database()->ForcedWrites());
    copy.Database()->Close();

    // The login, as the program makes it.
    ConnectionMode = "MultiUser";
    MainConnector.Security = nullptr;
    MainConnector.Protocol = "Local";
    MainConnector.DatabaseName = copy.FileName();
    MainConnector.User = "SYSDBA";
    std::optional<TStatusSeen> seen(std::in_place);
    QString error;
    QVERIFY2(ConnectDatabase("", &error), qPrintable(error));
    seen->Timer.stop();
    QVERIFY(!Global_Status_Form);
    QVERIFY2(seen->Count("^Suchindex\\|$") >= 3, seen->Text());
    QVERIFY2(seen->Showed("^Festschreiben\\|$"), seen->Text());
    QCOMPARE(seen->Steps(), QStringList({"Suchindex", "Festschreiben"}));
    QCOMPARE(seen->Captions, QSet<QString>{" Datenbank fertigstellen"});
    QVERIFY(seen->Modal);

    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME in "
                          "('KC_IMPORT_FORCED_WRITES', 'KC_IMPORT_INDEXES')"),
             QString("0"));
    QCOMPARE(Scalar(Tr(), "select coalesce(RDB$INDEX_INACTIVE, 0) from RDB$INDICES where RDB$INDEX_NAME = '"
                              + SearchPiecesIndex() + "'"),
             QString("0"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("3000"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090"), pieces);
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(Tr(), "insert into T_AD00090 (MANDAT, TRIGRM, ADRNUM) "
                                                         "select MANDAT, TRIGRM, ADRNUM from T_AD00090 rows 1"));

    // The next login finds nothing left: no window.
    MainConnector.Database->Close();
    seen.emplace();
    QVERIFY2(ConnectDatabase("", &error), qPrintable(error));
    seen->Timer.stop();
    QCOMPARE(seen->Seen, QStringList());
    QCOMPARE(seen->Shown, QStringList());
}

// A database of 1.18.0: a stored file whose document was deleted stays
// behind, and deleting a document leaves its file. After the upgrade the
// orphan is gone and a deleted document takes its file along.
void TestUpgrade::storedFilesGoWithTheirDocuments()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "drop trigger TR_DK00001AD");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, REFTYP) values (1, 1, 'FIL', 'ALL')");
    IBSQL::Exec(tr, "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, REFTYP) values (1, 2, 'FIL', 'ALL')");
    for (int doknum : {1, 2, 3})
        IBSQL::Exec(tr, "insert into T_DK00002 (MANDAT, DOKNUM, DOKFIL) values (1, :D, 'x')", {{"D", doknum}});
    IBSQL::Exec(tr, "delete from T_DK00001 where DOKNUM = 2");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.18.0'");
    tr->Commit();
    QCOMPARE(Scalar(copy.Transaction(), "select count(*) from T_DK00002"), QString("3"));
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select list(DOKNUM) from T_DK00002"), QString("1"));
    IBSQL::Exec(Tr(), "delete from T_DK00001 where DOKNUM = 1");
    QCOMPARE(Scalar(Tr(), "select count(*) from T_DK00002"), QString("0"));
}

void TestUpgrade::bodiesGoWithTheirRecords_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("body");
    QTest::newRow("calculations") << "T_KA0000" << "KALNUM" << "KALFIL";
    QTest::newRow("texts") << "T_TX0000" << "TEXNUM" << "TEXFIL";
}

// A database of 1.21.0 kept the workbook or text of a deleted calculation
// or text. After the upgrade the orphans are gone and a deleted record
// takes its body along.
void TestUpgrade::bodiesGoWithTheirRecords()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, body);
    const QString records = table + "1", bodies = table + "2";
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, QString("drop trigger TR_%1AD").arg(records.mid(2)));
    tr->Commit();
    tr->StartTransaction();
    for (int number : {1, 2})
        IBSQL::Exec(tr, QString("insert into %1 (MANDAT, %2) values (1, :N)").arg(records, key), {{"N", number}});
    for (int number : {1, 2, 3})
        IBSQL::Exec(tr, QString("insert into %1 (MANDAT, %2, %3) values (1, :N, 'x')").arg(bodies, key, body),
                    {{"N", number}});
    IBSQL::Exec(tr, QString("delete from %1 where %2 = 2").arg(records, key));
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.21.0'");
    tr->Commit();
    QCOMPARE(Scalar(copy.Transaction(), "select count(*) from " + bodies), QString("3"));
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), QString("select list(%1) from %2").arg(key, bodies)), QString("1"));
    IBSQL::Exec(Tr(), QString("delete from %1 where %2 = 1").arg(records, key));
    QCOMPARE(Scalar(Tr(), "select count(*) from " + bodies), QString("0"));
}

// A database of 1.20.0: the members' values did not reach their projects,
// the rows of a project were renewed without waiting for another user's
// booking, and the shift of an operation was missing. After the upgrade
// every project carries its members' sums, a member change reaches it, and
// the shift moves what follows an operation.
void TestUpgrade::projectsGetTheirMembersValuesAndShift()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "drop trigger TR_PJ00020AIUD");
    IBSQL::Exec(tr, "drop procedure P_PJ00020R");
    IBSQL::Exec(tr, "drop procedure P_PJ00060A");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')");
    IBSQL::Exec(tr, "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR, PLN_STSINT, IST_STSEXT) "
                    "values (1, 1, 'ANNA', 12.5, 7)");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.20.0'");
    tr->Commit();
    QCOMPARE(Scalar(copy.Transaction(), "select PLN_STSINT || '' from T_PJ00001"), QString("0.0000"));
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select PLN_STSINT || '/' || IST_STSEXT || '/' || PLN_GESINT from T_PJ00001"),
             QString("12.5000/7.0000/12.5000"));
    IBSQL::Exec(Tr(), "update T_PJ00020 set PLN_STSINT = 1 where SYSUSR = 'ANNA'");
    QCOMPARE(Scalar(Tr(), "select PLN_STSINT || '' from T_PJ00001"), QString("1.0000"));
    IBSQL::Exec(Tr(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, ERLDAT) "
                      "values (1, 1, 1, 1, -1, 1, date '2027-01-04')");
    IBSQL::Exec(Tr(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, ERLDAT, VORPIT) "
                      "values (1, 2, 1, 2, -1, 2, date '2027-01-05', 1)");
    IBSQL::Exec(Tr(), "execute procedure P_PJ00060A(1, 1, 1, 2)");
    QCOMPARE(Scalar(Tr(), "select ERLDAT from T_PJ00003 where PITNUM = 2"), QString("2027-01-07"));
}

// A database of 1.41.0 kept no month of a contact. After the upgrade every
// contact has the month of its date, and a changed date moves it.
void TestUpgrade::contactsGetTheirMonth()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "drop trigger TR_KT00001_KONMON");
    IBSQL::Exec(tr, "drop index I_KT00001D");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "alter table T_KT00001 drop KONMON");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                    "values (1, 1, 'ADR', -1, -1, date '2025-03-31')");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.41.0'");
    tr->Commit();
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select KONMON from T_KT00001 where KONNUM = 1"), QString("202503"));
    IBSQL::Exec(Tr(), "update T_KT00001 set KONDAT = date '2026-01-02' where KONNUM = 1");
    QCOMPARE(Scalar(Tr(), "select KONMON from T_KT00001 where KONNUM = 1"), QString("202601"));
}

// The builder creates an object only where its name is missing: a name used
// twice for different definitions would silently lose the second. No script
// under db/ does so, and the builder refuses scripts that do.
void TestUpgrade::everyObjectNameHasOneDefinition()
{
    QStringList files;
    QDirIterator it(qEnvironmentVariable("KC_SOURCE_DIR") + QStringLiteral("/db"), {QStringLiteral("*.sql")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QVERIFY(files.size() > 30);
    try {
        CheckSchemaNames(ReadSchemaScripts(files));
    } catch (const std::runtime_error& e) {
        QFAIL(e.what());
    }
    const TSchemaScript first{"070_x.sql", "CREATE INDEX I_X ON T_X (A);\nCREATE TABLE T_Y (A INTEGER);\n"
                                           "ALTER TABLE T_Y ADD CONSTRAINT PK_Y PRIMARY KEY (A) USING INDEX I_Y;"};
    const TSchemaScript same{"080_x.sql", "create index I_X on T_X (A);"};
    QString refused;
    try {
        CheckSchemaNames({first, same});
        CheckSchemaNames({first, {"090_x.sql", "CREATE INDEX I_Y ON T_Y (A);"}});
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    QCOMPARE(refused, QString("index I_Y is defined in 070_x.sql and again, differently, in 090_x.sql"));
    refused.clear();
    try {
        ApplySchema(MainConnector.Database, {first, {"230_x.sql", "CREATE INDEX I_X ON T_X (A, B);"}}, Current, Current);
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    QCOMPARE(refused, QString("index I_X is defined in 070_x.sql and again, differently, in 230_x.sql"));
}

// An installed database never got the index by which adding addresses finds
// a campaign's contact of an address (its name was taken): the upgrade
// brings it.
void TestUpgrade::campaignMembersGetTheirIndex()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "drop index I_KT00001F");
    UpgradeFrom(copy, "1.53.0");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Scalar(Tr(), "select list(trim(RDB$FIELD_NAME), ',') from (select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS "
                          "where RDB$INDEX_NAME = 'I_KT00001F' order by RDB$FIELD_POSITION)"),
             QString("MANDAT,REFTYP,REFNUM,ADRNUM"));
}

// A database of 1.52.0 kept the bookings of a deleted activity, and its
// members counted them. After the upgrade those of open days are gone (the
// members' hours with them), those before the lock date stay, and a deleted
// activity takes its bookings along.
void TestUpgrade::bookingsOfDeletedItemsGo()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* sql :
         {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 1, 1, 1, -1, 1)",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 2, 1, 2, 1, 2)",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 3, 1, 3, 1, 3)",
          "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'ANNA')",
          "execute procedure P_PJ00030A(1, 1, 2, 'ANNA', date '2026-03-02', 2, 0, null)",
          "execute procedure P_PJ00030A(1, 1, 2, 'ANNA', date '2026-03-20', 3, 0, null)",
          "execute procedure P_PJ00030A(1, 1, 3, 'ANNA', date '2026-03-20', 4, 0, null)",
          "insert into T_TI00010 (MANDAT, SYSDAT) values (1, date '2026-03-10')"})
        IBSQL::Exec(tr, sql);
    // The item deleted as 1.52.0 did: its bookings stayed.
    IBSQL::Exec(tr, "drop trigger TR_PJ00003_PJ00030");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "delete from T_PJ00003 where PITNUM = 2");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.52.0'");
    tr->Commit();
    QCOMPARE(Scalar(copy.Transaction(), "select count(*) from T_PJ00030"), QString("3"));
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select list(PITNUM || '/' || SYSDAT, ',') from (select PITNUM, SYSDAT from T_PJ00030 "
                          "order by PITNUM)"),
             QString("2/2026-03-02,3/2026-03-20"));
    QCOMPARE(Scalar(Tr(), "select IST_ZEISTD || '' from T_PJ00020 where SYSUSR = 'ANNA'"), QString("6.00"));
    IBSQL::Exec(Tr(), "delete from T_PJ00003 where PITNUM = 3");
    QCOMPARE(Scalar(Tr(), "select count(*) from T_PJ00030 where PITNUM = 3"), QString("0"));
    QCOMPARE(Scalar(Tr(), "select IST_ZEISTD || '' from T_PJ00020 where SYSUSR = 'ANNA'"), QString("2.00"));
}

// A database of 1.60.0: the procedures that write with their own rights
// wrote for any caller who may execute them (the renewal of the sums the
// items' trigger called was the one an account calls), and a booking of a
// day held elsewhere ended with the engine's text. After the upgrade they
// ask the caller's right, the trigger renews through the procedure of its
// own, and the held day is refused in German.
void TestUpgrade::writingProceduresAskTheCallersRight()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* sql :
         {"create or alter procedure P_PJ00001A (MANDAT integer, PRJNUM integer, PITNUM integer) as begin "
          "update T_PJ00001 set PRJNUM = PRJNUM where MANDAT = :MANDAT and PRJNUM = :PRJNUM; end",
          "create or alter trigger TR_PJ00003AIUD for T_PJ00003 active after insert or update or delete position 1 "
          "as begin execute procedure P_PJ00001A(NEW.MANDAT, NEW.PRJNUM, -1); end",
          "drop procedure P_PJ00001R",
          "create or alter procedure P_TI00001A (MANDAT integer, SYSUSR varchar(31), SYSDAT date, TAGSTR time, "
          "TAGEND time, ABZSTD numeric(18,4), URLSTD numeric(18,4), KRASTD numeric(18,4), WEISTD numeric(18,4), "
          "SONSTD numeric(18,4), NOTICE varchar(300)) as begin end",
          "create or alter trigger TR_PJ00030BIU for T_PJ00030 active before insert or update position 0 "
          "as begin end"}) {
        IBSQL::Exec(tr, sql);
        tr->Commit();
        tr->StartTransaction();
    }
    UpgradeFrom(copy, "1.60.0");
    if (QTest::currentTestFailed())
        return;
    const auto source = [this](const char* table, const char* column, const char* key, const char* name) {
        return Scalar(Tr(), QString("select %2 from %1 where %3 = '%4'").arg(table, column, key, name));
    };
    QVERIFY(source("RDB$PROCEDURES", "RDB$PROCEDURE_SOURCE", "RDB$PROCEDURE_NAME", "P_TI00001A")
                .contains("P_UR00000P('T_TI00001', 'I')"));
    QVERIFY(source("RDB$PROCEDURES", "RDB$PROCEDURE_SOURCE", "RDB$PROCEDURE_NAME", "P_PJ00001A")
                .contains("P_UR00000P("));
    QVERIFY(source("RDB$TRIGGERS", "RDB$TRIGGER_SOURCE", "RDB$TRIGGER_NAME", "TR_PJ00003AIUD")
                .contains("P_PJ00001R(NEW.MANDAT, NEW.PRJNUM, -1)"));
    QVERIFY(source("RDB$TRIGGERS", "RDB$TRIGGER_SOURCE", "RDB$TRIGGER_NAME", "TR_PJ00030BIU")
                .contains("EXCEPTION E_PJ00033"));
    // The items' trigger renews the sums of operation and project again.
    IBSQL::Exec(Tr(), "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')");
    IBSQL::Exec(Tr(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 1, 1, 1, -1, 1)");
    IBSQL::Exec(Tr(), "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, PLN_ZEISTD) "
                      "values (1, 2, 1, 2, 1, 2, 6)");
    QCOMPARE(Scalar(Tr(), "select PLN_ZEISTD || '' from T_PJ00001 where PRJNUM = 1"), QString("6.00"));
}

// Bookings that plain statements put on an operation, on an item that does
// not exist or under another project than their activity's (as 1.59.0 let
// them): on the upgrade those of open days go to their activity's project
// or, without an activity, go; those before the lock date stay. The
// members' hours follow.
void TestUpgrade::strayBookingsFindTheirActivity()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* sql :
         {"insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 1, 'Umbau')",
          "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 2, 'Neubau')",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 1, 1, 1, -1, 1)",
          "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR) values (1, 2, 1, 2, 1, 2)",
          "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 1, 'ANNA')",
          "insert into T_PJ00020 (MANDAT, PRJNUM, SYSUSR) values (1, 2, 'ANNA')",
          "insert into T_TI00010 (MANDAT, SYSDAT) values (1, date '2026-03-10')",
          "execute procedure P_PJ00030A(1, 1, 2, 'ANNA', date '2026-03-20', 1, 0, null)"})
        IBSQL::Exec(tr, sql);
    tr->Commit();
    tr->StartTransaction();
    // Written as 1.59.0 took them (the import passes the trigger alike).
    IBSQL::Exec(tr, "execute block as begin rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); end");
    for (const char* sql :
         {"insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 1, 1, 'ANNA', "
          "date '2026-03-21', 2)",
          "insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 1, 9, 'ANNA', "
          "date '2026-03-21', 4)",
          "insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 2, 2, 'ANNA', "
          "date '2026-03-22', 8)",
          "insert into T_PJ00030 (MANDAT, PRJNUM, PITNUM, SYSUSR, SYSDAT, ZEISTD) values (1, 1, 1, 'ANNA', "
          "date '2026-03-02', 16)"})
        IBSQL::Exec(tr, sql);
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.59.0'");
    tr->Commit();
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select list(PITNUM || '/' || PRJNUM || '/' || SYSDAT, ',') from (select PITNUM, PRJNUM, "
                          "SYSDAT from T_PJ00030 order by SYSDAT)"),
             QString("1/1/2026-03-02,2/1/2026-03-20,2/1/2026-03-22"));
    QCOMPARE(Scalar(Tr(), "select list(PRJNUM || '/' || IST_ZEISTD, ',') from (select PRJNUM, IST_ZEISTD from "
                          "T_PJ00020 where SYSUSR = 'ANNA' order by PRJNUM)"),
             QString("1/25.00,2/0.00"));
}

void TestUpgrade::negativePageHitsBecomeZero_data()
{
    // The database before the counts were checked, and one that got the
    // check over the counts it held.
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("checked");
    QTest::newRow("before the check") << "1.56.0" << false;
    QTest::newRow("check over old counts") << "1.59.0" << true;
}

// Page hits stored below zero before the database refused them: after the
// upgrade such an hour is 0, the day's total is its hours' sum, and the day
// can be changed again (the check refused every change of it before).
void TestUpgrade::negativePageHitsBecomeZero()
{
    QFETCH(QString, version);
    QFETCH(bool, checked);
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "alter table T_IN00010 drop constraint C_IN00010_COUNTS");
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_09, INT_10, INT_11) "
                    "values (1, 1, -1, date '2026-03-02', -5, 3, null)");
    IBSQL::Exec(tr, "insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_09) "
                    "values (1, 1, -1, date '2026-03-03', 4)");
    QCOMPARE(Scalar(tr, "select sum(INTGES) from T_IN00010"), QString("2"));
    tr->Commit();
    tr->StartTransaction();
    if (checked) {
        // The check as the upgrade to 1.57.0 added it: it leaves the rows
        // stored before it as they are.
        for (const TSchemaScript& script : DeliveredSchemaScripts())
            for (const QString& statement : SplitSqlScript(script.Text))
                if (statement.contains("ADD CONSTRAINT C_IN00010_COUNTS"))
                    IBSQL::Exec(tr, statement);
        tr->Commit();
        tr->StartTransaction();
        QCOMPARE(Scalar(tr, "select count(*) from T_IN00010 where INT_09 < 0"), QString("1"));
    }
    UpgradeFrom(copy, version);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(Scalar(Tr(), "select INT_09 || '/' || INT_10 || '/' || coalesce(INT_11 || '', 'leer') || '/' || INTGES "
                          "from T_IN00010 where INTDAT = date '2026-03-02'"),
             QString("0/3/leer/3"));
    QCOMPARE(Scalar(Tr(), "select sum(INTGES) from T_IN00010"), QString("7"));
    // The day takes a change again; a count below zero stays refused.
    IBSQL::Exec(Tr(), "execute procedure P_IN00010A(1, 1, -1, date '2026-03-02', null, null, null, null, null, null, "
                      "null, null, null, 0, 3, 2, null, null, null, null, null, null, null, null, null, null, null, "
                      "null)");
    QCOMPARE(Scalar(Tr(), "select INTGES from T_IN00010 where INTDAT = date '2026-03-02'"), QString("5"));
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(Tr(), "update T_IN00010 set INT_12 = -1 "
                                                         "where INTDAT = date '2026-03-02'"));
}

// A database of 1.62.0, whose accounts held their privileges on the report
// tables themselves: after the upgrade they hold them on the views, which
// show a private report to its creator alone, and none on the tables; and
// they may ask who made a report (the report window asks before it saves).
void TestUpgrade::reportPrivilegesMoveToTheViews()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "drop procedure P_RP00001B");
    for (int t = 1; t <= 6; ++t)
        IBSQL::Exec(tr, QString("drop view V_RP0000%1").arg(t));
    tr->Commit();
    tr->StartTransaction();
    for (int t = 1; t <= 6; ++t)
        IBSQL::Exec(tr, QString("grant all on T_RP0000%1 to user KC_SCHREIBT").arg(t));
    IBSQL::Exec(tr, "grant select on T_RP00006 to user KC_LIEST");
    tr->Commit();
    tr->StartTransaction();
    UpgradeFrom(copy, "1.62.0");
    if (QTest::currentTestFailed())
        return;
    // The privileges the account holds on the object, their codes sorted.
    const auto codes = [this](const QString& user, const QString& object) {
        QStringList held;
        for (const QVariantList& row :
             IBSQL::SelectRows(Tr(), "select RDB$PRIVILEGE from RDB$USER_PRIVILEGES where RDB$USER = :U "
                                     "and RDB$RELATION_NAME = :O",
                               {{"U", user}, {"O", object}}))
            held << row.value(0).toString().trimmed();
        held.sort();
        return held.join(QString());
    };
    for (int t = 1; t <= 6; ++t) {
        QCOMPARE(codes("KC_SCHREIBT", QString("T_RP0000%1").arg(t)), QString());
        QCOMPARE(codes("KC_SCHREIBT", QString("V_RP0000%1").arg(t)), QString("DIRSU"));
    }
    QCOMPARE(codes("KC_LIEST", "T_RP00006"), QString());
    QCOMPARE(codes("KC_LIEST", "V_RP00006"), QString("DIRSU"));
    QCOMPARE(codes("KC_LIEST", "V_RP00001"), QString());
    QCOMPARE(codes("KC_SCHREIBT", "P_RP00001B"), QString("X"));
    QCOMPARE(codes("KC_LIEST", "P_RP00001B"), QString("X"));
    QCOMPARE(Scalar(Tr(), "select count(*) from P_RP00001B(1, 'AD_AddressList_Form', 'x')"), QString("0"));
}

// A database of 1.63.0, whose reports took the creator a statement named
// and whose deleted addresses left the notes of their search pieces: after
// the upgrade the creator is the account that inserts a report, and an
// address deleted before its pieces were written leaves no note.
void TestUpgrade::reportCreatorAndAddressNotesComeWithTheUpgrade()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* sql :
         {"drop trigger TR_RP00001BIU",
          "create or alter trigger TR_AD00001AIUD for T_AD00001 active after insert or update or delete position 10 "
          "as begin if (deleting) then insert into T_AD00091 (MANDAT, ADRNUM) values (OLD.MANDAT, OLD.ADRNUM); "
          "else insert into T_AD00091 (MANDAT, ADRNUM) values (NEW.MANDAT, NEW.ADRNUM); end",
          "grant select, insert on V_RP00001 to user KC_ANNA"}) {
        IBSQL::Exec(tr, sql);
        tr->Commit();
        tr->StartTransaction();
    }
    UpgradeFrom(copy, "1.63.0");
    if (QTest::currentTestFailed())
        return;
    {
        std::unique_ptr<IBDatabase> anna = copy.Connect("KC_ANNA");
        IBTransaction annaTr;
        annaTr.SetDefaultDatabase(anna.get());
        annaTr.StartTransaction();
        IBSQL::Exec(&annaTr, "insert into V_RP00001 (MANDAT, FORNAM, REPORT, SYSUSR, PRIVAT) "
                             "values (1, 'AD_AddressList_Form', 'Fremd', 'SYSDBA', 'F')");
        annaTr.Commit();
    }
    Tr()->CommitRetaining();
    QCOMPARE(Scalar(Tr(), "select SYSUSR from T_RP00001 where REPORT = 'Fremd'"), QString("KC_ANNA"));
    IBSQL::Exec(Tr(), "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 77, 'Neu')");
    IBSQL::Exec(Tr(), "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 77");
    Tr()->CommitRetaining();
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00091 where ADRNUM = 77"), QString("0"));
}

// A database of 1.63.0 had the partner's time of its groupware pairs only
// as wall-clock time (SYNDAT), and neither it nor 1.64.0 the moment of the
// pair's last exchange: the upgrade adds both columns, empty for the pairs
// there, whose time stays.
void TestUpgrade::syncPairsGainTheirPartnersMoment()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* table : {"T_EX00001", "T_EX00010", "T_EX00020"})
        IBSQL::Exec(tr, QString("alter table %1 drop SYNUTC, drop SYNRUN").arg(table));
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_EX00001 (MANDAT, SYSUSR, SYNTYP, ADRNUM, SYNNUM, SYNDAT, SYNEDI, SYNNEW) "
                    "values (1, 'SYSDBA', 'Outlook#1234567', 7, 'a.vcf', '2027-03-02 09:30:00', 'F', 'F')");
    tr->Commit();
    tr->StartTransaction();
    UpgradeFrom(copy, "1.63.0");
    if (QTest::currentTestFailed())
        return;
    for (const char* table : {"T_EX00001", "T_EX00010", "T_EX00020"})
        QCOMPARE(Scalar(Tr(), QString("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' "
                                      "and RDB$FIELD_NAME in ('SYNUTC', 'SYNRUN')")
                                  .arg(table)),
                 QString("2"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_EX00001 where SYNNUM = 'a.vcf' and SYNUTC is null and SYNRUN is null "
                          "and SYNDAT = timestamp '2027-03-02 09:30:00'"),
             QString("1"));
}

// A database of 1.64.0: a deleted address left its places among the
// participants of appointments and to-dos, and a new address not confirmed
// yet went whatever had been made from it. After the upgrade those places
// are gone, a deleted address takes its own with it, and an unconfirmed
// address that a contact refers to stays.
void TestUpgrade::addressLinksAndTheGuardOfNewAddressesComeWithTheUpgrade()
{
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    for (const char* sql :
         {"drop trigger TR_AD00001BD", "drop exception E_AD00001",
          "create or alter trigger TR_AD00001AD for T_AD00001 active after delete position 20 as begin "
          "delete from T_AD00002 where MANDAT = OLD.MANDAT and ADRNUM = OLD.ADRNUM; "
          "delete from T_AD00003 where MANDAT = OLD.MANDAT and ADRNUM = OLD.ADRNUM; "
          "delete from T_AT00001 where MANDAT = OLD.MANDAT and ADRNUM = OLD.ADRNUM; end"}) {
        IBSQL::Exec(tr, sql);
        tr->Commit();
        tr->StartTransaction();
    }
    for (const char* sql : {"insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 40, 'Bleibt')",
                            "insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 1, 40)",
                            "insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (1, 1, 41)",
                            "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (1, 2, 40, 'SYSDBA')",
                            "insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (1, 2, 41, 'SYSDBA')"})
        IBSQL::Exec(tr, sql);
    UpgradeFrom(copy, "1.64.0");
    if (QTest::currentTestFailed())
        return;
    for (const char* table : {"T_CL00002", "T_TD00002"}) {
        QCOMPARE(Scalar(Tr(), QString("select count(*) from %1 where ADRNUM = 41").arg(table)), QString("0"));
        QCOMPARE(Scalar(Tr(), QString("select count(*) from %1 where ADRNUM = 40").arg(table)), QString("1"));
    }
    IBSQL::Exec(Tr(), "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 40");
    Tr()->CommitRetaining();
    for (const char* table : {"T_CL00002", "T_TD00002"})
        QCOMPARE(Scalar(Tr(), QString("select count(*) from %1 where ADRNUM = 40").arg(table)), QString("0"));
    IBSQL::Exec(Tr(), "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 42, 'Neu')");
    MarkUnconfirmed(Tr(), "T_AD00001", "ADRNUM", 1, 42);
    IBSQL::Exec(Tr(), "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
                      "values (1, 43, 'ALL', 0, 42, current_date)");
    Tr()->CommitRetaining();
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(Tr(), "delete from T_AD00001 where MANDAT = 1 and ADRNUM = 42"));
    Tr()->RollbackRetaining();
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001 where ADRNUM = 42"), QString("1"));
}

void TestUpgrade::failedUpgradeSaysWhatToDo_data()
{
    QTest::addColumn<bool>("singleUser");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("todo");
    QTest::newRow("server") << false << false << "099_x.sql:\nCREATE ...\n\nunsuccessful metadata update"
                            << "Fehlgeschlagen ist ein Schritt des Skripts \"099_x.sql\"."
                            << "Wenden Sie sich mit dieser Meldung an den Administrator der Datenbank";
    QTest::newRow("copy not put back") << true << false << "I/O error during \"open\" operation"
                                       << "Fehlgeschlagen ist die Aktualisierung selbst."
                                       << "Die Sicherungskopie \"/d/k.FB.1.14.0.bak\" mit dem Zustand vor dem Versuch "
                                          "konnte nicht zurückgespielt werden. Ersetzen Sie vor dem nächsten Start "
                                          "die Datei \"/d/k.FB\" durch diese Kopie";
}

void TestUpgrade::failedUpgradeSaysWhatToDo()
{
    QFETCH(bool, singleUser);
    QFETCH(bool, restored);
    QFETCH(QString, reason);
    QFETCH(QString, step);
    QFETCH(QString, todo);
    const QString text =
        UpgradeFailedText("1.14.0", "1.53.0", reason, singleUser, restored, "/d/k.FB.1.14.0.bak", "/d/k.FB");
    QVERIFY2(text.startsWith("Die Datenbank konnte nicht von der Version 1.14.0 auf die Version 1.53.0 gebracht "
                             "werden und bleibt auf der Version 1.14.0. Mit dieser Version der Datenbank kann das "
                             "Programm nicht arbeiten; es wird beendet.")
                 && text.contains(step) && text.contains(todo)
                 && text.endsWith("Meldung der Datenbank:\r\n" + reason),
             qPrintable(text));
}

void TestUpgrade::failureMidwayChangesNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("reason");
    QTest::newRow("definition") << "CREATE TABLE T_ZZ00001 (A INTEGER);\nCREATE INDEX I_ZZ00001B ON T_NOPE (A);"
                                << "I_ZZ00001B";
    QTest::newRow("data") << "CREATE TABLE T_ZZ00001 (A INTEGER);\nINSERT INTO T_ZZ00001 (A) VALUES ('keine Zahl');"
                          << "keine Zahl";
    // The engine builds an index only as the definitions are committed:
    // the days of a month are no unique key.
    QTest::newRow("index at the commit") << "CREATE TABLE T_ZZ00001 (A INTEGER);\n"
                                            "CREATE UNIQUE INDEX I_ZZ00001A ON T_SY00001 (SYSMON);"
                                         << "CREATE UNIQUE INDEX I_ZZ00001A ON T_SY00001 (SYSMON)";
}

void TestUpgrade::failureMidwayChangesNothing()
{
    QFETCH(QString, script);
    QFETCH(QString, reason);
    KcTest::TestDatabase copy;
    IBSQL::Exec(copy.Transaction(), "update T_SY10000 set VERSIO = '1.14.0'");
    IBSQL::Exec(copy.Transaction(), StaleTrigger);
    copy.Transaction()->Commit();
    copy.Database()->Close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, WithScript("100_history.sql", {"099_broken.sql", script}), Current,
                             &message),
             TDatabaseUpgrade::Failed);
    QVERIFY2(message.contains("bleibt auf der Version 1.14.0"), qPrintable(message));
    QVERIFY2(message.contains("099_broken.sql") && message.contains(reason), qPrintable(message));
    // In German what failed and what the user can do; the engine's text
    // last, under its own heading.
    QVERIFY2(message.contains("Fehlgeschlagen ist ein Schritt des Skripts \"099_broken.sql\".")
                 && message.contains("Die Datenbank ist wieder im Zustand vor dem Versuch; eine Sicherungskopie "
                                     "dieses Zustands liegt unter \"" + UpgradeBackupName(copy.FileName(), "1.14.0") + "\".")
                 && message.contains("wenden Sie sich mit dieser Meldung an Ihren Administrator"),
             qPrintable(message));
    QVERIFY2(message.indexOf("Meldung der Datenbank:") < message.indexOf(reason), qPrintable(message));
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.14.0"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_ZZ00001'"), QString("0"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$INDICES where RDB$INDEX_INACTIVE = 1"), QString("0"));
    // The trigger that the scripts before the failure would have renewed
    // keeps its old body.
    QCOMPARE(Scalar(Tr(), "select RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_TI00001BIU'"),
             QString("as begin end"));
}

// A single-user upgrade whose backup copy cannot be made (here a folder of
// that name holds a file) changes nothing and says what the user can do.
void TestUpgrade::backupThatCannotBeMadeSaysWhatToDo()
{
    KcTest::TestDatabase copy;
    IBSQL::Exec(copy.Transaction(), "update T_SY10000 set VERSIO = '1.14.0'");
    copy.Transaction()->Commit();
    copy.Database()->Close();
    const QString backup = UpgradeBackupName(copy.FileName(), "1.14.0");
    QVERIFY(QDir().mkpath(backup));
    QFile inside(backup + "/alt.FB");
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    Attach(copy.FileName(), "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Failed);
    for (const QString& part : {"Die Sicherungskopie \"" + backup + "\" kann nicht angelegt werden.",
                                QString("geben Sie den Namen frei: löschen Sie sie oder benennen Sie sie um"),
                                QString("Platz für eine Kopie der Datenbank"), QString("Administrator"),
                                QString("Meldung des Systems:")})
        QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.14.0"));
    QVERIFY(QFile::exists(backup + "/alt.FB"));
    QDir(backup).removeRecursively();
}

// The disk fills while the upgrade writes its data (single-user): the
// program says so in German with the room it needs and puts the copy back
// (the start then ends, as after any failed upgrade); the copy stays where
// it says.
void TestUpgrade::fullDiskPutsTheCopyBack()
{
    const qint64 size = QFileInfo(KcTest::TemplateDatabase()).size();
    // Room for the file and its copy and a little more.
    KcTest::SmallFileSystem disk(2 * size + (4 << 20));
    if (disk.Path().isEmpty())
        QSKIP(qPrintable(disk.Reason()));
    const QString file = disk.Path() + "/kelmar_cm.FB";
    {
        KcTest::TestDatabase copy;
        IBSQL::Exec(copy.Transaction(), "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 7, 'Quappe')");
        IBSQL::Exec(copy.Transaction(), "update T_SY10000 set VERSIO = '1.60.0'");
        // The search pieces to be written anew: their index is off meanwhile.
        IBSQL::Exec(copy.Transaction(), "delete from T_AD00090 where MANDAT = -1");
        copy.Transaction()->Commit();
        copy.Database()->Close();
        QVERIFY(QFile::copy(copy.FileName(), file));
    }
    Attach(file, "SYSDBA");
    QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    scripts << TSchemaScript{"999_fill.sql", "CREATE TABLE T_ZZ00003 (T VARCHAR(8000));\n"
                                             "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO "
                                             "BEGIN INSERT INTO T_ZZ00003 (T) VALUES (LPAD('', 8000, UUID_TO_CHAR("
                                             "GEN_UUID()))); I = I + 1; END END^\nSET TERM ; ^\n"};
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, scripts, Current, &message), TDatabaseUpgrade::Failed);
    const QString backup = UpgradeBackupName(file, "1.60.0");
    for (const QString& part : {QString("bleibt auf der Version 1.60.0"), QString("Auf dem Laufwerk ist kein Platz mehr"),
                                QString("Die Datenbank ist wieder im Zustand vor dem Versuch"), "\"" + backup + "\""})
        QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY2(message.contains(QRegularExpression("mindestens [0-9.]+ MB")), qPrintable(message));
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.60.0"));
    QCOMPARE(Scalar(Tr(), "select NACNAM from T_AD00001 where ADRNUM = 7"), QString("Quappe"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_ZZ00003'"), QString("0"));
    QVERIFY(QFile::exists(backup));
    MainConnector.Database->Close();
}

// The database file of version 1.60.0 with the address "Quappe" as the
// first attempt copied it, then changed since (an address "Zwischenstand"):
// as an attempt that ended without completing leaves it (with its forced
// writes off), or one whose copy was put back and worked on. Detached.
void TestUpgrade::InterruptedAt160(const QString& file)
{
    KcTest::TestDatabase copy;
    ForcedWritesOn(copy);
    IBTransaction* tr = copy.Transaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 7, 'Quappe')");
    IBSQL::Exec(tr, "update T_SY10000 set VERSIO = '1.60.0'");
    tr->Commit();
    copy.Database()->Close();
    QVERIFY(QFile::copy(copy.FileName(), UpgradeBackupName(file, "1.60.0")));
    copy.Database()->Open();
    tr->StartTransaction();
    IBSQL::Exec(tr, "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 8, 'Zwischenstand')");
    tr->Commit();
    {
        // As the attempt switches them off; it ended before it switched them
        // on again.
        TForcedWritesOff forcedWritesOff(copy.Database());
        QVERIFY(forcedWritesOff.Switched());
        forcedWritesOff.Dismiss();
    }
    copy.Database()->Close();
    QVERIFY(QFile::copy(copy.FileName(), file));
}

// An attempt after one that did not complete keeps the copy of the state
// before the first attempt as it is, whether it fails (its own copy goes
// back: the state before this attempt) or completes; the message says
// where the first copy lies.
void TestUpgrade::attemptAfterAnInterruptedOneKeepsTheFirstCopy()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("kelmar_cm.FB");
    InterruptedAt160(file);
    if (QTest::currentTestFailed())
        return;
    const QString backup = UpgradeBackupName(file, "1.60.0");
    const QByteArray first = FileHash(backup);
    Attach(file, "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector,
                             WithScript("100_history.sql", {"099_broken.sql", "CREATE TABLE T_ZZ00001 (A INTEGER);\n"
                                                                              "INSERT INTO T_ZZ00001 (A) VALUES ('x');"}),
                             Current, &message),
             TDatabaseUpgrade::Failed);
    for (const QString& part : {QString("bleibt auf der Version 1.60.0"),
                                QString("Die Datenbank ist wieder im Zustand vor diesem Versuch."),
                                "Die Sicherungskopie des Zustands vor dem ersten Versuch liegt unverändert unter \""
                                    + backup + "\"."})
        QVERIFY2(message.contains(part), qPrintable(message));
    QCOMPARE(FileHash(backup), first);
    QCOMPARE(Scalar(Tr(), "select list(NACNAM) from (select NACNAM from T_AD00001 order by ADRNUM)"),
             QString("Quappe,Zwischenstand"));
    // The file put back stays below the version: with forced writes.
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QVERIFY(!ForcedWritesLeftOff(MainConnector.Database));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_ZZ00001'"), QString("0"));

    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("2"));
    QCOMPARE(FileHash(backup), first);
    QVERIFY(!QFile::exists(UpgradeRetryBackupName(file, "1.60.0")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The same on a disk without room for another copy: nothing changes, the
// first copy stays as it is, and the message says that the disk is full
// and names the first copy.
void TestUpgrade::attemptOnAFullDiskKeepsTheFirstCopy()
{
    KcTest::SmallFileSystem disk(2 * QFileInfo(KcTest::TemplateDatabase()).size() + (4 << 20));
    if (disk.Path().isEmpty())
        QSKIP(qPrintable(disk.Reason()));
    const QString file = disk.Path() + "/kelmar_cm.FB";
    InterruptedAt160(file);
    if (QTest::currentTestFailed())
        return;
    const QString backup = UpgradeBackupName(file, "1.60.0");
    const QByteArray first = FileHash(backup);
    Attach(file, "SYSDBA");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Failed);
    for (const QString& part : {"Die Sicherungskopie \"" + UpgradeRetryBackupName(file, "1.60.0")
                                    + "\" kann nicht angelegt werden.",
                                QString("mit ihrem bisherigen Stand kann das Programm nicht arbeiten und wird beendet"),
                                "Auf dem Laufwerk ist kein Platz mehr frei (Ordner \"" + disk.Path() + "\")",
                                "Die Sicherungskopie des Zustands vor dem ersten Versuch liegt unverändert unter \""
                                    + backup + "\"."})
        QVERIFY2(message.contains(part), qPrintable(message));
    // The cause in German stands for the system's text (a write cut short
    // left none: "Unbekannter Fehler").
    QVERIFY2(!message.contains("Meldung des Systems"), qPrintable(message));
    QCOMPARE(FileHash(backup), first);
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.60.0"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("2"));
    // The file stays below the version until there is room: with forced
    // writes meanwhile.
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QVERIFY(!ForcedWritesLeftOff(MainConnector.Database));
    MainConnector.Database->Close();
}

namespace {

// The permission bits of a file and its group ("0600 root").
QString Access(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("missing");
    return QString::number(st.st_mode & 07777, 8).rightJustified(4, '0') + ' ' + QString::number(st.st_gid);
}

} // namespace

void TestUpgrade::fullDiskEndsTheStartWithItsMessage_data()
{
    QTest::addColumn<int>("room");      // kilobytes free beside the file and its copy
    QTest::addColumn<QString>("step");  // the step the disk fills in
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("group");    // the file of another group than the program's
    // The search pieces written and their index missing: the definitions
    // build it.
    QTest::addColumn<bool>("index");
    // Whether the copy stays beside the file put back: where another
    // program fills the disk while the copy goes back, no copy of it fits
    // even with the failed file gone, and the copy itself takes the file's
    // place.
    QTest::addColumn<bool>("copyStays");
    // Whether the user then frees the room the message names and starts
    // again.
    QTest::addColumn<bool>("roomFreed");
    QTest::newRow("search pieces, owner only") << 2048 << "Suchbegriffe" << 0600 << false << false << true << true;
    QTest::newRow("search pieces, the group reads") << 2048 << "Suchbegriffe" << 0640 << true << false << true << false;
    QTest::newRow("definitions") << 2048 << "Definitionen" << 0600 << false << true << true << false;
    QTest::newRow("the disk filled while the copy goes back")
        << 2048 << "Suchbegriffe" << 0640 << true << false << false << true;
}

// An installation's file of 1.17.0 on a disk that fills while the upgrade
// writes (the search pieces of 20 000 addresses, or already the new
// definitions: the index of the search pieces): the start says why in
// German only, puts the copy back and ends; the file put back and its copy
// keep the file's access. With no room left for a copy beside the copy,
// the copy itself is put back.
void TestUpgrade::fullDiskEndsTheStartWithItsMessage()
{
    QFETCH(int, room);
    QFETCH(QString, step);
    QFETCH(int, mode);
    QFETCH(bool, group);
    QFETCH(bool, index);
    QFETCH(bool, copyStays);
    QFETCH(bool, roomFreed);
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    AddAddresses(tr, 20000);
    tr->Commit();
    tr->StartTransaction();
    if (index) {
        // Written without the index: building it needs pages the file
        // does not have yet.
        IBSQL::Exec(tr, "drop index " + SearchPiecesIndex());
        tr->Commit();
        tr->StartTransaction();
    }
    // The search pieces of every address, as an installed database has them.
    IBSQL::Exec(tr, "execute procedure P_AD00090B(null)");
    tr->Commit();
    tr->StartTransaction();
    MakeVersion117(tr);
    copy.Database()->Close();
    const QString source = copy.FileName();
    const qint64 size = QFileInfo(source).size();
    // The file, its copy, what the file system needs for itself, and the
    // room the message names (held by other files until the user frees it).
    KcTest::SmallFileSystem disk(5 * size + (16 << 20));
    if (disk.Path().isEmpty())
        QSKIP(qPrintable(disk.Reason()));
    const QString file = disk.Path() + "/Data/kelmar_cm.FB";
    QVERIFY(QDir().mkpath(disk.Path() + "/Data"));
    QVERIFY(QFile::copy(source, file));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    if (group)
        QVERIFY(::chown(QFile::encodeName(file).constData(), uid_t(-1), ::getgid() + 1) == 0);
    const QString access = Access(file);
    // Room for the copy and no more than the kilobytes given.
    {
        QFile ballast(disk.Path() + "/Ballast");
        QVERIFY(ballast.open(QIODevice::WriteOnly));
        const QStorageInfo storage(disk.Path());
        QVERIFY(::posix_fallocate(ballast.handle(), 0, storage.bytesAvailable() - size - room * 1024) == 0);
    }

    // Another program takes the rest of the disk once the copy going back
    // has come some way.
    QFile filler(disk.Path() + "/Filler");
    QTimer filling;
    if (!copyStays) {
        QObject::connect(&filling, &QTimer::timeout, [&] {
            // Past its first block of 8 MB (a busy machine may serve the
            // window first at a later one).
            if (filler.isOpen() || !Global_Status_Form || Global_Status_Form->Label3->text() != "Zurückspielen"
                || Global_Status_Form->Label4->text().section(' ', 0, 0).toInt() < 8)
                return;
            // All there is (the copy writes beside it meanwhile).
            QVERIFY(filler.open(QIODevice::WriteOnly));
            qint64 taken = 0;
            for (const qint64 step : {qint64(1) << 20, qint64(4096)})
                while (::posix_fallocate(filler.handle(), taken, step) == 0)
                    taken += step;
            QVERIFY(taken > 0);
        });
        filling.start(1);
    }

    // The start, as the program makes it.
    ConnectionMode = "SingleUser";
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(disk.Path(), *seen);
    filling.stop();
    QVERIFY2(filler.isOpen() == !copyStays, seen->Text());
    QVERIFY(QuitRequested);
    QVERIFY2(seen->Steps().mid(seen->Steps().size() - 2) == QStringList({step, "Zurückspielen"}), seen->Text());
    QVERIFY2(boxes.Texts.size() == 1, qPrintable(boxes.Texts.join("\n----\n") + "\n" + seen->Text()));
    const QString message = boxes.Texts.value(0);
    for (const QString& part : {QString("bleibt auf der Version 1.17.0. Mit dieser Version der Datenbank kann das "
                                        "Programm nicht arbeiten; es wird beendet."),
                                QString("Auf dem Laufwerk ist kein Platz mehr frei"),
                                QString(copyStays ? "Die Datenbank ist wieder im Zustand vor dem Versuch"
                                                  : "Die Datenbank ist wieder im Zustand vor diesem Versuch")})
        QVERIFY2(message.contains(part), qPrintable(message));
    // German only: the engine's English lines and the system's part of a
    // write cut short ("Erfolg") stay out.
    for (const QString& part : {QString("Meldung der Datenbank"), QString("I/O error"), QString("Erfolg")})
        QVERIFY2(!message.contains(part), qPrintable(message));
    MainConnector.Database->Close();
    QCOMPARE(Access(file), access);
    const QString backup = UpgradeBackupName(file, "1.17.0");
    QCOMPARE(QFile::exists(backup), copyStays);
    QCOMPARE(message.contains(backup), copyStays);
    if (copyStays)
        QCOMPARE(Access(backup), access);
    // Nothing else is left: the next start begins at the file as it is.
    QCOMPARE(QDir(disk.Path() + "/Data").entryList(QDir::Files).filter("kelmar_cm.FB.").size(), copyStays ? 1 : 0);
    Attach(file, "SYSDBA");
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.17.0"));
    MainConnector.Database->Close();
    if (!roomFreed)
        return;

    // The user frees the room the message names (from the other program's
    // file first, then from the rest): the next start upgrades. The room
    // counts only the copies there (none where the copy itself was put back).
    const QRegularExpressionMatch named = QRegularExpression("mindestens ([0-9.]+) MB freien Platz").match(message);
    QVERIFY2(named.hasMatch(), qPrintable(message));
    qint64 toFree = QString(named.captured(1)).remove('.').toLongLong() << 20;
    QCOMPARE(toFree, ((2 * size + (1 << 20) - 1) >> 20) << 20);
    for (const QString& name : {disk.Path() + "/Filler", disk.Path() + "/Ballast"}) {
        const qint64 held = QFileInfo(name).size();
        const qint64 freed = std::min(held, toFree);
        if (name.endsWith("Filler") && filler.isOpen())
            filler.close();
        QVERIFY(!QFileInfo::exists(name) || QFile::resize(name, held - freed));
        toFree -= freed;
    }
    QCOMPARE(toFree, qint64(0));
    seen.emplace();
    boxes.Texts.clear();
    StartAsTheProgram(disk.Path(), *seen);
    QVERIFY2(boxes.Texts.isEmpty(), qPrintable(boxes.Texts.join("\n")));
    QVERIFY(!QuitRequested);
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("20000"));
    MainConnector.Database->Close();
}

void TestUpgrade::serverUpgradeOnlyByTheAdministrator()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ConnectionMode = QStringLiteral("MultiUser");
    KcTest::ServerDatabase server;
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        IBSQL::Exec(&tr, "create or alter user KCUPGRADE password 'Qz4geheimHx2'");
        IBSQL::Exec(&tr, "grant select on T_SY10000 to KCUPGRADE");
        IBSQL::Exec(&tr, StaleTrigger);
        tr.Commit();
        tr.StartTransaction();
        IBSQL::Exec(&tr, "update T_SY10000 set VERSIO = '1.14.0'");
        tr.Commit();
    }
    Attach(server.ConnectString(), "KCUPGRADE", "Qz4geheimHx2");
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Refused);
    QVERIFY2(message.contains("Version 1.14.0") && message.contains("SYSDBA"), qPrintable(message));
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.14.0"));
    // His start ends after the message: the program does not work on the
    // older database (its report views, for one, are not there yet).
    {
        KcTest::BoxAnswerer boxes;
        QVERIFY(!UpgradeMainDatabase());
        QCOMPARE(boxes.Texts, QStringList{message});
        QVERIFY(message.endsWith("wird beendet."));
    }

    Attach(server.ConnectString(), "SYSDBA", KcTest::ServerDatabase::Password());
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &message), TDatabaseUpgrade::Upgraded);
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QVERIFY(Scalar(Tr(), "select RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_TI00001BIU'")
                .contains("ANWSTD"));
}

// A server database has no copy beside it: the upgrade writes with its
// forced writes on, so that nothing (another user logging in meanwhile, the
// program ended) can leave them off.
void TestUpgrade::serverUpgradeKeepsForcedWrites()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    ConnectionMode = QStringLiteral("MultiUser");
    KcTest::ServerDatabase server;
    {
        // An installed database writes with forced writes.
        auto on = std::make_unique<IBDatabase>();
        on->DatabaseName = server.ConnectString();
        on->Params.insert("user_name", "SYSDBA");
        on->Params.insert("password", KcTest::ServerDatabase::Password());
        on->Params.insert("force_write", "1");
        on->Open();
        IBTransaction tr;
        tr.SetDefaultDatabase(on.get());
        IBSQL::Exec(&tr, "update T_SY10000 set VERSIO = '1.60.0'");
        tr.Commit();
        on->Close();
    }
    Attach(server.ConnectString(), "SYSDBA", KcTest::ServerDatabase::Password());
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QList<TSchemaScript> scripts = DeliveredSchemaScripts();
    scripts << TSchemaScript{"999_probe.sql", "CREATE TABLE T_ZZ00002 (FW INTEGER);\n"
                                              "INSERT INTO T_ZZ00002 (FW) SELECT MON$FORCED_WRITES FROM MON$DATABASE;"};
    QString message;
    QCOMPARE(UpgradeDatabase(MainConnector, scripts, Current, &message), TDatabaseUpgrade::Upgraded);
    QCOMPARE(Scalar(Tr(), "select FW from T_ZZ00002"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'KC_IMPORT_FORCED_WRITES'"),
             QString("0"));
}

namespace {

// The window's raises: how often it came to the front.
class TRaises : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++Count;
        return false;
    }
};

} // namespace

// The upgrade's status window is modal to the program: it comes to the
// front when another window of the program takes the activation, but stays
// behind another program's window that the user activates (a second start's
// login).
void TestUpgrade::statusWindowStaysInFrontOfTheProgramOnly()
{
    TDatabaseStatusWindow status("Datenbank aktualisieren");
    QVERIFY(Global_Status_Form);
    QCOMPARE(Global_Status_Form->windowModality(), Qt::ApplicationModal);
    QVERIFY(!Global_Status_Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    TRaises raises;
    Global_Status_Form->installEventFilter(&raises);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(Global_Status_Form);
    QApplication::setActiveWindow(&other);
    QCOMPARE(raises.Count, 1);
    QApplication::setActiveWindow(Global_Status_Form);
    // Another program's window is active: none of the program's.
    QApplication::setActiveWindow(nullptr);
    QCOMPARE(raises.Count, 1);
}

void TestUpgrade::upgradeRunningElsewhereSaysSoInGerman_data()
{
    QTest::addColumn<QString>("other"); // "upgrade": another workplace's upgrade runs; "user": a connection uses
                                        // what the upgrade renews (an upgrade still ending on the server after
                                        // its program was killed, another user)
    QTest::addColumn<QString>("message");
    QTest::newRow("another upgrade running")
        << "upgrade"
        << "Die Datenbank wird gerade an einem anderen Arbeitsplatz aktualisiert, oder eine dort abgebrochene "
           "Aktualisierung endet noch auf dem Server. Das Programm wird beendet; bitte melden Sie sich in einer "
           "Minute erneut an.";
    QTest::newRow("its objects in use")
        << "user"
        << "Die Datenbank bleibt auf der Version 1.17.0: Eine andere Verbindung benutzt gerade, was die "
           "Aktualisierung erneuern muss (eine Aktualisierung an einem anderen Arbeitsplatz, die auf dem Server noch "
           "endet, oder ein anderer Benutzer). Das Programm wird beendet; bitte melden Sie sich in einer Minute "
           "erneut an, wenn niemand sonst mit der Datenbank arbeitet.";
}

// A SYSDBA who logs in while another workplace upgrades the server's
// database, or while another connection still uses what the upgrade renews
// (the statement of an upgrade whose program was killed still running on
// the server), is told so in German, without the engine's English, and to
// log in again in a minute; nothing changes. Once the other has ended, the
// database is current or the next login upgrades it.
void TestUpgrade::upgradeRunningElsewhereSaysSoInGerman()
{
    QFETCH(QString, other);
    QFETCH(QString, message);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    ConnectionMode = QStringLiteral("MultiUser");
    KcTest::ServerDatabase server;
    {
        auto admin = server.Connect();
        IBTransaction tr;
        tr.SetDefaultDatabase(admin.get());
        AddAddresses(&tr, 300);
        tr.Commit();
        tr.StartTransaction();
        MakeVersion117(&tr);
    }
    QProcess child;
    std::unique_ptr<IBDatabase> user;
    IBTransaction used;
    if (other == "upgrade") {
        // Held while it writes the search pieces, its work not committed.
        child.start(UpgradeHarness(), {server.ConnectString(), "MultiUser", "Suchbegriffe", "hold"});
        QVERIFY(child.waitForReadyRead(120000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("holding"));
    } else {
        user = server.Connect();
        used.SetDefaultDatabase(user.get());
        used.StartTransaction();
        IBSQL::Exec(&used, "execute procedure P_UR00000P('T_AD00001', 'I')");
    }

    Attach(server.ConnectString(), "SYSDBA", KcTest::ServerDatabase::Password());
    QString told;
    QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &told), TDatabaseUpgrade::Failed);
    QCOMPARE(told, message);
    QVERIFY(MainConnector.Database->Connected());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), QString("1.17.0"));

    if (other == "upgrade") {
        child.write("\n");
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.readAll().trimmed(), QByteArray("upgraded"));
        QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &told), TDatabaseUpgrade::UpToDate);
    } else {
        used.Commit();
        user->Close();
        QCOMPARE(UpgradeDatabase(MainConnector, DeliveredSchemaScripts(), Current, &told), TDatabaseUpgrade::Upgraded);
    }
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
}

KC_TEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
