// The synchronisation window: opened by its key, its choices kept between
// openings, the parts only the administrator may use, the category option
// only with the attribute module, the server run's checks in their order.
#include "support/TestMain.h"

#include "addresses/support/AddressTestSupport.h"
#include "core/app/WorkingWindows.h"
#include "data/rights/DB_UserRights.h"
#include "support/MessageBoxes.h"
#include "sync/SyncRegistration.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "sync/support/ExchangeFixture.h"
#include "sync/exchange/EX_Exchange.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/exchange/EX_ResetOutlook.h"
#include "platform/scheduler/Recurrence.h"
#include "sync/exchange/UN_Exchange.h"
#include "platform/registry/SecretStore.h"
#include "sync/pim/PimDavStore.h"
#include "sync/support/DavPeer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>

#include <memory>

using namespace Exchange;

namespace {

// Ties the program's main connection to a fresh test database for as long as the object lives.
// Declare it first in a test: locals die in reverse order, so windows and modules created later
// are gone before the connection is unbound.
struct WindowDb : KcTest::TestDatabase {
    explicit WindowDb(const QString& user = QStringLiteral("SYSDBA"))
    {
        KcTest::BindMainConnection(Database(), Transaction(), user);
    }
    // The destructor body runs before the base class is destroyed, so the connection is unbound
    // while the database and its transaction still exist.
    ~WindowDb() { KcTest::UnbindMainConnection(); }
};

// The exchange modules as the program creates them at start-up; the lists
// answered "keep".
struct ExchangeModules {
    ExchangeModules()
    {
        UN_Exchange_Form = new TUN_Exchange_Form;
        EX_OutlookAddress_Form = new TEX_OutlookAddress_Form;
        EX_OutlookDate_Form = new TEX_OutlookDate_Form;
        EX_OutlookToDo_Form = new TEX_OutlookToDo_Form;
        // Every question is answered with false, so a run never stops for a choice nobody is there
        // to make.
        TUN_Exchange_Form::Chooser = [](const TChoice&) { return false; };
    }
    ~ExchangeModules()
    {
        // The chooser is static and outlives this object, so it is cleared here; otherwise the
        // next test would inherit the fixed answer. The modules then go in the reverse order of
        // their creation.
        TUN_Exchange_Form::Chooser = nullptr;
        delete EX_OutlookToDo_Form;
        delete EX_OutlookDate_Form;
        delete EX_OutlookAddress_Form;
        delete UN_Exchange_Form;
    }
};

// The server's address book, calendar and task list emptied.
void EmptyServer()
{
    Pim::TPimDavStore store(KcTest::DavSettings(QString()));
    store.Connect();
    for (const Pim::TPimFolder folder : {Pim::TPimFolder::Contacts, Pim::TPimFolder::Calendar, Pim::TPimFolder::Tasks}) {
        store.OpenFolder(folder);
        // Items are counted from 1. Going from the last to the first keeps the remaining positions
        // valid while the list shrinks: with three items it deletes 3, 2, 1.
        for (int i = store.Count(folder); i >= 1; --i)
            store.Delete(store.Item(folder, i));
    }
}

// The window pointed at the test's server, the password typed.
void PointAtServer(TEX_Exchange_Form& form)
{
    // Index 1 is the server and index 0 the folder, the same mapping the reset test uses.
    form.EditStoreKind->setCurrentIndex(1);
    // An unset variable yields an empty string and no error, so callers check HaveDav() before
    // they get here.
    form.EditStoreUrl->setText(qEnvironmentVariable("KC_DAV_URL"));
    form.EditStoreUser->setText(qEnvironmentVariable("KC_DAV_USER"));
    form.EditStorePassword->setText(qEnvironmentVariable("KC_DAV_PASSWORD"));
    form.EditStoreCaFile->setText(qEnvironmentVariable("KC_DAV_CA"));
    // Direction 0 works both ways: in exchangeWithTheServer one setting first sends entries out
    // and later brings a server change back.
    form.EditOLDirection->setCurrentIndex(0);
    // Each box is set explicitly, on or off, because the window restores the choices of an earlier
    // opening. With the start date and the private filter off, neither can hold back a test row.
    form.CheckOLAddress->setChecked(true);
    form.CheckOLDate->setChecked(true);
    form.CheckOLToDo->setChecked(true);
    form.CheckOLStartDate->setChecked(false);
    form.CheckNoPrivate->setChecked(false);
}

// Opens the window the way the program does, by its key. The cast gives null when the key yields
// no window or one of another type, and the caller owns the result.
std::unique_ptr<TEX_Exchange_Form> OpenWindow()
{
    RegisterSyncSubsystem();
    auto* form = qobject_cast<TEX_Exchange_Form*>(CreateWorkingWindow(QStringLiteral("EX_Exchange")));
    return std::unique_ptr<TEX_Exchange_Form>(form);
}

} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared; a slot ending in
// _data fills the table for the slot of the same name and is not run as a test.
class TestExchangeWindow : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void openedByItsKey();
    void choicesKeptBetweenOpenings();
    void administratorParts();
    void serverChecksInOrder_data();
    void serverChecksInOrder();
    void exchangeWithTheServer();
    void calendarFailureLetsTheOthersGoOn();
    void passwordKeptForTheSession();
    void resetToolNamesTheStoreShown_data();
    void resetToolNamesTheStoreShown();
};

