// The groupware store on a CardDAV server (Radicale, started by
// bench_pimdav.sh): 10 000 contacts put on the server, then read back twice
// by new stores, the first time without a cache (every card fetched), the
// second time unchanged with the cache the first left (only what changed
// since its sync token).
// The contacts go to the server as Radicale keeps them: one file per card in
// the collection's folder of its storage (DAVPEER_DIR), read once by a store
// before the timing so that the server has built its caches (as it does on
// each PUT). One PUT per card (argument "single") checks each new card
// against every card of the address book, so the writing grows with the
// square of the count. Prints the times.
//
// "exchange [count] [local] [runs]": the address exchange of the program
// both ways over a copy of the template database: count contacts on the
// server come in as addresses and local addresses (200 by default, each its
// own PUT, see above) go out; then the same exchange again with nothing
// changed, and with one change on each side, each runs times (3 by default;
// the median is printed). The store runs with its default timeouts.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFormat.h"

#include <QUuid>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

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

// The address book's folder in the storage of the server bench_pimdav.sh
// started.
QString CollectionFolder()
{
    return qEnvironmentVariable("DAVPEER_DIR") + QStringLiteral("/collections/collection-root/")
        + qEnvironmentVariable("KC_DAV_USER") + QStringLiteral("/contacts");
}

// Replaces the address book's cards by the given ones (file name, text),
// written into the server's storage as Radicale keeps them (one file per
// card, owned by the server's user); its caches are dropped. False (after a
// message) when the folder cannot be written.
bool SeedCollection(const QList<std::pair<QString, QByteArray>>& cards, QTextStream& out)
{
    const QString folder = CollectionFolder();
    struct stat owner {};
    if (::stat(QFile::encodeName(folder).constData(), &owner) != 0) {
        out << "no storage folder " << folder << '\n';
        return false;
    }
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        dir.remove(name);
    QDir(dir.filePath(QStringLiteral(".Radicale.cache"))).removeRecursively();
    for (const auto& [name, text] : cards) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            out << "cannot write " << file.fileName() << '\n';
            return false;
        }
        file.close();
        if (::chown(QFile::encodeName(file.fileName()).constData(), owner.st_uid, owner.st_gid) != 0) {
            out << "cannot give " << file.fileName() << " to the server's user\n";
            return false;
        }
    }
    return true;
}

TPimItem MakeContact(IPimStore& store, int i)
{
    TPimItem item = store.Add(TPimFolder::Contacts, TPimItemKind::Contact);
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
    return item;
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

// n contacts put into the server's storage, then read once (not kept) so
// that the server has built its caches; false after a message.
bool PutOnServer(int n, QTextStream& out)
{
    QElapsedTimer t;
    t.start();
    QList<std::pair<QString, QByteArray>> cards;
    TPimDavStore maker(Settings(QString()));
    for (int i = 0; i < n; ++i) {
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        cards.append({uid + QLatin1String(".vcf"), ItemToText(MakeContact(maker, i), uid)});
    }
    if (!SeedCollection(cards, out))
        return false;
    const double written = t.elapsed() / 1000.0;
    int count = 0;
    const double read = ReadAll(QString(), count);
    out << QStringLiteral("%1 contacts put into the server's storage in %2 s; its caches built by a first read of %3 in %4 s\n")
               .arg(n)
               .arg(written, 0, 'f', 2)
               .arg(count)
               .arg(read, 0, 'f', 2);
    out.flush();
    return count == n;
}

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
}

QString Times(const QList<double>& v)
{
    QStringList t;
    for (double x : v)
        t << QString::number(x, 'f', 2);
    return t.join(QStringLiteral(", "));
}

