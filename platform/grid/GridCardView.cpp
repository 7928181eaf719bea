/*
 * Draws data set records as cards in a wrapping list, each card a stack of caption and value
 * lines. The controller's view model, with grouping off, supplies the rows, and the delegate
 * measures and paints them from the view's columns and card options. Measuring and painting both
 * take their rows from CardRows, so the height reserved for a card matches what is drawn in it.
 * Setters change an option and then lay the cards out again, at once or, in a hidden view, later.
 */
#include "platform/grid/GridCardView.h"

#include "platform/grid/GridDataController.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridSupport.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// One card per record: the caption and value of every visible column.
class TCardDelegate : public QStyledItemDelegate {
public:
    TCardDelegate(TGridCardView* view) : QStyledItemDelegate(view), m_view(view) {}

    int LineHeight(const QStyleOptionViewItem& option) const { return option.fontMetrics.height() + 4; }
    static QFont CaptionFont(const QStyleOptionViewItem& option)
    {
        QFont bold = option.font;
        bold.setBold(true);
        return bold;
    }
    // The caption column: as wide as the widest caption in bold, between two
    // and three fifths of the card.
    int CaptionWidth(const QStyleOptionViewItem& option, int cardWidth) const
    {
        const QFontMetrics metrics(CaptionFont(option));
        int widest = 0;
        for (const TGridColumn* c : m_view->Columns())
            if (c->Visible)
                widest = std::max(widest, metrics.horizontalAdvance(c->ShownCaption()));
        // The 14 pixels are 6 of left margin and 8 of gap before the value, as paint places them.
        // With a card 218 wide the limits are 87 and 130: a widest caption of 60 asks for 74 and
        // gets 87, one of 150 gets 130 and is cut with an ellipsis.
        return std::clamp(widest + 14, cardWidth * 2 / 5, cardWidth * 3 / 5);
    }
    int ValueWidth(const QStyleOptionViewItem& option, int cardWidth) const
    {
        return cardWidth - CaptionWidth(option, cardWidth) - 6;
    }

    // The rows of a card with their heights.
    QList<QPair<const TGridColumn*, int>> Rows(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QList<QPair<const TGridColumn*, int>> out;
        const int lh = LineHeight(option);
        // The card is painted one pixel inside its item on each side, so the text is measured for
        // that narrower width. Measured at the full width, a text could wrap into more lines in
        // paint than its row has room for.
        const int valueWidth = ValueWidth(option, m_view->CardWidth() - 2);
        for (const TGridColumn* c : m_view->CardRows(index.row())) {
            int h = lh;
            if (m_view->RowAutoHeight()) {
                const QString text = index.sibling(index.row(), c->Index()).data().toString();
                // The 100000 leaves the height open, so that only the width makes the text wrap.
                // The 4 extra pixels match LineHeight; paint moves wrapped text down by 2 of them.
                h = std::max(lh, option.fontMetrics
                                         .boundingRect(QRect(0, 0, std::max(10, valueWidth), 100000),
                                                       Qt::TextWordWrap, text)
                                         .height()
                                     + 4);
            }
            out.append({c, h});
        }
        return out;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The 10 pixels are shared above and below the rows; paint starts the first row 5 pixels
        // plus the border below the card's top. A border of 1 and three rows of 20 give 10 + 2 +
        // 60 = 72.
        int h = 10 + 2 * m_view->CardBorderWidth();
        for (const auto& row : Rows(option, index))
            h += row.second;
        return {m_view->CardWidth(), h};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QRect card = option.rect.adjusted(1, 1, -1, -1);
        painter->fillRect(card, option.palette.color(QPalette::Base));
        const int border = m_view->CardBorderWidth();
        // A pen of width 0 still draws a one-pixel line in Qt, so a card without border must skip
        // the drawing. Such a card also shows no selection, since only the border's colour marks
        // it.
        if (border > 0) {
            QPen pen(option.palette.color(selected ? QPalette::Highlight : QPalette::Mid), border);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            const int inset = border / 2;
            // The pen is centred on the outline, so the rectangle is drawn half a border further
            // in. The right and bottom edges give up one more pixel for odd widths: a border of 3
            // moves the left edge in by 1 and the right edge by 2.
            painter->drawRect(card.adjusted(inset, inset, -inset - (border % 2), -inset - (border % 2)));
        }
        const int captionWidth = CaptionWidth(option, card.width());
        int y = card.top() + 5 + border;
        const QFont bold = CaptionFont(option);
        const QFontMetrics boldMetrics(bold);
        const int flags = m_view->RowAutoHeight() ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                                                  : Qt::AlignLeft | Qt::AlignVCenter;
        for (const auto& row : Rows(option, index)) {
            const TGridColumn* c = row.first;
            const int lh = row.second;
            const QRect caption(card.left() + 6, y, captionWidth - 8, lh);
            const QRect value(card.left() + captionWidth, y, ValueWidth(option, card.width()), lh);
            // Set again for each row, since the value before may have left its own text colour in
            // the painter.
            painter->setPen(option.palette.color(QPalette::Text));
            painter->setFont(bold);
            painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                              boldMetrics.elidedText(c->ShownCaption(), Qt::ElideRight, caption.width()));
            painter->setFont(option.font);
            const QModelIndex cell = index.sibling(index.row(), c->Index());
            const QVariant textColor = cell.data(Qt::ForegroundRole);
            if (textColor.isValid())
                painter->setPen(textColor.value<QColor>());
            const QString text = cell.data().toString();
            if (m_view->RowAutoHeight())
                painter->drawText(value.adjusted(0, 2, 0, 0), flags, text);
            else
                painter->drawText(value, flags, option.fontMetrics.elidedText(text, Qt::ElideRight, value.width()));
            y += lh;
        }
        painter->restore();
    }

