#pragma once
// The rights editor "Zugriffsrechte" (TSY_UserRights_Form): the modal window
// that shows and changes the rights of one account (TAccountRights): its
// rights and module flags as check boxes, its rights on the appointments and
// to-dos of the other users in the current tenant and its tenant access as
// the two pages of a grid. Every change is stored at once (the check boxes
// and the grid cells post the save-on-change messages 11029 and 11024; the
// main window's hook posts and commits); there is no OK button.
//
// For a logged-in user other than SYSDBA the window only shows the rights.
// Closing it after SYSDBA's own rights offers to reset the stored
// navigation bar layouts.
#include "platform/forms/Forms.h"

#include <QMap>

class QCheckBox;
class QGroupBox;
class QLabel;
class QKeyEvent;
class TAccountRights;
class TGrid;
class TGridTableView;
class TtrFunctionPanel;

class TSY_UserRights_Form : public TDialogForm {
    Q_OBJECT
public:
    // The account and its names; the caption shows the first and last name
    // when both are given.
    TSY_UserRights_Form(const QString& iUserName, const QString& iFirstName, const QString& iLastName,
                        const QString& iMiddleName, QWidget* parent = nullptr);
    ~TSY_UserRights_Form() override;

    TAccountRights* Rights() const { return m_rights; }
    // The check box of a flag column ("ISACTI", "MODTIM", ...).
    QCheckBox* CheckBox(const QString& iColumn) const { return m_checkBoxes.value(iColumn); }

    QGroupBox* GroupInfo = nullptr;
    QGroupBox* GroupRights = nullptr;
    QGroupBox* GroupModules = nullptr;
    QLabel* LabelHint = nullptr;
    TGrid* Grid = nullptr;
    TGridTableView* GridDateView = nullptr;   // over dxMemDate
    TGridTableView* GridMandatView = nullptr; // over dxMemMandat
    TtrFunctionPanel* AdvFunctionPanel = nullptr;

    void FormCreate();
    // The links of the function panel ("Print", "AllRights", "Exit" ...).
    void AdvFunctionPanelAnchorClick(const QString& iAnchor);
    void FormKeyDown(QKeyEvent* event);
    // Stores what is pending, the size and layouts, and after SYSDBA's
    // rights asks about the navigation bar layouts.
    void FormClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void BuildCheckBoxes();
    void BuildGrid();
    void BuildFunctionPanel();
    QString WindowSection() const;

    TAccountRights* m_rights;
    QString m_firstName, m_lastName, m_middleName;
    QMap<QString, QCheckBox*> m_checkBoxes;
    bool m_closed = false;
};

extern TSY_UserRights_Form* SY_UserRights_Form;

// Runs the rights editor for the account modally on the stack (the user
// list calls it with the row it shows).
void ShowUserRights(const QString& iUserName, const QString& iFirstName, const QString& iLastName,
                    const QString& iMiddleName);
