/*
 * Edits the columns and display options of one view, which may be a grid view, a tree list or
 * another item view. Each Show function runs the dialog with a loader that sets one of the three
 * active pointers, clears the other two and hides the pages that do not fit; ActiveColumns then
 * gives the same access to the columns for all three. RefillRows copies the columns into
 * dxMemData, and every row posted afterwards goes back to its column through RowPosted. The check
 * boxes write their options to the view at each click. Without an active view the handlers leave
 * everything as it is.
 */
#include "toolkit/edit/Global_EditFields.h"
#include "platform/forms/Guard.h"

#include "platform/ib/MemTable.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/ItemViewColumns.h"
#include "platform/grid/TreeList.h"

#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

TGlobal_EditFields_Form* Global_EditFields_Form = nullptr;

namespace {

const QString InvisibleMark = QStringLiteral("(invisible)");

// Gives the page an empty vertical layout, which AddCheck relies on. The page becomes a tab only
// when the constructor calls addTab.
QWidget* AddPage(QTabWidget* pages, const char* name)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    new QVBoxLayout(page);
    return page;
}

QCheckBox* AddCheck(QWidget* page, const char* name, const char* caption)
{
    // The captions arrive as UTF-8 bytes and hold umlauts, as in "Automatische Zeilenhöhe"; read
    // as Latin-1 they would be garbled. The object names are plain ASCII.
    auto* box = new QCheckBox(QString::fromUtf8(caption), page);
    box->setObjectName(QLatin1String(name));
    page->layout()->addWidget(box);
    return box;
}

} // namespace

