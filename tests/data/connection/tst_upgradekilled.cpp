// An upgrade that ended before its end (kill -9 of its process, in turn at
// each of its steps): the next start, as the program makes it, goes on from
// the state before it where the file is the one that attempt left, keeps a
// file the user put in its place, and finds or names the database where the
// kill came while the copy went back.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "data/support/UpgradeStarts.h"

#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_ForcedWrites.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/DB_Upgrade.h"
#include "db/DBSchema.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

using namespace KcUpgradeTest;

class TestUpgradeKilled : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void killedWhileWritingThePiecesBuildsTheIndexOnce();
    void killedInsideTheDefinitionsCommitStartsFromTheCopy();
    void fileInPlaceOfTheAttemptsIsKept_data();
    void fileInPlaceOfTheAttemptsIsKept();
    void killedBuildingTheIndexLeavesNoNoteOverTheWork();
    void killedWhileTheCopyGoesBackLeavesTheDatabaseFound();

private:
    IBTransaction* Tr() const { return MainConnector.Transaction; }
    std::unique_ptr<TDB_Interbase_Form> m_module;
};

void TestUpgradeKilled::initTestCase() { m_module = std::make_unique<TDB_Interbase_Form>(); }

void TestUpgradeKilled::init()
{
    TestBase::init();
    MainConnector.Database = m_module->IBDatabase_;
    MainConnector.Transaction = m_module->IBTransaction_;
    ConnectionMode = QStringLiteral("SingleUser");
}

void TestUpgradeKilled::cleanup() { MainConnector.Database->Close(); }

namespace {

// The single-user upgrade of the file in a process of its own, killed with
// kill -9 once its window shows what step begins with (after ms there);
// failing: a script after the delivered ones that makes it fail at its end.
bool UpgradeKilledAt(const QString& file, const QString& step, int ms = 0, const QString& failing = QString())
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!failing.isEmpty())
        env.insert("KC_HARNESS_FAILING_SCRIPT", failing);
    child.setProcessEnvironment(env);
    QStringList arguments{file, "SingleUser", step, "kill"};
    if (ms > 0)
        arguments << QString::number(ms);
    child.start(UpgradeHarness(), arguments);
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::CrashExit;
}

// The file of the folder's Data/kelmar_cm.FB as 1.17.0 made it: a copy of
// the test's database, its rows committed.
QString InstalledAt117(KcTest::TestDatabase& copy, const QTemporaryDir& program)
{
    MakeVersion117(copy.Transaction());
    copy.Database()->Close();
    const QString file = program.filePath("Data/kelmar_cm.FB");
    if (!QDir().mkpath(program.filePath("Data")) || !QFile::copy(copy.FileName(), file))
        return {};
    return file;
}

// A database of 3000 addresses with long notes (forced writes on) installed
// at 1.17.0 in the folder's Data/kelmar_cm.FB, its upgrade killed at the
// step given (see UpgradeKilledAt): the file's name, empty where that failed.
QString InstalledAt117AndKilledAt(const QTemporaryDir& program, const QString& step,
                                  const QString& failing = QString())
{
    KcTest::TestDatabase copy;
    FillForTheWindow(copy);
    const QString file = InstalledAt117(copy, program);
    return !file.isEmpty() && UpgradeKilledAt(file, step, 0, failing) ? file : QString();
}

// The start, as the program makes it, of the program in folder, which tells
// nothing and shows no window: the database as it was left.
void StartsQuietly(const QString& folder)
{
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(folder, *seen);
    QVERIFY(!QuitRequested);
    QCOMPARE(boxes.Texts, QStringList());
    QCOMPARE(seen->Shown, QStringList());
}

// The start, as the program makes it, of the program in folder, which ends
// after one box: the box's text (empty where it did not end so); shown:
// what the status window showed meanwhile.
QString StartEndsAfterABox(const QString& folder, QStringList* shown = nullptr)
{
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(folder, *seen);
    if (shown)
        *shown = seen->Shown;
    return QuitRequested && boxes.Texts.size() == 1 ? boxes.Texts.value(0) : QString();
}

// A program of the same name as the test's (gbak) run to its end; its
// output where it failed.
QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return program + ": " + QString::fromLocal8Bit(p.readAll()) + p.errorString();
}

// The rows of the file's table, read as SYSDBA.
QString CountIn(const QString& file, const QString& sql)
{
    const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(file);
    IBTransaction read;
    read.SetDefaultDatabase(db.get());
    read.StartTransaction();
    const QString value = Scalar(&read, sql);
    read.Commit();
    db->Close();
    return value;
}

} // namespace

