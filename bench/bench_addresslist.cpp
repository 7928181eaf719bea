// The address list over a tenant of 100 000 addresses: how long until the
// first screen shows (rows fetched, grid painted) when the window opens with
// auto-update on, after a name search that matches many addresses and after
// one that matches few. The list is the real window, bound to the connection
// as the program binds it (SYSDBA, tenant 1, the record limit MaxRecords of
// 10000 deciding the grid mode).
//
// The addresses are written into a copy of the template database by a child
// process with one prepared insert (the database's triggers fill the text
// copies, HASPAR and TAPNUM as in use): about a third companies, the rest
// their persons, plus private people, with varied names, streets and cities.
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_addresslist
//   build/bench/bench_addresslist [addresses] [repetitions] [database] [kinds]   (default 100000 5)
// (1000000 for the large case; "kinds" after the database runs the table
// (g) alone, with each kind's statement written to [database].kinds.sql;
// KC_BENCH_KIND=<search text> keeps that kind alone; "find" runs only the
// search in all fields of (e); "ends" only [repetitions] rounds of Ctrl+End
// and Ctrl+Home, each timed, with the memory held.) With a database file named, the addresses
// are written there and kept, and a later run uses that file as it is (the
// inserts of (f) are then left out, so that it stays as it was written). Each figure is measured [repetitions] times
// and printed as minimum and median; the first opening of the window (cold
// cache) is printed as well. Beside each figure stands the database's own
// time for the same statements (the capped count that decides the grid
// mode and the rows the window fetched, run straight through the client
// library) and the memory the process holds.
// After each search the way back to the whole list (the search emptied) is
// timed too, and a broad search right after a narrow one. The database's
// share follows: the row count that decides the grid mode and the first rows
// of the select. Then the address search dialog over the same addresses (d),
// and last the cost of inserting 10 000 addresses (a tenth of the list, at
// most 10 000) with the triggers that
// keep the search index and with those triggers switched off (f). The table
// (g) has every kind of name search: common and rare words, umlauts and
// "ß" in each spelling, several words, upper case. The window shows its
// first screen before the count that decides its grid mode has come; each
// kind is timed until its first screen shows and until the list has settled
// (the count come, a small result fetched whole and sorted, the footer's
// count shown), and the addresses the list counts are checked against the
// plain condition without the join of the search pieces. The settled list
// is timed in turn with its statements run straight through the client
// library in the same process, warm (the capped count that decides the grid
// mode and the rows the window fetched): one run of the window, one of the
// statements; the ratio of the medians is printed with the machine's load.
// Release build, 100 000 addresses, 5 runs in turn, busy machine (load
// 21-25 on 8 cores, 16.12.2026), settled beside capped count and rows
// (medians): "hans, müller" 2.08x (before 2.37x), "köhler, süd" 2.05x
// (1.77x), "HANS, MÜLLER" 1.84x (3.08x), "müller" 1.88x (4.70x), "MÜLLER"
// 2.43x (5.14x). Before, the card view of the hidden level measured every
// card of the list whenever the place of one was asked (a third of the
// window's time for 2 088 rows); the rest is the window's painting and its
// calculated name and address columns, about 25-40 ms at that load beside
// statements of 10-40 ms. The calculated columns then found their fields
// once per opening instead of by name for every row: 16.12.2026, load 7-9,
// two rounds in turn, settled window medians for 2 088 rows "MÜLLER" 95 and
// 83 ms before, 71 and 65 ms after (1.61x-1.91x of its statements, before
// 2.11x-2.59x); "müller" 100 and 89 ms before, 81 ms after.
// A search that few addresses match (16.12.2026, load 9-11 on 8 cores) took
// about 9-10 ms beside statements of 1-3 ms: eight statements prepared on
// the window's thread (three small ones before the pieces' counts, the
// right to write, the select, two reading the table's key from the system
// tables) of 0.5-1 ms each, then 2-3 ms for the window's repaint and 1.5-2
// ms for the grab of the grid. The words' search form now comes with the
// state of the pieces in one statement and a reopened list keeps its key
// columns: four statements, the search's own part 2.6-2.8 ms before, 2.0-2.3
// ms after, the opening 2.0-3.3 ms before, 1.5 ms after. In turn, 15 runs
// each, three rounds (load 10.3-11.6): "zwirbel" settled medians 15, 13, 16
// ms before, 17, 9, 19 ms after beside 2-9 ms; "weiß" 17, 13, 15 ms before,
// 13, 11, 23 ms after; "köhler, süd" 53, 38, 60 ms before, 50, 38, 111 ms
// after (2.00x-2.31x). Two rounds more, 5 runs, load 5.0-6.1: "zwirbel"
// 11 and 15 ms before, 13 and 9 ms after beside 1-3 ms; "weiß" 14 and 8 ms
// before, 10 and 10 ms after; "müller" 68 and 89 ms before (1.84x, 1.85x),
// 98 and 60 ms after (1.75x, 1.88x); "MÜLLER" 2.15x and 2.09x before, 1.88x
// and 2.23x after. What is left of a rare word's search is painting (the
// window's repaint and the grab) and two statements beside the select.
// The kinds are now timed in microseconds: the reference's two statements
// were each cut to whole milliseconds before they were added (1.9 ms came
// out as 1 ms), and the first screen is the window's repaint without a grab
// of the grid after it (that painted the grid a second time, which the
// program never does). Beside the statements stands a bare Qt list doing
// the window's work (TBareList). A search then kept its word statements
// prepared, reset the list's views once and repainted only what changed:
// 16.12.2026, load 1-2, 15 runs in turn, settled medians before / after
// beside the statements: "zwirbel" 6.92 ms (4.61x) and 7.38 ms (4.74x) /
// 7.51 ms (3.08x) and 4.97 ms (2.70x); "weiß" 6.69 and 8.05 ms / 4.71 and
// 4.84 ms (1.44x-1.46x); "köhler, süd" 22.8 and 30.5 ms / 18.2 and 18.7 ms
// (1.15x, 1.17x); "MÜLLER" 70.4 and 69.8 ms (2.26x, 2.20x) / 69.3 and 62.6
// ms (2.26x, 2.01x); "müller" 63.8 and 72.8 ms / 75.6 and 73.0 ms (2.17x,
// 2.18x). Of the 2 088 rows' 60-70 ms about 25 are the fetch and the count
// runs beside it; the rest is two paints (the first screen before the
// count, then the sorted list, 8-12 ms each), the calculated columns (about
// 6 ms) and the sort. Of a rare word's 5-7 ms about 2 are its statements,
// 2 the repaint of a list window with two views, fixed columns, band header
// and footer, the rest the check of the right to write, the reset of the
// views and the window's own bookkeeping; a bare Qt list of the same rows
// repaints only its rows (about 0.3 ms).
// Then the check of the right to write stayed prepared, a short search on
// automatic update made no hidden progress window, the grid mode of a small
// result was decided within the views' one reset, and the grids drew a
// cell's text laid out once (kept for the next paint) and measured their
// captions once: 16.12.2026, load 1-2, 15 runs in turn, two rounds each,
// settled medians before / after beside the statements: "zwirbel" 4.96 and
// 6.70 ms (2.87x, 2.86x) / 3.81 and 5.07 ms (2.09x, 2.45x); "müller" 82.9
// and 68.3 ms (1.83x, 1.98x) / 63.6 and 60.2 ms (2.03x, 1.96x); "MÜLLER"
// 71.2 and 65.6 ms (2.19x, 2.16x) / 60.3 and 63.1 ms (1.90x, 2.04x);
// "weiß" 1.51x and 1.37x / 1.10x and 1.14x; "köhler, süd" 1.12x and 1.20x /
// 1.00x and 0.98x. A rare word's window is still about 2 ms beyond its
// statements: the words' two statements before the select (about 0.5 ms),
// the views' reset (column widths, the current row) and the repaint of the
// list window (about 1.5 ms, of it the header and the search box). Of the
// 2 088 rows' 60 ms about 15 are the wait for the count, 25 the fetch, 8
// the calculated columns and 4 the paint of the sorted list.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "addresses/address/AD_AddressList.h"
#include "addresses/address/AD_AddressSearch.h"
#include "addresses/address/AD_AddressSelect.h"
#include "core/app/Global_Bar.h"
#include "core/layout/trControls.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/services/LoginService.h"
#include "core/util/Tenant.h"
#include "data/rights/DB_UserRights.h"
#include "data/connection/DB_ForcedWrites.h"
#include "data/connection/DB_Upgrade.h"
#include "data/connection/Global_DBFunctions.h"
#include "platform/ib/DataSet.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"
#include "toolkit/edit/Global_Find.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QComboBox>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The main connection's transaction of the bench.
// The addresses of tenant 1 (BenchInsertAddresses) and their search pieces:
// a new database has them written anew, as a single-user upgrade writes
// them; addresses appended have those of the new addresses written, as the
// program writes them beside the work.
int Generate(const QString& file, int rows, bool append)
{
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    QElapsedTimer inserting;
    inserting.start();
    BenchInsertAddresses(&tr, 1, rows);
    tr.Commit();
    QTextStream(stdout) << "    " << rows << " addresses inserted in " << inserting.elapsed() << " ms\n";
    tr.StartTransaction();
    const bool pieces = IBSQL::SelectValue(&tr, QStringLiteral("select count(*) from RDB$RELATIONS "
                                                               "where RDB$RELATION_NAME = 'T_AD00091'"))
                            .toInt()
                        > 0;
    if (pieces && !append) {
        // Written anew as a single-user upgrade writes them: with forced
        // writes off and the index of the pieces built after them.
        tr.Commit();
        QElapsedTimer timer;
        timer.start();
        {
            const TForcedWritesOff forcedWritesOff(db.get());
            TPlainIndexesOff piecesIndexOff(db.get(), {}, {SearchPiecesIndex()});
            tr.StartTransaction();
            IBSQL::Exec(&tr, QStringLiteral("execute procedure P_AD00090B(null)"));
            tr.Commit();
            piecesIndexOff.Build();
        }
        QTextStream(stdout) << "    search pieces of the " << rows << " addresses written anew in " << timer.elapsed()
                            << " ms\n";
    } else if (pieces) {
        QElapsedTimer timer;
        timer.start();
        IBSQL::Exec(&tr, QStringLiteral("execute procedure P_AD00090C(null)"));
        tr.Commit();
        QTextStream(stdout) << "    search pieces of the " << rows << " new addresses written in " << timer.elapsed()
                            << " ms\n";
    } else {
        tr.Commit();
    }
    return 0;
}

