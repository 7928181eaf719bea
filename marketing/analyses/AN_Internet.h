#pragma once
// "Internet": the calls of the tenant's web pages summed per day of a
// period, as an area over the days with the start days of the period's
// campaigns as labelled points on the same time axis; the page "Werte"
// lists both in one grid with a tab each.
#include "marketing/analyses/AN_Analysis.h"

#include <QPointer>
#include <QScatterSeries>

class IBQuery;
class QGraphicsSimpleTextItem;
class TInternetAreaItem;

class TAN_Internet_Form : public TAN_AnalysisForm {
    Q_OBJECT
public:
    explicit TAN_Internet_Form(QWidget* parent = nullptr);
    ~TAN_Internet_Form() override;

    IBQuery* T_IN00010 = nullptr;
    IBQuery* T_MA00001 = nullptr;
    TGridTableView* Grid1InternetView = nullptr;
    TGridTableView* Grid1CampaignView = nullptr;

    void UpdateReport() override;
    // The area and the campaign points from the open queries.
    void FillChart();
    // The item that fills the area of the calls (null while the chart has
    // none).
    TInternetAreaItem* Area() const { return m_area; }

protected:
    void CloseReport() override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    QList<QObject*> ListViews() const override;
    void ReadListSettings() override;
    void WriteListSettings() override;

private:
    // The campaign labels beside their points (after a resize too).
    void PlaceCampaignLabels();
    QPointer<QScatterSeries> m_campaignPoints;
    // The campaigns' texts; their labels where made (null where not yet).
    QStringList m_campaignTexts;
    QList<QGraphicsSimpleTextItem*> m_campaignLabels;
    TInternetAreaItem* m_area = nullptr;
};
