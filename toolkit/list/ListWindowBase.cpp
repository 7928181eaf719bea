#include "toolkit/list/ListWindowBase.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/ListWindowTools.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The most rows a first screen of the view can show: lines of its font
// over the height of its window or of its screen, whichever is larger (a
// window opened maximized has not taken its size yet); at least a screen
// of 64 lines.
int FirstScreenRows(const QWidget* iSite)
{
    const int line = std::max(1, iSite->fontMetrics().height());
    int height = iSite->window()->height();
    if (const QScreen* screen = iSite->screen())
        height = std::max(height, screen->availableGeometry().height());
    return std::max(64, height / line + 1);
}

} // namespace

TListWindowBase::TListWindowBase(QWidget* iWindow) : m_window(iWindow) {}

TListWindowBase::~TListWindowBase()
{
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
}

bool TListWindowBase::IsWorkingWindow() const { return qobject_cast<TForm*>(m_window) != nullptr; }

QString TListWindowBase::ListSection() const { return QStringLiteral("Forms\\") + m_window->objectName(); }

QVBoxLayout* TListWindowBase::BuildListLayout(int iFilterHeight)
{
    m_filterHeight = iFilterHeight;
    auto* outer = new QHBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_column = new QVBoxLayout;
    outer->addLayout(m_column, 1);
    PanelFilter = MakeFilterPanel(m_window, m_column, iFilterHeight);
    PanelFilter->setVisible(iFilterHeight > 0);
    Grid1 = new TGrid(m_window);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    m_column->addWidget(Grid1, 1);
    return m_column;
}

void TListWindowBase::CreateFunctionPanel()
{
    PopupReport = MakeReportPopup(m_window, [this](bool iLoad) { RunReport(iLoad); });
    PopupExpandCollapse = MakeExpandCollapsePopup(m_window, [this] { return dynamic_cast<TGridTableView*>(ListView()); });
    AdvFunctionPanel = new TtrFunctionPanel(m_window);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    static_cast<QBoxLayout*>(m_window->layout())->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(m_window);
    AdvFunctionPanel->SetColor(ColorLight);
    QObject::connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, m_window,
                     Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
}

void TListWindowBase::AddStandardLinks()
{
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "Report", "Bericht"},
                                {"Ansicht", 4, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 5, "Filter", "Filter ein-/ausblenden"},
                                {"Ansicht", 6, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 7, "Find", "Suchen"}});
}

void TListWindowBase::CreateListFilter(const QList<TFilterItem*>& iItems)
{
    if (!Global_Filter_Form)
        return;
    Global_Filter_Form->CreateFilter(iFilter, PanelFilter, iItems);
    if (iFilter && iFilter->dxMemData)
        iFilter->dxMemData->AfterPost = [this](TDataSet*) { RunGuarded([this] { ReloadOrCloseList(); }); };
}

void TListWindowBase::FinishListWindow(int iOrientation)
{
    // A dialog opens in the middle of its parent.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(m_window, !IsWorkingWindow()));
    ReadListSettings();
    for (QObject* view : ListViews())
        if (auto* v = dynamic_cast<TCustomGridView*>(view))
            RestoreGridViewLayout(v, m_window->objectName());
    TranslateForm(m_window);
    SetStandardPrintLayout(m_window->windowTitle());
    CurrentPrintLayout.Orientation = quint8(iOrientation);
    CurrentPrintLayout.ScaleMode = 0;
}

bool TListWindowBase::CloseListWindow()
{
    if (m_closed)
        return false;
    m_closed = true;
    m_window->hide();
    TGlobal_Layout_Form::WriteFormSize(m_window, AdvFunctionPanel->Opened());
    WriteListSettings();
    for (QObject* view : ListViews())
        if (auto* v = dynamic_cast<TCustomGridView*>(view))
            StoreGridViewLayout(v, m_window->objectName());
    if (iFilter && Global_Filter_Form)
        Global_Filter_Form->DestroyFilter(iFilter);
    if (auto* form = qobject_cast<TForm*>(m_window)) {
        form->FreeOnClose = true;
        if (Start_Form)
            Start_Form->SetStandardHeader();
    }
    return true;
}

