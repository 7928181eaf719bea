/*
 * Shows what is stored for one address in a grid with ten tabs: nine are filled by a query each,
 * the mail tab by an in-memory table. The constructor builds the tabs once from the tables at the
 * top. LoadADRNUM then stores the address and calls UpdateReport, which turns address and filters
 * into conditions, reopens the queries, reloads the mails and ends in UpdateTabs. New and edit go
 * through AfterDialog, which notes the focused keys and reloads after an OK; deleting reloads
 * directly. The HistoryTab value is the shared index into queries, views, errors, keys and grid
 * levels.
 */
#include "addresses/history/AD_AddressHistory.h"

#include "addresses/address/AD_AddressContacts.h"
#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/history/AD_AddressHistoryList.h"
#include "addresses/history/AD_HistoryTools.h"
#include "addresses/history/KT_ContactReference.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/InvoiceService.h"
#include "core/services/ArchiveService.h"
#include "core/services/DateEditorService.h"
#include "core/services/MailService.h"
#include "core/services/ProjectService.h"
#include "core/services/ToDoEditorService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>

#include <exception>

// Points to the open history window while ShowAddressHistory runs, and is null or the outer window
// otherwise.
TAD_AddressHistory_Form* AD_AddressHistory_Form = nullptr;

namespace {

// One grid column: the dataset field it shows, its German caption and whether it is visible at
// first. Field must match a field or calculated field of the tab's dataset by name.
struct TColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};
using TColumns = std::initializer_list<TColumn>;

// The columns of each tab: the shown ones first, then those "Anpassen" adds.
const TColumns& TabColumns(HistoryTab iTab)
{
    // The lists are static because a reference to them is returned. The array behind an
    // initializer_list lives as long as the list object it initialises, so it stays valid after
    // the function ends.
    static const TColumns contact = {
        {"CALC_Name", "Name", true},         {"ERGTHE", "Thema", true},          {"ERGEBN", "Ergebnis", true},
        {"ERGWEG", "Weg", true},             {"ERGDAT", "Datum", true},          {"BEWERT", "Bewertung", true},
        {"ADRNUM", "Adresse Nr.", false},    {"KONNUM", "Nummer", false},        {"CALC_REFTYP", "Bezug", false},
        {"REFTXT", "Bezug Text", false},     {"KONDAT", "Erstellt am", false},   {"CALC_ANZTER", "Termine", false},
        {"CALC_ANZAUF", "Aufgaben", false},  {"ERGINF", "Notiz", false},         {"CALC_PARNUM", "Mitarbeiter", false},
        {"CREUSR", "Angelegt von", false}};
    static const TColumns date = {
        {"CALC_Name", "Name", true},       {"CAPTIO", "Betreff", true},       {"TERSTR", "Start", true},
        {"TEREND", "Ende", true},          {"BEWERT", "Bewertung", true},     {"ADRNUM", "Adresse Nr.", false},
        {"TERNUM", "Nummer", false},       {"CALC_ALLDAY", "Ganztägig", false}, {"CALC_REFTYP", "Bezug", false},
        {"LOCATI", "Ort", false},          {"PRIVAT", "Privat", false},       {"CALC_HASREC", "Serie", false},
        {"CALC_SYSUSR", "Interne Teilnehmer", false}, {"NOTICE", "Notiz", false}, {"CREUSR", "Angelegt von", false}};
    static const TColumns todo = {
        {"CALC_Name", "Name", true},     {"AUFTXT", "Text", true},         {"AUFTHE", "Thema", true},
        {"ISERLE", "Erledigt", true},    {"ERLDAT", "Fällig am", true},    {"BEWERT", "Bewertung", true},
        {"ADRNUM", "Adresse Nr.", false}, {"AUFNUM", "Nummer", false},     {"CALC_REFTYP", "Bezug", false},
        {"SYSUSR", "Benutzer", false},   {"COLORS", "COLORS (invisible)", false},      {"NOTTXT", "Notiz", false},
        {"CREUSR", "Angelegt von", false}};
    // Mails carry their rating in EMABEW and have no CALC_Name or BEWERT, so the code in BuildTab
    // that looks for those two fields has to do without them here.
    static const TColumns mail = {
        {"EMAUNR", "Ungelesen", true}, {"CALC_EMABEA", "AW/WG", true}, {"EMASUB", "Betreff", true},
        {"EMAFRO", "Von", true},       {"EMAREC", "An", true},         {"EMADAT", "Datum/Uhrzeit", true},
        {"EMABEW", "Bewertung", true}, {"EMAFIL", "EMAFIL (invisible)", false},    {"EMAFOL", "EMAFOL (invisible)", false},
        {"EMACOL", "EMACOL (invisible)", false},   {"EMACC", "CC", false},         {"EMABCC", "BCC", false}};
    static const TColumns document = {
        {"CALC_Name", "Name", true},        {"DOKTXT", "Text", true},           {"DOKTYP", "Typ", true},
        {"DOKDAT", "Datum", true},          {"BEWERT", "Bewertung", true},      {"ADRNUM", "Adresse Nr.", false},
        {"DOKNUM", "Nummer", false},        {"KEY_01", "Stichwort 1", false},   {"KEY_02", "Stichwort 2", false},
        {"KEY_03", "Stichwort 3", false},   {"KEY_04", "Stichwort 4", false},   {"CREUSR", "Angelegt von", false}};
    static const TColumns calculation = {
        {"CALC_Name", "Name", true},      {"KALTXT", "Text", true},          {"KALDAT", "Datum", true},
        {"BEWERT", "Bewertung", true},    {"ADRNUM", "Adresse Nr.", false},  {"KALNUM", "Nummer", false},
        {"KEY_01", "Stichwort 1", false}, {"KEY_02", "Stichwort 2", false},  {"KEY_03", "Stichwort 3", false},
        {"KEY_04", "Stichwort 4", false}, {"ISVORL", "Vorlage", false},      {"CREUSR", "Angelegt von", false}};
    static const TColumns text = {
        {"CALC_Name", "Name", true},      {"TEXTXT", "Text", true},          {"TEXDAT", "Datum", true},
        {"BEWERT", "Bewertung", true},    {"ADRNUM", "Adresse Nr.", false},  {"TEXNUM", "Nummer", false},
        {"KEY_01", "Stichwort 1", false}, {"KEY_02", "Stichwort 2", false},  {"KEY_03", "Stichwort 3", false},
        {"KEY_04", "Stichwort 4", false}, {"ISVORL", "Vorlage", false},      {"CREUSR", "Angelegt von", false}};
    static const TColumns invoice = {
        {"CALC_Name", "Name", true},        {"FAKTYP", "Typ", true},             {"ZUONUM", "Nummer", true},
        {"FAKDAT", "Datum", true},          {"FAKART", "Art", true},             {"FAKSTA", "Status", true},
        {"FAKNET", "Netto Betrag", true},   {"BEWERT", "Bewertung", true},       {"ADRNUM", "Adresse Nr.", false},
        {"FAKNUM", "Lfd. Nummer", false},   {"CALC_Project", "Projekt", false},  {"FAKBRT", "Brutto Betrag", false},
        {"CALC_ANZTER", "Termine", false},  {"CALC_ANZAUF", "Aufgaben", false},  {"FAKINF", "Notiz", false},
        {"CREUSR", "Angelegt von", false}};
    static const TColumns project = {
        {"CALC_Name", "Name", true},          {"PRJTXT", "Text", true},              {"PRJDAT", "Datum", true},
        {"STATUS", "Status", true},           {"ISACTI", "Aktiv", true},             {"BEWERT", "Bewertung", true},
        {"ADRNUM", "Adresse Nr.", false},     {"PRJNUM", "Nummer", false},           {"PJGTXT", "Gruppe", false},
        {"ERFWAH", "Erfolgswahrscheinlichkeit", false}, {"UMSHOC", "Hochrechnung", false},
        {"PLN_ZEISTD", "Plan Std.", false},   {"IST_ZEISTD", "Ist Std.", false},
        {"ABW_ZEISTD", "Abweichung Std.", false}, {"PZT_ZEISTD_BarGraphNeg", "Abweichung Std. in % (Grafik)", false},
        {"NOTICE", "Notiz", false},           {"CREUSR", "Angelegt von", false}};
    static const TColumns folder = {
        {"CALC_Name", "Name", true},      {"FOLTXT", "Text", true},          {"STATUS", "Status", true},
        {"ISACTI", "Aktiv", true},        {"FITCNT", "Anzahl Elemente", true}, {"BEWERT", "Bewertung", true},
        {"ADRNUM", "Adresse Nr.", false}, {"FOLNUM", "Nummer", false},       {"FLGTXT", "Gruppe", false},
        {"NOTICE", "Notiz", false},       {"CREUSR", "Angelegt von", false}};
    // The order must follow the numbers of HistoryTab, because the tab value is the index. The
    // compiler rejects an entry too many, but one too few would leave a null pointer that the
    // return line then dereferences.
    static const TColumns* all[HistoryTabCount] = {&contact, &date,    &todo,    &mail,    &document,
                                                   &calculation, &text, &invoice, &project, &folder};
    return *all[int(iTab)];
}

