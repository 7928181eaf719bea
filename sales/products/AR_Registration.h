#pragma once
// Links the product catalogue into the program: its list and master-data
// windows by their navigation keys, and its editor for other windows.
void RegisterProductCatalogue();
