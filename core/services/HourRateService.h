#pragma once
// The hour-rate dialog "Stundensatz" (addresses and contacts, one of its
// code-table dialogs), which the hour-rate window of the user administration
// opens.
#include <memory>

class HourRateService {
public:
    virtual ~HourRateService() = default;
    // Edits the internal and external hour rate of the current row of the
    // main data module's users table, which the caller has put into edit
    // state; modal. LastDialogResult is 0 when the row was posted and
    // committed, 1 when its changes were cancelled.
    virtual void ShowHourRateDialog() = 0;
};

namespace Services {
HourRateService& HourRates();
std::unique_ptr<HourRateService> Install(std::unique_ptr<HourRateService> service);
}
