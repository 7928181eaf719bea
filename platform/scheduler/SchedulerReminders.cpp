/*
 * Works out which reminders are due by going through the storage's events afresh on each check,
 * and keeps the list that the reminder window shows. The timer leads to CheckReminders and Check,
 * which compares the result of DueReminders with m_items and m_suppressed, asks the alert hook
 * about newcomers and then reports the new list. Dismiss and Snooze both end in SetState, which
 * writes the answer into the event's state text and posts the event; the next DueReminders reads
 * it back from there.
 */
#include "platform/scheduler/SchedulerReminders.h"

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/ReminderWindow.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/state/Translate.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {
const QString kAnyResource = QStringLiteral("*");
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

TReminderDueTimeTextFunc& DueTimeTextFunc()
{
    static TReminderDueTimeTextFunc func;
    return func;
}

// Must give the same key as stateOf in DueReminders, or a dismissed reminder would not find its
// line again and would come back.
QString StateKey(const TSchedulerReminder& r) { return r.ResourceID.isNull() ? kAnyResource : r.ResourceID.toString(); }
} // namespace

bool TSchedulerReminder::SameAs(const TSchedulerReminder& iOther) const
{
    // IDs are compared as text, so a number and its string form match. Start and RemindAt are left
    // out: a moved event is still the same reminder. Without an event nothing matches.
    return Event && iOther.Event && Event->RowID().toString() == iOther.Event->RowID().toString()
           && ResourceID.toString() == iOther.ResourceID.toString() && OccurrenceIndex == iOther.OccurrenceIndex;
}

void SetReminderDueTimeText(TReminderDueTimeTextFunc iFunc) { DueTimeTextFunc() = std::move(iFunc); }

QString ReminderDueTimeText(const QDateTime& iStart, const QDateTime& iNow)
{
    if (DueTimeTextFunc())
        return DueTimeTextFunc()(iStart, iNow);
    // Counting from the full minute keeps the clock's seconds out of the text: at 09:45:40 a start
    // at 10:00 is 15 minutes away, not 14.
    const QDateTime minute(iNow.date(), QTime(iNow.time().hour(), iNow.time().minute()));
    if (iStart >= minute && iStart < minute.addSecs(60))
        return PlatformTr(QStringLiteral("Jetzt"));
    const qint64 minutes = qAbs(WallSecsTo(minute, iStart)) / 60;
    QString count;
    // A start 30 seconds before the current minute gives 0 here and is shown as 1. The larger
    // units are cut, not rounded: 119 minutes are one hour.
    if (minutes < 60)
        count = QStringLiteral("%1 %2").arg(qMax<qint64>(minutes, 1)).arg(PlatformTr(QStringLiteral("Minute(n)")));
    else if (minutes < 1440)
        count = QStringLiteral("%1 %2").arg(minutes / 60).arg(PlatformTr(QStringLiteral("Stunde(n)")));
    else if (minutes < 10080)
        count = QStringLiteral("%1 %2").arg(minutes / 1440).arg(PlatformTr(QStringLiteral("Tag(e)")));
    else
        count = QStringLiteral("%1 %2").arg(minutes / 10080).arg(PlatformTr(QStringLiteral("Woche(n)")));
    if (iStart > iNow)
        return PlatformTr(QStringLiteral("in %1")).arg(count);
    return count + QLatin1Char(' ') + PlatformTr(QStringLiteral("überfällig"));
}

std::vector<TReminderState> DecodeReminderStates(const QString& iText)
{
    std::vector<TReminderState> list;
    for (const QString& line : iText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A line without a state field is skipped. A time that can't be read stays invalid, which
        // DueReminders takes as not snoozed.
        if (f.size() < 2 || f[0].isEmpty())
            continue;
        TReminderState s;
        s.ResourceKey = f[0];
        if (f[1] == QLatin1String("-"))
            s.Dismissed = true;
        else
            s.SnoozedUntil = QDateTime::fromString(f[1], kTimeFormat);
        s.OccurrenceIndex = f.size() > 2 ? f[2].toInt() : -1;
        list.push_back(s);
    }
    return list;
}

