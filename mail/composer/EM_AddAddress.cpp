/*
 * Lets the user gather the To, CC and BCC recipients of a mail from the address and user lists.
 * LoadAddress splits the given texts into three memory tables with the single field EMAADR;
 * OKClick joins them again into the global result strings. Buttons, double clicks and drags
 * between the two sides all end in InsertSelectedRecipients or DeleteRecipients, which work on the
 * current tabs and selections. RefreshSourceLists opens both source queries again from the name
 * text, the addresses also with the filter panel's conditions, and the number of addresses follows
 * later from a background count.
 */
#include "mail/composer/EM_AddAddress.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/address/AD_AddressSelect.h"
#include "addresses/references/CL_AddAddress.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/services/DB_InterbaseLocal.h"
#include "platform/forms/Guard.h"
#include "platform/forms/ViewDrag.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBBackgroundCount.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// The result of the dialog, one joined recipient list per kind. OKClick writes them and a cancel
// leaves the earlier values standing, so a caller has to look at the dialog's result before
// reading them.
QString PickedTo;
QString PickedCC;
QString PickedBCC;

namespace {

const QString PickerName = QStringLiteral("EM_AddAddress_Form");
const QString PickerSection = QStringLiteral("Forms\\EM_AddAddress_Form");
// The drag between the two sides carries the object name of its view.
const QString RecipientDragFormat = QStringLiteral("application/x-kelmar-recipient-rows");

// The filter items whose own condition enters the filter text (the
// customer/supplier item reaches it through the fixed-list module).
QList<TFilterItem*> PickerQueryItems()
{
    QList<TFilterItem*> items = TCL_AddAddress_Form::PanelItems();
    // RefreshSourceLists adds this item's condition through LoadQueryKUNLIF, so its own Query
    // stays out of the list.
    items.removeAll(FilterKUNLIF_1);
    return items;
}

TGridTableView* MakeListView(const QString& iName, TDataSource* iSource, const QString& iKey)
{
    auto* view = new TGridTableView;
    view->setObjectName(iName);
    view->KeyFieldNames = iKey;
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetColumnAutoWidth(true);
    view->SetGroupByBox(false);
    view->SetDataSource(iSource);
    // The item drag of Qt stays off because eventFilter recognises the start of a drag itself and
    // StartDrag sends only the name of the view.
    view->setDragEnabled(false);
    // In an item view the drag and drop events arrive at the viewport, so the viewport has to
    // accept them and not just the view.
    view->viewport()->setAcceptDrops(true);
    return view;
}

} // namespace

