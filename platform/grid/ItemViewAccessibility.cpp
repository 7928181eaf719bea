#include "platform/grid/ItemViewAccessibility.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Qt's own accessible tables and trees give every column of the model, the
// hidden ones too (their cells only marked invisible), so that a reader goes
// through the program's keys, parent numbers and flags. These read what the
// view shows. The focus and selection events of Qt's views number the cells
// the Qt way (every column, the header row and the row header column always
// counted); the update handler below renumbers them before the desktop's
// accessibility sees them.

namespace {

class TAccessibleItemView;

// A cell's place as the key of the view's children, hashed as a whole (Qt's
// hash of a model index gives a wide table's cells the same few values).
struct TCellKey {
    int Row = -1, Column = -1;
    quintptr Id = 0;
    bool operator==(const TCellKey& other) const = default;
};

size_t qHash(const TCellKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Row, key.Column, key.Id);
}

TCellKey KeyOf(const QModelIndex& index)
{
    return {index.row(), index.column(), index.internalId()};
}

TAccessibleItemView* AccessibleViewOf(QAbstractItemView* view);

// A part of a view (a cell, a header's section): no object of its own, no
// children, its text not set by a reader.
class TAccessibleViewPart : public QAccessibleInterface {
public:
    explicit TAccessibleViewPart(QAbstractItemView* view) : View(view) {}

    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(View.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QPointer<QAbstractItemView> View;
};

// One cell of a view. It follows its row (kept as the row's first cell,
// which all cells of the row share): a model keeps its persistent indexes
// under Qt's hash of a model index (16 times the row plus the column),
// which gives the cells of a table wider than 16 columns so few values
// that a reader's thousands of cells turned each step on them into a walk
// through all (a workbook of 100 000 rows took minutes to close).
class TAccessibleViewCell : public TAccessibleViewPart, public QAccessibleTableCellInterface {
public:
    TAccessibleViewCell(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role)
        : TAccessibleViewPart(view), Row(index.siblingAtColumn(0)), Column(index.column()), m_role(role)
    {
    }

    // The cell's index now; invalid once its row is gone.
    QModelIndex Index() const
    {
        const QModelIndex row = Row;
        return row.isValid() ? row.siblingAtColumn(Column) : QModelIndex();
    }
    bool isValid() const override
    {
        return View && View->model() && Row.isValid() && Row.model() == View->model() && Column >= 0
               && Column < View->model()->columnCount(Row.parent());
    }
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && View->selectionModel() && View->selectionModel()->isSelected(Index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QPersistentModelIndex Row;
    int Column;

private:
    QAccessible::Role m_role;
};

// A section of a view's header: a column's caption, or a row's number.
class TAccessibleViewHeader : public TAccessibleViewPart {
public:
    TAccessibleViewHeader(QAbstractItemView* view, int section, Qt::Orientation orientation)
        : TAccessibleViewPart(view), Section(section), Orientation(orientation)
    {
    }

