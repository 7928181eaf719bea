#include "db/DBSchema.h"

#include "db/DBBuild.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

namespace {

enum class StatementKind {
    Body,       // CREATE OR ALTER every time
    Always,     // grants and comments
    IfMissing,  // created when the database lacks the object
    AddColumns, // ALTER TABLE ... ADD columns: the missing ones
    Once,       // other definitions: where the script is new
    Data        // data statements: where the script is new, after the definitions
};

QRegularExpression Rx(const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

QString Name(const QString& token)
{
    QString n = token.trimmed();
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() > 1)
        return n.mid(1, n.size() - 2);
    return n.toUpper();
}

bool Exists(IBTransaction* tr, const QString& sql, const QVariantMap& params)
{
    return IBSQL::SelectValue(tr, sql, params).toInt() > 0;
}

bool TableExists(IBTransaction* tr, const QString& table)
{
    return Exists(tr, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :N"),
                  {{QStringLiteral("N"), table}});
}

bool ColumnExists(IBTransaction* tr, const QString& table, const QString& column)
{
    return Exists(tr,
                  QStringLiteral("select count(*) from RDB$RELATION_FIELDS "
                                 "where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C"),
                  {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}});
}

// Splits "a INTEGER, ADD b NUMERIC(18,2)" into its column clauses.
QStringList ColumnClauses(const QString& text)
{
    QStringList out;
    static const QRegularExpression addWord = Rx("^\\s*ADD\\s+");
    int depth = 0;
    int start = 0;
    QChar quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0 && addWord.match(text.mid(i + 1)).hasMatch()) {
            out << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    out << text.mid(start).trimmed();
    for (QString& clause : out)
        clause.remove(addWord);
    return out;
}

// The objects the builder creates where the database lacks them: the kind,
// the statement that creates one (its name in the group "n") and the count
// query that finds it.
struct TCreated {
    const char* Kind;
    QRegularExpression Statement;
    const char* Check;
};

const QList<TCreated>& CreatedKinds()
{
    static const QList<TCreated> kinds = {
        {"TABLE", Rx("^CREATE\\s+(GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+(?<n>\\S+?)\\s*\\("),
         "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = :N"},
        {"INDEX", Rx("^CREATE\\s+(UNIQUE\\s+)?((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(?<n>\\S+)\\s"),
         "select count(*) from RDB$INDICES where RDB$INDEX_NAME = :N"},
        {"SEQUENCE", Rx("^CREATE\\s+(SEQUENCE|GENERATOR)\\s+(?<n>\\S+)\\s*$"),
         "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"},
        {"DOMAIN", Rx("^CREATE\\s+DOMAIN\\s+(?<n>\\S+)\\s"), "select count(*) from RDB$FIELDS where RDB$FIELD_NAME = :N"},
        {"ROLE", Rx("^CREATE\\s+ROLE\\s+(?<n>\\S+)\\s*$"), "select count(*) from RDB$ROLES where RDB$ROLE_NAME = :N"},
        {"CONSTRAINT", Rx("^ALTER\\s+TABLE\\s+\\S+\\s+ADD\\s+CONSTRAINT\\s+(?<n>\\S+)\\s"),
         "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :N"},
    };
    return kinds;
}

// The object a statement creates where the database lacks it: its entry
// and name; no entry for other statements.
std::pair<const TCreated*, QString> CreatedObject(const QString& statement)
{
    for (const TCreated& kind : CreatedKinds()) {
        const QRegularExpressionMatch m = kind.Statement.match(statement);
        if (m.hasMatch())
            return {&kind, Name(m.captured(QStringLiteral("n")))};
    }
    return {nullptr, QString()};
}

// The kind and name of the objects a statement creates ("INDEX I_X"), with
// the index a constraint brings (USING INDEX).
QStringList CreatedObjects(const QString& statement)
{
    static const QRegularExpression usingIndex =
        Rx("\\bUSING\\s+((ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(?<n>[^\\s;]+)");
    const auto [kind, name] = CreatedObject(statement);
    if (!kind)
        return {};
    QStringList out{QLatin1String(kind->Kind) + QLatin1Char(' ') + name};
    if (QLatin1String(kind->Kind) == QLatin1String("CONSTRAINT"))
        if (const QRegularExpressionMatch u = usingIndex.match(statement); u.hasMatch())
            out << QStringLiteral("INDEX ") + Name(u.captured(QStringLiteral("n")));
    return out;
}

