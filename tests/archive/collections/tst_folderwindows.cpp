// The collection windows as the program makes them, against a real
// database: a new collection's defaults, the tool window of active
// collections taking records dragged from an address grid, the Delete key
// of the editor, an appointment's note shown as text in the element grid,
// and the list reached by its navigation key.
#include "addresses/support/AddressTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/ServiceDoubles.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "addresses/address/AD_AddressGrid.h"
#include "archive/ArchiveRegistration.h"
#include "archive/collections/FL_FolderEdit.h"
#include "archive/collections/FL_FolderList.h"
#include "archive/collections/FL_FolderTool.h"
#include "core/app/Global_Variables.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "core/services/ArchiveService.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QLineEdit>
#include <QMimeData>
#include <QtTest>

namespace {

int Value(IBTransaction* tr, const QString& sql) { return IBSQL::SelectValue(tr, sql).toInt(); }

} // namespace

// The windows run on the rows that init stores: collection 1 is active and holds address 11,
// collection 2 is inactive and empty. Many expected numbers below follow from these, so a change
// to them reaches most tests.
class TestFolderWindows : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCollectionDefaults_data();
    void newCollectionDefaults();
    void cancelledNewCollectionIsGone();
    void dropFromAddressGrid();
    void addressClipboardKeepsEachNumberOnce_data();
    void addressClipboardKeepsEachNumberOnce();
    void toolWindowListsActiveOnly();
    void deleteKeyOnlyInTheElementGrid();
    void appointmentNoteShownAsText();
    void readerFindsNothingToTypeInto();
    void listOpensByItsKey();
    void productElementOpensThroughTheCatalogue();
    void elementOfAnUnknownKindHasNoWindow();

private:
    // Declared before the host, so that even without cleanup the windows would be destroyed before
    // the database.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestFolderWindows::init()
{
    TestBase::init();
    CreateFolderInfos();
    m_db = std::make_unique<KcTest::AddressDb>();
    IBTransaction* tr = m_db->Transaction();
    // Each text holds ADRNUM, PARNUM, VORNAM and NACNAM; MANDAT is put in front of them.
    for (const char* row : {"10, -1, 'Hans', 'Meier'", "11, -1, 'Eva', 'Abel'", "12, -1, 'Jo', 'Berg'",
                            "17, -1, 'Ida', 'Roth'"})
        IBSQL::Exec(tr, QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, VORNAM, NACNAM) values (1, ")
                            + QLatin1String(row) + QLatin1Char(')'));
    IBSQL::Exec(tr, "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 1, 'Messe', 'T')");
    IBSQL::Exec(tr, "insert into T_FL00001 (MANDAT, FOLNUM, FOLTXT, ISACTI) values (1, 2, 'Alt', 'F')");
    IBSQL::Exec(tr, "insert into T_FL00003 (MANDAT, FOLNUM, REFTYP, REFNUM) values (1, 1, 'ADR', 11)");
    // Commits so that the rows are visible to other transactions as well, then starts a new one
    // because the commit ended the current one.
    tr->Commit();
    tr->StartTransaction();
    m_host = std::make_unique<KcTest::WorkingWindowHost>(
        RegisterArchiveSubsystem, QStringList{QStringLiteral("FL_FolderList"), QStringLiteral("FL_MasterData")});
}

void TestFolderWindows::cleanup()
{
    // The tool window has no owner among the members, so it is deleted by hand, and before the
    // host and the database. Where no window was made the pointer is null and delete does nothing.
    delete FL_FolderTool_Form;
    m_host.reset();
    m_db.reset();
}

void TestFolderWindows::newCollectionDefaults_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("shown");
    // -1 stands for no address; the field then shows the language's word for "none" instead of a
    // name.
    QTest::newRow("without address") << -1 << TextNone;
    QTest::newRow("of address 17") << 17 << CalcAddressName({}, {}, QStringLiteral("Ida"), QStringLiteral("Roth"), {});
}

