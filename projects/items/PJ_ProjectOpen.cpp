/*
 * Shows the open operations and activities of the tenant's projects as a tree and lets the user
 * edit an item or open its project. The constructor builds the dataset, the tree, the function
 * panel and the filter, restores the stored layout and only then reads for the first time.
 * LoadItems puts the filter items' fragments into the statement and is reached from the filter,
 * the report menu, F12 and the "Update" link. SettingAutoUpdatePJ_ProjectOpen decides whether a
 * changed filter reads at once or just empties the list until the user asks. FormClose writes back
 * what the constructor restored.
 */
#include "projects/items/PJ_ProjectOpen.h"

#include "core/app/Start.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/ProjectService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_DateList.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/editors/PJ_ItemRules.h"
#include "projects/items/PJ_OpenItems.h"
#include "projects/project/PJ_ProjectValues.h"
#include "projects/project/UN_Project.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The field is used unchecked, so iField has to name a column of the statement or a calculated
// field.
QVariant OpenItemValue(TDataSet* iDataSet, const char* iField)
{
    return iDataSet->FieldByName(QLatin1String(iField))->Value();
}

} // namespace

TPJ_ProjectOpen_Form::TPJ_ProjectOpen_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectOpen_Form"));
    SetCaption(TranslateText(QStringLiteral("Offene Elemente")));
    SetMaximized(true);

    T_PJ00003 = new IBQuery(this);
    T_PJ00003->setObjectName(QStringLiteral("T_PJ00003"));
    // The handler below writes to these four fields by name in each row, so they have to exist
    // before the dataset opens.
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_REFTXT"), TFieldType::ftString, 300);
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_VERTAG"), TFieldType::ftFloat);
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_VERTAG_CircleGraph"), TFieldType::ftString, 5);
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50);
    // Works only on the dataset it is given and captures nothing of the window. It runs for each
    // row, so anything slow in here is paid once per item.
    T_PJ00003->OnCalcFields = [](TDataSet* ds) {
        const bool operation = OpenItemValue(ds, "REFPAR").toInt() == -1;
        // The address columns come from the joined project; the callback lets the shared function
        // read them from the current row.
        const QString name = ProjectAddressName([ds](const char* column) { return OpenItemValue(ds, column); });
        ds->FieldByName(QStringLiteral("CALC_REFTXT"))
            ->SetValue(OpenItemText(OpenItemValue(ds, "REFTXT").toString(), operation,
                                    OpenItemValue(ds, "PRJTXT").toString(), name));
        // Remaining days and light belong to the operations.
        const std::optional<int> remaining =
            operation ? ItemRemainingDays(OpenItemValue(ds, "ERLDAT"), OpenItemValue(ds, "ISERLE").toString(),
                                          QDate::currentDate())
                      : std::nullopt;
        // No remaining days become Null and leave the cell empty; a 0 would read as due today.
        ds->FieldByName(QStringLiteral("CALC_VERTAG"))->SetValue(remaining ? QVariant(double(*remaining)) : QVariant());
        // An activity gets an empty text and therefore no light, while an operation without a due
        // date still goes through ItemTrafficLight.
        ds->FieldByName(QStringLiteral("CALC_VERTAG_CircleGraph"))
            ->SetValue(operation ? ItemTrafficLight(remaining, OpenItemValue(ds, "VORWAR")) : QString());
        // An item without a user shows TextNone instead of an empty cell.
        const QString user = OpenItemValue(ds, "SYSUSR").toString();
        ds->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(user.isEmpty() ? TextNone : user);
    };
    DataSourceItems = new TDataSource(T_PJ00003, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    PanelFilter = MakeFilterPanel(this, column, 90);
    TreeList = new TTreeList(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->SetDataSource(DataSourceItems);
    TreeList->SetTreeFields(QStringLiteral("CALC_PITNUM"), QStringLiteral("CALC_REFPAR"), QString());
    TreeList->SetEditing(false);
    TreeList->SetCellAutoHeight(true);
    // LoadItems reads this: 1 unfolds the whole tree after each reading, any other value folds it.
    TreeList->Tag = 1;
    TreeList->BeginUpdate();
    // Columns with Shown false are created as well, just invisible, so they can be switched on
    // later without being built then. CALC_PITNUM and REFNUM share the caption "Nummer"; only
    // their field names tell them apart.
    const struct {
        const char* Field;
        const char* Caption;
        bool Shown;
        int Width;
    } columns[] = {{"CALC_REFTXT", "Element/Projekt", true, 320},
                   {"CALC_SYSUSR", "Mitarbeiter", true, 100},
                   {"ERLDAT", "Erledigt bis", true, 90},
                   {"STRDAT", "Spätestes Startdatum", true, 140},
                   {"CALC_VERTAG", "Verbleibende Tage", true, 120},
                   {"CALC_VERTAG_CircleGraph", "Verbleibende Tage (Ampel)", true, 170},
                   {"CALC_PITNUM", "Nummer", false, 80},
                   {"REFNUM", "Nummer", false, 80},
                   {"REFINF", "Info", false, 150},
                   {"VORWAR", "Vorwarnung in Tagen", false, 80},
                   {"ERFWAH", "Erfolgswahrscheinlichkeit", false, 80},
                   {"VORERL", "Vorgänger muss erledigt sein", false, 80}};
    for (const auto& c : columns) {
        // The name is made from the field, such as "TreeListERLDAT", which keeps it unique as long
        // as no field appears twice in the table.
        TGridColumn* col = TreeList->CreateColumn(QStringLiteral("TreeList") + QLatin1String(c.Field), QLatin1String(c.Field));
        col->Caption = QString::fromUtf8(c.Caption);
        col->Visible = c.Shown;
        col->Width = c.Width;
        col->Editing = false;
    }
    // Finds the column by its field, so this has to follow the loop above; the result for VORERL
    // on the next line is used unchecked.
    SetTrafficLightColumn(TreeList->ColumnByFieldName(QStringLiteral("CALC_VERTAG_CircleGraph")));
    TreeList->ColumnByFieldName(QStringLiteral("VORERL"))->Painting = int(TCellPainting::CheckBox);
    TreeList->EndUpdate();
    // Sets operations apart from their activities with the detail style of the layout. The row is
    // read by its number, because the row being painted need not be the current record.
    TreeList->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        const TField* parent = T_PJ00003->FindField(QStringLiteral("REFPAR"));
        // Activities, negative row numbers and a missing layout keep the tree's own style.
        if (!Global_Layout_Form || iRow < 0 || !parent || T_PJ00003->RowValue(iRow, parent->Index()).toInt() != -1)
            return;
        const TCellStyle& detail = Global_Layout_Form->StyleGridViewDetail;
        // clNone means that the layout sets no colour, so the row's own one stays; bold is taken
        // over in either case.
        if (detail.Color != clNone)
            oStyle.Color = ColorToQColor(detail.Color);
        oStyle.Bold = detail.Bold;
    };
    column->addWidget(TreeList, 1);
    connect(TreeList, &QAbstractItemView::doubleClicked, this, Guarded([this] { EditItem(); }));

    // The menu passes on whether a report is to be loaded, and RunReport decides from it whether
    // the list is read again.
    PopupReport = MakeReportPopup(this, [this](bool iLoad) { RunReport(iLoad); });
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    connect(AddListMenuItem(PopupExpandCollapse, "MenuExpandAll", "Alles aufklappen"), &QAction::triggered, this,
            [this] { TreeList->FullExpand(); });
    connect(AddListMenuItem(PopupExpandCollapse, "MenuCollapseAll", "Alles zuklappen"), &QAction::triggered, this,
            [this] { TreeList->FullCollapse(); });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third value of each link is the anchor that AdvFunctionPanelAnchorClick compares, so
    // both have to be changed together. Printing and exporting depend on UserRIGEXP, and "Update"
    // is offered only with the automatic update off.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "Edit", "Ändern"},
                                {"Optionen", 9, "Items", "Projekt öffnen"},
                                {"Fenster", 10, "Update", "Aktualisieren", !SettingAutoUpdatePJ_ProjectOpen},
                                {"Fenster", 11, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // Without the filter module the window still works: LoadItems passes over filter items that
    // are null and reads with the access condition alone.
    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter,
                                         {FilterPRJACT_1, FilterPRJSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterUSRGRP_1});
        // Runs after each change posted to the filter's record. With the automatic update off the
        // list is closed instead of read, so no rows stay on screen that were read with the former
        // filter.
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) {
                RunGuarded([this] {
                    if (SettingAutoUpdatePJ_ProjectOpen)
                        LoadItems();
                    else
                        T_PJ00003->Close();
                });
            };
    }
    // Puts the panel back to the opened or closed state that FormClose stored.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        // The key is made of "Forms\" and the object name and has to stay the same as in
        // FormClose; renaming the form would lose the stored settings.
        const auto reg = OpenRegistry();
        ReadFilterPanel(*reg, QStringLiteral("Forms\\") + objectName(), PanelFilter, 90);
    }
    // Needs the columns created above, as the stored layout is applied to them.
    RestoreTreeListLayout(TreeList, objectName());
    TranslateForm(this);
    SetStandardPrintLayout(windowTitle());
    // Set after the standard layout, which would otherwise overwrite these two values.
    CurrentPrintLayout.Orientation = 1;
    CurrentPrintLayout.ScaleMode = 0;
    // With the automatic update off the window opens empty.
    if (SettingAutoUpdatePJ_ProjectOpen)
        LoadItems();
}