// The sorted column of each tab and its order.
std::pair<const char*, TGridSortOrder> TabSort(HistoryTab iTab)
{
    // Dated tabs start with the newest entry on top. Folders have no date column, so they are
    // sorted by their text from A to Z.
    switch (iTab) {
    case HistoryTab::Contact: return {"ERGDAT", TGridSortOrder::Descending};
    case HistoryTab::Date: return {"TERSTR", TGridSortOrder::Descending};
    case HistoryTab::ToDo: return {"ERLDAT", TGridSortOrder::Descending};
    case HistoryTab::Mail: return {"EMADAT", TGridSortOrder::Descending};
    case HistoryTab::Document: return {"DOKDAT", TGridSortOrder::Descending};
    case HistoryTab::Calculation: return {"KALDAT", TGridSortOrder::Descending};
    case HistoryTab::Text: return {"TEXDAT", TGridSortOrder::Descending};
    case HistoryTab::Invoice: return {"FAKDAT", TGridSortOrder::Descending};
    case HistoryTab::Project: return {"PRJDAT", TGridSortOrder::Descending};
    case HistoryTab::Folder: return {"FOLTXT", TGridSortOrder::Ascending};
    }
    return {"", TGridSortOrder::None};
}

// A field the dataset lacks gives an empty string instead of an error, which lets
// CalcHistoryFields run the same name calculation for each tab.
QString Text(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// A missing target field is skipped silently. A calculated field that is set below but not
// registered in CalculatedFields therefore just stays without a value, with no error to point at
// it.
void Set(TDataSet* iRow, const char* iField, const QVariant& iValue)
{
    if (TField* f = iRow->FindField(QLatin1String(iField)))
        f->SetValue(iValue);
}

// The calculated columns of a tab's rows.
void CalcHistoryFields(HistoryTab iTab, TDataSet* ds)
{
    // Runs for every tab before the switch. In the mail table the name fields and CALC_Name do not
    // exist, so there the result is dropped by Set.
    Set(ds, "CALC_Name", CalcPersonName(Text(ds, "ANRTXT"), Text(ds, "FIRNAM"), Text(ds, "VORNAM"),
                                        Text(ds, "NACNAM"), Text(ds, "NAMTIT")));
    switch (iTab) {
    case HistoryTab::Contact:
        // Only the exact text "-1" gives "F"; every other value, an empty one included, gives "T".
        Set(ds, "CALC_PARNUM", Text(ds, "PARNUM") == QLatin1String("-1") ? QStringLiteral("F") : QStringLiteral("T"));
        Set(ds, "CALC_REFTYP", ContactReferenceWord(Text(ds, "REFTYP")));
        Set(ds, "CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        Set(ds, "CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
        break;
    case HistoryTab::Date: {
        QString users = Text(ds, "SYSUSR");
        // Only the angle brackets are taken out and whatever stands between the entries stays:
        // "<A>,<B>" becomes "A,B".
        users.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        Set(ds, "CALC_SYSUSR", users);
        Set(ds, "CALC_REFTYP", DateReferenceWord(Text(ds, "REFTYP")));
        // An empty or non-numeric OPTINS converts to 0, so such a row counts as not all-day.
        Set(ds, "CALC_ALLDAY", IsBitSet(Text(ds, "OPTINS").toInt(), 0) ? QStringLiteral("T") : QStringLiteral("F"));
        Set(ds, "CALC_HASREC", Text(ds, "TERTYP") == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F"));
        break;
    }
    case HistoryTab::ToDo:
        Set(ds, "CALC_REFTYP", DateReferenceWord(Text(ds, "REFTYP")));
        break;
    case HistoryTab::Mail:
        // Packs two flags into one number the grid can show as a single column: 0 for neither, 1
        // for EMAANT, 2 for EMAWEI, 3 when both are "T".
        Set(ds, "CALC_EMABEA", (Text(ds, "EMAANT") == QLatin1String("T") ? 1 : 0)
                                   + (Text(ds, "EMAWEI") == QLatin1String("T") ? 2 : 0));
        break;
    case HistoryTab::Invoice:
        Set(ds, "CALC_ANZTER", ContactCountText(ds->FieldByName(QStringLiteral("ANZTER"))->Value()));
        Set(ds, "CALC_ANZAUF", ContactCountText(ds->FieldByName(QStringLiteral("ANZAUF"))->Value()));
        // A project number of -1 means no project, so the fixed word for "none" replaces the text.
        Set(ds, "CALC_Project", Text(ds, "PRJNUM") == QLatin1String("-1") ? TextNone : Text(ds, "PRJTXT"));
        break;
    case HistoryTab::Project: {
        // Actual minus plan, so a positive deviation means more hours than planned. With 0.3
        // actual and 0.1 plan, plain doubles give 0.19999999999999998; here 30 - 10 = 20
        // hundredths give 0.2. Digits beyond the second decimal are rounded away before the
        // subtraction.
        const double plan = ds->FieldByName(QStringLiteral("PLN_ZEISTD"))->AsFloat();
        const double actual = ds->FieldByName(QStringLiteral("IST_ZEISTD"))->AsFloat();
        // Hundredths as whole numbers: the difference of two amounts exactly.
        const double deviation = double(qRound64(actual * 100) - qRound64(plan * 100)) / 100;
        Set(ds, "ABW_ZEISTD", deviation);
        Set(ds, "PZT_ZEISTD_BarGraphNeg", CalcPercentage(deviation, actual, plan));
        break;
    }
    // The remaining tabs need nothing but the name set above.
    default:
        break;
    }
}

// The fields BuildTab adds to a tab's query, with their text length; -1 marks a floating-point
// field instead of a string. Each name that CalcHistoryFields sets for a tab has to be listed here
// too.
QList<std::pair<const char*, int>> CalculatedFields(HistoryTab iTab)
{
    switch (iTab) {
    case HistoryTab::Contact:
        return {{"CALC_Name", 120}, {"CALC_PARNUM", 1}, {"CALC_REFTYP", 20}, {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}};
    case HistoryTab::Date:
        return {{"CALC_Name", 120}, {"CALC_SYSUSR", 2000}, {"CALC_REFTYP", 20}, {"CALC_ALLDAY", 1}, {"CALC_HASREC", 1}};
    case HistoryTab::ToDo:
        return {{"CALC_Name", 120}, {"CALC_REFTYP", 20}};
    case HistoryTab::Mail:
        // The mail tab has no query. Its one calculated field is added to the memory table in the
        // constructor.
        return {};
    case HistoryTab::Invoice:
        return {{"CALC_Name", 120}, {"CALC_ANZTER", 15}, {"CALC_ANZAUF", 15}, {"CALC_Project", 50}};
    case HistoryTab::Project:
        return {{"CALC_Name", 120}, {"ABW_ZEISTD", -1}, {"PZT_ZEISTD_BarGraphNeg", -1}};
    default:
        return {{"CALC_Name", 120}};
    }
}

} // namespace

// The order of the steps matters. The mail table must exist before BuildTab binds the mail view to
// it, and the views must exist before FinishListWindow restores their layouts and UpdateTabs reads
// them.
TAD_AddressHistory_Form::TAD_AddressHistory_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("AD_AddressHistory_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Historie")));
    resize(900, 560);

    BuildListLayout();
    Grid1->SetTabsOnTop(true);

    dxMemMail = new TMemTable(this);
    dxMemMail->setObjectName(QStringLiteral("dxMemMail"));
    // The fields of a mail row in a fixed order. LoadMails hands over its rows as bare lists of
    // values without names, so a field added, removed or moved here needs the same change there.
    for (const auto& [name, type, size] : {std::tuple<const char*, TFieldType, int>{"EMAFIL", TFieldType::ftString, 1000},
                                           {"EMAFOL", TFieldType::ftInteger, 0},
                                           {"EMACOL", TFieldType::ftInteger, 0},
                                           {"EMAUNR", TFieldType::ftString, 1},
                                           {"EMASUB", TFieldType::ftString, 250},
                                           {"EMAFRO", TFieldType::ftString, 2000},
                                           {"EMAREC", TFieldType::ftString, 2000},
                                           {"EMACC", TFieldType::ftString, 2000},
                                           {"EMABCC", TFieldType::ftString, 2000},
                                           {"EMADAT", TFieldType::ftDateTime, 0},
                                           {"EMABEW", TFieldType::ftInteger, 0},
                                           {"EMAANT", TFieldType::ftString, 1},
                                           {"EMAWEI", TFieldType::ftString, 1}})
        dxMemMail->AddField(QLatin1String(name), type, size);
    // Added after the stored fields and filled by the callback below, so it is not part of the
    // rows that LoadMails supplies.
    dxMemMail->AddCalculatedField(QStringLiteral("CALC_EMABEA"), TFieldType::ftInteger);
    dxMemMail->OnCalcFields = [](TDataSet* ds) { CalcHistoryFields(HistoryTab::Mail, ds); };

    // 2. No remembered rows yet.
    for (int i = 0; i < HistoryTabCount; ++i)
        BuildTab(HistoryTab(i));

    // This menu serves the contact tab alone. There "ItemToFolder" can mean the address or the
    // contact itself, so the user has to choose; the other tabs that allow it have just one
    // meaning.
    PopupFolder = MakeFolderPopup(this, "Adresse", "Kontakt", [this] { return TabView(HistoryTab::Contact); });

    // 1., 3. Style and the function panel.
    CreateFunctionPanel();
    AddHistoryLinks(AdvFunctionPanel, true);

    // 4. The filter panel; every post rebuilds the tabs.
    QList<TFilterItem*> items = {FilterHISDAT_1, FilterfiSHWFIR_1};
    // Either filter may be null. Such entries are taken out so that the panel gets real items
    // only, and the later uses of both filters test for null as well.
    items.removeAll(nullptr);
    CreateListFilter(items);
    // 5.-9. Size, panel state, stored values, layouts, translation, the
    // print layout; the tabs by their module flags.
    FinishListWindow();
    // Can run before any address is loaded, because a closed dataset is counted as 0 rows.
    UpdateTabs();
    FillContactCodeColumns(TabView(HistoryTab::Contact));
}

