/*
 * Shows the projects of T_PJ00001 as a table and as a bar chart over one data source, and runs the
 * commands on them. The constructor builds the table, both views and the Extras menu before the
 * function panel and the filter, and loads last. Commands arrive through
 * AdvFunctionPanelAnchorClick or the Extras actions. Those for a single existing project first ask
 * CheckedProject, which puts the table on the focused row and gives -1 when there is no project or
 * access is refused. The later reads of number, text and address rely on that row staying current.
 */
#include "projects/list/PJ_ProjectList.h"

#include "projects/members/PJ_ProjectUserList.h"
#include "projects/products/PJ_ProjectProductList.h"

#include "core/app/Global_Bar.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/services/ArchiveService.h"
#include "core/services/InvoiceService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridChartView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "projects/charts/PJ_ProjectState.h"
#include "projects/contacts/PJ_ProjectContact.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/items/PJ_ProjectTree.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/list/PJ_ProjectWindows.h"
#include "projects/project/PJ_ProjectListQuery.h"
#include "projects/project/UN_Project.h"
#include "toolkit/edit/Global_EditChartView.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/ListColumns.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

#include <vector>

TPJ_ProjectList_Form::TPJ_ProjectList_Form(QWidget* parent) : TForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("PJ_ProjectList_Form"));
    SetCaption(TranslateText(QStringLiteral("Projekte")));
    SetMaximized(true);

    T_PJ00001 = new IBTable(this);
    T_PJ00001->setObjectName(QStringLiteral("T_PJ00001"));
    T_PJ00001->TableName = QStringLiteral("T_PJ00001");
    // The columns of its key, I_PJ00001A.
    T_PJ00001->IndexFieldNames = QStringLiteral("MANDAT;PRJNUM");
    // The calculated fields join the table while it is still closed, and the handler is set with
    // them, so the first opening already fills them.
    AddProjectListCalcFields(T_PJ00001);
    T_PJ00001->OnCalcFields = CalcProjectListFields;
    DataSourceProject = new TDataSource(T_PJ00001, this);

    BuildListLayout();
    BuildTableView();
    BuildChartView();
    // Both levels read the same table. Code that depends on the view shown compares
    // Grid1->ActiveView() with Grid1TableView.
    Grid1->AddLevel(Grid1TableView, QStringLiteral("Werte"));
    Grid1->AddLevel(Grid1ChartView, QStringLiteral("Grafik"));
    BuildExtras();

    CreateFunctionPanel();
    AddRegisterLinks(true, {{"Items", "Projekt Elemente"},
                            {"User", "Projekt Mitarbeiter", UserMODUSR},
                            {"Product", "Projekt Produkte", UserMODART},
                            {"ProjectToFolder", "In Sammelmappe einfügen", UserMODARC},
                            {"Extras", "Extras"}});
    CreateListFilter(ProjectListFilterItems());
    FinishListWindow(1);
    // BuildExtras puts the captions in as German source text; this one pass translates them all.
    // An item added to the menu after this point would keep its German caption.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
    // Comes last because the load needs the table, the views and the filter made above. Without
    // the setting nothing is read here.
    if (AutoUpdate())
        LoadProjectList();
}

TPJ_ProjectList_Form::~TPJ_ProjectList_Form() = default;

void TPJ_ProjectList_Form::BuildTableView()
{
    Grid1TableView = new TGridBandedTableView;
    Grid1TableView->setObjectName(QStringLiteral("Grid1TableView"));
    // No choice function is passed, so each column starts shown or hidden as ProjectListColumns
    // says.
    SetUpProjectTableView(Grid1TableView, DataSourceProject, nullptr);

    connect(Grid1TableView, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        // A group row stands for several projects, so a double click on it opens nothing. On a
        // project row it takes the same path as the panel's "Edit", access check included.
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));
    Grid1TableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid1TableView, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& pos) {
        // The signal gives the position relative to the viewport, while the menu needs screen
        // coordinates.
        ShowExtras(false, Grid1TableView->viewport()->mapToGlobal(pos));
    }));
}

