/*
 * Runs the window that lists one user's to-dos and starts the actions on them. The constructor
 * builds the query, the grid and the side panel, then CheckUser settles whose to-dos are shown
 * before the first load. LoadToDoList builds the select from that user, the tenant and the filter
 * items and reopens the query; the calculated fields are then filled per record. Actions check the
 * rights and the current record first, collect to-do numbers from the grid, and refresh or reload
 * afterwards. The listed user is the shared state: it steers the select, the write check, the
 * header and the editor call.
 */
#include "organizer/todo/TD_ToDoList.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/todo/TD_ToDoGrid.h"
#include "organizer/todo/TD_ToDoLists.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/ib/binding/ViewRows.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterTable.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {

// The table whose write privilege MayWrite checks; AcceptToDos updates the same table.
const QString TableName = QStringLiteral("T_TD00001");

// The columns of the fixed band, then those of the second band.
const TListColumn FixedColumns[] = {
    {"SYSUSR", "Benutzer", true},     {"CREUSR", "Angelegt von", true}, {"CALC_ACCEPT", "Akzeptiert", true},
    {"AUFNUM", "Nummer", false},      {"AUFTXT", "Aufgabe", true},      {"AUTTXT", "Thema", true},
};
// BuildColumns looks up CALC_REFINF without a null check, so that entry must stay in one of the
// two lists.
const TListColumn OtherColumns[] = {
    {"AUFDAT", "Erstellt am", false},
    {"ISERLE", "Erledigt", true},
    {"PRIORI", "Priorität", true},
    {"ERLDAT", "Fällig am", true},
    {"ERLPZT", "Erledigt in %", false},
    {"VORWAR", "Vorwarnung", false},
    {"CALC_VERTAG", "Verbleibende Tage", true},
    {"CALC_VERTAG_CircleGraph", "Verbleibende Tage (Ampel)", true},
    {"CALC_REFTYP", "Bezug", true},
    {"CALC_REFINF", "Bezug Info", false},
    {"BEWERT", "Bewertung", true},
    {"COLORS", "Farbe", false},
};

// The reference's details of the current row by column name.
QVariantMap ReferenceColumns(const TDataSet* iDataSet)
{
    QVariantMap row;
    for (const TField* f : iDataSet->Fields())
        if (f->FieldName.startsWith(QLatin1String("KON_")) || f->FieldName.startsWith(QLatin1String("PRJ_"))
            || f->FieldName.startsWith(QLatin1String("FAK_")))
            row.insert(f->FieldName, f->Value());
    return row;
}

} // namespace

QList<TFilterItem*> TTD_ToDoList_Form::PanelItems()
{
    QList<TFilterItem*> items = {FilterAUFERL_1, FilterAUFTHE_1, FilterREFTYP_1,
                                 FilterPRIVAT_1, FilterBEWERT_1, FilterAUFWEI_1};
    // The items are global pointers that may be null. Removing the nulls here lets FilterFragments
    // use each item without a check of its own.
    items.removeAll(nullptr);
    return items;
}

