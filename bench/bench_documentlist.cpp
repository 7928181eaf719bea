// The document list over a tenant of 100 000 documents, beside the address
// list over as many addresses in the same database: how long until the
// first screen shows (rows fetched, grid painted once) when each window opens
// with the automatic update on, after a text/keyword search matching many
// documents and one matching few, and the list reading every column of its
// table in place of the columns shown (the way it would read without the
// register base). The windows are the real ones, bound to the connection as
// the program binds it (SYSDBA, tenant 1, the record limit MaxRecords of
// 10000 deciding the grid mode).
//
// The documents are written into a copy of the template database by a child
// process with one prepared insert: half stored files, a fifth links, a
// tenth web pages, a fifth notes with a text of about 2 KB (the column the
// list never shows), titles and keywords of common words, about one in
// 20 000 titled "Zwirbel", dates over twelve years, ratings 0 to 5; then as
// many addresses (BenchInsertAddresses).
//
// Build and run:
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON
//   cmake --build build --target bench_documentlist
//   build/bench/bench_documentlist [documents] [repetitions] [database file]   (default 100000 5)
// With a database file named, the documents are written there once and the
// file is used as it is by later runs.
// Each figure is measured [repetitions] times and printed as minimum and
// median, the first opening (cold cache) beside them; with the database's
// own time for the same statements (the capped count that decides the grid
// mode and the rows the window fetched) and the memory the process holds.
// The opening and each search are timed in turn with their statements run
// straight through the client library in the same process, warm: the first
// screen beside the first rows fetched, as many as the window asked for as
// its table opened (a search finding fewer was searched through to the
// end); the settled list beside the capped count that decides the grid mode
// and those rows. The ratios of the medians are printed with the load.
// The opening is also set beside the same window opened with the automatic
// update off (built and painted, its list not read): what the first screen
// costs beyond the window's own building.
// Release build, 100 000 documents, busy machine (load 19-25 on 8 cores,
// 16.12.2026): the first 64 rows of the opening's select take under 1 ms
// (0-5 ms), the window's first screen 34-82 ms (median): the time is the
// window's own building and first painting, 36-58 ms for the same window
// with its list not read; the first screen is 1.3-1.9x of that (2.4x before
// the readings beside kept their connection). Against a statement of under
// a millisecond no first paint of a window comes within 2x.
#include "BenchProgram.h"
#include "BenchSupport.h"

#include "addresses/address/AD_AddressList.h"
#include "archive/documents/DK_DocumentList.h"
#include "core/services/LoginService.h"
#include "core/settings/Global_Settings.h"
#include "core/util/IBConnector.h"
#include "core/util/Tenant.h"
#include "data/connection/Global_DBFunctions.h"
#include "data/rights/DB_UserRights.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/ib/IBDatabase.h"
#include "platform/ib/IBQuery.h"
#include "platform/ib/IBSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

const char* const TitleWords[] = {"Angebot", "Rechnung", "Vertrag", "Protokoll", "Lieferschein", "Handbuch",
                                  "Präsentation", "Bericht", "Notiz", "Skizze", "Kalkulation", "Brief"};
const char* const Keywords[] = {"Kunde", "Einkauf", "Vertrieb", "Technik", "Projekt", "Messe", "Intern", "Archiv"};
const char* const Kinds[] = {"FIL", "FIL", "FIL", "FIL", "FIL", "LNK", "LNK", "WEB", "INF", "INF"};
const char* const Extensions[] = {".PDF", ".DOCX", ".XLSX", ".EML", ".JPG", ".TXT"};
const char* const References[] = {"ALL", "ALL", "ADR", "ADR", "PRJ", "KAM", "ART", "FAK"};

template <size_t N>
QString PickOne(const char* const (&list)[N], std::mt19937& rng)
{
    return QString::fromUtf8(list[rng() % N]);
}

