/*
 * Runs the operation and the activity editor modally: each call loads the item first, shows the
 * editor once the load has succeeded, and leaves the returned result in LastDialogResult as well.
 */
#include "projects/editors/PJ_ItemEditors.h"

#include "platform/forms/Forms.h"
#include "projects/editors/PJ_EditTAETIG.h"
#include "projects/editors/PJ_EditVORGAN.h"

int EditProjectOperation(QWidget* iParent, int iPITNUM, const QString& iREFTXT)
{
    TPJ_EditVORGAN_Form editor(iParent);
    if (!editor.LoadVORGAN(iPITNUM, iREFTXT)) {
        LastDialogResult = DialogResult::Cancelled;
        return LastDialogResult;
    }
    editor.exec();
    LastDialogResult = editor.Result();
    return LastDialogResult;
}

int EditProjectActivity(QWidget* iParent, int iPITNUM, bool iAllowDates, const QString& iREFTXT)
{
    TPJ_EditTAETIG_Form editor(iParent);
    // LoadTAETIG takes the opposite flag, so iAllowDates true goes in as false.
    if (!editor.LoadTAETIG(iPITNUM, !iAllowDates, iREFTXT)) {
        LastDialogResult = DialogResult::Cancelled;
        return LastDialogResult;
    }
    editor.exec();
    LastDialogResult = editor.Result();
    return LastDialogResult;
}
