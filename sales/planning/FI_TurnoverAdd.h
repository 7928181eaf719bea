#pragma once
// "Adresse einfügen" of the turnover plan: the user picks a plan state, a
// fiscal year and a business area and adds the addresses chosen in the
// list below (the selected ones, else the focused one) as rows of that
// plan. Addresses that already have a row there are counted and said; the
// dialog stays open for more until "Fertig".
#include "sales/planning/FI_PlanAdd.h"

#include <QString>

class IBTable;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;

class TFI_TurnoverAdd_Form : public TFI_PlanAdd_Form {
    Q_OBJECT
public:
    explicit TFI_TurnoverAdd_Form(QWidget* parent = nullptr);
    ~TFI_TurnoverAdd_Form() override;

    // Presets the three choices (-1 or an empty year leave one empty) and
    // reads the address list.
    void LoadTurnover(int iZUSTAN, const QString& iGSJAHR, int iGESBER);
    // Reads the address list with the search text.
    void FilterAddresses();
    // "Einfügen".
    void InsertClick();

    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;
    QComboBox* EditGESBER = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QPushButton* BitBtnExtras = nullptr;
    QMenu* PopupExtras = nullptr;

protected:
    void FilterRows() override { FilterAddresses(); }
    void ShowRecord() override { EditRecordClick(); }
    TGridTableView* RowsView() const override { return Grid1View; }

private:
    void EditFieldsClick();
    void EditRecordClick();
    void NewAddressClick();
};
