/*
 * Turns a choice of kinds, operator and cut-off date into SQL and runs it, first as counts and
 * then as deletions. Both statements take their where clause from ReorganizeCondition, so a change
 * there alters the figures shown and the rows deleted alike. The list of kinds fixes the order of
 * the reasons, the counts and the deletion, and the window matches reasons to boxes by position.
 * Table and column names are written into the text, while the date goes in as a parameter.
 * Counting only reads; the deletions share one unit of work.
 */
#include "data/reorganize/SY_ReorganizeWork.h"
#include "core/util/IBConnector.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/ib/SqlText.h"

#include <QSet>

namespace {

// The caption is display text and may hold umlauts, hence UTF-8; table and column names are plain
// ASCII.
TReorganizeKind Kind(const char* caption, const char* table, const char* column)
{
    return {QString::fromUtf8(caption), QString::fromLatin1(table), QString::fromLatin1(column)};
}

// The columns of the appointments that their options compare.
const QString SPZTER = QStringLiteral("SPZTER");
const QString TERTYP = QStringLiteral("TERTYP");

bool IsAppointments(const TReorganizeKind& kind)
{
    return kind.Table.compare(ReorganizeAppointmentTable(), Qt::CaseInsensitive) == 0;
}

// The chosen kinds in the order of the kinds.
QList<TReorganizeKind> Chosen(const TReorganizeChoice& choice)
{
    // Walking the fixed list instead of choice.Tables makes the order and duplicates of the choice
    // irrelevant: T_TD00001 before T_KT00001 still yields the contacts first. A table that is no
    // kind drops out silently.
    QList<TReorganizeKind> chosen;
    for (const TReorganizeKind& kind : ReorganizeKinds())
        if (choice.Tables.contains(kind.Table, Qt::CaseInsensitive))
            chosen << kind;
    return chosen;
}

QVariantMap Params(const TReorganizeChoice& choice) { return {{QStringLiteral("CUTOFF"), choice.CutOff}}; }

} // namespace

const QList<TReorganizeKind>& ReorganizeKinds()
{
    // Built on the first call and kept, so the returned reference stays valid. The captions are
    // stored in German and translated where a message is composed.
    static const QList<TReorganizeKind> kinds = {
        Kind("Kontakte (erstellt am)", "T_KT00001", "KONDAT"),
        Kind("Termine (Datum)", "T_CL00001", "TERSTR"),
        Kind("Aufgaben (erstellt am)", "T_TD00001", "ERLDAT"),
        Kind("Kampagnen (Startdatum)", "T_MA00001", "KAMSTR"),
        Kind("Internet (Datum)", "T_IN00010", "INTDAT"),
        Kind("Projekte (Datum)", "T_PJ00001", "PRJDAT"),
        Kind("Angebote/Rechnungen (Datum)", "T_FK00010", "FAKDAT"),
        Kind("Dokumente (Datum)", "T_DK00001", "DOKDAT"),
        Kind("Kalkulationen (Datum)", "T_KA00001", "KALDAT"),
        Kind("Texte (Datum)", "T_TX00001", "TEXDAT"),
    };
    return kinds;
}

QString ReorganizeAppointmentTable() { return QStringLiteral("T_CL00001"); }

QString ReorganizeOperatorSQL(TReorganizeOperator op)
{
    return op == TReorganizeOperator::GreaterEqual ? QStringLiteral(">=") : QStringLiteral("<");
}

// For 15 March 2025 this gives 1 January 2024; with "kleiner" the rows dated up to the end of 2023
// are then deleted.
QDate ReorganizeDefaultCutOff(const QDate& today) { return QDate(today.year() - 1, 1, 1); }

// The whole year 1900 counts as no date: 31 December 1900 is empty, 1 January 1901 is not.
bool ReorganizeDateEmpty(const QDate& date) { return !date.isValid() || date.year() <= 1900; }

QString ReorganizeRefusal(const QString& user, const QDate& cutOff)
{
    // The user is tested first, so someone else than SYSDBA gets this notice even when the date is
    // missing too.
    if (!IsSYSDBA(user))
        return TranslateText(QStringLiteral("Sie sind nicht als SYSDBA angemeldet."));
    if (ReorganizeDateEmpty(cutOff))
        return TranslateText(QStringLiteral("Kein Datum eingetragen."));
    return {};
}

