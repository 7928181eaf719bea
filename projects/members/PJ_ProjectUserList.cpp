/*
 * Shows the T_PJ00020 rows of one project in a modal grid window and starts adding, editing and
 * deleting members from there. The constructor sets up calculated fields, columns, footers and
 * function panel once; LoadPRJNUM then stores the project number and calls LoadList, which reopens
 * the table under a filter on tenant and project. Panel links, a double click and F5 lead to
 * InsertMembers, EditMember and DeleteMembers, which bring the grid up to date after their work.
 * Those three rely on iActivePRJNUM and the opened table, so LoadPRJNUM has to come first.
 */
#include "projects/members/PJ_ProjectUserList.h"

#include "core/language/Global_Language.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "projects/members/PJ_Members.h"
#include "projects/members/PJ_ProjectUserEdit.h"
#include "projects/project/PJ_ProjectValues.h"
#include "toolkit/edit/Global_Select.h"

#include <QKeyEvent>

using namespace kc::projects;

namespace {

// One grid column as the constructor creates it. Shown is only the initial visibility, Band 0 is
// the fixed band with the member, Band 1 holds the figures, and Rate marks columns that are
// created only with the hour-rate module.
struct TMemberColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
    int Band;
    bool Rate;
};
// The order here is the order in which the columns are created. Field also becomes part of the
// column's object name, and a name containing "BarGraph" switches the column to bar painting, so
// renaming a field changes more than its data binding.
const TMemberColumn MemberColumns[] = {
    {"CALC_SYSUSR", "Mitarbeiter", true, 0, false},
    {"SYSUSR", "SYSUSR (invisible)", false, 0, false},
    {"PLN_ZEISTD", "Plan Std.", true, 1, false},
    {"PLN_ZEIERL", "Plan Std. erledigt", false, 1, false},
    {"IST_ZEISTD", "Ist Std.", true, 1, false},
    {"ABW_ZEISTD", "Abweichung Std.", true, 1, false},
    {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)", true, 1, false},
    {"STSINT", "Stundens. intern", false, 1, true},
    {"STSEXT", "Stundens. extern", false, 1, true},
    {"PLN_STSINT", "Plan Stundens. intern", false, 1, true},
    {"IST_STSINT", "Ist Stundens. intern", false, 1, true},
    {"ABW_STSINT", "Abweichung Stundens. intern", false, 1, true},
    {"PZT_STSINT_BarGraphNeg", "Abweichung Stundens. intern in % (Grafik)", false, 1, true},
    {"PLN_STSEXT", "Plan Stundens. extern", false, 1, true},
    {"IST_STSEXT", "Ist Stundens. extern", false, 1, true},
    {"ABW_STSEXT", "Abweichung Stundens. extern", false, 1, true},
    {"PZT_STSEXT_BarGraphNeg", "Abweichung Stundens. extern in % (Grafik)", false, 1, true}};

// The suffixes of the three compared measures. The same list goes to AddProjectDeviationFields and
// CalcProjectDeviationFields, so the fields that are added are the ones that get calculated;
// LoadList builds names from it too, for example "ZEISTD" gives "PZT_ZEISTD_BarGraphNeg".
const QStringList MemberMeasures = {QStringLiteral("ZEISTD"), QStringLiteral("STSINT"), QStringLiteral("STSEXT")};

} // namespace

