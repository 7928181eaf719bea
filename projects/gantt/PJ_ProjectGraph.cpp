/*
 * Shows one project as a Gantt chart with the activities of the selected operation in a grid
 * below, and holds the helpers that the chart of all projects uses too. LoadPRJNUM sets the
 * project and must run before the dialog is shown; LoadOperations then fills the chart and calls
 * LoadActivities, which also follows each change of selection. Moves and edits write through other
 * modules and come back to LoadOperations, so the window shows what the database holds. done
 * stores the layout for the next opening.
 */
#include "projects/gantt/PJ_ProjectGraph.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Guard.h"
#include "platform/gantt/GanttView.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "core/util/FileHelpers.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/gantt/PJ_GanttData.h"
#include "projects/items/PJ_ProjectTree.h"
#include "toolkit/edit/Global_EditSchedulerGantt.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>

namespace {

// The registry section in which done leaves the height of the grid and the constructor finds it
// again.
const QString GraphSection = QStringLiteral("Forms\\PJ_ProjectGraph_Form");

} // namespace

QLabel* AddGanttScaleButtons(QToolBar* iBar, TGanttView* iView)
{
    // The bar is the context of each connection, so the connections end with it. The actions keep
    // the plain view pointer, which must stay valid as long as the bar can be clicked.
    const auto button = [iBar](const char* iName, const char* iCaption, const std::function<void()>& iRun) {
        QAction* a = iBar->addAction(QString::fromUtf8(iCaption));
        a->setObjectName(QLatin1String(iName));
        QObject::connect(a, &QAction::triggered, iBar, iRun);
    };
    button("SchedulerWeek", "Woche", [iView] { iView->SetMajorScale(TGanttScale::Week); });
    button("SchedulerMonth", "Monat", [iView] { iView->SetMajorScale(TGanttScale::Month); });
    button("SchedulerQuarter", "Quartal", [iView] { iView->SetMajorScale(TGanttScale::Quarter); });
    button("SchedulerYear", "Jahr", [iView] { iView->SetMajorScale(TGanttScale::Year); });
    iBar->addSeparator();
    button("SchedulerZoomMinus", "Verkleinern", [iView] { iView->ZoomOut(); });
    button("SchedulerZoomPlus", "Vergrössern", [iView] { iView->ZoomIn(); });
    iBar->addSeparator();
    // Starts empty; the caller keeps the returned pointer and writes the period text into it after
    // each read. The bar owns the label.
    auto* info = new QLabel(iBar);
    info->setObjectName(QStringLiteral("SchedulerInfo"));
    iBar->addWidget(info);
    return info;
}

// Returns true as soon as the editor call was made, even if the user cancelled or the item could
// not be loaded; callers take it as the sign to read the chart again.
bool EditGanttOperation(QWidget* iParent, TGanttView* iView)
{
    const int selected = iView->SelectedId();
    // A negative id means that no operation is selected.
    if (selected < 0)
        return false;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00003"), true))
        return false;
    EditProjectOperation(iParent, selected, iView->EventById(selected)->Caption);
    return true;
}

// Returns whether the anchor was one of the three handled here. Print and Export count as handled
// even when their form does not exist and nothing happens.
bool RunGanttAnchor(QWidget* iParent, TGanttView* iView, const QString& iAnchor, const QString& iName,
                    QObject* iTaskPad)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintScheduler(iView, iTaskPad);
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form) {
            // The whole chart, not only the part in sight.
            QLabel picture;
            // The label is a carrier for the image and is not shown. Nothing lays it out, so it is
            // resized by hand to the size of the picture; otherwise it would keep a default size
            // unrelated to the chart.
            picture.setPixmap(QPixmap::fromImage(iView->Picture()));
            picture.resize(picture.sizeHint());
            Global_Export_Form->ExportPlanner(&picture, ValidFileName(iName));
        }
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowEditSchedulerGanttDialog(iView, iParent);
    } else {
        return false;
    }
    return true;
}