void TestFolderWindows::newCollectionDefaults()
{
    QFETCH(int, address);
    QFETCH(QString, shown);
    TFL_FolderEdit_Form editor;
    QVERIFY(editor.LoadFOLNUM(QString(), -1, -1, address, -1));
    QVERIFY(editor.IsNewRecord());
    IBTable* row = editor.RecordTable;
    // The numbers 1 and 2 are taken by the rows from init, so the next one is 3.
    QCOMPARE(row->FieldByName("FOLNUM")->AsInteger(), 3);
    QCOMPARE(row->FieldByName("FOLTXT")->AsString(), QStringLiteral("Neue Sammelmappe"));
    QCOMPARE(row->FieldByName("ISACTI")->AsString(), QStringLiteral("T"));
    QCOMPARE(row->FieldByName("BEWERT")->AsInteger(), 0);
    // The column holds -1 itself when there is no address, not NULL; STATUS below, in contrast,
    // stays NULL.
    QCOMPARE(row->FieldByName("ADRNUM")->AsInteger(), address);
    QVERIFY(row->FieldByName("STATUS")->IsNull());
    QCOMPARE(row->FieldByName("CREUSR")->AsString(), QStringLiteral("SYSDBA"));
    QCOMPARE(editor.EditADRNUM->text(), shown);
    // A new collection opens on its master data. One that exists opens on the elements instead, as
    // deleteKeyOnlyInTheElementGrid expects.
    QCOMPARE(editor.PageControl->currentWidget(), editor.TabFOLNUM);
}

void TestFolderWindows::cancelledNewCollectionIsGone()
{
    // The answer has to be in place before CancelClick, since a message box would otherwise wait
    // for a user.
    KcTest::BoxAnswerer boxes({QMessageBox::No});
    TFL_FolderEdit_Form editor;
    QVERIFY(editor.LoadFOLNUM(-1));
    editor.CancelClick();
    QCOMPARE(editor.Result(), int(DialogResult::Cancelled));
    // Only the two collections from init remain, so the record begun by LoadFOLNUM(-1) has left no
    // row.
    QCOMPARE(Value(m_db->Transaction(), "select count(*) from T_FL00001"), 2);
}

void TestFolderWindows::dropFromAddressGrid()
{
    // The tool window as the start-up makes it through the archive's service.
    QWidget* made = Services::Archive().CreateFolderTool();
    QVERIFY(made);
    QCOMPARE(made, static_cast<QWidget*>(FL_FolderTool_Form));

    // An address grid as the address list keys it, three rows selected, 11
    // already in the collection.
    IBQuery addresses;
    addresses.Database = m_db->Database();
    addresses.Transaction = m_db->Transaction();
    // The sorting fixes the order of the dragged values that are compared below.
    addresses.SetSQL(QStringLiteral("select MANDAT, ADRNUM, NACNAM from T_AD00001 where ADRNUM in (10, 11, 12) order by ADRNUM"));
    addresses.Open();
    TDataSource source(&addresses);
    TGridTableView view;
    // The key names travel with the dragged records and decide their kind: MANDAT is passed over
    // and ADRNUM means addresses.
    view.KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    view.SetMultiSelect(true);
    view.SetDataSource(&source);
    view.CreateColumn(QStringLiteral("ViewADRNUM"), QStringLiteral("ADRNUM"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectAll();
    // Takes the way of a real drag: selection to MIME data and back to records. No QDrag takes
    // over the data here, so the unique_ptr has to free it.
    std::unique_ptr<QMimeData> mime(GridRecordsMimeData(GridDragRecordsOf(&view)));
    TGridDragRecords records;
    QVERIFY(ReadGridRecords(mime.get(), records));
    QCOMPARE(records.Values(QStringLiteral("ADRNUM")), (QList<QVariant>{10, 11, 12}));
    QVERIFY(TFL_FolderTool_Form::AcceptsRecords(records));
    {
        // A box answerer of its own for each drop, so that Texts holds the messages of that drop
        // alone.
        KcTest::BoxAnswerer boxes;
        FL_FolderTool_Form->DropRecords(records, 1);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("2 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden.")});
    }
    // One element from init plus the two new ones, 10 and 12, makes 3.
    QCOMPARE(Value(m_db->Transaction(), "select FITCNT from T_FL00001 where FOLNUM = 1"), 3);
    // One address that is there already.
    view.clearSelection();
    // With nothing selected the focused row is what gets dragged. First() moves to address 10,
    // which the drop before has just added, so the message is the one for a single record.
    addresses.First();
    {
        KcTest::BoxAnswerer boxes;
        FL_FolderTool_Form->DropRecords(GridDragRecordsOf(&view), 1);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Adresse bereits vorhanden.")});
    }
    // The tool window's own rows are no element kind.
    records.KeyFieldNames = QStringLiteral("MANDAT;FOLNUM");
    QVERIFY(!TFL_FolderTool_Form::AcceptsRecords(records));
}

