/*
 * Paints cells as ticks, percentage bars, bars about a centre line and state circles, and offers
 * gradient fills and shaded pies to other callers. A cell arrives in the delegate's paint, which
 * settles colours, text and value from the model and hands them to the service object behind
 * Global_CustomDraw_Form; without that object the cell gets Qt's standard painting. The service
 * makes its pictures once, at construction, and the cell routines only place or stretch them. The
 * bar routines first reduce their value to a whole number. Each drawing routine works between save
 * and restore, so painter settings do not leak to the next cell.
 */
#include "toolkit/edit/Global_CustomDraw.h"

#include "core/layout/Global_Layout.h"
#include "platform/ib/Variants.h"

#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"

#include <QFontMetrics>
#include <QLocale>
#include <QModelIndex>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include <cmath>
#include <numbers>
#include <functional>

TGlobal_CustomDraw_Form* Global_CustomDraw_Form = nullptr;

namespace {

// The box and tick coordinates in CheckPicture are fixed for this edge length, so another size
// needs new coordinates there.
constexpr int PictureSize = 16;

// A Delphi-style rectangle: right and bottom lie just outside.
struct TBounds {
    int Left, Top, Right, Bottom;
    // QRect::right() is left + width - 1, so the edges are built from width and height instead:
    // QRect(10, 0, 50, 20) gives Right 60, not 59.
    explicit TBounds(const QRect& r) : Left(r.left()), Top(r.top()), Right(r.left() + r.width()), Bottom(r.top() + r.height()) {}
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The way back from outside edges to a QRect. Edges that cross give a negative width or height, so
// callers test the size before drawing.
QRect Span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Runs paint on a transparent square. The fill is needed because a new QPixmap has undefined
// contents. Pixmaps need a QGuiApplication, so the service object must not be constructed before
// the application.
QPixmap Picture(int size, const std::function<void(QPainter&, int)>& paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    return pixmap;
}

QPixmap BarPicture(const QColor& light, const QColor& dark)
{
    return Picture(PictureSize, [&](QPainter& p, int size) {
        // The shading runs from top to bottom only, so every pixel column is alike and the picture
        // can be stretched to any bar width without changing its look.
        QLinearGradient gradient(0, 0, 0, size);
        gradient.setColorAt(0, light);
        gradient.setColorAt(1, dark);
        p.fillRect(0, 0, size, size, gradient);
    });
}

QPixmap CirclePicture(const QColor& color, int size)
{
    return Picture(size, [&](QPainter& p, int s) {
        // The outline grows with the picture: 1 pixel at 16, 4 pixels at 64. Insetting the ellipse
        // by the same amount keeps the pen, which straddles the ellipse's edge, inside the pixmap.
        const qreal edge = s / 16.0;
        p.setPen(QPen(color.darker(150), edge));
        p.setBrush(color);
        p.drawEllipse(QRectF(edge, edge, s - 2 * edge, s - 2 * edge));
    });
}

QPixmap CheckPicture(bool ticked)
{
    return Picture(PictureSize, [&](QPainter& p, int) {
        // Without smoothing the box outline falls on whole pixels, 2 to 13 in both directions;
        // smoothing is turned on again for the slanted tick.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 11);
        if (!ticked)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x10, 0x50, 0x10), 2));
        QPainterPath tick;
        tick.moveTo(4.5, 8);
        tick.lineTo(7, 10.5);
        tick.lineTo(11.5, 5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    });
}

