#pragma once
// The exchange with the server database: one run over the current user's
// addresses, appointments or to-dos between the local database and the
// target tenant on the server, both ways (direction 0) or only from the
// server (1), with the pairs kept by the state module under the system name
// "Server". The three kinds share the run; they differ in the table, the
// server's condition, the columns copied and the codes mapped by their
// texts, and in the appointments' series exceptions.
//
// Newest wins as a whole record, by the moment of the last change in UTC
// (SYSUTC) at the database's full precision: the two databases may run in
// different time zones. After a copy both records carry the same SYSUTC (and
// the source's SYSDAT). Each side is committed on
// its own, a block of records at a time (a new local record always with its
// pair); where records are written on both sides (local records going out
// to the server) their pairs are written first with a pending mark and
// completed after the server's commit, and the next run settles a pending
// pair by looking the server record up, so that a run ended between the
// commits leaves no duplicate.
#include "sync/exchange/UN_Exchange.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class IBTransaction;

namespace Exchange {
class TStatements;
}

namespace ServerExchange {

// A code whose text the copy looks up in the destination's code table.
struct TCodeMapping {
    QString SourceText, Table, CodeColumn, TextColumn, Destination;
    QString OptionSource, OptionColumn; // the category's colour
};

struct TKindInfo {
    Exchange::TSyncKind Kind;
    QString Table, Key, SyncTable, NumberProcedure;
    QString ServerCondition; // the user's records on the server
    QString Heading, ItemCaption, ExportCaption;
    QStringList Columns;
    QList<TCodeMapping> Codes;
};
const TKindInfo& KindInfo(Exchange::TSyncKind iKind);

// One side of a copy: its transaction and tenant.
struct TSide {
    IBTransaction* Tr = nullptr;
    int MANDAT = -1;
    bool Server = false;
    // The run's prepared statements; none: each statement is prepared anew.
    Exchange::TStatements* Statements = nullptr;
};

// Compares two SYSUTC values read exactly (IBClock; null is the earliest).
int CompareStamps(const QVariant& a, const QVariant& b);

// Copies the source record into the destination record (iDstKey -1: a new
// one, with the destination's defaults and a key of its numbering) and
// stamps it (INSYNC 'T', SYSUTC iStamp); series exceptions follow their
// master. A new record takes iNewKey when it is given. Nothing is committed
// here except a code a look-up added. The destination's key.
int CopyRecord(const TKindInfo& iKind, const TSide& iSource, int iSrcKey, const TSide& iDest, int iDstKey,
               bool iDoInsert, const QVariant& iStamp, int iNewKey = -1);

// A record a run copied: the side it went to and its key on either side.
struct TCopiedRecord {
    bool ToServer = false;
    int Source = -1;
    int Dest = -1;
};
// Persons stay under their companies: each copied address takes the
// company of its source, by the company's pair (the local number of a
// server company, the server number of a local one); a company without a
// pair leaves the destination's as it is. Commits what it changed.
void LinkCompanies(const QList<TCopiedRecord>& iCopied, const TSide& iLocal, const TSide& iServer);

// The count text of a run.
QString ResultText(const QString& iHeading, int iDirection, const int iCounts[6]);

} // namespace ServerExchange

class TEX_ServerExchange : public QObject {
    Q_OBJECT
public:
    explicit TEX_ServerExchange(Exchange::TSyncKind iKind, QObject* parent = nullptr);

    // One run; the count text, empty when the run was refused or broke off
    // (the message said why).
    QString RunExchange(int iDirection, bool iDoInsert);

    int iCountDBAdd = 0, iCountDBModify = 0, iCountDBDelete = 0;
    int iCountSVAdd = 0, iCountSVModify = 0, iCountSVDelete = 0;

    // A test's hook at the points between the writes of a block of records
    // ("copied": one written from the server, not committed; "pending": the
    // pairs marked, the server records not written; "written": one server
    // record written, not committed; "server": the server committed, the
    // pairs not completed).
    static std::function<void(const char*)> FaultPoint;
    // The records a run writes between two commits of each side.
    static int BlockSize;

private:
    QString Run(int iDirection, bool iDoInsert);
    void ResolvePending();
    Exchange::TSyncKind m_Kind;
};
