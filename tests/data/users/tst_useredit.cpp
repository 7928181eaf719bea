// The user editor against the Firebird server and the embedded file, driven
// as a user would: a new account exists on the server with exactly the
// password typed (between the installation's prefix and suffix) and has its
// users-table row; the checks keep the dialog open with their notices; a
// change keeps the old password while the placeholder is untouched and sets
// exactly a new one; a user who changes his own password is told to log in
// again and the program ends; embedded mode edits SYSDBA's mail settings
// only; the typing filter; the mail accounts are replaced as a whole, new
// ones numbered by the table's procedure, one default left, and an error
// midway leaves the old ones; a kept password lies in the secret store and
// not in the table; the HTML signature is stored with named references.
#include "data/support/DataTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "data/DataRegistration.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "data/connection/Global_IBSettings.h"
#include "data/users/Global_UserEdit.h"
#include "data/users/UserEditStore.h"
#include "platform/browser/HTMLBrowser.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/ViewRows.h"
#include "platform/webengine/WebBrowser.h"

#include <QAction>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace KcData;

namespace {

// The editor's globals as the program sets them for a logged-in SYSDBA with
// the mail right, on the data modules' connection.
void BindEditor(bool embedded)
{
    MainConnector.Security = DB_Interbase_Form->IBSecurityService_;
    MainConnector.Embedded = embedded;
    ConnectionMode = "MultiUser";
    UserRIGEMA = true;
    UserTable = DB_Interbase_Form->T_UR00001;
    MailAccountTable = DB_Interbase_Form->T_UR00004;
    if (!embedded)
        DB_Interbase_Form->IBSecurityService_->ServerName = KcTest::ServerDatabase::Host();
}

bool CanLogIn(const KcTest::ServerDatabase& server, const QString& user, const QString& password)
{
    try {
        server.Connect(user, password);
        return true;
    } catch (const EIBError&) {
        return false;
    }
}

// A server account made by the test, dropped at its end. Its own
// transaction: a change of users takes effect, or fails, when it commits.
class TestAccount {
public:
    explicit TestAccount(IBDatabase* admin, const QString& typedPassword = QString())
    {
        m_tr.SetDefaultDatabase(admin);
        static int made = 0;
        Name = QStringLiteral("KC%1E%2").arg(QCoreApplication::applicationPid()).arg(++made);
        Drop();
        if (!typedPassword.isEmpty())
            RunUserDDL(QStringLiteral("create user %1 password '%2' firstname 'Anna' lastname 'Alt'")
                           .arg(Name, ServerPassword(Name, typedPassword)));
    }
    ~TestAccount() { Drop(); }
    void Drop()
    {
        // The server's list of users is read once per transaction: a fresh
        // one sees an account that the editor made meanwhile.
        if (m_tr.InTransaction())
            m_tr.Commit();
        if (IBSQL::SelectValue(&m_tr, "select count(*) from SEC$USERS where SEC$USER_NAME = :N", {{"N", Name}}).toInt())
            RunUserDDL(QStringLiteral("drop user %1").arg(Name));
    }
    QString Name;

private:
    // A change of users takes effect only with a full commit (not retaining).
    void RunUserDDL(const QString& sql)
    {
        IBSQL::Exec(&m_tr, sql);
        m_tr.Commit();
    }
    IBTransaction m_tr;
};

// Types the text key by key (letters beyond ASCII too).
void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Replaces an edit's text as typed by the user.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

QVariant Select(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    return IBSQL::SelectValue(tr, sql, params);
}

// The stored accounts of a user: "number caption default" in number order.
QStringList Accounts(IBTransaction* tr, const QString& user)
{
    IBSQL q(tr);
    q.SetSQL("select EMANUM, CAPTIO, ISDEFA, coalesce(PASWRD, '') from T_UR00004 where SYSUSR = :U order by EMANUM");
    q.SetParam("U", user);
    q.ExecQuery();
    QStringList rows;
    while (q.Next())
        rows << QStringLiteral("%1 %2 %3%4")
                    .arg(q.Value(0).toInt())
                    .arg(q.Value(1).toString(), q.Value(2).toString(),
                         q.Value(3).toString().isEmpty() ? QString() : QStringLiteral(" pw"));
    return rows;
}

// The account dialog of the mail subsystem, as the user fills it: a new row
// with the defaults of a new account or the current row, changed by Fill.
struct AccountDialog : MailAccountDialogService {
    std::function<void(TDataSet*)> Fill;
    bool EditAccount(TDataSet* ds, bool insert) override
    {
        if (insert) {
            ds->Append();
            const QList<std::pair<const char*, QVariant>> defaults{
                {"ISACTI", "T"},     {"ISDEFA", "F"},  {"SAVPAS", "T"},  {"NEDPAS", "T"},  {"SENTYP", "POP3"},
                {"POPPOR", 110},     {"POPTLS", "No"}, {"IMAPOR", 143},  {"IMATLS", "No"}, {"IMASEN", "Local"},
                {"SMTPOR", 25},      {"SMTTLS", "No"}};
            for (const auto& [field, value] : defaults)
                ds->FieldByName(field)->SetValue(value);
        } else {
            ds->Edit();
        }
        if (Fill)
            Fill(ds);
        ds->Post();
        LastDialogResult = DialogResult::OK;
        return true;
    }
};

// The embedded file with SYSDBA's row and three accounts (two flagged as
// the default) besides one of another user; the editor opened on SYSDBA in
// embedded mode.
struct EmbeddedAccounts {
    KcTest::TestDatabase db;
    DataModules modules{db.Database(), db.Transaction()};
    EmbeddedAccounts()
    {
        BindEditor(true);
        MainConnector.DatabaseName = db.FileName();
        Exec(tr(), "update or insert into T_UR00001 (SYSUSR, FIRNAM, EMAADR, EMASHT)"
                   " values ('SYSDBA', 'Sys', 'alt@firma.de', '<p>Alt</p>') matching (SYSUSR)");
        Exec(tr(), "insert into T_UR00004 (EMANUM, SYSUSR, ISDEFA, CAPTIO, SAVPAS) values (1, 'SYSDBA', 'T', 'Alt A', 'F')");
        Exec(tr(), "insert into T_UR00004 (EMANUM, SYSUSR, ISDEFA, CAPTIO, SAVPAS) values (2, 'SYSDBA', 'T', 'Alt B', 'F')");
        Exec(tr(), "insert into T_UR00004 (EMANUM, SYSUSR, ISDEFA, CAPTIO, SAVPAS) values (3, 'SYSDBA', 'F', 'Alt C', 'F')");
        Exec(tr(), "insert into T_UR00004 (EMANUM, SYSUSR, ISDEFA, CAPTIO, SAVPAS) values (5, 'ANDERER', 'T', 'Fremd', 'F')");
    }
    IBTransaction* tr() const { return db.Transaction(); }
};

// Clicks the grid row of the account with the caption, as the user does.
void ClickAccount(TGlobal_UserEdit_Form& form, const QString& caption)
{
    TDataSet* ds = form.dxMemAccount;
    ds->FetchAll();
    int row = -1;
    for (int r = 0; r < ds->RecordCount(); ++r)
        if (ds->RowValue(r, ds->FieldByName("CAPTIO")->Index()).toString() == caption)
            row = r;
    QVERIFY(row >= 0);
    const QModelIndex index = ViewIndexOf(form.GridAccountView, row);
    QVERIFY(index.isValid());
    QTest::mouseClick(form.GridAccountView->viewport(), Qt::LeftButton, {},
                      form.GridAccountView->visualRect(index).center());
    QCOMPARE(ds->CurrentRow(), row);
}

} // namespace