// Writes text without background in the font's colour, vertically centred
// in r, starting at left.
void DrawCellText(QPainter* canvas, const TBounds& r, int left, const QString& text, const QFont& font,
                  const QColor& color)
{
    const QFontMetrics metrics(font);
    // Text higher than the cell starts at the cell's top and loses its lower part, instead of
    // reaching into the row above. With a 14 pixel font a cell of 20 starts the text 3 pixels
    // down, a cell of 10 at 0.
    const int top = qMax(r.Top, r.Top + (r.Height() - metrics.height()) / 2);
    const int bottom = qMin(top + metrics.height(), r.Bottom);
    canvas->setFont(font);
    canvas->setPen(color);
    canvas->setBrush(Qt::NoBrush);
    canvas->drawText(Span(left, top, left + metrics.horizontalAdvance(text), bottom),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

int TextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

int CircleIndex(const QString& sign)
{
    if (sign == QLatin1String("+") || sign == QLatin1String("OK"))
        return 0;
    if (sign == QLatin1String("-"))
        return 1;
    if (sign == QLatin1String("?"))
        return 3;
    // Takes "*", "0" and every unknown sign. The comparisons are case-sensitive, so "ok" ends here
    // too. An empty sign also gives 2, and DrawCircleGraph has to test for it itself.
    return 2;
}

// a * b / c rounded half away from zero, as the gradient bands are measured.
int MulDiv(int a, int b, int c)
{
    // The product is formed in 64 bits so that it cannot overflow. Half the divisor is added away
    // from zero: 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives -4. This holds for a positive c
    // only; the callers pass at least 1.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

QColor Brighter(const QColor& color, int amount)
{
    return ColorToQColor(TGlobal_Layout_Form::ColorBrighter(ColorFromQColor(color), amount));
}

// The angle in 1/16 degrees, counted counter-clockwise from three o'clock, of
// the point where the line from the centre of r through p meets r's ellipse.
int RadialAngle(const QRectF& r, const QPointF& p)
{
    const QPointF c = r.center();
    // Dividing by the half axes maps the ellipse to a unit circle. In a 200 x 100 rectangle at the
    // origin, the point (200, 0) gives dx = dy = 1 and so 45 degrees, or 720, where the unscaled
    // slope would give about 27. The lower limit of 1 avoids a division by zero in tiny
    // rectangles.
    const double dx = (p.x() - c.x()) / qMax(r.width() / 2, 1.0);
    // Screen coordinates grow downwards while angles count counter-clockwise, hence the swapped
    // operands.
    const double dy = (c.y() - p.y()) / qMax(r.height() / 2, 1.0);
    if (dx == 0 && dy == 0)
        return 0;
    return int(std::lround(std::atan2(dy, dx) * 180.0 / std::numbers::pi * 16.0));
}

// A pie over r, shrunk by `by` on every side, counter-clockwise from the
// radial through `from` to the one through `to` (the whole ellipse when both
// meet the same radial).
void DrawPie(QPainter* canvas, const TBounds& r, int by, const QPoint& from, const QPoint& to)
{
    const QRectF rect(r.Left + by, r.Top + by, r.Width() - 2 * by, r.Height() - 2 * by);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The angles are worked out anew for the shrunk rectangle because its proportions differ from
    // the full one; this keeps the cuts of nested pies on the same line through the common centre.
    const int start = RadialAngle(rect, from);
    // The remainder keeps its sign in C++, so a span of zero or less gets a full turn added. From
    // 2880 (left) to 0 (right) gives -2880 + 5760 = 2880, the lower half; equal angles give 5760,
    // the whole ellipse.
    int span = (RadialAngle(rect, to) - start) % (360 * 16);
    if (span <= 0)
        span += 360 * 16;
    canvas->drawPie(rect, start, span);
}

// The value a tick cell paints: "T" or "F" by the cell's check state where
// the view gives one (a grid's column), else the text the cell shows.
QString CheckedText(const QModelIndex& index, const QString& shown)
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid())
        return shown;
    // A partially checked state counts as "F".
    return check.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

TGlobal_CustomDraw_Form::TGlobal_CustomDraw_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Global_CustomDraw_Form"));
    ImageListBars = {BarPicture(QColor(0x9C, 0xDA, 0x8C), QColor(0x2E, 0x8B, 0x2E)),
                     BarPicture(QColor(0xF2, 0x9A, 0x8E), QColor(0xB0, 0x22, 0x18))};
    // The order is the one CircleIndex returns, so the two must be changed together.
    const QList<QColor> circles = {QColor(0x2E, 0xAD, 0x35), QColor(0xD9, 0x34, 0x2B), QColor(0xF2, 0xC2, 0x1B),
                                   QColor(0x9A, 0x9A, 0x9A)};
    for (const QColor& c : circles) {
        ImageListCircle.append(CirclePicture(c, PictureSize));
        // At 64 pixels the circle still has detail to spare when it is scaled to an odd cell size
        // or printed.
        ImageListCirclePrinter.append(CirclePicture(c, 4 * PictureSize));
    }
    ImageListChecked = {CheckPicture(false), CheckPicture(true)};
}

TGlobal_CustomDraw_Form::~TGlobal_CustomDraw_Form()
{
    // The constructor does not set the global pointer; whoever creates the service assigns it.
    // Clearing it only for this object leaves another registered service in place, and the
    // delegate then falls back to standard painting instead of using a dead pointer.
    if (Global_CustomDraw_Form == this)
        Global_CustomDraw_Form = nullptr;
}

int TGlobal_CustomDraw_Form::CellNumber(const QVariant& value)
{
    double number = 0;
    if (IsWholeNumber(value) || IsFloatNumber(value)) {
        // Rounding to four decimals first absorbs small calculation errors before the final
        // rounding: 0.49996 becomes 0.5 and then 1, where rounding directly would give 0.
        number = std::round(value.toDouble() * 10000.0) / 10000.0;
    } else {
        const QLocale locale;
        const QString separator = locale.decimalPoint();
        QString digits;
        // Units, blanks and group separators fall away here. With a decimal comma "12,5 %" leaves
        // "12,5", which ends as 13, and "1.234,5" leaves "1234,5". A minus sign is kept wherever
        // it stands, so "10-20" fails to convert and counts as 0.
        for (const QChar ch : value.toString())
            if (ch == QLatin1Char('-') || ch.isDigit() || separator == ch)
                digits += ch;
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        bool ok = false;
        number = locale.toDouble(digits, &ok);
        if (!ok)
            number = 0;
    }
    // The limits keep the value inside the range of int, which qRound could otherwise exceed.
    return qRound(qBound(-1e9, number, 1e9));
}

QRect TGlobal_CustomDraw_Form::InnerRect(const QObject* iParent, const QRect& iCellRect, int iPixel)
{
    // A null parent fails the cast as well and gets the whole cell.
    return qobject_cast<const QTreeView*>(iParent) ? iCellRect.adjusted(iPixel, iPixel, -iPixel, -iPixel) : iCellRect;
}

void TGlobal_CustomDraw_Form::DrawCheckBox(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                           const QColor& iColor, int iPixel, const QString& iValue)
{
    // With -1 for the false picture an unticked cell shows its background only, without an empty
    // box.
    DrawCheckBox(iParent, iCanvas, iCellRect, iColor, iPixel, iValue, ImageListChecked, 1, -1);
}

void TGlobal_CustomDraw_Form::DrawCheckBox(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                           const QColor& iColor, int iPixel, const QString& iValue,
                                           const QList<QPixmap>& iImageList, int iImageTRUE, int iImageFALSE)
{
    const QRect inner = InnerRect(iParent, iCellRect, iPixel);
    iCanvas->save();
    iCanvas->fillRect(inner, iColor);
    // Only the exact text "T" is true; "t", an empty text and anything else take the false
    // picture.
    const int image = iValue == QLatin1String("T") ? iImageTRUE : iImageFALSE;
    if (image >= 0 && image < iImageList.size()) {
        const QSize size = ImageListChecked.isEmpty() ? QSize(PictureSize, PictureSize) : ImageListChecked.first().size();
        iCanvas->drawPixmap(inner.left() + (inner.width() - size.width()) / 2,
                            inner.top() + (inner.height() - size.height()) / 2, iImageList.at(image));
    }
    iCanvas->restore();
}

void TGlobal_CustomDraw_Form::DrawPercentGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                               const QString& iText, const QVariant& iValue, const QColor& iColor,
                                               const QFont& iFont, const QColor& iFontColor, int iPixel,
                                               bool iDoClear, bool iDrawText)
{
    Q_UNUSED(iDoClear); // the background is always cleared
    const TBounds r(InnerRect(iParent, iCellRect, iPixel));
    // Negative values draw no bar, though their text still appears.
    const int percent = qMax(CellNumber(iValue), 0);
    iCanvas->save();
    iCanvas->fillRect(Span(r.Left, r.Top, r.Right, r.Bottom), iColor);
    // The bar keeps iPixel free above and below, in a tree view in addition to the margin already
    // taken off. Capping at 100 holds it inside the cell; the integer division rounds down, so 33
    // percent of 50 pixels gives 16.
    const QRect bar = Span(r.Left, r.Top + iPixel, r.Left + qMin(percent, 100) * r.Width() / 100, r.Bottom - iPixel);
    if (bar.width() > 0 && bar.height() > 0 && !ImageListBars.isEmpty())
        iCanvas->drawPixmap(bar, ImageListBars.at(0));
    if (iDrawText && !iText.isEmpty())
        DrawCellText(iCanvas, r, r.Right - 4 - TextWidth(iFont, iText), iText, iFont, iFontColor);
    iCanvas->restore();
}

