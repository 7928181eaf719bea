// The hour-rate dialog as the address book's registration serves it to the
// hour-rate window: it shows the account, edits the two rates in their edit
// format, stores them (also empty ones) and commits on OK, Enter or F8,
// leaves the row as it was on "Abbrechen", Escape or the close box, and
// stays open with what was typed when the database refuses the row.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "data/users/UR_MasterData.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"

#include <QLineEdit>
#include <QPushButton>

using namespace KcData;

namespace {

// The dialog's line edit of a column.
QLineEdit* Edit(TST_CodeTable_Form* f, const char* field)
{
    // The cast gives null when the column's editor is no QLineEdit, and the callers dereference
    // the result at once, so ask only for columns edited in a line edit.
    return qobject_cast<QLineEdit*>(f->Editor(field));
}

// Goes through key events, so the edit sees input as from a user, which setText would not give.
// Backspace clears the whole selected text first; with an empty text nothing more is typed and the
// field stays empty.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The rates of ANNA as committed (seen from another connection).
QStringList StoredRates(const KcTest::TestDatabase& db)
{
    auto other = db.Connect();
    IBTransaction tr;
    tr.SetDefaultDatabase(other.get());
    IBSQL q(&tr);
    q.SetSQL("select STSINT, STSEXT from T_UR00001 where SYSUSR = 'ANNA'");
    q.ExecQuery();
    QStringList rates;
    // No row gives an empty list, which matches none of the expected ones. A null rate reads
    // "null" to keep it apart from 0. QString::number keeps six significant digits: 1234.5 comes
    // back whole, 12345.67 would read 12345.7.
    if (q.Next())
        for (int i = 0; i < 2; ++i)
            rates << (q.Value(i).isNull() ? QString("null") : QString::number(q.Value(i).toDouble()));
    q.Close();
    tr.Commit();
    return rates;
}

} // namespace

class TestHourRateDialog : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void waysOutOfTheDialog_data();
    void waysOutOfTheDialog();
    void refusedRowKeepsTheDialogOpen();
    void rateThatIsNoNumberIsRefused();

private:
    std::unique_ptr<KcTest::TestDatabase> m_db;
    // Declared after m_db because it is built on that database and transaction: members are
    // destroyed in reverse order, so the modules go first here as well as in cleanup().
    std::unique_ptr<DataModules> m_modules;
};

void TestHourRateDialog::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    // 1234.5 is large enough to need the thousands separator, so the display format can be told
    // from the stored value ("1.234,50").
    Exec(m_db->Transaction(), "insert into T_UR00001 (SYSUSR, STSINT, STSEXT) values ('ANNA', 1234.5, 90)");
    m_modules = std::make_unique<DataModules>(m_db->Database(), m_db->Transaction());
    RegisterAddressesSubsystem();
}

void TestHourRateDialog::cleanup()
{
    m_modules.reset();
    m_db.reset();
}

void TestHourRateDialog::waysOutOfTheDialog_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("external"); // typed into "Stundensatz extern"
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("result");
    // The cancelling ways must bring back both rates, though the test has typed 80,25 and 95,5 by
    // then.
    const QStringList before{"1234.5", "90"};
    QTest::newRow("OK") << "OK" << "95,5" << QStringList{"80.25", "95.5"} << DialogResult::OK;
    QTest::newRow("Enter takes the last typed value") << "Enter" << "95,5" << QStringList{"80.25", "95.5"}
                                                      << DialogResult::OK;
    QTest::newRow("F8") << "F8" << "95,5" << QStringList{"80.25", "95.5"} << DialogResult::OK;
    // An emptied rate is stored as null, not as 0.
    QTest::newRow("an empty rate") << "OK" << "" << QStringList{"80.25", "null"} << DialogResult::OK;
    QTest::newRow("Abbrechen") << "Cancel" << "95,5" << before << DialogResult::Cancelled;
    QTest::newRow("Escape") << "Escape" << "95,5" << before << DialogResult::Cancelled;
    QTest::newRow("close box") << "close" << "95,5" << before << DialogResult::Cancelled;
}

