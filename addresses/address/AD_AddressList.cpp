/*
 * Runs a window that lists addresses in two views of one dataset, a banded table and cards. The
 * constructor builds dataset, views, menus and filter panel, restores the stored settings and
 * layouts, and only then loads or closes the list. A load turns the search text and the panel into
 * a filter text and a join, opens the table with just the columns the active view needs, and then
 * settles grid mode. Filter text, join, panel values and focused row of the last finished load are
 * kept, so that a stopped search can be put back. The menu and side panel actions mostly work on
 * the current record or the selected rows, and many of them refresh the list afterwards.
 */
#include "addresses/address/AD_AddressList.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/address/EX_VCard.h"
#include "core/services/InvoiceService.h"
#include "core/services/ProjectService.h"
#include "core/services/ArchiveService.h"
#include "core/services/DateEditorService.h"
#include "core/services/ToDoEditorService.h"
#include "addresses/attributes/Global_AttributeEdit.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressContacts.h"
#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressMail.h"
#include "addresses/address/AD_AddressQueries.h"
#include "core/app/Global_Bar.h"
#include "core/util/Global_Input.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "platform/registry/Registry.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/Start.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Messages.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBLongWork.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"
#include "toolkit/list/UN_Clipboard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridCardView.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <memory>
#include <optional>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Passed alike to clearing and storing the key rows and to reading the attributes, so the three
// calls must go on using one name. It is not the window's object name (AD_AddressList_Form), under
// which settings and layouts are stored.
const QString FormName = QStringLiteral("AD_AddressList");

// The items of the filter panel, in the panel's order.
QList<TFilterItem*> PanelItems()
{
    QList<TFilterItem*> items = {FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
                                 FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
                                 FilterPRUEFU_1, FilterGESBER_1, FilterLNDGES_1, FilterPLZGES_1, FilterKUNLIF_1,
                                 FilterBEWERT_1, FilterATRADR_1, FilterfiATRADR_2};
    // An item pointer can be null. Dropping those here gives callers a shorter list whose entries
    // they need not test.
    items.removeAll(nullptr);
    return items;
}

// The items whose own condition enters the filter text (the customer/
// supplier item reaches it through the fixed-list module, the attribute
// column item not at all).
QList<TFilterItem*> QueryItems()
{
    // Starts from the panel's list, so an item added to the panel enters the filter text as well
    // unless it is taken out here.
    QList<TFilterItem*> items = PanelItems();
    items.removeAll(FilterKUNLIF_1);
    items.removeAll(FilterfiATRADR_2);
    return items;
}

// The columns of the left band, then those of the second band; the postal
// addresses stand as one line in the table and on several lines on a card.
const QStringList& LeftBandFields()
{
    // Built on the first call and kept for the run, so the reference returned stays valid. The
    // order is the one in which BuildColumns creates the columns.
    static const QStringList fields = {"ADRNUM", "ANRTXT", "CALC_NameLayout", "FIRNAM", "NACNAM", "VORNAM",
                                       "NAMTIT", "STELLE", "PRIVAT", "CREUSR", "SYSDAT"};
    return fields;
}

// iCard changes nothing but the two fields of the composed postal addresses: false gives
// CALC_Address1Horz and CALC_Address2Horz, true the same two ending in Vert.
QStringList OtherFields(bool iCard)
{
    QStringList fields;
    for (const char* n : {"1", "2"}) {
        // One pass writes one postal address, first the composed field and then its six parts: for
        // "2" that is CALC_Address2Horz or CALC_Address2Vert, then ADA_02, ADB_02 and so on to
        // LNT_02.
        fields << QStringLiteral("CALC_Address%1%2").arg(QLatin1String(n), iCard ? QStringLiteral("Vert")
                                                                                  : QStringLiteral("Horz"));
        for (const char* part : {"ADA_0", "ADB_0", "PLZ_0", "ORT_0", "REG_0", "LNT_0"})
            fields << QString::fromLatin1(part) + QLatin1String(n);
    }
    // Padded to two digits, so 1 gives TEL_01 and 10 gives TEL_10; a fixed zero as in the EMA_
    // names below would make TEL_010 of the last one.
    for (int i = 1; i <= 10; ++i)
        fields << QStringLiteral("TEL_%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 4; ++i)
        fields << QStringLiteral("EMA_0%1").arg(i);
    fields << QStringList{"WEB_01", "WEB_02", "ABTTXT", "POSTXT", "KUNNUM", "LIFNUM", "ZUONUM", "STATXT",
                          "STADAT", "KATTXT", "KATCOL", "BRATXT", "GEBTXT", "BETTXT", "GESTXT", "KNZTXT",
                          "PRUTXT", "GEBTAG", "CALC_GEBTAG", "FAMSTA", "NAMPAR", "HOB_01", "KONDAT", "ERGDAT",
                          "HASPAR", "NOTICE", "PICTUR", "BEWERT", "LOOK_ATTRIB"};
    return fields;
}

// The context menu's items: object name and caption; an empty name is a line.
struct TMenuItem {
    // Becomes the object name of the action, by which MenuAction finds it and ExtrasClick tells
    // the items apart. A name changed in the table must change in both uses too.
    const char* Name;
    // Read as UTF-8 because of the umlauts, unlike the name, which is plain Latin-1.
    const char* Caption;
};
// The order here is the order in the menu, and the entries with an empty name become separators.
const TMenuItem ExtrasItems[] = {
    {"MenuNotes", "Notizen/Bilder"},
    {"MenuAttribute", "Attribute"},
    {"MenuPersons", "Mitarbeiter/Organigramm"},
    {"", ""},
    {"MenuHistory", "Historie"},
    {"MenuContacts", "Kontakte"},
    {"", ""},
    {"MenuInvoices", "Angebote und Rechnungen"},
    {"MenuTurnover", "Angebote und Rechnungen Grafik"},
    {"MenuProjects", "Projekte"},
    {"MenuFolders", "Sammelmappen"},
    {"", ""},
    {"MenuNewContact", "Neuer Kontakt"},
    {"MenuNewDate", "Neuer Termin"},
    {"MenuNewToDo", "Neue Aufgabe"},
    {"MenuNewMail", "Neue E-Mail"},
    {"MenuNewDocument", "Neues Dokument"},
    {"MenuNewPerson", "Neuer Mitarbeiter"},
    {"", ""},
    {"MenuWebSite", "Webseite öffnen"},
    {"MenuCopyAddress", "Adresse in Zwischenablage kopieren"},
};

// A new item of a menu, named for the menu's callers.
QAction* AddMenuItem(QMenu* iMenu, const QString& iName, const QString& iCaption)
{
    QAction* action = iMenu->addAction(iCaption);
    action->setObjectName(iName);
    return action;
}

// Finds an item among the menu's children. It gives null for an unknown name, and the callers use
// the result untested, so the names they pass must stand in ExtrasItems.
QAction* MenuAction(QMenu* iMenu, const char* iName)
{
    return iMenu->findChild<QAction*>(QString::fromLatin1(iName));
}

} // namespace

