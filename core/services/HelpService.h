#pragma once
// The help menu's translation tools (debug mode).
#include <QString>
#include <memory>

class HelpService {
public:
    virtual ~HelpService() = default;
    // The window of a help-menu button by its name ("HelpLanguageInfo",
    // "HelpLanguageDouble", "HelpLanguageFile").
    virtual void ShowHelpWindow(const QString& name) = 0;
};

// The core's own: the translation tools ("HelpLanguageInfo",
// "HelpLanguageDouble", "HelpLanguageFile"), each created into its global
// instance and shown modally.
class CoreHelp : public HelpService {
public:
    void ShowHelpWindow(const QString& name) override;
};

namespace Services {
HelpService& Help();
std::unique_ptr<HelpService> Install(std::unique_ptr<HelpService> service);
}
