// The campaign windows as the program opens them (its own registration),
// against a real database: a new campaign's defaults, the plan calculation
// type switching the edit modes at once, the "<<Server>>" folder, the
// confidentiality of the register and the tool window, "Neu" without the
// right, dropping addresses on the tool window with its messages, "Adressen
// in Liste auswählen" without an address list, e-mail to every listed
// address, and a cancelled "Neu" in the master data.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "platform/grid/support/GridTestSupport.h"
#include "support/ChangeableFields.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/layout/Global_Layout.h"
#include "core/layout/ImageLists.h"
#include "core/layout/trControls.h"
#include "core/services/MailToAddressesService.h"
#include "core/settings/Global_Settings.h"
#include "data/connection/DB_Interbase.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/campaigns/MA_CampaignList.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "marketing/campaigns/MA_CampaignState.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "marketing/campaigns/MA_CampaignWEIKST.h"
#include "marketing/masterdata/MA_MasterData.h"
#include "addresses/masterdata/ST_CodeTable.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Select.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/list/PJ_ProjectEdit.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <QGraphicsSimpleTextItem>

namespace {

// Takes the place of the program's mail service: it opens nothing and keeps the addresses it is
// handed, so a test can read them from Got afterwards. A further call replaces what the one before
// it left there.
struct CatchMails : MailToAddressesService {
    QList<TMailListAddress> Got;
    void ShowMailToAddresses(QWidget*, const QList<TMailListAddress>& iAddresses) override { Got = iAddresses; }
};

// Walks the whole table and returns its campaign numbers in ascending order, so a comparison does
// not depend on how a window sorts. A table that is not open gives an empty list, just as an open
// one without rows does. The walk leaves the cursor at the end; a test that needs a current row
// afterwards must locate it again.
QList<int> Listed(IBTable* iTable)
{
    QList<int> numbers;
    if (!iTable->Active())
        return numbers;
    for (iTable->First(); !iTable->Eof(); iTable->Next())
        numbers << iTable->FieldByName(QStringLiteral("KAMNUM"))->AsInteger();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so each starts with a fresh
// database and a fresh host. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row.
class TestCampaignWindows : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCampaignDefaults();
    void planCalcTypeSwitchesEditModesAtOnce();
    void typedCostsShowTheirGroups();
    void serverFolderRoundTrip();
    void confidentialCampaignsHidden();
    void costBarsPaintInTheNegativeMode();
    void newRefusedWithoutTheRight();
    void readerFindsNothingToTypeInto();
    void droppedAddressesAreReported_data();
    void droppedAddressesAreReported();
    void selectInListWithoutAddressList();
    void mailsGoToEveryListedRow();
    void cancelledNewInMasterDataLeavesNoRow();
    void fiscalYearsShowTheirYearAndStartMonth();
    void emptyEndDateStaysEmpty();
    void ratingShowsItsStars();
    void statisticsWithoutResultKeepTheirCaption();
    void chartValuesWrittenAsNumbers();
    void furtherCostAfterARefusedOneIsStored();
    void structureChoiceAddsACode_data();
    void structureChoiceAddsACode();
    void recordViewerShowsHiddenColumns();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    // Address iADRNUM joins campaign 7, committed.
    void AddContact(int iADRNUM)
    {
        // Tenant 1, campaign 7. The count of addresses in T_MA00001 moves with it, which the tests
        // of the plan figures and of the dropped addresses rely on.
        AddAddressToCampaign(m_db->Transaction(), 1, 7, iADRNUM);
        m_db->Transaction()->CommitRetaining();
    }
    // One string per row, its columns joined by '|', with a null written as "null": a count of 1
    // and a share of 50 come back as "1|50".
    QStringList Rows(const char* iSql) { return KcTest::CommittedRows(*m_db, QString::fromUtf8(iSql)); }
    // Declared before m_host, so that the host, destroyed in reverse order, goes before the
    // database its windows read.
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestCampaignWindows::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (int a = 1; a <= 3; ++a)
        Exec(QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, NACNAM, PRIVAT, EMA_01) "
                            "values (1, %1, 'N%1', 'F', 'n%1@example.org')")
                 .arg(a));
    // The three campaigns differ so that each filter drops another one: 7 is active and open, 8 is
    // active but confidential (VERTRA 'T'), 9 is open but inactive. The tests name them by these
    // numbers.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 7, 'Messe', 'T', 'F')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 8, 'Geheim', 'T', 'T')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, VERTRA) values (1, 9, 'Alt', 'F', 'F')");
    m_host = std::make_unique<KcTest::WorkingWindowHost>(
        RegisterMarketingSubsystem, QStringList{QStringLiteral("MA_CampaignList"), QStringLiteral("MA_MasterData"),
                                                QStringLiteral("MA_StructureData")});
}

