/*
 * Shows the projects of one address as a sortable grid in a modal window and starts the work on
 * them: editing, items, members, products, folders and the extras menu. The constructor builds
 * table, grid, menu and function panel once; LoadADRNUM then stores the address number and opens
 * the table filtered by it. Commands for a single project go through RunOnProject, which takes the
 * project from the focused row, checks that it may be opened, hands its number and text to the
 * command and re-reads the list if asked. Clicks on the function panel arrive as anchor names and
 * are matched in AdvFunctionPanelAnchorClick.
 */
#include "projects/list/PJ_ProjectAddress.h"

#include "core/language/Translation.h"
#include "projects/members/PJ_ProjectUserList.h"
#include "projects/products/PJ_ProjectProductList.h"
#include "core/services/ArchiveService.h"
#include "core/services/InvoiceService.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridGroupModel.h"
#include "platform/ib/IBQuery.h"
#include "projects/charts/PJ_ProjectState.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/items/PJ_ProjectTree.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/list/PJ_ProjectWindows.h"
#include "projects/project/PJ_ProjectListQuery.h"
#include "toolkit/info/Global_Info.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>

namespace {

// The columns shown at first; the others are hidden, the responsible user,
// the project's date and its creator are not offered.
std::optional<bool> ProjectAddressColumn(const TProjectListColumn& iColumn)
{
    static const QSet<QString> shown = {"PRJTXT",     "ERFWAH",     "UMSHOC", "PLN_ZEISTD", "IST_ZEISTD",
                                        "ABW_ZEISTD", "PZT_ZEISTD_BarGraphNeg", "BEWERT"};
    static const QSet<QString> left = {"SYSUSR", "PRJDAT", "CREUSR"};
    const QString field = QLatin1String(iColumn.Field);
    // Three answers are possible: nullopt leaves the column out altogether, true shows it, false
    // offers it hidden. So SYSUSR gives nullopt, PRJTXT gives true, and a field in neither set
    // gives false.
    if (left.contains(field))
        return std::nullopt;
    return shown.contains(field);
}

} // namespace

QString ProjectAddressFilter(int iADRNUM)
{
    // The extra condition brings its own leading " and ": address 57 gives " and ADRNUM = 57".
    return ProjectListFilter(ProjectListFilterItems(), QStringLiteral(" and ADRNUM = ") + QString::number(iADRNUM));
}

TPJ_ProjectAddress_Form::TPJ_ProjectAddress_Form(QWidget* parent) : TDialogForm(parent), TListWindowBase(this)
{
    setObjectName(QStringLiteral("PJ_ProjectAddress_Form"));
    setWindowTitle(TranslateText(QStringLiteral("Projekte")));
    resize(900, 560);

    T_PJ00001 = new IBTable(this);
    T_PJ00001->setObjectName(QStringLiteral("T_PJ00001"));
    T_PJ00001->TableName = QStringLiteral("T_PJ00001");
    T_PJ00001->IndexFieldNames = QStringLiteral("MANDAT;PRJNUM");
    // The calculated fields are added and their handler set before the data source and the grid
    // view are attached, so the columns can be built on them.
    AddProjectListCalcFields(T_PJ00001);
    T_PJ00001->OnCalcFields = CalcProjectListFields;
    DataSourceProject = new TDataSource(T_PJ00001, this);

    BuildListLayout();
    Grid1View = new TGridBandedTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    SetUpProjectTableView(Grid1View, DataSourceProject, ProjectAddressColumn);
    Grid1View->SetSortOrder(Grid1View->ColumnByFieldName(QStringLiteral("PRJTXT")), TGridSortOrder::Ascending);
    Grid1View->GroupSummaryItems.append({QStringLiteral("UMSHOC"), TGridSummaryKind::Sum,
                                         TranslateText(QStringLiteral("Hochrechnung: #,###,##0"))});
    Grid1View->SummariesChanged();
    Grid1->AddLevel(Grid1View, QStringLiteral("Tabelle"));
    // A double click on a group row is ignored, since such a row stands for several projects and
    // not for one.
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid() && !index.data(GridRole::GroupRow).toBool())
            EditProject();
    }));
    // The menu has to exist before the translation loop at the end of the constructor walks
    // through its actions.
    BuildExtras();
    Grid1View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid1View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupExtras->popup(Grid1View->viewport()->mapToGlobal(pos)); });

    CreateFunctionPanel();
    // The first text of each entry is the anchor that AdvFunctionPanelAnchorClick compares with,
    // so a change here needs the same change there. The flag on some entries is the user's right
    // to that module.
    AddRegisterLinks(true, {{"Items", "Projekt Elemente"},
                            {"User", "Projekt Mitarbeiter", UserMODUSR},
                            {"Product", "Projekt Produkte", UserMODART},
                            {"ProjectToFolder", "In Sammelmappe einfügen", UserMODARC},
                            {"Extras", "Extras"}});
    CreateListFilter(ProjectListFilterItems());
    FinishListWindow(1);
    // BuildExtras adds the captions untranslated; an action added to the menu after this loop
    // would keep its German text.
    for (QAction* a : PopupExtras->actions())
        a->setText(TranslateText(a->text()));
}