TGlobal_EditFields_Form::TGlobal_EditFields_Form(QWidget* parent)
    : TGridListDialog(QStringLiteral("Global_EditFields_Form"), QStringLiteral("Ansicht anpassen"), false, parent)
{
    dxMemData->AddField(QStringLiteral("Index"), TFieldType::ftInteger);
    dxMemData->AddField(QStringLiteral("Caption"), TFieldType::ftString, 150)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    dxMemData->AddField(QStringLiteral("Edit"), TFieldType::ftString, 10)->DisplayLabel = QStringLiteral("Eingaben");
    dxMemData->AddField(QStringLiteral("Width"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Breite");
    dxMemData->AddField(QStringLiteral("Visible"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Sichtbar");
    // Index holds the column's index in the view and is how RowPosted finds the column again.
    dxMemData->KeyFields = QStringList{QStringLiteral("Index")};

    Grid1View->BeginUpdate();
    TGridColumn* caption = Grid1View->CreateColumn(QStringLiteral("Grid1ViewCaption"), QStringLiteral("Caption"));
    caption->Editing = false;
    caption->Width = 220;
    Grid1View->CreateColumn(QStringLiteral("Grid1ViewEdit"), QStringLiteral("Edit"))->Editing = false;
    TGridColumn* width = Grid1View->CreateColumn(QStringLiteral("Grid1ViewWidth"), QStringLiteral("Width"));
    width->Kind = TGridColumnKind::SpinEdit;
    width->SpinMin = 0;
    width->SpinMax = 9999;
    width->SpinIncrement = 10;
    width->SpinLargeIncrement = 100;
    TGridColumn* visible = Grid1View->CreateColumn(QStringLiteral("Grid1ViewVisible"), QStringLiteral("Visible"));
    visible->Kind = TGridColumnKind::CheckBox;
    Grid1View->EndUpdate();
    // The four columns share the dialog's width, however wide it is.
    Grid1View->SetColumnAutoWidth(true);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabFields = AddPage(PageControl, "TabFields");
    TabFields->layout()->addWidget(Grid1View);
    TabTable = AddPage(PageControl, "TabTable");
    CheckColumnAutoWidth = AddCheck(TabTable, "CheckColumnAutoWidth", "Automatische Spaltenbreite");
    CheckCellAutoHeight = AddCheck(TabTable, "CheckCellAutoHeight", "Automatische Zeilenhöhe");
    CheckGroupByBox = AddCheck(TabTable, "CheckGroupByBox", "Spalten gruppieren zeigen");
    // The stretch takes the free height, so the boxes stay together at the top of the page.
    static_cast<QVBoxLayout*>(TabTable->layout())->addStretch(1);
    TabExplorer = AddPage(PageControl, "TabExplorer");
    CheckShowGrid = AddCheck(TabExplorer, "CheckShowGrid", "Gitternetz zeigen");
    CheckShowLines = AddCheck(TabExplorer, "CheckShowLines", "Linien zeigen");
    CheckFullExpand = AddCheck(TabExplorer, "CheckFullExpand", "Beim öffnen aufklappen");
    CheckTreeCellAutoHeight = AddCheck(TabExplorer, "CheckTreeCellAutoHeight", "Automatische Zeilenhöhe");
    CheckTreeColumnAutoWidth = AddCheck(TabExplorer, "CheckTreeColumnAutoWidth", "Automatische Spaltenbreite");
    static_cast<QVBoxLayout*>(TabExplorer->layout())->addStretch(1);
    PageControl->addTab(TabFields, QStringLiteral("Felder"));
    PageControl->addTab(TabTable, QStringLiteral("Tabelle"));
    PageControl->addTab(TabExplorer, QStringLiteral("Explorer"));
    // clicked comes from the user's click or key press and not from setChecked, so a loader that
    // fills the boxes does not write to the view.
    for (QCheckBox* box : {CheckColumnAutoWidth, CheckCellAutoHeight, CheckGroupByBox})
        connect(box, &QCheckBox::clicked, this, Guarded(this, &TGlobal_EditFields_Form::GridOptionClicked));
    for (QCheckBox* box :
         {CheckShowGrid, CheckShowLines, CheckFullExpand, CheckTreeCellAutoHeight, CheckTreeColumnAutoWidth})
        connect(box, &QCheckBox::clicked, this, Guarded(this, &TGlobal_EditFields_Form::TreeOptionClicked));

    AddSelectionActions();
    // Kept in a member because ShowWidths hides the separator together with the best fit entry.
    MenuSeparator2 = PopupMenu->addSeparator();
    MenuBestFit =
        PopupMenu->addAction(QStringLiteral("Optimale Spaltenbreite"), this, &TGlobal_EditFields_Form::BestFit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(ButtonRow());
    resize(460, 420);

    FinishCreation();
    // The field list is the one page that no loader hides, so it can be the first shown for every
    // kind of view.
    PageControl->setCurrentIndex(0);
    dxMemData->Open();
}

void ShowFieldsDialog(TCustomGridView* iView, QWidget* iParent)
{
    // The form keeps the bare pointer to the view, which must therefore live until the modal run
    // ends.
    RunDialog(Global_EditFields_Form, iParent, [iView](TGlobal_EditFields_Form& f) { f.LoadGridView(iView); });
}

void ShowTreeFieldsDialog(TTreeList* iTreeList, QWidget* iParent)
{
    RunDialog(Global_EditFields_Form, iParent, [iTreeList](TGlobal_EditFields_Form& f) { f.LoadTreeList(iTreeList); });
}

void ShowItemViewFieldsDialog(QAbstractItemView* iView, QWidget* iParent)
{
    // LoadItemView looks at the real type, so a grid view or tree list passed here still gets its
    // own options page.
    RunDialog(Global_EditFields_Form, iParent, [iView](TGlobal_EditFields_Form& f) { f.LoadItemView(iView); });
}

TGlobal_EditFields_Form::~TGlobal_EditFields_Form()
{
    if (Global_EditFields_Form == this)
        Global_EditFields_Form = nullptr;
}

// Card views have no widths: the column "Breite" and the best fit go.
void TGlobal_EditFields_Form::ShowWidths(bool on)
{
    Grid1View->ColumnByName(QStringLiteral("Grid1ViewWidth"))->Visible = on;
    // Visible is a plain member that tells nobody of its change, so the view is notified
    // separately.
    Grid1View->NotifyColumnsChanged();
    MenuSeparator2->setVisible(on);
    MenuBestFit->setVisible(on);
}

// Returns the column access of the view being edited, or null when no pointer is set; RefillRows
// and RowPosted test for that. The order of the tests has no effect as long as each loader clears
// the other two pointers.
TGridColumnsHost* TGlobal_EditFields_Form::ActiveColumns() const
{
    if (iActiveGridView)
        return iActiveGridView;
    if (iActiveTreeList)
        return iActiveTreeList;
    return iActiveItemView;
}

void TGlobal_EditFields_Form::LoadGridView(TCustomGridView* iGridView)
{
    iActiveGridView = iGridView;
    iActiveTreeList = nullptr;
    iActiveItemView = nullptr;
    PageControl->setTabVisible(PageControl->indexOf(TabExplorer), false);
    const TGridViewOptions& options = iGridView->Options();
    {
        const QSignalBlocker b1(CheckColumnAutoWidth), b2(CheckCellAutoHeight), b3(CheckGroupByBox);
        CheckColumnAutoWidth->setChecked(options.ColumnAutoWidth);
        CheckCellAutoHeight->setChecked(options.CellAutoHeight);
        CheckGroupByBox->setChecked(options.GroupByBox);
    }
    // The box is offered only for a view that allows grouping. It is loaded all the same, because
    // GridOptionClicked writes it back even while it is hidden.
    CheckGroupByBox->setVisible(options.Grouping);
    const bool card = iGridView->ViewKind() == TGridViewKind::Card;
    ShowWidths(!card);
    PageControl->setTabVisible(PageControl->indexOf(TabTable), !card);
    // Comes last, since RefillRows reads the pointer set above.
    RefillRows();
}

void TGlobal_EditFields_Form::LoadTreeList(TTreeList* iTreeList)
{
    // A grid view left over here would win in ActiveColumns, which tests it first.
    iActiveGridView = nullptr;
    iActiveTreeList = iTreeList;
    iActiveItemView = nullptr;
    PageControl->setTabVisible(PageControl->indexOf(TabTable), false);
    ShowWidths(true);
    {
        const QSignalBlocker b1(CheckShowGrid), b2(CheckShowLines), b3(CheckFullExpand), b4(CheckTreeCellAutoHeight),
            b5(CheckTreeColumnAutoWidth);
        CheckTreeColumnAutoWidth->setChecked(iTreeList->ColumnAutoWidth());
        CheckTreeCellAutoHeight->setChecked(iTreeList->CellAutoHeight());
        CheckShowGrid->setChecked(iTreeList->ShowGrid());
        CheckShowLines->setChecked(iTreeList->ShowLines());
        // The tree list's Tag holds this option: 1 is on, and any other value shows as off.
        // TreeOptionClicked writes 1 or 0.
        CheckFullExpand->setChecked(iTreeList->Tag == 1);
    }
    RefillRows();
}

void TGlobal_EditFields_Form::LoadItemView(QAbstractItemView* iView)
{
    // The types with options of their own are tried first; what is neither a grid view nor a tree
    // list is treated as a plain view further down.
    if (auto* grid = dynamic_cast<TCustomGridView*>(iView)) {
        LoadGridView(grid);
        return;
    }
    if (auto* tree = qobject_cast<TTreeList*>(iView)) {
        LoadTreeList(tree);
        return;
    }
    iActiveGridView = nullptr;
    iActiveTreeList = nullptr;
    // The adapter gives a plain view the same column interface that the grid view and the tree
    // list have themselves, so the rest of the dialog needs no special path for it.
    iActiveItemView = new TItemViewColumns(iView, this);
    // A plain view has none of the view options.
    PageControl->setTabVisible(PageControl->indexOf(TabTable), false);
    PageControl->setTabVisible(PageControl->indexOf(TabExplorer), false);
    ShowWidths(true);
    RefillRows();
}

// One row per column in column order; grouped columns of a grid view and
// hidden internal columns are not listed.
void TGlobal_EditFields_Form::RefillRows()
{
    const TGridColumnsHost* columns = ActiveColumns();
    if (!columns)
        return;
    // As columns is not null, the last branch is reached only when iActiveItemView is set.
    const bool viewEditing = iActiveGridView   ? iActiveGridView->Options().Editing
                             : iActiveTreeList ? iActiveTreeList->Editing()
                                               : iActiveItemView->Editing();
    // Filling the table posts every row; with the handler still attached each Post would write the
    // row back to its column through RowPosted.
    dxMemData->AfterPost = nullptr;
    dxMemData->DisableControls();
    dxMemData->EmptyTable();
    for (const TGridColumn* c : columns->Columns()) {
        // A GroupIndex of -1 means that the column is not grouped.
        if (iActiveGridView && c->GroupIndex != -1)
            continue;
        // Both conditions must hold: a column that carries the mark but is visible is listed, so
        // it can still be hidden here.
        if (c->ShownCaption().contains(InvisibleMark) && !c->Visible)
            continue;
        dxMemData->Append();
        // The column's own index is stored because skipped columns leave gaps. Of three columns
        // with the second one grouped, the rows hold 0 and 2.
        dxMemData->FieldByName(QStringLiteral("Index"))->SetAsInteger(c->Index());
        dxMemData->FieldByName(QStringLiteral("Caption"))->SetAsString(c->ShownCaption());
        dxMemData->FieldByName(QStringLiteral("Width"))->SetAsInteger(c->Width);
        dxMemData->FieldByName(QStringLiteral("Visible"))
            ->SetAsString(c->Visible ? QStringLiteral("T") : QStringLiteral("F"));
        // The row says yes only if both the column and the whole view accept input; a view closed
        // to editing gives no for every column.
        dxMemData->FieldByName(QStringLiteral("Edit"))->SetAsString(c->Editing && viewEditing ? iLnYes : iLnNo);
        dxMemData->Post();
    }
    dxMemData->First();
    dxMemData->EnableControls();
    // Attached only now that all rows are in, so from here on a post is a change to be passed on.
    dxMemData->AfterPost = [this](TDataSet*) { RowPosted(); };
}

void TGlobal_EditFields_Form::RowPosted()
{
    TGridColumnsHost* columns = ActiveColumns();
    // The host is asked for the column anew at each post, and an index it answers with null
    // changes nothing.
    TGridColumn* c = columns ? columns->Column(dxMemData->FieldByName(QStringLiteral("Index"))->AsInteger()) : nullptr;
    if (!c)
        return;
    // A card view keeps its widths: the width column is hidden for it, so the user has not chosen
    // the number in the row.
    if (!iActiveGridView || iActiveGridView->ViewKind() != TGridViewKind::Card)
        c->Width = dxMemData->FieldByName(QStringLiteral("Width"))->AsInteger();
    // Only the text "T" shows the column; any other text, an empty one included, hides it.
    c->Visible = dxMemData->FieldByName(QStringLiteral("Visible"))->AsString() == QLatin1String("T");
    c->Changed();
}

void TGlobal_EditFields_Form::GridOptionClicked()
{
    if (!iActiveGridView)
        return;
    // Starts from the view's present options, so those without a box here, such as Sorting and
    // Editing, pass through unchanged.
    TGridViewOptions options = iActiveGridView->Options();
    options.ColumnAutoWidth = CheckColumnAutoWidth->isChecked();
    options.CellAutoHeight = CheckCellAutoHeight->isChecked();
    options.GroupByBox = CheckGroupByBox->isChecked();
    iActiveGridView->SetOptions(options);
}

// Writes all five options at every click, without asking which box was clicked. The boxes not
// touched still hold the values loaded by LoadTreeList or clicked since.
void TGlobal_EditFields_Form::TreeOptionClicked()
{
    if (!iActiveTreeList)
        return;
    iActiveTreeList->SetColumnAutoWidth(CheckTreeColumnAutoWidth->isChecked());
    iActiveTreeList->SetCellAutoHeight(CheckTreeCellAutoHeight->isChecked());
    iActiveTreeList->SetShowGrid(CheckShowGrid->isChecked());
    iActiveTreeList->SetShowLines(CheckShowLines->isChecked());
    iActiveTreeList->Tag = CheckFullExpand->isChecked() ? 1 : 0;
}

void TGlobal_EditFields_Form::SetVisible(const QString& iVisible)
{
    // The callback ignores the text it is given and answers every call with iVisible, so all rows
    // walked get the same mark.
    WalkVisibleRows([iVisible](const QString&) { return iVisible; });
}

void TGlobal_EditFields_Form::BestFit()
{
    if (iActiveGridView) {
        // With automatic width on, the columns are stretched or squeezed to share the view's
        // width, and fitted widths would not last. It is therefore switched off before the fit.
        if (iActiveGridView->Options().ColumnAutoWidth) {
            iActiveGridView->SetColumnAutoWidth(false);
            // The box must follow the view: left ticked, it would make the next click on any table
            // option switch the automatic width on again through GridOptionClicked.
            const QSignalBlocker block(CheckColumnAutoWidth);
            CheckColumnAutoWidth->setChecked(false);
        }
        iActiveGridView->ApplyBestFit();
    } else if (iActiveTreeList) {
        iActiveTreeList->ApplyBestFit();
    } else if (iActiveItemView) {
        iActiveItemView->ApplyBestFit();
    }
    // The fit has changed the widths in the view, not in the table, so the rows are read again.
    // This also makes the first row current.
    RefillRows();
}
