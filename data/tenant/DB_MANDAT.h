#pragma once
// The tenants: the tenant dialog "Mandant" (TDB_MANDAT_Form), shown at
// start-up after the login and whenever the user changes the tenant, whose
// OK opens the chosen tenant (number, name, condition, code tables, events,
// code lists, status bar); and the small editor of one tenant
// (TST_MANDAT_Form) through which SYSDBA creates and renames tenants.
//
// Users other than SYSDBA see only the tenants that T_UR00005 opens to them
// and cannot change the list. Cancelling the dialog while no tenant is open
// (at start-up, or after the open tenant was deleted) ends the program.
#include "data/services/RecordDialog.h"
#include "platform/forms/Forms.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TDataSetModel;

class TDB_MANDAT_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TDB_MANDAT_Form(QWidget* parent = nullptr);
    ~TDB_MANDAT_Form() override;

    QTableView* Grid1 = nullptr;
    TDataSetModel* Grid1MANDATView = nullptr;   // over T_ST00001_Data
    QSortFilterProxyModel* Grid1Sort = nullptr; // sorted by MDTEXT
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonImport = nullptr;
    QMenu* PopupMenu = nullptr;

    // The dialog runs at start-up (set between creating and showing it).
    void SetStartMode();
    bool StartMode() const { return iStartMode; }
    // OK or Cancel has closed the dialog (an error while opening the tenant
    // leaves it open).
    bool Closed() const { return m_closing; }

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    // Opens the current tenant; says "Kein Mandant ausgewählt." without one.
    void BitBtnOKClick();
    // Closes; with no tenant open the program ends.
    void BitBtnCancelClick();
    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonDeleteClick();
    void ButtonImportClick();
    void PopupEditFieldsClick();
    void Grid1MANDATViewDblClick();
    void Grid1MANDATViewKeyDown(QKeyEvent* event, bool& handled);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // The grid's focused row follows the table's current row.
    void FocusCurrentRow();
    void TableRowFromGrid();
    bool iStartMode = false;
    bool m_closing = false;
};

extern TDB_MANDAT_Form* DB_MANDAT_Form;

class TST_MANDAT_Form : public TRecordDialog {
    Q_OBJECT
public:
    // Edits the current row of the main data module's T_ST00001, which the
    // caller put into insert or edit state.
    explicit TST_MANDAT_Form(QWidget* parent = nullptr);
    ~TST_MANDAT_Form() override;

    QLabel* LabelMANDAT = nullptr;
    QLineEdit* EditMANDAT = nullptr;
    QLabel* LabelMDTEXT = nullptr;
    QLineEdit* EditMDTEXT = nullptr;

    void FormCreate();

protected:
    // Number and name: not empty, not taken.
    bool CheckInput() override;
};

extern TST_MANDAT_Form* ST_MANDAT_Form;

// Makes the given tenant current: number, name and condition.
void SetCurrentTenant(int mandat, const QString& text);
// The start-up's tenant dialog (start mode) and the change of tenant.
void ShowTenantDialogStart();
void ShowTenantDialog();
