// Cell painting: ticks, percentage bars, bars from a centre line and state
// circles rendered into images, in grid and tree cells and through the
// delegate of a view; the service module's registration.
#include "support/TestMain.h"

#include "core/app/ServiceModules.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "toolkit/ToolkitRegistration.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

namespace {

// Kept distinct from Background so that a test can tell a pixel a routine cleared from one it
// never reached.
const QColor Untouched(255, 0, 255); // what the routines must not paint
const QColor Background(Qt::white);
const QColor Green(0x2E, 0xAD, 0x35), Red(0xD9, 0x34, 0x2B), Yellow(0xF2, 0xC2, 0x1B), Grey(0x9A, 0x9A, 0x9A);

// Tells TCell which kind of widget to hand to the routine, because trees and grids are expected to
// use different inner rectangles.
enum class TParent { Grid, Tree };

// An image of the cell and its surroundings, painted by one routine.
struct TCell {
    QTableView grid;
    QTreeView tree;
    QImage image;
    // Runs the routine at once, inside the constructor, so lambdas may capture the test's locals
    // by reference. The painter ends with the constructor, before a test reads the image. The
    // widgets are never shown; one of them is only passed on as the parent that the routine
    // examines.
    TCell(QSize size, const std::function<void(const QObject*, QPainter*, const QRect&)>& draw, TParent parent = TParent::Grid)
        : image(size, QImage::Format_RGB32)
    {
        image.fill(Untouched);
        QPainter painter(&image);
        const QObject* p = parent == TParent::Tree ? static_cast<QObject*>(&tree) : &grid;
        draw(p, &painter, QRect(QPoint(0, 0), size));
    }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }
    // Counts whatever is neither background nor untouched, so a centre line or a blended edge
    // pixel is a bar pixel too.
    bool Bar(int x, int y) const { return At(x, y) != Background && At(x, y) != Untouched; }
    // The painted columns of a row that are neither background nor untouched.
    QPair<int, int> BarExtent(int y) const
    {
        // Stays at -1, -1 when the row holds no bar pixel, which the data rows use as "no bar".
        // Only the outermost columns are recorded, so a gap inside a bar goes unnoticed.
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            if (Bar(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};

// Compares channels instead of one exact colour, so shading within a bar does not matter. Green
// leads red by 127 in Green, while in Red, Yellow and any grey it does not lead at all.
bool Greenish(const QColor& c) { return c.green() > c.red() + 40; }

} // namespace

// Most checks render a routine into a TCell and read single pixels back; the remaining ones look
// at return values, a real view and the registration. Qt Test calls a slot once for each row of
// its _data partner. m_draw is made in initTestCase and shared by the tests, so a test that
// replaces the global form pointer has to put it back.
class TestCustomDraw : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void cellNumber_data();
    void cellNumber();
    void checkBox_data();
    void checkBox();
    void percentGraph_data();
    void percentGraph();
    void barGraph_data();
    void barGraph();
    void circleGraph_data();
    void circleGraph();
    void gradientRect_data();
    void gradientRect();
    void gradient();
    void gradientPie_data();
    void gradientPie();
    void delegateInAView();
    void serviceModule();

private:
    TGlobal_CustomDraw_Form* m_draw = nullptr;
};

void TestCustomDraw::initTestCase()
{
    // The texts with a decimal comma and a thousands dot in cellNumber are German notation, so the
    // default locale is fixed here and not taken from the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Owned by the test object as its QObject parent, hence no delete in cleanupTestCase.
    m_draw = new TGlobal_CustomDraw_Form(this);
    Global_CustomDraw_Form = m_draw;
}

// Resets the global before the test object destroys the form, so that it does not point at a dead
// object.
void TestCustomDraw::cleanupTestCase() { Global_CustomDraw_Form = nullptr; }

void TestCustomDraw::cellNumber_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("number");
    QTest::newRow("whole") << QVariant(42) << 42;
    QTest::newRow("fraction") << QVariant(74.6) << 75;
    // Rounds to the nearest whole number: -20.4 gives -20, as 74.6 gives 75 above.
    QTest::newRow("negative") << QVariant(-20.4) << -20;
    QTest::newRow("text with percent") << QVariant("75 %") << 75;
    // A half goes up: 75,5 becomes 76, and the text after the number is ignored.
    QTest::newRow("decimal comma") << QVariant("75,5 %") << 76;
    // The dot groups thousands and the comma starts the fraction, so this reads as 1234.4 and
    // rounds to 1234. Taking the dot as a decimal point would give 1.
    QTest::newRow("thousands") << QVariant("1.234,4 Std") << 1234;
    QTest::newRow("no digits") << QVariant("abc") << 0;
    // A sign without digits is no number and must give 0, like text without digits and a null
    // value.
    QTest::newRow("minus alone") << QVariant("-") << 0;
    QTest::newRow("null") << QVariant() << 0;
}

