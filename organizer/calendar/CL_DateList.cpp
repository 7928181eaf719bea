/*
 * Shows the calendar window: a scheduler with toolbar and month navigator, beside it a pane with
 * the user's open to-dos and the colour legend, and a function panel. Menus, panel links and keys
 * are mostly turned into anchor names, which AdvFunctionPanelAnchorClick sends to the method that
 * does the work. Appointments come from the storage shared through UN_Scheduler_Form, while the
 * to-dos have their own table here. The free functions at the top decide owner, time range,
 * refusals and traffic light without touching the window. Construction order matters: controls
 * first, then stored layouts, then the data, and FormClose stores what the constructor restores.
 */
#include "organizer/calendar/CL_DateList.h"
#include "platform/forms/DateTyping.h"
#include "platform/forms/Guard.h"

#include "addresses/history/AD_HistoryTools.h"
#include "core/app/Start.h"
#include "core/language/Global_LanguageList.h"
#include "core/language/Translation.h"
#include "core/services/ToDoEditorService.h"
#include "core/layout/Global_Layout.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/IBConnector.h"
#include "core/util/LayoutColors.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "organizer/calendar/CL_DateAccept.h"
#include "organizer/calendar/CL_DateEdit.h"
#include "organizer/calendar/CL_DateFind.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/grid/CellPainting.h"
#include "platform/grid/Global_ViewLayout.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/registry/Registry.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerDialogs.h"
#include "platform/scheduler/SchedulerView.h"
#include "toolkit/edit/Global_EditFields.h"
#include "toolkit/edit/Global_EditRecord.h"
#include "toolkit/edit/Global_EditScheduler.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterTable.h"
#include "toolkit/print/Global_Export.h"
#include "toolkit/print/Global_Print.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QAction>
#include <QCursor>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// --- the rules -------------------------------------------------------------

QStringList CalendarUsers(const QStringList& iChosen, const QString& iUser)
{
    // Keeps the order of the choice and drops empty and repeated names. A, empty, B, A gives A, B;
    // a choice with nothing usable gives the logged-in user, so the result has at least one entry
    // as long as a calendar is to be opened.
    QStringList users;
    for (const QString& user : iChosen)
        if (!user.isEmpty() && !users.contains(user))
            users << user;
    return users.isEmpty() ? QStringList{iUser} : users;
}

TDateRange NewDateFromCells(const QDateTime& iSelStart, const QDateTime& iSelFinish, const QTime& iWorkStart)
{
    // Cuts off seconds and milliseconds, so a selection from 10:30:45 to 11:15:20 becomes 10:30 to
    // 11:15.
    const auto minutes = [](const QDateTime& t) { return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute())); };
    TDateRange range{minutes(iSelStart), minutes(iSelFinish)};
    // A start in the hour after midnight is taken as a selection of whole days, which has no
    // useful time of its own. The appointment then gets half an hour from the full hour in which
    // work starts: with a work start of 08:30 it runs from 08:00 to 08:30 on the first selected
    // day, and the selected end is dropped.
    if (iSelStart.time().hour() == 0) {
        range.Start = QDateTime(iSelStart.date(), QTime(iWorkStart.hour(), 0));
        range.Finish = range.Start.addSecs(30 * 60);
    }
    return range;
}

QString NewDateOwner(const TSchedulerStorage* iStorage, const QVariant& iSelResource)
{
    // With a single column the owner is clear even when no resource is selected. With several
    // columns the selected one decides, and without a selection the result is an empty string.
    if (iStorage && iStorage->ResourceCount() == 1)
        return iStorage->Resource(0).ID.toString();
    return iSelResource.toString();
}

TDateFacts EventFacts(const TSchedulerEvent& iEvent)
{
    // Reads the facts from the event's custom fields and not from the table, so the rules can be
    // asked for an event while the table stands on another row. A field without a value gives an
    // empty text, and PRIVAT counts as set only for the exact text T.
    const auto text = [&iEvent](const char* name) { return iEvent.CustomField(QLatin1String(name)).toString(); };
    TDateFacts facts;
    facts.CREUSR = text("CREUSR");
    facts.SYSUSR = text("SYSUSR");
    facts.ACCUSR = text("ACCUSR");
    facts.PRIVAT = text("PRIVAT") == QLatin1String("T");
    return facts;
}

bool HasWritableColumn(const TSchedulerStorage* iStorage, const TDateFacts& iFacts)
{
    if (!iStorage)
        return false;
    // One writable column among the participants is enough. A participant without a column in the
    // storage has index -1 and is passed over, so an appointment whose participants are all
    // outside the opened calendar counts as not writable.
    for (const QString& user : ParticipantUsers(iFacts.SYSUSR)) {
        const int index = iStorage->ResourceIndex(user);
        if (index >= 0 && !iStorage->Resource(index).ReadOnly)
            return true;
    }
    return false;
}

QString DateRefusalText(TDateRefusal iRefusal)
{
    // The switch has no default branch, so a compiler can warn when a new refusal gets no text
    // here. None gives an empty text, as does a value outside the list.
    switch (iRefusal) {
    case TDateRefusal::None: return QString();
    case TDateRefusal::NoWriteRight:
        return TranslateText(QStringLiteral("Sie haben keine Schreibrechte für diesen Benutzer."));
    case TDateRefusal::PrivateChange:
        return TranslateText(QStringLiteral("Sie können private Termine anderer Benutzer nicht ändern."));
    case TDateRefusal::PrivateDelete:
        return TranslateText(QStringLiteral("Sie können private Termine anderer Benutzer nicht löschen."));
    case TDateRefusal::CreatorRight:
        return TranslateText(QStringLiteral(
            "Dieser Termin wurde von einem Benutzer angelegt, für den Sie keine Schreibrechte haben."));
    }
    return QString();
}

namespace {

bool CreatedByOther(const QString& iUser, const TDateFacts& iFacts) { return iFacts.CREUSR != iUser; }

bool PrivateOfOthers(const QString& iUser, const TDateFacts& iFacts)
{
    // A private appointment counts as another's when the user is not among the participants; who
    // created it plays no part here. The callers add the creator test where they need it.
    return iFacts.PRIVAT && !HasParticipant(iFacts.SYSUSR, iUser);
}

bool IsSpecialKind(const TSchedulerEvent& iEvent)
{
    // Holidays, birthdays and to-dos are shown in the calendar as events as well. MayResizeDate
    // uses this to keep them from being dragged to other times like an appointment.
    const QString kind = iEvent.CustomField(QStringLiteral("SPZTER")).toString();
    return kind == DateSpecial::Holiday || kind == DateSpecial::Birthday || kind == DateSpecial::ToDo;
}

} // namespace

TDateRefusal DateEditRefusal(const TSchedulerStorage* iStorage, const QString& iUser, const TDateFacts& iFacts)
{
    // The first rule that applies decides the message, so the missing write right is told before
    // the private appointment. The creator passes both tests: a user may open an appointment he
    // made for others even if it is private and he does not take part.
    if (CreatedByOther(iUser, iFacts) && !HasWritableColumn(iStorage, iFacts))
        return TDateRefusal::NoWriteRight;
    if (CreatedByOther(iUser, iFacts) && PrivateOfOthers(iUser, iFacts))
        return TDateRefusal::PrivateChange;
    return TDateRefusal::None;
}

