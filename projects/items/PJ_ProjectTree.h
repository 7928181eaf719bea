#pragma once
// The items of one project ("Projekt-Elemente"): its operations as top
// nodes and their activities below them, in the project's order (REFSOR),
// beside the master-data panel of the standard operations and activities
// from which every item is made, by menu or by dragging rows onto the tree.
// A modal dialog, opened from the project editor and the project list; the
// caller refreshes its own view afterwards.
#include "platform/forms/Forms.h"

#include <QDate>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <memory>

class IBTable;
class QLabel;
class TProjectItemCalc;
class QMenu;
class QPushButton;
class QSplitter;
class TDataSource;
class TGrid;
class QMimeData;
class TGridTableView;
class TTreeList;
class TtrFunctionPanel;

class TPJ_ProjectTree_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TPJ_ProjectTree_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectTree_Form() override;

    // The project and its text; with a text the caption becomes "Projekt:
    // %s". Loads the tree.
    void LoadPRJNUM(int iPRJNUM, const QString& iCaption);

    TTreeList* TreeList = nullptr;
    // The footer: the sums of hours and costs over the operations.
    QLabel* LabelFooter = nullptr;
    IBTable* T_PJ00003 = nullptr;
    TDataSource* DataSourceItems = nullptr;
    QWidget* PanelMasterData = nullptr;
    QSplitter* Splitter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1VORGANView = nullptr;
    TGridTableView* Grid1TAETIGView = nullptr;
    QPushButton* ButtonMasterData = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupTree = nullptr;
    QMenu* PopupInsert = nullptr;
    QMenu* PopupMasterData = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    // "Vorgang" and "Tätigkeit" of the insert menu: the selection dialog
    // over the standard records, then the chosen ones inserted.
    void InsertOperations();
    void InsertActivities();
    // "In Projekt einfügen": the selected rows of the active master-data
    // view (else its focused row) inserted, activities under the focused
    // item's operation.
    void InsertFromMasterData();
    // Whether rows of the master-data view iSource may be dropped on the
    // tree at iNode (an invalid index: the empty area).
    bool AcceptsDrop(const QObject* iSource, const QModelIndex& iNode) const;
    // Rows of the view iSource dropped on the tree at iNode.
    void DropMasterData(TGridTableView* iSource, const QModelIndex& iNode);
    // What a drag of the view's selected rows carries (null when nothing may
    // be dragged: no rows, or the items read-only); it is dragged as a copy.
    QMimeData* MasterDragData(TGridTableView* iView) const;
    // The master-data view of this window that a drag's data comes from;
    // null for any other data.
    TGridTableView* MasterDragSource(const QMimeData* iData) const;
    // "Nach oben" (-1) and "Nach unten" (1).
    void MoveItem(int iDirection);
    void EditItem();
    void DeleteItems();
    void BookTime();

    // The focused item's number and parent; -1 when the tree is empty.
    int FocusedPITNUM() const;
    int FocusedREFPAR() const;
    // Goes to the item in the tree.
    void LocateItem(int iPITNUM);

    int iActivePRJNUM = -1;
    int iActivePITNUM = -1;
    QString iActiveCaption;
    bool iItemExists = false;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    void BuildMasterData();
    void BuildMenus();
    void LoadTree();
    // Reads the tree again keeping its layout, then goes to iPITNUM (-1:
    // the focused item stays).
    void RefreshTree(int iPITNUM = -1);
    void ShowFooter();
    // The master-data view shown and the standard record unit it edits.
    TGridTableView* ActiveMasterView() const;
    bool MasterIsOperations() const;
    // The chosen standard records inserted under iParent (-1: operations).
    void InsertCodes(const QList<int>& iCodes, int iParent);
    // The codes of the view's selected rows (else its focused row).
    QList<int> MasterCodes(TGridTableView* iView) const;
    void ChooseAndInsert(bool iOperations);
    // True, and the user told why, when the project has no operation that
    // an activity could go under.
    bool NoOperationForActivities() const;
    void NewMasterRecord();
    void EditMasterRecord();
    void StartMasterDrag(TGridTableView* iView);
    void ShowMasterData(bool iShow);
    std::shared_ptr<TProjectItemCalc> m_calc;
    QDate m_today;
    bool m_readOnly = false;
    bool m_closed = false;
    QPoint m_dragStart;
};
