#pragma once
// The mails an action works on, as the mail window collects them from its
// grid and hands them to the store, the IMAP module and the composer.
#include <QString>
#include <vector>

// One mail an action works on.
struct TMailList {
    QString EMAFIL;  // the message file name (an IMAP mail: its UID)
    int EMAFOL = -1; // the folder number; -1 for an IMAP mail
};
using TMailListArray = std::vector<TMailList>;
