/*
 * Lets the user pick the current tenant and opens its data, and lets SYSDBA maintain the list of
 * tenants. Both dialogs share one table, T_ST00001 of the main data module, and its current row is
 * the selection: the grid moves it, OK, edit and delete read it, and the editor writes into it. OK
 * sets the tenant globals first and then opens the tenant's data; if that fails, the old globals
 * come back and the previous tenant is opened again. An empty MANDATFilter stands for "no tenant
 * open", and leaving the dialog in that state ends the program.
 */
#include "data/tenant/DB_MANDAT.h"
#include "platform/forms/Guard.h"

#include "core/layout/Global_Layout.h"
#include "core/app/Global_Bar.h"
#include "core/util/Global_Input.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Layout.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/app/Start.h"
#include "core/services/AttributeService.h"
#include "core/services/CampaignService.h"
#include "core/services/ImportService.h"
#include "core/services/SchedulerService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/Tenant.h"
#include "core/language/Translation.h"
#include "data/services/DB_Events.h"
#include "data/connection/DB_Interbase.h"
#include "data/services/DB_InterbaseLocal.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSetModel.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBEvents.h"
#include "platform/ib/IBQuery.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>


// Set by ShowTenantDialogIn to a form on its own stack, so it is valid just while that function
// runs; the form's destructor resets it.
TDB_MANDAT_Form* DB_MANDAT_Form = nullptr;
// Handed to RunDialog for a new or changed tenant; the editor's destructor resets it.
TST_MANDAT_Form* ST_MANDAT_Form = nullptr;

namespace {

// Field names of T_ST00001. MANDAT is also the key by which rows are found again after the table
// has been reopened.
const QString Mandat = QStringLiteral("MANDAT");
const QString Mdtext = QStringLiteral("MDTEXT");

// Grid, dialog and editor get the same table object from here, so a filter, a move or an edit
// state set in one place is seen in the others.
IBTable* Tenants() { return DB_Interbase_Form->T_ST00001; }

// The object name is kept apart from the caption, which is in German and gets translated later,
// while the name stays fixed.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would then click
    // whichever has the focus. Enter in the grid is handled by Grid1MANDATViewKeyDown instead.
    b->setAutoDefault(false);
    return b;
}

// Ends the program through the main window's quit; without a main window
// there is only the request.
void EndProgram()
{
    if (Start_Form)
        Start_Form->QuitApplication(false);
    else
        QuitRequested = true;
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter, so both
// are tested.
bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// What the user reads when a tenant does not open.
QString TenantErrorText(const std::exception& e)
{
    return TranslateFormatValue(QStringLiteral("Der Mandant konnte nicht geöffnet werden:\n%s"),
                                TApplication::ExceptionText(e));
}

// Everything that depends on the current tenant: the code tables and
// queries, attributes, scheduler, events and code lists.
void OpenCurrentTenant()
{
    // Takes no tenant as argument: SetCurrentTenant must have run before. An exception in one step
    // leaves the later ones undone, so the caller has to open another tenant or close what is half
    // open.
    EnsureSysdbaRow();
    // The named object lives to the end of the function, also when one of the steps below throws.
    TProgressBarScope bar(51, false, TranslateText(QStringLiteral("Mandant öffnen")));
    DB_Interbase_Form->OpenTables();
    Services::Attributes().OpenAttribute();
    Services::Scheduler().OpenScheduler();
    DB_Events_Form->LoadEvents();
    DB_InterbaseLocal_Form->OpenLocal();
}

// Opens the current tenant again after another one failed to open; says
// what went wrong and returns false when that fails too.
bool ReopenCurrentTenant()
{
    // Expects the previous tenant's number, name and filter to be back in the globals. The
    // exception ends here, because the caller is already handling the first error and needs just a
    // yes or no.
    try {
        OpenCurrentTenant();
        return true;
    } catch (const std::exception& e) {
        ShowMessage(TenantErrorText(e));
        return false;
    }
}

// No tenant's data stays open: the code tables and their events.
void CloseTenantData()
{
    for (const QString& name : TDB_Interbase_Form::CodeTableNames())
        DB_Interbase_Form->CodeTable(name)->Close();
    // The events form may not exist yet when a tenant fails to open. Where it does, the events are
    // unregistered before their names are cleared from the list.
    if (DB_Events_Form) {
        DB_Events_Form->IBEvents_->UnRegisterEvents();
        DB_Events_Form->IBEvents_->Events.clear();
    }
}

// The form is a local object, so each call builds the dialog and its tenant list anew.
void ShowTenantDialogIn(bool startMode)
{
    TDB_MANDAT_Form form(Start_Form);
    // Has to follow the construction, because FormCreate, run by the constructor, sets the start
    // mode to false.
    if (startMode)
        form.SetStartMode();
    DB_MANDAT_Form = &form;
    // Hiding the dialog while the tenant opens ends its modal loop; after an
    // error there the user chooses again, unless the program is ending.
    do
        form.exec();
    while (!form.Closed() && !QuitRequested);
}

} // namespace

