#pragma once
// The personnel-cost plan "Personalplanung": the working window that lists
// the rows of the personnel-cost plan (one per user, plan state and fiscal
// year) with their twelve months and running totals, narrowed by the filter
// items "Zustand" and "Geschäftsjahr" and by a search in the user names. It
// adds users as rows ("Einfügen"), opens the row editor, deletes rows, fixes
// and frees all rows it shows and starts the assistant "Planung rechnen"
// for the personnel costs. A register of the list window base.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QLineEdit;
class QMenu;
class TDataSource;
class TGridBandedTableView;

class TFI_PayList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TFI_PayList_Form(QWidget* parent = nullptr);
    ~TFI_PayList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_FI00020 = nullptr;
    TDataSource* DataSourcePay = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    QMenu* PopupExtras = nullptr;

    // Reads the list with the filter values and the search text as they are.
    void LoadPayList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadPayList(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QStringList ListKeyColumns() const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildColumns();
    // The month captions of the one fiscal year chosen; left as they are
    // otherwise (the fields take them when the table opens).
    void SetMonthCaptions();
    bool HasCurrent() const;
    void AddUsers();
    // "Mon. 01" .. "Mon. 12", "Kum. 01" .. "Kum. 12" until a load with one
    // fiscal year names the months.
    QStringList m_monthCaptions;
    void EditRow();
    void Calculate();
};
