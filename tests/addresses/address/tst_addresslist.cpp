// The address list as the main window opens it, against a real database:
// the filter text it builds and the rows it shows.
#include "addresses/support/AbbrechenWhenShown.h"
#include "addresses/support/AddressTestSupport.h"
#include "addresses/support/ListWindowHost.h"
#include "support/TestMain.h"

#include "addresses/address/AD_Address.h"
#include "addresses/address/AD_AddressList.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/AddressesRegistration.h"
#include "support/MessageBoxes.h"
#include "support/ModalWindows.h"
#include "core/app/Global_Bar.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/Start.h"
#include "core/services/FilterService.h"
#include "core/services/Services.h"
#include "core/util/Tenant.h"
#include "core/app/WorkingWindows.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterTable.h"
#include "toolkit/edit/Global_Find.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridRecords.h"
#include "toolkit/ToolkitRegistration.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPushButton>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QTimer>
#include <tuple>
#include <utility>
#include <QtTest>

class TestAddressList : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listShowsTheTenantsMatchingRows_data();
    void listShowsTheTenantsMatchingRows();
    void customerSupplierItemNarrowsTheList_data();
    void customerSupplierItemNarrowsTheList();
    void oddInputGetsAGermanMessage();
    void unusableStoredFilterValueLetsTheListOpen();
    void stoppedSearchLeavesTheListUsable_data();
    void stoppedSearchLeavesTheListUsable();
    void searchOfManyWords_data();
    void searchOfManyWords();
    void largeListCountsBesideTheWindow();
    void searchOfFewAsksTheDatabaseOnlyWhatItNeeds();
    void largeListGoesToItsEndsHoldingAWindow();
    void stoppedFilterChangePutsTheListBack();
    void stoppedFirstLoadStopsAndKeepsTheChoice();
    void stoppedReadingForTheFindKeepsTheAddress();
    void pressOnSelectedRowsDragsThem();

private:
    TAD_AddressList_Form* Open();
    QSet<int> Shown(TAD_AddressList_Form* list);
    // The grid of the list's filter panel, and the value cell of a filter
    // item's row in it.
    static QTableView* PanelGrid(TAD_AddressList_Form* list)
    {
        return list->PanelFilter->findChild<QTableView*>(QStringLiteral("GridFilter"));
    }
    QModelIndex PanelCell(TAD_AddressList_Form* list, const QString& item);
    // The list over 3000 addresses, more than its record limit
    // (LargeListLimit): shown, its grid mode decided, the table view focused.
    TAD_AddressList_Form* OpenLargeList();
    static constexpr int LargeListLimit = 200;
    int m_maxRecords = 0;

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::ListWindowHost> m_host;
};

void TestAddressList::init()
{
    TestBase::init();
    m_maxRecords = MainConnector.MaxRecords;
    m_db = std::make_unique<KcTest::AddressDb>();
    // The program's own registrations: the toolkit keeps the filter items
    // and wires their values into the data services.
    m_host = std::make_unique<KcTest::ListWindowHost>();
}

void TestAddressList::cleanup()
{
    m_host.reset();
    m_db.reset();
    MainConnector.MaxRecords = m_maxRecords;
}

TAD_AddressList_Form* TestAddressList::Open()
{
    return m_host->Open<TAD_AddressList_Form>(QStringLiteral("AD_AddressList"));
}

QSet<int> TestAddressList::Shown(TAD_AddressList_Form* list)
{
    QSet<int> shown;
    IBTable* table = list->T_AD00001;
    for (table->First(); !table->Eof(); table->Next()) {
        if (table->FieldByName(QStringLiteral("MANDAT"))->AsInteger() != 1)
            return {-1};
        shown << table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    }
    return shown;
}

QModelIndex TestAddressList::PanelCell(TAD_AddressList_Form* list, const QString& item)
{
    const QAbstractItemModel* m = PanelGrid(list)->model();
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->index(row, 2).data().toString() == item)
            return m->index(row, 5);
    return {};
}

