/*
 * Drives a list window over one plan table, from building the grid to running the user's commands.
 * The constructor only binds the table; BuildPlanList then creates columns, menu, panel, search
 * box and filter strip, and LoadPlanList joins the filter texts and opens the table again. The
 * captions in m_monthCaptions are shared: SetMonthCaptions fills them, and both the grid columns
 * and the fields of an opened table take theirs through MonthCaption. Commands come in through
 * AdvFunctionPanelAnchorClick; adding, editing and calculating check the write right first and
 * refresh the grid afterwards.
 */
#include "sales/planning/FI_PlanList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/util/Global_Input.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_AssistantDialogs.h"
#include "sales/planning/FI_PlanAssistants.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/ListColumns.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

// The month is padded to two digits: "KUM" and 3 give "KUM_03".
QString PlanListColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

} // namespace

// The grid is not built here, because BuildPlanList calls AddHeadColumns and PlanFilterItems,
// which are pure virtual and cannot be reached while the base class is still being constructed.
TFI_PlanList::TFI_PlanList(const TLayout& iLayout, QWidget* parent)
    : TForm(parent), TListWindowBase(this), m_layout(iLayout)
{
    setObjectName(QLatin1String(iLayout.FormName));
    SetCaption(TranslateText(QString::fromUtf8(iLayout.Caption)));
    SetMaximized(true);
    const Planning::TPlanTable& plan = Planning::PlanTable(iLayout.Plan);
    PlanRows = new IBTable(this);
    PlanRows->setObjectName(QLatin1String(plan.Table));
    PlanRows->TableName = QLatin1String(plan.Table);
    // "MANDAT;TURNUM" for the turnover plan; BuildPlanList uses the same text as the grid's key,
    // so both have to name the same columns.
    PlanRows->IndexFieldNames = QStringLiteral("MANDAT;") + QLatin1String(plan.NumberColumn);
    DataSourcePlan = new TDataSource(PlanRows, this);
}

TFI_PlanList::~TFI_PlanList() = default;

