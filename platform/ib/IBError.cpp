#include "platform/ib/IBError.h"
#include "platform/state/Translate.h"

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

QString EIBError::UserMessage() const
{
    if (IsStringTruncation())
        return PlatformTr("Ein Text ist länger, als das Feld in der Datenbank erlaubt. "
                          "Ihre Eingaben bleiben erhalten; bitte kürzen Sie ihn.");
    if (HasCode(IBCodes::Cancelled))
        return PlatformTr("Der Vorgang wurde abgebrochen.");
    if (IsLockConflict())
        return PlatformTr("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                          "Ihre Eingaben bleiben erhalten; bitte versuchen Sie es später erneut.");
    return m_message;
}
