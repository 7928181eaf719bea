#include "platform/grid/GridTableView.h"

#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/state/LibraryTexts.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridFooterView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridHeaderView.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridSupport.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>

TGridTableView::TGridTableView(QWidget* parent) : QTableView(parent)
{
    m_controller = new TGridDataController(this, this);
    m_header = new TGridHeaderView(this);
    setHorizontalHeader(m_header);
    setModel(m_controller->ViewModel());
    m_delegate = new TGridCellDelegate(this, this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &TGridCellDelegate::ValueCommitted, this, &TGridTableView::ValueCommitted);
    m_counter = new IBBackgroundCount(this);
    connect(m_counter, &IBBackgroundCount::Counted, this, [this] {
        if (m_footer)
            m_footer->update();
    });
    // The rows are arranged anew when grid mode changes: the selected
    // records stay selected.
    auto keptSelection = std::make_shared<QList<int>>();
    connect(m_controller, &TGridDataController::GridModeAboutToChange, this,
            [this, keptSelection] { *keptSelection = SelectedDataSetRows(); });
    // The footer counts differently in grid mode; while grid mode waits for
    // its count (TGridDataController::GridModePending) it shows none: that
    // count gives the rows of a small dataset.
    connect(m_controller, &TGridDataController::GridModeChanged, this, [this, keptSelection] {
        if (!GridMode())
            m_counter->Cancel();
        m_footerCountValid = false;
        if (m_footer)
            m_footer->update();
        const QList<int> kept = std::exchange(*keptSelection, {});
        if (!selectionModel() || kept.size() < 2)
            return;
        for (int row : kept) {
            const int viewRow = ViewModel()->RowOfDataSetRow(row);
            if (viewRow >= 0)
                selectionModel()->select(ViewModel()->index(viewRow, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    });

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QHeaderView::sectionClicked, this, &TGridTableView::HeaderClicked);
    connect(m_header, &QWidget::customContextMenuRequested, this, Guarded(this, &TGridTableView::HeaderMenu));
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (m_applying || m_moveQueued)
            return;
        m_moveQueued = true;
        QTimer::singleShot(0, this, &TGridTableView::SectionMoved);
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        SectionResized(section, newSize);
        if (m_fixed && !m_applying) {
            m_fixed->setColumnWidth(section, newSize);
            UpdateFixedGeometry();
        }
        if (m_footer)
            m_footer->update();
    });
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(14);

    TGridGroupModel* model = ViewModel();
    // The header forgets hidden sections and widths at every reset.
    connect(model, &QAbstractItemModel::modelReset, this, &TGridTableView::ApplyColumnState);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TGridTableView::UpdateSpans);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TGridTableView::UpdateSpans);
    m_link = new TViewCursorLink(
        this, [this] { return m_controller->DataSet(); },
        [this](const QModelIndex& i) { return ViewModel()->DataSetRow(i.row()); },
        [this](int row, bool reveal) {
            const int r = reveal ? ViewModel()->RevealDataSetRow(row) : ViewModel()->RowOfDataSetRow(row);
            return r < 0 ? QModelIndex() : ViewModel()->index(r, FirstVisibleColumn());
        });
    OptionsChanged();
}

TGridTableView::~TGridTableView()
{
    // Columns and models go while the view still knows them.
    setModel(nullptr);
}

TGridGroupModel* TGridTableView::ViewModel() const { return m_controller->ViewModel(); }

int TGridTableView::FirstVisibleColumn() const
{
    for (const TGridColumn* c : Columns())
        if (c->Visible)
            return c->Index();
    return 0;
}

void TGridTableView::ColumnsChanged()
{
    if (ArrangeColumns())
        return;
    m_controller->ColumnsChanged();
    ApplyColumnState();
}

void TGridTableView::ApplyColumnState()
{
    m_applying = true;
    const QList<TGridColumn*> sorted = SortedColumns();
    if (!sorted.isEmpty() && !GridMode())
        m_header->setSortIndicator(sorted.first()->Index(), sorted.first()->SortOrder == TGridSortOrder::Descending
                                                                ? Qt::DescendingOrder
                                                                : Qt::AscendingOrder);
    else
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_applying = false;
    ApplyColumnWidths();
    UpdateSpans();
    m_header->viewport()->update();
    updateGeometries();
    UpdateFixedView();
    if (m_footer)
        m_footer->update();
}