// The order of the steps counts: the dataset and its calculated fields come before the views that
// read it, the columns before the layouts that arrange them, and the first load last, when
// settings, layouts and buffer counts are in place.
TAD_AddressList_Form::TAD_AddressList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressList_Form"));
    SetCaption(TranslateText(QStringLiteral("Adressen")));
    SetMaximized(true);

    T_AD00001 = new IBTable(this);
    T_AD00001->setObjectName(QStringLiteral("T_AD00001"));
    T_AD00001->TableName = QStringLiteral("T_AD00001");
    // Both views use the same pair as their key, and ListColumns puts the two columns into every
    // read, whatever the view shows.
    T_AD00001->IndexFieldNames = QStringLiteral("MANDAT;ADRNUM");
    AddAddressCalcFields(T_AD00001);
    // As long as ATTRIB in dxMemATTRIB, since both take the same text.
    TField* attrib = T_AD00001->AddCalculatedField(QStringLiteral("LOOK_ATTRIB"), TFieldType::ftString, 1000);
    attrib->DisplayLabel = QStringLiteral("Attribute");
    attrib->FieldKind = TFieldKind::fkLookup;
    // Replaces the handler AddAddressCalcFields has set, so it must be assigned after that call.
    // Running calc first keeps the derived address fields filled. The lambda is mutable because
    // calc remembers the fields it has found.
    T_AD00001->OnCalcFields = [this, calc = TAddressCalcFields({QStringLiteral("ADRNUM"),
                                                                QStringLiteral("LOOK_ATTRIB")})](TDataSet* ds) mutable {
        calc(ds);
        // The indexes follow the list given to the constructor of calc: 0 is ADRNUM, 1 is
        // LOOK_ATTRIB. A dataset without ADRNUM gives an empty text, as does an address that has
        // no entry in m_attributes.
        const TField* adrnum = calc.ExtraField(0);
        calc.ExtraField(1)->SetValue(adrnum ? m_attributes.value(adrnum->AsInteger()) : QString());
    };
    DataSourceAddress = new TDataSource(T_AD00001, this);

    // Takes the attribute texts by address number. LoadListAttributes fills it together with the
    // hash m_attributes, and it is the hash that the calculated field reads for each row.
    dxMemATTRIB = new TMemTable(this);
    dxMemATTRIB->setObjectName(QStringLiteral("dxMemATTRIB"));
    dxMemATTRIB->AddField(QStringLiteral("REFNUM"), TFieldType::ftInteger);
    dxMemATTRIB->AddField(QStringLiteral("ATTRIB"), TFieldType::ftString, 1000);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* main = new QVBoxLayout;
    outer->addLayout(main, 1);

    PanelFilter = MakeFilterPanel(this, main, 147);

    // The search edit with its buttons: search, clear, options.
    const TSearchRow search = CreateSearchRow(this, main, QStringLiteral("Name/Firma suchen"), true);
    EditNameFilter = search.Edit;
    ButtonSearch = search.Search;
    ButtonClear = search.Clear;
    ButtonOptions = search.Options;
    // Works on the member SearchOptions itself, the one that the load reads and that the registry
    // functions restore and store.
    PopupFilter = CreateAddressSearchPopup(this, &SearchOptions);
    connect(ButtonSearch, &QAction::triggered, this, Guarded([this] { LoadAddressList(); }));
    connect(ButtonClear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));
    connect(ButtonOptions, &QAction::triggered, this, Guarded([this] { PopupFilter->popup(QCursor::pos()); }));

    // Hidden from the start. Its click runs the same selection as SelectCampaignAddresses, for the
    // campaign number that SelectedKAMNUM holds at that moment.
    ButtonSelectKAMNUM = new QPushButton(this);
    ButtonSelectKAMNUM->setObjectName(QStringLiteral("ButtonSelectKAMNUM"));
    ButtonSelectKAMNUM->hide();
    connect(ButtonSelectKAMNUM, &QPushButton::clicked, this, Guarded([this] { ButtonSelectKAMNUMClick(); }));

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1TableView = new TGridBandedTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    Grid1TableView->KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    Grid1TableView->SetEditing(false);
    // ButtonSelectKAMNUMClick marks many rows at once and needs this; it refuses to work while the
    // cards are shown.
    Grid1TableView->SetMultiSelect(true);
    Grid1TableView->SetDataSource(DataSourceAddress);
    Grid1CardView = new TGridCardView;
    Grid1CardView->setObjectName(QStringLiteral("Grid1CardView"));
    Grid1CardView->KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    Grid1CardView->SetEditing(false);
    Grid1CardView->SetDataSource(DataSourceAddress);
    BuildColumns();
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Tabelle"));
    Grid1->AddLevel(Grid1CardView, QStringLiteral("Karten"));
    main->addWidget(Grid1, 1);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(Grid1TableView),
                                    static_cast<QAbstractItemView*>(Grid1CardView)}) {
        // A group row stands for no single address, so a double click on one must not open the
        // editor for whatever record is current.
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (!index.data(GridRole::GroupRow).toBool())
                EditAddress();
        }));
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, Guarded([this] {
            PopupExtrasPopup();
            PopupExtras->popup(QCursor::pos());
        }));
    }
    // The other view may show columns not read so far, so these are fetched first. While the
    // constructor restores the stored tab the window is not yet visible, and grid mode is left to
    // the load.
    connect(Grid1, &TGrid::ActiveLevelChanged, this, Guarded([this] {
        ReadMissingColumns();
        if (isVisible())
            UpdateListGridMode();
    }));
    // A column shown, grouped or sorted by is read from then on.
    WhenAddressViewColumnsChange(Grid1TableView, this, [this] { ReadMissingColumns(); });
    WhenAddressViewColumnsChange(Grid1CardView, this, [this] { ReadMissingColumns(); });

    // Context menus.
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    for (const TMenuItem& item : ExtrasItems) {
        if (!*item.Name) {
            PopupExtras->addSeparator();
            continue;
        }
        // Captured by value, because the handler runs long after this loop has ended. One handler
        // serves all items and passes on the name.
        const QString name = QString::fromLatin1(item.Name);
        QAction* action = AddMenuItem(PopupExtras, name, QString::fromUtf8(item.Caption));
        connect(action, &QAction::triggered, this, Guarded([this, name] { ExtrasClick(name); }));
    }
    connect(PopupExtras, &QMenu::aboutToShow, this, Guarded([this] { PopupExtrasPopup(); }));
    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    QAction* reportOpen = AddMenuItem(PopupReport, QStringLiteral("MenuReportOpen"), QStringLiteral("Öffnen"));
    QAction* reportSave = AddMenuItem(PopupReport, QStringLiteral("MenuReportSave"), QStringLiteral("Speichern"));
    // true opens a stored report, false saves one. After an opened report the list is loaded here
    // only with automatic update off; with it on, a value posted to the filter's dataset reloads
    // the list through AfterPost. Both connections keep a copy of this lambda, since the local is
    // gone when they run.
    auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), iFilter, Views());
        if (iLoad && LastDialogResult == DialogResult::OK && !SettingAutoUpdateAD_AddressList)
            LoadAddressList();
    };
    connect(reportOpen, &QAction::triggered, this, Guarded([report] { report(true); }));
    connect(reportSave, &QAction::triggered, this, Guarded([report] { report(false); }));
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    QAction* expand = AddMenuItem(PopupExpandCollapse, QStringLiteral("MenuExpand"), QStringLiteral("Alles aufklappen"));
    QAction* collapse =
        AddMenuItem(PopupExpandCollapse, QStringLiteral("MenuCollapse"), QStringLiteral("Alles zuklappen"));
    // Works on the table's groups; if the cards are shown, the window first switches to the table,
    // so the user sees the result. The same holds for collapsing.
    connect(expand, &QAction::triggered, this, Guarded([this] {
        Grid1->SetActiveLevel(0);
        Grid1TableView->FullExpand();
    }));
    connect(collapse, &QAction::triggered, this, Guarded([this] {
        Grid1->SetActiveLevel(0);
        Grid1TableView->FullCollapse();
    }));

    // 1. Style and the side panel.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third text of a link is the name AdvFunctionPanelAnchorClick compares with; a link
    // renamed here but not there would do nothing when clicked. The last value, where there is
    // one, comes from a right, a module flag or a setting.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"System", 2, "VCard", "VCard laden"},
                                {"Ansicht", 3, "EditFields", "Anpassen"},
                                {"Ansicht", 4, "Report", "Bericht"},
                                {"Ansicht", 5, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 6, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 7, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 8, "Find", "Suchen"},
                                {"Bearbeiten", 9, "New", "Neu"},
                                {"Bearbeiten", 10, "Edit", "Ändern"},
                                {"Bearbeiten", 11, "Delete", "Löschen"},
                                {"Bearbeiten", 12, "DeleteAll", "Liste löschen", LoggedInAsSYSDBA()},
                                {"Optionen", 13, "AddressCopy", "Adresse kopieren"},
                                {"Optionen", 14, "AddressToCampaign", "In Kampagne einfügen", UserMODKAM},
                                {"Optionen", 15, "AddressToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Optionen", 16, "Extras", "Extras"},
                                {"Fenster", 17, "Update", "Aktualisieren", !SettingAutoUpdateAD_AddressList},
                                {"Fenster", 18, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // 2. The context menu by module flags.
    MenuAction(PopupExtras, "MenuInvoices")->setEnabled(UserMODFAK);
    // Module flags are applied once, here. MenuPersons and MenuNewPerson depend on the current
    // record instead and are set by PopupExtrasPopup whenever the menu opens.
    MenuAction(PopupExtras, "MenuTurnover")->setEnabled(UserMODFAK);
    MenuAction(PopupExtras, "MenuProjects")->setEnabled(UserMODPRJ);
    MenuAction(PopupExtras, "MenuFolders")->setEnabled(UserMODARC);
    MenuAction(PopupExtras, "MenuNewDocument")->setEnabled(UserMODARC);

    // 3. The filter panel; every change of a value reloads or closes the list.
    if (Global_Filter_Form) {
        // AfterPost is attached after this call, so a value posted while the filter is being
        // created could not load a list whose layouts are still to come.
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, PanelItems());
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { ReloadOrCloseList(); };
    }
    // Gives PutBackList the starting values of the panel to return to if the very first load is
    // stopped.
    KeepListState();

    // 4. Size, panel state and the list's own settings; 5. the layouts.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    ReadListSettings();
    // Reads back what FormClose stores under the same object name, laid over the columns
    // BuildColumns has made.
    RestoreGridViewLayout(Grid1TableView, objectName());
    RestoreGridViewLayout(Grid1CardView, objectName());
    // Comes after the layouts, because a layout can make columns of its own; painted earlier,
    // those would miss their look.
    SetAddressGridPainting(Grid1TableView);
    SetAddressGridPainting(Grid1CardView);

    // 6. Translation; 7. the print layout.
    TranslateForm(this);
    SetStandardPrintLayout(Caption());

    // 8. Grid mode; 9. the list.
    Grid1TableView->SetGridModeBufferCount(10);
    Grid1CardView->SetGridModeBufferCount(10);
    // A search settles with the count that decides grid mode: above the
    // limit the footer shows the limit ("> 10.000"), since counting every
    // address a common word matches takes many times that count.
    Grid1TableView->FooterSourceCount = [] {
        return TGridTableView::TSourceCount{TGridTableView::TSourceCount::Limit, 0};
    };
    ReloadOrCloseList();
    EditNameFilter->setFocus();
}

