/*
 * Builds the list window of web pages and routes its commands. The constructor creates the table,
 * then the grid on its data source, then the Extras menu, and fills the list at once only when
 * AutoUpdate says so. Later commands arrive from the function panel, the menu, the keyboard or a
 * double click. Those that need a page number get it from CurrentINTNUM, which also moves the data
 * set to the focused grid row, so CurrentINTTXT must be read after it.
 */
#include "marketing/web/IN_InternetList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "marketing/web/IN_InternetEdit.h"
#include "marketing/web/IN_InternetEditView.h"
#include "platform/forms/Guard.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

// BuildView looks up ISACTI, INTTXT and BEWERT by these field names and works directly on the
// columns it gets back, so a field renamed or dropped in either array must be changed there too.
const TListColumn WebPageFixedColumns[] = {
    {"INTNUM", "Seiten Nr.", false}, {"INTTXT", "Seite", true}, {"ISACTI", "Aktiv", false}};
const TListColumn WebPageOtherColumns[] = {{"INGTXT", "Gruppe", true},
                                           {"INSTXT", "Server", true},
                                           {"CREUSR", "Angelegt von", false},
                                           {"BEWERT", "Bewertung", true}};

// Serves both the filter strip and LoadInternetList, so the filters on display are the ones that
// are applied. A global item that is null is dropped here, because LoadInternetList dereferences
// each one.
QList<TFilterItem*> WebPageFilterItems()
{
    QList<TFilterItem*> items = {FilterInternetActive, FilterINTGRP_1, FilterINTSER_1, FilterBEWERT_1};
    items.removeAll(nullptr);
    return items;
}

} // namespace

TIN_InternetList_Form::TIN_InternetList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("IN_InternetList_Form"));
    SetCaption(TranslateText(QStringLiteral("Internet Seiten")));
    SetMaximized(true);

    T_IN00001 = new IBTable(this);
    T_IN00001->setObjectName(QStringLiteral("T_IN00001"));
    T_IN00001->TableName = QStringLiteral("T_IN00001");
    T_IN00001->IndexFieldNames = QStringLiteral("MANDAT;INTNUM");
    DataSourcePages = new TDataSource(T_IN00001, this);

    // BuildView binds the grid to DataSourcePages, so the table and its data source must exist by
    // now; AddLevel in turn needs the finished Grid1View.
    BuildListLayout(105);
    BuildView();
    Grid1->AddLevel(Grid1View, QStringLiteral("Werte"));
    BuildExtras();

    CreateFunctionPanel();
    // The names are the anchors that AdvFunctionPanelAnchorClick compares, so both places must
    // change together. UserMODARC ties the folder link to the same right that enables "Historie"
    // and "Neues Dokument" in the Extras menu.
    AddRegisterLinks(true, {{"InternetView", "Seiten Aufrufe"},
                            {"InternetToFolder", "In Sammelmappe einfügen", UserMODARC},
                            {"Extras", "Extras"}});
    CreateListFilter(WebPageFilterItems());
    FinishListWindow(1);
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    if (AutoUpdate())
        LoadInternetList();
}

TIN_InternetList_Form::~TIN_InternetList_Form() = default;

void TIN_InternetList_Form::BuildView()
{
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("MANDAT;INTNUM");
    Grid1View->SetEditing(false);
    Grid1View->SetMultiSelect(true);
    Grid1View->SetDataSource(DataSourcePages);
    AddBandedColumns(Grid1View, WebPageFixedColumns, WebPageOtherColumns);
    Grid1View->BeginUpdate();
    TGridColumn* active = Grid1View->ColumnByFieldName(QStringLiteral("ISACTI"));
    active->Painting = int(TCellPainting::CheckBox);
    active->DisplayChecked = TranslateText(QStringLiteral("ja"));
    active->DisplayUnchecked = TranslateText(QStringLiteral("nein"));
    TGridColumn* text = Grid1View->ColumnByFieldName(QStringLiteral("INTTXT"));
    text->SortOrder = TGridSortOrder::Ascending;
    text->SortIndex = 0;
    text->Width = 320;
    TGridColumn* rating = Grid1View->ColumnByFieldName(QStringLiteral("BEWERT"));
    TGlobal_Layout_Form::LoadRatingColumn(rating);
    Grid1View->EndUpdate();
    const QString count = TranslateText(QStringLiteral("Anzahl: #,###,##0"));
    Grid1View->FooterSummaryItems = {{QStringLiteral("INTTXT"), TGridSummaryKind::Count, count}};
    // Groups reuse the footer's item, so a grouped list shows the count of pages per group in the
    // same wording as the total.
    Grid1View->GroupSummaryItems = Grid1View->FooterSummaryItems;
    Grid1View->SummariesChanged();
    // A group row stands for no single page; without this test a double click on it could open the
    // editor for whatever row the data set happens to stand on.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            EditPage();
    }));
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so it is mapped through the
    // viewport; mapping through the view itself would shift the menu by the header.
    connect(Grid1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupExtras->popup(Grid1View->viewport()->mapToGlobal(pos)); });
}