// The three globals belong together and change together here. Number 7 gives the filter "MANDAT =
// 7", a finished SQL condition to which other code appends " and ...". That it is not empty also
// marks a tenant as open.
void SetCurrentTenant(int mandat, const QString& text)
{
    CurrentMANDAT = mandat;
    CurrentMANDATText = text;
    MANDATFilter = QStringLiteral("MANDAT = ") + QString::number(mandat);
}

void ShowTenantDialogStart() { ShowTenantDialogIn(true); }

void ShowTenantDialog() { ShowTenantDialogIn(false); }

// ------------------------------------------------------------ tenant dialog

TDB_MANDAT_Form::TDB_MANDAT_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("DB_MANDAT_Form"));
    setWindowTitle(QStringLiteral("Mandant"));
    // The title bar comes without the system's close button, so the ways out are OK, Cancel and
    // the keys that click them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(320, 260);

    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1MANDATView = new TDataSetModel(Grid1);
    Grid1MANDATView->setObjectName(QStringLiteral("Grid1MANDATView"));
    Grid1MANDATView->SetDataSource(DB_Interbase_Form->T_ST00001_Data);
    // The proxy sorts the view and leaves the table's order alone. A grid row number is therefore
    // not a table row number, and each crossing goes through mapToSource or mapFromSource.
    Grid1Sort = new QSortFilterProxyModel(Grid1);
    Grid1Sort->setSourceModel(Grid1MANDATView);
    Grid1Sort->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Setting the model also creates the grid's selection model, so the connection to
    // selectionModel() further down must come after this line.
    Grid1->setModel(Grid1Sort);
    Grid1->setProperty("KeyFieldNames", Mandat);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid1->horizontalHeader()->setSectionsClickable(false);
    // The grid has the focus and would receive the keys before the dialog; the filter lets
    // eventFilter see them first.
    Grid1->installEventFilter(this);
    Grid1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction* editFields = PopupMenu->addAction(QStringLiteral("Ansicht anpassen"));
    editFields->setObjectName(QStringLiteral("PopupEditFields"));
    connect(editFields, &QAction::triggered, this, Guarded(this, &TDB_MANDAT_Form::PopupEditFieldsClick));
    connect(Grid1, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { PopupMenu->popup(Grid1->viewport()->mapToGlobal(pos)); }));

    BitBtnOK = MakeButton(this, "BitBtnOK", QStringLiteral("OK"));
    BitBtnCancel = MakeButton(this, "BitBtnCancel", QStringLiteral("Abbrechen"));
    ButtonNew = MakeButton(this, "ButtonNew", QStringLiteral("Neu"));
    ButtonEdit = MakeButton(this, "ButtonEdit", QStringLiteral("Ändern"));
    ButtonDelete = MakeButton(this, "ButtonDelete", QStringLiteral("Löschen"));
    ButtonImport = MakeButton(this, "ButtonImport", QStringLiteral("Importieren"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonNew, ButtonEdit, ButtonDelete, ButtonImport})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1);
    layout->addLayout(buttons);
    // Wide enough for every button, "Importieren" included.
    setMinimumWidth(layout->sizeHint().width());
    // At least 420 wide, more if the buttons need it: a minimum width of 380 gives 420, one of 500
    // gives 500.
    resize(qMax(420, minimumWidth()), 320);

    connect(BitBtnOK, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::BitBtnOKClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::BitBtnCancelClick));
    connect(ButtonNew, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::ButtonNewClick));
    connect(ButtonEdit, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::ButtonEditClick));
    connect(ButtonDelete, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::ButtonDeleteClick));
    connect(ButtonImport, &QPushButton::clicked, this, Guarded(this, &TDB_MANDAT_Form::ButtonImportClick));
    connect(Grid1, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            Grid1MANDATViewDblClick();
    }));
    // Grid to table, while the two connections below go from table to grid. The circle ends
    // because FocusCurrentRow and TableRowFromGrid do nothing when both sides already agree.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this] { TableRowFromGrid(); }));
    IBTable* tenants = Tenants();
    connect(tenants, &TDataSet::currentChanged, this, Guarded([this] { FocusCurrentRow(); }));
    connect(tenants, &TDataSet::dataReset, this, [this] { FocusCurrentRow(); });

    // Comes last, since it fills the grid, hides buttons and moves the current row, for which
    // widgets and connections must exist.
    FormCreate();
}

