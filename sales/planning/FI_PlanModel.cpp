/*
 * Carries the rules of the three plans and their access to the database. PlanTable gives a plan's
 * table, number column, procedure prefix and count column, and the calls below build their SQL
 * from it, one letter after the prefix choosing the procedure. The functions that only wrap a
 * procedure use the caller's transaction and do not commit, so several can form one unit of work;
 * CalculatePlanRow, AddPlanRows, SetPlanFixing and OpenPriorPeriodSetting commit themselves. A
 * single row goes through CheckRowCalculation before its procedure runs. The fiscal month helpers
 * turn a month's position in the fiscal year into a calendar month.
 */
#include "sales/planning/FI_PlanModel.h"

#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// Reads the bytes as Latin-1, which suits the plain table and column names; a UTF-8 literal with
// umlauts has to go through QString::fromUtf8.
QString PlanText(const char* iText) { return QString::fromLatin1(iText); }

// "P_FI00010" + letter.
QString ProcedureName(Planning::TPlan iPlan, char iLetter)
{
    return PlanText(Planning::PlanTable(iPlan).Procedures) + QLatin1Char(iLetter);
}

// iParams is the text between the parentheses, and each placeholder in it needs an entry of the
// same name in iValues. Nothing is read back, so CalculatePlan, which needs a result, selects from
// its procedure instead.
void ExecutePlanProcedure(IBTransaction* iTransaction, Planning::TPlan iPlan, char iLetter, const QString& iParams,
                          const QVariantMap& iValues)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("execute procedure ") + ProcedureName(iPlan, iLetter) + QStringLiteral("(") + iParams
                    + QStringLiteral(")"),
                iValues);
}

} // namespace

// Falls back to January when no year is given or the table of years is not open; StartMonthOf does
// the same for a null or unusable start month.
int FiscalYearStartMonth(const QString& iGSJAHR)
{
    if (iGSJAHR.isEmpty() || !DB_Interbase_Form)
        return 1;
    IBTable* years = DB_Interbase_Form->T_ST00010;
    if (!years || !years->Active())
        return 1;
    // Looked up without moving the table's current row.
    return Planning::StartMonthOf(years->Lookup(QStringLiteral("GSJAHR"), iGSJAHR, QStringLiteral("GSJSTA")));
}

// For start 4 and month 10 an English locale gives "January" for "Long", "01 - Jan" for "Normal"
// and "Jan" for any other style. The names follow the application's default QLocale.
QString FiscalMonthCaption(int iStart, int iMonth, const QString& iStyle)
{
    const int month = Planning::FiscalCalendarMonth(iStart, iMonth);
    const QLocale locale;
    if (iStyle == QLatin1String("Long"))
        return locale.monthName(month, QLocale::LongFormat);
    const QString shortName = locale.monthName(month, QLocale::ShortFormat);
    if (iStyle == QLatin1String("Normal"))
        return QStringLiteral("%1 - %2").arg(month, 2, 10, QLatin1Char('0')).arg(shortName);
    return shortName;
}

QString FiscalMonthCaptionNormal(int iStart, int iMonth) { return FiscalMonthCaption(iStart, iMonth, QStringLiteral("Normal")); }

