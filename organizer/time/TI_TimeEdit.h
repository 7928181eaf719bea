#pragma once
// The time recording window "Zeiterfassung": one month of days of the user
// TimeUser in a grid (attendance written through P_TI00001A), the user's
// bookings of the focused day on the items of a chosen project in a tree
// below it (written through P_PJ00030A), the totals of the project, and the
// user's appointments of the day in a day calendar on the right. Days
// before the tenant's lock date cannot be edited.
//
// And the lock-date window "Fixierung" (SYSDBA only).
//
// The rules and statements are in TI_Time.h.
#include "platform/forms/Forms.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QPixmap>

class IBModifyQuery;
class IBQuery;
class IBTable;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSet;
class TDataSource;
class TGrid;
class TGridTableView;
class TSchedulerView;
class TTreeList;
class TtrFunctionPanel;

class TTI_TimeEdit_Form : public TForm {
    Q_OBJECT
public:
    explicit TTI_TimeEdit_Form(QWidget* parent = nullptr);
    ~TTI_TimeEdit_Form() override;

    QToolBar* ToolBar = nullptr;
    QToolButton* ButtonPriorMonth = nullptr;
    QToolButton* ButtonPriorDay = nullptr;
    QToolButton* ButtonDate = nullptr;
    QToolButton* ButtonNextDay = nullptr;
    QToolButton* ButtonNextMonth = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    TSchedulerView* Scheduler = nullptr;
    QTabWidget* PageControl = nullptr;
    QComboBox* ComboProject = nullptr;
    TTreeList* TreeList = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QLabel* LabelTotal = nullptr;
    QPushButton* ButtonDay = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupTree = nullptr;
    QMenu* PopupReport = nullptr;
    QMenu* PopupExpandCollapse = nullptr;

    IBModifyQuery* T_TI00001 = nullptr;
    TDataSource* T_TI00001_Data = nullptr;
    IBQuery* T_PJ00030 = nullptr;
    IBQuery* T_PJ00001 = nullptr;
    IBModifyQuery* T_PJ00003 = nullptr;
    TDataSource* T_PJ00003_Data = nullptr;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void LoadMonthProjectSums();
    void LoadMonth();
    void LoadActiveProjects();
    void LoadProjectTree(bool iKeepLayout);
    void ShowProjectTotal();
    void ShowProjectTabCaption();
    void LoadTimeCalendar();
    void ShowDayInCalendar();
    void ShowDayCaption();
    void SetTimeEditRights();

    // The toolbar.
    void StepMonth(int iMonths);
    void StepDay(int iDays);
    void ChooseDate();
    // "Benutzer wechseln": TimeUser becomes the chosen user.
    void SwitchUser();
    // After the user was switched (by the dialog or a caller).
    void UserSwitched();
    void DateArray();
    void FromScheduler();
    void DayOverview();

    // The chosen project; -1 for none.
    int ChosenProject() const;
    void ChooseProject(int iPRJNUM);
    // The focused day of the grid; invalid when none.
    QDate FocusedDay() const;

    QDate iDate;
    QDate iFixDate;
    QDate iProjectDate;
    bool iInUpdate = false;

    void FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    void BuildPanel();
    void MonthCalcFields(TDataSet* iDataSet);
    void TreeCalcFields(TDataSet* iDataSet);
    void AfterTimePost();
    void FocusChanged();
    // What was typed into the project tree is stored on the day (and
    // project) it was typed for, before the tree shows another.
    void StoreOpenBooking();
    QString HeaderText() const;

    QHash<QDate, QPair<QVariant, QVariant>> m_daySums;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_bottomSplitter = nullptr;
    bool m_closed = false;
};

// "Benutzer wechseln" of the windows that book for TimeUser: the users whose
// times the logged-in user may read or write; after OK with a user chosen
// TimeUser becomes that user and the answer is true.
bool ChooseTimeUser();

// The lock date window "Fixierung": one date edit over the tenant's row of
// T_TI00010 (made with 1 January 2000 when missing). Only SYSDBA opens it.
class TTI_TimeFix_Form : public TForm {
    Q_OBJECT
public:
    explicit TTI_TimeFix_Form(QWidget* parent = nullptr);
    ~TTI_TimeFix_Form() override;

    // The window for the logged-in user; null (nothing opens) unless it is
    // exactly "SYSDBA".
    static TTI_TimeFix_Form* Create();

    QLabel* LabelHeader = nullptr;
    QDateEdit* EditSYSDAT = nullptr;
    QPushButton* ButtonOK = nullptr;

    void FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    bool m_closed = false;
};
