/*
 * Shows a modal chooser for one address and hands its number and business area back to the caller.
 * LoadADRNUM keeps the caller's restrictions and the first search text; LoadAddressSelection turns
 * that text and the ticked options into a filter and a join, and OpenChooserAddressTable reopens
 * the table with both. The columns read follow from what the grid shows, so the grid must have its
 * columns before the first load. SelectCurrent copies the current record into the Selected members
 * and closes the dialog. The functions at the top take table and view as parameters and touch no
 * dialog state.
 */
#include "addresses/address/AD_AddressSelect.h"
#include "platform/forms/Guard.h"

#include "addresses/address/AD_AddressGrid.h"
#include "addresses/address/AD_AddressQueries.h"
#include "addresses/address/AD_AddressSearch.h"
#include "core/util/Tenant.h"
#include "core/layout/Global_Address.h"
#include "core/util/Global_Input.h"
#include "core/layout/Global_Layout.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/language/Translation.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/Grid.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// The table is returned closed and without a connection; OpenChooserAddressTable assigns both
// before each opening.
IBTable* CreateChooserAddressTable(QObject* iOwner)
{
    auto* table = new IBTable(iOwner);
    table->setObjectName(QStringLiteral("T_AD00001"));
    table->TableName = QStringLiteral("T_AD00001");
    table->IndexFieldNames = QStringLiteral("MANDAT;ADRNUM");
    // The name by the name layout and the business address on one line.
    AddAddressCalcFields(table, acNameLayout);
    table->AddCalculatedField(QStringLiteral("CALC_Address1"), TFieldType::ftString, 300)->DisplayLabel =
        QStringLiteral("Adresse Ges.");
    // The handler owns its calculator by moving it into the capture, so the calculator lives as
    // long as the handler. ExtraField(0) is the first name of the list passed here, CALC_Address1;
    // a second name added to that list would be ExtraField(1).
    table->OnCalcFields = [calc = TAddressCalcFields({QStringLiteral("CALC_Address1")})](TDataSet* ds) mutable {
        calc(ds);
        calc.ExtraField(0)->SetValue(calc.AddressText(1, 0));
    };
    return table;
}

// Starts with the key, then adds iAlways and what the view needs, skipping names already present
// whatever their case. With iAlways {GESBER} and a view that needs ADRNUM and NACNAM the result is
// MANDAT, ADRNUM, GESBER, NACNAM.
QStringList ChooserAddressColumns(const TCustomGridView* iView, const QStringList& iAlways)
{
    QStringList columns = {QStringLiteral("MANDAT"), QStringLiteral("ADRNUM")};
    for (const QString& c : iAlways)
        if (!columns.contains(c, Qt::CaseInsensitive))
            columns << c;
    // CALC_Address1 is calculated by this table's own handler, so the view's column search has to
    // be told which stored columns it is made from; it borrows the list of CALC_Address1Horz.
    const QHash<QString, QStringList> own = {
        {QStringLiteral("CALC_Address1"), AddressCalcFieldColumns(QStringLiteral("CALC_Address1Horz"))}};
    for (const QString& c : AddressViewColumns(iView, own))
        if (!columns.contains(c, Qt::CaseInsensitive))
            columns << c;
    return columns;
}

// The view has no parent here; the caller passes it on to its grid with AddLevel. Its object name
// has to be set before the columns are created, since it becomes the start of their names:
// Grid1View and FIRNAM give Grid1ViewFIRNAM.
TGridTableView* CreateChooserAddressView(TDataSource* iSource)
{
    auto* view = new TGridTableView;
    view->setObjectName(QStringLiteral("Grid1View"));
    view->KeyFieldNames = QStringLiteral("MANDAT;ADRNUM");
    view->SetEditing(false);
    view->SetMultiSelect(true);
    view->SetColumnAutoWidth(true);
    view->SetGroupByBox(false);
    view->SetDataSource(iSource);
    return view;
}

