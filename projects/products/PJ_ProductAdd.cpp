/*
 * Builds the dialog in which the user searches the catalogue and copies chosen products into a
 * project. A caller names the project through LoadPRJNUM, which also runs the first search, and
 * then executes the dialog. Search binds the read-only table to the current connection and reopens
 * it with the condition from SetProductSearch; InsertProducts turns the grid selection into
 * product numbers for AddProjectProducts. An insert does not close the dialog, so searches and
 * inserts can alternate. Size and grid layout are read in the constructor and written back in
 * done.
 */
#include "projects/products/PJ_ProductAdd.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "projects/products/PJ_Products.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kc::projects;

TPJ_ProductAdd_Form::TPJ_ProductAdd_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProductAdd_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Artikel einfügen")));
    resize(640, 480);

    T_AR00001 = new IBTable(this);
    T_AR00001->setObjectName(QStringLiteral("T_AR00001"));
    T_AR00001->TableName = QStringLiteral("T_AR00001");
    // Search looks up the four amounts and MWSSAT by name after opening, and the grid columns bind
    // by name too, so a column removed here has to go from both places.
    T_AR00001->SelectColumns = {QStringLiteral("MANDAT"), QStringLiteral("ARTNUM"), QStringLiteral("ZUONUM"),
                                QStringLiteral("ARTTXT"), QStringLiteral("ISACTI"), QStringLiteral("EINNET"),
                                QStringLiteral("VERNET"), QStringLiteral("DECKBE"), QStringLiteral("MWSSAT"),
                                QStringLiteral("VERBRT"), QStringLiteral("PGATXT"), QStringLiteral("PGBTXT"),
                                QStringLiteral("PGCTXT")};
    T_AR00001->ReadOnly = true;

    auto* root = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Text/Nummer suchen"), this);
    label->setObjectName(QStringLiteral("LabelNameFilter"));
    EditNameFilter = new QLineEdit(this);
    EditNameFilter->setObjectName(QStringLiteral("EditNameFilter"));
    // Lets eventFilter see key presses in the field before the line edit handles them.
    EditNameFilter->installEventFilter(this);
    ButtonSearch = new QToolButton(this);
    ButtonSearch->setObjectName(QStringLiteral("ButtonSearch"));
    ButtonSearch->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    ButtonClear = new QToolButton(this);
    ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
    ButtonClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    searchRow->addWidget(label);
    searchRow->addWidget(EditNameFilter, 1);
    searchRow->addWidget(ButtonSearch);
    searchRow->addWidget(ButtonClear);
    root->addLayout(searchRow);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("ARTNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_AR00001, this));
    Grid1View->BeginUpdate();
    // Field, caption and initial visibility. Of the twelve columns only ZUONUM and ARTTXT start
    // visible.
    for (const auto& [field, caption, shown] : std::initializer_list<std::tuple<const char*, const char*, bool>>{
             {"ARTNUM", "Lfd. Nr.", false}, {"ZUONUM", "Nummer", true}, {"ARTTXT", "Artikel", true},
             {"ISACTI", "Aktiv", false}, {"EINNET", "EK-Netto", false}, {"VERNET", "VK-Netto", false},
             {"DECKBE", "DB", false}, {"MWSSAT", "MWST-Satz", false}, {"VERBRT", "VK-Brutto", false},
             {"PGATXT", "Produktgruppe A", false}, {"PGBTXT", "Produktgruppe B", false},
             {"PGCTXT", "Produktgruppe C", false}}) {
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(field), QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Visible = shown;
        // The content has to be compared: field is a plain char pointer, and == would compare
        // addresses.
        c->Width = qstrcmp(field, "ARTTXT") == 0 ? 300 : 120;
    }
    Grid1View->ColumnByFieldName(QStringLiteral("ISACTI"))->Painting = int(TCellPainting::CheckBox);
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("ZUONUM")), TGridSortOrder::Ascending);
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    root->addWidget(Grid1, 1);

    auto* buttons = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), this);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    ButtonInsert = new QPushButton(QStringLiteral("Einfügen"), this);
    ButtonInsert->setObjectName(QStringLiteral("ButtonInsert"));
    ButtonDone = new QPushButton(QStringLiteral("Fertig"), this);
    ButtonDone->setObjectName(QStringLiteral("ButtonDone"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    for (QPushButton* b : {ButtonExtras, ButtonInsert, ButtonDone})
        b->setAutoDefault(false);
    buttons->addWidget(ButtonExtras);
    buttons->addStretch(1);
    buttons->addWidget(ButtonInsert);
    buttons->addWidget(ButtonDone);
    root->addLayout(buttons);

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupExtras->addAction(QStringLiteral("Ansicht anpassen"), this, Guarded([this] {
        ShowFieldsDialog(Grid1View, this);
    }));
    PopupExtras->addAction(QStringLiteral("Datensatz zeigen"), this, Guarded([this] {
        // The table is closed until the first search has run and empty when nothing matches; in
        // both cases there is no record to show.
        if (!T_AR00001->Active() || T_AR00001->IsEmpty())
            return;
        ShowRecordDialog(Grid1View, this);
    }));

    connect(ButtonSearch, &QToolButton::clicked, this, Guarded([this] { Search(); }));
    // Emptying the field alone would leave the old hits on display, so the search runs again and
    // brings back all active products.
    connect(ButtonClear, &QToolButton::clicked, this, Guarded([this] {
        EditNameFilter->clear();
        Search();
    }));
    connect(ButtonInsert, &QPushButton::clicked, this, Guarded([this] { InsertProducts(); }));
    connect(ButtonDone, &QPushButton::clicked, this, [this] { ModalOK(); });
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupExtras->popup(QCursor::pos()); });
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                // A group header is no product. Without this test a double click on one would
                // insert whatever is selected or focused.
                if (!index.data(GridRole::GroupRow).toBool())
                    InsertProducts();
            }));

    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, false);
    // Needs the columns created above. done stores the layout under the same object name, so both
    // calls must go on using the same one.
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);
}