// Builds the window from top to bottom, connects it, and then restores the stored layout. No data
// is read here, since the project is not known until LoadPRJNUM.
TPJ_ProjectGraph_Form::TPJ_ProjectGraph_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("PJ_ProjectGraph_Form"));
    setWindowTitle(QStringLiteral("Grafik"));
    resize(980, 640);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    Scheduler = new TGanttView(this);
    BarCalendar = new QToolBar(this);
    BarCalendar->setObjectName(QStringLiteral("BarCalendar"));
    // Adds a button that shifts the due date of the selected operation by a fixed number of days;
    // negative values move it earlier.
    const auto move = [this](const char* iName, const char* iCaption, int iOffset) {
        QAction* a = BarCalendar->addAction(QString::fromUtf8(iCaption));
        a->setObjectName(QLatin1String(iName));
        connect(a, &QAction::triggered, this, Guarded([this, iOffset] { MoveSelected(iOffset); }));
    };
    move("ButtonWeekBack", "Woche zurück", -7);
    move("ButtonDayBack", "Tag zurück", -1);
    move("ButtonDayForward", "Tag vor", 1);
    move("ButtonWeekForward", "Woche vor", 7);
    column->addWidget(BarCalendar);
    // The scale on a bar of its own below, so that both fit the window.
    BarScale = new QToolBar(this);
    BarScale->setObjectName(QStringLiteral("BarScale"));
    SchedulerInfo = AddGanttScaleButtons(BarScale, Scheduler);
    column->addWidget(BarScale);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->addWidget(Scheduler);
    // Reads the same table as the chart, but the rows one level down: LoadActivities filters it to
    // the children of the selected operation.
    T_PJ00003B = new IBTable(this);
    T_PJ00003B->setObjectName(QStringLiteral("T_PJ00003B"));
    T_PJ00003B->TableName = QStringLiteral("T_PJ00003");
    T_PJ00003B->IndexFieldNames = QStringLiteral("REFSOR");
    T_PJ00003B->AddCalculatedField(QStringLiteral("CALC_SYSUSR"), TFieldType::ftString, 50);
    // Runs for each record and puts the placeholder text where no user is stored, so the cell does
    // not look empty by accident.
    T_PJ00003B->OnCalcFields = [](TDataSet* ds) {
        const QString user = ds->FieldByName(QStringLiteral("SYSUSR"))->AsString();
        ds->FieldByName(QStringLiteral("CALC_SYSUSR"))->SetValue(user.isEmpty() ? TextNone : user);
    };
    auto* grid = new TGrid(this);
    grid->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->SetEditing(false);
    Grid1View->SetDataSource(new TDataSource(T_PJ00003B, this));
    Grid1View->BeginUpdate();
    const struct {
        const char* Field;
        const char* Caption;
    } columns[] = {{"REFTXT", "Tätigkeit"}, {"ISERLE", "Erledigt"}, {"ERLDAT", "Erledigt bis"}, {"CALC_SYSUSR", "Mitarbeiter"}};
    for (const auto& c : columns) {
        // The field name is part of the column's name and binds it to the data; CALC_SYSUSR is the
        // calculated field added above, so it must exist in the table under that name.
        TGridColumn* col = Grid1View->CreateColumn(QStringLiteral("Grid1View") + QLatin1String(c.Field), QLatin1String(c.Field));
        col->Caption = QString::fromUtf8(c.Caption);
        col->Editing = false;
        // qstrcmp returns 0 for equal texts, so REFTXT gets 260 and the other columns 120.
        col->Width = qstrcmp(c.Field, "REFTXT") == 0 ? 260 : 120;
    }
    TGridColumn* done = Grid1View->ColumnByFieldName(QStringLiteral("ISERLE"));
    done->Kind = TGridColumnKind::ImageComboBox;
    // The ticked box for a done activity.
    done->Items = {{QStringLiteral("T"), TranslateText(QStringLiteral("Erledigt")), 1},
                   {QStringLiteral("F"), TranslateText(QStringLiteral("Offen")), 0}};
    // Without the layout form there is no image list to point to, and the column has to do without
    // pictures.
    done->Images = Global_Layout_Form ? &Global_Layout_Form->ImageListChecked : nullptr;
    Grid1View->EndUpdate();
    grid->AddLevel(Grid1View, TextNone);
    splitter->addWidget(grid);
    // When the window grows, the chart takes three parts of the new height and the grid one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    column->addWidget(splitter, 1);

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Bearbeiten", 3, "EditVORGAN", "Vorgang ändern"},
                                {"Bearbeiten", 4, "EditTAETIG", "Tätigkeit ändern"},
                                {"Bearbeiten", 5, "Items", "Elemente"},
                                {"Fenster", 6, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AnchorClick(anchor); }));
    // The grid follows the selection of the chart; LoadOperations calls the same method directly
    // after a new read.
    connect(Scheduler, &TGanttView::SelectionChanged, this, Guarded([this] { LoadActivities(); }));
    connect(Scheduler, &TGanttView::EventDoubleClicked, this, Guarded([this](int) { EditOperation(); }));
    connect(Grid1View, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex&) { EditActivity(); }));

    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, true));
    RestoreGanttLayout(Scheduler, objectName());
    // Needs the columns created above, since it applies the stored layout to them.
    RestoreGridViewLayout(Grid1View, objectName());
    {
        const auto reg = OpenRegistry();
        const int gridHeight = ReadRegInteger(*reg, GraphSection, QStringLiteral("Grid1Height"), 160);
        // Gives the chart what the grid leaves: at a window height of 640 and the default of 160,
        // the sizes are 480 and 160. The lower bounds of 100 and 60 keep both parts usable when
        // the stored height does not suit the window.
        splitter->setSizes(QList<int>{std::max(100, height() - gridHeight), std::max(60, gridHeight)});
    }
    Scheduler->SetMajorScale(GanttScaleOfMode(Scheduler->ViewMode()));
    // No title yet, as the project is unknown; AnchorClick fills the header just before printing.
    SetStandardPrintLayout(QString());
    CurrentPrintLayout.Orientation = 1;
    CurrentPrintLayout.ScaleMode = 0;
    TranslateForm(this);
    for (QToolBar* bar : {BarCalendar, BarScale})
        for (QAction* a : bar->actions())
            a->setText(TranslateText(a->text()));
}

