// The services the core serves itself.
#include "core/services/LanguageService.h"
#include "core/services/NavigationService.h"
#include "core/services/StyleService.h"

#include "core/util/Globals.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_Navigation.h"
#include "core/navigation/Global_NavigationData.h"
#include "platform/forms/Guard.h"

#include <QTreeWidget>

void CoreLanguage::LoadLanguage() { ::LoadLanguage(true); }

void CoreStyle::SetMyColor() { TGlobal_Layout_Form::SetMyColor(); }

void CoreStyle::SetFormStyle(QWidget* form) { TGlobal_Layout_Form::SetFormStyle(form); }

void CoreNavigation::AssignNavBarPopup(QWidget* navBar)
{
    navBar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(navBar, &QWidget::customContextMenuRequested, navBar, Guarded([navBar](const QPoint& pos) {
        if (Global_NavBar_Form)
            Global_NavBar_Form->ShowPopup(navBar, pos);
    }));
}

void CoreNavigation::HideNavBarItemsByRights() { TGlobal_NavBar_Form::HideNavBarItemsByRights(); }

bool CoreNavigation::MayOpenWindow(const QString& key) { return !NavBarHiddenByRights(key); }

void CoreNavigation::LoadNavigation()
{
    if (Global_NavigationData_Form)
        Global_NavigationData_Form->LoadNavigation(NavBarControl);
}

QString CoreNavigation::ShowNavigationDialog() { return ::ShowNavigationDialog(); }

void CoreNavigation::NavBarCommand(const QString& command)
{
    if (Global_NavBar_Form)
        Global_NavBar_Form->Command(command);
}
