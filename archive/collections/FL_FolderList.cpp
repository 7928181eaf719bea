/*
 * Builds and runs two windows over the same collection table: a working window over all
 * collections and a modal dialog for one address. Both inherit a shared part that creates the
 * table, grid, function panel and filter strip, and turns panel anchors into creating, editing,
 * deleting or reloading. The address number held there is the switch: -1 lists everything, another
 * value narrows the filter and is handed to new collections. BuildFolderList has to run before
 * loading or acting, because the table and view it creates are used without a null check.
 */
#include "archive/collections/FL_FolderList.h"

#include "archive/collections/FL_FolderColumns.h"
#include "archive/collections/FL_FolderData.h"
#include "archive/collections/FL_FolderEdit.h"
#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QKeyEvent>

TFL_FolderListPart::TFL_FolderListPart(QWidget* iWindow, int iADRNUM)
    : TListWindowBase(iWindow), m_folderWindow(iWindow), iActiveADRNUM(iADRNUM)
{
}

QList<TFilterItem*> TFL_FolderListPart::FilterItems()
{
    // Items that are null are dropped, so that LoadFolderList can read each Query without a check
    // and the strip is built from the same set.
    QList<TFilterItem*> items = {FilterFOLACT_1, FilterFOLSTA_1, FilterGSJAHR_1, FilterGESBER_1, FilterBEWERT_1};
    items.removeAll(nullptr);
    return items;
}

void TFL_FolderListPart::BuildFolderList(bool iWorkingWindow)
{
    T_FL00001 = NewFolderTable(m_folderWindow);
    auto* source = new TDataSource(T_FL00001, m_folderWindow);
    BuildListLayout();
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;FOLNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(source);
    BuildFolderColumns(Grid1View, true, iWorkingWindow);
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A double click edits only on a record row; a group row has no single collection to open.
    QObject::connect(Grid1View, &QAbstractItemView::doubleClicked, m_folderWindow,
                     Guarded([this](const QModelIndex& index) {
                         if (!index.data(GridRole::GroupRow).toBool())
                             AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
                     }));
    CreateFunctionPanel();
    AddStandardLinks();
    // The last value of the delete link is true for everyone in the address window, but only for
    // SYSDBA in the working window. DeleteFolders asks MayDeleteFolders again when the link is
    // used.
    QList<TtrFunctionPanel::TLink> links = {
        {"Bearbeiten", 8, "New", "Neu"},
        {"Bearbeiten", 9, "Edit", iWorkingWindow ? "Ändern/Elemente zeigen" : "Ändern"},
        {"Bearbeiten", 10, "Delete", "Löschen", !iWorkingWindow || LoggedInAsSYSDBA()}};
    if (iWorkingWindow)
        links << TtrFunctionPanel::TLink{"Fenster", 11, "Update", "Aktualisieren", !SettingAutoUpdateFL_FolderList};
    // The numbers stay consecutive: with the Update link at 11 the Exit link takes 12, without it
    // 11.
    links << TtrFunctionPanel::TLink{"Fenster", iWorkingWindow ? 12 : 11, "Exit", "Schliessen"};
    AdvFunctionPanel->AddLinks(links);
    CreateListFilter(FilterItems());
    FinishListWindow(1);
}

TCustomGridView* TFL_FolderListPart::ListView() const { return Grid1View; }

TDataSet* TFL_FolderListPart::ListDataSet() const { return T_FL00001; }

// The address narrows the tenant part of the filter, not the strip's queries: for address 57 the
// result of AddressFilter takes the place of MANDATFilter, for -1 MANDATFilter goes in unchanged.
void TFL_FolderListPart::LoadFolderList()
{
    QStringList queries;
    for (const TFilterItem* item : FilterItems())
        queries << item->Query;
    TProgressBarScope bar(1, AutoUpdate());
    // The table is closed and unfiltered while its filter and connection are replaced. The
    // connection is taken from MainConnector on each load, not once when the window is built.
    T_FL00001->Close();
    T_FL00001->Filtered = false;
    T_FL00001->Filter = iActiveADRNUM == -1
                            ? Collections::ListFilter(MANDATFilter, queries, ConfidentialFilter)
                            : Collections::ListFilter(Collections::AddressFilter(MANDATFilter, iActiveADRNUM),
                                                      queries, ConfidentialFilter);
    T_FL00001->Filtered = true;
    T_FL00001->Database = MainConnector.Database;
    T_FL00001->Transaction = MainConnector.Transaction;
    Global_DBFunctions_Form->IBOpenTable(T_FL00001);
    bar.NextStep();
}

