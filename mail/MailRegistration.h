#pragma once
// The mail subsystem's part of the program start: the local mail store's
// service module and the mail service it serves to the subsystems below it.
void RegisterMailSubsystem();