// An upgrade ended by kill -9 while it writes the search pieces leaves their
// index (and forced writes) off. The next start leaves them to the upgrade
// that follows, which writes the pieces again: their index is built once,
// at its end, and forced writes come on then.
void TestUpgradeKilled::killedWhileWritingThePiecesBuildsTheIndexOnce()
{
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    KcTest::TestDatabase copy;
    FillForTheWindow(copy);
    MakeVersion117(copy.Transaction());
    copy.Database()->Close();
    QTemporaryDir program;
    const QString file = program.filePath("Data/kelmar_cm.FB");
    QVERIFY(QDir().mkpath(program.filePath("Data")));
    QVERIFY(QFile::copy(copy.FileName(), file));
    QProcess child;
    child.start(UpgradeHarness(), {file, "SingleUser", "Suchbegriffe", "kill"});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    {
        const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(file);
        QCOMPARE(IndexesLeftOff(db.get()), QStringList{SearchPiecesIndex()});
        QVERIFY(ForcedWritesLeftOff(db.get()));
        db->Close();
    }

    // The next start, as the program makes it.
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(program.path(), *seen);
    QCOMPARE(boxes.Texts, QStringList());
    QVERIFY(!QuitRequested);
    QCOMPARE(seen->Steps().count("Suchindex"), 1);
    QCOMPARE(seen->Steps().count("Festschreiben"), 1);
    QVERIFY2(seen->Steps().mid(seen->Steps().size() - 3) == QStringList({"Suchbegriffe", "Suchindex", "Festschreiben"}),
             seen->Text());
    QCOMPARE(seen->Captions, QSet<QString>{" Datenbank aktualisieren"});
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = -1"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select coalesce(RDB$INDEX_INACTIVE, 0) || ', ' || RDB$UNIQUE_FLAG from RDB$INDICES "
                          "where RDB$INDEX_NAME = '" + SearchPiecesIndex() + "'"),
             QString("0, 1"));
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME in "
                          "('KC_IMPORT_FORCED_WRITES', 'KC_IMPORT_INDEXES')"),
             QString("0"));
}

