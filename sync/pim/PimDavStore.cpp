/*
 * Keeps contacts, appointments and tasks in the collections of a CardDAV and CalDAV server and
 * mirrors each collection in a local cache. Connect checks the addresses and builds the login
 * header without contacting the server. ReadFolder asks what changed, fetches those members into
 * the cache and builds its items from there; WriteItem and RemoveItem change the server first and
 * the cache after it. Cache files are read on the first use of a collection and written back by
 * Disconnect. Requests go out through Send, and the names in answers are checked by DavItemUrl.
 */
#include "sync/pim/PimDavStore.h"

#include "core/language/Global_Language.h"
#include "core/util/IBConnector.h"
#include "platform/registry/SecretStore.h"
#include "sync/pim/PimFormat.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamReader>

namespace Pim {

namespace {

struct TDavReply {
    // Stays 0 when no HTTP answer came at all; DavErrorText and ReadFolder rely on that to tell an
    // unreachable server from one that refuses.
    int Status = 0;
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
    bool TimedOut = false; // the server stayed silent and did not answer a probe either
    QByteArray Body;
    QByteArray ETag;
};

// One entry of a multistatus answer.
struct TDavEntry {
    QString Href;
    QByteArray ETag;
    QByteArray Data;
    bool Collection = false;
    bool Ok = true; // its propstat was 200
    QString SyncToken; // the collection's sync-token property
    QDateTime LastModified; // DAV:getlastmodified, UTC; invalid when not given
};

QString ServerName(const QUrl& url)
{
    return url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

QString DavErrorText(const QUrl& url, const TDavReply& r)
{
    const QString server = ServerName(url);
    // The order of the cases matters: a failed handshake and a timeout can both leave Status at 0,
    // so they must be asked about before the general "not reachable" text.
    if (r.Status == 401 || r.Status == 403)
        return TranslateFormatValue(
            QStringLiteral("Der Server %s hat die Anmeldung abgelehnt. Bitte Benutzername und Passwort prüfen."), server);
    if (r.Error == QNetworkReply::SslHandshakeFailedError)
        return TranslateFormatValue(
            QStringLiteral("Die sichere Verbindung zum Server %s ist fehlgeschlagen: sein Zertifikat ist nicht gültig."),
            server);
    if (r.TimedOut)
        return TranslateFormatValue(
            QStringLiteral("Der Server %s hat nicht rechtzeitig geantwortet; die Verbindung wurde beendet."), server);
    if (r.Status == 0)
        return TranslateFormatValue(QStringLiteral("Der Server %s ist nicht erreichbar."), server);
    return TranslateFormat(QStringLiteral("Der Server %s hat die Anfrage mit dem Fehler %s beantwortet."),
                           {server, r.Status});
}

QString DavGarbageText(const QUrl& url)
{
    return TranslateFormatValue(
        QStringLiteral("Der Server %s hat keine gültige CardDAV- oder CalDAV-Antwort gegeben."), ServerName(url));
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") in UTC; invalid when it
// is none.
QDateTime HttpDate(const QString& text)
{
    QString t = text.trimmed();
    QDateTime at = QDateTime::fromString(t, Qt::RFC2822Date);
    if (!at.isValid()) {
        // Drops the weekday: "Sun, 06 Nov 1994 08:49:37 GMT" becomes "06 Nov 1994 08:49:37" once
        // GMT is chopped too. Without a comma indexOf gives -1, and mid(0) keeps the whole text.
        t = t.mid(t.indexOf(QLatin1Char(',')) + 1).trimmed();
        if (t.endsWith(QLatin1String("GMT")))
            t.chop(3);
        // The C locale reads the English month names whatever language the program runs in.
        at = QLocale::c().toDateTime(t.trimmed(), QStringLiteral("d MMM yyyy HH:mm:ss"));
        // The parsed value counts as local time; its date and clock reading are taken over
        // unchanged as UTC.
        if (at.isValid())
            at = QDateTime(at.date(), at.time(), Qt::UTC);
    }
    return at.isValid() ? QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC) : QDateTime();
}

bool IsLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The multistatus answer's entries; false when the body is no multistatus.
// oSyncToken receives the answer's sync token (a sync-collection report).
bool ParseMultistatus(const QByteArray& body, QList<TDavEntry>& out, QString* oSyncToken = nullptr)
{
    // Elements are matched by local name, so the server's choice of namespace prefixes does not
    // matter. Values of a propstat are first collected in the prop variables and reach the entry
    // only when the propstat closes, because its status may follow the properties it applies to.
    QXmlStreamReader xml(body);
    bool seenRoot = false;
    TDavEntry entry;
    bool inResponse = false;
    QByteArray propData;
    QByteArray propEtag;
    QDateTime propLastModified;
    bool propCollection = false;
    int propStatus = 200;
    bool inPropstat = false;
    QString propSyncToken;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (!seenRoot) {
                if (name != QLatin1String("multistatus"))
                    return false;
                seenRoot = true;
            } else if (name == QLatin1String("response")) {
                entry = TDavEntry();
                inResponse = true;
            } else if (inResponse && name == QLatin1String("href")) {
                entry.Href = xml.readElementText().trimmed();
            } else if (name == QLatin1String("sync-token")) {
                const QString token = xml.readElementText().trimmed();
                // The same element has two meanings: inside a propstat it is a property of that
                // member, outside any response it is the token of the whole report.
                if (inPropstat)
                    propSyncToken = token;
                else if (!inResponse && oSyncToken)
                    *oSyncToken = token;
            } else if (name == QLatin1String("propstat")) {
                inPropstat = true;
                propSyncToken.clear();
                propData.clear();
                propEtag.clear();
                propLastModified = QDateTime();
                propCollection = false;
                propStatus = 200;
            } else if (name == QLatin1String("getetag")) {
                propEtag = xml.readElementText().trimmed().toUtf8();
            } else if (name == QLatin1String("getlastmodified")) {
                propLastModified = HttpDate(xml.readElementText());
            } else if (name == QLatin1String("address-data") || name == QLatin1String("calendar-data")) {
                propData = xml.readElementText().toUtf8();
            } else if (name == QLatin1String("collection")) {
                propCollection = true;
            } else if (name == QLatin1String("status")) {
                const QString s = xml.readElementText();
                // Takes the second word of the status line: "HTTP/1.1 404 Not Found" gives 404. A
                // line without a number gives 0, which counts as not successful.
                const int code = s.section(QLatin1Char(' '), 1, 1).toInt();
                if (inPropstat)
                    propStatus = code;
                else if (inResponse)
                    entry.Ok = code >= 200 && code < 300; // a member removed since the sync token
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("propstat")) {
                inPropstat = false;
                // A server may answer with one propstat of 200 for the properties it has and
                // another of 404 for those it lacks. Only the successful one is taken, and empty
                // values never overwrite what an earlier propstat of the same response brought.
                if (propStatus >= 200 && propStatus < 300) {
                    if (!propEtag.isEmpty())
                        entry.ETag = propEtag;
                    if (!propData.isEmpty())
                        entry.Data = propData;
                    if (propLastModified.isValid())
                        entry.LastModified = propLastModified;
                    entry.Collection = entry.Collection || propCollection;
                    if (!propSyncToken.isEmpty())
                        entry.SyncToken = propSyncToken;
                }
            } else if (name == QLatin1String("response") && inResponse) {
                inResponse = false;
                out << entry;
            }
        }
    }
    // A body that breaks off gives false although entries read before the break are already in
    // out, so callers must look at the result before using the list.
    return seenRoot && !xml.hasError();
}

QString XmlEscape(const QString& s) { return s.toHtmlEscaped(); }

// The name of a new item: its UID and the kind's suffix, as the folder store
// and other programs (vdirsyncer) name the files of the items, so that a copy
// of a collection in a folder finds its items by their names; empty for a
// UID that is no plain name in a path (a random name is taken then).
QString UidItemName(const QString& uid, TPimItemKind kind)
{
    if (uid.isEmpty() || uid.size() > 200 || uid.startsWith(QLatin1Char('.')))
        return {};
    // Only ASCII letters, digits, hyphen, underscore and dot pass, so the name needs no
    // percent-encoding and cannot contain a path separator.
    for (const QChar c : uid)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') && c != QLatin1Char('_')
            && c != QLatin1Char('.'))
            return {};
    return uid + QLatin1Char('.') + ItemFileSuffix(kind);
}

} // namespace

