#pragma once
// The gathering behind the staff-hours windows, without a window: per user
// and project ("Mitarbeiter Projektzeiten") or, for one user, per period and
// project ("Mitarbeiter Auslastung"), the plan hours of the activities with
// a responsible user (in the period of their due date), the hours booked
// (in the period of the booking day) and the member's rates. Nothing is
// written.
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class IBTransaction;

namespace kc::projects {

// The period codes of the utilization: "WEK", "MON", "QUA", "YEA".
bool IsStaffPeriodCode(const QString& iCode);
// The key of a period as shown: a key of six characters gets a dash after
// its fourth (202405 becomes "2024-05"); other keys stay as they are.
QString StaffPeriodKey(const QVariant& iValue);
// "Woche", "Monat", "Quartal" or "Jahr" (translated).
QString StaffPeriodCaption(const QString& iCode);
// Whether the logged-in user sees every project and chooses the user of the
// utilization: SYSDBA and users with the hour-rate module.
bool StaffSeesEverything(const QString& iLoginUser, bool iMODSTS);

struct TStaffRow {
    QString Key; // the user, or the period key
    int PRJNUM = -1;
    QString PRJTXT, PJGTXT, VERANT, GSJAHR, GESTXT;
    QVariant PRJGRP, GESBER;
    int ADRNUM = -1;
    QString ANRTXT, FIRNAM, VORNAM, NACNAM, NAMTIT;
    double PLN_ZEISTD = 0;
    double PLN_ZEIERL = 0;
    double IST_ZEISTD = 0;
    double STSINT = 0;
    double STSEXT = 0;
};

struct TStaffQuery {
    // Empty: one row per user and project; else the period code of the
    // utilization of User.
    QString PeriodCode;
    QString User;
    // Not empty: only the projects this user is responsible for.
    QString OwnUser;
    // The period item's condition on A.SYSDAT (the booking day; the due
    // date of the activities takes its place for the plan).
    QString DateCondition;
    // The conditions of the project items on B (the project).
    QString ProjectConditions;
    // The members' rates are read (hour-rate module).
    bool Rates = false;
};

// The rows in the order of the key and the project; iStep after each of the
// three steps.
QList<TStaffRow> GatherStaffHours(IBTransaction* iTr, int iMANDAT, const TStaffQuery& iQuery,
                                  const std::function<void()>& iStep = {});

} // namespace kc::projects
