/*
 * Takes formula text apart into tokens, writes tokens back as text, packs them into bytes and
 * compiles them into postfix code. Text goes through Tokenize first, and the token list is the
 * form the rest works on. TokensToText and Compile read the list, ShiftTokens, AdjustTokens and
 * DropSheetTokens change its references in place, and PackTokens with UnpackTokens store and
 * restore it. Compiled code holds copies of the positions, so it does not follow a later change to
 * the tokens and Compile has to run again. A reference that loses its target becomes an error
 * token, and the formula around it stays usable.
 */
#include "archive/spreadsheet/SheetFormula.h"

#include "archive/spreadsheet/SheetFunctions.h"

#include <QRegularExpression>
#include <bit>
#include <cmath>
#include <cstring>

namespace Sheet {

// Rows count from 0 inside and from 1 in the text: row 2 with rowAbs ends in "$3". ParseA1 takes
// the 1 off again.
QString CellName(int row, int col, bool rowAbs, bool colAbs)
{
    return (colAbs ? QStringLiteral("$") : QString()) + ColumnName(col) + (rowAbs ? QStringLiteral("$") : QString())
           + QString::number(row + 1);
}

namespace {

// The set is wide enough that "$B$3" and "R[1]C" each come out as one word. "-" is missing because
// it is an operator; wordEnd in Tokenize admits it for offsets.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
           || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\');
}

// A1 reference: "$B$3"; false when the word is none.
bool ParseA1(const QString& w, TRef& ref)
{
    qint64 row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
    // The numbers are still counted from 1 here, and the range check comes before the narrowing to
    // int below. ref stays untouched when the word is refused.
    if (!ScanCellName(w, row, col, rowAbs, colAbs) || row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
        return false;
    ref = {int(row - 1), int(col - 1), rowAbs, colAbs};
    return true;
}

// R1C1 reference at (row, col): "R3C2", "R[1]C[-1]", "RC".
bool ParseR1C1(const QString& w, int row, int col, TRef& ref)
{
    // Groups 1 and 3 are absolute row and column, groups 2 and 4 the offsets in brackets. At most
    // one group of each pair is filled, and neither for a bare "R" or "C".
    static const QRegularExpression rc(
        QStringLiteral("^[Rr](?:([0-9]+)|\\[(-?[0-9]+)\\])?[Cc](?:([0-9]+)|\\[(-?[0-9]+)\\])?$"));
    const auto m = rc.match(w);
    if (!m.hasMatch())
        return false;
    // Built in a local, so that ref keeps its value when the range check fails. An empty offset
    // group converts to 0, which makes "RC" the cell itself; at row 4, "R[-1]C" gives row 3.
    TRef r;
    if (!m.captured(1).isEmpty()) {
        r.Row = m.captured(1).toInt() - 1;
        r.RowAbs = true;
    } else
        r.Row = row + m.captured(2).toInt();
    if (!m.captured(3).isEmpty()) {
        r.Col = m.captured(3).toInt() - 1;
        r.ColAbs = true;
    } else
        r.Col = col + m.captured(4).toInt();
    if (r.Row < 0 || r.Row >= kMaxRows || r.Col < 0 || r.Col >= kMaxCols)
        return false;
    ref = r;
    return true;
}

// A1 is tried first and wins where a word could be read both ways. row and col matter to the R1C1
// form alone.
bool ParseRef(const QString& w, int row, int col, TRef& ref)
{
    return ParseA1(w, ref) || ParseR1C1(w, row, col, ref);
}

// A caption that reads as a reference, such as "R1C1", is quoted as well. Position (0, 0) is
// enough for that test, since captions with bracketed offsets already fail the pattern.
bool NeedsQuotes(const QString& caption)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_\\x{00C0}-\\x{024F}][A-Za-z0-9_.\\x{00C0}-\\x{024F}]*$"));
    TRef dummy;
    return !plain.match(caption).hasMatch() || ParseRef(caption, 0, 0, dummy);
}

QString SheetPrefix(const QString& caption)
{
    if (!NeedsQuotes(caption))
        return caption + QLatin1Char('!');
    QString q = caption;
    // A quote inside the caption is doubled, which Tokenize undoes: It's becomes 'It''s'!.
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QStringLiteral("'!");
}

// The texts of the operators, shared by every token.
constexpr int kOperatorCount = 13;
// The order is fixed by two users: Operator returns the first ten by their place in its character
// string and the last three by number, and PackTokens stores the index as the operator's byte.
const QString* OperatorTexts()
{
    static const QString ops[kOperatorCount] = {
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),  QStringLiteral("/"),  QStringLiteral("^"),
        QStringLiteral("&"), QStringLiteral("="), QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("%"),
        QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return ops;
}

