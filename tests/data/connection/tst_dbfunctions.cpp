// The data services against a real database: privileges from the database's
// own grants, numbers per tenant, input checks with values as parameters,
// deleting from grids with the question, refreshing that keeps the focused
// record, combo box lists, and conflicts with another workplace that keep
// what the user typed.
#include "support/DbFixture.h"
#include "support/MessageBoxes.h"
#include "support/PreparedDatabase.h"
#include "support/TestMain.h"

#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"
#include "core/app/ServiceModules.h"
#include "core/util/Tenant.h"
#include "data/DataRegistration.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/state/Translate.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"

#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace {

// A private copy of the database as the main connection, tenant 1 open, with
// the table T_TEST (MANDAT, NUMMER, NAME, CODE; key MANDAT, NUMMER).
void CreateTestTable(KcTest::TestDatabase& ioDb)
{
    // MANDAT is part of the key, so two tenants can hold the same NUMMER; the numbering and
    // deleting tests rely on that. NAME and CODE may be null, which lets a row be inserted with
    // its key alone.
    IBSQL::Exec(ioDb.Transaction(), "create table T_TEST (MANDAT integer not null, NUMMER integer not null, "
                                    "NAME varchar(40), CODE varchar(10), primary key (MANDAT, NUMMER))");
}

// The tests hand the services no connection of their own, so this fixture has to exist before m_f
// is called. Declare it before tables, queries and grids in a test: locals are destroyed in
// reverse order, so the datasets go while the database is still there.
struct ServicesDb : KcTest::Prepared<CreateTestTable> {
    ServicesDb()
    {
        MainConnector.Database = Database();
        MainConnector.Transaction = Transaction();
        // Set anew by each fixture, because the destructor does not put it back. A test that wants
        // another tenant must assign it after the fixture is built, as nextNumber does.
        CurrentMANDAT = 1;
    }
    ~ServicesDb()
    {
        // The connector holds plain pointers into the base class. This body runs before the base
        // destructor, so the pointers are cleared while their targets still exist.
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }
    void Exec(const QString& sql, const QVariantMap& params = {})
    {
        IBSQL::Exec(Transaction(), sql, params);
        // Retaining keeps the transaction usable for the datasets open on it, while the change is
        // committed and other connections can read it. It is also a commit, so tests that count
        // commits take their starting value after their last insert.
        Transaction()->CommitRetaining();
    }
    void Insert(int mandat, int nummer, const QVariant& name = {}, const QVariant& code = {})
    {
        // The values travel as parameters, so a name such as O'Neill needs no quoting here.
        Exec("insert into T_TEST (MANDAT, NUMMER, NAME, CODE) values (:M, :N, :NAME, :CODE)",
             {{"M", mandat}, {"N", nummer}, {"NAME", name}, {"CODE", code}});
    }
    // Tenant 1 with the numbers 1..count named "Zeile n".
    void InsertRows(int count)
    {
        for (int n = 1; n <= count; ++n)
            Insert(1, n, QString("Zeile %1").arg(n));
    }
    QList<int> Numbers(int mandat = 1)
    {
        // Asks the table by SQL and not through a dataset, so a test sees what is really stored,
        // whatever a grid or its dataset still holds. It uses the fixture's transaction and
        // therefore sees that transaction's own changes too.
        IBSQL q(Transaction());
        q.SetSQL("select NUMMER from T_TEST where MANDAT = :M order by NUMMER");
        q.SetParam("M", mandat);
        q.ExecQuery();
        QList<int> out;
        while (q.Next())
            out << q.Value(0).toInt();
        return out;
    }
    // T_TEST of tenant 1 in key order through the query (kind "query") or
    // else the table; returns the one opened.
    TDataSet* OpenTenantRows(const QString& kind, IBTable& table, IBQuery& query)
    {
        // Any kind other than "query" ends here, which is how the "tree" rows of the refresh test
        // get a table.
        if (kind != "query") {
            OpenTenantTable(table);
            return &table;
        }
        query.Database = Database();
        query.Transaction = Transaction();
        // The tenant is fixed in the statement, where the table variant uses a filter. The order
        // by is needed because tests compare row positions, and SQL promises no order without it.
        query.SetSQL("select * from T_TEST where MANDAT = 1 order by NUMMER");
        // Names the table that changes are written to. Without it the query has no key to find its
        // record by, a case the large list test sets up on purpose.
        query.UpdateTable = "T_TEST";
        query.Open();
        return &query;
    }
    // T_TEST of tenant 1, in key order.
    void OpenTenantTable(IBTable& t)
    {
        t.Database = Database();
        t.Transaction = Transaction();
        t.TableName = "T_TEST";
        t.Filter = "MANDAT = 1";
        t.Filtered = true;
        t.Open();
    }
};

// A grouped grid's look: one group row above the rows of the source.
class GroupRowProxy : public QAbstractProxyModel {
public:
    void setSourceModel(QAbstractItemModel* source) override
    {
        // The base class announces no reset for the change of source. That is enough here because
        // Grid calls this before the view is given the proxy.
        QAbstractProxyModel::setSourceModel(source);
        // The row count here is derived from the source, so a reset of the source has to be passed
        // on as a reset of the proxy; otherwise the view would keep indexes for rows that are
        // gone.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        // The model is flat: nothing lies below a valid parent. Row 0 is the group row, and tests
        // fetch it as index(0, 0).
        return parent.isValid() ? QModelIndex() : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One more than the source for the group row, so six records show as seven rows. Under a
        // valid parent the answer must be 0, or a view would look for children below each row.
        return parent.isValid() ? 0 : sourceModel()->rowCount() + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : sourceModel()->columnCount();
    }
    QModelIndex mapToSource(const QModelIndex& i) const override
    {
        // Proxy row 3 is source row 2. The group row has no record behind it and yields an invalid
        // index, so code that maps a selection to records has to pass over it.
        return i.isValid() && i.row() > 0 ? sourceModel()->index(i.row() - 1, i.column()) : QModelIndex();
    }
    QModelIndex mapFromSource(const QModelIndex& s) const override
    {
        // The reverse shift: source row 0 appears as proxy row 1, right under the group row.
        return s.isValid() ? index(s.row() + 1, s.column()) : QModelIndex();
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        // Answered before the base class is asked, since the base looks up the source index and
        // row 0 has none.
        if (i.row() == 0)
            return role == Qt::DisplayRole ? QVariant("Gruppe") : QVariant();
        return QAbstractProxyModel::data(i, role);
    }
};

