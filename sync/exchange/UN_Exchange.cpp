/*
 * Keeps the table of pairs that ties local addresses, appointments and to-dos to their partners in
 * another system, for one tenant, user and sync type at a time. Open loads the visible local
 * records into Local and the pairs into Rows, with m_BySynnum and m_ByLocal as indexes into Rows.
 * The lookups, MarkHandled, InsertRow and EndPair then work on row numbers, writing the database
 * first and memory after it. Row numbers stay good until the next Open, because a removed pair is
 * only flagged Gone. Review comes last in a run: it takes the pairs not marked as handled, asks
 * through Chooser, and deletes or renews the local records.
 */
#include "sync/exchange/UN_Exchange.h"

#include "platform/ib/IBExact.h"

#include "addresses/address/AD_AddressQueries.h"
#include "core/app/Global_Bar.h"
#include "core/language/Global_Language.h"
#include "core/layout/Global_Address.h"
#include "core/util/Globals.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/connection/IBPrivileges.h"
#include "platform/forms/Forms.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/MemTable.h"
#include "sync/exchange/EX_AddressMapping.h"
#include "sync/exchange/EX_DateMapping.h"
#include "sync/exchange/EX_Statements.h"
#include "toolkit/edit/Global_SelectRange.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace Exchange;

TUN_Exchange_Form* UN_Exchange_Form = nullptr;

// The default Chooser. The decisions come back in SelectField of c.List itself, so the caller
// reads the list again after a true result; a dialog that ends with any result other than 0 counts
// as cancelled.
bool Exchange::ChooseInDialog(const TChoice& c)
{
    TSelectRangeValues values;
    for (const auto& [value, text] : c.Values)
        values.append({value, text});
    // Without values of its own the choice is between delete (T) and keep (F), the codes Review
    // writes into the list and reads back.
    if (values.isEmpty())
        values = {{QStringLiteral("T"), TranslateText(QStringLiteral("Löschen"))},
                  {QStringLiteral("F"), TranslateText(QStringLiteral("Beibehalten"))}};
    // "Auswahl für alle" shows the first value: the one every row holds,
    // where they hold one, comes first.
    QSet<QString> held;
    const int select = c.List->FieldByName(c.SelectField)->Index();
    for (int r = 0; r < c.List->RecordCount(); ++r)
        held.insert(c.List->RowValue(r, select).toString());
    // Starts at 1 because a match at 0 is already in front. With the values T, F and F in every
    // row, F moves to the front; with mixed rows or an empty list the order stays as given.
    for (qsizetype i = 1; held.size() == 1 && i < values.size(); ++i)
        if (values.at(i).Value == *held.cbegin()) {
            values.move(i, 0);
            break;
        }
    TDataSource source(c.List);
    RunDialog(Global_SelectRange_Form, nullptr, [&](TGlobal_SelectRange_Form& form) {
        form.LoadGrid(&source, c.KeyField, c.TextField1, c.TextField2, c.CheckField, c.SelectField,
                      QStringLiteral("ComboBox"), values, c.Hint);
    });
    return LastDialogResult == 0;
}

namespace {

// The columns the defaults of an address post may fill.
const QStringList& AddressDefaultColumns()
{
    // Has to name every column that ApplyAddressDefaults fills. PostAddress writes the caller's
    // columns and these, so a default for a column absent from both would be set in memory and not
    // reach the table.
    static const QStringList columns{QStringLiteral("INSYNC"), QStringLiteral("MANDAT"), QStringLiteral("SYSDAT"),
                                     QStringLiteral("PRIVAT"), QStringLiteral("ADRNUM"), QStringLiteral("PARNUM"),
                                     QStringLiteral("SYSUSR"), QStringLiteral("HAUADR"), QStringLiteral("ALY_01"),
                                     QStringLiteral("TLY_01"), QStringLiteral("TLY_02"), QStringLiteral("TLY_03"),
                                     QStringLiteral("TLY_04"), QStringLiteral("ELY_01"), QStringLiteral("WLY_01")};
    return columns;
}

// Table and column names cannot be bound as parameters and go into the SQL text itself, so FindKey
// passes them through here before it builds a statement.
void CheckIdentifier(const QString& name)
{
    if (!Exchange::IsPlainSqlName(name))
        throw std::invalid_argument("not a plain SQL name");
}

} // namespace

// The group's type, a '#' and the first 7 hex digits of the SHA-1 of the identity. The same
// identity gives the same type in every run, which is how its pairs are found again; another
// prefix or digit count would leave the stored pairs behind. OtherStoresRows relies on the common
// prefix.
QString Exchange::SyncTypeOfStore(const QString& iIdentity)
{
    return SyncTypeGroupware() + QLatin1Char('#')
           + QString::fromLatin1(QCryptographicHash::hash(iIdentity.toUtf8(), QCryptographicHash::Sha1).toHex().left(7));
}

QString Exchange::StoredSyncTag(const QString& iTag)
{
    // A tag of 128 characters is kept as it is, one of 129 becomes 40 hex digits. The short form
    // passes unchanged through a second call, so applying this twice does no harm. A stored tag
    // has to be compared with the result of this function, not with the raw tag.
    if (iTag.size() <= 128)
        return iTag;
    return QString::fromLatin1(QCryptographicHash::hash(iTag.toUtf8(), QCryptographicHash::Sha1).toHex());
}

