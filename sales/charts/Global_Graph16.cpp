/*
 * Shows one or two period series as a bar chart and as a table, with options for the view, the
 * carry-forward, periods 13 to 16 and the sign. LoadData keeps the series as given and calls
 * ShowPeriod, which turns them into rows of the memory table; the grid shows that table through
 * its data source, and DrawChart builds the chart from the same rows. A changed option goes
 * through ShowPeriod again, while changing between values and running totals only moves and
 * redraws the chart. Captions, formats and the comparison flag must be set before the rows are
 * built, as LoadData does. View settings are read at construction and stored once in done.
 */
#include "sales/charts/Global_Graph16.h"

#include "platform/grid/ChartAxis.h"
#include "platform/grid/ChartValueLabels.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "core/util/LayoutColors.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditChart.h"
#include "toolkit/print/Global_Export.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Shared by the constructor and done; the value names under it must also stay the same in both.
const QString Graph16Section = QStringLiteral("Forms\\Global_Graph16_Form");

} // namespace

TGlobal_Graph16_Form::TGlobal_Graph16_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_Graph16_Form"));
    setWindowTitle(QStringLiteral("Grafik"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(500, 400);
    resize(664, 464);

    dxMemData = new TMemTable(this);
    dxMemData->setObjectName(QStringLiteral("dxMemData"));
    // The fields are declared in the order in which ShowPeriod lists the values of a row. LoadRows
    // gets bare value lists, so a field added or moved here needs the same change there.
    dxMemData->AddField(QStringLiteral("SORORD"), TFieldType::ftInteger);
    dxMemData->AddField(QStringLiteral("CAPTIO"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Periode");
    for (const auto& [field, label] : {std::pair{"VALAMO", "Wert pro Monat"}, {"VALAKU", "Wert kumuliert"},
                                       {"VALBMO", "Wert pro Monat"}, {"VALBKU", "Wert kumuliert"}})
        // Exact values; in thousands at three more decimals (FK_Periods.h).
        dxMemData->AddField(QLatin1String(field), TFieldType::ftBCD, Money::Scale + 3)->DisplayLabel =
            QString::fromUtf8(label);
    // SORORD is the row number counted from 1 in ShowPeriod. It is unique within one load and
    // serves to find the focused row again after a reload.
    dxMemData->KeyFields = QStringList{QStringLiteral("SORORD")};
    dxMemData->Open();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // "Grafik": one chart moved onto the tab of the values or of the totals.
    auto* tabGraph = new QWidget;
    tabGraph->setObjectName(QStringLiteral("TabGraph"));
    // The two tabs are empty containers with a layout each. MoveChart puts the single chart view
    // into the one that is current, so there is only one chart to draw, style and export.
    PageControlGraph = new QTabWidget(tabGraph);
    PageControlGraph->setObjectName(QStringLiteral("PageControlGraph"));
    PageControlGraph->setTabPosition(QTabWidget::South);
    for (const auto& [name, caption] : {std::pair{"TabMON", "Pro Periode"}, {"TabKUM", "Kumuliert"}}) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(name));
        new QVBoxLayout(tab);
        tab->layout()->setContentsMargins(0, 0, 0, 0);
        PageControlGraph->addTab(tab, QString::fromUtf8(caption));
    }
    (new QVBoxLayout(tabGraph))->addWidget(PageControlGraph);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The view takes ownership of the chart. It has no parent itself until MoveChart, at the end
    // of the constructor, adds it to a tab's layout.
    Chart1 = new QChartView(chart);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl->addTab(tabGraph, QStringLiteral("Grafik"));

    // "Zahlen": the table.
    auto* tabData = new QWidget;
    tabData->setObjectName(QStringLiteral("TabData"));
    Grid1 = new TGrid(tabData);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("SORORD");
    Grid1View->SetEditing(false);
    Grid1View->SetColumnAutoWidth(true);
    Grid1View->SetGroupByBox(false);
    // The grid reads the same memory table as DrawChart, so both pages show the same rows without
    // being filled separately.
    Grid1View->SetDataSource(new TDataSource(dxMemData, this));
    Grid1View->BeginUpdate();
    // Band 0 holds the period caption, band 1 series A and band 2 series B. LoadData addresses
    // bands 1 and 2 by index to set their captions and to hide B, so the order matters.
    Grid1View->Bands = {TGridBand{}, TGridBand{}, TGridBand{}};
    for (const auto& [field, band] : {std::pair{"CAPTIO", 0}, {"VALAMO", 1}, {"VALAKU", 1}, {"VALBMO", 2}, {"VALBKU", 2}}) {
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->BandIndex = band;
        c->Editing = false;
    }
    Grid1View->BandsChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    (new QVBoxLayout(tabData))->addWidget(Grid1);
    PageControl->addTab(tabData, QStringLiteral("Zahlen"));

    // "Optionen".
    auto* tabOption = new QWidget;
    tabOption->setObjectName(QStringLiteral("TabOption"));
    auto* periods = new QGroupBox(QStringLiteral("Perioden Darstellung"), tabOption);
    RadioMO = new QRadioButton(QStringLiteral("Monate"), periods);
    RadioQU = new QRadioButton(QStringLiteral("Quartale"), periods);
    RadioHJ = new QRadioButton(QStringLiteral("Halbjahre"), periods);
    auto* periodLayout = new QVBoxLayout(periods);
    // The radio buttons share one group box as parent, which makes them exclusive; CheckedView
    // relies on that.
    for (const auto& [radio, name] : {std::pair{RadioMO, "RadioMO"}, {RadioQU, "RadioQU"}, {RadioHJ, "RadioHJ"}}) {
        radio->setObjectName(QLatin1String(name));
        periodLayout->addWidget(radio);
    }
    auto* view = new QGroupBox(QStringLiteral("Ansicht"), tabOption);
    CheckVORTRA = new QCheckBox(QStringLiteral("Vortrag zeigen"), view);
    CheckVORTRA->setObjectName(QStringLiteral("CheckVORTRA"));
    CheckPERI16 = new QCheckBox(QStringLiteral("Monate 13 bis 16 zeigen"), view);
    CheckPERI16->setObjectName(QStringLiteral("CheckPERI16"));
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->addWidget(CheckVORTRA);
    viewLayout->addWidget(CheckPERI16);
    auto* optionLayout = new QVBoxLayout(tabOption);
    optionLayout->addWidget(periods);
    optionLayout->addWidget(view);
    optionLayout->addStretch();
    PageControl->addTab(tabOption, QStringLiteral("Optionen"));

    EditValueTurn = new QCheckBox(QStringLiteral("Werte drehen (mal minus 1)"), this);
    EditValueTurn->setObjectName(QStringLiteral("EditValueTurn"));
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    for (QPushButton* b : {BitBtnExtras, BitBtnOK})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(EditValueTurn);
    buttons->addStretch();
    buttons->addWidget(BitBtnExtras);
    buttons->addWidget(BitBtnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // The chart menu opens from two places: the Extras button on the chart page and a right click
    // on the chart.
    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    connect(PopupChart->addAction(QStringLiteral("Exportieren")), &QAction::triggered, this, Guarded([this] {
        if (Global_Export_Form)
            Global_Export_Form->ExportChart(Chart1, windowTitle());
    }));
    connect(PopupChart->addAction(QStringLiteral("Ansicht anpassen")), &QAction::triggered, this, Guarded([this] {
        ShowEditChartDialog(this, this);
    }));
    PopupGrid = new QMenu(this);
    PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
    connect(PopupGrid->addAction(QStringLiteral("Exportieren")), &QAction::triggered, this,
            Guarded([this] { Services::ViewTools().ExportGrid(Grid1, windowTitle()); }));
    connect(PopupGrid->addAction(QStringLiteral("Ansicht anpassen")), &QAction::triggered, this,
            Guarded([this] { Services::ViewTools().EditGridViewFields(Grid1View); }));
    connect(PopupGrid->addAction(QStringLiteral("Datensatz zeigen")), &QAction::triggered, this,
            Guarded([this] { Services::ViewTools().ShowGridViewRecord(Grid1View); }));

    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { close(); }));
    // The page index decides which menu opens: 0 is the chart, 1 the table. The options page,
    // index 2, has no menu, and the button is hidden there by the connection below.
    connect(BitBtnExtras, &QPushButton::clicked, this, Guarded([this] {
        if (PageControl->currentIndex() == 0)
            PopupChart->popup(QCursor::pos());
        else if (PageControl->currentIndex() == 1)
            PopupGrid->popup(QCursor::pos());
    }));
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int index) { BitBtnExtras->setVisible(index != 2); });
    connect(PageControlGraph, &QTabWidget::currentChanged, this, Guarded([this] { MoveChart(); }));
    connect(Chart1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { PopupChart->popup(Chart1->mapToGlobal(pos)); }));
    // A change of view toggles two buttons, the one switched off and the one switched on; testing
    // the flag rebuilds the rows once instead of twice. The visibility test keeps the
    // constructor's setChecked calls from rebuilding rows before LoadData has delivered any
    // values.
    for (QRadioButton* radio : {RadioMO, RadioQU, RadioHJ})
        connect(radio, &QRadioButton::toggled, this, Guarded([this](bool on) {
            if (on && isVisible())
                ShowPeriod(CheckedView());
        }));
    // Restoring these boxes in the constructor also emits toggled, hence the same visibility test
    // as for the radio buttons.
    for (QCheckBox* check : {CheckVORTRA, CheckPERI16})
        connect(check, &QCheckBox::toggled, this, Guarded([this] {
            if (isVisible())
                ShowPeriod(CheckedView());
        }));
    // Turning the sign rebuilds the rows from the values as handed over.
    connect(EditValueTurn, &QCheckBox::toggled, this, Guarded([this] { ShowPeriod(CheckedView()); }));

    // The settings of the last use.
    {
        const auto reg = OpenRegistry();
        // Stored page numbers are forced into the existing range: 7 becomes 2, the last page, and
        // -1 becomes 0. The inner tabs are limited to 0 and 1 in the same way.
        PageControl->setCurrentIndex(qBound(0, ReadRegInteger(*reg, Graph16Section, QStringLiteral("ActivePage"), 0), 2));
        PageControlGraph->setCurrentIndex(
            qBound(0, ReadRegInteger(*reg, Graph16Section, QStringLiteral("ActivePageGraph"), 0), 1));
        CheckVORTRA->setChecked(ReadRegBool(*reg, Graph16Section, QStringLiteral("ViewVORTRA"), false));
        CheckPERI16->setChecked(ReadRegBool(*reg, Graph16Section, QStringLiteral("ViewPERI16"), false));
        iViewPeriod = ReadRegString(*reg, Graph16Section, QStringLiteral("ViewPeriod"), QStringLiteral("MO"));
    }
    (iViewPeriod == QLatin1String("QU") ? RadioQU : iViewPeriod == QLatin1String("HJ") ? RadioHJ : RadioMO)
        ->setChecked(true);
    // If the stored page is the one already current, no currentChanged comes, so the button's
    // state is set directly.
    BitBtnExtras->setVisible(PageControl->currentIndex() != 2);
    RestoreChartLayout(this, objectName());
    RestoreGridViewLayout(Grid1View, objectName());
    TGlobal_Layout_Form::ReadFormSize(this, true);
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateFormExcept(this, {Chart1});
    // Needed even though currentChanged is connected: with stored tab 0 no signal is sent, and the
    // chart view would be left without a parent or a place in the window. The table is still empty
    // here, so this first drawing has no bars.
    MoveChart();
}

