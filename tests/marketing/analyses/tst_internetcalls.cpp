// The statements of the web page call analysis against a real database:
// every day of the period has its row, with no sum on a day without hits;
// the domain, group and server conditions lower the sums but never remove
// a day; campaigns without a start date, outside the period or
// confidential to another user are not listed, several on one day are.
// The window: 0 calls on a day without hits, each campaign a point of
// height 10 on its start day.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "toolkit/support/WorkingWindowHost.h"

#include "core/util/Tenant.h"
#include "marketing/MarketingRegistration.h"
#include "marketing/analyses/AN_Internet.h"
#include "marketing/analyses/AN_InternetArea.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/ib/IBQuery.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QGraphicsSimpleTextItem>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>
#include "marketing/analyses/AN_InternetData.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QtTest>

class TestInternetCalls : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyDayOfThePeriod_data();
    void everyDayOfThePeriod();
    void campaignStartsOfThePeriod_data();
    void campaignStartsOfThePeriod();
    void windowShowsZeroDaysAndCampaignPoints();
    void longPeriodIsFilledInStrips();

private:
    void Exec(const QString& iSql) { KcTest::ExecCommitted(m_db->Transaction(), iSql); }
    QStringList Rows(const QStringList& iLines)
    {
        return KcTest::CommittedRows(*m_db, iLines.join(QLatin1Char('\n')));
    }
    // The window read for a period as the user enters it in the filter
    // panel.
    static void ShowPeriod(TAN_Internet_Form* iWindow, const QDate& iFirst, const QDate& iLast)
    {
        FilterSYSDAT_1->ValueStart = iFirst;
        FilterSYSDAT_1->ValueEnd = iLast;
        Global_FilterRegistry_Form->SetFilterProperties(FilterSYSDAT_1);
        iWindow->UpdateReport();
    }
    void SetValues(TTableFilter* iItem, const QStringList& iValues)
    {
        iItem->Values = iValues;
        m_registry->SetFilterProperties(iItem);
    }
    std::unique_ptr<KcTest::AddressDb> m_db;
    std::unique_ptr<TGlobal_FilterRegistry_Form> m_registry;
};

void TestInternetCalls::init()
{
    TestBase::init();
    m_db = std::make_unique<KcTest::AddressDb>();
    CreateFilterItems();
    m_registry = std::make_unique<TGlobal_FilterRegistry_Form>();
    FilterSYSDAT_1->ValueStart = QDate(2026, 12, 1);
    FilterSYSDAT_1->ValueEnd = QDate(2026, 12, 7);
    m_registry->SetFilterProperties(FilterSYSDAT_1);
    Exec("execute procedure P_SY00001A(2026, 2026)");
    // Page 1 in group 1 on server 1, page 2 in group 2 on server 1, page 3
    // of another tenant.
    Exec("insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTGRP, INTSER) values (1, 1, 'Start', 1, 1)");
    Exec("insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTGRP, INTSER) values (1, 2, 'Shop', 2, 1)");
    Exec("insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTGRP, INTSER) values (2, 3, 'Fremd', 1, 1)");
    Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_09) values (1, 1, 0, '2026-12-02', 5)");
    Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_10) values (1, 2, 1, '2026-12-02', 3)");
    Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_11) values (1, 1, 1, '2026-12-05', 7)");
    Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_11) values (2, 3, 0, '2026-12-03', 50)");
    Exec("insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_11) values (1, 1, 0, '2026-12-08', 9)");
}

void TestInternetCalls::cleanup()
{
    m_registry.reset();
    m_db.reset();
}

void TestInternetCalls::everyDayOfThePeriod_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("sums");
    QTest::newRow("no condition") << "" << "" << QStringList{"null", "8", "null", "null", "7", "null", "null"};
    QTest::newRow("domain") << "INTDOM_2" << "1" << QStringList{"null", "3", "null", "null", "7", "null", "null"};
    QTest::newRow("group") << "INTGRP_1" << "2" << QStringList{"null", "3", "null", "null", "null", "null", "null"};
    QTest::newRow("server without hits") << "INTSER_1" << "2"
                                         << QStringList{"null", "null", "null", "null", "null", "null", "null"};
}

