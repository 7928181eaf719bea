#pragma once
// The header painter of the spreadsheet editor: row and column headers of
// the sheet's table view drawn with a colour gradient. Install puts one on
// each header of a table view and paints the view's corner button the same
// way; the editor calls it once for its view.
#include <QColor>
#include <QHeaderView>

class QPainter;
class QTableView;

// Fills the rectangle with 256 horizontal bands from iFrom at the top to
// iTo at the bottom; an empty rectangle draws nothing.
void PaintSpreadSheetGradient(QPainter* iCanvas, const QRect& iRect, const QColor& iFrom, const QColor& iTo);

class TGlobalSpreadSheetPainter : public QHeaderView {
    Q_OBJECT
public:
    explicit TGlobalSpreadSheetPainter(Qt::Orientation iOrientation, QWidget* parent = nullptr);

    // Replaces both headers of the view by painters and paints its corner;
    // returns the column header.
    static TGlobalSpreadSheetPainter* Install(QTableView* iView);

    // The header colour (the gradient runs from it brightened by 30 at the
    // top to it at the bottom) and the colour of the header texts; an
    // invalid header colour takes the layout's light colour (ColorLight), an
    // invalid text colour the header's button text.
    void SetHeaderColors(const QColor& iHeader, const QColor& iText);
    QColor HeaderColor() const;
    QColor HeaderTextColor() const;
    // While on, selected headers are drawn as unselected ones.
    void SetHideSelection(bool iOn);

    // One header cell as the painter draws it: iCorner for the corner, else
    // the section (iFirst: the first column or row); iSelected whether it
    // lies in the selection.
    void PaintHeaderCell(QPainter* iCanvas, const QRect& iRect, const QString& iText, bool iCorner, bool iFirst,
                         bool iSelected) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor m_header, m_text;
    bool m_hideSelection = false;
};