// A grid (or tree) over a dataset as the list windows show one.
struct Grid {
    // The focused row and the selection are left for the test to set. The proxy gets its source
    // before the view gets the proxy, so the view starts out with the complete row count.
    explicit Grid(TDataSet* ds, bool tree = false, bool grouped = false) : source(ds)
    {
        model.SetDataSource(&source);
        if (tree)
            view = std::make_unique<QTreeView>();
        else
            view = std::make_unique<QTableView>();
        if (grouped) {
            proxy.setSourceModel(&model);
            view->setModel(&proxy);
        } else {
            view->setModel(&model);
        }
        // Whole rows are selected, and several at once, because the delete services work on the
        // records behind the selected rows.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    // The view's index of the row whose NUMMER is the key.
    QModelIndex IndexOfKey(int key)
    {
        // All rows are fetched first, as a key that is not loaded yet would otherwise be missed.
        // The values are read by row number, without a call that moves the dataset. With the keys
        // -1, 1, 2 the key 2 is model row 2, and row 3 in a grouped view. An unknown key gives an
        // invalid index.
        TDataSet* ds = source.DataSet();
        ds->FetchAll();
        const int field = ds->FieldByName("NUMMER")->Index();
        for (int r = 0; r < ds->RecordCount(); ++r)
            if (ds->RowValue(r, field).toInt() == key) {
                const QModelIndex i = model.index(r, 0);
                return view->model() == &proxy ? proxy.mapFromSource(i) : i;
            }
        return {};
    }
    void Select(const QModelIndex& i)
    {
        // Adds to the selection and leaves the current index alone, so a test can set focus and
        // selection independently of each other.
        view->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Members are destroyed from the bottom up: the view goes first, then the proxy, then the
    // tester and the model, and the data source last. Keep this order, so that nothing outlives
    // what it points to.
    TDataSource source;
    TDataSetModel model;
    // Checks the model's signals and indexes throughout and reports a breach as a failure of the
    // running test. It is built before the constructor body, so it already watches when the data
    // source is attached.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    GroupRowProxy proxy;
    std::unique_ptr<QAbstractItemView> view;
};

// Takes the wording from the error class itself, so the conflict test keeps working when the
// message text changes.
QString ConflictText() { return EIBError(QString(), 0, IBCodes::LockConflict).UserMessage(); }

} // namespace

// Qt Test runs each _data method before its test and then calls the test once per row. Each test
// builds its own database, so no rows are carried over from one to the next.
class TestDBFunctions : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void serviceModuleIsRegistered();
    void nextNumber_data();
    void nextNumber();
    void nextStrNumber_data();
    void nextStrNumber();
    void namesInSqlMustBePlainIdentifiers();
    void checkInput_data();
    void checkInput();
    void privilegesDecideReadOnly();
    void deleteByFilter_data();
    void deleteByFilter();
    void deleteFromGrid_data();
    void deleteFromGrid();
    void deleteThroughTheGridOfAMemoryTable();
    void refreshKeepsTheFocusedRecord_data();
    void refreshKeepsTheFocusedRecord();
    void refreshKeepsWhatWasTyped_data();
    void refreshKeepsWhatWasTyped();
    void refreshOfALargeListReadsOnlyAroundTheRecord_data();
    void refreshOfALargeListReadsOnlyAroundTheRecord();
    void comboBoxListAndNewEntries();
    void conflictWithAnotherWorkplaceKeepsTheInput_data();
    void conflictWithAnotherWorkplaceKeepsTheInput();

private:
    // One service object serves all the tests while the connection beneath it changes with each
    // fixture. Whatever it keeps between calls, such as a prepared statement, has to cope with a
    // new MainConnector.
    TGlobal_DBFunctions_Form m_f;
};

void TestDBFunctions::serviceModuleIsRegistered()
{
    RegisterDataSubsystem();
    CreateServiceModules();
    // The global pointer must be filled by creating the modules, and the lookup by name has to
    // return that same object. The other tests use m_f instead, which does not depend on this
    // registration.
    QVERIFY(Global_DBFunctions_Form);
    QCOMPARE(ServiceModule("Global_DBFunctions_Form"), static_cast<QObject*>(Global_DBFunctions_Form));
    // Found by object name, then cast, so that both the name and the class of the child are
    // checked.
    QVERIFY(qobject_cast<IBQuery*>(Global_DBFunctions_Form->findChild<QObject*>("IBQuery")));
}

