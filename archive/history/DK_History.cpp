/*
 * Shows everything recorded for one record in a modal window with seven tabs: contacts, dates,
 * to-dos, documents, calculations, texts and invoices. The constructor builds a query, a data
 * source and a grid view for each tab; LoadREFNUM then sets the record, and UpdateReport closes
 * and reopens the queries and lets UpdateTabs refresh the tabs. New, edit and delete act on the
 * active tab and lead back to UpdateReport when something may have changed. The arrays of queries,
 * views, error texts and focused keys are all indexed by the number of the RecordHistoryTab, so
 * the order of that enumeration binds them together.
 */
#include "archive/history/DK_History.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/contacts/KT_ContactList.h"
#include "addresses/history/AD_HistoryTools.h"
#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/documents/DK_DocumentEdit.h"
#include "archive/documents/DK_DocumentNew.h"
#include "archive/texts/TX_TextEdit.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/trControls.h"
#include "core/services/DateEditorService.h"
#include "core/services/InvoiceService.h"
#include "core/services/ToDoEditorService.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>

#include <exception>

// The history window now open, or null. ShowRecordHistory sets it for the time of its exec.
TDK_History_Form* DK_History_Form = nullptr;

namespace {

// One grid column: the field of the select or a calculated field, its caption before translation,
// and whether it is shown at first. The texts are string literals, so nothing here has to be
// freed.
struct THistoryColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};
using THistoryColumns = std::initializer_list<THistoryColumn>;

// The lists must stay static: an initializer_list does not own its elements, and those of a plain
// local list would be gone once the reference is returned. Fields beginning with CALC_ do not come
// from the select; BuildTab declares them and CalcRecordHistoryFields fills them.
const THistoryColumns& RecordTabColumns(RecordHistoryTab iTab)
{
    static const THistoryColumns contact = {
        {"ADRNUM", "Adresse Nr.", true}, {"CALC_Name", "Name", true},    {"KONNUM", "Nummer", false},
        {"KONDAT", "Erstellt am", true}, {"ERGTHE", "Thema", true},      {"ERGEBN", "Ergebnis", true},
        {"ERGWEG", "Weg", true},         {"ERGINF", "Notiz", true},      {"ERGDAT", "Datum", true},
        {"CREUSR", "Angelegt von", true}, {"BEWERT", "Bewertung", true}};
    static const THistoryColumns date = {
        {"CALC_ALLDAY", "Ganztägig", false}, {"TERNUM", "Nummer", true},   {"REFTXT", "Element", true},
        {"CALC_SYSUSR", "Interne Teilnehmer", true}, {"CAPTIO", "Betreff", true}, {"LOCATI", "Ort", true},
        {"PRIVAT", "Privat", true},          {"TERSTR", "Start", true},    {"TEREND", "Ende", true},
        {"CALC_HASREC", "Serie", true},      {"CREUSR", "Angelegt von", true}, {"BEWERT", "Bewertung", true}};
    // COLORS is in the list but not shown. The row's text colour is read from the query in
    // BuildTab, so it does not depend on this column being visible.
    static const THistoryColumns todo = {
        {"AUFNUM", "Nummer", true},   {"REFTXT", "Element", true},     {"SYSUSR", "Benutzer", true},
        {"AUFTXT", "Text", true},     {"AUFTHE", "Thema", true},       {"ISERLE", "Erledigt", true},
        {"ERLDAT", "Fällig am", true}, {"COLORS", "COLORS (invisible)", false},    {"CREUSR", "Angelegt von", true},
        {"BEWERT", "Bewertung", true}};
    static const THistoryColumns document = {
        {"DOKNUM", "Nummer", true},      {"DOKTXT", "Text", true},        {"KEY_01", "Stichwort 1", true},
        {"KEY_02", "Stichwort 2", true}, {"KEY_03", "Stichwort 3", true}, {"KEY_04", "Stichwort 4", true},
        {"DOKTYP", "Typ", true},         {"DOKDAT", "Datum", true},       {"CREUSR", "Angelegt von", true},
        {"BEWERT", "Bewertung", true}};
    static const THistoryColumns calculation = {
        {"KALNUM", "Nummer", true},      {"KALTXT", "Text", true},        {"KEY_01", "Stichwort 1", true},
        {"KEY_02", "Stichwort 2", true}, {"KEY_03", "Stichwort 3", true}, {"KEY_04", "Stichwort 4", true},
        {"KALDAT", "Datum", true},       {"ISVORL", "Vorlage", true},     {"CREUSR", "Angelegt von", true},
        {"BEWERT", "Bewertung", true}};
    static const THistoryColumns text = {
        {"TEXNUM", "Nummer", true},      {"TEXTXT", "Text", true},        {"KEY_01", "Stichwort 1", true},
        {"KEY_02", "Stichwort 2", true}, {"KEY_03", "Stichwort 3", true}, {"KEY_04", "Stichwort 4", true},
        {"TEXDAT", "Datum", true},       {"ISVORL", "Vorlage", true},     {"CREUSR", "Angelegt von", true},
        {"BEWERT", "Bewertung", true}};
    static const THistoryColumns invoice = {
        {"FAKNUM", "Lfd. Nummer", true}, {"FAKTYP", "Typ", true},          {"ZUONUM", "Nummer", true},
        {"FAKDAT", "Datum", true},       {"FAKART", "Art", true},          {"FAKSTA", "Status", true},
        {"FAKNET", "Netto Betrag", true}, {"FAKBRT", "Brutto Betrag", true}, {"CREUSR", "Angelegt von", true},
        {"BEWERT", "Bewertung", true}};
    // The position in this array is the number of the tab, so it must follow the order of
    // RecordHistoryTab. A tab added to the enumeration needs its list here too, because an entry
    // left out would be a null pointer that the return dereferences.
    static const THistoryColumns* all[RecordHistoryTabCount] = {&contact,     &date, &todo,   &document,
                                                                 &calculation, &text, &invoice};
    return *all[int(iTab)];
}

