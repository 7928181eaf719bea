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
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_spreadsheet
//   taskset -c 2-7 build-rel/bench/bench_spreadsheet [runs] [editor]   (default 3 runs;
//   "editor": only the editor's figures)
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
                                   {QStringLiteral("editor: type a value with 1 000 dependents, Enter, paint (median of 10)"), {}}};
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
