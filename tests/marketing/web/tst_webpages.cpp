// The web pages against a real database, opened as the program opens
// them: a new page and the answers of "Abbrechen", another tenant's
// number, the rating and the note stored with every post, which addresses
// "Öffnen" hands to the desktop, the register of the tenant's pages, a
// page opened from a collection, and the page hits: a 14-day window with
// its weekends, a typed count making the day's row and its total, another
// domain's hits hidden, read-only without the insert privilege.
#include "addresses/support/AddressTestSupport.h"
#include "platform/grid/support/GridTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"
#include "platform/grid/GridChartView.h"
#include "toolkit/support/WorkingWindowHost.h"
#include "data/support/DataTestSupport.h"

#include "core/services/CampaignService.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "data/connection/DB_Interbase.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/web/IN_InternetData.h"
#include "marketing/web/IN_InternetEdit.h"
#include "marketing/web/IN_InternetEditView.h"
#include "marketing/web/IN_InternetList.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/IBModifyQuery.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/binding/DBRichEdit.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

namespace {

// A Monday.
const QDate FirstDay(2026, 12, 7);

} // namespace

class TestWebPages : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelOfANewPage_data();
    void cancelOfANewPage();
    void otherTenantsNumberMakesANewPage();
    void ratingAndNoteGoWithEveryPost();
    void openOnlyWebAddresses_data();
    void openOnlyWebAddresses();
    void registerAndCollectionOpenThePages();
    void fourteenDaysWithTheirWeekends();
    void typedCountMakesTheDayAndItsTotal();
    void otherDomainsHitsStayHidden();
    void readOnlyWithoutTheInsertPrivilege();
    void opensOnTheDomainOfTheLatestCalls();
    void chosenDomainWithoutCallsGivesWay_data();
    void chosenDomainWithoutCallsGivesWay();
    void overlongTextIsToldAndKept();
    void domainTextsHoldDomainNames();
    void countsAreWholeAndNotNegative_data();
    void countsAreWholeAndNotNegative();
    void keysAfterTheLastHourStayOnTheNextDay_data();
    void keysAfterTheLastHourStayOnTheNextDay();
    void ratingShowsItsStarsAlone();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    QStringList Rows(const QString& iSql) { return KcTest::CommittedRows(*m_db, iSql); }
    // The hits window of page 1 on domain iDomain, days FirstDay.. (iDays).
    std::unique_ptr<TIN_InternetEditView_Form> OpenHits(int iDomain, int iDays = 14)
    {
        auto form = std::make_unique<TIN_InternetEditView_Form>();
        FilterINTDOM_1->Values = {QString::number(iDomain)};
        FilterTIMSTR_1->ValueDate = FirstDay;
        FilterTIMDAY_1->ValueNumber = iDays;
        form->LoadINTNUM(1, QStringLiteral("Start"));
        return form;
    }
    std::unique_ptr<TDB_Interbase_Form> DomainsWithCalls();
    std::unique_ptr<TIN_InternetEditView_Form> OpenWithChosen(int iINTNUM, const QString& iChosen);
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestWebPages::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    Exec("execute procedure P_SY00001A(2026, 2027)");
    Exec("insert into T_ST00800 (MANDAT, INTGRP, INGTXT) values (1, 1, 'Shop')");
    Exec("insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTGRP, INTWEB) values (1, 1, 'Start', 1, 'https://example.org')");
    Exec("insert into T_IN00001 (MANDAT, INTNUM, INTTXT) values (2, 5, 'Fremd')");
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterMarketingSubsystem,
                                                         QStringList{QStringLiteral("IN_InternetList"),
                                                                     QStringLiteral("IN_MasterData")});
}

void TestWebPages::cleanup()
{
    m_host.reset();
    m_db.reset();
}

void TestWebPages::cancelOfANewPage_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Nein: gone") << int(QMessageBox::No) << false << false;
    QTest::newRow("Abbrechen: editor stays") << int(QMessageBox::Cancel) << true << true;
    QTest::newRow("Ja: kept") << int(QMessageBox::Yes) << false << true;
}