void TestExchangeWindow::openedByItsKey()
{
    WindowDb db;
    // Set before the window is created, since the category option is already hidden or present
    // when the window opens. The next test sets true and expects the opposite.
    UserMODATR = false;
    auto form = OpenWindow();
    QVERIFY(form);
    QCOMPARE(form->PageControl->count(), 4);
    QCOMPARE(form->PageControl->tabText(1), QStringLiteral("Groupware"));
    QCOMPARE(form->LabelHeader->text(), QStringLiteral("Synchronisieren"));
    // isHidden() asks about the widget's own state. isVisible() would be false for every child
    // here, because the window itself has not been shown yet.
    QVERIFY(form->CheckSelMulti->isHidden());
    QVERIFY(form->LabelServer2->text().contains(QStringLiteral("abgemeldet")));
    // Nothing ticked: the run does nothing and says nothing.
    form->CheckOLAddress->setChecked(false);
    form->CheckOLDate->setChecked(false);
    form->CheckOLToDo->setChecked(false);
    // Collects the texts of the message boxes, so an empty list proves that none appeared.
    KcTest::BoxAnswerer boxes;
    QCOMPARE(form->ButtonOLExchangeClick(), QString());
    QVERIFY(boxes.Texts.isEmpty());
    form->show();
    QTest::qWait(50);
    // Saves a picture of each tab to the temporary directory, kc_exchange_window_0.png to
    // kc_exchange_window_3.png, for a person to look at. Nothing is compared; the short waits let
    // the window paint first.
    for (int tab = 0; tab < form->PageControl->count(); ++tab) {
        form->PageControl->setCurrentIndex(tab);
        QTest::qWait(20);
        form->grab().save(QDir::temp().filePath(QStringLiteral("kc_exchange_window_%1.png").arg(tab)));
    }
}