// A field that the select does not deliver reads as an empty text, so callers need no check of
// their own.
QString RecordText(const TDataSet* iRow, const char* iField)
{
    const TField* f = iRow->FindField(QLatin1String(iField));
    return f ? f->AsString() : QString();
}

// Does nothing when the dataset has no such field.
void SetRecordValue(TDataSet* iRow, const char* iField, const QVariant& iValue)
{
    if (TField* f = iRow->FindField(QLatin1String(iField)))
        f->SetValue(iValue);
}

// Runs as OnCalcFields of each tab's query and fills the fields that BuildTab declared for it.
// Only contacts and dates have any; for the other tabs nothing happens.
void CalcRecordHistoryFields(RecordHistoryTab iTab, TDataSet* ds)
{
    if (iTab == RecordHistoryTab::Contact) {
        SetRecordValue(ds, "CALC_Name",
                       CalcPersonName(RecordText(ds, "ANRTXT"), RecordText(ds, "FIRNAM"), RecordText(ds, "VORNAM"),
                                      RecordText(ds, "NACNAM"), RecordText(ds, "NAMTIT")));
        // Only the exact text "-1" gives "F". Any other value, for example "12" but also an empty
        // one, gives "T".
        SetRecordValue(ds, "CALC_PARNUM",
                       RecordText(ds, "PARNUM") == QLatin1String("-1") ? QStringLiteral("F") : QStringLiteral("T"));
    } else if (iTab == RecordHistoryTab::Date) {
        QString users = RecordText(ds, "SYSUSR");
        // Only the angle brackets go, everything between them stays: "<A>, <B>" becomes "A, B".
        users.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        SetRecordValue(ds, "CALC_SYSUSR", users);
        // An OPTINS that is empty or no number counts as 0, has no bit set and so gives "F".
        SetRecordValue(ds, "CALC_ALLDAY",
                       IsBitSet(RecordText(ds, "OPTINS").toInt(), 0) ? QStringLiteral("T") : QStringLiteral("F"));
        SetRecordValue(ds, "CALC_HASREC",
                       RecordText(ds, "TERTYP") == QLatin1String("1") ? QStringLiteral("T") : QStringLiteral("F"));
    }
}

