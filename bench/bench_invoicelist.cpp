// The offer and invoice register over a tenant of 200 000 offers and
// invoices, beside the address list over 100 000 addresses in the same
// database and beside isql-fb running the register's statements: how long
// until the first screen shows when each window opens (automatic update
// on), the time of the footer's sums that the database adds up, and
// isql-fb's wall time for the capped count, the first screen's rows and the
// sums of the same select. The register is timed on the embedded file and on
// a copy the Firebird server opens (where KC_FB_SERVER and KC_FB_PASSWORD are
// set, as the test command sets them): opening until the first screen and
// until the footer's sums came, a filter change, and new numbers drawn by
// P_FK00010N.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_invoicelist
//   taskset -c 0 build/bench/bench_invoicelist [records] [repetitions]   (default 200000 5)
// Release build, cores 6,7 (14.12.2026, 200 000 records, 3 runs): with the
// type compared by its index the register opened in 4 008 ms (database alone
// 2 006 ms: PLAN SORT over I_FK00010D, every offer sorted) against 358 ms for
// the address list on a busy machine; compared as an expression (PLAN ORDER
// I_FK00010A) it opens in 371 ms (database alone 17 ms) against 111 ms for
// the address list; footer sums 119 ms. isql-fb for the first 60 rows:
// 1.8-2.1 s before, 0.001-0.005 s after (its "Elapsed time").
// Debug build beside seven other builds (15.12.2026, 100 000 records, 3
// runs, embedded file): register opening min 177 / median 308 ms (database
// alone 94 ms; isql-fb's first 60 rows about 100 ms after its own start),
// until the footer's sums came 533 / 623 ms (the sums statement alone
// 421 / 564 ms; isql-fb about 990 ms), a filter change 173 / 348 ms, a new
// number from P_FK00010N 0.6 ms (was 60-500 ms). The server case was not
// measured in that run (no KC_FB_PASSWORD outside the test command).
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "addresses/address/AD_AddressList.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "sales/invoices/FK_InvoiceData.h"
#include "sales/invoices/FK_InvoiceList.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterRegistry.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>

namespace {

// The offers and invoices of tenant 1 (a third invoices), then 100 000
// addresses they refer to.
int Generate(const QString& file, int rows)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    BenchInsertAddresses(tr, 1, 100000);
    tr->CommitRetaining();
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral(
        "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKSTA, ZUONUM, FAKDAT, EINNET, EINBRT, ADRNUM, "
        "BEWERT) values (1, :N, :T, :A, :S, :Z, :D, :E, :B, :R, :W)"));
    insert.Prepare();
    std::mt19937 rng(20261214);
    const QDate first(2015, 1, 1);
    for (int n = 1; n <= rows; ++n) {
        const bool invoice = n % 3 == 0;
        const double net = double(rng() % 10000000) / 100.0;
        insert.SetParam(QStringLiteral("N"), n);
        insert.SetParam(QStringLiteral("T"), invoice ? QStringLiteral("REC") : QStringLiteral("ANG"));
        insert.SetParam(QStringLiteral("A"), rng() % 5 == 0 ? QStringLiteral("EIN") : QStringLiteral("VER"));
        insert.SetParam(QStringLiteral("S"), invoice ? QStringLiteral("REC_OFF") : QStringLiteral("ANG_OFF"));
        insert.SetParam(QStringLiteral("Z"), QStringLiteral("%1-%2").arg(invoice ? "R" : "A").arg(n));
        insert.SetParam(QStringLiteral("D"), first.addDays(int(rng() % 4380)));
        insert.SetParam(QStringLiteral("E"), net);
        insert.SetParam(QStringLiteral("B"), net * 1.19);
        insert.SetParam(QStringLiteral("R"), int(1 + rng() % 100000));
        insert.SetParam(QStringLiteral("W"), int(rng() % 6));
        insert.ExecQuery();
        if (n % 5000 == 0)
            tr->CommitRetaining();
    }
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " offers and invoices and 100000 addresses inserted in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

void FirstScreen(TGrid* grid)
{
    QCoreApplication::processEvents();
    grid->grab();
}

template <class Form, class Table>
TFigure TimeOpening(int repetitions, qint64* cold, Table table)
{
    TFigure f;
    for (int i = 0; i <= repetitions; ++i) {
        Form* window = nullptr;
        const qint64 t = Time([&] {
            window = new Form();
            window->resize(1400, 900);
            window->show();
            FirstScreen(window->Grid1);
        });
        if (i == 0)
            *cold = t;
        else
            f.Times << t;
        f.Rows = table(window)->RecordCount();
        f.Mode = GridModeText(window->Grid1);
        if (i == repetitions) {
            f.Database = DatabaseTime(MainConnector.Transaction, table(window)->SelectSQL(),
                                      table(window)->RecordCount(), MainConnector.MaxRecords);
            f.MemoryKB = ResidentKB();
        }
        delete window;
    }
    return f;
}