// The fixed columns: a second view over the same rows and selection laid
// over the left edge of this one, showing only those columns; it follows
// this view's rows, widths and vertical scrolling and takes no focus.
void TGridTableView::UpdateFixedView()
{
    bool any = false;
    for (const TGridColumn* c : Columns())
        any = any || (c->Visible && IsFixedColumn(c));
    if (!any) {
        if (m_fixed)
            m_fixed->hide();
        return;
    }
    if (!m_fixed) {
        m_fixed = new QTableView(this);
        m_fixed->setObjectName(objectName() + QStringLiteral("Fixed"));
        m_fixed->setModel(model());
        m_fixed->setSelectionModel(selectionModel());
        m_fixed->setItemDelegate(m_delegate);
        // It paints with the grid's delegate but never edits: the commits of
        // the grid's editors are none of its business.
        QObject::disconnect(m_delegate, &QAbstractItemDelegate::commitData, m_fixed, nullptr);
        QObject::disconnect(m_delegate, &QAbstractItemDelegate::closeEditor, m_fixed, nullptr);
        m_fixed->setFocusPolicy(Qt::NoFocus);
        m_fixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_fixed->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixed->setVerticalScrollMode(verticalScrollMode());
        m_fixed->setFrameShape(QFrame::NoFrame);
        // Opaque, so that this view does not paint what lies beneath it.
        m_fixed->setAutoFillBackground(true);
        m_fixed->verticalHeader()->hide();
        auto* header = new TGridHeaderView(this);
        m_fixed->setHorizontalHeader(header);
        header->setSectionsClickable(true);
        header->setSectionsMovable(false);
        header->setSortIndicatorShown(true);
        header->setHighlightSections(false);
        header->setStretchLastSection(false);
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QHeaderView::sectionClicked, this, &TGridTableView::HeaderClicked);
        connect(header, &QWidget::customContextMenuRequested, this,
                Guarded([this, header](const QPoint& pos) { HeaderMenuOf(header, pos); }));
        connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
            if (!m_applying && newSize > 0 && m_header->sectionSize(section) != newSize)
                m_header->resizeSection(section, newSize);
        });
        connect(m_fixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixed->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalHeader(), &QHeaderView::sectionResized, m_fixed,
                [this](int row, int, int size) { m_fixed->setRowHeight(row, size); });
        // After the fixed view's own handling of a reset.
        connect(model(), &QAbstractItemModel::modelReset, this, &TGridTableView::UpdateFixedView);
        connect(m_fixed, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        m_fixed->setContextMenuPolicy(contextMenuPolicy());
        connect(m_fixed, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& pos) {
            emit customContextMenuRequested(viewport()->mapFromGlobal(m_fixed->viewport()->mapToGlobal(pos)));
        }));
        m_fixed->viewport()->installEventFilter(this);
    }
    m_applying = true;
    m_fixed->setContextMenuPolicy(contextMenuPolicy());
    m_fixed->setSelectionMode(selectionMode());
    m_fixed->setWordWrap(wordWrap());
    m_fixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_fixed->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (const TGridColumn* c : Columns()) {
        const int i = c->Index();
        m_fixed->setColumnHidden(i, !(IsFixedColumn(c) && !isColumnHidden(i)));
        m_fixed->setColumnWidth(i, m_header->sectionSize(i));
    }
    m_fixed->horizontalHeader()->setSortIndicator(m_header->sortIndicatorSection(), m_header->sortIndicatorOrder());
    m_fixed->horizontalHeader()->setVisible(!m_header->isHidden());
    m_fixed->clearSpans();
    const TGridGroupModel* m = ViewModel();
    const int first = FirstVisibleColumn();
    if (!m->IsIdentity() && m->columnCount() - first >= 2)
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->IsGroupRow(row))
                m_fixed->setSpan(row, first, 1, m->columnCount() - first);
    if (verticalHeader()->sectionResizeMode(0) != QHeaderView::Fixed || m_options.CellAutoHeight)
        for (int row = 0; row < m->rowCount(); ++row)
            m_fixed->setRowHeight(row, rowHeight(row));
    m_applying = false;
    m_fixed->show();
    UpdateFixedGeometry();
}

