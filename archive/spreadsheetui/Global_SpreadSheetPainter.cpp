/*
 * Draws the row and column headers of a table view in a spreadsheet look, with gradients,
 * selection highlight and frame lines. Install replaces both headers of a view and hooks its
 * corner button. Each header section reaches PaintHeaderCell through paintSection, and the corner
 * reaches it through an event filter, so all cells share one drawing routine. Colours and the
 * hide-selection switch belong to each header separately, and the corner follows the column
 * header.
 */
#include "archive/spreadsheetui/Global_SpreadSheetPainter.h"

#include "core/util/LayoutColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTableView>
#include <cmath>

namespace {

// Multiplies and divides, rounded to the nearest whole number (halves away
// from zero).
int SpreadSheetMulDiv(int a, int b, int c)
{
    // The product is formed in double, so it cannot overflow int; c must not be zero. For example
    // 19 * 20 / 256 is 1.48 and gives 1, while 20 * 20 / 256 is 1.56 and gives 2.
    return int(std::lround(double(a) * double(b) / double(c)));
}

// Paints the table view's corner button as the corner header cell.
class TSpreadSheetCornerPainter : public QObject {
public:
    TSpreadSheetCornerPainter(TGlobalSpreadSheetPainter* header, QObject* parent) : QObject(parent), m_header(header) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false passes other events on, so the button still reacts to clicks. The
        // guarded pointer turns null when the header is destroyed, and the button then paints
        // itself again.
        if (event->type() != QEvent::Paint || !m_header)
            return false;
        auto* corner = static_cast<QWidget*>(watched);
        QPainter p(corner);
        m_header->PaintHeaderCell(&p, corner->rect(), QString(), true, false, false);
        // Returning true stops the button's own painting, which would otherwise cover the cell
        // just drawn.
        return true;
    }

private:
    QPointer<TGlobalSpreadSheetPainter> m_header;
};

} // namespace

// Fills the rectangle from top to bottom in up to 256 bands. Each band ends where the next begins,
// because both edges come from the same rounding, so there are neither gaps nor overlaps. An empty
// rectangle or a null painter draws nothing.
void PaintSpreadSheetGradient(QPainter* iCanvas, const QRect& iRect, const QColor& iFrom, const QColor& iTo)
{
    const int height = iRect.height();
    if (!iCanvas || height <= 0 || iRect.width() <= 0)
        return;
    const int dr = iTo.red() - iFrom.red(), dg = iTo.green() - iFrom.green(), db = iTo.blue() - iFrom.blue();
    for (int i = 0; i < 256; ++i) {
        const int top = iRect.top() + SpreadSheetMulDiv(i, height, 256);
        const int bottom = iRect.top() + SpreadSheetMulDiv(i + 1, height, 256);
        // In low rectangles many bands round to no height. At height 20, bands 0 to 5 vanish, band
        // 6 paints the first pixel row and band 19 the second.
        if (bottom <= top)
            continue;
        // Dividing by 255 makes band 0 exactly iFrom and band 255 exactly iTo. With red going from
        // 200 to 100, band 51 gets 200 - 20 = 180.
        const QColor band((iFrom.red() + SpreadSheetMulDiv(i, dr, 255)) & 0xFF,
                          (iFrom.green() + SpreadSheetMulDiv(i, dg, 255)) & 0xFF,
                          (iFrom.blue() + SpreadSheetMulDiv(i, db, 255)) & 0xFF);
        iCanvas->fillRect(QRect(iRect.left(), top, iRect.width(), bottom - top), band);
    }
}

TGlobalSpreadSheetPainter::TGlobalSpreadSheetPainter(Qt::Orientation iOrientation, QWidget* parent)
    : QHeaderView(iOrientation, parent)
{
    setObjectName(iOrientation == Qt::Horizontal ? QStringLiteral("SpreadSheetColumnHeader")
                                                 : QStringLiteral("SpreadSheetRowHeader"));
    // QTableView switches these on only for the headers it creates itself, so a replacement header
    // has to do it or clicks would not select rows and columns.
    setSectionsClickable(true);
    setHighlightSections(true);
    if (iOrientation == Qt::Vertical)
        setDefaultAlignment(Qt::AlignCenter);
}

