#pragma once
// The formula language: tokens, the parser that turns a formula's text into
// tokens and into code for the evaluator, and the text of tokens again.
//
// Two dialects: the one the user types (";" between arguments, decimal
// comma) and the one of the stored file (",", decimal point). Function names
// are English in both. References are kept as absolute positions with their
// "$" flags; a relative reference moves when a formula is copied. Typed
// references may be in A1 form ("B3", "$B$3", "Tabelle2!B3", "B3:D4") or in
// R1C1 form ("R3C2", "R[1]C[-1]"); the text of a formula is always A1.
#include "archive/spreadsheet/SheetValue.h"

#include <QByteArray>
#include <QVector>
#include <span>

namespace Sheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// A rectangle of cells on one sheet (by sheet id); rows and columns from 0.
struct TRange {
    int Sheet = -1;
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
    bool Contains(int sheet, int row, int col) const
    {
        return sheet == Sheet && row >= Top && row <= Bottom && col >= Left && col <= Right;
    }
    bool operator==(const TRange& o) const
    {
        return Sheet == o.Sheet && Top == o.Top && Left == o.Left && Bottom == o.Bottom && Right == o.Right;
    }
};

struct TRef {
    int Row = 0, Col = 0;
    bool RowAbs = false, ColAbs = false;
};

struct TToken {
    enum class TKind : quint8 { Number, Text, Bool, Error, Ref, Range, Name, Func, Op, Open, Close, Sep };
    TKind Kind = TKind::Op;
    TErrorCode Error = TErrorCode::None;
    bool SheetGiven = false; // the reference names its sheet
    int Sheet = -1;          // sheet id of a reference that names its sheet
    double Number = 0;
    QString Text;            // operator, function or name, text constant
    TRef A, B;               // a reference (A) or the corners of a range
};
using TTokens = QVector<TToken>;

// The tokens of a formula packed into a few bytes each, as a cell keeps
// them (a token takes 64 bytes unpacked, a reference, an operator and a
// number alike; packed, a reference takes about five bytes, an operator
// two): into out (its former bytes dropped). Unpacking gives the same tokens
// again, field by field.
void PackTokens(const TTokens& tokens, QByteArray& out);
TTokens UnpackTokens(const char* packed);

enum class TDialect { Ui, File };

// What the parser asks the workbook.
class TFormulaContext {
public:
    virtual ~TFormulaContext() = default;
    // Sheet id of a sheet caption (case ignored); -1 when there is none.
    virtual int SheetIdOf(const QString& caption) const = 0;
    virtual QString SheetCaptionOf(int sheetId) const = 0;
    // The range a defined name stands for; false when it is not defined.
    virtual bool ResolveName(const QString& name, TRange& range) const = 0;
};

// Splits a formula (without its leading "=") typed at (row, col) into tokens;
// false with a reason when the text is no formula.
bool Tokenize(const QString& text, int row, int col, TDialect dialect, const TFormulaContext& context,
              TTokens& tokens, QString* error = nullptr);
// The formula's text (without "=") of tokens.
QString TokensToText(const TTokens& tokens, TDialect dialect, const TFormulaContext& context);

// The code of a formula: a postfix program over a value stack.
struct TOp {
    enum class TCode : quint8 { Const, Ref, Range, Neg, Plus, Percent, Binary, Call, Missing };
    TCode Code = TCode::Const;
    quint8 Operator = 0;   // Binary: index into the binary operators
    quint16 Argc = 0;      // Call: argument count
    int Index = 0;         // Const: constant; Ref/Range: range; Call: function (-1 unknown)
};

enum TBinary : quint8 { OpAdd, OpSub, OpMul, OpDiv, OpPow, OpConcat, OpEq, OpNe, OpLt, OpGt, OpLe, OpGe };

struct TCompiled {
    QVector<TOp> Code;
    QVector<TValue> Consts;
    QVector<TRange> Ranges;  // targets of Ref and Range operations (sheet id resolved)
    bool Volatile = false;   // calls RAND, NOW or TODAY
    bool CallsUnknown = false; // calls a function the engine does not compute
};

// Compiled code as the evaluator reads it: the lists of a TCompiled, or
// those a cell's formula keeps in its block.
struct TCodeView {
    std::span<const TOp> Code;
    std::span<const TValue> Consts;
    std::span<const TRange> Ranges;
    bool Volatile = false;
    bool CallsUnknown = false;
    TCodeView() = default;
    TCodeView(const TCompiled& c)
        : Code(c.Code.constData(), size_t(c.Code.size())), Consts(c.Consts.constData(), size_t(c.Consts.size())),
          Ranges(c.Ranges.constData(), size_t(c.Ranges.size())), Volatile(c.Volatile), CallsUnknown(c.CallsUnknown)
    {
    }
};

// Compiles tokens of a formula on sheet ownSheet; false with a reason on a
// syntax error. Unknown functions and names compile to #NAME?, references
// to deleted cells or sheets to #REF!.
bool Compile(const TTokens& tokens, int ownSheet, const TFormulaContext& context, TCompiled& out,
             QString* error = nullptr);

// Moves the relative parts of the references by (dRow, dCol), as copying a
// formula does; references that leave the sheet become #REF!.
void ShiftTokens(TTokens& tokens, int dRow, int dCol);

// Rows or columns inserted (count > 0) or deleted (count < 0) at index on
// sheet `sheet`; ownSheet is the sheet of the formula. Adjusts references;
// a reference into deleted cells becomes #REF!. True when anything changed.
bool AdjustTokens(TTokens& tokens, int ownSheet, int sheet, bool rows, int index, int count);
// References to a deleted sheet become #REF!.
bool DropSheetTokens(TTokens& tokens, int sheetId);

// "B3", "$B$3" (absolute flags), "R3C2".
QString CellName(int row, int col, bool rowAbs = false, bool colAbs = false);

} // namespace Sheet