void TPJ_ProjectList_Form::BuildChartView()
{
    Grid1ChartView = new TGridChartView;
    Grid1ChartView->setObjectName(QStringLiteral("Grid1ChartView"));
    Grid1ChartView->SetDiagram(TChartDiagram::Bar);
    Grid1ChartView->ValuesOutside = true;
    Grid1ChartView->SortedCategories = true;
    Grid1ChartView->SetDataSource(DataSourceProject);
    Grid1ChartView->BeginUpdate();
    TGridColumn* project = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartViewPRJTXT"), QStringLiteral("PRJTXT"));
    project->Caption = QStringLiteral("Projekt");
    // The project text forms the categories along the chart; the columns created below it are the
    // series.
    project->ChartDataGroup = true;
    // Planned and actual ZEISTD are visible at first. The other six series exist from the start
    // but stay hidden until they are chosen in the "EditFields" dialog.
    const struct {
        const char* Field;
        bool Shown;
    } series[] = {{"PLN_ZEISTD", true},  {"IST_ZEISTD", true},  {"ABW_ZEISTD", false}, {"PLN_ZEIERL", false},
                  {"IST_ZEIERL", false}, {"ABW_ZEIERL", false}, {"ERFWAH", false},     {"UMSHOC", false}};
    for (const auto& s : series) {
        // The column name is the view name plus the field, so PLN_ZEISTD becomes
        // "Grid1ChartViewPLN_ZEISTD".
        TGridColumn* c = Grid1ChartView->CreateColumn(QStringLiteral("Grid1ChartView") + QLatin1String(s.Field),
                                                      QLatin1String(s.Field));
        c->Caption = ProjectListCaption(QLatin1String(s.Field));
        c->Visible = s.Shown;
    }
    Grid1ChartView->EndUpdate();
}

void TPJ_ProjectList_Form::BuildExtras()
{
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    // Makes one menu action whose work runs only after CheckedProject has accepted the project, so
    // the single entries need no check of their own. The action is returned so that the caller can
    // disable it.
    const auto item = [this](const char* iName, const char* iCaption, const std::function<void(int, const QString&)>& iRun) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(iCaption));
        a->setObjectName(QLatin1String(iName));
        // iRun is captured by value because the action is triggered long after this helper has
        // returned.
        connect(a, &QAction::triggered, this, Guarded([this, iRun] {
            const int prjnum = CheckedProject();
            // 0 counts as a project number; only a negative result stops the action.
            if (prjnum >= 0)
                iRun(prjnum, CurrentText("PRJTXT"));
        }));
        return a;
    };
    // OpenItems reads number and text from the current row itself, which CheckedProject has just
    // set, so both arguments are ignored.
    PopupItems = item("PopupItems", "Projekt Elemente", [this](int, const QString&) { OpenItems(); });
    PopupItemsSeparator = PopupExtras->addSeparator();
    item("PopupState", "Status", [this](int iPRJNUM, const QString& iText) { ShowProjectState(this, iPRJNUM, iText); });
    item("PopupGraph", "Diagramm", [this](int iPRJNUM, const QString& iText) {
        // The list is refreshed once the diagram closes. Apart from "Projekt Elemente", the other
        // entries of this menu leave it as it is.
        ShowProjectGraph(this, iPRJNUM, iText);
        RefreshListQuietly();
    });
    item("PopupInfo", "Notizen/Bilder", [this](int iPRJNUM, const QString&) {
        ShowInfoWindow(this, QStringLiteral("T_PJ00051"), QStringLiteral("T_PJ00050"), QStringLiteral("PRJNUM"),
                       iPRJNUM);
    });
    item("PopupHistory", "Historie", [this](int iPRJNUM, const QString& iText) {
        // The module flag is read once, while the menu is built, and decides whether the entry can
        // be chosen.
        Services::Archive().ShowHistory(this, iText, QStringLiteral("PRJ"), iPRJNUM, ProjectAddress());
    })->setEnabled(UserMODARC);
    item("PopupContact", "Kontakte", [this](int iPRJNUM, const QString& iText) {
        ShowProjectContacts(this, iText, iPRJNUM, ProjectAddress());
    });
    item("PopupInvoice", "Angebote und Rechnungen", [this](int iPRJNUM, const QString& iText) {
        Services::Invoices().ShowProjectInvoices(this, iText, iPRJNUM, ProjectAddress());
    })->setEnabled(UserMODFAK);
    item("PopupNewDocument", "Neues Dokument", [this](int iPRJNUM, const QString&) {
        // The check concerns the document table T_DK00001, not the projects: when it reports
        // read-only, no new document is started.
        if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_DK00001"), true))
            return;
        Services::Archive().NewDocument(this, QStringLiteral("PRJ"), iPRJNUM, QString(), -1);
    })->setEnabled(UserMODARC);
}

