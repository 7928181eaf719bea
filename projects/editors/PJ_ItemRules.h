#pragma once
// The rules of a project's items (rows of T_PJ00003) that the item editors
// and the open items share, without a window: remaining days, the traffic
// light, the shift of an operation whose due date moved, the captions of
// the appointment and to-do buttons, whether an activity may be set done,
// and the bookings that go with deleted items.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class IBTransaction;

// The days from today to the due date of an open operation; none without a
// due date or when the item is not open (ISERLE other than "F").
std::optional<int> ItemRemainingDays(const QVariant& iERLDAT, const QString& iISERLE, const QDate& iToday);

// The traffic light of an operation in the tree windows: "+"; with
// remaining days "*" when they are fewer than the warning days (none count
// as 0), then "-" when they are 0 or fewer.
QString ItemTrafficLight(std::optional<int> iRemaining, const QVariant& iVORWAR);
// The gauge of the operation editor: "+"; only when the remaining days and
// the warning days are both known and the operation is not done: "*" when
// fewer days remain than the warning days, then "-" when 0 or fewer remain.
QString OperationGaugeSign(std::optional<int> iRemaining, const QVariant& iVORWAR, const QString& iISERLE);

// The shift of the operations that follow when the editor closes: the whole
// days from the old to the new due date (negative: earlier, 0: unchanged);
// none when either date is missing.
std::optional<int> OperationShiftOffset(const QDate& iOld, const QDate& iNew);

// "Termine" or "Aufgaben" (translated), followed by " (" the count ")"
// when the count is above 0.
QString ItemCountCaption(const char* iCaption, int iCount);

// Whether the activity may be set done (P_PJ00003E): not while its
// operation's predecessor, which must be done first, is still open.
bool ActivityMayBeDone(IBTransaction* iTransaction, int iMANDAT, int iPITNUM);

// The time and cost bookings that go with deleted items: those of the
// items and of the activities of operations among them.
struct TItemBookings {
    int Count = 0;
    QDate First; // the earliest day booked; invalid without bookings
};
TItemBookings ReadItemBookings(IBTransaction* iTransaction, int iMANDAT, const QList<int>& iPITNUMs);
// The question of deleting iItems items: "Wirklich löschen?", after the
// count of the bookings that go with them when there are any; null (after
// the message why) when a booking lies before the lock date iFixDate: the
// day is fixed, the items stay (the database refuses them too).
QString ItemDeleteQuestion(const TItemBookings& iBookings, int iItems, const QDate& iFixDate);