// The picture columns of the kinds, states and types; the to-dos' topics.
void SetRecordHistoryColumnKinds(RecordHistoryTab iTab, TGridTableView* iView)
{
    SetHistoryCodeColumns(iView);
    // The topics are read once, when the window is built. Without a transaction at that time the
    // column keeps its plain kind, and a topic added later appears only in a newly opened window.
    if (iTab == RecordHistoryTab::ToDo && MainConnector.Transaction) {
        QList<TGridImageItem> topics;
        try {
            for (const QVariantList& row :
                 IBSQL::SelectRows(MainConnector.Transaction,
                                   QStringLiteral("select AUFTHE, AUTTXT from T_ST00400 where MANDAT = :M order by AUTTXT"),
                                   {{QStringLiteral("M"), CurrentMANDAT}}))
                topics.append({row.value(0), row.value(1).toString(), -1});
        } catch (const std::exception&) {
            // The topics show as their numbers.
        }
        // Reached after a failed select too, then with an empty list or the topics read so far.
        if (TGridColumn* c = iView->ColumnByFieldName(QStringLiteral("AUFTHE"))) {
            c->Kind = TGridColumnKind::ImageComboBox;
            c->Items = topics;
        }
    }
}

} // namespace

// The order matters: the layout creates Grid1, which the tabs are added to, and the contact view
// must exist before its code columns are filled at the end.
TDK_History_Form::TDK_History_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("DK_History_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Historie")));
    // Wide enough for the seven tabs beside the function panel.
    resize(1180, 620);

    BuildListLayout();
    Grid1->SetTabsOnTop(true);
    // The levels are added in the order of RecordHistoryTab, so a level's index is the tab's
    // number. ActiveTab and SetActiveTab convert between the two by a plain cast.
    for (int i = 0; i < RecordHistoryTabCount; ++i)
        BuildTab(RecordHistoryTab(i));
    PopupFolder = MakeFolderPopup(this, "Adresse", "Kontakt", [this] { return TabView(RecordHistoryTab::Contact); });

    CreateFunctionPanel();
    AddHistoryLinks(AdvFunctionPanel, false);

    // The date filter; every post rebuilds the tabs.
    QList<TFilterItem*> items = {FilterHISDAT_1};
    // FilterHISDAT_1 may be null; the filter is then created with an empty list.
    items.removeAll(nullptr);
    CreateListFilter(items);
    FinishListWindow();
    FillContactCodeColumns(TabView(RecordHistoryTab::Contact));
}

// Clears the global pointer only when it still points here. After a normal run ShowRecordHistory
// has already put the previous window back, and that one must stay; when an exception leaves exec,
// this keeps the pointer from outliving the form.
TDK_History_Form::~TDK_History_Form()
{
    if (DK_History_Form == this)
        DK_History_Form = nullptr;
}

