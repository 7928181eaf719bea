// The save-on-change hook of the main window against a real database: a
// changed editor's record is written and committed once the message loop
// runs, whichever window the message was posted to; a record that is not
// being edited is left alone; 11124 refreshes keeping the focused record.
#include "support/DbFixture.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "core/services/Services.h"
#include "platform/forms/Messages.h"
#include "platform/ib/binding/DBBinding.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>

namespace {
// Read through a second connection, where a change shows up only once the hook's transaction has
// committed it.
const QString ReadTenant = QStringLiteral("select MDTEXT from T_ST00001 where MANDAT = 1");
}

// Each test gets its own database, main window and open table, with an editor bound to MDTEXT in a
// separate window. The tests post messages, run the event loop once and then look at the table's
// state, the commit count and what another connection reads.
class TestMessageHook : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changedRecordIsWrittenAndCommitted_data();
    void changedRecordIsWrittenAndCommitted();
    void recordNotBeingEditedIsLeftAlone();
    void refreshKeepsTheFocusedRecord();

private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<TStart_Form> m_form;
    std::unique_ptr<IBTable> m_table;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<QWidget> m_window; // an edit window of its own
    // Belongs to m_window as its child and goes with it.
    QLineEdit* m_edit = nullptr;
};

void TestMessageHook::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    KcTest::InstallService<KcTest::TestLogin>(tr);
    m_form = std::make_unique<TStart_Form>();
    Start_Form = m_form.get();
    // Has to be in place before a test posts anything; the messages are aimed at windows, but it
    // is this hook that acts on them.
    m_form->InstallMessageHook();

    m_table = std::make_unique<IBTable>();
    m_table->Database = m_db->Database();
    m_table->Transaction = tr;
    m_table->TableName = QStringLiteral("T_ST00001");
    m_table->Open();
    // Puts the table on the record that ReadTenant selects, so both look at the same row.
    QVERIFY(m_table->Locate("MANDAT", 1));
    m_source = std::make_unique<TDataSource>(m_table.get());
    m_window = std::make_unique<QWidget>();
    m_edit = new QLineEdit(m_window.get());
    TDBBinding::Bind(m_edit, m_source.get(), QStringLiteral("MDTEXT"));
}

void TestMessageHook::cleanup()
{
    // Takes things down against the order of their use: the bound editor before its data source,
    // the source before the table, and the database last of all.
    m_window.reset();
    m_source.reset();
    m_table.reset();
    m_form.reset();
    m_db.reset();
}

void TestMessageHook::changedRecordIsWrittenAndCommitted_data()
{
    QTest::addColumn<bool>("toMainWindow");
    QTest::newRow("posted to the edit window") << false;
    QTest::newRow("posted to the main window") << true;
}

void TestMessageHook::changedRecordIsWrittenAndCommitted()
{
    QFETCH(bool, toMainWindow);
    auto other = m_db->Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    // The tests compare differences, as the set-up may already have committed.
    const int commits = m_db->Transaction()->CommitCount();

    m_table->Edit();
    m_table->FieldByName("MDTEXT")->SetAsString(QString::fromUtf8("Zentrale Süd"));
    QObject* target = toMainWindow ? static_cast<QObject*>(m_form.get()) : m_window.get();
    PostMessage(target, 11027, m_edit);
    // Nothing is written before the message loop runs.
    QVERIFY(m_table->Editing());
    QCOMPARE(m_db->Transaction()->CommitCount(), commits);

    QCoreApplication::processEvents();
    QCOMPARE(m_table->State(), TDataSetState::dsBrowse);
    QCOMPARE(m_db->Transaction()->CommitCount(), commits + 1);
    // This is the first read of otherTr, so its transaction does not start before the commit and
    // can see the new text.
    QCOMPARE(IBSQL::SelectValue(&otherTr, ReadTenant).toString(), QString::fromUtf8("Zentrale Süd"));

    // A second message for the record already written does nothing more.
    PostMessage(target, 11027, m_edit);
    QCoreApplication::processEvents();
    QCOMPARE(m_db->Transaction()->CommitCount(), commits + 1);
}

void TestMessageHook::recordNotBeingEditedIsLeftAlone()
{
    auto other = m_db->Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    const QString before = IBSQL::SelectValue(&otherTr, ReadTenant).toString();
    const int commits = m_db->Transaction()->CommitCount();
    // The premise of the test: nobody has called Edit(), so none of the five messages finds
    // anything to write.
    QCOMPARE(m_table->State(), TDataSetState::dsBrowse);
    for (int message : {11024, 11026, 11027, 11029, 11033})
        PostMessage(m_window.get(), message, m_edit);
    QCoreApplication::processEvents();
    QCOMPARE(m_db->Transaction()->CommitCount(), commits);
    QCOMPARE(IBSQL::SelectValue(&otherTr, ReadTenant).toString(), before);
}

void TestMessageHook::refreshKeepsTheFocusedRecord()
{
    auto other = m_db->Connect();
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    // The new keys lie on either side of the focused 1. In key order the record moves down one
    // place, so keeping the row number instead of the record would end on another tenant.
    IBSQL::Exec(&otherTr, "insert into T_ST00001 (MANDAT, MDTEXT) values (0, 'Vorher')");
    IBSQL::Exec(&otherTr, "insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zweigstelle')");
    otherTr.CommitRetaining();
    // Taken before the refresh, when the open table does not yet count the two rows that the other
    // connection added.
    const int rowsBefore = m_table->RecordCount();
    bool disabledWhileRefreshing = false;
    // Notes the state at the moment of the refresh, since it is over again by the time the test
    // can look.
    m_table->AfterRefresh = [&disabledWhileRefreshing](TDataSet* ds) { disabledWhileRefreshing = ds->ControlsDisabled(); };

    PostMessage(m_window.get(), 11124, m_table.get());
    QCoreApplication::processEvents();
    // Rows may be fetched piece by piece, so all are loaded before they are counted. The focus has
    // to survive this as well.
    m_table->FetchAll();
    QCOMPARE(m_table->RecordCount(), rowsBefore + 2);
    QCOMPARE(m_table->FieldByName("MANDAT")->AsInteger(), 1);
    // The views do not follow the refresh's steps, and see the result after it.
    QVERIFY(disabledWhileRefreshing);
    QVERIFY(!m_table->ControlsDisabled());
}

KC_TEST_MAIN(TestMessageHook)
#include "tst_messagehook.moc"
