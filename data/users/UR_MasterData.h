#pragma once
// The hour rates "Stundensätze": the working window that lists every
// account's row of the users table T_UR00001 (of the main data module) with
// its internal and external hour rate and changes the two rates of a row
// in the hour-rate dialog. Accounts are neither created nor deleted here;
// only SYSDBA reaches the user editor for a new account.
#include "platform/forms/Forms.h"

class IBTable;
class TGrid;
class TGridTableView;
class TtrFunctionPanel;

class TUR_MasterData_Form : public TForm {
    Q_OBJECT
public:
    explicit TUR_MasterData_Form(QWidget* parent = nullptr);
    ~TUR_MasterData_Form() override;

    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr; // over T_UR00001, key SYSUSR, read-only
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

    // The anchors of the side panel: "Print", "Export", "EditFields",
    // "ShowRecord", "Find", "New", "Edit", "Delete", "Exit".
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

private:
    void NewUser();
    void EditHourRates();
    QString ActivePageCaption() const;
    bool m_closed = false;
};
