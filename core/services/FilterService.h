#pragma once
// The global filters and the shared popup menus (list and record toolkit).
#include <memory>

class FilterService {
public:
    virtual ~FilterService() = default;
    // The catalogue of the global filter items.
    virtual void CreateFilterItems() = 0;
    // Translates the shared components that no window owns; the filter
    // panel's popup menu is the last of them.
    virtual void TranslatePopupMenus() = 0;
};

class FilterStandIn : public FilterService {
public:
    void CreateFilterItems() override {}
    void TranslatePopupMenus() override {}
};

namespace Services {
FilterService& Filters();
std::unique_ptr<FilterService> Install(std::unique_ptr<FilterService> service);
}
