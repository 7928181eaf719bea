/*
 * Edits the two ends of a TDateArrayFilter with the shared date edits. LoadDateArray fills them
 * from the item, and TakeOver writes both back before it saves the item to the settings.
 */
#include "toolkit/filter/Global_FilterDateArray.h"

#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

TGlobal_FilterDateArray_Form* Global_FilterDateArray_Form = nullptr;

TGlobal_FilterDateArray_Form::TGlobal_FilterDateArray_Form(QWidget* parent)
    : TGlobal_FilterValue_Form(QStringLiteral("Global_FilterDateArray_Form"), false, parent)
{
    auto* form = new QFormLayout;
    // The three flags give each edit the buttons Löschen, Heute and Jetzt.
    QWidget* start = NewFilterDateEdit(this, QStringLiteral("EditStart"), true, true, true);
    QWidget* end = NewFilterDateEdit(this, QStringLiteral("EditEnd"), true, true, true);
    EditStart = FilterDateEditOf(start);
    EditEnd = FilterDateEditOf(end);
    auto* labelStart = new QLabel(QStringLiteral("Start"), this);
    labelStart->setObjectName(QStringLiteral("LabelStart"));
    auto* labelEnd = new QLabel(QStringLiteral("Ende"), this);
    labelEnd->setObjectName(QStringLiteral("LabelEnd"));
    form->addRow(labelStart, start);
    form->addRow(labelEnd, end);
    Body()->addLayout(form);
    FinishCreation();
}

TGlobal_FilterDateArray_Form::~TGlobal_FilterDateArray_Form()
{
    if (Global_FilterDateArray_Form == this)
        Global_FilterDateArray_Form = nullptr;
}

void TGlobal_FilterDateArray_Form::LoadDateArray(TDateArrayFilter* iDateArrayFilter)
{
    iActiveDateArrayFilter = iDateArrayFilter;
    setWindowTitle(iDateArrayFilter->Caption);
    // Each end is set by itself, so one may be empty, shown as a blank field, while the other
    // holds a date.
    SetFilterEditDate(EditStart, iDateArrayFilter->ValueStart);
    SetFilterEditDate(EditEnd, iDateArrayFilter->ValueEnd);
}

void TGlobal_FilterDateArray_Form::TakeOver()
{
    // Pending input has to be committed before the two edits are read.
    CommitEdits();
    // A blank field comes back as an invalid QDate, which is how the item holds an open end.
    iActiveDateArrayFilter->ValueStart = FilterEditDate(EditStart);
    iActiveDateArrayFilter->ValueEnd = FilterEditDate(EditEnd);
    Global_FilterRegistry_Form->SaveDateArrayFilterToRegistry(iActiveDateArrayFilter);
}
