#pragma once
// One exchange run of the addresses, the appointments or the to-dos with a
// folder of the groupware store, as the state module keeps the pairs: the
// item pass (orphans listed, pairs compared by what changed on each side
// since the last run, new items taken in), the orphans' deletion after the
// user's choice, the export pass and the deletion review. What differs
// between the kinds (the values, the list's columns, the start date) is the
// kind's own.
#include "sync/pim/PimStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class TMemTable;

namespace Exchange {
struct TSyncRow;
}

namespace Exchange {

struct TRunCounts {
    int DBAdd = 0, DBModify = 0, DBDelete = 0;
    int OLAdd = 0, OLModify = 0, OLDelete = 0;
    int AccessErrors = 0;
    // The names of the items the store holds but that could not be read
    // (left as they are, their pairs kept).
    QStringList Unreadable;
    // The items changed on both sides where the two changes cannot be
    // ordered (by their titles): the local record went into the item, the
    // item's content stays as a new item beside it.
    QStringList KeptBoth;
    // The items of a copy of the store written before their pair's last
    // exchange (by their titles) that hold other values than the record:
    // older versions, neither taken in nor written over.
    QStringList Older;
    // While the store may hold copies of partners of another store: its
    // items the user did not take in, and the local records not sent to it.
    int NotTakenIn = 0, HeldBack = 0;
    // Why the kind's folder could not be read (the run of the kind ended,
    // the other kinds go on); empty when it was.
    QString Failure;
};

// The orphan list of a kind: the text columns (the second may be empty),
// the check column and the decision column, with their lengths and labels.
struct TOrphanColumns {
    QString Text1, Label1;
    int Length1 = 100;
    QString Text2, Label2;
    int Length2 = 80;
    QString Check, CheckLabel;
    QString Select;
};

// The texts of a kind (untranslated): the progress captions, the hint of
// the orphan list ("%s": the product name) and the access error.
struct TKindTexts {
    QString StoreProgress, DbProgress, OrphanHint, AccessError;
    // The question of the list of items that may be copies of items
    // exchanged with another folder or server ("%s": the product name).
    QString CopyHint;
};

class TGroupwareKind {
public:
    virtual ~TGroupwareKind() = default;
    Pim::TPimFolder Folder = Pim::TPimFolder::Calendar;
    Pim::TPimItemKind ItemKind = Pim::TPimItemKind::Appointment;
    // "Termine", "Aufgaben" (untranslated).
    QString Plural;
    TKindTexts Texts;
    TOrphanColumns Orphans;

