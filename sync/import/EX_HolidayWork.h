#pragma once
// Public holidays in the user's calendar: a text file of lines "date, tab,
// caption, tab, colour name" becomes all-day appointments of the special
// kind "FEI" with the user as the only participant; the deletion removes
// them again. Without windows, so that a test can call them.
#include <QString>
#include <functional>

class IBTransaction;

namespace Exchange {

// The stored colour (blue * 65536 + green * 256 + red) of a colour name,
// compared without regard to case; red for any other name or none.
int HolidayColor(const QString& iName);

struct THolidayResult {
    bool Done = false;   // the holidays are committed
    int Lines = 0;       // lines read
    int Imported = 0;    // appointments made
    int Existing = 0;    // holidays the user has already (same day and caption)
    int Skipped = 0;     // lines without caption or with a date that does not convert
    QString Message;     // why nothing was imported, when not done
};

// Imports the file for the user into the tenant, all or nothing: a file that
// cannot be read or a failure on the way leaves the calendar as it was.
// Progress is called after each line with the lines read so far.
THolidayResult ImportHolidays(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QString& iFileName,
                              const std::function<void(int)>& iProgress = {});
// The closing message of an import.
QString HolidayResultText(const THolidayResult& iResult);

// Removes the tenant's holidays in which the database user takes part and
// that have no other participant; commits.
void DeleteHolidays(IBTransaction* iTransaction, int iMANDAT);

} // namespace Exchange
