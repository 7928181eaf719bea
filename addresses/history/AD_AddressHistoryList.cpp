/*
 * Copies the rows of a history window's tabs into one memory table and shows them in a grid that
 * sorts, groups and counts them. LoadHistory takes over the history window and calls BuildList,
 * which walks the tabs' data sets and turns each record into a row of the same eight columns.
 * EditRow goes the other way: it picks an editor by the row's kind code, lets the history reload
 * itself and then has BuildList copy again. The history is held as a plain pointer that this
 * window does not own, so it has to outlive the list. Until LoadHistory has run, BuildList leaves
 * an open, empty table.
 */
#include "addresses/history/AD_AddressHistoryList.h"
#include "addresses/history/AD_HistoryTools.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/contacts/KT_Contact.h"
#include "addresses/contacts/KT_ContactEdit.h"
#include "addresses/history/AD_AddressHistory.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/services/DateEditorService.h"
#include "core/services/InvoiceService.h"
#include "core/services/MailService.h"
#include "core/services/ProjectService.h"
#include "core/services/ToDoEditorService.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The kinds with their descriptions, in the order of their pictures.
const std::pair<const char*, const char*> Kinds[] = {
    {"TER", "Termin"},    {"AUF", "Aufgabe"},          {"KON", "Kontakt"},  {"PRJ", "Projekt"},
    {"FOL", "Sammelmappe"}, {"FAK", "Angebot/Rechnung"}, {"DOK", "Dokument"}, {"KAL", "Kalkulation"},
    {"TEX", "Text"},      {"EMA", "E-Mail"}};

// The tabs in the order their rows are taken.
const HistoryTab ListOrder[] = {HistoryTab::Contact,  HistoryTab::Date,        HistoryTab::ToDo,
                                HistoryTab::Mail,     HistoryTab::Document,    HistoryTab::Calculation,
                                HistoryTab::Text,     HistoryTab::Invoice,     HistoryTab::Project,
                                HistoryTab::Folder};

} // namespace

