/*
 * Shows one record turned on its side: the columns of a grid view, tree list or other item view
 * become rows of a memory table, with caption, value and visibility. The Show functions run the
 * dialog with a function that calls a Load method, which notes the source and has RefillRows build
 * the rows. ActiveColumns gives one column host for the three kinds of source. A posted row goes
 * the other way: RowPosted finds the column by the row's Index and sets its visibility. RefillRows
 * takes that handler off while it writes rows itself.
 */
#include "toolkit/edit/Global_EditRecord.h"

#include "platform/ib/MemTable.h"
#include "toolkit/edit/Global_CustomDraw.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/ItemViewColumns.h"
#include "platform/grid/TreeList.h"

#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

TGlobal_EditRecord_Form* Global_EditRecord_Form = nullptr;

void ShowRecordDialog(TCustomGridView* iView, QWidget* iParent)
{
    RunDialog(Global_EditRecord_Form, iParent, [iView](TGlobal_EditRecord_Form& f) { f.LoadGridView(iView); });
}

void ShowTreeRecordDialog(TTreeList* iTreeList, QWidget* iParent)
{
    RunDialog(Global_EditRecord_Form, iParent, [iTreeList](TGlobal_EditRecord_Form& f) { f.LoadTreeList(iTreeList); });
}

void ShowItemViewRecordDialog(QAbstractItemView* iView, QWidget* iParent)
{
    RunDialog(Global_EditRecord_Form, iParent, [iView](TGlobal_EditRecord_Form& f) { f.LoadItemView(iView); });
}

