// The sixteen periods of the charts of offers and invoices: the rows of a
// view (month 12 carrying 12 to 16, the carry-forward, the divisors, the
// sign turned twice), the series of a year from its sums, and the turnover
// chart of an address with invoices in two years compared by quarter,
// opened through the program's own registration.
#include "addresses/support/AddressTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/TestMain.h"

#include "core/services/InvoiceService.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/MemTable.h"
#include "sales/SalesRegistration.h"
#include "sales/charts/FK_Periods.h"
#include "sales/charts/FK_Turnover.h"
#include "sales/charts/Global_Graph16.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

// Periods 1..16 with the values 1..16 (series A) and 100 times that (B).
TPeriodSeries Numbered(int factor)
{
    // The sums are multiplied by the factor, so Numbered(100) gives 100 for period 1 and 1600 for
    // period 16, and a value taken from the wrong series shows at once.
    QMap<int, Money> sums;
    for (int p = 1; p <= 16; ++p)
        sums[p] = Money::FromInt(p * factor);
    TPeriodSeries s = TurnoverSeries(sums);
    // The carry-forward is no part of the sums and is set separately. At 1000 times the factor it
    // exceeds the total of all sixteen periods (136 times the factor), so any expected value it
    // leaked into would differ.
    s.VORTR = Money::FromInt(1000 * factor);
    return s;
}

QStringList Texts(const QList<TPeriodRow>& rows)
{
    // One row becomes "caption:amount/running total". An amount that is not valid is written as
    // "-", which keeps a row without an amount apart from one whose amount is zero.
    QStringList texts;
    for (const TPeriodRow& r : rows)
        texts << QStringLiteral("%1:%2/%3").arg(r.Caption, r.VALAMO.isValid() ? r.VALAMO.toString() : "-",
                                               r.VALAKU.toString());
    return texts;
}

} // namespace

// Qt Test calls each slot that has a partner named with "_data" once per row of that partner. The
// class has no members, so the slots share no state through it, and only the turnover test opens a
// database.
class TestPeriods : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void showPeriod_data();
    void showPeriod();
    void turningTwiceRestores();
    void seriesFromSums();
    void turnoverOfTwoYearsByQuarter();
    void barsCarryTheirValuesInTheChosenFormat_data();
    void barsCarryTheirValuesInTheChosenFormat();
};

// The expected texts follow from the values 1 to 16: the number before the slash belongs to the
// row's own periods, the one after it is the running total.
void TestPeriods::showPeriod_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("vortrag");
    QTest::addColumn<bool>("peri16");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("last");
    QTest::addColumn<int>("count");
    // 12 + 13 + 14 + 15 + 16 = 70 for the last row, and 1 to 16 add up to 136.
    QTest::newRow("months: 12 carries 12..16") << "MO" << false << false << 0 << QStringList{"01:1/1"}
                                               << QStringList{"12:70/136"} << 12;
    QTest::newRow("months 13 to 16") << "MO" << false << true << 0 << QStringList{"01:1/1"}
                                     << QStringList{"16:16/136"} << 16;
    // The carry-forward is a row of its own, hence 13 rows, and is not added to the running total:
    // month 1 still shows 1/1.
    QTest::newRow("carry-forward first") << "MO" << true << false << 0 << QStringList{"Vortrag:-/1000", "01:1/1"}
                                         << QStringList{"12:70/136"} << 13;
    // Quarter 1 is 1 + 2 + 3 = 6. Quarter 4 takes periods 10 to 16, which makes 91.
    QTest::newRow("quarters") << "QU" << false << false << 0 << QStringList{"Quartal 1:6/6"}
                              << QStringList{"Quartal 4:91/136"} << 4;
    // Periods 1 to 6 give 21 and periods 7 to 16 give 115. Format 3 divides both by 1000, and the
    // running total as well.
    QTest::newRow("half-years in thousands") << "HJ" << false << false << 3 << QStringList{"Halbjahr 1:0.021/0.021"}
                                             << QStringList{"Halbjahr 2:0.115/0.136"} << 2;
}

