#include "sync/exchange/EX_GroupwareRun.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"
#include "sync/exchange/EX_GroupwareStore.h"
#include "sync/exchange/UN_Exchange.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <optional>

#include <stdexcept>

using namespace Pim;

namespace Exchange {

TRunFaultPoint GroupwareFaultPoint;

namespace {

// How long the other store's server may stay silent.
constexpr int OtherStoreTimeoutMs = 10000;

// The settings' folder and server, the one whose pairs bear the system
// name. The server is asked briefly: it only lends the layout of an item.
std::unique_ptr<IPimStore> SettingsOtherStore(const QString& iSYNTYP)
{
    TGroupwareSettings settings = StoredGroupwareSettings();
    for (const int kind : {int(TGroupwareSettings::Folder), int(TGroupwareSettings::Server)}) {
        settings.Kind = kind;
        if (kind == TGroupwareSettings::Server && settings.ServerUrl.trimmed().isEmpty())
            continue;
        try {
            std::unique_ptr<IPimStore> store = MakeGroupwareStore(settings, QString(), OtherStoreTimeoutMs);
            if (SyncTypeOfStore(store->Identity()) == iSYNTYP)
                return store;
        } catch (const EPimError&) {
        }
    }
    return nullptr;
}

} // namespace

TOtherStoreOpener GroupwareOtherStore = SettingsOtherStore;

namespace {

void ResetGroupwareRunGlobals()
{
    GroupwareFaultPoint = nullptr;
    GroupwareOtherStore = SettingsOtherStore;
}
const bool GroupwareRunResetAdded = kc::platform::AddGlobalsReset("sync", &ResetGroupwareRunGlobals);

void Fault(const char* iPoint)
{
    (void)GroupwareRunResetAdded;
    if (GroupwareFaultPoint)
        GroupwareFaultPoint(iPoint);
}

QString RunPartnerKey(const TPimItem& item) { return item.EntryID.left(300); }

QDateTime RunLocalTime(const QDateTime& t) { return TruncMilliSeconds(t.toLocalTime()); }

// A moment to the second, in UTC (invalid stays invalid).
QDateTime RunMoment(const QDateTime& t) { return t.isValid() ? TruncMilliSeconds(t.toUTC()) : QDateTime(); }

// A moment no later than iNow, else none: a time after the run's moment
// (a clock running ahead, a local time written as UTC) says nothing of when
// a change was made.
QDateTime NotAfter(const QDateTime& iMoment, const QDateTime& iNow)
{
    return iMoment.isValid() && iMoment <= iNow ? iMoment : QDateTime();
}

// Whether two items hold the same values (those the exchange carries).
bool SameValues(const TPimItem& a, const TPimItem& b)
{
    if (a.Kind() != b.Kind() || a.Sensitivity != b.Sensitivity)
        return false;
    switch (a.Kind()) {
    case TPimItemKind::Contact:
        return a.Contact() == b.Contact();
    case TPimItemKind::Appointment:
        return a.Appointment() == b.Appointment();
    case TPimItemKind::Task:
        break;
    }
    return a.Task() == b.Task();
}

// The store's kind by a partner key: the server's are paths, the folder's
// file names.
bool ServerKey(const QString& iKey) { return iKey.startsWith(QLatin1Char('/')); }

// The pairs of the other groupware stores by their partners' names (the
// file name, the last part of the server's path) and UIDs: the items of this
// store that bear such a name or UID are those partners, in a folder that
// moved, on a server reached under another address, or in a copy of the
// store another program made (it names the copies by their UIDs). A name
// or UID paired with different local records is no guide and left out; a
// pair serves one item.
class TOtherPairs {
public:
    explicit TOtherPairs(QList<TSyncRow> iRows) : m_Rows(std::move(iRows)), m_Taken(m_Rows.size(), false)
    {
        for (int i = 0; i < m_Rows.size(); ++i) {
            Index(m_ByName, m_NoName, ItemName(m_Rows.at(i).SYNNUM), i);
            Index(m_ByUid, m_NoUid, m_Rows.at(i).SYNUID, i);
        }
    }

    std::optional<TSyncRow> Take(const TPimItem& iItem)
    {
        int i = m_ByName.value(iItem.Name(), -1);
        if ((i < 0 || m_Taken.at(i)) && !iItem.Uid.isEmpty())
            i = m_ByUid.value(iItem.Uid, -1);
        if (i < 0 || m_Taken.at(i))
            return std::nullopt;
        m_Taken[i] = true;
        return m_Rows.at(i);
    }

