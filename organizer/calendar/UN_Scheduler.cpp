/*
 * Loads the appointments of chosen users into a scheduler storage and supplies the shared rules
 * for drawing, posting and reminding. OpenScheduler reads the rights, turns the permitted users
 * into resources and builds from them the filter under which T_CL00001 is opened; the storage is
 * bound to that table. The rights rows stay in m_rights, where SetEventText uses them to decide
 * which caption a user sees, so an opening has to come before events are drawn. A post runs
 * through the table's hooks: defaults before it, a commit after it and, for an insert, a re-read.
 * The read-only second table and storage are only wired up here, not opened.
 */
#include "organizer/calendar/UN_Scheduler.h"

#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/forms/Forms.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/MemTable.h"
#include "platform/scheduler/SchedulerDBStorage.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/scheduler/SchedulerView.h"
#include "platform/shell/Sound.h"
#include "platform/state/GlobalsReset.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>

TUN_Scheduler_Form* UN_Scheduler_Form = nullptr;

namespace {

// The display helpers read CREUSR, SYSUSR, ACCUSR, PRIVAT and SPZTER by these names through
// Custom(), so a column dropped here is lost to their decisions on access, acceptance and
// holidays.
const QStringList CustomColumns = {"MANDAT", "CREUSR", "SYSUSR", "ACCUSR", "SYSDAT", "STATUS",
                                   "PRIVAT", "SPZTER", "REFTYP", "REFNUM", "BEWERT"};

// The table comes back closed and without database or transaction; whoever opens it sets those
// first, as OpenScheduler does for T_CL00001.
IBTable* MakeDateTable(QObject* iParent, const QString& iName)
{
    auto* table = new IBTable(iParent);
    table->setObjectName(iName);
    table->TableName = QStringLiteral("T_CL00001");
    table->IndexName = QStringLiteral("I_CL00001A");
    table->Filtered = true;
    return table;
}

// A null scheduler counts as neither year view nor merged, so callers may pass one on without
// testing it.
bool YearViewActive(const TSchedulerView* iScheduler)
{
    return iScheduler && iScheduler->ViewMode() == TSchedulerViewMode::vmYear;
}

bool Merged(const TSchedulerView* iScheduler) { return iScheduler && iScheduler->IsMerged(); }

QString Custom(const TSchedulerEvent& iEvent, const char* iName)
{
    return iEvent.CustomField(QLatin1String(iName)).toString();
}

// The installed due-time text of the reminder window.
const bool DueTimeTextInstalled = [] {
    // The lambda runs once, when the namespace constant is initialised, so the hook is set without
    // a call from any form. The constructor names the constant only to make use of it.
    SetReminderDueTimeText(&kc::organizer::ReminderDueTimeText);
    return true;
}();

} // namespace

const QStringList& DateCustomFields() { return CustomColumns; }

void SetDateFieldMap(TSchedulerDBStorage* iStorage)
{
    // A reference, so the assignments change the storage's own map and nothing has to be written
    // back.
    TSchedulerFieldMap& map = iStorage->FieldMap;
    map.ID = QStringLiteral("TERNUM");
    map.Caption = QStringLiteral("CAPTIO");
    map.Start = QStringLiteral("TERSTR");
    map.Finish = QStringLiteral("TEREND");
    map.EventType = QStringLiteral("TERTYP");
    map.LabelColor = QStringLiteral("COLORS");
    map.Location = QStringLiteral("LOCATI");
    map.Message = QStringLiteral("NOTICE");
    map.Options = QStringLiteral("OPTINS");
    map.ParentID = QStringLiteral("TERPAR");
    map.RecurrenceIndex = QStringLiteral("RECINX");
    map.RecurrenceInfo = QStringLiteral("RECINF");
    map.ReminderDate = QStringLiteral("REMDAT");
    map.ReminderMinutesBeforeStart = QStringLiteral("REMMIN");
    map.ReminderResourcesData = QStringLiteral("REMRES");
    map.ResourceID = QStringLiteral("TERUSR");
    // STATUS is carried twice: as the event's state here and under its own name among the custom
    // fields.
    map.State = QStringLiteral("STATUS");
    map.ActualStart = QStringLiteral("ACTSTR");
    map.ActualFinish = QStringLiteral("ACTFIN");
}

