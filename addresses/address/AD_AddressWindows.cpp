/*
 * Keeps the window hooks as empty function objects until a registration assigns them; each opener
 * tests its hook first, reports an empty one through Services::NotInstalled and otherwise passes
 * its arguments on unchanged.
 */
#include "addresses/address/AD_AddressWindows.h"

#include "core/services/Services.h"

TAddressWindow ShowAddressHistoryWindow;
TAddressWindow ShowAddressContactsWindow;
TAddressWindow ShowPersonListWindow;
TReferenceWindow ShowReferenceWindow;

void OpenAddressWindow(const TAddressWindow& iWindow, QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    if (!iWindow)
        Services::NotInstalled("AddressWindows");
    iWindow(iParent, iCaption, iADRNUM);
}

void OpenReferenceWindow(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM, const QString& iACTTAB)
{
    if (!ShowReferenceWindow)
        Services::NotInstalled("ReferenceWindow");
    ShowReferenceWindow(iParent, iREFTYP, iREFNUM, iADRNUM, iACTTAB);
}