// Gives the filter back when the window is deleted without having gone through FormClose.
TPJ_ProjectOpen_Form::~TPJ_ProjectOpen_Form()
{
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

// Reads the list anew with the present filter, connection and tenant; all three are fetched on
// each call, so a change of any of them counts from the next reading on.
void TPJ_ProjectOpen_Form::LoadItems()
{
    QStringList projectFragments;
    // These four take QueryB, the fragment written for the project's alias B. The casts are needed
    // because the items have different types and the braces want a single one.
    for (TFilterItem* item : {static_cast<TFilterItem*>(FilterPRJACT_1), static_cast<TFilterItem*>(FilterPRJSTA_1),
                              static_cast<TFilterItem*>(FilterGSJAHR_1), static_cast<TFilterItem*>(FilterGESBER_1)})
        if (item)
            projectFragments << item->QueryB;
    // The users filter gives QueryC instead, since its condition stands inside the exists over
    // alias C. Without a filter item it is empty and OpenItemsSQL leaves the exists out.
    const QString users = FilterUSRGRP_1 ? FilterUSRGRP_1->QueryC : QString();
    // An open query has to be closed before its connection and statement are replaced.
    T_PJ00003->Close();
    T_PJ00003->Database = MainConnector.Database;
    T_PJ00003->Transaction = MainConnector.Transaction;
    T_PJ00003->SetSQL(OpenItemsSQL(projectFragments, users, ProjectAccessCondition(QStringLiteral("B"))));
    // Follows SetSQL, because the parameter comes from the text of the statement.
    T_PJ00003->ParamByName(QStringLiteral("MANDAT"))->SetAsInteger(CurrentMANDAT);
    T_PJ00003->Open();
    // Brings the whole tree into one state after each reading, whichever nodes the user had opened
    // or closed before.
    if (TreeList->Tag == 1)
        TreeList->FullExpand();
    else
        TreeList->FullCollapse();
}

// Edits the selected item in the editor for its kind. Also reached by a double click, which can
// happen on an empty or closed list, hence the first check.
void TPJ_ProjectOpen_Form::EditItem()
{
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty())
        return;
    // A result of true lets the editing go on, despite the name; without the project module
    // nothing is opened.
    if (!UN_Project_Form || !UN_Project_Form->CheckProjectReadOnly(OpenItemValue(T_PJ00003, "PRJNUM").toInt()))
        return;
    const int item = OpenItemValue(T_PJ00003, "PITNUM").toInt();
    const QString text = OpenItemValue(T_PJ00003, "REFTXT").toString();
    // REFPAR -1 is an operation; everything else is an activity and goes to the other editor.
    if (OpenItemValue(T_PJ00003, "REFPAR").toInt() == -1)
        EditProjectOperation(this, item, text);
    else
        EditProjectActivity(this, item, true, text);
    // Runs after either editor without asking whether anything was saved. An item that was set to
    // done there no longer meets the statement's ISERLE = 'F'.
    Global_DBFunctions_Form->IBRefreshTree(TreeList, true);
}

