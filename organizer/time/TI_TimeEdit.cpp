/*
 * Runs the time recording window, where a month of attendance, a tree of project bookings and a
 * day calendar follow one focused day, and a small form that moves the lock date. Moving to
 * another day first stores the open booking and then reloads the tree, calendar and captions
 * through FocusChanged; posting in the grid or tree commits and renews the sums. The global
 * TimeUser and the member iDate decide which user and month are loaded. LoadMonthProjectSums has
 * to run before LoadMonth, whose calculated fields read its result. While iInUpdate is set, the
 * reactions to a changed focus or project stay quiet.
 */
#include "organizer/time/TI_TimeEdit.h"

#include "core/app/Start.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/DB_Interbase.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "organizer/time/TI_Time.h"
#include "organizer/time/TI_TimeDay.h"
#include "organizer/time/TI_TimeDialogs.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Messages.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridSupport.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBModifyQuery.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "toolkit/edit/Global_Date.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_Find.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/print/Global_Report.h"

#include <QComboBox>
#include <QCursor>
#include <QSettings>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace kc::organizer;

namespace {

const QString FormsSection = QStringLiteral("Forms\\");

// Shortens the many field and parameter names below; it reads Latin-1, so it does not suit
// captions with UTF-8 umlauts.
QString P(const char* name) { return QString::fromLatin1(name); }

// Colours of clNone leave what the grid has already chosen, while Bold is overwritten in each
// case.
void ApplyStyle(const TCellStyle& iStyle, TGridContentStyle& oStyle)
{
    if (iStyle.Color != clNone)
        oStyle.Color = ColorToQColor(iStyle.Color);
    if (iStyle.TextColor != clNone)
        oStyle.TextColor = ColorToQColor(iStyle.TextColor);
    oStyle.Bold = iStyle.Bold;
}

// Names a column by prefix and field, such as "Grid1ViewSYSDAT", and returns it so that the caller
// can switch off editing or visibility in the same statement.
TGridColumn* Column(TGridColumnsHost* iHost, const QString& iPrefix, const char* iField, const char* iCaption,
                    int iWidth = 80)
{
    TGridColumn* c = iHost->CreateColumn(iPrefix + QLatin1String(iField), QLatin1String(iField));
    c->Caption = QString::fromUtf8(iCaption);
    c->Width = iWidth;
    return c;
}

} // namespace

