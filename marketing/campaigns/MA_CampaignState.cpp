/*
 * Shows in a dialog how the contacts of one campaign spread over a chosen grouping, once as bars
 * and once as a pie. LoadKAMNUM stores the campaign number and starts BuildResultStatistics, which
 * reads the code texts, runs the grouped query into m_points and draws both charts from that one
 * list. Changing the upper tab builds everything again, while the lower tab just switches between
 * the finished charts. The constructor restores the size, both tabs and the chart layouts that
 * done() stores.
 */
#include "marketing/campaigns/MA_CampaignState.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/forms/Guard.h"
#include "platform/grid/ChartValueLabels.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/print/Global_Export.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QKeyEvent>
#include <QLegend>
#include <QLocale>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The position in this array is the tab number handed to ReadStateCodes, CampaignStatisticsColumn
// and CampaignResultPoint, so the order here must stay in step with theirs.
const char* const StateTabs[] = {"Ergebnisse", "Ergebnistypen", "Ergebniswege", "Themen"};

// The texts of a tab's code table (and the results' types).
void ReadStateCodes(int iTab, QMap<int, QString>& oTexts, QMap<int, int>& oTypes)
{
    // Indexed by tab number. Tab 1, the result types, has no code table, so its null entry makes
    // the function return with both maps empty.
    const struct {
        const char* Table;
        const char* Code;
        const char* Text;
    } tables[] = {{"T_ST00200", "ERGEBN", "ERGTXT"}, {nullptr, nullptr, nullptr}, {"T_ST00201", "ERGWEG", "ERWTXT"},
                  {"T_ST00202", "ERGTHE", "ERTTXT"}};
    // The range is tested before the table entry is read, because a tab bar without a current tab
    // reports -1.
    if (iTab < 0 || iTab > 3 || !tables[iTab].Table)
        return;
    // Just the fixed names from the array are joined into the text; the tenant is bound as :M. Tab
    // 0 gives "select ERGEBN, ERGTXT, ERGTYP from T_ST00200 where MANDAT = :M", tab 2 the same
    // form with two columns.
    const QString sql = QStringLiteral("select ") + QLatin1String(tables[iTab].Code) + QStringLiteral(", ")
                        + QLatin1String(tables[iTab].Text) + (iTab == 0 ? QStringLiteral(", ERGTYP") : QString())
                        + QStringLiteral(" from ") + QLatin1String(tables[iTab].Table)
                        + QStringLiteral(" where MANDAT = :M");
    for (const QVariantList& row : IBSQL::SelectRows(MainConnector.Transaction, sql, {{QStringLiteral("M"), CurrentMANDAT}})) {
        oTexts.insert(row.value(0).toInt(), row.value(1).toString());
        // A null type leaves the code out of the map, so a lookup can tell "no type" from type 0.
        if (iTab == 0 && !row.value(2).isNull())
            oTypes.insert(row.value(0).toInt(), row.value(2).toInt());
    }
}

} // namespace

