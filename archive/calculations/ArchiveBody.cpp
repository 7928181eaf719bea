/*
 * Reads, writes and filters archive bodies with one set of statements for calculations and texts:
 * a TBodyKind supplies the table and column names, the caller the transaction, and committing is
 * left to the caller.
 */
#include "archive/calculations/ArchiveBody.h"

#include "platform/ib/IBSQL.h"

namespace Archive {

// The values fill TBodyKind by position, so their order must follow its fields.
const TBodyKind CalculationKind = {"T_KA00001", "T_KA00002", "KALNUM", "KALFIL", "KALTXT", "KALDAT", "KAL"};
const TBodyKind TextKind = {"T_TX00001", "T_TX00002", "TEXNUM", "TEXFIL", "TEXTXT", "TEXDAT", "TEX"};

std::optional<QVariant> ReadBody(IBTransaction* iTransaction, const TBodyKind& iKind, int iMANDAT, int iNumber)
{
    // Names cannot be bound as parameters and are put into the text from the constants above;
    // tenant and number are bound.
    const QList<QVariantList> rows = IBSQL::SelectRows(
        iTransaction,
        QStringLiteral("select %1 from %2 where MANDAT = :MANDAT and %3 = :NUMBER")
            .arg(QLatin1String(iKind.Body), QLatin1String(iKind.BodyTable), QLatin1String(iKind.Key)),
        {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("NUMBER"), iNumber}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(0);
}

void StoreBody(IBTransaction* iTransaction, const TBodyKind& iKind, int iMANDAT, int iNumber, const QVariant& iBody)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("update or insert into %1 (MANDAT, %2, %3) values (:MANDAT, :NUMBER, :BODY) "
                               "matching (MANDAT, %2)")
                    .arg(QLatin1String(iKind.BodyTable), QLatin1String(iKind.Key), QLatin1String(iKind.Body)),
                {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("NUMBER"), iNumber}, {QStringLiteral("BODY"), iBody}});
}

QString TemplateFilter(const TBodyKind& iKind, const QString& iMANDATFilter, int iNumber,
                       const QString& iConfidentialFilter)
{
    // For calculation 7 this gives iMANDATFilter, then " and ISVORL = 'T' and KALNUM <> 7 ". The
    // tenant filter must not be empty, and a confidential filter has to bring its own "and".
    return iMANDATFilter + QStringLiteral(" and ISVORL = 'T' and ") + QLatin1String(iKind.Key) + QStringLiteral(" <> ")
           + QString::number(iNumber) + QLatin1Char(' ') + iConfidentialFilter;
}

} // namespace Archive