void TGlobal_CustomDraw_Form::DrawBarGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                           const QString& iText, const QVariant& iValue, const QColor& iColor,
                                           const QFont& iFont, const QColor& iFontColor, const QString& iFieldName,
                                           int iPixel, bool iDrawText)
{
    DrawBarGraph(iParent, iCanvas, iCellRect, iText, iValue, iColor, iFont, iFontColor,
                 iFieldName.toUpper().contains(QLatin1String("BARGRAPHNEG")), iPixel, true, iDrawText);
}

void TGlobal_CustomDraw_Form::DrawBarGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                           const QString& iText, const QVariant& iValue, const QColor& iColor,
                                           const QFont& iFont, const QColor& iFontColor, bool iNegative, int iPixel,
                                           bool iDoClear, bool iDrawText)
{
    const TBounds r(InnerRect(iParent, iCellRect, iPixel));
    const int x = r.Left + r.Width() / 2;
    // A full bar ends iPixel before the edge. With an inner width of 100 starting at 0 and iPixel
    // 1, the centre is 50 and half is 49; a value of 50 covers 50 to 74, a value of -50 covers 26
    // to 50.
    const int half = r.Width() / 2 - iPixel;
    const int value = qBound(-100, CellNumber(iValue), 100);
    iCanvas->save();
    if (iDoClear)
        iCanvas->fillRect(Span(r.Left, r.Top, r.Right, r.Bottom), iColor);

    const int top = r.Top + iPixel, bottom = r.Bottom - iPixel;
    const QRect bar = value > 0 ? Span(x, top, x + value * half / 100, bottom)
                                : Span(x - (-value) * half / 100, top, x, bottom);
    // Normally a positive value takes picture 0 and a negative one picture 1; iNegative swaps
    // them. Zero would also get a picture here, but the next test draws none for it.
    const int picture = (value > 0) != iNegative ? 0 : 1;
    if (value != 0 && bar.width() > 0 && bar.height() > 0 && picture < ImageListBars.size())
        iCanvas->drawPixmap(bar, ImageListBars.at(picture));

    // The centre line uses the unshrunk cell, so it also crosses the margin and joins up with the
    // line in the rows above and below. drawLine includes its end point, hence Bottom - 1.
    const TBounds cell(iCellRect);
    iCanvas->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::SolidLine));
    iCanvas->drawLine(x, cell.Top, x, cell.Bottom - 1);

    if (iDrawText && !iText.isEmpty()) {
        const int width = TextWidth(iFont, iText);
        int left;
        // The text stands on the bar's side, 2 pixels off the centre line. On the right, text that
        // is too wide moves left until it fits: in a cell from 0 to 100, 60 pixels of text start
        // at 40 instead of 52. Neither side lets it start before the cell's left edge.
        if (value < 0) {
            left = qMax(x - 2 - width, r.Left);
        } else {
            left = x + 2;
            if (left + width > r.Right)
                left = r.Right - width;
            left = qMax(left, r.Left);
        }
        DrawCellText(iCanvas, r, left, iText, iFont, iFontColor);
    }
    iCanvas->restore();
}

