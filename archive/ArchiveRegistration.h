#pragma once
// The archive's part of the program start: the spreadsheet service module
// (commands and function catalogue), the archive service the start-up calls
// (the catalogue), the spreadsheet export of the list toolkit, and storing
// a mail as a document for the mail window and the composer.
#include "toolkit/print/Global_Export.h"

class TcxSpreadSheetBook;
struct TMailDocumentSource;

// A workbook control as the export service sees it.
class TSpreadSheetExportBook : public TExportBook {
public:
    explicit TSpreadSheetExportBook(TcxSpreadSheetBook* iBook) : Book(iBook) {}
    void SaveToFile(const QString& fileName) override;
    void LoadFromFile(const QString& fileName) override;
    TcxSpreadSheetBook* Book;
};

void RegisterArchiveSubsystem();

// The mail window's and the composer's "Als Dokument anlegen": the dialog
// "Neues E-Mail Dokument" for the mail, shown modally; its result (0 the
// document exists, 1 none was made or it was discarded).
int ShowMailDocumentDialog(const TMailDocumentSource& iSource);
