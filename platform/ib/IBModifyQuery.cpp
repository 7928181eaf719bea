/*
 * Writes a row through the program's own statement and hands back the values the dataset is to
 * hold afterwards. Both statements run on the dataset's active transaction, so the refresh reads
 * the change before it is committed.
 */
#include "platform/ib/IBModifyQuery.h"

#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/state/Translate.h"

IBModifyQuery::IBModifyQuery(QObject* parent) : IBQuery(parent) {}

namespace {

// The statement's parameters from the record's values, by field name.
void BindRecord(IBSQL& q, const IBModifyQuery* dataSet, const QVariantList& values)
{
    for (const QString& name : q.ParamNames()) {
        const TField* field = dataSet->FindField(name);
        // A parameter that matches no field is bound as null, without an error here.
        q.SetParam(name, field ? values.value(field->Index()) : QVariant());
    }
}

} // namespace

QVariantList IBModifyQuery::InternalPost(const QVariantList& oldValues, const QVariantList& newValues)
{
    // Unlike the inherited post, nothing is compared with the old values: the statement runs even
    // for an unchanged row, and no conflict question is asked.
    Q_UNUSED(oldValues)
    if (ModifySQL.trimmed().isEmpty())
        throw EIBError(PlatformTr(QStringLiteral("Die Datenmenge kann nicht geändert werden.")));
    IBTransaction* tr = ActiveTransaction();
    IBSQL modify(tr);
    modify.SetSQL(ModifySQL);
    BindRecord(modify, this, newValues);
    modify.ExecQuery();
    if (RefreshSQL.trimmed().isEmpty())
        return newValues;
    IBSQL refresh(tr);
    refresh.SetExactNumerics(true);
    refresh.SetSQL(RefreshSQL);
    BindRecord(refresh, this, newValues);
    refresh.ExecQuery();
    QVariantList stored = newValues;
    if (refresh.Next())
        for (int i = 0; i < DataFieldCount(); ++i) {
            // Matched by name, so the refresh may select fewer columns in another order; fields it
            // lacks, or all when no row comes, keep the posted values.
            const int column = refresh.FieldIndex(Fields()[i]->FieldName);
            if (column >= 0)
                stored[i] = refresh.Value(column);
        }
    return stored;
}

bool IBModifyQuery::CanModifyImpl() const
{
    if (ModifySQL.trimmed().isEmpty())
        return false;
    // Without a current row the callback is not asked, so it never receives a negative index.
    return !OnCanEditRow || (CurrentRow() >= 0 && OnCanEditRow(CurrentRow()));
}

void IBModifyQuery::InternalDelete(const QVariantList&)
{
    throw EIBError(PlatformTr(QStringLiteral("Die Datenmenge kann nicht geändert werden.")));
}
