/*
 * Loads the agenda's rows, shows them in a grouped grid and opens each one in its editor. The rows
 * live in m_rows, and ShowRows copies them in the same order into the memory table, so a record
 * number minus one is an index into m_rows; focus, painting and editing rest on that match.
 * UpdateReport drops the rows of a kind, takes new ones from LoadKind and restores the focus by
 * kind and key. The constructor builds table, columns, panel and filter before the first load,
 * because the load uses them. Later loads come from calendar changes, mail runs, the filter and
 * the editors.
 */
#include "organizer/agenda/AC_ActualList.h"

#include "addresses/address/AD_AddressGrid.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/DateEditorService.h"
#include "core/services/MailService.h"
#include "core/services/ProjectService.h"
#include "core/services/ToDoEditorService.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/MemTable.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace {

// The guarded pointer turns null by itself when the form is destroyed, so the destructor has
// nothing to reset and OpenAgenda cannot return a dangling address.
QPointer<TAC_ActualList_Form>& Agenda()
{
    static QPointer<TAC_ActualList_Form> agenda;
    return agenda;
}

// The fields of the memory table in the order of a row's values.
struct TActualField {
    const char* Name;
    TFieldType Type;
    // Length of a text field; the date, integer and memo fields in the table give 0.
    int Size;
    // May be empty, in which case the constructor takes the field name as label.
    const char* Caption;
};
// The order must match RowValues value for value, because the table is loaded from plain lists
// without names. A new field needs its value at the same position there.
const TActualField ActualFields[] = {
    {"REFTYP", TFieldType::ftString, 10, ""},          {"REFNUM", TFieldType::ftString, 50, ""},
    {"REFDAT", TFieldType::ftDateTime, 0, "Datum"},    {"REFCAP", TFieldType::ftString, 100, "Gruppe"},
    {"EMAFIL", TFieldType::ftString, 300, ""},         {"EMAFOL", TFieldType::ftInteger, 0, ""},
    {"EMAUNR", TFieldType::ftString, 1, ""},           {"CAPTIO", TFieldType::ftString, 400, "Betreff"},
    {"NOTICE", TFieldType::ftMemo, 0, "Notiz"},        {"INF_01", TFieldType::ftString, 100, "Zeitpunkt"},
    {"INF_02", TFieldType::ftString, 500, "Info 1"},   {"INF_03", TFieldType::ftString, 100, "Info 2"},
    {"BEWERT", TFieldType::ftInteger, 0, "Bewertung"}, {"ACCEPT", TFieldType::ftString, 1, ""},
    {"CALC_REFTYP", TFieldType::ftString, 10, "Typ"},
};

QVariantList RowValues(const TAgendaRow& r)
{
    // The last value fills CALC_REFTYP and is worked out anew at each ShowRows. An unread mail
    // gets "EMA_CLOSE" there, and once its flags in m_rows change, the next ShowRows gives it the
    // other picture.
    return {r.REFTYP, r.REFNUM, r.REFDAT, r.REFCAP, r.EMAFIL, r.EMAFOL, r.EMAUNR, r.CAPTIO,
            r.NOTICE, r.INF_01, r.INF_02, r.INF_03, r.BEWERT, r.ACCEPT, AgendaImageType(r)};
}

bool IsMail(const TAgendaRow& iRow) { return iRow.REFTYP == QLatin1String("EMA"); }
// What identifies a row across loads: mails by file, the rest by number.
QString RowKey(const TAgendaRow& iRow) { return IsMail(iRow) ? iRow.EMAFIL : iRow.REFNUM; }

} // namespace

TAC_ActualList_Form* OpenAgenda() { return Agenda(); }

QList<TFilterItem*> TAC_ActualList_Form::PanelItems()
{
    // Either item may be null, as the checks in KindChosen and UpdateReport also allow for; nulls
    // are taken out so that the panel gets real items only.
    QList<TFilterItem*> items = {FilterACTTYP_1, FilterACTDAY_1};
    items.removeAll(nullptr);
    return items;
}