// Builds datasets first, then the controls bound to them, then restores the layout and loads the
// data. Rights are settled before loading, and the first load is done step by step because the
// reactions ignore a window that is not visible yet.
TTI_TimeEdit_Form::TTI_TimeEdit_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeEdit_Form"));
    SetCaption(TranslateText(QStringLiteral("Zeiterfassung")));
    SetMaximized(true);

    // --- the datasets
    T_TI00001 = new IBModifyQuery(this);
    T_TI00001->setObjectName(QStringLiteral("T_TI00001"));
    // The update statement also serves as a mark of permission: it is emptied further down if the
    // privilege is missing, and SetTimeEditRights tests it for that.
    T_TI00001->ModifySQL = AttendanceModifySQL();
    T_TI00001->RefreshSQL = MonthRefreshSQL();
    T_TI00001->KeyFields = {QStringLiteral("SYSDAT")};
    T_TI00001->AddCalculatedField(QStringLiteral("CALC_WOCTAG"), TFieldType::ftString, 20)->DisplayLabel =
        QStringLiteral("Wochentag");
    // The two LOOK_ columns are not part of the month query; MonthCalcFields fills them from
    // m_daySums.
    T_TI00001->AddCalculatedField(QStringLiteral("LOOK_ZEISTD"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Projektstd.");
    T_TI00001->AddCalculatedField(QStringLiteral("LOOK_LFDKOS"), TFieldType::ftFloat)->DisplayLabel =
        QStringLiteral("Projektkst.");
    T_TI00001->OnCalcFields = [this](TDataSet* ds) { MonthCalcFields(ds); };
    // Judges the row asked about, which need not be the current record, so the date is read by row
    // number. A result without a SYSDAT field permits no editing.
    T_TI00001->OnCanEditRow = [this](int iRow) {
        const TField* day = T_TI00001->FindField(QStringLiteral("SYSDAT"));
        return day && MayEditDay(T_TI00001->RowValue(iRow, day->Index()).toDate(), iFixDate);
    };
    T_TI00001->BeforePost = [](TDataSet* ds) { CheckAttendanceRow(ds); };
    T_TI00001->AfterPost = [this](TDataSet*) { AfterTimePost(); };
    // The order matters: the booking belongs to the day being left, so it is stored before the
    // record moves, and an exception from there stops the move. The tree is reloaded after the
    // move.
    T_TI00001->BeforeScroll = [this](TDataSet*) { StoreOpenBooking(); };
    T_TI00001->AfterScroll = [this](TDataSet*) { FocusChanged(); };
    T_TI00001_Data = new TDataSource(T_TI00001, this);

    // These two queries are just read: one gives the project sums of the month, the other the list
    // of projects to choose from.
    T_PJ00030 = new IBQuery(this);
    T_PJ00030->setObjectName(QStringLiteral("T_PJ00030"));
    T_PJ00001 = new IBQuery(this);
    T_PJ00001->setObjectName(QStringLiteral("T_PJ00001"));

    T_PJ00003 = new IBModifyQuery(this);
    T_PJ00003->setObjectName(QStringLiteral("T_PJ00003"));
    T_PJ00003->ModifySQL = BookingModifySQL();
    T_PJ00003->RefreshSQL = ProjectTreeRefreshSQL();
    T_PJ00003->KeyFields = {QStringLiteral("PITNUM")};
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_MITARB"), TFieldType::ftString, 50)->DisplayLabel =
        QStringLiteral("Mitarbeiter");
    T_PJ00003->AddCalculatedField(QStringLiteral("CALC_ISERLE"), TFieldType::ftString, 10)->DisplayLabel =
        QStringLiteral("Status");
    T_PJ00003->OnCalcFields = [this](TDataSet* ds) { TreeCalcFields(ds); };
    // Here the day comes from iProjectDate, the day the tree was loaded for, since the tree's rows
    // are judged by that date and by their parent item.
    T_PJ00003->OnCanEditRow = [this](int iRow) {
        const TField* parent = T_PJ00003->FindField(QStringLiteral("REFPAR"));
        return parent && MayEditBooking(T_PJ00003->RowValue(iRow, parent->Index()).toInt(), iProjectDate, iFixDate);
    };
    T_PJ00003->BeforePost = [](TDataSet* ds) { CheckBookingRow(MainConnector.Transaction, ds); };
    T_PJ00003->AfterPost = [this](TDataSet*) { AfterTimePost(); };
    T_PJ00003_Data = new TDataSource(T_PJ00003, this);

    // --- the controls
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* mainWidget = new QWidget(this);
    auto* main = new QVBoxLayout(mainWidget);
    main->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(mainWidget, 1);

    ToolBar = new QToolBar(mainWidget);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Makes a text-only button and adds it to the toolbar, so the order of the calls below is the
    // order on screen. The date button starts without text and is labelled by ShowDayCaption.
    const auto tool = [this](const char* name, const char* caption) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar->addWidget(b);
        return b;
    };
    ButtonPriorMonth = tool("ButtonPriorMonth", "Vormonat");
    ButtonPriorDay = tool("ButtonPriorDay", "Vortag");
    ButtonDate = tool("ButtonDate", "");
    ButtonNextDay = tool("ButtonNextDay", "Folgetag");
    ButtonNextMonth = tool("ButtonNextMonth", "Folgemonat");
    connect(ButtonPriorMonth, &QToolButton::clicked, this, Guarded([this] { StepMonth(-1); }));
    connect(ButtonNextMonth, &QToolButton::clicked, this, Guarded([this] { StepMonth(1); }));
    connect(ButtonPriorDay, &QToolButton::clicked, this, Guarded([this] { StepDay(-1); }));
    connect(ButtonNextDay, &QToolButton::clicked, this, Guarded([this] { StepDay(1); }));
    connect(ButtonDate, &QToolButton::clicked, this, Guarded([this] { ChooseDate(); }));
    main->addWidget(ToolBar);

    // The month grid.
    Grid1 = new TGrid(mainWidget);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View = new TGridTableView;
    Grid1View->setObjectName(QStringLiteral("Grid1View"));
    Grid1View->KeyFieldNames = QStringLiteral("SYSDAT");
    // Without grouping and sorting the grid shows the days in the order of the dataset, the same
    // order in which StepDay moves.
    TGridViewOptions options = Grid1View->Options();
    options.Grouping = false;
    options.Sorting = false;
    options.GroupByBox = false;
    Grid1View->SetOptions(options);
    Grid1View->SetDataSource(T_TI00001_Data);
    Grid1View->BeginUpdate();
    const QString g = QStringLiteral("Grid1View");
    Column(Grid1View, g, "SYSDAT", "Datum")->Editing = false;
    Column(Grid1View, g, "CALC_WOCTAG", "Wochentag", 90)->Editing = false;
    Column(Grid1View, g, "TAGSTR", "Start", 60);
    Column(Grid1View, g, "TAGEND", "Ende", 60);
    // Created but hidden, so the user can bring the column in through the field dialog.
    TGridColumn* presence = Column(Grid1View, g, "ANWSTD", "Anwesenheit");
    presence->Editing = false;
    presence->Visible = false;
    // The hour columns come from the shared AttendanceHours table; an entry added there appears
    // here without further code.
    for (const TAttendanceHours& h : AttendanceHours)
        Column(Grid1View, g, h.Field, h.Caption);
    Column(Grid1View, g, "GESSTD", "Gesamt")->Editing = false;
    Column(Grid1View, g, "NOTICE", "Kurzinfo", 200);
    Column(Grid1View, g, "LOOK_ZEISTD", "Projektstd.")->Editing = false;
    Column(Grid1View, g, "LOOK_LFDKOS", "Projektkst.")->Editing = false;
    Grid1View->EndUpdate();
    {
        // Reads the current options again before changing one, so that the settings made above are
        // kept.
        TGridViewOptions options = Grid1View->Options();
        options.GoToNextCellOnEnter = true;
        Grid1View->SetOptions(options);
    }
    // The footer counts days on the date column and sums the hours and costs. The list is filled
    // directly, so the view is told of it by SummariesChanged afterwards.
    Grid1View->FooterSummaryItems = {{QStringLiteral("SYSDAT"), TGridSummaryKind::Count, QStringLiteral("#,###,##0 Tage")}};
    for (const char* field : {"KRASTD", "ABZSTD", "GESSTD", "SONSTD", "URLSTD", "WEISTD", "ANWSTD", "LOOK_ZEISTD"})
        Grid1View->FooterSummaryItems.append(
            {QLatin1String(field), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00 Std")});
    Grid1View->FooterSummaryItems.append(
        {QStringLiteral("LOOK_LFDKOS"), TGridSummaryKind::Sum, QStringLiteral("#,###,##0.00")});
    Grid1View->SummariesChanged();
    // The first match decides: LOOK_ columns get the button-face style and return, so the weekend
    // style does not reach them. In Qt, Monday is 1, so 6 and 7 are Saturday and Sunday.
    Grid1View->OnGetContentStyle = [this](int iRow, const TGridColumn* iColumn, TGridContentStyle& oStyle) {
        if (!Global_Layout_Form || iRow < 0)
            return;
        if (iColumn && iColumn->FieldName.startsWith(QLatin1String("LOOK_"))) {
            ApplyStyle(Global_Layout_Form->StyleBtnFace, oStyle);
            return;
        }
        const TField* day = T_TI00001->FindField(QStringLiteral("SYSDAT"));
        if (day && T_TI00001->RowValue(iRow, day->Index()).toDate().dayOfWeek() >= 6)
            ApplyStyle(Global_Layout_Form->StyleGridViewDetail, oStyle);
    };
    Grid1->AddLevel(Grid1View);

    // The day calendar.
    Scheduler = new TSchedulerView(mainWidget);
    Scheduler->setObjectName(QStringLiteral("Scheduler"));
    Scheduler->ReadOnly = true;
    Scheduler->AllowInplaceCreate = false;
    Scheduler->SetViewMode(TSchedulerViewMode::vmDay);
    Scheduler->SetTimeScale(60);
    Scheduler->SetResourcesPerPage(3);
    // The storage belongs to the calendar window and is merely shown here. Without that window the
    // view stays without a storage.
    if (UN_Scheduler_Form && UN_Scheduler_Form->SchedulerDBStorage_TimeEdit)
        Scheduler->SetStorage(UN_Scheduler_Form->SchedulerDBStorage_TimeEdit);
    // Private appointments that the logged-in user does not share show
    // "Privat"; then the calendar's own display helpers.
    Scheduler->OnEventText = [this](const TSchedulerEventPtr& iEvent, QString& iText) {
        const QString user = MainConnector.User.toUpper();
        if (iEvent->CustomField(QStringLiteral("PRIVAT")).toString() == QLatin1String("T")
            && !HasParticipant(iEvent->CustomField(QStringLiteral("SYSUSR")).toString(), user))
            iText = TextPrivate;
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventText(Scheduler, *iEvent, iText);
    };
    // Assigned after OnEventText has been set, so the hint hides a private appointment just as the
    // view does.
    Scheduler->OnHintText = Scheduler->OnEventText;
    Scheduler->OnEventTextColor = [this](const TSchedulerEventPtr& iEvent, const QVariant& iResource, QColor& iColor) {
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventTextColor(Scheduler, *iEvent, iResource, iColor);
    };

    m_splitter = new QSplitter(Qt::Horizontal, mainWidget);
    m_splitter->setObjectName(QStringLiteral("SplitterScheduler"));
    m_splitter->addWidget(Grid1);
    m_splitter->addWidget(Scheduler);
    // Extra width goes to the grid, while the calendar keeps its size. In both splitters the
    // second part is the one whose size is stored on closing.
    m_splitter->setStretchFactor(0, 1);

    // The project tab.
    PageControl = new QTabWidget(mainWidget);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("TabProject"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* chooseRow = new QHBoxLayout;
    auto* labelProjects = new QLabel(QStringLiteral("Aktive Projekte"), page);
    labelProjects->setObjectName(QStringLiteral("LabelProjects"));
    ComboProject = new QComboBox(page);
    ComboProject->setObjectName(QStringLiteral("ComboProject"));
    ComboProject->setMaxVisibleItems(20);
    ComboProject->setMinimumWidth(300);
    chooseRow->addWidget(labelProjects);
    chooseRow->addWidget(ComboProject, 1);
    pageLayout->addLayout(chooseRow);
    TreeList = new TTreeList(page);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->SetDataSource(T_PJ00003_Data);
    // Items with REFPAR -1 are the top rows; other items hang below the item whose PITNUM they
    // name.
    TreeList->SetTreeFields(QStringLiteral("PITNUM"), QStringLiteral("REFPAR"), -1);
    TreeList->BeginUpdate();
    const QString t = QStringLiteral("TreeList");
    Column(TreeList, t, "REFTXT", "Elemente", 250)->Editing = false;
    Column(TreeList, t, "CALC_MITARB", "Mitarbeiter", 100)->Editing = false;
    TGridColumn* state = Column(TreeList, t, "CALC_ISERLE", "Status", 100);
    state->Editing = false;
    if (Global_Layout_Form)
        Global_Layout_Form->LoadItemStatusColumn(state);
    Column(TreeList, t, "ZEISTD", "Dauer in Std.");
    Column(TreeList, t, "LFDKOS", "Lfd. Kosten");
    Column(TreeList, t, "ZEIINF", "Kurzinfo", 200);
    TreeList->EndUpdate();
    // Greys the items assigned to somebody other than TimeUser. TimeUser is read at drawing time,
    // so a switch of user needs no new handler.
    TreeList->OnGetContentStyle = [this](int iRow, const TGridColumn* iColumn, TGridContentStyle& oStyle) {
        if (!Global_Layout_Form || iRow < 0)
            return;
        const TField* user = T_PJ00003->FindField(QStringLiteral("MITARB"));
        if (user && T_PJ00003->RowValue(iRow, user->Index()).toString() != TimeUser)
            ApplyStyle(Global_Layout_Form->StyleGray, oStyle);
        Q_UNUSED(iColumn)
    };
    pageLayout->addWidget(TreeList, 1);
    auto* bottomRow = new QHBoxLayout;
    ButtonExtras = new QPushButton(QStringLiteral("Extras"), page);
    ButtonExtras->setObjectName(QStringLiteral("ButtonExtras"));
    LabelTotal = new QLabel(page);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    ButtonDay = new QPushButton(QStringLiteral("Tagesübersicht"), page);
    ButtonDay->setObjectName(QStringLiteral("ButtonDay"));
    for (QPushButton* b : {ButtonExtras, ButtonDay})
        b->setAutoDefault(false);
    bottomRow->addWidget(ButtonExtras);
    bottomRow->addWidget(LabelTotal, 1);
    bottomRow->addWidget(ButtonDay);
    pageLayout->addLayout(bottomRow);
    PageControl->addTab(page, QStringLiteral("Projekt"));

    m_bottomSplitter = new QSplitter(Qt::Vertical, mainWidget);
    m_bottomSplitter->setObjectName(QStringLiteral("SplitterBottom"));
    m_bottomSplitter->addWidget(m_splitter);
    m_bottomSplitter->addWidget(PageControl);
    m_bottomSplitter->setStretchFactor(0, 1);
    main->addWidget(m_bottomSplitter, 1);

    PopupTree = new QMenu(this);
    PopupTree->setObjectName(QStringLiteral("PopupTree"));
    // Wraps the action in Guarded and sets an object name on the menu entry, so an action passed
    // in need not handle its own exceptions.
    const auto treeItem = [this](const char* name, const char* caption, auto action) {
        QAction* a = PopupTree->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, Guarded(action));
    };
    treeItem("MenuTreePrint", "Drucken", [this] {
        if (Global_Print_Form)
            Global_Print_Form->PrintDialogTree(TreeList,
                                               TranslateFormatValue(QStringLiteral("Projekt %s"), ComboProject->currentText()));
    });
    treeItem("MenuTreeEditFields", "Explorer anpassen", [this] {
        ShowTreeFieldsDialog(TreeList, this);
    });
    treeItem("MenuTreeExpand", "Alles aufklappen", [this] { TreeList->FullExpand(); });
    treeItem("MenuTreeCollapse", "Alles zuklappen", [this] { TreeList->FullCollapse(); });
    connect(ButtonExtras, &QPushButton::clicked, this, [this] { PopupTree->popup(QCursor::pos()); });
    connect(ButtonDay, &QPushButton::clicked, this, Guarded([this] { DayOverview(); }));
    // The box also changes while the program fills it; iInUpdate and the visibility test keep
    // those changes from loading the tree.
    connect(ComboProject, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (!iInUpdate && isVisible())
                    LoadProjectTree(false);
            }));

    PopupReport = new QMenu(this);
    PopupReport->setObjectName(QStringLiteral("PopupReport"));
    // Serves both menu entries. After a report has been opened with OK, the sums and the month are
    // read again, in that order; saving one changes nothing on screen.
    const auto report = [this](bool iLoad) {
        ShowReportDialog(this, iLoad, objectName(), {Grid1View});
        if (iLoad && LastDialogResult == DialogResult::OK) {
            LoadMonthProjectSums();
            LoadMonth();
        }
    };
    PopupReport->addAction(QStringLiteral("Öffnen"), this, Guarded([report] { report(true); }))
        ->setObjectName(QStringLiteral("MenuReportOpen"));
    PopupReport->addAction(QStringLiteral("Speichern"), this, Guarded([report] { report(false); }))
        ->setObjectName(QStringLiteral("MenuReportSave"));
    PopupExpandCollapse = new QMenu(this);
    PopupExpandCollapse->setObjectName(QStringLiteral("PopupExpandCollapse"));
    PopupExpandCollapse->addAction(QStringLiteral("Alles aufklappen"), this, [this] { Grid1View->FullExpand(); });
    PopupExpandCollapse->addAction(QStringLiteral("Alles zuklappen"), this, [this] { Grid1View->FullCollapse(); });

    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);

    // Opening, in the designed order.
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    BuildPanel();
    // The flag read with the form size tells whether the panel was open; FormClose writes it back
    // the same way.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    {
        const auto reg = OpenRegistry();
        const QString section = FormsSection + objectName();
        // Both sizes start at 200 if nothing is stored. They are given together with 800 and 600,
        // which Qt scales to the space that is really there.
        const int schedulerWidth = ReadRegInteger(*reg, section, QStringLiteral("SchedulerWidth"), 200);
        const int bottomHeight = ReadRegInteger(*reg, section, QStringLiteral("BottomHeight"), 200);
        m_splitter->setSizes({800, schedulerWidth});
        m_bottomSplitter->setSizes({600, bottomHeight});
    }
    RestoreTreeListLayout(TreeList, objectName());
    RestoreGridViewLayout(Grid1View, objectName());
    // Without the insert privilege the datasets cannot be edited.
    if (Global_DBFunctions_Form) {
        // Has to follow the assignment of ModifySQL above and precede SetTimeEditRights below,
        // which takes an empty statement as "not editable".
        if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_TI00001")))
            T_TI00001->ModifySQL.clear();
        // The tree books into T_PJ00030: its privilege decides.
        if (Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_PJ00030")))
            T_PJ00003->ModifySQL.clear();
    }
    // Looks at both update statements, so it stands behind the privilege checks.
    SetTimeEditRights();
    TranslateForm(this);
    SetStandardPrintLayout(Caption());

    iDate = QDate::currentDate();
    iFixDate = ReadTimeFixDate(MainConnector.Transaction, CurrentMANDAT);
    // The year 1900 stands for "no day loaded" in this form.
    iProjectDate = QDate(1900, 1, 1);
    // Keeps LoadMonth and the move to today from starting the reactions; what those would do is
    // called one by one below.
    iInUpdate = true;
    LoadMonthProjectSums();
    LoadMonth();
    T_TI00001->Locate(QStringLiteral("SYSDAT"), QDate::currentDate());
    // The project box is still empty, so there is no choice to bring back and no project is
    // selected. The tree therefore stays closed until the user picks one.
    LoadActiveProjects();
    iInUpdate = false;
    LoadProjectTree(false);
    ShowProjectTotal();
    ShowProjectTabCaption();
    LoadTimeCalendar();
    ShowDayInCalendar();
    ShowDayCaption();
}