    QHeaderView* Header() const
    {
        if (auto* table = qobject_cast<QTableView*>(View.data()))
            return Orientation == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
        if (auto* tree = qobject_cast<QTreeView*>(View.data()))
            return Orientation == Qt::Horizontal ? tree->header() : nullptr;
        return nullptr;
    }
    bool isValid() const override
    {
        const QAbstractItemModel* model = View ? View->model() : nullptr;
        return model && Section >= 0
               && Section < (Orientation == Qt::Horizontal ? model->columnCount(View->rootIndex())
                                                           : model->rowCount(View->rootIndex()));
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = View->model();
        if (t == QAccessible::Description)
            return model->headerData(Section, Orientation, Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString text = model->headerData(Section, Orientation, Qt::AccessibleTextRole).toString();
        return !text.isEmpty() ? text : model->headerData(Section, Orientation, Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        QHeaderView* header = Header();
        if (!header || !header->isVisible())
            return {};
        const QPoint origin = header->viewport()->mapToGlobal(QPoint(0, 0));
        const int position = header->sectionViewportPosition(Section);
        const int size = header->sectionSize(Section);
        return Orientation == Qt::Horizontal ? QRect(origin.x() + position, origin.y(), size, header->height())
                                             : QRect(origin.x(), origin.y() + position, header->width(), size);
    }
    QAccessible::Role role() const override
    {
        return Orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QHeaderView* header = Header();
        s.invisible = !header || !header->isVisible();
        s.disabled = header && !header->isEnabled();
        return s;
    }

    int Section;
    Qt::Orientation Orientation;
};

// A table or tree view.
class TAccessibleItemView : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit TAccessibleItemView(QAbstractItemView* view) : QAccessibleObject(view), m_context(new QObject) {}
    ~TAccessibleItemView() override
    {
        m_context.reset();
        DeleteChildren(true, true);
    }

    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(object()); }
    bool IsTree() const { return qobject_cast<const QTreeView*>(object()); }

