#pragma once
// The personnel-cost plan (T_FI00020) without a window: the name search of
// the list and of the user chooser, and adding users as rows of a plan
// state and fiscal year.
#include <QList>
#include <QString>

class IBTable;
class IBTransaction;

namespace Planning {

// The name condition of a search text over SYSUSR, without regard to case,
// with the text as the parameter NAMEFILTER; the comment " /* NameFilter */"
// for an empty text.
QString PayNameCondition(const QString& iText);
// Sets iTable's Filter to iBase followed by the name condition, and its
// parameter.
void SetPayNameFilter(IBTable* iTable, const QString& iBase, const QString& iText);

struct TAddedUsers {
    int Inserted = 0;
    int Present = 0;
};
// Adds a row of the state and year for each user that has none yet, each
// committed (retaining) at once; users that have one are counted.
TAddedUsers AddPayUsers(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                        const QStringList& iUsers);
// Empty when every user was added, else "%s Mitarbeiter eingefügt." and
// "%s Mitarbeiter bereits vorhanden." on two lines, translated.
QString AddedUsersMessage(const TAddedUsers& iAdded);

} // namespace Planning