// The expected value is the highest number that meets the conditions plus one, and 1 where there
// is none.
void TestDBFunctions::nextNumber_data()
{
    QTest::addColumn<int>("mandat");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("expected");
    QTest::newRow("current tenant") << 1 << "NUMMER" << "" << 6;
    // Tenant 2 has the numbers 1 to 9, so the answer is 10 although tenant 1 ends at 5.
    QTest::newRow("other tenant") << 2 << "NUMMER" << "" << 10;
    QTest::newRow("tenant without rows") << 3 << "NUMMER" << "" << 1;
    // With -1 as the highest number, adding one would give 0; numbering has to start at 1 all the
    // same.
    QTest::newRow("highest number -1") << 4 << "NUMMER" << "" << 1;
    // Of the numbers 1 to 5 only 1 and 2 meet the condition, so 3 comes next even though 3 is
    // already taken.
    QTest::newRow("extra condition") << 1 << "NUMMER" << "NUMMER < 3" << 3;
    QTest::newRow("no row meets the condition") << 1 << "NUMMER" << "NUMMER > 100" << 1;
    // When MANDAT itself is numbered, restricting to the open tenant would always find that
    // tenant. The highest of all is 4, from the row with number -1, hence 5.
    QTest::newRow("numbering tenants ignores the tenant") << 1 << "MANDAT" << "" << 5;
    // Only tenant 1 meets the condition, which gives 2, although tenant 2 is the open one.
    QTest::newRow("numbering tenants with condition") << 2 << "MANDAT" << "MANDAT < 2" << 2;
}

void TestDBFunctions::nextNumber()
{
    QFETCH(int, mandat);
    QFETCH(QString, field);
    QFETCH(QString, condition);
    QFETCH(int, expected);
    ServicesDb db;
    db.InsertRows(5);
    for (int n = 1; n <= 9; ++n)
        db.Insert(2, n);
    db.Insert(4, -1);
    // Has to follow the fixture, whose constructor opens tenant 1.
    CurrentMANDAT = mandat;
    QCOMPARE(m_f.IBNextNumber("T_TEST", field, condition), expected);
    // The overload for a table gets one with nothing but its name: neither connected nor opened.
    // It must give the same answer as the call by name.
    IBTable t;
    t.TableName = "T_TEST";
    QCOMPARE(m_f.IBNextNumber(&t, field, condition), expected);
}

// Codes are text, so the length counts: zeros in front are kept, and the code grows only when the
// carry needs another digit. A highest code that is not all digits gives an empty result, not a
// guess.
void TestDBFunctions::nextStrNumber_data()
{
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading zeros kept") << "0041" << "0042";
    QTest::newRow("carry within the length") << "0999" << "1000";
    QTest::newRow("carry makes it longer") << "999" << "1000";
    QTest::newRow("letter") << "12A" << "";
    QTest::newRow("blank inside") << "12 3" << "";
    QTest::newRow("no row") << "" << "";
}

void TestDBFunctions::nextStrNumber()
{
    QFETCH(QString, highest);
    QFETCH(QString, expected);
    ServicesDb db;
    db.Insert(2, 1, QVariant(), "9999"); // another tenant's higher code
    // For the row without a highest code tenant 1 stays empty, and the other tenant's 9999 must
    // not be taken instead.
    if (!highest.isEmpty()) {
        // A lower code beside the highest one, so that a service which took just the first row
        // would be noticed.
        db.Insert(1, 1, QVariant(), "0001");
        db.Insert(1, 2, QVariant(), highest);
    }
    QCOMPARE(m_f.IBNextStrNumber("T_TEST", "CODE"), expected);
}

void TestDBFunctions::namesInSqlMustBePlainIdentifiers()
{
    ServicesDb db;
    db.InsertRows(1);
    // Table and field names cannot be passed as SQL parameters, they become part of the statement.
    // The services therefore have to refuse anything but a plain name, and with an exception,
    // before a statement runs.
    QVERIFY_THROWS_EXCEPTION(EIBError, m_f.IBNextNumber("T_TEST; delete from T_TEST", "NUMMER"));
    QVERIFY_THROWS_EXCEPTION(EIBError, m_f.IBNextNumber("T_TEST", "NUMMER) from T_TEST --"));
    QVERIFY_THROWS_EXCEPTION(EIBError, m_f.IBCheckReadOnly(QString("T_TEST' or ''='")));
    // The row is still there after the three refused calls, and the transaction can still be used.
    QCOMPARE(db.Numbers(), QList<int>{1});
}

// "expected" is true when the input is accepted. The message names the field by its display label,
// which the test sets to "Name" for both tables.
void TestDBFunctions::checkInput_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("checkEmpty");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("message");
    const QString dup = "Name bereits vorhanden.";
    const QString empty = "Name darf nicht leer sein.";
    QTest::newRow("insert: value present") << "T_TEST" << false << "Müller" << true << false << dup;
    QTest::newRow("insert: apostrophe present") << "T_TEST" << false << "O'Neill" << true << false << dup;
    QTest::newRow("insert: apostrophe new") << "T_TEST" << false << "D'Artagnan" << true << true << "";
    // Put into the statement as text, this value would match every row and be reported as present.
    // As a parameter it is merely a name nobody has.
    QTest::newRow("insert: quotes that would end the text") << "T_TEST" << false << "x' or '1'='1" << true << true
                                                            << "";
    QTest::newRow("insert: value of another tenant") << "T_TEST" << false << "Schmidt" << true << true << "";
    // The record being edited is left out of the search by its key; without that, saving an
    // unchanged name would be refused.
    QTest::newRow("edit: own value unchanged") << "T_TEST" << true << "Müller" << true << true << "";
    QTest::newRow("edit: value of another row") << "T_TEST" << true << "O'Neill" << true << false << dup;
    // A value made up of blanks counts as empty. With the empty check off, the next row has it
    // accepted.
    QTest::newRow("blanks, empty check on") << "T_TEST" << false << "   " << true << false << empty;
    QTest::newRow("blanks, empty check off") << "T_TEST" << false << "   " << false << true << "";
    QTest::newRow("tenants: name present") << "T_ST00001" << false << "Mandant 1" << true << false << dup;
    QTest::newRow("tenants: own name on edit") << "T_ST00001" << true << "Mandant 1" << true << true << "";
}

