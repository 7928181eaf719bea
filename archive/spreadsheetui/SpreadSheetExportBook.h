#pragma once
// A workbook control as the export service sees it. The workbook files'
// reasons reach the service translated.
#include "toolkit/print/Global_Export.h"

class TcxSpreadSheetBook;

namespace Sheet {
class TWorkbookFileError;
struct TLoadReport;
}

class TSpreadSheetExportBook : public TExportBook {
public:
    explicit TSpreadSheetExportBook(TcxSpreadSheetBook* iBook) : Book(iBook) {}
    void SaveToFile(const QString& fileName) override;
    bool LoadFromFile(const QString& fileName, const TConfirm& confirm = {}) override;
    QList<TFileKind> ImportKinds() const override;
    TcxSpreadSheetBook* Book;
};

namespace Archive {

// The reason of a workbook file's failure through the translation table.
QString WorkbookFileReason(const Sheet::TWorkbookFileError& e);
// Runs fn; a workbook file's failure is raised again as std::runtime_error
// with its translated reason.
void WithTranslatedReason(const std::function<void()>& fn);
// What the user is told before a loaded file replaces the workbook: how
// many cells keep only their value, and the first of them.
QString ValueOnlyNotice(const Sheet::TLoadReport& report);

} // namespace Archive
