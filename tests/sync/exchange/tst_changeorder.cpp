// Which change stays when the address, the appointment and the to-do change
// here and in the user's other programs: khard (cards), khal (appointments)
// and todoman (to-dos) on a vdir folder, run as the user runs them at a
// moment some hours ago (faketime), their files written then; vdirsyncer
// carrying the folder to the server of the test command (Radicale) later
// still, or the program exchanging with the folder itself. khard writes its
// REV as local time marked UTC (ahead east of UTC, behind west of it), khal
// changes an appointment without a new stamp, todoman stamps correctly. A
// change made here loses only to a change known to be later; where the
// order cannot be known, both versions stay and the run's text names them.
#include "support/TestMain.h"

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
#include <optional>

using namespace Pim;
using KcTest::ExchangeDb;
using KcTest::ExecCommitted;
using KcTest::ListAnswers;

namespace {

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
QDateTime Ago(qint64 iSecs)
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - iSecs, Qt::UTC);
}

// The files of a folder written since iSince, dated iAt: what a program
// wrote at that moment.
void DateFiles(const QString& iFolder, const QDateTime& iSince, const QDateTime& iAt)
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
QDateTime WrittenAt(const QString& iFolder)
{
    const QFileInfoList files = QDir(iFolder).entryInfoList(QDir::Files);
    if (files.size() != 1)
        return {};
    return QDateTime::fromSecsSinceEpoch(files.first().lastModified().toSecsSinceEpoch(), Qt::UTC);
}