TAD_AddressHistory_Form::~TAD_AddressHistory_Form()
{
    // On the normal way out ShowAddressHistory has already put the previous pointer back and the
    // test fails. If an exception leaves that function early, this keeps the global from pointing
    // to a destroyed window.
    if (AD_AddressHistory_Form == this)
        AD_AddressHistory_Form = nullptr;
}

// Builds one tab from end to end: dataset, data source, view with columns, sorting and footer, and
// finally the grid level. It needs to be called once per tab in ascending order, since the levels
// are numbered by the order in which they are added.
void TAD_AddressHistory_Form::BuildTab(HistoryTab iTab)
{
    const THistoryTabInfo& info = HistoryTabInfo(iTab);
    TDataSet* data = dxMemMail;
    // Mail keeps the shared memory table and gets no query, which is why loops over m_queries skip
    // that tab and other code goes through TabDataSet.
    if (iTab != HistoryTab::Mail) {
        auto* query = new IBQuery(this);
        query->setObjectName(QLatin1String(info.Table));
        query->UpdateTable = QLatin1String(info.Table);
        // A positive size makes a string of that length, such as 120 for CALC_Name. The -1 of
        // ABW_ZEISTD makes a float, and qMax turns its size into 0.
        for (const auto& [name, size] : CalculatedFields(iTab))
            query->AddCalculatedField(QLatin1String(name), size < 0 ? TFieldType::ftFloat : TFieldType::ftString,
                                      qMax(size, 0));
        // The tab is captured by value, because the callback runs whenever rows are calculated,
        // long after BuildTab has returned.
        query->OnCalcFields = [iTab](TDataSet* ds) { CalcHistoryFields(iTab, ds); };
        // Tied to the opening rather than set once, so the formats are applied again each time
        // UpdateReport reopens the query.
        query->AfterOpen = [](TDataSet* ds) { SetHistoryFormats(ds); };
        m_queries[size_t(iTab)] = query;
        data = query;
    }
    auto* source = new TDataSource(data, this);
    m_sources[size_t(iTab)] = source;
    auto* view = new TGridTableView;
    view->setObjectName(QLatin1String(info.Name));
    view->KeyFieldNames = QLatin1String(info.Key);
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetDataSource(source);
    view->BeginUpdate();
    for (const TColumn& column : TabColumns(iTab)) {
        AddHistoryColumn(view, view->objectName(), column.Field, column.Caption, column.Shown);
    }
    const auto [sortField, order] = TabSort(iTab);
    // The column is looked up by name, so a sort field missing from the tab's list leaves the view
    // unsorted instead of failing.
    if (TGridColumn* sorted = view->ColumnByFieldName(QLatin1String(sortField)))
        view->SetSortOrder(sorted, order);
    if (TGridColumn* stars = view->ColumnByFieldName(QStringLiteral("BEWERT")))
        SetAddressColumnPainting(view, stars);
    SetHistoryCodeColumns(view);
    // Of all tabs only contacts and invoices list these two columns. Their cells become buttons
    // that open the dates (CALC_ANZTER) or to-dos (CALC_ANZAUF) behind the count.
    for (const char* count : {"CALC_ANZTER", "CALC_ANZAUF"})
        if (TGridColumn* c = view->ColumnByFieldName(QLatin1String(count)); c && iTab != HistoryTab::Date) {
            c->Kind = TGridColumnKind::ButtonEdit;
            c->Buttons = {TGridEditButton{}};
            const bool dates = qstrcmp(count, "CALC_ANZTER") == 0;
            c->OnButtonClick = [this, dates](int) { RunGuarded([this, dates] { ShowReferences(dates); }); };
        }
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    // The footer counts rows through a column the view really has. Mails lack CALC_Name, so their
    // subject column carries the count.
    view->FooterSummaryItems = {{iTab == HistoryTab::Mail ? QStringLiteral("EMASUB") : QStringLiteral("CALC_Name"),
                                 TGridSummaryKind::Count, countFormat}};
    view->SummariesChanged();
    // Done to-dos struck out; unread mails bold, deleted ones struck out;
    // a colour of the row as its text colour.
    if (iTab == HistoryTab::ToDo || iTab == HistoryTab::Mail) {
        const bool mail = iTab == HistoryTab::Mail;
        // Called for cells as they are drawn. A negative row index or a closed dataset, as during
        // a reload, leaves the style untouched.
        view->OnGetContentStyle = [data, mail](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
            if (iRow < 0 || !data->Active())
                return;
            // Reads from the dataset by row number and not from the view, so columns that are
            // hidden, such as COLORS or EMACOL, still decide the style. A missing field gives an
            // invalid value, which compares as empty text or 0.
            const auto value = [data, iRow](const char* iField) {
                const TField* f = data->FindField(QLatin1String(iField));
                return f ? data->RowValue(iRow, f->Index()) : QVariant();
            };
            if (mail) {
                oStyle.Bold = value("EMAUNR").toString() == QLatin1String("T");
                oStyle.StrikeOut = value("EMAFOL").toInt() == 6;
            } else {
                oStyle.StrikeOut = value("ISERLE").toString() == QLatin1String("T");
            }
            // If no valid colour comes back, the text keeps the colour it already had.
            const QColor colour = AddressTextColor(value(mail ? "EMACOL" : "COLORS"));
            if (colour.isValid())
                oStyle.TextColor = colour;
        };
    }
    view->EndUpdate();
    m_views[size_t(iTab)] = view;
    // The new level gets the next number, and ActiveTab and SetActiveTab rely on that number being
    // the same as the HistoryTab value.
    Grid1->AddLevel(view, TranslateText(QString::fromUtf8(info.Caption)));
    // A double click on a group row must not open an editor, because such a row stands for several
    // records and the focused one may not be meant.
    connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditRecord();
    }));
}