// Builds one tab from its entry in RecordHistoryTabInfo. Query and data source belong to the form
// as their parent, the view is handed to Grid1 as a level. The query gets its SQL and is opened
// only in UpdateReport.
void TDK_History_Form::BuildTab(RecordHistoryTab iTab)
{
    const TRecordHistoryTabInfo& info = RecordHistoryTabInfo(iTab);
    auto* query = new IBQuery(this);
    query->setObjectName(QLatin1String(info.Table));
    // LoadREFNUM empties this again when the user may not write the table.
    query->UpdateTable = QLatin1String(info.Table);
    if (iTab == RecordHistoryTab::Contact) {
        query->AddCalculatedField(QStringLiteral("CALC_Name"), TFieldType::ftString, 120);
        query->AddCalculatedField(QStringLiteral("CALC_PARNUM"), TFieldType::ftString, 1)->DisplayLabel =
            QStringLiteral("Mitarbeiter");
    } else if (iTab == RecordHistoryTab::Date) {
        query->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 2000);
        query->AddCalculatedField(QStringLiteral("CALC_ALLDAY"), TFieldType::ftString, 1);
        query->AddCalculatedField(QStringLiteral("CALC_HASREC"), TFieldType::ftString, 1);
    }
    // The tab is captured by value because the handler runs long after this call has returned.
    query->OnCalcFields = [iTab](TDataSet* ds) { CalcRecordHistoryFields(iTab, ds); };
    query->AfterOpen = [](TDataSet* ds) { SetHistoryFormats(ds); };
    m_queries[size_t(iTab)] = query;
    auto* source = new TDataSource(query, this);
    auto* view = new TGridTableView;
    view->setObjectName(QLatin1String(info.Name));
    // Tenant and number together identify a row; with the key DOKNUM this reads "MANDAT;DOKNUM".
    view->KeyFieldNames = QStringLiteral("MANDAT;") + QLatin1String(info.Key);
    // Cells are not edited in place. Changes go through the editors that EditRecord opens.
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetDataSource(source);
    view->BeginUpdate();
    for (const THistoryColumn& column : RecordTabColumns(iTab))
        AddHistoryColumn(view, view->objectName(), column.Field, column.Caption, column.Shown);
    if (TGridColumn* stars = view->ColumnByFieldName(QStringLiteral("BEWERT")))
        SetAddressColumnPainting(view, stars);
    // Has to follow the adding of the columns, since it looks up the topic column in the view.
    SetRecordHistoryColumnKinds(iTab, view);
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    view->FooterSummaryItems = {{QLatin1String(info.Key), TGridSummaryKind::Count, countFormat}};
    view->SummariesChanged();
    if (iTab == RecordHistoryTab::ToDo) {
        // Done to-dos struck out; a colour of the row as its text colour.
        view->OnGetContentStyle = [query](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
            // A row below 0 has no record behind it, and a closed query has no values, as between
            // Close and Open in UpdateReport.
            if (iRow < 0 || !query->Active())
                return;
            // Reads from the row being painted, not from the current record. A missing field gives
            // an invalid value, which is neither "T" nor anything to strike out.
            const auto value = [query, iRow](const char* iField) {
                const TField* f = query->FindField(QLatin1String(iField));
                return f ? query->RowValue(iRow, f->Index()) : QVariant();
            };
            oStyle.StrikeOut = value("ISERLE").toString() == QLatin1String("T");
            const QColor colour = AddressTextColor(value("COLORS"));
            // Without a valid colour the style keeps the text colour it came with.
            if (colour.isValid())
                oStyle.TextColor = colour;
        };
    }
    view->EndUpdate();
    m_views[size_t(iTab)] = view;
    Grid1->AddLevel(view, TranslateText(QString::fromUtf8(info.Caption)));
    // EditRecord takes the current record and not the clicked index, so a double click on a group
    // row is left out here; it would otherwise open a record the user did not point at.
    connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditRecord();
    }));
}

// What the base class does with "the list" thus applies to the tab in front; the same holds for
// ListDataSet.
TCustomGridView* TDK_History_Form::ListView() const { return TabView(ActiveTab()); }

TDataSet* TDK_History_Form::ListDataSet() const { return TabDataSet(ActiveTab()); }

// All seven views, also those whose tab is hidden at the moment.
QList<QObject*> TDK_History_Form::ListViews() const
{
    QList<QObject*> views;
    for (TGridTableView* view : m_views)
        views << view;
    return views;
}

