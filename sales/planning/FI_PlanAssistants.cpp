/*
 * Checks, runs and reports the planning assistants, without a window of its own. A caller gets an
 * input past CheckAssistant, puts the text of AssistantQuestion to the user if there is one, and
 * then calls RunAssistant. That runs the chosen plans one after another in a single unit of work
 * and commits at the end, so a failure in one plan keeps none of them. The result feeds
 * CalcReport, while a database error comes out as EAssistantFailed naming the plan. The functions
 * at the end turn dates and list filters into values for the input.
 */
#include "sales/planning/FI_PlanAssistants.h"

#include "core/language/Global_Language.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBUnitOfWork.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace Planning {

namespace {

bool AnyPlan(const TAssistantInput& iInput) { return iInput.Turnover || iInput.User || iInput.Cost; }

// Tests whether a state is set, not its value, so a state with the code 0 passes.
bool StateAndYear(const TAssistantInput& iInput) { return iInput.ZUSTAN && !iInput.GSJAHR.isEmpty(); }

// The procedure of one plan of the assistant, taken into the run.
void RunPlanStep(IBTransaction* iTransaction, int iMANDAT, TAssistant iAssistant, TPlan iPlan,
                 const TAssistantInput& iInput, TAssistantRun& ioRun)
{
    // The optionals are read below without a test, so the input must have passed CheckAssistant
    // for the same assistant.
    switch (iAssistant) {
    case TAssistant::Calc: {
        const TPlanCalculation calculation = CalculatePlan(iTransaction, iPlan, iMANDAT, *iInput.ZUSTAN, iInput.GSJAHR);
        ioRun.Ran.append({iPlan, calculation.Count});
        for (const QString& row : calculation.Refused)
            ioRun.Refused.append({iPlan, row});
        // Returns here because the calculation has already entered its own count; the entry after
        // the switch would list the plan twice.
        return;
    }
    case TAssistant::Delete:
        DeletePlan(iTransaction, iPlan, iMANDAT, *iInput.ZUSTAN, iInput.GSJAHR);
        break;
    case TAssistant::Clear:
        ResetPlan(iTransaction, iPlan, iMANDAT, *iInput.ZUSTAN, iInput.GSJAHR);
        break;
    case TAssistant::Copy:
        CopyPlan(iTransaction, iPlan, iMANDAT, *iInput.BAS_ZUSTAN, iInput.BAS_GSJAHR, *iInput.ZIE_ZUSTAN,
                 iInput.ZIE_GSJAHR);
        break;
    case TAssistant::Mix:
        MixPlan(iTransaction, iPlan, iMANDAT, *iInput.ZUST_A, *iInput.ZUST_B, *iInput.ZUST_C, iInput.ZUSMON,
                iInput.GSJAHR);
        break;
    case TAssistant::Invoice:
        CopyInvoicesToPlan(iTransaction, iMANDAT, *iInput.ZUSTAN, iInput.GSJAHR, iInput.STRDAT,
                           InvoiceEndDate(iInput.STRDAT));
        break;
    case TAssistant::CopyTree:
        // Not reached from RunAssistant, as AssistantPlans gives no plans for the cost tree.
        break;
    }
    // These procedures yield no count, so the plan is entered with 0 just to show that it ran.
    ioRun.Ran.append({iPlan, 0});
}

const char* RowsWord(TPlan iPlan)
{
    return iPlan == TPlan::Turnover ? "Umsätze" : iPlan == TPlan::Pay ? "Mitarbeiter" : "Konten";
}

} // namespace

QString AssistantCaption(TAssistant iAssistant)
{
    switch (iAssistant) {
    case TAssistant::Calc:
        return QStringLiteral("Planung rechnen");
    case TAssistant::Delete:
        return QString::fromUtf8("Planung löschen");
    case TAssistant::Clear:
        return QStringLiteral("Planung zurücksetzen");
    case TAssistant::Copy:
        return QStringLiteral("Werte kopieren");
    case TAssistant::Mix:
        return QStringLiteral("Werte anlegen/mischen");
    case TAssistant::CopyTree:
        return QStringLiteral("Kostenbaum kopieren");
    case TAssistant::Invoice:
        return QStringLiteral("Rechnungen in Planung kopieren");
    }
    return {};
}

