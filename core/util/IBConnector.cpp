/*
 * Holds the program's two connection records and moves their non-secret values between memory and
 * the settings store. Reading and writing both use the section named by the record's
 * RegistrySection, so that field has to be set first; while it is empty they return and change
 * nothing. The password is neither read nor written here.
 */
#include "core/util/IBConnector.h"
#include "core/CoreGlobals.h"

#include "platform/registry/Registry.h"

#include <QSettings>

TIBConnector MainConnector;
TIBConnector ServerConnector;

bool IsSYSDBA(const QString& account)
{
    return account.trimmed().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

bool LoggedInAsSYSDBA() { return IsSYSDBA(MainConnector.User); }

// The non-secret values of a connection record in its section.
void ReadConnectionValues(TIBConnector& c)
{
    if (c.RegistrySection.isEmpty())
        return;
    auto reg = OpenRegistry();
    const QString& s = c.RegistrySection;
    // The defaults repeat the member initialisers of TIBConnector, so an empty section gives the
    // values of a fresh record.
    c.Protocol = ReadRegString(*reg, s, QStringLiteral("Protocol"), QStringLiteral("Local"));
    c.Server = ReadRegString(*reg, s, QStringLiteral("Server"));
    c.DatabaseName = ReadRegString(*reg, s, QStringLiteral("Database"));
    c.User = ReadRegString(*reg, s, QStringLiteral("User"), QStringLiteral("SYSDBA"));
    c.SavePass = ReadRegBool(*reg, s, QStringLiteral("SavePass"), false);
    c.MaxRecords = ReadRegInteger(*reg, s, QStringLiteral("MaxRecords"), 10000);
}

void WriteConnectionValues(const TIBConnector& c)
{
    if (c.RegistrySection.isEmpty())
        return;
    auto reg = OpenRegistry();
    const QString& s = c.RegistrySection;
    WriteRegString(*reg, s, QStringLiteral("Protocol"), c.Protocol);
    WriteRegString(*reg, s, QStringLiteral("Server"), c.Server);
    WriteRegString(*reg, s, QStringLiteral("Database"), c.DatabaseName);
    WriteRegString(*reg, s, QStringLiteral("User"), c.User);
    WriteRegBool(*reg, s, QStringLiteral("SavePass"), c.SavePass);
    // Writes into the block opened above, so it has to come before CloseRegistry.
    WriteConnectionMaxRecords(*reg, c);
    CloseRegistry(*reg);
}

void WriteConnectionMaxRecords(QSettings& reg, const TIBConnector& c)
{
    if (!c.RegistrySection.isEmpty())
        WriteRegInteger(reg, c.RegistrySection, QStringLiteral("MaxRecords"), c.MaxRecords);
}


// --- start values ------------------------------------------------------------

namespace {
// Has to stay below the two records: objects in one source file are initialised from top to
// bottom, and this one is built from both.
const kc::platform::TStartValues IBConnectorStartValues(
    MainConnector, ServerConnector);
}

void kc::core::ResetIBConnectorGlobals() { IBConnectorStartValues.Restore(); }

namespace {
const bool IBConnectorResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetIBConnectorGlobals);
}
