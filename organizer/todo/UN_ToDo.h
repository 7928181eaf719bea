#pragma once
// The notification mail of a to-do to its assignee.

// Tells the assignee of to-do iAUFNUM about it by mail (the composer with
// Mail\UseInternal, else a mailto: link): only with the right INFSEN, for a
// to-do of another user that is not done, when the assignee wants mails
// (INFREC) and has a mail address.
void SendToDoMail(int iAUFNUM);