TGlobal_Graph16_Form::~TGlobal_Graph16_Form() = default;

// Takes over the series and everything that describes them, then builds rows and chart. The series
// are copied and later only read, so each change of option starts again from the original amounts.
// Only "T" in iVergleich switches the comparison on; any other value hides the band and columns of
// series B.
void TGlobal_Graph16_Form::LoadData(const QString& iTitle, bool iShowTurn, int iFormat, const QString& iSuffix,
                                    const QString& iVergleich, const QString& iCaptionA, const QString& iCaptionB,
                                    const TPeriodSeries& iA, const TPeriodSeries& iB)
{
    EditValueTurn->setVisible(iShowTurn);
    // Title and legend are set on the layout in hand, replacing what it held; they reach the chart
    // when DrawChart ends with SetChartLayout.
    m_layout.Title = {iTitle};
    m_captionA = iCaptionA;
    m_captionB = iCaptionB;
    Grid1View->Bands[1].Caption = iCaptionA;
    Grid1View->Bands[2].Caption = iCaptionB;
    // The format has to be in the fields before ShowPeriod runs, because DrawChart takes the texts
    // on the bars from the field's display format.
    const QString format = PeriodDisplayFormat(iFormat, iSuffix);
    for (const char* field : {"VALAMO", "VALAKU", "VALBMO", "VALBKU"})
        dxMemData->FieldByName(QLatin1String(field))->DisplayFormat = format;
    iActiveVERGLE = iVergleich == QLatin1String("T");
    m_layout.Legend = iActiveVERGLE;
    Grid1View->Bands[2].Visible = iActiveVERGLE;
    for (const char* field : {"VALBMO", "VALBKU"})
        Grid1View->ColumnByFieldName(QLatin1String(field))->Visible = iActiveVERGLE;
    Grid1View->BandsChanged();
    iActiveFORMAT = iFormat;
    m_a = iA;
    m_b = iB;
    // iViewPeriod still holds the view read in the constructor, the one whose radio button was
    // checked there; it is not updated until done.
    ShowPeriod(iViewPeriod);
}

