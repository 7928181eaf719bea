/*
 * Compares translation keys as plain lists, without changing the table or the files.
 * DoubledLanguageTexts works on the loaded table, while MissingLanguageKeys takes key lists such
 * as those LanguageFileKeys reads.
 */
#include "core/language/LanguageTools.h"

#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

QStringList DoubledLanguageTexts(const QList<TLanguageData>& iTable)
{
    // Counting is exact, listing is not: "Ja" and "ja" once each give nothing, but twice each they
    // give the single line "Ja".
    QHash<QString, int> counts;
    for (const TLanguageData& e : iTable)
        ++counts[e.Text];
    // "\r\n" stands first so that the pair counts as one break and leaves no empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    QSet<QString> listed; // lines and texts, case-folded
    for (const TLanguageData& e : iTable) {
        if (counts.value(e.Text) < 2)
            continue;
        const QString folded = e.Text.toCaseFolded();
        if (listed.contains(folded))
            continue;
        listed.insert(folded);
        for (const QString& line : e.Text.split(lineBreak)) {
            lines << line;
            listed.insert(line.toCaseFolded());
        }
    }
    return lines;
}

QStringList LanguageFileKeys(const QString& iFileName)
{
    QStringList keys;
    QStringList fields;
    for (const QString& line : ReadTextFileLines(iFileName)) {
        SplitTabString(line, fields);
        if (!fields.isEmpty())
            keys << fields.first();
    }
    return keys;
}

QStringList MissingLanguageKeys(const QStringList& iKeys, const QStringList& iOther)
{
    const QSet<QString> other(iOther.begin(), iOther.end());
    QStringList missing;
    for (const QString& key : iKeys)
        if (!other.contains(key))
            missing << key;
    return missing;
}
