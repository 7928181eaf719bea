/*
 * Shows the appointments and to-dos of one reference in a modal window with two tabs, where they
 * can be created, edited, deleted, printed and exported. The constructor builds the tables, views
 * and panel but opens no data; LoadREFNUM stores the reference and opens both tables filtered by
 * it, and must run before the window is shown. Panel links and keys meet in one dispatcher, and
 * the commands work on the table and view of the active tab. Closing goes through done, which
 * stores size, tab and column layout for the next window.
 */
#include "addresses/history/KT_ContactReference.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/history/AD_History.h"
#include "addresses/history/AD_HistoryTools.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/DateEditorService.h"
#include "core/services/ToDoEditorService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>

namespace {

// Both the constructor and done use this section for the active tab; the two have to agree or the
// tab is not found again.
const QString Section = QStringLiteral("Forms\\KT_ContactReference_Form");

// One column as MakeView hands it to AddHistoryColumn. Shown is only the starting state, set
// before the stored layout is restored.
struct TColumn {
    const char* Field;
    const char* Caption;
    bool Shown;
};

// Builds a read-only view with multiple selection, which DeleteRecords relies on to delete several
// rows at once. iName also becomes the prefix of the column names.
TGridTableView* MakeView(QObject* iOwner, const QString& iName, const QString& iKey, TDataSource* iSource,
                         std::initializer_list<TColumn> iColumns)
{
    auto* view = new TGridTableView;
    view->setObjectName(iName);
    view->KeyFieldNames = iKey;
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetDataSource(iSource);
    // The bracket holds back updates of the view until all columns and their painting are in
    // place.
    view->BeginUpdate();
    for (const TColumn& column : iColumns) {
        AddHistoryColumn(view, iName, column.Field, column.Caption, column.Shown);
    }
    // Columns are found by field name, so a list without BEWERT simply gets no rating painting.
    if (TGridColumn* stars = view->ColumnByFieldName(QStringLiteral("BEWERT")))
        SetAddressColumnPainting(view, stars);
    view->EndUpdate();
    Q_UNUSED(iOwner);
    return view;
}

} // namespace