// The one place that hides the difference between the mail table and the nine queries. Code that
// treats the tabs alike should ask here and not index m_queries directly.
TDataSet* TAD_AddressHistory_Form::TabDataSet(HistoryTab iTab) const
{
    return iTab == HistoryTab::Mail ? static_cast<TDataSet*>(dxMemMail) : m_queries[size_t(iTab)];
}

// This and ListDataSet follow the active tab, so their result must not be kept across a change of
// tab.
TCustomGridView* TAD_AddressHistory_Form::ListView() const { return TabView(ActiveTab()); }

TDataSet* TAD_AddressHistory_Form::ListDataSet() const { return TabDataSet(ActiveTab()); }

// All ten views, but in an order of its own with mail last. A position in this list is therefore
// not a HistoryTab value.
QList<QObject*> TAD_AddressHistory_Form::ListViews() const
{
    QList<QObject*> views;
    for (HistoryTab tab : {HistoryTab::Contact, HistoryTab::Date, HistoryTab::ToDo, HistoryTab::Document,
                           HistoryTab::Calculation, HistoryTab::Text, HistoryTab::Invoice, HistoryTab::Project,
                           HistoryTab::Folder, HistoryTab::Mail})
        views << TabView(tab);
    return views;
}

// The flag for showing empty tabs is stored next to the general settings, in the same section.
// Without a stored value it is off. Key name and section must stay the same as in
// WriteListSettings.
void TAD_AddressHistory_Form::ReadListSettings()
{
    TListWindowBase::ReadListSettings();
    m_emptyTabs = ReadRegBool(*OpenRegistry(), ListSection(), QStringLiteral("EmptyTabs"), false);
}