void TestFolderWindows::addressClipboardKeepsEachNumberOnce_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("clipboard");
    // The grid holds 10, 11 and 10 again; the clipboard keeps the first of each, separated by
    // commas.
    QTest::newRow("10 twice and 11 selected") << "ADRNUM in (10, 11)" << true << "10,11";
    QTest::newRow("no selection: the focused one") << "ADRNUM in (10, 11)" << false << "10";
    QTest::newRow("empty grid") << "ADRNUM = 99" << true << "";
}

void TestFolderWindows::addressClipboardKeepsEachNumberOnce()
{
    QFETCH(QString, condition);
    QFETCH(bool, selectAll);
    QFETCH(QString, clipboard);
    // An old value that no row expects: with the empty grid it shows that the clipboard is emptied
    // and not just left as it was.
    AddressClipboard = QStringLiteral("99");
    // The address 10 stands in two rows.
    IBQuery rows;
    rows.Database = m_db->Database();
    rows.Transaction = m_db->Transaction();
    // "union all" keeps equal rows, where a plain "union" would merge them and take away the
    // duplicate. The condition stands in both halves, so "ADRNUM = 99" leaves the whole grid
    // empty.
    rows.SetSQL(QStringLiteral("select MANDAT, ADRNUM from T_AD00001 where ") + condition
                + QStringLiteral(" union all select MANDAT, ADRNUM from T_AD00001 where ADRNUM = 10 and ") + condition);
    rows.Open();
    TDataSource source(&rows);
    TGridTableView view;
    view.KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    view.SetMultiSelect(true);
    view.SetDataSource(&source);
    view.CreateColumn(QStringLiteral("ViewADRNUM"), QStringLiteral("ADRNUM"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (selectAll)
        view.selectAll();
    CopyAddressNumbers(&view);
    QCOMPARE(AddressClipboard, clipboard);
}

void TestFolderWindows::toolWindowListsActiveOnly()
{
    TFL_FolderTool_Form tool;
    QVERIFY(tool.T_FL00001->Active());
    // Collection 2 has ISACTI "F", so of the two stored collections just "Messe" is listed.
    QCOMPARE(tool.T_FL00001->RecordCount(), 1);
    QCOMPARE(tool.T_FL00001->FieldByName("FOLTXT")->AsString(), QStringLiteral("Messe"));
    // Set inactive, F12 takes it away.
    KcTest::ExecCommitted(m_db->Transaction(), "update T_FL00001 set ISACTI = 'F' where FOLNUM = 1");
    // The open table does not notice the change by itself; UpdateReport reads it again with the
    // same filter.
    tool.UpdateReport();
    QCOMPARE(tool.T_FL00001->RecordCount(), 0);
}

void TestFolderWindows::deleteKeyOnlyInTheElementGrid()
{
    TFL_FolderEdit_Form editor;
    QVERIFY(editor.LoadFOLNUM(1));
    editor.show();
    // Focus and key clicks need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.PageControl->currentWidget(), editor.TabFILNUM);
    QCOMPARE(editor.P_FL00003C->RecordCount(), 1);
    // In a text field the key deletes text, not the element.
    editor.PageControl->setCurrentWidget(editor.TabFOLNUM);
    editor.EditFOLTXT->setFocus();
    // At the front the Delete key takes away the "M" of "Messe". At the end of the text it would
    // delete nothing, and the check for "esse" could not tell whether the field got the key.
    editor.EditFOLTXT->setCursorPosition(0);
    {
        KcTest::BoxAnswerer boxes;
        QTest::keyClick(editor.EditFOLTXT, Qt::Key_Delete);
        QVERIFY(boxes.Texts.isEmpty());
    }
    QCOMPARE(editor.EditFOLTXT->text(), QStringLiteral("esse"));
    QCOMPARE(editor.P_FL00003C->RecordCount(), 1);
    // In the element grid it asks and removes.
    editor.PageControl->setCurrentWidget(editor.TabFILNUM);
    editor.Grid1View->setFocus();
    {
        // The Yes is prepared beforehand because the question comes up inside the key click and
        // has to be answered there.
        KcTest::BoxAnswerer boxes({QMessageBox::Yes});
        QTest::keyClick(editor.Grid1View, Qt::Key_Delete);
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Wirklich löschen?")});
    }
    QCOMPARE(editor.P_FL00003C->RecordCount(), 0);
    // Read from the editor's own record, not from the database: after the removal the open record
    // must show the new count, 1 - 1 = 0.
    QCOMPARE(editor.RecordTable->FieldByName("FITCNT")->AsInteger(), 0);
    editor.close();
}

// The note of an appointment is rich text: the element grid shows its text.
void TestFolderWindows::appointmentNoteShownAsText()
{
    IBTransaction* tr = m_db->Transaction();
    IBQuery insert;
    insert.Database = m_db->Database();
    insert.Transaction = tr;
    insert.SetSQL(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSDAT, TERSTR, TEREND, CAPTIO, NOTICE, PRIVAT, "
                                 "TERTYP, REFTYP) values (1, 5, current_timestamp, '2026-03-05 09:00', "
                                 "'2026-03-05 10:30', 'Besprechung', :NOTICE, 'F', 0, 'ALL')"));
    // Passed as a parameter, so that the RTF source needs no quoting inside the SQL text.
    insert.ParamByName(QStringLiteral("NOTICE"))->SetValue(QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 Raum \\b 3\\b0\\par}"));
    insert.ExecSQL();
    IBSQL::Exec(tr, "insert into T_FL00003 (MANDAT, FOLNUM, REFTYP, REFNUM) values (1, 1, 'TER', 5)");
    tr->CommitRetaining();
    TFL_FolderEdit_Form editor;
    QVERIFY(editor.LoadFOLNUM(1));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The address from init and the appointment just added.
    QCOMPARE(editor.P_FL00003C->RecordCount(), 2);
    // Every cell of the grid as it is shown: the note's text, no RTF.
    QAbstractItemModel* model = editor.Grid1View->model();
    // Collects the display text of every cell, since the test does not depend on which column
    // holds the note.
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col)
            shown << model->index(row, col).data().toString();
    // The blank after \b only ends that control word, while the one before it belongs to the text,
    // so "Raum \b 3\b0" reads "Raum 3".
    QVERIFY2(shown.contains(QStringLiteral("Raum 3")), qPrintable(shown.join(QLatin1Char('|'))));
    for (const QString& text : shown)
        QVERIFY2(!text.contains(QStringLiteral("rtf")), qPrintable(text));
    editor.close();
}