TDateRefusal DateDeleteRefusal(const TSchedulerStorage* iStorage, const QList<TDateUserRight>& iRights,
                               const QString& iUser, const TDateFacts& iFacts)
{
    // Stricter than DateEditRefusal. The private test is applied to the creator too, and at the
    // end the rights list must allow changes to appointments of this creator, even if one
    // participant's column is writable.
    if (CreatedByOther(iUser, iFacts) && !HasWritableColumn(iStorage, iFacts))
        return TDateRefusal::NoWriteRight;
    if (PrivateOfOthers(iUser, iFacts))
        return TDateRefusal::PrivateDelete;
    if (!MayChangeCreatedBy(iRights, iUser, iFacts.CREUSR))
        return TDateRefusal::CreatorRight;
    return TDateRefusal::None;
}

bool MayResizeDate(const QList<TDateUserRight>& iRights, const QString& iUser, const TSchedulerEvent& iEvent)
{
    if (IsSpecialKind(iEvent))
        return false;
    // Uses the rights list and not the columns' read-only marks, so the answer does not depend on
    // which users are shown at the moment.
    return DateAccess(iRights, iUser, false, EventFacts(iEvent)).Modify;
}

bool MayMoveDate(const QList<TDateUserRight>& iRights, const QString& iUser, const TSchedulerEvent& iEvent,
                 bool iTargetReadOnly)
{
    // Adds the target column to the resize rule, since moving may end in the column of a user
    // whose calendar is read-only.
    return !iTargetReadOnly && MayResizeDate(iRights, iUser, iEvent);
}

QDate WeekStepStart(const QDate& iEarliest, const QDate& iLatest, bool iNext)
{
    // Steps from the outer edge of the selection, so a selection over several weeks is left
    // completely. From Wednesday the 15th to Friday the 17th, forward gives Friday the 24th, day 5
    // of its week, and four days back Monday the 20th; backward gives Wednesday the 8th and so
    // Monday the 6th.
    const QDate day = iNext ? iLatest.addDays(7) : iEarliest.addDays(-7);
    return day.addDays(1 - day.dayOfWeek());
}

// --- the to-do pane ----------------------------------------------------------

QString ToDoPaneFilter(const QString& iMANDATFilter, const QString& iToDoRightsFilter)
{
    // The parts are joined as they are, so the tenant filter must be a complete condition and the
    // rights filter either empty or one that begins with its own "and". The word user is the
    // database's name for the logged-in user. A hidden to-do appears once its due date is no later
    // than the end of today; a hidden one without a due date stays out, because the comparison
    // with null does not hold.
    return iMANDATFilter + iToDoRightsFilter + QStringLiteral(" and SYSUSR = user") + QStringLiteral(" and ISERLE = 'F'")
        + QStringLiteral(" and ((ISHIDD = 'F') or (ERLDAT <= cast(cast('now' as date) || ' 23:59:59' as timestamp)))");
}

QVariant RemainingDays(const QVariant& iDue, const QDate& iToday)
{
    // Counts calendar days and ignores the time of day. Due tomorrow at 08:00 gives 1 even late
    // this evening, today gives 0 and yesterday -1. A missing or unreadable date gives a null
    // value, which TrafficLight turns into an empty sign.
    if (iDue.isNull() || !iDue.isValid())
        return QVariant();
    const QDate due = iDue.toDateTime().date();
    return due.isValid() ? QVariant(int(iToday.daysTo(due))) : QVariant();
}

QString TrafficLight(const QVariant& iRemaining, const QVariant& iWarningDays)
{
    if (iRemaining.isNull() || !iRemaining.isValid())
        return QString();
    const int remaining = iRemaining.toInt();
    // The later test overrides the earlier one, so a due to-do is red whatever its warning time.
    // With a warning of 3 days, 3 remaining days give +, 2 give * and 0 gives -. Without a warning
    // time the limit is 0 and yellow cannot occur, since each number below 0 becomes red.
    const int warning = iWarningDays.isNull() ? 0 : iWarningDays.toInt();
    QString light = QStringLiteral("+");
    if (remaining < warning)
        light = QStringLiteral("*");
    if (remaining <= 0)
        light = QStringLiteral("-");
    return light;
}

QString TrafficLightMeaning(const QVariant& iSign)
{
    // Puts into words what the sign shows by colour alone. The three signs must match those of
    // TrafficLight; an empty or unknown sign gives no text.
    const QString sign = iSign.isNull() ? QString() : iSign.toString();
    if (sign == QLatin1String("+"))
        return TranslateText(QString::fromUtf8("Im Plan (grün)"));
    if (sign == QLatin1String("*"))
        return TranslateText(QStringLiteral("In der Vorwarnzeit (gelb)"));
    if (sign == QLatin1String("-"))
        return TranslateText(QString::fromUtf8("Fällig oder überfällig (rot)"));
    return {};
}

void SetTrafficLightColumn(TGridColumn* iColumn)
{
    // A null column is accepted, so a caller can pass the result of a column search directly. The
    // cell keeps the sign as its value; only the painting and the accessible text differ from a
    // plain text column.
    if (!iColumn)
        return;
    iColumn->Painting = int(TCellPainting::CircleGraph);
    iColumn->OnGetAccessibleText = [](const QVariant& iSign) { return TrafficLightMeaning(iSign); };
}

std::function<void(QWidget*, const QDate&, const QDate&)> ShowToDoDay;

QAbstractItemModel* SchedulerExportModel(const TSchedulerView* iView, QObject* iParent)
{
    auto* model = new QStandardItemModel(iParent);
    model->setHorizontalHeaderLabels({TranslateText(QStringLiteral("Betreff")), TranslateText(QStringLiteral("Beginn")),
                                      TranslateText(QStringLiteral("Ende")), TranslateText(QStringLiteral("Ort")),
                                      TranslateText(QStringLiteral("Teilnehmer"))});
    const TSchedulerStorage* storage = iView ? iView->Storage() : nullptr;
    // The headings are already set, so an export without a scheduler or storage gives an empty
    // table with its columns and no null pointer.
    if (!storage)
        return model;
    const QLocale locale;
    const QDateTime from(iView->FirstVisibleDay(), QTime(0, 0));
    // The end is midnight after the last visible day, so that this day is covered in full. For a
    // week shown from Monday to Sunday the range runs from Monday 00:00 to the next Monday 00:00.
    const QDateTime to(iView->LastVisibleDay().addDays(1), QTime(0, 0));
    const QList<TDateUserRight>& rights = UN_Scheduler_Form ? UN_Scheduler_Form->Rights() : QList<TDateUserRight>();
    QSet<QString> seen;
    for (int index : storage->VisibleResources()) {
        for (const TSchedulerEventPtr& event : storage->GetEvents(from, to, storage->Resource(index).ID)) {
            // An appointment with two shown participants is found once for each of their columns
            // but must be written once. The recurrence index belongs to the key because the
            // occurrences of a series share one row number and would otherwise shrink to a single
            // line.
            const QString key = event->RowID().toString() + QLatin1Char('/') + QString::number(event->RecurrenceIndex);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            const TDateFacts facts = EventFacts(*event);
            // The export applies the access rules itself, since the texts set by the scheduler's
            // hooks do not pass through here. For a hidden appointment the caption comes from
            // DateDisplayCaption and the place is left empty, while times and participants are
            // still written.
            const TDateAccess access = DateAccess(rights, MainConnector.User, false, facts);
            model->appendRow({new QStandardItem(DateDisplayCaption(access, event->Caption)),
                              new QStandardItem(locale.toString(event->Start, QLocale::ShortFormat)),
                              new QStandardItem(locale.toString(event->Finish, QLocale::ShortFormat)),
                              new QStandardItem(access.Hidden ? QString() : event->Location),
                              new QStandardItem(ParticipantUsers(facts.SYSUSR).join(QStringLiteral(", ")))});
        }
    }
    return model;
}

