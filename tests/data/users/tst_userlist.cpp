// The user list against a real database: with the embedded engine it lists
// SYSDBA alone and refuses what needs the server; against the Firebird
// server it lists the server's accounts, keeps T_UR00001 in step with them,
// deletes accounts after its checks, reports a refusal of the server and
// stays usable, and shows a user other than SYSDBA only himself without
// touching anybody else's row.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "core/services/RightsEditorService.h"
#include "core/util/Globals.h"
#include "data/DataRegistration.h"
#include "data/users/Global_User.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSecurityService.h"
#include "platform/ib/MemTable.h"

#include <QPointer>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using namespace KcData;

namespace {

// QVariant::toInt turns a null or non-numeric value into 0, so the select has to deliver a number
// in its first column.
int Count(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    return IBSQL::SelectValue(tr, sql, params).toInt();
}

// Gives the number of rows, not a yes or no: the tests compare with exactly 1 or 0, so a reconcile
// that added a second row for the same account would fail them too.
int UserRows(IBTransaction* tr, const QString& name)
{
    return Count(tr, "select count(*) from T_UR00001 where SYSUSR = :N", {{"N", name}});
}

// The column goes into the SQL text because an identifier cannot be a parameter, so pass fixed
// column names only; the user's name is bound as :N. The QVariant is handed back unconverted so
// that a caller can tell NULL from an empty string.
QVariant UserValue(IBTransaction* tr, const QString& name, const QString& column)
{
    return IBSQL::SelectValue(tr, QString("select %1 from T_UR00001 where SYSUSR = :N").arg(column), {{"N", name}});
}

// A statement of the server's administrator on a connection of its own.
void AdminExec(const KcTest::ServerDatabase& server, const QString& sql)
{
    // Declared before the transaction, so that the connection is destroyed after it.
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    IBSQL::Exec(&tr, sql);
    // The server changes its accounts only when the transaction commits; without this line the
    // next look at the list of users would not show the change.
    tr.Commit();
}

// Connects anew for each question. The server reads its list of users once per transaction, so a
// transaction kept open would go on showing an account that was dropped meanwhile. The name is
// compared as it stands and must have the case in which the server stores it.
bool ServerKnows(const KcTest::ServerDatabase& server, const QString& name)
{
    auto admin = server.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(admin.get());
    return Count(&tr, "select count(*) from SEC$USERS where SEC$USER_NAME = :N", {{"N", name}}) > 0;
}

// The program's session as the login and the start-up leave it: the data
// modules on the connection, the users table and the security service bound.
struct Session {
    // The body reaches the table and the service through DB_Interbase_Form, so Modules has to be
    // built in the initializer list, before the body runs. An empty serverName is what the
    // embedded tests pass; ServerConnection passes the server's host.
    Session(IBDatabase* db, IBTransaction* tr, const QString& user, const QString& serverName)
        : Modules(db, tr, user)
    {
        // The list offers "Prüfen" only while UserTable is set, and "Zugriffsrechte" only while
        // RightsCaption is not empty. Setting both here gives a test all the links unless it
        // changes the globals before it opens the form.
        UserTable = DB_Interbase_Form->T_UR00001;
        RightsCaption = "Zugriffsrechte";
        MainConnector.Security = DB_Interbase_Form->IBSecurityService_;
        DB_Interbase_Form->IBSecurityService_->ServerName = serverName;
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while the modules still exist.
    ~Session() { MainConnector.Security = nullptr; }
    DataModules Modules;
};

// A connection to the server copy with the program's transaction.
struct ServerConnection {
    // The comma expression in the last initializer binds the transaction to the database and
    // starts it before Session hands both to the data modules. It relies on Database and
    // Transaction being initialized already, which the order of the member declarations decides,
    // not the order written here. The modules get the user's name in upper case, the login gets it
    // as passed.
    ServerConnection(const KcTest::ServerDatabase& server, const QString& user = "SYSDBA",
                     const QString& password = {})
        : Database(server.Connect(user, password)), Transaction(std::make_unique<IBTransaction>()),
          Program((Transaction->SetDefaultDatabase(Database.get()), Transaction->StartTransaction(), Database.get()),
                  Transaction.get(), user.toUpper(), KcTest::ServerDatabase::Host())
    {
    }
    // Keep these three in this order: they are built from top to bottom and destroyed from bottom
    // to top, so the modules go first, then the transaction, then the connection.
    std::unique_ptr<IBDatabase> Database;
    std::unique_ptr<IBTransaction> Transaction;
    Session Program;
};

// The list as the main window shows it.
std::unique_ptr<TGlobal_User_Form> OpenList()
{
    // The caller owns the form. A test that closes the window itself must release the pointer
    // first, because the form deletes itself on closing.
    auto form = std::make_unique<TGlobal_User_Form>();
    // The helpers click at pixel positions, so the window needs room for the side panel and the
    // grid rows.
    form->resize(1000, 600);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    return form;
}

// A click on the link of the side panel with the caption.
void ClickLink(TGlobal_User_Form& form, const QString& caption)
{
    // Finds the caption as text and clicks where it is drawn, so the test goes the user's way
    // through the panel. The search ignores case, accepts part of a word and takes the first hit:
    // a caption that also occurs further up would be clicked there. A failed check returns from
    // this helper only, and the calling test runs on.
    QTextBrowser* links = form.AdvFunctionPanel->Links();
    const QTextCursor found = links->document()->find(caption);
    QVERIFY2(!found.isNull(), qPrintable(caption));
    QTextCursor inside(found);
    // One character into the hit, so the click lands within the link's text and not on its edge:
    // for "Neu" the cursor stands between "N" and "e".
    inside.setPosition(found.selectionStart() + 1);
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, links->cursorRect(inside).center());
}

// The user clicks the account's row.
void SelectRow(TGlobal_User_Form& form, const QString& name)
{
    // Compares the displayed text of column 0, so the user name must be the grid's first column.
    // The helper does not scroll; the row has to be in view. As in ClickLink, a failure ends only
    // the helper, not the test.
    QAbstractItemModel* model = form.GridUserView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == name) {
            QTest::mouseClick(form.GridUserView->viewport(), Qt::LeftButton, {},
                              form.GridUserView->visualRect(index).center());
            return;
        }
    }
    QFAIL(qPrintable("no row " + name));
}