TPJ_ProjectGraph_Form::~TPJ_ProjectGraph_Form() = default;

// Keeps number and caption for the later reads, the tree window, the export name and the print
// header. With an empty caption the title from the constructor stays.
void TPJ_ProjectGraph_Form::LoadPRJNUM(int iPRJNUM, const QString& iCaption)
{
    iActivePRJNUM = iPRJNUM;
    iActiveCaption = iCaption;
    if (!iCaption.isEmpty())
        setWindowTitle(TranslateFormat(QStringLiteral("Projekt: %s"), {iCaption}));
    LoadOperations();
}

void TPJ_ProjectGraph_Form::LoadOperations()
{
    if (!MainConnector.Transaction)
        return;
    const QDate today = QDate::currentDate();
    // The project is the single row of the chart. Its id is the project number, the same value
    // that ReadProjectOperations sets as the resource of each event, and that is how the bars find
    // their row.
    Scheduler->SetData({{iActivePRJNUM, iActiveCaption}},
                       ReadProjectOperations(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM, today));
    SchedulerInfo->setText(ProjectPeriodText(MainConnector.Transaction, CurrentMANDAT, iActivePRJNUM));
    // Called directly, so the grid is refreshed whether or not the new data changed the selection.
    LoadActivities();
}

void TPJ_ProjectGraph_Form::LoadActivities()
{
    const int selected = Scheduler->SelectedId();
    if (selected < 0 || !MainConnector.Transaction) {
        // With nothing selected the table is closed and the caption reset; otherwise the
        // activities of the last operation would stay in sight.
        T_PJ00003B->Close();
        if (auto* g = findChild<TGrid*>(QStringLiteral("Grid1")))
            g->SetLevelCaption(0, TextNone);
        return;
    }
    // The table is closed before its connection and filter change, and opened again once they are
    // set.
    T_PJ00003B->Close();
    T_PJ00003B->Database = MainConnector.Database;
    T_PJ00003B->Transaction = MainConnector.Transaction;
    // For project 12 and operation 345 this appends " and PRJNUM = 12 and REFPAR = 345" to the
    // tenant's filter.
    T_PJ00003B->Filter = MANDATFilter + QStringLiteral(" and PRJNUM = ") + QString::number(iActivePRJNUM)
                       + QStringLiteral(" and REFPAR = ") + QString::number(selected);
    T_PJ00003B->Filtered = true;
    // The grid just displays; activities are changed through EditActivity, which opens the editor.
    T_PJ00003B->ReadOnly = true;
    if (Global_DBFunctions_Form)
        Global_DBFunctions_Form->IBOpenTable(T_PJ00003B);
    else
        T_PJ00003B->Open();
    if (auto* g = findChild<TGrid*>(QStringLiteral("Grid1")))
        g->SetLevelCaption(0, Scheduler->EventById(selected)->Caption);
}

