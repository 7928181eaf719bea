#pragma once
// The synchronisation state of the current user and its local records: the
// data module every exchange run works through. One kind is open at a time
// (addresses, appointments or to-dos with one other system): its sync rows
// (T_EX00001, T_EX00010, T_EX00020) in memory in the order of the first
// index, the user's visible local records of the kind, the posting of local
// records with their defaults, the deletion review and the code look-up.
//
// Every change is committed at once (commit retaining). The "handled in
// this run" mark of a pair (SYNEDI) lives in memory only and is never
// written: it matters within the run alone, the table's SYNEDI stays 'F',
// and so the next preparation has nothing to reset. A run writes the pairs
// whose values change and nothing more.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class IBTransaction;

// Whether a value read from either side counts as not given (null, or an
// empty text; exact times and numbers always count as given).
bool IsEmptySyncValue(const QVariant& v);
class TMemTable;

namespace Exchange {

class TStatements;

enum class TSyncKind { Address, Date, ToDo };

// The system names of the other side. The pairs with a groupware store are
// kept per store: "Outlook#" and seven hex digits of the store's identity
// (IPimStore::Identity); "Outlook" alone are pairs made before, with
// whichever store ran first afterwards.
inline QString SyncTypeGroupware() { return QStringLiteral("Outlook"); }
inline QString SyncTypeServer() { return QStringLiteral("Server"); }
QString SyncTypeOfStore(const QString& iIdentity);

struct TSyncRow {
    int Local = -1;     // local key; -1: the local record was deleted
    QString SYNNUM;     // partner key; empty: none yet
    // The partner's modification time at the last run: a moment (UTC, kept
    // in SYNUTC beside the wall-clock time in SYNDAT), so that a run in
    // another zone reads the same moment; a pair written before the moment
    // was kept: SYNDAT alone, read as this machine's wall-clock time (its
    // next write keeps the moment).
    QDateTime SYNDAT;
    QString SYNTAG;     // the partner's content tag at the last run (empty: unknown); while
                        // Pending: the UID of the partner being written
    // The local record's moment (UTC, to the millisecond; pairs written
    // before: whole seconds) when the last run left the pair agreeing;
    // empty: unknown (pairs made before it was kept, the pairs with the
    // server database).
    QDateTime SYNLOC;
    QString SYNUID;     // the partner's UID at the last run (empty: unknown)
    // The moment (UTC) of the run that last left the pair agreeing; empty:
    // unknown (pairs written before it was kept, the pairs with the server
    // database).
    QDateTime SYNRUN;
    // The system name of the pair (filled for the pairs of the other
    // stores, OtherStoresRows).
    QString SYNTYP;
    // In memory: a pair carried over from another store keeps the content
    // tag its partner had there (an item of the same bytes is the version
    // the pair knows).
    QString CopiedTag;
    bool Edited = false; // SYNEDI: handled in this run (in memory only)
    bool Pending = false; // SYNPEN of a groupware pair: its partner was being written
    bool New = false;    // SYNNEW: local record without partner
    bool Gone = false;   // deleted in this run (kept in the list so indexes stay)
};

// What a run knows of a visible local record without reading it whole.
struct TLocalInfo {
    // The moment of the last change (SYSUTC, in UTC): the exchanges compare
    // moments, as SYSDAT holds the wall-clock time of whichever machine
    // stamped it.
    QDateTime Changed;
    QString PRIVAT;
    int PARNUM = -1;
};

// The decision list shown to the user: the memory table, its key field, the
// first and second text field, the check field, the selection field and the
// hint. Returns true for OK (LastDialogResult 0).
struct TChoice {
    TMemTable* List = nullptr;
    QString KeyField, TextField1, TextField2, CheckField, SelectField, Hint;
    // The selection's values and their texts (translated); empty: "T"
    // "Löschen" and "F" "Beibehalten".
    QList<std::pair<QString, QString>> Values = {};
};
using TChooser = std::function<bool(const TChoice&)>;
// The range selection dialog over the list, as the program shows it (the
// default chooser).
bool ChooseInDialog(const TChoice& iChoice);

// A content tag as a pair keeps it: as it is, or its hash when it is long.
QString StoredSyncTag(const QString& iTag);

// Whether the local record (its moment iHere, UTC) changed since the run
// that left the pair agreeing: its moment against the one the pair keeps
// (to the millisecond, or to the second where the pair keeps whole
// seconds); a pair made before it was kept: a moment after the partner's
// time. False for a pair that knows neither (the server database's).
bool ChangedHereSince(const TSyncRow& iPair, const QDateTime& iHere);
// When the pair was last left agreeing (UTC): its run's moment, or for a
// pair written before that was kept, the later of the local record's
// moment and the partner's time it keeps (no earlier than the run can have
// been); invalid when the pair knows none.
QDateTime LastExchange(const TSyncRow& iPair);

// A name of the program's own tables and columns (letters, digits, "_"),
// checked before such a name goes into a statement.
bool IsPlainSqlName(const QString& iName);

} // namespace Exchange

