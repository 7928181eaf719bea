#include "sales/planning/FI_PayList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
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
#include "sales/planning/FI_PlanModel.h"
#include "sales/planning/FI_PayAdd.h"
#include "sales/planning/FI_PayEdit.h"
#include "sales/planning/FI_PayPlan.h"
#include "sales/planning/FI_PlanPickers.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

QList<TFilterItem*> PayFilterItems()
{
    QList<TFilterItem*> items = {FilterZUSTAN_1, FilterGSJAHR_2};
    items.removeAll(nullptr);
    return items;
}

QString PayMonthColumn(const char* iPrefix, int iMonth)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(iPrefix)).arg(iMonth, 2, 10, QLatin1Char('0'));
}

// The one code chosen in a filter item as a number, else -1.
int PaySingleCode(const TTableFilter* iItem)
{
    bool ok = false;
    const int code = Planning::SingleFilterValue(iItem).value_or(QString()).toInt(&ok);
    return ok ? code : -1;
}

} // namespace

TFI_PayList_Form::TFI_PayList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("FI_PayList_Form"));
    SetCaption(TranslateText(QStringLiteral("Personalplanung")));
    SetMaximized(true);

    T_FI00020 = new IBTable(this);
    T_FI00020->setObjectName(QStringLiteral("T_FI00020"));
    T_FI00020->TableName = QStringLiteral("T_FI00020");
    T_FI00020->IndexFieldNames = QStringLiteral("MANDAT;PAYNUM");
    DataSourcePay = new TDataSource(T_FI00020, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;PAYNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourcePay);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    QAction* fix = AddListMenuItem(PopupExtras, "PopupFix", "Fixierung setzen");
    QAction* unfix = AddListMenuItem(PopupExtras, "PopupUnfix", "Fixierung aufheben");
    connect(fix, &QAction::triggered, this, Guarded([this] { Planning::FixPlanRows(T_FI00020, true); }));
    connect(unfix, &QAction::triggered, this, Guarded([this] { Planning::FixPlanRows(T_FI00020, false); }));

    CreateFunctionPanel();
    AddRegisterLinks(true, {{"Calc", "Rechnen"}, {"Extras", "Extras"}}, "Einfügen");
    AddSearchBox("Mitarbeiter suchen");
    EditNameFilter = EditSearch;
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    EditNameFilter->setMaxLength(31);
    InstallCheckSQLKey(EditNameFilter);
    CreateListFilter(PayFilterItems());
    FinishListWindow(1);
    if (AutoUpdate())
        LoadPayList();
}

TFI_PayList_Form::~TFI_PayList_Form() = default;

