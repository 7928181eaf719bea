// The address master-data window against a real database: it is the
// address book's working window "AD_MasterData" with its thirteen tabs in
// order, sorted by text or in table order; new, change and delete go through
// the code-table dialogs on the tab shown (a cancelled new code leaves the
// list as it was, deleting asks once and names how many rows still use the
// codes, which keep their text); nothing opens without a row or the right to
// write; the links follow the export right, the tools work on the tab shown
// and the tab shown last comes back.
#include "data/support/DataTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"

#include "addresses/AddressesRegistration.h"
#include "addresses/masterdata/AD_MasterData.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "addresses/masterdata/ST_CodeTables.h"
#include "core/app/WorkingWindows.h"
#include "core/layout/trControls.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace KcData;

namespace {

// Positions of tabs in Grid1, counted from 0 in the order registeredWithItsTabs() checks. The enum
// is unscoped, so a value passes straight to View() and SetActiveLevel(); the data rows cast it to
// int because their column is declared as int.
enum Tab { Anrede = 0, Land = 3, Laendergruppe = 4, Status = 5, Kategorie = 6, Gebiet = 8, Konzern = 10 };

// The column of a view with the caption, -1 when none.
int ColumnOf(TGridTableView* view, const QString& caption)
{
    // Goes by the header text and not by a fixed position, so a reordered column does not break
    // the tests.
    QAbstractItemModel* model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

// The texts of the rows in the column with the caption, top to bottom.
QStringList Listed(TGridTableView* view, const QString& caption)
{
    // A missing caption gives -1, and the loop condition then yields an empty list instead of one
    // blank text per row. A comparison with expected texts fails either way, but the empty list
    // points to the column.
    const int column = ColumnOf(view, caption);
    QStringList texts;
    for (int r = 0; column >= 0 && r < view->model()->rowCount(); ++r)
        texts << view->model()->index(r, column).data().toString();
    return texts;
}

// The first row with the text wins. Without a match the result is an invalid index, and making
// that current leaves the view with no focused row.
QModelIndex RowOf(TGridTableView* view, const QString& caption, const QString& text)
{
    const int column = ColumnOf(view, caption);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, column).data().toString() == text)
            return view->model()->index(r, column);
    return {};
}

// Takes the row from the current index and the column from the caption, so it does not matter
// which cell of the row has the focus. Without a current row the text is empty.
QString Focused(TGridTableView* view, const QString& caption)
{
    return view->model()->index(view->currentIndex().row(), ColumnOf(view, caption)).data().toString();
}

void PressKey(TForm& form, Qt::Key key)
{
    // The event is handed directly to the form's key handler, so the window need not be shown,
    // active or focused. Modifiers are left out, which makes these plain function keys.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    form.FormKeyDown(&event);
}

// The caption of each tab's text column.
const QStringList TextCaptions = {"Anrede", "Abteilung", "Position",  "Land",    "Ländergruppe",
                                  "Status", "Kategorie", "Branche",   "Verkaufsgebiet", "Betreuer",
                                  "Konzern", "Adressprüfung", "Geschäftsbereich"};

} // namespace

// Qt runs init() and cleanup() around each data row and not just around each test function, so a
// row that deletes or adds codes leaves nothing behind for the next one.
class TestAddressMasterData : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredWithItsTabs();
    void dialogsOnTheTabShown_data();
    void dialogsOnTheTabShown();
    void deleteAsksOnceNamingTheUses_data();
    void deleteAsksOnceNamingTheUses();
    void nothingOpensWithoutRowOrRight_data();
    void nothingOpensWithoutRowOrRight();
    void linksFollowTheExportRight_data();
    void linksFollowTheExportRight();
    void toolsWorkOnTheTabShown();
    void theTabShownLastComesBack();

private:
    // Declared before m_modules, which works on this database and its transaction and therefore
    // has to go first.
    std::unique_ptr<KcTest::TestDatabase> m_db;
    std::unique_ptr<DataModules> m_modules;
};

