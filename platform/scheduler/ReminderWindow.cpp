/*
 * Shows the due reminders in a list and passes the user's choice on to TSchedulerReminders. The
 * window keeps no copy of the reminders: a row's position is the index into Items(), and each
 * itemsChanged signal rebuilds the list through Fill. Dismissing or snoozing therefore only calls
 * the reminders object, whose signal brings the list up to date. ShowReminderWindow keeps a single
 * window and creates it when needed; an emptied list closes it.
 */
#include "platform/scheduler/ReminderWindow.h"

#include "platform/forms/Guard.h"
#include "platform/scheduler/SchedulerReminders.h"
#include "platform/state/Translate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Kept in a function so that it exists at its first use, whatever the order of static
// initialization. The returned reference lets SetReminderOpenHook write to it.
std::function<void(const TSchedulerReminder&)>& OpenHook()
{
    static std::function<void(const TSchedulerReminder&)> hook;
    return hook;
}
// The QPointer turns null by itself when the window is deleted, which is how ShowReminderWindow
// knows that it must create a new one.
QPointer<TSchedulerReminderWindow>& Instance()
{
    static QPointer<TSchedulerReminderWindow> window;
    return window;
}
} // namespace

// The constructor turns these into labels by integer division, so entries must be whole hours from
// 60 on and whole days from 1440 on: 90 would read as 1 hour. The last branch labels anything from
// 10080 up as one week, so a longer entry needs a branch of its own.
QList<int> TSchedulerReminderWindow::SnoozeMinutes() { return {5, 10, 15, 30, 60, 120, 240, 480, 1440, 2880, 10080}; }

// The reminders object isn't owned. It is used at once by Fill and later by each button, so it
// must not be null and must outlive the window.
TSchedulerReminderWindow::TSchedulerReminderWindow(TSchedulerReminders* iReminders, QWidget* parent)
    : TDialogBase(parent), m_reminders(iReminders)
{
    setObjectName(QStringLiteral("SchedulerReminderWindow"));
    setWindowTitle(PlatformTr(QStringLiteral("Erinnerung")));
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({PlatformTr(QStringLiteral("Betreff")), PlatformTr(QStringLiteral("Beginn")),
                             PlatformTr(QStringLiteral("Fällig in"))});
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_dismissAll = new QPushButton(PlatformTr(QStringLiteral("Alle schließen")), this);
    m_open = new QPushButton(PlatformTr(QStringLiteral("Öffnen")), this);
    m_dismiss = new QPushButton(PlatformTr(QStringLiteral("Schließen")), this);
    buttons->addWidget(m_dismissAll);
    buttons->addStretch();
    buttons->addWidget(m_open);
    buttons->addWidget(m_dismiss);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(PlatformTr(QStringLiteral("Erneut erinnern in")), this));
    auto* snooze = new QHBoxLayout;
    m_snooze = new QComboBox(this);
    const QList<int> minutes = SnoozeMinutes();
    for (int m : minutes) {
        QString text;
        if (m < 60)
            text = PlatformTr(QStringLiteral("%1 Minuten")).arg(m);
        else if (m == 60)
            text = PlatformTr(QStringLiteral("1 Stunde"));
        else if (m < 1440)
            text = PlatformTr(QStringLiteral("%1 Stunden")).arg(m / 60);
        else if (m == 1440)
            text = PlatformTr(QStringLiteral("1 Tag"));
        else if (m < 10080)
            text = PlatformTr(QStringLiteral("%1 Tage")).arg(m / 1440);
        else
            text = PlatformTr(QStringLiteral("1 Woche"));
        // The minutes travel as item data; the snooze button reads them from there and not from
        // the label.
        m_snooze->addItem(text, m);
    }
    m_snoozeButton = new QPushButton(PlatformTr(QStringLiteral("Erinnern")), this);
    snooze->addWidget(m_snooze, 1);
    snooze->addWidget(m_snoozeButton);
    layout->addLayout(snooze);
    resize(560, 300);

    // Translates the selected row into a reminder. The range check covers no selection (-1) and a
    // list that has become shorter than the rows shown. The pointer leads into the vector of the
    // reminders, so it is good only until that vector changes.
    const auto selected = [this]() -> const TSchedulerReminder* {
        const int i = SelectedIndex();
        return i >= 0 && i < int(m_reminders->Items().size()) ? &m_reminders->Items()[size_t(i)] : nullptr;
    };
    const auto open = Guarded([this, selected] {
        if (const TSchedulerReminder* r = selected()) {
            // The handler gets a copy because opening an appointment can change the reminders
            // while it runs. A handler set on this window goes before the global hook; with
            // neither, nothing happens.
            const TSchedulerReminder copy = *r;
            if (OnOpenReminder)
                OnOpenReminder(copy);
            else if (OpenHook())
                OpenHook()(copy);
        }
    });
    connect(m_open, &QPushButton::clicked, this, open);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, open);
    // The reminder is copied before the call, since dismissing may remove the very element that
    // the pointer refers to. Snoozing below does the same.
    connect(m_dismiss, &QPushButton::clicked, this, Guarded([this, selected] {
                if (const TSchedulerReminder* r = selected())
                    m_reminders->Dismiss(TSchedulerReminder(*r));
            }));
    connect(m_dismissAll, &QPushButton::clicked, this, Guarded([this] { m_reminders->DismissAll(); }));
    connect(m_snoozeButton, &QPushButton::clicked, this, Guarded([this, selected] {
                if (const TSchedulerReminder* r = selected())
                    m_reminders->Snooze(TSchedulerReminder(*r), m_snooze->currentData().toInt());
            }));
    connect(m_reminders, &TSchedulerReminders::itemsChanged, this, [this] { Fill(); });
    // The window isn't visible yet, so an empty list can't close it here.
    Fill();
}