TPJ_ProjectAddress_Form::~TPJ_ProjectAddress_Form() = default;

void TPJ_ProjectAddress_Form::BuildExtras()
{
    PopupExtras = new QMenu(this);
    PopupExtras->setObjectName(QStringLiteral("PopupExtras"));
    const auto item = [this](const char* iName, const char* iCaption, bool iRefresh,
                             const std::function<void(int, const QString&)>& iOpen) {
        QAction* a = PopupExtras->addAction(QString::fromUtf8(iCaption));
        a->setObjectName(QLatin1String(iName));
        // The command is captured by value because the reference parameter ends with this call,
        // while the action fires much later.
        connect(a, &QAction::triggered, this, Guarded([this, iOpen, iRefresh] { RunOnProject(iOpen, iRefresh); }));
        return a;
    };
    item("PopupState", "Status", false,
         [this](int iPRJNUM, const QString& iText) { ShowProjectState(this, iPRJNUM, iText); });
    // Of the extras, only the diagram has the list read again after it returns.
    item("PopupGraph", "Diagramm", true,
         [this](int iPRJNUM, const QString& iText) { ShowProjectGraph(this, iPRJNUM, iText); });
    item("PopupInfo", "Notizen/Bilder", false, [this](int iPRJNUM, const QString&) {
        ShowInfoWindow(this, QStringLiteral("T_PJ00051"), QStringLiteral("T_PJ00050"), QStringLiteral("PRJNUM"),
                       iPRJNUM);
    });
    // The address number is read through this when the action fires; at construction no address
    // has been loaded yet.
    PopupHistory = item("PopupHistory", "Historie", false, [this](int iPRJNUM, const QString& iText) {
        Services::Archive().ShowHistory(this, iText, QStringLiteral("PRJ"), iPRJNUM, iActiveADRNUM);
    });
    PopupHistory->setEnabled(UserMODARC);
    PopupInvoice = item("PopupInvoice", "Angebote und Rechnungen", false, [this](int iPRJNUM, const QString& iText) {
        Services::Invoices().ShowProjectInvoices(this, iText, iPRJNUM, iActiveADRNUM);
    });
    PopupInvoice->setEnabled(UserMODFAK);
}

TCustomGridView* TPJ_ProjectAddress_Form::ListView() const { return Grid1View; }

TDataSet* TPJ_ProjectAddress_Form::ListDataSet() const { return T_PJ00001; }

QStringList TPJ_ProjectAddress_Form::FindFields() const { return {QStringLiteral("PRJTXT")}; }

QString TPJ_ProjectAddress_Form::FindDefault() const { return QStringLiteral("PRJTXT"); }

QStringList TPJ_ProjectAddress_Form::ListKeyColumns() const
{
    // PRJNUM and PRJTXT are read by CheckedProject and CurrentText, and ADRNUM is used in the
    // filter, whether or not the user shows these columns.
    return {QStringLiteral("MANDAT"), QStringLiteral("PRJNUM"), QStringLiteral("PRJTXT"), QStringLiteral("ADRNUM")};
}

QStringList TPJ_ProjectAddress_Form::ListCalcSources(const QString& iCalcField) const
{
    return ProjectListCalcSources(iCalcField);
}

void TPJ_ProjectAddress_Form::ListTableOpened(TDataSet* iDataSet)
{
    // A field without a caption of its own keeps its present label.
    for (TField* field : iDataSet->Fields())
        if (const QString caption = ProjectListCaption(field->FieldName); !caption.isEmpty())
            field->DisplayLabel = caption;
    SetProjectListFormats(iDataSet);
}

void TPJ_ProjectAddress_Form::LoadADRNUM(const QString& iCaption, int iADRNUM)
{
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateText(QStringLiteral("Projekte")) + QStringLiteral(": ") + iCaption);
    // The number must be stored before the list is loaded, because LoadProjectList builds its
    // filter from it. An empty caption leaves the title as it was.
    iActiveADRNUM = iADRNUM;
    LoadProjectList();
}

void TPJ_ProjectAddress_Form::LoadProjectList()
{
    // The filter is replaced while the table is closed, so the rows are read once, with the new
    // condition already in place.
    T_PJ00001->Close();
    T_PJ00001->Filtered = false;
    T_PJ00001->Filter = ProjectAddressFilter(iActiveADRNUM);
    T_PJ00001->Filtered = true;
    OpenListTable(T_PJ00001);
}

bool TPJ_ProjectAddress_Form::HasCurrent() const { return T_PJ00001->Active() && !T_PJ00001->IsEmpty(); }

