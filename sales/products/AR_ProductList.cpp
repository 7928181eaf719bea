/*
 * Shows the products of one table component in a banded grid and sends each command to the product
 * editor, the archive service or the list window base. The constructor sets up the table, grid,
 * menus, function panel and filter in that order and loads the rows at once when the AutoUpdate
 * setting is on. Commands arrive as anchor names in AdvFunctionPanelAnchorClick, and a double
 * click takes the same path as "Edit". HasCurrent guards whatever reads the current row, and the
 * grid is refreshed only after the editor has returned OK.
 */
#include "sales/products/AR_ProductList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "toolkit/list/UN_Clipboard.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "sales/products/AR_Product.h"
#include "sales/products/AR_ProductEdit.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListWindowTools.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The columns of the list, in their order: field, caption, shown at first.
const struct {
    const char* Field;
    const char* Caption;
    bool Shown;
} ProductColumns[] = {
    {"ARTNUM", "Lfd. Art. Nr.", false}, {"ZUONUM", "Nummer", true},
    {"ARTTXT", "Artikel", true},        {"ISACTI", "Aktiv", false},
    {"EINNET", "EK-Netto", true},       {"VERNET", "VK-Netto", true},
    {"DECKBE", "DB", true},             {"MWSSAT", "MWST-Satz", true},
    {"VERBRT", "VK-Brutto", true},      {"PGATXT", "Produktgruppe A", false},
    {"PGBTXT", "Produktgruppe B", false}, {"PGCTXT", "Produktgruppe C", false},
    {"NOTICE", "Notiz", false},         {"PICTUR", "Bild", false},
    {"CREUSR", "Angelegt von", false},  {"BEWERT", "Bewertung", true},
};

