/*
 * Edits the value of a number item in a spin box. LoadNumber sets the box up from the item and
 * remembers it for TakeOver, which stores the number and saves it.
 */
#include "toolkit/filter/Global_FilterNumber.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

TGlobal_FilterNumber_Form* Global_FilterNumber_Form = nullptr;

TGlobal_FilterNumber_Form::TGlobal_FilterNumber_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterNumber_Form"), false, parent)
{
    EditNumber = new QSpinBox(this);
    EditNumber->setObjectName(QStringLiteral("EditNumber"));
    EditNumber->setAlignment(Qt::AlignRight);
    Body()->addWidget(EditNumber);
    FinishCreation();
}

TGlobal_FilterNumber_Form::~TGlobal_FilterNumber_Form()
{
    if (Global_FilterNumber_Form == this)
        Global_FilterNumber_Form = nullptr;
}

void TGlobal_FilterNumber_Form::LoadNumber(TNumberFilter* iNumberFilter)
{
    TNumberFilter* f = iNumberFilter;
    iActiveNumberFilter = f;
    setWindowTitle(f->Caption);
    // The range comes before the value because QSpinBox clamps to it: with 1 to 365, a stored 0 is
    // shown as 1.
    EditNumber->setRange(f->MinValue != 0 ? f->MinValue : INT_MIN, f->MaxValue != 0 ? f->MaxValue : INT_MAX);
    EditNumber->setSingleStep(f->SmallInc != 0 ? f->SmallInc : 1);
    // The large step goes with Page Up and Page Down.
    m_largeInc = f->LargeInc;
    EditNumber->setValue(f->ValueNumber);
}

bool TGlobal_FilterNumber_Form::DialogKey(int key)
{
    if (m_largeInc == 0 || (key != Qt::Key_PageUp && key != Qt::Key_PageDown))
        return false;
    // The spin box keeps the result in range: 360 plus a step of 10 gives 365 if that is the
    // maximum.
    EditNumber->setValue(EditNumber->value() + (key == Qt::Key_PageUp ? m_largeInc : -m_largeInc));
    return true;
}

void TGlobal_FilterNumber_Form::TakeOver()
{
    // An emptied edit means 0; the focus move would bring the old number back.
    const bool empty = EditNumber->cleanText().trimmed().isEmpty();
    CommitEdits();
    // The 0 for an emptied edit bypasses the spin box, so it is stored even when the minimum is 1.
    iActiveNumberFilter->ValueNumber = empty ? 0 : EditNumber->value();
    Global_FilterRegistry_Form->SaveNumberFilterToRegistry(iActiveNumberFilter);
}
