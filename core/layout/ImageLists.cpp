/*
 * Draws small pixmaps in code and returns them as lists in which the position carries the meaning,
 * so entries must keep their order. Picture prepares the canvas and the painter, a callback for
 * each motif supplies the strokes, and the public functions put the results together. Nothing is
 * kept between calls: a list is drawn anew each time, and because QPixmap needs a QGuiApplication,
 * the functions must not be called before that exists. Where a position stands for nothing to
 * show, an empty callback leaves a fully transparent picture.
 */
#include "core/layout/ImageLists.h"

#include "core/util/LayoutColors.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <functional>
#include <numbers>

namespace Layout {

namespace {

// Runs paint before it returns and does not keep it, so callbacks may capture the caller's locals
// by reference.
QPixmap Picture(int width, int height, const std::function<void(QPainter&)>& paint, const QColor& fill = Qt::transparent)
{
    QPixmap pixmap(width, height);
    // A new QPixmap has undefined content, so the fill must come before any drawing; with the
    // default, pixels that paint leaves alone stay transparent.
    pixmap.fill(fill);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return pixmap;
}

QPixmap CheckPicture(bool ticked)
{
    return Picture(16, 16, [ticked](QPainter& p) {
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 11);
        if (ticked) {
            p.setPen(QPen(QColor(0, 110, 0), 2));
            p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
        }
    });
}

// The rim is the fill colour darkened by a factor of 1.6, which keeps even a white dot visible:
// white gets a grey rim of about 159.
QPixmap DotPicture(const QColor& color)
{
    return Picture(16, 16, [color](QPainter& p) {
        p.setPen(color.darker(160));
        p.setBrush(color);
        p.drawEllipse(QRectF(3, 3, 10, 10));
    });
}

// Five stars are drawn whatever the count; the first count of them are gold and the rest pale
// grey, so 0 gives five grey stars.
QPixmap StarsPicture(int count)
{
    return Picture(57, 12, [count](QPainter& p) {
        for (int i = 0; i < 5; ++i) {
            QPolygonF star;
            // Ten corners, 36 degrees apart, alternate between the outer radius 5.5 and the inner
            // 2.3, starting at the top. The centres lie 11.4 apart from 5.7 on, so the fifth is at
            // 51.3 and reaches at most 56.8, inside the width of 57.
            for (int k = 0; k < 10; ++k) {
                const double r = k % 2 ? 2.3 : 5.5;
                const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
                star << QPointF(5.7 + i * 11.4 + r * std::cos(a), 6.3 + r * std::sin(a));
            }
            p.setPen(QColor(150, 110, 0));
            p.setBrush(i < count ? QColor(255, 200, 0) : QColor(235, 235, 235));
            p.drawPolygon(star);
        }
    });
}

// A way of contact: its sign on a coloured tile.
QPixmap WayPicture(const QString& sign, const QColor& color)
{
    return Picture(16, 16, [&sign, &color](QPainter& p) {
        p.setPen(color.darker(150));
        p.setBrush(color);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        QFont font = p.font();
        // A size in pixels, not points, keeps the sign within its 14 pixel box whatever the
        // screen's resolution.
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, sign);
    });
}

} // namespace

QList<QPixmap> WayPictures()
{
    // Telephone, letter, e-mail, fax, visit, fair, web, text message, other.
    const QList<QPair<QString, QColor>> ways = {
        {QStringLiteral("T"), QColor(0, 120, 200)}, {QStringLiteral("B"), QColor(150, 100, 40)},
        {QStringLiteral("@"), QColor(0, 150, 90)},  {QStringLiteral("F"), QColor(110, 110, 110)},
        {QStringLiteral("P"), QColor(200, 60, 60)}, {QStringLiteral("M"), QColor(140, 60, 170)},
        {QStringLiteral("W"), QColor(0, 140, 160)}, {QStringLiteral("S"), QColor(220, 130, 0)},
        {QStringLiteral("?"), QColor(90, 90, 140)}};
    QList<QPixmap> pictures;
    for (const auto& [sign, color] : ways)
        pictures << WayPicture(sign, color);
    return pictures;
}

QList<QPixmap> CheckPictures() { return {CheckPicture(false), CheckPicture(true)}; }

QList<QPixmap> TypePictures()
{
    return {DotPicture(Qt::white), DotPicture(QColor(0, 160, 0)), DotPicture(QColor(210, 0, 0)),
            DotPicture(QColor(240, 150, 0))};
}

// The index equals the number of gold stars, which is why the loop includes both 0 and 5.
QList<QPixmap> StarPictures()
{
    QList<QPixmap> pictures;
    for (int n = 0; n <= 5; ++n)
        pictures << StarsPicture(n);
    return pictures;
}

namespace {

// An envelope: closed and filled (unread) or open and pale (read).
QPixmap EnvelopePicture(bool closed)
{
    // Both flaps start and end at y 4.5, the top edge of the body. The tip at y 10 lies inside the
    // body for a closed envelope, the one at y 0.5 above it for an open one.
    return Picture(16, 16, [closed](QPainter& p) {
        p.setPen(closed ? QColor(60, 60, 60) : QColor(150, 150, 150));
        p.setBrush(closed ? QColor(250, 220, 90) : QColor(245, 245, 245));
        // With antialiasing, a pen one pixel wide centred on a half coordinate fills exactly one
        // row or column; on whole coordinates the line would blur over two.
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        if (closed)
            p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 10), QPointF(14.5, 4.5)}));
        else
            p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 0.5), QPointF(14.5, 4.5)}));
    });
}

