/*
 * Shows turnover, costs, result and ratios of one plan state and fiscal year as six grid rows and
 * two charts, all fed from tables in memory. The constructor builds the tables first, then the
 * views on them, then the filter, and loads once at its end; later reloads arrive through
 * ReloadList. LoadFigures turns the filter choice into Figures, copies them by position into the
 * tables of the grid and the line chart, and ends in ShowSelection. That method takes its bars
 * from the grid table alone, so moving the focus needs no query.
 */
#include "sales/planning/FI_Result.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/ib/MemTable.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "sales/planning/FI_PlanModel.h"
#include "sales/planning/FI_PlanPickers.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListColumns.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Pads the month to two digits: "MON" and 3 give "MON_03", "KUM" and 12 give "KUM_12". The fields,
// the grid columns, the captions and the bar chart all find each other by this name.
QString ResultColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

// The four amounts of the overview chart: field and series caption.
const std::pair<const char*, const char*> ResultSeries[] = {
    {"TURNOVER", "Umsatz"}, {"PAY", "Personalkosten"}, {"COST", "Andere Kosten"}, {"RESULT", "Ergebnis"}};

} // namespace

TFI_Result_Form::TFI_Result_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("FI_Result_Form"));
    SetCaption(TranslateText(QStringLiteral("Ergebnis")));
    SetMaximized(true);

    dxMemGrid = new TMemTable(this);
    dxMemGrid->setObjectName(QStringLiteral("dxMemGrid"));
    dxMemGrid->AddField(QStringLiteral("RESNUM"), TFieldType::ftInteger);
    dxMemGrid->AddField(QStringLiteral("RESTYP"), TFieldType::ftString, 10);
    dxMemGrid->AddField(QStringLiteral("RESTXT"), TFieldType::ftString, 50)->DisplayLabel = QStringLiteral("Text");
    // This order is binding: after the three text and key fields come twelve MON and then twelve
    // KUM fields, because LoadFigures fills the rows by position from arrays sorted the same way.
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m) {
            // The figures exactly (four decimals), shown rounded once.
            TField* f = dxMemGrid->AddField(ResultColumn(prefix, m), TFieldType::ftBCD, 4);
            // A provisional caption such as "Mon. 03", replaced by the month's name as soon as
            // LoadFigures has a year.
            f->DisplayLabel = QStringLiteral("%1. %2").arg(QLatin1String(prefix[0] == 'M' ? "Mon" : "Kum")).arg(m, 2, 10, QLatin1Char('0'));
            f->DisplayFormat = QStringLiteral("#,###,##0.00");
        }
    dxMemGrid->Open();
    dxMemChart1 = new TMemTable(this);
    dxMemChart1->setObjectName(QStringLiteral("dxMemChart1"));
    dxMemChart1->AddField(QStringLiteral("MONTH"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Monat");
    for (const auto& [field, caption] : ResultSeries)
        dxMemChart1->AddField(QLatin1String(field), TFieldType::ftBCD, 4)->DisplayLabel = QString::fromUtf8(caption);
    dxMemChart1->Open();

    QVBoxLayout* column = BuildListLayout();
    // The grid leaves the list layout because it shares the splitter with the charts; the hint
    // label stays above both.
    column->removeWidget(Grid1);
    LabelHint = new QLabel(this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    LabelHint->setContentsMargins(6, 4, 6, 4);
    LabelHint->hide();
    column->addWidget(LabelHint);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("SplitterChart"));
    column->addWidget(splitter, 1);
    Grid1->setParent(splitter);
    splitter->addWidget(Grid1);

    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->SetEditing(false);
    Grid1View->SetGroupByBox(false);
    Grid1View->SetDataSource(new TDataSource(dxMemGrid, this));
    Grid1View->BeginUpdate();
    Grid1View->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    const auto add = [this](const QString& field, int band, bool shown) {
        return AddBandedColumn(Grid1View, field, band, shown);
    };
    // The order and the kind of a row are the window's own.
    add(QStringLiteral("RESNUM"), 0, false)->Caption = QStringLiteral("RESNUM (invisible)");
    add(QStringLiteral("RESTYP"), 0, false)->Caption = QStringLiteral("RESTYP (invisible)");
    add(QStringLiteral("RESTXT"), 0, true)->Width = 220;
    // All twelve single months are shown, but of the cumulative columns only KUM_12, the total of
    // the year. KUM_01 to KUM_11 are created hidden, and their values are still needed for the bar
    // chart.
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m)
            add(ResultColumn(prefix, m), 1, prefix[0] == 'M' || m == 12)->Width = 90;
    Grid1View->BandsChanged();
    Grid1View->EndUpdate();
    // The ratio rows in the detail style.
    Grid1View->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        // Rows keep their normal look when no layout form exists, when its detail colour is
        // clNone, or when the row's type is not "CAL".
        if (!Global_Layout_Form || Global_Layout_Form->StyleGridViewDetail.Color == clNone
            || dxMemGrid->RowValue(iRow, dxMemGrid->FieldByName(QStringLiteral("RESTYP"))->Index()).toString()
                   != QLatin1String("CAL"))
            return;
        oStyle.Color = ColorToQColor(Global_Layout_Form->StyleGridViewDetail.Color);
    };
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // Each change of the current cell redraws the bars, also a move to another column within the
    // same row.
    connect(Grid1View->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this] { ShowSelection(); }));

    PageControl = new QTabWidget(splitter);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabLine = new QWidget(PageControl);
    TabLine->setObjectName(QStringLiteral("TabLine"));
    TabBar = new QWidget(PageControl);
    TabBar->setObjectName(QStringLiteral("TabBar"));
    PageControl->addTab(TabLine, QString::fromUtf8("Übersicht"));
    PageControl->addTab(TabBar, QStringLiteral("Auswahl"));
    splitter->addWidget(PageControl);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    Chart1 = new TGridChartView(TabLine);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->SetDiagram(TChartDiagram::Line);
    Chart1->SetDataSource(new TDataSource(dxMemChart1, Chart1));
    Chart1->BeginUpdate();
    Chart1->CreateColumn(QStringLiteral("Chart1MONTH"), QStringLiteral("MONTH"))->ChartDataGroup = true;
    int series = 1;
    // The series are named Series1 to Series4 in the order of ResultSeries, the same list that
    // created the fields they read.
    for (const auto& [field, caption] : ResultSeries)
        Chart1->CreateColumn(QStringLiteral("Series%1").arg(series++), QLatin1String(field))->Caption =
            TranslateText(QString::fromUtf8(caption));
    Chart1->EndUpdate();
    TChartLayout layout = Chart1->ChartLayout();
    layout.Title = {TranslateText(QStringLiteral("Monatswerte"))};
    Chart1->SetChartLayout(layout);
    (new QVBoxLayout(TabLine))->addWidget(Chart1);
    // Lime bars.
    Chart2 = MakeMonthChart(TabBar, QString(), QColor(0, 255, 0));
    Chart2.Chart1->setObjectName(QStringLiteral("Chart2"));
    (new QVBoxLayout(TabBar))->addWidget(Chart2.Chart1);

    CreateFunctionPanel();
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Fenster", 15, "Exit", "Schliessen"}});
    // The filter has to exist before LoadFigures at the end, which reads the chosen state and year
    // from it.
    CreateListFilter(Planning::StateYearFilterItems());
    FinishListWindow(1);
    LoadFigures();
}