void TAD_AddressHistory_Form::WriteListSettings()
{
    TListWindowBase::WriteListSettings();
    WriteRegBool(*OpenRegistry(), ListSection(), QStringLiteral("EmptyTabs"), m_emptyTabs);
}

// Limits the level to valid tab numbers: a grid without an active level, reported as -1, gives 0
// and thus the contact tab. Callers can use the result as an array index without a check of their
// own.
HistoryTab TAD_AddressHistory_Form::ActiveTab() const { return HistoryTab(qBound(0, Grid1->ActiveLevel(), HistoryTabCount - 1)); }

void TAD_AddressHistory_Form::SetActiveTab(HistoryTab iTab) { Grid1->SetActiveLevel(int(iTab)); }

// With no caption the window title stays as it is, and the stored caption becomes empty.
void TAD_AddressHistory_Form::LoadADRNUM(int iADRNUM) { LoadADRNUM(QString(), iADRNUM); }

// Switches the window to an address and loads it. The number kept here is the one UpdateReport
// searches by and NewRecord assigns to new entries.
void TAD_AddressHistory_Form::LoadADRNUM(const QString& iCaption, int iADRNUM)
{
    iActiveCaption = iCaption;
    iActiveADRNUM = iADRNUM;
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateText(QStringLiteral("Historie")) + QStringLiteral(": ") + iCaption);
    for (int i = 0; i < HistoryTabCount; ++i) {
        // Where the table is read-only for the user, its query loses the name of the table it
        // would write to. This is done without a message, as merely looking at the history is no
        // attempt to change anything.
        const auto tab = HistoryTab(i);
        if (tab != HistoryTab::Mail && CheckReadOnly(tab, false))
            m_queries[size_t(i)]->UpdateTable.clear();
    }
    UpdateReport();
}

// Returns false, meaning writable, when the tab has no table name or the database helper does not
// exist. With iMessage the helper may also tell the user, which NewRecord asks for and the silent
// checks do not.
bool TAD_AddressHistory_Form::CheckReadOnly(HistoryTab iTab, bool iMessage) const
{
    const char* table = HistoryTabInfo(iTab).Table;
    if (!*table || !Global_DBFunctions_Form)
        return false;
    return Global_DBFunctions_Form->IBCheckReadOnly(QLatin1String(table), iMessage);
}