// An item as the last run read or wrote it.
struct TDavCacheEntry {
    QByteArray ETag;
    QByteArray Data;
};

// A collection's items as the last run left them, and the server's sync
// token of the state they mirror (empty: list the collection whole).
struct TDavCollectionCache {
    QHash<QString, TDavCacheEntry> Items; // by href path
    QString SyncToken;
    bool Dirty = false; // differs from its file
};

// Turns a href from an answer, or a stored EntryID, into the URL of a direct member of the
// collection; empty when it is anything else. For a collection at /dav/cal/ the href
// /dav/cal/a.ics passes, while /dav/cal/ itself, /dav/cal/x/a.ics and /dav/other/a.ics give an
// empty URL. Callers use the empty result to pass over the collection's own entry in a listing.
QUrl DavItemUrl(const QUrl& iCollection, const QString& iHref)
{
    const QUrl rel = QUrl::fromEncoded(iHref.trimmed().toUtf8(), QUrl::StrictMode);
    if (iHref.trimmed().isEmpty() || !rel.isValid())
        return {};
    const QUrl url = iCollection.resolved(rel);
    // Scheme, host and port must be those of the collection, since a request to the resulting URL
    // carries the login header.
    if (url.scheme() != iCollection.scheme() || url.host().compare(iCollection.host(), Qt::CaseInsensitive) != 0
        || url.port() != iCollection.port() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    QString base = iCollection.path(QUrl::FullyEncoded);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(base))
        return {};
    const QString rest = path.mid(base.size());
    // The name is also checked in decoded form: a%2Fb holds no slash as written, but stands for
    // one.
    const QString decoded = QUrl::fromPercentEncoding(rest.toUtf8());
    if (rest.isEmpty() || rest.contains(QLatin1Char('/')) || decoded.contains(QLatin1Char('/'))
        || decoded.contains(QLatin1Char('\\')) || decoded == QLatin1String(".") || decoded == QLatin1String(".."))
        return {};
    return url;
}

