/*
 * Shows the appointments of several users side by side in a calendar that cannot be edited, and
 * lets the user pick a time from it. The constructor builds the table, the storage and the view
 * and installs the display hooks, but loads no rows; LoadDate has to follow to set the rights, the
 * user columns and the filter and to open the table. Taking a time over writes two global
 * variables and ends the dialog with OK. Texts and colours come from the calendar data module when
 * it exists, and closing stores the window size and the number of columns per page.
 */
#include "organizer/calendar/CL_DateView.h"

#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Layout.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_DateLists.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/forms/Guard.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/registry/Registry.h"
#include "platform/richtext/RichText.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// TakeOverClick is where these two are set. Leaving the dialog another way keeps their earlier
// values, so a caller has to check the dialog's result before using them.
QDateTime DateViewStart;
QDateTime DateViewFinish;

namespace {

const QString ValueResourcesPerPage = QStringLiteral("ResourcesPerPage");
// Used until the registry holds a number of user columns per page for this form.
constexpr int DesignedResourcesPerPage = 3;
// The colour images follow the six images of the events.
constexpr int ColorImageOffset = 6;

QString Custom(const TSchedulerEventPtr& iEvent, const char* iName)
{
    return iEvent->CustomField(QLatin1String(iName)).toString();
}

// Another user's private appointment, whose subject and notes stay hidden.
bool HiddenPrivate(const TSchedulerEventPtr& iEvent)
{
    // Being a participant is what counts, not having created the appointment: a private one of
    // ANNA and BERT is readable to both and hidden from CARL.
    return Custom(iEvent, "PRIVAT") == QLatin1String("T") && !HasParticipant(Custom(iEvent, "SYSUSR"), MainConnector.User);
}

} // namespace

