#include "platform/ib/IBError.h"
#include "platform/ib/IBRule.h"
#include "platform/state/Translate.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

EIBError::EIBError(const QString& message, int sqlCode, long gdsCode, std::vector<long> codes)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlCode(sqlCode),
      m_gdsCode(gdsCode), m_codes(std::move(codes))
{
    if (m_codes.empty() && gdsCode)
        m_codes.push_back(gdsCode);
}

bool EIBError::HasCode(long code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

bool EIBError::IsLockConflict() const
{
    return HasCode(IBCodes::LockConflict) || HasCode(IBCodes::UpdateConflict) || HasCode(IBCodes::Deadlock);
}

bool EIBError::IsHeldElsewhere() const
{
    if (IsLockConflict())
        return true;
    if (!HasCode(IBCodes::UserException))
        return false;
    // The engine's lines: "exception <number>", then the exception's name.
    const QStringList lines = m_message.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("exception ")))
            return lines.at(i + 1).trimmed().compare(QLatin1String("E_PJ00033"), Qt::CaseInsensitive) == 0;
    return false;
}

bool EIBError::IsUniqueViolation() const
{
    return HasCode(IBCodes::UniqueKey) || HasCode(IBCodes::NoDup);
}

bool EIBError::IsStringTruncation() const { return HasCode(IBCodes::StringTruncation); }

bool EIBError::IsNumericOverflow() const
{
    return HasCode(IBCodes::IntegerOverflow) || HasCode(IBCodes::NumericOutOfRange);
}

bool EIBError::IsConnectionLost() const
{
    for (long code : {IBCodes::NetReadError, IBCodes::NetWriteError, IBCodes::ConnectionLost,
                      IBCodes::LostDbConnection, IBCodes::AttachmentShutdown, IBCodes::Shutdown})
        if (HasCode(code))
            return true;
    return false;
}

bool EIBError::IsNoPrivilege() const { return HasCode(IBCodes::NoPrivilege); }

QString EIBError::RuleName() const
{
    if (!HasCode(IBCodes::CheckConstraint))
        return {};
    // "Operation violates CHECK constraint <name> on view or table <table>"
    static const QLatin1String marker("CHECK constraint ");
    const qsizetype at = m_message.indexOf(marker);
    if (at < 0)
        return {};
    const QString rest = m_message.mid(at + marker.size());
    return rest.section(QLatin1Char(' '), 0, 0).trimmed();
}

namespace {

// The line of the rule's exception at iOffset after "exception <number>":
// the engine's lines are that, the exception's name, its text, then where
// it was raised.
QString RuleLine(const EIBError& iError, int iOffset)
{
    if (!iError.HasCode(IBCodes::UserException))
        return {};
    const QStringList lines = iError.Message().split(QLatin1Char('\n'));
    for (int i = 0; i + 2 < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("exception ")))
            return lines.at(i + iOffset).trimmed();
    return {};
}

} // namespace

QString IBRule::Text(const EIBError& iError) { return RuleLine(iError, 2); }