// --- the window --------------------------------------------------------------

namespace {

QAction* AddMenuItem(QMenu* iMenu, const char* iName, const char* iCaption)
{
    // The object name is set besides the caption because the caption is translated later, while
    // the name stays the same for finding the item.
    QAction* action = iMenu->addAction(QString::fromUtf8(iCaption));
    action->setObjectName(QLatin1String(iName));
    return action;
}

// The to-do symbol: a ticked box.
QPixmap ToDoImage(int iSize)
{
    QPixmap pixmap(iSize, iSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    // The half pixels put the one-pixel frame on pixel centres, which keeps it sharp with
    // antialiasing. At size 16 the box runs from 2.5 to 13.5, and the tick goes from (4.5, 8)
    // through (6.4, 11) to (12, 4), a little beyond the text area of the box but inside the image.
    p.drawRect(QRectF(2.5, 2.5, iSize - 5, iSize - 5));
    p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
    p.drawPolyline(QPolygonF({QPointF(4.5, iSize / 2.0), QPointF(iSize / 2.5, iSize - 5.0), QPointF(iSize - 4.0, 4.0)}));
    return pixmap;
}

// A rating: a yellow star with the number of stars in it.
QPixmap StarImage(int iStars, int iSize)
{
    QPixmap pixmap(iSize, iSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    const QPointF centre(iSize / 2.0, iSize / 2.0);
    // Ten corners alternate between an outer and an inner radius, 36 degrees apart, starting at
    // the top. The sine is subtracted because the painter's y axis points down. At size 16 the
    // radii are 7.5 and about 3.6, so the first corner lies at (8, 0.5), half a pixel inside the
    // image so that the outline is not cut off.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? iSize / 2.0 - 0.5 : iSize / 4.5;
        const double a = M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0xB0, 0x80, 0x00), 1));
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    p.drawPath(star);
    QFont font = p.font();
    font.setPixelSize(iSize / 2);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(iStars));
    return pixmap;
}

// Position of the first colour image in ImageListScheduler: the to-do symbol takes 0 and the stars
// take 1 to 5. It must change together with the filling of the list in the constructor, or
// appointments show a wrong picture.
constexpr int ColorImageOffset = 6;
const QString SettingsSection = QStringLiteral("Forms\\");

} // namespace

TCL_DateList_Form::TCL_DateList_Form(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("CL_DateList_Form"));
    SetCaption(TranslateText(QStringLiteral("Kalender")));
    SetMaximized(true);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(main, 1);
    // The scheduler comes first because the toolbar's actions and the navigator work on it. All
    // three run before the layout below, which places the widgets they create.
    BuildScheduler();
    BuildToolBar();
    BuildToDoPane();
    main->addWidget(ToolBarScheduler);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("SplitterScheduler"));
    m_splitter->addWidget(Scheduler);
    m_side = new QWidget(m_splitter);
    auto* sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(DateNavigator);
    sideLayout->addWidget(Grid1, 1);
    m_splitter->addWidget(m_side);
    main->addWidget(m_splitter, 1);
    PlaceDateNavigator();
    // Connected after the splitter and the side widget exist, since a changed view can move the
    // side to another edge.
    connect(Scheduler, &TSchedulerView::viewChanged, this, [this] { PlaceDateNavigator(); });

    // 1. Style, the colour images, "Termin akzeptieren" per the right.
    AdvFunctionPanel = new TtrFunctionPanel(this);
    AdvFunctionPanel->setObjectName(QStringLiteral("AdvFunctionPanel"));
    outer->addWidget(AdvFunctionPanel);
    TGlobal_Layout_Form::SetFormStyle(this);
    AdvFunctionPanel->SetColor(ColorLight);
    // The order is fixed: the to-do symbol at 0, a star picture at the index equal to its rating,
    // then the colours from ColorImageOffset on. OnEventImages and the rating column pick pictures
    // by these numbers.
    ImageListScheduler = {ToDoImage(16)};
    for (int stars = 1; stars <= 5; ++stars)
        ImageListScheduler << StarImage(stars, 16);
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->AddColorImages(ImageListScheduler, 16);
    PopupSchedulerAccept->setVisible(UserACCEPT);
    // 2. The stored choice of users; the side panel.
    if (FilterUSRGRP_1 && Global_FilterRegistry_Form)
        Global_FilterRegistry_Form->LoadFilterFromRegistry(FilterUSRGRP_1);
    // The stored users are loaded into the filter before this point, and LoadUsers below reads
    // them from there. Loading them later would open the calendar for the logged-in user alone.
    BuildPanel();
    // 3. Size and panel, the layouts, the users per page.
    AdvFunctionPanel->SetOpened(TGlobal_Layout_Form::ReadFormSize(this, false));
    RestoreSchedulerLayout(Scheduler, objectName());
    RestoreGridViewLayout(Grid1View1, objectName());
    RestoreGridViewLayout(Grid1View2, objectName());
    {
        const auto reg = OpenRegistry();
        // Read after the scheduler layout is restored, so that this value is the one that stays.
        // At least one column is shown per page even if 0 or a negative number is stored.
        Scheduler->SetResourcesPerPage(
            qMax(1, ReadRegInteger(*reg, SettingsSection + objectName(), QStringLiteral("ResourcesPerPage"), 3)));
    }
    // 4. Today in the stored view mode.
    Scheduler->GoToDate(QDate::currentDate(), Scheduler->ViewMode());
    // 5. Translation.
    TranslateForm(this);
    // 6. The print layout: the standard one without header, portrait, the
    // top margin as the others.
    SetStandardPrintLayout(QString());
    CurrentPrintLayout.Orientation = 0;
    CurrentPrintLayout.MarginsTop = 12700;
    // 7. The users and the to-do pane.
    LoadUsers();
    LoadToDo();
    // 8. With the legend in use: the stored level.
    if (Grid1->TabsOnTop()) {
        const auto reg = OpenRegistry();
        const int level = ReadRegInteger(*reg, SettingsSection + objectName(), QStringLiteral("ActiveTabToDo"), 0);
        if (level >= 0 && level < Grid1->LevelCount())
            Grid1->SetActiveLevel(level);
    }
}

TCL_DateList_Form::~TCL_DateList_Form() = default;