TUN_Scheduler_Form::TUN_Scheduler_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("UN_Scheduler_Form"));
    (void)DueTimeTextInstalled;
    T_CL00001 = MakeDateTable(this, QStringLiteral("T_CL00001"));
    // These hooks belong to T_CL00001 alone. The second table is read-only and therefore gets no
    // defaults and no commits.
    T_CL00001->BeforePost = [this](TDataSet* ds) { T_CL00001BeforePost(ds); };
    T_CL00001->AfterInsert = [this](TDataSet* ds) { T_CL00001AfterInsert(ds); };
    T_CL00001->AfterPost = [this](TDataSet* ds) { T_CL00001AfterPost(ds); };
    T_CL00001->AfterDelete = [this](TDataSet* ds) { T_CL00001AfterDelete(ds); };
    T_CL00001_Data = new TDataSource(T_CL00001, this);
    SchedulerDBStorage = new TSchedulerDBStorage(this);
    SchedulerDBStorage->setObjectName(QStringLiteral("SchedulerDBStorage"));
    // The field map and custom fields are set before the data source is attached, so the storage
    // knows its columns when it first sees the table.
    SetDateFieldMap(SchedulerDBStorage);
    SchedulerDBStorage->CustomFields = CustomColumns;
    SchedulerDBStorage->SetDataSource(T_CL00001_Data);
    TSchedulerReminders* reminders = SchedulerDBStorage->Reminders();
    reminders->ReminderByResource = true;
    // Reminders stay off until SetRemindersActive switches them on; the two handlers are already
    // in place by then.
    reminders->SetActive(false);
    reminders->OnAlertReminder = [this](const TSchedulerReminder& r, bool& show) {
        SchedulerDBStorageRemindersAlertReminder(r, show);
    };
    reminders->OnShowReminderWindow = [this] { SchedulerDBStorageRemindersShowReminderWindow(); };

    T_CL00001_TimeEdit = MakeDateTable(this, QStringLiteral("T_CL00001_TimeEdit"));
    T_CL00001_TimeEdit->ReadOnly = true;
    T_CL00001_TimeEdit_Data = new TDataSource(T_CL00001_TimeEdit, this);
    SchedulerDBStorage_TimeEdit = new TSchedulerDBStorage(this);
    SchedulerDBStorage_TimeEdit->setObjectName(QStringLiteral("SchedulerDBStorage_TimeEdit"));
    SetDateFieldMap(SchedulerDBStorage_TimeEdit);
    // A copy is shortened, because CustomColumns itself must keep CREUSR for the main storage and
    // DateCustomFields.
    QStringList timeEditColumns = CustomColumns;
    timeEditColumns.removeAll(QStringLiteral("CREUSR"));
    SchedulerDBStorage_TimeEdit->CustomFields = timeEditColumns;
    SchedulerDBStorage_TimeEdit->SetDataSource(T_CL00001_TimeEdit_Data);
    SchedulerDBStorage_TimeEdit->Reminders()->SetActive(false);
}

TUN_Scheduler_Form::~TUN_Scheduler_Form()
{
    // Only the registered instance clears the global pointer; destroying another form leaves it
    // valid.
    if (UN_Scheduler_Form == this)
        UN_Scheduler_Form = nullptr;
}

void TUN_Scheduler_Form::OpenScheduler() { OpenScheduler({MainConnector.User}); }

void TUN_Scheduler_Form::OpenScheduler(const QStringList& iUsers)
{
    TWaitCursor wait;
    TSchedulerDBStorage* storage = SchedulerDBStorage;
    storage->BeginUpdate();
    // Ends the update when the method is left in any way, an exception from the database included;
    // otherwise the storage would stay locked in its update.
    struct End {
        TSchedulerDBStorage* s;
        ~End() { s->EndUpdate(); }
    } end{storage};
    // 1., 2.
    iAfterInsert = false;
    storage->ClearResources();
    const QString me = MainConnector.User;
    QStringList resources;
    // The logged-in user always becomes a resource. When the caller did not ask for them, they are
    // added first and without a look at the rights.
    if (!iUsers.contains(me)) {
        storage->AddResource(me, me, false, false);
        resources << me;
    }
    // 3. The rights list is read again; its conditions follow it.
    m_rights = ReadDateRights(MainConnector.Transaction, CurrentMANDAT);
    SetDateVisibilityFilters(m_rights);
    for (const QString& user : iUsers) {
        // The first row granting Read or ReadWrite decides. A user without such a row is left out,
        // and one named twice is added once.
        const auto found = std::find_if(m_rights.begin(), m_rights.end(), [&](const TDateUserRight& row) {
            return row.DESUSR == user && (row.RIGHTO == QLatin1String("Read") || row.RIGHTO == QLatin1String("ReadWrite"));
        });
        if (found == m_rights.end() || resources.contains(user))
            continue;
        // The last argument marks the resource read-only: false for ReadWrite, true for Read.
        storage->AddResource(user, user, true, found->RIGHTO != QLatin1String("ReadWrite"));
        resources << user;
    }
    // 4., 5.
    const QString filter = SchedulerFilter(MANDATFilter, ReadableParticipantsFilter, resources);
    // 6.
    if (SettingDateUPDOPE || !T_CL00001->Active() || T_CL00001->Filter != filter) {
        // Reached when the setting demands a reload at each opening, the table is closed or the
        // condition has changed. Otherwise the loaded rows stay, and only the resources were
        // rebuilt.
        TControlsOff off(T_CL00001);
        T_CL00001->Close();
        T_CL00001->Database = MainConnector.Database;
        T_CL00001->Transaction = MainConnector.Transaction;
        // Filtering is off while the condition is exchanged and on again before the opening, so
        // the table opens under the new one.
        T_CL00001->Filtered = false;
        T_CL00001->Filter = filter;
        T_CL00001->Filtered = true;
        Global_DBFunctions_Form->IBOpenTable(T_CL00001);
        // Fetches the remaining rows at once, so that the storage is not left with only the first
        // part of the result.
        T_CL00001->FetchAll();
    }
    // 7.
    iActiveUser = iUsers;
}

