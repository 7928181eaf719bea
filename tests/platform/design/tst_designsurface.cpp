// The design surface: its geometry as plain functions (grid, handles, rubber
// band, drag steps, resizing, keyboard moves, optimal size), and the surface
// driven with the mouse and keys as a user would.
#include "support/TestMain.h"

#include "platform/design/DesignGeometry.h"
#include "platform/design/DesignSurface.h"

#include <QSignalSpy>

// Test columns carry their values in a QVariant, so both types are declared to the meta type
// system. The macro has to stand outside any namespace, hence before the class and not next to the
// rows.
Q_DECLARE_METATYPE(PointPosition)
Q_DECLARE_METATYPE(Design::TBand)

class TestDesignSurface : public KcTest::TestBase {
    Q_OBJECT
private slots:
    // Qt Test calls the slot with the suffix _data first and then runs the test of the same name
    // once for each row added there. The two names must stay in step.
    void snapsTowardZero_data();
    void snapsTowardZero();
    void handlesSurroundTheObject_data();
    void handlesSurroundTheObject();
    void rubberBandIsNormalizedAndSnapped_data();
    void rubberBandIsNormalizedAndSnapped();
    void bandSelectsByHandlePoints_data();
    void bandSelectsByHandlePoints();
    void dragKeepsTheRemainderPending_data();
    void dragKeepsTheRemainderPending();
    void handleMovesItsEdges_data();
    void handleMovesItsEdges();
    void onlyCtrlArrowsMove_data();
    void onlyCtrlArrowsMove();
    void optimizedSizeFitsTheObjects_data();
    void optimizedSizeFitsTheObjects();

    void mouseGesturesOnTheSurface_data();
    void mouseGesturesOnTheSurface();
    void shiftClickTogglesAndGroupLosesHandles();
    void placingToolPlacesOnlyOnTheEmptySurface();
    void ctrlArrowMovesOnePixelDespiteTheGrid();
};

// The negative rows tell truncation from rounding down: -3 gives 0 and -14 gives -10, where
// rounding down would give -10 and -20.
void TestDesignSurface::snapsTowardZero_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("snapped");
    for (auto [v, s] : {std::pair{57, 50}, {43, 40}, {-3, 0}, {-14, -10}, {0, 0}, {10, 10}, {9, 0}})
        QTest::addRow("%d", v) << v << s;
}

void TestDesignSurface::snapsTowardZero()
{
    QFETCH(int, value);
    QFETCH(int, snapped);
    QCOMPARE(Design::SnapToGrid(value), snapped);
    // With snapping off the value comes back as it is, whatever its distance to the grid.
    QCOMPARE(Design::Snapped(value, false), value);
}

void TestDesignSurface::handlesSurroundTheObject_data()
{
    QTest::addColumn<PointPosition>("position");
    QTest::addColumn<QRect>("object");
    QTest::addColumn<QPoint>("handle");
    QTest::addColumn<QPoint>("point");
    // The odd width and height show how halves are cut: 51 / 2 is 25 and 21 / 2 is 10, so the
    // middles lie at x = 45 and y = 40.
    const QRect o(20, 30, 51, 21);
    // The handle is 6 by 6 and stands outside the object: x = 45 - 3 = 42 centres it on the
    // middle, y = 30 - 6 = 24 puts it right above the top edge.
    QTest::newRow("T") << ppT << o << QPoint(42, 24) << QPoint(45, 30);
    QTest::newRow("L") << ppL << o << QPoint(14, 37) << QPoint(20, 40);
    QTest::newRow("B") << ppB << o << QPoint(42, 51) << QPoint(45, 51);
    // The right edge is left + width = 20 + 51 = 71, one more than QRect::right() returns. Code
    // that uses right() or bottom() here is off by one.
    QTest::newRow("R") << ppR << o << QPoint(71, 37) << QPoint(71, 40);
    QTest::newRow("TL") << ppTL << o << QPoint(14, 24) << QPoint(20, 30);
    QTest::newRow("BL") << ppBL << o << QPoint(14, 51) << QPoint(20, 51);
    QTest::newRow("TR") << ppTR << o << QPoint(71, 24) << QPoint(71, 30);
    QTest::newRow("BR") << ppBR << o << QPoint(71, 51) << QPoint(71, 51);
}