// The key holds server, database and user, so the same user has separate passwords in two
// databases. The user name is trimmed and put in capitals, so its spelling at login makes no
// difference.
QString PimDavSecretKey(const QString& iSYSUSR)
{
    return QStringLiteral("GroupwareAccount/%1/%2")
        .arg(MainConnector.Server + QLatin1Char(':') + MainConnector.DatabaseName, iSYSUSR.trimmed().toUpper());
}

struct TPimDavStore::TPrivate {
    TPimDavSettings Settings;
    QNetworkAccessManager Net;
    QByteArray Authorization;
    QHash<QString, TDavCollectionCache> Caches; // by collection URL
    QSet<QString> Loaded;                               // collections whose cache file was read
    // When the server last wrote an item (DAV:getlastmodified), by href
    // path, as it told in this connection.
    QHash<QString, QDateTime> Written;

    // Gives the folder's URL with a closing slash, or an empty one when the folder is not set up.
    // The slash is needed by DavItemUrl: resolved against /dav/cal the name a.ics would become
    // /dav/a.ics, against /dav/cal/ it becomes /dav/cal/a.ics.
    QUrl Collection(TPimFolder f) const
    {
        QUrl url = f == TPimFolder::Contacts   ? Settings.ContactsUrl
                   : f == TPimFolder::Calendar ? Settings.CalendarUrl
                                               : Settings.TasksUrl;
        if (!url.isEmpty() && !url.path().endsWith(QLatin1Char('/')))
            url.setPath(url.path() + QLatin1Char('/'));
        return url;
    }