TTI_TimeEdit_Form::~TTI_TimeEdit_Form() = default;

// The third entry of each link is the anchor that AdvFunctionPanelAnchorClick compares. A new link
// needs a branch there under the same text, otherwise a click on it does nothing.
void TTI_TimeEdit_Form::BuildPanel()
{
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken"},
                                {"System", 1, "Export", "Exportieren"},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 2, "Report", "Bericht"},
                                {"Ansicht", 2, "ExpandCollapse", "Auf-/zuklappen"},
                                {"Ansicht", 3, "ShowRecord", "Datensatz zeigen"},
                                {"Ansicht", 4, "Find", "Suchen"},
                                {"Bearbeiten", 5, "DateArray", "Zeitraum setzen"},
                                {"Bearbeiten", 5, "FromScheduler", "Aus Kalender übernehmen"},
                                {"Optionen", 9, "User", "Benutzer wechseln"},
                                {"Fenster", 13, "Update", "Aktualisieren"},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
}

// Titles prints and exports with the header of the main window where there is one, as UserSwitched
// writes the name of another user into it. The form's own caption is the fallback.
QString TTI_TimeEdit_Form::HeaderText() const
{
    return Start_Form && Start_Form->LabelHeader ? Start_Form->LabelHeader->text() : Caption();
}