TAD_AddressList_Form* TestAddressList::OpenLargeList()
{
    KcTest::ExecCommitted(m_db->Transaction(),
                          QStringLiteral("execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                                         "insert into T_AD00001 (MANDAT, ADRNUM, NACNAM) values (1, 100000 + :i, "
                                         "'Zzfenster ' || :i); i = i + 1; end end"));
    MainConnector.MaxRecords = LargeListLimit;
    TAD_AddressList_Form* list = Open();
    if (!list)
        return nullptr;
    list->window()->show();
    TGridBandedTableView* view = list->Grid1TableView;
    if (!QTest::qWaitForWindowExposed(list->window())
        || !QTest::qWaitFor([view] { return !view->DataController()->GridModePending(); }))
        return nullptr;
    view->setFocus();
    return list;
}

void TestAddressList::listShowsTheTenantsMatchingRows_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("expected"); // indexes into the names below; -1: every address of the tenant

    QTest::newRow("no search: every address of the tenant") << QString() << QList<int>{-1};
    QTest::newRow("name search") << QStringLiteral("zzliste") << QList<int>{0, 1};
    QTest::newRow("each word must match") << QStringLiteral(" zzliste ; eins ") << QList<int>{1};
    QTest::newRow("name search with quote") << QStringLiteral("O'ZZQUOTE") << QList<int>{2};
    QTest::newRow("nothing matches") << QStringLiteral("zzliste, zzquote") << QList<int>{};
}

void TestAddressList::listShowsTheTenantsMatchingRows()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, expected);
    IBTransaction* tr = m_db->Transaction();
    QList<int> numbers;
    for (const QString& name : {QStringLiteral("Zzliste null"), QStringLiteral("Zzliste eins"), QStringLiteral("O'Zzquote")})
        numbers << InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    InsertNewAddressRow(tr, 2, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzliste andere")});

    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    QCOMPARE(list->Caption(), QStringLiteral("Adressen"));
    QAbstractItemModelTester tester(list->Grid1TableView->model());

    list->EditNameFilter->setText(search);
    list->LoadAddressList();
    QVERIFY(list->iADRNUMFilter.startsWith(MANDATFilter + PrivateFilter));
    QCOMPARE(list->T_AD00001->Filter, list->iADRNUMFilter);
    // The columns carry the address captions, not the column names.
    const QAbstractItemModel* model = list->Grid1TableView->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(headers.contains(QStringLiteral("Firma")) && headers.contains(QStringLiteral("Geschäftlich Tel."))
                 && !headers.contains(QStringLiteral("FIRNAM")),
             qPrintable(headers.join(QLatin1Char(','))));

    const QSet<int> shown = Shown(list);
    QCOMPARE(list->Grid1TableView->model()->rowCount(), shown.size());
    if (expected == QList<int>{-1}) {
        const int all = IBSQL::SelectValue(tr, QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1")).toInt();
        QCOMPARE(shown.size(), all);
        QVERIFY(shown.contains(QSet<int>(numbers.begin(), numbers.end())));
    } else {
        QSet<int> want;
        for (int i : expected)
            want << numbers.at(i);
        QCOMPARE(shown, want);
    }
}

void TestAddressList::customerSupplierItemNarrowsTheList_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"kunde", "lieferant", "beides", "keiner"};
    QTest::newRow("nothing chosen") << QStringList() << all;
    QTest::newRow("Kunden") << QStringList{"KUN"} << QStringList{"kunde", "beides"};
    QTest::newRow("Lieferanten") << QStringList{"LIF"} << QStringList{"lieferant", "beides"};
    QTest::newRow("Sonstige") << QStringList{"OTH"} << QStringList{"keiner"};
    QTest::newRow("Kunden und Sonstige") << QStringList{"KUN", "OTH"} << QStringList{"kunde", "beides", "keiner"};
}

