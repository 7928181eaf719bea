// The analysis windows against a real database, opened by their keys as
// the navigation opens them: the groups and captions of each grouping
// choice (inner joins dropping orphans, offers never summed), the months
// of a period (empty months listed, a month begun after the period's start
// left out), the shares, the focus across a new reading, the automatic
// update switched off, and the stored grouping restored without a load.
#include "addresses/support/AddressTestSupport.h"
#include "data/support/DataTestSupport.h"
#include "support/TestMain.h"
#include "toolkit/support/WorkingWindowHost.h"

#include "core/settings/Global_Settings.h"
#include "toolkit/print/Global_Export.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/analyses/AN_AddressMasterData.h"
#include "marketing/analyses/AN_ContactMasterData.h"
#include "marketing/analyses/AN_ContactMonth.h"
#include "marketing/analyses/AN_InvoiceMasterData.h"
#include "marketing/analyses/AN_InvoiceMonth.h"
#include "marketing/analyses/AN_MonthQueries.h"
#include "marketing/analyses/AN_ProjectState.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QChart>
#include <QFileDialog>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <QPieSeries>
#include <QPointer>
#include <QKeyEvent>
#include "platform/grid/ChartValueLabels.h"
#include "platform/ib/IBExact.h"

#include <QtTest>
#include <cmath>

namespace {

const QStringList Keys = {"AN_AddressMasterData", "AN_ContactMasterData", "AN_InvoiceMasterData", "AN_ContactMonth",
                          "AN_InvoiceMonth", "AN_ProjectState"};

// Addresses of tenant 1 by salutation: two "Herr", one "Frau", one without,
// one with 0 and one with a code no longer in the table; one of tenant 2;
// another user's private address with a contact and an invoice.
// Contacts of two addresses, of no address (-1) and of one that does not
// exist; invoices of three addresses and of none, and an offer.
const char* const Rows[] = {
    "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 1, 'Herr')",
    "insert into T_ST00100 (MANDAT, ANREDE, ANRTXT) values (1, 2, 'Frau')",
    "insert into T_ST00101 (MANDAT, KATEGO, KATTXT) values (1, 3, 'A-Kunde')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE, KATEGO) values (1, 10, -1, 'Kelm', 1, 3)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (1, 11, -1, 'Bauer', 1)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (1, 12, -1, 'Roth', 2)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, FIRNAM) values (1, 13, -1, 'Ohne GmbH')",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (1, 14, -1, 'Null', 0)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (1, 15, -1, 'Alt', 7)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (2, 10, -1, 'Fremd', 1)",
    "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE, PRIVAT, SYSUSR) "
    "values (1, 17, -1, 'Privat', 1, 'T', 'OTHER')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 104, 'ADR', 17, 17, '2025-03-20')",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 205, 'REC', 'VER', '2025-03-21', 17, 1, 1)",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 100, 'ADR', 10, 10, '2025-01-15')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 101, 'ADR', 12, 12, '2025-03-02')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 102, 'ADR', -1, -1, '2025-03-05')",
    "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT) values (1, 103, 'ADR', 99, 99, '2025-03-31')",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 200, 'REC', 'VER', '2025-01-20', 10, 100, 119)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 201, 'REC', 'VER', '2025-03-10', 12, 50, 59.5)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 202, 'ANG', 'VER', '2025-03-01', 10, 1000, 1190)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 203, 'REC', 'VER', '2025-03-12', -1, 77, 77)",
    "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
    "values (1, 204, 'REC', 'VER', '2025-02-03', 13, 10, 11.9)",
};

