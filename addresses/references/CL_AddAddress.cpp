/*
 * Runs the modal dialog that searches the tenant's addresses and adds the chosen ones to a date, a
 * to-do or a mail rule. After construction one of the three LoadAddress methods taking a target
 * has to be called: it stores the destination and its key, on which ButtonInsertClick later
 * branches. Each search ends in LoadAddressList, which joins the name text, the search options and
 * the filter panel into one query. Inserting leaves the dialog open for further choices, and
 * closing stores the options, check boxes and grid layout.
 */
#include "addresses/references/CL_AddAddress.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressSelect.h"
#include "addresses/references/CL_AddAddressQueries.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/services/DB_InterbaseLocal.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The order is shared with CheckEMA and the captions in the constructor: index 2 is EMA_03,
// captioned "Privat 1". The name also becomes part of the check box's object name, "CheckEMA_03",
// under which its state is kept in the registry, so renaming an entry loses the stored state.
const char* const MailFields[4] = {"EMA_01", "EMA_02", "EMA_03", "EMA_04"};

// The items whose own condition enters the filter text (the customer/
// supplier item reaches it through the fixed-list module).
QList<TFilterItem*> QueryItems()
{
    QList<TFilterItem*> items = TCL_AddAddress_Form::PanelItems();
    // The item remains on the panel and is removed only from this copy of the list. BuildFilter
    // passes its condition separately, so leaving it in would apply the condition twice.
    items.removeAll(FilterKUNLIF_1);
    return items;
}

// The columns the dialog reads besides those the grid needs: the mail
// addresses a rule takes.
QStringList ReadColumns(const TCustomGridView* iView)
{
    QStringList always;
    for (const char* field : MailFields)
        always << QLatin1String(field);
    return ChooserAddressColumns(iView, always);
}

} // namespace

QList<TFilterItem*> TCL_AddAddress_Form::PanelItems()
{
    QList<TFilterItem*> items = {FilterANREDE_1, FilterPRIVAT_1, FilterHASPAR_1, FilterABTEIL_1, FilterPOSITI_1,
                                 FilterSTATUS_1, FilterKATEGO_1, FilterBRANCH_1, FilterGEBIET_1, FilterBETREU_1,
                                 FilterPRUEFU_1, FilterGESBER_1, FilterKUNLIF_1, FilterBEWERT_1, FilterATRADR_1};
    // Items that do not exist are dropped, so callers can use each entry without testing it for
    // null.
    items.removeAll(nullptr);
    return items;
}