namespace {
// A moment read from a column that keeps moments in UTC.
QDateTime UtcColumn(const QVariant& v)
{
    if (v.isNull() || !v.toDateTime().isValid())
        return {};
    const QDateTime t = v.toDateTime();
    // Takes the digits as they stand and labels them UTC. Converting with toUTC() would shift them
    // by the machine's offset: 10:00 read as local time at UTC+2 would become 08:00.
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// A moment as a pair keeps it: UTC, to the millisecond (as a record's
// moment is read), so that a change in the same second is a change.
QDateTime PairMoment(const QDateTime& t)
{
    // Stays invalid, so that OrNull stores a null and UtcColumn reads an invalid moment back.
    if (!t.isValid())
        return {};
    return QDateTime::fromMSecsSinceEpoch(t.toMSecsSinceEpoch(), Qt::UTC);
}

// A UID as a pair keeps it: one too long for the column stays unknown.
QString PairUid(const QString& uid) { return uid.size() <= 300 ? uid : QString(); }

// Empty text goes to the database as null. The updates and deletes of pairs match their key with
// "is not distinct from", which finds a null SYNNUM by a null parameter but not by an empty
// string.
QVariant OrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant OrNull(const QDateTime& t) { return t.isValid() ? QVariant(t) : QVariant(); }

// The partner's time as a pair keeps it: the moment in UTC (SYNUTC), and
// beside it the same moment as this machine's wall-clock time (SYNDAT,
// for what reads it so).
QVariant PartnerUtc(const QDateTime& t) { return t.isValid() ? QVariant(t.toUTC()) : QVariant(); }
QVariant PartnerWallTime(const QDateTime& t) { return t.isValid() ? QVariant(t.toLocalTime()) : QVariant(); }

// The partner's time of a pair as read: the moment where the pair keeps
// it; a pair written before it was kept has only SYNDAT, the wall-clock
// time of the machine that wrote it, read as this machine's.
QDateTime PartnerTimeColumns(const QVariant& iUtc, const QVariant& iWallTime)
{
    const QDateTime moment = UtcColumn(iUtc);
    // Without either column the result is an invalid time, meaning that the partner's time is
    // unknown.
    if (moment.isValid() || iWallTime.isNull())
        return moment;
    // Left unconverted: PartnerWallTimeOnly recognizes such an older pair by its time spec, and a
    // conversion to UTC here would hide that its moment still has to be written.
    return iWallTime.toDateTime();
}

// Whether the pair knows its partner's time only as wall-clock time: its
// next write keeps the moment as this machine reads it, so that a run in
// another zone reads the same moment.
bool PartnerWallTimeOnly(const TSyncRow& iRow) { return iRow.SYNDAT.isValid() && iRow.SYNDAT.timeSpec() != Qt::UTC; }
} // namespace

// Tells whether the local record changed since the pair was last brought into agreement. Where the
// pair keeps SYNLOC, any difference counts, an earlier moment too. Without it only a moment later
// than the partner's time counts, and with neither the answer is no.
bool Exchange::ChangedHereSince(const TSyncRow& iPair, const QDateTime& iHere)
{
    const auto second = [](const QDateTime& t) {
        return QDateTime::fromSecsSinceEpoch(t.toUTC().toSecsSinceEpoch(), Qt::UTC);
    };
    if (!iHere.isValid())
        return false;
    const QDateTime kept = iPair.SYNLOC.toUTC();
    // A kept moment without milliseconds is compared to the second, any other exactly. Now
    // 10:00:05.300 is no change against a kept 10:00:05, but it is one against a kept
    // 10:00:05.200.
    if (kept.isValid())
        return kept.time().msec() != 0 ? iHere.toUTC() != kept : second(iHere) != kept;
    // Both sides are cut to the second here, so a change in the same second as the partner's time
    // does not count as later.
    return iPair.SYNDAT.isValid() && second(iHere) > second(iPair.SYNDAT);
}

// The best known moment of the last agreement: SYNRUN where the pair has it, otherwise the later
// of SYNLOC and SYNDAT, or the one of them that is valid. The result is invalid when the pair has
// none of the three.
QDateTime Exchange::LastExchange(const TSyncRow& iPair)
{
    if (iPair.SYNRUN.isValid())
        return iPair.SYNRUN.toUTC();
    const QDateTime local = iPair.SYNLOC.toUTC(), partner = iPair.SYNDAT.toUTC();
    if (!local.isValid() || !partner.isValid())
        return local.isValid() ? local : partner;
    return qMax(local, partner);
}

bool Exchange::IsPlainSqlName(const QString& iName)
{
    // Asks for a letter followed by up to 30 letters, digits or underscores. Blanks, quotes, dots
    // and an empty name do not match. The pattern is static, so it is built once and reused by
    // each check.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return plain.match(iName).hasMatch();
}

// Shared by all instances and replaceable, so that Review can run without a dialog. Review treats
// an empty chooser like a cancelled one.
TChooser TUN_Exchange_Form::Chooser = ChooseInDialog;

TUN_Exchange_Form::TUN_Exchange_Form(QObject* parent) : QObject(parent), m_Statements(std::make_unique<TStatements>())
{
    setObjectName(QStringLiteral("UN_Exchange_Form"));
}

TUN_Exchange_Form::~TUN_Exchange_Form()
{
    // Clears the global pointer only if it still means this object, so that destroying one form
    // does not take away another that has been put in its place.
    if (UN_Exchange_Form == this)
        UN_Exchange_Form = nullptr;
}

// Asks the connector on each call and keeps no copy, so the methods follow when the connector gets
// another transaction. It is borrowed, not owned.
IBTransaction* TUN_Exchange_Form::Tr() const { return MainConnector.Transaction; }

// The table of pairs for the kind set by Open. It goes into the same statements as LocalKey, which
// names the key column in that table, so a new kind needs a case in both.
QString TUN_Exchange_Form::SyncTable() const
{
    switch (m_Kind) {
    case TSyncKind::Address: return QStringLiteral("T_EX00001");
    case TSyncKind::Date: return QStringLiteral("T_EX00010");
    // Leaves the switch for the return below it, which gives the function a result on every path
    // while the switch still names each kind.
    case TSyncKind::ToDo: break;
    }
    return QStringLiteral("T_EX00020");
}

QString TUN_Exchange_Form::LocalKey() const
{
    switch (m_Kind) {
    case TSyncKind::Address: return QStringLiteral("ADRNUM");
    case TSyncKind::Date: return QStringLiteral("TERNUM");
    case TSyncKind::ToDo: break;
    }
    return QStringLiteral("AUFNUM");
}

void TUN_Exchange_Form::OpenAddress(const QString& iSYNTYP) { Open(TSyncKind::Address, iSYNTYP); }
void TUN_Exchange_Form::OpenDate(const QString& iSYNTYP) { Open(TSyncKind::Date, iSYNTYP); }
void TUN_Exchange_Form::OpenToDo(const QString& iSYNTYP) { Open(TSyncKind::ToDo, iSYNTYP); }

// Starts a run over: the old state is dropped, the local records are read, the preparation
// procedure runs, and only then are the pairs loaded. m_Kind and m_SYNTYP come first, since
// SyncTable, LocalKey and the later statements depend on them. Row numbers from before this call
// mean nothing afterwards.
void TUN_Exchange_Form::Open(TSyncKind iKind, const QString& iSYNTYP)
{
    m_Kind = iKind;
    m_SYNTYP = iSYNTYP;
    m_Statements->Clear();
    Rows.clear();
    m_Renewed.clear();
    m_BySynnum.clear();
    m_ByLocal.clear();
    Local.clear();
    const QVariantMap tenant{{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("SYNTYP"), iSYNTYP}};

    // The user's visible local records of the kind, with the moment of
    // their last change (milliseconds since 1970 in UTC; SYSDAT where an
    // older row has none).
    const QString moment = QStringLiteral("datediff(millisecond from timestamp '1970-01-01 00:00:00' to %1)");
    // Each kind's statement yields the same five columns for the one reading loop below: key,
    // moment in milliseconds, SYSDAT, private mark and parent number. Appointments and to-dos have
    // no parent number here and give -1.
    QString local;
    switch (iKind) {
    case TSyncKind::Address:
        local = QStringLiteral("select ADRNUM, %1, SYSDAT, PRIVAT, PARNUM from T_AD00001 where MANDAT = :MANDAT "
                               "and ((SYSUSR = CURRENT_USER) or (PRIVAT = 'F'))")
                    .arg(moment.arg(QStringLiteral("SYSUTC")));
        break;
    // SYSUSR holds user names in angle brackets here. The brackets in the search keep a user ANN
    // from matching an entry <JOANN>.
    case TSyncKind::Date:
        // A series goes as its pattern: its changed occurrences are no
        // appointments of their own; a change of one is a change of the
        // series (its moment the latest of the rows).
        local = QStringLiteral("select A.TERNUM, (select %1 from T_CL00001 X where X.MANDAT = A.MANDAT "
                               "and (X.TERNUM = A.TERNUM or X.TERPAR = A.TERNUM)), A.SYSDAT, A.PRIVAT, -1 "
                               "from T_CL00001 A "
                               "where A.MANDAT = :MANDAT and (A.SYSUSR containing ('<' || CURRENT_USER || '>')) "
                               "and A.TERPAR is null")
                    .arg(moment.arg(QStringLiteral("max(X.SYSUTC)")));
        break;
    case TSyncKind::ToDo:
        local = QStringLiteral("select AUFNUM, %1, SYSDAT, PRIVAT, -1 from T_TD00001 where MANDAT = :MANDAT "
                               "and SYSUSR = CURRENT_USER")
                    .arg(moment.arg(QStringLiteral("SYSUTC")));
        break;
    }
    {
        IBSQL q(Tr());
        q.SetSQL(local);
        q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
        q.ExecQuery();
        while (q.Next()) {
            // The milliseconds already count from the UTC epoch, so 1500 is 00:00:01.500 UTC on
            // the first day. SYSDAT is treated as wall-clock time and has to be converted.
            const QDateTime changed = q.Value(1).isNull()
                ? q.Value(2).toDateTime().toUTC()
                : QDateTime::fromMSecsSinceEpoch(q.Value(1).toLongLong(), Qt::UTC);
            // Local also serves Review as the test of visibility: a number that is not in it
            // belongs to a record that is gone or hidden from this user.
            Local.insert(q.Value(0).toInt(), {changed, q.Value(3).toString(), q.Value(4).toInt()});
        }
        q.Close();
    }

    // The preparation procedure of the kind.
    const QString procedure = iKind == TSyncKind::Address ? QStringLiteral("P_EX00001A")
        : iKind == TSyncKind::Date                        ? QStringLiteral("P_EX00010A")
                                                          : QStringLiteral("P_EX00020A");
    // Has to run before the pairs are selected, as they are to be loaded in the state it leaves.
    // The commit directly after it puts its work beyond the reach of a later Undo.
    IBSQL::Exec(Tr(), QStringLiteral("execute procedure %1 (:MANDAT, :SYNTYP)").arg(procedure), tenant);
    Tr()->CommitRetaining();

    // The user's rows with this system, in the order of the first index.
    IBSQL q(Tr());
    q.SetSQL(QStringLiteral("select %1, SYNNUM, SYNDAT, SYNNEW, SYNTAG, SYNPEN, SYNLOC, SYNUID, SYNUTC, SYNRUN from %2 "
                            "where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                            "order by MANDAT, SYSUSR, SYNTYP, %1, SYNNUM")
                 .arg(LocalKey(), SyncTable()));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("SYNTYP"), iSYNTYP);
    q.ExecQuery();
    while (q.Next()) {
        TSyncRow row;
        row.Local = q.Value(0).toInt();
        row.SYNNUM = q.Value(1).toString();
        row.SYNDAT = PartnerTimeColumns(q.Value(8), q.Value(2));
        // The handled mark starts unset: the preparation reset it, and the
        // run keeps it in memory.
        row.Edited = false;
        row.New = q.Value(3).toString() == QLatin1String("T");
        row.SYNTAG = q.Value(4).toString();
        row.Pending = q.Value(5).toString() == QLatin1String("T");
        row.SYNLOC = UtcColumn(q.Value(6));
        row.SYNUID = q.Value(7).toString();
        row.SYNRUN = UtcColumn(q.Value(9));
        const int index = Rows.size();
        Rows << row;
        // A pair without a partner key has nothing to be looked up by. Should two rows bear the
        // same key, the later one takes the entry.
        if (!row.SYNNUM.isEmpty())
            m_BySynnum.insert(row.SYNNUM, index);
        // A record can have several pairs. The index keeps the first in the order of the select,
        // and FindLocal finds the others by searching once that one is gone.
        if (!m_ByLocal.contains(row.Local))
            m_ByLocal.insert(row.Local, index);
    }
    q.Close();
}

// Returns a row number, or -1 when the key is unknown or its pair has been removed in this run.
int TUN_Exchange_Form::FindSynnum(const QString& iSYNNUM) const
{
    const int row = m_BySynnum.value(iSYNNUM, -1);
    return row >= 0 && !Rows.at(row).Gone ? row : -1;
}

int TUN_Exchange_Form::FindLocal(int iLocal) const
{
    const int row = m_ByLocal.value(iLocal, -1);
    if (row >= 0 && !Rows.at(row).Gone)
        return row;
    // The index holds one row per record, so its entry can be gone while another pair lives. With
    // record 7 in rows 3 and 5, deleting row 3 drops the entry for 7 and this search returns 5. A
    // record without a pair costs a pass over all rows.
    for (int i = 0; i < Rows.size(); ++i)
        if (!Rows.at(i).Gone && Rows.at(i).Local == iLocal)
            return i;
    return -1;
}

void TUN_Exchange_Form::MarkHandled(int iRow, const QString& iSYNNUM, const QDateTime& iSYNDAT, const QString& iSYNTAG)
{
    // Starting from a copy keeps the row's own SYNLOC, SYNUID and SYNRUN, which this form of the
    // call knows nothing about; a fresh TSyncRow would wipe them out.
    TSyncRow seen = Rows.at(iRow);
    seen.SYNNUM = iSYNNUM;
    seen.SYNDAT = iSYNDAT;
    seen.SYNTAG = iSYNTAG;
    MarkHandled(iRow, seen);
}

// Brings a pair to the values seen in this run and takes it out of Review's question. The values
// are first put into the form the table keeps, so that the comparison works: an overlong tag
// compared raw would differ from its stored hash each time and cause a write in every run.
void TUN_Exchange_Form::MarkHandled(int iRow, const TSyncRow& iSeen)
{
    const TSyncRow seen = iSeen; // may be the row itself
    TSyncRow& row = Rows[iRow];
    const QString tag = StoredSyncTag(seen.SYNTAG);
    const QDateTime moment = PairMoment(seen.SYNLOC);
    const QString uid = PairUid(seen.SYNUID);
    const QDateTime time = seen.SYNDAT.isValid() ? seen.SYNDAT.toUTC() : QDateTime();
    // The run that leaves the pair agreeing; one that only handled it (a
    // partner key or UID learned, an older version held back) keeps it.
    const QDateTime run = seen.SYNRUN.isValid() ? PairMoment(seen.SYNRUN) : row.SYNRUN;
    // SYNRUN is left out on purpose of the comparison: a newer run moment alone writes nothing,
    // and the row then keeps its older one in memory too. An old pair with wall-clock time only is
    // written even if its values agree, so that it gains its moment.
    const bool changed = row.SYNNUM != seen.SYNNUM || row.SYNDAT != time || row.SYNTAG != tag || row.SYNLOC != moment
                         || row.SYNUID != uid || row.New || row.Pending || PartnerWallTimeOnly(row);
    // The handled mark is the run's own and lives in memory only: it means
    // something within this run alone, and the next preparation would have
    // to reset every pair written. A pair is written only when its values
    // change, so that a run writes what changed and nothing more.
    row.Edited = true;
    if (!changed)
        return;
    // A pair whose partner was being written is complete now.
    m_Statements->Exec(Tr(),
                       QStringLiteral("update %1 set SYNNUM = :NEWNUM, SYNDAT = :SYNDAT, SYNUTC = :SYNUTC, SYNTAG = :SYNTAG, "
                                      "SYNLOC = :SYNLOC, SYNUID = :SYNUID, SYNRUN = :SYNRUN, SYNNEW = 'F'%3 "
                                      "where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                                      "and %2 = :LOCAL and SYNNUM is not distinct from :OLDNUM")
                           .arg(SyncTable(), LocalKey(), row.Pending ? QStringLiteral(", SYNPEN = 'F'") : QString()),
                       {{QStringLiteral("NEWNUM"), OrNull(seen.SYNNUM)},
                        {QStringLiteral("SYNDAT"), PartnerWallTime(time)},
                        {QStringLiteral("SYNUTC"), PartnerUtc(time)},
                        {QStringLiteral("SYNTAG"), OrNull(tag)},
                        {QStringLiteral("SYNLOC"), OrNull(moment)},
                        {QStringLiteral("SYNUID"), OrNull(uid)},
                        {QStringLiteral("SYNRUN"), OrNull(run)},
                        {QStringLiteral("MANDAT"), CurrentMANDAT},
                        {QStringLiteral("SYNTYP"), m_SYNTYP},
                        {QStringLiteral("LOCAL"), row.Local},
                        {QStringLiteral("OLDNUM"), OrNull(row.SYNNUM)}});
    // Reached only after the update went through, so an exception from it leaves the index and the
    // row's values as they were. The old key has to leave the index, or FindSynnum would still
    // lead from it to this row.
    if (row.SYNNUM != seen.SYNNUM) {
        m_BySynnum.remove(row.SYNNUM);
        if (!seen.SYNNUM.isEmpty())
            m_BySynnum.insert(seen.SYNNUM, iRow);
    }
    row.SYNNUM = seen.SYNNUM;
    row.SYNDAT = time;
    row.SYNTAG = tag;
    row.SYNLOC = moment;
    row.SYNUID = uid;
    row.SYNRUN = run;
    row.New = false;
    row.Pending = false;
    Flush();
}

// Notes, before the partner is written, under which UID that happens, so that an interrupted write
// can be recognized through PendingRows. Only a pair without a partner key is touched. There is no
// commit here: the mark becomes lasting with the next commit on the transaction.
void TUN_Exchange_Form::MarkPending(int iRow, const QString& iUid)
{
    TSyncRow& row = Rows[iRow];
    m_Statements->Exec(Tr(),
                       QStringLiteral("update %1 set SYNPEN = 'T', SYNTAG = :SYNTAG "
                                      "where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                                      "and %2 = :LOCAL and SYNNUM is null")
                           .arg(SyncTable(), LocalKey()),
                       {{QStringLiteral("SYNTAG"), iUid},
                        {QStringLiteral("MANDAT"), CurrentMANDAT},
                        {QStringLiteral("SYNTYP"), m_SYNTYP},
                        {QStringLiteral("LOCAL"), row.Local}});
    row.Pending = true;
    row.SYNTAG = iUid;
}

// Maps the UID noted by MarkPending to the row number, for pairs whose partner key was not
// recorded yet. Once MarkHandled has given a pair its SYNNUM, it no longer appears here.
QHash<QString, int> TUN_Exchange_Form::PendingRows() const
{
    QHash<QString, int> rows;
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows.at(i).Pending && !Rows.at(i).Gone && Rows.at(i).SYNNUM.isEmpty() && !Rows.at(i).SYNTAG.isEmpty())
            rows.insert(Rows.at(i).SYNTAG, i);
    return rows;
}

// Reads the pairs this user has under the other sync types of the same group, the plain type
// without '#' included. They are copies outside Rows: no index knows them, and the methods that
// take a row number cannot work on them. SYNTYP is filled in to tell the types apart.
QList<TSyncRow> TUN_Exchange_Form::OtherStoresRows()
{
    QList<TSyncRow> rows;
    for (const QVariantList& r : IBSQL::SelectRows(
             Tr(),
             QStringLiteral("select %1, SYNNUM, SYNDAT, SYNTAG, SYNLOC, SYNUID, SYNUTC, SYNRUN, SYNTYP from %2 "
                            "where MANDAT = :MANDAT and SYSUSR = CURRENT_USER "
                            "and SYNTYP starting with :GROUPWARE and SYNTYP <> :SYNTYP and SYNNUM is not null")
                 .arg(LocalKey(), SyncTable()),
             {{QStringLiteral("MANDAT"), CurrentMANDAT},
              {QStringLiteral("GROUPWARE"), SyncTypeGroupware()},
              {QStringLiteral("SYNTYP"), m_SYNTYP}})) {
        TSyncRow row;
        row.Local = r[0].toInt();
        row.SYNNUM = r[1].toString();
        row.SYNDAT = PartnerTimeColumns(r[6], r[2]);
        row.SYNTAG = r[3].toString();
        row.SYNLOC = UtcColumn(r[4]);
        row.SYNUID = r[5].toString();
        row.SYNRUN = UtcColumn(r[7]);
        row.SYNTYP = r[8].toString();
        rows << row;
    }
    return rows;
}

// The short form for a partner of which only key, time and tag are known; the local moment, the
// UID and the run moment are stored as null.
void TUN_Exchange_Form::InsertRow(int iLocal, const QString& iSYNNUM, const QDateTime& iSYNDAT, const QString& iSYNTAG)
{
    TSyncRow seen;
    seen.SYNNUM = iSYNNUM;
    seen.SYNDAT = iSYNDAT;
    seen.SYNTAG = iSYNTAG;
    InsertRow(iLocal, seen);
}

// Adds a pair for a record and partner that have just been matched. The row in memory gets the
// same normalized values as the table, so that a later MarkHandled with the same data finds
// nothing to write.
void TUN_Exchange_Form::InsertRow(int iLocal, const TSyncRow& iSeen)
{
    TSyncRow row;
    row.Local = iLocal;
    row.SYNNUM = iSeen.SYNNUM;
    row.SYNDAT = iSeen.SYNDAT.isValid() ? iSeen.SYNDAT.toUTC() : QDateTime();
    row.SYNTAG = StoredSyncTag(iSeen.SYNTAG);
    row.SYNLOC = PairMoment(iSeen.SYNLOC);
    row.SYNUID = PairUid(iSeen.SYNUID);
    row.SYNRUN = PairMoment(iSeen.SYNRUN);
    // Handled in this run: marked in memory (see MarkHandled).
    m_Statements->Exec(Tr(),
                       QStringLiteral("insert into %1 (MANDAT, SYSUSR, SYNTYP, %2, SYNNUM, SYNDAT, SYNUTC, SYNTAG, SYNLOC, "
                                      "SYNUID, SYNRUN, SYNEDI, SYNNEW) values (:MANDAT, CURRENT_USER, :SYNTYP, :LOCAL, "
                                      ":SYNNUM, :SYNDAT, :SYNUTC, :SYNTAG, :SYNLOC, :SYNUID, :SYNRUN, 'F', 'F')")
                           .arg(SyncTable(), LocalKey()),
                       {{QStringLiteral("MANDAT"), CurrentMANDAT},
                        {QStringLiteral("SYNTYP"), m_SYNTYP},
                        {QStringLiteral("LOCAL"), iLocal},
                        {QStringLiteral("SYNNUM"), row.SYNNUM},
                        {QStringLiteral("SYNDAT"), PartnerWallTime(row.SYNDAT)},
                        {QStringLiteral("SYNUTC"), PartnerUtc(row.SYNDAT)},
                        {QStringLiteral("SYNTAG"), OrNull(row.SYNTAG)},
                        {QStringLiteral("SYNLOC"), OrNull(row.SYNLOC)},
                        {QStringLiteral("SYNUID"), OrNull(row.SYNUID)},
                        {QStringLiteral("SYNRUN"), OrNull(row.SYNRUN)}});
    Flush();
    // Marks the pair as met in this run; without it Review would offer the record for deletion.
    // The row joins Rows only after the insert, so a failed insert leaves nothing behind in
    // memory.
    row.Edited = true;
    Rows << row;
    m_BySynnum.insert(row.SYNNUM, Rows.size() - 1);
    // An older pair of the same record remains the one FindLocal returns first.
    if (!m_ByLocal.contains(iLocal))
        m_ByLocal.insert(iLocal, Rows.size() - 1);
}

// Gives the sync type of one store and, when that store has no pairs yet, hands it the pairs still
// kept under the plain group type. This concerns all three kinds, whichever one is open.
QString TUN_Exchange_Form::GroupwareSyncType(const QString& iIdentity)
{
    const QString own = SyncTypeOfStore(iIdentity);
    const QStringList tables{QStringLiteral("T_EX00001"), QStringLiteral("T_EX00010"), QStringLiteral("T_EX00020")};
    const QVariantMap mine{{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("OWN"), own}};
    QVariantMap params = mine;
    params.insert(QStringLiteral("BEFORE"), SyncTypeGroupware());
    int ownRows = 0;
    // The inner "first 1" stops at one row, so each table adds 0 or 1 and the sum lies between 0
    // and 3, however many pairs there are.
    for (const QString& table : tables)
        ownRows += IBSQL::SelectValue(Tr(),
                                      QStringLiteral("select count(*) from (select first 1 1 as X from %1 "
                                                     "where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :OWN)")
                                          .arg(table),
                                      mine)
                       .toInt();
    // One pair under the own type in any table is enough to leave the older ones alone, so pairs
    // are not mixed into a store that is already in use.
    if (ownRows > 0)
        return own;
    // The three tables change together or not at all. If only the first were moved, the next call
    // would find own rows there, return early and leave the pairs of the other two under the old
    // type for good.
    try {
        for (const QString& table : tables)
            IBSQL::Exec(Tr(),
                        QStringLiteral("update %1 set SYNTYP = :OWN where MANDAT = :MANDAT and SYSUSR = CURRENT_USER "
                                       "and SYNTYP = :BEFORE")
                            .arg(table),
                        params);
        Tr()->CommitRetaining();
    } catch (...) {
        Tr()->RollbackRetaining();
        throw;
    }
    return own;
}

// Removes the pair from the table but only flags it in Rows. Taking it out of the list would shift
// the rows behind it and make both indexes, and any row number a caller holds, point at the wrong
// pair.
void TUN_Exchange_Form::DeleteRow(int iRow)
{
    TSyncRow& row = Rows[iRow];
    IBSQL::Exec(Tr(),
                QStringLiteral("delete from %1 where MANDAT = :MANDAT and SYSUSR = CURRENT_USER and SYNTYP = :SYNTYP "
                               "and %2 = :LOCAL and SYNNUM is not distinct from :SYNNUM")
                    .arg(SyncTable(), LocalKey()),
                {{QStringLiteral("MANDAT"), CurrentMANDAT},
                 {QStringLiteral("SYNTYP"), m_SYNTYP},
                 {QStringLiteral("LOCAL"), row.Local},
                 {QStringLiteral("SYNNUM"), row.SYNNUM.isEmpty() ? QVariant() : QVariant(row.SYNNUM)}});
    Flush();
    row.Gone = true;
    m_BySynnum.remove(row.SYNNUM);
    // The entry may belong to another pair of the same record, which has to stay reachable.
    if (m_ByLocal.value(row.Local, -1) == iRow)
        m_ByLocal.remove(row.Local);
}

// Ends the pair of a local record that is being deleted. A pair with UID and partner key that is
// neither new nor pending stays in the table under the local key -1, as the trace of the deleted
// record; any other pair is deleted.
void TUN_Exchange_Form::EndPair(int iRow)
{
    const TSyncRow& row = Rows.at(iRow);
    const bool known = !row.SYNUID.isEmpty() && !row.SYNNUM.isEmpty() && !row.New && !row.Pending;
    if (known && row.Local == -1)
        return; // already the pair of a deleted record
    bool keep = known;
    // One pair of a deleted record per partner key.
    for (int i = 0; keep && i < Rows.size(); ++i)
        if (i != iRow && !Rows.at(i).Gone && Rows.at(i).Local == -1 && Rows.at(i).SYNNUM == row.SYNNUM)
            keep = false;
    // Also taken when another row already keeps the trace for the same partner key, so a second
    // one is not stored.
    if (!keep) {
        DeleteRow(iRow);
        return;
    }
    m_Statements->Exec(Tr(),
                       QStringLiteral("update %1 set %2 = -1 where MANDAT = :MANDAT and SYSUSR = CURRENT_USER "
                                      "and SYNTYP = :SYNTYP and %2 = :LOCAL and SYNNUM = :SYNNUM")
                           .arg(SyncTable(), LocalKey()),
                       {{QStringLiteral("MANDAT"), CurrentMANDAT},
                        {QStringLiteral("SYNTYP"), m_SYNTYP},
                        {QStringLiteral("LOCAL"), row.Local},
                        {QStringLiteral("SYNNUM"), row.SYNNUM}});
    Flush();
    // Has to come before the row gets its new key, because row refers to the entry in Rows and
    // row.Local would already read -1.
    if (m_ByLocal.value(row.Local, -1) == iRow)
        m_ByLocal.remove(row.Local);
    Rows[iRow].Local = -1;
    if (!m_ByLocal.contains(-1))
        m_ByLocal.insert(-1, iRow);
}

// Takes back what was written since the last commit, which is more than one statement only while
// commits are held or left to the caller. It acts on the database alone; Rows, Local and the
// indexes are not restored.
void TUN_Exchange_Form::Undo()
{
    Tr()->RollbackRetaining();
}

// While m_HoldCommits is set, the writes gather in the open transaction and can be committed or
// undone together. The retaining commit keeps the transaction context usable for the statements
// that follow.
void TUN_Exchange_Form::Flush()
{
    if (!m_HoldCommits)
        Tr()->CommitRetaining();
}

// Fills what an address needs before it can be stored. INSYNC is set in any case, the other
// columns only where the value is missing or empty text: a PARNUM of 0 stays, an emptied PRIVAT
// becomes F again.
void TUN_Exchange_Form::ApplyAddressDefaults(QVariantMap& ioValues)
{
    ioValues.insert(QStringLiteral("INSYNC"), QStringLiteral("T"));
    const auto preset = [&ioValues](const char* column, const QVariant& value) {
        const QString name = QString::fromLatin1(column);
        if (IsEmptySyncValue(ioValues.value(name)))
            ioValues.insert(name, value);
    };
    preset("MANDAT", CurrentMANDAT);
    preset("SYSDAT", QDateTime::currentDateTime());
    preset("PRIVAT", QStringLiteral("F"));
    // Not done through preset, whose argument is computed before the test: the number procedure
    // would then run even for an address that has its number. It needs MANDAT, which is therefore
    // filled in earlier.
    if (IsEmptySyncValue(ioValues.value(QStringLiteral("ADRNUM"))))
        ioValues.insert(QStringLiteral("ADRNUM"),
                        IBSQL::SelectValue(MainConnector.Transaction,
                                           QStringLiteral("select ADRNUM from P_AD00001N(:MANDAT)"),
                                           {{QStringLiteral("MANDAT"), ioValues.value(QStringLiteral("MANDAT"))}})
                            .toInt());
    preset("PARNUM", -1);
    preset("SYSUSR", MainConnector.User);
    preset("HAUADR", 1);
    preset("ALY_01", 1);
    preset("TLY_01", 1);
    preset("TLY_02", 4);
    preset("TLY_03", 6);
    preset("TLY_04", 9);
    preset("ELY_01", 1);
    preset("WLY_01", 1);
}

QVariantMap TUN_Exchange_Form::ReadAddress(int iADRNUM)
{
    // The default columns are read along with the others, as PostAddress writes them on an update
    // too. If one were missing from the result, it would look empty and its default would replace
    // the stored value.
    QStringList columns = AddressReadColumns();
    for (const QString& c : AddressDefaultColumns())
        if (!columns.contains(c))
            columns << c;
    IBSQL q(Tr());
    q.SetSQL(QStringLiteral("select %1 from T_AD00001 where MANDAT = :MANDAT and ADRNUM = :ADRNUM")
                 .arg(columns.join(QStringLiteral(", "))));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("ADRNUM"), iADRNUM);
    q.ExecQuery();
    QVariantMap values;
    // An address that does not exist gives an empty map.
    if (q.Next())
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i), q.Value(i));
    q.Close();
    return values;
}

