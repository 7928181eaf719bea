/*
 * Lists the series and the data groups of a chart view in two memory tables and carries changes of
 * visibility and order straight back to the view. Refill fills a table together with its list of
 * items, m_series or m_groups; the field Number of a row is the position in that list and leads
 * back to the item. A row posted by the user reaches the item through AfterPost and RowPosted,
 * while MoveFocused exchanges the indexes of two items. Refill and MoveFocused post rows
 * themselves and so detach AfterPost first and attach it again at the end.
 */
#include "toolkit/edit/Global_EditChartView.h"

#include "core/layout/Global_Layout.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

TGlobal_EditChartView_Form* Global_EditChartView_Form = nullptr;

namespace {

const QString InvisibleMark = QStringLiteral("(invisible)");
const QString ActiveTab = QStringLiteral("ActiveTab");

// The fields of a list and its columns: the index hidden and sorting the
// list, the text read-only, "Sichtbar" a check box.
void MakeList(TMemTable* table, TGridTableView* view, const QString& name, TGridSortOrder order)
{
    table->AddField(QStringLiteral("Number"), TFieldType::ftInteger);
    table->AddField(QStringLiteral("Index"), TFieldType::ftInteger)->DisplayLabel = QStringLiteral("Index (invisible)");
    table->AddField(QStringLiteral("DisplayText"), TFieldType::ftString, 150)->DisplayLabel =
        QStringLiteral("Bezeichnung");
    table->AddField(QStringLiteral("Visible"), TFieldType::ftString, 1)->DisplayLabel = QStringLiteral("Sichtbar");
    table->KeyFields = QStringList{QStringLiteral("Index")};
    view->setObjectName(name);
    view->BeginUpdate();
    TGridColumn* index = view->CreateColumn(name + QStringLiteral("Index"), QStringLiteral("Index"));
    index->Visible = false;
    index->SortOrder = order;
    index->SortIndex = 0;
    TGridColumn* text = view->CreateColumn(name + QStringLiteral("DisplayText"), QStringLiteral("DisplayText"));
    text->Editing = false;
    text->Width = 220;
    view->CreateColumn(name + QStringLiteral("Visible"), QStringLiteral("Visible"))->Kind = TGridColumnKind::CheckBox;
    view->EndUpdate();
    TGridViewOptions options = view->Options();
    options.ColumnAutoWidth = true;
    // Sorting or grouping by the user would replace the order by index, on which the meaning of up
    // and down in MoveFocused rests.
    options.Sorting = false;
    options.Grouping = false;
    view->SetOptions(options);
}

QWidget* AddPage(QTabWidget* pages, const char* name, const char* caption, QWidget* list)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    (new QVBoxLayout(page))->addWidget(list);
    pages->addTab(page, QString::fromUtf8(caption));
    return page;
}

int IntOf(TMemTable* table, const char* field) { return table->FieldByName(QLatin1String(field))->AsInteger(); }

} // namespace

TGlobal_EditChartView_Form::TGlobal_EditChartView_Form(QWidget* parent)
    : TGridListDialog(QStringLiteral("Global_EditChartView_Form"), QStringLiteral("Ansicht anpassen"), false, parent)
{
    // The sort orders given here, descending for the series and ascending for the groups, must
    // match the sign that MoveFocused chooses for each list.
    MakeList(dxMemData, Grid1View, QStringLiteral("Grid1View"), TGridSortOrder::Descending);
    dxMemData2 = new TMemTable(this);
    dxMemData2->setObjectName(QStringLiteral("dxMemData2"));
    dxMemDataSource2 = new TDataSource(dxMemData2, this);
    Grid2View = new TGridTableView(this);
    Grid2View->SetDataSource(dxMemDataSource2);
    MakeList(dxMemData2, Grid2View, QStringLiteral("Grid2View"), TGridSortOrder::Ascending);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSeries = AddPage(PageControl, "TabSeries", "Reihen", Grid1View);
    TabGroups = AddPage(PageControl, "TabGroups", "Gruppen", Grid2View);

    ButtonUp = new QPushButton(QStringLiteral("Nach oben"), this);
    ButtonUp->setObjectName(QStringLiteral("ButtonUp"));
    // An auto-default button in a dialog takes the Enter key while it has the focus; this turns
    // that off.
    ButtonUp->setAutoDefault(false);
    connect(ButtonUp, &QPushButton::clicked, this, Guarded([this] { MoveFocused(-1); }));
    ButtonDown = new QPushButton(QStringLiteral("Nach unten"), this);
    ButtonDown->setObjectName(QStringLiteral("ButtonDown"));
    ButtonDown->setAutoDefault(false);
    connect(ButtonDown, &QPushButton::clicked, this, Guarded([this] { MoveFocused(1); }));
    ButtonRow()->insertWidget(1, ButtonUp);
    ButtonRow()->insertWidget(2, ButtonDown);
    AddSelectionActions();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(ButtonRow());
    resize(420, 400);

    FinishCreation();
    // The columns must exist by now, since the stored layout is applied to them. The method done
    // stores the same view under the same name.
    RestoreGridViewLayout(Grid2View, objectName());
    SetColumnCaptions(Grid2View);
    {
        const auto reg = OpenRegistry();
        const int tab = ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), ActiveTab, 0);
        // With two tabs only 0 and 1 are accepted; a stored 2 or -1 selects the first tab.
        PageControl->setCurrentIndex(tab >= 0 && tab < PageControl->count() ? tab : 0);
    }
    dxMemData->Open();
    dxMemData2->Open();
}