int TSchedulerReminderWindow::SelectedIndex() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

// Rebuilds the rows in the order of Items(), which SelectedIndex and the button handlers depend
// on; sorting the list widget would break that match.
void TSchedulerReminderWindow::Fill()
{
    // Read before clear() drops the selection. It is kept as a row number, so after a dismissal
    // the following reminder is selected. If row 2 of three was the last and is gone, min(2, 1)
    // selects row 1.
    const int keep = qMax(0, SelectedIndex());
    m_list->clear();
    // Taken once, so that all rows measure their due time from the same moment.
    const QDateTime now = m_reminders->Now();
    const QLocale de(QLocale::German, QLocale::Germany);
    for (const TSchedulerReminder& r : m_reminders->Items()) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, r.Event->Caption);
        item->setText(1, de.toString(r.Start, QStringLiteral("dd.MM.yyyy HH:mm")));
        item->setText(2, ReminderDueTimeText(r.Start, now));
    }
    // Subject and start are read whole.
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(qMin(keep, m_list->topLevelItemCount() - 1)));
    const bool any = m_list->topLevelItemCount() > 0;
    m_open->setEnabled(any);
    m_dismiss->setEnabled(any);
    m_dismissAll->setEnabled(any);
    m_snoozeButton->setEnabled(any);
    // Nothing is left to act on, so a visible window closes. One made by ShowReminderWindow is
    // then also deleted, because of its delete-on-close attribute.
    if (!any && isVisible())
        close();
}

// The hook is looked up at the click, so a change also affects a window that is already open. An
// empty function turns it off.
void SetReminderOpenHook(std::function<void(const TSchedulerReminder&)> iHook) { OpenHook() = std::move(iHook); }

// iReminders counts only when a window is created; one that is still open keeps the object it was
// made with.
TSchedulerReminderWindow* ShowReminderWindow(TSchedulerReminders* iReminders)
{
    QPointer<TSchedulerReminderWindow>& w = Instance();
    if (!w) {
        w = new TSchedulerReminderWindow(iReminders);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A window already open may show old due times, as they are computed at filling; this renews
    // them before it comes to the front.
    w->Fill();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}
