/*
 * Supplies the campaign rules that views and dialogs share: plan and actual figures, their
 * deviations, column captions and formats, filters, the adding of addresses and the result
 * statistics. The functions keep no state of their own; they work on the transaction or data set
 * passed in, and the list filters also read the global filter items and filter texts. For a list,
 * AddCampaignCalcFields must have created the ABW_ fields before CalcCampaignFields fills them
 * from the PLN_ and IST_ columns of the current record. Contacts belong to a campaign through rows
 * of T_KT00001 with REFTYP 'KAM' and the campaign number in REFNUM. For a chart,
 * CampaignStatisticsColumn picks the column, CampaignStatisticsSQL counts by it, and
 * CampaignResultPoint gives a counted value its caption and colour.
 */
#include "marketing/campaigns/MA_Campaign.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <stdexcept>

namespace {

// The three-letter middle part of the cost columns, as in PLN_KREADR. WEI is listed too, but
// IsTypedCampaignFigure passes over it.
const char* const CampaignCostKinds[] = {"KRE", "TEC", "SHA", "HSK", "POR", "CAL", "WEI"};

// The measures with deviations, and whether lower is better.
const struct {
    // Joined to PLN_, IST_ and ABW_ to form field names, so it must match the database columns
    // exactly.
    const char* Measure;
    bool LowerIsBetter;
    // Belongs to the plain ABW_ field only; the graph fields take theirs from CampaignCaptions.
    const char* Caption;
} CampaignMeasures[] = {{"MEDGES", true, "Ist - Plan Kosten"},
                        {"POSCNT", false, "Ist - Plan pos. Antworten"},
                        {"MEDCPI", true, "Ist - Plan CPI"},
                        {"MEDADR", true, "Ist - Plan Kosten pro Adresse"}};

// CampaignColumnCaption compares whole names, ignoring case, so each graph variant of a measure
// needs an entry of its own here.
const struct {
    const char* Field;
    const char* Caption;
} CampaignCaptions[] = {
    {"KAMNUM", "Kampagne Nr."},
    {"KAMTXT", "Kampagne"},
    {"KAMSTR", "Startdatum"},
    {"KAMEND", "Enddatum"},
    {"KAGTXT", "Gruppe"},
    {"ISACTI", "Aktiv"},
    {"SYSUSR", "Verantwortlich"},
    {"CALC_SYSUSR", "Verantwortlich"},
    {"IST_ADRCNT", "Anzahl Adressen"},
    {"PLN_MEDGES", "Plan Kosten"},
    {"IST_MEDGES", "Ist Kosten"},
    {"PLN_POSCNT", "Plan pos. Antworten"},
    {"IST_POSCNT", "Ist pos. Antworten"},
    {"PLN_POSPZT", "Plan pos. Antworten in %"},
    {"IST_POSPZT", "Ist pos. Antworten in %"},
    {"PLN_MEDCPI", "Plan CPI"},
    {"IST_MEDCPI", "Ist CPI"},
    {"CREUSR", "Angelegt von"},
    {"BEWERT", "Bewertung"},
    {"ABW_MEDGES_BarGraph", "Ist - Plan Kosten in % (Grafik)"},
    {"ABW_POSCNT_BarGraph", "Ist - Plan pos. Antworten in % (Grafik)"},
    {"ABW_MEDCPI_BarGraph", "Ist - Plan CPI in % (Grafik)"},
    {"ABW_MEDGES_CircleGraph", "Ist - Plan Kosten (Ampel)"},
    {"ABW_POSCNT_CircleGraph", "Ist - Plan pos. Antworten (Ampel)"},
    {"ABW_MEDCPI_CircleGraph", "Ist - Plan CPI (Ampel)"},
};

Money CampaignMoney(const QVariant& iValue)
{
    return Money::FromValue(iValue);
}

// A field that the data set lacks counts as zero, so a query that selects only some of the
// measures can still be calculated.
Money StoredFigure(const TDataSet* iDataSet, const QString& iField)
{
    const TField* f = iDataSet->FindField(iField);
    return f ? CampaignMoney(f->Value()) : Money();
}

} // namespace

