#pragma once
// "Faktura auswählen": the offers ("Angebote") or the invoices
// ("Rechnungen") of the tenant, by tab, narrowed by the filter panel and the
// name search; OK gives "FAK" and the document's number.
#include "addresses/references/RF_ReferenceList.h"

class IBTable;
class QTabBar;

class TRF_ReferenceInvoice_Form : public TRF_ReferenceList_Form {
    Q_OBJECT
public:
    explicit TRF_ReferenceInvoice_Form(QWidget* parent = nullptr);

    // The filter items, in the panel's order and the order of their fragments.
    static QList<TFilterItem*> FilterItems();

    IBTable* T_FK00010 = nullptr;
    // "Angebote" (FAKTYP "ANG"), "Rechnungen" ("REC").
    QTabBar* TabControl = nullptr;

    void LoadList() override;

protected:
    TDataSet* ListDataSet() const override;
    void SelectCurrent() override;
    void StoreSettings() override;
};