// Writes an address and returns its number: a negative iADRNUM inserts, any other updates. The
// values are layered, first the stored ones, then those of iValues, and last the defaults for what
// is still empty. With iCommit false the commit is left to the caller.
int TUN_Exchange_Form::PostAddress(const QVariantMap& iValues, int iADRNUM, bool iCommit)
{
    QVariantMap merged = iADRNUM >= 0 ? ReadAddress(iADRNUM) : QVariantMap();
    for (auto it = iValues.cbegin(); it != iValues.cend(); ++it)
        merged.insert(it.key(), it.value());
    ApplyAddressDefaults(merged);
    // Only the given columns and the default columns are written, the rest of the record stays
    // untouched. An update with VORNAM alone sets 14 columns: VORNAM and the 15 default columns
    // less MANDAT and ADRNUM.
    QStringList columns = iValues.keys();
    for (const QString& c : AddressDefaultColumns())
        if (!columns.contains(c))
            columns << c;
    QVariantMap params;
    for (const QString& c : columns)
        params.insert(c, merged.value(c));
    const int number = merged.value(QStringLiteral("ADRNUM")).toInt();
    if (iADRNUM < 0) {
        QStringList names;
        for (const QString& c : columns)
            names << QLatin1Char(':') + c;
        IBSQL::Exec(Tr(), QStringLiteral("insert into T_AD00001 (%1) values (%2)")
                              .arg(columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                    params);
    } else {
        QStringList sets;
        // The two key columns select the record and are not set, but they remain in params, where
        // the condition needs them.
        for (const QString& c : columns)
            if (c != QLatin1String("MANDAT") && c != QLatin1String("ADRNUM"))
                sets << c + QStringLiteral(" = :") + c;
        IBSQL::Exec(Tr(), QStringLiteral("update T_AD00001 set %1 where MANDAT = :MANDAT and ADRNUM = :ADRNUM")
                              .arg(sets.join(QStringLiteral(", "))),
                    params);
    }
    if (iCommit)
        Flush();
    // Keeps Local in step without reading the record back. SYSUTC is taken by its digits as UTC;
    // without it SYSDAT is converted from wall-clock time, the same rule as in Open.
    const QVariant moment = merged.value(QStringLiteral("SYSUTC"));
    Local.insert(number, {moment.isNull() ? merged.value(QStringLiteral("SYSDAT")).toDateTime().toUTC()
                                          : QDateTime(moment.toDateTime().date(), moment.toDateTime().time(), Qt::UTC),
                          merged.value(QStringLiteral("PRIVAT")).toString(), merged.value(QStringLiteral("PARNUM")).toInt()});
    return number;
}

// Does not touch the pairs of the address; they have to be ended by the caller, as Review does
// beforehand.
void TUN_Exchange_Form::DeleteAddressRecord(int iADRNUM)
{
    DeleteAddressRow(Tr(), CurrentMANDAT, iADRNUM);
    Local.remove(iADRNUM);
}

// The invalid date switches off the limit in Review, which applies to appointments only.
int TUN_Exchange_Form::DeleteAddress(const QString& iCaption) { return Review(iCaption, QDate()); }
int TUN_Exchange_Form::DeleteDate(const QString& iCaption, const QDate& iStartDate) { return Review(iCaption, iStartDate); }
int TUN_Exchange_Form::DeleteToDo(const QString& iCaption) { return Review(iCaption, QDate()); }

// Offers the records whose partner did not turn up in this run and returns how many were deleted,
// 0 on cancel. It must run after the exchange has put every partner it met through MarkHandled or
// InsertRow: a pair left unmarked counts as one whose partner is gone, and its record is proposed
// for deletion.
int TUN_Exchange_Form::Review(const QString& iCaption, const QDate& iStartDate)
{
    // The entries of the list: the local key, the texts and the check
    // value, whether the record changed here since its last exchange (when).
    struct TEntry {
        int Row = -1;
        QVariantList Values; // text 1, (text 2), check
        QDateTime ChangedAt; // invalid: not changed here since
    };
    QList<TEntry> entries;
    for (int i = 0; i < Rows.size(); ++i) {
        const TSyncRow row = Rows.at(i);
        // A handled pair has met its partner in this run, and a new one has no partner yet that
        // could be missing.
        if (row.Gone || row.Edited || row.New)
            continue;
        if (!Local.contains(row.Local)) {
            // Both sides gone: the pair ends without a question. A record
            // that only became invisible to the user keeps its pair.
            if (row.Local == -1)
                EndPair(i);
            continue;
        }
        TEntry entry;
        entry.Row = i;
        if (m_Kind == TSyncKind::Address) {
            const QList<QVariantList> names = IBSQL::SelectRows(
                Tr(), QStringLiteral("select ANRTXT, FIRNAM, VORNAM, NAMTIT, NACNAM, PRIVAT from T_AD00001 "
                                     "where MANDAT = :MANDAT and ADRNUM = :ADRNUM"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("ADRNUM"), row.Local}});
            if (names.isEmpty())
                continue;
            const QVariantList& n = names.first();
            // The arguments do not follow the select: NACNAM, index 4, goes in before NAMTIT,
            // index 3. The cut to 500 matches the length of the list field.
            entry.Values << CalcPersonName(n[0].toString(), n[1].toString(), n[2].toString(), n[4].toString(), n[3].toString())
                                .left(500)
                         << n[5].toString();
        } else if (m_Kind == TSyncKind::Date) {
            const QList<QVariantList> r = IBSQL::SelectRows(
                Tr(), QStringLiteral("select CAPTIO, TERSTR, TEREND, PRIVAT, OPTINS, TERTYP from T_CL00001 "
                                     "where MANDAT = :MANDAT and TERNUM = :TERNUM"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("TERNUM"), row.Local}});
            if (r.isEmpty()) {
                DeleteRow(i);
                continue;
            }
            // With iStartDate at 10 May, an appointment that ended on 9 May is left out and one
            // that ends on 10 May is offered. Only the end counts, so one that began earlier and
            // reaches into the period is included.
            const QDateTime start = r.first()[1].toDateTime(), finish = r.first()[2].toDateTime();
            // A series is reviewed whatever its end.
            if (iStartDate.isValid() && finish.date() < iStartDate && r.first()[5].toInt() != 1)
                continue;
            // All-day is either the lowest bit of OPTINS or a span from midnight to midnight, such
            // as 3 May 00:00 to 4 May 00:00.
            const bool allDay = (r.first()[4].toInt() & 1) != 0
                                || (start.time() == QTime(0, 0) && finish.time() == QTime(0, 0));
            entry.Values << r.first()[0].toString().left(100) << DateRangeText(start, finish, allDay).left(80)
                         << r.first()[3].toString();
        } else {
            const QList<QVariantList> r = IBSQL::SelectRows(
                Tr(), QStringLiteral("select AUFTXT, ISERLE from T_TD00001 where MANDAT = :MANDAT and AUFNUM = :AUFNUM"),
                {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("AUFNUM"), row.Local}});
            if (r.isEmpty())
                continue;
            entry.Values << r.first()[0].toString().left(100) << r.first()[1].toString();
        }
        // Changed here after the last exchange: the change is later than
        // anything the partner held, its deletion included.
        const QDateTime here = Local.value(row.Local).Changed;
        if (ChangedHereSince(row, here))
            entry.ChangedAt = here;
        entries << entry;
    }
    // Commits before the dialog opens, so that changes made while collecting do not stay open
    // while the user thinks, unless commits are held.
    Flush();
    if (entries.isEmpty())
        return 0;
    // Decides the layout of the list as well as its hint, so it has to be known before the fields
    // are added.
    const bool anyChanged = std::any_of(entries.cbegin(), entries.cend(),
                                        [](const TEntry& e) { return e.ChangedAt.isValid(); });
    const auto changedAt = [](const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")); };

    // The list of the kind: key, texts, check field, decision. Where a
    // record changed here since, the addresses and to-dos show when in a
    // second text column ("Hier geändert am"), the appointments after their
    // start and end.
    TMemTable list;
    QString key, text1, text2, check, select, hint, changedHint, progress;
    switch (m_Kind) {
    case TSyncKind::Address:
        key = QStringLiteral("ADRNUM"), text1 = QStringLiteral("ADRNAM"), check = QStringLiteral("PRIVAT");
        select = QStringLiteral("ADRSEL");
        list.AddField(key, TFieldType::ftInteger);
        list.AddField(text1, TFieldType::ftString, 500)->DisplayLabel = TranslateText(QStringLiteral("Name"));
        hint = QStringLiteral("Es gibt Adressen in %s die nicht mehr %s vorhanden sind.");
        changedHint = QStringLiteral("Adressen, die hier seit dem letzten Abgleich geändert wurden, sind mit "
                                     "„Beibehalten“ vorbelegt und werden dann erneut %s gespeichert.");
        progress = QStringLiteral("Datenbank, Adressen");
        break;
    case TSyncKind::Date:
        key = QStringLiteral("TERNUM"), text1 = QStringLiteral("TERTX1"), text2 = QStringLiteral("TERTX2");
        check = QStringLiteral("PRIVAT"), select = QStringLiteral("TERSEL");
        list.AddField(key, TFieldType::ftInteger);
        list.AddField(text1, TFieldType::ftString, 100)->DisplayLabel = TranslateText(QStringLiteral("Betreff"));
        // The range text takes up to 80 characters. The German note about the change adds 35,
        // namely "; ", 17 characters of text and 16 of date and time, so 115 of the 140 are used
        // and a longer translation has room.
        list.AddField(text2, TFieldType::ftString, anyChanged ? 140 : 80)->DisplayLabel =
            TranslateText(QStringLiteral("Start/Ende"));
        hint = QStringLiteral("Es gibt Termine in %s die nicht mehr %s vorhanden sind.");
        changedHint = QStringLiteral("Termine, die hier seit dem letzten Abgleich geändert wurden, sind mit "
                                     "„Beibehalten“ vorbelegt und werden dann erneut %s gespeichert.");
        progress = QStringLiteral("Datenbank, Termine");
        break;
    case TSyncKind::ToDo:
        key = QStringLiteral("AUFNUM"), text1 = QStringLiteral("AUFTXT"), check = QStringLiteral("ISERLE");
        select = QStringLiteral("AUFSEL");
        list.AddField(key, TFieldType::ftInteger);
        list.AddField(text1, TFieldType::ftString, 100)->DisplayLabel = TranslateText(QStringLiteral("Text"));
        hint = QStringLiteral("Es gibt Aufgaben in %s die nicht mehr %s vorhanden sind.");
        changedHint = QStringLiteral("Aufgaben, die hier seit dem letzten Abgleich geändert wurden, sind mit "
                                     "„Beibehalten“ vorbelegt und werden dann erneut %s gespeichert.");
        progress = QStringLiteral("Datenbank, Aufgaben");
        break;
    }
    // Added between the first text and the check field, because the rows below are filled by
    // position. Appointments have their second text already and do not get this column.
    if (anyChanged && text2.isEmpty()) {
        text2 = QStringLiteral("HIERGE");
        list.AddField(text2, TFieldType::ftString, 20)->DisplayLabel = TranslateText(QStringLiteral("Hier geändert am"));
    }
    list.AddField(check, TFieldType::ftString, 1)->DisplayLabel =
        TranslateText(m_Kind == TSyncKind::ToDo ? QStringLiteral("Erledigt") : QStringLiteral("Privat"));
    list.AddField(select, TFieldType::ftString, 10)->DisplayLabel = TranslateText(QStringLiteral("Aktion"));
    list.KeyFields = QStringList{key};
    list.Open();
    for (const TEntry& e : std::as_const(entries)) {
        // The order has to be that of the AddField calls: key, first text, second text if there is
        // one, check value, decision.
        QVariantList values{Rows.at(e.Row).Local};
        values << e.Values.first();
        if (m_Kind == TSyncKind::Date)
            values << (e.ChangedAt.isValid() ? e.Values.at(1).toString() + QStringLiteral("; ")
                                                   + TranslateFormatValue(QStringLiteral("hier geändert am %s"),
                                                                          changedAt(e.ChangedAt))
                                             : e.Values.at(1));
        else if (anyChanged)
            values << (e.ChangedAt.isValid() ? QVariant(changedAt(e.ChangedAt)) : QVariant(QString()));
        // The decision shown at first: F, keep, for a record changed here since the last exchange,
        // and T, delete, for the others. Confirming the dialog untouched therefore deletes every
        // record that was not changed here.
        values << e.Values.last() << (e.ChangedAt.isValid() ? QStringLiteral("F") : QStringLiteral("T"));
        list.Append();
        for (int f = 0; f < values.size(); ++f)
            list.Fields().at(f)->SetValue(values.at(f));
        list.Post();
    }
    list.First();
    QString shown = TranslateFormat(hint, {ProductName, iCaption});
    if (anyChanged)
        shown += QStringLiteral("\n") + TranslateFormatValue(changedHint, iCaption);
    TChoice choice{&list, key, text1, text2, check, select, shown};
    // Cancelling deletes and renews nothing. The pairs stay as they are and unhandled, so a later
    // run can ask again.
    if (!Chooser || !Chooser(choice))
        return 0;

    int count = 0;
    TProgressBarScope bar(list.RecordCount(), false, TranslateText(progress));
    const int keyField = list.FieldByName(key)->Index();
    const int selectField = list.FieldByName(select)->Index();
    // Collected by record and not by row, since the list read back below knows only the record's
    // number.
    QSet<int> changedHere;
    for (const TEntry& e : std::as_const(entries))
        if (e.ChangedAt.isValid())
            changedHere.insert(Rows.at(e.Row).Local);
    for (int r = 0; r < list.RecordCount(); ++r) {
        bar.NextStep();
        const int local = list.RowValue(r, keyField).toInt();
        // Anything but T means keep. A kept record that was not changed here leaves its pair as it
        // is.
        if (list.RowValue(r, selectField).toString() != QLatin1String("T")) {
            // Kept although its partner was deleted there, and changed here
            // since: it goes to the store again.
            if (changedHere.contains(local) && Local.contains(local))
                Renew(local);
            continue;
        }
        // A record with two pairs has two lines in the list. The first deletion takes it out of
        // Local, so the second line is skipped and the record is counted once.
        if (!Local.contains(local))
            continue;
        // All pairs of the record end before the record itself goes. The loop comes to an end
        // because each EndPair either removes the row or moves it to the key -1, and FindLocal no
        // longer returns it.
        for (int row = FindLocal(local); row >= 0; row = FindLocal(local))
            EndPair(row);
        switch (m_Kind) {
        case TSyncKind::Address: DeleteAddressRecord(local); break;
        // The changed occurrences of a series carry its number in TERPAR and go with it; otherwise
        // they would remain without their pattern.
        case TSyncKind::Date:
            IBSQL::Exec(Tr(), QStringLiteral("delete from T_CL00001 where MANDAT = :MANDAT "
                                             "and (TERNUM = :TERNUM or TERPAR = :TERNUM)"),
                        {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("TERNUM"), local}});
            Flush();
            Local.remove(local);
            break;
        case TSyncKind::ToDo:
            IBSQL::Exec(Tr(), QStringLiteral("delete from T_TD00001 where MANDAT = :MANDAT and AUFNUM = :AUFNUM"),
                        {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("AUFNUM"), local}});
            Flush();
            Local.remove(local);
            break;
        }
        ++count;
    }
    return count;
}