void TestAddressList::customerSupplierItemNarrowsTheList()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    IBTransaction* tr = m_db->Transaction();
    const QList<std::tuple<QString, QVariant, QVariant>> rows = {
        {"kunde", "K1", QVariant()}, {"lieferant", QVariant(), "L1"}, {"beides", "K2", "L2"},
        {"keiner", QVariant(), QVariant()}};
    QHash<int, QString> names;
    for (const auto& [name, kunnum, lifnum] : rows) {
        const int adrnum = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzkl ") + name});
        IBSQL::Exec(tr, QStringLiteral("update T_AD00001 set KUNNUM = :K, LIFNUM = :L where MANDAT = 1 and ADRNUM = :A"),
                    {{QStringLiteral("K"), kunnum}, {QStringLiteral("L"), lifnum}, {QStringLiteral("A"), adrnum}});
        names.insert(adrnum, name);
    }
    tr->CommitRetaining();

    // Chosen as the value dialog stores it; the list's panel loads it.
    FilterKUNLIF_1->Values = chosen;
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterKUNLIF_1);
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzkl"));
    list->LoadAddressList();
    QStringList shown;
    for (int adrnum : Shown(list))
        shown << names.value(adrnum, QStringLiteral("?"));
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

void TestAddressList::oddInputGetsAGermanMessage()
{
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // A null character pasted into the search: a German sentence, the text stays.
    const QString pasted = QStringLiteral("Mül") + QChar(0) + QStringLiteral("ler");
    list->EditNameFilter->setText(pasted);
    try {
        list->LoadAddressList();
        QFAIL("the search ran");
    } catch (const EIBError& e) {
        QVERIFY2(e.UserMessage().startsWith(QStringLiteral("Der Text enthält")), qPrintable(e.UserMessage()));
    }
    QCOMPARE(list->EditNameFilter->text(), pasted);

    // More attribute fields for the list than the procedure takes: the list
    // loads with the first ones and says so once.
    list->EditNameFilter->clear();
    for (int i = 1; i <= 400; ++i)
        FilterfiATRADR_2->Values << QStringLiteral("DC_%1").arg(i, 3, 10, QLatin1Char('0'));
    KcTest::BoxAnswerer boxes;
    list->LoadAddressList();
    QVERIFY(list->T_AD00001->Active());
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().startsWith(QStringLiteral("Zu viele Attribute")), qPrintable(boxes.Texts.first()));
}

void TestAddressList::unusableStoredFilterValueLetsTheListOpen()
{
    // A value no load could ever use, left in the settings file.
    {
        auto reg = OpenRegistry();
        WriteRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(FilterKATEGO_1), QStringLiteral("Values"),
                       QStringLiteral("1") + QChar(8) + QStringLiteral("x") + QChar(0) + QChar(8));
        CloseRegistry(*reg);
    }
    KcTest::BoxAnswerer boxes;
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    QVERIFY(list->T_AD00001->Active());
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY2(boxes.Texts.first().contains(FilterKATEGO_1->Caption), qPrintable(boxes.Texts.first()));
    QVERIFY(FilterKATEGO_1->Values.isEmpty());
}

void TestAddressList::stoppedSearchLeavesTheListUsable_data()
{
    QTest::addColumn<bool>("autoUpdate");
    // Without automatic update the progress window shows while the list
    // loads; with it, a search of many words shows it.
    QTest::newRow("progress window shown") << false;
    QTest::newRow("automatic update") << true;
}

