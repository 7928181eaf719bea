/*
 * Carries out the to-do part of the groupware exchange. ExchangeToDo builds a TToDoKind and gives
 * it to RunGroupwareExchange, which works through the overrides: Load and LoadNew store a task in
 * T_TD00001 through Write, and Fill turns a stored row into a task. One to-do is one row, so there
 * are no dependent rows to keep in step. The pairs and the local state belong to UN_Exchange_Form,
 * which must exist before a run.
 */
#include "sync/exchange/EX_OutlookToDo.h"

#include "core/language/Global_Language.h"
#include "core/language/Translation.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "organizer/todo/TD_ToDo.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_ToDoMapping.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimStore.h"

using namespace Exchange;
using namespace Pim;

TEX_OutlookToDo_Form* EX_OutlookToDo_Form = nullptr;

namespace {

// One column list serves both the select and the keys of the result, so names and values cannot
// drift apart. Without a matching row the map is empty, and value() gives invalid values.
QVariantMap ReadToDoRow(int aufnum)
{
    const QStringList& columns = ToDoColumns();
    const QList<QVariantList> rows = IBSQL::SelectRows(
        MainConnector.Transaction,
        QStringLiteral("select %1 from T_TD00001 where MANDAT = :MANDAT and AUFNUM = :AUFNUM").arg(columns.join(u',')),
        {{QStringLiteral("MANDAT"), CurrentMANDAT}, {QStringLiteral("AUFNUM"), aufnum}});
    QVariantMap values;
    if (!rows.isEmpty())
        for (int i = 0; i < columns.size(); ++i)
            values.insert(columns.at(i), rows.first().value(i));
    return values;
}

// Tells the general run what is special about tasks. PassOver and KeepHere are not overridden, so
// there is no date limit as there is for appointments.
class TToDoKind : public TGroupwareKind {
public:
    TToDoKind()
    {
        Folder = TPimFolder::Tasks;
        ItemKind = TPimItemKind::Task;
        Plural = QStringLiteral("Aufgaben");
        Texts = {QStringLiteral("Groupware, Aufgaben"), QStringLiteral("Datenbank, Aufgaben"),
                 QStringLiteral("Es gibt Aufgaben in der Groupware, die nicht in %s vorhanden sind."),
                 QStringLiteral("Fehler beim Zugriff auf Groupware Aufgaben"),
                 QStringLiteral("Diese Aufgaben in der Groupware sind vielleicht Kopien von Aufgaben, die %s schon mit "
                                "einem anderen Ordner oder Server abgleicht (etwa von vdirsyncer kopiert). Bitte nur "
                                "übernehmen, was keine Kopie ist. Solange nicht alle übernommen sind, werden die mit "
                                "dem anderen Ordner oder Server abgeglichenen Aufgaben nicht hierher übertragen, damit "
                                "nichts doppelt entsteht.")};
        // The second text column is unused, hence the empty names and the length 0. OrphanValues
        // therefore gives two values, the subject cut to the 100 characters set here and the
        // completed flag.
        Orphans = {QStringLiteral("AUFTXT"), QStringLiteral("Text"), 100, QString(), QString(), 0,
                   QStringLiteral("ISERLE"), QStringLiteral("Erledigt"), QStringLiteral("AUFSEL")};
    }

    void Open(const QString& iSYNTYP) override { UN_Exchange_Form->OpenToDo(iSYNTYP); }

    QVariantList OrphanValues(const TPimItem& iItem) const override
    {
        return {iItem.Task().Subject.left(100), iItem.Task().Complete ? QStringLiteral("T") : QStringLiteral("F")};
    }

    QString Title(const TPimItem& iItem) const override
    {
        const TPimTask& t = iItem.Task();
        // A task need not have a due date; the title then consists of the subject alone instead of
        // ending in an empty date.
        if (!t.DueDate.isValid())
            return QStringLiteral("„%1“").arg(t.Subject);
        return TranslateFormat(QStringLiteral("„%s“, fällig am %s"),
                               {t.Subject, t.DueDate.toString(QStringLiteral("dd.MM.yyyy"))});
    }

    bool Load(const TPimItem& iItem, int iLocal, const QDateTime& iStamp) override { return Write(iItem, iLocal, {}, iStamp); }
    bool LoadNew(const TPimItem& iItem, const TSyncRow& iPair, const QDateTime& iStamp) override
    {
        return Write(iItem, -1, iPair, iStamp);
    }