// The operator at text[i] (i moved behind it), null when there is none.
const QString* Operator(const QString& text, int& i)
{
    const QString* ops = OperatorTexts();
    const qsizetype at = QStringView(u"+-*/^&=<>%").indexOf(text[i]);
    // i has not moved yet, so the caller can go on to read the same character as a word.
    if (at < 0)
        return nullptr;
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    ++i;
    // Index 7 is "<" and 8 is ">". The two-character operators are tested before the single ones,
    // else "<=" would come out as "<" followed by "=".
    if (at == 7 && (next == QLatin1Char('>') || next == QLatin1Char('='))) {
        ++i;
        return &ops[next == QLatin1Char('>') ? 10 : 11];
    }
    if (at == 8 && next == QLatin1Char('=')) {
        ++i;
        return &ops[12];
    }
    return &ops[at];
}

} // namespace

// Reads the text from left to right, one token per round. row and col are the formula's own cell
// and turn R1C1 offsets into positions at once, so tokens hold positions and no offsets. On
// failure error gets a short word for the part that could not be read, and tokens keeps what was
// read before it.
bool Tokenize(const QString& text, int row, int col, TDialect dialect, const TFormulaContext& context,
              TTokens& tokens, QString* error)
{
    tokens.clear();
    // The dialect decides what a comma is: "1,5" is one number in the Ui dialect, but two numbers
    // with a separator between them in the other.
    const QChar sep = dialect == TDialect::Ui ? QLatin1Char(';') : QLatin1Char(',');
    const QChar dec = dialect == TDialect::Ui ? QLatin1Char(',') : QLatin1Char('.');
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const int n = int(text.size());
    tokens.reserve(n / 2 + 1); // a token takes a character, most of them two or more
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        TToken t;
        // A number may start with its decimal sign, but only with a digit right behind it; ",5" in
        // the Ui dialect is 0.5.
        if (c.isDigit() || (c == dec && i + 1 < n && text[i + 1].isDigit())) {
            QString num;
            while (i < n && text[i].isDigit())
                num += text[i++];
            if (i < n && text[i] == dec) {
                num += QLatin1Char('.');
                ++i;
                while (i < n && text[i].isDigit())
                    num += text[i++];
            }
            // The exponent is read ahead with j and taken only when it has a digit. In "1E+" i
            // stays on the "E", and the letter check below refuses the text.
            if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
                int j = i + 1;
                QString exp = QStringLiteral("e");
                if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
                    exp += text[j++];
                if (j < n && text[j].isDigit()) {
                    while (j < n && text[j].isDigit())
                        exp += text[j++];
                    num += exp;
                    i = j;
                }
            }
            // A number followed by letters or ":" is a reference ("1:1" is not supported).
            if (i < n && (text[i].isLetter() || text[i] == QLatin1Char('_')))
                return fail(QStringLiteral("number"));
            t.Kind = TToken::TKind::Number;
            t.Number = num.toDouble();
            tokens << t;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                // A doubled quote stands for one quote in the text, a single one ends it: "a""b"
                // gives a"b.
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                s += text[i++];
            }
            if (!closed)
                return fail(QStringLiteral("text"));
            t.Kind = TToken::TKind::Text;
            t.Text = s;
            tokens << t;
            continue;
        }
        // Takes letters, digits and "/", then at most one "!" or "?", which covers "#N/A",
        // "#DIV/0!" and "#NAME?" alike. A spelling that ErrorFromText does not know fails the
        // whole formula.
        if (c == QLatin1Char('#')) {
            int j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('/')))
                ++j;
            if (j < n && (text[j] == QLatin1Char('!') || text[j] == QLatin1Char('?')))
                ++j;
            const TErrorCode e = ErrorFromText(text.mid(i, j - i));
            if (e == TErrorCode::None)
                return fail(QStringLiteral("error"));
            t.Kind = TToken::TKind::Error;
            t.Error = e;
            tokens << t;
            i = j;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == sep) {
            t.Kind = c == QLatin1Char('(') ? TToken::TKind::Open
                   : c == QLatin1Char(')') ? TToken::TKind::Close
                                           : TToken::TKind::Sep;
            tokens << t;
            ++i;
            continue;
        }
        // Operator has already moved i behind the operator, so there is no step forward here.
        if (const QString* op = Operator(text, i)) {
            t.Kind = TToken::TKind::Op;
            t.Text = *op;
            tokens << t;
            continue;
        }
        // A word: a reference, a sheet prefix, a function, a name, TRUE/FALSE.
        bool sheetGiven = false;
        // A negative id together with sheetGiven means the caption belongs to no sheet; the
        // reference then turns into an error further down.
        int sheetId = -1;
        QString word;
        // A caption in quotes has to be followed directly by "!". Doubled quotes inside it stand
        // for one, the reverse of SheetPrefix.
        if (c == QLatin1Char('\'')) {
            QString caption;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                        caption += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                caption += text[j++];
            }
            if (!closed || j >= n || text[j] != QLatin1Char('!'))
                return fail(QStringLiteral("sheet"));
            i = j + 1;
            sheetGiven = true;
            sheetId = context.SheetIdOf(caption);
        } else if (!IsWordChar(c)) {
            return fail(QStringLiteral("character"));
        }
        // A word; "-" only right after "[" (R1C1 offsets such as R[-1]C).
        auto wordEnd = [&](int from) {
            int e = from;
            while (e < n && (IsWordChar(text[e]) || (text[e] == QLatin1Char('-') && e > from && text[e - 1] == QLatin1Char('['))))
                ++e;
            return e;
        };
        int j = wordEnd(i);
        word = text.mid(i, j - i);
        // The word just read was a sheet's caption, so the word behind the "!" takes its place.
        // After a quoted caption sheetGiven is already set, and no second prefix is accepted.
        if (!sheetGiven && j < n && text[j] == QLatin1Char('!')) {
            sheetGiven = true;
            sheetId = context.SheetIdOf(word);
            i = j + 1;
            j = wordEnd(i);
            word = text.mid(i, j - i);
        }
        // Reached when nothing usable follows a prefix, as in "Data!" or "Data!+1".
        if (word.isEmpty())
            return fail(QStringLiteral("word"));
        i = j;
        int k0 = i;
        while (k0 < n && text[k0].isSpace())
            ++k0;
        // Calls are told apart before references, because a function's name can have the form of a
        // cell: "LOG10(" is a call, "LOG10" without the bracket may be a cell. Blanks before the
        // bracket are allowed.
        const bool call = !sheetGiven && k0 < n && text[k0] == QLatin1Char('(');
        TRef a;
        if (!call && ParseRef(word, row, col, a)) {
            t.Kind = TToken::TKind::Ref;
            t.A = a;
            t.SheetGiven = sheetGiven;
            t.Sheet = sheetId;
            // The ":" and the second corner must follow without blanks. The second corner has no
            // prefix of its own and lies on the first one's sheet.
            if (i < n && text[i] == QLatin1Char(':')) {
                const int k = wordEnd(i + 1);
                TRef b;
                if (!ParseRef(text.mid(i + 1, k - i - 1), row, col, b))
                    return fail(QStringLiteral("range"));
                t.Kind = TToken::TKind::Range;
                // Corners ordered: top-left and bottom-right.
                TRef tl = a, br = b;
                // Rows and columns are ordered separately, and each "$" flag travels with its own
                // coordinate: "$A3:B$1" becomes "$A$1:B3". AdjustTokens relies on A being the
                // upper left corner.
                if (b.Row < a.Row) {
                    tl.Row = b.Row; tl.RowAbs = b.RowAbs;
                    br.Row = a.Row; br.RowAbs = a.RowAbs;
                }
                if (b.Col < a.Col) {
                    tl.Col = b.Col; tl.ColAbs = b.ColAbs;
                    br.Col = a.Col; br.ColAbs = a.ColAbs;
                }
                t.A = tl;
                t.B = br;
                i = k;
            }
            // An unknown sheet does not fail the formula. The reference becomes a #REF! token, and
            // its caption and position are gone for good.
            if (sheetGiven && sheetId < 0) {
                t = TToken();
                t.Kind = TToken::TKind::Error;
                t.Error = TErrorCode::Ref;
            }
            tokens << t;
            continue;
        }
        // Behind a sheet prefix only a reference is accepted, so a name or function there ends in
        // failure.
        if (sheetGiven)
            return fail(QStringLiteral("reference"));
        // Function names are kept in capitals, so "sum(" is written back as "SUM(". Other names
        // keep the spelling they were typed in.
        if (call) {
            t.Kind = TToken::TKind::Func;
            t.Text = word.toUpper();
        } else if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                   || word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            // Reached only without a bracket behind the word; "TRUE(" is a function token. The
            // value sits in Number as 1 or 0.
            t.Kind = TToken::TKind::Bool;
            t.Number = word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        } else {
            t.Kind = TToken::TKind::Name;
            t.Text = word;
        }
        tokens << t;
    }
    // Text that is empty or all blanks ends here, so a successful call leaves at least one token.
    if (tokens.isEmpty())
        return fail(QStringLiteral("empty"));
    return true;
}

