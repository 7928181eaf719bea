/*
 * Connects the telephony control with the program's windows and offers the module as the telephony
 * service. CreateTAPI makes the control and connects its events, and InitTAPI then picks the
 * configured line into TAPILine, which the dial window uses. Outgoing numbers pass through
 * DialTAPI or straight to ShowDialWindow; incoming caller IDs open the call window, and idle
 * events reset the dial window's underline. The service object holds no state and forwards to
 * UN_TAPI_Form while that exists.
 */
#include "organizer/telephony/UN_TAPI.h"

#include "core/app/ServiceModules.h"
#include "core/app/Start.h"
#include "core/language/Translation.h"
#include "core/services/TelephonyService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Globals.h"
#include "organizer/telephony/FM_TAPICall.h"
#include "organizer/telephony/FM_TAPIDial.h"
#include "platform/forms/Guard.h"
#include "platform/state/GlobalsReset.h"
#include "platform/telephony/DesktopTelephony.h"
#include "platform/telephony/LocalCallServer.h"

#include <QAction>
#include <QApplication>

// QPointers, because the line and call objects can be destroyed while these globals live on; they
// then turn null by themselves.
QPointer<TTelephonyLine> TAPILine;
QPointer<TTelephonyCall> TAPICurrentCall;
TUN_TAPI_Form* UN_TAPI_Form = nullptr;

namespace {
TTelephonyControl* DesktopControl(QObject* iOwner) { return new TDesktopTelephony(DefaultCallServerName(), iOwner); }
} // namespace

std::function<TTelephonyControl*(QObject*)> TUN_TAPI_Form::ControlFactory = DesktopControl;

TUN_TAPI_Form::TUN_TAPI_Form(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("UN_TAPI_Form")); }

TUN_TAPI_Form::~TUN_TAPI_Form()
{
    if (UN_TAPI_Form == this)
        UN_TAPI_Form = nullptr;
}

void TUN_TAPI_Form::CreateTAPI()
{
    // Deleting the old control also removes its signal connections, so a repeated call does not
    // deliver an event twice.
    delete TAPIExCtl;
    TAPIExCtl = ControlFactory ? ControlFactory(this) : nullptr;
    TAPIAvailable = TAPIExCtl != nullptr;
    if (!TAPIExCtl)
        return;
    TAPIExCtl->Initialize();
    connect(TAPIExCtl, &TTelephonyControl::CallerID, this, Guarded(this, &TUN_TAPI_Form::TAPIExCallerID));
    connect(TAPIExCtl, &TTelephonyControl::Idle, this, Guarded(this, &TUN_TAPI_Form::TAPIExIdle));
}

void TUN_TAPI_Form::InitTAPI()
{
    if (!TAPIAvailable || !TAPIExCtl)
        return;
    TAPIExCtl->Initialize();
    // InitTAPI can run again after a change of settings: it closes what was open, hides the dial
    // item and clears TAPILine, and only a line found for the device brings the item back.
    TAPIExCtl->CloseAll();
    if (Start_Form && Start_Form->ExtrasDialTAPI)
        Start_Form->ExtrasDialTAPI->setVisible(false);
    TAPILine = nullptr;
    if (!SettingTAPIActive)
        return;
    TAPILine = TAPIExCtl->GetLineFromDeviceID(SettingTAPIDeviceID);
    if (!TAPILine)
        return;
    TAPILine->IsOpen();
    if (Start_Form && Start_Form->ExtrasDialTAPI)
        Start_Form->ExtrasDialTAPI->setVisible(true);
}

void TUN_TAPI_Form::DialTAPI(const QString& iTELNUM)
{
    // The checks run from the general to the particular and the first that fails gives the one
    // message shown. Device -1 means that none is chosen.
    if (!SettingTAPIActive)
        ShowMessage(TranslateText(QStringLiteral("TAPI nicht aktiv.")));
    else if (SettingTAPIDeviceID == -1)
        ShowMessage(TranslateText(QStringLiteral("Kein TAPI Gerät ausgewählt.")));
    else if (iTELNUM.isEmpty())
        ShowMessage(TranslateText(QStringLiteral("Keine Telefonnr. eingetragen.")));
    else
        ShowDialWindow(iTELNUM);
}

void TUN_TAPI_Form::ShowDialWindow(const QString& iTELNUM)
{
    // exec() blocks until the window closes, so the form can live on the stack.
    TFM_TAPIDial_Form form(QApplication::activeWindow());
    form.LoadTELNUM(iTELNUM);
    form.exec();
}

void TUN_TAPI_Form::TAPIExCallerID(TTelephonyCall*, const QString&, const QString& iCallerNumber)
{
    // Caller IDs are ignored unless both settings are on.
    if (!SettingTAPIActive || !SettingTAPIAutoAnswer)
        return;
    if (Start_Form) {
        Start_Form->raise();
        Start_Form->activateWindow();
    }
    TFM_TAPICall_Form form(Start_Form);
    form.LoadAlarm(iCallerNumber);
    form.exec();
}

void TUN_TAPI_Form::TAPIExIdle(TTelephonyCall*)
{
    // The event can arrive while the dial window runs its own modal loop, or when none is open.
    if (FM_TAPIDial_Form)
        FM_TAPIDial_Form->ShowNextAction(false);
}

// --- the service -------------------------------------------------------------

namespace {

class DesktopTelephonyService : public TelephonyService {
public:
    void CreateTAPI() override
    {
        // Until the module has been created there is nothing to forward to, and the service's
        // calls have no effect.
        if (UN_TAPI_Form)
            UN_TAPI_Form->CreateTAPI();
    }
    void InitTAPI() override
    {
        if (UN_TAPI_Form)
            UN_TAPI_Form->InitTAPI();
    }
    QList<TTAPILine> TAPILines() override
    {
        QList<TTAPILine> lines;
        if (UN_TAPI_Form && UN_TAPI_Form->TAPIExCtl)
            for (const TTelephonyDevice& device : UN_TAPI_Form->TAPIExCtl->Devices())
                lines << TTAPILine{device.Name, device.DeviceID, device.Capabilities};
        return lines;
    }
    void ShowDialDialog(const QString& number) override
    {
        if (UN_TAPI_Form)
            UN_TAPI_Form->ShowDialWindow(number);
    }
    void DialTAPI(const QString& number) override
    {
        if (UN_TAPI_Form)
            UN_TAPI_Form->DialTAPI(number);
    }
};

void ResetTelephonyGlobals()
{
    // Also puts back the default factory, so a replaced ControlFactory does not outlast a reset.
    TAPILine = nullptr;
    TAPICurrentCall = nullptr;
    TUN_TAPI_Form::ControlFactory = DesktopControl;
}

// The constant exists for its initialiser, which registers the reset when the program's statics
// are set up.
const bool TAPIResetAdded = kc::platform::AddGlobalsReset("organizer", &ResetTelephonyGlobals);

} // namespace

void RegisterTelephony()
{
    RegisterServiceModule(QStringLiteral("TUN_TAPI_Form"), [] {
        // UN_TAPI_Form is set when this function runs, not at registration.
        UN_TAPI_Form = new TUN_TAPI_Form();
        return UN_TAPI_Form;
    });
    Services::Install(std::make_unique<DesktopTelephonyService>());
}
