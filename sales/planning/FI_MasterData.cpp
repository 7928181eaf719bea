/*
 * Shows the finance master data as three grid tabs (states, consolidations and accounts) and
 * routes find, new, edit and delete to the table of the active tab. The constructor builds the
 * views and opens the form's own two tables, while the state table belongs to the shared database
 * form. States are handled by the general code table functions; the other two go through their own
 * edit dialogs in RunRecordDialog, which also refreshes afterwards.
 */
#include "sales/planning/FI_MasterData.h"

#include "addresses/masterdata/ST_CodeTable.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "sales/planning/FI_AccountEdit.h"
#include "sales/planning/FI_SumEdit.h"

namespace {

// Names the code table for NewCode, EditCode and DeleteCodes alike, so the three work on the same
// codes.
const QString StateUnit = QStringLiteral("ST_ZUSTAN");

} // namespace

TFI_MasterData_Form::TFI_MasterData_Form(QWidget* parent)
    : TMasterDataForm(QStringLiteral("FI_MasterData_Form"), QStringLiteral("Finanzen Stammdaten"), parent)
{
    const auto table = [this](const char* name) {
        auto* t = new IBTable(this);
        t->setObjectName(QLatin1String(name));
        t->TableName = QLatin1String(name);
        t->Filtered = true;
        return t;
    };
    T_FI00003 = table("T_FI00003");
    T_FI00004 = table("T_FI00004");

    // The order of the AddView calls matters: the active level's index is cast straight to Tab in
    // the methods below, so a view added elsewhere in the sequence would send them to the wrong
    // table.
    Grid1->SetTabsOnTop(true);
    Grid1ZUSTANView = MakeView(QStringLiteral("Grid1ZUSTANView"), DB_Interbase_Form->DataSourceOf(QStringLiteral("T_ST00600")),
                               QStringLiteral("ZUSTAN"), {QStringLiteral("ZUSTXT")});
    AddView(Grid1ZUSTANView, QStringLiteral("Zustand"));
    Grid1KONVERView = MakeView(QStringLiteral("Grid1KONVERView"), new TDataSource(T_FI00004, this),
                               QStringLiteral("KONVER"), {QStringLiteral("ZUONUM"), QStringLiteral("VERTXT")});
    AddView(Grid1KONVERView, QStringLiteral("Verdichtung"));
    Grid1KONTENView = MakeView(QStringLiteral("Grid1KONTENView"), new TDataSource(T_FI00003, this),
                               QStringLiteral("KONTEN"), {QStringLiteral("ZUONUM"), QStringLiteral("KONTXT")});
    AddView(Grid1KONTENView, QStringLiteral("Konto"));

    // The labels of the two tables' columns, set whenever they open.
    T_FI00003->AfterOpen = [](TDataSet* t) {
        for (const auto& [field, text] : {std::pair{"KONTEN", "Lfd. Nummer"}, {"ZUONUM", "Konto"}, {"KONTXT", "Text"}})
            if (TField* f = t->FindField(QLatin1String(field)))
                f->DisplayLabel = QString::fromUtf8(text);
    };
    T_FI00004->AfterOpen = [](TDataSet* t) {
        for (const auto& [field, text] :
             {std::pair{"KONVER", "Lfd. Nummer"}, {"ZUONUM", "Verdichtung"}, {"VERTXT", "Text"}})
            if (TField* f = t->FindField(QLatin1String(field)))
                f->DisplayLabel = QString::fromUtf8(text);
    };
    // The AfterOpen handlers have to be in place before this loop, or the first opening would
    // leave the fields without their labels. The state table is not in the list, as it is not this
    // form's to open.
    for (IBTable* t : {T_FI00003, T_FI00004}) {
        t->Close();
        t->Database = MainConnector.Database;
        t->Transaction = MainConnector.Transaction;
        t->Filter = MANDATFilter;
        Global_DBFunctions_Form->IBOpenTable(t);
    }
    // Comes after the opening, when the fields of both tables exist and carry their labels.
    for (TGridTableView* view : {Grid1ZUSTANView, Grid1KONVERView, Grid1KONTENView})
        TGlobal_Layout_Form::SetColumnCaption(view);
    // Portrait with the standard margins.
    FinishCreation(false, 0);
}

TFI_MasterData_Form::~TFI_MasterData_Form() = default;

