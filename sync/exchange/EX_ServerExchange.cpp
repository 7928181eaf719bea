/*
 * Synchronises one kind of record between the local tenant and the server's tenant. RunExchange
 * wraps Run in the error handling; Run settles pairs left pending, compares the server's records
 * with the pairs in UN_Exchange_Form, offers orphans for deletion, exports local records without a
 * partner and links companies. A TKindInfo holds the tables, columns and code look-ups, so that
 * one Run serves the three kinds, and CopyRecord works in either direction between two TSide
 * values. SYSUTC decides which side is newer, so a copy carries its source's moment along. The
 * order of the commits keeps an interrupted run from sending records twice.
 */
#include "sync/exchange/EX_ServerExchange.h"

#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/layout/Global_Address.h"
#include "core/services/SchedulerService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/Global_Functions.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBExact.h"
#include "platform/ib/IBRule.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "platform/state/GlobalsReset.h"
#include "sync/exchange/EX_DateMapping.h"
#include "sync/exchange/EX_Statements.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/server/DB_InterbaseServer.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace Exchange;
using namespace ServerExchange;

// Called with "copied", "pending", "written" or "server" after the step of that name, so that a
// function set here can end a run at that point by throwing. Empty by default, and then the steps
// pass it by.
std::function<void(const char*)> TEX_ServerExchange::FaultPoint;
// How many records are handled between two commits, in the item pass and in the export alike. 1200
// exported records go out as 500, 500 and 200. A value below 1 never meets the equality tests and
// leaves one commit at the end of each pass.
int TEX_ServerExchange::BlockSize = 500;

namespace {
const kc::platform::TStartValues ServerExchangeStartValues(TEX_ServerExchange::BlockSize);
void ResetServerExchangeGlobals()
{
    ServerExchangeStartValues.Restore();
    TEX_ServerExchange::FaultPoint = nullptr;
}
// The initialiser makes the registration at start-up; the constant itself is read nowhere.
const bool ServerExchangeResetAdded = kc::platform::AddGlobalsReset("sync", &ResetServerExchangeGlobals);
} // namespace

