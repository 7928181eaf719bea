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
// The rows of the rights list with a right ("Read"/"ReadWrite" on the
// calendar, or "ReadWrite" on the records), by user.
QList<TDateUserRight> ReadDateRights(IBTransaction* iTransaction, int iMANDAT);