// Reloads every tab, not just the visible one, because the tab captions show the counts of all.
// Without a transaction it returns at once and leaves the present rows standing.
void TAD_AddressHistory_Form::UpdateReport()
{
    IBTransaction* tr = MainConnector.Transaction;
    if (!tr)
        return;
    // 1. The scope.
    const bool withPersons = FilterfiSHWFIR_1 && FilterfiSHWFIR_1->Value != FilterfiSHWFIR_1->NoValue
        && !FilterfiSHWFIR_1->Value.isEmpty();
    // Starts with the address itself. If AddressScope throws, the assignment below never takes
    // place, so for address 500 the list is still {500} and the window shows that address without
    // its persons.
    QList<int> scope{iActiveADRNUM};
    try {
        scope = AddressScope(tr, CurrentMANDAT, iActiveADRNUM, withPersons);
    } catch (const std::exception&) {
        // Without the procedure the address alone.
    }
    // 2., 3. The conditions and the nine selects.
    THistoryConditions c;
    // The same list of numbers is applied to two columns, the entry's own address and the address
    // it refers to, and HistorySelect receives both.
    c.Address = ScopeCondition(QStringLiteral("A.ADRNUM"), scope);
    c.Reference = ScopeCondition(QStringLiteral("A.REFNUM"), scope);
    // Without the date filter both query parts stay at their defaults.
    if (FilterHISDAT_1) {
        c.QueryA = FilterHISDAT_1->QueryA;
        c.QueryB = FilterHISDAT_1->QueryB;
    }
    c.DateRightsB = ParticipantPrivateFilterB;
    c.ToDoRightsA = ReadableUsersFilterA;
    c.ConfidentialA = ConfidentialFilterA;
    for (int i = 0; i < HistoryTabCount; ++i) {
        const auto tab = HistoryTab(i);
        if (tab == HistoryTab::Mail)
            continue;
        IBQuery* q = m_queries[size_t(i)];
        // The query is closed and the old error cleared before the new SQL is set, so a tab that
        // failed last time starts fresh.
        q->Close();
        m_errors[size_t(i)].clear();
        // Lives until the end of this pass of the loop. The grid is thus kept quiet through the
        // closing, opening and fetching, and also through the catch block.
        const TControlsOff off(q);
        q->Database = MainConnector.Database;
        q->Transaction = tr;
        q->SetSQL(HistorySelect(tab, CurrentMANDAT, c));
        try {
            q->Open();
            // Fetches all rows at once, because UpdateTabs shows RecordCount and a partly read
            // query would report too few. Fetching moves to the end, so First goes back to the
            // top.
            q->FetchAll();
            q->First();
        } catch (const std::exception& e) {
            // One tab that fails shows why; the others still load.
            q->Close();
            m_errors[size_t(i)] = TApplication::ExceptionText(e);
        }
    }
    // 4. The mails.
    m_errors[size_t(HistoryTab::Mail)].clear();
    try {
        // Only the address condition is passed on: mails are found through mail addresses and not
        // through a reference column.
        LoadMails(c.Address);
    } catch (const std::exception& e) {
        m_errors[size_t(HistoryTab::Mail)] = TApplication::ExceptionText(e);
    }
    // 5., 6.
    ReturnToFocus();
    // Comes last, since it reads the row counts and the error texts that the steps above have just
    // set.
    UpdateTabs();
}

// Refills the mail table from the mail service's index. Errors are left to UpdateReport, which
// shows them on the mail tab.
void TAD_AddressHistory_Form::LoadMails(const QString& iAddressCondition)
{
    const TControlsOff off(dxMemMail);
    dxMemMail->Close();
    dxMemMail->Open();
    const QStringList addresses =
        HistoryMailAddresses(MainConnector.Transaction, CurrentMANDAT, PrivateFilterA, iAddressCondition);
    // An address without any mail address ends here with the table open and no rows loaded, so the
    // tab counts 0 and shows no error.
    if (addresses.isEmpty())
        return;
    // The queries get the date limit as SQL through QueryA and QueryB. Mails do not come from a
    // select, so the bare date is passed to the comparison for each mail; without the filter it is
    // an invalid QDate.
    const QDate since = FilterHISDAT_1 ? FilterHISDAT_1->ValueDate : QDate();
    std::vector<QVariantList> rows;
    for (const TMailIndexEntry& mail : Services::Mail().MailIndex()) {
        if (!HistoryMailMatches(mail, addresses, since))
            continue;
        // Thirteen values in exactly the order of the AddField calls in the constructor. A swap
        // would put values into the wrong columns without any error message here.
        rows.push_back({mail.EMAFIL, mail.EMAFOL, mail.EMACOL, mail.EMAUNR, mail.EMASUB, mail.EMAFRO, mail.EMAREC,
                        mail.EMACC, mail.EMABCC, mail.EMADAT, mail.EMABEW, mail.EMAANT, mail.EMAWEI});
    }
    dxMemMail->LoadRows(std::move(rows));
    dxMemMail->First();
}

QVariant TAD_AddressHistory_Form::FocusedKey(HistoryTab iTab) const
{
    return HistoryFocusedKey(TabDataSet(iTab), QLatin1String(HistoryTabInfo(iTab).Key));
}

// Notes the key of the focused row in each tab. It has to run before UpdateReport closes the
// datasets, because the position is lost with them; keys are used as row numbers may shift after a
// reload.
void TAD_AddressHistory_Form::RememberFocus()
{
    for (int i = 0; i < HistoryTabCount; ++i)
        m_keys[size_t(i)] = FocusedKey(HistoryTab(i));
}

void TAD_AddressHistory_Form::ReturnToFocus()
{
    for (int i = 0; i < HistoryTabCount; ++i)
        ReturnToHistoryKey(TabDataSet(HistoryTab(i)), QLatin1String(HistoryTabInfo(HistoryTab(i)).Key),
                           m_keys[size_t(i)]);
}

