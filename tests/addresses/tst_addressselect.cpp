// The address search dialog, driven by keys against a real database: the
// search narrows the rows and the dialog hands back the chosen address.
#include "AddressTestSupport.h"
#include "support/TestMain.h"

#include "addresses/AD_Address.h"
#include "addresses/AD_AddressSelect.h"
#include "core/Global_Settings.h"
#include "core/IBConnector.h"
#include "core/StartupHooks.h"
#include "core/Tenant.h"
#include "data/DB_UserRights.h"
#include "data/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/GridView.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Builds a real address dialog over a database that init makes anew for each data row, and ends it
// with the key of that row. The test inserts its addresses, loads the dialog with a caller's text
// and checks the rows, then lets a timer type a second search and the closing key while the dialog
// runs modally. Once exec returns, the globals and members that the dialog leaves behind tell
// whether an address was taken (0) or not (1).
class TestAddressSelect : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchNarrowsAndDialogReturns_data();
    void searchNarrowsAndDialogReturns();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
};

void TestAddressSelect::init()
{
    ResetHooks();
    m_db = std::make_unique<KcTest::AddressDb>();
    SetVisibilityFilters({});
    SettingAutoUpdateSelection = true;
}

void TestAddressSelect::cleanup()
{
    m_db.reset();
}

namespace {
QSet<int> ShownRows(IBTable* table)
{
    QSet<int> shown;
    // Walking the table moves its cursor and the end puts it on the first row, so a caller that
    // needs a certain row must locate it afterwards.
    for (table->First(); !table->Eof(); table->Next())
        shown << table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    table->First();
    return shown;
}
} // namespace

void TestAddressSelect::searchNarrowsAndDialogReturns_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter on the grid takes the focused address") << int(Qt::Key_Return) << 0;
    QTest::newRow("F8 takes the focused address") << int(Qt::Key_F8) << 0;
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << 1;
}

void TestAddressSelect::searchNarrowsAndDialogReturns()
{
    QFETCH(int, key);
    QFETCH(int, result);
    IBTransaction* tr = m_db->Transaction();
    const int oneill = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("O'Neill Zzsel")});
    const int other = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzsel Zwei")});
    // This row matches the text too but belongs to tenant 2, so a search that forgets the tenant
    // shows up as an extra number.
    InsertNewAddressRow(tr, 2, -1, QStringLiteral("SYSDBA"), {QStringLiteral("O'Neill andere")});

    TAD_AddressSelect_Form dialog;
    QAbstractItemModelTester tester(dialog.Grid1View->model());
    QCOMPARE(LastDialogResult, 1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Adresse suchen"));

    // The caller's search text with a quote: only the tenant's O'Neill.
    dialog.LoadADRNUM(-1, false, false, -1, QStringLiteral("O'Neill"));
    QVERIFY(dialog.ButtonNoSelection->isHidden());
    QCOMPARE(ShownRows(dialog.T_AD00001), QSet<int>{oneill});

    // The timer fires only once exec runs its event loop, so the keys reach the open dialog; the
    // captured locals outlive it because exec blocks this function.
    QTimer::singleShot(0, &dialog, [&] {
        // Typed search: Enter in the edit loads, then the grid takes the keys.
        dialog.EditNameFilter->clear();
        dialog.EditNameFilter->setFocus();
        QTest::keyClicks(dialog.EditNameFilter, QStringLiteral("zzsel"));
        QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
        // Both names hold the text, one at its end and one at its start, and in another case than
        // typed.
        QCOMPARE(ShownRows(dialog.T_AD00001), (QSet<int>{oneill, other}));
        QVERIFY(dialog.T_AD00001->Locate(QStringLiteral("ADRNUM"), other));
        dialog.Grid1View->setFocus();
        QTest::keyClick(dialog.Grid1View, Qt::Key(key));
    });
    QTimer::singleShot(5000, &dialog, &QDialog::reject); // never hang
    dialog.exec();
    QCOMPARE(LastDialogResult, result);
    if (result == 0)
        QCOMPARE(dialog.SelectedADRNUM, other);
}

KC_TEST_MAIN(TestAddressSelect)
#include "tst_addressselect.moc"
