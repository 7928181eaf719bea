#pragma once
// Writing a mail to an address and opening its web page, the same from the
// address list and the address editor.
#include <QString>

// The e-mail address an address uses: EMA_0n by its choice ELY_01 (1 to 4,
// any other value EMA_01) from the four columns.
QString ChosenMailAddress(int iELY_01, const QString (&iEMA)[4]);
// The web address an address opens first: WEB_01 for WLY_01 = 1, else
// WEB_02, trimmed; the other one when that is empty.
QString ChosenWebAddress(int iWLY_01, const QString& iWEB_01, const QString& iWEB_02);

// A new mail to the address: "Keine E-Mail Adresse eingetragen." when it is
// empty; the program's own composer (modal or not) with the name and the
// address as recipient, or a "mailto:" link by the setting Mail\UseInternal.
void WriteMailToAddress(const QString& iEMAADR, const QString& iVORNAM, const QString& iNACNAM, bool iModal);

// Opens a web address: "Keine Webseite eingetragen." when it is empty; only
// http and https pages (a bare host gets "http://"), anything else is
// refused with a message.
void OpenAddressWebSite(const QString& iWeb);