// The triggers that write the search index of the addresses (none in a
// database without it).
QStringList SearchIndexTriggers(const QString& file)
{
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    IBSQL q(&tr);
    q.SetSQL(QStringLiteral("select distinct trim(t.RDB$TRIGGER_NAME) from RDB$TRIGGERS t "
                            "join RDB$DEPENDENCIES d on d.RDB$DEPENDENT_NAME = t.RDB$TRIGGER_NAME "
                            "where t.RDB$RELATION_NAME = 'T_AD00001' and (d.RDB$DEPENDED_ON_NAME "
                            "starting with 'T_AD0009' or d.RDB$DEPENDED_ON_NAME starting with 'P_AD0009')"));
    q.ExecQuery();
    QStringList names;
    while (q.Next())
        names << q.Value(0).toString();
    q.Close();
    tr.Commit();
    return names;
}

void SetTriggersActive(const QString& file, const QStringList& triggers, bool active)
{
    if (triggers.isEmpty())
        return;
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    for (const QString& t : triggers)
        IBSQL::Exec(&tr, QStringLiteral("alter trigger %1 %2").arg(t, active ? QStringLiteral("active")
                                                                               : QStringLiteral("inactive")));
    tr.Commit();
}

// Shows what the window shows now: pending events run, among them the
// window's repaint (no grab after it: that painted the grid a second time,
// which the program never does).
void FirstScreen(TAD_AddressList_Form*)
{
    QCoreApplication::processEvents();
}