void TestCustomDraw::cellNumber()
{
    QFETCH(QVariant, value);
    QFETCH(int, number);
    QCOMPARE(TGlobal_CustomDraw_Form::CellNumber(value), number);
}

void TestCustomDraw::checkBox_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("parent");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("T in a grid") << "T" << int(TParent::Grid) << true;
    QTest::newRow("T in a tree") << "T" << int(TParent::Tree) << true;
    QTest::newRow("F") << "F" << int(TParent::Grid) << false;
    QTest::newRow("empty in a tree") << "" << int(TParent::Tree) << false;
}

void TestCustomDraw::checkBox()
{
    QFETCH(QString, value);
    QFETCH(int, parent);
    QFETCH(bool, ticked);
    const TCell cell(QSize(40, 24), [&](const QObject* p, QPainter* c, const QRect& r) {
        m_draw->DrawCheckBox(p, c, r, Background, 2, value);
    }, TParent(parent));
    // A tree works inside the cell shrunk by the pixels, a grid in all of it.
    const bool tree = TParent(parent) == TParent::Tree;
    // The corner shows which rectangle was cleared: with 2 pixels of shrinking, a tree leaves (0,
    // 0) alone and starts at (2, 2), while a grid clears from (0, 0).
    QCOMPARE(cell.At(0, 0), tree ? Untouched : Background);
    QCOMPARE(cell.At(2, 2), Background);
    // The tick lies in the centred picture.
    int marked = 0;
    // The picture is 16 by 16: (40 - 16) / 2 = 12 gives columns 12 to 27, and (24 - 16) / 2 = 4
    // gives rows 4 to 19.
    for (int y = 4; y < 20; ++y)
        for (int x = 12; x < 28; ++x)
            marked += cell.Bar(x, y);
    // A threshold instead of an exact count leaves the shape of the tick open. Since up to 20
    // stray pixels would pass here as unticked, the next check demands exactly none.
    QCOMPARE(marked > 20, ticked);
    if (!ticked)
        QCOMPARE(marked, 0);
    // Columns 11 and 28 are the direct neighbours of the picture, so a tick that is off centre or
    // too large shows up here.
    QVERIFY(!cell.Bar(11, 12) && !cell.Bar(28, 12));
}

void TestCustomDraw::percentGraph_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("barEnd"); // last painted column, -1 for no bar
    // Grid cell 100 wide; tree cell 104 wide, its inner rectangle from 2 to 101.
    QTest::newRow("half") << QVariant(50) << int(TParent::Grid) << 49;
    // Values above 100 are limited to the full width, so the bar ends in the last column, 99, and
    // not outside the cell.
    QTest::newRow("over 100") << QVariant(150) << int(TParent::Grid) << 99;
    QTest::newRow("negative") << QVariant(-20) << int(TParent::Grid) << -1;
    QTest::newRow("text 75 %") << QVariant("75 %") << int(TParent::Grid) << 74;
    // 75 percent of the inner width of 100 is 75 columns; starting at column 2 they end at 76.
    QTest::newRow("tree 75") << QVariant(75) << int(TParent::Tree) << 76;
}

