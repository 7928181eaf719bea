#include "platform/ib/IBError.h"
#include "platform/ib/IBRule.h"
#include "platform/state/Translate.h"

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

QString IBRule::Text(const EIBError& iError)
{
    if (!iError.HasCode(IBCodes::UserException))
        return {};
    // The engine's lines: "exception <number>", the exception's name, its
    // text, then where it was raised.
    const QStringList lines = iError.Message().split(QLatin1Char('\n'));
    for (int i = 0; i + 2 < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String("exception ")))
            return lines.at(i + 2).trimmed();
    return {};
}

namespace {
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
    // A row that breaks one of the database's rules: what happened in German,
    // with the rule's name where the engine gives it (its own text is
    // English).
    if (HasCode(IBCodes::CheckConstraint)) {
        const QString text =
            PlatformTr("Ein Wert ist für dieses Feld nicht zulässig (eine Prüfregel der Datenbank lehnt ihn ab).");
        const QString name = RuleName();
        return name.isEmpty() ? text : text + QLatin1Char(' ') + PlatformTr(QStringLiteral("Prüfregel:")) + QLatin1Char(' ') + name;
    }
    if (HasCode(IBCodes::NotValid))
        return PlatformTr("Ein Pflichtfeld ist leer oder ein Wert ist für sein Feld nicht gültig.");
    return m_message;
}
