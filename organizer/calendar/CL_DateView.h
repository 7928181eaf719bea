#pragma once
// The participants' view "Termine": a read-only scheduler with the
// appointments of given users around a date, opened from the appointment
// editor. "Datum und Zeit übernehmen" hands the selected cells' start and
// end back in DateViewStart / DateViewFinish (LastDialogResult 0).
#include "platform/forms/Forms.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QStringList>

class IBTable;
class QPushButton;
class QToolBar;
class TDataSource;
class TSchedulerDBStorage;
class TSchedulerView;

// The start and end taken over by the participants' view.
extern QDateTime DateViewStart;
extern QDateTime DateViewFinish;

class TCL_DateView_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TCL_DateView_Form(QWidget* parent = nullptr);
    ~TCL_DateView_Form() override;

    // The users' appointments around the date (users outside the rights
    // list are left out); iCanTakeOver enables "Datum und Zeit übernehmen".
    void LoadDate(const QStringList& iUsers, bool iCanTakeOver, const QDate& iDate);
    // "Datum und Zeit übernehmen".
    void TakeOverClick();

    IBTable* T_CL00001 = nullptr;
    TDataSource* T_CL00001_Data = nullptr;
    TSchedulerDBStorage* SchedulerDBStorage = nullptr;
    TSchedulerView* Scheduler = nullptr;
    QToolBar* BarCalendar = nullptr;
    QPushButton* ButtonTakeOver = nullptr;
    QPushButton* ButtonClose = nullptr;

protected:
    void done(int r) override;

private:
    // "Vorherige Woche" (-1), "Nächste Woche" (1).
    void StepWeek(int iStep);

    QStringList m_users;
    QList<QPixmap> m_images;
};
