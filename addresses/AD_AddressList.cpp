/*
 * Shows the tenant's addresses in a grid, narrowed by a filter panel and a name search, and opens
 * the address editor on them. The panel items, the customer/supplier part and the search words are
 * joined into one filter text, with which the table is reopened. A setting decides whether a
 * changed filter reloads the list at once or only empties it until the user asks. Links and keys
 * lead to the same few methods, and after an edit the grid is refreshed.
 */
#include "addresses/AD_AddressList.h"

#include "addresses/AD_AddressEdit.h"
#include "core/Global_Input.h"
#include "core/IBConnector.h"
#include "core/Global_Layout.h"
#include "core/Global_Settings.h"
#include "core/Start.h"
#include "core/Tenant.h"
#include "core/Translation.h"
#include "core/trControls.h"
#include "data/DB_InterbaseLocal.h"
#include "data/DB_UserRights.h"
#include "data/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/Global_Export.h"
#include "toolkit/Global_Filter.h"
#include "toolkit/Global_FilterItems.h"
#include "toolkit/Global_Print.h"
#include "toolkit/GridView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The items of the filter panel, in the panel's order.
QList<TFilterItem*> PanelItems()
{
    // Built anew on each call, so it reflects the item pointers as they are at that moment.
    QList<TFilterItem*> items = {FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
                                 FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
                                 FilterPRUEFU_1, FilterGESBER_1, FilterLNDGES_1, FilterPLZGES_1, FilterKUNLIF_1,
                                 FilterBEWERT_1, FilterATRADR_1, FilterfiATRADR_2};
    // Items that do not exist are dropped here, because the callers use the pointers without
    // checking them.
    items.removeAll(nullptr);
    return items;
}

// The items whose own condition enters the filter text (the customer/
// supplier item reaches it through the fixed-list module, the attribute
// column item not at all).
QList<TFilterItem*> QueryItems()
{
    // Derived from the panel list, so an item added there also enters the query unless it is
    // removed here.
    QList<TFilterItem*> items = PanelItems();
    items.removeAll(FilterKUNLIF_1);
    items.removeAll(FilterfiATRADR_2);
    return items;
}

} // namespace

// The parts are joined with nothing in between, so each non-empty part must bring its own leading
// "and"; an empty part leaves the text unchanged. The items must not be null.
QString AddressListFilter(const QList<TFilterItem*>& iItems, const QString& iKUNLIF, const QString& iNamePart)
{
    QString filter = MANDATFilter + PrivateFilter;
    for (const TFilterItem* item : iItems)
        filter += item->Query;
    return filter + iKUNLIF + iNamePart;
}

// Builds the window and loads it at the end. The search field and the filter items have to exist
// before the first ReloadOrCloseList, since the filter text is read from them.
TAD_AddressList_Form::TAD_AddressList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressList_Form"));
    SetCaption(TranslateText(QStringLiteral("Adressen")));
    SetMaximized(true);

    T_AD00001 = new IBTable(this);
    T_AD00001->setObjectName(QStringLiteral("T_AD00001"));
    T_AD00001->TableName = QStringLiteral("T_AD00001");
    T_AD00001->IndexFieldNames = QStringLiteral("MANDAT;ADRNUM");
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);

    PanelFilter = new QWidget(this);
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    PanelFilter->setMinimumHeight(147);
    // A layout created with a parent installs itself there, so no variable is needed.
    new QVBoxLayout(PanelFilter);
    PanelFilter->layout()->setContentsMargins(0, 0, 0, 0);
    main->addWidget(PanelFilter);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Name/Firma suchen"), this);
    EditNameFilter = new QLineEdit(this);
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    // The text typed here becomes part of the table's filter, so the field gets a check on its
    // keys.
    InstallCheckSQLKey(EditNameFilter);
    searchLabel->setBuddy(EditNameFilter);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(EditNameFilter, 1);
    main->addLayout(searchRow);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1TableView = new TGridTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    Grid1TableView->KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    // Cells are not edited in place; changes go through the editor dialog.
    Grid1TableView->SetEditing(false);
    Grid1TableView->SetMultiSelect(true);
    Grid1TableView->SetDataSource(DataSourceAddress);
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Tabelle"));
    main->addWidget(Grid1, 1);
    connect(Grid1TableView, &QAbstractItemView::doubleClicked, this, [this] { EditAddress(); });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    AdvFunctionPanel->SetColor(ColorLight);
    outer->addWidget(AdvFunctionPanel);
    AdvFunctionPanel->AddGroup(QStringLiteral("System"));
    // Without this right the System group stays without links.
    if (UserRIGEXP) {
        AdvFunctionPanel->AddLink(0, QStringLiteral("Print"), QStringLiteral("Drucken"));
        AdvFunctionPanel->AddLink(1, QStringLiteral("Export"), QStringLiteral("Exportieren"));
    }
    AdvFunctionPanel->AddGroup(QStringLiteral("Bearbeiten"));
    // The names "New", "Edit" and so on are the anchors that AdvFunctionPanelAnchorClick compares;
    // a name changed on one side only makes the link do nothing.
    AdvFunctionPanel->AddLink(9, QStringLiteral("New"), QStringLiteral("Neu"));
    AdvFunctionPanel->AddLink(10, QStringLiteral("Edit"), QStringLiteral("Ändern"));
    AdvFunctionPanel->AddLink(11, QStringLiteral("Delete"), QStringLiteral("Löschen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    // With automatic updates there is nothing to reload by hand, so the link is left out; F12
    // follows the same setting.
    if (!SettingAutoUpdateAD_AddressList)
        AdvFunctionPanel->AddLink(17, QStringLiteral("Update"), QStringLiteral("Aktualisieren"));
    AdvFunctionPanel->AddLink(18, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            [this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); });

    TGlobal_Layout_Form::SetFormStyle(this);
    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, PanelItems());
        // Hooked after CreateFilter, so posts made while the panel is being built do not load the
        // list. From then on each posted filter change does.
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { ReloadOrCloseList(); };
    }
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    TranslateForm(this);
    ReloadOrCloseList();
    EditNameFilter->setFocus();
}