// Rebuilds the text from the tokens alone: blanks are lost and references typed as R1C1 come out
// as A1. Tokens read from "sum( A1 ; B2 )" in the Ui dialect give "SUM(A1;B2)" there and
// "SUM(A1,B2)" in the other.
QString TokensToText(const TTokens& tokens, TDialect dialect, const TFormulaContext& context)
{
    QString s;
    const QChar sep = dialect == TDialect::Ui ? QLatin1Char(';') : QLatin1Char(',');
    for (const TToken& t : tokens) {
        switch (t.Kind) {
        case TToken::TKind::Number:
            s += NumberToText(t.Number, dialect == TDialect::Ui ? QLatin1Char(',') : QLatin1Char('.'));
            break;
        case TToken::TKind::Text: {
            QString q = t.Text;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            s += QLatin1Char('"') + q + QLatin1Char('"');
            break;
        }
        case TToken::TKind::Bool: s += t.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
        case TToken::TKind::Error: s += ErrorText(t.Error); break;
        case TToken::TKind::Ref:
        case TToken::TKind::Range:
            // The prefix is written only where the text had one. The caption is looked up by id
            // now, so a renamed sheet shows its current name.
            if (t.SheetGiven)
                s += SheetPrefix(context.SheetCaptionOf(t.Sheet));
            s += CellName(t.A.Row, t.A.Col, t.A.RowAbs, t.A.ColAbs);
            if (t.Kind == TToken::TKind::Range)
                s += QLatin1Char(':') + CellName(t.B.Row, t.B.Col, t.B.RowAbs, t.B.ColAbs);
            break;
        case TToken::TKind::Name:
        case TToken::TKind::Func:
        case TToken::TKind::Op: s += t.Text; break;
        case TToken::TKind::Open: s += QLatin1Char('('); break;
        case TToken::TKind::Close: s += QLatin1Char(')'); break;
        case TToken::TKind::Sep: s += sep; break;
        }
    }
    return s;
}

