/*
 * Turns a report link (a control together with its page settings) into printed pages, through a
 * print preview, straight to a printer or into a PDF. RenderPages takes the margins off the paper,
 * has MakeContent pick a table, picture or text content for the control, lets it paginate once and
 * then paints page after page between titles and footers. The TGlobal_Print_Form methods set a
 * link's component, titles and page values before they call Print. CurrentPrintLayout is the state
 * they share: several of them copy it into the link before the preview and copy the link's values
 * back afterwards.
 */
#include "toolkit/print/Global_Print.h"

#include "toolkit/orgchart/DBOrgChart.h"
#include "toolkit/ToolkitGlobals.h"

#include "core/language/Global_Language.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBrush>
#include <QChartView>
#include <QColor>
#include <QFile>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QTextEdit>
#include <QTreeView>
#include <cmath>
#include <memory>

// Carries page values from one print job to the next; its Header also serves as the first part of
// the list titles.
TPrintLayout CurrentPrintLayout;
// Cleared by the destructor of the form it points to, so it may be null and has to be checked
// before use.
TGlobal_Print_Form* Global_Print_Form = nullptr;

namespace {

// Distances are held in thousandths of a millimetre: 12700 is 12.7 mm or half an inch, which gives
// 150 pixels at 300 dpi.
double MmToPx(int thousandths, double dpi) { return thousandths / 1000.0 / 25.4 * dpi; }

QFont PrintFont()
{
    // The size is in points, so it comes out equally large on devices of any resolution. Measuring
    // and painting both take their font from here; if one of them used another size, the row
    // heights and page breaks would no longer match the painted texts.
    QFont f = QApplication::font();
    f.setPointSizeF(8);
    return f;
}

// What a link prints of its control, page by page.
class TPageContent {
public:
    // MakeContent hands the contents out as pointers to this base class, so deleting one has to
    // reach the derived destructor.
    virtual ~TPageContent() = default;
    // Lays the content out for pages of the body's size; the page count.
    virtual int Paginate(QPainter* painter, const QRectF& body) = 0;
    // The page counts from 0. The body has to be the rectangle Paginate was given, since the
    // breaks were worked out for its size.
    virtual void PaintPage(QPainter* painter, const QRectF& body, int page) = 0;
};

// ------------------------------------------------------------------- tables

// Texts in a printed cell wrap at word boundaries, a word longer than the
// cell anywhere.
QTextOption WrappingOption(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height a text takes wrapped into the width.
double WrappedHeight(const QString& text, const QFont& font, double width, const QPaintDevice* device)
{
    // QTextLayout lays out a single paragraph and does not break at a newline character; the line
    // separator makes it start a new line there.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font, const_cast<QPaintDevice*>(device));
    layout.setTextOption(WrappingOption(Qt::AlignLeft));
    // Measured for the printing device, so the height comes out in that device's pixels and not in
    // those of the screen.
    const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width can be zero or negative once margins and a deep indent are taken off a narrow
        // column; one pixel is the least a line is given.
        line.setLineWidth(std::max(1.0, width));
        height += metrics.lineSpacing();
    }
    layout.endLayout();
    // An empty text still counts as one line.
    return std::max(height, metrics.lineSpacing());
}

// The widths of columns on a page: each as wide as its widest text where
// all fit; otherwise the columns narrower than an even share keep their
// width and the others share the rest by their widths (their texts wrap).
QList<double> FitWidths(const QList<double>& natural, double available)
{
    QList<double> widths = natural;
    double total = 0;
    for (double w : natural)
        total += w;
    // Columns that fit keep their natural widths even if they leave part of the page empty;
    // Paginate stretches them later where the link asks for that.
    if (total <= available || natural.isEmpty())
        return widths;
    QList<bool> fixed(natural.size(), false);
    double space = available;
    // Fixing a narrow column leaves more for the others, so the share is worked out again until no
    // further column falls under it. Natural widths 40, 200 and 600 on 400: the share of 133 fixes
    // the 40 and leaves 360; the next share of 180 fixes nothing. The last two then split 360 in
    // the ratio 200 to 600, giving 90 and 270.
    for (bool changed = true; changed;) {
        changed = false;
        int open = 0;
        for (bool f : fixed)
            open += f ? 0 : 1;
        // Keeps the division below from dividing by zero.
        if (open == 0)
            break;
        const double share = space / open;
        for (qsizetype i = 0; i < natural.size(); ++i)
            if (!fixed[i] && natural[i] <= share) {
                fixed[i] = true;
                space -= natural[i];
                changed = true;
            }
    }
    // The sum of the natural widths still open, the base by which the remaining space is divided.
    double wide = 0;
    for (qsizetype i = 0; i < natural.size(); ++i)
        wide += fixed[i] ? 0 : natural[i];
    for (qsizetype i = 0; i < natural.size(); ++i)
        if (!fixed[i])
            widths[i] = wide > 0 ? std::max(1.0, space * natural[i] / wide) : 1.0;
    return widths;
}

// The visible columns and the rows as shown of a grid, tree list or any
// item view.
class TTableContent : public TPageContent {
public:
    // Reads the columns and rows once; pagination and painting then work from these lists. They
    // hold plain model indexes, which Qt does not keep valid across changes to the model, so the
    // model must stay unchanged while the content exists.
    TTableContent(QAbstractItemView* view, TReportLinkKind kind, double dpi, bool fitToPage, bool columnHeaders)
        : m_view(view), m_model(view->model()), m_kind(kind), m_dpi(dpi), m_fit(fitToPage),
          m_columnHeaders(columnHeaders),
          m_sheet(kind == TReportLinkKind::SpreadSheet || kind == TReportLinkKind::SpreadSheetBook)
    {
        // The rows as they stay: sorted and grouped when they are few.
        if (auto* grid = dynamic_cast<TCustomGridView*>(view))
            grid->DataController()->SettleGridMode();
        // rowCount counts the rows fetched so far, so a model that loads on demand has to be
        // emptied out first or the print would end at the last row scrolled to.
        while (m_model->canFetchMore({}))
            m_model->fetchMore({});
        // Null for views that are not column hosts; code using it has to allow for that.
        m_host = dynamic_cast<TGridColumnsHost*>(view);
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (header) {
            // Walks the header in visual order, so columns the user has moved print where they
            // stand on screen. The logical index is what the model is asked with.
            for (int v = 0; v < header->count(); ++v) {
                const int logical = header->logicalIndex(v);
                if (!header->isSectionHidden(logical))
                    AddColumn(logical, header->sectionSize(logical));
            }
        } else if (m_host) {
            for (const TGridColumn* c : m_host->Columns())
                if (c->Visible)
                    AddColumn(c->Index(), c->Width);
        } else {
            // A view with neither a header nor host columns, such as a list view, prints as a
            // single column.
            AddColumn(0, view->viewport()->width());
        }
        if (auto* tree = qobject_cast<QTreeView*>(view))
            AddTreeRows(tree, {}, 0);
        else
            AddTableRows();
        // The used range has to be cut first, because the spans are keyed by printed row and
        // column and end at the last one kept.
        if (m_sheet) {
            KeepUsedRange();
            FindSpans();
        }
    }