// The folder of the server's storage (contacts, calendar, tasks).
QString ServerFiles(const QString& iFolder)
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

    // The to-do "Aufgabe" due on iDue, made (iNew) or changed by todoman
    // at iAt; its file written in the second of its stamp (todoman writes
    // as it stamps).
    bool Task(const QDate& iDue, const QDateTime& iAt, bool iNew)
    {
        QFile::remove(m_Home.filePath(QStringLiteral("todoman.sqlite3")));
        const QString due = iDue.toString(Qt::ISODate);
        if (!RunAt(QStringLiteral("tasks"), QStringLiteral("todoman"),
                   iNew ? QStringList{QStringLiteral("new"), QStringLiteral("--priority"), QStringLiteral("none"),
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

    // vdirsyncer carries the folder to the server and back; what it writes
    // bears iAt (it ran then).
    bool Carry(const QDateTime& iAt)
    {
        const QString config = m_Home.filePath(QStringLiteral("vdirsyncer.conf"));
        if (!m_Discovered) {
            m_Discovered = !Run(QStringLiteral("vdirsyncer"), {QStringLiteral("-c"), config, QStringLiteral("discover")}, {}, 0)
                                .isNull();
            if (!m_Discovered)
                return false;
        }
        const QDateTime since = QDateTime::currentDateTime().addMSecs(-10);
        if (Run(QStringLiteral("vdirsyncer"), {QStringLiteral("-c"), config, QStringLiteral("sync")}, {}, 0).isNull())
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

std::unique_ptr<IPimStore> ServerStore(const QTemporaryDir& iCache)
{
    return std::make_unique<TPimDavStore>(KcTest::DavSettings(iCache.filePath(QStringLiteral("cache"))));
}

// The server's three collections emptied.
void EmptyServer(const QTemporaryDir& iCache)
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
QString RunAllKinds(IPimStore& ioStore)
{
    QString text = EX_OutlookAddress_Form->ExchangeAddress(ioStore, 0, false, QString());
    text += EX_OutlookDate_Form->ExchangeDate(ioStore, 0, false, QDate());
    text += EX_OutlookToDo_Form->ExchangeToDo(ioStore, 0, false);
    return text;
}

// Whether a run's count text names nothing done.
bool NothingDone(const QString& iText)
{
    return !iText.contains(QRegularExpression(QStringLiteral("^[1-9][0-9]* in "), QRegularExpression::MultilineOption))
           && !iText.contains(QStringLiteral("behalten"));
}

// The address, the appointment and the to-do changed here to iValues at
// their moments (invalid: the database stamps the moment of the change).
void ChangeHere(IBTransaction* tr, const Values& iValues, const QDateTime& iCardAt = {}, const QDateTime& iDateAt = {},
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
QString LocalValues(IBTransaction* tr)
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

QString StoreValues(IPimStore& ioStore)
{
    QStringList kinds;
    for (const QStringList& folder : KcTest::StoreFolderValues(
             ioStore, [](const TPimItem& item) { return item.Task().DueDate.toString(Qt::ISODate); }))
        kinds << folder.join(QStringLiteral(", "));
    return kinds.join(QStringLiteral(" / "));
}

// The values as the three kinds keep them: each "here", "there" or "both".
QString Expected(const QStringList& iKept, const Values& iHere = Here, const Values& iThere = There)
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
QList<QDateTime> Moments(IBTransaction* tr)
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
bool WriteStamped(const QString& iVdir, const Values& iValues, const QDateTime& iStamp)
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

} // namespace

class TestChangeOrder : public KcTest::TestBase {
    Q_OBJECT
private slots:
    void otherProgramsAgainstAChangeHere_data();
    void otherProgramsAgainstAChangeHere();
    void copyBehindTheServerLosesNothing_data();
    void copyBehindTheServerLosesNothing();
    void sameSecond_data();
    void sameSecond();
    void pairReadInAnotherZone_data();
    void pairReadInAnotherZone();
    void secondStoreDoublesNothing_data();
    void secondStoreDoublesNothing();
};

void TestChangeOrder::otherProgramsAgainstAChangeHere_data()
{
    QTest::addColumn<QString>("store");  // "folder": the program on the folder; "server": on the server
    QTest::addColumn<qint64>("edit");    // seconds ago: the other programs' change
    QTest::addColumn<qint64>("here");    // seconds ago: the change here
    QTest::addColumn<qint64>("carried"); // seconds ago: vdirsyncer carried the change to the server
    QTest::addColumn<QStringList>("kept"); // card, appointment, to-do: "here", "there" or "both"
    // On the folder the file's time is when the change was made: a change
    // here after it is the later one. Before it, only todoman's stamp agrees
    // with the file and orders the two; khard's REV lies an hour ahead
    // (east of UTC) or hours behind (west of it), khal's stays as it was:
    // neither tells when, and both versions stay.
    QTest::newRow("folder: change here, then edit there")
        << "folder" << 3 * Hour << 3 * Hour + 1800 << qint64(0) << QStringList{"both", "both", "there"};
    QTest::newRow("folder: edit there, then change here")
        << "folder" << 3 * Hour << 2 * Hour + 1800 << qint64(0) << QStringList{"here", "here", "here"};
    // Through vdirsyncer the server's time is when the change arrived: the
    // latest it can have been made. A change here before that arrival
    // cannot be ordered with it, whenever the change there was made.
    QTest::newRow("server: change here, edit there, carried there")
        << "server" << 3 * Hour << 3 * Hour + 1800 << Hour << QStringList{"both", "both", "both"};
    QTest::newRow("server: edit there, change here, carried there")
        << "server" << 3 * Hour << 2 * Hour + 1800 << Hour << QStringList{"both", "both", "both"};
    QTest::newRow("server: edit there, carried there, change here")
        << "server" << 3 * Hour << qint64(1800) << Hour << QStringList{"here", "here", "here"};
}

// The card, the appointment and the to-do made by the other programs four
// hours ago are taken in; then they change there and here in the row's
// order, and a run decides. Nothing is lost: the later change stays where
// it is known, both versions otherwise (named in the text); the records
// taken in bear the moment of the store's write (or a stamp agreeing with
// it), never a stamp ahead of it; and the next run finds nothing to do.
void TestChangeOrder::otherProgramsAgainstAChangeHere()
{
    QFETCH(QString, store);
    QFETCH(qint64, edit);
    QFETCH(qint64, here);
    QFETCH(qint64, carried);
    QFETCH(QStringList, kept);
    const bool server = store == QLatin1String("server");
    if (server && !KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    QTemporaryDir cache;
    if (server)
        EmptyServer(cache);
    OtherPrograms others;
    const auto open = [&]() -> std::unique_ptr<IPimStore> {
        if (server)
            return ServerStore(cache);
        return std::make_unique<TPimFolderStore>(others.Folder());
    };
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;

    const QDateTime made = Ago(4 * Hour);
    QVERIFY(others.All(First, made, true));
    if (server)
        QVERIFY(others.Carry(made.addSecs(60)));
    const QDateTime runStart = Ago(0);
    const QString first = RunAllKinds(*open());
    const QDateTime runEnd = QDateTime::currentDateTimeUtc();
    QVERIFY2(first.count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, qPrintable(first));
    // The records bear the moment the store wrote the items (a stamp that
    // agrees with it is no earlier), or, where the server does not tell it,
    // the run's: never khard's REV an hour ahead or hours behind.
    const QList<QDateTime> moments = Moments(tr);
    for (int k = 0; k < 3; ++k) {
        const QString files = server ? ServerFiles(VdirFolders.at(k)) : others.Folder(VdirFolders.at(k));
        const QDateTime write = WrittenAt(files);
        QVERIFY2(moments.at(k) == write || (server && moments.at(k) >= runStart && moments.at(k) <= runEnd),
                 qPrintable(moments.at(k).toString(Qt::ISODate) + u' ' + write.toString(Qt::ISODate)));
    }

    QVERIFY(others.All(There, Ago(edit), false));
    ChangeHere(tr, Here, Ago(here), Ago(here), Ago(here));
    if (server)
        QVERIFY(others.Carry(Ago(carried)));
    const QString text = RunAllKinds(*open());
    QVERIFY2(LocalValues(tr) == Expected(kept), qPrintable(LocalValues(tr) + u'\n' + text));
    QVERIFY2(StoreValues(*open()) == Expected(kept), qPrintable(StoreValues(*open()) + u'\n' + text));
    const QStringList titles{QStringLiteral("„Uhr, Uwe“"), QStringLiteral("„Treffen dort“ am 02.03.2027"),
                             QStringLiteral("„Aufgabe“, fällig am 22.04.2027")};
    for (int k = 0; k < 3; ++k)
        QVERIFY2(text.contains(QStringLiteral("beide Fassungen behalten: ") + titles.at(k)) == (kept.at(k) == QLatin1String("both")),
                 qPrintable(text));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(*open());
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::copyBehindTheServerLosesNothing_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("copy not brought up to date") << "nothing";
    QTest::newRow("copy changed later by the other programs") << "there";
    QTest::newRow("changed here after the switch") << "here";
}

// The card, the appointment and the to-do of the other programs reach the
// server through vdirsyncer and are taken in; they change here and the
// change goes to the server; then the store is switched to the other
// programs' folder, a copy of the server that vdirsyncer has not brought up
// to date. Its older versions are no change: they never overwrite the
// newer records here, and the next server run sends nothing old back. A
// later change in the copy that its stamp shows comes in, and a change here
// after the copy was written goes to it.
void TestChangeOrder::copyBehindTheServerLosesNothing()
{
    QFETCH(QString, then);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    const QDateTime made = Ago(4 * Hour);
    QVERIFY(peers.Others.All(First, made, true));
    QVERIFY(peers.Others.Carry(made.addSecs(60)));
    QVERIFY2(RunAllKinds(*ServerStore(peers.Cache)).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3,
             "taken in");
    ChangeHere(tr, Here);
    const QString out = RunAllKinds(*ServerStore(peers.Cache));
    QVERIFY2(out.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(out));
    TPimFolderStore copy(peers.Others.Folder());
    QCOMPARE(StoreValues(copy), Expected({"there", "there", "there"}, Here, First));

    if (then == QLatin1String("nothing")) {
        const QString text = RunAllKinds(copy);
        QVERIFY2(NothingDone(text), qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
        // vdirsyncer brings the copy up to date: no change either.
        QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
        QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}));
        for (const QString& again : {RunAllKinds(copy), RunAllKinds(*ServerStore(peers.Cache))})
            QVERIFY2(NothingDone(again), qPrintable(again));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}));
    } else if (then == QLatin1String("there")) {
        // Edited in the copy after the server run (times count to the
        // second). An edit whose stamp shows it comes in: todoman's, khard's
        // east of UTC (its REV ahead). One whose stamp stays older than the
        // version the pair knows cannot be told from the copy's older
        // version: khal's (its stamp unchanged), khard's west of UTC (its REV
        // hours behind). It stays in the copy, and the newer record here is
        // not written over.
        QTest::qWait(1100);
        QVERIFY(peers.Others.All(There, QDateTime::currentDateTimeUtc(), false));
        const bool khardAhead = QDateTime::currentDateTime().offsetFromUtc() > 0;
        const QStringList kept{khardAhead ? "there" : "here", "here", "there"};
        const QString text = RunAllKinds(copy);
        QVERIFY2(text.count(QStringLiteral("1 in kelmar_cm aktualisiert")) == kept.count(QStringLiteral("there")),
                 qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected(kept));
        QCOMPARE(StoreValues(copy), Expected({"there", "there", "there"}));
        const QString back = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(back.count(QStringLiteral("1 in Groupware aktualisiert")) == kept.count(QStringLiteral("there")),
                 qPrintable(back));
        QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected(kept));
    } else {
        ChangeHere(tr, Later);
        const QString text = RunAllKinds(copy);
        QVERIFY2(text.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}, Later));
        QCOMPARE(LocalValues(tr), Expected({"here", "here", "here"}, Later));
        const QString back = RunAllKinds(*ServerStore(peers.Cache));
        QVERIFY2(back.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(back));
        QCOMPARE(StoreValues(*ServerStore(peers.Cache)), Expected({"here", "here", "here"}, Later));
    }
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(copy);
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::sameSecond_data()
{
    QTest::addColumn<bool>("both");
    QTest::newRow("changed there and here in one second") << true;
    QTest::newRow("changed here in the second of the last write there") << false;
}

