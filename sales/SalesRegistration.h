#pragma once
// Links sales and finance into the program: the offer and invoice register
// of the navigation bar and the offer and invoice windows that other
// subsystems open.
void RegisterSalesSubsystem();
