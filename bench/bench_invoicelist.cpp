// The offer and invoice register over a tenant of 200 000 offers and
// invoices, beside the address list over 100 000 addresses (half as many)
// in the same database. The register is timed on the embedded file and on a copy the
// Firebird server opens (where KC_FB_SERVER and KC_FB_PASSWORD are set, as
// the test command sets them): opening (automatic update on) until the
// first screen and until the footer's count and sums came, a filter change
// ("Art" = "Verkauf") and back the same, and new numbers drawn by
// P_FK00010N. Each figure stands beside the statements it needs, run
// straight through the client library in the same process on the same
// connection, warm, in turn with it (one run of the window, one of the
// statements): the first rows of its select as many as the window holds,
// and the statement of the footer's count and sums; the ratio of the
// medians (and of the least times) is printed with the machine's load.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_invoicelist
//   build/bench/bench_invoicelist [records] [repetitions] [database file]   (default 200000 5)
// With a database file named it is made there on the first run and used as
// it is by the next ones.
// Release build, 100 000 records, 5 runs in turn, busy machine (load 23-26
// on 8 cores, 16.12.2026): the register's first screen 105-173 ms against
// 1-2 ms for its first 64 rows (the window's own building and painting is
// the first screen's time); the footer's count and sums 361-859 ms after
// the opening against 256-339 ms for their statement (1.4-2.5x), after a
// filter change 1.5-2.1x. Each reading beside opened a connection of its
// own first (16-46 ms at that load, 101 ms at load 27 in a Debug build),
// and the footer asked for its sums only when it was first painted; that
// was the wait. With the connections of the readings beside kept and the
// sums asked as the list opens (load 18-25, medians): the opening's footer
// 0.7-1.4x its statement (before 2.0-2.9x), after a filter change
// 0.6-1.7x (before 1.4-1.7x). Quiet (load 3.1, 16.12.2026, the same
// database): the opening's footer 115 ms against 92 ms (1.25x), after a
// filter change 1.05x, and back 1.16x.
// Earlier figures set the window beside isql-fb's wall time, its start and
// connection included (0.3-2.7 s), which flattered the window (0.5-1.8x).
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
#include "platform/ib/IBConnectionCopy.h"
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
#include <QTimer>
#include <algorithm>
#include <random>

