/*
 * Opens a bare modal window whose single button calls the attribute service directly. ShowTestForm
 * passes the global pointer to RunDialog, and the destructor resets it.
 */
#include "core/app/FM_Test.h"

#include "core/layout/Global_Layout.h"
#include "core/layout/Icons.h"
#include "core/layout/WindowHelpers.h"
#include "core/services/AttributeService.h"
#include "platform/forms/Guard.h"

#include <QPushButton>

TFM_Test_Form* FM_Test_Form = nullptr;

TFM_Test_Form::TFM_Test_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("FM_Test_Form"));
    setWindowTitle(QStringLiteral("Test"));
    resize(783, 526);
    Button1 = new QPushButton(QStringLiteral("Button1"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(16, 16, 89, 25);
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TFM_Test_Form::Button1Click));
    FormCreate();
    Layout::CentreOnScreen(this);
}

TFM_Test_Form::~TFM_Test_Form()
{
    // Leaves the pointer alone when it refers to another instance.
    if (FM_Test_Form == this)
        FM_Test_Form = nullptr;
}

void TFM_Test_Form::FormCreate()
{
    setWindowIcon(ProgramIcon(QStringLiteral("tools-wizard")));
    TGlobal_Layout_Form::SetFormStyle(this);
}

// Nothing is passed along: which address is changed depends on where the attribute data stands at
// the click.
void TFM_Test_Form::Button1Click() { Services::Attributes().SetAddressDateToday(); }

void ShowTestForm()
{
    RunDialog(FM_Test_Form, QApplication::activeWindow());
}