void TestExchangeWindow::choicesKeptBetweenOpenings()
{
    WindowDb db;
    UserMODATR = true;
    {
        // This window lives only inside the block. It is closed and destroyed before the second
        // one opens, so the values found there must have been stored and cannot come from a live
        // widget.
        auto form = OpenWindow();
        QVERIFY(!form->CheckSelMulti->isHidden());
        form->PageControl->setCurrentIndex(1);
        form->EditOLDirection->setCurrentIndex(2);
        form->CheckOLStartDate->setChecked(true);
        form->EditOLStartDate->setDate(QDate(2026, 3, 4));
        form->CheckNoPrivate->setChecked(true);
        form->EditServerDirection->setCurrentIndex(0);
        form->EditStoreKind->setCurrentIndex(1);
        form->EditStoreUrl->setText(QStringLiteral("https://dav.example.org/eva/"));
        // Ticking the start date has to enable its date field at once, and direction 2 has to turn
        // the arrow to the right, both before anything is stored.
        QVERIFY(form->EditOLStartDate->isEnabled());
        QCOMPARE(form->ImageOutlookArrow->text(), QStringLiteral("\u2192"));
        form->close();
    }
    auto form = OpenWindow();
    QCOMPARE(form->PageControl->currentIndex(), 1);
    QCOMPARE(form->EditOLDirection->currentIndex(), 2);
    QVERIFY(form->CheckOLStartDate->isChecked());
    QCOMPARE(form->EditOLStartDate->date(), QDate(2026, 3, 4));
    QVERIFY(form->CheckNoPrivate->isChecked());
    QCOMPARE(form->EditServerDirection->currentIndex(), 0);
    QCOMPARE(form->EditStoreKind->currentIndex(), 1);
    QCOMPARE(form->EditStoreUrl->text(), QStringLiteral("https://dav.example.org/eva/"));
    // The restored kind must also take effect on the fields: with kind 1 the address can be edited
    // and the folder cannot.
    QVERIFY(form->EditStoreUrl->isEnabled());
    QVERIFY(!form->EditStoreFolder->isEnabled());
}

void TestExchangeWindow::administratorParts()
{
    // Any user other than SYSDBA will do here; the same window is opened with different rights.
    WindowDb db(QStringLiteral("EVA"));
    auto form = OpenWindow();
    for (QPushButton* b : {form->ButtonImportTextFile, form->ButtonAddressToCompany, form->ButtonAddressDuplicate,
                           form->ButtonAddressReset})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    // The counter-check: one import stays open to ordinary users, so the buttons above are locked
    // one by one and not with their whole page.
    QVERIFY(form->ButtonImportVCard->isEnabled());
}

// Each refused row leaves the faults of the later checks in place, so the message shows which
// check came first. In the second row version, tenant and user are all wrong, and only the version
// may be reported.
void TestExchangeWindow::serverChecksInOrder_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("serverVersion");
    QTest::addColumn<int>("serverTenant");
    QTest::addColumn<QString>("serverTenantText");
    QTest::addColumn<QString>("serverUser");
    QTest::addColumn<QString>("message");
    QTest::newRow("not logged in, all else wrong too") << false << "0.9" << 1 << "Firma" << "otto" << "Nicht am Server angemeldet.";
    QTest::newRow("versions differ before the tenant") << true << "0.9" << 1 << "Firma" << "otto" << "Die Datenbankversionen sind unterschiedlich.";
    QTest::newRow("same tenant before the user") << true << "1.28.0" << 1 << "Firma" << "otto" << "Die Mandanten sind identisch.";
    // The tenants count as identical only when number and text both agree: 1 and "Firma" against 1
    // and "Filiale" passes, and the run is then refused for "otto" against "eva".
    QTest::newRow("same number, other text passes") << true << "1.28.0" << 1 << "Filiale" << "otto" << "Der Benutzername ist unterschiedlich.";
    // An empty message means the run may start. Tenant 2 differs from 1, and "EVA" equals "eva"
    // when case is ignored.
    QTest::newRow("user names in other case pass") << true << "1.28.0" << 2 << "Firma" << "EVA" << "";
}

void TestExchangeWindow::serverChecksInOrder()
{
    QFETCH(bool, connected);
    QFETCH(QString, serverVersion);
    QFETCH(int, serverTenant);
    QFETCH(QString, serverTenantText);
    QFETCH(QString, serverUser);
    QFETCH(QString, message);
    // The check works on a plain structure, so no window, database or server is needed. The own
    // side stays fixed at 1.28.0, tenant 1 "Firma", user "eva"; the rows vary only the server side
    // and the login.
    TServerState s;
    s.Connected = connected;
    s.MainVersion = QStringLiteral("1.28.0");
    s.ServerVersion = serverVersion;
    s.MainMANDAT = 1;
    s.MainMANDATText = QStringLiteral("Firma");
    s.ServerMANDAT = serverTenant;
    s.ServerMANDATText = serverTenantText;
    s.MainUser = QStringLiteral("eva");
    s.ServerUser = serverUser;
    QCOMPARE(ServerRunRefusal(s), message);
}

