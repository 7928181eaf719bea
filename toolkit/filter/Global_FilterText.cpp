/*
 * Edits the pattern of a text item in one line: LoadText remembers the item and shows its text,
 * and TakeOver checks the input, puts it into the item and stores it.
 */
#include "toolkit/filter/Global_FilterText.h"

#include "core/util/Global_Input.h"
#include "platform/ib/IBError.h"
#include "platform/ib/SqlText.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"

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
    // Keeps the input within the longest literal the SQL text may hold.
    EditText->setMaxLength(IBMaxLiteralChars);
    Body()->addWidget(EditText);
    FinishCreation();
}

TGlobal_FilterText_Form::~TGlobal_FilterText_Form()
{
    // Another instance registered in the meantime is not cleared.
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
    // Pending input is committed before the text is checked and read.
    CommitEdits();
    // A text that cannot stand in the filter's SQL is refused before it is
    // stored; the dialog stays open with it.
    const QString problem = IBTextProblem(EditText->text());
    // Thrown before the assignment, so the item keeps its former ValueText.
    if (!problem.isEmpty())
        throw EIBError(problem);
    iActiveTextFilter->ValueText = EditText->text();
    Global_FilterRegistry_Form->SaveTextFilterToRegistry(iActiveTextFilter);
}