void TIN_InternetList_Form::BuildExtras()
{
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Adds one menu entry whose action runs only while the list has a row, and hands it the page
    // number. iRun is captured by value because it is called long after BuildExtras has returned.
    // The action is returned so that the caller can disable it.
    const auto item = [this](const char* iName, const char* iCaption, const std::function<void(int)>& iRun) {
        QAction* a = AddListMenuItem(PopupExtras, iName, iCaption);
        connect(a, &QAction::triggered, this, Guarded([this, iRun] {
            if (HasCurrent())
                iRun(CurrentINTNUM());
        }));
        return a;
    };
    item("PopupInfo", "Notizen/Bilder", [this](int iINTNUM) {
        ShowInfoWindow(this, QStringLiteral("T_IN00031"), QStringLiteral("T_IN00030"), QStringLiteral("INTNUM"), iINTNUM);
    });
    item("PopupHistory", "Historie", [this](int iINTNUM) {
        // CurrentINTTXT names the right page here because the wrapper has already called
        // CurrentINTNUM, which positioned the data set.
        Services::Archive().ShowHistory(this, CurrentINTTXT(), QStringLiteral("INT"), iINTNUM, -1);
    })->setEnabled(UserMODARC);
    item("PopupNewDocument", "Neues Dokument", [this](int iINTNUM) {
        if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        Services::Archive().NewDocument(this, QStringLiteral("INT"), iINTNUM, QString(), -1);
    })->setEnabled(UserMODARC);
}

TCustomGridView* TIN_InternetList_Form::ListView() const { return Grid1View; }

TDataSet* TIN_InternetList_Form::ListDataSet() const { return T_IN00001; }

bool TIN_InternetList_Form::AutoUpdate() const { return SettingAutoUpdateIN_InternetList; }

QStringList TIN_InternetList_Form::ListKeyColumns() const
{
    return {QStringLiteral("MANDAT"), QStringLiteral("INTNUM"), QStringLiteral("INTTXT")};
}

// Closes the table, builds the filter anew and opens it again. The text starts with the tenant's
// filter and the items' Query texts are appended without a separator, so each Query must bring its
// own connecting "and" and be empty when its filter is not set.
void TIN_InternetList_Form::LoadInternetList()
{
    TProgressBarScope bar(1, AutoUpdate());
    T_IN00001->Close();
    T_IN00001->Filtered = false;
    QString filter = MANDATFilter;
    for (const TFilterItem* item : WebPageFilterItems())
        filter += item->Query;
    T_IN00001->Filter = filter;
    T_IN00001->Filtered = true;
    OpenListTable(T_IN00001);
    bar.NextStep();
}

bool TIN_InternetList_Form::HasCurrent() const { return T_IN00001->Active() && !T_IN00001->IsEmpty(); }

// The grid may be sorted or grouped, so its focused row is translated to a data set row and the
// data set is moved there before the field is read. With no focused data row the data set stays
// where it is. An unopened or empty list gives -1, which callers treat as "no page".
int TIN_InternetList_Form::CurrentINTNUM() const
{
    if (!HasCurrent())
        return -1;
    if (Grid1View->FocusedDataSetRow() >= 0)
        T_IN00001->SetCurrentRow(Grid1View->FocusedDataSetRow());
    return T_IN00001->FieldByName(QStringLiteral("INTNUM"))->AsInteger();
}

// Reads the row the data set stands on without moving it; call CurrentINTNUM first to get the
// focused page.
QString TIN_InternetList_Form::CurrentINTTXT() const
{
    return HasCurrent() ? T_IN00001->FieldByName(QStringLiteral("INTTXT"))->AsString() : QString();
}

// The number -1 asks the editor for a new page. After OK an open list is refreshed; a list not yet
// opened is loaded only under AutoUpdate and otherwise stays closed until the user loads it.
void TIN_InternetList_Form::NewPage()
{
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_IN00001, true))
        return;
    TIN_InternetEdit_Form editor(this);
    if (!editor.LoadINTNUM(-1))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK) {
        if (T_IN00001->Active())
            RefreshListQuietly();
        else if (AutoUpdate())
            LoadInternetList();
    }
}

// Needs no check for an open table after OK, unlike NewPage, because a page number of 0 or more
// already implies an open list with rows.
void TIN_InternetList_Form::EditPage()
{
    const int intnum = CurrentINTNUM();
    if (intnum < 0)
        return;
    TIN_InternetEdit_Form editor(this);
    if (!editor.LoadINTNUM(intnum))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK)
        RefreshListQuietly();
}

void TIN_InternetList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        NewPage();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditPage();
    } else if (iAnchor == QLatin1String("Delete")) {
        if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_IN00001, true))
            return;
        if (HasCurrent())
            Global_DBFunctions_Form->IBDeleteFromGrid(Grid1View, true);
    } else if (iAnchor == QLatin1String("InternetView")) {
        // Fetched in a statement of its own because it positions the data set for CurrentINTTXT;
        // as two arguments of one call their order of evaluation would be unspecified.
        const int intnum = CurrentINTNUM();
        if (intnum >= 0)
            ShowPageHits(this, intnum, CurrentINTTXT());
    } else if (iAnchor == QLatin1String("InternetToFolder")) {
        AddGridRecordsToFolder(this, QStringLiteral("INT"), QStringLiteral("INTNUM"), Grid1View);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else {
        RunListAnchor(iAnchor);
    }
}

void TIN_InternetList_Form::FormKeyDown(QKeyEvent* event)
{
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

// The base class closes the form only once CloseListWindow has agreed; a false from it leaves the
// window open.
void TIN_InternetList_Form::FormClose()
{
    if (CloseListWindow())
        TForm::FormClose();
}
