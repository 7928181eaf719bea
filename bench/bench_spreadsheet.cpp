// The workbook and its formula engine, each figure beside LibreOffice Calc
// doing the same work in the same run, in one running office driven through
// its Python bridge (python3-uno; scripts/setup.sh --bench installs both), so
// that the office's start counts in none of its figures. Loads compare first
// with first and second with second: our first load in a process of its own
// (this program again, "load <file>") beside the office's first load in an
// office started fresh for it (its start not counted), and our second load
// of the file in that process (the first workbook closed) beside the second
// load in the running office. Goal for loads: within 1.5 times LibreOffice's.
// The office's edits and recalculations are timed inside its own process, by
// a Python macro of its profile that the driver runs through the office's
// script provider (libreoffice-script-provider-python): the edit typed into
// the cell, every formula it changes computed (calculate()), the cell read
// back. Timed from the driver over the bridge, each edit had carried 6.7 to
// 7.5 ms of round trips beside an engine's 0.00 to 0.17 ms.
//
// Loads, last measured (Release, 8 shared cores, this program and its
// offices on 3 of them, median of 5 runs, load 1.4 to 1.8), ours beside
// LibreOffice's, first / second:
//   100 000 formula cells      485 / 439 ms beside   934 / 443 ms (0.52x / 0.99x)
//   running totals 100 000     752 / 588 ms beside 1 294 / 615 ms (0.58x / 0.96x)
//   chain, no stored values    777 / 643 ms beside 1 151 / 719 ms (0.67x / 0.90x)
//   chain, LibreOffice's save  694 / 622 ms beside 1 313 / 827 ms (0.53x / 0.75x)
// A round of 3 runs at load 5 to 8.6: 0.51x-0.64x first, 0.61x-1.17x second.
// The code before these loads (same comparison, 3 runs, load 2.4 to 2.6):
// first 592 / 987 / 909 / 952 ms (0.62x-0.84x), second 282 / 546 / 498 /
// 530 ms (0.60x-0.90x); its 1.15x-3.19x had set our fresh process against
// the office's second load. Our loads alone, 5 each in turn with the code
// before (load 2.2): first loads 10 to 35 % faster (517 / 784 / 788 / 676
// ms beside 763 / 874 / 1 167 / 1 046), second loads of the formula cells
// and the running totals 27 % slower (400 / 572 ms beside 315 / 449), of
// the chains 3 to 5 % faster; `perf record -g` of a load shows the index of
// ranges (TDependents::Add) and the table of cells on top.
//
// - 100 000 formula cells: a chain (A2 = A1 + 1, ...) and sums of ten-cell
//   ranges beside it (B = SUM(A..:A..)), 50 000 of each: built through the
//   cell texts, recalculated in full, saved and loaded as .xlsx; one edit at
//   the bottom and at the top of chains of 10 000 and 100 000 cells.
// - The editor (offscreen) over a workbook of 100 000 filled cells (10 columns
//   of 10 000 rows, numbers and formulas; 1 000 formulas depend on A1): the
//   first screen (editor made, workbook loaded from its stream, first paint),
//   a page of scrolling down (scroll and paint), and a value typed into A1
//   and committed with Enter until the grid is painted with the 1 000
//   dependents recalculated. Fluid means: the first screen under 500 ms, a
//   scrolled page and a typed value each inside the 30 ms between two keys of
//   a key repeat.
// - Running totals (Dn = SUM($C$1:Cn)) of 100 000 rows: built with their
//   values, saved and loaded; an edit nothing reads, an edit of C100000 that
//   one total reads, an edit of C1 that every total reads (LibreOffice: the
//   same edit and all totals read back), a full recalculation; and an edit of
//   A1 beside 9 000 formulas over C1:C300000 that do not read it.
// - A chain Bn = B(n-1) + An of 100 000 rows loaded from a file without
//   stored values and from LibreOffice's own save of it (with values).
// - The export of a calculation of 100 000 rows of an offer's items (eight
//   columns, three of them formulas): "Exportieren" of the editor's menu in
//   a process of its own, from the entry to the file written (its file
//   dialog answered as it opens), beside LibreOffice's store of the same
//   workbook as .xlsx in an office started fresh for it; the first and the
//   second of each, a load and the first export beside a load and the first
//   store (a conversion), and the peak resident size of our process beside
//   the office's (soffice.bin, VmHWM). Goal: within 1.5 times LibreOffice's
//   in time and memory.
//   Last measured (Release, 8 shared cores, load 12, 3 runs, the code before
//   run just before it): "Exportieren" 1 618 / 1 387 ms (first / second)
//   beside LibreOffice's store 7 762 / 4 964 ms (0.21x / 0.28x), the process
//   at its peak 208 MB beside the office's 442 MB (0.47x). The code before:
//   17 648 / 15 770 ms beside 7 634 / 4 940 ms (2.31x / 3.19x), 845 MB
//   beside 445 MB (1.90x): libxlsxwriter held every cell in its tables, the
//   sheet's part was read back as one tree to give logical values and
//   errors their types and numbers their 17th digit, the export copied the
//   workbook, and libzip compressed the part at its highest level (4 of the
//   5 s left after the rest).
// Goals: each figure within twice LibreOffice's; an unrelated edit under 1 ms;
// "scale" gives building, saving, loading and an unrelated edit of running
// totals at 10 000 to 100 000 rows.
//
// Build and run:
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKC_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   ninja -C build-rel bench_spreadsheet
//   taskset -c 2-7 build-rel/bench/bench_spreadsheet [runs] [all|editor|loads|scale|recalc|window|export] [rows]
//   (default 3 runs, all figures, 100 000 rows: the workbooks' size, at
//   least 10 000; "editor": only the editor's figures; "loads": only
//   building, saving and loading the 100 000 formula cells, the running
//   totals and the chain; "export": only the export's figures;
//   "scale": running totals as they grow; "recalc": only our full
//   recalculations of the 100 000 formula cells and the running totals, with
//   their processor time, without the office, for a profiler such as
//   `perf record -g`; KC_BENCH_KEEP set: the files stay for a profiler)
// Each figure is the median of the runs, beside the best, the reference's
// median, the ratio of the two medians and the machine's load (the first
// figure of /proc/loadavg, median over the runs) when it was taken.
//
// Full recalculation, last measured (Release, 8 shared cores, load 7 to 14,
// four rounds run in turn with the code before): the 100 000 formula cells
// 117-168 ms beside LibreOffice's 100-168 ms (0.84x-1.17x; before 226-468 ms,
// 1.11x-2.25x), the running totals 104-136 ms beside 800-1 350 ms (before
// 183-291 ms). The time went to finding each formula cell's readers (a map
// node allocated per cell, every block shape of the index asked for every
// cell), a heap over all cells, and each cell looked up again to compute it;
// now the cells are found once and kept by pointer, listed in one
// open-addressed table, walked in row order (a heap only for those that
// become ready behind the walk), and a shape's bounds spare the lookups of
// cells far from its ranges. What is left: computing the formulas (a hash
// lookup per reference read, SUM's column totals kept in a map per top), the
// index lookups of cells that ranges do cover, the fresh memory of the
// recalculation's lists ("recalc" with `perf record -g` shows it).
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "archive/calculations/KA_CalculationEdit.h"
#include "archive/spreadsheet/SpreadSheetBook.h"
#include "archive/spreadsheet/Workbook.h"
#include "archive/spreadsheet/WorkbookFile.h"
#include "archive/spreadsheetui/Global_SpreadSheet.h"
#include "archive/spreadsheetui/Global_SpreadSheetEdit.h"
#include "archive/spreadsheetui/SpreadSheetBookView.h"
#include "archive/spreadsheetui/SpreadSheetExportBook.h"
#include "toolkit/print/Global_Export.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAction>
#include <QTimer>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

