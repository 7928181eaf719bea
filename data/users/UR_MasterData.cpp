#include "data/users/UR_MasterData.h"
#include "platform/forms/Guard.h"

#include "core/app/Start.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/HourRateService.h"
#include "core/services/UserEditorService.h"
#include "core/services/ViewToolsService.h"
#include "core/util/IBConnector.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>

namespace {

const QString Sysusr = QStringLiteral("SYSUSR");

IBTable* Users() { return DB_Interbase_Form->T_UR00001; }


} // namespace

TUR_MasterData_Form::TUR_MasterData_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("UR_MasterData_Form"));
    SetCaption(TranslateText(QStringLiteral("Stundensätze")));
    SetMaximized(true);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = Sysusr;
    Grid1View->SetEditing(false);
    Grid1View->SetDataSource(DB_Interbase_Form->DataSourceOf(QStringLiteral("T_UR00001")));
    Grid1View->BeginUpdate();
    for (const char* field : {"SYSUSR", "FIRNAM", "MIDNAM", "LASNAM", "STSINT", "STSEXT"}) {
        const QString name = QString::fromLatin1(field);
        TGridColumn* column = Grid1View->CreateColumn(Grid1View->objectName() + name, name);
        if (name == Sysusr)
            Grid1View->SetSortOrder(column, TGridSortOrder::Ascending);
    }
    Grid1View->EndUpdate();
    Grid1->AddLevel(Grid1View, QStringLiteral("Stundensätze"));
    outer->addWidget(Grid1, 1);
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            EditHourRates();
    }));

    // 1. Style, the side panel, size, grid page, layout, translation.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->AddListViewLinks(UserRIGEXP);
    AdvFunctionPanel->AddGroup(QStringLiteral("Bearbeiten"));
    AdvFunctionPanel->AddLink(5, QStringLiteral("New"), QStringLiteral("Neu"));
    AdvFunctionPanel->AddLink(6, QStringLiteral("Edit"), QStringLiteral("Ändern"));
    AdvFunctionPanel->AddLink(7, QStringLiteral("Delete"), QStringLiteral("Löschen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    AdvFunctionPanel->AddLink(8, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        const auto reg = OpenRegistry();
        const int tab = ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"), 0);
        Grid1->SetActiveLevel(tab >= 0 && tab < Grid1->LevelCount() ? tab : 0);
    }
    RestoreGridViewLayout(Grid1View, objectName());
    TranslateForm(this);

    // 2. The page layout: portrait with the standard margins, the header as it is.
    Services::ViewTools().SetStandardPageLayout(0);

    // 3. Every account's row.
    IBTable* users = Users();
    users->Close();
    users->Filtered = false;
    users->Filter.clear();
    Global_DBFunctions_Form->IBOpenTable(users);
    TGlobal_Layout_Form::SetColumnCaption(Grid1View);
}

TUR_MasterData_Form::~TUR_MasterData_Form() = default;

QString TUR_MasterData_Form::ActivePageCaption() const { return Grid1->LevelCaption(Grid1->ActiveLevel()); }

void TUR_MasterData_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    TCustomGridView* view = Grid1->ActiveView();
    if (iAnchor == QLatin1String("Print")) {
        Services::ViewTools().PrintGridTitled(Grid1, ActivePageCaption());
    } else if (iAnchor == QLatin1String("Export")) {
        Services::ViewTools().ExportGrid(Grid1, ActivePageCaption());
    } else if (iAnchor == QLatin1String("EditFields")) {
        Services::ViewTools().EditGridViewFields(view);
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        Services::ViewTools().ShowGridViewRecord(view);
    } else if (iAnchor == QLatin1String("Find")) {
        Services::ViewTools().FindInDataSet(Users(),
                                            {Sysusr, QStringLiteral("FIRNAM"), QStringLiteral("MIDNAM"),
                                             QStringLiteral("LASNAM")},
                                            Sysusr);
    } else if (iAnchor == QLatin1String("New")) {
        NewUser();
    } else if (iAnchor == QLatin1String("Edit")) {
        EditHourRates();
    } else if (iAnchor == QLatin1String("Delete")) {
        ShowMessage(TranslateText(QStringLiteral("Benutzer können nur über \"System/Benutzer\" gelöscht werden.")));
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

void TUR_MasterData_Form::NewUser()
{
    if (!LoggedInAsSYSDBA())
        return;
    Services::UserEditor().ShowUserEdit(QString());
    if (LastDialogResult != DialogResult::OK)
        return;
    IBTable* users = Users();
    users->Refresh();
    users->Locate(Sysusr, MainConnector.EditUser);
}

void TUR_MasterData_Form::EditHourRates()
{
    IBTable* users = Users();
    if (!users->Active() || users->IsEmpty())
        return;
    // Without the right to write the table the dialog could not store the
    // rates: the user is told so before it opens.
    if (!Global_DBFunctions_Form->IBCheckWrite(users, true))
        return;
    users->Edit();
    try {
        Services::HourRates().ShowHourRateDialog();
    } catch (...) {
        if (users->Editing())
            users->Cancel();
        throw;
    }
    // However the dialog ended, the row is not left in edit state.
    if (users->Editing())
        users->Cancel();
}

void TUR_MasterData_Form::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7: AdvFunctionPanelAnchorClick(QStringLiteral("Delete")); break;
    case Qt::Key_F5: AdvFunctionPanelAnchorClick(QStringLiteral("New")); break;
    case Qt::Key_F6: AdvFunctionPanelAnchorClick(QStringLiteral("Edit")); break;
    case Qt::Key_F8: Release(); break;
    case Qt::Key_F9: AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); break;
    case Qt::Key_F10: AdvFunctionPanelAnchorClick(QStringLiteral("Find")); break;
    default: TForm::FormKeyDown(event); return;
    }
    event->accept();
}

void TUR_MasterData_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), QStringLiteral("ActiveTab"),
                        Grid1->ActiveLevel());
    }
    StoreGridViewLayout(Grid1View, objectName());
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}