// Reads the data set behind the grid, in its row order. Tests in embedded mode and for an ordinary
// user compare the whole list, so one row too many fails as well as one missing.
QStringList ListedUsers(TGlobal_User_Form& form)
{
    QStringList names;
    TMemTable* list = form.dxMemUser;
    for (int row = 0; row < list->RecordCount(); ++row)
        names << list->RowValue(row, list->FieldByName("UserName")->Index()).toString();
    return names;
}

// A null value comes back as an empty string, so whether an account is listed at all has to be
// checked with ListedUsers.
QString Listed(TGlobal_User_Form& form, const QString& name, const QString& field)
{
    return form.dxMemUser->Lookup("UserName", name, field).toString();
}

// Takes the place of the editor dialog and notes for whom it was opened; an empty name is the
// request for a new account. Without OnShow it changes nothing, and LastDialogResult stays as it
// was.
struct TestUserEditor : UserEditorService {
    void ShowUserEdit(const QString& user) override
    {
        Calls << user;
        if (OnShow)
            OnShow(user);
    }
    QStringList Calls;
    std::function<void(const QString&)> OnShow;
};

// The two calls get their account in different ways: the database rights as an argument, the
// access rights through the global RightsUser. The latter is copied into text at the moment of the
// call, so a later change of the global does not alter what was recorded.
struct TestRightsEditor : RightsEditorService {
    void ShowUserDatabaseRights(const QString& user) override { DatabaseRights << user; }
    void ShowUserRights() override { Rights << RightsUser.UserName + "|" + RightsUser.FirstName + "|" + RightsUser.LastName; }
    QStringList DatabaseRights;
    QStringList Rights;
};

