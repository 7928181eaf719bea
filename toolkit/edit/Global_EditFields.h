#pragma once
// The column chooser "Ansicht anpassen": lists the columns of a grid view or
// tree list and lets the user show or hide them, set their widths and switch
// a few view options. It works on the caller's control directly: every
// change shows at once, there is no cancel. A changed row of the list posts
// the save-on-change message 11024; once the row is posted its column takes
// the row's width and visibility.
//
// Calling protocol: ShowFieldsDialog (and its kin below) with the active
// control; Global_EditFields_Form points at the dialog while it runs.
#include "toolkit/edit/GridListDialog.h"

class QCheckBox;
class QTabWidget;
class TCustomGridView;
class QAbstractItemView;
class TGridColumnsHost;
class TItemViewColumns;
class TTreeList;

class TGlobal_EditFields_Form : public TGridListDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditFields_Form(QWidget* parent = nullptr);
    ~TGlobal_EditFields_Form() override;

    // A grid table, banded table or card view.
    void LoadGridView(TCustomGridView* iGridView);
    void LoadTreeList(TTreeList* iTreeList);
    // Any item view: grid views and tree lists as above, a plain table or
    // tree view through its header's columns (visibility, width, order).
    void LoadItemView(QAbstractItemView* iView);
    // Gives every listed column the visibility "T" or "F".
    void SetVisible(const QString& iVisible);

    QTabWidget* PageControl;
    QWidget* TabFields;
    QWidget* TabTable;
    QWidget* TabExplorer;
    QCheckBox* CheckColumnAutoWidth;
    QCheckBox* CheckCellAutoHeight;
    QCheckBox* CheckGroupByBox;
    QCheckBox* CheckShowGrid;
    QCheckBox* CheckShowLines;
    QCheckBox* CheckFullExpand;
    QCheckBox* CheckTreeCellAutoHeight;
    QCheckBox* CheckTreeColumnAutoWidth;
    QAction* MenuSeparator2;
    QAction* MenuBestFit;

private:
    TGridColumnsHost* ActiveColumns() const;
    void ShowWidths(bool on);
    void RefillRows();
    void RowPosted();
    void GridOptionClicked();
    void TreeOptionClicked();
    void BestFit();

    TCustomGridView* iActiveGridView = nullptr;
    TTreeList* iActiveTreeList = nullptr;
    TItemViewColumns* iActiveItemView = nullptr;
};

extern TGlobal_EditFields_Form* Global_EditFields_Form;

// "Ansicht anpassen" over a grid view, a tree list or any item view, run
// modally over iParent (made on the stack, into Global_EditFields_Form).
void ShowFieldsDialog(TCustomGridView* iView, QWidget* iParent);
void ShowTreeFieldsDialog(TTreeList* iTreeList, QWidget* iParent);
void ShowItemViewFieldsDialog(QAbstractItemView* iView, QWidget* iParent);
