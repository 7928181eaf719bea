#pragma once
// The rows of the current agenda ("Aktuell"): what needs the logged-in
// user's attention within a number of days, gathered per kind into one list
// ("TER" appointments, "AUF" to-dos, "EMA" unread mails, "PRJ_VOR" open
// operations of his projects, "PRJ_TAE" open activities assigned to him).
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class IBTransaction;
class TSchedulerStorage;
struct TMailIndexEntry;

struct TAgendaRow {
    QString REFTYP;
    QString REFNUM;  // number of the item; for mails the position in the index
    QDateTime REFDAT; // sort date
    QString REFCAP;  // group text with its two-digit ordering prefix
    QString EMAFIL;
    int EMAFOL = 0;
    QString EMAUNR;
    QString CAPTIO;
    QString NOTICE;
    QString INF_01;  // day text
    QString INF_02;
    QString INF_03;
    int BEWERT = 0;
    QString ACCEPT;
};

// The kinds in the order they are loaded.
const QStringList& AgendaKinds();
// The image kind of a row: REFTYP, for mails "EMA_CLOSE" unread, "EMA_OPEN" read.
QString AgendaImageType(const TAgendaRow& iRow);
// The group text of a kind: "01 " + "Termine" (translated) etc.
QString AgendaGroupText(const QString& iKind);
// The group row's text without its prefix (and, when it holds a colon, the
// column caption before it).
QString AgendaGroupDisplayText(const QString& iText);

// The number of days forced into 1 .. 365.
int AgendaDays(int iDays);
// The limit of the agenda: midnight of today + iDays.
QDateTime AgendaLimit(const QDate& iToday, int iDays);
// "Heute", "Morgen", "In 5 Tagen", "Vor 3 Tagen" ... followed by " (" short
// weekday ")".
QString AgendaDayText(const QDate& iDay, const QDate& iToday);
// The time range of an appointment.
QString AgendaTimeRange(const QDateTime& iStart, const QDateTime& iFinish, bool iAllDay);

// Appointments of iUser's resource from iFrom to iLimit, series' occurrences
// included, holidays left out.
QList<TAgendaRow> AppointmentRows(const TSchedulerStorage& iStorage, const QString& iUser, const QDateTime& iFrom,
                                  const QDateTime& iLimit, const QDate& iToday);
// The open to-dos of iUser in the tenant due before iLimit (midnight at the
// start of the limit day; overdue ones included).
QList<TAgendaRow> ToDoRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit, const QString& iUser,
                           const QDate& iToday);
// The unread mails of the index.
QList<TAgendaRow> MailRows(const QList<TMailIndexEntry>& iMails, const QDate& iToday);
// Open top-level operations (due up to iLimit) of the projects iUser is a
// member of (T_PJ00020), whoever is responsible for the project.
QList<TAgendaRow> OperationRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit,
                                const QString& iUser, const QDate& iToday);
// Open activities (due up to iLimit) assigned to iUser.
QList<TAgendaRow> ActivityRows(IBTransaction* iTransaction, int iMANDAT, const QDateTime& iLimit,
                               const QString& iUser, const QDate& iToday);
