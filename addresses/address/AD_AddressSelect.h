#pragma once
// The address search dialog: any window lets the user pick one address of
// the tenant that the user may see, narrowed by the name search.
#include "addresses/address/AD_AddressSearch.h"
#include "platform/forms/Forms.h"

#include <QString>

class IBTable;
class QLineEdit;
class QMenu;
class QPushButton;
class TDataSource;
class TGrid;
class TGridTableView;


class TAD_AddressSelect_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TAD_AddressSelect_Form(QWidget* parent = nullptr);

    QLineEdit* EditNameFilter = nullptr;
    TGrid* Grid1 = nullptr;
    TGridTableView* Grid1View = nullptr;
    IBTable* T_AD00001 = nullptr;
    TDataSource* DataSourceAddress = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonNoSelection = nullptr;
    QPushButton* ButtonExtras = nullptr;
    // The search options (all unticked when the dialog opens, never stored).
    TAddressSearchOptions SearchOptions;
    QMenu* PopupSearch = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* MenuEditFields = nullptr; // "Ansicht anpassen"
    QAction* MenuEditRecord = nullptr; // "Datensatz zeigen" (F9)

    int SelectedADRNUM = -1;
    int SelectedGESBER = 0;

    void LoadADRNUM(int iADRNUM);
    void LoadADRNUM(int iADRNUM, bool iNoSelection, bool iParent, int iNoAddress, const QString& iFilter);
    void LoadAddressSelection();
    // OK: takes the current row and closes, or says "Nichts ausgewählt.".
    void SelectCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void CreateColumns();
    void ClearSearch();
    void EditFieldsClick();
    void EditRecordClick();

    bool iActiveParent = false;
    int iActiveNoAddress = -1;
};
