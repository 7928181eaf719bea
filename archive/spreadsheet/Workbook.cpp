/*
 * Keeps the sheets, cells, styles and names of a workbook and the calculated values of its
 * formulas. A cell edit becomes an undo command whose redo calls PutCell; that stores the cell,
 * updates the dependency graph and has RecalcDirty compute the formulas that depend on it, reading
 * cells through TEvalBridge. Structural edits run between two snapshots of the whole state, after
 * which the graph is built anew. Formulas, graph and history name a sheet by its id, while most
 * public calls take its position. Between BeginLoad and EndLoad cells are stored without history,
 * graph or signals, and EndLoad makes up for that at once.
 */
#include "archive/spreadsheet/Workbook.h"

#include "archive/spreadsheet/SheetFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QUndoStack>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace Sheet {

// Places (indexes into a list) of cell keys, in one table without an
// allocation per key (open addressing): the formula cells of one
// recalculation, the tops of the column totals it has given.
class TKeyPlaces {
public:
    explicit TKeyPlaces(size_t expected) { Grow(std::max<size_t>(expected, 8)); }
    // The place of the key, -1 when it is not listed.
    int Find(quint64 key) const
    {
        // Probes slot after slot, wrapping round by the mask. The search ends because Insert keeps
        // at least half of the slots free, and since no key is ever removed, a free slot proves
        // that the key is not listed.
        for (size_t i = Slot(key);; i = (i + 1) & m_mask) {
            if (m_keys[i] == key)
                return m_places[i];
            if (m_keys[i] == kFree)
                return -1;
        }
    }
    // Lists the key at place unless it is listed; its place, and whether it
    // was added.
    std::pair<int, bool> Insert(quint64 key, int place)
    {
        // At most half full: 16 slots take 8 keys, and the ninth makes 18 > 16. Passing the
        // present capacity as the expected count doubles the table.
        if (2 * (m_size + 1) > m_keys.size())
            Grow(m_keys.size());
        size_t i = Slot(key);
        for (; m_keys[i] != kFree; i = (i + 1) & m_mask)
            if (m_keys[i] == key)
                return {m_places[i], false};
        m_keys[i] = key;
        m_places[i] = place;
        ++m_size;
        return {place, true};
    }

private:
    static constexpr quint64 kFree = ~quint64(0); // no cell key: sheet ids stay far below 2^30
    // The top bits of the product choose the slot: with 16 slots the shift is 60 and four bits
    // remain. The multiplication carries the low bits, in which neighbouring cells differ, up into
    // those top bits.
    size_t Slot(quint64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }
    void Grow(size_t expected)
    {
        size_t capacity = 16;
        int bits = 4;
        while (capacity < 2 * expected) {
            capacity *= 2;
            ++bits;
        }
        std::vector<quint64> keys(capacity, kFree);
        std::vector<int> places(capacity, -1);
        // The new arrays are in place before the old keys are inserted again. m_size starts at 0
        // because Insert counts them once more, and the larger table keeps Insert from growing in
        // the middle of this.
        std::swap(keys, m_keys);
        std::swap(places, m_places);
        m_mask = capacity - 1;
        m_shift = 64 - bits;
        m_size = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kFree)
                Insert(keys[i], places[i]);
    }
    std::vector<quint64> m_keys;
    std::vector<int> m_places;
    size_t m_mask = 0, m_size = 0;
    int m_shift = 60;
};

namespace {

// The order is fixed, because styles store the index of a colour and not the colour itself. Some
// colours occur twice, such as 0x000080 at 10 and 24; PaletteIndexOf gives the first.
constexpr QRgb kPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// One cell change of the history.
class TCellCommand : public QUndoCommand {
public:
    // No value stands for no cell at that place. The sheet is held by id, so undoing still finds
    // it after sheets were moved. QUndoStack::push calls redo at once, so pushing the command is
    // what makes the change.
    TCellCommand(TWorkbook* book, int sheetId, int row, int col, std::optional<TCell> before, std::optional<TCell> after)
        : m_book(book), m_sheetId(sheetId), m_row(row), m_col(col), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_book->PutCell(m_sheetId, m_row, m_col, m_before); }
    void redo() override { m_book->PutCell(m_sheetId, m_row, m_col, m_after); }

private:
    TWorkbook* m_book;
    int m_sheetId, m_row, m_col;
    std::optional<TCell> m_before, m_after;
};

// A structural change of the history: the whole state before and after.
class TStateCommand : public QUndoCommand {
public:
    // Both states are held in full, but their formulas are shared blocks and their Qt containers
    // share data until one is changed, so an unchanged sheet takes little extra room.
    TStateCommand(TWorkbook* book, const QString& caption, TWorkbook::TState before, TWorkbook::TState after)
        : QUndoCommand(caption), m_book(book), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_book->RestoreState(m_before); }
    void redo() override
    {
        if (m_first) {
            m_first = false; // the change is already made
            return;
        }
        m_book->RestoreState(m_after);
    }

private:
    TWorkbook* m_book;
    TWorkbook::TState m_before, m_after;
    bool m_first = true;
};

// Sort order of values: numbers, texts, logical values, errors; empty last.
int SortCompare(const TValue& a, const TValue& b)
{
    auto rank = [](const TValue& v) {
        switch (v.Kind) {
        case TValue::TKind::Number: return 0;
        case TValue::TKind::Text: return 1;
        case TValue::TKind::Bool: return 2;
        case TValue::TKind::Error: return 3;
        case TValue::TKind::Empty: return 4;
        }
        return 4;
    };
    if (rank(a) != rank(b))
        return rank(a) - rank(b);
    if (a.IsText())
        return a.Text.compare(b.Text, Qt::CaseInsensitive);
    if (a.IsNumber() || a.IsBool())
        return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    // Two errors or two empty values count as equal, and the stable sort then leaves their rows in
    // the order they had.
    return 0;
}

TRange WholeSheet(int sheetId)
{
    return {sheetId, 0, 0, kMaxRows - 1, kMaxCols - 1};
}

// Lists a formula is compiled into before its cell's block takes a copy of
// them; they keep their room from one formula to the next.
TCompiled& CompiledScratch()
{
    // One per thread. The next compilation on the thread overwrites it, so TCellFormula::Make has
    // to copy the result before anything else is compiled.
    thread_local TCompiled code;
    return code;
}

} // namespace

// The block of a formula: the counts, then the constants, operations,
// ranges and packed tokens (each list aligned for its kind).
static_assert(sizeof(TCellFormula) % alignof(TValue) == 0 && sizeof(TValue) % alignof(TOp) == 0
              && sizeof(TOp) % alignof(TRange) == 0);

// A copy shares the block and only counts one more holder. Cells, clips and snapshots may hold the
// same block, which is why a changed formula gets a new one from Make instead of being altered in
// place.
TFormulaRef::TFormulaRef(const TFormulaRef& other) : m_formula(other.m_formula)
{
    if (m_formula)
        m_formula->m_references.ref();
}

TFormulaRef::~TFormulaRef()
{
    if (m_formula)
        m_formula->Release();
}

void TCellFormula::Release() const
{
    if (!m_references.deref()) {
        // The block was taken as raw bytes, larger than the class, so it is destroyed and freed in
        // two steps that match the two steps in Make.
        this->~TCellFormula();
        ::operator delete(const_cast<TCellFormula*>(this));
    }
}

TFormulaRef TCellFormula::Make(const TTokens& tokens, TCodeView code)
{
    // Keeps its room between formulas; the bytes are copied into the block before the next call
    // reuses it.
    thread_local QByteArray packed;
    PackTokens(tokens, packed);
    return Make(packed.constData(), packed.size(), code);
}

// Gives the same tokens new compiled code. RebuildAll uses it to compile a formula again without
// packing its tokens anew.
TFormulaRef TCellFormula::Make(const TCellFormula& tokensOf, TCodeView code)
{
    return Make(tokensOf.Packed(), tokensOf.m_packed, code);
}

TFormulaRef TCellFormula::Make(const char* packed, qsizetype packedSize, TCodeView code)
{
    // One allocation takes the fixed part and the four lists behind it, so a formula cell costs a
    // single block however many constants and ranges it has.
    const size_t bytes = sizeof(TCellFormula) + code.Consts.size() * sizeof(TValue) + code.Code.size() * sizeof(TOp)
                         + code.Ranges.size() * sizeof(TRange) + size_t(packedSize);
    auto* f = new (::operator new(bytes)) TCellFormula;
    f->m_volatile = code.Volatile;
    f->m_callsUnknown = code.CallsUnknown;
    f->m_packed = quint32(packedSize);
    // Held from here on; the constants are counted as they are made, so that
    // a failure midway destroys what was made.
    TFormulaRef made;
    made.m_formula = f;
    auto* consts = const_cast<TValue*>(f->Consts());
    for (const TValue& v : code.Consts) {
        // Built in place, because the memory is raw and a TValue holds a QString; assigning to it
        // would treat random bytes as an existing text.
        new (consts + f->m_consts) TValue(v);
        ++f->m_consts;
    }
    // Each count is set before the list after it is located: Ops() starts behind m_consts
    // constants, Ranges() behind m_ops operations, and Packed() behind m_ranges ranges. Setting a
    // count later would write to the wrong place.
    f->m_ops = quint32(code.Code.size());
    std::copy(code.Code.begin(), code.Code.end(), const_cast<TOp*>(f->Ops()));
    f->m_ranges = quint32(code.Ranges.size());
    std::copy(code.Ranges.begin(), code.Ranges.end(), const_cast<TRange*>(f->Ranges()));
    std::memcpy(const_cast<char*>(f->Packed()), packed, size_t(packedSize));
    return made;
}

