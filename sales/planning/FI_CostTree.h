#pragma once
// The cost tree "Kostenplanung": the cost plan of one plan state and fiscal
// year as the year's tree of consolidations and accounts, with the twelve
// months and running totals of every node. An embedded working window; the
// tree is a read-only view of the connection's work table (FI_CostTreeData.h).
// Accounts and consolidations are inserted under the focused node from the
// menu "Einfügen", from the master data below the tree or by dragging them
// onto a node; "Ändern" opens the account's cost row (FI_CostEdit.h).
#include "platform/forms/Forms.h"
#include "sales/planning/FI_CostTreeData.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class TDataSource;
class TGridTableView;
class TTreeList;

class TFI_CostTree_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TFI_CostTree_Form(QWidget* parent = nullptr);
    ~TFI_CostTree_Form() override;

    TTreeList* TreeList = nullptr;
    IBTable* T_FI00050 = nullptr;
    IBTable* T_FI00003 = nullptr;
    IBTable* T_FI00004 = nullptr;
    TDataSource* DataSourceTree = nullptr;
    QWidget* PanelMasterData = nullptr;
    QSplitter* SplitterMasterData = nullptr;
    TGridTableView* Grid1KONTENView = nullptr;
    TGridTableView* Grid1KONVERView = nullptr;
    QPushButton* BitBtnMasterData = nullptr;
    QLabel* LabelHint = nullptr;
    QMenu* PopupInsert = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupMasterData = nullptr;
    int iZUSTAN = -1;
    QString iGSJAHR;

    // Fills the work table for the one state and year chosen (else empties
    // the tree) and shows it.
    void LoadCostTree();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    // The one way of inserting: the rights and the focused node checked,
    // the numbers inserted under it, the message once, the tree reloaded.
    void InsertUnderFocused(Planning::TCostNode iKind, const QList<int>& iNumbers);
    // "Einfügen" > "Konto" / "Verdichtung": the selection dialog first.
    void InsertFromMenu(Planning::TCostNode iKind);
    // "In Geschäftsjahr einfügen": the selected master rows.
    void InsertFromMasterData();
    // A drop of master rows on the tree's data row iDataSetRow.
    void DropOnNode(Planning::TCostNode iKind, const QList<int>& iNumbers, int iDataSetRow);
    void EditNode();
    void DeleteNode();
    void SetFixing(bool iFix);
    QVariant FocusedValue(const char* iField) const;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadCostTree(); }
    bool AutoUpdate() const override;
    void CloseList() override;
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    void BuildTree();
    void BuildMasterData();
    TGridTableView* ActiveMasterView() const;
    void EditMasterRecord(bool iNew);
    void Calc();
    // The one state and year chosen in the filter.
    void TakeFilterChoice();
    bool MayInsert(bool iMessage) const;
};
