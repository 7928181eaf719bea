#pragma once
// What the project list reads and shows, without a window: the filter text
// of its table (tenant, the five filter items, the confidential projects),
// its columns, and the values it calculates per row.
#include <QList>
#include <QString>
#include <QStringList>
#include <span>

class TDataSet;
class TFilterItem;

// The items of the filter strip, in the order their conditions enter the
// filter: "Projekt aktiv", "Status", "Geschäftsjahr", "Geschäftsbereich",
// "Bewertung".
QList<TFilterItem*> ProjectListFilterItems();
// The open tenant, iOwner (a condition beginning with " and", e.g. the
// address), the items' conditions in their order and the confidential
// projects the user may not see.
QString ProjectListFilter(const QList<TFilterItem*>& iItems, const QString& iOwner = QString());

// A column of the list: field, caption, shown at first, and whether it is
// one of the hour-rate columns (only with the module of hour rates).
struct TProjectListColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
    bool Rate;
};
std::span<const TProjectListColumn> ProjectListColumns();
// The caption of a column's field; empty for a field the list does not show.
QString ProjectListCaption(const QString& iField);

// The calculated fields: CALC_Name and the deviations of ZEISTD, ZEIERL,
// LFDKOS, STSINT and STSEXT.
void AddProjectListCalcFields(TDataSet* iDataSet);
void CalcProjectListFields(TDataSet* iDataSet);
// The columns of T_PJ00001 a calculated field is made from.
QStringList ProjectListCalcSources(const QString& iCalcField);
// The display patterns of the list's numeric fields.
void SetProjectListFormats(TDataSet* iDataSet);
