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
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_spreadsheet
//   taskset -c 2-7 build-rel/bench/bench_spreadsheet [runs]   (default 3)
// Each figure is the median of the runs, beside the best.
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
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
                                   {QStringLiteral("edit top of a chain of 100 000"), {}}};
    const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
    for (int run = 0; run < runs; ++run) {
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
    }
    out << "figure; median ms; best ms (" << runs << " runs)\n";
    for (const Figure& f : figures) {
        if (f.Ms.empty()) {
            out << f.Name << "; not measured (soffice not installed)\n";
            continue;
        }
        out << f.Name << "; " << QString::number(Median(f.Ms), 'f', 2) << "; "
            << QString::number(*std::min_element(f.Ms.begin(), f.Ms.end()), 'f', 2) << "\n";
    }
    out << "file size: " << QFileInfo(file).size() / 1024 << " KB\n";
    return 0;
}
