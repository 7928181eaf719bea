#pragma once
// "Personalkosten einfügen": the user picks a plan state and a fiscal year
// and adds the active users chosen in the list below (the selected ones,
// else the focused one) as rows of the personnel-cost plan. Users that
// already have a row there are counted and said; the dialog stays open for
// more until "Fertig".
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;

class TFI_PayAdd_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TFI_PayAdd_Form(QWidget* parent = nullptr);
    ~TFI_PayAdd_Form() override;

    // Presets the choices (-1 or an empty year leave one empty) and reads
    // the user list.
    void LoadPay(int iZUSTAN, const QString& iGSJAHR);
    // Reads the active users with the search text.
    void FilterUsers();
    void ClearSearch();
    // "Einfügen".
    void InsertClick();

    QComboBox* EditZUSTAN = nullptr;
    QComboBox* EditGSJAHR = nullptr;
    QLineEdit* EditNameFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_UR00001 = nullptr;
    QPushButton* ButtonInsert = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;
};
