#include "data/exchange/IBExportImportWork.h"
#include "data/exchange/IBExportFileSet.h"
#include "data/exchange/IBImportRules.h"
#include "data/connection/DB_ForcedWrites.h"

#include "core/language/Translation.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBSecurityService.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ExportFileSet;

namespace {

QString Tr(const char* text) { return TranslateText(QString::fromUtf8(text)); }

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

struct TWalkError {
    QString Text;
};

// A row of a block, read and converted ahead of the thread that stores it.
struct TReadyRow {
    qint64 Line = 0;    // its line in the main file
    int Number = 0;     // its place in the block, from 1
    QVariantList Values;
    QString Error;      // why it cannot be loaded: the load ends there
};
using TRowBatch = std::vector<TReadyRow>;

// The rows between the thread that reads and converts them and the thread
// that stores them, in batches, a few batches at most. The queue owns the
// reading thread: it ends before the queue does, however the storing ends.
class TRowQueue {
public:
    ~TRowQueue()
    {
        Stop();
        if (m_reader.joinable())
            m_reader.join();
    }
    // Runs read(queue) on a thread of its own; the queue is closed after it.
    template <typename TRead>
    void Start(TRead read)
    {
        m_reader = std::thread([this, read] {
            read(*this);
            Close();
        });
    }
    // False once the storing side stopped: the reading side ends.
    bool Push(TRowBatch&& batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_batches.size() < MaxBatches; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    // The reading side is done.
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // False when the reading side is done and every batch taken.
    bool Pop(TRowBatch& batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || !m_batches.empty(); });
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The storing side gives up.
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_batches.clear();
        m_changed.notify_all();
    }

private:
    static constexpr size_t MaxBatches = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TRowBatch> m_batches;
    bool m_closed = false;
    bool m_stopped = false;
    std::thread m_reader;
};

// What a value holds in memory, roughly: the batches stay small also where
// the rows carry large memos or pictures.
qsizetype ValueBytes(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QString:
        return 2 * value.toString().size();
    default:
        return 16;
    }
}

// Loads the blocks of the set's main file into the tables, applying the
// import rules, on the import's transaction. Raises TWalkError, naming file
// and line, for what cannot be read or stored.
class TLoader {
public:
    IBTransaction* Tr_ = nullptr;
    QString MainFile;
    bool Marked = false;        // the set carries marks: its blocks are whole
    bool PreDelete = true;
    bool IgnoreError = false;
    TExportImportReport Report;
    QSet<QString> Loaded;       // the tables that had a block in the set

    // Returns the version number of the set. The set is checked in the
    // same pass (TSetChecker): a damaged set raises its error, also where
    // its damage first shows as a row that cannot be stored.
    int Run()
    {
        TLineReader reader(MainFile);
        if (!reader.Open())
            throw TWalkError{Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + MainFile};
        reader.PrefetchFiles();
        TSetChecker checker(MainFile);
        m_reader = &reader;
        m_checker = &checker;
        m_files = &checker.Files();
        m_files->ReadAheadBy(reader.FilesReadAhead());
        // A set that ends in its end mark has its blocks whole.
        Marked = EndsWithEndMark(MainFile);
        int version = 0;
        try {
            version = Walk();
        } catch (const TWalkError&) {
            // The rest of the set is read for its check: a damaged set
            // tells that, not the row its damage spoiled.
            QByteArrayView line, raw;
            while (Next(line, raw)) {
            }
            const TSetCheck check = checker.Finish(reader);
            if (!check.Error.isEmpty())
                throw TWalkError{check.Error};
            throw;
        }
        const TSetCheck check = checker.Finish(reader);
        if (!check.Error.isEmpty())
            throw TWalkError{check.Error};
        return version;
    }

private:
    // The next line of the main file, passed through the check.
    bool Next(QByteArrayView& line, QByteArrayView& raw)
    {
        if (!m_reader->Next(line, raw))
            return false;
        if (!m_checker->Line(m_reader->Line(), line, raw))
            throw TWalkError{m_checker->Error()};
        return true;
    }