// The documents of tenant 1, then as many addresses.
int Generate(const QString& file, int rows)
{
    BenchSession s(file);
    IBTransaction* tr = s.Tr.get();
    QElapsedTimer timer;
    timer.start();
    IBSQL insert(tr);
    insert.SetSQL(QStringLiteral(
        "insert into T_DK00001 (MANDAT, DOKNUM, DOKTYP, DOKTXT, DOKDAT, PRIORI, KEY_01, KEY_02, FILNAM, FILEXT, "
        "FILSIZ, LNKNAM, LNKDIR, LNKEXT, WEBNAM, INFTXT, BEWERT, REFTYP, REFNUM) values (1, :DOKNUM, :DOKTYP, "
        ":DOKTXT, :DOKDAT, :PRIORI, :KEY_01, :KEY_02, :FILNAM, :FILEXT, :FILSIZ, :LNKNAM, :LNKDIR, :LNKEXT, "
        ":WEBNAM, :INFTXT, :BEWERT, :REFTYP, :REFNUM)"));
    insert.Prepare();
    std::mt19937 rng(20261214);
    const QDate first(2015, 1, 1);
    for (int n = 1; n <= rows; ++n) {
        const QString kind = PickOne(Kinds, rng);
        const QString title = rng() % 20000 == 0 ? QStringLiteral("Zwirbel %1").arg(n)
                                                 : PickOne(TitleWords, rng) + QLatin1Char(' ') + QString::number(n);
        const QString ext = PickOne(Extensions, rng);
        const QString name = title.toLower().replace(QLatin1Char(' '), QLatin1Char('_')) + ext.toLower();
        const auto set = [&insert](const char* column, const QVariant& value) {
            insert.SetParam(QLatin1String(column), value);
        };
        set("DOKNUM", n);
        set("DOKTYP", kind);
        set("DOKTXT", title);
        set("DOKDAT", first.addDays(int(rng() % 4380)));
        set("PRIORI", int(rng() % 5) - 2);
        set("KEY_01", PickOne(Keywords, rng));
        set("KEY_02", rng() % 3 == 0 ? PickOne(Keywords, rng) : QString());
        const bool file = kind == QLatin1String("FIL");
        const bool link = kind == QLatin1String("LNK");
        set("FILNAM", file ? QVariant(name) : QVariant());
        set("FILEXT", file ? QVariant(ext) : QVariant());
        set("FILSIZ", file ? QVariant(int(rng() % 5000)) : QVariant());
        set("LNKNAM", link ? QVariant(name) : QVariant());
        set("LNKDIR", link ? QVariant(QStringLiteral("/srv/ablage/%1").arg(rng() % 100)) : QVariant());
        set("LNKEXT", link ? QVariant(ext) : QVariant());
        set("WEBNAM", kind == QLatin1String("WEB") ? QVariant(QStringLiteral("https://www.firma%1.de/").arg(n))
                                                   : QVariant());
        set("INFTXT", kind == QLatin1String("INF") ? QVariant(QString::fromUtf8(BenchWords(rng, 2000)))
                                                   : QVariant());
        set("BEWERT", int(rng() % 6));
        const QString reference = PickOne(References, rng);
        set("REFTYP", reference);
        set("REFNUM", reference == QLatin1String("ALL") ? -1 : int(1 + rng() % 1000));
        insert.ExecQuery();
        if (n % 5000 == 0)
            tr->CommitRetaining();
    }
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " documents inserted in " << timer.elapsed() << " ms\n";
    timer.restart();
    tr->StartTransaction();
    BenchInsertAddresses(tr, 1, rows);
    tr->Commit();
    QTextStream(stdout) << "    " << rows << " addresses inserted in " << timer.elapsed() << " ms\n";
    return 0;
}

// The document list reading every column of its table.
class TEveryColumnList : public TDK_DocumentList_Form {
protected:
    QStringList ListReadColumns() const override { return {}; }
};

// Shows what the window shows now: pending events run, the grid painted
// (once).
void FirstScreen(TGrid* grid) { BenchFirstScreen(grid); }