TEM_AddAddress_Form::TEM_AddAddress_Form(QWidget* parent)
    : TEM_RecipientSource_Form(PickerName, PickerSection, parent)
{
    setMinimumSize(600, 350);
    resize(860, 520);

    auto* main = new QVBoxLayout(this);
    BuildSearchRow(main);
    // Has to come before the loop below and before BuildLeft, which need the address and user
    // grids to exist.
    BuildGrids(true);
    for (TGridTableView* view : {GridAddressView, GridUserView})
        view->viewport()->setAcceptDrops(true); // rows dragged back from a list
    Splitter = new QSplitter(this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    BuildLeft(Splitter);
    auto* right = new QWidget(Splitter);
    BuildRight(right);
    // Only the right side takes up extra width when the dialog grows; the left panel keeps the
    // width the user gave it, which done() stores.
    Splitter->setStretchFactor(1, 1);
    main->addWidget(Splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    for (QPushButton* b : {BitBtnOK, BitBtnCancel}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the name
        // field would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);

    PopupGrid = new QMenu(this);
    PopupGrid->setObjectName(QStringLiteral("PopupGrid"));
    QAction* editFields = PopupGrid->addAction(QStringLiteral("Ansicht anpassen"));
    editFields->setObjectName(QStringLiteral("MenuEditFields"));
    QAction* editRecord = PopupGrid->addAction(QStringLiteral("Datensatz zeigen"));
    editRecord->setObjectName(QStringLiteral("MenuEditRecord"));
    for (TGridTableView* view : {GridAddressView, GridUserView}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both source views share this one menu, so its actions ask ActiveSourceView which view is
        // meant.
        connect(view, &QWidget::customContextMenuRequested, this, [this] { PopupGrid->popup(QCursor::pos()); });
    }
    connect(editFields, &QAction::triggered, this, Guarded([this] {
        ShowFieldsDialog(ActiveSourceView(), this);
    }));
    connect(editRecord, &QAction::triggered, this, Guarded([this] { EditRecordClick(); }));

    connect(BitBtnTo, &QPushButton::clicked, this, Guarded([this] { InsertSelectedRecipients(TMailSend::msTo); }));
    connect(BitBtnCC, &QPushButton::clicked, this, Guarded([this] { InsertSelectedRecipients(TMailSend::msCC); }));
    connect(BitBtnBCC, &QPushButton::clicked, this, Guarded([this] { InsertSelectedRecipients(TMailSend::msBCC); }));
    connect(BitBtnDelete, &QPushButton::clicked, this, Guarded([this] { DeleteRecipients(); }));
    connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (TGridTableView* view : {GridAddressView, GridUserView})
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            // The index only shows that a row was hit and not the empty area; what gets inserted
            // is the selection of the view, into the list whose tab is in front.
            if (index.isValid())
                InsertSelectedRecipients(ShownList());
        }));
    for (TGridTableView* view : {GridToView, GridCCView, GridBCCView})
        connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
            if (index.isValid())
                DeleteRecipients();
        }));
    // Mouse and drop events of an item view go to its viewport, so eventFilter has to sit there to
    // see them.
    for (TGridTableView* view : Views())
        view->viewport()->installEventFilter(this);

    // The filter panel (a posted value reloads), the width of the left
    // panel; style, size, layouts and translation.
    PageControlFrom->setCurrentIndex(0);
    PageControlTo->setCurrentIndex(0);
    // Without the filter module the Filter tab stays empty and the lists depend on the remaining
    // conditions alone.
    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, TabFilter, false, TCL_AddAddress_Form::PanelItems());
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { RunGuarded([this] { RefreshSourceLists(); }); };
    }
    LayoutViews << GridToView << GridCCView << GridBCCView;
    // Has to exist before the first RefreshSourceLists, which uses it without a test.
    m_addressCount = new IBBackgroundCount(this);
    connect(m_addressCount, &IBBackgroundCount::Counted, this, [this](int count) { ShowAddressCount(count); });
    FinishCreation();
    {
        const auto reg = OpenRegistry();
        const int width = ReadRegInteger(*reg, PickerSection, QStringLiteral("PanelLeftWidth"), 450);
        // The right side gets the rest of the width, but at least 100. In a dialog 860 wide the
        // default gives 450 and 410; a stored 800 gives 800 and 100, which the splitter scales
        // down to the room it has.
        Splitter->setSizes({width, qMax(100, this->width() - width)});
    }
}

