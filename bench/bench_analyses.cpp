// The grouped statements of the nine analysis windows that count and sum
// (the Gantt view of all projects has a benchmark of its own) over a tenant of 1 000 000 addresses,
// 2 000 000 contacts and 200 000 invoices (with 20 000 projects, 2 000
// campaigns and three years of daily hits of 200 web pages; all in
// proportion to the addresses): for each
// analysis the time until all its grouped rows are read through the
// program's data layer (the statements as the windows build them, the
// filter items without values, the period of the call analysis three
// years), beside the same statements run by isql-fb on the same database
// file (its "Elapsed time", in one isql-fb process per analysis, so that
// the engine's cache is warm after the first run as it is in the program).
//
// The rows are written by the database itself (execute block), so that a
// million addresses take minutes, not hours; the database's triggers fill
// the text copies and the derived columns as in use.
//
// Build and run (Release):
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build-rel --target bench_analyses
//   taskset -c 6,7 build-rel/bench/bench_analyses [addresses] [repetitions] [database]
//   (default 1000000 5; with a database file named, the rows are written
//   there and kept, and a later run uses that file as it is;
//   KC_BENCH_ONLY=<name> runs only the analyses and windows of that name)
//
// Release build, cores 6,7 of a busy machine (14.12.2026, 1 000 000
// addresses, 5 runs after a first one; medians; rows written in 222 s):
// statements through the program's data layer beside isql-fb's "Elapsed
// time" of the same statement: address distribution 4.7 s / 6.3 s,
// contact distribution 20.1 s / 18.3 s (by an address field 20.1 s /
// 11.3 s in the first run, 13.7 s / 11.9 s in a second), invoice distribution 6.0 s / 4.7 s, contacts
// per month 2.0 s / 2.5 s, invoices and offers per month 0.40 + 0.19 s /
// 0.39 + 0.34 s, ranking by turnover (200 000 rows) 7.0 s / 8.0 s,
// project states 73 ms / 67 ms, contact states 2.5 to 4.0 s / 3.2 to
// 3.7 s per grouping, calls per day (1 096 days) 0.70 s / 0.68 s, campaign
// starts 15 ms / 31 ms. The windows' "Aktualisieren" beside the sum of
// isql-fb's medians of their statements: address distribution 5.6 s /
// 6.3 s (0.89), contact distribution 18.3 s / 18.3 s (1.00; 13.7 s / 12.0 s
// in the second run), invoice
// distribution 4.8 s / 4.7 s (1.02), contacts per month 3.0 s / 2.5 s
// (1.19), invoices per month 1.3 s / 0.73 s (1.82), ranking 6.2 s / 8.0 s
// (0.77; 14.6 s while its totals were a second statement), project states
// 122 ms / 50 ms (2.44: the charts' rebuilding and painting, about 60 ms,
// outweigh a statement this fast), contact states 3.8 s / 3.5 s (1.07),
// web page calls 0.94 s / 0.71 s (1.32).
//
// After the month bars label only what fits and the state bars take new
// values in place (15.12.2026, cores 6,7 of a quieter machine, one window
// at a time, 7 runs after a first one, medians, the same database beside
// the earlier code): invoices and offers per month 346 ms / 310 ms (1.12;
// the earlier code 452 ms / 300 ms, 1.51; under a load of 25 on 8 cores
// 1.3 s / 0.49 s before, 0.65 s / 0.38 s after), project states 27 ms /
// 25 ms (1.08; the earlier code 43 ms / 23 ms, 1.87), contacts per month
// 1.04 s / 0.90 s (the earlier code 1.08 s / 1.01 s), web page calls
// 394 ms / 363 ms (1.09; the earlier code 403 ms / 352 ms). A month chart
// of the whole calendar (492 months, two series) took about 1.2 s alone
// for its 1 476 text items (a rich-text document each).
//
// Each window run now also lays out and paints the page the update changed
// (it was left to the next run). Before and after the web page call chart
// made only the campaign labels it shows (of 1 356) and set its points at
// once, the month bars made their value texts only when they fit, the
// offers found the month's invoices by an index and the ranking calculated
// each row once (16.12.2026, 100 000 addresses, a machine with a load of 3
// to 8, three runs each taken in turn, 5 runs after a first one, medians,
// window / isql-fb sum): web page calls 415, 438, 574 ms before, 432, 437,
// 428 ms after (0.96 to 1.12 of 383 to 448 ms); invoices and offers per
// month 90, 136, 94 ms before (1.43 to 2.62), 73, 70, 79 ms after (1.06 to
// 1.65 of 48 to 69 ms: the two series' 984 bars take about 20 ms to make);
// ranking 388, 405, 403 ms before, 355, 371, 354 ms after (1.15 to 1.36);
// contact distribution 866, 931, 906 ms before, 862, 885, 905 ms after
// (0.87 to 0.98); project states 35 to 40 ms before and 37 to 38 ms after
// beside a 24 to 37 ms statement (1.08 to 1.58 either way: painting the
// chart page).
//
// The chart items an update gives up are deleted later, by the event loop;
// the benchmark has none running and left them in the chart's scene, so
// that each run of a chart window laid out the hidden items of all the runs
// before it (the month chart's 984 bars a run: 67 ms for the first run,
// 113 ms for the twentieth). Now each run deletes them as the loop does.
// Before and after (16.12.2026, 100 000 addresses, load 1 to 3, three runs
// each taken in turn, 7 runs after a first one, medians, window / isql-fb
// sum): invoices and offers per month 72, 82, 72 ms before (1.46 to 1.53),
// 66, 67, 66 ms after (1.35 to 1.43); with 20 runs 98 and 95 ms before
// (1.94 to 2.00), 67 and 68 ms after (1.24 to 1.39). Project states 36 to
// 43 ms either way beside a 24 to 26 ms statement (1.44 to 1.65): the
// window's own work (chart filled in place, laid out and painted) is 3
// to 4 ms; the rest is its statement, which runs 24 ms in the loop of
// statements above but 32 to 34 ms in most of the window's runs (the same
// text; a query of its own run just before each window run takes as long,
// 32 to 44 ms: the engine is slower there, not the window's code).
//
// Each window's run now also stands beside its statements run by
// themselves in turn with it (prepared, run, every row fetched through the
// client library in the window's transaction), so that both meet the same
// load and cache; isql-fb's figures stay beside them. At 1 000 000
// addresses (Release, 5 runs after a first one, medians, a load of 17 on 8
// cores, 16.12.2026): project states 105 ms beside its statement's 96 ms
// in turn (1.09; isql-fb 53 ms, 1.98), web page calls 701 ms beside 525 ms
// (1.34; isql-fb 748 ms, 0.94). The statement of the project states takes
// longer through the client library in this process than in isql-fb's.
//
// It does not: isql-fb's figure was taken minutes later, in processes of
// their own, under another load. isql-fb's "Elapsed time" leaves out
// nothing of the statement (taken before its prepare, after its cursor is
// closed; over 200 runs in one process its sum is the process's time less
// its start), and the program's path does the same work: the statement is
// prepared once per text (0.4 ms), no statement or metadata query is added
// per run, and the engine's work is the same (the same engine settings, no
// cache size of its own: isql-fb reports 2 048 buffers; about 420 to 440
// page faults a run in both: the sort takes and gives back two buffers of
// 1 MB; a profile of either is mostly the engine copying sort records,
// 22 % of isql-fb's samples, 30 % of the program's). Read committed, snapshot or
// read-only made no difference beyond the noise (client library alone, 15
// runs each: 29 to 53 ms either way under a load of 10). isql-fb now also
// runs in turn with the program (kept running on a copy of the file, fed one
// statement at a time): at 100 000 addresses, 40 runs, load 17 (16.12.2026),
// project states 41 ms through the program's layer beside 43 ms of isql-fb
// in turn (0.95), in the window's loop 52 ms beside 52 ms (1.00), the
// window 56 ms (1.08); isql-fb alone afterwards 48 ms. At 1 000 000
// addresses (7 runs, load 17 to 19, two rounds, the earlier benchmark run
// in turn with this one): project states through the program's layer
// 45 / 48 ms beside isql-fb in turn 65 / 58 ms (0.69 / 0.83), in the
// window's loop 72 / 47 ms beside 126 / 49 ms (0.57 / 0.96), the window
// 138 / 57 ms (1.92 / 1.21 of its statement: one round's load swung in
// the window's runs); the earlier code's figures beside isql-fb alone
// afterwards swung from 1.63 to 0.59 (window 2.11 / 1.05). Web page calls:
// hits 562 / 595 ms beside isql-fb in turn 632 / 608 ms (0.89 / 0.98), in
// the window's loop 656 / 701 ms beside 739 / 684 ms (0.89 / 1.02), the
// window 771 / 744 ms (1.18 / 1.06). Two more rounds at a load of 10 to
// 12: project states 32 / 36 ms beside isql-fb in turn 31 / 38 ms, in the
// window's loop 45 / 34 ms beside 46 / 34 ms (0.98 / 1.00), the window
// 58 / 41 ms (1.29 / 1.21); the earlier code beside isql-fb alone
// afterwards 1.72 / 1.15 for the statement and 1.93 / 1.59 for the window.
// Web page calls: hits 351 / 349 ms beside 393 / 384 ms (0.89 / 0.91), in
// the window's loop 553 / 390 ms beside 563 / 422 ms (0.98 / 0.92), the
// window 822 / 439 ms (1.49 / 1.13; its minimum 487 ms). Whatever slows a
// statement in the windows' loop (where each figure is higher than in the
// loop of statements before it) slows isql-fb's in turn as much: it is
// the machine, not the program's path. The ratio to isql-fb alone
// afterwards is mostly the load's swing; the one in turn stays between
// 0.6 and 1.1.
//
// The month bars take new values in place while the months and series stay
// (the 984 bars of the whole calendar were made, deleted and painted once
// more for the deleted ones at every update). Invoices and offers per month
// (17.12.2026, 100 000 addresses, 7 runs after a first one, medians, three
// rounds each taken in turn with the earlier build, load 16 to 17): the
// window 85, 120, 79 ms beside its statements in turn 42, 66, 42 ms before
// (1.88 to 2.02), 56, 88, 86 ms beside 47, 69, 73 ms after (1.18 to 1.28).
// All windows after it (5 runs, load 18 to 23): 0.87 (project states) to
// 1.38 (invoices and offers per month, 84 ms beside 61 ms) of their
// statements in turn.
//
// The web page calls ("Internet") with one page (the database of 1 000
// addresses): its "Aktualisieren" took 1.3 to 1.8 s beside 6 to 23 ms of
// its statements, 88 % of it in Qt's rasteriser filling the area (three
// years of one page: a notch down to 0 on every fourth day; one fill of
// such an outline makes the antialiasing rasteriser run out of its cell
// memory and start again, band by band, with more). The area is now filled
// in strips of eight days by an item of its own: the chart's repaint for
// 1 096 such days took 1.4 to 1.7 s of processor time before and 60 to
// 120 ms after, at a load of 25 to 30 on 8 cores (a standalone chart of the
// same points). The window is also timed the user's way, from its opening
// (made as its navigation key makes it, reading as it opens) until its
// chart is painted, beside its statements in turn: Debug build, the smoke
// size (1 page, 1 096 days), load 29 (18.12.2026): opened 200 ms beside
// 34 ms, "Aktualisieren" 280 ms beside 13 ms; in the Release program under
// Xvfb the click on "Internet" to the painted chart took 450 to 720 ms
// (polled from outside), one page, the current year.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "core/settings/Global_Settings.h"
#include "marketing/analyses/AN_AddressABC.h"
#include "marketing/analyses/AN_AddressABCData.h"
#include "marketing/analyses/AN_AddressMasterData.h"
#include "marketing/analyses/AN_ContactMasterData.h"
#include "marketing/analyses/AN_ContactMonth.h"
#include "marketing/analyses/AN_ContactState.h"
#include "marketing/analyses/AN_Internet.h"
#include "marketing/analyses/AN_InvoiceMasterData.h"
#include "marketing/analyses/AN_InvoiceMonth.h"
#include "marketing/analyses/AN_ProjectState.h"
#include "marketing/analyses/AN_InternetData.h"
#include "marketing/analyses/AN_MasterDataQueries.h"
#include "marketing/analyses/AN_MonthQueries.h"
#include "marketing/analyses/AN_StateData.h"
#include "marketing/campaigns/MA_CampaignCharts.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/filter/Global_Filter.h"
#include "toolkit/filter/Global_FilterItems.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

