#pragma once
// The to-do record (T_TD00001) as the editor, the to-do lists and the
// reminders read it: remaining days and the traffic light, the numbers of
// new to-dos.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <QList>

#include <optional>

class IBTransaction;
struct TDateUserRight;

// CALC_VERTAG "Verbleibende Tage": the whole days from iToday to the due
// day (negative when overdue, 0 on the due day); none without a due date or
// when the to-do is done.
std::optional<int> RemainingDays(const QDateTime& iERLDAT, bool iISERLE, const QDate& iToday);
std::optional<int> RemainingDays(const QVariant& iERLDAT, const QVariant& iISERLE, const QDate& iToday);

// The traffic light of a to-do: '+' (green), '*' (yellow: remaining days
// above 0 and below the warning period, a null period counting 0) or '-'
// (red: due today or overdue).
QChar ToDoTrafficLight(std::optional<int> iRemainingDays, const QVariant& iVORWAR);
// The image of the symbol in the circle images: 0 green, 1 red, 2 yellow,
// 3 grey (anything else).
int ToDoTrafficLightImage(QChar iSymbol);

// The next free to-do number of the tenant (P_TD00001N).
int NextToDoNumber(IBTransaction* iTransaction, int iMANDAT);

// What the rules of a to-do read of its row.
struct TToDoFacts {
    QString CREUSR;
    QString SYSUSR;
    bool ACCEPT = false;
    bool ISERLE = false;
};

// What the logged-in user may do with an existing to-do.
struct TToDoAccess {
    bool Open = false;         // write right on the assignee
    bool Change = false;       // every field; else only "Erledigt"
    bool ChangeDone = false;   // "Erledigt"
    bool AcceptVisible = false;
    bool Accept = false;       // "Aufgabe akzeptieren" enabled
};

// iWriteRight: the user's write right on the assignee (HasUserWriteRight);
// iTableReadOnly: no insert privilege on T_TD00001; iUserACCEPT: the
// user's acceptance right. Another user's to-do may be changed only with
// the creator's RIGHFR "ReadWrite"; without it only "Erledigt" stays open
// (and nothing at all when the table is read-only). Accepting needs a to-do
// another user created for the logged-in user, not accepted, not done.
TToDoAccess ToDoAccess(const QList<TDateUserRight>& iRights, const QString& iUser, bool iWriteRight,
                       bool iTableReadOnly, bool iUserACCEPT, const TToDoFacts& iFacts);

// ACCEPT after the editor saved a change: 'T' when the assignee changed it
// himself, else accepted again only when the to-do is done. Without a change
// it stays as it was.
bool AcceptanceAfterToDoSave(bool iChanged, bool iACCEPT, const QString& iSYSUSR, bool iISERLE,
                             const QString& iUser);
// Whether the editor's close sends the notification mail: a to-do row, the
// right INFSEN, a change, another assignee and not done.
bool SendsToDoMail(bool iHasRow, bool iUserINFSEN, bool iChanged, const QString& iSYSUSR, bool iISERLE,
                   const QString& iUser);