    // --- QAccessibleInterface
    bool isValid() const override { return View(); }
    QAccessible::Role role() const override { return IsTree() ? QAccessible::Tree : QAccessible::Table; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override
    {
        QAbstractItemView* view = View();
        if (!view)
            return {};
        return t == QAccessible::Description ? view->accessibleDescription() : view->accessibleName();
    }
    QRect rect() const override
    {
        QAbstractItemView* view = View();
        if (!view || !view->isVisible())
            return {};
        return QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
    }
    QAccessibleInterface* parent() const override
    {
        QAbstractItemView* view = View();
        QObject* above = view ? view->parent() : nullptr;
        // The list of a combo box belongs to the combo box.
        if (above && qstrcmp(above->metaObject()->className(), "QComboBoxPrivateContainer") == 0)
            above = above->parent();
        return above ? QAccessible::queryAccessibleInterface(above) : nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }

    // --- QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QModelIndex index = IndexAt(row, column);
        return index.isValid() ? Cell(index) : nullptr;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override
    {
        const std::vector<int> columns = ShownColumns();
        if (column < 0 || column >= int(columns.size()))
            return {};
        return TAccessibleViewHeader(View(), columns[size_t(column)], Qt::Horizontal).text(QAccessible::Name);
    }
    QString rowDescription(int row) const override
    {
        const QModelIndex index = IndexAt(row, 0);
        if (IsTree() || !index.isValid())
            return {};
        return View()->model()->headerData(index.row(), Qt::Vertical).toString();
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return int(ShownColumns().size()); }
    int rowCount() const override { return ShownRowCount(); }
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override
    {
        QItemSelectionModel* selection = View() ? View()->selectionModel() : nullptr;
        const QModelIndex index = IndexAt(0, column);
        return selection && index.isValid() && selection->isColumnSelected(index.column(), index.parent());
    }
    bool isRowSelected(int row) const override
    {
        QItemSelectionModel* selection = View() ? View()->selectionModel() : nullptr;
        const QModelIndex index = RowIndex(row);
        return selection && index.isValid() && selection->isRowSelected(index.row(), index.parent());
    }
    bool selectRow(int row) override { return Select(RowIndex(row), QItemSelectionModel::Select | QItemSelectionModel::Rows); }
    bool selectColumn(int column) override
    {
        return Select(IndexAt(0, column), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
    bool unselectRow(int row) override { return Select(RowIndex(row), QItemSelectionModel::Deselect | QItemSelectionModel::Rows); }
    bool unselectColumn(int column) override
    {
        return Select(IndexAt(0, column), QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
    }
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // The model's own signals keep the children (Follow); this comes
        // only while a reader listens.
        if (event && event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            Follow(true);
    }

    // --- the numbering of the children: the column headers of the shown
    // columns (while the header is shown), then per shown row its row
    // header (a table whose row header is shown) and its shown cells.

    // The logical sections of the shown columns, in their order on the screen.
    std::vector<int> ShownColumns() const;
    int ShownRowCount() const;
    // The index in the first column of a shown row; invalid outside.
    QModelIndex RowIndex(int row) const;
    // The shown row of a cell's row; -1 when the row is not shown.
    int ShownRowOf(const QModelIndex& index) const;
    QModelIndex IndexAt(int row, int column) const
    {
        const std::vector<int> columns = ShownColumns();
        const QModelIndex first = RowIndex(row);
        if (!first.isValid() || column < 0 || column >= int(columns.size()))
            return {};
        return first.siblingAtColumn(columns[size_t(column)]);
    }
    int ShownColumnOf(int section) const
    {
        const std::vector<int> columns = ShownColumns();
        const auto it = std::find(columns.begin(), columns.end(), section);
        return it == columns.end() ? -1 : int(it - columns.begin());
    }
    // The child of a cell; with iFirstShown, a cell of a hidden column
    // stands for the row (its first shown cell). -1 when not shown.
    int ChildOf(const QModelIndex& index, bool iFirstShown = false) const;
    // The child meant by a Qt view's event numbered its way.
    int ChildOfViewEvent(int qtChild) const;

private:
    bool HasColumnHeader() const
    {
        const QAbstractItemView* view = View();
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<const QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<const QTreeView*>(view))
            header = tree->header();
        return header && !header->isHidden();
    }
    bool HasRowHeader() const
    {
        auto* table = qobject_cast<const QTableView*>(View());
        return table && table->verticalHeader() && !table->verticalHeader()->isHidden();
    }
    TAccessibleViewCell* Cell(const QModelIndex& index) const;
    // The shown rows (or columns) of the indexes, those not shown left out.
    QList<int> Shown(const QModelIndexList& iIndexes, bool iRows) const;
    QAccessibleInterface* Header(int section, Qt::Orientation orientation) const;
    bool Select(const QModelIndex& index, QItemSelectionModel::SelectionFlags flags) const
    {
        QAbstractItemView* view = View();
        if (!index.isValid() || !view->selectionModel() || view->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        const bool rows = flags & QItemSelectionModel::Rows;
        if ((rows && view->selectionBehavior() == QAbstractItemView::SelectColumns)
            || (!rows && view->selectionBehavior() == QAbstractItemView::SelectRows))
            return false;
        if ((flags & QItemSelectionModel::Select) && view->selectionMode() == QAbstractItemView::SingleSelection)
            flags |= QItemSelectionModel::Clear;
        view->selectionModel()->select(index, flags);
        return true;
    }
    // Takes the view's model (again) and follows its changes.
    void Attach() const;
    // After a change of the rows: the cells stand again under their items'
    // places (those of removed items go); iAll (a new model, a reset)
    // drops every child.
    void Follow(bool iAll) const;
    void DeleteChildren(bool iCells, bool iHeaders) const;
    void ForgetRows() const { m_rowsKnown = false; }
    void KnowRows() const;

    mutable std::unique_ptr<QObject> m_context; // receives the model's and the view's signals
    mutable QPointer<QAbstractItemModel> m_model;
    mutable bool m_attached = false;
    // The shown rows (a tree, a table with hidden rows), known until the
    // rows change, the view expands or collapses a node, or the program
    // goes on (a node hidden or every node expanded tells nothing).
    mutable bool m_rowsKnown = false;
    mutable bool m_forgetQueued = false;
    mutable bool m_allRows = true; // a table without hidden rows
    mutable std::vector<QModelIndex> m_rows;
    mutable QHash<QModelIndex, int> m_rowOf;
    // The children made: each cell under the index it stood for when it was
    // last placed, the headers by orientation and section.
    mutable QHash<TCellKey, QAccessible::Id> m_cellIds;
    mutable QList<QAccessible::Id> m_cells;
    mutable QHash<qint64, QAccessible::Id> m_headerIds;
};

TAccessibleItemView* AccessibleViewOf(QAbstractItemView* view)
{
    return view ? dynamic_cast<TAccessibleItemView*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
}

// ------------------------------------------------------------ the cell

QString TAccessibleViewCell::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    const QModelIndex index = Index();
    if (t == QAccessible::Description)
        return index.data(Qt::AccessibleDescriptionRole).toString();
    if (t != QAccessible::Name)
        return {};
    const QString spoken = index.data(Qt::AccessibleTextRole).toString();
    if (!spoken.isEmpty())
        return spoken;
    // The text as the view writes it (numbers and dates the German way).
    const QVariant shown = index.data(Qt::DisplayRole);
    if (shown.metaType().id() != QMetaType::QString)
        if (auto* delegate = qobject_cast<QStyledItemDelegate*>(View->itemDelegateForIndex(index)))
            return delegate->displayText(shown, View->locale());
    return shown.toString();
}

QAccessible::Role TAccessibleViewCell::role() const
{
    // A cell with a check box is read as one, checked or not (a reader
    // that knows no checkable cells says nothing of an unticked one); a
    // tree's node keeps its role.
    const QModelIndex index = Index();
    if (isValid() && index.data(Qt::CheckStateRole).isValid()) {
        auto* tree = qobject_cast<QTreeView*>(View.data());
        if (!tree || index.column() != tree->header()->logicalIndex(0))
            return QAccessible::CheckBox;
    }
    return m_role;
}

QRect TAccessibleViewCell::rect() const
{
    if (!isValid())
        return {};
    const QRect r = View->visualRect(Index());
    if (r.isNull())
        return {};
    return r.translated(View->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::State TAccessibleViewCell::state() const
{
    QAccessible::State st;
    if (!isValid())
        return st;
    const QModelIndex index = Index();
    const QRect shown = View->viewport()->rect();
    st.invisible = !View->isVisible() || !View->visualRect(index).intersects(shown);
    QItemSelectionModel* selection = View->selectionModel();
    if (selection && selection->isSelected(index))
        st.selected = true;
    // The focus of a row whose current column is not shown stands on the
    // row's first shown cell.
    if (selection && selection->currentIndex().isValid()) {
        const QModelIndex current = selection->currentIndex();
        if (current == index)
            st.focused = true;
        else if (TAccessibleItemView* table = AccessibleViewOf(View))
            st.focused = table->ChildOf(current, true) == table->ChildOf(index) && table->ChildOf(index) >= 0;
    }
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        st.checkable = true;
        st.checked = check.toInt() == Qt::Checked;
        st.checkStateMixed = check.toInt() == Qt::PartiallyChecked;
    }
    const Qt::ItemFlags flags = index.flags();
    if (flags & Qt::ItemIsSelectable) {
        st.selectable = true;
        st.focusable = true;
        st.multiSelectable = View->selectionMode() == QAbstractItemView::MultiSelection;
        st.extSelectable = View->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    st.editable = flags & Qt::ItemIsEditable;
    st.disabled = !(flags & Qt::ItemIsEnabled);
    if (auto* tree = qobject_cast<QTreeView*>(View.data())) {
        const QModelIndex node = index.sibling(index.row(), 0);
        st.expandable = tree->model()->hasChildren(node);
        st.expanded = st.expandable && tree->isExpanded(node);
    }
    return st;
}

QList<QAccessibleInterface*> TAccessibleViewCell::columnHeaderCells() const
{
    TAccessibleItemView* table = AccessibleViewOf(View);
    if (!table || !isValid())
        return {};
    QAccessibleInterface* header = table->child(table->ShownColumnOf(Column));
    return header && header->role() == QAccessible::ColumnHeader ? QList<QAccessibleInterface*>{header}
                                                                 : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> TAccessibleViewCell::rowHeaderCells() const
{
    TAccessibleItemView* table = AccessibleViewOf(View);
    const int cell = table && isValid() ? table->ChildOf(Index()) : -1;
    const int column = cell >= 0 ? table->ShownColumnOf(Column) : -1;
    QAccessibleInterface* header = column >= 0 ? table->child(cell - column - 1) : nullptr;
    return header && header->role() == QAccessible::RowHeader ? QList<QAccessibleInterface*>{header}
                                                              : QList<QAccessibleInterface*>{};
}

int TAccessibleViewCell::columnIndex() const
{
    TAccessibleItemView* table = AccessibleViewOf(View);
    return table && isValid() ? table->ShownColumnOf(Column) : -1;
}

int TAccessibleViewCell::rowIndex() const
{
    TAccessibleItemView* table = AccessibleViewOf(View);
    return table && isValid() ? table->ShownRowOf(Index()) : -1;
}

// ------------------------------------------------------------ the view

void TAccessibleItemView::Attach() const
{
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (m_attached && model == m_model)
        return;
    // A new model: nothing of the old one stays (nor what followed it).
    m_context = std::make_unique<QObject>();
    m_forgetQueued = false;
    DeleteChildren(true, true);
    ForgetRows();
    m_model = model;
    m_attached = true;
    if (!model)
        return;
    QObject* context = m_context.get();
    const auto rows = [this] { Follow(false); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, rows);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, rows);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context, rows);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, context, rows);
    // The cells know their column by its number: it moves with columns
    // inserted or removed before it; cells of removed or moved columns go.
    const auto columns = [this](int sign) {
        return [this, sign](const QModelIndex& parent, int first, int last) {
            DeleteChildren(false, true);
            for (const QAccessible::Id id : std::as_const(m_cells)) {
                auto* cell = static_cast<TAccessibleViewCell*>(QAccessible::accessibleInterface(id));
                if (!cell || cell->Row.parent() != parent || cell->Column < first)
                    continue;
                if (sign < 0 && cell->Column <= last)
                    cell->Column = -1;
                else
                    cell->Column += sign * (last - first + 1);
            }
            Follow(false);
        };
    };
    QObject::connect(model, &QAbstractItemModel::columnsInserted, context, columns(1));
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, context, columns(-1));
    QObject::connect(model, &QAbstractItemModel::columnsMoved, context, [this] {
        DeleteChildren(true, true);
        ForgetRows();
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, context, [this] { Follow(true); });
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        QObject::connect(tree, &QTreeView::expanded, context, [this] { ForgetRows(); });
        QObject::connect(tree, &QTreeView::collapsed, context, [this] { ForgetRows(); });
    }
}

void TAccessibleItemView::Follow(bool iAll) const
{
    ForgetRows();
    if (iAll) {
        DeleteChildren(true, true);
        return;
    }
    // Row headers stand for row numbers, which moved.
    for (auto it = m_headerIds.begin(); it != m_headerIds.end();) {
        if (it.key() >= 0) {
            ++it;
            continue;
        }
        if (QAccessible::accessibleInterface(it.value()))
            QAccessible::deleteAccessibleInterface(it.value());
        it = m_headerIds.erase(it);
    }
    m_cellIds.clear();
    QList<QAccessible::Id> kept;
    for (const QAccessible::Id id : std::as_const(m_cells)) {
        auto* cell = static_cast<TAccessibleViewCell*>(QAccessible::accessibleInterface(id));
        if (!cell)
            continue;
        const QModelIndex index = cell->Index();
        if (!cell->isValid() || m_cellIds.contains(KeyOf(index))) {
            QAccessible::deleteAccessibleInterface(id);
            continue;
        }
        m_cellIds.insert(KeyOf(index), id);
        kept.append(id);
    }
    m_cells = kept;
}

void TAccessibleItemView::DeleteChildren(bool iCells, bool iHeaders) const
{
    if (iCells) {
        for (const QAccessible::Id id : std::as_const(m_cells))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
        m_cellIds.clear();
    }
    if (iHeaders) {
        for (const QAccessible::Id id : std::as_const(m_headerIds))
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        m_headerIds.clear();
    }
}

TAccessibleViewCell* TAccessibleItemView::Cell(const QModelIndex& index) const
{
    if (const auto it = m_cellIds.constFind(KeyOf(index)); it != m_cellIds.cend())
        if (auto* cell = static_cast<TAccessibleViewCell*>(QAccessible::accessibleInterface(*it)); cell && cell->Index() == index)
            return cell;
    auto* cell = new TAccessibleViewCell(View(), index, IsTree() ? QAccessible::TreeItem : QAccessible::Cell);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
    m_cellIds.insert(KeyOf(index), id);
    m_cells.append(id);
    return cell;
}

QAccessibleInterface* TAccessibleItemView::Header(int section, Qt::Orientation orientation) const
{
    // Column headers under their section, row headers under minus one less
    // their row.
    const qint64 key = orientation == Qt::Horizontal ? section : -1 - qint64(section);
    if (const auto it = m_headerIds.constFind(key); it != m_headerIds.cend())
        if (QAccessibleInterface* header = QAccessible::accessibleInterface(*it))
            return header;
    auto* header = new TAccessibleViewHeader(View(), section, orientation);
    m_headerIds.insert(key, QAccessible::registerAccessibleInterface(header));
    return header;
}

std::vector<int> TAccessibleItemView::ShownColumns() const
{
    std::vector<int> columns;
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return columns;
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<const QTreeView*>(view))
        header = tree->header();
    const int count = model->columnCount(view->rootIndex());
    if (!header || header->count() != count) {
        for (int c = 0; c < count; ++c)
            columns.push_back(c);
        return columns;
    }
    for (int visual = 0; visual < count; ++visual) {
        const int section = header->logicalIndex(visual);
        if (section >= 0 && !header->isSectionHidden(section))
            columns.push_back(section);
    }
    return columns;
}

void TAccessibleItemView::KnowRows() const
{
    Attach();
    if (m_rowsKnown)
        return;
    m_rows.clear();
    m_rowOf.clear();
    m_rowsKnown = true;
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        m_allRows = false;
        // The nodes in the order of the screen: each shown node, then the
        // nodes under it while it is expanded.
        std::vector<QModelIndex> pending;
        const auto push = [&](const QModelIndex& parent) {
            for (int r = model->rowCount(parent) - 1; r >= 0; --r)
                if (!tree->isRowHidden(r, parent))
                    pending.push_back(model->index(r, 0, parent));
        };
        push(root);
        while (!pending.empty()) {
            const QModelIndex node = pending.back();
            pending.pop_back();
            m_rowOf.insert(node, int(m_rows.size()));
            m_rows.push_back(node);
            if (tree->isExpanded(node))
                push(node);
        }
    } else {
        auto* table = qobject_cast<QTableView*>(view);
        m_allRows = !table || table->verticalHeader()->hiddenSectionCount() == 0;
        if (!m_allRows)
            for (int r = 0; r < model->rowCount(root); ++r)
                if (!table->isRowHidden(r)) {
                    const QModelIndex first = model->index(r, 0, root);
                    m_rowOf.insert(first, int(m_rows.size()));
                    m_rows.push_back(first);
                }
    }
    // What the program does next (a node hidden, every node expanded) does
    // not tell: the rows are taken again after this turn of the event loop.
    if (!m_forgetQueued) {
        m_forgetQueued = true;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                m_forgetQueued = false;
                ForgetRows();
            },
            Qt::QueuedConnection);
    }
}

