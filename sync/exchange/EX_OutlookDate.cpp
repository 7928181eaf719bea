/*
 * Carries out the appointment part of the groupware exchange. ExchangeDate settles the start date,
 * builds a TDateKind around it and hands that to RunGroupwareExchange, which works through the
 * TGroupwareKind overrides. Load and LoadNew both end in Write, which puts an item into T_CL00001;
 * Fill goes the other way and builds an item from the rows ReadDate collects. A series is one
 * pattern row plus a row for each changed or deleted occurrence, tied to the pattern by TERPAR.
 * The pairs and the local state belong to UN_Exchange_Form, which must exist before a run because
 * the overrides call it directly.
 */
#include "sync/exchange/EX_OutlookDate.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "organizer/calendar/CL_Date.h"
#include "organizer/calendar/UN_Scheduler.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_DateMapping.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimStore.h"

using namespace Exchange;
using namespace Pim;

TEX_OutlookDate_Form* EX_OutlookDate_Form = nullptr;

namespace {

// The values a changed or deleted occurrence takes from its pattern.
const QStringList& PatternCopied()
{
    // Write reads these columns back from the stored pattern and fills them into an occurrence row
    // where the occurrence brings no value of its own. A column that occurrences should inherit
    // belongs in this list.
    static const QStringList columns{QStringLiteral("MANDAT"), QStringLiteral("SYSUSR"), QStringLiteral("TERUSR"),
                                     QStringLiteral("ACCUSR"), QStringLiteral("PRIVAT"), QStringLiteral("REMMIN"),
                                     QStringLiteral("REFTYP"), QStringLiteral("REFNUM"), QStringLiteral("STATUS"),
                                     QStringLiteral("OPTINS"), QStringLiteral("SPZTER"), QStringLiteral("INSYNC"),
                                     QStringLiteral("SYSDAT"), QStringLiteral("COLORS"), QStringLiteral("BEWERT")};
    return columns;
}

// The column names go into the SQL text itself, so pass fixed names here, not input; the tenant
// and the number are bound as parameters.
QVariantMap ReadDateRow(int ternum, const QStringList& columns)
{
    IBSQL q(MainConnector.Transaction);
    q.SetSQL(QStringLiteral("select %1 from T_CL00001 where MANDAT = :MANDAT and TERNUM = :TERNUM")
                 .arg(columns.join(QStringLiteral(", "))));
    q.SetParam(QStringLiteral("MANDAT"), CurrentMANDAT);
    q.SetParam(QStringLiteral("TERNUM"), ternum);
    q.ExecQuery();
    // Stays empty when no row matches, so a caller's value() then gives an invalid QVariant, which
    // reads as an empty string or 0.
    QVariantMap values;
    // A computed column under its name ("... as NAME").
    if (q.Next())
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i).section(QStringLiteral(" as "), -1), q.Value(i));
    q.Close();
    return values;
}

// Collects an appointment in the form DateToAppointment takes: the pattern row and, for a series,
// its occurrence rows in the order of RECINX. A single appointment simply has no rows under
// TERPAR.
TDateRows ReadDate(int ternum)
{
    TDateRows rows;
    // The lengths as the database counts them, from the times as written:
    // a time the zone skips reads as the time after the gap, its length
    // stays.
    rows.Pattern = ReadDateRow(ternum, DateColumns() + QStringList{DateLengthColumn()});
    // The values are picked by position, so r[0] to r[7] must follow the select list; the length
    // column stands last and becomes TERLEN.
    for (const QVariantList& r : IBSQL::SelectRows(
             MainConnector.Transaction,
             QStringLiteral("select TERTYP, RECINX, TERSTR, TEREND, CAPTIO, NOTICE, LOCATI, %1 from T_CL00001 "
                            "where MANDAT = :MANDAT and TERPAR = :TERNUM order by RECINX")
                 .arg(DateLengthColumn()),
             {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("TERNUM"), ternum}}))
        rows.Exceptions << QVariantMap{{QStringLiteral("TERTYP"), r[0]}, {QStringLiteral("RECINX"), r[1]},
                                       {QStringLiteral("TERSTR"), r[2]}, {QStringLiteral("TEREND"), r[3]},
                                       {QStringLiteral("CAPTIO"), r[4]}, {QStringLiteral("NOTICE"), r[5]},
                                       {QStringLiteral("LOCATI"), r[6]}, {QStringLiteral("TERLEN"), r[7]}};
    return rows;
}

