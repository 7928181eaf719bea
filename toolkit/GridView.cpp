/*
 * Shows a dataset as a table, a banded table or cards, and stacks such views as the levels of one
 * grid. A view owns a controller that puts an arranging model over a dataset model; the view
 * displays the arranging model and asks it for the dataset row behind a shown row, where a
 * negative answer means there is none. Column changes go to the controller first and then to the
 * header, which is set up again after a model reset. While m_applying is set, header signals count
 * as the view's own doing and not the user's.
 */
#include "toolkit/GridView.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/app/IBConnector.h"
#include "platform/forms/Messages.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/DataSetModel.h"
#include "toolkit/GridGroupModel.h"
#include "toolkit/GridSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

#include "platform/registry/Registry.h"

// ------------------------------------------------------- TGridDataController

TGridDataController::TGridDataController(TGridColumnsHost* columns, QObject* parent)
    : QObject(parent), m_columns(columns), m_data(new TDataSetModel(this)), m_view(new TGridGroupModel(columns, this))
{
    m_view->setSourceModel(m_data);
}

// Only the arranging model is deleted by hand. The data model is a child object and goes in the
// QObject destructor, which runs after this body.
TGridDataController::~TGridDataController()
{
    // The arranging model goes first: it must not hear the data model go.
    delete m_view;
    m_view = nullptr;
}

void TGridDataController::SetDataSource(TDataSource* source) { m_data->SetDataSource(source); }

TDataSource* TGridDataController::DataSource() const { return m_data->DataSource(); }

TDataSet* TGridDataController::DataSet() const { return m_data->DataSet(); }

// In grid mode the arranging model stops arranging, so sorting and grouping have no effect. The
// buffer count is kept at 0 while the mode is off, whatever was passed.
void TGridDataController::SetGridMode(bool on, int bufferCount)
{
    m_gridMode = on;
    m_bufferCount = on ? bufferCount : 0;
    m_view->SetArranging(!on);
}

// Decides by size whether the dataset is shown in grid mode. The count is asked for with one more
// than the limit, which is enough to see that it is exceeded: with maxRecords 500 a result of 501
// turns grid mode on with a buffer and window of 500, while 500 leaves it off and sets the window
// to 0. A limit of 0 or less turns it off, and without an open dataset nothing changes.
void TGridDataController::SetGridModeByRecordLimit(int maxRecords)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // A database dataset counts its rows in the database.
    const bool large = maxRecords > 0 && ds->SourceRecordCount(maxRecords + 1) > maxRecords;
    SetGridMode(large, large ? maxRecords : 0);
    ds->SetWindowSize(large ? maxRecords : 0);
}

// Collects the distinct field names without regard to case, so columns on NAME and Name share one
// field of the data model. That model is told only when the list differs from the last one; the
// arranging model is told each time, since a change of sorting, grouping or visibility leaves the
// field list as it was.
void TGridDataController::ColumnsChanged()
{
    QStringList fields;
    for (const TGridColumn* c : m_columns->Columns())
        if (!c->FieldName.isEmpty() && !fields.contains(c->FieldName, Qt::CaseInsensitive))
            fields << c->FieldName;
    if (fields != m_fields) {
        m_fields = fields;
        m_data->SetColumns(fields);
    }
    m_view->ColumnsChanged();
}

// ----------------------------------------------------------- TCustomGridView

void TCustomGridView::SetDataSource(TDataSource* source) { m_controller->SetDataSource(source); }

TDataSource* TCustomGridView::DataSource() const { return m_controller->DataSource(); }

// Returns null as long as there is no controller; the table and card views create theirs in the
// constructor body, after the base classes are built.
TDataSet* TCustomGridView::ColumnDataSet() const { return m_controller ? m_controller->DataSet() : nullptr; }

// Storing alone changes nothing on screen: OptionsChanged carries the options to the widgets. The
// setters for single options below work the same way and store before they call it, because it
// reads m_options.
void TCustomGridView::SetOptions(const TGridViewOptions& options)
{
    m_options = options;
    OptionsChanged();
}

void TCustomGridView::SetColumnAutoWidth(bool on)
{
    m_options.ColumnAutoWidth = on;
    OptionsChanged();
}

void TCustomGridView::SetCellAutoHeight(bool on)
{
    m_options.CellAutoHeight = on;
    OptionsChanged();
}

void TCustomGridView::SetGroupByBox(bool on)
{
    m_options.GroupByBox = on;
    OptionsChanged();
}

void TCustomGridView::SetEditing(bool on)
{
    m_options.Editing = on;
    OptionsChanged();
}

void TCustomGridView::SetMultiSelect(bool on)
{
    m_options.MultiSelect = on;
    OptionsChanged();
}

bool TCustomGridView::GridMode() const { return m_controller->GridMode(); }

void TCustomGridView::SetGridMode(bool on) { m_controller->SetGridMode(on, on ? MainConnector.MaxRecords : 0); }

int TCustomGridView::GridModeBufferCount() const { return m_controller->GridModeBufferCount(); }

// The count decides the mode as well: 200 turns grid mode on with a buffer of 200, and 0 or less
// turns it off.
void TCustomGridView::SetGridModeBufferCount(int count) { m_controller->SetGridMode(count > 0, count); }

// By default a view has no layout of its own to keep. The card view replaces this pair to store
// its card width.
void TCustomGridView::WriteViewLayout(QSettings&, const QString&) const {}