TPJ_ProjectUserList_Form::TPJ_ProjectUserList_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("PJ_ProjectUserList_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Mitarbeiter")));
    resize(760, 460);

    T_PJ00020 = new IBTable(this);
    T_PJ00020->setObjectName(QStringLiteral("T_PJ00020"));
    T_PJ00020->TableName = QStringLiteral("T_PJ00020");
    // The calculated fields are added before the grid columns below refer to them by name.
    T_PJ00020->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Mitarbeiter");
    AddProjectDeviationFields(T_PJ00020, MemberMeasures);
    // The empty user is shown as TextNone, but SYSUSR itself keeps the empty text. Editing,
    // deleting and locating therefore read SYSUSR and not CALC_SYSUSR.
    T_PJ00020->OnCalcFields = [](TDataSet* ds) {
        const QString user = ds->FieldByName(QStringLiteral("SYSUSR"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(user.isEmpty() ? TextNone : user);
        CalcProjectDeviationFields(ds, MemberMeasures);
    };

    BuildListLayout(0);
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // A member is identified by tenant, project and user together; the user name alone repeats
    // across projects.
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;PRJNUM;SYSUSR");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_PJ00020, this));
    // Both bands have to exist before the loop assigns a BandIndex of 0 or 1. The first is fixed,
    // so the member stays in view while the figures scroll sideways.
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    for (const TMemberColumn& column : MemberColumns) {
        // Without the hour-rate module the rate columns do not exist.
        if (column.Rate && !UserMODSTS)
            continue;
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(column.Field),
                                                 QLatin1String(column.Field));
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = column.Shown;
        c->BandIndex = column.Band;
        c->Width = column.Band == 0 ? 140 : 100;
        // Painting is derived from the field name, so a further percent column in MemberColumns
        // needs "BarGraph" in its name to be drawn as a bar.
        if (c->FieldName.contains(QLatin1String("BarGraph")))
            c->Painting = int(TCellPainting::BarGraph);
    }
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("CALC_SYSUSR")), TGridSortOrder::Ascending);
    Grid1View->FooterSummaryItems = {{QStringLiteral("CALC_SYSUSR"), TGridSummaryKind::Count,
                                      TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    // The hour totals have one decimal while LoadList formats the cells with two, so a footer can
    // look rounded against its column.
    for (const char* hours : {"PLN_ZEISTD", "IST_ZEISTD", "ABW_ZEISTD"})
        Grid1View->FooterSummaryItems.append(
            {QLatin1String(hours), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.0 Std")});
    // Same condition as for creating the rate columns, so no sum refers to a column that was left
    // out. The values at the external rate get no footer.
    if (UserMODSTS)
        for (const char* money : {"PLN_STSINT", "IST_STSINT", "ABW_STSINT"})
            Grid1View->FooterSummaryItems.append(
                {QLatin1String(money), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // Group rows stand for no single member, so a double click on one must not open the editor for
    // whichever row the table is on.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (!index.data(GridRole::GroupRow).toBool())
                    EditMember();
            }));

    CreateFunctionPanel();
    // The third entry of a link is the anchor name that AdvFunctionPanelAnchorClick receives;
    // "Insert", "Edit" and "Delete" must match the texts compared there.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Mitarbeiter", 8, "Insert", "Einfügen"},
                                {"Mitarbeiter", 9, "Edit", "Ändern"},
                                {"Mitarbeiter", 10, "Delete", "Löschen"},
                                {"Fenster", 12, "Exit", "Schliessen"}});
    FinishListWindow(1);
}

TPJ_ProjectUserList_Form::~TPJ_ProjectUserList_Form() = default;

TCustomGridView* TPJ_ProjectUserList_Form::ListView() const { return Grid1View; }

TDataSet* TPJ_ProjectUserList_Form::ListDataSet() const { return T_PJ00020; }

// The open state is tested first, because the table stays closed until LoadList has opened it.
bool TPJ_ProjectUserList_Form::HasRows() const { return T_PJ00020->Active() && !T_PJ00020->IsEmpty(); }

// An empty caption keeps the window title that is already set; the list is loaded in either case.
void TPJ_ProjectUserList_Form::LoadPRJNUM(int iPRJNUM, const QString& iCaption)
{
    iActivePRJNUM = iPRJNUM;
    iActiveCaption = iCaption;
    if (!iCaption.isEmpty())
        setWindowTitle(MemberListCaption(iCaption));
    LoadList();
}

// Closes the table, binds it to the current connection and opens it again, so it serves the first
// load as well as each reload. Without a transaction or the database form it returns before
// touching the table, and the rows shown stay as they were.
void TPJ_ProjectUserList_Form::LoadList()
{
    if (!MainConnector.Transaction || !Global_DBFunctions_Form)
        return;
    const TControlsOff off(T_PJ00020);
    T_PJ00020->Close();
    T_PJ00020->Database = MainConnector.Database;
    T_PJ00020->Transaction = MainConnector.Transaction;
    // The project condition is appended to the tenant filter: project 17 adds " and PRJNUM = 17".
    // With the initial -1 the list looks for project -1.
    T_PJ00020->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = %1").arg(iActivePRJNUM);
    T_PJ00020->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00020);
    for (const char* hours : {"PLN_ZEISTD", "PLN_ZEIERL", "IST_ZEISTD", "ABW_ZEISTD"})
        T_PJ00020->FieldByName(QLatin1String(hours))->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
    // These are fields of the table and not grid columns, so their formats are set even when the
    // hour-rate module is off and the columns do not exist.
    for (const char* money : {"STSINT", "STSEXT", "PLN_STSINT", "IST_STSINT", "ABW_STSINT", "PLN_STSEXT",
                              "IST_STSEXT", "ABW_STSEXT"})
        T_PJ00020->FieldByName(QLatin1String(money))->DisplayFormat = QStringLiteral("#,###,##0.00");
    for (const QString& m : MemberMeasures)
        T_PJ00020->FieldByName(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"))->DisplayFormat =
            QStringLiteral("#,###,##0.0 %");
}