namespace ServerExchange {
namespace {

// Both ends are included and the number is padded to two digits: "TLY_", 1, 4 gives TLY_01,
// TLY_02, TLY_03 and TLY_04. The list is empty where to lies below from.
QStringList Numbered(const char* prefix, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    return list;
}

TKindInfo MakeAddressInfo()
{
    TKindInfo k;
    k.Kind = TSyncKind::Address;
    k.Table = QStringLiteral("T_AD00001");
    k.Key = QStringLiteral("ADRNUM");
    k.SyncTable = QStringLiteral("T_EX00001");
    k.NumberProcedure = QStringLiteral("P_AD00001N");
    // Run puts this text behind "MANDAT = :MANDAT and", so the outer parentheses are needed:
    // without them the or would also let in the records of other tenants whose PRIVAT is 'F'.
    k.ServerCondition = QStringLiteral("((SYSUSR = user) or (PRIVAT = 'F'))");
    k.Heading = QStringLiteral("Adressen");
    k.ItemCaption = QStringLiteral("Server, Adressen");
    k.ExportCaption = QStringLiteral("Datenbank, Adressen");
    // These columns are copied under the same name, so both databases must have them. The key
    // ADRNUM is left out because each side numbers its own records, and so are the texts of the
    // codes, which CopyRecord reads by way of k.Codes.
    k.Columns = QStringList{QStringLiteral("SYSUSR"), QStringLiteral("SYSDAT"), QStringLiteral("FIRNAM"),
                            QStringLiteral("VORNAM"), QStringLiteral("NACNAM"), QStringLiteral("NAMTIT"),
                            QStringLiteral("HAUADR"), QStringLiteral("ADA_01"), QStringLiteral("ADB_01"),
                            QStringLiteral("PLZ_01"), QStringLiteral("ORT_01"), QStringLiteral("REG_01"),
                            QStringLiteral("PRI_01"), QStringLiteral("ADA_02"), QStringLiteral("ADB_02"),
                            QStringLiteral("PLZ_02"), QStringLiteral("ORT_02"), QStringLiteral("REG_02"),
                            QStringLiteral("PRI_02")}
        + Numbered("TEL_", 1, 10) + Numbered("TLY_", 1, 4) + Numbered("EMA_", 1, 4)
        + QStringList{QStringLiteral("ELY_01"), QStringLiteral("WEB_01"), QStringLiteral("WEB_02"),
                      QStringLiteral("WLY_01"), QStringLiteral("STELLE"), QStringLiteral("GEBTAG"),
                      QStringLiteral("FAMSTA"), QStringLiteral("NAMPAR"), QStringLiteral("HOB_01"),
                      QStringLiteral("NOTICE"), QStringLiteral("PICTUR"), QStringLiteral("PRIVAT"),
                      QStringLiteral("BEWERT"), QStringLiteral("KUNNUM"), QStringLiteral("LIFNUM"),
                      QStringLiteral("ZUONUM")};
    // A code's number may differ between the two databases, so its text is what travels. The
    // source's text column is looked up in the destination's code table, and the code found there
    // goes into the destination column: the text in LNT_01 is searched in LNDTXT of T_ST00102, and
    // its LNDNUM lands in LND_01.
    const auto code = [&k](const char* text, const char* table, const char* codeColumn, const char* textColumn,
                           const char* destination) {
        k.Codes << TCodeMapping{QString::fromLatin1(text), QString::fromLatin1(table), QString::fromLatin1(codeColumn),
                                QString::fromLatin1(textColumn), QString::fromLatin1(destination), {}, {}};
    };
    code("ANRTXT", "T_ST00100", "ANREDE", "ANRTXT", "ANREDE");
    code("LNT_01", "T_ST00102", "LNDNUM", "LNDTXT", "LND_01");
    code("LGT_01", "T_ST00110", "LNDGRP", "LNGTXT", "LNG_01");
    code("ABTTXT", "T_ST00108", "ABTEIL", "ABTTXT", "ABTEIL");
    code("POSTXT", "T_ST00109", "POSITI", "POSTXT", "POSITI");
    code("KNZTXT", "T_ST00111", "KONZER", "KNZTXT", "KONZER");
    code("GESTXT", "T_ST00011", "GESBER", "GESTXT", "GESBER");
    code("KATTXT", "T_ST00101", "KATEGO", "KATTXT", "KATEGO");
    // These two lines amend the entry added last, so they must stay directly behind the KATEGO
    // call. A filled OptionColumn makes CopyRecord choose the FindKey call that also passes the
    // source's KATCOL.
    k.Codes.last().OptionSource = QStringLiteral("KATCOL");
    k.Codes.last().OptionColumn = QStringLiteral("KATCOL");
    code("GEBTXT", "T_ST00103", "GEBIET", "GEBTXT", "GEBIET");
    code("BETTXT", "T_ST00104", "BETREU", "BETTXT", "BETREU");
    code("BRATXT", "T_ST00106", "BRANCH", "BRATXT", "BRANCH");
    code("STATXT", "T_ST00105", "STATUS", "STATXT", "STATUS");
    code("PRUTXT", "T_ST00107", "PRUEFU", "PRUTXT", "PRUEFU");
    return k;
}

// Appointments have no code look-ups, so k.Codes stays empty. SYSUSR lists its users in angle
// brackets, and the condition searches for the name with both brackets: <USER1> is not found
// inside <USER10>, which a search for the bare name would do.
TKindInfo MakeDateInfo()
{
    TKindInfo k;
    k.Kind = TSyncKind::Date;
    k.Table = QStringLiteral("T_CL00001");
    k.Key = QStringLiteral("TERNUM");
    k.SyncTable = QStringLiteral("T_EX00010");
    k.NumberProcedure = QStringLiteral("P_CL00001N");
    // The user's own appointments, masters and single ones.
    k.ServerCondition = QStringLiteral("(SYSUSR containing ('<' || CURRENT_USER || '>')) and TERPAR is null");
    k.Heading = QStringLiteral("Termine");
    k.ItemCaption = QStringLiteral("Server, Termine");
    k.ExportCaption = QStringLiteral("Datenbank, Termine");
    // TERPAR is copied like the other columns, but it holds a key of its own database; for an
    // exception CopyExceptions replaces it with the key of the destination's master.
    for (const char* c : {"TERUSR", "SYSUSR", "SYSDAT", "TERSTR", "TEREND", "CAPTIO", "LOCATI", "NOTICE", "COLORS",
                          "STATUS", "OPTINS", "PRIVAT", "BEWERT", "SPZTER", "TERTYP", "TERPAR", "ACTFIN", "ACTSTR",
                          "RECINX", "RECINF", "REMDAT", "REMMIN"})
        k.Columns << QString::fromLatin1(c);
    return k;
}

TKindInfo MakeToDoInfo()
{
    TKindInfo k;
    k.Kind = TSyncKind::ToDo;
    k.Table = QStringLiteral("T_TD00001");
    k.Key = QStringLiteral("AUFNUM");
    k.SyncTable = QStringLiteral("T_EX00020");
    k.NumberProcedure = QStringLiteral("P_TD00001N");
    // The database takes user as the login of the connection that runs the query, here the
    // server's, which need not be the local login.
    k.ServerCondition = QStringLiteral("SYSUSR = user");
    k.Heading = QStringLiteral("Aufgaben");
    k.ItemCaption = QStringLiteral("Server, Aufgaben");
    k.ExportCaption = QStringLiteral("Datenbank, Aufgaben");
    for (const char* c : {"SYSUSR", "SYSDAT", "AUFTXT", "AUFDAT", "ISHIDD", "ISERLE", "ERLDAT", "ERLPZT", "VORWAR",
                          "PRIORI", "PRIVAT", "BEWERT", "NOTTXT", "COLORS", "ALLDAY", "REMACT", "REMDAT", "REMMIN"})
        k.Columns << QString::fromLatin1(c);
    k.Codes << TCodeMapping{QStringLiteral("AUTTXT"), QStringLiteral("T_ST00400"), QStringLiteral("AUFTHE"),
                            QStringLiteral("AUTTXT"), QStringLiteral("AUFTHE"), {}, {}};
    return k;
}

// The side's statement of the text: the run's prepared one, else one of
// its own.
IBSQL& Statement(const TSide& side, const QString& sql, std::unique_ptr<IBSQL>& own)
{
    if (side.Statements)
        return side.Statements->Get(side.Tr, sql);
    // Without shared statements the new one belongs to own, so the caller must keep own alive for
    // as long as it uses the returned reference.
    own = std::make_unique<IBSQL>(side.Tr);
    own->SetSQL(sql);
    return *own;
}

void Exec(const TSide& side, const QString& sql, const QVariantMap& params)
{
    if (side.Statements)
        side.Statements->Exec(side.Tr, sql, params);
    else
        IBSQL::Exec(side.Tr, sql, params);
}

QVariant SelectValue(const TSide& side, const QString& sql, const QVariantMap& params)
{
    return side.Statements ? side.Statements->SelectValue(side.Tr, sql, params) : IBSQL::SelectValue(side.Tr, sql, params);
}

// The columns of one record, exactly as the database keeps them.
QVariantMap ReadRow(const TSide& side, const TKindInfo& k, int key, const QStringList& columns)
{
    // An empty map means that the side's tenant has no such record, which CopyRecord takes as
    // deleted during the run. A column that is null in an existing record is still in the map,
    // with a null value.
    std::unique_ptr<IBSQL> own;
    IBSQL& q = Statement(side, QStringLiteral("select %1 from %2 where MANDAT = :MANDAT and %3 = :KEY")
                                   .arg(columns.join(QStringLiteral(", ")), k.Table, k.Key),
                         own);
    // Exact values keep a moment as IBClock, in tenths of a millisecond. Cut to the whole
    // milliseconds of a QDateTime, a copied SYSUTC would no longer equal its source, and the next
    // run would take one side for newer.
    q.SetExactValues(true);
    q.SetParam(QStringLiteral("MANDAT"), side.MANDAT);
    q.SetParam(QStringLiteral("KEY"), key);
    q.ExecQuery();
    QVariantMap row;
    if (q.Next())
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), q.Value(i));
    // The statement may be the run's shared one, so its cursor is closed before the next record
    // uses it again.
    q.Close();
    return row;
}

// The name a message gives the record: the person or company, the
// appointment's subject, the to-do's text.
QString RecordName(const TKindInfo& k, const TSide& side, int key)
{
    // A record that no longer exists gives empty values here and no error. The to-do leaves the
    // switch and is read by the last line, so that each path returns a text.
    switch (k.Kind) {
    case TSyncKind::Address: {
        const QVariantMap a = ReadRow(side, k, key,
                                      {QStringLiteral("ANRTXT"), QStringLiteral("FIRNAM"), QStringLiteral("VORNAM"),
                                       QStringLiteral("NAMTIT"), QStringLiteral("NACNAM")});
        return CalcPersonName(a.value(QStringLiteral("ANRTXT")).toString(), a.value(QStringLiteral("FIRNAM")).toString(),
                              a.value(QStringLiteral("VORNAM")).toString(), a.value(QStringLiteral("NACNAM")).toString(),
                              a.value(QStringLiteral("NAMTIT")).toString());
    }
    case TSyncKind::Date: return ReadRow(side, k, key, {QStringLiteral("CAPTIO")}).value(QStringLiteral("CAPTIO")).toString();
    case TSyncKind::ToDo: break;
    }
    return ReadRow(side, k, key, {QStringLiteral("AUFTXT")}).value(QStringLiteral("AUFTXT")).toString();
}

