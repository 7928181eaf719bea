/*
 * Builds URLs from typed text and hands them to the desktop. WebAddressUrl returns an empty QUrl
 * for text it refuses; ShellOpenUrl answers such an invalid URL with false and does not ask the
 * desktop.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

QUrl WebAddressUrl(const QString& iText)
{
    const QString text = iText.trimmed();
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return QUrl();
    QString address = text;
    static const QRegularExpression withScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch scheme = withScheme.match(text);
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        const QString rest = text.mid(scheme.capturedLength());
        const bool hostAndPort = !rest.isEmpty() && rest.at(0).isDigit(); // "host:8080/path"
        if (name != QLatin1String("http") && name != QLatin1String("https") && !hostAndPort)
            return QUrl();
        if (hostAndPort)
            address = QStringLiteral("http://") + text;
    } else {
        address = QStringLiteral("http://") + text;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

QUrl MailToUrl(const QString& iAddress)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes a percent sign in the address literally instead of as the start of an
    // escape.
    url.setPath(iAddress.trimmed(), QUrl::DecodedMode);
    return url;
}

bool ShellOpenUrl(const QUrl& iUrl)
{
    return iUrl.isValid() && QDesktopServices::openUrl(iUrl);
}
