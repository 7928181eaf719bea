#pragma once
// The actions of the mail window on the mails selected in its grid: delete
// (into "Gelöscht", or for good from there), "Alles löschen", mark unread,
// colour, rating, clearing the answered and forwarded marks, saving a mail as
// a message file, storing it as a document, and dropping mails onto a folder
// of the tree. They work on the store (UN_MailLocal_Form) and on a list of
// the mails concerned; the window collects that list from its grid, asks
// through these functions and reloads its grid afterwards.
//
// Only local folders are handled here; the mailboxes of IMAP accounts have
// their own moves, deletion flags and purge.
#include "mail/store/MailList.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDataSet;
class TGridTableView;

// A folder of the tree as the actions need it (a row of the store's folder
// table dxMemFolder).
struct TMailFolderInfo {
    int EMANUM = 0;  // the mail account; 0 for the local store
    int IDENTI = 0;  // the folder number
    int PARENT = 0;  // the parent folder; -1 for "Lokal" and an account's root
    QString FOLPAT;  // the mailbox path of an IMAP folder
};

// The folder table's current row, or the row of the folder number given
// (a default info when the folder is not there).
TMailFolderInfo CurrentMailFolderInfo();
TMailFolderInfo MailFolderInfo(int iIDENTI);

// The mails of the grid view: with iAll every row is selected first; without
// a selection the focused row alone; else the selected rows in the order of
// the selection, group rows left out. The view's dataset gives EMAFIL and
// EMAFOL.
TMailListArray CollectSelectedMails(TGridTableView* iView, bool iAll);

// --- delete ------------------------------------------------------------------

// Whether deleting asks first: in "Gelöscht", in find mode and for
// "Alles löschen".
bool DeleteMailsAsks(int iCurrentFolder, bool iFindMode, bool iAll);
// Asks "Wirklich löschen?" when DeleteMailsAsks says so; true to go on.
bool ConfirmDeleteMails(int iCurrentFolder, bool iFindMode, bool iAll);
// Deletes local mails: a mail outside "Gelöscht" moves there, one in it is
// removed with its file. oFolderList gets every touched folder (the mails'
// folders and "Gelöscht"), whose unread counts are then recounted. The index
// is saved at once when the current folder is "Gelöscht" outside find mode.
// Returns the mails deleted or moved.
int DeleteLocalMails(const TMailListArray& iMailList, int iCurrentFolder, bool iFindMode, QStringList& oFolderList);

// --- marks ---------------------------------------------------------------------

// Marks local read mails unread; each raises its folder's unread count.
// Returns the mails changed (an unread mail or one without index row: none).
int SetLocalMailsUnread(const TMailListArray& iMailList);

// The colour dialog preset with iEMACOL, red when 0; true and oColor on OK.
bool AskMailColor(int iEMACOL, int& oColor);
// The rating dialog preset with iEMABEW; true and oStars on OK.
bool AskMailRating(int iEMABEW, int& oStars);
// "Wirklich zurücksetzen?"; true for Yes.
bool AskResetAnsweredForwarded();

// Set the colour (EMACOL), the rating (EMABEW) or clear the answered and
// forwarded marks (EMAANT, EMAWEI = 'F') of the mails in the store's index.
// A grid table other than the index (iGridTable, may be null) gets the same
// values in its rows; its current row stays. Mails without index row are
// passed over. The index is written at the store's next save. Returns the
// mails changed.
int SetMailsColor(const TMailListArray& iMailList, int iColor, TDataSet* iGridTable = nullptr);
int SetMailsRating(const TMailListArray& iMailList, int iStars, TDataSet* iGridTable = nullptr);
int ResetMailsAnsweredForwarded(const TMailListArray& iMailList, TDataSet* iGridTable = nullptr);

// The whole menu actions on the grid view's selection (local mails; an IMAP
// mail focused gives "Bei IMAP nicht möglich."; nothing without a focused
// row): ask, then set. True when something was changed.
bool ChangeSelectedMailsColor(TGridTableView* iView);
bool ChangeSelectedMailsRating(TGridTableView* iView);
bool ResetSelectedMailsAnsweredForwarded(TGridTableView* iView);

// --- files and documents ----------------------------------------------------

// The file name offered for saving a mail: the subject without the
// characters a file name may not hold (path separators among them) and
// without leading dots, + ".eml"; "E-Mail.eml" for an empty subject.
QString MailSaveFileName(const QString& iSubject);
// Copies the local mail's message file over iTarget; false when the message
// file is missing or the copy fails.
bool SaveLocalMailToFile(const QString& iEMAFIL, const QString& iTarget);
// "In Datei speichern": the save dialog preset with MailSaveFileName, then
// SaveLocalMailToFile. Nothing for an empty file name.
void SaveMailToFileDialog(const QString& iEMAFIL, const QString& iSubject);
// A mail to be stored as a document: a local message file (full path) or
// a message of an IMAP mailbox, confidential or not; CheckFrom: the
// reference is searched by the sender first.
struct TMailDocumentSource {
    QString Type = QStringLiteral("Local"); // "Local" or "IMAP"
    int EMANUM = -1;                        // the IMAP account
    QString EMAPAT;                         // the IMAP mailbox
    QString EMAFIL;                         // the file's path, or the IMAP UID
    bool VERTRA = false;
    bool CheckFrom = true;
};
// The archive's dialog that stores the mail as a document, set by its
// registration.
extern std::function<void(const TMailDocumentSource& iSource)> CreateMailDocument;
// "Als Dokument anlegen": the archive's dialog; nothing without a file.
void StoreMailAsDocument(const TMailDocumentSource& iSource);

// --- drag and drop onto the folder tree -------------------------------------

// Drops the mails onto the target folder (iSource: the current folder).
// Refused with a message: an IMAP target in find mode, a top-level target
// ("Lokal", an account's root), two IMAP accounts. Mails from or to an IMAP
// mailbox go through the IMAP module (move or copy asked; true then). Local
// to local: every mail found in the index takes the target's
// folder number; dropped onto "Archiv" it keeps its former folder in EMAARC;
// a mail already in the target stays untouched. oFolderList gets the source,
// the target and every mail's former folder; their unread counts are
// recounted and the index is saved. True when a mail moved and the index was
// saved (the window then reloads its grid when the drag ends).
bool DropMailsOnFolder(const TMailListArray& iMailList, const TMailFolderInfo& iSource,
                       const TMailFolderInfo& iTarget, bool iFindMode, QStringList& oFolderList);