QString EncodeReminderStates(const std::vector<TReminderState>& iStates)
{
    QStringList lines;
    for (const TReminderState& s : iStates)
        lines << s.ResourceKey + QLatin1Char('\t')
                     + (s.Dismissed ? QStringLiteral("-") : s.SnoozedUntil.toString(kTimeFormat)) + QLatin1Char('\t')
                     + QString::number(s.OccurrenceIndex);
    return lines.join(QLatin1Char('\n'));
}

TSchedulerReminders::TSchedulerReminders(TSchedulerStorage* iStorage)
    : QObject(iStorage), m_storage(iStorage), m_timer(new QTimer(this))
{
    m_timer->setInterval(30000);
    connect(m_timer, &QTimer::timeout, this, [this] { CheckReminders(); });
}

TSchedulerReminders::~TSchedulerReminders() = default;

void TSchedulerReminders::SetActive(bool iActive)
{
    m_active = iActive;
    if (iActive)
        m_timer->start();
    else
        m_timer->stop();
}

void TSchedulerReminders::SetCheckInterval(int iMsecs) { m_timer->setInterval(iMsecs); }

QDateTime TSchedulerReminders::Now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

std::vector<TSchedulerReminder> TSchedulerReminders::DueReminders() const
{
    std::vector<TSchedulerReminder> due;
    const QDateTime now = Now();
    for (int i = 0; i < m_storage->EventCount(); ++i) {
        const TSchedulerEventPtr e = m_storage->Event(i);
        if (!e->ReminderOn() || e->IsDeletedOccurrence())
            continue;
        QList<QVariant> keys;
        if (ReminderByResource) {
            for (const QString& id : e->ResourceIDs())
                if (m_storage->ResourceIndex(id) >= 0)
                    keys << QVariant(id);
        } else {
            keys << QVariant();
        }
        if (keys.isEmpty())
            continue;
        const std::vector<TReminderState> states = DecodeReminderStates(e->ReminderResourcesData);
        const auto stateOf = [&](const QVariant& key) -> const TReminderState* {
            const QString k = key.isNull() ? kAnyResource : key.toString();
            for (const TReminderState& s : states)
                if (s.ResourceKey == k)
                    return &s;
            return nullptr;
        };
        const int lead = e->ReminderMinutesBeforeStart;
        if (!e->IsPattern()) {
            // Exceptions of a series are events of their own and pass through here too, with index
            // -1. A snooze time takes the place of the base: without a ReminderDate, a start at
            // 10:00 with 15 minutes lead is due from 09:45, or from 09:55 when snoozed until then.
            const QDateTime base = e->ReminderDate.isValid() ? e->ReminderDate : e->Start.addSecs(-60 * lead);
            for (const QVariant& key : keys) {
                const TReminderState* s = stateOf(key);
                if (s && s->Dismissed)
                    continue;
                const QDateTime at = s && s->SnoozedUntil.isValid() ? s->SnoozedUntil : base;
                if (at <= now)
                    due.push_back({e, key, -1, e->Start, e->Finish, at});
            }
            continue;
        }
        // A series: the latest occurrence whose reminder time has passed.
        const QDateTime lowest = e->ReminderDate.isValid() ? e->ReminderDate.addSecs(60 * lead) : e->Start;
        // The extra second takes in an occurrence due at this very moment: with 15 minutes lead at
        // 09:45:00 the range ends at 10:00:01 and covers a start at 10:00.
        const std::vector<TOccurrenceTime> occurrences =
            ExpandRecurrence(e->RecurrenceInfo, 0, lowest, now.addSecs(60 * lead + 1));
        // Replaced occurrences come up as events in their own right, or are deleted; reminding
        // from the rule as well would double or revive them.
        QSet<int> replaced;
        for (const TSchedulerEventPtr& x : m_storage->Exceptions(e->ID))
            replaced.insert(x->RecurrenceIndex);
        // The last match wins, which relies on the occurrences coming in ascending order. A daily
        // series left alone for a week thus gives one reminder, not seven.
        const TOccurrenceTime* latest = nullptr;
        for (const TOccurrenceTime& o : occurrences)
            if (!replaced.contains(o.Index) && o.Start.addSecs(-60 * lead) <= now)
                latest = &o;
        if (!latest)
            continue;
        for (const QVariant& key : keys) {
            const TReminderState* s = stateOf(key);
            // Dismissing occurrence 5 also covers the earlier ones: should 5 become an exception
            // later, the latest falls back to 4 and stays silent, while 6 reminds again.
            if (s && s->Dismissed && s->OccurrenceIndex >= latest->Index)
                continue;
            QDateTime at = latest->Start.addSecs(-60 * lead);
            if (s && !s->Dismissed && s->OccurrenceIndex == latest->Index && s->SnoozedUntil.isValid())
                at = s->SnoozedUntil;
            if (at <= now)
                due.push_back({e, key, latest->Index, latest->Start, WallAddSecs(latest->Start, e->DurationSecs()), at});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const TSchedulerReminder& a, const TSchedulerReminder& b) { return a.Start < b.Start; });
    return due;
}