    QString CacheFile(const QUrl& collection) const
    {
        if (Settings.CacheDir.isEmpty())
            return {};
        // The user is part of the hashed key, so two accounts reading the same collection keep
        // separate cache files.
        const QByteArray key = (collection.toString(QUrl::RemoveUserInfo) + QLatin1Char('\n') + Settings.User).toUtf8();
        return QDir(Settings.CacheDir)
            .filePath(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) + QLatin1String(".cache"));
    }

    // Gives the collection's cache, reading its file on the first call. The reference points into
    // the hash Caches, and a call for another collection may move its entries, so do not hold it
    // across such a call.
    TDavCollectionCache& Cache(const QUrl& collection)
    {
        const QString key = collection.toString();
        if (!Loaded.contains(key)) {
            // Marked before the attempt, so a missing or unreadable file is tried once and not
            // again on each call.
            Loaded.insert(key);
            QFile file(CacheFile(collection));
            if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
                QDataStream in(&file);
                quint32 version = 0;
                qint32 count = 0;
                in >> version;
                TDavCollectionCache cache;
                // Version 1 has no sync token: its count follows the version directly. Its items
                // are still used, and the empty token leads ReadFolder to a full listing. Any
                // other version yields an empty cache. The order of the fields must match
                // SaveCaches.
                if (version == 2)
                    in >> cache.SyncToken;
                in >> count;
                for (qint32 i = 0; (version == 1 || version == 2) && i < count && in.status() == QDataStream::Ok; ++i) {
                    QString href;
                    TDavCacheEntry e;
                    in >> href >> e.ETag >> e.Data;
                    cache.Items.insert(href, e);
                }
                // A file that ends too early is dropped as a whole; the collection then starts
                // with an empty cache and is fetched anew.
                if (in.status() == QDataStream::Ok)
                    Caches.insert(key, cache);
            }
        }
        return Caches[key];
    }

    void SaveCaches()
    {
        if (Settings.CacheDir.isEmpty())
            return;
        QDir().mkpath(Settings.CacheDir);
        for (auto it = Caches.begin(); it != Caches.end(); ++it) {
            if (!it.value().Dirty)
                continue;
            // QSaveFile replaces the old file only at commit, so a failed write leaves the
            // previous cache readable, and Dirty stays set for the next attempt.
            QSaveFile file(CacheFile(QUrl(it.key())));
            if (!file.open(QIODevice::WriteOnly))
                continue; // without a cache file the next run reads everything
            // The cache holds the full text of contacts and appointments, so only the owner may
            // read it.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDataStream out(&file);
            out << quint32(2) << it.value().SyncToken << qint32(it.value().Items.size());
            for (auto e = it.value().Items.cbegin(); e != it.value().Items.cend(); ++e)
                out << e.key() << e.value().ETag << e.value().Data;
            if (file.commit())
                it.value().Dirty = false;
        }
    }

    QNetworkRequest Request(const QUrl& url) const
    {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", Authorization);
        // Redirects are not followed: a 3xx answer comes back as it is, and Call turns it into an
        // error, so the login header goes to no address other than the one asked.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!Settings.CaFile.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            // The certificates of the file are added to the system's defaults and do not replace
            // them.
            ssl.addCaCertificates(Settings.CaFile);
            request.setSslConfiguration(ssl);
        }
        return request;
    }

    // Sends the request and waits for its answer. A server may work long
    // before the first byte of an answer (a listing of a large collection
    // reads every member first); so the wait is not bounded per request but
    // by silence: after TimeoutMs without a byte going or coming, the server
    // is asked a small question (OPTIONS) beside it. While it answers that,
    // it is reachable and the wait goes on, up to AnswerWaitMs of silence;
    // when it does not, the request ends as timed out.
    TDavReply Send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                   const QList<std::pair<QByteArray, QByteArray>>& headers)
    {
        QNetworkRequest request = Request(url);
        // The XML type is the default for a body. A caller with another type must put Content-Type
        // first in its list, as WriteItem does, because only the first header is looked at.
        if (!body.isEmpty() && !headers.isEmpty() && headers.first().first != "Content-Type")
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/xml; charset=utf-8"));
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = Net.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(Settings.TimeoutMs);
        QElapsedTimer silence;
        silence.start();
        QNetworkReply* probe = nullptr;
        bool heard = false; // a byte since the probe went out
        bool timedOut = false;
        // Runs on each sign of life of the main request. While a probe is out the idle timer stays
        // stopped, since the probe's end decides whether to start it again; heard tells it that
        // data came meanwhile.
        const auto alive = [&] {
            silence.restart();
            heard = true;
            if (!probe)
                idle.start();
        };
        const auto giveUp = [&] {
            timedOut = true;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, alive);
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, alive);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, alive);
        QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
            // A probe's answer restarts the idle timer but not silence. With TimeoutMs at 30 s,
            // AnswerWaitMs at 100 s and probes answered at once, the timer fires at 30, 60 and 90
            // s and sends a probe each time; at 120 s it gives up.
            if (silence.elapsed() >= Settings.AnswerWaitMs) {
                giveUp();
                return;
            }
            QNetworkRequest question = Request(url);
            question.setTransferTimeout(Settings.TimeoutMs);
            heard = false;
            probe = Net.sendCustomRequest(question, "OPTIONS");
            QObject::connect(probe, &QNetworkReply::finished, &loop, [&] {
                // Any HTTP status counts as an answer, even a refusal of OPTIONS, because the
                // question is only whether the server is reachable. A probe that hits its own
                // transfer timeout before any answer has no status and gives 0.
                const bool answered = probe->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
                probe->deleteLater();
                probe = nullptr;
                // The main request may have ended while the probe was out; then there is nothing
                // left to wait for or to abort.
                if (reply->isFinished())
                    return;
                if (answered || heard)
                    idle.start();
                else
                    giveUp();
            });
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        // A request that is already finished would not call quit again, and the loop would wait
        // for nothing. User input is held back during the wait so that no second action starts in
        // the middle of this one, while timers and network go on.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        idle.stop();
        if (probe) {
            // Disconnected first, because abort emits finished: the handler would set probe to
            // null before the deleteLater below uses it.
            QObject::disconnect(probe, nullptr, &loop, nullptr);
            probe->abort();
            probe->deleteLater();
        }
        TDavReply r;
        r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.Error = reply->error();
        r.TimedOut = timedOut;
        r.Body = reply->isOpen() ? reply->readAll() : QByteArray(); // closed when aborted
        r.ETag = reply->rawHeader("ETag");
        reply->deleteLater();
        return r;
    }

    // Sends and checks: a status outside 2xx throws the text for the user.
    TDavReply Call(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                   const QList<std::pair<QByteArray, QByteArray>>& headers = {})
    {
        TDavReply r = Send(verb, url, body, headers);
        // A status of 0, when no answer came, falls outside the range as well. 207 lies within it,
        // so callers that need a multistatus check for that themselves.
        if (r.Status < 200 || r.Status > 299)
            throw EPimError(DavErrorText(url, r).toStdString());
        return r;
    }
};

