#pragma once
// The reminder window: the due reminders with subject, start and due-time
// text; "Öffnen" (OnOpenReminder of the window), "Schließen" (dismiss the
// selected), "Alle schließen", "Erneut erinnern in" a time and "Erinnern"
// (snooze the selected).
#include "platform/forms/DialogBase.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;
class TSchedulerReminders;
struct TSchedulerReminder;

class TSchedulerReminderWindow : public TDialogBase {
    Q_OBJECT
public:
    explicit TSchedulerReminderWindow(TSchedulerReminders* iReminders, QWidget* parent = nullptr);

    // "Öffnen" and a double click: the selected reminder's appointment.
    std::function<void(const TSchedulerReminder& iReminder)> OnOpenReminder;

    QTreeWidget* List() const { return m_list; }
    QComboBox* SnoozeChoice() const { return m_snooze; }
    // Minutes of the snooze choices, in order.
    static QList<int> SnoozeMinutes();

    void Fill();

private:
    int SelectedIndex() const;
    TSchedulerReminders* m_reminders;
    QTreeWidget* m_list;
    QComboBox* m_snooze;
    QPushButton *m_open, *m_dismiss, *m_dismissAll, *m_snoozeButton;
};

// The window of the program's reminders (one at a time); made on demand by
// the reminders' check. Its open hook is taken from this function.
void SetReminderOpenHook(std::function<void(const TSchedulerReminder&)> iHook);
TSchedulerReminderWindow* ShowReminderWindow(TSchedulerReminders* iReminders);