// Carries out a panel link. FormKeyDown comes here too, with the anchors of F9 and F10, so the
// checks for an open or empty month cover the keyboard as well.
void TTI_TimeEdit_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        if (Global_Print_Form)
            Global_Print_Form->PrintGridTitled(Grid1, HeaderText());
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form)
            Global_Export_Form->ExportGrid(Grid1, HeaderText());
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowFieldsDialog(Grid1View, this);
    } else if (iAnchor == QLatin1String("Report")) {
        PopupReport->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ExpandCollapse")) {
        PopupExpandCollapse->popup(QCursor::pos());
    } else if (iAnchor == QLatin1String("ShowRecord")) {
        if (!T_TI00001->Active() || T_TI00001->IsEmpty())
            return;
        ShowRecordDialog(Grid1View, this);
    } else if (iAnchor == QLatin1String("Find")) {
        if (!T_TI00001->Active())
            return;
        ShowFindDialog(T_TI00001, {QStringLiteral("SYSDAT")}, QStringLiteral("SYSDAT"), this);
    } else if (iAnchor == QLatin1String("DateArray")) {
        DateArray();
    } else if (iAnchor == QLatin1String("FromScheduler")) {
        FromScheduler();
    } else if (iAnchor == QLatin1String("User")) {
        SwitchUser();
    } else if (iAnchor == QLatin1String("Update")) {
        TWaitCursor wait;
        if (UN_Scheduler_Form && UN_Scheduler_Form->SchedulerDBStorage_TimeEdit)
            UN_Scheduler_Form->SchedulerDBStorage_TimeEdit->Refresh();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

// --- loading -------------------------------------------------------------------

void TTI_TimeEdit_Form::LoadMonthProjectSums()
{
    TControlsOff off(T_PJ00030);
    T_PJ00030->Close();
    T_PJ00030->Database = MainConnector.Database;
    T_PJ00030->Transaction = MainConnector.Transaction;
    T_PJ00030->SetSQL(MonthProjectSumsSQL());
    T_PJ00030->ParamByName(P("MANDAT"))->SetAsInteger(CurrentMANDAT);
    T_PJ00030->ParamByName(P("SYSUSR"))->SetAsString(TimeUser);
    T_PJ00030->ParamByName(P("SYSMON"))->SetAsInteger(MonthKey(iDate));
    T_PJ00030->Open();
    // Emptied first, or days of the month shown before would remain. The values are stored as they
    // come, so a null sum stays null.
    m_daySums.clear();
    for (T_PJ00030->First(); !T_PJ00030->Eof(); T_PJ00030->Next())
        m_daySums.insert(T_PJ00030->FieldByName(P("SYSDAT"))->AsDate(),
                         {T_PJ00030->FieldByName(P("ZEISTD"))->Value(), T_PJ00030->FieldByName(P("LFDKOS"))->Value()});
}

// Runs whenever a row's calculated fields are needed, so it just looks things up. A day missing
// from the map gets the default pair, which leaves both project columns without a sum.
void TTI_TimeEdit_Form::MonthCalcFields(TDataSet* iDataSet)
{
    const QDate day = iDataSet->FieldByName(P("SYSDAT"))->AsDate();
    iDataSet->FieldByName(P("CALC_WOCTAG"))->SetValue(QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat));
    const auto sums = m_daySums.value(day);
    iDataSet->FieldByName(P("LOOK_ZEISTD"))->SetValue(sums.first);
    iDataSet->FieldByName(P("LOOK_LFDKOS"))->SetValue(sums.second);
}