// Moments count to the second, and a change here in the second of a change
// there is a change all the same: where both changed in one second, which
// came later cannot be told and both versions stay; where only the record
// changed, in the second the program last wrote the item, it goes out.
void TestChangeOrder::sameSecond()
{
    QFETCH(bool, both);
    OtherPrograms others;
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    TPimFolderStore folder(others.Folder());
    QVERIFY(others.All(First, Ago(4 * Hour), true));
    QVERIFY2(RunAllKinds(folder).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    if (both) {
        // todoman's stamp (the second of its write); the card and the
        // appointment changed with the same stamp by a program that stamps
        // correctly.
        QVERIFY(others.Task(There.Task, Ago(Hour), false));
        const TPimItem task = [&] {
            folder.Connect();
            folder.OpenFolder(TPimFolder::Tasks);
            return folder.Item(TPimFolder::Tasks, 1);
        }();
        const QDateTime stamp = task.LastModificationTime;
        QVERIFY(stamp.isValid());
        QVERIFY(WriteStamped(others.Folder(), There, stamp));
        const QDateTime at = stamp.addMSecs(400);
        ChangeHere(tr, Here, at, at, at);
    } else {
        // The records changed here in the second the last run wrote them.
        ChangeHere(tr, Here);
        QVERIFY(RunAllKinds(folder).count(QStringLiteral("1 in Groupware aktualisiert")) == 3);
        QList<QDateTime> at;
        folder.Connect();
        for (const TPimFolder f : {TPimFolder::Contacts, TPimFolder::Calendar, TPimFolder::Tasks}) {
            folder.OpenFolder(f);
            at << folder.Item(f, 1).LastModificationTime.addMSecs(400);
        }
        folder.Disconnect();
        ChangeHere(tr, Later, at.at(0), at.at(1), at.at(2));
    }
    const QString text = RunAllKinds(folder);
    if (both) {
        QVERIFY2(text.count(QStringLiteral("beide Fassungen behalten")) == 3, qPrintable(text));
        QCOMPARE(LocalValues(tr), Expected({"both", "both", "both"}));
        QCOMPARE(StoreValues(folder), Expected({"both", "both", "both"}));
    } else {
        QVERIFY2(text.count(QStringLiteral("1 in Groupware aktualisiert")) == 3, qPrintable(text));
        QCOMPARE(StoreValues(folder), Expected({"here", "here", "here"}, Later));
    }
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
    const QString again = RunAllKinds(folder);
    QVERIFY2(NothingDone(again), qPrintable(again));
}

void TestChangeOrder::pairReadInAnotherZone_data()
{
    QTest::addColumn<QByteArray>("written"); // the zone of the runs that wrote the pairs
    QTest::addColumn<QByteArray>("read");    // the zone of the run that reads them
    QTest::addColumn<bool>("edited");        // the copy edited there before that run
    QTest::addColumn<bool>("before");        // the pairs written before they kept the moment
    const QByteArray berlin("Europe/Berlin"), newYork("America/New_York");
    for (const bool edited : {false, true}) {
        const char* copy = edited ? "copy edited" : "copy unchanged";
        QTest::addRow("Berlin, then New York: %s", copy) << berlin << newYork << edited << false;
        QTest::addRow("New York, then Berlin: %s", copy) << newYork << berlin << edited << false;
        QTest::addRow("pairs written before, one zone: %s", copy) << berlin << berlin << edited << true;
    }
}

// The pairs keep their partner's time as a moment: a laptop that exchanged
// in one zone and runs in another (or one database used in both) decides
// as in one zone. The pairs of a copy of the folder that is behind know no
// content tag of it and hold the time of the newer version: the copy
// unchanged is no change (it never overwrites the newer records here),
// and an edit in it with a stamp later than that version comes in; back in
// the first zone nothing is left to do. Pairs written before the moment was
// kept go on by their wall-clock time in one zone and keep the moment from
// their next write.
void TestChangeOrder::pairReadInAnotherZone()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, read);
    QFETCH(bool, edited);
    QFETCH(bool, before);
    std::optional<KcTest::ZoneScope> zone;
    zone.emplace(written, false);
    OtherPrograms others;
    ExchangeDb db;
    IBTransaction* tr = db.Transaction();
    ListAnswers answers;
    // The three items stamped two hours ago, as a program that stamps
    // correctly leaves them; taken in from the folder.
    QVERIFY(others.All(First, Ago(4 * Hour), true));
    QVERIFY(WriteStamped(others.Folder(), First, Ago(2 * Hour)));
    TPimFolderStore folder(others.Folder());
    QVERIFY2(RunAllKinds(folder).count(QStringLiteral("1 in kelmar_cm übernommen")) == 3, "taken in");
    // A copy of the folder as it is now; the records change here and go to
    // the folder, so the copy is behind.
    QTemporaryDir copyDir;
    for (const QString& f : VdirFolders) {
        QDir().mkpath(copyDir.filePath(f));
        for (const QFileInfo& info : QDir(others.Folder(f)).entryInfoList(QDir::Files)) {
            const QString target = copyDir.filePath(f + u'/' + info.fileName());
            QFile out(target);
            QVERIFY(QFile::copy(info.filePath(), target) && out.open(QIODevice::ReadWrite)
                    && out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime));
        }
    }
    ChangeHere(tr, Here, Ago(60), Ago(60), Ago(60));
    QVERIFY(RunAllKinds(folder).count(QStringLiteral("1 in Groupware aktualisiert")) == 3);
    TPimFolderStore copy(copyDir.path());
    const QString switched = RunAllKinds(copy);
    QVERIFY2(NothingDone(switched), qPrintable(switched));
    const char* const pairTables[] = {"T_EX00001", "T_EX00010", "T_EX00020"};
    if (before)
        for (const char* table : pairTables)
            ExecCommitted(tr, QStringLiteral("update %1 set SYNUTC = null").arg(QLatin1String(table)));

    zone.reset();
    zone.emplace(read, false);
    if (edited) {
        QTest::qWait(1100);
        QVERIFY(WriteStamped(copyDir.path(), There, Ago(0)));
    }
    const QString text = RunAllKinds(copy);
    QCOMPARE(LocalValues(tr), Expected({edited ? "there" : "here", edited ? "there" : "here", edited ? "there" : "here"}));
    QVERIFY2(text.count(QStringLiteral("1 in kelmar_cm aktualisiert")) == (edited ? 3 : 0), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("behalten")), qPrintable(text));
    if (before)
        for (const char* table : pairTables)
            QCOMPARE(IBSQL::SelectValue(tr,
                                        QStringLiteral("select count(*) from %1 where SYNTYP = :T and SYNDAT is not null "
                                                       "and SYNUTC is null")
                                            .arg(QLatin1String(table)),
                                        {{QStringLiteral("T"), Exchange::SyncTypeOfStore(copy.Identity())}})
                         .toInt(),
                     0);

    zone.reset();
    zone.emplace(written, false);
    const QString back = RunAllKinds(copy);
    QVERIFY2(NothingDone(back), qPrintable(back));
    QCOMPARE(StoreValues(copy), Expected({"here", "here", "here"}, edited ? There : First));
    QVERIFY2(answers.Hints.isEmpty(), qPrintable(answers.Hints.join(u'\n')));
}