// Moves the selected operation and reads the whole chart again, as the project module may have
// shifted other operations along with it. When MoveOperation refuses, for example without a due
// date, nothing was changed and the chart stays.
void TPJ_ProjectGraph_Form::MoveSelected(int iOffset)
{
    const int selected = Scheduler->SelectedId();
    if (selected < 0 || !MainConnector.Transaction)
        return;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00003")))
        return;
    if (MoveOperation(MainConnector.Transaction, CurrentMANDAT, selected, iOffset))
        LoadOperations();
}

void TPJ_ProjectGraph_Form::EditOperation()
{
    if (EditGanttOperation(this, Scheduler))
        LoadOperations();
}

void TPJ_ProjectGraph_Form::EditActivity()
{
    // An empty table has no current record from which the number and text could be read.
    if (!T_PJ00003B->Active() || T_PJ00003B->IsEmpty())
        return;
    if (Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00003"), true))
        return;
    // The row focused in the grid need not be the current record of the table, so the table is
    // moved there first; the editor would otherwise open on another activity.
    if (Grid1View->FocusedDataSetRow() >= 0)
        T_PJ00003B->SetCurrentRow(Grid1View->FocusedDataSetRow());
    // true leaves the appointment and to-do buttons of the editor enabled.
    EditProjectActivity(this, T_PJ00003B->FieldByName(QStringLiteral("PITNUM"))->AsInteger(), true,
                        T_PJ00003B->FieldByName(QStringLiteral("REFTXT"))->AsString());
    // Reads everything again whatever the editor returned, so the chart and the grid both show a
    // changed activity.
    LoadOperations();
}

void TPJ_ProjectGraph_Form::AnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("EditVORGAN")) {
        EditOperation();
    } else if (iAnchor == QLatin1String("EditTAETIG")) {
        EditActivity();
    } else if (iAnchor == QLatin1String("Items")) {
        // The tree is modal and works on the same project. Its result is not looked at: items may
        // have changed before it was closed, so the chart is read again in any case.
        TPJ_ProjectTree_Form tree(this);
        tree.LoadPRJNUM(iActivePRJNUM, iActiveCaption);
        tree.exec();
        LoadOperations();
    } else if (iAnchor == QLatin1String("Exit")) {
        close();
    } else {
        // The first line of a printed page's header is the project's text.
        if (iAnchor == QLatin1String("Print"))
            CurrentPrintLayout.Header = iActiveCaption;
        // The caption serves as the file name of an export, and the grid goes along as the task
        // pad of the printed page.
        RunGanttAnchor(this, Scheduler, iAnchor, iActiveCaption, Grid1View);
    }
}

void TPJ_ProjectGraph_Form::keyPressEvent(QKeyEvent* event)
{
    // F8 closes the window here, as in the chart of all projects; other keys keep the behaviour of
    // the base class.
    if (event->key() == Qt::Key_F8) {
        close();
        return;
    }
    TDialogForm::keyPressEvent(event);
}

void TPJ_ProjectGraph_Form::done(int result)
{
    // Stores the layout on the first call alone; the base class gets the result on each call.
    if (!m_closed) {
        m_closed = true;
        hide();
        TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
        const auto reg = OpenRegistry();
        // Index 1 is the grid, the second widget added to the splitter. The constructor reads this
        // value back as the height to give it.
        if (auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter")))
            WriteRegInteger(*reg, GraphSection, QStringLiteral("Grid1Height"), splitter->sizes().value(1));
        StoreGanttLayout(Scheduler, objectName());
        StoreGridViewLayout(Grid1View, objectName());
    }
    TDialogForm::done(result);
}

// Loads before exec, so the dialog opens already filled. The call returns when the window is
// closed, and the form goes with it.
void ShowProjectGraph(QWidget* iParent, int iPRJNUM, const QString& iCaption)
{
    TPJ_ProjectGraph_Form form(iParent);
    form.LoadPRJNUM(iPRJNUM, iCaption);
    form.exec();
}