QList<QObject*> TListWindowBase::ListViews() const
{
    TCustomGridView* view = ListView();
    return {view ? view->Site() : nullptr};
}

void TListWindowBase::CloseList()
{
    if (TDataSet* ds = ListDataSet())
        ds->Close();
}

void TListWindowBase::ReloadOrCloseList()
{
    if (AutoUpdate())
        ReloadList();
    else
        CloseList();
}

void TListWindowBase::ReportLoaded() { ReloadList(); }

bool TListWindowBase::MayFind() const
{
    const TDataSet* ds = ListDataSet();
    return ds && ds->Active();
}

QString TListWindowBase::PrintTitle() const { return m_window->windowTitle(); }

void TListWindowBase::RefreshListQuietly()
{
    const TDataSet* ds = ListDataSet();
    auto* view = ListView() ? qobject_cast<QAbstractItemView*>(ListView()->Site()) : nullptr;
    if (!ds || !ds->Active() || !view || !Global_DBFunctions_Form)
        return;
    try {
        Global_DBFunctions_Form->IBRefreshGrid(view);
    } catch (...) {
        // The list shows what it has.
    }
}

void TListWindowBase::ReadListSettings()
{
    const auto reg = OpenRegistry();
    if (m_filterHeight > 0)
        ReadFilterPanel(*reg, ListSection(), PanelFilter, m_filterHeight);
    const int tab = ReadRegInteger(*reg, ListSection(), QStringLiteral("ActiveTab"), 0);
    Grid1->SetActiveLevel(tab >= 0 && tab < Grid1->LevelCount() ? tab : 0);
}

void TListWindowBase::WriteListSettings()
{
    const auto reg = OpenRegistry();
    if (m_filterHeight > 0)
        WriteFilterPanel(*reg, ListSection(), PanelFilter);
    WriteRegInteger(*reg, ListSection(), QStringLiteral("ActiveTab"), Grid1->ActiveLevel());
}

void TListWindowBase::RunReport(bool iLoad)
{
    ShowReportDialog(m_window, iLoad, m_window->objectName(), iFilter, ListViews());
    // A register's filter values read the list themselves while the
    // automatic update is on.
    if (iLoad && (!m_register || (LastDialogResult == DialogResult::OK && !AutoUpdate())))
        ReportLoaded();
}

void TListWindowBase::ShowFind()
{
    // The dialog leaves the dataset on the row found; the view over it
    // follows.
    TDataSet* ds = ListDataSet();
    if (!MayFind() || !ds)
        return;
    ShowFindDialog(ds, FindFields().isEmpty() ? QStringList{TGlobal_Find_Form::AllFields} : FindFields(),
                   FindDefault().isEmpty() ? TGlobal_Find_Form::AllFields : FindDefault(), m_window);
}

bool TListWindowBase::RunListAnchor(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        // A working window prints under the main window's header, a dialog
        // under its own title.
        if (Global_Print_Form) {
            if (IsWorkingWindow())
                Global_Print_Form->PrintGrid(Grid1);
            else
                Global_Print_Form->PrintDialogGrid(Grid1, PrintTitle());
        }
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, IsWorkingWindow() && Start_Form ? Start_Form->LabelHeader->text()
                                                                                   : m_window->windowTitle());
    } else if (iAnchor == QLatin1String("Find")) {
        ShowFind();
    } else if (iAnchor == QLatin1String("ShowRecord") && m_listTable && m_listTable->Active()) {
        // The record viewer lists the hidden columns too: their values are
        // read first (a column read stays read).
        QStringList columns = ListReadColumns();
        AddReadColumns(columns, ViewReadColumns(
                                    ListView(), [this](const QString& iField) { return ListCalcSources(iField); }, true));
        ReadViewColumns(m_listTable, columns, {ListView()}, [this](TDataSet* iDataSet) { ListTableOpened(iDataSet); });
        RunViewToolAnchor(m_window, iAnchor, ListView(), ListDataSet());
    } else if (RunViewToolAnchor(m_window, iAnchor, ListView(), ListDataSet())) {
        return true;
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("Filter")) {
        PanelFilter->setVisible(m_filterHeight > 0 && PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("Update")) {
        ReloadList();
    } else if (iAnchor == QLatin1String("Exit")) {
        if (auto* form = qobject_cast<TForm*>(m_window))
            form->Release();
        else
            m_window->close();
    } else {
        return false;
    }
    return true;
}