void TestCustomDraw::percentGraph()
{
    QFETCH(QVariant, value);
    QFETCH(int, parent);
    QFETCH(int, barEnd);
    const bool tree = TParent(parent) == TParent::Tree;
    const TCell cell(QSize(tree ? 104 : 100, 24), [&](const QObject* p, QPainter* c, const QRect& r) {
        m_draw->DrawPercentGraph(p, c, r, QString(), value, Background, QFont(), Qt::black, 2, false, false);
    }, TParent(parent));
    // Also covers the case without a bar, because BarExtent then returns -1 as its last column.
    QCOMPARE(cell.BarExtent(12).second, barEnd);
    if (barEnd >= 0) {
        QCOMPARE(cell.BarExtent(12).first, tree ? 2 : 0);
        QVERIFY(Greenish(cell.At(barEnd, 12)));
        // The bar keeps the pixels free at the top and bottom of the inner rectangle.
        const int top = tree ? 2 : 0;
        // In a grid, row 1 is still background and row 2 is the first of the bar; in a tree both
        // lie 2 rows lower, at 3 and 4.
        QCOMPARE(cell.At(barEnd, top + 1), Background);
        QVERIFY(cell.Bar(barEnd, top + 2));
    }
}

void TestCustomDraw::barGraph_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("good");
    // Cell 100 wide, 2 pixels: centre line at 50, half width 48.
    QTest::newRow("plus 100") << QVariant(100) << "PZT_ZEISTD" << 50 << 97 << true;
    // The bar fills columns 2 to 49; the extent ends at 50 because the centre line counts as a bar
    // pixel.
    QTest::newRow("minus 100") << QVariant(-100) << "PZT_ZEISTD" << 2 << 50 << false;
    // Half of 48 is 24 columns, so the bar runs from 50 to 73.
    QTest::newRow("plus 50") << QVariant(50) << "PZT_ZEISTD" << 50 << 73 << true;
    // Limited to -100, so the extent is the same as in the row for minus 100.
    QTest::newRow("over the limit") << QVariant(-250) << "PZT_ZEISTD" << 2 << 50 << false;
    // The ending of the field name swaps the colours but not the direction: positive values still
    // go right, yet are no longer green. The next row has the ending in lower case, so case must
    // not matter.
    QTest::newRow("positive, negative mode") << QVariant(100) << "PZT_ZEISTD_BarGraphNeg" << 50 << 97 << false;
    QTest::newRow("negative, negative mode") << QVariant(-100) << "pzt_bargraphneg" << 2 << 50 << true;
    // Only the centre line remains, so first equals last and the colour check is skipped; the
    // value of good has no effect here.
    QTest::newRow("zero") << QVariant(0) << "PZT_ZEISTD" << 50 << 50 << false;
}

void TestCustomDraw::barGraph()
{
    QFETCH(QVariant, value);
    QFETCH(QString, fieldName);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, good);
    const TCell cell(QSize(100, 24), [&](const QObject* p, QPainter* c, const QRect& r) {
        m_draw->DrawBarGraph(p, c, r, QString(), value, Background, QFont(), Qt::black, fieldName, 2, false);
    });
    QCOMPARE(cell.BarExtent(12), qMakePair(first, last));
    // The centre line runs through the whole cell, the bar keeps 2 pixels free.
    QCOMPARE(cell.At(50, 0), QColor(0x80, 0x80, 0x80));
    QCOMPARE(cell.At(50, 23), QColor(0x80, 0x80, 0x80));
    if (first != last) {
        // The middle of the extent, for example (50 + 97) / 2 = 73 or (2 + 50) / 2 = 26, lies
        // clear of the grey centre line, which would fail the colour check.
        const int inside = (first + last) / 2;
        QCOMPARE(cell.At(inside, 1), Background);
        QCOMPARE(Greenish(cell.At(inside, 12)), good);
    }
}

