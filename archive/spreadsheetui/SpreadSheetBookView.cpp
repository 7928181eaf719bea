#include "archive/spreadsheetui/SpreadSheetBookView.h"

#include "archive/spreadsheet/SheetFormat.h"
#include "archive/spreadsheet/SheetModel.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheetui/Global_SpreadSheetPainter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Column widths are kept in characters, row heights in points.
int ColumnPixels(double chars)
{
    return int(std::lround(chars * 7 + 5));
}

int RowPixels(double points)
{
    return int(std::lround(points * 96.0 / 72.0));
}

// The sizes the workbook keeps for a width and a height in pixels, to the
// hundredth, as the size dialog takes them.
double PixelsToChars(int pixels)
{
    return std::max(0.0, std::round((pixels - 5) / 7.0 * 100) / 100);
}

double PixelsToPoints(int pixels)
{
    return std::round(pixels * 72.0 / 96.0 * 100) / 100;
}

// A cell as the grid shows it: its background (the highlight when selected),
// its text on one line in its font, colour and alignment, cut at the cell's
// edge (a number in the general format too wide for it with the digits that
// fit, another number or date as "###" filling the cell), and the
// focus frame of the current cell. The text is laid out once;
// the style's item painting lays it out three times (size, elision, drawing),
// which made a page of cells take longer than the time between two keys of
// a key repeat.
class TSheetCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                    : QPalette::Inactive;
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        else if (const QVariant fill = index.data(Qt::BackgroundRole); fill.canConvert<QBrush>())
            painter->fillRect(option.rect, qvariant_cast<QBrush>(fill));
        if (const QString text = index.data(Qt::DisplayRole).toString(); !text.isEmpty()) {
            painter->save();
            if (const QVariant font = index.data(Qt::FontRole); font.isValid())
                painter->setFont(qvariant_cast<QFont>(font));
            const QVariant color = index.data(Qt::ForegroundRole);
            painter->setPen(selected                      ? option.palette.color(group, QPalette::HighlightedText)
                            : color.canConvert<QBrush>() ? qvariant_cast<QBrush>(color).color()
                                                          : option.palette.color(group, QPalette::Text));
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
            painter->setClipRect(option.rect);
            const QRect inner = option.rect.adjusted(margin, 0, -margin, 0);
            const QFontMetrics metrics = painter->fontMetrics();
            QString shown = text;
            if (index.data(Sheet::TSheetModel::NumberRole).toBool() && metrics.horizontalAdvance(text) > inner.width()) {
                const QVariant general = index.data(Sheet::TSheetModel::GeneralNumberRole);
                if (general.isValid())
                    shown = Sheet::FitGeneralText(general.toDouble(), [&](const QString& s) {
                        return metrics.horizontalAdvance(s) <= inner.width();
                    });
                else
                    shown.clear();
                if (shown.isEmpty())
                    shown = QString(std::max(1, inner.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('#')))),
                                    QLatin1Char('#'));
            }
            painter->drawText(inner, index.data(Qt::TextAlignmentRole).toInt() | Qt::TextSingleLine, shown);
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }
};

// The grid of a sheet. An item view paints its whole viewport again for any
// change of more than one cell and whenever it gains or loses the focus; a
// sheet of many cells then repaints a screen full of them for each typed
// value (the formula bar takes the focus) and for each recalculation. Here a
// change of cells paints the part of them on the screen, and the focus the
// current cell (its frame) and the grid's own frame.
class TSheetGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Merged ranges are drawn as one cell, which may reach beyond the cells
    // of a change: with merges the view paints as the item view does.
    bool HasSpans = false;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        if (topLeft == bottomRight || HasSpans || QAccessible::isActive() || !topLeft.isValid() || !bottomRight.isValid()) {
            QTableView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        if (!isVisible())
            return;
        const QRect shown = ShownRect(topLeft, bottomRight);
        if (!shown.isEmpty())
            viewport()->update(shown);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        if (!currentIndex().isValid()) {
            QTableView::focusInEvent(event);
            return;
        }
        setAttribute(Qt::WA_InputMethodEnabled, bool(currentIndex().flags() & Qt::ItemIsEditable));
        FocusChanged();
    }
    void focusOutEvent(QFocusEvent*) override { FocusChanged(); }

