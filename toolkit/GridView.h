#pragma once
// The grid of the list windows: a grid control with levels, each showing one
// view over a dataset (through TDataSetModel): a table view, a banded table
// view (columns under band captions), a card view (one card per record) or
// a chart view (GridChartView.h).
//
// Table views sort by the header (Shift adds a column, Ctrl removes it),
// group by columns (group rows with expand signs, the group-by box above
// the header), edit in place and move and size columns; the arrangement
// lives in the columns (GridColumn.h) and is what the layout storage keeps.
// Every value the user changes in a cell goes into the dataset, and the view
// posts the save-on-change message 11024 with itself to its window; the main
// window's hook posts the record and commits.
//
// Grid mode: a view over a large dataset shows the rows in dataset order and
// fetches them as the user scrolls; sorting and grouping wait until grid mode
// ends. SetGridModeByRecordLimit switches it on when the dataset holds more
// rows than the limit (the connection's MaxRecords) without fetching them.
//
// The views keep their focused row on the dataset's current record and the
// other way round.
#include "core/language/TranslatedControl.h"
#include "toolkit/GridColumn.h"

#include <QListView>
#include <QPointer>
#include <QTableView>
#include <QWidget>

class QSettings;
class QStackedWidget;
class QTabBar;
class TDataSet;
class TDataSetModel;
class TDataSource;
class TGridCellDelegate;
class TGridGroupModel;
class TGridFooterView;
class TGridHeaderView;
class TViewCursorLink;

enum class TGridViewKind { Table, BandedTable, Card, Chart };

// The view options the program stores and the dialogs switch.
struct TGridViewOptions {
    bool ColumnAutoWidth = false; // columns fill the width
    bool CellAutoHeight = false;  // rows grow to their text
    bool GroupByBox = false;      // the group-by box above the header
    bool Grouping = true;         // the user may group columns
    bool Editing = true;          // cells can be edited in place
    bool MultiSelect = false;     // several rows can be selected
    bool Indicator = false;       // the row indicator left of the rows
    bool Header = true;           // the column header
};

// The data side of a view: its data source, the dataset model and the
// arranging model on top of it, the key fields and grid mode.
class TGridDataController : public QObject {
    Q_OBJECT
public:
    TGridDataController(TGridColumnsHost* columns, QObject* parent);
    ~TGridDataController() override;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    TDataSet* DataSet() const;
    TDataSetModel* DataModel() const { return m_data; }
    TGridGroupModel* ViewModel() const { return m_view; }

    bool GridMode() const { return m_gridMode; }
    int GridModeBufferCount() const { return m_bufferCount; }
    void SetGridMode(bool on, int bufferCount = 0);
    // Grid mode when the dataset holds more rows than maxRecords (0: never);
    // a database dataset counts them in the database, fetching none.
    void SetGridModeByRecordLimit(int maxRecords);

    // The columns' fields, order, sorting or grouping changed.
    void ColumnsChanged();

private:
    TGridColumnsHost* m_columns;
    TDataSetModel* m_data;
    TGridGroupModel* m_view;
    QStringList m_fields;
    bool m_gridMode = false;
    int m_bufferCount = 0;
};

// What every grid view offers, whatever its widget.
class TCustomGridView : public TGridColumnsHost {
public:
    virtual TGridViewKind ViewKind() const = 0;
    // The view's widget; its object name is the view's component name.
    virtual QWidget* Site() = 0;
    QString ViewName() { return Site()->objectName(); }
    // The widget a grid shows for the view's level: Site(), or a frame
    // around it holding what belongs to the view (a table view's footer).
    virtual QWidget* LevelWidget() { return Site(); }

    TGridDataController* DataController() const { return m_controller; }
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const;
    TDataSet* ColumnDataSet() const override;

    const TGridViewOptions& Options() const { return m_options; }
    void SetOptions(const TGridViewOptions& options);
    void SetColumnAutoWidth(bool on);
    void SetCellAutoHeight(bool on);
    void SetGroupByBox(bool on);
    void SetEditing(bool on);
    void SetMultiSelect(bool on);

    // Grid mode of the data controller (also as the widgets' properties
    // "GridMode" and "GridModeBufferCount").
    bool GridMode() const;
    void SetGridMode(bool on);
    int GridModeBufferCount() const;
    void SetGridModeBufferCount(int count);

    // Sets every column to the width of its content.
    virtual void ApplyBestFit() {}
    // The dataset row of the focused record; -1 when nothing is focused or a
    // group row is.
    virtual int FocusedDataSetRow() const = 0;
    // Whether a row is focused that stands for no record.
    virtual bool FocusedIsGroupRow() const { return false; }