TCL_DateView_Form::TCL_DateView_Form(QWidget* parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CL_DateView_Form"));
    setWindowTitle(QStringLiteral("Termine"));

    T_CL00001 = new IBTable(this);
    T_CL00001->setObjectName(QStringLiteral("T_CL00001"));
    T_CL00001->TableName = QStringLiteral("T_CL00001");
    T_CL00001->IndexName = QStringLiteral("I_CL00001A");
    T_CL00001->Filtered = true;
    T_CL00001_Data = new TDataSource(T_CL00001, this);
    SchedulerDBStorage = new TSchedulerDBStorage(this);
    SchedulerDBStorage->setObjectName(QStringLiteral("SchedulerDBStorage"));
    // The field map and the custom fields are in place before the data source is attached, so the
    // storage knows its columns when rows arrive. The hooks below depend on the custom fields
    // PRIVAT, SYSUSR, SPZTER and BEWERT.
    SetDateFieldMap(SchedulerDBStorage);
    SchedulerDBStorage->CustomFields = DateCustomFields();
    // This storage reads the same table as the calendar; with its reminders off, opening the
    // dialog does not bring them up from here.
    SchedulerDBStorage->Reminders()->SetActive(false);
    SchedulerDBStorage->SetDataSource(T_CL00001_Data);

    auto* main = new QVBoxLayout(this);
    BarCalendar = new QToolBar(QStringLiteral("Kalender"), this);
    BarCalendar->setObjectName(QStringLiteral("BarCalendar"));
    main->addWidget(BarCalendar);

    Scheduler = new TSchedulerView(this);
    // The calendar window's name: its stored options apply here too.
    Scheduler->setObjectName(QStringLiteral("Scheduler"));
    Scheduler->ReadOnly = true;
    Scheduler->AllowMoving = false;
    Scheduler->AllowResizing = false;
    Scheduler->SetStorage(SchedulerDBStorage);
    main->addWidget(Scheduler, 1);

    const auto view = [this](const char* iText, const char* iName, auto iAction) {
        QAction* a = BarCalendar->addAction(QLatin1String(iText));
        a->setObjectName(QLatin1String(iName));
        connect(a, &QAction::triggered, this, Guarded(iAction));
    };
    // Evaluated at the click, so a change of view stays at the first selected day; without a
    // selection it keeps the day the view stands on.
    const auto firstSelected = [this] {
        return Scheduler->SelStart().isValid() ? Scheduler->SelStart().date() : Scheduler->Date();
    };
    view("Tage", "ActionDay", [this, firstSelected] { Scheduler->GoToDate(firstSelected(), TSchedulerViewMode::vmDay); });
    view("Arbeitswoche", "ActionWorkWeek",
         [this, firstSelected] { Scheduler->GoToDate(firstSelected(), TSchedulerViewMode::vmWorkWeek); });
    view("Woche", "ActionWeek", [this, firstSelected] { Scheduler->GoToDate(firstSelected(), TSchedulerViewMode::vmWeek); });
    view("Monat", "ActionMonth", [this, firstSelected] { Scheduler->GoToDate(firstSelected(), TSchedulerViewMode::vmMonth); });
    // Year and time grid change just the mode and pass no day, unlike the four views above.
    view("Jahr", "ActionYear", [this] { Scheduler->SetViewMode(TSchedulerViewMode::vmYear); });
    view("Zeitraster", "ActionTimeGrid", [this] { Scheduler->SetViewMode(TSchedulerViewMode::vmTimeGrid); });
    view("Vorherige Woche", "ActionPriorWeek", [this] { StepWeek(-1); });
    view("Nächste Woche", "ActionNextWeek", [this] { StepWeek(1); });

    auto* buttonRow = new QHBoxLayout;
    ButtonTakeOver = new QPushButton(QStringLiteral("Datum und Zeit übernehmen"), this);
    ButtonTakeOver->setObjectName(QStringLiteral("ButtonTakeOver"));
    ButtonClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    // In a dialog the Enter key would otherwise press one of these buttons and could take over a
    // time unasked.
    for (QPushButton* b : {ButtonTakeOver, ButtonClose})
        b->setAutoDefault(false);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonTakeOver);
    buttonRow->addWidget(ButtonClose);
    main->addLayout(buttonRow);
    resize(800, 560);

    connect(ButtonTakeOver, &QPushButton::clicked, this, Guarded([this] { TakeOverClick(); }));
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);

    // The display as in the calendar.
    Scheduler->OnEventText = [this](const TSchedulerEventPtr& e, QString& text) {
        // The replacement comes before SetEventText, so the data module gets the neutral text to
        // work on and not the private subject.
        if (HiddenPrivate(e))
            text = TextPrivate;
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventText(Scheduler, *e, text);
    };
    // The hint needs its own test, or pointing at a private appointment would reveal what the cell
    // hides.
    Scheduler->OnHintText = [](const TSchedulerEventPtr& e, QString& hint) {
        if (HiddenPrivate(e))
            hint = TextPrivate;
    };
    Scheduler->OnEventMessage = [](const TSchedulerEventPtr& e, QString& message) {
        // Notes are stored as rich text and shown here as plain text; for a hidden appointment
        // they are left empty, not replaced by TextPrivate.
        message = HiddenPrivate(e) ? QString() : RtfPlainText(e->Message);
    };
    Scheduler->OnEventTextColor = [this](const TSchedulerEventPtr& e, const QVariant& resource, QColor& color) {
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventTextColor(Scheduler, *e, resource, color);
    };
    Scheduler->OnEventImages = [this](const TSchedulerEventPtr& e, QList<QPixmap>& images) {
        if (UN_Scheduler_Form) {
            // The returned number is an index into m_images, with the colours starting at 6. The
            // range test skips the picture when the number is negative or beyond the list.
            const int colour = UN_Scheduler_Form->SetEventColorIcon(Scheduler, *e, ColorImageOffset);
            if (colour >= 0 && colour < m_images.size())
                images << m_images.at(colour);
        }
        // An empty rating converts to 0, which is also the to-do picture's index. The condition
        // below therefore accepts 0 just for a to-do: a rating of 3 adds image 3, an unrated
        // appointment adds none.
        const int image = Custom(e, "SPZTER") == DateSpecial::ToDo ? 0 : Custom(e, "BEWERT").toInt();
        if (image >= 0 && image <= 5 && (image > 0 || Custom(e, "SPZTER") == DateSpecial::ToDo))
            images << m_images.at(image);
    };

    // The images: a to-do, the five ratings, then the participant colours.
    const QIcon todo = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    m_images << todo.pixmap(16, 16);
    // Adds five entries even when star pictures are missing, so the colours appended next still
    // start at index 6, as ColorImageOffset requires.
    for (int stars = 1; stars <= 5; ++stars)
        m_images << (Global_Layout_Form && Global_Layout_Form->ImageListStars.size() > stars
                         ? Global_Layout_Form->ImageListStars.at(stars)
                         : QPixmap(16, 16));
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->AddColorImages(m_images);

    // The calendar window's options, then the view's own.
    RestoreSchedulerLayout(Scheduler, QStringLiteral("CL_DateList_Form"));
    // Must come after the restored options, which could otherwise put back the calendar window's
    // own grouping and time scale.
    Scheduler->SetGrouping(TSchedulerGrouping::sgDate);
    Scheduler->SetTimeScale(60);
    TGlobal_Layout_Form::SetFormStyle(this);
    TGlobal_Layout_Form::ReadFormSize(this, true);
    {
        const auto reg = OpenRegistry();
        // The form's object name is part of the registry path, and done writes to the same place;
        // renaming the form would lose the stored number.
        Scheduler->SetResourcesPerPage(ReadRegInteger(*reg, QStringLiteral("Forms\\") + objectName(),
                                                      ValueResourcesPerPage, DesignedResourcesPerPage));
    }
    // F8 closes, as Escape does.
    new QShortcut(QKeySequence(Qt::Key_F8), this, this, &QWidget::close);
    // Comes last, when the buttons, actions and title to be translated exist.
    TranslateForm(this);
}

