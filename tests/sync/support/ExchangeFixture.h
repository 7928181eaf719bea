#pragma once
// The exchange tests' database: the main connection bound as SYSDBA with
// the state module and the exchange modules of the three kinds; and the
// answers to the lists a run shows (their hints, the texts listed, one
// decision for every row).
#include "addresses/support/AddressTestSupport.h"
#include "platform/ib/MemTable.h"
#include "sync/exchange/EX_OutlookAddress.h"
#include "sync/exchange/EX_OutlookDate.h"
#include "sync/exchange/EX_OutlookToDo.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/pim/PimFolderStore.h"
#include "sync/support/DavPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QTest>

#include <ctime>
#include <functional>
#include <memory>

namespace KcTest {

struct ExchangeDb : TestDatabase {
    explicit ExchangeDb(const QString& user = QStringLiteral("SYSDBA"))
    {
        BindMainConnection(Database(), Transaction(), user);
        UN_Exchange_Form = new TUN_Exchange_Form;
        EX_OutlookAddress_Form = new TEX_OutlookAddress_Form;
        EX_OutlookDate_Form = new TEX_OutlookDate_Form;
        EX_OutlookToDo_Form = new TEX_OutlookToDo_Form;
    }
    ~ExchangeDb()
    {
        delete EX_OutlookToDo_Form;
        delete EX_OutlookDate_Form;
        delete EX_OutlookAddress_Form;
        delete UN_Exchange_Form;
        UnbindMainConnection();
    }
};

struct ListAnswers {
    QStringList Hints;
    QStringList Names;
    QStringList Seconds; // the second text of each row, where the list has one
    QStringList Presets; // the decision each row was shown with
    // The decision given every row; empty: the one shown stays.
    QString Decision = QStringLiteral("T");
    ListAnswers()
    {
        TUN_Exchange_Form::Chooser = [this](const Exchange::TChoice& c) {
            Hints << c.Hint;
            const int text = c.List->FieldByName(c.TextField1)->Index();
            const int second = c.TextField2.isEmpty() ? -1 : c.List->FieldByName(c.TextField2)->Index();
            const int select = c.List->FieldByName(c.SelectField)->Index();
            for (int r = 0; r < c.List->RecordCount(); ++r) {
                Names << c.List->RowValue(r, text).toString();
                if (second >= 0)
                    Seconds << c.List->RowValue(r, second).toString();
                Presets << c.List->RowValue(r, select).toString();
                if (Decision.isEmpty())
                    continue;
                c.List->SetRecNo(r + 1);
                c.List->Edit();
                c.List->Fields().at(select)->SetValue(Decision);
                c.List->Post();
            }
            return true;
        };
    }
    ~ListAnswers() { TUN_Exchange_Form::Chooser = nullptr; }
};

// While it lives, the process and the exchange run in another time zone
// (TZ and the calendar's zone; with iExchangeZone false only the machine's
// clock, the exchange keeping the zone of its setting: a laptop taken
// abroad); afterwards in the suite's again.
struct ZoneScope {
    QByteArray Before;
    explicit ZoneScope(const QByteArray& iZone, bool iExchangeZone = true) : Before(qgetenv("TZ"))
    {
        qputenv("TZ", iZone);
        tzset();
        if (iExchangeZone)
            Pim::SetPimTimeZone(iZone);
    }
    ~ZoneScope()
    {
        if (Before.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", Before);
        tzset();
        Pim::SetPimTimeZone(QByteArrayLiteral("Europe/Berlin"));
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;
};

// The zones of a test table: the suite's, and one on the other side of UTC.
inline void AddZones()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Europe/Berlin") << QByteArrayLiteral("Europe/Berlin");
    QTest::newRow("America/New_York") << QByteArrayLiteral("America/New_York");
}

// The two real backends of a test table: "folder" (a local vCard/iCalendar
// folder in iDir) and "dav" (the peer of the test command).
inline void AddStoreBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("folder") << "folder";
    QTest::newRow("server") << "dav";
}

inline std::unique_ptr<Pim::IPimStore> OpenStore(const QString& iBackend, const QString& iDir)
{
    if (iBackend == QLatin1String("folder"))
        return std::make_unique<Pim::TPimFolderStore>(iDir);
    return std::make_unique<Pim::TPimDavStore>(DavSettings(QDir(iDir).filePath(QStringLiteral("cache"))));
}

// The files of a folder ("calendar", "tasks") as another program finds
// them: in the local folder, or in the server's storage.
inline QString StoreFiles(const QString& iBackend, const QString& iDir, const QString& iFolder)
{
    if (iBackend == QLatin1String("folder"))
        return QDir(iDir).filePath(iFolder);
    return QDir(qEnvironmentVariable("DAVPEER_DIR"))
        .filePath(QStringLiteral("collections/collection-root/%1/%2").arg(qEnvironmentVariable("KC_DAV_USER"), iFolder));
}

// An item's text put into a folder ("contacts", "calendar", "tasks") as
// another program puts it: a file of the local folder, or a PUT to the
// server (its href: the name in the collection). False when it was refused.
inline bool PutRaw(const QString& iBackend, const QString& iDir, const QString& iFolder, const QString& iName,
                   const QByteArray& iText)
{
    if (iBackend == QLatin1String("folder")) {
        QDir().mkpath(QDir(iDir).filePath(iFolder));
        QFile file(QDir(iDir).filePath(iFolder + QLatin1Char('/') + iName));
        return file.open(QIODevice::WriteOnly) && file.write(iText) == iText.size();
    }
    const char* script = R"(
import base64, os, ssl, sys, urllib.request
ctx = ssl.create_default_context(cafile=os.environ['KC_DAV_CA'])
r = urllib.request.Request(os.environ['KC_DAV_URL'] + sys.argv[1], data=sys.stdin.buffer.read(), method='PUT')
auth = base64.b64encode((os.environ['KC_DAV_USER'] + ':' + os.environ['KC_DAV_PASSWORD']).encode()).decode()
r.add_header('Authorization', 'Basic ' + auth)
r.add_header('Content-Type', 'text/vcard' if sys.argv[1].endswith('.vcf') else 'text/calendar')
with urllib.request.urlopen(r, context=ctx) as resp:
    print(resp.status)
)";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), iFolder + QLatin1Char('/') + iName});
    py.write(iText);
    py.closeWriteChannel();
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return false;
    }
    return true;
}