// Turns a kept record into one that seems never to have been exchanged, with SYNNEW set and no
// partner key. Review skips such a pair, and EndPair would delete it instead of keeping a trace.
void TUN_Exchange_Form::Renew(int iLocal)
{
    // The pair of the deleted partner goes (the record lives on: its new
    // item may bear the partner's name and UID again); the record gets a
    // pair without partner, as a record that has none yet.
    for (int row = FindLocal(iLocal); row >= 0; row = FindLocal(iLocal))
        DeleteRow(row);
    m_Statements->Exec(Tr(),
                       QStringLiteral("insert into %1 (MANDAT, SYSUSR, SYNTYP, %2, SYNEDI, SYNNEW) "
                                      "values (:MANDAT, CURRENT_USER, :SYNTYP, :LOCAL, 'F', 'T')")
                           .arg(SyncTable(), LocalKey()),
                       {{QStringLiteral("MANDAT"), CurrentMANDAT},
                        {QStringLiteral("SYNTYP"), m_SYNTYP},
                        {QStringLiteral("LOCAL"), iLocal}});
    Flush();
    TSyncRow row;
    row.Local = iLocal;
    row.New = true;
    Rows << row;
    // The loop above has removed every older pair of this record, so the entry can be set without
    // asking whether there is one.
    m_ByLocal.insert(iLocal, int(Rows.size()) - 1);
    // Row numbers of the pairs renewed since the last Open, which empties the list.
    m_Renewed << int(Rows.size()) - 1;
}

