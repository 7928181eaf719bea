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

// The byte ranges of data[from, to) that each hold whole elements, about
// piece bytes each; empty when the content is not a run of plain elements
// and text (comments, CDATA, processing instructions, an unbalanced tag).
std::vector<std::pair<qsizetype, qsizetype>> SplitElements(const char* data, qsizetype from, qsizetype to,
                                                           qsizetype piece)
{
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    int depth = 0;
    qsizetype start = from, i = from;
    while (i < to) {
        const char* lt = static_cast<const char*>(std::memchr(data + i, '<', size_t(to - i)));
        if (!lt)
            break;
        i = lt - data;
        if (i + 1 >= to || data[i + 1] == '!' || data[i + 1] == '?')
            return {};
        if (data[i + 1] == '/') {
            const char* gt = static_cast<const char*>(std::memchr(data + i, '>', size_t(to - i)));
            if (!gt || --depth < 0)
                return {};
            i = gt - data + 1;
        } else {
            // A start tag: its end is the first ">" outside quoted values.
            qsizetype j = i + 1;
            char quote = 0;
            for (; j < to; ++j) {
                const char c = data[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= to)
                return {};
            if (data[j - 1] != '/')
                ++depth;
            i = j + 1;
        }
        if (depth == 0 && i - start >= piece) {
            pieces.emplace_back(start, i);
            start = i;
        }
    }
    if (depth != 0)
        return {};
    if (start < to)
        pieces.emplace_back(start, to);
    return pieces;
}

// The element `local` (any prefix) in data: the end of its start tag and the
// start of its end tag; false when it is missing or empty, or when a comment
// or CDATA before it could hide its name.
bool FindContent(const QByteArray& data, const char* local, qsizetype& contentStart, qsizetype& contentEnd)
{
    const QByteArray name(local);
    for (qsizetype at = data.indexOf(name); at > 0; at = data.indexOf(name, at + 1)) {
        qsizetype lt = at - 1;
        if (data[lt] == ':')
            while (lt > 0 && data[lt] != '<' && data[lt] != '>' && data[lt] != ' ')
                --lt;
        const qsizetype after = at + name.size();
        if (data[lt] != '<' || after >= data.size()
            || !(data[after] == '>' || data[after] == ' ' || data[after] == '\t' || data[after] == '\n'
                 || data[after] == '\r'))
            continue;
        const QByteArray before = QByteArray::fromRawData(data.constData(), lt);
        if (before.contains("<!--") || before.contains("<![CDATA["))
            return false;
        const qsizetype gt = data.indexOf('>', after);
        if (gt < 0 || data[gt - 1] == '/')
            return false;
        const QByteArray end = "</" + data.mid(lt + 1, after - lt - 1) + '>';
        contentStart = gt + 1;
        contentEnd = data.indexOf(end, contentStart);
        return contentEnd >= 0;
    }
    return false;
}

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

} // namespace

void TSplitPart::Parse(size_t i, pugi::xml_document& doc, const QString& name)
{
    const auto [from, to] = Pieces[i];
    if (!doc.load_buffer_inplace(Content.data() + from, size_t(to - from), kParseFlags | pugi::parse_fragment))
        Fail(QStringLiteral("Der Teil \"%s\" der Arbeitsmappe ist beschädigt."), {name});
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

QByteArray TZip::Read(const QString& name, TCellBudget* cells)
{
    zip_stat_t st;
    const QByteArray n = name.toUtf8();
    if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        Fail(QStringLiteral("Der Teil \"%s\" fehlt in der Arbeitsmappe."), {name});
    if (st.size > zip_uint64_t(kMaxPartBytes))
        Fail(QStringLiteral("Der Teil \"%s\" ist zu groß: entpackt mehr als 64 MB."), {name});
    if (m_inflated + qint64(st.size) > kMaxBookBytes)
        Fail(QStringLiteral("Die Arbeitsmappe ist zu groß: entpackt mehr als 128 MB."));
    zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
    if (!f)
        Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {name});
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    constexpr qsizetype kPiece = 1 << 20, kLookAhead = 64;
    qsizetype got = 0, counted = 0;
    bool failed = false;
    try {
        while (got < data.size()) {
            const zip_int64_t piece = zip_fread(f, data.data() + got, zip_uint64_t(std::min(kPiece, data.size() - got)));
            if (piece <= 0) {
                failed = true;
                break;
            }
            got += qsizetype(piece);
            m_inflated += piece;
            if (m_report)
                m_report->BytesInflated += piece;
            if (cells) {
                const qsizetype to = got == data.size() ? got : std::max(counted, got - kLookAhead);
                cells->Add(CountCellTags(data.constData(), counted, to, got));
                counted = to;
            }
        }
    } catch (...) {
        zip_fclose(f);
        throw;
    }
    zip_fclose(f);
    if (failed)
        Fail(QStringLiteral("Der Teil \"%s\" kann nicht gelesen werden."), {name});
    return data;
}

void TZip::Load(TXmlPart& part, const QString& name, TCellBudget* cells)
{
    part.Data = Read(name, cells);
    // A text of only blanks stays when it is an element's only content
    // (a number style's separator, a cell's " ").
    if (m_report)
        m_report->LargestTree = std::max(m_report->LargestTree, qint64(part.Data.size()));
    if (!part.Doc.load_buffer_inplace(part.Data.data(), size_t(part.Data.size()), kParseFlags))
        Fail(QStringLiteral("Der Teil \"%s\" der Arbeitsmappe ist beschädigt."), {name});
}

void TZip::Load(TSplitPart& part, const QString& name, const char* local, qsizetype pieceBytes, TCellBudget* cells)
{
    part.Content = Read(name, cells);
    part.Pieces.clear();
    qsizetype from = 0, to = 0;
    if (FindContent(part.Content, local, from, to))
        part.Pieces = SplitElements(part.Content.constData(), from, to, pieceBytes);
    if (part.Pieces.empty()) {
        part.Shell.Data = std::move(part.Content);
        part.Content = QByteArray();
    } else
        part.Shell.Data = part.Content.left(from) + part.Content.mid(to);
    if (m_report) {
        qint64 largest = part.Shell.Data.size();
        for (const auto& [a, b] : part.Pieces)
            largest = std::max(largest, qint64(b - a));
        m_report->LargestTree = std::max(m_report->LargestTree, largest);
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
