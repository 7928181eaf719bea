/*
 * Lists the tenant's contacts in a banded grid and sends side panel anchors, clicks and keys on to
 * editing, deleting, copying and reloading. The filter items supply SQL fragments, which
 * FilterFragments joins and LoadContactList puts into the select run by Q_KT00001. Display texts
 * are calculated per record from the fetched fields, while coded columns keep their value and get
 * text and picture from the grid. The constructor builds in order of need: query and calculated
 * fields, view and columns, panels and restored layout, code columns, and last the first load. The
 * current record of Q_KT00001 is what the edit actions work on.
 */
#include "addresses/contacts/KT_ContactList.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/forms/Messages.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <span>

namespace {

// The columns of the fixed band, then those of the second band.
const TListColumn FixedColumns[] = {
    {"CALC_REFTYP", "Bezug", true}, {"REFTXT", "Bezug Text", true}, {"CALC_Name", "Name", true},
    {"KONNUM", "Nummer", false},    {"ADRNUM", "Adresse Nr.", false}, {"CREUSR", "Angelegt von", false},
    {"ANRTXT", "Anrede", false},    {"FIRNAM", "Firma", false},       {"VORNAM", "Vorname", false},
    {"NACNAM", "Nachname", false},  {"NAMTIT", "Titel", false},       {"STELLE", "Stellenbez.", false},
};
// The four CALC_ fields here, like the two in the fixed band, are not read from the database: the
// constructor adds them to the query and OnCalcFields fills them. A new CALC_ entry needs both of
// those steps as well.
const TListColumn OtherColumns[] = {
    {"ERGEBN", "Ergebnis", true},
    {"ERGWEG", "Weg", true},
    {"ERGINF", "Notiz", true},
    {"ERGTHE", "Thema", true},
    {"CALC_ANZTER", "Termine", true},
    {"CALC_ANZAUF", "Aufgaben", true},
    {"BEWERT", "Bewertung", true},
    {"KONDAT", "Erstellt am", false},
    {"ERGDAT", "Ergebnis Datum", false},
    {"CALC_Address1", "Adresse Ges.", false},
    {"ADA_01", "Ges. Anschrift 1", false},
    {"ADB_01", "Ges. Anschrift 2", false},
    {"PLZ_01", "Ges. Postleitzahl", false},
    {"ORT_01", "Ges. Ort", false},
    {"REG_01", "Ges. Region", false},
    {"LNT_01", "Ges. Land", false},
    {"CALC_Address2", "Adresse Privat", false},
    {"ADA_02", "Pri. Anschrift 1", false},
    {"ADB_02", "Pri. Anschrift 2", false},
    {"PLZ_02", "Pri. Postleitzahl", false},
    {"ORT_02", "Pri. Ort", false},
    {"REG_02", "Pri. Region", false},
    {"LNT_02", "Pri. Land", false},
    {"TEL_01", "Ges. Tel.", false},
    {"TEL_06", "Privat Tel.", false},
    {"EMA_01", "Ges. E-Mail", false},
    {"EMA_03", "Privat E-Mail", false},
    {"KUNNUM", "Kundennr.", false},
    {"LIFNUM", "Lieferantennr.", false},
    {"ZUONUM", "Zuordnungsnr.", false},
};

// The caption of a listed column; the restored grid layout captions its
// columns by their fields' labels.
QString ColumnCaption(const char* iField)
{
    // The names are compared byte for byte, so case counts: "CALC_ANZTER" gives "Termine",
    // "calc_anzter" would not.
    for (const auto& columns : {std::span<const TListColumn>(FixedColumns), std::span<const TListColumn>(OtherColumns)})
        for (const TListColumn& column : columns)
            if (qstrcmp(column.Field, iField) == 0)
                return QString::fromUtf8(column.Caption);
    // A field listed in neither band is captioned with its own name.
    return QLatin1String(iField);
}

QString Text(const TDataSet* iDataSet, const char* iField)
{
    // A field missing from the data set reads as empty text, so a name can still be put together
    // when one of its parts is not there.
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

QList<TGridImageItem> ImageItems(const QList<TContactCode>& iCodes)
{
    // The value is what the record holds, the text what the cell shows, and the picture an index
    // into the image list set on the column.
    QList<TGridImageItem> items;
    for (const TContactCode& code : iCodes)
        items << TGridImageItem{code.Value, code.Text, code.Picture};
    return items;
}

} // namespace

QList<TFilterItem*> TKT_ContactList_Form::PanelItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterREFTYP_1, FilterATRKON_1, FilterBEWERT_1};
    // The filter items are pointers that can be null. Dropping the nulls here spares the callers a
    // check of their own.
    items.removeAll(nullptr);
    return items;
}