// The rows of an open dataset, each "field|field|..." in display text.
QStringList DataRows(TDataSet* iDataSet, const QStringList& iFields)
{
    QStringList rows;
    iDataSet->FetchAll();
    for (int row = 0; row < iDataSet->RecordCount(); ++row) {
        QStringList cells;
        for (const QString& name : iFields) {
            const TField* field = iDataSet->FieldByName(name);
            cells << field->DisplayTextOf(iDataSet->RowValue(row, field->Index()));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

int ChoiceIndex(const QList<TAN_GroupChoice>& iChoices, const QString& iValue)
{
    for (int i = 0; i < iChoices.size(); ++i)
        if (iValue == QLatin1String(iChoices[i].Value))
            return i;
    return -1;
}

// A date range item set as its value dialog sets it (the items start on
// the current year).
void SetPeriod(TDateArrayFilter* iItem, const QDate& iFrom, const QDate& iTo)
{
    iItem->ValueStart = iFrom;
    iItem->ValueEnd = iTo;
    Global_FilterRegistry_Form->SaveDateArrayFilterToRegistry(iItem);
}

void PressKey(TForm* iForm, int iKey)
{
    QKeyEvent key(QEvent::KeyPress, iKey, Qt::NoModifier);
    iForm->FormKeyDown(&key);
}

// What a bar chart shows, in words: its series and axes, each set's
// values and colour, the value axis, the category labels, the values
// written on the bars (shown or hidden) and the legend.
QStringList ShownBars(TCampaignChart& iChart)
{
    QChart* chart = iChart.Chart();
    QStringList shown{QStringLiteral("%1 series, %2 axes").arg(chart->series().size()).arg(chart->axes().size())};
    auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
    auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    auto* categories = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    if (!bars || !values || !categories)
        return shown << QStringLiteral("no bar chart");
    for (QBarSet* set : bars->barSets()) {
        QStringList numbers;
        for (int i = 0; i < set->count(); ++i)
            numbers << QString::number(set->at(i));
        shown << set->label() + QStringLiteral(" in ") + set->color().name() + QStringLiteral(": ") + numbers.join(' ');
    }
    shown << QStringLiteral("axis %1 to %2, %3 ticks").arg(values->min()).arg(values->max()).arg(values->tickCount());
    shown << QStringLiteral("labels ") + categories->categoriesLabels().join(',');
    const TChartValueLabels* written = TChartValueLabels::Of(bars);
    shown << QStringLiteral("values %1").arg(written && written->Visible() ? "shown" : "hidden");
    for (const QStringList& texts : written ? written->Texts() : QList<QStringList>())
        shown << texts.join(',');
    shown << QStringLiteral("legend %1").arg(chart->legend()->isVisible());
    return shown;
}

} // namespace

class TestAnalyses : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupsPerChoice_data();
    void groupsPerChoice();
    void monthsOfThePeriod_data();
    void monthsOfThePeriod();
    void valueSwitchRunsNoQuery();
    void exportWritesTheActivePage();
    void sharesRoundedHalfToEven_data();
    void sharesRoundedHalfToEven();
    void focusKeptAcrossANewReading();
    void automaticUpdateOff_data();
    void automaticUpdateOff();
    void storedGroupingRestoredWithoutALoad_data();
    void storedGroupingRestoredWithoutALoad();
    void barLabelsThatFit_data();
    void barLabelsThatFit();
    void barValuesInTheirFormat();
    void barValuesStandApart();
    void barsFilledAgainInPlace_data();
    void barsFilledAgainInPlace();
    void invoiceBarsFollowANewReading();
    void emptyBarsCountInWholeSteps();
    void stateBarsFollowEveryReading();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    template <class Form> Form* Open(const QString& iKey) { return m_host->Open<Form>(iKey); }

    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<KcData::DataModules> m_modules;
    std::unique_ptr<KcTest::WorkingWindowHost> m_host;
};

void TestAnalyses::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    for (const char* row : Rows)
        Exec(QString::fromUtf8(row));
    m_modules = std::make_unique<KcData::DataModules>(m_db->Database(), m_db->Transaction());
    CurrentMANDAT = 1;
    MANDATFilter = QStringLiteral("MANDAT = 1");
    DB_Interbase_Form->OpenTables();
    // The host makes the local data module of its own.
    delete DB_InterbaseLocal_Form;
    DB_InterbaseLocal_Form = nullptr;
    m_host = std::make_unique<KcTest::WorkingWindowHost>(RegisterMarketingSubsystem, Keys);
}

void TestAnalyses::cleanup()
{
    m_host.reset();
    m_modules.reset();
    m_db.reset();
}

// Per window and grouping: KEYVAL, caption, aggregate in the order of the
// values. Empty and 0 are two groups captioned "<Ohne>"; a code no longer
// in its table an empty caption (invoices: "Allgemein"); another tenant's
// rows, contacts and invoices without an existing address and offers are
// not counted, nor what belongs to another user's private address.
void TestAnalyses::groupsPerChoice_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("addresses by salutation")
        << "AN_AddressMasterData" << "ANREDE" << "A.ANREDE"
        << QStringList{"|<Ohne>|1", "0|<Ohne>|1", "1|Herr|2", "2|Frau|1", "7||1"};
    QTest::newRow("addresses by category")
        << "AN_AddressMasterData" << "KATEGO" << "A.KATEGO" << QStringList{"|<Ohne>|5", "3|A-Kunde|1"};
    QTest::newRow("contacts by their address's salutation")
        << "AN_ContactMasterData" << "ANREDE" << "B.ANREDE" << QStringList{"1|Herr|1", "2|Frau|1"};
    QTest::newRow("contacts by creator")
        << "AN_ContactMasterData" << "SYSUSR" << "A.CREUSR" << QStringList{"SYSDBA|SYSDBA|2"};
    QTest::newRow("contacts by result, none given")
        << "AN_ContactMasterData" << "ERGEBN" << "A.ERGEBN" << QStringList{"|<Ohne>|2"};
    QTest::newRow("invoices by salutation")
        << "AN_InvoiceMasterData" << "ANREDE" << "B.ANREDE"
        << QStringList{"|Allgemein|10,00", "1|Herr|100,00", "2|Frau|50,00"};
}

