/*
 * Turns the records of a delimited text file into rows of T_AD00001, and keeps the settings that
 * steer this: a file column per address field, defaults and options. The list from ImportFields is
 * the backbone, since its order indexes the column mapping, the values of a record and the insert
 * parameters alike. Settings travel as tab-joined text to the registry or as a sectioned text
 * file, and both readers ignore names they don't know. A run reads the file twice, first to count
 * and to prove it readable, then to insert inside one unit of work that is committed after the
 * last record.
 */
#include "sync/import/EX_ImportAddressWork.h"

#include "core/language/Global_Language.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/registry/Registry.h"
#include "sync/import/EX_TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSettings>

namespace Exchange {

namespace {

// ReadRegistry and WriteRegistry share this section name, so a changed value would leave settings
// stored earlier unread.
const QString ImportSection = QStringLiteral("Forms\\EX_ImportAddress_Form");

// Stops a run from inside its loop.
struct TImportStopped {};

QString ImportText(const char* text) { return TranslateText(QString::fromUtf8(text)); }

QString ImportFormat(const char* format, const QVariantList& args)
{
    return TranslateFormat(QString::fromUtf8(format), args);
}

// The letters of the parameter file. ReadParameterFile takes exactly "T" as on and whatever else
// it finds as off.
QString Flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }

// "name=value" items joined by tabs, split again: (name, value) pairs of the
// items that hold a "=".
QList<QPair<QString, QString>> SplitItems(const QString& iText)
{
    // "ANREDE=3" becomes (ANREDE, 3). The cut is at the first "=", so a value may hold further
    // ones, and "ABTEIL=" gives an empty value that the callers have to deal with.
    QList<QPair<QString, QString>> items;
    for (const QString& item : iText.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Greater than 0, not just found: an item such as "=5" has no name and is dropped as well.
        if (eq > 0)
            items << qMakePair(item.left(eq), item.mid(eq + 1));
    }
    return items;
}

// A default as the address column takes it: the date of STADAT, the code of
// the others; null when the text gives none.
QVariant DefaultValue(const QString& iName, const QString& iText)
{
    // A blank text means no default, which differs from the code 0: "0" yields 0, while "" and
    // "12a" yield null.
    if (iText.trimmed().isEmpty())
        return {};
    if (iName == QLatin1String("STADAT")) {
        const QDateTime d = ParseGermanDateTime(iText.trimmed());
        return d.isValid() ? QVariant(d.date()) : QVariant();
    }
    bool ok = false;
    const int code = iText.trimmed().toInt(&ok);
    return ok ? QVariant(code) : QVariant();
}

} // namespace