void TDK_History_Form::ReadListSettings()
{
    TListWindowBase::ReadListSettings();
    // Kept in the same section as the base class's settings. As long as nothing is stored the
    // value is true.
    m_emptyTabs = ReadRegBool(*OpenRegistry(), ListSection(), QStringLiteral("EmptyTabs"), true);
}

void TDK_History_Form::WriteListSettings()
{
    TListWindowBase::WriteListSettings();
    WriteRegBool(*OpenRegistry(), ListSection(), QStringLiteral("EmptyTabs"), m_emptyTabs);
}

// The level index is held between 0 and the last tab, so the result can index the arrays without a
// check: -1 gives the first tab, 7 gives the seventh (index 6).
RecordHistoryTab TDK_History_Form::ActiveTab() const
{
    return RecordHistoryTab(qBound(0, Grid1->ActiveLevel(), RecordHistoryTabCount - 1));
}

void TDK_History_Form::SetActiveTab(RecordHistoryTab iTab) { Grid1->SetActiveLevel(int(iTab)); }

// The short forms pass -1 as the address, meaning none; NewRecord then refuses a new contact.
void TDK_History_Form::LoadREFNUM(const QString& iREFTYP, int iREFNUM) { LoadREFNUM(QString(), iREFTYP, iREFNUM, -1); }

void TDK_History_Form::LoadREFNUM(const QString& iCaption, const QString& iREFTYP, int iREFNUM)
{
    LoadREFNUM(iCaption, iREFTYP, iREFNUM, -1);
}

// Points the window at a record and loads its tabs. The reference must be set first, because
// TabShown and UpdateReport read it from the members.
void TDK_History_Form::LoadREFNUM(const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM)
{
    // 1.
    iActiveREFTYP = iREFTYP;
    iActiveREFNUM = iREFNUM;
    iActiveADRNUM = iADRNUM;
    // 2.
    QString caption = TranslateText(QStringLiteral("Historie"));
    // With a word for the kind and the caption "Meier" the title is "Historie", a space, the word
    // and ": Meier"; without a word it is "Historie: Meier".
    if (const QString word = RecordHistoryKindWord(iREFTYP); !word.isEmpty())
        caption += QLatin1Char(' ') + TranslateText(word);
    if (!iCaption.isEmpty())
        caption += QStringLiteral(": ") + iCaption;
    setWindowTitle(caption);
    // 4. A tab whose table the user may not write only shows.
    for (int i = 0; i < RecordHistoryTabCount; ++i)
        if (CheckReadOnly(RecordHistoryTab(i), false)) {
            // Nothing in this class sets the table name again, so a tab once made read-only stays
            // so until the window is closed.
            m_queries[size_t(i)]->UpdateTable.clear();
            m_views[size_t(i)]->SetEditing(false);
        }
    // 5., 3.
    UpdateReport();
}

// True when the user may not write the tab's table. LoadREFNUM asks silently, while NewRecord and
// DeleteRecords pass true for iMessage because the user is waiting for an answer. Without
// Global_DBFunctions_Form the tab counts as writable.
bool TDK_History_Form::CheckReadOnly(RecordHistoryTab iTab, bool iMessage) const
{
    if (!Global_DBFunctions_Form)
        return false;
    return Global_DBFunctions_Form->IBCheckReadOnly(QLatin1String(RecordHistoryTabInfo(iTab).Table), iMessage);
}

// Depends on the kind of the record and on the user's two module rights. UpdateReport and
// UpdateTabs both ask here, so a tab that is not loaded is not reported as shown either.
bool TDK_History_Form::TabShown(RecordHistoryTab iTab) const
{
    return RecordHistoryTabShown(iTab, iActiveREFTYP, UserMODARC, UserMODFAK);
}