void TestDBFunctions::checkInput()
{
    QFETCH(QString, table);
    QFETCH(bool, edit);
    QFETCH(QString, value);
    QFETCH(bool, checkEmpty);
    QFETCH(bool, expected);
    QFETCH(QString, message);
    ServicesDb db;
    db.Insert(1, 1, "Müller");
    db.Insert(1, 2, "O'Neill");
    db.Insert(2, 1, "Schmidt");
    // In the table of tenants MANDAT is the key itself, so neither the filter nor a separate
    // tenant value applies there.
    const bool tenants = table == "T_ST00001";
    const QString input = tenants ? "MDTEXT" : "NAME";
    const QString key = tenants ? "MANDAT" : "NUMMER";

    IBTable t;
    t.Database = db.Database();
    t.Transaction = db.Transaction();
    t.TableName = table;
    if (!tenants) {
        t.Filter = "MANDAT = 1";
        t.Filtered = true;
    }
    t.Open();
    t.FieldByName(input)->DisplayLabel = "Name";
    if (edit) {
        // After opening, the first record is current: "Müller" in T_TEST, the tenant "Mandant 1"
        // in the other table. The rows named "own value" depend on this.
        t.Edit();
    } else {
        t.Append();
        // A number no stored row has, so that leaving out the own record leaves out nothing when
        // inserting.
        t.FieldByName(key)->SetValue(99);
        if (!tenants)
            t.FieldByName("MANDAT")->SetValue(1);
    }
    // The value stays in the edit buffer and is not posted. The check has to work before the
    // record is saved.
    t.FieldByName(input)->SetValue(value);

    KcTest::BoxAnswerer boxes;
    QCOMPARE(m_f.IBCheckInput(&t, input, key, checkEmpty, true), expected);
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList() : QStringList{message});
    // Without the message flag the same answer comes silently.
    QCOMPARE(m_f.IBCheckInput(&t, input, key, checkEmpty, false), expected);
    // The count is unchanged from the first call, so the second one showed no box.
    QCOMPARE(boxes.Texts.size(), message.isEmpty() ? 0 : 1);
}

void TestDBFunctions::privilegesDecideReadOnly()
{
    if (!KcTest::ServerDatabase::Available())
        QSKIP("needs the Firebird server of the test command (KC_FB_SERVER)");
    KcTest::ServerDatabase server;
    auto sysdba = server.Connect();
    IBTransaction sysTr;
    sysTr.SetDefaultDatabase(sysdba.get());
    // The process number keeps two test runs on the same server from using the same user.
    const QString user = QString("KC_READER_%1").arg(QCoreApplication::applicationPid());
    IBSQL::Exec(&sysTr, QString("create or alter user %1 password 'lesen1'").arg(user));
    // Committed at once, because the user has to exist for the other connection to log in.
    sysTr.Commit();
    // The user goes again whatever happens below.
    struct DropUser {
        IBDatabase* db;
        QString name;
        // A failed check leaves the test by a return, so only a destructor is sure to run. The
        // object is declared after the connection and is destroyed before it. It uses a
        // transaction of its own, independent of the state sysTr was left in.
        ~DropUser()
        {
            IBTransaction tr;
            tr.SetDefaultDatabase(db);
            IBSQL::Exec(&tr, QString("drop user %1").arg(name));
            tr.Commit();
        }
    } dropUser{sysdba.get(), user};
    // Select and update but no insert on the tenants; insert on the version.
    IBSQL::Exec(&sysTr, QString("grant select, update on T_ST00001 to %1").arg(user));
    IBSQL::Exec(&sysTr, QString("grant select, insert on T_SY10000 to %1").arg(user));
    sysTr.Commit();

    {
        auto reader = server.Connect(user, "lesen1");
        IBTransaction tr;
        tr.SetDefaultDatabase(reader.get());
        tr.StartTransaction();
        MainConnector.Database = reader.get();
        MainConnector.Transaction = &tr;

        // The insert right decides: update without insert leaves a table read-only, while select
        // with insert makes it writable. An empty list of tables is not read-only.
        QVERIFY(m_f.IBCheckReadOnly(QString("T_ST00001")));
        QVERIFY(!m_f.IBCheckReadOnly(QString("T_SY10000")));
        QVERIFY(!m_f.IBCheckReadOnly(QStringList()));

        KcTest::BoxAnswerer boxes;
        QVERIFY(!m_f.IBCheckReadOnly(QString("T_SY10000"), true));
        // The refused table is listed twice, yet the user gets one message for the whole call.
        QVERIFY(m_f.IBCheckReadOnly(QStringList{"T_SY10000", "T_ST00001", "T_ST00001"}, true));
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});

        IBTable tenants;
        tenants.Database = reader.get();
        tenants.Transaction = &tr;
        tenants.TableName = "T_ST00001";
        // Opening through the service sets ReadOnly from the grants, so a later Edit is refused by
        // the dataset before anything reaches the server.
        m_f.IBOpenTable(&tenants);
        QVERIFY(tenants.Active());
        QVERIFY(tenants.ReadOnly);
        QCOMPARE(tenants.RecNo(), 1);
        QVERIFY_THROWS_EXCEPTION(EIBError, tenants.Edit());

        IBTable version;
        version.Database = reader.get();
        version.Transaction = &tr;
        version.TableName = "T_SY10000";
        m_f.IBOpenTable(&version);
        QVERIFY(!version.ReadOnly);

        boxes.Texts.clear();
        // Mind the opposite sense: IBCheckWrite is true when writing is allowed, IBCheckReadOnly
        // when it is not. In a list, one refused dataset is enough for a no.
        QVERIFY(!m_f.IBCheckWrite(&tenants, false));
        QVERIFY(boxes.Texts.isEmpty());
        QVERIFY(m_f.IBCheckWrite(&version, true));
        QVERIFY(!m_f.IBCheckWrite(QList<TDataSet*>{&version, &tenants}, true));
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});

        // Deleting refuses before it asks.
        boxes.Texts.clear();
        QVERIFY(!m_f.IBDeleteByFilter("T_ST00001", ""));
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
        // The one tenant of the prepared database is still there. The box list above holds the
        // refusal alone, so the question was not shown.
        QCOMPARE(IBSQL::SelectValue(&tr, "select count(*) from T_ST00001").toInt(), 1);

        // The check is asked anew each time (its statement kept prepared):
        // a right granted meanwhile counts at the next opening.
        IBSQL::Exec(&sysTr, QString("grant insert on T_ST00001 to %1").arg(user));
        sysTr.Commit();
        QVERIFY(!m_f.IBCheckReadOnly(QString("T_ST00001")));
        // The table is still open from before. Opening it again through the service has to clear
        // ReadOnly as well as set it.
        m_f.IBOpenTable(&tenants);
        QVERIFY(!tenants.ReadOnly);

        // Tables, transaction and connector let go of the reader's connection before the block
        // ends and destroys it. The user is dropped after that, when it is no longer logged in.
        tenants.Close();
        version.Close();
        tr.Commit();
        MainConnector.Database = nullptr;
        MainConnector.Transaction = nullptr;
    }

    // The owner of the tables may write them.
    MainConnector.Database = sysdba.get();
    MainConnector.Transaction = &sysTr;
    QVERIFY(!m_f.IBCheckReadOnly(QString("T_ST00001")));
    sysTr.Commit();
}