// Runs the writes of one record on a side. Where a rule of the database
// refuses them (another user's appointment or to-do that the side's user may
// not change or delete), what the record wrote there is undone and the
// rule's sentence returned, and the run goes on; any other error ends it.
// The administrator passes every rule and needs no savepoint.
QString WriteUnderRules(const TSide& side, const std::function<void()>& write)
{
    // Each side has its own login, so the user may be the administrator on one side and an
    // ordinary user on the other.
    const QString user = side.Server ? ServerConnector.User : MainConnector.User;
    if (user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0) {
        write();
        return {};
    }
    // A savepoint of the same name replaces the one before.
    IBSQL::Exec(side.Tr, QStringLiteral("savepoint KC_SYNC_RECORD"));
    try {
        write();
    } catch (const EIBError& e) {
        // An empty sentence means that no rule caused the error. A lost connection, for instance,
        // must travel on to RunExchange, which rolls back and ends the run.
        const QString rule = IBRule::Text(e);
        if (rule.isEmpty())
            throw;
        try {
            IBSQL::Exec(side.Tr, QStringLiteral("rollback to savepoint KC_SYNC_RECORD"));
        } catch (const EIBError&) {
            // A code the record added was committed with its savepoint; the
            // refused statement itself is undone by the engine, and only a
            // series writes more than one.
        }
        // A sentence is the sign of a refusal, and the caller then neither counts the record nor
        // adds it to the copied ones.
        return rule;
    }
    return {};
}

QVariant NowStamp()
{
    // Ticks are tenths of a millisecond since midnight: 01:00 is 3,600,000 milliseconds and thus
    // 36,000,000 ticks. The time is the computer's local time, so the value suits SYSDAT, TERSTR
    // and TEREND but not SYSUTC.
    const QDateTime now = QDateTime::currentDateTime();
    return QVariant::fromValue(IBClock{now.date(), int(now.time().msecsSinceStartOfDay()) * 10});
}

// The values a new record of the side receives where the copy left them
// empty (INSYNC and the stamp come from the copy).
void ApplyDefaults(const TKindInfo& k, const TSide& side, QVariantMap& v)
{
    // Fills a column only where the copy brought nothing, so a value from the source wins over the
    // default. A column that v lacks altogether counts as empty too.
    const auto preset = [&v](const char* column, const QVariant& value) {
        const QString name = QString::fromLatin1(column);
        if (IsEmptySyncValue(v.value(name)))
            v.insert(name, value);
    };
    // The tenant is the destination's and is set without a look at v, because the two sides may
    // use different tenant numbers.
    v.insert(QStringLiteral("MANDAT"), side.MANDAT);
    // The key is drawn from the side's number procedure unless the caller brought one, as the
    // export does, which has already stored it in the pair. A drawn key stays in v, where
    // CopyRecord and CopyExceptions read it after the insert.
    if (IsEmptySyncValue(v.value(k.Key)))
        v.insert(k.Key, SelectValue(side, QStringLiteral("select %1 from %2(:MANDAT)").arg(k.Key, k.NumberProcedure),
                                    {{QStringLiteral("MANDAT"), side.MANDAT}})
                            .toInt());
    preset("SYSDAT", NowStamp());
    preset("PRIVAT", QStringLiteral("F"));
    const QString user = side.Server ? ServerConnector.User : MainConnector.User;
    switch (k.Kind) {
    case TSyncKind::Address:
        // -1 stands for no company. PARNUM is not among the copied columns, so a new address
        // starts without one, and LinkCompanies sets it at the end of the run.
        preset("PARNUM", -1);
        preset("HAUADR", 1);
        // Only a new local record receives these values; on the server the columns are inserted as
        // the copy brought them or left out of the statement.
        if (!side.Server) {
            preset("SYSUSR", user);
            preset("ALY_01", 1);
            preset("TLY_01", 1);
            preset("TLY_02", 4);
            preset("TLY_03", 6);
            preset("TLY_04", 9);
            preset("ELY_01", 1);
            preset("WLY_01", 1);
        }
        break;
    case TSyncKind::Date:
        preset("TERSTR", NowStamp());
        preset("TEREND", NowStamp());
        preset("REFTYP", QStringLiteral("ALL"));
        if (!side.Server) {
            // The name needs its angle brackets here, unlike with addresses and to-dos, because
            // the condition of MakeDateInfo searches for it in that form.
            preset("SYSUSR", QLatin1Char('<') + user + QLatin1Char('>'));
            preset("STATUS", 0);
            preset("REFNUM", -1);
        }
        break;
    case TSyncKind::ToDo:
        preset("ISHIDD", QStringLiteral("F"));
        preset("ISERLE", QStringLiteral("F"));
        preset("ALLDAY", QStringLiteral("T"));
        preset("REMACT", QStringLiteral("F"));
        preset("REFTYP", QStringLiteral("ALL"));
        preset("REFNUM", -1);
        if (!side.Server) {
            preset("SYSUSR", user);
            preset("ERLDAT", QDate::currentDate());
            preset("ERLPZT", 0);
            preset("PRIORI", 0);
            preset("REMMIN", SettingReminderMinutes);
        }
        break;
    }
}

