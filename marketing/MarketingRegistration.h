#pragma once
// Registers the marketing subsystem in the program: the campaign register
// and the master-data windows by their navigation keys, and the campaign
// service (the tool window "Aktive Kampagnen", adding addresses to a
// campaign, the campaign editor for other windows).
void RegisterMarketingSubsystem();