namespace {

// A packed token: a byte of its kind (low four bits) with flags, a byte of
// the form of its text and number with flags, then the fields that differ
// from a fresh token's, whole numbers as variable-length integers.
enum : quint8 { kHasError = 0x10, kSheetGiven = 0x20, kHasSheet = 0x40, kHasA = 0x80 };
// The two lowest bits are one number, read through kTextMask, and not separate flags. The other
// bits must stay clear of them.
enum : quint8 { kTextMask = 0x03, kNumberWhole = 0x04, kNumberRaw = 0x08, kHasB = 0x10 };
enum : quint8 { kTextNone = 0, kTextOperator = 1, kTextFunction = 2, kTextLiteral = 3 };

// The names of the functions, shared by every unpacked token.
const QStringList& FunctionTexts()
{
    static const QStringList names = FunctionNames();
    return names;
}

// Moves the sign into the lowest bit, so that small numbers of either sign stay short as a varint:
// 0, -1, 1, -2 become 0, 1, 2, 3.
quint64 Zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

// The reverse of Zigzag: 3 gives 1 with all bits flipped, which is -2.
qint64 Unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// Seven bits to a byte, the lowest first; the high bit says that another byte follows. 300 is
// written as 0xAC 0x02, and 0 still takes one byte.
void PutVarint(QByteArray& out, quint64 v)
{
    while (v >= 0x80) {
        out.append(char(quint8(v) | 0x80));
        v >>= 7;
    }
    out.append(char(quint8(v)));
}

// The "$" flag goes into the lowest bit below the zigzag number. "B$3" has row 2 with the flag, (4
// << 1) | 1 = 9, and column 1 without it, 2 << 1 = 4: two bytes in all.
void PutRef(QByteArray& out, const TRef& r)
{
    PutVarint(out, Zigzag(r.Row) << 1 | quint64(r.RowAbs));
    PutVarint(out, Zigzag(r.Col) << 1 | quint64(r.ColAbs));
}

// Such a reference is left out of the packed form, and unpacking relies on a default TRef having
// these same values. A plain "A1" is one of them and costs no bytes.
bool IsFreshRef(const TRef& r)
{
    return r.Row == 0 && r.Col == 0 && !r.RowAbs && !r.ColAbs;
}

// Walks once through bytes written by PackTokens. It knows no length, so the data must be complete
// and must outlive the reader, and the reads must come in the order of the writes.
class TPackReader {
public:
    explicit TPackReader(const char* data) : m_p(data) {}
    quint8 Byte() { return quint8(*m_p++); }
    quint64 Varint()
    {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 b = Byte();
            // The first byte holds the lowest bits, so each further one lands seven places higher.
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    TRef Ref()
    {
        TRef r;
        // Declarators in one declaration are evaluated from left to right, so the row is read
        // before the column, as PutRef wrote them.
        const quint64 row = Varint(), col = Varint();
        r.Row = int(Unzigzag(row >> 1));
        r.RowAbs = row & 1;
        r.Col = int(Unzigzag(col >> 1));
        r.ColAbs = col & 1;
        return r;
    }
    void Raw(void* to, size_t n)
    {
        // Copied bytewise because a number or text can start at any address in the packed data.
        std::memcpy(to, m_p, n);
        m_p += n;
    }

private:
    const char* m_p;
};

} // namespace

// Writes the token count, then for each token its two flag bytes and the fields they announce. The
// order of the fields has to match UnpackTokens exactly, as nothing in the data marks where one
// begins.
void PackTokens(const TTokens& tokens, QByteArray& out)
{
    const QString* ops = OperatorTexts();
    // Emptied with resize and not clear, so that a buffer used again can keep its room.
    out.resize(0);
    PutVarint(out, quint64(tokens.size()));
    for (const TToken& t : tokens) {
        // The kind shares its byte with the flags, so its values have to stay below 16.
        quint8 a = quint8(t.Kind), b = 0;
        if (t.Error != TErrorCode::None)
            a |= kHasError;
        if (t.SheetGiven)
            a |= kSheetGiven;
        // -1 is left out, so it has to be the Sheet value of a default token.
        if (t.Sheet != -1)
            a |= kHasSheet;
        if (!IsFreshRef(t.A))
            a |= kHasA;
        if (!IsFreshRef(t.B))
            b |= kHasB;
        // Compares the bits, not the value: 0.0 is left out, while -0.0 equals 0 but has its sign
        // bit set and goes raw to keep it. Whole numbers below 2^31 in size become varints, 5
        // taking one byte in place of eight. Fractions, infinities and NaN go raw.
        if (std::bit_cast<quint64>(t.Number) != 0)
            b |= std::trunc(t.Number) == t.Number && std::fabs(t.Number) < 2147483648.0 && t.Number != 0 ? kNumberWhole
                                                                                                          : kNumberRaw;
        int op = -1, fn = -1;
        // A null text writes nothing and is null again after unpacking. Any other text is stored
        // as an operator index, a function index or its characters.
        if (!t.Text.isNull()) {
            if (t.Kind == TToken::TKind::Op)
                for (int i = 0; i < kOperatorCount && op < 0; ++i)
                    if (t.Text == ops[i])
                        op = i;
            if (t.Kind == TToken::TKind::Func) {
                fn = FunctionIndex(t.Text);
                // The index may replace the name only if the list's spelling is exactly the
                // token's; otherwise unpacking would change the text. Unknown functions are stored
                // as literals too.
                if (fn >= 0 && FunctionTexts()[fn] != t.Text)
                    fn = -1;
            }
            b |= op >= 0 ? kTextOperator : fn >= 0 ? kTextFunction : kTextLiteral;
        }
        out.append(char(a));
        out.append(char(b));
        if (a & kHasError)
            out.append(char(t.Error));
        if (a & kHasSheet)
            PutVarint(out, Zigzag(t.Sheet));
        // Raw numbers, like the characters below, are stored in the machine's own byte order.
        if (b & kNumberWhole)
            PutVarint(out, Zigzag(qint64(t.Number)));
        else if (b & kNumberRaw)
            out.append(reinterpret_cast<const char*>(&t.Number), sizeof t.Number);
        switch (b & kTextMask) {
        case kTextOperator: out.append(char(op)); break;
        case kTextFunction: PutVarint(out, quint64(fn)); break;
        case kTextLiteral:
            // The length counts QChars, not bytes.
            PutVarint(out, quint64(t.Text.size()));
            out.append(reinterpret_cast<const char*>(t.Text.constData()), t.Text.size() * qsizetype(sizeof(QChar)));
            break;
        default: break;
        }
        if (a & kHasA)
            PutRef(out, t.A);
        if (b & kHasB)
            PutRef(out, t.B);
    }
}

// Reads back what PackTokens wrote, field by field in the same order. Fields without a flag keep
// the values of a default token, and the operator and function tables must be those used for
// packing.
TTokens UnpackTokens(const char* packed)
{
    TTokens tokens;
    TPackReader in(packed);
    const qsizetype n = qsizetype(in.Varint());
    tokens.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        TToken t;
        const quint8 a = in.Byte(), b = in.Byte();
        t.Kind = TToken::TKind(a & 0x0F);
        if (a & kHasError)
            t.Error = TErrorCode(in.Byte());
        t.SheetGiven = a & kSheetGiven;
        if (a & kHasSheet)
            t.Sheet = int(Unzigzag(in.Varint()));
        if (b & kNumberWhole)
            t.Number = double(Unzigzag(in.Varint()));
        else if (b & kNumberRaw)
            in.Raw(&t.Number, sizeof t.Number);
        switch (b & kTextMask) {
        case kTextOperator: t.Text = OperatorTexts()[in.Byte()]; break;
        case kTextFunction: t.Text = FunctionTexts()[qsizetype(in.Varint())]; break;
        case kTextLiteral: {
            const qsizetype size = qsizetype(in.Varint());
            // Left uninitialized only until the next line fills all of its characters.
            t.Text = QString(size, Qt::Uninitialized);
            in.Raw(t.Text.data(), size_t(size) * sizeof(QChar));
            break;
        }
        default: break;
        }
        if (a & kHasA)
            t.A = in.Ref();
        if (b & kHasB)
            t.B = in.Ref();
        tokens.append(std::move(t));
    }
    return tokens;
}