void TGlobal_CustomDraw_Form::DrawCircleGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect,
                                              const QVariant& iText, const QColor& iColor, int iPixel, bool iDoClear,
                                              bool iUseIcon)
{
    const QRect r = InnerRect(iParent, iCellRect, iPixel);
    iCanvas->save();
    if (iDoClear)
        iCanvas->fillRect(r, iColor);
    const QString sign = iText.isNull() ? QString() : iText.toString();
    const int index = CircleIndex(sign);
    if (!sign.isEmpty()) {
        // The small picture is used only at its own size. Too low or too narrow a cell, or
        // iUseIcon off, leads to the large picture scaled to fit.
        if (iUseIcon && index < ImageListCircle.size() && r.height() >= ImageListCircle.at(index).height()
            && r.width() >= ImageListCircle.at(index).width()) {
            const QPixmap& picture = ImageListCircle.at(index);
            iCanvas->drawPixmap(r.left() + r.width() / 2 - picture.width() / 2,
                                r.top() + r.height() / 2 - picture.height() / 2, picture);
        } else if (index < ImageListCirclePrinter.size()) {
            // The circle stays round because the shorter side decides. A tree row 14 high with
            // iPixel 1 leaves 12 after shrinking and a circle of 10.
            const int side = qMin(r.width(), r.height()) - 2 * iPixel;
            if (side > 0) {
                iCanvas->setRenderHint(QPainter::SmoothPixmapTransform);
                iCanvas->drawPixmap(QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side),
                                    ImageListCirclePrinter.at(index));
            }
        }
    }
    iCanvas->restore();
}

