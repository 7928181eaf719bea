/*
 * Keeps the configured programs in one global array, moves them to and from the settings and turns
 * them into menu items and started processes. Reading fills the array that the menu list, the
 * menu's visibility and the start then use, so the settings have to be read before the menu is
 * updated. Entries are numbered from 1 outside the array, and a blank command marks an entry as
 * unset.
 */
#include "core/app/OtherApplications.h"
#include "core/CoreGlobals.h"

#include "core/util/Globals.h"
#include "core/app/Start.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

std::array<TOtherApplication, 50> OtherApplications;

namespace {
const QString SectionOther = QStringLiteral("OtherApplication");
}

void ReadOtherApplications(QSettings& reg)
{
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        TOtherApplication& app = OtherApplications[n - 1];
        app.Caption = ReadRegString(reg, SectionOther, QStringLiteral("Caption_%1").arg(n));
        app.Command = ReadRegString(reg, SectionOther, QStringLiteral("Command_%1").arg(n));
        app.Parameter = ReadRegString(reg, SectionOther, QStringLiteral("Parameter_%1").arg(n));
    }
}

void WriteOtherApplications(QSettings& reg)
{
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        const TOtherApplication& app = OtherApplications[n - 1];
        WriteRegString(reg, SectionOther, QStringLiteral("Caption_%1").arg(n), app.Caption);
        WriteRegString(reg, SectionOther, QStringLiteral("Command_%1").arg(n), app.Command);
        WriteRegString(reg, SectionOther, QStringLiteral("Parameter_%1").arg(n), app.Parameter);
    }
}

QList<TOtherApplicationItem> OtherApplicationMenuItems()
{
    QList<TOtherApplicationItem> items;
    for (int n = 1; n <= int(OtherApplications.size()); ++n) {
        const TOtherApplication& app = OtherApplications[n - 1];
        const QString command = app.Command.trimmed();
        if (command.isEmpty())
            continue;
        const QString caption = app.Caption.trimmed();
        // The item keeps the entry's own number: with entries 2 and 5 set, the items carry 2 and
        // 5, which StartOtherApplication turns back into positions 1 and 4.
        items.append({caption.isEmpty() ? command : caption, n});
    }
    return items;
}

void UpdateOtherApplicationMenu()
{
    if (Start_Form && Start_Form->MenuOtherApplication)
        Start_Form->MenuOtherApplication->menuAction()->setVisible(!OtherApplicationMenuItems().isEmpty());
}

void StartOtherApplication(int number)
{
    if (number < 1 || number > int(OtherApplications.size()))
        return;
    const TOtherApplication& app = OtherApplications[number - 1];
    const QString command = app.Command.trimmed();
    if (command.isEmpty())
        return;
    const QFileInfo file(command);
    // An executable file is taken as given; anything else is looked up in the search path, so a
    // bare program name works too.
    const QString program = file.isFile() && file.isExecutable() ? command : QStandardPaths::findExecutable(command);
    if (!program.isEmpty()) {
        // splitCommand keeps quoted parts together: -a "b c" gives the two arguments -a and b c.
        QProcess::startDetached(program, QProcess::splitCommand(app.Parameter));
        return;
    }
    // Documents, folders and web links open with the desktop's default program.
    QDesktopServices::openUrl(QUrl::fromUserInput(command, QString(), QUrl::AssumeLocalFile));
}

// --- start values ------------------------------------------------------------

namespace {
// Stands below the array because objects of one source file are initialised in the order of their
// definition.
const kc::platform::TStartValues OtherApplicationsStartValues(
    OtherApplications);
}

void kc::core::ResetOtherApplicationsGlobals() { OtherApplicationsStartValues.Restore(); }

namespace {
const bool OtherApplicationsResetAdded = kc::platform::AddGlobalsReset("core", &kc::core::ResetOtherApplicationsGlobals);
}