TPimDavStore::TPimDavStore(TPimDavSettings iSettings) : d(std::make_unique<TPrivate>())
{
    d->Settings = std::move(iSettings);
}

TPimDavStore::~TPimDavStore() = default;

// Sends nothing: a wrong password shows only with the first request. ReadFolder calls this itself
// when no login header exists yet, while WriteItem and RemoveItem do not and need an earlier
// Connect.
void TPimDavStore::Connect()
{
    for (TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks}) {
        const QUrl url = d->Collection(f);
        if (url.isEmpty())
            continue;
        // Basic authentication only encodes the password and does not encrypt it, so plain http is
        // accepted only for a server on this computer.
        if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && IsLoopback(url)))
            throw EPimError(TranslateFormatValue(
                                QStringLiteral("Die Verbindung zum Server %s ist nicht verschlüsselt; bitte eine Adresse mit https angeben."),
                                ServerName(url))
                                .toStdString());
    }
    QString password = d->Settings.Password;
    // A password in the settings goes before the stored one; the secret store is asked only when
    // the settings have none.
    if (password.isEmpty() && !d->Settings.SecretKey.isEmpty())
        password = SecretStore::Read(d->Settings.SecretKey).value_or(QString());
    if (password.isEmpty())
        throw EPimError(TranslateText(QStringLiteral("Für den Groupware-Server ist kein Passwort gespeichert.")).toStdString());
    d->Authorization = "Basic " + (d->Settings.User + QLatin1Char(':') + password).toUtf8().toBase64();
}

// The only place that writes the caches to disk. Without it the next program run starts from the
// older cache files and fetches the changes again.
void TPimDavStore::Disconnect()
{
    d->SaveCaches();
    ClearFolders();
}