void TestWebPages::cancelOfANewPage()
{
    QFETCH(int, answer);
    QFETCH(bool, stays);
    QFETCH(bool, kept);
    TIN_InternetEdit_Form editor;
    QVERIFY(editor.LoadINTNUM(-1));
    const int number = editor.ActiveNumber();
    // Stored before anything is typed: active, rating 0, the creator.
    QCOMPARE(Rows(QStringLiteral("select ISACTI, BEWERT, CREUSR from T_IN00001 where MANDAT = 1 and INTNUM = %1").arg(number)),
             QStringList{"T|0|SYSDBA"});
    QCOMPARE(editor.windowTitle(), QString("Neue Internet Seite"));
    editor.show();
    KcTest::BoxAnswerer boxes({QMessageBox::StandardButton(answer)});
    editor.CancelClick();
    QCOMPARE(boxes.Texts, QStringList{"Seite speichern?"});
    QCOMPARE(editor.isVisible(), stays);
    QCOMPARE(Rows(QStringLiteral("select count(*) from T_IN00001 where MANDAT = 1 and INTNUM = %1").arg(number)),
             QStringList{kept ? "1" : "0"});
    editor.hide();
}

void TestWebPages::otherTenantsNumberMakesANewPage()
{
    TIN_InternetEdit_Form editor;
    QVERIFY(editor.LoadINTNUM(5));
    QVERIFY(editor.IsNewRecord());
    QVERIFY(editor.ActiveNumber() != 5 && editor.ActiveNumber() > 1);
    QCOMPARE(Rows("select MANDAT, INTTXT from T_IN00001 where INTNUM = 5"), QStringList{"2|Fremd"});
    QCOMPARE(Rows("select count(*) from T_IN00001 where MANDAT = 1"), QStringList{"2"});
}

void TestWebPages::ratingAndNoteGoWithEveryPost()
{
    TIN_InternetEdit_Form editor;
    QVERIFY(editor.LoadINTNUM(1));
    QVERIFY(editor.windowTitle().startsWith(QString("Internet Seite ändern")));
    QCOMPARE(editor.EditINTGRP->currentText(), QString("Shop"));
    editor.show();
    editor.EditNOTICE->setPlainText(QStringLiteral("Neue Preise"));
    const int three = editor.EditBEWERT->findData(3);
    editor.EditBEWERT->setCurrentIndex(three);
    emit editor.EditBEWERT->activated(three);
    // Both are in the database while the editor is still open.
    QCOMPARE(Rows("select BEWERT from T_IN00001 where MANDAT = 1 and INTNUM = 1"), QStringList{"3"});
    QVERIFY(Rows("select NOTICE from T_IN00001 where MANDAT = 1 and INTNUM = 1").value(0).contains("Neue Preise"));
    editor.OKClick();
    QCOMPARE(editor.Result(), int(DialogResult::OK));
}

void TestWebPages::openOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "" << "Keine Webseite eingetragen.";
    QTest::newRow("https") << "https://example.org/a?b=1" << "https://example.org/a?b=1" << "";
    QTest::newRow("no scheme") << "www.example.org" << "http://www.example.org" << "";
    QTest::newRow("a file") << "file:///etc/passwd" << "" << "Nur Adressen mit http oder https werden geöffnet.";
    QTest::newRow("a script") << "javascript:alert(1)" << "" << "Nur Adressen mit http oder https werden geöffnet.";
    QTest::newRow("a program") << "/usr/bin/xterm" << "" << "Nur Adressen mit http oder https werden geöffnet.";
    QTest::newRow("spaces in the path") << "https://example.org/neue Seite?q=a b" << "https://example.org/neue%20Seite?q=a%20b"
                                        << "";
    // A server's name holds 253 characters at most.
    const QString longest = QString("abcdefghi.").repeated(25) + "xde";
    QTest::newRow("the longest server name") << "https://" + longest + "/a" << "https://" + longest + "/a" << "";
    QTest::newRow("a server name too long")
        << "https://x" + longest + "/a" << ""
        << "\"https://x" + longest + "/a\" ist keine gültige Webadresse: der Name des Servers ist länger als 253 "
           "Zeichen.";
    QTest::newRow("a space in the server's name")
        << "https://exam ple.org/a" << ""
        << "\"https://exam ple.org/a\" ist keine gültige Webadresse: der Name des Servers fehlt oder enthält Zeichen "
           "wie Leerzeichen, die in ihm nicht stehen dürfen.";
}

void TestWebPages::openOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    TIN_InternetEdit_Form editor;
    QVERIFY(editor.LoadINTNUM(1));
    QStringList urls;
    editor.OpenUrl = [&urls](const QUrl& u) {
        urls << QString::fromUtf8(u.toEncoded());
        return true;
    };
    editor.EditINTWEB->setText(address);
    KcTest::BoxAnswerer boxes;
    editor.OpenWebAddress();
    QCOMPARE(urls, opened.isEmpty() ? QStringList{} : QStringList{opened});
    QCOMPARE(boxes.Texts, message.isEmpty() ? QStringList{} : QStringList{message});
}

