/*
 * Runs the exchange for appointments through the base class, then refreshes an open calendar
 * before it returns the count text. The destructor clears the global pointer only where it still
 * names this object.
 */
#include "sync/exchange/EX_ServerDate.h"

#include "organizer/calendar/UN_Scheduler.h"

TEX_ServerDate_Form* EX_ServerDate_Form = nullptr;

TEX_ServerDate_Form::TEX_ServerDate_Form(QObject* parent) : TEX_ServerExchange(Exchange::TSyncKind::Date, parent)
{
    setObjectName(QStringLiteral("EX_ServerDate_Form"));
}

TEX_ServerDate_Form::~TEX_ServerDate_Form()
{
    if (EX_ServerDate_Form == this)
        EX_ServerDate_Form = nullptr;
}

QString TEX_ServerDate_Form::ExchangeDate(int iDirection)
{
    const QString text = RunExchange(iDirection, false);
    // The open calendars show what the run wrote.
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    return text;
}
