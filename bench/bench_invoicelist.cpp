// The offer and invoice register over a tenant of 200 000 offers and
// invoices, beside the address list over 100 000 addresses in the same
// database and beside isql-fb running the register's statements. The
// register is timed on the embedded file and on a copy the Firebird server
// opens (where KC_FB_SERVER and KC_FB_PASSWORD are set, as the test command
// sets them): opening (automatic update on) until the first screen and
// until the footer's count and sums came, a filter change ("Art" =
// "Verkauf") and back the same, the count and sums statement alone, and new
// numbers drawn by P_FK00010N. isql-fb runs the same statements on the same
// database as often (the first 60 rows of the select, the count and sums of
// its filter; on the server with SYSDBA's password in its environment), and
// each of the register's figures is given as a ratio to isql-fb's wall time
// (its start and connection included) of the same run.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_invoicelist
//   build/bench/bench_invoicelist [records] [repetitions] [database file]   (default 200000 5)
// With a database file named it is made there on the first run and used as
// it is by the next ones.
// Release build, busy machine (load 20-30 on 8 cores; 15.12.2026, 100 000
// records, 7 repetitions per run, 4 runs each, before and after the change
// below, mostly alternating; the range of the runs' medians, and of their
// ratios to isql-fb's medians of the same run):
//                                  before                 after
//   embedded opening, 1st screen   30-58 ms  0.5-1.5x     38-107 ms 0.8-1.5x
//            until count and sums  213-250   1.2-1.8x     111-310   0.8-1.1x
//            filter change, 1st    27-60     0.7-1.2x     22-69     0.6-1.1x
//            until count and sums  175-239   1.2-1.9x     111-306   0.9-1.2x
//   server   opening, 1st screen   46-52     0.6-0.7x     41-81     0.5-1.0x
//            until count and sums  209-226   1.3-1.5x     125-237   0.8-1.2x
//            filter change, 1st    35-57     0.5-0.8x     37-59     0.5-0.7x
//            until count and sums  192-248   1.3-1.6x     128-171   0.8-0.9x
// isql-fb meanwhile: first 60 rows 26-74 ms (embedded) and 68-81 ms
// (server), count and sums 105-397 ms and 147-206 ms (the highest figures
// of both columns come from one run under heavier load). Before, the view
// counted every row of the list a second time beside the sums statement,
// which counts them too; the footer now takes that count (exact, where it
// showed "Anzahl: > 10.000" until its own count came).
// Earlier: with the type compared by its index the register opened in
// 4 008 ms at 200 000 records (PLAN SORT over I_FK00010D, every offer
// sorted), compared as an expression (PLAN ORDER I_FK00010A) in 371 ms; a
// new number from P_FK00010N took 60-500 ms before its descending index,
// 0.04-0.3 ms after.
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

// isql-fb on a database (a file, or host:path through the server with
// SYSDBA's password in its environment, never on its command line): runs of
// a script, timed as the wall time of the process (its start and
// connection included) and as the sum of the "Elapsed time" it reports for
// the statements alone.
struct TIsql {
    QList<qint64> Wall;
    QList<qint64> Elapsed;
};

TIsql IsqlRun(const QString& database, const QString& password, const QString& script, int runs)
{
    TIsql times;
    for (int i = 0; i < runs; ++i) {
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!password.isEmpty())
            env.insert(QStringLiteral("ISC_PASSWORD"), password);
        isql.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                                               QStringLiteral("UTF8"), QStringLiteral("-q"), database});
        if (!isql.waitForStarted())
            return {};
        isql.write((QStringLiteral("set stats on;\n") + script).toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        times.Wall << timer.elapsed();
        double seconds = 0;
        for (const QByteArray& line : isql.readAll().split('\n'))
            if (line.trimmed().startsWith("Elapsed time="))
                seconds += line.trimmed().mid(13).trimmed().split(' ').value(0).toDouble();
        times.Elapsed << qint64(seconds * 1000 + 0.5);
    }
    return times;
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

// The statements of one list as the register reads it: its select and the
// filter of its sums.
struct TStatements {
    QString Select;
    QString Filter;
};

