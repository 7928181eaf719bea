/*
 * Builds a sorted grid over the shared users table and routes the window's find, new, edit and
 * delete commands to services or to a plain message. The constructor sets up the view first and
 * then reopens the table without a filter. The commands work on that same data set, so its current
 * row is what ties grid, search and dialog together. The edit command puts that row in edit state
 * for the dialog and takes it out again afterwards.
 */
#include "data/users/UR_MasterData.h"

#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/HourRateService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"

namespace {

const QString Sysusr = QStringLiteral("SYSUSR");

IBTable* Users() { return DB_Interbase_Form->T_UR00001; }

} // namespace

TUR_MasterData_Form::TUR_MasterData_Form(QWidget* parent)
    : TMasterDataForm(QStringLiteral("UR_MasterData_Form"), QStringLiteral("Stundensätze"), parent)
{
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = Sysusr;
    Grid1View->SetDataSource(DB_Interbase_Form->DataSourceOf(QStringLiteral("T_UR00001")));
    Grid1View->BeginUpdate();
    for (const char* field : {"SYSUSR", "FIRNAM", "MIDNAM", "LASNAM", "STSINT", "STSEXT"}) {
        const QString name = QString::fromLatin1(field);
        TGridColumn* column = Grid1View->CreateColumn(Grid1View->objectName() + name, name);
        if (name == Sysusr)
            Grid1View->SetSortOrder(column, TGridSortOrder::Ascending);
    }
    Grid1View->EndUpdate();
    AddView(Grid1View, QStringLiteral("Stundensätze"));
    // Portrait with the standard margins, the header as it is.
    FinishCreation(false, 0);

    // Every account's row.
    IBTable* users = Users();
    // The table is shared through the main data module, so a filter set elsewhere may still be on
    // it. It is closed and cleared before the open.
    users->Close();
    users->Filtered = false;
    users->Filter.clear();
    Global_DBFunctions_Form->IBOpenTable(users);
    TGlobal_Layout_Form::SetColumnCaption(Grid1View);
}

TUR_MasterData_Form::~TUR_MasterData_Form() = default;

void TUR_MasterData_Form::FindRecord()
{
    Services::ViewTools().FindInDataSet(
        Users(), {Sysusr, QStringLiteral("FIRNAM"), QStringLiteral("MIDNAM"), QStringLiteral("LASNAM")}, Sysusr);
}

void TUR_MasterData_Form::DeleteRecords()
{
    ShowMessage(TranslateText(QStringLiteral("Benutzer können nur über \"System/Benutzer\" gelöscht werden.")));
}

void TUR_MasterData_Form::NewRecord()
{
    // For other logins the command ends silently, without a message.
    if (!LoggedInAsSYSDBA())
        return;
    Services::UserEditor().ShowUserEdit(QString());
    if (LastDialogResult != DialogResult::OK)
        return;
    IBTable* users = Users();
    // The new row was written outside this data set, so the refresh has to come before Locate can
    // find the name in EditUser.
    users->Refresh();
    users->Locate(Sysusr, MainConnector.EditUser);
}

void TUR_MasterData_Form::EditRecord()
{
    IBTable* users = Users();
    if (!users->Active() || users->IsEmpty())
        return;
    // Without the right to write the table the dialog could not store the
    // rates: the user is told so before it opens.
    if (!Global_DBFunctions_Form->IBCheckWrite(users, true))
        return;
    users->Edit();
    try {
        Services::HourRates().ShowHourRateDialog();
    } catch (...) {
        // The dialog may already have ended the edit before it threw, so the state is checked
        // first.
        if (users->Editing())
            users->Cancel();
        throw;
    }
    // However the dialog ended, the row is not left in edit state.
    if (users->Editing())
        users->Cancel();
}