// Reloads the month of iDate for TimeUser. The day focused before is found again if the month
// still contains it, as after a refresh; the 15th of March is not found once April is loaded. Call
// LoadMonthProjectSums first when month, user or bookings have changed.
void TTI_TimeEdit_Form::LoadMonth()
{
    StoreOpenBooking();
    const QDate remembered = T_TI00001->Active() && !T_TI00001->IsEmpty()
                                 ? T_TI00001->FieldByName(P("SYSDAT"))->AsDate()
                                 : QDate(1900, 1, 1);
    // The former value is put back at the end instead of false: a caller such as UserSwitched has
    // set the flag itself and still needs it afterwards.
    const bool update = iInUpdate;
    iInUpdate = true;
    {
        TControlsOff off(T_TI00001);
        T_TI00001->Close();
        T_TI00001->Database = MainConnector.Database;
        T_TI00001->Transaction = MainConnector.Transaction;
        // The days of the month join the day calendar where it lacks them;
        // otherwise the month stays empty.
        try {
            // Only database errors are passed over here; other exceptions leave the method. The
            // month is queried in either case.
            ExtendDayCalendar(MainConnector.Transaction, iDate);
        } catch (const EIBError&) {
        }
        T_TI00001->SetSQL(MonthSelectSQL());
        T_TI00001->ParamByName(P("MANDAT"))->SetAsInteger(CurrentMANDAT);
        T_TI00001->ParamByName(P("SYSUSR"))->SetAsString(TimeUser);
        T_TI00001->ParamByName(P("SYSMON"))->SetAsInteger(MonthKey(iDate));
        T_TI00001->Open();
        // Formats, sizes and read-only flags are set after Open, when the fields of the new result
        // exist, and so have to be repeated on each load.
        for (const char* name : {"ANWSTD", "ABZSTD", "URLSTD", "KRASTD", "WEISTD", "SONSTD", "GESSTD", "LOOK_ZEISTD"})
            T_TI00001->FieldByName(QLatin1String(name))->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
        T_TI00001->FieldByName(P("LOOK_LFDKOS"))->DisplayFormat = QStringLiteral("#,###,##0.00");
        T_TI00001->FieldByName(P("TAGSTR"))->DisplayFormat = QStringLiteral("hh:mm");
        T_TI00001->FieldByName(P("TAGEND"))->DisplayFormat = QStringLiteral("hh:mm");
        T_TI00001->FieldByName(P("NOTICE"))->Size = 300;
        // Key fields and the two totals cannot be typed into; the hours, times and note remain
        // open to editing.
        for (const char* name : {"MANDAT", "SYSUSR", "SYSDAT", "ANWSTD", "GESSTD"})
            T_TI00001->FieldByName(QLatin1String(name))->ReadOnly = true;
        if (remembered.year() > 1900)
            T_TI00001->Locate(P("SYSDAT"), remembered);
    }
    iInUpdate = update;
    // With no row there is no focused day, so the date button falls back to iDate. This happens
    // here because FocusChanged may be held back.
    if (T_TI00001->IsEmpty())
        ShowDayCaption();
    if (!iInUpdate)
        FocusChanged();
}

// Fills the project box for TimeUser and selects the former project again. If that project is no
// longer in the list, findData gives -1 and nothing is selected. The tree is not reloaded here, as
// iInUpdate silences the box; callers see to it.
void TTI_TimeEdit_Form::LoadActiveProjects()
{
    const int chosen = ChosenProject();
    const bool update = iInUpdate;
    iInUpdate = true;
    T_PJ00001->Close();
    T_PJ00001->Database = MainConnector.Database;
    T_PJ00001->Transaction = MainConnector.Transaction;
    T_PJ00001->SetSQL(ActiveProjectsSQL());
    T_PJ00001->ParamByName(P("MANDAT"))->SetAsInteger(CurrentMANDAT);
    T_PJ00001->ParamByName(P("SYSUSR"))->SetAsString(TimeUser);
    T_PJ00001->Open();
    ComboProject->clear();
    for (T_PJ00001->First(); !T_PJ00001->Eof(); T_PJ00001->Next()) {
        const auto text = [this](const char* f) { return T_PJ00001->FieldByName(QLatin1String(f))->AsString(); };
        // An address that is null or -1 means that the project has none; the entry then reads the
        // project text with TextNone in brackets.
        const QVariant address = T_PJ00001->FieldByName(P("ADRNUM"))->Value();
        const QString name = address.isNull() || address.toInt() == -1
                                 ? TextNone
                                 : CalcAddressName(text("ANRTXT"), text("FIRNAM"), text("VORNAM"), text("NACNAM"),
                                                   text("NAMTIT"));
        ComboProject->addItem(text("PRJTXT") + QStringLiteral("  (") + name + QLatin1Char(')'),
                              T_PJ00001->FieldByName(P("PRJNUM"))->AsInteger());
    }
    ComboProject->setCurrentIndex(ComboProject->findData(chosen));
    iInUpdate = update;
}

// Gives -1 without a selection, which LoadProjectTree takes as "close the tree".
int TTI_TimeEdit_Form::ChosenProject() const
{
    return ComboProject->currentIndex() < 0 ? -1 : ComboProject->currentData().toInt();
}

// Selects a project and loads its tree once. Setting the index starts the handler of the box,
// which loads in a visible window outside an update; in the other cases the load is done here. A
// project not in the list, or already selected, changes nothing.
void TTI_TimeEdit_Form::ChooseProject(int iPRJNUM)
{
    const int index = ComboProject->findData(iPRJNUM);
    if (index >= 0 && index != ComboProject->currentIndex()) {
        ComboProject->setCurrentIndex(index);
        if (iInUpdate || !isVisible())
            LoadProjectTree(false);
    }
}

