/*
 * Decides by a record's creator whether a user may delete it, and deletes to-dos under that rule.
 * The rights are read once per deletion into a list, in which each record's creator is then looked
 * up. Names are compared exactly, including case, so both the rights and the creators are trimmed
 * when read. Records the user may not delete are left in place and reported as a number at the
 * end.
 */
#include "data/rights/CreatorRights.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <algorithm>

const TDateUserRight* DateRightOf(const QList<TDateUserRight>& iRights, const QString& iUser)
{
    // The first match wins. The pointer leads into the caller's list and is valid only while that
    // list lives unchanged.
    const auto found = std::find_if(iRights.begin(), iRights.end(),
                                    [&](const TDateUserRight& row) { return row.DESUSR == iUser; });
    return found == iRights.end() ? nullptr : &*found;
}

bool MayChangeCreatedBy(const QList<TDateUserRight>& iRights, const QString& iUser, const QString& iCreator)
{
    if (iCreator.isEmpty() || iCreator == iUser)
        return true;
    // The row looked up is the creator's, not the user's. If ANNA deletes a to-do created by BERT,
    // BERT's row must carry "ReadWrite" in RIGHFR; a missing row or another value refuses.
    const TDateUserRight* row = DateRightOf(iRights, iCreator);
    return row && row->RIGHFR == QLatin1String("ReadWrite");
}

QList<int> DeleteCreatedRows(IBTransaction* iTransaction, int iMANDAT, const QString& iTable, const QString& iKey,
                             const QList<int>& iNumbers, const QString& iUser, const QList<TDateUserRight>& iRights)
{
    // The table and its key are the program's own names, never user text.
    const QString where = QStringLiteral(" A where A.MANDAT = :M and A.%1 = :N").arg(iKey);
    QList<int> skipped;
    for (int number : iNumbers) {
        const QVariantMap params{{QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), number}};
        const QList<QVariantList> rows =
            IBSQL::SelectRows(iTransaction, QStringLiteral("select A.CREUSR from ") + iTable + where, params);
        // A record that is already gone counts neither as deleted nor as skipped.
        if (rows.isEmpty())
            continue;
        // A null creator becomes an empty text here, which lets everyone delete the record.
        if (!MayChangeCreatedBy(iRights, iUser, rows.first().value(0).toString().trimmed())) {
            skipped << number;
            continue;
        }
        IBSQL::Exec(iTransaction, QStringLiteral("delete from ") + iTable + where, params);
        // Each deletion is kept at once: if 5, 6 and 7 are to go and 7 raises an error, 5 and 6
        // stay deleted.
        iTransaction->CommitRetaining();
    }
    return skipped;
}

QString ToDoDeleteSkippedText(int iSkipped)
{
    if (iSkipped <= 0)
        return {};
    return TranslateFormat(
        QStringLiteral("%s Aufgabe(n) wurden von Benutzern angelegt, für die Sie keine Schreibrechte haben."),
        {iSkipped});
}

bool AskAndDeleteToDos(const QList<int>& iAUFNUM)
{
    if (iAUFNUM.isEmpty())
        return false;
    IBTransaction* tr = MainConnector.Transaction;
    // The question names the to-do, or says how many.
    const QString what = iAUFNUM.size() == 1
        ? IBSQL::SelectValue(tr, QStringLiteral("select AUFTXT from T_TD00001 where MANDAT = :M and AUFNUM = :N"),
                             {{QStringLiteral("M"), CurrentMANDAT}, {QStringLiteral("N"), iAUFNUM.first()}})
              .toString()
        : TranslateFormat(QStringLiteral("%s Aufgaben"), {int(iAUFNUM.size())});
    if (!AskDeleteOf(what))
        return false;
    // The rights are read after the confirmation, so they are as current as possible for the
    // check.
    const QList<int> skipped = DeleteCreatedRows(tr, CurrentMANDAT, QStringLiteral("T_TD00001"), QStringLiteral("AUFNUM"),
                                                 iAUFNUM, MainConnector.User, ReadDateRights(tr, CurrentMANDAT));
    if (!skipped.isEmpty())
        ShowMessage(ToDoDeleteSkippedText(int(skipped.size())));
    // True says the user agreed, even if every to-do was skipped.
    return true;
}

QList<TDateUserRight> ReadDateRights(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL q(iTransaction);
    // Rows with only RIGHTO set are returned too, but do not satisfy MayChangeCreatedBy, which
    // tests RIGHFR.
    q.SetSQL(QStringLiteral("select distinct A.DESUSR, A.FIRNAM, A.LASNAM, A.RIGHTO, A.RIGHFR from P_UR00002A(:M) A "
                            "where A.RIGHTO in ('Read', 'ReadWrite') or A.RIGHFR = 'ReadWrite' order by A.DESUSR"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.ExecQuery();
    QList<TDateUserRight> rows;
    // The fields are filled in the order of the struct, not of the select: columns 3 and 4 come
    // before the name made from 0 to 2.
    while (q.Next())
        rows << TDateUserRight{q.Value(0).toString().trimmed(), q.Value(3).toString().trimmed(),
                               q.Value(4).toString().trimmed(), UserDisplayName(q.Value(0), q.Value(1), q.Value(2))};
    q.Close();
    return rows;
}
