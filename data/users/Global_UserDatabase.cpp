/*
 * Shows and changes the SQL privileges of one database account in a modal dialog with two grid
 * pages, one for tables and views, one for procedures. ShowUserDatabaseRights has RunDialog create
 * the form and fills it through LoadUserPermisson. The rows come from two memory tables that
 * m_privileges provides: an edited cell leaves its column name in Item, a preset goes to
 * ApplyPreset. Panel links and function keys meet in AdvFunctionPanelAnchorClick, which acts on
 * the visible page. The constructor needs the pages before it designs their columns and runs
 * FormCreate; done stores the layouts that FormCreate restored.
 */
#include "data/users/Global_UserDatabase.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Guard.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "data/users/UserPrivileges.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/MemTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// Handed to RunDialog in ShowUserDatabaseRights; the destructor sets it back to null when it still
// points at the form being destroyed.
TGlobal_UserDatabase_Form* Global_UserDatabase_Form = nullptr;

namespace {

using kc::data::TPrivilegePreset;

// Flags the program marks as the catalogue's (painted ticks, not edited).
const char* const PaintedFields[] = {"OtherApp", "NeedRead", "NeedWrite", "NeedExecute"};
// Flags the user ticks.
const char* const EditedFields[] = {"All", "Select", "Delete", "Insert", "Update", "References", "Execute"};

// clNone becomes an invalid QColor, Qt's value for "no colour", instead of being converted like a
// real one.
QColor StyleColor(TColor iColor) { return iColor == clNone ? QColor() : ColorToQColor(iColor); }

// The columns of a view over one of the memory tables: the catalogue's
// flags painted as ticks, the privileges as check boxes, the rest read-only;
// "OtherApp" hidden and the description without caption; sorted by name.
// Rows of another application take the style's button face.
void DesignColumns(TGridTableView* iView, const QString& iNameField)
{
    // The view must already have its data source, because the columns are created from the fields
    // of the data set behind it. makePage sets the source, so it has to run first.
    iView->BeginUpdate();
    iView->CreateAllColumns();
    for (TGridColumn* c : iView->Columns()) {
        // As a QByteArray the name compares by content with the plain C strings of the two lists.
        const QByteArray field = c->FieldName.toLatin1();
        // Read-only is the starting point for each column; the loop over EditedFields opens the
        // privilege columns again. A field that is in neither list, such as "Info", therefore
        // stays read-only.
        c->Editing = false;
        for (const char* f : PaintedFields)
            if (field == f)
                c->Painting = int(TCellPainting::CheckBox);
        for (const char* f : EditedFields)
            if (field == f) {
                c->Kind = TGridColumnKind::CheckBox;
                c->Editing = true;
            }
        if (field == "OtherApp")
            c->Visible = false;
        if (field == "Info")
            c->Width = 220;
        if (c->FieldName == iNameField)
            iView->SetSortOrder(c, TGridSortOrder::Ascending);
    }
    iView->EndUpdate();
    // Runs whenever the grid asks for a cell's style, so the data set and the field are looked up
    // at that moment and not captured here. The column argument is ignored: the whole row takes
    // the same look.
    iView->OnGetContentStyle = [iView](int iRow, const TGridColumn*, TGridContentStyle& oStyle) {
        TDataSet* ds = iView->ColumnDataSet();
        const TField* otherApp = ds ? ds->FindField(QStringLiteral("OtherApp")) : nullptr;
        // Without the field, a data row or the layout form, the style stays as the grid passed it
        // in.
        if (!otherApp || iRow < 0 || !Global_Layout_Form)
            return;
        // The flag is text: "T" marks a row of another application, and any other value leaves the
        // row in its normal style.
        if (ds->RowValue(iRow, otherApp->Index()).toString() == QLatin1String("T")) {
            const TCellStyle& face = Global_Layout_Form->StyleBtnFace;
            oStyle.Color = StyleColor(face.Color);
            oStyle.TextColor = StyleColor(face.TextColor);
            oStyle.Bold = face.Bold;
        }
    };
}

} // namespace