void TestCustomDraw::circleGraph_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<bool>("useIcon");
    QTest::addColumn<QColor>("centre");
    QTest::newRow("OK") << QVariant("OK") << true << Green;
    QTest::newRow("+") << QVariant("+") << true << Green;
    QTest::newRow("-") << QVariant("-") << true << Red;
    QTest::newRow("*") << QVariant("*") << true << Yellow;
    QTest::newRow("0") << QVariant("0") << true << Yellow;
    // Unknown text gets the yellow circle; only an empty or null value draws none.
    QTest::newRow("other") << QVariant("x") << true << Yellow;
    QTest::newRow("?") << QVariant("?") << true << Grey;
    QTest::newRow("empty") << QVariant("") << true << Background;
    QTest::newRow("null") << QVariant() << true << Background;
    QTest::newRow("stretched") << QVariant("-") << false << Red;
}

void TestCustomDraw::circleGraph()
{
    QFETCH(QVariant, text);
    QFETCH(bool, useIcon);
    QFETCH(QColor, centre);
    const TCell cell(QSize(60, 40), [&](const QObject* p, QPainter* c, const QRect& r) {
        m_draw->DrawCircleGraph(p, c, r, text, Background, 2, true, useIcon);
    });
    QCOMPARE(cell.At(30, 20), centre);
    // The picture at its size reaches from 12 to 27; stretched, it fills the
    // square of the cell's height less the pixels on both sides (2 to 37).
    QCOMPARE(cell.At(30, 1), Background);
    // Row 30 lies below the picture (12 to 27) but inside the stretched circle (2 to 37), so it
    // tells the two sizes apart. It is painted only when the circle is stretched and there is one
    // to draw.
    QCOMPARE(cell.At(30, 30) != Background, !useIcon && centre != Background);
}

void TestCustomDraw::delegateInAView()
{
    QStandardItemModel model(2, 2);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setData(model.index(0, 0), "T");
    model.setData(model.index(1, 0), "F");
    model.setData(model.index(0, 1), 100);
    model.setData(model.index(1, 1), 0);
    QTableView view;
    view.setModel(&model);
    // A view does not take ownership of a column delegate, so the view is passed as its parent to
    // have it deleted along with the view.
    view.setItemDelegateForColumn(0, new TCustomDrawDelegate(TCellPainting::CheckBox, &view));
    auto* percent = new TCustomDrawDelegate(TCellPainting::PercentGraph, &view);
    // Digits drawn over the cell could cover the pixels sampled below.
    percent->DrawText = false;
    view.setItemDelegateForColumn(1, percent);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The viewport is grabbed rather than the whole view because visualRect gives viewport
    // coordinates, without the headers.
    const QImage image = view.viewport()->grab().toImage();
    const auto cellCentre = [&](int row, int column) { return view.visualRect(model.index(row, column)).center(); };
    const QColor base = view.palette().color(QPalette::Base);

    // Counts the changed pixels in a 13 by 13 square around the cell's centre, which stays clear
    // of the grid lines and needs no knowledge of the column width.
    const auto marked = [&](int row) {
        int count = 0;
        const QPoint c = cellCentre(row, 0);
        for (int y = c.y() - 6; y <= c.y() + 6; ++y)
            for (int x = c.x() - 6; x <= c.x() + 6; ++x)
                count += image.pixelColor(x, y) != base;
        return count;
    };
    QVERIFY(marked(0) > 20);
    QCOMPARE(marked(1), 0);

    const QRect full = view.visualRect(model.index(0, 1));
    // Samples near both ends, so 100 percent has to span the cell; the 2 pixels keep clear of the
    // cell's border.
    QVERIFY(Greenish(image.pixelColor(full.left() + 2, full.center().y())));
    QVERIFY(Greenish(image.pixelColor(full.right() - 2, full.center().y())));
    const QRect none = view.visualRect(model.index(1, 1));
    QCOMPARE(image.pixelColor(none.left() + 2, none.center().y()), base);
}

