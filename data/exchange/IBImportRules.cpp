#include "data/exchange/IBImportRules.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Catalogue.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/SqlText.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace {

const QChar Tab = QLatin1Char('\t');

// The notice each check shows before it starts.
void ShowCheckNotice(const QString& text)
{
    ShowMessage(TranslateText(QStringLiteral("Hinweis")) + QStringLiteral(":\r\n") + TranslateText(text));
}

// The column names of a table as the database holds them; none when the
// database has no such table.
QStringList ColumnsOf(IBTransaction* tr, const QString& table)
{
    QStringList columns;
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                            "order by RDB$FIELD_POSITION"));
    q.SetParam(QStringLiteral("T"), table);
    q.ExecQuery();
    while (q.Next())
        columns << q.Value(0).toString();
    return columns;
}

bool TableExists(IBTransaction* tr, const QString& table) { return !ColumnsOf(tr, table).isEmpty(); }

bool ProcedureExists(IBTransaction* tr, const QString& procedure)
{
    return IBSQL::SelectValue(tr, QStringLiteral("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P"),
                              {{QStringLiteral("P"), procedure}})
        .isValid();
}

// A rule of the column line: takes part for the file's version, the target
// table and the name now at the position.
bool TakesPart(const TIBImportRule& rule, int version, const QString& table, const QString& field)
{
    return rule.Version >= version && rule.Table == table && rule.Field == field;
}

// The value of a recoding rule for a value as read.
QString Recoded(const TIBImportRule& rule, const QString& value)
{
    if (value == rule.Value02)
        return rule.Value03;
    if (value == rule.Value04)
        return rule.Value05;
    return rule.Rule == QLatin1String("RenameAndReplace") ? rule.Value02 : value;
}

bool IsRenaming(const QString& kind)
{
    return kind == QLatin1String("Rename") || kind == QLatin1String("Replace")
        || kind == QLatin1String("RenameAndReplace");
}

// One value table of the attributes: its key column beside MANDAT and the
// kind of record its definitions are made for.
struct TAttributeValues {
    const char* Table;
    const char* Key;
    const char* Kind;
};

const TAttributeValues AttributeValueTables[] = {
    {"T_AT00001", "ADRNUM", "ADR"},
    {"T_AT00020", "KONNUM", "KON"},
};

// The multi-select fields of a tenant and kind as columns of the value
// table (its real names); a definition naming anything else is passed over.
QStringList MultiSelectColumns(IBTransaction* tr, const QVariant& tenant, const QString& kind,
                               const QStringList& columns)
{
    QStringList fields;
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select FLDNAM from T_AT00002 where MANDAT = :MANDAT and PARENT = -1 "
                            "and REFTYP = :REFTYP and FLDTYP = :FLDTYP"));
    q.SetParam(QStringLiteral("MANDAT"), tenant);
    q.SetParam(QStringLiteral("REFTYP"), kind);
    q.SetParam(QStringLiteral("FLDTYP"), QStringLiteral("SelMulti"));
    q.ExecQuery();
    while (q.Next()) {
        const QString name = q.Value(0).toString().trimmed();
        for (const QString& column : columns)
            if (column.compare(name, Qt::CaseInsensitive) == 0 && !fields.contains(column))
                fields << column;
    }
    return fields;
}

