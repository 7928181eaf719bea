#pragma once
// The statements and filter texts of the reference pickers, without a
// window: the contact picker's select, the filters of the project, invoice
// and activity tables, the kind of offer or invoice a tab shows. The search
// text enters only through NameSearchFilter (quoted); the filter items bring
// their own fragments; numbers are written by the program.
#include <QList>
#include <QString>

class TFilterItem;

// The kinds of reference an appointment or a to-do holds.
namespace ReferenceKind {
inline const QString Contact = QStringLiteral("KON");
inline const QString Project = QStringLiteral("PRJ");
inline const QString Invoice = QStringLiteral("FAK");
inline const QString None = QStringLiteral("ALL");
} // namespace ReferenceKind

// The contact picker's select: the tenant's contacts joined with their
// addresses (A contacts, B addresses), narrowed by the name search over the
// address's first, last and company name and the items' QueryA fragments.
QString ReferenceContactSelect(int iMANDAT, const QString& iSearch, const QList<TFilterItem*>& iItems);

// The project picker's table filter: MANDATFilter, the name search over
// VORNAM, NACNAM, FIRNAM and PRJTXT, the items' Query fragments.
QString ReferenceProjectFilter(const QString& iSearch, const QList<TFilterItem*>& iItems);

// The offer or invoice kind of the invoice picker's tab: "ANG" for the first
// tab, "REC" for any other.
QString ReferenceInvoiceKind(int iTab);
// The invoice picker's table filter: MANDATFilter, the kind, the name search
// over VORNAM, NACNAM, FIRNAM and ZUONUM, the items' Query fragments.
QString ReferenceInvoiceFilter(const QString& iFAKTYP, const QString& iSearch, const QList<TFilterItem*>& iItems);

// The activity picker's table filter: the items of one project.
QString ReferenceProjectItemFilter(int iPRJNUM);

// The status word and picture of an offer or invoice status ("REC_OFF" ...);
// an empty word and -1 for another code.
struct TInvoiceStatus {
    QString Code;
    QString Text;
    int Picture = -1;
};
const QList<TInvoiceStatus>& InvoiceStatuses();