// Records what the list asks of the view tools.
struct TestViewTools : ViewToolsStandIn {
    void PrintGrid(QObject* grid) override { Calls << "PrintGrid " + grid->objectName(); }
    void ExportGrid(QObject* grid, const QString& fileName) override
    {
        Calls << "ExportGrid " + grid->objectName() + " " + fileName;
    }
    void EditGridViewFields(TCustomGridView* view) override { Calls << "EditGridViewFields " + view->ViewName(); }
    void ShowGridViewRecord(TCustomGridView* view) override { Calls << "ShowGridViewRecord " + view->ViewName(); }
    void FindInDataSet(TDataSet* dataSet, const QStringList& fields, const QString& defaultField) override
    {
        Calls << "FindInDataSet " + dataSet->objectName() + " " + fields.join(",") + " " + defaultField;
    }
    void SetStandardPrintLayout(const QString& header) override { Calls << "SetStandardPrintLayout " + header; }
    // One list for all tools, so that the comparison also proves the order of the calls, such as
    // the print layout being set before the grid is printed.
    QStringList Calls;
};

// Keeps the custom messages of a number that anyone posts.
class MessageCatcher : public QObject {
public:
    // A filter on the application object sees the events for every object of the main thread, so
    // the test need not know who receives the message. Qt drops the filter when this object is
    // destroyed.
    explicit MessageCatcher(int message) : m_message(message) { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The message number serves directly as the event type. Counting happens at delivery, not
        // at posting, so the event loop must have run before Count is read.
        if (int(event->type()) == m_message)
            ++Count;
        // False passes the event on; true would swallow it, and every other event with it.
        return false;
    }
    int Count = 0;

private:
    int m_message;
};

} // namespace

// Each test builds its own database, session and form. The first three use the embedded file and
// run anywhere; the others need the Firebird server and skip themselves without it.
class TestUserList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void cleanup();
    void embeddedModeListsSysdbaAlone_data();
    void embeddedModeListsSysdbaAlone();
    void rightsLinksFollowTheGlobals_data();
    void rightsLinksFollowTheGlobals();
    void viewToolsActOnTheGrid();
    void listAndUsersTableFollowTheServer();
    void deleteChecks_data();
    void deleteChecks();
    void refusedDeleteIsReportedAndTheListStaysUsable();
    void editorAndRightsWindowsGetTheSelectedAccount();
    void otherUserSeesOnlyHimself();
};

// Qt Test calls this after each test row, also after a failed one. Override cursors form a stack,
// and a check that leaves a test early may leave several on it, hence the loop; otherwise the next
// test would start with a busy cursor.
void TestUserList::cleanup()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestUserList::embeddedModeListsSysdbaAlone_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("notice");
    // An empty notice means that no message box may appear; an empty list means that the editor
    // may not be opened.
    QTest::addColumn<QStringList>("editorCalls");
    const QString refused = "Bei Embedded-Server nicht möglich.";
    QTest::newRow("Neu") << "Neu" << refused << QStringList();
    QTest::newRow("Löschen") << "Löschen" << refused << QStringList();
    QTest::newRow("Datenbankrechte") << "Datenbankrechte" << refused << QStringList();
    QTest::newRow("Prüfen") << "Prüfen" << refused << QStringList();
    // The mail settings of SYSDBA can still be changed.
    QTest::newRow("Ändern") << "Ändern" << QString() << QStringList{"SYSDBA"};
}

