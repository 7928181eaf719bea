#pragma once
// The workbook: sheets of cells (text, number, logical value, formula with
// its cached value), cell styles with the 56-colour palette, merged ranges,
// hidden rows and columns, sizes, defined names and the protection flag.
// Every change is one step of the undo history (QUndoStack; several steps
// grouped by BeginMacro/EndMacro). Formulas are recalculated through a
// dependency graph: an edit recalculates the cells that depend on it, and
// a circular reference gives its cells the error #ZIRKEL!.
#include "archive/spreadsheet/SheetDependents.h"
#include "archive/spreadsheet/SheetFunctions.h"

#include <QAtomicInt>
#include <QObject>
#include <QMap>
#include <QRgb>
#include <QSet>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QUndoStack;

namespace Sheet {

enum TEdge { EdgeTop = 0, EdgeLeft = 1, EdgeBottom = 2, EdgeRight = 3 };

struct TBorder {
    quint8 Style = 0; // 0 none, 1 thin, 2 medium, 3 thick, 4 dashed, 5 dotted, 6 double
    quint8 Color = 0; // palette entry
    bool operator==(const TBorder& o) const { return Style == o.Style && Color == o.Color; }
};

struct TCellStyle {
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10;
    quint8 FontColor = 0; // palette entry (56: a colour outside the palette, 57: the window colour)
    bool Bold = false, Italic = false, Underline = false;
    TBorder Borders[4];
    quint8 HorzAlign = 0; // 0 general, 1 left, 2 centred, 3 right
    QString NumberFormat; // empty: general
    quint8 FillColor = kNoFill; // palette entry of the background
    bool Locked = true;         // protection: the cell cannot be changed while the sheet is protected
    bool FormulaHidden = false; // protection: the formula is not shown while the sheet is protected
    static constexpr quint8 kNoFill = 255;
    bool operator==(const TCellStyle& o) const;
};
size_t qHash(const TCellStyle& s, size_t seed = 0);

// The 56 colours of the palette (entry 0 black).
const QRgb* Palette();
constexpr int kPaletteSize = 56;
// The entry of exactly this colour, -1 when the palette has none.
int PaletteIndexOf(QRgb color);
// The entry nearest to the colour.
int NearestPaletteIndex(QRgb color);

class TCellFormula;

// A counted reference to a cell's formula (the count lives in the
// formula's block): the cells, states and copies that hold a formula share
// it, and the last reference frees it.
class TFormulaRef {
public:
    TFormulaRef() = default;
    TFormulaRef(std::nullptr_t) {}
    TFormulaRef(const TFormulaRef& other);
    TFormulaRef(TFormulaRef&& other) noexcept : m_formula(std::exchange(other.m_formula, nullptr)) {}
    TFormulaRef& operator=(TFormulaRef other) noexcept
    {
        std::swap(m_formula, other.m_formula);
        return *this;
    }
    ~TFormulaRef();
    explicit operator bool() const { return m_formula != nullptr; }
    const TCellFormula* operator->() const { return m_formula; }
    const TCellFormula& operator*() const { return *m_formula; }
    void reset() { *this = TFormulaRef(); }

private:
    friend class TCellFormula;
    const TCellFormula* m_formula = nullptr;
};

// A cell's formula: its tokens, packed, and its code, in one block of
// memory with its count of references (a formula of a few tokens takes
// about a hundred bytes); never changed.
class alignas(8) TCellFormula {
public:
    static TFormulaRef Make(const TTokens& tokens, TCodeView code);
    // The tokens of another formula with this code.
    static TFormulaRef Make(const TCellFormula& tokensOf, TCodeView code);
    TCellFormula(const TCellFormula&) = delete;
    TCellFormula& operator=(const TCellFormula&) = delete;