void TestFolderWindows::listOpensByItsKey()
{
    auto* list = m_host->Open<TFL_FolderList_Form>(QStringLiteral("FL_FolderList"));
    QVERIFY(list);
    QVERIFY(list->T_FL00001->Active());
    // Both collections are here, the inactive one too, unlike in the tool window.
    QCOMPARE(list->T_FL00001->RecordCount(), 2);
}

// A product among a collection's elements opens in the product editor that
// the catalogue serves.
void TestFolderWindows::productElementOpensThroughTheCatalogue()
{
    // The double takes the place of the product service and notes the numbers it is asked to open.
    auto& products = KcTest::InstallService<KcTest::TestProducts>();
    KcTest::BoxAnswerer boxes;
    OpenFolderElement(nullptr, QStringLiteral("ART"), 12);
    QCOMPARE(products.Opened, QList<int>{12});
    // No message may come up: the unknown kind in the next test gets one, and a product must not
    // end there.
    QVERIFY(boxes.Texts.isEmpty());
}

// An element whose kind no collection holds (written by hand or by an old
// import) has no editor: the user is told so.
void TestFolderWindows::elementOfAnUnknownKindHasNoWindow()
{
    KcTest::BoxAnswerer boxes;
    OpenFolderElement(nullptr, QStringLiteral("XYZ"), 12);
    QCOMPARE(boxes.Texts, QStringList{QString::fromUtf8("Diese Funktion ist noch nicht verfügbar.")});
}

// A user who may only read the collections opens one and finds no field of
// any tab to type into or change (the button fields, the notes and their
// tool bar included).
void TestFolderWindows::readerFindsNothingToTypeInto()
{
    // Rights to read the tables and run the procedures, but none to insert, update or delete. They
    // are committed before the reader connects, so that the new connection finds them.
    for (const char* grant : {"select on T_FL00001", "select on T_FL00003", "select on T_ST00010", "select on T_ST00011",
                              "select on T_ST00700", "select on T_AD00001", "execute on procedure P_FL00003C",
                              "execute on procedure P_FL00003B"})
        KcTest::ExecCommitted(m_db->Transaction(), QString("grant %1 to KC_READER").arg(grant));
    // Lasts until the end of the test. The editor is declared after it and is therefore destroyed
    // while the reader's connection still stands.
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    TFL_FolderEdit_Form editor;
    QVERIFY(editor.LoadFOLNUM(1));
    editor.show();
    // An empty list is the expected result; a field left open would be named in the failure
    // output.
    QCOMPARE(KcTest::ChangeableFields(&editor), QStringList());
    editor.close();
}

KC_TEST_MAIN(TestFolderWindows)
#include "tst_folderwindows.moc"