    // Sets the column widths, row heights and page starts that PaintPage reads, so it has to run
    // first and with the same body.
    int Paginate(QPainter* painter, const QRectF& body) override
    {
        // The columns fit the page's width: as wide as their texts where
        // the page takes them all, else narrower with their texts wrapped;
        // a sheet's columns as wide as the sheet has them (all narrower by
        // the same share where the page is too narrow for them). A row is
        // as high as its highest cell.
        const QFont font = PrintFont();
        QFont bold = font;
        bold.setBold(true);
        const QPaintDevice* device = painter->device();
        const QFontMetricsF metrics(font, const_cast<QPaintDevice*>(device));
        const QFontMetricsF boldMetrics(bold, const_cast<QPaintDevice*>(device));
        // The margin and the line height have to be set before NaturalWidths runs, which adds both
        // to its widths. The margin is two pixels at 96 dpi, so 12.5 device pixels at 600 dpi.
        m_margin = 2 * m_dpi / 96.0;
        m_lineHeight = metrics.height() * 1.4;
        // The space a row has beyond its text. Adding it to the wrapped height gives cells of
        // several lines the same room above and below as cells of one line.
        const double padding = m_lineHeight - metrics.height();
        if (m_sheet)
            m_widths = SheetWidths(body.width());
        else
            m_widths = FitWidths(NaturalWidths(metrics, boldMetrics), body.width());
        // Fitted to the page, the columns fill its width.
        double total = 0;
        for (double w : m_widths)
            total += w;
        // This step only widens: columns of 100 and 200 on a body of 600 become 200 and 400.
        // Narrowing has been done by the width methods above.
        if (m_fit && total > 0 && total < body.width())
            for (double& w : m_widths)
                w *= body.width() / total;
        // Stays 0 without column headers, so the rows then begin at the top of the body. With them
        // it is the height of the tallest wrapped caption.
        m_headerHeight = 0;
        if (m_columnHeaders)
            for (qsizetype i = 0; i < m_columns.size(); ++i)
                m_headerHeight = std::max(m_headerHeight, WrappedHeight(m_columns[i].Caption, bold,
                                                                        m_widths[i] - 2 * m_margin, device) + padding);
        m_heights.clear();
        // The first page starts at row 0 even if there are no rows, so an empty table still yields
        // one page with its column header.
        m_pageStarts = {0};
        double y = m_headerHeight;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const Row& row = m_rows[r];
            double height = m_lineHeight;
            if (!row.Group)
                for (qsizetype i = 0; i < m_columns.size(); ++i) {
                    // A cell merged over several rows does not make any of them higher; its text
                    // gets the height those rows have from their other cells.
                    const TSpan span = SpanAt(r, i);
                    if (span.Rows != 1 || span.Cols < 1)
                        continue; // covered, or spread over several rows
                    // Begins with the two side margins taken off, then adds the columns the cell
                    // covers, which leaves the width open to the text.
                    double inner = -2 * m_margin;
                    for (qsizetype k = i; k < i + span.Cols; ++k)
                        inner += m_widths[k];
                    // The first column carries the indent of trees and groups, 16 pixels at 96 dpi
                    // for each level, so its text has that much less width to wrap in. PaintPage
                    // takes off the same amount.
                    if (i == 0)
                        inner -= row.Depth * 16 * m_dpi / 96.0;
                    height = std::max(height, WrappedHeight(CellText(row, m_columns[i]), font, inner, device) + padding);
                }
            // Capped to the room below the column header, so that a row fits on one page.
            height = std::min(height, body.height() - m_headerHeight);
            // With a body of 100, a header of 20 and rows of 30, the rows end at 50 and 80; the
            // third would end at 110 and so opens the next page. The second condition keeps a row
            // that is already first on its page from opening another one, which would leave an
            // empty page behind.
            if (y + height > body.height() && size_t(m_pageStarts.last()) < r) {
                m_pageStarts << int(r);
                y = m_headerHeight;
            }
            m_heights.push_back(height);
            y += height;
        }
        return int(m_pageStarts.size());
    }

    void PaintPage(QPainter* painter, const QRectF& body, int page) override
    {
        painter->save();
        QFont font = PrintFont();
        QFont bold = font;
        bold.setBold(true);
        // A pen of width 0 is drawn one device pixel wide at any resolution.
        const QPen line(QColor(0xC0, 0xC0, 0xC0), 0);
        const double margin = m_margin;
        double y = body.top();
        // The column header on every page, unless the link leaves it out.
        double x = body.left();
        painter->setFont(bold);
        // The loop also runs when the column header is left out, because x has to add up to the
        // table's width, which the group rows need.
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const QRectF cell(x, y, m_widths[i], m_headerHeight);
            x += cell.width();
            if (!m_columnHeaders)
                continue;
            painter->fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            painter->setPen(line);
            painter->drawRect(cell);
            painter->setPen(Qt::black);
            DrawWrapped(painter, cell.adjusted(margin, 0, -margin, 0), m_columns[i].Caption, Qt::AlignLeft);
        }
        const double width = x - body.left();
        y += m_headerHeight;
        // One screen pixel in device pixels, at least 1: at 600 dpi 6.25 is rounded to 6.
        const int pixel = std::max(1, int(std::lround(m_dpi / 96.0)));
        // The default value closes the last page: with page starts 0 and 40 and 55 rows, page 1
        // runs from row 40 to row 54. A page number past the end paints no rows.
        const size_t first = size_t(m_pageStarts.value(page, int(m_rows.size())));
        const size_t end = size_t(m_pageStarts.value(page + 1, int(m_rows.size())));
        for (size_t r = first; r < m_rows.size() && r < end; ++r) {
            const Row& row = m_rows[r];
            const double rowHeight = m_heights[r];
            const double indent = row.Depth * 16 * m_dpi / 96.0;
            // A group row is one cell across the whole table with the text of its first model
            // column; it takes no part in merging.
            if (row.Group) {
                const QRectF cell(body.left(), y, width, rowHeight);
                painter->fillRect(cell, QColor(0xF0, 0xF0, 0xF0));
                painter->setPen(line);
                painter->drawRect(cell);
                painter->setPen(Qt::black);
                painter->setFont(bold);
                painter->drawText(cell.adjusted(margin + indent, 0, -margin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  row.Index.data().toString());
                y += rowHeight;
                continue;
            }
            painter->setFont(font);
            x = body.left();
            for (int i = 0; i < m_columns.size(); ++i) {
                const double columnWidth = m_widths[i];
                // A merged range is one cell: drawn at its top-left cell (or
                // at the top of a page it runs onto), over its rows and
                // columns on this page.
                TSpan span = SpanAt(r, i);
                const Row* owner = &row;
                // Covered cells are passed over, but x still moves on by their width. The
                // exception is the first row of a page that a range begun on an earlier page runs
                // onto: the range is drawn again there, in its first column.
                if (span.Cols < 1) {
                    const bool continues = r == first && span.OwnerRow < first && span.OwnerCol == size_t(i);
                    if (!continues) {
                        x += columnWidth;
                        continue;
                    }
                    // From here the text, picture and colours come from the range's top-left cell,
                    // although that cell lies on an earlier page.
                    owner = &m_rows[span.OwnerRow];
                    span = SpanAt(span.OwnerRow, i);
                    // A top-left cell names itself as owner, so OwnerRow still holds after the
                    // span was replaced. A range of 5 rows from row 8, on a page that starts with
                    // row 10, has 3 rows left.
                    span.Rows -= int(first - span.OwnerRow);
                }
                double spanWidth = 0, spanHeight = 0;
                for (int k = i; k < i + span.Cols; ++k)
                    spanWidth += m_widths[k];
                // Stops at the end of the page, so a merged range is closed at the foot of this
                // page and its remaining rows are left to the next.
                for (size_t k = r; k < r + size_t(span.Rows) && k < end && k < m_rows.size(); ++k)
                    spanHeight += m_heights[k];
                const Column& c = m_columns[i];
                const QRectF cell(x, y, spanWidth, spanHeight);
                QRectF inner = cell.adjusted(margin, 0, -margin, 0);
                if (i == 0)
                    inner.setLeft(inner.left() + indent);
                // The index in each row belongs to the first column; sibling moves along the row
                // and keeps the parent, which a tree's rows need.
                const QModelIndex index = owner->Index.sibling(owner->Index.row(), c.Column);
                const QString text = CellText(*owner, c);
                if (!row.Footer)
                    PaintGraph(painter, c, index, text, inner.toRect(), font, pixel);
                // A cell's picture (ratings, picture combos) as the grid shows it, before its text.
                const QVariant decoration = index.data(Qt::DecorationRole);
                // Only a pixmap counts as a picture here; icons or colours given under the same
                // role are passed over.
                if (decoration.typeId() == QMetaType::QPixmap) {
                    const QPixmap picture = decoration.value<QPixmap>();
                    // The picture stays within one line's height, less a pixel above and below,
                    // however high the row is.
                    const double side = std::min(m_lineHeight - 2 * pixel, inner.width());
                    if (!picture.isNull() && side > 0) {
                        // Scaled in proportion: a picture of 32 by 16 in a box 100 wide and 12
                        // high becomes 24 by 12.
                        const QSizeF size = QSizeF(picture.size()).scaled(QSizeF(inner.width(), side), Qt::KeepAspectRatio);
                        painter->drawPixmap(QRectF(QPointF(inner.left(), inner.top() + (m_lineHeight - size.height()) / 2), size),
                                            picture, QRectF(picture.rect()));
                        // The text then begins to the right of the picture and wraps in the width
                        // that is left.
                        inner.setLeft(inner.left() + size.width() + margin);
                    }
                }
                // Drawn after the graph and the picture, so that neither covers the cell's frame.
                painter->setPen(line);
                painter->drawRect(cell);
                // A sheet's cell in its colour (a red negative amount red).
                const QVariant color = m_sheet ? index.data(Qt::ForegroundRole) : QVariant();
                // Without a colour the variant is invalid and cannot convert, which gives black. A
                // model may supply a brush or a plain colour, as QVariant converts a colour to a
                // brush.
                painter->setPen(color.canConvert<QBrush>() ? qvariant_cast<QBrush>(color).color() : QColor(Qt::black));
                // Models give this role either as Qt::Alignment or as a plain number; both are
                // read, and a cell without one is aligned left.
                const QVariant align = index.data(Qt::TextAlignmentRole);
                Qt::Alignment flags = Qt::AlignLeft;
                if (align.metaType() == QMetaType::fromType<Qt::Alignment>())
                    flags = align.value<Qt::Alignment>();
                else if (align.isValid())
                    flags = Qt::Alignment(align.toInt());
                // The vertical part of the alignment is dropped, since DrawWrapped places the text
                // from the top itself.
                DrawWrapped(painter, inner, text, flags & Qt::AlignHorizontal_Mask);
                // Moves on by one column, not by the merged width: the covered cells that follow
                // add their own widths.
                x += columnWidth;
            }
            y += rowHeight;
        }
        painter->restore();
    }

private:
    // Which graph is painted behind a column's texts. AddColumn decides it from the kind of link
    // and the column's name.
    enum Graph { NoGraph, PercentGraph, BarGraph };
    // A printed column. Column is the model's logical index, which differs from the place in
    // m_columns once columns are hidden or moved. Width is the view's width in pixels at 96 dpi,
    // not the printed width, which is in m_widths.
    struct Column {
        int Column;
        double Width;
        QString Caption;
        QString Name;
        Graph Painting = NoGraph;
    };
    // A printed row. Index points to its first column, and Depth counts the indent steps of the
    // first cell.
    struct Row {
        QModelIndex Index;
        int Depth = 0;
        bool Group = false;
        bool Footer = false; // a group's footer: its summaries under their columns
    };