void TestAddressList::stoppedSearchLeavesTheListUsable()
{
    QFETCH(bool, autoUpdate);
    SettingAutoUpdateAD_AddressList = autoUpdate;
    const int number = InsertNewAddressRow(m_db->Transaction(), 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzliste eins")});
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // The list shows the addresses (without automatic update once asked to).
    list->LoadAddressList();
    // As many words as a search takes: the database works on the statement
    // for a while.
    QStringList words;
    for (int i = 0; i < AddressSearchMaxWords; ++i)
        words << QStringLiteral("wort%1").arg(i);
    const QString typed = words.join(QStringLiteral(", "));
    list->EditNameFilter->setText(typed);
    KcTest::BoxAnswerer boxes;
    // The progress window has gone when the notice comes.
    bool progressShown = false;
    boxes.OnBox = [&progressShown](QMessageBox*) { progressShown = Global_Bar_Form && Global_Bar_Form->isVisible(); };
    // The window stays responsive while the database works: "Abbrechen" is
    // clicked once it can be, while a statement of the search runs (the
    // event loop runs only then), however fast or slow the machine.
    bool clicked = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPushButton* cancel = Global_Bar_Form ? Global_Bar_Form->ButtonCancel : nullptr;
        if (clicked || !cancel || !cancel->isVisible() || !cancel->isEnabled())
            return;
        clicked = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    poll.start();
    list->LoadAddressList();
    poll.stop();
    QVERIFY(clicked);
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Suche wurde abgebrochen.")});
    QCOMPARE(boxes.Icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QVERIFY(!progressShown);
    // Nothing typed is lost; the list shows the rows without the search.
    QCOMPARE(list->EditNameFilter->text(), typed);
    QVERIFY(!list->iADRNUMFilter.contains(QStringLiteral("wort")));
    QVERIFY(list->T_AD00001->Active());
    QVERIFY(Shown(list).contains(number));
}

void TestAddressList::searchOfManyWords_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("runs");
    QTest::newRow("as many as a search takes") << AddressSearchMaxWords << true;
    QTest::newRow("300 words") << 300 << false;
}

// Words beyond what one statement holds of the search pieces (each word has
// many) still decide: the last word alone tells the two addresses apart.
void TestAddressList::searchOfManyWords()
{
    QFETCH(int, count);
    QFETCH(bool, runs);
    IBTransaction* tr = m_db->Transaction();
    const QString name = QStringLiteral("Zzvielwortreichadresse");
    const int both = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    const int other = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    IBSQL::Exec(tr, QStringLiteral("update T_AD00001 set FIRNAM = :F where MANDAT = 1 and ADRNUM = :A"),
                {{QStringLiteral("F"), QStringLiteral("Kklapperstorch")}, {QStringLiteral("A"), both}});
    tr->CommitRetaining();
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    // Every word is a part of the name, the last one the company of one.
    QStringList words;
    const QString lower = name.toLower();
    for (int length = int(lower.size()); length >= 3 && words.size() < count - 1; --length)
        for (int start = 0; start + length <= lower.size() && words.size() < count - 1; ++start)
            words << lower.mid(start, length);
    while (words.size() < count - 1)
        words << words.at(words.size() % 50);
    words << QStringLiteral("klapperstorch");
    const QString typed = words.join(QStringLiteral(", "));
    list->EditNameFilter->setText(QStringLiteral("zzvielwort"));
    list->LoadAddressList();
    QCOMPARE(Shown(list), (QSet<int>{both, other}));
    list->EditNameFilter->setText(typed);
    KcTest::BoxAnswerer boxes;
    list->LoadAddressList();
    // Nothing typed is lost.
    QCOMPARE(list->EditNameFilter->text(), typed);
    if (runs) {
        QCOMPARE(boxes.Texts, QStringList());
        QCOMPARE(Shown(list), QSet<int>{both});
    } else {
        QCOMPARE(boxes.Texts,
                 QStringList{QStringLiteral("Die Suche nimmt höchstens %1 Suchbegriffe (durch Komma getrennt).")
                                 .arg(AddressSearchMaxWords)});
        // The list shows what it showed.
        QCOMPARE(Shown(list), (QSet<int>{both, other}));
    }
}

void TestAddressList::largeListCountsBesideTheWindow()
{
    IBTransaction* tr = m_db->Transaction();
    for (const QString& name : {QStringLiteral("Zzgross eins"), QStringLiteral("Zzgross zwei"), QStringLiteral("Zzgross drei")})
        InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    tr->CommitRetaining();
    const int all = IBSQL::SelectValue(tr, QStringLiteral("select count(*) from T_AD00001 where MANDAT = 1")).toInt();
    const int maxRecords = MainConnector.MaxRecords;
    MainConnector.MaxRecords = 2;
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->clear();
    // Rows come one at a time: the few addresses stand for many.
    list->T_AD00001->FetchBlock = 1;
    list->LoadAddressList();
    MainConnector.MaxRecords = maxRecords;
    QVERIFY(!list->T_AD00001->AllFetched());
    QVERIFY(list->Grid1TableView->GridMode());
    // No count until the one that decides grid mode came (on a connection
    // of its own); above the limit the footer keeps the limit, the list
    // stays in grid mode, and nothing fetches the rows past its window (the
    // cards of the level not shown neither).
    QVERIFY(all > 2);
    QCOMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QString());
    QTRY_COMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: > 2"));
    QVERIFY(list->Grid1TableView->GridMode());
}