void TestAddressMasterData::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::TestDatabase>();
    IBTransaction* tr = m_db->Transaction();
    // Tenant 2's rows are there to be left out: its "Frau" must not appear in the salutations, and
    // its address must not count as a use. The addresses name just the number of their state, yet
    // the deletion test finds the text "Inaktiv" in STATXT.
    for (const char* sql : {
             "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')",
             "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 2, 'Firma')",
             "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (2, 1, 'Frau')",
             "insert into T_ST00110 (MANDAT, LNDGRP, LNGTXT) values (1, 10, 'Europa')",
             "insert into T_ST00110 (MANDAT, LNDGRP, LNGTXT) values (1, 11, 'Asien')",
             "insert into T_ST00102 (MANDAT, LNDNUM, LNDTXT, LNDABK, LNDGRP) values (1, 1, 'Schweiz', 'CH', 10)",
             "insert into T_ST00102 (MANDAT, LNDNUM, LNDTXT, LNDABK, LNDGRP) values (1, 2, 'Deutschland', 'DE', 10)",
             "insert into T_ST00101 (MANDAT, KATEGO, KATTXT, KATCOL) values (1, 1, 'A-Kunde', 255)",
             "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 1, 'Aktiv')",
             "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 2, 'Inaktiv')",
             "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 3, 'Gesperrt')",
             "insert into T_ST00105 (MANDAT, STATUS, STATXT) values (1, 4, 'Neu')",
             "insert into T_ST00111 (MANDAT, KONZER, KNZTXT) values (1, 1, 'Zeta')",
             "insert into T_ST00111 (MANDAT, KONZER, KNZTXT) values (1, 2, 'Alpha')",
             // Two addresses with the state "Inaktiv", one of another tenant.
             "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, STATUS) values (1, 1, 'Muster AG', 2)",
             "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, STATUS) values (1, 2, 'Beispiel GmbH', 2)",
             "insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM, STATUS) values (2, 1, 'Andere AG', 2)",
         })
        IBSQL::Exec(tr, sql);
    // Commits the seed but keeps the transaction open, because the data modules go on working in
    // the same one.
    tr->CommitRetaining();
    m_modules = std::make_unique<DataModules>(m_db->Database(), tr);
    // These are globals that outlive a test, so they are set anew each time;
    // linksFollowTheExportRight() for one changes UserRIGEXP. The tenant is set before the tables
    // are opened.
    CurrentMANDAT = 1;
    MANDATFilter = "MANDAT = 1";
    UserRIGEXP = true;
    DB_Interbase_Form->OpenTables();
}

void TestAddressMasterData::cleanup()
{
    // The modules were built on the database and transaction that m_db owns, so they are released
    // while both still exist.
    m_modules.reset();
    m_db.reset();
}

void TestAddressMasterData::registeredWithItsTabs()
{
    RegisterAddressesSubsystem();
    std::unique_ptr<TForm> form(CreateWorkingWindow("AD_MasterData"));
    // The window is made by name and comes back as a plain TForm. The cast gives null for another
    // class, and the check below then ends the test before the pointer is used.
    auto* window = qobject_cast<TAD_MasterData_Form*>(form.get());
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("AD_MasterData_Form"));
    QCOMPARE(window->Caption(), QString("Adressen Stammdaten"));
    QVERIFY(window->Maximized());

    QStringList tabs, views;
    for (int i = 0; i < window->Grid1->LevelCount(); ++i) {
        tabs << window->Grid1->LevelCaption(i);
        views << window->View(i)->objectName();
        // Checks on construction that the model keeps Qt's rules for indexes, parents and counts,
        // and reports a breach as a failure of this test.
        QAbstractItemModelTester tester(window->View(i)->model());
        // The code's number is there, hidden; the text is shown.
        TGridTableView* view = window->View(i);
        QVERIFY(!view->Columns().first()->Visible);
        // TextCaptions runs parallel to the tabs, so entry i must belong to tab i. A tab added or
        // moved needs the same change there.
        QVERIFY(ColumnOf(view, TextCaptions.at(i)) >= 0);
        QVERIFY(!view->Options().Editing);
        // Several rows can be marked at once, which the deletion of three states in
        // deleteAsksOnceNamingTheUses() relies on.
        QVERIFY(view->Options().MultiSelect);
    }
    // The tab captions are partly shorter than the column captions: tab 4 is "Ländergrp." over a
    // column "Ländergruppe", tab 8 "Gebiet" over "Verkaufsgebiet".
    QCOMPARE(tabs, QStringList({"Anrede", "Abteilung", "Position", "Land", "Ländergrp.", "Status", "Kategorie",
                                "Branche", "Gebiet", "Betreuer", "Konzern", "Adressprüfung", "Geschäftsbereich"}));
    QVERIFY(window->Grid1->TabsOnTop());
    QCOMPARE(views.first(), QString("Grid1ANREDEView"));
    QCOMPARE(views.last(), QString("Grid1GESBERView"));
    // The tenant's codes, by text or in table order.
    QCOMPARE(Listed(window->View(Anrede), "Anrede"), QStringList({"Firma", "Herr"}));
    // "Zeta" has number 1 and "Alpha" number 2, so this order shows that the tab is not sorted by
    // text.
    QCOMPARE(Listed(window->View(Konzern), "Konzern"), QStringList({"Zeta", "Alpha"}));
    // Germany has number 2 but comes first, so this tab is sorted by text. The abbreviations below
    // follow the same row order, which gives DE before CH.
    QCOMPARE(Listed(window->View(Land), "Land"), QStringList({"Deutschland", "Schweiz"}));
    QCOMPARE(Listed(window->View(Land), "Abkürzung"), QStringList({"DE", "CH"}));
    // A country shows the text of its group, which the database keeps.
    QCOMPARE(Listed(window->View(Land), "Ländergruppe"), QStringList({"Europa", "Europa"}));
    // A category's colour shows as the cell's colour, white for none.
    TGridTableView* categories = window->View(Kategorie);
    TGridColumn* colour = categories->ColumnByFieldName("KATCOL");
    QVERIFY(colour->Visible);
    TGridContentStyle style;
    // The handler is called directly for row 0, the category "A-Kunde", seeded with KATCOL 255.
    // Red sits in the lowest byte of the number, so 255 becomes QColor(255, 0, 0).
    categories->OnGetContentStyle(0, colour, style);
    QCOMPARE(style.Color, QColor(255, 0, 0));
    // The cell has no text, so the number 255 does not show beside the colour.
    QCOMPARE(categories->model()->index(0, ColumnOf(categories, "Farbe")).data().toString(), QString());
    // Replaces the entry made at the top with an empty one, as the registration does not end with
    // the window.
    RegisterWorkingWindow("AD_MasterData", nullptr);
}