    int Walk()
    {
        ResetImportRules();
        int version = 0;
        QString coding = QStringLiteral("NONE");
        QHash<QString, QList<TColumn>> tables;
        QByteArrayView line, raw;
        while (Next(line, raw)) {
            const QString text = QString::fromLatin1(line.toByteArray());
            if (const auto v = ControlValue(text, QStringLiteral("***** Version:")))
                version = VersionNumber(*v);
            if (const auto c = ControlValue(text, QStringLiteral("***** Coding:")))
                coding = *c;
            const auto name = ControlValue(text, QStringLiteral("***** Table:"));
            if (!name)
                continue;
            const QString target = ApplyTableRules(*name, version);
            if (!target.isEmpty() && !tables.contains(target))
                tables.insert(target, TableColumns(Tr_, target));
            if (target.isEmpty() || tables[target].isEmpty()) {
                // Not imported. A whole block is passed over to its end;
                // in a set without marks the loop reads its lines.
                if (Marked)
                    while (Next(line, raw) && !line.isEmpty()) {
                    }
                continue;
            }
            Block(target, tables[target], version, coding);
        }
        if (m_reader->Failed())
            throw TWalkError{Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + MainFile};
        return version;
    }

    QString Error(qint64 line, const QString& table, int record, const QString& reason) const
    {
        return FileLineText(MainFile, line) + Tr("Tabelle") + QLatin1Char(' ') + table + QStringLiteral(", ")
               + Tr("Datensatz") + QLatin1Char(' ') + QString::number(record) + QStringLiteral(": ") + reason;
    }

    // How the rows of a block are read: their columns and the conversion.
    struct TBlockForm {
        QString Table;
        const QList<TColumn>* Columns = nullptr;
        QList<int> Positions;
        int Count = 0;          // the values a row holds
        int Version = 0;
        QString Coding;
        bool Convert = false;   // import rules change the rows
        bool Bytes = false;     // rows of UTF-8 that no rule changes are taken as bytes
    };

    // Reads the rows of a block up to its end (its empty line, or the end of
    // the file) and converts them, on a thread of its own, while the loading
    // thread stores the rows read before: reading, checking and converting
    // the next rows go on beside the engine's work on the last ones. Ends
    // after the first row that cannot be read or converted (the row carries
    // the error) or when the loading thread stops.
    void ReadRows(const TBlockForm& form, TRowQueue& queue)
    {
        constexpr qsizetype BatchRows = 256;
        constexpr qsizetype BatchBytes = 4 << 20;
        TRowBatch batch;
        qsizetype bytes = 0;
        const auto send = [&] {
            bytes = 0;
            return queue.Push(std::exchange(batch, TRowBatch()));
        };
        QList<QByteArrayView> parts;
        QStringList values;
        int number = 0;
        try {
            QByteArrayView line, raw;
            while (Next(line, raw)) {
                ++number;
                if (line.isEmpty())
                    break;
                TReadyRow row;
                row.Line = m_reader->Line();
                row.Number = number;
                qsizetype count = 0;
                if (form.Bytes) {
                    parts.clear();
                    for (qsizetype from = 0;;) {
                        const qsizetype tab = line.indexOf('\t', from);
                        parts << line.sliced(from, tab < 0 ? line.size() - from : tab - from);
                        if (tab < 0)
                            break;
                        from = tab + 1;
                    }
                    count = parts.size();
                } else {
                    const QString text = DecodeRow(line.toByteArray(), form.Coding);
                    values = (form.Convert ? ApplyImportRules(form.Table, text, false, form.Version) : text)
                                 .split(QLatin1Char('\t'));
                    count = values.size();
                }
                if (count != form.Count)
                    row.Error = Error(row.Line, form.Table, number,
                                      Tr("Die Zeile hat %1 Werte statt %2.").arg(count).arg(form.Count));
                row.Values.reserve(count);
                for (int i = 0; i < count && row.Error.isEmpty(); ++i) {
                    const TColumn& c = (*form.Columns)[form.Positions[i]];
                    TConverted v =
                        form.Bytes ? ConvertBytes(parts[i], c, *m_files) : ConvertValue(values[i], c, *m_files);
                    if (!v.Error.isEmpty())
                        row.Error = Error(row.Line, form.Table, number, c.Name + QStringLiteral(": ") + v.Error);
                    bytes += ValueBytes(v.Value);
                    row.Values << std::move(v.Value);
                }
                const bool failed = !row.Error.isEmpty();
                batch.push_back(std::move(row));
                if (failed)
                    break;
                if ((qsizetype(batch.size()) >= BatchRows || bytes >= BatchBytes) && !send())
                    return;
            }
        } catch (const TWalkError& e) {
            TReadyRow row;
            row.Error = e.Text;
            batch.push_back(std::move(row));
        } catch (const std::exception& e) {
            TReadyRow row;
            row.Error = Tr("Die Datei kann nicht gelesen werden:") + QLatin1Char(' ') + MainFile + QStringLiteral("\n\n")
                        + QString::fromLocal8Bit(e.what());
            batch.push_back(std::move(row));
        }
        if (!batch.empty())
            send();
    }