using namespace Sheet;

namespace {

// The size of the workbooks: formula cells, running totals and chain rows
// (100 000 unless the command line names another, at least 10 000); the
// editor's workbook holds as many filled cells.
int Rows = 100000;

// A count as the figures name it, its thousands apart ("100 000").
QString Count(int n)
{
    QString digits = QString::number(n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits;
}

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
void BuildLargeRanges(TWorkbook& book, int cells, int formulas)
{
    book.BeginLoad();
    double total = 0;
    for (int r = 0; r < cells; ++r) {
        book.SetCellValue(0, r, 2, TValue::FromNumber(r % 7));
        total += r % 7;
    }
    for (int r = 0; r < formulas; ++r)
        book.SetCellFormula(0, r, 4, QStringLiteral("SUM($C$1:$C$%1)+%2").arg(cells).arg(r), TDialect::File,
                            TValue::FromNumber(total + r));
    book.EndLoad(true);
}

// The chain Bn = B(n-1) + An: numbers in A, the chain in B, with values.
void BuildChain(TWorkbook& book, int rows)
{
    book.BeginLoad();
    for (int r = 0; r < rows; ++r) {
        book.SetCellValue(0, r, 0, TValue::FromNumber(r % 10));
        book.SetCellText(0, r, 1, r == 0 ? QStringLiteral("=A1") : QStringLiteral("=B%1+A%2").arg(r).arg(r + 1));
    }
    book.EndLoad();
}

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

// The figures of a run: each a list of times (one per run), the reference's
// times beside it, and the machine's load when it was taken.
class TFigures {
public:
    void Add(const QString& name, double ms, const QString& reference = QString(), double referenceMs = -1)
    {
        TFigure& f = At(name);
        f.Ms.push_back(ms);
        f.Load.push_back(Load());
        if (!reference.isEmpty()) {
            f.Reference = reference;
            if (referenceMs >= 0)
                f.ReferenceMs.push_back(referenceMs);
        }
    }
    void Print(QTextStream& out, int runs) const
    {
        out << "figure; median ms; best ms; reference; reference median ms; ratio; load (" << runs << " runs)\n";
        for (const QString& name : m_order) {
            const TFigure& f = m_figures.at(name);
            out << name << "; " << QString::number(Median(f.Ms), 'f', 2) << "; "
                << QString::number(*std::min_element(f.Ms.begin(), f.Ms.end()), 'f', 2) << "; ";
            if (f.Reference.isEmpty())
                out << "-; -; -";
            else if (f.ReferenceMs.empty())
                out << f.Reference << "; not measured (LibreOffice or python3-uno missing); -";
            else
                out << f.Reference << "; " << QString::number(Median(f.ReferenceMs), 'f', 2) << "; "
                    << QString::number(Median(f.Ms) / Median(f.ReferenceMs), 'f', 2) << "x";
            out << "; " << QString::number(Median(f.Load), 'f', 2) << "\n";
        }
    }

private:
    struct TFigure {
        std::vector<double> Ms, ReferenceMs, Load;
        QString Reference;
    };
    TFigure& At(const QString& name)
    {
        if (!m_figures.count(name))
            m_order << name;
        return m_figures[name];
    }
    static double Load()
    {
        QFile f(QStringLiteral("/proc/loadavg"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    std::map<QString, TFigure> m_figures;
    QStringList m_order;
};

// 100 000 filled cells (Rows): columns A to J of 10 000 rows; A and B
// numbers, C = A + B, D = C * 2, E to J numbers and texts; K1:K1000 depend
// on A1.
QByteArray EditorWorkbook()
{
    TcxSpreadSheetBook book;
    TWorkbook& b = *book.Book();
    b.BeginLoad();
    for (int r = 0; r < Rows / 10; ++r) {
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

// Loads the calculation's stream into the editor's workbook as the
// calculation window does.
void LoadStream(TGlobal_SpreadSheetEdit_Form& editor, const QByteArray& stream)
{
    TcxSpreadSheetBook* book = editor.SpreadSheetBook;
    book->BeginUpdate();
    book->LoadFromStream(stream);
    book->SetProtected(true);
    book->EndUpdate();
}

// What the calculation window does after the load, until the first paint.
void ShowLoaded(TGlobal_SpreadSheetEdit_Form& editor)
{
    editor.SpreadSheetBook->SetAutoRecalc(true);
    editor.InitParams();
    editor.show();
    Paint(editor);
}

// The editor's figures, in the order of the table.
void EditorFigures(const QByteArray& stream, TFigures& figures, QTextStream& out)
{
    std::unique_ptr<TGlobal_SpreadSheetEdit_Form> editor;
    double made = 0, loaded = 0;
    const double first = Time([&] {
        made = Time([&] {
            editor = std::make_unique<TGlobal_SpreadSheetEdit_Form>();
            editor->resize(1280, 800);
        });
        loaded = Time([&] { LoadStream(*editor, stream); });
        ShowLoaded(*editor);
    });
    figures.Add(QStringLiteral("editor: first screen of %1 filled cells (load + paint)").arg(Count(Rows)), first);
    figures.Add(QStringLiteral("editor: of it, making the editor"), made);
    figures.Add(QStringLiteral("editor: of it, loading the workbook stream"), loaded);
    QTableView* grid = editor->SpreadSheetView->Grid;
    std::vector<double> scroll;
    for (int page = 0; page < 20; ++page)
        scroll.push_back(Time([&] {
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + grid->verticalScrollBar()->pageStep());
            Paint(*editor);
        }));
    figures.Add(QStringLiteral("editor: scroll one page and paint (median of 20)"), Median(scroll));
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
    figures.Add(QStringLiteral("editor: type a value with 1 000 dependents, Enter, paint (median of 10)"), Median(typing));
}

// Runs what the event loop would run next: the posted events, among them
// the layouts and the paints of what changed, until nothing is pending.
void Painted()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

// The paint events of the widgets and the layout passes of the windows
// (layout requests handled) while it lives.
class TPaintCount : public QObject {
public:
    // grid: the viewport whose painted area is summed.
    explicit TPaintCount(QWidget* grid) : m_grid(grid) { qApp->installEventFilter(this); }
    ~TPaintCount() override { qApp->removeEventFilter(this); }
    int Paints = 0, Layouts = 0;
    std::map<QString, int> ByClass;
    // The grid's painted area, in percent of its whole.
    double GridPercent() const
    {
        const qint64 whole = qint64(m_grid->width()) * m_grid->height();
        return whole > 0 ? double(m_gridArea) * 100 / double(whole) : 0;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Paints;
            ++ByClass[QString::fromLatin1(object->metaObject()->className())];
            if (object == m_grid)
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                    m_gridArea += qint64(r.width()) * r.height();
        } else if (event->type() == QEvent::LayoutRequest)
            ++Layouts;
        return false;
    }

private:
    QWidget* m_grid;
    qint64 m_gridArea = 0;
};

// The reference of the calculation window: a bare QTableWidget of the same
// cells and size with its own editor (a key starts it, Enter commits), over
// the same workbook and formula engine: a committed value is written into
// the workbook, which recalculates its dependents, and the items the table
// shows are given their new texts.
class TBareSheet : public QWidget {
public:
    explicit TBareSheet(const QByteArray& stream)
    {
        m_book.LoadFromStream(stream);
        m_book.SetAutoRecalc(true);
        Sheet::TWorkbook* b = m_book.Book();
        b->Recalculate();
        auto* layout = new QVBoxLayout(this);
        const int rows = b->ContentRowCount(0), cols = b->ContentColCount(0);
        Table = new QTableWidget(rows + 20, std::max(26, cols + 20), this);
        Table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                               | QAbstractItemView::EditKeyPressed);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (b->Cell(0, r, c))
                    Table->setItem(r, c, new QTableWidgetItem(b->DisplayText(0, r, c)));
        layout->addWidget(Table);
        connect(Table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
            if (m_showing)
                return;
            m_book.Book()->SetCellText(0, item->row(), item->column(), item->text());
            ShowValues();
        });
    }
    QTableWidget* Table = nullptr;
    Sheet::TWorkbook* Book() const { return m_book.Book(); }

private:
    void ShowValues()
    {
        m_showing = true;
        const int top = std::max(0, Table->rowAt(0));
        int bottom = Table->rowAt(Table->viewport()->height());
        if (bottom < 0)
            bottom = Table->rowCount() - 1;
        for (int r = top; r <= bottom; ++r)
            for (int c = 0; c < Table->columnCount(); ++c)
                if (QTableWidgetItem* item = Table->item(r, c))
                    item->setText(m_book.Book()->DisplayText(0, r, c));
        m_showing = false;
    }
    TcxSpreadSheetBook m_book;
    bool m_showing = false;
};

// The calculation window as the program opens it, on a calculation stored
// in a copy of the delivered database: a digit typed into A1 by key (the
// formula bar starts editing with it) and Enter (committed, 1 000
// dependents recalculated, the selection one row down), each until the
// window is painted; in turn with the bare table doing the same. Then what
// one typed value and Enter paint: the share of the grid, the paint events
// by class, the layout requests.
//   bench_spreadsheet [runs] window   (on the display when DISPLAY is set,
//   e.g. Xvfb; otherwise offscreen)
// Last measured (Release, Xvfb, 3 runs each, the code before and this one in
// turn, load 12.6 to 12.9): the typed value and Enter 22.1, 23.4 and 25.1 ms
// beside the bare table's 24.9, 19.8 and 22.0 ms (0.89x to 1.18x); before
// 26.3, 34.8 and 41.6 ms beside 17.1, 20.0 and 21.6 ms (1.54x to 1.93x). The
// grid was painted whole for the typed digit (the item view repaints all of
// it when the formula bar takes the focus) and for Enter (a recalculation
// named the whole sheet, and the workbook control's update repainted the
// grid); now 0.2 % and 6 % of it. The Debug build: 30.0 ms at load 12.5.
// Again on the merged program (5 runs, load 5.6): the digit 8.3 ms, Enter
// 9.6 ms, both 18.2 ms beside the bare table's 17.9 ms (1.01x).
void WindowFigures(const QByteArray& stream, int runs, TFigures& figures, QTextStream& out)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.FB"));
    if (!QFile::copy(QStringLiteral(KC_TEMPLATE_DB), file)) {
        out << "cannot copy the database " << KC_TEMPLATE_DB << "\n";
        return;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    BenchSession session(file);
    BenchBindProgram(session.Db.get(), session.Tr.get());
    int kalnum = -1;
    {
        // Stored as the window stores a calculation.
        TKA_CalculationEdit_Form form;
        if (!form.LoadKALNUM(-1, QStringLiteral("ALL"), -1)) {
            out << "no new calculation could be made\n";
            return;
        }
        Global_SpreadSheetEdit_Form->SpreadSheetBook->LoadFromStream(stream);
        form.BitBtnOK->click();
        kalnum = form.ActiveNumber();
    }
    auto window = std::make_unique<TKA_CalculationEdit_Form>();
    if (!window->LoadKALNUM(kalnum)) {
        out << "calculation " << kalnum << " did not open\n";
        return;
    }
    window->resize(1280, 800);
    TBareSheet bare(stream);
    bare.resize(1280, 800);
    TGlobal_SpreadSheetEdit_Form* editor = Global_SpreadSheetEdit_Form;
    Sheet::TWorkbook* book = editor->SpreadSheetBook->Book();
    const auto key = [](QWidget* w, int k) {
        if (k >= '0' && k <= '9')
            QTest::keyClick(w, char(k));
        else
            QTest::keyClick(w, Qt::Key(k));
    };
    const auto focus = [] { return QApplication::focusWidget(); };
    const auto show = [](QWidget* w, QWidget* other) {
        other->hide();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
        Painted();
        return true;
    };
    int digit = 1;
    bool wrong = false;
    // Ten digits typed into A1 of a table and committed, each timed to its
    // paint: start puts A1 of the table under the focus, right tells whether
    // the value and the selection came out as they should.
    struct TTimes {
        std::vector<double> Typed, Entered, Both;
    };
    const auto tenValues = [&](TTimes& times, const std::function<void()>& start, const std::function<bool()>& right) {
        for (int i = 0; i < 10; ++i, digit = digit % 9 + 1) {
            start();
            Painted();
            times.Typed.push_back(Time([&] {
                key(focus(), '0' + digit);
                Painted();
            }));
            times.Entered.push_back(Time([&] {
                key(focus(), Qt::Key_Return);
                Painted();
            }));
            times.Both.push_back(times.Typed.back() + times.Entered.back());
            wrong = wrong || !right();
        }
    };
    for (int run = 0; run < runs; ++run) {
        TTimes ours, ref;
        if (!show(window.get(), &bare)) {
            out << "the calculation window was not shown\n";
            return;
        }
        tenValues(
            ours,
            [&] {
                editor->SpreadSheetView->SelectCells(0, 0, 0, 0);
                editor->SpreadSheetView->Grid->setFocus();
            },
            [&] {
                return book->Value(0, 999, 10).Number == digit * 1000 && !editor->iIsEditing
                       && editor->SpreadSheetBook->Selection().Top == 1;
            });
        if (!show(&bare, window.get())) {
            out << "the bare table was not shown\n";
            return;
        }
        tenValues(
            ref,
            [&] {
                bare.Table->setCurrentCell(0, 0);
                bare.Table->setFocus();
            },
            [&] { return bare.Book()->Value(0, 999, 10).Number == digit * 1000; });
        const QString reference = QStringLiteral("a bare QTableWidget and the engine");
        figures.Add(QStringLiteral("window: a digit typed into A1, painted (median of 10)"), Median(ours.Typed), reference,
                    Median(ref.Typed));
        figures.Add(QStringLiteral("window: Enter, 1 000 dependents recalculated, painted (median of 10)"),
                    Median(ours.Entered), reference, Median(ref.Entered));
        figures.Add(QStringLiteral("window: the typed value and Enter together (median of 10)"), Median(ours.Both),
                    reference, Median(ref.Both));
    }
    if (wrong)
        out << "a value or the selection was wrong after an Enter\n";
    // What one typed value and Enter paint and lay out.
    show(window.get(), &bare);
    editor->SpreadSheetView->SelectCells(0, 0, 0, 0);
    editor->SpreadSheetView->Grid->setFocus();
    Painted();
    for (const int k : {int('7'), int(Qt::Key_Return)}) {
        TPaintCount count(editor->SpreadSheetView->Grid->viewport());
        key(focus(), k);
        Painted();
        out << (k == '7' ? "the typed digit" : "Enter") << ": " << QString::number(count.GridPercent(), 'f', 1) << " % of the grid painted, "
            << count.Paints << " paint events (";
        QStringList classes;
        for (const auto& [name, n] : count.ByClass)
            classes << QStringLiteral("%1 %2").arg(name).arg(n);
        out << classes.join(QStringLiteral(", ")) << "), " << count.Layouts << " layout requests\n";
    }
    window.reset();
    BenchUnbindProgram();
}

// LibreOffice Calc in one running office, through its Python bridge: one
// command a line on the standard input, one answer a line ("ok" and the
// figures, or "error" and the reason). The office starts once; no figure
// includes its start.
const char* kOfficeDriver = R"py(
MACRO = """
import time
def recalc(doc):
    t = time.perf_counter()
    doc.calculateAll()
    return "%.4f" % ((time.perf_counter() - t) * 1000)
def edit(doc, cell, text, last):
    sheet = doc.Sheets.getByIndex(0)
    t = time.perf_counter()
    sheet.getCellRangeByName(cell).setFormula(text)
    doc.calculate()
    value = sheet.getCellRangeByName(last).getValue()
    ms = (time.perf_counter() - t) * 1000
    return "%.4f %r" % (ms, value)
g_exportedScripts = (recalc, edit)
"""
import os, re, subprocess, sys, time, zipfile, uno
from com.sun.star.beans import PropertyValue
def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p
def url(f):
    return uno.systemPathToFileUrl(os.path.abspath(f))
office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                           "-env:UserInstallation=file://" + sys.argv[1], "--accept=pipe,name=kcbench%d;urp;" % os.getpid()],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
for attempt in range(600):
    try:
        ctx = resolver.resolve("uno:pipe,name=kcbench%d;urp;StarOffice.ComponentContext" % os.getpid())
        break
    except Exception:
        time.sleep(0.5)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
# The edits and recalculations are timed inside the office's own process, by
# a macro of the profile run through the office's script provider: a call
# over the bridge costs milliseconds, the engine's work often less.
macros = os.path.join(sys.argv[1], "user", "Scripts", "python")
os.makedirs(macros, exist_ok=True)
with open(os.path.join(macros, "kcbench.py"), "w") as f:
    f.write(MACRO)
provider = ctx.ServiceManager.createInstanceWithContext(
    "com.sun.star.script.provider.MasterScriptProviderFactory", ctx).createScriptProvider("")
def office_peak_kb():
    # The office's own process (soffice.bin, started for this driver's pipe).
    me = ("kcbench%d" % os.getpid()).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read()
            if b"soffice.bin" not in cmd or me not in cmd:
                continue
            with open("/proc/%s/status" % pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            continue
    return -1
def inside(name, *args):
    script = provider.getScript("vnd.sun.star.script:kcbench.py$%s?language=Python&location=user" % name)
    return script.invoke(args, (), ())[0].split()
print("ok", flush=True)
doc = None
for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    try:
        t = time.perf_counter()
        answer = []
        if w[0] == "quit":
            break
        if w[0] == "load":  # load FILE: the file opened (the one open before closed first)
            if doc is not None:
                doc.close(True); doc = None
            t = time.perf_counter()
            doc = desktop.loadComponentFromURL(url(w[1]), "_blank", 0, (prop("Hidden", True),))
            if doc is None:
                raise ValueError("not loaded: " + w[1])
        elif w[0] == "save":  # save FILE: the open document stored as .xlsx
            doc.storeToURL(url(w[1]), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        elif w[0] == "peak":  # the office's peak resident size so far, in KB
            answer = [str(office_peak_kb())]
        elif w[0] == "recalc":  # every formula computed again, timed inside the office
            print("ok", *inside("recalc", doc), flush=True)
            continue
        elif w[0] == "edit":  # edit CELL TEXT LAST: the text typed into the cell, every formula it
            # changes computed, the value of the cell LAST read back; timed inside the office
            print("ok", *inside("edit", doc, w[1], w[2], w[3]), flush=True)
            continue
        elif w[0] == "strip":  # strip FILE OUT: a copy without the stored values of formulas
            with zipfile.ZipFile(w[1]) as zin, zipfile.ZipFile(w[2], "w", zipfile.ZIP_DEFLATED) as zout:
                for item in zin.infolist():
                    data = zin.read(item.filename)
                    if item.filename.startswith("xl/worksheets/"):
                        data = re.sub(rb"(<f[^>]*>[^<]*</f>)<v>[^<]*</v>", rb"\1", data)
                        data = re.sub(rb'(<c [^>]*?) t="(?:str|b|e)"([^>]*>\s*<f)', rb"\1\2", data)
                    zout.writestr(item, data)
        else:
            raise ValueError("unknown command " + w[0])
        print("ok", "%.2f" % ((time.perf_counter() - t) * 1000), *answer, flush=True)
    except Exception as e:
        print("error", str(e).replace("\n", " "), flush=True)
if doc is not None:
    doc.close(True)
try:
    desktop.terminate()
except Exception:
    pass
office.wait(timeout=60)
)py";

class TOffice {
public:
    // False when LibreOffice or its Python bridge is missing.
    bool Start(const QString& profile)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            return false;
        m_python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kOfficeDriver), profile});
        m_running = m_python.waitForStarted() && !Answer().isEmpty();
        return m_running;
    }
    ~TOffice()
    {
        if (!m_running)
            return;
        m_python.write("quit\n");
        m_python.closeWriteChannel();
        m_python.waitForFinished(120000);
    }
    bool Running() const { return m_running; }
    // The command's answer after "ok": its milliseconds first; empty on an
    // error (told on out).
    QStringList Call(const QString& command, QTextStream& out)
    {
        if (!m_running)
            return {};
        m_python.write(command.toUtf8() + '\n');
        const QStringList answer = Answer();
        if (answer.isEmpty())
            out << "LibreOffice: " << command << ": " << m_lastError << "\n";
        return answer;
    }
    // The command's milliseconds, -1 on an error.
    double Ms(const QString& command, QTextStream& out)
    {
        const QStringList answer = Call(command, out);
        return answer.isEmpty() ? -1 : answer.first().toDouble();
    }

