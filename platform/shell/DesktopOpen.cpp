/*
 * Hands file URLs to xdg-open and reports a failure in a message box. Installing registers one
 * shared opener object with QDesktopServices, which then calls its open slot. That slot starts the
 * launcher and returns at once, so failures arrive later through the process's signals on the
 * event loop.
 */
#include "platform/shell/DesktopOpen.h"

#include "platform/state/GlobalsReset.h"
#include "platform/state/Translate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Becomes null by itself when the application object deletes the opener, so the reset never
// deletes it twice and a later install makes a new one.
QPointer<TDesktopFileOpener> Opener;

void ShowOpenFailed(const QString& iPath)
{
    QMessageBox::information(QApplication::activeWindow(), PlatformTr(QStringLiteral("Information")),
                             DesktopOpenFailedText(iPath));
}

} // namespace

QString DesktopOpenFailedText(const QString& iPath)
{
    const QFileInfo info(iPath);
    if (info.isDir())
        return PlatformTr(QStringLiteral("Der Ordner \"%s\" kann nicht geöffnet werden: Auf diesem Rechner ist kein "
                                         "Programm für Ordner eingerichtet."))
            .replace(QStringLiteral("%s"), iPath);
    // suffix() is the part after the last dot: "a.tar.gz" is reported as "gz", while "README" has
    // none and gets the text without an ending.
    if (info.suffix().isEmpty())
        return PlatformTr(QStringLiteral("Die Datei kann nicht geöffnet werden: Für Dateien dieser Art ist auf diesem "
                                         "Rechner kein Programm eingerichtet."));
    return PlatformTr(QStringLiteral("Die Datei kann nicht geöffnet werden: Für Dateien mit der Endung \".%s\" ist "
                                     "auf diesem Rechner kein Programm eingerichtet."))
        .replace(QStringLiteral("%s"), info.suffix());
}

// The application object deletes it at the program's end: unregistered
// first, the desktop's registry does not complain about a handler that goes
// while still named.
TDesktopFileOpener::~TDesktopFileOpener() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

void TDesktopFileOpener::open(const QUrl& iUrl)
{
    const QString path = iUrl.toLocalFile();
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        ShowOpenFailed(path);
        return;
    }
    // Watched, not detached: its exit code says whether a program took the
    // file. Ended with ours, it leaves the program it started running.
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [process, path](int iExitCode, QProcess::ExitStatus iStatus) {
        process->deleteLater();
        if (iStatus == QProcess::NormalExit && iExitCode != 0)
            ShowOpenFailed(path);
    });
    connect(process, &QProcess::errorOccurred, this, [process, path](QProcess::ProcessError iError) {
        // A launcher that could not start emits no finished signal, so the process is deleted
        // here; after a crash, finished still comes and does it.
        if (iError != QProcess::FailedToStart)
            return;
        process->deleteLater();
        ShowOpenFailed(path);
    });
    process->start(launcher, {path});
}

void InstallDesktopFileOpener()
{
    if (!Opener)
        Opener = new TDesktopFileOpener(qApp);
    // The slot is looked up by this name at run time, so renaming it would still compile but break
    // the opening of files.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), Opener, "open");
}

namespace {
void ResetDesktopOpenGlobals()
{
    // The destructor unregisters the handler and the pointer turns null, so installing again
    // works.
    delete Opener;
}
const bool DesktopOpenResetAdded =
    kc::platform::AddGlobalsReset("platform", &ResetDesktopOpenGlobals, kc::platform::TResetKind::Objects);
} // namespace