// Opens the project of the selected row, no matter whether that row is an operation or an
// activity, under the same checks as EditItem.
void TPJ_ProjectOpen_Form::OpenProject()
{
    if (!T_PJ00003->Active() || T_PJ00003->IsEmpty())
        return;
    const int project = OpenItemValue(T_PJ00003, "PRJNUM").toInt();
    if (!UN_Project_Form || !UN_Project_Form->CheckProjectReadOnly(project))
        return;
    Services::Projects().EditProject(this, project, -1);
    // The project may have changed in many items at once, so the tree is refreshed as a whole and
    // not just the selected row.
    Global_DBFunctions_Form->IBRefreshTree(TreeList, true);
}

// Shows the report dialog for this window's filter and tree, to load a report when iLoad is true.
void TPJ_ProjectOpen_Form::RunReport(bool iLoad)
{
    ShowReportDialog(this, iLoad, objectName(), iFilter, {TreeList});
    // With the automatic update on, a post to the filter has already read the list through
    // AfterPost. With it off that handler only closes the list, so it is read here.
    if (iLoad && !SettingAutoUpdatePJ_ProjectOpen)
        LoadItems();
}

// Carries out a link of the function panel. The function keys come here too through FormKeyDown,
// so a link and its key do the same; an unknown anchor does nothing.
void TPJ_ProjectOpen_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Edit")) {
        EditItem();
    } else if (iAnchor == QLatin1String("Items")) {
        OpenProject();
    } else if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGridTitled(TreeList, TranslateText(QStringLiteral("Projekt-Elemente")));
    } else if (iAnchor == QLatin1String("Export")) {
        // The title is the header shown in the start window, or the window's caption when there is
        // no start window.
        if (Global_Export_Form)
            Global_Export_Form->ExportTreeList(TreeList, Start_Form ? Start_Form->LabelHeader->text() : windowTitle());
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowTreeFieldsDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        // Needs a current row, while "Find" below is content with an open dataset, even an empty
        // one.
        if (!T_PJ00003->Active() || T_PJ00003->IsEmpty())
            return;
        ShowTreeRecordDialog(TreeList, this);
    } else if (iAnchor == QLatin1String("Find")) {
        if (T_PJ00003->Active())
            ShowFindDialog(T_PJ00003, {TGlobal_Find_Form::AllFields}, TGlobal_Find_Form::AllFields, this);
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Filter")) {
        // isHidden tells only whether the panel itself was hidden, regardless of whether the
        // window is on screen, so its result is the new state to set.
        PanelFilter->setVisible(PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("Update")) {
        LoadItems();
    } else if (iAnchor == QLatin1String("Exit")) {
        // This runs inside a signal of the window's own panel, so the window must not be destroyed
        // before the call has returned.
        Release();
    }
}