// The database's own time for the statements of the window's table.
qint64 DatabaseTime(IBTable* table)
{
    return DatabaseTime(MainConnector.Transaction, table->SelectSQL(), table->RecordCount(), MainConnector.MaxRecords,
                        table->FilterParams);
}

// A figure of the window and the statement its table opened with, the
// parameters written into it, for isql-fb.
struct TStatement {
    QString Name;
    QString Select;
    TFigure Figure;
    int Asked = 0; // the rows the window asked for as the table opened
    QList<TParam> Params;
    TInTurn FirstScreen; // in turn with the first rows the window asked for
    TInTurn Settled;     // in turn with the capped count and those rows
};

// The rows the table asked for as it opened: a result of fewer rows was
// searched through to its end.
int RowsAskedAtOpen(IBTable* table) { return table->OpenFetchCount > 0 ? table->OpenFetchCount : table->FetchBlock; }
int RowsAsked(IBTable* table) { return std::max(table->RecordCount(), RowsAskedAtOpen(table)); }

// Opens a window repetitions + 1 times (the first one cold), each until its
// first screen shows.
template <class Form, class Table>
TFigure TimeOpening(int repetitions, qint64* cold, Table table, TStatement* statement = nullptr)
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
            f.Database = DatabaseTime(table(window));
            f.MemoryKB = ResidentKB();
            if (statement) {
                statement->Select = table(window)->SelectSQL();
                statement->Params = table(window)->FilterParams;
                statement->Asked = RowsAsked(table(window));
            }
        }
        delete window;
    }
    return f;
}

TFigure TimeSearch(TDK_DocumentList_Form* list, const QString& text, int repetitions, QList<TStatement>* statements)
{
    TFigure f;
    for (int i = 0; i < repetitions; ++i) {
        list->EditSearch->clear();
        list->LoadDocumentList();
        f.Times << Time([&] {
            list->EditSearch->setText(text);
            list->LoadDocumentList();
            FirstScreen(list->Grid1);
        });
        f.Rows = list->T_DK00001->RecordCount();
        f.Mode = GridModeText(list->Grid1);
    }
    f.Database = DatabaseTime(list->T_DK00001);
    f.MemoryKB = ResidentKB();
    statements->append({QStringLiteral("search \"") + text + QLatin1Char('"'), list->T_DK00001->SelectSQL(), f,
                        RowsAsked(list->T_DK00001), list->T_DK00001->FilterParams});
    return f;
}

