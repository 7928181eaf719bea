#pragma once
// The rules and statements of a project's members, without a window: the
// month table of one member and year (plan hours of his activities due in
// each month against the hours he booked in it), adding members from the
// user choice, and which rows a deletion leaves alone (the row of the
// empty user is never deleted).
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class IBTransaction;

namespace kc::projects {

struct TMemberMonth {
    QDate SYSDAT;     // the first day of the month
    int SYSMON = 0;   // year x 100 + month
    double PLN_ZEISTD = 0;
    double PLN_ZEIERL = 0;
    double IST_ZEISTD = 0;
};
// The twelve months of iYear: the hours the member booked on the project in
// each month, and the plan hours of his activities (not operations) due in
// it.
QList<TMemberMonth> ReadMemberMonths(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QString& iSYSUSR, int iYear);

// Adds the users to the project's members in the order given, each
// committed at once; a user who is a member already (compared without
// regard to case) is not added again. Returns those users.
QStringList AddMembers(IBTransaction* iTr, int iMANDAT, int iPRJNUM, const QStringList& iUsers);

// Whether a deletion does nothing: at most one row selected and the
// focused row is the empty user's.
bool MemberDeletionIsEmpty(int iSelectedCount, const QString& iFocusedUser);

// "Mitarbeiter: <project>" with a project text, else "Mitarbeiter".
QString MemberListCaption(const QString& iProject);

} // namespace kc::projects