void TestPeriods::showPeriod()
{
    QFETCH(QString, view);
    QFETCH(bool, vortrag);
    QFETCH(bool, peri16);
    QFETCH(int, format);
    QFETCH(QStringList, first);
    QFETCH(QStringList, last);
    QFETCH(int, count);
    TPeriodOptions options;
    options.Vortrag = vortrag;
    options.Peri16 = peri16;
    options.Format = format;
    const QStringList rows = Texts(ShowPeriod(view, options, Numbered(1), Numbered(100)));
    QCOMPARE(rows.size(), count);
    QCOMPARE(rows.mid(0, first.size()), first);
    QCOMPARE(rows.mid(rows.size() - last.size()), last);
}

void TestPeriods::turningTwiceRestores()
{
    TGlobal_Graph16_Form form;
    form.LoadData("Titel", true, 0, QString(), "T", "2025", "2026", Numbered(1), Numbered(2));
    // Reads the table anew at each call, so every comparison sees the rows as they are after the
    // latest turn. Columns 2 and 5 hold the amounts of the two series, 1 and 2 in month 1.
    const auto values = [&form] {
        QStringList v;
        for (int row = 0; row < form.dxMemData->RecordCount(); ++row)
            v << form.dxMemData->RowValue(row, 2).toString() + "/" + form.dxMemData->RowValue(row, 5).toString();
        return v;
    };
    const QStringList handed = values();
    QCOMPARE(handed.first(), QString("1/2"));
    form.EditValueTurn->setChecked(true);
    QCOMPARE(values().first(), QString("-1/-2"));
    form.EditValueTurn->setChecked(false);
    QCOMPARE(values(), handed);
}

void TestPeriods::seriesFromSums()
{
    // Only months 2, 10 and 14 have values; the others are zeros.
    const TPeriodSeries s = TurnoverSeries({{2, Money::FromInt(5)}, {10, Money::FromInt(7)}, {14, Money::FromInt(3)}});
    // Generic because the quarter and half-year arrays differ in length. The integer division
    // would drop decimals, but the sums used here are whole numbers.
    const auto whole = [](const auto& values) {
        std::vector<qint64> v;
        for (const Money& m : values)
            v.push_back(m.Units() / Money::One);
        return v;
    };
    QCOMPARE(s.MO_MO[0], Money());
    QCOMPARE(s.KU_MO[15], Money::FromInt(15));
    // Month 14 counts in the last quarter and the second half-year: 7 + 3 = 10, and with the 5 of
    // month 2 the running total ends at 15.
    QCOMPARE(whole(s.MO_QU), (std::vector<qint64>{5, 0, 0, 10}));
    QCOMPARE(whole(s.KU_QU), (std::vector<qint64>{5, 5, 5, 15}));
    QCOMPARE(whole(s.MO_HJ), (std::vector<qint64>{5, 10}));
    QCOMPARE(whole(s.KU_HJ), (std::vector<qint64>{5, 15}));
}

