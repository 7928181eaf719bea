/*
 * Hooks the projects into the program's registries: a factory for the service module, the
 * ProjectEditor behind the project service, and a factory per working window.
 * RegisterProjectsSubsystem creates no form itself; a form is made when its lambda is called.
 * ProjectEditor runs the project dialog itself and hands operations, activities and address
 * projects on to free functions.
 */
#include "projects/ProjectsRegistration.h"

#include "core/app/ServiceModules.h"
#include "core/app/WorkingWindows.h"
#include "core/services/ProjectService.h"
#include "platform/forms/Forms.h"
#include "projects/editors/PJ_ItemEditors.h"
#include "projects/gantt/AN_ProjectGraph.h"
#include "projects/items/PJ_ProjectOpen.h"
#include "projects/list/PJ_ProjectAddress.h"
#include "projects/list/PJ_ProjectEdit.h"
#include "projects/list/PJ_ProjectList.h"
#include "projects/masterdata/PJ_MasterData.h"
#include "projects/members/PJ_ProjectUser.h"
#include "projects/members/PJ_UserUtilization.h"
#include "projects/project/UN_Project.h"

namespace {

class ProjectEditor : public ProjectService {
public:
    int EditProject(QWidget* iParent, int iPRJNUM, int iADRNUM) override
    {
        TPJ_ProjectEdit_Form editor(iParent);
        // Without a loaded project the dialog is not shown, and the caller sees the same result as
        // for a cancelled one.
        if (!editor.LoadPRJNUM(QString(), -1, -1, iADRNUM, iPRJNUM)) {
            LastDialogResult = DialogResult::Cancelled;
            return LastDialogResult;
        }
        editor.exec();
        // Set after exec, so that it holds this editor's result whatever dialogs opened from it
        // left there.
        LastDialogResult = editor.Result();
        return LastDialogResult;
    }
    // The leading :: in the body picks the free function; without it the method would call itself.
    void ShowAddressProjects(QWidget* iParent, const QString& iCaption, int iADRNUM) override
    {
        ::ShowAddressProjects(iParent, iCaption, iADRNUM);
    }
    int EditOperation(QWidget* iParent, int iPITNUM, const QString& iCaption) override
    {
        return EditProjectOperation(iParent, iPITNUM, iCaption);
    }
    int EditActivity(QWidget* iParent, int iPITNUM, bool iAllowDates, const QString& iCaption) override
    {
        return EditProjectActivity(iParent, iPITNUM, iAllowDates, iCaption);
    }
};

} // namespace

void RegisterProjectsSubsystem()
{
    RegisterServiceModule(QStringLiteral("TUN_Project_Form"), [] {
        // The factory also sets the global, so a second call would replace the pointer.
        UN_Project_Form = new TUN_Project_Form();
        return UN_Project_Form;
    });
    Services::Install(std::make_unique<ProjectEditor>());
    RegisterWorkingWindow(QStringLiteral("PJ_MasterData"), [] { return new TPJ_MasterData_Form; });
    RegisterWorkingWindow(QStringLiteral("PJ_ProjectOpen"), [] { return new TPJ_ProjectOpen_Form; });
    RegisterWorkingWindow(QStringLiteral("PJ_ProjectList"), [] { return new TPJ_ProjectList_Form; });
    RegisterWorkingWindow(QStringLiteral("PJ_ProjectUser"), [] { return new TPJ_ProjectUser_Form; });
    RegisterWorkingWindow(QStringLiteral("PJ_UserUtilization"), [] { return new TPJ_UserUtilization_Form; });
    RegisterWorkingWindow(QStringLiteral("AN_ProjectGraph"), [] { return new TAN_ProjectGraph_Form; });
}