TDB_MANDAT_Form::~TDB_MANDAT_Form()
{
    // Cleared only if it still points here, so that destroying one dialog does not wipe the
    // pointer to another.
    if (DB_MANDAT_Form == this)
        DB_MANDAT_Form = nullptr;
}

void TDB_MANDAT_Form::SetStartMode() { iStartMode = true; }

// Opens the tenant list as the logged-in user may see it, puts the cursor on the current tenant
// and shows the buttons that user may use.
void TDB_MANDAT_Form::FormCreate()
{
    iStartMode = false;
    TGlobal_Layout_Form::SetFormStyle(this);

    IBTable* tenants = Tenants();
    // The table is shared and may still be open with another filter, so it is closed and its
    // filter switched off before the new condition is set.
    tenants->Close();
    tenants->Filtered = false;
    if (!LoggedInAsSYSDBA()) {
        // The server evaluates "user" as the login name of the connection. A tenant without a row
        // in T_UR00005 is left out just like one with 'None', so a missing row means no access.
        tenants->Filter = QStringLiteral(
            "MANDAT in (select distinct MANDAT from T_UR00005 A where A.SYSUSR = user and A.RIGHTO <> 'None')");
        tenants->Filtered = true;
    }
    Global_DBFunctions_Form->IBOpenTable(tenants);
    // Reads the rows to the end, so that the sorted grid has the whole list and not just the part
    // fetched so far.
    tenants->FetchAll();
    // If the current tenant is not in the list, as when none is open yet, the table's first row is
    // taken. The grid is sorted by name, so that row need not be the top one.
    if (!tenants->Locate(Mandat, CurrentMANDAT))
        tenants->First();

    // Columns: the number hidden, the name sorted ascending.
    const int numberColumn = Grid1MANDATView->ColumnOf(Mandat);
    const int nameColumn = Grid1MANDATView->ColumnOf(Mdtext);
    for (int c = 0; c < Grid1MANDATView->columnCount(); ++c)
        Grid1->setColumnHidden(c, c == numberColumn);
    Grid1Sort->sort(nameColumn, Qt::AscendingOrder);
    TGlobal_Layout_Form::SetColumnCaption(Grid1);
    FocusCurrentRow();

    const bool sysdba = LoggedInAsSYSDBA();
    for (QPushButton* b : {ButtonNew, ButtonEdit, ButtonDelete})
        b->setVisible(sysdba);
    // Import is offered to SYSDBA while there is no tenant at all; ButtonImportClick applies the
    // same test again afterwards.
    ButtonImport->setVisible(sysdba && tenants->IsEmpty());

    TranslateForm(this);
}

void TDB_MANDAT_Form::FocusCurrentRow()
{
    IBTable* tenants = Tenants();
    // While controls are disabled the table is being reopened or moved by code. ButtonNewClick
    // therefore calls this method itself once they are enabled again.
    if (!Grid1 || tenants->ControlsDisabled())
        return;
    const int row = tenants->CurrentRow();
    // An empty table has no row to focus, and the model may hold fewer rows than the table's
    // position suggests.
    if (row < 0 || row >= Grid1MANDATView->rowCount())
        return;
    // With "Zeta" in table row 0 and "Alpha" in row 1, the sorted grid shows Zeta in row 1, so
    // table row 0 maps to grid row 1.
    const QModelIndex index = Grid1Sort->mapFromSource(Grid1MANDATView->index(row, 0));
    if (index.isValid() && Grid1->currentIndex().row() != index.row())
        Grid1->setCurrentIndex(index);
}

