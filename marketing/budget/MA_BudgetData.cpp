/*
 * Runs the stored procedures of the budget plan and holds its level tables, share rules,
 * calculated columns and captions. The level number is the common key: it picks the code table,
 * the name and the refusal text, and level 1, the business year, has no code table. FillBudgetTree
 * fills the work table, BudgetTreeFilter selects the rows to read, and ClearBudgetTree removes
 * them. AddBudgetCalcFields has to run before CalcBudgetFields, which writes the fields it adds.
 * Shares are summed as Money, so the comparison with 100 is exact.
 */
#include "marketing/budget/MA_BudgetData.h"

#include "core/util/Tenant.h"
#include "platform/ib/SqlText.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

namespace {

// The row is the level minus 2, so the order must stay that of levels 2 to 5. BudgetRefusals uses
// the same index.
const TBudgetLevelCodes BudgetCodes[] = {{"T_ST00011", "GESBER", "GESTXT", "ST_GESBER"},
                                         {"T_ST00012", "WERART", "WEATXT", "ST_WERART"},
                                         {"T_ST00013", "PERIOD", "PERTXT", "ST_PERIOD"},
                                         {"T_ST00014", "WERWEG", "WEWTXT", "ST_WERWEG"}};

const char* const BudgetLevelNames[] = {"Geschäftsjahr", "Geschäftsbereich", "Werbeart", "Periode", "Werbeweg"};

const char* const BudgetRefusals[] = {"Geschäftsbereiche können hier nicht eingefügt werden.",
                                      "Werbearten können hier nicht eingefügt werden.",
                                      "Perioden können hier nicht eingefügt werden.",
                                      "Werbewege können hier nicht eingefügt werden."};

// A null Format leaves the field's own display format as it is. BudgetTreeCaption reads the same
// table, so the tree's columns and the fields share their captions.
const struct {
    const char* Field;
    const char* Caption;
    const char* Format;
} BudgetCaptions[] = {
    {"BUDNUM", "Nummer", nullptr},
    {"BUDTXT", "Struktur", nullptr},
    {"BUD_PZTANT", "Prozentanteil", "#,###,##0.0 %"},
    {"BUD_PZTGES", "Prozentanteil Summe", "#,###,##0.0 %"},
    {"CALC_PZTGES", "Prozentanteil OK", nullptr},
    {"BUD_MEDGES", "Budget", "#,###,##0.00"},
    {"PLN_MEDGES", "Plan (Kampagnen)", "#,###,##0.00"},
    {"IST_MEDGES", "Ist (Kampagnen)", "#,###,##0.00"},
    {"ABW_PLNBUD", "Plan - Budget", "#,###,##0.00"},
    {"ABW_ISTBUD", "Ist - Budget", "#,###,##0.00"},
    {"ABW_ISTPLN", "Ist - Plan", "#,###,##0.00"},
    {"ABW_PLNBUD_BarGraphNeg", "Plan - Budget (Grafik)", "#,###,##0.0 %"},
    {"ABW_ISTBUD_BarGraphNeg", "Ist - Budget (Grafik)", "#,###,##0.0 %"},
    {"ABW_ISTPLN_BarGraphNeg", "Ist - Plan (Grafik)", "#,###,##0.0 %"},
};

// The deviations: field, the figure and the reference it compares.
const struct {
    const char* Field;
    const char* Value;
    const char* Reference;
} BudgetDeviations[] = {{"ABW_PLNBUD", "PLN_MEDGES", "BUD_MEDGES"},
                        {"ABW_ISTBUD", "IST_MEDGES", "BUD_MEDGES"},
                        {"ABW_ISTPLN", "IST_MEDGES", "PLN_MEDGES"}};

Money BudgetMoney(const QVariant& iValue)
{
    return Money::FromValue(iValue);
}

// A field the data set lacks counts as zero, so a deviation can still be computed from the other
// figure.
Money BudgetField(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? BudgetMoney(f->Value()) : Money();
}

} // namespace

const TBudgetLevelCodes* BudgetLevelCodes(int iLevel)
{
    // Level 2 gives row 0 and level 5 gives row 3. The year and anything out of range give null,
    // which callers with an unchecked level must test.
    return iLevel >= 2 && iLevel <= 5 ? &BudgetCodes[iLevel - 2] : nullptr;
}

QString BudgetLevelName(int iLevel)
{
    return iLevel >= 1 && iLevel <= 5 ? QString::fromUtf8(BudgetLevelNames[iLevel - 1]) : QString();
}

QString BudgetTreeFilter(const QString& iGSJAHR)
{
    // USER is the database login, so the filter shows only the rows filled for this user, and
    // within them one tenant and one year.
    return MANDATFilter + QStringLiteral(" and SYSUSR = user and GSJAHR = ") + IBQuotedStr(iGSJAHR);
}

void FillBudgetTree(IBTransaction* iTransaction, int iMANDAT, const QString& iGSJAHR, bool iWritable)
{
    const QVariantMap params = {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("GSJAHR"), iGSJAHR}};
    if (iWritable) {
        IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_MA00020A(:MANDAT, :GSJAHR)"), params);
        // The retaining commit keeps the transaction's context open, so other data sets on the
        // same transaction stay usable.
        iTransaction->CommitRetaining();
    }
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_MA00051A(:MANDAT, :GSJAHR)"), params);
    iTransaction->CommitRetaining();
}

void ClearBudgetTree(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_MA00051B(:MANDAT)"),
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
}

