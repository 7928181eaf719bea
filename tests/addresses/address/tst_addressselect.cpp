// The address search dialog, driven by keys against a real database: the
// search narrows the rows and the dialog hands back the chosen address.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/services/Services.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Puts TAD_AddressSelect_Form through its use from opening to the handed-back address. Test rows
// go in over the AddressDb transaction, LoadADRNUM opens the list, keys sent to EditNameFilter
// reload it, and the outcome is read from T_AD00001, LastDialogResult and the Selected fields. The
// cases meet in shared state: the registry that holds the column layout, the MainConnector the
// dialog works on, and SettingAutoUpdateSelection. The settings a case depends on therefore have
// to stand before it builds the dialog, and the rows have to be inserted before LoadADRNUM runs.
class TestAddressSelect : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void searchNarrowsAndDialogReturns_data();
    void searchNarrowsAndDialogReturns();
    void editorCallForPersonOfCompany();
    void emptyListWithoutSelectionSetting();
    void noSelectionOnlyWhenAsked();
    void privateAddressOfOtherUserHidden();
    void searchOptions_data();
    void searchOptions();
    void wholeTextKeepsLeadingBlanks();
    void typedApostropheNamesAreFound_data();
    void typedApostropheNamesAreFound();
    void layoutKeptAndExtras();
    void largeListFetchesOnlyWhatShows();

private:
    std::unique_ptr<KcTest::AddressDb> m_db;
};

// Qt Test calls this before each case and before each row of a _data table, so every row works
// with an AddressDb object and a registry of its own. That is why the same numbers, such as 41 or
// 51, can be inserted again in the next row.
void TestAddressSelect::init()
{
    TestBase::init();
    // Every case starts from no stored layout.
    OpenRegistry()->clear();
    m_db = std::make_unique<KcTest::AddressDb>();
    // The filters are set through a free function and not on the dialog, so a value would outlast
    // the case that set it. Passing an empty set here keeps the cases independent of their order.
    SetVisibilityFilters({});
}

// Qt Test runs this after a failed check as well. The database has to be released here because the
// test object, and with it the member, lives on through all cases.
void TestAddressSelect::cleanup()
{
    m_db.reset();
}

namespace {

void Exec(IBTransaction* tr, const QString& sql, const QVariantMap& params = {})
{
    // CommitRetaining makes the change permanent and keeps the transaction open, so a test can go
    // on using the same transaction without a new StartTransaction.
    IBSQL::Exec(tr, sql, params);
    tr->CommitRetaining();
}

// A row of tenant 1 with the number and the columns given.
void InsertAddress(IBTransaction* tr, int adrnum, const QVariantMap& columns)
{
    QStringList names{QStringLiteral("MANDAT"), QStringLiteral("ADRNUM")};
    QStringList values{QStringLiteral("1"), QStringLiteral(":ADRNUM")};
    QVariantMap params{{QStringLiteral("ADRNUM"), adrnum}};
    // The key serves as column name and as parameter name, so {{"NACNAM", "Peters"}} leads to
    // "(MANDAT, ADRNUM, NACNAM) values (1, :ADRNUM, :NACNAM)". Names and placeholders grow in the
    // same step and so keep the same order. The key goes into the statement unquoted: it has to be
    // a plain column name, and not MANDAT or ADRNUM, which are there already.
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << it.key();
        values << QLatin1Char(':') + it.key();
        params.insert(it.key(), it.value());
    }
    Exec(tr,
         QStringLiteral("insert into T_AD00001 (") + names.join(QStringLiteral(", ")) + QStringLiteral(") values (")
             + values.join(QStringLiteral(", ")) + QStringLiteral(")"),
         params);
}

int CurrentADRNUM(IBTable* table)
{
    return table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
}

// Walks the table itself and not the grid, so the current record moves and rows not yet fetched
// are read. It ends on the first record: a test that cares about the current address has to check
// it before the call or use Locate afterwards. The set drops order and duplicates.
QSet<int> ShownRows(IBTable* table)
{
    QSet<int> shown;
    for (table->First(); !table->Eof(); table->Next())
        shown << table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    table->First();
    return shown;
}
} // namespace