// isql-fb's wall time for a script on the database (the best of three).
qint64 IsqlTime(const QString& file, const QString& script)
{
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"), file});
        if (!isql.waitForStarted())
            return -1;
        isql.write(script.toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        const qint64 t = timer.elapsed();
        best = best < 0 ? t : std::min(best, t);
    }
    return best;
}

// Until the footer shows the sums read beside (at most a minute).
void WaitForSums(TFK_InvoiceList_Form* list)
{
    QElapsedTimer t;
    t.start();
    while (list->Grid1View->FooterText(QStringLiteral("FAKNET")).isEmpty() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (list->Grid1View->FooterText(QStringLiteral("FAKNET")).isEmpty())
        QTextStream(stdout) << "    (the sums did not come within a minute)\n";
}

// The register on a database (the embedded file or the server): its
// opening until the first screen and until the footer's sums came, a filter
// change ("Art" = "Verkauf") until the first screen, the footer's count and
// sums by the database, and new numbers drawn by P_FK00010N.
void RunRegister(IBDatabase* db, int repetitions, const QString& label, QTextStream& out, QString* select,
                 QString* filter)
{
    IBTransaction tr;
    tr.SetDefaultDatabase(db);
    tr.StartTransaction();
    BenchBindProgram(db, &tr);
    SettingAutoUpdateFK_InvoiceList = true;

    qint64 cold = -1;
    const TFigure invoices =
        TimeOpening<TFK_InvoiceList_Form>(repetitions, &cold, [](TFK_InvoiceList_Form* w) { return w->T_FK00010; });
    out << label << " (a) opening the register (offers tab): first time " << cold << " ms; " << Summary(invoices) << "\n";
    out.flush();

    auto* list = new TFK_InvoiceList_Form();
    list->resize(1400, 900);
    TFigure sumsCame;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer t;
        t.start();
        list->ReloadOrCloseList();
        FirstScreen(list->Grid1);
        WaitForSums(list);
        sumsCame.Times << t.elapsed();
        sumsCame.Rows = list->T_FK00010->RecordCount();
    }
    list->show();
    FirstScreen(list->Grid1);
    out << label << "     the same with the footer's sums (read beside): " << Summary(sumsCame) << "\n";

    // A filter change: the kind "Verkauf" chosen and posted, as the value
    // dialog and the filter strip do it.
    TFigure filterChange;
    for (int i = 0; i < repetitions; ++i) {
        FilterFAKART_1->Values = i % 2 == 0 ? QStringList{QStringLiteral("VER")} : QStringList{};
        FilterFAKART_1->ValuesCount = int(FilterFAKART_1->Values.size());
        Global_FilterRegistry_Form->SetTableFilterProperties(FilterFAKART_1);
        filterChange.Times << Time([&] {
            list->ReloadOrCloseList();
            FirstScreen(list->Grid1);
        });
        filterChange.Rows = list->T_FK00010->RecordCount();
        filterChange.Mode = GridModeText(list->Grid1);
    }
    FilterFAKART_1->Values.clear();
    FilterFAKART_1->ValuesCount = 0;
    Global_FilterRegistry_Form->SetTableFilterProperties(FilterFAKART_1);
    list->ReloadOrCloseList();
    FirstScreen(list->Grid1);
    out << label << " (e) a filter change (\"Art\" = \"Verkauf\" and back) until the first screen: "
        << Summary(filterChange) << "\n";

    *select = list->T_FK00010->SelectSQL();
    *filter = Invoices::ListFilter(QString(), Invoices::TypeOfTab(list->TabControl->currentIndex()),
                                   Invoices::ListFilterItems(), true);
    TFigure sums;
    for (int i = 0; i < repetitions; ++i)
        sums.Times << Time([&] { Invoices::ListSums(MainConnector.Transaction, *filter); });
    sums.Rows = Invoices::ListSums(MainConnector.Transaction, *filter).Count;
    out << label << " (c) the footer's count and sums by the database: " << Summary(sums) << "\n";
    WaitForSums(list);
    out << "    footer: " << list->Grid1View->FooterText(QStringLiteral("FAKTYP")) << ", "
        << list->Grid1View->FooterText(QStringLiteral("FAKNET")) << "\n";
    out << "    order read in: " << list->T_FK00010->IndexFieldNames << "\n";
    delete list;

    // New numbers of the tenant, each as the editor draws one (rolled back).
    const int count = 200;
    QElapsedTimer numbers;
    numbers.start();
    for (int i = 0; i < count; ++i)
        Invoices::NextNumber(MainConnector.Transaction, 1);
    out << label << " (f) new numbers from P_FK00010N: "
        << QString::number(double(numbers.nsecsElapsed()) / 1e6 / count, 'f', 3) << " ms per number (" << count
        << " numbers)\n";
    BenchUnbindProgram();
    tr.Rollback();
}

