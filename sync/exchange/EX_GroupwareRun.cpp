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

void ResetGroupwareRunGlobals() { GroupwareFaultPoint = nullptr; }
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

// The pairs of the other groupware stores by the name of their partner (the
// file name, the last part of the server's path): the items of this store
// that bear such a name are those partners, in a folder that moved or on a
// server reached under another address. A name paired with different local
// records is no guide and left out.
QHash<QString, TSyncRow> PartnersOfOtherStores(TUN_Exchange_Form* state)
{
    QHash<QString, TSyncRow> byName;
    QSet<QString> ambiguous;
    for (const TSyncRow& row : state->OtherStoresRows()) {
        const QString name = ItemName(row.SYNNUM);
        if (name.isEmpty() || ambiguous.contains(name))
            continue;
        const auto it = byName.constFind(name);
        if (it == byName.cend())
            byName.insert(name, row);
        else if (it->Local != row.Local) {
            byName.remove(name);
            ambiguous.insert(name);
        }
    }
    return byName;
}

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

bool ChangedWithoutStamp(const TSyncRow& iRow, const TPimItem& iItem, const QDateTime& iPartnerTime)
{
    return !iRow.SYNTAG.isEmpty() && !iItem.Tag.isEmpty() && iRow.SYNTAG != iItem.Tag && iRow.SYNDAT.isValid()
           && TruncMilliSeconds(iRow.SYNDAT) == iPartnerTime;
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
    // The local record saved into its item; false when the store refused
    // (the message was shown, the pair stays as it was).
    const auto save = [&](TPimItem& item, int local) {
        try {
            ioKind.Fill(item, local);
            ioStore.Save(item);
        } catch (const EPimError& e) {
            ShowMessage(ioKind.SaveFailedText(local) + QStringLiteral("\n\n") + e.Message());
            return false;
        }
        ioKind.Saved(local, RunLocalTime(item.LastModificationTime));
        return true;
    };

    const TOrphanColumns& oc = ioKind.Orphans;
    TMemTable orphans;
    orphans.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
    orphans.AddField(oc.Text1, TFieldType::ftString, oc.Length1)->DisplayLabel = TranslateText(oc.Label1);
    if (!oc.Text2.isEmpty())
        orphans.AddField(oc.Text2, TFieldType::ftString, oc.Length2)->DisplayLabel = TranslateText(oc.Label2);
    orphans.AddField(oc.Check, TFieldType::ftString, 1)->DisplayLabel = TranslateText(oc.CheckLabel);
    orphans.AddField(oc.Select, TFieldType::ftString, 10)->DisplayLabel = TranslateText(QStringLiteral("Aktion"));
    orphans.KeyFields = QStringList{QStringLiteral("SYNNUM")};
    orphans.Open();

    const auto usable = [&](const TPimItem& item) {
        return !item.Unreadable && item.Kind() == ioKind.ItemKind
               && !(iNoPrivate && item.Sensitivity == SensitivityPrivate);
    };
    const QString storeProgress = ioKind.Texts.StoreProgress;
    const int count = ioStore.Count(folder);
    // The partners being written when a run ended, by their UIDs; the pairs
    // of the other stores by their partners' names (read at the first item
    // without a pair of this store).
    const QHash<QString, int> pending = state->PendingRows();
    std::optional<QHash<QString, TSyncRow>> others;
    // The pair of an item without one of this store: the partner of a write
    // that a run ended before the pair was complete (its UID noted), or the
    // partner of a pair of another store (the same folder moved, the same
    // server under another address), which goes on as it was; -1 for an
    // item new to the program.
    const auto recognise = [&](const TPimItem& item, const QString& key) {
        if (!item.Uid.isEmpty())
            if (const int row = pending.value(item.Uid, -1); row >= 0 && state->Rows.at(row).Pending
                                                                && state->Rows.at(row).SYNNUM.isEmpty()) {
                state->MarkHandled(row, key, partnerTime(item, -1), item.Tag);
                return row;
            }
        if (!others)
            others = PartnersOfOtherStores(state);
        const auto it = others->constFind(item.Name());
        if (it == others->cend())
            return -1;
        const TSyncRow before = *it;
        others->erase(it);
        const int own = before.Local == -1 ? -1 : state->FindLocal(before.Local);
        if (own >= 0) {
            // The local record is paired with another item of this store.
            if (!state->Rows.at(own).New || state->Rows.at(own).Edited)
                return -1;
            state->MarkHandled(own, key, before.SYNDAT, before.SYNTAG);
            return own;
        }
        // Deleted here, or not visible to the user: the pair as it was.
        state->InsertRow(before.Local, key, before.SYNDAT, before.SYNTAG);
        return int(state->Rows.size()) - 1;
    };
    {
        TProgressBarScope bar(qMax(1, count), false, TranslateText(storeProgress));
        for (int i = 1; i <= count; ++i) {
            bar.NextStep();
            TPimItem item = ioStore.Item(folder, i);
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
                const QVariantList values = QVariantList{key} + ioKind.OrphanValues(item) + QVariantList{QStringLiteral("T")};
                orphans.Append();
                for (int f = 0; f < values.size(); ++f)
                    orphans.Fields().at(f)->SetValue(values.at(f));
                orphans.Post();
                state->MarkHandled(row);
            } else if (row >= 0) {
                const int local = state->Rows.at(row).Local;
                if (!state->Local.contains(local) || ioKind.PassOver(item))
                    continue;
                // Which side changed later is decided by moments (UTC): the
                // local record's may come from a machine in another zone.
                const QDateTime here = RunMoment(state->Local.value(local).Changed);
                const QDateTime partner = partnerTime(item, row);
                if (!partner.isValid()) {
                    state->MarkHandled(row, key, RunLocalTime(state->Local.value(local).Changed), item.Tag);
                    continue;
                }
                const QDateTime there = RunMoment(partner);
                const QDateTime last = state->Rows.at(row).SYNDAT.isValid() ? TruncMilliSeconds(state->Rows.at(row).SYNDAT)
                                                                            : QDateTime();
                if (ChangedWithoutStamp(state->Rows.at(row), item, partner)) {
                    // The partner changed and kept its time. When, the store
                    // tells where it can (a file's modification time); the
                    // local record changed since the last run as well: the
                    // later change stays, and where the store does not tell,
                    // the one made here.
                    const QDateTime when = RunMoment(item.StoredTime);
                    const bool changedHere = here > RunMoment(last);
                    if (changedHere && (!when.isValid() || here >= when)) {
                        if (toStore) {
                            if (!save(item, local)) {
                                state->MarkHandled(row);
                                continue;
                            }
                            ++oCounts.OLModify;
                        }
                    } else if (fromStore) {
                        // The change counts from when it was made, else from
                        // now: the other stores hear of it, and this one gets
                        // the item back once with that moment.
                        const QDateTime stamp = when.isValid() ? qMax(when, here.addSecs(1)).toLocalTime()
                                                               : TruncMilliSeconds(QDateTime::currentDateTime());
                        if (!ioKind.Load(item, local, stamp)) {
                            state->MarkHandled(row);
                            continue;
                        }
                        ++oCounts.DBModify;
                    } else {
                        // Not taken in this direction: it stays a change.
                        state->MarkHandled(row);
                        continue;
                    }
                } else if (here > there && toStore) {
                    if (!save(item, local)) {
                        // Not written: the pair keeps its time, the next run tries again.
                        state->MarkHandled(row);
                        continue;
                    }
                    ++oCounts.OLModify;
                } else if (here < there && fromStore) {
                    if (!last.isValid() || last != partner) {
                        if (!ioKind.Load(item, local, partner)) {
                            state->MarkHandled(row);
                            continue;
                        }
                        ++oCounts.DBModify;
                    }
                }
                state->MarkHandled(row, key, partnerTime(item, row), item.Tag);
            } else if (fromStore) {
                QDateTime stamp = partnerTime(item, -1);
                if (!stamp.isValid())
                    stamp = TruncMilliSeconds(QDateTime::currentDateTime());
                if (ioKind.LoadNew(item, key, stamp))
                    ++oCounts.DBAdd;
            }
        }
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
                if (row >= 0 && state->Rows.at(row).Local == -1)
                    state->DeleteRow(row);
                ioStore.Delete(item);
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
    if (toStore) {
        TProgressBarScope bar(qMax(1, int(state->Rows.size())), false,
                              TranslateText(ioKind.Texts.DbProgress));
        constexpr int NotesPerCommit = 100;
        QList<std::pair<int, TPimItem>> noted;
        const auto write = [&] {
            state->Flush();
            for (auto& [r, item] : noted) {
                bar.NextStep();
                if (!save(item, state->Rows.at(r).Local))
                    continue;
                Fault("saved");
                state->MarkHandled(r, RunPartnerKey(item), RunLocalTime(item.LastModificationTime), item.Tag);
                ++oCounts.OLAdd;
            }
            noted.clear();
        };
        for (int r = 0; r < state->Rows.size(); ++r) {
            const TSyncRow row = state->Rows.at(r);
            if (row.Gone || row.Edited || !row.New || !state->Local.contains(row.Local) || ioKind.KeepHere(row.Local)
                || (iNoPrivate && state->Local.value(row.Local).PRIVAT != QLatin1String("F"))) {
                bar.NextStep();
                continue;
            }
            TPimItem item = ioStore.Add(folder, ioKind.ItemKind);
            item.Uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            state->MarkPending(r, item.Uid);
            noted.append({r, item});
            if (noted.size() == NotesPerCommit)
                write();
        }
        write();
    }
    state->Flush();
    if (iDirection == 0)
        oCounts.DBDelete = ioKind.Review();
    state->Flush();
    ioStore.Disconnect();
    return true;
}

} // namespace Exchange