class TestUserEdit : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void typingFilter_data();
    void typingFilter();
    void newAccountIsMadeOnTheServerAndInTheTable();
    void refusedChecksKeepTheDialogOpen_data();
    void refusedChecksKeepTheDialogOpen();
    void accountRefusedByTheServerLeavesNoRow();
    void changeKeepsOrSetsThePassword_data();
    void changeKeepsOrSetsThePassword();
    void ownPasswordChangeEndsTheProgram();
    void embeddedModeEditsSysdbaMailSettingsOnly();
    void mailAccountsAreReplacedWithOneDefault();
    void failureMidwayKeepsTheOldAccounts();
    void keptPasswordLivesInTheSecretStore();
    void htmlSignatureIsStoredWithNamedReferences();
};

// --- typing filter -------------------------------------------------------------

void TestUserEdit::typingFilter_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user name: small letter and digit") << "EditUserName" << "a1" << "A1";
    QTest::newRow("user name: digit first refused") << "EditUserName" << "1" << "";
    QTest::newRow("user name: umlaut, hyphen, blank refused") << "EditUserName" << "mü-l l" << "MLL";
    for (const char* edit : {"EditFirstName", "EditMiddleName", "EditLastName", "EditPass1", "EditPass2"})
        QTest::newRow(qPrintable(QStringLiteral("%1: umlaut, hyphen, blank refused").arg(edit)))
            << edit << "Jö-r g9" << "Jrg9";
}

