#pragma once
// The campaign tree without a window: its work table T_MA00050 (private to
// the connection) filled from the filtered campaigns and completed into a
// tree by the database, its calculated fields, and the presets a new
// campaign takes from the focused row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class IBTransaction;
class TDataSet;

// Fills the work table: the current user's rows removed, the campaigns of
// the tenant that pass iConditions (the filter items' fragments, each
// beginning with " and") and the confidentiality condition copied as
// leaves, the structure rows above them made by P_MA00050A. Committed
// retaining after each of the three steps; iStep after each.
void FillCampaignTree(IBTransaction* iTransaction, int iMANDAT, const QString& iConditions,
                      const std::function<void()>& iStep = {});
// Removes the current user's rows of the tenant and commits retaining.
void ClearCampaignTree(IBTransaction* iTransaction, int iMANDAT);
// The work table's filter: the tenant and the current database user.
QString CampaignTreeFilter();

// The calculated fields (ABW_MEDGES, its traffic light and bar, ABW_POSCNT
// likewise, PLN_MEDCPI, IST_MEDCPI, ABW_MEDCPI with light and bar) and their
// computation from the stored figures of a row (empty counts as 0).
void AddCampaignTreeCalcFields(TDataSet* iDataSet);
void CalcCampaignTreeFields(TDataSet* iDataSet);
// Display labels and formats of the work table's fields.
void SetCampaignTreeFormats(TDataSet* iDataSet);
// The caption of a column of the tree.
QString CampaignTreeCaption(const QString& iField);

// The keys a new campaign takes from a row of level iTRELEV: the year from
// level 1 on, the business area from 2, the advertising kind from 3, the
// period from 4, the channel from 5; the others stay empty (-1). No row
// (level 0): no presets.
struct TCampaignPresets {
    QString GSJAHR;
    int GESBER = -1;
    int WERART = -1;
    int PERIOD = -1;
    int WERWEG = -1;
};
// The row's values are read by name through iValue.
TCampaignPresets CampaignTreePresets(int iTRELEV, const std::function<QVariant(const char*)>& iValue);
