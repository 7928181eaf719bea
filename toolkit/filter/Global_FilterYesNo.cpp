/*
 * Offers the two values of a yes/no item as radio buttons. LoadYesNo has to run first, since
 * TakeOver writes YesValue or NoValue into the item remembered there and then stores it.
 */
#include "toolkit/filter/Global_FilterYesNo.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QRadioButton>
#include <QVBoxLayout>

TGlobal_FilterYesNo_Form* Global_FilterYesNo_Form = nullptr;

TGlobal_FilterYesNo_Form::TGlobal_FilterYesNo_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterYesNo_Form"), false, parent)
{
    RadioYes = new QRadioButton(QStringLiteral("Ja"), this);
    RadioYes->setObjectName(QStringLiteral("RadioYes"));
    RadioNo = new QRadioButton(QStringLiteral("Nein"), this);
    RadioNo->setObjectName(QStringLiteral("RadioNo"));
    Body()->addWidget(RadioYes);
    Body()->addWidget(RadioNo);
    FinishCreation();
}

TGlobal_FilterYesNo_Form::~TGlobal_FilterYesNo_Form()
{
    // Leaves the pointer alone if it already names another instance.
    if (Global_FilterYesNo_Form == this)
        Global_FilterYesNo_Form = nullptr;
}

void TGlobal_FilterYesNo_Form::LoadYesNo(TYesNoFilter* iYesNoFilter)
{
    iActiveYesNoFilter = iYesNoFilter;
    // The choice below falls to "Nein" for any value that differs from YesValue, not just for
    // NoValue, so one button is always checked after loading.
    setWindowTitle(iYesNoFilter->Caption);
    (iYesNoFilter->Value != iYesNoFilter->YesValue ? RadioNo : RadioYes)->setChecked(true);
}

void TGlobal_FilterYesNo_Form::TakeOver()
{
    CommitEdits();
    TYesNoFilter* f = iActiveYesNoFilter;
    f->Value = RadioYes->isChecked() ? f->YesValue : f->NoValue;
    Global_FilterRegistry_Form->SaveYesNoFilterToRegistry(f);
}