    TTokens Tokens() const;
    TCodeView Code() const;

private:
    friend class TFormulaRef;
    TCellFormula() = default;
    ~TCellFormula();
    static TFormulaRef Make(const char* packed, qsizetype packedSize, TCodeView code);
    void Release() const;
    // Behind the counts, in this order: the constants, the operations, the
    // ranges and the packed tokens.
    const TValue* Consts() const;
    const TOp* Ops() const;
    const TRange* Ranges() const;
    const char* Packed() const;
    mutable QAtomicInt m_references = 1;
    quint32 m_consts = 0, m_ops = 0, m_ranges = 0, m_packed = 0;
    bool m_volatile = false;
    bool m_callsUnknown = false;
};

struct TCell {
    TValue Value;        // constant, or the formula's cached value
    TFormulaRef Formula; // null for a constant
    int Style = 0;       // index into the workbook's styles
    bool IsEmpty() const { return !Formula && Value.IsEmpty() && Style == 0; }
};

struct TDefinedName {
    QString Name;
    TRange Range;
    bool Deleted = false;
};

class TSheet {
public:
    int Id = 0;
    QString Caption;
    QHash<quint64, TCell> Cells; // key: row << 14 | column
    QVector<TRange> Merges;
    QSet<int> HiddenRows, HiddenCols;
    QMap<int, double> ColWidths;  // characters
    QMap<int, double> RowHeights; // points
    double DefaultColWidth = 8.43;
    double DefaultRowHeight = 12.75;

    static quint64 Key(int row, int col) { return (quint64(row) << 14) | quint64(col); }
    static int RowOf(quint64 key) { return int(key >> 14); }
    static int ColOf(quint64 key) { return int(key & 0x3FFF); }
    const TCell* Find(int row, int col) const;
};

// A block of cells taken from a sheet, for copying and moving.
struct TClip {
    int SheetId = -1;
    TRange Source;
    bool IsCut = false;
    QVector<std::optional<TCell>> Cells; // row by row
    bool IsEmpty() const { return Cells.isEmpty(); }
};

class TWorkbook : public QObject, public TFormulaContext {
    Q_OBJECT
public:
    explicit TWorkbook(QObject* parent = nullptr);
    ~TWorkbook() override;

    // A copy of another workbook's content (sheets, names, styles), without
    // its history.
    void Assign(const TWorkbook& other);
    // How many such copies this process made (a large workbook's copy costs
    // its memory again).
    static qint64 Copies();
    // Takes over the content of a workbook that is thrown away afterwards
    // (a file loaded apart), with its values and formulas as they are;
    // other is left empty. Clears the history.
    void Take(TWorkbook& other);
    // Back to one empty sheet "Tabelle1"; clears the history.
    void Clear(const QString& firstCaption = QStringLiteral("Tabelle1"));

    // Sheets, by index in tab order.
    int SheetCount() const { return int(m_sheets.size()); }
    const TSheet& Sheet(int index) const { return *m_sheets[size_t(index)]; }
    int SheetIndexOfId(int id) const;
    int AddSheet(const QString& caption);
    void DeleteSheet(int index);
    void RenameSheet(int index, const QString& caption);
    void MoveSheet(int from, int to);

    // Cells.
    const TCell* Cell(int sheet, int row, int col) const;
    TValue Value(int sheet, int row, int col) const;
    // The text as the formula bar shows it: "=" and the formula, the
    // number in German form, the text.
    QString CellText(int sheet, int row, int col) const;
    // The value shown with the cell's number format.
    QString DisplayText(int sheet, int row, int col) const;
    // Writes a cell's text. With parse, "=..." becomes a formula, a number
    // in German form a number ("5%" with a percent format, "14.12.2026" a
    // date), WAHR/FALSCH (as well as TRUE/FALSE) logical values; without,
    // the text is stored as text. False (and nothing changed) when a
    // formula has a syntax error or the cell lies outside the sheet (error
    // "outside"); no cell outside 1 048 576 rows and 16 384 columns is ever
    // written.
    bool SetCellText(int sheet, int row, int col, const QString& text, bool parse = true, QString* error = nullptr);
    void SetCellValue(int sheet, int row, int col, const TValue& value);
    // Formula in the file dialect with its cached value (loading).
    bool SetCellFormula(int sheet, int row, int col, const QString& formula, TDialect dialect, const TValue& cached,
                        QString* error = nullptr);
    // A formula as tokens (the formula a file shares between cells, moved to
    // this one) with its cached value (loading); false when it does not
    // compile.
    bool SetCellTokens(int sheet, int row, int col, const TTokens& tokens, const TValue& cached);
    QString FormulaText(int sheet, int row, int col, TDialect dialect) const;
    // Clears the range's contents; with clearStyle its styles too.
    void ClearCells(int sheet, const TRange& range, bool clearStyle);