void TestWebPages::registerAndCollectionOpenThePages()
{
    auto* list = m_host->Open<TIN_InternetList_Form>(QStringLiteral("IN_InternetList"));
    QVERIFY(list);
    QCOMPARE(list->T_IN00001->RecordCount(), 1);
    QCOMPARE(list->CurrentINTTXT(), QString("Start"));
    QCOMPARE(list->T_IN00001->FieldByName("INGTXT")->AsString(), QString("Shop"));
    list->close();
    // A page among a collection's elements opens in its editor.
    KcData::ModalDriver<TIN_InternetEdit_Form> driver([](TIN_InternetEdit_Form* e) {
        QCOMPARE(e->EditINTTXT->text(), QString("Start"));
        e->OKClick();
    });
    QCOMPARE(Services::Campaigns().EditWebPage(nullptr, 1), int(DialogResult::OK));
    QCOMPARE(driver.Count, 1);
}

void TestWebPages::fourteenDaysWithTheirWeekends()
{
    const auto form = OpenHits(1);
    QCOMPARE(form->windowTitle(), QString("Aufrufe: Start"));
    IBModifyQuery* hits = form->T_IN00010;
    QCOMPARE(hits->RecordCount(), 14);
    QList<int> highlighted;
    const int day = hits->FieldByName("SYSDAT")->Index();
    for (int row = 0; row < hits->RecordCount(); ++row)
        if (IsPageHitsWeekend(hits->RowValue(row, day).toDate()))
            highlighted << row;
    QCOMPARE(highlighted, (QList<int>{5, 6, 12, 13}));
    QCOMPARE(hits->FieldByName("SYSDAT")->AsDate(), FirstDay);
    QCOMPARE(hits->FieldByName("CALC_WOCTAG")->AsString(), QLocale().dayName(1, QLocale::LongFormat));
    // The chart of the daily totals has one series and no legend.
    QVERIFY(!form->Grid1ChartView->ChartLayout().Legend);
    // One day shows exactly the start day.
    const auto one = OpenHits(1, 1);
    QCOMPARE(one->T_IN00010->RecordCount(), 1);
}

void TestWebPages::typedCountMakesTheDayAndItsTotal()
{
    const auto form = OpenHits(1);
    IBModifyQuery* hits = form->T_IN00010;
    QVERIFY(hits->Locate(QStringLiteral("SYSDAT"), FirstDay.addDays(2)));
    QVERIFY(hits->FieldByName("INTGES")->IsNull());
    hits->Edit();
    hits->FieldByName("INT_10")->SetValue(7);
    hits->FieldByName("INT_11")->SetValue(5);
    hits->Post();
    QCOMPARE(Rows("select INTDAT, INT_10, INT_11, INT_12, INTGES from T_IN00010 where MANDAT = 1 and INTNUM = 1 and INTDOM = 1"),
             QStringList{FirstDay.addDays(2).toString(Qt::ISODate) + "|7|5|null|12"});
    // The row is read again: its total shows.
    QCOMPARE(hits->FieldByName("INTGES")->AsInteger(), 12);
}

void TestWebPages::otherDomainsHitsStayHidden()
{
    Exec(QStringLiteral("execute procedure P_IN00010A(1, 1, 2, '%1', 1,2,3,null,null,null,null,null,null,null,null,null,"
                        "null,null,null,null,null,null,null,null,null,null,null,null)")
             .arg(FirstDay.toString(Qt::ISODate)));
    const auto mine = OpenHits(1);
    QVERIFY(mine->T_IN00010->Locate(QStringLiteral("SYSDAT"), FirstDay));
    QVERIFY(mine->T_IN00010->FieldByName("INTGES")->IsNull());
    const auto other = OpenHits(2);
    QVERIFY(other->T_IN00010->Locate(QStringLiteral("SYSDAT"), FirstDay));
    QCOMPARE(other->T_IN00010->FieldByName("INTGES")->AsInteger(), 6);
}

void TestWebPages::readOnlyWithoutTheInsertPrivilege()
{
    Exec("grant select on T_IN00010 to KC_READER");
    Exec("grant select on T_SY00001 to KC_READER");
    const KcTest::ConnectedAs reader(*m_db, QStringLiteral("KC_READER"));
    const auto form = OpenHits(1);
    QVERIFY(form->T_IN00010->ModifySQL.isEmpty());
    QVERIFY(!form->Grid1TableView->Options().Editing);
    QCOMPARE(form->T_IN00010->RecordCount(), 14);
}

