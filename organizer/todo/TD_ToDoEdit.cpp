#include "organizer/todo/TD_ToDoEdit.h"

#include "core/util/IBConnector.h"

TTD_ToDoEdit_Form::TTD_ToDoEdit_Form(QWidget* parent)
    : TDialogForm(parent)
{
}

TTD_ToDoEdit_Form::~TTD_ToDoEdit_Form() = default;

bool TTD_ToDoEdit_Form::LoadAUFNUM(int iAUFNUM)
{
    return LoadAUFNUM(MainConnector.User, iAUFNUM, QDateTime(QDate::currentDate(), QTime(0, 0)), {},
                      QStringLiteral("ALL"), -1);
}

bool TTD_ToDoEdit_Form::LoadAUFNUM(const QString&, int, const QDateTime&, const QList<int>&, const QString&, int)
{
    return false;
}

int ShowToDoEditor(QWidget* iParent, const TToDoEditRequest& iRequest)
{
    {
        TTD_ToDoEdit_Form form(iParent);
        if (!form.LoadAUFNUM(iRequest.SYSUSR.isEmpty() ? MainConnector.User : iRequest.SYSUSR, iRequest.AUFNUM,
                             iRequest.ERLDAT.isValid() ? iRequest.ERLDAT
                                                       : QDateTime(QDate::currentDate(), QTime(0, 0)),
                             iRequest.ADRNUM, iRequest.REFTYP, iRequest.REFNUM))
            return LastDialogResult;
        form.exec();
    }
    return LastDialogResult;
}
