#pragma once
// Takes the links the program hands to the desktop (mailto, http, https)
// while it lives, instead of opening them.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace KcTest {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& url) { Urls << url; }
};

} // namespace KcTest