void TUN_Scheduler_Form::UpdateScheduler()
{
    TWaitCursor wait;
    SchedulerDBStorage->BeginUpdate();
    // A closed table is not opened here; the storage is refreshed all the same. Rights, resources
    // and condition stay as the last OpenScheduler left them.
    if (T_CL00001->Active()) {
        T_CL00001->Refresh();
        T_CL00001->FetchAll();
    }
    SchedulerDBStorage->FullRefresh();
    SchedulerDBStorage->EndUpdate();
}

bool TUN_Scheduler_Form::GetResourceID(const QVariant& iSource, QVariant& iDest) const
{
    // The leading :: picks the free function. Without it the method would call itself without end.
    return ::GetResourceID(iSource, iDest);
}

void TUN_Scheduler_Form::AddColorImages(QList<QPixmap>& iImageList, int iSize) const
{
    for (int color : ParticipantPalette()) {
        QPixmap square(iSize, iSize);
        // Palette colours hold red in the lowest byte, then green, then blue: 255 gives pure red.
        square.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        QPainter painter(&square);
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        // A one-pixel outline reaches one pixel past the given width and height, hence the -1: for
        // size 16 it covers pixels 0 to 15.
        painter.drawRect(0, 0, iSize - 1, iSize - 1);
        iImageList << square;
    }
}

bool TUN_Scheduler_Form::CheckSchedulerView(const TSchedulerView* iScheduler, bool iMessage) const
{
    // Merged is reported only outside the year view, so a merged year view gets the year message.
    // A null scheduler passes.
    if (Merged(iScheduler) && !YearViewActive(iScheduler)) {
        if (iMessage)
            ShowMessage(TranslateText(QStringLiteral("In der zusammengefassten Benutzerdarstellung nicht möglich.")));
        return false;
    }
    if (YearViewActive(iScheduler)) {
        if (iMessage)
            ShowMessage(TranslateText(QStringLiteral("In der Jahressicht nicht möglich.")));
        return false;
    }
    return true;
}

bool TUN_Scheduler_Form::IsHoliday(const TSchedulerEvent& iEvent) const
{
    return Custom(iEvent, "SPZTER") == DateSpecial::Holiday;
}

int TUN_Scheduler_Form::SetEventColorIcon(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent,
                                          int iOffset) const
{
    if (!Merged(iScheduler) || IsHoliday(iEvent))
        return -1;
    QVariant id;
    // Without a single user behind the event, position -1 is handed on, which leads to the image
    // for several participants.
    if (!GetResourceID(iEvent.ResourceID, id))
        return ParticipantImage(iOffset, -1);
    return ParticipantImage(iOffset, SchedulerDBStorage->VisibleResourceIndex(id));
}

void TUN_Scheduler_Form::SetEventTextColor(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent,
                                           const QVariant& iResource, QColor& iColor) const
{
    if (!UserACCEPT || YearViewActive(iScheduler) || Merged(iScheduler) || IsHoliday(iEvent))
        return;
    const QString user = iResource.toString();
    // Marks only a user who takes part and has not accepted. In all other cases iColor keeps the
    // value it came with.
    if (HasParticipant(Custom(iEvent, "SYSUSR"), user) && !HasParticipant(Custom(iEvent, "ACCUSR"), user))
        iColor = QColor(255, 0, 0);
}

void TUN_Scheduler_Form::SetEventText(const TSchedulerView* iScheduler, const TSchedulerEvent& iEvent,
                                      QString& iText) const
{
    const TDateFacts facts{Custom(iEvent, "CREUSR"), Custom(iEvent, "SYSUSR"), Custom(iEvent, "ACCUSR"),
                           Custom(iEvent, "PRIVAT") == QLatin1String("T")};
    // The caption is settled before the prefix is added, so a hidden one also carries its user:
    // "USER1: Privat".
    iText = DateDisplayCaption(DateAccess(m_rights, MainConnector.User, UserACCEPT, facts), iText);
    QVariant id;
    if (!YearViewActive(iScheduler) && Merged(iScheduler) && !IsHoliday(iEvent) && !iEvent.IsShared()
        && GetResourceID(iEvent.ResourceID, id))
        iText = id.toString() + QStringLiteral(": ") + iText;
}