// Covers a form that is destroyed without FormClose having run.
TAD_AddressList_Form::~TAD_AddressList_Form()
{
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

// Reads the current state of panel and search field on each call. If the module for the
// customer/supplier part does not exist, that part is empty.
QString TAD_AddressList_Form::BuildAddressFilter() const
{
    const QString kunlif = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->LoadQueryKUNLIF() : QString();
    return AddressListFilter(QueryItems(), kunlif, AddressSearchFilterWords(EditNameFilter->text(), SearchOptions));
}

// Always reopens the table from scratch. The grid is disabled meanwhile, so it takes no input
// while its rows are exchanged.
void TAD_AddressList_Form::LoadAddressList()
{
    iADRNUMFilter = BuildAddressFilter();
    T_AD00001->Close();
    Grid1->setEnabled(false);
    T_AD00001->Database = MainConnector.Database;
    T_AD00001->Transaction = MainConnector.Transaction;
    // Filtering is off while the text is replaced and is switched on again with the complete new
    // filter.
    T_AD00001->Filtered = false;
    T_AD00001->Filter = iADRNUMFilter;
    T_AD00001->Filtered = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_AD00001);
    TGlobal_Layout_Form::SetGridMode(Grid1TableView);
    Grid1->setEnabled(true);
}

// Called whenever the conditions change. Without automatic updates the table is closed, so the
// grid does not show rows that no longer fit the filter.
void TAD_AddressList_Form::ReloadOrCloseList()
{
    if (SettingAutoUpdateAD_AddressList)
        LoadAddressList();
    else
        T_AD00001->Close();
}

void TAD_AddressList_Form::ClearSearch()
{
    EditNameFilter->clear();
    // Focus moves to the grid, so the next Enter edits an address instead of starting a search.
    Grid1TableView->setFocus();
    ReloadOrCloseList();
}

void TAD_AddressList_Form::NewAddress()
{
    // The write right is checked here because the editor only gives up silently on a read-only
    // table.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_AD00001, true))
        return;
    OpenEditor(-1);
}

void TAD_AddressList_Form::EditAddress()
{
    // A closed or empty list has no current address; a double click or Enter then does nothing.
    if (!T_AD00001->Active() || T_AD00001->IsEmpty())
        return;
    OpenEditor(T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
}

void TAD_AddressList_Form::OpenEditor(int iADRNUM)
{
    {
        TAD_AddressEdit_Form editor(this);
        // The -1 as company makes an address created from the list a top-level one. When nothing
        // could be loaded, neither the dialog nor the refresh runs.
        if (!editor.LoadADRNUM(iADRNUM, -1, false))
            return;
        editor.exec();
    }
    // The editor commits its changes itself; the list shows them and keeps
    // the focused address.
    if (Global_DBFunctions_Form && T_AD00001->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1TableView);
}

// Receives the anchor of a clicked link; the Delete key is sent through here as well. Print,
// export and delete are skipped when the module they need does not exist, and an unknown anchor is
// ignored.
void TAD_AddressList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(Grid1, Caption());
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Start_Form ? Start_Form->LabelHeader->text() : Caption());
    } else if (iAnchor == QLatin1String("New")) {
        NewAddress();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditAddress();
    } else if (iAnchor == QLatin1String("Delete")) {
        if (Global_DBFunctions_Form && T_AD00001->Active())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1TableView, true);
    } else if (iAnchor == QLatin1String("Update")) {
        LoadAddressList();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

// The same key acts on the search field or on the grid, depending on the focus: Enter in the field
// loads the list, in the grid it opens the editor; Del clears the search or deletes the address.
void TAD_AddressList_Form::FormKeyDown(QKeyEvent* event)
{
    const bool inSearch = EditNameFilter->hasFocus();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F6:
        inSearch ? LoadAddressList() : EditAddress();
        break;
    case Qt::Key_Delete:
    case Qt::Key_F7:
        inSearch ? ClearSearch() : AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
        break;
    case Qt::Key_F5:
        NewAddress();
        break;
    case Qt::Key_F8:
        Release();
        break;
    case Qt::Key_F12:
        // With automatic updates F12 has no effect, but it is still accepted below.
        if (!SettingAutoUpdateAD_AddressList)
            LoadAddressList();
        break;
    default:
        // Returns without reaching accept(), so the base class decides what happens to other keys.
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

// Stores the window size and whether the function panel is open, which the constructor reads back
// through ReadFormSize. The base class comes last, after the filter has been released.
void TAD_AddressList_Form::FormClose()
{
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
    TForm::FormClose();
}