// Builds a view whose record key is the tenant plus one number, for example "MANDAT;KONTEN". The
// key column is created but hidden, and the first field in shown becomes the ascending sort, so
// the order of that list decides more than the column order.
TGridTableView* TFI_MasterData_Form::MakeView(const QString& name, TDataSource* source, const QString& key,
                                               const QStringList& shown)
{
    auto* view = new TGridTableView;
    view->setObjectName(name);
    view->KeyFieldNames = QStringLiteral("MANDAT;") + key;
    view->SetMultiSelect(true);
    view->SetColumnAutoWidth(true);
    view->SetGroupByBox(false);
    view->SetDataSource(source);
    // Holds back the view's updates until all columns and the sorting are set.
    view->BeginUpdate();
    view->CreateColumn(name + key, key)->Visible = false;
    for (const QString& field : shown) {
        TGridColumn* column = view->CreateColumn(name + field, field);
        if (field == shown.first())
            view->SetSortOrder(column, TGridSortOrder::Ascending);
    }
    view->EndUpdate();
    return view;
}

// Accounts leave the switch by break and share the final return, which also gives any other value
// a table.
IBTable* TFI_MasterData_Form::TabTable(Tab iTab) const
{
    switch (iTab) {
    case TabZUSTAN:
        return DB_Interbase_Form->T_ST00600;
    case TabKONVER:
        return T_FI00004;
    case TabKONTEN:
        break;
    }
    return T_FI00003;
}

void TFI_MasterData_Form::FindRecord()
{
    switch (Tab(Grid1->ActiveLevel())) {
    case TabZUSTAN:
        Services::ViewTools().FindInDataSet(TabTable(TabZUSTAN), {QStringLiteral("ZUSTXT")}, QStringLiteral("ZUSTXT"));
        break;
    case TabKONVER:
        Services::ViewTools().FindInDataSet(T_FI00004, {QStringLiteral("ZUONUM"), QStringLiteral("VERTXT")},
                                            QStringLiteral("ZUONUM"));
        break;
    case TabKONTEN:
        Services::ViewTools().FindInDataSet(T_FI00003, {QStringLiteral("ZUONUM"), QStringLiteral("KONTXT")},
                                            QStringLiteral("ZUONUM"));
        break;
    }
}

// For consolidations and accounts only: every tab other than TabKONVER is treated as accounts, so
// callers must deal with states beforehand. An iNumber of -1 asks for a new record.
void TFI_MasterData_Form::RunRecordDialog(Tab iTab, int iNumber)
{
    TGridTableView* view = iTab == TabKONVER ? Grid1KONVERView : Grid1KONTENView;
    bool opened = false;
    if (iTab == TabKONVER) {
        TFI_SumEdit_Form dialog(this);
        // The assignment inside the condition keeps the load's result for the refresh below; when
        // loading fails the dialog is never shown.
        if ((opened = dialog.LoadKONVER(iNumber)))
            dialog.exec();
    } else {
        TFI_AccountEdit_Form dialog(this);
        if ((opened = dialog.LoadKONTEN(iNumber)))
            dialog.exec();
    }
    // LastDialogResult is looked at only if the dialog was really run, so a result left by an
    // earlier dialog can't pass for this one. Cancelling or a failed load still refreshes, but
    // through the table instead of the grid.
    if (opened && LastDialogResult == DialogResult::OK)
        Global_DBFunctions_Form->IBRefreshGrid(view);
    else
        Global_DBFunctions_Form->DBRefreshView(TabTable(iTab));
}

void TFI_MasterData_Form::NewRecord()
{
    const Tab tab = Tab(Grid1->ActiveLevel());
    // The write check stands before the split by tab, so it covers states as well as the two
    // dialogs.
    if (!Global_DBFunctions_Form->IBCheckWrite(TabTable(tab), true))
        return;
    if (tab == TabZUSTAN) {
        if (NewCode(StateUnit, this))
            Global_DBFunctions_Form->IBRefreshGrid(Grid1ZUSTANView);
        return;
    }
    RunRecordDialog(tab, -1);
}

void TFI_MasterData_Form::EditRecord()
{
    const Tab tab = Tab(Grid1->ActiveLevel());
    IBTable* table = TabTable(tab);
    if (!Global_DBFunctions_Form->IBCheckWrite(table, true))
        return;
    // Without a current record there is no number to read for the dialog below, so a closed or
    // empty table ends the call quietly.
    if (!table->Active() || table->IsEmpty())
        return;
    if (tab == TabZUSTAN) {
        EditCode(StateUnit, this);
        return;
    }
    // The number comes from the table's current record, so one record is edited even when several
    // rows are selected in the grid.
    RunRecordDialog(tab, table->FieldByName(QLatin1String(tab == TabKONVER ? "KONVER" : "KONTEN"))->AsInteger());
}

void TFI_MasterData_Form::DeleteRecords()
{
    const Tab tab = Tab(Grid1->ActiveLevel());
    if (tab == TabZUSTAN) {
        DeleteCodes(StateUnit, Grid1ZUSTANView);
        return;
    }
    // States have returned by now, which leaves two views to choose from. The view is passed and
    // not its table, since the grids allow several rows to be selected.
    Global_DBFunctions_Form->IBDeleteFromGrid(tab == TabKONVER ? Grid1KONVERView : Grid1KONTENView, true);
}