void TestAddressMasterData::dialogsOnTheTabShown_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption"); // of the text column
    QTest::addColumn<QString>("focus");   // the row focused first
    QTest::addColumn<QString>("action");  // "New" (F5), "Edit" (F6)
    QTest::addColumn<QString>("typed");   // into the text; empty: "Abbrechen"
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("focused");
    // "Frau" already exists, but for tenant 2, so tenant 1 may take it. Sorted by text it lands
    // between the two seeded rows, and the focus moves to it from "Herr".
    QTest::newRow("new salutation") << int(Anrede) << "Anrede" << "Herr" << "New" << "Frau"
                                    << QStringList{"Firma", "Frau", "Herr"} << "Frau";
    QTest::newRow("changed country") << int(Land) << "Land" << "Schweiz" << "Edit" << "Suisse"
                                     << QStringList{"Deutschland", "Suisse"} << "Suisse";
    // The empty text selects the cancel branch of the driver; list and focus are expected exactly
    // as they were before F5.
    QTest::newRow("cancelled new category") << int(Kategorie) << "Kategorie" << "A-Kunde" << "New" << ""
                                            << QStringList{"A-Kunde"} << "A-Kunde";
    // "Beta" goes to the end, behind "Alpha". A list sorted by text would read Alpha, Beta, Zeta.
    QTest::newRow("new group of companies in table order")
        << int(Konzern) << "Konzern" << "Alpha" << "New" << "Beta" << QStringList{"Zeta", "Alpha", "Beta"} << "Beta";
}

void TestAddressMasterData::dialogsOnTheTabShown()
{
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(QString, focus);
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QFETCH(QString, focused);
    TAD_MasterData_Form window;
    window.Grid1->SetActiveLevel(tab);
    TGridTableView* view = window.View(tab);
    // F6 changes the focused row. For F5 this is the row the focus has to be on again after a
    // cancel.
    view->setCurrentIndex(RowOf(view, caption, focus));

    QString dialog;
    // Has to exist before the key is pressed: the dialog is modal, so PressKey() does not return
    // until this step has closed it.
    KcData::ModalDriver<TST_CodeTable_Form> driver([&](TST_CodeTable_Form* f) {
        dialog = f->objectName();
        // The dialog itself names its text field, so the one step serves whichever tab the data
        // row chooses.
        auto* text = qobject_cast<QLineEdit*>(f->Editor(QString(f->Dialog().TextField)));
        if (typed.isEmpty()) {
            // Something is typed before the cancel, so that there is an entry to discard and a
            // stored "Verworfen" would show in the list.
            QTest::keyClicks(text, "Verworfen");
            f->BitBtnCancel->click();
            return;
        }
        // A changed code opens with its old text. Selecting it makes the typed text replace
        // "Schweiz" instead of being added to it.
        text->selectAll();
        QTest::keyClicks(text, typed);
        f->BitBtnOK->click();
    });
    PressKey(window, action == "New" ? Qt::Key_F5 : Qt::Key_F6);
    QCOMPARE(driver.Count, 1);
    // The tab decides which dialog opens; the salutation tab, for instance, gives
    // "ST_ANREDE_Form".
    QCOMPARE(dialog, window.DialogUnit(tab) + "_Form");
    QCOMPARE(Listed(view, caption), listed);
    QCOMPARE(Focused(view, caption), focused);
    // What the list shows is what is stored.
    const QVariant stored = IBSQL::SelectValue(
        m_db->Transaction(),
        QString("select count(*) from %1 where MANDAT = 1").arg(view->DataSource()->DataSet()->objectName()));
    // The count runs in the transaction that the modules use too, so it shows what was posted.
    // That codes are committed is checked in the dialog tests over a second connection.
    QCOMPARE(stored.toInt(), listed.size());
}

