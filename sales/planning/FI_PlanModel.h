#pragma once
// The financial plan model that the planning windows share, without a
// window: the three plans (turnover T_FI00010, personnel costs T_FI00020,
// costs T_FI00030) with their row numbers and procedures, the plan methods,
// the plan arithmetic, fiscal years and their months, fixing and unfixing
// the rows of a list, the calculation of one row, the prior-period settings
// (T_FI00002) and the bulk procedures of a plan state and fiscal year.
//
// Every computed month is the database's (the procedures P_FI000n0A..G);
// the program passes the keys, commits retaining and reads the rows again.
// PlanShare is the arithmetic the procedures use, for the windows that show
// a value before the database computed it.
#include "core/util/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class IBTable;
class IBTransaction;
class QWidget;

// The start month (1..12) of fiscal year iGSJAHR of the current tenant, from
// the code table the main data module holds open (its current row stays);
// 1 when the code is empty, the year unknown or its start month empty or 0.
int FiscalYearStartMonth(const QString& iGSJAHR);
// The caption of fiscal month iMonth (1..12) of a year starting in calendar
// month iStart: style "Short" the short month name, "Normal" the calendar
// month's number with two digits, " - " and the short name ("04 - Apr"),
// "Long" the long name; the names of the user's locale.
QString FiscalMonthCaption(int iStart, int iMonth, const QString& iStyle);
QString FiscalMonthCaptionNormal(int iStart, int iMonth);