TStatements StatementsOf(TFK_InvoiceList_Form* list)
{
    return {list->T_FK00010->SelectSQL(),
            Invoices::ListFilter(QString(), Invoices::TypeOfTab(list->TabControl->currentIndex()),
                                 Invoices::ListFilterItems(), true)};
}

// The register's times on one database, each beside the statements it ran.
struct TRegisterRun {
    TFigure Opening, OpeningSums, ToSale, ToSaleSums, Back, BackSums;
    TStatements All, Sale;
};

// "Art" = "Verkauf" chosen (or none), as the value dialog and the filter
// strip post it.
void ChooseSale(bool iSale)
{
    FilterFAKART_1->Values = iSale ? QStringList{QStringLiteral("VER")} : QStringList{};
    FilterFAKART_1->ValuesCount = int(FilterFAKART_1->Values.size());
    Global_FilterRegistry_Form->SetTableFilterProperties(FilterFAKART_1);
}

// The register on a database (the embedded file or the server): its
// opening until the first screen and until the footer's sums came, a filter
// change ("Art" = "Verkauf" and back) the same, the footer's count and sums
// by the database, and new numbers drawn by P_FK00010N.
TRegisterRun RunRegister(IBDatabase* db, int repetitions, const QString& label, QTextStream& out)
{
    TRegisterRun run;
    IBTransaction tr;
    tr.SetDefaultDatabase(db);
    tr.StartTransaction();
    BenchBindProgram(db, &tr);
    SettingAutoUpdateFK_InvoiceList = true;

    qint64 cold = -1;
    run.Opening =
        TimeOpening<TFK_InvoiceList_Form>(repetitions, &cold, [](TFK_InvoiceList_Form* w) { return w->T_FK00010; });
    out << label << " (a) opening the register (offers tab): first time " << cold << " ms; " << Summary(run.Opening)
        << "\n";
    out.flush();

    // Opened anew, until the first screen and until the sums came.
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer t;
        t.start();
        auto* window = new TFK_InvoiceList_Form();
        window->resize(1400, 900);
        window->show();
        FirstScreen(window->Grid1);
        WaitForSums(window);
        run.OpeningSums.Times << t.elapsed();
        run.OpeningSums.Rows = window->T_FK00010->RecordCount();
        delete window;
    }
    out << label << "     the same until the footer's sums came (read beside): " << Summary(run.OpeningSums) << "\n";

    auto* list = new TFK_InvoiceList_Form();
    list->resize(1400, 900);
    list->show();
    FirstScreen(list->Grid1);
    WaitForSums(list);
    run.All = StatementsOf(list);

    // A filter change to "Verkauf" and back: until the first screen, and
    // until the sums came.
    const auto change = [&](bool sale, TFigure& first, TFigure& sums) {
        ChooseSale(sale);
        QElapsedTimer t;
        t.start();
        list->ReloadOrCloseList();
        FirstScreen(list->Grid1);
        first.Times << t.elapsed();
        WaitForSums(list);
        sums.Times << t.elapsed();
        first.Rows = sums.Rows = list->T_FK00010->RecordCount();
        first.Mode = GridModeText(list->Grid1);
    };
    for (int i = 0; i < repetitions; ++i) {
        change(true, run.ToSale, run.ToSaleSums);
        if (i == 0)
            run.Sale = StatementsOf(list);
        change(false, run.Back, run.BackSums);
    }
    out << label << " (e) a filter change (\"Art\" = \"Verkauf\") until the first screen: " << Summary(run.ToSale)
        << "\n";
    out << label << "     the same until the footer's sums came: " << Summary(run.ToSaleSums) << "\n";
    out << label << "     and back (no kind chosen) until the first screen: " << Summary(run.Back) << "\n";
    out << label << "     the same until the footer's sums came: " << Summary(run.BackSums) << "\n";

    TFigure sums;
    for (int i = 0; i < repetitions; ++i)
        sums.Times << Time([&] { Invoices::ListSums(MainConnector.Transaction, run.All.Filter); });
    sums.Rows = Invoices::ListSums(MainConnector.Transaction, run.All.Filter).Count;
    out << label << " (c) the footer's count and sums by the database: " << Summary(sums) << "\n";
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
    return run;
}