void TestAddressMasterData::deleteAsksOnceNamingTheUses_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    // The placeholder takes the number of rows that use the codes, not the number of codes. A code
    // without uses gets just the last line as its question.
    const QString used = "Datensätze, die den Eintrag noch verwenden: %1\r\nSie behalten den gespeicherten Text.\r\n"
                         "Wirklich löschen?";
    QTest::newRow("a code nobody uses") << int(Status) << "Status" << QStringList{"Neu"} << true
                                        << "Wirklich löschen?" << QStringList{"Aktiv", "Gesperrt", "Inaktiv"};
    // Of the three states only "Inaktiv" is in use. Three addresses carry number 2, but one
    // belongs to tenant 2, so the question says 2.
    QTest::newRow("three selected, one used by two addresses")
        << int(Status) << "Status" << QStringList{"Aktiv", "Inaktiv", "Gesperrt"} << true << used.arg(2)
        << QStringList{"Neu"};
    // The question is the same as for a deletion that goes ahead, but all four states must still
    // be there.
    QTest::newRow("answered no") << int(Status) << "Status" << QStringList{"Inaktiv"} << false << used.arg(2)
                                 << QStringList{"Aktiv", "Gesperrt", "Inaktiv", "Neu"};
    // The uses here are countries and not addresses: Schweiz and Deutschland both point to group
    // 10.
    QTest::newRow("a country group of two countries") << int(Laendergruppe) << "Ländergruppe"
                                                      << QStringList{"Europa"} << true << used.arg(2)
                                                      << QStringList{"Asien"};
}

void TestAddressMasterData::deleteAsksOnceNamingTheUses()
{
    QFETCH(int, tab);
    QFETCH(QString, caption);
    QFETCH(QStringList, selected);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    TAD_MasterData_Form window;
    window.Grid1->SetActiveLevel(tab);
    TGridTableView* view = window.View(tab);
    // The first row becomes current before the loop, since moving the focus can reset the
    // selection. The loop then adds whole rows without clearing what is already selected.
    view->setCurrentIndex(RowOf(view, caption, selected.first()));
    for (const QString& text : selected)
        view->selectionModel()->select(RowOf(view, caption, text),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    {
        // One answer is supplied, and the lists compared below have one entry each, so a second
        // question for the further rows would fail the test.
        KcTest::BoxAnswerer boxes({yes ? QMessageBox::Yes : QMessageBox::No});
        PressKey(window, Qt::Key_Delete);
        QCOMPARE(boxes.Texts, QStringList{question});
        QCOMPARE(boxes.Titles, QStringList{"Bestätigung"});
    }
    QStringList shown = Listed(view, caption);
    // The expected lists are alphabetical. Sorting makes the comparison one of content and leaves
    // the row order to the other tests.
    shown.sort();
    QCOMPARE(shown, left);
    // The addresses keep the text they stored, also when they are saved again.
    Exec(m_db->Transaction(), "update T_AD00001 set FIRNAM = FIRNAM || '.' where MANDAT = 1");
    // Two in each data row, since both addresses of tenant 1 were stored with state 2. The update
    // above saves them again after the code may already be gone, without naming STATXT.
    QCOMPARE(IBSQL::SelectValue(m_db->Transaction(),
                                "select count(*) from T_AD00001 where MANDAT = 1 and STATXT = 'Inaktiv'")
                 .toInt(),
             2);
}

void TestAddressMasterData::nothingOpensWithoutRowOrRight_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("messages");
    const QStringList refused{"Sie haben keine Berechtigung."};
    // No sales region is seeded, so this tab has no row to act on. The key is expected to do
    // nothing, without even a message.
    QTest::newRow("change on an empty tab") << int(Gebiet) << int(Qt::Key_F6) << false << QStringList();
    QTest::newRow("delete on an empty tab") << int(Gebiet) << int(Qt::Key_F7) << false << QStringList();
    QTest::newRow("new without the right to write") << int(Anrede) << int(Qt::Key_F5) << true << refused;
    QTest::newRow("change without the right to write") << int(Anrede) << int(Qt::Key_F6) << true << refused;
}