TAD_AddressList_Form::~TAD_AddressList_Form()
{
    // Covers a window deleted without passing through FormClose, which gives the filter back as
    // well.
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

// Makes a column for every field in both views; the two lists below only decide which of them are
// visible at first. A hidden column can therefore be switched on later without being created, and
// ReadMissingColumns then fetches its data.
void TAD_AddressList_Form::BuildColumns()
{
    const QStringList tableShown = {"CALC_NameLayout", "FIRNAM", "CALC_Address1Horz", "TEL_01",
                                    "TEL_04",          "HASPAR", "BEWERT"};
    const QStringList cardShown = {"ANRTXT", "CALC_NameLayout", "FIRNAM", "CALC_Address1Vert", "TEL_01", "TEL_04",
                                   "HASPAR", "NOTICE",          "PICTUR", "BEWERT",            "CREUSR"};
    // The loop puts LeftBandFields into band 0 and all other fields into band 1, so there must be
    // as many bands here as lists there.
    Grid1TableView->Bands = {TGridBand{}, TGridBand{}};
    Grid1TableView->BeginUpdate();
    int band = 0;
    for (const QStringList& fields : {LeftBandFields(), OtherFields(false)}) {
        for (const QString& field : fields) {
            // Named after view and field, for example Grid1TableViewFIRNAM. The view must
            // therefore have its object name before this method runs.
            TGridColumn* c = Grid1TableView->CreateColumn(Grid1TableView->objectName() + field, field);
            c->BandIndex = band;
            c->Visible = tableShown.contains(field);
            if (field == QLatin1String("CALC_NameLayout"))
                Grid1TableView->SetSortOrder(c, TGridSortOrder::Ascending);
        }
        ++band;
    }
    Grid1TableView->Bands[0].Fixed = true;
    // The footer counts the listed addresses, every group its addresses.
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1TableView->FooterSummaryItems = {{QStringLiteral("CALC_NameLayout"), TGridSummaryKind::Count, countFormat}};
    Grid1TableView->GroupSummaryItems = {{QStringLiteral("ADRNUM"), TGridSummaryKind::Count, countFormat}};
    // The two summary lists are assigned as plain members, so the view has to be told of their new
    // contents.
    Grid1TableView->SummariesChanged();
    Grid1TableView->EndUpdate();
    Grid1CardView->BeginUpdate();
    // The same fields in the same order as in the table, without bands and with the postal
    // addresses on several lines.
    for (const QString& field : LeftBandFields() + OtherFields(true)) {
        TGridColumn* c = Grid1CardView->CreateColumn(Grid1CardView->objectName() + field, field);
        c->Visible = cardShown.contains(field);
    }
    Grid1CardView->SetCardBorderWidth(1);
    Grid1CardView->SetRowAutoHeight(true);
    Grid1CardView->SetHideEmptyRows(true);
    // The salutation heads the card.
    if (TGridColumn* c = Grid1CardView->ColumnByFieldName(QStringLiteral("ANRTXT")))
        Grid1CardView->MoveColumn(c, 0);
    Grid1CardView->EndUpdate();
    SetAddressColumnCaptions(Grid1TableView);
    SetAddressColumnCaptions(Grid1CardView);
}

QList<QObject*> TAD_AddressList_Form::Views() const { return {Grid1TableView, Grid1CardView}; }

// Gives Forms\AD_AddressList_Form. With another object name the window would look in a new section
// and no longer find the settings users have stored.
QString TAD_AddressList_Form::WindowSection() const { return QStringLiteral("Forms\\") + objectName(); }

// The counterpart of WriteListSettings: both must use the same section and value names. The popup
// is brought in line only after the options are read, since it shows what SearchOptions holds.
void TAD_AddressList_Form::ReadListSettings()
{
    const auto reg = OpenRegistry();
    const QString section = WindowSection();
    ReadFilterPanel(*reg, section, PanelFilter, 147);
    ReadAddressSearchOptions(*reg, section, SearchOptions);
    ShowAddressSearchOptions(PopupFilter, SearchOptions);
    // Only 1 means the cards; a missing value and any other number, say 7, open the table.
    const int tab = ReadRegInteger(*reg, section, QStringLiteral("ActiveTab"), 0);
    Grid1->SetActiveLevel(tab == 1 ? 1 : 0);
}

// Stores panel, search options and active view. The column layouts are stored apart from this, in
// FormClose.
void TAD_AddressList_Form::WriteListSettings()
{
    const auto reg = OpenRegistry();
    const QString section = WindowSection();
    WriteFilterPanel(*reg, section, PanelFilter);
    WriteAddressSearchOptions(*reg, section, SearchOptions);
    WriteRegInteger(*reg, section, QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
}

// Runs each time the window is shown, so the search edit has the focus again after the window was
// hidden, not only after it was built.
void TAD_AddressList_Form::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    EditNameFilter->setFocus();
}

QString TAD_AddressList_Form::BuildAddressFilter() const
{
    // The search text reaches the table in two ways: as words in the filter text here, and as the
    // join LoadAddressList makes from the same edit and the same options. A change to one way has
    // to fit the other.
    return BuildAddressFilter(AddressSearchFilterWords(EditNameFilter->text(), SearchOptions));
}

// Takes the words ready made and adds the conditions of the panel's items. The customer/supplier
// condition comes from its own module and is empty while that module does not exist.
QString TAD_AddressList_Form::BuildAddressFilter(const QString& iNameFilter) const
{
    const QString kunlif = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->LoadQueryKUNLIF() : QString();
    return AddressListFilter(QueryItems(), kunlif, iNameFilter);
}

// Builds filter text, attributes and join for the current panel and search text, reopens the
// table, and then either keeps the new state or puts the old one back. A cancelled statement
// arrives as an EIBError and is told from a real database error, which is thrown on. Called by the
// search button, the automatic update and the keys.
void TAD_AddressList_Form::LoadAddressList()
{
    // A search of more items than the list's statement can take in good
    // time is not started: the list and the text stay as they are.
    if (AddressSearchWords(EditNameFilter->text()).size() > AddressSearchMaxWords) {
        ShowMessage(TranslateFormatValue(
            QStringLiteral("Die Suche nimmt höchstens %s Suchbegriffe (durch Komma getrennt)."), AddressSearchMaxWords));
        return;
    }
    // A search of many words shows the progress window, with "Abbrechen":
    // such a search can take long. Otherwise it stays hidden on automatic
    // update; there it is made only where it already stands (another work's
    // window, which the search then serves).
    const bool longSearch = EditNameFilter->text().count(QLatin1Char(',')) + 1 > LongSearchWords;
    // The words are counted by commas in the raw text: "a,b,c" has two commas and counts as three,
    // an empty text as one. Of the two objects below exactly one is made: the wait cursor for a
    // short search on automatic update without a progress window, otherwise the progress scope.
    std::optional<TProgressBarScope> bar;
    std::optional<TWaitCursor> wait;
    if (!SettingAutoUpdateAD_AddressList || longSearch || Global_Bar_Form)
        bar.emplace(2, SettingAutoUpdateAD_AddressList);
    else
        wait.emplace();
    // What the list shows now comes back when the load is stopped.
    const QString previousFilter = iADRNUMFilter;
    // State and place have to be taken before the table is closed further down; PutBackList needs
    // both.
    const bool wasOpen = T_AD00001->Active();
    const TRowPlace previousPlace = T_AD00001->Place();
    // Must be set before LoadListAttributes, which stores its key rows by this text. With the old
    // text still in place the attribute column would be filled for the addresses of the previous
    // list.
    iADRNUMFilter = BuildAddressFilter();
    LoadListAttributes();
    // Both views wait in grid mode until the rows are counted: a sorted view
    // would otherwise fetch every row of a large result as the table opens.
    Grid1TableView->SetGridMode(true, MainConnector.MaxRecords);
    Grid1CardView->SetGridMode(true, MainConnector.MaxRecords);
    // A long search can be stopped from the progress window.
    const bool withBar = Global_Bar_Form && MainConnector.Database && (Global_Bar_Form->isVisible() || longSearch);
    // Without the progress window no event comes between closing the list
    // and opening it again: its views are reset once, to the new rows, not
    // first to the closed list.
    std::optional<TControlsOff> quiet;
    if (!withBar)
        quiet.emplace(T_AD00001);
    T_AD00001->Close();
    // Assigned while the table is closed, and on every load, so a list built before the connection
    // existed gets it with the next load.
    T_AD00001->Database = MainConnector.Database;
    T_AD00001->Transaction = MainConnector.Transaction;
    bool cancelled = false;
    TAddressSearchJoin join;
    {
        // Ends with this block, so it is gone before PutBackList starts a long work of its own.
        // The join is declared outside because it is kept after success.
        std::unique_ptr<IBLongWork> work;
        if (withBar) {
            work = std::make_unique<IBLongWork>(MainConnector.Database);
            // The window serves the progress window meanwhile: the list
            // takes no input until the search is done. (Without it no input
            // comes between; disabling would only repaint the whole list.)
            Grid1->setEnabled(false);
            // The button holds a bare pointer to the work, which is valid only inside this block.
            // That is why the button is disabled at the end of the block, while the work still
            // exists.
            Global_Bar_Form->ShowCancel([w = work.get()] { w->Cancel(); });
            Global_Bar_Form->show();
            Global_Bar_Form->raise();
        } else if (MainConnector.Database) {
            // Longer than a moment, the search shows the progress window
            // with "Abbrechen" all the same.
            work = std::make_unique<IBLongWork>(MainConnector.Database, IBLongWork::ShownWhenLong);
        }
        try {
            // Stands inside the try because it works on the database like the open itself, so a
            // stop during either step ends in the same way.
            join = AddressSearchJoin(MainConnector.Transaction, CurrentMANDAT,
                                     AddressSearchWords(EditNameFilter->text()), SearchOptions, &m_searchStatements);
            OpenAddressTable(iADRNUMFilter, join);
            if (bar)
                bar->NextStep();
        } catch (const EIBError& e) {
            if (!IBIsCancelled(e))
                throw;
            cancelled = true;
        }
        // "Abbrechen" clicked while the last statement ended: the search is
        // stopped all the same.
        if (work && work->Cancelled())
            cancelled = true;
        if (Global_Bar_Form && Global_Bar_Form->ButtonCancel)
            Global_Bar_Form->ButtonCancel->setEnabled(false);
    }
    if (cancelled) {
        // The list and its panel show what they showed before, on the same
        // address; the search text stays.
        iADRNUMFilter = previousFilter;
        // The filter text is put back first, because PutBackList opens the table and stores the
        // key rows with it.
        PutBackList(wasOpen, previousPlace);
    } else {
        // Only a finished load becomes the state to fall back on. A stopped one leaves the join
        // and the panel values of the load before it untouched.
        m_loadedJoin = join;
        KeepListState();
    }
    // Decided before the views hear of the new rows (without the progress
    // window): a small result is arranged in the one reset they get.
    UpdateListGridMode();
    quiet.reset();
    Grid1->setEnabled(true);
    // The second of the two steps the scope was made for; the first follows the open and is not
    // reached by a search stopped by an error.
    if (bar)
        bar->NextStep();
    if (cancelled) {
        // The progress window goes first: the notice stands alone.
        bar.reset();
        ShowMessage(TranslateText(QStringLiteral("Die Suche wurde abgebrochen.")));
    }
}

// Expects iADRNUMFilter and m_loadedJoin to hold the earlier state already, and brings panel,
// attributes, rows and focus back to it. A list that was closed before ends closed again.
void TAD_AddressList_Form::PutBackList(bool iOpen, const TRowPlace& iPlace)
{
    // Comes before the attributes are read, since LoadListAttributes takes the chosen attributes
    // from a filter item. It also makes the panel agree with the rows again.
    if (Global_Filter_Form && iFilter && m_loadedFilterValues)
        Global_Filter_Form->RestoreFilterValues(iFilter, *m_loadedFilterValues);
    T_AD00001->Close();
    if (!iOpen)
        return;
    try {
        // Longer than a moment, the progress window shows again; stopped
        // again, the list stays as far as it came.
        IBLongWork work(MainConnector.Database, IBLongWork::ShownWhenLong);
        // The stopped load has already replaced m_attributes for its own filter text, so the texts
        // are read once more for the old one.
        LoadListAttributes();
        OpenAddressTable(iADRNUMFilter, m_loadedJoin);
        // Possible only with the rows open again; iPlace was taken before the stopped load closed
        // the table.
        T_AD00001->ReturnToPlace(iPlace);
    } catch (const EIBError& e) {
        if (!IBIsCancelled(e))
            throw;
    }
}

// Records the panel's values as those belonging to what the list shows now. Called at the start,
// after a finished load and when the list is closed, but not after a stopped search.
void TAD_AddressList_Form::KeepListState()
{
    if (!Global_Filter_Form || !iFilter)
        return;
    // Made at the first call and overwritten from then on; while it is null, PutBackList leaves
    // the panel alone.
    if (!m_loadedFilterValues)
        m_loadedFilterValues = std::make_unique<TFilterValues>();
    *m_loadedFilterValues = Global_Filter_Form->FilterValues(iFilter);
}

// The parameter iFilter hides the member of the same name: in here it is the filter text, not the
// filter object of the panel. Used for a new load and for putting back the old list, so both open
// the table in the same way.
void TAD_AddressList_Form::OpenAddressTable(const QString& iFilter, const TAddressSearchJoin& iJoin)
{
    T_AD00001->Close();
    // Chosen while the table is closed, so the open reads just these columns; others follow
    // through ReadMissingColumns when a view needs them.
    T_AD00001->SelectColumns = ListColumns();
    // Switched off while join and filter text are exchanged and on again afterwards, so the two
    // take effect together.
    T_AD00001->Filtered = false;
    SetAddressSearchJoin(T_AD00001, iJoin);
    T_AD00001->Filter = iFilter;
    T_AD00001->Filtered = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_AD00001);
    // Has to follow the open, because the labels go to the fields of an open dataset; the captions
    // of the views come after the labels.
    SetAddressDisplayLabels(T_AD00001);
    SetColumnCaptions(Grid1TableView);
    SetColumnCaptions(Grid1CardView);
}