    // The widths the columns' texts take (and the captions, the graphs and
    // the merged cells' texts shared out over their columns).
    QList<double> NaturalWidths(const QFontMetricsF& metrics, const QFontMetricsF& boldMetrics) const
    {
        QList<double> natural;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const Column& c = m_columns[i];
            double widest = m_columnHeaders ? boldMetrics.horizontalAdvance(c.Caption) : 0;
            // A graph has no text width of its own, so its column gets at least the width it has
            // in the view.
            if (c.Painting != NoGraph)
                widest = std::max(widest, c.Width * m_dpi / 96.0);
            for (size_t r = 0; r < m_rows.size(); ++r) {
                const Row& row = m_rows[r];
                // A cell merged with others has their width for its text.
                if (row.Group || SpanAt(r, i).Cols != 1)
                    continue;
                const QString text = CellText(row, c);
                double width = 0;
                // A text with line breaks needs the width of its longest line, not of the whole
                // string.
                for (const QString& part : text.split(QLatin1Char('\n')))
                    width = std::max(width, metrics.horizontalAdvance(part));
                if (i == 0)
                    width += row.Depth * 16 * m_dpi / 96.0;
                // Room for a picture as wide as a line is high.
                if (row.Index.sibling(row.Index.row(), c.Column).data(Qt::DecorationRole).typeId() == QMetaType::QPixmap)
                    width += m_lineHeight;
                widest = std::max(widest, width);
            }
            natural << widest + 2 * m_margin + 1;
        }
        // A merged cell's text is shared out over the columns it covers.
        for (auto it = m_spans.cbegin(); it != m_spans.cend(); ++it) {
            // Covered cells are stored with Cols 0 and ranges over rows alone with Cols 1; neither
            // has a width to share out.
            const TSpan& span = it.value();
            if (span.Cols <= 1)
                continue;
            // Takes the key apart again: the printed row is in the upper 32 bits, the printed
            // column in the lower ones.
            const size_t r = size_t(it.key() >> 32);
            const qsizetype c = qsizetype(it.key() & 0xFFFFFFFF);
            double width = 0;
            for (const QString& part : CellText(m_rows[r], m_columns[c]).split(QLatin1Char('\n')))
                width = std::max(width, metrics.horizontalAdvance(part) + 2 * m_margin + 1);
            double have = 0;
            for (qsizetype k = c; k < c + span.Cols; ++k)
                have += natural[k];
            // Only what is missing is added, in equal parts: a text of 300 over three columns of
            // 80 lacks 60, so each grows by 20.
            if (width > have)
                for (qsizetype k = c; k < c + span.Cols; ++k)
                    natural[k] += (width - have) / span.Cols;
        }
        return natural;
    }

    // The sheet's own widths (pixels at 96 dpi), all narrower by the same
    // share where the page is too narrow for them.
    QList<double> SheetWidths(double available) const
    {
        QList<double> widths;
        double total = 0;
        for (const Column& c : m_columns) {
            widths << c.Width * m_dpi / 96.0;
            total += widths.last();
        }
        // Columns of 600 and 900 on a page of 1000 are both cut to two thirds, 400 and 600, so the
        // sheet keeps its proportions.
        if (total > available && total > 0)
            for (double& w : widths)
                w *= available / total;
        return widths;
    }

    // The text of a cell as the grid shows it.
    QString CellText(const Row& row, const Column& c) const
    {
        const QModelIndex index = row.Index.sibling(row.Index.row(), c.Column);
        // A group footer's summary is taken from the model as it is, without the column's way of
        // reading values.
        if (row.Footer)
            return index.data().toString();
        return ColumnReadableText(m_host ? m_host->Column(c.Column) : nullptr, index, index.data().toString());
    }

    // A text in its cell, wrapped to the cell's width; one line stands in
    // the middle of the cell's height, more from its top.
    void DrawWrapped(QPainter* painter, const QRectF& inner, const QString& text, Qt::Alignment horizontal) const
    {
        QString laid = text;
        laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
        // Half of what the line height leaves beside the text, which centres a single line in a
        // row of that height: a text 10 high in a line of 14 gets 2 above it. It is measured with
        // the painter's current font, so the caller has to set that font first.
        const double pad = (m_lineHeight - QFontMetricsF(painter->font(), painter->device()).height()) / 2;
        painter->drawText(inner.adjusted(0, pad, 0, -pad), laid, WrappingOption(horizontal | Qt::AlignTop));
    }

    void AddColumn(int logical, double width)
    {
        // At least one pixel wide, so that a column of width 0 cannot bring a zero into the sums
        // and divisions made with the widths.
        Column c{logical, std::max(1.0, width), m_model->headerData(logical, Qt::Horizontal).toString(), {}};
        // Without a host or a matching column the name stays empty, and the column then prints
        // without a graph.
        if (const TGridColumn* gc = m_host ? m_host->Column(logical) : nullptr)
            c.Name = gc->Name();
        // Grids print the two graphs; data-aware tree lists print both as bars.
        const bool percent = c.Name.contains(QLatin1String("PercentGraph"));
        const bool bar = c.Name.contains(QLatin1String("BarGraph"));
        // A name that holds both words gets the percent graph in a grid. Links of other kinds
        // print the text alone.
        if (m_kind == TReportLinkKind::Grid)
            c.Painting = percent ? PercentGraph : (bar ? BarGraph : NoGraph);
        else if (m_kind == TReportLinkKind::DBTreeList && (percent || bar))
            c.Painting = BarGraph;
        m_columns << c;
    }

    // A sheet prints the cells in use, not the empty grid around them: the
    // rows and columns after the last one holding a value (or the last one a
    // merged range with a value covers) are dropped.
    void KeepUsedRange()
    {
        // Both stay at -1 until a cell with a value is found.
        qsizetype lastRow = -1;
        qsizetype lastColumn = -1;
        for (qsizetype r = 0; r < qsizetype(m_rows.size()); ++r)
            for (qsizetype c = 0; c < m_columns.size(); ++c) {
                const QModelIndex index = m_model->index(m_rows[r].Index.row(), m_columns[c].Column);
                // Use is judged by text alone: a cell that has a colour or a merge but no text
                // does not extend the range.
                if (index.data().toString().isEmpty())
                    continue;
                // A value in row 3 merged over three rows raises lastRow to 5, so that rows 0 to 5
                // are kept and the merged cell is not cut off. Rows and columns the view does not
                // print are not counted.
                const QSize span = m_model->span(index);
                lastRow = std::max(lastRow, r);
                lastColumn = std::max(lastColumn, c);
                // A merged range reaches the used range out to its last
                // printed row and column; it never draws the used range in
                // (a merge at the foot of a wider table).
                for (qsizetype k = r + 1; k < qsizetype(m_rows.size()) && m_rows[k].Index.row() < index.row() + span.height(); ++k)
                    lastRow = std::max(lastRow, k);
                for (qsizetype k = c + 1; k < m_columns.size() && m_columns[k].Column < index.column() + span.width(); ++k)
                    lastColumn = std::max(lastColumn, k);
            }
        if (lastRow < 0)
            return; // an empty sheet prints its grid
        // Only the end is cut; empty rows and columns before the first value stay, so the cells
        // keep their place on the page.
        m_rows.resize(size_t(lastRow + 1));
        m_columns.resize(lastColumn + 1);
    }

    // A cell of the printed rows and columns as part of a merged range: the
    // top-left cell with the number of printed rows and columns the range
    // covers; a covered cell with Cols 0 and the top-left cell's place.
    struct TSpan {
        // The default stands for a cell outside any merged range, one row by one column. SpanAt
        // returns it for cells without an entry, so just the merged ones have to be stored.
        int Rows = 1, Cols = 1;
        size_t OwnerRow = 0, OwnerCol = 0;
    };
    // The row goes into the upper half of the key and the column into the lower, so two different
    // cells cannot share a key.
    TSpan SpanAt(size_t r, qsizetype c) const { return m_spans.value(quint64(r) << 32 | quint64(c), TSpan()); }

    // The merged ranges the model tells (QAbstractItemModel::span) among the
    // printed cells.
    void FindSpans()
    {
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (qsizetype c = 0; c < m_columns.size(); ++c) {
                const QModelIndex index = m_model->index(m_rows[r].Index.row(), m_columns[c].Column);
                const QSize span = m_model->span(index);
                if (span.width() <= 1 && span.height() <= 1)
                    continue;
                size_t lastRow = r;
                qsizetype lastCol = c;
                // Compares model rows but counts printed ones, here and for the columns below: a
                // range over columns 2, 3 and 4 with column 3 hidden covers two printed columns.
                // The range also ends where the printed rows and columns end.
                while (lastRow + 1 < m_rows.size() && m_rows[lastRow + 1].Index.row() < index.row() + span.height())
                    ++lastRow;
                while (lastCol + 1 < m_columns.size() && m_columns[lastCol + 1].Column < index.column() + span.width())
                    ++lastCol;
                // Marks the whole range as covered, its top-left cell included; the insert after
                // the loops then replaces that one entry. In the other order the top-left cell
                // would be lost and the range would not be drawn.
                for (size_t rr = r; rr <= lastRow; ++rr)
                    for (qsizetype cc = c; cc <= lastCol; ++cc)
                        m_spans.insert(quint64(rr) << 32 | quint64(cc), TSpan{0, 0, r, size_t(c)});
                m_spans.insert(quint64(r) << 32 | quint64(c), TSpan{int(lastRow - r + 1), int(lastCol - c + 1), r, size_t(c)});
            }
    }

    void AddTableRows()
    {
        // Follows the last group row met: the rows after a group of level 1 stand at depth 2, and
        // rows without a group at 0.
        int depth = 0;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const QModelIndex i = m_model->index(r, 0);
            if (i.data(GridRole::GroupFooter).toBool()) {
                // A footer is indented like the rows of its group, one step deeper than the
                // group's level, and leaves the running depth alone.
                m_rows.push_back({i, i.data(GridRole::GroupLevel).toInt() + 1, false, true});
                continue;
            }
            Row row{i, depth, i.data(GridRole::GroupRow).toBool()};
            if (row.Group) {
                row.Depth = i.data(GridRole::GroupLevel).toInt();
                depth = row.Depth + 1;
            }
            m_rows.push_back(row);
        }
    }

    void AddTreeRows(QTreeView* tree, const QModelIndex& parent, int depth)
    {
        // Goes down through the tree in the order shown on screen, a parent before its children.
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            m_rows.push_back({i, depth, false});
            // The children of a collapsed node are left out, so the print has the rows the user
            // has opened.
            if (tree->isExpanded(i))
                AddTreeRows(tree, i, depth + 1);
        }
    }

    // The cell painter's graph under the text of a data cell.
    void PaintGraph(QPainter* painter, const Column& c, const QModelIndex& index, const QString& text,
                    const QRect& rect, const QFont& font, int pixel) const
    {
        // Without the drawing service the cell simply keeps its text, which the caller draws in
        // any case.
        TGlobal_CustomDraw_Form* service = Global_CustomDraw_Form;
        if (c.Painting == NoGraph || !service)
            return;
        // The graph needs the value itself and not its formatted text; the edit role stands in
        // where the model has no separate value.
        QVariant value = index.data(GridRole::Value);
        if (!value.isValid())
            value = index.data(Qt::EditRole);
        if (c.Painting == PercentGraph)
            service->DrawPercentGraph(m_view, painter, rect, text, value, Qt::white, font, Qt::black, pixel, true,
                                      false);
        else
            service->DrawBarGraph(m_view, painter, rect, text, value, Qt::white, font, Qt::black, c.Name, pixel, false);
    }

    // Borrowed like the model and the host below: the view has to outlive this content.
    QAbstractItemView* m_view;
    QAbstractItemModel* m_model;
    TGridColumnsHost* m_host = nullptr;
    TReportLinkKind m_kind;
    double m_dpi;
    bool m_fit;
    bool m_columnHeaders;
    bool m_sheet; // a workbook's sheet: its widths and its cells' colours
    QList<Column> m_columns;
    // In printing order; row numbers in m_heights, m_pageStarts and m_spans are places in this
    // list, not model rows.
    std::vector<Row> m_rows;
    // The layout of the pages: the columns' widths, the rows' heights, the
    // first row of each page.
    QList<double> m_widths;
    std::vector<double> m_heights;
    QList<int> m_pageStarts;
    QHash<quint64, TSpan> m_spans; // by printed row << 32 | printed column
    double m_lineHeight = 10;
    double m_headerHeight = 0;
    double m_margin = 2;
};

