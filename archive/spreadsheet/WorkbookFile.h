#pragma once
// The stored workbook: Office Open XML (.xlsx), so that a stored workbook
// opens in other spreadsheet programs and theirs can be loaded. Written
// with libxlsxwriter (formulas as formulas with their cached values,
// styles, merged ranges, sizes, hidden rows and columns, defined names);
// read with libzip and pugixml. OpenDocument spreadsheets (.ods) are read
// with their values, number formats (with their colours), column widths,
// row heights set by hand, merged ranges, named ranges and formulas (the
// file's own formula syntax translated to ours); a formula
// that uses what the engine does not compute keeps only its value, and the
// load tells how many cells do. Numbers in the files have a decimal point,
// whatever the user's locale.
//
// Other programs' files are refused at once when they exceed a sheet's
// bounds, hold more than 2 000 000 filled cells (counted before any is
// made), or a part that inflates to more than 64 MB (all parts together
// 128 MB); formulas they store no value for are calculated when loaded,
// and all of them when the file asks so.
//
// Failures throw TWorkbookFileError with a German reason: an untranslated
// format text with "%s" placeholders and its values, so that the caller
// can pass the format through the translation table. Loading builds the
// workbook apart and takes it over only when complete: a failed or
// declined load leaves the workbook as it was.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace Sheet {

class TWorkbook;

class TWorkbookFileError : public std::runtime_error {
public:
    explicit TWorkbookFileError(const QString& format, const QStringList& args = {});
    // The German reason with its values put in.
    QString Reason() const;
    // The German format text ("%s" for each value) and the values.
    const QString& Format() const { return m_format; }
    const QStringList& Args() const { return m_args; }

private:
    QString m_format;
    QStringList m_args;
};

// The reason's format when a file is no workbook at all (its name for %s).
QString NotAWorkbookFormat();

// What a load did: the work done (the bounds are checked against it) and
// what the user is told before the loaded workbook replaces the old one.
struct TLoadReport {
    qint64 BytesInflated = 0; // bytes of the parts inflated from the archive
    qint64 CellsMade = 0;     // cells put into the loaded workbook
    qint64 LargestTree = 0;   // the most bytes of a part parsed into one tree at a time
    qint64 LargestText = 0;   // the most bytes of a part's text held at a time
    int ValueOnlyCells = 0;   // formulas not taken over: their cells keep only the value
    QString FirstValueOnlyCell; // the first of them, "'Tabelle1'!C7"
};

// Before the loaded workbook replaces the old one: false keeps the old one.
using TLoadConfirm = std::function<bool(const TLoadReport&)>;

// What a save did: the cells written (the blanks of merged ranges with
// them) and the most text of a sheet's cells held at a time (the cells are
// written through a buffer, never a sheet's text whole).
struct TSaveReport {
    qint64 CellsWritten = 0;
    qint64 LargestText = 0;
};

void SaveXlsx(const TWorkbook& book, const QString& fileName, TSaveReport* report = nullptr);
void LoadXlsx(TWorkbook& book, const QString& fileName, TLoadReport* report = nullptr);
void LoadOds(TWorkbook& book, const QString& fileName, TLoadReport* report = nullptr);
// .xlsx or .ods, as the file's content says. With confirm, it is asked when
// cells keep only their value; false when it declined (nothing changed).
bool LoadWorkbookFile(TWorkbook& book, const QString& fileName, TLoadReport* report = nullptr,
                      const TLoadConfirm& confirm = {});

// The kinds of file LoadWorkbookFile reads: untranslated label and name pattern.
struct TWorkbookFileKind {
    const char* Label;
    const char* Pattern;
};
const QList<TWorkbookFileKind>& WorkbookFileKinds();

} // namespace Sheet