TCellFormula::~TCellFormula()
{
    // Only the constants own memory through their texts; the other lists hold plain data that goes
    // with the block.
    for (quint32 i = 0; i < m_consts; ++i)
        Consts()[i].~TValue();
}

const TValue* TCellFormula::Consts() const
{
    // The first byte behind the fixed part. The static_assert above makes sure that the lists need
    // no padding between them.
    return reinterpret_cast<const TValue*>(this + 1);
}

const TOp* TCellFormula::Ops() const
{
    return reinterpret_cast<const TOp*>(Consts() + m_consts);
}

const TRange* TCellFormula::Ranges() const
{
    return reinterpret_cast<const TRange*>(Ops() + m_ops);
}

const char* TCellFormula::Packed() const
{
    return reinterpret_cast<const char*>(Ranges() + m_ranges);
}

TTokens TCellFormula::Tokens() const
{
    return UnpackTokens(Packed());
}

TCodeView TCellFormula::Code() const
{
    // The view points into this block and is valid only while some TFormulaRef holds the formula.
    TCodeView code;
    code.Consts = {Consts(), m_consts};
    code.Code = {Ops(), m_ops};
    code.Ranges = {Ranges(), m_ranges};
    code.Volatile = m_volatile;
    code.CallsUnknown = m_callsUnknown;
    return code;
}

bool TCellStyle::operator==(const TCellStyle& o) const
{
    // StyleIndex gives equal styles one index, so this comparison has to cover each field that can
    // tell two cells' looks or protection apart; a field left out would merge styles that differ
    // in it.
    for (int i = 0; i < 4; ++i)
        if (!(Borders[i] == o.Borders[i]))
            return false;
    return FontName == o.FontName && FontSize == o.FontSize && FontColor == o.FontColor && Bold == o.Bold
           && Italic == o.Italic && Underline == o.Underline && HorzAlign == o.HorzAlign && NumberFormat == o.NumberFormat
           && FillColor == o.FillColor && Locked == o.Locked && FormulaHidden == o.FormulaHidden;
}

size_t qHash(const TCellStyle& s, size_t seed)
{
    // Takes only fields that operator== compares, so equal styles hash alike. The shifts keep the
    // small fields largely apart; where they still collide, the lookup takes longer but finds the
    // same style.
    size_t h = ::qHash(s.FontName, seed) ^ ::qHash(s.FontSize) ^ ::qHash(s.NumberFormat);
    h ^= size_t(s.FontColor) << 1 ^ size_t(s.Bold) << 9 ^ size_t(s.Italic) << 10 ^ size_t(s.Underline) << 11
         ^ size_t(s.HorzAlign) << 12 ^ size_t(s.FillColor) << 56 ^ size_t(s.Locked) << 14 ^ size_t(s.FormulaHidden) << 15;
    for (int i = 0; i < 4; ++i)
        h ^= size_t(s.Borders[i].Style | s.Borders[i].Color << 4) << (16 + i * 10);
    return h;
}

const QRgb* Palette()
{
    return kPalette;
}

int PaletteIndexOf(QRgb color)
{
    for (int i = 0; i < kPaletteSize; ++i)
        if (kPalette[i] == (color & 0xFFFFFF))
            return i;
    return -1;
}

int NearestPaletteIndex(QRgb color)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < kPaletteSize; ++i) {
        const long dr = long(qRed(kPalette[i])) - qRed(color), dg = long(qGreen(kPalette[i])) - qGreen(color),
                   db = long(qBlue(kPalette[i])) - qBlue(color);
        // The squared distance in red, green and blue: 0xFE0000 is 1 away from 0xFF0000 and so
        // gets index 2. The strict comparison lets the lower of two equally near indexes win.
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

const TCell* TSheet::Find(int row, int col) const
{
    // The pointer leads into the hash and is valid only until a cell of the sheet is inserted or
    // removed.
    const auto it = Cells.constFind(Key(row, col));
    return it == Cells.constEnd() ? nullptr : &it.value();
}

// The workbook as the evaluator reads it, counting the cells it reads.
// During a recalculation it keeps the column totals it has given: the cells
// a formula reads are final before it is computed (they come before it in
// the order of the recalculation), so a total stays true until the
// recalculation ends, and a range that grows from the same top adds only
// its new rows to the total of the shorter one.
class TWorkbook::TEvalBridge : public TEvalContext {
public:
    explicit TEvalBridge(const TWorkbook& book) : m_book(book) {}
    const TValue& CellValue(int sheet, int row, int col) const override
    {
        // The result is a reference, so a missing cell needs an empty value that outlives the
        // call.
        static const TValue empty;
        const TSheet* s = SheetOf(sheet);
        if (!s)
            return empty;
        ++Work.CellsRead;
        const TCell* c = s->Find(row, col);
        return c ? c->Value : empty;
    }
    void ForEachCell(const TRange& r, const std::function<void(int, int, const TValue&)>& fn) const override
    {
        const TSheet* s = SheetOf(r.Sheet);
        if (!s)
            return;
        // Computed as double, since a whole sheet has 2^34 places, more than an int holds. A small
        // area is probed place by place, a larger one by walking the stored cells. The second way
        // gives the cells in hash order, so fn cannot count on any order.
        const double area = double(r.Bottom - r.Top + 1) * double(r.Right - r.Left + 1);
        if (area <= double(s->Cells.size())) {
            Work.CellsRead += qint64(area);
            for (int col = r.Left; col <= r.Right; ++col)
                for (int row = r.Top; row <= r.Bottom; ++row)
                    if (const TCell* c = s->Find(row, col); c && !c->Value.IsEmpty())
                        fn(row, col, c->Value);
            return;
        }
        Work.CellsRead += s->Cells.size();
        for (auto it = s->Cells.constBegin(); it != s->Cells.constEnd(); ++it) {
            const int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
            if (row >= r.Top && row <= r.Bottom && col >= r.Left && col <= r.Right && !it->Value.IsEmpty())
                fn(row, col, it->Value);
        }
    }
    bool ColumnTotal(const TRange& r, TColumnTotal& out) const override
    {
        const TSheet* s = SheetOf(r.Sheet);
        if (!s)
            return false;
        // bottom row -> total, of the ranges from this top in this column
        const auto [place, added] = m_tops.Insert(CellKey(r.Sheet, r.Top, r.Left), int(m_totals.size()));
        // A new top was given the place m_totals.size(), so its map has to be appended at once;
        // otherwise places and totals would no longer match.
        if (added)
            m_totals.emplace_back();
        std::map<int, TColumnTotal>& given = m_totals[size_t(place)];
        int from = r.Top;
        out = {};
        // Finds the longest total that does not reach below the range. If the total down to row 9
        // is known and rows up to 11 are wanted, the sum starts from that total and only rows 10
        // and 11 are added.
        auto it = given.upper_bound(r.Bottom);
        if (it != given.begin()) {
            --it;
            out = it->second;
            if (it->first == r.Bottom)
                return true;
            from = it->first + 1;
        }
        // A total that ended in an error stays as it is: the topmost error decides, and rows
        // further down cannot change it. It is stored for the longer range all the same.
        if (out.Error == TErrorCode::None)
            AddColumn(*s, r.Left, from, r.Bottom, out);
        given.emplace(r.Bottom, out);
        return true;
    }
    // Totals, and the sheet read last, are kept for one recalculation.
    void ForgetTotals()
    {
        // Places and totals are emptied together, as one indexes the other. The sheet pointer goes
        // too: RestoreState makes new TSheet objects under the old ids, so a matching id would not
        // show that the pointer is out of date.
        m_totals.clear();
        m_tops = TKeyPlaces(0);
        m_lastSheetId = -1;
        m_lastSheet = nullptr;
    }

    mutable TWorkbook::TWork Work;

private:
    // The sheet of an id; formulas mostly read their own sheet, again and
    // again.
    const TSheet* SheetOf(int id) const
    {
        if (id != m_lastSheetId) {
            m_lastSheet = m_book.SheetById(id);
            m_lastSheetId = id;
        }
        return m_lastSheet;
    }
    // Adds the column's cells of rows first..last to the total, from the top.
    void AddColumn(const TSheet& s, int col, int first, int last, TColumnTotal& total) const
    {
        // Returns false at the first error, which ends the walk. Texts, truth values and empty
        // cells add nothing.
        auto add = [&](const TValue& v) {
            if (v.IsError())
                total.Error = v.Error;
            else if (v.IsNumber())
                total.Sum += v.Number;
            return total.Error == TErrorCode::None;
        };
        if (qint64(last) - first + 1 <= s.Cells.size()) {
            Work.CellsRead += qint64(last) - first + 1;
            for (int row = first; row <= last; ++row)
                if (const TCell* c = s.Find(row, col); c && !add(c->Value))
                    return;
            return;
        }
        // A range taller than the sheet's cells: its cells, by row.
        Work.CellsRead += s.Cells.size();
        std::vector<std::pair<int, const TValue*>> cells;
        for (auto it = s.Cells.constBegin(); it != s.Cells.constEnd(); ++it)
            if (const int row = TSheet::RowOf(it.key()); TSheet::ColOf(it.key()) == col && row >= first && row <= last)
                cells.emplace_back(row, &it->Value);
        // The hash has no useful order. From top to bottom, the floating-point sum and the error
        // met first come out as in the row-by-row walk above.
        std::sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [row, value] : cells)
            if (!add(*value))
                return;
    }

    const TWorkbook& m_book;
    mutable TKeyPlaces m_tops{0}; // top cell -> place in m_totals
    mutable std::vector<std::map<int, TColumnTotal>> m_totals;
    mutable int m_lastSheetId = -1;
    mutable const TSheet* m_lastSheet = nullptr;
};

