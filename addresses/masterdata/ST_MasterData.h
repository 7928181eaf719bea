#pragma once
// The base of the master-data windows over code tables: one tab per code
// table of the main data module, read-only in the grid, several rows
// selectable, the key hidden and the text shown (sorted by it unless the
// tab keeps the table's order). New and changed codes go through the tab's
// code-table dialog; deleting asks first, naming how many rows still use
// the codes; searching runs over the tab's text column.
#include "data/services/MasterDataForm.h"

#include <QList>

class TGridTableView;

// A tab: its caption, the code-table dialog's unit ("ST_ANREDE"), the
// columns shown beside the text and those present but hidden, and whether
// it is sorted by its text (else it keeps the table's order).
struct TCodeTableTab {
    const char* Caption;
    const char* Unit;
    QList<const char*> Shown = {};
    QList<const char*> Hidden = {};
    bool SortedByText = true;
};

class TCodeTableMasterData_Form : public TMasterDataForm {
    Q_OBJECT
public:
    ~TCodeTableMasterData_Form() override;

    // The view of a tab (tab 0 of the address window is "Grid1ANREDEView")
    // and the code-table dialog's unit of a tab ("ST_ANREDE").
    TGridTableView* View(int tab) const;
    QString DialogUnit(int tab) const;

protected:
    // The tabs in their order; the page layout's orientation (0 portrait,
    // 1 landscape); the window centred when asked.
    TCodeTableMasterData_Form(const QString& formName, const QString& caption, const QList<TCodeTableTab>& tabs,
                              int orientation, bool tabsOnTop, QWidget* parent);

    void FindRecord() override;
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecords() override;

private:
    QList<TCodeTableTab> m_tabs;
};