// Makes the row the user moved to the table's current one, which is what OK, edit and delete work
// on. An empty grid has no valid index and leaves the table where it is.
void TDB_MANDAT_Form::TableRowFromGrid()
{
    const QModelIndex source = Grid1Sort->mapToSource(Grid1->currentIndex());
    IBTable* tenants = Tenants();
    if (source.isValid() && source.row() != tenants->CurrentRow())
        tenants->SetCurrentRow(source.row());
}

void TDB_MANDAT_Form::BitBtnOKClick()
{
    IBTable* tenants = Tenants();
    if (!tenants->Active() || tenants->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Kein Mandant ausgewählt.")));
        return;
    }
    // Kept because SetCurrentTenant overwrites all three, and a failed opening has to put them
    // back.
    const int previousMANDAT = CurrentMANDAT;
    const QString previousText = CurrentMANDATText;
    const QString previousFilter = MANDATFilter;
    // Must precede OpenCurrentTenant, which works from these globals.
    SetCurrentTenant(tenants->FieldByName(Mandat)->AsInteger(), tenants->FieldByName(Mdtext)->AsString());
    // Once this handler is done, exec() returns, and Closed() tells the loop in ShowTenantDialogIn
    // whether to run the dialog again.
    hide();
    try {
        OpenCurrentTenant();
    } catch (const std::exception& e) {
        ShowMessage(TenantErrorText(e));
        CurrentMANDAT = previousMANDAT;
        CurrentMANDATText = previousText;
        MANDATFilter = previousFilter;
        // An empty filter means that no tenant was open before, so there is nothing to go back to
        // and the reopening is skipped.
        if (!MANDATFilter.isEmpty() && ReopenCurrentTenant()) {
            // The previous tenant is open again; the user can choose anew.
            show();
            return;
        }
        // At start-up, or when not even the previous tenant opens again: no
        // tenant is open, and the program ends as after Cancel.
        CloseTenantData();
        // After a failed reopening the filter still names the previous tenant. It has to be empty
        // for BitBtnCancelClick to end the program.
        MANDATFilter.clear();
        BitBtnCancelClick();
        return;
    }
    // Reached only with the tenant open, so the main window does not appear over a tenant that
    // failed to load.
    if (Start_Form) {
        Start_Form->show();
        Start_Form->SetStatusPanelText(0, QLatin1Char(' ') + TranslateText(QStringLiteral("Mandant")) + QStringLiteral(": ")
                                              + CurrentMANDATText);
    }
    if (!iStartMode)
        Services::Campaigns().UpdateCampaignTool();
    // Set before closing: it ends the loop in ShowTenantDialogIn and turns a later Cancel into a
    // no-op.
    m_closing = true;
    ModalOK();
}

void TDB_MANDAT_Form::BitBtnCancelClick()
{
    // OK or an earlier Cancel has already closed the dialog; a second pass could end the program
    // twice.
    if (m_closing)
        return;
    m_closing = true;
    // Names the base class on purpose. A plain reject() would land in the override below, come
    // back here and return at the check above without closing anything.
    TDialogForm::reject();
    if (MANDATFilter.isEmpty())
        EndProgram();
}

// QDialog also calls reject() on a close event, so that way out follows the same rule about ending
// the program.
void TDB_MANDAT_Form::reject() { BitBtnCancelClick(); }

void TDB_MANDAT_Form::ButtonNewClick()
{
    IBTable* tenants = Tenants();
    if (!Global_DBFunctions_Form->IBCheckWrite(tenants, true))
        return;
    // The key of the row to return to if the editor is cancelled; it stays an invalid QVariant
    // when the list is empty.
    const QVariant remembered = tenants->IsEmpty() ? QVariant() : tenants->FieldByName(Mandat)->Value();
    // The editor decides by the table's state: in insert state it proposes a number, so this has
    // to come before RunDialog.
    tenants->Insert();
    RunDialog(ST_MANDAT_Form, this);
    if (LastDialogResult == DialogResult::Cancelled) {
        if (remembered.isValid())
            tenants->Locate(Mandat, remembered);
        return;
    }
    // Read after the editor has closed, because the user may have replaced the proposed number.
    const QVariant created = tenants->FieldByName(Mandat)->Value();
    // Keeps the grid from following the closing, reopening and moving below. Each disable needs
    // its enable, hence the call in the catch block as well.
    tenants->DisableControls();
    try {
        tenants->Close();
        tenants->Open();
        tenants->FetchAll();
        tenants->Locate(Mandat, created);
    } catch (...) {
        tenants->EnableControls();
        throw;
    }
    tenants->EnableControls();
    FocusCurrentRow();
}