namespace Planning {

// The plan's enum value is the index, so the rows must stay in the order of TPlan and a new plan
// needs a row at its own position. The array is static, which keeps the returned reference valid.
const TPlanTable& PlanTable(TPlan iPlan)
{
    static const TPlanTable tables[] = {{"T_FI00010", "TURNUM", "P_FI00010", "TURCNT"},
                                        {"T_FI00020", "PAYNUM", "P_FI00020", "PAYCNT"},
                                        {"T_FI00030", "COSNUM", "P_FI00030", "COSCNT"}};
    return tables[int(iPlan)];
}

// Personnel cost has no season method; -1 is a number that PlanMethods does not offer. This and
// PriorPeriodMethod must agree with the numbers in PlanMethods.
int SeasonMethod(TPlan iPlan) { return iPlan == TPlan::Pay ? -1 : 2; }

// Number 2 means the prior period for personnel cost but the season for the other two plans, so a
// method number can only be read together with its plan.
int PriorPeriodMethod(TPlan iPlan) { return iPlan == TPlan::Pay ? 2 : 3; }

// Gives three methods for personnel cost, four for turnover and six for cost, with untranslated
// captions. The numbers are those CalculatePlanRow reads from METHOD, so changing one would change
// the meaning of rows already stored.
QList<std::pair<int, QString>> PlanMethods(TPlan iPlan)
{
    QList<std::pair<int, QString>> methods = {{MethodInput, QStringLiteral("Eingabe")},
                                              {MethodFixed, QStringLiteral("Fixer Monatswert")}};
    if (iPlan == TPlan::Pay)
        return methods << std::pair<int, QString>{2, QStringLiteral("Vorperiode")};
    methods << std::pair<int, QString>{2, QStringLiteral("Saisonverlauf")}
            << std::pair<int, QString>{3, QStringLiteral("Vorperiode")};
    if (iPlan == TPlan::Cost)
        methods << std::pair<int, QString>{4, QStringLiteral("Umsatz")}
                << std::pair<int, QString>{5, QStringLiteral("Personalkosten")};
    return methods;
}

// Takes iPercent percent of iAmount in whole numbers: 100 (1000000 units) at 12.5 (125000 units)
// gives 125000 units, which is 12.5. The product of two 64-bit values needs the 128-bit type.
Money PlanShare(Money iAmount, Money iPercent)
{
    // Scale 8 in full, then / 100 and back to scale 4: one division by 10^6.
    const __int128 n = __int128(iAmount.Units()) * iPercent.Units();
    constexpr __int128 d = 1000000;
    // Division cuts towards zero and the remainder keeps the sign of n, so the rounding compares
    // the remainder's size and takes its direction from n. An exact half goes to the even
    // neighbour: n = 500000 stays 0, n = 1500000 becomes 2 and n = -1500000 becomes -2.
    __int128 q = n / d;
    const __int128 r = n - q * d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return Money::FromUnits(qint64(q));
}

Money PlanValueOf(const QVariant& iValue) { return Money::FromValue(iValue); }

// Null, text that is no number and values outside 1 to 12 all give 1, so callers can always
// calculate with the result.
int StartMonthOf(const QVariant& iGSJSTA)
{
    bool ok = false;
    const int month = iGSJSTA.isNull() ? 0 : iGSJSTA.toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 1;
}

// For start 10, month 5 gives 14 and so 2, February. With iMonth in 1 to 12 the sum is at most 23,
// which is why taking off 12 once is enough. A start out of range counts as January.
int FiscalCalendarMonth(int iStart, int iMonth)
{
    const int start = iStart >= 1 && iStart <= 12 ? iStart : 1;
    const int month = iMonth + start - 1;
    return month > 12 ? month - 12 : month;
}

// The procedure is read with a select, as it returns its number in column iColumn. Both names
// become part of the SQL text and must come from the program; a null result gives 0.
int NextPlanNumber(IBTransaction* iTransaction, const QString& iProcedure, const QString& iColumn, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select %1 from %2(:MANDAT)").arg(iColumn, iProcedure),
                              {{QStringLiteral("MANDAT"), iMANDAT}})
        .toInt();
}

