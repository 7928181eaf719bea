#pragma once
// The name search over addresses: what the user types into "Name/Firma
// suchen" becomes a condition on T_AD00001 that the window appends to its
// filter text.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "toolkit/list/ListWindowTools.h"

class IBSQL;
class IBTable;
class IBTransaction;
class QAction;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSettings;
class QWidget;

// The longest search text: each searched text stands between "%" signs in
// one SQL literal.
constexpr int AddressSearchMaxChars = 16381;

// The most items a search of the address list's form takes: each item is a
// group of the list's statement, and the database takes the longer the more
// of them it prepares (a hundred well under a second, three hundred several
// seconds). More are refused with a message that names this number.
constexpr int AddressSearchMaxWords = 100;

// The further columns the user chose in the search popup.
struct TAddressSearchOptions {
    bool STELLE = false; // PopupSTELLE
    bool NOTICE = false; // PopupNOTICE
    bool TAPNUM = false; // PopupTAPNUM
    bool ORTTXT = false; // PopupORTTXT: ORT_01 and ORT_02
    bool PLZNUM = false; // PopupPLZNUM: PLZ_01 and PLZ_02
    bool ADRNUM = false; // PopupADRNUM: the number written as text
};

// The search form of an SQL text expression, as SQL: the database's upper()
// of it with the umlauts written plain, "ß" as "SS", and then AE, OE and UE
// as A, O and U. Two spellings of one name (Müller, Mueller, Muller; Weiß,
// Weiss) have the same search form; the search pieces are taken from it.
QString AddressSearchFold(const QString& iExpression);

// The filter part of an empty search: restricts nothing, keeps the filter
// text's shape.
QString EmptyNameFilter();

// One " and (...)" group true when first name, last name or company contains
// iText ignoring case, or one of the chosen columns does, or the search form
// of one of those (the address number and phone digits aside) holds the
// search form of iText. iText enters the SQL only quoted.
QString AddressSearchGroup(const QString& iText, const TAddressSearchOptions& iOptions);

// The name search of the reference pickers: one " and (...)" group true when
// one of iColumns (written with their table alias where the select needs
// one) contains the whole of iText ignoring case or in its search form; an
// empty text gives the empty search. iText enters the SQL only quoted.
QString NameSearchFilter(const QString& iText, const QStringList& iColumns);

// The searched items of the address list's form: the text trimmed, ";"
// counted as ",", each item trimmed (empty items included); none for an
// empty text.
QStringList AddressSearchWords(const QString& iText);
// The searched item of the choosers' form: the text as it stands; none for
// an empty text.
QStringList AddressSearchWhole(const QString& iText);

// The address list's form: one group per item of AddressSearchWords; empty
// text gives the empty search.
// The text is not upper-cased here: the database folds both sides of the
// comparison by its own rule (Qt would turn "ß" into "SS", the database keeps
// "ß").
QString AddressSearchFilterWords(const QString& iText, const TAddressSearchOptions& iOptions);

// The choosers' form: the text as it stands gives one group; an empty edit
// gives the empty search.
QString AddressSearchFilterWhole(const QString& iText, const TAddressSearchOptions& iOptions);

// The search pieces (T_AD00090) make a search fast: a join for IBTable::Join
// that narrows T_AD00001 to the addresses of tenant iMANDAT that hold every
// probed piece of one searched item (the one whose rarest piece is rarest)
// and the rarest piece of each other item or, with the option ADRNUM, carry
// the item as their number. The filter's condition still decides; every
// address that matches the item's group is among them. Order is the order
// of the rows to give the table with the join (IndexFieldNames): the key,
// read from the pieces' index where it can be, so that the first rows come
// without reading all candidates. Empty when no item can narrow the search
// (too short, a LIKE wildcard, pieces only with blanks; only common pieces
// while candidates must be sorted), or the database has no search pieces (an
// older file), does not let the user read them or its pieces are not
// complete. Pieces still to be written are written on a connection of their
// own (IBExecInBackground under AddressSearchWriterKey); until then their
// addresses are candidates.
struct TAddressSearchJoin {
    QString Join;
    QString Order = QStringLiteral("MANDAT;ADRNUM");
    bool isEmpty() const { return Join.isEmpty(); }
};
// The statements a search asks before its select (the words' search form,
// the counts of their pieces), kept prepared by a window between its
// searches: a search with as many words and pieces as the one before
// prepares them not again.
struct TAddressSearchStatements {
    TAddressSearchStatements();
    ~TAddressSearchStatements();
    TAddressSearchStatements(const TAddressSearchStatements&) = delete;
    TAddressSearchStatements& operator=(const TAddressSearchStatements&) = delete;
    std::unique_ptr<IBSQL> Words, Pieces, Common;
};
TAddressSearchJoin AddressSearchJoin(IBTransaction* iTransaction, int iMANDAT, const QStringList& iWords,
                                     const TAddressSearchOptions& iOptions, TAddressSearchStatements* iKept = nullptr);
// Gives an address table (T_AD00001) the join and its order.
void SetAddressSearchJoin(IBTable* iTable, const TAddressSearchJoin& iJoin);

QString AddressSearchWriterKey();

// A search edit "Name/Firma suchen": typed quotes are refused and the text
// is held to AddressSearchMaxChars.
void PrepareAddressSearchEdit(QLineEdit* iEdit);

// A search row of the list windows (CreateListSearchRow) whose edit is a
// search edit "Name/Firma suchen" (PrepareAddressSearchEdit).
TSearchRow CreateSearchRow(QWidget* iParent, QBoxLayout* iLayout, const QString& iLabel, bool iOptions);

// The search option popup: six check items (PopupSTELLE .. PopupADRNUM) in
// three blocks separated by lines, ticked as ioOptions says; a click toggles
// the item and its flag in ioOptions, which must outlive the menu.
QMenu* CreateAddressSearchPopup(QWidget* iParent, TAddressSearchOptions* ioOptions);
// Ticks the items of such a popup as the options say.
void ShowAddressSearchOptions(QMenu* iPopup, const TAddressSearchOptions& iOptions);

// The search options a window keeps per user in its settings section
// ("FilterSTELLE", "FilterNOTICE", "FilterTAPNUM", "FilterORTTXT",
// "FilterPLZNUM", "FilterADRNUM"; off when not stored).
void ReadAddressSearchOptions(QSettings& iReg, const QString& iSection, TAddressSearchOptions& oOptions);
void WriteAddressSearchOptions(QSettings& iReg, const QString& iSection, const TAddressSearchOptions& iOptions);