TAC_ActualList_Form::TAC_ActualList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("AC_ActualList_Form"));
    SetCaption(TranslateText(QStringLiteral("Aktuell")));
    SetMaximized(true);

    dxMemActual = new TMemTable(this);
    dxMemActual->setObjectName(QStringLiteral("dxMemActual"));
    // REFDAT is labelled "Datum", while REFTYP has no caption and is labelled with its own name.
    for (const TActualField& f : ActualFields)
        dxMemActual->AddField(QLatin1String(f.Name), f.Type, f.Size)->DisplayLabel =
            *f.Caption ? QString::fromUtf8(f.Caption) : QLatin1String(f.Name);
    dxMemActual->Open();
    DataSourceActual = new TDataSource(dxMemActual, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    TGridViewOptions options = Grid1View->Options();
    // The list is read-only, and changes go through the editors. With sorting and grouping by the
    // user switched off, the order set in BuildColumns stays in force.
    options.Editing = false;
    options.MultiSelect = false;
    options.Sorting = false;
    options.Grouping = false;
    options.GroupByBox = false;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(DataSourceActual);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A group row stands for no single item. Without this test a double click on it would open
    // whatever record the table happens to stand on.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                if (!index.data(GridRole::GroupRow).toBool())
                    EditClick();
            }));

    CreateFunctionPanel();
    // The third value of each link is the name that AdvFunctionPanelAnchorClick compares, so a
    // renamed link must be renamed there too. Print and Export also depend on UserRIGEXP.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "Edit", "Ändern"},
                                {"E-Mail", 9, "Delete", "Löschen"},
                                {"E-Mail", 10, "SendReceive", "Senden/Empfangen"},
                                {"Fenster", 13, "Update", "Aktualisieren"},
                                {"Fenster", 14, "Exit", "Schliessen"}});

    // Every posted filter value loads everything again.
    CreateListFilter(PanelItems());
    // The print layout: portrait.
    FinishListWindow(0);

    // What other windows change reaches the agenda: appointments through
    // the calendar's storage, mails after every send and receive run.
    if (UN_Scheduler_Form && UN_Scheduler_Form->SchedulerDBStorage)
        connect(UN_Scheduler_Form->SchedulerDBStorage, &TSchedulerStorage::changed, this,
                [this] { ScheduleUpdate(QStringLiteral("TER")); });
    // Mails are reloaded at once, whereas calendar changes pass through ScheduleUpdate, because
    // several of them may arrive in a row.
    Services::ListenToMailRuns(this, [this] { UpdateReport(QStringLiteral("EMA")); });
    // Set only after the window is fully built, so other code cannot reach a half-built one. A
    // second agenda window would take over the pointer.
    Agenda() = this;

    UpdateReport(QStringLiteral("ALL"));
}

TAC_ActualList_Form::~TAC_ActualList_Form() = default;

TCustomGridView* TAC_ActualList_Form::ListView() const { return Grid1View; }

TDataSet* TAC_ActualList_Form::ListDataSet() const { return dxMemActual; }

QStringList TAC_ActualList_Form::FindFields() const { return {QStringLiteral("CAPTIO"), QStringLiteral("INF_01")}; }

QString TAC_ActualList_Form::FindDefault() const { return QStringLiteral("CAPTIO"); }