int TUN_Exchange_Form::FindKey(const QString& iText, const QString& iNumberField, const QString& iTextField,
                               const QString& iTable, int iMANDAT, IBTransaction* iTransaction, bool iDoInsert)
{
    return FindKey(iText, QString(), iNumberField, iTextField, QString(), iTable, iMANDAT, iTransaction, iDoInsert);
}

// Translates a text into its code in a code table and, if asked, adds a missing text. The result
// is -1 for an empty text, for an unknown one that is not to be added, and where the user may not
// insert. The names go into the SQL text and have to be plain, or std::invalid_argument is thrown.
int TUN_Exchange_Form::FindKey(const QString& iText, const QString& iOption, const QString& iNumberField,
                               const QString& iTextField, const QString& iOptionField, const QString& iTable,
                               int iMANDAT, IBTransaction* iTransaction, bool iDoInsert)
{
    if (iText.isEmpty())
        return -1;
    CheckIdentifier(iNumberField);
    CheckIdentifier(iTextField);
    CheckIdentifier(iTable);
    if (!iOptionField.isEmpty())
        CheckIdentifier(iOptionField);
    // The look-up runs for every code of every record a run copies.
    const QVariant found = m_Statements->SelectValue(
        iTransaction,
        QStringLiteral("select distinct %1 from %2 where MANDAT = :MANDAT and %3 = :TEXT order by 1")
            .arg(iNumberField, iTable, iTextField),
        {{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("TEXT"), iText}});
    // The select sorts by code, so of several codes with the same text the lowest comes first. A
    // null code counts as not found.
    if (found.isValid() && !found.isNull())
        return found.toInt();
    if (!iDoInsert)
        return -1;
    // The insert privilege on the code table, on the database asked (the
    // main one or the server's).
    if (!IBHasInsertPrivilege(iTransaction, iTable))
        return -1;
    // One above the highest code of the tenant: 7 gives 8. Without any row max() is null, which
    // reads as 0 and becomes 1 below.
    int code = IBSQL::SelectValue(iTransaction,
                                  QStringLiteral("select max(%1) + 1 from %2 where MANDAT = :MANDAT").arg(iNumberField, iTable),
                                  {{QStringLiteral("MANDAT"), iMANDAT}})
                   .toInt();
    if (code == 0)
        code = 1;
    QVariantMap params{{QStringLiteral("MANDAT"), iMANDAT}, {QStringLiteral("CODE"), code}, {QStringLiteral("TEXT"), iText}};
    QString columns = QStringLiteral("MANDAT, %1, %2").arg(iNumberField, iTextField);
    QString values = QStringLiteral(":MANDAT, :CODE, :TEXT");
    if (!iOptionField.isEmpty()) {
        columns += QStringLiteral(", ") + iOptionField;
        values += QStringLiteral(", :OPTION");
        bool isNumber = false;
        const qlonglong option = iOption.trimmed().toLongLong(&isNumber);
        // Only a whole number is stored as option: " 12 " gives 12, while blank text or "abc"
        // gives null.
        params.insert(QStringLiteral("OPTION"), iOption.trimmed().isEmpty() || !isNumber ? QVariant() : QVariant(option));
    }
    IBSQL::Exec(iTransaction, QStringLiteral("insert into %1 (%2) values (%3)").arg(iTable, columns, values), params);
    // Commits the transaction handed in, which may belong to another database than Tr(), and
    // therefore does not go through Flush.
    iTransaction->CommitRetaining();
    return code;
}

