/*
 * Draws the hits per day as a filled area and the campaign starts as labelled marks on the same
 * time axis, and lists both on two grid levels. UpdateReport opens the two queries, sets the title
 * and calls FillChart, which rebuilds series, axes and items from the open rows. FillChart leaves
 * campaign points, texts and label slots in step; PlaceCampaignLabels works on these alone, so it
 * can run again whenever the plot area changes, without a query. The active grid level decides
 * which view and dataset the base window's list functions get.
 */
#include "marketing/analyses/AN_Internet.h"

#include "core/language/Global_Language.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "data/services/DB_InterbaseLocal.h"
#include "marketing/analyses/AN_InternetArea.h"
#include "marketing/analyses/AN_InternetData.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/grid/ChartAxis.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"

#include <QSettings>
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QAreaSeries>
#include <QChart>
#include <algorithm>
#include <iterator>
#include <limits>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

namespace {

// Milliseconds since the epoch, the unit of QDateTimeAxis, at the start of the local day. Hits,
// campaigns and the axis range all use the start of the day, so a campaign stands exactly over the
// hits of its day.
qint64 InternetDayPosition(const QDate& iDay) { return iDay.startOfDay().toMSecsSinceEpoch(); }

} // namespace

TAN_Internet_Form::TAN_Internet_Form(QWidget* parent)
    : TAN_AnalysisForm(QStringLiteral("AN_Internet"), "Internet", parent)
{
    BuildAnalysisLayout("Verlauf");
    T_IN00010 = AddQuery(QStringLiteral("T_IN00010"));
    T_IN00010->AddCalculatedField(QStringLiteral("CALC_INTGES"), TFieldType::ftBCD);
    T_IN00010->OnCalcFields = [](TDataSet* ds) {
        const QVariant hits = ds->FieldByName(QStringLiteral("INTGES"))->Value();
        // A day without hits has a null INTGES and counts as 0.
        ds->FieldByName(QStringLiteral("CALC_INTGES"))->SetValue(hits.isNull() ? 0.0 : hits.toDouble());
    };
    T_IN00010->AfterOpen = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("SYSDAT"))->DisplayLabel = QStringLiteral("Datum");
        TField* hits = ds->FieldByName(QStringLiteral("INTGES"));
        hits->DisplayLabel = QStringLiteral("Aufrufe");
        hits->DisplayFormat = QStringLiteral("#,###,##0");
    };
    T_MA00001 = AddQuery(QStringLiteral("T_MA00001"));
    T_MA00001->AddCalculatedField(QStringLiteral("CALC_KAMVAL"), TFieldType::ftInteger);
    T_MA00001->OnCalcFields = [](TDataSet* ds) {
        // The same height for every campaign, so the marks form one row and only their position in
        // time differs.
        ds->FieldByName(QStringLiteral("CALC_KAMVAL"))->SetValue(InternetCampaignHeight);
    };
    T_MA00001->AfterOpen = [](TDataSet* ds) {
        const std::pair<const char*, const char*> labels[] = {
            {"KAMNUM", "Nummer"}, {"KAMTXT", "Kampagne"}, {"KAMSTR", "Startdatum"}};
        for (const auto& [field, label] : labels)
            ds->FieldByName(QLatin1String(field))->DisplayLabel = QString::fromUtf8(label);
    };

    Grid1InternetView = AddGridView(T_IN00010, QStringLiteral("SYSDAT"));
    Grid1->SetLevelCaption(0, QStringLiteral("Internet Aufrufe"));
    Grid1InternetView->BeginUpdate();
    AddColumn(QStringLiteral("SYSDAT"));
    AddColumn(QStringLiteral("INTGES"));
    Grid1InternetView->FooterSummaryItems = {
        {QStringLiteral("SYSDAT"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")},
        {QStringLiteral("INTGES"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0")}};
    Grid1InternetView->SetSortOrder(Grid1InternetView->ColumnByFieldName(QStringLiteral("SYSDAT")),
                                    TGridSortOrder::Ascending);
    Grid1InternetView->EndUpdate();
    Grid1InternetView->SummariesChanged();

    // The second level: a view like the first, on the campaigns.
    TGridTableView* first = Grid1View;
    // AddGridView makes the new view the current Grid1View, and AddColumn below adds to that one.
    // The first view is therefore kept in a local and put back once the campaign columns exist.
    Grid1CampaignView = AddGridView(T_MA00001, QStringLiteral("KAMNUM"));
    Grid1CampaignView->setObjectName(QStringLiteral("Grid1CampaignView"));
    Grid1->SetLevelCaption(1, QStringLiteral("Kampagnen"));
    Grid1CampaignView->BeginUpdate();
    AddColumn(QStringLiteral("KAMSTR"));
    AddColumn(QStringLiteral("KAMTXT"));
    Grid1CampaignView->FooterSummaryItems = {
        {QStringLiteral("KAMSTR"), TGridSummaryKind::Count, QStringLiteral("Anzahl: #,###,##0")}};
    Grid1CampaignView->SetSortOrder(Grid1CampaignView->ColumnByFieldName(QStringLiteral("KAMSTR")),
                                    TGridSortOrder::Ascending);
    Grid1CampaignView->EndUpdate();
    Grid1CampaignView->SummariesChanged();
    Grid1View = first;
    Grid1InternetView->setObjectName(QStringLiteral("Grid1InternetView"));
    Grid1->SetTabsOnTop(true);
    // The area item and the labels are placed in pixels of the chart, not in axis values, so they
    // have to be moved whenever the plot area changes, for example on a resize.
    connect(Chart1->Chart(), &QChart::plotAreaChanged, this, [this] {
        if (m_area)
            m_area->PlotAreaChanged();
        PlaceCampaignLabels();
    });

    // The domains the domain item offers.
    if (DB_InterbaseLocal_Form)
        DB_InterbaseLocal_Form->LoadINTDOM();
    FinishAnalysisWindow(AnalysisLinks(true, false), InternetFilterItems());
}

TAN_Internet_Form::~TAN_Internet_Form() = default;

void TAN_Internet_Form::PlaceCampaignLabels()
{
    // No campaign points: before the first fill, while the chart is being rebuilt, or when the
    // period has no campaigns.
    if (!m_campaignPoints)
        return;
    QChart* chart = Chart1->Chart();
    // Each label above its point, in the first of two lines where it
    // covers no label before it (the campaigns come in the order of their
    // start); a label that fits in neither is not shown. Only the labels
    // shown are made (a period of years holds far more campaigns than fit
    // side by side); a label once made is kept for the next placing.
    constexpr int Lines = 2;
    constexpr double Gap = 4;
    // The right edge of the last label placed in each line, in pixels. Minus infinity lets the
    // first label fit anywhere.
    double right[Lines];
    std::fill(std::begin(right), std::end(right), -std::numeric_limits<double>::infinity());
    // The size of a label as the chart draws it (in the items' own font).
    const QGraphicsSimpleTextItem probe(QStringLiteral("Ag"));
    const QFontMetricsF metrics(probe.font());
    const double height = probe.boundingRect().height();
    const QList<QPointF> points = m_campaignPoints->points();
    for (int i = 0; i < m_campaignTexts.size() && i < points.size(); ++i) {
        const QPointF at = chart->mapToPosition(points.at(i), m_campaignPoints);
        QGraphicsSimpleTextItem* label = m_campaignLabels.value(i);
        // A label not made yet is measured by font metrics, so one that finds no room costs no
        // text item.
        const double width = label ? label->boundingRect().width() : metrics.horizontalAdvance(m_campaignTexts.at(i));
        const double left = at.x() - width / 2;
        int line = 0;
        while (line < Lines && left < right[line] + Gap)
            ++line;
        if (line == Lines) {
            if (label)
                label->setVisible(false);
            continue;
        }
        if (!label) {
            label = new QGraphicsSimpleTextItem(m_campaignTexts.at(i), chart);
            label->setZValue(10);
            m_campaignLabels[i] = label;
        }
        label->setVisible(true);
        label->setPos(left, at.y() - (line + 1) * height - 6);
        right[line] = left + label->boundingRect().width();
    }
}

void TAN_Internet_Form::UpdateReport()
{
    OpenAnalysisQuery(T_IN00010, InternetHitsSQL(CurrentMANDAT, InternetHitsParts()).join(QLatin1Char('\n')));
    OpenAnalysisQuery(T_MA00001, InternetCampaignSQL(CurrentMANDAT, InternetCampaignParts(ConfidentialFilterA))
                                     .join(QLatin1Char('\n')));
    // Set before FillChart, which carries the current title over the rebuild. Without the period
    // item the placeholder is replaced by nothing.
    Chart1->SetTitle(TranslateText(QStringLiteral("Internet Aufrufe: %s"))
                         .replace(QStringLiteral("%s"), FilterSYSDAT_1 ? FilterSYSDAT_1->Output : QString()));
    FillChart();
}

// Does not call the base method, which closes all the queries of the window.
void TAN_Internet_Form::CloseReport()
{
    // The campaigns stay as they were.
    T_IN00010->Close();
    Chart1->SetTitle(QString());
}

void TAN_Internet_Form::FillChart()
{
    QChart* chart = Chart1->Chart();
    // Saved because ClearChart empties the title too.
    const QString title = chart->title();
    // The items and pointers of the last fill go before ClearChart removes the series they belong
    // to. Should the plot area change meanwhile, the handler finds null pointers and does nothing.
    qDeleteAll(m_campaignLabels);
    m_campaignLabels.clear();
    delete m_area;
    m_area = nullptr;
    m_campaignTexts.clear();
    m_campaignPoints = nullptr;
    ClearChart(Chart1);
    Chart1->SetTitle(title);
    // With the hits query closed the chart stays empty but for its title.
    if (!T_IN00010->Active())
        return;
    auto* upper = new QLineSeries;
    const int day = T_IN00010->FieldByName(QStringLiteral("SYSDAT"))->Index();
    const int hits = T_IN00010->FieldByName(QStringLiteral("INTGES"))->Index();
    double top = 0;
    QDate firstDay, lastDay;
    QList<QPointF> days;
    days.reserve(T_IN00010->RecordCount());
    for (int row = 0; row < T_IN00010->RecordCount(); ++row) {
        const QDate date = T_IN00010->RowValue(row, day).toDate();
        const double value = T_IN00010->RowValue(row, hits).toDouble(); // 0 on a day without hits
        days.append(QPointF(double(InternetDayPosition(date)), value));
        top = qMax(top, value);
        // The axis runs from the first valid day to the day of the last row, so the rows have to
        // come in ascending order of SYSDAT.
        if (!firstDay.isValid())
            firstDay = date;
        lastDay = date;
    }
    // All points at once: one change of the series, not one per day.
    upper->replace(days);
    auto* area = new QAreaSeries(upper);
    area->setName(QStringLiteral("Internet"));
    // The area is filled by an item of its own (TInternetAreaItem): the
    // series draws nothing.
    area->setBrush(Qt::NoBrush);
    area->setPen(Qt::NoPen);
    chart->addSeries(area);
    auto* axisX = new QDateTimeAxis;
    axisX->setFormat(QStringLiteral("dd.MM"));
    axisX->setGridLineVisible(false);
    // Without rows there is no valid day and the axis keeps its default range.
    if (firstDay.isValid())
        axisX->setRange(firstDay.startOfDay(), lastDay.startOfDay());
    chart->addAxis(axisX, Qt::AlignBottom);
    area->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    // A tenth of headroom over the highest day: 200 hits give 220 before the rounding. Without
    // hits the range is 0 to 5, so the axis never has zero height.
    axisY->setRange(0, top > 0 ? top * 1.1 : 5);
    // Round steps (0, 100, 200, ...), whole calls only.
    axisY->applyNiceNumbers();
    SetWholeNumberTicks(axisY);
    chart->addAxis(axisY, Qt::AlignLeft);
    area->attachAxis(axisY);
    m_area = new TInternetAreaItem(chart, area, QColor(0, 215, 0));
    // The campaign starts on the hidden right axis, each labelled with its
    // text (a series of its own carries its label).
    auto* axisRight = new QValueAxis;
    // The marks stand at 1 / 1.2, about 83 percent of the plot height, whatever the number of
    // hits; the rest leaves room for the labels above them.
    axisRight->setRange(0, InternetCampaignHeight * 1.2);
    axisRight->setVisible(false);
    chart->addAxis(axisRight, Qt::AlignRight);
    if (T_MA00001->Active() && T_MA00001->RecordCount() > 0) {
        // One series holds the points; each point's label is a text item
        // of the chart kept beside its point.
        auto* points = new QScatterSeries;
        points->setName(QStringLiteral("Kampagnen"));
        points->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        points->setMarkerSize(9);
        const int start = T_MA00001->FieldByName(QStringLiteral("KAMSTR"))->Index();
        const int text = T_MA00001->FieldByName(QStringLiteral("KAMTXT"))->Index();
        QList<QPointF> starts;
        starts.reserve(T_MA00001->RecordCount());
        for (int row = 0; row < T_MA00001->RecordCount(); ++row) {
            // Point and text are appended together, so index i is the same campaign in the points,
            // the texts and the labels.
            starts.append(QPointF(double(InternetDayPosition(T_MA00001->RowValue(row, start).toDate())),
                                  InternetCampaignHeight));
            m_campaignTexts << T_MA00001->RowValue(row, text).toString();
        }
        points->replace(starts);
        // One empty slot per text; PlaceCampaignLabels assigns by index and needs the slots to
        // exist.
        m_campaignLabels = QList<QGraphicsSimpleTextItem*>(m_campaignTexts.size(), nullptr);
        chart->addSeries(points);
        points->attachAxis(axisX);
        points->attachAxis(axisRight);
        // Set only once the series is in the chart with both axes, since the placing maps its
        // points through them. Until then a change of the plot area places nothing.
        m_campaignPoints = points;
        PlaceCampaignLabels();
    }
    chart->legend()->setVisible(false);
}

// ListView and ListDataSet test the level in the same way and have to agree, or a list function
// would pair the view of one level with the rows of the other. Without a grid both fall back to
// the hits.
TCustomGridView* TAN_Internet_Form::ListView() const
{
    return Grid1 && Grid1->ActiveLevel() == 1 ? Grid1CampaignView : static_cast<TCustomGridView*>(Grid1InternetView);
}

TDataSet* TAN_Internet_Form::ListDataSet() const
{
    return Grid1 && Grid1->ActiveLevel() == 1 ? T_MA00001 : T_IN00010;
}

// Both views, whichever level is active.
QList<QObject*> TAN_Internet_Form::ListViews() const { return {Grid1InternetView, Grid1CampaignView}; }

void TAN_Internet_Form::ReadListSettings()
{
    TAN_AnalysisForm::ReadListSettings();
    const int tab = ReadRegInteger(*OpenRegistry(), ListSection(), QStringLiteral("ActiveTab"), 0);
    // Any stored value other than 1 selects the first level, so an unexpected number cannot ask
    // for a level that does not exist.
    Grid1->SetActiveLevel(tab == 1 ? 1 : 0);
}

void TAN_Internet_Form::WriteListSettings()
{
    TAN_AnalysisForm::WriteListSettings();
    // Same section and name as in ReadListSettings; the two have to change together.
    WriteRegInteger(*OpenRegistry(), ListSection(), QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
}
