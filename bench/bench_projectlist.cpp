// The project windows over large data: the project list over a tenant of
// 10 000 projects beside the address list over as many addresses (time to
// the first screen when each opens with the automatic update on), and the
// items tree of one project of 2 000 operations with 10 activities each
// (20 000 activities): time from LoadPRJNUM to its first screen. Beside
// each list, in turn with it in the same process, the statements it asked
// of the database straight through the client library: the rows of its
// first screen (and, once it has settled, the capped count that decides
// its grid mode); afterwards isql-fb's time for the same statements. Beside
// the tree, isql-fb's time for its select and for its first stage. The rows
// fetched and the memory the process holds are printed too. The
// windows are the real ones, bound to the connection as the program binds
// it (SYSDBA, tenant 1, the record limit MaxRecords of 10000).
//
// Build and run on the same cores as everything compared, e.g.:
//   cmake --build build --target bench_projectlist
//   taskset -c 2,3 build/bench/bench_projectlist [projects] [repetitions] [operations]   (default 10000 5 2000)
// The targets: the tree's first screen under 0.5 s; the project list opens
// like the address list.
// On a Debug build, two cores shared with other work (14.12.2026, 10 000
// projects, 3 runs): the project list median 649 ms (256 rows read, grid
// mode), the address list 2 671 ms; isql-fb took 631 ms for all rows of the
// list's select (a reference that read every row beside a first screen of
// 256: it now reads what the list asked for). The tree: median 2 060 ms to its first screen, 22 000 items
// read; isql-fb takes 1 108 ms for the tree's select alone. The tree reads
// every item before it shows (the order of siblings comes from REFSOR over
// the whole project): the 0.5 s are not reached at this size.
// Release build, cores 4,5 (14.12.2026, 3 runs), the tree read in stages:
// first screen median 82 ms (every item read before it shows, as before:
// 171 ms; on a busier moment 104 ms against 1 119 ms), every item read and
// shown after 189 ms (179 ms at once); isql-fb: 20 ms for the first 200
// items, 509 ms for all of them.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "addresses/address/AD_AddressList.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/TreeList.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "projects/items/PJ_ProjectTree.h"
#include "projects/list/PJ_ProjectList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <random>

