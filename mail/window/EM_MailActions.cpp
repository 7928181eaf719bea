#include "mail/window/EM_MailActions.h"

TMailFolderInfo CurrentMailFolderInfo() { return {}; }
TMailFolderInfo MailFolderInfo(int) { return {}; }
TMailListArray CollectSelectedMails(TGridTableView*, bool) { return {}; }
bool DeleteMailsAsks(int, bool, bool) { return false; }
bool ConfirmDeleteMails(int, bool, bool) { return false; }
int DeleteLocalMails(const TMailListArray&, int, bool, QStringList&) { return 0; }
int SetLocalMailsUnread(const TMailListArray&) { return 0; }
bool AskMailColor(int, int&) { return false; }
bool AskMailRating(int, int&) { return false; }
bool AskResetAnsweredForwarded() { return false; }
int SetMailsColor(const TMailListArray&, int, TDataSet*) { return 0; }
int SetMailsRating(const TMailListArray&, int, TDataSet*) { return 0; }
int ResetMailsAnsweredForwarded(const TMailListArray&, TDataSet*) { return 0; }
bool ChangeSelectedMailsColor(TGridTableView*) { return false; }
bool ChangeSelectedMailsRating(TGridTableView*) { return false; }
bool ResetSelectedMailsAnsweredForwarded(TGridTableView*) { return false; }
QString MailSaveFileName(const QString&) { return {}; }
bool SaveLocalMailToFile(const QString&, const QString&) { return false; }
void SaveMailToFileDialog(const QString&, const QString&) {}
void StoreMailAsDocument(const QString&) {}
bool DropMailsOnFolder(const TMailListArray&, const TMailFolderInfo&, const TMailFolderInfo&, bool, QStringList&)
{
    return false;
}
