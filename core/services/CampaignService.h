#pragma once
// The campaigns' tool window ("Kampagnen").
#include <QList>

#include <memory>

class QWidget;

class CampaignService {
public:
    virtual ~CampaignService() = default;
    // The tool window, made at the end of the start-up (or none).
    virtual QWidget* CreateCampaignTool() = 0;
    // Refreshes the tool window after a change of tenant.
    virtual void UpdateCampaignTool() = 0;
    // Lets the user choose one of the active campaigns and adds the
    // addresses to it (the caller checked the right and that there are
    // some).
    virtual void AddAddressesToCampaign(QWidget* iParent, const QList<int>& iADRNUM) = 0;
    // The campaign editor on campaign iKAMNUM, modal; 0 when the campaign
    // exists afterwards.
    virtual int EditCampaign(QWidget* iParent, int iKAMNUM) = 0;
    // The web page editor on page iINTNUM, modal; 0 when the page exists
    // afterwards.
    virtual int EditWebPage(QWidget* iParent, int iINTNUM) = 0;
};

// Until the campaigns are installed: no tool window; their windows are not
// there (Services::NotInstalled).
class CampaignStandIn : public CampaignService {
public:
    QWidget* CreateCampaignTool() override { return nullptr; }
    void UpdateCampaignTool() override {}
    void AddAddressesToCampaign(QWidget* iParent, const QList<int>& iADRNUM) override;
    int EditCampaign(QWidget* iParent, int iKAMNUM) override;
    int EditWebPage(QWidget* iParent, int iINTNUM) override;
};

namespace Services {
CampaignService& Campaigns();
std::unique_ptr<CampaignService> Install(std::unique_ptr<CampaignService> service);
}