void TCustomGridView::ReadViewLayout(QSettings&, const QString&) {}

// ----------------------------------------------------------- TGridHeaderView

// The column header of a table view. Above the sections it shows the
// group-by box (the grouped columns; a click on one ungroups it) and, in a
// banded view, the band captions.
class TGridHeaderView : public QHeaderView {
public:
    // The header of the fixed view is built with the main table too, so both headers compute the
    // same box and band heights and their sections stay level.
    explicit TGridHeaderView(TGridTableView* view) : QHeaderView(Qt::Horizontal, view), m_view(view) {}

    static QString Hint()
    {
        return TranslateText(QStringLiteral("Zum Gruppieren eine Spaltenüberschrift mit der rechten Maustaste anklicken"));
    }
    // The hint's area in the box: wrapped to the box's width.
    QRect HintRect() const
    {
        // In a viewport 400 wide the hint wraps at 384, which leaves 8 pixels on either side as in
        // paintEvent. The lower bound of 40 keeps the width positive in a very narrow table, and
        // 100000 is merely a height the text does not reach.
        const int width = std::max(40, m_view->viewport()->width() - 16);
        return fontMetrics().boundingRect(QRect(8, 8, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, Hint());
    }
    // The group-by box: one line for the chips, as many as the hint needs
    // while there are none.
    int BoxHeight() const
    {
        if (!m_view->Options().GroupByBox)
            return 0;
        // With a font height of 15 a line of chips takes 31 pixels. If the hint wraps to a height
        // of 45, the empty box grows to 61, and it shrinks back to 31 once a column is grouped.
        const int line = fontMetrics().height() + 16;
        return m_view->GroupedColumns().isEmpty() ? std::max(line, HintRect().height() + 16) : line;
    }
    int BandHeight() const
    {
        // Zero unless the table is a banded view with at least one band. Only the list is tested,
        // so the row is kept even when its bands are invisible.
        const auto* banded = qobject_cast<const TGridBandedTableView*>(m_view);
        return banded && !banded->Bands.isEmpty() ? fontMetrics().height() + 8 : 0;
    }
    int Extra() const { return BoxHeight() + BandHeight(); }

    QSize sizeHint() const override
    {
        // The header grows by the same amount by which paintSection moves the sections down, so
        // the sections keep their usual height.
        QSize s = QHeaderView::sizeHint();
        s.rheight() += Extra();
        return s;
    }

    // The chips of the grouped columns in the group-by box.
    QList<QPair<QRect, TGridColumn*>> Chips() const
    {
        // Computed anew on each call and used for both painting and hit testing, so a press is
        // checked against the rectangles that are drawn. A caption 60 pixels wide gives a chip 80
        // wide at x = 6, and the next chip starts at 96.
        QList<QPair<QRect, TGridColumn*>> out;
        int x = 6;
        const int h = BoxHeight() - 8;
        for (TGridColumn* c : m_view->GroupedColumns()) {
            const int w = fontMetrics().horizontalAdvance(c->ShownCaption()) + 20;
            out.append({QRect(x, 4, w, h), c});
            x += w + 10;
        }
        return out;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The rectangle handed in spans the full height of the header; its top is lowered to leave
        // the strip for the box and the bands free.
        QHeaderView::paintSection(painter, rect.adjusted(0, Extra(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QHeaderView::paintEvent(event);
        if (Extra() == 0)
            return;
        QPainter p(viewport());
        const int box = BoxHeight();
        if (box > 0) {
            const QRect area(0, 0, viewport()->width(), box);
            p.fillRect(area, palette().color(QPalette::Mid));
            const auto chips = Chips();
            if (chips.isEmpty()) {
                p.setPen(palette().color(QPalette::BrightText));
                p.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, Hint());
            }
            for (const auto& chip : chips) {
                QStyleOptionHeader opt;
                opt.initFrom(this);
                opt.rect = chip.first;
                opt.text = chip.second->ShownCaption();
                opt.textAlignment = Qt::AlignCenter;
                style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            }
        }
        const int bandHeight = BandHeight();
        const auto* banded = qobject_cast<const TGridBandedTableView*>(m_view);
        if (bandHeight > 0 && banded) {
            for (int b = 0; b < banded->Bands.size(); ++b) {
                if (!banded->Bands[b].Visible)
                    continue;
                // A band reaches from its leftmost to its rightmost shown section: sections from
                // 100 to 180 and from 180 to 250 give a caption from 100 to 250. One rectangle is
                // enough because ArrangeColumns keeps the columns of a band together. If no column
                // of the band is shown, left stays above right and the band is skipped.
                int left = INT_MAX, right = INT_MIN;
                for (const TGridColumn* c : m_view->Columns()) {
                    const int i = c->Index();
                    if (c->BandIndex != b || isSectionHidden(i))
                        continue;
                    left = std::min(left, sectionViewportPosition(i));
                    right = std::max(right, sectionViewportPosition(i) + sectionSize(i));
                }
                if (left >= right)
                    continue;
                QStyleOptionHeader opt;
                opt.initFrom(this);
                opt.rect = QRect(left, box, right - left, bandHeight);
                opt.text = banded->Bands[b].Caption;
                opt.textAlignment = Qt::AlignCenter;
                style()->drawControl(QStyle::CE_Header, &opt, &p, this);
            }
        }
    }

    // Presses in the box and band area never reach the sections.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->position().y() >= Extra()) {
            QHeaderView::mousePressEvent(event);
            return;
        }
        // Remembered until the release, so that the moves and the release that follow stay away
        // from QHeaderView, which has not seen the press.
        m_topPress = true;
        if (event->button() == Qt::LeftButton)
            for (const auto& chip : Chips())
                if (chip.first.contains(event->position().toPoint())) {
                    TGridColumn* c = chip.second;
                    // Ungrouping rebuilds the columns and the header, so it waits until the header
                    // has finished with this event. With the table as context the call is dropped
                    // if the table is destroyed first.
                    QTimer::singleShot(0, m_view, [view = m_view, c] { view->SetGroupIndex(c, -1); });
                    break;
                }
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // QHeaderView would show its resize cursor near section borders up here as well, so the
        // cursor is reset. A drag that began on a section has a button down and is still passed on
        // when the mouse strays into this area.
        if (m_topPress || (event->position().y() < Extra() && event->buttons() == Qt::NoButton)) {
            unsetCursor();
            return;
        }
        QHeaderView::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_topPress) {
            m_topPress = false;
            event->accept();
            return;
        }
        QHeaderView::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double click on the box or a band is dropped, since the base class looks at the
        // horizontal position and would act on the section below.
        if (event->position().y() >= Extra())
            QHeaderView::mouseDoubleClickEvent(event);
    }

private:
    TGridTableView* m_view;
    bool m_topPress = false;
};

