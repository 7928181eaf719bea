#pragma once
// What the window style does for views over datasets: grid mode for large
// datasets, the captions of check columns and the header hint of tree lists.
class QObject;

namespace Layout {

// For a view over a dataset: counts the rows in the database and sets the
// view's properties "GridMode" and "GridModeBufferCount" by
// MainConnector.MaxRecords; the dataset keeps a window of that many rows.
// A grid view (GridView.h) is not held up by the count: it shows its first
// rows in grid mode at once and decides when the count comes from a worker
// thread (TGridDataController::RequestGridModeByRecordLimit).
void SetGridMode(QObject* iObject);
// A column delegate with the properties "ValueChecked"/"DisplayChecked" (and
// "ValueUnchecked"/"DisplayUnchecked") of a view over a dataset shows TextYes
// and TextNo for "T"/"F" or true/false.
void SetColumnCaption(QObject* Sender);
// A tree list's hint is the caption of the column header under the mouse;
// elsewhere no hint.
void GridHintColumn(QObject* Sender, int X, int Y);

} // namespace Layout