void TGlobal_CustomDraw_Form::DrawGradientRect(QPainter* iCanvas, const QRect& iRect, const QColor& iStartColor,
                                               const QColor& iEndColor, int iSteps, bool iVertical)
{
    if (!iCanvas || iSteps < 1)
        return;
    const TBounds r(iRect);
    const int start = iVertical ? r.Top : r.Left;
    const int length = iVertical ? r.Height() : r.Width();
    // One band has no span to run over: it takes the start colour.
    const int span = qMax(iSteps - 1, 1);
    // Band 0 gets exactly the start colour and the last band exactly the end colour: 200 to 100 in
    // five bands runs 200, 175, 150, 125, 100.
    const auto component = [&](int from, int to, int i) { return from + MulDiv(i, to - from, span); };
    iCanvas->save();
    int from = start;
    for (int i = 0; i < iSteps; ++i) {
        // Each edge is measured from the start, not from the band before, so rounding errors do
        // not add up and the last band ends exactly at the rectangle's edge. Ten pixels in four
        // bands give the edges 3, 5, 8 and 10.
        const int to = start + MulDiv(length, i + 1, iSteps);
        const QColor color(component(iStartColor.red(), iEndColor.red(), i),
                           component(iStartColor.green(), iEndColor.green(), i),
                           component(iStartColor.blue(), iEndColor.blue(), i));
        // With more steps than pixels some bands are empty and are passed over.
        if (to > from)
            iCanvas->fillRect(iVertical ? Span(r.Left, from, r.Right, to) : Span(from, r.Top, to, r.Bottom), color);
        from = to;
    }
    iCanvas->restore();
}

void TGlobal_CustomDraw_Form::DrawGradient(QPainter* iCanvas, const QRect& iRect, const QColor& iEndColor, int iSize,
                                           bool iVertical)
{
    const int length = iVertical ? iRect.height() : iRect.width();
    // An empty rectangle gives no steps, and DrawGradientRect then returns at once. A length of
    // 200 gives 50 bands of 4 pixels.
    DrawGradientRect(iCanvas, iRect, Brighter(iEndColor, iSize), iEndColor, qMin(length, 50), iVertical);
}