// The order of the rows is a contract inside a run: row i belongs to Columns[i], values[i] and
// insert parameter fixedCount + i. Stored settings go by name, so rows may move without spoiling
// them. FLDNAM is also the column name in T_AD00001. A REF row names its code table, the code
// column and the text column there; LND_01 and LND_02 share one table. FLDSIZ is the length to
// which Run cuts a value.
const QList<TImportField>& ImportFields()
{
    static const QList<TImportField> fields = {
        {"ANREDE", "REF", 20, "T_ST00100", "ANREDE", "ANRTXT", "Anrede*"},
        {"FIRNAM", "TXT", 100, "", "", "", "Firma"},
        {"VORNAM", "TXT", 50, "", "", "", "Vorname"},
        {"NACNAM", "TXT", 50, "", "", "", "Nachname"},
        {"NAMTIT", "TXT", 20, "", "", "", "Titel"},
        {"ADA_01", "TXT", 100, "", "", "", "[1] Anschrift 1"},
        {"ADB_01", "TXT", 100, "", "", "", "[1] Anschrift 2"},
        {"PLZ_01", "TXT", 20, "", "", "", "[1] Postleitzahl"},
        {"ORT_01", "TXT", 50, "", "", "", "[1] Ort"},
        {"REG_01", "TXT", 50, "", "", "", "[1] Region"},
        {"LND_01", "REF", 50, "T_ST00102", "LNDNUM", "LNDTXT", "[1] Land*"},
        {"ADA_02", "TXT", 100, "", "", "", "[2] Anschrift 1"},
        {"ADB_02", "TXT", 100, "", "", "", "[2] Anschrift 2"},
        {"PLZ_02", "TXT", 20, "", "", "", "[2] Postleitzahl"},
        {"ORT_02", "TXT", 50, "", "", "", "[2] Ort"},
        {"REG_02", "TXT", 50, "", "", "", "[2] Region"},
        {"LND_02", "REF", 50, "T_ST00102", "LNDNUM", "LNDTXT", "[2] Land*"},
        {"TEL_01", "TXT", 30, "", "", "", "Tel. Geschäftlich"},
        {"TEL_02", "TXT", 30, "", "", "", "Tel. Geschäftlich 2"},
        {"TEL_03", "TXT", 30, "", "", "", "Tel. Geschäftlich Fax"},
        {"TEL_04", "TXT", 30, "", "", "", "Tel. Geschäftlich Mobil"},
        {"TEL_05", "TXT", 30, "", "", "", "Tel. Geschäftlich Mobil 2"},
        {"TEL_06", "TXT", 30, "", "", "", "Tel. Privat"},
        {"TEL_07", "TXT", 30, "", "", "", "Tel. Privat 2"},
        {"TEL_08", "TXT", 30, "", "", "", "Tel. Privat Fax"},
        {"TEL_09", "TXT", 30, "", "", "", "Tel. Privat Mobil"},
        {"TEL_10", "TXT", 30, "", "", "", "Tel. Privat Mobil 2"},
        {"EMA_01", "TXT", 100, "", "", "", "E-Mail Geschäftlich"},
        {"EMA_02", "TXT", 100, "", "", "", "E-Mail Geschäftlich 2"},
        {"EMA_03", "TXT", 100, "", "", "", "E-Mail Privat"},
        {"EMA_04", "TXT", 100, "", "", "", "E-Mail Privat 2"},
        {"WEB_01", "TXT", 200, "", "", "", "Webseite Geschäftlich"},
        {"WEB_02", "TXT", 200, "", "", "", "Webseite Privat"},
        {"STELLE", "TXT", 100, "", "", "", "Stellenbez."},
        {"ABTEIL", "REF", 50, "T_ST00108", "ABTEIL", "ABTTXT", "Abteilung*"},
        {"POSITI", "REF", 50, "T_ST00109", "POSITI", "POSTXT", "Position*"},
        {"GEBTAG", "DAT", 10, "", "", "", "Geburtstag"},
        {"FAMSTA", "TXT", 20, "", "", "", "Familienstand"},
        {"NAMPAR", "TXT", 80, "", "", "", "Name des Partners"},
        {"HOB_01", "TXT", 30, "", "", "", "Hobby"},
        {"NOTICE", "TXT", 99999, "", "", "", "Notiz"},
        {"KUNNUM", "TXT", 20, "", "", "", "Kundennummer"},
        {"LIFNUM", "TXT", 20, "", "", "", "Lieferantennummer"},
        {"ZUONUM", "TXT", 20, "", "", "", "Zuordnungsnummer"},
        {"KONZER", "REF", 50, "T_ST00111", "KONZER", "KNZTXT", "Konzern*"},
        {"GESBER", "REF", 50, "T_ST00011", "GESBER", "GESTXT", "Geschäftsbereich*"},
        {"KATEGO", "REF", 50, "T_ST00101", "KATEGO", "KATTXT", "Kategorie*"},
        {"GEBIET", "REF", 50, "T_ST00103", "GEBIET", "GEBTXT", "Gebiet*"},
        {"BETREU", "REF", 50, "T_ST00104", "BETREU", "BETTXT", "Betreuer*"},
        {"BRANCH", "REF", 50, "T_ST00106", "BRANCH", "BRATXT", "Branche*"},
        {"STATUS", "REF", 50, "T_ST00105", "STATUS", "STATXT", "Status*"},
        {"STADAT", "DAT", 10, "", "", "", "Status ab (Datum)"},
        {"PRUEFU", "REF", 50, "T_ST00107", "PRUEFU", "PRUTXT", "Prüfung*"},
    };
    return fields;
}

