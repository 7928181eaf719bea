#include "sync/exchange/EX_OutlookAddress.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "sync/exchange/EX_AddressMapping.h"
#include "sync/exchange/EX_GroupwareRun.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimStore.h"

#include <QSet>

using namespace Exchange;
using namespace Pim;

TEX_OutlookAddress_Form* EX_OutlookAddress_Form = nullptr;

namespace {

QString PartnerKey(const TPimItem& item) { return item.EntryID.left(300); }

// The attribute options and the attribute row access of one run.
struct TAttributeRun {
    QString Column; // empty: categories go to KATEGO
    QList<TAttributeOption> Options;
    bool ReadOnly = true;

    void Load(const QString& attribute)
    {
        Column = IsPlainSqlName(attribute) ? attribute.toUpper() : QString();
        Options.clear();
        if (Column.isEmpty())
            return;
        for (const QVariantList& r : IBSQL::SelectRows(
                 MainConnector.Transaction,
                 QStringLiteral("select IDENTI, FLDTXT from T_AT00002 where MANDAT = :MANDAT and PARENT <> -1 "
                                "and FLDNAM = :FLDNAM order by IDENTI"),
                 {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("FLDNAM"), Column}}))
            Options << TAttributeOption{r[0].toInt(), r[1].toString()};
        ReadOnly = Global_DBFunctions_Form && Global_DBFunctions_Form->IBCheckReadOnly(QStringLiteral("T_AT00001"));
    }

    QVariant Read(int adrnum) const
    {
        return IBSQL::SelectValue(MainConnector.Transaction,
                                  QStringLiteral("select %1 from T_AT00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM")
                                      .arg(Column),
                                  {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum}});
    }

    void Write(int adrnum, const QString& categories) const
    {
        if (ReadOnly)
            return;
        const QVariant value = categories.trimmed().isEmpty() ? QVariant() : QVariant(CategoriesToAttribute(categories, Options));
        const QVariantMap params{{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum},
                                 {QStringLiteral("VALUE"), value}};
        const bool exists = IBSQL::SelectValue(MainConnector.Transaction,
                                               QStringLiteral("select count(*) from T_AT00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM"),
                                               {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), adrnum}})
                                .toInt()
            > 0;
        IBSQL::Exec(MainConnector.Transaction,
                    exists ? QStringLiteral("update T_AT00001 set %1 = :VALUE where MANDAT = :MANDAT and ADRNUM = :ADRNUM").arg(Column)
                           : QStringLiteral("insert into T_AT00001 (MANDAT, ADRNUM, %1) values (:MANDAT, :ADRNUM, :VALUE)").arg(Column),
                    params);
        MainConnector.Transaction->CommitRetaining();
    }
};

} // namespace

TEX_OutlookAddress_Form::TEX_OutlookAddress_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("EX_OutlookAddress_Form"));
}

TEX_OutlookAddress_Form::~TEX_OutlookAddress_Form()
{
    if (EX_OutlookAddress_Form == this)
        EX_OutlookAddress_Form = nullptr;
}

QString AddressCountText(int iDirection, int iDBAdd, int iDBModify, int iDBDelete, int iOLAdd, int iOLModify,
                         int iOLDelete)
{
    TRunCounts counts;
    counts.DBAdd = iDBAdd, counts.DBModify = iDBModify, counts.DBDelete = iDBDelete;
    counts.OLAdd = iOLAdd, counts.OLModify = iOLModify, counts.OLDelete = iOLDelete;
    return ExchangeCountText(QStringLiteral("Adressen"), iDirection, counts);
}