private:
    QStringList Answer()
    {
        while (!m_python.canReadLine())
            if (!m_python.waitForReadyRead(1800000)) {
                m_lastError = QStringLiteral("no answer");
                return {};
            }
        const QStringList words = QString::fromUtf8(m_python.readLine()).simplified().split(QLatin1Char(' '));
        if (words.value(0) != QLatin1String("ok")) {
            m_lastError = words.join(QLatin1Char(' '));
            return {};
        }
        return words.size() > 1 ? words.mid(1) : QStringList{QStringLiteral("0")};
    }
    QProcess m_python;
    bool m_running = false;
    QString m_lastError;
};

// Our loads of the file in a process of their own (this program with
// "load"): the first load of the fresh process and a second load of the same
// file in it (the first workbook closed before, as the office closes its
// document), in milliseconds; the value of the cell (row, col) after each
// into value (NaN when the two differ).
struct TOurLoads {
    double First = -1, Second = -1;
};
TOurLoads LoadApart(const QString& file, int row, int col, double& value, QTextStream& out)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("load"), file, QString::number(row), QString::number(col)});
    child.waitForFinished(1800000);
    const QStringList words = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitCode() != 0 || words.size() < 4) {
        out << "load of " << file << " failed: " << child.readAllStandardError() << "\n";
        return {};
    }
    value = words[1] == words[3] ? words[1].toDouble() : std::nan("");
    return {words[0].toDouble(), words[2].toDouble()};
}