// isql-fb's statements beside the register's times of the same run: the
// first 60 rows of its select and the count and sums of its filter, for
// the opening and the filter change, as many runs as the register's; the
// ratios of the medians (and of the least times) by isql-fb's wall time.
void CompareWithIsql(const TRegisterRun& run, int repetitions, const QString& database, const QString& password,
                     const QString& label, QTextStream& out)
{
    const auto isql = [&](const QString& script) { return IsqlRun(database, password, script, repetitions); };
    const TIsql start = isql(QStringLiteral("select 1 from rdb$database;\n"));
    const auto firstRows = [&](const TStatements& s) {
        return isql(QStringLiteral("set list on;\nselect first 60 * from (%1);\n").arg(s.Select));
    };
    const auto sums = [&](const TStatements& s) { return isql(Invoices::ListSumsSQL(s.Filter) + QStringLiteral(";\n")); };
    const TIsql allRows = firstRows(run.All), allSums = sums(run.All), saleRows = firstRows(run.Sale),
                saleSums = sums(run.Sale);
    const auto text = [](const TIsql& i) {
        return QStringLiteral("median %1 ms, min %2 ms (statements alone: median %3 ms)")
            .arg(BenchMedian(i.Wall))
            .arg(*std::min_element(i.Wall.begin(), i.Wall.end()))
            .arg(BenchMedian(i.Elapsed));
    };
    out << label << " (d) isql-fb, " << repetitions << " runs (its start and connection alone: median "
        << BenchMedian(start.Wall) << " ms):\n"
        << label << "     first 60 rows " << text(allRows) << "; count and sums " << text(allSums) << "\n"
        << label << "     \"Verkauf\": first 60 rows " << text(saleRows) << "; count and sums " << text(saleSums)
        << "\n";
    const auto ratio = [&](const char* what, const TFigure& f, const TIsql& i) {
        const qint64 median = BenchMedian(f.Times), isqlMedian = BenchMedian(i.Wall);
        const qint64 least = *std::min_element(f.Times.begin(), f.Times.end());
        const qint64 isqlLeast = *std::min_element(i.Wall.begin(), i.Wall.end());
        const auto x = [](qint64 a, qint64 b) { return QString::number(b > 0 ? double(a) / double(b) : 0.0, 'f', 2); };
        out << label << "     " << what << ": median " << median << " / " << isqlMedian << " ms = "
            << x(median, isqlMedian) << "x; min " << least << " / " << isqlLeast << " ms = " << x(least, isqlLeast)
            << "x\n";
    };
    ratio("opening, first screen / first 60 rows", run.Opening, allRows);
    ratio("opening, sums came / count and sums", run.OpeningSums, allSums);
    ratio("filter change, first screen / first 60 rows", run.ToSale, saleRows);
    ratio("filter change, sums came / count and sums", run.ToSaleSums, saleSums);
    ratio("back, first screen / first 60 rows", run.Back, allRows);
    ratio("back, sums came / count and sums", run.BackSums, allSums);
    out.flush();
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
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString file = BenchDatabase(dir, rows, out, keep);
    if (file.isEmpty())
        return 1;

    // The filter strip's items, as the program makes them at its start.
    CreateFilterItems();
    if (!Global_FilterRegistry_Form)
        Global_FilterRegistry_Form = new TGlobal_FilterRegistry_Form(&app);

    {
        auto db = BenchConnect(file);
        const TRegisterRun run = RunRegister(db.get(), repetitions, QStringLiteral("embedded"), out);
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
        // The file is free for isql-fb's own engine now.
        CompareWithIsql(run, repetitions, file, QString(), QStringLiteral("embedded"), out);
    }
    {
        QTemporaryDir serverDir(QStringLiteral("/tmp/kc-bench-server-XXXXXX"));
        if (auto db = ServerCopy(file, serverDir, out)) {
            const TRegisterRun run = RunRegister(db.get(), repetitions, QStringLiteral("server"), out);
            CompareWithIsql(run, repetitions, db->DatabaseName, qEnvironmentVariable("KC_FB_PASSWORD"), QStringLiteral("server"),
                            out);
            db->Close();
        }
    }
    return 0;
}
