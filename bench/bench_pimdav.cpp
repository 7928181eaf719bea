// The groupware store on a CardDAV server (Radicale, started by
// bench_pimdav.sh): 10 000 contacts written, then read back twice by new
// stores, the first time without a cache (every card fetched), the second
// time unchanged with the cache the first left (only what changed since its
// sync token).
// Radicale checks each single PUT against every card of the address book, so
// one by one (argument "single") the writing grows with the square of the
// count; by default the cards (our vCard text) go up in one PUT of the
// collection. Prints the three times.
//
// "exchange [count] [local]": the address exchange of the program both ways
// over a copy of the template database: count contacts on the server (one
// PUT of the collection) come in as addresses and local addresses (200 by
// default, each its own PUT, see above) go out; then the same exchange
// again with nothing changed, and once more with one change on each side.
// Prints the three times.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFormat.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUuid>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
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
    s.TimeoutMs = 600000; // a busy machine's Radicale lists 10 000 cards slowly
    return s;
}

// Puts the text (cards one after the other) into the address book by one
// PUT of the collection; false (after a message) when refused.
bool UploadCollection(const QByteArray& all, QTextStream& out)
{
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
    reply->deleteLater();
    if (status < 200 || status > 299) {
        out << "the upload was refused: " << status << '\n';
        return false;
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

int RunExchange(int n, int local, QTextStream& out)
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
    {
        TPimDavStore writer(Settings(QString()));
        writer.Connect();
        writer.OpenFolder(TPimFolder::Contacts);
        for (int i = writer.Count(TPimFolder::Contacts); i >= 1; --i)
            writer.Delete(writer.Item(TPimFolder::Contacts, i));
        QByteArray all;
        for (int i = 0; i < n; ++i)
            all += ItemToText(MakeContact(writer, i), QUuid::createUuid().toString(QUuid::WithoutBraces));
        QElapsedTimer t;
        t.start();
        if (!UploadCollection(all, out))
            return 1;
        out << QStringLiteral("%1 contacts put on the server in %2 s\n").arg(n).arg(t.elapsed() / 1000.0, 0, 'f', 2);
        out.flush();
    }
    const auto run = [&](QString& text) {
        QElapsedTimer t;
        t.start();
        TPimDavStore store(Settings(cache.path()));
        text = EX_OutlookAddress_Form->ExchangeAddress(store, 0, false, QString());
        return t.elapsed() / 1000.0;
    };
    const auto counts = [] {
        const TEX_OutlookAddress_Form* f = EX_OutlookAddress_Form;
        return QStringLiteral("%1 in, %2 changed here; %3 out, %4 changed there")
            .arg(f->iCountDBAdd).arg(f->iCountDBModify).arg(f->iCountOLAdd).arg(f->iCountOLModify);
    };
    QString text;
    const double first = run(text);
    out << QStringLiteral("first exchange (%1 contacts on the server, %2 local addresses): %3 s (%4)\n")
               .arg(n).arg(local).arg(first, 0, 'f', 2).arg(counts());
    out.flush();
    const double unchanged = run(text);
    out << QStringLiteral("second exchange, nothing changed: %1 s (%2)\n").arg(unchanged, 0, 'f', 2).arg(counts());
    out.flush();
    // One change on each side, a second after the last saves.
    QThread::msleep(1100);
    IBSQL::Exec(session.Tr.get(),
                QStringLiteral("update T_AD00001 set ORT_01 = 'Bonn', SYSDAT = :D where MANDAT = 1 and ADRNUM = "
                               "(select min(ADRNUM) from T_AD00001 where MANDAT = 1 and PRIVAT = 'F')"),
                {{QStringLiteral("D"), QDateTime::currentDateTime()}});
    session.Tr->CommitRetaining();
    {
        TPimDavStore other(Settings(QString()));
        other.Connect();
        other.OpenFolder(TPimFolder::Contacts);
        TPimItem item = other.Item(TPimFolder::Contacts, 1);
        item.Contact().Email2Address = QStringLiteral("neu@example.org");
        other.Save(item);
    }
    const double oneEach = run(text);
    out << QStringLiteral("third exchange, one change on each side: %1 s (%2)\n").arg(oneEach, 0, 'f', 2).arg(counts());
    delete EX_OutlookAddress_Form;
    delete UN_Exchange_Form;
    BenchUnbindProgram();
    return 0;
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
    QApplication app(argc, argv); // the exchange shows its progress window
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("KC_DAV_URL")) {
        out << "KC_DAV_URL is not set: run bench/bench_pimdav.sh\n";
        return 1;
    }
    if (argc > 1 && qstrcmp(argv[1], "exchange") == 0) {
        try {
            return RunExchange(argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 10000,
                               argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 200, out);
        } catch (const std::exception& e) {
            out << e.what() << '\n';
            return 1;
        }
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
            TPimItem item = MakeContact(writer, i);
            if (single)
                writer.Save(item);
            else
                all += ItemToText(item, QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
        writer.Disconnect();
        if (!single && !UploadCollection(all, out))
            return 1;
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
