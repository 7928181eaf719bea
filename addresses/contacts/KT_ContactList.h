#pragma once
// The contact list ("Kontaktübersicht"): the working window that lists the
// contacts of the current tenant with the name, postal addresses,
// telephone and e-mail of each contact's address, narrowed by the filter
// panel. From it the user opens a contact or its address, deletes contacts
// and copies addresses; it creates no contacts itself.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBQuery;
class QMenu;
class QWidget;
class TDataSet;
class TDataSource;
class TFilterItem;
class TCustomGridView;
class TGridBandedTableView;

// The picture boxes of a contact grid's coded columns: result (ERGEBN, with
// "Keine Antwort" first), way (ERGWEG) and topic (ERGTHE) of the open tenant;
// a column the view does not have is left out.
void FillContactCodeColumns(TCustomGridView* iView);

class TKT_ContactList_Form : public TForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TKT_ContactList_Form(QWidget* parent = nullptr);
    ~TKT_ContactList_Form() override;

    // The items of the filter panel, in the panel's order, and in the order
    // their conditions enter the select.
    static QList<TFilterItem*> PanelItems();
    static QList<TFilterItem*> QueryItems();

    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* Q_KT00001 = nullptr;
    TDataSource* DataSourceContact = nullptr;
    QMenu* PopupFolder = nullptr;

    // The filter conditions of the chosen values (for alias A).
    QString FilterFragments() const;
    void LoadContactList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    // The contact of the focused row in the contact editor.
    void EditContact();
    // The address of the focused row in the address editor.
    void EditAddress();
    // "Termine und Aufgaben" of the focused contact, on the tab of the
    // appointments (iAppointments) or the to-dos.
    void ShowReferences(bool iAppointments);

    void FormClose() override;
    void FormKeyDown(QKeyEvent* event) override;

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadContactList(); }
    bool AutoUpdate() const override;

private:
    void BuildColumns();
    void FillCodeColumns();
    bool HasCurrent() const;

    bool m_canDelete = true;
};