// An empty result means the assistant may run. Otherwise it is the untranslated text of the first
// thing wrong: a missing plan choice is told before missing parameters, and those before values
// that clash.
QString CheckAssistant(TAssistant iAssistant, const TAssistantInput& iInput)
{
    const QString missing = QStringLiteral("Es wurden nicht alle Parameter gesetzt.");
    switch (iAssistant) {
    case TAssistant::Calc:
        if (!AnyPlan(iInput))
            return QStringLiteral("Nichts zum Rechnen ausgewählt.");
        return StateAndYear(iInput) ? QString() : missing;
    case TAssistant::Delete:
        if (!AnyPlan(iInput))
            return QString::fromUtf8("Nichts zum löschen ausgewählt.");
        return StateAndYear(iInput) ? QString() : missing;
    case TAssistant::Clear:
        if (!AnyPlan(iInput))
            return QString::fromUtf8("Nichts zum Löschen ausgewählt.");
        return StateAndYear(iInput) ? QString() : missing;
    case TAssistant::Copy:
        if (!AnyPlan(iInput))
            return QStringLiteral("Nichts zum Kopieren ausgewählt.");
        // Must come before the comparison, which reads both optionals.
        if (!iInput.BAS_ZUSTAN || iInput.BAS_GSJAHR.isEmpty() || !iInput.ZIE_ZUSTAN || iInput.ZIE_GSJAHR.isEmpty())
            return missing;
        // Refused when state and year both match. State 1 of 2024 may be copied to state 1 of
        // 2025, or to state 2 of 2024.
        if (*iInput.BAS_ZUSTAN == *iInput.ZIE_ZUSTAN && iInput.BAS_GSJAHR == iInput.ZIE_GSJAHR)
            return QStringLiteral("Basis und Ziel gleich.");
        return {};
    case TAssistant::Mix:
        if (!AnyPlan(iInput))
            return QStringLiteral("Nichts zum Anlegen ausgewählt.");
        if (!iInput.ZUST_A || !iInput.ZUST_B || !iInput.ZUST_C || iInput.GSJAHR.isEmpty())
            return missing;
        // All three pairs are compared, so 1, 2, 1 is refused just as 1, 1, 2 is.
        if (*iInput.ZUST_A == *iInput.ZUST_B || *iInput.ZUST_A == *iInput.ZUST_C || *iInput.ZUST_B == *iInput.ZUST_C)
            return QString::fromUtf8("Die Zustände überschneiden sich.");
        return {};
    case TAssistant::CopyTree:
        // No plan choice and no state are asked for, since the tree is copied from year to year.
        if (iInput.BAS_GSJAHR.isEmpty() || iInput.ZIE_GSJAHR.isEmpty())
            return missing;
        return iInput.BAS_GSJAHR == iInput.ZIE_GSJAHR ? QStringLiteral("Basis und Ziel gleich.") : QString();
    case TAssistant::Invoice:
        // No plan choice is needed, as invoices go into the turnover plan. A start date in 1901 or
        // earlier counts as not entered.
        if (!StateAndYear(iInput) || !iInput.STRDAT.isValid() || iInput.STRDAT.year() <= 1901)
            return missing;
        return {};
    }
    return {};
}

QString AssistantQuestion(TAssistant iAssistant)
{
    switch (iAssistant) {
    case TAssistant::Calc:
        // Empty: a calculation is started without asking.
        return {};
    case TAssistant::Delete:
        return QStringLiteral("Wirklich löschen?");
    case TAssistant::Clear:
        return QString::fromUtf8("Wirklich zurücksetzen. Alle Werte werden auf Null gesetzt?");
    case TAssistant::Copy:
    case TAssistant::CopyTree:
        return QStringLiteral("Wirklich kopieren? Das Ziel wird durch die Basis komplett ersetzt.");
    case TAssistant::Mix:
        return QStringLiteral("Wirklich anlegen/mischen. Das Ziel wird komplett überschrieben?");
    case TAssistant::Invoice:
        return QStringLiteral("Wirklich kopieren? Das Ziel wird durch die Rechnungen komplett ersetzt.");
    }
    return {};
}

// The order here is the order in which the plans run and appear in the report: turnover,
// personnel, cost.
QList<TPlan> AssistantPlans(TAssistant iAssistant, const TAssistantInput& iInput)
{
    if (iAssistant == TAssistant::CopyTree)
        return {};
    if (iAssistant == TAssistant::Invoice)
        return {TPlan::Turnover};
    QList<TPlan> plans;
    if (iInput.Turnover)
        plans << TPlan::Turnover;
    if (iInput.User)
        plans << TPlan::Pay;
    if (iInput.Cost)
        plans << TPlan::Cost;
    return plans;
}

QString PlanWord(TPlan iPlan)
{
    switch (iPlan) {
    case TPlan::Turnover:
        return QStringLiteral("Umsatz");
    case TPlan::Pay:
        return QStringLiteral("Personal");
    case TPlan::Cost:
        return QStringLiteral("Kosten");
    }
    return {};
}

