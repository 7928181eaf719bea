#pragma once
// The value dialog of a table item ("Auswahl Filter"): the codes of the
// item's value list with their texts and groups; a multi-choice item ticks
// any number of them (the entry "<Ohne Eintrag>" stands for the records
// without a value), a single-choice item takes the current row. Windows that
// keep a table item without a panel open it directly: create it into
// Global_FilterTable_Form, LoadGrid, exec, test LastDialogResult.
#include "toolkit/filter/Global_FilterDialog.h"

class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TDataSetModel;
class TDataSource;
class TMemTable;
class TTableFilter;

class TGlobal_FilterTable_Form : public TGlobal_FilterValue_Form {
    Q_OBJECT
public:
    explicit TGlobal_FilterTable_Form(QWidget* parent = nullptr);
    ~TGlobal_FilterTable_Form() override;

    // Fields "Null", "Number", "Text", "Group", "Selection", in the order of
    // "Number".
    TMemTable* dxMemData;
    TDataSource* dxDataSource;
    QTableView* Grid1;
    // The model over the memory table, and the view's order (text, then
    // number) with the choice column as check boxes.
    TDataSetModel* Grid1View;
    QSortFilterProxyModel* Grid1Sorted;
    QAction* PopupSelectAll;
    QAction* PopupExchange;

    void LoadGrid(TTableFilter* iTableFilter);

    void ButtonNoSelectionClick();
    void PopupSelectAllClick();
    void PopupExchangeClick();
    void PopupFindClick();
    void PopupPrintClick();

protected:
    void TakeOver() override;
    bool DialogKey(int key) override;

private:
    // Sets every entry's choice to what iNew gives for its old one.
    void SetSelections(QString (*iNew)(const QString&));
    void GoToRow(int row);
    TTableFilter* iActiveTableFilter = nullptr;
    QAction* m_separator;
};

extern TGlobal_FilterTable_Form* Global_FilterTable_Form;
