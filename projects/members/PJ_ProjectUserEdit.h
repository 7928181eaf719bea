#pragma once
// The member editor "Mitarbeiter": one member of a project with his totals
// (plan, actual, deviation and percent of the hours and, with the hour-rate
// module, of the values at both rates), his two hour rates (the only values
// typed here, each stored as it is left) and the twelve months of a year:
// the plan hours of his activities due in each month against the hours he
// booked in it, with "Vorjahr" and "Folgejahr".
#include "toolkit/edit/TypedFieldsDialog.h"

#include <QList>
#include <QString>

class IBTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDataSet;
class TGrid;
class TGridTableView;
class TMemTable;
struct TMeasureRow;

class TPJ_ProjectUserEdit_Form : public TTypedFieldsDialog {
    Q_OBJECT
public:
    explicit TPJ_ProjectUserEdit_Form(QWidget* parent = nullptr);
    ~TPJ_ProjectUserEdit_Form() override;

    void LoadUser(int iPRJNUM, const QString& iSYSUSR);
    void UpdateSYSUSR();
    void UpdateZEISTD();
    void StepYear(int iYears);

    QTabWidget* PageControl = nullptr;
    QLineEdit* EditSYSUSR = nullptr;
    QLineEdit* EditSTSINT = nullptr;
    QLineEdit* EditSTSEXT = nullptr;
    QLabel* LabelYear = nullptr;
    QPushButton* ButtonPriorYear = nullptr;
    QPushButton* ButtonNextYear = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QList<TMeasureRow> Measures;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_PJ00020 = nullptr;
    TMemTable* dxMemData = nullptr;

    int iActivePRJNUM = -1;
    QString iActiveSYSUSR;
    int iSYSYEA = 0;

protected:
    QList<QLineEdit*> TypedFields() const override;
    void done(int result) override;

private:
    void ShowValues();
    void StoreRate(QLineEdit* iEdit, const char* iColumn, const char* iLabel);
    QList<QWidget*> m_rateWidgets;
    bool m_closed = false;
};

// The editor shown modally for the member of the project.
void ShowProjectMember(QWidget* iParent, int iPRJNUM, const QString& iSYSUSR);