void TestDesignSurface::handlesSurroundTheObject()
{
    QFETCH(PointPosition, position);
    QFETCH(QRect, object);
    QFETCH(QPoint, handle);
    QFETCH(QPoint, point);
    QCOMPARE(Design::HandleRect(position, object), QRect(handle, QSize(6, 6)));
    QCOMPARE(Design::HandlePoint(position, object), point);
}

void TestDesignSurface::rubberBandIsNormalizedAndSnapped_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<Design::TBand>("band");
    // Dragged to the left and down, so the horizontal ends change places. Snapped, 57 and 12
    // become 50 and 10, 43 and 88 become 40 and 80; then the right and bottom edges get one pixel
    // more, 51 and 81.
    QTest::newRow("snapped") << QPoint(57, 43) << QPoint(12, 88) << true << Design::TBand{10, 40, 51, 81};
    // Without the grid nothing is added to the right and bottom edges.
    QTest::newRow("free") << QPoint(57, 43) << QPoint(12, 88) << false << Design::TBand{12, 43, 57, 88};
    // The extra pixel keeps a snapped click from giving an empty band: 55 becomes 50, and the band
    // runs from 50 to 51.
    QTest::newRow("a click, snapped") << QPoint(55, 55) << QPoint(55, 55) << true << Design::TBand{50, 50, 51, 51};
}

void TestDesignSurface::rubberBandIsNormalizedAndSnapped()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, mouse);
    QFETCH(bool, snap);
    QFETCH(Design::TBand, band);
    QCOMPARE(Design::RubberBand(start, mouse, snap), band);
}

// What counts is whether one of the object's eight handle points lies in the band, not whether the
// two areas overlap. For this object the points have x = 100, 120 or 140 and y = 100, 110 or 120,
// without the centre (120, 110).
void TestDesignSurface::bandSelectsByHandlePoints_data()
{
    QTest::addColumn<Design::TBand>("band");
    QTest::addColumn<bool>("selects");
    // The object: left 100, top 100, 40 wide, 20 high.
    QTest::newRow("only the middle of the top edge") << Design::TBand{115, 95, 125, 101} << true;
    // This band lies wholly inside the object and still misses: no handle point has an x or y
    // between 105 and 115 on both axes.
    QTest::newRow("the middle, none of the points") << Design::TBand{105, 105, 115, 115} << false;
    // The points of the left edge have x = 100, and a band ending at 100 does not contain them;
    // ending at 101, as in the next row, it does.
    QTest::newRow("right edge of the band excluded") << Design::TBand{60, 90, 100, 130} << false;
    QTest::newRow("right edge one further") << Design::TBand{60, 90, 101, 130} << true;
    // Only the corner (140, 120) is touched, and it is exactly the band's left top corner.
    QTest::newRow("left and top edges included") << Design::TBand{140, 120, 150, 130} << true;
    QTest::newRow("empty") << Design::TBand{} << false;
}

void TestDesignSurface::bandSelectsByHandlePoints()
{
    QFETCH(Design::TBand, band);
    QFETCH(bool, selects);
    QCOMPARE(Design::BandSelects(band, QRect(100, 100, 40, 20)), selects);
}

void TestDesignSurface::dragKeepsTheRemainderPending_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QList<int>>("mouse");
    QTest::addColumn<QList<int>>("steps");
    // The first move of 14 takes a step of 10 and leaves 4 pending; at 20 the distance from the
    // last step is 10 again. If the 4 were dropped, the second step would be 20 - 14 = 6, snapped
    // to 0, and the object would lag behind the mouse.
    QTest::newRow("grid: 14 then 6 more") << true << QList<int>{14, 20} << QList<int>{10, 10};
    // Small moves add up: 3 and 6 give no step, but the start stays at 0, so 10 gives a full one.
    QTest::newRow("grid: 3 then 3 more") << true << QList<int>{3, 6, 10} << QList<int>{0, 0, 10};
    QTest::newRow("grid: back by 14") << true << QList<int>{-14} << QList<int>{-10};
    QTest::newRow("free") << false << QList<int>{14, 20} << QList<int>{14, 6};
}