    // The last argument is true for an item without an EntryID and false for one that already has
    // it, so the mapping can treat the two differently.
    void Fill(TPimItem& ioItem, int iLocal) override
    {
        ToDoToTask(ReadToDoRow(iLocal), ioItem.Task(), ioItem.Sensitivity, ioItem.EntryID.isEmpty());
    }

    QString SaveFailedText(int iLocal) const override
    {
        const QVariantMap r = ReadToDoRow(iLocal);
        return ItemErrorText(TranslateText(QStringLiteral("Fehler beim Speichern in Groupware.")),
                             r.value(QStringLiteral("ERLDAT")).toDateTime(), r.value(QStringLiteral("AUFTXT")).toString());
    }

    int Review() override { return UN_Exchange_Form->DeleteToDo(TranslateText(QStringLiteral("in der Groupware"))); }

private:
    // The task into the to-do iLocal (-1: a new one with its pair, committed
    // together with it). A failure changes nothing and says why.
    bool Write(const TPimItem& item, int local, const TSyncRow& pair, const QDateTime& stamp)
    {
        TUN_Exchange_Form* state = UN_Exchange_Form;
        // The current date is passed in, so the mapping need not ask the clock itself.
        QVariantMap v = TaskToToDo(item, stamp, QDate::currentDate());
        v.insert(QStringLiteral("MANDAT"), CurrentMANDAT);
        // Sends out pending state first, so that a later Undo concerns this to-do alone. An error
        // here is outside the try and goes to the caller.
        state->Flush();
        int number = local;
        try {
            // Values the task does not supply are set for a new to-do only; an update leaves these
            // columns out of v, so the user's own entries stay. The reminder from the settings is
            // used only if the mapping gave none.
            if (local < 0) {
                number = NextToDoNumber(MainConnector.Transaction, CurrentMANDAT);
                v.insert(QStringLiteral("SYSUSR"), MainConnector.User);
                v.insert(QStringLiteral("ISHIDD"), QStringLiteral("F"));
                v.insert(QStringLiteral("ALLDAY"), QStringLiteral("T"));
                v.insert(QStringLiteral("REFTYP"), QStringLiteral("ALL"));
                v.insert(QStringLiteral("REFNUM"), -1);
                if (!v.contains(QStringLiteral("REMMIN")))
                    v.insert(QStringLiteral("REMMIN"), SettingReminderMinutes);
            }
            v.insert(QStringLiteral("AUFNUM"), number);
            // True in the last argument inserts, false updates the row found by MANDAT and AUFNUM,
            // so both must be in v by now.
            WriteTableRow(QStringLiteral("T_TD00001"), v, {QStringLiteral("MANDAT"), QStringLiteral("AUFNUM")}, local < 0);
            // A new to-do is completed by storing its pair; an existing one already has its pair
            // and needs just the flush.
            if (local < 0)
                state->InsertRow(number, pair);
            else
                state->Flush();
        } catch (const EIBError& e) {
            // Taken back before the message appears, so nothing stays open while the user reads
            // it. The false tells the caller that the task was not loaded.
            state->Undo();
            ShowMessage(ItemErrorText(TranslateText(QStringLiteral("Fehler beim Laden aus Groupware.")),
                                      QDateTime(item.Task().DueDate, QTime(0, 0)), item.Task().Subject)
                        + QStringLiteral("\n\n") + e.UserMessage());
            return false;
        }
        // Done only after success, so a failed write leaves the entry in Local as it was. The
        // stamp is kept in UTC.
        state->Local.insert(number, {stamp.toUTC(), v.value(QStringLiteral("PRIVAT")).toString(), -1});
        return true;
    }
};

} // namespace

TEX_OutlookToDo_Form::TEX_OutlookToDo_Form(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("EX_OutlookToDo_Form"));
}

TEX_OutlookToDo_Form::~TEX_OutlookToDo_Form()
{
    // Another instance may be the registered one; its pointer must survive the end of this object.
    if (EX_OutlookToDo_Form == this)
        EX_OutlookToDo_Form = nullptr;
}

QString TEX_OutlookToDo_Form::ExchangeToDo(IPimStore& ioStore, int iDirection, bool iNoPrivate)
{
    TToDoKind kind;
    // An empty text tells the caller that the run did not take place; a run without changes still
    // gives a count text.
    if (!RunGroupwareExchange(ioStore, kind, iDirection, iNoPrivate, Counts))
        return {};
    return ExchangeCountText(kind.Plural, iDirection, Counts);
}