// The -1 asks the editor for a new collection. In the working window iActiveADRNUM is -1 too, so
// the collection starts without an address. A list that was never opened is not refreshed.
void TFL_FolderListPart::NewFolder()
{
    if (!Global_DBFunctions_Form->IBCheckWrite(T_FL00001, true))
        return;
    if (EditFolder(m_folderWindow, iActiveADRNUM, -1) == DialogResult::OK && T_FL00001->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TFL_FolderListPart::EditFolderClick()
{
    if (!T_FL00001->Active() || T_FL00001->IsEmpty())
        return;
    const int result = EditFolder(m_folderWindow, -1, T_FL00001->FieldByName(QStringLiteral("FOLNUM"))->AsInteger());
    // The working window refreshes whatever the editor returned; the address window does so only
    // after OK.
    if (iActiveADRNUM != -1 && result != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the collection itself is stored.
    }
}

// The right is checked before the list state, so a user without it is turned away even when the
// list is closed or empty.
void TFL_FolderListPart::DeleteFolders()
{
    if (!MayDeleteFolders())
        return;
    if (T_FL00001->Active() && !T_FL00001->IsEmpty())
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

// True when the anchor was handled here; otherwise the result of RunListAnchor decides.
bool TFL_FolderListPart::RunFolderAnchor(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        NewFolder();
    else if (iAnchor == QLatin1String("Edit"))
        EditFolderClick();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteFolders();
    else
        return RunListAnchor(iAnchor);
    return true;
}

// ------------------------------------------------------------- the list

TFL_FolderList_Form::TFL_FolderList_Form(QWidget* parent) : TForm(parent), TFL_FolderListPart(this, -1)
{
    setObjectName(QStringLiteral("FL_FolderList_Form"));
    SetCaption(TranslateText(QStringLiteral("Sammelmappen")));
    SetMaximized(true);
    // Called from this constructor's body, where virtual calls already reach this class's
    // overrides; in the constructor of TFL_FolderListPart they would not.
    BuildFolderList(true);
    // Without auto update the window opens with its table closed, which is why the actions test
    // Active() first.
    if (AutoUpdate())
        LoadFolderList();
}

TFL_FolderList_Form::~TFL_FolderList_Form() = default;

bool TFL_FolderList_Form::AutoUpdate() const { return SettingAutoUpdateFL_FolderList; }

void TFL_FolderList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor) { RunFolderAnchor(iAnchor); }

void TFL_FolderList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TFL_FolderList_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}

// ------------------------------------------------ the collections of an address

TFL_FolderAddress_Form::TFL_FolderAddress_Form(QWidget* parent) : TDialogForm(parent), TFL_FolderListPart(this, -1)
{
    setObjectName(QStringLiteral("FL_FolderAddress_Form"));
    setWindowTitle(QStringLiteral("Sammelmappen"));
    BuildFolderList(false);
}

TFL_FolderAddress_Form::~TFL_FolderAddress_Form() = default;

// Meant to be called once per window: the caption is appended to the current title, so
// "Sammelmappen" becomes "Sammelmappen: A", and a second call would append again. The number must
// be set before LoadFolderList, which builds the filter from it.
void TFL_FolderAddress_Form::LoadADRNUM(const QString& iCaption, int iADRNUM)
{
    if (!iCaption.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(": ") + iCaption);
    iActiveADRNUM = iADRNUM;
    LoadFolderList();
}

void TFL_FolderAddress_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Exit"))
        close();
    else
        RunFolderAnchor(iAnchor);
}

void TFL_FolderAddress_Form::keyPressEvent(QKeyEvent* event)
{
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

// Accepting and rejecting a Qt dialog both end in done(), so the list is closed down here for
// either. The result of CloseListWindow is not used: unlike the working window, the dialog closes
// in any case.
void TFL_FolderAddress_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}

void ShowFolderAddress(QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    TFL_FolderAddress_Form form(iParent);
    form.LoadADRNUM(iCaption, iADRNUM);
    form.exec();
}
