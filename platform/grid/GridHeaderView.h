#pragma once
#include <QHash>
#include <QHeaderView>

class TGridColumn;
class TGridTableView;

// The column header of a table view. Above the sections it shows the
// group-by box (the grouped columns; a click on one ungroups it) and, in a
// banded view, the band captions.
class TGridHeaderView : public QHeaderView {
public:
    explicit TGridHeaderView(TGridTableView* view);

    static QString Hint();
    // The hint's area in the box: wrapped to the box's width.
    QRect HintRect() const;
    // The group-by box: one line for the chips, as many as the hint needs
    // while there are none.
    int BoxHeight() const;
    int BandHeight() const;
    int Extra() const { return BoxHeight() + BandHeight(); }

    QSize sizeHint() const override;

    // The chips of the grouped columns in the group-by box.
    QList<QPair<QRect, TGridColumn*>> Chips() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Presses in the box and band area never reach the sections.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TGridTableView* m_view;
    bool m_topPress = false;
    // The sizes the captions need, by caption, font and sort indicator.
    mutable QHash<QString, QSize> m_sectionSizes;
};
