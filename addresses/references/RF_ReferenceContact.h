#pragma once
// "Kontakt auswählen": the contacts of the tenant with their addresses,
// narrowed by the filter panel and the name search; OK gives "KON" and the
// contact's number.
#include "addresses/references/RF_ReferenceList.h"

class IBQuery;

class TRF_ReferenceContact_Form : public TRF_ReferenceList_Form {
    Q_OBJECT
public:
    explicit TRF_ReferenceContact_Form(QWidget* parent = nullptr);

    // The filter items, in the panel's order and in the order their
    // fragments enter the select.
    static QList<TFilterItem*> PanelItems();
    static QList<TFilterItem*> QueryItems();

    IBQuery* Q_KT00001 = nullptr;

    void LoadList() override;

protected:
    TDataSet* ListDataSet() const override;
    void SelectCurrent() override;
};
