#pragma once
// The record viewer "Datensatz": shows the focused record of a grid view or
// the focused node of a tree list as a list, one line per column with its
// caption and value, and lets the user hide or show columns of the control
// from there ("Sichtbar"; a change posts the save-on-change message 11024,
// the posted row shows or hides its column). "Unsichtbare Spalten
// einblenden" lists hidden columns too; while it is off a column hidden
// here leaves the list at once. Internal columns ("(invisible)" in the
// caption) are never listed while hidden.
//
// Calling protocol: ShowRecordDialog (and its kin below) with the active
// control; Global_EditRecord_Form points at the dialog while it runs.
#include "toolkit/edit/GridListDialog.h"

class TCustomGridView;
class TGridColumn;
class TGridColumnsHost;
class TItemViewColumns;
class TTreeList;
class QAbstractItemView;

class TGlobal_EditRecord_Form : public TGridListDialog {
    Q_OBJECT
public:
    explicit TGlobal_EditRecord_Form(QWidget* parent = nullptr);
    ~TGlobal_EditRecord_Form() override;

    void LoadGridView(TCustomGridView* ActiveGridView);
    void LoadTreeList(TTreeList* ActiveTreeList);
    // Any item view: grid views and tree lists as above, a plain table or
    // tree view over the dataset model through its header's columns.
    void LoadItemView(QAbstractItemView* ActiveView);

    QAction* MenuShowAll;

private:
    TGridColumnsHost* ActiveColumns() const;
    void RefillRows();
    void RowPosted();
    // The value of a column in the focused record; null when none is shown.
    QString ValueOf(const TGridColumn* column, int dataSetRow) const;

    TCustomGridView* iGridView = nullptr;
    TTreeList* iTreeList = nullptr;
    TItemViewColumns* iItemView = nullptr;
    bool iShowAllColumns = true;
};

extern TGlobal_EditRecord_Form* Global_EditRecord_Form;

// The record viewer on the focused record of a grid view, a tree list or any
// item view, run modally over iParent (made on the stack, into
// Global_EditRecord_Form).
void ShowRecordDialog(TCustomGridView* iView, QWidget* iParent);
void ShowTreeRecordDialog(TTreeList* iTreeList, QWidget* iParent);
void ShowItemViewRecordDialog(QAbstractItemView* iView, QWidget* iParent);
