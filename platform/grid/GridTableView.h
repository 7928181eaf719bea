#pragma once
// The table view of a grid (see GridView.h): rows and columns with sorting,
// grouping, in-place editing, fixed columns and the footer.
#include "platform/grid/GridView.h"

#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class TGridCellDelegate;
class TGridFooterView;
class TGridGroupModel;
class TGridHeaderView;
class TViewCursorLink;
class IBBackgroundCount;

class TGridTableView : public QTableView, public TCustomGridView {
    Q_OBJECT
    // Read by the data services (the key of the view's records).
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames)
    Q_PROPERTY(bool GridMode READ GridMode WRITE SetGridMode)
    Q_PROPERTY(int GridModeBufferCount READ GridModeBufferCount WRITE SetGridModeBufferCount)
public:
    explicit TGridTableView(QWidget* parent = nullptr);
    ~TGridTableView() override;

    TGridViewKind ViewKind() const override { return TGridViewKind::Table; }
    QWidget* Site() override { return this; }
    QObject* ColumnOwner() override { return this; }
    TGridGroupModel* ViewModel() const;

    QString KeyFieldNames;

    void ApplyBestFit() override;
    int FocusedDataSetRow() const override;
    bool FocusedIsGroupRow() const override;
    void FullExpand();
    void FullCollapse();
    // The dataset rows of the selected records (group rows left out), in the
    // order of the selection.
    QList<int> SelectedDataSetRows() const;
    // The selected rows (else the focused one; group rows left out) as text
    // on the clipboard: the visible columns' captions, then one line per row
    // of the cells' display texts, separated by tabs.
    void CopySelectionToClipboard() const;

    // The footer below the rows (shown when it has items) and the summaries
    // behind the group captions. Take changed items with SummariesChanged.
    QList<TGridSummaryItem> FooterSummaryItems;
    QList<TGridSummaryItem> GroupSummaryItems;
    void SummariesChanged();
    // A footer sum as the dataset's source gives it (a list that holds only
    // part of its rows has the database add them all up), exactly: Known
    // with the sum; Pending while it is being taken (the footer shows
    // nothing there until the view's footer is updated); None, or no
    // function: the rows held are added up.
    struct TSourceSum {
        enum { None, Pending, Known } State = None;
        IBWideScaled Sum;
    };
    std::function<TSourceSum(const QString& iFieldName)> FooterSourceSum;
    // The footer's count of a list in grid mode as its source gives it
    // beside its sums (the statement that adds the rows up counts them
    // too): Known with the count, Pending while it is being taken (the
    // limit of grid mode stands as a lower bound meanwhile); Limit: the
    // limit of grid mode stands as the count, nothing counts further (a
    // list whose source is too costly to count whole); None, or no
    // function: the rows are counted beside (FooterRecordCount).
    struct TSourceCount {
        enum { None, Pending, Known, Limit } State = None;
        int Count = 0;
    };
    std::function<TSourceCount()> FooterSourceCount;
    // Paints the footer again (a sum taken beside came).
    void UpdateFooter();
    // The footer's text under the column of the field; empty when none.
    QString FooterText(const QString& fieldName) const;
    // The records the footer counts: the dataset's rows in its source (a
    // database dataset counts them in the database, fetching none), kept
    // until the dataset opens, refreshes, posts or deletes; -1 when closed.
    // In grid mode a database dataset's rows are counted on a worker thread
    // (IBBackgroundCount.h), or taken from FooterSourceCount; until that
    // count comes the limit of grid mode (GridModeBufferCount) is given,
    // with *moreThan set.
    int FooterRecordCount(bool* moreThan = nullptr) const;
    // Whether the footer's count is being taken on the worker thread.
    bool FooterCounting() const;
    QWidget* LevelWidget() override;
    // The footer strip (null until the view is placed in a grid).
    QWidget* Footer() const;
    // The view's records are dragged out of it (GridRecords.h) when its key
    // is set and its cells are not edited in place; off for views that drag
    // for themselves.
    bool RecordDrag = true;
    // The view over the columns that stay at the left edge (banded views
    // with a fixed band); null when there are none.
    QTableView* FixedView() const { return m_fixed; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // A value was changed in a cell (after it went into the dataset).
    void EditValueChanged(const QModelIndex& index);

protected:
    void ColumnsChanged() override;
    void OptionsChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the column stays at the left edge (banded views: its band is fixed).
    virtual bool IsFixedColumn(const TGridColumn*) const { return false; }
    // Banded views order the columns by band before they are shown; true
    // when the order changed (the columns were then applied already).
    virtual bool ArrangeColumns() { return false; }
    TGridHeaderView* Header() const { return m_header; }

private:
    friend class TGridHeaderView;
    void ApplyColumnState();
    void ApplyColumnWidths();
    void UpdateSpans();
    int FirstVisibleColumn() const;
    // Whether the cells take input (ViewTakesInput).
    bool TakesInput() const;
    void HeaderClicked(int section);
    void HeaderMenu(const QPoint& pos);
    void SectionMoved();
    void SectionResized(int section, int newSize);
    void ValueCommitted(const QModelIndex& index);
    bool ToggleGroupAt(const QAbstractItemView* on, const QPoint& pos, bool anywhere);
    // The record drag for presses on this view or its fixed columns ("on"):
    // each returns true when it took the event from the view.
    bool PressForDrag(const QAbstractItemView* on, const QMouseEvent* event);
    bool MoveForDrag(const QMouseEvent* event);
    bool ReleaseForDrag();
    bool DoubleClickForDrag(const QAbstractItemView* on, const QMouseEvent* event);
    // The button of a Buttons column at the point (its index, the cell in
    // oIndex); -1 none.
    int ButtonAt(const QPoint& pos, QPersistentModelIndex* oIndex) const;
    void HeaderMenuOf(const QHeaderView* header, const QPoint& pos);
    void UpdateFixedView();
    void UpdateFixedGeometry();

    void WatchCountedDataSet() const;
    void ReadEarlierRows();
    // Ctrl+End and Ctrl+Home: the last or the first record, read as long
    // work the user may stop; false when the view moves there by itself
    // (the record is among the rows held).
    bool GoToEndRecord(bool last);

    TGridHeaderView* m_header;
    TGridCellDelegate* m_delegate;
    QWidget* m_frame = nullptr;
    // A sibling of the view in its grid: it may go first when the grid is
    // destroyed.
    QPointer<TGridFooterView> m_footer;
    QTableView* m_fixed = nullptr;
    mutable QPointer<TDataSet> m_countedDataSet;
    mutable QMetaObject::Connection m_countConnections[4];
    mutable int m_footerCount = -1;
    mutable bool m_footerCountValid = false;
    IBBackgroundCount* m_counter;
    TViewCursorLink* m_link = nullptr;
    bool m_applying = false;
    bool m_moveQueued = false;
    // Dragging records out of the view (GridRecords.h): where the left
    // button went down, on a row that may be dragged.
    QPoint m_dragStart;
    bool m_dragCandidate = false;
    QPersistentModelIndex m_pressKept; // a selected row pressed: the selection waits for the release
    // The button of a Buttons column the left button went down on (-1 none).
    int m_pressedButton = -1;
    QPersistentModelIndex m_pressedButtonCell;
};
