#pragma once
// The notification mail of a to-do to its assignee.
#include <QDateTime>
#include <QString>

// What the mail says of a to-do.
struct TToDoMailFacts {
    QString Creator; // the user who sends it
    QString AUFTXT;
    QString AUTTXT;
    QDateTime ERLDAT;
    QString Note;    // plain text
};

// "Erstellt von: ..." CR LF CR LF "Text: ..." ... "Info: " CR LF and the note.
QString ToDoMailText(const TToDoMailFacts& iFacts);

// Tells the assignee of to-do iAUFNUM about it by mail (the composer with
// Mail\UseInternal, else a mailto: link with subject and body): only with
// the right INFSEN, for a to-do of another user that is not done, when the
// assignee wants mails (INFREC) and has a mail address.
void SendToDoMail(int iAUFNUM);
