#pragma once
// The series dialog: daily, weekly (week days), monthly (day n or the nth
// week day), yearly; the start and the end (none, after n occurrences, by a
// date); "Serie entfernen" turns a series back into a single appointment.
#include "platform/scheduler/Recurrence.h"

#include "platform/forms/DialogBase.h"

#include <QDialog>

class TSchedulerEvent;

class TRecurrenceDialog : public TDialogBase {
    Q_OBJECT
public:
    explicit TRecurrenceDialog(QWidget* parent = nullptr);
    ~TRecurrenceDialog() override;

    // Fills the dialog; iIsSeries enables "Serie entfernen".
    void SetRecurrence(const TRecurrenceInfo& iInfo, bool iIsSeries);
    TRecurrenceInfo Recurrence() const;
    // "Serie entfernen" closed the dialog.
    bool SeriesRemoved() const { return m_removed; }

private:
    struct TUi;
    void UpdateEnabled();
    std::unique_ptr<TUi> ui;
    bool m_removed = false;
};

// Runs the dialog for an event (modal): after OK the event is a pattern with
// the encoded rule in RecurrenceInfo and its start moved to the first
// occurrence (same time of day and length); after "Serie entfernen" a single
// appointment again. True when the event changed.
bool EditEventRecurrence(TSchedulerEvent& iEvent, QWidget* parent = nullptr);