// Reads with select *, so a new PLN_ or IST_ column turns up in the map without a change here.
// Keys are in upper case, and lookups must use that form. A campaign that isn't found gives an
// empty map, while a found one has a zero entry for a column without an amount.
QMap<QString, Money> ReadCampaignFigures(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM)
{
    IBSQL q(iTransaction);
    q.SetExactValues(true);
    q.SetSQL(QStringLiteral("select * from T_MA00001 where MANDAT = :M and KAMNUM = :K"));
    q.SetParam(QStringLiteral("M"), iMANDAT);
    q.SetParam(QStringLiteral("K"), iKAMNUM);
    q.ExecQuery();
    QMap<QString, Money> figures;
    if (q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QString name = q.ColumnInfo(i).Name.toUpper();
            // PLN_CALTYP shares the prefix of the figures but is kept out of the map.
            if (name.startsWith(QLatin1String("PLN_")) || name.startsWith(QLatin1String("IST_")))
                if (name != QLatin1String("PLN_CALTYP"))
                    figures.insert(name, Money::FromDb(q.Value(i)).value_or(Money()));
        }
    }
    q.Close();
    return figures;
}

// Decides which columns WriteCampaignFigure may change: three plan figures, and ADR and ABS of six
// cost kinds in plan and actual. PLN_KREADR and ist_tecabs pass, PLN_WEIADR and PLN_MEDGES don't.
bool IsTypedCampaignFigure(const QString& iColumn)
{
    const QString c = iColumn.toUpper();
    if (c == QLatin1String("PLN_POSCNT") || c == QLatin1String("PLN_POSPZT") || c == QLatin1String("PLN_MEDCPI"))
        return true;
    for (const char* kind : CampaignCostKinds) {
        if (QLatin1String(kind) == QLatin1String("WEI"))
            continue;
        for (const char* block : {"PLN_", "IST_"})
            for (const char* part : {"ADR", "ABS"})
                if (c == QLatin1String(block) + QLatin1String(kind) + QLatin1String(part))
                    return true;
    }
    return false;
}

// Writes in the caller's transaction and doesn't commit here. An update that matches no campaign
// isn't reported to the caller.
void WriteCampaignFigure(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM, const QString& iColumn, Money iValue)
{
    // A column name can't be a bound parameter and has to go into the statement text, so this
    // check must stay ahead of the Exec. The value and the keys are bound.
    if (!IsTypedCampaignFigure(iColumn))
        throw std::invalid_argument("not a typed campaign figure");
    IBSQL::Exec(iTransaction,
                QStringLiteral("update T_MA00001 set ") + iColumn.toUpper()
                    + QStringLiteral(" = :V where MANDAT = :M and KAMNUM = :K"),
                {{QStringLiteral("V"), iValue.ToDb()}, {QStringLiteral("M"), iMANDAT}, {QStringLiteral("K"), iKAMNUM}});
}

// Positive means above plan; whether that is good depends on the measure, see
// CampaignTrafficLight.
Money CampaignDeviation(Money iPlan, Money iActual) { return iActual - iPlan; }

// The deviation as a percentage of the plan: plan 200 and actual 250 give 50 * 100 / 200 = 25. An
// actual below plan gives a negative result.
Money CampaignDeviationPercent(Money iPlan, Money iActual)
{
    // Without a plan there is nothing to divide by; the result is then zero even if actual costs
    // exist.
    if (iPlan.IsZero())
        return Money();
    return Money::Quotient(Money::Product(iActual - iPlan, Money::FromInt(100)), iPlan);
}

