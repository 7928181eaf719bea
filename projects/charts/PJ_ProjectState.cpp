/*
 * Draws a project's operations as horizontal bar charts and runs the window around them. The form
 * reads the operations, has them turned into lists of bars and hands these to its three
 * TStateChart widgets, which rebuild series, axes and value labels from scratch each time. The two
 * strips below the hour charts mirror each other and choose between total and done hours; a change
 * reads the data again. Tab, strips, label switch and chart layouts are restored in the
 * constructor and written back on closing.
 */
#include "projects/charts/PJ_ProjectState.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/forms/Guard.h"
#include "platform/grid/GridChartView.h"
#include "platform/registry/Registry.h"
#include "projects/charts/PJ_ProjectStateData.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/print/Global_Export.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>

namespace {

// Both the reading in the constructor and the writing in done use this section, so the two stay in
// step.
const QString StateSection = QStringLiteral("Forms\\PJ_ProjectState_Form");

// A bar fill running from a lighter tone on the left to the colour.
QBrush StateGradient(const QColor& iColor)
{
    QLinearGradient g(0, 0, 1, 0);
    // In ObjectMode the coordinates run from 0 to 1 over the painted shape, so each bar shows the
    // full gradient whatever its length. Pure green, for example, starts at about (153, 255, 153)
    // on the left.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, iColor.lighter(160));
    g.setColorAt(1, iColor);
    return QBrush(g);
}

} // namespace

