/*
 * Two modal windows that list the offers and invoices of one address or of one project. Loading
 * stores the number, sets the caption and calls UpdateReport; the shared list takes its rows
 * through Restriction and makes records through NewRecord, both of which read the stored number. A
 * caller therefore runs LoadADRNUM or LoadPRJNUM before showing the window.
 */
#include "sales/invoices/FK_InvoiceAddress.h"

#include "core/language/Translation.h"
#include "core/services/InvoiceService.h"

#include <QKeyEvent>

namespace {

// The caption of a window of one address or project.
QString InvoiceOwnerCaption(const QString& iCaption)
{
    QString caption = TranslateText(QStringLiteral("Angebote und Rechnungen"));
    if (!iCaption.isEmpty())
        caption += QStringLiteral(": ") + iCaption;
    return caption;
}

} // namespace

TFK_InvoiceAddress_Form::TFK_InvoiceAddress_Form(QWidget* parent) : TDialogForm(parent), TInvoiceListWindow(this, false)
{
    setObjectName(QStringLiteral("FK_InvoiceAddress_Form"));
    setWindowTitle(QStringLiteral("Angebote und Rechnungen"));
    resize(900, 560);
    BuildInvoiceList();
}

TFK_InvoiceAddress_Form::~TFK_InvoiceAddress_Form() = default;

void TFK_InvoiceAddress_Form::LoadADRNUM(const QString& iCaption, int iADRNUM)
{
    setWindowTitle(InvoiceOwnerCaption(iCaption));
    // Set before UpdateReport, because Restriction puts this number into the filter; until then it
    // is -1.
    iActiveADRNUM = iADRNUM;
    UpdateReport();
}

QString TFK_InvoiceAddress_Form::Restriction() const
{
    // The leading " and " is needed, as the text is appended to the tenant's condition: address 12
    // gives " and ADRNUM = 12".
    return QStringLiteral(" and ADRNUM = ") + QString::number(iActiveADRNUM);
}

int TFK_InvoiceAddress_Form::NewRecord()
{
    // -1 stands for no project; the type is that of the list's active tab.
    return Services::Invoices().NewInvoice(this, iActiveADRNUM, -1, ActiveType());
}

void TFK_InvoiceAddress_Form::keyPressEvent(QKeyEvent* event)
{
    // The list gets the key first; only what it does not take reaches the dialog.
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TFK_InvoiceAddress_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}

TFK_InvoiceProject_Form::TFK_InvoiceProject_Form(QWidget* parent) : TDialogForm(parent), TInvoiceListWindow(this, false)
{
    setObjectName(QStringLiteral("FK_InvoiceProject_Form"));
    setWindowTitle(QStringLiteral("Angebote und Rechnungen"));
    resize(900, 560);
    BuildInvoiceList();
}

TFK_InvoiceProject_Form::~TFK_InvoiceProject_Form() = default;

void TFK_InvoiceProject_Form::LoadPRJNUM(const QString& iCaption, int iPRJNUM, int iADRNUM)
{
    setWindowTitle(InvoiceOwnerCaption(iCaption));
    iActivePRJNUM = iPRJNUM;
    // Not part of the restriction: it only goes to a new record, so the list may also show records
    // of the project with another address.
    iActiveADRNUM = iADRNUM;
    UpdateReport();
}

QString TFK_InvoiceProject_Form::Restriction() const
{
    return QStringLiteral(" and PRJNUM = ") + QString::number(iActivePRJNUM);
}

int TFK_InvoiceProject_Form::NewRecord()
{
    return Services::Invoices().NewInvoice(this, iActiveADRNUM, iActivePRJNUM, ActiveType());
}

// The keys of the address window: the project window handles them the same.
void TFK_InvoiceProject_Form::keyPressEvent(QKeyEvent* event)
{
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TFK_InvoiceProject_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}