// Domains 2 "beispiel.de" and 3 "beispiel.com"; page 1 has calls on 3
// (first day, 5) and, later, on 2 (second day, 4); later still a day of 3
// counted 0 and calls on 9, a domain the tenant no longer has.
std::unique_ptr<TDB_Interbase_Form> TestWebPages::DomainsWithCalls()
{
    Exec("insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (1, 2, 'beispiel.de')");
    Exec("insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (1, 3, 'beispiel.com')");
    // The main data module's code tables, which the domain list is made of.
    auto data = std::make_unique<TDB_Interbase_Form>();
    DB_Interbase_Form = data.get();
    DB_Interbase_Form->SetConnection(MainConnector.Database, MainConnector.Transaction);
    DB_Interbase_Form->OpenTables();
    const auto calls = [this](int iDomain, const QDate& iDay, int iCount) {
        Exec(QStringLiteral("execute procedure P_IN00010A(1, 1, %1, '%2', %3,null,null,null,null,null,null,null,null,"
                            "null,null,null,null,null,null,null,null,null,null,null,null,null,null,null)")
                 .arg(iDomain)
                 .arg(iDay.toString(Qt::ISODate))
                 .arg(iCount));
    };
    calls(3, FirstDay, 5);
    calls(2, FirstDay.addDays(1), 4);
    calls(3, FirstDay.addDays(3), 0);
    calls(9, FirstDay.addDays(4), 8);
    return data;
}

// The hits window of the page opened as "Seiten Aufrufe" opens it, with the
// domain chosen before (none: empty).
std::unique_ptr<TIN_InternetEditView_Form> TestWebPages::OpenWithChosen(int iINTNUM, const QString& iChosen)
{
    auto form = std::make_unique<TIN_InternetEditView_Form>();
    FilterINTDOM_1->Values.clear();
    if (!iChosen.isEmpty())
        FilterINTDOM_1->Values << iChosen;
    FilterTIMSTR_1->ValueDate = FirstDay;
    FilterTIMDAY_1->ValueNumber = 14;
    form->LoadINTNUM(iINTNUM, QString());
    return form;
}

// Opened while no domain is chosen (as at first), the window does not stay
// empty: it chooses the domain of the page's latest calls that the tenant
// still has, shows its days and keeps it chosen; a page without calls opens
// on "<Ohne>" (calls not assigned to a domain).
void TestWebPages::opensOnTheDomainOfTheLatestCalls()
{
    const auto data = DomainsWithCalls();
    const auto unset = qScopeGuard([] { DB_Interbase_Form = nullptr; });
    {
        const auto form = OpenWithChosen(1, QString());
        QCOMPARE(FilterINTDOM_1->Values, QStringList{"2"});
        QCOMPARE(form->T_IN00010->RecordCount(), 14);
        QVERIFY(form->T_IN00010->Locate(QStringLiteral("SYSDAT"), FirstDay.addDays(1)));
        QCOMPARE(form->T_IN00010->FieldByName("INTGES")->AsInteger(), 4);
    }
    // Kept as the chosen domain: the next window opens on it.
    {
        TIN_InternetEditView_Form next;
        QCOMPARE(FilterINTDOM_1->Values, QStringList{"2"});
    }
    const auto none = OpenWithChosen(8, QString());
    QCOMPARE(FilterINTDOM_1->Values, QStringList{"-1"});
    QCOMPARE(none->T_IN00010->RecordCount(), 14);
}

void TestWebPages::chosenDomainWithoutCallsGivesWay_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("total"); // of the first day, -1: none
    QTest::newRow("chosen domain has calls of the page") << 1 << "3" << "3" << 5;
    QTest::newRow("<Ohne> chosen, the calls under a domain") << 1 << "-1" << "2" << -1;
    QTest::newRow("chosen domain without calls of the page") << 1 << "4" << "2" << -1;
    QTest::newRow("a page without any calls") << 8 << "3" << "3" << -1;
}