// An upgrade killed inside the commit of its definitions (which builds the
// index of the search pieces, missing here) leaves a file that is not
// trusted: it ran with forced writes off, and files left so failed every
// later attempt in the same statement. Where the user moved the copy away,
// the start says so with the way back and ends, the file as it was (no copy
// of it made under the copy's name). With the copy back, the next start,
// as the program makes it, puts the copy of the state before the attempt
// in the file's place and upgrades from there, without a message; the copy
// stays as it was, and no other copy is left.
void TestUpgradeKilled::killedInsideTheDefinitionsCommitStartsFromTheCopy()
{
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    KcTest::TestDatabase copy;
    IBTransaction* tr = copy.Transaction();
    AddAddresses(tr, 20000);
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "drop index " + SearchPiecesIndex());
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, "execute procedure P_AD00090B(null)");
    const QString pieces = Scalar(tr, "select count(*) from T_AD00090 where MANDAT = 1");
    tr->Commit();
    ForcedWritesOn(copy);
    MakeVersion117(copy.Transaction());
    copy.Database()->Close();
    QTemporaryDir program;
    const QString file = program.filePath("Data/kelmar_cm.FB");
    QVERIFY(QDir().mkpath(program.filePath("Data")));
    QVERIFY(QFile::copy(copy.FileName(), file));

    // Killed a moment after the last script, while the commit builds the
    // index.
    const QString commit = QString("Definitionen|%1 von %1").arg(DeliveredSchemaScripts().size());
    QProcess child;
    child.start(UpgradeHarness(), {file, "SingleUser", commit, "kill", "300"});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QString backup = UpgradeBackupName(file, "1.17.0");
    QVERIFY(QFile::exists(UpgradeAttemptName(file)));
    const QByteArray first = FileHash(backup);
    QVERIFY(!first.isEmpty());
    {
        // The definitions did not arrive: the kill came inside their commit.
        const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(file);
        IBTransaction read;
        read.SetDefaultDatabase(db.get());
        read.StartTransaction();
        QCOMPARE(Scalar(&read, "select count(*) from RDB$INDICES where RDB$INDEX_NAME = '" + SearchPiecesIndex() + "'"),
                 QString("0"));
        QCOMPARE(Scalar(&read, "select VERSIO from T_SY10000"), QString("1.17.0"));
        read.Commit();
        db->Close();
    }

    // The user moved the copy away meanwhile: the start leaves the file as
    // it is, makes no copy of it, tells that the copy is missing and the way
    // back, and ends.
    const QString away = program.filePath("Sicherung.bak");
    QVERIFY(QFile::rename(backup, away));
    {
        QStringList shown;
        const QString message = StartEndsAfterABox(program.path(), &shown);
        QVERIFY(!message.isEmpty());
        for (const QString& part : {"der Datei \"" + file + "\" ist deshalb nicht zu trauen",
                                    "Ihre Sicherungskopie \"" + backup + "\" mit dem Zustand vor jenem Versuch",
                                    QString("ist nicht mehr da. Die Datei bleibt, wie sie ist; das Programm wird beendet."),
                                    "So kommen Sie zurück: Legen Sie, während das Programm nicht läuft, die "
                                    "Sicherungskopie wieder unter dem Namen \"" + backup + "\" ab"})
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY2(!message.contains("wieder im Zustand"), qPrintable(message));
        QCOMPARE(shown, QStringList());
        MainConnector.Database->Close();
        QCOMPARE(CountIn(file, "select VERSIO from T_SY10000"), QString("1.17.0"));
        QCOMPARE(CountIn(file, "select count(*) from RDB$INDICES where RDB$INDEX_NAME = '" + SearchPiecesIndex() + "'"),
                 QString("0"));
        QCOMPARE(QDir(program.filePath("Data")).entryList(QDir::Files),
                 QStringList({"kelmar_cm.FB", "kelmar_cm.FB.upgrading"}));
    }
    QVERIFY(QFile::rename(away, backup));

    // The copy back, the next start, as the program makes it.
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(program.path(), *seen);
    QCOMPARE(boxes.Texts, QStringList());
    QVERIFY(!QuitRequested);
    QVERIFY2(seen->Showed("^Zurückspielen\\|\\d+ von \\d+ MB$"), seen->Text());
    // Served while the copy put back goes to the disk.
    QVERIFY2(seen->Count("^Zurückspielen\\|(\\d+) von \\1 MB$") >= 3, seen->Text());
    const QStringList steps = seen->Steps();
    QVERIFY2(steps.value(0) == "Zurückspielen" && steps.contains("Definitionen") && !steps.contains("Kopie"),
             seen->Text());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("20000"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00090 where MANDAT = 1"), pieces);
    QCOMPARE(Scalar(Tr(), "select coalesce(RDB$INDEX_INACTIVE, 0) || ', ' || RDB$UNIQUE_FLAG from RDB$INDICES "
                          "where RDB$INDEX_NAME = '" + SearchPiecesIndex() + "'"),
             QString("0, 1"));
    QCOMPARE(Scalar(Tr(), "select MON$FORCED_WRITES from MON$DATABASE"), QString("1"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME in "
                          "('KC_IMPORT_FORCED_WRITES', 'KC_IMPORT_INDEXES')"),
             QString("0"));
    MainConnector.Database->Close();
    QCOMPARE(FileHash(backup), first);
    QCOMPARE(QDir(program.filePath("Data")).entryList(QDir::Files), QStringList({"kelmar_cm.FB", "kelmar_cm.FB.1.17.0.bak"}));
}

void TestUpgradeKilled::fileInPlaceOfTheAttemptsIsKept_data()
{
    // How the user put his own database in the file's place: "gbak" restored
    // from his backup (a database made anew), "copy" copied over the file
    // (the same file on the disk, the same database's bytes: only the
    // attempt's mark tells them apart).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("version"); // of the user's database
    QTest::newRow("restored by gbak") << "gbak" << "1.63.0";
    QTest::newRow("copied over it") << "copy" << "1.63.0";
    QTest::newRow("copied, at the program's version") << "copy" << Current;
}

