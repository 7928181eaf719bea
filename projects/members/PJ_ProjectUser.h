#pragma once
// The staff-hours working windows. "Mitarbeiter Projektzeiten": one row per
// user and project with the plan hours of his activities, the hours he
// booked, the deviation and (hour-rate module) the values at the member's
// rates, as a table ("Werte") and a bar chart ("Grafik"); without SYSDBA or
// the hour-rate module only the projects the user is responsible for. The
// utilization (PJ_UserUtilization.h) shares the base.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QString>

class QVBoxLayout;
class TDataSource;
class TGridBandedTableView;
class TGridChartView;
class TMemTable;

namespace kc::projects {
struct TStaffQuery;
}

class TPJ_StaffHours_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    ~TPJ_StaffHours_Form() override;

    TGridBandedTableView* Grid1TableView = nullptr;
    TMemTable* dxMemData = nullptr;
    TDataSource* DataSourceMem = nullptr;

    // Gathers the rows with the filter values as they are.
    void LoadData();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    // iName the window's name, iKeyField SYSUSR or SYSTIM.
    TPJ_StaffHours_Form(const char* iName, const char* iCaption, const char* iKeyField, QWidget* parent);
    // What the window asks the database for.
    virtual kc::projects::TStaffQuery StaffQuery() const = 0;
    // After gathering (the utilization's header and period caption).
    virtual void DataLoaded() {}
    // The window's own anchors (true when handled).
    virtual bool OwnAnchor(const QString&) { return false; }
    void BuildTableView(bool iGroupByKey);
    void FinishStaffWindow(const QList<TRegisterLink>& iOptions);
    // The filter strip's conditions and the rates (hour-rate module).
    void FillFilterConditions(kc::projects::TStaffQuery& oQuery) const;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadData(); }
    void CloseList() override;
    QString m_keyField;
    QVBoxLayout* m_column = nullptr;
};

class TPJ_ProjectUser_Form : public TPJ_StaffHours_Form {
    Q_OBJECT
public:
    explicit TPJ_ProjectUser_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectUser_Form() override;
    TGridChartView* Grid1ChartView = nullptr;

protected:
    kc::projects::TStaffQuery StaffQuery() const override;
    QList<QObject*> ListViews() const override;
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override { return QStringLiteral("SYSUSR"); }
};