TPJ_ProductAdd_Form::~TPJ_ProductAdd_Form() = default;

// Has to run before InsertProducts, because iActivePRJNUM starts at -1 and is set nowhere else in
// this class. The project does not narrow the search: products it already has stay in the list and
// are sorted out on inserting.
void TPJ_ProductAdd_Form::LoadPRJNUM(int iPRJNUM)
{
    iActivePRJNUM = iPRJNUM;
    Search();
}

void TPJ_ProductAdd_Form::Search()
{
    if (!MainConnector.Transaction)
        return;
    // Lives until the method returns, so closing, reopening, formatting and the move to the first
    // row all happen under it.
    const TControlsOff off(T_AR00001);
    T_AR00001->Close();
    // Bound on each search and not once in the constructor, so the table follows the connection
    // MainConnector holds at that moment.
    T_AR00001->Database = MainConnector.Database;
    T_AR00001->Transaction = MainConnector.Transaction;
    SetProductSearch(T_AR00001, MANDATFilter, EditNameFilter->text());
    T_AR00001->Open();
    // Set after Open on the fields of the open table, and therefore repeated with each search.
    for (const char* money : {"EINNET", "VERNET", "DECKBE", "VERBRT"})
        T_AR00001->FieldByName(QLatin1String(money))->DisplayFormat = QStringLiteral("#,###,##0.00");
    T_AR00001->FieldByName(QStringLiteral("MWSSAT"))->DisplayFormat = QStringLiteral("#,###,##0.00%");
    T_AR00001->First();
}

void TPJ_ProductAdd_Form::InsertProducts()
{
    if (!T_AR00001->Active() || T_AR00001->IsEmpty())
        return;
    QList<int> rows = Grid1View->SelectedDataSetRows();
    // The focused row stands in for a missing selection; the check above has made sure that the
    // table has rows.
    if (rows.isEmpty())
        rows << T_AR00001->CurrentRow();
    // Looked up once for its column index; the numbers of the chosen rows are then read by row and
    // column.
    const TField* key = T_AR00001->FieldByName(QStringLiteral("ARTNUM"));
    QList<int> products;
    for (int row : rows)
        products << T_AR00001->RowValue(row, key->Index()).toInt();
    // Three chosen products of which one is already in the project give "2 inserted, 1 already
    // present" in two lines. When all were added the text is empty and no box appears.
    const QString message =
        ProductAddMessage(AddProjectProducts(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, products));
    if (!message.isEmpty())
        ShowMessage(message);
    // Puts the keyboard back on the list, so the next product can be chosen without the mouse.
    Grid1View->setFocus();
}

// Returning true swallows the key, so neither the line edit nor the dialog gets it. Keys not
// listed here take the normal way through the base class.
bool TPJ_ProductAdd_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditNameFilter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Quotes are not typed into the search.
        if (key->text() == QLatin1String("'") || key->text() == QLatin1String("\""))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F6) {
            // The button reaches Search through a Guarded slot. This call comes straight from an
            // event handler, so it is wrapped here instead.
            RunGuarded([this] { Search(); });
            return true;
        }
        // Delete empties the whole search text and not just the character at the cursor, then
        // lists all active products again.
        if (key->key() == Qt::Key_F7 || key->key() == Qt::Key_Delete) {
            RunGuarded([this] {
                EditNameFilter->clear();
                Search();
            });
            return true;
        }
    }
    return TDialogForm::eventFilter(watched, event);
}

void TPJ_ProductAdd_Form::keyPressEvent(QKeyEvent* event)
{
    // Both keys end the dialog through ModalOK, as "Fertig" does, so Escape does not count as a
    // cancel. Products inserted before are already committed and stay.
    if (event->key() == Qt::Key_F8 || event->key() == Qt::Key_Escape) {
        ModalOK();
        event->accept();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

// QDialog sends accept and reject through here, so size and layout are stored whether a button or
// a key closed the dialog.
void TPJ_ProductAdd_Form::done(int result)
{
    TGlobal_Layout_Form::WriteFormSize(this, false);
    StoreGridViewLayout(Grid1View, objectName());
    TDialogForm::done(result);
}