// ----------------------------------------------------------- TGridFooterView

// The footer of a table view: a strip below the rows with the footer
// summaries under their columns, following the columns' widths, order and
// horizontal scrolling.
class TGridFooterView : public QWidget {
public:
    TGridFooterView(TGridTableView* view, QWidget* parent) : QWidget(parent), m_view(view)
    {
        setFixedHeight(fontMetrics().height() + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView* header = m_view->horizontalHeader();
        const QWidget* viewport = m_view->viewport();
        // The left edge of the table's viewport in footer coordinates. It goes through the window
        // because the footer is a sibling of the table: a viewport at 30 and a footer at 10 give
        // 20, the space taken by the row indicator and the frame.
        const int left = viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
        // The cells of fixed columns stay where the fixed view shows them,
        // the others scroll beside it.
        const QTableView* fixed = m_view->FixedView();
        const bool hasFixed = fixed && !fixed->isHidden();
        const int fixedWidth = hasFixed ? fixed->width() : 0;
        // FooterText joins the texts of all items on a field, so a field is drawn once, at its
        // first item, and skipped afterwards. The comparison ignores case as FooterText does.
        QStringList done;
        for (const TGridSummaryItem& item : m_view->FooterSummaryItems) {
            const TGridColumn* c = m_view->ColumnByFieldName(item.FieldName);
            if (!c || m_view->isColumnHidden(c->Index()) || done.contains(item.FieldName, Qt::CaseInsensitive))
                continue;
            done << item.FieldName;
            const int i = c->Index();
            const bool inFixed = hasFixed && !fixed->isColumnHidden(i);
            // Fixed cells take their position from the fixed view, the others from the scrolled
            // header. The clip keeps the two apart: with a fixed view 120 wide in a viewport of
            // 500, scrolling cells are drawn only in the 380 pixels to the right of it and slide
            // under the fixed part.
            const int x = inFixed ? fixed->horizontalHeader()->sectionViewportPosition(i)
                                  : header->sectionViewportPosition(i);
            p.setClipRect(inFixed ? QRect(left, 0, std::min(fixedWidth, viewport->width()), height())
                                  : QRect(left + fixedWidth, 0, viewport->width() - fixedWidth, height()));
            const QRect cell(left + x, 2, header->sectionSize(i), height() - 4);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            const QRect text = cell.adjusted(4, 0, -4, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(m_view->FooterText(item.FieldName), Qt::ElideRight, text.width()));
        }
    }

private:
    TGridTableView* m_view;
};

// ------------------------------------------------------------ TGridTableView

TGridTableView::TGridTableView(QWidget* parent) : QTableView(parent)
{
    // The controller has to exist first, since ViewModel and the header's questions about the
    // columns lead to it. OptionsChanged stands at the end because it needs the header and the
    // model in place.
    m_controller = new TGridDataController(this, this);
    m_header = new TGridHeaderView(this);
    setHorizontalHeader(m_header);
    setModel(m_controller->ViewModel());
    m_delegate = new TGridCellDelegate(this, this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &TGridCellDelegate::ValueCommitted, this, &TGridTableView::ValueCommitted);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own sorting stays off. A click goes to HeaderClicked, which changes the sort order of
    // the column, and the arranging model works from that.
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
    // The columns are not reordered while the header is still inside its own move, so the work is
    // queued. m_moveQueued lets several signals in a row lead to one run, and moves made by the
    // view itself are ignored.
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (m_applying || m_moveQueued)
            return;
        m_moveQueued = true;
        QTimer::singleShot(0, this, &TGridTableView::SectionMoved);
    });
    // This header leads: a new width goes to the column, to the fixed view and to the footer.
    // While the view is applying widths itself, just the footer is repainted here.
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
    // Opening a group or reading more records can bring in group rows that have no span yet.
    connect(model, &QAbstractItemModel::rowsInserted, this, &TGridTableView::UpdateSpans);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TGridTableView::UpdateSpans);
    // Ties the current cell to the dataset through three callbacks: the dataset, the dataset row
    // behind an index, and the index for a dataset row. Only when reveal is set is the model asked
    // to reveal the row; otherwise a row that is not shown gives an invalid index. The index lies
    // in the first visible column because a hidden column has no cell to show.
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