// The multi-select values of one value table, stored as numbers by older
// versions, become their bit texts; one update per row, committed.
void ConvertMultiSelectValues(IBTransaction* tr, const TAttributeValues& values)
{
    const QString table = QString::fromLatin1(values.Table);
    const QString key = QString::fromLatin1(values.Key);
    const QStringList columns = ColumnsOf(tr, table);
    if (columns.isEmpty())
        return;
    IBSQL rows(tr);
    rows.SetSQL(QStringLiteral("select * from %1 order by MANDAT, %2").arg(IBIdentifier(table), IBIdentifier(key)));
    rows.ExecQuery();
    QVariant tenant;
    bool tenantRead = false;
    QStringList fields;
    while (rows.Next()) {
        const QVariant mandat = rows.ByName(QStringLiteral("MANDAT"));
        if (!tenantRead || mandat != tenant) {
            tenant = mandat;
            tenantRead = true;
            fields = MultiSelectColumns(tr, tenant, QString::fromLatin1(values.Kind), columns);
        }
        QStringList assignments;
        QVariantMap params;
        for (const QString& field : fields) {
            const QVariant value = rows.ByName(field);
            const QString text = value.isNull() ? QString() : value.toString();
            if (text.isEmpty())
                continue;
            bool isNumber = false;
            const qint64 bits = text.trimmed().toLongLong(&isNumber);
            if (!isNumber)
                continue; // not a value of the old coding
            const QString param = QStringLiteral("V%1").arg(assignments.size());
            assignments << IBQuotedIdentifier(field) + QStringLiteral(" = :") + param;
            params.insert(param, MultiSelectBits(bits));
        }
        if (assignments.isEmpty())
            continue;
        params.insert(QStringLiteral("MANDAT"), mandat);
        params.insert(QStringLiteral("KEYVAL"), rows.ByName(key));
        IBSQL::Exec(tr,
                    QStringLiteral("update %1 set %2 where MANDAT = :MANDAT and %3 = :KEYVAL")
                        .arg(IBIdentifier(table), assignments.join(QStringLiteral(", ")), IBIdentifier(key)),
                    params);
        tr->CommitRetaining();
    }
}

} // namespace

void ResetImportRules()
{
    for (TIBImportRule& rule : ImportRules) {
        rule.Active = false;
        rule.Index = -1;
        rule.Done = false;
    }
}

QString ApplyTableRules(const QString& fileTable, int version)
{
    for (TIBImportRule& rule : ImportRules) {
        if (rule.Version < version || rule.Table != fileTable)
            continue;
        rule.Active = true;
        rule.Done = true;
        if (rule.Rule == QLatin1String("RenameTable"))
            return rule.Value01;
        if (rule.Rule == QLatin1String("TableNoImport"))
            return {};
    }
    return fileTable;
}

bool ImportRulesActive()
{
    for (const TIBImportRule& rule : std::as_const(ImportRules))
        if (rule.Active)
            return true;
    return false;
}

QString ApplyImportRules(const QString& table, const QString& line, bool header, int version)
{
    // A row of a block whose column line fired no rule stays as it is.
    if (!header && !ImportRulesActive())
        return line;
    QStringList list = line.split(Tab);
    if (header)
        for (TIBImportRule& rule : ImportRules)
            rule.Active = false;
    // From the last position to the first: removing an entry never moves one
    // still to be visited, and the entries appended are never visited.
    for (qsizetype p = list.size() - 1; p >= 0; --p) {
        for (TIBImportRule& rule : ImportRules) {
            if (header) {
                if (!TakesPart(rule, version, table, list[p]))
                    continue;
                rule.Active = true;
                rule.Done = true;
                rule.Index = int(p);
            } else if (!rule.Active || rule.Index != p) {
                continue;
            }
            if (rule.Rule == QLatin1String("Delete")) {
                list.removeAt(p);
                break;
            }
            if (rule.Rule == QLatin1String("Duplicate")) {
                if (header) {
                    list.append(rule.Value01);
                    rule.Value02 = QString::number(list.size() - 1);
                } else if (!rule.Value02.isEmpty()) {
                    list.append(list[p]);
                }
            } else if (IsRenaming(rule.Rule)) {
                if (header)
                    list[p] = rule.Value01;
                else if (rule.Rule != QLatin1String("Rename"))
                    list[p] = Recoded(rule, list[p]);
            }
        }
    }
    return list.join(Tab);
}

void RunImportChecks(IBTransaction* tr)
{
    // In the order of the rules; a check of several rules, or of a rule that
    // fired more than once, runs once.
    QList<void (*)(IBTransaction*)> run;
    auto once = [&](void (*check)(IBTransaction*)) {
        if (run.contains(check))
            return;
        run << check;
        check(tr);
    };
    for (const TIBImportRule& rule : std::as_const(ImportRules)) {
        if (!rule.Done)
            continue;
        if (rule.Info == QLatin1String("cmScheduler1"))
            once(&CheckCalendarUsers);
        if (rule.Rule == QLatin1String("cmAttribute1"))
            once(&CheckMultiSelectAttributes);
        if (rule.Info == QLatin1String("cmProject1"))
            once(&CheckProjectMembers);
    }
}