TCL_AddAddress_Form::TCL_AddAddress_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_AddAddress_Form"));
    setWindowTitle(QStringLiteral("Externe Teilnehmer einfügen"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setMinimumSize(500, 250);
    resize(600, 480);

    // The table and its data source come first, because the grid view created below is bound to
    // them.
    T_AD00001 = CreateChooserAddressTable(this);
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* main = new QVBoxLayout(this);
    const TSearchRow search = CreateSearchRow(this, main, QStringLiteral("Name/Firma suchen"), true);
    EditNameFilter = search.Edit;
    ButtonSearch = search.Search;
    ButtonClear = search.Clear;
    ButtonOptions = search.Options;
    EditNameFilter->installEventFilter(this);
    PopupFilter = CreateAddressSearchPopup(this, &SearchOptions);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Grid1 = new TGrid;
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = CreateChooserAddressView(DataSourceAddress);
    // Every column of the table is there; the name, the company and the
    // rating are shown until the user arranges the grid.
    CreateChooserAddressColumns(
        Grid1View,
        {"CALC_NameLayout", "FIRNAM", "BEWERT", "ADRNUM", "PARNUM", "HASPAR", "ANREDE", "ANRTXT", "VORNAM",
         "NACNAM", "NAMTIT", "STELLE", "HAUADR", "CALC_Address1", "ADA_01", "ADB_01", "PLZ_01", "ORT_01", "REG_01",
         "LND_01", "LNT_01", "PRI_01", "ADA_02", "ADB_02", "PLZ_02", "ORT_02", "REG_02", "LND_02", "LNT_02", "PRI_02",
         "EMA_01", "EMA_02", "EMA_03", "EMA_04", "KATCOL"},
        {"CALC_NameLayout", "FIRNAM", "BEWERT"});
    // The stars alone, without their description.
    if (TGridColumn* rating = Grid1View->ColumnByFieldName(QStringLiteral("BEWERT")))
        for (TGridImageItem& item : rating->Items)
            item.Description.clear();
    // The search field and the grid view both have this dialog as event filter, which gives Enter
    // a different meaning in each: search in the one, insert in the other.
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    Grid1View->installEventFilter(this);
    PageControl->addTab(Grid1, QStringLiteral("Adressen"));
    PanelFilter = new QWidget;
    PanelFilter->setObjectName(QStringLiteral("PanelFilter"));
    // A layout constructed with a widget installs itself there and belongs to it, so no pointer is
    // kept; the next line reaches it through layout().
    new QVBoxLayout(PanelFilter);
    PanelFilter->layout()->setContentsMargins(0, 0, 0, 0);
    PageControl->addTab(PanelFilter, QStringLiteral("Filter"));
    main->addWidget(PageControl, 1);

    PanelInsert = new QWidget(this);
    PanelInsert->setObjectName(QStringLiteral("PanelInsert"));
    auto* insertRow = new QHBoxLayout(PanelInsert);
    insertRow->setContentsMargins(0, 0, 0, 0);
    insertRow->addWidget(new QLabel(QStringLiteral("Einfügen:"), PanelInsert));
    const char* const mailCaptions[4] = {"Geschäftlich 1", "Geschäftlich 2", "Privat 1", "Privat 2"};
    // The index ties caption, field and check box together, and ButtonInsertClick runs through the
    // same four positions.
    for (int i = 0; i < 4; ++i) {
        CheckEMA[i] = new QCheckBox(QString::fromUtf8(mailCaptions[i]), PanelInsert);
        CheckEMA[i]->setObjectName(QStringLiteral("Check") + QLatin1String(MailFields[i]));
        insertRow->addWidget(CheckEMA[i]);
    }
    insertRow->addStretch(1);
    main->addWidget(PanelInsert);

    auto* buttonRow = new QHBoxLayout;
    ButtonInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    BitBtnExtras = new QPushButton(QStringLiteral("Extras"), this);
    BitBtnCancel = new QPushButton(QStringLiteral("Fertig"), this);
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    BitBtnExtras->setObjectName(QStringLiteral("BitBtnExtras"));
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    // Push buttons in a QDialog are auto-default and could be pressed by Enter. That is switched
    // off, because Enter is used for searching and inserting.
    for (QPushButton* b : {ButtonInsert, BitBtnExtras, BitBtnCancel})
        b->setAutoDefault(false);
    buttonRow->addWidget(ButtonInsert);
    buttonRow->addWidget(BitBtnExtras);
    buttonRow->addStretch(1);
    buttonRow->addWidget(BitBtnCancel);
    main->addLayout(buttonRow);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    QAction* editFields = PopupExtras->addAction(QStringLiteral("Ansicht anpassen"));
    editFields->setObjectName(QStringLiteral("MenuEditFields"));
    QAction* editRecord = PopupExtras->addAction(QStringLiteral("Datensatz zeigen"));
    editRecord->setObjectName(QStringLiteral("MenuEditRecord"));

    connect(ButtonSearch, &QAction::triggered, this, Guarded([this] { LoadAddressList(); }));
    connect(ButtonClear, &QAction::triggered, this, Guarded([this] { ClearSearch(); }));
    connect(ButtonOptions, &QAction::triggered, this, Guarded([this] { PopupFilter->popup(QCursor::pos()); }));
    connect(BitBtnExtras, &QPushButton::clicked, this, Guarded([this] { PopupExtras->popup(QCursor::pos()); }));
    connect(editFields, &QAction::triggered, this, Guarded([this] {
        ShowFieldsDialog(Grid1View, this);
    }));
    connect(editRecord, &QAction::triggered, this, Guarded([this] { EditRecordClick(); }));
    connect(ButtonInsert, &QPushButton::clicked, this, Guarded([this] { ButtonInsertClick(); }));
    // QDialog's reject ends in done, so leaving by this button also stores the settings.
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click beside the rows brings an invalid index and inserts nothing.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            ButtonInsertClick();
    }));

    // Style, the filter panel (a posted value always reloads), size,
    // options and check boxes, grid layout, translation.
    TGlobal_Layout_Form::SetFormStyle(this);
    PageControl->setCurrentIndex(0);
    // The handler is attached after CreateFilter, because only then is there a memory table to
    // attach it to. Values posted while the panel is being built therefore do not load the list.
    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, PanelItems());
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) { RunGuarded([this] { LoadAddressList(); }); };
    }
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        // A check box without a stored value starts checked, so on first use all four mail
        // addresses of a person are taken for a rule.
        const auto reg = OpenRegistry();
        const QString section = QStringLiteral("Forms\\") + objectName();
        ReadAddressSearchOptions(*reg, section, SearchOptions);
        for (QCheckBox* check : CheckEMA)
            check->setChecked(ReadRegBool(*reg, section, check->objectName(), true));
    }
    ShowAddressSearchOptions(PopupFilter, SearchOptions);
    // The layout is restored before the column-change handler is attached, so the restoring itself
    // does not make the table read columns; LoadAddressList asks the view for its columns anyway.
    RestoreGridViewLayout(Grid1View, objectName());
    SetAddressGridPainting(Grid1View);
    // A column shown, grouped or sorted by is read from then on.
    WhenAddressViewColumnsChange(Grid1View, this,
                                 [this] { ReadAddressColumns(T_AD00001, ReadColumns(Grid1View), {Grid1View}); });
    TranslateForm(this);
    EditNameFilter->setFocus();
}