// Falls back to 0 when no column is visible, so callers get a column number in that case too.
int TGridTableView::FirstVisibleColumn() const
{
    for (const TGridColumn* c : Columns())
        if (c->Visible)
            return c->Index();
    return 0;
}

// When ArrangeColumns had to move columns it returns true, and this call leaves the rest to the
// notification the moves cause. In that next pass the order is already right, ArrangeColumns
// returns false and the work is done once.
void TGridTableView::ColumnsChanged()
{
    if (ArrangeColumns())
        return;
    m_controller->ColumnsChanged();
    ApplyColumnState();
}

// Also runs after a model reset. The widths and hidden sections must be in place before
// UpdateFixedView, which copies them from the header. The sort indicator can mark one section, so
// it shows the first sorted column, and none in grid mode.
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
    // Cleared here because ApplyColumnWidths sets and clears the same flag. It is a plain bool and
    // does not nest: an inner call would end the protection early.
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
    // The fixed view is created when first needed and then kept. Without a visible fixed column it
    // is merely hidden, so its connections are made once.
    if (!any) {
        if (m_fixed)
            m_fixed->hide();
        return;
    }
    if (!m_fixed) {
        m_fixed = new QTableView(this);
        m_fixed->setObjectName(objectName() + QStringLiteral("Fixed"));
        // Model, selection and delegate are shared, so rows, selection and current cell agree
        // without copying. The order matters: setModel installs a new selection model, which the
        // next line replaces with the shared one.
        m_fixed->setModel(model());
        m_fixed->setSelectionModel(selectionModel());
        m_fixed->setItemDelegate(m_delegate);
        m_fixed->setFocusPolicy(Qt::NoFocus);
        m_fixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_fixed->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixed->setVerticalScrollMode(verticalScrollMode());
        m_fixed->setFrameShape(QFrame::NoFrame);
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
        // A width dragged here is passed to the main header, whose handler stores it in the column
        // and sets it on this view again. The comparison of sizes ends that round trip. Hiding a
        // section reports a size of 0, which is not a width to pass on.
        connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
            if (!m_applying && newSize > 0 && m_header->sectionSize(section) != newSize)
                m_header->resizeSection(section, newSize);
        });
        // The two scroll bars drive each other. This ends by itself, because a scroll bar emits
        // nothing when it is set to the value it already has.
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
            // Converted through global coordinates to this view's viewport, so that a listener can
            // use the position without knowing which of the two views was clicked.
            emit customContextMenuRequested(viewport()->mapFromGlobal(m_fixed->viewport()->mapToGlobal(pos)));
        }));
        m_fixed->viewport()->installEventFilter(this);
    }
    // The copying below resizes sections of the fixed header; the flag keeps its handler from
    // sending those sizes back to the main header. The settings are copied on each call, since
    // they can change after the fixed view was built.
    m_applying = true;
    m_fixed->setContextMenuPolicy(contextMenuPolicy());
    m_fixed->setSelectionMode(selectionMode());
    m_fixed->setWordWrap(wordWrap());
    m_fixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_fixed->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (const TGridColumn* c : Columns()) {
        const int i = c->Index();
        // Shown here are the columns that are fixed and not hidden in the main table. The main
        // table keeps them as well; the fixed view simply lies on top of them.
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
    // Shown before it is placed, because UpdateFixedGeometry returns at once for a hidden view.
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
    // The fixed view starts above the viewport by the height of the header, so that its own header
    // covers the main one and the rows line up. With a viewport of 400 by 300 at (20, 60), a
    // header 60 high and fixed sections of 80 and 70, it lies at (20, 0) and measures 150 by 360.
    const int headerHeight = m_header->isHidden() ? 0 : m_header->height();
    m_fixed->horizontalHeader()->setFixedHeight(headerHeight);
    const QRect vp = viewport()->geometry();
    m_fixed->setGeometry(vp.left(), vp.top() - headerHeight, std::min(width, vp.width()), vp.height() + headerHeight);
    m_fixed->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TGridTableView::updateGeometries()
{
    // The base class settles the header height and the viewport first; the fixed view is placed by
    // both.
    QTableView::updateGeometries();
    UpdateFixedGeometry();
}

// Presses on group rows of the fixed view open and close the groups.
bool TGridTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fixed && watched == m_fixed->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A single press counts on the expand sign, a double click anywhere on the group row.
        // Returning true keeps the fixed view from handling the press as well.
        if (me->button() == Qt::LeftButton
            && ToggleGroupAt(m_fixed, me->position().toPoint(), event->type() == QEvent::MouseButtonDblClick))
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

// A fixed column is always in view: only the rows scroll to it.
void TGridTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const TGridColumn* c = index.isValid() ? Column(index.column()) : nullptr;
    if (m_fixed && !m_fixed->isHidden() && c && IsFixedColumn(c)) {
        // The base class would also scroll sideways to the place the column has in the main table,
        // underneath the fixed view. The horizontal position is therefore put back afterwards.
        const int x = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(x);
        return;
    }
    QTableView::scrollTo(index, hint);
}