// A user points the window at the CardDAV server and exchanges his
// addresses; the count text tells what went where.
void TestExchangeWindow::exchangeWithTheServer()
{
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    WindowDb db;
    UN_Exchange_Form = new TUN_Exchange_Form;
    EX_OutlookAddress_Form = new TEX_OutlookAddress_Form;
    EX_OutlookDate_Form = new TEX_OutlookDate_Form;
    EX_OutlookToDo_Form = new TEX_OutlookToDo_Form;
    TUN_Exchange_Form::Chooser = [](const TChoice&) { return false; };
    {
        // An empty address book, calendar and task list.
        Pim::TPimDavStore store(KcTest::DavSettings(QString()));
        store.Connect();
        for (const Pim::TPimFolder folder : {Pim::TPimFolder::Contacts, Pim::TPimFolder::Calendar, Pim::TPimFolder::Tasks}) {
            store.OpenFolder(folder);
            for (int i = store.Count(folder); i >= 1; --i)
                store.Delete(store.Item(folder, i));
        }
    }
    // One address the emptied server does not know, so the first run has exactly one to send. The
    // meeting and the to-do below do the same for their kinds.
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT, PARNUM) "
                                         "values (1, 1, 'Meier', 'F', 'SYSDBA', '2025-06-01 08:00:00', -1)"));
    // A weekly meeting whose second occurrence was deleted, and a to-do with
    // a reminder.
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
    const QString rule = EncodeRecurrenceInfo(DefaultRecurrence(start));
    // Row 1 is the series and carries the rule. Row 2 points to it as parent and has no rule; its
    // index 1 means the second occurrence, counted from 0, so it lies at 5 January plus 7 days, 12
    // January 2026, 9:00. The numbers are wrapped in QVariant because both tuples in the list must
    // have the same type.
    for (const auto& [number, type, parent, index, at] : {std::tuple{1, 1, QVariant(), QVariant(), start},
                                                          std::tuple{2, 4, QVariant(1), QVariant(1), start.addDays(7)}})
        KcTest::ExecCommitted(db.Transaction(),
                              QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, "
                                             "PRIVAT, TERTYP, TERPAR, RECINX, RECINF, REFTYP, SYSDAT, OPTINS) values (1, :N, "
                                             "'Wochentreffen', :S, :E, '<SYSDBA>', 'SYSDBA', 'F', :T, :P, :I, :R, 'ALL', "
                                             "'2025-06-01 08:00:00', 0)"),
                              {{QStringLiteral("N"), number}, {QStringLiteral("S"), at}, {QStringLiteral("E"), at.addSecs(3600)},
                               {QStringLiteral("T"), type}, {QStringLiteral("P"), parent}, {QStringLiteral("I"), index},
                               {QStringLiteral("R"), type == 1 ? QVariant(rule) : QVariant()}});
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT, REMACT, REMMIN) "
                                         "values (1, 1, 'Angebot schreiben', 'SYSDBA', '2025-06-01 08:00:00', '2026-04-20', 'T', 60)"));
    // The password field says "(gespeichert)" only once the password is in
    // the secret store.
    const bool secretStore = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    // A password left by an earlier run would already show in the field. It has to go before the
    // window opens, and the key needs the user that WindowDb has bound.
    SecretStore::Remove(Pim::PimDavSecretKey(MainConnector.User));
    auto form = OpenWindow();
    form->EditStoreKind->setCurrentIndex(1);
    QCOMPARE(form->EditStorePassword->placeholderText(), QString());
    form->EditStoreUrl->setText(qEnvironmentVariable("KC_DAV_URL"));
    form->EditStoreUser->setText(qEnvironmentVariable("KC_DAV_USER"));
    form->EditStorePassword->setText(qEnvironmentVariable("KC_DAV_PASSWORD"));
    // The server's certificate comes from the test's own authority: chosen
    // in the window, which names the certificate.
    QTemporaryDir other;
    const QString notACertificate = other.filePath(QStringLiteral("notiz.pem"));
    {
        // The block closes the file, and so writes its text to disk, before the window is told to
        // read it.
        QFile f(notACertificate);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keine Zertifizierungsstelle\n");
    }
    form->EditStoreCaFile->setText(notACertificate);
    // Setting the text is enough to have the file read and the label renewed; no button is
    // pressed.
    QCOMPARE(form->LabelStoreCaName->text(), QStringLiteral("Die Datei enthält kein Zertifikat im PEM-Format."));
    form->EditStoreCaFile->setText(qEnvironmentVariable("KC_DAV_CA"));
    QCOMPARE(form->LabelStoreCaName->text(), QStringLiteral("Zertifikat: kelmar_cm test authority"));
    form->EditOLDirection->setCurrentIndex(0);
    // Only the address box is set here. The three counts expected below also need appointments and
    // to-dos ticked, which is left to the state the window opens with.
    form->CheckOLAddress->setChecked(true);
    KcTest::BoxAnswerer boxes;
    const QString text = form->ButtonOLExchangeClick();
    {
        // The path of the certificate file must be in the registry after the run, although the
        // window is still open.
        const auto reg = OpenRegistry();
        QCOMPARE(ReadRegString(*reg, QStringLiteral("Exchange\\Outlook"), QStringLiteral("ServerCaFile")),
                 qEnvironmentVariable("KC_DAV_CA"));
    }
    // One for each kind. The meeting counts once although it fills two rows, because the deleted
    // occurrence travels as part of its series.
    QCOMPARE(text.count(QStringLiteral("1 in Groupware übernommen")), 3);
    QVERIFY2(text.contains(QStringLiteral("Termine:")) && text.contains(QStringLiteral("Aufgaben:")), qPrintable(text));
    // One box reports the whole run, not one for each kind.
    QCOMPARE(boxes.Texts.size(), 1);
    if (secretStore)
        QCOMPARE(form->EditStorePassword->placeholderText(), QStringLiteral("(gespeichert)"));

    // The meeting changes on the server; the next run brings it here.
    QTest::qWait(1100);
    {
        // A connection of its own plays another client that edits the meeting behind the window's
        // back.
        Pim::TPimDavStore store(KcTest::DavSettings(QString()));
        store.Connect();
        store.OpenFolder(Pim::TPimFolder::Calendar);
        Pim::TPimItem item = store.Item(Pim::TPimFolder::Calendar, 1);
        // The deleted occurrence must have arrived as one exception of the series before the
        // subject is changed.
        QCOMPARE(item.Appointment().Exceptions.size(), 1);
        item.Appointment().Subject = QStringLiteral("Wochentreffen (neu)");
        store.Save(item);
    }
    const QString again = form->ButtonOLExchangeClick();
    QVERIFY2(again.contains(QStringLiteral("1 in kelmar_cm aktualisiert")), qPrintable(again));
    // The lookup by the old number shows that the existing row was updated and no second meeting
    // was added.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), QStringLiteral("select CAPTIO from T_CL00001 where TERNUM = 1")).toString(),
             QStringLiteral("Wochentreffen (neu)"));
    TUN_Exchange_Form::Chooser = nullptr;
    delete EX_OutlookToDo_Form;
    delete EX_OutlookDate_Form;
    delete EX_OutlookAddress_Form;
    delete UN_Exchange_Form;
}

