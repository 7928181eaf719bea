/*
 * Turns the lines of a text file into appointments marked 'FEI' and deletes such appointments
 * again. ImportHolidays reads the file twice, first only to find read errors and then to insert,
 * with all inserts in one unit of work that is committed at the end. Its THolidayResult carries
 * the counters or the error text, and HolidayResultText makes the closing message from it. The
 * participant token written to SYSUSR ties the steps together: it decides which holidays count as
 * known and which ones the deletion may take.
 */
#include "sync/import/EX_HolidayWork.h"

#include "core/language/Global_Language.h"
#include "organizer/calendar/CL_Date.h"
#include "platform/ib/FieldValues.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBError.h"
#include "platform/ib/IBSQL.h"
#include "platform/ib/IBUnitOfWork.h"
#include "platform/scheduler/SchedulerEvent.h"
#include "sync/import/EX_TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace Exchange {

int HolidayColor(const QString& iName)
{
    // Red sits in the lowest byte: yellow (255, 255, 0) gives 0 * 65536 + 255 * 256 + 255 = 65535.
    const auto rgb = [](int r, int g, int b) { return b * 65536 + g * 256 + r; };
    const QString name = iName.trimmed().toLower();
    if (name == QLatin1String("white"))
        return rgb(255, 255, 255);
    if (name == QLatin1String("lightred"))
        return rgb(255, 51, 51);
    if (name == QLatin1String("yellow"))
        return rgb(255, 255, 0);
    if (name == QLatin1String("blue"))
        return rgb(166, 202, 240);
    // Also reached for "red" itself, which needs no test of its own.
    return rgb(255, 0, 0);
}