void TestAddressSelect::searchNarrowsAndDialogReturns_data()
{
    QTest::addColumn<int>("key"); // 0: a double click
    // Compared with LastDialogResult: 0 stands for an address taken, 1 for leaving without one.
    // The third value, 3, is covered in noSelectionOnlyWhenAsked.
    QTest::addColumn<int>("result");
    QTest::newRow("Enter on the grid takes the focused address") << int(Qt::Key_Return) << 0;
    QTest::newRow("F8 takes the focused address") << int(Qt::Key_F8) << 0;
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << 1;
    QTest::newRow("double click on a row takes it") << 0 << 0;
}

void TestAddressSelect::searchNarrowsAndDialogReturns()
{
    QFETCH(int, key);
    QFETCH(int, result);
    IBTransaction* tr = m_db->Transaction();
    // Two rows of tenant 1 carry "Zzsel", and one of them also the quote; the third row has the
    // quote but lies in tenant 2. The caller's search can give one row only if quote and tenant
    // both count, while the typed search has to give two.
    const int oneill = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("O'Neill Zzsel")});
    const int other = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzsel Zwei")});
    InsertNewAddressRow(tr, 2, -1, QStringLiteral("SYSDBA"), {QStringLiteral("O'Neill andere")});

    TAD_AddressSelect_Form dialog;
    // The tester follows the model's signals through each reload and reports a broken one as a
    // test failure. Declared after the dialog, it is destroyed before the model it watches.
    QAbstractItemModelTester tester(dialog.Grid1View->model());
    // Building the dialog already sets the result of a cancel, so a dialog that ends without a
    // choice is not mistaken for one that made it.
    QCOMPARE(LastDialogResult, 1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Adresse suchen"));

    // The caller's search text with a quote: only the tenant's O'Neill.
    dialog.LoadADRNUM(-1, false, false, -1, QStringLiteral("O'Neill"));
    // isHidden is asked because isVisible is false for any child while the dialog itself is not
    // shown yet.
    QVERIFY(dialog.ButtonNoSelection->isHidden());
    QCOMPARE(ShownRows(dialog.T_AD00001), QSet<int>{oneill});

    // Queued before exec, which blocks: the zero timer fires once the dialog's event loop runs. A
    // check that fails in here returns from the lambda alone and leaves the dialog open.
    QTimer::singleShot(0, &dialog, [&] {
        // Typed search: Enter in the edit loads, then the grid takes the keys.
        dialog.EditNameFilter->clear();
        dialog.EditNameFilter->setFocus();
        QTest::keyClicks(dialog.EditNameFilter, QStringLiteral("zzsel"));
        QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
        // A loaded machine may take longer than QTRY's five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(ShownRows(dialog.T_AD00001), (QSet<int>{oneill, other}), 30000);
        // ShownRows left the table on its first record. Moving to the other address makes the
        // expected number independent of the sort order.
        QVERIFY(dialog.T_AD00001->Locate(QStringLiteral("ADRNUM"), other));
        dialog.Grid1View->setFocus();
        if (key == 0) {
            // The click goes to the row's cell once the grid shows it.
            const int name = dialog.Grid1View->ColumnByFieldName(QStringLiteral("CALC_NameLayout"))->Index();
            QModelIndex cell;
            // The index is taken anew on each try, since one asked for before the model holds the
            // row is invalid. visualRect stays empty until the view has laid the row out, and its
            // centre would be no point on the cell.
            QTRY_VERIFY((cell = dialog.Grid1View->model()->index(dialog.T_AD00001->CurrentRow(), name)).isValid()
                        && !dialog.Grid1View->visualRect(cell).isEmpty());
            const QPoint at = dialog.Grid1View->visualRect(cell).center();
            // The clicks go to the viewport because visualRect is given in its coordinates, not in
            // those of the grid widget.
            QTest::mouseClick(dialog.Grid1View->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(dialog.Grid1View->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(dialog.Grid1View, Qt::Key(key));
        }
    });
    // Never hang: a busy machine gets its time, a test that went wrong ends.
    QTimer::singleShot(60000, &dialog, &QDialog::reject);
    dialog.exec();
    QCOMPARE(LastDialogResult, result);
    if (result == 0)
        QCOMPARE(dialog.SelectedADRNUM, other);
}

// The address editor asks for the company of person 13 with the company's
// name: the list opens although "Selection" is off, holds only top-level
// addresses without the person and stands on company 12.
void TestAddressSelect::editorCallForPersonOfCompany()
{
    IBTransaction* tr = m_db->Transaction();
    // KATCOL holds red in its lowest byte, as Windows colour values do: 255 is 0x0000FF and has to
    // come out below as QColor(255, 0, 0), not as blue. Address 12 refers to this row by KATEGO 3.
    Exec(tr, QStringLiteral("insert into T_ST00101 (MANDAT, KATEGO, KATTXT, KATCOL) values (1, 3, 'A-Kunde', 255)"));
    // 11 and 12 match the search and have no PARNUM. 13 and 14 match as well but hang below 12 and
    // 11, and 15 is top-level under another name. That leaves {11, 12}, with "Zzfirma Nord" also
    // found as the start of "Zzfirma Nordwerk".
    InsertAddress(tr, 11, {{"FIRNAM", "Zzfirma Nordwerk"}});
    InsertAddress(tr, 12, {{"FIRNAM", "Zzfirma Nord"}, {"ADA_01", "Hafenweg 2"}, {"PLZ_01", "20457"},
                           {"ORT_01", "Hamburg"}, {"KATEGO", 3}, {"GESBER", 2}});
    InsertAddress(tr, 13, {{"FIRNAM", "Zzfirma Nord"}, {"NACNAM", "Peters"}, {"PARNUM", 12}});
    InsertAddress(tr, 14, {{"FIRNAM", "Zzfirma Nordwerk"}, {"NACNAM", "Krause"}, {"PARNUM", 11}});
    InsertAddress(tr, 15, {{"FIRNAM", "Andere GmbH"}});
    SettingAutoUpdateSelection = false;

    TAD_AddressSelect_Form dialog;
    QAbstractItemModelTester tester(dialog.Grid1View->model());
    // The address column shown: its parts are read.
    dialog.Grid1View->ColumnByFieldName(QStringLiteral("CALC_Address1"))->Visible = true;
    // The columns are changed before the load because LoadADRNUM reads just the fields that the
    // shown columns need. With CALC_Address1 still hidden, street, postcode and city would not be
    // fetched.
    dialog.Grid1View->NotifyColumnsChanged();
    dialog.LoadADRNUM(12, false, true, 13, QStringLiteral("Zzfirma Nord"));
    QVERIFY(dialog.T_AD00001->Active());
    // The checks on the current record come before ShownRows, which moves the table to its first
    // row. The later Locate brings it back to 12 for the click on OK.
    QCOMPARE(CurrentADRNUM(dialog.T_AD00001), 12);
    QCOMPARE(dialog.Grid1View->FocusedDataSetRow(), dialog.T_AD00001->CurrentRow());
    QCOMPARE(dialog.T_AD00001->FieldByName(QStringLiteral("CALC_Address1"))->AsString(),
             QStringLiteral("Hafenweg 2, 20457 Hamburg"));
    // The category colour is the row's text colour.
    const int nameColumn = dialog.Grid1View->ColumnByFieldName(QStringLiteral("CALC_NameLayout"))->Index();
    const QModelIndex cell = dialog.Grid1View->model()->index(dialog.T_AD00001->CurrentRow(), nameColumn);
    QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(ShownRows(dialog.T_AD00001), (QSet<int>{11, 12}));
    QVERIFY(dialog.T_AD00001->Locate(QStringLiteral("ADRNUM"), 12));
    dialog.ButtonOK->click();
    QCOMPARE(LastDialogResult, 0);
    QCOMPARE(dialog.SelectedADRNUM, 12);
    QCOMPARE(dialog.SelectedGESBER, 2);
}

// With the setting off and no search text the table is not opened at all, which is different from
// an open table without hits. OK then answers with a message and leaves the dialog open, so the
// result stays that of a cancel.
void TestAddressSelect::emptyListWithoutSelectionSetting()
{
    InsertAddress(m_db->Transaction(), 21, {{"NACNAM", "Zzleer"}});
    SettingAutoUpdateSelection = false;
    TAD_AddressSelect_Form dialog;
    QAbstractItemModelTester tester(dialog.Grid1View->model());
    dialog.LoadADRNUM(-1);
    dialog.show();
    QVERIFY(!dialog.T_AD00001->Active());
    QCOMPARE(dialog.Grid1View->model()->rowCount(), 0);
    {
        // In place before the click, since the message box would otherwise wait for a user. The
        // block ends its work before the search is typed.
        KcTest::BoxAnswerer boxes;
        dialog.ButtonOK->click();
        QTRY_COMPARE(boxes.Texts, QStringList{QStringLiteral("Nichts ausgewählt.")});
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(LastDialogResult, 1);

    // The first search fills the list; emptying the search empties it again.
    QTest::keyClicks(dialog.EditNameFilter, QStringLiteral("zzleer"));
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_F6);
    QCOMPARE(ShownRows(dialog.T_AD00001), QSet<int>{21});
    // F6 ran the search and F7 clears it. With the setting off, an empty search leads back to the
    // empty list and not to the full one.
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_F7);
    QVERIFY(dialog.EditNameFilter->text().isEmpty());
    QCOMPARE(dialog.Grid1View->model()->rowCount(), 0);
}

void TestAddressSelect::noSelectionOnlyWhenAsked()
{
    // Outlives the first dialog, so that the second one's button can be measured against it.
    int noSelectionLeft = -1;
    {
        TAD_AddressSelect_Form dialog;
        dialog.LoadADRNUM(-1, true, false, -1, QString());
        // Shown before the checks: isVisible needs a shown parent, and the layout has placed the
        // buttons by then, which makes their x values comparable.
        dialog.show();
        QVERIFY(dialog.ButtonNoSelection->isVisible());
        noSelectionLeft = dialog.ButtonNoSelection->x();
        QVERIFY(dialog.ButtonExtras->x() > noSelectionLeft);
        dialog.ButtonNoSelection->click();
        // A result of its own lets the caller tell the wish for no address from a cancel, which
        // gives 1 and should leave the old choice alone.
        QCOMPARE(LastDialogResult, 3);
        QVERIFY(!dialog.isVisible());
    }
    TAD_AddressSelect_Form dialog;
    QVERIFY(dialog.ButtonNoSelection->isHidden());
    dialog.LoadADRNUM(-1);
    dialog.show();
    QVERIFY(dialog.ButtonNoSelection->isHidden());
    // "Extras" takes the place of the hidden button.
    QCOMPARE(dialog.ButtonExtras->x(), noSelectionLeft);
}

// Another user's private address is not offered; his public ones and the
// user's own private ones are.
void TestAddressSelect::privateAddressOfOtherUserHidden()
{
    IBTransaction* tr = m_db->Transaction();
    // "Zz" occurs in all three names, so the search text cannot be what removes 31; that is left
    // to PRIVAT together with SYSUSR.
    InsertAddress(tr, 31, {{"NACNAM", "Zzprivat fremd"}, {"PRIVAT", "T"}, {"SYSUSR", "ANDERER"}});
    InsertAddress(tr, 32, {{"NACNAM", "Zzprivat eigen"}, {"PRIVAT", "T"}, {"SYSUSR", "ZZUSER"}});
    InsertAddress(tr, 33, {{"NACNAM", "Zzoffen fremd"}, {"PRIVAT", "F"}, {"SYSUSR", "ANDERER"}});
    Exec(tr, QStringLiteral("grant select on T_AD00001 to ZZUSER"));
    // Ends the transaction and opens a new one, so that rows and grant are committed before ZZUSER
    // connects.
    tr->Commit();
    tr->StartTransaction();

    // The dialog works on a connection of the user ZZUSER.
    const std::unique_ptr<IBDatabase> db = m_db->Connect(QStringLiteral("ZZUSER"));
    // Declared after the connection it uses, so it is destroyed first, while that connection still
    // exists.
    IBTransaction userTr;
    userTr.SetDefaultDatabase(db.get());
    userTr.StartTransaction();
    // Database, transaction and user are switched together before the dialog is built. The name
    // decides whose private rows are shown, as SYSUSR is compared with it, and the connection has
    // to belong to the same user.
    MainConnector.Database = db.get();
    MainConnector.Transaction = &userTr;
    MainConnector.User = QStringLiteral("ZZUSER");
    {
        TAD_AddressSelect_Form dialog;
        dialog.LoadADRNUM(-1, false, false, -1, QStringLiteral("Zz"));
        QCOMPARE(ShownRows(dialog.T_AD00001), (QSet<int>{32, 33}));
    }
}

void TestAddressSelect::searchOptions_data()
{
    // item is the object name of the menu entry, column and value go into address 41, and search
    // is what gets typed. An empty column means that address 41 gets no extra value.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QSet<int>>("found");
    QTest::newRow("job title") << "PopupSTELLE" << "STELLE" << "Zzleiter Einkauf" << "LEITER EIN" << QSet<int>{41};
    QTest::newRow("note") << "PopupNOTICE" << "NOTICE" << "Zznotiz zur Messe" << "zur messe" << QSet<int>{41};
    // The number is compared by its digits: "+49 (40) 555-7788" becomes 49405557788, which holds
    // 405557788 from the third digit on. The text as stored does not contain that run.
    QTest::newRow("telephone digits") << "PopupTAPNUM" << "TEL_01" << "+49 (40) 555-7788" << "405557788"
                                      << QSet<int>{41};
    QTest::newRow("private city") << "PopupORTTXT" << "ORT_02" << "Zzhausen" << "zzhausen" << QSet<int>{41};
    QTest::newRow("postcode") << "PopupPLZNUM" << "PLZ_01" << "98765" << "9876" << QSet<int>{41};
    // Here the whole number has to be equal: 123 is found, while 1234, which starts with the same
    // digits, stays out.
    QTest::newRow("number by value") << "PopupADRNUM" << QString() << QString() << "123" << QSet<int>{123};
}

// Each option item, as ticked by the user, widens the search to its columns;
// unticked the same search finds nothing.
void TestAddressSelect::searchOptions()
{
    QFETCH(QString, item);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, search);
    QFETCH(QSet<int>, found);
    IBTransaction* tr = m_db->Transaction();
    // "Schmidt" contains none of the search texts, so address 41 can be found just through the
    // column that the option adds.
    QVariantMap columns{{QStringLiteral("NACNAM"), QStringLiteral("Schmidt")}};
    if (!column.isEmpty())
        columns.insert(column, value);
    InsertAddress(tr, 41, columns);
    InsertAddress(tr, 123, {{"NACNAM", "Zzohne"}});
    InsertAddress(tr, 1234, {{"NACNAM", "Zzohne"}});

    TAD_AddressSelect_Form dialog;
    dialog.LoadADRNUM(-1);
    QStringList captions;
    // A separator is written as a bar, so the grouping of the menu is compared along with names
    // and captions. The object names matter beyond the menu, as findChild looks the entry up by
    // them.
    for (const QAction* a : dialog.PopupSearch->actions())
        captions << (a->isSeparator() ? QStringLiteral("|") : a->objectName() + QLatin1Char(' ') + a->text());
    QCOMPARE(captions,
             (QStringList{QStringLiteral("PopupSTELLE Stellenbezeichnung in Suche einbeziehen"),
                          QStringLiteral("PopupNOTICE Standardnotiz in Suche einbeziehen"),
                          QStringLiteral("PopupTAPNUM Telefonnr. in Suche einbeziehen (ohne Leer- und Sonderzeichen)"),
                          QStringLiteral("|"), QStringLiteral("PopupORTTXT Orte in Suche einbeziehen"),
                          QStringLiteral("PopupPLZNUM Postleitzahlen in Suche einbeziehen"), QStringLiteral("|"),
                          QStringLiteral("PopupADRNUM Adress Nr. in Suche einbeziehen")}));

    QTest::keyClicks(dialog.EditNameFilter, search);
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
    QCOMPARE(ShownRows(dialog.T_AD00001), QSet<int>{});
    auto* action = dialog.PopupSearch->findChild<QAction*>(item);
    QVERIFY(action && !action->isChecked());
    // trigger ticks the entry as a click would. Enter then runs the search again, so the test does
    // not depend on the tick reloading the list by itself.
    action->trigger();
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
    QCOMPARE(ShownRows(dialog.T_AD00001), found);
}

