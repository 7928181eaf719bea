#pragma once
// What the list windows of the turnover plan and of the personnel-cost plan
// share: the rows of the plan (one per subject, plan state and fiscal year)
// with their twelve months and running totals and the sums below, narrowed
// by the filter items and by a search in the names; "Einfügen" adds
// subjects as rows, "Ändern" opens the row editor, "Löschen" deletes rows,
// "Extras" fixes and frees all rows shown and "Rechnen" starts the
// assistant "Planung rechnen" for the plan. A register of the list window
// base. A window derives, builds its table's extras and calls BuildPlanList.
#include "platform/forms/Forms.h"
#include "sales/planning/FI_PlanModel.h"
#include "toolkit/list/ListWindowBase.h"

#include <functional>

class IBTable;
class QLineEdit;
class QMenu;
class TDataSource;
class TGridBandedTableView;
class TGridColumn;

class TFI_PlanList : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    ~TFI_PlanList() override;

    TGridBandedTableView* Grid1View = nullptr;
    IBTable* PlanRows = nullptr; // the plan's table, named as it
    TDataSource* DataSourcePlan = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    QMenu* PopupExtras = nullptr;

    // Reads the list with the filter values and the search text as they are.
    void LoadPlanList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    struct TLayout {
        Planning::TPlan Plan;
        const char* FormName;    // "FI_TurnoverList_Form"
        const char* Caption;     // "Umsatzplanung"
        const char* SearchLabel; // "Name/Firma suchen"
        int SearchLength;
        const char* CalcType;    // the assistant's plan: "Turnover", "User"
        // The fields' labels beside the months ("ZUSTXT" "Zustand").
        QList<std::pair<const char*, const char*>> Labels;
    };
    TFI_PlanList(const TLayout& iLayout, QWidget* parent);
    // The columns, the panel, the search box and the filter strip; the list
    // read when the automatic update is on.
    void BuildPlanList();

    using TAddColumn = std::function<TGridColumn*(const QString& iField, int iBand, bool iShown)>;
    // The fixed band's columns before "Fixiert"; the column the footer counts.
    virtual QString AddHeadColumns(const TAddColumn& iAdd) = 0;
    virtual QList<TFilterItem*> PlanFilterItems() const = 0;
    // The table's Filter: iBase and the name condition of the search text.
    virtual void SetNameFilter(const QString& iBase, const QString& iText) = 0;
    // "Einfügen" (after the right was checked): the add dialog with the
    // chosen state (-1 unless one) and year (empty unless one).
    virtual void AddRows(int iZUSTAN, const QString& iGSJAHR) = 0;
    // "Ändern": the row editor of row iNumber, modal.
    virtual void EditRow(int iNumber) = 0;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadPlanList(); }
    QStringList ListKeyColumns() const override;
    void ListTableOpened(TDataSet* iDataSet) override;

private:
    void SetMonthCaptions();
    // The caption of a month column ("MON_01", "KUM_12") for the fiscal
    // year chosen; empty for another column.
    QString MonthCaption(const QString& iColumn) const;
    bool HasCurrent() const;
    void AddClick();
    void EditClick();
    void Calculate();
    TLayout m_layout;
    // "Mon. 01" .. "Mon. 12", "Kum. 01" .. "Kum. 12" until a load with one
    // fiscal year names the months.
    QStringList m_monthCaptions;
};