void CheckCalendarUsers(IBTransaction* tr)
{
    if (!TableExists(tr, QStringLiteral("T_CL00001")))
        return;
    ShowCheckNotice(QStringLiteral("Aufgrund von neuen Funktionen wird jetzt der Kalender überprüft."));
    TWaitCursor wait;
    struct Appointment {
        QVariant Mandat;
        QVariant Ternum;
        QString Users;
    };
    // All appointments in the order of the key (MANDAT, TERNUM: the index
    // I_CL00001A), read before the first change.
    QList<Appointment> appointments;
    {
        IBSQL q(tr);
        q.SetSQL(QStringLiteral("select MANDAT, TERNUM, SYSUSR from T_CL00001 order by MANDAT, TERNUM"));
        q.ExecQuery();
        while (q.Next())
            appointments << Appointment{q.Value(0), q.Value(1), q.Value(2).toString()};
    }
    TProgressBarScope bar(int(appointments.size()), false, TranslateText(QStringLiteral("Kalender prüfen")));
    IBSQL update(tr);
    update.SetSQL(QStringLiteral("update T_CL00001 set TERUSR = :TERUSR, SYSUSR = :SYSUSR "
                                 "where MANDAT = :MANDAT and TERNUM = :TERNUM"));
    for (const Appointment& a : appointments) {
        // Older versions kept one participant without the brackets of the
        // participant list; an appointment without any belonged to the
        // user who imports.
        const bool alone = !a.Users.contains(QLatin1Char('<')) || !a.Users.contains(QLatin1Char('>'));
        if (alone) {
            const QString participant = a.Users.isEmpty() ? MainConnector.User : a.Users;
            update.SetParam(QStringLiteral("TERUSR"), participant);
            update.SetParam(QStringLiteral("SYSUSR"), QLatin1Char('<') + participant + QLatin1Char('>'));
            update.SetParam(QStringLiteral("MANDAT"), a.Mandat);
            update.SetParam(QStringLiteral("TERNUM"), a.Ternum);
            update.ExecQuery();
            tr->CommitRetaining();
        }
        bar.NextStep();
    }
}

void CheckMultiSelectAttributes(IBTransaction* tr)
{
    if (!TableExists(tr, QStringLiteral("T_AT00002")))
        return;
    bool anyValues = false;
    for (const TAttributeValues& values : AttributeValueTables)
        anyValues = anyValues || TableExists(tr, QString::fromLatin1(values.Table));
    if (!anyValues)
        return;
    ShowCheckNotice(QStringLiteral("Aufgrund von neuen Funktionen werden jetzt die Attribute überprüft."));
    for (const TAttributeValues& values : AttributeValueTables)
        ConvertMultiSelectValues(tr, values);
}

void CheckProjectMembers(IBTransaction* tr)
{
    if (!TableExists(tr, QStringLiteral("T_PJ00020")) || !ProcedureExists(tr, QStringLiteral("P_PJ00020B")))
        return;
    ShowCheckNotice(QStringLiteral("Aufgrund von neuen Funktionen werden jetzt die Projekte überprüft."));
    IBSQL::Exec(tr, QStringLiteral("update T_PJ00020 set\nPLN_ZEISTD = 0 ,\nPLN_ZEIERL = 0"));
    tr->CommitRetaining();
    QList<QVariantList> members;
    {
        IBSQL q(tr);
        q.SetSQL(QStringLiteral("select MANDAT, PRJNUM, SYSUSR from T_PJ00020"));
        q.ExecQuery();
        while (q.Next())
            members << q.Row();
    }
    // The procedure recomputes the member's planned values.
    IBSQL call(tr);
    call.SetSQL(QStringLiteral("execute procedure P_PJ00020B(:MANDAT, :PRJNUM, :SYSUSR)"));
    for (const QVariantList& m : members) {
        call.SetParam(QStringLiteral("MANDAT"), m.value(0));
        call.SetParam(QStringLiteral("PRJNUM"), m.value(1));
        call.SetParam(QStringLiteral("SYSUSR"), m.value(2).isNull() ? QString() : m.value(2).toString());
        call.ExecQuery();
        tr->CommitRetaining();
    }
}

QString MultiSelectBits(qint64 value)
{
    QString bits(31, QLatin1Char('0'));
    for (int i = 0; i < 31; ++i)
        if ((value >> i) & 1)
            bits[i] = QLatin1Char('1');
    return bits;
}
