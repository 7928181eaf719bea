/*
 * Turns typed text or mail parts into links, opens links through the desktop, and makes folders
 * and files that only their owner can use. WebAddressUrl asks IsWebHostName about the host it
 * parsed; MailToUrl joins parts that were each encoded first. A refused web address comes back as
 * an empty QUrl, which ShellOpenUrl turns into false without asking the desktop. CanRunCode judges
 * a name alone and does not look at the file.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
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
    // Strict mode makes a malformed address invalid instead of repairing it. The host is checked
    // only here, after parsing, so both branches above pass the same test.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !IsWebHostName(url.host())
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

bool IsWebHostName(const QString& iHost)
{
    QByteArray ascii = QUrl::toAce(iHost);
    // One closing dot is not counted in the length, and a host of "." alone ends up empty and is
    // refused. toAce also gives an empty result for a name it cannot convert.
    if (ascii.endsWith('.'))
        ascii.chop(1);
    return !ascii.isEmpty() && ascii.size() <= 253;
}

QUrl MailToUrl(const TMailToLink& iLink)
{
    // A comma inside an address is encoded ("a,b@c" becomes "a%2Cb@c"), so it stays distinct from
    // the plain commas that join the list.
    const auto encoded = [](const QString& iText) { return QUrl::toPercentEncoding(iText, QByteArrayLiteral("@")); };
    const auto addresses = [&encoded](const QStringList& iList) {
        QByteArrayList parts;
        for (const QString& address : iList)
            if (!address.trimmed().isEmpty())
                parts << encoded(address.trimmed());
        return parts.join(',');
    };
    QByteArrayList fields;
    const auto field = [&fields](const char* iName, const QByteArray& iValue) {
        if (!iValue.isEmpty())
            fields << QByteArray(iName) + '=' + iValue;
    };
    field("cc", addresses(iLink.Cc));
    field("bcc", addresses(iLink.Bcc));
    field("Subject", QUrl::toPercentEncoding(iLink.Subject));
    field("body", QUrl::toPercentEncoding(iLink.Body));
    QByteArray link = "mailto:" + addresses(iLink.To);
    if (!fields.isEmpty())
        link += '?' + fields.join('&');
    // The parts are encoded already; encoding the whole link again would turn "%2C" into "%252C".
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

QUrl MailToUrl(const QString& iAddress, const QString& iSubject, const QString& iBody)
{
    return MailToUrl(TMailToLink{{iAddress}, {}, {}, iSubject, iBody});
}

bool ShellOpenUrl(const QUrl& iUrl)
{
    return iUrl.isValid() && QDesktopServices::openUrl(iUrl);
}

namespace {
constexpr QFile::Permissions OwnerFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
constexpr QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

bool MakePrivateFolder(const QString& iPath)
{
    if (iPath.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(iPath).absolutePath());
    // A folder that is already there keeps its permissions; only folders made below get the
    // owner-only ones.
    if (QFileInfo(path).isDir())
        return true;
    // The missing folders from the top down, each private as it is made.
    QStringList missing;
    // With "/home/u" present, "/home/u/a/b" collects "/home/u/a" and then "/home/u/a/b", parents
    // first as mkdir needs them. The break stops at a root, which is its own parent.
    for (QString p = path; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).path()) {
        missing.prepend(p);
        if (QFileInfo(p).path() == p)
            break;
    }
    // mkdir also fails when another process has made the folder meanwhile, so the answer depends
    // on whether the wanted folder is there, not on mkdir's result.
    for (const QString& p : std::as_const(missing))
        if (!QDir().mkdir(p, OwnerFolder))
            return QFileInfo(path).isDir();
    return QFileInfo(path).isDir();
}

bool MakePrivateFile(const QString& iFileName)
{
    QFile file(iFileName);
    return file.exists() && file.setPermissions(OwnerFile);
}

bool CanRunCode(const QString& iName)
{
    static const QStringList kinds = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("msi"), QStringLiteral("msp"),
        QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("vbs"), QStringLiteral("vbe"),
        QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("ps1"), QStringLiteral("psm1"),
        QStringLiteral("hta"), QStringLiteral("cpl"), QStringLiteral("lnk"), QStringLiteral("reg"),
        QStringLiteral("jar"), QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("csh"),
        QStringLiteral("ksh"), QStringLiteral("zsh"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("desktop"), QStringLiteral("py"), QStringLiteral("pyw"),
        QStringLiteral("pl"), QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("dll"), QStringLiteral("so"), QStringLiteral("elf"),
        QStringLiteral("docm"), QStringLiteral("xlsm"), QStringLiteral("pptm"), QStringLiteral("dotm"),
        QStringLiteral("xltm"), QStringLiteral("application"), QStringLiteral("gadget"), QStringLiteral("scf"),
        QStringLiteral("url"), QStringLiteral("iso"), QStringLiteral("img")};
    // Only the part after the last dot counts, in any case: "invoice.pdf.EXE" gives "exe" and is
    // caught. New entries in the list must therefore be lower case and without a dot.
    const QString suffix = QFileInfo(iName).suffix().toLower();
    return suffix.isEmpty() || kinds.contains(suffix);
}
