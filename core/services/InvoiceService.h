#pragma once
// Offers and invoices, which the address windows, the history windows and
// the project editor open: the editor on a record or for a new one, and the
// offers and invoices of an address or of a project.
#include <memory>

class QString;
class QWidget;

class InvoiceService {
public:
    virtual ~InvoiceService() = default;
    // The editor on record iFAKNUM, modal; the result as the editor leaves
    // it (0 when the record exists and was confirmed). iNoTERAUF disables its
    // "Termine" and "Aufgaben" (where an appointment or a to-do opens it).
    virtual int EditInvoice(QWidget* iParent, int iFAKNUM, bool iNoTERAUF) = 0;
    // The editor on a new record of the type ("ANG", "REC"), the address and
    // the project (-1 none), kind "VER", modal; its result.
    virtual int NewInvoice(QWidget* iParent, int iADRNUM, int iPRJNUM, const QString& iFAKTYP) = 0;
    // "Angebote und Rechnungen" of an address and of a project (with the
    // address a new record takes, -1 none), modal.
    virtual void ShowAddressInvoices(QWidget* iParent, const QString& iCaption, int iADRNUM) = 0;
    virtual void ShowProjectInvoices(QWidget* iParent, const QString& iCaption, int iPRJNUM, int iADRNUM) = 0;
    // The turnover chart of an address ("Angebote und Rechnungen Grafik"),
    // modal; iCaption is the address's name.
    virtual void ShowAddressTurnover(QWidget* iParent, const QString& iCaption, int iADRNUM) = 0;
};

namespace Services {
InvoiceService& Invoices();
std::unique_ptr<InvoiceService> Install(std::unique_ptr<InvoiceService> service);
}