TCL_AddAddress_Form::~TCL_AddAddress_Form()
{
    // The filter is given back to the form that created it. Both are tested, since there is no
    // filter to return without that form, and the form may already be gone.
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

void TCL_AddAddress_Form::LoadAddressDate(int iTERNUM)
{
    // The destination is set before Loaded, which decides by it whether the mail check boxes are
    // visible. The other two load methods keep the same order.
    iAddressDest = adDate;
    iActiveTERNUM = iTERNUM;
    Loaded();
}

void TCL_AddAddress_Form::LoadAddressToDo(int iAUFNUM, const QString& iSYSUSR)
{
    iAddressDest = adToDo;
    iActiveAUFNUM = iAUFNUM;
    iActiveSYSUSR = iSYSUSR;
    Loaded();
}

void TCL_AddAddress_Form::LoadAddressMailRule(TDataSet* iRULDAT)
{
    iAddressDest = adMailRule;
    // Only the pointer is kept. The addresses are added to the caller's dataset on each insertion,
    // so it has to live as long as the dialog is in use.
    iActiveRULDAT = iRULDAT;
    Loaded();
}

void TCL_AddAddress_Form::Loaded()
{
    // The mail kinds matter only to a rule; the list takes their room.
    PanelInsert->setVisible(iAddressDest == adMailRule);
    // With the setting off the table stays closed until the user searches, and ButtonInsertClick
    // returns at once for a table that is not active.
    if (SettingAutoUpdateSelection)
        LoadAddressList();
}

QString TCL_AddAddress_Form::BuildFilter() const
{
    // Without the fixed-list module the customer/supplier condition stays empty, and the list is
    // limited by the panel's other items and the name text alone.
    const QString kunlif = DB_InterbaseLocal_Form ? DB_InterbaseLocal_Form->LoadQueryKUNLIF() : QString();
    return AddressListFilter(QueryItems(), kunlif, AddressSearchFilterWhole(EditNameFilter->text(), SearchOptions));
}

void TCL_AddAddress_Form::LoadAddressList()
{
    // The search text enters twice, as a condition through BuildFilter and as a join through
    // AddressSearchJoin. Both read the same field and the same options, so a change to one side
    // has to be matched on the other. The columns are asked from the view at each load, which
    // takes in columns shown since the last one.
    OpenChooserAddressTable(T_AD00001, Grid1View, ReadColumns(Grid1View), BuildFilter(),
                            AddressSearchJoin(MainConnector.Transaction, CurrentMANDAT,
                                              AddressSearchWhole(EditNameFilter->text()), SearchOptions,
                                              &m_searchStatements));
    // The dialog changes no address.
    T_AD00001->ReadOnly = true;
}

void TCL_AddAddress_Form::ClearSearch()
{
    // Only the name text is emptied; values set on the filter panel go on narrowing the list. The
    // list is reloaded even when automatic loading is switched off.
    EditNameFilter->clear();
    LoadAddressList();
}

QList<int> TCL_AddAddress_Form::ChosenRows() const
{
    // The focused row stands in when nothing is selected. If there is no current row either, the
    // list is empty and nothing is inserted.
    QList<int> rows = Grid1View->SelectedDataSetRows();
    if (rows.isEmpty() && T_AD00001->CurrentRow() >= 0)
        rows << T_AD00001->CurrentRow();
    return rows;
}

void TCL_AddAddress_Form::ButtonInsertClick()
{
    // Enter and a double click can arrive before the first search, when the table is still closed.
    if (!T_AD00001->Active() || T_AD00001->IsEmpty())
        return;
    const int adrField = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->Index();
    // For dates and to-dos, considered rises by one for each chosen row and added by what the call
    // returns. Three rows with the results 1, 0 and 1 give a summary built from 3 and 2.
    int considered = 0;
    int added = 0;
    for (const int row : ChosenRows()) {
        const int adrnum = T_AD00001->RowValue(row, adrField).toInt();
        switch (iAddressDest) {
        case adDate:
            ++considered;
            added += AddAddressToDate(MainConnector.Transaction, CurrentMANDAT, iActiveTERNUM, adrnum);
            break;
        case adToDo:
            ++considered;
            added += AddAddressToToDo(MainConnector.Transaction, CurrentMANDAT, iActiveAUFNUM, adrnum, iActiveSYSUSR);
            break;
        case adMailRule: {
            // Without a rule dataset the row is passed over and neither counter changes.
            if (!iActiveRULDAT)
                break;
            // The rule's controls are switched off for the addresses of one row and come back at
            // the end of this case, also when an exception leaves it.
            const TControlsOff off(iActiveRULDAT);
            // A rule takes mail addresses and not persons, so the counting is left to
            // AddMailRuleAddress: two chosen rows with three boxes checked make six calls.
            // ReadColumns always requests these fields, so their values are there even when the
            // columns are hidden.
            for (int i = 0; i < 4; ++i)
                if (CheckEMA[i]->isChecked()) {
                    const int field = T_AD00001->FieldByName(QLatin1String(MailFields[i]))->Index();
                    AddMailRuleAddress(iActiveRULDAT, T_AD00001->RowValue(row, field).toString(), considered, added);
                }
            break;
        }
        }
    }
    // An empty summary means there is nothing to report, and no message is shown.
    const QString summary = AddAddressSummary(considered, added);
    if (!summary.isEmpty())
        ShowMessage(summary);
    // With the focus back in the grid, the next row can be chosen and inserted with Enter straight
    // away.
    Grid1View->setFocus();
}

void TCL_AddAddress_Form::EditRecordClick()
{
    // The viewer shows the hidden columns' values too.
    ReadAddressColumns(T_AD00001, {}, {Grid1View});
    ShowRecordDialog(Grid1View, this);
}

bool TCL_AddAddress_Form::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the keys before the control does, and returning true keeps them from it:
    // Enter does not travel on to the dialog, and Delete in the search field clears the whole text
    // instead of one character.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == EditNameFilter && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RunGuarded([this] { LoadAddressList(); });
            return true;
        }
        if (watched == Grid1View && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RunGuarded([this] { ButtonInsertClick(); });
            return true;
        }
        // The window sees Delete and F7 first, wherever the focus is.
        if (key == Qt::Key_Delete || key == Qt::Key_F7) {
            RunGuarded([this] { ClearSearch(); });
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TCL_AddAddress_Form::keyPressEvent(QKeyEvent* event)
{
    // Covers the keys when the focus is on a control without the event filter, such as a check
    // box. Delete and F7 are therefore handled here a second time, with the same effect.
    switch (event->key()) {
    case Qt::Key_F8:
        // The button is clicked instead of closing directly, so F8 takes the same way through
        // reject and done as the mouse does.
        BitBtnCancel->click();
        return;
    case Qt::Key_Delete:
    case Qt::Key_F7:
        RunGuarded([this] { ClearSearch(); });
        return;
    case Qt::Key_F9:
        RunGuarded([this] { EditRecordClick(); });
        return;
    default:
        // Escape closes as "Fertig" does.
        TDialogForm::keyPressEvent(event);
    }
}

void TCL_AddAddress_Form::done(int r)
{
    // The settings are stored whatever the result, because choosing addresses has already taken
    // effect and closing has nothing to discard.
    TGlobal_Layout_Form::WriteFormSize(this, false);
    {
        const auto reg = OpenRegistry();
        const QString section = QStringLiteral("Forms\\") + objectName();
        WriteAddressSearchOptions(*reg, section, SearchOptions);
        // Section and value names are the ones the constructor reads, for example "CheckEMA_01"; a
        // change on one side alone would bring back the default state.
        for (QCheckBox* check : CheckEMA)
            WriteRegBool(*reg, section, check->objectName(), check->isChecked());
    }
    StoreGridViewLayout(Grid1View, objectName());
    TDialogForm::done(r);
}
