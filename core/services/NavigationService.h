#pragma once
// The navigation bar and the "Öffnen" dialog.
#include <QString>
#include <memory>

class QWidget;

class NavigationService {
public:
    virtual ~NavigationService() = default;
    // Gives the navigation bar its popup menu.
    virtual void AssignNavBarPopup(QWidget* navBar) = 0;
    virtual void HideNavBarItemsByRights() = 0;
    // Whether the user may open the working window of a key (the rights and
    // module flags that hide its navigation item).
    virtual bool MayOpenWindow(const QString& key) = 0;
    // The tree of the "Öffnen" dialog from the navigation bar.
    virtual void LoadNavigation() = 0;
    // The "Öffnen" dialog: sets LastDialogResult and returns the chosen key.
    virtual QString ShowNavigationDialog() = 0;
    // "ViewNavBarLarge", "ViewNavBarSmall", "ViewNavBarAdd", "ViewNavBarEdit",
    // "ViewNavBarDelete", "ViewNavBarReset".
    virtual void NavBarCommand(const QString& command) = 0;
};

// The core's own navigation bar and dialog.
class CoreNavigation : public NavigationService {
public:
    void AssignNavBarPopup(QWidget* navBar) override;
    void HideNavBarItemsByRights() override;
    bool MayOpenWindow(const QString& key) override;
    void LoadNavigation() override;
    QString ShowNavigationDialog() override;
    void NavBarCommand(const QString& command) override;
};

namespace Services {
NavigationService& Navigation();
std::unique_ptr<NavigationService> Install(std::unique_ptr<NavigationService> service);
}