// Turns a deviation into the sign that the circle column holds. With plan 1000 and actual 900 the
// deviation is -100: "+" for costs, where lower is better, but "-" for positive answers. Only an
// exact zero gives "*"; there is no tolerance.
QString CampaignTrafficLight(Money iDeviation, bool iLowerIsBetter)
{
    if (iDeviation.IsZero())
        return QStringLiteral("*");
    const bool better = iLowerIsBetter ? iDeviation < Money() : iDeviation > Money();
    return better ? QStringLiteral("+") : QStringLiteral("-");
}

// Must know the same three signs that CampaignTrafficLight returns. Null or any other value gives
// an empty text.
QString CampaignTrafficLightMeaning(const QVariant& iSign)
{
    const QString sign = iSign.isNull() ? QString() : iSign.toString();
    if (sign == QLatin1String("+"))
        return TranslateText(QString::fromUtf8("Besser als geplant (grün)"));
    if (sign == QLatin1String("*"))
        return TranslateText(QStringLiteral("Wie geplant (gelb)"));
    if (sign == QLatin1String("-"))
        return TranslateText(QStringLiteral("Schlechter als geplant (rot)"));
    return {};
}

// Shows the sign as a circle and adds a text for it, so that the meaning doesn't depend on seeing
// the colour. A null column is ignored, which lets callers pass the result of a column lookup
// unchecked.
void SetCampaignTrafficLightColumn(TGridColumn* iColumn)
{
    if (!iColumn)
        return;
    iColumn->Painting = int(TCellPainting::CircleGraph);
    iColumn->OnGetAccessibleText = [](const QVariant& iSign) { return CampaignTrafficLightMeaning(iSign); };
}

// Creates the fields that CalcCampaignFields writes, so both must build the same names from
// CampaignMeasures. With iLights false the _CircleGraph fields are left out, and the calculation
// skips them.
void AddCampaignCalcFields(TDataSet* iDataSet, bool iLights)
{
    for (const auto& m : CampaignMeasures) {
        const QString base = QStringLiteral("ABW_") + QLatin1String(m.Measure);
        iDataSet->AddCalculatedField(base, TFieldType::ftFloat);
        iDataSet->AddCalculatedField(base + QStringLiteral("_BarGraph"), TFieldType::ftFloat);
        if (iLights)
            iDataSet->AddCalculatedField(base + QStringLiteral("_CircleGraph"), TFieldType::ftString, 2);
    }
    iDataSet->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50);
}

// Fills the calculated fields of the current record. The ABW_ and _BarGraph fields of each measure
// and CALC_SYSUSR are used without a check and must exist; the stored PLN_, IST_ and SYSUSR fields
// may be absent.
void CalcCampaignFields(TDataSet* iDataSet)
{
    for (const auto& m : CampaignMeasures) {
        const QString measure = QLatin1String(m.Measure);
        const Money plan = StoredFigure(iDataSet, QStringLiteral("PLN_") + measure);
        const Money actual = StoredFigure(iDataSet, QStringLiteral("IST_") + measure);
        const QString base = QStringLiteral("ABW_") + measure;
        iDataSet->FieldByName(base)->SetValue(CampaignDeviation(plan, actual).ToDouble());
        iDataSet->FieldByName(base + QStringLiteral("_BarGraph"))
            ->SetValue(CampaignDeviationPercent(plan, actual).ToDouble());
        // Looked up with FindField because the lights are optional in AddCampaignCalcFields.
        if (TField* light = iDataSet->FindField(base + QStringLiteral("_CircleGraph")))
            light->SetValue(CampaignTrafficLight(CampaignDeviation(plan, actual), m.LowerIsBetter));
    }
    const TField* user = iDataSet->FindField(QStringLiteral("SYSUSR"));
    const QString name = user ? user->AsString() : QString();
    iDataSet->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(name.isEmpty() ? TextNone : name);
}