void ShowChartViewDialog(TGridChartView* iChartView, QWidget* iParent)
{
    RunDialog(Global_EditChartView_Form, iParent,
              [iChartView](TGlobal_EditChartView_Form& f) { f.LoadChartView(iChartView); });
}

TGlobal_EditChartView_Form::~TGlobal_EditChartView_Form()
{
    if (Global_EditChartView_Form == this)
        Global_EditChartView_Form = nullptr;
}

// Stores the tab and the group list's layout and closes the group table before the base class ends
// the dialog.
void TGlobal_EditChartView_Form::done(int result)
{
    hide();
    {
        const auto reg = OpenRegistry();
        // For a chart whose group tab was hidden this writes 0, because LoadChartView has switched
        // to the series tab.
        WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), ActiveTab, PageControl->currentIndex());
        CloseRegistry(*reg);
    }
    StoreGridViewLayout(Grid2View, objectName());
    dxMemData2->Close();
    TGridListDialog::done(result);
}

// ShownGrid, ShownTable and MoveFocused all ask this one test, so grid, table and item list belong
// together.
bool TGlobal_EditChartView_Form::SeriesShown() const { return PageControl->currentWidget() != TabGroups; }

TGridTableView* TGlobal_EditChartView_Form::ShownGrid() const { return SeriesShown() ? Grid1View : Grid2View; }

TMemTable* TGlobal_EditChartView_Form::ShownTable() const { return SeriesShown() ? dxMemData : dxMemData2; }

void TGlobal_EditChartView_Form::LoadChartView(TGridChartView* iChartView)
{
    // Must come before the two Refill calls, which ask this view for the index of each item.
    iActiveChartView = iChartView;
    Refill(dxMemData, m_series, iChartView->Series());
    Refill(dxMemData2, m_groups, iChartView->DataGroups());
    // What counts is the rows listed, not the groups of the view: groups that all carry the
    // invisible mark hide the tab too. The series tab is selected first, so that the hidden page
    // is not the current one.
    if (dxMemData2->RecordCount() == 0) {
        PageControl->setCurrentWidget(TabSeries);
        PageControl->setTabVisible(PageControl->indexOf(TabGroups), false);
    }
}

void TGlobal_EditChartView_Form::Refill(TMemTable* table, QList<QPointer<TGridColumn>>& items,
                                        const QList<TGridColumn*>& viewItems)
{
    // With the handler attached, each Post below would run RowPosted and write the row just read
    // back to its item.
    AttachAfterPost(table, false);
    table->DisableControls();
    table->EmptyTable();
    items.clear();
    for (TGridColumn* item : viewItems) {
        // The item joins the list before the test for the mark, so unlisted items use up a number
        // as well. Of three items with the second one marked, the rows get the numbers 0 and 2.
        items << item;
        if (item->ShownCaption().contains(InvisibleMark))
            continue;
        table->Append();
        table->FieldByName(QStringLiteral("Number"))->SetAsInteger(int(items.size()) - 1);
        table->FieldByName(QStringLiteral("Index"))->SetAsInteger(iActiveChartView->ItemIndex(item));
        table->FieldByName(QStringLiteral("DisplayText"))->SetAsString(item->ShownCaption());
        table->FieldByName(QStringLiteral("Visible"))
            ->SetAsString(item->Visible ? QStringLiteral("T") : QStringLiteral("F"));
        table->Post();
    }
    table->First();
    table->EnableControls();
    AttachAfterPost(table, true);
}