void TestDesignSurface::dragKeepsTheRemainderPending()
{
    QFETCH(bool, snap);
    QFETCH(QList<int>, mouse);
    QFETCH(QList<int>, steps);
    // DragStep moves this position on by the step it returns, so the same variable must go through
    // all calls of one drag.
    int old = 0;
    QList<int> taken;
    for (int m : mouse)
        taken << Design::DragStep(m, old, snap);
    QCOMPARE(taken, steps);
}

// The edge is put at the mouse position itself, and the opposite edge stays. The object's right
// edge is 50 + 40 = 90 and its bottom 50 + 20 = 70.
void TestDesignSurface::handleMovesItsEdges_data()
{
    QTest::addColumn<PointPosition>("position");
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QRect>("result");
    // The object: left 50, top 50, 40 wide, 20 high.
    QTest::newRow("R past the left edge") << ppR << QPoint(30, 0) << false << QRect(30, 50, 20, 20);
    // An edge dragged onto its opposite gives a width of 0; no minimum size is enforced here.
    QTest::newRow("R onto the left edge") << ppR << QPoint(50, 0) << false << QRect(50, 50, 0, 20);
    // The mouse snaps to (50, 40): the left edge stays at 50, the top goes to 40, and the height
    // becomes 70 - 40 = 30.
    QTest::newRow("TL snapped") << ppTL << QPoint(57, 43) << true << QRect(50, 40, 40, 30);
    // The bottom edge at 45 passes the top at 50, so the two change places: top 45, height 5.
    QTest::newRow("B above the top") << ppB << QPoint(0, 45) << false << QRect(50, 45, 40, 5);
    QTest::newRow("BR snapped") << ppBR << QPoint(97, 88) << true << QRect(50, 50, 40, 30);
    // The 999 shows that an edge handle ignores the other axis.
    QTest::newRow("T only the top") << ppT << QPoint(999, 33) << false << QRect(50, 33, 40, 37);
    QTest::newRow("L only the left") << ppL << QPoint(44, 999) << true << QRect(40, 50, 50, 20);
}

void TestDesignSurface::handleMovesItsEdges()
{
    QFETCH(PointPosition, position);
    QFETCH(QPoint, mouse);
    QFETCH(bool, snap);
    QFETCH(QRect, result);
    QCOMPARE(Design::Resized(QRect(50, 50, 40, 20), position, mouse, snap), result);
}

void TestDesignSurface::onlyCtrlArrowsMove_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<bool>("moves");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << QPoint(-1, 0) << true;
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << QPoint(0, -1) << true;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << QPoint(1, 0) << true;
    // Arrow keys of the number block carry KeypadModifier as well, which must not count as a
    // further modifier; Shift, two rows below, does.
    QTest::newRow("Ctrl+Down, number block") << int(Qt::Key_Down) << int(ctrl | Qt::KeypadModifier) << QPoint(0, 1)
                                             << true;
    QTest::newRow("Right alone") << int(Qt::Key_Right) << 0 << QPoint() << false;
    QTest::newRow("Ctrl+Shift+Right") << int(Qt::Key_Right) << int(ctrl | Qt::ShiftModifier) << QPoint() << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QPoint() << false;
}

void TestDesignSurface::onlyCtrlArrowsMove()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, delta);
    QFETCH(bool, moves);
    const std::optional<QPoint> move = Design::KeyboardMove(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(move.has_value(), moves);
    // The delta is compared only for a move, since an empty optional must not be dereferenced.
    if (moves)
        QCOMPARE(*move, delta);
}

void TestDesignSurface::optimizedSizeFitsTheObjects_data()
{
    QTest::addColumn<QList<QRect>>("objects");
    QTest::addColumn<QSize>("size");
    // The edges with their margin of 10 would give 80 by 60; both are below 100, which is the
    // least size on each axis.
    QTest::newRow("small object") << QList<QRect>{QRect(20, 30, 50, 20)} << QSize(100, 100);
    // The largest right edge is 200 + 100 = 300 and the largest bottom 350 + 50 = 400, each with
    // 10 added.
    QTest::newRow("right 300, bottom 400") << QList<QRect>{QRect(20, 30, 50, 20), QRect(200, 350, 100, 50)}
                                           << QSize(310, 410);
    QTest::newRow("no objects") << QList<QRect>{} << QSize();
}