TWorkbook::TWorkbook(QObject* parent) : QObject(parent), m_undo(new QUndoStack(this)), m_eval(new TEvalBridge(*this))
{
    // Index 0 has to be the default style, since every place without a stored cell is drawn with
    // it. Clear() leaves the style table alone, so this happens once.
    m_styles.push_back(TCellStyle());
    m_styleIndex.insert(TCellStyle(), 0);
    Clear();
}

TWorkbook::~TWorkbook() = default;

void TWorkbook::Clear(const QString& firstCaption)
{
    // The history goes first: its commands find sheets by id, and the ids start again at 1 below,
    // so an old command could write into the new first sheet.
    m_undo->clear();
    m_sheets.clear();
    m_byId.clear();
    m_names.clear();
    m_nextSheetId = 1;
    m_dependents.Clear();
    m_volatile.clear();
    m_pending.clear();
    m_uncalculated.clear();
    auto s = std::make_unique<TSheet>();
    s->Id = m_nextSheetId++;
    s->Caption = firstCaption;
    m_byId.insert(s->Id, s.get());
    m_sheets.push_back(std::move(s));
    emit LayoutChanged();
}

namespace {
std::atomic<qint64> g_copies{0};
}

qint64 TWorkbook::Copies()
{
    return g_copies.load();
}

void TWorkbook::Assign(const TWorkbook& other)
{
    // Counts the full copies made by all workbooks of the process; atomic, so that workbooks on
    // several threads can count at the same time.
    ++g_copies;
    m_undo->clear();
    // Styles come before the cells that use their indexes, because RestoreState emits
    // LayoutChanged and a view may then read styles at once.
    m_styles = other.m_styles;
    m_styleIndex = other.m_styleIndex;
    m_autoRecalc = other.m_autoRecalc;
    m_protected = other.m_protected;
    // The other workbook's values are taken over as they are (a loaded file
    // brings its own); recalculating them would only cost time.
    RestoreState(other.SaveState(), false);
    m_undo->clear();
}

void TWorkbook::Take(TWorkbook& other)
{
    m_undo->clear();
    // Sheet ids, compiled formulas and the dependency graph stay valid: they
    // name sheets by id, and the ids move along.
    std::swap(m_sheets, other.m_sheets);
    // The pointers in m_byId remain right, because the sheets are separate heap objects and only
    // their owners change places.
    std::swap(m_byId, other.m_byId);
    std::swap(m_nextSheetId, other.m_nextSheetId);
    std::swap(m_names, other.m_names);
    std::swap(m_styles, other.m_styles);
    std::swap(m_styleIndex, other.m_styleIndex);
    std::swap(m_dependents, other.m_dependents);
    std::swap(m_volatile, other.m_volatile);
    std::swap(m_pending, other.m_pending);
    m_autoRecalc = other.m_autoRecalc;
    m_protected = other.m_protected;
    m_loading = false;
    // The other workbook now holds this one's former content; Clear() drops it and its history and
    // leaves it with one empty sheet.
    other.Clear();
    emit LayoutChanged();
}

TSheet* TWorkbook::SheetById(int id) const
{
    return m_byId.value(id, nullptr);
}

int TWorkbook::SheetIndexOfId(int id) const
{
    for (int i = 0; i < SheetCount(); ++i)
        if (m_sheets[size_t(i)]->Id == id)
            return i;
    return -1;
}