// Returns an invalid date if the month is closed or empty, so callers test isValid or choose their
// own fallback.
QDate TTI_TimeEdit_Form::FocusedDay() const
{
    if (!T_TI00001->Active() || T_TI00001->IsEmpty())
        return QDate();
    return T_TI00001->FieldByName(P("SYSDAT"))->AsDate();
}

// Builds the text of the user and status columns. The status key joins the kind of item with
// ISERLE: top items begin with "VORGAN_", items below them with "TAETIG_", so the two kinds can
// show different states.
void TTI_TimeEdit_Form::TreeCalcFields(TDataSet* iDataSet)
{
    const QString user = iDataSet->FieldByName(P("MITARB"))->AsString();
    iDataSet->FieldByName(P("CALC_MITARB"))->SetValue(user.isEmpty() ? TextNone : user);
    const bool operation = iDataSet->FieldByName(P("REFPAR"))->AsInteger() == -1;
    iDataSet->FieldByName(P("CALC_ISERLE"))
        ->SetValue((operation ? P("VORGAN_") : P("TAETIG_")) + iDataSet->FieldByName(P("ISERLE"))->AsString());
}

// Brings a booking being typed into the database before its day, project or user is left. It has
// to come before anything that closes T_PJ00003 or changes iProjectDate. Without an open tree or a
// changed row it does nothing.
void TTI_TimeEdit_Form::StoreOpenBooking()
{
    if (!T_PJ00003->Active())
        return;
    // The last input may still sit in the cell editor. Handing it over first can put the dataset
    // into edit mode, so Editing is asked afterwards.
    CommitOpenEditor(TreeList);
    if (!T_PJ00003->Editing())
        return;
    // (Stored here, the message to store it that still waits has nothing
    // left to do.)
    DropPendingMessages(TreeList);
    try {
        // Posts the changed row, which runs CheckBookingRow before and AfterTimePost after it.
        T_PJ00003->CheckBrowseMode();
    } catch (const EIBError& e) {
        // Values the booking refused are told once and given up; a booking
        // held at another workplace keeps the day where it is.
        if (!GiveUpRefusedRecord(TreeList, e, false))
            throw;
        // Rethrows the refusal inside RunGuarded, so it is reported there while this method
        // returns normally and its caller can carry on loading.
        RunGuarded([refusal = std::current_exception()] { std::rethrow_exception(refusal); });
    }
}

// Loads the bookings of the chosen project for the focused day. With iKeepLayout the tree keeps
// its expansion and returns to the focused item, which suits a change of day; without it the tree
// is expanded in full, as for a new project.
void TTI_TimeEdit_Form::LoadProjectTree(bool iKeepLayout)
{
    StoreOpenBooking();
    // Reset at once, so that the former day no longer counts for editing if the method leaves
    // early. It comes after StoreOpenBooking, whose booking still belongs to that day.
    iProjectDate = QDate(1900, 1, 1);
    const QDate day = FocusedDay();
    if (!day.isValid() || ChosenProject() < 0) {
        T_PJ00003->Close();
        ShowProjectTotal();
        return;
    }
    // Noted before Close, as the record is gone afterwards. It remains invalid for a closed or
    // empty tree, and the first item is then focused.
    const QVariant focused = T_PJ00003->Active() && !T_PJ00003->IsEmpty() ? T_PJ00003->FieldByName(P("PITNUM"))->Value()
                                                                          : QVariant();
    // Set before the query is opened, because OnCanEditRow judges the new rows by it.
    iProjectDate = day;
    {
        TControlsOff off(T_PJ00003);
        T_PJ00003->Close();
        T_PJ00003->Database = MainConnector.Database;
        T_PJ00003->Transaction = MainConnector.Transaction;
        T_PJ00003->SetSQL(ProjectTreeSQL());
        T_PJ00003->ParamByName(P("MANDAT"))->SetAsInteger(CurrentMANDAT);
        T_PJ00003->ParamByName(P("PRJNUM"))->SetAsInteger(ChosenProject());
        T_PJ00003->ParamByName(P("SYSUSR"))->SetAsString(TimeUser);
        T_PJ00003->ParamByName(P("SYSDAT"))->SetAsDate(day);
        T_PJ00003->Open();
        T_PJ00003->FieldByName(P("ZEISTD"))->DisplayFormat = QStringLiteral("#,###,##0.00 Std");
        T_PJ00003->FieldByName(P("LFDKOS"))->DisplayFormat = QStringLiteral("#,###,##0.00");
        T_PJ00003->FieldByName(P("ZEIINF"))->Size = 300;
        // Hours, costs and the short note are what a booking consists of; the other fields
        // describe the item and stay read-only.
        for (TField* f : T_PJ00003->Fields())
            f->ReadOnly = f->FieldName != QLatin1String("ZEISTD") && f->FieldName != QLatin1String("LFDKOS")
                          && f->FieldName != QLatin1String("ZEIINF");
        T_PJ00003->First();
        if (iKeepLayout && focused.isValid())
            T_PJ00003->Locate(P("PITNUM"), focused);
    }
    if (!iKeepLayout)
        TreeList->FullExpand();
    ShowProjectTotal();
}

// Reads the total from the database instead of adding up the rows shown, so it has to be called
// again after a load or a post. A closed tree clears the label.
void TTI_TimeEdit_Form::ShowProjectTotal()
{
    if (!T_PJ00003->Active()) {
        LabelTotal->clear();
        return;
    }
    LabelTotal->setText(
        ProjectTotalText(ReadProjectTotal(MainConnector.Transaction, CurrentMANDAT, ChosenProject(), TimeUser)));
}

// Puts the focused day on the tab, as the tree beneath shows that one day. Without a day the plain
// word is left.
void TTI_TimeEdit_Form::ShowProjectTabCaption()
{
    const QDate day = FocusedDay();
    PageControl->setTabText(0, day.isValid() ? TranslateFormatValue(QStringLiteral("Projekt, %s"),
                                                                    QLocale().toString(day, QLocale::ShortFormat))
                                             : TranslateText(QStringLiteral("Projekt")));
}