void TSchedulerReminders::CheckReminders()
{
    if (!m_active)
        return;
    Check();
}

void TSchedulerReminders::Check()
{
    const std::vector<TSchedulerReminder> due = DueReminders();
    const auto contains = [](const std::vector<TSchedulerReminder>& list, const TSchedulerReminder& r) {
        return std::any_of(list.begin(), list.end(), [&](const TSchedulerReminder& x) { return x.SameAs(r); });
    };
    // What is no longer due (dismissed elsewhere, deleted, moved) leaves the list.
    std::vector<TSchedulerReminder> items;
    for (const TSchedulerReminder& r : due)
        if (contains(m_items, r))
            items.push_back(r);
    bool added = false;
    for (const TSchedulerReminder& r : due) {
        // The occurrence index is part of SameAs, so suppressing one occurrence doesn't silence
        // the next of the series.
        if (contains(items, r) || contains(m_suppressed, r))
            continue;
        bool show = true;
        if (OnAlertReminder)
            OnAlertReminder(r, show);
        if (show) {
            items.push_back(r);
            added = true;
        } else {
            m_suppressed.push_back(r);
        }
    }
    // Without newcomers, items is a subset of m_items, so equal sizes mean that nothing changed;
    // the flag catches one leaving while another joins.
    const bool changedList = items.size() != m_items.size() || added;
    // Set before the hooks run, so that they and the window find the new list in Items().
    m_items = std::move(items);
    if (added) {
        if (OnShowReminderWindow)
            OnShowReminderWindow();
        if (ShowWindow)
            ShowReminderWindow(this);
    }
    if (changedList)
        emit itemsChanged();
}

void TSchedulerReminders::SetState(const TSchedulerReminder& iReminder, bool iDismissed, const QDateTime& iSnoozedUntil)
{
    // The reminder's line replaces what the event held for its resource.
    std::vector<TReminderState> states = DecodeReminderStates(iReminder.Event->ReminderResourcesData);
    const QString key = StateKey(iReminder);
    states.erase(std::remove_if(states.begin(), states.end(),
                                [&](const TReminderState& s) { return s.ResourceKey == key; }),
                 states.end());
    TReminderState s;
    s.ResourceKey = key;
    s.Dismissed = iDismissed;
    s.SnoozedUntil = iSnoozedUntil;
    s.OccurrenceIndex = iReminder.OccurrenceIndex;
    states.push_back(s);
    iReminder.Event->ReminderResourcesData = EncodeReminderStates(states);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const TSchedulerReminder& r) { return r.SameAs(iReminder); }),
                  m_items.end());
    m_storage->PostEvent(iReminder.Event);
    emit itemsChanged();
}

void TSchedulerReminders::Dismiss(const TSchedulerReminder& iReminder) { SetState(iReminder, true, QDateTime()); }

void TSchedulerReminders::DismissAll()
{
    // Holds back the storage's changed() until all are posted; itemsChanged still comes once per
    // reminder.
    const TSchedulerUpdate update(m_storage);
    // A copy, because each Dismiss erases from m_items.
    const std::vector<TSchedulerReminder> items = m_items;
    for (const TSchedulerReminder& r : items)
        Dismiss(r);
}

void TSchedulerReminders::Snooze(const TSchedulerReminder& iReminder, int iMinutes)
{
    const QDateTime now = Now();
    // The state text holds whole seconds. A snooze of 5 minutes at 09:45:30 lasts until 09:50:30;
    // then the reminder counts as new and passes the alert hook again. Zero or negative minutes
    // make it due at the next check.
    const QDateTime whole(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    SetState(iReminder, false, whole.addSecs(60 * qMax(iMinutes, 0)));
}
