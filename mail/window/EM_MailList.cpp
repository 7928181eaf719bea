#include "mail/window/EM_MailList.h"

#if __has_include("mail/window/EM_MailActions.h")
#include "mail/window/EM_MailActions.h"
#else
struct TMailList {
    QString EMAFIL;
    int EMAFOL = -1;
};
#endif
#include "mail/store/MailMessage.h"

#include <QColor>
#include <QVariant>

TMailType MailEditMode(int, int) { return TMailType::mtView; }
QString MailAgeGroup(const QDateTime&, const QDate&) { return {}; }
QString MailAgeDisplayText(const QString& iValue) { return iValue; }
TMailRowStyle MailRowStyle(const QString&, int, const QString&, int) { return TMailRowStyle::Default; }
QColor MailRowColor(const QVariant&) { return {}; }
void CreateMailListFields(TMemTable*) {}
void CopyIndexRowToMailList(TDataSet*, TMemTable*) {}
void FillLocalMailFolder(TDataSet*, TMemTable*, int) {}
void FindLocalMails(TDataSet*, TMemTable*, const QString&, const TMailFindOptions&, int, int) {}
bool FolderAcceptsSubfolders(int) { return true; }
bool IsUserFolder(int) { return false; }

TEM_MailList_Form::TEM_MailList_Form(QWidget* parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("EM_MailList_Form"));
}

TEM_MailList_Form::~TEM_MailList_Form() = default;

void TEM_MailList_Form::LoadMailFolder(bool iGotoFirst, bool iLoadMail) { LoadMailFolder(iGotoFirst, iLoadMail, -1, false); }
void TEM_MailList_Form::LoadMailFolder(bool, bool, int, bool) {}
void TEM_MailList_Form::ExpandFolderWithUnread() {}
void TEM_MailList_Form::ClearPreview() {}
void TEM_MailList_Form::ShowMail() {}
void TEM_MailList_Form::FindMails(bool, bool, int) {}
void TEM_MailList_Form::GoToMailFolder(int, const QString&) {}
void TEM_MailList_Form::SyncFolderToMail() {}
bool TEM_MailList_Form::PreviewVisible() const { return false; }
void TEM_MailList_Form::AdvFunctionPanelAnchorClick(const QString&) {}
void TEM_MailList_Form::EditMail() {}
void TEM_MailList_Form::OpenMailInComposer(TMailType) {}
void TEM_MailList_Form::CreateFolder() {}
void TEM_MailList_Form::EditFolder() {}
void TEM_MailList_Form::DeleteFolder() {}
void TEM_MailList_Form::FormClose() { TForm::FormClose(); }
void TEM_MailList_Form::FormKeyDown(QKeyEvent* event) { TForm::FormKeyDown(event); }
void TEM_MailList_Form::showEvent(QShowEvent* event) { TForm::showEvent(event); }