TFI_Result_Form::~TFI_Result_Form() = default;

// The list base class reaches this window's grid and data through these two overrides; the data
// set is the memory table, not a database query.
TCustomGridView* TFI_Result_Form::ListView() const { return Grid1View; }

TDataSet* TFI_Result_Form::ListDataSet() const { return dxMemGrid; }

// Runs at the end of the constructor and on every reload. It replaces the contents of both tables
// and then redraws both charts.
void TFI_Result_Form::LoadFigures()
{
    // Without a transaction nothing can be read, and the window keeps what it shows.
    if (!MainConnector.Transaction)
        return;
    // A code of -1 stands for no single state chosen, an empty year for no single year. Either one
    // brings up the hint and prevents the query.
    const int state = Planning::SingleFilterCode(FilterZUSTAN_1);
    const bool ok = state != -1;
    const QString year = Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString());
    const QString hint = TranslateText(Planning::PlanChoiceHint(ok, !year.isEmpty()));
    LabelHint->setText(hint);
    LabelHint->setVisible(!hint.isEmpty());
    // An incomplete choice sends empty inputs through the same computation, so the grid still gets
    // its six rows and the line chart its twelve months.
    Figures = ok && !year.isEmpty() ? Planning::ReadPlanResult(MainConnector.Transaction, CurrentMANDAT, state, year)
                                    : Planning::ComputePlanResult({}, {}, {});
    if (!year.isEmpty()) {
        // The columns took their captions from the fields when the window
        // was made: both get the months of the year.
        const int start = FiscalYearStartMonth(year);
        // Here m is the position in the fiscal year and not the calendar month; the start month is
        // needed to find the name that belongs to it.
        Grid1View->BeginUpdate();
        for (int m = 1; m <= 12; ++m) {
            const QString month = FiscalMonthCaptionNormal(start, m);
            for (const auto& [prefix, caption] : {std::pair{"MON", "Mon. %s"}, std::pair{"KUM", "Kum. %s"}}) {
                const QString text = TranslateFormat(QLatin1String(caption), {month});
                dxMemGrid->FieldByName(ResultColumn(prefix, m))->DisplayLabel = text;
                // The field's label and the column's caption are set separately, since the column
                // does not follow its field later. A column the view does not have is passed over.
                if (TGridColumn* column = Grid1View->ColumnByFieldName(ResultColumn(prefix, m)))
                    column->Caption = text;
            }
        }
        Grid1View->NotifyColumnsChanged();
        Grid1View->EndUpdate();
    }
    // Each sign is exactly two characters long, which ShowSelection relies on when it cuts the
    // sign off. "CAL" marks the ratio rows for the detail style. Data refers into Figures, so
    // Figures must stay unchanged until the rows are built.
    const struct {
        const char* Sign;
        const char* Text;
        const char* Type;
        const Planning::TResultData& Data;
    } rows[] = {{"+ ", "Umsatz", "DAT", Figures.Turnover},
                {"- ", "Personalkosten", "DAT", Figures.Pay},
                {"- ", "Andere Kosten", "DAT", Figures.Cost},
                {"= ", "Ergebnis", "DAT", Figures.Result},
                {"> ", "Ergebnis zu Umsatz in %", "CAL", Figures.CalcResult},
                {"> ", "Personalkst. zu Gesamtkst. in %", "CAL", Figures.CalcPay}};
    std::vector<QVariantList> grid;
    int number = 1;
    for (const auto& row : rows) {
        // The values follow the field order of dxMemGrid: number, type, text, then the 24 amounts.
        // A field added there needs its value at the same place here.
        QVariantList values = {number++, QLatin1String(row.Type),
                               QLatin1String(row.Sign) + TranslateText(QString::fromUtf8(row.Text))};
        for (const Money& v : row.Data)
            values << v.ToDb();
        grid.push_back(values);
    }
    dxMemGrid->LoadRows(std::move(grid));
    std::vector<QVariantList> chart;
    // Only the indices 0 to 11 are used, the single months; the cumulative amounts from 12 on do
    // not enter the line chart.
    for (int m = 0; m < 12; ++m)
        chart.push_back({m + 1, Figures.Turnover[m].ToDb(), Figures.Pay[m].ToDb(), Figures.Cost[m].ToDb(),
                         Figures.Result[m].ToDb()});
    dxMemChart1->LoadRows(std::move(chart));
    Chart1->Refresh();
    dxMemGrid->First();
    // Called directly because the focus may stay on the same row after a reload, and then no
    // selection change would renew the bars.
    ShowSelection();
}

