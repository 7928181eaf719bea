#pragma once
// A workbook control as the export service sees it.
#include "toolkit/print/Global_Export.h"

class TcxSpreadSheetBook;

class TSpreadSheetExportBook : public TExportBook {
public:
    explicit TSpreadSheetExportBook(TcxSpreadSheetBook* iBook) : Book(iBook) {}
    void SaveToFile(const QString& fileName) override;
    void LoadFromFile(const QString& fileName) override;
    QList<TFileKind> ImportKinds() const override;
    TcxSpreadSheetBook* Book;
};