void TestCampaignWindows::cleanup()
{
    // Windows go before the host, and the host before the database, so that nothing still reads
    // from a closed connection. Qt Test calls this after a failed test too, which is why a test
    // may leave the tool window it created to this line; for tests that create none, deleting a
    // null pointer does nothing.
    delete MA_CampaignTool_Form;
    m_host.reset();
    m_db.reset();
}

void TestCampaignWindows::newCampaignDefaults()
{
    TMA_CampaignEdit_Form editor;
    // A number the tenant does not have makes a new campaign with a fresh one.
    QVERIFY(editor.LoadKAMNUM(QStringLiteral("2026"), 3, -1, -1, -1, 99));
    QVERIFY(editor.IsNewRecord());
    // The number asked for is not taken over, so the row has to be looked up by the number the
    // editor reports.
    QVERIFY(editor.ActiveNumber() != 99);
    const QString sql = QStringLiteral("select KAMTXT, KAMSTR, KAMEND, ISACTI, BEWERT, PLN_CALTYP, IST_ADRCNT, GSJAHR, "
                                       "GESBER, WERART, CREUSR from T_MA00001 where MANDAT = 1 and KAMNUM = %1")
                            .arg(editor.ActiveNumber());
    const QStringList row = KcTest::CommittedRows(*m_db, sql);
    // Checked before first() is used, which must not be called on an empty list.
    QCOMPARE(row.size(), 1);
    const QStringList v = row.first().split(QLatin1Char('|'));
    QCOMPARE(v.value(0), QString("Neue Kampagne"));
    QCOMPARE(QDate::fromString(v.value(1), Qt::ISODate), QDate::currentDate());
    // A new campaign runs for a week: a start on 1 March gives an end on 8 March.
    QCOMPARE(QDate::fromString(v.value(2), Qt::ISODate), QDate::currentDate().addDays(7));
    // The five values from index 3 on, in the order of the select: ISACTI, BEWERT, PLN_CALTYP,
    // IST_ADRCNT and GSJAHR. The year is the one passed to LoadKAMNUM, as is the 3 in GESBER
    // below.
    QCOMPARE(v.mid(3, 5), (QStringList{"T", "0", "POSPZT", "0", "2026"}));
    QCOMPARE(v.value(8), QString("3"));
    // A key without a value is stored as null, not as the -1 that was passed in.
    QCOMPARE(v.value(9), QString("null"));
    QCOMPARE(v.value(10), QString("SYSDBA"));
    editor.close();
    // Closing the window counts as OK; the row was already committed when it was read above.
    QCOMPARE(editor.Result(), int(DialogResult::OK));
}

void TestCampaignWindows::planCalcTypeSwitchesEditModesAtOnce()
{
    TMA_CampaignEdit_Form editor;
    QVERIFY(editor.LoadKAMNUM(7));
    QCOMPARE(editor.windowTitle(), QString("Kampagne ändern"));
    // Figures holds the editor's number fields under the name of their database column.
    QLineEdit* count = editor.Figures.value("PLN_POSCNT");
    QLineEdit* percent = editor.Figures.value("PLN_POSPZT");
    QLineEdit* cpi = editor.Figures.value("PLN_MEDCPI");
    // The campaign was inserted without a calculation type, so the share is the figure to type and
    // the other two are derived.
    QVERIFY(editor.RadioPLN_POSPZT->isChecked());
    QVERIFY(!percent->isReadOnly());
    QVERIFY(count->isReadOnly() && cpi->isReadOnly());
    // A derived field is also skipped by the Tab key and cannot be clicked into, beyond being
    // read-only.
    QCOMPARE(count->focusPolicy(), Qt::NoFocus);
    editor.RadioPLN_POSCNT->click();
    QVERIFY(!count->isReadOnly());
    QVERIFY(percent->isReadOnly() && cpi->isReadOnly());
    // The type is in the database right after the click, while the editor is still open.
    QCOMPARE(Rows("select PLN_CALTYP from T_MA00001 where MANDAT = 1 and KAMNUM = 7"), QStringList{"POSCNT"});
    // The typed count reaches the database, which derives the others.
    AddContact(1);
    AddContact(2);
    // The two addresses were added past the editor, so it has to read the campaign again before it
    // can work with them.
    editor.ReloadCampaign();
    // setText() clears the modified flag and emits no editingFinished, so the two steps that
    // typing and leaving the field would bring are done by hand here.
    count->setText("1");
    count->setModified(true);
    emit count->editingFinished();
    // One answer expected from two addresses is 50 percent: the share is worked out from the count
    // although only the count was entered.
    QCOMPARE(Rows("select PLN_POSCNT, PLN_POSPZT from T_MA00001 where MANDAT = 1 and KAMNUM = 7"),
             QStringList{"1|50"});
    // The derived field is refreshed in the open editor as well, with one decimal and in the
    // current locale.
    QCOMPARE(percent->text(), QLocale().toString(50.0, 'f', 1) + QStringLiteral(" %"));
    editor.close();
}

