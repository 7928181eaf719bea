#pragma once
// The turnover plan (T_FI00010) without a window: the name search of the
// list and of the address chooser, and adding addresses as rows of a plan
// state, fiscal year and business area.
#include <QList>
#include <QString>

class IBTable;
class IBTransaction;
class TParam;

namespace Planning {

// The name condition of a search text: " and (upper(VORNAM) like ... or
// upper(NACNAM) ... or upper(FIRNAM) ...)" with the text as the parameter
// NAMEFILTER ("%" + text + "%"), or the comment " /* NameFilter */" for an
// empty text. The text reaches the database only as the parameter.
QString TurnoverNameCondition(const QString& iText);
// The parameter of the name condition; none for an empty text.
QList<TParam> TurnoverNameParams(const QString& iText);
// Sets iTable's Filter to iBase followed by the name condition, and its
// parameters.
void SetTurnoverNameFilter(IBTable* iTable, const QString& iBase, const QString& iText);

struct TAddedAddresses {
    int Inserted = 0;
    int Present = 0;
};
// Adds a row of the state, year and area for each address that has none
// yet, each committed (retaining) at once; the addresses that have one are
// counted as present. Not all-or-nothing: what was added stays.
TAddedAddresses AddTurnoverAddresses(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                                     int iGESBER, const QList<int>& iADRNUMs);
// The message after adding: empty when every address was added, else the
// two lines "%s Adresse(n) eingefügt." and "%s Adresse(n) bereits
// vorhanden.", translated.
QString AddedAddressesMessage(const TAddedAddresses& iAdded);

} // namespace Planning
