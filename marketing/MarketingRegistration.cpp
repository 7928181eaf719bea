#include "marketing/MarketingRegistration.h"

#include "core/app/WorkingWindows.h"
#include "core/services/CampaignService.h"
#include "core/util/Globals.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/campaigns/MA_CampaignList.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "marketing/masterdata/MA_MasterData.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QString>

namespace {

class CampaignWindows : public CampaignService {
public:
    QWidget* CreateCampaignTool() override
    {
        if (!MA_CampaignTool_Form)
            MA_CampaignTool_Form = new TMA_CampaignTool_Form;
        return MA_CampaignTool_Form;
    }
    void UpdateCampaignTool() override
    {
        if (MA_CampaignTool_Form)
            MA_CampaignTool_Form->UpdateReport();
    }
    void AddAddressesToCampaign(QWidget* iParent, const QList<int>& iADRNUM) override
    {
        const int kamnum = ChooseActiveCampaign(iParent);
        if (kamnum >= 0)
            AddAddressesToCampaignAndReport(iParent, kamnum, iADRNUM);
    }
    int EditCampaign(QWidget* iParent, int iKAMNUM) override
    {
        TMA_CampaignEdit_Form editor(iParent);
        const bool opened = editor.LoadKAMNUM(iKAMNUM);
        if (opened)
            editor.exec();
        LastDialogResult = opened ? editor.Result() : DialogResult::Cancelled;
        return LastDialogResult;
    }
};

} // namespace

void RegisterMarketingSubsystem()
{
    RegisterWorkingWindow(QStringLiteral("MA_CampaignList"), [] { return new TMA_CampaignList_Form; });
    RegisterWorkingWindow(QStringLiteral("MA_MasterData"), [] { return new TMA_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("MA_StructureData"), [] { return new TMA_StructureData_Form; });
    Services::Install(std::make_unique<CampaignWindows>());
}
