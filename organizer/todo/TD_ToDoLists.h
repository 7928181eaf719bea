#pragma once
// The rules of the to-do list and of the to-dos of a day, without a window:
// the statements that load their rows, the calculated values of a row, the
// deletion with its count of skipped rows and the acceptance.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

class IBTransaction;
struct TDateUserRight;

// --- the to-do list

// The select of the list: the to-dos of the tenant read through
// P_TD00001A for iUser. With iForwarded and iUser the logged-in user
// (iCurrentUser) also those he gave to others (CREUSR), else only those
// assigned to iUser; then iFilterSql (the filter items' fragments, each
// starting with "and"); for another user never the private ones. Names
// reach the text only quoted.
QString ToDoListSql(int iMANDAT, const QString& iUser, const QString& iCurrentUser, bool iForwarded,
                    const QString& iFilterSql);

// The user whose to-dos the list shows: the stored one when the logged-in
// user may read his to-dos (a row of the rights list with RIGHTO "Read" or
// "ReadWrite"), else -- nothing stored, a user gone or no longer readable --
// the logged-in user himself.
QString ToDoListUser(const QString& iStored, const QString& iCurrentUser, const QList<TDateUserRight>& iRights);
// The main window's header over the list: "Aufgaben" for the logged-in
// user, "Aufgaben von %s" for another.
QString ToDoListHeader(const QString& iUser, const QString& iCurrentUser);

// CALC_ACCEPT: 'T' without the right ACCEPT; with it 'T' for a done to-do
// (ISERLE not 'F'), else ACCEPT.
QString ToDoListAccept(bool iAcceptRight, const QString& iISERLE, const QString& iACCEPT);
// CALC_REFTYP: "Allgemein", "Kontakt", "Projekt" or "Faktura", translated.
QString ToDoRefTypText(const QString& iREFTYP);

// CALC_REFINF: the reference as text from the row's values by column
// name (the KON_, PRJ_ and FAK_ columns of P_TD00001A), blocks separated
// by an empty line; empty for any other kind.
QString ToDoRefInfo(const QString& iREFTYP, const QVariantMap& iRow);

// One selected row of the list.
struct TToDoRow {
    int AUFNUM = 0;
    QString CREUSR;
    QString SYSUSR;
    QString ACCEPT;
};

// Accepts the rows assigned to iUser that are not accepted yet, each
// committed; the others are skipped. Returns the numbers accepted, in the
// rows' order.
QList<int> AcceptToDos(IBTransaction* iTransaction, int iMANDAT, const QList<TToDoRow>& iRows,
                       const QString& iUser);

// --- the to-dos of a day

// The instants a range of days covers: the earlier day at 00:00:00 to the
// later day at 23:59:59 (a range given backwards is turned round).
struct TToDoDayRange {
    QDateTime Start;
    QDateTime End;
};
TToDoDayRange ToDoDayRange(const QDate& iStart, const QDate& iEnd);
// The label above the grid: "Aufgaben die am %s fällig sind." for one day,
// else "Aufgaben die vom %s bis %s fällig sind.".
QString ToDoDayLabel(const TToDoDayRange& iRange);
// The filter of the to-dos of a day: the tenant's condition, the privacy
// condition, the user's open to-dos due within the range. The user is
// quoted; the range reaches the text as time stamp literals: from the
// first instant up to (not including) the second after the last, so that
// the whole last second counts and the next day's midnight does not.
QString ToDoDayFilter(const QString& iMANDATFilter, const QString& iPrivacyCondition, const QString& iUser,
                      const TToDoDayRange& iRange);
