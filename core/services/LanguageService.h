#pragma once
// The translation table, loaded while the globals are set up.
#include <memory>

class LanguageService {
public:
    virtual ~LanguageService() = default;
    // Loads the translation table, allowing the language choice; may set
    // QuitRequested.
    virtual void LoadLanguage() = 0;
};

// The core's own: LoadLanguage(true) of the language list.
class CoreLanguage : public LanguageService {
public:
    void LoadLanguage() override;
};

namespace Services {
LanguageService& Language();
std::unique_ptr<LanguageService> Install(std::unique_ptr<LanguageService> service);
}
