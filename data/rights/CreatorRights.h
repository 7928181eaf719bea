#pragma once
// The logged-in user's rights on the appointments and to-dos of other users,
// as the rights list P_UR00002A gives them, and the one rule by which every
// window decides whether he may change or delete a record another user
// created.
#include <QList>
#include <QString>

class IBTransaction;

// One row of the rights list: the logged-in user's rights on a user.
struct TDateUserRight {
    QString DESUSR;
    QString RIGHTO; // on the user's calendar
    QString RIGHFR; // on the records the user created
    QString Name;   // the calculated display name
};

// The row of a user, or null.
const TDateUserRight* DateRightOf(const QList<TDateUserRight>& iRights, const QString& iUser);
// Whether the user may change a record of the creator: his own (or one
// without a creator), or the creator's row with RIGHFR "ReadWrite".
bool MayChangeCreatedBy(const QList<TDateUserRight>& iRights, const QString& iUser, const QString& iCreator);
// Deletes by number, each committed, the tenant's rows of an appointment or
// to-do table (iTable with the key column iKey) that the user may change by
// MayChangeCreatedBy, reading each row's creator from the database; rows
// gone meanwhile are passed over. Every window that deletes such records
// deletes through here. Returns the numbers of the rows it left.
QList<int> DeleteCreatedRows(IBTransaction* iTransaction, int iMANDAT, const QString& iTable, const QString& iKey,
                             const QList<int>& iNumbers, const QString& iUser, const QList<TDateUserRight>& iRights);
// The to-dos iAUFNUM of the tenant deleted for the logged-in user after
// "Wirklich löschen?" (title "Bestätigung") by DeleteCreatedRows; those of
// other creators are left and counted in the message of
// ToDoDeleteSkippedText. False when none was given or the user said No.
bool AskAndDeleteToDos(const QList<int>& iAUFNUM);
// The message after a deletion of to-dos that left some; empty when none.
QString ToDoDeleteSkippedText(int iSkipped);
// The rows of the rights list with a right ("Read"/"ReadWrite" on the
// calendar, or "ReadWrite" on the records), by user.
QList<TDateUserRight> ReadDateRights(IBTransaction* iTransaction, int iMANDAT);