void TestUserEdit::typingFilter()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TGlobal_UserEdit_Form form;
    form.show();
    auto* e = form.findChild<QLineEdit*>(edit);
    QVERIFY(e);
    Type(e, typed);
    QCOMPARE(e->text(), shown);
    // Backspace is taken.
    if (!shown.isEmpty()) {
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), shown.chopped(1));
    }
}

// --- server accounts -----------------------------------------------------------

void TestUserEdit::newAccountIsMadeOnTheServerAndInTheTable()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    DataModules modules(admin.get(), &tr);
    BindEditor(false);
    TestAccount account(admin.get());

    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("");
    form.show();
    QCOMPARE(form.windowTitle(), QString("Benutzer neu anlegen"));
    QCOMPARE(form.EditEMADIR->text(), QString("<<Personal>>/kelmar_cm/EMail"));
    QTest::keyClicks(form.EditUserName, account.Name.toLower());
    QCOMPARE(form.EditUserName->text(), account.Name);
    QTest::keyClicks(form.EditFirstName, "Anna");
    QTest::keyClicks(form.EditLastName, "Muster");
    QTest::keyClicks(form.EditPass1, "geheim7");
    QTest::keyClicks(form.EditPass2, "geheim7");
    QTest::keyClicks(form.EditEMAADR, "anna@firma.de");
    QTest::keyClicks(form.EditEMASTX, "Gruss Anna");
    BoxAnswerer boxes;
    QTest::keyClick(&form, Qt::Key_F8);

    QVERIFY2(boxes.Texts.isEmpty(), qPrintable(boxes.Texts.join('|')));
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QVERIFY(!form.isVisible());
    QCOMPARE(MainConnector.EditUser, account.Name);
    QVERIFY(!DB_Interbase_Form->IBSecurityService_->Active());
    // Exactly the typed password between prefix and suffix logs in.
    QVERIFY(CanLogIn(server, account.Name, ServerPassword(account.Name, "geheim7")));
    QVERIFY(!CanLogIn(server, account.Name, "geheim7"));
    IBSecurityService& s = *DB_Interbase_Form->IBSecurityService_;
    s.Activate();
    const auto user = s.DisplayUser(account.Name);
    QVERIFY(user);
    QCOMPARE(user->FirstName, QString("Anna"));
    QCOMPARE(user->LastName, QString("Muster"));
    QCOMPARE(Select(&tr, "select FIRNAM || '|' || coalesce(MIDNAM, '') || '|' || LASNAM || '|' || EMAADR || '|' || EMADIR"
                         " || '|' || EMASTX from T_UR00001 where SYSUSR = :U",
                    {{"U", account.Name}})
                 .toString(),
             QString("Anna||Muster|anna@firma.de|<<Personal>>/kelmar_cm/EMail|Gruss Anna"));
}

void TestUserEdit::refusedChecksKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("name"); // "*" stands for the test's own new name
    QTest::addColumn<QString>("pass1");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QString>("notice");
    QTest::newRow("empty name") << "" << "a1" << "a1" << "Name darf nicht leer sein.";
    QTest::newRow("empty password") << "*" << "" << "" << "Passwort darf nicht leer sein.";
    QTest::newRow("passwords differ") << "*" << "a1" << "a2" << "Passwort und Wiederholung unterschiedlich.";
    QTest::newRow("name taken") << "sysdba" << "a1" << "a1" << "Benutzer bereits vorhanden.";
}