// The child's side of LoadApart.
int LoadChild(const QString& file, int row, int col)
{
    QTextStream result(stdout);
    for (int load = 0; load < 2; ++load) {
        TWorkbook book;
        QElapsedTimer t;
        t.start();
        LoadXlsx(book, file);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        result << QString::number(ms, 'f', 2) << " " << QString::number(book.Value(0, row, col).Number, 'g', 17) << " ";
    }
    result << "\n";
    return 0;
}

// Median of n edits.
double EditMedian(int n, const std::function<void(int)>& edit)
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i)
        ms.push_back(Time([&] { edit(i); }));
    return Median(ms);
}

// LibreOffice's median of n edits timed inside the office: "edit CELL text
// LAST", the value typed as text into the cell (as ours is given it), every
// formula the edit changes computed and the cell LAST read back; its value
// into last.
double OfficeEditMedian(TOffice& office, int n, const QString& cell, const std::function<double(int)>& value,
                        const QString& range, double& last, QTextStream& out)
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        const QStringList answer = office.Call(
            QStringLiteral("edit %1 %2 %3").arg(cell, QString::number(value(i), 'g', 17), range), out);
        if (answer.size() < 2)
            return -1;
        ms.push_back(answer[0].toDouble());
        last = answer[1].toDouble();
    }
    return Median(ms);
}