// A cost the user types shows its amount as the total beside it does
// ("1.000,00"), and a typed amount with group separators is read as the
// amount it is.
void TestCampaignWindows::typedCostsShowTheirGroups()
{
    TMA_CampaignEdit_Form editor;
    QVERIFY(editor.LoadKAMNUM(7));
    QLineEdit* absolute = editor.Figures.value("PLN_HSKABS");
    QLineEdit* total = editor.Figures.value("PLN_HSKGES");
    QVERIFY(absolute && total);
    QVERIFY(!absolute->isReadOnly());
    // The casts make the database write the amounts as text with the column's two decimals, so the
    // comparison does not depend on how a number is converted on the client.
    const char* const stored = "select cast(PLN_HSKABS as varchar(20)), cast(PLN_HSKGES as varchar(20)) from T_MA00001 "
                               "where MANDAT = 1 and KAMNUM = 7";
    // Each entry gives the typed text, the stored amount and the text shown afterwards. In
    // "1.500,50" the dot only groups and the comma starts the decimals, so 1500.50 is stored;
    // "1000" gains its group and decimals when it is shown again as "1.000,00".
    for (const auto& [typed, value, shown] : {std::tuple{"1000", "1000.00", "1.000,00"},
                                              std::tuple{"1.500,50", "1500.50", "1.500,50"}}) {
        absolute->setText(QString::fromLatin1(typed));
        absolute->setModified(true);
        emit absolute->editingFinished();
        // Both columns hold the same amount because this campaign has no further costs that would
        // add to the total.
        QCOMPARE(Rows(stored), QStringList{QString::fromLatin1(value) + "|" + QString::fromLatin1(value)});
        QCOMPARE(absolute->text(), QString::fromLatin1(shown));
        QCOMPARE(total->text(), QString::fromLatin1(shown));
    }
    // Shown once more, unchanged, it stores nothing else.
    emit absolute->editingFinished();
    QCOMPARE(Rows(stored), QStringList{"1500.50|1500.50"});
    editor.close();
}

void TestCampaignWindows::serverFolderRoundTrip()
{
    const QString server = QStringLiteral("/srv/Daten");
    // The server's root is recognised although its upper and lower case differ: "/SRV/daten"
    // matches "/srv/Daten" and becomes the marker, while the rest of the path keeps its own
    // spelling.
    const QString stored = ProjectFolderToStore(QStringLiteral("/SRV/daten/Kampagnen/Messe"), server);
    QCOMPARE(stored, QString("<<Server>>/Kampagnen/Messe"));
    // The marker is replaced by the root valid at opening time, so a stored folder still leads to
    // the right place after the server's root has changed.
    QCOMPARE(ProjectFolderToOpen(stored, QStringLiteral("/mnt/neu")), QString("/mnt/neu/Kampagnen/Messe"));
}

void TestCampaignWindows::confidentialCampaignsHidden()
{
    // A user who may not see confidential records of others.
    ConfidentialFilter = QStringLiteral("and ((VERTRA = 'F') or (CREUSR = 'ANNA'))");
    auto* list = m_host->Open<TMA_CampaignList_Form>(QStringLiteral("MA_CampaignList"));
    QVERIFY(list);
    // The register lists the inactive campaign 9 as well; the tool window below leaves it out, so
    // there one filter more applies.
    QCOMPARE(Listed(list->T_MA00001), (QList<int>{7, 9}));
    TMA_CampaignTool_Form tool;
    QCOMPARE(Listed(tool.T_MA00001), QList<int>{7});
    // Being global, the filter would also reach later windows. Clearing it changes nothing in a
    // window already open: each has to load again, the register and the tool window by their own
    // method.
    ConfidentialFilter.clear();
    list->LoadCampaignRegister();
    QCOMPARE(Listed(list->T_MA00001), (QList<int>{7, 8, 9}));
    tool.UpdateReport();
    QCOMPARE(Listed(tool.T_MA00001), (QList<int>{7, 8}));
    list->close();
}

namespace {
// Kept outside the test because the recording function is a plain function and has no test object
// to write to.
QStringList g_paintedNames;
// Notes the name the grid asks a painter for and returns no delegate, as the test is about the
// names and not about the drawing.
QStyledItemDelegate* RecordingPainter(TCellPainting, const QString& iName)
{
    g_paintedNames << iName;
    return nullptr;
}
} // namespace