TTD_ToDoList_Form::TTD_ToDoList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("TD_ToDoList_Form"));
    SetCaption(TranslateText(QStringLiteral("Aufgaben")));
    SetMaximized(true);

    Q_TD00001 = new IBQuery(this);
    Q_TD00001->setObjectName(QStringLiteral("Q_TD00001"));
    AddToDoCalcFields(Q_TD00001);
    Q_TD00001->AddCalculatedField(QStringLiteral("CALC_REFTYP"), TFieldType::ftString, 20)->DisplayLabel =
        QStringLiteral("Bezug");
    Q_TD00001->AddCalculatedField(QStringLiteral("CALC_REFINF"), TFieldType::ftString, 400)->DisplayLabel =
        QStringLiteral("Bezug Info");
    // Runs per record. CalcToDoFields needs ISERLE, ACCEPT, ERLDAT and VORWAR from the select, and
    // the reference text needs REFTYP and the prefixed detail columns.
    Q_TD00001->OnCalcFields = [](TDataSet* ds) {
        CalcToDoFields(ds, UserACCEPT);
        const QString kind = ds->FieldByName(QStringLiteral("REFTYP"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_REFTYP"))->SetValue(ToDoRefTypText(kind));
        // Cut to 400 characters because the calculated field was declared with that size; a
        // contact with a campaign and two addresses can become long.
        ds->FieldByName(QStringLiteral("CALC_REFINF"))->SetValue(ToDoRefInfo(kind, ReferenceColumns(ds)).left(400));
    };
    // ERLPZT comes from the select and not from the calculated fields above, so its format is set
    // once the query has opened.
    Q_TD00001->AfterOpen = [](TDataSet* ds) {
        if (TField* f = ds->FindField(QStringLiteral("ERLPZT")))
            f->DisplayFormat = QStringLiteral("#,###,##0 %");
    };
    DataSourceToDo = new TDataSource(Q_TD00001, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("AUFNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceToDo);
    BuildColumns();
    SetToDoRowStyle(Grid1View, Q_TD00001);
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A double click on a group row must not open the editor, as such a row stands for several
    // to-dos and not for one.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (!index.data(GridRole::GroupRow).toBool())
                    EditToDo();
            }));
    // Accepting from the grid's menu; without the right the grid has none.
    PopupGrid = new QMenu(this);
    PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
    connect(AddListMenuItem(PopupGrid, "MenuAccept", "Akzeptieren"), &QAction::triggered, this,
            Guarded([this] { AcceptToDo(); }));
    // The right is read once while the window is built, so a later change of it does not alter the
    // menu of an open window. AcceptToDo tests it again by itself.
    if (UserACCEPT) {
        Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Grid1View, &QWidget::customContextMenuRequested, this,
                Guarded([this] { PopupGrid->popup(QCursor::pos()); }));
    } else {
        Grid1View->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // 1. Style, the side panel and the user item.
    CreateFunctionPanel();
    AddStandardLinks();
    // The third value of each link is the anchor name that AdvFunctionPanelAnchorClick compares,
    // so both places must be changed together.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 8, "New", "Neu"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Bearbeiten", 11, "ToDoAccept", "Akzeptieren", UserACCEPT},
                                {"Optionen", 12, "User", "Benutzer wechseln"},
                                {"Optionen", 13, "ToDoToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 14, "Update", "Aktualisieren", !SettingAutoUpdateTD_ToDoList},
                                {"Fenster", 15, "Exit", "Schliessen"}});
    // Has to come before the first load, because the select is built with iUser, which is empty
    // until now.
    CheckUser();
    // The main window writes the caption into its header when it embeds the
    // window; the chosen user's name follows right after.
    QTimer::singleShot(0, this, [this] { ShowHeader(); });

    // The filter panel; every posted value reloads or closes the list.
    CreateListFilter(PanelItems());
    // Size, filter panel and grid layout; translation; the print layout.
    FinishListWindow();

    // 2.
    ReloadOrCloseList();
}

TTD_ToDoList_Form::~TTD_ToDoList_Form() = default;

TCustomGridView* TTD_ToDoList_Form::ListView() const { return Grid1View; }

TDataSet* TTD_ToDoList_Form::ListDataSet() const { return Q_TD00001; }

bool TTD_ToDoList_Form::AutoUpdate() const { return SettingAutoUpdateTD_ToDoList; }

void TTD_ToDoList_Form::ReportLoaded()
{
    // With the automatic update on, the posted filter values already trigger the load, and a
    // second one here would be wasted.
    if (LastDialogResult == DialogResult::OK && !SettingAutoUpdateTD_ToDoList)
        LoadToDoList();
}

QString TTD_ToDoList_Form::FindDefault() const { return QStringLiteral("AUFTXT"); }