// A search typed into the name box and shown there, as the user sees it
// before pressing Return (not part of the search's time).
void Type(TAD_AddressList_Form* list, const QString& text)
{
    list->EditNameFilter->setText(text);
    QCoreApplication::processEvents();
}

// Return in the name box: the list loaded for what it holds.
void Search(TAD_AddressList_Form* list)
{
    list->LoadAddressList();
    FirstScreen(list);
}

// A search typed, then Return.
void Search(TAD_AddressList_Form* list, const QString& text)
{
    Type(list, text);
    Search(list);
}

bool WaitSettled(TAD_AddressList_Form* list) { return WaitSettled(list->Grid1TableView); }

// The database's own time for what the window asked of it: the count of at
// most MaxRecords + 1 rows that decides the grid mode and the rows the
// window holds, both run on the window's select straight through the client
// library (the best of three runs).
qint64 DatabaseTime(IBCustomDataSet* table, const QString& select)
{
    return DatabaseTime(MainConnector.Transaction, select, std::max(1, table->RecordCount()), MainConnector.MaxRecords);
}

// Times a search on the open list (the box filled, the list loaded, the
// first screen painted) and then the way back to the whole list (the box
// emptied, loaded, painted) into back.
TFigure TimeSearch(TAD_AddressList_Form* list, const QString& text, int repetitions, TFigure* back)
{
    TFigure f;
    Search(list, QString());
    for (int i = 0; i < repetitions; ++i) {
        Type(list, text);
        f.Times << Time([&] { Search(list); });
        f.Rows = list->T_AD00001->RecordCount();
        f.Mode = GridModeText(list->Grid1);
        Type(list, QString());
        back->Times << Time([&] { Search(list); });
        back->Rows = list->T_AD00001->RecordCount();
        back->Mode = GridModeText(list->Grid1);
    }
    Search(list, text);
    f.Database = DatabaseTime(list->T_AD00001, list->T_AD00001->SelectSQL());
    f.MemoryKB = ResidentKB();
    Search(list, QString());
    back->Database = DatabaseTime(list->T_AD00001, list->T_AD00001->SelectSQL());
    back->MemoryKB = ResidentKB();
    return f;
}

// A bare Qt list beside the window, doing the window's work without the
// program's data layer and grid: the capped count and the rows read with
// the window's statements, their texts put into a plain item model in the
// window's visible columns (a calculated name or address column shows the
// fields it is made of, joined), the rows sorted by name, and a table view
// of the window's size repainted as the window is.
class TBareList
{
public:
    explicit TBareList(TAD_AddressList_Form* list)
    {
        m_window.resize(list->size());
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new QTableView(&m_window);
        view->setModel(&m_model);
        layout->addWidget(view);
        QStringList captions;
        for (const TGridColumn* c : list->Grid1TableView->Columns()) {
            if (!c->Visible)
                continue;
            captions << (c->Caption.isEmpty() ? c->FieldName : c->Caption);
            m_columns << c->FieldName;
        }
        m_model.setHorizontalHeaderLabels(captions);
        m_window.show();
        QCoreApplication::processEvents();
    }

    // One run, in microseconds.
    qint64 Show(IBTransaction* tr, const QString& select, const QList<TParam>& params, int rows, int maxRecords)
    {
        return TimeMicro([&] {
            RunCappedCount(tr, select, maxRecords, params);
            std::vector<QStringList> texts;
            RunFirstRows(tr, select, rows, params, [&](IBSQL& q) {
                QStringList row;
                for (const QString& field : m_columns)
                    row << Text(q, field);
                texts.push_back(row);
            });
            const int name = int(m_columns.indexOf(QStringLiteral("CALC_NameLayout")));
            if (name >= 0)
                std::sort(texts.begin(), texts.end(), [name](const QStringList& a, const QStringList& b) {
                    return QString::localeAwareCompare(a[name], b[name]) < 0;
                });
            m_model.setRowCount(0);
            m_model.setRowCount(int(texts.size()));
            for (int r = 0; r < int(texts.size()); ++r)
                for (int c = 0; c < int(m_columns.size()); ++c)
                    m_model.setItem(r, c, new QStandardItem(texts[size_t(r)][c]));
            QCoreApplication::processEvents();
        });
    }

private:
    static QString Text(IBSQL& q, const QString& field)
    {
        static const QHash<QString, QStringList> parts = {
            {QStringLiteral("CALC_NameLayout"), {"FIRNAM", "NACNAM", "VORNAM"}},
            {QStringLiteral("CALC_Address1Horz"), {"ADA_01", "PLZ_01", "ORT_01"}},
            {QStringLiteral("CALC_Address2Horz"), {"ADA_02", "PLZ_02", "ORT_02"}}};
        QStringList texts;
        for (const QString& f : parts.value(field, {field})) {
            const int i = q.FieldIndex(f);
            const QString t = i < 0 ? QString() : q.Value(i).toString();
            if (!t.isEmpty())
                texts << t;
        }
        return texts.join(QStringLiteral(", "));
    }