const QString kLibreOffice = QStringLiteral("LibreOffice");

// The profile folder of the offices started fresh for a first load; the
// first call makes it (with a start of its own), so that no measured start
// makes a profile.
QString ColdProfile(const QTemporaryDir& dir)
{
    const QString profile = dir.filePath(QStringLiteral("lo-fresh-profile"));
    if (!QFileInfo::exists(profile)) {
        TOffice maker;
        maker.Start(profile);
    }
    return profile;
}

// LibreOffice's first load of the file in an office started for it (its
// start not counted), -1 when it failed.
double OfficeFirstLoad(const QString& profile, const QString& file, QTextStream& out)
{
    // A copy: the running office may hold the file open (and locked).
    const QFileInfo info(file);
    const QString copy = info.dir().filePath(QStringLiteral("first-") + info.fileName());
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return -1;
    double ms = -1;
    {
        TOffice fresh;
        if (fresh.Start(profile))
            ms = fresh.Ms(QStringLiteral("load %1").arg(copy), out);
        else
            out << "LibreOffice: a fresh office did not start\n";
    }
    QFile::remove(copy);
    return ms;
}

// Our loads of the file beside LibreOffice's, first with first and warm
// with warm: our first load in a fresh process beside the office's first
// load in an office started fresh for it (profile: its profile folder, made
// by an earlier start); our second load in that process beside the second
// load in the running office (after one load to warm it up). The value of
// the cell (row, col) after our loads must be expected.
void LoadBeside(TFigures& figures, TOffice& office, const QString& profile, const QString& name, const QString& file,
                int row, int col, double expected, QTextStream& out)
{
    const double officeFirst = office.Running() ? OfficeFirstLoad(profile, file, out) : -1;
    office.Ms(QStringLiteral("load %1").arg(file), out);
    const double officeSecond = office.Ms(QStringLiteral("load %1").arg(file), out);
    double value = 0;
    const TOurLoads ours = LoadApart(file, row, col, value, out);
    figures.Add(name + ", first (a fresh process)", ours.First, kLibreOffice + " first load in an office started fresh",
                officeFirst);
    figures.Add(name + ", second (the same process)", ours.Second, kLibreOffice + " second load in its running office",
                officeSecond);
    if (value != expected)
        out << name << ": " << QString::number(value, 'g', 17) << ", expected " << QString::number(expected, 'g', 17)
            << "\n";
}

