#include "archive/spreadsheet/WorkbookFileParts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <zip.h>

namespace Sheet::FileParts {

void Fail(const QString& format, const QStringList& args)
{
    throw TWorkbookFileError(format, args);
}

QString CellPlace(const QString& caption, int row, int col)
{
    return caption + QLatin1Char('!') + CellName(row, col);
}

namespace {

// Counts the cell elements (<c ...> with any namespace prefix) that start in
// data[from, to); the bytes up to size may be looked at.
qint64 CountCellTags(const char* data, qsizetype from, qsizetype to, qsizetype size)
{
    qint64 n = 0;
    for (qsizetype i = from; i < to;) {
        const char* lt = static_cast<const char*>(std::memchr(data + i, '<', size_t(to - i)));
        if (!lt)
            break;
        qsizetype j = (lt - data) + 1;
        i = j;
        qsizetype name = j;
        while (j < size && j - name < 32 && data[j] != ':' && data[j] != ' ' && data[j] != '>' && data[j] != '/')
            ++j;
        if (j < size && data[j] == ':')
            name = ++j;
        if (name + 1 < size && data[name] == 'c') {
            const char e = data[name + 1];
            n += e == ' ' || e == '>' || e == '/' || e == '\t' || e == '\n' || e == '\r';
        }
    }
    return n;
}

// Finds, in the bytes of a part fed in order, the content of its element
// `local` (any prefix) and the byte ranges of it that each hold whole
// elements, about `piece` bytes each; keeps the bytes outside the content
// (the shell: the element then empty). The content cannot be split when the
// element is missing or empty, when a comment or CDATA before it could hide
// its name, or when its content is not a run of plain elements and text
// (comments, CDATA, processing instructions, tags that do not balance).
class TSplitScan {
public:
    TSplitScan(const char* local, qsizetype piece) : m_name(local), m_piece(piece) {}

    void Feed(const char* data, qsizetype n)
    {
        if (m_state == TState::Head) {
            m_shell.append(data, n);
            FindStart();
        } else if (m_state == TState::Tail) {
            m_shell.append(data, n);
        } else if (m_state != TState::Failed) {
            Scan(data, n);
        }
    }
    // After the last bytes: false when the content cannot be split.
    bool Split() const { return m_state == TState::Tail && !m_pieces.empty(); }
    QByteArray& Shell() { return m_shell; }
    const std::vector<std::pair<qint64, qint64>>& Pieces() const { return m_pieces; }

private:
    enum class TState { Head, Text, TagOpen, StartTag, EndTag, Tail, Failed };

    // The start tag of the element in the bytes so far (they are all kept
    // while it is looked for); the bytes behind it are the content's first.
    void FindStart()
    {
        const QByteArray& data = m_shell;
        for (qsizetype at = data.indexOf(m_name, m_searchFrom); at > 0; at = data.indexOf(m_name, at + 1)) {
            qsizetype lt = at - 1;
            if (data[lt] == ':')
                while (lt > 0 && data[lt] != '<' && data[lt] != '>' && data[lt] != ' ')
                    --lt;
            const qsizetype after = at + m_name.size();
            if (after >= data.size()) {
                m_searchFrom = at; // the next bytes tell
                return;
            }
            if (data[lt] != '<'
                || !(data[after] == '>' || data[after] == ' ' || data[after] == '\t' || data[after] == '\n'
                     || data[after] == '\r'))
                continue;
            const QByteArray before = QByteArray::fromRawData(data.constData(), lt);
            if (before.contains("<!--") || before.contains("<![CDATA[")) {
                m_state = TState::Failed;
                return;
            }
            const qsizetype gt = data.indexOf('>', after);
            if (gt < 0) {
                m_searchFrom = at;
                return;
            }
            if (data[gt - 1] == '/') {
                m_state = TState::Failed;
                return;
            }
            m_endTag = "</" + data.mid(lt + 1, after - lt - 1);
            const qsizetype start = gt + 1;
            const QByteArray rest = data.mid(start);
            m_shell.truncate(start);
            m_pos = m_pieceStart = start;
            m_state = TState::Text;
            Scan(rest.constData(), rest.size());
            return;
        }
        m_searchFrom = std::max<qsizetype>(0, data.size() - m_name.size());
    }