    // Whether a pair not taken yet does not know its partner's UID (made
    // before the pairs kept it): a copy of its partner named otherwise is
    // not recognised.
    bool Unlearned() const
    {
        for (int i = 0; i < m_Rows.size(); ++i)
            if (!m_Taken.at(i) && m_Rows.at(i).SYNUID.isEmpty())
                return true;
        return false;
    }
    // The local records of those pairs.
    QSet<int> UnlearnedLocals() const
    {
        QSet<int> locals;
        for (int i = 0; i < m_Rows.size(); ++i)
            if (!m_Taken.at(i) && m_Rows.at(i).SYNUID.isEmpty() && m_Rows.at(i).Local != -1)
                locals.insert(m_Rows.at(i).Local);
        return locals;
    }

private:
    void Index(QHash<QString, int>& ioIndex, QSet<QString>& ioAmbiguous, const QString& iKey, int iRow)
    {
        if (iKey.isEmpty() || ioAmbiguous.contains(iKey))
            return;
        const auto it = ioIndex.constFind(iKey);
        if (it == ioIndex.cend()) {
            ioIndex.insert(iKey, iRow);
        } else if (m_Rows.at(*it).Local != m_Rows.at(iRow).Local) {
            ioIndex.remove(iKey);
            ioAmbiguous.insert(iKey);
        }
    }

    QList<TSyncRow> m_Rows;
    QList<bool> m_Taken;
    QHash<QString, int> m_ByName, m_ByUid;
    QSet<QString> m_NoName, m_NoUid;
};

} // namespace

bool OpenStoreFolder(IPimStore& ioStore, TPimFolder iFolder, TRunCounts& oCounts)
{
    try {
        ioStore.Connect();
    } catch (const EPimError& e) {
        ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zur Groupware ist ein Fehler aufgetreten."))
                    + QStringLiteral("\n") + e.Message());
        return false;
    }
    try {
        ioStore.OpenFolder(iFolder);
    } catch (const EPimError& e) {
        oCounts.Failure = e.Message();
    }
    return true;
}

bool SeenUnreadable(const TPimItem& iItem, int iRow, TRunCounts& ioCounts)
{
    if (!iItem.Unreadable)
        return false;
    ioCounts.Unreadable << iItem.Name();
    if (iRow >= 0)
        UN_Exchange_Form->MarkHandled(iRow);
    return true;
}

TChangeMoment PartnerChangeMoment(const TSyncRow& iPair, const TPimItem& iItem, const QDateTime& iPartnerTime,
                                  const QDateTime& iNow)
{
    const QDateTime stamp = RunMoment(iPartnerTime);
    const QDateTime written = RunMoment(iItem.StoredTime);
    // Without the store's time of the write, no stamp can be checked.
    if (!written.isValid())
        return {};
    // A stamp written with the content tells when the change was made; one
    // away from the write (ahead, behind, or left as it was by a quiet
    // edit) does not: the change reached the store at the write, so it was
    // made then or before.
    const bool newStamp = stamp.isValid() && stamp != RunMoment(iPair.SYNDAT);
    if (newStamp && qAbs(stamp.secsTo(written)) <= StampAgreesWithWriteSecs)
        return {NotAfter(qMin(stamp, written), iNow), false};
    return {NotAfter(written, iNow), true};
}

TPairChanges PairChanges(const TSyncRow& iPair, const TPimItem& iItem, const QDateTime& iPartnerTime,
                         const QDateTime& iHere)
{
    const QString tag = StoredSyncTag(iItem.Tag);
    TPairChanges changes;
    changes.Here = ChangedHereSince(iPair, iHere);
    // The pair knows the content of its partner in this store: the tag
    // tells whether it changed, whatever the stamp.
    if (!iPair.SYNTAG.isEmpty() && !tag.isEmpty()) {
        changes.There = iPair.SYNTAG != tag;
        return changes;
    }
    if (!tag.isEmpty()) {
        // Carried over from another store (or left so): the same bytes as
        // the partner there are the version the pair knows.
        if (!iPair.CopiedTag.isEmpty() && iPair.CopiedTag == tag)
            return changes;
        // The store's write of the item tells whether it can hold a change:
        // a copy written before the pair's last exchange holds a version the
        // pair knows or an older one (a folder vdirsyncer has not brought up
        // to date, a copy of the folder made before); one written after it
        // holds what was written then, a change (made at the latest then)
        // unless it holds what the record holds.
        const QDateTime written = RunMoment(iItem.StoredTime);
        const QDateTime exchanged = RunMoment(LastExchange(iPair));
        if (written.isValid() && exchanged.isValid()) {
            changes.Behind = written <= exchanged;
            changes.There = !changes.Behind;
            return changes;
        }
        changes.Undated = !written.isValid();
    }
    // A store that tags no content, or tells no write: the stamps alone. A
    // stamp before the pair's is an older version than the pair knows.
    const QDateTime last = RunMoment(iPair.SYNDAT);
    const QDateTime stamp = RunMoment(iPartnerTime);
    changes.There = stamp.isValid() && stamp != last;
    changes.Behind = iPair.SYNTAG.isEmpty() && stamp.isValid() && last.isValid() && stamp < last;
    return changes;
}

