// The services the core serves itself.
#include "core/services/HelpService.h"
#include "core/services/LanguageService.h"
#include "core/services/NavigationService.h"
#include "core/services/StyleService.h"

#include "core/app/Start.h"
#include "core/util/Globals.h"
#include "core/language/Global_LanguageDouble.h"
#include "core/language/Global_LanguageFile.h"
#include "core/language/Global_LanguageInfo.h"
#include "core/language/Global_LanguageList.h"
#include "core/layout/Global_Layout.h"
#include "core/navigation/Global_NavBar.h"
#include "core/navigation/Global_Navigation.h"
#include "core/navigation/Global_NavigationData.h"
#include "platform/forms/Guard.h"

#include <QTreeWidget>

namespace {
// Runs the window modally on the stack (it names itself its global instance
// while it lives).
template <class Form> void ShowModal()
{
    Form form(Start_Form);
    form.exec();
}
} // namespace

// The leading :: is needed; without it the name would find this method instead of the free
// function.
void CoreLanguage::LoadLanguage() { ::LoadLanguage(true); }

void CoreStyle::SetMyColor() { TGlobal_Layout_Form::SetMyColor(); }

void CoreStyle::SetFormStyle(QWidget* form) { TGlobal_Layout_Form::SetFormStyle(form); }

void CoreStyle::ReadFormSize(QWidget* form, bool centre) { TGlobal_Layout_Form::ReadFormSize(form, centre); }

void CoreStyle::WriteFormSize(QWidget* form) { TGlobal_Layout_Form::WriteFormSize(form, false); }

// Qt emits customContextMenuRequested only under the CustomContextMenu policy. Call this once for
// each widget, as a second call would add a second connection and ask for the popup twice. With
// navBar as the receiver the connection ends together with the widget, so the captured pointer
// stays valid.
void CoreNavigation::AssignNavBarPopup(QWidget* navBar)
{
    navBar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(navBar, &QWidget::customContextMenuRequested, navBar, Guarded([navBar](const QPoint& pos) {
        // Looked up at each request, so the form may be created after this connection is made.
        if (Global_NavBar_Form)
            Global_NavBar_Form->ShowPopup(navBar, pos);
    }));
}

void CoreNavigation::HideNavBarItemsByRights() { TGlobal_NavBar_Form::HideNavBarItemsByRights(); }

bool CoreNavigation::MayOpenWindow(const QString& key) { return !NavBarHiddenByRights(key); }

void CoreNavigation::LoadNavigation()
{
    // Without the form the call does nothing.
    if (Global_NavigationData_Form)
        Global_NavigationData_Form->LoadNavigation(NavBarControl);
}

QString CoreNavigation::ShowNavigationDialog() { return ::ShowNavigationDialog(); }

void CoreNavigation::NavBarCommand(const QString& command)
{
    // A command given while the form does not exist is dropped without notice.
    if (Global_NavBar_Form)
        Global_NavBar_Form->Command(command);
}

// An unknown name opens nothing. The window class is a template argument, so each new help window
// needs its own branch.
void CoreHelp::ShowHelpWindow(const QString& name)
{
    if (name == QLatin1String("HelpLanguageInfo"))
        ShowModal<TGlobal_LanguageInfo_Form>();
    else if (name == QLatin1String("HelpLanguageDouble"))
        ShowModal<TGlobal_LanguageDouble_Form>();
    else if (name == QLatin1String("HelpLanguageFile"))
        ShowModal<TGlobal_LanguageFile_Form>();
}