// The server fails to list the calendar (an entry it cannot read makes it
// answer with an error): the addresses and the to-dos are exchanged all the
// same, and the message says that the appointments were not.
void TestExchangeWindow::calendarFailureLetsTheOthersGoOn()
{
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    WindowDb db;
    ExchangeModules modules;
    EmptyServer();
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT, PARNUM) "
                                         "values (1, 1, 'Meier', 'F', 'SYSDBA', '2025-06-01 08:00:00', -1)"));
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                         "TERTYP, REFTYP, SYSDAT, OPTINS) values (1, 1, 'Besprechung', '2026-03-02 09:00:00', "
                                         "'2026-03-02 10:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', '2025-06-01 08:00:00', 0)"));
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, SYSDAT, ERLDAT) "
                                         "values (1, 1, 'Angebot schreiben', 'SYSDBA', '2025-06-01 08:00:00', '2026-04-20')"));
    // The file is put straight into the directory where the test server keeps its calendar, since
    // it is meant to be an entry the server cannot read.
    const QString broken = QDir(KcTest::StoreFiles(QStringLiteral("dav"), QString(), QStringLiteral("calendar")))
                                .filePath(QStringLiteral("kaputt.ics"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Neither the event nor the calendar is closed, so the entry breaks off in the middle.
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:kaputt\r\nSUMMARY:ohne Ende\r\n");
    }
    // A failed check returns from the function at once. The guard removes the file on that way out
    // too, so later tests find a calendar that can be listed.
    auto removeBroken = qScopeGuard([&] { QFile::remove(broken); });
    auto form = OpenWindow();
    PointAtServer(*form);
    KcTest::BoxAnswerer boxes;
    const QString text = form->ButtonOLExchangeClick();
    // The comparison stops after "localhost:", so the port and the server's own error text may
    // vary.
    QVERIFY2(text.contains(QStringLiteral("Termine:\nNicht abgeglichen: Der Server localhost:")), qPrintable(text));
    // Two counts: the address and the to-do went out, the appointment did not.
    QVERIFY2(text.contains(QStringLiteral("Aufgaben:\n")) && text.count(QStringLiteral("1 in Groupware übernommen")) == 2,
             qPrintable(text));
    QCOMPARE(boxes.Texts, QStringList{text});
    // The appointment's pair is untouched: it goes out once the server reads
    // its calendar again.
    removeBroken.dismiss();
    QVERIFY(QFile::remove(broken));
    // Address and to-do were paired in the first run and are not sent again, so the single count
    // belongs to the appointment.
    const QString again = form->ButtonOLExchangeClick();
    QVERIFY2(again.count(QStringLiteral("1 in Groupware übernommen")) == 1 && again.contains(QStringLiteral("Termine:")),
             qPrintable(again));
}