void TestCampaignWindows::costBarsPaintInTheNegativeMode()
{
    // The painter picks its mode by the names it is given: the bar columns
    // of costs and of the cost per answer are named "...BarGraphNeg" over
    // fields without it.
    const TCellPainterMaker previous = CellPainterMaker();
    // Set before the list is opened, so that names asked for while the grid is being built are
    // recorded too.
    SetCellPainterMaker(&RecordingPainter);
    g_paintedNames.clear();
    auto* list = m_host->Open<TMA_CampaignList_Form>(QStringLiteral("MA_CampaignList"));
    QVERIFY(list);
    // Wide enough to bring the bar columns into view; a column scrolled out of sight is not
    // painted and would leave no name.
    m_host->Start()->resize(3000, 800);
    m_host->Start()->show();
    QCoreApplication::processEvents();
    // grab() renders the grid at once, without waiting for a paint event.
    list->Grid1TableView->grab();
    // Put back before the checks, since a failing check leaves the test at once and would
    // otherwise keep the recorder in place for the tests after it.
    SetCellPainterMaker(previous);
    // Finds the recorded name for a field: either the field alone or the field followed by '|' and
    // more. Asking for the '|' keeps a longer field name with the same beginning from matching. A
    // field that was never painted gives an empty string.
    const auto painted = [](const QString& field) {
        for (const QString& name : g_paintedNames)
            if (name == field || name.startsWith(field + QLatin1Char('|')))
                return name;
        return QString();
    };
    QVERIFY2(painted("ABW_MEDCPI_BarGraph").contains(QLatin1String("BarGraphNeg")), qPrintable(g_paintedNames.join(", ")));
    // Needed before the negated check below, which an empty string, meaning a column never
    // painted, would pass as well.
    QVERIFY(!painted("ABW_POSCNT_BarGraph").isEmpty());
    QVERIFY(!painted("ABW_POSCNT_BarGraph").contains(QLatin1String("BarGraphNeg")));
    list->close();
}

void TestCampaignWindows::newRefusedWithoutTheRight()
{
    // The right to read is enough to open the register; the rights to insert and delete stay
    // missing, which is what the test is about.
    Exec("grant select on T_MA00001 to KC_READER");
    // The connection runs as the reader for as long as this object lives, that is to the end of
    // the test. The grant has to come first, while the connection still has the right to give it.
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    auto* list = m_host->Open<TMA_CampaignList_Form>(QStringLiteral("MA_CampaignList"));
    QVERIFY(list);
    for (const char* anchor : {"New", "Delete"}) {
        // A new one for each link, so that Texts holds just the message of that click.
        KcTest::BoxAnswerer boxes;
        list->AdvFunctionPanelAnchorClick(QLatin1String(anchor));
        QCOMPARE(boxes.Texts, QStringList{"Sie haben keine Berechtigung."});
    }
    list->close();
}

// A user who may only read the campaigns opens one and finds no field of
// any tab or group to type into or change (the structure keys' buttons, the
// plan and actual figures, the notes and their tool bar included).
void TestCampaignWindows::readerFindsNothingToTypeInto()
{
    // Inserted before the connection changes to the reader, who could not add it.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT) values (1, 5, 'Frühjahr')");
    // The grants cover reading only, so whatever the editor still offered for typing could not be
    // stored.
    for (const char* table : {"T_MA00001", "T_MA00002", "T_MA00030", "T_MA00031", "T_DK00001", "T_ST00050",
                              "T_ST00010", "T_ST00011", "T_ST00012", "T_ST00013", "T_ST00014"})
        Exec(QString("grant select on %1 to KC_READER").arg(table));
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    TMA_CampaignEdit_Form editor;
    QVERIFY(editor.LoadKAMNUM(5));
    editor.show();
    // Compared as a list, so that a failure prints the fields that can still be changed.
    QCOMPARE(KcTest::ChangeableFields(&editor), QStringList());
    editor.close();
}

// Address 1 is in the campaign before each drop, and count is the total expected afterwards.
// Dropping 1, 2 and 3 adds two and finds one, so the message names both numbers and the total is
// 3; dropping 2 and 3 also ends at 3 but stays silent, because nothing was left out.
void TestCampaignWindows::droppedAddressesAreReported_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("dropped");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("count");
    QTest::newRow("one already there") << "ADRNUM" << QList<int>{1} << QStringList{"Adresse bereits vorhanden."} << 1;
    QTest::newRow("three, one there") << "MANDAT;ADRNUM" << QList<int>{1, 2, 3}
                                      << QStringList{"2 Adresse(n) eingefügt.\r\n1 Adresse(n) bereits vorhanden."} << 3;
    QTest::newRow("new ones: no message") << "ADRNUM" << QList<int>{2, 3} << QStringList{} << 3;
}