// ----------------------------------------------------------------- pictures

// A picture of a control or an image, on one page.
class TPictureContent : public TPageContent {
public:
    // The source is either a graphics view, rendered afresh while painting, or a pixmap. A pixmap
    // handed in is used as it is; without one the widget is grabbed here, in its present state.
    TPictureContent(QWidget* widget, const QPixmap& pixmap, const TReportLink* link, double dpi)
        : m_scene(qobject_cast<QGraphicsView*>(widget)), m_pixmap(pixmap), m_dpi(dpi), m_stretch(link->Stretch),
          m_fit(link->PrinterPage.ScaleMode == 1 || link->PrinterPage.ShrinkToPageWidth),
          m_centerH(link->PrinterPage.CenterHorizontally), m_centerV(link->PrinterPage.CenterVertically),
          m_grey(link->GreyShading)
    {
        if (m_pixmap.isNull() && widget && !m_scene) {
            // A scroll area (a Gantt chart) prints the part in sight, without
            // its scroll bars.
            auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            m_pixmap = area ? area->viewport()->grab() : widget->grab();
        }
        // The viewport gives the size, so just the part of a scene in view is printed, as with the
        // grabbed scroll areas.
        if (m_scene)
            m_size = m_scene->viewport()->size();
        else
            m_size = m_pixmap.size();
        if (m_grey && !m_pixmap.isNull())
            m_pixmap = QPixmap::fromImage(m_pixmap.toImage().convertToFormat(QImage::Format_Grayscale8));
    }