int TAccessibleItemView::ShownRowCount() const
{
    KnowRows();
    if (!m_allRows)
        return int(m_rows.size());
    QAbstractItemView* view = View();
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

QModelIndex TAccessibleItemView::RowIndex(int row) const
{
    KnowRows();
    if (row < 0)
        return {};
    if (!m_allRows)
        return row < int(m_rows.size()) ? m_rows[size_t(row)] : QModelIndex();
    QAbstractItemView* view = View();
    return view && view->model() ? view->model()->index(row, 0, view->rootIndex()) : QModelIndex();
}

int TAccessibleItemView::ShownRowOf(const QModelIndex& index) const
{
    KnowRows();
    QAbstractItemView* view = View();
    if (!index.isValid() || !view || index.model() != view->model())
        return -1;
    if (!m_allRows)
        return m_rowOf.value(index.siblingAtColumn(0), -1);
    return index.parent() == view->rootIndex() ? index.row() : -1;
}

int TAccessibleItemView::ChildOf(const QModelIndex& index, bool iFirstShown) const
{
    const std::vector<int> columns = ShownColumns();
    const int row = ShownRowOf(index);
    if (row < 0 || columns.empty())
        return -1;
    int column = ShownColumnOf(index.column());
    if (column < 0) {
        if (!iFirstShown)
            return -1;
        column = 0;
    }
    const int headers = HasColumnHeader() ? int(columns.size()) : 0;
    const int rowHeader = HasRowHeader() ? 1 : 0;
    return headers + row * (int(columns.size()) + rowHeader) + rowHeader + column;
}

int TAccessibleItemView::childCount() const
{
    Attach();
    const int columns = int(ShownColumns().size());
    if (columns == 0)
        return 0;
    const int rowHeader = HasRowHeader() ? 1 : 0;
    return (HasColumnHeader() ? columns : 0) + ShownRowCount() * (columns + rowHeader);
}

QAccessibleInterface* TAccessibleItemView::child(int index) const
{
    Attach();
    const std::vector<int> columns = ShownColumns();
    const int count = int(columns.size());
    if (index < 0 || count == 0)
        return nullptr;
    if (HasColumnHeader()) {
        if (index < count)
            return Header(columns[size_t(index)], Qt::Horizontal);
        index -= count;
    }
    const int rowHeader = HasRowHeader() ? 1 : 0;
    const int row = index / (count + rowHeader);
    int column = index % (count + rowHeader);
    const QModelIndex first = RowIndex(row);
    if (!first.isValid())
        return nullptr;
    if (rowHeader) {
        if (column == 0)
            return Header(first.row(), Qt::Vertical);
        --column;
    }
    return Cell(first.siblingAtColumn(columns[size_t(column)]));
}

int TAccessibleItemView::indexOfChild(const QAccessibleInterface* child) const
{
    Attach();
    if (auto* cell = dynamic_cast<const TAccessibleViewCell*>(child))
        return cell->View == View() ? ChildOf(cell->Index()) : -1;
    auto* header = dynamic_cast<const TAccessibleViewHeader*>(child);
    if (!header || header->View != View())
        return -1;
    if (header->Orientation == Qt::Horizontal)
        return HasColumnHeader() ? ShownColumnOf(header->Section) : -1;
    const QModelIndex first = View()->model()->index(header->Section, 0, View()->rootIndex());
    const int cell = HasRowHeader() ? ChildOf(first, true) : -1;
    return cell >= 0 ? cell - 1 : -1;
}

QAccessibleInterface* TAccessibleItemView::childAt(int x, int y) const
{
    QAbstractItemView* view = View();
    if (!view)
        return nullptr;
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(ChildOf(index)) : nullptr;
}

QAccessibleInterface* TAccessibleItemView::focusChild() const
{
    QAbstractItemView* view = View();
    if (!view || !view->hasFocus() || !view->selectionModel())
        return nullptr;
    const int focused = ChildOf(view->selectionModel()->currentIndex(), true);
    return focused >= 0 ? child(focused) : nullptr;
}

QList<QAccessibleInterface*> TAccessibleItemView::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    QAbstractItemView* view = View();
    if (!view || !view->selectionModel())
        return cells;
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
        if (ChildOf(index) >= 0)
            cells.append(Cell(index));
    return cells;
}