void Insert(const TKindInfo& k, const TSide& side, const QVariantMap& v)
{
    // A QVariantMap keeps its keys sorted, so the names and the parameters stand in the same
    // order, and records with the same columns give the same statement text, which lets the run's
    // prepared statement be used again.
    QStringList names;
    for (const QString& c : v.keys())
        names << QLatin1Char(':') + c;
    Exec(side, QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(k.Table, v.keys().join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
         v);
}

void Update(const TKindInfo& k, const TSide& side, int key, QVariantMap v)
{
    // The set list is built before the two values of the where clause join v, else they would be
    // written as columns. Their trailing underscore keeps them apart from the parameters named
    // after columns, and v is taken by value so that the caller's map does not change.
    QStringList sets;
    for (const QString& c : v.keys())
        sets << c + QStringLiteral(" = :") + c;
    v.insert(QStringLiteral("KEY_"), key);
    v.insert(QStringLiteral("MANDAT_"), side.MANDAT);
    Exec(side, QStringLiteral("update %1 set %2 where MANDAT = :MANDAT_ and %3 = :KEY_")
                   .arg(k.Table, sets.join(QStringLiteral(", ")), k.Key),
         v);
}

// The exceptions of the source series replace the destination's: the
// destination keeps the key of an exception of the same occurrence (RECINX),
// takes a new one for an occurrence it lacks and loses the others.
// Holds the state module's commits while it lives (the run commits its
// blocks itself), also when the run ends with an error.
class TCommitHold {
public:
    // iState must outlive this object. The destructor always releases the hold and restores no
    // earlier state, so two of them must not overlap; Run ends the one of the item pass before the
    // export pass makes its own.
    explicit TCommitHold(TUN_Exchange_Form* iState) : m_state(iState) { m_state->HoldCommits(true); }
    ~TCommitHold() { m_state->HoldCommits(false); }
    // A copy would release the hold at its own end, while the first object still counts on it.
    TCommitHold(const TCommitHold&) = delete;
    TCommitHold& operator=(const TCommitHold&) = delete;

private:
    TUN_Exchange_Form* m_state;
};

// Each exception keeps its source's moment (SYSUTC, in UTC like the
// master's; iStamp, the master's, where it has none): left to the
// destination's database, it would be taken from the source's wall-clock
// time as if that were the destination's.
void CopyExceptions(const TKindInfo& k, const TSide& src, int master, const TSide& dst, int dstMaster,
                    const QVariant& iStamp)
{
    // Suppose the destination has occurrence 3 under key 70 and occurrence 5 under key 71, and the
    // source has 3 and 8. Key 70 is then updated, 8 is inserted under a new key, and 71 is deleted
    // because it is not in keep. An occurrence that is null is filed under -1.
    QHash<int, int> existing; // occurrence -> key
    QSet<int> keep;
    for (const QVariantList& r : IBSQL::SelectRows(
             dst.Tr, QStringLiteral("select TERNUM, RECINX from T_CL00001 where MANDAT = :MANDAT and TERPAR = :P"),
             {{QStringLiteral("MANDAT"), dst.MANDAT}, {QStringLiteral("P"), dstMaster}}))
        existing.insert(r[1].isNull() ? -1 : r[1].toInt(), r[0].toInt());
    QList<int> sources;
    for (const QVariantList& r : IBSQL::SelectRows(
             src.Tr, QStringLiteral("select TERNUM from T_CL00001 where MANDAT = :MANDAT and TERTYP > 1 and TERPAR = :Q "
                                    "order by TERNUM"),
             {{QStringLiteral("MANDAT"), src.MANDAT}, {QStringLiteral("Q"), master}}))
        sources << r[0].toInt();
    for (int s : sources) {
        // SYSUTC is not among k.Columns and has to be asked for separately; without it each
        // exception would fall back to the master's moment.
        QVariantMap v = ReadRow(src, k, s, k.Columns + QStringList{QStringLiteral("SYSUTC")});
        if (IsEmptySyncValue(v.value(QStringLiteral("SYSUTC"))))
            v.insert(QStringLiteral("SYSUTC"), iStamp);
        // The row still carries the key of the source's master, which on the destination could
        // name another appointment.
        v.insert(QStringLiteral("TERPAR"), dstMaster);
        v.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
        const QVariant occurrence = v.value(QStringLiteral("RECINX"));
        const int index = occurrence.isNull() ? -1 : occurrence.toInt();
        // A key already in keep has received an exception in this loop. A second source exception
        // of the same occurrence is therefore inserted as a new record and does not overwrite the
        // first.
        const int target = existing.contains(index) && !keep.contains(existing.value(index)) ? existing.value(index) : -1;
        if (target >= 0) {
            Update(k, dst, target, v);
            keep.insert(target);
        } else {
            ApplyDefaults(k, dst, v);
            Insert(k, dst, v);
            keep.insert(v.value(k.Key).toInt());
        }
    }
    // Going through a QHash yields its values, here the TERNUMs and not the occurrences. Inserted
    // keys need no look here, as existing holds only what was there before the copy.
    for (int key : existing)
        if (!keep.contains(key))
            IBSQL::Exec(dst.Tr, QStringLiteral("delete from T_CL00001 where MANDAT = :MANDAT and TERNUM = :K"),
                        {{QStringLiteral("MANDAT"), dst.MANDAT}, {QStringLiteral("K"), key}});
}

} // namespace

const TKindInfo& KindInfo(TSyncKind iKind)
{
    // The first call builds all three descriptions, whichever kind it asks for. They live until
    // the program ends, so the references returned stay valid.
    static const TKindInfo address = MakeAddressInfo();
    static const TKindInfo date = MakeDateInfo();
    static const TKindInfo todo = MakeToDoInfo();
    switch (iKind) {
    case TSyncKind::Address: return address;
    case TSyncKind::Date: return date;
    case TSyncKind::ToDo: break;
    }
    return todo;
}

int CompareStamps(const QVariant& a, const QVariant& b)
{
    // A missing moment counts as older than any other, and two missing ones as equal. A server
    // record with a moment thus overwrites a local one without, while a pair with none on either
    // side is left alone.
    const bool na = a.isNull() || !a.isValid(), nb = b.isNull() || !b.isValid();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    // Both values must come from queries with SetExactValues, which deliver IBClock. The date
    // decides first, and the ticks count only within the same day.
    const IBClock x = a.value<IBClock>(), y = b.value<IBClock>();
    if (x.Date != y.Date)
        return x.Date < y.Date ? -1 : 1;
    return x.Ticks == y.Ticks ? 0 : (x.Ticks < y.Ticks ? -1 : 1);
}

// A dstKey below 0 asks for a new record; its key is newKey or, where that is below 0 too, one
// from the number procedure. The return value is the destination's key in either case. The record
// itself is not committed here: the caller chooses the moment and, where a rule may refuse the
// write, sets the savepoint around the call.
int CopyRecord(const TKindInfo& k, const TSide& src, int srcKey, const TSide& dst, int dstKey, bool doInsert,
               const QVariant& stamp, int newKey)
{
    // The texts and options of the codes are read along with the columns but not written, since
    // only k.Columns and the destination columns of the codes go into values.
    QStringList read = k.Columns;
    for (const TCodeMapping& m : k.Codes) {
        read << m.SourceText;
        if (!m.OptionSource.isEmpty())
            read << m.OptionSource;
    }
    const QVariantMap source = ReadRow(src, k, srcKey, read);
    // The record was there when the run listed it and is gone now. This is no EIBError, so
    // WriteUnderRules lets it through and RunExchange rolls both sides back.
    if (source.isEmpty())
        throw std::runtime_error(TranslateText(QStringLiteral("Ein Datensatz wurde während des Abgleichs gelöscht."))
                                     .toStdString());
    const bool isNew = dstKey < 0;
    // The question is put to the destination, whose own link to a company decides. A new record
    // has no such link yet and takes FIRNAM from the source.
    bool keepCompany = false;
    if (k.Kind == TSyncKind::Address && !isNew)
        keepCompany = SelectValue(dst, QStringLiteral("select PARNUM from T_AD00001 where MANDAT = :MANDAT and ADRNUM = :K"),
                                  {{QStringLiteral("MANDAT"), dst.MANDAT}, {QStringLiteral("K"), dstKey}})
                          .toInt()
            != -1;
    QVariantMap values;
    for (const QString& c : k.Columns) {
        // A person of a company keeps the company's name.
        if (c == QLatin1String("FIRNAM") && keepCompany)
            continue;
        values.insert(c, source.value(c));
    }
    // The codes by their texts in the destination's code tables (a look-up
    // that adds a code commits it on its own, before the record is written).
    for (const TCodeMapping& m : k.Codes) {
        const QString text = source.value(m.SourceText).toString();
        const int code = m.OptionColumn.isEmpty()
            ? UN_Exchange_Form->FindKey(text, m.CodeColumn, m.TextColumn, m.Table, dst.MANDAT, dst.Tr, doInsert)
            : UN_Exchange_Form->FindKey(text, source.value(m.OptionSource).toString(), m.CodeColumn, m.TextColumn,
                                        m.OptionColumn, m.Table, dst.MANDAT, dst.Tr, doInsert);
        // -1 means that no code was found for the text. The column is then left out: an update
        // keeps the code the destination had, and an insert leaves the column to the database.
        if (code != -1)
            values.insert(m.Destination, code);
    }
    values.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
    // The copy receives the source's moment and not the present one. The next run then finds equal
    // moments on both sides and copies nothing; with the present time the copy would look newer
    // and go straight back.
    values.insert(QStringLiteral("SYSUTC"), stamp);
    int key = dstKey;
    if (isNew) {
        if (newKey >= 0)
            values.insert(k.Key, newKey);
        ApplyDefaults(k, dst, values);
        key = values.value(k.Key).toInt();
        Insert(k, dst, values);
    } else {
        Update(k, dst, key, values);
    }
    // TERTYP 1 without a TERPAR is the master of a series. Its exceptions come after its own write
    // because they need the destination's key in TERPAR, which for a new master is known only now.
    if (k.Kind == TSyncKind::Date && source.value(QStringLiteral("TERPAR")).isNull()
        && source.value(QStringLiteral("TERTYP")).toInt() == 1)
        CopyExceptions(k, src, srcKey, dst, key, stamp);
    return key;
}

