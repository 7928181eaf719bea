// The reader of OpenDocument spreadsheets (.ods): values, number formats
// (with the colour a number style gives, as red negative amounts), column
// widths and the row heights set by hand, merged ranges, named ranges and
// formulas in the file's own syntax translated to ours.
#include "archive/spreadsheet/SheetFormat.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFileParts.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Sheet::FileParts {

namespace {

double OdsDate(const QString& iso)
{
    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    const QDate d = dt.isValid() ? dt.date() : QDate::fromString(iso.left(10), Qt::ISODate);
    if (!d.isValid())
        return 0;
    const QTime t = dt.isValid() ? dt.time() : QTime(0, 0);
    return DateToSerial(d.year(), d.month(), d.day()) + t.msecsSinceStartOfDay() / 86400000.0;
}

double OdsDuration(const QString& s)
{
    static const QRegularExpression rx(QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:([\\d.]+)S)?$"));
    const auto m = rx.match(s);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toDouble() + (m.captured(2).toDouble() * 3600 + m.captured(3).toDouble() * 60 + m.captured(4).toDouble()) / 86400.0;
}

QString OdsText(const pugi::xml_node& cell)
{
    QStringList lines;
    for (pugi::xml_node p : cell.children())
        if (Is(p, "p")) {
            QString s;
            for (pugi::xml_node t : p.children())
                s += t.type() == pugi::node_pcdata ? QString::fromUtf8(t.value())
                     : Is(t, "s")                  ? QString(Attr(t, "c").as_int(1), QLatin1Char(' '))
                                                   : QString::fromUtf8(t.child_value());
            lines << s;
        }
    return lines.join(QLatin1Char('\n'));
}

// The colour of a number style's text as the bracket of a format code
// ("[Red]"); empty when the style gives none.
QString OdsColorCode(const pugi::xml_node& style)
{
    const QString text = Text(Attr(Child(style, "text-properties"), "color"));
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return {};
    bool ok = false;
    const QRgb rgb = text.mid(1).toUInt(&ok, 16);
    return ok ? FormatColorCode(rgb) : QString();
}

// A number style of the file as a format code of ours ("#,##0.00 €",
// "0.0 %", "DD.MM.YYYY", "hh:mm", "[Red]\-#,##0.00"); the texts of the
// style are kept as literals, its colour leads. "General" for a number
// without decimals given (also for fractions, which ours do not show).
QString OdsOwnFormat(const pugi::xml_node& style)
{
    const bool dateOrTime = Is(style, "date-style") || Is(style, "time-style");
    const bool percentStyle = Is(style, "percentage-style");
    QString code = OdsColorCode(style);
    // A literal text: in dates and times the separators stand as they are,
    // everything else is escaped; the per cent sign of a percentage stays a code.
    auto literal = [&](const QString& text) {
        for (QChar c : text) {
            if ((percentStyle && c == QLatin1Char('%'))
                || (dateOrTime && QStringLiteral(" .,:-/").contains(c)))
                code += c;
            else if (c == QChar(0xA0))
                code += QStringLiteral("\\ ");
            else
                code += QLatin1Char('\\') + c;
        }
    };
    for (pugi::xml_node n : style.children()) {
        if (Is(n, "number") || Is(n, "scientific-number")) {
            if (!Attr(n, "decimal-places") && Is(n, "number")) {
                code += QStringLiteral("General");
                continue;
            }
            const int decimals = std::clamp(Attr(n, "decimal-places").as_int(0), 0, 30);
            const int minDecimals = std::clamp(Attr(n, "min-decimal-places").as_int(decimals), 0, decimals);
            const int minInteger = std::clamp(Attr(n, "min-integer-digits").as_int(1), 0, 30);
            QString whole = QString(minInteger, QLatin1Char('0'));
            if (Attr(n, "grouping").as_bool()) {
                whole.prepend(QString(std::max(0, 4 - minInteger), QLatin1Char('#')));
                whole.insert(whole.size() - 3, QLatin1Char(','));
            } else if (whole.isEmpty())
                whole = QStringLiteral("#");
            code += whole;
            if (decimals > 0)
                code += QLatin1Char('.') + QString(minDecimals, QLatin1Char('0')) + QString(decimals - minDecimals, QLatin1Char('#'));
            if (Is(n, "scientific-number"))
                code += QStringLiteral("E+") + QString(std::clamp(Attr(n, "min-exponent-digits").as_int(2), 1, 5), QLatin1Char('0'));
        } else if (Is(n, "fraction")) {
            code += QStringLiteral("General");
        } else if (Is(n, "text")) {
            literal(QString::fromUtf8(n.child_value()));
        } else if (Is(n, "currency-symbol")) {
            literal(QString::fromUtf8(n.child_value()));
        } else if (Is(n, "text-content")) {
            code += QLatin1Char('@');
        } else if (dateOrTime) {
            const bool isLong = Text(Attr(n, "style")) == QLatin1String("long");
            if (Is(n, "day"))
                code += isLong ? QStringLiteral("DD") : QStringLiteral("D");
            else if (Is(n, "month"))
                code += Attr(n, "textual").as_bool() ? (isLong ? QStringLiteral("MMMM") : QStringLiteral("MMM"))
                        : isLong                     ? QStringLiteral("MM")
                                                     : QStringLiteral("M");
            else if (Is(n, "year"))
                code += isLong ? QStringLiteral("YYYY") : QStringLiteral("YY");
            else if (Is(n, "hours"))
                code += isLong ? QStringLiteral("hh") : QStringLiteral("h");
            else if (Is(n, "minutes"))
                code += isLong ? QStringLiteral("mm") : QStringLiteral("m");
            else if (Is(n, "seconds")) {
                code += isLong ? QStringLiteral("ss") : QStringLiteral("s");
                if (const int d = std::clamp(Attr(n, "decimal-places").as_int(0), 0, 9); d > 0)
                    code += QLatin1Char('.') + QString(d, QLatin1Char('0'));
            } else if (Is(n, "am-pm"))
                code += QStringLiteral("AM/PM");
        }
    }
    return code;
}

// The number styles and cell styles of the file, by name.
class TOdsStyles {
public:
    // The styles under an element (office:styles, office:automatic-styles).
    void Read(const pugi::xml_node& styles)
    {
        for (pugi::xml_node s : styles.children()) {
            const QString name = Text(Attr(s, "name"));
            if (name.isEmpty())
                continue;
            if (Is(s, "style")) {
                const QString family = Text(Attr(s, "family"));
                if (family == QLatin1String("table-cell")) {
                    m_cells.insert(name, {Text(Attr(s, "data-style-name")), Text(Attr(s, "parent-style-name"))});
                } else if (family == QLatin1String("table-column")) {
                    // Characters as the grid counts them: whole pixels at 96
                    // an inch, 7 for each character and 5 of padding.
                    const double inches = Inches(Attr(Child(s, "table-column-properties"), "column-width"));
                    if (inches > 0)
                        m_columnWidths.insert(name,
                                              std::max(0.0, std::round((std::round(inches * 96) - 5) / 7 * 100) / 100));
                } else if (family == QLatin1String("table-row")) {
                    // A height the program that wrote the file found for
                    // the row's content is none of the row's own.
                    const pugi::xml_node p = Child(s, "table-row-properties");
                    const double inches = Inches(Attr(p, "row-height"));
                    if (inches > 0 && !Attr(p, "use-optimal-row-height").as_bool())
                        m_rowHeights.insert(name, std::round(inches * 72 * 100) / 100);
                }
            } else if (Is(s, "boolean-style")) {
                m_booleans.insert(name);
            } else if (QByteArray(Local(s)).endsWith("-style")) {
                m_numbers.insert(name, s);
            }
        }
    }