void TestUserEdit::refusedChecksKeepTheDialogOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, pass1);
    QFETCH(QString, pass2);
    QFETCH(QString, notice);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    DataModules modules(admin.get(), &tr);
    BindEditor(false);
    TestAccount account(admin.get());
    if (name == "*")
        name = account.Name;
    const int rows = Select(&tr, "select count(*) from T_UR00001").toInt();

    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("");
    form.show();
    QTest::keyClicks(form.EditUserName, name);
    QTest::keyClicks(form.EditPass1, pass1);
    QTest::keyClicks(form.EditPass2, pass2);
    BoxAnswerer boxes;
    form.BitBtnOK->click();

    QCOMPARE(boxes.Texts, QStringList{notice});
    QVERIFY(form.isVisible());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(Select(&tr, "select count(*) from T_UR00001").toInt(), rows);
    QVERIFY(!DB_Interbase_Form->IBSecurityService_->DisplayUser(account.Name));
}

// A user without the administrator's authority may write the users table
// but the server refuses the account: no row is made, and the message does
// not show the password.
void TestUserEdit::accountRefusedByTheServerLeavesNoRow()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser user(server, "norights");
    user.Grant("insert, select, update, delete", {"T_UR00001", "T_UR00004"});
    UserConnection own(server, user);
    DataModules modules(own.Database.get(), own.Transaction.get(), user.Name);
    BindEditor(false);
    auto admin = server.Connect();
    TestAccount account(admin.get());

    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("");
    form.show();
    QTest::keyClicks(form.EditUserName, account.Name);
    QTest::keyClicks(form.EditPass1, "geheim9");
    QTest::keyClicks(form.EditPass2, "geheim9");
    BoxAnswerer boxes;
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().startsWith("Beim Anlegen des Benutzers ist ein Fehler aufgetreten.\r\n\r\n"),
             qPrintable(boxes.Texts.first()));
    QVERIFY(!boxes.Texts.first().contains("geheim9"));
    QVERIFY(form.isVisible());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    QCOMPARE(Select(own.Transaction.get(), "select count(*) from T_UR00001 where SYSUSR = :U", {{"U", account.Name}})
                 .toInt(),
             0);
    QVERIFY(!CanLogIn(server, account.Name, ServerPassword(account.Name, "geheim9")));
}

void TestUserEdit::changeKeepsOrSetsThePassword_data()
{
    QTest::addColumn<QString>("newPassword"); // empty: the placeholder stays
    QTest::newRow("placeholder untouched") << "";
    QTest::newRow("new password") << "neu2";
}

void TestUserEdit::changeKeepsOrSetsThePassword()
{
    QFETCH(QString, newPassword);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    DataModules modules(admin.get(), &tr);
    RegisterDataSubsystem();
    BindEditor(false);
    TestAccount account(admin.get(), "alt1");
    Exec(&tr, "insert into T_UR00001 (SYSUSR, FIRNAM, LASNAM, EMAADR) values (:U, 'Anna', 'Alt', 'alt@firma.de')",
         {{"U", account.Name}});

    // Through the program's own service, as the user list and the main
    // window open it.
    QStringList shownPasswords;
    ModalDriver<TGlobal_UserEdit_Form> edit([&](TGlobal_UserEdit_Form* f) {
        shownPasswords = {f->EditPass1->text(), f->EditPass2->text()};
        QVERIFY(!f->EditUserName->isEnabled());
        QCOMPARE(f->windowTitle(), QString("Benutzer ändern"));
        QCOMPARE(f->EditFirstName->text(), QString("Anna"));
        Retype(f->EditFirstName, "Berta");
        Retype(f->EditMiddleName, "Maria");
        f->PageControl->setCurrentWidget(f->TabEMail);
        Retype(f->EditEMAADR, "berta@firma.de");
        if (!newPassword.isEmpty()) {
            Retype(f->EditPass1, newPassword);
            Retype(f->EditPass2, newPassword);
        }
        QTest::keyClick(f, Qt::Key_F8);
    });
    Services::UserEditor().ShowUserEdit(account.Name.toLower());
    QCOMPARE(edit.Count, 1);

    // The placeholder as far as the edits take it.
    const QString shown = kc::data::PlaceholderPassword().left(20);
    QCOMPARE(shownPasswords, (QStringList{shown, shown}));
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(MainConnector.EditUser, account.Name);
    IBSecurityService& s = *DB_Interbase_Form->IBSecurityService_;
    s.Activate();
    QCOMPARE(s.DisplayUser(account.Name)->FirstName, QString("Berta"));
    QCOMPARE(s.DisplayUser(account.Name)->MiddleName, QString("Maria"));
    QCOMPARE(Select(&tr, "select FIRNAM || MIDNAM || EMAADR from T_UR00001 where SYSUSR = :U", {{"U", account.Name}})
                 .toString(),
             QString("BertaMariaberta@firma.de"));
    const QString valid = newPassword.isEmpty() ? "alt1" : newPassword;
    QVERIFY(CanLogIn(server, account.Name, ServerPassword(account.Name, valid)));
    QVERIFY(!CanLogIn(server, account.Name, ServerPassword(account.Name, newPassword.isEmpty() ? shown : "alt1")));
    QVERIFY(!QuitRequested);
}

