#pragma once
// "Personalkosten einfügen": the user picks a plan state and a fiscal year
// and adds the active users chosen in the list below (the selected ones,
// else the focused one) as rows of the personnel-cost plan. Users that
// already have a row there are counted and said; the dialog stays open for
// more until "Fertig".
#include "sales/planning/FI_PlanAdd.h"

#include <QString>

class IBTable;
class QMenu;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;

class TFI_PayAdd_Form : public TFI_PlanAdd_Form {
    Q_OBJECT
public:
    explicit TFI_PayAdd_Form(QWidget* parent = nullptr);
    ~TFI_PayAdd_Form() override;

    // Presets the choices (-1 or an empty year leave one empty) and reads
    // the user list.
    void LoadPay(int iZUSTAN, const QString& iGSJAHR);
    // Reads the active users with the search text.
    void FilterUsers();
    // "Einfügen".
    void InsertClick();

    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_UR00001 = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    // "Ansicht anpassen", "Datensatz zeigen", "Neuer Mitarbeiter" (SYSDBA only).
    QMenu* ExtrasPopup = nullptr;

protected:
    void FilterRows() override { FilterUsers(); }
    // F9: the record viewer for the focused user.
    void ShowRecord() override;

private:
    // A new account through the user editor; the list then focuses it.
    void NewUserClick();
    TGridTableView* RowsView() const override { return Grid1View; }
};
