/*
 * Ties the marketing windows into the program in two ways: factories stored under text keys, and
 * one service object for the campaign functions. Registering a key builds no window; a factory
 * makes a new one each time it is run. The service object has no fields of its own: it works on
 * the shared pointer MA_CampaignTool_Form and leaves the outcome of its two editors in
 * LastDialogResult.
 */
#include "marketing/MarketingRegistration.h"

#include "core/app/WorkingWindows.h"
#include "core/services/CampaignService.h"
#include "core/util/Globals.h"
#include "marketing/analyses/AN_Registration.h"
#include "marketing/campaigns/MA_CampaignEdit.h"
#include "marketing/campaigns/MA_CampaignList.h"
#include "marketing/campaigns/MA_CampaignTool.h"
#include "marketing/budget/MA_BudgetTree.h"
#include "marketing/masterdata/MA_MasterData.h"
#include "marketing/tree/MA_CampaignTree.h"
#include "marketing/web/IN_InternetEdit.h"
#include "marketing/web/IN_InternetList.h"
#include "marketing/web/IN_MasterData.h"
#include "platform/forms/Forms.h"
#include "toolkit/list/UN_Clipboard.h"

#include <QString>

namespace {

class CampaignWindows : public CampaignService {
public:
    QWidget* CreateCampaignTool() override
    {
        // The tool window is built on the first request; later calls hand out the same one while
        // the global pointer is set.
        if (!MA_CampaignTool_Form)
            MA_CampaignTool_Form = new TMA_CampaignTool_Form;
        return MA_CampaignTool_Form;
    }
    void UpdateCampaignTool() override
    {
        // A refresh does not create the tool window; without one the call does nothing.
        if (MA_CampaignTool_Form)
            MA_CampaignTool_Form->UpdateReport();
    }
    void AddAddressesToCampaign(QWidget* iParent, const QList<int>& iADRNUM) override
    {
        const int kamnum = ChooseActiveCampaign(iParent);
        // 0 counts as a chosen campaign; a negative number ends the call with no address added.
        if (kamnum >= 0)
            AddAddressesToCampaignAndReport(iParent, kamnum, iADRNUM);
    }
    int EditCampaign(QWidget* iParent, int iKAMNUM) override
    {
        TMA_CampaignEdit_Form editor(iParent);
        const bool opened = editor.LoadKAMNUM(iKAMNUM);
        if (opened)
            editor.exec();
        // An editor whose record did not load is never run and counts as Cancelled, so the caller
        // does not see the result of an earlier dialog.
        LastDialogResult = opened ? editor.Result() : DialogResult::Cancelled;
        return LastDialogResult;
    }
    int EditWebPage(QWidget* iParent, int iINTNUM) override
    {
        TIN_InternetEdit_Form editor(iParent);
        const bool opened = editor.LoadINTNUM(iINTNUM);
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
    RegisterWorkingWindow(QStringLiteral("MA_CampaignTree"), [] { return new TMA_CampaignTree_Form; });
    RegisterWorkingWindow(QStringLiteral("MA_BudgetTree"), [] { return new TMA_BudgetTree_Form; });
    RegisterWorkingWindow(QStringLiteral("IN_InternetList"), [] { return new TIN_InternetList_Form; });
    RegisterWorkingWindow(QStringLiteral("IN_MasterData"), [] { return new TIN_MasterData_Form; });
    // The service object is handed over for good; nothing here keeps a pointer to it.
    Services::Install(std::make_unique<CampaignWindows>());
    RegisterAnalysisWindows();
}