void TFI_PayList_Form::BuildColumns()
{
    Grid1View->BeginUpdate();
    Grid1View->Bands = {TGridBand{QString(), true, false, 0, true}, TGridBand{}};
    const auto add = [this](const QString& field, int band, bool shown) {
        TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
        c->BandIndex = band;
        c->Visible = shown;
        c->Editing = false;
        return c;
    };
    add(QStringLiteral("ZUSTXT"), 0, true);
    add(QStringLiteral("GSJAHR"), 0, true)->Width = 80;
    TGridColumn* user = add(QStringLiteral("SYSUSR"), 0, true);
    user->SortOrder = TGridSortOrder::Ascending;
    user->SortIndex = 0;
    user->Width = 150;
    TGridColumn* fixed = add(QStringLiteral("METFIX"), 0, true);
    fixed->Kind = TGridColumnKind::CheckBox;
    fixed->Width = 50;
    add(QStringLiteral("PAYNUM"), 0, false);
    QList<TGridSummaryItem> sums = {
        {QStringLiteral("SYSUSR"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    for (const char* prefix : {"MON", "KUM"})
        for (int m = 1; m <= 12; ++m) {
            const QString column = PayMonthColumn(prefix, m);
            add(column, 1, prefix[0] == 'M');
            sums.append({column, TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
        }
    Grid1View->FooterSummaryItems = sums;
    Grid1View->GroupSummaryItems = sums;
    Grid1View->SummariesChanged();
    Grid1View->BandsChanged();
    Grid1View->EndUpdate();
}

TCustomGridView* TFI_PayList_Form::ListView() const { return Grid1View; }

TDataSet* TFI_PayList_Form::ListDataSet() const { return T_FI00020; }

bool TFI_PayList_Form::AutoUpdate() const { return SettingAutoUpdateFI_PayList; }

QStringList TFI_PayList_Form::FindFields() const
{
    return {};
}

QStringList TFI_PayList_Form::ListKeyColumns() const
{
    // Fixing reads and writes METFIX of every row.
    return {QStringLiteral("MANDAT"), QStringLiteral("PAYNUM"), QStringLiteral("METFIX")};
}

void TFI_PayList_Form::ListTableOpened(TDataSet* iDataSet)
{
    static const QHash<QString, const char*> labels = {
        {QStringLiteral("PAYNUM"), "Nummer"},        {QStringLiteral("ZUSTXT"), "Zustand"},
        {QStringLiteral("GSJAHR"), "Geschäftsjahr"}, {QStringLiteral("SYSUSR"), "Mitarbeiter"},
        {QStringLiteral("METFIX"), "Fixiert"}};
    for (TField* field : iDataSet->Fields()) {
        const QString name = field->FieldName.toUpper();
        if (const char* label = labels.value(name))
            field->DisplayLabel = TranslateText(QString::fromUtf8(label));
        else if (name.startsWith(QLatin1String("MON_")) || name.startsWith(QLatin1String("KUM_"))) {
            const int month = name.mid(4).toInt();
            if (month >= 1 && month <= 12)
                field->DisplayLabel = m_monthCaptions.value((name.startsWith(QLatin1Char('M')) ? 0 : 12) + month - 1);
            field->DisplayFormat = QStringLiteral("#,###,##0.00");
        }
    }
}

void TFI_PayList_Form::SetMonthCaptions()
{
    if (m_monthCaptions.isEmpty())
        for (const char* prefix : {"Mon. ", "Kum. "})
            for (int m = 1; m <= 12; ++m)
                m_monthCaptions << QLatin1String(prefix) + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const std::optional<QString> year = Planning::SingleFilterValue(FilterGSJAHR_2);
    if (!year)
        return;
    const int start = FiscalYearStartMonth(*year);
    for (int m = 1; m <= 12; ++m) {
        const QString month = FiscalMonthCaptionNormal(start, m);
        m_monthCaptions[m - 1] = TranslateFormat(QStringLiteral("Mon. %s"), {month});
        m_monthCaptions[12 + m - 1] = TranslateFormat(QStringLiteral("Kum. %s"), {month});
    }
}

void TFI_PayList_Form::LoadPayList()
{
    TProgressBarScope bar(2, AutoUpdate());
    SetMonthCaptions();
    T_FI00020->Close();
    QString filter = MANDATFilter;
    for (const TFilterItem* item : PayFilterItems())
        filter += item->Query;
    Planning::SetPayNameFilter(T_FI00020, filter, EditNameFilter->text());
    bar.NextStep();
    OpenListTable(T_FI00020);
    bar.NextStep();
}

bool TFI_PayList_Form::HasCurrent() const { return T_FI00020->Active() && !T_FI00020->IsEmpty(); }

void TFI_PayList_Form::AddUsers()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_FI00020, true))
        return;
    TFI_PayAdd_Form dialog(this);
    dialog.LoadPay(PaySingleCode(FilterZUSTAN_1), Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString()));
    dialog.exec();
    if (T_FI00020->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFI_PayList_Form::EditRow()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_FI00020, true) || !HasCurrent())
        return;
    {
        TFI_PayEdit_Form editor(this);
        if (editor.LoadPAYNUM(T_FI00020->FieldByName(QStringLiteral("PAYNUM"))->AsInteger()))
            editor.exec();
    }
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFI_PayList_Form::Calculate()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_FI00020, true))
        return;
    {
        TFI_AssistantCalc_Form assistant(this);
        assistant.LoadCalc(PaySingleCode(FilterZUSTAN_1), Planning::SingleFilterValue(FilterGSJAHR_2).value_or(QString()),
                           QStringLiteral("User"));
        assistant.exec();
    }
    if (T_FI00020->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFI_PayList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        AddUsers();
    else if (iAnchor == QLatin1String("Edit"))
        EditRow();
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

void TFI_PayList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TFI_PayList_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}