// Compares case-sensitively and gives -1 for an unknown name. Callers that write into Columns must
// test for that first, as stored text can name fields that are not in the list.
int ImportFieldIndex(const QString& iFLDNAM)
{
    const QList<TImportField>& fields = ImportFields();
    for (int i = 0; i < fields.size(); ++i)
        if (iFLDNAM == QLatin1String(fields[i].FLDNAM))
            return i;
    return -1;
}

// The fields that may have a default. Every name also occurs in ImportFields, as a REF field
// except for STADAT, which is a date; DefaultValue depends on that split to choose between date
// and integer code.
const QStringList& ImportDefaultNames()
{
    static const QStringList names = {
        QStringLiteral("ABTEIL"), QStringLiteral("POSITI"), QStringLiteral("KONZER"), QStringLiteral("GESBER"),
        QStringLiteral("KATEGO"), QStringLiteral("GEBIET"), QStringLiteral("BETREU"), QStringLiteral("BRANCH"),
        QStringLiteral("STATUS"), QStringLiteral("STADAT"), QStringLiteral("PRUEFU")};
    return names;
}

// ------------------------------------------------------------ the settings

TImportAddressSettings::TImportAddressSettings() : Columns(ImportFields().size(), 0) {}

// Writes each field, mapped or not, for example "ANREDE=0", a tab, "FIRNAM=2". Column numbers
// start at 1 and 0 means not mapped, which is also what Columns.value gives for a missing index.
QString TImportAddressSettings::ParamText() const
{
    QStringList items;
    for (int i = 0; i < ImportFields().size(); ++i)
        items << QLatin1String(ImportFields()[i].FLDNAM) + QLatin1Char('=') + QString::number(Columns.value(i));
    return items.join(QLatin1Char('\t'));
}

// Changes just the fields the text names with a number of 0 or more; the others keep their column.
// The write by index needs Columns at full length, which the constructor provides.
void TImportAddressSettings::ApplyParamText(const QString& iText)
{
    for (const auto& [name, value] : SplitItems(iText)) {
        bool ok = false;
        const int column = value.trimmed().toInt(&ok);
        const int index = ImportFieldIndex(name);
        if (ok && index >= 0 && column >= 0)
            Columns[index] = column;
    }
}

QString TImportAddressSettings::DefaultText() const
{
    QStringList items;
    for (const QString& name : ImportDefaultNames())
        items << name + QLatin1Char('=') + Defaults.value(name);
    return items.join(QLatin1Char('\t'));
}

// An empty value is skipped rather than stored, so applying "ABTEIL=" leaves an existing default
// of ABTEIL in place. DefaultText writes such empty items for names without a default.
void TImportAddressSettings::ApplyDefaultText(const QString& iText)
{
    for (const auto& [name, value] : SplitItems(iText))
        if (ImportDefaultNames().contains(name) && !value.isEmpty())
            Defaults[name] = value;
}

void TImportAddressSettings::ReadRegistry()
{
    const auto reg = OpenRegistry();
    File = ReadRegString(*reg, ImportSection, QStringLiteral("File"));
    // The separator is stored as a character code and becomes a char when a file is read; the
    // fallback 9 is the tab.
    Separator = ReadRegInteger(*reg, ImportSection, QStringLiteral("Separator"), 9);
    // The number is cast to TTextEncoding later, so it is held within 0 to 2 here; a stored 7
    // becomes 2.
    Encoding = qBound(0, ReadRegInteger(*reg, ImportSection, QStringLiteral("Encoding"), 0), 2);
    NoHeader = ReadRegBool(*reg, ImportSection, QStringLiteral("NoHeader"), true);
    Trim = ReadRegBool(*reg, ImportSection, QStringLiteral("Trim"), true);
    Log = ReadRegBool(*reg, ImportSection, QStringLiteral("Log"), true);
    AddRef = ReadRegBool(*reg, ImportSection, QStringLiteral("AddRef"), false);
    // Mapping and defaults are laid over what the object already holds, so an empty registry text
    // leaves both as they were.
    ApplyParamText(ReadRegString(*reg, ImportSection, QStringLiteral("Param")));
    ApplyDefaultText(ReadRegString(*reg, ImportSection, QStringLiteral("Default")));
}

