/*
 * Provides the project list with its filter text, columns, calculated values and display patterns,
 * and leaves the window itself to the caller. One list of measures drives adding, computing and
 * formatting the deviation fields, so the three steps stay in agreement; the arithmetic is done in
 * PJ_ProjectValues. The calculated fields have to be added to a dataset before they are computed
 * for a row or given their patterns.
 */
#include "projects/project/PJ_ProjectListQuery.h"

#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Address.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/DataSet.h"
#include "projects/project/PJ_ProjectValues.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

namespace {

// The array order is the order ProjectListColumns hands out. Names beginning with CALC_, ABW_ or
// PZT_ are calculated fields and must match the names the Add functions build, including the
// ending _BarGraphNeg.
const TProjectListColumn ProjectColumns[] = {
    {"PRJTXT", "Projekt", true, false},
    {"CALC_Name", "Adresse", true, false},
    {"PRJNUM", "Nummer", false, false},
    {"SYSUSR", "Verantwortlich", false, false},
    {"PRJDAT", "Datum", true, false},
    {"PJGTXT", "Gruppe", false, false},
    {"ISACTI", "Aktiv", false, false},
    {"ERFWAH", "Wahrscheinlichkeit", true, false},
    {"UMSHOC", "Hochrechnung", true, false},
    {"STATUS", "Status", false, false},
    {"PLN_ZEISTD", "Plan Std.", true, false},
    {"IST_ZEISTD", "Ist Std.", true, false},
    {"ABW_ZEISTD", "Abweichung Std.", true, false},
    {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)", true, false},
    {"PLN_ZEIERL", "Plan Std. erledigt", false, false},
    {"IST_ZEIERL", "Ist Std. erledigt", false, false},
    {"ABW_ZEIERL", "Abweichung Std. erledigt", false, false},
    {"PZT_ZEIERL_BarGraphNeg", "Abweichung Std. erledigt in % (Grafik)", false, false},
    {"PLN_LFDKOS", "Plan lfd. Kosten", false, false},
    {"IST_LFDKOS", "Ist lfd. Kosten", false, false},
    {"ABW_LFDKOS", "Abweichung lfd. Kosten", false, false},
    {"PZT_LFDKOS_BarGraphNeg", "Abweichung lfd. Kosten in % (Grafik)", false, false},
    {"PLN_STSINT", "Plan Stundens. intern", false, true},
    {"IST_STSINT", "Ist Stundens. intern", false, true},
    {"ABW_STSINT", "Abweichung Stundens. intern", false, true},
    {"PZT_STSINT_BarGraphNeg", "Abweichung Stundens. intern in % (Grafik)", false, true},
    {"PLN_STSEXT", "Plan Stundens. extern", false, true},
    {"IST_STSEXT", "Ist Stundens. extern", false, true},
    {"ABW_STSEXT", "Abweichung Stundens. extern", false, true},
    {"PZT_STSEXT_BarGraphNeg", "Abweichung Stundens. extern in % (Grafik)", false, true},
    {"GSJAHR", "Geschäftsjahr", false, false},
    {"GESTXT", "Geschäftsbereich", false, false},
    {"BEWERT", "Bewertung", true, false},
    {"CREUSR", "Angelegt von", false, false},
};

// A measure added here gets its calculated fields and patterns by itself, but appears among the
// columns only once ProjectColumns lists it too.
const QStringList& ProjectListMeasures()
{
    static const QStringList measures = {QStringLiteral("ZEISTD"), QStringLiteral("ZEIERL"), QStringLiteral("LFDKOS"),
                                         QStringLiteral("STSINT"), QStringLiteral("STSEXT")};
    return measures;
}

// These are the fields CalcProjectListFields reads for CALC_Name; a name part used there has to be
// listed here as well, or ProjectListCalcSources reports too few columns.
const QStringList& ProjectNameColumns()
{
    static const QStringList columns = {QStringLiteral("ADRNUM"), QStringLiteral("ANRTXT"), QStringLiteral("FIRNAM"),
                                        QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("NAMTIT")};
    return columns;
}

} // namespace

