/*
 * Lists the campaigns of the open tenant in a small window on top and starts the work on them from
 * its menus. UpdateReport fills T_MA00001, and most actions take their campaign from that table's
 * current record through CurrentKAMNUM. Dropped and pasted addresses both end in
 * AddAddressesToCampaignAndReport, which checks the right, adds them, refreshes the shared window
 * and reports the outcome. ChooseActiveCampaign offers the same table for selection and makes a
 * temporary window if the shared one does not exist.
 */
#include "marketing/campaigns/MA_CampaignTool.h"

#include "core/app/Global_Bar.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/campaigns/MA_Campaign.h"
#include "marketing/campaigns/MA_CampaignAddress.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridRecords.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/state/GlobalsReset.h"
#include "toolkit/edit/Global_Select.h"
#include "toolkit/list/CampaignAddressSelection.h"
#include "toolkit/list/ListWindowTools.h"

#include "addresses/address/AD_AddressGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QVBoxLayout>

#include <memory>

// The constructor does not set this pointer; whoever makes the shared window has to. It can be
// null, so it is tested before use.
TMA_CampaignTool_Form* MA_CampaignTool_Form = nullptr;

namespace {
void ResetCampaignToolGlobals() { MA_CampaignTool_Form = nullptr; }
// The constant exists for its initialiser, which registers the reset while the program loads. The
// reset just clears the pointer and does not delete the window.
const bool CampaignToolResetAdded = kc::platform::AddGlobalsReset("marketing", &ResetCampaignToolGlobals);

const QString CampaignToolSection = QStringLiteral("Forms\\MA_CampaignTool_Form");

// Adding addresses to a campaign is governed by the right on T_KT00001, whereas creating and
// deleting campaigns checks T_MA00001. Without the database functions form the answer is yes.
bool MayWriteContacts()
{
    return !Global_DBFunctions_Form || !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_KT00001"), true);
}

} // namespace