void TestUserEdit::ownPasswordChangeEndsTheProgram()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser user(server, "own");
    UserConnection own(server, user);
    DataModules modules(own.Database.get(), own.Transaction.get(), user.Name);
    BindEditor(false);
    UserRIGEMA = false;

    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser(user.Name);
    form.show();
    // Without the mail right and the privileges: names fixed, no mail pages.
    QVERIFY(!form.EditFirstName->isEnabled());
    QVERIFY(!form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabEMail)));
    QVERIFY(!form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabAccounts)));
    Retype(form.EditPass1, "neu3");
    Retype(form.EditPass2, "neu3");
    BoxAnswerer boxes;
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(boxes.Texts, QStringList{"Sie haben Ihr Passwort geändert, bitte melden Sie sich neu an."});
    QVERIFY(!form.isVisible());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    QVERIFY(QuitRequested);
    // The login's password is the new one, should the user keep it saved.
    QCOMPARE(MainConnector.Pass, QString("neu3"));
    QVERIFY(CanLogIn(server, user.Name, ServerPassword(user.Name, "neu3")));
    QVERIFY(!CanLogIn(server, user.Name, user.Password));
}

// --- embedded mode and mail accounts -------------------------------------------

void TestUserEdit::embeddedModeEditsSysdbaMailSettingsOnly()
{
    EmbeddedAccounts f;
    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("SYSDBA");
    form.show();
    QVERIFY(!form.PageControl->isTabVisible(form.PageControl->indexOf(form.TabUser)));
    QCOMPARE(form.PageControl->currentWidget(), form.TabEMail);
    QCOMPARE(form.EditEMAADR->text(), QString("alt@firma.de"));
    QCOMPARE(form.GridAccountView->model()->rowCount(), 3);
    Retype(form.EditEMAADR, "sys@firma.de");
    Retype(form.EditEMADIR, "/tmp/irgendwo");
    form.ButtonDefaultEMADIR->click();
    QTest::keyClicks(form.EditEMASTX, "Der Admin");
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(Select(f.tr(), "select FIRNAM || '|' || EMAADR || '|' || EMADIR || '|' || EMASTX || '|' || EMASHT"
                            " from T_UR00001 where SYSUSR = 'SYSDBA'")
                 .toString(),
             QString("Sys|sys@firma.de|<<Personal>>/kelmar_cm/EMail|Der Admin|<p>Alt</p>"));
    // No server was asked, nobody else's row was made.
    QVERIFY(MainConnector.EditUser.isEmpty());
    QCOMPARE(Select(f.tr(), "select count(*) from T_UR00001").toInt(), 1);
    QCOMPARE(Accounts(f.tr(), "SYSDBA"), (QStringList{"1 Alt A T", "2 Alt B T", "3 Alt C F"}));
}