void TestUserList::embeddedModeListsSysdbaAlone()
{
    QFETCH(QString, link);
    QFETCH(QString, notice);
    QFETCH(QStringList, editorCalls);
    KcTest::TestDatabase db;
    IBTransaction* tr = db.Transaction();
    Session session(db.Database(), tr, "SYSDBA", QString());
    Exec(tr, "update or insert into T_UR00001 (SYSUSR, EMAADR, EMADIR) values ('SYSDBA', 'admin@firma.de', "
             "'/home/admin/Mail') matching (SYSUSR)");
    // A row without an account: a reconcile would remove it, so its survival at the end shows that
    // none took place.
    Exec(tr, "update or insert into T_UR00001 (SYSUSR) values ('ANDERER') matching (SYSUSR)");
    // The window the main window opens for "Global_User" is the data
    // subsystem's (its registration installs the real editor: the test's
    // own comes after it).
    RegisterDataSubsystem();
    auto& editor = KcTest::InstallService<TestUserEditor>();
    QPointer<TForm> created = CreateWorkingWindow("Global_User");
    auto* form = qobject_cast<TGlobal_User_Form*>(created.data());
    QVERIFY(form);
    // Takes ownership after the cast has been checked. Declared after the session, it destroys the
    // form while the data modules still exist.
    std::unique_ptr<TGlobal_User_Form> owner(form);
    QCOMPARE(form->objectName(), QString("Global_User_Form"));
    // The main window's header names the working window.
    QCOMPARE(form->Caption(), QString("Benutzer"));
    form->resize(1000, 600);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QVERIFY(MainConnector.Embedded);
    QCOMPARE(ListedUsers(*form), QStringList{"SYSDBA"});
    QCOMPARE(Listed(*form, "SYSDBA", "MailAddress"), QString("admin@firma.de"));
    QCOMPARE(Listed(*form, "SYSDBA", "MailDirectory"), QString("/home/admin/Mail"));
    // The directory is loaded, as the line above shows, but its column stays hidden.
    QVERIFY(!form->GridUserView->ColumnByFieldName("MailDirectory")->Visible);

    // Must exist before the click: a modal box without an answerer would wait for a user.
    KcTest::BoxAnswerer boxes;
    ClickLink(*form, link);
    // For "Ändern" the notice is empty and the expected list has no entries; a list holding one
    // empty string would not compare equal to it.
    QCOMPARE(boxes.Texts, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(editor.Calls, editorCalls);
    // Nothing was reconciled: the other row is still there.
    QCOMPARE(UserRows(tr, "ANDERER"), 1);
}

void TestUserList::rightsLinksFollowTheGlobals_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("usersTable");
    QTest::newRow("both") << "Zugriffsrechte" << true;
    QTest::newRow("neither") << QString() << false;
}

void TestUserList::rightsLinksFollowTheGlobals()
{
    QFETCH(QString, caption);
    QFETCH(bool, usersTable);
    KcTest::TestDatabase db;
    Session session(db.Database(), db.Transaction(), "SYSDBA", QString());
    // Changed after Session, whose constructor sets both globals, and before the form is opened,
    // so that the panel is built from the changed values.
    RightsCaption = caption;
    if (!usersTable)
        UserTable = nullptr;
    auto form = OpenList();
    const QString html = form->AdvFunctionPanel->Html();
    // This link depends on neither global and is expected in both rows.
    QVERIFY(html.contains("<A href=\"RightsDatabase\">Datenbankrechte</A>"));
    QCOMPARE(html.contains("<A href=\"Rights1\">Zugriffsrechte</A>"), !caption.isEmpty());
    QCOMPARE(html.contains("<A href=\"RightsCheck\">Prüfen</A>"), usersTable);
    // However many links are left out, closing stays the last one.
    QVERIFY(html.endsWith("<A href=\"Exit\">Schliessen</A>"));
    // Without the users table the list still loads; only the fields taken from that table have no
    // source.
    QCOMPARE(ListedUsers(*form), QStringList{"SYSDBA"});
}

void TestUserList::viewToolsActOnTheGrid()
{
    KcTest::TestDatabase db;
    Session session(db.Database(), db.Transaction(), "SYSDBA", QString());
    auto& tools = KcTest::InstallService<TestViewTools>();
    auto form = OpenList();
    ClickLink(*form, "Drucken");
    ClickLink(*form, "Exportieren");
    ClickLink(*form, "Anpassen");
    QTest::keyClick(form->GridUserView, Qt::Key_F9);
    QTest::keyClick(form->GridUserView, Qt::Key_F10);
    // Five actions make six calls: "Drucken" sets the layout and then prints, "Exportieren" and
    // "Anpassen" make one call each, F9 shows the record and F10 opens the search.
    QCOMPARE(tools.Calls, (QStringList{"SetStandardPrintLayout Benutzer", "PrintGrid GridUser",
                                       "ExportGrid GridUser Benutzer", "EditGridViewFields GridUserView",
                                       "ShowGridViewRecord GridUserView", "FindInDataSet dxMemUser <<all>> <<all>>"}));
}