// An upgrade of 1.17.0 killed while it writes the search pieces leaves its
// note beside the file. The user then puts his own database in the file's
// place: the state before the attempt, worked on since (500 addresses more,
// by a program of its version). The next start, as the program makes it,
// keeps his file and opens or upgrades it as it is, with every row; the
// copy named in the note is not put back but set aside, unchanged, and the
// message that says so names it. The note and the attempt's mark are gone,
// and the start after says nothing.
void TestUpgradeKilled::fileInPlaceOfTheAttemptsIsKept()
{
    QFETCH(QString, how);
    QFETCH(QString, version);
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    QTemporaryDir program;
    const QString file = InstalledAt117AndKilledAt(program, "Suchbegriffe");
    QVERIFY(!file.isEmpty());
    const QString backup = UpgradeBackupName(file, "1.17.0");
    QVERIFY(QFile::exists(UpgradeAttemptName(file)));
    const QByteArray first = FileHash(backup);
    QVERIFY(!first.isEmpty());

    const QString own = program.filePath("eigene.FB");
    QVERIFY(QFile::copy(backup, own));
    {
        const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(own);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        tr.StartTransaction();
        IBSQL::Exec(&tr, "execute block as declare i integer = 10001; begin while (i <= 10500) do begin "
                         "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, :i, 'Eigene ' || :i); "
                         "i = i + 1; end end");
        IBSQL::Exec(&tr, "update T_SY10000 set VERSIO = '" + version + "'");
        tr.Commit();
        db->Close();
    }
    if (how == "gbak") {
        const QString saved = program.filePath("eigene.fbk");
        QString failed = Run("gbak", {"-b", "-user", "SYSDBA", own, saved});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(QFile::remove(file));
        failed = Run("gbak", {"-c", "-user", "SYSDBA", saved, file});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    } else {
        QFile source(own);
        QFile target(file);
        QVERIFY(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly));
        QVERIFY(target.write(source.readAll()) == source.size());
    }

    std::optional<TStatusSeen> seen(std::in_place);
    {
        KcTest::BoxAnswerer boxes;
        StartAsTheProgram(program.path(), *seen);
        QVERIFY(!QuitRequested);
        QCOMPARE(boxes.Texts.size(), 1);
        const QString message = boxes.Texts.value(0);
        const QString aside = file + ".1.17.0.aside.bak";
        for (const QString& part : {"Neben der Datenbank \"" + file + "\" lag die Notiz einer Aktualisierung",
                                    QString("nicht mehr die, die jener Versuch hinterlassen hat"),
                                    version == Current ? QString("Sie bleibt, wie sie ist, und wird geöffnet.")
                                                       : "Sie bleibt, wie sie ist, und wird auf die Version "
                                                             + Current + " aktualisiert.",
                                    "nicht zurückgespielt; sie liegt unverändert unter \"" + aside + "\"."})
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY2(!seen->Steps().contains("Zurückspielen"), seen->Text());
        QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
        QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("3500"));
        QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001 where NACNAM starting with 'Eigene '"), QString("500"));
        QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME starting with 'KC_'"),
                 QString("0"));
        MainConnector.Database->Close();
        QCOMPARE(FileHash(aside), first);
        QVERIFY(!QFile::exists(UpgradeAttemptName(file)));
        QVERIFY(!QFile::exists(backup));
    }
    StartsQuietly(program.path());
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("3500"));
}

// Killed while it builds the index of the search pieces, the upgrade leaves
// the file at the program's version with the index off, and its note. With
// the copy moved away, the start builds the index and opens the database:
// it is whole at the program's version, and the note goes with the
// attempt's mark. The copy back later, a start leaves what was worked on
// since as it is.
void TestUpgradeKilled::killedBuildingTheIndexLeavesNoNoteOverTheWork()
{
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    QTemporaryDir program;
    const QString file = InstalledAt117AndKilledAt(program, "Suchindex");
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::exists(UpgradeAttemptName(file)));
    QCOMPARE(CountIn(file, "select VERSIO from T_SY10000"), Current);
    {
        const std::unique_ptr<IBDatabase> db = KcTest::OpenDatabaseFile(file);
        QCOMPARE(IndexesLeftOff(db.get()), QStringList{SearchPiecesIndex()});
        db->Close();
    }
    const QString backup = UpgradeBackupName(file, "1.17.0");
    const QString away = program.filePath("Sicherung.bak");
    QVERIFY(QFile::rename(backup, away));

    std::optional<TStatusSeen> seen(std::in_place);
    {
        KcTest::BoxAnswerer boxes;
        StartAsTheProgram(program.path(), *seen);
        QVERIFY(!QuitRequested);
        QCOMPARE(boxes.Texts, QStringList());
        QCOMPARE(seen->Steps(), QStringList({"Suchindex", "Festschreiben"}));
        QCOMPARE(seen->Captions, QSet<QString>{" Datenbank fertigstellen"});
        QVERIFY(!QFile::exists(UpgradeAttemptName(file)));
        QCOMPARE(Scalar(Tr(), "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME starting with 'KC_'"),
                 QString("0"));
        // The user works.
        IBSQL::Exec(Tr(), "execute block as declare i integer = 10001; begin while (i <= 10500) do begin "
                          "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, :i, 'Danach ' || :i); "
                          "i = i + 1; end end");
        Tr()->CommitRetaining();
        MainConnector.Database->Close();
    }

    QVERIFY(QFile::rename(away, backup));
    StartsQuietly(program.path());
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001 where NACNAM starting with 'Danach '"), QString("500"));
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("3500"));
}