void TCL_DateList_Form::BuildScheduler()
{
    Scheduler = new TSchedulerView(this);
    Scheduler->setObjectName(QStringLiteral("Scheduler"));
    // The storage belongs to UN_Scheduler_Form and is shared with it; the view only shows it.
    // Without that form the view stays without storage, which the methods below allow for.
    if (UN_Scheduler_Form)
        Scheduler->SetStorage(UN_Scheduler_Form->SchedulerDBStorage);
    TSchedulerLayout layout = Scheduler->SchedulerLayout();
    // These values are the state for a first start. The constructor later restores the stored
    // layout over them.
    layout.ViewMode = int(TSchedulerViewMode::vmMonth);
    layout.AlwaysShowEventTime = true;
    layout.RowCount = 3;
    Scheduler->SetSchedulerLayout(layout);
    Scheduler->SetResourcesPerPage(3);
    Scheduler->AllowInplaceCreate = false;
    Scheduler->AllowMoveBetweenResources = false;
    DateNavigator = new TDateNavigator(this);
    DateNavigator->setObjectName(QStringLiteral("DateNavigator"));
    DateNavigator->SetMonthCount(3, 1);
    DateNavigator->SetView(Scheduler);

    PopupScheduler = new QMenu(this);
    PopupScheduler->setObjectName(QStringLiteral("PopupScheduler"));
    connect(AddMenuItem(PopupScheduler, "PopupSchedulerNew", "Neuer Termin"), &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("DateNew")); }));
    PopupSchedulerAccept = AddMenuItem(PopupScheduler, "PopupSchedulerAccept", "Termin akzeptieren");
    connect(PopupSchedulerAccept, &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("DateAccept")); }));
    connect(AddMenuItem(PopupScheduler, "PopupSchedulerToDo", "Aufgaben zeigen"), &QAction::triggered, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("ToDoDay")); }));
    InstallSchedulerHooks();
    // Connected at the end, after the layout changes above, because SetColorLegend uses
    // dxMemColors and Grid1, which BuildToDoPane creates only afterwards. A view change in between
    // would reach tables that do not exist.
    connect(Scheduler, &TSchedulerView::viewChanged, this, Guarded([this] { SetColorLegend(); }));
}