TGlobal_UserDatabase_Form::TGlobal_UserDatabase_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("Global_UserDatabase_Form"));
    setWindowTitle(QStringLiteral("Datenbankrechte"));
    resize(860, 560);

    // The form keeps plain pointers to the two memory tables of this object, under the names the
    // rest of the form uses. They must not be used after m_privileges is gone.
    m_privileges = new kc::data::TUserPrivileges(this);
    dxMemTABLES = m_privileges->dxMemTABLES;
    dxMemPROCED = m_privileges->dxMemPROCED;
    // The description goes without caption.
    for (TMemTable* t : {dxMemTABLES, dxMemPROCED})
        t->FieldByName(QStringLiteral("Info"))->DisplayLabel = QStringLiteral(" ");
    m_tablesSource = new TDataSource(dxMemTABLES, this);
    m_proceduresSource = new TDataSource(dxMemPROCED, this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    outer->addWidget(PageControl, 1);

    // Builds one page and hands the grid and its view back through the reference parameters, so
    // the members are set when the call returns. The view gets its data source before it joins the
    // grid.
    auto makePage = [this](const char* iName, const QString& iCaption, TGrid*& oGrid, TGridTableView*& oView,
                           const char* iGridName, TDataSource* iSource) {
        auto* page = new QWidget(PageControl);
        page->setObjectName(QLatin1String(iName));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        oGrid = new TGrid(page);
        oGrid->setObjectName(QLatin1String(iGridName));
        oView = new TGridTableView;
        oView->setObjectName(QLatin1String(iGridName) + QStringLiteral("View"));
        oView->SetDataSource(iSource);
        oGrid->AddLevel(oView);
        layout->addWidget(oGrid);
        PageControl->addTab(page, iCaption);
        return page;
    };
    TabSheetTABLES =
        makePage("TabSheetTABLES", QStringLiteral("Tabellen/Views"), GridTABLES, GridTABLESView, "GridTABLES", m_tablesSource);
    TabSheetPROCED =
        makePage("TabSheetPROCED", QStringLiteral("Prozeduren"), GridPROCED, GridPROCEDView, "GridPROCED", m_proceduresSource);
    DesignColumns(GridTABLESView, QStringLiteral("TableName"));
    DesignColumns(GridPROCEDView, QStringLiteral("ProcedureName"));
    // A changed cell names its column; the main window's hook then posts the
    // row, whose posting carries the change out.
    for (TGridTableView* view : {GridTABLESView, GridPROCEDView})
        connect(view, &TGridTableView::EditValueChanged, this, [this, view](const QModelIndex& index) {
            // Both pages write the same Item, so it names the column edited last on either of
            // them. An index without a column leaves the former name in place.
            if (const TGridColumn* c = view->Column(index.column()))
                m_privileges->Item = c->FieldName;
        });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));

    // Has to come last: it colours and fills the panel, restores the layouts of both views and
    // selects a page, all of which must exist by now.
    FormCreate();
}

TGlobal_UserDatabase_Form::~TGlobal_UserDatabase_Form()
{
    // The check keeps the pointer intact if it already refers to another instance.
    if (Global_UserDatabase_Form == this)
        Global_UserDatabase_Form = nullptr;
}