void TestDesignSurface::optimizedSizeFitsTheObjects()
{
    QFETCH(QList<QRect>, objects);
    QFETCH(QSize, size);
    // Without objects there is no size to propose; the empty result is turned into the invalid
    // QSize() that the row expects.
    QCOMPARE(Design::OptimizedCardSize(objects).value_or(QSize()), size);
}

namespace {

// A surface of 400 by 300 with two objects: A at (20, 20) 40 by 20, B at
// (100, 100) 50 by 30.
struct Surface {
    TDesignSurface surface;
    QWidget* A = new QWidget;
    QWidget* B = new QWidget;
    Surface()
    {
        surface.resize(400, 300);
        A->setGeometry(20, 20, 40, 20);
        B->setGeometry(100, 100, 50, 30);
        surface.AddObject(A);
        surface.AddObject(B);
        // A child widget counts as visible only while its parent is shown, so HandlesShown()
        // depends on this call.
        surface.show();
    }
    // An empty list of points makes the gesture a plain click: the release then comes at the place
    // of the press.
    void Drag(const QPoint& from, const QList<QPoint>& to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(&surface, Qt::LeftButton, mods, from);
        for (const QPoint& p : to)
            QTest::mouseMove(&surface, p);
        QTest::mouseRelease(&surface, Qt::LeftButton, mods, to.isEmpty() ? from : to.last());
    }
    // The top handle stands for all of them here.
    bool HandlesShown() const { return surface.Handle(ppT)->isVisible(); }
};

} // namespace

void TestDesignSurface::mouseGesturesOnTheSurface_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QList<QPoint>>("to");
    QTest::addColumn<QRect>("a");
    QTest::addColumn<QRect>("b");
    QTest::addColumn<QString>("selected");
    // The press on A takes the selection away from B. A goes 10 and then another 10 to the right,
    // from x = 20 to 40.
    QTest::newRow("drag on the grid, 14 then 6 more")
        << true << QPoint(30, 30) << QList<QPoint>{{44, 30}, {50, 30}} << QRect(40, 20, 40, 20)
        << QRect(100, 100, 50, 30) << "A";
    QTest::newRow("drag free") << false << QPoint(30, 30) << QList<QPoint>{{44, 33}, {50, 37}}
                               << QRect(40, 27, 40, 20) << QRect(100, 100, 50, 30) << "A";
    // B's right handle covers x from 150 and y from 112, 6 pixels each way, so the press hits it.
    // The right edge goes to 80, past the left edge at 100, which leaves a width of 20.
    QTest::newRow("handle R past the left edge")
        << false << QPoint(153, 115) << QList<QPoint>{{80, 115}} << QRect(20, 20, 40, 20) << QRect(80, 100, 20, 30)
        << "B";
    // The band snaps to 0, 0, 121, 101. B is caught by its corner (100, 100) alone, and only
    // thanks to the extra pixel at the bottom.
    QTest::newRow("band over both") << true << QPoint(5, 5) << QList<QPoint>{{120, 101}} << QRect(20, 20, 40, 20)
                                    << QRect(100, 100, 50, 30) << "AB";
    // B's side points lie at y = 115, below the band's end at 113, so B is crossed but not
    // selected, and it loses the selection it had.
    QTest::newRow("band across the middle of B only")
        << false << QPoint(90, 110) << QList<QPoint>{{160, 113}} << QRect(20, 20, 40, 20) << QRect(100, 100, 50, 30)
        << "";
    QTest::newRow("click on an empty spot") << true << QPoint(300, 200) << QList<QPoint>{} << QRect(20, 20, 40, 20)
                                            << QRect(100, 100, 50, 30) << "";
}

