#pragma once
// The body of an archive record without a window: a calculation's workbook
// (T_KA00002.KALFIL, an .xlsx stream) and a text's rich text
// (T_TX00002.TEXFIL, RTF) live in a second table, one row per record.
// - Storing replaces the row in one statement (updated, or inserted when
//   there is none): a failure leaves the stored body as it was.
// - Deleting the record deletes its body (the database's trigger).
// - The templates a record may copy from: the tenant's templates but the
//   record itself, confidential ones only for those who may see them.
#include <QString>
#include <QVariant>

#include <optional>

class IBTransaction;

namespace Archive {

// One kind of archive record with a body.
struct TBodyKind {
    const char* Table;      // "T_KA00001"
    const char* BodyTable;  // "T_KA00002"
    const char* Key;        // "KALNUM"
    const char* Body;       // "KALFIL"
    const char* Title;      // "KALTXT"
    const char* Date;       // "KALDAT"
    const char* FolderKind; // "KAL"
};
extern const TBodyKind CalculationKind;
extern const TBodyKind TextKind;

// The stored body of record iNumber (a workbook as bytes, a text as text;
// null when the row holds none); nothing when it has no row.
std::optional<QVariant> ReadBody(IBTransaction* iTransaction, const TBodyKind& iKind, int iMANDAT, int iNumber);
// Replaces (or inserts) the body of record iNumber in one statement.
void StoreBody(IBTransaction* iTransaction, const TBodyKind& iKind, int iMANDAT, int iNumber, const QVariant& iBody);

// The filter of the templates record iNumber may copy from: iMANDATFilter,
// the template flag, every record but iNumber, then iConfidentialFilter.
QString TemplateFilter(const TBodyKind& iKind, const QString& iMANDATFilter, int iNumber,
                       const QString& iConfidentialFilter);

} // namespace Archive