int TWorkbook::SheetIdOf(const QString& caption) const
{
    for (const auto& s : m_sheets)
        if (s->Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return s->Id;
    return -1;
}

QString TWorkbook::SheetCaptionOf(int sheetId) const
{
    const TSheet* s = SheetById(sheetId);
    return s ? s->Caption : QString();
}

bool TWorkbook::ResolveName(const QString& name, TRange& range) const
{
    // Upper and lower case are the same in a name. A name marked deleted, or one whose sheet is
    // gone, stays in the list but does not resolve.
    for (const TDefinedName& n : m_names)
        if (!n.Deleted && n.Name.compare(name, Qt::CaseInsensitive) == 0 && SheetById(n.Range.Sheet)) {
            range = n.Range;
            return true;
        }
    return false;
}

TWorkbook::TState TWorkbook::SaveState() const
{
    // The style table is not part of the state: it is only appended to during editing, so the
    // indexes in an older snapshot still lead to the same styles.
    TState s;
    for (const auto& sheet : m_sheets)
        s.Sheets.push_back(*sheet);
    s.Names = m_names;
    s.NextSheetId = m_nextSheetId;
    return s;
}

void TWorkbook::RestoreState(const TState& state, bool recalc)
{
    // The sheets are made anew under their old ids. Ids in commands, formulas and clips remain
    // valid, while a TSheet or TCell pointer from before this call does not.
    m_sheets.clear();
    m_byId.clear();
    for (const TSheet& s : state.Sheets) {
        auto copy = std::make_unique<TSheet>(s);
        m_byId.insert(copy->Id, copy.get());
        m_sheets.push_back(std::move(copy));
    }
    m_names = state.Names;
    m_nextSheetId = state.NextSheetId;
    RebuildAll(recalc);
    emit LayoutChanged();
}

void TWorkbook::Structural(const QString& caption, const std::function<void()>& fn, bool changesFormulas)
{
    if (m_loading) {
        fn();
        // One such change during a load is enough for EndLoad to compile all formulas again, after
        // the last name and sheet has arrived.
        m_loadRecompile = m_loadRecompile || changesFormulas;
        return;
    }
    // The order matters: the first snapshot is taken before fn touches anything, and the second
    // after RebuildAll, so that redo brings back calculated values. fn can therefore change the
    // sheets directly and needs no undo steps of its own.
    TState before = SaveState();
    fn();
    RebuildAll();
    m_undo->push(new TStateCommand(this, caption, std::move(before), SaveState()));
    emit LayoutChanged();
}

// Sheets.

int TWorkbook::AddSheet(const QString& caption)
{
    Structural(QStringLiteral("AddSheet"), [&] {
        auto s = std::make_unique<TSheet>();
        s->Id = m_nextSheetId++;
        s->Caption = caption;
        m_byId.insert(s->Id, s.get());
        m_sheets.push_back(std::move(s));
    });
    // New sheets go to the end, so the last position is the new one's.
    return SheetCount() - 1;
}

void TWorkbook::DeleteSheet(int index)
{
    // The only sheet cannot be deleted, so there is always a first sheet for callers to fall back
    // on.
    if (index < 0 || index >= SheetCount() || SheetCount() == 1)
        return;
    Structural(QStringLiteral("DeleteSheet"), [&] {
        const int id = m_sheets[size_t(index)]->Id;
        m_byId.remove(id);
        m_sheets.erase(m_sheets.begin() + index);
        for (auto& s : m_sheets)
            for (auto it = s->Cells.begin(); it != s->Cells.end(); ++it)
                if (it->Formula) {
                    // The tokens are unpacked, changed and packed into a new block, because the
                    // old block is shared with the snapshot that undo goes back to. Formulas that
                    // do not mention the sheet keep their block.
                    TTokens tokens = it->Formula->Tokens();
                    if (DropSheetTokens(tokens, id))
                        it->Formula = TCellFormula::Make(tokens, it->Formula->Code());
                }
        // Names on the deleted sheet are only marked, which stops them from resolving; DefineName
        // can bring one back.
        for (TDefinedName& n : m_names)
            if (n.Range.Sheet == id)
                n.Deleted = true;
    }, true);
}

void TWorkbook::RenameSheet(int index, const QString& caption)
{
    if (index < 0 || index >= SheetCount())
        return;
    Structural(QStringLiteral("RenameSheet"), [&] { m_sheets[size_t(index)]->Caption = caption; });
}

void TWorkbook::MoveSheet(int from, int to)
{
    if (from < 0 || from >= SheetCount() || to < 0 || to >= SheetCount() || from == to)
        return;
    Structural(QStringLiteral("MoveSheet"), [&] {
        // The target counts after the removal: in A, B, C, moving 0 to 2 gives B, C, A. The sheet
        // keeps its id, so formulas and the active sheet follow it.
        auto s = std::move(m_sheets[size_t(from)]);
        m_sheets.erase(m_sheets.begin() + from);
        m_sheets.insert(m_sheets.begin() + to, std::move(s));
    });
}

// Cells.

const TCell* TWorkbook::Cell(int sheet, int row, int col) const
{
    if (sheet < 0 || sheet >= SheetCount())
        return nullptr;
    return m_sheets[size_t(sheet)]->Find(row, col);
}

TValue TWorkbook::Value(int sheet, int row, int col) const
{
    const TCell* c = Cell(sheet, row, col);
    return c ? c->Value : TValue();
}

QString TWorkbook::FormulaText(int sheet, int row, int col, TDialect dialect) const
{
    const TCell* c = Cell(sheet, row, col);
    if (!c || !c->Formula)
        return {};
    return TokensToText(c->Formula->Tokens(), dialect, *this);
}

QString TWorkbook::CellText(int sheet, int row, int col) const
{
    const TCell* c = Cell(sheet, row, col);
    if (!c)
        return {};
    // Written from the tokens and not from the text once typed, so the formula shows its
    // references as they stand after rows and columns have moved.
    if (c->Formula)
        return QLatin1Char('=') + TokensToText(c->Formula->Tokens(), TDialect::Ui, *this);
    return EditText(c->Value, m_styles[size_t(c->Style)].NumberFormat);
}

QString TWorkbook::DisplayText(int sheet, int row, int col) const
{
    const TCell* c = Cell(sheet, row, col);
    if (!c)
        return {};
    return FormatValue(c->Value, m_styles[size_t(c->Style)].NumberFormat);
}

TFormulaRef TWorkbook::Parse(int sheetId, int row, int col, const QString& formula, TDialect dialect,
                             QString* error) const
{
    TTokens tokens;
    // Takes the formula without its "=". Either step can refuse it, and the null result then tells
    // the caller that there is nothing to store.
    if (!Tokenize(formula, row, col, dialect, *this, tokens, error))
        return nullptr;
    TCompiled& code = CompiledScratch();
    if (!Compile(tokens, sheetId, *this, code, error))
        return nullptr;
    return TCellFormula::Make(tokens, code);
}

namespace {

// Whether the cell lies on the sheet: 1 048 576 rows, 16 384 columns.
bool OnSheet(int row, int col)
{
    return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxCols;
}

bool Outside(int row, int col, QString* error)
{
    if (OnSheet(row, col))
        return false;
    if (error)
        *error = QStringLiteral("outside");
    return true;
}

} // namespace

void TWorkbook::ChangeCell(int sheet, int row, int col, const std::optional<TCell>& cell)
{
    // Places beyond the sheet are passed over without a message, which lets callers that work
    // through a whole block run over its edge.
    if (!OnSheet(row, col))
        return;
    TSheet& s = *m_sheets[size_t(sheet)];
    if (m_loading) {
        // Written straight into the sheet, without an undo step or recalculation; EndLoad does the
        // calculating for the whole load.
        PutCell(s.Id, row, col, cell && cell->IsEmpty() ? std::nullopt : cell, false);
        return;
    }
    const TCell* old = s.Find(row, col);
    std::optional<TCell> before;
    // Copied now, because pushing the command below writes the cell and may move or remove the
    // entry old points to.
    if (old)
        before = *old;
    std::optional<TCell> after = cell;
    // An empty cell is stored as no entry at all, so undo and redo switch between an entry and its
    // absence instead of leaving empty ones behind.
    if (after && after->IsEmpty())
        after.reset();
    // Nothing was there and nothing comes, so the history gets no step without effect.
    if (!before && !after)
        return;
    m_undo->push(new TCellCommand(this, s.Id, row, col, std::move(before), std::move(after)));
}

bool TWorkbook::SetCellText(int sheet, int row, int col, const QString& text, bool parse, QString* error)
{
    if (sheet < 0 || sheet >= SheetCount() || Outside(row, col, error))
        return false;
    const TCell* old = Cell(sheet, row, col);
    TCell cell;
    // The cell is built anew with only its style kept; a formula or value it had before is
    // replaced.
    cell.Style = old ? old->Style : 0;
    if (!parse) {
        if (!text.isEmpty())
            cell.Value = TValue::FromText(text);
    } else if (text.startsWith(QLatin1Char('=')) && text.size() > 1) {
        // A failed parse returns before anything is stored, so the old content stays. A lone "="
        // does not come here and ends as text.
        cell.Formula = Parse(m_sheets[size_t(sheet)]->Id, row, col, text.mid(1), TDialect::Ui, error);
        if (!cell.Formula)
            return false;
    } else if (!text.isEmpty()) {
        // A date, with a time of day as the formula bar shows one.
        static const QRegularExpression date(QStringLiteral(
            "^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
        static const QRegularExpression time(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
        double d = 0;
        QString format;
        // The order of the attempts decides what a text means. "1.234" is the number 1234, while
        // "12.03.2024" fails as a number, since "03" is no group of three, and goes on to be read
        // as a date. The percent form is tried apart, because it also brings a format.
        if (TextToNumber(text, d, false)) {
            cell.Value = TValue::FromNumber(d);
        } else if (TextToNumber(text, d, true)) {
            cell.Value = TValue::FromNumber(d);
            // "5%" is stored as 0.05 and shown with "0%"; "5,5%" keeps its decimals through
            // "0.00%".
            format = text.contains(QLatin1Char(',')) ? QStringLiteral("0.00%") : QStringLiteral("0%");
        } else if (const auto m = date.match(text); m.hasMatch()) {
            int y = m.captured(3).toInt();
            // Two-digit years below 30 belong to 2000, the others to 1900: 29 gives 2029, and 30
            // gives 1930.
            if (m.captured(3).size() == 2)
                y += y < 30 ? 2000 : 1900;
            const int mo = m.captured(2).toInt(), dd = m.captured(1).toInt();
            const bool timed = m.hasCaptured(4);
            // Parts that were not typed are captured as empty texts and read as 0, so a date alone
            // gets no fraction.
            const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), sec = m.captured(6).toInt();
            // Checked here because DateToSerial would roll 31.02.2024 over into March; typed like
            // that it stays a text.
            if (QDate(y, mo, dd).isValid() && h < 24 && mi < 60 && sec < 60) {
                cell.Value = TValue::FromNumber(DateToSerial(y, mo, dd) + (h * 3600 + mi * 60 + sec) / 86400.0);
                format = timed ? QStringLiteral("DD.MM.YYYY hh:mm:ss") : QStringLiteral("DD.MM.YYYY");
            } else
                cell.Value = TValue::FromText(text);
        } else if (const auto t = time.match(text); t.hasMatch() && t.captured(1).toInt() < 24 && t.captured(2).toInt() < 60
                   && t.captured(3).toInt() < 60) {
            // A time of day, as the formula bar shows one.
            cell.Value = TValue::FromNumber(
                (t.captured(1).toInt() * 3600 + t.captured(2).toInt() * 60 + t.captured(3).toInt()) / 86400.0);
            // "12:30" is stored as 45000 / 86400, about 0.5208; only the format makes it look like
            // a time.
            format = QStringLiteral("hh:mm:ss");
        } else if (bool truth = false; TextToBool(text.trimmed(), truth)) {
            // WAHR and FALSCH as the cells show them, TRUE and FALSE as the formulas write them.
            cell.Value = TValue::FromBool(truth);
        } else {
            cell.Value = TValue::FromText(text);
        }
        // A number format the cell already has is kept. The style is changed in a copy and looked
        // up again, since other cells share the entry in the table.
        if (!format.isEmpty() && m_styles[size_t(cell.Style)].NumberFormat.isEmpty()) {
            TCellStyle st = m_styles[size_t(cell.Style)];
            st.NumberFormat = format;
            cell.Style = StyleIndex(st);
        }
    }
    ChangeCell(sheet, row, col, cell);
    return true;
}

void TWorkbook::SetCellValue(int sheet, int row, int col, const TValue& value)
{
    const TCell* old = Cell(sheet, row, col);
    // The new cell has no formula, so a plain value replaces one; only the style is carried over.
    TCell cell;
    cell.Style = old ? old->Style : 0;
    cell.Value = value;
    ChangeCell(sheet, row, col, cell);
}

bool TWorkbook::SetCellFormula(int sheet, int row, int col, const QString& formula, TDialect dialect,
                               const TValue& cached, QString* error)
{
    if (Outside(row, col, error))
        return false;
    // cached is the value that comes with the formula, as a file may bring it. A recalculation
    // replaces it, except for a formula with a function the engine does not know.
    return PutFormula(sheet, row, col, Parse(m_sheets[size_t(sheet)]->Id, row, col, formula, dialect, error), cached);
}

bool TWorkbook::SetCellTokens(int sheet, int row, int col, const TTokens& tokens, const TValue& cached)
{
    if (Outside(row, col, nullptr))
        return false;
    // Ready tokens skip the parser but are compiled in the same way; a refusal leaves the cell
    // unchanged.
    TCompiled& code = CompiledScratch();
    if (!Compile(tokens, m_sheets[size_t(sheet)]->Id, *this, code))
        return false;
    return PutFormula(sheet, row, col, TCellFormula::Make(tokens, code), cached);
}

bool TWorkbook::PutFormula(int sheet, int row, int col, TFormulaRef formula, const TValue& cached)
{
    if (!formula)
        return false;
    const TCell* old = Cell(sheet, row, col);
    TCell cell;
    cell.Style = old ? old->Style : 0;
    cell.Formula = std::move(formula);
    cell.Value = cached;
    // When EndLoad keeps the loaded values, formulas that came without one still have to be
    // computed; this list names them.
    if (m_loading && cached.IsEmpty())
        m_uncalculated.push_back(CellKey(m_sheets[size_t(sheet)]->Id, row, col));
    ChangeCell(sheet, row, col, cell);
    return true;
}

void TWorkbook::ClearCells(int sheet, const TRange& range, bool clearStyle)
{
    if (sheet < 0 || sheet >= SheetCount())
        return;
    BeginMacro(QStringLiteral("ClearCells"));
    const TSheet& s = *m_sheets[size_t(sheet)];
    // The keys are collected first, because ChangeCell inserts into and removes from the hash this
    // loop walks.
    QVector<quint64> keys;
    for (auto it = s.Cells.constBegin(); it != s.Cells.constEnd(); ++it) {
        const int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
        if (row >= range.Top && row <= range.Bottom && col >= range.Left && col <= range.Right)
            keys << it.key();
    }
    for (quint64 k : keys) {
        const TCell* old = s.Find(TSheet::RowOf(k), TSheet::ColOf(k));
        TCell cell;
        // With the style kept, only formula and value go; the cell is still replaced as a whole
        // through the history. All changes lie in one macro and are undone in one step.
        cell.Style = clearStyle ? 0 : old->Style;
        ChangeCell(sheet, TSheet::RowOf(k), TSheet::ColOf(k), cell);
    }
    EndMacro();
}

// Styles.

int TWorkbook::StyleIndex(const TCellStyle& style)
{
    // Equal styles share one entry. An entry is not changed or removed while editing, so the
    // indexes held by cells, clips and the history keep their meaning.
    const auto it = m_styleIndex.constFind(style);
    if (it != m_styleIndex.constEnd())
        return it.value();
    m_styles.push_back(style);
    const int index = int(m_styles.size() - 1);
    m_styleIndex.insert(style, index);
    return index;
}

const TCellStyle& TWorkbook::CellStyle(int sheet, int row, int col) const
{
    const TCell* c = Cell(sheet, row, col);
    return m_styles[size_t(c ? c->Style : 0)];
}

void TWorkbook::SetCellStyle(int sheet, int row, int col, const TCellStyle& style)
{
    const TCell* old = Cell(sheet, row, col);
    // Starts from the whole old cell, so value and formula survive; only the style index changes.
    TCell cell = old ? *old : TCell();
    cell.Style = StyleIndex(style);
    // An unchanged style makes no undo step and no recalculation.
    if (old && old->Style == cell.Style)
        return;
    ChangeCell(sheet, row, col, cell);
}

void TWorkbook::ChangeStyles(int sheet, const TRange& range, const std::function<void(int, int, TCellStyle&)>& fn)
{
    // Visits every place of the range, including those without a cell, which makes large ranges
    // slow. fn changes a copy; the result reaches the sheet through SetCellStyle, and the macro
    // joins everything into one undo step.
    BeginMacro(QStringLiteral("Style"));
    for (int col = range.Left; col <= range.Right; ++col)
        for (int row = range.Top; row <= range.Bottom; ++row) {
            TCellStyle st = CellStyle(sheet, row, col);
            fn(row, col, st);
            SetCellStyle(sheet, row, col, st);
        }
    EndMacro();
}

int TWorkbook::ContentColCount(int sheet) const
{
    // The highest stored column index plus one: a cell in column 4 gives 5, an empty sheet 0. The
    // whole hash is walked at each call, so the result is better kept than asked for in a loop.
    int n = 0;
    for (auto it = m_sheets[size_t(sheet)]->Cells.constBegin(); it != m_sheets[size_t(sheet)]->Cells.constEnd(); ++it)
        n = std::max(n, TSheet::ColOf(it.key()) + 1);
    return n;
}

int TWorkbook::ContentRowCount(int sheet) const
{
    // Works like ContentColCount, with the rows.
    int n = 0;
    for (auto it = m_sheets[size_t(sheet)]->Cells.constBegin(); it != m_sheets[size_t(sheet)]->Cells.constEnd(); ++it)
        n = std::max(n, TSheet::RowOf(it.key()) + 1);
    return n;
}

// Merges, rows and columns.

void TWorkbook::MergeCells(int sheet, const TRange& range)
{
    // A single cell is no merge and leaves no step in the history.
    if (range.Top == range.Bottom && range.Left == range.Right)
        return;
    Structural(QStringLiteral("Merge"), [&] {
        TSheet& s = *m_sheets[size_t(sheet)];
        TRange r = range;
        r.Sheet = s.Id;
        // Overlapping merges give way; the cells other than the top-left one
        // lose their contents.
        s.Merges.erase(std::remove_if(s.Merges.begin(), s.Merges.end(), [&](const TRange& m) {
            // Two ranges overlap unless one lies wholly beside, above or below the other. Dropping
            // each merge that overlaps keeps a cell in at most one merge.
            return !(m.Right < r.Left || m.Left > r.Right || m.Bottom < r.Top || m.Top > r.Bottom);
        }), s.Merges.end());
        // The cells of the range, found through the cells the sheet holds
        // when the range is the larger (a merge may cover the whole sheet).
        const auto clear = [&](TCell& c) {
            // Cleared in place: the entry and its style stay, so the covered cells keep their
            // borders and colours.
            c.Formula.reset();
            c.Value = TValue();
        };
        // Widened to qint64 because the area of a whole sheet does not fit an int.
        const qint64 area = qint64(r.Bottom - r.Top + 1) * (r.Right - r.Left + 1);
        if (area > s.Cells.size()) {
            for (auto it = s.Cells.begin(); it != s.Cells.end(); ++it) {
                const int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
                if ((row != r.Top || col != r.Left) && r.Contains(r.Sheet, row, col))
                    clear(*it);
            }
        } else
            for (int col = r.Left; col <= r.Right; ++col)
                for (int row = r.Top; row <= r.Bottom; ++row)
                    if ((row != r.Top || col != r.Left) && s.Cells.contains(TSheet::Key(row, col)))
                        clear(s.Cells[TSheet::Key(row, col)]);
        s.Merges << r;
    });
}

void TWorkbook::SplitCells(int sheet, const TRange& range)
{
    Structural(QStringLiteral("Split"), [&] {
        TSheet& s = *m_sheets[size_t(sheet)];
        // A merge goes even if the range touches only part of it. Contents that were lost in
        // merging do not come back here; undoing the merge restores them.
        s.Merges.erase(std::remove_if(s.Merges.begin(), s.Merges.end(), [&](const TRange& m) {
            return !(m.Right < range.Left || m.Left > range.Right || m.Bottom < range.Top || m.Top > range.Bottom);
        }), s.Merges.end());
    });
}

const TRange* TWorkbook::MergeAt(int sheet, int row, int col) const
{
    // MergeCells keeps merges apart, so the first hit is the only one. The pointer leads into the
    // sheet's list and ends with the next change of it.
    for (const TRange& m : m_sheets[size_t(sheet)]->Merges)
        if (row >= m.Top && row <= m.Bottom && col >= m.Left && col <= m.Right)
            return &m;
    return nullptr;
}

void TWorkbook::SetHidden(int sheet, bool rows, int first, int last, bool hidden)
{
    Structural(QStringLiteral("Hide"), [&] {
        QSet<int>& set = rows ? m_sheets[size_t(sheet)]->HiddenRows : m_sheets[size_t(sheet)]->HiddenCols;
        // The casts to void give both branches one type, since insert returns an iterator and
        // remove a bool.
        for (int i = first; i <= last; ++i)
            hidden ? (void)set.insert(i) : (void)set.remove(i);
    });
}

bool TWorkbook::IsHidden(int sheet, bool rows, int index) const
{
    const TSheet& s = *m_sheets[size_t(sheet)];
    return (rows ? s.HiddenRows : s.HiddenCols).contains(index);
}

double TWorkbook::ColWidth(int sheet, int col) const
{
    const TSheet& s = *m_sheets[size_t(sheet)];
    // Only widths that differ from the default by an own entry are stored; all other columns
    // follow DefaultColWidth when it changes.
    return s.ColWidths.value(col, s.DefaultColWidth);
}

double TWorkbook::RowHeight(int sheet, int row) const
{
    const TSheet& s = *m_sheets[size_t(sheet)];
    return s.RowHeights.value(row, s.DefaultRowHeight);
}

void TWorkbook::SetColWidth(int sheet, int first, int last, double width)
{
    Structural(QStringLiteral("ColSize"), [&] {
        // A negative width removes the own entry, and the column goes back to the default width.
        for (int i = first; i <= last; ++i)
            width < 0 ? (void)m_sheets[size_t(sheet)]->ColWidths.remove(i) : (void)m_sheets[size_t(sheet)]->ColWidths.insert(i, width);
    });
}

void TWorkbook::SetRowHeight(int sheet, int first, int last, double height)
{
    Structural(QStringLiteral("RowSize"), [&] {
        // As with the columns, a negative height returns the row to the default.
        for (int i = first; i <= last; ++i)
            height < 0 ? (void)m_sheets[size_t(sheet)]->RowHeights.remove(i) : (void)m_sheets[size_t(sheet)]->RowHeights.insert(i, height);
    });
}

void TWorkbook::SetDefaultSizes(int sheet, double colWidth, double rowHeight)
{
    Structural(QStringLiteral("DefaultSize"), [&] {
        m_sheets[size_t(sheet)]->DefaultColWidth = colWidth;
        m_sheets[size_t(sheet)]->DefaultRowHeight = rowHeight;
    });
}

namespace {

// Moves an index past an insertion or deletion; -1 when it was deleted.
int MovedIndex(int i, int index, int count)
{
    // Inserting 2 at index 3 moves 3 to 5 and leaves 2. Deleting is a negative count: -2 at index
    // 3 removes 3 and 4, which give -1, and moves 5 to 3.
    if (count > 0)
        return i >= index ? i + count : i;
    if (i >= index && i < index - count)
        return -1;
    return i >= index - count ? i + count : i;
}

template <class Map>
Map MovedKeys(const Map& m, int index, int count)
{
    // Built as a new map, because keys moved in place could overwrite ones that have not moved
    // yet. Entries of deleted rows or columns drop out.
    Map out;
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (const int k = MovedIndex(it.key(), index, count); k >= 0)
            out.insert(k, it.value());
    return out;
}

QSet<int> MovedSet(const QSet<int>& s, int index, int count)
{
    QSet<int> out;
    for (int i : s)
        if (const int k = MovedIndex(i, index, count); k >= 0)
            out.insert(k);
    return out;
}

// A range's side moved; false when the range was deleted whole.
bool MoveRange(TRange& r, bool rows, int index, int count)
{
    int& a = rows ? r.Top : r.Left;
    int& b = rows ? r.Bottom : r.Right;
    if (count > 0) {
        // An insertion inside the range widens it, one at or before its start moves it: 2 new rows
        // at 3 turn 2..5 into 2..7 and 3..5 into 5..7.
        if (a >= index)
            a += count;
        if (b >= index)
            b += count;
        return true;
    }
    const int last = index - count - 1;
    if (a >= index && b <= last)
        return false;
    // An end inside the deleted part is pulled to its edge. Deleting 2..4 turns 3..6 into 2..3:
    // the start falls to index 2, and the end moves from 6 to 3. Deleting 3..5 cuts 1..3 to 1..2.
    const int na = a < index ? a : (a > last ? a + count : index);
    const int nb = b < index ? b : (b > last ? b + count : index - 1);
    a = na;
    b = nb;
    return true;
}

} // namespace

void TWorkbook::AdjustAll(int sheetId, bool rows, int index, int count)
{
    // All sheets are walked, because a formula on any of them can refer to the sheet that changes;
    // only that sheet has its own cells moved.
    for (auto& s : m_sheets) {
        // The cells go into a new hash, since a moved key could meet one that has not been moved
        // yet.
        QHash<quint64, TCell> moved;
        for (auto it = s->Cells.begin(); it != s->Cells.end(); ++it) {
            TCell cell = it.value();
            if (cell.Formula) {
                TTokens tokens = cell.Formula->Tokens();
                // A formula gets a new block only when a reference in it changed; otherwise it
                // goes on sharing the old one with the snapshot.
                if (AdjustTokens(tokens, s->Id, sheetId, rows, index, count))
                    cell.Formula = TCellFormula::Make(tokens, cell.Formula->Code());
            }
            int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
            if (s->Id == sheetId) {
                int& p = rows ? row : col;
                p = MovedIndex(p, index, count);
                // Deleted cells (-1) and cells pushed over the sheet's last row or column are left
                // out.
                if (p < 0 || p >= (rows ? kMaxRows : kMaxCols))
                    continue;
            }
            moved.insert(TSheet::Key(row, col), cell);
        }
        s->Cells = moved;
        if (s->Id != sheetId)
            continue;
        QVector<TRange> merges;
        // Taken by value, since MoveRange changes its argument; a merge whose rows or columns are
        // all deleted is dropped.
        for (TRange m : s->Merges)
            if (MoveRange(m, rows, index, count))
                merges << m;
        s->Merges = merges;
        if (rows) {
            s->HiddenRows = MovedSet(s->HiddenRows, index, count);
            s->RowHeights = MovedKeys(s->RowHeights, index, count);
        } else {
            s->HiddenCols = MovedSet(s->HiddenCols, index, count);
            s->ColWidths = MovedKeys(s->ColWidths, index, count);
        }
    }
    // A name whose range is deleted whole is marked, while a partly deleted range shrinks and the
    // name stays.
    for (TDefinedName& n : m_names)
        if (n.Range.Sheet == sheetId && !MoveRange(n.Range, rows, index, count))
            n.Deleted = true;
}

void TWorkbook::InsertRows(int sheet, int row, int count)
{
    Structural(QStringLiteral("InsertRows"), [&] { AdjustAll(m_sheets[size_t(sheet)]->Id, true, row, count); }, true);
}

void TWorkbook::DeleteRows(int sheet, int row, int count)
{
    // The negative count makes AdjustAll delete, starting with the given row.
    Structural(QStringLiteral("DeleteRows"), [&] { AdjustAll(m_sheets[size_t(sheet)]->Id, true, row, -count); }, true);
}

void TWorkbook::InsertCols(int sheet, int col, int count)
{
    Structural(QStringLiteral("InsertCols"), [&] { AdjustAll(m_sheets[size_t(sheet)]->Id, false, col, count); }, true);
}

void TWorkbook::DeleteCols(int sheet, int col, int count)
{
    Structural(QStringLiteral("DeleteCols"), [&] { AdjustAll(m_sheets[size_t(sheet)]->Id, false, col, -count); }, true);
}

void TWorkbook::InsertCells(int sheet, const TRange& range, bool shiftDown)
{
    // The cells of the range's columns (rows) from the range on move by its
    // height (width); references to them are not rewritten.
    Structural(QStringLiteral("InsertCells"), [&] {
        TSheet& s = *m_sheets[size_t(sheet)];
        QHash<quint64, TCell> moved;
        // Inserting rows 2 to 3 gives n = 2: in the range's columns row 5 moves to 7 and row 1
        // stays. Merges, sizes and hidden rows are not touched.
        const int n = shiftDown ? range.Bottom - range.Top + 1 : range.Right - range.Left + 1;
        for (auto it = s.Cells.constBegin(); it != s.Cells.constEnd(); ++it) {
            int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
            if (shiftDown && col >= range.Left && col <= range.Right && row >= range.Top)
                row += n;
            else if (!shiftDown && row >= range.Top && row <= range.Bottom && col >= range.Left)
                col += n;
            // Cells pushed past the edge of the sheet are lost, and only undo brings them back.
            if (row < kMaxRows && col < kMaxCols)
                moved.insert(TSheet::Key(row, col), it.value());
        }
        s.Cells = moved;
    });
}

void TWorkbook::DeleteCells(int sheet, const TRange& range, bool shiftUp)
{
    Structural(QStringLiteral("DeleteCells"), [&] {
        TSheet& s = *m_sheets[size_t(sheet)];
        QHash<quint64, TCell> moved;
        const int n = shiftUp ? range.Bottom - range.Top + 1 : range.Right - range.Left + 1;
        for (auto it = s.Cells.constBegin(); it != s.Cells.constEnd(); ++it) {
            int row = TSheet::RowOf(it.key()), col = TSheet::ColOf(it.key());
            // The range's own sheet id is handed back to it, so that only the position decides.
            if (range.Contains(range.Sheet, row, col))
                continue;
            // Cells behind the gap close it: with rows 2 to 3 deleted, row 5 moves to 3.
            if (shiftUp && col >= range.Left && col <= range.Right && row > range.Bottom)
                row -= n;
            else if (!shiftUp && row >= range.Top && row <= range.Bottom && col > range.Right)
                col -= n;
            moved.insert(TSheet::Key(row, col), it.value());
        }
        s.Cells = moved;
    });
}

// Names.

void TWorkbook::DefineName(const QString& name, const TRange& range)
{
    Structural(QStringLiteral("DefineName"), [&] {
        // An existing name is given the new range, even one marked deleted, so no two names differ
        // only in case. The return leaves just the lambda; Structural still rebuilds and records
        // the step.
        for (TDefinedName& n : m_names)
            if (n.Name.compare(name, Qt::CaseInsensitive) == 0) {
                n.Range = range;
                n.Deleted = false;
                return;
            }
        m_names << TDefinedName{name, range, false};
    }, true);
}

void TWorkbook::RemoveName(const QString& name)
{
    Structural(QStringLiteral("RemoveName"), [&] {
        m_names.erase(std::remove_if(m_names.begin(), m_names.end(), [&](const TDefinedName& n) {
            return n.Name.compare(name, Qt::CaseInsensitive) == 0;
        }), m_names.end());
    }, true);
}

// Copy, paste, sort.

TClip TWorkbook::Copy(int sheet, const TRange& range, bool cut) const
{
    TClip clip;
    clip.SheetId = m_sheets[size_t(sheet)]->Id;
    clip.Source = range;
    clip.IsCut = cut;
    // Row by row from the top left, with an entry for each place and no value where there is no
    // cell. Paste relies on this order and on the full count to find each cell's place.
    for (int row = range.Top; row <= range.Bottom; ++row)
        for (int col = range.Left; col <= range.Right; ++col) {
            const TCell* c = Cell(sheet, row, col);
            clip.Cells << (c ? std::optional<TCell>(*c) : std::nullopt);
        }
    return clip;
}

void TWorkbook::Paste(int sheet, int row, int col, const TClip& clip)
{
    if (clip.IsEmpty())
        return;
    BeginMacro(QStringLiteral("Paste"));
    const int width = clip.Source.Right - clip.Source.Left + 1;
    // The source is cleared before anything is written, so source and target may overlap: the
    // contents come from the clip, and no freshly pasted cell is wiped. A source sheet that no
    // longer exists is skipped.
    if (clip.IsCut) {
        const int from = SheetIndexOfId(clip.SheetId);
        if (from >= 0)
            ClearCells(from, clip.Source, true);
    }
    const int dRow = row - clip.Source.Top, dCol = col - clip.Source.Left;
    for (int i = 0; i < clip.Cells.size(); ++i) {
        // The list runs row by row: with a width of 3, entry 4 lands one row down and one column
        // to the right of the target cell.
        const int r = row + i / width, c = col + i % width;
        if (r >= kMaxRows || c >= kMaxCols)
            continue;
        std::optional<TCell> cell = clip.Cells[i];
        // A copied formula has its references moved by the distance of the paste, and is compiled
        // for the target sheet. A cut one is put down unchanged, with the references it had.
        if (cell && cell->Formula && !clip.IsCut) {
            TTokens tokens = cell->Formula->Tokens();
            ShiftTokens(tokens, dRow, dCol);
            TCompiled& code = CompiledScratch();
            Compile(tokens, m_sheets[size_t(sheet)]->Id, *this, code);
            cell->Formula = TCellFormula::Make(tokens, code);
            // The value a file gave a formula the engine does not compute
            // holds where it was, not for the copy.
            if (code.CallsUnknown && (dRow != 0 || dCol != 0))
                cell->Value = TValue();
        }
        // Entries without a value are written too, so blank places of the clip empty their
        // targets.
        ChangeCell(sheet, r, c, cell);
    }
    EndMacro();
}

void TWorkbook::Sort(int sheet, const TRange& range, bool ascending)
{
    // First only row numbers are sorted, by the values in the range's left column; the cells move
    // afterwards.
    QVector<int> order;
    for (int row = range.Top; row <= range.Bottom; ++row)
        order << row;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const TValue va = Value(sheet, a, range.Left), vb = Value(sheet, b, range.Left);
        if (va.IsEmpty() || vb.IsEmpty())
            return !va.IsEmpty() && vb.IsEmpty(); // empty cells last either way
        const int c = SortCompare(va, vb);
        return ascending ? c < 0 : c > 0;
    });
    // Copied whole before the first row is written, because each paste overwrites a row that may
    // still be needed further on.
    const TClip all = Copy(sheet, range, false);
    const int width = range.Right - range.Left + 1;
    BeginMacro(QStringLiteral("Sort"));
    for (int i = 0; i < order.size(); ++i) {
        const int from = order[i], to = range.Top + i;
        if (from == to)
            continue;
        // Each row is pasted as a clip of its own with its old row as source, so its formulas
        // shift by the distance it moves. With four columns and the top at row 1, row 3 takes
        // entries 8 to 11 of the copy.
        TClip row;
        row.SheetId = all.SheetId;
        row.Source = {range.Sheet, from, range.Left, from, range.Right};
        row.Cells = all.Cells.mid((from - range.Top) * width, width);
        Paste(sheet, to, range.Left, row);
    }
    EndMacro();
}

// History.

void TWorkbook::BeginMacro(const QString& caption)
{
    // Macros nest, and an inner one becomes part of the outer step. Each begin needs its end:
    // until the outermost is closed, nothing can be undone.
    m_undo->beginMacro(caption);
}

void TWorkbook::EndMacro()
{
    m_undo->endMacro();
}

// The dependency graph and recalculation.

void TWorkbook::Register(int sheetId, int row, int col, const TCellFormula& f)
{
    const quint64 me = CellKey(sheetId, row, col);
    const TCodeView code = f.Code();
    if (code.Volatile)
        m_volatile.insert(me);
    // The cell is noted as a reader of each range its formula uses, so a later change inside the
    // range leads back to it.
    for (const TRange& r : code.Ranges)
        m_dependents.Add(me, r);
}

void TWorkbook::Unregister(int sheetId, int row, int col, const TCellFormula& f)
{
    const quint64 me = CellKey(sheetId, row, col);
    m_volatile.remove(me);
    // Takes the ranges from the formula being replaced, so it must be given the same formula that
    // was registered; otherwise entries would be left behind in the graph.
    for (const TRange& r : f.Code().Ranges)
        m_dependents.Remove(me, r);
}

template <class F>
void TWorkbook::ForEachDependent(quint64 gkey, F&& fn) const
{
    // A cell key holds the column in the low 14 bits, the row in the 20 bits above and the sheet
    // id from bit 34 on. That fits exactly 16 384 columns and 1 048 576 rows, and sorting keys
    // sorts by sheet, row and column.
    m_dependents.ForEach(int(gkey >> 34), int((gkey >> 14) & 0xFFFFF), int(gkey & 0x3FFF), fn);
}

void TWorkbook::PutCell(int sheetId, int row, int col, const std::optional<TCell>& cell, bool recalc)
{
    TSheet* s = SheetById(sheetId);
    if (!s || !OnSheet(row, col))
        return;
    const quint64 key = TSheet::Key(row, col);
    // While loading, the graph is built once at the end (EndLoad).
    if (auto it = s->Cells.find(key); it != s->Cells.end() && it->Formula && !m_loading)
        Unregister(sheetId, row, col, *it->Formula);
    // The old formula has left the graph by now, and the new one is registered before the
    // recalculation below, which finds what to compute through the graph.
    if (cell && !cell->IsEmpty()) {
        s->Cells.insert(key, *cell);
        if (cell->Formula && !m_loading)
            Register(sheetId, row, col, *cell->Formula);
    } else
        s->Cells.remove(key);
    // With automatic calculation off, the cell is only noted; Recalculate computes everything
    // later.
    if (recalc) {
        if (m_autoRecalc)
            RecalcDirty({CellKey(sheetId, row, col)}, false);
        else
            m_pending.push_back(CellKey(sheetId, row, col));
    }
    // Sent after the recalculation, so a view that reads the cell now gets its new value.
    if (!m_loading)
        emit CellsChanged(SheetIndexOfId(sheetId), TRange{sheetId, row, col, row, col});
}

void TWorkbook::EvaluateCell(quint64 gkey, TCell& cell, TErrorCode forced)
{
    if (!cell.Formula)
        return;
    if (forced != TErrorCode::None) {
        cell.Value = TValue::FromError(forced);
        return;
    }
    // A function the engine does not compute: the cell keeps the value its
    // file gave the formula (a formula typed or moved here has none and
    // gives #NAME?).
    if (cell.Formula->Code().CallsUnknown && !cell.Value.IsEmpty())
        return;
    // The evaluator is told which cell it computes for; the parts are taken out of the key again.
    m_eval->Sheet = int(gkey >> 34);
    m_eval->Row = int((gkey >> 14) & 0xFFFFF);
    m_eval->Col = int(gkey & 0x3FFF);
    ++m_eval->Work.Evaluated;
    TValue v = Evaluate(cell.Formula->Code(), *m_eval);
    // A formula that yields nothing, such as a reference to an empty cell, shows 0 instead of an
    // empty cell.
    if (v.IsEmpty())
        v = TValue::FromNumber(0);
    cell.Value = std::move(v);
}

void TWorkbook::RecalcDirty(std::vector<quint64> seeds, bool all)
{
    // The formula cells to compute (every one, or those reachable from the
    // changed cells and the volatile ones), each with its cell and the
    // formula cells that read it; each cell's readers are looked up once.
    // The cells do not move while the recalculation runs (no cell is added
    // or removed), so each is found once.
    std::vector<quint64> nodes;
    std::vector<TCell*> cells;
    std::vector<int> edges;      // the readers of node i: edges[offsets[i] .. offsets[i + 1])
    std::vector<size_t> offsets; // of the nodes whose readers are known
    auto cellOf = [this](quint64 k) -> TCell* {
        TSheet* s = SheetById(int(k >> 34));
        if (!s)
            return nullptr;
        const auto it = s->Cells.find(TSheet::Key(int((k >> 14) & 0xFFFFF), int(k & 0x3FFF)));
        return it == s->Cells.end() ? nullptr : &it.value();
    };
    // Only sizes the table; it grows when more cells turn out to be affected.
    size_t expected = seeds.size() + size_t(m_volatile.size());
    if (all) {
        // Every formula cell, by sheet, row and column.
        std::vector<std::pair<quint64, TCell*>> formulas;
        for (const auto& s : m_sheets)
            for (auto it = s->Cells.begin(); it != s->Cells.end(); ++it)
                if (it->Formula)
                    formulas.emplace_back(CellKey(s->Id, TSheet::RowOf(it.key()), TSheet::ColOf(it.key())), &it.value());
        std::sort(formulas.begin(), formulas.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        nodes.reserve(formulas.size());
        cells.reserve(formulas.size());
        for (const auto& [key, cell] : formulas) {
            nodes.push_back(key);
            cells.push_back(cell);
        }
        expected = nodes.size();
    }
    TKeyPlaces index(expected);
    auto add = [&](quint64 k) {
        // The place handed in is the end of nodes, where a new key is appended right after, so
        // table, nodes and cells stay in step.
        const auto [place, added] = index.Insert(k, int(nodes.size()));
        if (added) {
            nodes.push_back(k);
            cells.push_back(cellOf(k));
        }
        return place;
    };
    if (all) {
        for (size_t i = 0; i < nodes.size(); ++i)
            index.Insert(nodes[i], int(i));
    } else {
        for (quint64 v : m_volatile)
            seeds.push_back(v);
        for (quint64 k : seeds) {
            // A changed cell with a formula has to be computed itself. One with a plain value is
            // already right, so only its readers are listed.
            const TCell* c = cellOf(k);
            if (c && c->Formula)
                add(k);
            else
                ForEachDependent(k, add);
        }
    }
    // Breadth first: node i's readers join the list behind it.
    offsets.reserve(nodes.size() + 1);
    edges.reserve(nodes.size());
    // The list can grow while it is walked, so its size is read again in each round; this is how
    // readers of readers are reached. A reader listed twice does no harm: it is counted twice
    // below and also released twice.
    for (size_t i = 0; i < nodes.size(); ++i) {
        offsets.push_back(edges.size());
        ForEachDependent(nodes[i], [&](quint64 d) {
            if (all) {
                if (const int place = index.Find(d); place >= 0) // else a registration of a cell that holds no formula
                    edges.push_back(place);
            } else
                edges.push_back(add(d));
        });
    }
    offsets.push_back(edges.size());
    const size_t n = nodes.size();
    if (n == 0)
        return;
    // Counts for each cell how many of its listed inputs are still to be computed. If A1 changes,
    // B1 is =A1*2 and C1 is =A1+B1, then B1 has 0 and C1 has 1, so B1 is computed first and
    // releases C1.
    std::vector<int> indegree(n, 0);
    for (int e : edges)
        ++indegree[size_t(e)];
    // Of the cells ready, the first by sheet, row and column: running totals
    // down a column come from the top, each adding its row to the total
    // above it. The cells are walked in that order; one that becomes ready
    // after the walk has passed it waits in a heap (every cell in the heap
    // comes before the walk's next one).
    std::vector<int> byRank(n), rank;
    for (size_t i = 0; i < n; ++i)
        byRank[i] = int(i);
    // The full list is in that order already, and so is often that of an
    // edit (the cells below it down a chain).
    const bool inOrder = all || std::is_sorted(nodes.begin(), nodes.end());
    if (!inOrder) {
        std::sort(byRank.begin(), byRank.end(), [&nodes](int x, int y) { return nodes[size_t(x)] < nodes[size_t(y)]; });
        // The inverse of byRank: byRank gives the node at a rank, rank the rank of a node. It is
        // built only when the two differ.
        rank.resize(n);
        for (size_t r = 0; r < n; ++r)
            rank[size_t(byRank[r])] = int(r);
    }
    const auto rankOf = [&](int i) { return inOrder ? i : rank[size_t(i)]; };
    std::vector<int> passed; // ranks, a heap with the first on top
    // The standard heap puts the greatest on top; with greater as its comparison the lowest rank
    // comes first.
    const std::greater<int> later;
    size_t walk = 0, done = 0;
    m_eval->ForgetTotals();
    for (;;) {
        int i;
        if (!passed.empty()) {
            std::pop_heap(passed.begin(), passed.end(), later);
            i = byRank[size_t(passed.back())];
            passed.pop_back();
        } else {
            // Cells that still wait are passed over. They come back through the heap when their
            // last input is done, or stay behind if they hang on a circle.
            while (walk < n && indegree[size_t(byRank[walk])] != 0)
                ++walk;
            // The heap is empty here too, so nothing is ready any more and nothing can become
            // ready.
            if (walk == n)
                break;
            i = byRank[walk++];
        }
        // A listed key may have no cell; it is not computed, but it still releases its readers.
        if (TCell* c = cells[size_t(i)])
            EvaluateCell(nodes[size_t(i)], *c);
        ++done;
        for (size_t e = offsets[size_t(i)]; e < offsets[size_t(i) + 1]; ++e)
            if (--indegree[size_t(edges[e])] == 0) {
                const int r = rankOf(edges[e]);
                // Only a cell the walk has passed goes into the heap; one further on will be found
                // by the walk itself.
                if (size_t(r) < walk) {
                    passed.push_back(r);
                    std::push_heap(passed.begin(), passed.end(), later);
                }
            }
    }
    m_eval->ForgetTotals();
    // Fewer done than listed means that some cells were never released, which happens only through
    // a circle.
    if (done < n)
        for (size_t i = 0; i < n; ++i)
            if (indegree[i] > 0 && cells[i])
                EvaluateCell(nodes[i], *cells[i], TErrorCode::Circular); // on or behind a circle
    if (all) {
        for (size_t i = 0; i < m_sheets.size(); ++i)
            emit CellsChanged(int(i), WholeSheet(m_sheets[i]->Id));
        return;
    }
    // Each column tells the rows of the cells computed in it (a view paints
    // those again, not the whole sheet).
    std::map<std::pair<int, int>, TRange> computed; // by sheet id and column
    for (size_t i = 0; i < n; ++i) {
        if (!cells[i])
            continue;
        const int sheetId = int(nodes[i] >> 34), row = int((nodes[i] >> 14) & 0xFFFFF), col = int(nodes[i] & 0x3FFF);
        // The first cell of a column makes its range, and later ones widen it: computed cells in
        // rows 3 and 90 give one signal for rows 3 to 90. Changed cells without a formula are not
        // listed here; PutCell tells of them.
        const auto [it, added] = computed.try_emplace({sheetId, col}, TRange{sheetId, row, col, row, col});
        it->second.Top = std::min(it->second.Top, row);
        it->second.Bottom = std::max(it->second.Bottom, row);
    }
    for (const auto& [at, range] : computed)
        emit CellsChanged(SheetIndexOfId(at.first), range);
}

void TWorkbook::BeginLoad()
{
    // Until EndLoad the graph does not know the new formulas and no view hears of the cells, so
    // the two calls belong together.
    m_loading = true;
}

void TWorkbook::ReserveCells(int sheet, qsizetype n)
{
    if (sheet >= 0 && sheet < SheetCount() && n > 0) {
        TSheet& s = *m_sheets[size_t(sheet)];
        // Makes room for n more cells, which spares the hash growing step by step during a large
        // load.
        s.Cells.reserve(s.Cells.size() + n);
    }
}

void TWorkbook::EndLoad(bool keepValues)
{
    m_loading = false;
    // The formulas were compiled as they came; again only when names they
    // may use were defined after them.
    RebuildAll(!keepValues, m_loadRecompile);
    m_loadRecompile = false;
    // Swapped out, so the list is empty for the next load even when all values are computed
    // anyway.
    std::vector<quint64> uncalculated;
    std::swap(uncalculated, m_uncalculated);
    // The loaded values stay; only the formulas that came without one are computed, along with
    // their readers and the volatile cells.
    if (keepValues && !uncalculated.empty())
        RecalcDirty(std::move(uncalculated), false);
    // A load cannot be undone: the history starts empty after it.
    m_undo->clear();
    emit LayoutChanged();
}

void TWorkbook::RebuildAll(bool recalc, bool recompile)
{
    // Graph and volatile set are derived from the cells alone, so they are emptied and filled
    // again instead of being corrected piece by piece.
    m_dependents.Clear();
    m_volatile.clear();
    m_pending.clear();
    // The ranges are counted first, so that the graph can reserve its room once.
    qsizetype ranges = 0;
    for (const auto& s : m_sheets)
        for (const TCell& c : std::as_const(s->Cells))
            if (c.Formula)
                ranges += qsizetype(c.Formula->Code().Ranges.size());
    m_dependents.Reserve(ranges);
    for (auto& s : m_sheets)
        for (auto it = s->Cells.begin(); it != s->Cells.end(); ++it)
            if (it->Formula) {
                if (recompile) {
                    TCompiled& code = CompiledScratch();
                    Compile(it->Formula->Tokens(), s->Id, *this, code);
                    // Only the compiled code is new. Make copies the tokens out of the old block
                    // before the assignment lets go of it.
                    it->Formula = TCellFormula::Make(*it->Formula, code);
                }
                Register(s->Id, TSheet::RowOf(it.key()), TSheet::ColOf(it.key()), *it->Formula);
            }
    if (recalc && m_autoRecalc)
        RecalcDirty({}, true);
}

void TWorkbook::SetAutoRecalc(bool on)
{
    // Sets the switch and computes nothing: cells changed while it was off keep their old results
    // until a recalculation reaches them.
    m_autoRecalc = on;
}

const TWorkbook::TWork& TWorkbook::Work() const
{
    return m_eval->Work;
}

void TWorkbook::ResetWork()
{
    // The counts add up over all recalculations until this sets them back to zero.
    m_eval->Work = {};
}

void TWorkbook::Recalculate()
{
    // Everything is computed below, the noted cells included, so the list can go. This works with
    // automatic calculation off as well.
    m_pending.clear();
    RecalcDirty({}, true);
}

} // namespace Sheet
