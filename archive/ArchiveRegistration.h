#pragma once
// The archive's part of the program start: the spreadsheet service module
// (commands and function catalogue), the archive service the start-up calls
// (the catalogue), and the spreadsheet export of the list toolkit.
#include "toolkit/print/Global_Export.h"

class TcxSpreadSheetBook;

// A workbook control as the export service sees it.
class TSpreadSheetExportBook : public TExportBook {
public:
    explicit TSpreadSheetExportBook(TcxSpreadSheetBook* iBook) : Book(iBook) {}
    void SaveToFile(const QString& fileName) override;
    void LoadFromFile(const QString& fileName) override;
    TcxSpreadSheetBook* Book;
};

void RegisterArchiveSubsystem();
