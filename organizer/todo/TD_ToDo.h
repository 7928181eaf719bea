#pragma once
// The to-do record (T_TD00001) as the editor, the to-do lists and the
// reminders read it: remaining days and the traffic light, the numbers of
// new to-dos.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

class IBTransaction;

// CALC_VERTAG "Verbleibende Tage": the whole days from iToday to the due
// day (negative when overdue, 0 on the due day); none without a due date or
// when the to-do is done.
std::optional<int> RemainingDays(const QDateTime& iERLDAT, bool iISERLE, const QDate& iToday);
std::optional<int> RemainingDays(const QVariant& iERLDAT, const QVariant& iISERLE, const QDate& iToday);

// The traffic light of a to-do: '+' (green), '*' (yellow: remaining days
// above 0 and below the warning period, a null period counting 0) or '-'
// (red: due today or overdue).
QChar ToDoTrafficLight(std::optional<int> iRemainingDays, const QVariant& iVORWAR);
// The image of the symbol in the circle images: 0 green, 1 red, 2 yellow,
// 3 grey (anything else).
int ToDoTrafficLightImage(QChar iSymbol);

// The next free to-do number of the tenant (P_TD00001N).
int NextToDoNumber(IBTransaction* iTransaction, int iMANDAT);