// Tells the general run what is special about appointments: folder, texts, the start date limit
// and the conversion in both directions. An invalid m_Start means no limit.
class TDateKind : public TGroupwareKind {
public:
    explicit TDateKind(const QDate& startDate) : m_Start(startDate)
    {
        Folder = TPimFolder::Calendar;
        ItemKind = TPimItemKind::Appointment;
        Plural = QStringLiteral("Termine");
        Texts = {QStringLiteral("Groupware, Termine"), QStringLiteral("Datenbank, Termine"),
                 QStringLiteral("Es gibt Termine in der Groupware, die nicht in %s vorhanden sind."),
                 QStringLiteral("Fehler beim Zugriff auf Groupware Termine"),
                 QStringLiteral("Diese Termine in der Groupware sind vielleicht Kopien von Terminen, die %s schon mit "
                                "einem anderen Ordner oder Server abgleicht (etwa von vdirsyncer kopiert). Bitte nur "
                                "übernehmen, was keine Kopie ist. Solange nicht alle übernommen sind, werden die mit "
                                "dem anderen Ordner oder Server abgeglichenen Termine nicht hierher übertragen, damit "
                                "nichts doppelt entsteht.")};
        // The two text columns hold 100 and 80 characters; OrphanValues cuts its texts to the same
        // lengths, so change both places together.
        Orphans = {QStringLiteral("TERTX1"), QStringLiteral("Betreff"), 100, QStringLiteral("TERTX2"),
                   QStringLiteral("Start/Ende"), 80, QStringLiteral("PRIVAT"), QStringLiteral("Privat"),
                   QStringLiteral("TERSEL")};
    }

    void Open(const QString& iSYNTYP) override { UN_Exchange_Form->OpenDate(iSYNTYP); }

    // The values come in the order of the columns named in Orphans: subject, time range, private
    // flag.
    QVariantList OrphanValues(const TPimItem& iItem) const override
    {
        const TPimAppointment& a = iItem.Appointment();
        return {a.Subject.left(100), DateRangeText(a.Start, a.End, a.AllDayEvent).left(80),
                iItem.Sensitivity == SensitivityPrivate ? QStringLiteral("T") : QStringLiteral("F")};
    }

    QString Title(const TPimItem& iItem) const override
    {
        const TPimAppointment& a = iItem.Appointment();
        return TranslateFormat(QStringLiteral("„%s“ am %s"),
                               {a.Subject, a.Start.date().toString(QStringLiteral("dd.MM.yyyy"))});
    }

    // Compares the end with midnight at the beginning of the start date. With a start of 10 May,
    // an appointment ending on 9 May at 23:30 is passed over, while one ending on 10 May at 00:00
    // still takes part. A series takes part whatever its first date, as it may reach past the
    // limit.
    bool PassOver(const TPimItem& iItem) const override
    {
        const TPimAppointment& a = iItem.Appointment();
        return m_Start.isValid() && !a.IsRecurring() && a.End < QDateTime(m_Start, QTime(0, 0));
    }

    // The counterpart of PassOver for the database side, with the same limit and the same
    // exception for series, read from the stored row. The two conditions must stay alike, or an
    // appointment would be left alone on one side and handled on the other.
    bool KeepHere(int iLocal) const override
    {
        if (!m_Start.isValid())
            return false;
        const QVariantMap r = ReadDateRow(iLocal, {QStringLiteral("TEREND"), QStringLiteral("TERTYP")});
        return r.value(QStringLiteral("TERTYP")).toInt() != int(TEventType::etPattern)
               && r.value(QStringLiteral("TEREND")).toDateTime() < QDateTime(m_Start, QTime(0, 0));
    }