void TestInternetCalls::everyDayOfThePeriod()
{
    QFETCH(QString, item);
    QFETCH(QString, value);
    QFETCH(QStringList, sums);
    if (item == QLatin1String("INTDOM_2"))
        SetValues(FilterINTDOM_2, {value});
    else if (item == QLatin1String("INTGRP_1"))
        SetValues(FilterINTGRP_1, {value});
    else if (item == QLatin1String("INTSER_1"))
        SetValues(FilterINTSER_1, {value});
    QStringList expected;
    for (int day = 1; day <= 7; ++day)
        expected << QDate(2026, 12, day).toString(Qt::ISODate) + QLatin1Char('|') + sums.at(day - 1);
    QCOMPARE(Rows(InternetHitsSQL(CurrentMANDAT, InternetHitsParts())), expected);
}

void TestInternetCalls::campaignStartsOfThePeriod_data()
{
    QTest::addColumn<QString>("confidential");
    QTest::addColumn<QStringList>("campaigns");
    QTest::newRow("may see all") << "" << QStringList{"2|2026-12-02", "3|2026-12-02", "4|2026-12-06"};
    QTest::newRow("confidential of others hidden")
        << "and ((A.VERTRA = 'F') or (A.CREUSR = 'ANNA'))" << QStringList{"2|2026-12-02", "4|2026-12-06"};
}

void TestInternetCalls::campaignStartsOfThePeriod()
{
    QFETCH(QString, confidential);
    QFETCH(QStringList, campaigns);
    // 1 without a start, 2 and 3 on one day (3 confidential), 4 in the
    // period, 5 after it, 6 of another tenant.
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI) values (1, 1, 'Ohne Start', 'T')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (1, 2, 'Mailing', 'T', '2026-12-02')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR, VERTRA, CREUSR) "
         "values (1, 3, 'Geheim', 'T', '2026-12-02', 'T', 'BERT')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (1, 4, 'Messe', 'F', '2026-12-06')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (1, 5, 'Später', 'T', '2026-12-09')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (2, 6, 'Fremd', 'T', '2026-12-03')");
    QStringList listed;
    for (const QString& row : Rows(InternetCampaignSQL(CurrentMANDAT, InternetCampaignParts(confidential))))
        listed << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + row.section(QLatin1Char('|'), 2, 2);
    listed.sort(); // two starts on one day come in either order
    QCOMPARE(listed, campaigns);
}