// A failed attempt puts its copy back: the failed file renamed aside, the
// copy written beside under "<file>.part". Killed meanwhile (kill -9 while
// the copy is being written), it leaves no file of the database's name. The
// next start names that file (not another the user never had), what lies
// beside it and the way back, where the copy named in the note is gone;
// with the copy there, it puts the copy in the file's place and upgrades
// from it, the failed file and the half copy gone.
void TestUpgradeKilled::killedWhileTheCopyGoesBackLeavesTheDatabaseFound()
{
    QVERIFY2(QFile::exists(UpgradeHarness()), qPrintable(UpgradeHarness()));
    QTemporaryDir program;
    const QString file = InstalledAt117AndKilledAt(
        program, "Zurückspielen|8 von ",
        "CREATE TABLE T_ZZ00001 (A INTEGER);\nINSERT INTO T_ZZ00001 (A) VALUES ('keine Zahl');");
    QVERIFY(!file.isEmpty());
    const QString backup = UpgradeBackupName(file, "1.17.0");
    // Copied in blocks of 8 MB: killed while a later one was written.
    QVERIFY(QFileInfo(backup).size() > (16 << 20));
    QCOMPARE(QDir(program.filePath("Data")).entryList(QDir::Files),
             QStringList({"kelmar_cm.FB.1.17.0.bak", "kelmar_cm.FB.failed", "kelmar_cm.FB.part",
                          "kelmar_cm.FB.upgrading"}));
    const QByteArray first = FileHash(backup);

    // The copy moved away: told, with the names and the way back.
    const QString away = program.filePath("Sicherung.bak");
    QVERIFY(QFile::rename(backup, away));
    {
        const QString message = StartEndsAfterABox(program.path());
        QVERIFY(!message.isEmpty());
        for (const QString& part : {"Die Datenbankdatei \"" + file + "\" fehlt.",
                                    QString("Eine Aktualisierung der Datenbank wurde abgebrochen"),
                                    "Ihre Sicherungskopie \"" + backup + "\" mit dem Zustand vor jenem Versuch ist nicht "
                                                                        "mehr da.",
                                    "Die Datei eines fehlgeschlagenen Versuchs liegt unter \"" + file + ".failed\".",
                                    "\"" + file + ".part\" ist eine unvollständige Kopie",
                                    "So kommen Sie zurück: Legen Sie, während das Programm nicht läuft, eine Sicherung "
                                    "der Datenbank unter dem Namen \"" + file + "\" ab"})
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY2(!message.contains("wurde nicht gefunden") && !message.contains(".IB"), qPrintable(message));
        QCOMPARE(QDir(program.filePath("Data")).entryList(QDir::Files).size(), 3);
    }
    QVERIFY(QFile::rename(away, backup));

    // The copy there: found and used.
    std::optional<TStatusSeen> seen(std::in_place);
    KcTest::BoxAnswerer boxes;
    StartAsTheProgram(program.path(), *seen);
    QVERIFY(!QuitRequested);
    QCOMPARE(boxes.Texts, QStringList());
    QVERIFY2(seen->Steps().value(0) == "Zurückspielen" && seen->Steps().contains("Definitionen"), seen->Text());
    QCOMPARE(Scalar(Tr(), "select VERSIO from T_SY10000"), Current);
    QCOMPARE(Scalar(Tr(), "select count(*) from T_AD00001"), QString("3000"));
    QCOMPARE(Scalar(Tr(), "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_ZZ00001'"), QString("0"));
    MainConnector.Database->Close();
    QCOMPARE(FileHash(backup), first);
    QCOMPARE(QDir(program.filePath("Data")).entryList(QDir::Files),
             QStringList({"kelmar_cm.FB", "kelmar_cm.FB.1.17.0.bak"}));
}

KC_TEST_MAIN(TestUpgradeKilled)
#include "tst_upgradekilled.moc"