// "Seiten Aufrufe" of a page whose calls lie under another domain than the
// one chosen last opens on the domain of the page's latest calls, not on an
// empty window; a chosen domain that shows calls of the page stays.
void TestWebPages::chosenDomainWithoutCallsGivesWay()
{
    QFETCH(int, page);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(int, total);
    const auto data = DomainsWithCalls();
    const auto unset = qScopeGuard([] { DB_Interbase_Form = nullptr; });
    const auto form = OpenWithChosen(page, chosen);
    QCOMPARE(FilterINTDOM_1->Values, QStringList{shown});
    QCOMPARE(form->T_IN00010->RecordCount(), 14);
    QVERIFY(form->T_IN00010->Locate(QStringLiteral("SYSDAT"), FirstDay));
    if (total < 0)
        QVERIFY(form->T_IN00010->FieldByName("INTGES")->IsNull());
    else
        QCOMPARE(form->T_IN00010->FieldByName("INTGES")->AsInteger(), total);
    // A domain chosen in its place is kept as the chosen one.
    if (shown != chosen) {
        TIN_InternetEditView_Form next;
        QCOMPARE(FilterINTDOM_1->Values, QStringList{shown});
    }
}

// A text longer than its column (pasted) is not cut: the user is told, it
// stays in the field, nothing of it is stored, and the editor does not
// close until it is shortened.
void TestWebPages::overlongTextIsToldAndKept()
{
    TIN_InternetEdit_Form editor;
    QVERIFY(editor.LoadINTNUM(1));
    editor.show();
    const QString address = QStringLiteral("https://example.org/") + QString(4980, QLatin1Char('a'));
    editor.EditINTWEB->setFocus();
    editor.EditINTWEB->selectAll();
    editor.EditINTWEB->insert(address);
    QCOMPARE(editor.EditINTWEB->text(), address);
    {
        KcTest::BoxAnswerer boxes;
        emit editor.EditINTWEB->editingFinished();
        QCOMPARE(boxes.Texts, QStringList{"\"Aufruf\" ist zu lang: höchstens 500 Zeichen sind möglich. Der Text bleibt "
                                          "im Feld, bis Sie ihn kürzen."});
    }
    QCOMPARE(editor.EditINTWEB->text(), address);
    QCOMPARE(Rows("select INTWEB from T_IN00001 where MANDAT = 1 and INTNUM = 1"), QStringList{"https://example.org"});
    {
        KcTest::BoxAnswerer boxes;
        editor.OKClick();
        QCOMPARE(boxes.Texts.size(), 1);
    }
    QVERIFY(editor.isVisible());
    editor.EditINTWEB->setText(address.left(500));
    editor.EditINTWEB->setModified(true);
    editor.OKClick();
    QVERIFY(!editor.isVisible());
    QCOMPARE(Rows("select char_length(INTWEB) from T_IN00001 where MANDAT = 1 and INTNUM = 1"), QStringList{"500"});
}

// A domain is named as it is ("beispiel.de", up to 253 characters).
void TestWebPages::domainTextsHoldDomainNames()
{
    const QString longest = QString(249, QLatin1Char('x')) + QStringLiteral(".org");
    Exec("insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (1, 7, 'beispiel.de')");
    Exec(QStringLiteral("insert into T_ST00802 (MANDAT, INTDOM, INDTXT) values (1, 8, '%1')").arg(longest));
    QCOMPARE(Rows("select INDTXT from T_ST00802 where MANDAT = 1 and INTDOM in (7, 8) order by INTDOM"),
             (QStringList{"beispiel.de", longest}));
}

void TestWebPages::countsAreWholeAndNotNegative_data()
{
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative") << QVariant(-3)
                              << "'-3' ist kein gültiger Wert für das Feld '02 - 03 Uhr': der Wert darf nicht kleiner "
                                 "als 0 sein.";
    QTest::newRow("no number") << QVariant("abc") << "'abc' ist kein gültiger Wert für das Feld '02 - 03 Uhr'.";
}

