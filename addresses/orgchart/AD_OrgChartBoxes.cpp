/*
 * Builds the display text of chart boxes, opens the chart and person tables restricted to one
 * company of the current tenant, and appends new boxes. Both tables take the same filter-and-open
 * route, so a box's employee can be looked up among the persons of the same company.
 */
#include "addresses/orgchart/AD_OrgChartBoxes.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBQuery.h"

namespace {

bool IsEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }

void OpenCompanyRows(IBTable* iTable, int iPARNUM)
{
    iTable->Database = MainConnector.Database;
    iTable->Transaction = MainConnector.Transaction;
    iTable->Filter = MANDATFilter + QStringLiteral(" and PARNUM = ") + QString::number(iPARNUM);
    iTable->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(iTable);
}

} // namespace

QString OrgChartBoxText(const QVariant& iADRNUM, const QString& iName, const QVariant& iABTEIL,
                        const QString& iABTTXT, const QVariant& iPOSITI, const QString& iPOSTXT)
{
    // With ADRNUM 12, name "N", department text "Verkauf" and a null position the result is "N",
    // CR LF, "- Verkauf". Without an employee the text begins with the line break, so the name
    // line stays blank.
    QString text;
    if (!IsEmpty(iADRNUM) && iADRNUM.toInt() != -1)
        text = iName;
    if (!IsEmpty(iABTEIL))
        text += QStringLiteral("\r\n- ") + iABTTXT;
    if (!IsEmpty(iPOSITI))
        text += QStringLiteral("\r\n- ") + iPOSTXT;
    return text;
}

void OpenOrgChartTable(IBTable* iTable, int iPARNUM)
{
    iTable->TableName = QStringLiteral("T_AD00010");
    OpenCompanyRows(iTable, iPARNUM);
}

void OpenPersonTable(IBTable* iTable, int iPARNUM)
{
    iTable->TableName = QStringLiteral("T_AD00001");
    OpenCompanyRows(iTable, iPARNUM);
}

int AppendOrgChartBox(TDataSet* iChart, int iPARNUM, int iParentKey, const TOrgChartBoxPreset& iPreset)
{
    iChart->Append();
    try {
        // In the PARFLD assignment below, any negative parent is folded to -1.
        auto set = [iChart](const char* field, const QVariant& value) {
            iChart->FieldByName(QLatin1String(field))->SetValue(value);
        };
        set("MANDAT", CurrentMANDAT);
        set("PARNUM", iPARNUM);
        set("PARFLD", iParentKey < 0 ? -1 : iParentKey);
        set("ADRNUM", iPreset.ADRNUM);
        set("ABTEIL", iPreset.ABTEIL);
        set("POSITI", iPreset.POSITI);
        set("COLORS", OrgChartNewBoxColor);
        iChart->Post();
    } catch (...) {
        // A failing assignment or post must not leave the dataset in insert state, so the row is
        // dropped before the exception reaches the caller.
        iChart->Cancel();
        throw;
    }
    return iChart->FieldByName(QStringLiteral("KEYFLD"))->AsInteger();
}
