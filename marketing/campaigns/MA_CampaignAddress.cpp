/*
 * Shows the contacts of one campaign in a grid and passes the user's actions on them to the shared
 * editors, services and database helpers. LoadKAMNUM must come first, because the query, the paste
 * and the deletions all work on the campaign number it stores. LoadCampaignContacts builds the
 * statement from the tenant, that number, the filter items and the privacy condition; while it
 * opens, the dataset's hooks fill the calculated columns and the captions. Panel links, menus,
 * clicks and keys end in small methods that act on the dataset's current row and then reload or
 * refresh the list when the data may have changed.
 */
#include "marketing/campaigns/MA_CampaignAddress.h"

#include "addresses/address/AD_AddressEdit.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressWindows.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/layout/Global_Address.h"
#include "core/services/MailToAddressesService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

#include <span>

namespace {

// This table and the next are read twice: AddBandedColumns builds the grid's columns from them,
// and AfterOpen copies their captions to the dataset's fields. A caption changed here therefore
// changes in both places.
const TListColumn CampaignAddressFixed[] = {
    {"CALC_Name", "Name", true}, {"KONNUM", "Nummer", false}, {"ADRNUM", "Adresse Nr.", false},
    {"FIRNAM", "Firma", true},   {"STELLE", "Stellenbez.", true}, {"HASPAR", "Mitarbeiter", false},
};
// A CALC_ entry needs a matching AddCalculatedField and a value set in OnCalcFields. The other
// entries depend on the select of CampaignContactsSQL to supply the column.
const TListColumn CampaignAddressOther[] = {
    {"KONDAT", "Erstellt am", true},    {"ERGTHE", "Thema", true},          {"ERGEBN", "Ergebnis", true},
    {"ERGWEG", "Weg", true},            {"ERGINF", "Notiz", true},          {"CALC_ANZTER", "Termine", true},
    {"CALC_ANZAUF", "Aufgaben", true},  {"ERGDAT", "Datum", true},          {"REFNUM", "Kampagne", false},
    {"BEWERT", "Bewertung Kontakt", false}, {"ANRTXT", "Anrede", false},    {"VORNAM", "Vorname", false},
    {"NACNAM", "Nachname", false},      {"NAMTIT", "Titel", false},         {"CALC_Address1", "Adresse Ges.", false},
    {"ADA_01", "Ges. Anschrift 1", false}, {"ADB_01", "Ges. Anschrift 2", false},
    {"PLZ_01", "Ges. Postleitzahl", false}, {"ORT_01", "Ges. Ort", false}, {"REG_01", "Ges. Region", false},
    {"LNT_01", "Ges. Land", false},     {"CALC_Address2", "Adresse Privat", false},
    {"ADA_02", "Pri. Anschrift 1", false}, {"ADB_02", "Pri. Anschrift 2", false},
    {"PLZ_02", "Pri. Postleitzahl", false}, {"ORT_02", "Pri. Ort", false}, {"REG_02", "Pri. Region", false},
    {"LNT_02", "Pri. Land", false},     {"TEL_01", "Ges. Tel.", false},     {"TEL_02", "Ges. Tel. (2)", false},
    {"TEL_03", "Ges. Fax", false},      {"TEL_04", "Ges. Mobil", false},    {"TEL_05", "Ges. Mobil (2)", false},
    {"TEL_06", "Privat Tel.", false},   {"TEL_07", "Privat Tel. (2)", false}, {"TEL_08", "Privat Fax", false},
    {"TEL_09", "Privat Mobil", false},  {"TEL_10", "Privat Mobil (2)", false}, {"EMA_01", "Ges. E-Mail", false},
    {"EMA_02", "Ges. E-Mail (2)", false}, {"EMA_03", "Privat E-Mail", false}, {"EMA_04", "Privat E-Mail (2)", false},
    {"ABTTXT", "Abteilung", false},     {"POSTXT", "Position", false},      {"GEBTAG", "Geburtstag", false},
    {"FAMSTA", "Familienstand", false}, {"NAMPAR", "Name des Partners", false}, {"HOB_01", "Hobby", false},
    {"KUNNUM", "Kundennr.", false},     {"LIFNUM", "Lieferantennr.", false}, {"ZUONUM", "Zuordnungsnr.", false},
    {"BEWADR", "Bewertung Adresse", false}, {"KNZTXT", "Konzern", false},  {"GESTXT", "Geschäftsbereich", false},
    {"KATTXT", "Kategorie", false},     {"GEBTXT", "Verkaufsgebiet", false}, {"BETTXT", "Betreuer", false},
    {"BRATXT", "Branche", false},       {"STATXT", "Status", false},        {"STADAT", "Status ab", false},
    {"PRUTXT", "Prüfung", false},
};

// Gives an empty text when the dataset has no such column, so the name calculation can run on a
// select that lacks one of its parts.
QString FieldText(const TDataSet* iDataSet, const char* iField)
{
    const TField* f = iDataSet->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// The addresses' privacy condition for the alias B of the campaign select.
QString PrivateFilterB()
{
    // Works on a copy, so the shared condition written for alias A stays as it is for its other
    // users.
    QString filter = PrivateFilterA;
    // The replacement is purely textual: a condition such as "A.X = 1" becomes "B.X = 1". It is
    // needed because in the campaign select A is the contact and B the address.
    return filter.replace(QStringLiteral("A."), QStringLiteral("B."));
}

} // namespace

// An item added here must also be added to the list in LoadCampaignContacts; otherwise the user
// can set it but its condition never reaches the query.
QList<TFilterItem*> TMA_CampaignAddress_Form::FilterItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_2, FilterERGTHE_1, FilterKONEBN_1, FilterERGWEG_1, FilterATRKON_1};
    // Items that do not exist are dropped here, so the filter built from this list gets no null
    // pointers.
    items.removeAll(nullptr);
    return items;
}

