// New records that an editor puts into the database when it opens: while
// the editor is open they are marked unconfirmed; a program killed meanwhile
// leaves the record and its mark, and the next start of the same user
// removes both, an address with the notes of its search pieces (not while
// the session that made it still runs, and never another user's); a new
// address from which the user confirmed a contact, an appointment or a
// to-do stays with them, and one whose contact was still in its editor goes
// with that contact. An editor that ends keeps or discards its record and
// leaves no mark.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/services/ToDoEditorService.h"
#include "data/connection/DB_Unconfirmed.h"
#include "organizer/todo/TD_ToDoEdit.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

namespace {

int Count(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

std::unique_ptr<IBDatabase> Connect(const QString& file, const QString& user = QStringLiteral("SYSDBA"))
{
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = file;
    db->Params.insert("user_name", user);
    db->Params.insert("lc_ctype", "UTF8");
    db->Open();
    return db;
}

// A copy of the template database in the folder, for a process of its own;
// empty when it could not be made.
QString CopyOfTemplate(const QTemporaryDir& iDir)
{
    const QString file = iDir.filePath("kc.FB");
    if (!QFile::copy(KcTest::TemplateDatabase(), file))
        return {};
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// The editor harness on the file, its editor of the kind shown (and what it
// does there done), then killed: the program ended with it open. Empty when
// so; else what went wrong.
QString KilledWhenReady(const QString& iFile, const QString& iKind)
{
    const QString harness = QCoreApplication::applicationDirPath() + "/kc_editor_harness";
    QProcess child;
    child.start(harness, {iFile, iKind});
    if (!child.waitForStarted())
        return harness + " did not start";
    QByteArray said;
    while (!said.contains("ready") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    if (!said.contains("ready"))
        return QString::fromLocal8Bit(said + child.readAllStandardError());
    ::kill(pid_t(child.processId()), SIGKILL);
    if (!child.waitForFinished(10000))
        return "the harness did not end";
    return {};
}

} // namespace

class TestUnconfirmed : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void killedEditorsRecordGoesAtTheNextStart_data();
    void killedEditorsRecordGoesAtTheNextStart();
    void aRunningSessionKeepsItsRecords();
    void marksAreEachUsersOwn();
    void anEditorThatEndsLeavesNoMark_data();
    void anEditorThatEndsLeavesNoMark();
    void killedAddressStaysWithWhatWasConfirmedFromIt_data();
    void killedAddressStaysWithWhatWasConfirmedFromIt();
};

void TestUnconfirmed::killedEditorsRecordGoesAtTheNextStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("to-do") << "todo" << "T_TD00001";
    QTest::newRow("contact") << "contact" << "T_KT00001";
    QTest::newRow("appointment") << "date" << "T_CL00001";
    QTest::newRow("memo") << "memo" << "T_ME00001";
    QTest::newRow("address") << "address" << "T_AD00001";
    QTest::newRow("text (record editor)") << "text" << "T_TX00001";
}

void TestUnconfirmed::killedEditorsRecordGoesAtTheNextStart()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QTemporaryDir dir;
    const QString file = CopyOfTemplate(dir);
    QVERIFY(!file.isEmpty());
    int before = 0;
    {
        auto db = Connect(file);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        IBSQL::Exec(&tr, "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM) values (1, 10, -1, 'Abel')");
        tr.CommitRetaining();
        before = Count(&tr, "select count(*) from " + table);
        tr.Commit();
    }
    // Three runs ended with the editor open.
    for (int run = 0; run < 3; ++run) {
        const QString failed = KilledWhenReady(file, kind);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    auto db = Connect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    QCOMPARE(Count(&tr, "select count(*) from " + table), before + 3);
    QCOMPARE(Count(&tr, "select count(*) from T_SY00020 where TABNAM = '" + table + "' and SYSUSR = 'SYSDBA'"), 3);
    // The next start of the same user.
    QCOMPARE(RemoveUnconfirmedRecords(&tr), 3);
    QCOMPARE(Count(&tr, "select count(*) from " + table), before);
    QCOMPARE(Count(&tr, "select count(*) from T_SY00020"), 0);
    // A removed address takes the notes of its search pieces with it (it
    // never had pieces written): nothing is left of it.
    for (const char* search : {"T_AD00091", "T_AD00092", "T_AD00090"})
        QCOMPARE(Count(&tr, QString("select count(*) from %1 N where N.MANDAT >= 0 and not exists (select 1 from "
                                    "T_AD00001 A where A.MANDAT = N.MANDAT and A.ADRNUM = N.ADRNUM)")
                                .arg(search)),
                 0);
    tr.Commit();
}

void TestUnconfirmed::aRunningSessionKeepsItsRecords()
{
    KcTest::TestDatabase db;
    // Another workplace of the same user with a new to-do in its editor.
    auto other = db.Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    IBSQL::Exec(&otherTr, "insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT) values (1, 77, 'SYSDBA', current_timestamp)");
    MarkUnconfirmed(&otherTr, "T_TD00001", "AUFNUM", 1, 77);
    otherTr.Commit();
    IBTransaction* tr = db.Transaction();
    tr->CommitRetaining();
    QCOMPARE(RemoveUnconfirmedRecords(tr), 0);
    QCOMPARE(Count(tr, "select count(*) from T_TD00001 where AUFNUM = 77"), 1);
    // That workplace ended without its editor's end.
    other->Close();
    other.reset();
    tr->CommitRetaining();
    QCOMPARE(RemoveUnconfirmedRecords(tr), 1);
    QCOMPARE(Count(tr, "select count(*) from T_TD00001 where AUFNUM = 77"), 0);
}

void TestUnconfirmed::marksAreEachUsersOwn()
{
    KcTest::TestDatabase db;
    IBTransaction* admin = db.Transaction();
    IBSQL::Exec(admin, "grant all on T_TD00001 to ANNA");
    IBSQL::Exec(admin, "insert into T_TD00001 (MANDAT, AUFNUM, SYSUSR, SYSDAT) values (1, 5, 'SYSDBA', current_timestamp)");
    admin->CommitRetaining();
    auto anna = db.Connect("ANNA");
    IBTransaction annaTr;
    annaTr.SetDefaultDatabase(anna.get());
    // A mark names its writer, whatever the writer gives.
    IBSQL::Exec(&annaTr, "insert into T_SY00020 (TABNAM, KEYCOL, MANDAT, RECNUM, SYSUSR) "
                         "values ('T_TD00001', 'AUFNUM', 1, 5, 'SYSDBA')");
    annaTr.Commit();
    anna->Close();
    admin->CommitRetaining();
    QCOMPARE(IBSQL::SelectValue(admin, "select SYSUSR from T_SY00020").toString(), QString("ANNA"));
    // SYSDBA's start leaves ANNA's mark and SYSDBA's to-do alone.
    QCOMPARE(RemoveUnconfirmedRecords(admin), 0);
    QCOMPARE(Count(admin, "select count(*) from T_TD00001 where AUFNUM = 5"), 1);
    // ANNA may not take away another user's mark.
    MarkUnconfirmed(admin, "T_TD00001", "AUFNUM", 1, 6);
    admin->CommitRetaining();
    anna = db.Connect("ANNA");
    annaTr.SetDefaultDatabase(anna.get());
    QVERIFY_THROWS_EXCEPTION(EIBError, IBSQL::Exec(&annaTr, "delete from T_SY00020 where RECNUM = 6"));
    annaTr.Rollback();
}

void TestUnconfirmed::anEditorThatEndsLeavesNoMark_data()
{
    QTest::addColumn<int>("answer"); // the answer to "Aufgabe speichern?" after Abbrechen; 0: OK pressed
    QTest::addColumn<int>("kept");
    QTest::newRow("OK") << 0 << 1;
    QTest::newRow("Abbrechen, Nein") << int(QMessageBox::No) << 0;
    QTest::newRow("Abbrechen, Ja") << int(QMessageBox::Yes) << 1;
}

void TestUnconfirmed::anEditorThatEndsLeavesNoMark()
{
    QFETCH(int, answer);
    QFETCH(int, kept);
    KcTest::AddressDb db;
    IBTransaction* tr = db.Transaction();
    int marked = -1;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TTD_ToDoEdit_Form*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        marked = Count(tr, "select count(*) from T_SY00020 where TABNAM = 'T_TD00001'");
        if (answer == 0) {
            editor->BitBtnOK->click();
        } else {
            KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
            editor->BitBtnCancel->click();
        }
    });
    ShowToDoEditor(nullptr, TToDoEditRequest());
    QCOMPARE(marked, 1);
    tr->CommitRetaining();
    QCOMPARE(Count(tr, "select count(*) from T_TD00001"), kept);
    QCOMPARE(Count(tr, "select count(*) from T_SY00020"), 0);
}