// 100 000 formula cells: building, a full recalculation, save and load.
void FormulaCells(TFigures& figures, const QTemporaryDir& dir, TOffice& office, QTextStream& out)
{
    const QString name = QStringLiteral("%1 formula cells: ").arg(Count(Rows));
    const int half = Rows / 2;
    const QString file = dir.filePath(QStringLiteral("bench.xlsx")), copy = dir.filePath(QStringLiteral("bench-lo.xlsx"));
    double expected = 0;
    {
        TWorkbook book;
        figures.Add(name + "build through the cell texts", Time([&] { Build(book, half, half); }));
        const double recalc = Time([&] { book.Recalculate(); });
        if (book.Value(0, half - 1, 0).Number != half)
            out << "wrong value at the end of the chain\n";
        expected = book.Value(0, half - 1, 1).Number;
        const double save = Time([&] { SaveXlsx(book, file); });
        office.Ms(QStringLiteral("load %1").arg(file), out); // the same workbook in the office
        figures.Add(name + "full recalculation", recalc, kLibreOffice + " calculateAll() inside the office",
                    office.Ms(QStringLiteral("recalc"), out));
        figures.Add(name + "save .xlsx", save, kLibreOffice + " store as .xlsx",
                    office.Ms(QStringLiteral("save %1").arg(copy), out));
    }
    LoadBeside(figures, office, ColdProfile(dir), name + "load .xlsx", file, half - 1, 1, expected, out);
}

// One edit at the bottom and at the top of chains of 10 000 and 100 000
// (a tenth of Rows and Rows).
void ChainEdits(TFigures& figures, QTextStream& out)
{
    for (int size : {Rows / 10, Rows}) {
        TWorkbook book;
        Build(book, size, 0);
        figures.Add(QStringLiteral("edit the bottom of a chain of %1").arg(size),
                    Time([&] { book.SetCellText(0, size - 1, 0, QStringLiteral("=A%1+2").arg(size - 1)); }));
        figures.Add(QStringLiteral("edit the top of a chain of %1").arg(size),
                    Time([&] { book.SetCellText(0, 0, 0, QStringLiteral("2")); }));
        if (book.Value(0, size - 1, 0).Number != size + 2)
            out << "wrong value after the edits\n";
    }
}

// 100 000 running totals beside LibreOffice, and 9 000 formulas over a range
// of 300 000 cells.
// 100 000 running totals built and saved beside LibreOffice's save, and
// loaded beside its loads (the office keeps the file open); the file, and
// the sum of the values into total.
QString RunningTotalsLoads(TFigures& figures, const QTemporaryDir& dir, TOffice& office, double& total, QTextStream& out)
{
    const QString name = QStringLiteral("running totals %1: ").arg(Count(Rows));
    const QString file = dir.filePath(QStringLiteral("totals.xlsx")), copy = dir.filePath(QStringLiteral("totals-lo.xlsx"));
    {
        TWorkbook book;
        figures.Add(name + "build with their values", Time([&] { BuildRunningTotals(book, Rows); }));
        const double save = Time([&] { SaveXlsx(book, file); });
        office.Ms(QStringLiteral("load %1").arg(file), out);
        figures.Add(name + "save .xlsx", save, kLibreOffice + " store as .xlsx", office.Ms(QStringLiteral("save %1").arg(copy), out));
    }
    total = 0;
    for (int r = 0; r < Rows; ++r)
        total += (r % 100) + 0.25;
    LoadBeside(figures, office, ColdProfile(dir), name + "load .xlsx", file, Rows - 1, 3, total, out);
    return file;
}

void RunningTotals(TFigures& figures, const QTemporaryDir& dir, TOffice& office, QTextStream& out)
{
    const QString name = QStringLiteral("running totals %1: ").arg(Count(Rows));
    const int last = Rows - 1;
    const QString lastC = QStringLiteral("C%1").arg(Rows), lastD = QStringLiteral("D%1").arg(Rows);
    const double lastValue = (last % 100) + 0.25; // C's value in the last row, as built
    double total = 0;
    const QString file = RunningTotalsLoads(figures, dir, office, total, out);
    TWorkbook loaded;
    LoadXlsx(loaded, file);
    double read = 0;
    figures.Add(name + "edit a cell nothing reads (median of 20)",
                EditMedian(20, [&](int i) { loaded.SetCellText(0, 0, 0, QString::number(i)); }),
                kLibreOffice + " the same edit inside the office, the cell read back",
                OfficeEditMedian(office, 20, QStringLiteral("A1"), [](int i) { return i; }, QStringLiteral("A1"), read, out));
    figures.Add(name + QStringLiteral("edit %1, one total over %2 cells (median of 20)").arg(lastC, Count(Rows)),
                EditMedian(20, [&](int i) { loaded.SetCellText(0, last, 2, QString::number(i)); }),
                kLibreOffice + QStringLiteral(" the same edit inside the office, %1 read back").arg(lastD),
                OfficeEditMedian(office, 20, lastC, [](int i) { return i; }, lastD, read, out));
    if (loaded.Value(0, last, 3).Number != total - lastValue + 19)
        out << "wrong running total after the edits\n";
    const int firstEdits = 5;
    loaded.ResetWork();
    figures.Add(name + "edit C1, every total recalculates (median of 5)",
                EditMedian(firstEdits, [&](int i) { loaded.SetCellText(0, 0, 2, QString::number(i + 1)); }),
                kLibreOffice + QStringLiteral(" the same edit inside the office, every total computed, %1 read back")
                                   .arg(lastD),
                OfficeEditMedian(office, firstEdits, QStringLiteral("C1"), [](int i) { return i + 1; }, lastD, read,
                                 out));
    const double expected = total - 0.25 - lastValue + 19 + firstEdits;
    if (loaded.Value(0, last, 3).Number != expected || (office.Running() && read != expected))
        out << "wrong running total after editing C1: " << QString::number(loaded.Value(0, last, 3).Number, 'g', 17)
            << ", LibreOffice " << QString::number(read, 'g', 17) << ", expected " << QString::number(expected, 'g', 17) << "\n";
    out << "  edit of C1: " << loaded.Work().Evaluated / firstEdits << " formulas and " << loaded.Work().CellsRead / firstEdits
        << " cells read per edit\n";
    figures.Add(name + "full recalculation", Time([&] { loaded.Recalculate(); }), kLibreOffice + " calculateAll() inside the office",
                office.Ms(QStringLiteral("recalc"), out));
    if (loaded.Value(0, last, 3).Number != expected)
        out << "wrong running total after the full recalculation\n";
    TWorkbook ranges;
    const int rangeCells = 3 * Rows, rangeFormulas = 9 * Rows / 100;
    BuildLargeRanges(ranges, rangeCells, rangeFormulas);
    figures.Add(QStringLiteral("%1 formulas over C1:C%2: edit A1 (median of 20)").arg(Count(rangeFormulas)).arg(rangeCells),
                EditMedian(20, [&](int i) { ranges.SetCellText(0, 0, 0, QString::number(i)); }));
}