QString TEX_OutlookAddress_Form::ExchangeAddress(IPimStore& ioStore, int iDirection, bool iNoPrivate,
                                                 const QString& iAttribute)
{
    iCountDBAdd = iCountDBModify = iCountDBDelete = 0;
    iCountOLAdd = iCountOLModify = iCountOLDelete = 0;
    iAccessErrors = 0;
    TUN_Exchange_Form* state = UN_Exchange_Form;
    const bool fromStore = iDirection == 0 || iDirection == 1;
    const bool toStore = iDirection == 0 || iDirection == 2;

    TAttributeRun attribute;
    attribute.Load(iAttribute);
    const bool withAttribute = !attribute.Column.isEmpty();
    TAddressCodes codes;
    codes.Load(MainConnector.Transaction, CurrentMANDAT);

    try {
        ioStore.Connect();
        ioStore.OpenFolder(TPimFolder::Contacts);
    } catch (const EPimError& e) {
        ShowMessage(TranslateText(QStringLiteral("Bei der Verbindung zur Groupware ist ein Fehler aufgetreten."))
                    + QStringLiteral("\n") + e.Message());
        return {};
    }

    const TSyncWriteScope syncWrites(MainConnector.Transaction);
    state->OpenAddress(SyncTypeGroupware());

    // The partner's time of a pair: its modification time (seconds, local
    // time); for a contact that carries none (a card without REV written by
    // another program) the time the last run left, so that such a contact
    // neither wins nor loses every run.
    const auto partnerTime = [&](const TPimItem& item, int row) {
        if (item.LastModificationTime.isValid())
            return TruncMilliSeconds(item.LastModificationTime.toLocalTime());
        return row >= 0 ? state->Rows.at(row).SYNDAT : QDateTime();
    };
    // The contact written into an existing address.
    const auto import = [&](const TPimItem& item, int adrnum) {
        const TPimContact& c = item.Contact();
        const QVariantMap values = ContactToAddress(c, item.Sensitivity, TruncMilliSeconds(item.LastModificationTime),
                                                    state->Local.value(adrnum).PARNUM == -1, withAttribute, codes);
        state->PostAddress(values, adrnum);
        if (withAttribute)
            attribute.Write(adrnum, c.Categories);
    };
    // A new address from the contact, committed together with its pair:
    // an address without its pair would come in again as a duplicate.
    const auto importNew = [&](const TPimItem& item, const QString& key) {
        const TPimContact& c = item.Contact();
        QDateTime stamp = partnerTime(item, -1);
        if (!stamp.isValid())
            stamp = TruncMilliSeconds(QDateTime::currentDateTime());
        const QVariantMap values = ContactToAddress(c, item.Sensitivity, stamp, true, withAttribute, codes);
        state->Flush();
        int number = -1;
        try {
            number = state->PostAddress(values, -1, false);
            state->InsertRow(number, key, stamp);
        } catch (...) {
            state->Undo();
            state->Local.remove(number);
            throw;
        }
        if (withAttribute)
            attribute.Write(number, c.Categories);
    };
    // The address written into a contact.
    const auto fill = [&](TPimItem& item, int adrnum) {
        const QVariantMap a = state->ReadAddress(adrnum);
        AddressToContact(a, item.Contact(), item.Sensitivity, withAttribute);
        if (withAttribute) {
            const QVariant value = attribute.Read(adrnum);
            item.Contact().Categories = value.isNull() ? QString() : AttributeToCategories(value.toString(), attribute.Options);
        }
    };

    // The item pass.
    TMemTable orphans;
    orphans.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
    orphans.AddField(QStringLiteral("ADRNAM"), TFieldType::ftString, 500)->DisplayLabel = TranslateText(QStringLiteral("Name"));
    orphans.AddField(QStringLiteral("PRIVAT"), TFieldType::ftString, 1)->DisplayLabel = TranslateText(QStringLiteral("Privat"));
    orphans.AddField(QStringLiteral("ADRSEL"), TFieldType::ftString, 10)->DisplayLabel = TranslateText(QStringLiteral("Aktion"));
    orphans.KeyFields = QStringList{QStringLiteral("SYNNUM")};
    orphans.Open();
    const int count = ioStore.Count(TPimFolder::Contacts);
    {
        TProgressBarScope bar(qMax(1, count), false, TranslateText(QStringLiteral("Groupware, Adressen")));
        for (int i = 1; i <= count; ++i) {
            bar.NextStep();
            TPimItem item = ioStore.Item(TPimFolder::Contacts, i);
            if (item.Kind() != TPimItemKind::Contact) {
                ++iAccessErrors;
                continue;
            }
            if (iNoPrivate && item.Sensitivity == SensitivityPrivate)
                continue;
            const QString key = PartnerKey(item);
            const int row = state->FindSynnum(key);
            if (row >= 0 && state->Rows.at(row).Local == -1) {
                const TPimContact& c = item.Contact();
                orphans.Append();
                orphans.FieldByName(QStringLiteral("SYNNUM"))->SetValue(key);
                orphans.FieldByName(QStringLiteral("ADRNAM"))
                    ->SetValue(CalcPersonName(c.Title, c.CompanyName, c.FirstName, c.LastName, QString()).left(500));
                orphans.FieldByName(QStringLiteral("PRIVAT"))
                    ->SetValue(item.Sensitivity == SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F"));
                orphans.FieldByName(QStringLiteral("ADRSEL"))->SetValue(QStringLiteral("T"));
                orphans.Post();
                state->MarkHandled(row);
            } else if (row >= 0) {
                const int adrnum = state->Rows.at(row).Local;
                if (!state->Local.contains(adrnum))
                    continue; // not visible to the user
                // Newest wins, with the echo guard of the pair's time.
                const QDateTime local = TruncMilliSeconds(state->Local.value(adrnum).SYSDAT);
                const QDateTime partner = partnerTime(item, row);
                if (!partner.isValid()) {
                    // No time on either side yet: from now on the local one.
                    state->MarkHandled(row, key, local);
                    continue;
                }
                if (local > partner && toStore) {
                    fill(item, adrnum);
                    ioStore.Save(item);
                    ++iCountOLModify;
                } else if (local < partner && fromStore) {
                    const QDateTime last = state->Rows.at(row).SYNDAT;
                    if (!last.isValid() || TruncMilliSeconds(last) != partner) {
                        import(item, adrnum);
                        ++iCountDBModify;
                    }
                }
                state->MarkHandled(row, key, partnerTime(item, row));
            } else if (fromStore) {
                importNew(item, key);
                ++iCountDBAdd;
            }
        }
    }

    // The contacts whose address was deleted here.
    if (toStore && orphans.RecordCount() > 0) {
        orphans.First();
        TChoice choice{&orphans, QStringLiteral("SYNNUM"), QStringLiteral("ADRNAM"), QString(), QStringLiteral("PRIVAT"),
                       QStringLiteral("ADRSEL"),
                       TranslateFormatValue(QStringLiteral("Es gibt Adressen in der Groupware, die nicht in %s vorhanden sind."),
                                            ProductName)};
        if (TUN_Exchange_Form::Chooser && TUN_Exchange_Form::Chooser(choice)) {
            QSet<QString> doomed;
            const int keyField = orphans.FieldByName(QStringLiteral("SYNNUM"))->Index();
            const int selField = orphans.FieldByName(QStringLiteral("ADRSEL"))->Index();
            for (int r = 0; r < orphans.RecordCount(); ++r)
                if (orphans.RowValue(r, selField).toString() == QLatin1String("T"))
                    doomed.insert(orphans.RowValue(r, keyField).toString());
            TProgressBarScope bar(qMax(1, ioStore.Count(TPimFolder::Contacts)), false,
                                  TranslateText(QStringLiteral("Groupware, Adressen")));
            for (int i = ioStore.Count(TPimFolder::Contacts); i >= 1; --i) {
                bar.NextStep();
                const TPimItem item = ioStore.Item(TPimFolder::Contacts, i);
                if (item.Kind() != TPimItemKind::Contact || (iNoPrivate && item.Sensitivity == SensitivityPrivate))
                    continue;
                const QString key = PartnerKey(item);
                if (!doomed.contains(key))
                    continue;
                const int row = state->FindSynnum(key);
                if (row >= 0 && state->Rows.at(row).Local == -1)
                    state->DeleteRow(row);
                ioStore.Delete(item);
                ++iCountOLDelete;
            }
        }
    }
    if (iAccessErrors > 0)
        ShowMessage(TranslateText(QStringLiteral("Hinweis")) + QStringLiteral(":\n")
                    + TranslateText(QStringLiteral("Fehler beim Zugriff auf Groupware Adressen")) + QStringLiteral(": ")
                    + QString::number(iAccessErrors));

    // The export pass: addresses without a partner.
    if (toStore) {
        TProgressBarScope bar(qMax(1, int(state->Rows.size())), false, TranslateText(QStringLiteral("Datenbank, Adressen")));
        for (int r = 0; r < state->Rows.size(); ++r) {
            bar.NextStep();
            const TSyncRow row = state->Rows.at(r);
            if (row.Gone || row.Edited || !row.New || !state->Local.contains(row.Local))
                continue;
            if (iNoPrivate && state->Local.value(row.Local).PRIVAT != QLatin1String("F"))
                continue;
            TPimItem item = ioStore.Add(TPimFolder::Contacts, TPimItemKind::Contact);
            fill(item, row.Local);
            ioStore.Save(item);
            state->MarkHandled(r, PartnerKey(item), TruncMilliSeconds(item.LastModificationTime.toLocalTime()));
            ++iCountOLAdd;
        }
    }
    state->Flush();

    if (iDirection == 0)
        iCountDBDelete = state->DeleteAddress(TranslateText(QStringLiteral("in der Groupware")));
    state->Flush();
    ioStore.Disconnect();
    return AddressCountText(iDirection, iCountDBAdd, iCountDBModify, iCountDBDelete, iCountOLAdd, iCountOLModify,
                            iCountOLDelete);
}