void TPJ_ProjectList_Form::ShowExtras(bool iFromPanel, const QPoint& iPos)
{
    // One menu serves both callers, so the visibility is set anew at each opening. The function
    // panel has its own "Items" link and would otherwise offer the same command twice.
    PopupItems->setVisible(!iFromPanel);
    PopupItemsSeparator->setVisible(!iFromPanel);
    PopupExtras->popup(iPos);
}

TCustomGridView* TPJ_ProjectList_Form::ListView() const { return Grid1TableView; }

TDataSet* TPJ_ProjectList_Form::ListDataSet() const { return T_PJ00001; }

QList<QObject*> TPJ_ProjectList_Form::ListViews() const { return {Grid1TableView, Grid1ChartView}; }

bool TPJ_ProjectList_Form::AutoUpdate() const { return SettingAutoUpdatePJ_ProjectList; }

QStringList TPJ_ProjectList_Form::FindFields() const { return {QStringLiteral("PRJTXT")}; }

QString TPJ_ProjectList_Form::FindDefault() const { return QStringLiteral("PRJTXT"); }

QStringList TPJ_ProjectList_Form::ListReadColumns() const
{
    // The chart reads from the same table: its shown series too.
    QStringList columns = TListWindowBase::ListReadColumns();
    // The callback names the source columns of a calculated series, so that a chart showing one
    // also has the values it is computed from.
    AddReadColumns(columns, ViewReadColumns(Grid1ChartView, [](const QString& f) { return ProjectListCalcSources(f); }));
    return columns;
}

QStringList TPJ_ProjectList_Form::ListKeyColumns() const
{
    // These are the columns this window's own code depends on: tenant and number identify the row,
    // PRJTXT is handed to the project windows, and ADRNUM is what ProjectAddress reads.
    return {QStringLiteral("MANDAT"), QStringLiteral("PRJNUM"), QStringLiteral("PRJTXT"), QStringLiteral("ADRNUM")};
}

QStringList TPJ_ProjectList_Form::ListCalcSources(const QString& iCalcField) const
{
    return ProjectListCalcSources(iCalcField);
}

void TPJ_ProjectList_Form::ListTableOpened(TDataSet* iDataSet)
{
    // Fields for which ProjectListCaption has no text keep the label they have.
    for (TField* field : iDataSet->Fields())
        if (const QString caption = ProjectListCaption(field->FieldName); !caption.isEmpty())
            field->DisplayLabel = caption;
    SetProjectListFormats(iDataSet);
}

void TPJ_ProjectList_Form::LoadProjectList()
{
    TProgressBarScope bar(1, AutoUpdate());
    // The table is closed and the filter switched off while the filter text changes, so the new
    // filter is in place for the single opening below.
    T_PJ00001->Close();
    T_PJ00001->Filtered = false;
    T_PJ00001->Filter = ProjectListFilter(ProjectListFilterItems());
    T_PJ00001->Filtered = true;
    OpenListTable(T_PJ00001);
    bar.NextStep();
}

// Active is asked first, so a table that was never opened or is closed simply counts as having no
// project.
bool TPJ_ProjectList_Form::HasCurrent() const { return T_PJ00001->Active() && !T_PJ00001->IsEmpty(); }

int TPJ_ProjectList_Form::CurrentPRJNUM() const
{
    return HasCurrent() ? T_PJ00001->FieldByName(QStringLiteral("PRJNUM"))->AsInteger() : -1;
}

QString TPJ_ProjectList_Form::CurrentText(const char* iField) const
{
    // A missing row and a column that the table does not have both give an empty text, so callers
    // need no test before they pass the result on.
    const TField* f = HasCurrent() ? T_PJ00001->FindField(QLatin1String(iField)) : nullptr;
    return f ? f->AsString() : QString();
}

int TPJ_ProjectList_Form::ProjectAddress() const
{
    const TField* address = T_PJ00001->FindField(QStringLiteral("ADRNUM"));
    // An address that is null becomes -1, which keeps "none" apart from a stored number. The
    // callers are Extras actions, which run after CheckedProject has made sure of a row.
    return address && !address->Value().isNull() ? address->AsInteger() : -1;
}

int TPJ_ProjectList_Form::CheckedProject() const
{
    // An empty or closed list ends here without a message; the access message belongs to
    // ProjectMayOpen below.
    if (!HasCurrent())
        return -1;
    // The focused row of the table is the current one.
    if (Grid1->ActiveView() == Grid1TableView && Grid1TableView->FocusedDataSetRow() >= 0)
        T_PJ00001->SetCurrentRow(Grid1TableView->FocusedDataSetRow());
    // Read only after the move to the focused row, otherwise the number could belong to another
    // project than the one the user sees marked. While the chart is active there is no move, and
    // the table's current row counts.
    const int prjnum = CurrentPRJNUM();
    return ProjectMayOpen(prjnum, true) ? prjnum : -1;
}

