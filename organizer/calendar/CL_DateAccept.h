#pragma once
// "Nicht akzeptierte Termine": the appointments in which the logged-in user
// is a participant but has not accepted (holidays never); "Akzeptieren"
// accepts the selected ones, which stay listed as accepted until reloaded.
#include "platform/forms/Forms.h"

class IBTable;
class QAction;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;
class TSchedulerView;

class TCL_DateAccept_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TCL_DateAccept_Form(QWidget* parent = nullptr);
    ~TCL_DateAccept_Form() override;

    // The calendar's scheduler; loads the list.
    void LoadScheduler(TSchedulerView* iScheduler);
    // "Aktualisieren": reloads the list.
    void LoadDates();
    // "Akzeptieren" (button or popup).
    void AcceptClick();
    // "Tag zeigen".
    void ShowDayClick();

    QPushButton* ButtonAccept = nullptr;
    QPushButton* ButtonExtras = nullptr;
    QPushButton* ButtonOK = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupShowDay = nullptr;
    QAction* PopupRefresh = nullptr;
    QMenu* PopupGrid = nullptr;
    TGrid* Grid = nullptr;
    TGridTableView* GridView = nullptr;
    IBTable* T_CL00001 = nullptr;
    TDataSource* T_CL00001_Data = nullptr;

protected:
    void done(int r) override;

private:
    TSchedulerView* iActiveScheduler = nullptr;
};