    QStandardItemModel m_model; // before the window, whose view shows it
    QWidget m_window;
    QStringList m_columns;
};

// A kind of search of (g) and the select its list opened with.
struct TKindStatements {
    QString Kind;
    QString Text;
    QString Select;
    QString Plain; // the same select without the join of the search pieces
    int Rows = 0;
    TFigure Figure;
    TFigure Settled;     // until the count came and the rows were arranged
    int Listed = -1;     // the addresses the settled list counts
    bool MoreThan = false; // its footer shows that many as a lower bound
    int PlainRows = -1;  // the rows of the plain condition
    TInTurn InTurn;      // settled, in turn with its statements
    TInTurn Bare;        // settled, in turn with a bare Qt list of the same rows
};

void PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

// Whether the progress window of long work showed with "Abbrechen" while
// it lived (it is watched whenever the program handles events).
class TProgressWatch {
public:
    TProgressWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (Global_Bar_Form && Global_Bar_Form->isVisible() && Global_Bar_Form->ButtonCancel
                && Global_Bar_Form->ButtonCancel->isVisible())
                Shown = true;
        });
        m_timer.start(10);
    }
    bool Shown = false;

private:
    QTimer m_timer;
};

// "Suchen" in the list's function panel, clicked as the user clicks it:
// the time until the dialog shows (the table reads every column first and
// comes back to the current address). Inside the open dialog the work given
// runs, then the dialog closes.
qint64 FindFromThePanel(TAD_AddressList_Form* list, const std::function<void(TGlobal_Find_Form&)>& inside)
{
    QElapsedTimer clock;
    qint64 shown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TGlobal_Find_Form* find = Global_Find_Form;
        if (shown >= 0 || !find || !find->isVisible())
            return;
        shown = clock.elapsed();
        poll.stop();
        inside(*find);
        find->close();
    });
    poll.start(1);
    clock.start();
    emit list->AdvFunctionPanel->Links()->anchorClicked(QUrl(QStringLiteral("Find")));
    return shown;
}

// "Suchen" of the dialog in all fields for the text: the time until its
// notice shows (closed at once).
qint64 SearchInTheDialog(TGlobal_Find_Form& find, const QString& text)
{
    find.ComboFindIn->setCurrentIndex(find.ComboFindIn->findData(TGlobal_Find_Form::AllFields));
    find.EditFind->setText(text);
    QElapsedTimer clock;
    qint64 notice = -1;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (notice < 0)
                notice = clock.elapsed();
            box->close();
        }
    });
    closer.start(1);
    clock.start();
    find.ButtonFind->click();
    return notice >= 0 ? notice : clock.elapsed();
}

