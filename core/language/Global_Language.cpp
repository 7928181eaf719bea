/*
 * Looks up interface texts in a sorted table and fills format texts with values. A text goes
 * through TranslateText(), which gives back its translation or, on a miss, the text itself;
 * TranslateFormat() passes that on to FormatText(), which reads each placeholder and converts its
 * value by type. The table has to be set through SetLanguageTable(), because the search relies on
 * its order. Misses can be shown or collected, depending on two switches. The PChar variants keep
 * their result in a small ring of strings.
 */
#include "core/language/Global_Language.h"
#include "core/CoreGlobals.h"

#include "platform/ib/Variants.h"

#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <array>

QList<TLanguageData> LanguageTable;
bool LanguageLoaded = false;
QStringList UntranslatedTexts;

namespace {

// Signs and single characters that are shown as they are.
bool IsPassThroughSign(const QString& text)
{
    static const char16_t* const signs[] = {
        u"=", u">", u"<", u">=", u"<=", u"<>", u"!", u"§", u"$", u"%", u"&", u"/",
        u"(", u")", u"?", u"{", u"}", u",", u".", u";", u":", u"-", u"_", u"#",
        u"+", u"*", u"@", u"|", u"\"", u"\\", u"'", u"\t", u"\n", u"\r"};
    // No sign in the list is longer than two characters (such as >= or <>), so longer texts skip
    // the loop.
    if (text.size() > 2)
        return false;
    for (const char16_t* s : signs)
        if (text == QStringView(s))
            return true;
    return false;
}

// Texts accepted here are neither looked up nor reported as missing.
bool IsPassThrough(const QString& text)
{
    return text.isEmpty() || IsPassThroughSign(text) || IsNumeric(text) || text == ProductName
        || text == QLatin1String(MakerWebAddress) || text == QLatin1String(MakerWebAddressCH)
        || text == QLatin1String("kelmar Newsletter");
}

void ShowLanguageAlert(const QString& text)
{
    const QString message = QStringLiteral("Debugger/Sprache: ") + text;
    // A text missed by a thread of its own (the import's reading thread)
    // is told in the log: only the application's thread shows a window.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qWarning("%s", qPrintable(message));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ProductName, message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void CollectMiss(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\t'), QLatin1String("<#9>"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("<#13>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<#10>"));
    // Misses can come from several threads, so the test and the append run under one lock;
    // otherwise a text could be added twice.
    static QMutex guard;
    const QMutexLocker lock(&guard);
    if (!UntranslatedTexts.contains(escaped))
        UntranslatedTexts.append(escaped);
}

// Storage for the null-terminated sequences: a ring, so a sequence outlives
// the call that hands it to a message box.
const char16_t* KeepSequence(const QString& text)
{
    // With 16 slots a pointer stays valid until the sixteenth later call, which writes to the same
    // slot.
    static std::array<QString, 16> ring;
    static std::size_t next = 0;
    QString& slot = ring[next];
    next = (next + 1) % ring.size();
    slot = text;
    return reinterpret_cast<const char16_t*>(slot.utf16());
}

// One placeholder of a format text: %[index:][-][width][.precision]type.
struct Placeholder {
    qsizetype length = 0; // characters from the "%" to the type, both included
    // -1 marks an index or precision that the format text leaves out; a written 0 must stay
    // distinct from it, as in %0:s and %.0f.
    int index = -1;
    bool left = false;
    int width = 0;
    int precision = -1;
    QChar type;
};

bool ReadNumber(const QString& f, qsizetype& i, int& value)
{
    const qsizetype start = i;
    value = 0;
    // At most six digits are read, so the value ends at 999999 and cannot overflow an int.
    while (i < f.size() && f.at(i) >= QLatin1Char('0') && f.at(i) <= QLatin1Char('9') && i - start < 6)
        value = value * 10 + (f.at(i++).unicode() - '0');
    return i > start;
}

// Reads the placeholder at f[at] == '%'; false when no complete one of a
// known type is there.
bool ReadPlaceholder(const QString& f, qsizetype at, Placeholder& p)
{
    qsizetype i = at + 1;
    int number = 0;
    // The first number is ambiguous until the next character is seen: in %1:5d the 1 is an index
    // and the 5 a width, in %5d the 5 is the width.
    if (ReadNumber(f, i, number)) {
        if (i < f.size() && f.at(i) == QLatin1Char(':')) {
            p.index = number;
            ++i;
            if (i < f.size() && f.at(i) == QLatin1Char('-')) {
                p.left = true;
                ++i;
            }
            ReadNumber(f, i, p.width);
        } else {
            p.width = number;
        }
    } else {
        if (i < f.size() && f.at(i) == QLatin1Char('-')) {
            p.left = true;
            ++i;
        }
        ReadNumber(f, i, p.width);
    }
    if (i < f.size() && f.at(i) == QLatin1Char('.')) {
        ++i;
        if (!ReadNumber(f, i, p.precision))
            return false;
    }
    if (i >= f.size() || !QStringView(u"sduxfnegmSDUXFNEGM").contains(f.at(i)))
        return false; // no placeholder the formatter knows: it stays text
    p.type = f.at(i).toLower();
    p.length = i - at + 1;
    return true;
}

// The value as the placeholder's type asks for it; false when the value does
// not fit the type (a text for a number, a fraction for a whole number).
bool FormatValue(const Placeholder& p, const QVariant& v, QString& out)
{
    const char16_t type = p.type.unicode();
    if (type == u's') {
        const QString s = v.toString();
        out = p.precision >= 0 ? s.left(p.precision) : s;
        return true;
    }
    if (type == u'd' || type == u'u' || type == u'x') {
        if (!IsWholeNumber(v))
            return false;
        qlonglong n = v.toLongLong();
        // A negative value is shown as its low 32 bits without sign: -1 gives 4294967295.
        if (type == u'u' && n < 0)
            n = qlonglong(quint32(n));
        const bool negative = n < 0 && type != u'x';
        out = type == u'x' ? QString::number(quint64(n), 16).toUpper() : QString::number(negative ? -n : n);
        // Precision pads with zeros before the sign is added, so -42 with %.4d becomes -0042.
        if (p.precision > out.size())
            out = out.rightJustified(p.precision, QLatin1Char('0'));
        if (negative)
            out.prepend(QLatin1Char('-'));
        return true;
    }
    if (type == u'f' || type == u'n' || type == u'e' || type == u'g' || type == u'm') {
        if (!IsFloatNumber(v) && !IsWholeNumber(v))
            return false;
        const double x = v.toDouble();
        const QLocale locale;
        // The types f, e and g omit group separators, while n keeps them: in an English locale
        // 1234.5 gives 1234.50 for f and 1,234.50 for n.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        if (type == u'f')
            out = plain.toString(x, 'f', p.precision >= 0 ? p.precision : 2);
        else if (type == u'n')
            out = locale.toString(x, 'f', p.precision >= 0 ? p.precision : 2);
        else if (type == u'e')
            out = plain.toString(x, 'E', p.precision > 0 ? p.precision - 1 : 14);
        else if (type == u'g')
            out = plain.toString(x, 'g', p.precision > 0 ? p.precision : 15);
        else
            out = locale.toCurrencyString(x, locale.currencySymbol(), p.precision);
        return true;
    }
    return false;
}

} // namespace