// Builds the window in dependent steps: the dataset with its hooks, the layout and grid view, the
// menus, the write check, and last the function panel and the filter. No contacts are requested
// here; that starts with LoadKAMNUM.
TMA_CampaignAddress_Form::TMA_CampaignAddress_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("MA_CampaignAddress_Form"));
    setWindowTitle(QStringLiteral("Kampagnen Adressen"));
    setSizeGripEnabled(true);

    T_KT00001 = new IBQuery(this);
    T_KT00001->setObjectName(QStringLiteral("T_KT00001"));
    T_KT00001->UpdateTable = QStringLiteral("T_KT00001");
    // All five calculated fields are strings, including the two counts, because ContactCountText
    // supplies their display text. They are declared before the first open so that OnCalcFields
    // finds them.
    for (const auto& [name, size, caption] :
         {std::tuple{"CALC_Name", 200, "Name"}, std::tuple{"CALC_Address1", 300, "Adresse Ges."},
          std::tuple{"CALC_Address2", 300, "Adresse Privat"}, std::tuple{"CALC_ANZTER", 10, "Termine"},
          std::tuple{"CALC_ANZAUF", 10, "Aufgaben"}})
        T_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size)->DisplayLabel =
            QString::fromUtf8(caption);
    // Computes one row from its own stored columns. ANZTER and ANZAUF are read without a check for
    // a missing field, so the select must keep returning both.
    T_KT00001->OnCalcFields = [](TDataSet* ds) {
        const auto set = [ds](const char* field, const QString& value) {
            ds->FieldByName(QLatin1String(field))->SetValue(value);
        };
        set("CALC_Name", CalcPersonName(FieldText(ds, "ANRTXT"), FieldText(ds, "FIRNAM"), FieldText(ds, "VORNAM"),
                                        FieldText(ds, "NACNAM"), FieldText(ds, "NAMTIT")));
        set("CALC_Address1", AddressText(ds, 1, 0));
        set("CALC_Address2", AddressText(ds, 2, 0));
        set("CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        set("CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
    };
    // Sets the captions after each open. Columns of the tables that the result does not contain
    // are skipped.
    T_KT00001->AfterOpen = [](TDataSet* ds) {
        // The two arrays differ in length and so in type; as spans they can share one loop.
        for (const auto& columns : {std::span<const TListColumn>(CampaignAddressFixed),
                                    std::span<const TListColumn>(CampaignAddressOther)})
            for (const TListColumn& c : columns)
                if (TField* f = ds->FindField(QLatin1String(c.Field)))
                    f->DisplayLabel = QString::fromUtf8(c.Caption);
    };
    DataSourceContact = new TDataSource(T_KT00001, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceContact);
    AddBandedColumns(Grid1View, CampaignAddressFixed, CampaignAddressOther);
    Grid1View->BeginUpdate();
    // ERGINF and CALC_Name are looked up without a null check, so both must stay in the column
    // tables above.
    Grid1View->ColumnByFieldName(QStringLiteral("ERGINF"))->Kind = TGridColumnKind::RichText;
    TGridColumn* name = Grid1View->ColumnByFieldName(QStringLiteral("CALC_Name"));
    // The list starts out sorted by the calculated name; the grid does this, since CALC_Name is
    // not a column the database could order by.
    name->SortOrder = TGridSortOrder::Ascending;
    name->SortIndex = 0;
    for (const char* field : {"BEWERT", "BEWADR"})
        SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QLatin1String(field)));
    const QString count = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("CALC_Name"), TGridSummaryKind::Count, count}};
    Grid1View->GroupSummaryItems = {{QStringLiteral("KONNUM"), TGridSummaryKind::Count, count}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A group row stands for no single contact, so a double click on it is ignored. EditContact
    // takes the dataset's current row, not the index passed here.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditContact();
    }));
    // A single click on one of the two count columns opens what is counted: CALC_ANZTER the
    // appointments, CALC_ANZAUF the to-dos. Clicks on other columns and on group rows do nothing
    // here.
    connect(Grid1View, &QAbstractItemView::clicked, this, Guarded([this](const QModelIndex& index) {
        const TGridColumn* column = Grid1View->Column(index.column());
        if (!column || index.data(GridRole::GroupRow).toBool())
            return;
        if (column->FieldName == QLatin1String("CALC_ANZTER"))
            ShowReferences(true);
        else if (column->FieldName == QLatin1String("CALC_ANZAUF"))
            ShowReferences(false);
    }));

    PopupFolder = MakeFolderPopup(this, "Adresse", "Kontakt", [this] { return Grid1View; });
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    connect(AddListMenuItem(PopupExtras, "PopupAddressCopy", "Adresse kopieren"), &QAction::triggered, this,
            Guarded([this] {
                // With a closed or empty list the address clipboard keeps its earlier content.
                if (HasCurrent())
                    CopyAddressNumbers(Grid1View);
            }));
    connect(AddListMenuItem(PopupExtras, "PopupAddressPaste", "Adresse einfügen"), &QAction::triggered, this,
            Guarded([this] { PasteAddresses(); }));
    PopupAddressEdit = AddListMenuItem(PopupExtras, "PopupAddressEdit", "Adresse ändern");
    connect(PopupAddressEdit, &QAction::triggered, this, Guarded([this] { EditAddress(); }));
    connect(AddListMenuItem(PopupExtras, "PopupMails", "E-Mails senden"), &QAction::triggered, this,
            Guarded([this] { SendMails(); }));
    // Qt emits customContextMenuRequested only under this policy. For a scroll area the position
    // is relative to the viewport, hence the mapping through viewport() below.
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupExtras->popup(Grid1View->viewport()->mapToGlobal(pos)); });

    // Without the insert privilege nothing is changed through the list.
    m_canWrite = !(Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001")));
    // The right is determined once, when the window is built. EditAddress and the "Delete" link
    // test m_canWrite again, because the panel can still call them while the menu entry is
    // disabled.
    if (!m_canWrite) {
        T_KT00001->UpdateTable.clear();
        PopupAddressEdit->setEnabled(false);
    }

    CreateFunctionPanel();
    AddStandardLinks();
    // The third value of each link is the anchor that AdvFunctionPanelAnchorClick compares, so the
    // two must be changed together. The optional fifth value is a condition: "Aktualisieren", for
    // example, is offered only when the list does not update itself.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Bearbeiten", 10, "DeleteAll", "Liste löschen", MayDeleteCampaignList(MainConnector.User)},
                                {"Optionen", 11, "AddressToCampaign", "In Kampagne einfügen", UserMODKAM},
                                {"Optionen", 12, "AddressToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Optionen", 13, "Extras", "Extras"},
                                {"Fenster", 14, "Update", "Aktualisieren", !AutoUpdate()},
                                {"Fenster", 15, "Exit", "Schliessen"}});
    CreateListFilter(FilterItems());
    FinishListWindow(1);
    FillContactCodeColumns(Grid1View);
    // Runs after all entries have been added; an entry added to this menu later would miss this
    // translation.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
}