// Sets up table, grid, buttons and menu in an order that matters: the fields exist before the
// columns that name them, and the columns before the sort order, the rating painting and the
// stored layout that refer to them. No rows are loaded here.
TAD_AddressHistoryList_Form::TAD_AddressHistoryList_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressHistoryList_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Gesamtübersicht")));
    setMinimumSize(300, 250);
    resize(760, 480);

    dxMemHistory = new TMemTable(this);
    dxMemHistory->setObjectName(QStringLiteral("dxMemHistory"));
    // The order of these fields is also the order of the values BuildList puts into each row, so a
    // field added or moved here must be added or moved there as well. REFNUM is text because the
    // key of a mail is text, while the other kinds store their number in it.
    const struct {
        const char* Name;
        const char* Label;
        TFieldType Type;
        int Size;
    } fields[] = {{"REFTYP", "Typ", TFieldType::ftString, 5},       {"REFNUM", "Nummer", TFieldType::ftString, 100},
                  {"REFNAM", "Name", TFieldType::ftString, 120},     {"REFDAT", "Datum", TFieldType::ftDateTime, 0},
                  {"REFTXT", "Text", TFieldType::ftString, 500},     {"REFVAL", "Wert", TFieldType::ftFloat, 0},
                  {"REFCRE", "Angelegt von", TFieldType::ftString, 50}, {"REFBEW", "Bewertung", TFieldType::ftInteger, 0}};
    for (const auto& f : fields)
        dxMemHistory->AddField(QLatin1String(f.Name), f.Type, f.Size)->DisplayLabel = QString::fromUtf8(f.Label);
    // The net amount of an offer or invoice.
    dxMemHistory->FieldByName(QStringLiteral("REFVAL"))->DisplayFormat = QStringLiteral("#,###,##0.00");
    // Computed from the row and therefore not among the values BuildList supplies. It is there so
    // that the user can group the list by month.
    dxMemHistory->AddCalculatedField(QStringLiteral("CALC_REFMON"), TFieldType::ftString, 15)->DisplayLabel =
        QStringLiteral("Monat");
    // Works from kind and date alone: an invoice of 5 March 2024 gets "2024/03", a project gets
    // the word for none whatever its date.
    dxMemHistory->OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(QStringLiteral("CALC_REFMON"))
            ->SetValue(HistoryMonthText(ds->FieldByName(QStringLiteral("REFTYP"))->AsString(),
                                        ds->FieldByName(QStringLiteral("REFDAT"))->AsDateTime()));
    };
    m_source = new TDataSource(dxMemHistory, this);

    auto* layout = new QVBoxLayout(this);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The number alone does not identify a row, as each kind counts in its own table: contact 17
    // and appointment 17 can both be listed. BuildList searches by the same pair.
    Grid1View->KeyFieldNames = QStringLiteral("REFTYP;REFNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetGroupByBox(true);
    Grid1View->SetDataSource(m_source);
    // Band 0 stays fixed and holds just the kind; the other columns are in band 1 and scroll. The
    // Band values in the column table below are indexes into this list, so both bands must exist
    // first.
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    const struct {
        const char* Field;
        const char* Caption;
        bool Shown;
        int Band;
    } columns[] = {{"REFTYP", "Typ", true, 0},        {"REFDAT", "Datum", true, 1},     {"REFTXT", "Text", true, 1},
                   {"REFVAL", "Wert", true, 1},       {"REFBEW", "Bewertung", true, 1}, {"REFNUM", "Nummer", false, 1},
                   {"CALC_REFMON", "Monat", false, 1}, {"REFNAM", "Name", false, 1},    {"REFCRE", "Angelegt von", false, 1}};
    for (const auto& column : columns) {
        AddHistoryColumn(Grid1View, QStringLiteral("Grid1View"), column.Field, column.Caption, column.Shown)->BandIndex =
            column.Band;
    }
    TGridColumn* kind = Grid1View->ColumnByFieldName(QStringLiteral("REFTYP"));
    // The cell shows the translated word, such as "Termin" for TER, while the table keeps the
    // code. EditRow and the search in BuildList compare the code and so do not depend on the
    // language.
    kind->Kind = TGridColumnKind::ImageComboBox;
    for (const auto& [code, text] : Kinds)
        kind->Items << TGridImageItem{QLatin1String(code), TranslateText(QString::fromUtf8(text)), -1};
    // The view does the sorting by date. BuildList delivers its rows tab by tab and need not order
    // them.
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("REFDAT")), TGridSortOrder::Ascending);
    SetAddressColumnPainting(Grid1View, Grid1View->ColumnByFieldName(QStringLiteral("REFBEW")));
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("REFTYP"), TGridSummaryKind::Count, countFormat}};
    Grid1View->GroupSummaryItems = {{QStringLiteral("REFTYP"), TGridSummaryKind::Count, countFormat}};
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View);
    layout->addWidget(Grid1, 1);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        // A group heading has no record of its own; without this test a double click on it would
        // open the editor of whichever row is current.
        if (!index.data(GridRole::GroupRow).toBool())
            EditRow();
    }));

    auto* buttons = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonEdit = new QPushButton(QStringLiteral("Ändern"), this);
    ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // Push buttons in a Qt dialog are auto-default, so Enter pressed in the grid would otherwise
    // trigger one of them.
    for (QPushButton* b : {ButtonExtras, ButtonEdit, ButtonOK})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch(1);
    buttons->addWidget(ButtonEdit);
    buttons->addWidget(ButtonOK);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonEdit, &QPushButton::clicked, this, Guarded([this] { EditRow(); }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    connect(AddListMenuItem(PopupExtras, "MenuPrint", "Drucken"), &QAction::triggered, this, Guarded([this] {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogGrid(
                Grid1, TranslateFormat(QStringLiteral("Gesamtübersicht: %s"), {iActiveCaption}));
    }));
    connect(AddListMenuItem(PopupExtras, "MenuExport", "Exportieren"), &QAction::triggered, this, Guarded([this] {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, TranslateText(QStringLiteral("Gesamtübersicht")));
    }));
    connect(AddListMenuItem(PopupExtras, "MenuEditFields", "Ansicht anpassen"), &QAction::triggered, this, Guarded([this] {
        ShowFieldsDialog(Grid1View, this);
    }));
    connect(AddListMenuItem(PopupExtras, "MenuShowRecord", "Datensatz zeigen"), &QAction::triggered, this,
            Guarded([this] {
                // Without rows there is no record the dialog could show.
                if (dxMemHistory->IsEmpty())
                    return;
                ShowRecordDialog(Grid1View, this);
            }));
    connect(AddListMenuItem(PopupExtras, "MenuFind", "Suchen"), &QAction::triggered, this, Guarded([this] {
        ShowFindDialog(dxMemHistory,
                       {QStringLiteral("REFTXT"), QStringLiteral("REFNAM"), TGlobal_Find_Form::AllFields},
                       QStringLiteral("REFTXT"), this);
    }));
    connect(AddListMenuItem(PopupExtras, "MenuExpand", "Alles aufklappen"), &QAction::triggered, this,
            Guarded([this] { Grid1View->FullExpand(); }));
    connect(AddListMenuItem(PopupExtras, "MenuCollapse", "Alles zuklappen"), &QAction::triggered, this,
            Guarded([this] { Grid1View->FullCollapse(); }));
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });

    LastDialogResult = DialogResult::OK;
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // Looks the layout up under the object name, the same key done() stores it under, so a renamed
    // window no longer finds its saved layout. It has to follow the creation of the columns.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
}

