#pragma once
// The widget of the workbook control: the grid of the active sheet (a table
// view over the sheet model, with row and column headers and the corner
// button) and the sheet tabs below it. The workbook's selection is the one
// the grid shows: a click selects a cell, a drag a range, the keys move and
// extend it; every change the user makes is set on the workbook and
// announced by SelectionSet. Commands that change the selection or the
// sheets call ShowBook (the workbook's update signal does so too).
// The headers are drawn by the header painter.
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QHeaderView;
class QItemSelection;
class QTabBar;
class QTableView;
class TcxSpreadSheetBook;

namespace Sheet {
class TSheetModel;
}

class TSpreadSheetBookView : public QWidget {
    Q_OBJECT
public:
    TSpreadSheetBookView(TcxSpreadSheetBook* iBook, QWidget* parent = nullptr);
    ~TSpreadSheetBookView() override;

    TcxSpreadSheetBook* Book() const { return m_book; }
    QTableView* Grid = nullptr;
    QTabBar* Tabs = nullptr;
    QAbstractButton* CornerButton = nullptr;
    Sheet::TSheetModel* Model() const { return m_model; }

    // What lies under a point of one of the view's widgets (the point in
    // that widget's coordinates).
    enum class THitKind { None, Cell, ColHeader, RowHeader, Corner, Tab };
    struct THit {
        THitKind Kind = THitKind::None;
        int Col = -1, Row = -1, Tab = -1;
    };
    THit HitTest(const QObject* iWidget, const QPoint& iPos) const;
    // The widget point of a cell's centre (for the grid's viewport).
    QPoint CellCenter(int iCol, int iRow) const;

    // The active sheet, its switches, sizes, hidden rows and columns, the
    // tabs and the selection as the workbook holds them.
    void ShowBook();
    // The workbook's selection of the active sheet into the grid.
    void ShowSelection();
    // Makes a sheet the active one and shows it.
    void SetActivePage(int iPage);
    // Sets the workbook's selection (corners in any order) and shows it;
    // with iNotify announces it as the user's.
    void SelectCells(int iCol1, int iRow1, int iCol2, int iRow2, bool iNotify = true);
    // Whether a column or row border dragged in the headers sizes it (the
    // size is written into the workbook when the mouse is let go, one undo
    // step per column or row); off for a workbook only read.
    void SetSizesDraggable(bool iOn);

signals:
    // The user changed the selection (keys, mouse, tab).
    void SelectionSet();
    // The user made another sheet the active one (a click on its tab).
    void ActiveSheetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPage();
    void ApplyLayout();
    void ShowTabs();
    void OnGridSelection();
    void OnTabChanged(int index);
    void KeepDraggedSizes();
    TcxSpreadSheetBook* m_book;
    QSet<int> m_draggedCols, m_draggedRows;
    bool m_applying = false;
    Sheet::TSheetModel* m_model = nullptr;
    int m_modelPage = -1;
    bool m_syncing = false;
    bool m_dragging = false;
    int m_anchorCol = 0, m_anchorRow = 0;
};