void TestAnalyses::groupsPerChoice()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expression);
    QFETCH(QStringList, rows);
    // The rights module's privacy condition as it stands for user KELM.
    PrivateFilterA = QStringLiteral(" and  ((A.SYSUSR = 'KELM') or  (A.PRIVAT = 'F')) ");
    auto* form = Open<TAN_MasterDataForm>(key);
    QVERIFY(form);
    const QList<TAN_GroupChoice>& choices = key == "AN_AddressMasterData"   ? AddressGroupChoices()
                                            : key == "AN_ContactMasterData" ? ContactGroupChoices()
                                                                            : InvoiceGroupChoices();
    form->RadioGroup->SetItemIndex(ChoiceIndex(choices, value));
    SetPeriod(FilterKONDAT_2, QDate(2000, 1, 1), QDate(2099, 12, 31));
    SetPeriod(FilterFAKDAT_1, QDate(2000, 1, 1), QDate(2099, 12, 31));
    form->UpdateReport();
    QCOMPARE(QString::fromUtf8(form->ActiveChoice().Expression), expression);
    const QStringList lines = form->Query->SQL().split('\n');
    QVERIFY(lines.contains(QStringLiteral("group by")));
    QCOMPARE(lines.at(lines.indexOf(QStringLiteral("group by")) + 1), expression);
    const QString aggregate = key == "AN_InvoiceMasterData" ? "KEYNET" : "KEYCNT";
    QCOMPARE(DataRows(form->Query, {"KEYVAL", "CALC_KEYTXT", aggregate}), rows);
    // The pie shows one slice per group, the chart its grouping.
    QCOMPARE(form->Chart1->Chart()->series().size(), 1);
    QCOMPARE(form->Chart1->Chart()->title(), form->RadioGroup->ItemCaption());
}

// Every month whose first day lies in the period is a row, with 0 where it
// has no contact; a period that begins after a month's first day leaves
// that month out, one that ends inside a month counts the whole month.
void TestAnalyses::monthsOfThePeriod_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("offersAndInvoices");
    QTest::newRow("whole months") << QDate(2025, 1, 1) << QDate(2025, 3, 31)
                                  << QStringList{"01.2025|1", "02.2025|0", "03.2025|4"}
                                  << QStringList{"01.2025||100,00", "02.2025||10,00", "03.2025|1.000,00|128,00"};
    QTest::newRow("begun mid-month, ended mid-month")
        << QDate(2025, 1, 2) << QDate(2025, 3, 4) << QStringList{"02.2025|0", "03.2025|4"}
        << QStringList{"02.2025||10,00", "03.2025|1.000,00|128,00"};
}

void TestAnalyses::monthsOfThePeriod()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, contacts);
    QFETCH(QStringList, offersAndInvoices);
    auto* contactForm = Open<TAN_ContactMonth_Form>("AN_ContactMonth");
    QVERIFY(contactForm);
    SetPeriod(FilterSYSDAT_1, from, to);
    contactForm->UpdateReport();
    QCOMPARE(DataRows(contactForm->T_KT00001, {"CALC_KONMON", "KONCNT"}), contacts);
    QVERIFY(contactForm->Chart1->Chart()->title().startsWith(QStringLiteral("Kontakte: ")));
    auto* invoiceForm = Open<TAN_InvoiceMonth_Form>("AN_InvoiceMonth");
    QVERIFY(invoiceForm);
    SetPeriod(FilterSYSDAT_1, from, to);
    invoiceForm->UpdateReport();
    QCOMPARE(DataRows(invoiceForm->T_FK00010ANG, {"CALC_FAKMON", "FAKNET", "LOOK_FAKNET"}), offersAndInvoices);
    QCOMPARE(MonthCaption(QVariant(12345)), QString("--"));
}