// Without a reachable secret store the typed password serves the whole
// session: the user hears once that it could not be saved, and a window
// opened again runs without it being typed. (Run in a process of its own
// whose secret store cannot be reached.)
void TestExchangeWindow::passwordKeptForTheSession()
{
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV peer (run through the test command)");
    // The variable tells parent and child apart. The parent starts this same program for this one
    // test and returns; the child finds the variable set and goes on to the checks below. Without
    // it each child would start another.
    if (qEnvironmentVariableIsEmpty("KC_TEST_NO_SECRET_STORE")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KC_TEST_NO_SECRET_STORE"), QStringLiteral("1"));
        // Changed only in the child's environment, so the other tests of this process keep their
        // secret store.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/kc-test-bus"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(KC_TEST_NAME), QStringLiteral("passwordKeptForTheSession")});
        // Up to three minutes, given in milliseconds; the default of 30 seconds could be too short
        // for a whole test with its database.
        QVERIFY(child.waitForFinished(180000));
        // Qt Test returns the number of failed tests as exit code, so 0 is a pass. Otherwise the
        // child's output becomes the failure message here.
        QVERIFY2(child.exitCode() == 0, (child.readAllStandardOutput() + child.readAllStandardError()).constData());
        return;
    }
    WindowDb db;
    ExchangeModules modules;
    EmptyServer();
    KcTest::ExecCommitted(db.Transaction(),
                          QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, SYSUSR, SYSDAT, PARNUM) "
                                         "values (1, 1, 'Meier', 'F', 'SYSDBA', '2025-06-01 08:00:00', -1)"));
    // Declared outside the block so that it counts the boxes of both windows: 2 after the first
    // run, then 3, then 4.
    KcTest::BoxAnswerer boxes;
    {
        auto form = OpenWindow();
        PointAtServer(*form);
        form->ButtonOLExchangeClick();
        // The first box is the notice about the password, the second the result of the run.
        QCOMPARE(boxes.Texts.size(), 2);
        QVERIFY2(boxes.Texts.first().contains(QStringLiteral("Es gilt bis zum Ende dieser Sitzung")),
                 qPrintable(boxes.Texts.first()));
        QCOMPARE(form->EditStorePassword->placeholderText(), QStringLiteral("(für diese Sitzung gemerkt)"));
        // Once per session.
        form->ButtonOLExchangeClick();
        // Only the result was added; a repeated notice would make it 4.
        QCOMPARE(boxes.Texts.size(), 3);
        form->close();
    }
    auto form = OpenWindow();
    // The new window does not show the remembered password, only the hint that there is one.
    QCOMPARE(form->EditStorePassword->text(), QString());
    QCOMPARE(form->EditStorePassword->placeholderText(), QStringLiteral("(für diese Sitzung gemerkt)"));
    const QString text = form->ButtonOLExchangeClick();
    QCOMPARE(boxes.Texts.size(), 4);
    QVERIFY2(text.contains(QStringLiteral("Adressen:")), qPrintable(text));
}