// iShown only sets the first visibility; a layout restored later can change it. The names in
// iShown must be spelled exactly as in iFields, because this comparison respects case.
void CreateChooserAddressColumns(TGridTableView* iView, const QStringList& iFields, const QStringList& iShown)
{
    iView->BeginUpdate();
    for (const QString& field : iFields) {
        TGridColumn* column = iView->CreateColumn(iView->objectName() + field, field);
        column->Visible = iShown.contains(field);
        // Every column goes by its German caption, also before its field is
        // read; the numbers and choices only the dialog uses (the code of the
        // salutation or country, the parent, the shown e-mail) are left out
        // of the view options and the record viewer.
        const QString caption = AddressColumnLabel(field);
        // A label equal to the field name means that there is none. A stored field X is then
        // captioned "X (invisible)", while a calculated field without a label keeps the caption it
        // was created with.
        if (caption != field)
            column->Caption = caption;
        else if (!field.startsWith(QLatin1String("CALC_")))
            column->Caption = field + QStringLiteral(" (invisible)");
    }
    // The sort column is looked up among those just created, so iFields has to contain
    // CALC_NameLayout and this line has to follow the loop.
    iView->SetSortOrder(iView->ColumnByFieldName(QStringLiteral("CALC_NameLayout")), TGridSortOrder::Ascending);
    iView->EndUpdate();
}

void OpenChooserAddressTable(IBTable* iTable, TGridTableView* iView, const QStringList& iColumns,
                             const QString& iFilter, const TAddressSearchJoin& iJoin)
{
    // The grid waits in grid mode until the rows are counted: sorting
    // (by the name) would otherwise fetch every row of a large result
    // as soon as the table opens.
    iView->SetGridMode(true, MainConnector.MaxRecords);
    // The table is closed and its filter switched off while columns, filter text and join change,
    // so the next opening uses all of them together. The connection is assigned each time, so the
    // table follows the one MainConnector holds now.
    iTable->Close();
    iTable->Database = MainConnector.Database;
    iTable->Transaction = MainConnector.Transaction;
    iTable->SelectColumns = iColumns;
    iTable->Filtered = false;
    iTable->Filter = iFilter;
    SetAddressSearchJoin(iTable, iJoin);
    iTable->Filtered = true;
    // Without this form the table stays closed, which is why LoadADRNUM and SelectCurrent ask
    // Active() before they use it.
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(iTable);
    SetAddressDisplayLabels(iTable);
    SetColumnCaptions(iView);
    TGlobal_Layout_Form::SetGridMode(iView);
    iTable->First();
}

namespace {

// The columns the dialog reads: the key, the business area it hands back
// and those the grid needs.
QStringList SelectionColumns(const TCustomGridView* iView)
{
    // GESBER is named here because the grid has no column for it: the view would not ask for it,
    // yet SelectCurrent reads it.
    return ChooserAddressColumns(iView, {QStringLiteral("GESBER")});
}

} // namespace