void TPJ_ProjectOpen_Form::FormKeyDown(QKeyEvent* event)
{
    // F12 is the key for "Update". With the automatic update on it does nothing, but it is
    // accepted all the same and not passed on.
    if (event->key() == Qt::Key_F12) {
        if (!SettingAutoUpdatePJ_ProjectOpen)
            RunGuarded([this] { LoadItems(); });
        event->accept();
        return;
    }
    // Only the keys of links the window shows: F6, F8, F9, F10.
    const int key = event->key();
    // When RunRecordWindowKey does not handle the key, it goes on to TForm like any other key.
    if ((key == Qt::Key_F6 || key == Qt::Key_F8 || key == Qt::Key_F9 || key == Qt::Key_F10)
        && RunRecordWindowKey(event, PanelFilter,
                              [this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }))
        return;
    TForm::FormKeyDown(event);
}

// Stores size, filter and tree layout, gives the filter back and leaves the rest to TForm. The
// order matters: everything is written while the filter and the tree still exist.
void TPJ_ProjectOpen_Form::FormClose()
{
    // A second call returns here, so the settings are not written again after the filter is gone.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        // Uses the same key as the constructor and has to come before DestroyFilter, as it reads
        // the state of the filter panel.
        const auto reg = OpenRegistry();
        WriteFilterPanel(*reg, QStringLiteral("Forms\\") + objectName(), PanelFilter);
    }
    StoreTreeListLayout(TreeList, objectName());
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
    // Set before TForm::FormClose is called, so that the base class finds it when it closes the
    // window.
    FreeOnClose = true;
    // The start window's header goes back to its standard, as this window no longer fills it.
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}