class TUN_Exchange_Form : public QObject {
    Q_OBJECT
public:
    explicit TUN_Exchange_Form(QObject* parent = nullptr);
    ~TUN_Exchange_Form() override;

    // Preparation of a run with the system iSYNTYP ("Outlook" or "Server").
    void OpenAddress(const QString& iSYNTYP);
    void OpenDate(const QString& iSYNTYP);
    void OpenToDo(const QString& iSYNTYP);

    // The deletion reviews; the number of local records deleted.
    int DeleteAddress(const QString& iCaption);
    int DeleteDate(const QString& iCaption, const QDate& iStartDate);
    int DeleteToDo(const QString& iCaption);

    // The code of iText in a code table (iNumberField / iTextField of iTable,
    // tenant iMANDAT) on the connection of iTransaction; with iDoInsert a
    // missing text is added under the next code (-1 when the user may not
    // insert). -1 for an empty text or a text not found. The text goes to the
    // database only as a parameter; the names are the program's own.
    int FindKey(const QString& iText, const QString& iNumberField, const QString& iTextField, const QString& iTable,
                int iMANDAT, IBTransaction* iTransaction, bool iDoInsert);
    int FindKey(const QString& iText, const QString& iOption, const QString& iNumberField, const QString& iTextField,
                const QString& iOptionField, const QString& iTable, int iMANDAT, IBTransaction* iTransaction,
                bool iDoInsert);

    // --- the open kind's sync rows
    QList<Exchange::TSyncRow> Rows;
    // The row of a partner key, or -1.
    int FindSynnum(const QString& iSYNNUM) const;
    // The first row of a local key, or -1.
    int FindLocal(int iLocal) const;
    // The row handled in this run (in memory), SYNNEW 'F' with what iSeen
    // holds of the two sides (SYNNUM, SYNDAT, SYNTAG, SYNLOC, SYNUID; its
    // other members do not count); written and committed (unless held) when
    // that changed, with iSeen's SYNRUN where it has one (else the row's).
    void MarkHandled(int iRow, const Exchange::TSyncRow& iSeen);
    // The same with the partner's key, time and tag; the rest as it was.
    void MarkHandled(int iRow, const QString& iSYNNUM, const QDateTime& iSYNDAT, const QString& iSYNTAG);
    void MarkHandled(int iRow, const QString& iSYNNUM, const QDateTime& iSYNDAT)
    {
        MarkHandled(iRow, iSYNNUM, iSYNDAT, Rows.at(iRow).SYNTAG);
    }
    void MarkHandled(int iRow) { MarkHandled(iRow, Rows.at(iRow)); }
    // A new pair for a record made from a partner (iSeen as for
    // MarkHandled): handled, committed (unless held).
    void InsertRow(int iLocal, const Exchange::TSyncRow& iSeen);
    void InsertRow(int iLocal, const QString& iSYNNUM, const QDateTime& iSYNDAT, const QString& iSYNTAG = {});
    // Notes before a new partner is written that the row's partner will be
    // the item with the UID iUid: should the run end before the pair is
    // complete, the next run finds the item by its UID instead of taking it
    // for a new one. MarkHandled completes it. Not committed: the caller
    // commits the notes (Flush) before it writes the items.
    void MarkPending(int iRow, const QString& iUid);
    // The rows of the kind whose partner was being written, by the UID.
    QHash<QString, int> PendingRows() const;
    // The pairs of the kind with the other groupware stores than this run's
    // (local key, partner key, time, tag, local moment, UID, run, system
    // name), for recognising the items of a store that moved or was copied.
    QList<Exchange::TSyncRow> OtherStoresRows();
    void DeleteRow(int iRow);
    // The pair of a record deleted (here, or with its partner in the
    // store) ends: a groupware pair that knows its partner's UID stays as
    // the pair of a deleted record (local key -1), so that the partner,
    // should it come back or a copy of it lie in another store, is offered
    // for deletion instead of being taken in as new; any other pair goes.
    void EndPair(int iRow);
    // The rows the last deletion review made new again: records kept
    // although their partner was deleted there, changed here since their
    // last exchange, to be sent to the store again.
    const QList<int>& RenewedRows() const { return m_Renewed; }
    // Commits (retaining), unless commits are held.
    void Flush();
    // While held, the writes of the sync rows wait for the caller's commit
    // (a run that commits a block of records at once).
    void HoldCommits(bool iHold) { m_HoldCommits = iHold; }