void TestAddressSelect::typedApostropheNamesAreFound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QSet<int>>("found");
    QTest::newRow("last name") << "O'Neill" << QSet<int>{51};
    QTest::newRow("lower case, part") << "d'amb" << QSet<int>{52};
    // A quote on its own would end the string early in a statement it was pasted into. Here it is
    // ordinary search text and has to find both names that hold one.
    QTest::newRow("apostrophe alone") << "'" << QSet<int>{51, 52};
}

// The apostrophe is typed into the search box like any letter and the
// search finds the names that carry it.
void TestAddressSelect::typedApostropheNamesAreFound()
{
    QFETCH(QString, typed);
    QFETCH(QSet<int>, found);
    IBTransaction* tr = m_db->Transaction();
    InsertAddress(tr, 51, {{"NACNAM", "O'Neill"}});
    InsertAddress(tr, 52, {{"NACNAM", "d'Ambrosio"}});
    // The counter-example: this name would turn up for "O'Neill" if the apostrophe were dropped
    // from the text or from the names before comparing.
    InsertAddress(tr, 53, {{"NACNAM", "ONeill"}});
    TAD_AddressSelect_Form dialog;
    dialog.LoadADRNUM(-1);
    QTest::keyClicks(dialog.EditNameFilter, typed);
    // Checked ahead of the search, so that a character swallowed by the edit can be told from one
    // lost in the query.
    QCOMPARE(dialog.EditNameFilter->text(), typed);
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
    QCOMPARE(ShownRows(dialog.T_AD00001), found);
}