void TestCustomDraw::gradientRect_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("vertical");
    // Positions along the gradient and the red component expected there
    // (-1: not painted); the colour runs from black to red 200.
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("reds");
    // Five bands of 20 pixels have four colour steps between them, 200 / 4 = 50 each. Positions 19
    // and 20 straddle the first border; 55 lies in the third band (40 to 59), hence 100.
    QTest::newRow("five bands") << 5 << false << QList<int>{0, 19, 20, 55, 99} << QList<int>{0, 0, 50, 100, 200};
    QTest::newRow("five bands, vertical") << 5 << true << QList<int>{0, 19, 20, 55, 99} << QList<int>{0, 0, 50, 100, 200};
    // Bands end at 33, 67 and 100 (rounded).
    QTest::newRow("three bands") << 3 << false << QList<int>{32, 33, 66, 67} << QList<int>{0, 100, 100, 200};
    // A single band has no next colour to step to and keeps the start colour throughout.
    QTest::newRow("one band") << 1 << false << QList<int>{0, 99} << QList<int>{0, 0};
    QTest::newRow("no band") << 0 << false << QList<int>{0, 99} << QList<int>{-1, -1};
}

void TestCustomDraw::gradientRect()
{
    QFETCH(int, steps);
    QFETCH(bool, vertical);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, reds);
    const QSize size = vertical ? QSize(10, 100) : QSize(100, 10);
    const TCell cell(size, [&](const QObject*, QPainter* canvas, const QRect& rect) {
        // A brush the routine does not use itself, set so that the check after the call can prove
        // it was restored.
        canvas->setBrush(Qt::blue);
        TGlobal_CustomDraw_Form::DrawGradientRect(canvas, rect, Qt::black, QColor(200, 0, 0), steps, vertical);
        // Inside a lambda a failing QCOMPARE leaves only the lambda; the test is still marked as
        // failed, but the pixel checks below run as well.
        QCOMPARE(canvas->brush().color(), QColor(Qt::blue));
    });
    for (int i = 0; i < positions.size(); ++i) {
        const QColor c = vertical ? cell.At(5, positions[i]) : cell.At(positions[i], 5);
        if (reds[i] < 0)
            QCOMPARE(c, Untouched);
        else
            QCOMPARE(c, QColor(reds[i], 0, 0));
    }
}

void TestCustomDraw::gradient()
{
    // From the end colour brightened by 60 to the end colour, one band per
    // pixel (at most 50).
    const QColor end(100, 120, 140);
    const TCell wide(QSize(200, 10), [&](const QObject*, QPainter* canvas, const QRect& rect) {
        TGlobal_CustomDraw_Form::DrawGradient(canvas, rect, end, 60, false);
    });
    // The brightening adds 60 to each channel: (100, 120, 140) becomes (160, 180, 200).
    QCOMPARE(wide.At(0, 5), QColor(160, 180, 200));
    QCOMPARE(wide.At(199, 5), end);
    // The limit of 50 bands on 200 pixels makes each band 4 wide: pixels 0 to 3 share a colour and
    // pixel 4 starts the next.
    QCOMPARE(wide.At(3, 5), wide.At(0, 5)); // 50 bands of 4 pixels
    QVERIFY(wide.At(4, 5) != wide.At(0, 5));
    // Along a height of one pixel there is room for just one band, the smallest case; something
    // must still be painted.
    const TCell single(QSize(10, 1), [&](const QObject*, QPainter* canvas, const QRect& rect) {
        TGlobal_CustomDraw_Form::DrawGradient(canvas, rect, end, 60, true);
    });
    QVERIFY(single.At(5, 0) != Untouched);
}

void TestCustomDraw::gradientPie_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("gradient");
    QTest::addColumn<bool>("painted");
    QTest::newRow("100 x 100") << QSize(100, 100) << 100 << true;
    QTest::newRow("no brightening") << QSize(100, 100) << 0 << true;
    // One pixel below the smallest accepted side, for width here and for height in the next row;
    // either alone makes the routine paint nothing.
    QTest::newRow("19 wide") << QSize(19, 100) << 100 << false;
    QTest::newRow("19 high") << QSize(100, 19) << 100 << false;
    // The gradient is accepted from 0 to 100. The values just outside must leave the canvas alone
    // instead of being limited.
    QTest::newRow("gradient above 100") << QSize(100, 100) << 101 << false;
    QTest::newRow("negative gradient") << QSize(100, 100) << -1 << false;
}