void TestExchangeWindow::resetToolNamesTheStoreShown_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("store");
    // The column holds only the part that names the store; the test puts it into the label and the
    // warning. The two rows differ in the kind alone.
    QTest::newRow("folder") << false << QStringLiteral("Ordner „/tmp/kc-nicht-da/Groupware“");
    QTest::newRow("server") << true
                            << QStringLiteral("Server „https://dav.example.org/eva/“, Benutzer „eva“");
}

// "Aus Groupware löschen" names the store the window shows (typed, not yet
// used by a run) in its window and in its warning; answered "Nein", it
// deletes nothing.
void TestExchangeWindow::resetToolNamesTheStoreShown()
{
    QFETCH(bool, server);
    QFETCH(QString, store);
    WindowDb db;
    auto form = OpenWindow();
    form->PageControl->setCurrentIndex(3);
    form->EditStoreKind->setCurrentIndex(server ? 1 : 0);
    // Folder and address are both filled in for either row, so the name has to follow the chosen
    // kind and not whichever field has text.
    form->EditStoreFolder->setText(QStringLiteral("/tmp/kc-nicht-da/Groupware"));
    form->EditStoreUrl->setText(QStringLiteral("https://dav.example.org/eva/"));
    form->EditStoreUser->setText(QStringLiteral("eva"));
    QString shown;
    QStringList asked;
    // The click further down does not return until the reset window is closed. The timer fires
    // inside that window's own event loop, the only time it can be operated; without it the test
    // would hang.
    QTimer::singleShot(0, [&] {
        TEX_ResetOutlook_Form* reset = EX_ResetOutlook_Form;
        shown = reset->LabelStore->text();
        // Something has to be ticked for deletion, so that the warning has a reason to appear.
        reset->CheckAddress->setChecked(true);
        {
            KcTest::BoxAnswerer boxes({QMessageBox::No});
            reset->ButtonDelete->click();
            asked = boxes.Texts;
        }
        // Closes the reset window, which lets the click return and the comparisons run.
        reset->BitBtnCancel->click();
    });
    form->ButtonResetOutlook->click();
    QCOMPARE(shown, QStringLiteral("Groupware: ") + store);
    QCOMPARE(asked, QStringList{QStringLiteral("Warnung: Die Informationen in der Groupware (%1) werden gelöscht.").arg(store)});
    // Neither naming the folder nor refusing the warning may create it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/kc-nicht-da")));
}

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated
// meta-object code has to be included after it.
KC_TEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"