    // The view's own stored values besides its columns (layout storage).
    virtual void WriteViewLayout(QSettings& reg, const QString& section) const;
    virtual void ReadViewLayout(QSettings& reg, const QString& section);

protected:
    // The options changed.
    virtual void OptionsChanged() {}
    TGridDataController* m_controller = nullptr; // made by the view
    TGridViewOptions m_options;
};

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
    // The footer's text under the column of the field; empty when none.
    QString FooterText(const QString& fieldName) const;
    // The records the footer counts: the dataset's rows in its source (a
    // database dataset counts them in the database, fetching none), kept
    // until the dataset opens, refreshes, posts or deletes; -1 when closed.
    int FooterRecordCount() const;
    QWidget* LevelWidget() override;
    // The footer strip (null until the view is placed in a grid).
    QWidget* Footer() const;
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
    void mousePressEvent(QMouseEvent* event) override;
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
    void HeaderClicked(int section);
    void HeaderMenu(const QPoint& pos);
    void SectionMoved();
    void SectionResized(int section, int newSize);
    void ValueCommitted(const QModelIndex& index);
    bool ToggleGroupAt(const QAbstractItemView* on, const QPoint& pos, bool anywhere);
    void HeaderMenuOf(const QHeaderView* header, const QPoint& pos);
    void UpdateFixedView();
    void UpdateFixedGeometry();

    void WatchCountedDataSet() const;
    void ReadEarlierRows();

    TGridHeaderView* m_header;
    TGridCellDelegate* m_delegate;
    QWidget* m_frame = nullptr;
    TGridFooterView* m_footer = nullptr;
    QTableView* m_fixed = nullptr;
    mutable QPointer<TDataSet> m_countedDataSet;
    mutable QMetaObject::Connection m_countConnections[3];
    mutable int m_footerCount = -1;
    mutable bool m_footerCountValid = false;
    TViewCursorLink* m_link = nullptr;
    bool m_applying = false;
    bool m_moveQueued = false;
};

class TGridBandedTableView : public TGridTableView {
    Q_OBJECT
public:
    explicit TGridBandedTableView(QWidget* parent = nullptr);
    TGridViewKind ViewKind() const override { return TGridViewKind::BandedTable; }

    QList<TGridBand> Bands;
    // Takes changed bands.
    void BandsChanged();

protected:
    bool ArrangeColumns() override;
    bool IsFixedColumn(const TGridColumn* column) const override;
};

class TGridCardView : public QListView, public TCustomGridView {
    Q_OBJECT
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames)
    Q_PROPERTY(bool GridMode READ GridMode WRITE SetGridMode)
    Q_PROPERTY(int GridModeBufferCount READ GridModeBufferCount WRITE SetGridModeBufferCount)
public:
    explicit TGridCardView(QWidget* parent = nullptr);
    ~TGridCardView() override;

    TGridViewKind ViewKind() const override { return TGridViewKind::Card; }
    QWidget* Site() override { return this; }
    QObject* ColumnOwner() override { return this; }

    QString KeyFieldNames;
    int CardWidth() const { return m_cardWidth; }
    void SetCardWidth(int width);
    // The width of a card's border in pixels.
    int CardBorderWidth() const { return m_borderWidth; }
    void SetCardBorderWidth(int width);
    // Rows as high as their text (wrapped to the card's width).
    bool RowAutoHeight() const { return m_rowAutoHeight; }
    void SetRowAutoHeight(bool on);
    // A card shows only the rows whose field has a value.
    bool HideEmptyRows() const { return m_hideEmptyRows; }
    void SetHideEmptyRows(bool on);
    // The columns the card of a view row shows, in order.
    QList<const TGridColumn*> CardRows(int row) const;

    int FocusedDataSetRow() const override;
    void WriteViewLayout(QSettings& reg, const QString& section) const override;
    void ReadViewLayout(QSettings& reg, const QString& section) override;

protected:
    void ColumnsChanged() override;
    void OptionsChanged() override;

private:
    void CardOptionsChanged();
    int m_cardWidth = 220;
    int m_borderWidth = 1;
    bool m_rowAutoHeight = false;
    bool m_hideEmptyRows = false;
    TViewCursorLink* m_link = nullptr;
};

// The grid control: one level per view, tabs when more than one level is
// visible; the active level's view is shown.
class TGrid : public QWidget, public TTranslatedControl {
    Q_OBJECT
public:
    explicit TGrid(QWidget* parent = nullptr);

    // The window translation's rule of the grid: each level's caption; of each
    // table view (banded and card views too) the band captions and, in the
    // formats of the group and footer summaries that hold "Anzahl:", every
    // "Anzahl:" (any case) as the translation of "Anzahl" with a colon.
    void TranslateOwnTexts() override;

    // Adds the view as a level; the grid takes its widget.
    int AddLevel(TCustomGridView* view, const QString& caption = QString());
    int LevelCount() const { return int(m_levels.size()); }
    TCustomGridView* LevelView(int level) const;
    QString LevelCaption(int level) const;
    bool LevelVisible(int level) const;
    void SetLevelVisible(int level, bool on);
    int ActiveLevel() const { return m_active; }
    void SetActiveLevel(int level);
    TCustomGridView* ActiveView() const { return LevelView(m_active); }

signals:
    void ActiveLevelChanged(int level);

private:
    struct Level {
        TCustomGridView* View;
        QString Caption;
        bool Visible = true;
    };
    void UpdateTabs();
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QList<Level> m_levels;
    int m_active = -1;
};

// The grid view a widget stands for (a grid's active view), or null.
TCustomGridView* GridViewOf(QObject* object);