void TestDBFunctions::deleteByFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QString>("details"); // what the question names below it
    // Only row 3 of tenant 1 is above 2, hence the singular in the question.
    QTest::newRow("condition") << "MANDAT = 1 and NUMMER > 2" << true << QList<int>{1, 2} << "1 Datensatz";
    // Without a condition the delete is not limited to the open tenant: three rows of tenant 1 and
    // one of tenant 2 make four.
    QTest::newRow("blank condition deletes every row") << "  " << true << QList<int>{} << "4 Datensätze";
    QTest::newRow("answer no") << "" << false << QList<int>{1, 2, 3} << "4 Datensätze";
}

void TestDBFunctions::deleteByFilter()
{
    QFETCH(QString, filter);
    QFETCH(bool, yes);
    QFETCH(QList<int>, remaining);
    QFETCH(QString, details);
    ServicesDb db;
    db.InsertRows(3);
    db.Insert(2, 1);
    // Taken after the inserts, as each of them commits.
    const int commits = db.Transaction()->CommitCount();
    KcTest::BoxAnswerer boxes({yes ? QMessageBox::Yes : QMessageBox::No});
    QCOMPARE(m_f.IBDeleteByFilter("T_TEST", filter), yes);
    QCOMPARE(boxes.Titles, QStringList{"Bestätigung"});
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(boxes.Details, QStringList{details});
    QCOMPARE(db.Numbers(1), remaining);
    // The whole delete is one commit however many rows it takes, unlike deleting from a grid.
    // After a no there is none.
    QCOMPARE(db.Transaction()->CommitCount(), commits + (yes ? 1 : 0));
}

void TestDBFunctions::deleteFromGrid_data()
{
    QTest::addColumn<QList<int>>("selected"); // keys; -100 stands for the group row
    QTest::addColumn<int>("focused");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QList<int>>("remaining");
    QTest::addColumn<QString>("details"); // what the question names below it
    QTest::newRow("two selected rows") << QList<int>{4, 2} << 4 << false << false << true << QList<int>{-1, 1, 3, 5}
                                       << "2 Datensätze";
    // A single record is named by its values, here tenant, number and name; several are only
    // counted. CODE is not filled in these rows and does not show up.
    QTest::newRow("no selection: the focused row")
        << QList<int>{} << 3 << false << false << true << QList<int>{-1, 1, 2, 4, 5} << "1, 3, Zeile 3";
    // The row with number -1 is kept when deleting from a grid, though the question counts both
    // selected rows.
    QTest::newRow("the none row stays")
        << QList<int>{-1, 1} << 1 << false << false << true << QList<int>{-1, 2, 3, 4, 5} << "2 Datensätze";
    // Three rows are selected, but the group row has no record: the question speaks of two.
    QTest::newRow("group row among three selected")
        << QList<int>{-100, 2, 5} << 2 << true << false << true << QList<int>{-1, 1, 3, 4} << "2 Datensätze";
    QTest::newRow("answer no") << QList<int>{2} << 2 << false << false << false << QList<int>{-1, 1, 2, 3, 4, 5}
                               << "1, 2, Zeile 2";
    // The tree service makes no exception for the number -1 and deletes that row too.
    QTest::newRow("tree: every selected node") << QList<int>{-1, 3} << 3 << false << true << true
                                               << QList<int>{1, 2, 4, 5} << "2 Datensätze";
}