void TGridTableView::ApplyColumnWidths()
{
    // Without the flag, SectionResized would store the fitted widths in the columns as if the user
    // had chosen them, and with automatic widths it would queue this method again.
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
    // Group rows span from the first visible column to the last: with 6 columns and column 1 as
    // the first visible one, the span covers 5. Below two columns there is nothing to join.
    const int width = m->columnCount() - first;
    if (width < 2)
        return;
    for (int row = 0; row < m->rowCount(); ++row)
        if (m->IsGroupRow(row))
            setSpan(row, first, 1, width);
}

// Automatic row height needs both word wrap and rows measured by their contents. With automatic
// column widths the horizontal scroll bar is switched off, as the columns are fitted to the
// viewport. Editing is set in the model and in the edit triggers, so the two agree.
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
    // The group-by box changes nothing but the size hint of the header, and this call makes the
    // table read that hint again.
    updateGeometries();
}

// A plain click sorts ascending first and then switches direction with each further click; Ctrl
// takes the column out of the sorting. In grid mode clicks do nothing, because the rows are not
// arranged there.
void TGridTableView::HeaderClicked(int section)
{
    TGridColumn* c = Column(section);
    if (!c || GridMode())
        return;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    // A grouped column keeps a direction and does not go back to unsorted: descending becomes
    // ascending, and everything else becomes descending. The modifier keys are not looked at here.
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

// The header is passed in because the menu can be opened on the main or the fixed one, and the
// position is in that header's coordinates. Where there is no column at that position, the entries
// for a single column are left out.
void TGridTableView::HeaderMenuOf(const QHeaderView* header, const QPoint& pos)
{
    TGridColumn* c = Column(header->logicalIndexAt(pos));
    QMenu menu(this);
    if (c && m_options.Grouping && c->Grouping && !GridMode()) {
        if (c->GroupIndex < 0)
            menu.addAction(TranslateText(QStringLiteral("Nach dieser Spalte gruppieren")), this,
                           [this, c] { SetGroupIndex(c, int(GroupedColumns().size())); });
        else
            menu.addAction(TranslateText(QStringLiteral("Gruppierung aufheben")), this,
                           [this, c] { SetGroupIndex(c, -1); });
    }
    QAction* box = menu.addAction(TranslateText(QStringLiteral("Gruppierungsfeld anzeigen")), this,
                                  [this](bool on) { SetGroupByBox(on); });
    box->setCheckable(true);
    box->setChecked(m_options.GroupByBox);
    if (!GroupedColumns().isEmpty()) {
        menu.addSeparator();
        menu.addAction(TranslateText(QStringLiteral("Alle Gruppen aufklappen")), this, &TGridTableView::FullExpand);
        menu.addAction(TranslateText(QStringLiteral("Alle Gruppen zuklappen")), this, &TGridTableView::FullCollapse);
    }
    menu.addSeparator();
    menu.addAction(TranslateText(QStringLiteral("Optimale Spaltenbreite")), this, [this] { ApplyBestFit(); });
    if (c)
        menu.addAction(TranslateText(QStringLiteral("Spalte ausblenden")), this, [c] {
            c->Visible = false;
            c->Changed();
        });
    menu.exec(header->mapToGlobal(pos));
}

// The user moved a section: the columns take the header's order.
void TGridTableView::SectionMoved()
{
    // Reset first, so that a move made from now on is queued again.
    m_moveQueued = false;
    // The order is read from the header in full before a column is moved. If C is dragged before A
    // in A, B, C, the logical indexes read 2, 0, 1 and the columns become C, A, B. BeginUpdate and
    // EndUpdate hold the single moves together.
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
    // The columns now carry the new order themselves, so the header must go back to visual
    // position equal to logical index, or the move would show twice. Working from the left, a
    // section is brought to position v without disturbing the positions before it.
    for (int v = 0; v < m_header->count(); ++v)
        if (m_header->logicalIndex(v) != v)
            m_header->moveSection(m_header->visualIndex(v), v);
    m_applying = false;
}

// Keeps a width the user has set. A size of 0 comes from hiding the section and is not stored, so
// the column still has its width when it is shown again. With automatic widths the columns are
// fitted once the header has finished its own resize.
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
    // Columns fitted to their content need not fill the viewport, so the widths go through the
    // usual rule for automatic widths afterwards.
    FitColumnsToContent(this, m_header, this);
    ApplyColumnWidths();
}

// Returns -1 without a current cell. The row shown cannot serve as the dataset row, because
// sorting and group rows shift the one against the other.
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

// Builds a frame holding the table and its footer on the first call and returns the same frame
// afterwards. The layout makes the frame the parent of the table, so it is the frame that has to
// be placed in a window. Until then there is no footer, which is why the other methods test
// m_footer.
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

// Has to be called after the summary lists were changed, as they are plain lists that report
// nothing. The group summaries go to the model, and the footer is shown just when it has items.
void TGridTableView::SummariesChanged()
{
    ViewModel()->SetGroupSummaries(GroupSummaryItems);
    if (m_footer) {
        m_footer->setVisible(!FooterSummaryItems.isEmpty());
        m_footer->update();
    }
}

