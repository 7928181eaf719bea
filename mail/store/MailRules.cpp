/*
 * Picks a mail's folder from a list of tab-separated rules and converts the same list to and from
 * the rows an editor holds. Both uses start from raw field lists as ReadMailRulesFile returns
 * them: ChooseMailRuleFolder walks them directly, while ParseMailRuleLine normalises each into a
 * row that MailRuleLine turns back into text. No state is kept here, and whether a folder exists
 * is asked of the caller's function each time.
 */
#include "mail/store/MailRules.h"

#include "core/language/Global_Language.h"
#include "core/util/FileHelpers.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"

#include <QFileInfo>

namespace {

bool ValidOperator(const QString& iOperator)
{
    return iOperator == QLatin1String("=") || iOperator == QLatin1String("%") || iOperator == QLatin1String("_%");
}

// A folder field as the editor keeps it.
QString FolderField(const QString& iField, const std::function<bool(int)>& iFolderExists)
{
    // The numeric check comes first, so the folder lookup never sees a number made from other
    // text.
    return IsNumeric(iField) && iFolderExists(iField.toInt()) ? iField : QStringLiteral("-1");
}

} // namespace

QString MailRulesFileName() { return MailFolder + QStringLiteral("/Database/Rules.txt"); }

QList<QStringList> ReadMailRulesFile(const QString& iFileName)
{
    QList<QStringList> rules;
    if (!QFileInfo::exists(iFileName))
        return rules;
    for (const QString& line : ReadTextFileLines(iFileName)) {
        QStringList fields;
        SplitTabString(line, fields);
        rules << fields;
    }
    return rules;
}

bool MailRuleMatches(const QString& iOperator, const QString& iRuleText, const QString& iCandidate)
{
    // An empty rule text is contained in and begins every candidate, so "%" and "_%" then match
    // everything, while "=" matches only a blank candidate.
    const QString text = iRuleText.trimmed().toLower();
    const QString candidate = iCandidate.trimmed().toLower();
    if (iOperator == QLatin1String("="))
        return candidate == text;
    if (iOperator == QLatin1String("%"))
        return candidate.contains(text);
    if (iOperator == QLatin1String("_%"))
        return candidate.startsWith(text);
    // Any other operator matches nothing here, although ParseMailRuleLine loads such a rule as
    // "=".
    return false;
}

int ChooseMailRuleFolder(const QList<QStringList>& iRules, TMailDirection iDirection, const QString& iAddress,
                         const QString& iSubject, int iDefault, const std::function<bool(int)>& iFolderExists)
{
    for (const QStringList& fields : iRules) {
        // Shorter lines are passed over for both directions, even though ParseMailRuleLine accepts
        // them from two fields on.
        if (fields.size() < 4)
            continue;
        const QString& target = fields[iDirection == TMailDirection::Incoming ? 2 : 3];
        // A rule for the other direction, or one whose folder is gone.
        if (!IsNumeric(target) || !iFolderExists(target.toInt()))
            continue;
        const QString& candidate = fields[0].contains(QLatin1Char('@')) ? iAddress : iSubject;
        if (MailRuleMatches(fields[1], fields[0], candidate))
            return target.toInt();
    }
    return iDefault;
}

std::optional<TMailRuleRow> ParseMailRuleLine(const QStringList& iFields,
                                              const std::function<bool(int)>& iFolderExists)
{
    if (iFields.size() < 2)
        return std::nullopt;
    TMailRuleRow row;
    row.RULTXT = CutString(iFields[0], 200);
    row.OPERAT = ValidOperator(iFields[1]) ? iFields[1] : QStringLiteral("=");
    // A missing folder field leaves the row's value empty, which keeps it distinct from the "-1"
    // of an unusable one.
    if (iFields.size() >= 3)
        row.INPATH = FolderField(iFields[2], iFolderExists);
    if (iFields.size() >= 4)
        row.OUPATH = FolderField(iFields[3], iFolderExists);
    return row;
}

QString MailRuleKind(const QString& iRULTXT)
{
    return TranslateText(iRULTXT.contains(QLatin1Char('@')) ? QStringLiteral("Adresse") : QStringLiteral("Betreff"));
}

QString MailRuleDomain(const QString& iRULTXT)
{
    const qsizetype at = iRULTXT.indexOf(QLatin1Char('@'));
    if (at < 0)
        return QStringLiteral("--");
    QString domain = iRULTXT.mid(at + 1);
    domain.remove(QLatin1Char('<'));
    domain.remove(QLatin1Char('>'));
    return domain;
}

// The kind is derived afresh from the text on every write; ParseMailRuleLine does not read that
// fifth field back.
QString MailRuleLine(const TMailRuleRow& iRow)
{
    // A TAB or line break inside a value would shift or split the line.
    return JoinTabString({ReplaceControlChars(iRow.RULTXT), iRow.OPERAT, iRow.INPATH, iRow.OUPATH,
                          MailRuleKind(iRow.RULTXT)});
}

void WriteMailRulesFile(const QString& iFileName, const QList<TMailRuleRow>& iRows)
{
    QStringList lines;
    // The row order becomes the line order, and with it the order in which the rules are tried.
    for (const TMailRuleRow& row : iRows)
        lines << MailRuleLine(row);
    WriteTextFileLines(iFileName, lines);
}
