#include "data/exchange/IBExportImportWork.h"
#include "data/exchange/IBExportFileSet.h"
#include "data/exchange/IBImportRules.h"

#include "core/language/Translation.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace ExportFileSet;

namespace {

QString Tr(const char* text) { return TranslateText(QString::fromUtf8(text)); }

// A transaction of its own on the connection, started at once; like every
// transaction it is rolled back when it goes uncommitted.
struct TOwnTransaction : IBTransaction {
    explicit TOwnTransaction(IBDatabase* db, const QStringList& params = DefaultParams())
    {
        SetDefaultDatabase(db);
        Params = params;
        StartTransaction();
    }
};

// "alter trigger name active|inactive"; the name must be a plain identifier.
QString TriggerStateSQL(const QString& trigger, bool active)
{
    if (!IsPlainIdentifier(trigger))
        throw EIBError(Tr("Ungültiger Triggername:") + QLatin1Char(' ') + trigger);
    return QStringLiteral("alter trigger ") + trigger + (active ? QStringLiteral(" active") : QStringLiteral(" inactive"));
}

void Tell(const std::function<void(const QString&)>& f, const QString& text)
{
    if (f)
        f(text);
}

const QString Blanks(20, QLatin1Char(' '));

// --- reading the main file ---------------------------------------------------

// What a walk over the set does with each imported block and row.
struct TBlockVisitor {
    virtual ~TBlockVisitor() = default;
    // The block of a table the database holds; false ends the walk.
    virtual bool Begin(const QString& table, const QList<TColumn>& columns, const QList<int>& positions) = 0;
    // One row split into the values of the file's columns; false ends the walk.
    virtual bool Row(int number, const QStringList& values) = 0;
};

struct TWalkError {
    QString Text;
};

QString RowError(const QString& table, int record, const QString& reason)
{
    return Tr("Tabelle") + QStringLiteral(" ") + table + QStringLiteral(", ") + Tr("Datensatz") + QLatin1Char(' ')
           + QString::number(record) + QStringLiteral(": ") + reason;
}

// Reads the set's main file as the export wrote it, applying the import
// rules, and hands every block of a table that the database holds to the
// visitor. Raises TWalkError for what cannot be read.
int WalkSet(const QString& mainFile, IBTransaction* tr, TBlockVisitor& visitor,
            const std::function<void(const QString&)>& onTable)
{
    QFile file(mainFile);
    if (!file.open(QIODevice::ReadOnly))
        throw TWalkError{Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + mainFile};
    ResetImportRules();
    int version = 0;
    QString coding = QStringLiteral("NONE");
    QHash<QString, QList<TColumn>> tables;
    auto readLine = [&file](QByteArray& line) {
        if (file.atEnd())
            return false;
        line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return true;
    };
    QByteArray line;
    while (readLine(line)) {
        const QString text = QString::fromLatin1(line);
        if (const auto v = ControlValue(text, QStringLiteral("***** Version:")))
            version = VersionNumber(*v);
        if (const auto c = ControlValue(text, QStringLiteral("***** Coding:")))
            coding = *c;
        const auto name = ControlValue(text, QStringLiteral("***** Table:"));
        if (!name)
            continue;
        const QString target = ApplyTableRules(*name, version);
        if (target.isEmpty())
            continue;
        if (!tables.contains(target))
            tables.insert(target, TableColumns(tr, target));
        const QList<TColumn>& columns = tables[target];
        if (columns.isEmpty())
            continue; // a table this database does not have
        if (onTable)
            onTable(target);
        QByteArray header;
        if (!readLine(header))
            break;
        const QStringList names =
            ApplyImportRules(target, QString::fromLatin1(header), true, version).split(QLatin1Char('\t'));
        // Each column of the file by its place in the table.
        QList<int> positions;
        for (const QString& n : names) {
            int at = -1;
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].Name.compare(n.trimmed(), Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0)
                throw TWalkError{Tr("Tabelle") + QLatin1Char(' ') + target + QStringLiteral(": ")
                                 + Tr("Die Spalte ist in der Datenbank nicht vorhanden:") + QLatin1Char(' ') + n};
            if (positions.contains(at))
                throw TWalkError{Tr("Tabelle") + QLatin1Char(' ') + target + QStringLiteral(": ")
                                 + Tr("Die Spalte ist doppelt vorhanden:") + QLatin1Char(' ') + n};
            positions << at;
        }
        if (!visitor.Begin(target, columns, positions))
            return version;
        const bool convert = ImportRulesActive();
        int number = 0;
        while (readLine(line)) {
            ++number;
            if (line.isEmpty())
                break;
            const QString row = DecodeRow(line, coding);
            const QStringList values =
                (convert ? ApplyImportRules(target, row, false, version) : row).split(QLatin1Char('\t'));
            if (values.size() != names.size())
                throw TWalkError{RowError(target, number,
                                          Tr("Die Zeile hat %1 Werte statt %2.")
                                              .arg(values.size())
                                              .arg(names.size()))};
            if (!visitor.Row(number, values))
                return version;
        }
    }
    return version;
}