void TestChangeOrder::secondStoreDoublesNothing_data()
{
    QTest::addColumn<bool>("folderFirst");
    QTest::newRow("the folder first, then the server") << true;
    QTest::newRow("the server first, then the folder") << false;
}

// The address, the appointment and the to-do made here go to one store and
// then to the other (the user switched "Abgleichen mit"); vdirsyncer then
// carries the folder to the server and back. The second store got each
// record with the UID of its partner in the first: both hold one item of
// each, and the runs with either find nothing new, here or there.
void TestChangeOrder::secondStoreDoublesNothing()
{
    QFETCH(bool, folderFirst);
    if (!KcTest::HaveDav())
        QSKIP("no CardDAV/CalDAV peer (run through the test command)");
    ServerCase peers;
    IBTransaction* tr = peers.Db.Transaction();
    ExecCommitted(tr, QStringLiteral("insert into T_AD00001 (MANDAT, ADRNUM, VORNAM, NACNAM, TEL_01, SYSUSR, PRIVAT, PARNUM, "
                                     "SYSDAT) select 1, ADRNUM, 'Uwe', 'Uhr', :V, 'SYSDBA', 'F', -1, current_timestamp "
                                     "from P_AD00001N(1)"),
                  {{QStringLiteral("V"), First.Card}});
    ExecCommitted(tr, QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, CAPTIO, TERSTR, TEREND, SYSUSR, TERUSR, PRIVAT, "
                                     "TERTYP, REFTYP, OPTINS, SYSDAT) values (1, 1, :V, '2027-03-02 09:00:00', "
                                     "'2027-03-02 10:00:00', '<SYSDBA>', 'SYSDBA', 'F', 0, 'ALL', 0, current_timestamp)"),
                  {{QStringLiteral("V"), First.Date}});
    ExecCommitted(tr, QStringLiteral("insert into T_TD00001 (MANDAT, AUFNUM, AUFTXT, SYSUSR, ERLDAT, SYSDAT) "
                                     "values (1, 1, 'Aufgabe', 'SYSDBA', :V, current_timestamp)"),
                  {{QStringLiteral("V"), First.Task}});
    TPimFolderStore folder(peers.Others.Folder());
    const std::unique_ptr<IPimStore> server = ServerStore(peers.Cache);
    IPimStore& one = folderFirst ? static_cast<IPimStore&>(folder) : *server;
    IPimStore& two = folderFirst ? *server : static_cast<IPimStore&>(folder);
    for (IPimStore* store : {&one, &two}) {
        const QString sent = RunAllKinds(*store);
        QVERIFY2(sent.count(QStringLiteral("1 in Groupware übernommen")) == 3, qPrintable(sent));
    }
    QVERIFY(peers.Others.Carry(QDateTime::currentDateTimeUtc()));
    const QString each = Expected({"here", "here", "here"}, First);
    QCOMPARE(StoreValues(folder), each);
    QCOMPARE(StoreValues(*server), each);
    for (IPimStore* store : {&one, &two, &one}) {
        const QString again = RunAllKinds(*store);
        QVERIFY2(NothingDone(again), qPrintable(again));
    }
    QCOMPARE(LocalValues(tr), each);
    QVERIFY2(peers.Answers.Hints.isEmpty(), qPrintable(peers.Answers.Hints.join(u'\n')));
}

KC_TEST_MAIN(TestChangeOrder)
#include "tst_changeorder.moc"
