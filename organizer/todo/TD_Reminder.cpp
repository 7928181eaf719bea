#include "organizer/todo/TD_Reminder.h"

#include "platform/forms/Forms.h"

#include <QTimer>
#include <cmath>
#include <stdexcept>

const QList<TSnoozeChoice>& SnoozeChoices()
{
    static const QList<TSnoozeChoice> choices = {
        {5, "5 Minuten"},   {10, "10 Minuten"},  {15, "15 Minuten"}, {30, "30 Minuten"}, {60, "1 Stunde"},
        {120, "2 Stunden"}, {240, "4 Stunden"},  {480, "8 Stunden"}, {720, "12 Stunden"}, {1440, "1 Tag"},
        {2880, "2 Tage"},   {4320, "3 Tage"},    {5760, "4 Tage"},   {10080, "1 Woche"}, {20160, "2 Wochen"}};
    return choices;
}

int SnoozeLead(const QDateTime& iNow, const QDateTime& iERLDAT, int iMinutes)
{
    const double past = iERLDAT.secsTo(iNow) / 60.0;
    const int lead = int(std::lround(-(past + iMinutes)));
    return lead == 0 ? 1 : lead;
}

TReminderPass::TReminderPass(TErrorReport iReport) : fReport(std::move(iReport))
{
    if (!fReport)
        fReport = [](const std::exception& e) { TApplication::ShowException(e); };
}

void TReminderPass::Run(QTimer* iTimer, bool iActive, const std::function<void()>& iPass)
{
    if (iTimer)
        iTimer->stop();
    const auto report = [this](const std::exception& e) {
        const QString text = TApplication::ExceptionText(e);
        if (text == fLastError)
            return;
        fLastError = text;
        fReport(e);
    };
    try {
        iPass();
        fLastError.clear();
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        report(std::runtime_error("Ein unbekannter Fehler ist aufgetreten."));
    }
    if (iTimer && iActive)
        iTimer->start();
}

bool TShownToDos::FirstTime(int iAUFNUM, const QDateTime& iERLDAT)
{
    const auto it = fShown.constFind(iAUFNUM);
    if (it != fShown.constEnd() && it.value() == iERLDAT)
        return false;
    fShown.insert(iAUFNUM, iERLDAT);
    return true;
}