void TGridTableView::UpdateFixedGeometry()
{
    if (!m_fixed || m_fixed->isHidden())
        return;
    int width = 0;
    for (const TGridColumn* c : Columns())
        if (IsFixedColumn(c) && !isColumnHidden(c->Index()))
            width += m_header->sectionSize(c->Index());
    const int headerHeight = m_header->isHidden() ? 0 : m_header->height();
    m_fixed->horizontalHeader()->setFixedHeight(headerHeight);
    const QRect vp = viewport()->geometry();
    m_fixed->setGeometry(vp.left(), vp.top() - headerHeight, std::min(width, vp.width()), vp.height() + headerHeight);
    m_fixed->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TGridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFixedGeometry();
}

// Presses on group rows of the fixed view open and close the groups; its
// rows are dragged and double-clicked as this view's.
bool TGridTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fixed && watched == m_fixed->viewport()) {
        auto* me = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const bool twice = event->type() == QEvent::MouseButtonDblClick;
            if (me->button() == Qt::LeftButton && ToggleGroupAt(m_fixed, me->position().toPoint(), twice)) {
                m_dragCandidate = false;
                return true;
            }
            return twice ? DoubleClickForDrag(m_fixed, me) : PressForDrag(m_fixed, me);
        }
        case QEvent::MouseMove:
            return MoveForDrag(me);
        case QEvent::MouseButtonRelease:
            return ReleaseForDrag();
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// A fixed column is always in view: only the rows scroll to it.
void TGridTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const TGridColumn* c = index.isValid() ? Column(index.column()) : nullptr;
    if (m_fixed && !m_fixed->isHidden() && c && IsFixedColumn(c)) {
        const int x = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(x);
        return;
    }
    QTableView::scrollTo(index, hint);
}

void TGridTableView::ApplyColumnWidths()
{
    m_applying = true;
    ApplyColumnsToHeader(m_header, this, m_options.ColumnAutoWidth, viewport()->width());
    m_applying = false;
}

void TGridTableView::UpdateSpans()
{
    clearSpans();
    const TGridGroupModel* m = ViewModel();
    if (m->IsIdentity())
        return;
    const int first = FirstVisibleColumn();
    const int width = m->columnCount() - first;
    if (width < 2)
        return;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->IsGroupRow(row))
            setSpan(row, first, 1, width);
}

