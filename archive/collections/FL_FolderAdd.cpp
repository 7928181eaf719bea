/*
 * Lets the user pick a collection and adds records to it. The choice runs on the table of the tool
 * window, so the record focused there when the dialog ends is the answer. The adding itself is
 * done by the Collections functions; the code here puts the progress window, the refreshed tool
 * window and the messages around it.
 */
#include "archive/collections/FL_FolderAdd.h"

#include "archive/collections/FL_FolderData.h"
#include "archive/collections/FL_FolderTool.h"
#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Messages.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_Select.h"

#include <memory>

int ChooseActiveFolder(QWidget* iParent)
{
    // Without the tool window (not made yet) one serves for the choice.
    std::unique_ptr<TFL_FolderTool_Form> own;
    TFL_FolderTool_Form* tool = FL_FolderTool_Form;
    if (!tool) {
        // Owned until the function returns, because the table used below belongs to this window.
        own = std::make_unique<TFL_FolderTool_Form>();
        tool = own.get();
    }
    tool->UpdateReport();
    IBTable* table = tool->T_FL00001;
    // With no open or filled table the preset is "-1", which stands for no collection.
    const QString preset = table->Active() && !table->IsEmpty()
                               ? table->FieldByName(QStringLiteral("FOLNUM"))->AsString()
                               : QStringLiteral("-1");
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(nullptr, nullptr, tool->T_FL00001_Data, QStringLiteral("FOLNUM"), preset,
                        QStringLiteral("FOLTXT"), QString(), QString(), QString(), false, false, false);
    });
    // The table is checked again after the dialog, since reading FOLNUM needs a current record.
    if (LastDialogResult != DialogResult::OK || !table->Active() || table->IsEmpty())
        return -1;
    return table->FieldByName(QStringLiteral("FOLNUM"))->AsInteger();
}

int AddRecordsToFolder(QWidget* iParent, int iFOLNUM, const QString& iREFTYP, const QList<int>& iNumbers)
{
    Collections::TFolderAddResult result;
    {
        // The inner block ends the progress window before a message appears. With 9 records the
        // second argument is true, with 10 it is false.
        TProgressBarScope bar(int(iNumbers.size()), !Collections::AddShowsProgress(int(iNumbers.size())));
        result = Collections::AddItemsToFolder(MainConnector.Transaction, CurrentMANDAT, iFOLNUM, iREFTYP, iNumbers,
                                               [&bar] { bar.NextStep(); });
    }
    if (FL_FolderTool_Form)
        FL_FolderTool_Form->UpdateReport();
    Q_UNUSED(iParent);
    if (result.Failed) {
        ShowMessage(Collections::FailedMessage(iREFTYP, result));
        return 0;
    }
    // The message is empty when all records were new, and then nothing is shown.
    if (const QString message = Collections::AddedMessage(iREFTYP, result.Tries, result.Added); !message.isEmpty())
        ShowMessage(message);
    return result.Added;
}

void ChooseFolderAndAddRecords(QWidget* iParent, const QString& iREFTYP, const QList<int>& iNumbers)
{
    if (iNumbers.isEmpty())
        return;
    const int folder = ChooseActiveFolder(iParent);
    if (folder < 0)
        return;
    AddRecordsToFolder(iParent, folder, iREFTYP, iNumbers);
}