    // --- the open kind's visible local records
    QHash<int, Exchange::TLocalInfo> Local;

    // --- addresses
    // The address's columns (AddressReadColumns and the defaults' columns).
    QVariantMap ReadAddress(int iADRNUM);
    // Writes iValues into the address iADRNUM (-1: a new one) after the
    // defaults; the address's number. Committed unless iCommit is false.
    int PostAddress(const QVariantMap& iValues, int iADRNUM, bool iCommit = true);
    // Undoes what is not committed yet (a new record whose pair could not
    // be written).
    void Undo();
    void DeleteAddressRecord(int iADRNUM);
    // Sets the defaults of every local post into ioValues (INSYNC always,
    // the others only where empty).
    static void ApplyAddressDefaults(QVariantMap& ioValues);

    QString SYNTYP() const { return m_SYNTYP; }

    // The system name of the pairs with the groupware store iIdentity, for
    // the current user and tenant. Pairs made before they were kept per
    // store ("Outlook") become the pairs of the first store that asks while
    // it has none of its own (committed).
    QString GroupwareSyncType(const QString& iIdentity);
    Exchange::TSyncKind Kind() const { return m_Kind; }

    // How the lists are shown; the default is the range selection dialog.
    static Exchange::TChooser Chooser;

private:
    void Open(Exchange::TSyncKind iKind, const QString& iSYNTYP);
    int Review(const QString& iCaption, const QDate& iStartDate);
    // The record kept in the review goes to the store again: its pair goes,
    // a pair without partner takes its place (m_Renewed).
    void Renew(int iLocal);
    QString SyncTable() const;
    QString LocalKey() const;
    IBTransaction* Tr() const;

    Exchange::TSyncKind m_Kind = Exchange::TSyncKind::Address;
    QString m_SYNTYP;
    QHash<QString, int> m_BySynnum;
    QHash<int, int> m_ByLocal;
    bool m_HoldCommits = false;
    QList<int> m_Renewed;
    // The statements of the open run, prepared once (freed by the next
    // preparation).
    std::unique_ptr<Exchange::TStatements> m_Statements;
};

extern TUN_Exchange_Form* UN_Exchange_Form;

// While it lives, the writes of the connection of iTransaction count as an
// exchange's own: the database leaves the change time (SYSDAT) of addresses,
// appointments and to-dos to the exchange, which gives a record its
// partner's time. Every other write stamps the time of the change.
class TSyncWriteScope {
public:
    explicit TSyncWriteScope(IBTransaction* iTransaction);
    ~TSyncWriteScope();
    TSyncWriteScope(const TSyncWriteScope&) = delete;
    TSyncWriteScope& operator=(const TSyncWriteScope&) = delete;

private:
    IBTransaction* m_Transaction;
};