    // The number format of a cell style (through its parents); boolean
    // when it shows logical values.
    QString FormatOf(const QString& cellStyle, bool& boolean) const
    {
        QString name = cellStyle;
        for (int depth = 0; depth < 16 && !name.isEmpty(); ++depth) {
            const auto it = m_cells.constFind(name);
            if (it == m_cells.constEnd())
                break;
            if (!it->DataStyle.isEmpty()) {
                boolean = m_booleans.contains(it->DataStyle);
                return NumberFormat(it->DataStyle);
            }
            name = it->Parent;
        }
        boolean = false;
        return {};
    }

    // The width (characters) of a column style, the height (points) of a
    // row style set by hand; 0 when the style gives none.
    double ColumnWidth(const QString& style) const { return m_columnWidths.value(style); }
    double RowHeight(const QString& style) const { return m_rowHeights.value(style); }

private:
    // A length of the file ("2.258cm", "0.889in", "64pt") in inches; 0 for
    // none or another unit.
    static double Inches(const pugi::xml_attribute& a)
    {
        static const QRegularExpression rx(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(cm|mm|in|pt|pc|px)\\s*$"));
        const auto m = rx.match(Text(a));
        if (!m.hasMatch())
            return 0;
        const double v = m.captured(1).toDouble();
        const QString unit = m.captured(2);
        return unit == QLatin1String("cm")   ? v / 2.54
               : unit == QLatin1String("mm") ? v / 25.4
               : unit == QLatin1String("in") ? v
               : unit == QLatin1String("pt") ? v / 72
               : unit == QLatin1String("pc") ? v / 6
                                             : v / 96;
    }

    // The format of a number style with the styles its conditions apply:
    // the sections for values from 0 up and below 0 (and 0 itself) as the
    // file's conditions give them.
    QString NumberFormat(const QString& name) const
    {
        const pugi::xml_node style = m_numbers.value(name);
        if (!style)
            return {};
        const QString own = OdsOwnFormat(style);
        QString positive, negative, zero;
        for (pugi::xml_node map : style.children()) {
            if (!Is(map, "map"))
                continue;
            QString condition = Text(Attr(map, "condition"));
            condition.remove(QLatin1Char(' '));
            const pugi::xml_node applied = m_numbers.value(Text(Attr(map, "apply-style-name")));
            if (!applied)
                continue;
            const QString code = OdsOwnFormat(applied);
            if (condition == QLatin1String("value()>=0") || condition == QLatin1String("value()>0"))
                positive = code;
            else if (condition == QLatin1String("value()<0") || condition == QLatin1String("value()<=0"))
                negative = code;
            else if (condition == QLatin1String("value()=0"))
                zero = code;
        }
        // The general format alone is no format of its own.
        if (positive.isEmpty() && negative.isEmpty())
            return own == QLatin1String("General") ? QString() : own;
        QString out = positive.isEmpty() ? own : positive;
        out += QLatin1Char(';') + (negative.isEmpty() ? own : negative);
        if (!zero.isEmpty())
            out += QLatin1Char(';') + zero;
        return out;
    }

    struct TCellStyleRef {
        QString DataStyle, Parent;
    };
    QHash<QString, TCellStyleRef> m_cells;
    QHash<QString, pugi::xml_node> m_numbers;
    QSet<QString> m_booleans;
    QHash<QString, double> m_columnWidths, m_rowHeights;
};

// One end of a reference of the file's formulas: ".B2", "$Daten.$B$2",
// "$'Meine Tabelle'.A1"; the sheet empty when it names none.
bool OdsRefEnd(const QString& s, QString& sheet, QString& cell)
{
    qsizetype i = s.startsWith(QLatin1Char('$')) ? 1 : 0;
    sheet.clear();
    if (i < s.size() && s[i] == QLatin1Char('\'')) {
        for (++i; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('\'')) {
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                    sheet += QLatin1Char('\'');
                    ++i;
                    continue;
                }
                break;
            }
            sheet += s[i];
        }
        if (i + 1 >= s.size() || s[i + 1] != QLatin1Char('.'))
            return false;
        cell = s.mid(i + 2);
        return true;
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'), i);
    if (dot < 0)
        return false;
    sheet = s.mid(i, dot - i);
    cell = s.mid(dot + 1);
    return true;
}

// A reference of the file ("$Daten.$B$2:.$B$3", without its brackets) as
// a range text of ours ("'Daten'!$B$2:$B$3"; without a sheet when it names
// none); false when ours cannot say it (a range over sheets, whole rows or
// columns).
bool OdsRangeToFile(const QString& ref, QString& out)
{
    const QStringList ends = SplitOutsideQuotes(ref, QLatin1Char(':'), QLatin1Char('\''));
    if (ends.size() > 2)
        return false;
    QString sheet, cells;
    for (int e = 0; e < ends.size(); ++e) {
        QString endSheet, cell;
        if (!OdsRefEnd(ends[e], endSheet, cell))
            return false;
        if (cell.contains(QLatin1String("#REF!")) || endSheet.contains(QLatin1String("#REF!"))) {
            out = QStringLiteral("#REF!");
            return true;
        }
        qint64 row = 0, col = 0;
        bool rowAbs = false, colAbs = false;
        if (!ScanCellName(cell, row, col, rowAbs, colAbs) || row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
            return false;
        if (e == 0)
            sheet = endSheet;
        else if (!endSheet.isEmpty() && endSheet != sheet)
            return false;
        cells += (e ? QStringLiteral(":") : QString()) + cell;
    }
    out.clear();
    if (!sheet.isEmpty())
        out = QLatin1Char('\'') + QString(sheet).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'!");
    out += cells;
    return true;
}

// A formula of the file ("of:=SUM([.B2:.B5])") in the file dialect of ours
// ("SUM(B2:B5)", without "="); false when it is in another language or uses
// what ours cannot say (unions, intersections, inline arrays, ranges over
// sheets).
bool OdsFormulaToFile(const QString& formula, QString& out)
{
    QString f = formula;
    if (f.startsWith(QLatin1String("of:")))
        f = f.mid(3);
    else if (f.startsWith(QLatin1String("oooc:")))
        f = f.mid(5);
    else if (f.startsWith(QLatin1String("msoxl:"))) {
        out = f.mid(6);
        if (!out.startsWith(QLatin1Char('=')))
            return false;
        out = out.mid(1);
        return true;
    }
    if (!f.startsWith(QLatin1Char('=')))
        return false;
    out.clear();
    const qsizetype n = f.size();
    for (qsizetype i = 1; i < n;) {
        const QChar c = f[i];
        if (c == QLatin1Char('"')) {
            // A text constant, with "" for a quote.
            qsizetype j = i + 1;
            while (j < n) {
                if (f[j] == QLatin1Char('"')) {
                    if (j + 1 < n && f[j + 1] == QLatin1Char('"')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n)
                return false;
            out += f.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = i + 1;
            bool quoted = false;
            while (j < n && (quoted || f[j] != QLatin1Char(']'))) {
                if (f[j] == QLatin1Char('\''))
                    quoted = !quoted;
                ++j;
            }
            QString range;
            if (j >= n || !OdsRangeToFile(f.mid(i + 1, j - i - 1), range))
                return false;
            out += range;
            i = j + 1;
        } else if (c == QLatin1Char(';')) {
            out += QLatin1Char(',');
            ++i;
        } else if (c == QLatin1Char('~') || c == QLatin1Char('!') || c == QLatin1Char('{') || c == QLatin1Char(',')
                   || c == QLatin1Char('\'')) {
            return false;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (f[j].isLetterOrNumber() || f[j] == QLatin1Char('_') || f[j] == QLatin1Char('.')))
                ++j;
            QString word = f.mid(i, j - i);
            // Functions of the other spreadsheet program that the file
            // names by its maker (CEILING, FLOOR as it computes them).
            static const QString microsoft = QStringLiteral("COM.MICROSOFT.");
            if (word.startsWith(microsoft, Qt::CaseInsensitive))
                word = word.mid(microsoft.size());
            out += word;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}

// Whether the engine computes the formula (file dialect, at row and col) as
// the program that wrote it does: it parses, every function is one of ours
// and gets a number of arguments it takes, every name is defined.
bool FormulaComputable(const TWorkbook& book, const QString& text, int row, int col)
{
    TTokens tokens;
    if (!Tokenize(text, row, col, TDialect::File, book, tokens))
        return false;
    for (int i = 0; i < tokens.size(); ++i) {
        const TToken& t = tokens[i];
        if (t.Kind == TToken::TKind::Name) {
            TRange r;
            if (!book.ResolveName(t.Text, r))
                return false;
        } else if (t.Kind == TToken::TKind::Func) {
            const int index = FunctionIndex(t.Text);
            if (index < 0 || i + 1 >= tokens.size() || tokens[i + 1].Kind != TToken::TKind::Open)
                return false;
            int depth = 0, argc = 0;
            for (int j = i + 1; j < tokens.size(); ++j) {
                const TToken::TKind k = tokens[j].Kind;
                if (k == TToken::TKind::Open)
                    ++depth;
                else if (k == TToken::TKind::Close && --depth == 0)
                    break;
                else if (depth == 1 && (argc == 0 || k == TToken::TKind::Sep))
                    ++argc;
            }
            if (!FunctionTakes(index, argc))
                return false;
        }
    }
    return true;
}

// Calls fn for every "table-" + what element (row, column) under parent, also
// those inside the groups that hold them ("table-" + what + "-group", the
// header ones and the plain ones), in their order.
template <class Fn>
void ForEachGrouped(const pugi::xml_node& parent, const char* what, Fn&& fn)
{
    const QByteArray item = QByteArray("table-") + what;
    const QByteArray group = item + "-group", header = "table-header-" + QByteArray(what) + "s", plain = item + "s";
    for (pugi::xml_node n : parent.children()) {
        if (Is(n, item.constData()))
            fn(n);
        else if (Is(n, group.constData()) || Is(n, header.constData()) || Is(n, plain.constData()))
            ForEachGrouped(n, what, fn);
    }
}

class TOdsReader : TReader {
public:
    using TReader::TReader;

    void Run()
    {
        TXmlPart content, styles;
        m_zip.Load(content, QStringLiteral("content.xml"));
        if (m_zip.Has(QStringLiteral("styles.xml"))) {
            m_zip.Load(styles, QStringLiteral("styles.xml"));
            m_styles.Read(Child(styles.Root(), "styles"));
            m_styles.Read(Child(styles.Root(), "automatic-styles"));
        }
        m_styles.Read(Child(content.Root(), "automatic-styles"));
        const pugi::xml_node spreadsheet = Child(Child(content.Root(), "body"), "spreadsheet");
        QVector<pugi::xml_node> tables;
        for (pugi::xml_node table : spreadsheet.children())
            if (Is(table, "table"))
                tables << table;
        if (tables.isEmpty())
            Fail(QStringLiteral("Die Arbeitsmappe enthält keine Tabelle."));
        // Counted before anything is made: a file of a few bytes can repeat
        // a value over the whole sheet.
        TCellBudget cells;
        int merges = 0;
        for (const pugi::xml_node& table : tables) {
            const QString caption = Text(Attr(table, "name"));
            ForEachCell(table, [&](qint64 row, qint64 col, qint64 rows, qint64 cols, const pugi::xml_node& c) {
                const bool content = Attr(c, "value-type") || Attr(c, "formula");
                const bool merged = Attr(c, "number-columns-spanned").as_llong(1) > 1
                                    || Attr(c, "number-rows-spanned").as_llong(1) > 1;
                if (!content && !merged)
                    return;
                if (row + rows > kMaxRows || col + cols > kMaxCols)
                    FailOutsideSheet(caption);
                if (rows > kMaxLoadCells || cols > kMaxLoadCells)
                    FailTooManyCells();
                cells.Add(rows * cols);
                if (merged && (merges += int(rows * cols)) > kMaxMerges)
                    FailTooManyMerges();
            });
        }
        m_book.BeginLoad();
        for (int i = 0; i < tables.size(); ++i) {
            const QString caption = Text(Attr(tables[i], "name"));
            if (i == 0)
                m_book.RenameSheet(0, caption);
            else
                m_book.AddSheet(caption);
        }
        // Names before the cells, so that the formulas find them.
        for (pugi::xml_node n : Child(spreadsheet, "named-expressions").children()) {
            if (!Is(n, "named-range"))
                continue;
            QString ref, sheet, cell;
            const QString address = Text(Attr(n, "cell-range-address"));
            TRange r;
            if (!OdsRangeToFile(address, ref) || !OdsRefEnd(address.section(QLatin1Char(':'), 0, 0), sheet, cell))
                continue;
            r.Sheet = m_book.SheetIdOf(sheet);
            const QString cells = ref.mid(ref.lastIndexOf(QLatin1Char('!')) + 1);
            if (r.Sheet < 0 || !ParseRangeName(cells, r))
                continue;
            m_book.DefineName(Text(Attr(n, "name")), r);
        }
        for (int i = 0; i < tables.size(); ++i)
            ReadTable(i, tables[i]);
        // The formulas taken over are calculated (the file's values of
        // logical results are numbers); the cells that keep only their
        // value keep the file's.
        m_book.EndLoad(true);
    }

private:
    // Calls fn(row, column, rows, columns, cell) for every cell element of
    // the table (repeated ones once, with their count).
    template <class Fn>
    static void ForEachCell(const pugi::xml_node& table, Fn&& fn)
    {
        qint64 row = 0;
        ForEachGrouped(table, "row", [&](const pugi::xml_node& r) {
            const qint64 repeatRows = std::max(1ll, Attr(r, "number-rows-repeated").as_llong(1));
            qint64 col = 0;
            for (pugi::xml_node c : r.children()) {
                if (!Is(c, "table-cell") && !Is(c, "covered-table-cell"))
                    continue;
                const qint64 repeatCols = std::max(1ll, Attr(c, "number-columns-repeated").as_llong(1));
                fn(row, col, repeatRows, repeatCols, c);
                col = std::min<qint64>(col + repeatCols, kMaxCols + 1);
            }
            row = std::min<qint64>(row + repeatRows, kMaxRows + 1);
        });
    }

    // The default cell style of each column: runs by their last column.
    static QMap<int, QString> ColumnStyles(const pugi::xml_node& table)
    {
        QMap<int, QString> runs;
        int col = 0;
        ForEachGrouped(table, "column", [&](const pugi::xml_node& c) {
            if (col >= kMaxCols)
                return;
            const qint64 repeat = std::max(1ll, Attr(c, "number-columns-repeated").as_llong(1));
            const int last = int(std::min<qint64>(col + repeat, kMaxCols) - 1);
            runs.insert(last, Text(Attr(c, "default-cell-style-name")));
            col = last + 1;
        });
        return runs;
    }

    // The style index of a cell of the given value type in a cell style,
    // and whether it shows logical values.
    int StyleIndex(const QString& cellStyle, const QString& type, bool& boolean)
    {
        const QString key = cellStyle + QLatin1Char('\n') + type;
        if (const auto it = m_styleIndex.constFind(key); it != m_styleIndex.constEnd()) {
            boolean = it->second;
            return it->first;
        }
        TCellStyle st;
        st.NumberFormat = m_styles.FormatOf(cellStyle, boolean);
        // A date or time shows as one even when its style gives no such format.
        if (type == QLatin1String("date") && !IsDateFormat(st.NumberFormat))
            st.NumberFormat = QStringLiteral("DD.MM.YYYY");
        else if (type == QLatin1String("time") && !IsDateFormat(st.NumberFormat))
            st.NumberFormat = QStringLiteral("hh:mm:ss");
        else if (type == QLatin1String("percentage") && !st.NumberFormat.contains(QLatin1Char('%')))
            st.NumberFormat = QStringLiteral("0.00%");
        const int index = st.NumberFormat.isEmpty() ? 0 : m_book.StyleIndex(st);
        m_styleIndex.insert(key, {index, boolean});
        return index;
    }

    // The widths of the columns and the heights of the rows set by hand.
    // Runs of 1024 or more are the look of the rest of the sheet, not sizes
    // (as in an .xlsx).
    void ReadSizes(int index, const pugi::xml_node& table)
    {
        const auto runs = [&](const char* what, int bound, const std::function<void(int, int, const QString&)>& size) {
            qint64 at = 0;
            ForEachGrouped(table, what, [&](const pugi::xml_node& n) {
                const char* repeated = QByteArray(what) == "row" ? "number-rows-repeated" : "number-columns-repeated";
                const qint64 repeat = std::max(1ll, Attr(n, repeated).as_llong(1));
                if (at < bound && repeat < 1024)
                    size(int(at), int(std::min<qint64>(at + repeat, bound) - 1), Text(Attr(n, "style-name")));
                at = std::min<qint64>(at + repeat, bound);
            });
        };
        runs("column", kMaxCols, [&](int first, int last, const QString& style) {
            if (const double width = m_styles.ColumnWidth(style); width > 0)
                m_book.SetColWidth(index, first, last, width);
        });
        runs("row", kMaxRows, [&](int first, int last, const QString& style) {
            if (const double height = m_styles.RowHeight(style); height > 0)
                m_book.SetRowHeight(index, first, last, height);
        });
    }

    void ReadTable(int index, const pugi::xml_node& table)
    {
        ReadSizes(index, table);
        const int sheetId = m_book.Sheet(index).Id;
        const QString caption = m_book.Sheet(index).Caption;
        const QMap<int, QString> columnStyles = ColumnStyles(table);
        ForEachCell(table, [&](qint64 row0, qint64 col0, qint64 rows, qint64 cols, const pugi::xml_node& c) {
            const qint64 spanCols = Attr(c, "number-columns-spanned").as_llong(1);
            const qint64 spanRows = Attr(c, "number-rows-spanned").as_llong(1);
            if (spanCols > 1 || spanRows > 1)
                for (qint64 r = row0; r < row0 + rows; ++r)
                    for (qint64 k = col0; k < col0 + cols; ++k) {
                        if (r + spanRows > kMaxRows || k + spanCols > kMaxCols)
                            FailOutsideSheet(caption);
                        m_book.MergeCells(index, TRange{sheetId, int(r), int(k), int(r + spanRows - 1), int(k + spanCols - 1)});
                    }
            const QString type = Text(Attr(c, "value-type"));
            const QString formulaText = Text(Attr(c, "formula"));
            if (type.isEmpty() && formulaText.isEmpty())
                return;
            // The style and value once for the cells of one cell style (the
            // cell's own, or each column's default).
            const QString ownStyle = Text(Attr(c, "style-name"));
            QString cellStyle;
            int style = 0;
            TValue value;
            QString formula;
            for (qint64 k = col0; k < col0 + cols; ++k) {
                QString kStyle = ownStyle;
                if (kStyle.isEmpty()) {
                    const auto run = columnStyles.lowerBound(int(k));
                    if (run != columnStyles.constEnd())
                        kStyle = *run;
                }
                if (k == col0 || kStyle != cellStyle) {
                    cellStyle = kStyle;
                    bool boolean = false;
                    style = StyleIndex(cellStyle, type, boolean);
                    value = Value(c, type, boolean);
                }
                for (qint64 r = row0; r < row0 + rows; ++r) {
                    const int row = int(r), col = int(k);
                    ++m_report.CellsMade;
                    if (!formulaText.isEmpty()) {
                        // Taken over without the file's value (calculated on
                        // load), in the style the cell has first.
                        if (OdsFormulaToFile(formulaText, formula) && FormulaComputable(m_book, formula, row, col)) {
                            if (style != 0)
                                m_book.PutCell(sheetId, row, col, TCell{TValue(), nullptr, style}, false);
                            if (m_book.SetCellFormula(index, row, col, formula, TDialect::File, TValue()))
                                continue;
                        }
                        if (m_report.ValueOnlyCells++ == 0)
                            m_report.FirstValueOnlyCell = CellPlace(caption, row, col);
                    }
                    if (!value.IsEmpty() || style != 0)
                        m_book.PutCell(sheetId, row, col, TCell{value, nullptr, style}, false);
                }
            }
        });
    }

    static TValue Value(const pugi::xml_node& c, const QString& type, bool boolean)
    {
        // LibreOffice marks a formula's error with a value type of its own
        // beside the office one (a number 0); the text is the error as it
        // showed it, in its language. An error without a name of ours
        // ("Err:502") is an error of the value.
        for (pugi::xml_attribute a : c.attributes())
            if (std::strcmp(a.value(), "error") == 0 && std::strcmp(a.name(), "calcext:value-type") == 0) {
                const TErrorCode e = ErrorFromDisplayText(OdsText(c));
                return TValue::FromError(e == TErrorCode::None ? TErrorCode::Value : e);
            }
        if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
            const double v = Number(Attr(c, "value"));
            return boolean ? TValue::FromBool(v != 0) : TValue::FromNumber(v);
        }
        if (type == QLatin1String("date"))
            return TValue::FromNumber(OdsDate(Text(Attr(c, "date-value"))));
        if (type == QLatin1String("time"))
            return TValue::FromNumber(OdsDuration(Text(Attr(c, "time-value"))));
        if (type == QLatin1String("boolean")) {
            const QString b = Text(Attr(c, "boolean-value")).trimmed();
            return TValue::FromBool(b == QLatin1String("true") || b == QLatin1String("1"));
        }
        if (type.isEmpty())
            return {};
        if (pugi::xml_attribute s = Attr(c, "string-value"))
            return TValue::FromText(Text(s));
        return TValue::FromText(OdsText(c));
    }

    TOdsStyles m_styles;
    QHash<QString, std::pair<int, bool>> m_styleIndex;
};

} // namespace

void ReadOds(TWorkbook& book, const QString& fileName, TLoadReport& report)
{
    TOdsReader(book, fileName, report).Run();
}

} // namespace Sheet::FileParts
