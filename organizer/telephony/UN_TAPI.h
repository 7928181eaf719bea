#pragma once
// The telephony module "TUN_TAPI_Form" (a service module without a window):
// it creates the telephony control, opens the configured line, places
// dialled numbers through the dial window and turns a caller ID into the
// incoming call window. It is the program's telephony service
// (core/services/TelephonyService.h).
//
// The control is the desktop's (platform/telephony/DesktopTelephony.h):
// device 0 dials through the "tel:" handler and takes incoming calls from
// the local call server.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TTelephonyCall;
class TTelephonyControl;
class TTelephonyLine;

// The line of the configured device, or none; the call placed last from the
// dial window.
extern QPointer<TTelephonyLine> TAPILine;
extern QPointer<TTelephonyCall> TAPICurrentCall;

class TUN_TAPI_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_TAPI_Form(QObject* parent = nullptr);
    ~TUN_TAPI_Form() override;

    // The control, made by CreateTAPI.
    TTelephonyControl* TAPIExCtl = nullptr;
    // How CreateTAPI makes the control (the desktop's by default).
    static std::function<TTelephonyControl*(QObject* iOwner)> ControlFactory;

    // Makes the control and connects its events; telephony is then
    // available (TAPIAvailable).
    void CreateTAPI();
    // Opens the line of the setting TAPI\DeviceID while TAPI\Active is on and
    // shows the main window's dial item when there is one.
    void InitTAPI();
    // The dial window with the number, modally; refuses while telephony is
    // off, without a device or without a number.
    void DialTAPI(const QString& iTELNUM);
    // The dial window with the number (may be empty), modally.
    void ShowDialWindow(const QString& iTELNUM);

    // The control's events.
    void TAPIExCallerID(TTelephonyCall* iCall, const QString& iCallerName, const QString& iCallerNumber);
    void TAPIExIdle(TTelephonyCall* iCall);
};

extern TUN_TAPI_Form* UN_TAPI_Form;

// Registers the module and installs it as the telephony service.
void RegisterTelephony();