void TestCampaignWindows::droppedAddressesAreReported()
{
    QFETCH(QString, keys);
    QFETCH(QList<int>, dropped);
    QFETCH(QStringList, messages);
    QFETCH(int, count);
    AddContact(1);
    // Stored in the program's global pointer, as the program itself does it, and deleted by
    // cleanup().
    MA_CampaignTool_Form = new TMA_CampaignTool_Form;
    TGridDragRecords records;
    records.KeyFieldNames = keys;
    records.Fields = keys.split(QLatin1Char(';'));
    for (int a : dropped)
        records.Rows << (records.Fields.size() == 2 ? QVariantList{1, a} : QVariantList{a});
    QVERIFY(TMA_CampaignTool_Form::AcceptsRecords(records));
    // In place before the drop, as a message box is modal and would wait for an answer.
    KcTest::BoxAnswerer boxes;
    MA_CampaignTool_Form->DropRecords(records, 7);
    QCOMPARE(boxes.Texts, messages);
    QCOMPARE(Rows("select IST_ADRCNT from T_MA00001 where MANDAT = 1 and KAMNUM = 7"), QStringList{QString::number(count)});
    // The tool window shows the new count at once.
    QVERIFY(MA_CampaignTool_Form->T_MA00001->Locate(QStringLiteral("KAMNUM"), 7));
    QCOMPARE(MA_CampaignTool_Form->T_MA00001->FieldByName("IST_ADRCNT")->AsInteger(), count);
    // Records keyed by KONNUM carry no address number, so the window does not take them.
    records.KeyFieldNames = QStringLiteral("MANDAT;KONNUM");
    QVERIFY(!TMA_CampaignTool_Form::AcceptsRecords(records));
}

void TestCampaignWindows::selectInListWithoutAddressList()
{
    TMA_CampaignTool_Form tool;
    KcTest::BoxAnswerer boxes;
    // The host has opened no address list, so there is nothing to select in; the user is told so.
    tool.SelectAddressesInList();
    QCOMPARE(boxes.Texts, QStringList{"Keine Adressen-Liste geöffnet."});
}

void TestCampaignWindows::mailsGoToEveryListedRow()
{
    for (int a = 1; a <= 3; ++a)
        AddContact(a);
    auto own = std::make_unique<CatchMails>();
    // Taken before the ownership moves on. The object itself stays where it is, so the reference
    // remains good until the former service is installed again at the end of the test.
    CatchMails& mails = *own;
    auto previous = Services::Install(std::unique_ptr<MailToAddressesService>(std::move(own)));
    SettingAutoUpdateAD_AddressList = true;
    TMA_CampaignAddress_Form window;
    window.LoadKAMNUM(7, QStringLiteral("Messe"));
    QCOMPARE(window.windowTitle(), QString("Adressen: Messe"));
    QCOMPARE(window.T_KT00001->RecordCount(), 3);
    // One row selected: still every row gets the mail.
    window.Grid1View->selectRow(1);
    window.SendMails();
    QList<int> numbers;
    for (const TMailListAddress& a : mails.Got)
        numbers << a.ADRNUM;
    // Sorted because the order of the rows in the window is not what is tested.
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    // The mail address has to travel along with the number, as the service is handed both.
    QCOMPARE(mails.Got.first().EMA_01.endsWith(QLatin1String("@example.org")), true);
    // "Liste löschen" is offered to SYSDBA only.
    QVERIFY(window.AdvFunctionPanel->Html().contains(QLatin1String("\"DeleteAll\"")));
    window.close();
    // Puts the former service back for the tests after this one; mails must not be used beyond
    // this line.
    Services::Install(std::move(previous));
}

void TestCampaignWindows::cancelledNewInMasterDataLeavesNoRow()
{
    // The master data windows use this global form, which the test has to create itself. It takes
    // over the connection that is already open, and only then are its tables opened.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    auto* data = m_host->Open<TMA_MasterData_Form>(QStringLiteral("MA_MasterData"));
    QVERIFY(data);
    QCOMPARE(data->Grid1->LevelCount(), 4);
    QCOMPARE(data->Grid1->LevelCaption(0), QString("Kampagnen Gruppe"));
    {
        // Must exist before the click, which does not return until the dialog is closed. The
        // driver rejects the dialog as the user's "Abbrechen" would and counts how many it met.
        KcData::ModalDriver<QDialog> driver([](QDialog* dialog) { dialog->reject(); });
        data->AdvFunctionPanelAnchorClick(QStringLiteral("New"));
        QCOMPARE(driver.Count, 1);
    }
    // A row begun for the dialog must not remain once it has been cancelled.
    QCOMPARE(Rows("select count(*) from T_ST00050"), QStringList{"0"});
    data->close();
    // The window goes away through the event loop, so the test waits for it before it deletes the
    // form with the tables the window reads.
    QTRY_VERIFY(!Start_Form->GetChildForm());
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
}

void TestCampaignWindows::fiscalYearsShowTheirYearAndStartMonth()
{
    // The same preparation as for the other master data window: connection first, then the tables,
    // and at the end the window is gone before the form is deleted.
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    auto* data = m_host->Open<TMA_StructureData_Form>(QStringLiteral("MA_StructureData"));
    QVERIFY(data);
    QCOMPARE(data->Grid1->LevelCaption(0), QString("Geschäftsjahr"));
    // The fiscal years have no text column: the typed year is what the user reads.
    auto* view = dynamic_cast<TGridTableView*>(data->Grid1->LevelView(0));
    QVERIFY(view);
    QStringList shown;
    // Hidden columns are left out, so the list is exactly the headings on the screen, from left to
    // right as the columns are numbered.
    for (int i = 0; i < view->ColumnCount(); ++i)
        if (view->Column(i)->Visible)
            shown << view->Column(i)->ShownCaption();
    QCOMPARE(shown, (QStringList{"Geschäftsjahr", "Startmonat"}));
    data->close();
    QTRY_VERIFY(!Start_Form->GetChildForm());
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
}

