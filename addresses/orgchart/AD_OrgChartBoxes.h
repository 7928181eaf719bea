#pragma once
// The boxes of a company's organisation chart (T_AD00010): their text and
// how a new box is added. The window and the box dialog work through these.
#include <QString>
#include <QVariant>

class IBTable;
class TDataSet;

// Silver, the colour of a new box.
inline constexpr int OrgChartNewBoxColor = 12632256;

// The text of a box (CALC_Text): the employee's name when ADRNUM is neither
// empty nor -1; then with a department a line break (CR LF), "- " and its
// text; then with a position a line break, "- " and its text.
QString OrgChartBoxText(const QVariant& iADRNUM, const QString& iName, const QVariant& iABTEIL,
                        const QString& iABTTXT, const QVariant& iPOSITI, const QString& iPOSTXT);

// What a new box starts with: its employee (-1 none), department and
// position (null: none).
struct TOrgChartBoxPreset {
    int ADRNUM = -1;
    QVariant ABTEIL;
    QVariant POSITI;
};

// The boxes of the company iPARNUM in the tenant's chart table: the table
// filtered to them (MANDATFilter and PARNUM) and opened through IBOpenTable.
void OpenOrgChartTable(IBTable* iTable, int iPARNUM);
// The persons of the company in the address table, the same way.
void OpenPersonTable(IBTable* iTable, int iPARNUM);

// Appends a box of the company under the box iParentKey (-1: on the top
// level) to the open chart table, posted; the box's row is current
// afterwards. Returns the key the database gave it.
int AppendOrgChartBox(TDataSet* iChart, int iPARNUM, int iParentKey, const TOrgChartBoxPreset& iPreset);