// Sets one amount column in the row with this number and leaves the commit to the caller.
void WritePlanValue(IBTransaction* iTransaction, const QString& iTable, const QString& iNumberColumn, int iMANDAT,
                    int iNumber, const QString& iColumn, Money iValue)
{
    // Names written by the program only: plain identifiers.
    static const QRegularExpression name(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    // Table and column names cannot be bound as parameters, so they are checked before they enter
    // the statement: "MON_03" passes, while "mon_03" or an empty name throws before any SQL runs.
    for (const QString& n : {iTable, iNumberColumn, iColumn})
        if (!name.match(n).hasMatch())
            throw std::invalid_argument("not a column of a plan table");
    IBSQL::Exec(iTransaction,
                QStringLiteral("update %1 set %2 = :V where MANDAT = :M and %3 = :N").arg(iTable, iColumn, iNumberColumn),
                {{QStringLiteral("V"), iValue.ToDb()}, {QStringLiteral("M"), iMANDAT}, {QStringLiteral("N"), iNumber}});
}

// Walks through all rows of the open table, changes those whose METFIX has the opposite value and
// returns how many it changed. Rows already in the wanted state are not written again.
int SetPlanFixing(IBTable* iTable, bool iFix)
{
    const QString from = iFix ? QStringLiteral("F") : QStringLiteral("T");
    const QString to = iFix ? QStringLiteral("T") : QStringLiteral("F");
    // Only the table is passed in, so the plan is recognised by which number column it has.
    const QString number = PlanText(iTable->FindField(QStringLiteral("TURNUM"))   ? "TURNUM"
                                    : iTable->FindField(QStringLiteral("PAYNUM")) ? "PAYNUM"
                                                                                  : "COSNUM");
    // The loop moves the current row, so its number is kept for the way back; an empty table
    // leaves the value invalid and nothing is located at the end.
    const QVariant position = iTable->IsEmpty() ? QVariant() : iTable->FieldByName(number)->Value();
    int changed = 0;
    iTable->First();
    while (!iTable->Eof()) {
        if (iTable->FieldByName(QStringLiteral("METFIX"))->AsString() == from) {
            iTable->Edit();
            iTable->FieldByName(QStringLiteral("METFIX"))->SetValue(to);
            iTable->Post();
            // Each row is committed by itself, so rows already changed stay changed when a later
            // one fails. The retaining commit keeps the transaction open for the table being
            // walked.
            MainConnector.Transaction->CommitRetaining();
            ++changed;
        }
        iTable->Next();
    }
    if (position.isValid())
        iTable->Locate(number, position);
    return changed;
}

// The write right is checked once for the table, before the first row is touched.
void FixPlanRows(IBTable* iTable, bool iFix)
{
    if (!Global_DBFunctions_Form->IBCheckWrite(iTable, true))
        return;
    TWaitCursor wait;
    iTable->DisableControls();
    // The controls must be enabled again on the error path too, or the grid would stay cut off
    // from its table; the error then goes on to the caller.
    try {
        SetPlanFixing(iTable, iFix);
    } catch (...) {
        iTable->EnableControls();
        throw;
    }
    iTable->EnableControls();
}

// Opens the prior period setting of one plan state and fiscal year, and creates it when there is
// none.
void OpenPriorPeriodSetting(IBTable* iSettings, int iZUSTAN, const QString& iZUSTXT, const QString& iGSJAHR)
{
    iSettings->Close();
    iSettings->Database = MainConnector.Database;
    iSettings->Transaction = MainConnector.Transaction;
    iSettings->TableName = QStringLiteral("T_FI00002");
    iSettings->Filtered = true;
    iSettings->Filter = MANDATFilter + QStringLiteral(" and BAS_ZUSTAN = ") + QString::number(iZUSTAN)
                        + QStringLiteral(" and BAS_GSJAHR = :BAS_GSJAHR");
    // The year is text and is bound as a parameter, while the state is a number and stands in the
    // filter itself.
    iSettings->FilterParams = {TParam{QStringLiteral("BAS_GSJAHR"), iGSJAHR}};
    Global_DBFunctions_Form->IBOpenTable(iSettings);
    // A read-only table gets no new row, so the setting can still be empty afterwards;
    // PriorPeriodOf allows for that.
    if (!iSettings->IsEmpty() || iSettings->ReadOnly)
        return;
    // The new setting proposes the same state as the prior one but leaves VOR_GSJAHR unset, as the
    // year to compare with cannot be derived here.
    iSettings->Append();
    const auto set = [iSettings](const char* column, const QVariant& value) {
        iSettings->FieldByName(QLatin1String(column))->SetValue(value);
    };
    set("MANDAT", CurrentMANDAT);
    set("BAS_ZUSTAN", iZUSTAN);
    set("BAS_ZUSTXT", iZUSTXT);
    set("BAS_GSJAHR", iGSJAHR);
    set("VOR_ZUSTAN", iZUSTAN);
    set("VOR_ZUSTXT", iZUSTXT);
    iSettings->Post();
    MainConnector.Transaction->CommitRetaining();
    // Opened a second time so that the caller works with the setting as it was stored.
    Global_DBFunctions_Form->IBOpenTable(iSettings);
}

// A closed or empty setting gives a default TPriorPeriod. The state is handed on as the field's
// raw value, so a null is not turned into a number here.
TPriorPeriod PriorPeriodOf(const IBTable* iSettings)
{
    if (!iSettings->Active() || iSettings->IsEmpty())
        return {};
    return {iSettings->FieldByName(QStringLiteral("VOR_ZUSTAN"))->Value(),
            iSettings->FieldByName(QStringLiteral("VOR_GSJAHR"))->AsString()};
}

// The order of the checks matters: a row with typed-in values needs no parameters, and the
// question about a fixed row comes last, so that nobody is asked about a row that could not be
// calculated anyway.
TRowCalculation CheckRowCalculation(TPlan iPlan, int iMethod, const QVariant& iSAINUM, const TPriorPeriod& iPrior,
                                    const QString& iMETFIX)
{
    if (iMethod == MethodInput)
        return TRowCalculation::NotNeeded;
    // A SAINUM of -1 counts as no season, just like null. For personnel cost, method 2 passes this
    // check and is tested for its prior period below.
    if (iMethod == SeasonMethod(iPlan) && (iSAINUM.isNull() || !iSAINUM.isValid() || iSAINUM.toInt() == -1))
        return TRowCalculation::MissingParameters;
    if (iMethod == PriorPeriodMethod(iPlan) && !iPrior.Complete())
        return TRowCalculation::MissingParameters;
    if (iMETFIX == QLatin1String("T"))
        return TRowCalculation::AskFixed;
    return TRowCalculation::Run;
}

// Returns true only when the procedure ran and was committed; each other way out is false, whether
// a message was shown, the question was declined or there was no row.
bool CalculatePlanRow(TPlan iPlan, IBTable* iRow, const TPriorPeriod& iPrior)
{
    if (!iRow->Active() || iRow->IsEmpty())
        return false;
    const auto value = [iRow](const char* column) { return iRow->FieldByName(QLatin1String(column))->Value(); };
    // The column is looked for first because a plan table may lack it; FieldByName is then not
    // asked for a missing field.
    const QVariant season = iRow->FindField(QStringLiteral("SAINUM")) ? value("SAINUM") : QVariant();
    switch (CheckRowCalculation(iPlan, value("METHOD").toInt(), season, iPrior, value("METFIX").toString())) {
    case TRowCalculation::NotNeeded:
        ShowMessage(TranslateText(QStringLiteral("Bei Eingaben nicht notwendig.")));
        return false;
    case TRowCalculation::MissingParameters:
        ShowMessage(TranslateText(QStringLiteral("Es wurden nicht alle Parameter gesetzt.")));
        return false;
    // A Yes leads on to the same steps as Run.
    case TRowCalculation::AskFixed:
        if (!AskYesNo(TranslateText(QStringLiteral("Fixierung aktiv. Trotzdem rechnen?")),
                      TranslateText(QString::fromUtf8("Bestätigung"))))
            return false;
        break;
    case TRowCalculation::Run:
        break;
    }
    // Comes before the procedure, which works on the row in the database and not on the table's
    // edit buffer.
    if (!Global_DBFunctions_Form->DBCheckTableState(iRow))
        return false;
    RunRowProcedure(MainConnector.Transaction, iPlan, CurrentMANDAT,
                    value(PlanTable(iPlan).NumberColumn).toInt());
    MainConnector.Transaction->CommitRetaining();
    // The procedure changed the row past the open table, so the table has to read it again to show
    // the new values.
    iRow->Refresh();
    return true;
}

// Calculates the single row iNumber with procedure A, whereas CalculatePlan covers a whole state
// and year with B. The commit is left to the caller.
void RunRowProcedure(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iNumber)
{
    ExecutePlanProcedure(iTransaction, iPlan, 'A', QStringLiteral(":MANDAT, :NUMMER, 'T'"),
                         {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("NUMMER"), iNumber}});
}