// One or two arrows: back (answered), forward (forwarded).
void Arrow(QPainter& p, double y, bool back, const QColor& color)
{
    p.setPen(QPen(color, 1.6));
    // The wing is the x where both strokes of the head end, 3 pixels behind the tip: tip 2 and
    // wing 5 pointing left, tip 14 and wing 11 pointing right.
    const double tip = back ? 2 : 14, tail = back ? 14 : 2, wing = back ? 5 : 11;
    p.drawLine(QPointF(tail, y), QPointF(tip, y));
    p.drawLine(QPointF(tip, y), QPointF(wing, y - 3));
    p.drawLine(QPointF(tip, y), QPointF(wing, y + 3));
}

// Exclamation marks (higher) or down arrows (lower priority), n of them.
QPixmap PriorityPicture(int n, bool high)
{
    return Picture(16, 16, [n, high](QPainter& p) {
        const QColor color = high ? QColor(210, 0, 0) : QColor(0, 90, 200);
        for (int i = 0; i < n; ++i) {
            // A single mark stands in the middle at x 8, two marks stand at 5 and 11; a third
            // would be at 17, outside the picture, so n must not exceed 2.
            const double x = n == 1 ? 8 : 5 + i * 6;
            if (high) {
                p.setPen(QPen(color, 2.2));
                p.drawLine(QPointF(x, 2), QPointF(x, 10));
                p.drawPoint(QPointF(x, 13.5));
            } else {
                p.setPen(QPen(color, 1.8));
                p.drawLine(QPointF(x, 2), QPointF(x, 13));
                p.drawLine(QPointF(x, 13), QPointF(x - 3, 9));
                p.drawLine(QPointF(x, 13), QPointF(x + 3, 9));
            }
        }
    });
}

} // namespace

QList<QPixmap> MailPictures() { return {EnvelopePicture(true), EnvelopePicture(false)}; }

QList<QPixmap> MailDeletePictures()
{
    return {Picture(16, 16,
                    [](QPainter& p) {
                        p.setPen(QPen(QColor(200, 0, 0), 2));
                        p.drawLine(QPointF(3, 3), QPointF(13, 13));
                        p.drawLine(QPointF(13, 3), QPointF(3, 13));
                    }),
            Picture(16, 16, [](QPainter&) {})};
}

// The index adds 1 for answered and 2 for forwarded, so 3 shows both. Its arrows lie at the
// heights 4.5 and 11.5; with heads reaching 3 up and down they span 1.5 to 7.5 and 8.5 to 14.5 and
// stay apart.
QList<QPixmap> MailEditPictures()
{
    const QColor answered(150, 0, 160), forwarded(0, 120, 60);
    return {Picture(16, 16, [](QPainter&) {}), Picture(16, 16, [&](QPainter& p) { Arrow(p, 8, true, answered); }),
            Picture(16, 16, [&](QPainter& p) { Arrow(p, 8, false, forwarded); }), Picture(16, 16, [&](QPainter& p) {
                Arrow(p, 4.5, true, answered);
                Arrow(p, 11.5, false, forwarded);
            })};
}

// The index is 2 minus the priority: 2 gives 0, the normal 0 gives the empty picture at 2, and -2
// gives 4.
QList<QPixmap> PriorityPictures()
{
    // In the order of the priorities 2, 1, 0, -1, -2.
    return {PriorityPicture(2, true), PriorityPicture(1, true), Picture(16, 16, [](QPainter&) {}),
            PriorityPicture(1, false), PriorityPicture(2, false)};
}

QList<QPixmap> InvoiceKindPictures()
{
    // Both kinds share the shaft from x 3 to 12; the head alone tells them apart, with its tip at
    // 14 or at 2.
    const auto arrow = [](bool out, const QColor& color) {
        return Picture(16, 16, [out, color](QPainter& p) {
            p.setPen(QPen(color, 2));
            p.setBrush(color);
            p.drawLine(QPointF(3, 8), QPointF(12, 8));
            const QPolygonF head = out ? QPolygonF({QPointF(9, 4), QPointF(14, 8), QPointF(9, 12)})
                                       : QPolygonF({QPointF(7, 4), QPointF(2, 8), QPointF(7, 12)});
            p.drawPolygon(head);
        });
    };
    return {arrow(true, QColor(0, 120, 0)), arrow(false, QColor(0, 70, 160))};
}

// Not interchangeable with TypePictures, although the dots look alike: red is 1 here and 2 there.
QList<QPixmap> InvoiceStatusPictures()
{
    return {DotPicture(QColor(0, 170, 0)), DotPicture(QColor(210, 0, 0)), DotPicture(QColor(240, 200, 0)),
            DotPicture(QColor(160, 160, 160))};
}

QList<QPixmap> TreePictures()
{
    // A folder for the nodes that group, a sheet for the nodes at the end.
    const QPixmap folder = Picture(16, 16, [](QPainter& p) {
        p.setPen(QColor(160, 120, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6, 3.5), QPointF(7.5, 5), QPointF(14.5, 5),
                                 QPointF(14.5, 13.5), QPointF(1.5, 13.5)}));
        // The lighter front is drawn after the back and covers it from y 6.5 down, so the tab and
        // a narrow strip of the back remain in view.
        p.setBrush(QColor(252, 222, 120));
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    });
    const QPixmap sheet = Picture(16, 16, [](QPainter& p) {
        p.setPen(QColor(90, 110, 140));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(10, 1.5), QPointF(12.5, 4), QPointF(12.5, 14.5),
                                 QPointF(3.5, 14.5)}));
        p.setPen(QColor(60, 130, 200));
        for (double y : {6.0, 8.5, 11.0})
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    });
    return {folder, sheet};
}

QList<QPixmap> MenuButtonPictures()
{
    return {Picture(
        22, 7,
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(14, 2), QPoint(11, 5)}));
        },
        ColorToQColor(clFuchsia))};
}

} // namespace Layout