private:
    void FocusChanged()
    {
        update(QRegion(rect()).subtracted(QRegion(contentsRect())));
        update(currentIndex());
    }
    // The rectangle of the cells of a range that lie on the screen (rows and
    // columns are never moved, so their order on the screen is theirs).
    QRect ShownRect(const QModelIndex& topLeft, const QModelIndex& bottomRight) const
    {
        const int height = viewport()->height(), width = viewport()->width();
        const int firstRow = rowAt(0), firstCol = columnAt(0);
        if (firstRow < 0 || firstCol < 0)
            return {};
        int lastRow = rowAt(height - 1), lastCol = columnAt(width - 1);
        if (lastRow < 0)
            lastRow = model()->rowCount() - 1;
        if (lastCol < 0)
            lastCol = model()->columnCount() - 1;
        const int top = std::max(topLeft.row(), firstRow), bottom = std::min(bottomRight.row(), lastRow);
        const int left = std::max(topLeft.column(), firstCol), right = std::min(bottomRight.column(), lastCol);
        if (top > bottom || left > right)
            return {};
        // A hidden row or column at an edge has no place on the screen.
        if (isRowHidden(top) || isRowHidden(bottom) || isColumnHidden(left) || isColumnHidden(right))
            return viewport()->rect();
        // The cells with their grid lines (right and below each cell).
        const int y1 = rowViewportPosition(top), y2 = rowViewportPosition(bottom) + rowHeight(bottom) - 1;
        const int x1 = columnViewportPosition(left), x2 = columnViewportPosition(right) + columnWidth(right) - 1;
        return QRect(QPoint(x1, y1), QPoint(x2, y2)).intersected(viewport()->rect());
    }
};

} // namespace

TSpreadSheetBookView::TSpreadSheetBookView(TcxSpreadSheetBook* iBook, QWidget* parent) : QWidget(parent), m_book(iBook)
{
    setObjectName(QStringLiteral("SpreadSheetBook"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Grid = new TSheetGrid(this);
    Grid->setObjectName(QStringLiteral("SpreadSheetGrid"));
    // Both headers and the corner drawn with the header gradient.
    QHeaderView* horz = TGlobalSpreadSheetPainter::Install(Grid);
    QHeaderView* vert = Grid->verticalHeader();
    // Header clicks select through the editor's commands, not the view's own.
    horz->setSectionsClickable(false);
    vert->setSectionsClickable(false);
    horz->setHighlightSections(true);
    vert->setHighlightSections(true);
    vert->setSectionResizeMode(QHeaderView::Interactive);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setWordWrap(false);
    Grid->setItemDelegate(new TSheetCellDelegate(Grid));
    Grid->setTabKeyNavigation(false);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    horz->setContextMenuPolicy(Qt::CustomContextMenu);
    vert->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->setCornerButtonEnabled(true);
    CornerButton = Grid->findChild<QAbstractButton*>();
    layout->addWidget(Grid, 1);

    Tabs = new QTabBar(this);
    Tabs->setObjectName(QStringLiteral("SpreadSheetTabs"));
    Tabs->setShape(QTabBar::RoundedSouth);
    Tabs->setExpanding(false);
    Tabs->setDrawBase(false);
    // The formula bar keeps the focus while a reference is picked on
    // another sheet.
    Tabs->setFocusPolicy(Qt::NoFocus);
    Tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Tabs);

    Grid->viewport()->installEventFilter(this);
    horz->viewport()->installEventFilter(this);
    vert->viewport()->installEventFilter(this);
    connect(horz, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_applying && size > 0)
            m_draggedCols.insert(col);
    });
    connect(vert, &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (!m_applying && size > 0)
            m_draggedRows.insert(row);
    });
    connect(Tabs, &QTabBar::currentChanged, this, &TSpreadSheetBookView::OnTabChanged);
    connect(m_book, &TcxSpreadSheetBook::Updated, this, &TSpreadSheetBookView::ShowBook);
    connect(m_book->Book(), &Sheet::TWorkbook::LayoutChanged, this, &TSpreadSheetBookView::ShowTabs);
    ShowBook();
}

TSpreadSheetBookView::~TSpreadSheetBookView() = default;

void TSpreadSheetBookView::ShowPage()
{
    const int page = m_book->ActivePage();
    if (m_model && m_modelPage == page && m_model->Sheet() == page)
        return;
    auto* old = m_model;
    m_model = new Sheet::TSheetModel(m_book->Book(), page, this);
    m_modelPage = page;
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        ApplyLayout();
        ShowSelection();
    });
    m_model->SetShowFormulas(m_book->ShowFormulas);
    QItemSelectionModel* oldSelection = Grid->selectionModel();
    Grid->setModel(m_model);
    delete oldSelection;
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TSpreadSheetBookView::OnGridSelection);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TSpreadSheetBookView::OnGridSelection);
    delete old;
    ApplyLayout();
}

