#pragma once
// The user's other programs in the exchange tests: khard (cards), khal
// (appointments) and todoman (to-dos) on a vdir folder of their own, run as
// the user runs them at a moment some hours ago (faketime), their files
// written then; vdirsyncer carrying the folder to the server of the test
// command (Radicale). khard writes its REV as local time marked UTC (ahead
// east of UTC, behind west of it), khal changes an appointment without a
// new stamp, todoman stamps correctly. With them the values of the card,
// the appointment and the to-do here and in a store, and the runs of the
// three kinds.
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/pim/PimDavStore.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/support/DavPeer.h"
#include "sync/support/ExchangeFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace KcTest::Order {

using namespace Pim;


// The values of the card (work phone), the appointment (subject) and the
// to-do (due day) at one stage.
struct Values {
    QString Card, Date;
    QDate Task;
};
const Values First{QStringLiteral("0221 1111"), QStringLiteral("Treffen"), QDate(2027, 4, 20)};
const Values There{QStringLiteral("0221 2222"), QStringLiteral("Treffen dort"), QDate(2027, 4, 22)};
const Values Here{QStringLiteral("0221 3333"), QStringLiteral("Treffen hier"), QDate(2027, 4, 23)};
const Values Later{QStringLiteral("0221 4444"), QStringLiteral("Treffen später"), QDate(2027, 4, 24)};

// A moment iSecs seconds ago, in whole seconds (UTC).
inline QDateTime Ago(qint64 iSecs)
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - iSecs, Qt::UTC);
}

// The files of a folder written since iSince, dated iAt: what a program
// wrote at that moment.
inline void DateFiles(const QString& iFolder, const QDateTime& iSince, const QDateTime& iAt)
{
    for (const QFileInfo& info : QDir(iFolder).entryInfoList(QDir::Files)) {
        if (info.lastModified() < iSince)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(iAt, QFileDevice::FileModificationTime))
            qWarning() << "cannot date" << info.filePath();
    }
}

// When the one file of a folder was written (whole seconds, UTC).
inline QDateTime WrittenAt(const QString& iFolder)
{
    const QFileInfoList files = QDir(iFolder).entryInfoList(QDir::Files);
    if (files.size() != 1)
        return {};
    return QDateTime::fromSecsSinceEpoch(files.first().lastModified().toSecsSinceEpoch(), Qt::UTC);
}

// The folder of the server's storage (contacts, calendar, tasks).
inline QString ServerFiles(const QString& iFolder)
{
    return KcTest::StoreFiles(QStringLiteral("dav"), QString(), iFolder);
}

const QStringList VdirFolders{QStringLiteral("contacts"), QStringLiteral("calendar"), QStringLiteral("tasks")};

// The user's other programs with their own vdir folder (its three
// subfolders) and settings: khard, khal, todoman; vdirsyncer between the
// folder and the server.
class OtherPrograms {
public:
    OtherPrograms()
    {
        const QString home = m_Home.path();
        for (const QString& f : VdirFolders)
            QDir().mkpath(Folder(f));
        QDir().mkpath(home + QStringLiteral("/config/todoman"));
        Write(QStringLiteral("khard.conf"),
              QStringLiteral("[addressbooks]\n[[kontakte]]\npath = %1\n[general]\ndefault_action = list\neditor = /bin/true\n"
                             "merge_editor = /bin/true\n[vcard]\npreferred_version = 3.0\n")
                  .arg(Folder(QStringLiteral("contacts"))));
        Write(QStringLiteral("khal.conf"),
              QStringLiteral("[calendars]\n[[kalender]]\npath = %1\ntype = calendar\n[locale]\ntimeformat = %H:%M\n"
                             "dateformat = %d.%m.%Y\nlongdateformat = %d.%m.%Y\ndatetimeformat = %d.%m.%Y %H:%M\n"
                             "longdatetimeformat = %d.%m.%Y %H:%M\n[default]\ndefault_calendar = kalender\n")
                  .arg(Folder(QStringLiteral("calendar"))));
        Write(QStringLiteral("config/todoman/config.py"),
              QStringLiteral("path = \"%1\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                             "default_list = \"tasks\"\ncache_path = \"%2/todoman.sqlite3\"\n")
                  .arg(Folder(QStringLiteral("tasks")), home));
        QString sync = QStringLiteral("[general]\nstatus_path = \"%1/status/\"\n").arg(home);
        for (const QString& f : VdirFolders) {
            const bool card = f == QLatin1String("contacts");
            sync += QStringLiteral("[pair %1]\na = \"%1_local\"\nb = \"%1_remote\"\ncollections = null\n"
                                   "conflict_resolution = \"a wins\"\n"
                                   "[storage %1_local]\ntype = \"filesystem\"\npath = \"%2/\"\nfileext = \"%3\"\n"
                                   "[storage %1_remote]\ntype = \"%4\"\nurl = \"%5%1/\"\nusername = \"%6\"\n"
                                   "password = \"%7\"\nverify = \"%8\"\n")
                        .arg(f, Folder(f), card ? QStringLiteral(".vcf") : QStringLiteral(".ics"),
                             card ? QStringLiteral("carddav") : QStringLiteral("caldav"), qEnvironmentVariable("KC_DAV_URL"),
                             qEnvironmentVariable("KC_DAV_USER"), qEnvironmentVariable("KC_DAV_PASSWORD"),
                             qEnvironmentVariable("KC_DAV_CA"));
        }
        Write(QStringLiteral("vdirsyncer.conf"), sync);
        // The same without a resolution of conflicts: vdirsyncer stops on
        // an item that differs on both sides.
        Write(QStringLiteral("vdirsyncer-strict.conf"), QString(sync).remove(QStringLiteral("conflict_resolution = \"a wins\"\n")));
    }

