#pragma once
// The login to the server database ("Interbase/Firebird Login"): name and
// password of the server user, the connection (protocol, server, database),
// and the target tenant among those the server user may use. The connection
// stays open when the dialog closes; the synchronisation window runs its
// exchanges on it and logs off when it closes.
#include "platform/forms/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDataSetModel;
struct TIBConnector;

class TDB_LoginServer_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TDB_LoginServer_Form(QWidget* parent = nullptr);
    ~TDB_LoginServer_Form() override;

    // Fills the dialog from the stored settings of the server connection
    // (the argument always designates ServerConnector).
    void LoadServer(TIBConnector& iConnection);

    void ButtonLoginLogoutClick();
    // The input into ServerConnector (the user upper-cased).
    void ReadInput();
    // Logs in (true when connected); a failure shows the reason and leaves
    // the dialog open and not connected.
    bool Login();
    void Logout();
    void EditDatabaseButtonClick();

    QLabel* LabelNamePass = nullptr;
    QLineEdit* EditUser = nullptr;
    QLineEdit* EditPass = nullptr;
    QCheckBox* CheckSavePass = nullptr;
    QLabel* LabelDatabase = nullptr;
    QComboBox* EditProtocol = nullptr;
    QLineEdit* EditServer = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QToolButton* EditDatabaseButton = nullptr;
    QLabel* LabelMANDAT = nullptr;
    QTableView* Grid1 = nullptr;
    TDataSetModel* Grid1View = nullptr;
    QPushButton* ButtonLoginLogout = nullptr;
    QPushButton* BitBtnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void FollowProtocol();
    void UpdateButton();
    void FocusCurrentRow();
    void TableRowFromGrid();
    bool m_closed = false;
};

extern TDB_LoginServer_Form* DB_LoginServer_Form;
