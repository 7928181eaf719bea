#pragma once
// The address book's part of the program start: its working windows, its
// service modules and the services it serves to the subsystems below it.
void RegisterAddressesSubsystem();