    bool Load(const TPimItem& iItem, int iLocal, const QDateTime& iStamp) override
    {
        return Write(iItem, iLocal, {}, iStamp);
    }

    // The -1 makes Write draw a new number and store the pair together with the appointment.
    bool LoadNew(const TPimItem& iItem, const TSyncRow& iPair, const QDateTime& iStamp) override
    {
        return Write(iItem, -1, iPair, iStamp);
    }

    // Reads the rows afresh from the database, so the item gets what is stored at this moment,
    // occurrences included.
    void Fill(TPimItem& ioItem, int iLocal) override
    {
        DateToAppointment(ReadDate(iLocal), ioItem.Appointment(), ioItem.Sensitivity);
    }

    // The start and the caption come from the database row, since it is the local appointment that
    // could not be saved.
    QString SaveFailedText(int iLocal) const override
    {
        const QVariantMap r = ReadDateRow(iLocal, {QStringLiteral("TERSTR"), QStringLiteral("CAPTIO")});
        return ItemErrorText(
            TranslateText(QStringLiteral("Fehler beim Speichern in Groupware. Evtl. können Serientermine nicht geändert werden.")),
            r.value(QStringLiteral("TERSTR")).toDateTime(), r.value(QStringLiteral("CAPTIO")).toString());
    }

