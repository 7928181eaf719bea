#pragma once
// What the windows that list projects share (the project list and the
// projects of an address): the access check of the project module, the
// delete of the selected projects that refuses all when one is refused, and
// the columns of the projects' table view.
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class TDataSet;
class TDataSource;
class TGridBandedTableView;
struct TProjectListColumn;

// Whether the logged-in user may work on the project (the project service
// module's check; a module of its own when none was made). With iMessage
// the user is told when not.
bool ProjectMayOpen(int iPRJNUM, bool iMessage);

// Deletes the selected projects of the view (else the focused one) after
// the question; when the user may not work on one of them, he is told which
// and nothing is deleted. False when nothing was deleted.
bool DeleteCheckedProjects(TGridBandedTableView* iView, TDataSet* iTable);

// The table view of a project list over iSource: the columns of
// ProjectListColumns for which iShown gives a value (shown or hidden at
// first; none leaves the column out), the hour-rate columns only with their
// module; the bars, check boxes, status and rating pictures; the footer and
// group counts and sums.
using TProjectColumnChoice = std::function<std::optional<bool>(const TProjectListColumn&)>;
void SetUpProjectTableView(TGridBandedTableView* iView, TDataSource* iSource, const TProjectColumnChoice& iShown);