// "Brutto Betrag" switches the pie (the bars) to the gross sums from the
// rows held: no query runs, the grid keeps its columns.
void TestAnalyses::valueSwitchRunsNoQuery()
{
    auto* form = Open<TAN_InvoiceMasterData_Form>("AN_InvoiceMasterData");
    QVERIFY(form);
    SetPeriod(FilterFAKDAT_1, QDate(2000, 1, 1), QDate(2099, 12, 31));
    form->UpdateReport();
    const int generation = form->Query->SourceGeneration();
    const auto pieSum = [form] {
        double sum = 0;
        for (QAbstractSeries* series : form->Chart1->Chart()->series())
            sum += static_cast<QPieSeries*>(series)->sum();
        return sum;
    };
    QCOMPARE(pieSum(), 161.0);
    form->RadioGroup1->SetItemIndex(1);
    QCOMPARE(pieSum(), 191.4);
    QCOMPARE(form->Query->SourceGeneration(), generation);

    auto* months = Open<TAN_InvoiceMonth_Form>("AN_InvoiceMonth");
    QVERIFY(months);
    SetPeriod(FilterSYSDAT_1, QDate(2025, 3, 1), QDate(2025, 3, 31));
    months->UpdateReport();
    const int offers = months->T_FK00010ANG->SourceGeneration();
    months->RadioGroup->SetItemIndex(1);
    auto* bars = static_cast<QBarSeries*>(months->Chart1->Chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().value(0)->at(0), 1190.0);
    // The sums written with their cents, as the grid's footer writes them.
    QCOMPARE(TChartValueLabels::Of(bars)->Texts().value(0).value(0), QString("1.190,00"));
    QCOMPARE(TChartValueLabels::Of(bars)->Texts().value(1).value(0), QString("137,50"));
    QCOMPARE(months->T_FK00010ANG->SourceGeneration(), offers);
}

// "Exportieren" on the page "Verteilung" writes the chart as a picture,
// named after the main window's header.
void TestAnalyses::exportWritesTheActivePage()
{
    UserRIGEXP = true;
    TGlobal_Export_Form exporter;
    Global_Export_Form = &exporter;
    QTemporaryDir dir;
    auto* form = Open<TAN_AddressMasterData_Form>("AN_AddressMasterData");
    QVERIFY(form);
    QVERIFY(form->AdvFunctionPanel->Html().contains(QStringLiteral("<A href=\"Export\">")));
    form->PageControl->setCurrentWidget(form->TabGraph);
    form->Chart1->resize(400, 300);
    QString suggested;
    QTimer::singleShot(0, this, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        suggested = d->selectedFiles().value(0);
        d->selectNameFilter(d->nameFilters().value(2));
        d->selectFile(dir.filePath("verteilung"));
        QMetaObject::invokeMethod(d, "accept");
    });
    form->AdvFunctionPanelAnchorClick(QStringLiteral("Export"));
    Global_Export_Form = nullptr;
    QVERIFY(!QImage(dir.filePath("verteilung.png")).isNull());
    QVERIFY2(suggested.contains(m_host->Start()->LabelHeader->text()), qPrintable(suggested));
}

void TestAnalyses::sharesRoundedHalfToEven_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("share");
    QTest::newRow("a third") << "1" << "3" << "0.3333";
    QTest::newRow("two thirds") << "2" << "3" << "0.6667";
    QTest::newRow("half down to even") << "1" << "32" << "0.0312";
    QTest::newRow("half up to even") << "3" << "32" << "0.0938";
    QTest::newRow("the whole") << "7.5" << "7.5" << "1";
    QTest::newRow("zero total") << "5" << "0" << "0";
}

void TestAnalyses::sharesRoundedHalfToEven()
{
    QFETCH(QString, part);
    QFETCH(QString, total);
    QFETCH(QString, share);
    QCOMPARE(AnalysisShare(*Money::FromText(part), *Money::FromText(total)).PlainText(), share);
}

// The grid stays on the group it showed when the rows are read again, also
// where that group moves.
void TestAnalyses::focusKeptAcrossANewReading()
{
    auto* form = Open<TAN_AddressMasterData_Form>("AN_AddressMasterData");
    QVERIFY(form);
    QVERIFY(form->Query->Locate(QStringLiteral("KEYVAL"), 2));
    const auto focusedValue = [form] {
        const int row = form->Grid1View->FocusedDataSetRow();
        return row < 0 ? QVariant() : form->Query->RowValue(row, form->Query->FieldByName("KEYVAL")->Index());
    };
    QCOMPARE(focusedValue().toInt(), 2);
    Exec("insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, NACNAM, ANREDE) values (1, 16, -1, 'Neu', 1)");
    form->UpdateReport();
    QCOMPARE(form->Query->FieldByName("KEYVAL")->AsInteger(), 2);
    QCOMPARE(focusedValue().toInt(), 2);
}