TMA_CampaignAddress_Form::~TMA_CampaignAddress_Form() = default;

// Can be called again for another campaign. With an empty iKAMTXT the caption stays as it was;
// with "Messe" it becomes the translated form of "Adressen: Messe".
void TMA_CampaignAddress_Form::LoadKAMNUM(int iKAMNUM, const QString& iKAMTXT)
{
    // Must be set before ReloadOrCloseList, since a reload reads the number from this member.
    iActiveKAMNUM = iKAMNUM;
    if (!iKAMTXT.isEmpty())
        setWindowTitle(TranslateFormat(QStringLiteral("Adressen: %s"), {iKAMTXT}));
    ReloadOrCloseList();
}

// Rebuilds the statement and reads the list anew, ending on the first row. It also serves as the
// base class's ReloadList, so a changed filter takes effect here.
void TMA_CampaignAddress_Form::LoadCampaignContacts()
{
    T_KT00001->Close();
    // Stays in force until the method returns, so opening and moving to the first row both happen
    // under it.
    const TControlsOff off(T_KT00001);
    QString fragments;
    // The fragments are joined without anything between them, so each must bring its own
    // connecting keyword. They refer to the contact under alias A.
    for (const TFilterItem* item :
         QList<TFilterItem*>{FilterKONDAT_2, FilterKONEBN_1, FilterERGWEG_1, FilterERGTHE_1, FilterATRKON_1})
        if (item)
            fragments += item->QueryA;
    // The connection is assigned at each load, not in the constructor, so the query uses the
    // connector's current database and transaction.
    T_KT00001->Database = MainConnector.Database;
    T_KT00001->Transaction = MainConnector.Transaction;
    T_KT00001->SetSQL(CampaignContactsSQL(CurrentMANDAT, iActiveKAMNUM, fragments, PrivateFilterB()));
    T_KT00001->Open();
    T_KT00001->First();
}

