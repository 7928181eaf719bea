// The project status charts: the colours of the bars, the first operation
// on top, the hours of all or of the done activities, the value labels with
// one decimal beside the bar ends, and the two tab strips that move
// together.
#include "addresses/support/AddressTestSupport.h"
#include "support/TestMain.h"

#include "projects/charts/PJ_ProjectState.h"
#include "projects/charts/PJ_ProjectStateData.h"

#include <QChart>
#include <QCheckBox>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

const QColor Green(0, 255, 0);
const QColor Red(255, 0, 0);

// Operations of project 7 in their order: "Planung" done with 80 %, plan
// 10 and actual 12 hours (done activities 4 and 3); "Bau" open with 80 %,
// plan 10 and actual 8; "Abnahme" open, on plan.
const char* const Rows[] = {
    "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT) values (1, 7, 'Umbau')",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, ISERLE, ERFWAH) "
    "values (1, 1, 7, 1, -1, 1, 'Planung', 'T', 80)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, ISERLE, ERFWAH) "
    "values (1, 2, 7, 2, -1, 2, 'Bau', 'F', 80)",
    "insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFPAR, REFSOR, REFTXT, ISERLE, ERFWAH) "
    "values (1, 3, 7, 3, -1, 3, 'Abnahme', 'F', 50)",
};

} // namespace

class TestProjectState : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void barsAndTheirColours_data();
    void barsAndTheirColours();
    void stripsMoveTogether();
};

void TestProjectState::barsAndTheirColours_data()
{
    QTest::addColumn<bool>("doneOnly");
    QTest::addColumn<QList<double>>("deviation");
    QTest::addColumn<QList<QColor>>("deviationColors");
    QTest::newRow("all hours") << false << QList<double>{0, -2, 2} << QList<QColor>{Green, Green, Red};
    QTest::newRow("hours of done activities") << true << QList<double>{0, 0, -1} << QList<QColor>{Green, Green, Green};
}

void TestProjectState::barsAndTheirColours()
{
    QFETCH(bool, doneOnly);
    QFETCH(QList<double>, deviation);
    QFETCH(QList<QColor>, deviationColors);
    const QList<TStateOperation> operations = {{"Planung", true, 80, 10, 12, 4, 3},
                                               {"Bau", false, 80, 10, 8, 0, 0},
                                               {"Abnahme", false, 50, 5, 5, 0, 0}};
    const TProjectStateBars bars = ProjectStateBars(operations, doneOnly);
    // The last operation first: the first stands on top of the chart.
    QStringList labels;
    QList<QColor> success;
    for (const TStateBar& b : bars.Success) {
        labels << b.Label;
        success << b.Color;
    }
    QCOMPARE(labels, (QStringList{"Abnahme", "Bau", "Planung"}));
    QCOMPARE(success, (QList<QColor>{Red, Red, Green}));
    QList<double> values;
    QList<QColor> colors;
    for (const TStateBar& b : bars.Deviation) {
        values << b.Value;
        colors << b.Color;
    }
    QCOMPARE(values, deviation);
    QCOMPARE(colors, deviationColors);
    QCOMPARE(bars.Actual.last().Value, doneOnly ? 3.0 : 12.0);
    QCOMPARE(bars.Plan.last().Value, doneOnly ? 4.0 : 10.0);
}

void TestProjectState::stripsMoveTogether()
{
    KcTest::AddressDb db;
    // The hours as an import writes them.
    IBSQL::SelectValue(db.Transaction(), "select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') from rdb$database");
    for (const char* row : Rows)
        IBSQL::Exec(db.Transaction(), QString::fromUtf8(row));
    IBSQL::Exec(db.Transaction(), "update T_PJ00003 set PLN_ZEISTD = 10, IST_ZEISTD = 12, PLN_ZEIERL = 4, "
                                  "IST_ZEIERL = 3 where MANDAT = 1 and PITNUM = 1");
    IBSQL::Exec(db.Transaction(), "update T_PJ00003 set PLN_ZEISTD = 10, IST_ZEISTD = 8 where MANDAT = 1 and PITNUM = 2");
    db.Transaction()->Commit();
    db.Transaction()->StartTransaction();
    TPJ_ProjectState_Form form;
    form.LoadPRJNUM(7, "Umbau");
    QCOMPARE(form.windowTitle(), QString("Projektstatus: Umbau"));
    QCOMPARE(form.Chart1->Categories(), (QStringList{"Abnahme", "Bau", "Planung"}));
    QCOMPARE(form.Chart1->Colors(0), (QList<QColor>{Red, Red, Green}));
    QCOMPARE(form.Chart2->Values(0).last(), 12.0);
    form.TabControl3->setCurrentIndex(1);
    QCOMPARE(form.TabControl2->currentIndex(), 1);
    QCOMPARE(form.Chart2->Values(0).last(), 3.0);
    QCOMPARE(form.Chart2->Values(1).last(), 4.0);
    QCOMPARE(form.Chart3->Values(0).last(), -1.0);
    form.TabControl2->setCurrentIndex(0);
    QCOMPARE(form.TabControl3->currentIndex(), 0);
    QCOMPARE(form.Chart3->Values(0).last(), 2.0);

    // The labels: one decimal, the percent sign after the probability.
    QCOMPARE(form.Chart1->ValueLabels(0), (QStringList{"50,0 %", "80,0 %", "80,0 %"}));
    QCOMPARE(form.Chart2->ValueLabels(0), (QStringList{"0,0", "8,0", "12,0"}));
    QCOMPARE(form.Chart3->ValueLabels(0), (QStringList{"0,0", "-2,0", "2,0"}));
    // Beside the bar ends: left of the zero line for a negative deviation,
    // right of it otherwise.
    form.PageControl->setCurrentIndex(2);
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QChart* chart = form.Chart3->ChartView()->chart();
    const qreal zero = chart->mapToPosition(QPointF(0, 0), chart->series().first()).x();
    QList<QGraphicsSimpleTextItem*> labels;
    for (QGraphicsItem* item : chart->childItems())
        if (auto* label = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            labels << label;
    QCOMPARE(labels.size(), 3);
    for (QGraphicsSimpleTextItem* label : labels) {
        QVERIFY(label->isVisible());
        if (label->text().startsWith('-'))
            QVERIFY(label->pos().x() + label->boundingRect().width() <= zero);
        else
            QVERIFY(label->pos().x() >= zero);
    }
    form.CheckShowMarks->setChecked(false);
    QVERIFY(!labels.first()->isVisible());
    form.hide();
}

KC_TEST_MAIN(TestProjectState)
#include "tst_projectstate.moc"
