// The exchange with the server database: a local database (embedded engine)
// with 10 000 addresses and 20 000 appointments of the user goes both ways
// with an empty tenant of a server database (the Firebird server on
// localhost; the SYSDBA password from KC_FB_PASSWORD or the server's
// password file); then 100 of the local records change (50 addresses, 50
// appointments) and the same exchange runs again, twice. Prints the times.
// The handled marks of the pairs live in memory, so no run after the full
// exchange writes a pair that did not change.
//
// Arguments: [addresses] [appointments] (defaults 10000, 20000).
//
// Both on cores 6 and 7 of a shared machine (14.12.2026):
//   Debug, 500 addresses and 1 000 appointments: a commit per record on
//   each side (before) 160.1 s, then 100 changes 13.0 s; blocks of 500 and
//   numbers from the descending index (now) 11.6 s, then 5.1 s and 0.7 s.
//   Release, 10 000 addresses and 20 000 appointments (now): 263 s, then
//   84 s (the marks of 30 000 pairs reset) and 4.7 s; the same before could
//   not be run to its end (a commit per record and a search of the whole
//   tenant for every new number: about 80 ms a record on the Debug run).
//
// Release, 10 000 addresses and 20 000 appointments, on cores 6 and 7 of the
// same shared machine one after the other (15.12.2026):
//   handled marks written and reset by the preparation, each statement
//   prepared for each record (before): 190.0 s, then 97.0 s (of which the
//   preparation's reset 10.3 s for the addresses and 37.5 s for the
//   appointments) and 4.3 s;
//   handled marks in memory, statements prepared once per run (now):
//   118.5 s, then 22.1 s and 5.2 s. Of the 22 s, 18.8 s are the updates
//   of the 50 server addresses (0.8 s in the run after); not traced
//   further, most likely the server cleaning up the record versions the
//   full exchange left (the persons' company links are written after
//   their insert).
//
// Release, the same on the quiet machine afterwards (15.12.2026, three
// runs): 17.5-18.8 s, then 1.26-1.28 s and 1.23-1.30 s: the second run
// costs what the third does (the 22 s above were the loaded machine's).
// What stays with the table sizes is the read of each side's keys and
// times, which finds the deleted partners: 100 changes over 2 000 / 4 000
// records 0.29 s, over 10 000 / 20 000 1.27 s, over 30 000 / 60 000 3.7 s.
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_IBLoginCrypt.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBSQL.h"
#include "sync/exchange/EX_ServerAddress.h"
#include "sync/exchange/EX_ServerDate.h"
#include "sync/exchange/UN_Exchange.h"
#include "sync/server/DB_InterbaseServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString ServerPasswordOfSysdba()
{
    const QString env = qEnvironmentVariable("KC_FB_PASSWORD");
    if (!env.isEmpty())
        return env;
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"]*)\"?$"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

void InsertAppointments(IBTransaction* tr, int count)
{
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral("insert into T_CL00001 (MANDAT, TERNUM, SYSUSR, TERUSR, SYSDAT, TERSTR, TEREND, CAPTIO, "
                                 "TERTYP, PRIVAT, STATUS, REFTYP, REFNUM) values (1, :N, '<SYSDBA>', '<SYSDBA>', :S, :B, :E, "
                                 ":C, 0, 'F', 0, 'ALL', -1)"));
    const QDateTime base(QDate(2026, 1, 5), QTime(8, 0));
    for (int i = 1; i <= count; ++i) {
        const QDateTime start = base.addSecs(qint64(i) * 3600);
        insert.SetParam(QStringLiteral("N"), i);
        insert.SetParam(QStringLiteral("S"), base.addSecs(-i));
        insert.SetParam(QStringLiteral("B"), start);
        insert.SetParam(QStringLiteral("E"), start.addSecs(1800));
        insert.SetParam(QStringLiteral("C"), QStringLiteral("Termin %1").arg(i));
        insert.ExecQuery();
        if (i % 5000 == 0)
            tr->CommitRetaining();
    }
    tr->CommitRetaining();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int addresses = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int appointments = args.size() > 2 ? args.at(2).toInt() : 20000;

    // The local database.
    QTemporaryDir localDir;
    const QString localFile = localDir.filePath(QStringLiteral("local.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), localFile)) {
        out << "cannot copy the template database\n";
        return 1;
    }
    BenchSession local(localFile);
    BenchInsertAddresses(local.Tr.get(), 1, addresses);
    IBSQL::Exec(local.Tr.get(), QStringLiteral("update T_AD00001 set SYSUSR = 'SYSDBA', PRIVAT = 'F'"));
    InsertAppointments(local.Tr.get(), appointments);
    MainConnector.Database = local.Db.get();
    MainConnector.Transaction = local.Tr.get();
    MainConnector.User = QStringLiteral("SYSDBA");
    CurrentMANDAT = 1;
    CurrentMANDATText = QStringLiteral("Mandant 1");
    MANDATFilter = QStringLiteral("MANDAT = 1");

    // The server database: a copy of the template the server may use.
    QTemporaryDir serverDir(QStringLiteral("/tmp/kc-bench-server-XXXXXX"));
    QFile::setPermissions(serverDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther);
    const QString serverFile = serverDir.filePath(QStringLiteral("server.FB"));
    QFile::copy(QStringLiteral(KC_TEMPLATE_DB), serverFile);
    QFile::setPermissions(serverFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    TDB_InterbaseServer_Form server;
    DB_InterbaseServer_Form = &server;
    ServerConnector.Database = server.IBDatabaseServer;
    ServerConnector.Transaction = server.IBTransactionServer;
    ServerConnector.Protocol = QStringLiteral("TCP/IP");
    ServerConnector.Server = QStringLiteral("localhost");
    ServerConnector.DatabaseName = serverFile;
    ServerConnector.User = QStringLiteral("SYSDBA");
    QString error;
    if (!server.ConnectServer(ServerPasswordOfSysdba(), &error)) {
        out << "cannot log in to the server: " << error << "\n";
        return 1;
    }
    IBSQL::Exec(server.IBTransactionServer, QStringLiteral("insert into T_ST00001 (MANDAT, MDTEXT) values (2, 'Zentrale')"));
    server.IBTransactionServer->CommitRetaining();
    ServerMANDAT = 2;
    ServerMANDATText = QStringLiteral("Zentrale");
    ServerMANDATFilter = QStringLiteral("MANDAT = 2");

    UN_Exchange_Form = new TUN_Exchange_Form;
    EX_ServerAddress_Form = new TEX_ServerAddress_Form;
    EX_ServerDate_Form = new TEX_ServerDate_Form;
    const auto run = [&] {
        QElapsedTimer t;
        t.start();
        EX_ServerAddress_Form->ExchangeAddress(0, true);
        const int sent = EX_ServerAddress_Form->iCountSVAdd + EX_ServerAddress_Form->iCountSVModify;
        EX_ServerDate_Form->ExchangeDate(0);
        out << "  " << sent << " addresses and "
            << EX_ServerDate_Form->iCountSVAdd + EX_ServerDate_Form->iCountSVModify << " appointments sent, "
            << t.elapsed() << " ms\n";
        out.flush();
    };
    out << "first exchange (" << addresses << " addresses, " << appointments << " appointments):\n";
    run();
    // Twice 100 changes.
    for (int pass = 1; pass <= 2; ++pass) {
        const QString stamp = QStringLiteral("2027-01-0%1 10:00:00").arg(pass);
        // The first 50 addresses (their last number read first: an "in"
        // over a "first 50" would be read again for every address).
        const QVariant last = IBSQL::SelectValue(
            local.Tr.get(), QStringLiteral("select max(ADRNUM) from (select first 50 ADRNUM from T_AD00001 order by ADRNUM)"));
        IBSQL::Exec(local.Tr.get(),
                    QStringLiteral("update T_AD00001 set NOTICE = 'geändert %1', SYSDAT = '%2' where ADRNUM <= :LAST")
                        .arg(pass)
                        .arg(stamp),
                    {{QStringLiteral("LAST"), last}});
        IBSQL::Exec(local.Tr.get(), QStringLiteral("update T_CL00001 set CAPTIO = 'geändert %1', SYSDAT = '%2' "
                                                   "where TERNUM <= 50")
                                        .arg(pass)
                                        .arg(stamp));
        local.Tr->CommitRetaining();
        out << (pass == 1 ? "second" : "third") << " exchange (100 changes):\n";
        run();
    }
    delete EX_ServerDate_Form;
    delete EX_ServerAddress_Form;
    delete UN_Exchange_Form;
    server.DisconnectServer();
    return 0;
}