TMA_CampaignTool_Form::TMA_CampaignTool_Form(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MA_CampaignTool_Form"));
    setWindowTitle(QStringLiteral("Aktive Kampagnen"));
    T_MA00001 = new IBTable(this);
    T_MA00001->setObjectName(QStringLiteral("T_MA00001"));
    T_MA00001->TableName = QStringLiteral("T_MA00001");
    T_MA00001->IndexFieldNames = QStringLiteral("MANDAT;KAMNUM");
    // Labels and format are set after each opening, when the fields are there. FindField returns
    // null for a field the table lacks, and that entry is skipped.
    T_MA00001->AfterOpen = [](TDataSet* ds) {
        const std::pair<const char*, const char*> labels[] = {{"KAMNUM", "Nummer"},
                                                              {"KAMTXT", "Kampagne"},
                                                              {"ISACTI", "Aktiv"},
                                                              {"IST_ADRCNT", "Anzahl Adressen"},
                                                              {"BEWERT", "Bewertung"}};
        for (const auto& [field, label] : labels)
            if (TField* f = ds->FindField(QLatin1String(field)))
                f->DisplayLabel = QString::fromUtf8(label);
        if (TField* f = ds->FindField(QStringLiteral("IST_ADRCNT")))
            f->DisplayFormat = QStringLiteral("#,###,##0");
    };
    T_MA00001_Data = new TDataSource(T_MA00001, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(MainMenu);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    // The key joins tenant and campaign number, like the table's index above.
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;KAMNUM");
    // Cells cannot be edited in place; changes go through the campaign editor.
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(T_MA00001_Data);
    Grid1View->BeginUpdate();
    for (const auto& [field, caption, width] : {std::tuple{"KAMNUM", "Nummer", 60}, std::tuple{"KAMTXT", "Kampagne", 170},
                                                std::tuple{"IST_ADRCNT", "Anzahl Adressen", 110},
                                                std::tuple{"BEWERT", "Bewertung", 90}}) {
        // KAMNUM gets a column too but starts hidden. The code reads the number from the dataset,
        // so it does not depend on the column being visible.
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Width = width;
        c->Editing = false;
        c->Visible = QLatin1String(field) != QLatin1String("KAMNUM");
    }
    TGridColumn* rating = Grid1View->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    layout->addWidget(Grid1, 1);
    // An item view receives its drag and drop events on the viewport, so both the drop permission
    // and the event filter belong there and not on the view itself.
    Grid1View->viewport()->setAcceptDrops(true);
    Grid1View->viewport()->installEventFilter(this);
    // A double click on a group row hits no campaign and is ignored; otherwise the editor would
    // open for whichever record is current.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            EditCampaign();
    }));
    auto* popupAddress = new QMenu(this);
    popupAddress->setObjectName(QStringLiteral("PopupAddress"));
    connect(AddListMenuItem(popupAddress, "PopupAddresses", "Adressen"), &QAction::triggered, this,
            Guarded([this] { ShowAddresses(); }));
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport has to map it;
    // mapping through the view would shift the menu by the header and frame.
    connect(Grid1View, &QWidget::customContextMenuRequested, this, [this, popupAddress](const QPoint& pos) {
        popupAddress->popup(Grid1View->viewport()->mapToGlobal(pos));
    });

    QMenu* menuSystem = MainMenu->addMenu(TranslateText(QStringLiteral("System")));
    menuSystem->setObjectName(QStringLiteral("MenuSystem"));
    QMenu* menuEdit = MainMenu->addMenu(TranslateText(QStringLiteral("Bearbeiten")));
    menuEdit->setObjectName(QStringLiteral("MenuEdit"));
    // Each entry is added to its menu and also to the window. The second step lets the shortcut
    // work while the focus is anywhere in this window, and the context keeps keys such as F5 to F8
    // from acting when the focus is in another one.
    const auto action = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                               const std::function<void()>& run) {
        QAction* a = AddListMenuItem(menu, name, caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, Guarded(run));
        return a;
    };
    // The print entry is visible only if UserRIGEXP is set; the helper returns the action so that
    // this can be chained.
    action(menuSystem, "MenuPrint", "Drucken", {}, [this] {
        Services::ViewTools().PrintGridTitled(Grid1, TranslateText(QStringLiteral("Aktive Kampagnen")));
    })->setVisible(UserRIGEXP);
    action(menuSystem, "MenuEditFields", "Ansicht anpassen", {},
           [this] { RunViewToolAnchor(this, QStringLiteral("EditFields"), Grid1View, T_MA00001); });
    action(menuSystem, "MenuShowRecord", "Datensatz zeigen", QKeySequence(Qt::Key_F9),
           [this] { RunViewToolAnchor(this, QStringLiteral("ShowRecord"), Grid1View, T_MA00001); });
    action(menuSystem, "MenuUpdate", "Aktualisieren", QKeySequence(Qt::Key_F12), [this] { UpdateReport(); });
    // Goes through closeEvent, so F8 stores the layout and hides the window just like the close
    // box.
    action(menuSystem, "MenuClose", "Schliessen", QKeySequence(Qt::Key_F8), [this] { close(); });
    action(menuEdit, "MenuPaste", "Adressen einfügen", {}, [this] { PasteAddresses(); });
    action(menuEdit, "MenuNew", "Neu", QKeySequence(Qt::Key_F5), [this] { NewCampaign(); });
    action(menuEdit, "MenuEditCampaign", "Ändern", QKeySequence(Qt::Key_F6), [this] { EditCampaign(); });
    action(menuEdit, "MenuDelete", "Löschen", QKeySequence(Qt::Key_F7), [this] { DeleteCampaigns(); });
    action(menuEdit, "MenuAddresses", "Adressen anzeigen", {}, [this] { ShowAddresses(); });
    action(menuEdit, "MenuSelectInList", "Adressen in Liste auswählen", {}, [this] { SelectAddressesInList(); });

    resize(320, 300);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, CampaignToolSection, false);
    // The stored layout can be applied only once the columns exist, so this follows their
    // creation.
    RestoreGridViewLayout(Grid1View, QStringLiteral("MA_CampaignTool_Form"));
    TranslateForm(this);
    UpdateReport();
}

TMA_CampaignTool_Form::~TMA_CampaignTool_Form()
{
    // The comparison matters for the temporary window of ChooseActiveCampaign: its end must not
    // clear the pointer to a shared window.
    if (MA_CampaignTool_Form == this)
        MA_CampaignTool_Form = nullptr;
}