void TDB_MANDAT_Form::ButtonEditClick()
{
    IBTable* tenants = Tenants();
    if (!Global_DBFunctions_Form->IBCheckWrite(tenants, true))
        return;
    if (tenants->IsEmpty())
        return;
    // Puts the row into edit state, in which the editor locks the number. As the key cannot
    // change, the list needs no reopening and locating as after an insert.
    tenants->Edit();
    RunDialog(ST_MANDAT_Form, this);
}

void TDB_MANDAT_Form::ButtonDeleteClick()
{
    IBTable* tenants = Tenants();
    if (!Global_DBFunctions_Form->IBCheckWrite(tenants, true))
        return;
    if (tenants->IsEmpty())
        return;
    const QString question = TranslateText(QStringLiteral("Frage"));
    if (!AskYesNo(TranslateFormatValue(QStringLiteral("Mandant \"%s\" wirklich löschen?"),
                                       tenants->FieldByName(Mdtext)->AsString()),
                  question))
        return;
    // A second question, because the deletion takes the tenant's data with it; anything but yes to
    // either one leaves the row untouched.
    if (!AskYesNo(TranslateText(QStringLiteral("Sind Sie wirklich sicher?")) + QStringLiteral("\r\n")
                      + TranslateText(QStringLiteral("Alle Daten für diesen Mandanten gehen verloren.")),
                  question))
        return;
    // Must be read before Delete, after which the current row is a different one or none.
    const int deleted = tenants->FieldByName(Mandat)->AsInteger();
    // Override cursors are stacked in Qt, so this one is taken off again on the error path as well
    // as on the normal one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        tenants->Delete();
        // Makes the deletion permanent but keeps the transaction's context, so that open tables
        // can go on working.
        DB_Interbase_Form->Transaction()->CommitRetaining();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // If the open tenant itself was deleted, no tenant is open any more. With the filter empty,
    // Cancel ends the program, and an OK that fails has no previous tenant to return to.
    if (deleted == CurrentMANDAT && !MANDATFilter.isEmpty()) {
        CurrentMANDAT = 0;
        MANDATFilter.clear();
    }
}

void TDB_MANDAT_Form::ButtonImportClick()
{
    Services::Import().ImportDatabase();
    IBTable* tenants = Tenants();
    // The import may have brought in tenants, so the list is opened and read again; with the first
    // tenant in it the import button disappears.
    Global_DBFunctions_Form->IBOpenTable(tenants);
    tenants->FetchAll();
    ButtonImport->setVisible(LoggedInAsSYSDBA() && tenants->IsEmpty());
}

void TDB_MANDAT_Form::PopupEditFieldsClick() { Services::ViewTools().EditViewFields(Grid1); }

// Goes through the button rather than the handler, so a double click does nothing while OK is
// disabled.
void TDB_MANDAT_Form::Grid1MANDATViewDblClick() { BitBtnOK->click(); }

void TDB_MANDAT_Form::Grid1MANDATViewKeyDown(QKeyEvent* event, bool& handled)
{
    // Assumes the key is used and takes that back in the last branch. Delete pressed by anyone but
    // SYSDBA ends up there too and is passed on like an unknown key.
    handled = true;
    if (IsEnter(event))
        BitBtnOK->click();
    else if (event->key() == Qt::Key_Delete && LoggedInAsSYSDBA())
        ButtonDelete->click();
    else
        handled = false;
}