void TImportAddressSettings::WriteRegistry() const
{
    const auto reg = OpenRegistry();
    WriteRegString(*reg, ImportSection, QStringLiteral("File"), File);
    WriteRegInteger(*reg, ImportSection, QStringLiteral("Separator"), Separator);
    WriteRegInteger(*reg, ImportSection, QStringLiteral("Encoding"), Encoding);
    WriteRegBool(*reg, ImportSection, QStringLiteral("NoHeader"), NoHeader);
    WriteRegBool(*reg, ImportSection, QStringLiteral("Trim"), Trim);
    WriteRegBool(*reg, ImportSection, QStringLiteral("Log"), Log);
    WriteRegBool(*reg, ImportSection, QStringLiteral("AddRef"), AddRef);
    WriteRegString(*reg, ImportSection, QStringLiteral("Param"), ParamText());
    WriteRegString(*reg, ImportSection, QStringLiteral("Default"), DefaultText());
    CloseRegistry(*reg);
}

// Writes marker lines, each followed by "name, tab, value" lines, in UTF-8 with CRLF line ends.
// The marker texts must match those in ReadParameterFile to the letter, since they switch its
// section.
void TImportAddressSettings::WriteParameterFile(const QString& iFileName) const
{
    QStringList lines;
    lines << QStringLiteral("***** Parameter *****") << QStringLiteral("File\t") + File
          << QStringLiteral("Separator\t") + QString::number(Separator) << QStringLiteral("NoHeader\t") + Flag(NoHeader)
          << QStringLiteral("Trim\t") + Flag(Trim) << QStringLiteral("Log\t") + Flag(Log)
          << QStringLiteral("AddRef\t") + Flag(AddRef) << QStringLiteral("***** Field *****");
    for (int i = 0; i < ImportFields().size(); ++i)
        lines << QLatin1String(ImportFields()[i].FLDNAM) + QLatin1Char('\t') + QString::number(Columns.value(i));
    lines << QStringLiteral("***** Default *****");
    for (const QString& name : ImportDefaultNames())
        lines << name + QLatin1Char('\t') + Defaults.value(name);
    lines << QStringLiteral("***** End *****");
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. If
    // opening, writing or committing fails, the exception leaves an earlier file of that name
    // unchanged.
    QSaveFile file(iFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0
        || !file.commit())
        throw ETextFileError(TranslateFormatValue(QStringLiteral("Die Datei \"%s\" kann nicht geschrieben werden."), iFileName));
}