// Points the day calendar at TimeUser's appointments. Both the storage and its table belong to the
// calendar window; without them the view is left alone.
void TTI_TimeEdit_Form::LoadTimeCalendar()
{
    if (!UN_Scheduler_Form || !UN_Scheduler_Form->SchedulerDBStorage_TimeEdit)
        return;
    Scheduler->GoToDate(iDate);
    TSchedulerDBStorage* storage = UN_Scheduler_Form->SchedulerDBStorage_TimeEdit;
    IBTable* table = UN_Scheduler_Form->T_CL00001_TimeEdit;
    TSchedulerUpdate update(storage);
    // The view shows a single resource, the current TimeUser, so the former user has to be removed
    // before adding.
    storage->ClearResources();
    storage->AddResource(TimeUser, TimeUser, true, true);
    const QString filter = SchedulerFilter(MANDATFilter, ReadableParticipantsFilter, {TimeUser});
    // Reopens the table if it is closed, if the filter has changed, as after a switch of user, or
    // if SettingDateUPDOPE is set. Otherwise the open data is used again.
    if (SettingDateUPDOPE || !table->Active() || table->Filter != filter) {
        TControlsOff off(table);
        table->Close();
        table->Database = MainConnector.Database;
        table->Transaction = MainConnector.Transaction;
        // Filtering is switched off while the text changes and on again before Open, so the table
        // opens with the new filter in force.
        table->Filtered = false;
        table->Filter = filter;
        table->Filtered = true;
        table->ReadOnly = true;
        table->Open();
    }
}

// Falls back to today without a focused day, whereas the date button falls back to iDate.
void TTI_TimeEdit_Form::ShowDayInCalendar()
{
    const QDate day = FocusedDay();
    Scheduler->GoToDate(day.isValid() ? day : QDate::currentDate());
}

void TTI_TimeEdit_Form::ShowDayCaption()
{
    const QDate day = FocusedDay();
    ButtonDate->setText(QLocale().toString(day.isValid() ? day : iDate, QLocale::ShortFormat));
}

// Combines the right to write for TimeUser with the two table privileges, which show in the update
// statements. It has to run again whenever TimeUser changes. The lock date is not part of it; that
// is judged row by row in OnCanEditRow.
void TTI_TimeEdit_Form::SetTimeEditRights()
{
    const TTimeEditRights rights =
        TimeEditRights(HasUserWriteRight(TimeUser, false), !T_TI00001->ModifySQL.isEmpty(), !T_PJ00003->ModifySQL.isEmpty());
    Grid1View->SetEditing(rights.GridEditable);
    TreeList->SetEditing(rights.TreeEditable);
}

// --- reactions -------------------------------------------------------------------

void TTI_TimeEdit_Form::FocusChanged()
{
    if (iInUpdate || !isVisible())
        return;
    LoadProjectTree(true);
    ShowProjectTabCaption();
    ShowDayInCalendar();
    ShowDayCaption();
}

// Shared by the grid and the tree. CommitRetaining makes the change lasting while the transaction
// stays usable, so the open datasets need not be reopened.
void TTI_TimeEdit_Form::AfterTimePost()
{
    if (MainConnector.Transaction)
        MainConnector.Transaction->CommitRetaining();
    ShowProjectTotal();
    // The map must be new before RecalcFields runs, since that calls MonthCalcFields, which reads
    // it.
    LoadMonthProjectSums();
    // The days' project sums anew; the grid stays where the user types.
    T_TI00001->RecalcFields();
}

void TTI_TimeEdit_Form::StepMonth(int iMonths)
{
    // The qualified name is needed: inside the class the member StepMonth hides the free function
    // that does the calculation.
    iDate = kc::organizer::StepMonth(iDate, iMonths);
    LoadMonthProjectSums();
    LoadMonth();
}

// Moves within the loaded month. On record 31 of 31 a step forward does nothing, and neither does
// a step back on record 1. The move itself fires the scroll events, which store the booking and
// update the rest.
void TTI_TimeEdit_Form::StepDay(int iDays)
{
    if (!T_TI00001->Active() || T_TI00001->IsEmpty())
        return;
    if (iDays < 0 && T_TI00001->RecNo() > 1)
        T_TI00001->Prior();
    else if (iDays > 0 && T_TI00001->RecNo() < T_TI00001->RecordCount())
        T_TI00001->Next();
}

// Changes to the month of the chosen date and then focuses the day. A cancelled dialog leaves
// iDate untouched.
void TTI_TimeEdit_Form::ChooseDate()
{
    RunDialog(Global_Date_Form, this, [&](TGlobal_Date_Form& form) {
        form.LoadDate(iDate);
    });
    if (LastDialogResult != DialogResult::OK)
        return;
    iDate = SelectedDate;
    LoadMonthProjectSums();
    LoadMonth();
    // Comes last, as the day can be found only after its month has been loaded.
    T_TI00001->Locate(P("SYSDAT"), SelectedDate);
}

void TTI_TimeEdit_Form::SwitchUser()
{
    if (ChooseTimeUser())
        UserSwitched();
}

// Lets the user pick whose times are shown and writes the choice to the global TimeUser. It
// returns true on a confirmed choice and does not refresh any window, so an open one needs
// UserSwitched next. On false, TimeUser is unchanged.
bool ChooseTimeUser()
{
    if (!DB_Interbase_Form || !ShowSelectDialog)
        return false;
    IBQuery* users = DB_Interbase_Form->P_UR00002Ar;
    users->Close();
    users->ParamByName(P("MANDAT"))->SetAsInteger(CurrentMANDAT);
    users->Open();
    // Puts the list on the current user, so the dialog opens at the present choice.
    users->Locate(P("DESUSR"), TimeUser);
    ShowSelectDialog(DB_Interbase_Form->DataSourceOf(P("P_UR00002Ar")), P("DESUSR"), P("CALC_NAME"), TimeUser, false,
                     false);
    if (LastDialogResult != DialogResult::OK || !users->Active() || users->IsEmpty())
        return false;
    TimeUser = users->FieldByName(P("DESUSR"))->AsString();
    return true;
}

// Brings the open window in line with a TimeUser that has already been changed. Rights, header,
// month, projects and calendar all depend on that name.
void TTI_TimeEdit_Form::UserSwitched()
{
    // Stores an open booking before the tree is closed below.
    StoreOpenBooking();
    SetTimeEditRights();
    if (Start_Form && Start_Form->LabelHeader)
        Start_Form->LabelHeader->setText(TimeUser != MainConnector.User.toUpper()
                                             ? TranslateFormatValue(QStringLiteral("Zeiterfassung von %s"), TimeUser)
                                             : TranslateText(QStringLiteral("Zeiterfassung")));
    // Clearing the box would otherwise start a load of the tree for no project. The tree is closed
    // by hand instead, and with nothing selected LoadActiveProjects leaves the box without a
    // choice.
    iInUpdate = true;
    ComboProject->setCurrentIndex(-1);
    T_PJ00003->Close();
    LoadMonthProjectSums();
    LoadMonth();
    LoadActiveProjects();
    // The tree is closed at this point, so this clears the total of the former user's project.
    ShowProjectTotal();
    LoadTimeCalendar();
    ShowDayCaption();
    iInUpdate = false;
}

