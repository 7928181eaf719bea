/*
 * Lists the contacts that refer to one project in a modal window and lets the user add, edit and
 * delete them. LoadPRJNUM stores the project and address numbers and the write permission, then
 * LoadContactList builds the statement from them and the filter items and opens T_KT00001. The
 * grid shows that query, and four text columns are calculated for each row as it is read. Link
 * clicks arrive by name in AdvFunctionPanelAnchorClick, which runs the methods of this form and
 * passes names it doesn't know to the list base. The project has to be set before the first load,
 * because both numbers start at -1.
 */
#include "projects/contacts/PJ_ProjectContact.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/history/AD_AddressContact.h"
#include "addresses/history/AD_History.h"
#include "addresses/history/AD_HistoryTools.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// One grid column as the constructor creates it. Field has to match a field of the statement or a
// calculated field, and Band is an index into Grid1View->Bands, so only 0 and 1 are valid with the
// two bands set there.
struct TProjectContactColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
    int Band;
};
// The order here is the order in which the columns are created. The name stands alone in band 0,
// which the constructor fixes; all other columns are in band 1. Columns with Shown false are
// created too, so code can still find them: KONNUM is hidden, yet it is the key of the view.
const TProjectContactColumn ProjectContactColumns[] = {
    {"CALC_Name", "Name", true, 0},       {"KONDAT", "Erstellt am", true, 1},   {"ERGTHE", "Thema", true, 1},
    {"ERGEBN", "Ergebnis", true, 1},      {"ERGWEG", "Weg", true, 1},           {"ERGINF", "Notiz", true, 1},
    {"BEWERT", "Bewertung", true, 1},     {"ADRNUM", "Adresse Nr.", false, 1},  {"KONNUM", "Nummer", false, 1},
    {"CREUSR", "Angelegt von", false, 1}, {"ERGDAT", "Ergebnis Datum", false, 1}, {"CALC_ANZTER", "Termine", false, 1},
    {"CALC_ANZAUF", "Aufgaben", false, 1}, {"CALC_PARNUM", "Mitarbeiter", false, 1}};