// A search that few addresses match, made again: the statements the window
// asks for it (prepared on the window's thread) are the search form of the
// word with the state of the search pieces, the pieces' counts and the right
// to write the table, all kept prepared (the list's select, the same text,
// stays prepared). The table's key is known from the last opening, and the
// rows, fetched whole, are counted without a statement of their own.
void TestAddressList::searchOfFewAsksTheDatabaseOnlyWhatItNeeds()
{
    IBTransaction* tr = m_db->Transaction();
    for (const QString& name : {QStringLiteral("Zzselten eins"), QStringLiteral("Zzselten zwei"), QStringLiteral("Zzselten drei")})
        InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    // The search pieces written whole, as an upgrade writes them.
    IBSQL::Exec(tr, QStringLiteral("execute procedure P_AD00090B(null)"));
    tr->CommitRetaining();
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzselten"));
    list->LoadAddressList();
    QTRY_COMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 3"));
    const quint64 before = IBSQL::PreparedCount();
    // Closed and opened again, the list's views are reset once, to the new
    // rows (not first to the closed list).
    int resets = 0;
    const QMetaObject::Connection counting =
        QObject::connect(list->T_AD00001, &TDataSet::dataReset, [&resets] { ++resets; });
    list->LoadAddressList();
    QObject::disconnect(counting);
    QCOMPARE(resets, 1);
    QCoreApplication::processEvents();
    const quint64 prepared = IBSQL::PreparedCount() - before;
    QCOMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 3"));
    QCOMPARE(Shown(list).size(), 3);
    // The window keeps the words' statements prepared, the program the
    // check of the right to write: the same search again prepares nothing.
    QCOMPARE(prepared, quint64(0));
    // Kept statements answer for the words they are given now: a word of
    // as many pieces that no address holds, then the first one again.
    list->EditNameFilter->setText(QStringLiteral("zzseltem"));
    list->LoadAddressList();
    QTRY_COMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 0"));
    QCOMPARE(Shown(list).size(), 0);
    list->EditNameFilter->setText(QStringLiteral("zzselten"));
    list->LoadAddressList();
    QTRY_COMPARE(list->Grid1TableView->FooterText(QStringLiteral("CALC_NameLayout")), QStringLiteral("Anzahl: 3"));
    QCOMPARE(Shown(list).size(), 3);
}

// A list above the record limit (grid mode): Ctrl+End goes to the last
// address and Ctrl+Home to the first, round after round, and meanwhile the
// list holds about one window of rows, not the rows read on the way. Once
// the first Ctrl+End has counted the addresses, each later one reads the
// last window and nothing after it (the rows after the last address were
// asked for again and again, and the database walked the tenant's whole
// index to find none).
void TestAddressList::largeListGoesToItsEndsHoldingAWindow()
{
    TAD_AddressList_Form* list = OpenLargeList();
    QVERIFY(list);
    IBTransaction* tr = m_db->Transaction();
    const int first = IBSQL::SelectValue(tr, QStringLiteral("select min(ADRNUM) from T_AD00001 where MANDAT = 1")).toInt();
    const int last = IBSQL::SelectValue(tr, QStringLiteral("select max(ADRNUM) from T_AD00001 where MANDAT = 1")).toInt();
    TGridBandedTableView* view = list->Grid1TableView;
    QVERIFY(view->GridMode());
    IBTable* table = list->T_AD00001;
    const int number = table->FieldByName(QStringLiteral("ADRNUM"))->Index();
    // The address of the record and of the row the list focuses, selected
    // alone.
    const auto focused = [&] {
        const QModelIndex current = view->currentIndex();
        const int row = view->ViewModel()->DataSetRow(current.row());
        const bool alone = view->selectionModel()->isSelected(current) && view->selectionModel()->selectedRows().size() == 1;
        return std::pair(table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                         alone ? table->RowValue(row, number).toInt() : -1);
    };
    const auto reads = [&] { return KcTest::IndexedReads(m_db->Database(), QStringLiteral("T_AD00001")); };
    for (int round = 0; round < 12; ++round) {
        const qint64 readBefore = reads();
        const qint64 fetchedBefore = table->FetchedRows();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(focused(), std::pair(last, last));
        if (round > 0) {
            QVERIFY2(table->FetchedRows() - fetchedBefore <= LargeListLimit,
                     qPrintable(QString::number(table->FetchedRows() - fetchedBefore)));
            QVERIFY2(reads() - readBefore <= LargeListLimit + 2, qPrintable(QString::number(reads() - readBefore)));
        }
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(focused(), std::pair(first, first));
        QVERIFY2(table->RecordCount() <= LargeListLimit + LargeListLimit / 4,
                 qPrintable(QString::number(table->RecordCount())));
    }
}

