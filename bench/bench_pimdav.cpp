// The groupware store on a CardDAV server (Radicale, started by
// bench_pimdav.sh): 10 000 contacts written, then read back twice by new
// stores, the first time without a cache (every card fetched), the second
// time unchanged with the cache the first left (only the ETags listed).
// Radicale checks each single PUT against every card of the address book, so
// one by one (argument "single") the writing grows with the square of the
// count; by default the cards (our vCard text) go up in one PUT of the
// collection. Prints the three times.
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFormat.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUuid>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Pim;

namespace {

TPimDavSettings Settings(const QString& cacheDir)
{
    TPimDavSettings s;
    s.ContactsUrl = QUrl(qEnvironmentVariable("KC_DAV_URL")).resolved(QUrl(QStringLiteral("contacts/")));
    s.User = qEnvironmentVariable("KC_DAV_USER");
    s.Password = qEnvironmentVariable("KC_DAV_PASSWORD");
    s.CaFile = qEnvironmentVariable("KC_DAV_CA");
    s.CacheDir = cacheDir;
    return s;
}

double ReadAll(const QString& cacheDir, int& count)
{
    QElapsedTimer t;
    t.start();
    TPimDavStore store(Settings(cacheDir));
    store.Connect();
    store.OpenFolder(TPimFolder::Contacts);
    count = store.Count(TPimFolder::Contacts);
    for (int i = 1; i <= count; ++i)
        (void)store.Item(TPimFolder::Contacts, i).Contact().LastName;
    store.Disconnect();
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("KC_DAV_URL")) {
        out << "KC_DAV_URL is not set: run bench/bench_pimdav.sh\n";
        return 1;
    }
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const bool single = argc > 2 && qstrcmp(argv[2], "single") == 0;
    QTemporaryDir writeCache, readCache;
    try {
        QElapsedTimer t;
        t.start();
        TPimDavStore writer(Settings(writeCache.path()));
        writer.Connect();
        writer.OpenFolder(TPimFolder::Contacts);
        QByteArray all;
        for (int i = 0; i < n; ++i) {
            TPimItem item = writer.Add(TPimFolder::Contacts, TPimItemKind::Contact);
            TPimContact& c = item.Contact();
            c.FirstName = QStringLiteral("Vorname %1").arg(i);
            c.LastName = QStringLiteral("Nachname %1").arg(i);
            c.CompanyName = QStringLiteral("Firma %1 GmbH").arg(i % 500);
            c.BusinessAddressStreet = QStringLiteral("Hauptstraße %1").arg(i % 200);
            c.BusinessAddressPostalCode = QStringLiteral("%1").arg(10000 + i % 80000);
            c.BusinessAddressCity = QStringLiteral("Köln");
            c.BusinessTelephoneNumber = QStringLiteral("+49 221 %1").arg(100000 + i);
            c.Email1Address = QStringLiteral("person%1@example.org").arg(i);
            c.Body = QStringLiteral("Notiz zu Kontakt %1").arg(i);
            if (single)
                writer.Save(item);
            else
                all += ItemToText(item, QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
        writer.Disconnect();
        if (!single) {
            const TPimDavSettings s = Settings(QString());
            QNetworkAccessManager net;
            QNetworkRequest request(s.ContactsUrl);
            request.setRawHeader("Authorization", "Basic " + (s.User + QLatin1Char(':') + s.Password).toUtf8().toBase64());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/vcard; charset=utf-8"));
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(s.CaFile);
            request.setSslConfiguration(ssl);
            request.setTransferTimeout(600000);
            QNetworkReply* reply = net.put(request, all);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299) {
                out << "the upload was refused: " << status << '\n';
                return 1;
            }
        }
        const double written = t.elapsed() / 1000.0;
        int first = 0, second = 0;
        const double cold = ReadAll(readCache.path(), first);
        const double warm = ReadAll(readCache.path(), second);
        out << QStringLiteral("wrote %1 contacts (%7) in %2 s; read %3 in %4 s (no cache); read %5 again in %6 s (unchanged)\n")
                   .arg(n)
                   .arg(written, 0, 'f', 2)
                   .arg(first)
                   .arg(cold, 0, 'f', 2)
                   .arg(second)
                   .arg(warm, 0, 'f', 2)
                   .arg(single ? QStringLiteral("one PUT each") : QStringLiteral("one PUT of the collection"));
        return first == n && second == n ? 0 : 1;
    } catch (const EPimError& e) {
        out << e.Message() << '\n';
        return 1;
    }
}