namespace {

// Recursive descent over the tokens, writing postfix code.
class TParser {
public:
    // Tokens, context and output are held by reference and have to outlive the parser.
    TParser(const TTokens& t, int ownSheet, const TFormulaContext& c, TCompiled& o)
        : m_t(t), m_own(ownSheet), m_context(c), m_out(o)
    {
    }
    bool Run(QString* error)
    {
        // The lists keep their room (a caller may compile formula after
        // formula into the same lists).
        m_out.Code.clear();
        m_out.Consts.clear();
        m_out.Ranges.clear();
        m_out.Volatile = false;
        m_out.CallsUnknown = false;
        // The expression must also use up all tokens: "1 2" starts with a valid expression but is
        // a syntax error. After a failure the output holds the code written up to that point.
        const bool ok = Expression() && m_pos == m_t.size();
        if (!ok && error)
            *error = QStringLiteral("syntax");
        return ok;
    }

private:
    // Null at the end of the tokens, which the callers take as "nothing more" or as an error.
    const TToken* Peek() const { return m_pos < m_t.size() ? &m_t[m_pos] : nullptr; }
    bool IsOp(const char* op) const
    {
        const TToken* t = Peek();
        return t && t->Kind == TToken::TKind::Op && t->Text == QLatin1String(op);
    }
    // What index points to depends on the code: a constant, a range or a function.
    void Emit(TOp::TCode code, int index = 0, quint8 op = 0, quint16 argc = 0)
    {
        TOp o;
        o.Code = code;
        o.Index = index;
        o.Operator = op;
        o.Argc = argc;
        m_out.Code << o;
    }
    void Const(const TValue& v)
    {
        m_out.Consts << v;
        Emit(TOp::TCode::Const, int(m_out.Consts.size() - 1));
    }
    void Binary(TBinary op) { Emit(TOp::TCode::Binary, 0, op); }