void TestUserEdit::mailAccountsAreReplacedWithOneDefault()
{
    EmbeddedAccounts f;
    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("SYSDBA");
    form.show();
    form.PageControl->setCurrentWidget(form.TabAccounts);
    QVERIFY(form.AccountInsert->isVisible());

    // Without the data subsystem's account dialog nothing changes: a fault
    // of the program, said as such.
    {
        BoxAnswerer boxes;
        form.AccountInsert->trigger();
        QCOMPARE(boxes.Texts, QStringList{"Interner Fehler: der Dienst MailAccountDialog ist nicht eingerichtet."});
        QCOMPARE(form.dxMemAccount->RecordCount(), 3);
    }
    auto& dialog = KcTest::InstallService<AccountDialog>();
    // "Alt B" stays the default while changed: "Alt A" loses the flag.
    ClickAccount(form, "Alt B");
    dialog.Fill = [](TDataSet* ds) { ds->FieldByName("CAPTIO")->SetValue("Alt B2"); };
    form.AccountEdit->trigger();
    QCOMPARE(form.dxMemAccount->FieldByName("CAPTIO")->AsString(), QString("Alt B2"));
    // A new one, not the default, gets its number when saved.
    dialog.Fill = [](TDataSet* ds) { ds->FieldByName("CAPTIO")->SetValue("Neu"); };
    form.AccountInsert->trigger();
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // "Alt C" goes after the question.
    ClickAccount(form, "Alt C");
    {
        BoxAnswerer boxes;
        form.AccountDelete->trigger();
        QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    }
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(Accounts(f.tr(), "SYSDBA"), (QStringList{"1 Alt A F", "2 Alt B2 T", "6 Neu F"}));
    QCOMPARE(Accounts(f.tr(), "ANDERER"), QStringList{"5 Fremd T"});
    QCOMPARE(Select(f.tr(), "select POPPOR || SENTYP from T_UR00004 where EMANUM = 6").toString(), QString("110POP3"));
}

void TestUserEdit::failureMidwayKeepsTheOldAccounts()
{
    EmbeddedAccounts f;
    TGlobal_UserEdit_Form form;
    form.AddOrModifyUser("SYSDBA");
    form.show();
    Retype(form.EditEMAADR, "neu@firma.de");
    // The last of four rows does not fit the table.
    auto& dialog = KcTest::InstallService<AccountDialog>();
    dialog.Fill = [](TDataSet* ds) { ds->FieldByName("CAPTIO")->SetValue(QString(150, 'x')); };
    form.AccountInsert->trigger();
    BoxAnswerer boxes;
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().startsWith("Beim Ändern des Benutzers ist eine Fehler aufgetreten.\r\n\r\n"),
             qPrintable(boxes.Texts.first()));
    QVERIFY(form.isVisible());
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    // Accounts and row as before, also after the next commit.
    f.tr()->CommitRetaining();
    QCOMPARE(Accounts(f.tr(), "SYSDBA"), (QStringList{"1 Alt A T", "2 Alt B T", "3 Alt C F"}));
    QCOMPARE(Select(f.tr(), "select EMAADR from T_UR00001 where SYSUSR = 'SYSDBA'").toString(), QString("alt@firma.de"));
}

