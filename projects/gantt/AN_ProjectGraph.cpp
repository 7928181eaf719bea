/*
 * Shows the top-level operations of the filtered projects in one Gantt chart. The constructor
 * builds the controls, has the filter strip created, restores the stored layout and, with
 * automatic update on, fills the chart. UpdateReport is the one place that reads data: a posted
 * filter value, the Update link, F12 and an edited operation lead there. FormClose stores the
 * layout and gives the filter back, once per window.
 */
#include "projects/gantt/AN_ProjectGraph.h"

#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/gantt/GanttView.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "projects/gantt/PJ_GanttData.h"
#include "projects/gantt/PJ_ProjectGraph.h"
#include "projects/project/PJ_ProjectListQuery.h"
#include "toolkit/filter/FilterPanel.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/print/Global_Print.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QToolBar>

namespace {

const QString AllGraphSection = QStringLiteral("Forms\\AN_ProjectGraph_Form");

} // namespace

TAN_ProjectGraph_Form::TAN_ProjectGraph_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("AN_ProjectGraph_Form"));
    SetCaption(TranslateText(QString::fromUtf8("Projekt Gesamtübersicht")));
    SetMaximized(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    PanelFilter = MakeFilterPanel(this, column, 90);
    Scheduler = new TGanttView(this);
    BarCalendar = new QToolBar(this);
    BarCalendar->setObjectName(QStringLiteral("BarCalendar"));
    SchedulerInfo = AddGanttScaleButtons(BarCalendar, Scheduler);
    column->addWidget(BarCalendar);
    column->addWidget(Scheduler, 1);

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    // The last argument of the Update link is the opposite of the automatic update setting, the
    // same condition under which FormKeyDown takes F12.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 4, "Filter", "Filter ein-/ausblenden"},
                                {"Bearbeiten", 5, "Edit", "Ändern"},
                                {"Fenster", 6, "Update", "Aktualisieren", !SettingAutoUpdateAN_Analyses},
                                {"Fenster", 7, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AnchorClick(anchor); }));
    // The id that comes with the signal is ignored; EditOperation works on the selection of the
    // view, as it does for the Edit link.
    connect(Scheduler, &TGanttView::EventDoubleClicked, this, Guarded([this](int) { EditOperation(); }));

    if (Global_Filter_Form) {
        Global_Filter_Form->CreateFilter(iFilter, PanelFilter, ProjectListFilterItems());
        // The setting is read at each post, not when the handler is set, so a change of it takes
        // effect in a window that is already open.
        if (iFilter && iFilter->dxMemData)
            iFilter->dxMemData->AfterPost = [this](TDataSet*) {
                RunGuarded([this] {
                    if (SettingAutoUpdateAN_Analyses)
                        UpdateReport();
                });
            };
    }
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        const auto reg = OpenRegistry();
        ReadFilterPanel(*reg, AllGraphSection, PanelFilter, 90);
    }
    RestoreGanttLayout(Scheduler, objectName());
    // Follows RestoreGanttLayout because the scale is derived from the view mode, which the stored
    // layout may have changed.
    Scheduler->SetMajorScale(GanttScaleOfMode(Scheduler->ViewMode()));
    // The window's own caption: the main window's header names it only
    // once the window is placed.
    SetStandardPrintLayout(windowTitle());
    TranslateForm(this);
    for (QAction* a : BarCalendar->actions())
        a->setText(TranslateText(a->text()));
    // Comes last, so the first read runs with the filter created and the layout in place.
    if (SettingAutoUpdateAN_Analyses)
        UpdateReport();
}

TAN_ProjectGraph_Form::~TAN_ProjectGraph_Form() = default;

// Joins the conditions in list order without adding a separator between them. Each one that is not
// empty must therefore continue a where clause by itself, starting with its own "and", because
// AllProjectsSelect puts the text right after the tenant condition.
QString TAN_ProjectGraph_Form::FilterFragments() const
{
    QString fragments;
    for (const TFilterItem* item : ProjectListFilterItems())
        fragments += item->QueryA;
    // The confidential projects of others stay out, as in the project list.
    if (!ConfidentialFilterA.isEmpty())
        fragments += QLatin1Char(' ') + ConfidentialFilterA;
    return fragments;
}

void TAN_ProjectGraph_Form::UpdateReport()
{
    // Without a transaction the chart and the period text stay as they are.
    if (!MainConnector.Transaction)
        return;
    QList<TGanttResource> resources;
    QList<TGanttEvent> events;
    const QString fragments = FilterFragments();
    QString period;
    // The period is taken from the rows of this same read, which saves a second query and keeps
    // the text in step with the bars.
    ReadAllProjects(MainConnector.Transaction, CurrentMANDAT, fragments, QDate::currentDate(), resources, events, &period);
    Scheduler->SetData(resources, events);
    SchedulerInfo->setText(period);
}

// Serves the double click and the Edit link. EditGanttOperation returns false when nothing is
// selected or the table is read-only; no editor was opened then, and the chart needs no new read.
void TAN_ProjectGraph_Form::EditOperation()
{
    // Whatever the editor's result, the chart is read again.
    if (EditGanttOperation(this, Scheduler))
        UpdateReport();
}

void TAN_ProjectGraph_Form::AnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Edit")) {
        EditOperation();
    } else if (iAnchor == QLatin1String("Update")) {
        UpdateReport();
    } else if (iAnchor == QLatin1String("Filter")) {
        // isHidden tells whether the strip itself was hidden, whatever the state of its window, so
        // the link toggles just the strip.
        PanelFilter->setVisible(PanelFilter->isHidden());
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    } else {
        // No task pad is passed, as this window has no grid beside the chart. The return value is
        // dropped: an anchor unknown there too does nothing.
        RunGanttAnchor(this, Scheduler, iAnchor, windowTitle(), nullptr);
    }
}

void TAN_ProjectGraph_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        close();
        return;
    }
    // With automatic update on, F12 is left to the base class like other keys.
    if (event->key() == Qt::Key_F12 && !SettingAutoUpdateAN_Analyses) {
        UpdateReport();
        return;
    }
    TForm::FormKeyDown(event);
}

void TAN_ProjectGraph_Form::FormClose()
{
    // The flag keeps a second call from storing the layout again and from destroying the filter
    // twice; the base class is called each time.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
        const auto reg = OpenRegistry();
        WriteFilterPanel(*reg, AllGraphSection, PanelFilter);
        StoreGanttLayout(Scheduler, objectName());
        if (iFilter && Global_Filter_Form)
            Global_Filter_Form->DestroyFilter(iFilter);
        // Puts the main window's header back to its standard, as this window no longer fills it.
        if (Start_Form)
            Start_Form->SetStandardHeader();
    }
    TForm::FormClose();
}