// The order matters: tables before the data sources of the views, columns before sorting and
// before the stored layouts that apply to them, captions before the translation of the form.
TKT_ContactReference_Form::TKT_ContactReference_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("KT_ContactReference_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Termine und Aufgaben")));
    resize(760, 420);

    T_CL00001 = new IBTable(this);
    T_CL00001->setObjectName(QStringLiteral("T_CL00001"));
    T_CL00001->TableName = QStringLiteral("T_CL00001");
    T_CL00001->IndexName = QStringLiteral("I_CL00001A");
    // Both calculated fields are added before the table is opened and hold a single character, "T"
    // or "F", which the check-box columns of the same names display.
    T_CL00001->AddCalculatedField(QStringLiteral("CALC_ALLDAY"), TFieldType::ftString, 1);
    T_CL00001->AddCalculatedField(QStringLiteral("CALC_HASREC"), TFieldType::ftString, 1);
    T_CL00001->OnCalcFields = [](TDataSet* ds) {
        // Only bit 0 of OPTINS counts: 5 gives "T", 4 gives "F", whatever the other bits say.
        ds->FieldByName(QStringLiteral("CALC_ALLDAY"))
            ->SetValue(IsBitSet(ds->FieldByName(QStringLiteral("OPTINS"))->AsInteger(), 0) ? QStringLiteral("T")
                                                                                          : QStringLiteral("F"));
        // Exactly the value 1 gives "T"; 0, 2 or any other type gives "F".
        ds->FieldByName(QStringLiteral("CALC_HASREC"))
            ->SetValue(ds->FieldByName(QStringLiteral("TERTYP"))->AsInteger() == 1 ? QStringLiteral("T")
                                                                                   : QStringLiteral("F"));
    };
    T_TD00001 = new IBTable(this);
    T_TD00001->setObjectName(QStringLiteral("T_TD00001"));
    T_TD00001->TableName = QStringLiteral("T_TD00001");
    T_TD00001->IndexName = QStringLiteral("I_TD00001A");

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->SetTabsOnTop(true);
    outer->addWidget(Grid1, 1);
    Grid1TERNUMView = MakeView(this, QStringLiteral("Grid1TERNUMView"), QStringLiteral("TERNUM"),
                               new TDataSource(T_CL00001, this),
                               {{"CAPTIO", "Betreff", true},
                                {"TERSTR", "Start", true},
                                {"TEREND", "Ende", true},
                                {"CALC_HASREC", "Serie", true},
                                {"BEWERT", "Bewertung", true},
                                {"CALC_ALLDAY", "Ganztägig", false},
                                {"TERNUM", "Nummer", false},
                                {"LOCATI", "Ort", false},
                                {"PRIVAT", "Privat", false},
                                {"SYSUSR", "Interne Teilnehmer", false},
                                {"CREUSR", "Angelegt von", false}});
    // The latest start comes first. This is the default order, set before the stored layout is
    // restored further down.
    Grid1TERNUMView->SetSortOrder(Grid1TERNUMView->ColumnByFieldName(QStringLiteral("TERSTR")),
                                  TGridSortOrder::Descending);
    Grid1AUFNUMView = MakeView(this, QStringLiteral("Grid1AUFNUMView"), QStringLiteral("AUFNUM"),
                               new TDataSource(T_TD00001, this),
                               {{"SYSUSR", "Benutzer", true},
                                {"AUFTXT", "Aufgabe", true},
                                {"ISERLE", "Erledigt", true},
                                {"ERLDAT", "Fällig am", true},
                                {"PRIORI", "Priorität", true},
                                {"BEWERT", "Bewertung", true},
                                {"AUFNUM", "Nummer", false},
                                {"CREUSR", "Angelegt von", false}});
    Grid1AUFNUMView->SetSortOrder(Grid1AUFNUMView->ColumnByFieldName(QStringLiteral("AUFTXT")),
                                  TGridSortOrder::Ascending);
    // Used without a null check, so PRIORI has to stay in the column list above.
    TGridColumn* priority = Grid1AUFNUMView->ColumnByFieldName(QStringLiteral("PRIORI"));
    priority->Kind = TGridColumnKind::ImageComboBox;
    // The picture index is 2 minus the value, which turns the range 2 to -2 into 0 to 4: "Sehr
    // wichtig" gets picture 0, "Normal" 2 and "Unwichtig" 4.
    for (const auto& [value, text] : {std::pair<int, const char*>{2, "Sehr wichtig"}, {1, "Wichtig"}, {0, "Normal"},
                                      {-1, "Nicht so wichtig"}, {-2, "Unwichtig"}})
        priority->Items << TGridImageItem{value, TranslateText(QString::fromUtf8(text)), 2 - value};
    // The order of these two calls fixes the tab indexes, appointments 0 and to-dos 1.
    // DatesActive, LoadREFNUM and the stored ActiveTab value depend on it.
    Grid1->AddLevel(Grid1TERNUMView, TranslateText(QStringLiteral("Termine")));
    Grid1->AddLevel(Grid1AUFNUMView, TranslateText(QStringLiteral("Aufgaben")));
    for (TGridTableView* view : {Grid1TERNUMView, Grid1AUFNUMView})
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            // A double click on a group heading has no record behind it and must not open the
            // editor for whichever row is current.
            if (!index.data(GridRole::GroupRow).toBool())
                EditRecord();
        }));

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The third entry of each link is the anchor that AdvFunctionPanelAnchorClick compares;
    // renaming one here without the other leaves the link without effect. Print and Export are
    // tied to the export right.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 4, "Find", "Suchen"},
                                {"Bearbeiten", 5, "New", "Neu"},
                                {"Bearbeiten", 6, "Edit", "Ändern"},
                                {"Bearbeiten", 7, "Delete", "Löschen"},
                                {"Fenster", 8, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // The call reads the form's stored size and returns whether the panel was open, the value that
    // done hands to WriteFormSize.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, true));
    {
        const auto reg = OpenRegistry();
        // The stored number is limited to the two tabs: 7 becomes 1, -3 becomes 0, and a missing
        // value gives 0.
        Grid1->SetActiveLevel(qBound(0, ReadRegInteger(*reg, Section, QStringLiteral("ActiveTab"), 0), 1));
    }
    RestoreGridViewLayout(Grid1TERNUMView, objectName());
    RestoreGridViewLayout(Grid1AUFNUMView, objectName());
    TranslateForm(this);
    SetStandardPrintLayout(windowTitle());
    CurrentPrintLayout.Orientation = 1;
}