    // A picture too large for the body is scaled down in PaintPage instead of running onto further
    // pages.
    int Paginate(QPainter*, const QRectF&) override { return 1; }

    void PaintPage(QPainter* painter, const QRectF& body, int) override
    {
        // Nothing to draw, for instance for a label without a picture; the page keeps its titles
        // and footer.
        if (m_size.isEmpty())
            return;
        // Screen pixels are taken as 96 to the inch: 480 of them are 5 inches, or 3000 device
        // pixels at 600 dpi.
        QSizeF size = QSizeF(m_size) * (m_dpi / 96.0);
        // Scaling to the body can also enlarge. Stretch and fit bring a small picture up to the
        // body's size, while without them a picture is scaled only if it is too large.
        if (m_stretch || m_fit || size.width() > body.width() || size.height() > body.height())
            size.scale(body.size(), Qt::KeepAspectRatio);
        QPointF at = body.topLeft();
        if (m_centerH)
            at.setX(body.left() + (body.width() - size.width()) / 2);
        if (m_centerV)
            at.setY(body.top() + (body.height() - size.height()) / 2);
        const QRectF target(at, size);
        // Renders the scene through the painter rather than from a screenshot, so its lines and
        // texts are drawn at the printer's resolution.
        if (m_scene)
            m_scene->render(painter, target, m_scene->viewport()->rect());
        else
            painter->drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
    }

private:
    QGraphicsView* m_scene;
    QPixmap m_pixmap;
    QSize m_size;
    double m_dpi;
    bool m_stretch, m_fit, m_centerH, m_centerV, m_grey;
};

// -------------------------------------------------------------------- texts

// A text document, laid out for the page's width and cut into pages.
class TTextContent : public TPageContent {
public:
    explicit TTextContent(std::unique_ptr<QTextDocument> document) : m_document(std::move(document)) {}

    int Paginate(QPainter* painter, const QRectF& body) override
    {
        // The layout has to measure fonts for the printer before the page size is set; measured
        // for the screen, lines and page breaks would not suit the printed size.
        m_document->documentLayout()->setPaintDevice(painter->device());
        m_document->setPageSize(body.size());
        return std::max(1, m_document->pageCount());
    }

    void PaintPage(QPainter* painter, const QRectF& body, int page) override
    {
        painter->save();
        // The document is one tall strip with its pages below each other, so it is moved up by the
        // pages before this one: page 2 with a body 1000 high starts 2000 down. The rectangle
        // passed to drawContents clips it to this one page.
        painter->translate(body.left(), body.top() - page * body.height());
        m_document->drawContents(painter, QRectF(0, page * body.height(), body.width(), body.height()));
        painter->restore();
    }

private:
    std::unique_ptr<QTextDocument> m_document;
};

bool IsKind(TReportLinkKind kind, std::initializer_list<TReportLinkKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Picks the content by the link's kind first and then by the class of its control. A control that
// does not suit its kind falls through to the later branches and ends as a picture if it is a
// widget. The result may be null, which RenderPages has to allow for.
std::unique_ptr<TPageContent> MakeContent(const TReportLink* link, double dpi)
{
    QObject* component = link->Component();
    // A grid is only the frame around its views, so the active view's site is printed; without an
    // active view there is no content.
    if (auto* grid = qobject_cast<TGrid*>(component))
        component = grid->ActiveView() ? grid->ActiveView()->Site() : nullptr;
    if (!component)
        return nullptr;
    const TReportLinkKind kind = link->Kind();
    auto* widget = qobject_cast<QWidget*>(component);

    if (IsKind(kind, {TReportLinkKind::RichEdit, TReportLinkKind::cxRichEdit, TReportLinkKind::DBRichEdit,
                      TReportLinkKind::Memo, TReportLinkKind::cxMemo, TReportLinkKind::cxDBMemo})) {
        std::unique_ptr<QTextDocument> doc;
        // Works on a clone, since the font, paint device and page size set for printing would
        // otherwise change the document in the editor.
        if (auto* edit = qobject_cast<QTextEdit*>(component))
            doc.reset(edit->document()->clone());
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(component))
            doc = std::make_unique<QTextDocument>(plain->toPlainText());
        else if (auto* label = qobject_cast<QLabel*>(component))
            doc = std::make_unique<QTextDocument>(label->text());
        if (doc) {
            doc->setDefaultFont(PrintFont());
            return std::make_unique<TTextContent>(std::move(doc));
        }
    }
    // A label hands over its own pixmap, so the picture prints in its full size and not as cut or
    // scaled on screen. Other widgets of these kinds are grabbed.
    if (IsKind(kind, {TReportLinkKind::Image, TReportLinkKind::cxImage, TReportLinkKind::cxDBImage})) {
        auto* label = qobject_cast<QLabel*>(component);
        const QPixmap pixmap = label ? label->pixmap() : QPixmap();
        return std::make_unique<TPictureContent>(label ? nullptr : widget, pixmap, link, dpi);
    }
    if (IsKind(kind, {TReportLinkKind::Grid, TReportLinkKind::TreeList, TReportLinkKind::DBTreeList,
                      TReportLinkKind::SpreadSheet, TReportLinkKind::SpreadSheetBook})) {
        // A chart shown in a grid is no item view and prints as a picture.
        if (auto* chart = qobject_cast<TGridChartView*>(component))
            return std::make_unique<TPictureContent>(chart->ChartView(), QPixmap(), link, dpi);
        if (auto* view = qobject_cast<QAbstractItemView*>(component))
            return std::make_unique<TTableContent>(view, kind, dpi, link->PrinterPage.ScaleMode == 1,
                                                   link->ColumnHeaders);
    }
    if (auto* chart = qobject_cast<TDBOrgChart*>(component))
        return std::make_unique<TPictureContent>(nullptr, QPixmap::fromImage(chart->Picture()), link, dpi);
    // The last resort for a widget, which is how the kinds without a branch of their own, such as
    // the scheduler, come to print.
    if (widget)
        return std::make_unique<TPictureContent>(widget, QPixmap(), link, dpi);
    return nullptr;
}

