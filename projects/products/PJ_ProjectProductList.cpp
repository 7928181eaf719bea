/*
 * Lists the product lines of one project in a banded grid and offers to insert, edit and delete
 * them. ShowProjectProducts creates the form, LoadPRJNUM keeps the project number and LoadList
 * opens the table for it; the picker and the line editor are given the same number. Quantities and
 * the net sales price can also be typed in the grid. Commands come from the function panel or the
 * keyboard, and those not handled here go on to the shared list functions. Closing runs through
 * done, which first settles a row still being edited.
 */
#include "projects/products/PJ_ProjectProductList.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "projects/products/PJ_ProductAdd.h"
#include "projects/products/PJ_Products.h"
#include "projects/products/PJ_ProjectProductEdit.h"
#include "projects/project/PJ_ProjectValues.h"

#include <QKeyEvent>

using namespace kc::projects;

namespace {

// One grid column as the constructor creates it. The order of the table below is the order of
// creation.
struct TProductLineColumn {
    // Also the end of the column's object name; a name containing "BarGraph" gets its cells
    // painted as bars.
    const char* Field;
    const char* Caption;
    bool Shown;
    // Index into Grid1View->Bands: 0 is the fixed band with the product's identity, 1 holds the
    // figures and product groups.
    int Band;
    // Allows typing in the cell. It has to agree with LoadList, which leaves only the same three
    // fields writable.
    bool Editing;
};
const TProductLineColumn ProductLineColumns[] = {
    {"ARTNUM", "Lfd. Art. Nr.", false, 0, false},
    {"ZUONUM", "Nummer", true, 0, false},
    {"ARTTXT", "Artikel", true, 0, false},
    {"ISACTI", "Aktiv", false, 0, false},
    {"PLN_MENGEN", "Plan Menge", true, 1, true},
    {"IST_MENGEN", "Ist Menge", true, 1, true},
    {"ABW_MENGEN", "Abweichung Menge", false, 1, false},
    {"PZT_MENGEN_BarGraphNeg", "Abweichung Menge in % (Grafik)", false, 1, false},
    {"EINNET", "EK-Netto", false, 1, false},
    {"VERNET", "VK-Netto", true, 1, true},
    {"DECKBE", "DB", false, 1, false},
    {"PLN_VERNET", "Plan VK-Netto", true, 1, false},
    {"IST_VERNET", "Ist VK-Netto", true, 1, false},
    {"ABW_VERNET", "Abweichung VK-Netto", false, 1, false},
    {"PZT_VERNET_BarGraphNeg", "Abweichung VK-Netto in % (Grafik)", true, 1, false},
    {"PGATXT", "Produktgruppe A", true, 1, false},
    {"PGBTXT", "Produktgruppe B", true, 1, false},
    {"PGCTXT", "Produktgruppe C", false, 1, false}};

// Used for adding the calculated fields, for calculating them and for their format in LoadList, so
// the three cannot drift apart. For MENGEN, LoadList expects a field PZT_MENGEN_BarGraphNeg.
const QStringList ProductLineMeasures = {QStringLiteral("MENGEN"), QStringLiteral("VERNET")};

} // namespace

TPJ_ProjectProductList_Form::TPJ_ProjectProductList_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("PJ_ProjectProductList_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Artikel")));
    resize(900, 480);

    T_PJ00040 = new IBTable(this);
    T_PJ00040->setObjectName(QStringLiteral("T_PJ00040"));
    T_PJ00040->TableName = QStringLiteral("T_PJ00040");
    // The calculated fields are added before the grid columns that refer to them by name.
    AddProjectDeviationFields(T_PJ00040, ProductLineMeasures);
    T_PJ00040->OnCalcFields = [](TDataSet* ds) { CalcProjectDeviationFields(ds, ProductLineMeasures); };
    // The amounts the database derives show at once: the posted row is read
    // again (the list is not: the cursor stays on the cell it went to).

    BuildListLayout(0);
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;ARTNUM");
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(new TDataSource(T_PJ00040, this));
    // Both bands must exist before the loop below assigns columns to them by index.
    Grid1View->Bands = {TGridBand{}, TGridBand{}};
    Grid1View->Bands[0].Fixed = true;
    Grid1View->BeginUpdate();
    for (const TProductLineColumn& column : ProductLineColumns) {
        TGridColumn* c = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(column.Field),
                                                 QLatin1String(column.Field));
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = column.Shown;
        c->BandIndex = column.Band;
        c->Editing = column.Editing;
        c->Width = column.Band == 0 ? 120 : 95;
        if (c->FieldName.contains(QLatin1String("BarGraph")))
            c->Painting = int(TCellPainting::BarGraph);
    }
    Grid1View->ColumnByFieldName(QStringLiteral("ISACTI"))->Painting = int(TCellPainting::CheckBox);
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("ZUONUM")), TGridSortOrder::Ascending);
    Grid1View->FooterSummaryItems = {{QStringLiteral("ARTTXT"), TGridSummaryKind::Count,
                                      TranslateText(QStringLiteral("Anzahl: #,###,##0"))}};
    for (const char* sum : {"PLN_MENGEN", "IST_MENGEN", "ABW_MENGEN", "PLN_VERNET", "IST_VERNET", "ABW_VERNET"})
        Grid1View->FooterSummaryItems.append({QLatin1String(sum), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
                // In an editable cell the double click is left to the cell itself; elsewhere in a
                // product row it opens the line editor. Group headers do neither.
                if (!index.data(GridRole::GroupRow).toBool() && !(index.flags() & Qt::ItemIsEditable))
                    EditProduct();
            }));

    CreateFunctionPanel();
    // The third entry of each link is the name AdvFunctionPanelAnchorClick receives, so renaming
    // Insert, Edit or Delete means changing it there too. Print and Export are tied to UserRIGEXP.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"},
                                {"Bearbeiten", 8, "Insert", "Einfügen"},
                                {"Bearbeiten", 9, "Edit", "Ändern"},
                                {"Bearbeiten", 10, "Delete", "Löschen"},
                                {"Fenster", 12, "Exit", "Schliessen"}});
    FinishListWindow(1);
}

