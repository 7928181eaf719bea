#pragma once
// The organiser's part of the program start: its service modules and the
// services it serves to the subsystems below it (the calendar at every
// tenant opening, the reminders, the appointment editor).
void RegisterOrganizerSubsystem();