bool TListWindowBase::ShowsLink(const QString& iAnchor) const
{
    return AdvFunctionPanel && AdvFunctionPanel->Html().contains(QStringLiteral("<A href=\"%1\">").arg(iAnchor));
}

bool TListWindowBase::RunSearchKey(int iKey)
{
    bool used = false;
    RunGuarded([&] { used = SearchEditKey(iKey, [this] { ReloadList(); }, [this] { ClearSearch(); }); });
    return used;
}

bool TListWindowBase::RunListKey(QKeyEvent* iEvent)
{
    if (EditSearch && EditSearch->hasFocus() && RunSearchKey(iEvent->key())) {
        iEvent->accept();
        return true;
    }
    const bool enter = iEvent->key() == Qt::Key_Return || iEvent->key() == Qt::Key_Enter;
    if (enter && !m_register)
        return false;
    const QString anchor = ListKeyAnchor(enter ? int(Qt::Key_F6) : iEvent->key());
    // A register's delete action answers also where its link is hidden.
    if (anchor.isEmpty() || !(ShowsLink(anchor) || (m_register && anchor == QLatin1String("Delete"))))
        return false;
    // Delete and Enter in the filter strip belong to the strip.
    if ((enter || anchor == QLatin1String("Delete")) && PanelFilter
        && PanelFilter->isAncestorOf(QApplication::focusWidget()))
        return false;
    iEvent->accept();
    RunGuarded([&] { AdvFunctionPanelAnchorClick(anchor); });
    return true;
}

// --- registers

void TListWindowBase::AddRegisterLinks(bool iDeleteShown, const QList<TRegisterLink>& iOptions,
                                       const char* iNewCaption)
{
    m_register = true;
    AddStandardLinks();
    QList<TtrFunctionPanel::TLink> links = {{"Bearbeiten", 8, "New", iNewCaption},
                                            {"Bearbeiten", 9, "Edit", "Ändern"},
                                            {"Bearbeiten", 10, "Delete", "Löschen", iDeleteShown}};
    // "Optionen" only with a link shown in it.
    int image = 11;
    for (const TRegisterLink& link : iOptions) {
        if (link.Shown)
            links.append({"Optionen", image, link.Anchor, link.Caption});
        ++image;
    }
    links.append({"Fenster", image, "Update", "Aktualisieren", !AutoUpdate()});
    links.append({"Fenster", image + 1, "Exit", "Schliessen"});
    AdvFunctionPanel->AddLinks(links);
}

void TListWindowBase::AddSearchBox(const char* iLabel)
{
    auto* row = new QVBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    const TSearchRow search = CreateListSearchRow(m_window, row, TranslateText(QString::fromUtf8(iLabel)), false);
    m_column->insertLayout(m_column->indexOf(Grid1), row);
    EditSearch = search.Edit;
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    QObject::connect(search.Search, &QAction::triggered, m_window, Guarded([this] { ReloadList(); }));
    QObject::connect(search.Clear, &QAction::triggered, m_window, Guarded([this] { ClearSearch(); }));
}

void TListWindowBase::ClearSearch()
{
    if (EditSearch)
        EditSearch->clear();
    ReloadList();
}

QStringList TListWindowBase::ListReadColumns() const
{
    QStringList columns = ListKeyColumns();
    if (const TCustomGridView* view = ListView())
        AddReadColumns(columns, ViewReadColumns(view, [this](const QString& iField) { return ListCalcSources(iField); }));
    return columns;
}

QStringList TListWindowBase::ListCalcSources(const QString&) const { return {}; }

void TListWindowBase::ListTableOpened(TDataSet*) {}