// Creates the columns and fixes the order of the view: first by REFCAP, whose two-digit prefix
// puts the kinds in sequence, then by REFDAT within a group. Both columns are hidden but still
// steer the order, so they must not be left out.
void TAC_ActualList_Form::BuildColumns()
{
    Grid1View->Bands = {TGridBand{}};
    Grid1View->BeginUpdate();
    for (const char* field :
         {"CALC_REFTYP", "REFCAP", "REFDAT", "CAPTIO", "NOTICE", "INF_01", "INF_02", "INF_03", "BEWERT"}) {
        // The object name joins view and field, for example "Grid1ViewCAPTIO".
        TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + QLatin1String(field), QLatin1String(field));
        c->Editing = false;
        c->Grouping = false;
    }
    TGridColumn* kind = Grid1View->ColumnByFieldName(QStringLiteral("CALC_REFTYP"));
    kind->Kind = TGridColumnKind::ImageComboBox;
    // The values must cover what AgendaImageType returns. The two mail entries share their text
    // and differ only in the picture, while operations and activities share picture 2.
    kind->Items = {{QStringLiteral("TER"), TranslateText(QStringLiteral("Termin")), 0},
                   {QStringLiteral("AUF"), TranslateText(QStringLiteral("Aufgabe")), 1},
                   {QStringLiteral("PRJ_VOR"), TranslateText(QStringLiteral("Vorgang")), 2},
                   {QStringLiteral("EMA_CLOSE"), TranslateText(QStringLiteral("E-Mail")), 3},
                   {QStringLiteral("EMA_OPEN"), TranslateText(QStringLiteral("E-Mail")), 4},
                   {QStringLiteral("PRJ_TAE"), TranslateText(QStringLiteral("Tätigkeit")), 2}};
    // The group rows show the group text without its ordering prefix.
    TGridColumn* group = Grid1View->ColumnByFieldName(QStringLiteral("REFCAP"));
    group->Caption = TranslateText(QStringLiteral("Gruppe"));
    group->setProperty("GroupValueOnly", true);
    group->Kind = TGridColumnKind::ImageComboBox;
    // Items are matched by value, so REFCAP in the rows must be exactly the text from
    // AgendaGroupText. The value "01 Termine" keeps its prefix, and only the text shown becomes
    // "Termine".
    for (const QString& kind : AgendaKinds()) {
        const QString text = AgendaGroupText(kind);
        group->Items.append({text, AgendaGroupDisplayText(text), -1});
    }
    group->Visible = false;
    Grid1View->ColumnByFieldName(QStringLiteral("REFDAT"))->Visible = false;
    // Subject and the due or sender line get the room of the window.
    Grid1View->ColumnByFieldName(QStringLiteral("CAPTIO"))->Width = 240;
    Grid1View->ColumnByFieldName(QStringLiteral("INF_01"))->Width = 140;
    Grid1View->ColumnByFieldName(QStringLiteral("INF_02"))->Width = 200;
    Grid1View->ColumnByFieldName(QStringLiteral("BEWERT"))->Width = 130;
    Grid1View->SetGroupIndex(group, 0);
    Grid1View->SetSortOrder(group, TGridSortOrder::Ascending);
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("REFDAT")), TGridSortOrder::Ascending, true);
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")));
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("NOTICE")));
    // The group rows count their rows.
    Grid1View->GroupSummaryItems = {
        {QStringLiteral("REFTYP"), TGridSummaryKind::Count, TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    Grid1View->SummariesChanged();
    // Not accepted appointments and to-dos red (with the right to accept);
    // unread mails bold, deleted ones struck out.
    Grid1View->OnGetContentStyle = [this](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        // The row number is used directly as an index into m_rows. The bounds test matters if a
        // paint comes after UpdateReport has shortened m_rows but before ShowRows has refilled the
        // table.
        if (iRow < 0 || iRow >= m_rows.size())
            return;
        const TAgendaRow& row = m_rows[iRow];
        if (IsMail(row)) {
            oStyle.Bold = row.EMAUNR == QLatin1String("T");
            // 6 is the folder of deleted mails, the same number DeleteClick writes into the row.
            oStyle.StrikeOut = row.EMAFOL == 6;
        } else if (UserACCEPT && row.ACCEPT == QLatin1String("F")
                   && (row.REFTYP == QLatin1String("TER") || row.REFTYP == QLatin1String("AUF"))) {
            oStyle.TextColor = Qt::red;
        }
    };
    Grid1View->EndUpdate();
}

bool TAC_ActualList_Form::KindChosen(const QString& iKind) const
{
    const TTableFilter* kinds = FilterACTTYP_1;
    // A missing filter item, or one without a chosen value, lets every kind through, so an
    // untouched filter hides nothing.
    return !kinds || kinds->Values.isEmpty() || kinds->Values.contains(iKind);
}

// Picks the source for one kind and returns an empty list when that source is not available. The
// order of the tests matters: appointments and mails are answered before the transaction and
// tenant are checked, so they appear without either.
QList<TAgendaRow> TAC_ActualList_Form::LoadKind(const QString& iKind, const QDateTime& iNow,
                                                const QDateTime& iLimit) const
{
    const QDate today = iNow.date();
    const QString user = MainConnector.User;
    if (iKind == QLatin1String("TER")) {
        if (!UN_Scheduler_Form || !UN_Scheduler_Form->SchedulerDBStorage)
            return {};
        // The only kind with a start as well as a limit. To-dos, operations and activities get
        // just the limit, and mails get neither.
        return AppointmentRows(*UN_Scheduler_Form->SchedulerDBStorage, user, iNow, iLimit, today);
    }
    if (iKind == QLatin1String("EMA"))
        return MailRows(Services::Mail().UnreadMails(), today);
    // A negative CurrentMANDAT counts as no tenant.
    if (!MainConnector.Transaction || CurrentMANDAT < 0)
        return {};
    if (iKind == QLatin1String("AUF"))
        return ToDoRows(MainConnector.Transaction, CurrentMANDAT, iLimit, user, today);
    // Without UserMODPRJ neither project kind is read. To-dos are answered above and do not depend
    // on it.
    if (!UserMODPRJ)
        return {};
    if (iKind == QLatin1String("PRJ_VOR"))
        return OperationRows(MainConnector.Transaction, CurrentMANDAT, iLimit, user, today);
    if (iKind == QLatin1String("PRJ_TAE"))
        return ActivityRows(MainConnector.Transaction, CurrentMANDAT, iLimit, user, today);
    return {};
}

// Reloading one kind appends its rows at the end of m_rows: with TER and AUF loaded, a reload of
// TER leaves the AUF rows first. The visible order does not suffer, since the grid sorts by group
// and date.
void TAC_ActualList_Form::UpdateReport(const QString& iType)
{
    TWaitCursor wait;
    // Read once for the whole load, so that a load running past midnight does not mix two days.
    const QDateTime now = Now();
    // Without the filter item seven days apply: on 10 March the limit is 17 March at midnight.
    const QDateTime limit = AgendaLimit(now.date(), FilterACTDAY_1 ? FilterACTDAY_1->ValueNumber : 7);
    // Taken as a copy before m_rows changes, because the index of the focused row means nothing
    // afterwards.
    const TAgendaRow focused = FocusedRow();
    const bool all = iType == QLatin1String("ALL");
    if (all)
        m_rows.clear();
    else
        m_rows.removeIf([&iType](const TAgendaRow& r) { return r.REFTYP == iType; });
    // The old rows are already gone here, so a kind the filter no longer allows disappears from
    // the list instead of staying with stale rows.
    for (const QString& kind : AgendaKinds())
        if ((all || kind == iType) && KindChosen(kind))
            m_rows += LoadKind(kind, now, limit);
    ShowRows();
    // An empty REFTYP means nothing was focused. If the row is no longer listed, FocusRow changes
    // nothing.
    if (!focused.REFTYP.isEmpty())
        FocusRow(focused.REFTYP, RowKey(focused));
}

// Replaces all records of the table, so callers that want to keep the focus must call FocusRow
// afterwards.
void TAC_ActualList_Form::ShowRows()
{
    std::vector<QVariantList> values;
    values.reserve(size_t(m_rows.size()));
    for (const TAgendaRow& r : m_rows)
        values.push_back(RowValues(r));
    dxMemActual->LoadRows(std::move(values));
    // Groups the user had collapsed open again with each load.
    Grid1View->FullExpand();
}

int TAC_ActualList_Form::FocusedIndex() const
{
    if (!dxMemActual->Active() || dxMemActual->IsEmpty())
        return -1;
    // Record numbers start at 1 and m_rows at 0, so record 3 is m_rows[2]. The range test yields
    // -1 when table and list do not match.
    const int i = dxMemActual->RecNo() - 1;
    return i >= 0 && i < m_rows.size() ? i : -1;
}

TAgendaRow TAC_ActualList_Form::FocusedRow() const
{
    const int i = FocusedIndex();
    return i >= 0 ? m_rows[i] : TAgendaRow();
}

// If several rows share kind and key, the first one in load order gets the focus.
bool TAC_ActualList_Form::FocusRow(const QString& iREFTYP, const QString& iKey)
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].REFTYP == iREFTYP && RowKey(m_rows[i]) == iKey) {
            dxMemActual->SetRecNo(i + 1);
            return true;
        }
    return false;
}