void TestUserList::listAndUsersTableFollowTheServer()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    // The accounts play different parts: MADE is known to the server but has no row, KEPT has a
    // row with an outdated first name, LATER is dropped while the list is open, and GONE below
    // leaves a row without an account.
    ServerUser made(server, "MADE");
    ServerUser kept(server, "KEPT");
    ServerUser later(server, "LATER");
    AdminExec(server, QString("alter user %1 firstname 'Eva' lastname 'Neu'").arg(made.Name));
    AdminExec(server, QString("alter user %1 firstname 'Karl'").arg(kept.Name));
    ServerConnection c(server);
    IBTransaction* tr = c.Transaction.get();
    // 'Alt' contradicts the server's 'Karl' on purpose. After the load the name must have changed
    // while the address and directory, which the server does not know, must be untouched.
    Exec(tr, "insert into T_UR00001 (SYSUSR, FIRNAM, EMAADR, EMADIR) values (:N, 'Alt', 'karl@firma.de', '/mail/karl')",
         {{"N", kept.Name}});
    // Kept outside the block, because the account object ends with it and the name is needed for
    // the checks further down.
    QString goneName;
    {
        // An account dropped on the server by another program.
        ServerUser gone(server, "GONE");
        goneName = gone.Name;
        Exec(tr, "insert into T_UR00001 (SYSUSR, EMAADR) values (:N, 'weg@firma.de')", {{"N", gone.Name}});
    }
    // Checks the premise: if the account still existed, its row would rightly stay and the later
    // check would mislead.
    QVERIFY(!ServerKnows(server, goneName));

    auto form = OpenList();
    QVERIFY(!MainConnector.Embedded);
    const QStringList listed = ListedUsers(*form);
    // Asks for these names only, since the server may hold further accounts.
    for (const QString& name : {QString("SYSDBA"), made.Name, kept.Name, later.Name})
        QVERIFY2(listed.contains(name), qPrintable(name));
    QVERIFY(!listed.contains(goneName));
    QCOMPARE(Listed(*form, made.Name, "FirstName"), QString("Eva"));
    QCOMPARE(Listed(*form, kept.Name, "MailAddress"), QString("karl@firma.de"));
    QCOMPARE(Listed(*form, kept.Name, "MailDirectory"), QString("/mail/karl"));

    // The load reconciled the table: a row for the account made elsewhere
    // with its names and no mail address, the dropped account's row gone,
    // the names as the server has them.
    QCOMPARE(UserRows(tr, made.Name), 1);
    QCOMPARE(UserValue(tr, made.Name, "FIRNAM").toString(), QString("Eva"));
    QCOMPARE(UserValue(tr, made.Name, "LASNAM").toString(), QString("Neu"));
    // NULL is demanded, not merely an empty text, which toString could not tell apart.
    QVERIFY(UserValue(tr, made.Name, "EMAADR").isNull());
    QCOMPARE(UserRows(tr, goneName), 0);
    QCOMPARE(UserValue(tr, kept.Name, "FIRNAM").toString(), QString("Karl"));
    QCOMPARE(UserValue(tr, kept.Name, "EMAADR").toString(), QString("karl@firma.de"));

    // "Prüfen" reconciles again and says so.
    AdminExec(server, QString("alter user %1 firstname 'Kurt'").arg(kept.Name));
    {
        KcTest::BoxAnswerer boxes;
        ClickLink(*form, "Prüfen");
        QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    }
    QCOMPARE(UserValue(tr, kept.Name, "FIRNAM").toString(), QString("Kurt"));

    // Closing reconciles too and has the main window reload the mail
    // settings; the window goes.
    AdminExec(server, QString("drop user %1").arg(later.Name));
    // Installed before the closing key, or the message could pass unseen.
    MessageCatcher reload(Msg::ReloadMail);
    // The form deletes itself when it closes, so the unique_ptr has to give it up or it would be
    // deleted twice. The QPointer turns null at that moment and serves as the sign that the window
    // is gone.
    QPointer<TGlobal_User_Form> closing = form.release();
    QTest::keyClick(closing->GridUserView, Qt::Key_F8);
    // Closing and deletion need the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY(!closing);
    QCOMPARE(reload.Count, 1);
    QCOMPARE(UserRows(tr, later.Name), 0);
}

