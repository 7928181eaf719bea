#pragma once
// The address book's part of the program start: its working windows.
void RegisterAddressesSubsystem();