    // The vdir folder, or one of its subfolders.
    QString Folder(const QString& iSub = QString()) const
    {
        return iSub.isEmpty() ? m_Home.filePath(QStringLiteral("vdir")) : m_Home.filePath(QStringLiteral("vdir/") + iSub);
    }

    // The card of Uwe Uhr with the phone iPhone, made (iNew) or changed by
    // khard at iAt.
    bool Card(const QString& iPhone, const QDateTime& iAt, bool iNew)
    {
        Write(QStringLiteral("card.yaml"),
              QStringLiteral("First name : Uwe\nLast name : Uhr\nPhone :\n    work : %1\n").arg(iPhone));
        const QString config = m_Home.filePath(QStringLiteral("khard.conf"));
        const QString yaml = m_Home.filePath(QStringLiteral("card.yaml"));
        const QStringList arguments = iNew ? QStringList{QStringLiteral("-c"), config, QStringLiteral("new"),
                                                         QStringLiteral("-a"), QStringLiteral("kontakte"),
                                                         QStringLiteral("-i"), yaml}
                                           : QStringList{QStringLiteral("-c"), config, QStringLiteral("edit"),
                                                         QStringLiteral("-a"), QStringLiteral("kontakte"),
                                                         QStringLiteral("-i"), yaml, QStringLiteral("Uhr")};
        return RunAt(QStringLiteral("contacts"), QStringLiteral("khard"), arguments, "y\n", iAt);
    }

    // The appointment on 02.03.2027 at 09:00 with the subject iSubject,
    // made (iNew, "Treffen") or changed by khal at iAt: its edit leaves the
    // stamp as it was.
    bool Date(const QString& iSubject, const QDateTime& iAt, bool iNew)
    {
        QDir(m_Home.filePath(QStringLiteral("data"))).removeRecursively(); // khal's cache, read afresh
        const QString config = m_Home.filePath(QStringLiteral("khal.conf"));
        if (iNew)
            return RunAt(QStringLiteral("calendar"), QStringLiteral("khal"),
                         {QStringLiteral("-c"), config, QStringLiteral("new"), QStringLiteral("02.03.2027"),
                          QStringLiteral("09:00"), QStringLiteral("10:00"), iSubject},
                         {}, iAt);
        return RunAt(QStringLiteral("calendar"), QStringLiteral("khal"),
                     {QStringLiteral("-c"), config, QStringLiteral("edit"), QStringLiteral("Treffen")},
                     QStringLiteral("s\n%1\nn\n").arg(iSubject).toUtf8(), iAt);
    }

    // The priority todoman gives a new to-do ("none", "low", "medium", "high").
    QString TaskPriority = QStringLiteral("none");

