/*
 * Builds a modal window with a grid of one address's contacts and reloads it by rebuilding its
 * SQL. The constructor sets up query, grid, function panel and filter panel, but it reads no
 * contacts; LoadADRNUM stores the address number, settles the write permission and then calls
 * LoadContactList. That method joins the address scope and the filter fragments into one select,
 * so a change of filter needs a full reload. Clicks in the function panel arrive as anchor names,
 * and names not handled here go on to the list window base. The two free functions at the end work
 * on whichever query they are given, using its current row.
 */
#include "addresses/history/AD_AddressContact.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/history/AD_History.h"
#include "addresses/history/AD_HistoryTools.h"
#include "addresses/history/KT_ContactReference.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// One grid column: Field is the dataset field it shows and Caption its German heading. Band is an
// index into Grid1View->Bands, where the constructor creates two entries, so 0 and 1 are the valid
// values.
struct TColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
    int Band;
};
// The order here is the order in which columns are added. The constructor later looks up KONDAT,
// ERGINF, BEWERT, CALC_ANZTER and CALC_ANZAUF by field name, so these rows must stay even if they
// are hidden.
const TColumn Columns[] = {
    {"CALC_Name", "Name", true, 0},         {"CALC_REFTYP", "Bezug", true, 0},   {"REFTXT", "Bezug Text", true, 0},
    {"KONDAT", "Erstellt am", true, 1},     {"ERGTHE", "Thema", true, 1},        {"ERGEBN", "Ergebnis", true, 1},
    {"ERGWEG", "Weg", true, 1},             {"ERGINF", "Notiz", true, 1},        {"BEWERT", "Bewertung", true, 1},
    {"ADRNUM", "Adresse Nr.", false, 1},    {"CREUSR", "Angelegt von", false, 1}, {"KONNUM", "Nummer", false, 1},
    {"ERGDAT", "Ergebnis Datum", false, 1}, {"CALC_ANZTER", "Termine", false, 1}, {"CALC_ANZAUF", "Aufgaben", false, 1},
    {"CALC_PARNUM", "Mitarbeiter", false, 1}};

// Uses FindField, so a field absent from the select gives an empty string.
QString Text(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

} // namespace

// The filter items are shared pointers that may be null; nulls are removed so that callers can use
// each entry directly.
QList<TFilterItem*> TAD_AddressContact_Form::PanelItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_1, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterfiSHWFIR_1, FilterBEWERT_1, FilterATRKON_1};
    items.removeAll(nullptr);
    return items;
}

// The items whose QueryA goes into the select. FilterfiSHWFIR_1 is left out on purpose: it adds no
// condition, but decides in LoadContactList which addresses are searched.
QList<TFilterItem*> TAD_AddressContact_Form::QueryItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterERGTHE_1, FilterBEWERT_1, FilterATRKON_1};
    items.removeAll(nullptr);
    return items;
}