// A campaign without an end date shows none, and keeps none when another
// value of it is stored; a date cleared in the editor is stored empty.
void TestCampaignWindows::emptyEndDateStaysEmpty()
{
    // A fixed start date makes the texts below comparable, and the null end date is the case under
    // test.
    Exec("update T_MA00001 set KAMSTR = date '2026-03-01', KAMEND = null where KAMNUM = 7");
    TMA_CampaignEdit_Form editor;
    QVERIFY(editor.LoadKAMNUM(7));
    editor.show();
    // An empty date may be shown as blanks, since a date field treats a truly empty special text
    // as having none; hence the trimming.
    QCOMPARE(editor.EditKAMEND->text().trimmed(), QString());
    QCOMPARE(editor.EditKAMSTR->text(), QString("01.03.2026"));
    editor.EditKAMTXT->setText(QStringLiteral("Messe 2026"));
    editor.EditKAMTXT->setModified(true);
    emit editor.EditKAMTXT->editingFinished();
    // coalesce turns a null into 'leer', so an empty end date is told apart from any date. Storing
    // the text must leave both dates as they were.
    QCOMPARE(Rows("select KAMTXT, KAMSTR, coalesce(KAMEND, 'leer') from T_MA00001 where KAMNUM = 7"),
             QStringList{"Messe 2026|2026-03-01|leer"});
    // The lowest date of the field stands for "no date". Setting it is enough to store null; no
    // editingFinished is needed, unlike for the text fields.
    editor.EditKAMSTR->setDate(editor.EditKAMSTR->minimumDate());
    QCOMPARE(Rows("select coalesce(KAMSTR, 'leer') from T_MA00001 where KAMNUM = 7"), QStringList{"leer"});
    editor.OKClick();
}

// The rating shows its stars at their size (squeezed into the default icon
// size, five empty stars read as "-----").
void TestCampaignWindows::ratingShowsItsStars()
{
    QComboBox rating;
    const QList<QPixmap> stars = Layout::StarPictures();
    TGlobal_Layout_Form::LoadGridImageComboBox(&rating, stars, QString());
    // Measured in logical pixels, the unit of iconSize(). On a screen with a ratio of 2, a picture
    // 160 pixels wide takes up 80, and comparing the raw width would ask for twice the room.
    const QSize size = stars.first().deviceIndependentSize().toSize();
    QVERIFY2(rating.iconSize().width() >= size.width() && rating.iconSize().height() >= size.height(),
             qPrintable(QStringLiteral("%1x%2").arg(rating.iconSize().width()).arg(rating.iconSize().height())));
}

// Contacts without a result make the group "<Ohne>": both charts show the
// word, not an empty caption read as markup.
void TestCampaignWindows::statisticsWithoutResultKeepTheirCaption()
{
    AddContact(1);
    AddContact(2);
    TMA_CampaignState_Form state;
    state.LoadKAMNUM(7, QStringLiteral("Messe"));
    QBarCategoryAxis* categories = nullptr;
    // The chart has axes of several kinds; the captions of the groups are on the category axis.
    for (QAbstractAxis* axis : state.Chart1->Chart()->axes())
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            categories = c;
    QVERIFY(categories);
    QCOMPARE(categories->categories(), QStringList{"&lt;Ohne&gt;"});
    QStringList slices;
    for (QAbstractSeries* series : state.Chart2->Chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(series))
            for (const QPieSlice* slice : pie->slices())
                slices << slice->label();
    // Both contacts lack a result, so they share a single slice that makes up the whole.
    QCOMPARE(slices, QStringList{"&lt;Ohne&gt; 100,0 %"});
}