const QDate PeriodStart(2024, 1, 1);
const QDate PeriodEnd(2026, 12, 31);

void Block(IBTransaction* tr, const QString& text)
{
    IBSQL::Exec(tr, text);
    tr->CommitRetaining();
}

int Generate(const QString& file, int addresses)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    QTextStream out(stdout);
    // Code tables of the groupings: results of the three types, channels,
    // topics, salutations, categories, areas.
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; begin while (i <= 12) do begin "
                  "update or insert into T_ST00200 (MANDAT, ERGEBN, ERGTXT, ERGTYP) values (1, 900 + :i, "
                  "'Ergebnis ' || :i, mod(:i, 3)) matching (MANDAT, ERGEBN); "
                  "update or insert into T_ST00201 (MANDAT, ERGWEG, ERWTXT) values (1, 900 + :i, 'Weg ' || :i) "
                  "matching (MANDAT, ERGWEG); "
                  "update or insert into T_ST00202 (MANDAT, ERGTHE, ERTTXT) values (1, 900 + :i, 'Thema ' || :i) "
                  "matching (MANDAT, ERGTHE); i = i + 1; end end"));
    // Addresses: a fiftieth private ones of another user, varied codes
    // (written as an import writes them: the search queue is left out).
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; declare c integer; begin "
                  "c = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); while (i <= %1) do begin "
                  "insert into T_AD00001 (MANDAT, ADRNUM, PARNUM, SYSUSR, PRIVAT, FIRNAM, VORNAM, NACNAM, ORT_01, "
                  "ANREDE, KATEGO, GEBIET, BRANCH, STATUS, BEWERT) values (1, :i, -1, "
                  "iif(mod(:i, 50) = 0, 'OTHER', 'SYSDBA'), iif(mod(:i, 50) = 0, 'T', 'F'), 'Firma ' || :i, "
                  "'Vorname ' || mod(:i, 97), 'Name ' || mod(:i, 1009), 'Ort ' || mod(:i, 211), mod(:i, 4), "
                  "mod(:i, 10), mod(:i, 20), mod(:i, 30), mod(:i, 5), mod(:i, 6)); "
                  "i = i + 1; end c = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', null); end")
                  .arg(addresses));
    out << "    " << addresses << " addresses in " << timer.elapsed() << " ms\n";
    out.flush();
    // Projects and campaigns (20 000 and 2 000 beside a million addresses).
    const int projects = std::max(1, addresses / 50), campaigns = std::max(100, addresses / 500);
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; begin while (i <= %2) do begin "
                  "insert into T_PJ00001 (MANDAT, PRJNUM, PRJTXT, ISACTI, STATUS, ADRNUM, PLN_VERNET) values (1, :i, "
                  "'Projekt ' || :i, iif(mod(:i, 4) = 0, 'F', 'T'), "
                  "decode(mod(:i, 5), 0, 'STO', 1, 'PLN', 2, 'RUN', 3, 'FIN', ''), 1 + mod(:i * 7, %1), "
                  "mod(:i, 1000) * 100.5); i = i + 1; end end")
                  .arg(addresses)
                  .arg(projects));
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                  "insert into T_MA00001 (MANDAT, KAMNUM, KAMTXT, ISACTI, KAMSTR, VERTRA, CREUSR) values (1, :i, "
                  "'Kampagne ' || :i, iif(mod(:i, 3) = 0, 'F', 'T'), "
                  "iif(mod(:i, 10) = 0, null, dateadd(day, mod(:i * 13, 1461), date '2023-06-01')), "
                  "iif(mod(:i, 20) = 0, 'T', 'F'), 'SYSDBA'); i = i + 1; end end")
                  .arg(campaigns));
    // Contacts: two per address, a few on campaigns, results of all types
    // (written as an import writes them, with the result's type).
    const int contacts = 2 * addresses;
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; declare c integer; begin "
                  "c = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', '1'); while (i <= %1) do begin "
                  "insert into T_KT00001 (MANDAT, KONNUM, REFTYP, REFNUM, ADRNUM, KONDAT, ERGTHE, ERGEBN, ERGWEG, "
                  "BEWERT, ERGTYP, CREUSR, ANZTER, ANZAUF) values (1, :i, "
                  "iif(mod(:i, 10) = 0, 'KAM', iif(mod(:i, 10) = 1, 'PRJ', 'ADR')), "
                  "iif(mod(:i, 10) = 0, 1 + mod(:i, %3), iif(mod(:i, 10) = 1, 1 + mod(:i, %4), -1)), "
                  "1 + mod(:i, %2), dateadd(day, mod(:i, 3650), date '2017-01-01'), "
                  "iif(mod(:i, 7) = 0, null, 901 + mod(:i, 12)), iif(mod(:i, 11) = 0, null, 901 + mod(:i, 12)), "
                  "901 + mod(:i, 12), mod(:i, 6), iif(mod(:i, 11) = 0, null, mod(1 + mod(:i, 12), 3)), 'SYSDBA', 0, 0); "
                  "i = i + 1; end c = rdb$set_context('USER_TRANSACTION', 'KC_IMPORT', null); end")
                  .arg(contacts)
                  .arg(addresses)
                  .arg(campaigns)
                  .arg(projects));
    out << "    " << contacts << " contacts after " << timer.elapsed() << " ms\n";
    out.flush();
    // Invoices and offers: 200 000 invoices, half as many offers.
    const int invoices = addresses / 5;
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; begin while (i <= %1) do begin "
                  "insert into T_FK00010 (MANDAT, FAKNUM, FAKTYP, FAKART, FAKDAT, EINNET, EINBRT, ADRNUM, BEWERT) "
                  "values (1, :i, iif(mod(:i, 3) = 0, 'ANG', 'REC'), iif(mod(:i, 5) = 0, 'EIN', 'VER'), "
                  "dateadd(day, mod(:i, 3650), date '2017-01-01'), mod(:i * 37, 100000) / 10.0, "
                  "mod(:i * 37, 100000) / 10.0 * 1.19, 1 + mod(:i * 7919, %2), mod(:i, 6)); "
                  "i = i + 1; end end")
                  .arg(invoices * 3 / 2)
                  .arg(addresses));
    // Web pages (200 beside a million addresses) and their daily hits of
    // three years.
    Block(tr, QStringLiteral(
                  "execute block as declare i integer = 1; declare d date; begin while (i <= %1) do begin "
                  "insert into T_IN00001 (MANDAT, INTNUM, INTTXT, INTGRP, INTSER) values (1, :i, 'Seite ' || :i, "
                  "mod(:i, 5), mod(:i, 3)); d = date '2024-01-01'; while (d <= date '2026-12-31') do begin "
                  "if (mod(:i + extract(day from :d), 4) <> 0) then "
                  "insert into T_IN00010 (MANDAT, INTNUM, INTDOM, INTDAT, INT_09, INT_14) values (1, :i, mod(:i, 2), "
                  ":d, mod(:i * 3, 17), mod(:i * 5, 23)); d = d + 1; end i = i + 1; end end")
                  .arg(std::max(1, addresses / 5000)));
    tr->Commit();
    out << "    all rows written after " << timer.elapsed() << " ms\n";
    return 0;
}