TPairAction DecidePair(const TSyncRow& iPair, const TPimItem& iItem, const QDateTime& iPartnerTime,
                       const QDateTime& iHere, const QDateTime& iNow)
{
    const TPairChanges changes = PairChanges(iPair, iItem, iPartnerTime, iHere);
    if (!changes.Here)
        return changes.There && !changes.Behind ? TPairAction::FromStore : TPairAction::Nothing;
    if (!changes.There)
        return TPairAction::ToStore;
    // Both changed: a change stays unless the other is known to be later.
    const TChangeMoment there = PartnerChangeMoment(iPair, iItem, iPartnerTime, iNow);
    const QDateTime hereAt = NotAfter(RunMoment(iHere), iNow);
    if (!hereAt.isValid() || !there.At.isValid())
        return TPairAction::KeepBoth;
    // Made at the store's write or before: a change here after the write is
    // the later one.
    if (there.AtTheLatest)
        return hereAt > there.At ? TPairAction::ToStore : TPairAction::KeepBoth;
    if (there.At == hereAt)
        return TPairAction::KeepBoth;
    return there.At > hereAt ? TPairAction::FromStore : TPairAction::ToStore;
}

QString ExchangeCountText(const QString& iPlural, int iDirection, const TRunCounts& iCounts)
{
    const QString br = QStringLiteral("\n");
    QString text = TranslateText(iPlural) + QStringLiteral(":");
    if (!iCounts.Failure.isEmpty())
        return text + br + TranslateFormatValue(QStringLiteral("Nicht abgeglichen: %s"), iCounts.Failure) + br;
    if (iDirection == 0 || iDirection == 1) {
        text += br;
        text += TranslateFormat(QStringLiteral("%s in %s übernommen"), {iCounts.DBAdd, ProductName}) + br;
        text += TranslateFormat(QStringLiteral("%s in %s aktualisiert"), {iCounts.DBModify, ProductName}) + br;
        text += TranslateFormat(QStringLiteral("%s in %s gelöscht"), {iCounts.DBDelete, ProductName}) + br;
    }
    if (iDirection == 0 || iDirection == 2) {
        text += br;
        text += TranslateFormatValue(QStringLiteral("%s in Groupware übernommen"), iCounts.OLAdd) + br;
        text += TranslateFormatValue(QStringLiteral("%s in Groupware aktualisiert"), iCounts.OLModify) + br;
        text += TranslateFormatValue(QStringLiteral("%s in Groupware gelöscht"), iCounts.OLDelete) + br;
    }
    if (!iCounts.KeptBoth.isEmpty())
        text += br
                + TranslateFormatValue(QStringLiteral("In beiden Systemen geändert, beide Fassungen behalten: %s"),
                                       iCounts.KeptBoth.join(QStringLiteral(", ")))
                + br;
    if (iCounts.NotTakenIn > 0 || iCounts.HeldBack > 0)
        text += br
                + TranslateFormat(QStringLiteral("Zurückgehalten: %s aus der Groupware nicht übernommen, %s nicht in die "
                                                 "Groupware übertragen. Die Groupware enthält vielleicht Kopien von "
                                                 "Einträgen, die mit einem anderen Ordner oder Server abgeglichen werden; "
                                                 "nach einem Abgleich mit diesem werden die Kopien erkannt, bis dahin "
                                                 "fragt jeder Abgleich erneut."),
                                  {iCounts.NotTakenIn, iCounts.HeldBack})
                + br;
    if (!iCounts.Older.isEmpty())
        text += br
                + TranslateFormat(QStringLiteral("Zurückgehalten, weil vor dem letzten Abgleich geschrieben und damit älter "
                                                 "als in %s (weder übernommen noch überschrieben): %s. Die Groupware ist "
                                                 "vielleicht eine Kopie, die noch nicht auf dem neuen Stand ist."),
                                  {ProductName, iCounts.Older.join(QStringLiteral(", "))})
                + br;
    if (!iCounts.Unreadable.isEmpty())
        text += br
                + TranslateFormatValue(QStringLiteral("Nicht lesbar und unverändert gelassen: %s"),
                                       iCounts.Unreadable.join(QStringLiteral(", ")))
                + br;
    return text;
}