QString IBRule::Name(const EIBError& iError)
{
    // (The name stands as the engine writes it, after a dash.)
    QString name = RuleLine(iError, 1);
    if (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return name.trimmed();
}

namespace {

// How a rule (CHECK constraint) of the database limits its field: to yes or
// no, to a range, to no negative value, to the values of the window's
// choice, or as its own sentence says.
enum class TCheckKind { Flag, Range, NotNegative, Choice, Sentence };

struct TCheckText {
    const char* Rule;
    TCheckKind Kind;
    const char* Caption; // the field as the windows name it (Sentence: the sentence)
    int Low = 0;
    int High = 0;
};

// Every rule of the database by its name, with the field's caption.
const TCheckText CheckTexts[] = {
    // To-dos and their external participants.
    {"C_TD00001_ACCEPT", TCheckKind::Flag, "Akzeptiert"},
    {"C_TD00001_ISHIDD", TCheckKind::Flag, "Erst zeigen wenn fällig (im Kalender)"},
    {"C_TD00001_ISERLE", TCheckKind::Flag, "Erledigt"},
    {"C_TD00001_PRIVAT", TCheckKind::Flag, "Privat"},
    {"C_TD00001_ALLDAY", TCheckKind::Flag, "Ganztägig"},
    {"C_TD00001_REMACT", TCheckKind::Flag, "Erinnerung aktiv"},
    {"C_TD00001_PRIORI", TCheckKind::Choice, "Priorität"},
    {"C_TD00001_ERLPZT", TCheckKind::Range, "Erledigt in %", 0, 100},
    {"C_TD00001_VORWAR", TCheckKind::Range, "Vorwarnung in Tagen", 0, 9999},
    {"C_TD00001_BEWERT", TCheckKind::NotNegative, "Bewertung"},
    {"C_TD00002_PRIVAT", TCheckKind::Flag, "Privat"},
    // Projects and their elements.
    {"C_PJ00001_STATUS", TCheckKind::Choice, "Status"},
    {"C_PJ00003_ISERLE", TCheckKind::Flag, "Erledigt"},
    {"C_PJ00003_ONLWOR", TCheckKind::Flag, "Nur Arbeitstage"},
    {"C_PJ00003_DAUTAG", TCheckKind::Range, "Dauer in Tagen", 0, 9999},
    {"C_PJ00003_VORWAR", TCheckKind::Range, "Vorwarnung in Tagen", 0, 9999},
    // Web pages and their hits.
    {"C_IN00001_ISACTI", TCheckKind::Flag, "Aktiv"},
    {"C_IN00010_COUNTS", TCheckKind::Sentence, "Die Seitenaufrufe einer Stunde dürfen nicht negativ sein."},
    // The pairs of the groupware exchange.
    {"C_EX00001_SYNEDI", TCheckKind::Flag, "Im Abgleich bearbeitet"},
    {"C_EX00001_SYNNEW", TCheckKind::Flag, "Im Abgleich neu"},
    {"C_EX00010_SYNEDI", TCheckKind::Flag, "Im Abgleich bearbeitet"},
    {"C_EX00010_SYNNEW", TCheckKind::Flag, "Im Abgleich neu"},
    {"C_EX00020_SYNEDI", TCheckKind::Flag, "Im Abgleich bearbeitet"},
    {"C_EX00020_SYNNEW", TCheckKind::Flag, "Im Abgleich neu"},
    // Products and plans.
    {"C_AR00001_ISACTI", TCheckKind::Flag, "Aktiv"},
    {"C_FI00001_ISACTI", TCheckKind::Flag, "Aktiv"},
    {"C_FI00010_METFIX", TCheckKind::Flag, "Fixiert"},
    {"C_FI00020_METFIX", TCheckKind::Flag, "Fixiert"},
    {"C_FI00030_METFIX", TCheckKind::Flag, "Fixiert"},
    // Appointments.
    {"C_CL00001_PRIVAT", TCheckKind::Flag, "Privat"},
    {"C_CL00001_STATUS", TCheckKind::Choice, "Status"},
    {"C_CL00001_BEWERT", TCheckKind::Range, "Bewertung", 0, 5},
    {"C_CL00001_SPZTER", TCheckKind::Sentence,
     "Ein besonderer Termin ist nur ein Feiertag, ein Geburtstag oder eine Aufgabe."},
    {"C_CL00001_REFTYP", TCheckKind::Sentence,
     "Ein Termin bezieht sich nur auf einen Kontakt, ein Projekt, ein Angebot oder eine Rechnung."},
    // Documents, calculations, texts and collections.
    {"C_DK00001_DOKTYP", TCheckKind::Choice, "Typ"},
    {"C_DK00001_PRIORI", TCheckKind::Choice, "Priorität"},
    {"C_DK00001_VERTRA", TCheckKind::Flag, "Vertraulich"},
    {"C_DK00001_BEWERT", TCheckKind::NotNegative, "Bewertung"},
    {"C_KA00001_PRIORI", TCheckKind::Choice, "Priorität"},
    {"C_KA00001_ISVORL", TCheckKind::Flag, "Vorlage"},
    {"C_KA00001_VERTRA", TCheckKind::Flag, "Vertraulich"},
    {"C_KA00001_BEWERT", TCheckKind::NotNegative, "Bewertung"},
    {"C_TX00001_PRIORI", TCheckKind::Choice, "Priorität"},
    {"C_TX00001_ISVORL", TCheckKind::Flag, "Vorlage"},
    {"C_TX00001_VERTRA", TCheckKind::Flag, "Vertraulich"},
    {"C_TX00001_BEWERT", TCheckKind::NotNegative, "Bewertung"},
    {"C_FL00001_STATUS", TCheckKind::Choice, "Status"},
    {"C_FL00001_ISACTI", TCheckKind::Flag, "Aktiv"},
    {"C_FL00001_VERTRA", TCheckKind::Flag, "Vertraulich"},
    {"C_FL00001_BEWERT", TCheckKind::NotNegative, "Bewertung"},
    // Attendance (the grid names the field itself before it stores a day).
    {"C_TI00001_HOURS", TCheckKind::Sentence,
     "Abzug, Urlaub, Krankheit, Weiterbildung und Sonstiges müssen je zwischen 0 und 24 Stunden liegen."},
};

// The German sentence of a rule of the database; empty for a rule it does
// not know (another application's).
QString CheckText(const QString& iRule)
{
    for (const TCheckText& c : CheckTexts) {
        if (iRule.compare(QLatin1String(c.Rule), Qt::CaseInsensitive) != 0)
            continue;
        const QString caption = PlatformTr(QString::fromUtf8(c.Caption));
        switch (c.Kind) {
        case TCheckKind::Flag:
            return PlatformTr(QStringLiteral("Für \"%1\" ist nur ja oder nein zulässig.")).arg(caption);
        case TCheckKind::Range:
            return PlatformTr(QStringLiteral("\"%1\" muss zwischen %2 und %3 liegen."))
                .arg(caption, QLocale().toString(c.Low), QLocale().toString(c.High));
        case TCheckKind::NotNegative:
            return PlatformTr(QStringLiteral("\"%1\" darf nicht negativ sein.")).arg(caption);
        case TCheckKind::Choice:
            return PlatformTr(QStringLiteral("Für \"%1\" ist nur ein Wert der Auswahlliste zulässig.")).arg(caption);
        case TCheckKind::Sentence:
            return caption;
        }
    }
    return {};
}

// The log-in's failures beside isc_login.
constexpr long LoginError = 335545106L;  // isc_login_error
constexpr long WireCrypt = 335545064L;   // isc_wirecrypt_incompatible
constexpr long NoWireCrypt = 335545065L; // isc_miss_wirecrypt
} // namespace

// Besides the conflicts of concurrent work, a refused or failed log-in says
// what happened and what to do (the engine's own texts are English).
QString EIBError::UserMessage() const
{
    if (IsStringTruncation())
        return PlatformTr("Ein Text ist länger, als das Feld in der Datenbank erlaubt. "
                          "Ihre Eingaben bleiben erhalten; bitte kürzen Sie ihn.");
    if (IsNumericOverflow())
        return PlatformTr("Eine Zahl oder ein aus ihr berechneter Betrag ist größer, als das Feld in der Datenbank "
                          "erlaubt. Ihre Eingaben bleiben erhalten; bitte geben Sie eine kleinere Zahl ein.");
    if (HasCode(IBCodes::Cancelled))
        return PlatformTr("Der Vorgang wurde abgebrochen.");
    if (IsLockConflict())
        return PlatformTr("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                          "Ihre Eingaben bleiben erhalten; bitte versuchen Sie es später erneut.");
    if (HasCode(IBCodes::LoginFailed))
        return PlatformTr("Der Datenbankserver hat die Anmeldung abgelehnt: Benutzername oder Passwort sind falsch. "
                          "Bitte prüfen Sie beides (auch Groß- und Kleinschreibung) und melden Sie sich erneut an.");
    if (HasCode(LoginError) || HasCode(WireCrypt) || HasCode(NoWireCrypt))
        return PlatformTr("Die Anmeldung am Datenbankserver ist gescheitert: Der Server lässt diese Art der Anmeldung "
                          "nicht zu. Bitte wenden Sie sich an Ihren Systemverwalter (Einstellungen des "
                          "Firebird-Servers).");
    if (IsConnectionLost())
        return PlatformTr("Die Verbindung zur Datenbank ist unterbrochen (der Datenbankserver wurde vielleicht neu "
                          "gestartet). Was in diesem Fenster noch nicht gespeichert war, kann nicht mehr gespeichert "
                          "werden. Bitte schließen Sie das Fenster und starten Sie das Programm neu.");
    if (IsNoPrivilege())
        return PlatformTr("Sie haben keine Berechtigung.");
    if (HasCode(IBCodes::NetworkError) || HasCode(IBCodes::Unavailable))
        return PlatformTr("Der Datenbankserver ist nicht erreichbar. Bitte prüfen Sie den Servernamen, die "
                          "Netzwerkverbindung und ob der Firebird-Server läuft, und versuchen Sie es erneut.");
    // An exception of the database's own procedures and triggers carries
    // its text in German (refused values, the lock date): that text alone,
    // without the exception's number, name and the place it was raised.
    if (const QString text = IBRule::Text(*this); !text.isEmpty())
        return text;
    // A row that breaks one of the database's rules: the rule's sentence,
    // which names the field and what it takes; a rule of another
    // application by its name (the engine's own text is English).
    if (HasCode(IBCodes::CheckConstraint)) {
        const QString name = RuleName();
        if (const QString sentence = CheckText(name); !sentence.isEmpty())
            return sentence;
        const QString text =
            PlatformTr("Ein Wert ist für dieses Feld nicht zulässig (eine Prüfregel der Datenbank lehnt ihn ab).");
        return name.isEmpty() ? text : text + QLatin1Char(' ') + PlatformTr(QStringLiteral("Prüfregel:")) + QLatin1Char(' ') + name;
    }
    if (HasCode(IBCodes::NotValid))
        return PlatformTr("Ein Pflichtfeld ist leer oder ein Wert ist für sein Feld nicht gültig.");
    return m_message;
}