TAD_AddressHistoryList_Form::~TAD_AddressHistoryList_Form() = default;

// Keeps the pointer without taking ownership, because BuildList and EditRow need the history again
// after every edit. The caption is also kept by itself for the heading of the printout.
void TAD_AddressHistoryList_Form::LoadHistory(const QString& iCaption, TAD_AddressHistory_Form* iHistoryForm)
{
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateText(QStringLiteral("Gesamtübersicht")) + QStringLiteral(": ") + iCaption);
    iActiveCaption = iCaption;
    iHistory = iHistoryForm;
    BuildList();
}

// Runs no query for the rows; it copies what the history's tabs hold at the moment, including
// their filters. Only the texts of the contact codes are read from the database, once per run and
// not per row.
void TAD_AddressHistoryList_Form::BuildList()
{
    // 1. The focused row.
    QString kind;
    // Just a filler: an empty kind is what marks that no row was focused, and step 4 then does not
    // search.
    QString number = QStringLiteral("-1");
    if (dxMemHistory->Active() && !dxMemHistory->IsEmpty()) {
        kind = dxMemHistory->FieldByName(QStringLiteral("REFTYP"))->AsString();
        number = dxMemHistory->FieldByName(QStringLiteral("REFNUM"))->AsString();
    }
    // 2. Empty again.
    const TControlsOff off(dxMemHistory);
    // Emptying comes before the test for a history, so that a list without one ends up open and
    // empty and does not keep old rows.
    dxMemHistory->Close();
    dxMemHistory->Open();
    if (!iHistory)
        return;
    // 3. The rows of every shown, open tab; each keeps its position.
    const THistoryCodeTexts texts = MainConnector.Transaction
        ? ReadHistoryCodeTexts(MainConnector.Transaction, CurrentMANDAT)
        : THistoryCodeTexts{};
    std::vector<QVariantList> rows;
    for (HistoryTab tab : ListOrder) {
        TDataSet* ds = iHistory->TabDataSet(tab);
        // Tabs the user has no right to are left out even if their data set happens to be open.
        if (!HistoryTabAllowed(tab, UserMODARC, UserMODFAK, UserMODPRJ))
            continue;
        // A tab that failed to load or was not opened adds nothing, and the remaining tabs are
        // still merged.
        if (!ds || !ds->Active())
            continue;
        // The loop moves the cursor of a data set the history's own grid is showing. Switching its
        // controls off keeps that grid from following every step; they come back at the end of
        // this pass, after the position has been restored.
        const TControlsOff sourceOff(ds);
        const int recNo = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const THistoryListRow r = HistoryListRow(tab, ds, texts);
            // The values follow the field order set in the constructor. An invalid date is passed
            // as null, so that the field is empty and does not hold an invalid value.
            rows.push_back({r.REFTYP, r.REFNUM, r.REFNAM, r.REFDAT.isValid() ? QVariant(r.REFDAT) : QVariant(),
                            r.REFTXT, r.REFVAL, r.REFCRE, r.REFBEW});
        }
        // The loop ends behind the last row, so a tab that stood on row 7 is put back on row 7. A
        // position of 0 or less means there was no row to return to.
        if (recNo > 0)
            ds->SetRecNo(recNo);
    }
    dxMemHistory->LoadRows(std::move(rows));
    // Gives the list a defined position when step 4 has nothing to search for or the former row is
    // gone, for example after it was deleted in the editor.
    dxMemHistory->First();
    // 4.
    if (!kind.isEmpty())
        dxMemHistory->Locate(QStringLiteral("REFTYP;REFNUM"), QVariantList{kind, number});
}