// Caption of a field, matched without regard to case. MWSBET is answered separately because it has
// a caption but no column in the grid; an unknown field gives an empty string, which
// ListTableOpened takes as "leave the label alone".
QString ProductColumnCaption(const QString& iField)
{
    for (const auto& column : ProductColumns)
        if (iField.compare(QLatin1String(column.Field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(column.Caption);
    if (iField.compare(QLatin1String("MWSBET"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MWST-Betrag");
    return {};
}

} // namespace

TAR_ProductList_Form::TAR_ProductList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("AR_ProductList_Form"));
    SetCaption(TranslateText(QStringLiteral("Artikel")));
    SetMaximized(true);

    T_AR00001 = new IBTable(this);
    T_AR00001->setObjectName(QStringLiteral("T_AR00001"));
    T_AR00001->TableName = QStringLiteral("T_AR00001");
    // The columns of its key, I_AR00001A.
    T_AR00001->IndexFieldNames = QStringLiteral("MANDAT;ARTNUM");
    DataSourceProduct = new TDataSource(T_AR00001, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;ARTNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourceProduct);
    BuildColumns();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A double click on a group row has no product behind it and is ignored.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (!index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));

    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    PopupInfo = AddListMenuItem(PopupExtras, "PopupInfo", "Notizen/Bilder");
    PopupHistory = AddListMenuItem(PopupExtras, "PopupHistory", "Historie");
    PopupExtras->addSeparator();
    PopupNewDocument = AddListMenuItem(PopupExtras, "PopupNewDocument", "Neues Dokument");
    // Both archive items depend on UserMODARC, the flag that is also passed with the folder link
    // below; the notes item stays enabled regardless.
    PopupHistory->setEnabled(UserMODARC);
    PopupNewDocument->setEnabled(UserMODARC);
    // The menu can be opened on an empty or unopened list, so these handlers ask HasCurrent before
    // they read a field.
    connect(PopupInfo, &QAction::triggered, this, Guarded([this] {
        if (HasCurrent())
            ShowInfoWindow(this, QStringLiteral("T_AR00003"), QStringLiteral("T_AR00002"), QStringLiteral("ARTNUM"),
                           FocusedNumber());
    }));
    connect(PopupHistory, &QAction::triggered, this, Guarded([this] {
        if (HasCurrent())
            Services::Archive().ShowHistory(this, T_AR00001->FieldByName(QStringLiteral("ARTTXT"))->AsString(),
                                            QStringLiteral("ART"), FocusedNumber(), -1);
    }));
    connect(PopupNewDocument, &QAction::triggered, this, Guarded([this] {
        // The write check on T_DK00001 runs only when there is a current product, since && stops
        // at the first false.
        if (HasCurrent() && !Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            Services::Archive().NewDocument(this, QStringLiteral("ART"), FocusedNumber(), QString(), -1);
    }));

    CreateFunctionPanel();
    AddRegisterLinks(true, {{"ProductToFolder", "In Sammelmappe einfügen", UserMODARC}, {"Extras", "Extras"}});
    CreateListFilter(ProductFilterItems());
    FinishListWindow(1);
    // A virtual call inside the constructor reaches this class's own override, so a class derived
    // from this one could not change the decision here.
    if (AutoUpdate())
        LoadProductList();
}

TAR_ProductList_Form::~TAR_ProductList_Form() = default;

// Creates one column for each entry of ProductColumns and then refines some of them. ARTTXT,
// ISACTI, NOTICE and BEWERT are looked up by name and used without a null check, so these entries
// have to stay in the table. Grid1View must exist before the call.
void TAR_ProductList_Form::BuildColumns()
{
    Grid1View->BeginUpdate();
    for (const auto& column : ProductColumns) {
        const QString field = QLatin1String(column.Field);
        // The column name is the view's name with the field appended, for example
        // "Grid1ViewARTNUM".
        TGridColumn* c = Grid1View->CreateColumn(Grid1View->objectName() + field, field);
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = column.Shown;
        c->Editing = false;
    }
    Grid1View->ColumnByFieldName(QStringLiteral("ARTTXT"))->Width = 220;
    TGridColumn* active = Grid1View->ColumnByFieldName(QStringLiteral("ISACTI"));
    active->Kind = TGridColumnKind::CheckBox;
    TGridColumn* notice = Grid1View->ColumnByFieldName(QStringLiteral("NOTICE"));
    notice->Kind = TGridColumnKind::RichText;
    // The rating as stars, each described as "Bewertung" and its number.
    TGridColumn* rating = Grid1View->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    rating->Width = 140;
    const QString countFormat = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    // Counts rows by ARTTXT. Groups take the same items as the footer, so both show their count in
    // one format.
    Grid1View->FooterSummaryItems = {{QStringLiteral("ARTTXT"), TGridSummaryKind::Count, countFormat}};
    Grid1View->GroupSummaryItems = Grid1View->FooterSummaryItems;
    // The two lists are plain assignments; the view is told about them once both are set.
    Grid1View->SummariesChanged();
    Grid1View->EndUpdate();
}

TCustomGridView* TAR_ProductList_Form::ListView() const { return Grid1View; }

TDataSet* TAR_ProductList_Form::ListDataSet() const { return T_AR00001; }

bool TAR_ProductList_Form::AutoUpdate() const { return SettingAutoUpdateAR_ProductList; }

QStringList TAR_ProductList_Form::FindFields() const { return {QStringLiteral("ARTNUM"), QStringLiteral("ARTTXT")}; }

QString TAR_ProductList_Form::FindDefault() const { return QStringLiteral("ARTTXT"); }

QStringList TAR_ProductList_Form::ListKeyColumns() const
{
    return {QStringLiteral("MANDAT"), QStringLiteral("ARTNUM"), QStringLiteral("ARTTXT")};
}

// Gives the fields of the opened table their captions and number formats. A field without a
// caption keeps its label, and MWSBET is treated too although the grid has no column for it.
void TAR_ProductList_Form::ListTableOpened(TDataSet* iDataSet)
{
    for (TField* field : iDataSet->Fields()) {
        if (const QString caption = ProductColumnCaption(field->FieldName); !caption.isEmpty())
            field->DisplayLabel = caption;
        // The comparisons below are case-sensitive, hence the upper case; ProductColumnCaption
        // ignores case by itself.
        const QString name = field->FieldName.toUpper();
        if (name == QLatin1String("MWSSAT"))
            field->DisplayFormat = QStringLiteral("#,###,##0.00%");
        else if (QStringList{"EINNET", "VERNET", "DECKBE", "MWSBET", "VERBRT"}.contains(name))
            field->DisplayFormat = QStringLiteral("#,###,##0.00");
    }
}

// Replaces the filter while the table is closed and filtering is off, so that the new text takes
// effect once, when the table opens. The tenant filter is handed over together with the filter
// items on every load.
void TAR_ProductList_Form::LoadProductList()
{
    TProgressBarScope bar(1, AutoUpdate());
    T_AR00001->Close();
    T_AR00001->Filtered = false;
    T_AR00001->Filter = ProductListFilter(MANDATFilter, ProductFilterItems());
    T_AR00001->Filtered = true;
    OpenListTable(T_AR00001);
    bar.NextStep();
}

// Whether a product can be read from the table. Active is tested first, so an unopened table is
// not asked whether it is empty.
bool TAR_ProductList_Form::HasCurrent() const { return T_AR00001->Active() && !T_AR00001->IsEmpty(); }

// Number in the table's current row, to be called only after HasCurrent has answered true. The
// grid allows several selected rows, but this gives one number; deleting and adding to a folder
// hand over the grid instead.
int TAR_ProductList_Form::FocusedNumber() const
{
    return T_AR00001->FieldByName(QStringLiteral("ARTNUM"))->AsInteger();
}

int TAR_ProductList_Form::OpenEditor(int iARTNUM) { return EditProductRecord(this, iARTNUM); }

void TAR_ProductList_Form::NewProduct()
{
    // Without the insert privilege the list only reads.
    if (!Global_DBFunctions_Form->IBCheckWrite(T_AR00001, true))
        return;
    // A product can be made while the list has not been loaded; the grid is then left as it is.
    if (OpenEditor(-1) == DialogResult::OK && T_AR00001->Active())
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
}

void TAR_ProductList_Form::EditProduct()
{
    if (!HasCurrent())
        return;
    // The number is read before the editor opens, and any result other than OK leaves the grid
    // unrefreshed.
    if (OpenEditor(FocusedNumber()) != DialogResult::OK)
        return;
    try {
        Global_DBFunctions_Form->IBRefreshGrid(Grid1View);
    } catch (...) {
        // The list shows what it has; the product itself is stored.
    }
}

// Single entry for commands by name. Names not handled here go on to RunListAnchor of the list
// base, so a new command of this window needs its own branch before the last else.
void TAR_ProductList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New"))
        NewProduct();
    else if (iAnchor == QLatin1String("Edit"))
        EditProduct();
    else if (iAnchor == QLatin1String("Delete")) {
        if (HasCurrent())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("ProductToFolder")) {
        if (HasCurrent())
            AddGridRecordsToFolder(this, QStringLiteral("ART"), QStringLiteral("ARTNUM"), Grid1View);
    } else if (iAnchor == QLatin1String("Extras"))
        PopupExtras->popup(QCursor::pos());
    else
        RunListAnchor(iAnchor);
}

void TAR_ProductList_Form::FormKeyDown(QKeyEvent* event)
{
    // The list's own keys come first; the form sees a key only when RunListKey did not take it.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TAR_ProductList_Form::FormClose()
{
    // CloseListWindow can refuse by returning false, and then the form's own closing does not run.
    if (CloseListWindow())
        TForm::FormClose();
}