void TSpreadSheetBookView::ApplyLayout()
{
    m_applying = true;
    const auto done = qScopeGuard([this] { m_applying = false; });
    const int page = m_book->ActivePage();
    const Sheet::TSheet& sheet = m_book->Book()->Sheet(page);
    QHeaderView* horz = Grid->horizontalHeader();
    QHeaderView* vert = Grid->verticalHeader();
    horz->setDefaultSectionSize(ColumnPixels(sheet.DefaultColWidth));
    vert->setDefaultSectionSize(RowPixels(sheet.DefaultRowHeight));
    // Only the rows and columns that differ from the default are touched:
    // a large sheet shows at once.
    for (auto it = sheet.ColWidths.cbegin(); it != sheet.ColWidths.cend(); ++it)
        if (it.key() < m_model->columnCount())
            horz->resizeSection(it.key(), ColumnPixels(it.value()));
    for (auto it = sheet.RowHeights.cbegin(); it != sheet.RowHeights.cend(); ++it)
        if (it.key() < m_model->rowCount())
            vert->resizeSection(it.key(), RowPixels(it.value()));
    for (int col = 0; col < m_model->columnCount(); ++col)
        if (horz->isSectionHidden(col) != sheet.HiddenCols.contains(col))
            Grid->setColumnHidden(col, sheet.HiddenCols.contains(col));
    for (int row : sheet.HiddenRows)
        if (row < m_model->rowCount())
            Grid->setRowHidden(row, true);
    // Rows shown again: only those the view still hides.
    for (int row = 0; row < m_model->rowCount() && vert->hiddenSectionCount() > sheet.HiddenRows.size(); ++row)
        if (vert->isSectionHidden(row) && !sheet.HiddenRows.contains(row))
            Grid->setRowHidden(row, false);
    // A merged range is drawn as one cell.
    static_cast<TSheetGrid*>(Grid)->HasSpans = !sheet.Merges.isEmpty();
    Grid->clearSpans();
    for (const Sheet::TRange& m : sheet.Merges)
        if (m.Top < m_model->rowCount() && m.Left < m_model->columnCount())
            Grid->setSpan(m.Top, m.Left, std::min(m.Bottom, m_model->rowCount() - 1) - m.Top + 1,
                          std::min(m.Right, m_model->columnCount() - 1) - m.Left + 1);
}

void TSpreadSheetBookView::ShowTabs()
{
    const QSignalBlocker block(Tabs);
    while (Tabs->count() > m_book->PageCount())
        Tabs->removeTab(Tabs->count() - 1);
    for (int i = 0; i < m_book->PageCount(); ++i) {
        // A tab takes "&" as the mark of its shortcut key: the sheet's own
        // "&" is doubled, so that the tab shows the name as it was typed.
        const QString caption = QString(m_book->Book()->Sheet(i).Caption).replace(QLatin1Char('&'), QLatin1String("&&"));
        if (i < Tabs->count())
            Tabs->setTabText(i, caption);
        else
            Tabs->addTab(caption);
    }
    Tabs->setCurrentIndex(m_book->ActivePage());
}

void TSpreadSheetBookView::ShowBook()
{
    if (m_book->UpdateCount() > 0)
        return;
    ShowTabs();
    ShowPage();
    Grid->setShowGrid(m_book->ShowGrid);
    Grid->horizontalHeader()->setVisible(m_book->ShowHeaders);
    Grid->verticalHeader()->setVisible(m_book->ShowHeaders);
    const Qt::ScrollBarPolicy bars = m_book->ShowScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    Grid->setHorizontalScrollBarPolicy(bars);
    Grid->setVerticalScrollBarPolicy(bars);
    Tabs->setVisible(m_book->ShowCaptionBar);
    m_model->SetShowFormulas(m_book->ShowFormulas);
    ShowSelection();
}

void TSpreadSheetBookView::ShowSelection()
{
    if (!m_model)
        return;
    const auto s = m_book->Selection();
    QItemSelectionModel* sel = Grid->selectionModel();
    m_syncing = true;
    if (s.Left < 0 || s.Top < 0 || m_model->rowCount() == 0 || m_model->columnCount() == 0) {
        sel->clearSelection();
    } else {
        const int lastRow = m_model->rowCount() - 1, lastCol = m_model->columnCount() - 1;
        const QModelIndex tl = m_model->index(std::min(s.Top, lastRow), std::min(s.Left, lastCol));
        const QModelIndex br = m_model->index(std::min(s.Bottom, lastRow), std::min(s.Right, lastCol));
        sel->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
        sel->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    }
    m_syncing = false;
}

void TSpreadSheetBookView::SetActivePage(int iPage)
{
    if (iPage < 0 || iPage >= m_book->PageCount())
        return;
    m_book->SetActivePage(iPage);
    ShowTabs();
    ShowPage();
    ShowSelection();
}

void TSpreadSheetBookView::OnTabChanged(int index)
{
    if (index == m_book->ActivePage())
        return;
    SetActivePage(index);
    emit ActiveSheetChanged();
}