// "Privat" = "Ja" chosen in the filter panel, and the reload it starts
// stopped at once: the panel, the stored choice, the list and its address
// are as before, and the user is told once, in a notice.
void TestAddressList::stoppedFilterChangePutsTheListBack()
{
    IBTransaction* tr = m_db->Transaction();
    QList<int> numbers;
    for (const QString& name : {QStringLiteral("Zzzurück eins"), QStringLiteral("Zzzurück zwei"), QStringLiteral("Zzzurück drei")})
        numbers << InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    tr->CommitRetaining();
    // The yes/no list of the program's data module, as the login fills it
    // (the module is made after the items here).
    DB_InterbaseLocal_Form->OpenLocal();
    FilterPRIVAT_1->DataSet = FilterPRIVAT_1->TextDataSet = DB_InterbaseLocal_Form->T_YESNO;
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QSet<int> all = Shown(list);
    QVERIFY(all.contains(numbers[1]));
    QVERIFY(list->T_AD00001->Locate(QStringLiteral("ADRNUM"), numbers[1]));
    const QModelIndex privat = PanelCell(list, QStringLiteral("PRIVAT_1"));
    QVERIFY(privat.isValid());
    const QString shown = privat.data().toString();
    InstallLongWorkWindow();
    IBLongWork::ShowAfterMs = 0;
    KcTest::AbbrechenWhenShown stop;
    KcTest::BoxAnswerer boxes;
    // "Ja" ticked in the value dialog and confirmed.
    bool ticked = false;
    KcTest::OnNextModal([&ticked](QWidget* dialog) {
        auto* form = static_cast<TGlobal_FilterTable_Form*>(dialog);
        QAbstractItemModel* m = form->Grid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QLatin1String("T"))
                ticked = m->setData(m->index(r, 3), Qt::Checked, Qt::CheckStateRole);
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
    });
    QTableView* panel = PanelGrid(list);
    const QRect cell = panel->visualRect(privat);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QVERIFY(ticked);
    QCOMPARE(stop.Clicks, 1);
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Suche wurde abgebrochen.")});
    QCOMPARE(boxes.Icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QCOMPARE(PanelCell(list, QStringLiteral("PRIVAT_1")).data().toString(), shown);
    QVERIFY(FilterPRIVAT_1->Values.isEmpty());
    {
        const auto reg = OpenRegistry();
        QCOMPARE(ReadRegString(*reg, TGlobal_FilterRegistry_Form::FilterSection(FilterPRIVAT_1), QStringLiteral("Values")),
                 QString());
    }
    QVERIFY(list->T_AD00001->Active());
    QCOMPARE(list->T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), numbers[1]);
    QCOMPARE(Shown(list), all);
    // The next load does not filter by the choice given up either.
    list->LoadAddressList();
    QCOMPARE(Shown(list), all);
}