namespace {

// The addresses beside rows offers and invoices: half as many (100 000
// beside the default 200 000).
int AddressCount(int rows) { return std::max(1, rows / 2); }

// The offers and invoices of tenant 1 (a third invoices), then the
// addresses they refer to.
int Generate(const QString& file, int rows)
{
    const int addresses = AddressCount(rows);
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    BenchInsertAddresses(tr, 1, addresses);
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
        insert.SetParam(QStringLiteral("R"), int(1 + rng() % addresses));
        insert.SetParam(QStringLiteral("W"), int(rng() % 6));
        insert.ExecQuery();
        if (n % 5000 == 0)
            tr->CommitRetaining();
    }
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " offers and invoices and " << addresses << " addresses inserted in "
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

// Until the footer shows the sums read beside (at most a minute), the
// event loop waiting for them as the program's waits: asleep until an event
// comes (the worker's answer is one), not turning over on the processor the
// worker needs.
void WaitForSums(TFK_InvoiceList_Form* list)
{
    QElapsedTimer t;
    t.start();
    QTimer guard;
    guard.start(60000);
    while (list->Grid1View->FooterText(QStringLiteral("FAKNET")).isEmpty() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

// "Art" = "Verkauf" chosen (or none), as the value dialog and the filter
// strip post it.
void ChooseSale(bool iSale)
{
    FilterFAKART_1->Values = iSale ? QStringList{QStringLiteral("VER")} : QStringList{};
    FilterFAKART_1->ValuesCount = int(FilterFAKART_1->Values.size());
    Global_FilterRegistry_Form->SetTableFilterProperties(FilterFAKART_1);
}

// The window's first screen and its footer's count and sums, each beside
// its reference of the same run.
struct TListTimes {
    TInTurn FirstScreen, Sums;
};

// One kind of reading of the register, timed in turn with the statements it
// needs, run straight through the client library in the same process and
// warm: before the first screen the first rows the list fetched (as many as
// it holds then), and for the footer the statement of its count and sums.
// read() does what the user does (opens the window, changes the filter)
// and returns the time until the first screen; the time until the sums came
// goes to *sums.
TListTimes TimeInTurn(int repetitions, TFK_InvoiceList_Form** list,
                      const std::function<qint64(qint64* sums)>& read)
{
    TListTimes times;
    qint64 sums = -1;
    TStatements statements;
    int rows = 0;
    const auto program = [&] {
        const qint64 first = read(&sums);
        statements = StatementsOf(*list);
        rows = (*list)->T_FK00010->RecordCount();
        return first;
    };
    const auto rowsReference = [&] { return FirstRowsTime(MainConnector.Transaction, statements.Select, rows); };
    const auto sumsReference = [&] {
        return Time([&] { Invoices::ListSums(MainConnector.Transaction, statements.Filter); });
    };
    program();
    rowsReference();
    sumsReference();
    for (int i = 0; i < repetitions; ++i) {
        times.FirstScreen.Program << program();
        times.Sums.Program << sums;
        times.FirstScreen.Reference << rowsReference();
        times.Sums.Reference << sumsReference();
    }
    return times;
}

// The register on a database (the embedded file or the server): its
// opening until the first screen and until the footer's count and sums
// came, a filter change ("Art" = "Verkauf" and back) the same, each beside
// its statements, and new numbers drawn by P_FK00010N.
void RunRegister(IBDatabase* db, int repetitions, const QString& label, QTextStream& out)
{
    IBTransaction tr;
    tr.SetDefaultDatabase(db);
    tr.StartTransaction();
    BenchBindProgram(db, &tr);
    SettingAutoUpdateFK_InvoiceList = true;
    const auto print = [&](const char* what, const TListTimes& t, int rows) {
        out << label << " " << what << " (" << rows << " rows held), load " << BenchLoad() << ":\n"
            << label << "     first screen / first rows of its select: " << RatioText(t.FirstScreen) << "\n"
            << label << "     footer's count and sums came / their statement: " << RatioText(t.Sums) << "\n";
        out.flush();
    };

    // (a) Opened anew (automatic update on), until the first screen and
    // until the sums came.
    TFK_InvoiceList_Form* window = nullptr;
    const TListTimes opening = TimeInTurn(repetitions, &window, [&](qint64* sums) {
        delete window;
        QElapsedTimer t;
        t.start();
        window = new TFK_InvoiceList_Form();
        window->resize(1400, 900);
        window->show();
        FirstScreen(window->Grid1);
        const qint64 first = t.elapsed();
        WaitForSums(window);
        *sums = t.elapsed();
        return first;
    });
    print("(a) opening the register (offers tab)", opening, window->T_FK00010->RecordCount());
    out << "    footer: " << window->Grid1View->FooterText(QStringLiteral("FAKTYP")) << ", "
        << window->Grid1View->FooterText(QStringLiteral("FAKNET")) << "; " << GridModeText(window->Grid1) << "\n";
    out << "    order read in: " << window->T_FK00010->IndexFieldNames << "\n";

    // (e) A filter change to "Verkauf" and back, on the open window.
    const auto change = [&](bool sale) {
        return [&, sale](qint64* sums) {
            ChooseSale(!sale);
            window->ReloadOrCloseList();
            FirstScreen(window->Grid1);
            WaitForSums(window);
            ChooseSale(sale);
            QElapsedTimer t;
            t.start();
            window->ReloadOrCloseList();
            FirstScreen(window->Grid1);
            const qint64 first = t.elapsed();
            WaitForSums(window);
            *sums = t.elapsed();
            return first;
        };
    };
    const TListTimes toSale = TimeInTurn(repetitions, &window, change(true));
    print("(e) a filter change (\"Art\" = \"Verkauf\")", toSale, window->T_FK00010->RecordCount());
    const TListTimes back = TimeInTurn(repetitions, &window, change(false));
    print("    and back (no kind chosen)", back, window->T_FK00010->RecordCount());
    delete window;

    // What a reading beside would start with without a kept connection: a
    // connection of its own to the same database (opened and closed again).
    QList<qint64> attach;
    for (int i = 0; i < repetitions; ++i)
        attach << Time([&] {
            IBDatabase other;
            TIBConnectionCopy::Of(*db).Open(other);
            other.Close();
        });
    out << label << "     a connection of its own opened beside (as a reading beside does when none is kept): median "
        << BenchMedian(attach) << " ms\n";

    // (f) New numbers of the tenant, each as the editor draws one (rolled back).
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
        RunRegister(db.get(), repetitions, QStringLiteral("embedded"), out);
        {
            IBTransaction tr;
            tr.SetDefaultDatabase(db.get());
            tr.StartTransaction();
            BenchBindProgram(db.get(), &tr);
            SettingAutoUpdateAD_AddressList = true;
            qint64 cold = -1;
            const TFigure addresses = TimeOpening<TAD_AddressList_Form>(
                repetitions, &cold, [](TAD_AddressList_Form* w) { return w->T_AD00001; });
            out << "embedded (b) opening the address list over " << AddressCount(rows) << " addresses: first time " << cold
                << " ms; "
                << Summary(addresses) << "\n";
            BenchUnbindProgram();
            tr.Commit();
        }
        db->Close();
    }
    {
        QTemporaryDir serverDir(QStringLiteral("/tmp/kc-bench-server-XXXXXX"));
        if (auto db = ServerCopy(file, serverDir, out)) {
            RunRegister(db.get(), repetitions, QStringLiteral("server"), out);
            db->Close();
        }
    }
    return 0;
}