// Collects what the next open must read: some columns the window itself always needs, then those
// of the active view. The other view's columns are left out until it becomes active.
QStringList TAD_AddressList_Form::ListColumns() const
{
    // The key; PARNUM and HASPAR for the context menu, the name its windows
    // take as caption (CALC_Name).
    QStringList columns = {QStringLiteral("MANDAT"), QStringLiteral("ADRNUM"), QStringLiteral("PARNUM"),
                           QStringLiteral("HASPAR")};
    columns << AddressCalcFieldColumns(QStringLiteral("CALC_Name"));
    // The attribute column takes its text by the address number.
    const QHash<QString, QStringList> own = {{QStringLiteral("LOOK_ATTRIB"), {QStringLiteral("ADRNUM")}}};
    // Skips names already in the list without regard to case. With the attribute column shown, for
    // example, the view asks for ADRNUM, which is there already, and nothing is added.
    for (const QString& c : AddressViewColumns(Grid1->ActiveView(), own))
        if (!columns.contains(c, Qt::CaseInsensitive))
            columns << c;
    return columns;
}

// Returns false only when the user stopped the reading, so a caller that needs the columns must
// not go on then. iAll asks for every column of the address instead of those in use.
bool TAD_AddressList_Form::ReadMissingColumns(bool iAll)
{
    // A change of columns is reported after the event loop's turn and can arrive when the window
    // is already closed. Nothing is reopened then.
    if (m_closed)
        return true;
    // The active view goes first in the list below, because the focus of the first view follows
    // when the table is reopened.
    TCustomGridView* active = Grid1->ActiveView();
    TCustomGridView* other = active == Grid1TableView ? static_cast<TCustomGridView*>(Grid1CardView)
                                                      : static_cast<TCustomGridView*>(Grid1TableView);
    try {
        // An empty list means every column here, not none.
        ReadAddressColumns(T_AD00001, iAll ? QStringList() : ListColumns(), {active, other});
    } catch (const EIBError& e) {
        if (!IBIsCancelled(e))
            throw;
        ShowMessage(TranslateText(QStringLiteral("Der Vorgang wurde abgebrochen.")));
        return false;
    }
    return true;
}

