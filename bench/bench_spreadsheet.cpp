// The workbook and its formula engine over 100 000 formula cells: a chain
// (A2 = A1 + 1, ...) and sums of ten-cell ranges beside it (B = SUM(A..:A..)),
// 50 000 of each. Measured: building the workbook through the cell texts,
// a full recalculation, saving and loading the .xlsx file; and one edit at
// the bottom of a chain of 10 000 and of 100 000 cells (the cost of an edit
// must not grow with the workbook), with an edit at the top of the chains
// (everything recalculates) for comparison. When LibreOffice is installed
// (scripts/setup.sh --bench), `soffice --headless --convert-to xlsx` of the
// same file runs in the same process's turn as the reference for load and
// save.
//
//
// The editor (offscreen) over a workbook of 100 000 filled cells (10 columns
// of 10 000 rows, numbers and formulas; 1 000 formulas depend on A1):
// the first screen (editor made, workbook loaded from its stream, first
// paint), a page of scrolling down (scroll and paint), and a value typed
// into A1 and committed with Enter until the grid is painted with the
// 1 000 dependents recalculated. Fluid means: the first screen under
// 500 ms, a scrolled page and a typed value each well inside the 30 ms
// between two keys of a key repeat.
//
// Running totals (Dn = SUM($C$1:Cn)) of 100 000 rows: built with their
// values, saved and loaded as .xlsx beside LibreOffice's load of the same
// file in a running office (python3-uno), an edit nothing reads and one
// that one total over 100 000 cells reads; and an edit of A1 beside 9 000
// formulas over C1:C300000 that do not read it. Loading stays within twice
// LibreOffice's load, an unrelated edit under 1 ms. "scale" gives building,
// saving, loading and an unrelated edit at 10 000 to 100 000 rows.
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_spreadsheet
//   taskset -c 2-7 build-rel/bench/bench_spreadsheet [runs] [editor|scale]   (default 3 runs;
//   "editor": only the editor's figures; "scale": running totals as they grow)
// Each figure is the median of the runs, beside the best.
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"
#include "archive/spreadsheetui/SpreadSheetBookView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

using namespace Sheet;