void TFI_Result_Form::ShowSelection()
{
    // Before a row has the focus the view reports a negative number, and the table's current row
    // is used instead; after LoadFigures that is the first one, turnover.
    const int row = Grid1View->FocusedDataSetRow() >= 0 ? Grid1View->FocusedDataSetRow() : dxMemGrid->CurrentRow();
    TChartLayout layout = Chart2.Chart1->ChartLayout();
    layout.Title = {};
    if (row >= 0 && row < dxMemGrid->RecordCount()) {
        std::vector<QVariantList> values;
        // Each row gives the month, its cumulative amount and its single amount, in this order,
        // because LoadRows assigns by position.
        for (int m = 1; m <= 12; ++m)
            values.push_back({m, dxMemGrid->RowValue(row, dxMemGrid->FieldByName(ResultColumn("KUM", m))->Index()),
                              dxMemGrid->RowValue(row, dxMemGrid->FieldByName(ResultColumn("MON", m))->Index())});
        Chart2.dxMemGraph->LoadRows(std::move(values));
        // Dropping the two sign characters turns "+ Umsatz" into the title "Umsatz pro Monat".
        layout.Title = {dxMemGrid->RowValue(row, dxMemGrid->FieldByName(QStringLiteral("RESTXT"))->Index()).toString().mid(2)
                        + TranslateText(QStringLiteral(" pro Monat"))};
    } else {
        // Without a valid row the bars are emptied, and the title cleared above stays empty.
        Chart2.dxMemGraph->LoadRows({});
    }
    Chart2.Chart1->SetChartLayout(layout);
    Chart2.Chart1->Refresh();
}

void TFI_Result_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor) { RunListAnchor(iAnchor); }

void TFI_Result_Form::FormKeyDown(QKeyEvent* event)
{
    // A key the list does not use goes on to the form's own handling.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TFI_Result_Form::FormClose()
{
    // The form closes only if the list base agrees; otherwise the window stays open.
    if (CloseListWindow())
        TForm::FormClose();
}
