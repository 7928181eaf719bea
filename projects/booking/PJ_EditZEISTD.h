#pragma once
// The booking window "Zeit- und Kostenerfassung" of one activity: one row per
// day of the period chosen in the filter strip ("Startdatum", "Anzahl
// Tage") with the hours, running costs and note of the user TimeUser; each
// changed row is stored at once through P_PJ00030A. Days before the lock
// date stay read-only; the grid is read-only without the write right on
// TimeUser's times. "Benutzer wechseln" books for another user (shared with
// the time recording).
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QDate>

class IBModifyQuery;
class QLabel;
class TCustomGridView;
class TDataSet;
class TGridTableView;

class TPJ_EditZEISTD_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TPJ_EditZEISTD_Form(QWidget* parent = nullptr);
    ~TPJ_EditZEISTD_Form() override;

    void LoadPITNUM(int iPITNUM, int iPRJNUM);
    void LoadGrid();
    void ShowSummary();
    void SwitchUser();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;

    TGridTableView* Grid1View = nullptr;
    IBModifyQuery* T_PJ00030 = nullptr;
    QLabel* LabelTotal = nullptr;

    int iActivePITNUM = -1;
    int iActivePRJNUM = -1;
    QDate iFixDate;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadGrid(); }

private:
    void SetEditRights();
};

// The window shown modally for the activity (the callers check the insert
// privilege on T_PJ00030 first, with the message).
void ShowActivityBooking(QWidget* iParent, int iPITNUM, int iPRJNUM);