void TGridTableView::OptionsChanged()
{
    setSelectionMode(m_options.MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    verticalHeader()->setVisible(m_options.Indicator);
    m_header->setVisible(m_options.Header);
    setWordWrap(m_options.CellAutoHeight);
    verticalHeader()->setSectionResizeMode(m_options.CellAutoHeight ? QHeaderView::ResizeToContents
                                                                    : QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(m_options.ColumnAutoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    ViewModel()->SetEditing(m_options.Editing);
    setEditTriggers(m_options.Editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                      : QAbstractItemView::NoEditTriggers);
    ApplyColumnWidths();
    m_header->viewport()->update();
    updateGeometries();
}

void TGridTableView::HeaderClicked(int section)
{
    TGridColumn* c = Column(section);
    // A click that sorts needs to know whether the rows are few enough.
    if (c && m_options.Sorting)
        m_controller->SettleGridMode();
    if (!c || GridMode() || !m_options.Sorting)
        return;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    if (c->GroupIndex >= 0) {
        c->SortOrder =
            c->SortOrder == TGridSortOrder::Descending ? TGridSortOrder::Ascending : TGridSortOrder::Descending;
        c->Changed();
        return;
    }
    if (mods & Qt::ControlModifier) {
        SetSortOrder(c, TGridSortOrder::None, true);
        return;
    }
    SetSortOrder(c, c->SortOrder == TGridSortOrder::Ascending ? TGridSortOrder::Descending : TGridSortOrder::Ascending,
                 mods & Qt::ShiftModifier);
}

void TGridTableView::HeaderMenu(const QPoint& pos) { HeaderMenuOf(m_header, pos); }

void TGridTableView::HeaderMenuOf(const QHeaderView* header, const QPoint& pos)
{
    TGridColumn* c = Column(header->logicalIndexAt(pos));
    // Grouping is offered only when the rows are few enough.
    m_controller->SettleGridMode();
    QMenu menu(this);
    if (c && m_options.Grouping && c->Grouping && !GridMode()) {
        if (c->GroupIndex < 0)
            menu.addAction(LibraryText("TGridTableView", "Group By This Column"), this,
                           [this, c] { SetGroupIndex(c, int(GroupedColumns().size())); });
        else
            menu.addAction(LibraryText("TGridTableView", "Remove Grouping"), this,
                           [this, c] { SetGroupIndex(c, -1); });
    }
    QAction* box = menu.addAction(LibraryText("TGridTableView", "Show Group By Box"), this,
                                  [this](bool on) { SetGroupByBox(on); });
    box->setCheckable(true);
    box->setChecked(m_options.GroupByBox);
    if (!GroupedColumns().isEmpty()) {
        menu.addSeparator();
        menu.addAction(LibraryText("TGridTableView", "Expand All Groups"), this, &TGridTableView::FullExpand);
        menu.addAction(LibraryText("TGridTableView", "Collapse All Groups"), this, &TGridTableView::FullCollapse);
    }
    menu.addSeparator();
    menu.addAction(LibraryText("TGridTableView", "Best Fit"), this, [this] { ApplyBestFit(); });
    if (c)
        menu.addAction(LibraryText("TGridTableView", "Hide Column"), this, [c] {
            c->Visible = false;
            c->Changed();
        });
    menu.exec(header->mapToGlobal(pos));
}

// The user moved a section: the columns take the header's order.
void TGridTableView::SectionMoved()
{
    m_moveQueued = false;
    QList<TGridColumn*> order;
    for (int v = 0; v < m_header->count(); ++v)
        if (TGridColumn* c = Column(m_header->logicalIndex(v)))
            order << c;
    BeginUpdate();
    for (int i = 0; i < order.size(); ++i)
        MoveColumn(order[i], i);
    EndUpdate();
    // Without a change of order the header still shows the move.
    m_applying = true;
    for (int v = 0; v < m_header->count(); ++v)
        if (m_header->logicalIndex(v) != v)
            m_header->moveSection(m_header->visualIndex(v), v);
    m_applying = false;
}

void TGridTableView::SectionResized(int section, int newSize)
{
    TGridColumn* c = Column(section);
    if (m_applying || !c || newSize <= 0)
        return;
    c->Width = newSize;
    if (m_options.ColumnAutoWidth)
        QTimer::singleShot(0, this, &TGridTableView::ApplyColumnWidths);
}

void TGridTableView::ValueCommitted(const QModelIndex& index)
{
    PostMessage(window(), Msg::GridChanged, this);
    emit EditValueChanged(index);
}

void TGridTableView::ApplyBestFit()
{
    FitColumnsToContent(this, m_header, this);
    ApplyColumnWidths();
}

int TGridTableView::FocusedDataSetRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? ViewModel()->DataSetRow(i.row()) : -1;
}

bool TGridTableView::FocusedIsGroupRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() && ViewModel()->IsGroupRow(i.row());
}

QWidget* TGridTableView::LevelWidget()
{
    if (!m_frame) {
        m_frame = new QWidget;
        auto* layout = new QVBoxLayout(m_frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_footer = new TGridFooterView(this, m_frame);
        layout->addWidget(this, 1);
        layout->addWidget(m_footer);
        m_footer->setVisible(!FooterSummaryItems.isEmpty());
    }
    return m_frame;
}

QWidget* TGridTableView::Footer() const { return m_footer; }

void TGridTableView::UpdateFooter()
{
    if (m_footer)
        m_footer->update();
}

void TGridTableView::SummariesChanged()
{
    ViewModel()->SetGroupSummaries(GroupSummaryItems);
    if (m_footer) {
        m_footer->setVisible(!FooterSummaryItems.isEmpty());
        m_footer->update();
    }
}

QString TGridTableView::FooterText(const QString& fieldName) const
{
    QStringList texts;
    for (const TGridSummaryItem& item : FooterSummaryItems) {
        if (item.FieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (item.Kind != TGridSummaryKind::Count) {
            if (item.Kind == TGridSummaryKind::Sum && FooterSourceSum) {
                const TSourceSum sum = FooterSourceSum(item.FieldName);
                if (sum.State == TSourceSum::Known)
                    texts << SummaryText(item, sum.Sum);
                if (sum.State != TSourceSum::None)
                    continue;
            }
            WatchCountedDataSet();
            TDataSet* ds = m_countedDataSet;
            const TField* field = ds && ds->Active() ? ds->FindField(item.FieldName) : nullptr;
            if (!field)
                continue;
            // Over the rows held; the record being edited counts with what
            // it holds now.
            TGridSummary summary(item.Kind);
            for (int row = 0; row < ds->RecordCount(); ++row)
                summary.Add(ds->Editing() && row == ds->CurrentRow() ? field->Value()
                                                                      : ds->RowValue(row, field->Index()));
            texts << summary.Text(item);
            continue;
        }
        bool moreThan = false;
        const int count = FooterRecordCount(&moreThan);
        if (count >= 0)
            texts << SummaryText(item, count, moreThan);
    }
    return texts.join(QLatin1Char(' '));
}

// The count is taken again after the dataset opened, closed, refreshed,
// deleted a row or left the edit or insert state.
void TGridTableView::WatchCountedDataSet() const
{
    TDataSet* ds = m_controller->DataSet();
    if (ds == m_countedDataSet)
        return;
    for (QMetaObject::Connection& c : m_countConnections)
        QObject::disconnect(c);
    m_countedDataSet = ds;
    m_footerCountValid = false;
    m_counter->Cancel();
    if (!ds)
        return;
    auto* self = const_cast<TGridTableView*>(this);
    const auto recount = [self, ds] {
        self->m_footerCountValid = false;
        if (!ds->Active())
            self->m_counter->Cancel();
        if (self->m_footer)
            self->m_footer->update();
    };
    m_countConnections[0] = connect(ds, &TDataSet::dataReset, self, recount);
    m_countConnections[1] = connect(ds, &TDataSet::rowRemoved, self, recount);
    m_countConnections[2] = connect(ds, &TDataSet::stateChanged, self, recount);
    // Sums follow every changed row.
    m_countConnections[3] = connect(ds, &TDataSet::rowChanged, self, [self] {
        if (self->m_footer)
            self->m_footer->update();
    });
}

int TGridTableView::FooterRecordCount(bool* moreThan) const
{
    WatchCountedDataSet();
    if (moreThan)
        *moreThan = false;
    TDataSet* ds = m_countedDataSet;
    if (!ds || !ds->Active())
        return -1;
    // The count that decides grid mode runs.
    if (m_controller->GridModePending())
        return -1;
    // Grid mode over a source not held whole: counting all of it here would
    // keep the window from showing. The count is taken beside: by the
    // statement of the source's sums where it gives one, else by a count of
    // its own, unless the source says the limit is enough. Until it comes,
    // the limit grid mode was switched on by stands as a lower bound.
    const bool partial = GridMode() && !(ds->AllFetched() && ds->WindowStart() == 0);
    const TSourceCount source = partial && FooterSourceCount ? FooterSourceCount() : TSourceCount();
    if (source.State == TSourceCount::Known)
        return source.Count;
    const bool beside = source.State == TSourceCount::Pending || source.State == TSourceCount::Limit;
    if (beside)
        m_counter->Cancel(); // no count of its own beside the source's
    if (partial && (beside || m_counter->Request(ds))) {
        const int counted = beside ? -1 : m_counter->Count(ds);
        if (counted >= 0)
            return counted;
        if (GridModeBufferCount() <= 0)
            return -1;
        if (moreThan)
            *moreThan = true;
        return GridModeBufferCount();
    }
    if (!m_footerCountValid) {
        const int decided = m_controller->DecidedRecordCount();
        m_footerCount = decided >= 0 ? decided : ds->SourceRecordCount();
        m_footerCountValid = true;
    }
    return m_footerCount;
}

bool TGridTableView::FooterCounting() const { return m_counter->Running(); }

void TGridTableView::FullExpand() { ViewModel()->FullExpand(); }

void TGridTableView::FullCollapse() { ViewModel()->FullCollapse(); }

QList<int> TGridTableView::SelectedDataSetRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int ds = ViewModel()->DataSetRow(r);
            if (ds >= 0 && !rows.contains(ds))
                rows << ds;
        }
    return rows;
}

void TGridTableView::CopySelectionToClipboard() const
{
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedRows())
            rows << i.row();
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    std::sort(rows.begin(), rows.end());
    QList<int> columns;
    QStringList header;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const int logical = horizontalHeader()->logicalIndex(c);
        if (logical < 0 || isColumnHidden(logical))
            continue;
        columns << logical;
        header << model()->headerData(logical, Qt::Horizontal).toString();
    }
    QStringList lines = {header.join(QLatin1Char('\t'))};
    for (int r : rows) {
        if (ViewModel()->DataSetRow(r) < 0)
            continue;
        QStringList cells;
        for (int c : columns)
            cells << model()->index(r, c).data().toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

bool TGridTableView::ToggleGroupAt(const QAbstractItemView* on, const QPoint& pos, bool anywhere)
{
    const QModelIndex i = on->indexAt(pos);
    TGridGroupModel* m = ViewModel();
    if (!i.isValid() || !m->IsGroupRow(i.row()))
        return false;
    const QRect sign = TGridCellDelegate::ExpandSignRect(on->visualRect(i), m->GroupLevel(i.row()));
    if (!anywhere && !sign.adjusted(-3, -3, 3, 3).contains(pos))
        return false;
    setCurrentIndex(i);
    m->SetExpanded(i.row(), !m->IsExpanded(i.row()));
    return true;
}

bool TGridTableView::TakesInput() const { return ViewTakesInput(this, m_options.Editing); }

// In a grid whose cells take input, Enter and Tab move on to the next cell
// that takes input (the next row's first such cell after the last one).
QModelIndex TGridTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if ((cursorAction != MoveNext && cursorAction != MovePrevious) || !currentIndex().isValid() || !TakesInput())
        return QTableView::moveCursor(cursorAction, modifiers);
    return NextInputCell(currentIndex(), cursorAction == MoveNext, m_header, this,
                         [this](const QModelIndex& row, bool forward) {
                             for (int r = row.row() + (forward ? 1 : -1); r >= 0 && r < model()->rowCount();
                                  r += forward ? 1 : -1)
                                 if (!isRowHidden(r))
                                     return row.sibling(r, row.column());
                             return QModelIndex();
                         });
}