void TestDBFunctions::deleteFromGrid()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, focused);
    QFETCH(bool, grouped);
    QFETCH(bool, tree);
    QFETCH(bool, yes);
    QFETCH(QList<int>, remaining);
    QFETCH(QString, details);
    ServicesDb db;
    db.Insert(1, -1, "keine");
    db.InsertRows(5);
    IBTable t;
    db.OpenTenantTable(t);
    Grid grid(&t, tree, grouped);
    // Setting the current index through the view also selects the row. Clearing the selection
    // afterwards leaves the focus in place, which the case without a selection needs.
    grid.view->setCurrentIndex(grid.IndexOfKey(focused));
    grid.view->selectionModel()->clearSelection();
    for (int key : selected)
        grid.Select(key == -100 ? grid.proxy.index(0, 0) : grid.IndexOfKey(key));

    const int commits = db.Transaction()->CommitCount();
    KcTest::BoxAnswerer boxes({yes ? QMessageBox::Yes : QMessageBox::No});
    QCOMPARE(tree ? m_f.IBDeleteFromTree(grid.view.get(), true) : m_f.IBDeleteFromGrid(grid.view.get(), true), yes);
    QCOMPARE(boxes.Texts, QStringList{"Wirklich löschen?"});
    QCOMPARE(boxes.Details, QStringList{details});
    QCOMPARE(db.Numbers(), remaining);
    // Each deleted row is committed on its own.
    QCOMPARE(db.Transaction()->CommitCount() - commits, 6 - int(remaining.size()));
    QCOMPARE(t.RecordCount(), int(remaining.size()));
    if (yes && !tree)
        QCOMPARE(t.RecNo(), 1); // the grid goes to its first row
    // The wait cursor and the blocked repainting have to be undone on each way out, the answer no
    // included.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(grid.view->updatesEnabled());

    // An empty dataset stops before the question.
    boxes.Texts.clear();
    // Emptied behind the dataset's back, so it has to be closed and opened before it knows that it
    // is empty.
    db.Exec("delete from T_TEST");
    t.Close();
    t.Open();
    QVERIFY(!m_f.IBDeleteFromGrid(grid.view.get(), true));
    QVERIFY(boxes.Texts.isEmpty());
}

void TestDBFunctions::deleteThroughTheGridOfAMemoryTable()
{
    TMemTable mem;
    mem.AddField("TEXT", TFieldType::ftString, 20);
    mem.Open();
    for (const char* text : {"a", "b", "c", "d"}) {
        mem.Append();
        mem.FieldByName("TEXT")->SetValue(QString(text));
        mem.Post();
    }
    Grid grid(&mem);
    // Rows 0 and 2 are "a" and "c". Once "a" is gone, "c" has moved to row 1; deleting by the old
    // row numbers would take "d" instead. That "b" and "d" remain shows the shift is allowed for.
    grid.Select(grid.model.index(0, 0));
    grid.Select(grid.model.index(2, 0));
    {
        KcTest::BoxAnswerer boxes({QMessageBox::No});
        QVERIFY(!m_f.DBDeleteFromGrid(grid.view.get(), true));
        QCOMPARE(mem.RecordCount(), 4);
    }
    // With the flag false no question is asked, so no answer is prepared here: the answerer above
    // ended with its block.
    QVERIFY(m_f.DBDeleteFromGrid(grid.view.get(), false));
    QCOMPARE(mem.RecordCount(), 2);
    QCOMPARE(mem.RowValue(0, 0).toString(), QString("b"));
    QCOMPARE(mem.RowValue(1, 0).toString(), QString("d"));
    QCOMPARE(mem.RecNo(), 1);

    // Now the focus alone, on the second row "d", with nothing selected: the focused row is the
    // one deleted.
    grid.view->setCurrentIndex(grid.model.index(1, 0));
    grid.view->selectionModel()->clearSelection();
    QVERIFY(m_f.DBDeleteFromGrid(grid.view.get(), false));
    QCOMPARE(mem.RecordCount(), 1);
    QCOMPARE(mem.RowValue(0, 0).toString(), QString("b"));
}

void TestDBFunctions::refreshKeepsTheFocusedRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("deletedElsewhere");
    QTest::newRow("table") << "table" << false;
    QTest::newRow("query") << "query" << false;
    QTest::newRow("tree") << "tree" << false;
    QTest::newRow("table, focused record deleted elsewhere") << "table" << true;
    QTest::newRow("query, focused record deleted elsewhere") << "query" << true;
}

void TestDBFunctions::refreshKeepsTheFocusedRecord()
{
    QFETCH(QString, kind);
    QFETCH(bool, deletedElsewhere);
    ServicesDb db;
    db.InsertRows(5);
    IBTable table;
    IBQuery query;
    TDataSet* ds = db.OpenTenantRows(kind, table, query);
    Grid grid(ds, kind == "tree");
    grid.view->setCurrentIndex(grid.IndexOfKey(3));

    // Another workplace adds a row in front and changes or deletes the
    // focused one.
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    // Number 0 sorts before the others, so the record with key 3 moves from row 2 to row 3. A
    // refresh that merely kept the row number would land on key 2.
    IBSQL::Exec(&tr2, "insert into T_TEST (MANDAT, NUMMER, NAME) values (1, 0, 'vorne')");
    IBSQL::Exec(&tr2, deletedElsewhere ? "delete from T_TEST where NUMMER = 3"
                                       : "update T_TEST set NAME = 'dort geändert' where NUMMER = 3");
    // Committed, so that the refresh can see the change and no lock is left on the row.
    tr2.Commit();

    if (kind == "tree")
        m_f.IBRefreshTree(grid.view.get());
    else
        m_f.IBRefreshGrid(grid.view.get());

    QVERIFY(ds->Active());
    ds->FetchAll();
    // Five rows and the new one make six, or five again when the focused one was deleted.
    QCOMPARE(ds->RecordCount(), deletedElsewhere ? 5 : 6);
    if (deletedElsewhere)
        return; // the refresh went through; the record is gone
    QCOMPARE(ds->FieldByName("NUMMER")->AsInteger(), 3);
    QCOMPARE(ds->FieldByName("NAME")->AsString(), QString("dort geändert"));
    QCOMPARE(grid.view->currentIndex().row(), grid.IndexOfKey(3).row());
    // Rows count from 0 and the keys are now 0, 1, 2, 3, so key 3 is at row 3. The view's focus
    // has to follow the record, not just the dataset.
    QCOMPARE(grid.view->currentIndex().row(), 3);
}

