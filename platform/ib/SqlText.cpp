/*
 * Turns values and names into pieces of SQL text. IBLiteral picks the form by the variant's type
 * and hands dates and texts to the functions for them; texts pass IBTextProblem before they are
 * quoted. Names go one of two ways: IBIdentifier accepts only plain ones, IBQuotedIdentifier
 * delimits them as written.
 */
#include "platform/ib/SqlText.h"

#include "platform/ib/IBExact.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <QRegularExpression>

#include "platform/state/Translate.h"
#include "platform/ib/Variants.h"
#include "platform/ib/IBError.h"

namespace {
// Where the literal enters an expression (a comparison, upper()) the
// database counts its bytes of UTF-8: "€" takes three.
constexpr int IBMaxLiteralBytes = 32767;
} // namespace

QString IBTextProblem(const QString& value)
{
    if (value.contains(QChar(0)))
        return PlatformTr(QStringLiteral("Der Text enthält ein Nullzeichen und kann nicht verwendet werden."));
    // The length once quoted, without the outer apostrophes: O'Neill counts 7 + 1 = 8.
    const qsizetype quoted = value.size() + value.count(QLatin1Char('\''));
    if (quoted > IBMaxLiteralChars)
        return PlatformTr(QStringLiteral("Der Text ist zu lang: höchstens %1 Zeichen sind möglich."))
            .arg(IBMaxLiteralChars);
    // Needed besides the character limit: 10923 times "€" is few enough characters but 32769
    // bytes.
    const qsizetype bytes = value.toUtf8().size() + value.count(QLatin1Char('\''));
    if (bytes > IBMaxLiteralBytes)
        return PlatformTr(QStringLiteral("Der Text ist zu lang: höchstens %1 Byte sind möglich (ein Umlaut zählt "
                                         "zwei, ein Zeichen wie \"€\" drei). Bitte kürzen Sie ihn."))
            .arg(IBMaxLiteralBytes);
    return QString();
}

QString IBQuotedStr(const QString& value)
{
    const QString problem = IBTextProblem(value);
    if (!problem.isEmpty())
        throw EIBError(problem);
    QString s = value;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString IBDateLiteral(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("NULL");
    return QStringLiteral("DATE '%1'").arg(date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString IBTimestampLiteral(const QDateTime& value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    return QStringLiteral("TIMESTAMP '%1'").arg(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString IBLiteral(const QVariant& value)
{
    // Comes first, because a null number would convert to 0 further down.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (IsWholeNumber(value))
        return QString::number(value.toLongLong());
    // Must stand before IsFloatNumber, which accepts IBScaled too and would send it through a
    // double.
    if (value.metaType() == QMetaType::fromType<IBScaled>())
        return IBScaledText(value.value<IBScaled>());
    // 17 significant digits give the same double when read back: 0.1 is written as
    // 0.10000000000000001.
    if (IsFloatNumber(value))
        return QString::number(value.toDouble(), 'g', 17);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("'T'") : QStringLiteral("'F'");
    case QMetaType::QDate:
        return IBDateLiteral(value.toDate());
    case QMetaType::QDateTime:
        return IBTimestampLiteral(value.toDateTime());
    default:
        return IBQuotedStr(value.toString());
    }
}

QString IBIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // Trimmed before the match, so blanks around a name are accepted; the error shows the name as
    // given.
    const QString n = name.trimmed();
    if (!plain.match(n).hasMatch())
        throw EIBError(PlatformTr(QStringLiteral("Ungültiger Name in einer SQL-Anweisung: '%1'.")).arg(name));
    return n.toUpper();
}

QString IBQuotedIdentifier(const QString& name)
{
    // Trimming serves this test only: outer blanks belong to a delimited name and stay in the
    // result.
    if (name.trimmed().isEmpty() || name.contains(QChar(0)))
        throw EIBError(PlatformTr(QStringLiteral("Ungültiger Name in einer SQL-Anweisung: '%1'.")).arg(name));
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