namespace {

// Chain of `chain` cells in column A; sums of ten-cell ranges in column B for
// `sums` rows.
void Build(TWorkbook& book, int chain, int sums)
{
    book.BeginLoad();
    book.SetCellText(0, 0, 0, QStringLiteral("1"));
    for (int r = 1; r < chain; ++r)
        book.SetCellText(0, r, 0, QStringLiteral("=A%1+1").arg(r));
    for (int r = 0; r < sums; ++r)
        book.SetCellText(0, r, 1, QStringLiteral("=SUM(A%1:A%2)").arg(std::max(1, r - 8)).arg(r + 1));
    book.EndLoad();
}

// Running totals: C1:Cn numbers, Dn = SUM($C$1:Cn), each with its value (as
// a file brings it); the values of C add to total.
void BuildRunningTotals(TWorkbook& book, int rows)
{
    book.BeginLoad();
    double total = 0;
    for (int r = 0; r < rows; ++r) {
        const double v = (r % 100) + 0.25;
        total += v;
        book.SetCellValue(0, r, 2, TValue::FromNumber(v));
        book.SetCellFormula(0, r, 3, QStringLiteral("SUM($C$1:C%1)").arg(r + 1), TDialect::File, TValue::FromNumber(total));
    }
    book.EndLoad(true);
}

// 300 000 numbers in C and 9 000 formulas over all of them in E, none of
// which reads A1.
void BuildLargeRanges(TWorkbook& book)
{
    book.BeginLoad();
    double total = 0;
    for (int r = 0; r < 300000; ++r) {
        book.SetCellValue(0, r, 2, TValue::FromNumber(r % 7));
        total += r % 7;
    }
    for (int r = 0; r < 9000; ++r)
        book.SetCellFormula(0, r, 4, QStringLiteral("SUM($C$1:$C$300000)+%1").arg(r), TDialect::File,
                            TValue::FromNumber(total + r));
    book.EndLoad(true);
}

struct Figure {
    QString Name;
    std::vector<double> Ms;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Time(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// 100 000 filled cells: columns A to J of 10 000 rows; A and B numbers,
// C = A + B, D = C * 2, E to J numbers and texts; K1:K1000 depend on A1.
QByteArray EditorWorkbook()
{
    TcxSpreadSheetBook book;
    TWorkbook& b = *book.Book();
    b.BeginLoad();
    for (int r = 0; r < 10000; ++r) {
        b.SetCellText(0, r, 0, QString::number(r + 1));
        b.SetCellText(0, r, 1, QString::number((r % 97) + 0.5, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
        b.SetCellText(0, r, 2, QStringLiteral("=A%1+B%1").arg(r + 1));
        b.SetCellText(0, r, 3, QStringLiteral("=C%1*2").arg(r + 1));
        for (int c = 4; c < 10; ++c)
            b.SetCellText(0, r, c, c % 2 ? QStringLiteral("Posten %1").arg(r) : QString::number(r * c));
    }
    for (int r = 0; r < 1000; ++r)
        b.SetCellText(0, r, 10, QStringLiteral("=$A$1*%1").arg(r + 1));
    b.EndLoad();
    return book.SaveToStream();
}

// Paints the grid now, as the next frame would.
void Paint(TGlobal_SpreadSheetEdit_Form& editor)
{
    QApplication::processEvents();
    editor.SpreadSheetView->Grid->viewport()->repaint();
}

// The editor's figures, in the order of the table.
void EditorFigures(const QByteArray& stream, std::vector<Figure>& figures, size_t first, QTextStream& out)
{
    std::unique_ptr<TGlobal_SpreadSheetEdit_Form> editor;
    double made = 0, loaded = 0;
    figures[first].Ms.push_back(Time([&] {
        made = Time([&] {
            editor = std::make_unique<TGlobal_SpreadSheetEdit_Form>();
            editor->resize(1280, 800);
        });
        TcxSpreadSheetBook* book = editor->SpreadSheetBook;
        loaded = Time([&] {
            book->BeginUpdate();
            book->LoadFromStream(stream);
            book->SetProtected(true);
            book->EndUpdate();
        });
        book->SetAutoRecalc(true);
        editor->InitParams();
        editor->show();
        Paint(*editor);
    }));
    figures[first + 1].Ms.push_back(made);
    figures[first + 2].Ms.push_back(loaded);
    first += 2;
    QTableView* grid = editor->SpreadSheetView->Grid;
    std::vector<double> scroll;
    for (int page = 0; page < 20; ++page)
        scroll.push_back(Time([&] {
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + grid->verticalScrollBar()->pageStep());
            Paint(*editor);
        }));
    figures[first + 1].Ms.push_back(Median(scroll));
    grid->scrollToTop();
    Paint(*editor);
    std::vector<double> typing;
    for (int key = 0; key < 10; ++key) {
        editor->SpreadSheetView->SelectCells(0, 0, 0, 0);
        editor->SetEditMode(true, false, false);
        editor->EditValue->setText(QString::number(key + 2));
        typing.push_back(Time([&] {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(editor->EditValue, &enter);
            Paint(*editor);
        }));
        if (editor->SpreadSheetBook->Book()->Value(0, 999, 10).Number != (key + 2) * 1000)
            out << "dependents not recalculated\n";
    }
    figures[first + 2].Ms.push_back(Median(typing));
}

// LibreOffice's load of files in one running office (through its Python
// bridge, python3-uno): for each file a line with its name and the
// milliseconds of each of `runs` loads, the first one warming up.
const char* kLibreOfficeLoad = R"py(
import os, subprocess, sys, time, uno
from com.sun.star.beans import PropertyValue
profile, runs, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                           "-env:UserInstallation=file://" + profile, "--accept=pipe,name=kcbench;urp;"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for attempt in range(600):
    try:
        ctx = resolver.resolve("uno:pipe,name=kcbench;urp;StarOffice.ComponentContext")
        break
    except Exception:
        time.sleep(0.5)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
hidden = PropertyValue(); hidden.Name = "Hidden"; hidden.Value = True
for f in files:
    url = uno.systemPathToFileUrl(os.path.abspath(f))
    ms = []
    for r in range(runs):
        t = time.perf_counter(); c = time.process_time()
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (hidden,))
        ms.append((time.perf_counter() - t) * 1000)
        doc.close(True)
    print(f, " ".join("%.1f" % m for m in ms), flush=True)
try:
    desktop.terminate()
except Exception:
    pass
office.wait(timeout=60)
)py";

// The loads of the file by LibreOffice (ms, the first left out); empty when
// LibreOffice or its Python bridge is missing.
std::vector<double> LibreOfficeLoads(const QTemporaryDir& dir, const QString& file, int runs)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kLibreOfficeLoad),
                                                      dir.filePath(QStringLiteral("lo-profile")), QString::number(runs + 1), file});
    python.waitForFinished(900000);
    std::vector<double> ms;
    const QStringList words = QString::fromUtf8(python.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    for (qsizetype i = 2; i < words.size(); ++i)
        ms.push_back(words[i].toDouble());
    return ms;
}

