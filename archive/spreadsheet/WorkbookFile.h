#pragma once
// The stored workbook: Office Open XML (.xlsx), so that a stored workbook
// opens in other spreadsheet programs and theirs can be loaded. Written
// with libxlsxwriter (formulas as formulas with their cached values,
// styles, merged ranges, sizes, hidden rows and columns, defined names);
// read with libzip and pugixml. OpenDocument spreadsheets (.ods) are read
// for their values only.
//
// Failures throw TWorkbookFileError with a German reason (untranslated; the
// caller translates it). Loading builds the workbook apart and takes it over
// only when complete: a failed load leaves the workbook as it was.
#include <QString>
#include <stdexcept>

namespace Sheet {

class TWorkbook;

class TWorkbookFileError : public std::runtime_error {
public:
    explicit TWorkbookFileError(const QString& reason);
    QString Reason() const;
};

void SaveXlsx(const TWorkbook& book, const QString& fileName);
void LoadXlsx(TWorkbook& book, const QString& fileName);
void LoadOds(TWorkbook& book, const QString& fileName);
// .ods by its extension, .xlsx otherwise.
void LoadWorkbookFile(TWorkbook& book, const QString& fileName);

} // namespace Sheet