void TestDBFunctions::refreshKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refresh");
    QTest::newRow("query, DBRefreshTable") << "query" << "DBRefreshTable";
    QTest::newRow("query, DBRefreshView") << "query" << "DBRefreshView";
    QTest::newRow("query, DBRefreshDataSet") << "query" << "DBRefreshDataSet";
    QTest::newRow("query, grid") << "query" << "IBRefreshGrid";
    QTest::newRow("table, DBRefreshTable") << "table" << "DBRefreshTable";
}

// A name typed into its edit and not yet handed over, and a code the program
// sets meanwhile, survive each other and the refresh that follows: both are
// posted.
void TestDBFunctions::refreshKeepsWhatWasTyped()
{
    QFETCH(QString, kind);
    QFETCH(QString, refresh);
    ServicesDb db;
    db.InsertRows(3);
    IBTable table;
    IBQuery query;
    TDataSet* ds = db.OpenTenantRows(kind, table, query);
    Grid grid(ds);
    grid.view->setCurrentIndex(grid.IndexOfKey(2));
    QVERIFY(ds->Locate("NUMMER", 2));
    QLineEdit name;
    TDBBinding::Bind(&name, &grid.source, "NAME")->PostChangeMessage = false;
    // With the old text selected, the typed keys replace it instead of being added to it.
    name.selectAll();
    QTest::keyClicks(&name, "getippt");
    QVERIFY(name.isModified());

    // Setting CODE makes the dataset notify its bound edits. The typed name must be handed over to
    // NAME first, or the edit would be filled again with the stored "Zeile 2" and the typing lost.
    ds->Edit();
    ds->FieldByName("CODE")->SetValue("X");
    QCOMPARE(name.text(), QString("getippt"));
    QCOMPARE(ds->FieldByName("NAME")->AsString(), QString("getippt"));

    if (refresh == "DBRefreshTable")
        m_f.DBRefreshTable(ds);
    else if (refresh == "DBRefreshView")
        m_f.DBRefreshView(ds);
    else if (refresh == "DBRefreshDataSet")
        m_f.DBRefreshDataSet(ds);
    else
        m_f.IBRefreshGrid(grid.view.get());
    // Back in browse state means the refresh has posted the open change, not dropped it or left it
    // pending.
    QCOMPARE(ds->State(), TDataSetState::dsBrowse);
    QCOMPARE(ds->FieldByName("NUMMER")->AsInteger(), 2);
    QCOMPARE(name.text(), QString("getippt"));
    // Read by SQL, so it shows what was stored. Both values are needed for a match, since joining
    // text with a null gives null.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select NAME || '/' || CODE from T_TEST where NUMMER = 2").toString(),
             QString("getippt/X"));
}

void TestDBFunctions::refreshOfALargeListReadsOnlyAroundTheRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refresh");
    // A query without a table to write has no key: its record is found
    // again by its place.
    for (const char* kind : {"table", "query", "keyless query"})
        for (const char* refresh : {"DBRefreshTable", "DBRefreshView", "DBRefreshDataSet"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(kind, refresh))) << kind << refresh;
}

// A list in grid mode (a window of its rows) on its last record: the
// refresh comes back to that record with the rows around it, without
// fetching the rows before it.
void TestDBFunctions::refreshOfALargeListReadsOnlyAroundTheRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, refresh);
    // The sizes are far apart on purpose: a refresh may fetch at most 30 + 100 = 130 rows, while
    // reading from the start would take 1500.
    const int rows = 1500;
    const int window = 100;
    const int screen = 30;
    ServicesDb db;
    // One block on the server with a single commit; InsertRows would send and commit 1500 separate
    // statements.
    db.Exec(QStringLiteral("execute block as declare n integer = 1; begin while (n <= %1) do begin "
                           "insert into T_TEST (MANDAT, NUMMER, NAME) values (1, :n, 'Zeile ' || :n); "
                           "n = n + 1; end end")
                .arg(rows));
    IBTable table;
    IBQuery query;
    TDataSet* ds = db.OpenTenantRows(kind == "keyless query" ? "query" : kind, table, query);
    if (kind == "keyless query") {
        // The properties are cleared while the query is closed. The check after reopening makes
        // sure that opening has not filled the key fields again, since otherwise this case would
        // test the same as "query".
        query.Close();
        query.UpdateTable.clear();
        query.KeyFields.clear();
        query.Open();
        QVERIFY(query.KeyFields.isEmpty());
    }
    // As a list opens: the rows of its first screen, then a window.
    ds->OpenFetchCount = screen;
    ds->SetWindowSize(window);
    ds->Last();
    QCOMPARE(ds->FieldByName("NUMMER")->AsInteger(), rows);

    // Going to the last record has fetched rows already, so only the difference from here on is
    // the cost of the refresh.
    const qint64 fetched = ds->FetchedRows();
    if (refresh == "DBRefreshTable")
        m_f.DBRefreshTable(ds);
    else if (refresh == "DBRefreshView")
        m_f.DBRefreshView(ds);
    else
        m_f.DBRefreshDataSet(ds);
    QCOMPARE(ds->FieldByName("NUMMER")->AsInteger(), rows);
    // The record number is the place in the whole list, 1500, not the place within the window.
    QCOMPARE(ds->RecNo(), rows);
    QVERIFY2(ds->FetchedRows() - fetched <= screen + window, qPrintable(QString::number(ds->FetchedRows() - fetched)));
    // With a window set, RecordCount is the number of rows held, not the 1500 of the list.
    QVERIFY(ds->RecordCount() <= window);
}

