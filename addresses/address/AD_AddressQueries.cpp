/*
 * Builds the SQL conditions of the address windows and runs their small statements. A filter text
 * starts with the tenant condition, and further parts are appended as plain text. Such a text can
 * feed StoreAddressListKeys, whose rows ReadListAttributes then evaluates through a stored
 * procedure; for a fresh result the calls go clear, store, read with the same iFORNAM. The writing
 * functions commit retaining, so the caller's transaction stays usable.
 */
#include "addresses/address/AD_AddressQueries.h"

#include "core/language/Global_Language.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"

#include <QLocale>

QString AddressListFilter(const QList<TFilterItem*>& iItems, const QString& iKUNLIF, const QString& iNamePart)
{
    // Nothing is put between the parts, so each one after MANDATFilter has to bring its own
    // leading " and", or be empty or an SQL comment.
    QString filter = MANDATFilter + PrivateFilter;
    for (const TFilterItem* item : iItems)
        filter += item->Query;
    return filter + iKUNLIF + iNamePart;
}

QString AddressSelectFilter(const QString& iSearch, const TAddressSearchOptions& iOptions, bool iParent,
                            int iNoAddress)
{
    QString rest = iSearch.isEmpty() ? QStringLiteral(" /* NameFilter */") : AddressSearchFilterWhole(iSearch, iOptions);
    rest += iParent ? QStringLiteral(" and PARNUM = -1") : QStringLiteral(" /* ParentFilter */");
    rest += iNoAddress != -1 ? QStringLiteral(" and ADRNUM <> ") + QString::number(iNoAddress)
                             : QStringLiteral(" /* NoAddressFilter */");
    return AddressListFilter({}, QString(), rest);
}

QString AddressKeyFilter(int iADRNUM)
{
    return MANDATFilter + QStringLiteral(" and ADRNUM = ") + QString::number(iADRNUM);
}

int CountAddressPersons(IBTransaction* iTransaction, int iMANDAT, int iADRNUM)
{
    return IBSQL::SelectValue(iTransaction,
                              QStringLiteral("select count(*) from T_AD00001 A where A.MANDAT = :M and A.PARNUM = :A"),
                              {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("A"), iADRNUM}})
        .toInt();
}

QString AddressDeleteQuestion(IBTransaction* iTransaction, int iMANDAT, const QVariantList& iADRNUMs)
{
    const QString question = TranslateText(QStringLiteral("Wirklich löschen?"));
    QStringList numbers;
    // Values that don't convert to an integer are skipped. The others are written anew from the
    // int, so the list put into the SQL text below holds nothing but numbers and commas.
    for (const QVariant& v : iADRNUMs)
        if (bool ok = false; v.toInt(&ok), ok)
            numbers << QString::number(v.toInt());
    // An empty list would make "in ()", which is not valid SQL.
    if (numbers.isEmpty())
        return question;
    const QString list = numbers.join(QLatin1Char(','));
    // Persons who are themselves among the addresses to delete are not counted: for 5 and 7, where
    // 7 and 8 both have PARNUM 5, the result is 1, for address 8. Both %1 take the same list.
    const int persons = IBSQL::SelectValue(iTransaction,
                                           QStringLiteral("select count(*) from T_AD00001 A where A.MANDAT = :M "
                                                          "and A.PARNUM in (%1) and A.ADRNUM not in (%1)")
                                               .arg(list),
                                           {{QStringLiteral("M"), iMANDAT}})
                            .toInt();
    if (persons == 0)
        return question;
    const QString text = numbers.size() == 1
        ? TranslateText(QStringLiteral("Die Firma hat %s Mitarbeiter. Sie bleiben als eigene Adressen erhalten."))
        : TranslateText(QStringLiteral("Die Firmen haben %s Mitarbeiter. Sie bleiben als eigene Adressen erhalten."));
    return FormatText(text, {persons}) + QStringLiteral("\r\n\r\n") + question;
}

void DeleteAddressRow(IBTransaction* iTransaction, int iMANDAT, int iADRNUM)
{
    IBSQL::Exec(iTransaction, QStringLiteral("delete from T_AD00001 where MANDAT = :M and ADRNUM = :A"),
                {{QStringLiteral("M"), iMANDAT}, {QStringLiteral("A"), iADRNUM}});
    // Commits everything pending in iTransaction, not just this delete.
    iTransaction->CommitRetaining();
}

void ClearAddressListKeys(IBTransaction* iTransaction, int iMANDAT, const QString& iFORNAM)
{
    // "user" is the database user of the connection, so other users' rows for the same list stay.
    // Without this step, StoreAddressListKeys would add to the rows of an earlier filter.
    IBSQL::Exec(iTransaction,
                QStringLiteral("delete from T_AT00050 where MANDAT = :MANDAT and SYSUSR = user "
                               "and FORNAM = :FORNAM and REFTYP = 'ADR'"),
                {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("FORNAM"), iFORNAM}});
    iTransaction->CommitRetaining();
}

// iFilter follows "where" directly, so it must be a complete condition without a leading "and".
// The tenant is not a parameter here: MANDAT is copied from the address rows found, and only
// iFilter limits them to one tenant.
void StoreAddressListKeys(IBTransaction* iTransaction, const QString& iFORNAM, const QString& iFilter)
{
    // The list's own filter text: built from quoted values and checked names.
    IBSQL::Exec(iTransaction,
                QStringLiteral("insert into T_AT00050 (MANDAT, SYSUSR, FORNAM, REFTYP, REFNUM) "
                               "select MANDAT, user, :FORNAM, 'ADR', ADRNUM from T_AD00001 where ")
                    + iFilter,
                {{QStringLiteral("FORNAM"), iFORNAM}});
    iTransaction->CommitRetaining();
}

QList<QPair<int, QString>> ReadListAttributes(IBTransaction* iTransaction, int iMANDAT, const QString& iFORNAM,
                                              const QString& iFLDLIS)
{
    IBSQL q(iTransaction);
    // The procedure gets list name and type instead of address numbers, so the key rows must be
    // stored before this runs.
    q.SetSQL(QStringLiteral("select REFNUM, ATTRIB from P_AT00001C(:MANDAT, :FORNAM, :REFTYP, :DECSEP, :FLDLIS) "
                            "order by REFNUM"));
    q.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    q.SetParam(QStringLiteral("FORNAM"), iFORNAM);
    q.SetParam(QStringLiteral("REFTYP"), QStringLiteral("ADR"));
    q.SetParam(QStringLiteral("DECSEP"), QString(QLocale().decimalPoint()));
    q.SetParam(QStringLiteral("FLDLIS"), iFLDLIS);
    q.ExecQuery();
    QList<QPair<int, QString>> rows;
    while (q.Next())
        rows.append({q.Value(0).toInt(), q.Value(1).toString()});
    q.Close();
    return rows;
}

// A set, so an address entered several times in the campaign appears once; a campaign without
// addresses gives an empty set.
QSet<int> CampaignAddresses(IBTransaction* iTransaction, int iMANDAT, int iKAMNUM)
{
    IBSQL q(iTransaction);
    q.SetSQL(QStringLiteral("select A.ADRNUM from T_KT00001 A where A.MANDAT = :MANDAT "
                            "and A.REFTYP = 'KAM' and A.REFNUM = :REFNUM"));
    q.SetParam(QStringLiteral("MANDAT"), iMANDAT);
    q.SetParam(QStringLiteral("REFNUM"), iKAMNUM);
    q.ExecQuery();
    QSet<int> members;
    while (q.Next())
        members.insert(q.Value(0).toInt());
    q.Close();
    return members;
}