// The case of a single series: passes "F", an empty caption and an empty series B on to the full
// version.
void TGlobal_Graph16_Form::LoadData(const QString& iTitle, bool iShowTurn, int iFormat, const QString& iSuffix,
                                    const QString& iCaptionA, const TPeriodSeries& iA)
{
    LoadData(iTitle, iShowTurn, iFormat, iSuffix, QStringLiteral("F"), iCaptionA, QString(), iA, TPeriodSeries());
}

// Months are the fallback, also if no button were checked.
QString TGlobal_Graph16_Form::CheckedView() const
{
    return RadioQU->isChecked() ? QStringLiteral("QU") : RadioHJ->isChecked() ? QStringLiteral("HJ") : QStringLiteral("MO");
}

// Rebuilds the table from the kept series with the current options and redraws the chart. Every
// change to options or data has to come through here, since DrawChart only reads the finished
// rows.
void TGlobal_Graph16_Form::ShowPeriod(const QString& iView)
{
    TPeriodOptions options;
    options.Vortrag = CheckVORTRA->isChecked();
    options.Peri16 = CheckPERI16->isChecked();
    options.Format = iActiveFORMAT;
    options.Turned = EditValueTurn->isChecked();
    // The focused row stays focused.
    const int focused = dxMemData->IsEmpty() ? 1 : dxMemData->FieldByName(QStringLiteral("SORORD"))->AsInteger();
    std::vector<QVariantList> rows;
    int order = 0;
    // The leading colons call the free function from FK_Periods.h; without them the member of the
    // same name would hide it.
    for (const TPeriodRow& row : ::ShowPeriod(iView, options, m_a, m_b))
        rows.push_back({++order, row.Caption, row.VALAMO, row.VALAKU, row.VALBMO, row.VALBKU});
    dxMemData->LoadRows(std::move(rows));
    dxMemData->Locate(QStringLiteral("SORORD"), focused);
    // Comes after LoadRows because the chart is built from the rows of the table, not from the
    // series.
    DrawChart();
}