struct TAnalysis {
    QString Name;
    QStringList SQL;
    QString Window; // the window whose "Aktualisieren" runs it as it opens; empty: another choice
};

// The statements the windows run, as their logic builds them.
QList<TAnalysis> Analyses()
{
    QList<TAnalysis> list;
    const auto lines = [](const QString& text) { return text.split(QLatin1Char('\n')); };
    const auto add = [&list](const char* name, const QStringList& sql, const char* window) {
        list << TAnalysis{QString::fromUtf8(name), sql, QString::fromUtf8(window)};
    };
    add("AN_AddressMasterData Anrede", lines(AddressMasterDataSQL("ANREDE", CurrentMANDAT)), "AN_AddressMasterData");
    add("AN_AddressMasterData Kategorie", lines(AddressMasterDataSQL("KATEGO", CurrentMANDAT)), "");
    add("AN_ContactMasterData Kon. Ergebnis", lines(ContactMasterDataSQL("ERGEBN", CurrentMANDAT)), "AN_ContactMasterData");
    add("AN_ContactMasterData Adr. Verkaufsgebiet", lines(ContactMasterDataSQL("GEBIET", CurrentMANDAT)), "");
    add("AN_InvoiceMasterData Anrede", lines(InvoiceMasterDataSQL("ANREDE", CurrentMANDAT)), "AN_InvoiceMasterData");
    add("AN_InvoiceMasterData Branche", lines(InvoiceMasterDataSQL("BRANCH", CurrentMANDAT)), "");
    add("AN_ContactMonth", lines(ContactMonthSQL(CurrentMANDAT)), "AN_ContactMonth");
    add("AN_InvoiceMonth invoices", lines(InvoiceMonthSQL(false, CurrentMANDAT)), "AN_InvoiceMonth");
    add("AN_InvoiceMonth offers", lines(InvoiceMonthSQL(true, CurrentMANDAT)), "AN_InvoiceMonth");
    const QStringList conditions = AddressABCConditions(PrivateFilterA, QString());
    add("AN_AddressABC ranking", AddressABCRankingSQL(CurrentMANDAT, conditions), "AN_AddressABC");
    add("AN_ProjectState", ProjectStateSQL(CurrentMANDAT), "AN_ProjectState");
    for (int tab = 0; tab < 5; ++tab)
        list << TAnalysis{QStringLiteral("AN_ContactState ") + ContactStateColumn(tab),
                          ContactStateSQL(CurrentMANDAT, ContactStateColumn(tab)),
                          tab == 0 ? QStringLiteral("AN_ContactState") : QString()};
    add("AN_Internet hits", InternetHitsSQL(CurrentMANDAT, InternetHitsParts()), "AN_Internet");
    add("AN_Internet campaigns", InternetCampaignSQL(CurrentMANDAT, InternetCampaignParts(ConfidentialFilterA)),
        "AN_Internet");
    // KC_BENCH_ONLY=<prefix> keeps the analyses and windows of that name.
    const QString only = qEnvironmentVariable("KC_BENCH_ONLY");
    if (!only.isEmpty())
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&only](const TAnalysis& a) { return !a.Name.startsWith(only); }),
                   list.end());
    return list;
}