TCL_DateView_Form::~TCL_DateView_Form() = default;

// Can be called again: the user columns are rebuilt and the table is closed before its filter
// changes. The day is set first, in the day view, whatever view was shown before.
void TCL_DateView_Form::LoadDate(const QStringList& iUsers, bool iCanTakeOver, const QDate& iDate)
{
    // 1.
    ButtonTakeOver->setEnabled(iCanTakeOver);
    Scheduler->GoToDate(iDate, TSchedulerViewMode::vmDay);
    // 2. Only the users whose calendar may be read.
    const QList<TDateUserRight> rights = ReadDateRights(MainConnector.Transaction, CurrentMANDAT);
    // Has to run before the filter is built below, which reads ReadableParticipantsFilter.
    SetDateVisibilityFilters(rights);
    m_users = DateViewUsers(iUsers, rights);
    {
        // Groups the clearing and adding of columns into one update; the inner block ends it
        // before the table is reopened.
        TSchedulerUpdate update(SchedulerDBStorage);
        SchedulerDBStorage->ClearResources();
        for (const QString& user : m_users)
            SchedulerDBStorage->AddResource(user, user, true, true);
    }
    // 3.
    T_CL00001->Close();
    T_CL00001->Database = MainConnector.Database;
    T_CL00001->Transaction = MainConnector.Transaction;
    // Uses m_users, the list already reduced to readable calendars, and not iUsers, so the rows
    // fit the columns.
    T_CL00001->Filter = SchedulerFilter(MANDATFilter, ReadableParticipantsFilter, m_users);
    T_CL00001->ReadOnly = true;
    T_CL00001->Open();
    T_CL00001->FetchAll();
    // Repeated on each load because the columns were made anew above. The hours come from the
    // options restored in the constructor.
    SchedulerDBStorage->SetResourceWorkTime(Scheduler->WorkStart(), Scheduler->WorkFinish());
}

// Both variables are set before ModalOK, so the caller finds them filled when the dialog returns.
void TCL_DateView_Form::TakeOverClick()
{
    const TDateRange range = DateTakeOverRange(Scheduler->SelStart(), Scheduler->SelFinish(), Scheduler->WorkStart());
    DateViewStart = range.Start;
    DateViewFinish = range.Finish;
    ModalOK();
}

// Steps back from the first selected day and forward from the last. The selection's end is
// exclusive, hence the second taken off: with 12 June selected as a whole day the end is 13 June
// 00:00, which gives 12 June and then 19 June. Without a selection it counts from today.
void TCL_DateView_Form::StepWeek(int iStep)
{
    QDate day = QDate::currentDate();
    if (Scheduler->SelStart().isValid())
        day = iStep < 0 ? Scheduler->SelStart().date() : Scheduler->SelFinish().addSecs(-1).date();
    Scheduler->GoToDate(day.addDays(7 * iStep), TSchedulerViewMode::vmWorkWeek);
}

// Runs for OK and for cancelling alike, which makes it the one place to store the settings. Hiding
// first removes the window from the screen before the registry is written, and the base class ends
// the dialog last.
void TCL_DateView_Form::done(int r)
{
    hide();
    TGlobal_Layout_Form::WriteFormSize(this, false);
    {
        const auto reg = OpenRegistry();
        WriteRegInteger(*reg, QStringLiteral("Forms\\") + objectName(), ValueResourcesPerPage,
                        Scheduler->ResourcesPerPage());
        CloseRegistry(*reg);
    }
    TDialogForm::done(r);
}