void TMA_CampaignTool_Form::UpdateReport()
{
    // Without an open tenant or a database the table stays as it is, so the constructor and
    // showEvent may call this at any time.
    if (MANDATFilter.isEmpty() || !MainConnector.Database)
        return;
    // The table is closed before its filter and connection change. Database and transaction are
    // taken from MainConnector on each call, so a changed connection takes effect with the next
    // refresh.
    T_MA00001->Close();
    T_MA00001->Filtered = false;
    T_MA00001->Filter = CampaignToolFilter();
    T_MA00001->Filtered = true;
    T_MA00001->Database = MainConnector.Database;
    T_MA00001->Transaction = MainConnector.Transaction;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_MA00001);
    else
        T_MA00001->Open();
}

int TMA_CampaignTool_Form::CurrentKAMNUM() const
{
    // A closed table is ruled out before it is asked for records. The callers treat any negative
    // number as "no campaign".
    if (!T_MA00001->Active() || T_MA00001->IsEmpty())
        return -1;
    return T_MA00001->FieldByName(QStringLiteral("KAMNUM"))->AsInteger();
}

bool TMA_CampaignTool_Form::AcceptsRecords(const TGridDragRecords& iRecords)
{
    // The decision rests on the key fields of the dragged grid, not on its rows, so it can be made
    // while the drag is still under way.
    return CampaignAcceptsKeyFields(iRecords.KeyFieldNames);
}

void TMA_CampaignTool_Form::DropRecords(const TGridDragRecords& iRecords, int iKAMNUM)
{
    QList<int> numbers;
    // A null would turn into address number 0, so it is left out: 12, null, 15 gives 12 and 15. If
    // no number remains, nothing is added or reported.
    for (const QVariant& value : iRecords.Values(QStringLiteral("ADRNUM")))
        if (!value.isNull())
            numbers << value.toInt();
    if (numbers.isEmpty())
        return;
    AddAddressesToCampaignAndReport(this, iKAMNUM, numbers);
}

void TMA_CampaignTool_Form::PasteAddresses()
{
    const int kamnum = CurrentKAMNUM();
    // Campaign and right are checked before the clipboard is read.
    if (kamnum < 0 || !MayWriteContacts())
        return;
    QList<int> numbers;
    // Empty parts are dropped and blanks trimmed, so "12, 15,,18" gives 12, 15 and 18.
    for (const QString& part : AddressClipboard.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.trimmed().toInt();
    if (numbers.isEmpty())
        return;
    AddAddressesToCampaignAndReport(this, kamnum, numbers);
}

void TMA_CampaignTool_Form::SelectAddressesInList()
{
    // The cast finds out whether the open child window can select campaign addresses. It gives
    // null for no child as well as for a window of another kind, and both lead to the same
    // message.
    auto* list = Start_Form ? dynamic_cast<TCampaignAddressSelection*>(Start_Form->GetChildForm()) : nullptr;
    if (!list) {
        ShowMessage(TranslateText(QStringLiteral("Keine Adressen-Liste geöffnet.")));
        return;
    }
    const int kamnum = CurrentKAMNUM();
    if (kamnum < 0) {
        ShowMessage(TranslateText(QString::fromUtf8("Keine Kampagne ausgewählt.")));
        return;
    }
    // Set before the list is called, so that SelectedKAMNUM already names this campaign while the
    // list makes its selection.
    SelectedKAMNUM = kamnum;
    list->SelectCampaignAddresses(kamnum);
}

void TMA_CampaignTool_Form::NewCampaign()
{
    // The right is checked first, so that nobody fills in an editor without being allowed to store
    // it.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_MA00001, true))
        return;
    TMA_CampaignEdit_Form editor(this);
    // The number -1 asks the editor for a new campaign instead of an existing one.
    if (!editor.LoadKAMNUM(-1))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK)
        UpdateReport();
}

void TMA_CampaignTool_Form::EditCampaign()
{
    const int kamnum = CurrentKAMNUM();
    // This exit is needed because CurrentKAMNUM gives -1 for an empty list, and the editor would
    // take -1 as a request for a new campaign.
    if (kamnum < 0)
        return;
    TMA_CampaignEdit_Form editor(this);
    if (!editor.LoadKAMNUM(kamnum))
        return;
    editor.exec();
    // A cancelled edit changes nothing, so the grid is refreshed only after OK.
    if (editor.Result() != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the campaign itself is stored.
    }
}