void TGlobal_UserDatabase_Form::FormCreate()
{
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    TGlobal_Layout_Form::SetFormStyle(this);
    // Set before LoadUserPermisson calls Load, which takes only the account name.
    m_privileges->Transaction = MainConnector.Transaction;
    AdvFunctionPanel->SetColor(ColorLight);
    AdvFunctionPanel->AddListViewLinks();
    AdvFunctionPanel->AddGroup(QStringLiteral("Rechte"));
    // The second argument is the anchor name that comes back in AdvFunctionPanelAnchorClick.
    // "Read" here must be spelled exactly as in the comparison there, or the link does nothing.
    AdvFunctionPanel->AddLink(5, QStringLiteral("Read"), QStringLiteral("Nur lesen"));
    AdvFunctionPanel->AddLink(6, QStringLiteral("Write"), QStringLiteral("Lesen und schreiben"));
    AdvFunctionPanel->AddLink(7, QStringLiteral("Admin"), QStringLiteral("Administrator"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    AdvFunctionPanel->AddLink(8, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    // The stored size brings the panel's open state with it; done writes both back with
    // WriteFormSize.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, true));
    // Restored after DesignColumns, so that the user's stored layout is applied on top of the
    // designed columns. The form's object name is part of the call here and in done; changing it
    // on one side separates the two.
    RestoreGridViewLayout(GridTABLESView, objectName());
    RestoreGridViewLayout(GridPROCEDView, objectName());
    PageControl->setCurrentWidget(TabSheetTABLES);
    // Runs when the captions are set. LoadUserPermisson later appends the account name to the
    // title as it stands after this call.
    TranslateForm(this);
}

void TGlobal_UserDatabase_Form::LoadUserPermisson(const QString& iUserName)
{
    // The name is appended to the current title: "Datenbankrechte" becomes "Datenbankrechte MEIER"
    // for the account MEIER. A second call on the same form would append a second name.
    iActiveUserName = iUserName.trimmed();
    setWindowTitle(windowTitle() + QLatin1Char(' ') + iActiveUserName);
    m_privileges->Load(iActiveUserName);
    // SYSDBA's privileges never change, and only SYSDBA changes others'.
    const bool editable = m_privileges->Editable();
    GridTABLESView->SetEditing(editable);
    GridPROCEDView->SetEditing(editable);
}

TGridTableView* TGlobal_UserDatabase_Form::VisibleView() const
{
    // Any page other than the procedures counts as the tables page. VisibleGrid makes the same
    // test, and the two must agree so that printing and field editing concern the same page.
    return PageControl->currentWidget() == TabSheetPROCED ? GridPROCEDView : GridTABLESView;
}

TGrid* TGlobal_UserDatabase_Form::VisibleGrid() const
{
    return PageControl->currentWidget() == TabSheetPROCED ? GridPROCED : GridTABLES;
}

void TGlobal_UserDatabase_Form::ShowFind()
{
    const bool procedures = PageControl->currentWidget() == TabSheetPROCED;
    // The name column of the visible page is both the one field offered for the search and the
    // field passed as the last argument.
    const QString field = procedures ? QStringLiteral("ProcedureName") : QStringLiteral("TableName");
    Services::ViewTools().FindInDataSet(procedures ? dxMemPROCED : dxMemTABLES, {field}, field);
}

void TGlobal_UserDatabase_Form::ApplyPreset(kc::data::TPrivilegePreset iPreset)
{
    // Every row is a statement or more and a commit: some seconds in all.
    TWaitCursor wait;
    m_privileges->ApplyPreset(iPreset);
}

void TGlobal_UserDatabase_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    // Panel links and keys both end here. Names are compared exactly, and a name without a branch
    // is ignored.
    if (iAnchor == QLatin1String("Print"))
        Services::ViewTools().PrintDialogGridUnderHeader(VisibleGrid(), iActiveUserName);
    else if (iAnchor == QLatin1String("Export"))
        Services::ViewTools().ExportGrid(VisibleGrid(), windowTitle());
    else if (iAnchor == QLatin1String("EditFields"))
        Services::ViewTools().EditGridViewFields(VisibleView());
    else if (iAnchor == QLatin1String("ShowRecord"))
        Services::ViewTools().ShowGridViewRecord(VisibleView());
    else if (iAnchor == QLatin1String("Find"))
        ShowFind();
    else if (iAnchor == QLatin1String("Read"))
        ApplyPreset(TPrivilegePreset::Read);
    else if (iAnchor == QLatin1String("Write"))
        ApplyPreset(TPrivilegePreset::Write);
    else if (iAnchor == QLatin1String("Admin"))
        ApplyPreset(TPrivilegePreset::Admin);
    else if (iAnchor == QLatin1String("Exit"))
        close();
}

void TGlobal_UserDatabase_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7:
        AdvFunctionPanelAnchorClick(QStringLiteral("Delete"));
        break;
    case Qt::Key_F5:
        AdvFunctionPanelAnchorClick(QStringLiteral("New"));
        break;
    case Qt::Key_F6:
        AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
        break;
    case Qt::Key_F8:
        close();
        break;
    case Qt::Key_F9:
        AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord"));
        break;
    case Qt::Key_F10:
        AdvFunctionPanelAnchorClick(QStringLiteral("Find"));
        break;
    default:
        // Qt hands over key events as accepted, so a key not handled here must be ignored
        // explicitly. keyPressEvent reads that state and passes the key on to the dialog's base
        // class.
        event->ignore();
        return;
    }
    event->accept();
}

void TGlobal_UserDatabase_Form::keyPressEvent(QKeyEvent* event)
{
    RunGuarded([&] { FormKeyDown(event); });
    if (!event->isAccepted())
        TDialogForm::keyPressEvent(event);
}

void TGlobal_UserDatabase_Form::done(int result)
{
    // done can be reached more than once while the window closes. The flag lets the size and the
    // layouts be stored the first time only, while the base class still gets each call.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
        StoreGridViewLayout(GridTABLESView, objectName());
        StoreGridViewLayout(GridPROCEDView, objectName());
    }
    TDialogForm::done(result);
}

void ShowUserDatabaseRights(const QString& user)
{
    // The callback fills the form for the account once RunDialog has created it.
    RunDialog(Global_UserDatabase_Form, QApplication::activeWindow(),
              [&](TGlobal_UserDatabase_Form& form) { form.LoadUserPermisson(user); });
}