int RunExchange(int n, int local, int runs, QTextStream& out)
{
    QTemporaryDir dir, cache;
    const QString file = dir.filePath(QStringLiteral("bench.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file)) {
        out << "cannot copy the template database\n";
        return 1;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    BenchSession session(file);
    BenchBindProgram(session.Db.get(), session.Tr.get());
    UN_Exchange_Form = new TUN_Exchange_Form;
    EX_OutlookAddress_Form = new TEX_OutlookAddress_Form;
    TUN_Exchange_Form::Chooser = [](const Exchange::TChoice&) { return false; };
    BenchInsertAddresses(session.Tr.get(), 1, local);
    session.Tr->CommitRetaining();
    if (!PutOnServer(n, out))
        return 1;
    const auto run = [&]() {
        QElapsedTimer t;
        t.start();
        TPimDavStore store(Settings(cache.path()));
        (void)EX_OutlookAddress_Form->ExchangeAddress(store, 0, false, QString());
        return t.elapsed() / 1000.0;
    };
    const auto counts = [] {
        const TEX_OutlookAddress_Form* f = EX_OutlookAddress_Form;
        return QStringLiteral("%1 in, %2 changed here; %3 out, %4 changed there")
            .arg(f->iCountDBAdd).arg(f->iCountDBModify).arg(f->iCountOLAdd).arg(f->iCountOLModify);
    };
    const double first = run();
    out << QStringLiteral("first exchange (%1 contacts on the server, %2 local addresses): %3 s (%4)\n")
               .arg(n).arg(local).arg(first, 0, 'f', 2).arg(counts());
    out.flush();
    QList<double> unchanged;
    for (int k = 0; k < runs; ++k) {
        unchanged << run();
        out << QStringLiteral("exchange, nothing changed: %1 s (%2)\n").arg(unchanged.last(), 0, 'f', 2).arg(counts());
        out.flush();
    }
    // One change on each side, a second after the last saves.
    QList<double> oneEach;
    for (int k = 0; k < runs; ++k) {
        QThread::msleep(1100);
        IBSQL::Exec(session.Tr.get(),
                    QStringLiteral("update T_AD00001 set ORT_01 = :ORT, SYSDAT = :D where MANDAT = 1 and ADRNUM = "
                                   "(select min(ADRNUM) from T_AD00001 where MANDAT = 1 and PRIVAT = 'F')"),
                    {{QStringLiteral("ORT"), QStringLiteral("Bonn %1").arg(k)}, {QStringLiteral("D"), QDateTime::currentDateTime()}});
        session.Tr->CommitRetaining();
        {
            TPimDavStore other(Settings(QString()));
            other.Connect();
            other.OpenFolder(TPimFolder::Contacts);
            TPimItem item = other.Item(TPimFolder::Contacts, other.Count(TPimFolder::Contacts));
            item.Contact().Email2Address = QStringLiteral("neu%1@example.org").arg(k);
            other.Save(item);
            other.Disconnect();
        }
        oneEach << run();
        out << QStringLiteral("exchange, one change on each side: %1 s (%2)\n").arg(oneEach.last(), 0, 'f', 2).arg(counts());
        out.flush();
    }
    out << QStringLiteral("median: nothing changed %1 s (%2); one change on each side %3 s (%4)\n")
               .arg(Median(unchanged), 0, 'f', 2).arg(Times(unchanged))
               .arg(Median(oneEach), 0, 'f', 2).arg(Times(oneEach));
    delete EX_OutlookAddress_Form;
    delete UN_Exchange_Form;
    BenchUnbindProgram();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the exchange shows its progress window
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("KC_DAV_URL")) {
        out << "KC_DAV_URL is not set: run bench/bench_pimdav.sh\n";
        return 1;
    }
    const auto number = [&](int i, int fallback) { return argc > i ? QString::fromLatin1(argv[i]).toInt() : fallback; };
    try {
        if (argc > 1 && qstrcmp(argv[1], "exchange") == 0)
            return RunExchange(number(2, 10000), number(3, 200), qMax(1, number(4, 3)), out);
        const int n = number(1, 10000);
        const bool single = argc > 2 && qstrcmp(argv[2], "single") == 0;
        QTemporaryDir readCache;
        if (single) {
            QElapsedTimer t;
            t.start();
            TPimDavStore writer(Settings(QString()));
            writer.Connect();
            writer.OpenFolder(TPimFolder::Contacts);
            for (int i = 0; i < n; ++i) {
                TPimItem item = MakeContact(writer, i);
                writer.Save(item);
            }
            writer.Disconnect();
            out << QStringLiteral("wrote %1 contacts, one PUT each, in %2 s\n").arg(n).arg(t.elapsed() / 1000.0, 0, 'f', 2);
        } else if (!PutOnServer(n, out)) {
            return 1;
        }
        int first = 0, second = 0;
        const double cold = ReadAll(readCache.path(), first);
        QList<double> warm;
        for (int k = 0; k < 5; ++k)
            warm << ReadAll(readCache.path(), second);
        out << QStringLiteral("read %1 in %2 s (no cache); read %3 again unchanged in %4 s (median of %5)\n")
                   .arg(first)
                   .arg(cold, 0, 'f', 2)
                   .arg(second)
                   .arg(Median(warm), 0, 'f', 2)
                   .arg(Times(warm));
        return first == n && second == n ? 0 : 1;
    } catch (const std::exception& e) {
        out << e.what() << '\n';
        return 1;
    }
}
