#pragma once
// A query whose rows are written by a statement of the program (its modify
// statement, typically "execute procedure ...(:A,:B)") rather than by the
// key of a table: a post runs the statement with the record's values as its
// parameters (by field name) and then reads the row again with the refresh
// statement (its parameters from the record as well), so that the values
// the database derives show at once. Without a modify statement the query
// is read-only.
//
// A window may narrow editing to some rows: OnCanEditRow is asked for the
// current row (the one the views edit and the post writes).
#include "platform/ib/IBQuery.h"

#include <functional>

class IBModifyQuery : public IBQuery {
    Q_OBJECT
public:
    explicit IBModifyQuery(QObject* parent = nullptr);

    QString ModifySQL;
    QString RefreshSQL;
    // Whether the row (0-based) may be edited; every row when not set.
    std::function<bool(int row)> OnCanEditRow;

protected:
    QVariantList InternalPost(const QVariantList& oldValues, const QVariantList& newValues) override;
    void InternalDelete(const QVariantList& values) override;
    bool CanModifyImpl() const override;
};