TPJ_ProjectProductList_Form::~TPJ_ProjectProductList_Form() = default;

TCustomGridView* TPJ_ProjectProductList_Form::ListView() const { return Grid1View; }

TDataSet* TPJ_ProjectProductList_Form::ListDataSet() const { return T_PJ00040; }

// Asked before actions that need a current row. The table may still be closed when LoadList had no
// connection to work with.
bool TPJ_ProjectProductList_Form::HasRows() const { return T_PJ00040->Active() && !T_PJ00040->IsEmpty(); }

void TPJ_ProjectProductList_Form::LoadPRJNUM(int iPRJNUM, const QString& iCaption)
{
    iActivePRJNUM = iPRJNUM;
    iActiveCaption = iCaption;
    // Without a caption the title from the constructor stays.
    if (!iCaption.isEmpty())
        setWindowTitle(ProductListCaption(iCaption));
    LoadList();
}

void TPJ_ProjectProductList_Form::LoadList()
{
    if (!MainConnector.Transaction || !Global_DBFunctions_Form)
        return;
    // Stays in effect to the end of the method, so the formats and write locks below are set under
    // it as well.
    const TControlsOff off(T_PJ00040);
    T_PJ00040->Close();
    T_PJ00040->Database = MainConnector.Database;
    T_PJ00040->Transaction = MainConnector.Transaction;
    T_PJ00040->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = %1").arg(iActivePRJNUM);
    T_PJ00040->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_PJ00040);
    // Switches typing for the grid as a whole; the flags below then narrow a writable table down
    // to three fields.
    Grid1View->SetEditing(!T_PJ00040->ReadOnly);
    for (TField* f : T_PJ00040->Fields()) {
        if (f->DataType != TFieldType::ftString)
            f->DisplayFormat = QStringLiteral("#,###,##0.00");
        // Locks each field but the two quantities and the net sales price, so amounts such as
        // PLN_VERNET cannot be typed over.
        f->ReadOnly = f->FieldName != QLatin1String("PLN_MENGEN") && f->FieldName != QLatin1String("IST_MENGEN")
                      && f->FieldName != QLatin1String("VERNET");
    }
    // Has to follow the loop above, which gave these percentage fields the plain two-decimal
    // format.
    for (const QString& m : ProductLineMeasures)
        T_PJ00040->FieldByName(QStringLiteral("PZT_") + m + QStringLiteral("_BarGraphNeg"))->DisplayFormat =
            QStringLiteral("#,###,##0.0 %");
}

void TPJ_ProjectProductList_Form::InsertProducts()
{
    // Checked before the picker opens, so nobody chooses products that could not be written.
    if (!Global_DBFunctions_Form->IBCheckWrite(T_PJ00040, true))
        return;
    {
        // The inner block destroys the picker before the list is refreshed. The picker commits its
        // lines itself, so the refresh runs however it was closed.
        TPJ_ProductAdd_Form picker(this);
        picker.LoadPRJNUM(iActivePRJNUM);
        picker.exec();
    }
    Global_DBFunctions_Form->DBRefreshView(T_PJ00040);
}

void TPJ_ProjectProductList_Form::EditProduct()
{
    if (!HasRows())
        return;
    // The editor stores each field by itself and reports nothing back, so the grid is refreshed
    // after every visit.
    ShowProjectProductLine(this, iActivePRJNUM, T_PJ00040->FieldByName(QStringLiteral("ARTNUM"))->AsInteger());
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TPJ_ProjectProductList_Form::DeleteProducts()
{
    if (HasRows())
        Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
}

void TPJ_ProjectProductList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Only the three commands that change product lines are handled here; any other name goes to
    // RunListAnchor.
    if (iAnchor == QLatin1String("Insert"))
        InsertProducts();
    else if (iAnchor == QLatin1String("Edit"))
        EditProduct();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteProducts();
    else
        RunListAnchor(iAnchor);
}

void TPJ_ProjectProductList_Form::keyPressEvent(QKeyEvent* event)
{
    // F5 is taken before RunListKey sees it and does the same as the "Einfügen" link.
    if (event->key() == Qt::Key_F5) {
        RunGuarded([this] { InsertProducts(); });
        event->accept();
        return;
    }
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TPJ_ProjectProductList_Form::done(int result)
{
    // A row the database refuses keeps the window open with what was typed.
    if (T_PJ00040->Active() && !Global_DBFunctions_Form->DBCheckTableState(T_PJ00040))
        return;
    // Reached only with the edited row settled. The refusal above returns without calling the base
    // method, and since that call is what ends exec, the dialog goes on running.
    CloseListWindow();
    TDialogForm::done(result);
}

// Blocks until the list is closed; the form and its table are destroyed on return.
void ShowProjectProducts(QWidget* iParent, int iPRJNUM, const QString& iCaption)
{
    TPJ_ProjectProductList_Form form(iParent);
    form.LoadPRJNUM(iPRJNUM, iCaption);
    form.exec();
}