void TPJ_ProjectList_Form::NewProject()
{
    // The write check comes before the editor exists, because loading a new project already
    // inserts it.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_PJ00001, true))
        return;
    TPJ_ProjectEdit_Form editor(this);
    // -1 asks the editor for a new project. When it opens none, the window is never shown.
    if (!editor.LoadPRJNUM(-1))
        return;
    editor.exec();
    if (editor.Result() == DialogResult::OK)
        RefreshListQuietly();
}

void TPJ_ProjectList_Form::EditProject()
{
    const int prjnum = CheckedProject();
    // CheckedProject has already told the user about a refusal, so this return is silent.
    if (prjnum < 0)
        return;
    TPJ_ProjectEdit_Form editor(this);
    if (!editor.LoadPRJNUM(prjnum))
        return;
    editor.exec();
    // The list is read again only when the editor ended with OK.
    if (editor.Result() == DialogResult::OK)
        RefreshListQuietly();
}

void TPJ_ProjectList_Form::DeleteProjects() { DeleteCheckedProjects(Grid1TableView, T_PJ00001); }

void TPJ_ProjectList_Form::OpenItems()
{
    // Expects that the caller has called CheckedProject, as the menu entry and the "Items" link
    // both do; there is no access check here.
    const int prjnum = CurrentPRJNUM();
    TPJ_ProjectTree_Form tree(this);
    tree.LoadPRJNUM(prjnum, CurrentText("PRJTXT"));
    tree.exec();
    // Unlike after the editor, the refresh does not depend on how the window was closed.
    RefreshListQuietly();
}

void TPJ_ProjectList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Some links act differently, or not at all, while the chart is shown, so the active view is
    // determined once for the branches below.
    const bool table = Grid1->ActiveView() == Grid1TableView;
    if (iAnchor == QLatin1String("New")) {
        NewProject();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditProject();
    } else if (iAnchor == QLatin1String("Delete")) {
        DeleteProjects();
    } else if (iAnchor == QLatin1String("Items")) {
        if (CheckedProject() >= 0)
            OpenItems();
    } else if (iAnchor == QLatin1String("User")) {
        if (const int prjnum = CheckedProject(); prjnum >= 0) {
            ShowProjectMembers(this, prjnum, CurrentText("PRJTXT"));
            RefreshListQuietly();
        }
    } else if (iAnchor == QLatin1String("Product")) {
        if (const int prjnum = CheckedProject(); prjnum >= 0) {
            ShowProjectProducts(this, prjnum, CurrentText("PRJTXT"));
            RefreshListQuietly();
        }
    } else if (iAnchor == QLatin1String("ProjectToFolder")) {
        if (table)
            AddGridRecordsToFolder(this, QStringLiteral("PRJ"), QStringLiteral("PRJNUM"), Grid1TableView);
    } else if (iAnchor == QLatin1String("Extras")) {
        // A link click brings no position, so the menu opens at the mouse pointer. No check is
        // needed here because the menu's actions each make it.
        ShowExtras(true, QCursor::pos());
    } else if (iAnchor == QLatin1String("EditFields") && !table) {
        ShowChartViewDialog(Grid1ChartView, this);
        // A series just switched on may need a column the table has not read yet, so the missing
        // ones are fetched after the dialog.
        ReadMissingListColumns();
    } else if ((iAnchor == QLatin1String("ExpandCollapse") || iAnchor == QLatin1String("ShowRecord")
                || iAnchor == QLatin1String("Find"))
               && !table) {
        // Table view only.
    } else {
        // Whatever is not handled above goes to the list window base. "EditFields" gets here from
        // the table view, whereas "Find" over the chart has been stopped by the empty branch
        // before.
        RunListAnchor(iAnchor);
    }
}

void TPJ_ProjectList_Form::FormKeyDown(QKeyEvent* event)
{
    // The list's keys come first; the form sees only those the list did not use.
    if (!RunListKey(event))
        TForm::FormKeyDown(event);
}

void TPJ_ProjectList_Form::FormClose()
{
    // When CloseListWindow returns false, the form's own closing is not run.
    if (CloseListWindow())
        TForm::FormClose();
}