// Off: the window opens empty with "Aktualisieren", F12 reads it, a change
// of the filter empties it again. On: it reads at once, without the link,
// and F12 does nothing.
void TestAnalyses::automaticUpdateOff_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestAnalyses::automaticUpdateOff()
{
    QFETCH(bool, autoUpdate);
    SettingAutoUpdateAN_Analyses = autoUpdate;
    auto* form = Open<TAN_ContactMonth_Form>("AN_ContactMonth");
    QVERIFY(form);
    QCOMPARE(form->T_KT00001->Active(), autoUpdate);
    QCOMPARE(form->Chart1->Chart()->title().isEmpty(), !autoUpdate);
    QCOMPARE(form->AdvFunctionPanel->Html().contains(QStringLiteral("<A href=\"Update\">")), !autoUpdate);
    // Without the export right neither "Drucken" and "Exportieren" nor their heading.
    QVERIFY(!form->AdvFunctionPanel->Html().contains(QStringLiteral("System")));
    const int generation = form->T_KT00001->SourceGeneration();
    PressKey(form, Qt::Key_F12);
    QVERIFY(form->T_KT00001->Active());
    QVERIFY(!form->Chart1->Chart()->title().isEmpty());
    QCOMPARE(form->T_KT00001->SourceGeneration() == generation, autoUpdate);
    // As a posted filter value runs it.
    form->AutoUpdateReport();
    QCOMPARE(form->T_KT00001->Active(), autoUpdate);
    QCOMPARE(form->Chart1->Chart()->title().isEmpty(), !autoUpdate);
}

// The stored grouping is chosen at creation without a load of its own: the
// one load at the end uses it (or none while the automatic update is off).
void TestAnalyses::storedGroupingRestoredWithoutALoad_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<int>("index");
    QTest::newRow("on, first") << true << 0;
    QTest::newRow("on, category") << true << 4;
    QTest::newRow("off, category") << false << 4;
}

void TestAnalyses::storedGroupingRestoredWithoutALoad()
{
    QFETCH(bool, autoUpdate);
    QFETCH(int, index);
    SettingAutoUpdateAN_Analyses = autoUpdate;
    WriteRegInteger(*OpenRegistry(), QStringLiteral("Forms\\AN_AddressMasterData_Form"), QStringLiteral("RadioIndex"),
                    index);
    auto* form = Open<TAN_AddressMasterData_Form>("AN_AddressMasterData");
    QVERIFY(form);
    QCOMPARE(form->RadioGroup->ItemIndex(), index);
    QCOMPARE(form->Query->SourceGeneration(), autoUpdate ? 1 : 0);
    if (autoUpdate)
        QVERIFY(form->Query->SQL().contains(QString::fromUtf8(AddressGroupChoices()[index].Expression) + " as KEYVAL"));
    // What the user chose is kept when the window closes.
    form->RadioGroup->SetItemIndex(2);
    form->PageControl->setCurrentIndex(1);
    form->close();
    QTRY_VERIFY(!m_host->Start()->GetChildForm());
    const auto reg = OpenRegistry();
    const QString section = QStringLiteral("Forms\\AN_AddressMasterData_Form");
    QCOMPARE(ReadRegInteger(*reg, section, QStringLiteral("RadioIndex"), -1), 2);
    QCOMPARE(ReadRegInteger(*reg, section, QStringLiteral("ActivePage"), -1), 1);
}

// A bar chart labels its categories only as densely as their captions fit
// side by side, each complete and under its own category, and writes the
// values on the bars only where a category is as wide as the widest value;
// a new width fits them again. A chart filled again leaves no axis behind.
void TestAnalyses::barLabelsThatFit_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("everyMonth");
    QTest::addColumn<bool>("values");
    QTest::newRow("a year, wide") << 12 << 1200 << true << true;
    QTest::newRow("a year, narrow") << 12 << 300 << false << false;
    QTest::newRow("the calendar's 41 years, wide") << 492 << 1200 << false << false;
}

