#include "archive/spreadsheetui/SpreadSheetExportBook.h"

#include "archive/spreadsheet/SpreadSheetBook.h"

void TSpreadSheetExportBook::SaveToFile(const QString& fileName)
{
    Book->SaveToFile(fileName);
}

void TSpreadSheetExportBook::LoadFromFile(const QString& fileName)
{
    Book->LoadFromFile(fileName);
}