// Names the stored columns a calculated field is derived from, for callers that can only work with
// real columns. A field that is neither CALC_SYSUSR nor an ABW_ one gives an empty list.
QStringList CampaignCalcSources(const QString& iCalcField)
{
    if (iCalcField.compare(QLatin1String("CALC_SYSUSR"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("SYSUSR")};
    if (!iCalcField.startsWith(QLatin1String("ABW_"), Qt::CaseInsensitive))
        return {};
    // Drops the prefix and any graph suffix: ABW_MEDGES_BarGraph becomes MEDGES, and so PLN_MEDGES
    // and IST_MEDGES. The measure isn't checked against CampaignMeasures.
    const QString measure = iCalcField.mid(4).section(QLatin1Char('_'), 0, 0).toUpper();
    return {QStringLiteral("PLN_") + measure, QStringLiteral("IST_") + measure};
}

// An empty result means no caption is known; SetCampaignFormats then leaves the field's label
// alone.
QString CampaignColumnCaption(const QString& iField)
{
    for (const auto& c : CampaignCaptions)
        if (iField.compare(QLatin1String(c.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.Caption);
    for (const auto& m : CampaignMeasures)
        if (iField.compare(QStringLiteral("ABW_") + QLatin1String(m.Measure), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(m.Caption);
    return {};
}

void SetCampaignFormats(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields()) {
        const QString name = field->FieldName.toUpper();
        if (const QString caption = CampaignColumnCaption(name); !caption.isEmpty())
            field->DisplayLabel = caption;
        // The order of these branches matters. PLN_POSPZT and PLN_POSCNT also begin with PLN_ and
        // would get two decimals if the prefix test came first. The percent values are already
        // scaled by 100, so 25 stands for 25 %.
        if (name.endsWith(QLatin1String("_BARGRAPH")) || name.endsWith(QLatin1String("PZT")))
            field->DisplayFormat = QStringLiteral("#,###,##0.0 %");
        else if (name.endsWith(QLatin1String("CNT")) || name == QLatin1String("ABW_POSCNT"))
            field->DisplayFormat = QStringLiteral("#,###,##0");
        else if (name.startsWith(QLatin1String("PLN_")) || name.startsWith(QLatin1String("IST_"))
                 || (name.startsWith(QLatin1String("ABW_")) && !name.endsWith(QLatin1String("_CIRCLEGRAPH"))))
            field->DisplayFormat = QStringLiteral("#,###,##0.00");
    }
}

QList<TFilterItem*> CampaignListFilterItems()
{
    QList<TFilterItem*> items = {FilterGSJAHR_1, FilterGESBER_1, FilterWERART_1, FilterPERIOD_1,
                                 FilterWERWEG_1, FilterCAMACT_1, FilterCAMSTR_1, FilterBEWERT_1};
    // The filter items are global pointers and may be null here; such entries are dropped so that
    // callers get usable items only.
    items.removeAll(nullptr);
    return items;
}

// Builds the condition from the items' current Query texts, so it has to be called again after a
// filter changes. The queries are joined without a separator, so each must bring its own leading
// blank and "and".
QString CampaignListFilter(const QList<TFilterItem*>& iItems)
{
    QString filter = MANDATFilter;
    for (const TFilterItem* item : iItems)
        if (item)
            filter += item->Query;
    return filter + QLatin1Char(' ') + ConfidentialFilter;
}

// Narrows the choice to active campaigns, while the tenant and confidentiality conditions apply as
// in CampaignListFilter.
QString CampaignToolFilter()
{
    return MANDATFilter + QStringLiteral(" and ISACTI = 'T' ") + ConfidentialFilter;
}

// The number comes from a stored procedure; 0 means that it delivered no value.
int NextCampaignNumber(IBTransaction* iTransaction, int iMANDAT)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select KAMNUM from P_MA00001N(:M)"),
                              {{QStringLiteral("M"), iMANDAT}})
        .toInt();
}

int NextFurtherCostNumber(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select distinct A.WEINUM from P_MA00002N(:M, :K) A"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("K"), iKAMNUM}})
        .toInt();
}

// Returns the procedure's ADDCNT, where 0 is reported to the user as an address already present.
// Unlike AddAddressesToCampaign it opens no unit of work and catches nothing, so transaction and
// errors are the caller's concern.
int AddAddressToCampaign(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM, int iADRNUM)
{
    return IBSQL::SelectValue(iTransaction, QStringLiteral("select A.ADDCNT from P_KT00001B(:M, 'KAM', :K, :A) A"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("K"), iKAMNUM},
                               {QStringLiteral("A"), iADRNUM}})
        .toInt();
}

// Adds the addresses as one unit: an exception at any address leaves the loop before the commit.
// Exceptions derived from std::exception don't reach the caller but end up in the result. Added
// and Tries then still hold the counts up to the failure, so Failed must be looked at first.
TCampaignAddResult AddAddressesToCampaign(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM,
                                          const QList<int>& iADRNUM, const std::function<void()>& iStep)
{
    TCampaignAddResult result;
    try {
        IBUnitOfWork work(iTransaction);
        IBSQL q(iTransaction);
        // Set once for all addresses; only the parameters change in the loop.
        q.SetSQL(QStringLiteral("select A.ADDCNT from P_KT00001B(:M, 'KAM', :K, :A) A"));
        for (int address : iADRNUM) {
            q.SetParam(QStringLiteral("M"), iMANDAT);
            q.SetParam(QStringLiteral("K"), iKAMNUM);
            q.SetParam(QStringLiteral("A"), address);
            q.ExecQuery();
            if (q.Next())
                result.Added += q.Value(0).toInt();
            // The cursor is closed before the next pass executes the same statement again.
            q.Close();
            ++result.Tries;
            // The callback is optional and runs inside the unit of work, so an exception thrown by
            // it also makes the whole batch fail.
            if (iStep)
                iStep();
        }
        work.Commit();
    } catch (const EIBError& e) {
        // Database errors are caught apart from the others because they carry a text meant for the
        // user.
        result.Failed = true;
        result.Error = e.UserMessage();
    } catch (const std::exception& e) {
        result.Failed = true;
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

// An empty result means there is nothing to report: every address was added, or none was tried.
// Five tries with three added give the lines "3 Adresse(n) eingefügt." and "2 Adresse(n) bereits
// vorhanden."
QString CampaignAddedMessage(const TCampaignAddResult& iResult)
{
    if (iResult.Failed)
        return TranslateText(QStringLiteral("Es wurde keine Adresse eingefügt.")) + QStringLiteral("\r\n")
               + iResult.Error;
    if (iResult.Tries == 1 && iResult.Added == 0)
        return TranslateText(QStringLiteral("Adresse bereits vorhanden."));
    if (iResult.Tries > 1 && iResult.Added < iResult.Tries)
        return TranslateFormat(QStringLiteral("%s Adresse(n) eingefügt."), {iResult.Added}) + QStringLiteral("\r\n")
               + TranslateFormat(QStringLiteral("%s Adresse(n) bereits vorhanden."), {iResult.Tries - iResult.Added});
    return QString();
}

// Ten addresses still run without a progress display, eleven show one.
bool CampaignAddShowsProgress(int iCount) { return iCount > 10; }

// Accepts just these two key lists, in any case. The order and the separator count, so
// "ADRNUM;MANDAT" is refused.
bool CampaignAcceptsKeyFields(const QString& iKeyFieldNames)
{
    const QString keys = iKeyFieldNames.toUpper();
    return keys == QLatin1String("ADRNUM") || keys == QLatin1String("MANDAT;ADRNUM");
}

// One number per contact row, in no fixed order; an address with several contacts in the campaign
// appears several times.
QList<int> CampaignAddressNumbers(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM)
{
    QList<int> numbers;
    for (const QVariantList& row :
         IBSQL::SelectRows(iTransaction,
                           QStringLiteral("select A.ADRNUM from T_KT00001 A where A.MANDAT = :M "
                                          "and A.REFTYP = 'KAM' and A.REFNUM = :K"),
                           {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("K"), iKAMNUM}}))
        numbers << row.value(0).toInt();
    return numbers;
}

// Joins the campaign's contacts (A) with their addresses (B); a contact without a matching address
// row drops out. Both tables have a BEWERT, so the address's one is renamed BEWADR. The two extra
// conditions go into the text as they are: each must begin with its own "and" and use an alias of
// this statement.
QString CampaignContactsSQL(int iMANDAT, int iKAMNUM, const QString& iFilterA, const QString& iPrivateB)
{
    QStringList sql;
    sql << QStringLiteral("select distinct")
        << QStringLiteral("  A.MANDAT, A.KONNUM, A.KONDAT, A.REFTYP, A.REFNUM, A.ADRNUM, A.ERGEBN, A.ERGWEG,")
        << QStringLiteral("  A.ERGTYP, A.ERGTHE, A.ERGDAT, A.ERGINF, A.BEWERT, A.ANZTER, A.ANZAUF,")
        << QStringLiteral("  B.PARNUM, B.HASPAR, B.ANRTXT, B.FIRNAM, B.VORNAM, B.NACNAM, B.NAMTIT, B.STELLE, B.HAUADR,")
        << QStringLiteral("  B.ADA_01, B.ADB_01, B.PLZ_01, B.ORT_01, B.REG_01, B.LNT_01, B.PRI_01,")
        << QStringLiteral("  B.ADA_02, B.ADB_02, B.PLZ_02, B.ORT_02, B.REG_02, B.LNT_02, B.PRI_02,")
        << QStringLiteral("  B.TEL_01, B.TEL_02, B.TEL_03, B.TEL_04, B.TEL_05, B.TEL_06, B.TEL_07, B.TEL_08,")
        << QStringLiteral("  B.TEL_09, B.TEL_10, B.EMA_01, B.EMA_02, B.EMA_03, B.EMA_04, B.WEB_01, B.WEB_02,")
        << QStringLiteral("  B.ABTEIL, B.ABTTXT, B.POSITI, B.POSTXT, B.GEBTAG, B.FAMSTA, B.NAMPAR, B.HOB_01,")
        << QStringLiteral("  B.KUNNUM, B.LIFNUM, B.ZUONUM, B.BEWERT as BEWADR,")
        << QStringLiteral("  B.KONZER, B.KNZTXT, B.GESBER, B.GESTXT, B.KATEGO, B.KATTXT, B.GEBIET, B.GEBTXT,")
        << QStringLiteral("  B.BETREU, B.BETTXT, B.BRANCH, B.BRATXT, B.STATUS, B.STATXT, B.STADAT, B.PRUEFU, B.PRUTXT")
        << QStringLiteral("from  T_KT00001 A, T_AD00001 B")
        << QStringLiteral("where A.MANDAT = ") + QString::number(iMANDAT)
        << QStringLiteral("and   A.REFTYP = 'KAM'")
        << QStringLiteral("and   A.REFNUM = ") + QString::number(iKAMNUM);
    // A blank condition adds no line.
    if (!iFilterA.trimmed().isEmpty())
        sql << iFilterA;
    sql << QStringLiteral("and   A.MANDAT = B.MANDAT") << QStringLiteral("and   A.ADRNUM = B.ADRNUM");
    if (!iPrivateB.trimmed().isEmpty())
        sql << iPrivateB;
    return sql.join(QLatin1Char('\n'));
}

// Selects the same contacts as CampaignContactsSQL but without an alias, for use on the contact
// table alone. It has neither "where" nor a leading "and"; the caller supplies these.
QString CampaignContactsCondition(int iMANDAT, int iKAMNUM)
{
    return QStringLiteral("     MANDAT = ") + QString::number(iMANDAT) + QStringLiteral(" and REFTYP = 'KAM'")
           + QStringLiteral(" and REFNUM = ") + QString::number(iKAMNUM);
}

// Goes by the user name alone, namely the database administrator's, and not by assigned rights.
bool MayDeleteCampaignList(const QString& iUser) { return iUser.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0; }

// The default covers tab 0 as well as numbers above 3, matching the tabs that CampaignResultPoint
// colours by result type.
QString CampaignStatisticsColumn(int iTab)
{
    switch (iTab) {
    case 1: return QStringLiteral("ERGTYP");
    case 2: return QStringLiteral("ERGWEG");
    case 3: return QStringLiteral("ERGTHE");
    default: return QStringLiteral("ERGEBN");
    }
}

// The column becomes part of the text and should come from CampaignStatisticsColumn. Contacts
// without a value form a group with a null KEYFLD, which CampaignResultPoint shows as TextNone.
// Sorting by the second column puts the largest count first.
QString CampaignStatisticsSQL(int iMANDAT, int iKAMNUM, const QString& iColumn)
{
    return QStringList{QStringLiteral("select                         "),
                       QStringLiteral("  A.") + iColumn + QStringLiteral(" as KEYFLD ,"),
                       QStringLiteral("  count(A.KONNUM)   as KONCNT  "),
                       QStringLiteral("from  T_KT00001 A              "),
                       QStringLiteral("where A.MANDAT = ") + QString::number(iMANDAT),
                       QStringLiteral("and   A.REFTYP = 'KAM'"),
                       QStringLiteral("and   A.REFNUM = ") + QString::number(iKAMNUM),
                       QStringLiteral("group by       "),
                       QStringLiteral("  A.") + iColumn,
                       QStringLiteral("order by 2 desc")}
        .join(QLatin1Char('\n'));
}

namespace {

// Blue stands for a missing or unknown type, so it stays distinct from type 0, which is yellow.
QString ResultTypeColor(const QVariant& iType)
{
    if (iType.isNull() || !iType.isValid())
        return QStringLiteral("blue");
    switch (iType.toInt()) {
    case 0: return QStringLiteral("yellow");
    case 1: return QStringLiteral("lime");
    case 2: return QStringLiteral("red");
    default: return QStringLiteral("blue");
    }
}

} // namespace

// Turns one row of the statistics into a chart point. iTexts maps codes to captions, and iTypes
// maps result codes to the types 0 to 2 that decide the colour.
TCampaignResultPoint CampaignResultPoint(int iTab, const QVariant& iValue, int iCount,
                                         const QMap<int, QString>& iTexts, const QMap<int, int>& iTypes)
{
    TCampaignResultPoint point;
    point.Count = iCount;
    const bool empty = iValue.isNull() || !iValue.isValid();
    // Null turns into code 0, which is also a valid code. The tests below therefore check empty as
    // well, or contacts without a value would be shown as "Neutral".
    const int code = empty ? 0 : iValue.toInt();
    // On this tab the value is itself the type: 1 gives "Positiv" in lime, while null or 5 gives
    // TextNone in blue.
    if (iTab == 1) {
        static const char* const names[] = {"Neutral", "Positiv", "Negativ"};
        const bool known = !empty && code >= 0 && code <= 2;
        point.Caption = known ? TranslateText(QLatin1String(names[code])) : TextNone;
        point.BarColor = ResultTypeColor(known ? iValue : QVariant());
        point.PieColor = point.BarColor;
        return point;
    }
    // A code that has been removed from the master data, or has an empty text, is still counted
    // but shown as TextNone.
    const bool found = !empty && iTexts.contains(code);
    point.Caption = found && !iTexts.value(code).isEmpty() ? iTexts.value(code) : TextNone;
    // Only results have a type to colour by: code 7 with a text and type 2 becomes red, and
    // without a type blue. On tabs 2 and 3 the point keeps its default colours.
    if (iTab == 0 || iTab > 3)
        point.BarColor = ResultTypeColor(found && iTypes.contains(code) ? QVariant(iTypes.value(code)) : QVariant());
    return point;
}