// The chain Bn = B(n-1) + An of 100 000 rows: loaded from a file without
// stored values and from LibreOffice's own save of it with values.
void ChainLoads(TFigures& figures, const QTemporaryDir& dir, TOffice& office, QTextStream& out)
{
    const int rows = Rows;
    const QString withValues = dir.filePath(QStringLiteral("chain.xlsx")), bare = dir.filePath(QStringLiteral("chain-bare.xlsx")),
                  saved = dir.filePath(QStringLiteral("chain-lo.xlsx"));
    double expected = 0;
    {
        TWorkbook book;
        BuildChain(book, rows);
        expected = book.Value(0, rows - 1, 1).Number;
        SaveXlsx(book, withValues);
    }
    if (!office.Running()) {
        out << "chain loads need LibreOffice (its save and the copy without values)\n";
        return;
    }
    office.Call(QStringLiteral("strip %1 %2").arg(withValues, bare), out);
    LoadBeside(figures, office, ColdProfile(dir), QStringLiteral("chain %1: load .xlsx without stored values").arg(Count(rows)),
               bare, rows - 1, 1, expected, out);
    office.Ms(QStringLiteral("save %1").arg(saved), out);
    LoadBeside(figures, office, ColdProfile(dir), QStringLiteral("chain %1: load LibreOffice's save with values").arg(Count(rows)),
               saved, rows - 1, 1, expected, out);
}

// The cost of running totals as they grow: building, saving, loading and
// an edit of the first value (every total recalculates) or of a cell that
// nothing reads, at 10 000 to 100 000 rows; near-linear where the index of
// ranges grows with the formulas.
void ScaleFigures(QTextStream& out)
{
    QTemporaryDir dir;
    out << "rows; build ms; save ms; load ms; unrelated edit ms; edit of C1 ms\n";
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
        const double first = EditMedian(3, [&](int i) { loaded.SetCellText(0, 0, 2, QString::number(i)); });
        out << rows << "; " << QString::number(build, 'f', 1) << "; " << QString::number(save, 'f', 1) << "; "
            << QString::number(load, 'f', 1) << "; " << QString::number(edit, 'f', 3) << "; "
            << QString::number(first, 'f', 1) << "\n";
        out.flush();
    }
}

// The workbook of the export: Rows rows of an offer's items as a firm keeps
// them (a header row above): the position, the article's text, the
// quantity, the unit price, the net amount (=C*D), the tax (=E*19%), the
// gross amount (=E+F) and the delivery date; amounts and dates in their
// formats. 800 000 cells, 300 000 of them formulas whose values mostly need
// 17 digits.
void BuildItems(TWorkbook& book, int rows)
{
    book.BeginLoad();
    TCellStyle money, date, bold;
    money.NumberFormat = QStringLiteral("#,##0.00");
    date.NumberFormat = QStringLiteral("DD.MM.YYYY");
    bold.Bold = true;
    const QStringList heads{"Pos.", "Artikel", "Menge", "Einzelpreis", "Netto", "MwSt.", "Brutto", "Liefertermin"};
    for (int c = 0; c < heads.size(); ++c) {
        book.SetCellValue(0, 0, c, TValue::FromText(heads[c]));
        book.SetCellStyle(0, 0, c, bold);
    }
    for (int r = 1; r <= rows; ++r) {
        book.SetCellValue(0, r, 0, TValue::FromNumber(r));
        book.SetCellValue(0, r, 1, TValue::FromText(QStringLiteral("Artikel %1, Ausführung %2").arg(r % 977).arg(r % 13)));
        book.SetCellValue(0, r, 2, TValue::FromNumber(1 + r % 25));
        book.SetCellValue(0, r, 3, TValue::FromNumber(double(99 + (r * 37) % 99900) / 100));
        book.SetCellStyle(0, r, 3, money);
        const int n = r + 1;
        book.SetCellFormula(0, r, 4, QStringLiteral("C%1*D%1").arg(n), TDialect::File, TValue());
        book.SetCellFormula(0, r, 5, QStringLiteral("E%1*19%").arg(n), TDialect::File, TValue());
        book.SetCellFormula(0, r, 6, QStringLiteral("E%1+F%1").arg(n), TDialect::File, TValue());
        for (int c = 4; c <= 6; ++c)
            book.SetCellStyle(0, r, c, money);
        book.SetCellValue(0, r, 7, TValue::FromNumber(46023 + r % 365));
        book.SetCellStyle(0, r, 7, date);
    }
    book.EndLoad(true);
}

// The peak resident size of this process so far (its high-water mark), in KB.
long PeakResidentKB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's side of the export figures: the calculation's workbook (the
// stream in file) loaded into the editor as the calculation window loads it,
// then "Exportieren" of its menu twice, the file dialog answered with a name
// in folder as it opens; prints the load's and each export's milliseconds
// and the process's peak resident size in KB, or "error" and the reason.
int ExportChild(const QString& file, const QString& folder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_spreadsheet";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTextStream result(stdout);
    TGlobal_SpreadSheet_Form module;
    Global_SpreadSheet_Form = &module;
    TGlobal_Export_Form service;
    Global_Export_Form = &service;
    // As the program's registration wires the export to the module.
    service.ReplaceFormulaAndExport = [](TExportBook* iBook, const QStringList& iFormula, const QString& iFileName) {
        auto* book = dynamic_cast<TSpreadSheetExportBook*>(iBook);
        Archive::WithTranslatedReason([&] { Global_SpreadSheet_Form->ReplaceFormulaAndExport(book->Book, iFormula, iFileName); });
    };
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        result << "error cannot read " << file << "\n";
        return 1;
    }
    const QByteArray stream = in.readAll();
    in.close();
    auto editor = std::make_unique<TGlobal_SpreadSheetEdit_Form>();
    editor->resize(1280, 800);
    const double load = Time([&] {
        LoadStream(*editor, stream);
        ShowLoaded(*editor);
    });
    result << QString::number(load, 'f', 2);
    for (int run = 0; run < 2; ++run) {
        const QString target = QDir(folder).filePath(QStringLiteral("Export %1.xlsx").arg(run + 1));
        QFile::remove(target);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
            answered = true;
            QMetaObject::invokeMethod(d, "accept");
        });
        const double ms = Time([&] { editor->Entry(QStringLiteral("MenuExport"))->trigger(); });
        if (!answered || QFileInfo(target).size() == 0) {
            result << " error the export wrote no file\n";
            return 1;
        }
        result << " " << QString::number(ms, 'f', 2);
    }
    result << " " << PeakResidentKB() << "\n";
    Global_Export_Form = nullptr;
    return 0;
}