// Adds the chosen users to the project. Missing write permission, a cancelled choice or an empty
// one ends it before anything is stored.
void TPJ_ProjectUserList_Form::InsertMembers()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_PJ00020, true))
        return;
    if (!SelectUser(QString(), false, true) || LastDialogResult != DialogResult::OK || SelectedValues.isEmpty())
        return;
    // SelectedValues is shared with other user choices, so the names are copied before further
    // calls can change it.
    const QStringList users = SelectedValues;
    // The focused user is remembered by name, since LoadList reopens the table and loses the
    // position. With no rows the value stays invalid and the search at the end is skipped.
    const QVariant focused = HasRows() ? T_PJ00020->FieldByName(QStringLiteral("SYSUSR"))->Value() : QVariant();
    QStringList present;
    {
        // The inner block ends the guard before the messages below appear, so the grid is not held
        // off while the user reads them.
        const TControlsOff off(T_PJ00020);
        present = AddMembers(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, users);
    }
    // AddMembers returns the users who were members already. Choosing three users of whom one is
    // present adds two and shows one message.
    for (const QString& user : present)
        ShowMessage(TranslateFormatValue(QStringLiteral("Mitarbeiter \"%s\" bereits vorhanden."), user));
    LoadList();
    if (focused.isValid())
        T_PJ00020->Locate(QStringLiteral("SYSUSR"), focused);
}

void TPJ_ProjectUserList_Form::DeleteMembers()
{
    if (!HasRows())
        return;
    // The deletion works on the selection, while the user name passed along is that of the focused
    // row; MemberDeletionIsEmpty weighs both and can end the method without a reload.
    const int selected = Grid1View->SelectedDataSetRows().size();
    if (MemberDeletionIsEmpty(selected, T_PJ00020->FieldByName(QStringLiteral("SYSUSR"))->AsString()))
        return;
    // The row of the empty user is never deleted.
    Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true, QString(QLatin1String("")));
    LoadList();
}

// Opens the editor for the focused row, passing the raw SYSUSR. The grid is refreshed however the
// editor was closed, because the editor stores each rate as it is left and not on OK.
void TPJ_ProjectUserList_Form::EditMember()
{
    if (!HasRows())
        return;
    ShowProjectMember(this, iActivePRJNUM, T_PJ00020->FieldByName(QStringLiteral("SYSUSR"))->AsString());
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

// The three member actions are handled here; the remaining links, such as print, export and find,
// go on to the list base.
void TPJ_ProjectUserList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Insert"))
        InsertMembers();
    else if (iAnchor == QLatin1String("Edit"))
        EditMember();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteMembers();
    else
        RunListAnchor(iAnchor);
}

void TPJ_ProjectUserList_Form::keyPressEvent(QKeyEvent* event)
{
    // F5 adds members here and does not reload. It is taken before RunListKey, so the list base
    // does not get to see the key.
    if (event->key() == Qt::Key_F5) {
        RunGuarded([this] { InsertMembers(); });
        event->accept();
        return;
    }
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

// Accepting and rejecting a dialog both pass through done, which makes it the one place for the
// list's closing work; that runs before the dialog ends.
void TPJ_ProjectUserList_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}

void ShowProjectMembers(QWidget* iParent, int iPRJNUM, const QString& iCaption)
{
    // The window lives on the stack, so it and the table it owns are gone when the call returns.
    TPJ_ProjectUserList_Form form(iParent);
    form.LoadPRJNUM(iPRJNUM, iCaption);
    form.exec();
}