    // The weakest binding level. Each level calls the next stronger one for its operands and
    // writes its operator after both, so "1+2*3" becomes 1, 2, 3, multiply, add. Comparisons group
    // from the left: "1<2=TRUE" compares the result of 1<2 with TRUE.
    bool Expression()
    {
        if (!Concat())
            return false;
        for (;;) {
            static const struct { const char* Text; TBinary Op; } cmp[] = {
                {"=", OpEq}, {"<>", OpNe}, {"<", OpLt}, {">", OpGt}, {"<=", OpLe}, {">=", OpGe}};
            bool found = false;
            // The order of the table does not matter, as IsOp compares a token's whole text and
            // "<" does not match "<=".
            for (const auto& c : cmp)
                if (IsOp(c.Text)) {
                    ++m_pos;
                    if (!Concat())
                        return false;
                    Binary(c.Op);
                    found = true;
                    break;
                }
            if (!found)
                return true;
        }
    }
    bool Concat()
    {
        if (!Additive())
            return false;
        while (IsOp("&")) {
            ++m_pos;
            if (!Additive())
                return false;
            Binary(OpConcat);
        }
        return true;
    }
    bool Additive()
    {
        if (!Multiplicative())
            return false;
        while (IsOp("+") || IsOp("-")) {
            // The sign is noted before m_pos moves on, since the code for it is written only after
            // the right operand.
            const bool add = IsOp("+");
            ++m_pos;
            if (!Multiplicative())
                return false;
            Binary(add ? OpAdd : OpSub);
        }
        return true;
    }
    bool Multiplicative()
    {
        if (!Power())
            return false;
        while (IsOp("*") || IsOp("/")) {
            const bool mul = IsOp("*");
            ++m_pos;
            if (!Power())
                return false;
            Binary(mul ? OpMul : OpDiv);
        }
        return true;
    }
    // Groups from the left, so "2^3^2" is (2^3)^2 = 64.
    bool Power()
    {
        if (!Unary())
            return false;
        while (IsOp("^")) {
            ++m_pos;
            if (!Unary())
                return false;
            Binary(OpPow);
        }
        return true;
    }
    // A sign binds more tightly than "^" because Power takes its operands from here: "-2^2" is
    // (-2)^2 = 4. The per cent sign binds tighter still and may be repeated.
    bool Unary()
    {
        if (IsOp("-") || IsOp("+")) {
            const bool neg = IsOp("-");
            ++m_pos;
            if (!Unary())
                return false;
            Emit(neg ? TOp::TCode::Neg : TOp::TCode::Plus);
            return true;
        }
        if (!Primary())
            return false;
        while (IsOp("%")) {
            ++m_pos;
            Emit(TOp::TCode::Percent);
        }
        return true;
    }
    void Target(const TRange& r, bool single)
    {
        m_out.Ranges << r;
        Emit(single ? TOp::TCode::Ref : TOp::TCode::Range, int(m_out.Ranges.size() - 1));
    }
    bool Primary()
    {
        const TToken* t = Peek();
        if (!t)
            return false;
        // The token is taken before its kind is known. Nothing steps back after a failure, as
        // false ends the whole parse.
        ++m_pos;
        switch (t->Kind) {
        case TToken::TKind::Number: Const(TValue::FromNumber(t->Number)); return true;
        case TToken::TKind::Text: Const(TValue::FromText(t->Text)); return true;
        case TToken::TKind::Bool: Const(TValue::FromBool(t->Number != 0)); return true;
        case TToken::TKind::Error: Const(TValue::FromError(t->Error)); return true;
        case TToken::TKind::Ref:
        case TToken::TKind::Range: {
            TRange r;
            // A reference without a prefix means the sheet the formula stands on.
            r.Sheet = t->SheetGiven ? t->Sheet : m_own;
            r.Top = t->A.Row;
            r.Left = t->A.Col;
            r.Bottom = t->Kind == TToken::TKind::Range ? t->B.Row : t->A.Row;
            r.Right = t->Kind == TToken::TKind::Range ? t->B.Col : t->A.Col;
            // A sheet without a caption no longer exists for the context. The formula still
            // compiles, with the error as a constant in the reference's place.
            if (r.Sheet < 0 || m_context.SheetCaptionOf(r.Sheet).isNull())
                Const(TValue::FromError(TErrorCode::Ref));
            else
                Target(r, t->Kind == TToken::TKind::Ref);
            return true;
        }
        case TToken::TKind::Name: {
            TRange r;
            // The name is resolved now and its range copied into the code, so a name changed later
            // takes effect only after compiling again. An unknown name becomes a constant error.
            if (m_context.ResolveName(t->Text, r))
                Target(r, r.Top == r.Bottom && r.Left == r.Right);
            else
                Const(TValue::FromError(TErrorCode::Name));
            return true;
        }
        case TToken::TKind::Func: {
            const int fn = FunctionIndex(t->Text);
            if (fn >= 0 && FunctionVolatile(fn))
                m_out.Volatile = true;
            // An unknown function is no syntax error: its call is written with the negative index
            // and the flag tells the caller.
            if (fn < 0)
                m_out.CallsUnknown = true;
            const TToken* open = Peek();
            if (!open || open->Kind != TToken::TKind::Open)
                return false;
            ++m_pos;
            int argc = 0;
            const TToken* next = Peek();
            // "F()" has no arguments at all, whereas "F(;)" has two empty ones.
            if (next && next->Kind == TToken::TKind::Close) {
                ++m_pos;
            } else {
                // An empty argument writes a placeholder without taking a token; the separator or
                // bracket behind it is read below. "IF(A1;;2)" so gives A1, a placeholder and 2,
                // with argc 3.
                for (;;) {
                    const TToken* a = Peek();
                    if (a && (a->Kind == TToken::TKind::Sep || a->Kind == TToken::TKind::Close))
                        Emit(TOp::TCode::Missing); // an empty argument
                    else if (!Expression())
                        return false;
                    ++argc;
                    const TToken* s = Peek();
                    if (!s)
                        return false;
                    ++m_pos;
                    if (s->Kind == TToken::TKind::Close)
                        break;
                    if (s->Kind != TToken::TKind::Sep)
                        return false;
                }
            }
            Emit(TOp::TCode::Call, fn, 0, quint16(argc));
            return true;
        }
        // Brackets write no code of their own, as the order of the postfix code already carries
        // the grouping.
        case TToken::TKind::Open: {
            if (!Expression())
                return false;
            const TToken* c = Peek();
            if (!c || c->Kind != TToken::TKind::Close)
                return false;
            ++m_pos;
            return true;
        }
        // A separator, closing bracket or binary operator where an operand should stand, as in
        // "1+*2".
        default: return false;
        }
    }

