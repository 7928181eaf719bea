/*
 * Turns SQL script text into single statements and makes a database file from such scripts, either
 * empty at first or as a copy of an existing one. Both ways read the scripts first, replace the
 * target file and then hand over to ApplySchema, which calls the splitter here for each script's
 * text.
 */
#include "db/DBBuild.h"
#include "db/DBSchema.h"

#include "platform/ib/IBDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

QStringList SplitSqlScript(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    // Matched against the text gathered before a terminator: in "SET TERM ^ ;" the ";" ends "SET
    // TERM ^", so "^" becomes the terminator and nothing is emitted.
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto flush = [&] {
        QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    const int n = int(script.size());
    int i = 0;
    while (i < n) {
        QChar c = script[i];
        // Quoted text is copied whole, so a terminator or comment mark inside it has no effect. A
        // doubled quote, as in 'it''s', does not end it; an unclosed one runs to the end of the
        // script.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            int j = int(script.indexOf(QLatin1Char('\n'), i));
            // Stops at the line break, not after it, so the words on either side stay apart.
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            int j = int(script.indexOf(QStringLiteral("*/"), i + 2));
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (script.mid(i, term.size()) == term) {
            // Taken before the terminator changes: the text to skip is the old one, 1 character
            // for "SET TERM !! ;", not 2.
            const qsizetype oldLength = term.size();
            QRegularExpressionMatch m = setTerm.match(current.trimmed());
            if (m.hasMatch()) {
                term = m.captured(1);
                current.clear();
            } else {
                flush();
            }
            i += int(oldLength);
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement may lack a terminator.
    flush();
    return out;
}

namespace {

// Runs the scripts on the database file as on one being built.
void ApplyToFile(const QString& fileName, const QList<TSchemaScript>& scripts, const QString& version, bool create)
{
    IBDatabase db;
    db.DatabaseName = fileName;
    db.Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db.Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    if (create)
        db.CreateDatabase(8192, QStringLiteral("UTF8"));
    else
        db.Open();
    // The empty from-version makes ApplySchema treat the file as being built, so data statements
    // run too.
    ApplySchema(&db, scripts, QString(), version);
    db.Close();
}

} // namespace

void BuildDatabase(const QString& fileName, const QStringList& scriptFiles, const QString& version)
{
    // Read before the removal: an unreadable script throws while the old file still exists.
    const QList<TSchemaScript> scripts = ReadSchemaScripts(scriptFiles);
    QFile::remove(fileName);
    ApplyToFile(fileName, scripts, version, true);
}

void DeriveDatabase(const QString& base, const QString& fileName, const QStringList& scriptFiles,
                    const QString& version)
{
    const QList<TSchemaScript> scripts = ReadSchemaScripts(scriptFiles);
    // QFile::copy does not overwrite an existing file.
    QFile::remove(fileName);
    if (!QFile::copy(base, fileName))
        throw std::runtime_error(("cannot copy " + base + " to " + fileName).toStdString());
    // The copy takes over the base's permissions; a read-only base would otherwise give a file
    // that cannot be written.
    QFile::setPermissions(fileName, QFile::permissions(base) | QFile::WriteOwner);
    ApplyToFile(fileName, scripts, version, false);
}