void ClearLanguageTable()
{
    LanguageLoaded = false;
    LanguageTable.clear();
}

void SetLanguageTable(QList<TLanguageData> entries)
{
    // Cleared first, so TranslateText() returns texts unchanged until the new table is sorted.
    LanguageLoaded = false;
    LanguageTable = std::move(entries);
    // The order by code units matches the case-sensitive compare in TranslateText(); another order
    // would make the search miss entries.
    std::sort(LanguageTable.begin(), LanguageTable.end(),
              [](const TLanguageData& a, const TLanguageData& b) { return a.Text < b.Text; });
    LanguageLoaded = true;
}

void InstallTranslation() { SetPlatformTranslateHook(&TranslateText); }

QString TranslateText(const QString& text)
{
    if (!LanguageLoaded || LanguageTable.isEmpty() || IsPassThrough(text))
        return text;

    // With five entries and the match at index 1, the middle goes 2, 0, 1.
    qsizetype low = 0;
    qsizetype high = LanguageTable.size() - 1;
    while (low <= high) {
        const qsizetype middle = (low + high) / 2;
        const TLanguageData& entry = LanguageTable.at(middle);
        const int order = QString::compare(text, entry.Text, Qt::CaseSensitive);
        if (order == 0)
            return entry.Translation;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }

    if (LanguageAlertNotFound)
        ShowLanguageAlert(text);
    if (DebugMode)
        CollectMiss(text);
    return text;
}

QString TranslateFormat(const QString& format, const QVariantList& args)
{
    // The table holds the text with its placeholders, so it must be translated before the values
    // go in.
    return FormatText(TranslateText(format), args);
}

QString TranslateFormatValue(const QString& format, const QVariant& value)
{
    return TranslateFormat(format, QVariantList{value});
}

const char16_t* TranslatePChar(const QString& text) { return KeepSequence(TranslateText(text)); }

const char16_t* TranslateFormatPChar(const QString& format, const QVariantList& args)
{
    return KeepSequence(TranslateFormat(format, args));
}

QString FormatText(const QString& format, const QVariantList& args)
{
    QString result;
    result.reserve(format.size());
    qsizetype next = 0; // the value the next placeholder without index takes
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            result += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i += 2;
            continue;
        }
        Placeholder p;
        if (!ReadPlaceholder(format, i, p)) {
            // Only the percent sign is copied; the rest is read on as plain text, so 50% Rabatt
            // stays whole.
            result += c;
            ++i;
            continue;
        }
        const QString placeholder = format.mid(i, p.length);
        i += p.length;
        // An index also moves the count: in %1:s %s the second placeholder takes the value at
        // position 2, counted from 0.
        const qsizetype position = p.index >= 0 ? p.index : next;
        next = position + 1;
        QString value;
        // A missing or unfitting value leaves the placeholder as written, yet its position is used
        // up.
        if (position >= args.size() || !FormatValue(p, args.at(position), value)) {
            result += placeholder;
            continue;
        }
        // Width only pads; longer values are never cut.
        if (value.size() < p.width)
            value = p.left ? value.leftJustified(p.width) : value.rightJustified(p.width);
        result += value;
    }
    return result;
}

// --- start values ------------------------------------------------------------

namespace {
// Stands below the three globals because a file's globals are initialised in order of definition,
// so they already hold their start values.
const kc::platform::TStartValues LanguageStartValues(
    LanguageTable, LanguageLoaded, UntranslatedTexts);
}

void kc::core::ResetLanguageGlobals() { LanguageStartValues.Restore(); }

namespace {
// Exists for its initialiser, which registers the reset while the program loads.
const bool LanguageResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetLanguageGlobals);
}