QString TPJ_ProjectAddress_Form::CurrentText() const
{
    return HasCurrent() ? T_PJ00001->FieldByName(QStringLiteral("PRJTXT"))->AsString() : QString();
}

// Returns the number of the project to work on, or -1 when the list is closed or empty or the
// project may not be opened. Although const, it moves the table to the row focused in the grid,
// and callers rely on that.
int TPJ_ProjectAddress_Form::CheckedProject() const
{
    if (!HasCurrent())
        return -1;
    if (Grid1View->FocusedDataSetRow() >= 0)
        T_PJ00001->SetCurrentRow(Grid1View->FocusedDataSetRow());
    const int prjnum = T_PJ00001->FieldByName(QStringLiteral("PRJNUM"))->AsInteger();
    return ProjectMayOpen(prjnum, true) ? prjnum : -1;
}

// CheckedProject has to run before CurrentText: it puts the table on the focused row, from which
// the text is then read. The refresh follows once the command has returned, whatever the user did
// in it.
void TPJ_ProjectAddress_Form::RunOnProject(const std::function<void(int, const QString&)>& iOpen, bool iRefresh)
{
    const int prjnum = CheckedProject();
    if (prjnum < 0)
        return;
    iOpen(prjnum, CurrentText());
    if (iRefresh)
        RefreshListQuietly();
}

void TPJ_ProjectAddress_Form::NewProject()
{
    // When the write check answers false, nothing is opened; without the global form the check is
    // skipped.
    if (Global_DBFunctions_Form && !Global_DBFunctions_Form->IBCheckWrite(T_PJ00001, true))
        return;
    // The editor starts with no project number, only with the address of this list.
    TPJ_ProjectEdit_Form editor(this);
    if (!editor.LoadPRJNUM(QString(), -1, -1, iActiveADRNUM, -1))
        return;
    editor.exec();
    if (editor.Result() != DialogResult::OK)
        return;
    // The new project is not yet among the rows the list read.
    const int prjnum = editor.ActiveNumber();
    LoadProjectList();
    // Opening the table again loses the position, so the new project is looked up by its number
    // afterwards.
    T_PJ00001->Locate(QStringLiteral("PRJNUM"), prjnum);
}

// Passes false for the refresh and does it itself after OK, so a cancelled edit does not read the
// list again.
void TPJ_ProjectAddress_Form::EditProject()
{
    RunOnProject(
        [this](int iPRJNUM, const QString&) {
            TPJ_ProjectEdit_Form editor(this);
            if (editor.LoadPRJNUM(iPRJNUM)) {
                editor.exec();
                if (editor.Result() == DialogResult::OK)
                    RefreshListQuietly();
            }
        },
        false);
}

void TPJ_ProjectAddress_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("New")) {
        NewProject();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditProject();
    } else if (iAnchor == QLatin1String("Delete")) {
        // Deleting, like adding to a folder below, is given the whole grid view and does not pass
        // through RunOnProject.
        DeleteCheckedProjects(Grid1View, T_PJ00001);
    } else if (iAnchor == QLatin1String("Items")) {
        RunOnProject(
            [this](int iPRJNUM, const QString& iText) {
                TPJ_ProjectTree_Form tree(this);
                tree.LoadPRJNUM(iPRJNUM, iText);
                tree.exec();
            },
            true);
    } else if (iAnchor == QLatin1String("User")) {
        RunOnProject([this](int iPRJNUM, const QString& iText) { ShowProjectMembers(this, iPRJNUM, iText); }, true);
    } else if (iAnchor == QLatin1String("Product")) {
        RunOnProject([this](int iPRJNUM, const QString& iText) { ShowProjectProducts(this, iPRJNUM, iText); }, true);
    } else if (iAnchor == QLatin1String("ProjectToFolder")) {
        AddGridRecordsToFolder(this, QStringLiteral("PRJ"), QStringLiteral("PRJNUM"), Grid1View);
    } else if (iAnchor == QLatin1String("Extras")) {
        PopupExtras->popup(QCursor::pos());
    } else {
        // Anchors not handled above, such as those common to list windows, go to the shared list
        // code.
        RunListAnchor(iAnchor);
    }
}

void TPJ_ProjectAddress_Form::keyPressEvent(QKeyEvent* event)
{
    // The list gets the key first; only a key it does not use reaches the dialog, where Escape,
    // for example, closes the window.
    if (!RunListKey(event))
        TDialogForm::keyPressEvent(event);
}

void TPJ_ProjectAddress_Form::done(int result)
{
    // Accepting and rejecting a dialog both end in done, so the list is closed here, while the
    // window and its table still exist.
    CloseListWindow();
    TDialogForm::done(result);
}

void ShowAddressProjects(QWidget* iParent, const QString& iCaption, int iADRNUM)
{
    // The list is loaded before exec, which returns only when the window is closed; the form then
    // ends with this function.
    TPJ_ProjectAddress_Form form(iParent);
    form.LoadADRNUM(iCaption, iADRNUM);
    form.exec();
}