// The page number is expected to count from 1. Date and time are read anew at each call, so the
// pages of one job may show different minutes.
QString FillPlaceholders(QString text, int page, int pages)
{
    const QLocale locale;
    text.replace(QLatin1String("[Page # of Pages #]"),
                 TranslateFormat(QStringLiteral("Seite %d von %d"), {page, pages}));
    text.replace(QLatin1String("[Date Printed]"), locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    text.replace(QLatin1String("[Time Printed]"), locale.toString(QTime::currentTime(), QLocale::ShortFormat));
    text.replace(QLatin1String("[Page #]"), QString::number(page));
    text.replace(QLatin1String("[Pages #]"), QString::number(pages));
    return text;
}

void SetupPrinter(QPrinter& printer, const TPrinterPage& page, const QString& title)
{
    // The paper is A4 here for each job; of the page's values the orientation and the margins go
    // to the printer.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(page.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Makes the paper's corner the painter's origin. RenderPages measures the margins from there
    // itself and places titles and footers inside them.
    printer.setFullPage(true);
    // Millimetres are what the printer takes, hence the division. Setting the margins lets the
    // preview show and change them, and PageFromPrinter reads them back from there.
    printer.setPageMargins(QMarginsF(page.MarginsLeft / 1000.0, page.MarginsTop / 1000.0, page.MarginsRight / 1000.0,
                                     page.MarginsBottom / 1000.0),
                           QPageLayout::Millimeter);
    printer.setDocName(title);
}

// The orientation and margins the user chose go back into the page.
void PageFromPrinter(const QPrinter& printer, TPrinterPage& page)
{
    // The scale mode and the header and footer distances are not part of the printer's layout, so
    // they stay as they are in the page.
    const QPageLayout layout = printer.pageLayout();
    page.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // Rounded, because a margin may come back slightly off: 12.6999999 mm gives 12700, where
    // cutting off the decimals would lose a thousandth on each pass.
    page.MarginsLeft = int(std::lround(m.left() * 1000));
    page.MarginsTop = int(std::lround(m.top() * 1000));
    page.MarginsRight = int(std::lround(m.right() * 1000));
    page.MarginsBottom = int(std::lround(m.bottom() * 1000));
}

} // namespace

// ------------------------------------------------------------- page layouts

namespace {

// The eight page values (orientation, scale mode, six distances) from a
// layout or page to another; the header and titles stay.
template <class From, class To>
void CopyPageValues(const From& from, To& to)
{
    // The casts allow the two structures to hold these values in different types.
    to.Orientation = decltype(to.Orientation)(from.Orientation);
    to.ScaleMode = decltype(to.ScaleMode)(from.ScaleMode);
    to.MarginsTop = from.MarginsTop;
    to.MarginsLeft = from.MarginsLeft;
    to.MarginsBottom = from.MarginsBottom;
    to.MarginsRight = from.MarginsRight;
    to.MarginsHeader = from.MarginsHeader;
    to.MarginsFooter = from.MarginsFooter;
}

// The standard page: normal size, margins 14 mm, 25 mm, 12.7 mm, 12.7 mm,
// header and footer 6.35 mm.
TPrintLayout StandardPage(quint8 orientation)
{
    TPrintLayout page;
    page.Orientation = orientation;
    page.ScaleMode = 0;
    page.MarginsTop = 14000;
    page.MarginsLeft = 25000;
    page.MarginsBottom = 12700;
    page.MarginsRight = 12700;
    page.MarginsHeader = 6350;
    page.MarginsFooter = 6350;
    return page;
}

} // namespace

// Resets the shared page values but keeps the shared Header, which is not among the copied ones.
void SetStandardPageLayout(quint8 iOrientation) { CopyPageValues(StandardPage(iOrientation), CurrentPrintLayout); }

void SetStandardPrintLayout(const QString& iHeader)
{
    CurrentPrintLayout.Header = iHeader;
    SetStandardPageLayout();
}

// ------------------------------------------------------------- report links

TReportLink::TReportLink(TReportLinkKind kind, const QString& name, QObject* parent) : QObject(parent), m_kind(kind)
{
    setObjectName(name);
}

// -------------------------------------------------------- TComponentPrinter

int TComponentPrinter::RenderPages(TReportLink* iLink, QPainter* iPainter, const QRectF& iPaper, double iDpi,
                                   const std::function<void()>& iNewPage)
{
    // The rectangle passed in stands for the whole sheet, so the margins are taken off here. Right
    // and bottom are measured inwards from the far edges.
    const TPrinterPage& pg = iLink->PrinterPage;
    const double left = iPaper.left() + MmToPx(pg.MarginsLeft, iDpi);
    const double right = iPaper.right() - MmToPx(pg.MarginsRight, iDpi);
    QRectF body(QPointF(left, iPaper.top() + MmToPx(pg.MarginsTop, iDpi)),
                QPointF(right, iPaper.bottom() - MmToPx(pg.MarginsBottom, iDpi)));
    iPainter->setFont(PrintFont());
    // The line height comes from the painter's font metrics, so the printing font has to be set
    // before this.
    const double line = iPainter->fontMetrics().height() * 1.2;
    // The caption takes two lines from the top of the body. This has to happen before the
    // pagination, or the pages would be filled as if that room were free.
    if (iLink->ShowCaption && !iLink->ReportTitle.isEmpty())
        body.setTop(body.top() + 2 * line);

    // Built anew on each call, so a preview painted again reads the control again. A link without
    // content still gives one page with its titles and footer.
    std::unique_ptr<TPageContent> content = MakeContent(iLink, iDpi);
    const int pages = content ? std::max(1, content->Paginate(iPainter, body)) : 1;
    for (int page = 0; page < pages; ++page) {
        // Called between pages only, two times for three pages, because the device already stands
        // on its first page when painting begins.
        if (page > 0 && iNewPage)
            iNewPage();
        iPainter->save();
        iPainter->setFont(PrintFont());
        iPainter->setPen(Qt::black);
        // Page header: the titles, one line each.
        const QRectF header(QPointF(left, iPaper.top() + MmToPx(pg.MarginsHeader, iDpi)), QSizeF(right - left, line));
        // Each further title is drawn one line lower, from the header margin down towards the
        // body.
        const auto titles = [&](const QStringList& lines, Qt::Alignment align) {
            for (int i = 0; i < lines.size(); ++i)
                iPainter->drawText(header.translated(0, i * line), align | Qt::AlignVCenter, lines[i]);
        };
        titles(pg.LeftTitle, Qt::AlignLeft);
        titles(pg.CenterTitle, Qt::AlignHCenter);
        titles(pg.RightTitle, Qt::AlignRight);
        // Page footer.
        const QRectF footer(QPointF(left, iPaper.bottom() - MmToPx(pg.MarginsFooter, iDpi) - line),
                            QSizeF(right - left, line));
        iPainter->drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, FillPlaceholders(pg.FooterLeft, page + 1, pages));
        iPainter->drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                           FillPlaceholders(pg.FooterCenter, page + 1, pages));
        iPainter->drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                           FillPlaceholders(pg.FooterRight, page + 1, pages));
        if (iLink->ShowCaption && !iLink->ReportTitle.isEmpty()) {
            QFont caption = PrintFont();
            caption.setBold(true);
            caption.setPointSizeF(11);
            iPainter->setFont(caption);
            // Uses the two lines taken off the body above; both places have to keep the same
            // height.
            iPainter->drawText(QRectF(left, body.top() - 2 * line, right - left, 2 * line),
                               Qt::AlignHCenter | Qt::AlignVCenter, iLink->ReportTitle);
        }
        iPainter->restore();
        if (content) {
            iPainter->save();
            content->PaintPage(iPainter, body, page);
            iPainter->restore();
        }
    }
    return pages;
}

