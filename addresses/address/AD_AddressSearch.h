#pragma once
// The name search over addresses: what the user types into "Name/Firma
// suchen" becomes a condition on T_AD00001 that the window appends to its
// filter text.
#include <QString>

class QLineEdit;
class QMenu;
class QWidget;

// The longest search text: each searched text stands between "%" signs in
// one SQL literal.
constexpr int AddressSearchMaxChars = 16381;

// The further columns the user chose in the search popup.
struct TAddressSearchOptions {
    bool STELLE = false; // PopupSTELLE
    bool NOTICE = false; // PopupNOTICE
    bool TAPNUM = false; // PopupTAPNUM
    bool ORTTXT = false; // PopupORTTXT: ORT_01 and ORT_02
    bool PLZNUM = false; // PopupPLZNUM: PLZ_01 and PLZ_02
    bool ADRNUM = false; // PopupADRNUM: the number written as text
};

// The filter part of an empty search: restricts nothing, keeps the filter
// text's shape.
QString EmptyNameFilter();

// One " and (...)" group true when first name, last name or company contains
// iText ignoring case, or one of the chosen columns does. iText enters the
// SQL only quoted.
QString AddressSearchGroup(const QString& iText, const TAddressSearchOptions& iOptions);

// The address list's form: trimmed, ";" counted as ",", one
// group per item (empty items included); empty text gives the empty search.
// The text is not upper-cased here: the database folds both sides of the
// comparison by its own rule (Qt would turn "ß" into "SS", the database keeps
// "ß").
QString AddressSearchFilterWords(const QString& iText, const TAddressSearchOptions& iOptions);

// The choosers' form: the text as it stands gives one group; an empty edit
// gives the empty search.
QString AddressSearchFilterWhole(const QString& iText, const TAddressSearchOptions& iOptions);

// A search edit "Name/Firma suchen": typed quotes are refused and the text
// is held to AddressSearchMaxChars.
void PrepareAddressSearchEdit(QLineEdit* iEdit);

// The search option popup: six check items (PopupSTELLE .. PopupADRNUM) in
// three blocks separated by lines, ticked as ioOptions says; a click toggles
// the item and its flag in ioOptions, which must outlive the menu.
QMenu* CreateAddressSearchPopup(QWidget* iParent, TAddressSearchOptions* ioOptions);
// Ticks the items of such a popup as the options say.
void ShowAddressSearchOptions(QMenu* iPopup, const TAddressSearchOptions& iOptions);