    // Hands on the same start date that PassOver and KeepHere use, so the review keeps to the
    // limit of the run.
    int Review() override { return UN_Exchange_Form->DeleteDate(TranslateText(QStringLiteral("in der Groupware")), m_Start); }

private:
    // The item into the appointment iLocal (-1: a new one with its pair):
    // the pattern and its occurrences, and a new one's pair, in one commit.
    // A failure changes nothing and says why.
    bool Write(const TPimItem& item, int local, const TSyncRow& pair, const QDateTime& stamp)
    {
        TUN_Exchange_Form* state = UN_Exchange_Form;
        const TPimAppointment& a = item.Appointment();
        const QString loadFailed = TranslateText(QStringLiteral("Fehler beim Laden aus Groupware."));
        bool problem = false;
        // A problem in the conversion is reported but does not stop the write: what could be
        // converted is still stored.
        TDateRows rows = AppointmentToDate(item, stamp, &problem);
        if (problem)
            ShowMessage(ItemErrorText(loadFailed, a.Start, a.Subject));
        const QString user = MainConnector.User;
        int number = local;
        // Sends out pending state before this item begins, so that Undo in the catch block takes
        // back this item's work and not that of earlier ones. It stands outside the try, so an
        // error here goes to the caller.
        state->Flush();
        try {
            QVariantMap& p = rows.Pattern;
            p.insert(QStringLiteral("MANDAT"), CurrentMANDAT);
            // A new row needs an owner, a participant and a neutral reference, which the item does
            // not supply. For an existing row these columns are left out of p, apart from the case
            // without a resource below.
            if (local < 0) {
                number = NextDateNumber(MainConnector.Transaction, CurrentMANDAT);
                p.insert(QStringLiteral("SYSUSR"), ParticipantToken(user));
                p.insert(QStringLiteral("TERUSR"), user);
                p.insert(QStringLiteral("ACCUSR"), ParticipantToken(user));
                p.insert(QStringLiteral("REFTYP"), QStringLiteral("ALL"));
                p.insert(QStringLiteral("REFNUM"), -1);
                // 15 is just the fallback; a reminder that came with the item is kept.
                if (!p.contains(QStringLiteral("REMMIN")))
                    p.insert(QStringLiteral("REMMIN"), 15);
            } else {
                // Without a resource the appointment becomes the user's.
                const QVariantMap old = ReadDateRow(local, {QStringLiteral("TERUSR"), QStringLiteral("SYSUSR")});
                if (old.value(QStringLiteral("TERUSR")).toString().trimmed().isEmpty()) {
                    p.insert(QStringLiteral("TERUSR"), user);
                    // The user is appended to the participants, not put in their place: a list "A"
                    // becomes "A;" followed by the user's token. A user who is already in the list
                    // is not entered twice.
                    const QString tokens = old.value(QStringLiteral("SYSUSR")).toString();
                    if (!HasParticipant(tokens, user))
                        p.insert(QStringLiteral("SYSUSR"), tokens.isEmpty() ? ParticipantToken(user)
                                                                            : tokens + QLatin1Char(';') + ParticipantToken(user));
                }
                // The old occurrence rows go completely and are written anew from the item below.
                // This also removes occurrences the item no longer has, and means that occurrence
                // numbers change with each load.
                IBSQL::Exec(MainConnector.Transaction,
                            QStringLiteral("delete from T_CL00001 where MANDAT = :MANDAT and TERPAR = :TERNUM"),
                            {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("TERNUM"), local}});
            }
            p.insert(QStringLiteral("TERNUM"), number);
            // The last argument chooses between insert and update: true for a new appointment,
            // false for an existing one, which is found by MANDAT and TERNUM.
            WriteTableRow(QStringLiteral("T_CL00001"), p, {QStringLiteral("MANDAT"), QStringLiteral("TERNUM")}, local < 0);
            if (!rows.Exceptions.isEmpty()) {
                // Must come after the pattern is written: the read then gives the new values
                // together with those columns the item did not set, such as the participants of an
                // existing appointment.
                const QVariantMap copied = ReadDateRow(number, PatternCopied());
                // Each occurrence is a copy, completed step by step. Its own values win over the
                // pattern's; it then gets the pattern's SYSUTC, a number of its own and, in
                // TERPAR, the number of the pattern.
                for (QVariantMap x : rows.Exceptions) {
                    for (auto it = copied.cbegin(); it != copied.cend(); ++it)
                        if (!x.contains(it.key()))
                            x.insert(it.key(), it.value());
                    x.insert(QStringLiteral("SYSUTC"), p.value(QStringLiteral("SYSUTC")));
                    x.insert(QStringLiteral("TERNUM"), NextDateNumber(MainConnector.Transaction, CurrentMANDAT));
                    x.insert(QStringLiteral("TERPAR"), number);
                    WriteTableRow(QStringLiteral("T_CL00001"), x, {}, true);
                }
            }
            if (local < 0)
                state->InsertRow(number, pair); // commits the appointment with its pair
            else
                state->Flush();
        } catch (const EIBError& e) {
            // Undo comes before the message, so the failed work is not left open while the user
            // reads.
            state->Undo();
            ShowMessage(ItemErrorText(loadFailed, a.Start, a.Subject) + QStringLiteral("\n\n") + e.UserMessage());
            return false;
        }
        // Reached only after success. The entry carries the stamp in UTC and the private flag as
        // just written, so the rest of the run sees the new state and not the old one.
        state->Local.insert(number, {stamp.toUTC(), rows.Pattern.value(QStringLiteral("PRIVAT")).toString(), -1});
        return true;
    }

    QDate m_Start;
};

} // namespace

TEX_OutlookDate_Form::TEX_OutlookDate_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("EX_OutlookDate_Form"));
}

TEX_OutlookDate_Form::~TEX_OutlookDate_Form()
{
    // Clears the global pointer only if it refers to this object; destroying another instance
    // leaves it alone.
    if (EX_OutlookDate_Form == this)
        EX_OutlookDate_Form = nullptr;
}

QString TEX_OutlookDate_Form::ExchangeDate(IPimStore& ioStore, int iDirection, bool iNoPrivate, const QDate& iStartDate)
{
    // Everything up to and including 1 January 1900 becomes an invalid date and so switches the
    // limit off; 2 January 1900 is the first date that counts.
    const QDate start = iStartDate.isValid() && iStartDate > QDate(1900, 1, 1) ? iStartDate : QDate();
    TDateKind kind(start);
    const bool ran = RunGroupwareExchange(ioStore, kind, iDirection, iNoPrivate, Counts);
    // The scheduler may not be open. It is refreshed even when the run reports failure, before the
    // count text is built.
    if (UN_Scheduler_Form)
        UN_Scheduler_Form->UpdateScheduler();
    return ran ? ExchangeCountText(kind.Plural, iDirection, Counts) : QString();
}