// Empty means invalid, null or without text. The number 0 and the value false have a text and
// count as filled, so defaults do not replace them.
bool IsEmptySyncValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // Exact times and numbers have no text of their own.
    if (v.metaType() == QMetaType::fromType<IBClock>() || v.metaType() == QMetaType::fromType<IBScaled>())
        return false;
    return v.toString().isEmpty();
}

namespace {
// Sets or, with a null, removes a variable of the database session, which SQL code on the same
// connection can read. USER_SESSION variables last as long as the connection and are not undone by
// a rollback, so the mark has to be taken back explicitly. The one row of rdb$database makes the
// function run once.
void SetSyncContext(IBTransaction* iTransaction, bool iOn)
{
    IBSQL::SelectValue(iTransaction, QStringLiteral("select rdb$set_context('USER_SESSION', 'KC_SYNC', :V) from rdb$database"),
                       {{QStringLiteral("V"), iOn ? QVariant(QStringLiteral("T")) : QVariant()}});
}
} // namespace

// Marks the session as writing for the exchange for as long as the object lives. The transaction
// has to outlive it; without one it does nothing. The mark is a flag and no counter, so the end of
// an inner scope also clears it for an outer one on the same connection.
TSyncWriteScope::TSyncWriteScope(IBTransaction* iTransaction) : m_Transaction(iTransaction)
{
    if (m_Transaction)
        SetSyncContext(m_Transaction, true);
}

TSyncWriteScope::~TSyncWriteScope()
{
    if (!m_Transaction)
        return;
    // A database error must not leave the destructor: an exception escaping from it would end the
    // program, above all when the scope is being left because of another error.
    try {
        SetSyncContext(m_Transaction, false);
    } catch (const EIBError&) {
        // A lost connection ends the session, and its context with it.
    }
}