void TestUserList::deleteChecks_data()
{
    QTest::addColumn<QString>("select");  // "SYSDBA" or the test account
    QTest::addColumn<bool>("loggedIn");   // the test account is the logged-in one
    // The key and the answer travel as int and are cast back where they are used. Delete and F7
    // each appear in two rows, so both keys are covered.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("notice");  // %1: the test account
    QTest::addColumn<bool>("deleted");
    // The answer is Yes although a refusal is expected: should the list ask instead of refusing,
    // the account would really be deleted and the row would fail.
    QTest::newRow("SYSDBA") << "SYSDBA" << false << int(Qt::Key_Delete) << int(QMessageBox::Yes)
                            << "\"SYSDBA\" kann nicht gelöscht werden." << false;
    QTest::newRow("logged-in account") << "account" << true << int(Qt::Key_F7) << int(QMessageBox::Yes)
                                       << "Sie sind als \"%1\" angemeldet. Löschen nicht möglich." << false;
    QTest::newRow("question answered No") << "account" << false << int(Qt::Key_Delete) << int(QMessageBox::No)
                                          << "Wirklich löschen?" << false;
    QTest::newRow("confirmed") << "account" << false << int(Qt::Key_F7) << int(QMessageBox::Yes)
                               << "Wirklich löschen?" << true;
}

void TestUserList::deleteChecks()
{
    QFETCH(QString, select);
    QFETCH(bool, loggedIn);
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(QString, notice);
    QFETCH(bool, deleted);
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser account(server, "DEL");
    ServerConnection c(server);
    IBTransaction* tr = c.Transaction.get();
    auto form = OpenList();
    // Nothing in this test inserted the row; opening the list did. That makes the 0 expected after
    // a confirmed deletion meaningful.
    QCOMPARE(UserRows(tr, account.Name), 1);
    const QString name = select == "SYSDBA" ? select : account.Name;
    // The refusal of the logged-in account: the session stands for that
    // account (the server is still asked as SYSDBA).
    if (loggedIn)
        MainConnector.User = account.Name;

    SelectRow(*form, name);
    {
        KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
        QTest::keyClick(form->GridUserView, Qt::Key(key));
        // Only the notice for the logged-in account contains %1; QString::arg prints a warning
        // when the text has no place marker, hence the condition.
        QCOMPARE(boxes.Texts, QStringList{notice.contains("%1") ? notice.arg(account.Name) : notice});
    }
    // The selected name is expected here in every row, also when the deletion was refused or
    // declined.
    QCOMPARE(MainConnector.EditUser, name);
    // Server, table and list are asked separately, because a deletion has to reach all three and a
    // refusal none of them.
    QCOMPARE(ServerKnows(server, account.Name), !deleted);
    QVERIFY(ServerKnows(server, "SYSDBA"));
    QCOMPARE(UserRows(tr, account.Name), deleted ? 0 : 1);
    QCOMPARE(ListedUsers(*form).contains(account.Name), !deleted);
}

void TestUserList::refusedDeleteIsReportedAndTheListStaysUsable()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser account(server, "ERR");
    ServerConnection c(server);
    IBTransaction* tr = c.Transaction.get();
    auto form = OpenList();
    SelectRow(*form, account.Name);
    // Dropped by another program while the list shows it.
    AdminExec(server, QString("drop user %1").arg(account.Name));
    {
        // No answer is given here, and the default lets the deletion go ahead: the second box
        // appears only because the server was asked.
        KcTest::BoxAnswerer boxes;
        ClickLink(*form, "Löschen");
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts.at(0), QString("Wirklich löschen?"));
        // Only the beginning is compared; what follows is the error's own text.
        QVERIFY2(boxes.Texts.at(1).startsWith(QString("Der Benutzer \"%1\" konnte nicht gelöscht werden:\n")
                                                  .arg(account.Name)),
                 qPrintable(boxes.Texts.at(1)));
    }
    // The failed deletion must undo its preparations: a busy cursor or a security service left
    // active would hinder the next action.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!DB_Interbase_Form->IBSecurityService_->Active());
    // The window goes on: its check removes the row.
    {
        KcTest::BoxAnswerer boxes;
        ClickLink(*form, "Prüfen");
        QCOMPARE(boxes.Texts, QStringList{"Fertig"});
    }
    QCOMPARE(UserRows(tr, account.Name), 0);
}

