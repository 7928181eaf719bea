#pragma once
// The scheduler and the to-do reminders.
#include <memory>

class TSchedulerLayoutControl;

class SchedulerService {
public:
    virtual ~SchedulerService() = default;
    // Sets the to-do reminder timer.
    virtual void InitReminder() = 0;
    // Every tick of the reminder timer.
    virtual void CheckReminder() = 0;
    // The scheduler's data of the logged-in user in the tenant just opened.
    virtual void OpenScheduler() = 0;
    // Gives every resource of the scheduler's storage the scheduler's start
    // and end of the working day.
    virtual void SetResourceWorkTime(TSchedulerLayoutControl* iScheduler) = 0;
};

class SchedulerStandIn : public SchedulerService {
public:
    void InitReminder() override {}
    void CheckReminder() override {}
    void OpenScheduler() override {}
    // Without the calendar there is no scheduler and no resource.
    void SetResourceWorkTime(TSchedulerLayoutControl*) override {}
};

namespace Services {
SchedulerService& Scheduler();
std::unique_ptr<SchedulerService> Install(std::unique_ptr<SchedulerService> service);
}