// Adding the view to the layout of the current tab also takes it out of the other one, as a widget
// has one parent. The redraw is needed even if the view stays where it is, because the tab decides
// between single values and running totals.
void TGlobal_Graph16_Form::MoveChart()
{
    QWidget* tab = PageControlGraph->currentWidget();
    if (Chart1->parentWidget() != tab)
        tab->layout()->addWidget(Chart1);
    DrawChart();
}

// Builds the chart anew from the table rows: series A as bars and, in a comparison, series B as a
// line. Old series and axes are taken off first, so that repeated calls don't pile them up.
void TGlobal_Graph16_Form::DrawChart()
{
    const bool cumulated = PageControlGraph->currentIndex() == 1;
    QChart* chart = Chart1->chart();
    // This deletes the old series, so Series1 and Series2 point to nothing valid until they are
    // set again below.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    QStringList categories;
    auto* barsA = new QBarSet(m_captionA);
    barsA->setColor(QColor(0, 160, 80));
    auto* line = new QLineSeries;
    line->setName(m_captionB);
    line->setPointsVisible(true);
    // pen returns a copy, so the changed pen has to be handed back with setPen.
    QPen pen = line->pen();
    pen.setWidth(4);
    line->setPen(pen);
    // Both limits start at 0, so the zero line stays in the picture even if all values lie on one
    // side of it.
    double low = 0, high = 0;
    const QString a = QLatin1String(cumulated ? "VALAKU" : "VALAMO");
    const QString b = QLatin1String(cumulated ? "VALBKU" : "VALBMO");
    const int ia = dxMemData->FieldByName(a)->Index();
    const int ib = dxMemData->FieldByName(b)->Index();
    const int ic = dxMemData->FieldByName(QStringLiteral("CAPTIO"))->Index();
    // The values written on the bars as the grid shows them: the number
    // format of the kind chosen, in the users' locale.
    QStringList texts;
    const TField* fa = dxMemData->FieldByName(a);
    for (int row = 0; row < dxMemData->RecordCount(); ++row) {
        categories << dxMemData->RowValue(row, ic).toString();
        // The text comes from the exact table value and the field's format; the conversion to
        // double below serves only to place the bar.
        texts << fa->DisplayTextOf(dxMemData->RowValue(row, ia));
        const double va = dxMemData->RowValue(row, ia).toDouble();
        const double vb = dxMemData->RowValue(row, ib).toDouble();
        *barsA << va;
        // The x value is the row number because a category axis puts its categories at 0, 1, 2 and
        // so on; that sets each point over the middle of its bar.
        line->append(row, vb);
        // Series B counts towards the range only in a comparison, since its line is not shown
        // otherwise.
        low = std::min({low, va, iActiveVERGLE ? vb : 0.0});
        high = std::max({high, va, iActiveVERGLE ? vb : 0.0});
    }
    Series1 = new QBarSeries;
    Series1->append(barsA);
    barsA->setLabelColor(Qt::black);
    chart->addSeries(Series1);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    auto* axisY = new QValueAxis;
    // Leaves 15 percent of room beyond the values for the labels. Values from -200 to 1000 give
    // -230 to 1150. If everything is 0, high is not above low and the range becomes 0 to 1, so the
    // axis never has zero height.
    axisY->setRange(low < 0 ? low * 1.15 : 0, high > low ? high * 1.15 : low + 1);
    // Rounds the range just set to even steps, so it has to follow setRange.
    axisY->applyNiceNumbers();
    SetWholeNumberTicks(axisY);
    // Axes have to be added to the chart before a series can be attached to them; the same goes
    // for the series, which is why Series2 is added before its attachAxis calls.
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    Series1->attachAxis(axisX);
    Series1->attachAxis(axisY);
    // One list of texts per bar set, in row order; there is only the set of series A, and the line
    // gets no texts.
    TChartValueLabels::Attach(Series1, {texts});
    Series2 = nullptr;
    // The chart takes ownership of a series when it is added. Without a comparison the line is
    // never added, so it is deleted here and Series2 stays null.
    if (iActiveVERGLE) {
        Series2 = line;
        chart->addSeries(Series2);
        Series2->attachAxis(axisX);
        Series2->attachAxis(axisY);
    } else
        delete line;
    // Title, legend and background are applied again after each rebuild, so a redraw keeps the
    // layout chosen.
    SetChartLayout(m_layout);
}