// There is no setting of its own for this window; it follows the one of the address list.
bool TMA_CampaignAddress_Form::AutoUpdate() const { return SettingAutoUpdateAD_AddressList; }

QStringList TMA_CampaignAddress_Form::FindFields() const
{
    return {QStringLiteral("<<all>>"), QStringLiteral("CALC_Name"), QStringLiteral("CALC_Address1"),
            QStringLiteral("CALC_Address2"), QStringLiteral("ADRNUM")};
}

QString TMA_CampaignAddress_Form::FindDefault() const { return QStringLiteral("<<all>>"); }

TCustomGridView* TMA_CampaignAddress_Form::ListView() const { return Grid1View; }

TDataSet* TMA_CampaignAddress_Form::ListDataSet() const { return T_KT00001; }

// Guards the methods that read the current row: both a closed dataset and an open one without rows
// count as having none.
bool TMA_CampaignAddress_Form::HasCurrent() const { return T_KT00001->Active() && !T_KT00001->IsEmpty(); }

// Reads the rows by number instead of moving through the dataset, which is why the user's current
// row survives. The result is empty when the list is closed or has no rows.
QList<TMailListAddress> TMA_CampaignAddress_Form::MailAddresses()
{
    QList<TMailListAddress> addresses;
    if (!HasCurrent())
        return addresses;
    // Every row of the list, also those not fetched yet.
    T_KT00001->FetchAll();
    const int adrnum = T_KT00001->FieldByName(QStringLiteral("ADRNUM"))->Index();
    const auto value = [this](int row, const char* field) {
        return T_KT00001->RowValue(row, T_KT00001->FieldByName(QLatin1String(field))->Index()).toString();
    };
    // The count is taken after FetchAll, so the loop covers the complete result.
    for (int row = 0; row < T_KT00001->RecordCount(); ++row) {
        TMailListAddress a;
        a.ADRNUM = T_KT00001->RowValue(row, adrnum).toInt();
        a.ANRTXT = value(row, "ANRTXT");
        a.FIRNAM = value(row, "FIRNAM");
        a.VORNAM = value(row, "VORNAM");
        a.NACNAM = value(row, "NACNAM");
        a.NAMTIT = value(row, "NAMTIT");
        // Of the four e-mail columns only EMA_01 and EMA_03 are handed over.
        a.EMA_01 = value(row, "EMA_01");
        a.EMA_03 = value(row, "EMA_03");
        addresses << a;
    }
    return addresses;
}

void TMA_CampaignAddress_Form::SendMails()
{
    // The addresses are collected completely before the e-mail window opens, so that window does
    // not depend on the dataset.
    const QList<TMailListAddress> addresses = MailAddresses();
    if (addresses.isEmpty())
        return;
    Services::MailToAddresses().ShowMailToAddresses(this, addresses);
}

