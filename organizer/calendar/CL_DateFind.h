#pragma once
// The appointment search "Termine suchen": the subject (and optionally the
// notes) of the appointments of the users the calendar shows; "Tag zeigen"
// moves the calendar to a found appointment's day. Other users' private
// appointments are never found.
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;
class TSchedulerView;

class TCL_DateFind_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TCL_DateFind_Form(QWidget* parent = nullptr);
    ~TCL_DateFind_Form() override;

    // The calendar's scheduler: its visible user columns are searched.
    void LoadScheduler(TSchedulerView* iScheduler);
    // "Suchen" (also Enter).
    void SearchClick();
    // "Tag zeigen" (also a double click on a row).
    void ShowDayClick();

    QLineEdit* EditCAPTIO = nullptr;
    QCheckBox* CheckNOTICE = nullptr;
    QPushButton* ButtonSearch = nullptr;
    QPushButton* ButtonShowDay = nullptr;
    QPushButton* ButtonCancel = nullptr;
    TGrid* Grid = nullptr;
    TGridTableView* GridView = nullptr;
    IBTable* T_CL00001 = nullptr;
    TDataSource* T_CL00001_Data = nullptr;

protected:
    void done(int r) override;

private:
    TSchedulerView* iActiveScheduler = nullptr;
    QString iQueryUser;
};
