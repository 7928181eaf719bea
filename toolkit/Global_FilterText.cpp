/*
 * Lets the user edit the value of one text filter in a single line edit placed in the shared
 * filter value form. LoadText must run before TakeOver, because it stores the filter that TakeOver
 * writes to and saves in the registry.
 */
#include "toolkit/Global_FilterText.h"

#include "core/Global_Input.h"
#include "toolkit/Global_Filter.h"
#include "toolkit/Global_FilterRegistry.h"

#include <QLineEdit>
#include <QVBoxLayout>

TGlobal_FilterText_Form* Global_FilterText_Form = nullptr;

TGlobal_FilterText_Form::TGlobal_FilterText_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterText_Form"), false, parent)
{
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setMinimumWidth(240);
    InstallCheckSQLKey(EditText);
    Body()->addWidget(EditText);
    FinishCreation();
}

TGlobal_FilterText_Form::~TGlobal_FilterText_Form()
{
    // Reset only when it points at this form, so destroying another instance leaves the pointer
    // alone.
    if (Global_FilterText_Form == this)
        Global_FilterText_Form = nullptr;
}

void TGlobal_FilterText_Form::LoadText(TTextFilter* iTextFilter)
{
    iActiveTextFilter = iTextFilter;
    setWindowTitle(iTextFilter->Caption);
    EditText->setText(iTextFilter->ValueText);
}

void TGlobal_FilterText_Form::TakeOver()
{
    CommitEdits();
    iActiveTextFilter->ValueText = EditText->text();
    Global_FilterRegistry_Form->SaveTextFilterToRegistry(iActiveTextFilter);
}