// Branches on the kind codes that HistoryListRow writes into REFTYP, so a new kind needs a branch
// here too. A code without a branch opens nothing, but the lists are still read again.
void TAD_AddressHistoryList_Form::EditRow()
{
    if (!dxMemHistory->Active() || dxMemHistory->IsEmpty())
        return;
    const QString kind = dxMemHistory->FieldByName(QStringLiteral("REFTYP"))->AsString();
    const QString number = dxMemHistory->FieldByName(QStringLiteral("REFNUM"))->AsString();
    if (kind == QLatin1String("KON")) {
        ShowContactEditor(this, number.toInt(), -1, ContactKind::General, 0, false);
    } else if (kind == QLatin1String("TER")) {
        TDateEditRequest request;
        request.TERNUM = number.toInt();
        Services::DateEditor().EditDate(this, request);
    } else if (kind == QLatin1String("AUF")) {
        TToDoEditRequest request;
        request.AUFNUM = number.toInt();
        Services::ToDoEditor().EditToDo(this, request);
    } else if (kind == QLatin1String("EMA")) {
        // A mail is opened by its text key as it stands; every other branch converts REFNUM to a
        // number.
        Services::Mail().ViewMail(number);
    } else if (kind == QLatin1String("KAL")) {
        Services::Archive().EditCalculation(this, number.toInt());
    } else if (kind == QLatin1String("TEX")) {
        Services::Archive().EditText(this, number.toInt());
    } else if (kind == QLatin1String("DOK")) {
        Services::Archive().EditDocument(this, number.toInt());
    } else if (kind == QLatin1String("FOL")) {
        Services::Archive().EditFolder(this, -1, number.toInt());
    } else if (kind == QLatin1String("PRJ")) {
        Services::Projects().EditProject(this, number.toInt(), -1);
    } else if (kind == QLatin1String("FAK")) {
        Services::Invoices().EditInvoice(this, number.toInt(), false);
    }
    // Confirmed or not: the history and the list are read again.
    if (iHistory)
        iHistory->UpdateReport();
    // Has to come after the history's reload, since it copies from the history's data sets and
    // would otherwise show the values from before the edit.
    BuildList();
}

void TAD_AddressHistoryList_Form::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F6:
        // Guarded here because F6 calls the method directly. F9 and F10 trigger menu actions whose
        // handlers are already guarded.
        RunGuarded([this] { EditRow(); });
        break;
    case Qt::Key_F8:
        close();
        break;
    case Qt::Key_F9:
        // Found by object name, so the name must stay equal to the one given to the menu item in
        // the constructor; the same holds for F10.
        PopupExtras->findChild<QAction*>(QStringLiteral("MenuShowRecord"))->trigger();
        break;
    case Qt::Key_F10:
        PopupExtras->findChild<QAction*>(QStringLiteral("MenuFind"))->trigger();
        break;
    default:
        TDialogForm::keyPressEvent(event);
        // Returns before accept(), leaving it to the base class whether a foreign key is accepted.
        return;
    }
    event->accept();
}

// Stores size and layout while the window is still open, then lets the base class close it. The
// flag limits the storing to the first call, however often closing leads here.
void TAD_AddressHistoryList_Form::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        TGlobal_Layout_Form::WriteFormSize(this, true);
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}
