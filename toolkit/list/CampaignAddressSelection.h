#pragma once
// What a list of addresses offers the campaigns' tool window: marking, in
// its table view, exactly the rows whose address belongs to a campaign
// ("Adressen in Liste auswählen"). The working window that lists addresses
// implements it; the tool window finds it on the main window's embedded
// window.
#include <QSet>
#include <QString>

class TDataSet;
class TGridTableView;

class TCampaignAddressSelection {
public:
    virtual ~TCampaignAddressSelection() = default;
    // Selects the data rows whose ADRNUM is an address of campaign
    // iKAMNUM (its contacts of the tenant) and deselects the others; a view
    // that cannot select says why.
    virtual void SelectCampaignAddresses(int iKAMNUM) = 0;
};

// Within one update of the view: selects every data row (not group rows)
// whose value of iKeyField in iDataSet is among iKeys, deselects the rest.
void SelectKeyRows(TGridTableView* iView, const TDataSet* iDataSet, const QString& iKeyField, const QSet<int>& iKeys);