// isql-fb's "Elapsed time" of each run of the statement, in one process.
QList<qint64> IsqlTimes(const QString& file, const QString& select, int runs)
{
    QString script = QStringLiteral("set stats on;\nset heading off;\n");
    for (int i = 0; i < runs; ++i)
        script += select + QStringLiteral(";\n");
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"),
                                           QStringLiteral("-ch"), QStringLiteral("UTF8"), file});
    if (!isql.waitForStarted())
        return {};
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    QList<qint64> times;
    static const QRegularExpression elapsed(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)"));
    auto it = elapsed.globalMatch(QString::fromUtf8(isql.readAll()));
    while (it.hasNext())
        times << qint64(it.next().captured(1).toDouble() * 1000.0 + 0.5);
    return times;
}

// The statements of a window (those of the analyses named for it) by
// themselves: each prepared, run and every row fetched straight through the
// client library, in the transaction the window reads in.
qint64 StatementsTime(IBTransaction* tr, const QList<TAnalysis>& analyses, const QString& window)
{
    return Time([&] {
        for (const TAnalysis& a : analyses) {
            if (a.Window != window)
                continue;
            IBSQL q(tr);
            q.SetSQL(a.SQL.join(QLatin1Char('\n')));
            q.ExecQuery();
            while (q.Next()) {
            }
            q.Close();
        }
    });
}