    void Block(const QString& table, const QList<TColumn>& columns, int version, const QString& coding)
    {
        QByteArrayView line, raw;
        if (!Next(line, raw))
            return;
        const QStringList names =
            ApplyImportRules(table, QString::fromLatin1(line.toByteArray()), true, version).split(QLatin1Char('\t'));
        // Each column of the file by its place in the table.
        QList<int> positions;
        for (const QString& n : names) {
            int at = -1;
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].Name.compare(n.trimmed(), Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0)
                throw TWalkError{FileLineText(MainFile, m_reader->Line()) + Tr("Tabelle") + QLatin1Char(' ') + table
                                 + QStringLiteral(": ") + Tr("Die Spalte ist in der Datenbank nicht vorhanden:")
                                 + QLatin1Char(' ') + n};
            if (positions.contains(at))
                throw TWalkError{FileLineText(MainFile, m_reader->Line()) + Tr("Tabelle") + QLatin1Char(' ') + table
                                 + QStringLiteral(": ") + Tr("Die Spalte ist doppelt vorhanden:") + QLatin1Char(' ')
                                 + n};
            positions << at;
        }
        Loaded.insert(table);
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
        QStringList insertNames;
        for (int p : positions)
            insertNames << columns[p].Name;
        IBSQL insert(Tr_);
        insert.SetStore(table, insertNames);
        insert.Prepare();
        TBlockForm form;
        form.Table = table;
        form.Columns = &columns;
        form.Positions = positions;
        form.Count = int(names.size());
        form.Version = version;
        form.Coding = coding;
        form.Convert = ImportRulesActive();
        form.Bytes = !form.Convert && coding == QLatin1String("UTF8");
        TRowQueue queue;
        queue.Start([this, &form](TRowQueue& q) { ReadRows(form, q); });
        TRowBatch batch;
        while (queue.Pop(batch)) {
            for (TReadyRow& row : batch) {
                if (!row.Error.isEmpty())
                    throw TWalkError{row.Error};
                if (Report.Record)
                    Report.Record(row.Number);
                for (int i = 0; i < row.Values.size(); ++i)
                    insert.SetParam(i, row.Values[i]);
                try {
                    insert.ExecQuery();
                } catch (const EIBError& e) {
                    if (IgnoreError)
                        continue;
                    if (e.IsUniqueViolation())
                        throw TWalkError{Error(
                            row.Line, table, row.Number,
                            Tr("Ein Datensatz mit demselben Schlüssel ist schon vorhanden (in der Datenbank oder "
                               "weiter vorn in der Exportdatei).")
                                + QLatin1Char(' ')
                                + Tr("Wählen Sie \"Vor Import Datenbank löschen\", damit die Tabellen vorher "
                                     "geleert werden, oder \"Importfehler ignorieren\", um solche Datensätze zu "
                                     "überspringen."))};
                    throw TWalkError{Error(row.Line, table, row.Number, e.UserMessage())};
                }
            }
        }
    }

    TLineReader* m_reader = nullptr;
    TSetChecker* m_checker = nullptr;
    TFileReferences* m_files = nullptr;
};