// Works in three steps: list the changes, fetch the changed members, then build the items from the
// cache. The result therefore holds all members of the folder, including those the server did not
// mention this time. A folder without a URL gives an empty list.
QList<TPimItem> TPimDavStore::ReadFolder(TPimFolder iFolder)
{
    const QUrl collection = d->Collection(iFolder);
    if (collection.isEmpty())
        return {};
    if (d->Authorization.isEmpty())
        Connect();
    TDavCollectionCache& cache = d->Cache(collection);
    QStringList changed; // the members to fetch
    QString newToken;    // kept once the changed members are fetched
    // A listing of members: the changes since a sync token, or (full) all
    // members. A member that is no longer there (!Ok) leaves the cache; one
    // whose ETag differs from the cached one is fetched.
    const auto take = [&](const QList<TDavEntry>& entries, bool full) {
        // With a (tag 1) and b (tag 2) cached, a full listing of a (tag 1) and c (tag 3) puts c on
        // the fetch list and erases b. In a listing of changes, members not named are unchanged,
        // so nothing may be erased for being absent.
        QSet<QString> present;
        for (const TDavEntry& e : entries) {
            const QUrl url = DavItemUrl(collection, e.Href);
            if (e.Collection || url.isEmpty())
                continue; // the collection itself, or a name outside it
            const QString path = url.path(QUrl::FullyEncoded);
            if (!e.Ok) {
                cache.Dirty = cache.Items.remove(path) > 0 || cache.Dirty;
                continue;
            }
            if (full && e.ETag.isEmpty())
                continue;
            if (e.LastModified.isValid())
                d->Written.insert(path, e.LastModified);
            present.insert(path);
            const auto it = cache.Items.constFind(path);
            if (e.ETag.isEmpty() || it == cache.Items.cend() || it->ETag != e.ETag)
                changed << path;
        }
        if (full) // members gone from the server leave the cache
            for (auto it = cache.Items.begin(); it != cache.Items.end();) {
                if (present.contains(it.key())) {
                    ++it;
                } else {
                    it = cache.Items.erase(it);
                    cache.Dirty = true;
                }
            }
    };
    // What changed since the sync token the cache keeps (RFC 6578): an
    // unchanged collection answers with no member at all. Without a token,
    // or when the server no longer knows it, the same report with an empty
    // token lists all members (servers answer it far faster than a
    // PROPFIND of the collection). A server without the report gets the
    // PROPFIND.
    const auto syncReport = [&](const QString& token) {
        // The token is the server's own text and may hold any character, so it is escaped before
        // it goes into the XML.
        const QByteArray report = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                  "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>"
            + XmlEscape(token).toUtf8()
            + "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/><d:getlastmodified/></d:prop></d:sync-collection>";
        const TDavReply r = d->Send("REPORT", collection, report, {{"Depth", "1"}});
        QList<TDavEntry> entries;
        // Without a new token the answer does not count as a success, since the next run would
        // have nothing to continue from.
        if (r.Status == 207 && ParseMultistatus(r.Body, entries, &newToken) && !newToken.isEmpty()) {
            take(entries, token.isEmpty());
            return true;
        }
        // A token from a failed attempt must not be kept. No answer or a refused login ends the
        // read, because the next attempt would meet the same; other statuses lead on to the next
        // way of listing.
        newToken.clear();
        if (r.Status == 0 || r.Status == 401)
            throw EPimError(DavErrorText(collection, r).toStdString());
        return false;
    };
    // With a stored token up to three listings are tried: changes since the token, the report with
    // an empty token, then PROPFIND. Without one the first is left out.
    if (!(!cache.SyncToken.isEmpty() && syncReport(cache.SyncToken)) && !syncReport(QString())) {
        // The ETags of all members, and the sync token of this state where
        // the server keeps one.
        const QByteArray propfind = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:getlastmodified/><d:resourcetype/><d:sync-token/></d:prop></d:propfind>");
        const TDavReply listing = d->Call("PROPFIND", collection, propfind, {{"Depth", "1"}});
        QList<TDavEntry> entries;
        if (listing.Status != 207 || !ParseMultistatus(listing.Body, entries))
            throw EPimError(DavGarbageText(collection).toStdString());
        // Looks for the entry of the collection itself, for which DavItemUrl gives an empty URL.
        // When the server has no such property newToken stays empty, and the next run lists
        // everything again.
        for (const TDavEntry& e : entries)
            if (e.Collection && !e.SyncToken.isEmpty() && DavItemUrl(collection, e.Href).isEmpty())
                newToken = e.SyncToken;
        take(entries, true);
    }
    // The changed members, in batches.
    const bool card = iFolder == TPimFolder::Contacts;
    // Limits the size of one request: 1200 changed members go out as 500, 500 and 200.
    constexpr qsizetype batch = 500;
    for (qsizetype start = 0; start < changed.size(); start += batch) {
        QByteArray report = card ? QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                                     "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                                                     "<d:prop><d:getetag/><d:getlastmodified/><c:address-data/></d:prop>")
                                 : QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                                     "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                                                     "<d:prop><d:getetag/><d:getlastmodified/><c:calendar-data/></d:prop>");
        for (qsizetype i = start; i < qMin(changed.size(), start + batch); ++i)
            report += "<d:href>" + XmlEscape(changed.at(i)).toUtf8() + "</d:href>";
        report += card ? "</c:addressbook-multiget>" : "</c:calendar-multiget>";
        const TDavReply got = d->Call("REPORT", collection, report, {{"Depth", "1"}});
        QList<TDavEntry> items;
        if (got.Status != 207 || !ParseMultistatus(got.Body, items))
            throw EPimError(DavGarbageText(collection).toStdString());
        for (const TDavEntry& e : items) {
            const QUrl url = DavItemUrl(collection, e.Href);
            if (url.isEmpty() || e.Data.isEmpty())
                continue;
            if (e.LastModified.isValid())
                d->Written.insert(url.path(QUrl::FullyEncoded), e.LastModified);
            // Stores the tag that came with this text, not the one from the listing: the member
            // may have changed between the two requests, and tag and text must belong together.
            cache.Items.insert(url.path(QUrl::FullyEncoded), {e.ETag, e.Data});
            cache.Dirty = true;
        }
    }
    // Only now, after all batches, does the new token count. If a batch throws, the old one stays
    // and the next run is told of the same changes again.
    if (cache.SyncToken != newToken) {
        cache.SyncToken = newToken;
        cache.Dirty = true;
    }
    QList<TPimItem> out;
    QStringList hrefs = cache.Items.keys();
    // A hash has no fixed order; sorting by href gives the same order of items on each run.
    hrefs.sort();
    for (const QString& href : std::as_const(hrefs)) {
        const auto it = cache.Items.constFind(href);
        QString uid;
        TPimItem item;
        try {
            item = ItemFromText(iFolder, it->Data, &uid);
            item.Uid = uid;
            item.Source = it->Data;
        } catch (const EPimError&) {
            // A member that no longer reads stays in the list, so that its
            // partner is not taken for deleted.
            item = TPimItem(iFolder, FolderItemKind(iFolder));
            item.Unreadable = true;
        }
        item.EntryID = href;
        item.Tag = QString::fromUtf8(it->ETag);
        // Invalid when the server has not given a time to this object, as for a cached member that
        // a listing of changes did not name; StoredMoment asks for it then.
        item.StoredTime = d->Written.value(href);
        out << item;
    }
    return out;
}