namespace {

const QString InvisibleMark = QStringLiteral("(invisible)");
// Both the size of the Value field and the length to which RefillRows cuts the texts, so that the
// two agree.
constexpr int ValueLength = 200;

// The value column: a row whose column is a bar or circle graph shows the
// cell painter's graph instead of its text.
class TRecordValueDelegate : public QStyledItemDelegate {
public:
    TRecordValueDelegate(TMemTable* rows, QObject* parent) : QStyledItemDelegate(parent), m_rows(rows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Whether a graph is drawn depends on the column's name, which is not in this cell: the
        // dataset row leads to the FieldName value of the same record in m_rows.
        const int row = index.data(GridRole::DataSetRow).toInt();
        const QString text = index.data().toString();
        TGlobal_CustomDraw_Form* service = Global_CustomDraw_Form;
        const TField* name = m_rows->FindField(QStringLiteral("FieldName"));
        const QString fieldName = name && row >= 0 ? m_rows->RowValue(row, name->Index()).toString() : QString();
        const bool bar = fieldName.contains(QLatin1String("BarGraph"));
        const bool circle = fieldName.contains(QLatin1String("CircleGraph"));
        // Plain text is drawn when there is no cell painter, for an empty value and for a name
        // with neither mark. A name with both marks is drawn as a bar.
        if (!service || text.isEmpty() || (!bar && !circle)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor color = opt.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        const QColor fontColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (bar)
            service->DrawBarGraph(opt.widget, painter, opt.rect, text, text, color, opt.font, fontColor, fieldName, 1,
                                  true);
        else
            service->DrawCircleGraph(opt.widget, painter, opt.rect, text, color, 1, true, true);
    }

private:
    TMemTable* m_rows;
};

} // namespace

TGlobal_EditRecord_Form::TGlobal_EditRecord_Form(QWidget* parent)
    : TGridListDialog(QStringLiteral("Global_EditRecord_Form"), QStringLiteral("Datensatz"), true, parent)
{
    dxMemData->AddField(QStringLiteral("Index"), TFieldType::ftInteger);
    // Holds the column's Name(), not the name of its dataset field; the delegate looks for the
    // graph marks in it.
    dxMemData->AddField(QStringLiteral("FieldName"), TFieldType::ftString, 50);
    dxMemData->AddField(QStringLiteral("Caption"), TFieldType::ftString, 100)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    dxMemData->AddField(QStringLiteral("Value"), TFieldType::ftString, ValueLength)->DisplayLabel =
        QStringLiteral("Wert");
    dxMemData->AddField(QStringLiteral("Visible"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Sichtbar");
    dxMemData->KeyFields = QStringList{QStringLiteral("Index")};

    Grid1View->BeginUpdate();
    TGridColumn* caption = Grid1View->CreateColumn(QStringLiteral("Grid1ViewCaption"), QStringLiteral("Caption"));
    caption->Editing = false;
    caption->Width = 160;
    TGridColumn* value = Grid1View->CreateColumn(QStringLiteral("Grid1ViewValue"), QStringLiteral("Value"));
    value->Editing = false;
    value->Kind = TGridColumnKind::Memo;
    value->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    value->Width = 220;
    TGridColumn* visible = Grid1View->CreateColumn(QStringLiteral("Grid1ViewVisible"), QStringLiteral("Visible"));
    visible->Kind = TGridColumnKind::CheckBox;
    Grid1View->EndUpdate();
    Grid1View->SetCellAutoHeight(true);
    // A view does not take ownership of its delegate, so Grid1View is also made the delegate's
    // parent.
    Grid1View->setItemDelegateForColumn(value->Index(), new TRecordValueDelegate(dxMemData, Grid1View));

    PopupMenu->addSeparator();
    MenuShowAll = PopupMenu->addAction(QStringLiteral("Unsichtbare Spalten einblenden"), this, [this] {
        // Qt has already toggled the check mark when this runs; setting it from iShowAllColumns
        // keeps the two equal. The list is refilled because the flag decides which hidden columns
        // get a row.
        iShowAllColumns = !iShowAllColumns;
        MenuShowAll->setChecked(iShowAllColumns);
        RefillRows();
    });
    MenuShowAll->setCheckable(true);
    MenuShowAll->setChecked(iShowAllColumns);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid1View, 1);
    layout->addLayout(ButtonRow());
    resize(460, 420);

    FinishCreation();
    dxMemData->Open();
}

TGlobal_EditRecord_Form::~TGlobal_EditRecord_Form()
{
    if (Global_EditRecord_Form == this)
        Global_EditRecord_Form = nullptr;
}

void TGlobal_EditRecord_Form::LoadGridView(TCustomGridView* ActiveGridView)
{
    // The other two sources are cleared because ActiveColumns and RefillRows take the first one
    // that is not null; one left over from an earlier load could win over the new one.
    iGridView = ActiveGridView;
    iTreeList = nullptr;
    iItemView = nullptr;
    RefillRows();
}

void TGlobal_EditRecord_Form::LoadTreeList(TTreeList* ActiveTreeList)
{
    iGridView = nullptr;
    iTreeList = ActiveTreeList;
    iItemView = nullptr;
    RefillRows();
}

void TGlobal_EditRecord_Form::LoadItemView(QAbstractItemView* ActiveView)
{
    // Grid views and tree lists go to their own methods, since RefillRows treats them differently:
    // group rows and grouped columns for the one, trimmed texts for the other. Any other view is
    // wrapped as a column host further down.
    if (auto* grid = dynamic_cast<TCustomGridView*>(ActiveView)) {
        LoadGridView(grid);
        return;
    }
    if (auto* tree = qobject_cast<TTreeList*>(ActiveView)) {
        LoadTreeList(tree);
        return;
    }
    iGridView = nullptr;
    iTreeList = nullptr;
    iItemView = new TItemViewColumns(ActiveView, this);
    RefillRows();
}

TGridColumnsHost* TGlobal_EditRecord_Form::ActiveColumns() const
{
    if (iGridView)
        return iGridView;
    if (iTreeList)
        return iTreeList;
    return iItemView;
}

QString TGlobal_EditRecord_Form::ValueOf(const TGridColumn* column, int dataSetRow) const
{
    const TField* field = column->Field();
    if (dataSetRow < 0 || !field)
        return {};
    const QString text = column->ReadableText(field->DataSet()->RowValue(dataSetRow, field->Index()));
    // Texts of a tree list lose the blanks at both ends, those of other sources stay as they are.
    return iTreeList ? text.trimmed() : text;
}

void TGlobal_EditRecord_Form::RefillRows()
{
    const TGridColumnsHost* columns = ActiveColumns();
    // Past this check iItemView is set whenever the other two are null, which the last branch of
    // the row choice below relies on.
    if (!columns)
        return;
    // The focused record; a group row shows no values.
    const int row = iGridView   ? (iGridView->FocusedIsGroupRow() ? -1 : iGridView->FocusedDataSetRow())
                    : iTreeList ? iTreeList->FocusedDataSetRow()
                                : iItemView->FocusedDataSetRow();
    // Each Post in the loop would otherwise run RowPosted, which writes the visibility back to the
    // column and reports a change although the user made none.
    dxMemData->AfterPost = nullptr;
    dxMemData->DisableControls();
    dxMemData->EmptyTable();
    for (const TGridColumn* c : columns->Columns()) {
        // A column the grid is grouped by gets no row: -1 means not grouped, so a column with
        // GroupIndex 0 is skipped.
        if (iGridView && c->GroupIndex != -1)
            continue;
        // Visible columns always pass. A hidden "Preis" is listed while iShowAllColumns is on and
        // skipped while it is off; a hidden "Id (invisible)" is skipped either way.
        if (!c->Visible && (c->ShownCaption().contains(InvisibleMark) || !iShowAllColumns))
            continue;
        dxMemData->Append();
        // The link back to the column for RowPosted. It is not the row number, as skipped columns
        // leave gaps: of columns 0, 1 and 2 with 1 grouped, the two rows carry 0 and 2.
        dxMemData->FieldByName(QStringLiteral("Index"))->SetAsInteger(c->Index());
        dxMemData->FieldByName(QStringLiteral("FieldName"))->SetAsString(c->Name());
        dxMemData->FieldByName(QStringLiteral("Caption"))->SetAsString(c->ShownCaption());
        dxMemData->FieldByName(QStringLiteral("Visible"))
            ->SetAsString(c->Visible ? QStringLiteral("T") : QStringLiteral("F"));
        // A plain view over a model of its own shows its cells' texts.
        const QString value = iItemView && !iItemView->ColumnDataSet() ? iItemView->FocusedText(c) : ValueOf(c, row);
        // A text of 250 characters keeps its first 200.
        dxMemData->FieldByName(QStringLiteral("Value"))->SetAsString(value.left(ValueLength));
        dxMemData->Post();
    }
    dxMemData->First();
    dxMemData->EnableControls();
    // Set again only after the last row is written, so from here on a post changes the source's
    // column.
    dxMemData->AfterPost = [this](TDataSet*) { RowPosted(); };
}

void TGlobal_EditRecord_Form::RowPosted()
{
    TGridColumnsHost* columns = ActiveColumns();
    TGridColumn* c = columns ? columns->Column(dxMemData->FieldByName(QStringLiteral("Index"))->AsInteger()) : nullptr;
    if (!c)
        return;
    // Any text other than "T" hides the column.
    c->Visible = dxMemData->FieldByName(QStringLiteral("Visible"))->AsString() == QLatin1String("T");
    c->Changed();
    // With hidden columns not listed, the row just posted leaves the table; the column itself
    // stays, merely hidden. With them listed, the row remains and its box can be ticked again.
    if (!c->Visible && !iShowAllColumns)
        dxMemData->Delete();
}