    const TTokens& m_t;
    int m_pos = 0;
    int m_own;
    const TFormulaContext& m_context;
    TCompiled& m_out;
};

// The token is reset first, so that no old position, sheet or flag stays behind in the error.
void MakeRefError(TToken& t)
{
    t = TToken();
    t.Kind = TToken::TKind::Error;
    t.Error = TErrorCode::Ref;
}

} // namespace

bool Compile(const TTokens& tokens, int ownSheet, const TFormulaContext& context, TCompiled& out, QString* error)
{
    return TParser(tokens, ownSheet, context, out).Run(error);
}

// Moves references as for a formula copied dRow down and dCol to the right. Parts with "$" stay:
// "A1+$B$2" moved by (1, 1) becomes "B2+$B$2".
void ShiftTokens(TTokens& tokens, int dRow, int dCol)
{
    for (TToken& t : tokens) {
        if (t.Kind != TToken::TKind::Ref && t.Kind != TToken::TKind::Range)
            continue;
        auto move = [&](TRef& r) {
            if (!r.RowAbs)
                r.Row += dRow;
            if (!r.ColAbs)
                r.Col += dCol;
            return r.Row >= 0 && r.Row < kMaxRows && r.Col >= 0 && r.Col < kMaxCols;
        };
        // One corner outside the sheet is enough to turn the whole range into an error.
        bool ok = move(t.A);
        if (t.Kind == TToken::TKind::Range)
            ok = move(t.B) && ok;
        if (!ok)
            MakeRefError(t);
    }
}