// PARNUM holds a key of its own database and cannot be copied as it is. If local person 12 belongs
// to company 5, and company 5 is paired with server address 90, the server's person receives 90.
// This waits until the passes are over, because a person may be copied before its company and the
// pair would be missing.
void LinkCompanies(const QList<TCopiedRecord>& iCopied, const TSide& iLocal, const TSide& iServer)
{
    if (iCopied.isEmpty())
        return;
    // The persons of each side with their companies, read once.
    const auto parents = [](const TSide& side) {
        // Persons without a company are left out of the map; value() with its default of -1 gives
        // them back as such below.
        QHash<int, int> map;
        for (const QVariantList& r : IBSQL::SelectRows(
                 side.Tr, QStringLiteral("select ADRNUM, PARNUM from T_AD00001 where MANDAT = :MANDAT and PARNUM <> -1"),
                 {{QStringLiteral("MANDAT"), side.MANDAT}}))
            map.insert(r[0].toInt(), r[1].toInt());
        return map;
    };
    const QHash<int, int> localParents = parents(iLocal);
    const QHash<int, int> serverParents = parents(iServer);
    const TUN_Exchange_Form* state = UN_Exchange_Form;
    bool changedLocal = false, changedServer = false;
    for (const TCopiedRecord& c : iCopied) {
        const int company = (c.ToServer ? localParents : serverParents).value(c.Source, -1);
        // This stays -1 where the source's person has no company, and the update below then
        // removes the destination's link as well.
        int mapped = -1;
        if (company != -1) {
            bool paired = false;
            if (c.ToServer) {
                const int row = state->FindLocal(company);
                // toInt sets paired only where SYNNUM is a number, so a company whose pair has no
                // partner yet counts as unpaired.
                if (row >= 0)
                    mapped = state->Rows.at(row).SYNNUM.toInt(&paired);
            } else {
                // For a copy from the server the pair is searched by the partner's key, and its
                // local record is the company. A Local of -1 means that the local company was
                // deleted, so there is nothing to link to.
                const int row = state->FindSynnum(QString::number(company));
                if (row >= 0 && state->Rows.at(row).Local >= 0) {
                    mapped = state->Rows.at(row).Local;
                    paired = true;
                }
            }
            // A company without a partner leaves the destination's as it is.
            if (!paired)
                continue;
        }
        // A link that is already right is not written again, and a side without any change needs
        // no commit below.
        if ((c.ToServer ? serverParents : localParents).value(c.Dest, -1) == mapped)
            continue;
        const TSide& dst = c.ToServer ? iServer : iLocal;
        Exec(dst, QStringLiteral("update T_AD00001 set PARNUM = :P where MANDAT = :MANDAT and ADRNUM = :K"),
             {{QStringLiteral("P"), mapped}, {QStringLiteral("MANDAT"), dst.MANDAT}, {QStringLiteral("K"), c.Dest}});
        (c.ToServer ? changedServer : changedLocal) = true;
    }
    if (changedServer)
        iServer.Tr->CommitRetaining();
    if (changedLocal)
        iLocal.Tr->CommitRetaining();
}

// The server's three lines appear only for a run in both directions, since a run from the server
// alone changes nothing there.
QString ResultText(const QString& iHeading, int iDirection, const int iCounts[6])
{
    const QString br = QStringLiteral("\r\n");
    QString text = TranslateText(iHeading) + QStringLiteral(":") + br;
    text += TranslateFormat(QStringLiteral("%s in %s übernommen"), {iCounts[0], ProductName}) + br;
    text += TranslateFormat(QStringLiteral("%s in %s aktualisiert"), {iCounts[1], ProductName}) + br;
    text += TranslateFormat(QStringLiteral("%s in %s gelöscht"), {iCounts[2], ProductName}) + br;
    if (iDirection == 0) {
        text += TranslateFormatValue(QStringLiteral("%s im Server übernommen"), iCounts[3]) + br;
        text += TranslateFormatValue(QStringLiteral("%s im Server aktualisiert"), iCounts[4]) + br;
        text += TranslateFormatValue(QStringLiteral("%s im Server gelöscht"), iCounts[5]) + br;
    }
    return text;
}

} // namespace ServerExchange

TEX_ServerExchange::TEX_ServerExchange(TSyncKind iKind, QObject* parent) : QObject(parent), m_Kind(iKind) {}

QString TEX_ServerExchange::RunExchange(int iDirection, bool iDoInsert)
{
    // The counters belong to the object and would otherwise add up over several runs.
    iCountDBAdd = iCountDBModify = iCountDBDelete = 0;
    iCountSVAdd = iCountSVModify = iCountSVDelete = 0;
    try {
        // The scopes stand inside the try, so an error ends them before the handlers below begin
        // to roll back.
        const TSyncWriteScope localWrites(MainConnector.Transaction);
        const TSyncWriteScope serverWrites(ServerConnector.Transaction);
        return Run(iDirection, iDoInsert);
    } catch (const EIBError& e) {
        // What was not committed on either side goes; what was stays.
        try {
            // Each rollback has its own try: one that fails must not hide the first error, nor
            // keep the other side from being rolled back. The local side comes first because it
            // can be undone even when the server is gone.
            MainConnector.Transaction->RollbackRetaining();
        } catch (const EIBError&) {
        }
        // With the connection lost there is nothing left to roll back on the server. The user gets
        // the message here and the caller an empty text instead of an exception.
        if (ServerSync::IsConnectionLost(e)) {
            if (DB_InterbaseServer_Form)
                DB_InterbaseServer_Form->DisconnectServer();
            ShowMessage(ServerSync::ConnectionLostText());
            return {};
        }
        try {
            ServerConnector.Transaction->RollbackRetaining();
        } catch (const EIBError&) {
        }
        throw;
    } catch (...) {
        // Errors that do not come from the database arrive here, such as the one CopyRecord throws
        // for a record deleted in the meantime.
        try {
            MainConnector.Transaction->RollbackRetaining();
            ServerConnector.Transaction->RollbackRetaining();
        } catch (const EIBError&) {
        }
        throw;
    }
}