TGlobalSpreadSheetPainter* TGlobalSpreadSheetPainter::Install(QTableView* iView)
{
    auto* columns = new TGlobalSpreadSheetPainter(Qt::Horizontal, iView);
    auto* rows = new TGlobalSpreadSheetPainter(Qt::Vertical, iView);
    iView->setHorizontalHeader(columns);
    iView->setVerticalHeader(rows);
    // Qt offers no accessor for the corner button, so it is looked up as a direct child of the
    // view. The filter is owned by the button and goes with it.
    if (auto* corner = iView->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(new TSpreadSheetCornerPainter(columns, corner));
    // Only the column header is returned; the row header is reached through the view's
    // verticalHeader and needs its own colour calls.
    return columns;
}

// Passing an invalid colour restores the default, since the two getters fall back when the stored
// colour is not valid.
void TGlobalSpreadSheetPainter::SetHeaderColors(const QColor& iHeader, const QColor& iText)
{
    m_header = iHeader;
    m_text = iText;
    viewport()->update();
}

QColor TGlobalSpreadSheetPainter::HeaderColor() const
{
    return m_header.isValid() ? m_header : ColorToQColor(ColorLight);
}

QColor TGlobalSpreadSheetPainter::HeaderTextColor() const
{
    return m_text.isValid() ? m_text : palette().color(QPalette::ButtonText);
}

// Affects the painting only; the selection itself stays as it is.
void TGlobalSpreadSheetPainter::SetHideSelection(bool iOn)
{
    m_hideSelection = iOn;
    viewport()->update();
}

void TGlobalSpreadSheetPainter::PaintHeaderCell(QPainter* iCanvas, const QRect& iRect, const QString& iText,
                                                bool iCorner, bool iFirst, bool iSelected) const
{
    const bool selected = iSelected && !m_hideSelection;
    const QColor header = HeaderColor();
    const QColor light = ColorToQColor(Layout::ColorBrighter(ColorFromQColor(header), 30));
    const bool columnHeader = iCorner || orientation() == Qt::Horizontal;
    QRect r = iRect;
    // The first cell is widened by one pixel to the left, or to the top for rows, which moves its
    // outer frame line out of the cell's own rectangle.
    if (!iCorner && iFirst)
        columnHeader ? r.setLeft(r.left() - 1) : r.setTop(r.top() - 1);

    iCanvas->save();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    if (columnHeader) {
        // The corner and the first column header keep the gradient even when selected; other
        // selected column headers get the flat highlight colour.
        if (!selected || iCorner || iFirst)
            PaintSpreadSheetGradient(iCanvas, r, light, header);
        else
            iCanvas->fillRect(r, highlight);
    } else {
        iCanvas->fillRect(r, selected ? highlight : header);
    }
    iCanvas->setPen(QApplication::palette().color(QPalette::Dark));
    iCanvas->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so both are reduced to keep the frame inside the cell.
    iCanvas->drawRect(r.adjusted(0, 0, -1, -1));
    if (!iCorner) {
        iCanvas->setPen(HeaderTextColor());
        iCanvas->setFont(font());
        iCanvas->drawText(r.translated(0, 2), int(defaultAlignment()), iText);
    }
    iCanvas->restore();
}

void TGlobalSpreadSheetPainter::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    bool selected = false;
    // A single selected cell is enough to mark its whole row or column header; the row or column
    // need not be fully selected.
    if (QItemSelectionModel* sel = selectionModel())
        selected = orientation() == Qt::Horizontal ? sel->columnIntersectsSelection(logicalIndex, rootIndex())
                                                   : sel->rowIntersectsSelection(logicalIndex, rootIndex());
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    PaintHeaderCell(painter, rect, text, false, logicalIndex == 0, selected);
}
