#pragma once
// The turnover plan "Umsatzplanung": the working window that lists the rows
// of the turnover plan (one per address, plan state, fiscal year and
// business area) with their twelve months and running totals, narrowed by
// the filter items "Zustand", "Geschäftsjahr" and "Geschäftsbereich" and by
// a search in the names. It adds addresses as rows ("Einfügen"), opens the
// row editor, deletes rows, fixes and frees all rows it shows and starts
// the assistant "Planung rechnen" for the turnover plan. A register of the
// list window base.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

class IBTable;
class QLineEdit;
class QMenu;
class TDataSource;
class TGridBandedTableView;

class TFI_TurnoverList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TFI_TurnoverList_Form(QWidget* parent = nullptr);
    ~TFI_TurnoverList_Form() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* T_FI00010 = nullptr;
    TDataSource* DataSourceTurnover = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    QMenu* PopupExtras = nullptr;

    // Reads the list with the filter values and the search text as they are.
    void LoadTurnoverList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadTurnoverList(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QStringList ListKeyColumns() const override;
    QStringList ListCalcSources(const QString& iCalcField) const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void BuildColumns();
    // The month captions of the one fiscal year chosen; left as they are
    // otherwise (the fields take them when the table opens).
    void SetMonthCaptions();
    bool HasCurrent() const;
    void AddAddresses();
    // "Mon. 01" .. "Mon. 12", "Kum. 01" .. "Kum. 12" until a load with one
    // fiscal year names the months.
    QStringList m_monthCaptions;
    void EditRow();
    void Calculate();
};