void TCL_DateList_Form::PlaceDateNavigator()
{
    if (!m_splitter)
        return;
    // The order follows the numbers stored in ViewPosition, so the names may not be rearranged.
    enum { Left, Right, Bottom, Top };
    const int position = Scheduler->SchedulerLayout().ViewPosition;
    // The signal reports other view changes too. Leaving here keeps the splitter untouched unless
    // the side really changes.
    if (position == m_navigatorPosition)
        return;
    m_navigatorPosition = position;
    const bool acrossTheTop = position == Bottom || position == Top;
    m_splitter->setOrientation(acrossTheTop ? Qt::Vertical : Qt::Horizontal);
    // Inserting a widget that is already in a splitter moves it, so no second copy arises. Index 0
    // puts the side before the scheduler, which means left or above depending on the orientation
    // set just before.
    m_splitter->insertWidget(position == Left || position == Top ? 0 : 1, m_side);
    // Looked up again by widget, since the move has changed the indexes. The scheduler takes the
    // extra room when the window grows, and the side keeps its size.
    m_splitter->setStretchFactor(m_splitter->indexOf(Scheduler), 1);
    m_splitter->setStretchFactor(m_splitter->indexOf(m_side), 0);
    static_cast<QBoxLayout*>(m_side->layout())
        ->setDirection(acrossTheTop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Three months stand below one another in the narrow side column, and next to one another
    // above or below the calendar.
    DateNavigator->SetMonthCount(acrossTheTop ? 1 : 3, acrossTheTop ? 3 : 1);
}

void TCL_DateList_Form::InstallSchedulerHooks()
{
    // Fetches the rights at each call and does not keep a copy, so the hooks follow rights that
    // are loaded later. Without UN_Scheduler_Form the list is empty.
    const auto rights = [] { return UN_Scheduler_Form ? UN_Scheduler_Form->Rights() : QList<TDateUserRight>(); };
    const auto hidden = [rights](const TSchedulerEventPtr& e) {
        return DateAccess(rights(), MainConnector.User, false, EventFacts(*e)).Hidden;
    };
    Scheduler->OnBeforeMove = [this, rights](const TSchedulerEventPtr& e, const QVariant& target) {
        if (!UN_Scheduler_Form || !UN_Scheduler_Form->CheckSchedulerView(Scheduler, false))
            return false;
        const TSchedulerStorage* storage = Scheduler->Storage();
        // An invalid target or one without a column gives -1 and counts as not read-only. The
        // rights of the appointment itself then decide alone.
        const int column = storage && target.isValid() ? storage->ResourceIndex(target) : -1;
        const bool readOnly = column >= 0 && storage->Resource(column).ReadOnly;
        return MayMoveDate(rights(), MainConnector.User, *e, readOnly);
    };
    Scheduler->OnBeforeResize = [rights](const TSchedulerEventPtr& e) {
        return MayResizeDate(rights(), MainConnector.User, *e);
    };
    const auto text = [this, hidden](const TSchedulerEventPtr& e, QString& t) {
        // The private text replaces the caption before SetEventText gets it, so whatever that adds
        // starts from the neutral text. The same function serves the cell and the hint, so the
        // hint cannot show more than the cell.
        if (hidden(e))
            t = TextPrivate;
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventText(Scheduler, *e, t);
    };
    Scheduler->OnEventText = text;
    Scheduler->OnHintText = text;
    Scheduler->OnEventMessage = [hidden](const TSchedulerEventPtr& e, QString& m) {
        // Notes are stored as rich text but shown here as plain text. For a hidden appointment the
        // message is emptied.
        m = hidden(e) ? QString() : RichTextToPlainText(m);
    };
    Scheduler->OnEventTextColor = [this](const TSchedulerEventPtr& e, const QVariant& resource, QColor& color) {
        if (UN_Scheduler_Form)
            UN_Scheduler_Form->SetEventTextColor(Scheduler, *e, resource, color);
    };
    Scheduler->OnEventImages = [this](const TSchedulerEventPtr& e, QList<QPixmap>& images) {
        // The pictures are added in a fixed order: colour, to-do symbol, stars. The colour index
        // already includes the offset; -1 means none, and the upper test covers a colour for which
        // no picture was added. A rating outside 1 to 5 gets no star, since its number would pick
        // another kind of picture.
        const int colour = UN_Scheduler_Form ? UN_Scheduler_Form->SetEventColorIcon(Scheduler, *e, ColorImageOffset) : -1;
        if (colour >= 0 && colour < ImageListScheduler.size())
            images << ImageListScheduler.at(colour);
        if (e->CustomField(QStringLiteral("SPZTER")).toString() == DateSpecial::ToDo)
            images << ImageListScheduler.at(0);
        const int rating = e->CustomField(QStringLiteral("BEWERT")).toInt();
        if (rating >= 1 && rating <= 5)
            images << ImageListScheduler.at(rating);
    };
    // The hooks for open, new and delete ignore what they are given and call the same methods as
    // menu and keys, which read the scheduler's selection. They rely on the affected event or
    // cells being selected at that time.
    Scheduler->OnOpenEvent = [this](const TSchedulerEventPtr&) { RunGuarded([this] { DateEdit(); }); };
    Scheduler->OnNewEvent = [this](const QDateTime&, const QDateTime&, const QVariant&) {
        RunGuarded([this] { DateNew(); });
    };
    Scheduler->OnDeleteEvent = [this](const TSchedulerEventPtr&) { RunGuarded([this] { DateDelete(); }); };
    Scheduler->OnContextMenu = [this](const QPoint& pos) { PopupScheduler->popup(pos); };
}

void TCL_DateList_Form::BuildToolBar()
{
    ToolBarScheduler = new QToolBar(this);
    ToolBarScheduler->setObjectName(QStringLiteral("ToolBarScheduler"));
    ToolBarScheduler->setWindowTitle(QStringLiteral("Kalender"));
    // The first selected day, or the scheduler's own date without a selection. It is evaluated
    // when a button is clicked, not when the toolbar is built.
    const auto firstDay = [this] { return Scheduler->SelStart().isValid() ? Scheduler->SelStart().date() : Scheduler->Date(); };
    const struct {
        const char* Name;
        const char* Caption;
        TSchedulerViewMode Mode;
        bool OnSelection;
    } modes[] = {
        {"ButtonDay", "Tage", TSchedulerViewMode::vmDay, true},
        {"ButtonWorkWeek", "Arbeitswoche", TSchedulerViewMode::vmWorkWeek, true},
        {"ButtonWeek", "Woche", TSchedulerViewMode::vmWeek, true},
        {"ButtonMonth", "Monat", TSchedulerViewMode::vmMonth, true},
        {"ButtonYear", "Jahr", TSchedulerViewMode::vmYear, false},
        {"ButtonTimeGrid", "Zeitraster", TSchedulerViewMode::vmTimeGrid, false},
    };
    for (const auto& mode : modes) {
        QAction* action = ToolBarScheduler->addAction(QString::fromUtf8(mode.Caption));
        action->setObjectName(QLatin1String(mode.Name));
        // The values are copied for the click handler, which runs long after the table of modes
        // has gone out of scope.
        const TSchedulerViewMode m = mode.Mode;
        const bool onSelection = mode.OnSelection;
        connect(action, &QAction::triggered, this, Guarded([this, m, onSelection, firstDay] {
                    // The day, week and month views jump to the selected day. Year and time grid
                    // only change the mode and leave the date to the scheduler.
                    if (onSelection)
                        Scheduler->GoToDate(firstDay(), m);
                    else
                        Scheduler->SetViewMode(m);
                }));
    }
    ToolBarScheduler->addSeparator();
    for (const auto& [name, caption, next] : {std::tuple<const char*, const char*, bool>{"ButtonPrevWeek", "Vorherige Woche", false},
                                              {"ButtonNextWeek", "Nächste Woche", true}}) {
        QAction* action = ToolBarScheduler->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        const bool forward = next;
        connect(action, &QAction::triggered, this, Guarded([this, forward] {
                    const bool selected = Scheduler->SelStart().isValid() && Scheduler->SelFinish().isValid();
                    const QDate earliest = selected ? Scheduler->SelStart().date() : QDate::currentDate();
                    // The end of a selection is the first moment after it. A selected Sunday ends
                    // on Monday at 00:00; one minute less gives Sunday again, and without this
                    // step the next week would be skipped. Without a selection both ends are
                    // today.
                    const QDate latest = selected ? Scheduler->SelFinish().addSecs(-60).date() : QDate::currentDate();
                    Scheduler->GoToDate(WeekStepStart(earliest, latest, forward), TSchedulerViewMode::vmWorkWeek);
                }));
    }
}

void TCL_DateList_Form::BuildToDoPane()
{
    T_TD00001 = new IBTable(this);
    T_TD00001->setObjectName(QStringLiteral("T_TD00001"));
    T_TD00001->TableName = QStringLiteral("T_TD00001");
    T_TD00001->IndexName = QStringLiteral("I_TD00001A");
    // The two calculated columns exist only in the program: one holds the remaining days as a
    // number, the other the one-character sign for the circle. They are added before the table is
    // opened, since the fields of a dataset are settled at opening.
    T_TD00001->AddCalculatedField(QStringLiteral("CALC_VERTAG"), TFieldType::ftInteger);
    T_TD00001->AddCalculatedField(QStringLiteral("CALC_VERTAG_CircleGraph"), TFieldType::ftString, 1);
    T_TD00001->OnCalcFields = [](TDataSet* ds) {
        // Both columns come from the same number, so circle and day count cannot contradict each
        // other within a row. The current date is read at each calculation, so a refresh after
        // midnight brings the new state.
        const QVariant remaining = RemainingDays(ds->FieldByName(QStringLiteral("ERLDAT"))->Value(), QDate::currentDate());
        ds->FieldByName(QStringLiteral("CALC_VERTAG"))->SetValue(remaining);
        ds->FieldByName(QStringLiteral("CALC_VERTAG_CircleGraph"))
            ->SetValue(TrafficLight(remaining, ds->FieldByName(QStringLiteral("VORWAR"))->Value()));
    };
    T_TD00001_Data = new TDataSource(T_TD00001, this);
    dxMemColors = new TMemTable(this);
    dxMemColors->setObjectName(QStringLiteral("dxMemColors"));
    dxMemColors->AddField(QStringLiteral("SYSNUM"), TFieldType::ftInteger);
    dxMemColors->AddField(QStringLiteral("SYSCOL"), TFieldType::ftInteger);
    dxMemColors->AddField(QStringLiteral("SYSUSR"), TFieldType::ftString, 100);
    dxMemColors_Data = new TDataSource(dxMemColors, this);

    Grid1 = new TGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1View1 = new TGridTableView;
    Grid1View1->setObjectName(QStringLiteral("Grid1View1"));
    Grid1View1->KeyFieldNames = QStringLiteral("AUFNUM");
    Grid1View1->SetEditing(false);
    Grid1View1->SetMultiSelect(true);
    Grid1View1->SetDataSource(T_TD00001_Data);
    const struct {
        const char* Field;
        const char* Caption;
        bool Shown;
    } todoColumns[] = {{"AUFTXT", "Aufgabe", true},       {"ERLDAT", "Fällig am", true},
                       {"CALC_VERTAG_CircleGraph", "Verbleibende Tage (Ampel)", true},
                       {"PRIORI", "Priorität", false},    {"VORWAR", "Vorwarnung", false},
                       {"CALC_VERTAG", "Verbleibende Tage", false},
                       {"BEWERT", "Bewertung", false},    {"ACCEPT", "ACCEPT (invisible)", false},
                       {"COLORS", "COLORS (invisible)", false}};
    // The columns are made from the table above, and priority and rating get their special display
    // afterwards. The update bracket keeps the view from rebuilding for each single change.
    Grid1View1->BeginUpdate();
    for (const auto& column : todoColumns) {
        TGridColumn* c = Grid1View1->CreateColumn(Grid1View1->objectName() + QLatin1String(column.Field),
                                                  QLatin1String(column.Field));
        c->Caption = QString::fromUtf8(column.Caption);
        c->Visible = column.Shown;
        c->Editing = false;
    }
    TGridColumn* priority = Grid1View1->ColumnByFieldName(QStringLiteral("PRIORI"));
    priority->Kind = TGridColumnKind::ImageComboBox;
    priority->Items = {{2, QStringLiteral("Sehr wichtig"), -1},
                       {1, QStringLiteral("Wichtig"), -1},
                       {0, QStringLiteral("Normal"), -1},
                       {-1, QStringLiteral("Nicht so wichtig"), -1},
                       {-2, QStringLiteral("Unwichtig"), -1}};
    SetTrafficLightColumn(Grid1View1->ColumnByFieldName(QStringLiteral("CALC_VERTAG_CircleGraph")));
    TGridColumn* rating = Grid1View1->ColumnByFieldName(QStringLiteral("BEWERT"));
    rating->Kind = TGridColumnKind::ImageComboBox;
    // The view keeps a pointer to the member list, which is still empty here and is filled later
    // in the constructor. The list object must therefore live as long as the view. Rating 0 has an
    // empty text and no picture; for 1 to 5 the value is also the picture's index.
    rating->Images = &ImageListScheduler;
    rating->Items = {{0, QString(), -1}};
    for (int stars = 1; stars <= 5; ++stars)
        rating->Items << TGridImageItem{stars, TranslateText(QStringLiteral("Bewertung")), stars};
    Grid1View1->EndUpdate();
    Grid1View1->OnGetContentStyle = [this](int row, const TGridColumn*, TGridContentStyle& style) {
        if (row < 0 || !T_TD00001->Active())
            return;
        // Reads from the row being painted and not from the current record, which may be another
        // one. A missing column gives an empty value and so no colour.
        const auto value = [this, row](const char* field) {
            const TField* f = T_TD00001->FindField(QLatin1String(field));
            return f ? T_TD00001->RowValue(row, f->Index()) : QVariant();
        };
        // Red marks a to-do not yet accepted, but a colour of its own set afterwards overrides it.
        // Null, 0 and white count as no colour; white text could not be read on a light
        // background.
        if (UserACCEPT && value("ACCEPT").toString() == QLatin1String("F"))
            style.TextColor = Qt::red;
        const QVariant colour = value("COLORS");
        if (!colour.isNull() && colour.toInt() != 0 && colour.toInt() != DateColorWhite)
            style.TextColor = ColorToQColor(TColor(colour.toInt()));
    };
    connect(Grid1View1, &QAbstractItemView::doubleClicked, this,
            Guarded([this] { AdvFunctionPanelAnchorClick(QStringLiteral("ToDoEdit")); }));

    Grid1View2 = new TGridTableView;
    Grid1View2->setObjectName(QStringLiteral("Grid1View2"));
    Grid1View2->SetEditing(false);
    Grid1View2->SetDataSource(dxMemColors_Data);
    Grid1View2->BeginUpdate();
    for (const auto& [field, caption, shown] :
         {std::tuple<const char*, const char*, bool>{"SYSNUM", "SYSNUM (invisible)", false},
          {"SYSCOL", "Farbe", true},
          {"SYSUSR", "Benutzer", true}}) {
        TGridColumn* c = Grid1View2->CreateColumn(Grid1View2->objectName() + QLatin1String(field), QLatin1String(field));
        c->Caption = QString::fromUtf8(caption);
        c->Visible = shown;
        c->Editing = false;
    }
    Grid1View2->ColumnByFieldName(QStringLiteral("SYSCOL"))->Kind = TGridColumnKind::ImageComboBox;
    Grid1View2->EndUpdate();
    Grid1View2->OnGetContentStyle = [this](int row, const TGridColumn* column, TGridContentStyle& style) {
        if (row < 0 || column->FieldName != QLatin1String("SYSCOL"))
            return;
        const TField* f = dxMemColors->FindField(QStringLiteral("SYSCOL"));
        const QVariant value = f ? dxMemColors->RowValue(row, f->Index()) : QVariant();
        style.Color = ColorToQColor(value.isNull() ? clWhite : TColor(value.toInt()));
        // Text and background get the same colour, so the cell appears as a plain patch and the
        // colour number behind it is not seen. A missing colour shows as white.
        style.TextColor = style.Color;
    };
    Grid1->AddLevel(Grid1View1, QStringLiteral("Aufgaben"));
    Grid1->AddLevel(Grid1View2, QStringLiteral("Farben"));
    // The colour page is hidden until SetColorLegend finds a legend to show.
    Grid1->SetLevelVisible(1, false);
    Grid1->SetActiveLevel(0);

    PopupToDo = new QMenu(this);
    PopupToDo->setObjectName(QStringLiteral("PopupToDo"));
    connect(AddMenuItem(PopupToDo, "PopupToDoFields", "Ansicht anpassen"), &QAction::triggered, this, Guarded([this] {
                ShowFieldsDialog(Grid1->ActiveView(), this);
            }));
    connect(AddMenuItem(PopupToDo, "PopupToDoRecord", "Datensatz zeigen"), &QAction::triggered, this, Guarded([this] {
                TCustomGridView* view = Grid1->ActiveView();
                // The record window needs a current row, so an unopened or empty table ends the
                // command without a message.
                if (!view || !view->ColumnDataSet() || !view->ColumnDataSet()->Active()
                    || view->ColumnDataSet()->IsEmpty())
                    return;
                ShowRecordDialog(view, this);
            }));
    // Gathers the entries that make sense for to-dos only, with their separators, so that no stray
    // line is left in the menu of the colour page. The first two entries work on both pages.
    QList<QAction*> toDoOnly{PopupToDo->addSeparator()};
    for (const auto& [name, caption, anchor] :
         {std::tuple<const char*, const char*, const char*>{"PopupToDoNew", "Neu", "ToDoNew"},
          {"PopupToDoEdit", "Ändern", "ToDoEdit"},
          {"PopupToDoDelete", "Löschen", "ToDoDelete"}}) {
        QAction* action = AddMenuItem(PopupToDo, name, caption);
        const QString a = QLatin1String(anchor);
        connect(action, &QAction::triggered, this, Guarded([this, a] { AdvFunctionPanelAnchorClick(a); }));
        toDoOnly << action;
    }
    toDoOnly << PopupToDo->addSeparator();
    QAction* folder = AddMenuItem(PopupToDo, "PopupToDoFolder", "In Sammelmappe einfügen");
    connect(folder, &QAction::triggered, this, Guarded([this] {
        AddGridRecordsToFolder(this, QStringLiteral("AUF"), QStringLiteral("AUFNUM"), Grid1View1);
    }));
    toDoOnly << folder;
    connect(PopupToDo, &QMenu::aboutToShow, this, [this, toDoOnly] {
        // The visibility is set at each opening, because one menu serves both pages and the active
        // page can have changed.
        for (QAction* action : toDoOnly)
            action->setVisible(Grid1->ActiveLevel() == 0);
    });
    for (TGridTableView* view : {Grid1View1, Grid1View2}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Qt gives the position for a scrolling view in coordinates of its viewport, so it must be
        // mapped from there. From the view itself the menu would be shifted by the header.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { PopupToDo->popup(view->viewport()->mapToGlobal(pos)); });
    }
}

void TCL_DateList_Form::BuildPanel()
{
    // The third entry of each link is the anchor name and must match a branch of
    // AdvFunctionPanelAnchorClick; a name without a branch does nothing when clicked.
    AdvFunctionPanel->AddLinks({{"System", 0, "Print", "Drucken", UserRIGEXP},
                                {"System", 1, "Export", "Exportieren", UserRIGEXP},
                                {"Ansicht", 2, "EditFields", "Anpassen"},
                                {"Ansicht", 3, "GoTo", "Gehe zu"},
                                {"Ansicht", 4, "FindDate", "Suchen"},
                                {"Termine bearbeiten", 5, "DateNew", "Neu"},
                                {"Termine bearbeiten", 6, "DateEdit", "Ändern"},
                                {"Termine bearbeiten", 7, "DateDelete", "Löschen"},
                                {"Termine bearbeiten", 8, "DateAccept", "Akzeptieren", UserACCEPT},
                                {"Aufgaben bearbeiten", 5, "ToDoNew", "Neu"},
                                {"Aufgaben bearbeiten", 6, "ToDoEdit", "Ändern"},
                                {"Aufgaben bearbeiten", 7, "ToDoDelete", "Löschen"},
                                {"Optionen", 9, "User", "Benutzer wechseln"},
                                {"Optionen", 10, "AcceptList", "Nicht akzeptierte Termine", UserACCEPT},
                                {"Optionen", 11, "ToDoDay", "Aufgaben zeigen"},
                                {"Optionen", 12, "DateToFolder", "In Sammelmappe einfügen", UserMODARC},
                                {"Fenster", 13, "Update", "Aktualisieren"},
                                {"Fenster", 14, "Exit", "Schliessen"}});
    connect(AdvFunctionPanel, &TtrFunctionPanel::AnchorClick, this,
            Guarded([this](const QString& anchor) { AdvFunctionPanelAnchorClick(anchor); }));
}

void TCL_DateList_Form::LoadUsers()
{
    if (!UN_Scheduler_Form)
        return;
    // Without a filter the list is empty, and CalendarUsers then puts in the logged-in user. The
    // work times and the legend follow after OpenScheduler because both depend on the users it has
    // just loaded.
    const QStringList chosen = FilterUSRGRP_1 ? FilterUSRGRP_1->Values : QStringList();
    UN_Scheduler_Form->OpenScheduler(CalendarUsers(chosen, MainConnector.User));
    ::SetResourceWorkTime(Scheduler);
    SetColorLegend();
}

void TCL_DateList_Form::LoadToDo()
{
    // Closed first, so that connection and filter are changed on a table at rest. Filtering is
    // switched off during the change and on again with the finished condition, and the rows are
    // then read once.
    T_TD00001->Close();
    T_TD00001->Database = MainConnector.Database;
    T_TD00001->Transaction = MainConnector.Transaction;
    T_TD00001->Filtered = false;
    T_TD00001->Filter = ToDoPaneFilter(MANDATFilter, ReadableUsersFilter);
    T_TD00001->Filtered = true;
    Global_DBFunctions_Form->IBOpenTable(T_TD00001);
}

void TCL_DateList_Form::SetColorLegend()
{
    if (!UN_Scheduler_Form)
        return;
    // Read before the table is handed to the call below, to tell the first showing of the legend
    // from a later one. Only the first brings the colour page to the front; after that each view
    // change leaves the page the user has chosen.
    const bool wasOpen = dxMemColors->Active();
    if (!UN_Scheduler_Form->SetColorLegend(Scheduler, dxMemColors)) {
        // Without a legend the to-do page is made active before the colour page is hidden, so the
        // grid does not stand on a hidden page.
        Grid1->SetTabsOnTop(false);
        Grid1->SetActiveLevel(0);
        Grid1->SetLevelVisible(1, false);
        return;
    }
    Grid1->SetTabsOnTop(true);
    Grid1->SetLevelVisible(1, true);
    if (!wasOpen)
        Grid1->SetActiveLevel(1);
}

void TCL_DateList_Form::UpdateAll()
{
    // The to-do table is refreshed only when open; if its opening failed, F12 still updates the
    // calendar.
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    if (T_TD00001->Active())
        Global_DBFunctions_Form->DBRefreshDataSet(T_TD00001);
}

TSchedulerEventPtr TCL_DateList_Form::WritableSelection()
{
    // The common check before changing, deleting or accepting. A null result means that the caller
    // simply stops. A result that is not null also proves that UN_Scheduler_Form exists, so the
    // callers use it without a test of their own.
    const TSchedulerEventPtr event = Scheduler->SelectedEvent();
    if (!event || !UN_Scheduler_Form)
        return nullptr;
    if (!Global_DBFunctions_Form->IBCheckWrite(UN_Scheduler_Form->T_CL00001, true))
        return nullptr;
    return event;
}

void TCL_DateList_Form::DateNew()
{
    if (!UN_Scheduler_Form || !UN_Scheduler_Form->CheckSchedulerView(Scheduler, true))
        return;
    if (!Global_DBFunctions_Form->IBCheckWrite(UN_Scheduler_Form->T_CL00001, true))
        return;
    // Owner and times are taken from the selected cells; whole-day selections are moved to the
    // start of work by NewDateFromCells. The request gets no TERNUM, which leaves it a request for
    // a new appointment, and private and all-day come from the settings.
    const QString owner = NewDateOwner(Scheduler->Storage(), Scheduler->SelResource());
    const TDateRange range = NewDateFromCells(Scheduler->SelStart(), Scheduler->SelFinish(), Scheduler->WorkStart());
    TDateEditRequest request;
    request.SYSUSR = owner;
    request.TERSTR = range.Start;
    request.TEREND = range.Finish;
    request.PRIVAT = SettingDatePRIVAT;
    request.ALLDAY = SettingDateALLDAY;
    ShowDateEditor(this, request);
}

void TCL_DateList_Form::DateEdit()
{
    const TSchedulerEventPtr event = WritableSelection();
    if (!event)
        return;
    // The rules are checked before the editor opens, so the user gets the precise reason in a
    // message.
    const TDateRefusal refusal = DateEditRefusal(Scheduler->Storage(), MainConnector.User, EventFacts(*event));
    if (refusal != TDateRefusal::None) {
        ShowMessage(DateRefusalText(refusal));
        return;
    }
    // Puts the shared table on the selected appointment. The editor itself is given only the row
    // number.
    UN_Scheduler_Form->SchedulerDBStorage->LocateEvent(*event);
    TDateEditRequest request;
    request.TERNUM = event->RowID().toInt();
    ShowDateEditor(this, request);
}

void TCL_DateList_Form::DateDelete()
{
    const TSchedulerEventPtr event = WritableSelection();
    if (!event)
        return;
    const TDateRefusal refusal = DateDeleteRefusal(Scheduler->Storage(), UN_Scheduler_Form->Rights(),
                                                   MainConnector.User, EventFacts(*event));
    if (refusal != TDateRefusal::None) {
        ShowMessage(DateRefusalText(refusal));
        return;
    }
    // For a series it must be asked what is to be deleted, so the question and the deletion both
    // lie in DeleteEventAsked, and the plain question below is skipped.
    if (event->IsRecurring()) {
        DeleteEventAsked(Scheduler->Storage(), event, this);
        return;
    }
    // Names the appointment in the question so that similar ones can be told apart, as in
    // "Besprechung", then the date and 09:30. An all-day appointment gets the date alone, since
    // its time says nothing.
    const QString when = DateFieldText(event->Start.date())
        + ((event->Options & eoAllDay) ? QString() : QLatin1Char(' ') + event->Start.time().toString(QStringLiteral("HH:mm")));
    if (!AskDeleteOf(event->Caption + QStringLiteral(", ") + when))
        return;
    Scheduler->Storage()->DeleteEvent(event);
}

void TCL_DateList_Form::DateAccept()
{
    const TSchedulerEventPtr event = WritableSelection();
    // The table must stand on the selected appointment before anything is read or written; if the
    // row is not found, stopping here keeps the acceptance from going into another one.
    if (!event || !UN_Scheduler_Form->SchedulerDBStorage->LocateEvent(*event))
        return;
    IBTable* table = UN_Scheduler_Form->T_CL00001;
    const QString sysusr = table->FieldByName(QStringLiteral("SYSUSR"))->AsString();
    const QString accusr = table->FieldByName(QStringLiteral("ACCUSR"))->AsString();
    // Only a participant can accept, and only once. Both cases end without a message and without a
    // needless write.
    if (!HasParticipant(sysusr, MainConnector.User) || HasParticipant(accusr, MainConnector.User))
        return;
    table->Edit();
    table->FieldByName(QStringLiteral("ACCUSR"))->SetValue(AddAcceptance(accusr, MainConnector.User));
    table->Post();
    // Commits at once so that other workplaces see the acceptance. The retaining form keeps the
    // transaction going, so the open tables that use it stay open.
    MainConnector.Transaction->CommitRetaining();
}

void TCL_DateList_Form::ToDoNew()
{
    if (!T_TD00001->Active() || !Global_DBFunctions_Form->IBCheckWrite(T_TD00001, true))
        return;
    TToDoEditRequest request;
    // A new to-do is due today; the time is set to midnight because the rules here count whole
    // days.
    request.ERLDAT = QDateTime(QDate::currentDate(), QTime(0, 0));
    RunToDoEditor(request);
}

void TCL_DateList_Form::RunToDoEditor(const TToDoEditRequest& iRequest)
{
    // Anything but OK leaves the calendar and the list as they are. After OK both are refreshed,
    // since a to-do can also appear in the calendar as an event.
    if (Services::ToDoEditor().EditToDo(this, iRequest) != DialogResult::OK)
        return;
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    // Errors of the refresh are passed over.
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View1);
}