// Keeps the layout and applies it to the chart at once. DrawChart passes m_layout itself, so the
// assignment may be one to itself. Title lines are joined with line breaks.
void TGlobal_Graph16_Form::SetChartLayout(const TChartLayout& layout)
{
    m_layout = layout;
    QChart* chart = Chart1->chart();
    chart->setTitle(m_layout.Title.join(QLatin1Char('\n')));
    // The layout's wish for a legend counts only in a comparison; with a single series there is
    // nothing to tell apart.
    chart->legend()->setVisible(m_layout.Legend && iActiveVERGLE);
    chart->setBackgroundBrush(m_layout.GradientVisible
                                  ? ChartGradientBrush(m_layout.GradientDirection,
                                                       ColorToQColor(TColor(m_layout.GradientStartColor)),
                                                       ColorToQColor(TColor(m_layout.GradientEndColor)))
                                  : QBrush(Qt::white));
}

void TGlobal_Graph16_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 does the same as the OK button, which also calls close; the return keeps the key from the
    // base class.
    if (event->key() == Qt::Key_F8) {
        close();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// Stores pages, options and view once, guarded by m_closed, whatever the result is. The sign
// option is not among them, so it starts afresh with each window.
void TGlobal_Graph16_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        // The view is taken from the radio buttons only now, since switching it while the window
        // is open leaves iViewPeriod unchanged.
        iViewPeriod = CheckedView();
        TGlobal_Layout_Form::WriteFormSize(this, true);
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, Graph16Section, QStringLiteral("ActivePage"), PageControl->currentIndex());
        WriteRegInteger(*reg, Graph16Section, QStringLiteral("ActivePageGraph"), PageControlGraph->currentIndex());
        WriteRegBool(*reg, Graph16Section, QStringLiteral("ViewVORTRA"), CheckVORTRA->isChecked());
        WriteRegBool(*reg, Graph16Section, QStringLiteral("ViewPERI16"), CheckPERI16->isChecked());
        WriteRegString(*reg, Graph16Section, QStringLiteral("ViewPeriod"), iViewPeriod);
        StoreChartLayout(this, objectName());
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}
