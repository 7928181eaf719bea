#pragma once
// The stored workbook: Office Open XML (.xlsx), so that a stored workbook
// opens in other spreadsheet programs and theirs can be loaded. Written
// with libxlsxwriter (formulas as formulas with their cached values,
// styles, merged ranges, sizes, hidden rows and columns, defined names);
// read with libzip and pugixml. OpenDocument spreadsheets (.ods) are read
// for their values only. Numbers in the files have a decimal point,
// whatever the user's locale.
//
// Other programs' files are refused at once when they exceed a sheet's
// bounds, hold more than 2 000 000 filled cells or a part of more than
// 256 MB; formulas they store no value for are calculated when loaded,
// and all of them when the file asks so.
//
// Failures throw TWorkbookFileError with a German reason (untranslated; the
// caller translates it). Loading builds the workbook apart and takes it over
// only when complete: a failed load leaves the workbook as it was.
#include <QList>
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
// .xlsx or .ods, as the file's content says.
void LoadWorkbookFile(TWorkbook& book, const QString& fileName);

// The kinds of file LoadWorkbookFile reads: untranslated label and name pattern.
struct TWorkbookFileKind {
    const char* Label;
    const char* Pattern;
};
const QList<TWorkbookFileKind>& WorkbookFileKinds();

} // namespace Sheet
