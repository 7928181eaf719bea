#pragma once
// The groupware store on a CardDAV (RFC 6352) and CalDAV (RFC 4791) server:
// one collection per default folder (an address book for the contacts, a
// calendar for the appointments, one for the tasks; the calendar and the
// tasks may be the same collection). The EntryID is the item's href (its
// path on the server), the UID stays inside the item; a new item is named
// "<UID>.vcf" or "<UID>.ics" as in the folder store (a random name where the
// UID is no plain name or the name is taken); the modification time is REV /
// LAST-MODIFIED of the item, the moment the server wrote it its
// DAV:getlastmodified (given with the listings, else asked for per item).
//
// The connection: https with the server's certificate verified (plain http
// only to the own machine), basic authentication; the password is given or
// read from the desktop's secret store (PimDavSecretKey). Between runs the
// items are kept in a cache file per collection with their ETags and the
// server's sync token: a folder is opened by one sync-collection REPORT of
// what changed since that token (of all members, with their ETags, the first
// time; a PROPFIND where the server has no such report) and multiget REPORTs
// of the changed items only, a few hundred at a time.
//
// Hrefs from the server are used only when they name an item directly in
// its collection on the same server (DavItemUrl); others are passed over.

#include "sync/pim/PimListStore.h"

#include <QUrl>

#include <memory>

namespace Pim {

struct TPimDavSettings {
    QUrl ContactsUrl, CalendarUrl, TasksUrl; // the collections; an empty one: the folder has no items
    QString User;
    QString Password;  // empty: read from the secret store under SecretKey
    QString SecretKey; // see PimDavSecretKey
    QString CacheDir;  // where the collections' items are kept between runs; empty: no cache file
    QString CaFile;    // an authority trusted besides the system's (PEM); empty: the system's only
    // How long the server may stay silent before it is asked whether it is
    // still there (and how long it has to answer that).
    int TimeoutMs = 60000;
    // How long the server, still answering, may work on one answer before
    // the first byte of it.
    int AnswerWaitMs = 30 * 60000;
};

class TPimDavStore : public TPimListStore {
public:
    explicit TPimDavStore(TPimDavSettings iSettings);
    ~TPimDavStore() override;

    // Takes the password (EPimError when there is none).
    void Connect() override;
    // Writes the caches that changed.
    void Disconnect() override;
    QString Identity() const override;
    // The server's DAV:getlastmodified of the item.
    QDateTime StoredMoment(const TPimItem& iItem) override;

protected:
    QList<TPimItem> ReadFolder(TPimFolder iFolder) override;
    void WriteItem(TPimItem& ioItem) override;
    void RemoveItem(const TPimItem& iItem) override;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// The URL of an item's href (as the server gives it, or an EntryID) inside
// the collection iCollection: on the same scheme, host and port, directly in
// the collection's path, without query or fragment; an empty URL otherwise.
QUrl DavItemUrl(const QUrl& iCollection, const QString& iHref);

// The secret-store key of the groupware password of a user of the database
// the program is connected to.
QString PimDavSecretKey(const QString& iSYSUSR);

} // namespace Pim