void TFI_PlanList::BuildPlanList()
{
    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = PlanRows->IndexFieldNames;
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourcePlan);

    Grid1View->BeginUpdate();
    // Band 0 takes the number, the head columns and METFIX, band 1 the 24 month columns; the band
    // numbers passed to add are positions in this list.
    Grid1View->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    const TAddColumn add = [this](const QString& field, int band, bool shown) {
        return AddBandedColumn(Grid1View, field, band, shown);
    };
    add(QLatin1String(Planning::PlanTable(m_layout.Plan).NumberColumn), 0, false);
    const QString counted = AddHeadColumns(add);
    TGridColumn* fixed = add(QStringLiteral("METFIX"), 0, true);
    fixed->Kind = TGridColumnKind::CheckBox;
    fixed->Width = 50;
    QList<TGridSummaryItem> sums = {
        {counted, TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    // The running totals get columns and sums as well but start hidden; only the MON columns are
    // shown at first.
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m) {
            const QString column = PlanListColumn(prefix, m);
            add(column, 1, prefix[0] == 'M');
            sums.append({column, TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
        }
    // The footer is given its items before the loop below changes Position, so only the group
    // summaries become group footers.
    Grid1View->FooterSummaryItems = sums;
    // The same in the footer of every group shown expanded.
    for (TGridSummaryItem& item : sums)
        item.Position = TGridSummaryPosition::GroupFooter;
    Grid1View->GroupSummaryItems = sums;
    Grid1View->SummariesChanged();
    Grid1View->BandsChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A group row holds no plan row, so a double click on it must not open the editor.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    QAction* fix = AddListMenuItem(PopupExtras, "PopupFix", "Fixierung setzen");
    QAction* unfix = AddListMenuItem(PopupExtras, "PopupUnfix", "Fixierung aufheben");
    // Both entries work on every row the table has open under its filter, not just on the rows
    // selected in the grid.
    connect(fix, &QAction::triggered, this, Guarded([this] { Planning::FixPlanRows(PlanRows, true); }));
    connect(unfix, &QAction::triggered, this, Guarded([this] { Planning::FixPlanRows(PlanRows, false); }));

    CreateFunctionPanel();
    AddRegisterLinks(true, {{"Calc", "Rechnen"}, {"Extras", "Extras"}}, "Einfügen");
    AddSearchBox(m_layout.SearchLabel);
    EditNameFilter = EditSearch;
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    EditNameFilter->setMaxLength(m_layout.SearchLength);
    InstallCheckSQLKey(EditNameFilter);
    CreateListFilter(PlanFilterItems());
    FinishListWindow(1);
    // Needed here as well: without the automatic update no load follows, and the month columns
    // would have no captions yet.
    SetMonthCaptions();
    if (AutoUpdate())
        LoadPlanList();
}

TCustomGridView* TFI_PlanList::ListView() const { return Grid1View; }

TDataSet* TFI_PlanList::ListDataSet() const { return PlanRows; }

QStringList TFI_PlanList::ListKeyColumns() const
{
    // Fixing reads and writes METFIX of every row.
    return {QStringLiteral("MANDAT"), QLatin1String(Planning::PlanTable(m_layout.Plan).NumberColumn),
            QStringLiteral("METFIX")};
}

// A label of the layout wins: a MON_ or KUM_ field listed there gets neither the month caption nor
// the number format. Names are compared in capitals, so the layout has to write its columns in
// capitals.
void TFI_PlanList::ListTableOpened(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields()) {
        const QString name = field->FieldName.toUpper();
        bool labelled = false;
        for (const auto& [column, label] : m_layout.Labels)
            if (name == QLatin1String(column)) {
                field->DisplayLabel = TranslateText(QString::fromUtf8(label));
                labelled = true;
            }
        if (!labelled && (name.startsWith(QLatin1String("MON_")) || name.startsWith(QLatin1String("KUM_")))) {
            field->DisplayLabel = MonthCaption(name);
            field->DisplayFormat = QStringLiteral("#,###,##0.00");
        }
    }
}

// Entries 0 to 11 belong to the MON columns, 12 to 23 to the KUM columns; MonthCaption relies on
// this order.
void TFI_PlanList::SetMonthCaptions()
{
    if (m_monthCaptions.isEmpty())
        for (const char* prefix : {"Mon. ", "Kum. "})
            for (int m = 1; m <= 12; ++m)
                m_monthCaptions << QLatin1String(prefix) + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    if (const std::optional<QString> year = Planning::SingleFilterValue(FilterGSJAHR_2)) {
        // With a start month of 4, m = 10 is calendar month 1, so entries 9 and 21 name January.
        const int start = FiscalYearStartMonth(*year);
        for (int m = 1; m <= 12; ++m) {
            const QString month = FiscalMonthCaptionNormal(start, m);
            m_monthCaptions[m - 1] = TranslateFormat(QStringLiteral("Mon. %s"), {month});
            m_monthCaptions[12 + m - 1] = TranslateFormat(QStringLiteral("Kum. %s"), {month});
        }
    }
    // The columns not read yet are named too.
    for (TGridColumn* c : Grid1View->Columns())
        if (const QString caption = MonthCaption(c->FieldName); !caption.isEmpty())
            c->Caption = caption;
}

// "KUM_03" gives month 3 and index 12 + 3 - 1 = 14. A tail that is no number becomes 0 and is
// turned away by the range check.
QString TFI_PlanList::MonthCaption(const QString& iColumn) const
{
    const QString name = iColumn.toUpper();
    const int month = name.mid(4).toInt();
    if (!(name.startsWith(QLatin1String("MON_")) || name.startsWith(QLatin1String("KUM_"))) || month < 1 || month > 12)
        return {};
    return m_monthCaptions.value((name.startsWith(QLatin1Char('M')) ? 0 : 12) + month - 1);
}

// The captions are renewed before the table opens, because ListTableOpened labels the fields from
// them.
void TFI_PlanList::LoadPlanList()
{
    TProgressBarScope bar(2, AutoUpdate());
    SetMonthCaptions();
    PlanRows->Close();
    // The queries are appended without a separator, so each item's Query must bring its own " and
    // " or be empty.
    QString filter = MANDATFilter;
    for (const TFilterItem* item : PlanFilterItems())
        filter += item->Query;
    SetNameFilter(filter, EditNameFilter->text());
    bar.NextStep();
    OpenListTable(PlanRows);
    bar.NextStep();
}

bool TFI_PlanList::HasCurrent() const { return PlanRows->Active() && !PlanRows->IsEmpty(); }

// The refresh is skipped while the table is closed, as it is when the automatic update is off and
// nothing was loaded.
void TFI_PlanList::AddClick()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(PlanRows, true))
        return;
    AddRows(Planning::SingleFilterCode(FilterZUSTAN_1), Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString()));
    if (PlanRows->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

// HasCurrent comes before the number is read, since a closed or empty table has no row to take it
// from.
void TFI_PlanList::EditClick()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(PlanRows, true) || !HasCurrent())
        return;
    EditRow(PlanRows->FieldByName(QLatin1String(Planning::PlanTable(m_layout.Plan).NumberColumn))->AsInteger());
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFI_PlanList::Calculate()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(PlanRows, true))
        return;
    {
        // The inner block destroys the assistant before the grid is refreshed; the refresh does
        // not depend on how the dialog ended.
        TFI_AssistantCalc_Form assistant(this);
        assistant.LoadCalc(Planning::SingleFilterCode(FilterZUSTAN_1), Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString()),
                           QLatin1String(m_layout.CalcType));
        assistant.exec();
    }
    if (PlanRows->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFI_PlanList::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        AddClick();
    else if (iAnchor == QLatin1String("Edit"))
        EditClick();
    else if (iAnchor == QLatin1String("Delete")) {
        if (HasCurrent())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("Calc"))
        Calculate();
    else if (iAnchor == QLatin1String("Extras"))
        PopupExtras->popup(QCursor::pos());
    else
        RunListAnchor(iAnchor);
}

// The form sees only the keys that the list window base did not use.
void TFI_PlanList::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

// CloseListWindow can refuse, and the form then stays open.
void TFI_PlanList::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}