    // The content, tag by tag; a tag may run on into the next bytes.
    void Scan(const char* data, qsizetype n)
    {
        qsizetype i = 0;
        while (i < n && m_state != TState::Tail && m_state != TState::Failed) {
            switch (m_state) {
            case TState::Text: {
                const char* lt = static_cast<const char*>(std::memchr(data + i, '<', size_t(n - i)));
                if (!lt) {
                    i = n;
                    break;
                }
                i = lt - data;
                m_tagStart = m_pos + i;
                ++i;
                m_state = TState::TagOpen;
                break;
            }
            case TState::TagOpen:
                if (data[i] == '!' || data[i] == '?') {
                    m_state = TState::Failed;
                } else if (data[i] == '/') {
                    if (m_depth == 0)
                        m_tag = "</"; // the element's own end tag, which goes to the shell
                    ++i;
                    m_state = TState::EndTag;
                } else {
                    m_quote = 0;
                    m_last = 0;
                    m_state = TState::StartTag;
                }
                break;
            case TState::EndTag: {
                const char* gt = static_cast<const char*>(std::memchr(data + i, '>', size_t(n - i)));
                const qsizetype end = gt ? gt - data + 1 : n;
                if (m_depth == 0)
                    m_tag.append(data + i, end - i);
                i = end;
                if (!gt)
                    break;
                if (m_depth > 0) {
                    --m_depth;
                    m_state = TState::Text;
                    Boundary(m_pos + i);
                    break;
                }
                // The element's own end tag: the content ends before it.
                const QByteArray name = m_tag.chopped(1).trimmed();
                if (name != m_endTag) {
                    m_state = TState::Failed;
                    break;
                }
                if (m_pieceStart < m_tagStart)
                    m_pieces.emplace_back(m_pieceStart, m_tagStart);
                m_shell += m_tag;
                m_shell.append(data + i, n - i);
                i = n;
                m_state = TState::Tail;
                break;
            }
            case TState::StartTag: {
                // Its end is the first ">" outside quoted values.
                for (; i < n; ++i) {
                    const char c = data[i];
                    if (m_quote) {
                        if (c == m_quote)
                            m_quote = 0;
                    } else if (c == '"' || c == '\'') {
                        m_quote = c;
                    } else if (c == '>') {
                        break;
                    }
                    m_last = c;
                }
                if (i == n)
                    break;
                ++i;
                if (m_last != '/')
                    ++m_depth;
                m_state = TState::Text;
                Boundary(m_pos + i);
                break;
            }
            default: break;
            }
        }
        m_pos += n;
    }

    // A tag ended at the offset: a piece ends there when it is back at the
    // content's top level and has its size.
    void Boundary(qint64 at)
    {
        if (m_depth == 0 && at - m_pieceStart >= m_piece) {
            m_pieces.emplace_back(m_pieceStart, at);
            m_pieceStart = at;
        }
    }

    QByteArray m_name;
    qsizetype m_piece;
    TState m_state = TState::Head;
    QByteArray m_shell;
    qsizetype m_searchFrom = 0;
    QByteArray m_endTag; // "</" and the element's name as its start tag has it
    std::vector<std::pair<qint64, qint64>> m_pieces;
    qint64 m_pos = 0;        // the offset in the part of the bytes being scanned
    qint64 m_pieceStart = 0; // where the next piece begins
    qint64 m_tagStart = 0;   // where the tag being read begins
    QByteArray m_tag;        // the bytes of the element's end tag
    int m_depth = 0;
    char m_quote = 0, m_last = 0;
};

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

} // namespace

TSplitPart::~TSplitPart()
{
    if (m_file)
        zip_fclose(m_file);
}

void TSplitPart::Read(char* to, qint64 n)
{
    while (n > 0) {
        const zip_int64_t got = zip_fread(m_file, to, zip_uint64_t(n));
        if (got <= 0)
            Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {m_name});
        to += got;
        n -= got;
        m_at += got;
    }
}

bool TSplitPart::ParseNext(pugi::xml_document& doc)
{
    if (m_next >= m_pieces.size()) {
        if (m_file)
            zip_fclose(m_file);
        m_file = nullptr;
        return false;
    }
    if (!m_file) {
        m_file = zip_fopen(m_zip, m_name.toUtf8().constData(), 0);
        if (!m_file)
            Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {m_name});
        m_at = 0;
    }
    const auto [from, to] = m_pieces[m_next++];
    // The bytes before the first piece (the shell's) are passed over.
    while (m_at < from) {
        m_piece.resize(qsizetype(std::min<qint64>(from - m_at, 256 * 1024)));
        Read(m_piece.data(), m_piece.size());
    }
    m_piece.resize(qsizetype(to - from));
    Read(m_piece.data(), m_piece.size());
    if (!doc.load_buffer_inplace(m_piece.data(), size_t(m_piece.size()), kParseFlags | pugi::parse_fragment))
        Fail(QStringLiteral("Der Teil \"%s\" der Arbeitsmappe ist beschädigt."), {m_name});
    return true;
}