// Joins the texts of the field's items with a space. For six records the format "Count: #,###,##0"
// gives "Count: 6". Without an open dataset the count is -1 and the result is empty.
QString TGridTableView::FooterText(const QString& fieldName) const
{
    QStringList texts;
    for (const TGridSummaryItem& item : FooterSummaryItems) {
        if (item.FieldName.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        const int count = FooterRecordCount();
        if (count >= 0)
            texts << SummaryText(item, count);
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
    // Cut before the new dataset is taken, since a signal from the former one would otherwise
    // discard a count it has nothing to do with.
    for (QMetaObject::Connection& c : m_countConnections)
        QObject::disconnect(c);
    m_countedDataSet = ds;
    m_footerCountValid = false;
    if (!ds)
        return;
    auto* self = const_cast<TGridTableView*>(this);
    // Drops the stored count and asks for a repaint. The count itself is taken when a text is next
    // needed, so several signals in a row cost one count.
    const auto recount = [self] {
        self->m_footerCountValid = false;
        if (self->m_footer)
            self->m_footer->update();
    };
    m_countConnections[0] = connect(ds, &TDataSet::dataReset, self, recount);
    m_countConnections[1] = connect(ds, &TDataSet::rowRemoved, self, recount);
    m_countConnections[2] = connect(ds, &TDataSet::stateChanged, self, recount);
}

// The footer is repainted on every sideways scroll, and counting may go to the database, so the
// result is kept until a signal or a change of dataset discards it. The -1 for a dataset that is
// not open is kept in the same way.
int TGridTableView::FooterRecordCount() const
{
    WatchCountedDataSet();
    if (!m_footerCountValid) {
        TDataSet* ds = m_countedDataSet;
        m_footerCount = ds && ds->Active() ? ds->SourceRecordCount() : -1;
        m_footerCountValid = true;
    }
    return m_footerCount;
}

void TGridTableView::FullExpand() { ViewModel()->FullExpand(); }

void TGridTableView::FullCollapse() { ViewModel()->FullCollapse(); }

// Returns the dataset rows behind the selected ranges, without group rows and without repeats. If
// view rows 0 to 3 are selected, row 0 is a group and the others show records 5, 2 and 7, the
// result is 5, 2, 7: the order of the view within a range, not sorted.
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

// Copies the selected records as lines of tab-separated cells below a line of captions. Without a
// selection the current row is taken. Group rows are left out.
void TGridTableView::CopySelectionToClipboard() const
{
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedRows())
            rows << i.row();
    if (rows.isEmpty() && currentIndex().isValid())
        rows << currentIndex().row();
    // The selection lists its rows in the order they were selected; the copy follows the order on
    // screen.
    std::sort(rows.begin(), rows.end());
    QList<int> columns;
    QStringList header;
    for (int c = 0; c < model()->columnCount(); ++c) {
        // Goes by visual position, so the cells are copied from left to right as the header shows
        // them.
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

// Returns true when the press was used to open or close a group, and the caller must then not
// handle it further. The view passed in may be this table or the fixed one; since both share the
// model, an index from either can be made current here.
bool TGridTableView::ToggleGroupAt(const QAbstractItemView* on, const QPoint& pos, bool anywhere)
{
    const QModelIndex i = on->indexAt(pos);
    TGridGroupModel* m = ViewModel();
    if (!i.isValid() || !m->IsGroupRow(i.row()))
        return false;
    const QRect sign = TGridCellDelegate::ExpandSignRect(on->visualRect(i), m->GroupLevel(i.row()));
    // The sign is small, so 3 pixels around it count as well: a sign of 9 by 9 takes presses
    // within 15 by 15.
    if (!anywhere && !sign.adjusted(-3, -3, 3, 3).contains(pos))
        return false;
    setCurrentIndex(i);
    m->SetExpanded(i.row(), !m->IsExpanded(i.row()));
    return true;
}

void TGridTableView::keyPressEvent(QKeyEvent* event)
{
    TGridGroupModel* m = ViewModel();
    const QModelIndex current = currentIndex();
    if (current.isValid() && m->IsGroupRow(current.row())) {
        // These keys set a state and do not toggle it, so repeating one has no further effect.
        // Returning here keeps the arrow keys from moving the current cell as well.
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
    // The last record: every row is fetched (once, into the dataset); in
    // grid mode the dataset reads only its last rows.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier)) {
        TDataSet* ds = m_controller->DataSet();
        if (ds && ds->Active() && !ds->AllFetched()) {
            // Last can change the number of rows, so the index of the last one is computed after
            // it. When everything is fetched already, the base class handles the key.
            ds->Last();
            const QModelIndex last =
                m->index(m->rowCount() - 1, current.isValid() ? current.column() : FirstVisibleColumn());
            setCurrentIndex(last);
            scrollTo(last);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// A press beside the expand sign goes to the base class and selects the group row, while a double
// click opens or closes it anywhere on the row.
void TGridTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleGroupAt(this, event->position().toPoint(), false))
        return;
    QTableView::mousePressEvent(event);
}

void TGridTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleGroupAt(this, event->position().toPoint(), true))
        return;
    QTableView::mouseDoubleClickEvent(event);
}

void TGridTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // After the base class, since the columns are fitted to the width the viewport has now.
    if (m_options.ColumnAutoWidth)
        ApplyColumnWidths();
    if (m_footer)
        m_footer->update();
}

void TGridTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The footer cells move with the columns when scrolling sideways; vertical scrolling does not
    // touch them.
    if (dx != 0 && m_footer)
        m_footer->update();
    // Scrolled up to the first row held of a window further down the
    // source: read the rows before it (once the scroll has settled).
    if (dy > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum())
        QTimer::singleShot(0, this, [this] { ReadEarlierRows(); });
}