void TAC_ActualList_Form::ScheduleUpdate(const QString& iKind)
{
    // The kind is already waiting, so three calendar changes in a row lead to one load.
    if (m_pending.contains(iKind))
        return;
    m_pending << iKind;
    // The form is the context of the timer, so the call is dropped if the window is destroyed
    // first. With two kinds waiting, the first timer loads both and the second finds an empty
    // list.
    QTimer::singleShot(0, this, Guarded([this] {
        // The list is emptied before loading, so a change reported during the load is queued again
        // and not lost.
        const QStringList kinds = std::exchange(m_pending, {});
        for (const QString& kind : kinds)
            UpdateReport(kind);
    }));
}

void TAC_ActualList_Form::EditClick()
{
    const int i = FocusedIndex();
    if (i < 0)
        return;
    // Must be a copy: UpdateReport takes the kind by reference and first removes the rows of that
    // kind, so a REFTYP inside m_rows would vanish while still being compared.
    const TAgendaRow row = m_rows[i];
    if (row.REFTYP == QLatin1String("TER")) {
        TDateEditRequest request;
        request.TERNUM = row.REFNUM.toInt();
        Services::DateEditor().EditDate(this, request);
        // Runs whatever the outcome in the editor, as no result is asked for.
        UpdateReport(row.REFTYP);
    } else if (row.REFTYP == QLatin1String("AUF")) {
        TToDoEditRequest request;
        request.AUFNUM = row.REFNUM.toInt();
        Services::ToDoEditor().EditToDo(this, request);
        UpdateReport(row.REFTYP);
    } else if (IsMail(row)) {
        Services::Mail().ViewMail(row.EMAFIL);
        // The row follows the index (read now, perhaps moved); it stays listed.
        TMailIndexEntry entry;
        // Reloading the kind would drop the mail once it is read, because MailRows returns unread
        // ones only. So just the two flags are taken over, and the row loses its bold type.
        if (Services::Mail().FindMail(row.EMAFIL, entry)) {
            m_rows[i].EMAFOL = entry.EMAFOL;
            m_rows[i].EMAUNR = entry.EMAUNR;
            ShowRows();
            FocusRow(row.REFTYP, row.EMAFIL);
        }
    } else if (row.REFTYP == QLatin1String("PRJ_VOR")) {
        Services::Projects().EditOperation(this, row.REFNUM.toInt(), QString());
        UpdateReport(row.REFTYP);
    } else if (row.REFTYP == QLatin1String("PRJ_TAE")) {
        // Without its own appointments and to-dos.
        Services::Projects().EditActivity(this, row.REFNUM.toInt(), false, QString());
        UpdateReport(row.REFTYP);
    }
}

