#include "addresses/references/RF_ReferenceSelect.h"

QString SelectedRefType;
int SelectedRefNumber = -1;

TRF_ReferenceSelect_Form::TRF_ReferenceSelect_Form(QWidget* parent)
    : TDialogForm(parent)
{
}

void TRF_ReferenceSelect_Form::ButtonOKClick() {}

void TRF_ReferenceSelect_Form::keyPressEvent(QKeyEvent* event)
{
    TDialogForm::keyPressEvent(event);
}

bool SelectReference(QWidget* parent, QString& ioREFTYP, int& ioREFNUM)
{
    Q_UNUSED(parent);
    Q_UNUSED(ioREFTYP);
    Q_UNUSED(ioREFNUM);
    return false;
}