TEM_AddAddress_Form::~TEM_AddAddress_Form()
{
    // The panel was made by the filter module and is given back through it, provided the module
    // still exists at this point.
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

void TEM_AddAddress_Form::BuildLeft(QWidget* iParent)
{
    PanelLeft = new QWidget(iParent);
    PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
    auto* box = new QVBoxLayout(PanelLeft);
    box->setContentsMargins(0, 0, 0, 0);
    PageControlFrom = new QTabWidget(PanelLeft);
    PageControlFrom->setObjectName(QStringLiteral("PageControlFrom"));
    box->addWidget(PageControlFrom, 1);

    // The grid itself is the tab page, so comparing the current page with TabAddress or TabUser
    // also tells which grid is in front. The object name set here is therefore the grid's name
    // too.
    TabAddress = GridAddress;
    TabAddress->setObjectName(QStringLiteral("TabAddress"));
    PageControlFrom->addTab(TabAddress, QStringLiteral("Externe Adressen"));
    TabUser = GridUser;
    TabUser->setObjectName(QStringLiteral("TabUser"));
    PageControlFrom->addTab(TabUser, QStringLiteral("Interne Adressen"));

    TabFilter = new QWidget;
    TabFilter->setObjectName(QStringLiteral("TabFilter"));
    // An empty layout for the panel that the constructor has CreateFilter put in here later.
    new QVBoxLayout(TabFilter);
    TabFilter->layout()->setContentsMargins(0, 0, 0, 0);
    PageControlFrom->addTab(TabFilter, QStringLiteral("Filter"));
}

void TEM_AddAddress_Form::BuildRight(QWidget* iParent)
{
    auto* row = new QHBoxLayout(iParent);
    row->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](QPushButton*& b, const char* caption, const char* name) {
        // The captions are read as UTF-8 because of the umlaut in "Löschen"; the object names are
        // plain ASCII.
        b = new QPushButton(QString::fromUtf8(caption), iParent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    buttons->addStretch(1);
    button(BitBtnTo, "An  ", "BitBtnTo");
    button(BitBtnCC, "CC  ", "BitBtnCC");
    button(BitBtnBCC, "BCC", "BitBtnBCC");
    buttons->addSpacing(12);
    button(BitBtnDelete, "Löschen", "BitBtnDelete");
    buttons->addStretch(1);
    row->addLayout(buttons);

    PageControlTo = new QTabWidget(iParent);
    PageControlTo->setObjectName(QStringLiteral("PageControlTo"));
    // Builds one recipient list from table to tab, with all object names derived from the short
    // name: "To" gives dxMemTo, GridToView, the column GridToViewEMAADR and TabTo. The view names
    // matter beyond the layout, since a drag carries them and DropRecipients compares them.
    const auto list = [&](TMemTable*& table, TGridTableView*& view, QWidget*& tab, const char* name,
                          const char* caption) {
        table = new TMemTable(this);
        table->setObjectName(QStringLiteral("dxMem") + QLatin1String(name));
        table->AddField(QStringLiteral("EMAADR"), TFieldType::ftString, 300)->DisplayLabel =
            QStringLiteral("E-Mail Adresse");
        table->Open();
        auto* source = new TDataSource(table, this);
        auto* grid = new TGrid;
        view = MakeListView(QStringLiteral("Grid") + QLatin1String(name) + QStringLiteral("View"), source,
                            QStringLiteral("EMAADR"));
        view->BeginUpdate();
        TGridColumn* column = view->CreateColumn(view->objectName() + QStringLiteral("EMAADR"), QStringLiteral("EMAADR"));
        column->SortOrder = TGridSortOrder::Ascending;
        column->SortIndex = 0;
        view->EndUpdate();
        grid->AddLevel(view, QStringLiteral("Tabelle"));
        tab = grid;
        tab->setObjectName(QStringLiteral("Tab") + QLatin1String(name));
        PageControlTo->addTab(tab, QString::fromLatin1(caption));
    };
    // The order of these calls has to match the numbers of TMailSend, because LoadAddress and
    // InsertSelectedRecipients use the list's number as the tab index.
    list(dxMemTo, GridToView, TabTo, "To", "An");
    list(dxMemCC, GridCCView, TabCC, "CC", "CC");
    list(dxMemBCC, GridBCCView, TabBCC, "BCC", "BCC");
    row->addWidget(PageControlTo, 1);
}

QList<TGridTableView*> TEM_AddAddress_Form::Views() const
{
    return {GridAddressView, GridUserView, GridToView, GridCCView, GridBCCView};
}

TGridTableView* TEM_AddAddress_Form::ListView(TMailSend iList) const
{
    return iList == TMailSend::msTo ? GridToView : iList == TMailSend::msCC ? GridCCView : GridBCCView;
}

TMemTable* TEM_AddAddress_Form::ListTable(TMailSend iList) const
{
    return iList == TMailSend::msTo ? dxMemTo : iList == TMailSend::msCC ? dxMemCC : dxMemBCC;
}

TMailSend TEM_AddAddress_Form::ShownList() const
{
    const QWidget* tab = PageControlTo->currentWidget();
    // Compares pages and not indexes; whatever is neither CC nor BCC counts as To.
    return tab == TabCC ? TMailSend::msCC : tab == TabBCC ? TMailSend::msBCC : TMailSend::msTo;
}

TGridTableView* TEM_AddAddress_Form::ActiveSourceView() const
{
    // With the Filter tab in front the address view counts as the active one, so F9 and the menu
    // still have a view to work on.
    return PageControlFrom->currentWidget() == TabUser ? GridUserView : GridAddressView;
}

QStringList TEM_AddAddress_Form::Recipients(TMailSend iList) const
{
    QStringList entries;
    TMemTable* table = ListTable(iList);
    const int field = table->FieldByName(QStringLiteral("EMAADR"))->Index();
    // Reads by row number and not by moving through the table, so the current row stays put.
    // InsertSelectedRecipients relies on that when it notes the current row after this call.
    for (int row = 0; row < table->RecordCount(); ++row)
        entries << table->RowValue(row, field).toString();
    return entries;
}

void TEM_AddAddress_Form::LoadAddress(const QString& iTo, const QString& iCC, const QString& iBCC,
                                      TMailSend iMailSend)
{
    for (const auto& [list, text] : {std::pair{TMailSend::msTo, iTo}, std::pair{TMailSend::msCC, iCC},
                                     std::pair{TMailSend::msBCC, iBCC}}) {
        TMemTable* table = ListTable(list);
        // The old entries go first, so that loading a second time replaces the lists and does not
        // add to them.
        table->EmptyTable();
        for (const QString& entry : FillRecipientList(text)) {
            table->Append();
            table->FieldByName(QStringLiteral("EMAADR"))->SetValue(entry);
            table->Post();
        }
        table->First();
    }
    PageControlTo->setCurrentIndex(int(iMailSend));
    // With the setting off the source lists are left as they are, and InsertSelectedRecipients
    // does nothing as long as their query is not open.
    if (SettingAutoUpdateSelection)
        RefreshSourceLists();
}

void TEM_AddAddress_Form::RefreshSourceLists()
{
    // The name text narrows both lists, while the filter items collected below apply to the
    // addresses only.
    const QString s = EditNameFilter->text();
    // The addresses: tenant, private, filter items, customer/supplier and
    // the name.
    QString items;
    // Each item brings a finished piece of the condition, and the pieces are simply strung
    // together.
    for (const TFilterItem* item : PickerQueryItems())
        items += item->Query;
    if (DB_InterbaseLocal_Form)
        items += DB_InterbaseLocal_Form->LoadQueryKUNLIF();
    GridAddressView->SetGridMode(true, MainConnector.MaxRecords);
    OpenRecipientAddresses(T_AD00001, items, s);
    SetColumnCaptions(GridAddressView);
    TGlobal_Layout_Form::SetGridMode(GridAddressView);
    T_AD00001->First();
    OpenRecipientUsers(T_UR00001, s);
    TGlobal_Layout_Form::SetGridMode(GridUserView);
    T_UR00001->First();

    // The addresses are counted on a worker thread: the list shows at once.
    ShowAddressCount(-1);
    // Comes after the query was opened with the new conditions, because the count is taken from
    // that query.
    m_addressCount->Request(T_AD00001);
    PageControlFrom->setTabText(PageControlFrom->indexOf(TabUser),
                                TranslateFormat(QStringLiteral("Interne Adresse (%sx)"), {T_UR00001->RecordCount()}));
}

void TEM_AddAddress_Form::ShowAddressCount(int iCount)
{
    // A negative number stands for a count still running: -1 gives "…" in the caption, while 0 is
    // a real result and gives "0x".
    const QVariant count = iCount >= 0 ? QVariant(iCount) : QVariant(QStringLiteral("…"));
    PageControlFrom->setTabText(PageControlFrom->indexOf(TabAddress),
                                TranslateFormat(QStringLiteral("Externe Adresse (%sx)"), {count}));
}

void TEM_AddAddress_Form::InsertSelectedRecipients(TMailSend iList)
{
    const bool users = PageControlFrom->currentWidget() == TabUser;
    // With the Filter tab in front no source list is visible, so the buttons insert nothing.
    if (!users && PageControlFrom->currentWidget() != TabAddress)
        return;
    TGridTableView* view = users ? GridUserView : GridAddressView;
    IBQuery* source = users ? T_UR00001 : T_AD00001;
    if (!source->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back on every way out, also when reading a row or posting throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QList<int> rows = view->SelectedDataSetRows();
    // Without a selection the current row is taken, so a single row need not be marked first; with
    // neither, the loop has nothing to do.
    if (rows.isEmpty() && source->CurrentRow() >= 0)
        rows << source->CurrentRow();
    QStringList entries = Recipients(iList);
    TMemTable* table = ListTable(iList);
    // Appending moves the current row, so it is noted here and set again below. With row 1 current
    // and two recipients added, row 1 is current again; if there was none (a negative number), the
    // table stays on the row added last.
    const int kept = table->CurrentRow();
    for (const int row : rows) {
        const QString text = users ? UserRecipientText(source, row)
                                   : AddressRecipientText(source, row, InsertType());
        // AddRecipient decides against the entries already in the list whether a text comes in; a
        // refused one must not reach the table either.
        if (!AddRecipient(entries, text))
            continue;
        table->Append();
        table->FieldByName(QStringLiteral("EMAADR"))->SetValue(text);
        table->Post();
    }
    if (kept >= 0 && kept < table->RecordCount())
        table->SetCurrentRow(kept);
    PageControlTo->setCurrentIndex(int(iList));
    // A click on a button has taken the focus; giving it back lets the user go on choosing in the
    // source list.
    view->setFocus();
}

void TEM_AddAddress_Form::DeleteRecipients()
{
    TGridTableView* view = ListView(ShownList());
    // Works on the list whose tab is in front, whatever started the deletion.
    if (ListTable(ShownList())->IsEmpty() || !Global_DBFunctions_Form)
        return;
    Global_DBFunctions_Form->DBDeleteFromGrid(view, false);
}

void TEM_AddAddress_Form::OKClick()
{
    // The results have to be complete before ModalOK ends the dialog, because the caller reads
    // them afterwards.
    PickedTo = JoinRecipientList(Recipients(TMailSend::msTo));
    PickedCC = JoinRecipientList(Recipients(TMailSend::msCC));
    PickedBCC = JoinRecipientList(Recipients(TMailSend::msBCC));
    ModalOK();
}

void TEM_AddAddress_Form::StartDrag(TGridTableView* iView)
{
    auto* data = new QMimeData;
    // Only the name of the source view travels with the drag. The rows are taken from its
    // selection at the drop, so nothing may change the selection in between.
    data->setData(RecipientDragFormat, iView->objectName().toUtf8());
    auto* drag = new QDrag(iView);
    drag->setMimeData(data);
    // The return value is not needed: the drop itself inserts or deletes the rows through
    // DropRecipients.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

bool TEM_AddAddress_Form::DropRecipients(const QString& iSource, QObject* iTarget)
{
    const bool fromLeft = iSource == GridAddressView->objectName() || iSource == GridUserView->objectName();
    const bool fromRight = iSource == GridToView->objectName() || iSource == GridCCView->objectName()
                           || iSource == GridBCCView->objectName();
    // Left to right inserts into the list dropped on. The target is compared with the views, not
    // the viewports, so eventFilter has to pass the view.
    for (const TMailSend list : {TMailSend::msTo, TMailSend::msCC, TMailSend::msBCC})
        if (iTarget == ListView(list) && fromLeft) {
            InsertSelectedRecipients(list);
            return true;
        }
    // Right to left removes the recipients. Only the list in front can be dragged from, so
    // DeleteRecipients finds the right one without being told the source.
    if ((iTarget == GridAddressView || iTarget == GridUserView) && fromRight) {
        DeleteRecipients();
        return true;
    }
    return false;
}

bool TEM_AddAddress_Form::eventFilter(QObject* watched, QEvent* event)
{
    for (TGridTableView* view : Views()) {
        if (watched != view->viewport())
            continue;
        const bool left = view == GridAddressView || view == GridUserView;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter and move events both derive from QDropEvent in Qt, so one cast serves
            // both.
            auto* drag = static_cast<QDropEvent*>(event);
            const QString source = QString::fromUtf8(drag->mimeData()->data(RecipientDragFormat));
            const bool sourceLeft = source == GridAddressView->objectName() || source == GridUserView->objectName();
            // A drop counts only from one side to the other: GridAddressView over the To list is
            // accepted, GridCCView over it is not. A drag from elsewhere lacks the format, gives
            // an empty name and is turned down.
            const bool other = !source.isEmpty() && (left ? !sourceLeft : sourceLeft);
            if (other)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // The event ends here; passed on, the item view's own drag handling could change the
            // answer just given.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString source = QString::fromUtf8(drop->mimeData()->data(RecipientDragFormat));
            // Stays false when DropRecipients does not get to its end, and the drop is then
            // reported as ignored.
            bool taken = false;
            RunGuarded([&] { taken = DropRecipients(source, view); });
            if (taken)
                drop->acceptProposedAction();
            else
                drop->ignore();
            return true;
        }
        default:
            // Sees the remaining events of the viewport, with m_dragStart carrying the state from
            // one event to the next. Events that start no drag go on to the base class, so
            // clicking and selecting work as usual.
            if (IsDragStart(event, m_dragStart)) {
                RunGuarded([this, view] { StartDrag(view); });
                return true;
            }
        }
        // A viewport belongs to one view, so the search ends with the first match.
        break;
    }
    return TEM_RecipientSource_Form::eventFilter(watched, event);
}

void TEM_AddAddress_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F9) {
        RunGuarded([this] { EditRecordClick(); });
        return;
    }
    // The other keys have to go on, or Escape would no longer close the dialog.
    TEM_RecipientSource_Form::keyPressEvent(event);
}

void TEM_AddAddress_Form::EditRecordClick()
{
    ShowRecordDialog(ActiveSourceView(), this);
}

void TEM_AddAddress_Form::done(int r)
{
    {
        const auto reg = OpenRegistry();
        // Stored however the dialog ends, since Qt's reject comes through done() as well. The
        // constructor reads the same value back as the left width of the splitter.
        WriteRegInteger(*reg, PickerSection, QStringLiteral("PanelLeftWidth"), PanelLeft->width());
        CloseRegistry(*reg);
    }
    StoreWindow(true);
    TDialogForm::done(r);
}