// Uses FindField, so a field that the row lacks gives an empty text instead of stopping the
// calculation of the whole row.
QString ProjectContactText(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// Runs as OnCalcFields of T_KT00001. The four names written here have to be the ones the
// constructor adds with AddCalculatedField, and ANZTER and ANZAUF have to be in the statement's
// result, because they are fetched by FieldByName and not through the tolerant text helper.
void CalcProjectContactFields(TDataSet* iRow)
{
    const auto set = [iRow](const char* iField, const QVariant& iValue) {
        iRow->FieldByName(QLatin1String(iField))->SetValue(iValue);
    };
    const auto text = [iRow](const char* iField) { return ProjectContactText(iRow, iField); };
    set("CALC_Name", CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"), text("NAMTIT")));
    set("CALC_PARNUM", text("PARNUM") == QLatin1String("-1") ? QStringLiteral("F") : QStringLiteral("T"));
    set("CALC_ANZTER", ContactCountText(iRow->FieldByName(QStringLiteral("ANZTER"))->Value()));
    set("CALC_ANZAUF", ContactCountText(iRow->FieldByName(QStringLiteral("ANZAUF"))->Value()));
}

} // namespace

QList<TFilterItem*> ProjectContactQueryItems()
{
    QList<TFilterItem*> items = {FilterKONDAT_1, FilterKONEBN_1, FilterERGWEG_1,
                                 FilterERGTHE_1, FilterBEWERT_1, FilterATRKON_1};
    // The filter items are global pointers that can be null, and ProjectContactSelect dereferences
    // each item it is given. Null entries therefore have to go before the list leaves this method.
    items.removeAll(nullptr);
    return items;
}

// Both conditions on the reference are needed: REFNUM holds a bare number, and REFTYP says that it
// is a project's. For project 17 the text ends in "A.REFNUM = 17". The items' fragments follow in
// list order, one per line; with no items that part is empty and the project's contacts are not
// narrowed.
QString ProjectContactSelect(int iMANDAT, int iPRJNUM, const QList<TFilterItem*>& iItems)
{
    QStringList fragments;
    for (const TFilterItem* item : iItems)
        fragments << item->QueryA;
    const QString project = QStringLiteral("and   A.REFTYP = 'PRJ'\nand   A.REFNUM = ") + QString::number(iPRJNUM);
    return AddressContactSelect(iMANDAT, project, fragments.join(QLatin1Char('\n')));
}

TPJ_ProjectContact_Form::TPJ_ProjectContact_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("PJ_ProjectContact_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Kontakte")));
    resize(860, 520);

    // The query has the form as parent and is deleted with it. It gets its connection and
    // statement later, in LoadContactList, so the window can be built without a database
    // transaction.
    T_KT00001 = new IBQuery(this);
    T_KT00001->setObjectName(QStringLiteral("T_KT00001"));
    // Names the table that changes are written to, since the joined statement covers more than
    // one. LoadPRJNUM clears it when the user may not write.
    T_KT00001->UpdateTable = QStringLiteral("T_KT00001");
    for (const auto& [name, size] : {std::pair<const char*, int>{"CALC_Name", 120}, {"CALC_PARNUM", 1},
                                     {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}})
        T_KT00001->AddCalculatedField(QLatin1String(name), TFieldType::ftString, size);
    T_KT00001->OnCalcFields = CalcProjectContactFields;

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("KONNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_KT00001, this));
    // The two bands have to exist before the column loop assigns a BandIndex to them.
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    for (const TProjectContactColumn& column : ProjectContactColumns)
        AddHistoryColumn(Grid1View, QStringLiteral("Grid1View"), column.Field, column.Caption, column.Shown)->BandIndex =
            column.Band;
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("KONDAT")), TGridSortOrder::Ascending);
    Grid1View->ColumnByFieldName(QStringLiteral("ERGINF"))->Kind = TGridColumnKind::RichText;
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")));
    for (const char* count : {"CALC_ANZTER", "CALC_ANZAUF"}) {
        TGridColumn* c = Grid1View->ColumnByFieldName(QLatin1String(count));
        c->Kind = TGridColumnKind::ButtonEdit;
        c->Buttons = {TGridEditButton{}};
        // Kept as a local and captured by value, because the handler runs long after the loop has
        // ended. It is true for CALC_ANZTER (appointments) and false for CALC_ANZAUF (to-dos).
        const bool dates = qstrcmp(count, "CALC_ANZTER") == 0;
        c->OnButtonClick = [this, dates](int) { RunGuarded([this, dates] { ShowReferences(dates); }); };
    }
    Grid1View->GroupSummaryItems = {{QStringLiteral("KONNUM"), TGridSummaryKind::Count,
                                     TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A group row stands for several contacts and not for one, so a double click on it opens no
    // editor.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditContact();
    }));

    PopupFolder = MakeFolderPopup(this, "Adressen", "Kontakte", [this] { return Grid1View; });

    CreateFunctionPanel();
    AddStandardLinks();
    // The third text of each entry is the anchor that AdvFunctionPanelAnchorClick compares, so
    // renaming one here means renaming it there. "Exit" has no branch there and goes on to
    // RunListAnchor.
    AdvFunctionPanel->AddLinks({{"Bearbeiten", 8, "New", "Neu"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Optionen", 11, "ItemToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 12, "Exit", "Schliessen"}});

    // The same six items as in ProjectContactQueryItems, but in the order of the filter strip: the
    // topic comes second here and fourth in the statement. An item added to only one of the two
    // lists would either be shown without effect or narrow the list without being visible.
    QList<TFilterItem*> panel = {FilterKONDAT_1, FilterERGTHE_1, FilterKONEBN_1,
                                 FilterERGWEG_1, FilterBEWERT_1, FilterATRKON_1};
    panel.removeAll(nullptr);
    CreateListFilter(panel);
    // The print layout: portrait.
    FinishListWindow(0);
    FillContactCodeColumns(Grid1View);
}

TPJ_ProjectContact_Form::~TPJ_ProjectContact_Form() = default;

TCustomGridView* TPJ_ProjectContact_Form::ListView() const { return Grid1View; }

TDataSet* TPJ_ProjectContact_Form::ListDataSet() const { return T_KT00001; }

QString TPJ_ProjectContact_Form::PrintTitle() const { return TranslateText(QStringLiteral("Kontakte")); }