void TestInternetCalls::windowShowsZeroDaysAndCampaignPoints()
{
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (1, 2, 'Mailing', 'T', '2026-12-02')");
    Exec("insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR) values (1, 3, 'Messe', 'T', '2026-12-02')");
    KcTest::WorkingWindowHost host(RegisterMarketingSubsystem, {QStringLiteral("AN_Internet")});
    auto* window = host.Open<TAN_Internet_Form>(QStringLiteral("AN_Internet"));
    QVERIFY(window);
    ShowPeriod(window, QDate(2026, 12, 1), QDate(2026, 12, 7));
    QStringList calls;
    for (int row = 1; row <= window->T_IN00010->RecordCount(); ++row) {
        window->T_IN00010->SetRecNo(row);
        calls << window->T_IN00010->FieldByName("CALC_INTGES")->AsString();
    }
    QCOMPARE(calls, (QStringList{"0", "8", "0", "0", "7", "0", "0"}));
    // The points at height 10 on their start day, each labelled with its
    // campaign's text.
    QStringList points;
    for (QAbstractSeries* series : window->Chart1->Chart()->series())
        if (auto* scatter = qobject_cast<QScatterSeries*>(series))
            for (const QPointF& p : scatter->points())
                points << QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString(Qt::ISODate)
                              + QLatin1Char('=') + QString::number(p.y());
    QCOMPARE(points, (QStringList{"2026-12-02=10", "2026-12-02=10"}));
    QStringList labels;
    for (QGraphicsItem* item : window->Chart1->Chart()->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            labels << text->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{"Mailing", "Messe"}));
    // The value axis runs in round whole steps; the two labels of one day
    // do not cover each other.
    QValueAxis* values = nullptr;
    for (QAbstractAxis* axis : window->Chart1->Chart()->axes(Qt::Vertical))
        if (auto* v = qobject_cast<QValueAxis*>(axis); v && v->isVisible())
            values = v;
    QVERIFY(values);
    const double step = values->max() / (values->tickCount() - 1);
    QCOMPARE(values->min(), 0.0);
    QVERIFY2(step == std::round(step) && QList<double>({1, 2, 5, 10}).contains(step),
             qPrintable(QStringLiteral("%1 in %2 ticks").arg(values->max()).arg(values->tickCount())));
    QList<QRectF> shown;
    for (QGraphicsItem* item : window->Chart1->Chart()->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
            shown << text->sceneBoundingRect();
    QCOMPARE(shown.size(), 2);
    QVERIFY(!shown.at(0).intersects(shown.at(1)));
    QVERIFY(window->Chart1->Chart()->title().startsWith(QStringLiteral("Internet Aufrufe: ")));
    // Each day a point of the area as painted.
    window->Chart1->View()->grab();
    QVERIFY(window->Area());
    QCOMPARE(window->Area()->PaintedPoints(), 7);
}

// Three years of calls of one page, none on every fourth day: the area has a
// notch down to 0 for each such day. Every day is a point of the series; the
// area is filled a few days at a time (one fill of all of them takes Qt's
// rasteriser seconds), with at most one point per pixel column.
void TestInternetCalls::longPeriodIsFilledInStrips()
{
    Exec("execute procedure P_SY00001A(2023, 2025)");
    Exec("execute block as declare d date = '2023-01-01'; begin while (d <= '2025-12-31') do begin "
         "if (mod(extract(yearday from d), 4) <> 3) then "
         "insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_09) values (1, 1, 0, :d, 20); "
         "d = d + 1; end end");
    KcTest::WorkingWindowHost host(RegisterMarketingSubsystem, {QStringLiteral("AN_Internet")});
    auto* window = host.Open<TAN_Internet_Form>(QStringLiteral("AN_Internet"));
    QVERIFY(window);
    ShowPeriod(window, QDate(2023, 1, 1), QDate(2025, 12, 31));
    const int days = int(QDate(2023, 1, 1).daysTo(QDate(2025, 12, 31))) + 1;
    QCOMPARE(window->T_IN00010->RecordCount(), days);
    QChart* chart = window->Chart1->Chart();
    QAreaSeries* area = nullptr;
    for (QAbstractSeries* series : chart->series())
        if (auto* a = qobject_cast<QAreaSeries*>(series))
            area = a;
    QVERIFY(area);
    QCOMPARE(area->upperSeries()->count(), days);
    QCoreApplication::processEvents();
    window->Chart1->View()->grab();
    const TInternetAreaItem* item = window->Area();
    QVERIFY(item);
    const int columns = int(std::ceil(chart->plotArea().width())) + 1;
    QVERIFY2(columns < days, qPrintable(QString::number(columns)));
    QVERIFY2(item->PaintedPoints() >= columns - 2 && item->PaintedPoints() <= columns,
             qPrintable(QStringLiteral("%1 points, %2 columns").arg(item->PaintedPoints()).arg(columns)));
    QVERIFY2(item->MostPointsInAStrip() <= TInternetAreaItem::StripDays + 6,
             qPrintable(QString::number(item->MostPointsInAStrip())));
    QVERIFY(item->PaintedStrips() * TInternetAreaItem::StripDays >= item->PaintedPoints() - 1);
}

KC_TEST_MAIN(TestInternetCalls)
#include "tst_internetcalls.moc"