void TGlobal_EditChartView_Form::AttachAfterPost(TMemTable* table, bool on)
{
    if (!on) {
        table->AfterPost = nullptr;
        return;
    }
    // The reference names the member list itself, so the handler sees what the list holds when a
    // row is posted and not a copy from now.
    const QList<QPointer<TGridColumn>>& items = table == dxMemData ? m_series : m_groups;
    table->AfterPost = [this, &items](TDataSet* ds) { RowPosted(static_cast<TMemTable*>(ds), items); };
}

void TGlobal_EditChartView_Form::RowPosted(TMemTable* table, const QList<QPointer<TGridColumn>>& items)
{
    // A number outside the list gives a null pointer, and so does an item that has been deleted
    // since; the row then changes nothing.
    TGridColumn* item = items.value(IntOf(table, "Number"));
    if (!item)
        return;
    item->Visible = table->FieldByName(QStringLiteral("Visible"))->AsString() == QLatin1String("T");
    item->Changed();
}

// The series list shows the highest index on top, the group list the
// lowest: a line goes up to the next higher series or the next lower group.
// The item takes its listed neighbour's place and the neighbour the item's,
// so that unlisted items keep theirs. Then every row takes its item's index
// again and the moved row stays focused.
void TGlobal_EditChartView_Form::MoveFocused(int step)
{
    const bool series = SeriesShown();
    TMemTable* table = series ? dxMemData : dxMemData2;
    const QList<QPointer<TGridColumn>>& items = series ? m_series : m_groups;
    if (!iActiveChartView || !table->Active() || table->RecordCount() == 0)
        return;
    // Up (-1) becomes +1 for the series, which looks for a higher index, and stays -1 for the
    // groups, which looks for a lower one.
    const int indexStep = series ? -step : step;
    const int number = IntOf(table, "Number");
    const int index = IntOf(table, "Index");
    const int indexField = table->FieldByName(QStringLiteral("Index"))->Index();
    const int numberField = table->FieldByName(QStringLiteral("Number"))->Index();
    int neighbour = -1;
    int neighbourIndex = 0;
    for (int row = 0; row < table->RecordCount(); ++row) {
        const int other = table->RowValue(row, indexField).toInt();
        // The first test keeps the rows on the wanted side, the second the nearest of them. For
        // groups with the indexes 0, 2 and 5, moving 5 up takes 0 first, since 5 is positive, then
        // replaces it by 2, since (2 - 0) * -1 is negative. The order of the rows in the table
        // does not matter.
        if ((other - index) * indexStep > 0 && (neighbour < 0 || (other - neighbourIndex) * indexStep < 0)) {
            neighbour = table->RowValue(row, numberField).toInt();
            neighbourIndex = other;
        }
    }
    TGridColumn* item = items.value(number);
    // The first or last line has no neighbour: the number is still -1, which value() answers with
    // null.
    TGridColumn* other = items.value(neighbour);
    if (neighbour < 0 || !item || !other)
        return;

    AttachAfterPost(table, false);
    // Both indexes were read before this first change. An item at 5 with its neighbour at 2 is set
    // to 2, then the neighbour to 5.
    iActiveChartView->SetItemIndex(item, neighbourIndex);
    iActiveChartView->SetItemIndex(other, index);
    for (int row = 0; row < table->RecordCount(); ++row) {
        table->SetCurrentRow(row);
        table->Edit();
        // The index is asked from the view for every row rather than worked out here, so the list
        // shows the order the view really has.
        table->FieldByName(QStringLiteral("Index"))
            ->SetAsInteger(iActiveChartView->ItemIndex(items.value(IntOf(table, "Number"))));
        table->Post();
    }
    // The loop has left the last row current. Number finds the moved row again because, unlike
    // Index, it does not change with a move.
    table->Locate(QStringLiteral("Number"), number);
    AttachAfterPost(table, true);
}