void TestAddressMasterData::nothingOpensWithoutRowOrRight()
{
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, messages);
    TAD_MasterData_Form window;
    window.Grid1->SetActiveLevel(tab);
    // The table is found by the name of the dataset behind the tab. Setting it read-only stands
    // for a user without the right to write.
    IBTable* table = DB_Interbase_Form->CodeTable(window.View(tab)->DataSource()->DataSet()->objectName());
    table->ReadOnly = readOnly;
    // No dialog is expected. Should one open, it is cancelled, so that the test fails on the count
    // instead of waiting in a modal dialog.
    KcData::ModalDriver<TST_CodeTable_Form> driver([](TST_CodeTable_Form* f) { f->BitBtnCancel->click(); });
    KcTest::BoxAnswerer boxes;
    PressKey(window, Qt::Key(key));
    QCOMPARE(driver.Count, 0);
    QCOMPARE(boxes.Texts, messages);
    // Neither an insert nor an edit may have been started on the table before the refusal.
    QCOMPARE(table->State(), TDataSetState::dsBrowse);
}

void TestAddressMasterData::linksFollowTheExportRight_data()
{
    QTest::addColumn<bool>("exportRight");
    QTest::newRow("with the export right") << true;
    QTest::newRow("without") << false;
}

void TestAddressMasterData::linksFollowTheExportRight()
{
    QFETCH(bool, exportRight);
    // The right is set before the window is made, because the links are read straight after
    // construction.
    UserRIGEXP = exportRight;
    TAD_MasterData_Form window;
    const QString html = window.AdvFunctionPanel->Html();
    QCOMPARE(html.contains("System"), exportRight);
    QCOMPARE(html.contains("href=\"Print\""), exportRight);
    QCOMPARE(html.contains("href=\"Export\""), exportRight);
    // These links do not depend on the export right. The anchor is passed as the message, so a
    // failure names the missing link.
    for (const char* anchor : {"EditFields", "ShowRecord", "Find", "New", "Edit", "Delete", "Exit"})
        QVERIFY2(html.contains(QString("href=\"%1\"").arg(anchor)), anchor);
    QVERIFY(html.endsWith("Schliessen</A>"));
    // The keys work either way.
    KcData::ModalDriver<TST_CodeTable_Form> driver([](TST_CodeTable_Form* f) { f->BitBtnCancel->click(); });
    // The window starts on the first tab, so F5 opens the salutation dialog, which the driver
    // cancels at once.
    PressKey(window, Qt::Key_F5);
    QCOMPARE(driver.Count, 1);
}

void TestAddressMasterData::toolsWorkOnTheTabShown()
{
    // The recording double has to be in place before the window is made, because the constructor
    // already calls the tools once for the page layout.
    auto& tools = KcTest::InstallService<KcTest::TestViewTools>();
    TAD_MasterData_Form window;
    // Landscape, the page header left as it is.
    QCOMPARE(tools.Calls, QStringList{"Layout 1"});
    // Drops the call from the constructor, so that the comparison below holds just the five links,
    // in the order they were clicked.
    tools.Calls.clear();
    window.Grid1->SetActiveLevel(Land);
    for (const char* anchor : {"Print", "Export", "EditFields", "ShowRecord", "Find"})
        window.AdvFunctionPanelAnchorClick(anchor);
    // Printing and exporting get the grid and the tab's caption, the field and record tools get
    // the view, and the search gets the table with its text column.
    QCOMPARE(tools.Calls, QStringList({"Print Grid1 Land", "Export Grid1 Land", "EditFields Grid1LNDNUMView",
                                       "ShowRecord Grid1LNDNUMView", "Find T_ST00102 LNDTXT LNDTXT"}));
}

void TestAddressMasterData::theTabShownLastComesBack()
{
    {
        // The first window lives in a block of its own and is gone before the second is made.
        // FormClose() is called directly, as the window is never shown.
        TAD_MasterData_Form window;
        // With no tab remembered yet the window opens on the first one, so the later 6 can only
        // come from the first window's choice.
        QCOMPARE(window.Grid1->ActiveLevel(), 0);
        window.Grid1->SetActiveLevel(Kategorie);
        window.FormClose();
    }
    TAD_MasterData_Form again;
    QCOMPARE(again.Grid1->ActiveLevel(), int(Kategorie));
}

// Supplies main() for this test program. The moc output is included below because the Q_OBJECT
// class is declared in this .cpp and not in a header.
KC_TEST_MAIN(TestAddressMasterData)
#include "tst_addressmasterdata.moc"