// Runs when a panel value is posted, when the search is cleared and at the end of the constructor.
// With automatic update off the list is closed, so no rows stay that the panel may no longer
// describe, until the user starts a load.
void TAD_AddressList_Form::ReloadOrCloseList()
{
    if (SettingAutoUpdateAD_AddressList) {
        LoadAddressList();
    } else {
        T_AD00001->Close();
        // The closed list goes with the panel as it is now.
        KeepListState();
    }
}

namespace {
// The procedure takes the field list as one text of at most 2000 characters.
constexpr int MaxAttributeFieldList = 2000;
} // namespace

// Joins the names with commas and stops at the first one that does not fit; a shorter name after
// it is not tried. The user is told how many made it, and the caller gets the shortened list.
QString ListAttributeFields(const QStringList& iFields)
{
    QString list;
    for (const QString& field : iFields) {
        // The length is tested with the comma included. Names of 1200 and 799 characters give 1200
        // + 1 + 799 = 2000 and fit; with 800 it is 2001, the second is left out and the message
        // names 1. If the first name alone is too long, the message names 0 and the list stays
        // empty.
        const QString longer = list.isEmpty() ? field : list + QLatin1Char(',') + field;
        if (longer.size() > MaxAttributeFieldList) {
            ShowMessage(TranslateFormatValue(
                QStringLiteral("Zu viele Attribute für die Liste gewählt: die Spalte \"Attribute\" zeigt nur die "
                               "ersten %s."),
                list.isEmpty() ? 0 : int(list.count(QLatin1Char(',')) + 1)));
            break;
        }
        list = longer;
    }
    return list;
}