// Follows rows or columns inserted (count above 0) or deleted (count below 0) at index on the
// given sheet. The "$" flags play no part here, since the cells themselves move. Returns whether a
// token changed.
bool AdjustTokens(TTokens& tokens, int ownSheet, int sheet, bool rows, int index, int count)
{
    bool changed = false;
    for (TToken& t : tokens) {
        if (t.Kind != TToken::TKind::Ref && t.Kind != TToken::TKind::Range)
            continue;
        // ownSheet is the sheet of the formula these tokens belong to, and stands in where the
        // reference has no prefix.
        if ((t.SheetGiven ? t.Sheet : ownSheet) != sheet)
            continue;
        auto pos = [rows](TRef& r) -> int& { return rows ? r.Row : r.Col; };
        if (count > 0) {
            for (TRef* r : {&t.A, &t.B}) {
                if (r == &t.B && t.Kind != TToken::TKind::Range)
                    break;
                // Each corner moves by itself, so a range grows when the insertion falls inside
                // it: two rows inserted at index 2 turn A2:A5 into A2:A7.
                if (pos(*r) >= index) {
                    pos(*r) += count;
                    changed = true;
                }
            }
            // A corner pushed over the sheet's edge has no cell any more.
            if (pos(t.A) >= (rows ? kMaxRows : kMaxCols) || (t.Kind == TToken::TKind::Range && pos(t.B) >= (rows ? kMaxRows : kMaxCols)))
                MakeRefError(t);
            continue;
        }
        const int del = -count, last = index + del - 1;
        if (t.Kind == TToken::TKind::Ref) {
            int& p = pos(t.A);
            if (p >= index && p <= last) {
                MakeRefError(t);
                changed = true;
            } else if (p > last) {
                p -= del;
                changed = true;
            }
            continue;
        }
        int& a = pos(t.A);
        int& b = pos(t.B);
        // Only a range deleted as a whole is lost. Handling it here also keeps the clipped corners
        // below in order.
        if (a >= index && b <= last) {
            MakeRefError(t);
            changed = true;
            continue;
        }
        // A corner inside the deleted part moves to the nearest remaining cell of the range.
        // Deleting rows 1 to 3 (counted from 0) from a range over rows 2 to 7 moves the start to 1
        // and the end to 7 - 3 = 4, which are the four rows left.
        const int na = a < index ? a : (a > last ? a - del : index);
        const int nb = b < index ? b : (b > last ? b - del : index - 1);
        if (na != a || nb != b) {
            a = na;
            b = nb;
            changed = true;
        }
    }
    return changed;
}

// Turns references with an explicit prefix to that sheet into errors. References without a prefix
// are left alone, as they belong to the formula's own sheet. Returns whether a token changed.
bool DropSheetTokens(TTokens& tokens, int sheetId)
{
    bool changed = false;
    for (TToken& t : tokens)
        if ((t.Kind == TToken::TKind::Ref || t.Kind == TToken::TKind::Range) && t.SheetGiven && t.Sheet == sheetId) {
            MakeRefError(t);
            changed = true;
        }
    return changed;
}

} // namespace Sheet