QList<TFilterItem*> TKT_ContactList_Form::QueryItems()
{
    // These are the same seven items as in PanelItems, in another order. A new filter belongs in
    // both lists: in the panel's alone it would be offered without narrowing the select, in this
    // one alone it would narrow the list unseen.
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1,
                                 FilterREFTYP_1, FilterBEWERT_1, FilterATRKON_1};
    items.removeAll(nullptr);
    return items;
}

TKT_ContactList_Form::TKT_ContactList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("KT_ContactList_Form"));
    SetCaption(TranslateText(QStringLiteral("Kontaktübersicht")));
    SetMaximized(true);

    Q_KT00001 = new IBQuery(this);
    Q_KT00001->setObjectName(QStringLiteral("Q_KT00001"));
    Q_KT00001->UpdateTable = QStringLiteral("T_KT00001");
    // The labels come from the column tables, so the field CALC_ANZTER, of length 15, is labelled
    // "Termine". The fields are in place before the grid columns bind to them by name and before
    // the first Open.
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_Name", 120}, {"CALC_REFTYP", 20},
                                     {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}, {"CALC_Address1", 300},
                                     {"CALC_Address2", 300}})
        Q_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size)->DisplayLabel =
            ColumnCaption(name);
    // The handler captures nothing and works from the data set it is handed, so it reads the
    // record being calculated and writes just the six CALC_ fields. The two counts are passed on
    // as raw values, not as text.
    Q_KT00001->OnCalcFields = [](TDataSet* ds) {
        auto set = [ds](const char* field, const QString& value) { ds->FieldByName(QLatin1String(field))->SetValue(value); };
        set("CALC_Name", CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"), Text(ds, "NACNAM"),
                                        Text(ds, "NAMTIT")));
        set("CALC_REFTYP", ContactReferenceWord(Text(ds, "REFTYP")));
        set("CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        set("CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
        set("CALC_Address1", AddressText(ds, 1, 0));
        set("CALC_Address2", AddressText(ds, 2, 0));
    };
    DataSourceContact = new TDataSource(Q_KT00001, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceContact);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A group row stands for no single contact, so a double click on it must not open the editor
    // for whatever record is current.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditContact();
    }));
    // The counts of appointments and to-dos open their window.
    connect(Grid1View, &QAbstractItemView::clicked, this, Guarded([this](const QModelIndex& index) {
        // The column is recognised by its field and not by its position, so the click still works
        // after the columns have been rearranged. Outside a column the lookup gives null, and a
        // group row has no count of its own.
        const TGridColumn* column = Grid1View->Column(index.column());
        if (!column || index.data(GridRole::GroupRow).toBool())
            return;
        if (column->FieldName == QLatin1String("CALC_ANZTER"))
            ShowReferences(true);
        else if (column->FieldName == QLatin1String("CALC_ANZAUF"))
            ShowReferences(false);
    }));

    PopupFolder = MakeFolderPopup(this, "Adresse", "Kontakt", [this] { return Grid1View; });

    // 1., 2. Style and the side panel.
    CreateFunctionPanel();
    AddStandardLinks();
    // The third text of an entry is the anchor that AdvFunctionPanelAnchorClick compares, so the
    // two must be changed together. The last value of "Update" is true just while automatic
    // updating is off.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 8, "Edit", "Ändern"},
                                {"Bearbeiten", 9, "Delete", "Löschen"},
                                {"Optionen", 8, "AddressEdit", "Adresse ändern"},
                                {"Optionen", 10, "AddressCopy", "Adresse kopieren"},
                                {"Optionen", 11, "AddressToCampaign", "In Kampagne einfügen", UserMODKAM},
                                {"Optionen", 12, "ItemToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 13, "Update", "Aktualisieren", !SettingAutoUpdateAD_ContactList},
                                {"Fenster", 14, "Exit", "Schliessen"}});

    // 3. The filter panel; every posted value reloads or closes the list.
    CreateListFilter(PanelItems());
    // 4. Size, filter panel and grid layout; translation; 7. the print
    // layout: portrait.
    FinishListWindow(0);
    // 5. The code columns.
    FillCodeColumns();
    // 6. Without the insert privilege nothing is deleted.
    m_canDelete = !(Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001")));
    // Besides m_canDelete, which the "Delete" anchor tests, the query also loses the name of the
    // table it would write to.
    if (!m_canDelete)
        Q_KT00001->UpdateTable.clear();
    // 8.
    ReloadOrCloseList();
}