QList<int> TAccessibleItemView::selectedColumns() const
{
    QItemSelectionModel* selection = View() ? View()->selectionModel() : nullptr;
    return selection ? Shown(selection->selectedColumns(), false) : QList<int>();
}

QList<int> TAccessibleItemView::selectedRows() const
{
    QItemSelectionModel* selection = View() ? View()->selectionModel() : nullptr;
    return selection ? Shown(selection->selectedRows(), true) : QList<int>();
}

QList<int> TAccessibleItemView::Shown(const QModelIndexList& iIndexes, bool iRows) const
{
    QList<int> shown;
    for (const QModelIndex& index : iIndexes)
        if (const int n = iRows ? ShownRowOf(index) : ShownColumnOf(index.column()); n >= 0)
            shown.append(n);
    return shown;
}

int TAccessibleItemView::ChildOfViewEvent(int qtChild) const
{
    QAbstractItemView* view = View();
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || qtChild < 0)
        return -1;
    QModelIndex index;
    if (qobject_cast<QTreeView*>(view)) {
        // A tree counts its header row and every column.
        const int columns = model->columnCount(view->rootIndex());
        if (columns <= 0)
            return -1;
        ForgetRows(); // the rows as the view has them now
        const QModelIndex first = RowIndex(qtChild / columns - 1);
        index = first.isValid() ? first.siblingAtColumn(qtChild % columns) : QModelIndex();
    } else {
        // A table counts its header row, its row header column and every column.
        const int stride = model->columnCount(view->rootIndex()) + 1;
        const int row = qtChild / stride - 1;
        const int column = qtChild % stride - 1;
        if (row < 0 || column < 0)
            return -1;
        index = model->index(row, column, view->rootIndex());
    }
    return ChildOf(index, true);
}

