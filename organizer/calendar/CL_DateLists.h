#pragma once
// The rules of the participants' view, the appointment search and the list
// of not accepted appointments, without a window: the conditions that
// load their rows, the columns they calculate, what an all-day appointment
// shows as its start and end, the take-over of a selected time and the
// acceptance of one row.
#include "organizer/calendar/CL_Date.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDataSet;

// The users that become columns of the participants' view: the given ones
// whose calendar the logged-in user may read (the rights list's rows with
// RIGHTO "Read" or "ReadWrite"), in their order, each once.
QStringList DateViewUsers(const QStringList& iUsers, const QList<TDateUserRight>& iRights);

// The search's user condition for the visible user columns: the logged-in
// user's appointments all, another user's only when not private. Without a
// visible column the logged-in user's own appointments are searched.
QString DateFindUserCondition(const QStringList& iVisibleUsers, const QString& iUser);
// The text condition: the subject, with iNotes also the notes, containing
// the text (quoted as a literal).
QString DateFindTextCondition(const QString& iText, bool iNotes);
// The search's filter: the tenant's condition, the text and the users.
// Neither list shows the rows of deleted occurrences of a series.
QString DateFindFilter(const QString& iMANDATFilter, const QString& iText, bool iNotes, const QString& iQueryUser);

// The list of not accepted appointments: those of the tenant in which the
// user is a participant and has not accepted; holidays never.
QString DateAcceptFilter(const QString& iMANDATFilter, const QString& iUser);

// The calculated columns: CALC_SYSUSR (the participants without "<" and
// ">"), CALC_ALLDAY, CALC_HASREC, CALC_TERSTR and CALC_TEREND (the start
// and end as shown, DateListRange) and, with iAccept, CALC_ACCEPT ('T'
// when the user's token is in ACCUSR). Added to a dataset before it opens.
void AddDateListCalcFields(TDataSet* iDataSet, bool iAccept);
void CalcDateListFields(TDataSet* iDataSet, const QString& iUser);
// "ANNA;BERT" for "<ANNA>;<BERT>".
QString ParticipantNames(const QString& iSYSUSR);

// What a list shows as start and end: an all-day appointment its first and
// its last day (the day before the stored end) at 00:00, which the lists
// show as the date alone; any other its stored times.
TDateRange DateListRange(const QDateTime& iTERSTR, const QDateTime& iTEREND, bool iAllDay);

// The times taken over from selected cells: their start and end; a start
// at hour 0 (a whole-day cell) gives that day at the work start's hour and
// 30 minutes from it.
TDateRange DateTakeOverRange(const QDateTime& iSelStart, const QDateTime& iSelFinish, const QTime& iWorkStart);

// Accepts the dataset's current row for the user: his token behind ACCUSR
// when he is a participant and has not accepted yet, posted. Returns
// whether the row changed.
bool AcceptDateRow(TDataSet* iDataSet, const QString& iUser);

// --- the grids of the search and of the not accepted appointments

class IBTable;
class QObject;
class QWidget;
class TDataSource;
class TGrid;
class TGridTableView;
class TSchedulerView;

// A read-only table over T_CL00001 with the calculated columns (iAccept:
// with CALC_ACCEPT for the user), calculated for the logged-in user.
IBTable* MakeDateListTable(QObject* iParent, const QString& iName, bool iAccept);
// The columns of the lists: with iAccept first "Akzeptiert" and "Angelegt
// von"; the number, subject, place, private, start, end, participants,
// series and rating.
void CreateDateListColumns(TGridTableView* iView, bool iAccept);
// The grid "Grid" of a list with its table view "GridView" (level
// "Termine", not editable, keyed by MANDAT and TERNUM) and the columns.
TGrid* MakeDateListGrid(QWidget* iParent, TDataSource* iSource, bool iAccept, TGridTableView*& oView);
// "Tag zeigen": the calendar shows the start day of the table's current
// row in the day view; false when the table has no row.
bool ShowDateDay(TSchedulerView* iScheduler, IBTable* iTable);