void TestDesignSurface::mouseGesturesOnTheSurface()
{
    QFETCH(bool, snap);
    QFETCH(QPoint, from);
    QFETCH(QList<QPoint>, to);
    QFETCH(QRect, a);
    QFETCH(QRect, b);
    QFETCH(QString, selected);
    Surface s;
    s.surface.SnapToGrid = snap;
    // B selected alone, so that its handles stand around it.
    s.surface.SetSelection({s.B});
    // Set up after the selection is made, so that it records only what the gesture emits.
    QSignalSpy changed(&s.surface, &TDesignSurface::Changed);
    s.Drag(from, to);
    QCOMPARE(s.A->geometry(), a);
    QCOMPARE(s.B->geometry(), b);
    QString names;
    // The letters follow the order of the selection, which the comparison therefore checks too.
    for (QWidget* w : s.surface.SelectedObjects())
        names += w == s.A ? "A" : "B";
    QCOMPARE(names, selected);
    QCOMPARE(s.HandlesShown(), names.size() == 1);
    // Changed is expected exactly when a geometry changed; a gesture that only selects must not
    // emit it.
    QCOMPARE(!changed.isEmpty(), a != QRect(20, 20, 40, 20) || b != QRect(100, 100, 50, 30));
}

void TestDesignSurface::shiftClickTogglesAndGroupLosesHandles()
{
    Surface s;
    s.surface.SelectAll();
    QVERIFY(!s.HandlesShown());
    QTest::mouseClick(&s.surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    QCOMPARE(s.surface.SelectedObjects(), QList<QWidget*>{s.B});
    QVERIFY(s.HandlesShown());
    QTest::mouseClick(&s.surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    // An object added by Shift goes to the end of the selection, so A now follows B.
    QCOMPARE(s.surface.SelectedObjects(), (QList<QWidget*>{s.B, s.A}));
    QVERIFY(!s.HandlesShown());
    // A click on a selected object keeps the group, which then moves as one.
    s.Drag(QPoint(30, 30), {QPoint(40, 40)});
    // Ten pixels are one full grid step, so the result is the same with the grid on or off.
    QCOMPARE(s.A->pos(), QPoint(30, 30));
    QCOMPARE(s.B->pos(), QPoint(110, 110));
    QCOMPARE(s.surface.SelectedObjects().size(), 2);
}

void TestDesignSurface::placingToolPlacesOnlyOnTheEmptySurface()
{
    Surface s;
    QList<QPoint> placedAt;
    // The surface hands over the clicked point and itself adds and selects the widget it gets
    // back.
    s.surface.OnPlaceObject = [&](const QPoint& p) {
        placedAt << p;
        auto* w = new QWidget;
        w->setGeometry(Design::SnapToGrid(p.x()), Design::SnapToGrid(p.y()), 50, 10);
        return w;
    };
    // This click hits A, so it selects A and the tool is not asked.
    QTest::mouseClick(&s.surface, Qt::LeftButton, {}, QPoint(30, 30));
    QVERIFY(placedAt.isEmpty());
    QCOMPARE(s.surface.SelectedObjects(), QList<QWidget*>{s.A});
    QTest::mouseClick(&s.surface, Qt::LeftButton, {}, QPoint(257, 243));
    // The point arrives unsnapped; the grid position 250, 240 below comes from the callback's own
    // snapping.
    QCOMPARE(placedAt, QList<QPoint>{QPoint(257, 243)});
    QCOMPARE(s.surface.Objects().size(), 3);
    QCOMPARE(s.surface.SelectedObjects(), QList<QWidget*>{s.surface.Objects().last()});
    QCOMPARE(s.surface.Objects().last()->geometry(), QRect(250, 240, 50, 10));
    QVERIFY(s.HandlesShown());
}

void TestDesignSurface::ctrlArrowMovesOnePixelDespiteTheGrid()
{
    Surface s;
    s.surface.SnapToGrid = true;
    s.surface.SetSelection({s.A, s.B});
    // A step of 1 put through the grid would become 0, so key moves must not take the path of a
    // mouse drag.
    QVERIFY(s.surface.KeyMove(Qt::Key_Right, Qt::ControlModifier));
    // The return value says whether the key was used; the positions below show that this one moved
    // nothing.
    QVERIFY(!s.surface.KeyMove(Qt::Key_Right, Qt::AltModifier));
    QCOMPARE(s.A->pos(), QPoint(21, 20));
    QCOMPARE(s.B->pos(), QPoint(101, 100));
    QVERIFY(s.surface.DeleteSelected());
    QVERIFY(s.surface.Objects().isEmpty());
}

KC_TEST_MAIN(TestDesignSurface)
#include "tst_designsurface.moc"