namespace {

constexpr int BenchActivities = 10; // per operation

const char* const ProjectWords[] = {"Umbau", "Neubau", "Wartung", "Beratung", "Einführung", "Schulung",
                                    "Migration", "Messe", "Kampagne", "Sanierung"};

// Project 1 with its operations and their activities (as an import writes
// them, then renewed once), projects 2 .. rows with plan and actual values,
// some with an address, and as many addresses.
int Generate(const QString& file, int rows, int operations)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    IBSQL::SelectValue(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1') "
                                          "from rdb$database"));
    IBSQL::Exec(tr, QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI) values (1, 1, 'Bench', 'T')"));
    IBSQL items(tr);
    items.SetSQL(QStringLiteral("insert into T_PJ00003 (MANDAT, PITNUM, PRJNUM, REFNUM, REFTXT, REFPAR, REFSOR, "
                                "ISERLE, ERLDAT, VORWAR, ONLWOR, ANZTER, ANZAUF, PLN_ZEISTD, IST_ZEISTD, PLN_LFDKOS, "
                                "IST_LFDKOS) values (1, :P, 1, :R, :T, :PAR, :P, 'F', :D, 3, 'F', 0, 0, :H, :I, :K, 0)"));
    items.Prepare();
    int pitnum = 0;
    const QDate today = QDate::currentDate();
    for (int o = 0; o < operations; ++o) {
        const int operation = ++pitnum;
        items.SetParam(QStringLiteral("P"), operation);
        items.SetParam(QStringLiteral("R"), o);
        items.SetParam(QStringLiteral("T"), QStringLiteral("Vorgang %1").arg(o));
        items.SetParam(QStringLiteral("PAR"), -1);
        items.SetParam(QStringLiteral("D"), today.addDays(o % 40 - 10));
        items.SetParam(QStringLiteral("H"), 0);
        items.SetParam(QStringLiteral("I"), 0);
        items.SetParam(QStringLiteral("K"), 0);
        items.ExecQuery();
        for (int a = 0; a < BenchActivities; ++a) {
            items.SetParam(QStringLiteral("P"), ++pitnum);
            items.SetParam(QStringLiteral("R"), a);
            items.SetParam(QStringLiteral("T"), QStringLiteral("Tätigkeit %1").arg(a));
            items.SetParam(QStringLiteral("PAR"), operation);
            items.SetParam(QStringLiteral("D"), QVariant());
            items.SetParam(QStringLiteral("H"), 1.5);
            items.SetParam(QStringLiteral("I"), a % 3);
            items.SetParam(QStringLiteral("K"), 10);
            items.ExecQuery();
        }
    }
    std::mt19937 rng(20261214);
    IBSQL projects(tr);
    projects.SetSQL(QStringLiteral("insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, PRJDAT, ISACTI, ERFWAH, UMSHOC, "
                                   "PLN_ZEISTD, IST_ZEISTD, PLN_LFDKOS, IST_LFDKOS, BEWERT, ADRNUM, FIRNAM, CREUSR) "
                                   "values (1, :P, :T, :D, 'T', :E, :U, :PH, :IH, :PK, :IK, :B, :A, :F, 'SYSDBA')"));
    projects.Prepare();
    for (int n = 2; n <= rows; ++n) {
        projects.SetParam(QStringLiteral("P"), n);
        projects.SetParam(QStringLiteral("T"),
                          QString::fromUtf8(ProjectWords[rng() % std::size(ProjectWords)]) + QLatin1Char(' ')
                              + QString::number(n));
        projects.SetParam(QStringLiteral("D"), QDate(2020, 1, 1).addDays(int(rng() % 2500)));
        projects.SetParam(QStringLiteral("E"), int(rng() % 101));
        projects.SetParam(QStringLiteral("U"), int(rng() % 100000));
        projects.SetParam(QStringLiteral("PH"), int(rng() % 500));
        projects.SetParam(QStringLiteral("IH"), int(rng() % 500));
        projects.SetParam(QStringLiteral("PK"), int(rng() % 20000));
        projects.SetParam(QStringLiteral("IK"), int(rng() % 20000));
        projects.SetParam(QStringLiteral("B"), int(rng() % 6));
        const bool address = rng() % 2 == 0;
        projects.SetParam(QStringLiteral("A"), address ? int(1 + rng() % rows) : -1);
        projects.SetParam(QStringLiteral("F"), address ? QVariant(QStringLiteral("Firma %1").arg(n)) : QVariant());
        projects.ExecQuery();
    }
    tr->Commit();
    tr->StartTransaction();
    IBSQL::Exec(tr, QStringLiteral("update T_PJ00003 set REFPAR = REFPAR where MANDAT = 1 and REFPAR = -1"));
    IBSQL::Exec(tr, QStringLiteral("execute procedure P_PJ00001A(1, 1, -1)"));
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " projects and " << pitnum << " items inserted in " << timer.elapsed()
                        << " ms\n";
    timer.restart();
    tr->StartTransaction();
    BenchInsertAddresses(tr, 1, rows);
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " addresses inserted in " << timer.elapsed() << " ms\n";
    return 0;
}

void FirstScreen(QWidget* iWidget)
{
    QCoreApplication::processEvents();
    iWidget->grab();
}