TAD_AddressSelect_Form::TAD_AddressSelect_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("AD_AddressSelect_Form"));
    setWindowTitle(QStringLiteral("Adresse suchen"));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    T_AD00001 = CreateChooserAddressTable(this);
    DataSourceAddress = new TDataSource(T_AD00001, this);

    auto* main = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Name/Firma suchen"), this);
    EditNameFilter = new QLineEdit(this);
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    PrepareAddressSearchEdit(EditNameFilter);
    EditNameFilter->installEventFilter(this);
    searchLabel->setBuddy(EditNameFilter);
    auto* searchButton = new QPushButton(QStringLiteral("Suchen"), this);
    auto* clearButton = new QPushButton(QStringLiteral("Leeren"), this);
    auto* optionButton = new QPushButton(QStringLiteral("Optionen"), this);
    // Qt makes push buttons in a dialog auto-default, so Return could press one of them. Here
    // Return belongs to the search edit and the grid, which eventFilter serves.
    for (QPushButton* b : {searchButton, clearButton, optionButton})
        b->setAutoDefault(false);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(EditNameFilter, 1);
    searchRow->addWidget(searchButton);
    searchRow->addWidget(clearButton);
    searchRow->addWidget(optionButton);
    main->addLayout(searchRow);

    // The popup writes its ticks straight into SearchOptions. A tick starts no search by itself;
    // it counts from the next LoadAddressSelection on.
    PopupSearch = CreateAddressSearchPopup(this, &SearchOptions);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = CreateChooserAddressView(DataSourceAddress);
    CreateColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    Grid1View->installEventFilter(this);
    main->addWidget(Grid1, 1);

    auto* buttonRow = new QHBoxLayout;
    ButtonNoSelection = new QPushButton(QStringLiteral("Keine Auswahl"), this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonNoSelection->setObjectName(QStringLiteral("ButtonNoSelection"));
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    for (QPushButton* b : {ButtonNoSelection, ButtonExtras, ButtonOK, ButtonCancel})
        b->setAutoDefault(false);
    // Offered only when the caller asks; "Extras" then takes its place.
    ButtonNoSelection->setVisible(false);
    buttonRow->addWidget(ButtonNoSelection);
    buttonRow->addWidget(ButtonExtras);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonOK);
    buttonRow->addWidget(ButtonCancel);
    main->addLayout(buttonRow);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    MenuEditFields = PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this,
                                            &TAD_AddressSelect_Form::EditFieldsClick);
    MenuEditFields->setObjectName(QStringLiteral("MenuEditFields"));
    MenuEditRecord = PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this,
                                            &TAD_AddressSelect_Form::EditRecordClick);
    MenuEditRecord->setObjectName(QStringLiteral("MenuEditRecord"));
    MenuEditRecord->setShortcut(QKeySequence(Qt::Key_F9));
    // This is the starting size; ReadFormSize runs after it so that a stored size can replace it.
    resize(560, 420);

    connect(searchButton, &QPushButton::clicked, this, Guarded([this] { LoadAddressSelection(); }));
    connect(clearButton, &QPushButton::clicked, this, Guarded([this] { ClearSearch(); }));
    connect(optionButton, &QPushButton::clicked, this, Guarded([this] { PopupSearch->popup(QCursor::pos()); }));
    connect(ButtonExtras, &QPushButton::clicked, this, Guarded([this] { PopupExtras->popup(QCursor::pos()); }));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this] { SelectCurrent(); }));
    connect(ButtonOK, &QPushButton::clicked, this, Guarded([this] { SelectCurrent(); }));
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // accept() alone would look like an ordinary choice, so LastDialogResult carries the
    // difference. SelectedADRNUM and SelectedGESBER are not touched here, and the caller must look
    // at the result first.
    connect(ButtonNoSelection, &QPushButton::clicked, this, Guarded([this] {
        LastDialogResult = DialogResult::NoSelection;
        accept();
    }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    // The layout can only be restored once the columns exist. It is stored in done() under the
    // same object name, so renaming the form would lose the users' layouts.
    RestoreGridViewLayout(Grid1View, objectName());
    SetAddressGridPainting(Grid1View);
    // A column shown, grouped or sorted by is read from then on.
    WhenAddressViewColumnsChange(Grid1View, this,
                                 [this] { ReadAddressColumns(T_AD00001, SelectionColumns(Grid1View), {Grid1View}); });
    TranslateForm(this);
    EditNameFilter->setFocus();
}

void TAD_AddressSelect_Form::CreateColumns()
{
    // Every column the user can show; the name, the company and the job
    // title are shown until the user arranges the grid.
    CreateChooserAddressColumns(Grid1View,
                                {"ADRNUM", "CALC_NameLayout", "ANREDE", "ANRTXT", "FIRNAM", "VORNAM", "NACNAM",
                                 "NAMTIT", "STELLE", "CALC_Address1", "EMA_01", "EMA_02", "EMA_03", "EMA_04",
                                 "HASPAR", "KATCOL", "BEWERT"},
                                {"CALC_NameLayout", "FIRNAM", "STELLE"});
}

void TAD_AddressSelect_Form::LoadADRNUM(int iADRNUM)
{
    LoadADRNUM(iADRNUM, false, false, -1, QString());
}

// An iADRNUM of -1 means that there is no address to find. LoadADRNUM(42) loads the list even when
// SettingAutoUpdateSelection is off and then moves to 42; LoadADRNUM(-1) with the setting off only
// prepares the dialog and leaves the list to the user's search. The restrictions and the search
// text must be set before the load, which reads them from the members and the edit.
void TAD_AddressSelect_Form::LoadADRNUM(int iADRNUM, bool iNoSelection, bool iParent, int iNoAddress,
                                        const QString& iFilter)
{
    iActiveParent = iParent;
    iActiveNoAddress = iNoAddress;
    ButtonNoSelection->setVisible(iNoSelection);
    EditNameFilter->setText(iFilter);
    if (SettingAutoUpdateSelection || iADRNUM != -1)
        LoadAddressSelection();
    if (iADRNUM != -1 && T_AD00001->Active())
        T_AD00001->Locate(QStringLiteral("ADRNUM"), iADRNUM);
}

// Filter and join must come from the same text and options: the join narrows the candidates and
// the filter decides among them, so a join for another text would drop matching addresses. The
// join takes the text whole, so "Meier, Hans" is one item and not two. Empty text gives no item
// and hence no join. The statements kept in the member are reused by the next search.
void TAD_AddressSelect_Form::LoadAddressSelection()
{
    OpenChooserAddressTable(
        T_AD00001, Grid1View, SelectionColumns(Grid1View),
        AddressSelectFilter(EditNameFilter->text(), SearchOptions, iActiveParent, iActiveNoAddress),
        AddressSearchJoin(MainConnector.Transaction, CurrentMANDAT, AddressSearchWhole(EditNameFilter->text()),
                          SearchOptions, &m_searchStatements));
}

// Clears the text but leaves the ticked options. Without automatic loading the table is closed,
// and SelectCurrent then reports that nothing is selected until the next search.
void TAD_AddressSelect_Form::ClearSearch()
{
    EditNameFilter->clear();
    if (SettingAutoUpdateSelection)
        LoadAddressSelection();
    else
        T_AD00001->Close();
}

// Takes the table's current record, not the marked rows, so one address goes back even when
// several are marked. With a closed or empty table the dialog stays open after the message. Both
// values are set before ModalOK ends the dialog.
void TAD_AddressSelect_Form::SelectCurrent()
{
    if (!T_AD00001->Active() || T_AD00001->IsEmpty()) {
        ShowMessage(TranslateText(QStringLiteral("Nichts ausgewählt.")));
        return;
    }
    SelectedADRNUM = T_AD00001->FieldByName(QStringLiteral("ADRNUM"))->AsInteger();
    SelectedGESBER = T_AD00001->FieldByName(QStringLiteral("GESBER"))->AsInteger();
    ModalOK();
}

// Returning true keeps a handled key from the watched widget and from the dialog; other keys go on
// to the base class.
bool TAD_AddressSelect_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == EditNameFilter) {
            if (SearchEditKey(key, [this] { LoadAddressSelection(); }, [this] { ClearSearch(); }))
                return true;
        } else if (watched == Grid1View && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            SelectCurrent();
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

// Qt passes a key up to the dialog when the focused widget leaves it unused, so F8 and F9 work
// from the search edit as well as from the grid.
void TAD_AddressSelect_Form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        SelectCurrent();
        return;
    }
    if (event->key() == Qt::Key_F9) {
        EditRecordClick();
        return;
    }
    // Esc rejects; LastDialogResult stays 1.
    TDialogForm::keyPressEvent(event);
}

void TAD_AddressSelect_Form::EditFieldsClick()
{
    ShowFieldsDialog(Grid1View, this);
}

// Reads the columns before the viewer opens, with an empty list in place of SelectionColumns. The
// next search sets the narrower list again.
void TAD_AddressSelect_Form::EditRecordClick()
{
    // The viewer shows the hidden columns' values too.
    ReadAddressColumns(T_AD00001, {}, {Grid1View});
    ShowRecordDialog(Grid1View, this);
}

// In Qt both accept() and reject() end here, so size and grid layout are stored after a cancel
// too. They are written before the base class closes the dialog.
void TAD_AddressSelect_Form::done(int r)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(Grid1View, objectName());
    TDialogForm::done(r);
}
