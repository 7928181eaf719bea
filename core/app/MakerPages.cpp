/*
 * Builds the maker's addresses and opens its pages by joining a path to the web site address.
 */
#include "core/app/MakerPages.h"

#include "core/language/Global_Language.h"
#include "platform/shell/Shell.h"

#include <QUrl>

QString MakerWebSite() { return QStringLiteral("https://") + QLatin1String(MakerWebAddress); }

QString MakerMailAddress() { return QStringLiteral("info@kelmar.de"); }

void OpenMakerPage(const QString& path) { ShellOpenUrl(QUrl(MakerWebSite() + path)); }