// Procedure B returns a row with the count and the refused rows, hence the select in place of
// "execute procedure".
TPlanCalculation CalculatePlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN,
                               const QString& iGSJAHR)
{
    const TPlanTable& plan = PlanTable(iPlan);
    // The refused rows beside the count: "TURERR" beside "TURCNT".
    const QString refused = PlanText(plan.CountColumn).left(3) + QStringLiteral("ERR");
    const QList<QVariantList> rows =
        IBSQL::SelectRows(iTransaction,
                          QStringLiteral("select ") + PlanText(plan.CountColumn) + QStringLiteral(", ") + refused
                              + QStringLiteral(" from ") + ProcedureName(iPlan, 'B')
                              + QStringLiteral("(:MANDAT, :ZUSTAN, :GSJAHR)"),
                          {{QStringLiteral("MANDAT"), iMANDAT},
                           {QStringLiteral("ZUSTAN"), iZUSTAN},
                           {QStringLiteral("GSJAHR"), iGSJAHR}});
    TPlanCalculation calculation;
    // Without a result row the calculation keeps its default values.
    if (rows.isEmpty())
        return calculation;
    calculation.Count = rows.first().value(0).toInt();
    // The refused rows come as one text with a line for each; skipping empty parts turns a null or
    // empty text into an empty list and not into one blank entry.
    calculation.Refused = rows.first().value(1).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return calculation;
}