void TestUserEdit::keptPasswordLivesInTheSecretStore()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("no desktop session with a secret store (run through the test command)");
    EmbeddedAccounts f;
    auto& dialog = KcTest::InstallService<AccountDialog>();
    {
        TGlobal_UserEdit_Form form;
        form.AddOrModifyUser("SYSDBA");
        form.show();
        dialog.Fill = [](TDataSet* ds) {
            ds->FieldByName("CAPTIO")->SetValue("Mit Passwort");
            ds->FieldByName("PASWRD")->SetValue("geheim'1");
        };
        form.AccountInsert->trigger();
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(LastDialogResult, DialogResult::OK);
    }
    // Number 6, found again by its key; the table holds no password.
    QCOMPARE(Accounts(f.tr(), "SYSDBA").last(), QString("6 Mit Passwort F"));
    QCOMPARE(MailAccountSecretKey("SYSDBA", 6), QString("MailAccount/:%1/SYSDBA/6").arg(f.db.FileName()));
    QCOMPARE(ReadMailAccountPassword("SYSDBA", 6).value_or(QString()), QString("geheim'1"));
    QDirIterator files(KcTest::TestHome(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY2(!file.readAll().contains("geheim"), qPrintable(file.fileName()));
    }

    // Opened again it is there; not kept any more, it leaves the store.
    {
        TGlobal_UserEdit_Form form;
        form.AddOrModifyUser("SYSDBA");
        form.show();
        QVERIFY(form.dxMemAccount->Locate("EMANUM", 6));
        QCOMPARE(form.dxMemAccount->FieldByName("PASWRD")->AsString(), QString("geheim'1"));
        dialog.Fill = [](TDataSet* ds) { ds->FieldByName("SAVPAS")->SetValue("F"); };
        form.AccountEdit->trigger();
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(LastDialogResult, DialogResult::OK);
    }
    QVERIFY(!ReadMailAccountPassword("SYSDBA", 6).has_value());
    QCOMPARE(Accounts(f.tr(), "SYSDBA").last(), QString("6 Mit Passwort F"));

    // Somebody else's accounts: the password typed for him is kept nowhere
    // on this desktop.
    const QString loggedIn = MainConnector.User;
    MainConnector.User = "MAIER";
    {
        TGlobal_UserEdit_Form form;
        form.AddOrModifyUser("SYSDBA");
        form.show();
        QVERIFY(form.dxMemAccount->Locate("EMANUM", 6));
        dialog.Fill = [](TDataSet* ds) {
            ds->FieldByName("SAVPAS")->SetValue("T");
            ds->FieldByName("PASWRD")->SetValue("fremd2");
        };
        form.AccountEdit->trigger();
        QTest::keyClick(&form, Qt::Key_F8);
        QCOMPARE(LastDialogResult, DialogResult::OK);
    }
    MainConnector.User = loggedIn;
    QVERIFY(!ReadMailAccountPassword("SYSDBA", 6).has_value());
    QCOMPARE(Accounts(f.tr(), "SYSDBA").last(), QString("6 Mit Passwort F"));
}

// --- HTML signature ------------------------------------------------------------

namespace {
struct HTMLEditorDouble : HTMLEditorService {
    QString Given, Font, Answer;
    bool EditHTML(const QString& iHTML, bool, const QString& iFont, const QString&, QString& oEntered) override
    {
        Given = iHTML;
        Font = iFont;
        oEntered = Answer;
        LastDialogResult = DialogResult::OK;
        return true;
    }
};
} // namespace

void TestUserEdit::htmlSignatureIsStoredWithNamedReferences()
{
    // The program's toolkit makes the browser control (its registration is
    // tested with the HTML editor); here the test makes the same.
    SetHTMLBrowserMaker([](QWidget* parent) -> THTMLBrowser* { return new TWebBrowser(parent); });
    EmbeddedAccounts f;
    auto& editor = KcTest::InstallService<HTMLEditorDouble>();
    editor.Answer = "<p><b>Vom Editor</b></p>";
    TGlobal_UserEdit_Form form;
    SetHTMLBrowserMaker(nullptr);
    QVERIFY(form.WebBrowser);
    form.AddOrModifyUser("SYSDBA");
    form.show();
    QCOMPARE(form.WebBrowser->BodyInnerHTML(), QString("<p>Alt</p>"));
    QVERIFY(form.WebBrowser->DesignMode());

    form.ToolAction("HTML Editor")->trigger();
    QCOMPARE(editor.Given, QString("<p>Alt</p>"));
    QCOMPARE(editor.Font, QString("Courier New, Courier, mono"));
    QCOMPARE(form.WebBrowser->BodyInnerHTML(), QString("<p><b>Vom Editor</b></p>"));
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);

    // The text signature as HTML: its "<" stays a character.
    Type(form.EditEMASTX, "Grüße");
    QTest::keyClick(form.EditEMASTX, Qt::Key_Return);
    QTest::keyClicks(form.EditEMASTX, "Max <max@firma.de>");
    form.ToolAction("Aus Text-Signatur übernehmen")->trigger();
    QVERIFY(form.WebBrowser->DesignMode());
    QTest::keyClick(&form, Qt::Key_F8);

    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(Select(f.tr(), "select EMASHT from T_UR00001 where SYSUSR = 'SYSDBA'").toString(),
             QString("Gr&uuml;&szlig;e<br>\nMax &lt;max@firma.de&gt;<br>"));
}

KC_TEST_MAIN(TestUserEdit)
#include "tst_useredit.moc"