void TDK_History_Form::UpdateReport()
{
    IBTransaction* tr = MainConnector.Transaction;
    // Without a transaction the tabs stay as they are.
    if (!tr)
        return;
    // 1., 2. The conditions.
    TRecordHistoryConditions c;
    if (FilterHISDAT_1)
        c.QueryA = FilterHISDAT_1->QueryA;
    // The rights and confidentiality filters go into the select along with the date filter, so
    // they have to be set before the loop builds the statements.
    c.DateRightsA = ParticipantPrivateFilterA;
    c.ToDoRightsA = ReadableUsersFilterA;
    c.ConfidentialA = ConfidentialFilterA;
    // 3.
    for (int i = 0; i < RecordHistoryTabCount; ++i) {
        const auto tab = RecordHistoryTab(i);
        IBQuery* q = m_queries[size_t(i)];
        // Closed before the check of TabShown, so a tab that no longer applies keeps no rows from
        // the record shown before and counts as 0. Its old error text goes for the same reason.
        q->Close();
        m_errors[size_t(i)].clear();
        if (!TabShown(tab))
            continue;
        // Lives until the end of this pass of the loop and so covers opening, fetching and a
        // failure alike.
        const TControlsOff off(q);
        q->Database = MainConnector.Database;
        q->Transaction = tr;
        q->SetSQL(RecordHistorySelect(tab, CurrentMANDAT, iActiveREFTYP, iActiveREFNUM, c));
        try {
            q->Open();
            // All rows are fetched so that RecordCount is the full number for the tab, not just
            // the rows read so far.
            q->FetchAll();
            q->First();
        } catch (const std::exception& e) {
            // One tab that fails shows why; the others still load.
            q->Close();
            m_errors[size_t(i)] = TApplication::ExceptionText(e);
        }
    }
    // 4., 5.
    ReturnToFocus();
    // Comes last because it needs the record counts and error texts of all tabs.
    UpdateTabs();
}

// Must run while the queries are still open, that is before UpdateReport closes them. It covers
// all tabs, since all of them are reloaded.
void TDK_History_Form::RememberFocus()
{
    for (int i = 0; i < RecordHistoryTabCount; ++i)
        m_keys[size_t(i)] =
            HistoryFocusedKey(m_queries[size_t(i)], QLatin1String(RecordHistoryTabInfo(RecordHistoryTab(i)).Key));
}

// Runs at the end of every UpdateReport. After a reload without RememberFocus, such as the one
// after deleting, the keys are those remembered last.
void TDK_History_Form::ReturnToFocus()
{
    for (int i = 0; i < RecordHistoryTabCount; ++i)
        ReturnToHistoryKey(m_queries[size_t(i)], QLatin1String(RecordHistoryTabInfo(RecordHistoryTab(i)).Key),
                           m_keys[size_t(i)]);
}

void TDK_History_Form::UpdateTabs()
{
    // Both lists are in tab order: entry i of one belongs to entry i of the other.
    QList<THistoryTabState> tabs;
    QList<TGridTableView*> views;
    for (int i = 0; i < RecordHistoryTabCount; ++i) {
        const auto tab = RecordHistoryTab(i);
        IBQuery* q = m_queries[size_t(i)];
        // A query that is not open counts as 0 records. The error text beside it tells a failed
        // tab from an empty one.
        tabs.append({QString::fromUtf8(RecordHistoryTabInfo(tab).Pattern), q->Active() ? q->RecordCount() : 0,
                     m_errors[size_t(i)], TabShown(tab)});
        views << m_views[size_t(i)];
    }
    UpdateHistoryTabs(Grid1, views, tabs, m_emptyTabs);
}

// True only when the active tab is visible and has at least one row. Active is checked before
// IsEmpty because a hidden or failed tab has a closed query.
bool TDK_History_Form::HasCurrent() const
{
    const RecordHistoryTab tab = ActiveTab();
    IBQuery* q = TabDataSet(tab);
    return Grid1->LevelVisible(int(tab)) && q->Active() && !q->IsEmpty();
}

