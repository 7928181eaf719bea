/*
 * Links an address to an appointment or a to-do in the database, or puts a mail address into a
 * rule's dataset, and words the outcome. The two database functions share one routine that checks,
 * inserts and commits; they differ in table, key column and insert text. The dataset function
 * posts its row and commits nothing itself. The summary works on two totals, which the dataset
 * function counts up itself, while the database functions return 0 or 1 per call.
 */
#include "addresses/references/CL_AddAddressQueries.h"

#include "core/language/Global_Language.h"
#include "core/util/Global_Functions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QVariantMap>

namespace {

// The shared steps: the address must exist in the tenant, the row must not.
// iInsert takes :M, :K, :A and the further values of iExtra.
int AddRow(IBTransaction* iTransaction, const QString& iTable, const QString& iKeyColumn, int iMANDAT, int iKey,
           int iADRNUM, const QString& iInsert, const QVariantMap& iExtra = {})
{
    QVariantMap params{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("A"), iADRNUM}};
    if (IBSQL::SelectValue(iTransaction, QStringLiteral("select count(*) from T_AD00001 where MANDAT = :M and ADRNUM = :A"),
                           params)
            .toInt()
        == 0)
        return 0;
    // The address check names just :M and :A, so :K joins the map here, in time for the two
    // statements that use it.
    params.insert(QStringLiteral("K"), iKey);
    // Table and column names can't be bound as parameters, so they are joined into the text; both
    // callers pass literals.
    if (IBSQL::SelectValue(iTransaction,
                           QStringLiteral("select count(*) from ") + iTable + QStringLiteral(" where MANDAT = :M and ")
                               + iKeyColumn + QStringLiteral(" = :K and ADRNUM = :A"),
                           params)
            .toInt()
        > 0)
        return 0;
    // Inserting a map overwrites equal keys, so an extra value must not be named M, K or A.
    params.insert(iExtra);
    IBSQL::Exec(iTransaction, iInsert, params);
    // Each row is committed on its own, together with anything else pending in iTransaction, which
    // stays usable for the next address.
    iTransaction->CommitRetaining();
    return 1;
}

} // namespace

int AddAddressToDate(IBTransaction* iTransaction, int iMANDAT, int iTERNUM, int iADRNUM)
{
    return AddRow(iTransaction, QStringLiteral("T_CL00002"), QStringLiteral("TERNUM"), iMANDAT, iTERNUM, iADRNUM,
                  QStringLiteral("insert into T_CL00002 (MANDAT, TERNUM, ADRNUM) values (:M, :K, :A)"));
}

int AddAddressToToDo(IBTransaction* iTransaction, int iMANDAT, int iAUFNUM, int iADRNUM, const QString& iSYSUSR)
{
    return AddRow(iTransaction, QStringLiteral("T_TD00002"), QStringLiteral("AUFNUM"), iMANDAT, iAUFNUM, iADRNUM,
                  QStringLiteral("insert into T_TD00002 (MANDAT, AUFNUM, ADRNUM, SYSUSR) values (:M, :K, :A, :U)"),
                  {{QStringLiteral("U"), iSYSUSR}});
}

void AddMailRuleAddress(TDataSet* iRULDAT, const QString& iEMAADR, int& ioConsidered, int& ioAdded)
{
    const QString address = iEMAADR.trimmed();
    if (address.isEmpty())
        return;
    ++ioConsidered;
    const int position = iRULDAT->RecNo();
    bool present = false;
    // Next runs once more after a match, so the cursor ends up past the matching entry and only
    // the flag tells the result.
    for (iRULDAT->First(); !iRULDAT->Eof() && !present; iRULDAT->Next())
        present = iRULDAT->FieldByName(QStringLiteral("RULTXT"))->AsString().compare(address, Qt::CaseInsensitive) == 0;
    if (!present) {
        iRULDAT->Append();
        iRULDAT->FieldByName(QStringLiteral("RULKEY"))->SetAsString(CreateGUIDString());
        iRULDAT->FieldByName(QStringLiteral("RULTXT"))->SetAsString(address);
        iRULDAT->FieldByName(QStringLiteral("OPERAT"))->SetAsString(QStringLiteral("="));
        iRULDAT->Post();
        ++ioAdded;
    }
    if (position > 0)
        iRULDAT->SetRecNo(position);
}

QString AddAddressSummary(int iConsidered, int iAdded)
{
    // With 5 considered and 3 added the text reports 3 inserted and 2 already present; equal
    // totals, 0 and 0 included, give an empty string.
    if (iAdded == iConsidered)
        return {};
    return TranslateFormat(QStringLiteral("%s Adresse(n) eingefügt."), {QString::number(iAdded)}) + QStringLiteral("\r\n")
         + TranslateFormat(QStringLiteral("%s Adresse(n) bereits vorhanden."), {QString::number(iConsidered - iAdded)});
}