private:
    TGridCardView* m_view;
};

} // namespace

TGridCardView::TGridCardView(QWidget* parent) : QListView(parent)
{
    m_controller = new TGridDataController(this, this);
    // A card stands for one record, so the model must not put group rows among them.
    m_controller->ViewModel()->SetGroupingEnabled(false);
    setModel(m_controller->ViewModel());
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(4);
    setItemDelegate(new TCardDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The link gets the mapping in both directions: from a view index to its data set row, and
    // from a data set row back to an index, which is invalid when the view has no row for it.
    m_link = new TViewCursorLink(
        this, [this] { return m_controller->DataSet(); },
        [this](const QModelIndex& i) { return m_controller->ViewModel()->DataSetRow(i.row()); },
        [this](int row, bool) {
            const int r = m_controller->ViewModel()->RowOfDataSetRow(row);
            return r < 0 ? QModelIndex() : m_controller->ViewModel()->index(r, 0);
        });
    OptionsChanged();
}

// The model is detached while the view is still whole, so that its signals no longer reach the
// view during the rest of the destruction.
TGridCardView::~TGridCardView() { setModel(nullptr); }

void TGridCardView::LayOutCards()
{
    // A hidden view (another level of the grid) measures its cards only
    // once it is shown: measuring every card costs more than the list it
    // stands beside.
    if (isVisible())
        doItemsLayout();
    else
        scheduleDelayedItemsLayout();
}

void TGridCardView::SetCardWidth(int width)
{
    // At the smallest width of 60 a card has 58 pixels inside, of which captions take at most 34,
    // leaving values at least 18.
    m_cardWidth = std::max(60, width);
    LayOutCards();
}

void TGridCardView::SetCardBorderWidth(int width)
{
    m_borderWidth = std::max(0, width);
    CardOptionsChanged();
}

void TGridCardView::SetRowAutoHeight(bool on)
{
    m_rowAutoHeight = on;
    CardOptionsChanged();
}

void TGridCardView::SetHideEmptyRows(bool on)
{
    m_hideEmptyRows = on;
    CardOptionsChanged();
}

void TGridCardView::CardOptionsChanged()
{
    // Cards of their own height when their rows differ; the cards are then
    // measured one by one, laid out in batches so that the window stays
    // responsive over many records.
    const bool uniform = !m_rowAutoHeight && !m_hideEmptyRows;
    setUniformItemSizes(uniform);
    setLayoutMode(uniform ? QListView::SinglePass : QListView::Batched);
    LayOutCards();
    viewport()->update();
}

QList<const TGridColumn*> TGridCardView::CardRows(int row) const
{
    QList<const TGridColumn*> out;
    const QAbstractItemModel* m = model();
    for (const TGridColumn* c : Columns()) {
        if (!c->Visible)
            continue;
        // The displayed text decides, not the stored value: blanks alone count as empty, while a
        // shown "0" keeps its row.
        if (m_hideEmptyRows && m && m->index(row, c->Index()).data().toString().trimmed().isEmpty())
            continue;
        out << c;
    }
    return out;
}

QRect TGridCardView::visualRect(const QModelIndex& index) const
{
    if (!isVisible())
        return {};
    return QListView::visualRect(index);
}

int TGridCardView::FocusedDataSetRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_controller->ViewModel()->DataSetRow(i.row()) : -1;
}

void TGridCardView::ColumnsChanged()
{
    // The controller takes the columns first, since measuring the cards reads cell texts through
    // its model.
    m_controller->ColumnsChanged();
    LayOutCards();
    viewport()->update();
}

void TGridCardView::OptionsChanged()
{
    setSelectionMode(m_options.MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<QPair<QString, int>> TGridCardView::ViewLayoutValues() const
{
    return {{QStringLiteral("CardWidth"), m_cardWidth}};
}

void TGridCardView::SetViewLayoutValue(const QString& name, int value)
{
    // Other names are ignored, and a stored width passes the same lower limit as one set in code.
    if (name == QLatin1String("CardWidth"))
        SetCardWidth(value);
}