// The text starts with two blanks, and both count. Trimmed it would find all three rows, cut to
// one blank it would find 52 and 53; taken whole it occurs just in "Hoch  Zzbau".
void TestAddressSelect::wholeTextKeepsLeadingBlanks()
{
    IBTransaction* tr = m_db->Transaction();
    InsertAddress(tr, 51, {{"FIRNAM", "Zzbau"}});
    InsertAddress(tr, 52, {{"FIRNAM", "Hoch  Zzbau"}});
    InsertAddress(tr, 53, {{"FIRNAM", "Tief Zzbau"}});
    TAD_AddressSelect_Form dialog;
    dialog.LoadADRNUM(-1);
    QTest::keyClicks(dialog.EditNameFilter, QStringLiteral("  zzbau"));
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
    QCOMPARE(ShownRows(dialog.T_AD00001), QSet<int>{52});
}

// The columns the user arranges come back in the next dialog; "Extras"
// offers the column chooser and F9 the record viewer.
void TestAddressSelect::layoutKeptAndExtras()
{
    InsertAddress(m_db->Transaction(), 61, {{"NACNAM", "Zzlayout"}});
    {
        TAD_AddressSelect_Form dialog;
        const auto visible = [&dialog](const char* field) {
            return dialog.Grid1View->ColumnByFieldName(QLatin1String(field))->Visible;
        };
        // The registry is empty at this point, so these are the columns a user sees who has stored
        // no layout.
        QVERIFY(visible("CALC_NameLayout") && visible("FIRNAM") && visible("STELLE"));
        QVERIFY(!visible("ADRNUM") && !visible("BEWERT") && !visible("CALC_Address1"));
        dialog.LoadADRNUM(61);
        // The key, the business area and what the shown columns and the row look read.
        QStringList read = dialog.T_AD00001->SelectColumns;
        read.sort();
        // Sorted, because the order of the columns is of no interest. ADRNUM is read although its
        // column is hidden; the parts of the hidden CALC_Address1, such as ADA_01, are not.
        QCOMPARE(read, (QStringList{"ADRNUM", "ANRTXT", "FIRNAM", "GESBER", "HASPAR", "KATCOL", "MANDAT", "NACNAM",
                                    "NAMTIT", "STELLE", "VORNAM"}));

        bool chooserShown = false;
        // The chooser runs modally inside trigger, so it can be looked at just from a timer that
        // fires in its event loop. Rejecting it lets trigger return, and the flag carries the
        // finding out to a check in the test itself.
        QTimer::singleShot(0, &dialog, [&chooserShown] {
            chooserShown = Global_EditFields_Form && Global_EditFields_Form->isVisible();
            if (Global_EditFields_Form)
                Global_EditFields_Form->reject();
        });
        QCOMPARE(dialog.MenuEditFields->text(), QStringLiteral("Ansicht anpassen"));
        dialog.MenuEditFields->trigger();
        QVERIFY(chooserShown);
        bool viewerShown = false;
        QTimer::singleShot(0, &dialog, [&viewerShown] {
            viewerShown = Global_EditRecord_Form && Global_EditRecord_Form->isVisible();
            if (Global_EditRecord_Form)
                Global_EditRecord_Form->reject();
        });
        dialog.Grid1View->setFocus();
        QTest::keyClick(dialog.Grid1View, Qt::Key_F9);
        QVERIFY(viewerShown);

        TGridColumn* adrnum = dialog.Grid1View->ColumnByFieldName(QStringLiteral("ADRNUM"));
        adrnum->Visible = true;
        dialog.Grid1View->ColumnByFieldName(QStringLiteral("STELLE"))->Visible = false;
        dialog.Grid1View->NotifyColumnsChanged();
        // Left by a cancel on purpose: the arranged columns are kept even when no address was
        // chosen.
        dialog.reject();
    }
    // No LoadADRNUM follows, so the stored layout has to be applied while the dialog is being
    // built.
    TAD_AddressSelect_Form dialog;
    QVERIFY(dialog.Grid1View->ColumnByFieldName(QStringLiteral("ADRNUM"))->Visible);
    QVERIFY(!dialog.Grid1View->ColumnByFieldName(QStringLiteral("STELLE"))->Visible);
}

