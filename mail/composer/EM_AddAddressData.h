#pragma once
// The rules of the recipient picker and the address check, without windows:
// the recipient lists as texts, the e-mail column chosen in "Einfügen von",
// and the statements over the addresses and the users. The search text
// reaches the database only as the parameter NAMESEARCH (SearchParam).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBQuery;
struct TAddressSearchJoin;
class QObject;

// The recipient list a picker opens on.
enum class TMailSend { msTo, msCC, msBCC };

// The entries of a recipient text: ", " counts as ",", split at "," without
// trimming, blank entries left out, the others unchanged.
QStringList FillRecipientList(const QString& iText);
// Every entry without its commas, the entries joined by ", ".
QString JoinRecipientList(const QStringList& iEntries);
// Adds the text unless it is empty or the list holds it exactly; true when added.
bool AddRecipient(QStringList& ioList, const QString& iText);

// The values of "Einfügen von" with their captions, the default first.
QList<QPair<QString, QString>> InsertTypeItems();
// The e-mail column of an address for the chosen value: "ELY_01" takes the
// address's own choice (1 to 4: EMA_01 to EMA_04, else EMA_01).
QString MailColumnOf(const QString& iInsertType, const QVariant& iELY_01);

// The search text as the statements take it: without control characters,
// apostrophes and double quotes.
QString CleanSearchText(const QString& iText);
// The parameter of a search: "%" + text + "%".
QVariant SearchParam(const QString& iText);
// The name condition of the addresses: " and (first name, last name or
// company contains :NAMESEARCH, upper-cased)"; the empty search's comment
// when the text is empty.
QString AddressNameCondition(const QString& iText);
// The users' statement: SYSUSR, FIRNAM, LASNAM, EMAADR of T_UR00001, with a
// text those whose first name, last name or e-mail contains it.
QString UserSelectSQL(const QString& iText);
// The user's name as the picker shows it: first and last name, or the user
// name when the last name is blank.
QString UserDisplayName(const QString& iSYSUSR, const QString& iFIRNAM, const QString& iLASNAM);

// The addresses' statement: the columns of T_AD00001, the narrowing join of
// the address search with its order (the key, or the order of the search's
// candidates), the filter (tenant, private, filter items, name condition).
QString AddressSelectSQL(const QStringList& iColumns, const TAddressSearchJoin& iJoin, const QString& iFilter);

// --- the datasets of the picker and the address check
// The addresses (read-only, with CALC_NameLayout) and the users (with
// CALC_Name), made empty.
IBQuery* CreateRecipientAddressQuery(QObject* iOwner);
IBQuery* CreateRecipientUserQuery(QObject* iOwner);
// Opens the addresses of the current tenant that the user may see, with the
// filter items' conditions (iItemsFilter, as AddressListFilter adds them),
// and the name search of iText (narrowed by the address search's pieces
// when they can).
void OpenRecipientAddresses(IBQuery* iQuery, const QString& iItemsFilter, const QString& iText);
// Opens the users for the search text, every row fetched.
void OpenRecipientUsers(IBQuery* iQuery, const QString& iText);
// The recipient text of the address in row iRow: the e-mail of the column
// chosen by "Einfügen von" with first and last name; empty without e-mail.
QString AddressRecipientText(const IBQuery* iQuery, int iRow, const QString& iInsertType);
// The recipient text of the user in row iRow.
QString UserRecipientText(const IBQuery* iQuery, int iRow);