// Creates the item when EntryID is empty and otherwise replaces the member it names. Afterwards
// the item carries its new EntryID, Tag and Source. When the request throws, these stay as they
// were, but a Uid given here remains.
void TPimDavStore::WriteItem(TPimItem& ioItem)
{
    const QUrl collection = d->Collection(ioItem.Folder());
    if (collection.isEmpty())
        throw EPimError(PimItemMissingText().toStdString());
    if (ioItem.Uid.isEmpty())
        ioItem.Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    TDavCollectionCache& cached = d->Cache(collection);
    QHash<QString, TDavCacheEntry>& cache = cached.Items;
    cached.Dirty = true;
    const bool isNew = ioItem.EntryID.isEmpty();
    const QUrl known = isNew ? QUrl() : DavItemUrl(collection, ioItem.EntryID);
    if (!isNew && known.isEmpty())
        throw EPimError(PimItemMissingText().toStdString());
    // Such an item carries none of the member's content, so writing it would replace the real text
    // on the server with an empty one.
    if (ioItem.Unreadable)
        throw EPimError(PimUnreadableItemText(ioItem.Name()).toStdString());
    const QByteArray text = ItemToText(ioItem, ioItem.Uid);
    QList<std::pair<QByteArray, QByteArray>> headers{
        {"Content-Type", ioItem.Kind() == TPimItemKind::Contact ? "text/vcard; charset=utf-8"
                                                                : "text/calendar; charset=utf-8"}};
    QUrl url;
    TDavReply r;
    if (isNew) {
        // Never over an item that is there: a name taken gives way to a
        // random one.
        headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
        const QString byUid = UidItemName(ioItem.Uid, ioItem.Kind());
        if (!byUid.isEmpty())
            url = DavItemUrl(collection, byUid);
        if (!url.isEmpty()) {
            r = d->Send("PUT", url, text, headers);
            // 412 is the answer to If-None-Match when the name is already taken. Clearing the URL
            // leads into the branch below, which tries once more under a random name; there
            // another 412 is an error like any other.
            if (r.Status == 412)
                url.clear();
            else if (r.Status < 200 || r.Status > 299)
                throw EPimError(DavErrorText(url, r).toStdString());
        }
        if (url.isEmpty()) {
            url = DavItemUrl(collection, QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                                             + ItemFileSuffix(ioItem.Kind()));
            r = d->Call("PUT", url, text, headers);
        }
    } else {
        url = known;
        r = d->Call("PUT", url, text, headers);
    }
    const QString path = url.path(QUrl::FullyEncoded);
    // The known time belongs to the content before this write. With both places cleared,
    // StoredMoment asks the server anew.
    d->Written.remove(path);
    ioItem.StoredTime = QDateTime();
    ioItem.Source = text;
    // A weak tag, or none, does not vouch that the server stored exactly the bytes sent, so the
    // cached copy goes and ReadFolder fetches the member again. With a strong tag the text is
    // cached as sent, and a listing with the same tag causes no fetch.
    if (r.ETag.isEmpty() || r.ETag.startsWith("W/")) {
        cache.remove(path); // read again on the next run
        ioItem.Tag.clear();
    } else {
        cache.insert(path, {r.ETag, text});
        ioItem.Tag = QString::fromUtf8(r.ETag);
    }
    ioItem.EntryID = path;
}