QList<TFilterItem*> ProjectListFilterItems()
{
    QList<TFilterItem*> items = {FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterBEWERT_1};
    // The items are global pointers read at the time of the call; those still null are dropped, so
    // the result can be shorter than five.
    items.removeAll(nullptr);
    return items;
}

// The parts are joined without separators, except for the blank before ConfidentialFilter. The
// tenant condition opens the text, so iOwner and each item's Query must bring their own leading "
// and"; an empty part simply adds nothing.
QString ProjectListFilter(const QList<TFilterItem*>& iItems, const QString& iOwner)
{
    QString filter = MANDATFilter + iOwner;
    for (const TFilterItem* item : iItems)
        if (item)
            filter += item->Query;
    return filter + QLatin1Char(' ') + ConfidentialFilter;
}

std::span<const TProjectListColumn> ProjectListColumns() { return ProjectColumns; }

// Upper and lower case do not matter: "prjtxt" finds "Projekt".
QString ProjectListCaption(const QString& iField)
{
    for (const TProjectListColumn& column : ProjectColumns)
        if (iField.compare(QLatin1String(column.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(column.Caption);
    return {};
}

void AddProjectListCalcFields(TDataSet* iDataSet)
{
    iDataSet->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 120);
    AddProjectDeviationFields(iDataSet, ProjectListMeasures());
}

void CalcProjectListFields(TDataSet* iDataSet)
{
    const auto text = [iDataSet](const char* iField) {
        const TField* f = iDataSet->FindField(QLatin1String(iField));
        return f ? f->AsString() : QString();
    };
    const TField* address = iDataSet->FindField(QStringLiteral("ADRNUM"));
    // A missing column, Null and -1 all count as no address and show TextNone. Any other number, 0
    // included, has its name composed from the parts, where a part the dataset lacks is passed as
    // empty text.
    const bool none = !address || address->Value().isNull() || address->AsInteger() == -1;
    iDataSet->FieldByName(QStringLiteral("CALC_Name"))
        ->SetValue(none ? TextNone
                        : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                          text("NAMTIT")));
    CalcProjectDeviationFields(iDataSet, ProjectListMeasures());
}

// CALC_Name gives the address columns; PZT_LFDKOS_BarGraphNeg, for example, gives PLN_LFDKOS and
// IST_LFDKOS. A column that is not calculated gives an empty list.
QStringList ProjectListCalcSources(const QString& iCalcField)
{
    if (iCalcField.compare(QLatin1String("CALC_Name"), Qt::CaseInsensitive) == 0)
        return ProjectNameColumns();
    return ProjectDeviationSources(iCalcField);
}

void SetProjectListFormats(TDataSet* iDataSet)
{
    const auto format = [iDataSet](const QString& iField, const char* iPattern) {
        // Fields the dataset lacks are passed over silently, so patterns set before the calculated
        // fields are added would miss ABW_ and PZT_.
        if (TField* f = iDataSet->FindField(iField))
            f->DisplayFormat = QLatin1String(iPattern);
    };
    format(QStringLiteral("ERFWAH"), "#,###,##0.## %");
    format(QStringLiteral("UMSHOC"), "#,###,##0");
    for (const QString& m : ProjectListMeasures()) {
        // Only ZEISTD and ZEIERL begin with ZEI and get the unit Std; LFDKOS and the two rates are
        // shown as plain numbers.
        const bool hours = m.startsWith(QLatin1String("ZEI"));
        for (const char* prefix : {"PLN_", "IST_", "ABW_"})
            format(QLatin1String(prefix) + m, hours ? "#,###,##0.00 Std" : "#,###,##0.00");
        format(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"), "#,###,##0.0 %");
    }
}