// A key typed on a cell that takes no input (a date, a total) goes
// nowhere: a search by typing moved the cursor to another row, where the
// next keys landed in a row the user had not chosen.
void TGridTableView::keyboardSearch(const QString& search)
{
    if (!TakesInput())
        QTableView::keyboardSearch(search);
}

// An editor the view no longer has (its rows were read anew as the value
// was stored) stores nothing and closes nothing: it is gone already.
void TGridTableView::commitData(QWidget* editor)
{
    if (m_delegate->IsOpenEditorOf(this, editor))
        QTableView::commitData(editor);
}

// Enter in the editor of the focused cell, when it moves on: the editor
// closes as by Tab and the next cell is edited (CloseCellEditor).
void TGridTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    CloseCellEditor(
        this, m_delegate, editor, hint, m_options.GoToNextCellOnEnter,
        [this](QWidget* e, QAbstractItemDelegate::EndEditHint h) { QTableView::closeEditor(e, h); },
        [this](bool forward) { return moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier); });
}

void TGridTableView::keyPressEvent(QKeyEvent* event)
{
    TGridGroupModel* m = ViewModel();
    const QModelIndex current = currentIndex();
    if (m_options.GoToNextCellOnEnter && state() != EditingState
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        event->accept();
        return;
    }
    // Escape outside an editor gives up the changes of the record being
    // edited (a value the record refused among them): the stored values
    // come back at once and the row is left, without asking the record
    // again.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && state() != EditingState) {
        TDataSet* ds = m_controller->DataSet();
        if (ds && ds->Active() && ds->Editing()) {
            ds->Cancel();
            event->accept();
            return;
        }
    }
    if (current.isValid() && m->IsGroupRow(current.row())) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            m->SetExpanded(current.row(), true);
            return;
        case Qt::Key_Minus:
        case Qt::Key_Left:
            m->SetExpanded(current.row(), false);
            return;
        default:
            break;
        }
    }
    // The last and the first record: in grid mode the dataset reads the
    // tail or the head of a large source, not the rows between.
    if ((event->key() == Qt::Key_End || event->key() == Qt::Key_Home) && (event->modifiers() & Qt::ControlModifier)
        && GoToEndRecord(event->key() == Qt::Key_End))
        return;
    if (state() != EditingState && TakesInput()
        && TakeInputKey(
            this, event, [this](bool forward) { return moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier); },
            [this, event](int trigger) { return edit(currentIndex(), EditTrigger(trigger), event); }))
        return;
    QTableView::keyPressEvent(event);
}

