#pragma once
// The campaign record (T_MA00001) and its contacts as the campaign windows
// read and write them, without a window: the figures exactly as money, the
// deviations of plan and actual with their traffic lights, the lists'
// conditions, the statements of the contacts and of the result statistics,
// and adding addresses to a campaign.
#include "core/util/Money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class IBTransaction;
class TDataSet;
class TGridColumn;
class TFilterItem;

// The figures of a campaign by column name ("PLN_MEDGES"), read exactly;
// empty when the campaign does not exist.
QMap<QString, Money> ReadCampaignFigures(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM);
// A typed amount written into a column of the campaign (the per-address and
// absolute costs and the typed plan answer figure); the database derives
// the rest. Not committed.
void WriteCampaignFigure(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM, const QString& iColumn, Money iValue);
// Whether the column takes a typed amount.
bool IsTypedCampaignFigure(const QString& iColumn);

// Actual minus plan, and that deviation in percent of the plan (rounded
// once to four decimals; 0 when the plan is 0).
Money CampaignDeviation(Money iPlan, Money iActual);
Money CampaignDeviationPercent(Money iPlan, Money iActual);
// The traffic light of a deviation: "+" better than plan, "-" worse, "*"
// as planned. For costs and the cost per answer lower is better.
QString CampaignTrafficLight(Money iDeviation, bool iLowerIsBetter);
// What such a light means, as a screen reader reads it, translated; empty
// for no sign.
QString CampaignTrafficLightMeaning(const QVariant& iSign);
// A column of such lights: painted as the light's circle, read out by what
// the light means.
void SetCampaignTrafficLightColumn(TGridColumn* iColumn);

// The calculated fields of the campaign lists: ABW_ + measure,
// ABW_ + measure + "_BarGraph" and, with iLights, "_CircleGraph" for
// MEDGES, POSCNT, MEDCPI (and MEDADR in the editor), and CALC_SYSUSR.
void AddCampaignCalcFields(TDataSet* iDataSet, bool iLights);
void CalcCampaignFields(TDataSet* iDataSet);
// The stored columns a calculated field is made from.
QStringList CampaignCalcSources(const QString& iCalcField);
// The caption of a column of the campaign lists.
QString CampaignColumnCaption(const QString& iField);
// The display formats of the campaign's fields.
void SetCampaignFormats(TDataSet* iDataSet);

// The register's filter items in their order, and its condition: the
// tenant, the items, the confidentiality condition.
QList<TFilterItem*> CampaignListFilterItems();
QString CampaignListFilter(const QList<TFilterItem*>& iItems);
// The tool window's condition: the tenant's active campaigns the user may
// see.
QString CampaignToolFilter();

// The next free campaign number of the tenant.
int NextCampaignNumber(IBTransaction* iTransaction, int iMANDAT);
// The next free line number of the campaign's further costs.
int NextFurtherCostNumber(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM);

// Adds the address to the campaign unless it is in it: 1 added, 0 not.
int AddAddressToCampaign(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM, int iADRNUM);
struct TCampaignAddResult {
    int Tries = 0;
    int Added = 0;
    bool Failed = false;
    QString Error;
};
// Adds the addresses in one unit of work (all or nothing), iStep after
// each; a failure leaves the campaign as it was and says why.
TCampaignAddResult AddAddressesToCampaign(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM,
                                          const QList<int>& iADRNUM, const std::function<void()>& iStep = {});
// What the user is told afterwards: for one address not added "Adresse
// bereits vorhanden."; for several, when not all were added, the numbers
// added and there already on two lines; the failure; else nothing.
QString CampaignAddedMessage(const TCampaignAddResult& iResult);
// Whether adding that many addresses shows the progress window.
bool CampaignAddShowsProgress(int iCount);
// Whether the key fields of dragged grid rows are addresses ("ADRNUM" or
// "MANDAT;ADRNUM", any case).
bool CampaignAcceptsKeyFields(const QString& iKeyFieldNames);

// The addresses of the campaign (its contacts of the tenant).
QList<int> CampaignAddressNumbers(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM);
// The select of the campaign addresses: the contact columns, the address
// columns, the conditions of the filter (alias A) and the privacy condition
// of the addresses (alias B, another user's private address not listed).
QString CampaignContactsSQL(int iMANDAT, int iKAMNUM, const QString& iFilterA, const QString& iPrivateB);
// The condition that deletes every contact of the campaign.
QString CampaignContactsCondition(int iMANDAT, int iKAMNUM);
// "Liste löschen" is offered to this user only.
bool MayDeleteCampaignList(const QString& iUser);

// The result statistics: the grouping column of a tab (0 ERGEBN, 1 ERGTYP,
// 2 ERGWEG, 3 ERGTHE; ERGEBN for any other) and its statement.
QString CampaignStatisticsColumn(int iTab);
QString CampaignStatisticsSQL(int iMANDAT, int iKAMNUM, const QString& iColumn);
// One bar and slice of the statistics: its caption, and its colours as
// names ("yellow", "lime", "red", "blue"; empty: the chart's own).
struct TCampaignResultPoint {
    QString Caption;
    QString BarColor;
    QString PieColor;
    int Count = 0;
};
// The point of a group value on tab iTab; iTexts maps the codes of the
// tab's code table to their text, iTypes the results to their type.
TCampaignResultPoint CampaignResultPoint(int iTab, const QVariant& iValue, int iCount,
                                         const QMap<int, QString>& iTexts, const QMap<int, int>& iTypes);