TKT_ContactReference_Form::~TKT_ContactReference_Form() = default;

// The reference is stored before OpenTables, which builds the filters from these members. An
// iACTTAB other than the two key names, such as an empty one, keeps the tab restored by the
// constructor.
void TKT_ContactReference_Form::LoadREFNUM(const QString& iREFTYP, int iREFNUM, int iADRNUM, const QString& iACTTAB)
{
    iActiveREFTYP = iREFTYP;
    iActiveREFNUM = iREFNUM;
    iActiveADRNUM = iADRNUM;
    OpenTables();
    if (iACTTAB == QLatin1String("TERNUM"))
        Grid1->SetActiveLevel(0);
    else if (iACTTAB == QLatin1String("AUFNUM"))
        Grid1->SetActiveLevel(1);
}

// Can run again for another reference, since each table is closed before its connection and filter
// are changed.
void TKT_ContactReference_Form::OpenTables()
{
    // The two tables are restricted by different rights: appointments by the participant and
    // privacy condition, to-dos by the users whose entries may be read. Swapping them would show
    // the wrong rows.
    const std::pair<IBTable*, QString> tables[] = {{T_CL00001, ParticipantPrivateFilter},
                                                   {T_TD00001, ReadableUsersFilter}};
    for (const auto& [table, rights] : tables) {
        table->Close();
        table->Database = MainConnector.Database;
        table->Transaction = MainConnector.Transaction;
        table->Filter = ReferenceFilter(MANDATFilter, rights, iActiveREFTYP, iActiveREFNUM);
        table->Filtered = true;
        // The shared helper form opens the table when it exists; otherwise the table is opened
        // directly.
        if (Global_DBFunctions_Form)
            Global_DBFunctions_Form->IBOpenTable(table);
        else
            table->Open();
        table->First();
    }
}

// The one place that turns the tab index into a kind of record. ActiveTable and ActiveView both
// ask it, so table and view always belong together.
bool TKT_ContactReference_Form::DatesActive() const { return Grid1->ActiveLevel() == 0; }
IBTable* TKT_ContactReference_Form::ActiveTable() const { return DatesActive() ? T_CL00001 : T_TD00001; }
TGridTableView* TKT_ContactReference_Form::ActiveView() const
{
    return DatesActive() ? Grid1TERNUMView : Grid1AUFNUMView;
}

// Reloads only after OK; a cancelled editor leaves the grid, its data and its position alone.
void TKT_ContactReference_Form::AfterDialog(int iResult)
{
    if (iResult == DialogResult::OK)
        Global_DBFunctions_Form->IBRefreshGrid(ActiveView());
}

// A true result of the read-only check ends the command before an editor opens. The new record is
// preset with the window's reference and address, so that it fits the reference part of this
// window's filter.
void TKT_ContactReference_Form::NewRecord()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(ActiveTable()->TableName, true))
        return;
    if (DatesActive()) {
        TDateEditRequest request;
        request.SYSUSR = MainConnector.User;
        request.REFTYP = iActiveREFTYP;
        request.REFNUM = iActiveREFNUM;
        request.ADRNUM = {iActiveADRNUM};
        // A new appointment is proposed for today from 13:00 to 14:00, with the all-day and
        // private marks taken from the user's settings.
        request.TERSTR = QDateTime(QDate::currentDate(), QTime(13, 0));
        request.TEREND = QDateTime(QDate::currentDate(), QTime(14, 0));
        request.ALLDAY = SettingDateALLDAY;
        request.PRIVAT = SettingDatePRIVAT;
        AfterDialog(Services::DateEditor().EditDate(this, request));
    } else {
        TToDoEditRequest request;
        request.SYSUSR = MainConnector.User;
        request.REFTYP = iActiveREFTYP;
        request.REFNUM = iActiveREFNUM;
        request.ADRNUM = {iActiveADRNUM};
        // The due date is today at midnight, as a to-do is due on a day and not at a time.
        request.ERLDAT = QDateTime(QDate::currentDate(), QTime(0, 0));
        AfterDialog(Services::ToDoEditor().EditToDo(this, request));
    }
}