namespace Planning {

enum class TPlan { Turnover, Pay, Cost };

// The plan's table ("T_FI00010"), row number column ("TURNUM"), the common
// prefix of its procedures ("P_FI00010") and the output of its bulk
// calculation ("TURCNT").
struct TPlanTable {
    const char* Table;
    const char* NumberColumn;
    const char* Procedures;
    const char* CountColumn;
};
const TPlanTable& PlanTable(TPlan iPlan);

// The method codes. The same code means different methods in different
// plans: 2 is the season profile in the turnover and cost plans and the
// prior period in the personnel-cost plan.
constexpr int MethodInput = 0;
constexpr int MethodFixed = 1;
// The season-profile method of the plan; -1 for the personnel-cost plan.
int SeasonMethod(TPlan iPlan);
int PriorPeriodMethod(TPlan iPlan);
// The methods of the plan (T_TURMET, T_PAYMET, T_COSMET): code and text,
// untranslated, by code.
QList<std::pair<int, QString>> PlanMethods(TPlan iPlan);

// iAmount × iPercent / 100, exact and rounded once, half to even, to four
// decimals: what the procedures compute for a season month, a prior period
// raised by a percentage (iPercent = 100 + surcharge) and a share of the
// turnover or personnel cost.
Money PlanShare(Money iAmount, Money iPercent);

// A stored plan value (an amount or a percentage of four decimals, as a
// dataset reads it: exact or as a double); 0 for Null.
Money PlanValueOf(const QVariant& iValue);

// A stored start month as FiscalYearStartMonth takes it: 1..12, else 1.
int StartMonthOf(const QVariant& iGSJSTA);
// The calendar month (1..12) of fiscal month iMonth of a year starting in
// iStart.
int FiscalCalendarMonth(int iStart, int iMonth);

// The next free number of the tenant from a numbering procedure
// ("P_FI00001N" with its output "SAINUM").
int NextPlanNumber(IBTransaction* iTransaction, const QString& iProcedure, const QString& iColumn, int iMANDAT);

// Writes a typed amount or percentage exactly (not through floating point)
// into column iColumn of row iNumber of a plan table ("T_FI00001", "SAINUM"
// for a season profile); the database renews what it keeps. Not committed.
void WritePlanValue(IBTransaction* iTransaction, const QString& iTable, const QString& iNumberColumn, int iMANDAT,
                    int iNumber, const QString& iColumn, Money iValue);

// Adds a row to the plan's table for each subject value (an address, a
// user) that has none with the keys yet: the keys (column and value, the
// columns named by the program) and iSubject = the value, each row
// committed (retaining) at once. The number of rows added and of subjects
// that had one.
std::pair<int, int> AddPlanRows(IBTransaction* iTransaction, TPlan iPlan, const QList<std::pair<QString, QVariant>>& iKeys,
                                const QString& iSubject, const QVariantList& iValues);

// --- fixing
// Sets METFIX of every row of the open table from 'F' to 'T' (iFix) or from
// 'T' to 'F' (not iFix), each changed row posted and committed retaining at
// once; rows with any other value stay. The table goes back to the row it
// was on. The number of rows changed.
int SetPlanFixing(IBTable* iTable, bool iFix);
// The list's "Fixierung setzen" / "Fixierung aufheben": without the right to
// write the table "Sie haben keine Berechtigung." and nothing else; else
// SetPlanFixing with the hourglass cursor and the table's controls off.
void FixPlanRows(IBTable* iTable, bool iFix);

// --- the prior period of a plan state and fiscal year (T_FI00002)
struct TPriorPeriod {
    QVariant VOR_ZUSTAN;
    QString VOR_GSJAHR;
    bool Complete() const { return !VOR_ZUSTAN.isNull() && VOR_ZUSTAN.isValid() && !VOR_GSJAHR.isEmpty(); }
};
// Opens iSettings (a table on T_FI00002) on the setting of the state and
// year; when there is none, inserts it with the state as its own previous
// state and no previous year, posts, commits retaining and reads it again.
void OpenPriorPeriodSetting(IBTable* iSettings, int iZUSTAN, const QString& iZUSTXT, const QString& iGSJAHR);
TPriorPeriod PriorPeriodOf(const IBTable* iSettings);

// --- the calculation of one row ("Methode rechnen [F12]")
enum class TRowCalculation {
    NotNeeded,         // method 0: "Bei Eingaben nicht notwendig."
    MissingParameters, // "Es wurden nicht alle Parameter gesetzt."
    AskFixed,          // the row is fixed: "Fixierung aktiv. Trotzdem rechnen?"
    Run
};
// What the calculation of a row of the method, profile (SAINUM), prior
// period and METFIX does first.
TRowCalculation CheckRowCalculation(TPlan iPlan, int iMethod, const QVariant& iSAINUM, const TPriorPeriod& iPrior,
                                    const QString& iMETFIX);
// The whole protocol on the current row of iRow (a table on the plan):
// the messages and the question of CheckRowCalculation, a pending change
// posted and committed, the row procedure with CALFIX 'T', a commit and
// the row read again. True when the row was computed.
bool CalculatePlanRow(TPlan iPlan, IBTable* iRow, const TPriorPeriod& iPrior);
// The row procedure alone (P_FI000n0A with CALFIX 'T'); not committed.
void RunRowProcedure(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iNumber);

// --- the bulk procedures of a plan state and fiscal year; not committed
// Computes every row by its method (fixed rows stay): the rows computed,
// and the rows left as they were because their values would not fit the
// columns, each named by the database ("Zeile 3 (Kunde)").
struct TPlanCalculation {
    int Count = 0;
    QStringList Refused;
};
TPlanCalculation CalculatePlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN,
                               const QString& iGSJAHR);
void DeletePlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN, const QString& iGSJAHR);
// Replaces the target's rows by copies of the base's.
void CopyPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iBaseZUSTAN, const QString& iBaseGSJAHR,
              int iTargetZUSTAN, const QString& iTargetGSJAHR);
// Every month of the rows to 0; the rows stay.
void ResetPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN, const QString& iGSJAHR);
// The rows of state iC: fiscal months 1..iMonth from state iA, the others
// from state iB.
void MixPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iA, int iB, int iC, int iMonth,
             const QString& iGSJAHR);
// The turnover plan from the sales invoices dated iFrom..iTo.
void CopyInvoicesToPlan(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                        const QDate& iFrom, const QDate& iTo);
// Replaces the cost tree of year iTarget by a copy of that of year iBase.
void CopyCostTree(IBTransaction* iTransaction, int iMANDAT, const QString& iBase, const QString& iTarget);

} // namespace Planning
