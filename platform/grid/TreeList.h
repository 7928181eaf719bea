#pragma once
// The tree list: a tree view over a dataset whose rows form a hierarchy by a
// key field and a parent field (the parent's key; -1, an empty value or a
// key that no row has makes a top node). Columns, sorting by the header and
// in-place editing work as in the grid views; every value the user changes
// goes into the dataset and the tree list posts the save-on-change message
// 11025 with itself to its window. The expanded nodes are kept, by key,
// across every reload of the rows.
#include "platform/grid/GridColumn.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QSet>
#include <QTreeView>
#include <functional>
#include <vector>

class QPixmap;
class TDataSet;
class TDataSetModel;
class TDataSource;
class TGridCellDelegate;
class TViewCursorLink;

class TTreeListModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    TTreeListModel(TGridColumnsHost* columns, QObject* parent = nullptr);

    // The source must be a TDataSetModel.
    void setSourceModel(QAbstractItemModel* sourceModel) override;
    TDataSetModel* DataModel() const;
    // The hierarchy: key field, parent field and the parent value of top nodes.
    void SetTreeFields(const QString& keyField, const QString& parentField, const QVariant& rootValue);
    QString KeyField() const { return m_keyField; }
    QString ParentField() const { return m_parentField; }
    void SetEditing(bool on);
    // Takes the columns' fields, order and sorting again.
    void ColumnsChanged();
    // Reading in stages: a tree of many rows shows its first rows at once
    // and takes the rest of its dataset in blocks while the program waits
    // for input; rows whose parent has not come yet wait for it. The tree
    // is the same as one built from every row (the same nodes, in the same
    // order). Off (the default): every row is read before the tree shows.
    void SetFetchInStages(bool on) { m_staged = on; }
    bool FetchInStages() const { return m_staged; }
    // Rows of the first stage, and of each block after it; blocks are read
    // for up to StageMilliseconds in one turn of the event loop.
    static constexpr int FirstStageRows = 200;
    static constexpr int StageRows = 500;
    static constexpr int StageMilliseconds = 50;

    // The dataset row of a node; -1 for none.
    int DataSetRow(const QModelIndex& index) const;
    QModelIndex IndexOfDataSetRow(int dataSetRow, int column = 0) const;
    // The key of a node as text (empty for none).
    QString KeyOf(const QModelIndex& index) const;
    // The column that carries the tree (its branches and node pictures):
    // the first shown column.
    int TreeColumn() const;
    // The picture before a node's text in the tree column, by the node's
    // dataset row; a null picture shows none. Not set: no pictures.
    std::function<QPixmap(int dataSetRow)> NodePicture;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    bool canFetchMore(const QModelIndex&) const override { return false; }

signals:
    // Every row of the dataset is in the tree (after each build and after
    // the last stage): what is summed over all rows can be summed now.
    void AllRowsRead();

private:
    struct Node {
        int Parent = -1;           // dataset row of the parent node, -1 on top
        int Position = 0;          // among its parent's children
        std::vector<int> Children; // dataset rows
        QString Key, ParentKey;    // as built; a change of them needs a new build
    };
    TDataSet* DataSet() const;
    int SourceColumn(int column) const;
    TGridColumn* ColumnAt(int column) const { return m_host->Column(column); }
    const std::vector<int>& ChildrenOf(int row) const { return row < 0 ? m_roots : m_nodes[size_t(row)].Children; }
    void Rebuild();
    void Build();
    void QueueRebuild();
    // Rows first .. last appended to the dataset: their nodes put in place.
    void Append(int first, int last);
    // The node's key and parent key, and its parent: a row, -1 on top, or
    // Waiting when the parent has not been read yet.
    void ReadNode(int row);
    int ParentRowOf(int row) const;
    // Where the row goes among the children of parent (sorted columns,
    // then the dataset's order).
    int InsertPosition(int parent, int row) const;
    bool SortsBefore(int a, int b) const;
    void QueueFetch();
    void EmitIfAllRead();
    static constexpr int Waiting = -2;

    TGridColumnsHost* m_host;
    QString m_keyField, m_parentField;
    QVariant m_rootValue = -1;
    bool m_editing = true;
    bool m_inReset = false;
    bool m_rebuildQueued = false;
    QString m_signature;
    std::vector<int> m_sourceColumns;
    std::vector<Node> m_nodes; // per dataset row
    std::vector<int> m_roots;
    bool m_staged = false;
    bool m_fetchQueued = false;
    QHash<QString, int> m_rowOfKey;              // first row of each key
    QHash<QString, std::vector<int>> m_waiting;  // rows by the key of the parent they wait for
    std::vector<std::pair<int, bool>> m_sortKeys; // field index, descending
};