void TTD_ToDoList_Form::BuildColumns()
{
    // The columns must exist before the looks and the memo kind can be set on them.
    AddBandedColumns(Grid1View, FixedColumns, OtherColumns);
    Grid1View->BeginUpdate();
    SetToDoColumnLooks(Grid1View);
    // The reference text holds line breaks between its blocks, so the column needs a kind that
    // shows several lines.
    Grid1View->ColumnByFieldName(QStringLiteral("CALC_REFINF"))->Kind = TGridColumnKind::Memo;
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    // Counts AUFNUM, the key field, so each group shows its number of to-dos.
    Grid1View->GroupSummaryItems = {{QStringLiteral("AUFNUM"), TGridSummaryKind::Count, countFormat}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

void TTD_ToDoList_Form::CheckUser()
{
    const QString current = MainConnector.User;
    QString stored;
    if (FilterAUFUSR_1) {
        if (Global_FilterRegistry_Form)
            Global_FilterRegistry_Form->LoadTableFilterFromRegistry(FilterAUFUSR_1);
        stored = FilterAUFUSR_1->Values.value(0);
    }
    const QList<TDateUserRight> rights =
        MainConnector.Transaction ? ReadDateRights(MainConnector.Transaction, CurrentMANDAT) : QList<TDateUserRight>();
    iUser = ToDoListUser(stored, current, rights);
    // Compares the whole list, so several stored values are also reduced to the one user in
    // effect. Writing only on a difference avoids a needless save each time the window opens.
    if (FilterAUFUSR_1 && Global_FilterRegistry_Form && FilterAUFUSR_1->Values != QStringList{iUser}) {
        FilterAUFUSR_1->Values = {iUser};
        Global_FilterRegistry_Form->SaveTableFilterToRegistry(FilterAUFUSR_1);
    }
    ShowHeader();
}

void TTD_ToDoList_Form::ShowHeader() const
{
    // The header label belongs to the main window, so it is changed only while this form is the
    // embedded child; otherwise another window's title would be overwritten.
    if (Start_Form && Start_Form->GetChildForm() == this)
        Start_Form->LabelHeader->setText(ToDoListHeader(iUser, MainConnector.User));
}

QString TTD_ToDoList_Form::FilterFragments() const
{
    QString fragments;
    for (const TFilterItem* item : PanelItems())
        if (item != FilterAUFWEI_1)
            fragments += item->QueryA;
    return fragments;
}

void TTD_ToDoList_Form::LoadToDoList()
{
    // Closing comes first, so without a transaction the list ends up closed and not with old rows.
    // HasCurrent then answers false, which blocks editing, deleting and accepting.
    Q_TD00001->Close();
    if (!MainConnector.Transaction)
        return;
    const TControlsOff off(Q_TD00001);
    const bool forwarded = FilterAUFWEI_1 && FilterAUFWEI_1->Value == FilterAUFWEI_1->YesValue;
    // Connection and transaction are taken from MainConnector at each load, so a change there
    // takes effect with the next reload.
    Q_TD00001->Database = MainConnector.Database;
    Q_TD00001->Transaction = MainConnector.Transaction;
    Q_TD00001->SetSQL(ToDoListSql(CurrentMANDAT, iUser, MainConnector.User, forwarded, FilterFragments()));
    Q_TD00001->Open();
    Q_TD00001->First();
}

// Active is tested first, so IsEmpty is not asked of a closed query.
bool TTD_ToDoList_Form::HasCurrent() const { return Q_TD00001->Active() && !Q_TD00001->IsEmpty(); }

bool TTD_ToDoList_Form::MayWrite() const
{
    // A true result means read-only. The checks run in this order and stop at the first refusal,
    // so the user right is not checked on a read-only table.
    if (Global_DBFunctions_Form->IBCheckReadOnly(TableName, true))
        return false;
    return CheckUserWriteRight(iUser);
}

QList<TToDoRow> TTD_ToDoList_Form::ChosenRows()
{
    // Brings the query to the row focused in the view, so that CurrentRow below is the one the
    // user sees as focused.
    FollowViewFocus(Grid1View, Q_TD00001);
    QList<int> rows = Grid1View->SelectedDataSetRows();
    if (rows.isEmpty())
        rows << Q_TD00001->CurrentRow();
    const auto column = [this](const char* iField) {
        return Q_TD00001->FieldByName(QLatin1String(iField))->Index();
    };
    QList<TToDoRow> chosen;
    for (int row : rows) {
        // A negative number is no dataset row, so it is dropped before RowValue is called.
        if (row < 0)
            continue;
        const auto value = [this, row, &column](const char* iField) {
            return Q_TD00001->RowValue(row, column(iField));
        };
        // The texts are trimmed because AcceptToDos compares them exactly with the user name and
        // with 'T'; trailing blanks would make a to-do of the right user be skipped.
        chosen << TToDoRow{value("AUFNUM").toInt(), value("CREUSR").toString().trimmed(),
                           value("SYSUSR").toString().trimmed(), value("ACCEPT").toString().trimmed()};
    }
    return chosen;
}

void TTD_ToDoList_Form::NewToDo()
{
    if (!MayWrite())
        return;
    OpenToDo(this, iUser, -1, QDateTime(QDate::currentDate(), QTime(0, 0)));
    // A list that is closed stays closed; an open one is reloaded whatever the editor returned.
    if (Q_TD00001->Active())
        LoadToDoList();
}

void TTD_ToDoList_Form::EditToDo()
{
    if (!MayWrite() || !HasCurrent())
        return;
    // The number is read from the query's current record, so the query must first follow the row
    // focused in the view.
    FollowViewFocus(Grid1View, Q_TD00001);
    const int number = Q_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
    if (OpenToDo(this, iUser, number, QDateTime(QDate::currentDate(), QTime(0, 0))))
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TTD_ToDoList_Form::DeleteToDo()
{
    if (!MayWrite() || !HasCurrent())
        return;
    QList<int> numbers;
    for (const TToDoRow& row : ChosenRows())
        numbers << row.AUFNUM;
    if (AskAndDeleteToDos(numbers))
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TTD_ToDoList_Form::AcceptToDo()
{
    if (!UserACCEPT || !MayWrite() || !HasCurrent())
        return;
    // Rows that belong to another user or are already accepted are skipped inside, so the returned
    // list can be shorter than the selection or empty.
    const QList<int> accepted = AcceptToDos(MainConnector.Transaction, CurrentMANDAT, ChosenRows(), MainConnector.User);
    // Must be read before the reload, which closes the query and loses its position.
    const int focused = Q_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
    LoadToDoList();
    // Goes to the first to-do accepted just now, else back to the earlier one. With 12 and 15
    // selected and 12 already accepted, the list holds only 15 and the cursor lands there.
    Q_TD00001->Locate(QStringLiteral("AUFNUM"), accepted.isEmpty() ? focused : accepted.first());
    FocusViewOnCurrent(Grid1View, Q_TD00001);
}

void TTD_ToDoList_Form::ChangeUser()
{
    if (FilterAUFUSR_1) {
        RunDialog(Global_FilterTable_Form, this, [&](TGlobal_FilterTable_Form& form) {
            form.LoadGrid(FilterAUFUSR_1);
        });
    }
    // Reads the item again and checks the right on the chosen user; a user who may not be read is
    // replaced by the logged-in one before the list is loaded.
    CheckUser();
    LoadToDoList();
}

void TTD_ToDoList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        NewToDo();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditToDo();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteToDo();
    } else if (iAnchor == QLatin1String("ToDoAccept")) {
        AcceptToDo();
    } else if (iAnchor == QLatin1String("User")) {
        ChangeUser();
    } else if (iAnchor == QLatin1String("ToDoToFolder")) {
        AddGridRecordsToFolder(this, QStringLiteral("AUF"), QStringLiteral("AUFNUM"), Grid1View);
    } else {
        // Anchors without a branch above, such as "Update" and "Exit", go to the handling shared
        // by list windows.
        RunListAnchor(iAnchor);
    }
}

void TTD_ToDoList_Form::FormKeyDown(QKeyEvent* event)
{
    // A true result means the key was used up; only other keys reach the form's default handling.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TTD_ToDoList_Form::FormClose()
{
    // The form closes only if the shared list handling agrees; a false result keeps it open.
    if (CloseListWindow())
        TForm::FormClose();
}