TAD_AddressContact_Form::TAD_AddressContact_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("AD_AddressContact_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Kontakte")));
    resize(860, 520);

    T_KT00001 = new IBQuery(this);
    T_KT00001->setObjectName(QStringLiteral("T_KT00001"));
    T_KT00001->UpdateTable = QStringLiteral("T_KT00001");
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_Name", 120}, {"CALC_PARNUM", 1},
                                     {"CALC_REFTYP", 20}, {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}})
        T_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size);
    // Fills the CALC_ fields from the columns of the same row. CALC_PARNUM becomes F for a PARNUM
    // of -1 and T for everything else, an empty PARNUM included. The two counters are passed on as
    // raw values rather than as text.
    T_KT00001->OnCalcFields = [](TDataSet* ds) {
        auto set = [ds](const char* field, const QVariant& value) { ds->FieldByName(QLatin1String(field))->SetValue(value); };
        set("CALC_Name", CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"),
                                        Text(ds, "NACNAM"), Text(ds, "NAMTIT")));
        set("CALC_PARNUM", Text(ds, "PARNUM") == QLatin1String("-1") ? QStringLiteral("F") : QStringLiteral("T"));
        set("CALC_REFTYP", ContactReferenceWord(Text(ds, "REFTYP")));
        set("CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        set("CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
    };

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_KT00001, this));
    // Both bands must exist before the loop below assigns BandIndex. Band 0 is fixed, so name and
    // reference stay in view while the columns of band 1 scroll.
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    for (const TColumn& column : Columns) {
        AddHistoryColumn(Grid1View, QStringLiteral("Grid1View"), column.Field, column.Caption, column.Shown)->BandIndex =
            column.Band;
    }
    // Oldest contacts come first.
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("KONDAT")), TGridSortOrder::Ascending);
    Grid1View->ColumnByFieldName(QStringLiteral("ERGINF"))->Kind = TGridColumnKind::RichText;
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")));
    // Both counters get a button that opens the entries behind the number. For CALC_ANZTER dates
    // is true and the appointments open; for CALC_ANZAUF it is false and the to-dos open. The flag
    // is captured by value, since it ends with each pass of the loop.
    for (const char* count : {"CALC_ANZTER", "CALC_ANZAUF"}) {
        TGridColumn* c = Grid1View->ColumnByFieldName(QLatin1String(count));
        c->Kind = TGridColumnKind::ButtonEdit;
        c->Buttons = {TGridEditButton{}};
        const bool dates = qstrcmp(count, "CALC_ANZTER") == 0;
        c->OnButtonClick = [this, dates](int) { RunGuarded([this, dates] { ShowReferences(dates); }); };
    }
    Grid1View->GroupSummaryItems = {{QStringLiteral("KONNUM"), TGridSummaryKind::Count,
                                     TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // Group rows are skipped because EditContact works on the query's current row and not on the
    // clicked index; a double click on a group heading would otherwise open some contact.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditContact();
    }));

    PopupFolder = MakeFolderPopup(this, "Adressen", "Kontakte", [this] { return Grid1View; });

    CreateFunctionPanel();
    AddStandardLinks();
    // The third text of each link is the anchor that AdvFunctionPanelAnchorClick compares, so a
    // renamed anchor must be changed in both places. Exit has no branch there and is passed on to
    // RunListAnchor.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 8, "New", "Neu"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Optionen", 11, "ItemToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 12, "Exit", "Schliessen"}});

    CreateListFilter(PanelItems());
    // The print layout: portrait.
    FinishListWindow(0);
    FillContactCodeColumns(Grid1View);
}

TAD_AddressContact_Form::~TAD_AddressContact_Form() = default;

TCustomGridView* TAD_AddressContact_Form::ListView() const { return Grid1View; }

TDataSet* TAD_AddressContact_Form::ListDataSet() const { return T_KT00001; }

QString TAD_AddressContact_Form::PrintTitle() const { return TranslateText(QStringLiteral("Kontakte")); }

void TAD_AddressContact_Form::LoadADRNUM(int iADRNUM) { LoadADRNUM(QString(), iADRNUM); }

// An empty caption leaves the window title as it is. The permission is settled before the load, so
// that a read-only list is opened with UpdateTable already cleared.
void TAD_AddressContact_Form::LoadADRNUM(const QString& iCaption, int iADRNUM)
{
    iActiveADRNUM = iADRNUM;
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateText(QStringLiteral("Kontakte")) + QStringLiteral(": ") + iCaption);
    m_canWrite = !(Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001")));
    if (!m_canWrite)
        T_KT00001->UpdateTable.clear();
    LoadContactList();
}

void TAD_AddressContact_Form::LoadContactList()
{
    // Without a transaction the list keeps its present content.
    if (!MainConnector.Transaction)
        return;
    // The switch counts as on when its value is neither empty nor the item's own NoValue.
    const bool withPersons = FilterfiSHWFIR_1 && !FilterfiSHWFIR_1->Value.isEmpty()
        && FilterfiSHWFIR_1->Value != FilterfiSHWFIR_1->NoValue;
    // The address numbers whose contacts are listed; they become the condition on A.ADRNUM below.
    const QList<int> scope = AddressScope(MainConnector.Transaction, CurrentMANDAT, iActiveADRNUM, withPersons);
    QString fragments;
    // The fragments are joined as they stand, with nothing put between them, so each must bring
    // its own SQL connective.
    for (const TFilterItem* item : QueryItems())
        fragments += item->QueryA;
    // The query is closed before its database, transaction and SQL are replaced.
    T_KT00001->Close();
    const TControlsOff off(T_KT00001);
    T_KT00001->Database = MainConnector.Database;
    T_KT00001->Transaction = MainConnector.Transaction;
    T_KT00001->SetSQL(AddressContactSelect(CurrentMANDAT, ScopeCondition(QStringLiteral("A.ADRNUM"), scope), fragments));
    T_KT00001->Open();
    T_KT00001->First();
}