[[noreturn]] void FailTooManyCells()
{
    Fail(QStringLiteral("Die Arbeitsmappe ist zu groß: sie enthält mehr als %s gefüllte Zellen."),
         {QStringLiteral("2.000.000")});
}

[[noreturn]] void FailTooManyMerges()
{
    Fail(QStringLiteral("Die Arbeitsmappe ist zu groß: sie enthält mehr als %s verbundene Bereiche."),
         {QStringLiteral("10.000")});
}

TZip::TZip(const QString& fileName, TLoadReport* report) : m_report(report)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!m_zip)
        Fail(NotAWorkbookFormat(), {QFileInfo(fileName).fileName()});
}

TZip::~TZip()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool TZip::Has(const QString& name) const
{
    return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

zip_file_t* TZip::Open(const QString& name, bool counted, qint64& size)
{
    zip_stat_t st;
    const QByteArray n = name.toUtf8();
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Fail(QStringLiteral("Der Teil \"%s\" fehlt in der Arbeitsmappe."), {name});
    if (counted) {
        if (st.size > zip_uint64_t(kMaxPartBytes))
            Fail(QStringLiteral("Der Teil \"%s\" ist zu groß: entpackt mehr als 64 MB."), {name});
        if (m_inflated + qint64(st.size) > kMaxBookBytes)
            Fail(QStringLiteral("Die Arbeitsmappe ist zu groß: entpackt mehr als 128 MB."));
    }
    zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
    if (!f)
        Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {name});
    size = qint64(st.size);
    return f;
}

void TZip::Inflate(const QString& name, bool counted, TCellBudget* cells, QByteArray& data,
                   const std::function<void(const char*, qsizetype)>& fn)
{
    qint64 size = 0;
    zip_file_t* f = Open(name, counted, size);
    const bool whole = !fn;
    constexpr qsizetype kPiece = 256 * 1024, kLookAhead = 64;
    if (whole)
        data = QByteArray(qsizetype(size), Qt::Uninitialized);
    else if (data.size() < kPiece + kLookAhead)
        data = QByteArray(kPiece + kLookAhead, Qt::Uninitialized);
    qint64 got = 0;
    qsizetype at = 0, from = 0; // where the next bytes go; the first byte whose cells are not counted yet
    bool failed = false;
    try {
        while (got < size) {
            const qint64 want = std::min<qint64>(size - got, whole ? qint64(1) << 20 : kPiece);
            const zip_int64_t piece = zip_fread(f, data.data() + at, zip_uint64_t(want));
            if (piece <= 0) {
                failed = true;
                break;
            }
            got += piece;
            at += qsizetype(piece);
            if (counted) {
                m_inflated += piece;
                if (m_report)
                    m_report->BytesInflated += piece;
            }
            if (cells) {
                // A tag may run on into the next piece: its last bytes are
                // counted with it.
                const qsizetype to = got == size ? at : std::max(from, at - kLookAhead);
                cells->Add(CountCellTags(data.constData(), from, to, at));
                from = to;
            } else {
                from = at;
            }
            if (!whole) {
                fn(data.constData() + at - piece, qsizetype(piece));
                std::memmove(data.data(), data.constData() + from, size_t(at - from));
                at -= from;
                from = 0;
            }
        }
    } catch (...) {
        zip_fclose(f);
        throw;
    }
    zip_fclose(f);
    if (failed)
        Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {name});
}

QByteArray TZip::Read(const QString& name, TCellBudget* cells, bool counted)
{
    QByteArray data;
    Inflate(name, counted, cells, data, {});
    return data;
}

