#pragma once
// Takes the mailto, http, https and file links the program hands to the desktop
// while it lives, instead of opening them.
#include <QList>
#include <QObject>
#include <QUrl>

namespace KcTest {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& url) { Urls << url; }
};

} // namespace KcTest
