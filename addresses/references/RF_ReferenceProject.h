#pragma once
// "Projekt auswählen": the projects of the tenant, narrowed by the filter
// panel and the name search; OK on a project opens the activity picker of
// that project and closes when an activity was chosen there.
#include "addresses/references/RF_ReferenceList.h"

class IBTable;

class TRF_ReferenceProject_Form : public TRF_ReferenceList_Form {
    Q_OBJECT
public:
    explicit TRF_ReferenceProject_Form(QWidget* parent = nullptr);

    // The filter items, in the panel's order and the order of their fragments.
    static QList<TFilterItem*> FilterItems();

    IBTable* T_PJ00001 = nullptr;

    void LoadList() override;

protected:
    TDataSet* ListDataSet() const override;
    void SelectCurrent() override;
};
