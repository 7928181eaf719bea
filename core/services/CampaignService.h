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
    // some). Until the campaigns are there, says so.
    virtual void AddAddressesToCampaign(QWidget* iParent, const QList<int>& iADRNUM);
    // The campaign editor on campaign iKAMNUM, modal; 0 when the campaign
    // exists afterwards. Until the campaigns are there, says so and gives 1.
    virtual int EditCampaign(QWidget* iParent, int iKAMNUM);
    // The web page editor on page iINTNUM, modal; 0 when the page exists
    // afterwards. Until the web pages are there, says so and gives 1.
    virtual int EditWebPage(QWidget* iParent, int iINTNUM);
};

class CampaignStandIn : public CampaignService {
public:
    QWidget* CreateCampaignTool() override { return nullptr; }
    void UpdateCampaignTool() override {}
};

namespace Services {
CampaignService& Campaigns();
std::unique_ptr<CampaignService> Install(std::unique_ptr<CampaignService> service);
}