void TCL_DateList_Form::ToDoEdit()
{
    if (!T_TD00001->Active() || T_TD00001->IsEmpty())
        return;
    TToDoEditRequest request;
    request.AUFNUM = T_TD00001->FieldByName(QStringLiteral("AUFNUM"))->AsInteger();
    RunToDoEditor(request);
}

void TCL_DateList_Form::ToDoDelete()
{
    // The right is checked before the question, so that nobody confirms a deletion that is then
    // refused. The tests run from left to right, and an unopened table is not asked whether it is
    // empty.
    if (!T_TD00001->Active() || T_TD00001->IsEmpty()
        || Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_TD00001"), true))
        return;
    // The keys of the marked rows are collected before anything is deleted. When the user
    // declines, nothing has changed and the refresh is left out.
    if (!AskAndDeleteToDos(SelectedKeys(Grid1View1, T_TD00001, QStringLiteral("AUFNUM"))))
        return;
    Global_DBFunctions_Form->IBRefreshGrid(Grid1View1);
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
}

void TCL_DateList_Form::GoTo() { GoToDateDialog(Scheduler, this); }

void TCL_DateList_Form::Print()
{
    if (Global_Print_Form)
        Global_Print_Form->PrintScheduler(Scheduler, Grid1);
}

void TCL_DateList_Form::AdvFunctionPanelAnchorClick(const QString& iAnchor)
{
    if (iAnchor == QLatin1String("Print")) {
        Print();
    } else if (iAnchor == QLatin1String("Export")) {
        if (Global_Export_Form) {
            QAbstractItemModel* model = SchedulerExportModel(Scheduler, this);
            // The heading of the main window serves as title, or this window's caption when there
            // is no main window. The model is needed only during the export and is deleted
            // straight after it, not kept until its parent goes.
            Global_Export_Form->ExportScheduler(model, Start_Form ? Start_Form->LabelHeader->text() : Caption());
            delete model;
        }
    } else if (iAnchor == QLatin1String("EditFields")) {
        ShowEditSchedulerDialog(Scheduler, this);
        // Stored at once and not only in FormClose. The legend is refreshed because the dialog can
        // change what the scheduler shows.
        StoreSchedulerLayout(Scheduler, objectName());
        SetColorLegend();
    } else if (iAnchor == QLatin1String("GoTo")) {
        GoTo();
    } else if (iAnchor == QLatin1String("FindDate")) {
        TCL_DateFind_Form find(this);
        find.LoadScheduler(Scheduler);
        find.exec();
    } else if (iAnchor == QLatin1String("DateNew")) {
        DateNew();
    } else if (iAnchor == QLatin1String("DateEdit")) {
        DateEdit();
    } else if (iAnchor == QLatin1String("DateDelete")) {
        DateDelete();
    } else if (iAnchor == QLatin1String("DateAccept")) {
        DateAccept();
    } else if (iAnchor == QLatin1String("ToDoDay")) {
        // The to-dos due on the selected days (the shown day without a
        // selection); the selection's end is the first moment after it.
        const bool selected = Scheduler->SelStart().isValid() && Scheduler->SelFinish().isValid();
        const QDate first = selected ? Scheduler->SelStart().date() : Scheduler->Date();
        const QDate last = selected ? Scheduler->SelFinish().addSecs(-1).date() : first;
        if (ShowToDoDay)
            ShowToDoDay(this, first, last);
        // To-dos may have been changed in the day window, so calendar and list are both read
        // again.
        UpdateAll();
    } else if (iAnchor == QLatin1String("ToDoNew")) {
        ToDoNew();
    } else if (iAnchor == QLatin1String("ToDoEdit")) {
        ToDoEdit();
    } else if (iAnchor == QLatin1String("ToDoDelete")) {
        ToDoDelete();
    } else if (iAnchor == QLatin1String("DateToFolder")) {
        if (const TSchedulerEventPtr event = Scheduler->SelectedEvent())
            AddRecordToFolder(this, QStringLiteral("TER"), event->RowID().toInt());
    } else if (iAnchor == QLatin1String("User")) {
        if (!FilterUSRGRP_1)
            return;
        RunDialog(Global_FilterTable_Form, this, [&](TGlobal_FilterTable_Form& form) {
            form.LoadGrid(FilterUSRGRP_1);
        });
        // RunDialog leaves its result in LastDialogResult, which must be read before another
        // dialog overwrites it. After a cancel the calendar keeps its users and is not reloaded.
        if (LastDialogResult == DialogResult::OK)
            LoadUsers();
    } else if (iAnchor == QLatin1String("AcceptList")) {
        TCL_DateAccept_Form accept(this);
        accept.LoadScheduler(Scheduler);
        accept.exec();
    } else if (iAnchor == QLatin1String("Update")) {
        UpdateAll();
    } else if (iAnchor == QLatin1String("Exit")) {
        Release();
    }
}

void TCL_DateList_Form::FormKeyDown(QKeyEvent* event)
{
    // The keys use the same anchors as the panel links, so both ways run the same checks. Delete
    // and F7 delete, and F6 and F9 edit.
    static const QHash<int, const char*> anchors = {
        {Qt::Key_Delete, "DateDelete"}, {Qt::Key_F7, "DateDelete"}, {Qt::Key_F5, "DateNew"},
        {Qt::Key_F6, "DateEdit"},       {Qt::Key_F9, "DateEdit"},   {Qt::Key_F10, "FindDate"},
        {Qt::Key_F12, "Update"}};
    if (event->key() == Qt::Key_F8) {
        Release();
    } else if (const char* anchor = anchors.value(event->key(), nullptr)) {
        AdvFunctionPanelAnchorClick(QLatin1String(anchor));
    } else {
        // A key without an anchor goes to the base class, which also decides whether the event is
        // accepted. The accept below is only for keys used here.
        TForm::FormKeyDown(event);
        return;
    }
    event->accept();
}

void TCL_DateList_Form::FormClose()
{
    // Closing can be reported more than once, and a second pass would store the layout again and
    // repeat the close of the base class.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    // Stores what the constructor reads, under the same object name and value names; a name
    // changed on one side only would lose the setting. This comes before the base class closes the
    // form, while scheduler and grids still exist.
    TGlobal_Layout_Form::WriteFormSize(this, AdvFunctionPanel->Opened());
    StoreSchedulerLayout(Scheduler, objectName());
    StoreGridViewLayout(Grid1View1, objectName());
    StoreGridViewLayout(Grid1View2, objectName());
    {
        const auto reg = OpenRegistry();
        const QString section = SettingsSection + objectName();
        WriteRegInteger(*reg, section, QStringLiteral("ResourcesPerPage"), Scheduler->ResourcesPerPage());
        WriteRegInteger(*reg, section, QStringLiteral("ActiveTabToDo"), Grid1->ActiveLevel());
    }
    FreeOnClose = true;
    // Gives the main window its standard header back, as the calendar is no longer shown.
    if (Start_Form)
        Start_Form->SetStandardHeader();
    TForm::FormClose();
}