struct Classified {
    StatementKind Kind = StatementKind::Once;
    QString Sql;        // the statement to run (Body: rewritten)
    QString Check;      // IfMissing: count query
    QVariantMap Params; // IfMissing: its parameters
    QString Table;      // CREATE TABLE / ALTER TABLE: the table
};

Classified Classify(const QString& statement)
{
    Classified c;
    c.Sql = statement;
    static const QRegularExpression body =
        Rx("^CREATE\\s+(OR\\s+ALTER\\s+)?(PROCEDURE|TRIGGER|VIEW|EXCEPTION|FUNCTION|PACKAGE)\\b");
    static const QRegularExpression createWord = Rx("^CREATE\\s+");
    static const QRegularExpression unnamed = Rx("^ALTER\\s+TABLE\\s+\\S+\\s+ADD\\s+(PRIMARY|UNIQUE|FOREIGN|CHECK)\\b");
    static const QRegularExpression addColumns = Rx("^ALTER\\s+TABLE\\s+(\\S+)\\s+ADD\\s+(.*)$");
    static const QRegularExpression always = Rx("^(GRANT|COMMENT\\s+ON)\\s");
    static const QRegularExpression data =
        Rx("^(INSERT|UPDATE|DELETE|MERGE|EXECUTE\\s+PROCEDURE|EXECUTE\\s+BLOCK|SELECT)\\s");
    QRegularExpressionMatch m;
    if ((m = body.match(statement)).hasMatch()) {
        c.Kind = StatementKind::Body;
        if (m.captured(1).isEmpty())
            c.Sql = QStringLiteral("CREATE OR ALTER ") + QString(statement).remove(createWord);
    } else if (const auto [kind, name] = CreatedObject(statement); kind) {
        c.Kind = StatementKind::IfMissing;
        c.Check = QString::fromLatin1(kind->Check);
        c.Params = {{QStringLiteral("N"), name}};
        if (QLatin1String(kind->Kind) == QLatin1String("TABLE"))
            c.Table = name;
    } else if (unnamed.match(statement).hasMatch()) {
        c.Kind = StatementKind::Once;
    } else if ((m = addColumns.match(statement)).hasMatch()) {
        c.Kind = StatementKind::AddColumns;
        c.Table = Name(m.captured(1));
        c.Sql = m.captured(2);
    } else if (always.match(statement).hasMatch()) {
        c.Kind = StatementKind::Always;
    } else if (data.match(statement).hasMatch()) {
        c.Kind = StatementKind::Data;
    }
    return c;
}

// The version named by the script's tag of the form of the search pieces
// ("-- pieces version x.y.z"): a database below it holds pieces of an older
// form.
QString PiecesVersion(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("^--\\s*pieces\\s+version\\s+(\\d+(\\.\\d+)*)\\s*$"),
                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).captured(1);
}

// The stored bodies of the procedures that make the search pieces: where the
// definitions change them, the pieces are made another way.
QStringList PiecesMakers(IBTransaction* tr)
{
    QStringList out;
    const QList<QVariantList> rows = IBSQL::SelectRows(
        tr, QStringLiteral("select RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES "
                           "where RDB$PROCEDURE_NAME in ('P_AD00090P', 'P_AD00090A') order by 1"));
    for (const QVariantList& row : rows)
        out << row.value(0).toString().trimmed() << row.value(1).toString();
    return out;
}

bool PiecesMarked(IBTransaction* tr)
{
    return TableExists(tr, QStringLiteral("T_AD00090"))
        && Exists(tr, QStringLiteral("select count(*) from T_AD00090 where MANDAT = -1"), {});
}

QString ScriptVersion(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("^--\\s*version\\s+(\\d+(\\.\\d+)*)\\s*$"),
                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).captured(1);
}

// The engine's error with the script and the statement it came from.
EIBError InScript(const EIBError& e, const TSchemaScript& script, const QString& sql)
{
    return EIBError(QStringLiteral("%1:\n%2\n\n%3").arg(script.Name, sql, e.Message()), e.SQLCode(), e.IBErrorCode(),
                    e.Codes());
}

void Run(IBTransaction* tr, const TSchemaScript& script, const QString& sql)
{
    try {
        IBSQL::Exec(tr, sql);
    } catch (const EIBError& e) {
        throw InScript(e, script, sql);
    }
}

