#pragma once
// Cell painting: a yes/no value as a tick, a number as a percentage bar or as
// a bar to the left or right of a centre line, and a state sign as a coloured
// circle. Grid and tree views paint their cells through the delegate below;
// paint boxes and the print service call the routines directly. Every
// routine leaves the painter's pen and brush as it found them.
//
// iParent is the view (or other object) that paints: in a tree view the
// routines work inside the cell shrunk by iPixel on every side, elsewhere in
// the whole cell.
#include "platform/grid/CellPainting.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStyledItemDelegate>

class QPainter;

class TGlobal_CustomDraw_Form : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_CustomDraw_Form(QObject* parent = nullptr);
    ~TGlobal_CustomDraw_Form() override;

    // Pictures of 16 x 16 pixels.
    // 0 the bar of a positive value, 1 the bar of a negative value (stretched).
    QList<QPixmap> ImageListBars;
    // The state circles: 0 "+", 1 "-", 2 "*", 3 "?".
    QList<QPixmap> ImageListCircle;
    // The same circles, larger, for stretched drawing.
    QList<QPixmap> ImageListCirclePrinter;
    // The yes/no pictures: 0 an empty box, 1 a ticked box.
    QList<QPixmap> ImageListChecked;

    // The whole number a cell value stands for: numbers as they are (to four
    // decimals), texts with every character but "-", digits and the locale's
    // decimal separator removed; rounded; 0 when it is no number.
    static int CellNumber(const QVariant& value);
    // The cell rectangle, shrunk by iPixel on every side in a tree view.
    static QRect InnerRect(const QObject* iParent, const QRect& iCellRect, int iPixel);

    // The background in iColor, then picture 1 of ImageListChecked for "T".
    void DrawCheckBox(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QColor& iColor,
                      int iPixel, const QString& iValue);
    // The background in iColor, then picture iImageTRUE for "T", otherwise
    // iImageFALSE (a negative number draws none), centred.
    void DrawCheckBox(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QColor& iColor,
                      int iPixel, const QString& iValue, const QList<QPixmap>& iImageList, int iImageTRUE,
                      int iImageFALSE);
    // A bar from the left over min(value, 100) percent of the width; the text
    // right-aligned 4 pixels before the right edge.
    void DrawPercentGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QString& iText,
                          const QVariant& iValue, const QColor& iColor, const QFont& iFont,
                          const QColor& iFontColor, int iPixel, bool iDoClear, bool iDrawText);
    // The next form with the background cleared, negative mode when the
    // field name contains "BARGRAPHNEG" (any case).
    void DrawBarGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QString& iText,
                      const QVariant& iValue, const QColor& iColor, const QFont& iFont, const QColor& iFontColor,
                      const QString& iFieldName, int iPixel, bool iDrawText);
    // A bar from the centre line: right for positive, left for negative
    // values (-100..100 percent of the half width); in the negative mode a
    // positive value is the bad case and takes the other picture.
    void DrawBarGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QString& iText,
                      const QVariant& iValue, const QColor& iColor, const QFont& iFont, const QColor& iFontColor,
                      bool iNegative, int iPixel, bool iDoClear, bool iDrawText);
    // The circle of a state sign: "+" or "OK" 0, "-" 1, "*" or "0" 2, "?" 3,
    // anything else 2; nothing for an empty value.
    void DrawCircleGraph(const QObject* iParent, QPainter* iCanvas, const QRect& iCellRect, const QVariant& iText,
                         const QColor& iColor, int iPixel, bool iDoClear, bool iUseIcon);

    // Fills iRect in iSteps bands along its width (its height when
    // iVertical), the colour running from iStartColor to iEndColor.
    static void DrawGradientRect(QPainter* iCanvas, const QRect& iRect, const QColor& iStartColor,
                                 const QColor& iEndColor, int iSteps, bool iVertical);
    // A gradient from iEndColor brightened by iSize to iEndColor, one band
    // per pixel of length, at most 50.
    static void DrawGradient(QPainter* iCanvas, const QRect& iRect, const QColor& iEndColor, int iSize,
                             bool iVertical);
    // A shaded pie over iPieRect from the radial through iEndPoint counter-
    // clockwise to the one through iStartPoint: brightened rings at the edge
    // and around an inner ellipse iSize pixels in, whose upper half takes
    // iInnerColor. iGradient (0..100) is how bright the outermost ring is.
    static void DrawGradientPie(QPainter* iCanvas, const QRect& iPieRect, const QPoint& iStartPoint,
                                const QPoint& iEndPoint, const QColor& iColor, const QColor& iInnerColor, int iSize,
                                int iGradient);
};

extern TGlobal_CustomDraw_Form* Global_CustomDraw_Form;

// Paints the cells of a column with Global_CustomDraw_Form: the cell's
// colour (the selection colour when selected), its display text and, for the
// bars, its value (TDataSetModel's value role, else the edit role).
class TCustomDrawDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCustomDrawDelegate(TCellPainting kind, QObject* parent = nullptr);

    TCellPainting Kind;
    int Pixel = 1;
    // Bars: whether the cell's text is drawn.
    bool DrawText = true;
    // Bars: the column's field name ("BARGRAPHNEG" in it selects the negative mode).
    QString FieldName;
    // Circles: the picture at its size when the cell is large enough.
    bool UseIcon = true;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid's maker of cell painters (TCellPainterMaker): a delegate above
// for the kind with the field name set.
QStyledItemDelegate* MakeCustomDrawDelegate(TCellPainting kind, const QString& fieldName);
