#include "archive/spreadsheetui/SpreadSheetExportBook.h"

#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/WorkbookFile.h"

void TSpreadSheetExportBook::SaveToFile(const QString& fileName)
{
    Book->SaveToFile(fileName);
}

void TSpreadSheetExportBook::LoadFromFile(const QString& fileName)
{
    Book->LoadFromFile(fileName);
}

QList<TExportBook::TFileKind> TSpreadSheetExportBook::ImportKinds() const
{
    QList<TFileKind> kinds;
    for (const Sheet::TWorkbookFileKind& k : Sheet::WorkbookFileKinds())
        kinds << TFileKind{QString::fromUtf8(k.Label), QString::fromUtf8(k.Pattern)};
    return kinds;
}