// ------------------------------------------------------------ installation

QAccessibleInterface* ItemViewFactory(const QString& className, QObject* object)
{
    // Asked first with the object's own class: the program's views and
    // Qt's plain ones alike.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (qobject_cast<QTableView*>(object) || qobject_cast<QTreeView*>(object))
        return new TAccessibleItemView(static_cast<QAbstractItemView*>(object));
    return nullptr;
}

QAccessible::UpdateHandler g_nextHandler = nullptr;

void ItemViewEvents(QAccessibleEvent* event)
{
    if (!ItemViewEventForReaders(event))
        return;
    // On to whoever took the events before (the desktop's accessibility).
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(g_nextHandler);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

} // namespace

bool ItemViewEventForReaders(QAccessibleEvent* event)
{
    if (event->child() < 0 || event->type() == QAccessible::TableModelChanged)
        return true;
    auto* view = qobject_cast<QAbstractItemView*>(event->object());
    if (!view)
        return true;
    // A view the keyboard never reaches (a grid's fixed columns, painted
    // over the grid that has them too) follows the grid's current cell
    // without showing it: its focus would be the row's first fixed cell
    // after every Left or Right. The grid tells the reader the cell.
    const QAccessible::Event type = event->type();
    if (view->focusPolicy() == Qt::NoFocus
        && (type == QAccessible::Focus || type == QAccessible::Selection || type == QAccessible::SelectionAdd
            || type == QAccessible::SelectionRemove || type == QAccessible::SelectionWithin))
        return false;
    if (TAccessibleItemView* table = AccessibleViewOf(view))
        event->setChild(table->ChildOfViewEvent(event->child()));
    return true;
}

void InstallItemViewAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // After the widgets' own factory: tried before it.
    QAccessible::installFactory(ItemViewFactory);
    g_nextHandler = QAccessible::installUpdateHandler(ItemViewEvents);
}