// Overlays the settings with what the file holds; keys that don't occur keep their present value.
// A file that cannot be opened changes nothing and raises no error, so a caller does not learn of
// it from here.
void TImportAddressSettings::ReadParameterFile(const QString& iFileName)
{
    QFile file(iFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines ahead of the first marker fall under None and have no effect.
    enum { None, Parameter, Field, Default } section = None;
    try {
        // Lines are records split at tabs; no quoting.
        TTextFileReader reader(&file, '\t', TTextEncoding::Automatic, false);
        QStringList f;
        while (reader.Next(f)) {
            // The reader has already split the line at tabs; joining restores it, so that a marker
            // is compared with the whole line and not with its first field alone.
            const QString line = f.join(QLatin1Char('\t'));
            if (line == QLatin1String("***** Parameter *****")) {
                section = Parameter;
                continue;
            }
            if (line == QLatin1String("***** Field *****")) {
                section = Field;
                continue;
            }
            if (line == QLatin1String("***** Default *****")) {
                section = Default;
                continue;
            }
            // Drops lines without a value, which includes the closing "***** End *****" line, and
            // keeps the access to f[1] in range.
            if (f.size() < 2)
                continue;
            const QString& key = f[0];
            const QString& value = f[1];
            if (section == Parameter) {
                bool ok = false;
                if (key == QLatin1String("File")) {
                    // A path that does not exist on this machine is ignored and the present file
                    // stays selected, for instance when the parameter file was written elsewhere.
                    if (QFileInfo::exists(value))
                        File = value;
                } else if (key == QLatin1String("Separator")) {
                    const int s = value.toInt(&ok);
                    if (ok)
                        Separator = s;
                } else if (key == QLatin1String("NoHeader")) {
                    NoHeader = value == QLatin1String("T");
                } else if (key == QLatin1String("Trim")) {
                    Trim = value == QLatin1String("T");
                } else if (key == QLatin1String("Log")) {
                    Log = value == QLatin1String("T");
                } else if (key == QLatin1String("AddRef")) {
                    AddRef = value == QLatin1String("T");
                }
            } else if (section == Field) {
                bool ok = false;
                const int column = value.toInt(&ok);
                const int index = ImportFieldIndex(key);
                if (ok && index >= 0 && column >= 0)
                    Columns[index] = column;
            } else if (section == Default && ImportDefaultNames().contains(key)) {
                // Here an empty value clears the default, unlike in ApplyDefaultText, so a loaded
                // parameter file can take defaults away.
                if (value.isEmpty())
                    Defaults.remove(key);
                else
                    Defaults[key] = value;
            }
        }
    } catch (const ETextFileError&) {
        // What was read stays; the rest of a broken file is ignored.
    }
}

// Reads just the first record, with the separator and encoding an import would use. Entry 0 of the
// result belongs to column number 1 of the mapping. No file name, a file that cannot be opened or
// read, and a file without records all give an empty list.
QStringList FileColumnCaptions(const TImportAddressSettings& iSettings)
{
    QFile file(iSettings.File);
    if (iSettings.File.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    try {
        TTextFileReader reader(&file, char(iSettings.Separator), TTextEncoding(iSettings.Encoding));
        QStringList fields;
        if (!reader.Next(fields))
            return {};
        // simplified turns inner line breaks and runs of blanks into one space, which keeps a
        // caption on a single line.
        for (QString& f : fields)
            f = f.simplified();
        return fields;
    } catch (const ETextFileError&) {
        return {};
    }
}

// ------------------------------------------------------------------ the run

TImportAddressRun::TImportAddressRun(IBTransaction* iTransaction, int iMANDAT, const QString& iUser)
    : m_tr(iTransaction), m_MANDAT(iMANDAT), m_user(iUser)
{
}

// Does not throw for file or database errors: the reason comes back in Message, with Done false. A
// faulty record does not end the run, whereas a stop by the user, an unreadable file or a database
// error outside the handling of a single record does, before anything is committed.
TImportAddressResult TImportAddressRun::Run(const TImportAddressSettings& s)
{
    TImportAddressResult result;
    if (s.File.trimmed().isEmpty()) {
        result.Message = ImportText("Keine Datei eingetragen.");
        return result;
    }
    QFile file(s.File);
    if (!QFileInfo::exists(s.File) || !file.open(QIODevice::ReadOnly)) {
        result.Message = TranslateFormatValue(QStringLiteral("Datei \"%s\" nicht gefunden."), s.File);
        return result;
    }
    const QString nothing = ImportText("Es wurde nichts importiert.");
    const char separator = char(s.Separator);
    const QList<TImportField>& fields = ImportFields();

    // The whole file is read once first: one that cannot be read changes nothing.
    int total = 0;
    // Sizes the block of address numbers, so the test must agree with the one that skips the
    // header in the second pass. With NoHeader set, a header, three addresses and a blank line
    // give total 4 and toInsert 3.
    int toInsert = 0;
    TTextEncoding encoding = TTextEncoding(s.Encoding);
    try {
        TTextFileReader reader(&file, separator, encoding);
        // The encoding the first pass settled on is handed to the second, so both decode the file
        // in the same way.
        encoding = reader.Encoding();
        QStringList f;
        while (reader.Next(f)) {
            if (IsBlankRecord(f))
                continue;
            ++total;
            if (!(total == 1 && s.NoHeader))
                ++toInsert;
        }
    } catch (const ETextFileError& e) {
        result.Message = e.Message() + QLatin1Char('\n') + nothing;
        return result;
    }
    // The first reader has consumed the file; without going back to the start the second pass
    // would find no records.
    file.seek(0);

    // With s.Log set, only errors reach OnLog; with it off, the "OK" lines do too.
    auto log = [&](int line, const QString& text, bool error) {
        if (OnLog && (error || !s.Log))
            OnLog(line, text, error);
    };
    // A notice names something worth knowing about a correct line: logged
    // whether or not only errors are, not counted as an error.
    auto notice = [&](int line, const QString& text) {
        if (OnLog)
            OnLog(line, ImportText("Hinweis") + QStringLiteral(": ") + text, false);
    };

    try {
        // Declared inside the try, so unit is destroyed before a handler runs. Commit stands after
        // the loop, and an exception on the way skips it; the handlers then report that nothing
        // was imported.
        IBUnitOfWork unit(m_tr);
        // The numbers of the new addresses, drawn as one block.
        int nextADRNUM = 0;
        // The value returned is used as the first number of the block and counted up per record:
        // if it is 500 for three addresses, they get 500, 501 and 502. A file with no more than a
        // header draws no numbers.
        if (toInsert > 0)
            nextADRNUM = IBSQL::SelectValue(m_tr, QStringLiteral("select ADRNUM from P_AD00001R(:MANDAT, :N)"),
                                            {{QStringLiteral("MANDAT"), m_MANDAT}, {QStringLiteral("N"), toInsert}})
                             .toInt();
        QStringList columns = {QStringLiteral("MANDAT"), QStringLiteral("ADRNUM"), QStringLiteral("PARNUM"),
                               QStringLiteral("SYSUSR"), QStringLiteral("SYSDAT"), QStringLiteral("PRIVAT"),
                               QStringLiteral("HAUADR"), QStringLiteral("ALY_01"), QStringLiteral("TLY_01"),
                               QStringLiteral("TLY_02"), QStringLiteral("TLY_03"), QStringLiteral("TLY_04"),
                               QStringLiteral("ELY_01"), QStringLiteral("WLY_01")};
        // Parallel to the first 14 column names, so a column added there needs a value at the same
        // place here. The 0 for ADRNUM at index 1 and the null for SYSDAT at index 4 are
        // overwritten for each record.
        const QVariantList fixed = {m_MANDAT, 0, -1, m_user, QVariant(), QStringLiteral("F"), 1, 1, 1, 4, 6, 9, 1, 1};
        for (const TImportField& f : fields)
            columns << QLatin1String(f.FLDNAM);
        IBSQL insert(m_tr);
        insert.SetSQL(QStringLiteral("insert into T_AD00001 (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                      + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')'));
        insert.Prepare();
        const int fixedCount = int(fixed.size());
        // Set once ahead of the loop; inside it only parameters 1, 4 and those of the address
        // fields are set again.
        for (int i = 0; i < fixedCount; ++i)
            insert.SetParam(i, fixed[i]);

        // The codes of the code tables by their text, read or made once per run.
        QHash<QString, QHash<QString, int>> codes;
        // Returns the code of a text from the cache or the table. Without a hit it returns 0, so
        // callers must go by found and not by the number. The cache is keyed by table, which lets
        // both country fields share their entries; a text that is not found is not remembered and
        // is queried again next time.
        auto findCode = [&](const TImportField& f, const QString& text, bool* found) -> int {
            QHash<QString, int>& known = codes[QLatin1String(f.REFTAB)];
            const auto it = known.constFind(text);
            if (it != known.cend()) {
                *found = true;
                return it.value();
            }
            // Several rows may carry the same text; the order makes the lowest code win, so the
            // choice is repeatable. Table and column names come from the field list, as SQL
            // parameters can stand for values only.
            const QVariant code = IBSQL::SelectValue(
                m_tr,
                QStringLiteral("select first 1 A.%1 from %2 A where A.MANDAT = :MANDAT and A.%3 = :TEXT order by A.%1")
                    .arg(QLatin1String(f.REFNUM), QLatin1String(f.REFTAB), QLatin1String(f.REFTXT)),
                {{QStringLiteral("MANDAT"), m_MANDAT}, {QStringLiteral("TEXT"), text}});
            *found = code.isValid() && !code.isNull();
            if (*found)
                known.insert(text, code.toInt());
            return code.toInt();
        };
        // Numbers a new entry one above the highest code of this MANDAT: 13 after 12, or 1 in an
        // empty table, where max is null.
        auto makeCode = [&](const TImportField& f, const QString& text) -> int {
            const int code = IBSQL::SelectValue(m_tr, QStringLiteral("select coalesce(max(%1), 0) + 1 from %2 where MANDAT = :MANDAT")
                                                          .arg(QLatin1String(f.REFNUM), QLatin1String(f.REFTAB)),
                                                {{QStringLiteral("MANDAT"), m_MANDAT}})
                                 .toInt();
            IBSQL::Exec(m_tr, QStringLiteral("insert into %1 (MANDAT, %2, %3) values (:MANDAT, :CODE, :TEXT)")
                                  .arg(QLatin1String(f.REFTAB), QLatin1String(f.REFNUM), QLatin1String(f.REFTXT)),
                        {{QStringLiteral("MANDAT"), m_MANDAT}, {QStringLiteral("CODE"), code}, {QStringLiteral("TEXT"), text}});
            // Reached only when the insert went through, so a text whose insert failed does not
            // enter the cache. Later records with the same text find the code without a query.
            codes[QLatin1String(f.REFTAB)].insert(text, code);
            return code;
        };
        // Converted once for the run. Each default name gets an entry, null where the text is
        // empty or unusable, so applying it then leaves the field null.
        QHash<QString, QVariant> defaults;
        for (const QString& name : ImportDefaultNames())
            defaults.insert(name, DefaultValue(name, s.Defaults.value(name)));

        TTextFileReader reader(&file, separator, encoding);
        QStringList record;
        int number = 0;
        // The fields of the first record, which names the columns: a record
        // with more or fewer has its values in other columns than the user
        // mapped.
        int headerFields = 0;
        while (reader.Next(record)) {
            if (IsBlankRecord(record))
                continue;
            // Counts the records that aren't blank, header included, and matches total for the
            // progress display. The log uses the reader's own line number instead, which also
            // moves past blank lines.
            ++number;
            result.Lines = number;
            const int line = reader.RecordLine();
            // Asked before each record is handled; returning false abandons the whole import,
            // including the records already inserted in this run.
            if (OnProgress && !OnProgress(number, total))
                throw TImportStopped();
            if (number == 1)
                headerFields = int(record.size());
            if (number == 1 && s.NoHeader) {
                result.HeaderSkipped = true;
                log(line, ImportText("OK (übersprungen)"), false);
                continue;
            }
            // Has to come before the empty test below: a field of blanks then counts as empty and
            // can receive its default. With Trim off, the blanks are taken as a value.
            if (s.Trim)
                for (QString& v : record)
                    v = v.trimmed();
            // Marks the record for the error count but doesn't keep it from being inserted. A
            // record with a bad date and an unknown key logs two errors, adds 1 to Errors and is
            // still stored with its remaining values.
            bool faulty = false;
            auto fault = [&](const QString& text) {
                faulty = true;
                log(line, text, true);
            };
            // Fewer fields: the columns beyond the line's end stay empty, as
            // a line without its trailing empty fields has it. More: the
            // values may stand in other columns than the user mapped.
            const QString fieldCount = ImportFormat("Felder: %d statt %d", {int(record.size()), headerFields});
            if (record.size() > headerFields)
                fault(fieldCount);
            else if (record.size() < headerFields)
                notice(line, fieldCount);
            QVariantList values(fields.size());
            for (int i = 0; i < fields.size(); ++i) {
                const TImportField& f = fields[i];
                const int column = s.Columns.value(i);
                // Column numbers start at 1, hence the minus 1. Fields that are unmapped, beyond
                // the end of the record or empty keep a null value, which the defaults may fill
                // later.
                if (column <= 0 || column > record.size() || record[column - 1].isEmpty())
                    continue;
                // The cut comes ahead of the conversion, so it also affects dates and keys:
                // "01.02.2024 10:30" in a DAT field of size 10 is parsed as "01.02.2024", and a
                // key text is looked up by its first FLDSIZ characters.
                const QString value = record[column - 1].left(f.FLDSIZ);
                const QString caption = TranslateText(QString::fromUtf8(f.CAPTIO));
                if (qstrcmp(f.FLDTYP, "TXT") == 0) {
                    values[i] = value;
                } else if (qstrcmp(f.FLDTYP, "DAT") == 0) {
                    const QDateTime d = ParseGermanDateTime(value);
                    if (d.isValid())
                        values[i] = d.date();
                    else
                        fault(ImportFormat("Datum \"%s\" kann nicht in \"%s\" gespeichert werden (ungültiges Format).",
                                           {value, caption}));
                } else {
                    // Whatever is neither TXT nor DAT is treated as a key text and replaced by its
                    // code.
                    bool found = false;
                    const int code = findCode(f, value, &found);
                    if (found) {
                        values[i] = code;
                    } else if (s.AddRef) {
                        // A database error while creating the key faults this record alone. The
                        // lookup by findCode stands outside this try, so an error there ends the
                        // run.
                        try {
                            values[i] = makeCode(f, value);
                        } catch (const EIBError&) {
                            fault(ImportFormat("Schlüssel \"%s\" kann nicht angelegt werden.", {value}));
                        }
                    } else {
                        fault(ImportFormat("Schlüssel \"%s\" nicht in Stammdaten \"%s\" gefunden.", {value, caption}));
                    }
                }
            }
            // Runs after the mapping, so a default also steps in where a key was not found or a
            // date was invalid. The record still counts as faulty in that case.
            for (int i = 0; i < fields.size(); ++i) {
                const QString name = QLatin1String(fields[i].FLDNAM);
                if (IsNullFieldValue(values[i]) && defaults.contains(name))
                    values[i] = defaults.value(name);
            }
            // Positions 1 and 4 are ADRNUM and SYSDAT in the column list and must follow it when
            // its order changes.
            insert.SetParam(1, nextADRNUM);
            insert.SetParam(4, QDateTime::currentDateTime());
            for (int i = 0; i < fields.size(); ++i)
                insert.SetParam(fixedCount + i, values[i]);
            try {
                insert.ExecQuery();
                ++nextADRNUM;
            } catch (const EIBError& e) {
                // The statement is undone by itself; the record is skipped.
                fault(ImportFormat("Die Adresse kann nicht gespeichert werden: %s", {e.UserMessage()}));
                // The number is used up on failure too: if 500 cannot be stored, the next record
                // gets 501. The block suffices because toInsert counted every record that gets
                // this far.
                ++nextADRNUM;
            }
            if (faulty)
                ++result.Errors;
            else
                log(line, ImportText("OK"), false);
        }
        unit.Commit();
        // Set after Commit has returned, so an error in the commit itself is reported as a failed
        // import.
        result.Done = true;
    } catch (const TImportStopped&) {
        // TImportStopped has no base class, so the std::exception handler further down would not
        // catch it.
        result.Message = ImportText("Der Import wurde abgebrochen.") + QLatin1Char('\n') + nothing;
    } catch (const ETextFileError& e) {
        result.Message = e.Message() + QLatin1Char('\n') + nothing;
    } catch (const EIBError& e) {
        result.Message = ImportFormat("Der Import ist fehlgeschlagen: %s", {e.UserMessage()}) + QLatin1Char('\n') + nothing;
    } catch (const std::exception& e) {
        result.Message = ImportFormat("Der Import ist fehlgeschlagen: %s", {QString::fromUtf8(e.what())}) + QLatin1Char('\n')
            + nothing;
    }
    // After an aborted run no record was kept, so errors counted up to then would mislead.
    if (!result.Done)
        result.Errors = 0;
    return result;
}

// An aborted run gives just its message. For a finished one with a header and three addresses, one
// of them faulty, the text reports 4 lines read, 1 of them the header, and 1 line with errors.
QString ImportAddressResultText(const TImportAddressResult& iResult)
{
    if (!iResult.Done)
        return iResult.Message;
    // The lines read count the header line; the message says it is no
    // address.
    const QString header = iResult.HeaderSkipped ? TranslateText(QStringLiteral(", davon 1 Kopfzeile (nicht importiert)"))
                                                 : QString();
    return TranslateFormatValue(QStringLiteral("%s Zeile(n) eingelesen"), iResult.Lines) + header + QLatin1Char('\n')
        + TranslateFormatValue(QStringLiteral("%s Zeile(n) mit Fehlern"), iResult.Errors);
}

} // namespace Exchange