TMA_CampaignState_Form::TMA_CampaignState_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("MA_CampaignState_Form"));
    setWindowTitle(QStringLiteral("Status"));
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);
    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    for (const char* tab : StateTabs)
        TabControl->addTab(QString::fromUtf8(tab));
    root->addWidget(TabControl);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setTabPosition(QTabWidget::South);
    Chart1 = new TCampaignChart(QStringLiteral("Chart1"), PageControl);
    // The legend would repeat what the category axis already says; in the pie the slice labels
    // take that part.
    Chart1->Chart()->legend()->hide();
    Chart2 = new TCampaignChart(QStringLiteral("Chart2"), PageControl);
    Chart2->Chart()->legend()->hide();
    PageControl->addTab(Chart1, QStringLiteral("Absolut"));
    PageControl->addTab(Chart2, QStringLiteral("Prozent"));
    root->addWidget(PageControl, 1);
    auto* buttons = new QHBoxLayout();
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the menu instead
    // of confirming with OK.
    ButtonExtras->setAutoDefault(false);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    buttons->addWidget(ButtonExtras);
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    root->addLayout(buttons);
    PopupChart = new QMenu(this);
    // Evaluated when a menu entry is triggered, not when the menu is built, so export and layout
    // editing act on the page shown at that moment. It relies on the page order above: 0 is
    // Chart1, 1 is Chart2.
    const auto visibleChart = [this] { return PageControl->currentIndex() == 1 ? Chart2 : Chart1; };
    connect(PopupChart->addAction(QStringLiteral("Exportieren")), &QAction::triggered, this,
            Guarded([this, visibleChart] {
                if (Global_Export_Form)
                    Global_Export_Form->ExportChart(visibleChart()->View(), windowTitle());
            }));
    connect(PopupChart->addAction(QStringLiteral("Ansicht anpassen")), &QAction::triggered, this,
            Guarded([this, visibleChart] {
                ShowEditChartDialog(visibleChart(), this);
            }));
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupChart->popup(QCursor::pos()); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    resize(560, 440);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    const QString section = QStringLiteral("Forms\\") + objectName();
    {
        const auto reg = OpenRegistry();
        // Stored values are clamped to the existing tabs: a stored 7 becomes 3 and a stored -1
        // becomes 0. The limits 3 and 1 must grow with the number of tabs and pages.
        TabControl->setCurrentIndex(qBound(0, ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), 0), 3));
        PageControl->setCurrentIndex(qBound(0, ReadRegInteger(*reg, section, QStringLiteral("ActiveTab2"), 0), 1));
    }
    TranslateForm(this);
    // BuildResultStatistics takes the chart titles from these tab texts, so the translation must
    // be done before the first build.
    for (int i = 0; i < TabControl->count(); ++i)
        TabControl->setTabText(i, TranslateText(TabControl->tabText(i)));
    for (QAction* a : PopupChart->actions())
        a->setText(TranslateText(a->text()));
    RestoreChartLayout(Chart1, objectName());
    RestoreChartLayout(Chart2, objectName());
    // Connected last on purpose of order: restoring the saved tab further up would otherwise start
    // a query while iActiveKAMNUM is still -1.
    connect(TabControl, &QTabBar::currentChanged, this, Guarded([this] { BuildResultStatistics(); }));
}

TMA_CampaignState_Form::~TMA_CampaignState_Form() = default;

void TMA_CampaignState_Form::LoadKAMNUM(int iKAMNUM, const QString& iCaption)
{
    if (!iCaption.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(": ") + iCaption);
    // Must be set before the build, which takes the campaign for its query from this field.
    iActiveKAMNUM = iKAMNUM;
    BuildResultStatistics();
}