void TZip::Load(TXmlPart& part, const QString& name, TCellBudget* cells)
{
    part.Data = Read(name, cells);
    // A text of only blanks stays when it is an element's only content
    // (a number style's separator, a cell's " ").
    if (m_report) {
        m_report->LargestTree = std::max(m_report->LargestTree, qint64(part.Data.size()));
        m_report->LargestText = std::max(m_report->LargestText, qint64(part.Data.size()));
    }
    if (!part.Doc.load_buffer_inplace(part.Data.data(), size_t(part.Data.size()), kParseFlags))
        Fail(QStringLiteral("Der Teil \"%s\" der Arbeitsmappe ist beschädigt."), {name});
}

void TZip::Load(TSplitPart& part, const QString& name, const char* local, qsizetype pieceBytes, TCellBudget* cells)
{
    part.m_zip = m_zip;
    part.m_name = name;
    part.m_next = 0;
    TSplitScan scan(local, pieceBytes);
    Inflate(name, true, cells, m_buffer, [&](const char* bytes, qsizetype n) { scan.Feed(bytes, n); });
    if (scan.Split()) {
        part.Shell.Data = std::move(scan.Shell());
        part.m_pieces = scan.Pieces();
    } else {
        // Parsed whole: inflated once more, neither counted nor bounded again.
        part.m_pieces.clear();
        part.Shell.Data = Read(name, nullptr, false);
    }
    if (m_report) {
        qint64 piece = 0;
        for (const auto& [a, b] : part.m_pieces)
            piece = std::max(piece, b - a);
        const qint64 shell = part.Shell.Data.size();
        m_report->LargestTree = std::max(m_report->LargestTree, std::max(shell, piece));
        // The shell, a piece and the buffer they are inflated through.
        m_report->LargestText = std::max(m_report->LargestText, shell + piece + qint64(m_buffer.size()));
    }
    if (!part.Shell.Doc.load_buffer_inplace(part.Shell.Data.data(), size_t(part.Shell.Data.size()), kParseFlags))
        Fail(QStringLiteral("Der Teil \"%s\" der Arbeitsmappe ist beschädigt."), {name});
}

const char* Local(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool Is(const pugi::xml_node& n, const char* local)
{
    return std::strcmp(Local(n), local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& n, const char* local)
{
    for (pugi::xml_node c : n.children())
        if (Is(c, local))
            return c;
    return {};
}

pugi::xml_attribute Attr(const pugi::xml_node& n, const char* local)
{
    for (pugi::xml_attribute a : n.attributes()) {
        const char* name = a.name();
        const char* colon = std::strchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, local) == 0)
            return a;
    }
    return {};
}

QString Text(const pugi::xml_attribute& a)
{
    return QString::fromUtf8(a.value());
}

double Number(const char* text, double def)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    if (*text == '+')
        ++text;
    double v = def;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, v);
    return ec == std::errc() && ptr != text ? v : def;
}

double Number(const pugi::xml_attribute& a, double def)
{
    return a ? Number(a.value(), def) : def;
}

namespace {

template <class S>
bool CellNameOnSheet(const S& ref, int& row, int& col, bool* outside)
{
    if (outside)
        *outside = false;
    qint64 r = 0, c = 0;
    bool rowAbs = false, colAbs = false;
    if (!ScanCellName(ref, r, c, rowAbs, colAbs))
        return false;
    const bool inside = c >= 1 && c <= kMaxCols && r >= 1 && r <= kMaxRows;
    if (outside)
        *outside = !inside && r >= 1;
    col = int(c - 1);
    row = int(std::min<qint64>(r, kMaxRows) - 1);
    return inside;
}

} // namespace

bool ParseCellName(const QString& ref, int& row, int& col, bool* outside)
{
    return CellNameOnSheet(ref, row, col, outside);
}

bool ParseCellName(const char* ref, int& row, int& col, bool* outside)
{
    return CellNameOnSheet(QLatin1String(ref), row, col, outside);
}

[[noreturn]] void FailOutsideSheet(const QString& caption)
{
    Fail(QStringLiteral("Die Tabelle \"%s\" reicht über 1.048.576 Zeilen oder 16.384 Spalten hinaus."), {caption});
}

bool ParseRangeName(const QString& ref, TRange& r)
{
    const QStringList parts = ref.split(QLatin1Char(':'));
    if (parts.size() > 2 || !ParseCellName(parts[0], r.Top, r.Left))
        return false;
    r.Bottom = r.Top;
    r.Right = r.Left;
    return parts.size() == 1 || ParseCellName(parts[1], r.Bottom, r.Right);
}

} // namespace Sheet::FileParts