// The user's way over the whole list: "Suchen" in the function panel with
// the first address current, then in the dialog "Suchen" in all fields for
// a text that no address holds; Ctrl+End in the table, then the same again.
// Beside the dialog's search stands the reference: one plain statement over
// the same columns (every text column of the addresses read, "containing"
// the text, the tenant's addresses), straight through the client library,
// timed in turn with it. Each round starts from the whole list loaded anew
// (its shown columns only, the first address current), as the window opens.
// Memory is the process's resident size with the dialog open.
// At 1 000 000 addresses (Release, 17.12.2026, medians of 5 rounds after a
// first one, a machine at a load of 2.6 to 3.8 on 8 cores): Ctrl+End 2.4 s,
// the progress window shown; "Suchen" to the dialog 25 ms with the first
// address current, 6.1 s with the last (progress window shown, 112 MB
// resident, peak 116 MB), where it took about two minutes and 5.3 GB while
// the refresh found the address again by fetching every row before it; the
// dialog's search 8.2 s beside the plain statement's 6.7 s (1.22x), where
// the users measured 2.4-3.2x while the condition asked for the whole text
// in every column and then for each word in every column again. Again after
// the merge (5 rounds after a first one, load 1.2 to 2.3): Ctrl+End 2.2 s,
// "Suchen" to the dialog 29 ms and 6.0 s (109 MB, peak 116 MB), the search
// 5.9 s beside 5.0 s (1.19x; each search beside the statement run right
// after it 1.22x, 0.82x to 1.44x). The ratio of the medians alone swung to
// 1.60x in a run whose rounds differed by half (the machine's own speed),
// so each search is also set beside the statement run right after it.
// (3 rounds at a load of 15 to 25: Ctrl+End 3.4 s, "Suchen" 42 ms and
// 9.7 s, 111 MB; the search 10.9 s beside 9.1 s, 1.19x.)
void FindTheUsersWay(TAD_AddressList_Form* list, int repetitions, QTextStream& out)
{
    const QString text = QStringLiteral("nirgendwoxyz");
    IBTable* table = list->T_AD00001;
    QString plain;
    QList<qint64> openTop, openEnd, findTop, findEnd, toEnd, reference;
    QList<double> ratios; // each search beside the statement run right after it
    qint64 memoryTop = 0, memoryEnd = 0;
    int heldAtEnd = 0, recNoAtEnd = 0, counted = -1;
    bool progressEnd = false, progressOpenEnd = false, progressFind = false;
    const auto runReference = [&] {
        return Time([&] {
            IBSQL q(MainConnector.Transaction);
            q.SetSQL(plain);
            q.ExecQuery();
            counted = q.Next() ? q.Value(0).toInt() : -1;
            q.Close();
        });
    };
    for (int i = 0; i <= repetitions; ++i) {
        // The first address current.
        Search(list, QString());
        WaitSettled(list);
        qint64 top = 0;
        openTop << FindFromThePanel(list, [&](TGlobal_Find_Form& find) {
            memoryTop = ResidentKB();
            TProgressWatch watch;
            top = SearchInTheDialog(find, text);
            progressFind = progressFind || watch.Shown;
        });
        findTop << top;
        if (plain.isEmpty()) {
            // The text columns of the addresses, as the dialog searched them.
            QStringList columns;
            for (const TField* f : table->Fields())
                if (f->FieldKind == TFieldKind::fkData
                    && (f->DataType == TFieldType::ftString || f->DataType == TFieldType::ftFixedChar
                        || f->DataType == TFieldType::ftMemo))
                    columns << f->FieldName + QStringLiteral(" containing '") + text + QLatin1Char('\'');
            plain = QStringLiteral("select count(*) from T_AD00001 where MANDAT = %1 and (").arg(CurrentMANDAT)
                    + columns.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        reference << runReference();
        ratios << double(top) / double(std::max<qint64>(1, reference.last()));

        // The last address current.
        Search(list, QString());
        WaitSettled(list);
        {
            TProgressWatch watch;
            toEnd << Time([&] {
                PressKey(list->Grid1TableView, Qt::Key_End, Qt::ControlModifier);
                FirstScreen(list);
            });
            progressEnd = progressEnd || watch.Shown;
        }
        heldAtEnd = table->RecordCount();
        recNoAtEnd = table->RecNo();
        qint64 end = 0;
        TProgressWatch watchOpen;
        openEnd << FindFromThePanel(list, [&](TGlobal_Find_Form& find) {
            progressOpenEnd = progressOpenEnd || watchOpen.Shown;
            memoryEnd = ResidentKB();
            TProgressWatch watch;
            end = SearchInTheDialog(find, text);
            progressFind = progressFind || watch.Shown;
        });
        findEnd << end;
        reference << runReference();
        ratios << double(end) / double(std::max<qint64>(1, reference.last()));
        out << "    round " << i << (i == 0 ? " (not counted)" : "") << ": Ctrl+End " << toEnd.last()
            << " ms; \"Suchen\" to the dialog " << openTop.last() << " ms (first address), " << openEnd.last()
            << " ms (last address); the dialog's search " << findTop.last() << " / " << findEnd.last()
            << " ms; the plain statement " << reference[reference.size() - 2] << " / " << reference.last()
            << " ms; load " << BenchLoad() << "\n";
        out.flush();
        if (i == 0) {
            // The first round fills the engine's cache.
            openTop.clear();
            openEnd.clear();
            findTop.clear();
            findEnd.clear();
            toEnd.clear();
            reference.clear();
            ratios.clear();
        }
    }
    QList<qint64> finds = findTop + findEnd;
    const qint64 find = BenchMedian(finds);
    const qint64 plainMedian = BenchMedian(reference);
    out << "    Ctrl+End: median " << BenchMedian(toEnd) << " ms (min " << *std::min_element(toEnd.begin(), toEnd.end())
        << "), " << heldAtEnd << " rows held, record " << recNoAtEnd << ", progress window "
        << (progressEnd ? "shown" : "not shown") << "\n";
    out << "    \"Suchen\" in the function panel to the dialog: first address current median " << BenchMedian(openTop)
        << " ms, " << memoryTop / 1024 << " MB resident; last address current median " << BenchMedian(openEnd)
        << " ms, " << memoryEnd / 1024 << " MB resident, progress window "
        << (progressOpenEnd ? "shown" : "not shown") << "; peak " << PeakKB() / 1024 << " MB\n";
    out << "    the dialog's \"Suchen\" in all fields for a text not there: median " << find << " ms (min "
        << *std::min_element(finds.begin(), finds.end()) << ", progress window "
        << (progressFind ? "shown" : "not shown") << "); the plain statement over the "
        << (plain.count(QStringLiteral(" containing ")) ) << " text columns (" << counted
        << " addresses hold it): median " << plainMedian << " ms; "
        << (plainMedian > 0 ? QString::number(double(find) / double(plainMedian), 'f', 2) : QStringLiteral("-"))
        << "x; load " << BenchLoad() << "\n";
    if (!ratios.isEmpty()) {
        const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
        out << "    each search beside the statement run right after it: median "
            << QString::number(BenchMedian(ratios), 'f', 2) << "x (" << QString::number(*least, 'f', 2) << "x to "
            << QString::number(*most, 'f', 2) << "x)\n";
    }
    out.flush();
}

// The list's rows in its order from the end backward: the statement that
// reads its last window.
QString LastRowsSelect(IBTable* table)
{
    // The open select is its rows followed by their order.
    QString order = table->OpenSelectSQL().mid(table->CountSelectSQL().size()).trimmed();
    order.remove(0, QStringLiteral("order by").size());
    QStringList reversed;
    for (QString column : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        column = column.trimmed();
        reversed << (column.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive) ? column.chopped(5)
                                                                                 : column + QStringLiteral(" desc"));
    }
    return table->CountSelectSQL() + QStringLiteral(" order by ") + reversed.join(QStringLiteral(", "));
}