// Collects one state per tab: caption pattern, row count, error text and whether the user's
// modules allow it. Both lists are filled in tab order so that entry i of one belongs to entry i
// of the other.
void TAD_AddressHistory_Form::UpdateTabs()
{
    QList<THistoryTabState> tabs;
    QList<TGridTableView*> views;
    for (int i = 0; i < HistoryTabCount; ++i) {
        const auto tab = HistoryTab(i);
        TDataSet* ds = TabDataSet(tab);
        tabs.append({QString::fromUtf8(HistoryTabInfo(tab).Pattern), ds->Active() ? ds->RecordCount() : 0,
                     m_errors[size_t(i)], HistoryTabAllowed(tab, UserMODARC, UserMODFAK, UserMODPRJ)});
        views << m_views[size_t(i)];
    }
    UpdateHistoryTabs(Grid1, views, tabs, m_emptyTabs);
}

// True if the active tab has at least one row. Edit and reference calls test this before they read
// fields of the current record.
bool TAD_AddressHistory_Form::HasCurrent() const
{
    TDataSet* ds = TabDataSet(ActiveTab());
    return ds && ds->Active() && !ds->IsEmpty();
}

// The common end of NewRecord and EditRecord. Any result other than OK returns without a reload.
// The mail database is saved for every tab, and before UpdateReport reads the mail index again.
void TAD_AddressHistory_Form::AfterDialog(int iResult)
{
    if (iResult != DialogResult::OK)
        return;
    RememberFocus();
    Services::Mail().SaveMailDatabase();
    UpdateReport();
}

void TAD_AddressHistory_Form::NewRecord()
{
    const HistoryTab tab = ActiveTab();
    // Asked with a message, so the user learns why nothing opens. Mail has no database table to
    // check and skips this.
    if (tab != HistoryTab::Mail && CheckReadOnly(tab, true))
        return;
    int result = DialogResult::Cancelled;
    switch (tab) {
    case HistoryTab::Contact:
        // The -1 in place of a contact number asks for a new one; EditRecord passes the real key
        // in the same position.
        result = ShowContactEditor(this, -1, iActiveADRNUM, ContactKind::General, 0, false);
        break;
    case HistoryTab::Date: {
        TDateEditRequest request;
        request.SYSUSR = MainConnector.User;
        request.ADRNUM = {iActiveADRNUM};
        // A new date begins and ends at the present moment until the user changes it in the
        // editor.
        request.TERSTR = request.TEREND = QDateTime::currentDateTime();
        request.ALLDAY = SettingDateALLDAY;
        request.PRIVAT = SettingDatePRIVAT;
        result = Services::DateEditor().EditDate(this, request);
        break;
    }
    case HistoryTab::ToDo: {
        TToDoEditRequest request;
        request.SYSUSR = MainConnector.User;
        // The to-do is linked to the address twice: as its reference and in its list of addresses.
        request.REFTYP = QStringLiteral("ADR");
        request.REFNUM = iActiveADRNUM;
        request.ADRNUM = {iActiveADRNUM};
        // Due today at midnight, as only the day is meant.
        request.ERLDAT = QDateTime(QDate::currentDate(), QTime(0, 0));
        result = Services::ToDoEditor().EditToDo(this, request);
        break;
    }
    case HistoryTab::Mail: {
        const TContactMailAddress address =
            ContactMailAddress(MainConnector.Transaction, CurrentMANDAT, iActiveADRNUM, PrivateFilter);
        Services::Mail().ShowNewMail(address.EMAADR, QString(), QString(), QString(), QString(), true);
        // ShowNewMail's result is picked up from a global. It must be read directly after the
        // call, before another dialog can overwrite it.
        result = LastDialogResult;
        break;
    }
    case HistoryTab::Project:
        result = Services::Projects().EditProject(this, -1, iActiveADRNUM);
        break;
    case HistoryTab::Document:
        // The new-document chooser for the address; its template takes the
        // address from the clipboard. A document may have been taken in.
        CopyAddressNumberToClipboard(iActiveADRNUM);
        Services::Archive().NewDocument(this, QStringLiteral("ADR"), iActiveADRNUM, QString(), -1);
        // Set to OK whatever happened in the chooser, so the tabs are reloaded in any case.
        result = DialogResult::OK;
        break;
    case HistoryTab::Invoice:
        result = Services::Invoices().NewInvoice(this, iActiveADRNUM, -1, QStringLiteral("REC"));
        break;
    case HistoryTab::Calculation:
        result = Services::Archive().NewCalculation(this, QStringLiteral("ADR"), iActiveADRNUM);
        break;
    case HistoryTab::Text:
        result = Services::Archive().NewText(this, QStringLiteral("ADR"), iActiveADRNUM);
        break;
    case HistoryTab::Folder:
        result = Services::Archive().EditFolder(this, iActiveADRNUM, -1);
        break;
    }
    AfterDialog(result);
}

void TAD_AddressHistory_Form::EditRecord()
{
    if (!HasCurrent())
        return;
    const HistoryTab tab = ActiveTab();
    TDataSet* ds = TabDataSet(tab);
    // The key is read before the editor opens, while the row is surely still the current one.
    const QVariant key = ds->FieldByName(QLatin1String(HistoryTabInfo(tab).Key))->Value();
    int result = DialogResult::Cancelled;
    switch (tab) {
    case HistoryTab::Contact:
        // Takes the address of the row and not iActiveADRNUM: with the persons included, the
        // contact may belong to another address of the scope.
        result = ShowContactEditor(this, key.toInt(), ds->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                                   ContactKind::General, 0, false);
        break;
    case HistoryTab::Date: {
        TDateEditRequest request;
        request.TERNUM = key.toInt();
        result = Services::DateEditor().EditDate(this, request);
        break;
    }
    case HistoryTab::ToDo: {
        TToDoEditRequest request;
        request.AUFNUM = key.toInt();
        result = Services::ToDoEditor().EditToDo(this, request);
        break;
    }
    case HistoryTab::Mail:
        // The mail key is used as text, while the keys of the other tabs are whole numbers.
        Services::Mail().ViewMail(key.toString());
        result = LastDialogResult;
        break;
    case HistoryTab::Project:
        result = Services::Projects().EditProject(this, key.toInt(), -1);
        break;
    case HistoryTab::Document:
        result = Services::Archive().EditDocument(this, key.toInt());
        break;
    case HistoryTab::Invoice:
        result = Services::Invoices().EditInvoice(this, key.toInt(), false);
        break;
    case HistoryTab::Calculation:
        result = Services::Archive().EditCalculation(this, key.toInt());
        break;
    case HistoryTab::Text:
        result = Services::Archive().EditText(this, key.toInt());
        break;
    case HistoryTab::Folder:
        result = Services::Archive().EditFolder(this, -1, key.toInt());
        break;
    }
    AfterDialog(result);
}

