#include "marketing/analyses/AN_Analysis.h"

#include "platform/grid/ChartAxis.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/ib/FieldValues.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

// ------------------------------------------------------------------ shares

Money AnalysisShare(Money iPart, Money iTotal)
{
    // The quotient is rounded once, half to even, at the four decimals of
    // the type; a zero total gives 0.
    return Money::Quotient(iPart, iTotal);
}

// --------------------------------------------------------------- SQL lines

QString FilterFragment(const TFilterItem* iItem, char iAlias)
{
    if (!iItem)
        return {};
    switch (iAlias) {
    case 'A':
        return iItem->QueryA;
    case 'B':
        return iItem->QueryB;
    case 'C':
        return iItem->QueryC;
    default:
        return iItem->Query;
    }
}

TAnalysisSQL& TAnalysisSQL::Add(const QString& iLine)
{
    m_lines << iLine;
    return *this;
}

TAnalysisSQL& TAnalysisSQL::Add(std::initializer_list<const char*> iLines)
{
    for (const char* line : iLines)
        m_lines << QString::fromUtf8(line);
    return *this;
}

TAnalysisSQL& TAnalysisSQL::AddTenant(const QString& iLiteral, int iMANDAT)
{
    m_lines << iLiteral + QString::number(iMANDAT);
    return *this;
}

TAnalysisSQL& TAnalysisSQL::AddFilters(const QList<const TFilterItem*>& iItems, char iAlias)
{
    for (const TFilterItem* item : iItems) {
        const QString fragment = FilterFragment(item, iAlias);
        if (!fragment.isEmpty())
            m_lines << fragment;
    }
    return *this;
}

TAnalysisSQL& TAnalysisSQL::AddFilters(std::initializer_list<const TFilterItem*> iItems, char iAlias)
{
    return AddFilters(QList<const TFilterItem*>(iItems), iAlias);
}

// ------------------------------------------------------------ radio groups

TAN_RadioGroup::TAN_RadioGroup(const QString& iName, const QList<TItem>& iItems, int iColumns, QWidget* parent)
    : QGroupBox(parent), m_buttons(new QButtonGroup(this))
{
    setObjectName(iName);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setVerticalSpacing(0);
    const int columns = qMax(1, iColumns);
    const int rows = (int(iItems.size()) + columns - 1) / columns;
    for (int i = 0; i < iItems.size(); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(iItems[i].Caption), this);
        button->setObjectName(iName + QString::number(i));
        m_buttons->addButton(button, i);
        // Filled column by column, as a radio group of several columns is.
        layout->addWidget(button, i % qMax(1, rows), i / qMax(1, rows));
        m_values << QString::fromUtf8(iItems[i].Value);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit Changed(id);
    });
}

int TAN_RadioGroup::ItemIndex() const { return m_buttons->checkedId(); }