// The first pass: every value is converted without loading files, so that a
// broken row is found before anything changes.
struct TCheckVisitor : TBlockVisitor {
    QString Folder;
    QString Table;
    QList<TColumn> Columns;
    QList<int> Positions;
    std::function<void(int)> Record;
    bool Begin(const QString& table, const QList<TColumn>& columns, const QList<int>& positions) override
    {
        Table = table;
        Columns = columns;
        Positions = positions;
        return true;
    }
    bool Row(int number, const QStringList& values) override
    {
        for (int i = 0; i < values.size(); ++i) {
            const TColumn& c = Columns[Positions[i]];
            const TConverted v = ConvertValue(values[i], c, Folder, false);
            if (!v.Error.isEmpty())
                throw TWalkError{RowError(Table, number, c.Name + QStringLiteral(": ") + v.Error)};
        }
        if (Record)
            Record(number);
        return true;
    }
};

// The second pass: the rows go into the tables on the load transaction.
struct TLoadVisitor : TBlockVisitor {
    IBTransaction* Tr_ = nullptr;
    QString Folder;
    bool PreDelete = true;
    bool IgnoreError = false;
    TExportImportReport Report;
    QString Table;
    QList<TColumn> Columns;
    QList<int> Positions;
    std::unique_ptr<IBSQL> Insert;

    bool Begin(const QString& table, const QList<TColumn>& columns, const QList<int>& positions) override
    {
        Table = table;
        Columns = columns;
        Positions = positions;
        if (Report.Step)
            Report.Step(TranslateText(QStringLiteral("Tabelle: ") + table));
        Tell(Report.Table, table);
        Tell(Report.State, Tr("Löschen"));
        if (PreDelete) {
            try {
                IBSQL::Exec(Tr_, QStringLiteral("delete from ") + table);
            } catch (const EIBError& e) {
                throw TWalkError{Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + table
                                 + QStringLiteral(": ") + e.Message()};
            }
        }
        Tell(Report.State, Blanks);
        QStringList names, marks;
        for (int p : positions) {
            names << columns[p].Name;
            marks << QStringLiteral("?");
        }
        Insert = std::make_unique<IBSQL>(Tr_);
        Insert->SetSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                       + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        Insert->Prepare();
        return true;
    }

    bool Row(int number, const QStringList& values) override
    {
        if (Report.Record)
            Report.Record(number);
        for (int i = 0; i < values.size(); ++i) {
            const TColumn& c = Columns[Positions[i]];
            const TConverted v = ConvertValue(values[i], c, Folder, true);
            if (!v.Error.isEmpty())
                throw TWalkError{RowError(Table, number, c.Name + QStringLiteral(": ") + v.Error)};
            Insert->SetParam(i, v.Value);
        }
        try {
            Insert->ExecQuery();
        } catch (const EIBError& e) {
            if (!IgnoreError)
                throw TWalkError{RowError(Table, number, e.Message())};
        }
        return true;
    }
};

