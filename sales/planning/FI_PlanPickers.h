#pragma once
// The choices of the planning windows: a plan state (T_ST00600, shown by
// its text), a fiscal year (T_ST00010) or a business area (T_ST00011, shown
// by its text) of the current tenant in a drop-down list whose first entry
// is empty (nothing chosen).
#include <QString>
#include <QVariant>
#include <optional>

class QComboBox;
class QWidget;

namespace Planning {

enum class TPlanCode { State, Year, Area };

// The list named iName, filled with the tenant's codes.
QComboBox* MakePlanCodeBox(QWidget* iParent, const QString& iName, TPlanCode iKind);
// Fills it again (the choice kept where it still exists).
void FillPlanCodeBox(QComboBox* iBox, TPlanCode iKind);
// The chosen state or area; none when nothing is chosen.
std::optional<int> ChosenCode(const QComboBox* iBox);
// The chosen year; empty when none is chosen.
QString ChosenYear(const QComboBox* iBox);
// Chooses the code (a number for a state or area, a text for a year);
// nothing is chosen for -1, an empty text or a code not in the list.
void ChooseCode(QComboBox* iBox, const QVariant& iCode);

} // namespace Planning

namespace Planning {

// What a planning window that needs one plan state and one fiscal year says
// while it shows nothing, untranslated: that the tenant has no plan state
// (made in "Finanzen" > "Stammdaten") or no fiscal year (made in
// "Marketing" > "Stammdaten") yet, else that exactly one of each is to be
// chosen; empty when both are chosen.
QString PlanChoiceHint(bool iStateChosen, bool iYearChosen);

} // namespace Planning