// The list opened with "Privat" = "Ja" remembered, its first load stopped at
// once: the scan is not run again; the list stays closed as it was before,
// with the remembered choice in the panel, and the user is told once.
void TestAddressList::stoppedFirstLoadStopsAndKeepsTheChoice()
{
    IBTransaction* tr = m_db->Transaction();
    const int own = InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {QStringLiteral("Zzprivat")});
    IBSQL::Exec(tr, QStringLiteral("update T_AD00001 set PRIVAT = 'T' where MANDAT = 1 and ADRNUM = :A"),
                {{QStringLiteral("A"), own}});
    tr->CommitRetaining();
    FilterPRIVAT_1->Values = {QStringLiteral("T")};
    Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterPRIVAT_1);
    InstallLongWorkWindow();
    IBLongWork::ShowAfterMs = 0;
    KcTest::AbbrechenWhenShown stop;
    KcTest::BoxAnswerer boxes;
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    QCOMPARE(stop.Clicks, 1);
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Die Suche wurde abgebrochen.")});
    QCOMPARE(boxes.Icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QVERIFY(!list->T_AD00001->Active());
    QCOMPARE(FilterPRIVAT_1->Values, QStringList{QStringLiteral("T")});
    QVERIFY(!FilterPRIVAT_1->Query.isEmpty());
    QCOMPARE(PanelCell(list, QStringLiteral("PRIVAT_1")).data().toString(), FilterPRIVAT_1->DisplayText());
    // Asked again, the list loads with the choice.
    list->LoadAddressList();
    QCOMPARE(Shown(list), QSet<int>{own});
}

// "Suchen" on the last address of a large list reads every column of the
// list first; stopped at once, the list stays on the last address, no
// search dialog comes, and the user is told once, in a notice.
void TestAddressList::stoppedReadingForTheFindKeepsTheAddress()
{
    TAD_AddressList_Form* list = OpenLargeList();
    QVERIFY(list);
    const int last = IBSQL::SelectValue(m_db->Transaction(), QStringLiteral("select max(ADRNUM) from T_AD00001 where MANDAT = 1"))
                         .toInt();
    TGridBandedTableView* view = list->Grid1TableView;
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    IBTable* table = list->T_AD00001;
    QCOMPARE(table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), last);
    InstallLongWorkWindow();
    IBLongWork::ShowAfterMs = 0;
    KcTest::AbbrechenWhenShown stop;
    KcTest::BoxAnswerer boxes;
    QTest::keyClick(view, Qt::Key_F10);
    QCOMPARE(stop.Clicks, 1);
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Der Vorgang wurde abgebrochen.")});
    QCOMPARE(boxes.Icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    QVERIFY(!Global_Find_Form || !Global_Find_Form->isVisible());
    QCOMPARE(table->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), last);
    QCoreApplication::processEvents();
    const QModelIndex current = view->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(view->ViewModel()->DataSetRow(current.row()), table->CurrentRow());
}

// Two selected addresses, pressed on in the name column (fixed at the left
// edge, a view of its own) and moved: the list starts a drag of both, and
// the selection stays, as a drop on a collection expects.
void TestAddressList::pressOnSelectedRowsDragsThem()
{
    IBTransaction* tr = m_db->Transaction();
    for (const QString& name : {QStringLiteral("Zzdrag eins"), QStringLiteral("Zzdrag zwei"), QStringLiteral("Zzdrag drei")})
        InsertNewAddressRow(tr, 1, -1, QStringLiteral("SYSDBA"), {name});
    tr->CommitRetaining();
    TAD_AddressList_Form* list = Open();
    QVERIFY(list);
    list->EditNameFilter->setText(QStringLiteral("zzdrag"));
    list->LoadAddressList();
    list->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    TGridBandedTableView* view = list->Grid1TableView;
    QTRY_COMPARE(view->model()->rowCount(), 3);
    auto* fixed = view->findChild<QTableView*>(view->objectName() + QStringLiteral("Fixed"));
    QVERIFY(fixed && fixed->isVisible());
    int column = 0;
    while (fixed->isColumnHidden(column))
        ++column;
    QWidget* port = fixed->viewport();
    const QPoint first = fixed->visualRect(fixed->model()->index(0, column)).center();
    const QPoint second = fixed->visualRect(fixed->model()->index(1, column)).center();
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, second);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);

    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseMove(port, first + QPoint(0, 2 * QApplication::startDragDistance()));
    // The window system here ends a drag at once; the drag object stays
    // until the next turn of the event loop.
    QDrag* drag = view->findChild<QDrag*>();
    QVERIFY(drag);
    TGridDragRecords records;
    QVERIFY(ReadGridRecords(drag->mimeData(), records));
    QCOMPARE(records.Rows.size(), 2);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, first + QPoint(0, 2 * QApplication::startDragDistance()));
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
}

KC_TEST_MAIN(TestAddressList)
#include "tst_addresslist.moc"