// Switches the given triggers off, committed, and on again when it ends,
// whatever way it ends.
class TTriggersOff {
public:
    TTriggersOff(IBDatabase* db, const QStringList& triggers) : m_db(db)
    {
        TOwnTransaction tr(m_db);
        for (const QString& t : triggers) {
            IBSQL::Exec(&tr, TriggerStateSQL(t, false));
            m_off << t;
        }
        tr.Commit();
    }
    ~TTriggersOff()
    {
        if (m_off.isEmpty())
            return;
        try {
            TOwnTransaction tr(m_db);
            for (const QString& t : std::as_const(m_off))
                IBSQL::Exec(&tr, TriggerStateSQL(t, true));
            tr.Commit();
        } catch (const EIBError& e) {
            ShowMessage(Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + e.Message());
        }
    }
    TTriggersOff(const TTriggersOff&) = delete;
    TTriggersOff& operator=(const TTriggersOff&) = delete;

private:
    IBDatabase* m_db;
    QStringList m_off;
};

void ImportUsers(IBDatabase* db, const QString& mainFile, const TImportOptions& options,
                 const TExportImportReport& report, TImportResult& result)
{
    const QString folder = UserFolder(mainFile);
    const QString namesFile = folder + QStringLiteral("/UserNames.txt");
    if (QFile::exists(namesFile) && options.Security) {
        Tell(report.Step, Tr("Tabelle") + QStringLiteral(": UserNames"));
        Tell(report.Table, QStringLiteral("UserNames"));
        Tell(report.State, Blanks);
        int number = 0;
        std::optional<IBSecurityActive> active;
        try {
            active.emplace(options.Security);
        } catch (const EIBError& e) {
            result.UserErrors << Tr("Ein Datenbankfehler ist beim Anlegen eines Benutzers aufgetreten.")
                                     + QStringLiteral("\n\n") + e.Message();
        }
        for (const TUserLine& u : active ? ReadUserNames(namesFile) : QList<TUserLine>()) {
            if (report.Record)
                report.Record(++number);
            if (!IsPlainIdentifier(u.UserName) || u.UserName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0) {
                result.UserErrors << Tr("Ungültiger Benutzername:") + QLatin1Char(' ') + u.UserName;
                continue;
            }
            try {
                if (options.Security->DisplayUser(u.UserName))
                    continue;
                result.NewUsers << u.UserName.toUpper();
                options.Security->ClearParams();
                options.Security->UserName = u.UserName;
                options.Security->FirstName = u.FirstName;
                options.Security->MiddleName = u.MiddleName;
                options.Security->LastName = u.LastName;
                options.Security->SetPassword(options.NewUserPassword);
                options.Security->AddUser();
                options.Security->ClearParams();
            } catch (const EIBError& e) {
                options.Security->ClearParams();
                result.UserErrors << Tr("Ein Datenbankfehler ist beim Anlegen eines Benutzers aufgetreten.")
                                         + QStringLiteral("\n\n") + u.UserName + QStringLiteral(": ") + e.Message();
            }
        }
    }
    QFile privileges(folder + QStringLiteral("/UserPrivileges.txt"));
    if (privileges.open(QIODevice::ReadOnly)) {
        Tell(report.Step, Tr("Tabelle") + QStringLiteral(": UserPrivileges"));
        Tell(report.Table, QStringLiteral("UserPrivileges"));
        Tell(report.State, Blanks);
        TOwnTransaction tr(db);
        int number = 0;
        while (!privileges.atEnd()) {
            QByteArray line = privileges.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            if (report.Record)
                report.Record(++number);
            const std::optional<QString> statement = PrivilegeStatement(QString::fromLatin1(line));
            if (!statement) {
                result.RefusedLines << QString::fromLatin1(line);
                continue;
            }
            try {
                IBSQL::Exec(&tr, *statement);
                tr.CommitRetaining();
            } catch (const EIBError&) {
                // a privilege on an object this database lacks: left out
            }
        }
        tr.Commit();
    }
}

} // namespace