void TSpreadSheetBookView::SelectCells(int iCol1, int iRow1, int iCol2, int iRow2, bool iNotify)
{
    m_book->SetSelection(std::min(iCol1, iCol2), std::min(iRow1, iRow2), std::max(iCol1, iCol2), std::max(iRow1, iRow2));
    ShowSelection();
    if (iNotify)
        emit SelectionSet();
}

void TSpreadSheetBookView::OnGridSelection()
{
    if (m_syncing)
        return;
    const QItemSelection sel = Grid->selectionModel()->selection();
    TcxSpreadSheetBook::TSelection s;
    if (!sel.isEmpty()) {
        const QItemSelectionRange& r = sel.last();
        s = {r.left(), r.top(), r.right(), r.bottom()};
    } else if (const QModelIndex cur = Grid->currentIndex(); cur.isValid()) {
        s = {cur.column(), cur.row(), cur.column(), cur.row()};
    } else
        return;
    if (s == m_book->Selection())
        return;
    m_book->SetSelection(s);
    emit SelectionSet();
}

TSpreadSheetBookView::THit TSpreadSheetBookView::HitTest(const QObject* iWidget, const QPoint& iPos) const
{
    THit hit;
    if (iWidget == Grid->viewport()) {
        hit.Row = Grid->rowAt(iPos.y());
        hit.Col = Grid->columnAt(iPos.x());
        if (hit.Row >= 0 && hit.Col >= 0)
            hit.Kind = THitKind::Cell;
    } else if (iWidget == Grid->horizontalHeader()->viewport() || iWidget == Grid->horizontalHeader()) {
        hit.Col = Grid->horizontalHeader()->logicalIndexAt(iPos);
        if (hit.Col >= 0)
            hit.Kind = THitKind::ColHeader;
    } else if (iWidget == Grid->verticalHeader()->viewport() || iWidget == Grid->verticalHeader()) {
        hit.Row = Grid->verticalHeader()->logicalIndexAt(iPos);
        if (hit.Row >= 0)
            hit.Kind = THitKind::RowHeader;
    } else if (iWidget == CornerButton) {
        hit.Kind = THitKind::Corner;
    } else if (iWidget == Tabs) {
        hit.Tab = Tabs->tabAt(iPos);
        if (hit.Tab >= 0)
            hit.Kind = THitKind::Tab;
    }
    return hit;
}

QPoint TSpreadSheetBookView::CellCenter(int iCol, int iRow) const
{
    return Grid->visualRect(m_model->index(iRow, iCol)).center();
}

void TSpreadSheetBookView::SetSizesDraggable(bool iOn)
{
    const auto mode = iOn ? QHeaderView::Interactive : QHeaderView::Fixed;
    Grid->horizontalHeader()->setSectionResizeMode(mode);
    Grid->verticalHeader()->setSectionResizeMode(mode);
}

// A border dragged in a header: the new sizes go into the workbook as the
// size commands write them, so they are saved with it.
void TSpreadSheetBookView::KeepDraggedSizes()
{
    if (m_draggedCols.isEmpty() && m_draggedRows.isEmpty())
        return;
    const QSet<int> cols = std::exchange(m_draggedCols, {}), rows = std::exchange(m_draggedRows, {});
    const int page = m_book->ActivePage();
    Sheet::TWorkbook* book = m_book->Book();
    for (int col : cols) {
        const double width = PixelsToChars(Grid->horizontalHeader()->sectionSize(col));
        if (std::abs(width - book->ColWidth(page, col)) >= 0.01)
            book->SetColWidth(page, col, col, width);
    }
    for (int row : rows) {
        const double height = PixelsToPoints(Grid->verticalHeader()->sectionSize(row));
        if (std::abs(height - book->RowHeight(page, row)) >= 0.01)
            book->SetRowHeight(page, row, row, height);
    }
    m_book->UpdateControl();
}

bool TSpreadSheetBookView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid->horizontalHeader()->viewport() || watched == Grid->verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease)
            KeepDraggedSizes();
        return false;
    }
    if (watched != Grid->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const THit hit = HitTest(watched, me->position().toPoint());
        if (hit.Kind != THitKind::Cell)
            return true;
        m_anchorCol = hit.Col;
        m_anchorRow = hit.Row;
        m_dragging = true;
        SelectCells(hit.Col, hit.Row, hit.Col, hit.Row);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const THit hit = HitTest(watched, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (hit.Kind != THitKind::Cell)
            return true;
        const auto s = m_book->Selection();
        const int left = std::min(m_anchorCol, hit.Col), right = std::max(m_anchorCol, hit.Col);
        const int top = std::min(m_anchorRow, hit.Row), bottom = std::max(m_anchorRow, hit.Row);
        if (s.Left != left || s.Right != right || s.Top != top || s.Bottom != bottom)
            SelectCells(m_anchorCol, m_anchorRow, hit.Col, hit.Row);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return false;
    default: return false;
    }
}