// Only OK leads to a reload; after a cancelled dialog the tabs and the focused rows stay
// untouched. The focus is remembered before the reload, which closes the queries.
void TDK_History_Form::AfterDialog(int iResult)
{
    if (iResult != DialogResult::OK)
        return;
    RememberFocus();
    UpdateReport();
}

// Checks from the general to the particular: a hidden tab does nothing, dates and to-dos cannot be
// created here, then the write right is asked for with a message. The result starts as Cancelled,
// so a branch that opens no editor causes no reload.
void TDK_History_Form::NewRecord()
{
    const RecordHistoryTab tab = ActiveTab();
    if (!Grid1->LevelVisible(int(tab)))
        return;
    if (tab == RecordHistoryTab::Date || tab == RecordHistoryTab::ToDo) {
        ShowMessage(TranslateText(QStringLiteral("Hier nicht möglich.")));
        return;
    }
    if (CheckReadOnly(tab, true))
        return;
    int result = DialogResult::Cancelled;
    switch (tab) {
    case RecordHistoryTab::Contact:
        // A contact needs an address. For a project the message says that none is entered there;
        // for other kinds it only says that this is not possible here.
        if (iActiveADRNUM < 0) {
            ShowMessage(TranslateText(iActiveREFTYP == QLatin1String("PRJ")
                                          ? QStringLiteral("Keine Adresse im Projekt eingetragen.")
                                          : QStringLiteral("Hier nicht möglich.")));
            return;
        }
        // The -1 stands where EditRecord passes the key, and so asks for a new contact. The
        // calculation and text editors below are called the same way.
        result = ShowContactEditor(this, -1, iActiveADRNUM, iActiveREFTYP, iActiveREFNUM, false);
        break;
    case RecordHistoryTab::Document:
        // A document may have been taken in whatever the chooser's result.
        ShowNewDocumentChooser(this, iActiveREFTYP, iActiveREFNUM, QString(), -1);
        result = DialogResult::OK;
        break;
    case RecordHistoryTab::Calculation:
        result = ShowCalculationEditor(this, -1, iActiveREFTYP, iActiveREFNUM);
        break;
    case RecordHistoryTab::Text:
        result = ShowTextEditor(this, -1, iActiveREFTYP, iActiveREFNUM);
        break;
    case RecordHistoryTab::Invoice:
        // The tab is shown for projects only: an invoice of the project.
        result = Services::Invoices().NewInvoice(this, iActiveADRNUM, iActiveREFNUM, QStringLiteral("REC"));
        break;
    default:
        break;
    }
    AfterDialog(result);
}

// Opens the editor that fits the active tab for its current record. The key is read before any
// dialog opens, and the outcome goes through AfterDialog, so only OK reloads the tabs.
void TDK_History_Form::EditRecord()
{
    if (!HasCurrent())
        return;
    const RecordHistoryTab tab = ActiveTab();
    IBQuery* q = TabDataSet(tab);
    const int key = q->FieldByName(QLatin1String(RecordHistoryTabInfo(tab).Key))->AsInteger();
    int result = DialogResult::Cancelled;
    switch (tab) {
    case RecordHistoryTab::Contact:
        // The address comes from the row, because the window may have none of its own (-1).
        result = ShowContactEditor(this, key, q->FieldByName(QStringLiteral("ADRNUM"))->AsInteger(), QString(), -1, false);
        break;
    case RecordHistoryTab::Date: {
        TDateEditRequest request;
        request.TERNUM = key;
        result = Services::DateEditor().EditDate(this, request);
        break;
    }
    case RecordHistoryTab::ToDo: {
        TToDoEditRequest request;
        request.AUFNUM = key;
        result = Services::ToDoEditor().EditToDo(this, request);
        break;
    }
    case RecordHistoryTab::Document: {
        TDK_DocumentEdit_Form editor(this);
        // When the document cannot be loaded the editor is not shown, and the result stays
        // Cancelled.
        if (editor.LoadDOKNUM(key)) {
            editor.exec();
            result = editor.Result();
        }
        break;
    }
    case RecordHistoryTab::Calculation:
        result = ShowCalculationEditor(this, key, QStringLiteral("ALL"), -1);
        break;
    case RecordHistoryTab::Text:
        result = ShowTextEditor(this, key, QStringLiteral("ALL"), -1);
        break;
    case RecordHistoryTab::Invoice:
        result = Services::Invoices().EditInvoice(this, key, false);
        break;
    }
    AfterDialog(result);
}