// Median of n edits.
double EditMedian(int n, const std::function<void(int)>& edit)
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i)
        ms.push_back(Time([&] { edit(i); }));
    return Median(ms);
}

// 100 000 running totals (beside LibreOffice's load of the same file) and
// 9 000 formulas over a range of 300 000 cells.
void RunningTotals(std::vector<Figure>& figures, size_t first, const QTemporaryDir& dir, const QString& soffice, int run,
                   QTextStream& out)
{
    const QString file = dir.filePath(QStringLiteral("totals.xlsx"));
    {
        TWorkbook book;
        figures[first].Ms.push_back(Time([&] { BuildRunningTotals(book, 100000); }));
        figures[first + 1].Ms.push_back(Time([&] { SaveXlsx(book, file); }));
    }
    TWorkbook loaded;
    figures[first + 2].Ms.push_back(Time([&] { LoadXlsx(loaded, file); }));
    double total = 0;
    for (int r = 0; r < 100000; ++r)
        total += (r % 100) + 0.25;
    if (loaded.Value(0, 99999, 3).Number != total)
        out << "wrong running total after loading\n";
    if (!soffice.isEmpty() && run == 0)
        figures[first + 3].Ms = LibreOfficeLoads(dir, file, 3);
    figures[first + 4].Ms.push_back(
        EditMedian(20, [&](int i) { loaded.SetCellText(0, 0, 0, QString::number(i)); }));
    figures[first + 5].Ms.push_back(
        EditMedian(20, [&](int i) { loaded.SetCellText(0, 99999, 2, QString::number(i)); }));
    if (loaded.Value(0, 99999, 3).Number != total - 99.25 + 19)
        out << "wrong running total after the edits\n";
    TWorkbook ranges;
    BuildLargeRanges(ranges);
    figures[first + 6].Ms.push_back(EditMedian(20, [&](int i) { ranges.SetCellText(0, 0, 0, QString::number(i)); }));
}

