#pragma once
// The program's style beyond the windows of the core.
#include <memory>

class QWidget;

class StyleService {
public:
    virtual ~StyleService() = default;
    // The colour rule: derives the layout colours from SettingLayoutStyle
    // unless own colours are on.
    virtual void SetMyColor() = 0;
    // The style of the print engine controller and the scheduler storages.
    virtual void StyleServiceModules() = 0;
    // The window style of a window of a unit below the window style's own.
    virtual void SetFormStyle(QWidget* form) = 0;
    // The stored size of such a window ("Forms\" + its name), centred on the
    // screen when asked, and storing it when it closes.
    virtual void ReadFormSize(QWidget* form, bool centre) = 0;
    virtual void WriteFormSize(QWidget* form) = 0;
};

// The core's own colour rule (TGlobal_Layout_Form::SetMyColor); no module
// to style yet.
class CoreStyle : public StyleService {
public:
    void SetMyColor() override;
    void StyleServiceModules() override {}
    void SetFormStyle(QWidget* form) override;
    void ReadFormSize(QWidget* form, bool centre) override;
    void WriteFormSize(QWidget* form) override;
};

namespace Services {
StyleService& Style();
std::unique_ptr<StyleService> Install(std::unique_ptr<StyleService> service);
}