void WriteTableRow(const QString& iTable, const QVariantMap& iValues, const QStringList& iKeys, bool iInsert)
{
    const QStringList columns = iValues.keys();
    for (const QString& c : columns + QStringList{iTable})
        if (!IsPlainSqlName(c))
            throw std::invalid_argument("not a plain SQL name");
    QString sql;
    if (iInsert) {
        QStringList names;
        for (const QString& c : columns)
            names << QLatin1Char(':') + c;
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(iTable, columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    } else {
        QStringList sets, where;
        for (const QString& c : columns)
            (iKeys.contains(c) ? where : sets) << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(iTable, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")));
    }
    IBSQL::Exec(MainConnector.Transaction, sql, iValues);
}

QString ItemErrorText(const QString& iMessage, const QDateTime& iStart, const QString& iSubject)
{
    return iMessage + QStringLiteral("\n\n") + TranslateText(QStringLiteral("Datum:"))
           + iStart.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("\n")
           + TranslateText(QStringLiteral("Betreff:")) + iSubject;
}

bool RunGroupwareExchange(IPimStore& ioStore, TGroupwareKind& ioKind, int iDirection, bool iNoPrivate,
                          TRunCounts& oCounts)
{
    oCounts = {};
    TUN_Exchange_Form* state = UN_Exchange_Form;
    const bool fromStore = iDirection == 0 || iDirection == 1;
    const bool toStore = iDirection == 0 || iDirection == 2;
    const TPimFolder folder = ioKind.Folder;
    if (!OpenStoreFolder(ioStore, folder, oCounts))
        return false;
    if (!oCounts.Failure.isEmpty())
        return true;
    const TSyncWriteScope syncWrites(MainConnector.Transaction);
    ioKind.Open(state->GroupwareSyncType(ioStore.Identity()));

    // The partner's time of a pair (seconds, local time); without one the
    // time the last run left.
    const auto partnerTime = [&](const TPimItem& item, int row) {
        if (item.LastModificationTime.isValid())
            return RunLocalTime(item.LastModificationTime);
        return row >= 0 ? state->Rows.at(row).SYNDAT : QDateTime();
    };
    // The run's moment: no time after it is taken for the time of a change.
    const auto now = [] { return RunMoment(QDateTime::currentDateTimeUtc()); };
    // The moment a record takes a change in with: the change's own (iAt),
    // or where that is not known or lies in the run's own second, the run's
    // to the millisecond: a change made here afterwards in that second is
    // still a change after it.
    const auto takenAt = [](const QDateTime& iAt) {
        const QDateTime exact = QDateTime::currentDateTimeUtc();
        return iAt.isValid() && iAt < RunMoment(exact) ? iAt : exact;
    };
    // What a pair keeps of its two sides as the run leaves them agreeing:
    // the partner's key, time, tag and UID, the local record's moment.
    const auto agreed = [&](const TPimItem& item, const QString& key, const QDateTime& time, int local) {
        TSyncRow pair;
        pair.SYNNUM = key;
        pair.SYNDAT = time;
        pair.SYNTAG = item.Tag;
        pair.SYNUID = item.Uid;
        pair.SYNLOC = state->Local.value(local).Changed;
        pair.SYNRUN = QDateTime::currentDateTimeUtc();
        return pair;
    };
    // Whether the item holds what the local record would write into it.
    const auto holdsRecord = [&](const TPimItem& item, int local) {
        TPimItem filled = item;
        try {
            ioKind.Fill(filled, local);
        } catch (const EPimError&) {
            return false;
        }
        return SameValues(filled, item);
    };
    // The local record saved into its item; false when the store refused
    // (the message was shown, the pair stays as it was). The record keeps
    // the moment of its last change: a write into a store is no change of
    // it (the other stores and the server exchange would take it for one).
    const auto save = [&](TPimItem& item, int local) {
        try {
            ioKind.Fill(item, local);
            ioStore.Save(item);
        } catch (const EPimError& e) {
            ShowMessage(ioKind.SaveFailedText(local) + QStringLiteral("\n\n") + e.Message());
            return false;
        }
        return true;
    };

    const TOrphanColumns& oc = ioKind.Orphans;
    // A list of items with the kind's columns and a decision.
    const auto openList = [&](TMemTable& list) {
        list.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
        list.AddField(oc.Text1, TFieldType::ftString, oc.Length1)->DisplayLabel = TranslateText(oc.Label1);
        if (!oc.Text2.isEmpty())
            list.AddField(oc.Text2, TFieldType::ftString, oc.Length2)->DisplayLabel = TranslateText(oc.Label2);
        list.AddField(oc.Check, TFieldType::ftString, 1)->DisplayLabel = TranslateText(oc.CheckLabel);
        list.AddField(oc.Select, TFieldType::ftString, 10)->DisplayLabel = TranslateText(QStringLiteral("Aktion"));
        list.KeyFields = QStringList{QStringLiteral("SYNNUM")};
        list.Open();
    };
    const auto listItem = [&](TMemTable& list, const TPimItem& item, const QString& key, const QString& decision) {
        const QVariantList values = QVariantList{key} + ioKind.OrphanValues(item) + QVariantList{decision};
        list.Append();
        for (int f = 0; f < values.size(); ++f)
            list.Fields().at(f)->SetValue(values.at(f));
        list.Post();
    };
    TMemTable orphans;
    openList(orphans);

    const auto usable = [&](const TPimItem& item) {
        return !item.Unreadable && item.Kind() == ioKind.ItemKind
               && !(iNoPrivate && item.Sensitivity == SensitivityPrivate);
    };
    const QString storeProgress = ioKind.Texts.StoreProgress;
    const int count = ioStore.Count(folder);
    // The partners being written when a run ended, by their UIDs; the pairs
    // of the other stores (read at the first item without a pair of this
    // store).
    const QHash<QString, int> pending = state->PendingRows();
    // The UIDs the store's items bear.
    QSet<QString> storeUids;
    std::optional<TOtherPairs> others;
    QList<std::pair<TPimItem, QString>> doubtful;
    // The pair of an item without one of this store: the partner of a write
    // that a run ended before the pair was complete (its UID noted), or the
    // partner of a pair of another store (the same folder moved, the same
    // server under another address, a copy of either), which goes on as it
    // was; -1 for an item new to the program.
    const auto recognise = [&](const TPimItem& item, const QString& key) {
        if (!item.Uid.isEmpty())
            if (const int row = pending.value(item.Uid, -1); row >= 0 && state->Rows.at(row).Pending
                                                                && state->Rows.at(row).SYNNUM.isEmpty()) {
                state->MarkHandled(row, key, partnerTime(item, -1), item.Tag);
                return row;
            }
        if (!others)
            others.emplace(state->OtherStoresRows());
        std::optional<TSyncRow> before = others->Take(item);
        if (!before)
            return -1;
        // A content tag is the store's own: another store tags the same
        // content otherwise (a server its ETag, a server that vdirsyncer
        // carried the items through writes them anew), and the copy may be
        // older than the version the pair knows. When the store wrote the
        // item tells whether it can hold a change (the same bytes as there
        // are the version the pair knows); the pair learns this store's tag
        // once the two agree.
        before->CopiedTag = before->SYNTAG;
        before->SYNTAG.clear();
        before->SYNNUM = key;
        before->SYNUID = item.Uid;
        const int own = before->Local == -1 ? -1 : state->FindLocal(before->Local);
        if (own >= 0) {
            // The local record is paired with another item of this store.
            if (!state->Rows.at(own).New || state->Rows.at(own).Edited)
                return -1;
            state->MarkHandled(own, *before);
            state->Rows[own].CopiedTag = before->CopiedTag;
            return own;
        }
        // Deleted here, or not visible to the user: the pair as it was.
        state->InsertRow(before->Local, *before);
        state->Rows.last().CopiedTag = before->CopiedTag;
        return int(state->Rows.size()) - 1;
    };
    // An item new to the program taken in with its pair; false when it
    // failed (the message was shown).
    const auto takeIn = [&](const TPimItem& item, const QString& key) {
        // The record bears the moment the store's write confirms (the
        // write, or a stamp agreeing with it), never a stamp away from it.
        const QDateTime stamp = takenAt(PartnerChangeMoment(TSyncRow(), item, partnerTime(item, -1), now()).At);
        const QDateTime time = partnerTime(item, -1);
        TSyncRow pair = agreed(item, key, time.isValid() ? time : stamp.toLocalTime(), -1);
        pair.SYNLOC = stamp;
        if (!ioKind.LoadNew(item, pair, stamp.toLocalTime()))
            return false;
        ++oCounts.DBAdd;
        return true;
    };
    {
        TProgressBarScope bar(qMax(1, count), false, TranslateText(storeProgress));
        for (int i = 1; i <= count; ++i) {
            bar.NextStep();
            TPimItem item = ioStore.Item(folder, i);
            if (!item.Uid.isEmpty())
                storeUids.insert(item.Uid);
            const QString key = RunPartnerKey(item);
            int row = state->FindSynnum(key);
            if (row < 0 && (item.Unreadable || item.Kind() == ioKind.ItemKind))
                row = recognise(item, key);
            if (SeenUnreadable(item, row, oCounts))
                continue;
            if (item.Kind() != ioKind.ItemKind) {
                ++oCounts.AccessErrors;
                continue;
            }
            if (!usable(item))
                continue;
            if (row >= 0 && state->Rows.at(row).Local == -1) {
                listItem(orphans, item, key, QStringLiteral("T"));
                // The pair learns its partner's UID (a copy of the store
                // recognises the partner by it).
                TSyncRow seen = state->Rows.at(row);
                seen.SYNUID = item.Uid;
                state->MarkHandled(row, seen);
            } else if (row >= 0) {
                const int local = state->Rows.at(row).Local;
                if (!state->Local.contains(local) || ioKind.PassOver(item))
                    continue;
                // Moments in UTC: the local record's may come from a
                // machine in another zone.
                const QDateTime here = state->Local.value(local).Changed;
                const QDateTime partner = partnerTime(item, row);
                const QDateTime moment = now();
                // A change there: when the store wrote the item tells when
                // it was made at the latest (a server may tell it apart from
                // its listing).
                const TSyncRow pair = state->Rows.at(row);
                // Whether the item holds what the record holds, whatever
                // its layout (asked once).
                std::optional<bool> alike;
                const auto holds = [&] {
                    if (!alike)
                        alike = holdsRecord(item, local);
                    return *alike;
                };
                TPairChanges changes = PairChanges(pair, item, partner, here);
                // A pair that knows no content of its partner here needs the
                // store's write, unless the item holds the record's values.
                if ((changes.Undated && !holds()) || (changes.There && !item.StoredTime.isValid())) {
                    item.StoredTime = ioStore.StoredMoment(item);
                    changes = PairChanges(pair, item, partner, here);
                }
                // An item that holds what the record holds is no change,
                // whatever its layout or its time (a copy rewritten by
                // another program, the same change reached both sides, one of
                // them through the server database): the record keeps its
                // moment, the pair learns the item.
                TPairAction action = (changes.There || changes.Behind || changes.Undated) && holds()
                    ? TPairAction::Nothing
                    : DecidePair(pair, item, partner, here, moment);
                switch (action) {
                case TPairAction::Nothing:
                    if (changes.Behind && !holds()) {
                        // An older version than the pair knows (a copy not
                        // brought up to date): neither taken in nor sent on,
                        // and said so. The pair keeps the newer version's
                        // time and its last exchange and learns no content,
                        // so that every run holds it back until the copy is
                        // brought up to date.
                        TSyncRow seen = agreed(item, key, pair.SYNDAT, local);
                        seen.SYNTAG.clear();
                        seen.SYNRUN = pair.SYNRUN;
                        state->MarkHandled(row, seen);
                        oCounts.Older << ioKind.Title(item);
                        continue;
                    }
                    break;
                case TPairAction::KeepBoth: {
                    // Which change came later cannot be told: the item's
                    // content stays as a new item (taken in as a new record),
                    // the record goes into the item.
                    if (!toStore) {
                        state->MarkHandled(row);
                        continue;
                    }
                    TPimItem copy = item;
                    copy.EntryID.clear();
                    copy.Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    copy.Tag.clear();
                    copy.StoredTime = QDateTime();
                    try {
                        ioStore.Save(copy);
                    } catch (const EPimError& e) {
                        ShowMessage(ioKind.SaveFailedText(local) + QStringLiteral("\n\n") + e.Message());
                        state->MarkHandled(row);
                        continue;
                    }
                    ++oCounts.OLAdd;
                    oCounts.KeptBoth << ioKind.Title(item);
                    if (fromStore)
                        takeIn(copy, RunPartnerKey(copy));
                    if (!save(item, local)) {
                        state->MarkHandled(row);
                        continue;
                    }
                    ++oCounts.OLModify;
                    break;
                }
                case TPairAction::ToStore:
                    if (!toStore || !save(item, local)) {
                        // Not written (this direction, or the store refused):
                        // it stays a change, the next run tries again.
                        state->MarkHandled(row);
                        continue;
                    }
                    ++oCounts.OLModify;
                    break;
                case TPairAction::FromStore: {
                    // The change counts from when it was made where that is
                    // known and later than the record's time, else from now.
                    QDateTime at = PartnerChangeMoment(state->Rows.at(row), item, partner, moment).At;
                    at = takenAt(at.isValid() && at > here ? at : QDateTime());
                    if (!fromStore || !ioKind.Load(item, local, at.toLocalTime())) {
                        state->MarkHandled(row);
                        continue;
                    }
                    ++oCounts.DBModify;
                    break;
                }
                }
                state->MarkHandled(row, agreed(item, key, partnerTime(item, row), local));
            } else if (others && others->Unlearned()) {
                // Perhaps the copy of a partner of another store whose pair
                // does not know its UID yet: decided after the pass.
                doubtful.append({item, key});
            } else if (fromStore) {
                takeIn(item, key);
            }
        }
    }

    // Items that may be copies of partners of other stores, while pairs of
    // those stores do not know their partners' UIDs (made by an older
    // version; a run with their own store teaches them): taken in only as
    // the user decides; and while some are not, the records of those pairs
    // are not sent either (their partners may be among them).
    QSet<int> heldBack;
    if (!doubtful.isEmpty() && others->Unlearned()) {
        bool takeAll = false;
        if (fromStore) {
            TMemTable list;
            openList(list);
            for (const auto& [item, key] : std::as_const(doubtful))
                listItem(list, item, key, QStringLiteral("F"));
            list.First();
            TChoice choice{&list, QStringLiteral("SYNNUM"), oc.Text1, oc.Text2, oc.Check, oc.Select,
                           TranslateFormatValue(ioKind.Texts.CopyHint, ProductName),
                           {{QStringLiteral("T"), TranslateText(QStringLiteral("Übernehmen"))},
                            {QStringLiteral("F"), TranslateText(QStringLiteral("Nicht übernehmen"))}}};
            QSet<QString> chosen;
            if (TUN_Exchange_Form::Chooser && TUN_Exchange_Form::Chooser(choice)) {
                const int keyField = list.FieldByName(QStringLiteral("SYNNUM"))->Index();
                const int selField = list.FieldByName(oc.Select)->Index();
                for (int r = 0; r < list.RecordCount(); ++r)
                    if (list.RowValue(r, selField).toString() == QLatin1String("T"))
                        chosen.insert(list.RowValue(r, keyField).toString());
            }
            for (const auto& [item, key] : std::as_const(doubtful))
                if (chosen.contains(key))
                    takeIn(item, key);
            takeAll = chosen.size() == doubtful.size();
            oCounts.NotTakenIn = int(doubtful.size() - chosen.size());
        }
        if (!takeAll)
            heldBack = others->UnlearnedLocals();
    } else if (fromStore) {
        for (const auto& [item, key] : std::as_const(doubtful))
            takeIn(item, key);
    }

    // The items whose local record was deleted here.
    if (toStore && orphans.RecordCount() > 0) {
        orphans.First();
        TChoice choice{&orphans, QStringLiteral("SYNNUM"), oc.Text1, oc.Text2, oc.Check, oc.Select,
                       TranslateFormatValue(ioKind.Texts.OrphanHint, ProductName)};
        if (TUN_Exchange_Form::Chooser && TUN_Exchange_Form::Chooser(choice)) {
            QSet<QString> doomed;
            const int keyField = orphans.FieldByName(QStringLiteral("SYNNUM"))->Index();
            const int selField = orphans.FieldByName(oc.Select)->Index();
            for (int r = 0; r < orphans.RecordCount(); ++r)
                if (orphans.RowValue(r, selField).toString() == QLatin1String("T"))
                    doomed.insert(orphans.RowValue(r, keyField).toString());
            TProgressBarScope bar(qMax(1, ioStore.Count(folder)), false, TranslateText(storeProgress));
            for (int i = ioStore.Count(folder); i >= 1; --i) {
                bar.NextStep();
                const TPimItem item = ioStore.Item(folder, i);
                if (!usable(item) || !doomed.contains(RunPartnerKey(item)))
                    continue;
                const int row = state->FindSynnum(RunPartnerKey(item));
                ioStore.Delete(item);
                if (row >= 0 && state->Rows.at(row).Local == -1)
                    state->EndPair(row);
                ++oCounts.OLDelete;
            }
        }
    }
    if (oCounts.AccessErrors > 0)
        ShowMessage(TranslateText(QStringLiteral("Hinweis")) + QStringLiteral(":\n")
                    + TranslateText(ioKind.Texts.AccessError)
                    + QStringLiteral(": ") + QString::number(oCounts.AccessErrors));

    // The export pass: local records without a partner. The new items'
    // UIDs are noted with their pairs before the items are written, a block
    // of them in one commit: a run that ends between the two leaves pairs
    // the next run completes with their items, which are then not taken
    // for new.
    //
    // A record with a partner in another groupware store of the user goes
    // here with that partner's UID: both stores then hold one item, which
    // another program carrying one store to the other (vdirsyncer) and the
    // runs' recognition by UID meet as the same. Not a UID an item of this
    // store bears already, nor one that pairs different records. Where the
    // record is unchanged since that pair's last exchange and the partner
    // there still stands as the pair knows it, the item goes here as it
    // stands (its layout, the other programs' properties): one content in
    // both stores.
    std::optional<QHash<int, TSyncRow>> partnerRows;
    const auto partnerOf = [&](int local) {
        if (!partnerRows) {
            partnerRows.emplace();
            QHash<QString, int> records;
            QHash<QString, TSyncRow> byUid;
            for (const TSyncRow& other : state->OtherStoresRows())
                if (other.Local != -1 && !other.SYNUID.isEmpty() && !storeUids.contains(other.SYNUID)) {
                    records.insert(other.SYNUID, records.value(other.SYNUID, other.Local) == other.Local ? other.Local : -1);
                    byUid.insert(other.SYNUID, other);
                }
            for (auto it = records.cbegin(); it != records.cend(); ++it)
                if (it.value() != -1
                    && (!partnerRows->contains(it.value()) || it.key() < partnerRows->value(it.value()).SYNUID))
                    partnerRows->insert(it.value(), byUid.value(it.key()));
        }
        return partnerRows->take(local);
    };
    // The items of the other stores' folders by their keys, read once a
    // store is needed (none: the store cannot be reached).
    QHash<QString, std::optional<QHash<QString, TPimItem>>> otherItems;
    const auto standing = [&](const TSyncRow& other, int local) -> std::optional<TPimItem> {
        if (other.SYNTAG.isEmpty() || ChangedHereSince(other, state->Local.value(local).Changed))
            return std::nullopt;
        auto found = otherItems.find(other.SYNTYP);
        if (found == otherItems.end()) {
            std::optional<QHash<QString, TPimItem>> items;
            try {
                if (std::unique_ptr<IPimStore> store = GroupwareOtherStore ? GroupwareOtherStore(other.SYNTYP) : nullptr) {
                    store->Connect();
                    store->OpenFolder(folder);
                    items.emplace();
                    for (int i = 1; i <= store->Count(folder); ++i) {
                        const TPimItem item = store->Item(folder, i);
                        items->insert(RunPartnerKey(item), item);
                    }
                    store->Disconnect();
                }
            } catch (const EPimError&) {
                // Not reached: the record goes as this program writes it.
                items.reset();
            }
            found = otherItems.insert(other.SYNTYP, items);
        }
        if (!*found)
            return std::nullopt;
        const auto item = (*found)->constFind(other.SYNNUM);
        if (item == (*found)->cend() || item->Unreadable || item->Kind() != ioKind.ItemKind || item->Uid != other.SYNUID
            || StoredSyncTag(item->Tag) != other.SYNTAG || !holdsRecord(*item, local))
            return std::nullopt;
        TPimItem copy = *item;
        copy.EntryID.clear();
        copy.Tag.clear();
        copy.StoredTime = QDateTime();
        copy.SourceAsItStands = true;
        return copy;
    };
    const auto exportRows = [&](const QList<int>& iRows) {
        TProgressBarScope bar(qMax(1, int(iRows.size())), false, TranslateText(ioKind.Texts.DbProgress));
        constexpr int NotesPerCommit = 100;
        QList<std::pair<int, TPimItem>> noted;
        const auto write = [&] {
            state->Flush();
            for (auto& [r, item] : noted) {
                bar.NextStep();
                if (!save(item, state->Rows.at(r).Local))
                    continue;
                Fault("saved");
                state->MarkHandled(r, agreed(item, RunPartnerKey(item), RunLocalTime(item.LastModificationTime),
                                             state->Rows.at(r).Local));
                ++oCounts.OLAdd;
            }
            noted.clear();
        };
        for (const int r : iRows) {
            const TSyncRow row = state->Rows.at(r);
            if (row.Gone || row.Edited || !row.New || !state->Local.contains(row.Local) || ioKind.KeepHere(row.Local)
                || (iNoPrivate && state->Local.value(row.Local).PRIVAT != QLatin1String("F"))) {
                bar.NextStep();
                continue;
            }
            if (heldBack.contains(row.Local)) {
                ++oCounts.HeldBack;
                bar.NextStep();
                continue;
            }
            TPimItem item = ioStore.Add(folder, ioKind.ItemKind);
            const TSyncRow partner = partnerOf(row.Local);
            if (partner.SYNUID.isEmpty())
                item.Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            else if (std::optional<TPimItem> stands = standing(partner, row.Local))
                item = *stands;
            else
                item.Uid = partner.SYNUID;
            state->MarkPending(r, item.Uid);
            noted.append({r, item});
            if (noted.size() == NotesPerCommit)
                write();
        }
        write();
    };
    if (toStore) {
        QList<int> rows;
        for (int r = 0; r < state->Rows.size(); ++r)
            rows << r;
        exportRows(rows);
    }
    state->Flush();
    if (iDirection == 0) {
        oCounts.DBDelete = ioKind.Review();
        // The records kept in the review that changed here since their
        // partner was deleted there go to the store again.
        exportRows(state->RenewedRows());
    }
    state->Flush();
    ioStore.Disconnect();
    return true;
}

} // namespace Exchange