    // The preparation of the state module for the kind with the system
    // name of the store's pairs.
    virtual void Open(const QString& iSYNTYP) = 0;
    // The list values of an orphan: text 1, (text 2), check.
    virtual QVariantList OrphanValues(const Pim::TPimItem& iItem) const = 0;
    // The item as the run's result names it: the address's name, the
    // appointment's subject and day, the to-do's text and due date.
    virtual QString Title(const Pim::TPimItem& iItem) const = 0;
    // A pair the run leaves as it is (an old single appointment before the
    // start date).
    virtual bool PassOver(const Pim::TPimItem&) const { return false; }
    // A local record the export pass leaves out (besides private ones).
    virtual bool KeepHere(int) const { return false; }
    // The item written into the local record (iStamp: its time, local);
    // false when it failed (the message was shown, nothing changed).
    virtual bool Load(const Pim::TPimItem& iItem, int iLocal, const QDateTime& iStamp) = 0;
    // A new local record from the item (iStamp: its time, local) with its
    // pair iPair (what the pair keeps of both sides, the local moment iStamp
    // among them), committed together; false when it failed (the message
    // was shown, nothing stays).
    virtual bool LoadNew(const Pim::TPimItem& iItem, const TSyncRow& iPair, const QDateTime& iStamp) = 0;
    // The local record written into the item (not saved).
    virtual void Fill(Pim::TPimItem& ioItem, int iLocal) = 0;
    // The message of a failed save.
    virtual QString SaveFailedText(int iLocal) const = 0;
    // The deletion review.
    virtual int Review() = 0;
};

// The run; false when the store could not be reached (the message was
// shown: a run of the other kinds would not reach it either). A folder of
// the store that cannot be read ends the kind's run with oCounts.Failure.
bool RunGroupwareExchange(Pim::IPimStore& ioStore, TGroupwareKind& ioKind, int iDirection, bool iNoPrivate,
                          TRunCounts& oCounts);

// The store connected and the folder read: false when the store cannot be
// reached (the message was shown); a folder that cannot be read gives
// oCounts.Failure.
bool OpenStoreFolder(Pim::IPimStore& ioStore, Pim::TPimFolder iFolder, TRunCounts& oCounts);
// Whether the item is one the store could not read: its name is counted,
// its pair (iRow, -1: none) handled as seen and kept.
bool SeenUnreadable(const Pim::TPimItem& iItem, int iRow, TRunCounts& ioCounts);
// What a run does with a pair both of whose sides it sees.
// KeepBoth: both sides changed and which change came later cannot be told:
// each change stays.
enum class TPairAction { Nothing, ToStore, FromStore, KeepBoth };
// How far apart (seconds) a partner's time stamp and the store's own write
// of that content may lie for the stamp to count as the moment of the
// change: a program that stamps its change writes it at once, so the two
// fall in one second or the next. A stamp further from the write (a local
// time written as UTC, a clock running ahead or behind, an edit relayed
// later by another program) tells nothing of when the change was made.
constexpr int StampAgreesWithWriteSecs = 1;
// Which sides of a pair changed since the run that left it agreeing (as
// DecidePair tells them).
struct TPairChanges {
    bool There = false, Here = false;
    // The partner is an older version than the one the pair knows: a pair
    // that knows no content of its partner in this store (carried over
    // from another store, a copy not brought up to date) meets an item the
    // store wrote before the pair's last exchange (or, where the store
    // tags no content or tells no write, whose stamp lies before the
    // pair's). It is never taken in.
    bool Behind = false;
    // The pair knows no content of its partner in this store and the
    // store's write of the item is not known: decided by stamps alone.
    bool Undated = false;
};
TPairChanges PairChanges(const TSyncRow& iPair, const Pim::TPimItem& iItem, const QDateTime& iPartnerTime,
                         const QDateTime& iHere);
// Which side changed since the run that left the pair agreeing decides:
// the partner by its content tag where the pair knows one of this store;
// a pair that knows none (carried over from another store: a folder moved
// or copied, a copy another program keeps) by when the store wrote the
// item: not after the pair's last exchange an older version (or the same:
// an item of the same bytes as the partner there is the version the pair
// knows), after it a change; where the store tags no content or tells no
// write, by its time against the pair's (iPartnerTime, local: the time the
// store gives, or the pair's). The local record by its moment (iHere, UTC) against the one
// the pair keeps (ChangedHereSince). The side that changed goes to the
// other. Only when both changed do moments decide, and a change made here
// loses only to a change known to be later: the partner's moment is
// PartnerChangeMoment; its exact moment orders it (in the same second:
// both stay); a moment that is only the latest the change can have been
// made (the store's write) orders a change here after it, and one before
// it or in the same second cannot be ordered; a change without a moment
// (on either side: a moment after iNow is none) orders nothing. What
// cannot be ordered stays on both sides (KeepBoth). An item that holds
// what the record holds is no change at all (the run checks that first).
TPairAction DecidePair(const TSyncRow& iPair, const Pim::TPimItem& iItem, const QDateTime& iPartnerTime,
                       const QDateTime& iHere, const QDateTime& iNow);
// When the partner's change since the pair's last run was made, as far as
// it can be known (UTC, whole seconds).
struct TChangeMoment {
    // The moment; invalid when it cannot be known.
    QDateTime At;
    // At is only the latest the change can have been made: the store's own
    // write, which a stamp away from it (or none, a quiet edit) does not
    // date; the change was made then or before. Otherwise At is when the
    // change was made: a new stamp that agrees with the store's write.
    bool AtTheLatest = false;
};
// The partner's new time (iPartnerTime, differing from the pair's) where it
// lies within StampAgreesWithWriteSecs of the store's own time of the write
// (a file's, the server's): the earlier of the two; otherwise, and without
// a new time (a quiet edit), the store's write as the latest moment. Where
// the store tells no time of its write, a stamp cannot be confirmed: no
// moment. A time after iNow is no moment. A new item's with an empty pair.
TChangeMoment PartnerChangeMoment(const TSyncRow& iPair, const Pim::TPimItem& iItem, const QDateTime& iPartnerTime,
                                  const QDateTime& iNow);

// The user's other groupware stores a run may read an item of: the store
// whose pairs bear the system name iSYNTYP (SyncTypeOfStore), not
// connected, or none. By default the folder and the server the settings
// name (the server with the password kept, asked briefly); tests set their
// own. A record unchanged since its partner there was taken in goes to
// the run's store as that item stands, so that a program carrying one
// store to the other meets one content.
using TOtherStoreOpener = std::function<std::unique_ptr<Pim::IPimStore>(const QString& iSYNTYP)>;
extern TOtherStoreOpener GroupwareOtherStore;

// Called at the points of a run where it may end (tests: a run killed
// midway); nothing in the program.
using TRunFaultPoint = std::function<void(const char*)>;
extern TRunFaultPoint GroupwareFaultPoint;

// The count text of a run: "Termine:" and the lines of the direction, the
// items that could not be read; or the kind's failure.
QString ExchangeCountText(const QString& iPlural, int iDirection, const TRunCounts& iCounts);

// Writes one row of the program's table: inserted, or updated by the key
// columns (their values in iValues). Values go as parameters; the names
// are the program's own. Not committed.
void WriteTableRow(const QString& iTable, const QVariantMap& iValues, const QStringList& iKeys, bool iInsert);

// "Datum:" + the short date + "Betreff:" + the subject, below a message.
QString ItemErrorText(const QString& iMessage, const QDateTime& iStart, const QString& iSubject);

} // namespace Exchange
