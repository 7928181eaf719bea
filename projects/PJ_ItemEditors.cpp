#include "projects/PJ_ItemEditors.h"

#include "core/language/Translation.h"
#include "platform/forms/Forms.h"

// Until the item editors are linked, both say so.
int EditProjectOperation(QWidget*, int, const QString&)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}

int EditProjectActivity(QWidget*, int, bool, const QString&)
{
    LastDialogResult = DialogResult::Cancelled;
    ShowNotAvailable();
    return LastDialogResult;
}