    // The to-do "Aufgabe" due on iDue, made (iNew) or changed by todoman
    // at iAt; its file written in the second of its stamp (todoman writes
    // as it stamps).
    bool Task(const QDate& iDue, const QDateTime& iAt, bool iNew)
    {
        QFile::remove(m_Home.filePath(QStringLiteral("todoman.sqlite3")));
        const QString due = iDue.toString(Qt::ISODate);
        if (!RunAt(QStringLiteral("tasks"), QStringLiteral("todoman"),
                   iNew ? QStringList{QStringLiteral("new"), QStringLiteral("--priority"), TaskPriority,
                                      QStringLiteral("--due"), due, QStringLiteral("Aufgabe")}
                        : QStringList{QStringLiteral("edit"), QStringLiteral("1"), QStringLiteral("--due"), due},
                   {}, iAt))
            return false;
        const QDir tasks(Folder(QStringLiteral("tasks")));
        for (const QString& name : tasks.entryList(QDir::Files)) {
            QFile file(tasks.filePath(name));
            if (!file.open(QIODevice::ReadWrite))
                return false;
            const QRegularExpressionMatch stamp = QRegularExpression(QStringLiteral("LAST-MODIFIED[^:\\r\\n]*:([0-9T]+)Z"))
                                                      .match(QString::fromUtf8(file.readAll()));
            const QDateTime at = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyyMMddTHHmmss"));
            // The files it wrote (dated iAt).
            if (file.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch() == iAt.toSecsSinceEpoch() && at.isValid())
                file.setFileTime(QDateTime(at.date(), at.time(), Qt::UTC), QFileDevice::FileModificationTime);
        }
        return true;
    }

    // The three made or changed at iAt.
    bool All(const Values& iValues, const QDateTime& iAt, bool iNew)
    {
        return Card(iValues.Card, iAt, iNew) && Date(iValues.Date, iAt, iNew) && Task(iValues.Task, iAt, iNew);
    }

    // The card, the appointment and the to-do removed by khard, khal and
    // todoman at iAt.
    bool RemoveAll(const QDateTime& iAt)
    {
        QDir(m_Home.filePath(QStringLiteral("data"))).removeRecursively();
        QFile::remove(m_Home.filePath(QStringLiteral("todoman.sqlite3")));
        const QString card = m_Home.filePath(QStringLiteral("khard.conf"));
        const QString date = m_Home.filePath(QStringLiteral("khal.conf"));
        return RunAt(QStringLiteral("contacts"), QStringLiteral("khard"),
                     {QStringLiteral("-c"), card, QStringLiteral("remove"), QStringLiteral("--force"), QStringLiteral("Uhr")},
                     {}, iAt)
               && RunAt(QStringLiteral("calendar"), QStringLiteral("khal"),
                        {QStringLiteral("-c"), date, QStringLiteral("edit"), QStringLiteral("Treffen")}, "D\ny\n", iAt)
               && RunAt(QStringLiteral("tasks"), QStringLiteral("todoman"),
                        {QStringLiteral("delete"), QStringLiteral("--yes"), QStringLiteral("1")}, {}, iAt)
               && QDir(Folder(QStringLiteral("contacts"))).isEmpty(QDir::Files)
               && QDir(Folder(QStringLiteral("calendar"))).isEmpty(QDir::Files)
               && QDir(Folder(QStringLiteral("tasks"))).isEmpty(QDir::Files);
    }

    // vdirsyncer carries the folder to the server and back; what it writes
    // bears iAt (it ran then). iStrict: it resolves no conflict, an item
    // that differs on both sides fails the carry.
    bool Carry(const QDateTime& iAt, bool iStrict = false)
    {
        const QString config =
            m_Home.filePath(iStrict ? QStringLiteral("vdirsyncer-strict.conf") : QStringLiteral("vdirsyncer.conf"));
        if (!m_Discovered) {
            m_Discovered = !Run(QStringLiteral("vdirsyncer"), {QStringLiteral("-c"), config, QStringLiteral("discover")}, {}, 0)
                                .isNull();
            if (!m_Discovered)
                return false;
        }
        const QDateTime since = QDateTime::currentDateTime().addMSecs(-10);
        // A folder whose items the other programs removed all of is carried
        // as it is.
        if (Run(QStringLiteral("vdirsyncer"),
                {QStringLiteral("-c"), config, QStringLiteral("sync"), QStringLiteral("--force-delete")}, {}, 0)
                .isNull())
            return false;
        for (const QString& f : VdirFolders) {
            DateFiles(Folder(f), since, iAt);
            DateFiles(ServerFiles(f), since, iAt);
        }
        return true;
    }

private:
    void Write(const QString& iName, const QString& iText)
    {
        QFile file(m_Home.filePath(iName));
        if (!file.open(QIODevice::WriteOnly) || file.write(iText.toUtf8()) < 0)
            qWarning() << "cannot write" << file.fileName();
    }