void TDB_MANDAT_Form::FormKeyDown(QKeyEvent* event)
{
    // The keys check for SYSDBA themselves because click() also works on a hidden button, and
    // FormCreate merely hides these. Without the right, F5 to F7 do nothing but still count as
    // handled.
    const bool sysdba = LoggedInAsSYSDBA();
    switch (event->key()) {
    case Qt::Key_Escape: BitBtnCancel->click(); break;
    case Qt::Key_F8: BitBtnOK->click(); break;
    case Qt::Key_F5:
        if (sysdba)
            ButtonNew->click();
        break;
    case Qt::Key_F6:
        if (sysdba)
            ButtonEdit->click();
        break;
    case Qt::Key_F7:
        if (sysdba)
            ButtonDelete->click();
        break;
    // Marks the key as not used, by which keyPressEvent and eventFilter know that they must pass
    // it on.
    default: event->ignore(); return;
    }
    event->accept();
}

void TDB_MANDAT_Form::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event);
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

bool TDB_MANDAT_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Order for a key in the grid: first the grid's own keys, then the form's, and what neither
    // uses, such as the arrow keys, goes on to the grid itself.
    if (watched == Grid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        Grid1MANDATViewKeyDown(key, handled);
        if (!handled) {
            // The form sees the keys first.
            key->ignore();
            FormKeyDown(key);
            handled = key->isAccepted();
        }
        // True stops the event here; otherwise the grid would act on the same key a second time.
        if (handled)
            return true;
    }
    return TDialogForm::eventFilter(watched, event);
}

// ------------------------------------------------------------ tenant editor

TST_MANDAT_Form::TST_MANDAT_Form(QWidget* parent) : TRecordDialog(parent)
{
    // Names the record before FormCreate binds the two inputs to its fields.
    SetRecord(DB_Interbase_Form->T_ST00001_Data);
    setObjectName(QStringLiteral("ST_MANDAT_Form"));
    setWindowTitle(QStringLiteral("Mandant"));
    LabelMANDAT = new QLabel(QStringLiteral("Nummer"), this);
    LabelMANDAT->setObjectName(QStringLiteral("LabelMANDAT"));
    EditMANDAT = new QLineEdit(this);
    EditMANDAT->setObjectName(QStringLiteral("EditMANDAT"));
    LabelMDTEXT = new QLabel(QStringLiteral("Mandant"), this);
    LabelMDTEXT->setObjectName(QStringLiteral("LabelMDTEXT"));
    EditMDTEXT = new QLineEdit(this);
    EditMDTEXT->setObjectName(QStringLiteral("EditMDTEXT"));
    // Equal to the 80 characters that the rights page reserves for MDTEXT in its memory table.
    EditMDTEXT->setMaxLength(80);
    for (QLineEdit* edit : {EditMANDAT, EditMDTEXT})
        InstallCheckSQLKey(edit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelMANDAT, 0, 0);
    grid->addWidget(EditMANDAT, 0, 1);
    grid->addWidget(LabelMDTEXT, 1, 0);
    grid->addWidget(EditMDTEXT, 1, 1);
    grid->addLayout(ButtonRow(), 2, 0, 1, 2);
    // Tab goes from the name to the number, since the name has the focus first and the number is
    // already filled in for a new tenant.
    setTabOrder(EditMDTEXT, EditMANDAT);

    FormCreate();
    FixSize(320);
}

TST_MANDAT_Form::~TST_MANDAT_Form()
{
    if (ST_MANDAT_Form == this)
        ST_MANDAT_Form = nullptr;
}

// Depends on the state the caller left the table in: insert for a new tenant, edit for an existing
// one.
void TST_MANDAT_Form::FormCreate()
{
    IBTable* tenants = Tenants();
    // The proposed number goes into the field before the inputs are bound, and the user may
    // overwrite it. In edit state the number is locked, because rows in other tables such as
    // T_UR00005 refer to the tenant by it.
    if (tenants->State() == TDataSetState::dsInsert)
        tenants->FieldByName(Mandat)->SetValue(Global_DBFunctions_Form->IBNextNumber(tenants, Mandat));
    else if (tenants->State() == TDataSetState::dsEdit)
        EditMANDAT->setEnabled(false);
    BindEditor(EditMANDAT, Mandat);
    BindEditor(EditMDTEXT, Mdtext);
    EditMDTEXT->setFocus();
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);
}

bool TST_MANDAT_Form::CheckInput()
{
    // The number is checked first, and the name only if the number has passed.
    IBTable* tenants = Tenants();
    return Global_DBFunctions_Form->IBCheckInput(tenants, Mandat, Mandat, true)
           && Global_DBFunctions_Form->IBCheckInput(tenants, Mdtext, Mandat, true);
}