void TestUnconfirmed::killedAddressStaysWithWhatWasConfirmedFromIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("kept");
    QTest::newRow("contact, appointment and to-do confirmed") << "address-records" << true;
    QTest::newRow("the contact's editor still open") << "address-contact" << false;
}

// The program killed while a new address is open in its editor, after the
// user made records from its "Extras"; the next start of the user.
void TestUnconfirmed::killedAddressStaysWithWhatWasConfirmedFromIt()
{
    QFETCH(QString, kind);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString file = CopyOfTemplate(dir);
    QVERIFY(!file.isEmpty());
    const QStringList tables{"T_AD00001", "T_KT00001", "T_CL00001", "T_CL00002", "T_TD00001", "T_TD00002"};
    QList<int> before;
    {
        auto db = Connect(file);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        for (const QString& table : tables)
            before << Count(&tr, "select count(*) from " + table);
        tr.Commit();
    }
    const QString failed = KilledWhenReady(file, kind);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    auto db = Connect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    const QString address = "select count(*) from T_AD00001 where NACNAM = 'Kranz'";
    QCOMPARE(Count(&tr, address), 1);
    // The next start of the same user.
    RemoveUnconfirmedRecords(&tr);
    QCOMPARE(Count(&tr, "select count(*) from T_SY00020"), 0);
    if (kept) {
        QCOMPARE(Count(&tr, address), 1);
        // Each record made from it still refers to it.
        for (const char* sql : {"select count(*) from T_KT00001 K join T_AD00001 A on A.MANDAT = K.MANDAT "
                                "and A.ADRNUM = K.ADRNUM where A.NACNAM = 'Kranz'",
                                "select count(*) from T_CL00002 P join T_AD00001 A on A.MANDAT = P.MANDAT "
                                "and A.ADRNUM = P.ADRNUM join T_CL00001 C on C.MANDAT = P.MANDAT "
                                "and C.TERNUM = P.TERNUM where A.NACNAM = 'Kranz' and C.CAPTIO = 'Abnahme Bad'",
                                "select count(*) from T_TD00002 P join T_AD00001 A on A.MANDAT = P.MANDAT "
                                "and A.ADRNUM = P.ADRNUM join T_TD00001 T on T.MANDAT = P.MANDAT "
                                "and T.AUFNUM = P.AUFNUM where A.NACNAM = 'Kranz' and T.AUFTXT = 'Anrufen'"})
            QCOMPARE(Count(&tr, sql), 1);
    } else {
        // The contact goes first, then the address made for it.
        for (qsizetype i = 0; i < tables.size(); ++i)
            QCOMPARE(Count(&tr, "select count(*) from " + tables[i]), before[i]);
    }
    // No row points at an address that is gone.
    QCOMPARE(Count(&tr, "select count(*) from T_KT00001 K where not exists (select 1 from T_AD00001 A "
                        "where A.MANDAT = K.MANDAT and A.ADRNUM = K.ADRNUM)"),
             0);
    for (const char* table : {"T_CL00002", "T_TD00002"})
        QCOMPARE(Count(&tr, QString("select count(*) from %1 P where not exists (select 1 from T_AD00001 A "
                                    "where A.MANDAT = P.MANDAT and A.ADRNUM = P.ADRNUM)")
                                .arg(table)),
                 0);
    tr.Commit();
}

KC_TEST_MAIN(TestUnconfirmed)
#include "tst_unconfirmed.moc"