void TestDBFunctions::comboBoxListAndNewEntries()
{
    ServicesDb db;
    db.Exec("create table T_CODE (MANDAT integer not null, TEXT varchar(40) not null, primary key (MANDAT, TEXT))");
    db.Exec("insert into T_CODE values (1, 'Berlin')");
    db.Exec("insert into T_CODE values (1, 'Hamburg')");
    IBTable codes;
    codes.Database = db.Database();
    codes.Transaction = db.Transaction();
    codes.TableName = "T_CODE";
    codes.Open();
    // Moved off the first row, so the checks for "Hamburg" below can tell whether filling and
    // saving return to the record they started from.
    codes.Last();
    QComboBox combo;
    combo.setEditable(true);

    m_f.IBLoadComboBox(&combo, &codes, "TEXT");
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    QCOMPARE(items, QStringList({"Berlin", "Hamburg"}));
    QCOMPARE(codes.FieldByName("TEXT")->AsString(), QString("Hamburg"));

    const auto count = [&] { return IBSQL::SelectValue(db.Transaction(), "select count(*) from T_CODE").toInt(); };
    combo.setEditText("Berlin");
    m_f.IBSaveComboBox(&combo, &codes, "TEXT");
    // An entry that is already in the table is not added a second time.
    QCOMPARE(count(), 2);
    combo.setEditText("München");
    m_f.IBSaveComboBox(&combo, &codes, "TEXT");
    QCOMPARE(count(), 3);
    // The service fills in the open tenant itself; the combo box supplies only the text, and
    // MANDAT may not be null.
    QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select MANDAT from T_CODE where TEXT = 'München'").toInt(), 1);
    QCOMPARE(codes.FieldByName("TEXT")->AsString(), QString("Hamburg"));
    QCOMPARE(codes.State(), TDataSetState::dsBrowse);

    // A row the table refuses (its key is incomplete) is left out quietly;
    // a read-only table is not written.
    IBTable test;
    db.OpenTenantTable(test);
    combo.setEditText("neu");
    m_f.IBSaveComboBox(&combo, &test, "NAME");
    // NUMMER is missing, so the post fails. The started record has to be cancelled, or the table
    // would stay in insert state and block the next action.
    QCOMPARE(test.State(), TDataSetState::dsBrowse);
    QCOMPARE(db.Numbers(), QList<int>{});
    codes.ReadOnly = true;
    combo.setEditText("Köln");
    m_f.IBSaveComboBox(&combo, &codes, "TEXT");
    QCOMPARE(count(), 3);
}

void TestDBFunctions::conflictWithAnotherWorkplaceKeepsTheInput_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("posting a change") << false;
    QTest::newRow("deleting from the grid") << true;
}

void TestDBFunctions::conflictWithAnotherWorkplaceKeepsTheInput()
{
    QFETCH(bool, deleting);
    ServicesDb db;
    db.InsertRows(3);
    IBTable t;
    db.OpenTenantTable(t);
    Grid grid(&t);

    // The message passes through the translation table.
    const QString conflict = ConflictText();
    // The translation is entered for the exact message text. The box further down shows the
    // translated wording only if the service passes the message through the table.
    SetLanguageTable({{conflict, "Satz gesperrt (übersetzt)"}});
    InstallTranslation();
    struct Untranslate {
        ~Untranslate()
        {
            // Undone in a destructor, so the tests that follow get the untranslated messages even
            // when a check here fails and returns early.
            ClearLanguageTable();
            SetPlatformTranslateHook(nullptr);
        }
    } untranslate;

    // Another workplace holds row 2.
    auto other = db.Connect();
    IBTransaction tr2;
    tr2.SetDefaultDatabase(other.get());
    // Left uncommitted on purpose: the open change keeps the row locked for the fixture's
    // connection until tr2 ends.
    IBSQL::Exec(&tr2, "update T_TEST set CODE = 'dort' where MANDAT = 1 and NUMMER = 2");

    KcTest::BoxAnswerer boxes;
    QVERIFY(t.Locate("NUMMER", 2));
    if (deleting) {
        grid.Select(grid.IndexOfKey(2));
        // No question is asked with the flag false, so the one box recorded below is the conflict
        // message.
        QVERIFY(!m_f.IBDeleteFromGrid(grid.view.get(), false));
        QCOMPARE(db.Numbers(), QList<int>({1, 2, 3}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    } else {
        t.Edit();
        t.FieldByName("NAME")->SetValue("getippt");
        // This call tries to post the change. When the lock prevents it, the record must stay in
        // edit state with the typed name, so the user can simply try again.
        QVERIFY(!m_f.DBCheckTableState(&t));
        QCOMPARE(t.State(), TDataSetState::dsEdit);
        QCOMPARE(t.FieldByName("NAME")->AsString(), QString("getippt"));
    }
    QCOMPARE(boxes.Texts, QStringList{"Satz gesperrt (übersetzt)"});

    // Once the other workplace is done, the same call goes through.
    tr2.Rollback();
    if (deleting) {
        // Nothing is selected again in between: the failed attempt must have left the selection or
        // the focus on row 2.
        QVERIFY(m_f.IBDeleteFromGrid(grid.view.get(), false));
        QCOMPARE(db.Numbers(), QList<int>({1, 3}));
    } else {
        // Nothing is typed again: the values kept in the edit buffer are what is posted now.
        QVERIFY(m_f.DBCheckTableState(&t));
        QCOMPARE(t.State(), TDataSetState::dsBrowse);
        QCOMPARE(IBSQL::SelectValue(db.Transaction(), "select NAME from T_TEST where NUMMER = 2").toString(),
                 QString("getippt"));
    }
    // Still the one message from the failed attempt; the successful one shows none.
    QCOMPARE(boxes.Texts.size(), 1);
}

// The test class with its Q_OBJECT is declared in this source and not in a header, so the
// generated moc code has to be included at the end.
KC_TEST_MAIN(TestDBFunctions)
#include "tst_dbfunctions.moc"
