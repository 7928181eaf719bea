#pragma once
// "Mitarbeiter Auslastung": for one user, one row per period (week, month,
// quarter or year) and project with the plan hours of his activities due in
// it, the hours he booked in it, the deviation and (hour-rate module) the
// values at his rates, grouped by period. SYSDBA and users with the
// hour-rate module choose the user; the others see themselves.
#include "projects/members/PJ_ProjectUser.h"

class QComboBox;
class QToolBar;
class QToolButton;

class TPJ_UserUtilization_Form : public TPJ_StaffHours_Form {
    Q_OBJECT
public:
    explicit TPJ_UserUtilization_Form(QWidget* parent = nullptr);
    ~TPJ_UserUtilization_Form() override;

    QToolBar* ToolBar = nullptr;
    QComboBox* ComboUser = nullptr;
    QString iSYSUSR;
    QString iSYSTIM;

    void SetPeriod(const QString& iCode);
    void SwitchUser();

protected:
    kc::projects::TStaffQuery StaffQuery() const override;
    void DataLoaded() override;
    bool OwnAnchor(const QString& iAnchor) override;
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override { return QStringLiteral("PRJTXT"); }
    void ReadListSettings() override;
    void WriteListSettings() override;
};
