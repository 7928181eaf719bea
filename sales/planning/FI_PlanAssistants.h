#pragma once
// The planning assistants without a window: what each of the seven asks for,
// its checks in their order, its question, the plans it runs and the
// procedures it calls, and the run itself.
//
// A run is one unit of work: the chosen plans run in the order turnover,
// personnel cost, cost, each plan's procedure after the other, and only when
// every one succeeded is the whole committed. When a procedure fails,
// nothing of the run stays (also not the plans that ran before it) and the
// error names the plan that failed. A plan the user may not write is
// skipped, and the others still run.
#include "sales/planning/FI_PlanModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

class IBTransaction;
class TFilterItem;
class TTableFilter;

namespace Planning {

enum class TAssistant { Calc, Delete, Clear, Copy, Mix, CopyTree, Invoice };

// What the user chose in an assistant; a state or year not chosen is empty.
struct TAssistantInput {
    bool Turnover = false;
    bool User = false;
    bool Cost = false;
    std::optional<int> ZUSTAN; // "Zustand" (calculate, delete, reset, invoices)
    QString GSJAHR;            // "Geschäftsjahr" (the same and mixing)
    std::optional<int> BAS_ZUSTAN, ZIE_ZUSTAN; // copying values
    QString BAS_GSJAHR, ZIE_GSJAHR;            // copying values and the cost tree
    std::optional<int> ZUST_A, ZUST_B, ZUST_C; // mixing
    int ZUSMON = 6;                            // mixing: the last month of "Zustand 1"
    QDate STRDAT;                              // invoices: the fiscal year's start
};

// The assistant's window caption, untranslated ("Planung rechnen").
QString AssistantCaption(TAssistant iAssistant);
// The message of the first of the assistant's checks that fails, untranslated;
// empty when all pass. The right to write the cost tree or the turnover plan
// is asked by the window after these.
QString CheckAssistant(TAssistant iAssistant, const TAssistantInput& iInput);
// The Yes/No question before the run, untranslated; empty for "Planung
// rechnen", which asks nothing.
QString AssistantQuestion(TAssistant iAssistant);
// The plans the assistant runs, in the order they run: the ticked ones of
// turnover, personnel cost and cost; the turnover plan alone for the
// invoices; none for the cost tree.
QList<TPlan> AssistantPlans(TAssistant iAssistant, const TAssistantInput& iInput);
// The plan's word in the reports and messages ("Umsatz", "Personal",
// "Kosten"), untranslated.
QString PlanWord(TPlan iPlan);

// The result of a run: the plans that ran with their counts (the rows
// computed by "Planung rechnen", 0 for the others), the rows "Planung
// rechnen" left as they were because their values would not fit (named by
// the database) and the plans skipped.
struct TAssistantRun {
    QList<std::pair<TPlan, int>> Ran;
    QList<std::pair<TPlan, QString>> Refused;
    QList<TPlan> Skipped;
};

// A procedure of the run failed; nothing of the run stayed.
class EAssistantFailed : public std::runtime_error {
public:
    EAssistantFailed(TPlan iPlan, const QString& iMessage);
    TPlan Plan() const { return m_plan; }
    // The database's message.
    QString Reason() const { return m_reason; }
    // "Die Planung "Kosten" wurde nicht ausgeführt. Es wurde nichts
    // geändert." with the reason after an empty line, translated.
    QString Text() const;

private:
    TPlan m_plan;
    QString m_reason;
};

// Runs the assistant's procedures on iTransaction as one unit of work and
// commits (retaining) when all succeeded. iSkip says whether a plan is
// skipped (its table read-only for the user); the cost tree is one step of
// its own. Throws EAssistantFailed.
TAssistantRun RunAssistant(IBTransaction* iTransaction, int iMANDAT, TAssistant iAssistant,
                           const TAssistantInput& iInput, const std::function<bool(TPlan)>& iSkip);
// The report of "Planung rechnen": "Berechnet", an empty line, then a line
// per plan that ran ("Umsätze: 12", "Mitarbeiter: 3", "Konten: 7"); when
// rows were left as they were, an empty line, why, and a line per row
// ("Umsätze: Zeile 3 (Kunde)"); translated.
QString CalcReport(const TAssistantRun& iRun);

// The invoices' dates: the start is the first of its month; the end the
// last day of the twelfth month from it (1 March 2025 .. 28 February 2026).
QDate InvoiceStartDate(const QDate& iDate);
QDate InvoiceEndDate(const QDate& iStart);

// The one value chosen in a filter item of codes (a plan state, a fiscal
// year, a business area), when exactly one real value is chosen; else none.
std::optional<QString> SingleFilterValue(const TTableFilter* iItem);
// The same as a number (a plan state, a business area); -1 for none.
int SingleFilterCode(const TTableFilter* iItem);
// The filter items "Zustand" and "Geschäftsjahr" of the planning windows
// that show one plan state and fiscal year (those that exist).
QList<TFilterItem*> StateYearFilterItems();

} // namespace Planning
