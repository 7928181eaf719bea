#pragma once
// "Kampagnen Adressen": the contacts of one campaign joined to their
// addresses (another user's private address is not listed), with their
// answers. From here the user edits a contact's result, sees its
// appointments and to-dos, sends one e-mail to every listed address, copies
// and pastes addresses between campaigns and removes contacts ("Liste
// löschen", every contact of the campaign, for SYSDBA only). Modal.
#include "platform/forms/Forms.h"
#include "toolkit/list/ListWindowBase.h"

#include <QList>

class IBQuery;
class QMenu;
class TDataSource;
class TFilterItem;
class TGridBandedTableView;
struct TMailListAddress;

class TMA_CampaignAddress_Form : public TDialogForm, public TListWindowBase {
    Q_OBJECT
public:
    explicit TMA_CampaignAddress_Form(QWidget* parent = nullptr);
    ~TMA_CampaignAddress_Form() override;

    // The campaign; the caption "Adressen: %s" with iKAMTXT when not empty.
    void LoadKAMNUM(int iKAMNUM, const QString& iKAMTXT);
    void LoadCampaignContacts();
    // Every listed row (not only the selected ones) as the e-mail window
    // takes them, the focused row kept.
    QList<TMailListAddress> MailAddresses();
    void SendMails();
    // "Liste löschen": every contact of the campaign after the question.
    void DeleteAll();
    // "Adresse einfügen": the address clipboard into the campaign.
    void PasteAddresses();

    IBQuery* T_KT00001 = nullptr;
    TDataSource* DataSourceContact = nullptr;
    TGridBandedTableView* Grid1View = nullptr;
    QMenu* PopupExtras = nullptr;
    QMenu* PopupFolder = nullptr;
    QAction* PopupAddressEdit = nullptr;

    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    static QList<TFilterItem*> FilterItems();

protected:
    TCustomGridView* ListView() const override;
    TDataSet* ListDataSet() const override;
    void ReloadList() override { LoadCampaignContacts(); }
    bool AutoUpdate() const override;
    QStringList FindFields() const override;
    QString FindDefault() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    bool HasCurrent() const;
    void EditContact();
    void EditAddress();
    void ShowReferences(bool iAppointments);
    int iActiveKAMNUM = -1;
    bool m_canWrite = true;
};