// Fills the texts behind the attribute column for the addresses of iADRNUMFilter. It must run
// before the rows are read, because each row takes its text from m_attributes when its calculated
// fields are filled.
void TAD_AddressList_Form::LoadListAttributes()
{
    // Both stores are emptied before the test below, so a list without chosen attributes shows an
    // empty column and not the texts of the load before.
    dxMemATTRIB->Close();
    m_attributes.clear();
    if (!FilterfiATRADR_2 || FilterfiATRADR_2->Values.isEmpty() || !MainConnector.Transaction)
        return;
    dxMemATTRIB->Open();
    // Old key rows go before new ones are stored; otherwise those of the previous list would still
    // stand beside them when the attributes are read under the same name.
    ClearListKeys();
    StoreListKeys();
    const QString fields = ListAttributeFields(FilterfiATRADR_2->Values);
    // Should an address number come twice, the hash keeps the later text, while the memory table
    // takes both rows.
    for (const auto& [refnum, text] : ReadListAttributes(MainConnector.Transaction, CurrentMANDAT, FormName, fields)) {
        dxMemATTRIB->Append();
        dxMemATTRIB->FieldByName(QStringLiteral("REFNUM"))->SetValue(refnum);
        dxMemATTRIB->FieldByName(QStringLiteral("ATTRIB"))->SetValue(text);
        dxMemATTRIB->Post();
        m_attributes.insert(refnum, text);
    }
}

// Also called when the window closes, possibly before there was a connection; without a
// transaction there is nothing to do.
void TAD_AddressList_Form::ClearListKeys()
{
    if (!MainConnector.Transaction)
        return;
    ClearAddressListKeys(MainConnector.Transaction, CurrentMANDAT, FormName);
}

// Does not test the transaction itself; LoadListAttributes has done so before it calls this.
void TAD_AddressList_Form::StoreListKeys()
{
    StoreAddressListKeys(MainConnector.Transaction, FormName, iADRNUMFilter);
}

// Decides grid mode for the view on show and parks the hidden one in grid mode. Both views are
// held in an update meanwhile, so the change appears in one step.
void TAD_AddressList_Form::UpdateListGridMode()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Grid1TableView->BeginUpdate();
    Grid1CardView->BeginUpdate();
    // Also when the counting is stopped or fails.
    struct Done {
        TAD_AddressList_Form* f;
        // Undoes the steps in the reverse order of their start, on every way out of the method.
        ~Done()
        {
            f->Grid1CardView->EndUpdate();
            f->Grid1TableView->EndUpdate();
            QApplication::restoreOverrideCursor();
        }
    } done{this};
    // Only the shown view goes through the deciding call. The hidden one is kept in grid mode up
    // to the record limit, so that its own sorting does not fetch every row of a large result.
    if (Grid1->ActiveLevel() == 0) {
        Grid1CardView->SetGridModeBufferCount(10);
        Grid1CardView->SetGridMode(true, MainConnector.MaxRecords);
        TGlobal_Layout_Form::SetGridMode(Grid1TableView);
    } else {
        Grid1TableView->SetGridModeBufferCount(10);
        Grid1TableView->SetGridMode(true, MainConnector.MaxRecords);
        TGlobal_Layout_Form::SetGridMode(Grid1CardView);
    }
}

// The order of the tests matters: a closed table is not asked whether it is empty.
bool TAD_AddressList_Form::HasCurrent() const { return T_AD00001->Active() && !T_AD00001->IsEmpty(); }

// With automatic update the whole list for the panel's values comes back; without it the list is
// closed. The focus moves to the view first, so Return and Delete then act on the list and no
// longer on the search.
void TAD_AddressList_Form::ClearSearch()
{
    EditNameFilter->clear();
    Grid1->ActiveView()->Site()->setFocus();
    ReloadOrCloseList();
}

// Shows stored changes without a new search: filter text and join stay as they are. A closed list
// stays closed.
void TAD_AddressList_Form::RefreshList()
{
    if (!Global_DBFunctions_Form || !T_AD00001->Active())
        return;
    try {
        // Before the refresh, since the refreshed rows take their attribute text from what is read
        // here.
        LoadListAttributes();
        Global_DBFunctions_Form->IBRefreshGrid(qobject_cast<QAbstractItemView*>(Grid1->ActiveView()->Site()));
    } catch (...) {
        // The list shows what it has; the change itself is stored.
    }
}

void TAD_AddressList_Form::NewAddress()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_AD00001, true))
        return;
    // -1 for both numbers: there is no address yet and no company it would belong to.
    OpenEditor(-1, -1);
}