void TComponentPrinter::PaintOn(QPrinter* printer, TReportLink* link)
{
    // The preview may have changed orientation and margins since the last painting, so the link
    // takes them over before the pages are laid out.
    PageFromPrinter(*printer, link->PrinterPage);
    QPainter painter(printer);
    // The painter does not start if the printer or the output file cannot be opened.
    if (!painter.isActive())
        return;
    const int dpi = printer->resolution();
    const auto newPage = [printer] { printer->newPage(); };
    RenderPages(link, &painter, printer->pageLayout().fullRectPixels(dpi), dpi, newPage);
    // The task pad follows on a new page in a run of its own, with its own margins and titles and
    // with page numbers that start at 1 again.
    if (link->TaskPad && link->TaskPad->Component()) {
        newPage();
        RenderPages(link->TaskPad, &painter, printer->pageLayout().fullRectPixels(dpi), dpi, newPage);
    }
}

bool TComponentPrinter::Print(bool iShowDialog, TReportLink* iLink)
{
    // A link passed in goes before the current one, and it does not become the current one.
    TReportLink* link = iLink ? iLink : CurrentLink;
    if (!link || !link->Component())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetupPrinter(printer, link->PrinterPage, link->PrinterPage.LeftTitle.join(QLatin1Char(' ')));
    // Without the dialog the pages go straight to the printer as set up from the link.
    if (!iShowDialog) {
        PaintOn(&printer, link);
        return true;
    }
    QWidget* parent = QApplication::activeWindow();
    // The dialog works on the printer above it and keeps using it, so the printer has to be
    // declared first and be destroyed last.
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(TranslateText(PreviewCaption));
    // Large enough to read a page: nine tenths of the screen the program's
    // window is on, centred on it (the dialog's own size shows a page at a
    // third of its size).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // An available area of 1920 by 1040 gives a dialog of 1728 by 936.
        dialog.resize(area.size() * 9 / 10);
        dialog.move(area.center() - dialog.rect().center());
    }
    // The dialog asks for the pages again whenever the preview has to be rebuilt, for instance
    // after a change of margins, and once more for the real print. The connection ends with the
    // local dialog.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, link](QPrinter* p) { PaintOn(p, link); });
    const bool printed = dialog.exec() == QDialog::Accepted;
    // Done after a cancelled dialog too, so a changed margin reaches the link in any case, and
    // from there the shared layout where the caller saves it.
    PageFromPrinter(printer, link->PrinterPage);
    return printed;
}

bool TComponentPrinter::ExportToPDF(TReportLink* iLink, const QString& iFileName)
{
    // Unlike Print, this does not fall back to the current link.
    if (!iLink || !iLink->Component())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetupPrinter(printer, iLink->PrinterPage, iLink->PrinterPage.LeftTitle.join(QLatin1Char(' ')));
    // Set explicitly, so the output is a PDF whatever the file name ends in.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(iFileName);
    PaintOn(&printer, iLink);
    return QFile::exists(iFileName);
}

// ------------------------------------------------------- TGlobal_Print_Form

TGlobal_Print_Form::TGlobal_Print_Form(QObject* parent) : QObject(parent), ComponentPrinter(new TComponentPrinter(this))
{
    setObjectName(QStringLiteral("Global_Print_Form"));
    ComponentPrinter->setObjectName(QStringLiteral("ComponentPrinter"));
    // The links are children of the form, which deletes them along with itself. They are kept and
    // reused from job to job, so a setting stays until some method sets it again.
    const auto make = [this](TReportLinkKind kind, const char* name) {
        return new TReportLink(kind, QLatin1String(name), this);
    };
    // Takes top, left, right, bottom, an order that differs from that of QMarginsF.
    const auto margins = [](TReportLink* l, int top, int left, int right, int bottom) {
        l->PrinterPage.MarginsTop = top;
        l->PrinterPage.MarginsLeft = left;
        l->PrinterPage.MarginsRight = right;
        l->PrinterPage.MarginsBottom = bottom;
    };
    cpGrid = make(TReportLinkKind::Grid, "cpGrid");
    cpTreeList = make(TReportLinkKind::TreeList, "cpTreeList");
    cpTreeList->Footers = cpTreeList->BandHeaders = cpTreeList->ExpandButtons = cpTreeList->TreeLines = false;
    cpDBTreeList = make(TReportLinkKind::DBTreeList, "cpDBTreeList");
    cpDBTreeList->BandHeaders = false;
    cpDBOrgChart = make(TReportLinkKind::DBOrgChart, "cpDBOrgChart");
    // Orientation 1 is landscape. PrintOrgChart replaces this and the margins below with the
    // shared layout.
    cpDBOrgChart->PrinterPage.Orientation = 1;
    margins(cpDBOrgChart, 30000, 12700, 12870, 12700);
    cpTeeChart = make(TReportLinkKind::TeeChart, "cpTeeChart");
    cpDBTeeChart = make(TReportLinkKind::DBTeeChart, "cpDBTeeChart");
    // Both charts are centred and, through the scale mode, enlarged or reduced to the page.
    for (TReportLink* l : {cpTeeChart, cpDBTeeChart}) {
        l->PrinterPage.CenterHorizontally = l->PrinterPage.CenterVertically = true;
        l->PrinterPage.ScaleMode = 1;
        l->PrinterPage.ShrinkToPageWidth = true;
        l->GreyShading = true;
        margins(l, 12700, 30000, 12700, 12700);
    }
    cpImage = make(TReportLinkKind::Image, "cpImage");
    cpcxImage = make(TReportLinkKind::cxImage, "cpcxImage");
    cpcxDBImage = make(TReportLinkKind::cxDBImage, "cpcxDBImage");
    for (TReportLink* l : {cpImage, cpcxImage, cpcxDBImage}) {
        l->PrinterPage.CenterHorizontally = l->PrinterPage.CenterVertically = true;
        l->PrinterPage.Orientation = 1;
        margins(l, 30000, 12700, 12700, 12700);
    }
    // These two images grow to fill the page; the plain one keeps its size unless it is too large.
    cpcxImage->Stretch = cpcxDBImage->Stretch = true;
    cpRichEdit = make(TReportLinkKind::RichEdit, "cpRichEdit");
    cpcxRichEdit = make(TReportLinkKind::cxRichEdit, "cpcxRichEdit");
    cpDBRichEdit = make(TReportLinkKind::DBRichEdit, "cpDBRichEdit");
    cpMemo = make(TReportLinkKind::Memo, "cpMemo");
    cpcxMemo = make(TReportLinkKind::cxMemo, "cpcxMemo");
    cpcxDBMemo = make(TReportLinkKind::cxDBMemo, "cpcxDBMemo");
    cpcxMemo->GreyShading = cpcxDBMemo->GreyShading = true;
    cpScheduler = make(TReportLinkKind::Scheduler, "cpScheduler");
    cpScheduler->GreyShading = true;
    cpSpreadSheet = make(TReportLinkKind::SpreadSheet, "cpSpreadSheet");
    cpSpreadSheetBook = make(TReportLinkKind::SpreadSheetBook, "cpSpreadSheetBook");
}

TGlobal_Print_Form::~TGlobal_Print_Form()
{
    // Compared first, so that destroying one form does not clear the pointer to another.
    if (Global_Print_Form == this)
        Global_Print_Form = nullptr;
}

