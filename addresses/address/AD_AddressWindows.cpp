#include "addresses/address/AD_AddressWindows.h"

#include "core/language/Translation.h"

TAddressWindow ShowAddressHistoryWindow;
TAddressWindow ShowAddressContactsWindow;
TReferenceWindow ShowReferenceWindow;
TPersonListWindow ShowPersonListWindow;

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

void OpenPersonListWindow(QWidget* iParent, int iPARNUM, TDataSet* iDataSet)
{
    if (ShowPersonListWindow)
        ShowPersonListWindow(iParent, iPARNUM, iDataSet);
    else
        ShowNotAvailable();
}