// Every generator of the database past the highest number it has given: the
// number a procedure or trigger takes from it ("X = GEN_ID(G, ...)" or
// "X = NEXT VALUE FOR G") is the column X of the table named like it (G_xxx
// numbers T_xxx) or, in a trigger, of the trigger's table.
void SetGenerators(IBTransaction* tr)
{
    static const QRegularExpression use(
        QStringLiteral("(?:NEW\\.)?([A-Z][A-Z0-9_$]*)\\s*=\\s*(?:GEN_ID\\s*\\(\\s*([A-Z][A-Z0-9_$]*)\\s*,|"
                       "NEXT\\s+VALUE\\s+FOR\\s+([A-Z][A-Z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<QVariantList> sources = IBSQL::SelectRows(
        tr, QStringLiteral("select RDB$PROCEDURE_SOURCE, cast(null as varchar(63)) from RDB$PROCEDURES "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                           "union all select RDB$TRIGGER_SOURCE, trim(RDB$RELATION_NAME) from RDB$TRIGGERS "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    QSet<QString> done;
    for (const QVariantList& source : sources) {
        auto it = use.globalMatch(source.value(0).toString());
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString column = m.captured(1).toUpper();
            const QString generator = (m.captured(2).isEmpty() ? m.captured(3) : m.captured(2)).toUpper();
            QStringList tables;
            if (generator.startsWith(QLatin1String("G_")))
                tables << QStringLiteral("T_") + generator.mid(2);
            if (!source.value(1).toString().isEmpty())
                tables << source.value(1).toString();
            for (const QString& table : std::as_const(tables)) {
                if (done.contains(generator + QLatin1Char('.') + table + QLatin1Char('.') + column)
                    || !IsPlainIdentifier(table) || !IsPlainIdentifier(generator) || !IsPlainIdentifier(column))
                    continue;
                bool known = false;
                for (const TColumn& c : TableColumns(tr, table))
                    known = known || c.Name == column;
                if (!known)
                    continue;
                done.insert(generator + QLatin1Char('.') + table + QLatin1Char('.') + column);
                const qint64 highest =
                    IBSQL::SelectValue(tr, QStringLiteral("select coalesce(max(") + column + QStringLiteral("), 0) from ")
                                               + table)
                        .toLongLong();
                const qint64 current =
                    IBSQL::SelectValue(tr, QStringLiteral("select gen_id(") + generator
                                               + QStringLiteral(", 0) from RDB$DATABASE"))
                        .toLongLong();
                if (highest > current)
                    IBSQL::SelectValue(tr, QStringLiteral("select gen_id(") + generator + QStringLiteral(", ")
                                               + QString::number(highest - current)
                                               + QStringLiteral(") from RDB$DATABASE"));
            }
        }
    }
}

// The search pieces of the addresses, written anew from the addresses, when
// the set brought none or none marked complete (a set of a version before
// them, or of pieces of an older form), or not the texts they were made of.
void RebuildAddressSearch(IBTransaction* tr, bool loaded)
{
    if (IBSQL::SelectValue(tr, QStringLiteral("select count(*) from RDB$PROCEDURES "
                                              "where RDB$PROCEDURE_NAME = 'P_AD00090B'"))
            .toInt()
        == 0)
        return;
    if (loaded
        && IBSQL::SelectValue(tr, QStringLiteral("select count(*) from T_AD00090 where MANDAT = -1")).toInt() > 0)
        return;
    IBSQL::Exec(tr, QStringLiteral("execute procedure P_AD00090B(null)"));
}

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
        IBOwnTransaction tr(db);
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
    IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")});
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
    QString usersError;
    if (options.Users && options.Security) {
        Tell(report.Step, Tr("Tabelle") + QStringLiteral(": UserNames"));
        Tell(report.Table, QStringLiteral("USER_PRIVILEGES"));
        Tell(report.State, Blanks);
        try {
            writer.WriteUserFiles(&tr, options.Security);
        } catch (const EIBError& e) {
            usersError = e.Message();
        }
    }
    writer.Finish();
    tr.Commit();
    return usersError;
}

TImportResult ImportDatabase(IBDatabase* db, const QString& mainFile, const TImportOptions& options,
                             const TExportImportReport& report)
{
    TImportResult result;
    // A file that is no set changes nothing, whatever the options.
    const TSetCheck outline = OutlineSet(mainFile);
    if (!outline.Error.isEmpty()) {
        result.Error = outline.Error;
        return result;
    }
    try {
        // The import replaces everybody's data: the administrator's work.
        // Tables emptied first are loaded without their plain indexes,
        // which are built after the commit (and after a failure, over the
        // data as it was). Not so a table whose rows are wider than a page
        // of the database: building an index reads every row whole, which
        // for such rows costs more than keeping the index up row by row.
        QStringList emptied, unindexed;
        {
            IBOwnTransaction tr(db, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("nowait")});
            if (IBSQL::SelectValue(&tr, QStringLiteral("select trim(current_user) from RDB$DATABASE")).toString()
                != QLatin1String("SYSDBA")) {
                result.Error = Tr("Nur der Administrator (SYSDBA) darf eine Datenbank importieren.");
                return result;
            }
            if (options.PreDelete) {
                for (const QString& table : UserTables(&tr))
                    if (!options.NoDeleteTables.contains(table, Qt::CaseInsensitive))
                        emptied << table;
                const QList<QVariantList> narrow = IBSQL::SelectRows(
                    &tr, QStringLiteral("select trim(r.RDB$RELATION_NAME) from RDB$RELATION_FIELDS r "
                                        "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                        "where f.RDB$COMPUTED_BLR is null group by r.RDB$RELATION_NAME "
                                        "having sum(f.RDB$FIELD_LENGTH) <= (select MON$PAGE_SIZE from MON$DATABASE)"));
                for (const QVariantList& row : narrow)
                    if (emptied.contains(row.value(0).toString()))
                        unindexed << row.value(0).toString();
            }
            tr.Commit();
        }
        const TForcedWritesOff forcedWritesOff(db);
        TPlainIndexesOff indexesOff(db, unindexed);
        // The old data goes and the new comes, as one transaction: what
        // ends it before its commit, an error or the end of the program,
        // leaves the database as it was. The triggers skip their work for
        // this transaction (the set holds what they wrote); for every other
        // one they stay on.
        // Without an undo log in memory: a load of a million rows would keep
        // one; a rollback still undoes everything.
        IBOwnTransaction tr(db, IBTransaction::DefaultParams() << QStringLiteral("no_auto_undo"));
        IBSQL::SelectValue(&tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') "
                                               "from RDB$DATABASE"));
        if (options.PreDelete) {
            for (const QString& table : std::as_const(emptied)) {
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
        TLoader load;
        load.Tr_ = &tr;
        load.MainFile = mainFile;
        load.PreDelete = options.PreDelete;
        load.IgnoreError = options.IgnoreError;
        load.Report = report;
        result.Version = load.Run();
        Tell(report.Table, QStringLiteral("T_AD00090"));
        Tell(report.State, Blanks);
        RebuildAddressSearch(&tr, load.Loaded.contains(QStringLiteral("T_AD00090"))
                                      && load.Loaded.contains(QStringLiteral("T_AD00092")));
        SetGenerators(&tr);
        tr.Commit();
        result.Loaded = true;
        if (indexesOff.Switched()) {
            Tell(report.Table, Blanks);
            Tell(report.State, Tr("Indexaufbau"));
            indexesOff.Build();
            Tell(report.State, Blanks);
        }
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
