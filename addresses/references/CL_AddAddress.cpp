#include "addresses/references/CL_AddAddress.h"

TCL_AddAddress_Form::TCL_AddAddress_Form(QWidget* parent)
    : TDialogForm(parent)
{
}

TCL_AddAddress_Form::~TCL_AddAddress_Form() = default;

void TCL_AddAddress_Form::LoadAddressDate(int iTERNUM)
{
    iAddressDest = adDate;
    iActiveTERNUM = iTERNUM;
}

void TCL_AddAddress_Form::LoadAddressToDo(int iAUFNUM, const QString& iSYSUSR)
{
    iAddressDest = adToDo;
    iActiveAUFNUM = iAUFNUM;
    iActiveSYSUSR = iSYSUSR;
}

void TCL_AddAddress_Form::LoadAddressMailRule(TDataSet* iRULDAT)
{
    iAddressDest = adMailRule;
    iActiveRULDAT = iRULDAT;
}