bool TAD_AddressContact_Form::HasCurrent() const { return T_KT00001->Active() && !T_KT00001->IsEmpty(); }

void TAD_AddressContact_Form::NewContact()
{
    if (!m_canWrite) {
        ShowMessage(TranslateText(QStringLiteral("Sie haben keine Berechtigung.")));
        return;
    }
    // Remembered because the reload ends on the first row. After a new contact the focus returns
    // to the row that had it before, not to the new one; with an empty list the value stays null
    // and the first row keeps the focus.
    const QVariant focused = HasCurrent() ? T_KT00001->FieldByName(QStringLiteral("KONNUM"))->Value() : QVariant();
    // The -1 stands in place of a contact number, where EditContactRow passes the KONNUM of an
    // existing contact.
    if (ShowContactEditor(this, -1, iActiveADRNUM, ContactKind::General, 0, false) != DialogResult::OK)
        return;
    LoadContactList();
    if (!focused.isNull())
        T_KT00001->Locate(QStringLiteral("KONNUM"), focused);
}

void TAD_AddressContact_Form::EditContact() { EditContactRow(this, T_KT00001); }

void TAD_AddressContact_Form::ShowReferences(bool iDates) { ShowContactRowReferences(this, T_KT00001, iDates); }

void TAD_AddressContact_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        NewContact();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditContact();
    } else if (iAnchor == QLatin1String("Delete")) {
        // Without the insert privilege deleting stops without a word.
        if (m_canWrite && HasCurrent())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("ItemToFolder")) {
        PopupFolder->popup(QCursor::pos());
    } else {
        RunListAnchor(iAnchor);
    }
}

void TAD_AddressContact_Form::keyPressEvent(QKeyEvent* event)
{
    // Only keys the list did not handle reach the dialog.
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TAD_AddressContact_Form::done(int result)
{
    // Must run before the base class ends the dialog.
    CloseListWindow();
    TDialogForm::done(result);
}

void ShowAddressContacts(QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    TAD_AddressContact_Form form(iParent);
    form.LoadADRNUM(iCaption, iADRNUM);
    // Blocks until the window is closed; the form lives on the stack and is destroyed on return.
    form.exec();
}

void EditContactRow(QWidget* iParent, IBQuery* iList)
{
    if (!iList->Active() || iList->IsEmpty())
        return;
    // Anything but OK leaves the list unread, as nothing needs to be shown anew.
    if (ShowContactEditor(iParent, iList->FieldByName(QStringLiteral("KONNUM"))->AsInteger(),
                          iList->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), ContactKind::General, 0, false)
        != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->DBRefreshDataSet(iList);
    } catch (...) {
        // The list shows what it has; the contact itself is stored.
    }
}

void ShowContactRowReferences(QWidget* iParent, IBQuery* iList, bool iDates)
{
    if (!iList->Active() || iList->IsEmpty())
        return;
    // The last argument names the key of the wanted kind: TERNUM for appointments, AUFNUM for
    // to-dos.
    ShowContactReferences(iParent, QStringLiteral("KON"), iList->FieldByName(QStringLiteral("KONNUM"))->AsInteger(),
                          iList->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                          iDates ? QStringLiteral("TERNUM") : QStringLiteral("AUFNUM"));
    // Posted rather than called, so the refresh runs after the button's click handler has
    // returned. The message carries the bare pointer, so the query must still exist when it is
    // handled.
    PostMessage(iParent, Msg::RefreshDataSet, iList);
}
