/*
 * Connects the sales windows to the rest of the program at registration. Other subsystems call the
 * InvoiceService interface, and InvoiceWindows answers by building the matching window on the
 * stack, loading it and running it modally. Only the two editor calls return a result, and both
 * take it from Show.
 */
#include "sales/SalesRegistration.h"

#include "core/app/WorkingWindows.h"
#include "core/services/InvoiceService.h"
#include "platform/forms/Forms.h"
#include "sales/charts/FK_Turnover.h"
#include "sales/invoices/FK_InvoiceAddress.h"
#include "sales/invoices/FK_InvoiceEdit.h"
#include "sales/invoices/FK_InvoiceList.h"
#include "sales/planning/FI_Registration.h"
#include "sales/products/AR_Registration.h"

#include <QString>

namespace {

class InvoiceWindows : public InvoiceService {
public:
    int EditInvoice(QWidget* iParent, int iFAKNUM, bool iNoTERAUF) override
    {
        TFK_InvoiceEdit_Form editor(iParent);
        return Show(editor, editor.LoadFAKNUM(iFAKNUM, QString(), iNoTERAUF));
    }
    int NewInvoice(QWidget* iParent, int iADRNUM, int iPRJNUM, const QString& iFAKTYP) override
    {
        // The editor is loaded before Show runs, since LoadFAKNUM's answer decides whether it
        // appears at all.
        TFK_InvoiceEdit_Form editor(iParent);
        return Show(editor, editor.LoadFAKNUM(iADRNUM, iPRJNUM, -1, iFAKTYP, QStringLiteral("VER"), QString(),
                                              Money(), Money(), false));
    }
    void ShowAddressInvoices(QWidget* iParent, const QString& iCaption, int iADRNUM) override
    {
        TFK_InvoiceAddress_Form window(iParent);
        window.LoadADRNUM(iCaption, iADRNUM);
        window.exec();
    }
    void ShowAddressTurnover(QWidget* iParent, const QString& iCaption, int iADRNUM) override
    {
        TFK_Turnover_Form window(iParent);
        window.LoadADRNUM(iCaption, iADRNUM);
        window.exec();
    }
    void ShowProjectInvoices(QWidget* iParent, const QString& iCaption, int iPRJNUM, int iADRNUM) override
    {
        TFK_InvoiceProject_Form window(iParent);
        window.LoadPRJNUM(iCaption, iPRJNUM, iADRNUM);
        window.exec();
    }

private:
    // The editor's own result decides, never one a dialog opened from it
    // left behind.
    static int Show(TFK_InvoiceEdit_Form& iEditor, bool iOpened)
    {
        // An editor that could not load its record is never shown, and the caller gets Cancelled
        // just as if the user had backed out.
        if (iOpened)
            iEditor.exec();
        LastDialogResult = iOpened ? iEditor.Result() : DialogResult::Cancelled;
        return LastDialogResult;
    }
};

} // namespace

void RegisterSalesSubsystem()
{
    // Passes a factory rather than a window, so registering alone builds no list.
    RegisterWorkingWindow(QStringLiteral("FK_InvoiceList"), [] { return new TFK_InvoiceList_Form; });
    // Ownership goes to Services with the unique_ptr; nothing here keeps a pointer to the object.
    Services::Install(std::make_unique<InvoiceWindows>());
    RegisterProductCatalogue();
    RegisterPlanning();
}
