#pragma once
// "Adressen Umsatz-ABC": the addresses of the tenant ranked by their
// invoice turnover, one row per address with matching invoices, with the
// net and gross sums and each address's share of the total drawn as a
// percentage bar. A working list of addresses: the address, its history,
// contacts, offers and invoices, turnover chart, projects and collections
// open from it; addresses go to the address clipboard, a campaign or a
// collection; the active-campaigns tool window marks a campaign's
// addresses in it.
#include "core/util/Money.h"
#include "marketing/analyses/AN_Analysis.h"
#include "toolkit/list/CampaignAddressSelection.h"

class IBQuery;
class QAction;
class QMenu;
class QPushButton;

class TAN_AddressABC_Form : public TAN_AnalysisForm, public TCampaignAddressSelection {
    Q_OBJECT
public:
    explicit TAN_AddressABC_Form(QWidget* parent = nullptr);
    ~TAN_AddressABC_Form() override;

    IBQuery* T_FK00010 = nullptr;
    QMenu* PopupExtras = nullptr;
    QAction* PopupHistory = nullptr;
    QAction* PopupContacts = nullptr;
    QAction* PopupInvoice = nullptr;
    QAction* PopupGraph = nullptr;
    QAction* PopupProject = nullptr;
    QAction* PopupFolder = nullptr;
    // Clicked by the tool window after it set SelectedKAMNUM.
    QPushButton* ButtonSelectKAMNUM = nullptr;

    // The totals of the last run (the sums of its rows): the 100 percent of
    // the shares.
    Money iSUMNET;
    Money iSUMBRT;
    // False while the rows are read and the totals not yet known: the
    // calculated fields wait for them (one calculation per row, not two).
    bool m_totalsKnown = true;

    void UpdateReport() override;
    void AdvFunctionPanelAnchorClick(const QString& iAnchor) override;
    void SelectCampaignAddresses(int iKAMNUM) override;
    void ButtonSelectKAMNUMClick();
    // "Adresse ändern/zeigen": the focused address in its editor.
    void EditAddress();
    // An item of "Extras" on the focused address.
    void RunExtra(QAction* iItem);

protected:
    void CloseReport() override;
    QString FindField() const override { return QStringLiteral("CALC_Name"); }

private:
    bool HasRows() const;
};
