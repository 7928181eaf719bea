// The run's log files: the names of a run, the clean-up of files older than
// a day at the next start (names without a stamp stay), and what a log call
// writes.
#include "support/TestMain.h"

#include "core/util/Globals.h"
#include "mail/run/MailRunLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Drives the MailRun log calls against a temporary folder and compares file names, raw bytes and
// the lines kept in memory. Both tests point the global MailFolder at a fresh directory and create
// its Log folder first, then call StartMailLog with a fixed time. That time fixes both the names
// of the run's files and the age limit for the clean-up, so no result depends on the clock.
class TestMailRunLog : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void oldLogFilesGoAtTheNextStart_data();
    void oldLogFilesGoAtTheNextStart();
    void logCallRewritesTheRunsFiles();
};

void TestMailRunLog::oldLogFilesGoAtTheNextStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    // The run starts on 13.12.2026 at 10:00:00.
    QTest::newRow("25 hours old") << "MailLog_20261212_090000_Info.txt" << true;
    // With the start at 10:00 on the 13th, the limit is 10:00 on the 12th: 09:00 lies before it,
    // 11:00 after it.
    QTest::newRow("23 hours old") << "MailLog_20261212_110000_Error.txt" << false;
    QTest::newRow("first run of last year") << "MailLog_20250101_000001_Info.txt" << true;
    QTest::newRow("no stamp") << "MailLog_kaputt.txt" << false;
    // The date part has seven digits instead of eight, so the name doesn't count as stamped and
    // the file stays, old as it looks.
    QTest::newRow("13 digits") << "MailLog_2025010_000000_Info.txt" << false;
    // The stamp is valid and years old, so only the missing MailLog_ prefix keeps this file.
    QTest::newRow("another file") << "Notiz_20200101_000000.txt" << false;
}

void TestMailRunLog::oldLogFilesGoAtTheNextStart()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    MailFolder = dir.path();
    QVERIFY(QDir(dir.path()).mkpath("Log"));
    const QString path = QDir(MailRun::LogFolder()).filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An empty file is enough. It was created just now, so a deletion can only come from the stamp
    // in its name.
    f.close();
    MailRun::StartMailLog(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    QCOMPARE(!QFile::exists(path), deleted);
}

void TestMailRunLog::logCallRewritesTheRunsFiles()
{
    QTemporaryDir dir;
    MailFolder = dir.path();
    QVERIFY(QDir(dir.path()).mkpath("Log"));
    MailRun::StartMailLog(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    QCOMPARE(QFileInfo(MailRun::InfoFileName()).fileName(), QString("MailLog_20261213_090507_Info.txt"));
    MailRun::AddMailLogLine("*** Start ***");
    // The error file appears with the first error line, not at the start of the run.
    QVERIFY(!QFile::exists(MailRun::ErrorFileName()));
    MailRun::AddMailLogLines(MailRun::ConnectionErrorLines("Fehler bei der Anmeldung (Postausgang)", 38, "Büro",
                                                           "  Verbindung zu x fehlgeschlagen"),
                             true);
    MailRun::AddMailLogLine("Ümlaut");
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The byte order mark stands once at the start, and the error lines added in between are not
    // in the info file.
    QCOMPARE(read(MailRun::InfoFileName()), QByteArray("\xEF\xBB\xBF*** Start ***\r\nÜmlaut\r\n"));
    // The length 38 gives 38 dashes, as many as the title has characters, and the text loses its
    // leading blanks.
    QCOMPARE(read(MailRun::ErrorFileName()),
             QByteArray("\xEF\xBB\xBF" "Fehler bei der Anmeldung (Postausgang)\r\n" + QByteArray(38, '-') +
                        "\r\nKonto: Büro\r\nText: Verbindung zu x fehlgeschlagen\r\n\r\n"));
    // Without the log folder nothing is written, and nothing fails.
    QVERIFY(QDir(MailRun::LogFolder()).removeRecursively());
    MailRun::AddMailLogLine("weiter");
    // The three are the start line, "Ümlaut" and "weiter": a line is kept in memory even when no
    // file can take it, and error lines aren't counted here.
    QCOMPARE(MailLogLines.size(), 3);
}

KC_TEST_MAIN(TestMailRunLog)
#include "tst_mailrunlog.moc"
