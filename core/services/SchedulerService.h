#pragma once
// The scheduler and the to-do reminders.
#include <memory>

class SchedulerService {
public:
    virtual ~SchedulerService() = default;
    // Sets the to-do reminder timer.
    virtual void InitReminder() = 0;
    // Every tick of the reminder timer.
    virtual void CheckReminder() = 0;
    // The scheduler's data of the logged-in user in the tenant just opened.
    virtual void OpenScheduler() = 0;
};

class SchedulerStandIn : public SchedulerService {
public:
    void InitReminder() override {}
    void CheckReminder() override {}
    void OpenScheduler() override {}
};

namespace Services {
SchedulerService& Scheduler();
std::unique_ptr<SchedulerService> Install(std::unique_ptr<SchedulerService> service);
}
