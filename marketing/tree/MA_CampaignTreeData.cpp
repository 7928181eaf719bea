/*
 * Fills the campaign tree's work table and computes the figures derived on each row.
 * FillCampaignTree writes the campaigns as rows of level 6 and lets a database procedure complete
 * the tree; CampaignTreeFilter later selects the rows by the same tenant and user.
 * AddCampaignTreeCalcFields has to run before CalcCampaignTreeFields, which sets the declared
 * fields by name; both build the deviation names from CampaignTreeMeasures. CampaignTreePresets
 * works apart from the table and sees a row only through the function it is given.
 */
#include "marketing/tree/MA_CampaignTreeData.h"

#include "core/util/Money.h"
#include "data/rights/DB_UserRights.h"
#include "core/util/Tenant.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

namespace {

// The deviation fields: measure, bar field suffix, whether lower is better.
const struct {
    const char* Measure;
    const char* Bar;
    bool LowerIsBetter;
} CampaignTreeMeasures[] = {{"MEDGES", "_BarGraphNeg", true},
                            {"POSCNT", "_BarGraph", false},
                            {"MEDCPI", "_BarGraphNeg", true}};

// Holds more than the tree's columns, for example KAMSTR and KAGTXT, because
// SetCampaignTreeFormats also labels table fields that have no column.
const struct {
    const char* Field;
    const char* Caption;
} CampaignTreeCaptions[] = {
    {"STRUCT", "Struktur"},
    {"ISACTI", "Aktiv"},
    {"KAMSTR", "Startdatum"},
    {"KAMEND", "Enddatum"},
    {"KAGTXT", "Gruppe"},
    {"IST_ADRCNT", "Anzahl Adressen"},
    {"IST_ERGCNT", "Anzahl Antworten"},
    {"PLN_POSCNT", "Plan pos. Antworten"},
    {"IST_POSCNT", "Ist pos. Antworten"},
    {"ABW_POSCNT", "Ist - Plan pos. Antworten"},
    {"ABW_POSCNT_BarGraph", "Ist - Plan pos. Antworten in % (Grafik)"},
    {"ABW_POSCNT_CircleGraph", "Ist - Plan pos. Antworten (Ampel)"},
    {"PLN_MEDCPI", "Plan CPI"},
    {"IST_MEDCPI", "Ist CPI"},
    {"ABW_MEDCPI", "Ist - Plan CPI"},
    {"ABW_MEDCPI_BarGraphNeg", "Ist - Plan CPI in % (Grafik)"},
    {"ABW_MEDCPI_CircleGraph", "Ist - Plan CPI (Ampel)"},
    {"PLN_MEDGES", "Plan Kosten"},
    {"IST_MEDGES", "Ist Kosten"},
    {"ABW_MEDGES", "Ist - Plan Kosten"},
    {"ABW_MEDGES_BarGraphNeg", "Ist - Plan Kosten in % (Grafik)"},
    {"ABW_MEDGES_CircleGraph", "Ist - Plan Kosten (Ampel)"},
};

// A missing field and a null one both give zero, so the calculation needs no complete row.
Money TreeMoney(const TDataSet* iDataSet, const QString& iField)
{
    const TField* f = iDataSet->FindField(iField);
    if (!f || f->IsNull())
        return Money();
    return Money::FromValue(f->Value());
}

// Cost per positive answer; 0 without answers.
Money CostPerAnswer(Money iCosts, Money iAnswers)
{
    // Costs of 1200 with 40 answers give 30; with no answers the test avoids a division by zero.
    return iAnswers.IsZero() ? Money() : Money::Quotient(iCosts, iAnswers);
}

} // namespace

// The database resolves user, the same word the fill writes into SYSUSR.
QString CampaignTreeFilter() { return MANDATFilter + QStringLiteral(" and SYSUSR = user"); }

void ClearCampaignTree(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("delete from T_MA00050 A\nwhere A.MANDAT = :MANDAT\nand   A.SYSUSR = user"),
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
}

