#pragma once
// The contacts of an address ("Kontakte"), together with those of its
// persons when "Firmenadressen einbeziehen" is on (the switch is shared with
// the history), narrowed by the filter panel; new, change and delete of
// contacts and the appointments and to-dos of each.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>
#include <QString>

class IBQuery;
class QMenu;
class TCustomGridView;
class TDataSet;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;

class TAD_AddressContact_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TAD_AddressContact_Form(QWidget* parent = nullptr);
    ~TAD_AddressContact_Form() override;

    static QList<TFilterItem*> PanelItems();
    static QList<TFilterItem*> QueryItems();

    void LoadADRNUM(int iADRNUM);
    void LoadADRNUM(const QString& iCaption, int iADRNUM);
    void LoadContactList();
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void NewContact();
    void EditContact();
    void ShowReferences(bool iDates);

    TGridBandedTableView* Grid1View = nullptr;
    IBQuery* T_KT00001 = nullptr;
    QMenu* PopupFolder = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadContactList(); }
    // "Kontakte", without the address's name.
    QString PrintTitle() const override;

private:
    bool HasCurrent() const;

    int iActiveADRNUM = -1;
    bool m_canWrite = true;
};

// The window shown modally (the caller's protocol in one).
void ShowAddressContacts(QWidget* iParent, const QString& iCaption, int iADRNUM);

// What the contact lists of a record share, on the list's current row
// (KONNUM, ADRNUM): its contact in the contact editor, the row read again
// after OK (errors of that reading ignored); and the window of its
// appointments (iDates) or to-dos, the counters refreshed afterwards.
void EditContactRow(QWidget* iParent, IBQuery* iList);
void ShowContactRowReferences(QWidget* iParent, IBQuery* iList, bool iDates);