    // Styles.
    const TCellStyle& Style(int index) const { return m_styles[index]; }
    int StyleCount() const { return int(m_styles.size()); }
    int StyleIndex(const TCellStyle& style);
    const TCellStyle& CellStyle(int sheet, int row, int col) const;
    void SetCellStyle(int sheet, int row, int col, const TCellStyle& style);
    // Changes the style of every cell of the range through fn.
    void ChangeStyles(int sheet, const TRange& range, const std::function<void(int row, int col, TCellStyle&)>& fn);

    // The used area: one past the last column and row that hold a cell.
    int ContentColCount(int sheet) const;
    int ContentRowCount(int sheet) const;

    // Merged ranges.
    void MergeCells(int sheet, const TRange& range);
    void SplitCells(int sheet, const TRange& range);
    // The merged range that covers the cell, or null.
    const TRange* MergeAt(int sheet, int row, int col) const;

    // Rows and columns.
    void SetHidden(int sheet, bool rows, int first, int last, bool hidden);
    bool IsHidden(int sheet, bool rows, int index) const;
    double ColWidth(int sheet, int col) const;
    double RowHeight(int sheet, int row) const;
    // size < 0: back to the default.
    void SetColWidth(int sheet, int first, int last, double width);
    void SetRowHeight(int sheet, int first, int last, double height);
    void SetDefaultSizes(int sheet, double colWidth, double rowHeight);
    void InsertRows(int sheet, int row, int count);
    void DeleteRows(int sheet, int row, int count);
    void InsertCols(int sheet, int col, int count);
    void DeleteCols(int sheet, int col, int count);
    // Cells of the range shifted down (right) to make room; or removed,
    // the cells below (right) moving up (left).
    void InsertCells(int sheet, const TRange& range, bool shiftDown);
    void DeleteCells(int sheet, const TRange& range, bool shiftUp);

    // Defined names.
    const QVector<TDefinedName>& Names() const { return m_names; }
    void DefineName(const QString& name, const TRange& range);
    void RemoveName(const QString& name);

    // Copy and paste: the block of the range; pasting at (row, col) moves
    // the relative references of its formulas by the distance.
    TClip Copy(int sheet, const TRange& range, bool cut) const;
    void Paste(int sheet, int row, int col, const TClip& clip);
    // Sorts the rows of the range by its first column.
    void Sort(int sheet, const TRange& range, bool ascending);

    // Loading: between BeginLoad and EndLoad changes make no history and no
    // recalculation; EndLoad compiles every formula again (names may come
    // after the cells that use them), recalculates unless keepValues and
    // clears the history. With keepValues, the formulas loaded without a
    // value (SetCellFormula with an empty one) are calculated, and the
    // cells that depend on them.
    void BeginLoad();
    void EndLoad(bool keepValues = false);
    // Room for about n more cells in the sheet (a file tells how many come),
    // so that they are stored without the table growing step by step.
    void ReserveCells(int sheet, qsizetype n);