// A typed count is refused with the hour as the column names it, when it
// is no number or below zero; the database refuses a negative count from
// any client. A count typed after a refused one is stored.
void TestWebPages::countsAreWholeAndNotNegative()
{
    QFETCH(QVariant, typed);
    QFETCH(QString, message);
    const auto form = OpenHits(1);
    IBModifyQuery* hits = form->T_IN00010;
    QVERIFY(hits->Locate(QStringLiteral("SYSDAT"), FirstDay));
    hits->Edit();
    QString refused;
    try {
        hits->FieldByName("INT_02")->SetValue(typed);
    } catch (const EIBError& e) {
        refused = e.Message();
    }
    QCOMPARE(refused, message);
    hits->Cancel();
    QCOMPARE(Rows("select count(*) from T_IN00010 where MANDAT = 1 and INTNUM = 1"), QStringList{"0"});
    QVERIFY_THROWS_EXCEPTION(EIBError, Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_02) "
                                            "values (1, 1, 1, '2026-12-07', -3)"));

    // Typed into the grid: told, the cell stays empty, and the count typed
    // next in the window is stored.
    TGridBandedTableView* grid = form->Grid1TableView;
    const int day = hits->CurrentRow();
    const auto cell = [&](const char* iField) {
        return grid->model()->index(day, grid->ColumnByFieldName(iField)->Index());
    };
    form->show();
    grid->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    KcTest::BoxAnswerer boxes;
    grid->setCurrentIndex(cell("INT_02"));
    KcTest::TypeIntoCell(grid, typed.toString());
    QTRY_COMPARE(boxes.Texts, QStringList{message});
    QCOMPARE(cell("INT_02").data().toString(), QString());
    grid->setCurrentIndex(cell("INT_03"));
    KcTest::TypeIntoCell(grid, "5");
    QTRY_COMPARE(Rows("select INT_02, INT_03 from T_IN00010 where MANDAT = 1 and INTNUM = 1"), QStringList{"null|5"});
    QCOMPARE(boxes.Texts.size(), 1);
}

void TestWebPages::keysAfterTheLastHourStayOnTheNextDay_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// After "23 - 24 Uhr" Enter and Tab go on to the next day's first hour,
// past the total; a digit typed on a total moves nothing: it searched the
// totals and went to another day, where the next keys overwrote its counts.
void TestWebPages::keysAfterTheLastHourStayOnTheNextDay()
{
    QFETCH(int, key);
    Exec(QStringLiteral("execute procedure P_IN00010A(1, 1, 1, '%1', 20,null,null,null,null,null,null,null,null,null,"
                        "null,null,null,null,null,null,null,null,null,null,null,null,null,null)")
             .arg(FirstDay.addDays(5).toString(Qt::ISODate)));
    const auto form = OpenHits(1);
    TGridBandedTableView* grid = form->Grid1TableView;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    KcTest::BoxAnswerer boxes;
    const auto cell = [&](int row, const char* iField) {
        return grid->model()->index(row, grid->ColumnByFieldName(iField)->Index());
    };
    const auto press = [](int iKey) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(iKey));
        QTest::qWait(20);
    };
    grid->setFocus();
    grid->setCurrentIndex(cell(2, "INTGES"));
    press(Qt::Key_2);
    QCOMPARE(grid->currentIndex(), cell(2, "INTGES"));
    grid->setCurrentIndex(cell(2, "INT_23"));
    press(Qt::Key_4);
    press(key);
    QCOMPARE(grid->currentIndex(), cell(3, "INT_00"));
    press(Qt::Key_3);
    press(Qt::Key_Return);
    QTRY_COMPARE(Rows("select INTDAT, INT_00, INT_23, INTGES from T_IN00010 where MANDAT = 1 and INTNUM = 1 "
                      "order by INTDAT"),
                 (QStringList{FirstDay.addDays(2).toString(Qt::ISODate) + "|null|4|4",
                              FirstDay.addDays(3).toString(Qt::ISODate) + "|3|null|3",
                              FirstDay.addDays(5).toString(Qt::ISODate) + "|20|null|20"}));
    QCOMPARE(boxes.Texts, QStringList());
}

// The register shows a page's rating as its stars alone; the stars are
// read out, printed and exported as "Bewertung" and the number.
void TestWebPages::ratingShowsItsStarsAlone()
{
    Exec("update T_IN00001 set BEWERT = 3 where MANDAT = 1 and INTNUM = 1");
    const TGlobal_Layout_Form layout;
    auto* list = m_host->Open<TIN_InternetList_Form>(QStringLiteral("IN_InternetList"));
    QVERIFY(list);
    TGridColumn* rating = list->Grid1View->ColumnByFieldName("BEWERT");
    const QModelIndex cell = list->Grid1View->model()->index(0, rating->Index());
    QCOMPARE(cell.data().toString(), QString());
    QCOMPARE(cell.data(Qt::DecorationRole).value<QPixmap>().toImage(),
             layout.ImageListStars.at(3).toImage());
    QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QString("Bewertung 3"));
    QCOMPARE(ColumnReadableText(rating, cell, cell.data().toString()), QString("Bewertung 3"));
}

KC_TEST_MAIN(TestWebPages)
#include "tst_webpages.moc"