// Removes the plan of one state and year through procedure C; it stays open to a rollback until
// the caller commits.
void DeletePlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN, const QString& iGSJAHR)
{
    ExecutePlanProcedure(iTransaction, iPlan, 'C', QStringLiteral(":MANDAT, :ZUSTAN, :GSJAHR"),
                         {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("ZUSTAN"), iZUSTAN},
                          {QStringLiteral("GSJAHR"), iGSJAHR}});
}

// The procedure takes its parameters by position, base before target; swapping the pairs would
// turn the direction of the copy round.
void CopyPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iBaseZUSTAN, const QString& iBaseGSJAHR,
              int iTargetZUSTAN, const QString& iTargetGSJAHR)
{
    ExecutePlanProcedure(iTransaction, iPlan, 'D', QStringLiteral(":MANDAT, :BZ, :BG, :ZZ, :ZG"),
                         {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("BZ"), iBaseZUSTAN},
                          {QStringLiteral("BG"), iBaseGSJAHR},
                          {QStringLiteral("ZZ"), iTargetZUSTAN},
                          {QStringLiteral("ZG"), iTargetGSJAHR}});
}

// Takes the same parameters as DeletePlan but calls procedure E, so the letter alone separates the
// two.
void ResetPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iZUSTAN, const QString& iGSJAHR)
{
    ExecutePlanProcedure(iTransaction, iPlan, 'E', QStringLiteral(":MANDAT, :ZUSTAN, :GSJAHR"),
                         {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("ZUSTAN"), iZUSTAN},
                          {QStringLiteral("GSJAHR"), iGSJAHR}});
}