bool TUN_Scheduler_Form::SetColorLegend(const TSchedulerView* iScheduler, TMemTable* iMemData) const
{
    if (!Merged(iScheduler) || YearViewActive(iScheduler)) {
        if (iMemData)
            iMemData->Close();
        return false;
    }
    // Without a table the call only answers whether a legend belongs to this display.
    if (!iMemData)
        return true;
    if (!iMemData->Active())
        iMemData->Open();
    iMemData->EmptyTable();
    int number = 0;
    for (int index : SchedulerDBStorage->VisibleResources()) {
        iMemData->Append();
        // The running position is stored, not the resource index: visible resources 0, 2 and 5
        // become 0, 1 and 2. SetEventColorIcon counts the same way, so legend and images agree.
        iMemData->FieldByName(QStringLiteral("SYSNUM"))->SetValue(number);
        iMemData->FieldByName(QStringLiteral("SYSUSR"))->SetValue(SchedulerDBStorage->Resource(index).ID);
        iMemData->FieldByName(QStringLiteral("SYSCOL"))->SetValue(ParticipantColor(number));
        iMemData->Post();
        ++number;
    }
    // The closing white row explains events that belong to more than one user; after three users
    // it gets number 3.
    iMemData->Append();
    iMemData->FieldByName(QStringLiteral("SYSNUM"))->SetValue(number);
    iMemData->FieldByName(QStringLiteral("SYSUSR"))->SetValue(TranslateText(QStringLiteral("Mehrere Teilnehmer")));
    iMemData->FieldByName(QStringLiteral("SYSCOL"))->SetValue(DateColorWhite);
    iMemData->Post();
    return true;
}

void TUN_Scheduler_Form::T_CL00001BeforePost(TDataSet* iDataSet)
{
    // The insert state tells the defaults whether the row is new or an existing one is being
    // changed.
    ApplyDatePostDefaults(iDataSet, iDataSet->State() == TDataSetState::dsInsert, MainConnector.Transaction,
                          CurrentMANDAT, MainConnector.User);
}

// Remembered here because AfterPost can no longer tell from the table's state that the row was
// new.
void TUN_Scheduler_Form::T_CL00001AfterInsert(TDataSet*) { iAfterInsert = true; }

void TUN_Scheduler_Form::T_CL00001AfterPost(TDataSet*)
{
    // The commit comes first, then the re-read; retaining keeps the transaction context, so the
    // table can stay open.
    MainConnector.Transaction->CommitRetaining();
    if (iAfterInsert) {
        // The values the database fills (the creator) are read.
        iAfterInsert = false;
        T_CL00001->Refresh();
    }
}

void TUN_Scheduler_Form::T_CL00001AfterDelete(TDataSet*) { MainConnector.Transaction->CommitRetaining(); }

void TUN_Scheduler_Form::SetRemindersActive(bool iActive) { SchedulerDBStorage->Reminders()->SetActive(iActive); }

void TUN_Scheduler_Form::SchedulerDBStorageRemindersAlertReminder(const TSchedulerReminder& iReminder, bool& iShow)
{
    QVariant id;
    if (!GetResourceID(iReminder.ResourceID, id)) {
        // Not one user: shown.
        iShow = true;
        return;
    }
    const QString me = MainConnector.User;
    // The event pointer is tested before it is used, so a reminder without an event is not shown
    // to a single user.
    iShow = id.toString() == me && iReminder.Event && iReminder.Event->IsSharedWithResource(me);
    if (iShow) {
        // Brings the application forward: its active window or, when it has none, the first
        // visible top-level window.
        if (QWidget* window = QApplication::activeWindow())
            window->raise();
        else if (!QApplication::topLevelWidgets().isEmpty())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow()) {
                    w->raise();
                    w->activateWindow();
                    break;
                }
    }
}

void TUN_Scheduler_Form::SchedulerDBStorageRemindersShowReminderWindow()
{
    PlayReminderSound();
}

void PlayReminderSound()
{
    const QString file = SettingReminderSoundFile;
    if (!file.isEmpty() && QFileInfo::exists(file))
        PlayWaveFile(file);
    else
        QApplication::beep();
}

void SetResourceWorkTime(const TSchedulerView* iScheduler)
{
    // May be called before the data module exists or without a scheduler; nothing happens then.
    if (!iScheduler || !UN_Scheduler_Form)
        return;
    UN_Scheduler_Form->SchedulerDBStorage->SetResourceWorkTime(iScheduler->WorkStart(), iScheduler->WorkFinish());
}