TStateChart::TStateChart(const QString& iName, QWidget* parent) : QWidget(parent)
{
    setObjectName(iName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->setLocalizeNumbers(true);
    // The German locale is fixed, so numbers read "80,0" whatever the system's settings are.
    m_view->chart()->setLocale(QLocale(QLocale::German, QLocale::Germany));
    layout->addWidget(m_view);
    ApplyChartLayout(m_view->chart(), m_layout);
    // The value labels are free items that the chart does not lay out. They have to be moved
    // whenever the plot area changes, for instance when the window is resized.
    connect(m_view->chart(), &QChart::plotAreaChanged, this, [this] { PlaceValueLabels(); });
}

TStateChart::~TStateChart() = default;

void TStateChart::SetChartLayout(const TChartLayout& iLayout)
{
    m_layout = iLayout;
    ApplyChartLayout(m_view->chart(), m_layout);
}

void TStateChart::SetMarksVisible(bool iVisible)
{
    // Remembered as well as applied, because SetSeries creates new labels later and gives them
    // this state.
    m_marks = iVisible;
    for (const QList<QGraphicsSimpleTextItem*>& labels : m_labels)
        for (QGraphicsSimpleTextItem* label : labels)
            label->setVisible(iVisible);
}

// Replaces the whole content of the chart. iNames is matched to iSeries by position, and a missing
// name becomes an empty one. The bars are kept in m_series, from which the categories, the label
// positions and the query methods are served.
void TStateChart::SetSeries(const QList<QString>& iNames, const QList<QList<TStateBar>>& iSeries)
{
    m_series = iSeries;
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    // The labels are children of the chart and not of the series, so removing the series leaves
    // them behind; they are deleted here before their pointers are dropped.
    for (const QList<QGraphicsSimpleTextItem*>& labels : m_labels)
        qDeleteAll(labels);
    m_labels.clear();
    // The value labels are the chart's own items: the series' labels know
    // no fixed number of decimals ("80" for 80,0).
    auto* series = new QHorizontalBarSeries;
    series->setLabelsVisible(false);
    // Both start at 0, so the axis includes the zero line even when the values lie on one side of
    // it.
    double low = 0, high = 0;
    for (int i = 0; i < iSeries.size(); ++i) {
        auto* set = new QBarSet(iNames.value(i));
        const QList<TStateBar>& bars = iSeries[i];
        // A bar of the second colour is drawn as a selected one.
        const QColor first = bars.isEmpty() ? QColor() : bars.first().Color;
        // Stays invalid when the bars share one colour, and then none is selected. With red,
        // green, red the set is painted red, other becomes green and bar 1 is selected. A set can
        // show two colours this way: bars that differ from the first share the selected colour.
        QColor other;
        for (const TStateBar& bar : bars) {
            set->append(bar.Value);
            low = qMin(low, bar.Value);
            high = qMax(high, bar.Value);
            if (bar.Color != first)
                other = bar.Color;
        }
        set->setBrush(StateGradient(first));
        set->setPen(QPen(first.darker(130)));
        set->setLabelColor(Qt::black);
        if (other.isValid()) {
            set->setSelectedColor(other);
            for (int b = 0; b < bars.size(); ++b)
                if (bars[b].Color != first)
                    set->selectBar(b);
        }
        series->append(set);
        QList<QGraphicsSimpleTextItem*> labels;
        for (const TStateBar& bar : bars) {
            // The suffix is built into the text here, so SetValueSuffix takes effect only for
            // series set after it. A value of 80 with the suffix " %" gives "80,0 %".
            auto* label = new QGraphicsSimpleTextItem(chart->locale().toString(bar.Value, 'f', 1) + m_suffix, chart);
            // Lifts the label above the bars, so that a neighbouring bar does not cover it.
            label->setZValue(10);
            label->setVisible(m_marks);
            labels << label;
        }
        m_labels << labels;
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(Categories());
    // An axis must belong to the chart before a series can be attached to it, and so must the
    // series; hence addSeries, addAxis, attachAxis in this order.
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // Room for the labels beside the longest bars.
    const double margin = qMax(1.0, (high - low) * 0.15);
    values->setRange(low < 0 ? low - margin : 0, high + margin);
    values->applyNiceNumbers();
    values->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    // Called directly too, since new values may leave the plot area unchanged, and then no signal
    // comes.
    PlaceValueLabels();
}

// Computes where each bar ends in chart coordinates and sets its label beside that point, centred
// on the bar's height.
void TStateChart::PlaceValueLabels()
{
    QChart* chart = m_view->chart();
    const QList<QAbstractSeries*> all = chart->series();
    // While SetSeries is rebuilding, a change of the plot area can arrive when the chart has no
    // series; there is nothing to map against then.
    if (all.isEmpty())
        return;
    // The cast holds because SetSeries adds exactly one series, and of this type.
    auto* series = static_cast<QHorizontalBarSeries*>(all.first());
    // The bars of a category share its width, the first set lowest.
    const int sets = int(m_labels.size());
    const double width = series->barWidth();
    for (int s = 0; s < sets; ++s) {
        for (int b = 0; b < m_labels[s].size() && b < m_series[s].size(); ++b) {
            const double value = m_series[s][b].Value;
            // Category b is centred on b of the axis, and the sets divide the bar width around it.
            // With a width of 0.5 and two sets the middles lie at b - 0.125 and b + 0.125; a
            // single set lies on b itself.
            const double middle = b - width / 2 + (s + 0.5) * width / sets;
            const QPointF end = chart->mapToPosition(QPointF(value, middle), series);
            QGraphicsSimpleTextItem* label = m_labels[s][b];
            const QRectF box = label->boundingRect();
            // A negative bar ends on its left, so its label goes left of the end by its own width
            // and a gap of 4; the others start 4 to the right.
            const double x = value < 0 ? end.x() - box.width() - 4 : end.x() + 4;
            label->setPos(x, end.y() - box.height() / 2);
        }
    }
}

QStringList TStateChart::ValueLabels(int iSeries) const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem* label : m_labels.value(iSeries))
        out << label->text();
    return out;
}

// The labels of the first series stand for the whole chart, so further series must list the same
// operations in the same order.
QStringList TStateChart::Categories() const
{
    QStringList out;
    if (!m_series.isEmpty())
        for (const TStateBar& bar : m_series.first())
            out << bar.Label;
    return out;
}

// An index without a series gives an empty list, as in Colors and ValueLabels.
QList<double> TStateChart::Values(int iSeries) const
{
    QList<double> out;
    for (const TStateBar& bar : m_series.value(iSeries))
        out << bar.Value;
    return out;
}

QList<QColor> TStateChart::Colors(int iSeries) const
{
    QList<QColor> out;
    for (const TStateBar& bar : m_series.value(iSeries))
        out << bar.Color;
    return out;
}

