#pragma once
// What the readers of the workbook files share (not for use outside them):
// the reasons they fail with, the bounds of a loaded workbook, the archive
// whose parts they read and parse, and the look-ups in its XML.
#include "archive/spreadsheet/SheetFormula.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>
#include <utility>
#include <vector>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace Sheet::FileParts {

[[noreturn]] void Fail(const QString& format, const QStringList& args = {});
// A cell as the reasons name it: "Tabelle1!B3".
QString CellPlace(const QString& caption, int row, int col);

// Bounds of a loaded workbook: other programs' files are refused at once
// when they would hold more than this many filled cells, a part that
// inflates to more than kMaxPartBytes, or parts of more than kMaxBookBytes
// together (a small crafted file can inflate to gigabytes). A part is held
// once in memory (parsed in place); the bounds leave room for a firm's
// workbooks of a million cells.
constexpr qint64 kMaxLoadCells = 2000000;
constexpr qint64 kMaxPartBytes = 64ll * 1024 * 1024;
constexpr qint64 kMaxBookBytes = 128ll * 1024 * 1024;
// Merged ranges: each new one is checked against the others.
constexpr int kMaxMerges = 10000;

[[noreturn]] void FailTooManyCells();
[[noreturn]] void FailTooManyMerges();
[[noreturn]] void FailOutsideSheet(const QString& caption);

// The cells of the loaded workbook counted against kMaxLoadCells.
struct TCellBudget {
    qint64 Cells = 0;
    void Add(qint64 n)
    {
        Cells += n;
        if (Cells > kMaxLoadCells)
            FailTooManyCells();
    }
};

// A part of the archive and the document parsed in its bytes.
struct TXmlPart {
    QByteArray Data;
    pugi::xml_document Doc;
    pugi::xml_node Root() const { return Doc.document_element(); }
};

// A part whose one large element (a sheet's rows) is read a piece at a
// time: Shell is the document with that element emptied; the element's
// content is inflated once more and parsed a piece at a time (each piece a
// run of whole elements) into one document, so that neither the part's
// text nor its tree is ever held whole. Whole(): there are no pieces and
// the element's content lies in Shell (the element is missing or empty, or
// its content holds comments, CDATA or processing instructions).
class TSplitPart {
public:
    TSplitPart() = default;
    ~TSplitPart();
    TSplitPart(const TSplitPart&) = delete;
    TSplitPart& operator=(const TSplitPart&) = delete;

    TXmlPart Shell;
    bool Whole() const { return m_pieces.empty(); }
    // Parses the next piece into doc (its former content dropped); false
    // when none is left. Fails with the part's name when it is damaged.
    bool ParseNext(pugi::xml_document& doc);

private:
    friend class TZip;
    void Read(char* to, qint64 n);
    zip_t* m_zip = nullptr;
    QString m_name;
    std::vector<std::pair<qint64, qint64>> m_pieces;
    size_t m_next = 0;
    zip_file_t* m_file = nullptr;
    qint64 m_at = 0;    // the bytes of the part inflated again so far
    QByteArray m_piece; // the piece being parsed (in place)
};

class TZip {
public:
    // The work is counted into report (when given).
    explicit TZip(const QString& fileName, TLoadReport* report = nullptr);
    ~TZip();
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;
    bool Has(const QString& name) const;
    // The part, read in pieces; the sizes are checked before anything is
    // inflated (and the pieces against them, whatever the archive claims).
    // With cells, its cell elements are counted while it inflates, so that
    // a crafted part is refused before it fills the memory.
    // Without counted, the part is neither checked against the bounds nor
    // counted into them again (a part read once more).
    QByteArray Read(const QString& name, TCellBudget* cells = nullptr, bool counted = true);
    // The part read and parsed in place (its bytes are the document's).
    void Load(TXmlPart& part, const QString& name, TCellBudget* cells = nullptr);
    // The part read with the content of its element `local` in pieces of
    // about pieceBytes, its shell parsed.
    void Load(TSplitPart& part, const QString& name, const char* local, qsizetype pieceBytes,
              TCellBudget* cells = nullptr);

private:
    // The part opened, its size into size; with counted, the size is
    // checked against the bounds first.
    zip_file_t* Open(const QString& name, bool counted, qint64& size);
    // Inflates the part: without fn whole into data, with fn a piece at a
    // time into data (a buffer kept for it) and each piece's bytes handed
    // to fn in order. With counted, the bytes count into the bounds; with
    // cells, the cell elements into cells.
    void Inflate(const QString& name, bool counted, TCellBudget* cells, QByteArray& data,
                 const std::function<void(const char*, qsizetype)>& fn);
    zip_t* m_zip = nullptr;
    QByteArray m_buffer; // the pieces of parts read a piece at a time
    TLoadReport* m_report = nullptr;
    qint64 m_inflated = 0;
};

// A reader of one kind of file: the workbook it fills (apart from the one
// shown), the archive and the work it counts.
struct TReader {
    TReader(TWorkbook& book, const QString& fileName, TLoadReport& report)
        : m_book(book), m_zip(fileName, &report), m_report(report)
    {
    }
    TWorkbook& m_book;
    TZip m_zip;
    TLoadReport& m_report;
};

// The element's name without its namespace prefix.
const char* Local(const pugi::xml_node& n);
bool Is(const pugi::xml_node& n, const char* local);
pugi::xml_node Child(const pugi::xml_node& n, const char* local);
pugi::xml_attribute Attr(const pugi::xml_node& n, const char* local);
QString Text(const pugi::xml_attribute& a);
// A number of the file (always with a decimal point), read without the C
// library's locale; def when the text is none.
double Number(const char* text, double def = 0);
double Number(const pugi::xml_attribute& a, double def = 0);

// A cell name ("B3", "$B$3") of the sheet; false when it is none or lies
// outside the sheet (outside then true).
bool ParseCellName(const QString& ref, int& row, int& col, bool* outside = nullptr);
bool ParseCellName(const char* ref, int& row, int& col, bool* outside = nullptr);
// "B3" or "B3:D4" (with "$" or without).
bool ParseRangeName(const QString& ref, TRange& r);

// Reads an OpenDocument spreadsheet into book (WorkbookOds.cpp).
void ReadOds(TWorkbook& book, const QString& fileName, TLoadReport& report);

} // namespace Sheet::FileParts