// The message is kept twice: as a standard string for what(), and as a QString from which Text()
// builds the wording for the user.
EAssistantFailed::EAssistantFailed(TPlan iPlan, const QString& iMessage)
    : std::runtime_error(iMessage.toStdString()), m_plan(iPlan), m_reason(iMessage)
{
}

QString EAssistantFailed::Text() const
{
    return TranslateFormatValue(QString::fromUtf8("Die Planung \"%s\" wurde nicht ausgeführt. Es wurde nichts geändert."),
                                TranslateText(PlanWord(m_plan)))
           + QStringLiteral("\n\n") + m_reason;
}

// An exception leaves before Commit is reached, which is what lets EAssistantFailed say that
// nothing was changed. The procedures called in between must therefore not commit by themselves.
TAssistantRun RunAssistant(IBTransaction* iTransaction, int iMANDAT, TAssistant iAssistant,
                           const TAssistantInput& iInput, const std::function<bool(TPlan)>& iSkip)
{
    TAssistantRun run;
    IBUnitOfWork work(iTransaction);
    if (iAssistant == TAssistant::CopyTree) {
        // The cost tree belongs to the cost plan.
        try {
            CopyCostTree(iTransaction, iMANDAT, iInput.BAS_GSJAHR, iInput.ZIE_GSJAHR);
        } catch (const EIBError& e) {
            throw EAssistantFailed(TPlan::Cost, e.Message());
        }
    }
    for (const TPlan plan : AssistantPlans(iAssistant, iInput)) {
        // iSkip may be empty, and then no plan is skipped. It is asked right before each plan's
        // turn, when the plans before it have already run.
        if (iSkip && iSkip(plan)) {
            run.Skipped << plan;
            continue;
        }
        try {
            RunPlanStep(iTransaction, iMANDAT, iAssistant, plan, iInput, run);
        } catch (const EIBError& e) {
            throw EAssistantFailed(plan, e.Message());
        }
    }
    work.Commit();
    return run;
}

// Gives a heading, a blank line and one line per plan, such as "Mitarbeiter: 12". The part on
// refused rows follows only when there are any, one line for each row.
QString CalcReport(const TAssistantRun& iRun)
{
    QStringList lines = {TranslateText(QStringLiteral("Berechnet")), QString()};
    for (const auto& [plan, count] : iRun.Ran)
        lines << TranslateText(QString::fromUtf8(RowsWord(plan))) + QStringLiteral(": ") + QString::number(count);
    if (!iRun.Refused.isEmpty()) {
        lines << QString()
              << TranslateText(QString::fromUtf8("Nicht berechnet, da die Werte nicht in die Datenbank passen "
                                                 "(Beträge bis 922.337.203.685.477,5807, auch die Jahressumme):"));
        for (const auto& [plan, row] : iRun.Refused)
            lines << TranslateText(QString::fromUtf8(RowsWord(plan))) + QStringLiteral(": ") + row;
    }
    return lines.join(QLatin1Char('\n'));
}

// An invalid date is returned unchanged, since it has no year or month to build from.
QDate InvoiceStartDate(const QDate& iDate) { return iDate.isValid() ? QDate(iDate.year(), iDate.month(), 1) : iDate; }

// The last day of the twelfth month, counted from the first of the start month: 15.03.2024 becomes
// 01.03.2024, plus twelve months 01.03.2025, less one day 28.02.2025.
QDate InvoiceEndDate(const QDate& iStart) { return InvoiceStartDate(iStart).addMonths(12).addDays(-1); }

// Gives a value when the filter stands for exactly one. No filter, several values, an empty value
// and the entry "<null>" all give nothing.
std::optional<QString> SingleFilterValue(const TTableFilter* iItem)
{
    if (!iItem || iItem->Values.size() != 1)
        return std::nullopt;
    const QString value = iItem->Values.first();
    if (value.isEmpty() || value == QLatin1String("<null>"))
        return std::nullopt;
    return value;
}

int SingleFilterCode(const TTableFilter* iItem)
{
    bool ok = false;
    // A missing value becomes an empty string, which fails to convert just as text does, so both
    // end in -1. One value "3" gives 3; "3" and "4" together give -1.
    const int code = SingleFilterValue(iItem).value_or(QString()).toInt(&ok);
    return ok ? code : -1;
}

QList<TFilterItem*> StateYearFilterItems()
{
    QList<TFilterItem*> items = {FilterZUSTAN_1, FilterGSJAHR_2};
    // The filter items are shared pointers to objects made elsewhere; one that is null is dropped,
    // so callers get usable entries.
    items.removeAll(nullptr);
    return items;
}

} // namespace Planning
