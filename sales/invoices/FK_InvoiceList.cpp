/*
 * Wires the shared invoice list into a form: the constructor builds the list before loading it,
 * and keys and closing reach TForm only after the list code has had its say.
 */
#include "sales/invoices/FK_InvoiceList.h"

#include "core/language/Translation.h"

#include <QKeyEvent>

TFK_InvoiceList_Form::TFK_InvoiceList_Form(QWidget* parent) : TForm(parent), TInvoiceListWindow(this, true)
{
    setObjectName(QStringLiteral("FK_InvoiceList_Form"));
    SetCaption(TranslateText(QStringLiteral("Angebote und Rechnungen")));
    SetMaximized(true);
    BuildInvoiceList();
    ReloadOrCloseList();
}

TFK_InvoiceList_Form::~TFK_InvoiceList_Form() = default;

void TFK_InvoiceList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TFK_InvoiceList_Form::FormClose()
{
    // On false the form's own closing does not run.
    if (CloseListWindow())
        TForm::FormClose();
}
