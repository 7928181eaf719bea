#pragma once
// The user list "Benutzer": the working window in which SYSDBA administers
// the accounts of the database server. It lists every account with its mail
// address and folder, creates and changes accounts through the user editor,
// deletes them on the server, opens an account's database privileges and
// the rights editor, and keeps the users table T_UR00001 in step with the
// server (data/users/UserList.h). With the embedded engine it lists SYSDBA
// alone, whose mail settings can still be changed.
#include "platform/forms/Forms.h"

class QMenu;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;
class TtrFunctionPanel;

class TGlobal_User_Form : public TForm {
    Q_OBJECT
public:
    explicit TGlobal_User_Form(QWidget* parent = nullptr);
    ~TGlobal_User_Form() override;

    TMemTable* dxMemUser = nullptr;
    TDataSource* DataSourceUser = nullptr;
    TGrid* GridUser = nullptr;
    TGridTableView* GridUserView = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    QMenu* PopupMenu = nullptr;

    void LoadUserList();
    // The reconciliation of T_UR00001; with iNotice "Fertig" at the end.
    void SyncUserTable(bool iNotice);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    // The keys reach the window also where no main window passes them on.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The selected account; empty when the list has no row.
    QString SelectedUser() const;
    bool HasRow() const;
    // The user editor on the account (empty: a new one); after its OK the
    // list is loaded again on the account the editor worked on.
    void EditUser(const QString& iName);
    void NewUser();
    void ChangeUser();
    void DeleteUser();
    void RightsDatabase();
    void Rights1();
    void RightsCheck();
    bool m_closed = false;
};
