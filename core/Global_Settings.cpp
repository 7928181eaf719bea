/*
 * Carries the user's settings between an INI file and global variables. LoadSettings and
 * SaveSettings each open the store for themselves and address it by section and value name, so
 * both must spell a name alike for a value to survive a restart. ProductName is part of the file's
 * path and has to hold its final value before either runs; OtherApplications must already have its
 * entries, as its size sets how many are read or written.
 */
#include "core/Global_Settings.h"

#include "core/Globals.h"
#include "core/OtherApplications.h"
#include "core/Start.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

QString SettingStartWith = QStringLiteral("AC_ActualList");
bool SettingStartWithMail = false;
bool SettingMailDeleteAfterLoad = true;
bool SettingTAPIActive = false;
int SettingTAPIDeviceID = -1;

namespace {
// "Forms\Start_Form" + "StartWith" -> the key of the INI file.
QString Key(const QString& section, const QString& name)
{
    // QSettings separates groups with '/', so "Forms\Start_Form" and "StartWith" become
    // "Forms/Start_Form/StartWith".
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s + QLatin1Char('/') + name;
}

// Booleans are stored as "0"/"1"; any number other than 0 reads as true.
bool ReadBool(QSettings& reg, const QString& section, const QString& name, bool def)
{
    // The default stands in for a missing key only. Text that is no number, even "true", converts
    // to 0 and reads as false, whatever def says.
    const QVariant v = reg.value(Key(section, name));
    return v.isValid() ? v.toString().trimmed().toInt() != 0 : def;
}

int ReadInt(QSettings& reg, const QString& section, const QString& name, int def)
{
    // A missing key gives an empty text, which fails to convert just as "12x" does; both end in
    // def, while " 12 " reads as 12.
    bool ok = false;
    const int v = reg.value(Key(section, name)).toString().trimmed().toInt(&ok);
    return ok ? v : def;
}

QString ReadString(QSettings& reg, const QString& section, const QString& name, const QString& def = QString())
{
    return reg.value(Key(section, name), def).toString();
}

void Write(QSettings& reg, const QString& section, const QString& name, const QVariant& value)
{
    reg.setValue(Key(section, name), value);
}

void WriteBool(QSettings& reg, const QString& section, const QString& name, bool value)
{
    // Stored as digits because QSettings would write a bool as "true", which ReadBool takes for
    // false.
    Write(reg, section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Loading and saving share these names; changing one cuts off the values already stored under it.
const QString SectionStart = QStringLiteral("Forms\\Start_Form");
const QString SectionMail = QStringLiteral("Mail");
const QString SectionTAPI = QStringLiteral("TAPI");
const QString SectionOther = QStringLiteral("OtherApplication");
}

QString RegistryFileName()
{
    // The generic config location names no application, so ProductName serves twice, as folder and
    // as file: "kelmar_cm/kelmar_cm.ini".
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + ProductName
        + QLatin1Char('/') + ProductName + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> OpenRegistry()
{
    // The caller owns the store; destroying it writes out changes still pending.
    return std::make_unique<QSettings>(RegistryFileName(), QSettings::IniFormat);
}

void LoadSettings()
{
    auto reg = OpenRegistry();
    // Without a main window only the geometry is skipped; the other settings still load.
    if (Start_Form) {
        if (ReadBool(*reg, SectionStart, QStringLiteral("Maximized"), true)) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            // Set before maximizing, this becomes the size the window returns to: an available
            // area of 1920 x 1080 gives 1720 x 880.
            Start_Form->setGeometry(100, 100, area.width() - 200, area.height() - 200);
            Start_Form->setWindowState(Qt::WindowMaximized);
        } else {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            Start_Form->setWindowState(Qt::WindowNoState);
            // Each value falls back on its own, so a store holding only "Width" still yields a
            // complete rectangle.
            Start_Form->setGeometry(ReadInt(*reg, SectionStart, QStringLiteral("Left"), 100),
                                    ReadInt(*reg, SectionStart, QStringLiteral("Top"), 100),
                                    ReadInt(*reg, SectionStart, QStringLiteral("Width"), area.width() - 200),
                                    ReadInt(*reg, SectionStart, QStringLiteral("Height"), area.height() - 200));
        }
    }
    // The defaults from here on repeat the start values of the globals, so an empty store changes
    // none of them.
    SettingStartWith = ReadString(*reg, SectionStart, QStringLiteral("StartWith"), QStringLiteral("AC_ActualList"));
    SettingStartWithMail = ReadBool(*reg, SectionStart, QStringLiteral("StartWithMail"), false);
    SettingMailDeleteAfterLoad = ReadBool(*reg, SectionMail, QStringLiteral("DeleteAfterLoad"), true);
    SettingTAPIActive = ReadBool(*reg, SectionTAPI, QStringLiteral("Active"), false);
    SettingTAPIDeviceID = ReadInt(*reg, SectionTAPI, QStringLiteral("DeviceID"), -1);
    // Keys count from 1 and the list from 0: "Caption_1" belongs to OtherApplications[0]. A
    // missing key empties the field.
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        TOtherApplication& app = OtherApplications[n - 1];
        app.Caption = ReadString(*reg, SectionOther, QStringLiteral("Caption_%1").arg(n));
        app.Command = ReadString(*reg, SectionOther, QStringLiteral("Command_%1").arg(n));
        app.Parameter = ReadString(*reg, SectionOther, QStringLiteral("Parameter_%1").arg(n));
    }
}

void SaveSettings()
{
    auto reg = OpenRegistry();
    Write(*reg, SectionStart, QStringLiteral("StartWith"), SettingStartWith);
    WriteBool(*reg, SectionStart, QStringLiteral("StartWithMail"), SettingStartWithMail);
    WriteBool(*reg, SectionMail, QStringLiteral("DeleteAfterLoad"), SettingMailDeleteAfterLoad);
    WriteBool(*reg, SectionTAPI, QStringLiteral("Active"), SettingTAPIActive);
    Write(*reg, SectionTAPI, QStringLiteral("DeviceID"), SettingTAPIDeviceID);
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        const TOtherApplication& app = OtherApplications[n - 1];
        Write(*reg, SectionOther, QStringLiteral("Caption_%1").arg(n), app.Caption);
        Write(*reg, SectionOther, QStringLiteral("Command_%1").arg(n), app.Command);
        Write(*reg, SectionOther, QStringLiteral("Parameter_%1").arg(n), app.Parameter);
    }
    // Writes the file now and takes in changes another process made to it meanwhile.
    reg->sync();
}

void CheckVersionChange()
{
    if (QuitRequested)
        return;
    // The navigation bar keeps its design layout until its stored layout can
    // be restored; nothing else depends on the last login yet.
}
