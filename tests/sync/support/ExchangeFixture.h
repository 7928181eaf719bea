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
#include <QProcess>
#include <QtTest/QTest>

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
    QString Decision = QStringLiteral("T");
    ListAnswers()
    {
        TUN_Exchange_Form::Chooser = [this](const Exchange::TChoice& c) {
            Hints << c.Hint;
            const int text = c.List->FieldByName(c.TextField1)->Index();
            const int select = c.List->FieldByName(c.SelectField)->Index();
            for (int r = 0; r < c.List->RecordCount(); ++r) {
                Names << c.List->RowValue(r, text).toString();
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
