#pragma once
// Telephony: the telephony control and the dial dialog.
#include <QList>
#include <QString>
#include <memory>

// A line of the telephony control: its name, its device ID and its
// capability flags.
struct TTAPILine {
    QString Name;
    int DeviceID = -1;
    int Capabilities = 0;
};

class TelephonyService {
public:
    virtual ~TelephonyService() = default;
    virtual void CreateTAPI() = 0;
    virtual void InitTAPI() = 0;
    // The lines of the telephony control (none while it is not created).
    virtual QList<TTAPILine> TAPILines() = 0;
    // The dial dialog with a number (may be empty).
    virtual void ShowDialDialog(const QString& number) = 0;
    // Dials a number from an address: the dial dialog with it, refused while
    // telephony is off, without a device or without a number.
    virtual void DialTAPI(const QString& number) = 0;
};

// Until telephony is installed: no control and no line; the dial dialog is
// not there (Services::NotInstalled).
class TelephonyStandIn : public TelephonyService {
public:
    void CreateTAPI() override {}
    void InitTAPI() override {}
    QList<TTAPILine> TAPILines() override { return {}; }
    void ShowDialDialog(const QString& number) override;
    void DialTAPI(const QString& number) override;
};

namespace Services {
TelephonyService& Telephony();
std::unique_ptr<TelephonyService> Install(std::unique_ptr<TelephonyService> service);
}