int InsertBudgetElement(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR, int iCode)
{
    const int budnum = IBSQL::SelectValue(iTransaction,
                                          QStringLiteral("select\n  A.BUDNUM\nfrom P_MA00020B(:MANDAT, :BUDPAR, :CODE) A"),
                                          {{QStringLiteral("MANDAT"), iMANDAT},
                                           {QStringLiteral("BUDPAR"), iBUDPAR},
                                           {QStringLiteral("CODE"), iCode}})
                           .toInt();
    // With -1 the procedure has reported an existing child, so there is nothing to commit.
    if (budnum != -1)
        iTransaction->CommitRetaining();
    return budnum;
}

TBudgetInserted InsertBudgetElements(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR, const QList<int>& iCodes)
{
    TBudgetInserted inserted;
    // A duplicate does not stop the loop, and each new element is committed on its own. With codes
    // 3, 4 and 5, where 5 exists already, the result is the number made for 4 and ItemExists set.
    for (int code : iCodes) {
        const int budnum = InsertBudgetElement(iTransaction, iMANDAT, iBUDPAR, code);
        if (budnum == -1)
            inserted.ItemExists = true;
        else
            inserted.LastBUDNUM = budnum;
    }
    return inserted;
}

QString BudgetInsertRefusal(int iTabLevel, int iParentLevel)
{
    if (iTabLevel < 2 || iTabLevel > 5)
        return {};
    // The parent must lie exactly one level above. Tab level 4 below level 3 gives an empty text;
    // below level 2 it gives entry 2, the message about "Perioden".
    return iParentLevel == iTabLevel - 1 ? QString() : QString::fromUtf8(BudgetRefusals[iTabLevel - 2]);
}

bool BudgetSharesAddUp(const QList<Money>& iShares)
{
    // Without any shares the sum stays zero and counts as adding up. 33.3 + 33.3 + 33.4 passes,
    // while three times 33.3 makes 99.9 and fails.
    Money sum;
    for (const Money& share : iShares)
        sum = sum + share;
    return sum.IsZero() || sum == Money::FromInt(100);
}

QList<Money> ReadBudgetShares(IBTransaction* iTransaction, int iMANDAT, int iBUDPAR)
{
    QList<Money> shares;
    IBSQL q(iTransaction);
    // Has to be set before the query runs, so that the shares arrive as exact decimals and their
    // sum can be compared with 100.
    q.SetExactValues(true);
    q.SetSQL(QStringLiteral("select A.PZTANT from T_MA00020 A where A.MANDAT = :M and A.BUDPAR = :P"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("P"), iBUDPAR);
    q.ExecQuery();
    while (q.Next())
        shares << BudgetMoney(q.Value(0));
    q.Close();
    return shares;
}

QString BudgetShareFlag(const QVariant& iPZTGES)
{
    if (iPZTGES.isNull() || !iPZTGES.isValid())
        return QStringLiteral("T");
    const Money sum = BudgetMoney(iPZTGES);
    return sum.IsZero() || sum == Money::FromInt(100) ? QStringLiteral("T") : QStringLiteral("F");
}

void AddBudgetCalcFields(TDataSet* iDataSet)
{
    iDataSet->AddCalculatedField(QStringLiteral("CALC_PZTGES"), TFieldType::ftString, 1);
    for (const auto& d : BudgetDeviations) {
        iDataSet->AddCalculatedField(QLatin1String(d.Field), TFieldType::ftFloat);
        // The suffixed name is put together again in CalcBudgetFields and written out in
        // BudgetCaptions; all of them must agree.
        iDataSet->AddCalculatedField(QLatin1String(d.Field) + QStringLiteral("_BarGraphNeg"), TFieldType::ftFloat);
    }
}

// Stored fields are looked up with FindField and may be missing; the calculated ones are taken
// with FieldByName and must have been added.
void CalcBudgetFields(TDataSet* iDataSet)
{
    const TField* sum = iDataSet->FindField(QStringLiteral("BUD_PZTGES"));
    iDataSet->FieldByName(QStringLiteral("CALC_PZTGES"))->SetValue(BudgetShareFlag(sum ? sum->Value() : QVariant()));
    for (const auto& d : BudgetDeviations) {
        const Money value = BudgetField(iDataSet, d.Value);
        const Money reference = BudgetField(iDataSet, d.Reference);
        // The reference goes in first and the compared figure second: for ABW_PLNBUD that is
        // BUD_MEDGES, then PLN_MEDGES.
        iDataSet->FieldByName(QLatin1String(d.Field))->SetValue(CampaignDeviation(reference, value).ToDouble());
        iDataSet->FieldByName(QLatin1String(d.Field) + QStringLiteral("_BarGraphNeg"))
            ->SetValue(CampaignDeviationPercent(reference, value).ToDouble());
    }
}

// Fields that are not there are skipped without a word, so this belongs after the data set has
// been opened.
void SetBudgetTreeFormats(TDataSet* iDataSet)
{
    for (const auto& c : BudgetCaptions)
        if (TField* f = iDataSet->FindField(QLatin1String(c.Field))) {
            f->DisplayLabel = QString::fromUtf8(c.Caption);
            if (c.Format)
                f->DisplayFormat = QLatin1String(c.Format);
        }
}

QString BudgetTreeCaption(const QString& iField)
{
    for (const auto& c : BudgetCaptions)
        if (iField.compare(QLatin1String(c.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.Caption);
    return {};
}