void TestHourRateDialog::waysOutOfTheDialog()
{
    QFETCH(QString, way);
    QFETCH(QString, external);
    QFETCH(QStringList, stored);
    QFETCH(int, result);
    TUR_MasterData_Form window;
    QVERIFY(DB_Interbase_Form->T_UR00001->Locate("SYSUSR", "ANNA"));
    QStringList shown;
    // Starts as true so that the check for a disabled account fails if the driver's step never
    // runs.
    bool accountEnabled = true;
    // The driver has to exist before the click on "Edit", because the dialog is worked while that
    // call is still running.
    ModalDriver<TST_CodeTable_Form> driver([&](TST_CodeTable_Form* f) {
        shown = {Edit(f, "SYSUSR")->text(), Edit(f, "STSINT")->text(), Edit(f, "STSEXT")->text()};
        accountEnabled = Edit(f, "SYSUSR")->isEnabled();
        Retype(Edit(f, "STSINT"), "80,25");
        // The test does not move the focus, so it reports the end of editing itself. For STSEXT it
        // does not, which leaves the way out to bring over the last typed value.
        emit Edit(f, "STSINT")->editingFinished();
        Retype(Edit(f, "STSEXT"), external);
        // The keys go to the rate's edit and not to the dialog, as when the user is still in the
        // field. A way not named here ends up as Escape.
        if (way == "OK")
            f->BitBtnOK->click();
        else if (way == "Cancel")
            f->BitBtnCancel->click();
        else if (way == "close")
            f->close();
        else
            QTest::keyClick(Edit(f, "STSEXT"), way == "Enter" ? Qt::Key_Return
                                           : way == "F8" ? Qt::Key_F8
                                                         : Qt::Key_Escape);
    });
    window.AdvFunctionPanelAnchorClick("Edit");
    QCOMPARE(driver.Count, 1);
    // The account as it is, the rates in their display format (the edit
    // format comes with the focus).
    QCOMPARE(shown, QStringList({"ANNA", "1.234,50", "90,00"}));
    QVERIFY(!accountEnabled);
    QCOMPARE(LastDialogResult, result);
    // Storing and cancelling both have to end the edit state; a row left in dsEdit would fail
    // here.
    QCOMPARE(DB_Interbase_Form->T_UR00001->State(), TDataSetState::dsBrowse);
    QCOMPARE(StoredRates(*m_db), stored);
}

void TestHourRateDialog::refusedRowKeepsTheDialogOpen()
{
    TUR_MasterData_Form window;
    QVERIFY(DB_Interbase_Form->T_UR00001->Locate("SYSUSR", "ANNA"));
    // Another workplace holds the row.
    auto other = m_db->Connect();
    // Declared after its connection, so it is destroyed before it. The update stays uncommitted
    // and thereby keeps the row locked.
    IBTransaction otherTr;
    otherTr.SetDefaultDatabase(other.get());
    IBSQL::Exec(&otherTr, "update T_UR00001 set STSINT = 1 where SYSUSR = 'ANNA'");

    QStringList messages;
    bool stayedOpen = false;
    QString kept;
    ModalDriver<TST_CodeTable_Form> driver([&](TST_CodeTable_Form* f) {
        Retype(Edit(f, "STSINT"), "70");
        {
            // The answerer covers the first OK only; its texts are copied out before it goes. The
            // second OK is expected to raise no box.
            KcTest::BoxAnswerer boxes;
            f->BitBtnOK->click();
            messages = boxes.Texts;
        }
        stayedOpen = f->isVisible();
        kept = Edit(f, "STSINT")->text();
        QCOMPARE(DB_Interbase_Form->T_UR00001->State(), TDataSetState::dsEdit);
        // Once the other workplace is done, OK goes through.
        otherTr.Rollback();
        f->BitBtnOK->click();
    });
    window.AdvFunctionPanelAnchorClick("Edit");
    QCOMPARE(driver.Count, 1);
    // The expected text comes from the error class itself, so a new wording of the lock message
    // does not break the test.
    QCOMPARE(messages, QStringList{EIBError(QString(), 0, IBCodes::LockConflict).UserMessage()});
    QVERIFY(stayedOpen);
    QCOMPARE(kept, QString("70,00")); // the typed value, shown in the display format
    QCOMPARE(LastDialogResult, DialogResult::OK);
    QCOMPARE(StoredRates(*m_db), QStringList({"70", "90"}));
}

void TestHourRateDialog::rateThatIsNoNumberIsRefused()
{
    TUR_MasterData_Form window;
    QVERIFY(DB_Interbase_Form->T_UR00001->Locate("SYSUSR", "ANNA"));
    QStringList messages;
    bool stayedOpen = false;
    QString shown;
    ModalDriver<TST_CodeTable_Form> driver([&](TST_CodeTable_Form* f) {
        Retype(Edit(f, "STSEXT"), "neunzig");
        {
            KcTest::BoxAnswerer boxes;
            f->BitBtnOK->click();
            messages = boxes.Texts;
        }
        stayedOpen = f->isVisible();
        shown = Edit(f, "STSEXT")->text();
        // The refused OK leaves the dialog open, so the step has to close it for the click on
        // "Edit" to return.
        f->BitBtnCancel->click();
    });
    window.AdvFunctionPanelAnchorClick("Edit");
    QCOMPARE(driver.Count, 1);
    QCOMPARE(messages, QStringList{"'neunzig' ist kein gültiger Wert für das Feld 'Stundensatz extern'."});
    QVERIFY(stayedOpen);
    // The refused text is not kept: the field falls back to its value, 90, in the display format.
    QCOMPARE(shown, QString("90,00"));
    QCOMPARE(LastDialogResult, DialogResult::Cancelled);
    QCOMPARE(StoredRates(*m_db), QStringList({"1234.5", "90"}));
}

KC_TEST_MAIN(TestHourRateDialog)
#include "tst_hourratedialog.moc"