bool TGridTableView::GoToEndRecord(bool last)
{
    TDataSet* ds = m_controller->DataSet();
    // The column focused stays focused.
    const int column = currentIndex().isValid() ? currentIndex().column() : FirstVisibleColumn();
    bool read = false;
    try {
        // Longer than a moment (a count and the last rows of a large
        // source), the progress window with "Abbrechen" shows; stopped,
        // the view stays where it was.
        IBLongWork work(ds, IBLongWork::ShownWhenLong);
        if (last) {
            // Whether the rows are few (all of them, sorted) or many (a
            // window of the last ones) is decided first; few rows are
            // fetched once, into the dataset.
            m_controller->SettleGridMode();
            if (ds && ds->Active() && !ds->AllFetched()) {
                ds->Last();
                read = true;
            }
        } else if (ds && ds->Active() && ds->WindowStart() > 0) {
            // A window further down the source gives way to its head.
            ds->First();
            read = true;
        }
    } catch (const EIBError& e) {
        if (!IBIsCancelled(e))
            throw;
        return true;
    }
    if (!read)
        return false;
    TGridGroupModel* m = ViewModel();
    const QModelIndex end = m->index(last ? m->rowCount() - 1 : 0, column);
    // The record alone is selected, whatever keys are held (Ctrl would
    // toggle it).
    selectionModel()->setCurrentIndex(end, selectionBehavior() == SelectRows
                                               ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                               : QItemSelectionModel::ClearAndSelect);
    scrollTo(end);
    return true;
}

