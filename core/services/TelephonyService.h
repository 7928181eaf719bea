#pragma once
// Telephony: the telephony control and the dial dialog.
#include <QString>
#include <memory>

class TelephonyService {
public:
    virtual ~TelephonyService() = default;
    virtual void CreateTAPI() = 0;
    virtual void InitTAPI() = 0;
    // The dial dialog with a number (may be empty).
    virtual void ShowDialDialog(const QString& number) = 0;
};

class TelephonyStandIn : public TelephonyService {
public:
    void CreateTAPI() override {}
    void InitTAPI() override {}
    void ShowDialDialog(const QString& number) override;   // says that it is not there yet
};

namespace Services {
TelephonyService& Telephony();
std::unique_ptr<TelephonyService> Install(std::unique_ptr<TelephonyService> service);
}