THolidayResult ImportHolidays(IBTransaction* iTransaction, int iMANDAT, const QString& iUser, const QString& iFileName,
                              const std::function<void(int)>& iProgress)
{
    THolidayResult result;
    const QString nothing = TranslateText(QStringLiteral("Es wurde nichts importiert."));
    QFile file(iFileName);
    if (!QFileInfo::exists(iFileName) || !file.open(QIODevice::ReadOnly)) {
        result.Message = TranslateFormatValue(QStringLiteral("Datei \"%s\" nicht gefunden."), iFileName);
        return result;
    }
    try {
        // Read once first: a file that cannot be read changes nothing.
        {
            TTextFileReader check(&file, '\t', TTextEncoding::Automatic, false);
            QStringList f;
            while (check.Next(f)) {
            }
        }
        // The check has read to the end; without going back the second reader would find no lines.
        file.seek(0);
        // Everything written from here on becomes permanent only with Commit below. An exception
        // leaves the block before that line.
        IBUnitOfWork unit(iTransaction);
        const QString token = ParticipantToken(iUser);
        // The three statements are prepared outside the loop and run again for each line with new
        // parameters.
        IBSQL exists(iTransaction);
        exists.SetSQL(QStringLiteral("select count(*) from T_CL00001 where MANDAT = :MANDAT and SPZTER = 'FEI' "
                                     "and TERSTR = :TERSTR and CAPTIO = :CAPTIO and SYSUSR containing :TOKEN"));
        IBSQL number(iTransaction);
        number.SetSQL(QStringLiteral("select TERNUM from P_CL00001N(:MANDAT)"));
        IBSQL insert(iTransaction);
        insert.SetSQL(QStringLiteral(
            "insert into T_CL00001 (TERNUM, MANDAT, TERUSR, SYSUSR, ACCUSR, SYSDAT, SPZTER, REFTYP, REFNUM, OPTINS, STATUS, "
            "TERSTR, TEREND, CAPTIO, COLORS, PRIVAT, TERTYP) values (:TERNUM, :MANDAT, :TERUSR, :TOKEN, :TOKEN, :SYSDAT, "
            "'FEI', 'ALL', -1, 1, 0, :TERSTR, :TEREND, :CAPTIO, :COLORS, 'F', 0)"));
        TTextFileReader reader(&file, '\t', TTextEncoding::Automatic, false);
        QStringList f;
        while (reader.Next(f)) {
            // Counted before any test, so blank lines are part of Lines although they add to none
            // of the other counters.
            ++result.Lines;
            if (iProgress)
                iProgress(result.Lines);
            if (IsBlankRecord(f))
                continue;
            // A line with fewer than two fields gets an invalid date and an empty caption and so
            // is skipped by the test below.
            const QDateTime day = f.size() >= 2 ? ParseGermanDateTime(f[0].trimmed()) : QDateTime();
            // Cut to 100 characters before the lookup, so that a long caption is compared in the
            // same form in which an earlier import stored it.
            const QString caption = f.size() >= 2 ? f[1].trimmed().left(100) : QString();
            if (!day.isValid() || caption.isEmpty()) {
                ++result.Skipped;
                continue;
            }
            // A time given in the file is dropped: each holiday starts at 00:00 and ends at 23:59.
            // The lookup compares TERSTR exactly and depends on this fixed start.
            const QDateTime start(day.date(), QTime(0, 0));
            exists.SetParam(QStringLiteral("MANDAT"), iMANDAT);
            exists.SetParam(QStringLiteral("TERSTR"), start);
            exists.SetParam(QStringLiteral("CAPTIO"), caption);
            exists.SetParam(QStringLiteral("TOKEN"), token);
            exists.ExecQuery();
            // The lookup runs in the transaction that also inserts, so a line repeated within the
            // file finds its first copy and counts as Existing.
            const bool known = exists.Next() && exists.Value(0).toInt() > 0;
            exists.Close();
            if (known) {
                ++result.Existing;
                continue;
            }
            number.SetParam(QStringLiteral("MANDAT"), iMANDAT);
            number.ExecQuery();
            number.Next();
            const int ternum = number.Value(0).toInt();
            number.Close();
            insert.SetParam(QStringLiteral("TERNUM"), ternum);
            insert.SetParam(QStringLiteral("MANDAT"), iMANDAT);
            insert.SetParam(QStringLiteral("TERUSR"), EncodeResourceID(iUser));
            insert.SetParam(QStringLiteral("TOKEN"), token);
            insert.SetParam(QStringLiteral("SYSDAT"), QDateTime::currentDateTime());
            insert.SetParam(QStringLiteral("TERSTR"), start);
            insert.SetParam(QStringLiteral("TEREND"), QDateTime(day.date(), QTime(23, 59)));
            insert.SetParam(QStringLiteral("CAPTIO"), caption);
            // value(2) yields an empty string when the line has no third field, and HolidayColor
            // then returns red.
            insert.SetParam(QStringLiteral("COLORS"), HolidayColor(f.value(2)));
            insert.ExecQuery();
            ++result.Imported;
        }
        unit.Commit();
        // Set only after the commit. The counters may already be above zero when a later line
        // fails, so Done is what tells whether they hold.
        result.Done = true;
    } catch (const ETextFileError& e) {
        result.Message = e.Message() + QLatin1Char('\n') + nothing;
    } catch (const EIBError& e) {
        result.Message = TranslateFormatValue(QStringLiteral("Der Import ist fehlgeschlagen: %s"), e.UserMessage())
            + QLatin1Char('\n') + nothing;
    }
    return result;
}

QString HolidayResultText(const THolidayResult& iResult)
{
    // Tested first because the counters of a failed import describe rows that were not kept.
    if (!iResult.Done)
        return iResult.Message;
    QString text = TranslateText(QStringLiteral("Fertig")) + QLatin1Char('\n')
        + TranslateFormatValue(QStringLiteral("%s Feiertag(e) eingetragen"), iResult.Imported);
    if (iResult.Existing > 0)
        text += QLatin1Char('\n') + TranslateFormatValue(QStringLiteral("%s Feiertag(e) waren schon eingetragen"), iResult.Existing);
    if (iResult.Skipped > 0)
        text += QLatin1Char('\n') + TranslateFormatValue(QStringLiteral("%s Zeile(n) übersprungen"), iResult.Skipped);
    return text;
}

// The user is the one logged in to the database, taken by the statement itself and not passed in.
// Participants are stored as <name>; a ';' in SYSUSR marks a list of several, and such
// appointments stay. The kind 'FEI' is the only sign of a holiday, so it does not matter which
// file a row came from.
void DeleteHolidays(IBTransaction* iTransaction, int iMANDAT)
{
    IBSQL::Exec(iTransaction,
                QStringLiteral("delete from T_CL00001 A where A.MANDAT = :MANDAT and A.SPZTER = 'FEI' "
                               "and A.SYSUSR containing '<' || user || '>' and A.SYSUSR not containing ';'"),
                {{QStringLiteral("MANDAT"), iMANDAT}});
    iTransaction->CommitRetaining();
}

} // namespace Exchange