// The values at the bars of the result statistics and of the editor's
// charts are written as the program writes numbers, in the users' locale:
// counts "#,##0", amounts with two decimals (Qt's own labels wrote "1234"
// and "333.33").
void TestCampaignWindows::chartValuesWrittenAsNumbers()
{
    // Adds 1234 contacts, numbered 1001 to 2234, to campaign 7 inside the database. That takes the
    // count past a thousand, where the group separator first shows. They may share address 1,
    // because the chart counts contacts.
    Exec("execute block as declare i integer = 1; begin while (i <= 1234) do begin "
         "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) "
         "values (1, 1000 + :i, 'KAM', 7, 1, current_date); i = i + 1; end end");
    // Returns the texts of the first bar series that has value labels, as one list per bar set
    // with one text per category. A chart without such labels gives an empty list, which fails the
    // comparison.
    const auto texts = [](TCampaignChart* iChart) {
        for (QAbstractSeries* series : iChart->Chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
                if (const TChartValueLabels* labels = TChartValueLabels::Of(bars))
                    return labels->Texts();
        return QList<QStringList>();
    };
    TMA_CampaignState_Form state;
    state.LoadKAMNUM(7, QStringLiteral("Messe"));
    QCOMPARE(texts(state.Chart1), QList<QStringList>{{"1.234"}});
    // Written beside the bar in a colour that reads on the chart's white.
    state.show();
    QStringList beside;
    // The labels can be placed only once the chart has been laid out, so the test waits until the
    // plot area has a width.
    QTRY_VERIFY(state.Chart1->Chart()->plotArea().width() > 0);
    // The labels hang two levels below the chart, inside a layer of their own.
    for (QGraphicsItem* layer : state.Chart1->Chart()->childItems())
        for (QGraphicsItem* item : layer->childItems())
            if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
                if (text->brush().color().lightness() < 128)
                    beside << text->text();
    QCOMPARE(beside, QStringList{"1.234"});

    // Campaign 9 has no contacts, so the second set of each chart stays at zero. The half in
    // 2978607.5 shows that counts are rounded up for display, to "2.978.608", while the amount
    // 333.33 keeps its two decimals.
    Exec("update T_MA00001 set PLN_CALTYP = 'POSCNT', PLN_POSCNT = 2978607.5, PLN_KREABS = 333.33 "
         "where MANDAT = 1 and KAMNUM = 9");
    TMA_CampaignEdit_Form editor;
    QVERIFY(editor.LoadKAMNUM(9));
    QMap<QString, QList<QStringList>> shown;
    // Kept under the object names, so the checks do not depend on the order of the charts.
    for (TCampaignChart* chart : editor.Charts)
        shown.insert(chart->objectName(), texts(chart));
    QCOMPARE(shown.value("ChartMEDGES"), (QList<QStringList>{{"333,33"}, {"0,00"}}));
    QCOMPARE(shown.value("ChartPOSCNT"), (QList<QStringList>{{"2.978.608"}, {"0"}}));
    editor.OKClick();
}

// A further cost the grid refuses is told, and the cost typed next in the
// window is stored.
void TestCampaignWindows::furtherCostAfterARefusedOneIsStored()
{
    Exec("insert into T_MA00002 (MANDAT, KAMNUM, WEINUM, WEITXT) values (1, 7, 1, 'Stand')");
    TMA_CampaignWEIKST_Form window;
    // The last argument names the cost column the window is opened for, the same one the test
    // types into.
    window.LoadGrid(7, QStringLiteral("Messe"), QStringLiteral("PLN_WEIABS"));
    TGridTableView* grid = window.Grid1View;
    const QModelIndex cell = grid->model()->index(0, grid->ColumnByFieldName("PLN_WEIABS")->Index());
    window.show();
    grid->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Remembered so that the cell can be shown to fall back to it after the refusal.
    const QString shown = cell.data().toString();
    KcTest::BoxAnswerer boxes;
    grid->setCurrentIndex(cell);
    KcTest::TypeIntoCell(grid, "abc");
    // The entry is judged while events are processed, so the check is repeated until the message
    // arrives.
    QTRY_COMPARE(boxes.Texts, QStringList{"'abc' ist kein gültiger Wert für das Feld 'Plan Kosten absolut'."});
    QCOMPARE(cell.data().toString(), shown);
    // The refusal may have moved the current cell, so it is set again before the next cost is
    // typed.
    grid->setCurrentIndex(cell);
    KcTest::TypeIntoCell(grid, "5");
    QTRY_COMPARE(Rows("select cast(PLN_WEIABS as integer) from T_MA00002 where MANDAT = 1 and KAMNUM = 7"),
                 QStringList{"5"});
    // Still the one message about "abc": the 5 was accepted without another.
    QCOMPARE(boxes.Texts.size(), 1);
    window.close();
}

void TestCampaignWindows::structureChoiceAddsACode_data()
{
    // The object name of the "..." button, by which the test finds it in the editor.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text"); // the code's text column
    QTest::addColumn<QString>("code"); // the campaign's column
    QTest::newRow("group") << "EditKAGTXTButton" << "KAGTXT" << "KAMGRP";
    QTest::newRow("advertising channel") << "EditWERWEGButton" << "WEWTXT" << "WERWEG";
}

// The "..." of a structure key or the group offers "Einfügen": the code
// table's dialog adds a code, which is then in the list and chosen.
void TestCampaignWindows::structureChoiceAddsACode()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, code);
    DB_Interbase_Form = new TDB_Interbase_Form();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    {
        TMA_CampaignEdit_Form editor;
        QVERIFY(editor.LoadKAMNUM(7));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        bool offered = false;
        int added = 0;
        // Two modal windows lie one in the other, so two drivers do as well: this one handles the
        // selection, and while it runs, the inner one handles the dialog that F5 opens from it.
        // Each must exist before the click or key that opens its window.
        KcData::ModalDriver<TGlobal_Select_Form> driver([&](TGlobal_Select_Form* select) {
            offered = select->MenuInsert->isVisible();
            // F5: the code table's dialog over a new row, filled and stored.
            KcData::ModalDriver<TST_CodeTable_Form> codes([&](TST_CodeTable_Form* dialog) {
                auto* edit = qobject_cast<QLineEdit*>(dialog->Editor(text));
                // A check that fails in here leaves only the lambda, not the test. That is why the
                // results are kept in variables and checked after the click.
                QVERIFY(edit);
                QTest::keyClicks(edit, "Hausmesse");
                dialog->BitBtnOK->click();
            });
            // Returns once the dialog has been closed again, so the inner driver's count is final
            // on the next line.
            QTest::keyClick(select, Qt::Key_F5);
            added = codes.Count;
            // Takes the selected code, which is the new one, and closes the selection, so that the
            // click below can return.
            QTest::keyClick(select, Qt::Key_F8);
        });
        editor.findChild<QToolButton*>(button)->click();
        QCOMPARE(driver.Count, 1);
        QVERIFY(offered);
        QCOMPARE(added, 1);
        editor.close();
    }
    // The text column has the same name in the campaign as in the dialog, so one test value serves
    // both.
    const QString added = QStringLiteral("select %1 from T_MA00001 where MANDAT = 1 and KAMNUM = 7").arg(text);
    QCOMPARE(KcTest::CommittedRows(*m_db, added), QStringList{"Hausmesse"});
    // The campaign must hold the key of the new code as well as its text; a number above zero
    // shows that one was assigned.
    const QString number = QStringLiteral("select count(*) from T_MA00001 where MANDAT = 1 and KAMNUM = 7 and %1 > 0")
                               .arg(code);
    QCOMPARE(KcTest::CommittedRows(*m_db, number), QStringList{"1"});
    delete DB_Interbase_Form;
    DB_Interbase_Form = nullptr;
}