// Tries the cheapest source first: the time in the item, then the one remembered in Written, then
// a request for this single member. It uses Send, not Call, so a server that fails or gives no
// time leads to an invalid time and not to an exception.
QDateTime TPimDavStore::StoredMoment(const TPimItem& iItem)
{
    if (iItem.StoredTime.isValid())
        return iItem.StoredTime;
    const QUrl collection = d->Collection(iItem.Folder());
    const QUrl url = collection.isEmpty() || iItem.EntryID.isEmpty() ? QUrl() : DavItemUrl(collection, iItem.EntryID);
    if (url.isEmpty() || d->Authorization.isEmpty())
        return {};
    const QString path = url.path(QUrl::FullyEncoded);
    if (const auto it = d->Written.constFind(path); it != d->Written.cend())
        return *it;
    // The servers that give the time in a listing of properties only.
    const QByteArray propfind = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:getlastmodified/></d:prop></d:propfind>");
    const TDavReply r = d->Send("PROPFIND", url, propfind, {{"Depth", "0"}});
    QList<TDavEntry> entries;
    if (r.Status != 207 || !ParseMultistatus(r.Body, entries))
        return {};
    for (const TDavEntry& e : entries) {
        if (DavItemUrl(collection, e.Href) != url || !e.LastModified.isValid())
            continue;
        // A time of a content other than the one read dates nothing of it.
        if (!e.ETag.isEmpty() && !iItem.Tag.isEmpty() && QString::fromUtf8(e.ETag) != iItem.Tag)
            return {};
        // Remembered, so a second question about the same member needs no request until WriteItem
        // removes the entry.
        d->Written.insert(path, e.LastModified);
        return e.LastModified;
    }
    return {};
}

// Names the account by user and the three collection URLs, one per line; a folder that is not set
// up leaves its line empty, so the others keep their places. The password is left out, and letter
// case or a missing closing slash in a URL changes nothing, so such edits give the same text.
QString TPimDavStore::Identity() const
{
    QStringList parts{QStringLiteral("dav:") + d->Settings.User.trimmed()};
    for (TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks})
        parts << d->Collection(f).adjusted(QUrl::RemoveUserInfo | QUrl::NormalizePathSegments).toString().toLower();
    return parts.join(QLatin1Char('\n'));
}

void TPimDavStore::RemoveItem(const TPimItem& iItem)
{
    const QUrl collection = d->Collection(iItem.Folder());
    const QUrl url = DavItemUrl(collection, iItem.EntryID);
    if (collection.isEmpty() || url.isEmpty())
        throw EPimError(PimItemMissingText().toStdString());
    // The server goes first: when it refuses, this throws and the cache still holds the member, as
    // the server does.
    d->Call("DELETE", url, {});
    TDavCollectionCache& cache = d->Cache(collection);
    cache.Items.remove(url.path(QUrl::FullyEncoded));
    cache.Dirty = true;
}

} // namespace Pim