void TestPeriods::turnoverOfTwoYearsByQuarter()
{
    KcTest::AddressDb db;
    for (const char* sql :
         {"insert into T_AD00001 (MANDAT, ADRNUM, FIRNAM) values (1, 7, 'Kunde')",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 1, 'REC', 'VER', 'REC_OFF', '2025-02-10', 100, 7)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 2, 'REC', 'VER', 'REC_OFF', '2026-11-03', 250, 7)",
          "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, FAKDAT, EINNET, ADRNUM) "
          "values (1, 3, 'ANG', 'VER', 'ANG_OFF', '2026-01-03', 40, 7)",
          "execute procedure P_SY00001A(2025, 2026)"})
        KcTest::ExecCommitted(db.Transaction(), QString::fromUtf8(sql));
    // Has to come before the call through Services::Invoices() below, which is to reach the dialog
    // registered here.
    RegisterSalesSubsystem();
    // The dialog, then the chart window it opens (quarters), then the
    // dialog again, still open for another choice.
    QStringList seen;
    QString title;
    // 0: dialog not filled in yet; 1: waiting for the chart; 2: chart read, dialog to be
    // cancelled; 3: done. The timer fires repeatedly while the same window is open, and the step
    // keeps each action from running twice.
    int step = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chart = qobject_cast<TGlobal_Graph16_Form*>(modal); chart && step == 1) {
            step = 2;
            chart->RadioQU->setChecked(true);
            QBarSet* a = chart->Series1->barSets().value(0);
            for (int q = 0; q < 4; ++q)
                seen << QString("%1:%2/%3")
                            .arg(chart->dxMemData->RowValue(q, 1).toString())
                            .arg(a->at(q))
                            .arg(chart->Series2->at(q).y());
            // Queued, so the click runs from the event loop after this slot has returned, not from
            // inside it.
            QMetaObject::invokeMethod(chart->BitBtnOK, &QPushButton::click, Qt::QueuedConnection);
        } else if (auto* dialog = qobject_cast<TFK_Turnover_Form*>(modal)) {
            if (step == 0) {
                step = 1;
                title = dialog->windowTitle();
                dialog->EditYEAR_1->setCurrentIndex(dialog->EditYEAR_1->findText("2025"));
                dialog->EditYEAR_2->setCurrentIndex(dialog->EditYEAR_2->findText("2026"));
                dialog->CheckDOBOTH->setChecked(true);
                QMetaObject::invokeMethod(dialog->BitBtnOK, &QPushButton::click, Qt::QueuedConnection);
            } else if (step == 2) {
                step = 3;
                QMetaObject::invokeMethod(dialog->BitBtnCancel, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    driver.start();
    // The dialogs are modal and hold this call until they close, so the timer must already be
    // running.
    Services::Invoices().ShowAddressTurnover(nullptr, "Kunde", 7);
    driver.stop();
    // Compared here and not in the timer's slot, where a failing QCOMPARE would only leave the
    // lambda. Quarter 1 pairs the 2025 invoice of 100 with the 2026 offer of 40.
    QCOMPARE(step, 3);
    QCOMPARE(title, QString("Angebote und Rechnungen: Kunde"));
    QCOMPARE(seen, QStringList({"Quartal 1:100/40", "Quartal 2:0/0", "Quartal 3:0/0", "Quartal 4:0/250"}));
}

// The values written on the bars follow the number format kind chosen, in
// the users' locale, each rounded once from the exact amount ("333.333" was
// Qt's own label of 333,33).
void TestPeriods::barsCarryTheirValuesInTheChosenFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("normal, no decimals") << 0 << "333.333" << "0";
    QTest::newRow("normal, one decimal") << 1 << "333.333,3" << "0,1";
    // The exact half in 0.125 goes down to 0,12, not up to 0,13.
    QTest::newRow("normal, two decimals") << 2 << "333.333,33" << "0,12";
    QTest::newRow("in thousands, no decimals") << 3 << "333" << "0";
    QTest::newRow("in thousands, one decimal") << 4 << "333,3" << "0,0";
}

void TestPeriods::barsCarryTheirValuesInTheChosenFormat()
{
    QFETCH(int, format);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The amounts are in months 1 and 2, so their labels are the first two of the first bar set.
    const TPeriodSeries a = TurnoverSeries({{1, *Money::FromText(u"333333.33")}, {2, *Money::FromText(u"0.125")}});
    TGlobal_Graph16_Form form;
    form.LoadData("Titel", true, format, QString(), "2026", a);
    // The months' values (the view and tab kept from an earlier use may be others).
    form.PageControlGraph->setCurrentIndex(0);
    form.ShowPeriod("MO");
    const TChartValueLabels* labels = TChartValueLabels::Of(form.Series1);
    QVERIFY(labels);
    // The outer index is the bar set, the inner one the bar. value() gives an empty text for a
    // missing label, so the comparison fails instead of reading out of range.
    QCOMPARE(labels->Texts().value(0).value(0), first);
    QCOMPARE(labels->Texts().value(0).value(1), second);
    // Qt's own labels give way.
    QVERIFY(!form.Series1->isLabelsVisible());
}

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
KC_TEST_MAIN(TestPeriods)
#include "tst_periods.moc"
