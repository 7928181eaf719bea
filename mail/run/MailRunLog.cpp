/*
 * Keeps the lines of a send and receive run in two lists, one for progress and one for errors, and
 * mirrors both to an open status window and to files. StartMailLog has to come first: it empties
 * the lists and takes the stamp from which both file names are built. AddMailLogLines then
 * appends, shows and rewrites. The lists and the stamp are plain globals without a lock, so lines
 * are to be added from the thread that owns the window.
 */
#include "mail/run/MailRunLog.h"

#include "core/language/Global_Language.h"
#include "core/util/Globals.h"
#include "mail/run/EM_MailLog.h"
#include "platform/state/GlobalsReset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

bool MailRunStop = false;
bool MailLogWindowOpen = false;
QString TypedMailPassword;
QStringList MailLogLines;
QStringList MailErrorLines;

namespace {
QString iLogTimeString;

// QSaveFile writes to a temporary file and replaces the target only on commit, so a rewrite that
// fails halfway leaves the previous log readable.
void WriteLogFile(const QString& iFileName, const QStringList& iLines)
{
    QSaveFile f(iFileName);
    if (!f.open(QIODevice::WriteOnly))
        return; // an error while writing is ignored
    f.write("\xEF\xBB\xBF");
    for (const QString& line : iLines)
        f.write(line.toUtf8() + "\r\n");
    f.commit();
}
}

namespace MailRun {

QString LogTimeString(const QDateTime& iTime) { return iTime.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

// "MailLog_20260101_090000_Info.txt" shrinks to "20260101_090000", then to "20260101090000".
// Fourteen digits that form no real date pass the pattern but still give an invalid value, so
// callers must test isValid().
QDateTime LogFileTime(const QString& iFileName)
{
    QString rest = QFileInfo(iFileName).fileName();
    rest.remove(QStringLiteral("MailLog_")).remove(QStringLiteral("_Info.txt")).remove(QStringLiteral("_Error.txt"));
    rest.remove(QLatin1Char('_'));
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    if (!digits.match(rest).hasMatch())
        return {};
    return QDateTime::fromString(rest, QStringLiteral("yyyyMMddHHmmss"));
}

QString NowText()
{
    // One reading of the clock serves both halves, so date and time cannot fall on different sides
    // of midnight. Only the date follows the locale; the time has a fixed 24-hour pattern.
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
}

QString LogFolder() { return QDir(MailFolder).filePath(QStringLiteral("Log")); }

QString InfoFileName()
{
    return iLogTimeString.isEmpty() ? QString()
                                    : QDir(LogFolder()).filePath(QStringLiteral("MailLog_%1_Info.txt").arg(iLogTimeString));
}

QString ErrorFileName()
{
    return iLogTimeString.isEmpty() ? QString()
                                    : QDir(LogFolder()).filePath(QStringLiteral("MailLog_%1_Error.txt").arg(iLogTimeString));
}

void StartMailLog(const QDateTime& iNow)
{
    MailLogLines.clear();
    MailErrorLines.clear();
    // Taken before the folder check, so the run has its stamp even when no mail folder is set.
    iLogTimeString = LogTimeString(iNow);
    if (MailFolder.isEmpty())
        return;
    QDir dir(LogFolder());
    const QStringList files = dir.entryList({QStringLiteral("MailLog*.txt")}, QDir::Files);
    for (const QString& name : files) {
        const QDateTime stamp = LogFileTime(name);
        // A file exactly 86400 seconds old stays, and so does one stamped in the future, because
        // secsTo is negative then.
        if (stamp.isValid() && stamp.secsTo(iNow) > 24 * 3600)
            dir.remove(name);
    }
}

void AddMailLogLines(const QStringList& iLines, bool iError)
{
    (iError ? MailErrorLines : MailLogLines) << iLines;
    if (MailLogWindowOpen && EM_MailLog_Form)
        EM_MailLog_Form->ShowLogLines(MailLogLines, MailErrorLines);
    // The log folder is not created here: while it does not exist, the lines live only in the
    // lists and the window.
    if (!MailFolder.isEmpty() && !iLogTimeString.isEmpty() && QFileInfo(LogFolder()).isDir()) {
        WriteLogFile(InfoFileName(), MailLogLines);
        if (!MailErrorLines.isEmpty())
            WriteLogFile(ErrorFileName(), MailErrorLines);
    }
    // Handlers run inside this call, so globals such as MailRunStop may have changed by the time
    // it returns.
    QCoreApplication::processEvents();
}

QStringList ConnectionErrorLines(const QString& iHeading, int iDashes, const QString& iCAPTIO, const QString& iText)
{
    QString text = iText;
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return {TranslateText(iHeading), QString(iDashes, QLatin1Char('-')),
            TranslateText(QStringLiteral("Konto")) + QStringLiteral(": ") + iCAPTIO,
            TranslateText(QStringLiteral("Text")) + QStringLiteral(": ") + text, QString()};
}

} // namespace MailRun

namespace {
// Must stay below the globals it is given: within one source file they are initialised in order of
// definition.
const kc::platform::TStartValues MailRunLogStartValues(MailRunStop, MailLogWindowOpen, TypedMailPassword,
                                            MailLogLines, MailErrorLines, iLogTimeString);
void ResetMailRunLogGlobals() { MailRunLogStartValues.Restore(); }
const bool MailRunLogResetAdded = kc::platform::AddGlobalsReset("mail", &ResetMailRunLogGlobals);
}