// An object created in this pass and where: the engine builds indexes (and
// checks new constraints) only when the definitions are committed, so a
// failure there names the object, not the statement.
struct TMade {
    QString Name;
    const TSchemaScript* Script;
    QString Sql;
};

// Commits the definitions; an error that names an object made in this pass
// is told as the error of the script and statement that made it.
void CommitDefinitions(IBTransaction* tr, const QList<TMade>& made)
{
    try {
        tr->Commit();
    } catch (const EIBError& e) {
        const QString message = e.Message();
        for (const TMade& m : made) {
            const QRegularExpression name(QStringLiteral("(^|[^A-Z0-9_$])") + QRegularExpression::escape(m.Name)
                                          + QStringLiteral("($|[^A-Z0-9_$])"));
            if (message.contains(name))
                throw InScript(e, *m.Script, m.Sql);
        }
        throw;
    }
}

} // namespace

void CheckSchemaNames(const QList<TSchemaScript>& scripts)
{
    struct First {
        QString Script;
        QString Definition;
    };
    QHash<QString, First> seen;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const TSchemaScript& script : scripts)
        for (const QString& statement : SplitSqlScript(script.Text)) {
            const QString definition = statement.simplified().toUpper().replace(space, QStringLiteral(" "));
            for (const QString& object : CreatedObjects(statement)) {
                const auto it = seen.constFind(object);
                if (it == seen.constEnd())
                    seen.insert(object, {script.Name, definition});
                else if (it->Definition != definition)
                    throw std::runtime_error(QStringLiteral("%1 %2 is defined in %3 and again, differently, in %4")
                                                 .arg(object.section(QLatin1Char(' '), 0, 0).toLower(),
                                                      object.section(QLatin1Char(' '), 1), it->Script, script.Name)
                                                 .toStdString());
            }
        }
}

QList<TSchemaScript> DeliveredSchemaScripts()
{
    QDir dir(QStringLiteral(":/db/sql"));
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return ReadSchemaScripts(files);
}

QList<TSchemaScript> ReadSchemaScripts(const QStringList& files)
{
    QList<TSchemaScript> out;
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error(("cannot read " + file).toStdString());
        out.append({QFileInfo(file).fileName(), QString::fromUtf8(f.readAll())});
    }
    return out;
}

int CompareSchemaVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList pb = b.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pa.isEmpty() || pb.isEmpty())
        return int(!pa.isEmpty()) - int(!pb.isEmpty());
    for (int i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString ReadSchemaVersion(IBTransaction* tr)
{
    if (!TableExists(tr, QStringLiteral("T_SY10000")))
        return {};
    const QList<QVariantList> rows = IBSQL::SelectRows(tr, QStringLiteral("select VERSIO from T_SY10000"));
    QString best;
    for (const QVariantList& row : rows)
        if (CompareSchemaVersions(row.value(0).toString().trimmed(), best) > 0)
            best = row.value(0).toString().trimmed();
    return best;
}

void ApplySchema(IBDatabase* db, const QList<TSchemaScript>& scripts, const QString& fromVersion,
                 const QString& toVersion, const std::function<void(bool piecesAnew)>& betweenPasses,
                 const TSchemaProgress& progress)
{
    const auto report = [&progress](TSchemaStep step, int done, int total) {
        if (progress)
            progress(step, done, total);
    };
    // The builder creates an object only when its name is missing: a second
    // definition under a name already used would silently never arrive.
    CheckSchemaNames(scripts);
    const bool building = fromVersion.isEmpty();
    IBTransaction tr;
    tr.Params = QStringList{QStringLiteral("concurrency"), QStringLiteral("nowait")};
    tr.SetDefaultDatabase(db);
    tr.StartTransaction();

    struct Pending {
        const TSchemaScript* Script;
        QStringList Statements;
    };
    QList<Pending> data;
    QList<TMade> made;
    QSet<QString> created;
    bool piecesAnew = false;
    try {
        // The search pieces as they stand: complete (the mark) and made by
        // which bodies.
        const bool piecesMarked = !building && PiecesMarked(&tr);
        const QStringList piecesMakers = building ? QStringList() : PiecesMakers(&tr);
        bool piecesOlder = false;
        int scriptsDone = 0;
        for (const TSchemaScript& script : scripts) {
            report(TSchemaStep::Definitions, scriptsDone++, int(scripts.size()));
            QList<Classified> statements;
            for (const QString& s : SplitSqlScript(script.Text))
                statements << Classify(s);
            // A script is new to the database when it is being built, when
            // the script's version is above the database's, or when one of
            // its tables is missing.
            const QString version = ScriptVersion(script.Text);
            if (const QString pieces = PiecesVersion(script.Text);
                !pieces.isEmpty() && CompareSchemaVersions(pieces, fromVersion) > 0)
                piecesOlder = true;
            bool fresh = building || (!version.isEmpty() && CompareSchemaVersions(version, fromVersion) > 0);
            for (const Classified& c : statements)
                if (!fresh && !c.Table.isEmpty() && c.Kind == StatementKind::IfMissing && !TableExists(&tr, c.Table))
                    fresh = true;
            Pending pending{&script, {}};
            for (const Classified& c : statements) {
                switch (c.Kind) {
                case StatementKind::Body:
                case StatementKind::Always:
                    Run(&tr, script, c.Sql);
                    break;
                case StatementKind::IfMissing:
                    if (!Exists(&tr, c.Check, c.Params)) {
                        Run(&tr, script, c.Sql);
                        for (const QString& object : CreatedObjects(c.Sql))
                            made.append({object.section(QLatin1Char(' '), 1), &script, c.Sql});
                        if (!c.Table.isEmpty())
                            created.insert(c.Table);
                    }
                    break;
                case StatementKind::AddColumns: {
                    QStringList add;
                    for (const QString& clause : ColumnClauses(c.Sql)) {
                        const QString column = Name(clause.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0));
                        if (!ColumnExists(&tr, c.Table, column))
                            add << clause;
                    }
                    if (!add.isEmpty())
                        Run(&tr, script, QStringLiteral("ALTER TABLE %1 ADD %2").arg(c.Table, add.join(QStringLiteral(", ADD "))));
                    break;
                }
                case StatementKind::Once:
                    if (fresh)
                        Run(&tr, script, c.Sql);
                    break;
                case StatementKind::Data:
                    if (fresh)
                        pending.Statements << c.Sql;
                    break;
                }
            }
            if (!pending.Statements.isEmpty())
                data << pending;
        }
        // The search pieces are written anew only where they are not
        // complete or made another way now: a new search table or table of
        // their texts, no mark before the upgrade, a database below the
        // form of its pieces, or changed bodies of the procedures that make
        // them. Writing them takes longer than all the rest and grows the
        // file by half. Otherwise the pieces stay as they are, and so does
        // their mark, which the address trigger's renewal above took away
        // (the trigger notes every change before and after it, in this
        // transaction): it comes back here. (A table created in this
        // transaction is read only after its commit.)
        piecesAnew = created.contains(QStringLiteral("T_AD00090")) || created.contains(QStringLiteral("T_AD00092"))
            || (TableExists(&tr, QStringLiteral("T_AD00090"))
                && (!piecesMarked || piecesOlder || PiecesMakers(&tr) != piecesMakers));
        if (piecesMarked && !piecesAnew && !PiecesMarked(&tr)
            && Exists(&tr, QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'TR_AD00001AIUD' "
                                          "and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0"), {}))
            IBSQL::Exec(&tr, QStringLiteral("insert into T_AD00090 (MANDAT, TRIGRM, ADRNUM) values (-1, '', -1)"));
        report(TSchemaStep::Definitions, int(scripts.size()), int(scripts.size()));
        CommitDefinitions(&tr, made);
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }

    if (betweenPasses)
        betweenPasses(piecesAnew);
    tr.StartTransaction();
    try {
        int statements = 0;
        for (const Pending& p : data)
            statements += int(p.Statements.size());
        int done = 0;
        for (const Pending& p : data)
            for (const QString& sql : p.Statements) {
                report(TSchemaStep::Data, done++, statements);
                Run(&tr, *p.Script, sql);
            }
        report(TSchemaStep::Data, done, statements);
        if (piecesAnew) {
            report(TSchemaStep::Pieces, 0, 1);
            IBSQL::Exec(&tr, QStringLiteral("execute procedure P_AD00090B(null)"));
        }
        IBSQL::Exec(&tr, QStringLiteral("delete from T_SY10000"));
        IBSQL::Exec(&tr, QStringLiteral("insert into T_SY10000 (VERSIO) values (:V)"),
                    {{QStringLiteral("V"), toVersion}});
        tr.Commit();
    } catch (...) {
        if (tr.InTransaction())
            tr.Rollback();
        throw;
    }
}