// Our export beside LibreOffice's store of the same workbook. Ours in a
// process of its own (this program with "export"): the calculation's
// workbook loaded into the editor, then "Exportieren" from its menu to the
// file written (the file dialog answered as it opens), a first and a
// second time; LibreOffice in an office started fresh for it (its start
// not counted): the file loaded, then stored as .xlsx twice. Beside each
// other: the first and the second export and store; a load and the first
// export beside a load and the first store (a conversion); the peak
// resident size of our process beside the office's (soffice.bin).
void ExportFigures(TFigures& figures, const QTemporaryDir& dir, QTextStream& out)
{
    const QString name = QStringLiteral("export of %1 item rows: ").arg(Count(Rows));
    const QString file = dir.filePath(QStringLiteral("posten.xlsx"));
    if (!QFileInfo::exists(file)) {
        TWorkbook book;
        BuildItems(book, Rows);
        SaveXlsx(book, file);
    }
    // LibreOffice, in an office of its own (its peak is of this work alone).
    double officeLoad = -1, officeFirst = -1, officeSecond = -1, officePeakMB = -1;
    {
        const QString profile = ColdProfile(dir);
        TOffice office;
        if (office.Start(profile)) {
            officeLoad = office.Ms(QStringLiteral("load %1").arg(file), out);
            officeFirst = office.Ms(QStringLiteral("save %1").arg(dir.filePath(QStringLiteral("posten-lo1.xlsx"))), out);
            officeSecond = office.Ms(QStringLiteral("save %1").arg(dir.filePath(QStringLiteral("posten-lo2.xlsx"))), out);
            const QStringList peak = office.Call(QStringLiteral("peak"), out);
            if (peak.size() > 1 && peak[1].toLong() > 0)
                officePeakMB = peak[1].toDouble() / 1024;
        } else
            out << "LibreOffice: a fresh office did not start\n";
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("export"), file, dir.path()});
    child.waitForFinished(1800000);
    const QStringList words = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (child.exitCode() != 0 || words.size() < 4) {
        out << "our export failed: " << words.join(QLatin1Char(' ')) << " " << child.readAllStandardError() << "\n";
        return;
    }
    const double load = words[0].toDouble(), first = words[1].toDouble(), second = words[2].toDouble();
    const double peakMB = words[3].toDouble() / 1024;
    figures.Add(name + "Exportieren, first (a fresh process)", first, kLibreOffice + " store as .xlsx, first (an office started fresh)",
                officeFirst);
    figures.Add(name + "Exportieren, second", second, kLibreOffice + " store as .xlsx, second", officeSecond);
    figures.Add(name + "load into the editor + first Exportieren", load + first,
                kLibreOffice + " load + first store (a conversion)", officeLoad >= 0 && officeFirst >= 0 ? officeLoad + officeFirst : -1);
    figures.Add(name + "peak resident size of the process, MB", peakMB, kLibreOffice + " peak of soffice.bin, MB", officePeakMB);
}

// The processor time of this thread so far (a busy machine stretches the
// wall clock, not this).
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Only the full recalculations, without the reference (for a profiler):
// the 100 000 formula cells and the running totals, each recalculated
// `runs` times.
void RecalcFigures(int runs, QTextStream& out)
{
    TWorkbook cells, totals;
    Build(cells, Rows / 2, Rows / 2);
    BuildRunningTotals(totals, Rows);
    const QString cellsName = Count(Rows) + QStringLiteral(" formula cells"), totalsName = QStringLiteral("running totals ") + Count(Rows);
    for (auto [name, book] : {std::pair{cellsName, &cells}, std::pair{totalsName, &totals}}) {
        std::vector<double> ms, cpu;
        for (int run = 0; run < runs; ++run) {
            const double before = ThreadCpuMs();
            ms.push_back(Time([&] { book->Recalculate(); }));
            cpu.push_back(ThreadCpuMs() - before);
        }
        out << name << ": full recalculation, median " << QString::number(Median(ms), 'f', 2) << " ms, best "
            << QString::number(*std::min_element(ms.begin(), ms.end()), 'f', 2) << " ms, processor time median "
            << QString::number(Median(cpu), 'f', 2) << " ms (" << runs << " runs)\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 4 && QByteArray(argv[1]) == "load") {
        QCoreApplication app(argc, argv);
        return LoadChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    }
    if (argc > 3 && QByteArray(argv[1]) == "export")
        return ExportChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // Offscreen, but the calculation window on the display when there is one.
    const bool window = argc > 2 && QByteArray(argv[2]) == "window";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !(window && qEnvironmentVariableIsSet("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TGlobal_SpreadSheet_Form service;
    Global_SpreadSheet_Form = &service;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (argc > 3)
        Rows = std::max(10000, atoi(argv[3]));
    const bool editorOnly = argc > 2 && QByteArray(argv[2]) == "editor";
    const bool loadsOnly = argc > 2 && QByteArray(argv[2]) == "loads";
    const bool exportOnly = argc > 2 && QByteArray(argv[2]) == "export";
    QTextStream out(stdout);
    if (argc > 2 && QByteArray(argv[2]) == "scale") {
        ScaleFigures(out);
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "recalc") {
        RecalcFigures(runs, out);
        return 0;
    }
    if (window) {
        QStandardPaths::setTestModeEnabled(true);
        TFigures figures;
        out << "platform " << QGuiApplication::platformName() << ", " << BenchLoad() << "\n";
        WindowFigures(EditorWorkbook(), runs, figures, out);
        figures.Print(out, runs);
        return 0;
    }
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("KC_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        out << "files kept in " << dir.path() << "\n";
    }
    TFigures figures;
    if (exportOnly) {
        for (int run = 0; run < runs; ++run) {
            ExportFigures(figures, dir, out);
            out.flush();
        }
        figures.Print(out, runs);
        return 0;
    }
    TOffice office;
    if (!editorOnly && !office.Start(dir.filePath(QStringLiteral("lo-profile"))))
        out << "LibreOffice (soffice with python3-uno) not running: figures without their reference\n";
    const QByteArray editorStream = loadsOnly ? QByteArray() : EditorWorkbook();
    for (int run = 0; run < runs; ++run) {
        if (loadsOnly) {
            FormulaCells(figures, dir, office, out);
            double total = 0;
            RunningTotalsLoads(figures, dir, office, total, out);
            ChainLoads(figures, dir, office, out);
            out.flush();
            continue;
        }
        if (!editorOnly) {
            FormulaCells(figures, dir, office, out);
            ChainEdits(figures, out);
        }
        EditorFigures(editorStream, figures, out);
        if (!editorOnly) {
            RunningTotals(figures, dir, office, out);
            ChainLoads(figures, dir, office, out);
            ExportFigures(figures, dir, out);
        }
        out.flush();
    }
    figures.Print(out, runs);
    return 0;
}
