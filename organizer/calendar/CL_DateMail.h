#pragma once
// The notification mail of an appointment to its other internal
// participants: sent when the editor closes with OK after a change and the
// user may send information mails (UserINFSEN). A new appointment is
// announced as "Neuer Termin", a changed one as "Termin geändert".
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class IBTransaction;

// What the mail says of the appointment.
struct TDateMailFacts {
    bool New = true;
    QString Caption;
    QString Location;
    QDateTime Start;
    QDateTime Finish;
    bool AllDay = false;
    bool Series = false;
    QStringList Participants; // the participating users
    QString Notes;            // plain text
};

// A recipient: a user of the users table (T_UR00001).
struct TDateMailUser {
    QString SYSUSR;
    QString EMAADR;
    bool INFREC = false;
};

struct TDateMail {
    QString To; // the recipients' addresses, joined by ";"
    QString Subject;
    QString Text;
};

// The mail: recipients are the participants other than iUser whose address
// holds an at sign and who want information mails (INFREC); no recipient,
// no mail (To empty).
TDateMail DateMail(const TDateMailFacts& iFacts, const QList<TDateMailUser>& iUsers, const QString& iUser);
// The users table's users with their mail address and choice.
QList<TDateMailUser> ReadDateMailUsers(IBTransaction* iTransaction);
// Hands the mail to the program's composer (modal) or, by the setting
// Mail\UseInternal, to the system's mail program; nothing without recipients.
void SendDateMail(const TDateMail& iMail);