// Deletes the selected rows of the active tab. The rule is checked before the test for rows, so a
// user who may not delete gets the reason even on an empty tab.
void TAD_AddressHistory_Form::DeleteRecords()
{
    const HistoryTab tab = ActiveTab();
    // The check is silent here, because HistoryDeleteMessage supplies the text for each refusal.
    const HistoryDeleteRule rule = HistoryDeleteCheck(tab, tab != HistoryTab::Mail && CheckReadOnly(tab, false),
                                                      MainConnector.User);
    if (rule != HistoryDeleteRule::Delete) {
        ShowMessage(HistoryDeleteMessage(rule));
        return;
    }
    if (!HasCurrent())
        return;
    TGridTableView* view = TabView(tab);
    if (tab == HistoryTab::Date || tab == HistoryTab::ToDo) {
        // The record itself goes, for every participant, under the rule of
        // the calendar and the to-do list.
        if (!AskAndDeleteDatesOrToDos(tab == HistoryTab::ToDo,
                                      SelectedKeys(view, TabDataSet(tab), QLatin1String(HistoryTabInfo(tab).Key))))
            return;
    } else {
        Global_DBFunctions_Form->IBDeleteFromGrid(view, true);
    }
    UpdateReport();
}

// The address caption plus the chosen period when a date is set: "ABC" and the filter text "2
// years" give "ABC (2 years)". Without a date it is just the caption.
QString TAD_AddressHistory_Form::CaptionSuffixForList() const
{
    QString caption = iActiveCaption;
    if (FilterHISDAT_1 && !IsEmptyFilterDate(FilterHISDAT_1->ValueDate))
        caption += QStringLiteral(" (") + FilterHISDAT_1->Output + QStringLiteral(")");
    return caption;
}

void TAD_AddressHistory_Form::ShowOverallList()
{
    TAD_AddressHistoryList_Form list(this);
    list.LoadHistory(CaptionSuffixForList(), this);
    list.exec();
}

// Opens the dates or to-dos behind a count of the current contact or invoice. The refresh is
// posted and not called, so it runs only after the button click that led here has been fully
// handled by the grid.
void TAD_AddressHistory_Form::ShowReferences(bool iDates)
{
    const HistoryTab tab = ActiveTab();
    if ((tab != HistoryTab::Contact && tab != HistoryTab::Invoice) || !HasCurrent())
        return;
    TDataSet* ds = TabDataSet(tab);
    // The reference type and the row's key together name the record; the last argument picks dates
    // or to-dos by their key field.
    ShowContactReferences(this, tab == HistoryTab::Contact ? QStringLiteral("KON") : QStringLiteral("FAK"),
                          ds->FieldByName(QLatin1String(HistoryTabInfo(tab).Key))->AsInteger(),
                          ds->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(),
                          iDates ? QStringLiteral("TERNUM") : QStringLiteral("AUFNUM"));
    // The counts are the database's: the row is read again.
    PostMessage(this, Msg::RefreshDataSet, ds);
}

void TAD_AddressHistory_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("EmptyTabs")) {
        // Only the display changes, so UpdateTabs is enough and the queries are not run again.
        m_emptyTabs = !m_emptyTabs;
        UpdateTabs();
    } else if (iAnchor == QLatin1String("New")) {
        NewRecord();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditRecord();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteRecords();
    } else if (iAnchor == QLatin1String("DateList")) {
        ShowOverallList();
    } else if (iAnchor == QLatin1String("ItemToFolder")) {
        // Folders cannot go into a folder, and a mail must be saved as a document first. Contacts
        // open the menu built in the constructor, and the other kinds are added directly by their
        // kind and key field.
        if (ActiveTab() == HistoryTab::Folder)
            ShowMessage(TranslateText(QStringLiteral("Bei Sammelmappen nicht möglich.")));
        else if (ActiveTab() == HistoryTab::Mail)
            ShowMessage(TranslateText(
                QStringLiteral("Bei E-Mails nicht möglich. Speichern Sie diese erst als Dokument.")));
        else if (ActiveTab() == HistoryTab::Contact)
            PopupFolder->popup(QCursor::pos());
        else
            AddGridRecordsToFolder(this, QLatin1String(HistoryTabInfo(ActiveTab()).Kind),
                                   QLatin1String(HistoryTabInfo(ActiveTab()).Key), TabView(ActiveTab()));
    } else {
        // Names not known here belong to the functions common to all list windows.
        RunListAnchor(iAnchor);
    }
}

// The list keys come first, and the dialog sees only what they did not handle.
void TAD_AddressHistory_Form::keyPressEvent(QKeyEvent* event)
{
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

// Overridden because closing by OK and by Cancel both pass through done, so the list's closing
// work runs once for either and before the dialog itself ends.
void TAD_AddressHistory_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}

// Opens the history as a modal window, already loaded when it appears. The earlier global pointer
// is kept and put back, so a history opened from within another one leaves the outer window
// registered again.
void ShowAddressHistory(QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    TAD_AddressHistory_Form form(iParent);
    TAD_AddressHistory_Form* previous = AD_AddressHistory_Form;
    AD_AddressHistory_Form = &form;
    form.LoadADRNUM(iCaption, iADRNUM);
    form.exec();
    AD_AddressHistory_Form = previous;
}