class TTreeList : public QTreeView, public TGridColumnsHost {
    Q_OBJECT
    // Read by the data services (the key of the nodes' records).
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames)
public:
    explicit TTreeList(QWidget* parent = nullptr);
    ~TTreeList() override;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    TDataSet* ColumnDataSet() const override;
    QObject* ColumnOwner() override { return this; }
    TTreeListModel* TreeModel() const { return m_model; }
    TDataSetModel* DataModel() const { return m_data; }
    // The hierarchy; KeyFieldNames follows the key field.
    void SetTreeFields(const QString& keyField, const QString& parentField, const QVariant& rootValue = -1);

    QString KeyFieldNames;
    // The bands over the columns; the columns of an invisible band are not
    // shown. None: one band over all columns.
    QList<TGridBand> Bands;
    // Takes changed bands.
    void BandsChanged() { NotifyColumnsChanged(); }
    // The general-purpose number: 1 = expand every node when the window
    // fills the tree list (kept with the layout).
    int Tag = 0;
    // The node pictures: the one of Images that OnGetNodeImageIndex names
    // for a node's dataset row stands before the node's text (no pictures,
    // an index outside them, or no handler: none).
    const QList<QPixmap>* Images = nullptr;
    std::function<int(int iDataSetRow)> OnGetNodeImageIndex;

    bool ColumnAutoWidth() const { return m_columnAutoWidth; }
    void SetColumnAutoWidth(bool on);
    bool CellAutoHeight() const { return m_cellAutoHeight; }
    void SetCellAutoHeight(bool on);
    // Grid lines in both directions, or none.
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool on);
    // Dotted tree lines, or none.
    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool on);
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);
    void SetMultiSelect(bool on);

    void ApplyBestFit();
    // Nodes read later (in stages) follow: expanded after FullExpand.
    void FullExpand()
    {
        m_expandAll = true;
        expandAll();
    }
    void FullCollapse()
    {
        m_expandAll = false;
        collapseAll();
    }
    int FocusedDataSetRow() const;

signals:
    // A value was changed in a cell (after it went into the dataset).
    void EditValueChanged(const QModelIndex& index);

protected:
    void ColumnsChanged() override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void resizeEvent(QResizeEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void ApplyColumnState();
    // Every node that has children, parents first.
    void ForEachNode(const std::function<void(const QModelIndex&)>& visit) const;
    void HeaderClicked(int section);
    void ValueCommitted(const QModelIndex& index);
    int FirstVisibleColumn() const;
    // Whether the cells take input (ViewTakesInput).
    bool TakesInput() const;

    TDataSetModel* m_data;
    TTreeListModel* m_model;
    TGridCellDelegate* m_delegate;
    TViewCursorLink* m_link = nullptr;
    QSet<QString> m_expandedKeys; // kept across resets
    QStringList m_fields;
    bool m_applying = false;
    bool m_expandAll = false;
    bool m_columnAutoWidth = false;
    bool m_cellAutoHeight = false;
    bool m_showGrid = true;
    bool m_showLines = true;
    bool m_editing = true;
};
