#pragma once
// The state and the log of the send and receive run: the run's guards, the
// lines of its log and error log, the log files in the mail folder's "Log"
// folder (one information file per run, an error file when there were
// errors, both rewritten after every line, UTF-8 with byte order mark) and
// the clean-up of log files older than a day. No password ever reaches a
// log line: the lines come from the run's own texts and the servers' replies.
#include <QDateTime>
#include <QString>
#include <QStringList>

// Whether a run is under way is the program-wide MailRunActive
// (core/util/Globals.h).
extern bool MailRunStop;       // "Stoppen" was pressed
extern bool MailLogWindowOpen; // the status window exists
extern QString TypedMailPassword; // the password typed into the last prompt
extern QStringList MailLogLines;
extern QStringList MailErrorLines;

namespace MailRun {

// The stamp of a run's log files: yyyyMMdd_hhmmss.
QString LogTimeString(const QDateTime& iTime);
// The moment a log file's name stands for ("MailLog_20260101_090000_Info.txt"),
// or an invalid value when the name holds no 14-digit stamp.
QDateTime LogFileTime(const QString& iFileName);
// "now" of the log lines: the short date and the long time of the locale.
QString NowText();
// The log folder: MailFolder/Log.
QString LogFolder();
// The log files of the current run (empty before the first run).
QString InfoFileName();
QString ErrorFileName();

// Empties the log lists, takes the run's stamp and deletes the log files
// older than one day (names that hold no date are left alone).
void StartMailLog(const QDateTime& iNow = QDateTime::currentDateTime());
// Appends the lines to the error log (iError) or the log, shows both in the
// status window when it is open, rewrites the files and lets the
// application process its pending events.
void AddMailLogLines(const QStringList& iLines, bool iError = false);
inline void AddMailLogLine(const QString& iLine, bool iError = false) { AddMailLogLines({iLine}, iError); }
// The five error lines of a failed connection: heading, dashes, account,
// text (leading blanks removed), empty line.
QStringList ConnectionErrorLines(const QString& iHeading, int iDashes, const QString& iCAPTIO, const QString& iText);

} // namespace MailRun