    // Recalculation.
    bool AutoRecalc() const { return m_autoRecalc; }
    void SetAutoRecalc(bool on);
    void Recalculate();
    // The work of the recalculations since the workbook was made or the count
    // was reset: formulas computed, and cells their ranges and references
    // read (a range over more cells than its sheet holds: the sheet's cells).
    struct TWork {
        qint64 Evaluated = 0;
        qint64 CellsRead = 0;
    };
    const TWork& Work() const;
    void ResetWork();

    bool Protected() const { return m_protected; }
    void SetProtected(bool on) { m_protected = on; }

    // The history.
    QUndoStack* UndoStack() const { return m_undo; }
    void BeginMacro(const QString& caption);
    void EndMacro();

    // TFormulaContext
    int SheetIdOf(const QString& caption) const override;
    QString SheetCaptionOf(int sheetId) const override;
    bool ResolveName(const QString& name, TRange& range) const override;

    // Internal steps of the history (the undo commands call them).
    struct TState;
    TState SaveState() const;
    // recalc false: the state's values are current and are kept.
    void RestoreState(const TState& state, bool recalc = true);
    void PutCell(int sheetId, int row, int col, const std::optional<TCell>& cell, bool recalc = true);

signals:
    // Cells of a sheet changed (values, styles); the whole sheet when the
    // range is the whole grid.
    void CellsChanged(int sheetIndex, const Sheet::TRange& range);
    // Sheets added, removed, renamed or moved; rows or columns inserted,
    // removed, hidden or sized.
    void LayoutChanged();

private:
    class TEvalBridge;
    friend class TEvalBridge;
    TSheet* SheetById(int id) const;
    void ChangeCell(int sheet, int row, int col, const std::optional<TCell>& cell);
    // A structural change through fn: the state before and after become one
    // step of the history. changesFormulas: names or references change, so
    // that formulas loaded before it compile again at the end of a load.
    void Structural(const QString& caption, const std::function<void()>& fn, bool changesFormulas = false);
    TFormulaRef Parse(int sheetId, int row, int col, const QString& formula, TDialect dialect, QString* error) const;
    bool PutFormula(int sheet, int row, int col, TFormulaRef formula, const TValue& cached);
    void Register(int sheetId, int row, int col, const TCellFormula& f);
    void Unregister(int sheetId, int row, int col, const TCellFormula& f);
    template <class F>
    void ForEachDependent(quint64 gkey, F&& fn) const;
    // Recompiles every formula (unless recompile is false: the compiled code
    // is current), rebuilds the graph, recalculates.
    void RebuildAll(bool recalc = true, bool recompile = true);
    void RecalcDirty(std::vector<quint64> seeds, bool all);
    void EvaluateCell(quint64 gkey, TCell& cell, TErrorCode forced = TErrorCode::None);
    void AdjustAll(int sheetId, bool rows, int index, int count);

    std::vector<std::unique_ptr<TSheet>> m_sheets;
    QHash<int, TSheet*> m_byId;
    int m_nextSheetId = 1;
    QVector<TDefinedName> m_names;
    std::vector<TCellStyle> m_styles;
    QHash<TCellStyle, int> m_styleIndex;
    bool m_autoRecalc = true;
    bool m_protected = false;
    QUndoStack* m_undo = nullptr;
    std::unique_ptr<TEvalBridge> m_eval;

    TDependents m_dependents; // the cells and ranges each formula reads
    QSet<quint64> m_volatile;
    std::vector<quint64> m_pending;
    std::vector<quint64> m_uncalculated; // formulas loaded without a value
    bool m_loadRecompile = false; // names or references changed while loading: formulas compile again
    bool m_loading = false; // edits waiting for a recalculation (automatic recalculation off)
};

struct TWorkbook::TState {
    std::vector<TSheet> Sheets;
    QVector<TDefinedName> Names;
    int NextSheetId = 1;
};

// Global key of a cell: sheet id, row, column.
inline quint64 CellKey(int sheetId, int row, int col)
{
    return (quint64(sheetId) << 34) | (quint64(row) << 14) | quint64(col);
}

} // namespace Sheet