void TestCustomDraw::gradientPie()
{
    QFETCH(QSize, size);
    QFETCH(int, gradient);
    QFETCH(bool, painted);
    const QColor color(0, 0, 128), inner(Qt::yellow);
    // From three o'clock counter-clockwise to twelve: the upper right quarter.
    const TCell cell(size, [&](const QObject*, QPainter* canvas, const QRect& rect) {
        // Pen and brush are set to colours of the test's own and compared after the call, also for
        // the rejected input, so the routine has to hand back the painter as it got it.
        const QPen pen(Qt::green);
        canvas->setPen(pen);
        canvas->setBrush(Qt::blue);
        TGlobal_CustomDraw_Form::DrawGradientPie(canvas, rect, QPoint(rect.center().x(), 0),
                                                 QPoint(rect.right(), rect.center().y()), color, inner, 20, gradient);
        QCOMPARE(canvas->brush().color(), QColor(Qt::blue));
        QCOMPARE(canvas->pen(), pen);
    });
    if (!painted) {
        // Every third pixel in both directions is enough to find a stray pie and keeps the number
        // of comparisons small.
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 3)
                QCOMPARE(cell.At(x, y), Untouched);
        return;
    }
    const QColor edge = cell.At(82, 20); // an outer ring of the quarter
    QVERIFY(edge != Untouched);
    // The base colour has blue 128 and red 0. Without brightening the ring must show exactly
    // these; with it both channels rise.
    QCOMPARE(edge.blue() > 128, gradient > 0);
    QCOMPARE(edge.red() > 0, gradient > 0);
    // The brightening adds the same amount to each channel, so red, starting at 0, must equal the
    // rise of blue above 128. With gradient 0 both sides are 0.
    QCOMPARE(edge.red(), edge.blue() - 128);
    QCOMPARE(cell.At(18, 80), Untouched);  // the lower left lies outside the pie
    QCOMPARE(cell.At(80, 80), Untouched);  // and so does the lower right
    // This point and the next lie 15 pixels above and below the middle, so the pair shows that
    // only one half of the inner ellipse is filled.
    QCOMPARE(cell.At(50, 35), inner);      // the upper half of the inner ellipse
    QCOMPARE(cell.At(50, 65), Untouched);  // not its lower half
}

void TestCustomDraw::serviceModule()
{
    // Cleared first, so that the pointer found below can only come from the registered module and
    // not from initTestCase.
    Global_CustomDraw_Form = nullptr;
    // Has to precede CreateServiceModules, which is expected to build the form registered here.
    RegisterToolkitSubsystem();
    CreateServiceModules();
    QObject* module = ServiceModule("Global_CustomDraw_Form");
    QVERIFY(qobject_cast<TGlobal_CustomDraw_Form*>(module));
    QCOMPARE(module, static_cast<QObject*>(Global_CustomDraw_Form));
    // The grids paint their custom-drawn cells with its delegates.
    QVERIFY(CellPainterMaker() == &MakeCustomDrawDelegate);
    // Made without a parent, so the test owns the delegate and the unique_ptr deletes it.
    std::unique_ptr<QStyledItemDelegate> made(CellPainterMaker()(TCellPainting::BarGraph, "AMOUNT_BARGRAPHNEG"));
    auto* painter = qobject_cast<TCustomDrawDelegate*>(made.get());
    QVERIFY(painter);
    QCOMPARE(painter->Kind, TCellPainting::BarGraph);
    // The field name must reach the delegate unchanged, because its ending decides the colours of
    // the bar, as barGraph shows.
    QCOMPARE(painter->FieldName, QString("AMOUNT_BARGRAPHNEG"));
    FreeServiceModules();
    QVERIFY(!Global_CustomDraw_Form);
    // Freeing the modules cleared the global, so the shared form is put back for whatever runs
    // afterwards.
    Global_CustomDraw_Form = m_draw;
}

KC_TEST_MAIN(TestCustomDraw)
#include "tst_customdraw.moc"