void TEX_ServerExchange::ResolvePending()
{
    const TKindInfo& k = KindInfo(m_Kind);
    IBTransaction* local = MainConnector.Transaction;
    // A pair with SYNPEN 'T' was announced by an export that did not reach its last commit. Only
    // the current user's pairs with the server are settled; those of other users wait for their
    // own run.
    const QList<QVariantList> pending = IBSQL::SelectRows(
        local,
        QStringLiteral("select %1, SYNNUM from %2 where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                       "and SYNPEN = 'T'")
            .arg(k.Key, k.SyncTable),
        {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("SYNTYP"), SyncTypeServer()}});
    if (pending.isEmpty())
        return;
    for (const QVariantList& r : pending) {
        // A SYNNUM that is no number cannot name a server record and counts as not written, so its
        // pair is deleted.
        bool number = false;
        const int partner = r[1].toString().toInt(&number);
        const bool written = number
            && IBSQL::SelectValue(ServerConnector.Transaction,
                                  QStringLiteral("select count(*) from %1 where MANDAT = :MANDAT and %2 = :K").arg(k.Table, k.Key),
                                  {{QStringLiteral("MANDAT"), ServerMANDAT}, {QStringLiteral("K"), partner}})
                       .toInt()
                > 0;
        const QVariantMap params{{QStringLiteral("MANDAT"), CurrentMANDAT},
                                 {QStringLiteral("SYNTYP"), SyncTypeServer()},
                                 {QStringLiteral("LOCAL"), r[0]},
                                 {QStringLiteral("SYNNUM"), r[1]}};
        // The partner arrived: the pair is complete. It did not: the pair
        // goes, and the local record goes out again as a new one.
        IBSQL::Exec(local,
                    (written ? QStringLiteral("update %1 set SYNPEN = 'F' ") : QStringLiteral("delete from %1 "))
                            .arg(k.SyncTable)
                        + QStringLiteral("where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                                         "and %1 = :LOCAL and SYNNUM = :SYNNUM")
                              .arg(k.Key),
                    params);
    }
    // One commit covers all the pairs. If the run ends before it, the marks are still there and
    // the next run asks the same questions again.
    local->CommitRetaining();
}

QString TEX_ServerExchange::Run(int iDirection, bool iDoInsert)
{
    const TKindInfo& k = KindInfo(m_Kind);
    TUN_Exchange_Form* state = UN_Exchange_Form;
    // The run's statements, freed when it ends (before a lost connection is
    // closed).
    TStatements statements;
    const TSide local{MainConnector.Transaction, CurrentMANDAT, false, &statements};
    const TSide server{ServerConnector.Transaction, ServerMANDAT, true, &statements};
    // A run in one direction only reads the server's records. Orphans are not offered, nothing is
    // exported, and no local record is deleted for want of a partner.
    const bool both = iDirection == 0;
    const auto fault = [](const char* point) {
        if (FaultPoint)
            FaultPoint(point);
    };

    // The server's own checks: the tenant for this user, the table for writing.
    if (!DB_InterbaseServer_Form->ServerTenantAllowed(ServerMANDAT)
        || (both && DB_InterbaseServer_Form->IBCheckReadOnlyServer(k.Table))) {
        // This comes before the first write on either side. The empty text tells the caller that
        // there are no counts to show.
        ShowMessage(NoServerRightText());
        return {};
    }

    // This must come before the state module opens the pairs, or the run would work with pairs
    // whose partner never arrived and would not export their local records again.
    ResolvePending();

    // The server's records of the user, fetched whole.
    QList<QPair<int, QVariant>> records;
    {
        // The list is complete and the query closed before the passes write to the same table and
        // commit on the same transaction. The deletion of orphans later walks this list once more.
        IBSQL q(server.Tr);
        q.SetExactValues(true);
        q.SetSQL(QStringLiteral("select %1, SYSUTC from %2 where MANDAT = :MANDAT and %3 order by %1")
                     .arg(k.Key, k.Table, k.ServerCondition));
        q.SetParam(QStringLiteral("MANDAT"), ServerMANDAT);
        q.ExecQuery();
        while (q.Next())
            records << qMakePair(q.Value(0).toInt(), q.Value(1));
        q.Close();
    }

    switch (m_Kind) {
    case TSyncKind::Address: state->OpenAddress(SyncTypeServer()); break;
    case TSyncKind::Date: state->OpenDate(SyncTypeServer()); break;
    case TSyncKind::ToDo: state->OpenToDo(SyncTypeServer()); break;
    }
    // The local moments at full precision.
    QHash<int, QVariant> stamps;
    {
        // The query takes in the whole tenant, also records the user does not see; that does no
        // harm, as the passes look up only keys that state->Local contains.
        IBSQL q(local.Tr);
        q.SetExactValues(true);
        q.SetSQL(QStringLiteral("select %1, SYSUTC from %2 where MANDAT = :MANDAT").arg(k.Key, k.Table));
        q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
        q.ExecQuery();
        while (q.Next())
            stamps.insert(q.Value(0).toInt(), q.Value(1));
        q.Close();
    }

    // The orphan list: server records whose local partner was deleted.
    TMemTable orphans;
    // text2 and check stay empty for a kind that has no such column. The empty name then skips the
    // field here and in addOrphan, and tells the chooser the same.
    QString text1, text2, check, select;
    switch (m_Kind) {
    case TSyncKind::Address:
        text1 = QStringLiteral("ADRNAM"), check = QStringLiteral("PRIVAT"), select = QStringLiteral("ADRSEL");
        break;
    case TSyncKind::Date:
        text1 = QStringLiteral("TERTX1"), text2 = QStringLiteral("TERTX2"), check = QStringLiteral("PRIVAT");
        select = QStringLiteral("TERSEL");
        break;
    case TSyncKind::ToDo: text1 = QStringLiteral("AUFTXT"), select = QStringLiteral("AUFSEL"); break;
    }
    orphans.AddField(QStringLiteral("SYNNUM"), TFieldType::ftString, 300);
    orphans.AddField(text1, TFieldType::ftString, m_Kind == TSyncKind::Address ? 500 : 100)->DisplayLabel =
        TranslateText(m_Kind == TSyncKind::Address ? QStringLiteral("Name")
                      : m_Kind == TSyncKind::Date ? QStringLiteral("Betreff")
                                                  : QStringLiteral("Text"));
    if (!text2.isEmpty())
        orphans.AddField(text2, TFieldType::ftString, 80)->DisplayLabel = TranslateText(QStringLiteral("Start/Ende"));
    if (!check.isEmpty())
        orphans.AddField(check, TFieldType::ftString, 1)->DisplayLabel = TranslateText(QStringLiteral("Privat"));
    orphans.AddField(select, TFieldType::ftString, 10)->DisplayLabel = TranslateText(QStringLiteral("Aktion"));
    orphans.KeyFields = QStringList{QStringLiteral("SYNNUM")};
    orphans.Open();
    const auto addOrphan = [&](int key) {
        QString first, second, privat;
        if (m_Kind == TSyncKind::Address) {
            // The texts are cut to the sizes given to AddField above: 500 for an address, 100 for
            // a subject or a to-do, 80 for the date range.
            first = RecordName(k, server, key).left(500);
            privat = ReadRow(server, k, key, {QStringLiteral("PRIVAT")}).value(QStringLiteral("PRIVAT")).toString();
        } else if (m_Kind == TSyncKind::Date) {
            const QList<QVariantList> r = IBSQL::SelectRows(
                server.Tr, QStringLiteral("select CAPTIO, TERSTR, TEREND, OPTINS, PRIVAT from T_CL00001 "
                                          "where MANDAT = :MANDAT and TERNUM = :K"),
                {{QStringLiteral("MANDAT"), ServerMANDAT}, {QStringLiteral("K"), key}});
            if (!r.isEmpty()) {
                first = r.first()[0].toString().left(100);
                second = DateRangeText(r.first()[1].toDateTime(), r.first()[2].toDateTime(), IsBitSet(r.first()[3].toInt(), 0))
                             .left(80);
                privat = r.first()[4].toString();
            }
        } else {
            first = RecordName(k, server, key).left(100);
        }
        orphans.Append();
        orphans.FieldByName(QStringLiteral("SYNNUM"))->SetValue(QString::number(key));
        orphans.FieldByName(text1)->SetValue(first);
        if (!text2.isEmpty())
            orphans.FieldByName(text2)->SetValue(second);
        if (!check.isEmpty())
            orphans.FieldByName(check)->SetValue(privat);
        // Each orphan starts out marked for deletion; what the user wants to keep has to be
        // unmarked in the chooser.
        orphans.FieldByName(select)->SetValue(QStringLiteral("T"));
        orphans.Post();
    };

    // The addresses copied, whose companies follow them at the end.
    QList<TCopiedRecord> copied;
    // The records a rule of the database kept as they were, with its reason.
    QStringList refused;
    const bool addresses = m_Kind == TSyncKind::Address;

    // The item pass, committed in blocks: the server's side first, then
    // the local records with their pairs.
    {
        TCommitHold hold(state);
        // The bar is given at least one step, also when the server has no records.
        TProgressBarScope bar(qMax(1, int(records.size())), false, TranslateText(k.ItemCaption));
        int written = 0;
        for (const auto& [key, serverStamp] : records) {
            bar.NextStep();
            const QString partner = QString::number(key);
            const int row = state->FindSynnum(partner);
            // A Local of -1 means that the pair has outlived its local record. The server record
            // is only noted here, since its deletion needs the user's consent after the pass.
            if (row >= 0 && state->Rows.at(row).Local == -1) {
                addOrphan(key);
                state->MarkHandled(row);
            } else if (row >= 0) {
                const int localKey = state->Rows.at(row).Local;
                if (!state->Local.contains(localKey))
                    continue; // not visible to the user
                const QVariant localStamp = stamps.value(localKey);
                // Local 10:05 against server 10:00 gives 1, and the local record overwrites the
                // server's, but only in a run both ways; otherwise both stay as they are. The
                // reverse gives -1 and overwrites the local record in either direction. 0 copies
                // nothing.
                const int order = CompareStamps(localStamp, serverStamp);
                if (order > 0 && both) {
                    const QString rule = WriteUnderRules(server, [&] {
                        CopyRecord(k, local, localKey, server, key, iDoInsert, localStamp);
                    });
                    if (!rule.isEmpty()) {
                        refused << TranslateFormat(QStringLiteral("„%s“ im Server: %s"), {RecordName(k, local, localKey), rule});
                    } else {
                        // The flag names the direction, then come the source's key and the
                        // destination's. LinkCompanies needs all three to find the company on one
                        // side and write it on the other.
                        if (addresses)
                            copied << TCopiedRecord{true, localKey, key};
                        fault("copied");
                        ++iCountSVModify;
                    }
                } else if (order < 0) {
                    const QString rule = WriteUnderRules(local, [&] {
                        CopyRecord(k, server, key, local, localKey, iDoInsert, serverStamp);
                    });
                    if (!rule.isEmpty()) {
                        refused << TranslateFormat(QStringLiteral("„%s“ in %s: %s"),
                                                   {RecordName(k, server, key), ProductName, rule});
                    } else {
                        if (addresses)
                            copied << TCopiedRecord{false, key, localKey};
                        fault("copied");
                        ++iCountDBModify;
                    }
                }
                // The row is marked also when the moments were equal or a rule refused the copy,
                // because the partner was found in either case.
                state->MarkHandled(row);
            } else {
                // A new local record and its pair, committed together.
                const int number = CopyRecord(k, server, key, local, -1, iDoInsert, serverStamp);
                fault("copied");
                state->InsertRow(number, partner, QDateTime());
                if (addresses)
                    copied << TCopiedRecord{false, key, number};
                ++iCountDBAdd;
            }
            // Records skipped by continue are not counted. If the run ends between the two
            // commits, the server copies already carry the local moments and compare as equal next
            // time, while the uncommitted local copies are simply made again.
            if (++written == BlockSize) {
                server.Tr->CommitRetaining();
                local.Tr->CommitRetaining();
                written = 0;
            }
        }
        // The last block is seldom full, so its records are committed here.
        server.Tr->CommitRetaining();
        local.Tr->CommitRetaining();
    }

    // The server records whose local partner was deleted.
    if (both && orphans.RecordCount() > 0) {
        orphans.First();
        const QString hint = m_Kind == TSyncKind::Address
            ? QStringLiteral("Es gibt Adressen auf dem Server, die nicht in ") + ProductName + QStringLiteral(" vorhanden sind.")
            : TranslateFormatValue(m_Kind == TSyncKind::Date
                                       ? QStringLiteral("Es gibt Termine auf dem Server, die nicht in %s vorhanden sind.")
                                       : QStringLiteral("Es gibt Aufgaben auf dem Server, die nicht in %s vorhanden sind."),
                                   ProductName);
        TChoice choice{&orphans, QStringLiteral("SYNNUM"), text1, text2, check, select, hint};
        // Without a chooser, or when the user cancels it, the server records and their pairs stay,
        // and a later run can offer them again.
        if (TUN_Exchange_Form::Chooser && TUN_Exchange_Form::Chooser(choice)) {
            QSet<QString> doomed;
            const int keyField = orphans.FieldByName(QStringLiteral("SYNNUM"))->Index();
            const int selField = orphans.FieldByName(select)->Index();
            // Only the rows that still carry "T" after the choice are deleted.
            for (int r = 0; r < orphans.RecordCount(); ++r)
                if (orphans.RowValue(r, selField).toString() == QLatin1String("T"))
                    doomed.insert(orphans.RowValue(r, keyField).toString());
            TProgressBarScope bar(qMax(1, int(records.size())), false, TranslateText(k.ItemCaption));
            for (int i = int(records.size()) - 1; i >= 0; --i) {
                bar.NextStep();
                const int key = records.at(i).first;
                const QString partner = QString::number(key);
                if (!doomed.contains(partner))
                    continue;
                // The server record first: should the run end before its pair
                // goes, the next run finds both gone and drops the pair.
                const QVariantMap params{{QStringLiteral("MANDAT"), ServerMANDAT}, {QStringLiteral("K"), key}};
                const QString name = RecordName(k, server, key);
                const QString rule = WriteUnderRules(server, [&] {
                    // The exceptions hang on their master by TERPAR and go first. Both deletions
                    // run under one savepoint, so a rule that refuses the master brings its
                    // exceptions back as well.
                    if (m_Kind == TSyncKind::Date)
                        IBSQL::Exec(server.Tr, QStringLiteral("delete from T_CL00001 where MANDAT = :MANDAT and TERPAR = :K"),
                                    params);
                    IBSQL::Exec(server.Tr,
                                QStringLiteral("delete from %1 where MANDAT = :MANDAT and %2 = :K").arg(k.Table, k.Key), params);
                });
                // A record the user may not delete stays, and so does its pair:
                // the next run offers it again.
                if (!rule.isEmpty()) {
                    refused << TranslateFormat(QStringLiteral("„%s“ im Server: %s"), {name, rule});
                    continue;
                }
                // Deletions are committed one by one and not in blocks, so that a pair is removed
                // only once the loss of its server record is final.
                server.Tr->CommitRetaining();
                const int row = state->FindSynnum(partner);
                if (row >= 0 && state->Rows.at(row).Local == -1)
                    state->DeleteRow(row);
                ++iCountSVDelete;
            }
        }
    }

    if (both) {
        // The export pass: local records without a partner, in blocks. The
        // partners' keys first, marked pending with the pairs (committed);
        // then the server records under them (committed); then the pairs
        // complete (committed). A run ended between these commits leaves
        // pending pairs that the next run settles by looking their partners
        // up, so that nothing goes out twice.
        TCommitHold hold(state);
        // The keys are drawn on the server before the records exist, so that the pair can name its
        // partner in advance.
        IBSQL number(server.Tr);
        number.SetSQL(QStringLiteral("select %1 from %2(:MANDAT)").arg(k.Key, k.NumberProcedure));
        // Both statements address the current user's pair of one local record. The first takes it
        // only while it has no partner, the second only with the partner's key announced before.
        const QString pairWhere = QStringLiteral("where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                                                 "and %1 = :LOCAL ")
                                      .arg(k.Key);
        IBSQL pending(local.Tr);
        pending.SetSQL(QStringLiteral("update %1 set SYNPEN = 'T' ").arg(k.SyncTable) + pairWhere
                       + QStringLiteral("and SYNNUM is null"));
        IBSQL complete(local.Tr);
        complete.SetSQL(QStringLiteral("update %1 set SYNPEN = 'F' ").arg(k.SyncTable) + pairWhere
                        + QStringLiteral("and SYNNUM = :SYNNUM"));
        // These two values are the same for each record and are set once; LOCAL and SYNNUM follow
        // record by record.
        for (IBSQL* q : {&pending, &complete}) {
            q->SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
            q->SetParam(QStringLiteral("SYNTYP"), SyncTypeServer());
        }
        QList<QPair<int, int>> block; // local key, partner's key
        // Take local record 12 with the drawn key 901. The pair 12 and 901 is committed as
        // pending, then server record 901, then the pair as complete. If the run ends after the
        // first commit, ResolvePending finds no 901 and deletes the pair, so 12 goes out again;
        // after the second it finds 901 and completes the pair.
        const auto send = [&] {
            if (block.isEmpty())
                return;
            local.Tr->CommitRetaining();
            fault("pending");
            for (const auto& [localKey, key] : block) {
                // The -1 asks for a new record, and the last argument gives it the key that its
                // pending pair already names. With another key ResolvePending would look for the
                // wrong record.
                CopyRecord(k, local, localKey, server, -1, iDoInsert, stamps.value(localKey), key);
                fault("written");
            }
            server.Tr->CommitRetaining();
            fault("server");
            for (const auto& [localKey, key] : block) {
                complete.SetParam(QStringLiteral("LOCAL"), localKey);
                complete.SetParam(QStringLiteral("SYNNUM"), QString::number(key));
                complete.ExecQuery();
            }
            local.Tr->CommitRetaining();
            // Counted only after the last commit, so that the number covers finished pairs alone.
            iCountSVAdd += int(block.size());
            block.clear();
        };
        TProgressBarScope bar(qMax(1, int(state->Rows.size())), false, TranslateText(k.ExportCaption));
        for (int r = 0; r < state->Rows.size(); ++r) {
            bar.NextStep();
            // A copy and not a reference, because row.Local is still needed after MarkHandled has
            // worked on the same row.
            const TSyncRow row = state->Rows.at(r);
            // What goes out is a pair still marked as new whose local record the user can see.
            if (row.Gone || row.Edited || !row.New || !state->Local.contains(row.Local))
                continue;
            number.SetParam(QStringLiteral("MANDAT"), ServerMANDAT);
            number.ExecQuery();
            const int key = number.Next() ? number.Value(0).toInt() : -1;
            number.Close();
            // This must run before MarkHandled hands over the partner's key, because the statement
            // only takes a pair whose SYNNUM is null.
            pending.SetParam(QStringLiteral("LOCAL"), row.Local);
            pending.ExecQuery();
            state->MarkHandled(r, QString::number(key), QDateTime());
            block.append({row.Local, key});
            if (addresses)
                copied << TCopiedRecord{true, row.Local, key};
            if (block.size() == BlockSize)
                send();
        }
        // Sends the last, partly filled block; an empty one returns at once without a commit.
        send();
    }
    // By now the pairs made by both passes are known, also those of companies exported after their
    // persons. In a run from the server alone it links the local copies only.
    LinkCompanies(copied, local, server);
    if (both) {
        const QString caption = TranslateText(QStringLiteral("im Server"));
        switch (m_Kind) {
        case TSyncKind::Address: iCountDBDelete = state->DeleteAddress(caption); break;
        case TSyncKind::Date: iCountDBDelete = state->DeleteDate(caption, QDate(1900, 1, 1)); break;
        case TSyncKind::ToDo: iCountDBDelete = state->DeleteToDo(caption); break;
        }
    }
    state->Flush();
    // The calendar shows the appointments as they now are.
    if (m_Kind == TSyncKind::Date && iCountDBAdd + iCountDBModify + iCountDBDelete > 0)
        Services::Scheduler().OpenScheduler();
    // The order is fixed by ResultText, which reads the values by index: added, updated and
    // deleted locally, then the same for the server.
    const int counts[6]{iCountDBAdd, iCountDBModify, iCountDBDelete, iCountSVAdd, iCountSVModify, iCountSVDelete};
    // Refused records are in none of the counts; they are listed below them by name, each with the
    // sentence of its rule.
    QString text = ResultText(k.Heading, iDirection, counts);
    if (!refused.isEmpty())
        text += TranslateText(QStringLiteral("Nicht abgeglichen, weil Ihnen das Recht dazu fehlt:")) + QStringLiteral("\r\n")
            + refused.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text;
}
