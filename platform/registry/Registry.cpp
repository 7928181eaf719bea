/*
 * Keeps settings in an INI file and maps registry-style sections and names to its keys.
 * OpenRegistry hands out a block, the read and write functions work on it, and CloseRegistry or
 * the block's end writes it. Keys are built through RegistryGroup, so a full registry key and a
 * short section reach the same entry. SetRegistryPlace decides both the file and the root that is
 * cut off, so it has to run before the first block opens.
 */
#include "platform/registry/Registry.h"

#include "platform/forms/Guard.h"
#include "platform/state/Translate.h"
#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>
#include <stdexcept>

namespace {

// Pointers to the caller's strings, not copies: the strings must outlive every use of the store,
// and a changed text counts from the next call on. A block already open keeps its file.
const QString* g_productName = nullptr;
const QString* g_registryRoot = nullptr;

QString ProductFolderName()
{
    return g_productName ? *g_productName : QCoreApplication::applicationName();
}

// Writes what the store holds to its file and makes the file the user's
// alone; throws when the file cannot be written.
void WriteChecked(QSettings& reg)
{
    // QSettings writes at a time of its own choosing; sync forces the write now, so that the
    // status below tells how it went.
    reg.sync();
    if (reg.status() == QSettings::NoError)
        MakePrivateFile(reg.fileName());
    if (reg.status() == QSettings::AccessError)
        throw std::runtime_error(PlatformTr(QStringLiteral("Die Einstellungen konnten nicht in %s geschrieben werden."))
                                     .replace(QLatin1String("%s"), reg.fileName())
                                     .toStdString());
}

// One block of the store. The file is the user's alone: its folder is made
// private when the block opens, the file after each write (a write replaces
// the file).
class TRegistry : public QSettings {
public:
    TRegistry() : QSettings(RegistryFileName(), QSettings::IniFormat) {}
    ~TRegistry() override
    {
        // An exception leaving a destructor would end the program, so the commit runs guarded.
        if (!m_committed)
            RunGuarded([this] { Commit(); });
    }

    // Writes the block once; the block's end does not write or report again.
    void Commit()
    {
        // Set before the write, so that a commit that throws is not tried and reported again by
        // the destructor. Values set after a commit are left to QSettings' own write unless Commit
        // is called again.
        m_committed = true;
        WriteChecked(*this);
    }

private:
    bool m_committed = false;
};

} // namespace

void SetRegistryPlace(const QString* iProductName, const QString* iRegistryRoot)
{
    g_productName = iProductName;
    g_registryRoot = iRegistryRoot;
}

QString RegistryFileName()
{
    const QString product = ProductFolderName();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + product
        + QLatin1Char('/') + product + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> OpenRegistry()
{
    MakePrivateFolder(QFileInfo(RegistryFileName()).path());
    return std::make_unique<TRegistry>();
}

void CloseRegistry(QSettings& reg)
{
    // Commit rather than a bare write, so that the block remembers it and its end stays silent.
    if (auto* block = dynamic_cast<TRegistry*>(&reg))
        block->Commit();
    else
        WriteChecked(reg); // a store the caller opened itself
}

QString RegistryGroup(const QString& section)
{
    QString group = section;
    const QString root = g_registryRoot && !g_registryRoot->isEmpty() ? *g_registryRoot
                                                                      : QStringLiteral("Software\\") + ProductFolderName();
    // With the root "Software\App", the section "software\app\Forms\Start_Form" gives
    // "Forms/Start_Form" and the root itself gives an empty group. The backslash in the comparison
    // keeps "Software\App2\Forms" from losing its beginning.
    if (group.compare(root, Qt::CaseInsensitive) == 0)
        group.clear();
    else if (group.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive))
        group.remove(0, root.size() + 1);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "Forms\" and "Forms" must name the same group.
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

namespace {
QString Key(const QString& section, const QString& name)
{
    // An empty group puts the value at the top level of the file.
    const QString group = RegistryGroup(section);
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

// A value as the registry number it holds, or nothing.
std::optional<int> ReadNumber(QSettings& reg, const QString& section, const QString& name)
{
    // Going through text lets 1 and " 1 " read alike. A missing value, a text such as "abc" and a
    // number beyond int, such as 2147483648, all give nothing, and the callers then use their
    // default.
    bool ok = false;
    const int v = reg.value(Key(section, name)).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
}

bool ReadRegBool(QSettings& reg, const QString& section, const QString& name, bool def)
{
    const auto v = ReadNumber(reg, section, name);
    return v ? *v != 0 : def;
}

int ReadRegInteger(QSettings& reg, const QString& section, const QString& name, int def)
{
    return ReadNumber(reg, section, name).value_or(def);
}

QString ReadRegString(QSettings& reg, const QString& section, const QString& name, const QString& def)
{
    const QVariant v = reg.value(Key(section, name));
    // Only a missing value gives the default; a stored empty text comes back empty.
    if (!v.isValid())
        return def;
    // A hand-edited value with unquoted commas reads as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

std::uint32_t ReadRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t def)
{
    const auto v = ReadNumber(reg, section, name);
    return v ? std::uint32_t(*v) : def;
}

void WriteRegBool(QSettings& reg, const QString& section, const QString& name, bool value)
{
    // A bool given to QSettings directly would be stored as "true" or "false", which ReadNumber
    // cannot read.
    reg.setValue(Key(section, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteRegInteger(QSettings& reg, const QString& section, const QString& name, int value)
{
    reg.setValue(Key(section, name), value);
}

void WriteRegString(QSettings& reg, const QString& section, const QString& name, const QString& value)
{
    reg.setValue(Key(section, name), value);
}

void WriteRegColor(QSettings& reg, const QString& section, const QString& name, std::uint32_t value)
{
    // The cast keeps all 32 bits: $FF000005 is stored as -16777211, and ReadRegColor turns it
    // back. Written unsigned, it would exceed int and read as the default.
    WriteRegInteger(reg, section, name, int(value));
}

bool RegValueExists(QSettings& reg, const QString& section, const QString& name)
{
    return reg.contains(Key(section, name));
}

void DeleteRegValue(QSettings& reg, const QString& section, const QString& name)
{
    reg.remove(Key(section, name));
}

void EraseRegSection(QSettings& reg, const QString& section)
{
    const QString group = RegistryGroup(section);
    // QSettings takes an empty key in remove as everything, so a section equal to the root would
    // otherwise clear the whole store.
    if (!group.isEmpty())
        reg.remove(group);
}