// Opens "Zeitraum setzen" for TimeUser, beginning at the focused day or, in an empty month, at
// iDate. The right to write is asked first, so the dialog does not open without it.
void TTI_TimeEdit_Form::DateArray()
{
    if (!HasUserWriteRight(TimeUser, true))
        return;
    TTI_TimeEditArray_Form dialog(this);
    dialog.LoadSYSUSR(TimeUser, FocusedDay().isValid() ? FocusedDay() : iDate, iFixDate);
    dialog.exec();
    if (LastDialogResult != DialogResult::OK)
        return;
    // Reloads the month with the reactions held back. The tree is not loaded again, in contrast to
    // FromScheduler.
    iInUpdate = true;
    LoadMonthProjectSums();
    LoadMonth();
    iInUpdate = false;
}

// Limited to the user's own times, because the dialog reads appointments and writes hours for the
// logged-in user, whatever TimeUser says.
void TTI_TimeEdit_Form::FromScheduler()
{
    if (TimeUser != MainConnector.User.toUpper()) {
        ShowMessage(TranslateText(QStringLiteral("Für andere Benutzer nicht möglich.")));
        return;
    }
    TTI_TimeScheduler_Form dialog(this);
    dialog.LoadTime(FocusedDay().isValid() ? FocusedDay() : iDate,
                    UN_Scheduler_Form ? UN_Scheduler_Form->SchedulerDBStorage_TimeEdit : nullptr, iFixDate);
    dialog.exec();
    if (LastDialogResult != DialogResult::OK)
        return;
    iInUpdate = true;
    LoadMonthProjectSums();
    LoadMonth();
    // A take-over can write project bookings too, so the tree is loaded again by hand; iInUpdate
    // has kept LoadMonth from doing it.
    LoadProjectTree(false);
    iInUpdate = false;
}

// Opens "Tagesübersicht" for the focused day. After OK the tree changes to the project picked
// there, provided it is in the box of active projects.
void TTI_TimeEdit_Form::DayOverview()
{
    const QDate day = FocusedDay();
    if (!day.isValid())
        return;
    TTI_TimeDay_Form dialog(this);
    dialog.LoadSYSDAT(day, TimeUser);
    dialog.exec();
    if (LastDialogResult == DialogResult::OK)
        ChooseProject(DayOverviewPRJNUM);
}

// Handles F8, F9 and F10 and accepts the event for these, so it goes no further. Other keys are
// passed to the base class, which decides on them itself.
void TTI_TimeEdit_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8)
        Release();
    else if (event->key() == Qt::Key_F9)
        AdvFunctionPanelAnchorClick(P("ShowRecord"));
    else if (event->key() == Qt::Key_F10)
        AdvFunctionPanelAnchorClick(P("Find"));
    else {
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

// Stores the layout and gives the form up for deletion. Closing can be asked for more than once,
// and m_closed lets the work run a single time.
void TTI_TimeEdit_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Hidden first: with isVisible false, late changes of focus or project no longer load
    // anything.
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    {
        const auto reg = OpenRegistry();
        const QString section = FormsSection + objectName();
        // Index 1 is the calendar, and below it the project tab. value(1) gives 0 instead of
        // failing if the list is shorter.
        WriteRegInteger(*reg, section, QStringLiteral("SchedulerWidth"), m_splitter->sizes().value(1));
        WriteRegInteger(*reg, section, QStringLiteral("BottomHeight"), m_bottomSplitter->sizes().value(1));
    }
    StoreTreeListLayout(TreeList, objectName());
    StoreGridViewLayout(Grid1View, objectName());
    if (Start_Form)
        Start_Form->SetStandardHeader();
    // Set before the base class closes the form, as it is meant to decide there about deletion.
    FreeOnClose = true;
    TForm::FormClose();
}

// --- "Fixierung" --------------------------------------------------------------------

TTI_TimeFix_Form* TTI_TimeFix_Form::Create()
{
    if (MainConnector.User != QLatin1String("SYSDBA"))
        return nullptr;
    return new TTI_TimeFix_Form;
}

// Prepares the form and makes sure that there is a lock date to edit. The date itself is written
// in FormClose.
TTI_TimeFix_Form::TTI_TimeFix_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("TI_TimeFix_Form"));
    SetCaption(TranslateText(QStringLiteral("Fixierung")));
    auto* main = new QVBoxLayout(this);
    LabelHeader = MakeHeaderLabel(this);
    LabelHeader->setText(Caption());
    main->addWidget(LabelHeader);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Zeiterfassung vor dem"), this);
    label->setObjectName(QStringLiteral("LabelSYSDAT"));
    EditSYSDAT = new QDateEdit(this);
    EditSYSDAT->setObjectName(QStringLiteral("EditSYSDAT"));
    EditSYSDAT->setCalendarPopup(true);
    EditSYSDAT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    row->addWidget(label);
    row->addWidget(EditSYSDAT);
    row->addStretch(1);
    main->addLayout(row);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    main->addWidget(ButtonOK, 0, Qt::AlignLeft);
    main->addStretch(1);
    // OK merely closes the form. Since saving happens in FormClose, F8 keeps a changed date just
    // as OK does.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { Release(); });
    TGlobal_Layout_Form::SetFormStyle(this);
    TranslateForm(this);

    IBTransaction* tr = MainConnector.Transaction;
    // The row has to exist, because FormClose updates T_TI00010 and an update without a matching
    // row would change nothing. The commit follows only if the call reports true.
    if (EnsureTimeFixRow(tr, CurrentMANDAT))
        tr->CommitRetaining();
    EditSYSDAT->setDate(ReadTimeFixDate(tr, CurrentMANDAT));
}

TTI_TimeFix_Form::~TTI_TimeFix_Form() = default;

// F8 leaves the form by the same way as the OK button; other keys go to the base class.
void TTI_TimeFix_Form::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        Release();
        event->accept();
        return;
    }
    TForm::FormKeyDown(event);
}

// Saves the date on the first close and ignores further calls. The value is compared with the one
// in the database, so an unchanged date causes neither an update nor a commit.
void TTI_TimeFix_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    IBTransaction* tr = MainConnector.Transaction;
    if (tr && EditSYSDAT->date() != ReadTimeFixDate(tr, CurrentMANDAT)) {
        // Touches the row of the current MANDAT alone. A time recording window that is already
        // open keeps the lock date it read in its constructor.
        IBSQL::Exec(tr, P("update T_TI00010 set SYSDAT = :SYSDAT where MANDAT = :MANDAT"),
                    {{P("SYSDAT"), EditSYSDAT->date()}, {P("MANDAT"), CurrentMANDAT}});
        tr->CommitRetaining();
    }
    if (Start_Form)
        Start_Form->SetStandardHeader();
    FreeOnClose = true;
    TForm::FormClose();
}