// "Datensatz zeigen" lists the hidden columns with their values, also those
// the list did not read for its shown columns (the campaign's dates).
void TestCampaignWindows::recordViewerShowsHiddenColumns()
{
    Exec("update T_MA00001 set KAMSTR = '2026-03-01', KAMEND = '2026-04-30' where KAMNUM = 7");
    auto* list = m_host->Open<TMA_CampaignList_Form>(QStringLiteral("MA_CampaignList"));
    QVERIFY(list);
    // The user clicks the campaign's row.
    TGridTableView* view = list->Grid1TableView;
    const int text = view->ColumnByFieldName(QStringLiteral("KAMTXT"))->Index();
    // The row is searched by its text, as its position depends on how the list is sorted.
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, text).data().toString() == QLatin1String("Messe"))
            view->setCurrentIndex(view->model()->index(r, text));
    // The table behind the grid has to follow the click, because the viewer shows the table's
    // current record.
    QCOMPARE(list->T_MA00001->FieldByName("KAMNUM")->AsInteger(), 7);
    QMap<QString, QString> values;
    QTimer look;
    // The viewer is modal, so the click on "ShowRecord" does not return while it is open. The
    // timer still fires in its event loop: it looks every 10 ms until the viewer is visible, reads
    // its rows and closes it, which lets the test go on.
    connect(&look, &QTimer::timeout, this, [&values, &look] {
        TGlobal_EditRecord_Form* viewer = Global_EditRecord_Form;
        if (!viewer || !viewer->isVisible())
            return;
        // Stopped first, so that the rows are not read a second time while the viewer is closing.
        look.stop();
        // The viewer holds one row per column of the record, with the heading in Caption and the
        // text shown in Value; the map makes them searchable by heading.
        TMemTable* rows = viewer->dxMemData;
        for (int r = 0; r < rows->RecordCount(); ++r)
            values.insert(rows->RowValue(r, rows->FieldByName("Caption")->Index()).toString(),
                          rows->RowValue(r, rows->FieldByName("Value")->Index()).toString());
        viewer->reject();
    });
    look.start(10);
    list->AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord"));
    QCOMPARE(values.value(QStringLiteral("Kampagne")), QStringLiteral("Messe"));
    QCOMPARE(values.value(QStringLiteral("Startdatum")), QStringLiteral("01.03.2026"));
    QCOMPARE(values.value(QStringLiteral("Enddatum")), QStringLiteral("30.04.2026"));
    // The list stays on the campaign it showed.
    QCOMPARE(list->T_MA00001->FieldByName("KAMNUM")->AsInteger(), 7);
    list->close();
}

// The test class is declared in a .cpp file, so the code that moc generates for its Q_OBJECT has
// to be included here, below the class.
KC_TEST_MAIN(TestCampaignWindows)
#include "tst_campaignwindows.moc"