void TAN_RadioGroup::SetItemIndex(int iIndex)
{
    if (QAbstractButton* button = m_buttons->button(iIndex)) {
        button->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

QString TAN_RadioGroup::Value() const { return m_values.value(ItemIndex()); }

QString TAN_RadioGroup::ItemCaption() const
{
    const QAbstractButton* button = m_buttons->checkedButton();
    return button ? button->text() : QString();
}

// ------------------------------------------------------------------ charts

QList<TChartPoint> ReadChartPoints(TDataSet* iDataSet, const QString& iLabelField, const QString& iValueField)
{
    QList<TChartPoint> points;
    if (!iDataSet || !iDataSet->Active())
        return points;
    iDataSet->FetchAll();
    const int label = iDataSet->FieldByName(iLabelField)->Index();
    const int value = iDataSet->FieldByName(iValueField)->Index();
    for (int row = 0; row < iDataSet->RecordCount(); ++row)
        points.append({iDataSet->RowValue(row, label).toString(), iDataSet->RowValue(row, value).toDouble(),
                        iDataSet->RowValue(row, value)});
    return points;
}

void ClearChart(TCampaignChart* iChart)
{
    QChart* chart = iChart->Chart();
    chart->removeAllSeries();
    // A removed axis is handed back to its caller: deleted here, as the
    // series are.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    iChart->SetTitle(QString());
}

namespace {

// The first row as the view shows it (sorted, grouped) gets the focus, the
// view at its top: a list read afresh starts at its head.
void FocusFirstRow(TGridTableView* iView)
{
    if (!iView->model() || !iView->selectionModel() || iView->model()->rowCount() == 0)
        return;
    int column = 0;
    while (column + 1 < iView->model()->columnCount() && iView->isColumnHidden(column))
        ++column;
    const QModelIndex first = iView->model()->index(0, column);
    iView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    iView->scrollToTop();
}

// The chart without series and axes, its title kept.
QChart* EmptiedChart(TCampaignChart* iChart)
{
    QChart* chart = iChart->Chart();
    const QString title = chart->title();
    ClearChart(iChart);
    iChart->SetTitle(title);
    return chart;
}

} // namespace

QString PieSliceLabel(const QString& iCaption, double iValue, double iTotal, int iDecimals)
{
    const double percent = iTotal > 0 ? iValue * 100.0 / iTotal : 0;
    return (iCaption + QStringLiteral(" ") + QLocale().toString(percent, 'f', iDecimals) + QStringLiteral(" %"))
        .toHtmlEscaped();
}

void FillPie(TCampaignChart* iChart, const QList<TChartPoint>& iPoints)
{
    QChart* chart = EmptiedChart(iChart);
    auto* series = new QPieSeries;
    double total = 0;
    for (const TChartPoint& p : iPoints)
        total += p.Value;
    for (const TChartPoint& p : iPoints) {
        QPieSlice* slice = series->append(p.Label, p.Value);
        slice->setLabel(PieSliceLabel(p.Label, p.Value, total, 0));
        slice->setLabelVisible(true);
    }
    chart->addSeries(series);
    chart->legend()->setVisible(false);
}

namespace {

// Room for a gap beside a text in the font.
double TextGap(const QFontMetricsF& iMetrics) { return 2 * iMetrics.averageCharWidth(); }

// The widest of the category captions in the axis' font, with room for a
// gap: measured once per axis and font (the captions of an axis stay; its
// fit is tried again at each change of the plot's width).
double WidestCategory(QCategoryAxis* iAxis, const QStringList& iCategories)
{
    const QFont font = iAxis->labelsFont();
    if (iAxis->property("LabelFont").toString() == font.key())
        return iAxis->property("LabelWidth").toDouble();
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& text : iCategories)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    widest += TextGap(metrics);
    iAxis->setProperty("LabelFont", font.key());
    iAxis->setProperty("LabelWidth", widest);
    return widest;
}

// Whether each of the texts, with room for a gap, fits into the width
// (the first that does not ends the measuring).
bool TextsFit(const QFont& iFont, const QList<QStringList>& iTexts, double iWidth)
{
    const QFontMetricsF metrics(iFont);
    const double gap = TextGap(metrics);
    if (gap > iWidth)
        return false;
    for (const QStringList& texts : iTexts)
        for (const QString& text : texts)
            if (metrics.horizontalAdvance(text) + gap > iWidth)
                return false;
    return true;
}

// The step between labelled categories: 1, 2, 3, 4, 6, 12, 24, 36, 48,
// 60, then whole multiples of 120 (a year's months, or some of them).
int CategoryStep(int iCount, double iCategoryWidth, double iLabelWidth)
{
    static const int steps[] = {1, 2, 3, 4, 6, 12, 24, 36, 48, 60};
    if (iCategoryWidth <= 0)
        return 1;
    for (int step : steps)
        if (step * iCategoryWidth >= iLabelWidth || step >= iCount)
            return step;
    return 120 * int(std::ceil(iLabelWidth / (120 * iCategoryWidth)));
}

// The category labels and value labels of a bar chart made to fit its
// plot width: every category labelled while the labels fit side by side,
// otherwise every step-th one, under its category, complete; the values
// written on the bars while a category is as wide as the widest of them.
// A chart with room for few labels makes few text items, however many
// categories it has.
void FitBarLabels(QCategoryAxis* iAxis, QBarSeries* iBars, const QStringList& iCategories, double iWidth)
{
    const int count = int(iCategories.size());
    if (count == 0 || iWidth <= 0)
        return;
    const double categoryWidth = iWidth / count;
    const int step = CategoryStep(count, categoryWidth, WidestCategory(iAxis, iCategories));
    if (iAxis->property("LabelStep").toInt() != step) {
        iAxis->setProperty("LabelStep", step);
        for (const QString& label : iAxis->categoriesLabels())
            iAxis->remove(label);
        // One category a label: the label stands in the middle between its
        // bounds; fewer labels stand each on the middle of its category.
        iAxis->setLabelsPosition(step == 1 ? QCategoryAxis::AxisLabelsPositionCenter
                                           : QCategoryAxis::AxisLabelsPositionOnValue);
        QStringList used;
        for (int i = 0; i < count; i += step) {
            // Labels of an axis differ: an equal one gets a blank per repeat.
            QString label = iCategories.at(i);
            while (used.contains(label))
                label += QLatin1Char(' ');
            used << label;
            iAxis->append(label, step == 1 ? i + 0.5 : double(i));
        }
    }
    // The values as they are written on the bars.
    TChartValueLabels* labels = TChartValueLabels::Of(iBars);
    if (!labels)
        return;
    const QList<QBarSet*> sets = iBars->barSets();
    const QFont valueFont = sets.isEmpty() ? iAxis->labelsFont() : sets.first()->labelFont();
    const bool valuesFit = TextsFit(valueFont, labels->Texts(), categoryWidth);
    if (labels->Visible() != valuesFit)
        labels->SetVisible(valuesFit);
}

// The value axis from 0 to above the highest bar, room there for its value
// (nothing to show: up to 5, not 0 … 1 in tenths shown without decimals);
// round steps follow once the axis has its series, found from the axis'
// first count of ticks (an axis filled again forgets the count the steps
// of its last values took).
void SetBarRange(QValueAxis* iAxis, const QList<TChartBars>& iSeries)
{
    static const int firstTicks = QValueAxis().tickCount();
    double top = 0;
    for (const TChartBars& s : iSeries)
        for (double v : s.Values)
            top = qMax(top, v);
    iAxis->setTickCount(firstTicks);
    iAxis->setRange(0, top > 0 ? top * 1.1 : 5);
}

// The values written on the bars in the users' locale, in each series' own
// format ("#,##0" unless it names one), each from the exact value, rounded
// once; hidden until FitBarLabels finds that they fit.
void WriteBarValues(QCategoryAxis* iAxis, QBarSeries* iBars, const QStringList& iCategories,
                    const QList<TChartBars>& iSeries, double iWidth)
{
    QList<QStringList> texts;
    for (const TChartBars& s : iSeries) {
        const QString format = s.Format.isEmpty() ? QStringLiteral("#,##0") : s.Format;
        QStringList written;
        for (int i = 0; i < s.Values.size(); ++i)
            written << (i < s.Exact.size() ? FormatNumberValue(s.Exact.at(i), format)
                                           : FormatFloat(s.Values.at(i), format));
        texts << written;
    }
    TChartValueLabels::Attach(iBars, texts, false);
    FitBarLabels(iAxis, iBars, iCategories, iWidth);
}

// The numbers of the chart in the users' locale, the values written above
// the bars in the text colour.
void StyleBars(TCampaignChart* iChart, QBarSeries* iBars)
{
    for (QBarSet* set : iBars->barSets())
        set->setLabelColor(iChart->palette().color(QPalette::WindowText));
    iChart->Chart()->setLocale(QLocale());
    iChart->Chart()->setLocalizeNumbers(true);
}

// What a bar chart shows beside its values: the categories and each
// series' name, the colour asked for and its count of values.
QStringList BarShape(const QStringList& iCategories, const QList<TChartBars>& iSeries)
{
    QStringList shape = iCategories;
    for (const TChartBars& s : iSeries)
        shape << QStringLiteral("%1\n%2\n%3")
                     .arg(s.Name, s.Color.isValid() ? s.Color.name(QColor::HexArgb) : QString())
                     .arg(s.Values.size());
    return shape;
}

constexpr char BarShapeProperty[] = "KcBarShape";
// At most this many changed values of a set are replaced one by one (each
// replacement lays the whole series out again).
constexpr int FewChanges = 3;

// The bars of the last filling take the new values in place where the
// chart shows the same categories and series: the bars, axes and legend
// stay (making the 984 bars of the monthly offers and invoices, deleting
// them again and painting the chart once more for the deleted ones took
// nearly as long as the two statements). A set with more than a few
// changes takes its values at once, emptied and filled again, while
// another set keeps its bars standing; a single set with many changes is
// filled afresh (false), as its bars would be deleted and made again
// either way.
bool RefillBars(TCampaignChart* iChart, const QStringList& iCategories, const QList<TChartBars>& iSeries, bool iLegend)
{
    QChart* chart = iChart->Chart();
    const QList<QAbstractSeries*> series = chart->series();
    auto* bars = series.size() == 1 ? qobject_cast<QBarSeries*>(series.first()) : nullptr;
    if (!bars || bars->property(BarShapeProperty).toStringList() != BarShape(iCategories, iSeries))
        return false;
    const QList<QAbstractAxis*> horizontal = chart->axes(Qt::Horizontal, bars);
    const QList<QAbstractAxis*> vertical = chart->axes(Qt::Vertical, bars);
    auto* categories = horizontal.size() == 1 ? qobject_cast<QCategoryAxis*>(horizontal.first()) : nullptr;
    auto* values = vertical.size() == 1 ? qobject_cast<QValueAxis*>(vertical.first()) : nullptr;
    const QList<QBarSet*> sets = bars->barSets();
    if (!categories || !values || sets.size() != iSeries.size())
        return false;
    QList<QList<int>> changes;
    for (int s = 0; s < sets.size(); ++s) {
        QList<int> changed;
        for (int i = 0; i < iSeries.at(s).Values.size(); ++i)
            if (sets.at(s)->at(i) != iSeries.at(s).Values.at(i))
                changed << i;
        if (changed.size() > FewChanges && sets.size() < 2)
            return false;
        changes << changed;
    }
    for (int s = 0; s < sets.size(); ++s) {
        QBarSet* set = sets.at(s);
        if (changes.at(s).size() > FewChanges) {
            set->remove(0, set->count());
            set->append(iSeries.at(s).Values);
        } else {
            for (int i : changes.at(s))
                set->replace(i, iSeries.at(s).Values.at(i));
        }
    }
    StyleBars(iChart, bars);
    SetBarRange(values, iSeries);
    values->applyNiceNumbers();
    SetWholeNumberTicks(values);
    WriteBarValues(categories, bars, iCategories, iSeries, chart->plotArea().width());
    chart->legend()->setVisible(iLegend);
    return true;
}

} // namespace

void FillBars(TCampaignChart* iChart, const QStringList& iCategories, const QList<TChartBars>& iSeries, bool iLegend)
{
    if (RefillBars(iChart, iCategories, iSeries, iLegend))
        return;
    QChart* chart = EmptiedChart(iChart);
    // The plot width the labels are fitted to: that of the last filling
    // (the axes take as much room again), the view's before the first one;
    // each change of it fits them again.
    const double width = chart->plotArea().width() > 0 ? chart->plotArea().width() : iChart->View()->width() * 0.9;
    auto* bars = new QBarSeries;
    for (const TChartBars& s : iSeries) {
        auto* set = new QBarSet(s.Name);
        set->append(s.Values);
        if (s.Color.isValid())
            set->setColor(s.Color);
        bars->append(set);
    }
    bars->setProperty(BarShapeProperty, BarShape(iCategories, iSeries));
    StyleBars(iChart, bars);
    // The categories on a value axis from -0.5 to count - 0.5: the bars of
    // category i stand on i, the labels are the ones that fit.
    auto* categories = new QCategoryAxis;
    categories->setStartValue(-0.5);
    categories->setRange(-0.5, qMax<qsizetype>(1, iCategories.size()) - 0.5);
    chart->addSeries(bars);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    auto* values = new QValueAxis;
    SetBarRange(values, iSeries);
    chart->addAxis(values, Qt::AlignLeft);
    bars->attachAxis(values);
    // Round steps, each a whole number written without decimals, and room
    // above the highest bar for its value.
    values->applyNiceNumbers();
    SetWholeNumberTicks(values);
    WriteBarValues(categories, bars, iCategories, iSeries, width);
    chart->legend()->setVisible(iLegend);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QObject::connect(chart, &QChart::plotAreaChanged, categories, [categories, bars, iCategories](const QRectF& area) {
        FitBarLabels(categories, bars, iCategories, area.width());
    });
}

namespace {

// The chart link of the print service bound to the chart, the shared
// layout loaded, the window's header as the page header, printed with the
// dialog, the page stored back into the layout.
void PrintAnalysisChart(TCampaignChart* iChart)
{
    TReportLink* link = Global_Print_Form->cpDBTeeChart;
    link->SetComponent(iChart->View());
    link->ShowCaption = false;
    Global_Print_Form->LoadPrintLayout(link->PrinterPage);
    link->PrinterPage.LeftTitle = {CurrentPrintLayout.Header};
    Global_Print_Form->ComponentPrinter->CurrentLink = link;
    Global_Print_Form->ComponentPrinter->Print(true, link);
    Global_Print_Form->SavePrintLayout(link->PrinterPage);
}

} // namespace

// ------------------------------------------------------------------ window

TAN_AnalysisForm::TAN_AnalysisForm(const QString& iKey, const char* iCaption, QWidget* parent)
    : TForm(parent), TListWindowBase(this)
{
    setObjectName(iKey + QStringLiteral("_Form"));
    SetCaption(QString::fromUtf8(iCaption));
    SetMaximized(true);
}

TAN_AnalysisForm::~TAN_AnalysisForm() = default;

void TAN_AnalysisForm::BuildAnalysisLayout(const char* iGraphCaption, int iFilterHeight)
{
    m_filterHeight = iFilterHeight;
    QVBoxLayout* column = BuildListLayout(iFilterHeight);
    // The grid moves onto the page "Werte"; the chart takes the first page.
    column->removeWidget(Grid1);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabGraph = new QWidget;
    TabGraph->setObjectName(QStringLiteral("TabGraph"));
    auto* graphLayout = new QVBoxLayout(TabGraph);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    Chart1 = AddChart(QStringLiteral("Chart1"), TabGraph);
    graphLayout->addWidget(Chart1);
    TabData = new QWidget;
    TabData->setObjectName(QStringLiteral("TabData"));
    auto* dataLayout = new QVBoxLayout(TabData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    Grid1->setParent(TabData);
    dataLayout->addWidget(Grid1);
    PageControl->addTab(TabGraph, QString::fromUtf8(iGraphCaption));
    PageControl->addTab(TabData, QStringLiteral("Werte"));
    column->addWidget(PageControl, 1);
    m_column = column;
    CreateFunctionPanel();
}

void TAN_AnalysisForm::AddBelowPages(QWidget* iWidget, int iStretch)
{
    if (!PanelBottom) {
        PanelBottom = new QWidget(this);
        PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
        auto* row = new QHBoxLayout(PanelBottom);
        row->setContentsMargins(0, 2, 0, 0);
        m_column->addWidget(PanelBottom);
    }
    iWidget->setParent(PanelBottom);
    static_cast<QHBoxLayout*>(PanelBottom->layout())->addWidget(iWidget, iStretch);
}

IBQuery* TAN_AnalysisForm::AddQuery(const QString& iName)
{
    auto* query = new IBQuery(this);
    query->setObjectName(iName);
    query->Name = iName;
    query->ReadOnly = true;
    auto* source = new TDataSource(query, this);
    source->setObjectName(iName + QStringLiteral("_Data"));
    source->Name = source->objectName();
    m_queries << query;
    return query;
}

TGridTableView* TAN_AnalysisForm::AddGridView(IBQuery* iQuery, const QString& iKeyField)
{
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = iKeyField;
    TGridViewOptions options = Grid1View->Options();
    options.Editing = false;
    options.Grouping = false;
    options.GroupByBox = false;
    options.Indicator = true;
    options.ColumnAutoWidth = true;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(findChild<TDataSource*>(iQuery->objectName() + QStringLiteral("_Data")));
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    return Grid1View;
}

TGridColumn* TAN_AnalysisForm::AddColumn(const QString& iField, bool iVisible)
{
    TGridColumn* column = Grid1View->CreateColumn(QStringLiteral("Grid1View") + iField, iField);
    column->Editing = false;
    column->Grouping = false;
    column->Visible = iVisible;
    return column;
}

TCampaignChart* TAN_AnalysisForm::AddChart(const QString& iName, QWidget* iParent)
{
    auto* chart = new TCampaignChart(iName, iParent);
    chart->Chart()->legend()->setVisible(false);
    m_charts << chart;
    return chart;
}

TAN_RadioGroup* TAN_AnalysisForm::AddRadioGroup(const QString& iName, const QString& iSetting,
                                                const QList<TAN_RadioGroup::TItem>& iItems, int iColumns,
                                                bool iGrouping, const std::function<void()>& iSwitch)
{
    auto* group = new TAN_RadioGroup(iName, iItems, iColumns, this);
    m_radios.append({group, iSetting});
    connect(group, &TAN_RadioGroup::Changed, this, Guarded([this, iGrouping, iSwitch](int) {
                if (iGrouping) {
                    // Not while the creation restores the stored index: the
                    // one load at its end uses it.
                    if (!m_creating && isVisible())
                        AutoUpdateReport();
                } else if (iSwitch) {
                    iSwitch();
                }
            }));
    return group;
}

QList<TtrFunctionPanel::TLink> TAN_AnalysisForm::AnalysisLinks(bool iShowRecord, bool iFind)
{
    QList<TtrFunctionPanel::TLink> links = {{"System", 0, "Print", "Drucken", UserRIGEXP},
                                            {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                            {"Ansicht", 2, "EditFields", "Anpassen"},
                                            {"Ansicht", 3, "Report", "Bericht"}};
    int image = 4;
    if (iShowRecord)
        links.append({"Ansicht", image++, "ShowRecord", "Datensatz zeigen"});
    if (iFind)
        links.append({"Ansicht", image++, "Find", "Suchen"});
    links.append({"Fenster", image++, "Update", "Aktualisieren", !SettingAutoUpdateAN_Analyses});
    links.append({"Fenster", image, "Exit", "Schliessen"});
    return links;
}

void TAN_AnalysisForm::FinishAnalysisWindow(const QList<TtrFunctionPanel::TLink>& iLinks,
                                            const QList<TFilterItem*>& iItems)
{
    AdvFunctionPanel->SetHeaderColor(ColorDark);
    AdvFunctionPanel->SetLineColor(ColorDark);
    // A group without a link shown has no heading either ("System"
    // without the export right).
    QList<TtrFunctionPanel::TLink> links = iLinks;
    links.removeIf([](const TtrFunctionPanel::TLink& link) { return !link.Shown; });
    AdvFunctionPanel->AddLinks(links);
    QList<TFilterItem*> items = iItems;
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow(1);
    for (TCampaignChart* chart : m_charts)
        RestoreChartLayout(chart, objectName());
    m_creating = false;
    AutoUpdateReport();
}

void TAN_AnalysisForm::AutoUpdateReport() { ReloadOrCloseList(); }

bool TAN_AnalysisForm::AutoUpdate() const { return SettingAutoUpdateAN_Analyses; }

void TAN_AnalysisForm::CloseReport()
{
    for (IBQuery* query : m_queries)
        query->Close();
    for (TCampaignChart* chart : m_charts)
        ClearChart(chart);
}

void TAN_AnalysisForm::OpenAnalysisQuery(IBQuery* iQuery, const QString& iSQL)
{
    // The grid stays on the row it was on, where that group is still there.
    QVariant focused;
    const bool shown = Grid1View && m_queries.value(0) == iQuery && iQuery->Active() && !iQuery->IsEmpty();
    if (shown && !Grid1View->KeyFieldNames.isEmpty()) {
        const int row = Grid1View->FocusedDataSetRow();
        if (row >= 0)
            focused = iQuery->RowValue(row, iQuery->FieldByName(Grid1View->KeyFieldNames)->Index());
    }
    iQuery->Close();
    iQuery->Database = MainConnector.Database;
    iQuery->Transaction = MainConnector.Transaction;
    iQuery->SetSQL(iSQL);
    iQuery->Open();
    iQuery->FetchAll();
    if (focused.isValid())
        iQuery->Locate(Grid1View->KeyFieldNames, focused);
    else if (Grid1View && m_queries.value(0) == iQuery)
        FocusFirstRow(Grid1View);
}

TCustomGridView* TAN_AnalysisForm::ListView() const { return Grid1View; }

TDataSet* TAN_AnalysisForm::ListDataSet() const { return m_queries.value(0); }

void TAN_AnalysisForm::ReportLoaded()
{
    // With the automatic update on, the filter values read the window
    // themselves.
    if (LastDialogResult == DialogResult::OK && !SettingAutoUpdateAN_Analyses)
        UpdateReport();
}

QStringList TAN_AnalysisForm::FindFields() const
{
    const QString field = FindField();
    return field.isEmpty() ? QStringList() : QStringList{field};
}

QString TAN_AnalysisForm::PrintTitle() const
{
    return Start_Form && Start_Form->LabelHeader ? Start_Form->LabelHeader->text() : windowTitle();
}

void TAN_AnalysisForm::ReadListSettings()
{
    const auto reg = OpenRegistry();
    const QString section = ListSection();
    if (m_filterHeight > 0)
        ReadFilterPanel(*reg, section, PanelFilter, m_filterHeight);
    if (PageControl) {
        const int page = ReadRegInteger(*reg, section, QStringLiteral("ActivePage"), 0);
        PageControl->setCurrentIndex(page >= 0 && page < PageControl->count() ? page : 0);
    }
    for (const TRadio& radio : m_radios)
        radio.Group->SetItemIndex(ReadRegInteger(*reg, section, radio.Setting, 0));
}

void TAN_AnalysisForm::WriteListSettings()
{
    const auto reg = OpenRegistry();
    const QString section = ListSection();
    if (m_filterHeight > 0)
        WriteFilterPanel(*reg, section, PanelFilter);
    if (PageControl)
        WriteRegInteger(*reg, section, QStringLiteral("ActivePage"), PageControl->currentIndex());
    for (const TRadio& radio : m_radios)
        WriteRegInteger(*reg, section, radio.Setting, radio.Group->ItemIndex());
}

bool TAN_AnalysisForm::ChartPageActive() const { return PageControl && PageControl->currentWidget() == TabGraph; }

TCampaignChart* TAN_AnalysisForm::ActiveChart() const
{
    // The chart of the page shown (a member with two charts shows one).
    for (TCampaignChart* chart : m_charts)
        if (chart->isVisible())
            return chart;
    return Chart1;
}

void TAN_AnalysisForm::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    const bool chartPage = ChartPageActive() && ActiveChart();
    if (chartPage && iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            PrintAnalysisChart(ActiveChart());
    } else if (chartPage && iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportChart(ActiveChart()->View(), PrintTitle());
    } else if (chartPage && iAnchor == QLatin1String("EditFields")) {
        ShowEditChartDialog(ActiveChart(), this);
    } else {
        if ((iAnchor == QLatin1String("ShowRecord") || iAnchor == QLatin1String("Find")) && TabData)
            PageControl->setCurrentWidget(TabData);
        RunListAnchor(iAnchor);
    }
}

void TAN_AnalysisForm::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TAN_AnalysisForm::FormClose()
{
    if (!ListWindowClosed()) {
        for (TCampaignChart* chart : m_charts)
            StoreChartLayout(chart, objectName());
        CloseListWindow();
    }
    TForm::FormClose();
}