// Does nothing on a closed or empty list, so the double click and the keys can call it without a
// test.
void TAD_AddressList_Form::EditAddress()
{
    if (!HasCurrent())
        return;
    OpenEditor(T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), -1);
}

// Needs a current record, which ExtrasClick has tested before. For a company with number 120 the
// editor is opened with -1 and 120: a new address that belongs to 120.
void TAD_AddressList_Form::NewPerson()
{
    // The record is a person already, and a person cannot have persons below it.
    if (T_AD00001->FieldByName(QStringLiteral("HASPAR"))->AsString() == QLatin1String("T")) {
        ShowMessage(TranslateText(QStringLiteral("Bei Mitarbeitern nicht möglich.")));
        return;
    }
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_AD00001, true))
        return;
    OpenEditor(-1, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
}

void TAD_AddressList_Form::OpenEditor(int iADRNUM, int iPARNUM)
{
    {
        // The inner block destroys the editor before the list is refreshed. If the address cannot
        // be loaded, neither the dialog nor the refresh takes place; after the dialog the refresh
        // runs whatever way it was closed.
        TAD_AddressEdit_Form editor(this);
        if (!editor.LoadADRNUM(iADRNUM, iPARNUM, false))
            return;
        editor.exec();
    }
    // The editor commits its changes itself; the list shows them and keeps
    // the focused address.
    RefreshList();
}

// Needs an open table but not a current record. If the user stops the reading of the missing
// columns, the dialog does not open, since it would search only part of the address.
void TAD_AddressList_Form::ShowFind()
{
    if (!T_AD00001->Active())
        return;
    // "Alle Felder" searches every column of the address.
    if (!ReadMissingColumns(true))
        return;
    ShowFindDialog(T_AD00001,
                   {TGlobal_Find_Form::AllFields, QStringLiteral("CALC_NameLayout"),
                    QStringLiteral("CALC_Address1Horz"), QStringLiteral("CALC_Address2Horz"),
                    QStringLiteral("ADRNUM")},
                   TGlobal_Find_Form::AllFields, this);
}