// Works on mails only; other kinds get a message and stay untouched.
void TAC_ActualList_Form::DeleteClick()
{
    const int i = FocusedIndex();
    if (i < 0)
        return;
    const TAgendaRow row = m_rows[i];
    if (!IsMail(row)) {
        ShowMessage(TranslateText(QStringLiteral("Keine E-Mail ausgewählt.")));
        return;
    }
    // Already among the deleted mails, so there is nothing to move.
    if (row.EMAFOL == 6)
        return;
    // The row changes only after the move has succeeded; a failed one leaves the list as it was.
    if (!Services::Mail().MoveMailToDeleted(row.EMAFIL))
        return;
    // No reload here: the mail stays listed and is struck out by the style handler.
    m_rows[i].EMAFOL = 6;
    ShowRows();
    FocusRow(row.REFTYP, row.EMAFIL);
}

void TAC_ActualList_Form::SendReceiveClick()
{
    Services::Mail().ReceiveAndSendMailsForm();
    UpdateReport(QStringLiteral("EMA"));
}

void TAC_ActualList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Only the three actions of this window are handled here; other names, such as "Print" or
    // "Filter", go to the shared list code.
    if (iAnchor == QLatin1String("Edit"))
        EditClick();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteClick();
    else if (iAnchor == QLatin1String("SendReceive"))
        SendReceiveClick();
    else
        RunListAnchor(iAnchor);
}

void TAC_ActualList_Form::FormKeyDown(QKeyEvent* event)
{
    // The list's own keys come first, and the form sees only those that were not used.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TAC_ActualList_Form::FormClose()
{
    // A refusal by CloseListWindow keeps the window open.
    if (CloseListWindow())
        TForm::FormClose();
}
