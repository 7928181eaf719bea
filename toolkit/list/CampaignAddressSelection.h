#pragma once
// What a list of addresses offers the campaigns' tool window: marking, in
// its table view, exactly the rows whose address belongs to a campaign
// ("Adressen in Liste auswählen"). The working window that lists addresses
// implements it; the tool window finds it on the main window's embedded
// window.
class TCampaignAddressSelection {
public:
    virtual ~TCampaignAddressSelection() = default;
    // Selects the data rows whose ADRNUM is an address of campaign
    // iKAMNUM (its contacts of the tenant) and deselects the others; a view
    // that cannot select says why.
    virtual void SelectCampaignAddresses(int iKAMNUM) = 0;
};