QStringList ReorganizeUnavailable(IBTransaction* tr)
{
    QStringList reasons;
    IBSQL q(tr);
    // The system table pads its names with blanks; without trim the lookup in the set of columns
    // would fail. The statement is set once and run again for each kind with a new :T.
    q.SetSQL(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T"));
    for (const TReorganizeKind& kind : ReorganizeKinds()) {
        q.SetParam(QStringLiteral("T"), kind.Table);
        q.ExecQuery();
        QSet<QString> columns;
        while (q.Next())
            columns << q.Value(0).toString();
        q.Close();
        // The option columns are required even when the options are off, since the user can still
        // tick them later.
        QStringList needed{kind.DateColumn};
        if (IsAppointments(kind))
            needed << SPZTER << TERTYP;
        QString reason;
        // A table has at least one column, so an empty result means that the table itself is
        // missing.
        if (columns.isEmpty()) {
            reason = TranslateFormatValue(QStringLiteral("Tabelle %s fehlt in der Datenbank."), kind.Table);
        } else {
            // Names the first missing column only, beginning with the date column.
            for (const QString& column : needed)
                if (!columns.contains(column)) {
                    reason = TranslateFormat(QStringLiteral("Spalte %s fehlt in Tabelle %s."), {column, kind.Table});
                    break;
                }
        }
        reasons << reason;
    }
    return reasons;
}

QString ReorganizeCondition(const TReorganizeKind& kind, const TReorganizeChoice& choice)
{
    // A row without a date is matched by neither operator, because a comparison with null is not
    // true; it is neither counted nor deleted.
    QString condition = QStringLiteral("A.") + IBIdentifier(kind.DateColumn) + QLatin1Char(' ')
        + ReorganizeOperatorSQL(choice.Operator) + QStringLiteral(" :CUTOFF");
    if (IsAppointments(kind)) {
        // The line states what may go, not what is kept. The null test is needed because null =
        // 'AUF' is not true, and ordinary appointments without a SPZTER would otherwise stay.
        if (choice.KeepSpecialDays)
            condition += QStringLiteral("\nand ((A.%1 is null) or (A.%1 = 'AUF'))").arg(IBIdentifier(SPZTER));
        // A null TERTYP fails this comparison, so such a row is kept along with the series.
        if (choice.KeepSeries)
            condition += QStringLiteral("\nand A.%1 = 0").arg(IBIdentifier(TERTYP));
    }
    return condition;
}

QString ReorganizeCountSQL(const TReorganizeKind& kind, const TReorganizeChoice& choice)
{
    return QStringLiteral("select count(*) from %1 A\nwhere %2").arg(IBIdentifier(kind.Table),
                                                                     ReorganizeCondition(kind, choice));
}

QString ReorganizeDeleteSQL(const TReorganizeKind& kind, const TReorganizeChoice& choice)
{
    return QStringLiteral("delete from\n%1 A\nwhere %2").arg(IBIdentifier(kind.Table),
                                                              ReorganizeCondition(kind, choice));
}

QList<TReorganizeCount> ReorganizeCounts(IBTransaction* tr, const TReorganizeChoice& choice,
                                         const std::function<void()>& step)
{
    QList<TReorganizeCount> counts;
    for (const TReorganizeKind& kind : Chosen(choice)) {
        try {
            counts << TReorganizeCount{kind, IBSQL::SelectValue(tr, ReorganizeCountSQL(kind, choice), Params(choice)).toInt()};
        } catch (const EIBError& e) {
            // A stop must pass on unchanged: the window recognises it by IBIsCancelled and shows
            // its own text instead of a failure.
            if (IBIsCancelled(e))
                throw;
            // The new error keeps the SQL code of the first, so callers can still tell the cause.
            throw EIBError(TranslateFormat(QStringLiteral("Die Datensätze von \"%s\" (Tabelle %s) konnten nicht "
                                                          "gezählt werden:\n%s"),
                                           {TranslateText(kind.Caption), kind.Table, e.UserMessage()}),
                           e.SQLCode());
        }
        if (step)
            step();
    }
    return counts;
}

QString ReorganizeQuestion(const QList<TReorganizeCount>& counts)
{
    QString text = TranslateText(QStringLiteral("Wirklich löschen?"));
    // No kind was chosen. A chosen kind with 0 rows is still listed below.
    if (counts.isEmpty())
        return text;
    text += QStringLiteral("\n\n") + TranslateText(QStringLiteral("Zu löschende Datensätze:"));
    for (const TReorganizeCount& c : counts)
        text += QLatin1Char('\n') + TranslateFormat(QStringLiteral("%s: %d"), {TranslateText(c.Kind.Caption), c.Rows});
    return text;
}

QList<TReorganizeCount> ReorganizeDelete(IBTransaction* tr, const TReorganizeChoice& choice,
                                         const std::function<void()>& step)
{
    QList<TReorganizeCount> deleted;
    // Declared before the query, so on an error the query is destroyed first and the unit rolls
    // back after it.
    IBUnitOfWork work(tr);
    IBSQL q(tr);
    for (const TReorganizeKind& kind : Chosen(choice)) {
        try {
            q.SetSQL(ReorganizeDeleteSQL(kind, choice));
            q.SetParam(QStringLiteral("CUTOFF"), choice.CutOff);
            q.ExecQuery();
            // Read before Close, while the query still belongs to the deletion just run.
            deleted << TReorganizeCount{kind, q.RowsAffected()};
            q.Close();
        } catch (const EIBError& e) {
            // The unit rolls back on the way out: what the kinds before
            // deleted is undone as well.
            if (IBIsCancelled(e))
                throw;
            throw EIBError(TranslateFormat(QStringLiteral("Das Löschen von \"%s\" (Tabelle %s) ist fehlgeschlagen:\n%s"
                                                          "\n\nEs wurde nichts gelöscht."),
                                           {TranslateText(kind.Caption), kind.Table, e.UserMessage()}),
                           e.SQLCode());
        }
        if (step)
            step();
    }
    // Reached only after the last kind succeeded; leaving earlier means no commit.
    work.Commit();
    return deleted;
}