void TGlobal_Print_Form::LoadPrintLayout(TPrinterPage& iPrinterPage)
{
    // Overwrites orientation, scale mode and distances in the page; its titles and footers stay.
    CopyPageValues(CurrentPrintLayout, iPrinterPage);
}

void TGlobal_Print_Form::SavePrintLayout(const TPrinterPage& iPrinterPage)
{
    CopyPageValues(iPrinterPage, CurrentPrintLayout);
}

TReportLink* TGlobal_Print_Form::ListGridLink(QObject* iGrid, const QString& iTitle)
{
    // Picks one of two shared links by the class of the control and sets its caption and header
    // flags anew, since an earlier job may have left others. The link also becomes the current
    // one, so callers may print without naming it.
    TReportLink* link = qobject_cast<QTreeView*>(iGrid) ? cpDBTreeList : cpGrid;
    link->SetComponent(iGrid);
    link->ShowCaption = link->BandHeaders = link->FilterBar = link->Footers = false;
    link->PrinterPage.LeftTitle = {iTitle};
    ComponentPrinter->CurrentLink = link;
    return link;
}

QString TGlobal_Print_Form::ListHeader(const QString& iHeaderText)
{
    // A header of Stock and a text of Open give the title Stock Open; without a text the header
    // stands alone.
    return iHeaderText.isEmpty() ? CurrentPrintLayout.Header
                                 : CurrentPrintLayout.Header + QLatin1Char(' ') + iHeaderText;
}

bool TGlobal_Print_Form::PrintOnSharedLayout(TReportLink* iLink)
{
    // Load, print, save in this order: the job starts from the shared page values, and what the
    // user changes in the preview becomes the start of the next job, even if the dialog was
    // cancelled.
    LoadPrintLayout(iLink->PrinterPage);
    const bool printed = ComponentPrinter->Print(true, iLink);
    SavePrintLayout(iLink->PrinterPage);
    return printed;
}

bool TGlobal_Print_Form::PrintGridTitled(QObject* iGrid, const QString& iTitle)
{
    return PrintOnSharedLayout(ListGridLink(iGrid, iTitle));
}

bool TGlobal_Print_Form::PrintOrgChart(QObject* iChart, const QString& iTitle)
{
    cpDBOrgChart->SetComponent(iChart);
    cpDBOrgChart->ShowCaption = false;
    cpDBOrgChart->PrinterPage.LeftTitle = {iTitle};
    ComponentPrinter->CurrentLink = cpDBOrgChart;
    return PrintOnSharedLayout(cpDBOrgChart);
}

bool TGlobal_Print_Form::PrintScheduler(QObject* iScheduler, QObject* iTaskPad)
{
    // The task pad borrows the grid link, which gets the same title and shared page values as the
    // scheduler. The pad may be null, and then the scheduler prints alone.
    cpScheduler->SetComponent(iScheduler);
    cpScheduler->PrinterPage.LeftTitle = {CurrentPrintLayout.Header};
    LoadPrintLayout(cpScheduler->PrinterPage);
    cpGrid->SetComponent(iTaskPad);
    cpGrid->ShowCaption = cpGrid->BandHeaders = cpGrid->FilterBar = cpGrid->Footers = false;
    cpGrid->PrinterPage.LeftTitle = {CurrentPrintLayout.Header};
    LoadPrintLayout(cpGrid->PrinterPage);
    cpScheduler->TaskPad = iTaskPad ? cpGrid : nullptr;
    ComponentPrinter->CurrentLink = cpScheduler;
    const bool printed = ComponentPrinter->Print(true);
    // The grid link goes on to serve other controls, so it must not stay attached, or a later
    // print of this link would add whatever grid it holds then.
    cpScheduler->TaskPad = nullptr;
    // Only the scheduler's page values go back to the shared layout, not those of the task pad.
    SavePrintLayout(cpScheduler->PrinterPage);
    return printed;
}

bool TGlobal_Print_Form::PrintGrid(QObject* iGrid, const QString& iHeaderText)
{
    return PrintGridTitled(iGrid, ListHeader(iHeaderText));
}

bool TGlobal_Print_Form::PrintGridStandardPage(QObject* iGrid, const QString& iHeaderText)
{
    TReportLink* link = ListGridLink(iGrid, ListHeader(iHeaderText));
    // Starts from the standard landscape page. The shared layout gives just the header, and
    // changes made in the preview are not saved to it.
    CopyPageValues(StandardPage(1), link->PrinterPage);
    return ComponentPrinter->Print(true);
}

bool TGlobal_Print_Form::PrintGridFixedPage(QObject* iGrid, quint8 iOrientation)
{
    TReportLink* link = ListGridLink(iGrid, ListHeader(QString()));
    // Ignores the shared page values at the start but saves the result into them, so this page
    // becomes the start for later jobs on the shared layout.
    CopyPageValues(StandardPage(iOrientation), link->PrinterPage);
    const bool printed = ComponentPrinter->Print(true);
    SavePrintLayout(link->PrinterPage);
    return printed;
}

void TGlobal_Print_Form::SetDialogPage(TReportLink* iLink, const QString& iCaption, bool iFitToPage)
{
    iLink->ShowCaption = iLink->FilterBar = iLink->Footers = false;
    CopyPageValues(StandardPage(0), iLink->PrinterPage);
    // Has to follow the copy, which sets the scale mode to 0.
    iLink->PrinterPage.ScaleMode = iFitToPage ? 1 : 0;
    iLink->PrinterPage.LeftTitle = {iCaption};
}

bool TGlobal_Print_Form::PrintDialogGrid(QObject* iGrid, const QString& iCaption, bool iFitToPage)
{
    // Dialog prints start from the standard portrait page and leave the shared layout untouched.
    cpGrid->SetComponent(iGrid);
    SetDialogPage(cpGrid, iCaption, iFitToPage);
    ComponentPrinter->CurrentLink = cpGrid;
    return ComponentPrinter->Print(true);
}

bool TGlobal_Print_Form::PrintSheetGrid(QObject* iGrid)
{
    cpGrid->SetComponent(iGrid);
    SetDialogPage(cpGrid, QString());
    // SetDialogPage has just put an empty title in the list and set the standard margins; title
    // and top margin are taken out after it, so the sheet begins at the paper's upper edge.
    cpGrid->PrinterPage.LeftTitle.clear();
    cpGrid->PrinterPage.MarginsTop = 0;
    cpGrid->BandHeaders = cpGrid->ColumnHeaders = false;
    ComponentPrinter->CurrentLink = cpGrid;
    const bool printed = ComponentPrinter->Print(true);
    // The other methods that use the grid link do not set this flag, so it has to be put back or
    // their lists would print without column headers.
    cpGrid->ColumnHeaders = true;
    return printed;
}

bool TGlobal_Print_Form::PrintDialogTree(QObject* iTree, const QString& iCaption)
{
    cpTreeList->SetComponent(iTree);
    SetDialogPage(cpTreeList, iCaption);
    // These flags are set again for each job because the link is reused.
    cpTreeList->BandHeaders = cpTreeList->ExpandButtons = cpTreeList->TreeLines = false;
    ComponentPrinter->CurrentLink = cpTreeList;
    return ComponentPrinter->Print(true);
}

// --- start values ------------------------------------------------------------

namespace {
// Stands below CurrentPrintLayout because globals of one source file are initialised in the order
// of their definition, so the layout exists by the time it is taken here.
const kc::platform::TStartValues PrintStartValues(
    CurrentPrintLayout);
}

// Concerns the layout alone; the pointer to the form is not among the values restored.
void kc::toolkit::ResetPrintGlobals() { PrintStartValues.Restore(); }

namespace {
// The constant exists for its initialisation, which registers the reset during the program's
// static initialisation without a call from elsewhere.
const bool PrintResetAdded = kc::platform::AddGlobalsReset("toolkit", &kc::toolkit::ResetPrintGlobals);
}