int TGridTableView::ButtonAt(const QPoint& pos, QPersistentModelIndex* oIndex) const
{
    const QModelIndex index = indexAt(pos);
    const TGridColumn* c = index.isValid() ? Column(index.column()) : nullptr;
    if (!c || c->Kind != TGridColumnKind::Buttons || ViewModel()->DataSetRow(index.row()) < 0)
        return -1;
    const QList<QRect> rects = TGridCellDelegate::ButtonRects(visualRect(index), *c, fontMetrics());
    for (qsizetype b = 0; b < rects.size(); ++b)
        if (rects[b].contains(pos)) {
            if (oIndex)
                *oIndex = index;
            return int(b);
        }
    return -1;
}

void TGridTableView::mousePressEvent(QMouseEvent* event)
{
    m_pressedButton = event->button() == Qt::LeftButton ? ButtonAt(event->position().toPoint(), &m_pressedButtonCell) : -1;
    if (m_pressedButton >= 0) {
        // The press makes the button's row the current one, as on any cell.
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && ToggleGroupAt(this, event->position().toPoint(), false)) {
        m_dragCandidate = false;
        return;
    }
    if (!PressForDrag(this, event))
        QTableView::mousePressEvent(event);
}

void TGridTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!MoveForDrag(event))
        QTableView::mouseMoveEvent(event);
}

void TGridTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = std::exchange(m_pressedButton, -1);
    if (pressed >= 0) {
        QTableView::mouseReleaseEvent(event);
        // A click: press and release on the same button.
        QPersistentModelIndex cell;
        if (event->button() == Qt::LeftButton && ButtonAt(event->position().toPoint(), &cell) == pressed
            && cell == m_pressedButtonCell)
            if (const TGridColumn* c = Column(cell.column()); c && c->OnButtonClick)
                c->OnButtonClick(pressed);
        return;
    }
    if (!ReleaseForDrag())
        QTableView::mouseReleaseEvent(event);
}

void TGridTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On a button a double click is two clicks, as on any push button.
    if (event->button() == Qt::LeftButton && ButtonAt(event->position().toPoint(), nullptr) >= 0) {
        mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && ToggleGroupAt(this, event->position().toPoint(), true))
        return;
    if (!DoubleClickForDrag(this, event))
        QTableView::mouseDoubleClickEvent(event);
}

bool TGridTableView::PressForDrag(const QAbstractItemView* on, const QMouseEvent* event)
{
    m_dragCandidate = false;
    const QModelIndex pressed = on->indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !RecordDrag || m_options.Editing || KeyFieldNames.isEmpty()
        || !pressed.isValid() || event->modifiers() != Qt::NoModifier || ViewModel()->DataSetRow(pressed.row()) < 0)
        return false;
    // In a view of several selectable rows, a drag starts on a row that was
    // selected already; elsewhere the press selects (and may extend the
    // selection by moving).
    const bool selected = selectionModel() && selectionModel()->isRowSelected(pressed.row(), pressed.parent());
    m_dragCandidate = !m_options.MultiSelect || selected;
    m_dragStart = event->position().toPoint();
    if (!(m_dragCandidate && m_options.MultiSelect && selected))
        return false;
    // The selection stays as it is for the drag.
    m_pressKept = pressed;
    setFocus(Qt::MouseFocusReason);
    return true;
}

bool TGridTableView::MoveForDrag(const QMouseEvent* event)
{
    if (!m_dragCandidate || !(event->buttons() & Qt::LeftButton) || state() == EditingState
        || (event->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_dragCandidate = false;
    const TGridDragRecords records = GridDragRecordsOf(this);
    m_pressKept = QPersistentModelIndex();
    if (records.Rows.isEmpty())
        return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(GridRecordsMimeData(records));
    drag->exec(Qt::CopyAction);
    return true;
}

bool TGridTableView::ReleaseForDrag()
{
    m_dragCandidate = false;
    if (!m_pressKept.isValid())
        return false;
    // A click on a selected row without a drag: that row alone.
    const QModelIndex kept = m_pressKept;
    m_pressKept = QPersistentModelIndex();
    selectionModel()->setCurrentIndex(kept, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool TGridTableView::DoubleClickForDrag(const QAbstractItemView* on, const QMouseEvent* event)
{
    m_dragCandidate = false;
    m_pressKept = QPersistentModelIndex();
    const QModelIndex index = on->indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !RecordDrag || m_options.Editing || !m_options.MultiSelect
        || KeyFieldNames.isEmpty() || !index.isValid() || ViewModel()->DataSetRow(index.row()) < 0 || !selectionModel()
        || !selectionModel()->isRowSelected(index.row(), index.parent()))
        return false;
    // The presses on a selected row were kept from the view for a drag, so
    // it would take this for a press: it is a double click on the row.
    emit doubleClicked(index);
    return true;
}

void TGridTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_options.ColumnAutoWidth)
        ApplyColumnWidths();
    if (m_footer)
        m_footer->update();
}

void TGridTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && m_footer)
        m_footer->update();
    // Scrolled up to the first row held of a window further down the
    // source: read the rows before it (once the scroll has settled).
    if (dy > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum())
        QTimer::singleShot(0, this, [this] { ReadEarlierRows(); });
}

void TGridTableView::ReadEarlierRows()
{
    TDataSet* ds = m_controller->DataSet();
    if (!ds || !ds->Active() || ds->WindowStart() <= 0
        || verticalScrollBar()->value() != verticalScrollBar()->minimum())
        return;
    RunGuarded([&] {
        const int taken = ds->FetchEarlier(0);
        // The rows shown before stay where they were.
        if (taken > 0)
            scrollTo(model()->index(taken, FirstVisibleColumn()), PositionAtTop);
    });
}
