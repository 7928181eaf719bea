// The groupware store on a CardDAV server (Radicale, started by
// bench_pimdav.sh): 10 000 contacts written one by one, then read back twice
// by new stores, the first time without a cache (every card fetched), the
// second time unchanged with the cache the first left (only the ETags
// listed). Prints the three times.
#include "sync/pim/PimDavStore.h"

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
    QTemporaryDir writeCache, readCache;
    try {
        QElapsedTimer t;
        t.start();
        TPimDavStore writer(Settings(writeCache.path()));
        writer.Connect();
        writer.OpenFolder(TPimFolder::Contacts);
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
            writer.Save(item);
        }
        writer.Disconnect();
        const double written = t.elapsed() / 1000.0;
        int first = 0, second = 0;
        const double cold = ReadAll(readCache.path(), first);
        const double warm = ReadAll(readCache.path(), second);
        out << QStringLiteral("wrote %1 contacts in %2 s; read %3 in %4 s (no cache); read %5 again in %6 s (unchanged)\n")
                   .arg(n)
                   .arg(written, 0, 'f', 2)
                   .arg(first)
                   .arg(cold, 0, 'f', 2)
                   .arg(second)
                   .arg(warm, 0, 'f', 2);
        return first == n && second == n ? 0 : 1;
    } catch (const EPimError& e) {
        out << e.Message() << '\n';
        return 1;
    }
}
