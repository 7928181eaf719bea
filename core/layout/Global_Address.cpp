/*
 * Builds display texts from address columns and fills the user's address template for the
 * clipboard. A template is decoded by ClipFormatToText, its placeholders are replaced by values,
 * the gaps left by empty values are cleaned up, and CopyAddressToClipboard keeps the values in
 * LastAddressValues for later reading by name. AddressPlaceholders, the value list in
 * BuildAddressBlock and LastAddressValues are tied together by position alone, so a change of
 * order in one needs the same change in the others. GetReferenceText is the part that queries the
 * database; it runs on the main connector's transaction and uses CalcAddressName for address
 * records.
 */
#include "core/layout/Global_Address.h"
#include "core/CoreGlobals.h"

#include "core/util/Global_Functions.h"
#include "core/language/Global_Language.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>

// Holds empty strings until CopyAddressToClipboard first runs. It has to stay above
// AddressStartValues, which takes it in during start-up, because objects of one source file are
// constructed in the order they are written.
std::array<QString, 31> LastAddressValues;

namespace {
const QString CRLF = QStringLiteral("\r\n");
// One replace call does not look again at what it has just put in, so a pass only halves a run of
// blanks or breaks. Eleven passes bring a run of up to 2048 down to one.
constexpr int Passes = 11;

// Since the name is translated at the time of the call, a template is matched against the words of
// the current language.
QString Placeholder(const QString& name) { return QStringLiteral("<<") + TranslateText(name) + QStringLiteral(">>"); }

QString Today() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

// The value of a name layout's column.
QString NameValue(const QString& column, const QString& salutation, const QString& company, const QString& firstName,
                 const QString& lastName, const QString& title)
{
    if (column == QLatin1String("ANREDE"))
        return salutation;
    if (column == QLatin1String("FIRNAM"))
        return company;
    if (column == QLatin1String("VORNAM"))
        return firstName;
    if (column == QLatin1String("NACNAM"))
        return lastName;
    if (column == QLatin1String("NAMTIT"))
        return title;
    // An unknown column counts as an empty value, so CalcPersonName leaves out its prefix and
    // suffix as well.
    return QString();
}

// Replaces every occurrence, eleven times over, as the block's clean-up does.
void ReplaceRepeatedly(QString& text, const QString& from, const QString& to)
{
    for (int i = 0; i < Passes; ++i)
        text.replace(from, to);
}

// The template's text holds nothing but blanks and line breaks.
bool OnlyBlanksAndBreaks(const QString& text)
{
    // An empty text passes too, which is how a template never set ends up as the standard block. A
    // tab counts as content.
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

// The characters the stored template writes as "#" and their code.
constexpr std::pair<char16_t, const char*> ClipCodes[] = {{u'\r', "13"}, {u'\n', "10"}, {u'#', "35"}};

// The character whose code follows the "#" at position at, or 0.
char16_t ClipCodeAt(const QString& text, qsizetype at)
{
    // Near the end of the text mid() returns fewer than two characters, which equal none of the
    // codes, so a trailing "#" is plain text.
    for (const auto& [c, code] : ClipCodes)
        if (QStringView(text).mid(at + 1, 2) == QLatin1String(code))
            return c;
    return 0;
}

// Written in the stored form, so that it takes the same way through ClipFormatToText as a template
// of the user.
QString StandardTemplate()
{
    const QString br = QStringLiteral("#13#10");
    return Placeholder(QStringLiteral("Firma")) + br + Placeholder(QStringLiteral("Anrede")) + QLatin1Char(' ')
        + Placeholder(QStringLiteral("Name 1")) + br + Placeholder(QStringLiteral("Strasse/Postfach")) + br
        + Placeholder(QStringLiteral("Adresszusatz")) + br + Placeholder(QStringLiteral("Postleitzahl"))
        + QLatin1Char(' ') + Placeholder(QStringLiteral("Ort"));
}

// The four letter salutations of a salutation code; empty when the code is
// not in the table.
std::array<QString, 4> LetterSalutations(TDataSet* table, const QString& code)
{
    std::array<QString, 4> result;
    // Without an open table the four salutations are empty strings; their placeholders are then
    // still replaced and do not show up in the block.
    if (!table || !table->Active())
        return result;
    for (int i = 0; i < 4; ++i)
        result[size_t(i)] = table->Lookup(QStringLiteral("ANREDE"), code, QStringLiteral("ANF_0%1").arg(i + 1)).toString();
    return result;
}

// One kind of typed reference: its table, key, the columns read and the
// caption.
struct TReferenceKind {
    const char* REFTYP;
    const char* Table;
    // Key column that is compared with the reference number, next to MANDAT.
    const char* Key;
    // Read by position in GetReferenceText, so the order counts: for "ADR" it is the parameter
    // order of CalcAddressName, for "FAK" it is date, type, kind and number.
    const char* Columns;
    // Null marks a kind whose caption depends on the record that was read.
    const char* Caption;
};

const TReferenceKind ReferenceKinds[] = {
    {"ADR", "T_AD00001", "ADRNUM", "A.ANRTXT, A.FIRNAM, A.VORNAM, A.NACNAM, A.NAMTIT", "Adresse"},
    {"PRJ", "T_PJ00001", "PRJNUM", "A.PRJTXT", "Projekt"},
    {"KAM", "T_MA00001", "KAMNUM", "A.KAMTXT", "Kampagne"},
    {"INT", "T_IN00001", "INTNUM", "A.INTTXT", "Internet Seite"},
    {"ART", "T_AR00001", "ARTNUM", "A.ARTTXT", "Artikel"},
    {"FAK", "T_FK00010", "FAKNUM", "A.FAKDAT, A.FAKTYP, A.FAKART, A.ZUONUM", nullptr},
};

bool TableExists(IBTransaction* tr, const QString& table)
{
    // The system table keeps unquoted names in capitals and the comparison is exact, so the name
    // must be passed in capitals, as ReferenceKinds has it.
    return IBSQL::SelectValue(tr,
                              QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"),
                              {{QStringLiteral("NAME"), table}})
        .isValid();
}

QString DateText(const QVariant& value)
{
    // A null date gives an empty text instead of the text of an invalid date.
    return value.isNull() ? QString() : QLocale().toString(value.toDate(), QLocale::ShortFormat);
}
}

const QStringList& AddressPlaceholders()
{
    // These are 32 names for 31 values: "Datum" has no slot in the value arrays and must stay
    // last, because BuildAddressBlock fills it through names.last().
    static const QStringList names = {
        QStringLiteral("Anrede"),            QStringLiteral("Anredeformel 1"),     QStringLiteral("Anredeformel 2"),
        QStringLiteral("Anredeformel 3"),    QStringLiteral("Anredeformel 4"),     QStringLiteral("Firma"),
        QStringLiteral("Vorname"),           QStringLiteral("Nachname"),           QStringLiteral("Titel"),
        QStringLiteral("Name 1"),            QStringLiteral("Name 2"),             QStringLiteral("Name 3"),
        QStringLiteral("Strasse/Postfach"),  QStringLiteral("Adresszusatz"),       QStringLiteral("Postleitzahl"),
        QStringLiteral("Ort"),               QStringLiteral("Region"),             QStringLiteral("Land"),
        QStringLiteral("Stellenbez."),       QStringLiteral("Abteilung"),          QStringLiteral("Geschäftlich Tel."),
        QStringLiteral("Geschäftlich Fax"),  QStringLiteral("Geschäftlich Mobil"), QStringLiteral("Privat Tel."),
        QStringLiteral("Privat Fax"),        QStringLiteral("Privat Mobil"),       QStringLiteral("Geschäftlich E-Mail"),
        QStringLiteral("Privat E-Mail"),     QStringLiteral("Kundennummer"),       QStringLiteral("Lieferantennummer"),
        QStringLiteral("Zuordnungsnummer"),  QStringLiteral("Datum"),
    };
    return names;
}

QString LastAddressValue(const QString& iPlaceholder)
{
    // The name is compared untranslated and in exact case. "Datum" is found at index 31, just past
    // the array, and therefore gives an empty text like an unknown name.
    const int i = int(AddressPlaceholders().indexOf(iPlaceholder));
    return i >= 0 && i < int(LastAddressValues.size()) ? LastAddressValues[size_t(i)] : QString();
}

QString CalcAddressName(const QString& iSalutation, const QString& iCompany, const QString& iFirstName,
                        const QString& iLastName, const QString& iTitle)
{
    QString result;
    if (!iFirstName.isEmpty() || !iLastName.isEmpty()) {
        // Each part brings its own trailing blank, and the final trimmed() takes away the last one
        // when no company follows. Title "Dr.", last name "Lang" and company "X" give "Dr. Lang
        // (X)".
        for (const QString* value : {&iSalutation, &iTitle, &iFirstName, &iLastName})
            if (!value->isEmpty())
                result += *value + QLatin1Char(' ');
        if (!iCompany.isEmpty())
            result += QLatin1Char('(') + iCompany + QLatin1Char(')');
    } else if (!iSalutation.isEmpty()) {
        result = iSalutation + QLatin1Char(' ') + iCompany;
    } else {
        result = iCompany;
    }
    return result.trimmed();
}

QString CalcMailAddressWithName(const QString& iEMAADR, const QString& iVORNAM, const QString& iNACNAM)
{
    if (iEMAADR.isEmpty())
        return QString();
    QString name = (iVORNAM + QLatin1Char(' ') + iNACNAM).trimmed();
    // In a recipient line these characters separate recipients or enclose names and addresses, so
    // they would break it up. They are removed after trimming; a name that was just "." becomes
    // empty and the bare address is returned.
    for (const QChar c : {u'"', u'<', u'>', u'.', u',', u';'})
        name.remove(c);
    return name.isEmpty() ? iEMAADR : name + QStringLiteral(" <") + iEMAADR + QLatin1Char('>');
}

QString CalcPersonName(const QString& iSalutation, const QString& iCompany, const QString& iFirstName,
                       const QString& iLastName, const QString& iTitle)
{
    if (iFirstName.isEmpty() && iLastName.isEmpty())
        return iCompany.isEmpty() ? QStringLiteral("--")
                                  : QLatin1Char('<') + TranslateText(QStringLiteral("Firma")) + QLatin1Char('>');
    std::array<QString, 5> parts;
    for (const TNameLayout& layout : NameLayouts) {
        // Only the slots 0 to 4 exist; the check keeps a position outside them from writing past
        // the array.
        if (layout.Position < 0 || layout.Position > 4 || !layout.Visible)
            continue;
        // When two visible layouts share a position, the later one replaces the earlier, even if
        // its own value is empty.
        QString& slot = parts[size_t(layout.Position)];
        slot = NameValue(layout.Name, iSalutation, iCompany, iFirstName, iLastName, iTitle);
        if (!slot.isEmpty())
            slot = layout.Prefix + slot + layout.Suffix + QLatin1Char(' ');
    }
    QString result;
    for (const QString& slot : parts)
        result += slot;
    // Drops the blank behind the last filled slot; on an empty result it does nothing. The comma
    // checks come after it, because a trailing comma is only at the very end once that blank is
    // gone: "Lang, " becomes "Lang," and then "Lang".
    result.chop(1);
    if (result.startsWith(QLatin1Char(',')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString CalcAddressText(const QString& iStreet, const QString& iAddition, const QString& iPostcode,
                        const QString& iCity, const QString& iRegion, const QString& iCountry, int iMode)
{
    Q_UNUSED(iRegion);
    // Any mode other than 1 gives the one-line form.
    const QString separator = iMode == 1 ? CRLF : QStringLiteral(", ");
    // The separator is set only between two non-empty texts, so missing parts leave no stray comma
    // or blank line. Street "S", no addition, postcode "1", city "C" and no country give "S, 1 C"
    // in mode 0.
    const auto join = [](const QString& first, const QString& second, const QString& by) {
        if (second.isEmpty())
            return first;
        return first.isEmpty() ? second : first + by + second;
    };
    QString result = join(iStreet, iAddition, separator);
    result = join(result, join(iPostcode, iCity, QStringLiteral(" ")), separator);
    return join(result, iCountry, separator);
}

QString ClipFormatFromText(const QString& iText)
{
    QString result;
    result.reserve(iText.size());
    for (qsizetype i = 0; i < iText.size(); ++i) {
        const QChar c = iText[i];
        if (c == QLatin1Char('\r'))
            result += QStringLiteral("#13");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("#10");
        else if (c == QLatin1Char('#') && ClipCodeAt(iText, i))
            result += QStringLiteral("#35");
        else
            result += c;
    }
    return result;
}

QString ClipFormatToText(const QString& iFormat)
{
    QString result;
    result.reserve(iFormat.size());
    for (qsizetype i = 0; i < iFormat.size(); ++i) {
        const char16_t code = iFormat[i] == QLatin1Char('#') ? ClipCodeAt(iFormat, i) : 0;
        if (code) {
            result += QChar(code);
            // Skips the two digits; the loop's own step passes the "#". A decoded "#" is therefore
            // not read again, and "#3513" gives the text "#13" and no line break.
            i += 2;
        } else {
            result += iFormat[i];
        }
    }
    return result;
}

QString BuildAddressBlock(const QString& iTemplate, bool iDeleteEmpty, const TAddressData& iAddress,
                          TDataSet* iSalutationTable, std::array<QString, 31>* ioValues)
{
    const std::array<QString, 4> letter = LetterSalutations(iSalutationTable, iAddress.SalutationCode);
    // An empty part in the middle leaves two blanks side by side: "Dr.", no first name and "Lang"
    // join to "Dr.  Lang" before RemoveDoubleSpaces is applied.
    const auto joined = [](const QStringList& parts) { return RemoveDoubleSpaces(parts.join(QLatin1Char(' '))); };
    const QString name1 = joined({iAddress.Title, iAddress.FirstName, iAddress.LastName});
    const QString name2 = joined({iAddress.FirstName, iAddress.LastName});
    const QString name3 = joined({iAddress.Title, iAddress.LastName});
    // Follows the order of AddressPlaceholders. The compiler does not notice a swapped entry, and
    // one left out would just leave the last slot empty.
    const std::array<QString, 31> values = {
        iAddress.SalutationText, letter[0], letter[1], letter[2], letter[3],
        iAddress.Company, iAddress.FirstName, iAddress.LastName, iAddress.Title,
        name1, name2, name3,
        iAddress.Street, iAddress.Addition, iAddress.Postcode, iAddress.City, iAddress.Region, iAddress.Country,
        iAddress.Position, iAddress.Department,
        iAddress.BusinessPhone, iAddress.BusinessFax, iAddress.BusinessMobile,
        iAddress.PrivatePhone, iAddress.PrivateFax, iAddress.PrivateMobile,
        iAddress.BusinessMail, iAddress.PrivateMail,
        iAddress.CustomerNumber, iAddress.SupplierNumber, iAddress.AssignmentNumber,
    };

    QString text = ClipFormatToText(iTemplate);
    // Tested on the decoded text, so that a stored "#13#10" also counts as blank.
    if (OnlyBlanksAndBreaks(text))
        text = ClipFormatToText(StandardTemplate());
    const QStringList& names = AddressPlaceholders();
    for (size_t i = 0; i < values.size(); ++i)
        text.replace(Placeholder(names[qsizetype(i)]), values[i], Qt::CaseInsensitive);
    text.replace(Placeholder(names.last()), Today(), Qt::CaseInsensitive);

    // An empty value at the start of a line leaves a blank behind the break, and a line with only
    // empty values may hold nothing but that blank. Both are cleared here, before empty lines are
    // deleted, because a break, a blank and a break would not match the search for two breaks in a
    // row.
    for (int i = 0; i < Passes; ++i) {
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
        text.replace(CRLF + QLatin1Char(' '), CRLF);
    }
    if (iDeleteEmpty)
        ReplaceRepeatedly(text, CRLF + CRLF, CRLF);
    // Empty lines at the top go even when iDeleteEmpty is off.
    while (text.startsWith(CRLF))
        text.remove(0, CRLF.size());
    // This marker must be removed last. Until then it keeps its line from being empty, so the line
    // survives the deletion above and ends up as a deliberate blank line.
    text.remove(Placeholder(QStringLiteral("Geschützte Zeile")), Qt::CaseInsensitive);
    if (ioValues)
        *ioValues = values;
    return text;
}

void CopyAddressToClipboard(const QString& iTemplate, bool iDeleteEmpty, const TAddressData& iAddress,
                            TDataSet* iSalutationTable)
{
    const QString text = BuildAddressBlock(iTemplate, iDeleteEmpty, iAddress, iSalutationTable, &LastAddressValues);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void GetReferenceText(const QString& iREFTYP, int iNumber, QString& oCaption, QString& oText)
{
    // Both results are set before anything can return, so every early exit leaves the caller with
    // usable texts.
    oCaption = TranslateText(QStringLiteral("Bezug"));
    oText = QStringLiteral("--");
    const TReferenceKind* kind = nullptr;
    for (const TReferenceKind& k : ReferenceKinds)
        if (iREFTYP == QLatin1String(k.REFTYP))
            kind = &k;
    IBTransaction* tr = MainConnector.Transaction;
    if (!kind || !tr || !tr->DefaultDatabase() || !tr->DefaultDatabase()->Connected())
        return;
    const QString table = QLatin1String(kind->Table);
    // Selecting from a missing table would raise a database error that reaches the caller, so it
    // is asked for first.
    if (!TableExists(tr, table))
        return;

    IBSQL q(tr);
    // Table and column names cannot be SQL parameters, so they are put into the text, and they
    // come from the constant table alone. The tenant and the number are passed as parameters.
    q.SetSQL(QStringLiteral("select %1 from %2 A where A.MANDAT = :MANDAT and A.%3 = :NUMBER")
                 .arg(QLatin1String(kind->Columns), table, QLatin1String(kind->Key)));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("NUMBER"), iNumber);
    q.ExecQuery();
    if (!q.Next())
        return;
    const auto text = [&q](int i) { return q.Value(i).toString(); };
    if (!kind->Caption) { // "FAK": offers and invoices
        const QString type = text(1);
        const QString art = text(2);
        if (type == QLatin1String("ANG"))
            oCaption = TranslateText(QStringLiteral("Angebot"));
        else if (type == QLatin1String("REC"))
            oCaption = TranslateText(QStringLiteral("Rechnung"));
        // Type "REC", kind "VER" and number 4711 give the caption "Rechnung" and the text
        // "Verkauf:4711 (date)", in translation. An unknown type keeps the caption "Bezug"; an
        // unknown kind leaves nothing in front of the colon.
        QString what;
        if (art == QLatin1String("VER"))
            what = TranslateText(QStringLiteral("Verkauf"));
        else if (art == QLatin1String("EIN"))
            what = TranslateText(QStringLiteral("Einkauf"));
        oText = what + QLatin1Char(':') + text(3) + QStringLiteral(" (") + DateText(q.Value(0)) + QLatin1Char(')');
        return;
    }
    oCaption = TranslateText(QLatin1String(kind->Caption));
    oText = iREFTYP == QLatin1String("ADR") ? CalcAddressName(text(0), text(1), text(2), text(3), text(4)) : text(0);
}

// --- start values ------------------------------------------------------------

namespace {
const kc::platform::TStartValues AddressStartValues(
    LastAddressValues);
}

void kc::core::ResetAddressGlobals() { AddressStartValues.Restore(); }

namespace {
// The variable exists for its initializer, which registers the reset while the program loads.
const bool AddressResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetAddressGlobals);
}
