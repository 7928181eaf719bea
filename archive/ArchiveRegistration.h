#pragma once
// The archive's part of the program start: the spreadsheet service module
// (commands and function catalogue), the archive service the start-up calls
// (the catalogue), and the spreadsheet export of the list toolkit.
#include "archive/spreadsheetui/SpreadSheetExportBook.h"

void RegisterArchiveSubsystem();