// The cost of running totals as they grow: building, saving, loading and
// an edit of the first value (every total recalculates) or of a cell that
// nothing reads, at 10 000 to 100 000 rows; near-linear where the index of
// ranges grows with the formulas.
void ScaleFigures(QTextStream& out)
{
    QTemporaryDir dir;
    out << "rows; build ms; save ms; load ms; unrelated edit ms\n";
    for (int rows : {10000, 20000, 40000, 100000}) {
        const QString file = dir.filePath(QStringLiteral("totals%1.xlsx").arg(rows));
        double build = 0, save = 0;
        {
            TWorkbook book;
            build = Time([&] { BuildRunningTotals(book, rows); });
            save = Time([&] { SaveXlsx(book, file); });
        }
        TWorkbook loaded;
        const double load = Time([&] { LoadXlsx(loaded, file); });
        const double edit = EditMedian(20, [&](int i) { loaded.SetCellText(0, 0, 0, QString::number(i)); });
        out << rows << "; " << QString::number(build, 'f', 1) << "; " << QString::number(save, 'f', 1) << "; "
            << QString::number(load, 'f', 1) << "; " << QString::number(edit, 'f', 3) << "\n";
        out.flush();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TGlobal_SpreadSheet_Form service;
    Global_SpreadSheet_Form = &service;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool editorOnly = argc > 2 && QByteArray(argv[2]) == "editor";
    if (argc > 2 && QByteArray(argv[2]) == "scale") {
        QTextStream out(stdout);
        ScaleFigures(out);
        return 0;
    }
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    std::vector<Figure> figures = {{QStringLiteral("build 100 000 formula cells"), {}},
                                   {QStringLiteral("full recalculation"), {}},
                                   {QStringLiteral("save .xlsx"), {}},
                                   {QStringLiteral("load .xlsx"), {}},
                                   {QStringLiteral("soffice --convert-to xlsx (load + save)"), {}},
                                   {QStringLiteral("edit bottom of a chain of 10 000"), {}},
                                   {QStringLiteral("edit bottom of a chain of 100 000"), {}},
                                   {QStringLiteral("edit top of a chain of 10 000"), {}},
                                   {QStringLiteral("edit top of a chain of 100 000"), {}},
                                   {QStringLiteral("editor: first screen of 100 000 filled cells (load + paint)"), {}},
                                   {QStringLiteral("editor: of it, making the editor"), {}},
                                   {QStringLiteral("editor: of it, loading the workbook stream"), {}},
                                   {QStringLiteral("editor: scroll one page and paint (median of 20)"), {}},
                                   {QStringLiteral("editor: type a value with 1 000 dependents, Enter, paint (median of 10)"), {}},
                                   {QStringLiteral("running totals 100 000: build with their values"), {}},
                                   {QStringLiteral("running totals 100 000: save .xlsx"), {}},
                                   {QStringLiteral("running totals 100 000: load .xlsx"), {}},
                                   {QStringLiteral("running totals 100 000: LibreOffice's load of the same file (in a running office)"), {}},
                                   {QStringLiteral("running totals 100 000: edit a cell nothing reads (median of 20)"), {}},
                                   {QStringLiteral("running totals 100 000: edit C100000, one total over 100 000 cells (median of 20)"), {}},
                                   {QStringLiteral("9 000 formulas over C1:C300000: edit A1 (median of 20)"), {}}};
    const QByteArray editorStream = EditorWorkbook();
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    for (int run = 0; run < runs; ++run) {
        if (editorOnly) {
            EditorFigures(editorStream, figures, 9, out);
            continue;
        }
        {
            TWorkbook book;
            figures[0].Ms.push_back(Time([&] { Build(book, 50000, 50000); }));
            figures[1].Ms.push_back(Time([&] { book.Recalculate(); }));
            if (book.Value(0, 49999, 0).Number != 50000)
                out << "wrong value at the end of the chain\n";
            figures[2].Ms.push_back(Time([&] { SaveXlsx(book, file); }));
            TWorkbook loaded;
            figures[3].Ms.push_back(Time([&] { LoadXlsx(loaded, file); }));
            if (loaded.Value(0, 49999, 1).Number != book.Value(0, 49999, 1).Number)
                out << "loaded workbook computes differently\n";
        }
        if (!soffice.isEmpty()) {
            const QString outDir = dir.filePath(QStringLiteral("lo%1").arg(run));
            figures[4].Ms.push_back(Time([&] {
                QProcess p;
                p.start(soffice, {QStringLiteral("--headless"),
                                  QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), outDir, file});
                p.waitForFinished(600000);
            }));
        }
        for (int size : {10000, 100000}) {
            TWorkbook book;
            Build(book, size, 0);
            const int bottom = size == 10000 ? 5 : 6, top = size == 10000 ? 7 : 8;
            figures[size_t(bottom)].Ms.push_back(
                Time([&] { book.SetCellText(0, size - 1, 0, QStringLiteral("=A%1+2").arg(size - 1)); }));
            figures[size_t(top)].Ms.push_back(Time([&] { book.SetCellText(0, 0, 0, QStringLiteral("2")); }));
            if (book.Value(0, size - 1, 0).Number != size + 2)
                out << "wrong value after the edits\n";
        }
        EditorFigures(editorStream, figures, 9, out);
        RunningTotals(figures, 14, dir, soffice, run, out);
    }
    out << "figure; median ms; best ms (" << runs << " runs)\n";
    for (const Figure& f : figures) {
        if (f.Ms.empty()) {
            out << f.Name << (editorOnly ? "; not measured\n" : "; not measured (soffice not installed)\n");
            continue;
        }
        out << f.Name << "; " << QString::number(Median(f.Ms), 'f', 2) << "; "
            << QString::number(*std::min_element(f.Ms.begin(), f.Ms.end()), 'f', 2) << "\n";
    }
    out << "file size: " << QFileInfo(file).size() / 1024 << " KB\n";
    return 0;
}