// The select through isql-fb on the file (the benchmark's own connection is
// closed by then): its "Elapsed time", in ms; -1 when it did not run.
double IsqlTime(const QString& iFile, const QString& iSelect)
{
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-q"), iFile});
    if (!isql.waitForStarted())
        return -1;
    isql.write(QStringLiteral("set stats on;\nset heading off;\n%1;\nquit;\n").arg(iSelect).toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    double ms = -1;
    for (const QByteArray& line : isql.readAllStandardOutput().split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.startsWith("Elapsed time="))
            ms = std::max(ms, 0.0) + l.mid(13).trimmed().split(' ').value(0).toDouble() * 1000;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--generate")
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = std::max(10, argc > 1 ? QByteArray(argv[1]).toInt() : 10000);
    const int repetitions = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    const int operations = std::max(1, argc > 3 ? QByteArray(argv[3]).toInt() : 2000);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out, QString(), QString(), {QString::number(operations)});
    if (file.isEmpty())
        return 1;

    QString listSelect, treeSelect;
    int listRows = 0;
    {
        auto db = BenchConnect(file);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        tr.StartTransaction();
        BenchBindProgram(db.get(), &tr);
        SettingAutoUpdatePJ_ProjectList = true;
        SettingAutoUpdateAD_AddressList = true;

        // (a), (b) The two lists, each opened until its first screen shows,
        // then until it has settled (the count that decides the grid mode
        // come). Beside each, in turn with it, the statements it asked of
        // the database, straight through the client library in the same
        // process: the rows of its first screen, and for the settled list
        // also the capped count.
        const auto open = [&](auto make, auto table, auto view, const char* caption) {
            qint64 cold = -1;
            int fetched = 0;
            QString select;
            QList<TParam> params;
            const auto openWindow = [&](bool settled) {
                QWidget* window = nullptr;
                const qint64 t = Time([&] {
                    window = make();
                    window->resize(1400, 900);
                    window->show();
                    FirstScreen(window);
                    if (settled)
                        WaitSettled(view(window));
                });
                if (!settled) {
                    fetched = table(window)->RecordCount();
                    select = table(window)->OpenSelectSQL();
                    params = table(window)->OpenSelectParams();
                }
                delete window;
                return t;
            };
            cold = openWindow(false);
            const TInTurn first = InTurn(repetitions, [&] { return openWindow(false); },
                                         [&] { return FirstRowsTime(&tr, select, fetched, params); });
            const TInTurn settled = InTurn(repetitions, [&] { return openWindow(true); }, [&] {
                return CappedCountTime(&tr, select, MainConnector.MaxRecords, params)
                       + FirstRowsTime(&tr, select, fetched, params);
            });
            out << caption << ": first time " << cold << " ms; first screen / its " << fetched
                << " rows fetched straight (in turn): " << RatioText(first) << "; settled / the capped count and those "
                << "rows: " << RatioText(settled) << "; " << ResidentKB() / 1024 << " MB held; load " << BenchLoad()
                << "\n";
            out.flush();
            return std::pair(select, fetched);
        };
        std::tie(listSelect, listRows) =
            open([] { return new TPJ_ProjectList_Form(); },
                 [](QWidget* w) { return static_cast<TPJ_ProjectList_Form*>(w)->T_PJ00001; },
                 [](QWidget* w) { return static_cast<TPJ_ProjectList_Form*>(w)->Grid1TableView; },
                 "(a) opening the project list");
        open([] { return new TAD_AddressList_Form(); },
             [](QWidget* w) { return static_cast<TAD_AddressList_Form*>(w)->T_AD00001; },
             [](QWidget* w) { return static_cast<TAD_AddressList_Form*>(w)->Grid1TableView; },
             "(b) opening the address list over as many addresses");

        // (c) The items tree of the large project: every item read before
        // it shows (as it was), then in stages (the first screen first).
        for (const bool staged : {false, true}) {
            QList<qint64> times, allTimes, made;
            qint64 cold = -1;
            int fetched = 0, all = 0;
            for (int i = 0; i <= repetitions; ++i) {
                TPJ_ProjectTree_Form* tree = nullptr;
                QElapsedTimer whole;
                whole.start();
                qint64 construct = 0;
                const qint64 t = Time([&] {
                    tree = new TPJ_ProjectTree_Form();
                    tree->resize(1200, 800);
                    tree->TreeList->TreeModel()->SetFetchInStages(staged);
                    construct = whole.elapsed();
                    tree->LoadPRJNUM(1, QStringLiteral("Bench"));
                    tree->show();
                    FirstScreen(tree);
                });
                (i == 0 ? cold : times.emplaceBack()) = t;
                if (i > 0)
                    made << construct;
                fetched = tree->T_PJ00003->RecordCount();
                // The rest is read in stages while the program waits for input.
                while (!tree->T_PJ00003->AllFetched())
                    QCoreApplication::processEvents();
                tree->grab();
                if (i > 0)
                    allTimes << whole.elapsed();
                all = tree->T_PJ00003->RecordCount();
                treeSelect = tree->T_PJ00003->SelectSQL();
                delete tree;
            }
            out << "(c) the items tree of " << operations << " operations and " << operations * BenchActivities
                << " activities, "
                << (staged ? "read in stages" : "every item read before it shows") << ", to its first screen: "
                << "first time " << cold << " ms, median " << BenchMedian(times) << " ms (" << repetitions
                << " runs; the window made in " << BenchMedian(made) << " ms of it), " << fetched
                << " items read by then; every item (" << all << ") read and shown after " << BenchMedian(allTimes)
                << " ms (median), " << ResidentKB() / 1024 << " MB held\n";
            out.flush();
        }
        out.flush();
        BenchUnbindProgram();
        tr.Commit();
        db->Close();
    }
    // The same statements through isql-fb afterwards (in a process of its
    // own: another minute, another cache): the list's capped count and the
    // rows of its first screen; the tree's select whole and its first stage.
    out << "    isql-fb, the project list's capped count and its first " << listRows << " rows: "
        << IsqlTime(file, QStringList{IsqlCapped(listSelect, MainConnector.MaxRecords), IsqlFirstRows(listSelect, listRows)})
        << " ms\n";
    out << "    isql-fb, the tree's select (all items): " << IsqlTime(file, treeSelect) << " ms\n";
    out << "    isql-fb, the tree's first " << TTreeListModel::FirstStageRows
        << " items: " << IsqlTime(file, QStringLiteral("select first %1 * from (%2)").arg(TTreeListModel::FirstStageRows).arg(treeSelect))
        << " ms\n";
    out << "    the tree's select: " << treeSelect << "\n";
    return 0;
}