    // The program run at iAt (its clock that far back); the files it wrote
    // in the subfolder iFolder dated iAt.
    bool RunAt(const QString& iFolder, const QString& iProgram, const QStringList& iArguments, const QByteArray& iInput,
               const QDateTime& iAt)
    {
        const QDateTime since = QDateTime::currentDateTime().addMSecs(-10);
        if (Run(iProgram, iArguments, iInput, qMax<qint64>(0, iAt.secsTo(QDateTime::currentDateTimeUtc()))).isNull())
            return false;
        DateFiles(Folder(iFolder), since, iAt);
        return true;
    }

    // The output of the program, run iBack seconds in the past; a null
    // array (with a warning) when it failed.
    QByteArray Run(const QString& iProgram, const QStringList& iArguments, const QByteArray& iInput, qint64 iBack)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_Home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_Home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_Home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_Home.filePath(QStringLiteral("cache")));
        p.setProcessEnvironment(env);
        if (iBack > 0)
            p.start(QStringLiteral("faketime"),
                    QStringList{QStringLiteral("-f"), QStringLiteral("-%1").arg(iBack), iProgram} + iArguments);
        else
            p.start(iProgram, iArguments);
        p.write(iInput);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning() << iProgram << iArguments << p.readAllStandardError();
            return {};
        }
        const QByteArray out = p.readAllStandardOutput();
        return out.isNull() ? QByteArray("") : out;
    }

    QTemporaryDir m_Home;
    bool m_Discovered = false;
};

inline std::unique_ptr<IPimStore> ServerStore(const QTemporaryDir& iCache)
{
    return std::make_unique<TPimDavStore>(KcTest::DavSettings(iCache.filePath(QStringLiteral("cache"))));
}

// The server's three collections emptied.
inline void EmptyServer(const QTemporaryDir& iCache)
{
    auto store = ServerStore(iCache);
    store->Connect();
    for (const TPimFolder folder : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks}) {
        store->OpenFolder(folder);
        for (int i = store->Count(folder); i >= 1; --i)
            store->Delete(store->Item(folder, i));
    }
    store->Disconnect();
}

// A case with the server: its collections emptied, the other programs with
// their folder, a database of its own, the lists' answers noted.
struct ServerCase {
    QTemporaryDir Cache;
    OtherPrograms Others;
    ExchangeDb Db;
    ListAnswers Answers;
    ServerCase() { EmptyServer(Cache); }
};

// Addresses, appointments and to-dos exchanged both ways with the store;
// the three count texts.
inline QString RunAllKinds(IPimStore& ioStore)
{
    QString text = EX_OutlookAddress_Form->ExchangeAddress(ioStore, 0, false, QString());
    text += EX_OutlookDate_Form->ExchangeDate(ioStore, 0, false, QDate());
    text += EX_OutlookToDo_Form->ExchangeToDo(ioStore, 0, false);
    return text;
}

// Whether a run's count text names nothing done.
inline bool NothingDone(const QString& iText)
{
    return !iText.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* in "), QRegularExpression::MultilineOption))
           && !iText.contains(QStringLiteral("behalten"));
}

// The address, the appointment and the to-do changed here to iValues at
// their moments (invalid: the database stamps the moment of the change).
inline void ChangeHere(IBTransaction* tr, const Values& iValues, const QDateTime& iCardAt = {}, const QDateTime& iDateAt = {},
                const QDateTime& iTaskAt = {})
{
    const auto change = [&](const QString& set, const QVariant& value, const QDateTime& at) {
        QVariantMap params{{QStringLiteral("V"), value}};
        QString sql = set;
        if (at.isValid()) {
            sql += QStringLiteral(", SYSUTC = :U, SYSDAT = :D");
            params.insert(QStringLiteral("U"), at.toUTC());
            params.insert(QStringLiteral("D"), at.toLocalTime());
        }
        ExecCommitted(tr, sql, params);
    };
    change(QStringLiteral("update T_AD00001 set TEL_01 = :V"), iValues.Card, iCardAt);
    change(QStringLiteral("update T_CL00001 set CAPTIO = :V"), iValues.Date, iDateAt);
    change(QStringLiteral("update T_TD00001 set ERLDAT = :V"), iValues.Task, iTaskAt);
}