// The database copied where the server may open it, and connected through it
// (the server and SYSDBA's password as the test command gives them:
// KC_FB_SERVER, KC_FB_PASSWORD); none without them.
std::unique_ptr<IBDatabase> ServerCopy(const QString& file, QTemporaryDir& dir, QTextStream& out)
{
    const QString host = qEnvironmentVariable("KC_FB_SERVER");
    const QString password = qEnvironmentVariable("KC_FB_PASSWORD");
    if (host.isEmpty() || password.isEmpty()) {
        out << "server: not measured (KC_FB_SERVER and KC_FB_PASSWORD not set)\n";
        return nullptr;
    }
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString copy = dir.filePath(QStringLiteral("server.FB"));
    if (!QFile::copy(file, copy)) {
        out << "the database could not be copied for the server\n";
        return nullptr;
    }
    QFile::setPermissions(copy, QFileDevice::Permissions(0x6666));
    auto db = std::make_unique<IBDatabase>();
    db->DatabaseName = host + QLatin1Char(':') + copy;
    db->Params.insert(QStringLiteral("user_name"), QStringLiteral("SYSDBA"));
    db->Params.insert(QStringLiteral("password"), password);
    db->Params.insert(QStringLiteral("lc_ctype"), QStringLiteral("UTF8"));
    try {
        db->Open();
    } catch (const std::exception& e) {
        out << "no server database: " << e.what() << "\n";
        return nullptr;
    }
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;
    const int repetitions = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out);
    if (file.isEmpty())
        return 1;

    // The filter strip's items, as the program makes them at its start.
    CreateFilterItems();
    if (!Global_FilterRegistry_Form)
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(&app);

    QString select, filter;
    {
        auto db = BenchConnect(file);
        RunRegister(db.get(), repetitions, QStringLiteral("embedded"), out, &select, &filter);
        {
            IBTransaction tr;
            tr.SetDefaultDatabase(db.get());
            tr.StartTransaction();
            BenchBindProgram(db.get(), &tr);
            SettingAutoUpdateAD_AddressList = true;
            qint64 cold = -1;
            const TFigure addresses = TimeOpening<TAD_AddressList_Form>(
                repetitions, &cold, [](TAD_AddressList_Form* w) { return w->T_AD00001; });
            out << "embedded (b) opening the address list over 100000 addresses: first time " << cold << " ms; "
                << Summary(addresses) << "\n";
            BenchUnbindProgram();
            tr.Commit();
        }
        db->Close();
    }
    {
        QTemporaryDir serverDir(QStringLiteral("/tmp/kc-bench-server-XXXXXX"));
        if (auto db = ServerCopy(file, serverDir, out)) {
            QString serverSelect, serverFilter;
            RunRegister(db.get(), repetitions, QStringLiteral("server"), out, &serverSelect, &serverFilter);
            db->Close();
        }
    }

    // The same statements through isql-fb, a process per run (its start
    // counts): an empty script first, for the start alone.
    const int limit = MainConnector.MaxRecords > 0 ? MainConnector.MaxRecords : 10000;
    const qint64 start = IsqlTime(file, QStringLiteral("select 1 from rdb$database;\n"));
    const qint64 count = IsqlTime(file, QStringLiteral("select count(*) from (select first %1 1 as N from (%2));\n")
                                            .arg(limit + 1)
                                            .arg(select));
    const qint64 firstRows = IsqlTime(file, QStringLiteral("set list on;\nselect first 60 * from (%1);\n").arg(select));
    const qint64 sumsIsql = IsqlTime(file, Invoices::ListSumsSQL(filter) + QStringLiteral(";\n"));
    out << "(d) isql-fb (best of 3, its own start " << start << " ms included): capped count " << count
        << " ms, first 60 rows " << firstRows << " ms, count and sums " << sumsIsql << " ms\n";
    return 0;
}