void TListWindowBase::OpenListTable(IBTable* iTable)
{
    TCustomGridView* view = ListView();
    if (m_listTable != iTable) {
        m_listTable = iTable;
        m_tableOrder = iTable->IndexFieldNames;
        // A column shown, grouped or sorted by is read from then on; in grid
        // mode a new sort reads the rows in their new order.
        WhenViewColumnsChange(view, m_window, [this] {
            ReadMissingListColumns();
            ReorderListTable();
        });
    }
    // The view waits in grid mode until the rows are counted: a sorted view
    // would otherwise fetch every row of a large list as the table opens.
    view->SetGridMode(true, MainConnector.MaxRecords);
    iTable->Close();
    iTable->Database = MainConnector.Database;
    iTable->Transaction = MainConnector.Transaction;
    // The rows come in the view's order, so that a list too long to be
    // sorted here (grid mode) still shows its first sort key.
    iTable->IndexFieldNames = ListOrder();
    iTable->SelectColumns = ListReadColumns();
    // Only the rows the first screen shows are searched for as the table
    // opens: a selective search would otherwise go on through the table for
    // rows nobody sees yet. The view fetches the rest as it scrolls.
    iTable->OpenFetchCount = FirstScreenRows(view->Site());
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(iTable);
    else
        iTable->Open();
    ListTableOpened(iTable);
    SetColumnCaptions(view);
    TGlobal_Layout_Form::SetGridMode(view->Site());
}

QString TListWindowBase::ListOrder() const
{
    const TCustomGridView* view = ListView();
    const QList<TGridColumn*> sorted = view ? view->SortedColumns() : QList<TGridColumn*>();
    if (sorted.isEmpty() || !m_listTable)
        return m_tableOrder;
    // The first sort key, when it is one of the table's columns (a
    // calculated one is sorted here only).
    const TGridColumn* first = sorted.first();
    const TField* f = m_listTable->FindField(first->FieldName);
    if (first->FieldName.isEmpty() || (f && f->FieldKind != TFieldKind::fkData)
        || !ListReadColumns().contains(first->FieldName, Qt::CaseInsensitive))
        return m_tableOrder;
    // The tenant first (it is the same in every row listed), then the sort
    // key, then the rest of the table's order, all in the key's direction:
    // one index of the table can serve it, and rows of equal keys keep the
    // table's order.
    const QString direction = first->SortOrder == TGridSortOrder::Descending ? QStringLiteral(" desc") : QString();
    QStringList key = m_tableOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (key.isEmpty())
        key = m_listTable->KeyFields;
    QStringList order;
    if (!key.isEmpty() && key.first().compare(QLatin1String("MANDAT"), Qt::CaseInsensitive) == 0)
        order << key.takeFirst() + direction;
    order << first->FieldName + direction;
    for (const QString& k : key)
        if (k.compare(first->FieldName, Qt::CaseInsensitive) != 0)
            order << k + direction;
    const QString wanted = order.join(QLatin1Char(';'));
    // Only where an index reads the rows in that order: a sort of every row
    // before the first screen would hold the window up; without one the
    // list keeps the table's order while it is too long to be sorted here.
    try {
        if (m_listTable->IndexServesOrder(wanted))
            return wanted;
    } catch (const EIBError&) {
        // No index to be read: the table's own order.
    }
    return m_tableOrder;
}

void TListWindowBase::ReorderListTable()
{
    if (m_closed || !m_listTable)
        return;
    const QString order = ListOrder();
    if (order == m_listTable->IndexFieldNames)
        return;
    m_listTable->IndexFieldNames = order;
    const TCustomGridView* view = ListView();
    if (m_listTable->Active() && view && view->GridMode() && Global_DBFunctions_Form)
        Global_DBFunctions_Form->DBRefreshDataSet(m_listTable);
}

void TListWindowBase::ReadMissingListColumns()
{
    if (m_closed || !m_listTable)
        return;
    ReadViewColumns(m_listTable, ListReadColumns(), {ListView()}, [this](TDataSet* iDataSet) { ListTableOpened(iDataSet); });
}