// The file of a stored item overwritten behind the store's back (in the
// server's storage as well): what a hand edit or a broken disk leaves.
inline bool OverwriteStored(const QString& iBackend, const QString& iDir, const QString& iFolder, const QString& iName,
                            const QByteArray& iText)
{
    QFile file(QDir(StoreFiles(iBackend, iDir, iFolder)).filePath(iName));
    return file.open(QIODevice::WriteOnly) && file.write(iText) == iText.size();
}

// The three folders' values of every item of the store (the store
// connected): the work phone of each card, the subject of each appointment,
// iTask of each to-do; each folder's sorted.
inline QList<QStringList> StoreFolderValues(Pim::IPimStore& ioStore, const std::function<QString(const Pim::TPimItem&)>& iTask)
{
    ioStore.Connect();
    QList<QStringList> folders;
    for (const Pim::TPimFolder folder : {Pim::TPimFolder::Contacts, Pim::TPimFolder::Calendar, Pim::TPimFolder::Tasks}) {
        ioStore.OpenFolder(folder);
        QStringList values;
        for (int i = 1; i <= ioStore.Count(folder); ++i) {
            const Pim::TPimItem item = ioStore.Item(folder, i);
            values << (folder == Pim::TPimFolder::Contacts   ? item.Contact().BusinessTelephoneNumber
                       : folder == Pim::TPimFolder::Calendar ? item.Appointment().Subject
                                                             : iTask(item));
        }
        values.sort();
        folders << values;
    }
    ioStore.Disconnect();
    return folders;
}

// The standard output of a python script given the folder; empty (with a
// warning) when it fails.
inline QByteArray RunReader(const char* iScript, const QString& iFolder)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(iScript), iFolder});
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        qWarning() << py.readAllStandardError();
        return {};
    }
    return py.readAllStandardOutput();
}

} // namespace KcTest