void TMA_CampaignAddress_Form::DeleteAll()
{
    // Checked again although the link is offered by the same test, so the deletion does not rely
    // on the panel alone.
    if (!MayDeleteCampaignList(MainConnector.User))
        return;
    // The condition holds only the tenant and the campaign. Contacts hidden by the current filter
    // are therefore deleted as well, not just the rows on screen.
    if (Global_DBFunctions_Form->IBDeleteByFilter(QStringLiteral("T_KT00001"),
                                                  CampaignContactsCondition(CurrentMANDAT, iActiveKAMNUM)))
        LoadCampaignContacts();
}

void TMA_CampaignAddress_Form::PasteAddresses()
{
    QList<int> numbers;
    // The clipboard is a comma-separated text: "12, 15,,20" gives 12, 15 and 20, because the empty
    // part is skipped and blanks are trimmed.
    for (const QString& part : AddressClipboard.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.trimmed().toInt();
    AddAddressesToCampaignAndReport(this, iActiveKAMNUM, numbers);
    // A list that is still closed and does not update itself stays closed after pasting; otherwise
    // it is read again so that the new contacts appear.
    if (T_KT00001->Active() || AutoUpdate())
        LoadCampaignContacts();
}

// Opens the editor for the current contact in the context of this campaign. The list is refreshed
// only after OK, and in place, without the jump to the first row that a full load makes.
void TMA_CampaignAddress_Form::EditContact()
{
    if (!HasCurrent())
        return;
    const int konnum = T_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger();
    const int adrnum = T_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    if (ShowContactEditor(this, konnum, adrnum, QStringLiteral("KAM"), iActiveKAMNUM, false) == DialogResult::OK) {
        try {
            Global_DBFunctions_Form->DBRefreshDataSet(T_KT00001);
        } catch (...) {
            // The list shows what it has; the contact itself is stored.
        }
    }
    // Resets the shared result so that an OK from the contact editor is not taken for the answer
    // of a later dialog; EditAddress, for one, reads this variable.
    LastDialogResult = DialogResult::Cancelled;
}

void TMA_CampaignAddress_Form::EditAddress()
{
    if (!HasCurrent() || !m_canWrite)
        return;
    {
        // The inner block destroys the editor before the list is refreshed. If the address cannot
        // be loaded, the method ends without showing the editor.
        TAD_AddressEdit_Form editor(this);
        if (!editor.LoadADRNUM(T_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), -1, false))
            return;
        editor.exec();
    }
    // The outcome is taken from LastDialogResult, not from the return value of exec().
    if (LastDialogResult == DialogResult::OK)
        Global_DBFunctions_Form->DBRefreshDataSet(T_KT00001);
}

// The flag selects the kind of reference: true passes TERNUM, false AUFNUM. The contact and
// address numbers come from the current row.
void TMA_CampaignAddress_Form::ShowReferences(bool iAppointments)
{
    if (!HasCurrent())
        return;
    OpenReferenceWindow(this, QStringLiteral("KON"), T_KT00001->FieldByName(QStringLiteral("KONNUM"))->AsInteger(),
                        T_KT00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                        iAppointments ? QStringLiteral("TERNUM") : QStringLiteral("AUFNUM"));
    // The refresh is posted as a message instead of being called directly; it brings the row's
    // counts up to date after references were added or removed.
    PostMessage(this, Msg::RefreshDataSet, T_KT00001);
}

void TMA_CampaignAddress_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Edit")) {
        EditContact();
    } else if (iAnchor == QLatin1String("Delete")) {
        // The order of the tests matters: the deletion is called only when writing is allowed and
        // a row exists, and the list is reloaded only when it reports success.
        if (m_canWrite && HasCurrent() && Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true))
            LoadCampaignContacts();
    } else if (iAnchor == QLatin1String("DeleteAll")) {
        DeleteAll();
    } else if (iAnchor == QLatin1String("AddressToCampaign")) {
        AddGridAddressesToCampaignDialog(this, Grid1View);
    } else if (iAnchor == QLatin1String("AddressToFolder")) {
        PopupFolder->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else {
        // Anchors not handled above, such as "Update" and "Exit", go to the shared list window
        // code.
        RunListAnchor(iAnchor);
    }
}

void TMA_CampaignAddress_Form::keyPressEvent(QKeyEvent* event)
{
    // A key the list has used must not reach the dialog as well, where Escape, for instance, would
    // close the window.
    if (RunListKey(event))
        return;
    TDialogForm::keyPressEvent(event);
}

// QDialog's accept() and reject() both end here, so the list is closed on either way out, and
// before the dialog itself finishes.
void TMA_CampaignAddress_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}