TKT_ContactList_Form::~TKT_ContactList_Form() = default;

// This and the next two functions tell the shared list code which view and data set it works on
// and whether it reloads by itself. The constructor already relies on them; a class derived from
// this one could not replace them at that point, since virtual calls from a constructor stop at
// its own class.
TCustomGridView* TKT_ContactList_Form::ListView() const { return Grid1View; }

TDataSet* TKT_ContactList_Form::ListDataSet() const { return Q_KT00001; }

bool TKT_ContactList_Form::AutoUpdate() const { return SettingAutoUpdateAD_ContactList; }

void TKT_ContactList_Form::BuildColumns()
{
    AddBandedColumns(Grid1View, FixedColumns, OtherColumns);
    Grid1View->BeginUpdate();
    // ERGINF has to stay in OtherColumns: the lookup gives null for an unknown field, and its
    // result is used at once.
    Grid1View->ColumnByFieldName(QStringLiteral("ERGINF"))->Kind = TGridColumnKind::RichText;
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")));
    // The footer counts the listed contacts under the name, every group its
    // contacts.
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("CALC_Name"), TGridSummaryKind::Count, countFormat}};
    Grid1View->GroupSummaryItems = {{QStringLiteral("KONNUM"), TGridSummaryKind::Count, countFormat}};
    // The summary items are assigned as plain members, so the view has to be told that they have
    // changed.
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

void TKT_ContactList_Form::FillCodeColumns()
{
    FillContactCodeColumns(Grid1View);
}

void FillContactCodeColumns(TCustomGridView* iView)
{
    // The codes are read from the database. Without a transaction the columns keep showing their
    // plain values.
    if (!MainConnector.Transaction)
        return;
    IBTransaction* tr = MainConnector.Transaction;
    // The empty value gives contacts without a result an entry of their own, ahead of the results
    // of the tenant.
    QList<TContactCode> results{{QVariant(), TranslateText(QStringLiteral("Keine Antwort")), 0}};
    results += ContactResults(tr, CurrentMANDAT, ContactKind::General, 0, {});
    // The image pointers lead into Global_Layout_Form, so that form must outlive the views using
    // them. Topics have no pictures.
    const struct {
        const char* Field;
        QList<TContactCode> Codes;
        const QList<QPixmap>* Images;
    } codeColumns[] = {
        {"ERGEBN", results, Global_Layout_Form ? &Global_Layout_Form->ImageListType : nullptr},
        {"ERGWEG", ContactWays(tr, CurrentMANDAT), Global_Layout_Form ? &Global_Layout_Form->ImageListWay : nullptr},
        {"ERGTHE", ContactTopics(tr, CurrentMANDAT, ContactKind::General, 0), nullptr},
    };
    iView->BeginUpdate();
    for (const auto& code : codeColumns) {
        TGridColumn* c = iView->ColumnByFieldName(QLatin1String(code.Field));
        if (!c)
            continue;
        c->Kind = TGridColumnKind::ImageComboBox;
        c->Items = ImageItems(code.Codes);
        c->Images = code.Images;
        // Kind, items and images are plain members; this call comes after all three so that the
        // column takes them over together.
        c->Changed();
    }
    iView->EndUpdate();
}

