/*
 * Builds a window of grid tabs with a panel of links beside them and sends links, keys and double
 * clicks through one dispatcher. A derived window constructs the base, adds its tabs with
 * AddView() and then calls FinishCreation(), which fills the panel and restores what is stored
 * under the window's object name. AdvFunctionPanelAnchorClick() turns an anchor text into a
 * service call on the active tab or into one of the derived window's record methods. FormClose()
 * writes the state back under the same names.
 */
#include "data/services/MasterDataForm.h"
#include "platform/forms/Guard.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/services/ViewToolsService.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridTableView.h"
#include "platform/registry/Registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>

namespace {
// FinishCreation() reads the tab under this value name and FormClose() writes it, so both depend
// on the same text.
const QString ActiveTab = QStringLiteral("ActiveTab");
}

TMasterDataForm::TMasterDataForm(const QString& formName, const QString& caption, QWidget* parent) : TForm(parent)
{
    // The object name is the key of the registry section and of the view layouts, so it has to
    // stay the same from FinishCreation() to FormClose().
    setObjectName(formName);
    SetCaption(TranslateText(caption));
    SetMaximized(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    outer->addWidget(Grid1, 1);
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
}

TMasterDataForm::~TMasterDataForm() = default;

void TMasterDataForm::AddView(TGridTableView* view, const QString& caption)
{
    view->SetEditing(false);
    Grid1->AddLevel(view, caption);
    // FinishCreation() restores the layouts of the views in this list and FormClose() stores them;
    // a view added after FinishCreation() would have its layout stored but not restored.
    m_views << view;
    connect(view, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex& index) {
        if (index.isValid())
            AdvFunctionPanelAnchorClick(QStringLiteral("Edit"));
    }));
}

void TMasterDataForm::FinishCreation(bool centre, int orientation)
{
    TGlobal_Layout_Form::SetFormStyle(this);
    // Without the export right the group and links 0 and 1 are left out; the other links keep
    // their numbers 2 to 8.
    if (UserRIGEXP) {
        AdvFunctionPanel->AddGroup(QStringLiteral("System"));
        AdvFunctionPanel->AddLink(0, QStringLiteral("Print"), QStringLiteral("Drucken"));
        AdvFunctionPanel->AddLink(1, QStringLiteral("Export"), QStringLiteral("Exportieren"));
    }
    AdvFunctionPanel->AddGroup(QStringLiteral("Ansicht"));
    AdvFunctionPanel->AddLink(2, QStringLiteral("EditFields"), QStringLiteral("Anpassen"));
    AdvFunctionPanel->AddLink(3, QStringLiteral("ShowRecord"), QStringLiteral("Datensatz zeigen"));
    AdvFunctionPanel->AddLink(4, QStringLiteral("Find"), QStringLiteral("Suchen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Bearbeiten"));
    AdvFunctionPanel->AddLink(5, QStringLiteral("New"), QStringLiteral("Neu"));
    AdvFunctionPanel->AddLink(6, QStringLiteral("Edit"), QStringLiteral("Ändern"));
    AdvFunctionPanel->AddLink(7, QStringLiteral("Delete"), QStringLiteral("Löschen"));
    AdvFunctionPanel->AddGroup(QStringLiteral("Fenster"));
    AdvFunctionPanel->AddLink(8, QStringLiteral("Exit"), QStringLiteral("Schliessen"));
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, centre));
    {
        const auto reg = OpenRegistry();
        const int tab = ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), ActiveTab, 0);
        // The stored tab may no longer exist: with 3 tabs, 2 is accepted, while 3 or -1 falls back
        // to tab 0. The tabs must therefore be added before this point.
        Grid1->SetActiveLevel(tab >= 0 && tab < Grid1->LevelCount() ? tab : 0);
    }
    for (TGridTableView* view : m_views)
        RestoreGridViewLayout(view, objectName());
    TranslateForm(this);
    Services::ViewTools().SetStandardPageLayout(orientation);
}

QString TMasterDataForm::ActivePageCaption() const { return Grid1->LevelCaption(Grid1->ActiveLevel()); }

TGridTableView* TMasterDataForm::ActiveTableView() const
{
    // The cast gives null when the active view is not a TGridTableView, so a caller has to test
    // the result.
    return dynamic_cast<TGridTableView*>(Grid1->ActiveView());
}

// The anchors are compared with the first texts given to AddLink(), not with the translated
// captions; a text that matches none does nothing.
void TMasterDataForm::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print"))
        Services::ViewTools().PrintGridTitled(Grid1, ActivePageCaption());
    else if (iAnchor == QLatin1String("Export"))
        Services::ViewTools().ExportGrid(Grid1, ExportFileName());
    else if (iAnchor == QLatin1String("EditFields"))
        Services::ViewTools().EditGridViewFields(Grid1->ActiveView());
    else if (iAnchor == QLatin1String("ShowRecord"))
        Services::ViewTools().ShowGridViewRecord(Grid1->ActiveView());
    else if (iAnchor == QLatin1String("Find"))
        FindRecord();
    else if (iAnchor == QLatin1String("New"))
        NewRecord();
    else if (iAnchor == QLatin1String("Edit"))
        EditRecord();
    else if (iAnchor == QLatin1String("Delete"))
        DeleteRecords();
    else if (iAnchor == QLatin1String("Exit"))
        Release();
}

void TMasterDataForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_F7: AdvFunctionPanelAnchorClick(QStringLiteral("Delete")); break;
    case Qt::Key_F5: AdvFunctionPanelAnchorClick(QStringLiteral("New")); break;
    case Qt::Key_F6: AdvFunctionPanelAnchorClick(QStringLiteral("Edit")); break;
    case Qt::Key_F8: Release(); break;
    case Qt::Key_F9: AdvFunctionPanelAnchorClick(QStringLiteral("ShowRecord")); break;
    case Qt::Key_F10: AdvFunctionPanelAnchorClick(QStringLiteral("Find")); break;
    // The base decides itself whether it accepts the key, hence the return before accept().
    default: TForm::FormKeyDown(event); return;
    }
    event->accept();
}

void TMasterDataForm::FormClose()
{
    // A second call ends here, so the state is stored once and the base's close runs once.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), ActiveTab, Grid1->ActiveLevel());
    }
    for (TGridTableView* view : m_views)
        StoreGridViewLayout(view, objectName());
    FreeOnClose = true;
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}