// Builds the pages and buttons, then the chart layouts, then the stored state. Data comes only
// with LoadPRJNUM: until then m_loaded is false and a strip changed here triggers no query.
TPJ_ProjectState_Form::TPJ_ProjectState_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectState_Form"));
    setWindowTitle(QStringLiteral("Projektstatus"));
    resize(820, 560);
    auto* root = new QVBoxLayout(this);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Chart1 = new TStateChart(QStringLiteral("Chart1"));
    Chart2 = new TStateChart(QStringLiteral("Chart2"));
    Chart3 = new TStateChart(QStringLiteral("Chart3"));
    // A null iStrip makes a page with the chart alone; otherwise the new strip is handed back
    // through the pointer.
    const auto page = [this](TStateChart* iChart, QTabBar** iStrip, const char* iCaption) {
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(iChart, 1);
        if (iStrip) {
            *iStrip = new QTabBar(w);
            (*iStrip)->setShape(QTabBar::RoundedSouth);
            (*iStrip)->addTab(QStringLiteral("Gesamt"));
            (*iStrip)->addTab(QString::fromUtf8("Erledigte Tätigkeiten"));
            l->addWidget(*iStrip);
        }
        PageControl->addTab(w, QString::fromUtf8(iCaption));
    };
    page(Chart1, nullptr, "Erfolgswahrscheinlichkeit");
    Chart1->SetValueSuffix(QStringLiteral(" %"));
    page(Chart2, &TabControl2, "Stunden");
    page(Chart3, &TabControl3, "Stundenabweichungen");
    TabControl2->setObjectName(QStringLiteral("TabControl2"));
    TabControl3->setObjectName(QStringLiteral("TabControl3"));
    root->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    CheckShowMarks = new QCheckBox(QStringLiteral("Werte in Grafik zeigen"), this);
    CheckShowMarks->setObjectName(QStringLiteral("CheckShowMarks"));
    auto* extras = new QPushButton(QStringLiteral("Extras"), this);
    extras->setObjectName(QStringLiteral("BitBtnExtras"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    // QDialog would otherwise let the Enter key press one of these buttons.
    for (QPushButton* b : {extras, ok})
        b->setAutoDefault(false);
    buttons->addWidget(CheckShowMarks);
    buttons->addStretch();
    buttons->addWidget(extras);
    buttons->addWidget(ok);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    QAction* exportChart = PopupExtras->addAction(QStringLiteral("Exportieren"));
    QAction* editChart = PopupExtras->addAction(QStringLiteral("Ansicht anpassen"));
    connect(extras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(exportChart, &QAction::triggered, this, Guarded([this] {
        if (Global_Export_Form)
            Global_Export_Form->ExportChart(ActiveChart()->ChartView(), windowTitle());
    }));
    connect(editChart, &QAction::triggered, this, Guarded([this] {
        ShowEditChartDialog(ActiveChart(), this);
    }));
    connect(ok, &QPushButton::clicked, this, [this] { ModalOK(); });
    connect(CheckShowMarks, &QCheckBox::toggled, this, [this](bool iOn) {
        for (TStateChart* c : {Chart1, Chart2, Chart3})
            c->SetMarksVisible(iOn);
    });
    for (QTabBar* strip : {TabControl2, TabControl3})
        connect(strip, &QTabBar::currentChanged, this, Guarded([this, strip](int i) { TabChanged(strip, i); }));

    const QString charts[] = {QStringLiteral("Vorgang und Erfolgswahrscheinlichkeit (grün = erledigt, rot = offen)"),
                              QStringLiteral("Stunden pro Vorgang"), QStringLiteral("Stundenabweichung pro Vorgang")};
    TStateChart* all[] = {Chart1, Chart2, Chart3};
    for (int i = 0; i < 3; ++i) {
        // The window's defaults are written first and the stored layout is restored over them; the
        // other way round they would wipe out what the user had set.
        TChartLayout l = all[i]->ChartLayout();
        l.GradientVisible = true;
        l.GradientDirection = 0;
        l.GradientStartColor = 0xFFFFFF;
        l.GradientEndColor = 0xF0E0D0; // a light blue (blue in the high byte)
        l.Title = {TranslateText(charts[i])};
        // Only the hours chart has two series to tell apart; the series of the others have no
        // name.
        l.Legend = i == 1;
        all[i]->SetChartLayout(l);
        RestoreChartLayout(all[i], objectName());
    }

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        const int page = ReadRegInteger(*reg, StateSection, QStringLiteral("ActiveTab"), 0);
        // A stored page out of range falls back to the first, while the strips below are clamped:
        // a stored 5 gives page 0 but strip tab 1.
        PageControl->setCurrentIndex(page >= 0 && page < 3 ? page : 0);
        // Keeps TabChanged from copying one strip's tab to the other while both are being
        // restored.
        m_syncing = true;
        TabControl2->setCurrentIndex(qBound(0, ReadRegInteger(*reg, StateSection, QStringLiteral("ActiveTab2"), 0), 1));
        TabControl3->setCurrentIndex(qBound(0, ReadRegInteger(*reg, StateSection, QStringLiteral("ActiveTab3"), 0), 1));
        m_syncing = false;
        CheckShowMarks->setChecked(ReadRegBool(*reg, StateSection, QStringLiteral("ShowMarks"), true));
    }
    TranslateForm(this);
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
}

TPJ_ProjectState_Form::~TPJ_ProjectState_Form() = default;

void TPJ_ProjectState_Form::LoadPRJNUM(int iPRJNUM, const QString& iCaption)
{
    iActivePRJNUM = iPRJNUM;
    if (!iCaption.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(": ") + iCaption);
    // Without a transaction the charts stay empty, and later strip changes do nothing either.
    m_loaded = MainConnector.Transaction != nullptr;
    FillCharts(true);
}

// Reads the operations afresh on each call. With iAll false the first chart is left alone, since
// the success probability does not depend on the strips.
void TPJ_ProjectState_Form::FillCharts(bool iAll)
{
    if (!m_loaded)
        return;
    const QList<TStateOperation> operations = ReadStateOperations(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM);
    // Tab 1 is the one for done activities. Asking one strip is enough because TabChanged keeps
    // the two equal.
    const TProjectStateBars bars = ProjectStateBars(operations, TabControl2->currentIndex() == 1);
    if (iAll)
        Chart1->SetSeries({QString()}, {bars.Success});
    // Names and bars must keep the same order. The first set lies lowest, so the actual hours
    // appear below the planned ones.
    Chart2->SetSeries({TranslateText(QStringLiteral("Ist")), TranslateText(QStringLiteral("Plan"))},
                      {bars.Actual, bars.Plan});
    Chart3->SetSeries({QString()}, {bars.Deviation});
}

TStateChart* TPJ_ProjectState_Form::ActiveChart() const
{
    TStateChart* charts[] = {Chart1, Chart2, Chart3};
    // The clamp also catches the -1 that a tab widget reports when it has no page.
    return charts[qBound(0, PageControl->currentIndex(), 2)];
}

void TPJ_ProjectState_Form::TabChanged(QTabBar* iFrom, int iIndex)
{
    if (m_syncing)
        return;
    // Setting the other strip emits its own currentChanged, which leads back here; the flag ends
    // that second call, so the charts are filled once per click.
    m_syncing = true;
    (iFrom == TabControl2 ? TabControl3 : TabControl2)->setCurrentIndex(iIndex);
    m_syncing = false;
    FillCharts(false);
}

void TPJ_ProjectState_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes the window just as the OK button does.
    if (event->key() == Qt::Key_F8) {
        ModalOK();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TPJ_ProjectState_Form::done(int result)
{
    // The state is written once, at the first call, and whatever the result is, so leaving without
    // OK keeps it too.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, false);
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, StateSection, QStringLiteral("ActiveTab"), PageControl->currentIndex());
        WriteRegInteger(*reg, StateSection, QStringLiteral("ActiveTab2"), TabControl2->currentIndex());
        WriteRegInteger(*reg, StateSection, QStringLiteral("ActiveTab3"), TabControl3->currentIndex());
        WriteRegBool(*reg, StateSection, QStringLiteral("ShowMarks"), CheckShowMarks->isChecked());
        for (TStateChart* c : {Chart1, Chart2, Chart3})
            StoreChartLayout(c, objectName());
    }
    TDialogForm::done(result);
}

// The data is loaded before exec, so the charts are filled when the window appears.
void ShowProjectState(QWidget* iParent, int iPRJNUM, const QString& iCaption)
{
    TPJ_ProjectState_Form form(iParent);
    form.LoadPRJNUM(iPRJNUM, iCaption);
    form.exec();
}
