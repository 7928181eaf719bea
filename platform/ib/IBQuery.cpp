#include "platform/ib/IBQuery.h"
#include "platform/ib/PostConflict.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBError.h"
#include "platform/ib/SqlText.h"
#include "platform/ib/IBSQL.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QDate>
#include <QMap>
#include <QMessageBox>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <QRegularExpression>

namespace {

[[noreturn]] void Fail(const QString& text) { throw EIBError(text); }

QString Ident(const QString& name) { return IBIdentifier(name); }

IBTransaction* TransactionOf(IBTransaction* tr, IBDatabase* db)
{
    if (tr)
        return tr;
    return db ? db->DefaultTransaction : nullptr;
}

IBTransaction* Require(IBTransaction* tr)
{
    if (!tr)
        Fail(PlatformTr(QStringLiteral("Der Datenmenge ist keine Transaktion zugeordnet.")));
    return tr;
}

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

[[noreturn]] void FailRowGone()
{
    Fail(PlatformTr(QStringLiteral(
        "Der Datensatz wurde nicht gefunden. Er wurde inzwischen an einem anderen Arbeitsplatz gelöscht.")));
}

QList<QVariantList> SelectRows(IBTransaction* tr, const QString& sql, const QVariantMap& params)
{
    return IBSQL::SelectRows(tr, sql, params);
}

QStringList FirstColumn(const QList<QVariantList>& rows)
{
    QStringList out;
    for (const QVariantList& r : rows)
        out << r.value(0).toString();
    return out;
}

// The columns of a table's primary key, else of its first unique index.
QStringList TableKeyColumns(IBTransaction* tr, const QString& table)
{
    const QVariantMap params{{QStringLiteral("T"), table}};
    const QStringList primary = FirstColumn(SelectRows(
        tr,
        QStringLiteral("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                       "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                       "where c.RDB$RELATION_NAME = :T and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                       "order by s.RDB$FIELD_POSITION"),
        params));
    if (!primary.isEmpty())
        return primary;
    const QList<QVariantList> unique = SelectRows(
        tr,
        QStringLiteral("select trim(i.RDB$INDEX_NAME), trim(s.RDB$FIELD_NAME) from RDB$INDICES i "
                       "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "where i.RDB$RELATION_NAME = :T and i.RDB$UNIQUE_FLAG = 1 "
                       "and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 "
                       "order by i.RDB$INDEX_ID, s.RDB$FIELD_POSITION"),
        params);
    QStringList columns;
    for (const QVariantList& r : unique) {
        if (r.value(0) != unique.first().value(0))
            break;
        columns << r.value(1).toString();
    }
    return columns;
}

TFieldType FieldTypeOf(IBFieldType t)
{
    switch (t) {
    case IBFieldType::String: return TFieldType::ftString;
    case IBFieldType::FixedChar: return TFieldType::ftFixedChar;
    case IBFieldType::SmallInt: return TFieldType::ftSmallint;
    case IBFieldType::Integer: return TFieldType::ftInteger;
    case IBFieldType::BigInt: return TFieldType::ftLargeint;
    case IBFieldType::Float:
    case IBFieldType::Double: return TFieldType::ftFloat;
    case IBFieldType::Numeric: return TFieldType::ftBCD;
    case IBFieldType::Date: return TFieldType::ftDate;
    case IBFieldType::Time: return TFieldType::ftTime;
    case IBFieldType::TimeStamp: return TFieldType::ftDateTime;
    case IBFieldType::Memo: return TFieldType::ftMemo;
    case IBFieldType::Blob: return TFieldType::ftBlob;
    case IBFieldType::Boolean: return TFieldType::ftBoolean;
    case IBFieldType::Unknown: break;
    }
    return TFieldType::ftUnknown;
}

void BindParams(IBSQL& q, const QList<TParam>& params)
{
    const QStringList used = q.ParamNames();
    for (const TParam& p : params)
        if (used.contains(p.Name.toUpper()))
            q.SetParam(p.Name, p.Value);
}

// Binds a dataset's select parameters, then those of the values named that
// the statement uses.
void BindWith(IBSQL& q, const QList<TParam>& params, std::initializer_list<const QVariantMap*> named)
{
    BindParams(q, params);
    const QStringList used = q.ParamNames();
    for (const QVariantMap* values : named)
        for (auto it = values->cbegin(); it != values->cend(); ++it)
            if (used.contains(it.key().toUpper()))
                q.SetParam(it.key(), it.value());
}

TParam* FindParam(QList<TParam>& params, const QString& name)
{
    for (TParam& p : params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

[[noreturn]] void FailMissingParam(const QString& name)
{
    Fail(PlatformTr(QStringLiteral("Der Parameter '%1' ist nicht vorhanden.")).arg(name));
}

// "K1 = :K0 and K2 = :K1" for the key of a row, with its values as parameters.
QString KeyCondition(const TDataSet* ds, const QStringList& tableColumns, const QVariantList& values,
                     QVariantMap* params)
{
    QStringList parts;
    for (const QString& name : ds->KeyFields) {
        const int i = ds->FieldByName(name)->Index();
        const QString column = Ident(tableColumns.value(i));
        if (IsNullValue(values.value(i))) {
            parts << column + QStringLiteral(" is null");
        } else {
            const QString p = QStringLiteral("K%1").arg(params->size());
            parts << column + QStringLiteral(" = :") + p;
            params->insert(p, values.value(i));
        }
    }
    return parts.join(QStringLiteral(" and "));
}

} // namespace

void TParam::SetAsDate(const QDate& v) { Value = v; }

bool AskPostConflict(const TPostConflict& iConflict)
{
    return AskPostConflict(iConflict.Field->DisplayName(), iConflict.Field->DisplayTextOf(iConflict.Theirs),
                           iConflict.Field->DisplayTextOf(iConflict.Mine));
}

bool AskPostConflict(const QString& iCaption, const QString& iTheirs, const QString& iMine)
{
    const auto shown = [](const QString& text) { return text.isEmpty() ? PlatformTr(QStringLiteral("(leer)")) : text; };
    const QString text =
        PlatformTr(QStringLiteral("Das Feld \"%1\" wurde inzwischen an einem anderen Arbeitsplatz geändert.\n\n"
                                  "Dort gespeichert: %2\nHier eingegeben: %3\n\n"
                                  "Soll der hier eingegebene Wert gespeichert werden? "
                                  "Mit \"Nein\" bleibt der Wert des anderen Arbeitsplatzes."))
            .arg(iCaption, shown(iTheirs), shown(iMine));
    return QMessageBox::question(QApplication::activeWindow(), PlatformTr(QStringLiteral("Frage")), text,
                                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// --------------------------------------------------------- IBCustomDataSet

IBCustomDataSet::IBCustomDataSet(QObject* parent) : TDataSet(parent) {}

IBCustomDataSet::~IBCustomDataSet() = default;

IBTransaction* IBCustomDataSet::ActiveTransaction() const { return TransactionOf(Transaction, Database); }

void IBCustomDataSet::OpenSelect(const QString& sql, const QList<TParam>& params, const QString& countSql,
                                 const QList<TOrderColumn>& order)
{
    IBTransaction* tr = Require(ActiveTransaction());
    if (!m_select) {
        m_select = std::make_unique<IBSQL>(tr);
        // Amounts exactly, to the screen, sums and files (IBExact.h).
        m_select->SetExactNumerics(true);
    }
    m_select->SetTransaction(tr);
    m_select->SetSQL(sql);
    const IBStatementType type = m_select->StatementType();
    if (type != IBStatementType::Select && type != IBStatementType::SelectForUpdate)
        Fail(PlatformTr(QStringLiteral("Die Anweisung liefert keine Datenmenge.")));
    BindParams(*m_select, params);
    m_selectSql = sql;
    m_countSql = countSql.isEmpty() ? sql : countSql;
    m_order = countSql.isEmpty() ? QList<TOrderColumn>() : order;
    m_selectParams = params;
    // Once the transaction ends, what it wrote is in the database or gone.
    if (tr != m_watchedTransaction || !m_transactionEnds[0]) {
        for (QMetaObject::Connection& c : m_transactionEnds)
            QObject::disconnect(c);
        m_watchedTransaction = tr;
        m_uncommittedRows = 0;
        const auto ended = [this] { m_uncommittedRows = 0; };
        m_transactionEnds[0] = connect(tr, &IBTransaction::AfterCommit, this, ended);
        m_transactionEnds[1] = connect(tr, &IBTransaction::AfterRollback, this, ended);
    }

    // The fields stay when the columns are the same (windows hold them).
    QList<IBColumnInfo> columns;
    for (int i = 0; i < m_select->FieldCount(); ++i)
        columns << m_select->ColumnInfo(i);
    bool same = DataFieldCount() == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = Fields()[i]->FieldName.compare(columns[i].Name, Qt::CaseInsensitive) == 0;
    if (!same) {
        ClearFields();
        for (const IBColumnInfo& c : columns) {
            const bool text = c.Type == IBFieldType::String || c.Type == IBFieldType::FixedChar;
            const int size = text ? c.Size : (c.Type == IBFieldType::Numeric ? -c.Scale : 0);
            TField* f = AddDataField(c.Name, FieldTypeOf(c.Type), size, !c.Nullable);
            // A decimal column holds an integer of its bytes, scaled (one of
            // 64 bits holds what converts at its scale).
            if (c.Type == IBFieldType::Numeric && c.Size > 0 && c.Size < 8)
                f->setProperty("Limit", std::ldexp(1.0, 8 * c.Size - 1) / std::pow(10.0, -c.Scale));
        }
    }
    const QString table = UpdateTableName().trimmed();
    m_tableColumns.clear();
    for (int i = 0; i < columns.size(); ++i) {
        const IBColumnInfo& c = columns[i];
        Fields()[i]->Origin = c.Relation.isEmpty() || c.Field.isEmpty() ? QString() : c.Relation + QLatin1Char('.') + c.Field;
        const bool ofTable = !table.isEmpty() && !c.Field.isEmpty() && c.Relation.compare(table, Qt::CaseInsensitive) == 0;
        m_tableColumns << (ofTable ? c.Field : QString());
    }
    LoadKeyFields();
    m_select->ExecQuery();
}

void IBCustomDataSet::LoadKeyFields()
{
    const QString table = UpdateTableName();
    if (table.trimmed().isEmpty())
        return;
    IBTransaction* tr = Require(ActiveTransaction());
    IBDatabase* db = tr->DefaultDatabase();
    const QString name = Ident(table);
    if (!db || m_keyColumns.Table != name || m_keyColumns.Database != db
        || m_keyColumns.Generation != db->Generation())
        m_keyColumns = {name, db, db ? db->Generation() : 0, TableKeyColumns(tr, name)};
    const QStringList columns = m_keyColumns.Columns;
    if (columns.isEmpty())
        return; // no key in the table: a key the program set stays
    QStringList names;
    for (const QString& c : columns) {
        const int i = int(m_tableColumns.indexOf(c));
        if (i < 0) {
            KeyFields.clear(); // the key is not selected: rows cannot be written
            return;
        }
        names << Fields()[i]->FieldName;
    }
    KeyFields = names;
}

void IBCustomDataSet::InternalClose()
{
    if (m_select)
        m_select->Close();
}

bool IBCustomDataSet::InternalFetch(int count, std::vector<QVariantList>& rows)
{
    if (!m_select || !m_select->Open())
        return false;
    // A transaction ended by a hard commit took its cursor with it.
    IBTransaction* tr = m_select->Transaction();
    if (!tr || !tr->InTransaction())
        return false;
    const int n = count > 0 ? count : std::max(1, FetchBlock);
    for (int i = 0; i < n; ++i) {
        if (!m_select->Next())
            return false;
        rows.push_back(m_select->Row());
    }
    return true;
}

QVariantList IBCustomDataSet::InternalPost(const QVariantList& oldValues, const QVariantList& newValues)
{
    IBTransaction* tr = Require(ActiveTransaction());
    const QString table = Ident(UpdateTableName());
    const bool inserting = oldValues.isEmpty();

    QStringList returning;
    QList<int> returned, changed;
    for (int i = 0; i < DataFieldCount(); ++i) {
        const QString column = m_tableColumns.value(i);
        if (column.isEmpty())
            continue;
        returning << Ident(column);
        returned << i;
        const QVariant& v = newValues.value(i);
        if (inserting ? !IsNullValue(v) : !SameFieldValue(v, oldValues.value(i)))
            changed << i;
    }
    if (!inserting && changed.isEmpty())
        return newValues;
    if (!inserting)
        changed = KeepOrOverwrite(oldValues, newValues, changed);

    QStringList written;
    QVariantMap params;
    for (int i : changed) {
        params.insert(QStringLiteral("V%1").arg(written.size()), newValues.value(i));
        written << Ident(m_tableColumns.value(i));
    }
    QString sql;
    if (inserting && written.isEmpty()) {
        sql = QStringLiteral("insert into %1 default values").arg(table);
    } else if (inserting) {
        QStringList values;
        for (int k = 0; k < written.size(); ++k)
            values << QStringLiteral(":V%1").arg(k);
        sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, written.join(QStringLiteral(", ")),
                                                                    values.join(QStringLiteral(", ")));
    } else {
        // Every value was left to the other workplace: the row is only read
        // again (an update of the key onto itself keeps the statement's shape).
        QStringList sets;
        for (int k = 0; k < written.size(); ++k)
            sets << QStringLiteral("%1 = :V%2").arg(written[k]).arg(k);
        if (sets.isEmpty())
            for (const QString& key : KeyFields)
                sets << QStringLiteral("%1 = %1").arg(Ident(m_tableColumns.value(FieldByName(key)->Index())));
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(table, sets.join(QStringLiteral(", ")), KeyCondition(this, m_tableColumns, oldValues, &params));
    }
    // The row comes back as the database holds it (values of triggers and
    // defaults, and what other workplaces changed in the other columns).
    sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));

    IBSQL q(tr);
    q.SetExactNumerics(true);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    if (!inserting && q.RowsAffected() == 0)
        FailRowGone();
    if (inserting) {
        ++m_postedRows;
        ++m_uncommittedRows;
    }
    QVariantList stored = newValues;
    for (int k = 0; k < returned.size(); ++k)
        stored[returned[k]] = q.Value(k);
    return stored;
}

QList<int> IBCustomDataSet::KeepOrOverwrite(const QVariantList& oldValues, const QVariantList& newValues,
                                            const QList<int>& changed)
{
    // The values the changed columns hold now, committed by others or not.
    QStringList columns;
    for (int i : changed)
        columns << Ident(m_tableColumns.value(i));
    QVariantMap params;
    const QString sql = QStringLiteral("select %1 from %2 where %3")
                            .arg(columns.join(QStringLiteral(", ")), Ident(UpdateTableName()),
                                 KeyCondition(this, m_tableColumns, oldValues, &params));
    IBSQL q(Require(ActiveTransaction()));
    q.SetExactNumerics(true);
    q.SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.SetParam(it.key(), it.value());
    q.ExecQuery();
    if (!q.Next())
        FailRowGone();
    QList<int> write;
    for (int k = 0; k < changed.size(); ++k) {
        const int i = changed[k];
        const QVariant theirs = q.Value(k);
        // Changed elsewhere since this record was read, to another value
        // than this one: the user decides which stays.
        const bool conflict = !SameFieldValue(theirs, oldValues.value(i)) && !SameFieldValue(theirs, newValues.value(i));
        if (!conflict) {
            write << i;
            continue;
        }
        const TPostConflict c{Fields()[i], theirs, newValues.value(i)};
        if (OnPostConflict ? OnPostConflict(c) : AskPostConflict(c))
            write << i;
    }
    return write;
}

void IBCustomDataSet::InternalDelete(const QVariantList& values)
{
    QVariantMap params;
    const QString sql = QStringLiteral("delete from %1 where %2")
                            .arg(Ident(UpdateTableName()), KeyCondition(this, m_tableColumns, values, &params));
    IBSQL::Exec(Require(ActiveTransaction()), sql, params);
    --m_postedRows;
    --m_uncommittedRows;
}

bool IBCustomDataSet::CanModifyImpl() const
{
    if (UpdateTableName().trimmed().isEmpty() || KeyFields.isEmpty())
        return false;
    for (const QString& k : KeyFields) {
        const TField* f = FindField(k);
        if (!f || f->FieldKind != TFieldKind::fkData || m_tableColumns.value(f->Index()).isEmpty())
            return false;
    }
    return true;
}

// ------------------------------------------------------------------ IBTable

IBTable::IBTable(QObject* parent) : IBCustomDataSet(parent) {}

QString IBTable::SelectSQL() const { return RowSourceSQL() + OrderSQL(); }

QString IBTable::RowSourceSQL() const
{
    const QString table = Ident(TableName);
    QStringList columns;
    for (const QString& c : SelectColumns)
        columns << table + QLatin1Char('.') + Ident(c);
    if (columns.isEmpty())
        columns << table + QStringLiteral(".*");
    QString sql = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table;
    if (!Join.trimmed().isEmpty())
        sql += QLatin1Char(' ') + Join;
    if (Filtered && !Filter.trimmed().isEmpty()) {
        // The filter is SQL written by the program; the line break keeps a
        // trailing comment from swallowing the bracket.
        const QString close = Filter.contains(QLatin1String("--")) ? QStringLiteral("\n)") : QStringLiteral(")");
        sql += QStringLiteral(" where (") + Filter + close;
    }
    return sql;
}

namespace {

QString OrderText(const QList<TOrderColumn>& order)
{
    QStringList parts;
    for (const TOrderColumn& c : order)
        parts << c.Column + (c.Descending ? QStringLiteral(" desc") : QString());
    return parts.isEmpty() ? QString() : QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

} // namespace

QString IBTable::OrderSQL() const { return OrderText(OrderColumns()); }

QList<TOrderColumn> IBTable::OrderColumns() const
{
    const QString table = Ident(TableName);
    QList<TOrderColumn> order;
    if (!IndexName.trimmed().isEmpty()) {
        const QList<QVariantList> rows = SelectRows(
            Require(ActiveTransaction()),
            QStringLiteral("select trim(s.RDB$FIELD_NAME), i.RDB$INDEX_TYPE from RDB$INDEX_SEGMENTS s "
                           "join RDB$INDICES i on i.RDB$INDEX_NAME = s.RDB$INDEX_NAME "
                           "where s.RDB$INDEX_NAME = :I order by s.RDB$FIELD_POSITION"),
            {{QStringLiteral("I"), Ident(IndexName)}});
        if (rows.isEmpty())
            Fail(PlatformTr(QStringLiteral("Der Index '%1' ist nicht vorhanden.")).arg(IndexName));
        for (const QVariantList& r : rows)
            order << TOrderColumn{Ident(r.value(0).toString()), r.value(1).toInt() == 1};
    } else if (!IndexFieldNames.trimmed().isEmpty()) {
        for (QString n : IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "FAKDAT desc": that column from its largest value down.
            n = n.trimmed();
            const bool descending = n.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive);
            if (descending)
                n.chop(5);
            // A column of a joined source is named with its alias
            // ("KC_SEARCH.KC_HIT").
            QStringList parts;
            for (const QString& part : n.split(QLatin1Char('.')))
                parts << Ident(part);
            order << TOrderColumn{parts.join(QLatin1Char('.')), descending};
        }
    } else {
        for (const QString& c : TableKeyColumns(Require(ActiveTransaction()), table))
            order << TOrderColumn{Ident(c)};
    }
    return order;
}

bool IBTable::IndexServesOrder(const QString& indexFieldNames) const
{
    QStringList columns;
    int descending = 0;
    for (QString n : indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        if (n.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            n.chop(5);
            ++descending;
        }
        columns << Ident(n);
    }
    if (columns.isEmpty() || (descending != 0 && descending != columns.size()))
        return false;
    const QString table = Ident(TableName);
    const QList<QVariantList> rows = SelectRows(
        Require(ActiveTransaction()),
        QStringLiteral("select trim(i.RDB$INDEX_NAME), trim(s.RDB$FIELD_NAME), coalesce(i.RDB$INDEX_TYPE, 0) "
                       "from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "where i.RDB$RELATION_NAME = :T and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 "
                       "order by i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"),
        {{QStringLiteral("T"), table}});
    QMap<QString, QStringList> segments;
    QMap<QString, int> type;
    for (const QVariantList& r : rows) {
        segments[r.value(0).toString()] << r.value(1).toString();
        type[r.value(0).toString()] = r.value(2).toInt();
    }
    bool served = false;
    for (auto it = segments.cbegin(); it != segments.cend() && !served; ++it)
        served = it->mid(0, columns.size()) == columns && (type.value(it.key()) == 1) == (descending != 0);
    return served;
}

bool IBTable::IndexServesOrderOf(const QList<TOrderColumn>& order) const
{
    QStringList names;
    for (const TOrderColumn& c : order)
        names << c.Column + (c.Descending ? QStringLiteral(" desc") : QString());
    const QString key = Ident(TableName) + QLatin1Char('|') + names.join(QLatin1Char(';'));
    IBTransaction* tr = ActiveTransaction();
    IBDatabase* db = tr ? tr->DefaultDatabase() : nullptr;
    if (!db)
        return false;
    if (m_servedOn != db || m_servedGeneration != db->Generation()) {
        m_servedOrders.clear();
        m_servedOn = db;
        m_servedGeneration = db->Generation();
    }
    const auto known = m_servedOrders.constFind(key);
    if (known != m_servedOrders.cend())
        return *known;
    bool served = false;
    try {
        served = IndexServesOrder(names.join(QLatin1Char(';')));
    } catch (const EIBError&) {
        // No index to be read: the rows are counted off.
    }
    m_servedOrders.insert(key, served);
    return served;
}

void IBTable::InternalOpen()
{
    const QString rows = RowSourceSQL();
    const QList<TOrderColumn> order = OrderColumns();
    OpenSelect(rows + OrderText(order), FilterParams, rows, order);
}

// ------------------------------------------------------------------ IBQuery

IBQuery::IBQuery(QObject* parent) : IBCustomDataSet(parent) {}

void IBQuery::SetSQL(const QString& sql)
{
    Close();
    m_sql = sql;
    QStringList names;
    IBTranslateParams(sql, &names);
    // Values of parameters that keep their names stay.
    QList<TParam> params;
    for (const QString& n : names) {
        if (n.isEmpty() || FindParam(params, n))
            continue;
        TParam p;
        p.Name = n;
        if (const TParam* old = FindParam(m_params, n))
            p.Value = old->Value;
        params << p;
    }
    m_params = params;
}

TParam* IBQuery::ParamByName(const QString& name)
{
    TParam* p = FindParam(m_params, name);
    if (!p)
        FailMissingParam(name);
    return p;
}

void IBQuery::ExecSQL()
{
    IBSQL q(Require(ActiveTransaction()));
    q.SetSQL(m_sql);
    BindParams(q, m_params);
    q.ExecQuery();
    m_rowsAffected = q.RowsAffected();
    q.Close();
}

void IBQuery::InternalOpen()
{
    if (m_sql.trimmed().isEmpty())
        Fail(PlatformTr(QStringLiteral("Die Abfrage hat keine SQL-Anweisung.")));
    OpenSelect(m_sql, m_params);
}

// ------------------------------------------------------------- IBStoredProc

IBStoredProc::IBStoredProc(QObject* parent) : QObject(parent) {}

IBStoredProc::~IBStoredProc() = default;

void IBStoredProc::LoadParams()
{
    const QString name = Ident(StoredProcName);
    if (m_loadedFor == name)
        return;
    IBTransaction* tr = Require(TransactionOf(Transaction, Database));
    const QVariantMap params{{QStringLiteral("P"), name}};
    if (!IBSQL::SelectValue(tr, QStringLiteral("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P"), params)
             .isValid())
        Fail(PlatformTr(QStringLiteral("Die Prozedur '%1' ist nicht vorhanden.")).arg(StoredProcName));
    m_inputs.clear();
    m_outputs.clear();
    const QList<QVariantList> rows = SelectRows(
        tr,
        QStringLiteral("select trim(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE from RDB$PROCEDURE_PARAMETERS "
                       "where RDB$PROCEDURE_NAME = :P order by RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
        params);
    for (const QVariantList& r : rows) {
        TParam p;
        p.Name = r.value(0).toString();
        (r.value(1).toInt() == 0 ? m_inputs : m_outputs) << p;
    }
    m_loadedFor = name;
}

TParam* IBStoredProc::ParamByName(const QString& name)
{
    LoadParams();
    TParam* p = FindParam(m_inputs, name);
    if (!p)
        p = FindParam(m_outputs, name);
    if (!p)
        FailMissingParam(name);
    return p;
}

void IBStoredProc::ExecProc()
{
    LoadParams();
    QString sql = QStringLiteral("execute procedure ") + m_loadedFor;
    if (!m_inputs.isEmpty())
        sql += QStringLiteral("(") + QStringList(m_inputs.size(), QStringLiteral("?")).join(QStringLiteral(", "))
               + QStringLiteral(")");
    IBSQL q(Require(TransactionOf(Transaction, Database)));
    q.SetSQL(sql);
    for (int i = 0; i < m_inputs.size(); ++i)
        q.SetParam(i, m_inputs[i].Value);
    q.ExecQuery();
    for (int i = 0; i < m_outputs.size(); ++i)
        m_outputs[i].Value = q.Value(i);
    q.Close();
}

int IBCountRows(IBTransaction* tr, const QString& select, const QList<TParam>& params, int atMost)
{
    IBSQL count(Require(tr));
    // With a limit the database stops counting there: a large result is
    // known to be large without being walked to its end.
    count.SetSQL(atMost < 0 ? QStringLiteral("select count(*) from (\n") + select + QStringLiteral("\n)")
                            : QStringLiteral("select count(*) from (select first %1 1 as N from (\n").arg(atMost)
                                  + select + QStringLiteral("\n))"));
    BindParams(count, params);
    count.ExecQuery();
    const int n = count.Next() ? count.Value(0).toInt() : 0;
    count.Close();
    return n;
}

int IBCustomDataSet::SourceRecordCount(int atMost)
{
    if (!Active() || (AllFetched() && WindowStart() == 0))
        return atMost < 0 ? RecordCount() : std::min(RecordCount(), atMost);
    int n = KnownSourceRecordCount();
    if (n < 0) {
        n = IBCountRows(ActiveTransaction(), m_countSql, m_selectParams, atMost);
        if (atMost < 0 || n < atMost)
            m_knownCount = {SourceGeneration(), n, PostedRows()};
    }
    // Rows posted here and not yet in the source's answer still count.
    const int rows = std::max(n, RecordCount());
    return atMost < 0 ? rows : std::min(rows, atMost);
}

void IBCustomDataSet::NoteSourceRecordCount(int count)
{
    if (Active() && count >= 0)
        m_knownCount = {SourceGeneration(), count, PostedRows()};
}

int IBCustomDataSet::KnownSourceRecordCount() const
{
    if (!Active() || m_knownCount.Generation != SourceGeneration() || m_knownCount.Count < 0)
        return -1;
    return std::max(0, m_knownCount.Count + PostedRows() - m_knownCount.Posted);
}

bool IBCustomDataSet::IndexServesOrderOf(const QList<TOrderColumn>&) const { return false; }

bool IBCustomDataSet::InternalFetchWindow(int skip, int count, std::vector<QVariantList>& rows)
{
    if (!Active() && m_selectSql.isEmpty())
        return false;
    skip = std::max(0, skip);
    int n = count > 0 ? count : std::max(1, FetchBlock);
    // Where the source ends is known (counted at this opening, the rows
    // posted here since included): nothing is asked past it. A question for
    // the rows after the last one finds none, yet the database may walk the
    // whole order's index to learn that. Rows others added meanwhile come
    // with the next opening (a refresh).
    const int total = KnownSourceRecordCount();
    if (total >= 0) {
        if (skip >= total)
            return false;
        n = std::min(n, total - skip);
    }
    const bool beforeEnd = total < 0 || skip + n < total;
    bool more = false;
    if (ReadWindowByOrder(skip, n, rows, &more))
        return more && beforeEnd;
    // The open select, cut to the rows wanted; the database skips the rest
    // without sending them.
    IBSQL q(Require(ActiveTransaction()));
    q.SetExactNumerics(true);
    q.SetSQL(QStringLiteral("select first %1 skip %2 * from (\n").arg(n).arg(skip) + m_selectSql
             + QStringLiteral("\n)"));
    BindParams(q, m_selectParams);
    q.ExecQuery();
    int got = 0;
    while (q.Next()) {
        rows.push_back(q.Row());
        ++got;
    }
    q.Close();
    return got == n && beforeEnd;
}

namespace {

// The rows that come after (or before) the row with the values of the
// order's columns, in that order: "A > :K0 or (A = :K0 and B > :K1)" for an
// order by A, B. A leading bound on the first column ("A >= :K0 and ...")
// lets the database start in its index there.
QString OrderCondition(const QList<TOrderColumn>& order, const QVariantList& values, bool after, QVariantMap* params)
{
    QString condition;
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        const QString value = QStringLiteral(":KC_ORDER_%1").arg(i);
        params->insert(value.mid(1), values.value(i));
        const QString beyond = after != order[i].Descending ? QStringLiteral(" > ") : QStringLiteral(" < ");
        const QString column = order[i].Column;
        condition = condition.isEmpty() ? column + beyond + value
                                        : column + beyond + value + QStringLiteral(" or (") + column
                                              + QStringLiteral(" = ") + value + QStringLiteral(" and (") + condition
                                              + QStringLiteral("))");
    }
    const QString first = order.first().Column
                          + (after != order.first().Descending ? QStringLiteral(" >= ") : QStringLiteral(" <= "))
                          + QStringLiteral(":KC_ORDER_0");
    return first + QStringLiteral(" and (") + condition + QLatin1Char(')');
}

// The same rows as conditions that each start at one place of an index of
// the order and go on from there: the rows of the same values in the first
// columns and a larger (reading backward: smaller) value in the next one,
// the nearest first: "A = :K0 and B > :K1", then "A > :K0". With inclusive
// the row itself comes first ("A = :K0 and B >= :K1"). (One condition with
// "or" makes the database walk the index from the first column's bound.)
QStringList OrderParts(const QList<TOrderColumn>& order, const QVariantList& values, bool forward, bool inclusive,
                       QVariantMap* params)
{
    QStringList parts;
    for (qsizetype i = 0; i < order.size(); ++i)
        params->insert(QStringLiteral("KC_ORDER_%1").arg(i), values.value(i));
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        QStringList part;
        for (qsizetype j = 0; j < i; ++j)
            part << order[j].Column + QStringLiteral(" = :KC_ORDER_%1").arg(j);
        const QString op = forward != order[i].Descending ? QStringLiteral(">") : QStringLiteral("<");
        const bool itself = inclusive && i == order.size() - 1;
        part << order[i].Column + QLatin1Char(' ') + op + (itself ? QStringLiteral("=") : QString())
                    + QStringLiteral(" :KC_ORDER_%1").arg(i);
        parts << part.join(QStringLiteral(" and "));
    }
    return parts;
}

QList<TOrderColumn> Reversed(QList<TOrderColumn> order)
{
    for (TOrderColumn& c : order)
        c.Descending = !c.Descending;
    return order;
}

} // namespace

QList<TOrderColumn> IBCustomDataSet::OrderKey() const
{
    if (m_order.isEmpty() || KeyFields.isEmpty())
        return {};
    QStringList columns;
    for (const TOrderColumn& c : m_order) {
        // A column of the rows read (not of a joined source), compared
        // alike in the statement and in the database's order.
        const TField* f = FindField(c.Column);
        if (!f || f->FieldKind != TFieldKind::fkData || !f->Required || c.Column.contains(QLatin1Char('.')))
            return {};
        switch (f->DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftDate:
            break;
        default:
            return {};
        }
        columns << f->FieldName.toUpper();
    }
    for (const QString& key : KeyFields)
        if (!columns.contains(key.toUpper()))
            return {};
    return m_order;
}

QVariantList IBCustomDataSet::OrderValuesOf(const QList<TOrderColumn>& order, const QVariantList& row) const
{
    QVariantList values;
    for (const TOrderColumn& c : order)
        values << row.value(FindField(c.Column)->Index());
    return values;
}

QVariantList IBCustomDataSet::OrderValuesAt(const QList<TOrderColumn>& order, int position)
{
    QVariantList values;
    const int row = position - WindowStart();
    if (row >= 0 && row < RecordCount()) {
        for (const TOrderColumn& c : order)
            values << RowValue(row, FindField(c.Column)->Index());
        return values;
    }
    for (const TSourceRow& known : KnownRows())
        if (known.Position == position)
            return OrderValuesOf(order, known.Values);
    QStringList columns;
    for (const TOrderColumn& c : order)
        columns << c.Column;
    IBSQL q(Require(ActiveTransaction()));
    q.SetSQL(QStringLiteral("select first 1 skip %1 ").arg(position) + columns.join(QStringLiteral(", "))
             + QStringLiteral(" from (\n") + m_countSql + QStringLiteral("\n) KC_ROWS") + OrderText(order));
    BindParams(q, m_selectParams);
    q.ExecQuery();
    if (q.Next())
        values = q.Row();
    q.Close();
    return values;
}

void IBCustomDataSet::ReadNextTo(const QList<TOrderColumn>& order, const QVariantList& values, bool forward,
                                 bool inclusive, int count, std::vector<QVariantList>& rows)
{
    const QString reading = OrderText(forward ? order : Reversed(order));
    QVariantMap params;
    const QStringList parts =
        values.isEmpty() ? QStringList{QString()} : OrderParts(order, values, forward, inclusive, &params);
    IBTransaction* tr = Require(ActiveTransaction());
    int got = 0;
    for (const QString& part : parts) {
        if (got >= count)
            break;
        IBSQL q(tr);
        q.SetExactNumerics(true);
        q.SetSQL(QStringLiteral("select first %1 * from (\n").arg(count - got) + m_countSql
                 + QStringLiteral("\n) KC_ROWS") + (part.isEmpty() ? QString() : QStringLiteral(" where ") + part)
                 + reading);
        BindWith(q, m_selectParams, {&params});
        q.ExecQuery();
        while (q.Next()) {
            rows.push_back(q.Row());
            ++got;
        }
        q.Close();
    }
}

bool IBCustomDataSet::ReadWindowByOrder(int skip, int count, std::vector<QVariantList>& rows, bool* more)
{
    const QList<TOrderColumn> order = OrderKey();
    if (order.isEmpty() || !IndexServesOrderOf(order))
        return false;
    const bool backward = IndexServesOrderOf(Reversed(order));
    // Rows read backward, the nearest first, go in front of the window.
    const auto before = [&](const QVariantList& values, int wanted, std::vector<QVariantList>& into) {
        std::vector<QVariantList> read;
        ReadNextTo(order, values, false, false, wanted, read);
        if (int(read.size()) != wanted)
            return false; // fewer rows than positions: the positions moved
        into.insert(into.end(), std::make_move_iterator(read.rbegin()), std::make_move_iterator(read.rend()));
        return true;
    };
    // The rows held: the window goes on after the last one, or comes in
    // front of the first.
    if (HeldRowsInPlace() && RecordCount() > 0) {
        const int last = WindowStart() + RecordCount() - 1;
        if (skip == last + 1) {
            QVariantList row;
            for (int f = 0; f < DataFieldCount(); ++f)
                row << RowValue(RecordCount() - 1, f);
            ReadNextTo(order, OrderValuesOf(order, row), true, false, count, rows);
            *more = int(rows.size()) == count;
            return true;
        }
        if (backward && skip + count == WindowStart()) {
            QVariantList row;
            for (int f = 0; f < DataFieldCount(); ++f)
                row << RowValue(0, f);
            std::vector<QVariantList> read;
            if (!before(OrderValuesOf(order, row), count, read))
                return false;
            rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
            *more = true;
            return true;
        }
    }
    // The end of the source: its last rows, read backward from it (so that
    // the last rows shown are the source's last ones, also where others
    // added rows after them since the count).
    const int total = KnownSourceRecordCount();
    if (backward && total > skip && skip + count >= total) {
        std::vector<QVariantList> read;
        if (!before({}, total - skip, read))
            return false;
        rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        *more = false;
        return true;
    }
    // A row of known position in or next to the window: the rows before it
    // backward, itself and the rows after it forward.
    for (const TSourceRow& known : KnownRows()) {
        const int p = known.Position;
        if (p < skip - 1 || p >= skip + count || (p > skip && !backward))
            continue;
        const QVariantList values = OrderValuesOf(order, known.Values);
        // The order's columns hold values: a row known without them (read
        // before with other columns) is no starting point.
        if (std::any_of(values.cbegin(), values.cend(), [](const QVariant& v) { return IsNullFieldValue(v); }))
            continue;
        std::vector<QVariantList> read;
        if (p > skip && !before(values, p - skip, read))
            return false;
        const int forward = count - int(read.size());
        ReadNextTo(order, values, true, p >= skip, forward, read);
        *more = int(read.size()) == count;
        rows.insert(rows.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        return true;
    }
    return false;
}

int IBCustomDataSet::CountBeside(const QList<TOrderColumn>& order, const QVariantList& values, bool atOrAfter,
                                 int atMost)
{
    QVariantMap params;
    const QStringList parts = OrderParts(order, values, atOrAfter, atOrAfter, &params);
    IBTransaction* tr = Require(ActiveTransaction());
    int counted = 0;
    for (const QString& part : parts) {
        const int left = atMost < 0 ? -1 : atMost - counted;
        if (left == 0)
            break;
        const QString rows = QStringLiteral("from (\n") + m_countSql + QStringLiteral("\n) KC_ROWS where ") + part;
        IBSQL q(tr);
        q.SetSQL(left < 0 ? QStringLiteral("select count(*) ") + rows
                          : QStringLiteral("select count(*) from (select first %1 1 as N ").arg(left) + rows
                                + QLatin1Char(')'));
        BindWith(q, m_selectParams, {&params});
        q.ExecQuery();
        counted += q.Next() ? q.Value(0).toInt() : 0;
        q.Close();
    }
    return counted;
}

int IBCustomDataSet::SourceRowOf(const QString& condition, const QVariantMap& params, int from)
{
    if (!Active() || m_selectSql.isEmpty())
        return -2;
    from = std::max(0, from);
    IBTransaction* tr = Require(ActiveTransaction());
    // The first row of a statement on the open select's rows, with the
    // select's parameters and the values named; empty when none came.
    const auto firstRow = [&](const QString& sql, std::initializer_list<const QVariantMap*> values) {
        IBSQL q(tr);
        q.SetExactNumerics(true);
        q.SetSQL(sql);
        BindWith(q, m_selectParams, values);
        q.ExecQuery();
        const QVariantList row = q.Next() ? q.Row() : QVariantList();
        q.Close();
        return row;
    };
    const QString rows = QStringLiteral("from (\n") + m_countSql + QStringLiteral("\n) KC_ROWS where ");
    const QString meeting = rows + QLatin1Char('(') + condition + QLatin1Char(')');
    // Where the order is a key of the rows, the rows from the position on
    // are those whose key comes after the key of the row before it.
    const QList<TOrderColumn> order = OrderKey();
    QVariantList previous;
    QVariantMap afterValues;
    QString after;
    if (!order.isEmpty() && from > 0) {
        previous = OrderValuesAt(order, from - 1);
        if (previous.isEmpty())
            return -1;
        after = QStringLiteral(" and (") + OrderCondition(order, previous, true, &afterValues) + QLatin1Char(')');
    }
    // Whether any of those rows meets the condition at all: the database
    // reads the rows as they lie and stops at the first that does. A text
    // found nowhere costs this one pass.
    if ((from == 0 || !after.isEmpty())
        && firstRow(QStringLiteral("select first 1 1 ") + meeting + after, {&params, &afterValues}).isEmpty())
        return -1;
    if (!order.isEmpty()) {
        // The first of them in the order (read from the place of the row
        // before them in an index of the order), and its position: the rows
        // before it, counted; where the source's size is known and the row
        // lies in its second half, the rows from it on.
        QVariantList found;
        if (previous.isEmpty()) {
            found = firstRow(QStringLiteral("select first 1 * ") + meeting + OrderText(order), {&params});
        } else {
            QVariantMap partValues;
            for (const QString& part : OrderParts(order, previous, true, false, &partValues)) {
                found = firstRow(QStringLiteral("select first 1 * ") + meeting + QStringLiteral(" and (") + part
                                     + QLatin1Char(')') + OrderText(order),
                                 {&params, &partValues});
                if (!found.isEmpty())
                    break;
            }
        }
        if (found.isEmpty())
            return -1;
        const QVariantList values = OrderValuesOf(order, found);
        const int total = KnownSourceRecordCount();
        int position = -1;
        if (total >= 0) {
            const int half = total / 2 + 1;
            const int fromIt = CountBeside(order, values, true, half);
            if (fromIt < half)
                position = std::max(0, total - fromIt);
        }
        if (position < 0)
            position = CountBeside(order, values, false);
        // The window read next takes its rows around this one by its values.
        NoteKnownRow(position, found);
        return position;
    }
    // Otherwise the rows are numbered in the order of the open select
    // before the condition picks among them.
    const QVariantList position =
        firstRow(QStringLiteral("select first 1 KC_ROWPOS from (select row_number() over () as KC_ROWPOS, KC_ROWS.* "
                                "from (\n")
                     + m_selectSql + QStringLiteral("\n) KC_ROWS) where KC_ROWPOS > %1 and (").arg(from) + condition
                     + QLatin1Char(')'),
                 {&params});
    return position.isEmpty() ? -1 : int(position.first().toLongLong()) - 1;
}