void TMA_CampaignTool_Form::DeleteCampaigns()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_MA00001, true))
        return;
    // The current number just proves that the list is open and not empty. What is deleted is left
    // to IBDeleteFromGrid, which gets the grid view and not this number.
    if (CurrentKAMNUM() >= 0 && Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TMA_CampaignTool_Form::ShowAddresses()
{
    const int kamnum = CurrentKAMNUM();
    if (kamnum < 0)
        return;
    TMA_CampaignAddress_Form window(this);
    // A number of 0 or more means the table is open and has a current record, so KAMTXT can be
    // read here.
    window.LoadKAMNUM(kamnum, T_MA00001->FieldByName(QStringLiteral("KAMTXT"))->AsString());
    window.exec();
    // The list is read again whatever the dialog's result, since it shows the number of addresses
    // per campaign.
    UpdateReport();
}

void TMA_CampaignTool_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is hidden and shown again rather than rebuilt, so its rows may be out of date
    // each time it appears.
    UpdateReport();
}

void TMA_CampaignTool_Form::StoreLayout()
{
    TGlobal_Layout_Form::WriteFormSize(this, CampaignToolSection, false);
    StoreGridViewLayout(Grid1View, QStringLiteral("MA_CampaignTool_Form"));
}

// The layout is stored here and not in the destructor, so a window destroyed without being closed
// does not write its layout.
void TMA_CampaignTool_Form::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window.
    StoreLayout();
    hide();
    event->ignore();
}

bool TMA_CampaignTool_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid1View->viewport()
        && GridRecordsDropEvent(Grid1View, event, &TMA_CampaignTool_Form::AcceptsRecords,
                                [this](const TGridDragRecords& records, int row) {
                                    // The target is the row under the pointer, not the current
                                    // record: addresses dropped on the third campaign go there
                                    // even while the first one is current.
                                    const TField* kamnum = T_MA00001->FieldByName(QStringLiteral("KAMNUM"));
                                    DropRecords(records, T_MA00001->RowValue(row, kamnum->Index()).toInt());
                                }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void AddAddressesToCampaignAndReport(QWidget* iParent, int iKAMNUM, const QList<int>& iADRNUM)
{
    Q_UNUSED(iParent);
    // Callers need not check the right themselves; without it, or with an empty list, nothing is
    // added and no outcome is reported.
    if (!MayWriteContacts() || iADRNUM.isEmpty())
        return;
    TCampaignAddResult result;
    {
        // The inner block ends the progress bar before the list is refreshed and a message
        // appears. The callback moves the bar on while the addresses are being added.
        TProgressBarScope bar(int(iADRNUM.size()), !CampaignAddShowsProgress(int(iADRNUM.size())));
        result = AddAddressesToCampaign(MainConnector.Transaction, CurrentMANDAT, iKAMNUM, iADRNUM,
                                        [&bar] { bar.NextStep(); });
    }
    // The list is refreshed before the message, so the new counts already show behind it. Without
    // the shared window this step falls away.
    if (MA_CampaignTool_Form)
        MA_CampaignTool_Form->UpdateReport();
    if (const QString message = CampaignAddedMessage(result); !message.isEmpty())
        ShowMessage(message);
}

int ChooseActiveCampaign(QWidget* iParent)
{
    // Without the tool window (not made yet) one serves for the choice.
    std::unique_ptr<TMA_CampaignTool_Form> own;
    TMA_CampaignTool_Form* tool = MA_CampaignTool_Form;
    if (!tool) {
        // This window has no parent and is never shown. The unique_ptr destroys it on return, so
        // its table must not be used beyond this function.
        own = std::make_unique<TMA_CampaignTool_Form>();
        tool = own.get();
    }
    tool->UpdateReport();
    IBTable* table = tool->T_MA00001;
    // With no current campaign, "-1" is passed as the preselected number.
    const QString preset = tool->CurrentKAMNUM() >= 0 ? QString::number(tool->CurrentKAMNUM()) : QStringLiteral("-1");
    RunDialog(Global_Select_Form, iParent, [&](TGlobal_Select_Form& select) {
        select.LoadGrid(nullptr, nullptr, tool->T_MA00001_Data, QStringLiteral("KAMNUM"), preset,
                        QStringLiteral("KAMTXT"), QString(), QString(), QString(), false, false, false);
    });
    // The selection works on the tool window's own data source, so after OK the chosen campaign is
    // read as the table's current record. A cancelled choice or an empty list gives -1.
    if (LastDialogResult != DialogResult::OK || !table->Active() || table->IsEmpty())
        return -1;
    return table->FieldByName(QStringLiteral("KAMNUM"))->AsInteger();
}