void TGridTableView::ReadEarlierRows()
{
    // Everything is tested again because this runs from a timer: by then the dataset may be closed
    // or the user may have scrolled on. A window start of 0 means that no rows lie before the ones
    // held.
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

// ------------------------------------------------------ TGridBandedTableView

TGridBandedTableView::TGridBandedTableView(QWidget* parent) : TGridTableView(parent) {}

// To be called after Bands was changed. It runs the full column update, because the bands decide
// the order of the columns and which of them are fixed.
void TGridBandedTableView::BandsChanged() { NotifyColumnsChanged(); }

// A band index outside the list is allowed and means not fixed, so the range is tested before the
// list is read. The columns of an invisible band do not count as fixed either.
bool TGridBandedTableView::IsFixedColumn(const TGridColumn* column) const
{
    return column->BandIndex >= 0 && column->BandIndex < Bands.size() && Bands[column->BandIndex].Fixed
           && Bands[column->BandIndex].Visible;
}

// Returns whether columns had to be moved, which ColumnsChanged relies on to stop its first pass.
// The sort is stable, so columns of the same band keep their order: with band 1 fixed, the columns
// A, B, C, D in bands 0, 1, 0, 1 become B, D, A, C.
bool TGridBandedTableView::ArrangeColumns()
{
    QList<TGridColumn*> order = Columns();
    // Fixed bands first, then the others, each by band.
    std::stable_sort(order.begin(), order.end(), [this](const TGridColumn* a, const TGridColumn* b) {
        const bool fa = IsFixedColumn(a), fb = IsFixedColumn(b);
        return fa != fb ? fa : a->BandIndex < b->BandIndex;
    });
    if (order == Columns())
        return false;
    BeginUpdate();
    for (int i = 0; i < order.size(); ++i)
        MoveColumn(order[i], i);
    EndUpdate();
    return true;
}

// ------------------------------------------------------------- TGridCardView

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
        // On a card 200 wide the limits are 80 and 120: a widest caption of 90 gives 104, one of
        // 60 gives 80 and one of 150 gives 120. As paint draws captions in 8 pixels less than
        // this, the 14 leave the widest caption room unless the upper limit cuts it. The value
        // column then gets the rest less 6, so 90 for a caption column of 104.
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
        // The 2 pixels are the margin of 1 that paint leaves on either side of the card. Measuring
        // with the same width as drawing is what makes wrapped values fit their rows.
        const int valueWidth = ValueWidth(option, m_view->CardWidth() - 2);
        for (const TGridColumn* c : m_view->CardRows(index.row())) {
            int h = lh;
            if (m_view->RowAutoHeight()) {
                const QString text = index.sibling(index.row(), c->Index()).data().toString();
                // A row is at least one line high, also for an empty value. The 4 extra pixels
                // hold the 2 that paint leaves above a wrapped text.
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
        // The 10 are split into 5 above the rows, where paint begins, and the rest below, with the
        // border on both sides. Three rows of 19 and a border of 2 give 10 + 4 + 57 = 71.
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
        if (border > 0) {
            QPen pen(option.palette.color(selected ? QPalette::Highlight : QPalette::Mid), border);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // A pen draws half its width on either side of the line, so the rectangle is moved
            // inwards to keep the border within the card. An odd width takes one more pixel off
            // the right and the bottom: a border of 3 insets by 1 at the left and top and by 2 at
            // the others.
            const int inset = border / 2;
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
            painter->setPen(option.palette.color(QPalette::Text));
            painter->setFont(bold);
            painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                              boldMetrics.elidedText(c->ShownCaption(), Qt::ElideRight, caption.width()));
            painter->setFont(option.font);
            const QModelIndex cell = index.sibling(index.row(), c->Index());
            // A colour from the model applies to the value alone; the pen is set back to the
            // normal text colour before the next caption.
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
    // Switched off before the model is attached, so a shown row stands for a record and not for a
    // group.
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
    m_link = new TViewCursorLink(
        this, [this] { return m_controller->DataSet(); },
        [this](const QModelIndex& i) { return m_controller->ViewModel()->DataSetRow(i.row()); },
        [this](int row, bool) {
            const int r = m_controller->ViewModel()->RowOfDataSetRow(row);
            return r < 0 ? QModelIndex() : m_controller->ViewModel()->index(r, 0);
        });
    OptionsChanged();
}

TGridCardView::~TGridCardView() { setModel(nullptr); }

void TGridCardView::SetCardWidth(int width)
{
    // A width below 60 is raised to 60, which also covers values that ReadViewLayout takes from
    // the registry. The layout is run again because the delegate's size hints depend on the width.
    m_cardWidth = std::max(60, width);
    doItemsLayout();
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
    doItemsLayout();
    viewport()->update();
}

// Measuring and painting both take their rows from here, so the height of a card matches what is
// drawn on it. With empty rows hidden, a column is left out for a record whose text is blank after
// trimming, and cards can then differ in their number of rows.
QList<const TGridColumn*> TGridCardView::CardRows(int row) const
{
    QList<const TGridColumn*> out;
    const QAbstractItemModel* m = model();
    for (const TGridColumn* c : Columns()) {
        if (!c->Visible)
            continue;
        if (m_hideEmptyRows && m && m->index(row, c->Index()).data().toString().trimmed().isEmpty())
            continue;
        out << c;
    }
    return out;
}

int TGridCardView::FocusedDataSetRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_controller->ViewModel()->DataSetRow(i.row()) : -1;
}

// There is no header to bring up to date, but captions and visible columns determine what a card
// holds, so the cards are laid out again.
void TGridCardView::ColumnsChanged()
{
    m_controller->ColumnsChanged();
    doItemsLayout();
    viewport()->update();
}

void TGridCardView::OptionsChanged()
{
    setSelectionMode(m_options.MultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TGridCardView::WriteViewLayout(QSettings& reg, const QString& section) const
{
    WriteRegInteger(reg, section, QStringLiteral("CardWidth"), m_cardWidth);
}

void TGridCardView::ReadViewLayout(QSettings& reg, const QString& section)
{
    // The present width is passed as the default, so a missing entry leaves the cards as they are.
    SetCardWidth(ReadRegInteger(reg, section, QStringLiteral("CardWidth"), m_cardWidth));
}

// --------------------------------------------------------------------- TGrid

TGrid::TGrid(QWidget* parent) : QWidget(parent), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_tabs);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->hide();
    connect(m_tabs, &QTabBar::currentChanged, this, Guarded([this](int tab) {
        // A tab's number is not the number of its level, because hidden levels have no tab; the
        // level is read from the tab's data. A bar without tabs reports -1.
        if (tab >= 0)
            SetActiveLevel(m_tabs->tabData(tab).toInt());
    }));
}

// Returns the number of the new level. What goes into the stack is the level widget, which for a
// table is the frame with the footer. The first level added becomes the active one.
int TGrid::AddLevel(TCustomGridView* view, const QString& caption)
{
    m_levels.append({view, caption, true});
    m_stack->addWidget(view->LevelWidget());
    if (m_active < 0)
        SetActiveLevel(0);
    UpdateTabs();
    return int(m_levels.size()) - 1;
}

TCustomGridView* TGrid::LevelView(int level) const
{
    return level >= 0 && level < m_levels.size() ? m_levels[level].View : nullptr;
}

QString TGrid::LevelCaption(int level) const
{
    return level >= 0 && level < m_levels.size() ? m_levels[level].Caption : QString();
}

bool TGrid::LevelVisible(int level) const { return level >= 0 && level < m_levels.size() && m_levels[level].Visible; }

// Changes the tabs only; which level is on view is decided by SetActiveLevel.
void TGrid::SetLevelVisible(int level, bool on)
{
    if (level < 0 || level >= m_levels.size())
        return;
    m_levels[level].Visible = on;
    UpdateTabs();
}

// Returns early for the level already active, so the signal stands for a real change. m_active
// must be set before UpdateTabs, which picks the current tab by it.
void TGrid::SetActiveLevel(int level)
{
    if (level < 0 || level >= m_levels.size() || level == m_active)
        return;
    m_active = level;
    m_stack->setCurrentWidget(m_levels[level].View->LevelWidget());
    UpdateTabs();
    emit ActiveLevelChanged(level);
}

namespace {
// A format is changed only if it holds "Anzahl:" written exactly so, but then in all its
// spellings: with the translation Count, "(Anzahl: 0, ANZAHL: 0)" becomes "(Count: 0, Count: 0)",
// while "anzahl: 0" on its own stays.
void TranslateSummaryFormats(QList<TGridSummaryItem>& items)
{
    static const QString count = QStringLiteral("Anzahl:");
    for (TGridSummaryItem& item : items)
        if (item.Format.contains(count, Qt::CaseSensitive))
            item.Format.replace(count, TranslateText(QStringLiteral("Anzahl")) + QLatin1Char(':'), Qt::CaseInsensitive);
}
}

// The texts are replaced in place, so a second call would translate the translations: with entries
// from Adressen to Addresses and from Addresses to Direcciones, it would turn the caption into
// Direcciones. A banded view is a table view too and passes through both branches.
void TGrid::TranslateOwnTexts()
{
    for (Level& level : m_levels)
        level.Caption = TranslateText(level.Caption);
    UpdateTabs();
    for (const Level& level : std::as_const(m_levels)) {
        if (auto* banded = dynamic_cast<TGridBandedTableView*>(level.View)) {
            for (TGridBand& band : banded->Bands)
                band.Caption = TranslateText(band.Caption);
            banded->BandsChanged();
        }
        if (auto* table = dynamic_cast<TGridTableView*>(level.View)) {
            TranslateSummaryFormats(table->GroupSummaryItems);
            TranslateSummaryFormats(table->FooterSummaryItems);
            table->SummariesChanged();
        }
    }
}

void TGrid::UpdateTabs()
{
    // Removing and adding tabs changes the current tab several times; unblocked, those signals
    // would reach SetActiveLevel and switch levels.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    int visible = 0;
    for (int i = 0; i < m_levels.size(); ++i) {
        if (!m_levels[i].Visible)
            continue;
        const int tab = m_tabs->addTab(m_levels[i].Caption);
        // With levels 0, 1 and 2 and level 1 hidden, tabs 0 and 1 carry the levels 0 and 2. The
        // handler in the constructor depends on this number.
        m_tabs->setTabData(tab, i);
        if (i == m_active)
            m_tabs->setCurrentIndex(tab);
        ++visible;
    }
    m_tabs->setVisible(visible > 1);
}

// Accepts a grid, for which it gives the active view, or a view itself; another object or null
// gives null. The dynamic_cast is needed to get from the QObject side of a view to its
// TCustomGridView side.
TCustomGridView* GridViewOf(QObject* object)
{
    if (auto* grid = qobject_cast<TGrid*>(object))
        return grid->ActiveView();
    return dynamic_cast<TCustomGridView*>(object);
}
