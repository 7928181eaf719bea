#pragma once
// The window of database privileges "Datenbankrechte"
// (TGlobal_UserDatabase_Form): the SQL privileges of one server account on
// every table, view and stored procedure of the database, on two pages, with
// the catalogue's module, description and needs. SYSDBA ticks a privilege in
// the grid, or applies one of the presets "Nur lesen", "Lesen und schreiben"
// and "Administrator" from the side panel; each change is carried out at
// once (UserPrivileges.h). The account SYSDBA is shown but cannot be
// changed, and for any other logged-in user the window only shows.
#include "platform/forms/Forms.h"

class QKeyEvent;
class QTabWidget;
class TCustomGridView;
class TDataSource;
class TGrid;
class TGridTableView;
class TMemTable;
class TtrFunctionPanel;

namespace kc::data {
class TUserPrivileges;
enum class TPrivilegePreset;
}

class TGlobal_UserDatabase_Form : public TDialogForm {
    Q_OBJECT
public:
    explicit TGlobal_UserDatabase_Form(QWidget* parent = nullptr);
    ~TGlobal_UserDatabase_Form() override;

    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetTABLES = nullptr; // "Tabellen/Views"
    QWidget* TabSheetPROCED = nullptr; // "Prozeduren"
    TGrid* GridTABLES = nullptr;
    TGridTableView* GridTABLESView = nullptr;
    TGrid* GridPROCED = nullptr;
    TGridTableView* GridPROCEDView = nullptr;
    TMemTable* dxMemTABLES = nullptr;
    TMemTable* dxMemPROCED = nullptr;
    TtrFunctionPanel* AdvFunctionPanel = nullptr;
    // The rows and their changes.
    kc::data::TUserPrivileges* Privileges() const { return m_privileges; }

    void FormCreate();
    // Fills the window for the account; called once, before it is shown.
    void LoadUserPermisson(const QString& iUserName);
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void FormKeyDown(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Closing stores the size, the panel's state and both grid layouts.
    void done(int result) override;

private:
    TGridTableView* VisibleView() const;
    TGrid* VisibleGrid() const;
    void ShowFind();
    void ApplyPreset(kc::data::TPrivilegePreset iPreset);

    kc::data::TUserPrivileges* m_privileges = nullptr;
    TDataSource* m_tablesSource = nullptr;
    TDataSource* m_proceduresSource = nullptr;
    QString iActiveUserName;
    bool m_closed = false;
};

extern TGlobal_UserDatabase_Form* Global_UserDatabase_Form;

// Shows the privileges of the account modally (the user list's
// "Datenbankrechte").
void ShowUserDatabaseRights(const QString& user);