// The first screen of a search in turn with the first rows the window
// asked for, straight through the client library (warm); then the search
// until the list has settled (its count come, a small result fetched whole
// and arranged, the footer's count shown) in turn with the capped count
// and those rows.
void TimeSearchInTurn(TDK_DocumentList_Form* list, const QString& text, int repetitions, TStatement& st)
{
    const auto search = [&](bool settle) {
        list->EditSearch->clear();
        list->LoadDocumentList();
        if (settle)
            WaitSettled(list->Grid1View);
        return Time([&] {
            list->EditSearch->setText(text);
            list->LoadDocumentList();
            if (settle)
                WaitSettled(list->Grid1View);
            else
                FirstScreen(list->Grid1);
        });
    };
    const auto rows = [&] { return FirstRowsTime(MainConnector.Transaction, st.Select, st.Asked, st.Params); };
    st.FirstScreen = InTurn(repetitions, [&] { return search(false); }, rows);
    st.Settled = InTurn(repetitions, [&] { return search(true); }, [&] {
        return CappedCountTime(MainConnector.Transaction, st.Select, MainConnector.MaxRecords, st.Params) + rows();
    });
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
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int repetitions = std::max(1, argc > 2 ? QByteArray(argv[2]).toInt() : 5);
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = BenchDatabase(dir, rows, out, keep);
    if (file.isEmpty())
        return 1;

    auto db = BenchConnect(file);
    IBTransaction tr;
    tr.SetDefaultDatabase(db.get());
    tr.StartTransaction();
    BenchBindProgram(db.get(), &tr);
    SettingAutoUpdateDK_DocumentList = true;
    SettingAutoUpdateAD_AddressList = true;

    const auto documents = [](TDK_DocumentList_Form* w) { return w->T_DK00001; };
    qint64 cold = -1;
    QList<TStatement> statements;
    TStatement opening{QStringLiteral("opening")};
    opening.Figure = TimeOpening<TDK_DocumentList_Form>(repetitions, &cold, documents, &opening);
    out << "(a) opening the document list: first time " << cold << " ms; " << Summary(opening.Figure) << "\n";
    out.flush();
    // The window opened until its first screen is painted; without reading
    // its list when the automatic update is off.
    const auto openWindow = [](bool read) {
        SettingAutoUpdateDK_DocumentList = read;
        TDK_DocumentList_Form* window = nullptr;
        const qint64 t = Time([&] {
            window = new TDK_DocumentList_Form();
            window->resize(1400, 900);
            window->show();
            FirstScreen(window->Grid1);
        });
        delete window;
        SettingAutoUpdateDK_DocumentList = true;
        return t;
    };
    // The same in turn with the first rows it asked for.
    opening.FirstScreen = InTurn(
        repetitions, [&] { return openWindow(true); },
        [&] { return FirstRowsTime(MainConnector.Transaction, opening.Select, opening.Asked, opening.Params); });
    out << "    first screen / the first " << opening.Asked << " rows of its select (in turn, load " << BenchLoad()
        << "): " << RatioText(opening.FirstScreen) << "\n";
    // Where the first screen goes: the same window built and painted
    // without reading its list, in turn with the opening that reads it.
    const TInTurn built = InTurn(repetitions, [&] { return openWindow(true); }, [&] { return openWindow(false); });
    out << "    first screen / the same window built and painted without reading its list (in turn, load "
        << BenchLoad() << "): " << RatioText(built) << "\n";
    statements.append(opening);
    const TFigure every = TimeOpening<TEveryColumnList>(repetitions, &cold, documents);
    out << "(b) the same list reading every column: first time " << cold << " ms; " << Summary(every) << "\n";
    out.flush();
    const TFigure addresses = TimeOpening<TAD_AddressList_Form>(
        repetitions, &cold, [](TAD_AddressList_Form* w) { return w->T_AD00001; });
    out << "(c) opening the address list over as many addresses: first time " << cold << " ms; "
        << Summary(addresses) << "\n";
    out.flush();

    auto* list = new TDK_DocumentList_Form();
    list->resize(1400, 900);
    list->show();
    FirstScreen(list->Grid1);
    for (const auto& [label, text] : {std::pair{"(d) search \"angebot\" (many matches): ", "angebot"},
                                      std::pair{"(e) search \"zwirbel\" (few matches): ", "zwirbel"},
                                      std::pair{"(f) search \"kunde\" (a keyword): ", "kunde"}}) {
        out << label << Summary(TimeSearch(list, QLatin1String(text), repetitions, &statements)) << "\n";
        TStatement& st = statements.last();
        TimeSearchInTurn(list, QLatin1String(text), repetitions, st);
        out << "      first screen / the first " << st.Asked << " rows (in turn, load " << BenchLoad()
            << "): " << RatioText(st.FirstScreen) << "\n"
            << "      settled / capped count and those rows: " << RatioText(st.Settled) << "\n";
        out.flush();
    }
    list->EditSearch->clear();
    list->LoadDocumentList();
    out << "    columns read by the list: " << list->T_DK00001->SelectColumns.join(QStringLiteral(", ")) << "\n";
    delete list;

    BenchUnbindProgram();
    tr.Commit();
    db->Close();
    out << "(g) each beside the statements it ran, straight through the client library in the same process, warm,\n"
           "    in turn with it (the first rows the window asked for fetched; for the settled list the capped count\n"
           "    that decides the grid mode and those rows):\n";
    for (const TStatement& st : statements) {
        out << "    " << st.Name << ": first screen " << RatioText(st.FirstScreen);
        if (!st.Settled.Program.isEmpty())
            out << "; settled " << RatioText(st.Settled);
        out << "\n";
    }
    return 0;
}
