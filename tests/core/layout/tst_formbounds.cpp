// Where a restored window goes, without a window: centring on screens that
// do not start at the desktop's origin, sizes cut to the screen, stored
// bounds on a second screen or on no screen, and the frame of a maximized
// window.
#include "support/TestMain.h"

#include "core/layout/FormBounds.h"

namespace {
const QRect Primary(0, 0, 1024, 768);
const QRect Right(1024, -200, 1280, 1024); // a second screen beside it, set higher
} // namespace

class TestFormBounds : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void centring_data();
    void centring();
    void storedBounds_data();
    void storedBounds();
    void maximizedFrame_data();
    void maximizedFrame();
};

void TestFormBounds::centring_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QRect>("centred");
    QTest::newRow("fits") << Primary << QSize(320, 240) << QPoint(352, 264) << QRect(352, 264, 320, 240);
    QTest::newRow("odd remainder") << Primary << QSize(321, 241) << QPoint(351, 263) << QRect(351, 263, 321, 241);
    QTest::newRow("second screen") << Right << QSize(320, 240) << QPoint(1504, 192) << QRect(1504, 192, 320, 240);
    // Halves of a negative remainder truncate toward zero; centring keeps
    // the window on the screen and cuts what sticks out.
    QTest::newRow("wider and higher than the screen")
        << Primary << QSize(1025, 771) << QPoint(0, -1) << QRect(0, 0, 1024, 768);
    QTest::newRow("wider than the second screen")
        << Right << QSize(2000, 240) << QPoint(664, 192) << QRect(1024, 192, 1280, 240);
}

void TestFormBounds::centring()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    QFETCH(QRect, centred);
    QCOMPARE(Layout::CentredFormPosition(screen, size), position);
    QCOMPARE(Layout::CentredFormBounds(screen, size), centred);
}

void TestFormBounds::storedBounds_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("restored");
    QTest::newRow("on the primary screen") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
    QTest::newRow("on the second screen") << QRect(1500, -150, 300, 200) << QRect(1500, -150, 300, 200);
    QTest::newRow("partly on a screen") << QRect(-250, 700, 300, 200) << QRect(-250, 700, 300, 200);
    QTest::newRow("above the second screen") << QRect(1500, -500, 300, 200) << QRect(362, 284, 300, 200);
    QTest::newRow("where no screen is") << QRect(3000, 3000, 300, 200) << QRect(362, 284, 300, 200);
}

void TestFormBounds::storedBounds()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, restored);
    QCOMPARE(Layout::StoredFormBounds(stored, Primary, {Primary, Right}), restored);
}

void TestFormBounds::maximizedFrame_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("frame");
    QTest::newRow("primary") << Primary << QRect(100, 100, 924, 668);
    QTest::newRow("second screen") << Right << QRect(1124, -100, 1180, 924);
}

void TestFormBounds::maximizedFrame()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, frame);
    QCOMPARE(Layout::MaximizedFormBounds(screen), frame);
}

KC_TEST_MAIN(TestFormBounds)
#include "tst_formbounds.moc"
