#include "addresses/address/AD_AddressWindows.h"

#include "core/language/Translation.h"

TAddressWindow ShowAddressHistoryWindow;
TAddressWindow ShowAddressContactsWindow;
TAddressWindow ShowPersonListWindow;
TReferenceWindow ShowReferenceWindow;

void OpenAddressWindow(const TAddressWindow& iWindow, QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    if (iWindow)
        iWindow(iParent, iCaption, iADRNUM);
    else
        ShowNotAvailable();
}

void OpenReferenceWindow(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM, const QString& iACTTAB)
{
    if (ShowReferenceWindow)
        ShowReferenceWindow(iParent, iREFTYP, iREFNUM, iADRNUM, iACTTAB);
    else
        ShowNotAvailable();
}
