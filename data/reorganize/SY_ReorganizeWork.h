#pragma once
// The work of the reorganisation without its window: the kinds of records it
// deletes by a cut-off date, which of them this database holds, the
// statements, the counts shown before deleting, and the deletion itself as
// one unit of work. The deletion runs over the whole database: no tenant
// condition restricts it.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class IBTransaction;

// One kind of record: the German caption of its check box, its table and the
// date column compared with the cut-off date.
struct TReorganizeKind {
    QString Caption;
    QString Table;
    QString DateColumn;
};

// The ten kinds, in the order of the window and of the deletion.
const QList<TReorganizeKind>& ReorganizeKinds();
// The appointments' table: its statement takes the two options of the
// choice.
QString ReorganizeAppointmentTable();

enum class TReorganizeOperator {
    Less,        // "kleiner": rows dated before the cut-off date
    GreaterEqual // "grösser/gleich": rows of that day and later
};

// "<" or ">=".
QString ReorganizeOperatorSQL(TReorganizeOperator op);

struct TReorganizeChoice {
    QStringList Tables; // the tables of the ticked kinds, in any order
    TReorganizeOperator Operator = TReorganizeOperator::Less;
    QDate CutOff;
    // Appointments only: "Geburts-/Feiertage nicht löschen" keeps those whose
    // SPZTER is set and not 'AUF'; "Serien nicht löschen" keeps those whose
    // TERTYP is not 0.
    bool KeepSpecialDays = true;
    bool KeepSeries = true;
};

// The cut-off date the window starts with: 1 January of the year before.
QDate ReorganizeDefaultCutOff(const QDate& today);
// Whether the date counts as none: not set, or in 1900 or earlier.
bool ReorganizeDateEmpty(const QDate& date);
// The notice that refuses the deletion before anything is asked
// (translated): only SYSDBA may run it, and only with a date. Empty when it
// may go on.
QString ReorganizeRefusal(const QString& user, const QDate& cutOff);

// Per kind, in order: why it cannot be reorganised in this database
// (translated: its table, or a column its statement names, is missing), or
// empty when it can.
QStringList ReorganizeUnavailable(IBTransaction* tr);

// The condition on the alias A, with the cut-off date as the parameter
// :CUTOFF; the appointments' lines follow their options.
QString ReorganizeCondition(const TReorganizeKind& kind, const TReorganizeChoice& choice);
QString ReorganizeCountSQL(const TReorganizeKind& kind, const TReorganizeChoice& choice);
QString ReorganizeDeleteSQL(const TReorganizeKind& kind, const TReorganizeChoice& choice);

struct TReorganizeCount {
    TReorganizeKind Kind;
    int Rows = 0;
};

// The rows each chosen kind holds that the choice would delete, in the order
// of the kinds; step runs after each kind. A failure raises EIBError naming
// the kind and its table.
QList<TReorganizeCount> ReorganizeCounts(IBTransaction* tr, const TReorganizeChoice& choice,
                                         const std::function<void()>& step = {});
// The question before the deletion, naming the counts (translated).
QString ReorganizeQuestion(const QList<TReorganizeCount>& counts);

// Deletes the rows of the chosen kinds in one unit of work on the
// transaction: every deletion is committed together at the end, or none
// stays. Returns the rows deleted per kind; step runs after each kind. A
// failure raises EIBError whose text names the kind and its table and says
// that nothing was deleted; a cancelled statement raises its own error
// (IBIsCancelled).
QList<TReorganizeCount> ReorganizeDelete(IBTransaction* tr, const TReorganizeChoice& choice,
                                         const std::function<void()>& step = {});