// The three states go in the order A, B, C, followed by the month that TAssistantInput describes
// as the last one of "Zustand 1".
void MixPlan(IBTransaction* iTransaction, TPlan iPlan, int iMANDAT, int iA, int iB, int iC, int iMonth,
             const QString& iGSJAHR)
{
    ExecutePlanProcedure(iTransaction, iPlan, 'F', QStringLiteral(":MANDAT, :A, :B, :C, :ZUSMON, :GSJAHR"),
                         {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("A"), iA},
                          {QStringLiteral("B"), iB},
                          {QStringLiteral("C"), iC},
                          {QStringLiteral("ZUSMON"), iMonth},
                          {QStringLiteral("GSJAHR"), iGSJAHR}});
}

// Tied to the turnover plan, the only one for which procedure G is called here. Both dates are
// passed on unchanged, so the caller has to work out the period first.
void CopyInvoicesToPlan(IBTransaction* iTransaction, int iMANDAT, int iZUSTAN, const QString& iGSJAHR,
                        const QDate& iFrom, const QDate& iTo)
{
    ExecutePlanProcedure(iTransaction, TPlan::Turnover, 'G', QStringLiteral(":MANDAT, :ZUSTAN, :GSJAHR, :STRDAT, :ENDDAT"),
                         {{QStringLiteral("MANDAT"), iMANDAT},
                          {QStringLiteral("ZUSTAN"), iZUSTAN},
                          {QStringLiteral("GSJAHR"), iGSJAHR},
                          {QStringLiteral("STRDAT"), iFrom},
                          {QStringLiteral("ENDDAT"), iTo}});
}

// The cost tree is not a TPlan and has no entry in PlanTable, so its procedure is named in full;
// it depends on years only, not on a plan state.
void CopyCostTree(IBTransaction* iTransaction, int iMANDAT, const QString& iBase, const QString& iTarget)
{
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_FI00040G(:MANDAT, :BAS_GSJAHR, :ZIE_GSJAHR)"),
                {{QStringLiteral("MANDAT"), iMANDAT},
                 {QStringLiteral("BAS_GSJAHR"), iBase},
                 {QStringLiteral("ZIE_GSJAHR"), iTarget}});
}

// Adds a row for each subject that has none yet under the same keys, and returns the inserted and
// the already present ones. With values 5, 7, 5 and a row for 7 in place the result is {1, 2},
// since the second 5 finds the row just added.
std::pair<int, int> AddPlanRows(IBTransaction* iTransaction, TPlan iPlan, const QList<std::pair<QString, QVariant>>& iKeys,
                                const QString& iSubject, const QVariantList& iValues)
{
    QStringList columns, conditions;
    QVariantMap params;
    for (const auto& [column, value] : iKeys) {
        columns << column;
        conditions << QStringLiteral("A.%1 = :%1").arg(column);
        params.insert(column, value);
    }
    // The subject comes after the keys in both lists; its value is put into params anew on each
    // pass, replacing the one before.
    columns << iSubject;
    conditions << QStringLiteral("A.%1 = :%1").arg(iSubject);
    const QString table = QLatin1String(PlanTable(iPlan).Table);
    const QString count = QStringLiteral("select count(*) from %1 A where ").arg(table)
                          + conditions.join(QStringLiteral(" and "));
    // The separator ", :" puts the colon before the second and later names, and the pattern itself
    // supplies the first: columns X and Y give "(X, Y) values (:X, :Y)".
    const QString insert = QStringLiteral("insert into %1 (%2) values (:%3)")
                               .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    int inserted = 0;
    int present = 0;
    for (const QVariant& value : iValues) {
        params.insert(iSubject, value);
        if (IBSQL::SelectValue(iTransaction, count, params).toInt() > 0) {
            ++present;
            continue;
        }
        IBSQL::Exec(iTransaction, insert, params);
        // Committed row by row, so the rows already added remain when a later insert fails.
        iTransaction->CommitRetaining();
        ++inserted;
    }
    return {inserted, present};
}

} // namespace Planning
