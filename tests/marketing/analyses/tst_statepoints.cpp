// The bars and slices of the state analyses made from their grouped rows:
// the four project states always in their order and colours (0 for a state
// without projects, other states left out, the potential as a whole
// number), and the label and colours of a contact group by its column
// (values without a text labelled "<Ohne>", blue where the result type
// colours).
#include "support/TestMain.h"

#include "core/language/Global_LanguageList.h"
#include "marketing/analyses/AN_StateData.h"

#include <QtTest>

Q_DECLARE_METATYPE(TStatePoint)

namespace {

// An automatic colour is not in this list: it is a default-constructed, invalid QColor, which the
// tests use for "the chart chooses".
const QColor Yellow(255, 255, 0), Green(0, 255, 0), Red(255, 0, 0), Blue(0, 0, 255);

// Puts a whole point into one text, such as "In Planung=2 #ffff00/#ffff00", so that one QCOMPARE
// checks label, value, both colours and, over a list, the order too. An invalid colour becomes
// "auto", because QColor::name() would give "#000000" for it and hide the difference from black.
QString Describe(const TStatePoint& p)
{
    const auto colour = [](const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("auto"); };
    return QStringLiteral("%1=%2 %3/%4").arg(p.Label).arg(p.Value).arg(colour(p.BarColor), colour(p.SliceColor));
}

} // namespace

class TestStatePoints : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void projectStates_data();
    void projectStates();
    void contactGroups_data();
    void contactGroups();
};

void TestStatePoints::projectStates_data()
{
    QTest::addColumn<bool>("potential");
    QTest::addColumn<QStringList>("points");
    // Rows: STO none, PLN 2 (potential 10.5), RUN 1 (potential 3.5), FIN
    // none, and an empty status the bars leave out.
    QTest::newRow("count") << false
                           << QStringList{"Abgebrochen=0 #ff0000/#ff0000", "In Planung=2 #ffff00/#ffff00",
                                          "Läuft=1 #0000ff/#0000ff", "Abgeschlossen=0 #00ff00/#00ff00"};
    // Exact halves show the rounding: 10.5 goes down to 10 and 3.5 up to 4, both to the even
    // neighbour. Rounding half up would give 11 for the first.
    QTest::newRow("potential, half to even") << true
                                             << QStringList{"Abgebrochen=0 #ff0000/#ff0000", "In Planung=10 #ffff00/#ffff00",
                                                            "Läuft=4 #0000ff/#0000ff", "Abgeschlossen=0 #00ff00/#00ff00"};
}

void TestStatePoints::projectStates()
{
    QFETCH(bool, potential);
    QFETCH(QStringList, points);
    QHash<QString, TProjectStateRow> rows;
    // The braces hold the count first, then the potential. QHash has no order of its own, so the
    // order compared below has to come from ProjectStatePoints.
    rows.insert(QStringLiteral("PLN"), {2, *Money::FromText(u"10.5")});
    rows.insert(QStringLiteral("RUN"), {1, *Money::FromText(u"3.5")});
    // The figures 7 and 99 occur in no expected point, so a bar made from this row would show up
    // at once.
    rows.insert(QString(), {7, *Money::FromText(u"99")});
    QStringList described;
    for (const TStatePoint& p : ProjectStatePoints(rows, potential))
        described << Describe(p);
    QCOMPARE(described, points);
}

void TestStatePoints::contactGroups_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<QColor>("slice");
    const QColor automatic;
    // For ERGEBN only the bar takes the colour of the result's type; the slice stays automatic.
    // Key 5 has type 1 in the map below, hence green; key 6 has type 4 and falls to blue.
    QTest::newRow("result, positive") << "ERGEBN" << QVariant(5) << "Auftrag" << Green << automatic;
    QTest::newRow("result, other type") << "ERGEBN" << QVariant(6) << "Notiz" << Blue << automatic;
    QTest::newRow("result unknown") << "ERGEBN" << QVariant(99) << "<Ohne>" << Blue << automatic;
    QTest::newRow("result empty") << "ERGEBN" << QVariant() << "<Ohne>" << Blue << automatic;
    // The test hands over no texts for ERGTYP, so "Neutral" and "Negativ" must come from
    // ContactStatePoint itself. Here bar and slice share the colour.
    QTest::newRow("type neutral") << "ERGTYP" << QVariant(0) << "Neutral" << Yellow << Yellow;
    QTest::newRow("type negative") << "ERGTYP" << QVariant(2) << "Negativ" << Red << Red;
    QTest::newRow("type empty") << "ERGTYP" << QVariant() << "<Ohne>" << Blue << Blue;
    QTest::newRow("type unknown") << "ERGTYP" << QVariant(7) << "<Ohne>" << Blue << Blue;
    QTest::newRow("channel") << "ERGWEG" << QVariant(3) << "Telefon" << automatic << automatic;
    QTest::newRow("channel empty") << "ERGWEG" << QVariant() << "<Ohne>" << automatic << automatic;
    QTest::newRow("reference") << "REFTYP" << QVariant("KAM") << "Kampagne" << automatic << automatic;
}

void TestStatePoints::contactGroups()
{
    QFETCH(QString, column);
    QFETCH(QVariant, key);
    QFETCH(QString, label);
    QFETCH(QColor, bar);
    QFETCH(QColor, slice);
    // The global text has to be set before ContactStatePoint runs, since the rows expect exactly
    // this label for empty and unknown keys.
    TextNone = QStringLiteral("<Ohne>");
    // The maps are keyed by text while the row's key may be a number: QVariant(5) has to find "5".
    // A column without a branch below passes empty maps.
    TContactStateTexts texts;
    if (column == QLatin1String("ERGEBN")) {
        texts.Texts = {{"5", "Auftrag"}, {"6", "Notiz"}};
        texts.ResultTypes = {{"5", 1}, {"6", 4}};
    } else if (column == QLatin1String("ERGWEG")) {
        texts.Texts = {{"3", "Telefon"}};
    } else if (column == QLatin1String("REFTYP")) {
        texts.Texts = {{"KAM", "Kampagne"}};
    }
    const TStatePoint point = ContactStatePoint(column, key, 4, texts);
    QCOMPARE(point.Label, label);
    QCOMPARE(point.Value, 4.0);
    QCOMPARE(point.BarColor, bar);
    QCOMPARE(point.SliceColor, slice);
}

KC_TEST_MAIN(TestStatePoints)
#include "tst_statepoints.moc"