void TestUserList::editorAndRightsWindowsGetTheSelectedAccount()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser account(server, "EDIT");
    AdminExec(server, QString("alter user %1 firstname 'Ida' lastname 'Roth'").arg(account.Name));
    const QString created = account.Name + "N";
    // Runs on every way out, also when a failed check returns early, and asks first because the
    // account may not have been created yet. Declared before the connection and the form, it drops
    // the account after both are gone.
    const auto dropCreated = qScopeGuard([&] {
        if (ServerKnows(server, created))
            AdminExec(server, QString("drop user %1").arg(created));
    });
    auto& editor = KcTest::InstallService<TestUserEditor>();
    auto& rights = KcTest::InstallService<TestRightsEditor>();
    // The editor adds the account on the server and confirms.
    editor.OnShow = [&](const QString& user) {
        // The double-click below calls the same function with an existing name; without this
        // return it would try to create the account a second time.
        if (!user.isEmpty())
            return;
        AdminExec(server, QString("create user %1 password 'pwNeu'").arg(created));
        // The list learns the result through these two globals: the name to select and the
        // confirmation.
        MainConnector.EditUser = created;
        LastDialogResult = DialogResult::OK;
    };
    ServerConnection c(server);
    auto form = OpenList();

    QTest::keyClick(form->GridUserView, Qt::Key_F5);
    // F5 asks for a new account, so exactly one call with an empty name is expected.
    QCOMPARE(editor.Calls, QStringList{QString()});
    // The new account is listed and selected.
    QCOMPARE(form->dxMemUser->FieldByName("UserName")->AsString(), created);
    QCOMPARE(UserRows(c.Transaction.get(), created), 1);

    SelectRow(*form, account.Name);
    // SelectRow has made the account's row current, so currentIndex gives the place to
    // double-click.
    QTest::mouseDClick(form->GridUserView->viewport(), Qt::LeftButton, {},
                       form->GridUserView->visualRect(form->GridUserView->currentIndex()).center());
    QCOMPARE(editor.Calls, (QStringList{QString(), account.Name}));
    ClickLink(*form, "Datenbankrechte");
    ClickLink(*form, "Zugriffsrechte");
    QCOMPARE(rights.DatabaseRights, QStringList{account.Name});
    // The names come from the server's account, set above with "alter user"; the test writes no
    // row for it.
    QCOMPARE(rights.Rights, QStringList{account.Name + "|Ida|Roth"});
}

void TestUserList::otherUserSeesOnlyHimself()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("no Firebird server (run through the test command)");
    KcTest::ServerDatabase server;
    ServerUser user(server, "OWN");
    // With full rights on the table, an unchanged table proves the list's restraint and not a
    // refusal by the database.
    user.Grant("select, insert, update, delete", {"T_UR00001"});
    int rows = 0;
    {
        ServerConnection admin(server);
        // KOLLEGE has no account and the test user has no row, so a reconcile would delete the one
        // and add the other.
        Exec(admin.Transaction.get(), "update or insert into T_UR00001 (SYSUSR) values ('KOLLEGE') matching (SYSUSR)");
        rows = Count(admin.Transaction.get(), "select count(*) from T_UR00001");
    }
    {
        ServerConnection own(server, user.Name, user.Password);
        // Released at once because F8 closes the window, and the form then deletes itself.
        QPointer<TGlobal_User_Form> form = OpenList().release();
        QVERIFY(!MainConnector.Embedded);
        QCOMPARE(ListedUsers(*form), QStringList{user.Name});
        // Neither the check nor the close touches the table.
        KcTest::BoxAnswerer boxes;
        ClickLink(*form, "Prüfen");
        QTest::keyClick(form->GridUserView, Qt::Key_F8);
        QTRY_VERIFY(!form);
        // Not even "Fertig" appears: for this user "Prüfen" stays silent.
        QVERIFY(boxes.Texts.isEmpty());
    }
    ServerConnection admin(server);
    IBTransaction* tr = admin.Transaction.get();
    // The total alone would not do: with one row deleted and one added it would again equal the
    // count taken before. The two checks that follow tell such an exchange from an untouched
    // table.
    QCOMPARE(Count(tr, "select count(*) from T_UR00001"), rows);
    QCOMPARE(UserRows(tr, "KOLLEGE"), 1);
    QCOMPARE(UserRows(tr, user.Name), 0);
}

KC_TEST_MAIN(TestUserList)
#include "tst_userlist.moc"