void TMA_CampaignState_Form::BuildResultStatistics()
{
    const int tab = TabControl->currentIndex();
    // The tab decides the column by which the query groups the contacts.
    iKEYFLD = CampaignStatisticsColumn(tab);
    QMap<int, QString> texts;
    QMap<int, int> types;
    ReadStateCodes(tab, texts, types);
    // Points() hands out a reference to this list, so what a caller holds changes with each build.
    m_points.clear();
    for (const QVariantList& row :
         IBSQL::SelectRows(MainConnector.Transaction, CampaignStatisticsSQL(CurrentMANDAT, iActiveKAMNUM, iKEYFLD)))
        m_points << CampaignResultPoint(tab, row.value(0), row.value(1).toInt(), texts, types);

    QChart* bars = Chart1->Chart();
    // removeAllSeries deletes the old series, but removeAxis hands the axis back to the caller.
    // Each axis therefore has to be deleted here, or every change of tab would leave one behind.
    bars->removeAllSeries();
    for (QAbstractAxis* axis : bars->axes()) {
        bars->removeAxis(axis);
        delete axis;
    }
    auto* barSeries = new QHorizontalStackedBarSeries(bars);
    QStringList categories;
    // The charts read their texts as rich text: a caption like "<Ohne>"
    // stays a word. One set per point, so that each bar takes its own
    // colour; the largest group at the top; equal captions stay apart (a
    // blank per repeat).
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        QString category = m_points[i].Caption.toHtmlEscaped();
        // Three groups captioned "A" become "A", "A " and "A  ". The category axis needs distinct
        // texts; a dropped duplicate would put the following bars beside the wrong captions.
        while (categories.contains(category))
            category += QLatin1Char(' ');
        categories << category;
    }
    // The counts written beside the bars as the program writes numbers
    // ("#,##0" in the users' locale), each on its own bar only.
    QList<QStringList> counts;
    // Runs backwards like the loop for the categories, because a value's position within a set
    // decides the category it belongs to.
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        auto* set = new QBarSet(m_points[i].Caption.toHtmlEscaped(), barSeries);
        QStringList written;
        for (int j = 0; j < int(m_points.size()); ++j) {
            // Finds the one row that belongs to this set. With three points, i = 2 is drawn in row
            // 0 and i = 0 in row 2, the top one; the other rows get 0 and an empty text.
            const bool own = j == int(m_points.size()) - 1 - i;
            *set << (own ? m_points[i].Count : 0);
            written << (own ? FormatFloat(m_points[i].Count, QStringLiteral("#,##0")) : QString());
        }
        // One list of texts per bar set, added in the same order as the sets, so that the labels
        // line up with the bars.
        counts << written;
        // An empty colour leaves the set with the colour the chart's theme gives it.
        if (!m_points[i].BarColor.isEmpty())
            set->setColor(QColor(m_points[i].BarColor));
        barSeries->append(set);
    }
    barSeries->setBarWidth(0.8);
    // The series has to be in the chart before an axis can be attached to it.
    bars->addSeries(barSeries);
    // A campaign without contacts has no categories; then the category axis is left out and the
    // value axis gets 0 as its largest value.
    if (!categories.isEmpty()) {
        auto* axis = new QBarCategoryAxis(bars);
        axis->append(categories);
        bars->addAxis(axis, Qt::AlignLeft);
        barSeries->attachAxis(axis);
    }
    // Although the series is stacked, each row holds one value that is not zero, so the longest
    // bar is the largest count and not the sum: 12, 5 and 3 give 12.
    double most = 0;
    for (const TCampaignResultPoint& point : m_points)
        most = qMax(most, double(point.Count));
    SetBarValueAxis(bars, barSeries, 0, most, Qt::AlignBottom, true);
    TChartValueLabels::Attach(barSeries, counts);

    QChart* pie = Chart2->Chart();
    pie->removeAllSeries();
    auto* pieSeries = new QPieSeries(pie);
    for (const TCampaignResultPoint& point : m_points) {
        QPieSlice* slice = pieSeries->append(point.Caption.toHtmlEscaped(), point.Count);
        if (!point.PieColor.isEmpty())
            slice->setColor(QColor(point.PieColor));
    }
    pieSeries->setLabelsVisible(true);
    // A slice's percentage depends on the sum of all slices, so the labels are completed after the
    // last append. A count of 3 out of 12 adds " 25.0 %", with the decimal sign of the locale.
    for (QPieSlice* slice : pieSeries->slices())
        slice->setLabel(slice->label() + QStringLiteral(" ")
                        + QLocale().toString(slice->percentage() * 100, 'f', 1) + QStringLiteral(" %"));
    pie->addSeries(pieSeries);

    const QString caption = TabControl->tabText(tab);
    Chart1->SetTitle(TranslateFormat(QStringLiteral("Anzahl %s"), {caption}));
    Chart2->SetTitle(TranslateFormat(QStringLiteral("Prozent %s"), {caption}));
}

void TMA_CampaignState_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes like the OK button and passes through done(), so the layout is stored here too.
    if (event->key() == Qt::Key_F8) {
        accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TMA_CampaignState_Form::done(int result)
{
    // The flag lets the layout be written once, even if done() is called again. The section and
    // value names must match those read in the constructor.
    if (!m_closed) {
        m_closed = true;
        RunGuarded([this] {
            const QString section = QStringLiteral("Forms\\") + objectName();
            TGlobal_Layout_Form::WriteFormSize(this, true);
            const auto reg = OpenRegistry();
            WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), TabControl->currentIndex());
            WriteRegInteger(*reg, section, QStringLiteral("ActiveTab2"), PageControl->currentIndex());
            StoreChartLayout(Chart1, objectName());
            StoreChartLayout(Chart2, objectName());
        });
    }
    TDialogForm::done(result);
}