void FillCampaignTree(IBTransaction* iTransaction, int iMANDAT, const QString& iConditions,
                      const std::function<void()>& iStep)
{
    // Calling an empty std::function would throw, and iStep is empty by default.
    const auto step = [&] {
        if (iStep)
            iStep();
    };
    // The old rows go first, since the campaigns filled in again would bring the same keys.
    ClearCampaignTree(iTransaction, iMANDAT);
    step();
    // The filter items' fragments name the campaign's columns; the tree
    // shows what the register shows (the confidentiality condition too).
    // Each campaign row has its key at once (the work table's unique
    // index takes no two empty keys).
    const QString columns = QStringLiteral(
        "MANDAT, SYSUSR, IDENTI, TRELEV, GSJAHR, GESBER, WERART, PERIOD, WERWEG, GESTXT, WEATXT, PERTXT, WEWTXT, "
        "KAMNUM, KAMTXT, KAMSTR, KAMEND, KAMGRP, KAGTXT, ISACTI, PLN_MEDGES, PLN_POSCNT, IST_ADRCNT, "
        "IST_ERGCNT, IST_POSCNT, IST_MEDGES");
    // Campaign 17, for example, gets the key K17; the letter keeps its key apart from a bare
    // number.
    const QString source = QStringLiteral(
        "A.MANDAT, user, 'K' || A.KAMNUM, 6, A.GSJAHR, A.GESBER, A.WERART, A.PERIOD, A.WERWEG, A.GESTXT, A.WEATXT, A.PERTXT, "
        "A.WEWTXT, A.KAMNUM, A.KAMTXT, A.KAMSTR, A.KAMEND, A.KAMGRP, A.KAGTXT, A.ISACTI, A.PLN_MEDGES, "
        "A.PLN_POSCNT, A.IST_ADRCNT, A.IST_ERGCNT, A.IST_POSCNT, A.IST_MEDGES");
    // The conditions continue the where clause after the tenant test; the blank keeps the last
    // fragment apart from ConfidentialFilter.
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_MA00050 (") + columns + QStringLiteral(")\nselect distinct ") + source
                    + QStringLiteral("\nfrom  T_MA00001 A\nwhere A.MANDAT = :MANDAT") + iConditions
                    + QLatin1Char(' ') + ConfidentialFilter,
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
    step();
    // Runs after the insert because it builds on the campaign rows written there.
    IBSQL::Exec(iTransaction, QStringLiteral("execute procedure P_MA00050A(:MANDAT)"),
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
    step();
}

void AddCampaignTreeCalcFields(TDataSet* iDataSet)
{
    // MEDGES, for example, yields ABW_MEDGES, ABW_MEDGES_BarGraphNeg and ABW_MEDGES_CircleGraph.
    // The light is a text of two characters, the other two are numbers.
    for (const auto& m : CampaignTreeMeasures) {
        const QString base = QStringLiteral("ABW_") + QLatin1String(m.Measure);
        iDataSet->AddCalculatedField(base, TFieldType::ftFloat);
        iDataSet->AddCalculatedField(base + QLatin1String(m.Bar), TFieldType::ftFloat);
        iDataSet->AddCalculatedField(base + QStringLiteral("_CircleGraph"), TFieldType::ftString, 2);
    }
    iDataSet->AddCalculatedField(QStringLiteral("PLN_MEDCPI"), TFieldType::ftFloat);
    iDataSet->AddCalculatedField(QStringLiteral("IST_MEDCPI"), TFieldType::ftFloat);
}

// The cost per answer comes from the row's own costs and answers, on structure rows too, and is
// not added up from the rows below. A plan of 1000 for 50 answers gives 20, an actual 1200 for 40
// gives 30.
void CalcCampaignTreeFields(TDataSet* iDataSet)
{
    const Money plnCosts = TreeMoney(iDataSet, QStringLiteral("PLN_MEDGES"));
    const Money istCosts = TreeMoney(iDataSet, QStringLiteral("IST_MEDGES"));
    const Money plnAnswers = TreeMoney(iDataSet, QStringLiteral("PLN_POSCNT"));
    const Money istAnswers = TreeMoney(iDataSet, QStringLiteral("IST_POSCNT"));
    const Money plnCpi = CostPerAnswer(plnCosts, plnAnswers);
    const Money istCpi = CostPerAnswer(istCosts, istAnswers);
    iDataSet->FieldByName(QStringLiteral("PLN_MEDCPI"))->SetValue(plnCpi.ToDouble());
    iDataSet->FieldByName(QStringLiteral("IST_MEDCPI"))->SetValue(istCpi.ToDouble());
    // Paired by index with CampaignTreeMeasures: costs, answers, cost per answer. Changing the
    // order in one place alone would write figures into the wrong fields.
    const std::pair<Money, Money> figures[] = {{plnCosts, istCosts}, {plnAnswers, istAnswers}, {plnCpi, istCpi}};
    for (size_t i = 0; i < std::size(CampaignTreeMeasures); ++i) {
        const auto& m = CampaignTreeMeasures[i];
        const auto& [plan, actual] = figures[i];
        const QString base = QStringLiteral("ABW_") + QLatin1String(m.Measure);
        const Money deviation = CampaignDeviation(plan, actual);
        iDataSet->FieldByName(base)->SetValue(deviation.ToDouble());
        iDataSet->FieldByName(base + QLatin1String(m.Bar))->SetValue(CampaignDeviationPercent(plan, actual).ToDouble());
        iDataSet->FieldByName(base + QStringLiteral("_CircleGraph"))
            ->SetValue(CampaignTrafficLight(deviation, m.LowerIsBetter));
    }
}

// Case is ignored because SetCampaignTreeFormats asks with upper-case names: ABW_POSCNT_BARGRAPH
// still finds its entry. An unknown field gives an empty string.
QString CampaignTreeCaption(const QString& iField)
{
    for (const auto& c : CampaignTreeCaptions)
        if (iField.compare(QLatin1String(c.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.Caption);
    return {};
}

void SetCampaignTreeFormats(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields()) {
        const QString name = field->FieldName.toUpper();
        if (const QString caption = CampaignTreeCaption(name); !caption.isEmpty())
            field->DisplayLabel = caption;
        // The order of the tests decides. Bars are taken first as percentages, then counts without
        // decimals, so ABW_POSCNT does not fall into the money format of the other ABW_ fields.
        // The lights are text and get no format.
        if (name.contains(QLatin1String("_BARGRAPH")))
            field->DisplayFormat = QStringLiteral("#,###,##0.0 %");
        else if (name == QLatin1String("IST_ADRCNT") || name == QLatin1String("IST_ERGCNT")
                 || name.endsWith(QLatin1String("POSCNT")))
            field->DisplayFormat = QStringLiteral("#,###,##0");
        else if ((name.startsWith(QLatin1String("PLN_")) || name.startsWith(QLatin1String("IST_"))
                  || name.startsWith(QLatin1String("ABW_")))
                 && !name.endsWith(QLatin1String("_CIRCLEGRAPH")))
            field->DisplayFormat = QStringLiteral("#,###,##0.00");
    }
}

// The levels add up: a row of level 3 gives GSJAHR, GESBER and WERART and leaves PERIOD and WERWEG
// at -1, while a campaign row on level 6 gives all five.
TCampaignPresets CampaignTreePresets(int iTRELEV, const std::function<QVariant(const char*)>& iValue)
{
    TCampaignPresets presets;
    // A null value becomes -1 here, since toInt alone would turn it into 0, which could pass for a
    // code.
    const auto code = [&](const char* iField) {
        const QVariant v = iValue(iField);
        return v.isNull() ? -1 : v.toInt();
    };
    if (iTRELEV >= 1)
        presets.GSJAHR = iValue("GSJAHR").toString();
    if (iTRELEV >= 2)
        presets.GESBER = code("GESBER");
    if (iTRELEV >= 3)
        presets.WERART = code("WERART");
    if (iTRELEV >= 4)
        presets.PERIOD = code("PERIOD");
    if (iTRELEV >= 5)
        presets.WERWEG = code("WERWEG");
    return presets;
}