void TPJ_ProjectContact_Form::LoadPRJNUM(int iPRJNUM, int iADRNUM) { LoadPRJNUM(QString(), iPRJNUM, iADRNUM); }

// Works out the permission before loading. If Global_DBFunctions_Form doesn't exist, the table
// counts as writable. An empty caption leaves the window title as it is.
void TPJ_ProjectContact_Form::LoadPRJNUM(const QString& iCaption, int iPRJNUM, int iADRNUM)
{
    iActivePRJNUM = iPRJNUM;
    iActiveADRNUM = iADRNUM;
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateText(QStringLiteral("Kontakte")) + QStringLiteral(": ") + iCaption);
    m_canWrite = !(Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001")));
    // Without a table to update, the query has no target for changes, which backs up the
    // m_canWrite checks in NewContact and in the "Delete" branch.
    if (!m_canWrite)
        T_KT00001->UpdateTable.clear();
    LoadContactList();
}

// Also the way the list base reloads, through ReloadList. The statement is built anew on each
// call, so it picks up the current filter settings. Without a transaction it returns before
// closing anything, and the rows already shown stay.
void TPJ_ProjectContact_Form::LoadContactList()
{
    if (!MainConnector.Transaction)
        return;
    T_KT00001->Close();
    // Keeps the bound controls from following the query until this method returns, so that the
    // grid doesn't react to each step between reopening and First.
    const TControlsOff off(T_KT00001);
    T_KT00001->Database = MainConnector.Database;
    T_KT00001->Transaction = MainConnector.Transaction;
    T_KT00001->SetSQL(ProjectContactSelect(CurrentMANDAT, iActivePRJNUM, ProjectContactQueryItems()));
    T_KT00001->Open();
    T_KT00001->First();
}

// The Active test comes first, so that a query not yet opened, as after a load without a
// transaction, is not asked for its rows.
bool TPJ_ProjectContact_Form::HasCurrent() const { return T_KT00001->Active() && !T_KT00001->IsEmpty(); }

// Checks the permission first and then the address, since a new contact is created for the
// project's address and -1 means there is none. Each refusal tells the user why.
void TPJ_ProjectContact_Form::NewContact()
{
    if (!m_canWrite) {
        ShowMessage(TranslateText(QStringLiteral("Sie haben keine Berechtigung.")));
        return;
    }
    if (iActiveADRNUM == -1) {
        ShowMessage(TranslateText(QStringLiteral("Keine Adresse im Projekt eingetragen.")));
        return;
    }
    // Remembered before the reload, which moves the query to its first row. Afterwards the contact
    // focused before is found again, not the new one. With an empty list there is nothing to
    // remember and the first row stays current.
    const QVariant focused = HasCurrent() ? T_KT00001->FieldByName(QStringLiteral("KONNUM"))->Value() : QVariant();
    if (ShowContactEditor(this, -1, iActiveADRNUM, ContactKind::Project, iActivePRJNUM, false) != DialogResult::OK)
        return;
    LoadContactList();
    if (!focused.isNull())
        T_KT00001->Locate(QStringLiteral("KONNUM"), focused);
}

void TPJ_ProjectContact_Form::EditContact() { EditContactRow(this, T_KT00001); }

void TPJ_ProjectContact_Form::ShowReferences(bool iDates) { ShowContactRowReferences(this, T_KT00001, iDates); }

void TPJ_ProjectContact_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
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

void TPJ_ProjectContact_Form::keyPressEvent(QKeyEvent* event)
{
    // The list's own keys have priority, and the dialog sees only those that RunListKey doesn't
    // take.
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TPJ_ProjectContact_Form::done(int result)
{
    // Accepting and rejecting a Qt dialog both end in done, so this one place covers them. The
    // list is closed first, while the dialog is still open.
    CloseListWindow();
    TDialogForm::done(result);
}

// The list is loaded before exec, so the window appears already filled. The form lives on the
// stack and is destroyed with its query when the user closes it.
void ShowProjectContacts(QWidget* iParent, const QString& iCaption, int iPRJNUM, int iADRNUM)
{
    TPJ_ProjectContact_Form form(iParent);
    form.LoadPRJNUM(iCaption, iPRJNUM, iADRNUM);
    form.exec();
}
