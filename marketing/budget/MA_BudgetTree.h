#pragma once
// Budget planning "Budgetplanung": the budget tree of the business year
// chosen in the filter strip, with the campaigns' planned and actual costs
// against each element's budget, and below it the master-data tabs
// (business areas, advertising kinds, periods, advertising channels) whose
// rows go into the plan by menu or by dragging them onto the tree. The
// year's budget is edited in "Jahresbudget", the shares of an element and
// its siblings in "Budgetverteilung".
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QPoint>

class IBTable;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class TDataSource;
class TGridTableView;
class TTreeList;

class TMA_BudgetTree_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TMA_BudgetTree_Form(QWidget* parent = nullptr);
    ~TMA_BudgetTree_Form() override;

    TTreeList* TreeList = nullptr;
    IBTable* T_MA00051 = nullptr;
    TDataSource* DataSourceTree = nullptr;
    QSplitter* SplitterMasterData = nullptr;
    QWidget* PanelMasterData = nullptr;
    // The four master-data views, in the order of the tabs (levels 2..5).
    QList<TGridTableView*> MasterViews;
    QPushButton* BitBtnMasterData = nullptr;
    QMenu* PopupMasterData = nullptr;
    QMenu* PopupTree = nullptr;
    int iActiveBUDNUM = -1;

    // Loads the tree of the year chosen (nothing without one).
    void LoadBudgetTree();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    // "Einfügen": children below the focused element, chosen in the
    // selection dialog.
    void NewElements();
    // The view's selected rows (else its focused row) inserted below the
    // focused element, when the view's level fits.
    void InsertFromMasterData(TGridTableView* iView);
    void EditElement();
    void DeleteElement();
    // The focused element's number and level (-1 and 0 without one).
    int FocusedBUDNUM() const;
    int FocusedBUDLEV() const;
    QVariant FocusedValue(const char* iField) const;
    void LocateElement(int iBUDNUM);
    TGridTableView* ActiveMasterView() const;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReloadList() override { LoadBudgetTree(); }
    void CloseList() override {}
    void ReadListSettings() override;
    void WriteListSettings() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    void BuildMasterData();
    void InsertCodes(int iBUDPAR, const QList<int>& iCodes);
    QList<int> MasterCodes(TGridTableView* iView) const;
    void StartMasterDrag(TGridTableView* iView);
    void NewMasterRecord();
    void EditMasterRecord();
    bool m_readOnly = false;
    QPoint m_dragStart;
};

// "Jahresbudget": the budget of a business year.
class QLineEdit;
class TMA_BudgetEditGSJAHR_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TMA_BudgetEditGSJAHR_Form(QWidget* parent = nullptr);
    ~TMA_BudgetEditGSJAHR_Form() override;

    void LoadBUDNUM(int iBUDNUM);

    QLineEdit* EditBUDTXT = nullptr;
    QLineEdit* EditMEDGES = nullptr;
    QPushButton* BitBtnOK = nullptr;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_budnum = -1;
    bool m_readOnly = false;
};

// "Budgetverteilung": the shares of an element and its siblings; they must
// total 100 % or 0 % before the dialog closes.
class QLabel;
class TMA_BudgetEdit_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TMA_BudgetEdit_Form(QWidget* parent = nullptr);
    ~TMA_BudgetEdit_Form() override;

    void LoadBUDNUM(int iBUDNUM);
    // "Einfügen" and "Löschen" of the menu "Bearbeiten".
    void InsertElements();
    void DeleteElements();

    QLabel* ValueStruct = nullptr;
    QLabel* ValueMEDVER = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_MA00020 = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnEdit = nullptr;
    QMenu* PopupEdit = nullptr;

    int iActiveBUDNUM = -1;
    int iActiveBUDPAR = -1;
    int iActiveBUDLEV = 0;
    QString iGSJAHR;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenSiblings();
    bool m_closed = false;
};