// The whole list gone through to its ends, round after round: Ctrl+End
// (the last address current, the last window read) and Ctrl+Home (the
// first), each timed from the key to its first screen; beside each round the
// rows fetched, the window held, the progress window and the memory the
// process holds, and each later Ctrl+End beside its reference: the
// statement reading the rows it fetched, from the end backward, straight
// through the client library, run right after it (warm beside warm). The first Ctrl+End counts the addresses; the later ones
// know where the list ends and read its last window, nothing after it.
// At 1 000 000 addresses (Debug build, 30 rounds, a machine at a load of 30
// to 33 on 8 cores, 18.12.2026): the first Ctrl+End 6.1 s (the count, the
// progress window shown), the later ones 378 to 1 252 ms (median 620 ms,
// no progress window), 10 000 rows fetched each, Ctrl+Home median 687 ms;
// 127 MB resident after every round. Before, every Ctrl+End after a
// Ctrl+Home asked for the rows after the last one and took as long as the
// first (3.5 to 5.2 s in the Release program). In the Release program under
// Xvfb (polled from outside, about a second of it the polling): the first
// 9.4 s, the later 0.8 to 1.9 s like Ctrl+Home, 133 to 136 MB resident.
// Beside its statement (30 000 addresses, Debug build, 4 rounds, load 7.7,
// 18.12.2026): the later Ctrl+End median 591 ms beside 102 ms (5.79x), the
// window fetching and holding its 10 000 rows as the statement reads them.
void EndsRoundTrips(TAD_AddressList_Form* list, int rounds, QTextStream& out)
{
    IBTable* table = list->T_AD00001;
    Search(list, QString());
    WaitSettled(list);
    list->Grid1TableView->setFocus();
    QList<qint64> toEnd, toHome, reference;
    for (int round = 0; round < rounds; ++round) {
        const qint64 fetched = table->FetchedRows();
        TProgressWatch watch;
        toEnd << Time([&] {
            PressKey(list->Grid1TableView, Qt::Key_End, Qt::ControlModifier);
            FirstScreen(list);
        });
        const bool progress = watch.Shown;
        const qint64 fetchedEnd = table->FetchedRows() - fetched;
        const int record = table->RecNo();
        // The first Ctrl+End counts the list; the later ones read its end.
        if (round > 0)
            reference << FirstRowsTime(MainConnector.Transaction, LastRowsSelect(table), int(fetchedEnd),
                                       table->OpenSelectParams());
        toHome << Time([&] {
            PressKey(list->Grid1TableView, Qt::Key_Home, Qt::ControlModifier);
            FirstScreen(list);
        });
        out << "    round " << round + 1 << ": Ctrl+End " << toEnd.last() << " ms (record " << record << ", "
            << fetchedEnd << " rows fetched, progress window " << (progress ? "shown" : "not shown")
            << (round > 0 ? QStringLiteral(", its statement %1 ms").arg(reference.last()) : QString())
            << "), Ctrl+Home " << toHome.last() << " ms; " << table->RecordCount() << " rows held, "
            << ResidentKB() / 1024 << " MB resident; load " << BenchLoad() << "\n";
        out.flush();
    }
    QList<qint64> later = toEnd.mid(1);
    out << "    Ctrl+End: first " << toEnd.first() << " ms, the later ones median " << BenchMedian(later)
        << " ms (max " << (later.isEmpty() ? -1 : *std::max_element(later.begin(), later.end()))
        << ") beside its statement's median " << BenchMedian(reference) << " ms ("
        << QString::number(double(BenchMedian(later)) / double(std::max<qint64>(1, BenchMedian(reference))), 'f', 2)
        << "x); Ctrl+Home median "
        << BenchMedian(toHome) << " ms; peak " << PeakKB() / 1024 << " MB\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && (QByteArray(argv[1]) == "--generate" || QByteArray(argv[1]) == "--append"))
        return Generate(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                        QByteArray(argv[1]) == "--append");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Window sizes and layouts go to the test folders, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int repetitions = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const bool kindsOnly = argc > 4 && QByteArray(argv[4]) == "kinds" && !keep.isEmpty();
    const bool findOnly = argc > 4 && QByteArray(argv[4]) == "find" && !keep.isEmpty();
    const bool endsOnly = argc > 4 && QByteArray(argv[4]) == "ends";
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out, keep);
    if (file.isEmpty())
        return 1;

    // The connection as the program binds it after the log-in.
    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    BenchBindProgram(db.get(), &tr);
    SettingAutoUpdateAD_AddressList = true;

    // (a) The window opened: created with auto-update on, shown, painted.
    TFigure open;
    qint64 cold = -1;
    for (int i = 0; i <= repetitions && !kindsOnly && !findOnly && !endsOnly; ++i) {
        TAD_AddressList_Form* list = nullptr;
        const qint64 t = Time([&] {
            list = new TAD_AddressList_Form();
            list->resize(1400, 900);
            list->show();
            FirstScreen(list);
        });
        if (i == 0)
            cold = t;
        else
            open.Times << t;
        open.Rows = list->T_AD00001->RecordCount();
        open.Mode = GridModeText(list->Grid1);
        if (i == repetitions) {
            open.Database = DatabaseTime(list->T_AD00001, list->T_AD00001->SelectSQL());
            open.MemoryKB = ResidentKB();
        }
        delete list;
    }
    if (!kindsOnly && !findOnly && !endsOnly)
        out << "(a) opening the list: first time " << cold << " ms; " << Summary(open) << "\n";

    auto* list = new TAD_AddressList_Form();
    list->resize(1400, 900);
    list->show();
    FirstScreen(list);
    if (findOnly || endsOnly) {
        if (findOnly) {
            out << "(e) the whole list, the user's way:\n";
            FindTheUsersWay(list, repetitions, out);
        } else {
            out << "Ctrl+End and Ctrl+Home, " << repetitions << " rounds:\n";
            EndsRoundTrips(list, repetitions, out);
        }
        delete list;
        BenchUnbindProgram();
        tr.Commit();
        db->Close();
        return 0;
    }
    // (b) A name that many addresses carry; (c) one that few carry.
    TFigure manyBack, fewBack;
    if (!kindsOnly) {
        const TFigure many = TimeSearch(list, QStringLiteral("mann"), repetitions, &manyBack);
        out << "(b) search \"mann\" (many matches): " << Summary(many) << "\n";
        out << "    then the search emptied: " << Summary(manyBack) << "\n";
        const TFigure few = TimeSearch(list, QStringLiteral("zwirbel"), repetitions, &fewBack);
        out << "(c) search \"zwirbel\" (few matches): " << Summary(few) << "\n";
        out << "    then the search emptied: " << Summary(fewBack) << "\n";
    }
    // (g) Every kind of name search, each until its first screen shows,
    // beside the database's own time for its statements.
    const struct {
        const char* Kind;
        const char* Text;
    } kinds[] = {{"common word", "mann"},
                 {"rare word", "zwirbel"},
                 {"common word with umlaut", "müller"},
                 {"umlaut written out", "mueller"},
                 {"umlaut written plain", "muller"},
                 {"sharp s", "weiß"},
                 {"ss for sharp s", "weiss"},
                 {"two words", "hans, müller"},
                 {"two words with umlauts", "köhler, süd"},
                 {"three words", "anna, schmidt, gmbh"},
                 {"upper case", "MÜLLER"},
                 {"upper case, two words", "HANS, MÜLLER"}};
    out << "(g) query kinds:\n";
    QList<TKindStatements> kindStatements;
    for (const auto& kind : kinds) {
        if (!qEnvironmentVariableIsEmpty("KC_BENCH_KIND")
            && qEnvironmentVariable("KC_BENCH_KIND") != QString::fromUtf8(kind.Text))
            continue;
        TFigure kindBack;
        const QString text = QString::fromUtf8(kind.Text);
        const TFigure figure = TimeSearch(list, text, repetitions, &kindBack);
        out << "    " << kind.Kind << " \"" << text << "\" (load " << BenchLoad() << "): " << Summary(figure) << "\n";
        out.flush();
        // Until the list has settled (its count come, its rows arranged and
        // the footer's count shown), in turn with the same statements run
        // straight through the client library, warm: the capped count that
        // decides the grid mode and the rows the window fetched.
        IBTable* table = list->T_AD00001;
        int listed = -1;
        bool moreThan = false;
        TFigure settled;
        TBareList bare(list);
        // Every run, the window's and each reference's, starts from the same
        // state: the whole list shown and settled. (A reference run right
        // after the window's search read the pages that search had just
        // brought into the database's cache.)
        QString kindSelect;
        QList<TParam> kindParams;
        const auto fromTheWholeList = [&] {
            Search(list, QString());
            WaitSettled(list);
        };
        auto [inTurn, bareTurn] = InTurn(
            repetitions,
            [&] {
                fromTheWholeList();
                Type(list, text);
                const qint64 t = TimeMicro([&] {
                    Search(list);
                    WaitSettled(list);
                });
                listed = list->Grid1TableView->FooterRecordCount(&moreThan);
                settled.Rows = table->RecordCount();
                settled.Mode = GridModeText(list->Grid1);
                kindSelect = table->SelectSQL();
                kindParams = table->FilterParams;
                return t;
            },
            [&] {
                fromTheWholeList();
                return TimeMicro([&] {
                    RunCappedCount(MainConnector.Transaction, kindSelect, MainConnector.MaxRecords, kindParams);
                    RunFirstRows(MainConnector.Transaction, kindSelect, std::max(1, settled.Rows), kindParams);
                });
            },
            [&] {
                fromTheWholeList();
                return bare.Show(MainConnector.Transaction, kindSelect, kindParams, std::max(1, settled.Rows),
                                 MainConnector.MaxRecords);
            });
        inTurn.Micro = bareTurn.Micro = true;
        for (const qint64 t : inTurn.Program)
            settled.Times << t / 1000;
        out << "      settled: " << Summary(settled) << ", " << (moreThan ? "> " : "") << listed << " addresses counted\n";
        out << "      settled / capped count and rows fetched (in turn, load " << BenchLoad() << "): "
            << RatioText(inTurn) << "\n";
        out << "      settled / a bare Qt list of the same rows (in turn, load " << BenchLoad() << "): "
            << RatioText(bareTurn) << "\n";
        Search(list, text);
        const QString select = table->SelectSQL();
        const TAddressSearchJoin join{table->Join, table->IndexFieldNames};
        SetAddressSearchJoin(table, {});
        const QString plain = table->SelectSQL();
        SetAddressSearchJoin(table, join);
        // The rows of the plain condition: the list must count as many.
        const int plainRows = IBCountRows(MainConnector.Transaction, plain, table->FilterParams);
        out << "      the plain condition (no join): " << plainRows << " addresses"
            << ((moreThan ? plainRows > listed : plainRows == listed) ? ", as the footer says" : ", NOT AS THE FOOTER SAYS")
            << "\n";
        kindStatements.append({QString::fromUtf8(kind.Kind), text, select, plain, std::max(1, figure.Rows), figure,
                               settled, listed, moreThan, plainRows, inTurn, bareTurn});
        Search(list, QString());
    }
    if (!kindsOnly) {
        Search(list, QStringLiteral("zwirbel"));
        Type(list, QStringLiteral("mann"));
        out << "    after it, search \"mann\": " << Time([&] { Search(list); }) << " ms, "
            << list->T_AD00001->RecordCount() << " rows fetched, " << GridModeText(list->Grid1) << "\n";

        // (e) The whole list: "Suchen" of the function panel with the first
        // and with the last address current (Ctrl+End), and the dialog's
        // search in all fields beside a plain statement.
        out << "(e) the whole list, the user's way:\n";
        FindTheUsersWay(list, repetitions, out);

        // Where the time of a search goes: the database's count that decides
        // the grid mode, and the first rows of the select.
        const auto sqlTime = [&](const QString& sql) {
            return Time([&] {
                IBSQL q(&tr);
                q.SetSQL(sql);
                q.ExecQuery();
                for (int n = 0; n < 50 && q.Next(); ++n) {
                }
                q.Close();
            });
        };
        for (const QString& text : {QStringLiteral("mann"), QStringLiteral("zwirbel"), QString()}) {
            Search(list, text);
            const QString where = list->T_AD00001->Filter;
            const qint64 count = sqlTime(QStringLiteral("select count(*) from T_AD00001 where ") + where);
            const qint64 capped = sqlTime(QStringLiteral("select count(*) from (select first %1 ADRNUM from T_AD00001 where ")
                                              .arg(MainConnector.MaxRecords + 1)
                                          + where + QStringLiteral(" order by MANDAT, ADRNUM)"));
            const qint64 first = sqlTime(QStringLiteral("select * from T_AD00001 where ") + where
                                         + QStringLiteral(" order by MANDAT, ADRNUM"));
            out << "    \"" << text << "\": count(*) " << count << " ms, count(*) of at most MaxRecords + 1 rows "
                << capped << " ms, first 50 rows of the select " << first << " ms\n";
        }
    }
    delete list;
    if (!kindsOnly) {
        // (d) The address search dialog over the same addresses: opened with
        // "Selection" on, then a search matching few, then the search emptied
        // (Delete in the box), each until its first screen shows.
        SettingAutoUpdateSelection = true;
        TFigure dialogOpen, dialogFew, dialogAll;
        for (int i = 0; i < repetitions; ++i) {
            TAD_AddressSelect_Form* dialog = nullptr;
            dialogOpen.Times << Time([&] {
                dialog = new TAD_AddressSelect_Form();
                dialog->LoadADRNUM(-1);
                dialog->show();
                QCoreApplication::processEvents();
                dialog->Grid1->grab();
            });
            dialogOpen.Rows = dialog->T_AD00001->RecordCount();
            dialogOpen.Mode = GridModeText(dialog->Grid1);
            if (i == repetitions - 1)
                dialogOpen.Database = DatabaseTime(dialog->T_AD00001, dialog->T_AD00001->SelectSQL());
            dialogFew.Times << Time([&] {
                dialog->EditNameFilter->setText(QStringLiteral("zwirbel"));
                PressKey(dialog->EditNameFilter, Qt::Key_Return);
                QCoreApplication::processEvents();
                dialog->Grid1->grab();
            });
            dialogFew.Rows = dialog->T_AD00001->RecordCount();
            dialogFew.Mode = GridModeText(dialog->Grid1);
            if (i == repetitions - 1)
                dialogFew.Database = DatabaseTime(dialog->T_AD00001, dialog->T_AD00001->SelectSQL());
            dialogAll.Times << Time([&] {
                PressKey(dialog->EditNameFilter, Qt::Key_Delete);
                QCoreApplication::processEvents();
                dialog->Grid1->grab();
            });
            dialogAll.Rows = dialog->T_AD00001->RecordCount();
            dialogAll.Mode = GridModeText(dialog->Grid1);
            if (i == repetitions - 1) {
                dialogAll.Database = DatabaseTime(dialog->T_AD00001, dialog->T_AD00001->SelectSQL());
                dialogAll.MemoryKB = ResidentKB();
            }
            delete dialog;
        }
        out << "(d) address search dialog: opening " << Summary(dialogOpen) << "\n";
        out << "    search \"zwirbel\": " << Summary(dialogFew) << "\n";
        out << "    search emptied again: " << Summary(dialogAll) << "\n";

    }
    BenchUnbindProgram();

    tr.Commit();
    db->Close();
    // (g) again, the kinds side by side: each settled beside its capped
    // count and rows, run in turn with it (medians and ratio).
    out << "(g) query kinds, settled beside their capped count and rows fetched (in turn, warm):\n";
    QFile statements(file + QStringLiteral(".kinds.sql"));
    if (kindsOnly && statements.open(QIODevice::WriteOnly | QIODevice::Truncate))
        for (const TKindStatements& k : kindStatements)
            statements.write((QStringLiteral("-- ") + k.Kind + QStringLiteral(" \"") + k.Text
                              + QStringLiteral("\" (%1 rows)\n").arg(k.Rows) + k.Select + QStringLiteral(";\n"))
                                 .toUtf8());
    statements.close();
    for (const TKindStatements& k : kindStatements)
        out << "    " << k.Kind << " \"" << k.Text << "\": first screen " << BenchMedian(k.Figure.Times) << " ms; "
            << (k.MoreThan ? "> " : "") << k.Listed << " addresses (plain condition " << k.PlainRows
            << "); settled " << RatioText(k.InTurn) << "; beside a bare Qt list " << RatioText(k.Bare) << "\n";
    out.flush();
    if (!keep.isEmpty()) {
        out << "(f) left out: the database is kept for further runs\n";
        return 0;
    }

    // (f) Inserting 10 000 addresses (a tenth of the list, at most 10 000),
    // once with the triggers that keep the search index and once with them
    // switched off (each in a child process with the file to itself, as the
    // generation runs).
    const int appended = std::clamp(rows / 10, 1, 10000);
    const QStringList indexTriggers = SearchIndexTriggers(file);
    const auto insertTime = [&](bool withIndex) {
        SetTriggersActive(file, indexTriggers, withIndex);
        out.flush();
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--append"), file, QString::number(appended)});
        return timer.elapsed();
    };
    if (indexTriggers.isEmpty()) {
        out << "(f) inserting " << appended << " addresses: " << insertTime(true) << " ms (no search index in this database)\n";
    } else {
        const qint64 with = insertTime(true);
        const qint64 without = insertTime(false);
        SetTriggersActive(file, indexTriggers, true);
        out << "(f) inserting " << appended << " addresses (each in a process of its own, see the lines above): " << with
            << " ms with the search index's trigger, " << without << " ms without it (triggers "
            << indexTriggers.join(QStringLiteral(", ")) << " off)\n";
    }

    return 0;
}