void TestAnalyses::barLabelsThatFit()
{
    QFETCH(int, months);
    QFETCH(int, width);
    QFETCH(bool, everyMonth);
    QFETCH(bool, values);
    QStringList categories;
    QList<double> offers, invoices;
    for (int i = 0; i < months; ++i) {
        categories << MonthCaption(QVariant((2000 + i / 12) * 100 + i % 12 + 1));
        offers << 1000.0 * (i % 12 + 1);
        invoices << 123456.0;
    }
    TCampaignChart chart(QStringLiteral("Chart1"));
    chart.resize(width, 400);
    chart.show();
    // Filled at another width first: the labels follow the chart's width.
    chart.resize(width == 1200 ? 300 : 1200, 400);
    QCoreApplication::processEvents();
    FillBars(&chart, categories, {{"Angebote", offers, QColor()}, {"Rechnungen", invoices, QColor(128, 255, 0)}}, true);
    QPointer<QAbstractAxis> firstAxis = chart.Chart()->axes(Qt::Horizontal).value(0);
    FillBars(&chart, categories, {{"Angebote", offers, QColor()}, {"Rechnungen", invoices, QColor(128, 255, 0)}}, true);
    // (The same bars filled again keep their axis; one filled afresh
    // deletes it: barsFilledAgainInPlace.)
    QCOMPARE(chart.Chart()->axes(Qt::Horizontal).size(), 1);
    QVERIFY(firstAxis.isNull() || firstAxis == chart.Chart()->axes(Qt::Horizontal).value(0));
    chart.resize(width, 400);
    QTRY_COMPARE(chart.Chart()->plotArea().width() > width * 0.5, true);
    QTest::qWait(50);

    auto* axis = qobject_cast<QCategoryAxis*>(chart.Chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    const QStringList labels = axis->categoriesLabels();
    QCOMPARE(labels.size() == months, everyMonth);
    QVERIFY(!labels.isEmpty());
    const QFontMetricsF metrics(axis->labelsFont());
    const double plot = chart.Chart()->plotArea().width();
    for (const QString& label : labels) {
        // Complete captions, each under its own category, with room enough.
        const int month = int(categories.indexOf(label));
        QVERIFY2(month >= 0, qPrintable(label));
        const double at = axis->labelsPosition() == QCategoryAxis::AxisLabelsPositionCenter
                              ? axis->endValue(label) - 0.5
                              : axis->endValue(label);
        QCOMPARE(at, double(month));
        QVERIFY(metrics.horizontalAdvance(label) * labels.size() <= plot);
    }
    auto* bars = qobject_cast<QBarSeries*>(chart.Chart()->series().value(0));
    QVERIFY(bars);
    const TChartValueLabels* written = TChartValueLabels::Of(bars);
    QVERIFY(written);
    QVERIFY(!bars->isLabelsVisible());
    QCOMPARE(written->Visible(), values);
    QCOMPARE(bars->barSets().value(1)->at(months - 1), 123456.0);
    QCOMPARE(written->Texts().value(1).value(months - 1), QString("123.456"));
}

// The values on the bars are written as "#,##0" asks, in the users'
// locale, each from its exact value rounded once, half to even (Qt's own
// labels wrote "2978607.5").
void TestAnalyses::barValuesInTheirFormat()
{
    TCampaignChart chart(QStringLiteral("Chart1"));
    chart.resize(1200, 400);
    TChartBars bars{"Rechnungen", {2978607.5, 2978606.5, 0.5}, QColor(), {}};
    bars.Exact = {QVariant::fromValue(IBScaled{29786075000, 4}), QVariant::fromValue(IBScaled{29786065000, 4}),
                  QVariant::fromValue(IBScaled{5000, 4})};
    FillBars(&chart, {"Jan", "Feb", "Mär"}, {bars}, false);
    auto* series = qobject_cast<QBarSeries*>(chart.Chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(TChartValueLabels::Of(series)->Texts().value(0), QStringList({"2.978.608", "2.978.606", "0"}));
}

// The values written on the bars of a month never cover each other: the
// offers' "1.501,49" and the invoices' "2.333,34" of about the same height
// beside each other, low in a chart of a year whose other months reach far
// higher, each stand where they can be read.
void TestAnalyses::barValuesStandApart()
{
    QStringList categories;
    QList<double> offers, invoices;
    for (int i = 1; i <= 12; ++i) {
        categories << MonthCaption(QVariant(202500 + i));
        offers << (i == 1 ? 1501.49 : i == 6 ? 60000.0 : 900.0 + i);
        invoices << (i == 1 ? 2333.34 : i == 6 ? 58000.0 : 1000.0 + i);
    }
    TCampaignChart chart(QStringLiteral("Chart1"));
    chart.resize(1200, 400);
    chart.show();
    FillBars(&chart,
             categories,
             {{"Angebote", offers, QColor(), {}, QStringLiteral("#,##0.00")},
              {"Rechnungen", invoices, QColor(128, 255, 0), {}, QStringLiteral("#,##0.00")}},
             true);
    QTRY_VERIFY(chart.Chart()->plotArea().width() > 600);
    QTest::qWait(50);
    auto* bars = qobject_cast<QBarSeries*>(chart.Chart()->series().value(0));
    QVERIFY(bars);
    TChartValueLabels* written = TChartValueLabels::Of(bars);
    QVERIFY(written);
    QVERIFY(written->Visible());
    QCOMPARE(written->Texts().value(0).value(0), QString("1.501,49"));
    QCOMPARE(written->Texts().value(1).value(0), QString("2.333,34"));
    written->Place();
    const QList<QRectF> placed = written->PlacedRects();
    // The values of the year stand, each apart from the others.
    QCOMPARE(placed.size(), 24);
    for (int i = 0; i < placed.size(); ++i)
        for (int j = i + 1; j < placed.size(); ++j)
            QVERIFY2(!placed[i].intersects(placed[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
}

// A bar chart filled again with the same categories and series keeps its
// bars, axes and legend and takes the new values in place, a few changed
// values one by one, more at once; it then shows what a chart filled
// afresh with the same values shows (bars, value axis, category labels,
// value texts). Other categories or series, or a single series with many
// changes, fill it afresh, the earlier series and axis deleted.
void TestAnalyses::barsFilledAgainInPlace_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("sets");
    QTest::addColumn<int>("changed");
    QTest::addColumn<bool>("otherMonths");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("the calendar, unchanged") << 492 << 2 << 0 << false << true;
    QTest::newRow("the calendar, two months changed") << 492 << 2 << 2 << false << true;
    QTest::newRow("the calendar, every month changed") << 492 << 2 << 492 << false << true;
    QTest::newRow("a year with its values written, every month changed") << 12 << 2 << 12 << false << true;
    QTest::newRow("one series, two months changed") << 12 << 1 << 2 << false << true;
    QTest::newRow("one series, every month changed") << 12 << 1 << 12 << false << false;
    QTest::newRow("other months") << 12 << 2 << 0 << true << false;
}

void TestAnalyses::barsFilledAgainInPlace()
{
    QFETCH(int, months);
    const int width = 1200;
    QFETCH(int, sets);
    QFETCH(int, changed);
    QFETCH(bool, otherMonths);
    QFETCH(bool, inPlace);
    const auto categoriesFrom = [months](int year) {
        QStringList categories;
        for (int i = 0; i < months; ++i)
            categories << MonthCaption(QVariant((year + i / 12) * 100 + i % 12 + 1));
        return categories;
    };
    const auto series = [months, sets](int changes) {
        QList<TChartBars> all;
        for (int s = 0; s < sets; ++s) {
            TChartBars bars{s ? "Rechnungen" : "Angebote", {}, s ? QColor(128, 255, 0) : QColor(), {}};
            for (int i = 0; i < months; ++i) {
                // Changed values grow past the highest before: the axis follows.
                const qint64 value = (1000 + 10 * i + s) * 10000 + (i < changes ? qint64(20000 + i) * 10000 : 0);
                bars.Values << double(value) / 10000;
                bars.Exact << QVariant::fromValue(IBScaled{value, 4});
            }
            all << bars;
        }
        return all;
    };
    const QStringList before = categoriesFrom(2000);
    const QStringList after = otherMonths ? categoriesFrom(2001) : before;
    TCampaignChart chart(QStringLiteral("Chart1"));
    chart.resize(width, 400);
    chart.show();
    FillBars(&chart, before, series(0), sets > 1);
    QTRY_VERIFY(chart.Chart()->plotArea().width() > width * 0.5);
    QPointer<QAbstractSeries> firstSeries = chart.Chart()->series().value(0);
    QPointer<QAbstractAxis> firstAxis = chart.Chart()->axes(Qt::Horizontal).value(0);
    FillBars(&chart, after, series(changed), sets > 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!firstSeries.isNull(), inPlace);
    QCOMPARE(!firstAxis.isNull(), inPlace);

    TCampaignChart fresh(QStringLiteral("Chart1"));
    fresh.resize(width, 400);
    fresh.show();
    FillBars(&fresh, after, series(changed), sets > 1);
    QTRY_COMPARE(fresh.Chart()->plotArea(), chart.Chart()->plotArea());
    QCOMPARE(ShownBars(chart), ShownBars(fresh));
    // Both show the new values, the last month's too.
    auto* bars = qobject_cast<QBarSeries*>(chart.Chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().value(sets - 1)->at(months - 1), series(changed).last().Values.last());
}

// The month bars of the offers and invoices follow a new reading in place:
// an invoice written since shows in its month's bar, in the grid beside
// the offers and in the value written on the bar.
void TestAnalyses::invoiceBarsFollowANewReading()
{
    auto* form = Open<TAN_InvoiceMonth_Form>("AN_InvoiceMonth");
    QVERIFY(form);
    SetPeriod(FilterSYSDAT_1, QDate(2025, 1, 1), QDate(2025, 3, 31));
    form->Chart1->resize(1200, 400);
    form->UpdateReport();
    auto* bars = qobject_cast<QBarSeries*>(form->Chart1->Chart()->series().value(0));
    QVERIFY(bars);
    QPointer<QBarSeries> first = bars;
    const auto invoices = [&bars] {
        QStringList values;
        QBarSet* set = bars->barSets().value(1);
        for (int i = 0; set && i < set->count(); ++i)
            values << QString::number(set->at(i));
        return values;
    };
    QCOMPARE(invoices(), QStringList({"100", "10", "128"}));
    Exec("insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, ADRNUM, EINNET, EINBRT) "
         "values (1, 206, 'REC', 'VER', '2025-02-14', 11, 5, 5.95)");
    form->UpdateReport();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The same bars, not made again.
    QVERIFY(first);
    QCOMPARE(form->Chart1->Chart()->series().value(0), static_cast<QAbstractSeries*>(bars));
    QCOMPARE(invoices(), QStringList({"100", "15", "128"}));
    QCOMPARE(TChartValueLabels::Of(bars)->Texts().value(1), QStringList({"100,00", "15,00", "128,00"}));
    QCOMPARE(DataRows(form->T_FK00010ANG, {"CALC_FAKMON", "FAKNET", "LOOK_FAKNET"}),
             QStringList({"01.2025||100,00", "02.2025||15,00", "03.2025|1.000,00|128,00"}));
}

// A period without offers or invoices: the value axis counts 0 to 5 in
// whole steps, not 0 to 1 in tenths shown without decimals (0, 0, 0, 1, 1).
void TestAnalyses::emptyBarsCountInWholeSteps()
{
    QStringList categories;
    for (int i = 1; i <= 12; ++i)
        categories << MonthCaption(QVariant(202600 + i));
    TCampaignChart chart(QStringLiteral("Chart1"));
    chart.resize(1200, 400);
    FillBars(&chart, categories, {{"Angebote", QList<double>(12, 0.0), QColor()}}, true);
    auto* values = qobject_cast<QValueAxis*>(chart.Chart()->axes(Qt::Vertical).value(0));
    QVERIFY(values);
    QCOMPARE(values->min(), 0.0);
    QCOMPARE(values->max(), 5.0);
    QCOMPARE(values->tickCount(), 6);
}

// The project state bars show the values of each reading and measure, the
// axis reaching past the longest bar, also where the states stay the same
// and only their values change. The axis of the counts ticks on whole
// numbers, each written once (0, 1, 2, 3 and not 0, 1, 1, 2).
void TestAnalyses::stateBarsFollowEveryReading()
{
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, STATUS, ADRNUM, PLN_VERNET) values (1, 1, 'Eins', 'PLN', 10, 100)");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, STATUS, ADRNUM, PLN_VERNET) values (1, 2, 'Zwei', 'PLN', 10, 50)");
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, STATUS, ADRNUM, PLN_VERNET) values (1, 3, 'Drei', 'RUN', 11, 7000)");
    auto* form = Open<TAN_ProjectState_Form>("AN_ProjectState");
    QVERIFY(form);
    const auto bars = [form] {
        QStringList shown;
        auto* series = qobject_cast<QHorizontalStackedBarSeries*>(form->Chart1->Chart()->series().value(0));
        auto* axis = qobject_cast<QValueAxis*>(form->Chart1->Chart()->axes(Qt::Horizontal).value(0));
        if (!series || !axis)
            return shown;
        // The ticks as the axis writes them.
        QStringList ticks;
        for (int k = 0; k < axis->tickCount(); ++k) {
            const double at = axis->min() + k * (axis->max() - axis->min()) / qMax(1, axis->tickCount() - 1);
            const QString written = QString::asprintf(qPrintable(axis->labelFormat()), at);
            if (std::abs(at - std::round(at)) > 1e-9 || ticks.contains(written))
                shown << QStringLiteral("tick %1 written %2").arg(at).arg(written);
            ticks << written;
        }
        for (int i = 0; i < series->count(); ++i) {
            // One bar a state: its own value in its own row, 0 in the others.
            QBarSet* set = series->barSets().at(i);
            double others = 0;
            for (int j = 0; j < set->count(); ++j)
                others += j == i ? 0 : set->at(j);
            shown << QStringLiteral("%1=%2%3%4")
                         .arg(set->label())
                         .arg(set->at(i))
                         .arg(others == 0 ? QString() : QStringLiteral(" and more"))
                         .arg(set->at(i) < axis->max() ? QString() : QStringLiteral(" beyond the axis"));
        }
        return shown;
    };
    form->UpdateReport();
    QCOMPARE(bars(), QStringList({"Abgebrochen=0", "In Planung=2", "Läuft=1", "Abgeschlossen=0"}));
    form->TabControl->setCurrentIndex(1);
    QCOMPARE(bars(), QStringList({"Abgebrochen=0", "In Planung=150", "Läuft=7000", "Abgeschlossen=0"}));
    Exec("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, STATUS, ADRNUM, PLN_VERNET) values (1, 4, 'Vier', 'STO', 11, 90000)");
    form->UpdateReport();
    QCOMPARE(bars(), QStringList({"Abgebrochen=90000", "In Planung=150", "Läuft=7000", "Abgeschlossen=0"}));
    form->TabControl->setCurrentIndex(0);
    QCOMPARE(bars(), QStringList({"Abgebrochen=1", "In Planung=2", "Läuft=1", "Abgeschlossen=0"}));
}

KC_TEST_MAIN(TestAnalyses)
#include "tst_analyses.moc"
