#pragma once
// The scheduler's small dialogs: going to a date in a view, and the question
// whether an occurrence of a series or the whole series is deleted.
#include <QDate>

#include "platform/scheduler/SchedulerEvent.h"
#include "platform/scheduler/SchedulerGeometry.h"

class QWidget;
class TSchedulerStorage;
class TSchedulerView;

// "Gehe zu Datum": a date (preset with the first selected day) and a view
// mode; after OK the view shows that date in that mode. True after OK.
bool GoToDateDialog(TSchedulerView* iView, QWidget* parent = nullptr);

enum class TSeriesDeleteChoice { sdCancel, sdOccurrence, sdSeries };
// Asks for an occurrence or exception of a series what goes ("Dieses
// Vorkommen löschen", "Die ganze Serie löschen", "Abbrechen").
TSeriesDeleteChoice AskSeriesDelete(const TSchedulerEvent& iEvent, QWidget* parent = nullptr);
// Deletes an event as the scheduler does: a single appointment at once; for
// a series the question above decides (the occurrence becomes a deleted
// occurrence, or the pattern goes with its exceptions). True when deleted.
bool DeleteEventAsked(TSchedulerStorage* iStorage, const TSchedulerEventPtr& iEvent, QWidget* parent = nullptr);