// More addresses than the record limit: the grid works in grid mode and the
// dialog fetches only the rows it shows, also after a narrow search (sorted
// by the name, a list out of grid mode would fetch every row).
void TestAddressSelect::largeListFetchesOnlyWhatShows()
{
    IBTransaction* tr = m_db->Transaction();
    // One block run by the server adds addresses 1001 to 2000, named "Zzgross 1" to "Zzgross
    // 1000", without a round trip per row.
    Exec(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 1000) do begin "
                            "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 1000 + :i, 'Zzgross ' || :i); "
                            "i = i + 1; end end"));
    const int maxRecords = MainConnector.MaxRecords;
    // The limit lies well below the 1000 rows, so the open list is over it, while the search for
    // "Zzgross 999" with its single hit is under it.
    MainConnector.MaxRecords = 100;
    // No model tester here: on a reset it fetches more rows itself before
    // it has taken the reset as done, and then flags those rows.
    TAD_AddressSelect_Form dialog;
    dialog.LoadADRNUM(-1);
    QVERIFY(dialog.Grid1View->GridMode());
    // RecordCount tells how many rows were fetched so far, not how many match. A value below 1000
    // shows that the rest was left on the server.
    QVERIFY(dialog.T_AD00001->RecordCount() < 1000);
    dialog.EditNameFilter->setText(QStringLiteral("Zzgross 999"));
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Return);
    // One hit is within the limit, so the dialog leaves grid mode and holds the complete result.
    QVERIFY(!dialog.Grid1View->GridMode());
    QCOMPARE(dialog.T_AD00001->RecordCount(), 1);
    // setText leaves the cursor at the end, where Delete in a plain line edit would remove
    // nothing. In this dialog the key drops the search, and the long list has to come back in grid
    // mode without being read through.
    QTest::keyClick(dialog.EditNameFilter, Qt::Key_Delete);
    QVERIFY(dialog.Grid1View->GridMode());
    QVERIFY(dialog.T_AD00001->RecordCount() < 1000);
    MainConnector.MaxRecords = maxRecords;
}

KC_TEST_MAIN(TestAddressSelect)
#include "tst_addressselect.moc"