// The same statements run by isql-fb (on its copy of the file), in turn:
// the sum of their "Elapsed time"; -1 when isql-fb did not run one.
qint64 IsqlInTurn(BenchIsql& isql, const QList<TAnalysis>& analyses, const QString& window)
{
    qint64 sum = 0;
    for (const TAnalysis& a : analyses) {
        if (a.Window != window)
            continue;
        const qint64 ms = isql.Elapsed(a.SQL.join(QLatin1Char('\n')));
        if (ms < 0)
            return -1;
        sum += ms;
    }
    return sum;
}

QString Ratio(qint64 a, qint64 b)
{
    return b > 0 ? QString::number(double(a) / double(b), 'f', 2) : QStringLiteral("-");
}

QString Figures(const QList<qint64>& times)
{
    if (times.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("min %1 ms, median %2 ms").arg(*std::min_element(times.begin(), times.end())).arg(BenchMedian(times));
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
    const int addresses = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int repetitions = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, addresses, out, keep);
    if (file.isEmpty())
        return 1;

    // isql-fb on a copy of the file, started before this process holds it.
    BenchIsql inTurn(file);

    CreateFilterItems();
    FilterSYSDAT_1->ValueStart = PeriodStart;
    FilterSYSDAT_1->ValueEnd = PeriodEnd;

    struct TResult {
        TAnalysis Analysis;
        QList<qint64> Program;
        int Rows = 0;
        QList<qint64> IsqlInTurn; // isql-fb's, each run right after one of the program's
        qint64 IsqlMedian = 0;
    };
    QList<TResult> results;
    QHash<QString, QList<qint64>> windowTimes, statementTimes, isqlTimes;
    QHash<QString, QString> windowLoads;
    {
        auto db = BenchConnect(file);
        IBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        tr.StartTransaction();
        BenchBindProgram(db.get(), &tr);
        for (const TAnalysis& analysis : Analyses()) {
            TResult r{analysis, {}, 0};
            for (int i = 0; i <= repetitions; ++i) {
                IBQuery query;
                query.Database = db.get();
                query.Transaction = &tr;
                const qint64 t = Time([&] {
                    query.SetSQL(analysis.SQL);
                    query.Open();
                    query.FetchAll();
                });
                r.Rows = query.RecordCount();
                const qint64 q = inTurn.Elapsed(analysis.SQL.join(QLatin1Char('\n')));
                if (i > 0) { // the first run fills the engine's cache
                    r.Program << t;
                    r.IsqlInTurn << q;
                }
            }
            results << r;
            out << analysis.Name << ": program " << Figures(r.Program) << ", isql-fb in turn " << Figures(r.IsqlInTurn)
                << ", " << Ratio(BenchMedian(r.Program), BenchMedian(r.IsqlInTurn)) << "x, " << r.Rows << " rows; load "
                << BenchLoad() << "\n";
            out.flush();
        }
        // The windows themselves: "Aktualisieren" as the user runs it (the
        // statements, the rows read, the calculated fields, grid and charts),
        // after a first run that fills the engine's cache.
        SettingAutoUpdateAN_Analyses = false;
        const std::pair<const char*, std::function<TAN_AnalysisForm*()>> windows[] = {
            {"AN_AddressMasterData", [] { return new TAN_AddressMasterData_Form; }},
            {"AN_ContactMasterData", [] { return new TAN_ContactMasterData_Form; }},
            {"AN_InvoiceMasterData", [] { return new TAN_InvoiceMasterData_Form; }},
            {"AN_ContactMonth", [] { return new TAN_ContactMonth_Form; }},
            {"AN_InvoiceMonth", [] { return new TAN_InvoiceMonth_Form; }},
            {"AN_AddressABC", [] { return new TAN_AddressABC_Form; }},
            {"AN_ProjectState", [] { return new TAN_ProjectState_Form; }},
            {"AN_ContactState", [] { return new TAN_ContactState_Form; }},
            {"AN_Internet", [] { return new TAN_Internet_Form; }}};
        out << "\nwindows (\"Aktualisieren\", the grouped rows read and shown):\n";
        for (const auto& [name, make] : windows) {
            if (!qEnvironmentVariable("KC_BENCH_ONLY").isEmpty()
                && !QString::fromUtf8(name).startsWith(qEnvironmentVariable("KC_BENCH_ONLY")))
                continue;
            TAN_AnalysisForm* window = make();
            window->resize(1280, 800);
            window->show();
            QList<qint64> times, statements, isqls;
            for (int i = 0; i <= repetitions; ++i) {
                // Its statements by themselves, in turn with the window's
                // runs, so that both meet the same load and the same cache.
                const qint64 s = StatementsTime(&tr, Analyses(), QLatin1String(name));
                const qint64 q = IsqlInTurn(inTurn, Analyses(), QLatin1String(name));
                const qint64 t = Time([&] {
                    window->UpdateReport();
                    QCoreApplication::processEvents();
                    // What the update gave up (a chart's old bars, axes and
                    // legend entries) is deleted as the event loop deletes
                    // it: processEvents() outside a running loop leaves it,
                    // hidden in the chart's scene, where each later run
                    // lays it out again (a month chart's update took 1 to
                    // 2 ms longer with each run).
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    // What the update left to lay out and paint, done in
                    // this run (not in the next one): the page it changed
                    // (chart or grid), as the user sees it.
                    QCoreApplication::sendPostedEvents();
                    QWidget* page = window->PageControl ? window->PageControl->currentWidget() : nullptr;
                    (page ? page : static_cast<QWidget*>(window))->repaint();
                });
                if (i > 0) {
                    times << t;
                    statements << s;
                    isqls << q;
                }
            }
            windowTimes.insert(QLatin1String(name), times);
            statementTimes.insert(QLatin1String(name), statements);
            isqlTimes.insert(QLatin1String(name), isqls);
            windowLoads.insert(QLatin1String(name), QStringLiteral("load ") + BenchLoad());
            const qint64 p = BenchMedian(times);
            const qint64 q = BenchMedian(statements);
            const qint64 r = BenchMedian(isqls);
            out << name << ": " << Figures(times) << "; its statements in turn " << Figures(statements) << "; "
                << Ratio(p, q) << "x; isql-fb's in turn " << Figures(isqls) << ", the statements " << Ratio(q, r)
                << "x of it; " << windowLoads.value(QLatin1String(name)) << "\n";
            out.flush();
            delete window;
        }
        // "Internet" opened the user's way: the window made as its
        // navigation key makes it, with the automatic update on (it reads as
        // it opens), shown, until its chart page is painted; beside its
        // statements by themselves, in turn with it.
        if (qEnvironmentVariable("KC_BENCH_ONLY").isEmpty()
            || QStringLiteral("AN_Internet").startsWith(qEnvironmentVariable("KC_BENCH_ONLY"))) {
            SettingAutoUpdateAN_Analyses = true;
            struct TPaintSeen : QObject {
                bool Seen = false;
                bool eventFilter(QObject*, QEvent* e) override
                {
                    Seen = Seen || e->type() == QEvent::Paint;
                    return false;
                }
            };
            QList<qint64> opened, statements;
            int days = 0;
            for (int i = 0; i <= repetitions; ++i) {
                const qint64 s = StatementsTime(&tr, Analyses(), QStringLiteral("AN_Internet"));
                TAN_Internet_Form* window = nullptr;
                TPaintSeen painted;
                const qint64 t = Time([&] {
                    window = new TAN_Internet_Form;
                    window->resize(1280, 800);
                    QWidget* chart = window->Chart1->View()->viewport();
                    chart->installEventFilter(&painted);
                    window->show();
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents();
                    if (!painted.Seen)
                        chart->repaint();
                    chart->removeEventFilter(&painted);
                });
                days = window->T_IN00010->RecordCount();
                delete window;
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (i > 0) {
                    opened << t;
                    statements << s;
                }
            }
            SettingAutoUpdateAN_Analyses = false;
            out << "AN_Internet opened until its chart is painted (" << days << " days): " << Figures(opened)
                << "; its statements in turn " << Figures(statements) << "; "
                << Ratio(BenchMedian(opened), BenchMedian(statements)) << "x; load " << BenchLoad() << "\n";
            out.flush();
        }
        BenchUnbindProgram();
        tr.Commit();
        db->Close();
    }

    // isql-fb's figures twice: in turn with the program's runs (its copy of
    // the file), and in a process of its own per analysis after the program
    // has let the file go (as before: another minute, another load).
    out << "\n| analysis | rows | program (min / median) | isql-fb in turn (min / median) | ratio | isql-fb alone "
           "afterwards (min / median) | ratio |\n|---|---|---|---|---|---|---|\n";
    for (TResult& r : results) {
        QList<qint64> isql = IsqlTimes(file, r.Analysis.SQL.join(QLatin1Char('\n')), repetitions + 1);
        if (!isql.isEmpty())
            isql.removeFirst();
        const qint64 p = BenchMedian(r.Program);
        const qint64 q = BenchMedian(isql);
        r.IsqlMedian = q;
        out << "| " << r.Analysis.Name << " | " << r.Rows << " | " << Figures(r.Program) << " | "
            << Figures(r.IsqlInTurn) << " | " << Ratio(p, BenchMedian(r.IsqlInTurn)) << " | " << Figures(isql) << " | "
            << Ratio(p, q) << " |\n";
        out.flush();
    }
    // Each window beside its statements run in turn with it (through the
    // program's layer and by isql-fb), and beside isql-fb's medians of them
    // alone afterwards.
    out << "\n| window | program (min / median) | its statements in turn (min / median) | ratio | isql-fb in turn "
           "(min / median) | statements / isql-fb | isql-fb alone afterwards (sum of medians) | ratio | load |\n"
           "|---|---|---|---|---|---|---|---|---|\n";
    for (auto it = windowTimes.constBegin(); it != windowTimes.constEnd(); ++it) {
        qint64 isql = 0;
        for (const TResult& r : results)
            if (r.Analysis.Window == it.key())
                isql += r.IsqlMedian;
        const qint64 p = BenchMedian(it.value());
        const QList<qint64>& statements = statementTimes.value(it.key());
        const QList<qint64>& isqls = isqlTimes.value(it.key());
        const qint64 s = BenchMedian(statements);
        out << "| " << it.key() << " | " << Figures(it.value()) << " | " << Figures(statements) << " | " << Ratio(p, s)
            << " | " << Figures(isqls) << " | " << Ratio(s, BenchMedian(isqls)) << " | " << isql << " ms | "
            << Ratio(p, isql) << " | " << windowLoads.value(it.key()) << " |\n";
    }
    return 0;
}
