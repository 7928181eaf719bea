/*
 * Holds the rules the stores and their callers share: which kind of item a folder takes, how an
 * entry ID becomes a readable name, how content is hashed and which time a save carries. An item
 * has room for all three kinds of values, and its accessors go through CheckKind, so a wrong one
 * throws instead of handing out empty values. Add makes the same check against the folder. The
 * time zone is kept here as shared state, and a registered reset puts it back to its start value.
 */
#include "sync/pim/PimStore.h"

#include "core/language/Global_Language.h"
#include "platform/state/GlobalsReset.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <QUrl>

namespace Pim {

TPimItemKind FolderItemKind(TPimFolder iFolder)
{
    switch (iFolder) {
    case TPimFolder::Calendar:
        return TPimItemKind::Appointment;
    case TPimFolder::Tasks:
        return TPimItemKind::Task;
    case TPimFolder::Contacts:
        break;
    }
    return TPimItemKind::Contact;
}

QString PimItemMissingText() { return TranslateText(QStringLiteral("Der Eintrag ist nicht mehr vorhanden.")); }

QString PimWrongKindText()
{
    return TranslateText(QStringLiteral("Der Eintrag ist nicht von der Art, die der Ordner enthält."));
}

// Searches the upper-cased rule for fixed pieces of text instead of parsing it.
// FREQ=MONTHLY;BYDAY=2TU gives olRecursMonthNth, FREQ=MONTHLY;BYMONTHDAY=5 gives olRecursMonthly,
// as BYMONTHDAY= does not contain BYDAY=. A weekly rule, an empty one and one with another
// frequency end at olRecursWeekly.
TPimRecurrenceType TPimAppointment::RecurrenceType() const
{
    const QString rule = RecurrenceRule.toUpper();
    const bool byWeekDay = rule.contains(QLatin1String("BYDAY="));
    if (rule.contains(QLatin1String("FREQ=DAILY")))
        return olRecursDaily;
    if (rule.contains(QLatin1String("FREQ=MONTHLY")))
        return byWeekDay ? olRecursMonthNth : olRecursMonthly;
    if (rule.contains(QLatin1String("FREQ=YEARLY")))
        return byWeekDay ? olRecursYearNth : olRecursYearly;
    return olRecursWeekly;
}

QString TPimItem::Name() const { return ItemName(EntryID); }

// Trailing slashes go first, otherwise the last part would be empty. Decoding comes last, so that
// an encoded slash does not split the name: /cal/a%20b.ics/ gives "a b.ics". An ID without a slash
// is used whole.
QString ItemName(const QString& iEntryID)
{
    QString name = iEntryID;
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return QUrl::fromPercentEncoding(name.toUtf8());
}

QString ContentTag(const QByteArray& iText)
{
    return QString::fromLatin1(QCryptographicHash::hash(iText, QCryptographicHash::Sha1).toHex());
}

void TPimItem::CheckKind(TPimItemKind iKind) const
{
    if (m_Kind != iKind)
        throw EPimWrongKind(PimWrongKindText().toStdString());
}

TPimContact& TPimItem::Contact()
{
    CheckKind(TPimItemKind::Contact);
    return m_Contact;
}
const TPimContact& TPimItem::Contact() const
{
    CheckKind(TPimItemKind::Contact);
    return m_Contact;
}
TPimAppointment& TPimItem::Appointment()
{
    CheckKind(TPimItemKind::Appointment);
    return m_Appointment;
}
const TPimAppointment& TPimItem::Appointment() const
{
    CheckKind(TPimItemKind::Appointment);
    return m_Appointment;
}
TPimTask& TPimItem::Task()
{
    CheckKind(TPimItemKind::Task);
    return m_Task;
}
const TPimTask& TPimItem::Task() const
{
    CheckKind(TPimItemKind::Task);
    return m_Task;
}

TPimItem IPimStore::Add(TPimFolder iFolder, TPimItemKind iKind) const
{
    if (FolderItemKind(iFolder) != iKind)
        throw EPimWrongKind(PimWrongKindText().toStdString());
    return TPimItem(iFolder, iKind);
}

namespace {
QByteArray TimeZoneName = QByteArrayLiteral("Europe/Berlin");
void ResetPimGlobals() { TimeZoneName = QByteArrayLiteral("Europe/Berlin"); }
const bool PimResetAdded = kc::platform::AddGlobalsReset("sync", &ResetPimGlobals);
} // namespace

QByteArray PimTimeZone()
{
    (void)PimResetAdded;
    return TimeZoneName;
}

void SetPimTimeZone(const QByteArray& iZone)
{
    // An unknown or empty zone selects Europe/Berlin; the zone set before is not kept.
    TimeZoneName = QTimeZone(iZone.trimmed()).isValid() ? iZone.trimmed() : QByteArrayLiteral("Europe/Berlin");
}

QDateTime NextModificationTime(const QDateTime& iPrevious)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // Two writes within one second: the second a second later. A time
    // further ahead is another clock's (a local time written as UTC, a
    // clock running ahead) and is not carried on: the write happens now.
    if (iPrevious.isValid()) {
        // With the clock at 10:00:05, a previous time of 10:00:05 gives 10:00:06 and one of
        // 10:00:06 gives 10:00:07. A previous time in the past makes the difference negative and
        // the clock's time is used.
        const qint64 ahead = now.secsTo(iPrevious.toUTC());
        if (ahead >= 0 && ahead <= 1)
            return iPrevious.toUTC().addSecs(1);
    }
    return now;
}

} // namespace Pim
