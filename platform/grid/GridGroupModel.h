#pragma once
// The rows a grid view shows over its dataset model: the records sorted by
// the sorted columns and, when columns are grouped, group rows ("Ort : Bonn")
// above their records, each group expandable. One model column per column
// of the view, in the view's column order.
//
// Without sorting and grouping (and always in grid mode) the rows are the
// dataset's rows in their order, fetched as the view scrolls; sorting and
// grouping need every row and fetch them all. The model holds row numbers
// only, never values: those stay in the dataset, once.
//
// A group row maps to no source index (mapToSource gives an invalid index),
// which is how the data services tell group rows from records. While a
// group is expanded and there are summaries for group footers, a footer
// row follows its last record (or its last inner group).
#include <QAbstractProxyModel>
#include <QPointer>
#include <QSet>
#include <vector>

class TDataSet;
class TDataSetModel;
class TGridColumn;
class TGridColumnsHost;
struct TGridSummaryItem;

namespace GridRole {
constexpr int Value = Qt::UserRole + 1;       // the raw value (as TDataSetModel::ValueRole)
constexpr int GroupRow = Qt::UserRole + 20;   // true on the rows of a group that are no record (caption, footer)
constexpr int GroupLevel = Qt::UserRole + 21; // 0 for the outermost groups
constexpr int GroupExpanded = Qt::UserRole + 22;
constexpr int DataSetRow = Qt::UserRole + 23; // the record's dataset row; -1 on group rows
constexpr int YesNo = Qt::UserRole + 24;      // true in a column of yes and no (a check box, own or drawn)
// True on the footer row of a group (its GroupFooter summaries under their
// columns, after the group's last record while it is expanded). A footer
// row is no record either: GroupRow is true on it too.
constexpr int GroupFooter = Qt::UserRole + 25;
} // namespace GridRole

// A bound cell's value for a role by its column's rule (display text, check
// state, raw value, alignment, the picture of a picture combo), read from the
// cell of the source model; invalid for other roles. Shared by the grid's and
// the tree list's models.
QVariant ColumnCellData(const TGridColumn* column, const QModelIndex& source, int role);

class TGridGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    TGridGroupModel(TGridColumnsHost* columns, QObject* parent = nullptr);
    ~TGridGroupModel() override;

    // The source must be a TDataSetModel.
    void setSourceModel(QAbstractItemModel* sourceModel) override;
    TDataSetModel* DataModel() const;

    // Sorting and grouping applied (off in grid mode).
    void SetArranging(bool on);
    bool Arranging() const { return m_arranging; }
    // Grouping offered by the view kind (card views sort only).
    void SetGroupingEnabled(bool on);
    // The view's own editing option.
    void SetEditing(bool on);
    // The summaries of every group: those at GroupRow behind the caption of
    // the group row, those at GroupFooter in the group's footer row under
    // their columns.
    void SetGroupSummaries(const QList<TGridSummaryItem>& items);
    // Takes the columns' fields, order, sorting and grouping again.
    void ColumnsChanged();

    // True while rows are in dataset order and fetched on demand.
    bool IsIdentity() const { return m_identity; }
    // A group's caption row (not its footer).
    bool IsGroupRow(int row) const;
    bool IsGroupFooterRow(int row) const;
    // The level of a group's caption or footer row; -1 for records.
    int GroupLevel(int row) const;
    bool IsExpanded(int row) const;
    void SetExpanded(int row, bool on);
    void FullExpand();
    void FullCollapse();
    // The number of records below a group row.
    int GroupRecordCount(int row) const;
    // The dataset row of a view row; -1 for group rows.
    int DataSetRow(int row) const;
    // The view row of a dataset row; -1 when its group is collapsed.
    int RowOfDataSetRow(int dataSetRow) const;
    // Expands the groups that hold the record and returns its view row.
    int RevealDataSetRow(int dataSetRow);

    // --- QAbstractItemModel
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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Group {
        int Level = 0;
        int Parent = -1;
        std::vector<int> Children; // inner groups; empty on the innermost level
        int First = -1, Last = -1; // the records' range in m_order
        int Count = 0;
        QVariant Value;
        QString Key; // the values of the group and its parents
        bool Expanded = false;
    };

    TDataSet* DataSet() const;
    TGridColumn* ColumnAt(int column) const;
    int SourceColumn(int column) const;
    // A view row is a record's source row (>= 0), a group's caption row
    // -(2g + 1) or a group's footer row -(2g + 2).
    static int CaptionEntry(int group) { return -(2 * group + 1); }
    static int FooterEntry(int group) { return -(2 * group + 2); }
    int GroupOf(int row) const
    {
        const int e = row >= 0 && row < int(m_flat.size()) ? m_flat[size_t(row)] : 0;
        return e < 0 && (-e - 1) % 2 == 0 ? (-e - 1) / 2 : -1;
    }
    int FooterOf(int row) const
    {
        const int e = row >= 0 && row < int(m_flat.size()) ? m_flat[size_t(row)] : 0;
        return e < 0 && (-e - 1) % 2 == 1 ? (-e - 2) / 2 : -1;
    }
    // The text column of group rows: the first visible column.
    int GroupTextColumn() const;
    QString GroupText(int group) const;
    bool HasFooterItems() const;
    // The texts of a group's summaries, one per item (computed once per build).
    const QStringList& GroupSummaryTexts(int group) const;
    QString FooterText(int group, int column) const;

    void Rebuild(); // a reset with Build inside
    void EndReset(); // ends a reset; no rows are fetched while it is announced
    void Build();
    // What a build depends on, per column.
    struct TColumnSignature {
        QString Name, FieldName;
        int GroupIndex, SortOrder, SortIndex;
        bool Visible;
        bool operator==(const TColumnSignature&) const = default;
    };
    void Signatures(std::vector<TColumnSignature>& out) const;
    void Flatten();
    void AppendGroup(int group, std::vector<int>& out) const;
    void AppendChildren(int group, std::vector<int>& out) const;
    void IndexRows();
    bool InPlace(int sourceRow) const;
    int CompareRows(int a, int b) const;
    void QueueRebuild();
    void WatchDataSet();

    // Source signals.
    void SourceAboutToBeReset();
    void SourceReset();
    void SourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void SourceRowsInserted(const QModelIndex& parent, int first, int last);
    void SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void SourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    TGridColumnsHost* m_host;
    QList<TGridSummaryItem> m_groupSummaries;
    bool m_arranging = true;
    bool m_groupingEnabled = true;
    bool m_editing = true;
    bool m_identity = true;
    bool m_inReset = false;
    bool m_announcingReset = false;
    bool m_dirty = false;
    bool m_rebuildQueued = false;

    // What the last build was made for; a change of it needs a new build.
    std::vector<TColumnSignature> m_signature;
    std::vector<int> m_sourceColumns; // per column: the source column, -1 unbound

    // Key columns of the arrangement: grouped ones first, then sorted ones.
    std::vector<int> m_keyFields; // field indexes in the dataset (-1 unbound)
    std::vector<bool> m_keyDescending;
    int m_groupLevels = 0;

    std::vector<int> m_order;    // source rows in arranged order
    std::vector<int> m_orderPos; // source row -> position in m_order
    std::vector<Group> m_groups;
    std::vector<int> m_topGroups;
    std::vector<int> m_leafOf; // source row -> innermost group
    std::vector<int> m_flat;   // view rows: source row, or -(group + 1)
    std::vector<int> m_rowOf;  // source row -> view row, -1 when hidden
    QSet<QString> m_expanded;  // keys of expanded groups, kept across builds
    mutable std::vector<QStringList> m_summaryTexts; // per group; empty: not computed
    mutable std::vector<bool> m_summaryDone;

    QMetaObject::Connection m_stateConnection;
};