// Reached from the panel, the keys and a double click. Only the record's number is put into the
// request; the other request fields keep their defaults.
void TKT_ContactReference_Form::EditRecord()
{
    if (Global_DBFunctions_Form->IBCheckReadOnly(ActiveTable()->TableName, true))
        return;
    IBTable* table = ActiveTable();
    // On an empty tab there is no current row whose number could be read.
    if (!table->Active() || table->IsEmpty())
        return;
    if (DatesActive()) {
        TDateEditRequest request;
        request.TERNUM = table->FieldByName(QStringLiteral("TERNUM"))->AsInteger();
        AfterDialog(Services::DateEditor().EditDate(this, request));
    } else {
        TToDoEditRequest request;
        request.AUFNUM = table->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
        AfterDialog(Services::ToDoEditor().EditToDo(this, request));
    }
}

void TKT_ContactReference_Form::DeleteRecords()
{
    IBTable* table = ActiveTable();
    if (Global_DBFunctions_Form->IBCheckReadOnly(table->TableName, true))
        return;
    if (!table->Active() || table->IsEmpty())
        return;
    // The key field has to match the tab: the same number can stand for an appointment in one
    // table and a to-do in the other. The first argument is true for to-dos, hence the negation.
    if (!AskAndDeleteDatesOrToDos(!DatesActive(), SelectedKeys(ActiveView(), table,
                                                             DatesActive() ? QStringLiteral("TERNUM")
                                                                           : QStringLiteral("AUFNUM"))))
        return;
    // Reached after a confirmation even if rows were skipped. The rows are read anew and the
    // cursor goes to the first one, since the former current row may be gone.
    Global_DBFunctions_Form->DBRefreshView(table);
    table->First();
}

// Every command of the window passes through here by its anchor name; an unknown anchor does
// nothing. Print and Export take the whole grid and use the active tab's caption as the title.
void TKT_ContactReference_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogGrid(Grid1, Grid1->LevelCaption(Grid1->ActiveLevel()));
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, Grid1->LevelCaption(Grid1->ActiveLevel()));
    } else if (RunViewToolAnchor(this, iAnchor, ActiveView(), ActiveTable())) {
        return;
    } else if (iAnchor == QLatin1String("New")) {
        NewRecord();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditRecord();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteRecords();
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    }
}

void TKT_ContactReference_Form::keyPressEvent(QKeyEvent* event)
{
    // Keys are translated into the same anchors as the panel links, so both ways behave alike. A
    // key that is not taken goes on to the base form.
    if (!RunRecordWindowKey(event, nullptr, [this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }))
        TDialogForm::keyPressEvent(event);
}

void TKT_ContactReference_Form::done(int result)
{
    // Storing happens once, even if done is entered again while the window closes; the call of the
    // base class below is made each time.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, Section, QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
        StoreGridViewLayout(Grid1TERNUMView, objectName());
        StoreGridViewLayout(Grid1AUFNUMView, objectName());
    }
    TDialogForm::done(result);
}

void ShowContactReferences(QWidget* iParent, const QString& iREFTYP, int iREFNUM, int iADRNUM,
                           const QString& iACTTAB)
{
    // The form lives on the stack and exec returns only when it is closed, so each call starts
    // with a new window. What carries over to the next one is what done has stored.
    TKT_ContactReference_Form form(iParent);
    form.LoadREFNUM(iREFTYP, iREFNUM, iADRNUM, iACTTAB);
    form.exec();
}