// Every value here and in the store, each kind's sorted: "phones / subjects / due days".
inline QString LocalValues(IBTransaction* tr)
{
    QStringList kinds;
    for (const QString& sql : {QStringLiteral("select TEL_01 from T_AD00001 order by 1"),
                               QStringLiteral("select CAPTIO from T_CL00001 order by 1"),
                               QStringLiteral("select cast(ERLDAT as date) from T_TD00001 order by 1")}) {
        QStringList values;
        for (const QVariantList& row : IBSQL::SelectRows(tr, sql))
            values << (row.value(0).userType() == QMetaType::QDate ? row.value(0).toDate().toString(Qt::ISODate)
                                                                   : row.value(0).toString());
        kinds << values.join(QStringLiteral(", "));
    }
    return kinds.join(QStringLiteral(" / "));
}

inline QString StoreValues(IPimStore& ioStore)
{
    QStringList kinds;
    for (const QStringList& folder : KcTest::StoreFolderValues(
             ioStore, [](const TPimItem& item) { return item.Task().DueDate.toString(Qt::ISODate); }))
        kinds << folder.join(QStringLiteral(", "));
    return kinds.join(QStringLiteral(" / "));
}

// The values as the three kinds keep them: each "here", "there" or "both".
inline QString Expected(const QStringList& iKept, const Values& iHere = Here, const Values& iThere = There)
{
    const QList<std::pair<QString, QString>> values{{iHere.Card, iThere.Card},
                                                    {iHere.Date, iThere.Date},
                                                    {iHere.Task.toString(Qt::ISODate), iThere.Task.toString(Qt::ISODate)}};
    QStringList kinds;
    for (int k = 0; k < 3; ++k) {
        const auto& [here, there] = values.at(k);
        QStringList kept;
        if (iKept.at(k) != QLatin1String("there"))
            kept << here;
        if (iKept.at(k) != QLatin1String("here"))
            kept << there;
        kept.sort();
        kinds << kept.join(QStringLiteral(", "));
    }
    return kinds.join(QStringLiteral(" / "));
}

// The moment of the last change of the one record of each kind (UTC).
inline QList<QDateTime> Moments(IBTransaction* tr)
{
    QList<QDateTime> moments;
    for (const char* table : {"T_AD00001", "T_CL00001", "T_TD00001"}) {
        const QDateTime t =
            IBSQL::SelectValue(tr, QStringLiteral("select SYSUTC from %1").arg(QLatin1String(table))).toDateTime();
        moments << QDateTime(t.date(), t.time(), Qt::UTC);
    }
    return moments;
}

// The records of a store's three folders with the stamps their files bear
// in the folder (the vdir's subfolders) rewritten with iStamp, their values
// changed to iValues, and the files dated iStamp: what a program that
// stamps its changes correctly leaves.
inline bool WriteStamped(const QString& iVdir, const Values& iValues, const QDateTime& iStamp)
{
    const QString vcard = iStamp.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    for (const QString& f : VdirFolders) {
        const QDir dir(QDir(iVdir).filePath(f));
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QString text = QString::fromUtf8(file.readAll());
            file.close();
            text.remove(QRegularExpression(QStringLiteral("^(REV|LAST-MODIFIED)[;:][^\\n]*\\n"),
                                           QRegularExpression::MultilineOption));
            if (f == QLatin1String("contacts"))
                text.replace(QRegularExpression(QStringLiteral("^(TEL[^:\\n]*):[^\\r\\n]*"),
                                                QRegularExpression::MultilineOption),
                             QStringLiteral("\\1:") + iValues.Card)
                    .replace(QStringLiteral("END:VCARD"), QStringLiteral("REV:%1\r\nEND:VCARD").arg(vcard));
            else if (f == QLatin1String("calendar"))
                text.replace(QRegularExpression(QStringLiteral("^SUMMARY:[^\\r\\n]*"), QRegularExpression::MultilineOption),
                             QStringLiteral("SUMMARY:") + iValues.Date)
                    .replace(QStringLiteral("END:VEVENT"), QStringLiteral("LAST-MODIFIED:%1\r\nEND:VEVENT").arg(vcard));
            else
                text.replace(QRegularExpression(QStringLiteral("^DUE;VALUE=DATE:[0-9]*"), QRegularExpression::MultilineOption),
                             QStringLiteral("DUE;VALUE=DATE:") + iValues.Task.toString(QStringLiteral("yyyyMMdd")))
                    .replace(QStringLiteral("END:VTODO"), QStringLiteral("LAST-MODIFIED:%1\r\nEND:VTODO").arg(vcard));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0
                || !file.setFileTime(iStamp, QFileDevice::FileModificationTime))
                return false;
        }
    }
    return true;
}

const qint64 Hour = 3600;

} // namespace KcTest::Order
