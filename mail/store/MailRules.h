#pragma once
// The mail rules: the file "Database\Rules.txt" of the mail folder (one rule
// per line, fields separated by TAB: text, operator, incoming folder,
// outgoing folder, kind; UTF-8 with a byte order mark, lines ended by CR LF)
// and the choice of a mail's folder by them. A rule whose text contains "@"
// looks at the address, any other at the subject; the operators are "="
// (equal), "%" (contains) and "_%" (begins with), compared trimmed and
// without regard to case. The lines are tried in order; the first rule that
// applies to the direction, whose folder exists and that matches decides.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

enum class TMailDirection { Incoming, Outgoing };

// MailFolder/Database/Rules.txt
QString MailRulesFileName();

// The fields of every line of the rules file; none when it is missing.
// Throws a std::runtime_error with a German message when it cannot be read.
QList<QStringList> ReadMailRulesFile(const QString& iFileName);

// Whether the candidate matches the rule's text by the operator.
bool MailRuleMatches(const QString& iOperator, const QString& iRuleText, const QString& iCandidate);

// The folder the rules choose, iDefault when none decides. iFolderExists
// tells whether a folder number names an existing folder.
int ChooseMailRuleFolder(const QList<QStringList>& iRules, TMailDirection iDirection, const QString& iAddress,
                         const QString& iSubject, int iDefault, const std::function<bool(int)>& iFolderExists);

// One rule as the editor holds it.
struct TMailRuleRow {
    QString RULTXT;
    QString OPERAT = QStringLiteral("=");
    QString INPATH; // folder number as text, "-1" none; empty when the line had no such field
    QString OUPATH;
};
// A line of the file as the editor loads it: the text cut to 200
// characters, an unknown operator as "=", a folder field that is not the
// number of an existing folder as "-1"; none for a line of fewer than two
// fields.
std::optional<TMailRuleRow> ParseMailRuleLine(const QStringList& iFields,
                                              const std::function<bool(int)>& iFolderExists);
// The kind of a rule: the translated "Adresse" when the text contains "@",
// else "Betreff".
QString MailRuleKind(const QString& iRULTXT);
// The domain of an address rule (behind the first "@", without "<" and
// ">"); "--" for a subject rule.
QString MailRuleDomain(const QString& iRULTXT);
// The line of the file for a rule.
QString MailRuleLine(const TMailRuleRow& iRow);
// Replaces the rules file with the rules; throws a std::runtime_error with a
// German message when it cannot be written.
void WriteMailRulesFile(const QString& iFileName, const QList<TMailRuleRow>& iRows);