// Carries out a side panel link by its name; FormKeyDown uses the same names for its keys. An
// unknown name does nothing.
void TAD_AddressList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    TCustomGridView* view = Grid1->ActiveView();
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGrid(Grid1);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Start_Form ? Start_Form->LabelHeader->text() : Caption());
    } else if (iAnchor == QLatin1String("VCard")) {
        if (!EX_VCard_Form)
            return;
        // Set for the time of the import only, so the shared window does not keep a pointer to a
        // list that may be closed later.
        EX_VCard_Form->Owner = this;
        EX_VCard_Form->ImportVCard();
        EX_VCard_Form->Owner = nullptr;
        RefreshList();
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowFieldsDialog(view, this);
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Filter")) {
        // Asks for the panel's own hidden flag, which does not depend on whether the window around
        // it is visible at the moment.
        PanelFilter->setVisible(PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!HasCurrent())
            return;
        // The viewer shows the hidden columns' values too.
        if (ReadMissingColumns(true))
            ShowRecordDialog(view, this);
    } else if (iAnchor == QLatin1String("Find")) {
        ShowFind();
    } else if (iAnchor == QLatin1String("New")) {
        NewAddress();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditAddress();
    } else if (iAnchor == QLatin1String("Delete")) {
        // The question is made from the keys about to be deleted, so its text can depend on the
        // addresses concerned. The lambda captures nothing, as connection and tenant are global.
        if (Global_DBFunctions_Form && T_AD00001->Active())
            Global_DBFunctions_Form->IBDeleteFromGrid(
                qobject_cast<QAbstractItemView*>(view->Site()),
                TGlobal_DBFunctions_Form::DeleteQuestion([](const QVariantList& keys) {
                    return AddressDeleteQuestion(MainConnector.Transaction, CurrentMANDAT, keys);
                }));
    } else if (iAnchor == QLatin1String("DeleteAll")) {
        if (Global_DBFunctions_Form && T_AD00001->Active() &&
            Global_DBFunctions_Form->IBDeleteByFilter(QStringLiteral("T_AD00001"), T_AD00001->Filter))
            RefreshList();
    } else if (iAnchor == QLatin1String("AddressCopy")) {
        if (!HasCurrent())
            return;
        // Two different copies: the address numbers go to the program's own address clipboard, and
        // where the view is a table its selected rows are copied too.
        CopyAddressNumbers(view);
        if (auto* table = dynamic_cast<TGridTableView*>(view))
            table->CopySelectionToClipboard();
    } else if (iAnchor == QLatin1String("AddressToCampaign")) {
        AddGridAddressesToCampaignDialog(this, view);
    } else if (iAnchor == QLatin1String("AddressToFolder")) {
        AddGridRecordsToFolder(this, QStringLiteral("ADR"), QStringLiteral("ADRNUM"), view);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtrasPopup();
        PopupExtras->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Update")) {
        LoadAddressList();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

// Called before the menu is shown. Without a current record the items keep their last state, which
// does no harm because ExtrasClick tests for the record again.
void TAD_AddressList_Form::PopupExtrasPopup()
{
    if (!HasCurrent())
        return;
    // -1 marks an address that belongs to no other. Only such an address can have persons, so the
    // two items are off for everything else.
    const bool topLevel = T_AD00001->FieldByName(QStringLiteral("PARNUM"))->AsInteger() == -1;
    MenuAction(PopupExtras, "MenuPersons")->setEnabled(topLevel);
    MenuAction(PopupExtras, "MenuNewPerson")->setEnabled(topLevel);
}

// Works on the current record. One group of items reads the address afresh with all its columns,
// the others get by with the columns ListColumns always includes: number, name, PARNUM and HASPAR.
void TAD_AddressList_Form::ExtrasClick(const QString& iItem)
{
    if (!HasCurrent())
        return;
    // Tested before the address is read and copied, so a refused document leaves the user's
    // clipboard as it was.
    if (iItem == QLatin1String("MenuNewDocument") && Global_DBFunctions_Form &&
        Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
        return;
    if (iItem == QLatin1String("MenuNewMail") || iItem == QLatin1String("MenuWebSite") ||
        iItem == QLatin1String("MenuCopyAddress") || iItem == QLatin1String("MenuNewDocument")) {
        // The list reads only the columns it shows; these take the whole
        // address.
        const std::unique_ptr<IBTable> address =
            OpenAddressRow(T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
        // This lambda and the next hold the freshly read record by reference; they are used only
        // in this block, as long as the record lives. Neither may be called before the test for an
        // empty result below.
        auto text = [&address](const char* field) {
            return address->FieldByName(QString::fromLatin1(field))->AsString();
        };
        auto number = [&address](const char* field) {
            return address->FieldByName(QString::fromLatin1(field))->AsInteger();
        };
        if (address->IsEmpty()) {
            // Deleted at another workplace since the list was read.
            ShowMessage(TranslateText(QStringLiteral("Die Adresse existiert nicht mehr.")));
            return;
        }
        if (iItem == QLatin1String("MenuNewMail")) {
            const QString mails[4] = {text("EMA_01"), text("EMA_02"), text("EMA_03"), text("EMA_04")};
            WriteMailToAddress(ChosenMailAddress(number("ELY_01"), mails), text("VORNAM"), text("NACNAM"), false);
        } else if (iItem == QLatin1String("MenuWebSite")) {
            OpenAddressWebSite(ChosenWebAddress(number("WLY_01"), text("WEB_01"), text("WEB_02")));
        } else {
            CopyDataSetAddressToClipboard(address.get());
            // The new document's template takes the address from there.
            if (iItem == QLatin1String("MenuNewDocument"))
                Services::Archive().NewDocument(this, QStringLiteral("ADR"), number("ADRNUM"), QString(), -1);
        }
    } else if (iItem == QLatin1String("MenuNewPerson")) {
        NewPerson();
    } else if (iItem == QLatin1String("MenuNewContact")) {
        // Refreshed only when the contact was stored; a cancelled dialog leaves the list as it is.
        if (ShowNewAddressContact(this, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger())
            == DialogResult::OK)
            RefreshList();
    } else if (iItem == QLatin1String("MenuNewDate")) {
        TDateEditRequest request;
        request.ADRNUM = {T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger()};
        Services::DateEditor().EditDate(this, request);
    } else if (iItem == QLatin1String("MenuNewToDo")) {
        TToDoEditRequest request;
        request.ADRNUM = {T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger()};
        Services::ToDoEditor().EditToDo(this, request);
    } else if (iItem == QLatin1String("MenuNotes")) {
        ShowInfoWindow(this, QStringLiteral("T_AD00003"), QStringLiteral("T_AD00002"), QStringLiteral("ADRNUM"),
                       T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
    } else if (iItem == QLatin1String("MenuHistory") || iItem == QLatin1String("MenuContacts")
               || iItem == QLatin1String("MenuPersons")) {
        // Number and name are taken once, before the window opens. The three windows differ only
        // in the function handed over, and the list is refreshed after each of them.
        const int adrnum = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
        const QString name = T_AD00001->FieldByName(QStringLiteral("CALC_Name"))->AsString();
        if (iItem == QLatin1String("MenuHistory"))
            OpenAddressWindow(ShowAddressHistoryWindow, this, name, adrnum);
        else if (iItem == QLatin1String("MenuContacts"))
            OpenAddressWindow(ShowAddressContactsWindow, this, name, adrnum);
        else
            OpenAddressWindow(ShowPersonListWindow, this, name, adrnum);
        RefreshList();
    } else if (iItem == QLatin1String("MenuAttribute")) {
        // A true result is what asks for the refresh, which also reads the attribute texts again
        // for the column.
        if (EditAttributeValues(this, false, T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger()))
            RefreshList();
    } else if (iItem == QLatin1String("MenuInvoices")) {
        Services::Invoices().ShowAddressInvoices(this, T_AD00001->FieldByName(QStringLiteral("CALC_Name"))->AsString(),
                                                 T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
    } else if (iItem == QLatin1String("MenuProjects")) {
        Services::Projects().ShowAddressProjects(this, T_AD00001->FieldByName(QStringLiteral("CALC_Name"))->AsString(),
                                                 T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
        // LastDialogResult is shared, and code such as the report menu reads it after a dialog.
        // Setting it back leaves no OK behind from something confirmed inside that window. The
        // same holds for the next two branches.
        LastDialogResult = DialogResult::Cancelled;
    } else if (iItem == QLatin1String("MenuTurnover")) {
        Services::Invoices().ShowAddressTurnover(this, T_AD00001->FieldByName(QStringLiteral("CALC_Name"))->AsString(),
                                                 T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
        LastDialogResult = DialogResult::Cancelled;
    } else if (iItem == QLatin1String("MenuFolders")) {
        Services::Archive().ShowFolderAddress(this, T_AD00001->FieldByName(QStringLiteral("CALC_Name"))->AsString(),
                                              T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger());
        LastDialogResult = DialogResult::Cancelled;
    }
}

// The number has to be stored first, because the button's handler takes it from the member.
void TAD_AddressList_Form::SelectCampaignAddresses(int iKAMNUM)
{
    SelectedKAMNUM = iKAMNUM;
    ButtonSelectKAMNUMClick();
}

// Selects those rows of the table whose address belongs to the campaign SelectedKAMNUM. The cards
// are refused with a message, while a closed list is passed over in silence.
void TAD_AddressList_Form::ButtonSelectKAMNUMClick()
{
    if (Grid1->ActiveLevel() != 0) {
        ShowMessage(TranslateText(QStringLiteral("Bei Karten nicht möglich.")));
        return;
    }
    if (!T_AD00001->Active() || !MainConnector.Transaction)
        return;
    SelectKeyRows(Grid1TableView, T_AD00001, QStringLiteral("ADRNUM"),
                  CampaignAddresses(MainConnector.Transaction, CurrentMANDAT, SelectedKAMNUM));
}

// Several keys have two meanings, chosen by whether the search edit has the focus: Return, Enter
// and F6 load the list there and open the editor elsewhere.
void TAD_AddressList_Form::FormKeyDown(QKeyEvent* event)
{
    const bool inSearch = EditNameFilter->hasFocus();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F6:
        inSearch ? LoadAddressList() : EditAddress();
        break;
    // In the search edit Delete clears the whole search text, not one character, and never reaches
    // the deletion of addresses; elsewhere it starts that deletion.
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
    case Qt::Key_F9:
        AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord"));
        break;
    case Qt::Key_F10:
        ShowFind();
        break;
    // With automatic update the key does nothing, but it still counts as handled.
    case Qt::Key_F12:
        if (!SettingAutoUpdateAD_AddressList)
            LoadAddressList();
        break;
    default:
        // A key not listed goes on to the base window and returns before the accept below, which
        // is for the handled keys alone.
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

// Stores everything the next window of this kind reads back, then gives up the filter and hands
// over to the base class. A second call returns at once, so nothing is stored or destroyed twice.
void TAD_AddressList_Form::FormClose()
{
    if (m_closed)
        return;
    // Set before anything else, so a delayed change of columns finds it in ReadMissingColumns and
    // does not reopen the table.
    m_closed = true;
    hide();
    try {
        ClearListKeys();
    } catch (...) {
        // The key rows are cleared again by the next load.
    }
    // All that is stored is taken from panel, views and search options while they still stand,
    // before the filter is destroyed.
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    WriteListSettings();
    StoreGridViewLayout(Grid1TableView, objectName());
    StoreGridViewLayout(Grid1CardView, objectName());
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
    // Set before the base FormClose, which comes last because the window may be given up from
    // there on.
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}