QStringList UserTriggers(IBTransaction* tr, bool active)
{
    IBSQL q(tr);
    q.SetSQL(QStringLiteral("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$TRIGGER_NAME not like 'RDB$%' "
                            "and coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$RELATION_NAME is not null "
                            "and RDB$TRIGGER_INACTIVE = :I order by RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, 1"));
    q.SetParam(QStringLiteral("I"), active ? 0 : 1);
    q.ExecQuery();
    QStringList names;
    while (q.Next())
        names << q.Value(0).toString();
    return names;
}

void SetTriggerState(IBTransaction* tr, const QString& trigger, bool active)
{
    IBSQL::Exec(tr, TriggerStateSQL(trigger, active));
    tr->CommitRetaining();
}

QString ExportDatabase(IBDatabase* db, const QString& mainFile, const TExportOptions& options,
                       const TExportImportReport& report)
{
    // One snapshot for the whole set.
    TOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")});
    TWriter writer(mainFile);
    writer.WriteHeader(options.DatabaseVersion);
    for (const QString& table : UserTables(&tr)) {
        if (options.NoExport.contains(table))
            continue;
        Tell(report.Step, Tr("Tabelle") + QStringLiteral(": ") + table);
        Tell(report.Table, table);
        Tell(report.State, Blanks);
        writer.WriteTable(&tr, table, report.Record);
    }
    writer.Close();
    if (options.Users && options.Security) {
        Tell(report.Step, Tr("Tabelle") + QStringLiteral(": UserNames"));
        Tell(report.Table, QStringLiteral("USER_PRIVILEGES"));
        Tell(report.State, Blanks);
        try {
            writer.WriteUserFiles(&tr, options.Security);
        } catch (const EIBError& e) {
            return e.Message();
        }
    }
    tr.Commit();
    return {};
}

TImportResult ImportDatabase(IBDatabase* db, const QString& mainFile, const TImportOptions& options,
                             const TExportImportReport& report)
{
    TImportResult result;
    const QString folder = QFileInfo(mainFile).absolutePath();
    try {
        // First the whole set is read and checked.
        {
            TOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
            TCheckVisitor check;
            check.Folder = folder;
            check.Record = report.Record;
            result.Version = WalkSet(mainFile, &tr, check, [&](const QString& table) {
                Tell(report.Table, table);
                Tell(report.State, Blanks);
            });
        }
        // Then the old data goes and the new comes, as one unit.
        TOwnTransaction check(db);
        TTriggersOff triggers(db, UserTriggers(&check, true));
        check.Commit();
        // Without an undo log in memory: a load of a million rows would keep
        // one; a rollback still undoes everything.
        TOwnTransaction tr(db, IBTransaction::DefaultParams() << QStringLiteral("no_auto_undo"));
        if (options.PreDelete) {
            for (const QString& table : UserTables(&tr)) {
                if (options.NoDeleteTables.contains(table, Qt::CaseInsensitive))
                    continue;
                Tell(report.Table, table);
                Tell(report.State, Tr("Löschen"));
                try {
                    IBSQL::Exec(&tr, QStringLiteral("delete from ") + table);
                } catch (const EIBError& e) {
                    throw TWalkError{Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + table
                                     + QStringLiteral(": ") + e.Message()};
                }
            }
        }
        TLoadVisitor load;
        load.Tr_ = &tr;
        load.Folder = folder;
        load.PreDelete = options.PreDelete;
        load.IgnoreError = options.IgnoreError;
        load.Report = report;
        WalkSet(mainFile, &tr, load, {});
        load.Insert.reset();
        tr.Commit();
        result.Loaded = true;
    } catch (const TWalkError& e) {
        result.Error = e.Text;
        return result;
    } catch (const EIBError& e) {
        result.Error = Tr("Ein Datenbankfehler ist aufgetreten.") + QStringLiteral("\n\n") + e.Message();
        return result;
    }
    ImportUsers(db, mainFile, options, report, result);
    return result;
}