void TGlobal_CustomDraw_Form::DrawGradientPie(QPainter* iCanvas, const QRect& iPieRect, const QPoint& iStartPoint,
                                              const QPoint& iEndPoint, const QColor& iColor,
                                              const QColor& iInnerColor, int iSize, int iGradient)
{
    const TBounds r(iPieRect);
    if (!iCanvas || r.Width() < 20 || r.Height() < 20 || iGradient < 0 || iGradient > 100)
        return;
    const int g = int(std::lround(iGradient * 2.55));
    // The shaded edge takes 15 percent of the half width: 200 pixels wide gives 15 rings. At least
    // one ring must remain, as the count is the divisor of the next line.
    const int rings = qMax(int(std::lround(r.Width() / 2.0 / 100.0 * 15.0)), 1);
    // Rounded down, so step * rings never exceeds g and the amounts below stay at zero or above.
    // Full gradient gives g = 255 and, with 15 rings, a step of 17.
    const int step = g / rings;
    iCanvas->save();
    iCanvas->setPen(Qt::NoPen);
    // Each pass paints a whole pie one pixel smaller over the last, so only a thin ring of the
    // earlier one stays visible. The order from outside to inside is therefore essential; the last
    // pie fills the middle.
    for (int k = 0; k <= rings; ++k) {
        iCanvas->setBrush(Brighter(iColor, g - step * k));
        DrawPie(iCanvas, r, k, iEndPoint, iStartPoint);
    }
    int j = 0;
    // The second set brightens inwards and ends at the inner ellipse: with iSize 40 and 15 rings
    // it runs from 25 to 40. Rings that would lie outside the pie are skipped without advancing j,
    // so the first one drawn is always unbrightened.
    for (int k = iSize - rings; k <= iSize; ++k) {
        if (k < 0)
            continue;
        iCanvas->setBrush(Brighter(iColor, step * j++));
        DrawPie(iCanvas, r, k, iEndPoint, iStartPoint);
    }
    // The upper half of the inner ellipse.
    const int inner = iSize + 1;
    const int middle = r.Top + inner + (r.Height() - 2 * inner) / 2;
    iCanvas->setBrush(iInnerColor);
    // From the right end of the middle line counter-clockwise to the left end is the upper half.
    // It is painted last, over the brightest ring's fill.
    DrawPie(iCanvas, r, inner, QPoint(r.Right, middle), QPoint(r.Left, middle));
    iCanvas->restore();
}

// --------------------------------------------------------- TCustomDrawDelegate

TCustomDrawDelegate::TCustomDrawDelegate(TCellPainting kind, QObject* parent) : QStyledItemDelegate(parent), Kind(kind)
{
}

// The delegate is created without a parent, so the caller has to take ownership of it.
QStyledItemDelegate* MakeCustomDrawDelegate(TCellPainting kind, const QString& fieldName)
{
    auto* painter = new TCustomDrawDelegate(kind);
    painter->FieldName = fieldName;
    return painter;
}

void TCustomDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TGlobal_CustomDraw_Form* service = Global_CustomDraw_Form;
    if (!service) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    // The selection colour wins over the cell's own background, which wins over the plain or
    // alternating row colour.
    QColor color = opt.palette.color(opt.features & QStyleOptionViewItem::Alternate ? QPalette::AlternateBase
                                                                                     : QPalette::Base);
    if (selected)
        color = opt.palette.color(QPalette::Highlight);
    else if (opt.backgroundBrush.style() != Qt::NoBrush)
        color = opt.backgroundBrush.color();
    // initStyleOption has already put a foreground colour given by the model into the palette's
    // text colour, so it is respected unless the cell is selected.
    const QColor fontColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Bars measure this raw value and not the display text, whose formatting could change the
    // number.
    QVariant value = index.data(TDataSetModel::ValueRole);
    if (!value.isValid())
        value = index.data(Qt::EditRole);
    const QWidget* view = opt.widget;

    switch (Kind) {
    case TCellPainting::CheckBox:
        // A grid's tick column shows no text: its check state tells.
        service->DrawCheckBox(view, painter, opt.rect, color, Pixel, CheckedText(index, opt.text));
        break;
    case TCellPainting::PercentGraph:
        service->DrawPercentGraph(view, painter, opt.rect, opt.text, value, color, opt.font, fontColor, Pixel, true,
                                  DrawText);
        break;
    case TCellPainting::BarGraph:
        service->DrawBarGraph(view, painter, opt.rect, opt.text, value, color, opt.font, fontColor, FieldName, Pixel,
                              DrawText);
        break;
    case TCellPainting::CircleGraph:
        // The sign is read from the display text, not from the value fetched above.
        service->DrawCircleGraph(view, painter, opt.rect, opt.text, color, Pixel, true, UseIcon);
        break;
    }
}