// Checks the tab and the write right first, then the special rule for documents, and only then
// whether there is a record. A user who may not delete is therefore told so even on an empty tab.
void TDK_History_Form::DeleteRecords()
{
    const RecordHistoryTab tab = ActiveTab();
    if (!Grid1->LevelVisible(int(tab)) || CheckReadOnly(tab, true))
        return;
    if (tab == RecordHistoryTab::Document && !LoggedInAsSYSDBA()) {
        ShowMessage(TranslateText(QStringLiteral("Löschen nur als \"SYSDBA\" möglich.")));
        return;
    }
    if (!HasCurrent())
        return;
    TGridTableView* view = TabView(tab);
    if (tab == RecordHistoryTab::Date || tab == RecordHistoryTab::ToDo) {
        // The record itself goes, for every participant, under the rule of
        // the calendar and the to-do list.
        if (!AskAndDeleteDatesOrToDos(tab == RecordHistoryTab::ToDo,
                                      SelectedKeys(view, TabDataSet(tab), QLatin1String(RecordHistoryTabInfo(tab).Key))))
            return;
    } else {
        Global_DBFunctions_Form->IBDeleteFromGrid(view, true);
    }
    // Reloads every tab, not only the one deleted from. A declined or failed question about dates
    // or to-dos has returned before this.
    UpdateReport();
}

// Runs the links of the function panel by their names. Those not handled here go on to the base
// class through RunListAnchor.
void TDK_History_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("EmptyTabs")) {
        m_emptyTabs = !m_emptyTabs;
        // No reload is needed, as only the treatment of empty tabs changes and the counts are
        // still at hand.
        UpdateTabs();
    } else if (iAnchor == QLatin1String("New")) {
        NewRecord();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditRecord();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteRecords();
    } else if (iAnchor == QLatin1String("ItemToFolder")) {
        // Contacts get a menu to choose from, address or contact; the other tabs have just one
        // folder kind and add their records directly.
        if (ActiveTab() == RecordHistoryTab::Contact)
            PopupFolder->popup(QCursor::pos());
        else
            AddGridRecordsToFolder(this, QLatin1String(RecordHistoryTabInfo(ActiveTab()).FolderKind),
                                   QLatin1String(RecordHistoryTabInfo(ActiveTab()).Key), TabView(ActiveTab()));
    } else {
        RunListAnchor(iAnchor);
    }
}

// The list's own keys come first; what it does not take goes on to the dialog.
void TDK_History_Form::keyPressEvent(QKeyEvent* event)
{
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

// The list window is closed down while the form and its views still exist, before the dialog ends.
void TDK_History_Form::done(int result)
{
    CloseListWindow();
    TDialogForm::done(result);
}

// Shows the history modally and returns when it is closed. iADRNUM is the address for new contacts
// and invoices, negative for none. The tabs are loaded before exec, so the window appears filled.
void ShowRecordHistory(QWidget* iParent, const QString& iCaption, const QString& iREFTYP, int iREFNUM, int iADRNUM)
{
    TDK_History_Form form(iParent);
    // Histories can be nested when an editor opened from one shows another; the outer window
    // becomes the current one again afterwards.
    TDK_History_Form* previous = DK_History_Form;
    DK_History_Form = &form;
    form.LoadREFNUM(iCaption, iREFTYP, iREFNUM, iADRNUM);
    form.exec();
    DK_History_Form = previous;
}