QString TKT_ContactList_Form::FilterFragments() const
{
    // The fragments are joined with nothing between them, so each QueryA must bring its own
    // spacing and conjunction. With no condition set the result is empty and the select is not
    // narrowed.
    QString fragments;
    for (const TFilterItem* item : QueryItems())
        fragments += item->QueryA;
    return fragments;
}

void TKT_ContactList_Form::LoadContactList()
{
    // The query is closed before its connection and text are replaced. Tenant, connection and
    // filters are read anew at this point, so a reload picks up changes to them.
    Q_KT00001->Close();
    // The bound controls stay off until this object leaves scope, also when Open throws, so the
    // grid does not follow the steps in between.
    const TControlsOff off(Q_KT00001);
    Q_KT00001->Database = MainConnector.Database;
    Q_KT00001->Transaction = MainConnector.Transaction;
    Q_KT00001->SetSQL(ContactListSelect(CurrentMANDAT, FilterFragments()));
    Q_KT00001->Open();
    Q_KT00001->First();
}

// A closed query or an empty list has no current record; the edit actions and the copying of
// addresses ask here before they read its fields.
bool TKT_ContactList_Form::HasCurrent() const { return Q_KT00001->Active() && !Q_KT00001->IsEmpty(); }

void TKT_ContactList_Form::EditContact()
{
    if (!HasCurrent())
        return;
    // Both numbers are read before the editor runs, while the record is certain to be the one the
    // user chose.
    const int konnum = Q_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    const int adrnum = Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    if (ShowContactEditor(this, konnum, adrnum, ContactKind::General, 0, false) != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->DBRefreshDataSet(Q_KT00001);
    } catch (...) {
        // The list shows what it has; the contact itself is stored.
    }
}

void TKT_ContactList_Form::EditAddress()
{
    if (!HasCurrent())
        return;
    {
        // The inner block destroys the editor before the grid is refreshed. The outcome survives
        // it in LastDialogResult, and an address that cannot be loaded ends the function without
        // showing the editor.
        TAD_AddressEdit_Form editor(this);
        if (!editor.LoadADRNUM(Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), -1, false))
            return;
        editor.exec();
    }
    if (LastDialogResult == DialogResult::OK)
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TKT_ContactList_Form::ShowReferences(bool iAppointments)
{
    if (!HasCurrent())
        return;
    OpenReferenceWindow(this, QStringLiteral("KON"), Q_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger(),
                        Q_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                        iAppointments ? QStringLiteral("TERNUM") : QStringLiteral("AUFNUM"));
    // The refresh is posted, not run at once, because this function can be called from a click in
    // the very grid that is refreshed. It is carried out once the click has been dealt with.
    PostMessage(this, Msg::RefreshDataSet, Q_KT00001);
}

void TKT_ContactList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Edit")) {
        EditContact();
    } else if (iAnchor == QLatin1String("Delete")) {
        // Without the insert privilege deleting stops without a word.
        if (m_canDelete && Q_KT00001->Active())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("AddressEdit")) {
        EditAddress();
    } else if (iAnchor == QLatin1String("AddressCopy")) {
        if (!HasCurrent())
            return;
        CopyAddressNumbers(Grid1View);
        Grid1View->CopySelectionToClipboard();
    } else if (iAnchor == QLatin1String("AddressToCampaign")) {
        AddGridAddressesToCampaignDialog(this, Grid1View);
    } else if (iAnchor == QLatin1String("ItemToFolder")) {
        PopupFolder->popup(QCursor::pos());
    } else {
        // Anchors not handled above go to the shared list code, among them "Update" and "Exit"
        // from this window's own links.
        RunListAnchor(iAnchor);
    }
}

void TKT_ContactList_Form::FormKeyDown(QKeyEvent* event)
{
    // The shared list keys come first; the form sees just what they leave unhandled.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TKT_ContactList_Form::FormClose()
{
    // When CloseListWindow answers false, the form's own closing is skipped.
    if (CloseListWindow())
        TForm::FormClose();
}
